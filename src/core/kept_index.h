// The index of the held text kept beside the knowledge, so that a load of
// knowledge that has not changed since reads the index instead of building it.
//
// The kept index holds a header (its magic, format version and layout, N: how
// much of the held text it indexes, a hash of held text[0, N), the TextIndex
// scalars, the sizes of the token table's arrays), the arrays, and a hash of
// the header and the arrays. It is taken only when N is no more than the held
// text's length, the hash of held text[0, N) is the same and its own hash
// checks; anything else is built again. A hash of many bytes is the hash of
// the hashes of its chunks of a fixed size, made side by side on every core.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "core/token_index.h"

namespace ilvea {

using Digest = std::array<unsigned char, 32>;

/// Reads a kept index from its start.
class IndexReader {
 public:
  virtual ~IndexReader() = default;
  /// The kept index's size in bytes.
  virtual std::uint64_t size() const = 0;
  /// Reads exactly `size` more bytes into `out`; false when it cannot.
  virtual bool read(char* out, std::size_t size) = 0;
};

/// Held texts of at least this many bytes have their index kept.
inline constexpr std::size_t kKeptFrom = std::size_t{8} << 20;

/// Where the platform keeps the index, and the hash that checks it. digest()
/// may be called from several threads side by side.
class IndexStore {
 public:
  virtual ~IndexStore() = default;
  /// The smallest held text whose index is kept.
  virtual std::size_t kept_from() const { return kKeptFrom; }
  /// SHA-256 of `bytes`.
  virtual Digest digest(std::string_view bytes) const = 0;
  /// The kept index, or null when there is none.
  virtual std::unique_ptr<IndexReader> open() const = 0;
  /// Replaces the kept index with `pieces` one after another, all or nothing;
  /// stops, leaving the kept one as it was, soon after `abandon` is set.
  virtual bool replace(std::span<const std::string_view> pieces,
                       const std::atomic<bool>& abandon) const = 0;
};

/// Reads the kept index into `held`, whose index is empty: it then holds the
/// index of held.text[0, N), and N is returned; npos, and `held`'s index empty,
/// when the kept index is missing or does not fit the held text.
std::size_t take_kept_index(const IndexStore& store, HeldText& held);

/// Keeps the index of all of `held`, which nothing changes meanwhile; false
/// when it failed or was abandoned.
bool keep_index(const IndexStore& store, const HeldText& held, const std::atomic<bool>& abandon);

}  // namespace ilvea
