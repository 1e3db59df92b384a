// Status: the result of an operation that can fail, leveldb style.
//
// The engine never throws for a failure of the outside world: each Env call
// that can fail returns a Status, and the engine decides what the user is told.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace ilvea {

class [[nodiscard]] Status {
 public:
  enum class Code { kOk, kNotFound, kIoError, kUnavailable, kInvalidArgument };

  /// Returns a success status.
  Status() = default;

  static Status Ok() { return Status(); }
  static Status NotFound(std::string message) {
    return Status(Code::kNotFound, std::move(message));
  }
  static Status IoError(std::string message) { return Status(Code::kIoError, std::move(message)); }
  /// A peer (the IRC client) could not be reached.
  static Status Unavailable(std::string message) {
    return Status(Code::kUnavailable, std::move(message));
  }

  /// A value given by the user (an access code) was refused.
  static Status InvalidArgument(std::string message) {
    return Status(Code::kInvalidArgument, std::move(message));
  }

  bool ok() const { return code_ == Code::kOk; }
  bool is_not_found() const { return code_ == Code::kNotFound; }
  Code code() const { return code_; }
  /// What failed and where, in the user's language; empty for success.
  const std::string& message() const { return message_; }

 private:
  Status(Code code, std::string message) : code_(code), message_(std::move(message)) {}

  Code code_ = Code::kOk;
  std::string message_;
};

}  // namespace ilvea
