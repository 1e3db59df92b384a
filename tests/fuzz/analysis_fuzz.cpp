// One line against any knowledge. The input is the knowledge file's bytes, a NUL
// byte and the line; the line is submitted as it is and again as the terminal
// front end would pass it on (read as UTF-8).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "checked_world.h"
#include "core/engine.h"
#include "core/text.h"

namespace {

// Windows-1252 survives UTF-8 and back, and what UTF-8 gives settles at once.
void check_conversions(std::string_view bytes) {
  if (ilvea::utf8_to_cp1252(ilvea::cp1252_to_utf8(bytes)) != bytes) std::abort();
  const std::string narrowed = ilvea::utf8_to_cp1252(bytes);
  if (narrowed.size() > bytes.size()) std::abort();
  if (ilvea::utf8_to_cp1252(ilvea::cp1252_to_utf8(narrowed)) != narrowed) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view knowledge = input.substr(0, nul);
  const std::string_view line = nul == std::string_view::npos ? "" : input.substr(nul + 1);
  check_conversions(input);

  ilvea::testing::CheckedWorld world;
  ilvea::Engine engine(world, world);
  world.attach(engine);
  world.env.files[ilvea::AppFile::kKnowledge] = std::string(knowledge);
  if (!engine.start_up("/app").ok()) std::abort();
  engine.submit(std::string(line));
  world.check_idle();
  engine.submit(ilvea::utf8_to_cp1252(line));
  world.check_idle();
  return 0;
}
