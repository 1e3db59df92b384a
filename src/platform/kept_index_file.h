// The kept index of the knowledge as a dot file of the application folder,
// ".ilvea_indice" (readable and writable by its owner only), hashed with
// SHA-256, its text mapped where it lies; and files read at any offset. POSIX
// systems only: on Windows no index is kept.
#pragma once

#include <filesystem>
#include <memory>

#include "core/kept_index.h"

namespace ilvea {

/// The name of the kept index in the application folder.
inline constexpr const char* kKeptIndexName = ".ilvea_indice";

/// The kept index of the knowledge in `folder`.
std::shared_ptr<const IndexStore> kept_index_file(const std::filesystem::path& folder);

/// `file` read at any offset; null when it is no regular file that can be read.
std::unique_ptr<ReadAt> read_at_file(const std::filesystem::path& file);

}  // namespace ilvea
