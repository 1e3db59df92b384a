// An Env and a Ui for the benchmarks: the real application folder for the
// files, the real access-code check against a stored slow hash, and nothing
// on screen, in the loudspeaker or on IRC.
#pragma once

#include "core/env.h"
#include "core/ui.h"
#include "platform/access_code.h"
#include "platform/app_folder.h"

namespace ilvea::bench {

class QuietEnv : public Env {
 public:
  /// Without `stamps` the engine reads the whole knowledge file again after
  /// every statement, as the straightforward engine did.
  QuietEnv(AppFolder folder, bool stamps)
      : folder_(std::move(folder)), access_code_(stored_hash()), stamps_(stamps) {}

  /// The stored hash of a code of the user's own, made once for the run.
  static const std::string& stored_hash();

  Status read_file(AppFile file, std::string* contents) override {
    return folder_.read(file, contents);
  }
  Status append_file(AppFile file, std::string_view record) override {
    return folder_.append(file, record);
  }
  Status stamp_file(AppFile file, FileStamp* stamp) override {
    if (!stamps_) return Status::Unavailable("no stamps");
    return folder_.stamp(file, stamp);
  }
  TimeOfDay local_time() override { return {15, 0, 0}; }  // no greeting
  std::string format_time(const TimeOfDay&) override { return "15:00:00"; }
  Status speak(std::string_view) override { return Status::Ok(); }
  Status relay(std::string_view, RelayKind) override { return Status::Ok(); }
  AccessVerdict check_access_code(std::string_view candidate) override {
    return access_code_.check(candidate);
  }

 private:
  AppFolder folder_;
  AccessCode access_code_;
  bool stamps_;
};

class QuietUi : public Ui {
 public:
  void transcript_appended(std::string_view) override {}
  void transcript_cleared() override {}
  void yield() override {}
  bool bot_mode() override { return false; }
  void set_bot_mode(bool) override {}
  void enable_bot_menu() override {}
  void show_message(std::string_view) override {}
  void report_error(std::string_view) override {}
  void end_program() override {}
};

}  // namespace ilvea::bench
