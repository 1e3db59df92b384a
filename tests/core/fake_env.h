// Fakes of the engine's two seams: an in-memory Env that records what the
// engine did with it, a wrapper Env that makes chosen operations fail, and a
// Ui that records what the engine showed.
#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/env.h"
#include "core/ui.h"

namespace ilvea::testing {

/// A string read at any offset.
class StringReadAt final : public ReadAt {
 public:
  explicit StringReadAt(std::string bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_.size(); }
  bool read_at(std::uint64_t offset, char* out, std::size_t size) const override {
    if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
    std::copy_n(bytes_.data() + offset, size, out);
    return true;
  }

 private:
  std::string bytes_;
};

class FakeEnv : public Env {
 public:
  struct Relayed {
    std::string text;
    RelayKind kind;
    bool operator==(const Relayed&) const = default;
  };

  // What the engine did.
  std::vector<std::string> spoken;
  std::vector<Relayed> relayed;
  int reads = 0;          // whole files read
  int partial_reads = 0;  // files read from a place on

  // What the world looks like.
  std::map<AppFile, std::string> files;  // a file that is absent is missing
  TimeOfDay clock{15, 4, 5};
  std::string access_code = "52907418";
  std::vector<std::string> checked;      // the candidates checked for the code, in order
  std::optional<AccessVerdict> verdict;  // when set, what every check gets
  bool stamps = true;                    // false: an Env that cannot stamp files
  Status voice = Status::Ok();           // what every speak returns
  // Runs after each append, as another writer whose bytes land with it would.
  std::function<void(AppFile)> on_append;

  Status read_file(AppFile file, std::string* contents) override {
    ++reads;
    const auto found = files.find(file);
    if (found == files.end()) return Status::NotFound("missing file");
    *contents = found->second;
    return Status::Ok();
  }
  Status read_file_from(AppFile file, std::uint64_t offset, std::string* contents) override {
    ++partial_reads;
    const auto found = files.find(file);
    if (found == files.end()) return Status::NotFound("missing file");
    *contents = found->second.substr(std::min<std::uint64_t>(offset, found->second.size()));
    return Status::Ok();
  }
  // The file as it is now, read at any offset; counted as a read.
  std::unique_ptr<ReadAt> open_read_at(AppFile file) override {
    const auto found = files.find(file);
    if (found == files.end()) return nullptr;
    ++reads;
    return std::make_unique<StringReadAt>(found->second);
  }
  // As the platform's: a last line without its line end is ended first.
  Status append_file(AppFile file, std::string_view record) override {
    std::string& bytes = files[file];
    if (!record.empty() && !bytes.empty() && bytes.back() != '\n') {
      bytes += bytes.back() == '\r' ? "\n" : "\r\n";
    }
    bytes += record;
    if (on_append) on_append(file);
    return Status::Ok();
  }
  // The stamp changes with every change of the contents.
  Status stamp_file(AppFile file, FileStamp* stamp) override {
    const auto found = files.find(file);
    if (!stamps || found == files.end()) return Status::Unavailable("no stamp");
    *stamp = {found->second.size(),
              static_cast<std::int64_t>(std::hash<std::string>()(found->second))};
    return Status::Ok();
  }
  TimeOfDay local_time() override { return clock; }
  std::string format_time(const TimeOfDay& t) override {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
  }
  Status speak(std::string_view sib) override {
    spoken.emplace_back(sib);
    return voice;
  }
  Status relay(std::string_view text, RelayKind kind) override {
    relayed.push_back({std::string(text), kind});
    return Status::Ok();
  }
  AccessVerdict check_access_code(std::string_view candidate) override {
    checked.emplace_back(candidate);
    if (verdict) return *verdict;
    return {candidate == access_code ? AccessVerdict::Kind::kRight : AccessVerdict::Kind::kWrong,
            0,
            {}};
  }
};

/// Passes everything on to `target`, but fails the operations named in its flags.
class ErrorEnv : public Env {
 public:
  explicit ErrorEnv(Env& target) : target_(target) {}

  bool fail_reads = false;
  std::map<AppFile, bool> fail_appends;
  bool fail_relays = false;

  // One chosen operation fails: reads, appends and relays are numbered together
  // from 0 as they come, and the one numbered `fail_at` fails with `fault`.
  long fail_at = -1;
  Status fault = Status::IoError("No space left on device");
  long operations = 0;  // reads, appends and relays so far

  Status read_file(AppFile file, std::string* contents) override {
    if (chosen()) return fault;
    if (fail_reads) return Status::IoError("injected read failure");
    return target_.read_file(file, contents);
  }
  Status read_file_from(AppFile file, std::uint64_t offset, std::string* contents) override {
    if (chosen()) return fault;
    if (fail_reads) return Status::IoError("injected read failure");
    return target_.read_file_from(file, offset, contents);
  }
  Status append_file(AppFile file, std::string_view record) override {
    if (chosen()) return fault;
    if (fail_appends[file]) return Status::IoError("injected append failure");
    return target_.append_file(file, record);
  }
  Status stamp_file(AppFile file, FileStamp* stamp) override {
    if (fail_reads) return Status::IoError("injected read failure");
    return target_.stamp_file(file, stamp);
  }
  TimeOfDay local_time() override { return target_.local_time(); }
  std::string format_time(const TimeOfDay& time) override { return target_.format_time(time); }
  Status speak(std::string_view sib) override { return target_.speak(sib); }
  Status relay(std::string_view text, RelayKind kind) override {
    if (chosen()) return Status::Unavailable(fault.message());
    if (fail_relays) return Status::Unavailable("injected relay failure");
    return target_.relay(text, kind);
  }
  AccessVerdict check_access_code(std::string_view candidate) override {
    return target_.check_access_code(candidate);
  }

 private:
  bool chosen() { return operations++ == fail_at; }

  Env& target_;
};

class RecordingUi : public Ui {
 public:
  // What the engine showed.
  std::string transcript;  // mirrors every append since the last clear
  std::vector<std::string> shown_relayed;
  std::vector<std::string> messages;
  std::vector<std::string> errors;
  bool bot_menu_enabled = false;
  bool ended = false;
  bool ended_after_farewell = false;  // the end came through the farewell
  int yields = 0;

  // What the user does.
  bool bot = false;
  std::function<void()> on_yield;  // runs inside a yield, as a window event would
  bool each_character = true;      // a window that paints as a line is typed
  bool keep_pieces = false;        // keep each appended text in `pieces`
  std::vector<std::string> pieces;

  void transcript_appended(std::string_view text) override {
    transcript += text;
    if (keep_pieces) pieces.emplace_back(text);
  }
  void transcript_cleared() override { transcript.clear(); }
  void yield() override {
    ++yields;
    if (on_yield) on_yield();
  }
  bool types_each_character() override { return each_character; }
  bool bot_mode() override { return bot; }
  void set_bot_mode(bool on) override { bot = on; }
  void show_relayed(std::string_view text) override { shown_relayed.emplace_back(text); }
  void enable_bot_menu() override { bot_menu_enabled = true; }
  void show_message(std::string_view text) override { messages.emplace_back(text); }
  void report_error(std::string_view text) override { errors.emplace_back(text); }
  void end_program() override { ended = true; }
  void end_after_farewell() override {
    ended_after_farewell = true;
    ended = true;
  }

  /// The transcript split at its CR LF line ends.
  std::vector<std::string> transcript_lines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = transcript.find("\r\n", start)) != std::string::npos;
         start = at + 2) {
      lines.push_back(transcript.substr(start, at - start));
    }
    lines.push_back(transcript.substr(start));
    return lines;
  }
};

}  // namespace ilvea::testing
