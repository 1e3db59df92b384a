// A link for builds that know no IRC client: every relay fails.
#include "platform/irc_link.h"

namespace ilvea {
namespace {

class NoLink : public IrcLink {
 public:
  Status relay(std::string_view, RelayKind) override {
    return Status::Unavailable("nessun client IRC collegato");
  }
};

}  // namespace

std::unique_ptr<IrcLink> make_irc_link(const Settings&) { return std::make_unique<NoLink>(); }

}  // namespace ilvea
