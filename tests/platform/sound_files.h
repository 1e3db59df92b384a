// Sounds as files for the voice tests: WAV files read and written with
// libsndfile, temporary application folders, and a capturing ALSA device.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings.h"
#include "platform/voice.h"
#include "temp_folder.h"

namespace ilvea::testing {

struct Sound {
  int rate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;  // interleaved

  bool operator==(const Sound&) const = default;
  /// Appends `other`, which must have the same format (or this is empty).
  Sound& operator+=(const Sound& other);
};
/// Prints the format, the length and the first samples, not every sample.
std::ostream& operator<<(std::ostream& out, const Sound& sound);

/// Reads a sound file whole; fails the test when it cannot be read.
Sound read_sound(const std::filesystem::path& file);
/// Writes `sound` as a 16-bit WAV file.
void write_sound(const std::filesystem::path& file, const Sound& sound);
/// A short mono sound at `rate` whose samples are unique to `seed`.
Sound test_sound(char seed, int rate = 16000, int channels = 1);

/// The ALSA device that writes everything played to `file` (WAV) without a sound card.
std::string capture_device(const std::filesystem::path& file);
/// Settings that send the voice to `device`.
Settings voice_settings(std::string_view device);

}  // namespace ilvea::testing
