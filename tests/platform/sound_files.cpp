#include "sound_files.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>

namespace ilvea::testing {

Sound& Sound::operator+=(const Sound& other) {
  if (samples.empty()) {
    rate = other.rate;
    channels = other.channels;
  }
  EXPECT_EQ(rate, other.rate);
  EXPECT_EQ(channels, other.channels);
  samples.insert(samples.end(), other.samples.begin(), other.samples.end());
  return *this;
}

std::ostream& operator<<(std::ostream& out, const Sound& sound) {
  out << sound.channels << " ch " << sound.rate << " Hz, " << sound.samples.size() << " samples {";
  const std::size_t shown = std::min<std::size_t>(sound.samples.size(), 8);
  for (std::size_t i = 0; i < shown; ++i) out << (i ? ", " : "") << sound.samples[i];
  return out << (shown < sound.samples.size() ? ", ...}" : "}");
}

Sound read_sound(const std::filesystem::path& file) {
  SF_INFO info{};
  SNDFILE* in = sf_open(file.c_str(), SFM_READ, &info);
  if (!in) {
    ADD_FAILURE() << "cannot read " << file << ": " << sf_strerror(nullptr);
    return {};
  }
  Sound sound{info.samplerate, info.channels,
              std::vector<std::int16_t>(static_cast<std::size_t>(info.frames * info.channels))};
  const sf_count_t read = sf_readf_short(in, sound.samples.data(), info.frames);
  sf_close(in);
  EXPECT_EQ(read, info.frames) << file;
  return sound;
}

void write_sound(const std::filesystem::path& file, const Sound& sound) {
  SF_INFO info{};
  info.samplerate = sound.rate;
  info.channels = sound.channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(out, nullptr) << file << ": " << sf_strerror(nullptr);
  const auto frames = static_cast<sf_count_t>(sound.samples.size()) / sound.channels;
  EXPECT_EQ(sf_writef_short(out, sound.samples.data(), frames), frames);
  sf_close(out);
}

Sound test_sound(char seed, int rate, int channels) {
  const int base = static_cast<unsigned char>(seed);
  Sound sound{rate, channels, {}};
  const int samples = (300 + 7 * base) * channels;
  for (int i = 0; i < samples; ++i) {
    sound.samples.push_back(static_cast<std::int16_t>((base * 131 + i * 37) % 20000 - 10000));
  }
  return sound;
}

std::string capture_device(const std::filesystem::path& file) {
  return "file:FILE=" + file.string() + ",FORMAT=wav";
}

Settings voice_settings(std::string_view device) {
  Settings settings;
  settings.set(kVoiceDeviceSetting, device);
  return settings;
}

}  // namespace ilvea::testing
