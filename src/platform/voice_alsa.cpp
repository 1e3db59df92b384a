// The letter voice on Linux: libsndfile decodes the sound, ALSA plays it.
#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "platform/system_text.h"
#include "platform/voice.h"

namespace ilvea {
namespace {

constexpr unsigned kDefaultRate = 16000;  // the rate of the recordings, too
constexpr std::size_t kChunkFrames = 1024;

// ALSA prints its own errors on standard error; the voice reports once, itself.
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// The default sound: a tenth of a second of a soft 880 Hz tone, with short fades
// so that it does not click.
std::vector<std::int16_t> make_default_sound() {
  constexpr double kPi = 3.14159265358979323846;
  constexpr std::size_t kFrames = kDefaultRate / 10;
  constexpr std::size_t kFade = kDefaultRate / 200;
  std::vector<std::int16_t> samples(kFrames);
  for (std::size_t i = 0; i < kFrames; ++i) {
    const double edge = static_cast<double>(std::min({i, kFrames - 1 - i, kFade})) / kFade;
    const double t = static_cast<double>(i) / kDefaultRate;
    samples[i] =
        static_cast<std::int16_t>(std::lround(9000.0 * edge * std::sin(2 * kPi * 880 * t)));
  }
  return samples;
}

class AlsaVoice : public Voice {
 public:
  AlsaVoice(std::filesystem::path sounds, std::string device)
      : sounds_(std::move(sounds)), device_(std::move(device)) {
    snd_lib_error_set_handler(ignore_alsa_error);
  }
  ~AlsaVoice() override {
    if (pcm_) snd_pcm_close(pcm_);
  }

  Status speak(std::string_view sib) override {
    if (failure_.empty()) {
      const std::optional<std::filesystem::path> path = letter_sound_path(sounds_, sib);
      if (!(path && play_file(*path)) && start({kDefaultRate, 1})) {
        play(default_sound_.data(), default_sound_.size());
      }
    }
    return failure_.empty() ? Status::Ok() : Status::Unavailable(failure_);
  }

 private:
  struct Format {
    unsigned rate = 0;
    unsigned channels = 0;
    bool operator==(const Format&) const = default;
  };

  // Plays a regular file that libsndfile can decode. Returns false, having
  // played nothing, when the file is missing, not a regular file, cannot be
  // decoded or has a format that the device refuses; returns true when it has
  // played, and when the device has failed for good.
  bool play_file(const std::filesystem::path& path) {
    // O_NONBLOCK: a FIFO standing in Spkplz must not hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return false;
    }
    SF_INFO sound{};
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &sound, SF_TRUE);
    if (!file) return false;
    const bool playable =
        sound.channels > 0 && sound.samplerate > 0 &&
        start({static_cast<unsigned>(sound.samplerate), static_cast<unsigned>(sound.channels)});
    if (playable) {
      std::vector<std::int16_t> chunk(kChunkFrames * format_.channels);
      sf_count_t frames;
      while ((frames = sf_readf_short(file, chunk.data(), kChunkFrames)) > 0 &&
             write(chunk.data(), static_cast<snd_pcm_uframes_t>(frames))) {
      }
      drain();
    }
    sf_close(file);
    // A device that failed for good has had its say; nothing else may play.
    return playable || !failure_.empty();
  }

  // Writes a whole sound and waits until it has been played out.
  void play(const std::int16_t* samples, std::size_t frames) {
    if (write(samples, frames)) drain();
  }

  // Makes the device ready for a sound of `format`, opening it on first use and
  // setting it up again when the format changes. Returns false when it cannot
  // take the format, or when it cannot be opened (the voice then falls silent).
  bool start(Format format) {
    if (!failure_.empty()) return false;
    if (pcm_ && format == format_) {
      const int error = snd_pcm_prepare(pcm_);
      if (error < 0) give_up("non risponde", error);
      return error >= 0;
    }
    if (pcm_) snd_pcm_close(pcm_);
    pcm_ = nullptr;
    int error = snd_pcm_open(&pcm_, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (error < 0) {
      pcm_ = nullptr;
      give_up("non si apre", error);
      return false;
    }
    error = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                               format.channels, format.rate, 1, 100000);
    if (error < 0) {
      snd_pcm_close(pcm_);
      pcm_ = nullptr;
      return false;
    }
    format_ = format;
    return true;
  }

  // Writes every frame, recovering from underruns. Returns false when the
  // device has failed for good.
  bool write(const std::int16_t* samples, snd_pcm_uframes_t frames) {
    while (frames > 0) {
      snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples, frames);
      if (written < 0) {
        const int error = snd_pcm_recover(pcm_, static_cast<int>(written), 1);
        if (error < 0) {
          give_up("non risponde", error);
          return false;
        }
        continue;
      }
      samples += static_cast<std::size_t>(written) * format_.channels;
      frames -= static_cast<snd_pcm_uframes_t>(written);
    }
    return true;
  }

  // Returns when everything written has been played.
  void drain() {
    if (pcm_) snd_pcm_drain(pcm_);
  }

  // Keeps the voice silent for the rest of the run, and says why.
  void give_up(const char* what, int error) {
    if (pcm_) snd_pcm_close(pcm_);
    pcm_ = nullptr;
    failure_ = "il dispositivo audio \"" + device_ + "\" " + what + " (" +
               from_system(snd_strerror(error)) + "): la voce resta muta";
  }

  const std::filesystem::path sounds_;
  const std::string device_;
  const std::vector<std::int16_t> default_sound_ = make_default_sound();
  snd_pcm_t* pcm_ = nullptr;
  Format format_;
  std::string failure_;  // why the device failed for good; empty while it plays
};

}  // namespace

std::unique_ptr<Voice> make_voice(const std::filesystem::path& sounds, const Settings& settings) {
  std::string device = settings.get(kVoiceDeviceSetting).value_or("");
  if (device.empty()) device = "default";
  return std::make_unique<AlsaVoice>(sounds, std::move(device));
}

}  // namespace ilvea
