// The index of the held text kept beside the knowledge, with the held text
// itself, so that a load of knowledge that has not changed since reads the
// index instead of building it, and holds the kept text where it lies instead
// of a copy of the file.
//
// The kept index holds a header (its magic, format version and layout, N: how
// much of the held text it holds, where that text begins, the TextIndex
// scalars, the sizes of the token table's arrays), the arrays, a hash of the
// header and the arrays, and from an offset of kTextAlign bytes the held
// text[0, N). It is taken only when its own hash checks and its text is the
// held text's first N bytes, or, at a load straight from the knowledge file,
// what the file's first bytes hold once their line ends are dropped; anything
// else is built again.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/held_bytes.h"
#include "core/read_at.h"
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
  /// The kept index's bytes [offset, offset + size) as the start of a room
  /// of `capacity` bytes; null when it cannot.
  virtual std::unique_ptr<TextRoom> map(std::uint64_t offset, std::size_t size,
                                        std::size_t capacity) = 0;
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
  /// The bytes of knowledge that a core checks against a kept text at a time.
  virtual std::size_t check_share() const { return std::size_t{4} << 20; }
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

/// What take_kept_text() took.
struct KeptText {
  std::size_t indexed = std::string::npos;  // N, or npos when nothing was taken
  std::uint64_t file_bytes = 0;             // the bytes of the file that N comes from
};

/// Holds as held.text, which is empty, the kept text, with room for all of
/// `file` and more, and reads its index into `held`, when the first bytes of
/// `file`, the knowledge, hold the kept text once their line ends are
/// dropped; `starts` gets where each of their lines starts in it. Checks the
/// file in shares side by side.
KeptText take_kept_text(const IndexStore& store, const ReadAt& file, HeldText& held,
                        LineStarts& starts);

/// Keeps the index of all of `held`, which nothing changes meanwhile; false
/// when it failed or was abandoned.
bool keep_index(const IndexStore& store, const HeldText& held, const std::atomic<bool>& abandon);

}  // namespace ilvea
