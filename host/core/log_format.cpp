/*
 * Builds the log texts by plain concatenation, the rectangle from the renderings of its position
 * and size. render_result in the header picks the render overload by type, so a new type needs its
 * own overload before its results can be logged.
 */
#include "core/log_format.h"

#include <array>
#include <charconv>

namespace zwc {

std::string format_number(double value) {
  // Fixed notation of a double needs at most about 310 digits before the
  // point plus the shortest fraction; 400 leaves room for both.
  std::array<char, 400> buffer{};
  // With no precision given, to_chars writes the shortest digits that read back as the same value.
  auto [end, ec] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (ec != std::errc()) return "NaN";
  return std::string(buffer.data(), end);
}

std::string render(const PhysicalPosition& position) {
  return "PhysicalPosition { x: " + std::to_string(position.x) +
         ", y: " + std::to_string(position.y) + " }";
}

std::string render(const PhysicalSize& size) {
  return "PhysicalSize { width: " + std::to_string(size.width) +
         ", height: " + std::to_string(size.height) + " }";
}

std::string render(const PhysicalRect& rect) {
  return "PhysicalRect { position: " + render(rect.position) + ", size: " + render(rect.size) +
         " }";
}

std::string render_optional(const std::optional<int32_t>& value) {
  if (!value) return "None";
  return "Some(" + std::to_string(*value) + ")";
}

std::string render_optional_name(const std::optional<std::string>& name) {
  if (!name) return "None";
  std::string out = "Some(\"";
  for (char c : *name) {
    // Keeps the closing quote unambiguous: a"b becomes Some("a\"b"). Other characters, line breaks
    // included, pass through unchanged.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += "\")";
  return out;
}

}  // namespace zwc
