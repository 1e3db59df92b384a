#include "console/line_input.h"

#include <algorithm>
#include <cstring>

#include "core/access_code_rules.h"

namespace ilvea {

// The bytes pass through here on their way to the lines, the access code
// among them: bytes that have been taken are overwritten, and so is a buffer
// that is given up for a larger one.
LineSplitter::~LineSplitter() { wipe_text(&pending_); }

void LineSplitter::feed(std::string_view bytes) {
  if (pending_.size() + bytes.size() > pending_.capacity()) {
    std::string larger;
    larger.reserve(2 * (pending_.size() + bytes.size()));
    larger.append(pending_);
    wipe_text(&pending_);
    pending_.swap(larger);
  }
  pending_.append(bytes);
}

void LineSplitter::forget_taken() {
  const std::size_t left = pending_.size() - start_;
  std::memmove(pending_.data(), pending_.data() + start_, left);
  wipe_bytes(pending_.data() + left, pending_.size() - left);
  pending_.resize(left);
  start_ = 0;
}

bool LineSplitter::take(std::string* line) {
  if (skip_lf_ && start_ < pending_.size()) {
    if (pending_[start_] == '\n') ++start_;
    skip_lf_ = false;
  }
  const std::size_t end = pending_.find_first_of("\r\n", std::max(start_, scanned_));
  if (end == std::string::npos) {
    forget_taken();
    scanned_ = pending_.size();
    return false;
  }
  line->assign(pending_, start_, end - start_);
  skip_lf_ = pending_[end] == '\r';
  start_ = end + 1;
  return true;
}

bool LineSplitter::take_rest(std::string* line) {
  if (skip_lf_ && start_ < pending_.size() && pending_[start_] == '\n') ++start_;
  skip_lf_ = false;
  if (start_ >= pending_.size()) return false;
  line->assign(pending_, start_);
  start_ = pending_.size();
  forget_taken();
  scanned_ = 0;
  return true;
}

}  // namespace ilvea
