/*
 * Works out which folders a run uses and builds the environment the engine talks to.
 * places_of_this_run gathers the candidate folders without touching the disk for the per-user one,
 * locate picks among them and may create that one, and open_application turns the result into an
 * AppEnv. Only a folder that cannot be found or set up stops the opening; trouble with the
 * settings or the access code becomes a notice. From then on the file calls go to the AppFolder,
 * and speech, relaying and code checks to the objects that AppEnv owns.
 */
#include "platform/app_env.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "core/text.h"
#include "platform/kept_index_file.h"
#include "platform/settings.h"
#include "platform/system_text.h"
#include "platform/transcript_spool.h"

namespace ilvea {
namespace {

namespace fs = std::filesystem;

// The error is dropped on purpose: a path that is missing or cannot be examined counts as no
// folder, and nothing is thrown.
bool is_folder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// The knowledge file marks a folder as a data folder. An error counts as absence, and for the
// per-user folder that leads to the set-up, which leaves existing text as it is.
bool holds_knowledge(const fs::path& folder) {
  std::error_code error;
  return fs::exists(folder / AppFolder::file_name(AppFile::kKnowledge), error);
}

// Makes the per-user folder, private to the user, with an empty knowledge file.
Status set_up_per_user(const fs::path& folder) {
  const std::string cannot =
      "impossibile preparare la cartella dei dati \"" + path_text(folder) + "\"";
  std::error_code error;
  fs::create_directories(folder.parent_path(), error);
  // create_directory returns false without an error when the folder already exists, so both are
  // tested; a set-up that stopped halfway can therefore resume. A parent that could not be made
  // shows up here too.
  if (!fs::create_directory(folder, error) && error) {
    return Status::IoError(cannot + ": " + error_code_text(error));
  }
  // Applies to a folder that was already there as well, and comes before any file is put in it.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  if (error) return Status::IoError(cannot + ": " + error_code_text(error));
  const AppFolder app(folder);
  // An empty record creates a missing file and adds no byte to an existing one. This step comes
  // last because holds_knowledge looks for this file: if an earlier step fails, the next run tries
  // the set-up again.
  if (Status status = app.append(AppFile::kKnowledge, ""); !status.ok()) {
    return Status::IoError(cannot + ": " + status.message());
  }
  return Status::Ok();
}

}  // namespace

// The voice and the link must not be null, since speak and relay dereference them without a test.
AppEnv::AppEnv(AppFolder folder, AccessCode access_code, std::unique_ptr<Voice> voice,
               std::unique_ptr<IrcLink> link, std::optional<TimeOfDay> fixed_clock)
    : folder_(std::move(folder)),
      access_code_(std::move(access_code)),
      voice_(std::move(voice)),
      link_(std::move(link)),
      fixed_clock_(fixed_clock) {}

Status AppEnv::read_file(AppFile file, std::string* contents) {
  return folder_.read(file, contents);
}

Status AppEnv::read_file_from(AppFile file, std::uint64_t offset, std::string* contents) {
  return folder_.read_from(file, offset, contents);
}

Status AppEnv::append_file(AppFile file, std::string_view record) {
  return folder_.append(file, record);
}

Status AppEnv::append_file_pieces(AppFile file, const Pieces& pieces) {
  return folder_.append(file, pieces);
}

std::unique_ptr<TranscriptStore> AppEnv::open_transcript_spool() {
  // The namespace is needed: inside the class the bare name finds this method, which takes no
  // argument.
  return ilvea::open_transcript_spool(folder_.path());
}

Status AppEnv::stamp_file(AppFile file, FileStamp* stamp) { return folder_.stamp(file, stamp); }

std::shared_ptr<const IndexStore> AppEnv::index_store() {
#if defined(_WIN32)
  return nullptr;
#else
  return kept_index_file(folder_.path());
#endif
}

std::unique_ptr<ReadAt> AppEnv::open_read_at(AppFile file) {
#if defined(_WIN32)
  (void)file;
  return nullptr;
#else
  return read_at_file(folder_.path_of(file));
#endif
}

TimeOfDay AppEnv::local_time() {
  if (fixed_clock_) return *fixed_clock_;
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

std::string AppEnv::format_time(const TimeOfDay& time) {
  // The C library's time format of the user's locale (LC_TIME).
  std::tm moment{};
  moment.tm_hour = time.hour;
  moment.tm_min = time.minute;
  moment.tm_sec = time.second;
  char text[64];
  // strftime returns 0 when the text does not fit, and the result is then empty; the length passed
  // on keeps the buffer's unset bytes from being read.
  const std::size_t size = std::strftime(text, sizeof text, "%X", &moment);
  return utf8_to_cp1252(std::string_view(text, size));
}

Status AppEnv::speak(std::string_view sib) { return voice_->speak(sib); }

Status AppEnv::relay(std::string_view text, RelayKind kind) { return link_->relay(text, kind); }

AccessVerdict AppEnv::check_access_code(std::string_view candidate) {
  return access_code_.check(candidate);
}

Places places_of_this_run(std::optional<fs::path> chosen) {
  Places places;
  places.chosen = std::move(chosen);
  places.program = program_folder();
#if defined(_WIN32)
  if (const wchar_t* appdata = _wgetenv(L"APPDATA"); appdata && *appdata) {
    places.per_user = fs::path(appdata) / "Ilvea";
  }
#else
  // A relative XDG_DATA_HOME is ignored: with "data" there and HOME=/home/u the folder is
  // /home/u/.local/share/ilvea. With neither variable usable per_user stays empty, which locate
  // reports only if it needs that folder.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
    places.per_user = path_from_utf8(data) / "ilvea";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    places.per_user = path_from_utf8(home) / ".local" / "share" / "ilvea";
  }
#endif
  return places;
}

Status locate(const Places& places, Location* location) {
  location->created = false;
  if (places.chosen) {
    // A chosen folder is taken as given: it is neither checked nor created here.
    location->folder = *places.chosen;
  } else if (holds_knowledge(places.program)) {
    location->folder = places.program;
  } else if (places.per_user.empty()) {
    return Status::IoError(
        "non trovo la cartella dei dati: manca la variabile d'ambiente HOME (o APPDATA); "
        "indicala con --dir");
  } else {
    location->folder = places.per_user;
    if (!holds_knowledge(places.per_user)) {
      if (Status status = set_up_per_user(places.per_user); !status.ok()) return status;
      // Also set when the folder existed but lacked its knowledge file.
      location->created = true;
    }
  }
  // This path stays in place even when no sounds folder is found anywhere.
  location->sounds = location->folder / "Spkplz";
  if (!is_folder(location->sounds)) {
    for (const fs::path& resources :
         {places.program / "Spkplz", places.program / ".." / "share" / "ilvea" / "Spkplz"}) {
      if (is_folder(resources)) {
        // A program in /usr/bin gives /usr/bin/../share/ilvea/Spkplz, shortened here to
        // /usr/share/ilvea/Spkplz.
        location->sounds = resources.lexically_normal();
        break;
      }
    }
  }
  return Status::Ok();
}

Status open_application(const Places& places, std::optional<TimeOfDay> fixed_clock,
                        Application* application) {
  Location location;
  if (Status status = locate(places, &location); !status.ok()) return status;
  application->folder = location.folder;
  application->notices.clear();
  if (location.created) {
    application->notices.push_back("Ilvea tiene i suoi dati nella cartella \"" +
                                   path_text(location.folder) + "\".");
  }
  const AppFolder folder(location.folder);
  for (const AppFile file : {AppFile::kKnowledge, AppFile::kNames, AppFile::kLog}) {
    if (!folder.ends_open(file)) continue;
    application->notices.push_back(
        "l'ultima riga di " + folder.describe(file) +
        " non finisce con un a capo (un record interrotto o una riga scritta a mano): resta "
        "com'\xE8, e il prossimo record andr\xE0 su una riga sua.");
  }
  Settings settings;
  // A failure does not end the opening: its message is kept for the notices below, and the voice
  // and the link are still made from this object.
  const Status loaded = Settings::load(Settings::file_in(location.folder), &settings);
  // Settings that cannot be read may hold a code of the user's own: then no
  // code unlocks the bot menu, rather than the public default (and the notice
  // of the code says why).
  std::string code_problem;
  AccessCode access_code = AccessCode::open(location.folder, &code_problem);
  if (fixed_clock) {
    // A stopped clock stops the pauses between access codes too: that time
    // of the first day of 1970.
    const auto stopped =
        std::chrono::system_clock::time_point{} + std::chrono::hours(fixed_clock->hour) +
        std::chrono::minutes(fixed_clock->minute) + std::chrono::seconds(fixed_clock->second);
    // The time is captured by value because the clock outlives this call. With fixed_clock at
    // 10:30:00 it stays at 37,800 s after the epoch, so a delay once begun does not run out during
    // the run.
    access_code.set_clock([stopped] { return stopped; });
  }
  // The access code's problem may already quote this message; the search keeps the user from
  // reading it twice.
  if (!loaded.ok() && code_problem.find(loaded.message()) == std::string::npos) {
    application->notices.push_back(loaded.message());
  }
  if (!code_problem.empty()) application->notices.push_back(code_problem);
  application->env = std::make_unique<AppEnv>(folder, std::move(access_code),
                                              make_voice(location.sounds, settings),
                                              make_irc_link(settings), fixed_clock);
  return Status::Ok();
}

}  // namespace ilvea
