/*
 * Turns a folder and a Store value into a running engine: the chosen store is built first, handed
 * to the engine, and start-up finishes before the constructor returns.
 */
#include "bench_world.h"

#include <stdexcept>

#include "core/knowledge.h"
#include "platform/password_hash.h"
#include "reference_knowledge.h"

namespace ilvea::bench {

const std::string& QuietEnv::stored_hash() {
  // Hashing is slow, so only the first call pays for it.
  static const std::string hash = hash_password("codice-di-prova1").value_or("");
  return hash;
}

const char* name_of(Store store) { return store == Store::kFast ? "fast" : "reference"; }

std::unique_ptr<KnowledgeStore> make_store(Store store) {
  if (store == Store::kFast) return std::make_unique<Knowledge>();
  return std::make_unique<testing::ReferenceKnowledge>();
}

// The engine is built from env and ui, so both must stay declared before it in Chat.
Chat::Chat(const std::filesystem::path& folder, Store store)
    : env(AppFolder(folder), store == Store::kFast), engine(env, ui, make_store(store)) {
  const Status status = engine.start_up(folder.string());
  if (!status.ok()) throw std::runtime_error(status.message());
}

std::filesystem::path knowledge_path(const std::filesystem::path& folder) {
  return folder / AppFolder::file_name(AppFile::kKnowledge);
}

}  // namespace ilvea::bench
