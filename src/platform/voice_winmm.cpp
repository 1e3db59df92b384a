// The letter voice on Windows: winmm plays the sound file, or the system's
// default sound when there is none.
#include <windows.h>  // with mmsystem.h, for sndPlaySoundW

#include <optional>
#include <string>

#include "platform/settings.h"
#include "platform/voice.h"

namespace ilvea {
namespace {

// The whole file, read through the wide API, or nothing when it cannot be read.
std::optional<std::string> read_sound(const std::filesystem::path& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> sound;
  LARGE_INTEGER size{};
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) &&
      size.QuadPart < (LONGLONG{1} << 30)) {
    std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
        read == bytes.size()) {
      sound = std::move(bytes);
    }
  }
  CloseHandle(file);
  return sound;
}

class WinmmVoice : public Voice {
 public:
  explicit WinmmVoice(std::filesystem::path sounds) : sounds_(std::move(sounds)) {}

  Status speak(std::string_view sib) override {
    // The sound is read here and played from memory, so that any folder plays,
    // also one whose name the ANSI code page cannot hold: a file name handed to
    // winmm is narrowed on the way by some systems (Wine's mmio does it).
    std::optional<std::string> sound;
    if (const auto path = letter_sound_path(sounds_, sib)) sound = read_sound(*path);
    // Synchronous: the call returns when the sound has ended. A missing or
    // unplayable letter sounds the system's default sound instead.
    if (!sound || !sndPlaySoundW(reinterpret_cast<LPCWSTR>(sound->data()), SND_MEMORY)) {
      sndPlaySoundW(L"SystemDefault", 0);
    }
    return Status::Ok();
  }

 private:
  const std::filesystem::path sounds_;
};

}  // namespace

std::unique_ptr<Voice> make_voice(const std::filesystem::path& sounds, const Settings&) {
  return std::make_unique<WinmmVoice>(sounds);
}

}  // namespace ilvea
