// Generated knowledge for the benchmarks: learned lines shaped like the ones
// the chat writes («la casa di Marco è grande  . »), over an Italian-like
// vocabulary, the same for the same seed on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "temp_folder.h"

namespace ilvea::bench {

using testing::TempFolder;

class ItalianLines {
 public:
  explicit ItalianLines(std::uint32_t seed = 2026);

  /// The next learned line, Windows-1252, with its CR LF.
  std::string next();

 private:
  std::uint32_t below(std::uint32_t n);
  const std::string& word(const std::vector<std::string>& common);

  std::uint64_t state_;
  std::vector<std::string> rare_;  // made-up words of Italian syllables
};

/// How the lines of a knowledge file are written.
enum class Shape {
  kLearned,   // as learning writes them
  kNoPeriod,  // by hand: no comma, no period, no trailing blank
  kNoBlank,   // by hand: the words run together, the commas and periods kept
  kProse,     // by hand: commas kept, each line ending with a period and no blank
};

/// "learned", "no-period", "no-blank" or "prose".
const char* name_of(Shape shape);
/// Reads a name of name_of(); false when it names no shape.
bool shape_named(std::string_view name, Shape* shape);

/// A knowledge file of `lines` generated lines.
std::string italian_knowledge(std::size_t lines, Shape shape = Shape::kLearned);
/// Writes a knowledge file of `lines` generated lines, a block at a time.
void write_italian_knowledge(const std::filesystem::path& path, std::size_t lines,
                             Shape shape = Shape::kLearned);

}  // namespace ilvea::bench
