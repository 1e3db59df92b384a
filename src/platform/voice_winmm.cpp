// The letter voice on Windows: winmm plays the sound file, or the system's
// default sound when there is none.
#include <windows.h>  // with mmsystem.h, for sndPlaySoundA

#include <optional>
#include <string>

#include "platform/settings.h"
#include "platform/voice.h"

namespace ilvea {
namespace {

// The path in the ANSI code page, or nothing when the code page cannot hold it.
// No best-fit mapping: a character must never turn into another one, least of
// all into a separator.
std::optional<std::string> ansi_path(const std::filesystem::path& path) {
  const std::wstring wide = path.wstring();
  BOOL lossy = FALSE;
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0,
                                       nullptr, &lossy);
  if (size <= 0 || lossy) return std::nullopt;
  std::string ansi(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, ansi.data(), size, nullptr,
                      &lossy);
  ansi.resize(static_cast<std::size_t>(size - 1));
  return ansi;
}

class WinmmVoice : public Voice {
 public:
  explicit WinmmVoice(std::filesystem::path sounds) : sounds_(std::move(sounds)) {}

  Status speak(std::string_view sib) override {
    std::optional<std::string> name;
    if (const auto path = letter_sound_path(sounds_, sib)) name = ansi_path(*path);
    // Flags 0: the call returns when the sound has ended, and a name that is no
    // playable file sounds the system's default sound instead.
    sndPlaySoundA(name ? name->c_str() : "SystemDefault", 0);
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
