// The widget's entry among GNOME's custom keyboard shortcuts: a key that runs
// the program with --toggle, for GNOME sessions where the widget cannot hold
// a global key itself. The settings live behind CustomKeybindings; what is
// decided here (which entry is the widget's, which keys clash, where a new
// entry goes) is plain text work.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keybindings.h"

namespace zwc {

// Where GNOME keeps its custom shortcuts, each at "<folder>customN/".
inline constexpr const char* kGnomeKeybindingsFolder =
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";

// A binding in one spelling per key: the modifiers by their usual name
// ("<Primary>" and "<Ctrl>" are "control", "<Mod1>" is "alt"), lower case,
// sorted, then the key in lower case. Empty when the binding holds no key
// (GNOME's way to switch an entry off) or is not a binding at all.
std::string binding_key(std::string_view binding);

// A path GNOME's settings accept for an entry: absolute, ending in '/', no
// empty segment.
bool valid_entry_path(std::string_view path);

// The first "<folder>customN/" not in the list.
std::string free_entry_path(const std::vector<std::string>& paths);

// The widget's own entry, whatever program path its command names.
bool is_own_entry(const CustomKeybinding& entry);

// The command the entry runs: the plain program name when it is installed
// on the search path (any copy of the program reaches the running widget
// through the one-instance channel), else this executable's absolute path,
// quoted for GNOME's command parser when it needs it.
std::string toggle_command(const std::filesystem::path& executable, bool installed_on_path);

// Whether the widget's entry is in the list.
Result<bool> gnome_shortcut_added(const CustomKeybindings& store);

// The keys of the widget's entry as the user reads them (empty when it holds
// none); none when the entry is not in the list.
Result<std::optional<std::string>> gnome_shortcut_keys(const CustomKeybindings& store);

// The name (else the path) of another entry that uses the widget's keys;
// empty when none does or the widget's entry is there already.
Result<std::string> gnome_shortcut_clash(const CustomKeybindings& store);

// Adds the widget's entry at a free path and appends it to the list; nothing
// to do when it is there already. When another entry already uses the keys,
// fails with a message naming it and changes nothing.
Status add_gnome_shortcut(CustomKeybindings& store, const std::string& command);

// Takes the widget's entries out of the list and clears them; the others and
// their order stay as they are.
Status remove_gnome_shortcut(CustomKeybindings& store);

}  // namespace zwc
