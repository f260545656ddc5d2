// The engine's expected lines are kept off stderr, and nothing else is: not another message of
// the engine, not the same words in another form, not a partial last line.
#include "core/engine_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace zwc {
namespace {

constexpr const char* kProxyLine =
    "[29642:29642:0104/083354.141092:ERROR:system_network_context_manager.cpp(274)] Cannot use "
    "V8 Proxy resolver in single process mode.";

TEST(EngineLines, KnowsTheExpectedLinesOnly) {
  EXPECT_TRUE(is_expected_engine_line(kProxyLine));
  EXPECT_TRUE(is_expected_engine_line(std::string(kProxyLine) + "\r"));
  EXPECT_TRUE(is_expected_engine_line(
      "[1:2:1231/235959.000001:WARNING:system_network_context_manager.cpp(9)] Cannot use V8 "
      "Proxy resolver in single process mode."));
  for (const char* other : {
           "",
           "Cannot use V8 Proxy resolver in single process mode.",
           "[29642:29642:0104/083354.141092:ERROR:other_file.cpp(274)] Cannot use V8 Proxy "
           "resolver in single process mode.",
           "[29642:29642:0104/083354.141092:ERROR:system_network_context_manager.cpp(274)] "
           "Cannot use V8 Proxy resolver in single process mode. And more",
           "[29642:29642:0104/083354.141092:FATAL:render_process_host_impl.cc(5000)] Check failed",
           "Sandboxing disabled by user.",
           "[no close bracket Cannot use V8 Proxy resolver in single process mode.",
       }) {
    EXPECT_FALSE(is_expected_engine_line(other)) << other;
  }
}

TEST(EngineLines, FilterPassesEveryOtherLineWholeAndInOrder) {
  std::string out;
  EngineLineFilter filter([&out](std::string_view text) { out.append(text); });
  const std::string input = std::string("Sandboxing disabled by user.\n") + kProxyLine + "\n" +
                            kProxyLine + "\nhotkey: the key is taken\ntail without newline";
  // Fed in pieces that cut lines anywhere, as a pipe delivers them.
  for (size_t i = 0; i < input.size(); i += 7) filter.feed(std::string_view(input).substr(i, 7));
  EXPECT_EQ(out, "Sandboxing disabled by user.\nhotkey: the key is taken\n");
  filter.finish();
  EXPECT_EQ(out, "Sandboxing disabled by user.\nhotkey: the key is taken\ntail without newline");
}

}  // namespace
}  // namespace zwc
