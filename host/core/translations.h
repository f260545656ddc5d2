// The host's texts in the user's language. The texts are marked in the
// sources with N_() or NC_() (read by the template extraction) and looked up
// when they are shown, in the catalogue of the language the face has chosen:
// the same table the build compiles for the face from po/<code>.po. A text
// the catalogue lacks shows in English. The debug log stays English.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/environment.h"

// A text to translate where it is shown: `N_("Settings…")`, or with a
// context for a short text that means several things: `NC_("menu", "Copy")`.
// Both give the catalogue key (gettext's: context, U+0004, text).
#define N_(text) text
#define NC_(context, text) context "\004" text

namespace zwc {

class Translations {
 public:
  // English: every lookup gives the text itself.
  Translations() = default;

  // The table of a compiled catalogue module ("export default {…};" with
  // "messages": {key: [forms…]}) for the language `tag`; English when the
  // text is not such a module.
  static Translations from_module(std::string_view tag, std::string_view module_text);

  // The translation of a key made by N_ or NC_, or its English text.
  std::string get(std::string_view key) const;

  const std::string& language() const { return language_; }
  // Whether the language is written right to left (Arabic).
  bool right_to_left() const;
  bool empty() const { return messages_.empty(); }

 private:
  std::string language_ = "en";
  std::unordered_map<std::string, std::string> messages_;
};

// Whether the face may name `tag` as its language: English or a shipped one.
bool is_language_tag(std::string_view tag);
// Every tag is_language_tag() accepts, space-separated.
std::string language_tags_text();

// The desktop's language preferences, most wanted first, as gettext reads
// them: the entries of LANGUAGE (a colon list), then the messages locale
// (the first of LC_ALL, LC_MESSAGES and LANG that is set). LANGUAGE counts
// only when that locale is not "C"/"POSIX", as in gettext; with no locale
// set at all the list is empty (English).
std::vector<std::string> language_preferences(const Environment& env);

// `text` with each "{name}" replaced by `value`.
std::string fill(std::string text, std::string_view name, std::string_view value);

}  // namespace zwc
