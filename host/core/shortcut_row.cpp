#include "core/shortcut_row.h"

#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "core/hotkey_handlers.h"
#include "core/translations.h"
#include "freedesktop/gnome_keybindings.h"
#include "freedesktop/shortcut_keys.h"

namespace zwc {
namespace {

// The entries of a colon-separated list (XDG_CURRENT_DESKTOP, PATH), empty ones included.
std::vector<std::string> colon_list(const std::string& list) {
  std::vector<std::string> entries;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    entries.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

// XDG_CURRENT_DESKTOP is a colon-separated list ("ubuntu:GNOME").
bool on_gnome(const Environment& environment) {
  for (std::string name : colon_list(environment.get_env("XDG_CURRENT_DESKTOP").value_or(""))) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "gnome") return true;
  }
  return false;
}

// Whether PATH finds an executable named like the installed program.
bool installed_on_path(const Environment& environment) {
  for (const std::string& dir : colon_list(environment.get_env("PATH").value_or(""))) {
    if (dir.empty() || dir.front() != '/') continue;
    std::error_code error;
    const auto status = std::filesystem::status(dir + "/zephalo-world-clock", error);
    using std::filesystem::perms;
    if (!error && std::filesystem::is_regular_file(status) &&
        (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) !=
            perms::none) {
      return true;
    }
  }
  return false;
}

const char* row_name(ShortcutRow row) {
  switch (row) {
    case ShortcutRow::kGnome:
      return "gnome";
    case ShortcutRow::kHint:
      return "hint";
    default:
      return "none";
  }
}

// What went wrong, in the user's language; the log keeps the details.
std::string failure_message(const App& app, const CustomKeybindings& store) {
  const Translations& tr = app.translations();
  if (!store.paths()) return tr.get(N_("GNOME's keyboard settings are not installed"));
  const Result<std::string> clash = gnome_shortcut_clash(store);
  if (clash && !clash.value().empty()) {
    // TRANSLATORS: {keys} is "Ctrl+Alt+Shift+W"; {name} is the name the user
    // gave another custom shortcut in GNOME Settings.
    const std::string text = tr.get(
        N_("{keys} is already used by the custom shortcut \"{name}\" in GNOME Settings; nothing "
           "was changed"));
    return fill(fill(text, "keys", shortcut_keys(kWidgetShortcut)), "name", clash.value());
  }
  return tr.get(N_("GNOME's keyboard settings could not be changed (locked down?)"));
}

}  // namespace

ShortcutRow shortcut_row(App& app) {
  if (on_gnome(app.platform().environment)) return ShortcutRow::kGnome;
  return app.platform().hotkey.reaches_everywhere() ? ShortcutRow::kNone : ShortcutRow::kHint;
}

std::string run_shortcut_action(App& app, ShortcutAction action) {
  const Environment& environment = app.platform().environment;
  const ShortcutRow row = shortcut_row(app);
  const std::string command =
      toggle_command(environment.executable_path().value_or("zephalo-world-clock"),
                     installed_on_path(environment));
  nlohmann::ordered_json report;
  report["row"] = row_name(row);
  report["command"] = command;
  report["added"] = false;
  report["message"] = "";
  // A program path need not be UTF-8; the few bytes that are not become U+FFFD.
  const auto text = [&report] {
    return report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  if (row != ShortcutRow::kGnome) return text();

  CustomKeybindings& store = app.platform().keybindings;
  Status done;
  if (action == ShortcutAction::kAdd) done = add_gnome_shortcut(store, command);
  if (action == ShortcutAction::kRemove) done = remove_gnome_shortcut(store);
  // The page shows the keys of the entry as soon as it is there.
  if (action != ShortcutAction::kGet) follow_hotkey_keys(app);
  if (!done) {
    report["message"] = failure_message(app, store);
    app.log().write("shortcut: " + done.error());
  }
  const Result<bool> added = gnome_shortcut_added(store);
  if (added) {
    report["added"] = added.value();
  } else if (done) {
    report["message"] = failure_message(app, store);
    app.log().write("shortcut: " + added.error());
  }
  return text();
}

}  // namespace zwc
