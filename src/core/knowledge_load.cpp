#include "core/knowledge_load.h"

#include <algorithm>
#include <cstring>

namespace ilvea {
namespace {

// The index takes shares of at least this many bytes.
constexpr std::size_t kSmallestIndexShare = std::size_t{8} << 20;

// Shares of at most this many bytes, so that a position inside one fits in 32 bits.
constexpr std::size_t kLargestShare = std::size_t{1} << 31;

}  // namespace

std::size_t share_count(std::size_t bytes) {
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t wanted =
      std::clamp<std::size_t>(bytes / kSmallestShare, 1, std::min<std::size_t>(cores, 8));
  return std::max(wanted, bytes / kLargestShare + 1);
}

void LineShare::run(char* bytes) {
  // Locals, not members, in the loop: its stores of characters could alias them.
  char* const out = bytes + begin;
  std::size_t count = 0;
  bool open = line_open;
  const auto next = [&](std::size_t at, char c) {
    const void* found = std::memchr(bytes + at, c, end - at);
    return found == nullptr ? end
                            : static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
  };
  std::size_t next_cr = next(begin, '\r');
  std::size_t next_lf = next(begin, '\n');
  for (std::size_t in = begin; in < end;) {
    const std::size_t stop = std::min(next_cr, next_lf);
    if (stop > in) {
      if (!open) line_starts.push_back(static_cast<std::uint32_t>(count));
      open = true;
      std::memmove(out + count, bytes + in, stop - in);
      count += stop - in;
    }
    if (stop == end) break;
    open = false;
    in = stop + 1;
    if (next_cr == stop) next_cr = next(in, '\r');
    if (next_lf == stop) next_lf = next(in, '\n');
  }
  kept = count;
}

std::vector<LineShare> drop_line_ends(std::string& bytes) {
  char* const data = bytes.data();
  const std::size_t size = bytes.size();
  std::vector<LineShare> shares(share_count(size));
  for (std::size_t i = 0; i < shares.size(); ++i) {
    shares[i].begin = share_begin(size, shares.size(), i);
    shares[i].end = share_begin(size, shares.size(), i + 1);
    shares[i].line_open = shares[i].begin > 0 && !is_line_end(data[shares[i].begin - 1]);
  }
  side_by_side(shares.size(), [&](std::size_t i) { shares[i].run(data); });
  return shares;
}

void close_up(std::string& bytes, std::vector<LineShare>& shares, LineStarts& starts,
              std::vector<std::size_t>& wraps) {
  // Where each share's kept bytes and first line go.
  std::vector<std::size_t> at(shares.size() + 1, 0);
  std::vector<std::size_t> first_line(shares.size() + 1, 0);
  for (std::size_t i = 0; i < shares.size(); ++i) {
    at[i + 1] = at[i] + shares[i].kept;
    first_line[i + 1] = first_line[i] + shares[i].line_starts.size();
  }
  for (std::size_t i = 0; i < shares.size(); ++i) {
    if (at[i] != shares[i].begin) {
      std::memmove(bytes.data() + at[i], bytes.data() + shares[i].begin, shares[i].kept);
    }
  }
  bytes.resize(at.back());
  // Room for the lines that a run learns, which costs no memory until used.
  const std::size_t lines = first_line.back();
  starts.clear();
  starts.reserve(lines + lines / 8 + 1024);
  starts.resize(lines);
  side_by_side(shares.size(), [&](std::size_t i) {
    std::uint32_t* const into = starts.data() + first_line[i];
    const std::vector<std::uint32_t>& own = shares[i].line_starts;
    // The low 32 bits of a start: the shares are shorter than 4 GiB.
    const auto offset = static_cast<std::uint32_t>(at[i]);
    for (std::size_t j = 0; j < own.size(); ++j) into[j] = own[j] + offset;
  });
  // The first line of every further 4 GiB.
  wraps.clear();
  for (std::size_t i = 0; i < shares.size(); ++i) {
    const std::vector<std::uint32_t>& own = shares[i].line_starts;
    while (!own.empty() && (at[i] + own.back()) >> 32 > wraps.size()) {
      const std::size_t boundary = (wraps.size() + 1) << 32;
      const std::size_t from = boundary > at[i] ? boundary - at[i] : 0;
      const auto first =
          std::lower_bound(own.begin(), own.end(), from,
                           [](std::uint32_t start, std::size_t v) { return start < v; });
      wraps.push_back(first_line[i] + static_cast<std::size_t>(first - own.begin()));
    }
    shares[i].line_starts = {};
  }
}

void index_all(HeldText& held) {
  const std::string_view text(held.text);
  // On every core, in shares of at least kSmallestIndexShare: each share's
  // table holds the words it meets, so that with larger shares the tables
  // together stay small beside the text.
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t count = std::clamp<std::size_t>(text.size() / kSmallestIndexShare, 1, cores);
  std::vector<TextIndex> parts(count);
  side_by_side(count, [&](std::size_t i) {
    const std::size_t begin = share_begin(text.size(), count, i);
    const std::size_t end = share_begin(text.size(), count, i + 1);
    parts[i].scan(text.substr(begin, end - begin), 0, end - begin);
  });
  for (std::size_t i = 0; i < count; ++i) {
    held.join_share(parts[i], share_begin(text.size(), count, i), text);
    parts[i] = {};
  }
}

}  // namespace ilvea
