// The index of a text against a plain reading of it, built in one scan, in
// pieces as appends build it, and in shares joined as a large load joins them.
#include "core/token_index.h"

#include <gtest/gtest.h>

#include <map>

#include "core/text.h"
#include "random_pick.h"

namespace ilvea {
namespace {

constexpr std::size_t npos = std::string::npos;

// The plain reading: every token after the first blank, keyed, with the blank
// that first closes it and how many close one; the blanks and cuts.
struct Model {
  std::map<std::string, std::size_t> closings;
  std::map<std::string, std::uint32_t> counts;
  std::size_t first_blank = npos;
  std::size_t last_blank = npos;
  std::size_t last_cut = npos;
  std::size_t cuts = 0;

  explicit Model(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (is_cut(text[i])) {
        ++cuts;
        last_cut = i;
      }
      if (text[i] != ' ') continue;
      if (last_blank != npos) {
        std::string key;
        for (std::size_t k = last_blank + 1; k < i; ++k) {
          if (!is_cut(text[k])) key += to_lower_1252(text[k]);
        }
        closings.emplace(key, i);
        ++counts[key];
      } else {
        first_blank = i;
      }
      last_blank = i;
    }
  }
};

void expect_index(const TextIndex& index, const std::string& text, const std::string& how) {
  const Model model(text);
  const std::string trail = ::testing::PrintToString(text) + " " + how;
  EXPECT_EQ(index.first_blank, model.first_blank) << trail;
  EXPECT_EQ(index.last_blank, model.last_blank) << trail;
  EXPECT_EQ(index.last_cut, model.last_cut) << trail;
  EXPECT_EQ(index.cuts, model.cuts) << trail;
  for (const auto& [key, closing] : model.closings) {
    EXPECT_EQ(index.tokens.find(key), closing) << trail << " / " << key;
    EXPECT_EQ(index.tokens.count(key), model.counts.at(key)) << trail << " / " << key;
  }
  for (const char* absent : {"zz", "a.", "a,b"}) {
    EXPECT_EQ(index.tokens.find(absent), npos) << trail << " / " << absent;
  }
}

TEST(TokenIndexTest, ScansAppendsAndJoinedSharesReadAsThePlainText) {
  static constexpr char kChars[] = {'a', 'B', 'a', 'b', '\xC0', '\xE0', ' ', ' ', ' ', ',', '.'};
  testing::RandomPick random(20261225);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (std::size_t i = random.below(40); i > 0; --i) text += random.pick(kChars);

    TextIndex whole;
    whole.scan(text, 0, text.size());
    expect_index(whole, text, "in one scan");

    TextIndex appended;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t to = std::min(text.size(), at + 1 + random.below(8));
      appended.scan(text, at, to);
      at = to;
    }
    expect_index(appended, text, "appended");

    TextIndex joined;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t to = std::min(text.size(), at + 1 + random.below(8));
      TextIndex share;
      share.scan(std::string_view(text).substr(at, to - at), 0, to - at);
      joined.join_share(share, at, text);
      at = to;
    }
    expect_index(joined, text, "in shares");
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace ilvea
