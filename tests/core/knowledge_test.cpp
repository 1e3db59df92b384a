#include "core/knowledge.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "case_name.h"
#include "core/text.h"
#include "reference_knowledge.h"

namespace ilvea {
namespace {

// Both stores, the indexed one first, so that a failure names the one that broke.
std::vector<std::unique_ptr<KnowledgeStore>> both_stores() {
  std::vector<std::unique_ptr<KnowledgeStore>> stores;
  stores.push_back(std::make_unique<Knowledge>());
  stores.push_back(std::make_unique<testing::ReferenceKnowledge>());
  return stores;
}

std::vector<std::string> held_lines(const KnowledgeStore& store) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < store.linecount(); ++i) lines.emplace_back(store.line(i));
  return lines;
}

TEST(HeldLinesTest, EveryLineEndAndNoEmptyLines) {
  using Lines = std::vector<std::string>;
  const struct {
    std::string file;
    Lines lines;
  } cases[] = {
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"\r\n\r\nx\n\n\r\r\n  \n", {"x", "  "}},
      {"", {}},
      {"no end", {"no end"}},
      {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(testing::split_lines(c.file), c.lines);
    Knowledge knowledge;
    knowledge.load(c.file);
    EXPECT_EQ(held_lines(knowledge), c.lines);
  }
}

TEST(HeldLinesTest, AppendedBytesRunOnLikeAReload) {
  const struct {
    const char* loaded;
    const char* appended;
  } cases[] = {
      {"a . \r\n", "b . \r\n"}, {"open", "ed . \r\n"},  // a last line without its line end runs on
      {"open", "\r\nnew . "},   {"open\r", "\nnew"},   {"", "x\r\n\r\ny"}, {"x", ""},
  };
  for (const auto& c : cases) {
    for (auto& store : both_stores()) {
      store->load(c.loaded);
      store->append(c.appended);
      Knowledge reloaded;
      reloaded.load(std::string(c.loaded) + c.appended);
      EXPECT_EQ(held_lines(*store), held_lines(reloaded)) << c.loaded << "|" << c.appended;
    }
  }
}

struct SearchCase {
  const char* name;
  const char* file;
  const char* word;  // lower-case, as the engine hands it over
  const char* token_before;
  bool found;
  const char* fragment;
  const char* token_after;
  // Shown in the test list by its name alone.
  friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
};

const SearchCase kSearchCases[] = {
    {"word in second line", "il mare \xE8 blu . \r\nLuca ama la pizza . \r\n", "pizza", "", true,
     " Luca ama la pizza ", ""},
    {"first fragment before a comma", "Luca gioca a calcio, ama la pizza . \r\n", "luca", "", true,
     "Luca gioca a calcio", ""},
    {"token closed in the next fragment", "Luca gioca a calcio, ama la pizza . \r\n", "calcio", "",
     true, " ama la pizza ", ""},
    {"first word of the knowledge", "gatti neri . \r\n", "gatti", "", true, "gatti neri ", ""},
    {"hand-written line without blank before its period", "gatti neri . \r\nil mare \xE8 blu.\r\n",
     "gatti", "", false, "", "blu"},
    {"the carried token opens the first fragment", "gatti neri . \r\nil mare \xE8 blu.\r\n",
     "blublugatti", "blu", true, "blugatti neri ", "blu"},
    {"joined lines", "ciao\r\na tutti . \r\n", "ciaoa", "", true, "ciaoa tutti ", ""},
    {"empty knowledge keeps the token", "", "x", "kept", false, "", "kept"},
    {"first of several matches", "il gatto dorme . \r\nil gatto mangia . \r\n", "gatto", "", true,
     "il gatto dorme ", ""},
    {"empty word matches the first empty token", "il mare \xE8 blu . \r\nLuca ama la pizza . ", "",
     "", true, " Luca ama la pizza ", ""},
    {"upper-case token compared lower-cased", "\xC8 CHI\xC8 . ", "chi\xE8", "", true,
     "\xC8 CHI\xC8 ", ""},
    {"no blank, comma or period at all", "abc\r\ndef", "abc", "x", false, "", "xabcdef"},
    {"no blank but periods", "ab.cd.", "ab", "", false, "", "abcdabcd"},
    {"no blank but periods, carried token and rest", "ab.cd.ef", "ab", "x", false, "",
     "efxabcdxabcd"},
    {"blanks only in the carried token, first part", "ab.cd.", "wabcdu", "u v w", true, "u v wab",
     "wabcd"},
    {"blanks only in the carried token, middle part", "ab.cd.", "v", "u v w", true, "u v wab",
     "wabcd"},
    {"carried token with blanks then the first word", "ab cd. ", "wab", "u w", true, "u wab cd",
     "cd"},
    {"carried blank closes what the first scan left", "ab cd. ", "cdu", "u w", true, "u wab cd",
     "cd"},
    {"first blank in a later fragment", "ab,cd,e f. ", "ftabcde", "t", true, "e f", "f"},
    {"first token joins what the first scan leaves", "ab cd,ef. ", "cdefab", "", true, "ab cd",
     "cdef"},
    {"blanks after the last cut stay unscanned", "a b. c d", "c", "", false, "", "b"},
    {"comma first", ",a b. ", "ba", "", true, "a b", "b"},
    {"empty word at a carried blank", "x. ", "", "  ", true, "  x", "x"},
};

class SearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchTest, FindsFragmentAndLeavesToken) {
  const SearchCase& c = GetParam();
  for (auto& store : both_stores()) {
    store->load(c.file);
    store->carry(c.token_before);
    const KnowledgeStore::Match match = store->search(c.word, true);
    EXPECT_EQ(match.found, c.found);
    EXPECT_EQ(match.fragment, c.fragment);
    EXPECT_EQ(store->carried(), c.token_after);
    // A search whose match will not be said finds the same, and moves the
    // token the same, without building the fragment.
    store->carry(c.token_before);
    const KnowledgeStore::Match looked = store->search(c.word, false);
    EXPECT_EQ(looked.found, c.found);
    EXPECT_EQ(looked.fragment, "");
    EXPECT_EQ(store->carried(), c.token_after);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchTest, ::testing::ValuesIn(kSearchCases), testing::CaseName());

TEST(SearchTest, TokenCarriesIntoTheNextSearch) {
  Knowledge knowledge;
  knowledge.load("gatti neri . \r\nil mare \xE8 blu.\r\n");
  EXPECT_FALSE(knowledge.search("gatti", true).found);
  EXPECT_EQ(knowledge.carried(), "blu");
  // The next cut's first fragment is "blugatti neri ", and the matching scan
  // begins with the "blu" that the first scan leaves again.
  const KnowledgeStore::Match match = knowledge.search("blublugatti", true);
  EXPECT_TRUE(match.found);
  EXPECT_EQ(match.fragment, "blugatti neri ");
}

TEST(SearchTest, AppendedLineIsSearchedLikeLoadedOnes) {
  Knowledge knowledge;
  knowledge.load("il mare \xE8 blu . \r\n");
  knowledge.append("il cielo \xE8 grigio  . \r\n");
  const KnowledgeStore::Match match = knowledge.search("grigio", true);
  EXPECT_TRUE(match.found);
  EXPECT_EQ(match.fragment, " il cielo \xE8 grigio  ");
  EXPECT_EQ(knowledge.linecount(), 2u);
}

// Appends that move the last cut, add the first blank or the first cut, or
// close tokens begun before them answer like the whole text loaded at once.
TEST(SearchTest, AppendedTextAnswersLikeALoad) {
  const struct {
    const char* loaded;
    const char* appended;
    const char* word;
  } cases[] = {
      {"", "gatti neri . ", "gatti"}, {"abc", "def . ", "abcdef"},
      {"ab,cd", "ef gh. ", "cdef"},   {"ab.cd", "ef gh. ", "ab"},
      {"ab cd. ef", " gh. ", "ef"},   {"il gatto. ", "il gatto dorme. ", "gatto"},
      {"a b. c", "d e, f", "cd"},     {"a b. c", "d e, f", "b"},
  };
  for (const auto& c : cases) {
    for (const char* token_before : {"", "t", "t u"}) {
      Knowledge appended;
      appended.load(c.loaded);
      appended.append(c.appended);
      testing::ReferenceKnowledge whole;
      whole.load(std::string(c.loaded) + c.appended);
      appended.carry(token_before);
      whole.carry(token_before);
      const KnowledgeStore::Match match = appended.search(c.word, true);
      const KnowledgeStore::Match expected = whole.search(c.word, true);
      EXPECT_EQ(match.found, expected.found) << c.loaded << "|" << c.appended;
      EXPECT_EQ(match.fragment, expected.fragment) << c.loaded << "|" << c.appended;
      EXPECT_EQ(appended.carried(), whole.carried()) << c.loaded << "|" << c.appended;
    }
  }
}

// Searches between appends build the carried token from pieces of each
// state of the held text; a token closed where two of them meet (the blank
// of one, the blank of the next) must be found as the reference finds it.
// Each step is "+bytes" (an append) or "?word" (a search, its fragment said).
TEST(SearchTest, TokensMadeAcrossAppendsAnswerLikeTheReference) {
  const struct {
    const char* loaded;
    std::vector<const char*> steps;
  } cases[] = {
      {"a b", {"?", "+c d", "?", "+e . \r\n", "?ba"}},
      {"il gatto", {"?", "+nero e", "?", "+bello . \r\n", "?gattoil"}},
  };
  for (const auto& c : cases) {
    Knowledge fast;
    testing::ReferenceKnowledge reference;
    fast.load(c.loaded);
    reference.load(c.loaded);
    std::string trail = ::testing::PrintToString(c.loaded);
    for (const char* step : c.steps) {
      const std::string_view text = std::string_view(step).substr(1);
      trail += std::string(" | ") + step;
      if (step[0] == '+') {
        fast.append(text);
        reference.append(text);
        continue;
      }
      const KnowledgeStore::Match got = fast.search(text, true);
      const KnowledgeStore::Match expected = reference.search(text, true);
      EXPECT_EQ(got.found, expected.found) << trail;
      EXPECT_EQ(got.fragment, expected.fragment) << trail;
      EXPECT_EQ(fast.carried(), reference.carried()) << trail;
    }
  }
}

// A large file is taken in shares side by side and indexed while the program
// goes on: it must hold and answer exactly as the same bytes taken in one
// append after the other, which one thread does in file order. The shares
// meet anywhere: inside a CR LF, a token, a run of blanks or of cuts.
TEST(SearchTest, LargeLoadAnswersLikeTheSameBytesAppended) {
  const char* const pieces[] = {"gatto", "Cane", " ",  " ", "  ",   ",",  ".",
                                "\r\n",  "\r",   "\n", "x", "\xC8", ". ", " , "};
  std::mt19937 random(11);
  std::string file;
  // Numbered words make most tokens distinct, so that each is looked up where
  // it first closes.
  for (int n = 0; file.size() < (std::size_t{5} << 20); ++n) {
    file += pieces[random() % std::size(pieces)];
    if (random() % 2 == 0) file += "w" + std::to_string(n);
  }
  Knowledge loaded;
  loaded.load(file);
  Knowledge appended;
  for (std::size_t at = 0; at < file.size(); at += 1 << 16) {
    appended.append(std::string_view(file).substr(at, 1 << 16));
  }
  ASSERT_EQ(loaded.linecount(), appended.linecount());
  ASSERT_EQ(loaded.size(), appended.size());
  std::string held;
  for (std::size_t i = 0; i < loaded.linecount(); ++i) {
    ASSERT_EQ(loaded.line(i), appended.line(i)) << i;
    held += loaded.line(i);
  }
  // Every third token of the held text, as a search would compare it.
  std::vector<std::string> words = {"", "gatto", "zzz"};
  std::string token;
  std::size_t tokens = 0;
  for (const char c : held) {
    if (c == ' ') {
      if (++tokens % 3 == 0) words.push_back(token);
      token.clear();
    } else if (c != ',' && c != '.') {
      token += to_lower_1252(c);
    }
  }
  for (const std::string& word : words) {
    const KnowledgeStore::Match got = loaded.search(word, true);
    const KnowledgeStore::Match expected = appended.search(word, true);
    ASSERT_EQ(got.found, expected.found) << word;
    ASSERT_EQ(got.fragment, expected.fragment) << word;
    ASSERT_EQ(loaded.carried(), appended.carried()) << word;
  }
}

}  // namespace
}  // namespace ilvea
