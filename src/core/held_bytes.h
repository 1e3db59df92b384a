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
  HeldBytes() = default;
  HeldBytes(std::string bytes) : owned_(std::move(bytes)) {}  // NOLINT: read as a string
  /// The first `size` bytes of `room`.
  HeldBytes(std::unique_ptr<TextRoom> room, std::size_t size)
      : room_(std::move(room)), size_(size) {}
  /// A copy is a string of its own.
  HeldBytes(const HeldBytes& other) : owned_(std::string_view(other)) {}
  HeldBytes& operator=(const HeldBytes& other) {
    if (this != &other) *this = HeldBytes(other);
    return *this;
  }
  HeldBytes(HeldBytes&&) = default;
  HeldBytes& operator=(HeldBytes&&) = default;
  HeldBytes& operator=(std::string bytes) { return *this = HeldBytes(std::move(bytes)); }
  HeldBytes& operator=(std::string_view bytes) { return *this = std::string(bytes); }
  HeldBytes& operator=(const char* bytes) { return *this = std::string(bytes); }

  std::size_t size() const { return room_ ? size_ : owned_.size(); }
  bool empty() const { return size() == 0; }
  const char* data() const { return room_ ? room_->data() : owned_.data(); }
  char* data() { return room_ ? room_->data() : owned_.data(); }
  char operator[](std::size_t i) const { return data()[i]; }
  char& operator[](std::size_t i) { return data()[i]; }
  char back() const { return data()[size() - 1]; }
  operator std::string_view() const { return {data(), size()}; }  // NOLINT: read as a string
  std::string substr(std::size_t pos, std::size_t count) const {
    return std::string(std::string_view(*this).substr(pos, count));
  }
  bool in_room() const { return room_ != nullptr; }

  HeldBytes& operator+=(std::string_view more);
  /// Shortens to `size` bytes, or lengthens with zero bytes.
  void resize(std::size_t size);
  /// Replaces [pos, pos + count) with `with`.
  void replace(std::size_t pos, std::size_t count, std::string_view with);

 private:
  // Moves the bytes into owned_, with room for `wanted` of them.
  void leave_room(std::size_t wanted);

  std::string owned_;
  std::unique_ptr<TextRoom> room_;
  std::size_t size_ = 0;  // with room_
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
