// The letter voice on Windows: winmm plays the sound file, or the system's
// default sound when there is none.
#include <windows.h>  // with mmsystem.h, for sndPlaySoundW

#include <string>

#include "platform/settings.h"
#include "platform/voice.h"

namespace ilvea {
namespace {

class WinmmVoice : public Voice {
 public:
  explicit WinmmVoice(std::filesystem::path sounds) : sounds_(std::move(sounds)) {}

  Status speak(std::string_view sib) override {
    // The wide call takes the path as it is: any folder name plays, also one
    // with characters that the ANSI code page cannot hold.
    std::wstring name = L"SystemDefault";
    if (const auto path = letter_sound_path(sounds_, sib)) name = path->wstring();
    // Flags 0: the call returns when the sound has ended, and a name that is no
    // playable file sounds the system's default sound instead.
    sndPlaySoundW(name.c_str(), 0);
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
