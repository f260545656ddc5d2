// Replacing a small file so that a crash or power loss leaves either the old
// or the new contents, never an empty or cut file.
#pragma once

#include <filesystem>
#include <string_view>

namespace zwc {

// Creates the folder when missing, writes the text to a temporary file beside
// the target, flushes it to disk and renames it over the target. Returns
// false on any failure; the target is then unchanged. `error`, when given,
// receives the system's error number of the failure (0 on success).
bool replace_file_atomically(const std::filesystem::path& target, std::string_view text,
                             int* error = nullptr);

// Reads a whole file; nothing when it is missing or cannot be read.
bool read_whole_file(const std::filesystem::path& path, std::string& out);

}  // namespace zwc
