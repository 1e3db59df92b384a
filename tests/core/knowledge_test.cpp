#include "core/knowledge.h"

#include <gtest/gtest.h>

#include "case_name.h"

namespace ilvea {
namespace {

TEST(SplitLinesTest, EveryLineEndAndNoEmptyLines) {
  EXPECT_EQ(split_lines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(split_lines("\r\n\r\nx\n\n\r\r\n  \n"), (std::vector<std::string>{"x", "  "}));
  EXPECT_EQ(split_lines(""), std::vector<std::string>{});
  EXPECT_EQ(split_lines("no end"), std::vector<std::string>{"no end"});
  EXPECT_EQ(split_lines(std::string("a\0b\r\n", 5)), std::vector<std::string>{std::string("a\0b", 3)});
}

struct SearchCase {
  const char* name;
  const char* file;
  const char* word;  // lower-case, as the engine hands it over
  const char* token_before;
  bool found;
  const char* fragment;
  const char* token_after;
};

const SearchCase kSearchCases[] = {
    {"word in second line", "il mare \xE8 blu . \r\nLuca ama la pizza . \r\n", "pizza", "", true,
     " Luca ama la pizza ", ""},
    {"first fragment before a comma", "Luca gioca a calcio, ama la pizza . \r\n", "luca", "", true,
     "Luca gioca a calcio", ""},
    {"token closed in the next fragment", "Luca gioca a calcio, ama la pizza . \r\n", "calcio", "",
     true, " ama la pizza ", ""},
    {"first word of the knowledge", "gatti neri . \r\n", "gatti", "", true, "gatti neri ", ""},
    {"hand-written line without blank before its period",
     "gatti neri . \r\nil mare \xE8 blu.\r\n", "gatti", "", false, "", "blu"},
    {"the carried token opens the first fragment", "gatti neri . \r\nil mare \xE8 blu.\r\n",
     "blublugatti", "blu", true, "blugatti neri ", "blu"},
    {"joined lines", "ciao\r\na tutti . \r\n", "ciaoa", "", true, "ciaoa tutti ", ""},
    {"empty knowledge keeps the token", "", "x", "kept", false, "", "kept"},
    {"first of several matches", "il gatto dorme . \r\nil gatto mangia . \r\n", "gatto", "", true,
     "il gatto dorme ", ""},
    {"empty word matches the first empty token", "il mare \xE8 blu . \r\nLuca ama la pizza . ",
     "", "", true, " Luca ama la pizza ", ""},
    {"upper-case token compared lower-cased", "\xC8 CHI\xC8 . ", "chi\xE8", "", true,
     "\xC8 CHI\xC8 ", ""},
    {"no blank, comma or period at all", "abc\r\ndef", "abc", "x", false, "", "xabcdef"},
    {"no blank but periods", "ab.cd.", "ab", "", false, "", "abcdabcd"},
};

class SearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchTest, FindsFragmentAndLeavesToken) {
  const SearchCase& c = GetParam();
  Knowledge knowledge;
  knowledge.load(c.file);
  std::string token = c.token_before;
  const Knowledge::Match match = knowledge.search(c.word, token);
  EXPECT_EQ(match.found, c.found);
  EXPECT_EQ(match.fragment, c.fragment);
  EXPECT_EQ(token, c.token_after);
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchTest, ::testing::ValuesIn(kSearchCases), testing::CaseName());

TEST(SearchTest, TokenCarriesIntoTheNextSearch) {
  Knowledge knowledge;
  knowledge.load("gatti neri . \r\nil mare \xE8 blu.\r\n");
  std::string token;
  EXPECT_FALSE(knowledge.search("gatti", token).found);
  EXPECT_EQ(token, "blu");
  // The next cut's first fragment is "blugatti neri ", and the matching scan
  // begins with the "blu" that the first scan leaves again.
  const Knowledge::Match match = knowledge.search("blublugatti", token);
  EXPECT_TRUE(match.found);
  EXPECT_EQ(match.fragment, "blugatti neri ");
}

TEST(SearchTest, AppendedLineIsSearchedLikeLoadedOnes) {
  Knowledge knowledge;
  knowledge.load("il mare \xE8 blu . \r\n");
  knowledge.append_line("il cielo \xE8 grigio  . ");
  std::string token;
  const Knowledge::Match match = knowledge.search("grigio", token);
  EXPECT_TRUE(match.found);
  EXPECT_EQ(match.fragment, " il cielo \xE8 grigio  ");
  EXPECT_EQ(knowledge.linecount(), 2u);
}

}  // namespace
}  // namespace ilvea
