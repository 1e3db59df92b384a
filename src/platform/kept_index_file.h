// The kept index of the knowledge as a dot file of the application folder,
// ".ilvea_indice" (readable and writable by its owner only), hashed with
// SHA-256. POSIX systems only: on Windows no index is kept.
#pragma once

#include <filesystem>
#include <memory>

#include "core/kept_index.h"

namespace ilvea {

/// The name of the kept index in the application folder.
inline constexpr const char* kKeptIndexName = ".ilvea_indice";

/// The kept index of the knowledge in `folder`.
std::shared_ptr<const IndexStore> kept_index_file(const std::filesystem::path& folder);

}  // namespace ilvea
