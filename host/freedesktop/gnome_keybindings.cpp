/*
 * Finds, adds and removes the widget's entry in the list of custom shortcuts reached through a
 * CustomKeybindings store. The reading functions fetch the paths, load the entries through
 * read_all and pick out the widget's own with is_own_entry. Clashes are judged on binding_key's
 * normal form, so two spellings of one key compare equal. Adding writes the entry before listing
 * its path, while removing shortens the list before clearing entries, and a failed store call ends
 * the operation with its error.
 */
#include "freedesktop/gnome_keybindings.h"

#include <algorithm>
#include <cctype>

#include "freedesktop/shortcut_keys.h"

namespace zwc {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A name without an alias here is passed through in lower case, so two bindings that share an
// unfamiliar modifier still compare equal.
std::string modifier_name(std::string_view raw) {
  const std::string name = lower(raw);
  if (name == "primary" || name == "ctrl" || name == "ctl") return "control";
  if (name == "mod1") return "alt";
  if (name == "shft") return "shift";
  if (name == "mod4") return "super";
  return name;
}

// The leading space keeps the flag a separate word of the command; is_own_entry matches it too, so
// "x--toggle" is not taken for the widget's.
constexpr std::string_view kToggleSuffix = " --toggle";
// The installed command.
constexpr std::string_view kProgramName = "zephalo-world-clock";

// Characters GNOME's command parser takes literally outside quotes.
bool plain_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '_' ||
         c == '-' || c == '+' || c == ',' || c == ':' || c == '@' || c == '=';
}

}  // namespace

// Both sides of a comparison must go through this function. "<Primary><Alt>W" becomes
// "<alt><control>w", the same text as "<Alt><Ctrl>w".
std::string binding_key(std::string_view binding) {
  std::vector<std::string> modifiers;
  size_t i = 0;
  while (i < binding.size() && binding[i] == '<') {
    const size_t close = binding.find('>', i);
    // An unclosed '<' or an empty "<>" makes the whole binding count as holding no key.
    if (close == std::string_view::npos || close == i + 1) return {};
    modifiers.push_back(modifier_name(binding.substr(i + 1, close - i - 1)));
    i = close + 1;
  }
  const std::string key = lower(binding.substr(i));
  if (key.empty() || key == "disabled") return {};
  // Sorting comes first because unique drops only neighbouring equals: "<Ctrl><Alt><Primary>w"
  // would otherwise keep "control" twice.
  std::sort(modifiers.begin(), modifiers.end());
  modifiers.erase(std::unique(modifiers.begin(), modifiers.end()), modifiers.end());
  std::string out;
  for (const std::string& m : modifiers) out += '<' + m + '>';
  return out + key;
}

bool valid_entry_path(std::string_view path) {
  // The size test runs first: front() and back() need a non-empty view, and a lone "/" would pass
  // both as its own start and end.
  if (path.size() < 2 || path.front() != '/' || path.back() != '/') return false;
  return path.find("//") == std::string_view::npos;
}

std::string free_entry_path(const std::vector<std::string>& paths) {
  // Gaps are filled: with custom0 and custom2 listed, the result is custom1. The list is finite,
  // so some number is free.
  for (unsigned n = 0;; ++n) {
    std::string path = std::string(kGnomeKeybindingsFolder) + "custom" + std::to_string(n) + '/';
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) return path;
  }
}

// Both the product name and the command's ending must match, and something must stand before the
// suffix. The program path is left out of the test, so an entry made by a copy in another folder
// is still recognised.
bool is_own_entry(const CustomKeybinding& entry) {
  const std::string_view command = entry.command;
  return entry.name == ZWC_PRODUCT_NAME && command.size() > kToggleSuffix.size() &&
         command.substr(command.size() - kToggleSuffix.size()) == kToggleSuffix;
}

std::string toggle_command(const std::filesystem::path& executable, bool installed_on_path) {
  if (installed_on_path) return std::string(kProgramName) + std::string(kToggleSuffix);
  const std::string path = executable.string();
  if (!path.empty() && std::all_of(path.begin(), path.end(), plain_char)) {
    return path + std::string(kToggleSuffix);
  }
  std::string quoted = "'";
  for (char c : path) {
    if (c == '\'') {
      // A single quote cannot stand inside single quotes, so this closes the quoted part, adds an
      // escaped quote and opens a new part: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'" + std::string(kToggleSuffix);
}

namespace {

// The list with each readable entry; an entry at a path GNOME would not
// accept is left alone.
struct Listed {
  std::string path;
  CustomKeybinding entry;
};

Result<std::vector<Listed>> read_all(const CustomKeybindings& store,
                                     const std::vector<std::string>& paths) {
  std::vector<Listed> out;
  for (const std::string& path : paths) {
    if (!valid_entry_path(path)) continue;
    auto entry = store.entry(path);
    // One failed read fails the whole list, so callers do not decide about clashes or the widget's
    // entry from a partial list.
    if (!entry) return Error{entry.error()};
    out.push_back({path, std::move(entry.value())});
  }
  return out;
}

// The name of another entry on the widget's keys; empty when there is none
// or when the widget's own entry is listed already.
std::string clash_in(const std::vector<Listed>& listed) {
  const std::string keys = binding_key(gnome_binding(kWidgetShortcut));
  // This pass must finish before the clash search, since the widget's entry may stand behind
  // another entry with the same keys.
  for (const Listed& l : listed) {
    if (is_own_entry(l.entry)) return {};
  }
  for (const Listed& l : listed) {
    // The path stands in for a missing name because callers read an empty result as "no clash".
    if (binding_key(l.entry.binding) == keys) return l.entry.name.empty() ? l.path : l.entry.name;
  }
  return {};
}

}  // namespace

Result<std::string> gnome_shortcut_clash(const CustomKeybindings& store) {
  auto paths = store.paths();
  if (!paths) return Error{paths.error()};
  auto listed = read_all(store, paths.value());
  if (!listed) return Error{listed.error()};
  return clash_in(listed.value());
}

Result<bool> gnome_shortcut_added(const CustomKeybindings& store) {
  auto paths = store.paths();
  if (!paths) return Error{paths.error()};
  auto listed = read_all(store, paths.value());
  if (!listed) return Error{listed.error()};
  return std::any_of(listed.value().begin(), listed.value().end(),
                     [](const Listed& l) { return is_own_entry(l.entry); });
}

Result<std::optional<std::string>> gnome_shortcut_keys(const CustomKeybindings& store) {
  auto paths = store.paths();
  if (!paths) return Error{paths.error()};
  auto listed = read_all(store, paths.value());
  if (!listed) return Error{listed.error()};
  for (const Listed& l : listed.value()) {
    if (is_own_entry(l.entry))
      return std::optional<std::string>(gnome_binding_keys(l.entry.binding));
  }
  return std::optional<std::string>();
}

Status add_gnome_shortcut(CustomKeybindings& store, const std::string& command) {
  auto paths = store.paths();
  if (!paths) return Error{paths.error()};
  auto listed = read_all(store, paths.value());
  if (!listed) return Error{listed.error()};
  for (const Listed& l : listed.value()) {
    if (is_own_entry(l.entry)) return {};
  }
  if (const std::string name = clash_in(listed.value()); !name.empty()) {
    return Error{shortcut_keys(kWidgetShortcut) + " is already used by the custom shortcut \"" +
                 name + "\" in GNOME Settings; nothing was changed"};
  }
  const std::string path = free_entry_path(paths.value());
  // The entry is written while its path is still unlisted; a failure here returns with the list of
  // paths as it was.
  if (Status written =
          store.write_entry(path, {ZWC_PRODUCT_NAME, command, gnome_binding(kWidgetShortcut)});
      !written) {
    return written;
  }
  // The new list starts from the stored paths, not from the entries read, so paths that read_all
  // skipped stay in it.
  std::vector<std::string> next = paths.value();
  next.push_back(path);
  return store.set_paths(next);
}

Status remove_gnome_shortcut(CustomKeybindings& store) {
  auto paths = store.paths();
  if (!paths) return Error{paths.error()};
  std::vector<std::string> kept;
  std::vector<std::string> own;
  // A path that fails valid_entry_path is not read and counts as someone else's, so it ends up in
  // the kept list.
  for (const std::string& path : paths.value()) {
    bool mine = false;
    if (valid_entry_path(path)) {
      auto entry = store.entry(path);
      if (!entry) return Error{entry.error()};
      mine = is_own_entry(entry.value());
    }
    (mine ? own : kept).push_back(path);
  }
  // Without an entry of the widget's, the list is not written at all.
  if (own.empty()) return {};
  // Unlisting comes first: if it fails, no entry has been cleared, so the stored list does not
  // point at emptied ones.
  if (Status listed = store.set_paths(kept); !listed) return listed;
  for (const std::string& path : own) {
    if (Status cleared = store.clear_entry(path); !cleared) return cleared;
  }
  return {};
}

}  // namespace zwc
