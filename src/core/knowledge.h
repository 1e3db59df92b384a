// The held knowledge with an index that answers every search without cutting
// and scanning all of it again.
//
// Let S be the held lines back to back, and P the part of S up to its last
// comma or period. A search cuts the carried token followed by S into
// fragments; what follows P stays in the token. Every token of the two scans
// that lies after the first blank of P is closed in the same fragment by every
// search, whatever the carried token, so the index keeps, for each such token
// lower-cased, the blank that first closes it. Only the tokens before that
// blank join the carried token with what the first scan leaves, and only they
// are scanned per search. Learned lines extend the index; nothing is rebuilt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/knowledge_store.h"

namespace ilvea {

class Knowledge final : public KnowledgeStore {
 public:
  /// Takes over the file's bytes as the held text, without a copy per line.
  void load(std::string file_bytes) override;
  void append(std::string_view file_bytes) override;

  std::size_t linecount() const override { return line_starts_.size(); }
  std::size_t size() const override { return text_.size(); }
  std::string_view line(std::size_t i) const override;

  Match search(std::string_view word, std::string& token, bool with_fragment) const override;

 private:
  // Distinct lower-cased tokens, each with the blank that first closes it.
  class TokenTable {
   public:
    /// Records `closing` for `key`, whose hash is `hash`, unless the key is
    /// already there.
    void insert(std::string_view key, std::uint64_t hash, std::size_t closing);
    /// The closing blank recorded for `key`, or npos.
    std::size_t find(std::string_view key) const;
    void clear();

   private:
    std::string_view key(std::size_t entry) const;
    std::size_t slot_of(std::string_view key, std::uint64_t hash) const;
    void grow();

    std::string keys_;                 // the keys back to back
    std::vector<std::size_t> ends_;    // where each key ends in keys_
    std::vector<std::size_t> closes_;  // the closing blank of each key
    std::vector<std::size_t> slots_;   // open addressing: entry + 1, or 0 when free
  };

  void take_lines(std::size_t from);
  void index_new_text();
  Match said(std::size_t closing, const std::string& carried, bool with_fragment) const;

  std::string text_;  // S: the held lines back to back
  std::vector<std::size_t> line_starts_;
  bool line_open_ = false;  // the last held line has not met its line end yet

  // The index of P. A position is an offset in text_.
  std::size_t cut_end_ = 0;                      // one past the last comma or period; 0: none
  std::size_t first_blank_ = std::string::npos;  // the first blank of P
  std::size_t last_blank_ = std::string::npos;   // the last blank of P
  std::string lead_;  // P before its first blank (all of P without one), cuts left out
  std::string tail_;  // P after its last blank, cuts left out: what the first scan leaves
  std::string key_;   // scratch for the key of a token
  TokenTable tokens_;
};

}  // namespace ilvea
