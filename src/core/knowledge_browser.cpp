#include "core/knowledge_browser.h"

#include <algorithm>

namespace ilvea {

KnowledgeBrowser::KnowledgeBrowser(Engine& engine) : engine_(engine) { search(""); }

void KnowledgeBrowser::search(std::string_view word) {
  word_ = word;
  every_ = word_.empty();
  search_ = WordSearch(word_);
  found_.clear();
  preview_.clear();
  if (!every_) {
    const KnowledgeStore::Match match = engine_.preview(word_);
    preview_ = match.found
                   ? "Ilvea direbbe: \xAB" + blank_controls(std::string(match.fragment)) + "\xBB"
                   : "Ilvea non saprebbe cosa dire.";
    more();
  }
  ++generation_;
}

std::size_t KnowledgeBrowser::more() {
  if (every_) return 0;
  return search_.more(engine_.knowledge(), kSlice, kSlice, &found_);
}

bool KnowledgeBrowser::has_more() const { return !every_ && !search_.done(engine_.knowledge()); }

std::size_t KnowledgeBrowser::rows() const {
  return every_ ? engine_.knowledge().linecount() : found_.size();
}

std::string KnowledgeBrowser::sentence(std::size_t row) const {
  const KnowledgeStore& knowledge = engine_.knowledge();
  return blank_controls(std::string(knowledge.line(line_of_entry(knowledge, entry_of(row)))));
}

std::string KnowledgeBrowser::preview() const { return preview_; }

Status KnowledgeBrowser::forget(const std::vector<std::size_t>& rows) {
  std::vector<Engine::ChosenLine> chosen;
  for (const std::size_t row : rows) {
    if (row < this->rows()) {
      chosen.push_back(engine_.chosen(line_of_entry(engine_.knowledge(), entry_of(row))));
    }
  }
  if (chosen.empty()) return Status::NotFound("nessuna frase scelta");
  const Status status = engine_.forget(chosen);
  if (status.ok()) undo_.push_back(std::move(chosen));
  return status;
}

Status KnowledgeBrowser::restore(const std::vector<std::size_t>& rows) {
  std::vector<Engine::ChosenLine> chosen;
  for (const std::size_t row : rows) {
    if (row < forgotten_rows()) {
      const ForgottenLine& line = engine_.forgotten()[row];
      chosen.push_back({line.line, line.text});
    }
  }
  if (chosen.empty()) return Status::NotFound("nessuna frase dimenticata scelta");
  return engine_.restore(chosen);
}

Status KnowledgeBrowser::undo() {
  // A forget whose sentences have all come back some other way is passed over.
  while (!undo_.empty()) {
    std::vector<Engine::ChosenLine> chosen = std::move(undo_.back());
    undo_.pop_back();
    std::erase_if(chosen, [&](const Engine::ChosenLine& c) {
      return std::none_of(engine_.forgotten().begin(), engine_.forgotten().end(),
                          [&](const ForgottenLine& f) { return f.line == c.file_line; });
    });
    if (!chosen.empty()) return engine_.restore(chosen);
  }
  return Status::NotFound("non c'\xE8 niente da annullare");
}

void KnowledgeBrowser::refresh() { search(std::string(word_)); }

}  // namespace ilvea
