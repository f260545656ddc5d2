/*
 * Turns single members of a JSON argument object into typed values, or into an Error whose text
 * names the key, the command and the reason. The decoders share one path: member finds the value,
 * missing or wrong_type builds the rejection, and invalid_args_message frames it. The type is
 * tested before the value is read, so a value of the wrong type becomes a rejection and not an
 * exception.
 */
#include "core/command_args.h"

#include "core/log_format.h"

namespace zwc {
namespace {

using json = nlohmann::json;

// How an unexpected value is named in a rejection.
std::string describe(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case json::value_t::number_float:
      return "floating point `" + format_number(value.get<double>()) + "`";
    case json::value_t::string:
      // The replace handler keeps dump from throwing when the string holds invalid UTF-8, since
      // this text is itself part of an error answer.
      return "string " + value.dump(-1, ' ', false, json::error_handler_t::replace);
    case json::value_t::array:
      return "sequence";
    default:
      return "map";
  }
}

// The member, or nullptr when the arguments do not hold it.
const json* member(const json& args, const std::string& key) {
  // Arguments that are an array, a number or null count as holding no key, so a required key is
  // then reported as missing. The pointer returned below points into args and is valid only as
  // long as args is.
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

Error missing(const std::string& command, const std::string& key) {
  return {
      invalid_args_message(command, key, "command " + command + " missing required key " + key)};
}

Error wrong_type(const std::string& command, const std::string& key, const json& value,
                 const char* expected) {
  return {invalid_args_message(command, key,
                               "invalid type: " + describe(value) + ", expected " + expected)};
}

}  // namespace

std::string invalid_args_message(const std::string& command, const std::string& key,
                                 const std::string& reason) {
  return "invalid args `" + key + "` for command `" + command + "`: " + reason;
}

Result<double> required_number(const json& args, const std::string& command,
                               const std::string& key) {
  const json* value = member(args, key);
  if (!value) return missing(command, key);
  // Integers and fractions both pass, so 3 arrives as 3.0; the string "3" is rejected.
  if (!value->is_number()) return wrong_type(command, key, *value, "a number");
  return value->get<double>();
}

Result<std::string> required_string(const json& args, const std::string& command,
                                    const std::string& key) {
  const json* value = member(args, key);
  if (!value) return missing(command, key);
  if (!value->is_string()) return wrong_type(command, key, *value, "a string");
  return value->get<std::string>();
}

Result<std::optional<bool>> optional_bool(const json& args, const std::string& command,
                                          const std::string& key) {
  const json* value = member(args, key);
  // Success with an empty optional, which is not the same as an Error: callers test the Result
  // first and the optional inside it afterwards.
  if (!value || value->is_null()) return std::optional<bool>{};
  if (!value->is_boolean()) return wrong_type(command, key, *value, "a boolean");
  return std::optional<bool>{value->get<bool>()};
}

}  // namespace zwc
