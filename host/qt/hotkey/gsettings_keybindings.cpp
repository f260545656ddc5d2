/*
 * Reads and changes GNOME's list of custom shortcuts and the single entries it points to. Each
 * method gets its settings from open(), directly for the list or through open_entry() for an
 * entry, and the writing ones finish in synced(). The list and the entries are stored apart:
 * write_entry() does not add a path to the list and clear_entry() does not remove one, so a caller
 * that wants both also calls set_paths().
 */
#include "qt/hotkey/gsettings_keybindings.h"

#include <gio/gio.h>

#include <memory>

#include "freedesktop/gnome_keybindings.h"

namespace zwc::qt {
namespace {

constexpr char kListSchema[] = "org.gnome.settings-daemon.plugins.media-keys";
constexpr char kListKey[] = "custom-keybindings";
constexpr char kEntrySchema[] = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
// The order counts: entry() reads the keys by index and fills CustomKeybinding by position.
constexpr const char* kEntryKeys[] = {"name", "command", "binding"};

// A schema is not a GObject and has its own unref function, so the deleter has one overload for
// each type.
struct Unref {
  void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
  void operator()(GSettings* settings) const { g_object_unref(settings); }
};
using SchemaPtr = std::unique_ptr<GSettingsSchema, Unref>;
using SettingsPtr = std::unique_ptr<GSettings, Unref>;

Error missing_schema(const char* id) {
  return {std::string("GNOME's keyboard settings are not installed (no settings schema ") + id +
          ")"};
}

// The settings of a schema, at a path for a relocatable one; GIO aborts on a
// schema it lacks or a key the schema does not have, so both are checked first.
Result<SettingsPtr> open(const char* id, const char* path,
                         std::initializer_list<const char*> keys) {
  // The default source is borrowed and is null when no schemas are installed at all. The schema
  // looked up from it is a reference of our own, hence SchemaPtr; TRUE searches the parent sources
  // too.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return missing_schema(id);
  SchemaPtr schema(g_settings_schema_source_lookup(source, id, TRUE));
  if (!schema) return missing_schema(id);
  for (const char* key : keys) {
    if (!g_settings_schema_has_key(schema.get(), key)) return missing_schema(id);
  }
  // A relocatable schema has no path of its own and needs one from the caller; a fixed one must
  // not get another. The entry schema with a path and the list schema with nullptr pass; a mix of
  // the two is turned down here, before GIO sees it.
  const bool relocatable = g_settings_schema_get_path(schema.get()) == nullptr;
  if (relocatable != (path != nullptr)) return missing_schema(id);
  return SettingsPtr(g_settings_new_full(schema.get(), nullptr, path));
}

Result<SettingsPtr> open_entry(const std::string& path) {
  // GIO takes a malformed path for a programming error, so it is checked before it gets there.
  if (!valid_entry_path(path)) return Error{"not a settings path: " + path};
  return open(kEntrySchema, path.c_str(), {kEntryKeys[0], kEntryKeys[1], kEntryKeys[2]});
}

// Writes reach the backend (dconf, or a key file) before the answer goes back.
Status synced(bool written) {
  // A GSettings setter returns false when the key is not writable, as under an administrator's
  // lock.
  if (!written) return Error{"GNOME's keyboard settings could not be changed (locked down?)"};
  g_settings_sync();
  return {};
}

}  // namespace

Result<std::vector<std::string>> GSettingsKeybindings::paths() const {
  auto settings = open(kListSchema, nullptr, {kListKey});
  if (!settings) return Error{settings.error()};
  // The array and its strings belong to the caller, so they are copied out in list order and then
  // freed together.
  gchar** list = g_settings_get_strv(settings.value().get(), kListKey);
  std::vector<std::string> out;
  for (gchar** p = list; p && *p; ++p) out.emplace_back(*p);
  g_strfreev(list);
  return out;
}

// For a path where nothing is stored, GSettings answers with the schema's defaults, so success
// here does not prove that the entry was ever written.
Result<CustomKeybinding> GSettingsKeybindings::entry(const std::string& path) const {
  auto settings = open_entry(path);
  if (!settings) return Error{settings.error()};
  std::string fields[3];
  for (int i = 0; i < 3; ++i) {
    gchar* text = g_settings_get_string(settings.value().get(), kEntryKeys[i]);
    fields[i] = text ? text : "";
    g_free(text);
  }
  return CustomKeybinding{fields[0], fields[1], fields[2]};
}

Status GSettingsKeybindings::write_entry(const std::string& path, const CustomKeybinding& entry) {
  auto settings = open_entry(path);
  if (!settings) return Error{settings.error()};
  GSettings* s = settings.value().get();
  // One change for the desktop to see, not three.
  g_settings_delay(s);
  bool written = g_settings_set_string(s, "name", entry.name.c_str());
  // The setter stands to the left of && so that it runs even after an earlier one failed; written
  // stays true only if all three took their value.
  written = g_settings_set_string(s, "command", entry.command.c_str()) && written;
  written = g_settings_set_string(s, "binding", entry.binding.c_str()) && written;
  if (written) {
    // Delayed changes live in this settings object alone and would be lost with it on return, so
    // they are applied here, before synced() waits for the backend.
    g_settings_apply(s);
  } else {
    g_settings_revert(s);
  }
  return synced(written);
}

Status GSettingsKeybindings::clear_entry(const std::string& path) {
  auto settings = open_entry(path);
  if (!settings) return Error{settings.error()};
  // A reset returns no result, which is why synced() is simply given true.
  for (const char* key : kEntryKeys) g_settings_reset(settings.value().get(), key);
  return synced(true);
}

// Replaces the whole list, so a caller that adds or removes one path has to pass the others along
// as well.
Status GSettingsKeybindings::set_paths(const std::vector<std::string>& paths) {
  auto settings = open(kListSchema, nullptr, {kListKey});
  if (!settings) return Error{settings.error()};
  std::vector<const gchar*> list;
  for (const std::string& p : paths) list.push_back(p.c_str());
  // The array holds borrowed pointers into paths and must end in null. With no paths it is just
  // that null, which stores an empty list.
  list.push_back(nullptr);
  return synced(g_settings_set_strv(settings.value().get(), kListKey, list.data()));
}

}  // namespace zwc::qt
