// Feeds arbitrary bytes to the preferences decoder. Beyond crashes and
// sanitizer findings it checks that whatever the decoder accepts is a
// well-formed record that a plain JSON parser reads the same way, and that
// saving and reading it back gives the same record.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/prefs.h"

namespace {

using nlohmann::json;

std::optional<int32_t> coordinate(const json& value) {
  if (value.is_null()) return std::nullopt;
  return value.get<int32_t>();
}

// The record as a DOM parser sees it; only called for accepted input.
zwc::Prefs reference_decode(const json& doc) {
  if (doc.is_array()) {
    return {coordinate(doc.at(0)), coordinate(doc.at(1)), doc.at(2).get<bool>()};
  }
  zwc::Prefs p;
  if (doc.contains("px")) p.px = coordinate(doc["px"]);
  if (doc.contains("py")) p.py = coordinate(doc["py"]);
  p.always_on_top = doc.at("always_on_top").get<bool>();
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const zwc::Prefs decoded = zwc::decode_prefs(bytes);
  if (zwc::decode_prefs(zwc::encode_prefs(decoded)) != decoded) std::abort();

  if (decoded == zwc::Prefs{}) return 0;  // defaults: nothing more to compare
  const json doc = json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) std::abort();  // accepted text that is not JSON
  if (reference_decode(doc) != decoded) std::abort();
  return 0;
}
