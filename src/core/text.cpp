#include "core/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ilvea {
namespace {

// Unicode code points of the Windows-1252 bytes 0x80 to 0x9F. The undefined
// bytes keep the C1 control of their own number.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

unsigned char byte(char c) { return static_cast<unsigned char>(c); }

// The nearest plain letter of each code point of Latin Extended-A and -B (U+0100
// to U+024F) and of Latin Extended Additional (U+1E00 to U+1EFF), 32 to a line;
// '-' where there is none, or where Windows-1252 holds the letter itself.
constexpr std::u32string_view kLatinExtended =
    U"AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"  // U+0100
    U"GgGgHhHhIiIiIiIiIi--JjKkkLlLlLlL"  // U+0120
    U"lLlNnNnNnnNnOoOoOo--RrRrRrSsSsSs"  // U+0140
    U"--TtTtTtUuUuUuUuUuUuWwYy-ZzZz--s"  // U+0160
    U"bBBb---CcDDDd-E--ƒ-G---IKkl--Nn-"  // U+0180
    U"Oo--Pp-----tTtTUu-VYyZz---------"  // U+01A0
    U"-------------AaIiOoUuÜüÜüÜüÜü-Ää"  // U+01C0
    U"AaÆæGgGgKkOoOo--j---Gg--NnÅåÆæØø"  // U+01E0
    U"AaAaEeEeIiIiOoOoRrRrUuUuSsTt--Hh"  // U+0200
    U"-d--ZzAaEeÖöÕõOoOoYylntj--ACcLTs"  // U+0220
    U"z--BU-EeJj--RrYy";                 // U+0240
constexpr std::u32string_view kLatinAdditional =
    U"AaBbBbBbÇçDdDdDdDdDdÈèÉéEeEeEeFf"   // U+1E00
    U"GgHhHhHhHhHhIiÏïKkKkKkLlLlLlLlMm"   // U+1E20
    U"MmMmNnNnNnNnÕõÕõÒòÓóPpPpRrRrRrRr"   // U+1E40
    U"SsSsSsŠšSsTtTtTtTtUuUuUuÚúÜüVvVv"   // U+1E60
    U"WwWwWwWwWwXxXxYyZzZzZzhtwy----ß-"   // U+1E80
    U"AaAaÂâÂâÂâÂâÂâÁáÀàAaÃãAaEeEeEeÊê"   // U+1EA0
    U"ÊêÊêÊêÊêIiIiOoOoÔôÔôÔôÔôÔôÓóÒòOo"   // U+1EC0
    U"ÕõOoUuUuÚúÙùUuUuUuYyYyYyYy------";  // U+1EE0
static_assert(kLatinExtended.size() == 0x250 - 0x100 && kLatinAdditional.size() == 0x100);

struct Nearest {
  char32_t from;
  std::u32string_view to;
};

// The ligatures of two letters, and the spaces, dashes, quotes and signs that
// Windows-1252 lacks, with their nearest plain form.
constexpr Nearest kSigns[] = {
    {U'Ĳ', U"IJ"},  {U'ĳ', U"ij"},  {U'Ǆ', U"DŽ"},       {U'ǅ', U"Dž"},       {U'ǆ', U"dž"},
    {U'Ǉ', U"LJ"},  {U'ǈ', U"Lj"},  {U'ǉ', U"lj"},       {U'Ǌ', U"NJ"},       {U'ǋ', U"Nj"},
    {U'ǌ', U"nj"},  {U'Ǳ', U"DZ"},  {U'ǲ', U"Dz"},       {U'ǳ', U"dz"},       {U'ʹ', U"'"},
    {U'ʺ', U"\""},  {U'ʼ', U"'"},   {U'ˈ', U"'"},        {U'ˋ', U"`"},        {U'ː', U":"},
    {0x2000, U" "}, {0x2001, U" "}, {0x2002, U" "},      {0x2003, U" "},      {0x2004, U" "},
    {0x2005, U" "}, {0x2006, U" "}, {0x2007, U"\u00A0"}, {0x2008, U" "},      {0x2009, U" "},
    {0x200A, U" "}, {U'‐', U"-"},   {U'‑', U"-"},        {U'‒', U"–"},        {U'―', U"—"},
    {U'‖', U"|"},   {U'‗', U"_"},   {U'‛', U"‘"},        {U'‟', U"“"},        {U'․', U"."},
    {U'‧', U"·"},   {0x2028, U" "}, {0x2029, U" "},      {0x202F, U"\u00A0"}, {U'′', U"'"},
    {U'″', U"\""},  {U'‵', U"'"},   {U'‶', U"\""},       {U'‼', U"!!"},       {U'⁃', U"-"},
    {U'⁄', U"/"},   {U'⁇', U"??"},  {U'⁈', U"?!"},       {U'⁉', U"!?"},       {U'⁎', U"*"},
    {U'⁒', U"%"},   {U'⁓', U"~"},   {0x205F, U" "},      {U'−', U"-"},        {U'⸺', U"—"},
    {U'⸻', U"—"},   {0x3000, U" "},
};
static_assert(std::ranges::is_sorted(kSigns, {}, &Nearest::from));

struct Composition {
  char32_t mark;
  std::u32string_view bases, composed;
};

// The letters of Windows-1252 that a combining mark makes of a plain letter
// (decomposed text, as some systems write it).
constexpr Composition kCompositions[] = {
    {0x0300, U"AEIOUaeiou", U"ÀÈÌÒÙàèìòù"},      // grave accent
    {0x0301, U"AEIOUYaeiouy", U"ÁÉÍÓÚÝáéíóúý"},  // acute accent
    {0x0302, U"AEIOUaeiou", U"ÂÊÎÔÛâêîôû"},      // circumflex accent
    {0x0303, U"ANOano", U"ÃÑÕãñõ"},              // tilde
    {0x0308, U"AEIOUYaeiouy", U"ÄËÏÖÜŸäëïöüÿ"},  // diaeresis
    {0x030A, U"Aa", U"Åå"},                      // ring above
    {0x030C, U"SZsz", U"ŠŽšž"},                  // caron
    {0x0327, U"Cc", U"Çç"},                      // cedilla
};

// Returns the Windows-1252 byte of a code point, or -1 when there is none.
int exact_byte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == cp) return static_cast<int>(0x80 + i);
  }
  return -1;
}

void append_exact(std::string& out, std::u32string_view text) {
  for (const char32_t cp : text) out += static_cast<char>(exact_byte(cp));
}

// Appends the nearest Windows-1252 text of a code point: the character itself,
// a plain letter or sign, or nothing.
void append_nearest(std::string& out, char32_t cp) {
  if (const int b = exact_byte(cp); b >= 0) {
    out += static_cast<char>(b);
  } else if (cp >= 0xFF01 && cp <= 0xFF5E) {
    out += static_cast<char>(cp - 0xFEE0);  // the full-width forms of ASCII
  } else if (cp >= 0x100 && cp - 0x100 < kLatinExtended.size() &&
             kLatinExtended[cp - 0x100] != U'-') {
    append_exact(out, kLatinExtended.substr(cp - 0x100, 1));
  } else if (cp >= 0x1E00 && cp - 0x1E00 < kLatinAdditional.size() &&
             kLatinAdditional[cp - 0x1E00] != U'-') {
    append_exact(out, kLatinAdditional.substr(cp - 0x1E00, 1));
  } else {
    const auto sign = std::ranges::lower_bound(kSigns, cp, {}, &Nearest::from);
    if (sign != std::end(kSigns) && sign->from == cp) append_exact(out, sign->to);
  }
}

// Puts a combining mark on the letter at the end of `out`, when Windows-1252
// holds the result.
bool compose(std::string& out, char32_t mark) {
  for (const Composition& composition : kCompositions) {
    if (composition.mark != mark) continue;
    const std::size_t at = composition.bases.find(static_cast<char32_t>(byte(out.back())));
    if (at == std::u32string_view::npos) return false;
    out.pop_back();
    append_exact(out, composition.composed.substr(at, 1));
    return true;
  }
  return false;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

char to_lower_1252(char c) {
  const unsigned char b = byte(c);
  if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 0x20);
  if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<char>(b + 0x20);
  switch (b) {
    case 0x8A:
      return static_cast<char>(0x9A);  // Š
    case 0x8C:
      return static_cast<char>(0x9C);  // Œ
    case 0x8E:
      return static_cast<char>(0x9E);  // Ž
    case 0x9F:
      return static_cast<char>(0xFF);  // Ÿ
    default:
      return c;
  }
}

char to_upper_1252(char c) {
  const unsigned char b = byte(c);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 0x20);
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 0x20);
  switch (b) {
    case 0x9A:
      return static_cast<char>(0x8A);  // š
    case 0x9C:
      return static_cast<char>(0x8C);  // œ
    case 0x9E:
      return static_cast<char>(0x8E);  // ž
    case 0xFF:
      return static_cast<char>(0x9F);  // ÿ
    default:
      return c;
  }
}

std::string to_lower_1252(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = to_lower_1252(c);
  return out;
}

int first_set_byte(std::uint64_t bits) {
  return (std::endian::native == std::endian::little ? std::countr_zero(bits)
                                                     : std::countl_zero(bits)) /
         8;
}

bool is_control_1252(char c) {
  const unsigned char b = byte(c);
  return b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0 && kHighControls[b - 0x80] < 0xA0);
}

bool has_control_1252(std::string_view s) {
  static const std::array<bool, 256> control = [] {
    std::array<bool, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = is_control_1252(static_cast<char>(b));
    return table;
  }();
  // Eight bytes at a time: a byte below a blank, a DEL or one beyond ASCII
  // sets the top bit of its own byte of `odd` (and a borrow may set that of a
  // byte beside it), so no such byte comes before the first set one; only
  // they may be controls.
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  std::size_t at = 0;
  while (at + 8 <= s.size()) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, s.data() + at, 8);
    const std::uint64_t del = bytes ^ (0x7F * kOnes);  // a zero byte where a DEL was
    const std::uint64_t odd = (bytes | (bytes - 0x20 * kOnes) | (del - kOnes)) & kHigh;
    if (odd == 0) {
      at += 8;
      continue;
    }
    at += static_cast<std::size_t>(first_set_byte(odd));
    if (control[byte(s[at])]) return true;
    ++at;
  }
  for (; at < s.size(); ++at) {
    if (control[byte(s[at])]) return true;
  }
  return false;
}

std::string blank_controls(std::string s) {
  for (char& c : s) {
    if (is_control_1252(c)) c = ' ';
  }
  return s;
}

std::string cp1252_to_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  append_cp1252_as_utf8(s, out);
  return out;
}

void append_cp1252_as_utf8(std::string_view s, std::string& out) {
  for (char c : s) {
    const unsigned char b = byte(c);
    if (b < 0x80) {
      out += c;
    } else if (b < 0xA0) {
      append_utf8(out, kHighControls[b - 0x80]);
    } else {
      append_utf8(out, b);
    }
  }
}

std::string utf8_to_cp1252(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool composable = false;  // a mark may still go on the letter just written
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = byte(s[i]);
    if (b < 0x80) {
      out += s[i++];
      composable = true;
      continue;
    }
    int length = 0;
    char32_t cp = 0;
    if ((b & 0xE0) == 0xC0) {
      length = 2, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      length = 3, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      length = 4, cp = b & 0x07;
    }
    int taken = 1;
    while (taken < length && i + taken < s.size() && (byte(s[i + taken]) & 0xC0) == 0x80) {
      cp = (cp << 6) | (byte(s[i + taken]) & 0x3F);
      ++taken;
    }
    i += taken;
    const char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (length == 0 || taken < length || cp < kMinimum[length] || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      continue;  // an invalid or truncated sequence is dropped
    }
    if (cp >= 0x300 && cp <= 0x36F) {
      // A combining mark: on the letter before it where Windows-1252 holds the
      // result, otherwise dropped (and the letter may still take the next one).
      if (composable && compose(out, cp)) composable = false;
      continue;
    }
    append_nearest(out, cp);
    composable = false;
  }
  return out;
}

}  // namespace ilvea
