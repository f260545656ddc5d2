/*
 * Spells a shortcut for the user, for GNOME and for the portal, and turns a GNOME binding back
 * into readable text. One table of modifiers drives both directions: the three writers share one
 * loop and differ in the column, separator and letter case they pass, and the reader collects
 * modifier bits first and then prints them in table order.
 */
#include "freedesktop/shortcut_keys.h"

#include <cctype>

namespace zwc {
namespace {

struct ModifierNames {
  Modifier modifier;
  const char* keys;    // as the user reads it
  const char* gnome;   // in a GNOME binding
  const char* portal;  // in the portal's trigger
};

// In the order the key text lists them.
constexpr ModifierNames kModifiers[] = {
    {kModControl, "Ctrl", "<Control>", "CTRL+"},
    {kModAlt, "Alt", "<Alt>", "ALT+"},
    {kModShift, "Shift", "<Shift>", "SHIFT+"},
    {kModSuper, "Meta", "<Super>", "LOGO+"},
};

char key_letter(PhysicalKey key) {
  switch (key) {
    case PhysicalKey::kW:
      return 'w';
  }
  return 'w';
}

// The separator follows each modifier, the last one included, so the key can be appended directly:
// Control and Alt with W give "Ctrl+Alt+W". The portal column carries its own "+", which is why
// that caller passes an empty separator.
template <typename Name>
std::string spelled(const Shortcut& shortcut, Name name, const char* separator, bool upper_key) {
  std::string text;
  for (const ModifierNames& m : kModifiers) {
    if (shortcut.modifiers & m.modifier) text += name(m) + std::string(separator);
  }
  const char letter = key_letter(shortcut.key);
  return text + static_cast<char>(upper_key ? std::toupper(letter) : letter);
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A GNOME modifier's bit; 0 for one the widget does not name.
uint32_t gnome_modifier(std::string_view raw) {
  // The 0 returned at the end is free to mean "unknown" because it sets no modifier bit.
  const std::string name = lower(raw);
  if (name == "control" || name == "primary" || name == "ctrl" || name == "ctl") return kModControl;
  if (name == "alt" || name == "mod1") return kModAlt;
  if (name == "shift" || name == "shft") return kModShift;
  if (name == "super" || name == "mod4" || name == "meta") return kModSuper;
  return 0;
}

}  // namespace

std::string shortcut_keys(const Shortcut& shortcut) {
  return spelled(
      shortcut, [](const ModifierNames& m) { return std::string(m.keys); }, "+", true);
}

std::string gnome_binding(const Shortcut& shortcut) {
  return spelled(
      shortcut, [](const ModifierNames& m) { return std::string(m.gnome); }, "", false);
}

std::string portal_trigger(const Shortcut& shortcut) {
  return spelled(
      shortcut, [](const ModifierNames& m) { return std::string(m.portal); }, "", false);
}

// The order and repeats of known modifiers in the binding do not matter, as they end up as bits.
// "<Mod1><Hyper><Ctrl>x" reads "Ctrl+Alt+Hyper+X".
std::string gnome_binding_keys(std::string_view binding) {
  uint32_t modifiers = 0;
  std::string unknown;
  size_t i = 0;
  while (i < binding.size() && binding[i] == '<') {
    const size_t close = binding.find('>', i);
    if (close == std::string_view::npos || close == i + 1) return {};
    const std::string_view name = binding.substr(i + 1, close - i - 1);
    const uint32_t bit = gnome_modifier(name);
    // An unknown modifier keeps its own spelling and is shown after the known ones, so the user
    // still sees that the binding needs it.
    if (bit == 0) unknown += std::string(name) + "+";
    modifiers |= bit;
    i = close + 1;
  }
  std::string key(binding.substr(i));
  if (key.empty() || lower(key) == "disabled") return {};
  // A letter reads in capitals, as on the key; named keys keep their name.
  if (key.size() == 1) key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
  std::string text;
  for (const ModifierNames& m : kModifiers) {
    if (modifiers & m.modifier) text += std::string(m.keys) + "+";
  }
  return text + unknown + key;
}

}  // namespace zwc
