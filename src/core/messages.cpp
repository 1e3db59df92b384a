#include "core/messages.h"

namespace ilvea {

std::string version_message() {
  return std::string("Ilvea mIRCBOT by Ostrevi Versione 0.3 beta E-mail: ") + kContactAddress;
}

}  // namespace ilvea
