#include "core/held_bytes.h"

#include <cstring>

namespace ilvea {

HeldBytes& HeldBytes::operator=(HeldBytes&& other) noexcept {
  if (this == &other) return *this;
  owned_ = std::move(other.owned_);
  room_ = std::move(other.room_);
  data_ = room_ ? room_->data() : nullptr;
  size_ = other.size_;
  sync();
  other.owned_.clear();
  other.sync();
  return *this;
}

void HeldBytes::leave_room(std::size_t wanted) {
  std::string bytes;
  bytes.reserve(wanted + wanted / 8);
  bytes.assign(data_, size_);
  owned_ = std::move(bytes);
  room_.reset();
  sync();
}

HeldBytes& HeldBytes::operator+=(std::string_view more) {
  if (room_ && size_ + more.size() > room_->capacity()) leave_room(size_ + more.size());
  if (!room_) {
    owned_ += more;
    sync();
    return *this;
  }
  if (!more.empty()) std::memcpy(data_ + size_, more.data(), more.size());
  size_ += more.size();
  return *this;
}

void HeldBytes::resize(std::size_t size) {
  if (room_ && size > room_->capacity()) leave_room(size);
  if (!room_) {
    owned_.resize(size);
    sync();
    return;
  }
  if (size > size_) std::memset(data_ + size_, 0, size - size_);
  size_ = size;
}

void HeldBytes::replace(std::size_t pos, std::size_t count, std::string_view with) {
  const std::size_t after = size_ - pos - count;
  if (room_ && size_ - count + with.size() > room_->capacity()) {
    leave_room(size_ - count + with.size());
  }
  if (!room_) {
    owned_.replace(pos, count, with);
    sync();
    return;
  }
  char* const at = data_ + pos;
  std::memmove(at + with.size(), at + count, after);
  if (!with.empty()) std::memcpy(at, with.data(), with.size());
  size_ = size_ - count + with.size();
}

}  // namespace ilvea
