/*
 * Picks a handler by command name, and the handler calls the engine and answers with a single
 * message. Listing stores the lines it shows in listed_ or forgotten_, and mend looks the user's
 * numbers up there, so a list has to be shown before its numbers mean anything. The numbers belong
 * to the list as shown: a successful mend leaves it alone, so after "/dimentica 2" the number 3
 * still names the same sentence. Message boxes are built in Windows-1252, notices in UTF-8.
 */
#include "console/knowledge_commands.h"

#include <charconv>
#include <string>

#include "console/console_commands.h"
#include "core/text.h"

namespace ilvea {
namespace {

// The sentences one /sai shows at a time.
constexpr std::size_t kPage = 20;

// These are built by appending: GCC 12 warns falsely (-Wrestrict) on a
// literal + string.
// Sentences and fragments may hold any byte: no control reaches the terminal.
std::string quoted(std::string_view text) {
  std::string out = "\xAB";
  out.append(blank_controls(std::string(text)));
  out += '\xBB';
  return out;
}

// A line of a numbered list, on a line of its own.
std::string numbered(std::size_t number, std::string_view text) {
  std::string out = "\n";
  out += std::to_string(number);
  out += ". ";
  out.append(blank_controls(std::string(text)));
  return out;
}

// The numbers of a command's argument, from 1; false when any is not one.
bool read_numbers(std::string_view argument, std::vector<std::size_t>* numbers) {
  // Takes one word per round. Doubled blanks give an empty word, which is skipped: "3  5" yields
  // 3, nothing, 5.
  while (!argument.empty()) {
    const std::size_t blank = argument.find(' ');
    const std::string_view number = argument.substr(0, blank);
    argument = blank == std::string_view::npos ? "" : argument.substr(blank + 1);
    if (number.empty()) continue;
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole word has to be a number, so "3a", "-1", 0 and a value too big for size_t all fail.
    // Numbers read earlier stay in the vector, so a caller must not use it after false.
    if (error != std::errc() || end != number.data() + number.size() || value == 0) return false;
    numbers->push_back(value);
  }
  return !numbers->empty();
}

}  // namespace

bool KnowledgeCommands::run(Engine& engine, CommandOutput& output, std::string_view name,
                            std::string_view argument) {
  if (name == "/sai") {
    list(engine, output, argument);
  } else if (name == "/dimentica") {
    mend(engine, output, argument, true);
  } else if (name == "/ripristina") {
    mend(engine, output, argument, false);
  } else if (name == "/annulla") {
    const std::size_t count = engine.knowledge().linecount();
    // Copied before forget_last changes the knowledge, as the message quotes it afterwards. The
    // test for 0 keeps count - 1 from wrapping.
    const std::string last = count == 0 ? "" : std::string(engine.knowledge().line(count - 1));
    const Status status = engine.forget_last();
    if (status.ok()) {
      output.show_message("Ho dimenticato l'ultima frase imparata: " + quoted(last));
    } else if (count == 0) {
      output.notice(cp1252_to_utf8(status.message()));
    }  // else the engine has told why
  } else if (name == "/dimenticati") {
    list_forgotten(engine, output);
  } else {
    return false;
  }
  return true;
}

void KnowledgeCommands::list(Engine& engine, CommandOutput& output, std::string_view word) {
  (void)engine.notice_changes();  // a failure is told by the engine
  const KnowledgeStore& knowledge = engine.knowledge();
  // "/sai +" goes on with the last list while the knowledge is the same.
  if (word != "+" || version_ != engine.knowledge_version()) {
    // A "+" after the knowledge has changed keeps the old word but searches from the start again,
    // and the numbering restarts at 1 because listed_ is emptied.
    if (word != "+") word_ = utf8_to_cp1252(word);
    search_ = WordSearch(word_);
    version_ = engine.knowledge_version();
    listed_.clear();
  }
  std::vector<std::size_t> entries;
  search_.more(knowledge, kPage, knowledge.linecount(), &entries);
  std::string text;
  if (listed_.empty() && entries.empty()) {
    text =
        word_.empty() ? "Non so ancora niente." : "Nessuna frase contiene " + quoted(word_) + ".";
  } else {
    text = word_.empty() ? "Le frasi che so, la pi\xF9 recente per prima:"
                         : "Le frasi con " + quoted(word_) + ", la pi\xF9 recente per prima:";
    for (const std::size_t entry : entries) {
      // listed_ grows from page to page, so "/sai +" after a full first page of 20 starts at
      // number 21, and the earlier numbers stay usable.
      listed_.push_back(engine.chosen(line_of_entry(knowledge, entry)));
      text += numbered(listed_.size(), listed_.back().text);
    }
    // Reached with no entries only when earlier pages filled listed_, that is, when "+" found
    // nothing further.
    if (entries.empty()) text += "\n(nessun'altra)";
    if (!search_.done(knowledge)) text += "\n(altre ancora: /sai + mostra le prossime)";
  }
  if (!word_.empty()) {
    const KnowledgeStore::Match match = engine.preview(word_);
    text += match.found ? "\nA " + quoted(word_) + " Ilvea direbbe: " + quoted(match.fragment)
                        : "\nA " + quoted(word_) + " Ilvea non saprebbe cosa dire.";
  }
  output.show_message(text);
}

void KnowledgeCommands::list_forgotten(Engine& engine, CommandOutput& output) {
  (void)engine.notice_changes();
  forgotten_.clear();
  if (engine.forgotten().empty()) {
    output.show_message("Non ho dimenticato niente.");
    return;
  }
  std::string text = "Le frasi dimenticate (/ripristina N le riporta):";
  for (const ForgottenLine& line : engine.forgotten()) {
    forgotten_.push_back({line.line, line.text});
    text += numbered(forgotten_.size(), line.text);
  }
  output.show_message(text);
}

void KnowledgeCommands::mend(Engine& engine, CommandOutput& output, std::string_view argument,
                             bool forget) {
  const std::vector<Engine::ChosenLine>& shown = forget ? listed_ : forgotten_;
  const char* const command = forget ? "/dimentica" : "/ripristina";
  const char* const lister = forget ? "/sai PAROLA" : "/dimenticati";
  std::vector<std::size_t> numbers;
  if (!read_numbers(argument, &numbers)) {
    output.notice(std::string(command) + " vuole i numeri delle frasi mostrate da " + lister +
                  ": " + std::string(argument));
    return;
  }
  std::vector<Engine::ChosenLine> chosen;
  for (const std::size_t number : numbers) {
    // Every number is checked before the engine is called, so one bad number means that nothing is
    // changed. read_numbers has ruled out 0, so number - 1 cannot wrap.
    if (number > shown.size()) {
      output.notice("nessuna frase numero " + std::to_string(number) + ": mostrale prima con " +
                    lister);
      return;
    }
    chosen.push_back(shown[number - 1]);
  }
  const std::size_t before = engine.forgotten().size();
  const Status status = forget ? engine.forget(chosen) : engine.restore(chosen);
  if (!status.ok()) {
    // The engine has told why. A choice gone stale: the list as it is now.
    if (status.is_not_found()) {
      if (forget) {
        // list expects UTF-8 and word_ is held in Windows-1252, hence the conversion back. It
        // shows the first page again, with new numbers.
        list(engine, output, cp1252_to_utf8(word_));
      } else {
        list_forgotten(engine, output);
      }
    }
    return;
  }
  const std::size_t after = engine.forgotten().size();
  // Counts by how much the forgotten list grew or shrank, not how many numbers were typed: from 3
  // to 5 reports 2. The sizes are unsigned, so the order of the subtraction follows the direction.
  const std::size_t changed = forget ? after - before : before - after;
  output.show_message(forget ? "Frasi dimenticate: " + std::to_string(changed) +
                                   " (/dimenticati le mostra)"
                             : "Frasi ripristinate: " + std::to_string(changed));
}

}  // namespace ilvea
