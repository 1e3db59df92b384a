// The letter voice: plays the recorded sound of one character.
//
// The sounds are waveform files in one folder (Spkplz), one per character, named by the upper-case
// character itself with no extension (UTF-8 on Linux, the ANSI code page on Windows). A character
// without a file of its own plays a short default sound instead.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "core/status.h"

namespace ilvea {

class Settings;

class Voice {
 public:
  virtual ~Voice() = default;
  /// Plays the sound of one upper-case Windows-1252 character and returns when
  /// it has ended. A missing sound plays a short default one. Fails, saying
  /// why, when the sound device cannot play; the voice then stays silent.
  virtual Status speak(std::string_view sib) = 0;
};

/// The settings key that names the sound device (Linux; default "default").
inline constexpr char kVoiceDeviceSetting[] = "voice.device";

/// The platform's voice for the letter sounds in the folder `sounds`.
std::unique_ptr<Voice> make_voice(const std::filesystem::path& sounds, const Settings& settings);

/// The sound file of `sib` (one Windows-1252 character): the character in the
/// folder `sounds`. Returns nothing for a text that is not one character and for a
/// character that cannot stand in a file name on every platform (a control
/// character, the blank, ".", and / \ ? * : " < > |): those play the default
/// sound. A returned path always names an entry directly inside `sounds`.
std::optional<std::filesystem::path> letter_sound_path(const std::filesystem::path& sounds,
                                                       std::string_view sib);

}  // namespace ilvea
