#include "core/prefs.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "core/utf8.h"
#include "freedesktop/atomic_file.h"
#include "freedesktop/bounded_json.h"

namespace zwc {
namespace {

using json = nlohmann::json;

// Streams the parser's events into a Prefs. Accepts one object (members in
// any order, unknown ones skipped whatever they hold, known ones at most
// once, "always_on_top" required) or an array [px, py, always_on_top].
// Returning false stops the parse, which then counts as a damaged file.
class PrefsReader : public nlohmann::json_sax<json> {
 public:
  bool complete() const { return finished_; }
  const Prefs& prefs() const { return prefs_; }

  bool null() override { return member_value(Value::kNull, 0); }
  bool boolean(bool value) override {
    return member_value(value ? Value::kTrue : Value::kFalse, 0);
  }
  bool number_integer(number_integer_t value) override {
    return member_value(Value::kInteger, value);
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (value > static_cast<number_unsigned_t>(std::numeric_limits<int32_t>::max())) {
      return member_value(Value::kOther, 0);
    }
    return member_value(Value::kInteger, static_cast<int64_t>(value));
  }
  bool number_float(number_float_t, const string_t&) override {
    return member_value(Value::kOther, 0);
  }
  bool string(string_t&) override { return member_value(Value::kOther, 0); }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return open(Shape::kObject); }
  bool start_array(std::size_t) override { return open(Shape::kArray); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& name) override {
    if (name.size() > kStoredJsonBounds.max_string) return false;
    if (depth_ == 1) key_ = name;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  enum class Shape { kNone, kObject, kArray };
  enum class Value { kNull, kTrue, kFalse, kInteger, kOther };
  enum Field { kPx, kPy, kOnTop, kUnknown };

  Field field_for_member() const {
    if (shape_ == Shape::kArray) {
      if (index_ == 0) return kPx;
      if (index_ == 1) return kPy;
      return kOnTop;
    }
    if (key_ == "px") return kPx;
    if (key_ == "py") return kPy;
    if (key_ == "always_on_top") return kOnTop;
    return kUnknown;
  }

  // A value directly inside the top-level container (or the top-level value
  // itself, which must be a container).
  bool member_value(Value kind, int64_t number) {
    if (depth_ == 0) return false;
    if (depth_ > 1) return true;  // inside a skipped unknown member
    if (shape_ == Shape::kArray && index_ >= 3) return false;
    const Field field = field_for_member();
    ++index_;
    if (field == kUnknown) return true;
    if (seen_[field]) return false;
    seen_[field] = true;
    if (field == kOnTop) {
      if (kind != Value::kTrue && kind != Value::kFalse) return false;
      prefs_.always_on_top = kind == Value::kTrue;
      return true;
    }
    return assign_coordinate(field == kPx ? prefs_.px : prefs_.py, kind, number);
  }

  static bool assign_coordinate(std::optional<int32_t>& target, Value kind, int64_t number) {
    if (kind == Value::kNull) return true;
    if (kind != Value::kInteger) return false;
    if (number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
      return false;
    }
    target = static_cast<int32_t>(number);
    return true;
  }

  bool open(Shape shape) {
    if (depth_ == 0) {
      shape_ = shape;
    } else if (depth_ == 1) {
      // A container as a member value: only unknown members may hold one.
      if (shape_ == Shape::kArray || field_for_member() != kUnknown) return false;
      ++index_;
    }
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    if (depth_ > 0) return true;
    finished_ = shape_ == Shape::kArray ? index_ == 3 : seen_[kOnTop];
    return finished_;
  }

  Prefs prefs_;
  Shape shape_ = Shape::kNone;
  std::size_t depth_ = 0;
  std::size_t index_ = 0;
  std::string key_;
  bool seen_[3] = {false, false, false};
  bool finished_ = false;
};

std::string render_coordinate(const std::optional<int32_t>& value) {
  return value ? std::to_string(*value) : "null";
}

}  // namespace

Prefs decode_prefs(std::string_view bytes) {
  if (bytes.size() > kStoredJsonBounds.max_bytes || !is_valid_utf8(bytes)) return {};
  // The parser would skip a byte-order mark; the file format has none.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return {};
  PrefsReader reader;
  const bool parsed = json::sax_parse(bytes.begin(), bytes.end(), &reader,
                                      json::input_format_t::json, /*strict=*/true);
  if (!parsed || !reader.complete()) return {};
  return reader.prefs();
}

std::string encode_prefs(const Prefs& prefs) {
  return "{\n  \"px\": " + render_coordinate(prefs.px) +
         ",\n  \"py\": " + render_coordinate(prefs.py) +
         ",\n  \"always_on_top\": " + (prefs.always_on_top ? "true" : "false") + "\n}";
}

Prefs read_prefs(const std::filesystem::path& path) {
  // A file far larger than the record is not one; it is not read in at all.
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > kStoredJsonBounds.max_bytes) return {};
  std::string bytes;
  if (!read_whole_file(path, bytes)) return {};
  return decode_prefs(bytes);
}

bool save_prefs(const std::filesystem::path& path, const Prefs& prefs, int* error) {
  return replace_file_atomically(path, encode_prefs(prefs), error);
}

}  // namespace zwc
