#include "core/engine.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/access_code_rules.h"
#include "core/knowledge.h"
#include "core/knowledge_view.h"
#include "core/messages.h"
#include "core/text.h"

namespace ilvea {
namespace {

// The last bytes of the knowledge file held, by which an outside append is
// known from a change of what was there.
constexpr std::size_t kTail = 4096;

// Everything Ilvea says on her own, Windows-1252.
constexpr char kLoading[] = ">caricamento database...";
constexpr char kConnected[] = "Ilvea connected";
constexpr char kNightGreeting[] = "che vuoi a quest'ora??? stavo dormendo!";
constexpr char kMorningGreeting[] = "Buongiorno...";
constexpr char kEveningGreeting[] = "Buonasera...";
constexpr char kLateGreeting1[] =
    "Che fai ancora a casa a quest'ora??? io fossi in te andrei in discoteca..";
constexpr char kLateGreeting2[] = "invece di stare davanti al computer";
constexpr char kRebuke[] = "sei monosillabico???...smettila di scrivere cretinate ";
constexpr char kYes[] = "s\xEC ";
constexpr char kNo[] = "no";
constexpr char kDontKnow[] = "non lo so...";
constexpr char kUnderstood[] = "s\xEC...ho capito";
constexpr char kPleased[] = "piacere di conoscerti ";
constexpr char kAssimilationOn[] =
    "tutto quello che sar\xE0 digitato verr\xE0 automaticamente assimilato nel database..."
    "please non scrivere cazzate...";
constexpr char kAssimilationOff[] = "modalit\xE0 assimilazione disattivata";
constexpr char kLogSaved[] = "file log salvato";
constexpr char kPromptAway[] = " ci sei?";
constexpr char kPromptIdle[] = " che cosa stai facendo?";
constexpr char kFarewell[] = "mi prendi per il culo? allora tanti saluti";
constexpr char kBotOn[] = "Ilvea mIRC Bot Attivato";
constexpr char kBotOff[] = "Ilvea mIRC Bot Disattivato";
constexpr char kBotNotActive[] = "Modalit\xE0 mIRC Bot non attivata";
constexpr char kBotGreet[] = "/me ti dice CIAO!!!";
constexpr char kBotInsult[] = "/me ti dice...sei proprio un couglione!";
constexpr char kPasswordRecognised[] = "PASSWORD RICONOSCIUTA MENU' mIRC BOT ABILITATO";
constexpr char kMircNotice[] =
    "questo comando \xE8 inutile...utilizzate direttamente il comando sotto (attiva IrcBOt) "
    "APRENDO PERO' PRIMA mIRC! altrimenti verr\xE0 generato un errore al DDE";
constexpr char kDisconnectNotice[] = "ehm...non funge!";

// The words of a line that the analysis looks at.
constexpr std::size_t kMostWords = 100;

constexpr std::array<std::string_view, 8> kLinkingVerbs = {"sono", "\xE8",  "e'", "\xE9",
                                                           "era",  "erano", "fu", "furono"};

// The fixed answers, keyed by the whole analysed line (with its added blank).
struct FixedAnswer {
  std::string_view key;
  std::string_view reply;
};
constexpr std::array<FixedAnswer, 7> kFixedAnswers = {{
    {"da dove dgt? ", "digito da livorno e te?"},
    {"da dove dgt ", "digito da livorno e te?"},
    {"sei m o f? ", "f"},
    {"m o f? ", "f"},
    {"di dove sei? ", "di livorno...e tu?"},
    {"che fai? ", "parlo con te"},
    {"chi sei? ", "sono una ragazza ^_^ . "},
}};
constexpr std::array<std::string_view, 3> kTimeQuestions = {"che ore sono? ", "che ora \xE8? ",
                                                            "che ora e'? "};

bool is_linking_verb(std::string_view w) {
  for (std::string_view verb : kLinkingVerbs) {
    if (w == verb) return true;
  }
  return false;
}

bool ends_with(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

std::string pause_notice(long long seconds) {
  return "troppi tentativi: riprova fra " + std::to_string(seconds) +
         (seconds == 1 ? " secondo" : " secondi");
}

}  // namespace

Engine::Engine(Env& env, Ui& ui) : Engine(env, ui, std::make_unique<Knowledge>()) {}

Engine::Engine(Env& env, Ui& ui, std::unique_ptr<KnowledgeStore> knowledge)
    : env_(env), ui_(ui), knowledge_(std::move(knowledge)) {
  knowledge_->keep_index_in(env_.index_store());
}

// ---------------------------------------------------------------------------
// Running operations one at a time.

void Engine::run_or_queue(std::function<void()> operation) {
  if (ended_) return;
  if (busy_) {
    pending_.push_back(std::move(operation));
    return;
  }
  run_now(operation);
  while (!pending_.empty() && !ended_) {
    std::function<void()> next = std::move(pending_.front());
    pending_.pop_front();
    run_now(next);
  }
}

void Engine::run_now(const std::function<void()>& operation) {
  busy_ = true;
  try {
    operation();
  } catch (const Stopped&) {
    // The program ended in the middle of the operation.
  }
  busy_ = false;
}

void Engine::end_run(bool after_farewell) {
  ended_ = true;
  pending_.clear();
  if (after_farewell) {
    ui_.end_after_farewell();
  } else {
    ui_.end_program();
  }
}

// ---------------------------------------------------------------------------
// The say operation.

void Engine::append_transcript(std::string_view text) {
  transcript_->append(text);
  ui_.transcript_appended(text);
}

std::string Engine::transcript() const {
  std::string text;
  transcript_->read([&text](std::string_view piece) {
    text += piece;
    return true;
  });
  return text;
}

void Engine::uscita(std::string_view s) {
  if (ended_) throw Stopped{};
  // No control leaves as it is: a knowledge line may hold any byte. Only a
  // line that holds one is copied, so a long fragment costs no copy.
  std::string blanked;
  std::string_view line = s;
  if (has_control_1252(s)) {
    blanked = blank_controls(std::string(s));
    line = blanked;
  }
  if (!ui_.types_each_character() && !(state_.answered && state_.voice)) {
    say_in_runs(line);
    return;
  }
  bool shown = true;
  for (const char c : line) {
    if (c == '[') {
      shown = false;
    } else if (c == ']') {
      shown = true;
    }
    if (shown) {
      append_transcript(std::string_view(&c, 1));
      if (state_.answered && state_.voice) speak(to_upper_1252(c));
    }
    ui_.yield();
    if (ended_) throw Stopped{};
  }
  if (!state_.echoing && ui_.bot_mode()) relay(line, RelayKind::kSay);
  append_transcript("\r\n>");
}

// uscita for a front end that needs no yield per character: each stretch
// between the brackets goes out whole, with one yield for the line.
void Engine::say_in_runs(std::string_view s) {
  for (std::size_t at = 0; at < s.size();) {
    const std::size_t hide = std::min(s.find('[', at), s.size());
    if (hide > at) append_transcript(s.substr(at, hide - at));
    at = s.find(']', hide);  // shown again from the "]" on
  }
  ui_.yield();
  if (ended_) throw Stopped{};
  if (!state_.echoing && ui_.bot_mode()) relay(s, RelayKind::kSay);
  append_transcript("\r\n>");
}

void Engine::speak(char sib) {
  const Status status = env_.speak(std::string_view(&sib, 1));
  if (status.ok() || voice_failed_) return;
  // Said once: the typing goes on in silence.
  voice_failed_ = true;
  ui_.report_error("La voce non pu\xF2 parlare: " + status.message());
}

void Engine::relay(std::string_view text, RelayKind kind) {
  ui_.show_relayed(text);
  const Status status = env_.relay(text, kind);
  if (status.ok()) return;
  ui_.set_bot_mode(false);
  ui_.report_error("Il client IRC non \xE8 raggiungibile: " + status.message() +
                   "\nLa modalit\xE0 mIRC Bot \xE8 stata disattivata.");
}

// ---------------------------------------------------------------------------
// Start-up and the window's commands.

Status Engine::start_up(std::string apppath) {
  Status result;
  run_or_queue([&] {
    state_.assimilating = false;
    state_.mayspeak = true;
    state_.echoing = false;
    if (std::unique_ptr<TranscriptStore> spool = env_.open_transcript_spool()) {
      transcript_ = std::move(spool);
    }
    transcript_->clear();
    state_.apppath = std::move(apppath);
    state_.mood = 30;
    state_.question = false;
    state_.voice = false;
    uscita(kLoading);
    result = download();
    if (!result.ok()) {
      ended_ = true;
      pending_.clear();
      return;
    }
    uscita(kConnected);
    greet_by_hour(env_.local_time().hour);
  });
  return result;
}

void Engine::greet_by_hour(int hour) {
  if (hour > 1 && hour <= 8) {
    uscita(kNightGreeting);
    state_.mood -= 5;
  }
  if (hour > 9 && hour < 12) uscita(kMorningGreeting);
  if (hour > 20 && hour < 22) uscita(kEveningGreeting);
  if (hour >= 22) {
    uscita(kLateGreeting1);
    uscita(kLateGreeting2);
  }
}

void Engine::submit(std::string line) {
  // A control typed into the line (Ctrl-V, a paste) is a blank from here on:
  // it is never learned nor stored.
  run_or_queue([this, line = blank_controls(std::move(line))]() mutable {
    state_.echoing = true;
    state_.idle = 0;
    // A line that is a candidate for the access code never reaches the
    // transcript (nor so the log) in clear and is never learned, whether it is
    // the code or not: so the echo tells nothing about the code either.
    const bool secret = is_access_code_candidate(line);
    uscita(secret ? std::string(line.size(), '*') : line);
    state_.echoing = false;
    if (!state_.assimilating) {
      analize(line);
    } else if (secret) {
      ui_.report_error(
          "Una riga che pu\xF2 essere il codice di accesso non viene imparata: non \xE8 stata "
          "scritta nel database.");
    } else {
      assimila(1, line);
    }
    if (secret) forget_secret(&line);
  });
}

// The words of a line that may be the code are wiped once it has been
// analysed: nothing reads them again, and a core dump should not hold them.
void Engine::forget_secret(std::string* line) {
  wipe_text(line);
  for (std::string& word : state_.words) {
    if (is_access_code_candidate(word)) wipe_text(&word);
  }
}

void Engine::toggle_assimilation() {
  run_or_queue([this] {
    if (!state_.assimilating) {
      state_.assimilating = true;
      uscita(kAssimilationOn);
    } else {
      state_.assimilating = false;
      uscita(kAssimilationOff);
    }
  });
}

void Engine::save_log() {
  run_or_queue([this] {
    const std::string end = std::string(43, '-') + "\r\n";
    const Status status = env_.append_file_pieces(
        AppFile::kLog,
        [&](const TranscriptStore::Sink& sink) { return transcript_->read(sink) && sink(end); });
    if (!status.ok()) {
      ui_.report_error("Il log non \xE8 stato salvato: " + status.message());
      return;
    }
    uscita(kLogSaved);
  });
}

void Engine::toggle_voice() {
  if (!ended_) state_.voice = !state_.voice;
}

void Engine::new_chat() {
  // Once the program has ended, the farewell stays in view.
  if (ended_) return;
  transcript_->clear();
  ui_.transcript_cleared();
}

void Engine::quit() {
  if (!ended_) end_run();
}

// ---------------------------------------------------------------------------
// The idle timer.

void Engine::tick() {
  if (ended_) return;
  ++state_.idle;
  if (state_.idle > 30 && !tick_rule_pending_) {
    tick_rule_pending_ = true;
    run_or_queue([this] {
      tick_rule_pending_ = false;
      tick_rules();
    });
  }
}

void Engine::tick_rules() {
  if (state_.idle > 30 && state_.mood >= 50) {
    state_.mood -= 2;
    uscita(state_.username + kPromptAway);
    state_.idle = 0;
  }
  if (state_.idle > 30 && state_.mood < 20) {
    state_.mood -= 2;
    uscita(kFarewell);
    end_run(true);
    return;
  }
  if (state_.idle > 30 && state_.mood < 50) {
    state_.mood -= 2;
    uscita(state_.username + kPromptIdle);
    state_.idle = 0;
  }
}

// ---------------------------------------------------------------------------
// The bot menu.

void Engine::bot_on() {
  run_or_queue([this] {
    ui_.set_bot_mode(true);
    uscita(kBotOn);
  });
}

void Engine::bot_off() {
  run_or_queue([this] {
    ui_.set_bot_mode(false);
    uscita(kBotOff);
  });
}

void Engine::bot_greet() { bot_command(kBotGreet); }

void Engine::bot_insult() { bot_command(kBotInsult); }

void Engine::bot_command(std::string_view text) {
  run_or_queue([this, text] {
    if (ui_.bot_mode()) {
      relay(text, RelayKind::kCommand);
    } else {
      uscita(kBotNotActive);
    }
  });
}

void Engine::bot_mirc_notice() {
  run_or_queue([this] { ui_.show_message(kMircNotice); });
}

void Engine::bot_disconnect() {
  run_or_queue([this] { ui_.show_message(kDisconnectNotice); });
}

// ---------------------------------------------------------------------------
// Line analysis.

const std::string& Engine::word_at(std::size_t p) const {
  return p <= state_.wordcount ? state_.words[p] : state_.words[0];
}

void Engine::analize(std::string_view s) {
  state_.question = false;
  state_.answered = false;
  state_.mayspeak = true;
  rebuke_short_line(s);
  std::string line = std::string(s) + ' ';
  split_words(line);
  const std::size_t count = state_.wordcount;
  for (std::size_t p = 1; p <= count; ++p) {
    const std::string w = word_at(p);
    if (state_.question && (w == "sei" || w == "conosci")) probe(p);
    if (!is_linking_verb(w)) {
      if (w.size() > 3) search(w);
    } else if (!state_.question) {
      assimila(p, line);
    }
  }
  answer_fixed(line);
  if (!nested_) check_access_code(s);
  if (state_.question && !state_.answered) retry_first_person();
  if (state_.question && !state_.answered) uscita(kDontKnow);
  if (is_access_code_candidate(line)) wipe_text(&line);
}

// Short lines: every fourth one since the last rebuke brings the next.
void Engine::rebuke_short_line(std::string_view s) {
  if (s.size() >= 2) return;
  ++state_.shortcount;
  if (state_.shortcount == 4) {
    uscita(kRebuke + state_.username + "...");
    state_.shortcount = 0;
    state_.mood -= 1;
  }
}

// Splits at blanks and periods; a "?" marks a question and is dropped. Only
// the first 100 words are kept: the words past them are neither searched nor
// learned at, so a line of any length is learned at most 100 times (once per
// linking verb among them) and costs time in proportion to its length. A "?"
// after them still makes the line a question.
void Engine::split_words(std::string_view line) {
  probe_found_from_.clear();
  probe_searched_from_.clear();
  state_.words.resize(1);
  std::string buffer;
  for (std::size_t at = 0; at < line.size(); ++at) {
    const char c = line[at];
    if (c == ' ' || c == '.') {
      state_.words.push_back(std::move(buffer));
      buffer.clear();
      if (state_.words.size() > kMostWords) {
        if (line.find('?', at + 1) != std::string_view::npos) state_.question = true;
        break;
      }
    } else if (c == '?') {
      state_.question = true;
    } else {
      buffer += c;
    }
  }
  state_.wordcount = state_.words.size() - 1;
}

// The yes/no probe at word `p`: the rest of the line is searched silently.
// Searched one by one until the carried token settles or nothing can be found,
// and after that known at once, so that a line of many probes costs no more
// than a line of as many words.
void Engine::probe(std::size_t p) {
  state_.mayspeak = false;
  for (std::size_t i = p; i <= state_.wordcount; ++i) {
    if (knowledge_->finds_nothing() || knowledge_->settled()) {
      if (probe_finds_from(i)) state_.answered = true;
      break;
    }
    if (word_at(i).size() > 3) search(word_at(i));
  }
  state_.mayspeak = true;
  if (state_.answered) {
    uscita(kYes);
  } else {
    uscita(kNo);
    state_.answered = true;
  }
}

// Whether the silent searches of the words from position `i` on find one, for a
// carried token that they leave as it is, or that moves without finding
// anything; in that case it is moved as they would move it.
bool Engine::probe_finds_from(std::size_t i) {
  const std::size_t count = state_.wordcount;
  if (probe_searched_from_.empty()) {
    probe_searched_from_.assign(count + 2, 0);
    for (std::size_t at = count; at >= 1; --at) {
      probe_searched_from_[at] = probe_searched_from_[at + 1] + (word_at(at).size() > 3 ? 1 : 0);
    }
  }
  if (knowledge_->finds_nothing()) {
    knowledge_->pass(probe_searched_from_[i]);
    return false;
  }
  if (probe_found_from_.empty()) {
    probe_found_from_.assign(count + 2, 0);
    for (std::size_t at = count; at >= 1; --at) {
      probe_found_from_[at] =
          probe_found_from_[at + 1] ||
          (word_at(at).size() > 3 && knowledge_->search(search_keyword(word_at(at)), false).found);
    }
  }
  return probe_found_from_[i] != 0;
}

// The fixed answers, keyed by the whole line with its added blank.
void Engine::answer_fixed(std::string_view line) {
  for (std::string_view key : kTimeQuestions) {
    if (line == key) {
      state_.answered = true;
      uscita("sono le ore " + env_.format_time(env_.local_time()));
    }
  }
  for (const FixedAnswer& answer : kFixedAnswers) {
    if (line == answer.key) {
      state_.answered = true;
      uscita(answer.reply);
    }
  }
}

// Only a line typed alone is checked, on its candidate; the retry's nested
// analyses never are, so a question never unlocks and ordinary chat never
// counts as a wrong guess.
void Engine::check_access_code(std::string_view s) {
  std::string candidate = access_code_candidate(s);
  if (candidate.empty()) return;
  const AccessVerdict verdict = env_.check_access_code(candidate);
  wipe_text(&candidate);
  switch (verdict.kind) {
    case AccessVerdict::Kind::kRight:
      state_.answered = true;
      uscita(kPasswordRecognised);
      bot_menu_enabled_ = true;
      ui_.enable_bot_menu();
      break;
    case AccessVerdict::Kind::kPaused:
      state_.answered = true;
      ui_.report_error(pause_notice(verdict.wait_seconds));
      break;
    case AccessVerdict::Kind::kLocked:
      // Told once a run; the start has told why the settings lock it.
      if (!verdict.reason.empty() && !lock_told_) ui_.report_error(verdict.reason);
      lock_told_ = lock_told_ || !verdict.reason.empty();
      break;
    case AccessVerdict::Kind::kWrong:
      break;
  }
}

// The first-person retry of an unanswered question, on its last word. An empty
// last word, or one character other than "i", has no first person to try.
void Engine::retry_first_person() {
  std::string last = word_at(state_.wordcount);
  if (last.size() < 2 && last != "i") return;
  // Restored however the analyses end (an end of the program unwinds them).
  struct Nested {
    bool& flag;
    const bool was;
    explicit Nested(bool& f) : flag(f), was(f) { flag = true; }
    ~Nested() { flag = was; }
  } nested(nested_);
  if (ends_with(last, "i")) {
    last += 'o';
    analize(last);
    state_.question = true;
  }
  if (!state_.answered) {
    if (ends_with(last, "io")) last.replace(last.size() - 2, 2, "o");
    analize(last);
    state_.question = true;
  }
}

// ---------------------------------------------------------------------------
// The knowledge base.

std::optional<FileStamp> Engine::knowledge_stamp() {
  FileStamp stamp;
  if (!env_.stamp_file(AppFile::kKnowledge, &stamp).ok()) return std::nullopt;
  return stamp;
}

std::optional<FileStamp> Engine::forgotten_stamp() {
  FileStamp stamp;
  if (!env_.stamp_file(AppFile::kForgotten, &stamp).ok()) return std::nullopt;
  return stamp;
}

Status Engine::download() {
  KnowledgeRead read;
  // Stamped first: a change while reading makes the next append reload.
  read.knowledge = knowledge_stamp();
  read.forgotten = forgotten_stamp();
  Status status = read_records(&read);
  // When nothing is forgotten, the kept index may hold the knowledge.
  if (status.ok() && forgotten_keys(read.records).empty() && take_kept_knowledge(read)) {
    return status;
  }
  if (status.ok()) status = env_.read_file(AppFile::kKnowledge, &read.bytes);
  if (status.ok()) {
    take_knowledge(std::move(read));
  } else {
    loaded_stamp_.reset();
  }
  return status;
}

Status Engine::read_knowledge(KnowledgeRead* read) {
  // Stamped first: a change while reading makes the next append reload.
  read->knowledge = knowledge_stamp();
  read->forgotten = forgotten_stamp();
  Status status = env_.read_file(AppFile::kKnowledge, &read->bytes);
  if (status.ok()) status = read_records(read);
  return status;
}

Status Engine::read_records(KnowledgeRead* read) {
  // The forgotten file is read when it is there; an Env that cannot stamp
  // files has one once this run has forgotten something.
  if (!read->forgotten && !forgot_) return Status::Ok();
  const Status status = env_.read_file(AppFile::kForgotten, &read->records);
  return status.is_not_found() ? Status::Ok() : status;
}

// Holds the knowledge, of which nothing is forgotten, where the kept index
// holds it, if that fits the file, instead of reading it into memory; false,
// and nothing changed, when it does not. Stamps and records are in `read`.
bool Engine::take_kept_knowledge(const KnowledgeRead& read) {
  const std::unique_ptr<ReadAt> file = env_.open_read_at(AppFile::kKnowledge);
  if (!file) return false;
  std::string tail(static_cast<std::size_t>(std::min<std::uint64_t>(kTail, file->size())), '\0');
  if (!file->read_at(file->size() - tail.size(), tail.data(), tail.size()) ||
      !knowledge_->load_kept(*file)) {
    return false;
  }
  loaded_stamp_ = read.knowledge;
  forgotten_stamp_ = read.forgotten;
  loaded_size_ = file->size();
  loaded_tail_ = std::move(tail);
  forgotten_.clear();
  forgotten_at_their_lines_ = true;
  ++knowledge_version_;
  ui_.knowledge_changed();
  return true;
}

void Engine::take_knowledge(KnowledgeRead read) {
  loaded_stamp_ = read.knowledge;
  forgotten_stamp_ = read.forgotten;
  std::string& bytes = read.bytes;
  // The file as read, before the forgotten lines leave it.
  loaded_size_ = bytes.size();
  loaded_tail_.clear();
  keep_tail(bytes);
  const std::vector<LineKey> keys = forgotten_keys(read.records);
  forgotten_ = find_forgotten(bytes, keys);
  forgotten_at_their_lines_ =
      keys.size() == forgotten_.size() &&
      std::all_of(forgotten_.begin(), forgotten_.end(),
                  [](const ForgottenLine& f) { return f.key.line == f.line; });
  remove_lines(&bytes, forgotten_);
  knowledge_->load(std::move(bytes));
  ++knowledge_version_;
  ui_.knowledge_changed();
}

// The stamp of `file` after this run appended `added` bytes to it in the state
// `before`, when nothing else changed it; else none, so that the next look
// reads it again.
std::optional<FileStamp> Engine::grown_stamp(AppFile file, const std::optional<FileStamp>& before,
                                             std::size_t added) {
  FileStamp after;
  if (!env_.stamp_file(file, &after).ok()) return std::nullopt;
  if (after.size != (before ? before->size : 0) + added) return std::nullopt;
  return after;
}

// `before` and `after` stamp the file around the append of `record`. Only a
// file that grew by the record alone is taken in by appending it; one that also
// gained the line end of a last line without one is read again, so that the
// held lines are what a reload holds.
Status Engine::take_in(std::string_view record, const std::optional<FileStamp>& before,
                       const std::optional<FileStamp>& after) {
  const bool only_record = before && after && before == loaded_stamp_ &&
                           after->size == before->size + record.size() &&
                           knowledge_stamp() == after && forgotten_stamp() == forgotten_stamp_;
  if (only_record) {
    knowledge_->append(record);
    loaded_stamp_ = after;
    loaded_size_ += record.size();
    keep_tail(record);
    ++knowledge_version_;
    ui_.knowledge_changed();
    return Status::Ok();
  }
  if (forgotten_stamp() == forgotten_stamp_ && catch_up()) return Status::Ok();
  return download();
}

// The file gained bytes from elsewhere too. When the bytes held are still
// there (the same file, no shorter, ending with the same bytes), only what
// follows them is read and taken in; false otherwise, and nothing changes.
bool Engine::catch_up() {
  const std::optional<FileStamp> now = knowledge_stamp();
  if (!now || !loaded_stamp_ || now->file_id != loaded_stamp_->file_id ||
      now->size < loaded_size_) {
    return false;
  }
  // A forgotten last line is left out of the held lines, so what follows it
  // could not run on from it: the whole file is read again.
  if (!forgotten_.empty() &&
      forgotten_.back().line + 1 == knowledge_->linecount() + forgotten_.size()) {
    return false;
  }
  const std::uint64_t from = loaded_size_ - loaded_tail_.size();
  std::string bytes;
  if (!env_.read_file_from(AppFile::kKnowledge, from, &bytes).ok() ||
      !std::string_view(bytes).starts_with(loaded_tail_)) {
    return false;
  }
  bytes.erase(0, loaded_tail_.size());
  knowledge_->append(bytes);
  loaded_stamp_ = now;
  loaded_size_ += bytes.size();
  keep_tail(bytes);
  ++knowledge_version_;
  ui_.knowledge_changed();
  return true;
}

// Keeps the last few kilobytes of the knowledge file as held, `bytes` being
// what the held ones gained.
void Engine::keep_tail(std::string_view bytes) {
  if (bytes.size() >= kTail) {
    loaded_tail_.assign(bytes.substr(bytes.size() - kTail));
    return;
  }
  loaded_tail_ += bytes;
  if (loaded_tail_.size() > kTail) loaded_tail_.erase(0, loaded_tail_.size() - kTail);
}

// ---------------------------------------------------------------------------
// Forgetting and restoring.

KnowledgeStore::Match Engine::preview(std::string_view word) {
  return knowledge_->peek(search_keyword(word));
}

std::uint64_t Engine::file_line(std::size_t line) const {
  std::uint64_t at = line;
  for (const ForgottenLine& gone : forgotten_) {
    if (gone.line > at) break;
    ++at;
  }
  return at;
}

Engine::ChosenLine Engine::chosen(std::size_t line) const {
  return {file_line(line), std::string(knowledge_->line(line))};
}

Status Engine::forget(std::vector<ChosenLine> lines) { return mend(std::move(lines), true); }

Status Engine::restore(std::vector<ChosenLine> lines) { return mend(std::move(lines), false); }

Status Engine::forget_last() {
  if (knowledge_->linecount() == 0) return Status::NotFound("non ho ancora imparato niente");
  return forget({chosen(knowledge_->linecount() - 1)});
}

Status Engine::notice_changes() {
  if (loaded_stamp_ && knowledge_stamp() == loaded_stamp_ &&
      forgotten_stamp() == forgotten_stamp_) {
    return Status::Ok();
  }
  const Status status = download();
  if (!status.ok()) {
    return told(Status::IoError("Il database non \xE8 stato ricaricato: " + status.message()));
  }
  return status;
}

Status Engine::told(Status failure) {
  ui_.report_error(failure.message());
  return failure;
}

Status Engine::mend(std::vector<ChosenLine> lines, bool forget) {
  if (busy_) {
    run_or_queue([this, lines = std::move(lines), forget] { (void)mend_now(lines, forget); });
    return Status::Ok();
  }
  Status result;
  run_or_queue([&] { result = mend_now(lines, forget); });
  return result;
}

Status Engine::mend_now(const std::vector<ChosenLine>& lines, bool forget) {
  const std::string failed =
      forget ? "Non ho potuto dimenticare: " : "Non ho potuto ripristinare: ";
  // The user chose from the knowledge as it was held; another program or a
  // second Ilvea may have changed the files since. The choices are checked
  // against the knowledge as it is now.
  if (!loaded_stamp_ || knowledge_stamp() != loaded_stamp_ ||
      forgotten_stamp() != forgotten_stamp_) {
    if (forgotten_stamp() != forgotten_stamp_ || !catch_up()) {
      KnowledgeRead read;
      if (const Status status = read_knowledge(&read); !status.ok()) {
        return told(Status::IoError(failed + status.message()));
      }
      take_knowledge(std::move(read));
    }
  }
  // A choice that is no longer as shown is told, and nothing is recorded.
  const auto stale = [&] {
    return told(Status::NotFound(forget ? kForgetChoiceGone : kRestoreChoiceGone));
  };
  std::string records;
  struct Forget {
    std::size_t held;  // the held line
    ForgottenLine line;
  };
  std::vector<Forget> forgets;
  std::vector<ForgottenLine> restores;
  for (const ChosenLine& choice : lines) {
    const auto same = [&](const ForgottenLine& f) { return f.line == choice.file_line; };
    // Each line once, however often chosen.
    if (std::any_of(forgets.begin(), forgets.end(),
                    [&](const Forget& f) { return same(f.line); }) ||
        std::any_of(restores.begin(), restores.end(), same)) {
      continue;
    }
    const auto gone = std::find_if(forgotten_.begin(), forgotten_.end(), same);
    if (forget) {
      // A held line: not forgotten, and holding the text shown.
      if (gone != forgotten_.end()) return stale();
      const std::uint64_t held =
          choice.file_line - static_cast<std::uint64_t>(std::count_if(
                                 forgotten_.begin(), forgotten_.end(), [&](const ForgottenLine& f) {
                                   return f.line < choice.file_line;
                                 }));
      if (held >= knowledge_->linecount() || knowledge_->line(held) != choice.text) return stale();
      const LineKey key{choice.file_line, choice.text.size(), line_hash(choice.text)};
      records += forget_record(key, true);
      forgets.push_back({static_cast<std::size_t>(held), {key, choice.file_line, choice.text}});
    } else {
      if (gone == forgotten_.end() || gone->text != choice.text) return stale();
      records += forget_record(gone->key, false);
      restores.push_back(*gone);
    }
  }
  if (records.empty()) return stale();
  // While both files are as the held knowledge has them, the held lines change
  // in memory: they are then what a reload would hold. A restore also needs
  // every forgotten line at the place its record names, or a reload could find
  // a record's line elsewhere once the restored one is back.
  const bool as_held = loaded_stamp_ && knowledge_stamp() == loaded_stamp_ &&
                       forgotten_stamp() == forgotten_stamp_ &&
                       (forget || forgotten_at_their_lines_);
  // Else the files are read first: once the record is stored nothing can
  // fail, so the held knowledge never stands apart from the files.
  KnowledgeRead read;
  if (!as_held) {
    if (const Status status = read_knowledge(&read); !status.ok()) {
      return told(Status::IoError(failed + status.message()));
    }
  }
  const Status status = env_.append_file(AppFile::kForgotten, records);
  if (!status.ok()) return told(Status::IoError(failed + status.message()));
  forgot_ = true;
  if (!as_held) {
    read.records += records;
    read.forgotten = grown_stamp(AppFile::kForgotten, read.forgotten, records.size());
    take_knowledge(std::move(read));
    return Status::Ok();
  }
  forgotten_stamp_ = grown_stamp(AppFile::kForgotten, forgotten_stamp_, records.size());
  const auto by_line = [](const ForgottenLine& a, const ForgottenLine& b) {
    return a.line < b.line;
  };
  // The latest held lines first, so that the held numbers of the others stay.
  std::sort(forgets.begin(), forgets.end(),
            [](const Forget& a, const Forget& b) { return a.held > b.held; });
  for (const Forget& f : forgets) {
    knowledge_->remove_line(f.held);
    forgotten_.insert(std::upper_bound(forgotten_.begin(), forgotten_.end(), f.line, by_line),
                      f.line);
  }
  // The earliest first, each at its place among the lines held by then.
  std::sort(restores.begin(), restores.end(), by_line);
  const bool file_open =
      !loaded_tail_.empty() && loaded_tail_.back() != '\r' && loaded_tail_.back() != '\n';
  for (const ForgottenLine& r : restores) {
    const std::size_t file_lines = knowledge_->linecount() + forgotten_.size();
    std::erase_if(forgotten_, [&](const ForgottenLine& f) { return f.line == r.line; });
    const auto before = static_cast<std::size_t>(
        std::count_if(forgotten_.begin(), forgotten_.end(),
                      [&](const ForgottenLine& f) { return f.line < r.line; }));
    knowledge_->insert_line(static_cast<std::size_t>(r.line) - before, r.text,
                            file_open && r.line + 1 == file_lines);
  }
  ++knowledge_version_;
  ui_.knowledge_changed();
  return Status::Ok();
}

void Engine::search(std::string_view sw) {
  const KnowledgeStore::Match match = knowledge_->search(search_keyword(sw), state_.mayspeak);
  if (!match.found) return;
  state_.answered = true;
  if (state_.mayspeak) {
    uscita(match.fragment);
    state_.mayspeak = false;
  }
}

void Engine::assimila(std::size_t ab, std::string_view sw) {
  const std::string before = to_lower_1252(word_at(ab - 1));
  if (before == "ciao" || before == "io") {
    // An introduction: the word after the verb is the user's name.
    state_.username = word_at(ab + 1);
    search(std::string(state_.username));
    if (state_.answered) return;
    uscita(kPleased + state_.username);
    const Status status = env_.append_file(AppFile::kNames, state_.username + " . \r\n");
    if (!status.ok()) ui_.report_error("Il nome non \xE8 stato salvato: " + status.message());
    return;
  }

  // A statement: appended to the knowledge file and taken into the held knowledge.
  const std::string record = std::string(sw) + " . \r\n";
  const std::optional<FileStamp> file_before = knowledge_stamp();
  const Status status = env_.append_file(AppFile::kKnowledge, record);
  if (!status.ok()) {
    ui_.report_error("Non ho potuto imparare la frase: " + status.message());
    return;
  }
  const std::optional<FileStamp> file_after = knowledge_stamp();
  uscita(kUnderstood);
  state_.mayspeak = false;
  const Status reload = take_in(record, file_before, file_after);
  if (!reload.ok()) {
    ui_.report_error("Il database non \xE8 stato ricaricato: " + reload.message());
    knowledge_->append("\r\n" + record);  // held as a line of its own
    ++knowledge_version_;
  }
}

}  // namespace ilvea
