// A voice that plays nothing, for builds without a sound system.
#include "platform/voice.h"

namespace ilvea {
namespace {

class SilentVoice : public Voice {
 public:
  void speak(std::string_view) override {}
};

}  // namespace

std::unique_ptr<Voice> make_voice(const std::filesystem::path&, const Settings&) {
  return std::make_unique<SilentVoice>();
}

}  // namespace ilvea
