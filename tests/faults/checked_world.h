// An Env and a Ui that check, while the engine runs, the rules that keep the
// user's data safe: a record is confirmed only once it is stored, every stored record is
// confirmed, every failure is told to the user before anything else happens, and
// nothing is written once the program has ended. Forgotten lines are no part of
// the held knowledge. The fault tests and the fuzz targets share it.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/forgetting.h"
#include "core/knowledge.h"
#include "fake_env.h"
#include "reference_knowledge.h"

namespace ilvea::testing {

inline constexpr char kLearnedConfirmation[] = "s\xEC...ho capito";
inline constexpr char kLogConfirmation[] = "file log salvato";

class CheckedWorld : public Env, public Ui {
 public:
  FakeEnv env;           // the files and the world behind them
  ErrorEnv faults{env};  // the failures to inject
  RecordingUi ui;        // what the engine showed

  /// Called with a description of every broken rule; by default prints it and
  /// aborts, which is what a fuzzer needs.
  std::function<void(const std::string&)> on_violation = [](const std::string& what) {
    std::fprintf(stderr, "broken rule: %s\n", what.c_str());
    std::abort();
  };
  /// A line "file log salvato" may also be a fragment of the knowledge; set this
  /// when the knowledge cannot hold one, so that such a line is a confirmation.
  bool strict_log_confirmation = false;

  // What happened.
  long failures = 0;        // operations that failed
  long records_stored = 0;  // successful appends
  long confirmations = 0;   // confirmations said for stored records (names have none)
  long echoes = 0;          // the user's lines echoed

  /// The engine whose state the checks read.
  void attach(const Engine& engine) { engine_ = &engine; }

  void transcript_appended(std::string_view text) override {
    ui.transcript_appended(text);
    if (text != "\r\n>") {
      line_ += text;
      return;
    }
    expect_no_untold_failure("a line was said");
    const bool echo = engine_->state().echoing;
    if (echo) ++echoes;
    if (!echo && awaiting_ != nullptr) {
      if (line_ != awaiting_) violation("the line after a stored record is \"" + line_ + "\"");
      ++confirmations;
      awaiting_ = nullptr;
    } else if (!echo && (line_ == kLearnedConfirmation ||
                         (strict_log_confirmation && line_ == kLogConfirmation))) {
      violation("\"" + line_ + "\" was said with no record stored");
    }
    line_.clear();
  }

  Status read_file(AppFile file, std::string* contents) override {
    expect_no_untold_failure("a file was read");
    const Status status = faults.read_file(file, contents);
    if (!status.ok() && !status.is_not_found()) note_fault();
    return status;
  }

  // A part read that fails only misses a shortcut: the engine then reads the
  // whole file, which tells a failure of its own.
  Status read_file_from(AppFile file, std::uint64_t offset, std::string* contents) override {
    expect_no_untold_failure("a file was read");
    return faults.read_file_from(file, offset, contents);
  }

  Status append_file(AppFile file, std::string_view record) override {
    expect_no_untold_failure("a file was appended to");
    if (engine_->ended()) violation("a file was appended to after the end");
    if (awaiting_ != nullptr) violation("a record was stored before the last one was confirmed");
    const Status status = faults.append_file(file, record);
    if (!status.ok()) {
      note_fault();
    } else {
      ++records_stored;
      if (file == AppFile::kKnowledge) awaiting_ = kLearnedConfirmation;
      if (file == AppFile::kLog) awaiting_ = kLogConfirmation;
    }
    return status;
  }

  Status relay(std::string_view text, RelayKind kind) override {
    expect_no_untold_failure("a text was relayed");
    const Status status = faults.relay(text, kind);
    if (!status.ok()) note_fault();
    return status;
  }

  void report_error(std::string_view text) override {
    ui.report_error(text);
    if (untold_ > 0) --untold_;
  }

  // Passed on unchecked.
  Status stamp_file(AppFile file, FileStamp* stamp) override {
    return faults.stamp_file(file, stamp);
  }
  TimeOfDay local_time() override { return faults.local_time(); }
  std::string format_time(const TimeOfDay& time) override { return faults.format_time(time); }
  Status speak(std::string_view sib) override { return faults.speak(sib); }
  AccessVerdict check_access_code(std::string_view candidate) override {
    return faults.check_access_code(candidate);
  }
  void transcript_cleared() override { ui.transcript_cleared(); }
  void yield() override { ui.yield(); }
  bool bot_mode() override { return ui.bot_mode(); }
  void set_bot_mode(bool on) override { ui.set_bot_mode(on); }
  void show_relayed(std::string_view text) override { ui.show_relayed(text); }
  void enable_bot_menu() override { ui.enable_bot_menu(); }
  void show_message(std::string_view text) override { ui.show_message(text); }
  void end_program() override { ui.end_program(); }

  /// Checks the rules that hold once the engine is idle: no failure left untold,
  /// every stored record confirmed (unless the program ended first), and the held
  /// knowledge the same text as the knowledge file.
  void check_idle() {
    if (engine_->busy()) violation("the engine is still busy");
    expect_no_untold_failure("the engine went idle");
    if (engine_->ended()) return;
    if (awaiting_ != nullptr) violation(std::string("\"") + awaiting_ + "\" was never said");
    if (engine_->transcript() != ui.transcript) violation("the shown transcript differs");
    const auto found = env.files.find(AppFile::kKnowledge);
    if (found == env.files.end()) return;
    std::string held;
    const KnowledgeStore& knowledge = engine_->knowledge();
    for (std::size_t i = 0; i < knowledge.linecount(); ++i) held += knowledge.line(i);
    // The file without the lines its forgotten records name.
    std::string file = found->second;
    const auto records = env.files.find(AppFile::kForgotten);
    if (records != env.files.end()) {
      remove_lines(&file, find_forgotten(file, forgotten_keys(records->second)));
    }
    if (stream(testing::split_lines(file)) != stream({held})) {
      violation("the held knowledge is not the knowledge file");
    }
  }

 private:
  void violation(const std::string& what) { on_violation(what); }

  void note_fault() {
    ++failures;
    ++untold_;
  }

  void expect_no_untold_failure(const char* event) {
    if (untold_ > 0) violation(std::string("a failure was not told before ") + event);
  }

  // The lines read as one stream, as the search reads them; a line end inside
  // a held line is dropped as the file's reading drops it.
  static std::string stream(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
      for (char c : line) {
        if (c != '\r' && c != '\n') out += c;
      }
    }
    return out;
  }

  const Engine* engine_ = nullptr;
  std::string line_;                // the line being said, as shown
  const char* awaiting_ = nullptr;  // the confirmation owed for a stored record
  int untold_ = 0;                  // failures not yet reported to the user
};

}  // namespace ilvea::testing
