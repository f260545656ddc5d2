/*
 * Joins a checked path to the site's base address and hands the result to the URL opener. A path
 * that fails the check is replaced whole, not repaired.
 */
#include "core/site.h"

namespace zwc {
namespace {

bool allowed_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // The colon, percent sign and hash are not in this set, so "/a#b" is refused and site_url gives
  // the base address followed by "/".
  return std::string_view("-_/?=&.").find(c) != std::string_view::npos;
}

}  // namespace

bool site_path_allowed(std::string_view path) {
  if (path.empty() || path.front() != '/') return false;
  // Every byte of a non-ASCII character is outside the allowed set.
  for (char c : path) {
    if (!allowed_char(c)) return false;
  }
  return true;
}

std::string site_url(std::string_view path) {
  return std::string(kSiteBaseUrl) +
         std::string(site_path_allowed(path) ? path : std::string_view(kSiteFallbackPath));
}

void open_site_path(App& app, std::string_view path) {
  app.platform().url_opener.open_url(site_url(path));
}

}  // namespace zwc
