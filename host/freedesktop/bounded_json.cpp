#include "freedesktop/bounded_json.h"

namespace zwc {
namespace {

using json = nlohmann::json;
using Event = json::parse_event_t;

// Whether the parsed part breaks a bound. The parser reports a container's
// start and end at the depth of the container that holds it; a container
// refused at its start keeps nothing inside, and refused at its end is
// left out of its own container.
bool out_of_bounds(const JsonBounds& bounds, int depth, Event event, const json& parsed) {
  switch (event) {
    case Event::object_start:
    case Event::array_start:
    case Event::object_end:
    case Event::array_end:
      return static_cast<std::size_t>(depth) >= bounds.max_depth;
    case Event::key:
    case Event::value:
      return parsed.is_string() && parsed.get_ref<const std::string&>().size() > bounds.max_string;
    default:
      return false;
  }
}

// The parser leaves a refused member or element in place as a discarded
// value; the value is within the depth bound, so this recursion is too.
void drop_discarded(json& value) {
  if (!value.is_structured()) return;
  for (auto it = value.begin(); it != value.end();) {
    if (it->is_discarded()) {
      it = value.erase(it);
    } else {
      drop_discarded(*it);
      ++it;
    }
  }
}

}  // namespace

json parse_bounded_json(std::string_view text, const JsonBounds& bounds) {
  if (text.size() > bounds.max_bytes) return json(json::value_t::discarded);
  bool broken = false;
  json value = json::parse(
      text,
      [&](int depth, Event event, json& parsed) {
        if (broken || out_of_bounds(bounds, depth, event, parsed)) broken = true;
        // Nothing more is kept once a bound is broken: the rest is only read.
        return !broken;
      },
      /*allow_exceptions=*/false);
  if (broken) return json(json::value_t::discarded);
  return value;
}

json parse_pruned_json(std::string_view text, const JsonBounds& bounds, bool& pruned) {
  pruned = false;
  if (text.size() > bounds.max_bytes) return json(json::value_t::discarded);
  bool top_broken = false;
  json value = json::parse(
      text,
      [&](int depth, Event event, json& parsed) {
        if (!out_of_bounds(bounds, depth, event, parsed)) return true;
        pruned = true;
        if (depth == 0 && event != Event::key) top_broken = true;
        return false;
      },
      /*allow_exceptions=*/false);
  if (top_broken || value.is_discarded()) return json(json::value_t::discarded);
  drop_discarded(value);
  return value;
}

}  // namespace zwc
