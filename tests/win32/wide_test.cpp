// The window's one text conversion: Windows-1252 inside, UTF-16 at the controls.
#include "win32/wide.h"

#include <gtest/gtest.h>

#include <string>

namespace ilvea::win32 {
namespace {

struct Case {
  const char* name;
  std::wstring controls;  // what a control holds
  std::string inside;     // what the engine gets
};

// What the user types becomes the engine's text as the other front ends make it:
// letters Windows-1252 lacks lose only the marks it lacks, never turn into "?".
TEST(WideTest, TypedTextReachesTheEngine) {
  const Case cases[] = {
      {"accents", L"il caff\u00e8 \u00e8 buono", "il caff\xE8 \xE8 buono"},
      {"euro and quotes", L"\u20ac \u201cs\u00ec\u201d", "\x80 \x93s\xEC\x94"},
      {"letters the code page lacks", L"\u0141\u00f3d\u017a",
       "L\xF3"
       "dz"},
      {"emoji dropped", L"ciao \U0001F600", "ciao "},
      {"empty", L"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(narrow(c.controls), c.inside) << c.name;
  }
}

// Every byte the engine may write shows as the character Windows-1252 gives it.
TEST(WideTest, EveryByteShowsAsItsCharacter) {
  EXPECT_EQ(widen("\xE8\x80\x9F\r\n>"), L"\u00e8\u20ac\u0178\r\n>");
  for (int byte = 0x20; byte < 0x100; ++byte) {
    const std::string inside(1, static_cast<char>(byte));
    const std::wstring shown = widen(inside);
    ASSERT_EQ(shown.size(), 1u) << byte;
    // What shows goes back to the same byte, except the five the code page leaves undefined.
    if (byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D) {
      EXPECT_EQ(narrow(shown), inside) << byte;
    }
  }
}

}  // namespace
}  // namespace ilvea::win32
