// The carried token's pieces against plain strings, and what the token costs
// over many searches.
#include "core/carried_token.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

#include "core/knowledge.h"
#include "core/text.h"
#include "random_pick.h"

namespace ilvea {
namespace {

std::string spelt(const PiecePtr& p) {
  std::string out;
  spell_out(p.get(), out);
  return out;
}

std::shared_ptr<HeldText> held_text(std::string text) {
  auto held = std::make_shared<HeldText>();
  held->text = std::move(text);
  held->scan(held->text, 0, held->text.size());
  return held;
}

// The tokens of `s` closed by a blank after its first one: those between two blanks.
std::vector<std::string> inner_tokens(const std::string& s) {
  std::vector<std::string> tokens;
  const std::size_t first = s.find(' ');
  if (first == std::string::npos) return tokens;
  for (std::size_t at = first + 1, blank; (blank = s.find(' ', at)) != std::string::npos;
       at = blank + 1) {
    tokens.push_back(s.substr(at, blank - at));
  }
  return tokens;
}

// A piece with the string it stands for.
struct Modelled {
  PiecePtr piece;
  std::string text;
};

class Random : public testing::RandomPick {
 public:
  using RandomPick::RandomPick;

  std::string held() {
    static constexpr char kChars[] = {'a', 'B', 'c', '\xE0', '\xC0', ' ', ' ', ',', '.'};
    std::string text;
    for (std::size_t i = below(12); i > 0; --i) text += pick(kChars);
    return text;
  }
  // A stretch of `held` as the store makes them: one with a blank holds no
  // cut and begins at or before the first blank.
  bool text_piece(const std::shared_ptr<HeldText>& held, Modelled* out) {
    const std::string_view text(held->text);
    const std::size_t begin = below(text.size() + 1);
    const std::size_t end = begin + below(text.size() - begin + 1);
    const std::string_view span = std::string_view(text).substr(begin, end - begin);
    const std::size_t cuts = count_cuts(span);
    if (span.find(' ') != std::string_view::npos && (cuts > 0 || begin > held->first_blank)) {
      return false;
    }
    out->piece = ilvea::text_piece(held, begin, end, cuts);
    out->text.clear();
    for (const char c : span) {
      if (!is_cut(c)) out->text += c;
    }
    return true;
  }
};

// Words to look for in `text`: itself, its tokens, and near misses.
std::vector<std::string> words_for(const std::string& text) {
  const std::string lower = to_lower_1252(text);
  std::vector<std::string> words = {lower, "", "a", "ba", "ca"};
  if (!lower.empty()) words.push_back(lower.substr(1));
  if (!lower.empty()) words.push_back(lower.substr(0, lower.size() - 1) + "x");
  for (const std::string& token : inner_tokens(lower)) words.push_back(token);
  return words;
}

void expect_models(const Modelled& m, const std::string& trail) {
  const PiecePtr& p = m.piece;
  ASSERT_EQ(p == nullptr, m.text.empty()) << trail;
  ASSERT_EQ(length_of(p), m.text.size()) << trail;
  ASSERT_EQ(spelt(p), m.text) << trail;
  if (!p) return;
  const std::size_t first = m.text.find(' ');
  ASSERT_EQ(p->blank, first != std::string::npos) << trail;
  if (p->blank) {
    EXPECT_EQ(spelt(p->head), m.text.substr(0, first)) << trail;
    EXPECT_EQ(spelt(p->tail), m.text.substr(m.text.rfind(' ') + 1)) << trail;
  }
  const std::vector<std::string> inner = inner_tokens(to_lower_1252(m.text));
  for (const std::string& word : words_for(m.text)) {
    EXPECT_EQ(spells({&p}, word), to_lower_1252(m.text) == word) << trail << " / " << word;
    const bool closed = std::find(inner.begin(), inner.end(), word) != inner.end();
    EXPECT_EQ(closes_inside(p.get(), word), closed) << trail << " / " << word;
  }
}

// Random texts, joins, repeats and followed_by, each checked against the
// string it stands for: length, blanks, the parts around them, its spelling,
// and the searches' two questions (does it spell a word, does it close one).
TEST(CarriedTokenPiecesTest, PiecesAgreeWithPlainStrings) {
  constexpr std::size_t kLongest = 600;
  Random random(20261225);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::shared_ptr<HeldText>> helds = {held_text(random.held()),
                                                    held_text(random.held())};
    std::vector<Modelled> pool = {{nullptr, ""}};
    std::vector<Modelled> texts;
    std::string trail;
    for (int step = 0; step < 40; ++step) {
      Modelled made;
      const Modelled& a = pool[random.below(pool.size())];
      const Modelled& b = pool[random.below(pool.size())];
      switch (random.below(5)) {
        case 0: {
          const std::size_t h = random.below(helds.size());
          if (!random.text_piece(helds[h], &made)) continue;
          texts.push_back(made);
          trail += " | text " + ::testing::PrintToString(made.text);
          break;
        }
        case 1:
          if (a.text.size() + b.text.size() > kLongest) continue;
          made = {join(a.piece, b.piece), a.text + b.text};
          trail += " | join";
          break;
        case 2: {
          const Modelled& c = pool[random.below(pool.size())];
          if (a.text.size() + b.text.size() + c.text.size() > kLongest) continue;
          made = {join({a.piece, b.piece, c.piece}), a.text + b.text + c.text};
          trail += " | join3";
          break;
        }
        case 3: {
          const std::size_t count = random.below(5);
          if (a.text.size() * count > kLongest) continue;
          made = {repeat(a.piece, count), ""};
          for (std::size_t i = 0; i < count; ++i) made.text += a.text;
          trail += " | repeat " + std::to_string(count);
          break;
        }
        case 4: {
          // Most often a text that the token already ends with: the merges.
          if (texts.empty()) continue;
          const Modelled& piece = texts[random.below(texts.size())];
          Modelled token = random.one_in(2) ? a : piece;
          for (int again = 0; again < 3; ++again) {
            const std::size_t count = random.below(4);
            if (token.text.size() + piece.text.size() * count > kLongest) break;
            token.piece = followed_by(token.piece, piece.piece, count);
            for (std::size_t i = 0; i < count; ++i) token.text += piece.text;
            trail += " | followed_by " + std::to_string(count);
            expect_models(token, trail);
          }
          made = token;
          break;
        }
      }
      expect_models(made, trail);
      if (::testing::Test::HasFailure()) return;
      pool.push_back(made);
    }
  }
}

// Past any word's length a token is counted, not spelt: a blankless one is its
// length alone, one with blanks keeps the parts around them.
TEST(CarriedTokenPiecesTest, EndlessTokensKeepTheirBlanks) {
  const auto held = held_text("ab cd");
  const PiecePtr ab = text_piece(held, 0, 2);
  const PiecePtr whole = text_piece(held, 0, 5);
  const std::size_t huge = std::size_t{1} << 61;

  const PiecePtr long_ab = repeat(ab, huge);
  EXPECT_EQ(length_of(long_ab), kEndlessLength);
  EXPECT_FALSE(long_ab->blank);
  EXPECT_FALSE(spells({&long_ab}, "abab"));
  EXPECT_EQ(length_of(join(long_ab, ab)), kEndlessLength);
  EXPECT_EQ(length_of(followed_by(long_ab, ab, huge)), kEndlessLength);

  const PiecePtr long_whole = repeat(whole, huge);
  EXPECT_EQ(length_of(long_whole), kEndlessLength);
  ASSERT_TRUE(long_whole->blank);
  EXPECT_EQ(spelt(long_whole->head), "ab");
  EXPECT_EQ(spelt(long_whole->tail), "cd");
  EXPECT_TRUE(closes_inside(long_whole.get(), "cdab"));  // one copy's tail, the next one's head
  EXPECT_FALSE(closes_inside(long_whole.get(), "ab"));
}

// The pieces that `token` holds, each counted once however often it is shared,
// and the held texts they read; stops counting past `most`.
std::size_t pieces_in(const PiecePtr& token, std::size_t most, std::set<const HeldText*>* texts) {
  std::unordered_set<const Piece*> seen;
  std::vector<const Piece*> next = {token.get()};
  while (!next.empty() && seen.size() <= most) {
    const Piece* p = next.back();
    next.pop_back();
    if (p == nullptr || !seen.insert(p).second) continue;
    if (p->held) texts->insert(p->held.get());
    for (const Piece* part : {p->first.get(), p->second.get(), p->head.get(), p->tail.get()}) {
      next.push_back(part);
    }
  }
  return seen.size();
}

// Over knowledge without a period every search only appends the whole text to
// the carried token. A million searches that say nothing (the probes, the
// words of long lines) must keep it a few pieces, by counting the copies:
// joined one by one they fill the memory, and freeing them overflows the stack.
TEST(CarriedTokenCostTest, AMillionSilentSearchesKeepAFewPieces) {
  constexpr std::size_t kSearches = 1'000'000;
  constexpr std::size_t kMostPieces = 16;
  const struct {
    const char* file;
    const char* carried;
  } cases[] = {
      {"abc def", ""},
      {"abcdef", ""},
      {"abc def", "x y"},
      {"abcdef\r\nghi", "xy"},
      {"gattonero.Luca ama il mare", "gat"},  // periods: the token settles or stops growing
  };
  for (const auto& c : cases) {
    for (const bool passed : {false, true}) {
      Knowledge knowledge;
      knowledge.load(c.file);
      knowledge.carry(c.carried);
      const std::string trail = ::testing::PrintToString(c.file) + " carrying " +
                                ::testing::PrintToString(c.carried) +
                                (passed ? " passed" : " searched");
      if (passed) knowledge.pass(kSearches);
      for (std::size_t i = 1; i <= kSearches && !passed; ++i) {
        knowledge.search(i % 2 == 0 ? "gatto" : "def", false);
        if (i % 4096 != 0) continue;
        std::set<const HeldText*> texts;
        if (pieces_in(knowledge.carried_pieces(), kMostPieces, &texts) > kMostPieces) break;
      }
      std::set<const HeldText*> texts;
      EXPECT_LE(pieces_in(knowledge.carried_pieces(), kMostPieces, &texts), kMostPieces) << trail;
      EXPECT_LE(texts.size(), 2u) << trail;  // the knowledge's and the carried one's
    }
  }
}

}  // namespace
}  // namespace ilvea
