// Reading JSON that comes from outside the program (files, the page, another
// launch) within bounds. A value nested deeper than the bound would overflow
// the stack of every later copy, comparison or dump of it, and a file or
// string larger than any the program writes is not one of its own; both are
// caught while parsing, before any copy is made.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace zwc {

struct JsonBounds {
  std::size_t max_depth;   // containers inside containers, the outermost counting 1
  std::size_t max_bytes;   // the whole text
  std::size_t max_string;  // bytes of any one string or member name
};

// Host files and page records: a few levels deep, strings of a few words.
inline constexpr JsonBounds kStoredJsonBounds{64, 16u << 20, 4096};
// A command's arguments and a launch's message.
inline constexpr JsonBounds kMessageJsonBounds{64, 4u << 20, 64u << 10};

// The value, or a discarded one (is_discarded()) when the text is not JSON
// or breaks a bound anywhere.
nlohmann::json parse_bounded_json(std::string_view text, const JsonBounds& bounds);

// The value with every part that breaks a bound left out (a string too
// long, or a container nested too deep, is skipped as if it were never
// there; the containers around it are kept), or a discarded value when
// the text is not JSON, is larger than max_bytes or is itself out of bounds.
// `pruned` says whether anything was left out.
nlohmann::json parse_pruned_json(std::string_view text, const JsonBounds& bounds, bool& pruned);

}  // namespace zwc
