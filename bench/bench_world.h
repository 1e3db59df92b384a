// What the benchmarks and the memory probe share: the two knowledge stores and
// an engine over a generated knowledge file in a folder of its own.
#pragma once

#include <memory>
#include <string>

#include "core/engine.h"
#include "italian_knowledge.h"
#include "quiet_world.h"

namespace ilvea::bench {

enum class Store { kFast, kReference };

/// "fast" or "reference".
const char* name_of(Store store);
std::unique_ptr<KnowledgeStore> make_store(Store store);

/// An engine started over `folder`, on `store`. Throws when the start fails.
struct Chat {
  Chat(const std::filesystem::path& folder, Store store);
  QuietEnv env;
  QuietUi ui;
  Engine engine;
};

/// The path of the knowledge file in `folder`.
std::filesystem::path knowledge_path(const std::filesystem::path& folder);

}  // namespace ilvea::bench
