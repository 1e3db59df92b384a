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
constexpr std::uint32_t kVersion = 1;
// How this build lays out the numbers: the size of a size_t, and a byte order probe.
constexpr std::uint32_t kLayout =
    static_cast<std::uint32_t>(sizeof(std::size_t)) << 24 | 0x00010203u;

// A hash of many bytes is the hash of the hashes of chunks of this size.
constexpr std::size_t kChunk = std::size_t{4} << 20;

constexpr std::size_t kArrays = 5;

struct Header {
  char magic[8];
  std::uint32_t version;
  std::uint32_t layout;
  std::uint64_t indexed;  // N
  Digest text;            // the hash of held text[0, N)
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

// The hash of the hashes of `bytes`' chunks. A load waits for it, so it is
// made on every core; a write in the background (one that `abandon` can stop
// early, with a hash of no use) makes it on one, so that the lines answered
// meanwhile keep their speed.
Digest tree_digest(const IndexStore& store, std::string_view bytes,
                   const std::atomic<bool>* abandon = nullptr) {
  const std::size_t chunks = (bytes.size() + kChunk - 1) / kChunk;
  std::vector<Digest> parts(chunks);
  const std::size_t cores =
      abandon != nullptr ? 1 : std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers = std::clamp<std::size_t>(chunks, 1, cores);
  side_by_side(workers, [&](std::size_t worker) {
    for (std::size_t chunk = worker; chunk < chunks; chunk += workers) {
      if (abandon != nullptr && abandon->load(std::memory_order_relaxed)) return;
      parts[chunk] = store.digest(bytes.substr(chunk * kChunk, kChunk));
    }
  });
  return store.digest(bytes_of(parts.data(), parts.size() * sizeof(Digest)));
}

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

// The hash of the header and the arrays, which the kept index ends with.
Digest checksum(const IndexStore& store, const Header& header,
                const std::array<std::string_view, kArrays>& arrays,
                const std::atomic<bool>* abandon = nullptr) {
  std::string all(bytes_of(&header, sizeof header));
  for (const std::string_view array : arrays) {
    const Digest part = tree_digest(store, array, abandon);
    all.append(bytes_of(part.data(), part.size()));
  }
  return store.digest(all);
}

}  // namespace

std::size_t take_kept_index(const IndexStore& store, HeldText& held) {
  const std::unique_ptr<IndexReader> reader = store.open();
  if (!reader) return npos;
  Header header{};
  const std::uint64_t size = reader->size();
  if (size < sizeof header + sizeof(Digest) ||
      !reader->read(reinterpret_cast<char*>(&header), sizeof header) ||
      std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.version != kVersion ||
      header.layout != kLayout || header.indexed > held.text.size()) {
    return npos;
  }
  // The arrays fill the rest exactly: a damaged size never makes room for more.
  std::uint64_t total = sizeof header + sizeof(Digest);
  for (std::size_t i = 0; i < kArrays; ++i) {
    if (header.sizes[i] > size) return npos;
    total += header.sizes[i] * KeptTable::kWidths[i];
  }
  if (total != size) return npos;
  const std::size_t indexed = header.indexed;
  if (tree_digest(store, std::string_view(held.text).substr(0, indexed)) != header.text) {
    return npos;
  }

  TokenTable& table = held.tokens;
  const std::array<char*, kArrays> room = KeptTable::make_room(table, header.sizes);
  bool whole = true;
  for (std::size_t i = 0; i < kArrays && whole; ++i) {
    whole = reader->read(room[i], header.sizes[i] * KeptTable::kWidths[i]);
  }
  Digest kept{};
  whole = whole && reader->read(reinterpret_cast<char*>(kept.data()), kept.size()) &&
          checksum(store, header, KeptTable::arrays(table)) == kept &&
          KeptTable::sound(table, indexed);
  if (!whole) {
    table = {};
    return npos;
  }
  held.first_blank = header.first_blank;
  held.last_blank = header.last_blank;
  held.last_cut = header.last_cut;
  held.cuts = header.cuts;
  return indexed;
}

bool keep_index(const IndexStore& store, const HeldText& held, const std::atomic<bool>& abandon) {
  Header header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.version = kVersion;
  header.layout = kLayout;
  header.indexed = held.text.size();
  header.text = tree_digest(store, held.text, &abandon);
  header.first_blank = held.first_blank;
  header.last_blank = held.last_blank;
  header.last_cut = held.last_cut;
  header.cuts = held.cuts;
  const std::array<std::uint64_t, kArrays> sizes = KeptTable::sizes(held.tokens);
  std::copy(sizes.begin(), sizes.end(), header.sizes);
  const std::array<std::string_view, kArrays> arrays = KeptTable::arrays(held.tokens);
  const Digest sum = checksum(store, header, arrays, &abandon);
  if (abandon) return false;

  std::vector<std::string_view> pieces{bytes_of(&header, sizeof header)};
  pieces.insert(pieces.end(), arrays.begin(), arrays.end());
  pieces.push_back(bytes_of(sum.data(), sum.size()));
  return store.replace(pieces, abandon);
}

}  // namespace ilvea
