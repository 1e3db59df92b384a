#include "core/knowledge.h"

#include <algorithm>
#include <cstring>

#include "core/knowledge_load.h"
#include "core/read_at.h"

namespace ilvea {
namespace {

constexpr std::size_t npos = std::string::npos;

// The longest carried token that a said fragment spells out; a fragment opened
// by a longer one is said as held. Searches that say nothing can double the
// token at each word, and a reply spelling out more would take the window
// minutes to type and hundreds of megabytes to hold.
constexpr std::size_t kLongestSpelt = std::size_t{1} << 20;

// How far the searches for a comma or period look a byte at a time: a
// fragment is most often short.
constexpr std::size_t kNear = 128;

// The first comma or period of text[from, to), or `to`. Past the near bytes it
// looks in stretches that double, so that a far one costs a fast scan.
std::size_t first_cut(std::string_view text, std::size_t from, std::size_t to) {
  for (const std::size_t near = std::min(to, from + kNear); from < near; ++from) {
    if (is_cut(text[from])) return from;
  }
  for (std::size_t step = kNear; from < to; from += step, step *= 2) {
    const std::size_t end = to - from > step ? from + step : to;
    const auto* comma = static_cast<const char*>(std::memchr(text.data() + from, ',', end - from));
    const auto* period = static_cast<const char*>(std::memchr(text.data() + from, '.', end - from));
    if (comma != nullptr || period != nullptr) {
      const char* found = comma == nullptr    ? period
                          : period == nullptr ? comma
                                              : std::min(comma, period);
      return static_cast<std::size_t>(found - text.data());
    }
  }
  return to;
}

// One past the last comma or period of text[0, to), or 0.
std::size_t after_last_cut(std::string_view text, std::size_t to) {
  for (const std::size_t near = to > kNear ? to - kNear : 0; to > near; --to) {
    if (is_cut(text[to - 1])) return to;
  }
  for (std::size_t step = kNear; to > 0; step *= 2) {
    const std::size_t begin = to > step ? to - step : 0;
    std::size_t last = npos;
    for (std::size_t at = begin; (at = first_cut(text, at, to)) < to; ++at) last = at;
    if (last != npos) return last + 1;
    to = begin;
  }
  return 0;
}

}  // namespace

Knowledge::Knowledge() : held_(std::make_shared<Held>()) {}

std::size_t Knowledge::size() const { return held_->text.size(); }

Knowledge::~Knowledge() {
  ready();
  stop_keeping();
}

void Knowledge::ready() const {
  if (indexing_.joinable()) indexing_.join();
}

void Knowledge::keep_index_in(std::shared_ptr<const IndexStore> store) {
  ready();
  stop_keeping();
  index_store_ = std::move(store);
}

std::size_t Knowledge::kept_indexed() const {
  ready();
  return kept_indexed_;
}

void Knowledge::finish_keeping() {
  ready();
  if (keeping_.joinable()) keeping_.join();
}

void Knowledge::stop_keeping() {
  if (!keeping_.joinable()) return;
  abandon_keeping_ = true;
  keeping_.join();
  abandon_keeping_ = false;
}

// The kept index is taken when it fits, and the held text after it scanned as
// appended; the index is kept again when it did not fit, or when what follows
// it would count as a large text itself.
void Knowledge::build_index() {
  Held& held = *held_;
  const std::size_t from = index_store_ ? index_store_->kept_from() : npos;
  const bool large = held.text.size() >= from;
  const std::size_t kept = large ? take_kept_index(*index_store_, held) : npos;
  kept_indexed_ = kept;
  if (kept == npos) {
    index_all(held);
  } else {
    held.scan(held.text, kept, held.text.size());
  }
  index_new_text();
  if (large) keep_when_worth(kept);
}

void Knowledge::keep_when_worth(std::size_t kept) {
  const std::size_t rest = kept == npos ? 0 : held_->text.size() - kept;
  if (kept == npos || (rest > 0 && rest >= index_store_->kept_from())) {
    keeping_ = std::thread([this, store = index_store_, kept_held = held_] {
      keep_index(*store, *kept_held, abandon_keeping_);
    });
  }
}

bool Knowledge::load_kept(const ReadAt& file) {
  if (!index_store_ || file.size() < index_store_->kept_from()) return false;
  ready();
  stop_keeping();
  auto held = std::make_shared<Held>();
  LineStarts starts;
  const KeptText kept = take_kept_text(*index_store_, file, *held, starts);
  if (kept.indexed == npos) return false;
  std::string rest(static_cast<std::size_t>(file.size() - kept.file_bytes), '\0');
  if (!file.read_at(kept.file_bytes, rest.data(), rest.size())) return false;

  held_ = std::move(held);
  line_starts_ = std::move(starts);
  line_wraps_.clear();
  line_open_ = true;  // the kept text ends with a byte of a line
  kept_indexed_ = kept.indexed;
  clear_p();
  // The rest is taken in as appended.
  held_->text += rest;
  take_lines(kept.indexed);
  held_->scan(held_->text, kept.indexed, held_->text.size());
  index_new_text();
  keep_when_worth(kept.indexed);
  return true;
}

void Knowledge::load(std::string file_bytes) {
  ready();
  stop_keeping();
  held_ = std::make_shared<Held>();
  Held& held = *held_;
  line_starts_.clear();
  line_wraps_.clear();
  clear_p();

  // The line ends go in shares side by side; then the kept bytes close up and
  // the shares' lines join in file order.
  line_open_ = !file_bytes.empty() && !is_line_end(file_bytes.back());
  std::vector<LineShare> shares = drop_line_ends(file_bytes);
  close_up(file_bytes, shares, line_starts_, line_wraps_);
  held.text = std::move(file_bytes);
  const std::size_t at = held.text.size();

  // A large text is indexed while the program goes on; what needs the index
  // waits for it.
  if (at < kSmallestShare) {
    build_index();
  } else {
    indexing_ = std::thread([this] { build_index(); });
  }
}

void Knowledge::append(std::string_view file_bytes) {
  ready();
  stop_keeping();
  const std::size_t from = held_->text.size();
  held_->text += file_bytes;
  take_lines(from);
  held_->scan(held_->text, from, held_->text.size());
  index_new_text();
}

void Knowledge::add_line_start(std::size_t start) {
  while (line_wraps_.size() < (start >> 32)) line_wraps_.push_back(line_starts_.size());
  line_starts_.push_back(static_cast<std::uint32_t>(start));
}

std::size_t Knowledge::line_start(std::size_t i) const {
  if (i == line_starts_.size()) return held_->text.size();
  const auto wraps = std::upper_bound(line_wraps_.begin(), line_wraps_.end(), i);
  return (static_cast<std::size_t>(wraps - line_wraps_.begin()) << 32) | line_starts_[i];
}

std::string_view Knowledge::line(std::size_t i) const {
  const std::size_t begin = line_start(i);
  return std::string_view(held_->text).substr(begin, line_start(i + 1) - begin);
}

void Knowledge::remove_line(std::size_t i) {
  ready();
  stop_keeping();
  // A held line after the last one would have ended it.
  if (i + 1 == line_starts_.size()) line_open_ = false;
  replace(i, 1, {});
}

void Knowledge::insert_line(std::size_t i, std::string_view text, bool open) {
  ready();
  stop_keeping();
  if (i == line_starts_.size()) line_open_ = open;
  replace(i, 0, text);
}

// Replaces the `removed` held lines from line `i` on (none or one) with the
// line `added`, if any: the text and its index are changed where the lines
// are, and P is found again as a load finds it.
void Knowledge::replace(std::size_t i, std::size_t removed, std::string_view added) {
  // The carried token keeps what it reads of the text in texts of its own,
  // and the pieces of the old text go, so that the text can change in place.
  token_ = apart_from(token_, held_.get());
  lead_ = tail_ = rest_ = whole_ = nullptr;
  said_.clear();
  if (held_.use_count() > 1) held_ = std::make_shared<Held>(*held_);

  const std::size_t begin = line_start(i);
  const std::size_t end = line_start(i + removed);
  held_->replace(begin, end, added);

  // The line starts after the change move with it.
  const std::size_t lines = line_starts_.size();
  if (line_wraps_.empty() && held_->text.size() <= UINT32_MAX) {
    const auto grow = static_cast<std::uint32_t>(added.size() - (end - begin));
    const auto at = line_starts_.begin() + static_cast<std::ptrdiff_t>(i);
    if (removed > 0) {
      line_starts_.erase(at, at + static_cast<std::ptrdiff_t>(removed));
    } else if (!added.empty()) {
      line_starts_.insert(at, static_cast<std::uint32_t>(begin));
    }
    const std::size_t moved_from = added.empty() ? i : i + 1;
    for (std::size_t n = moved_from; n < line_starts_.size(); ++n) line_starts_[n] += grow;
  } else {
    std::vector<std::size_t> starts;
    starts.reserve(lines + 1);
    for (std::size_t n = 0; n < lines; ++n) {
      if (n == i && !added.empty()) starts.push_back(begin);
      if (n >= i && n < i + removed) continue;
      const std::size_t start = line_start(n);
      starts.push_back(start >= end ? start + added.size() - (end - begin) : start);
    }
    if (i == lines && !added.empty()) starts.push_back(begin);
    line_starts_.clear();
    line_wraps_.clear();
    for (const std::size_t start : starts) add_line_start(start);
  }

  clear_p();
  index_new_text();
}

// Drops the line ends from the raw file bytes at text[from..), in place, and
// notes where each non-empty line starts.
void Knowledge::take_lines(std::size_t from) {
  HeldBytes& text = held_->text;
  std::size_t out = from;
  for (std::size_t in = from; in < text.size(); ++in) {
    const char c = text[in];
    if (is_line_end(c)) {
      line_open_ = false;
      continue;
    }
    if (!line_open_) {
      add_line_start(out);
      line_open_ = true;
    }
    text[out++] = c;
  }
  text.resize(out);
}

// Forgets P, for index_new_text() to find it in all of the held text.
void Knowledge::clear_p() {
  cut_end_ = 0;
  p_first_blank_ = npos;
  p_last_blank_ = npos;
  p_cuts_ = 0;
  lead_cuts_ = 0;
  tail_cuts_ = 0;
}

// Moves P to the last cut of the held text and makes the pieces that searches
// take from it.
void Knowledge::index_new_text() {
  const Held& held = *held_;
  const std::string_view text(held.text);
  if (held.last_cut != npos && held.last_cut + 1 > cut_end_) {
    const std::size_t end = held.last_cut + 1;
    const std::size_t added_cuts = held.cuts - p_cuts_;
    if (p_first_blank_ == npos && held.first_blank < end) {
      // P had no blank: its first one lies after the former cut.
      p_first_blank_ = held.first_blank;
      lead_cuts_ = p_cuts_ + count_cuts(text.substr(cut_end_, p_first_blank_ - cut_end_));
    } else if (p_first_blank_ == npos) {
      lead_cuts_ += added_cuts;
    }
    // The last blank between the former cut and the new one.
    std::size_t last = npos;
    if (held.last_blank != npos && held.last_blank >= cut_end_) {
      last = held.last_blank < end ? held.last_blank : text.substr(0, end).rfind(' ');
      if (last != npos && last < cut_end_) last = npos;
    }
    if (last != npos) {
      p_last_blank_ = last;
      tail_cuts_ = count_cuts(text.substr(p_last_blank_ + 1, end - p_last_blank_ - 1));
    } else {
      tail_cuts_ += added_cuts;
    }
    cut_end_ = end;
    p_cuts_ = held.cuts;
  }

  if (p_first_blank_ != npos) {
    lead_ = text_piece(held_, 0, p_first_blank_, lead_cuts_);
    tail_ = text_piece(held_, p_last_blank_ + 1, cut_end_, tail_cuts_);
  } else {
    lead_ = text_piece(held_, 0, cut_end_, lead_cuts_);
    tail_ = nullptr;
  }
  rest_ = text_piece(held_, cut_end_, text.size());
  whole_ = cut_end_ == 0 ? text_piece(held_, 0, text.size()) : nullptr;
  settled_ = false;
}

// ---------------------------------------------------------------------------
// Searching.

// The fragment that holds the closing blank at `closing` of the held text, or
// at npos for a blank of the carried token, which opens the first fragment.
Knowledge::Match Knowledge::said(std::size_t closing, bool with_fragment) const {
  if (!with_fragment) return {true, {}};
  const std::string_view text(held_->text);
  const std::size_t begin = closing == npos ? 0 : after_last_cut(text, closing);
  const std::size_t end = first_cut(text, begin, text.size());
  const std::string_view held = std::string_view(text).substr(begin, end - begin);
  if (begin != 0 || !carried_ || length_of(carried_) > kLongestSpelt) return {true, held};
  // Opened by the carried token, spelt out before it.
  said_.clear();
  said_.reserve(length_of(carried_) + held.size());
  spell_out(carried_.get(), said_);
  said_ += held;
  return {true, said_};
}

KnowledgeStore::Match Knowledge::search(std::string_view word, bool with_fragment) {
  ready();
  // No comma or period: no fragment, and the cut only grows the token.
  if (cut_end_ == 0) {
    token_ = followed_by(token_, whole_, 1);
    settled_ = whole_ == nullptr;
    return {};
  }
  carried_ = std::move(token_);
  const bool carried_blank = carried_ && carried_->blank;

  // No blank in any fragment: no token is closed, and both scans run the
  // fragments on into the token after what the cut left.
  if (p_first_blank_ == npos && !carried_blank) {
    token_ = join({rest_, carried_, lead_, carried_, lead_});
    settled_ = token_ == carried_;
    carried_.reset();
    return {};
  }

  // What the first scan leaves: what follows the last blank of the fragments.
  const PiecePtr left = p_first_blank_ != npos ? tail_ : join(carried_->tail, lead_);

  // The tokens that the carried token takes part in, in the order of the scan.
  Match match;
  if (carried_blank) {
    if (spells({&left, &carried_->head}, word) || closes_inside(carried_.get(), word)) {
      match = said(npos, with_fragment);
    } else if (p_first_blank_ != npos && spells({&carried_->tail, &lead_}, word)) {
      match = said(p_first_blank_, with_fragment);
    }
  } else if (spells({&left, &carried_, &lead_}, word)) {
    match = said(p_first_blank_, with_fragment);
  }
  // Every later token is closed where the index says.
  if (!match.found && p_first_blank_ != npos) {
    const std::size_t closing = held_->tokens.find(word);
    if (closing < cut_end_) match = said(closing, with_fragment);
  }
  token_ = left;
  settled_ = p_first_blank_ != npos;
  carried_.reset();
  return match;
}

KnowledgeStore::Match Knowledge::peek(std::string_view word) {
  ready();
  const PiecePtr kept = token_;
  const bool was_settled = settled_;
  Match match = search(word, true);
  token_ = kept;
  settled_ = was_settled;
  return match;
}

std::string Knowledge::carried() const {
  ready();
  std::string out;
  out.reserve(length_of(token_));
  spell_out(token_.get(), out);
  return out;
}

void Knowledge::carry(std::string_view token) {
  ready();
  auto held = std::make_shared<Held>();
  held->text = token;
  held->scan(held->text, 0, token.size());
  token_ = text_piece(held, 0, token.size(), count_cuts(token));
  settled_ = false;
}

PiecePtr Knowledge::carried_pieces() const {
  ready();
  return token_;
}

bool Knowledge::settled() const {
  ready();
  return settled_;
}

bool Knowledge::finds_nothing() const {
  ready();
  if (cut_end_ == 0) return true;
  const bool rest_blank = held_->last_blank != npos && held_->last_blank >= cut_end_;
  return p_first_blank_ == npos && !(token_ && token_->blank) && !rest_blank;
}

void Knowledge::pass(std::size_t searches) {
  ready();
  if (cut_end_ == 0) {
    token_ = followed_by(token_, whole_, searches);
    settled_ = whole_ == nullptr;
    return;
  }
  for (std::size_t i = 0; i < searches && !settled_; ++i) search({}, false);
}

}  // namespace ilvea
