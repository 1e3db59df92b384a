// The chat engine: Ilvea's state, her say operation and everything she answers.
//
// One Engine lives for the whole run, driven by its front end. It is never
// re-entered: while an output is under way (the engine yields to the Ui after
// every typed character), the operations marked "queued" wait and run after it,
// in the order they came; the operations marked "at once" act immediately.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/env.h"
#include "core/forgetting.h"
#include "core/knowledge_store.h"
#include "core/status.h"
#include "core/transcript_store.h"
#include "core/ui.h"

namespace ilvea {

/// The chat state shared by every routine of the engine.
struct ChatState {
  bool assimilating = false;  // each submitted line is learned instead of analysed
  std::string apppath;        // the application folder (UTF-8 on Linux)
  bool echoing = false;       // the user's own line is being echoed
  int mood = 30;              // only ever lowered; below 20 the farewell ends the run
  int idle = 0;               // timer ticks since the last line or idle prompt
  bool question = false;      // the line under analysis holds a "?"
  bool answered = false;      // something answered the line under analysis
  std::size_t wordcount = 0;  // words of the line under analysis
  std::string username;       // the name of the latest introduction
  int shortcount = 0;         // lines shorter than 2 characters since the last rebuke
  bool mayspeak = true;       // the next keyword match may be said
  bool voice = false;         // the letter voice is on
  std::vector<std::string> words = {std::string()};  // position 0 is always empty
};

class Engine {
 public:
  /// The engine keeps references to `env` and `ui`, which must outlive it, and
  /// holds the knowledge in the indexed store.
  Engine(Env& env, Ui& ui);
  /// The same, holding the knowledge in `knowledge`.
  Engine(Env& env, Ui& ui, std::unique_ptr<KnowledgeStore> knowledge);

  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The start-up sequence: sets up the state, says the start lines, loads the
  /// knowledge and greets by the hour. Returns the load's failure when the
  /// knowledge file cannot be read; the front end then ends the program.
  Status start_up(std::string apppath);

  // Queued while an output is under way.
  /// Enter in the input line with `line` as typed.
  void submit(std::string line);
  /// The "modalità assimila" button.
  void toggle_assimilation();
  /// "Salva in nuovo file LOG": appends the transcript to the log file.
  void save_log();
  /// One tick of the idle timer. `idle` counts at once, also during an output;
  /// a rule that would say something waits.
  void tick();
  /// The bot menu: "attiva mIRCBot", "disattiva Bot", "saluta", "offendi",
  /// "Attiva mIRC" and "Disconnetti".
  void bot_on();
  void bot_off();
  void bot_greet();
  void bot_insult();
  void bot_mirc_notice();
  void bot_disconnect();

  // At once; nothing once the program has ended.
  /// The "parla" button: flips the letter voice from the next character on.
  void toggle_voice();
  /// "Nuova chattata" and every toolbar button: empties the transcript.
  void new_chat();
  /// "Esci": ends the program where it is, with no question.
  void quit();

  // What Ilvea knows, as the user sees and mends it. The held lines are the
  // knowledge file's non-empty lines without the forgotten ones; Ilvea answers
  // as if those had never been written.

  /// A line the user chose: where the knowledge file holds it, and its text as
  /// it was shown.
  struct ChosenLine {
    std::uint64_t file_line = 0;
    std::string text;
  };
  /// Counts the loads and growths of the held knowledge: the entries of a
  /// view hold the same lines while it stays the same.
  std::uint64_t knowledge_version() const { return knowledge_version_; }
  /// What a search for `word` would say now. The chat state and the carried
  /// token stay as they are.
  KnowledgeStore::Match preview(std::string_view word);
  /// Where the knowledge file holds the held line `line`.
  std::uint64_t file_line(std::size_t line) const;
  /// The held line `line` as a choice.
  ChosenLine chosen(std::size_t line) const;
  /// The forgotten lines, in the order of the file.
  const std::vector<ForgottenLine>& forgotten() const { return forgotten_; }
  /// Forgets the chosen held lines, or brings the chosen forgotten lines back:
  /// one append of their records to the forgotten file, then the held lines
  /// change where they are. What another program or a second Ilvea changed in
  /// the files is taken in first, and the choices are checked against that:
  /// when any is no longer as it was shown (changed, gone, or already forgotten
  /// or restored), nothing is recorded, it is told through the Ui and the
  /// result is NotFound. A failure of the files is told likewise, and changes
  /// nothing. At once, or queued during an output.
  Status forget(std::vector<ChosenLine> lines);
  Status restore(std::vector<ChosenLine> lines);
  /// "annulla": forgets the newest held line.
  Status forget_last();
  /// Loads the knowledge again when its file or the forgotten file has changed
  /// since it was read (another program, a second Ilvea); a failure is told
  /// through the Ui. At once.
  Status notice_changes();

  const ChatState& state() const { return state_; }
  /// The state itself, for tests that need a mood a run cannot reach.
  ChatState& mutable_state() { return state_; }
  const KnowledgeStore& knowledge() const { return *knowledge_; }
  /// The knowledge itself, for tests that set the carried token.
  KnowledgeStore& mutable_knowledge() { return *knowledge_; }
  /// The transcript, Windows-1252, with its CR LF line ends and ">" prompts.
  std::string transcript() const;
  /// True while an output is under way.
  bool busy() const { return busy_; }
  /// True once the program has been ended.
  bool ended() const { return ended_; }
  /// True once the access code has unlocked the bot menu.
  bool bot_menu_enabled() const { return bot_menu_enabled_; }

  // The routines below are public for the tests; front ends use the ones above.
  /// Says one line into the transcript.
  void uscita(std::string_view s);
  /// Analyses one line and says the replies. Only a line analysed on its own,
  /// never the retry's nested analysis, is checked for the access code.
  void analize(std::string_view s);
  /// Searches the knowledge for `sw` and says the fragment of the first match.
  void search(std::string_view sw);
  /// Learns from the line `sw`, handed over at position `ab` of `words`.
  void assimila(std::size_t ab, std::string_view sw);
  /// Reloads the knowledge from its file.
  Status download();
  /// The word at position `p` of `words`; empty past the current line.
  const std::string& word_at(std::size_t p) const;

 private:
  // Thrown by uscita once the program has ended, to unwind the operation under
  // way; every public entry point catches it.
  struct Stopped {};

  void run_or_queue(std::function<void()> operation);
  void run_now(const std::function<void()>& operation);
  void tick_rules();
  void greet_by_hour(int hour);
  void speak(char sib);
  // The phases of analize.
  void rebuke_short_line(std::string_view s);
  void split_words(std::string_view line);
  void probe(std::size_t p);
  bool probe_finds_from(std::size_t i);
  void answer_fixed(std::string_view line);
  void check_access_code(std::string_view s);
  void forget_secret(std::string* line);
  void retry_first_person();
  void bot_command(std::string_view text);
  void relay(std::string_view text, RelayKind kind);
  void append_transcript(std::string_view text);
  void say_in_runs(std::string_view s);
  void end_run(bool after_farewell = false);
  std::optional<FileStamp> knowledge_stamp();
  std::optional<FileStamp> forgotten_stamp();
  // The knowledge file and the forgotten file as read at one moment.
  struct KnowledgeRead {
    std::string bytes;
    std::string records;
    std::optional<FileStamp> knowledge;  // taken before the reads
    std::optional<FileStamp> forgotten;
  };
  Status read_knowledge(KnowledgeRead* read);
  Status read_records(KnowledgeRead* read);
  bool take_kept_knowledge(const KnowledgeRead& read);
  void take_knowledge(KnowledgeRead read);
  std::optional<FileStamp> grown_stamp(AppFile file, const std::optional<FileStamp>& before,
                                       std::size_t added);
  Status mend(std::vector<ChosenLine> lines, bool forget);
  Status mend_now(const std::vector<ChosenLine>& lines, bool forget);
  /// Tells the user of `failure` through the Ui and returns it.
  Status told(Status failure);
  Status take_in(std::string_view record, const std::optional<FileStamp>& before,
                 const std::optional<FileStamp>& after);
  bool catch_up();
  void keep_tail(std::string_view bytes);

  Env& env_;
  Ui& ui_;
  // For the probes of the line under analysis, once every search leaves the
  // carried token as it is: whether a search finds a word of the line at
  // position i or later, and how many words from i on are searched. Empty
  // until a probe needs them.
  std::vector<char> probe_found_from_;
  std::vector<std::size_t> probe_searched_from_;
  ChatState state_;
  std::unique_ptr<KnowledgeStore> knowledge_;
  std::optional<FileStamp> loaded_stamp_;     // the knowledge file as the held knowledge has it
  std::uint64_t loaded_size_ = 0;             // the bytes of it that the held knowledge has
  std::string loaded_tail_;                   // the last of them, to tell they are still there
  std::optional<FileStamp> forgotten_stamp_;  // the forgotten file, likewise
  std::vector<ForgottenLine> forgotten_;      // sorted by line
  bool forgot_ = false;                       // this run has written to the forgotten file
  // Every record's line is at the place it names, and every record has one.
  bool forgotten_at_their_lines_ = true;
  std::uint64_t knowledge_version_ = 0;
  // In memory until the start-up opens the platform's spool, if it has one.
  std::unique_ptr<TranscriptStore> transcript_ = std::make_unique<MemoryTranscript>();
  std::deque<std::function<void()>> pending_;
  bool busy_ = false;
  bool ended_ = false;
  bool tick_rule_pending_ = false;
  bool bot_menu_enabled_ = false;
  bool nested_ = false;        // the retry's nested analysis is under way
  bool lock_told_ = false;     // why no code can unlock has been told
  bool voice_failed_ = false;  // a failing voice has been reported
};

}  // namespace ilvea
