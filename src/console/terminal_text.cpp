/*
 * Converts text between UTF-8 and the character set of the user's locale with iconv, and passes it
 * through unchanged on Windows, on a UTF-8 terminal or when iconv cannot convert between the two.
 * use_the_users_locale has to run before the first conversion, as each direction opens its
 * converter once, for the set in force then.
 */
#include "console/terminal_text.h"

#include <clocale>

#if !defined(_WIN32)
#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>
#endif

namespace ilvea {

#if defined(_WIN32)

void use_the_users_locale() { std::setlocale(LC_TIME, ""); }

std::string to_terminal(std::string_view utf8) { return std::string(utf8); }

std::string from_terminal(std::string_view typed) { return std::string(typed); }

bool terminal_is_utf8() { return true; }

#else

namespace {

const char* codeset() { return nl_langinfo(CODESET); }

// One direction of conversion between character sets, opened once.
class Conversion {
 public:
  Conversion(const std::string& to, const char* from) : convert_(iconv_open(to.c_str(), from)) {}
  ~Conversion() {
    if (usable()) iconv_close(convert_);
  }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  // iconv_open fails with -1, not null, and such a value must not reach iconv or iconv_close.
  bool usable() const { return convert_ != reinterpret_cast<iconv_t>(-1); }

  // The text converted; a byte that starts no character is left out.
  std::string operator()(std::string_view text) const {
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(text.data());
    std::size_t left = text.size();
    // iconv stops at a full buffer (E2BIG), and the next round goes on from there; at another
    // error one byte is skipped. From UTF-8, "a\xC3(" gives "a", drops \xC3, then gives "(".
    for (bool ended = false; !ended;) {
      char* at = buffer;
      std::size_t room = sizeof buffer;
      // At the end, once more without input: the state goes back to the start.
      ended = left == 0;
      const std::size_t done = ended ? iconv(convert_, nullptr, nullptr, &at, &room)
                                     : iconv(convert_, &in, &left, &at, &room);
      out.append(buffer, static_cast<std::size_t>(at - buffer));
      if (done == static_cast<std::size_t>(-1) && errno != E2BIG && left > 0) {
        ++in;
        --left;
      }
    }
    return out;
  }

 private:
  iconv_t convert_;
};

}  // namespace

void use_the_users_locale() {
  std::setlocale(LC_ALL, "");
  // The engine's numbers stay in C.
  std::setlocale(LC_NUMERIC, "C");
  if (std::strcmp(codeset(), "ANSI_X3.4-1968") == 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

bool terminal_is_utf8() {
  const char* set = codeset();
  // The ASCII name still counts as UTF-8 here, since setlocale leaves the locale as it was where
  // C.UTF-8 does not exist.
  return std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "ANSI_X3.4-1968") == 0;
}

std::string to_terminal(std::string_view utf8) {
  static const Conversion showing(std::string(codeset()) + "//TRANSLIT", "UTF-8");
  if (terminal_is_utf8() || !showing.usable()) return std::string(utf8);
  return showing(utf8);
}

std::string from_terminal(std::string_view typed) {
  static const Conversion reading("UTF-8", codeset());
  if (terminal_is_utf8() || !reading.usable()) return std::string(typed);
  return reading(typed);
}

#endif

}  // namespace ilvea
