#include "platform/irc_link.h"

#include <string>

#include "platform/settings.h"

#if defined(ILVEA_LINK_FIFO)
#include "platform/link_fifo.h"
#endif
#if defined(ILVEA_LINK_DDE)
#include "platform/link_dde.h"
#endif

namespace ilvea {
namespace {

// The links this build has, the platform's usual one first (the default),
// each with the client it reaches.
struct LinkName {
  const char* setting;
  const char* client;
};
constexpr LinkName kLinks[] = {
#if defined(ILVEA_LINK_DDE)
    {"dde", "mIRC (DDE)"},
#endif
#if defined(ILVEA_LINK_FIFO)
    {"fifo", "WeeChat"},
#endif
};

// A link that cannot work as set: every relay says why.
class BrokenLink : public IrcLink {
 public:
  explicit BrokenLink(std::string why) : why_(std::move(why)) {}
  Status relay(std::string_view, RelayKind) override { return Status::Unavailable(why_); }

 private:
  std::string why_;
};

}  // namespace

std::unique_ptr<IrcLink> make_irc_link(const Settings& settings) {
  const std::string link = settings.get(kLinkSetting).value_or(kLinks[0].setting);
#if defined(ILVEA_LINK_FIFO)
  if (link == "fifo") {
    return make_fifo_link(settings.get(kFifoSetting).value_or(""), weechat_fifo_folders());
  }
#endif
#if defined(ILVEA_LINK_DDE)
  if (link == "dde") return make_dde_link();
#endif
  std::string known;
  for (const LinkName& name : kLinks) {
    known += (known.empty() ? "" : ", ") + std::string(name.setting) + " (" + name.client + ")";
  }
  return std::make_unique<BrokenLink>("in ilvea.ini " + std::string(kLinkSetting) + " vale \"" +
                                      link + "\", ma qui i collegamenti possibili sono: " + known);
}

}  // namespace ilvea
