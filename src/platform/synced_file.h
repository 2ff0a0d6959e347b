#pragma once

// Writes that are on the disk when they return (synced), for files that must
// survive a crash or a power cut. Paths are GBK texts, as in file_io.h.

#include <string_view>

namespace platform {

// Appends the bytes to the file (created when missing) and syncs it. On failure the
// file is cut back to its old length, so a later append never follows half a write.
bool append_synced(std::string_view gbk_path, std::string_view bytes);

// Replaces the file's content through "<path>.tmp" and a rename, synced: after a crash
// the file holds either its old or its new content, never a mix.
bool replace_synced(std::string_view gbk_path, std::string_view bytes);

} // namespace platform
