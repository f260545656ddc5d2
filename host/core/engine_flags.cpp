/*
 * Builds the engine's switch list in two passes: the given text first loses the tokens that would
 * open the engine to remote debugging, then gains each host switch whose name it lacks. Both
 * passes cut the text at blanks and compare names without the part from "=" on.
 */
#include "core/engine_flags.h"

namespace zwc {

namespace {

constexpr std::string_view kBlanks = " \t\n\r\f\v";

// The switch's name: a value after "=" does not make it another switch.
std::string_view switch_name(std::string_view token) { return token.substr(0, token.find('=')); }

bool has_switch(std::string_view flags, std::string_view wanted) {
  for (size_t start = flags.find_first_not_of(kBlanks); start != std::string_view::npos;) {
    const size_t end = flags.find_first_of(kBlanks, start);
    // After the last token end is npos, and substr cuts the oversized count down to the rest of
    // the text.
    const std::string_view token = flags.substr(start, end - start);
    if (switch_name(token) == switch_name(wanted)) return true;
    if (end == std::string_view::npos) break;
    start = flags.find_first_not_of(kBlanks, end);
  }
  return false;
}

// Chromium takes a switch with one dash or two.
bool opens_the_engine(std::string_view token) {
  std::string_view name = switch_name(token);
  if (name.rfind("--", 0) == 0) {
    name.remove_prefix(2);
  } else if (name.rfind("-", 0) == 0) {
    name.remove_prefix(1);
  } else {
    return false;
  }
  // The prefix covers the whole family, so --remote-debugging-port=9222 matches as
  // "remote-debugging-port", while remote-allow-origins has to match in full.
  return name.rfind("remote-debugging", 0) == 0 || name == "remote-allow-origins";
}

}  // namespace

std::string without_remote_debugging(std::string_view flags) {
  std::string out;
  bool dropped = false;
  for (size_t start = flags.find_first_not_of(kBlanks); start != std::string_view::npos;) {
    const size_t end = flags.find_first_of(kBlanks, start);
    const std::string_view token = flags.substr(start, end - start);
    if (opens_the_engine(token)) {
      dropped = true;
    } else {
      // The space goes only between kept tokens, so "--remote-debugging-pipe --foo" becomes
      // "--foo" without a leading blank.
      if (!out.empty()) out += ' ';
      out += token;
    }
    if (end == std::string_view::npos) break;
    start = flags.find_first_not_of(kBlanks, end);
  }
  // Untouched flags keep their spacing.
  return dropped ? out : std::string(flags);
}

std::string engine_flags(std::string_view given_flags) {
  const std::string user = without_remote_debugging(given_flags);
  const std::string_view user_flags = user;
  std::string flags(user_flags);
  for (std::string_view host_switch : kHostSwitches) {
    if (has_switch(user_flags, host_switch)) continue;
    // Text of blanks alone is cleared, so the result then starts directly with a host switch.
    if (flags.find_first_not_of(kBlanks) != std::string::npos)
      flags += ' ';
    else
      flags.clear();
    flags += host_switch;
  }
  return flags;
}

}  // namespace zwc
