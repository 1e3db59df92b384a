// The letter voice: plays the recorded sound of one character.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace ilvea {

class Settings;

class Voice {
 public:
  virtual ~Voice() = default;
  /// Plays the sound of one upper-case Windows-1252 character and returns when
  /// it has ended. Never fails: a missing sound plays a short default one.
  virtual void speak(std::string_view sib) = 0;
};

/// The platform's voice for the letter sounds under `folder`/Spkplz.
std::unique_ptr<Voice> make_voice(const std::filesystem::path& folder, const Settings& settings);

}  // namespace ilvea
