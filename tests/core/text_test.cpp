#include "core/text.h"

#include <gtest/gtest.h>

namespace ilvea {
namespace {

TEST(CaseTest, AccentedLettersBothWays) {
  const struct {
    char upper, lower;
  } pairs[] = {{'A', 'a'},       {'Z', 'z'},       {'\xC0', '\xE0'}, {'\xC8', '\xE8'},
               {'\xC9', '\xE9'}, {'\xD2', '\xF2'}, {'\xD9', '\xF9'}, {'\x8A', '\x9A'},
               {'\x9F', '\xFF'}, {'\x8C', '\x9C'}, {'\x8E', '\x9E'}};
  for (const auto& pair : pairs) {
    EXPECT_EQ(to_lower_1252(pair.upper), pair.lower) << int(static_cast<unsigned char>(pair.upper));
    EXPECT_EQ(to_upper_1252(pair.lower), pair.upper) << int(static_cast<unsigned char>(pair.lower));
  }
  // Signs and letters without a pair stay as they are.
  for (char c : std::string("0 ?.[]\xD7\xF7\xDF\xB5")) {
    EXPECT_EQ(to_lower_1252(c), c);
    EXPECT_EQ(to_upper_1252(c), c);
  }
  EXPECT_EQ(to_lower_1252("CHI\xC8 Sono"), "chi\xE8 sono");
}

TEST(Utf8Test, RoundTripOfEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(all)), all);
  EXPECT_EQ(cp1252_to_utf8("\xE8\x80"), "\xC3\xA8\xE2\x82\xAC");
}

TEST(Utf8Test, UnrepresentableAndInvalidBecomeQuestionMarks) {
  const struct {
    const char* utf8;
    const char* cp1252;
  } cases[] = {
      {"\xE6\x97\xA5", "?"},        // a CJK character
      {"\xF0\x9F\x98\x80x", "?x"},  // an emoji
      {"\xC3", "?"},                // truncated
      {"\xFFok", "?ok"},            // not a lead byte
      {"\xC0\xAF", "?"},            // overlong
      {"\xED\xA0\x80", "?"},        // surrogate
      {"\xE2\x80\x9C\xC3\xB9", "\x93\xF9"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_to_cp1252(c.utf8), c.cp1252) << c.utf8;
}

}  // namespace
}  // namespace ilvea
