// The load of a large knowledge file, in shares side by side: the line ends
// dropped in place, and the index built share by share, then joined in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/token_index.h"

namespace ilvea {

inline bool is_line_end(char c) { return c == '\r' || c == '\n'; }

/// Shares of at least this many bytes; a smaller text is taken by one thread.
inline constexpr std::size_t kSmallestShare = std::size_t{1} << 20;

/// How many shares the line ends of `bytes` bytes are dropped in.
std::size_t share_count(std::size_t bytes);

/// Where share `i` of `count` shares of `size` bytes begins.
inline std::size_t share_begin(std::size_t size, std::size_t count, std::size_t i) {
  return i == count ? size : i * (size / count);
}

/// Runs work(i) for every share i, side by side, the calling thread among them.
template <typename Work>
void side_by_side(std::size_t count, const Work& work) {
  std::vector<std::thread> workers;
  for (std::size_t i = 1; i < count; ++i) workers.emplace_back(work, i);
  work(0);
  for (std::thread& worker : workers) worker.join();
}

/// One share of the file's bytes at a load: its line ends dropped in place, and
/// where its lines start, counted from the start of what it keeps.
struct LineShare {
  std::size_t begin = 0;  // the share is bytes[begin, end)
  std::size_t end = 0;
  bool line_open = false;  // the bytes before it leave a line open
  std::size_t kept = 0;    // bytes kept, now at bytes[begin, begin + kept)
  std::vector<std::uint32_t> line_starts;

  void run(char* bytes);
};

/// Drops the line ends of the file's bytes in place, in shares side by side.
/// The kept bytes of each share stay where the share began, until close_up().
std::vector<LineShare> drop_line_ends(std::string& bytes);

/// Moves the kept bytes of `shares` together and cuts `bytes` to them; `starts`
/// becomes the low 32 bits of where every line starts, in file order, and
/// `wraps` the first line of every further 4 GiB.
void close_up(std::string& bytes, std::vector<LineShare>& shares, LineStarts& starts,
              std::vector<std::size_t>& wraps);

/// Indexes all of `held`'s text, in shares side by side that then join in order.
void index_all(HeldText& held);

}  // namespace ilvea
