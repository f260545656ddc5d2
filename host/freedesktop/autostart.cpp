/*
 * Treats the desktop entry file as the whole record of launch at login: enabling writes it,
 * disabling removes it, and the state is read by parsing it. On the way out, the executable's path
 * is quoted, placed in the entry text and written by atomic replacement. On the way in, a missing
 * file means off, and a present one is on unless its keys say otherwise.
 */
#include "freedesktop/autostart.h"

#include <system_error>

#include "freedesktop/atomic_file.h"

namespace zwc {
namespace fs = std::filesystem;

namespace {

// Characters that force an Exec argument into double quotes.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";

// Characters escaped with a backslash inside a quoted Exec argument.
bool needs_quote_escape(char c) { return c == '"' || c == '`' || c == '$' || c == '\\'; }

// The general string escapes of a desktop entry value, applied after quoting.
std::string escape_string_value(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  // Blank text has to return here, because substr with npos as its start would throw.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string desktop_exec_quote(std::string_view path) {
  const bool quote = path.find_first_of(kReserved) != std::string_view::npos;
  std::string argument = quote ? "\"" : "";
  for (char c : path) {
    // '%' alone does not call for quotes: /a%b becomes /a%%b.
    if (c == '%') {
      argument += "%%";
      continue;
    }
    if (quote && needs_quote_escape(c)) argument += '\\';
    argument += c;
  }
  if (quote) argument += '"';
  // The backslashes added by quoting are themselves doubled here: /a$b becomes "/a\$b" and then
  // "/a\\$b" in the file.
  return escape_string_value(argument);
}

std::string autostart_entry(const fs::path& executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" ZWC_PRODUCT_NAME
         "\n"
         "Exec=" +
         desktop_exec_quote(executable.string()) + "\n";
}

bool autostart_enabled(std::string_view entry_text) {
  bool in_main_group = false;
  bool hidden = false;
  bool gnome_off = false;
  while (!entry_text.empty()) {
    const auto end = entry_text.find('\n');
    const std::string_view line = trim(entry_text.substr(0, end));
    // The last line may lack a newline. Then npos + 1 would wrap to 0 and the loop would parse the
    // same text forever, so the view is emptied instead.
    entry_text = end == std::string_view::npos ? std::string_view{} : entry_text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      in_main_group = line == "[Desktop Entry]";
      continue;
    }
    const auto eq = line.find('=');
    if (!in_main_group || eq == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, eq));
    const std::string_view value = trim(line.substr(eq + 1));
    // The last assignment of a key is the one that counts.
    if (key == "Hidden") hidden = value == "true";
    // Only the exact lower-case value counts, so "False" leaves the entry on.
    if (key == "X-GNOME-Autostart-enabled") gnome_off = value == "false";
  }
  // Both flags start false, so an entry with neither key counts as enabled.
  return !hidden && !gnome_off;
}

XdgAutostart::XdgAutostart(fs::path autostart_folder, fs::path executable)
    : entry_path_(std::move(autostart_folder) / (std::string(ZWC_APP_ID) + ".desktop")),
      executable_(std::move(executable)) {}

Result<bool> XdgAutostart::is_enabled() {
  std::error_code ec;
  // exists returns false both for an absent file and for a failed query; only the failed query
  // leaves ec set.
  if (!fs::exists(entry_path_, ec)) {
    if (ec) return Error{ec.message()};
    return false;
  }
  std::string text;
  if (!read_whole_file(entry_path_, text)) return Error{"the autostart entry cannot be read"};
  return autostart_enabled(text);
}

Status XdgAutostart::enable() {
  if (executable_.empty()) return Error{"the program's own path is unknown"};
  // The entry is rewritten whole, so an earlier Hidden=true does not survive enabling.
  if (!replace_file_atomically(entry_path_, autostart_entry(executable_))) {
    return Error{"the autostart entry cannot be written"};
  }
  return {};
}

Status XdgAutostart::disable() {
  std::error_code ec;
  // Removing a file that is not there sets no error, so disabling twice succeeds.
  fs::remove(entry_path_, ec);
  if (ec) return Error{ec.message()};
  return {};
}

}  // namespace zwc
