// A file read at any offset, from several threads side by side.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ilvea {

class ReadAt {
 public:
  virtual ~ReadAt() = default;
  /// The file's size when it was opened; reads go no further.
  virtual std::uint64_t size() const = 0;
  /// Reads exactly `size` bytes at `offset` into `out`; false when it cannot.
  virtual bool read_at(std::uint64_t offset, char* out, std::size_t size) const = 0;
};

}  // namespace ilvea
