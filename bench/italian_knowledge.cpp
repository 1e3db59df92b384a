#include "italian_knowledge.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace ilvea::bench {
namespace {

// The words that the benchmark's lines find are among these (or the made-up
// ones); "come", "chiami", "chiamio" and the words meant to miss are not.
const std::vector<std::string> kArticles = {"il", "la", "lo", "i", "le", "gli", "un", "una"};
const std::vector<std::string> kNouns = {
    "casa",     "mare",   "gatto",  "cane",    "sole",    "luna",     "strada",   "scuola",
    "amico",    "libro",  "pizza",  "musica",  "treno",   "citt\xE0", "montagna", "giardino",
    "finestra", "lavoro", "estate", "inverno", "bambino", "ragazza",  "nonna",    "cucina"};
const std::vector<std::string> kNames = {"Marco", "Luca", "Giulia", "Sara", "Paolo", "Elena"};
const std::vector<std::string> kVerbs = {"\xE8", "sono", "era", "erano", "fu", "e'"};
const std::vector<std::string> kAdjectives = {
    "grande",  "piccolo", "bella", "rosso",  "verde", "felice",  "antico", "nuova",
    "lontano", "vicina",  "caldo", "fredda", "blu",   "gentile", "forte",  "tranquilla"};
const std::vector<std::string> kLinks = {"di", "con", "per", "nel", "sulla", "e", "ma", "che"};
const std::vector<std::string> kSyllables = {"ba",  "ca",  "da",  "fe",  "gi",  "lo",  "ma",
                                             "ne",  "po",  "ra",  "si",  "to",  "vu",  "ze",
                                             "chi", "gno", "sca", "tre", "lli", "\xE0"};

}  // namespace

ItalianLines::ItalianLines(std::uint32_t seed) : state_(seed) {
  // About four thousand rarer words, as a learned vocabulary would hold.
  for (int i = 0; i < 4000; ++i) {
    std::string made_up;
    const std::uint32_t syllables = 2 + below(3);
    for (std::uint32_t s = 0; s < syllables; ++s)
      made_up += kSyllables[below(static_cast<std::uint32_t>(kSyllables.size()))];
    made_up += "oaie"[below(4)];
    rare_.push_back(std::move(made_up));
  }
}

std::uint32_t ItalianLines::below(std::uint32_t n) {
  state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;  // PCG-style LCG
  return static_cast<std::uint32_t>(state_ >> 33) % n;
}

// A common word three times in four, a rare one otherwise.
const std::string& ItalianLines::word(const std::vector<std::string>& common) {
  if (below(4) != 0) return common[below(static_cast<std::uint32_t>(common.size()))];
  return rare_[below(static_cast<std::uint32_t>(rare_.size()))];
}

std::string ItalianLines::next() {
  // Now and then a line taught in assimilation mode, as typed.
  if (below(64) == 0) return "mi chiamo " + kNames[below(6)] + " . \r\n";
  std::string line;
  const auto add = [&line](const std::string& w) {
    line += w;
    line += ' ';
  };
  add(kArticles[below(8)]);
  add(word(kNouns));
  if (below(3) == 0) {
    add(kLinks[below(2)]);
    add(kNames[below(6)]);
  }
  add(kVerbs[below(6)]);
  add(word(kAdjectives));
  if (below(4) == 0) {
    line.back() = ',';
    line += ' ';
    add(kLinks[below(8)]);
    add(word(kNouns));
  }
  // The blank that the analysis adds, then the blank, period and blank of learning.
  line += " . \r\n";
  return line;
}

namespace {

// The generated learned line `line` written as `shape` says.
void shape_line(std::string& line, Shape shape) {
  if (shape == Shape::kLearned) return;
  const std::size_t end = line.size() - 2;  // before CR LF
  if (shape == Shape::kProse) {
    // «la casa è grande  . » becomes «la casa è grande.»: the last word runs
    // on into the next line's first.
    const std::size_t text_end = line.find_last_not_of(" .", end - 1);
    line = line.substr(0, text_end + 1) + ".\r\n";
    return;
  }
  std::string shaped;
  for (std::size_t i = 0; i < end; ++i) {
    const char c = line[i];
    if (shape == Shape::kNoPeriod ? (c == ',' || c == '.') : c == ' ') continue;
    shaped += c;
  }
  if (shape == Shape::kNoPeriod) {
    while (!shaped.empty() && shaped.back() == ' ') shaped.pop_back();
  }
  line = shaped + "\r\n";
}

}  // namespace

const char* name_of(Shape shape) {
  switch (shape) {
    case Shape::kLearned:
      return "learned";
    case Shape::kNoPeriod:
      return "no-period";
    case Shape::kNoBlank:
      return "no-blank";
    case Shape::kProse:
      return "prose";
  }
  return "";
}

bool shape_named(std::string_view name, Shape* shape) {
  for (const Shape s : {Shape::kLearned, Shape::kNoPeriod, Shape::kNoBlank, Shape::kProse}) {
    if (name == name_of(s)) {
      *shape = s;
      return true;
    }
  }
  return false;
}

std::string italian_knowledge(std::size_t lines, Shape shape) {
  ItalianLines generator;
  std::string file;
  for (std::size_t i = 0; i < lines; ++i) {
    std::string line = generator.next();
    shape_line(line, shape);
    file += line;
  }
  return file;
}

void write_italian_knowledge(const std::filesystem::path& path, std::size_t lines, Shape shape) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  ItalianLines generator;
  std::string block;
  for (std::size_t i = 0; i < lines; ++i) {
    std::string line = generator.next();
    shape_line(line, shape);
    block += line;
    if (block.size() > (1 << 16) || i + 1 == lines) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace ilvea::bench
