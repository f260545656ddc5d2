/*
 * Checks the arguments of the set_tray_summary command and passes the accepted values to the tray.
 * The two decoders share refused_text() for length and control characters, and report a refusal as
 * an Error naming the command and the key. They change nothing in the app; set_tray_summary()
 * applies values already decoded, with tray_tooltip() composing the tooltip.
 */
#include "core/tray_summary.h"

#include <cstdio>

#include "core/command_args.h"
#include "core/utf8.h"

namespace zwc {
namespace {

constexpr const char* kCommand = "set_tray_summary";
constexpr const char* kKey = "text";
constexpr const char* kPanelKey = "panel";
// Both limits count characters, not bytes, so "é" uses up one although it takes two bytes in
// UTF-8.
constexpr size_t kPanelLabelMaxChars = 64;
constexpr size_t kPanelPartMaxChars = 8;

// C0 controls but the line feed, DEL and the C1 controls.
bool is_refused_control(char32_t c) { return (c < 0x20 && c != U'\n') || (c >= 0x7F && c <= 0x9F); }

std::string code_point_name(char32_t c) {
  // Room for "U+", up to eight hex digits and the closing zero. A tab comes out as U+0009.
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

// Why the text is refused, or nothing: more than `max_chars` characters, or
// a control character (line feeds pass only where `line_feeds`).
std::optional<std::string> refused_text(const std::string& value, size_t max_chars,
                                        bool line_feeds) {
  size_t count = 0;
  // The loop has no step of its own: a successful decode moves `at` on, and the line after it does
  // so for a stray byte.
  for (size_t at = 0; at < value.size();) {
    // JSON text reaches the host as well-formed UTF-8; a stray byte counts
    // as a character of its own.
    const std::optional<char32_t> decoded = decode_code_point(value, at);
    if (!decoded) ++at;
    const char32_t c = decoded.value_or(U'\uFFFD');
    if (is_refused_control(c) || (c == U'\n' && !line_feeds)) {
      return "invalid value: control character " + code_point_name(c) +
             (line_feeds ? ", expected text without control characters other than line feeds"
                         : ", expected text without control characters");
    }
    ++count;
  }
  // Checked after the loop, so a text that is both too long and holds a control character is
  // refused for the character.
  if (count > max_chars) {
    return "invalid length " + std::to_string(count) + ", expected at most " +
           std::to_string(max_chars) + " characters";
  }
  return std::nullopt;
}

}  // namespace

Result<std::string> decode_tray_summary(const nlohmann::json& args) {
  auto text = required_string(args, kCommand, kKey);
  if (!text) return text;
  if (auto reason = refused_text(text.value(), kTraySummaryMaxChars, true)) {
    return Error{invalid_args_message(kCommand, kKey, *reason)};
  }
  return text;
}

Result<std::optional<PanelTime>> decode_panel_time(const nlohmann::json& args) {
  // An absent or null panel is a success holding an empty optional, distinct from an Error.
  if (!args.is_object() || !args.contains(kPanelKey) || args[kPanelKey].is_null()) {
    return std::optional<PanelTime>{};
  }
  const nlohmann::json& panel = args[kPanelKey];
  if (!panel.is_object()) {
    return Error{invalid_args_message(kCommand, kPanelKey, "invalid type, expected an object")};
  }
  PanelTime time;
  // The pointers lead into `time`, so the loop fills it in place; `time` must not be moved before
  // the loop is done.
  const std::pair<const char*, std::string*> texts[] = {{"label", &time.label},
                                                        {"guide", &time.guide},
                                                        {"hours", &time.hours},
                                                        {"minutes", &time.minutes}};
  for (const auto& [key, field] : texts) {
    const std::string name = std::string(kPanelKey) + "." + key;
    const auto value = panel.find(key);
    if (value == panel.end() || !value->is_string()) {
      return Error{invalid_args_message(kCommand, name, "invalid type, expected a string")};
    }
    // The field's address picks the limit: 64 characters for label and guide, 8 for hours and
    // minutes.
    const bool whole = field == &time.label || field == &time.guide;
    *field = value->get<std::string>();
    if (auto reason =
            refused_text(*field, whole ? kPanelLabelMaxChars : kPanelPartMaxChars, false)) {
      return Error{invalid_args_message(kCommand, name, *reason)};
    }
  }
  // Only the label has to hold text; guide, hours and minutes may be empty strings.
  if (time.label.empty()) {
    return Error{invalid_args_message(kCommand, "panel.label", "invalid value: empty text")};
  }
  // Required like the texts: a panel without "half" is refused, with no default assumed.
  const auto half = panel.find("half");
  if (half == panel.end() || !half->is_boolean()) {
    return Error{invalid_args_message(kCommand, "panel.half", "invalid type, expected a boolean")};
  }
  time.half = half->get<bool>();
  return std::optional<PanelTime>{std::move(time)};
}

std::string tray_tooltip(const std::string& summary) {
  std::string tooltip = ZWC_PRODUCT_NAME;
  // The summary starts on its own line below the product name; an empty one leaves the name alone,
  // without a trailing line feed.
  if (!summary.empty()) tooltip += "\n" + summary;
  return tooltip;
}

void set_tray_summary(App& app, const std::string& summary, const std::optional<PanelTime>& panel) {
  (void)app.platform().tray.set_tooltip(tray_tooltip(summary));
  (void)app.platform().tray.set_panel_time(panel);
}

}  // namespace zwc
