// Placeholders until the letter sounds and the IRC link are built.
#include "platform/irc_link.h"
#include "platform/voice.h"

namespace ilvea {
namespace {

class SilentVoice : public Voice {
 public:
  void speak(std::string_view) override {}
};

class NoLink : public IrcLink {
 public:
  Status relay(std::string_view, RelayKind) override {
    return Status::Unavailable("nessun client IRC collegato");
  }
};

}  // namespace

std::unique_ptr<Voice> make_voice(const std::filesystem::path&, const Settings&) {
  return std::make_unique<SilentVoice>();
}

std::unique_ptr<IrcLink> make_irc_link(const Settings&) { return std::make_unique<NoLink>(); }

}  // namespace ilvea
