// The table of compressed face files that the build generates (pack_face), and the unpacking
// step shared by the lookup and its tests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zwc::bundle {

struct PackedFile {
  std::string_view path;
  const unsigned char* data;
  std::size_t stored_size;
  std::size_t size;
};

extern const PackedFile kPackedFiles[];
extern const std::size_t kPackedFileCount;

// Decompresses a Brotli stream that must unpack to exactly `size` bytes; nullopt otherwise.
std::optional<std::string> unpack(const unsigned char* data, std::size_t stored_size,
                                  std::size_t size);

// The content type a served path gets from its extension.
std::string_view content_type_for(std::string_view path);

}  // namespace zwc::bundle
