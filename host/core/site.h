// Links to the companion website. Only a plain path chosen by this program
// may follow the base address, so the page cannot steer the browser to
// another site or smuggle in a scheme, fragment or escape.
#pragma once

#include <string>
#include <string_view>

#include "core/app.h"

namespace zwc {

inline constexpr const char* kSiteBaseUrl = ZWC_SITE_BASE_URL;
inline constexpr const char* kSiteDomain = ZWC_SITE_DOMAIN;
inline constexpr const char* kSiteFallbackPath = "/";

// Non-empty, starts with "/", and only ASCII letters, digits and "-_/?=&.".
bool site_path_allowed(std::string_view path);

// The base address followed by the path, or by "/" when the path is refused.
std::string site_url(std::string_view path);

// Opens site_url(path) in the default browser; a failure is ignored.
void open_site_path(App& app, std::string_view path);

}  // namespace zwc
