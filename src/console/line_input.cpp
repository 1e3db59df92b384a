/*
 * Hands out, one line a call, the bytes fed to a LineSplitter; take_rest follows once the input
 * has ended and take finds nothing more.
 */
#include "console/line_input.h"

#include <algorithm>

namespace ilvea {

bool LineSplitter::take(std::string* line) {
  if (skip_lf_ && start_ < pending_.size()) {
    if (pending_[start_] == '\n') ++start_;
    skip_lf_ = false;
  }
  const std::size_t end = pending_.find_first_of("\r\n", std::max(start_, scanned_));
  if (end == std::string::npos) {
    pending_.erase(0, start_);
    scanned_ = pending_.size();
    start_ = 0;
    return false;
  }
  line->assign(pending_, start_, end - start_);
  // Fed "ab\r", take gives "ab"; a "\n" fed later is then skipped, not read as an empty line.
  skip_lf_ = pending_[end] == '\r';
  start_ = end + 1;
  return true;
}

bool LineSplitter::take_rest(std::string* line) {
  if (skip_lf_ && start_ < pending_.size() && pending_[start_] == '\n') ++start_;
  skip_lf_ = false;
  if (start_ >= pending_.size()) return false;
  line->assign(pending_, start_);
  pending_.clear();
  start_ = 0;
  scanned_ = 0;
  return true;
}

}  // namespace ilvea
