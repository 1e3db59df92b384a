// Random choices for the tests that make random knowledge and sessions.
#pragma once

#include <cstddef>
#include <random>

namespace ilvea::testing {

class RandomPick {
 public:
  explicit RandomPick(unsigned seed) : engine_(seed) {}
  /// A number from 0 to n - 1.
  std::size_t below(std::size_t n) { return engine_() % n; }
  bool one_in(std::size_t n) { return below(n) == 0; }
  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }

 private:
  std::mt19937 engine_;
};

}  // namespace ilvea::testing
