/*
 * Loads a language's messages from a compiled module, looks texts up with English as the fallback,
 * and works out which languages the desktop prefers. A module that does not parse leaves the table
 * empty and the language "en", so lookups keep working. The remaining helpers check tags and fill
 * placeholders.
 */
#include "core/translations.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace zwc {
namespace {

constexpr std::string_view kModulePrefix = "export default ";
// The shipped languages' tags, space-separated, from the build's list of catalogues.
constexpr std::string_view kShippedTags = ZWC_LANGUAGE_TAGS;

std::string env_value(const Environment& env, const char* name) {
  return env.get_env(name).value_or("");
}

bool is_c_locale(const std::string& locale) {
  // The encoding and modifier are cut off first, so "C.UTF-8" counts as "C"; a name with neither
  // is kept whole.
  const std::string name = locale.substr(0, locale.find_first_of(".@"));
  return name == "C" || name == "POSIX";
}

}  // namespace

Translations Translations::from_module(std::string_view tag, std::string_view module_text) {
  Translations t;
  if (module_text.substr(0, kModulePrefix.size()) != kModulePrefix) return t;
  std::string_view body = module_text.substr(kModulePrefix.size());
  // The JSON parser rejects text after the object, so the closing semicolon and line ends must go
  // first.
  while (!body.empty() && (body.back() == '\n' || body.back() == ';' || body.back() == ' ')) {
    body.remove_suffix(1);
  }
  const nlohmann::json table = nlohmann::json::parse(body, nullptr, false);
  if (!table.is_object()) return t;
  const auto messages = table.find("messages");
  if (messages == table.end() || !messages->is_object()) return t;
  for (const auto& [key, forms] : messages->items()) {
    // Only the first form is used; an entry without a string there is skipped and the rest still
    // load.
    if (!forms.is_array() || forms.empty() || !forms[0].is_string()) continue;
    std::string text = forms[0].get<std::string>();
    // An empty translation is left out, so that get falls back to English instead of showing
    // nothing.
    if (!text.empty()) t.messages_.emplace(key, std::move(text));
  }
  t.language_ = std::string(tag);
  return t;
}

std::string Translations::get(std::string_view key) const {
  if (auto it = messages_.find(std::string(key)); it != messages_.end()) return it->second;
  // English: the text after the context, if there is one.
  const size_t glue = key.find('\004');
  // For the key made by NC_("menu", "Copy") this gives "Copy"; a key without a context is returned
  // whole.
  return std::string(glue == std::string_view::npos ? key : key.substr(glue + 1));
}

bool Translations::right_to_left() const {
  // "ar-EG" is reduced to "ar"; without a hyphen the whole tag is compared.
  const std::string_view primary = std::string_view(language_).substr(0, language_.find('-'));
  for (std::string_view rtl : {"ar", "fa", "he", "ur"}) {
    if (primary == rtl) return true;
  }
  return false;
}

bool is_language_tag(std::string_view tag) {
  if (tag == "en") return true;
  for (size_t start = 0; start < kShippedTags.size();) {
    size_t end = kShippedTags.find(' ', start);
    if (end == std::string_view::npos) end = kShippedTags.size();
    // The empty test matters when two spaces meet in the list, since the empty piece between them
    // would match an empty tag.
    if (!tag.empty() && kShippedTags.substr(start, end - start) == tag) return true;
    start = end + 1;
  }
  return false;
}

std::string language_tags_text() { return "en " + std::string(kShippedTags); }

std::vector<std::string> language_preferences(const Environment& env) {
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = env_value(env, name);
    // A variable that is set but empty counts as unset, and the next one is tried.
    if (!locale.empty()) break;
  }
  std::vector<std::string> list;
  if (locale.empty()) return list;
  if (!is_c_locale(locale)) {
    const std::string language = env_value(env, "LANGUAGE");
    size_t from = 0;
    while (from <= language.size()) {
      const size_t to = std::min(language.find(':', from), language.size());
      // Empty entries are dropped: "de::fr" gives "de" and "fr". The last entry has no colon, so
      // its end is the text's length, and the step past it ends the loop.
      if (to > from) list.push_back(language.substr(from, to - from));
      from = to + 1;
    }
  }
  list.push_back(locale);
  return list;
}

std::string fill(std::string text, std::string_view name, std::string_view value) {
  const std::string token = "{" + std::string(name) + "}";
  // The search resumes behind the inserted value. A value that contains the token itself is
  // therefore not filled again, which would never end.
  for (size_t at = text.find(token); at != std::string::npos;
       at = text.find(token, at + value.size())) {
    text.replace(at, token.size(), value);
  }
  return text;
}

}  // namespace zwc
