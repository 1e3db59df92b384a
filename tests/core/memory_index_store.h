// A kept index held in memory, for the tests: its bytes can be damaged, cut
// and swapped, and it counts how often it was replaced. Its hash is no
// cryptographic one, only one that any changed byte changes; its text is
// lent as a copy; it checks knowledge in shares of `check_share` bytes.
#pragma once

#include <cstring>
#include <mutex>
#include <string>

#include "core/kept_index.h"

namespace ilvea::testing {

class MemoryIndexStore final : public IndexStore {
 public:
  explicit MemoryIndexStore(std::size_t kept_from = 0, std::size_t check_share = 64)
      : kept_from_(kept_from), check_share_(check_share) {}

  std::size_t kept_from() const override { return kept_from_; }
  std::size_t check_share() const override { return check_share_; }

  Digest digest(std::string_view text) const override {
    Digest out{};
    for (std::size_t lane = 0; lane < out.size() / 8; ++lane) {
      std::uint64_t hash = 0xCBF29CE484222325ull + lane;
      for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
      std::memcpy(out.data() + lane * 8, &hash, 8);
    }
    return out;
  }

  std::unique_ptr<IndexReader> open() const override {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!present) return nullptr;
    return std::make_unique<Reader>(bytes);
  }

  bool replace(std::span<const std::string_view> pieces,
               const std::atomic<bool>& abandon) const override {
    std::string all;
    for (const std::string_view piece : pieces) all += piece;
    if (abandon) return false;
    const std::lock_guard<std::mutex> lock(mutex_);
    bytes = std::move(all);
    present = true;
    ++replaced;
    return true;
  }

  // The kept index, as a file of its own would hold it.
  mutable std::string bytes;
  mutable bool present = false;
  mutable int replaced = 0;

 private:
  class Reader final : public IndexReader {
   public:
    explicit Reader(std::string bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    bool read(char* out, std::size_t size) override {
      if (size > bytes_.size() - at_) return false;
      if (size == 0) return true;
      std::memcpy(out, bytes_.data() + at_, size);
      at_ += size;
      return true;
    }
    std::unique_ptr<TextRoom> map(std::uint64_t offset, std::size_t size,
                                  std::size_t capacity) override {
      if (offset > bytes_.size() || size > bytes_.size() - offset || capacity < size) {
        return nullptr;
      }
      auto room = std::make_unique<Room>(capacity);
      std::memcpy(room->data(), bytes_.data() + offset, size);
      return room;
    }

   private:
    class Room final : public TextRoom {
     public:
      explicit Room(std::size_t capacity) : bytes_(capacity, '\0') {}
      char* data() override { return bytes_.data(); }
      std::size_t capacity() const override { return bytes_.size(); }

     private:
      std::string bytes_;
    };

    std::string bytes_;
    std::size_t at_ = 0;
  };

  std::size_t kept_from_;
  std::size_t check_share_;
  mutable std::mutex mutex_;
};

}  // namespace ilvea::testing
