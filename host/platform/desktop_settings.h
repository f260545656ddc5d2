// The desktop's own appearance and accessibility settings, as the desktop's
// settings service reports them (on Linux the freedesktop Settings portal).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace zwc {

// A setting's value as far as the widget reads them: the appearance keys are
// unsigned numbers, an animation switch a boolean, an animation speed a factor.
using DesktopSettingValue = std::variant<std::monostate, uint32_t, bool, double>;

struct DesktopSettingKey {
  std::string space;
  std::string key;
};

// Called with each setting once it is known and again whenever it changes.
using DesktopSettingHandler = std::function<void(const std::string& space, const std::string& key,
                                                 const DesktopSettingValue& value)>;

class DesktopSettings {
 public:
  virtual ~DesktopSettings() = default;
  // Follows `keys`: the handler hears each value once it is read and every
  // change after. Without the desktop's service it never hears anything.
  virtual void start(std::vector<DesktopSettingKey> keys, DesktopSettingHandler handler) = 0;
};

}  // namespace zwc
