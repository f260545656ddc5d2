// The widget face as shipped inside the executable: the page, its style sheet and scripts, the
// logo and the six fonts, each stored Brotli-compressed and unpacked when the web view asks for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zwc {

struct BundledFile {
  std::string content_type;
  std::string body;
};

// Looks up a bundled file by its exact served path ("/index.html", "/fonts/…"). Anything that is
// not one of the bundled paths, or a file that cannot be unpacked, gives nullopt.
std::optional<BundledFile> load_bundled(std::string_view path);

// The content security policy every bundled page is served under.
std::string_view content_security_policy();

}  // namespace zwc
