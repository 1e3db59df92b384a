// The held knowledge with an index that answers every search without cutting
// and scanning all of it again.
//
// Let S be the held lines back to back, and P the part of S up to its last
// comma or period. A search cuts the carried token followed by S into
// fragments; what follows P stays in the token. Every token of the two scans
// that lies after the first blank of P is closed in the same fragment by every
// search, whatever the carried token, so the index keeps, for each token of S
// after its first blank, lower-cased, the blank that first closes it. Only the
// tokens before that blank join the carried token with what the first scan
// leaves, and only they are looked at per search. Learned lines extend the
// index; nothing is rebuilt.
//
// The carried token is kept exactly, however long it grows (over knowledge
// without a blank it doubles at every search), as a small tree of shared
// pieces (carried_token.h). The index is token_index.h's; a large file is
// loaded in shares side by side (knowledge_load.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/carried_token.h"
#include "core/kept_index.h"
#include "core/knowledge_store.h"
#include "core/token_index.h"

namespace ilvea {

class Knowledge final : public KnowledgeStore {
 public:
  Knowledge();
  ~Knowledge() override;
  Knowledge(const Knowledge&) = delete;
  Knowledge& operator=(const Knowledge&) = delete;

  /// Takes over the file's bytes as the held text, without a copy per line.
  void load(std::string file_bytes) override;
  void keep_index_in(std::shared_ptr<const IndexStore> store) override;
  /// Holds the kept text where the store keeps it, and reads the rest of
  /// `file` after it.
  bool load_kept(const ReadAt& file) override;
  /// Waits until the index of the latest load is kept, if it is being kept.
  void finish_keeping();
  /// How much of the held text the kept index gave at the latest load; npos
  /// when it was built.
  std::size_t kept_indexed() const;
  void append(std::string_view file_bytes) override;
  /// Both change the held text and its index where the line is, in place.
  void remove_line(std::size_t i) override;
  void insert_line(std::size_t i, std::string_view text, bool open) override;

  std::size_t linecount() const override { return line_starts_.size(); }
  std::size_t size() const override;
  std::string_view line(std::size_t i) const override;

  Match search(std::string_view word, bool with_fragment) override;
  Match peek(std::string_view word) override;
  std::string carried() const override;
  void carry(std::string_view token) override;
  bool settled() const override;
  bool finds_nothing() const override;
  void pass(std::size_t searches) override;

  /// The carried token as its pieces, for the tests that bound its size.
  PiecePtr carried_pieces() const;

 private:
  using Held = HeldText;

  /// Waits until the index of the latest load is built.
  void ready() const;
  /// Builds the index of the held text, or takes the kept one, and keeps it.
  void build_index();
  /// Keeps the index anew when it was not taken from the kept one, or the
  /// held text after the kept part is large itself.
  void keep_when_worth(std::size_t kept);
  /// Abandons keeping the index, before the held text changes.
  void stop_keeping();
  void add_line_start(std::size_t start);
  std::size_t line_start(std::size_t i) const;
  void replace(std::size_t i, std::size_t removed, std::string_view added);
  void take_lines(std::size_t from);
  void clear_p();
  void index_new_text();
  Match said(std::size_t closing, bool with_fragment) const;

  std::shared_ptr<Held> held_;
  mutable std::thread indexing_;  // builds the index of a large load
  std::shared_ptr<const IndexStore> index_store_;
  std::size_t kept_indexed_ = std::string::npos;
  std::thread keeping_;  // keeps the index of the latest load
  std::atomic<bool> abandon_keeping_{false};
  // Where each held line starts in the held text: the low 32 bits, and the
  // first line of every further 4 GiB.
  LineStarts line_starts_;
  std::vector<std::size_t> line_wraps_;
  bool line_open_ = false;  // the last held line has not met its line end yet

  // P. A position is an offset in the held text.
  std::size_t cut_end_ = 0;                        // one past the last comma or period; 0: none
  std::size_t p_first_blank_ = std::string::npos;  // the first blank of P
  std::size_t p_last_blank_ = std::string::npos;   // the last blank of P
  std::size_t p_cuts_ = 0;                         // commas and periods in P
  std::size_t lead_cuts_ = 0;  // commas and periods in P before its first blank (all of P without)
  std::size_t tail_cuts_ = 0;  // commas and periods in P after its last blank

  // The pieces that searches add to the carried token, for the held text as it is.
  PiecePtr lead_;   // P before its first blank (all of P without one), cuts left out
  PiecePtr tail_;   // P after its last blank, cuts left out: what the first scan leaves
  PiecePtr rest_;   // what follows P
  PiecePtr whole_;  // all of S, when it holds no cut

  mutable std::string said_;  // a said fragment that the carried token opens
  PiecePtr token_;            // the carried token; null when empty
  PiecePtr carried_;          // the carried token while a search runs
  bool settled_ = false;      // searches leave token_ as it is until the text changes
};

}  // namespace ilvea
