#include "core/engine_lines.h"

#include <array>

namespace zwc {

namespace {

// What the engine says that is expected, by its message and the source file that says it.
struct ExpectedLine {
  std::string_view file;
  std::string_view message;
};

// The engine runs in the widget's own process (--single-process), where it cannot evaluate
// proxy auto-config scripts in V8 and says so once per network context; the widget's page loads
// nothing from the network.
constexpr std::array<ExpectedLine, 1> kExpected = {{
    {"system_network_context_manager.cpp", "Cannot use V8 Proxy resolver in single process mode."},
}};

}  // namespace

bool is_expected_engine_line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty() || line.front() != '[') return false;
  const auto close = line.find("] ");
  if (close == std::string_view::npos) return false;
  const std::string_view head = line.substr(1, close - 1);
  const std::string_view message = line.substr(close + 2);
  // The head's last field is "file(line)", after the level.
  const auto colon = head.rfind(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view where = head.substr(colon + 1);
  const auto paren = where.find('(');
  if (paren == std::string_view::npos || where.back() != ')') return false;
  const std::string_view file = where.substr(0, paren);
  for (const ExpectedLine& expected : kExpected) {
    if (file == expected.file && message == expected.message) return true;
  }
  return false;
}

void EngineLineFilter::feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto newline = bytes.find('\n');
    if (newline == std::string_view::npos) {
      pending_.append(bytes);
      return;
    }
    pending_.append(bytes.substr(0, newline + 1));
    bytes.remove_prefix(newline + 1);
    const std::string_view line(pending_.data(), pending_.size() - 1);
    if (!is_expected_engine_line(line)) pass_(pending_);
    pending_.clear();
  }
}

void EngineLineFilter::finish() {
  if (!pending_.empty()) pass_(pending_);
  pending_.clear();
}

}  // namespace zwc
