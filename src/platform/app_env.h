// AppEnv: the platform's Env, and the one function that opens the application.
//
// Opening the application finds its folder, reads ilvea.ini once, finds the
// letter sounds and picks the voice and the IRC link; every front end starts
// from what it returns.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/env.h"
#include "platform/access_code.h"
#include "platform/app_folder.h"
#include "platform/irc_link.h"
#include "platform/voice.h"

namespace ilvea {

class AppEnv final : public Env {
 public:
  /// With `fixed_clock` set, the local clock stands at that time.
  AppEnv(AppFolder folder, AccessCode access_code, std::unique_ptr<Voice> voice,
         std::unique_ptr<IrcLink> link, std::optional<TimeOfDay> fixed_clock);

  const std::filesystem::path& folder() const { return folder_.path(); }

  Status read_file(AppFile file, std::string* contents) override;
  Status read_file_from(AppFile file, std::uint64_t offset, std::string* contents) override;
  Status append_file(AppFile file, std::string_view record) override;
  Status append_file_pieces(AppFile file, const Pieces& pieces) override;
  std::unique_ptr<TranscriptStore> open_transcript_spool() override;
  Status stamp_file(AppFile file, FileStamp* stamp) override;
  std::shared_ptr<const IndexStore> index_store() override;
  std::unique_ptr<ReadAt> open_read_at(AppFile file) override;
  TimeOfDay local_time() override;
  std::string format_time(const TimeOfDay& time) override;
  Status speak(std::string_view sib) override;
  Status relay(std::string_view text, RelayKind kind) override;
  AccessVerdict check_access_code(std::string_view candidate) override;

 private:
  AppFolder folder_;
  AccessCode access_code_;
  std::unique_ptr<Voice> voice_;
  std::unique_ptr<IrcLink> link_;
  std::optional<TimeOfDay> fixed_clock_;
};

/// Where the application may keep its data and find its resources.
struct Places {
  std::optional<std::filesystem::path> chosen;  // --dir, when given
  std::filesystem::path program;                // the folder that holds the program
  std::filesystem::path per_user;               // the per-user data folder
};

/// The places of this run: the program's folder and the per-user data folder
/// ($XDG_DATA_HOME/ilvea or ~/.local/share/ilvea; %APPDATA%\Ilvea on Windows).
Places places_of_this_run(std::optional<std::filesystem::path> chosen);

/// The folders an opened application uses.
struct Location {
  std::filesystem::path folder;  // the application folder
  std::filesystem::path sounds;  // the letter sounds
  bool created = false;          // the per-user folder was set up just now
};

/// Finds the application folder: the chosen one; else the program's folder
/// when it holds replicante.txt (a portable copy); else the per-user folder,
/// which is created (0700, with an empty replicante.txt) when missing. The
/// letter sounds are Spkplz in the application folder when it exists, else the
/// program's own, beside it or in ../share/ilvea. Fails, naming the folder,
/// when the per-user folder cannot be set up.
Status locate(const Places& places, Location* location);

/// What open_application gives a front end.
struct Application {
  std::unique_ptr<AppEnv> env;
  std::filesystem::path folder;
  /// Things to tell the user once at start (Windows-1252): where a new data
  /// folder is, settings that could not be read.
  std::vector<std::string> notices;
};

/// Opens the application: finds the folder, reads ilvea.ini once, picks the
/// voice and the link. `fixed_clock` stops the clock at that time (and with it
/// the pauses between access codes).
Status open_application(const Places& places, std::optional<TimeOfDay> fixed_clock,
                        Application* application);

/// The command-line arguments after the program's name, as UTF-8 (on Windows
/// from the wide command line, so any path survives).
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace ilvea
