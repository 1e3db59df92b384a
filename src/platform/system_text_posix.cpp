#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>

#include "core/text.h"
#include "platform/system_text.h"

namespace ilvea {

std::string from_system(std::string_view text) {
  // The C and POSIX locales name ASCII: their texts are plain, and any other
  // byte in them is most likely UTF-8.
  const char* codeset = nl_langinfo(CODESET);
  if (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0) {
    return utf8_to_cp1252(text);
  }
  const iconv_t convert = iconv_open("UTF-8", codeset);
  if (convert == reinterpret_cast<iconv_t>(-1)) return utf8_to_cp1252(text);
  std::string utf8;
  char buffer[256];
  char* in = const_cast<char*>(text.data());
  std::size_t left = text.size();
  while (left > 0) {
    char* out = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t done = iconv(convert, &in, &left, &out, &room);
    utf8.append(buffer, static_cast<std::size_t>(out - buffer));
    if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // A byte the character set does not know is left out.
    ++in;
    --left;
  }
  iconv_close(convert);
  return utf8_to_cp1252(utf8);
}

std::string errno_text(int error) { return from_system(std::strerror(error)); }

std::string error_code_text(const std::error_code& error) { return from_system(error.message()); }

}  // namespace ilvea
