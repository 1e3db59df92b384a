// The straightforward knowledge store, kept as the reference for the indexed
// one: every search cuts all held lines anew and runs both token scans over
// all fragments, character by character. The carried token is a plain string
// that grows as the scans grow it, with no bound.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/knowledge_store.h"

namespace ilvea::testing {

/// Splits file bytes into lines at CR LF, LF or CR and returns the non-empty ones.
std::vector<std::string> split_lines(std::string_view bytes);

class ReferenceKnowledge final : public KnowledgeStore {
 public:
  void load(std::string file_bytes) override;
  void append(std::string_view file_bytes) override;
  void remove_line(std::size_t i) override;
  void insert_line(std::size_t i, std::string_view text, bool open) override;

  std::size_t linecount() const override { return lines_.size(); }
  std::string_view line(std::size_t i) const override { return lines_[i]; }
  std::size_t size() const override {
    std::size_t held = 0;
    for (const std::string& line : lines_) held += line.size();
    return held;
  }

  Match search(std::string_view word, bool with_fragment) override;
  std::string carried() const override { return token_; }
  void carry(std::string_view token) override { token_ = token; }

 private:
  std::string token_;
  std::string said_;  // the fragment of the latest match
  std::vector<std::string> lines_;
  bool line_open_ = false;  // the bytes taken in so far do not end with a line end
};

}  // namespace ilvea::testing
