#include "core/kept_index.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/knowledge_load.h"

namespace ilvea {
namespace {

constexpr std::size_t npos = std::string::npos;

constexpr char kMagic[8] = {'I', 'L', 'V', 'E', 'A', 'I', 'D', 'X'};
constexpr std::uint32_t kVersion = 2;
// How this build lays out the numbers: the size of a size_t, and a byte order probe.
constexpr std::uint32_t kLayout =
    static_cast<std::uint32_t>(sizeof(std::size_t)) << 24 | 0x00010203u;

// A hash of many bytes is the hash of the hashes of chunks of this size.
constexpr std::size_t kChunk = std::size_t{4} << 20;

// The kept text begins at a multiple of this, so that it can be mapped where
// it lies on any system's page size.
constexpr std::uint64_t kTextAlign = std::uint64_t{1} << 16;

// The file is read this many bytes at a time while it is checked.
constexpr std::size_t kBlock = std::size_t{1} << 20;

// The high bit of each of the eight bytes at `bytes` that is a line end.
std::uint64_t line_end_bits(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7Full;
  // The high bit of each byte of v that is zero.
  const auto zero_bytes = [](std::uint64_t v) { return ~(((v & kLow) + kLow) | v | kLow); };
  return zero_bytes(word ^ ('\n' * kOnes)) | zero_bytes(word ^ ('\r' * kOnes));
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The sum of the eight bytes of `lanes`.
std::size_t lane_sum(std::uint64_t lanes) {
  constexpr std::uint64_t kEven = 0x00FF00FF00FF00FFull;
  const std::uint64_t pairs = (lanes & kEven) + (lanes >> 8 & kEven);
  return static_cast<std::size_t>(pairs * 0x0001000100010001ull >> 48);
}

// Calls on_run(from, to, starts_line) for each run bytes[from, to) between
// line ends of bytes[0, size), `open` saying whether a line is open before
// it and after; stops when on_run returns false, and returns false then.
// The line ends are found eight bytes at a time.
template <typename OnRun>
bool each_run(const char* bytes, std::size_t size, bool& open, const OnRun& on_run) {
  std::size_t from = 0;  // after the last line end
  const auto line_end = [&](std::size_t at) {
    if (at > from) {
      const bool starts_line = !open;
      open = true;
      if (!on_run(from, at, starts_line)) return false;
    }
    open = false;
    from = at + 1;
    return true;
  };
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    for (std::uint64_t ends = line_end_bits(bytes + i); ends != 0; ends &= ends - 1) {
      if (!line_end(i + static_cast<std::size_t>(std::countr_zero(ends)) / 8)) return false;
    }
  }
  for (; i < size; ++i) {
    if (is_line_end(bytes[i]) && !line_end(i)) return false;
  }
  if (size > from) {
    const bool starts_line = !open;
    open = true;
    return on_run(from, size, starts_line);
  }
  return true;
}

constexpr std::size_t kArrays = 5;

struct Header {
  char magic[8];
  std::uint32_t version;
  std::uint32_t layout;
  std::uint64_t indexed;  // N
  std::uint64_t text_at;  // where held text[0, N) begins, a multiple of kTextAlign
  char unused[24];        // zero
  std::uint64_t first_blank;
  std::uint64_t last_blank;
  std::uint64_t last_cut;
  std::uint64_t cuts;
  std::uint64_t sizes[kArrays];  // the elements of each array of the token table
};
static_assert(sizeof(Header) == 128);

std::string_view bytes_of(const void* data, std::size_t size) {
  return {static_cast<const char*>(data), size};
}

// The hash of the hashes of `bytes`' chunks, made on `cores` cores; when
// `abandon` is set meanwhile, the hash is of no use.
Digest tree_digest(const IndexStore& store, std::string_view bytes, std::size_t cores,
                   const std::atomic<bool>* abandon = nullptr) {
  const std::size_t chunks = (bytes.size() + kChunk - 1) / kChunk;
  std::vector<Digest> parts(chunks);
  const std::size_t workers = std::clamp<std::size_t>(chunks, 1, cores);
  side_by_side(workers, [&](std::size_t worker) {
    for (std::size_t chunk = worker; chunk < chunks; chunk += workers) {
      if (abandon != nullptr && abandon->load(std::memory_order_relaxed)) return;
      parts[chunk] = store.digest(bytes.substr(chunk * kChunk, kChunk));
    }
  });
  return store.digest(bytes_of(parts.data(), parts.size() * sizeof(Digest)));
}

std::size_t all_cores() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace

// The token table's arrays as bytes.
struct KeptTable {
  static constexpr std::size_t kWidths[kArrays] = {1, sizeof(std::size_t), sizeof(std::size_t),
                                                   sizeof(std::uint32_t), sizeof(std::uint32_t)};

  static std::array<std::string_view, kArrays> arrays(const TokenTable& t) {
    return {t.keys_, bytes_of(t.ends_.data(), t.ends_.size() * kWidths[1]),
            bytes_of(t.closes_.data(), t.closes_.size() * kWidths[2]),
            bytes_of(t.counts_.data(), t.counts_.size() * kWidths[3]),
            bytes_of(t.slots_.data(), t.slots_.size() * kWidths[4])};
  }

  static std::array<std::uint64_t, kArrays> sizes(const TokenTable& t) {
    return {t.keys_.size(), t.ends_.size(), t.closes_.size(), t.counts_.size(), t.slots_.size()};
  }

  static std::array<char*, kArrays> make_room(TokenTable& t, const std::uint64_t* sizes) {
    t.keys_.resize(sizes[0]);
    t.ends_.resize(sizes[1]);
    t.closes_.resize(sizes[2]);
    t.counts_.resize(sizes[3]);
    t.slots_.resize(sizes[4]);
    return {t.keys_.data(), reinterpret_cast<char*>(t.ends_.data()),
            reinterpret_cast<char*>(t.closes_.data()), reinterpret_cast<char*>(t.counts_.data()),
            reinterpret_cast<char*>(t.slots_.data())};
  }

  // The table is one that insert() could have made over `indexed` bytes: each
  // key ends after the one before, each closing is inside the text, and the
  // slots, twice the keys or more and a power of two, name keys there are.
  static bool sound(const TokenTable& t, std::size_t indexed) {
    const std::size_t entries = t.ends_.size();
    if (t.closes_.size() != entries || t.counts_.size() != entries) return false;
    if (entries == 0) return t.keys_.empty() && t.slots_.empty();
    if (!std::has_single_bit(t.slots_.size()) || t.slots_.size() < 2 * entries ||
        t.ends_.back() != t.keys_.size() || !std::is_sorted(t.ends_.begin(), t.ends_.end())) {
      return false;
    }
    return std::all_of(t.closes_.begin(), t.closes_.end(),
                       [&](std::size_t c) { return c == npos || c < indexed; }) &&
           std::all_of(t.slots_.begin(), t.slots_.end(),
                       [&](std::uint32_t s) { return s <= entries; });
  }
};

namespace {

// The hash of the header and the arrays, which follows them. A load waits for
// it, so it is made on every core; a write in the background makes it on one,
// so that the lines answered meanwhile keep their speed.
Digest checksum(const IndexStore& store, const Header& header,
                const std::array<std::string_view, kArrays>& arrays,
                const std::atomic<bool>* abandon = nullptr) {
  std::string all(bytes_of(&header, sizeof header));
  for (const std::string_view array : arrays) {
    const Digest part = tree_digest(store, array, abandon != nullptr ? 1 : all_cores(), abandon);
    all.append(bytes_of(part.data(), part.size()));
  }
  return store.digest(all);
}

// Where the kept text begins after a header and arrays of `arrays` bytes.
std::uint64_t text_offset(std::uint64_t arrays) {
  const std::uint64_t table_end = sizeof(Header) + arrays + sizeof(Digest);
  return (table_end + kTextAlign - 1) / kTextAlign * kTextAlign;
}

// Reads the header and the token table of the kept index into `header` and
// `table`, whose arrays are empty; false, and `table` empty, when they do not
// check or their text could not be longer than `longest` bytes.
bool read_table(const IndexStore& store, IndexReader& reader, std::size_t longest, Header& header,
                TokenTable& table) {
  const std::uint64_t size = reader.size();
  if (size < sizeof header + sizeof(Digest) ||
      !reader.read(reinterpret_cast<char*>(&header), sizeof header) ||
      std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.version != kVersion ||
      header.layout != kLayout || header.indexed > longest) {
    return false;
  }
  // The parts fill the index exactly: a damaged size never makes room for more.
  std::uint64_t arrays = 0;
  for (std::size_t i = 0; i < kArrays; ++i) {
    if (header.sizes[i] > size) return false;
    arrays += header.sizes[i] * KeptTable::kWidths[i];
  }
  if (arrays > size || header.text_at != text_offset(arrays) || header.text_at > size ||
      size - header.text_at != header.indexed) {
    return false;
  }
  const std::array<char*, kArrays> room = KeptTable::make_room(table, header.sizes);
  bool whole = true;
  for (std::size_t i = 0; i < kArrays && whole; ++i) {
    whole = reader.read(room[i], header.sizes[i] * KeptTable::kWidths[i]);
  }
  Digest kept{};
  whole = whole && reader.read(reinterpret_cast<char*>(kept.data()), kept.size()) &&
          checksum(store, header, KeptTable::arrays(table)) == kept &&
          KeptTable::sound(table, header.indexed);
  if (!whole) table = {};
  return whole;
}

void take_scalars(const Header& header, TextIndex& index) {
  index.first_blank = header.first_blank;
  index.last_blank = header.last_blank;
  index.last_cut = header.last_cut;
  index.cuts = header.cuts;
}

// Compares `a` and `b`, of the same size, in shares side by side.
bool same_bytes(const char* a, const char* b, std::size_t size, std::size_t share) {
  const std::size_t count = std::clamp<std::size_t>(size / share, 1, all_cores());
  std::atomic<bool> differ = false;
  side_by_side(count, [&](std::size_t i) {
    const std::size_t begin = share_begin(size, count, i);
    const std::size_t end = share_begin(size, count, i + 1);
    if (std::memcmp(a + begin, b + begin, end - begin) != 0) differ = true;
  });
  return !differ;
}

// Runs work(i, block) for every share i from 0 to `count` on every core side
// by side, each core taking the next share when done with one, with a block
// of kBlock bytes of its own.
template <typename Work>
void share_out(std::size_t count, const Work& work) {
  std::atomic<std::size_t> next = 0;
  side_by_side(std::clamp<std::size_t>(count, 1, all_cores()), [&](std::size_t /*core*/) {
    std::vector<char> block(kBlock);
    for (std::size_t i = next++; i < count; i = next++) work(i, block);
  });
}

// One share of the knowledge file, file[begin, end), checked against the
// kept text: first counted, then compared where its bytes fall in the text.
struct CheckShare {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  bool line_open = false;  // the bytes before it leave a line open
  std::size_t kept = 0;    // the bytes that are no line end
  std::size_t lines = 0;   // the lines that start in it
  std::size_t at = 0;      // where its first kept byte falls in the text
  std::size_t first_line = 0;

  // Calls each_block(block, size) for file[begin, end) a block at a time;
  // false when a read failed or each_block said to stop.
  template <typename EachBlock>
  bool read_blocks(const ReadAt& file, std::vector<char>& block, const EachBlock& each_block) {
    for (std::uint64_t from = begin; from < end; from += kBlock) {
      const std::size_t size =
          static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, end - from));
      if (!file.read_at(from, block.data(), size) || !each_block(block.data(), size)) return false;
    }
    return true;
  }

  // Counts eight bytes at a time, in lanes of a byte each, which up to 255
  // words cannot overflow.
  bool count(const ReadAt& file, std::vector<char>& block) {
    std::uint64_t end_before = line_open ? 0 : 1;  // the byte before is a line end
    return read_blocks(file, block, [&](const char* bytes, std::size_t size) {
      std::size_t i = 0;
      std::size_t line_ends = 0;
      while (i + 8 <= size) {
        std::uint64_t ends = 0;
        std::uint64_t starts = 0;
        for (int word = 0; word < 255 && i + 8 <= size; ++word, i += 8) {
          const std::uint64_t here = line_end_bits(bytes + i);
          starts += ((here << 8 | end_before << 7) & ~here & kHighBits) >> 7;
          ends += here >> 7;
          end_before = here >> 63;
        }
        line_ends += lane_sum(ends);
        lines += lane_sum(starts);
      }
      kept += i - line_ends;
      for (; i < size; ++i) {
        const bool end_of_line = is_line_end(bytes[i]);
        lines += !end_of_line && end_before != 0;
        kept += !end_of_line;
        end_before = end_of_line ? 1 : 0;
      }
      return true;
    });
  }

  // Compares the kept bytes with text[at, indexed) up to the text's end,
  // noting the line starts; sets `reached` to the file offset after the
  // text's last byte when it is in this share, and `lines_to` to the lines
  // started before it.
  bool compare(const ReadAt& file, std::vector<char>& block, std::string_view text,
               std::uint32_t* starts, std::uint64_t& reached, std::size_t& lines_to) {
    bool open = line_open;
    std::size_t pos = at;
    std::size_t line = first_line;
    std::uint64_t offset = begin;
    const bool whole = read_blocks(file, block, [&](const char* bytes, std::size_t size) {
      const bool go_on =
          each_run(bytes, size, open, [&](std::size_t from, std::size_t to, bool starts_line) {
            if (starts_line) {
              // The file changed since it was counted.
              if (line == first_line + lines) return false;
              starts[line++] = static_cast<std::uint32_t>(pos);
            }
            const std::size_t run = std::min(to - from, text.size() - pos);
            if (std::memcmp(bytes + from, text.data() + pos, run) != 0) return false;
            pos += run;
            if (pos < text.size()) return true;
            reached = offset + from + run;
            lines_to = line;
            return false;
          });
      if (!go_on) return false;
      offset += size;
      return true;
    });
    return whole || reached != 0;
  }
};

}  // namespace

std::size_t take_kept_index(const IndexStore& store, HeldText& held) {
  const std::unique_ptr<IndexReader> reader = store.open();
  Header header{};
  if (!reader || !read_table(store, *reader, held.text.size(), header, held.tokens)) return npos;
  const std::size_t indexed = header.indexed;
  const std::unique_ptr<TextRoom> text = reader->map(header.text_at, indexed, indexed);
  if (!text || !same_bytes(held.text.data(), text->data(), indexed, store.check_share())) {
    held.tokens = {};
    return npos;
  }
  take_scalars(header, held);
  return indexed;
}

KeptText take_kept_text(const IndexStore& store, const ReadAt& file, HeldText& held,
                        LineStarts& starts) {
  const std::unique_ptr<IndexReader> reader = store.open();
  const std::uint64_t size = file.size();
  Header header{};
  if (!reader || size == 0 || size > UINT32_MAX ||
      !read_table(store, *reader, static_cast<std::size_t>(size), header, held.tokens)) {
    return {};
  }
  const std::size_t indexed = header.indexed;
  // Room for the rest of the file and for lines learned after it.
  const std::size_t whole = static_cast<std::size_t>(size);
  std::unique_ptr<TextRoom> room =
      reader->map(header.text_at, indexed, whole + whole / 8 + (std::size_t{1} << 16));
  const auto fail = [&] {
    held.tokens = {};
    starts.clear();
    return KeptText{};
  };
  if (!room || indexed == 0) return fail();
  const std::string_view text(room->data(), indexed);

  // Shares of check_share() bytes, each core taking the next when done with one.
  const std::size_t unit = std::max<std::size_t>(store.check_share(), 1);
  const std::size_t count = (whole + unit - 1) / unit;
  std::vector<CheckShare> shares(count);
  std::atomic<bool> failed = false;
  share_out(count, [&](std::size_t i, std::vector<char>& block) {
    CheckShare& share = shares[i];
    share.begin = i * unit;
    share.end = std::min(whole, share.begin + unit);
    char before = '\n';
    if (share.begin > 0 && !file.read_at(share.begin - 1, &before, 1)) failed = true;
    share.line_open = !is_line_end(before);
    if (!share.count(file, block)) failed = true;
  });
  std::size_t kept = 0;
  std::size_t lines = 0;
  for (CheckShare& share : shares) {
    share.at = kept;
    share.first_line = lines;
    kept += share.kept;
    lines += share.lines;
  }
  if (failed || kept < indexed) return fail();

  starts.reserve(lines + lines / 8 + 1024);
  starts.resize(lines);
  std::uint64_t reached = 0;
  std::size_t lines_to = 0;
  share_out(count, [&](std::size_t i, std::vector<char>& block) {
    CheckShare& share = shares[i];
    if (share.at >= indexed) return;
    std::uint64_t share_reached = 0;
    std::size_t share_lines = 0;
    if (!share.compare(file, block, text, starts.data(), share_reached, share_lines)) {
      failed = true;
    } else if (share_reached != 0) {
      reached = share_reached;
      lines_to = share_lines;
    }
  });
  if (failed || reached == 0) return fail();
  starts.resize(lines_to);
  held.text = HeldBytes(std::move(room), indexed);
  take_scalars(header, held);
  return {indexed, reached};
}

bool keep_index(const IndexStore& store, const HeldText& held, const std::atomic<bool>& abandon) {
  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.version = kVersion;
  header.layout = kLayout;
  header.indexed = held.text.size();
  header.first_blank = held.first_blank;
  header.last_blank = held.last_blank;
  header.last_cut = held.last_cut;
  header.cuts = held.cuts;
  const std::array<std::uint64_t, kArrays> sizes = KeptTable::sizes(held.tokens);
  std::copy(sizes.begin(), sizes.end(), header.sizes);
  const std::array<std::string_view, kArrays> arrays = KeptTable::arrays(held.tokens);
  std::uint64_t array_bytes = 0;
  for (const std::string_view array : arrays) array_bytes += array.size();
  header.text_at = text_offset(array_bytes);
  const Digest sum = checksum(store, header, arrays, &abandon);
  if (abandon) return false;

  const std::string padding(header.text_at - sizeof header - array_bytes - sizeof sum, '\0');
  std::vector<std::string_view> pieces{bytes_of(&header, sizeof header)};
  pieces.insert(pieces.end(), arrays.begin(), arrays.end());
  pieces.push_back(bytes_of(sum.data(), sum.size()));
  pieces.push_back(padding);
  pieces.push_back(held.text);
  return store.replace(pieces, abandon);
}

}  // namespace ilvea
