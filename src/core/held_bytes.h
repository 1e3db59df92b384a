// The bytes of the held text: a string of its own, or memory that the platform
// lends, such as a kept index mapped from its file, that reads as it stands
// and costs memory only where it is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ilvea {

/// Memory lent to hold text: capacity() bytes at data(), each written only by
/// its holder.
class TextRoom {
 public:
  virtual ~TextRoom() = default;
  virtual char* data() = 0;
  virtual std::size_t capacity() const = 0;
};

/// A string of bytes held either in a std::string or in a TextRoom. Past the
/// room's capacity the bytes move into a string.
class HeldBytes {
 public:
  HeldBytes() { sync(); }
  HeldBytes(std::string bytes) : owned_(std::move(bytes)) { sync(); }  // NOLINT: read as a string
  /// The first `size` bytes of `room`.
  HeldBytes(std::unique_ptr<TextRoom> room, std::size_t size)
      : room_(std::move(room)), data_(room_->data()), size_(size) {}
  /// A copy is a string of its own.
  HeldBytes(const HeldBytes& other) : owned_(std::string_view(other)) { sync(); }
  HeldBytes(HeldBytes&& other) noexcept { *this = std::move(other); }
  HeldBytes& operator=(const HeldBytes& other) {
    if (this != &other) *this = HeldBytes(other);
    return *this;
  }
  HeldBytes& operator=(HeldBytes&& other) noexcept;
  HeldBytes& operator=(std::string bytes) { return *this = HeldBytes(std::move(bytes)); }
  HeldBytes& operator=(std::string_view bytes) { return *this = std::string(bytes); }
  HeldBytes& operator=(const char* bytes) { return *this = std::string(bytes); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char* data() const { return data_; }
  char* data() { return data_; }
  char operator[](std::size_t i) const { return data_[i]; }
  char& operator[](std::size_t i) { return data_[i]; }
  char back() const { return data_[size_ - 1]; }
  operator std::string_view() const { return {data_, size_}; }  // NOLINT: read as a string
  std::string substr(std::size_t pos, std::size_t count) const {
    return std::string(std::string_view(*this).substr(pos, count));
  }

  HeldBytes& operator+=(std::string_view more);
  /// Shortens to `size` bytes, or lengthens with zero bytes.
  void resize(std::size_t size);
  /// Replaces [pos, pos + count) with `with`.
  void replace(std::size_t pos, std::size_t count, std::string_view with);

 private:
  // Moves the bytes into owned_, with room for `wanted` of them.
  void leave_room(std::size_t wanted);
  // data_ and size_ after owned_ changed.
  void sync() {
    if (room_) return;
    data_ = owned_.data();
    size_ = owned_.size();
  }

  std::string owned_;
  std::unique_ptr<TextRoom> room_;
  // Where the bytes are, in owned_ or room_, and how many.
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

/// An allocator whose new elements are left unset, so that a vector that
/// grows costs no time until its elements are written, side by side.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  UnsetAllocator(const UnsetAllocator<U>& /*other*/) {}  // NOLINT: as std::allocator's
  template <typename U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

/// Where each held line starts in the held text: the low 32 bits.
using LineStarts = std::vector<std::uint32_t, UnsetAllocator<std::uint32_t>>;

}  // namespace ilvea
