#include "core/held_bytes.h"

#include <cstring>

namespace ilvea {

void HeldBytes::leave_room(std::size_t wanted) {
  std::string bytes;
  bytes.reserve(wanted + wanted / 8);
  bytes.assign(room_->data(), size_);
  owned_ = std::move(bytes);
  room_.reset();
  size_ = 0;
}

HeldBytes& HeldBytes::operator+=(std::string_view more) {
  if (room_ && size_ + more.size() > room_->capacity()) leave_room(size_ + more.size());
  if (!room_) {
    owned_ += more;
    return *this;
  }
  if (!more.empty()) std::memcpy(room_->data() + size_, more.data(), more.size());
  size_ += more.size();
  return *this;
}

void HeldBytes::resize(std::size_t size) {
  if (room_ && size > room_->capacity()) leave_room(size);
  if (!room_) {
    owned_.resize(size);
    return;
  }
  if (size > size_) std::memset(room_->data() + size_, 0, size - size_);
  size_ = size;
}

void HeldBytes::replace(std::size_t pos, std::size_t count, std::string_view with) {
  const std::size_t after = size() - pos - count;
  if (room_ && size() - count + with.size() > room_->capacity()) {
    leave_room(size() - count + with.size());
  }
  if (!room_) {
    owned_.replace(pos, count, with);
    return;
  }
  char* const at = room_->data() + pos;
  std::memmove(at + with.size(), at + count, after);
  if (!with.empty()) std::memcpy(at, with.data(), with.size());
  size_ = size_ - count + with.size();
}

}  // namespace ilvea
