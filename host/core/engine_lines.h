// The web engine's own log lines on stderr, and the ones that are expected: the engine writes
// them itself (not through Qt's message handler) in Chromium's form
// "[pid:tid:MMDD/HHMMSS.micros:LEVEL:file.cc(line)] message". Some say, at every start, what the
// widget chose on purpose (its single-process engine), and would read as a fault on a user's
// terminal.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zwc {

// Whether `line` (without its newline) is one of the engine's expected messages.
bool is_expected_engine_line(std::string_view line);

// Cuts a byte stream into lines and passes on each whole line, newline included, unless it is
// expected. What is left without a newline at the end is passed on by finish().
class EngineLineFilter {
 public:
  explicit EngineLineFilter(std::function<void(std::string_view)> pass) : pass_(std::move(pass)) {}
  void feed(std::string_view bytes);
  void finish();

 private:
  std::function<void(std::string_view)> pass_;
  std::string pending_;
};

}  // namespace zwc
