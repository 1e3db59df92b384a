// Lines cut from standard input's bytes however the reads split them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/line_input.h"

namespace ilvea {
namespace {

using Lines = std::vector<std::string>;

// The lines of `input` fed in pieces that end at the positions `cuts`, the rest
// taken at the end of the input.
Lines split(std::string_view input, const std::vector<std::size_t>& cuts) {
  LineSplitter splitter;
  Lines lines;
  std::string line;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    splitter.feed(input.substr(from, cut - from));
    from = cut;
    while (splitter.take(&line)) lines.push_back(line);
  }
  splitter.feed(input.substr(from));
  while (splitter.take(&line)) lines.push_back(line);
  if (splitter.take_rest(&line)) lines.push_back(line);
  return lines;
}

// Every way to cut the input in two or three pieces gives the same lines.
TEST(LineSplitterTest, LinesDoNotDependOnWhereTheReadsEnd) {
  const struct {
    const char* input;
    Lines lines;
  } cases[] = {
      {"ab\ncd\n", {"ab", "cd"}},   {"ab\r\ncd\r\n", {"ab", "cd"}},
      {"ab\rcd\r", {"ab", "cd"}},   {"ab\r\r\ncd", {"ab", "", "cd"}},
      {"\n\r\n\r", {"", "", ""}},   {"una riga lunga senza fine", {"una riga lunga senza fine"}},
      {"x\r\n\ny", {"x", "", "y"}},
  };
  for (const auto& c : cases) {
    const std::string_view input = c.input;
    EXPECT_EQ(split(input, {}), c.lines) << c.input;
    for (std::size_t i = 0; i <= input.size(); ++i) {
      for (std::size_t j = i; j <= input.size(); ++j) {
        ASSERT_EQ(split(input, {i, j}), c.lines) << c.input << " cut at " << i << ", " << j;
      }
    }
  }
}

}  // namespace
}  // namespace ilvea
