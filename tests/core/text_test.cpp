#include "core/text.h"

#include <gtest/gtest.h>

#include <cstdint>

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

// Every byte against Windows-1252's own case pairs: A-Z, the accented letters
// 0xC0-0xDE but the sign 0xD7, and the four pairs of 0x8A-0x9F. Every other
// byte is its own upper and lower case.
TEST(CaseTest, EveryByte) {
  const auto upper_of_pair = [](int b) {
    return (b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7) || b == 0x8A ||
           b == 0x8C || b == 0x8E;
  };
  for (int b = 0; b < 256; ++b) {
    int lower = b;
    int upper = b;
    if (upper_of_pair(b)) lower = b == 0x8A || b == 0x8C || b == 0x8E ? b + 0x10 : b + 0x20;
    if (b == 0x9F) lower = 0xFF;
    if (b >= 0x20 && upper_of_pair(b - 0x20) && b != 0xAA && b != 0xAC && b != 0xAE) {
      upper = b - 0x20;
    }
    if (b == 0x9A || b == 0x9C || b == 0x9E) upper = b - 0x10;
    if (b == 0xFF) upper = 0x9F;
    const char c = static_cast<char>(b);
    EXPECT_EQ(static_cast<unsigned char>(to_lower_1252(c)), lower) << "byte " << b;
    EXPECT_EQ(static_cast<unsigned char>(to_upper_1252(c)), upper) << "byte " << b;
  }
}

TEST(Utf8Test, RoundTripOfEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(all)), all);
  EXPECT_EQ(cp1252_to_utf8("\xE8\x80"), "\xC3\xA8\xE2\x82\xAC");
}

TEST(Utf8Test, UnrepresentableBecomeTheirNearestLetterOrNothing) {
  const struct {
    const char* utf8;
    const char* cp1252;
  } cases[] = {
      {"\xE6\x97\xA5", ""},                    // a CJK character
      {"blu \xF0\x9F\x98\x80", "blu "},        // an emoji
      {"\xF0\x9F\x91\x8D\xEF\xB8\x8F!", "!"},  // an emoji and its variation selector
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "L\xF3"
       "dz"},                                    // Łódź
      {"\xC5\x91r \xC8\x99i", "or si"},          // ő, ș
      {"\xE1\xBA\xA5\xE1\xBB\x87", "\xE2\xEA"},  // ấ, ệ keep the mark Windows-1252 has
      {"\xC4\xB3s", "ijs"},                      // a ligature of two letters
      {"a\xE2\x80\x90"
       "b\xE2\x88\x92"
       "c",
       "a-b-c"},                                                       // a hyphen, a minus sign
      {"\xE2\x80\x95\xE2\x80\x9B\xE2\x80\x9F", "\x97\x91\x93"},        // a bar, reversed quotes
      {"\xE2\x80\x9C\xC3\xB9\xE2\x80\x9D", "\x93\xF9\x94"},            // quotes that it holds
      {"e\xCC\x80 u\xCC\x88\xCC\x81 \xCF\x80\xCC\x81", "\xE8 \xFC "},  // combining marks
      {"\xEF\xBC\xA1\xEF\xBD\x82", "Ab"},                              // full-width letters
      {"\xC3", ""},                                                    // truncated
      {"\xE2\x82x", "x"},                                              // truncated before a letter
      {"\x80ok", "ok"},                                                // a lone continuation byte
      {"\xFFok", "ok"},                                                // not a lead byte
      {"\xC0\xAF", ""},                                                // overlong
      {"\xED\xA0\x80", ""},                                            // surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_to_cp1252(c.utf8), c.cp1252) << c.utf8;
}

// Only a question mark makes a "?", so an unknown character never turns a line
// into a question.
TEST(Utf8Test, NoCodePointBecomesAQuestionMark) {
  for (char32_t cp = 0x80; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    // The UTF-8 form of the code point: a lead byte and 1 to 3 continuation bytes.
    const int tail = cp < 0x800 ? 1 : cp < 0x10000 ? 2 : 3;
    const unsigned lead[] = {0, 0xC0, 0xE0, 0xF0};
    std::string utf8(1, static_cast<char>(lead[tail] | (cp >> (6 * tail))));
    for (int i = tail - 1; i >= 0; --i) utf8 += static_cast<char>(0x80 | ((cp >> (6 * i)) & 0x3F));
    const std::string cp1252 = utf8_to_cp1252(utf8);
    const bool question = (cp >= 0x2047 && cp <= 0x2049) || cp == 0xFF1F;  // ⁇ ⁈ ⁉ ？
    ASSERT_EQ(cp1252.find('?') != std::string::npos, question)
        << std::hex << static_cast<std::uint32_t>(cp);
    ASSERT_LE(cp1252.size(), 2u) << std::hex << static_cast<std::uint32_t>(cp);
    // What it becomes is Windows-1252 text that reads back as itself.
    ASSERT_EQ(utf8_to_cp1252(cp1252_to_utf8(cp1252)), cp1252)
        << std::hex << static_cast<std::uint32_t>(cp);
  }
}

// Every byte: the controls are C0, DEL and the five undefined bytes, which
// stand for C1 controls; the signs Windows-1252 puts at 0x80 to 0x9F and the
// no-break space are text.
TEST(ControlTest, EveryByteAndItsBlank) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool control =
        b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    EXPECT_EQ(is_control_1252(c), control) << std::hex << b;
    EXPECT_EQ(blank_controls(std::string(1, c)), control ? " " : std::string(1, c)) << b;
  }
}

// A long text is looked at a word at a time: every byte at every place of a
// word and of the tail after the last word, among printable ASCII and among
// letters beyond it, is found a control exactly when it is one.
TEST(ControlTest, EveryByteAtEveryPlaceOfALongText) {
  for (const char around : {'a', '~', ' ', '\xE8', '\xA0'}) {
    for (std::size_t size : {1u, 7u, 8u, 9u, 16u, 21u}) {
      for (std::size_t at = 0; at < size; ++at) {
        for (int b = 0; b < 256; ++b) {
          std::string text(size, around);
          text[at] = static_cast<char>(b);
          ASSERT_EQ(has_control_1252(text), is_control_1252(static_cast<char>(b)))
              << std::hex << b << " at " << std::dec << at << " of " << size;
        }
      }
    }
  }
  EXPECT_FALSE(has_control_1252(""));
}

}  // namespace
}  // namespace ilvea
