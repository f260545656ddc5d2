/*
 * Checks the summary text sent by the page and puts it into the tray tooltip under the product
 * name. Decoding walks the text one code point at a time, refusing control characters and counting
 * the rest. The setter does no checking of its own, so a caller has to decode first.
 */
#include "core/tray_summary.h"

#include <cstdio>

#include "core/command_args.h"
#include "core/utf8.h"

namespace zwc {
namespace {

constexpr const char* kCommand = "set_tray_summary";
constexpr const char* kKey = "text";

// C0 controls but the line feed, DEL and the C1 controls.
bool is_refused_control(char32_t c) { return (c < 0x20 && c != U'\n') || (c >= 0x7F && c <= 0x9F); }

std::string code_point_name(char32_t c) {
  char name[16];
  // The longest code point, U+10FFFF, takes eight characters and the terminator, well within the
  // buffer; a tab gives "U+0009".
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

}  // namespace

Result<std::string> decode_tray_summary(const nlohmann::json& args) {
  auto text = required_string(args, kCommand, kKey);
  if (!text) return text;
  const std::string& value = text.value();
  size_t count = 0;
  for (size_t at = 0; at < value.size();) {
    // JSON text reaches the host as well-formed UTF-8; a stray byte counts
    // as a character of its own.
    const std::optional<char32_t> decoded = decode_code_point(value, at);
    // A failed decode leaves the position where it was, so without this step the loop would not
    // end.
    if (!decoded) ++at;
    const char32_t c = decoded.value_or(U'\uFFFD');
    if (is_refused_control(c)) {
      return Error{invalid_args_message(
          kCommand, kKey,
          "invalid value: control character " + code_point_name(c) +
              ", expected text without control characters other than line feeds")};
    }
    ++count;
  }
  // The limit counts code points, not bytes: 400 two-byte letters take 800 bytes and pass. It is
  // tested after the loop, so a control character is reported ahead of an excessive length.
  if (count > kTraySummaryMaxChars) {
    return Error{invalid_args_message(kCommand, kKey,
                                      "invalid length " + std::to_string(count) +
                                          ", expected at most " +
                                          std::to_string(kTraySummaryMaxChars) + " characters")};
  }
  return text;
}

std::string tray_tooltip(const std::string& summary) {
  std::string tooltip = ZWC_PRODUCT_NAME;
  if (!summary.empty()) tooltip += "\n" + summary;
  return tooltip;
}

void set_tray_summary(App& app, const std::string& summary) {
  (void)app.platform().tray.set_tooltip(tray_tooltip(summary));
}

}  // namespace zwc
