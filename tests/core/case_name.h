// Names parameterised test rows after their description.
#pragma once

#include <cctype>
#include <string>

namespace ilvea::testing {

struct CaseName {
  template <typename Info>
  std::string operator()(const Info& row) const {
    std::string name;
    for (const char* p = row.param.name; *p; ++p) {
      name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
  }
};

}  // namespace ilvea::testing
