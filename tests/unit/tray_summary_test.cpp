/*
 * Sends set_tray_summary through the command dispatcher and reads the outcome from the fake tray's
 * list of tooltips. Accepted text is placed on the lines below the product name, while refused
 * text yields an exact error message and must leave that list unchanged.
 */
#include "core/tray_summary.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "core/commands.h"
#include "fake_platform.h"

namespace zwc {
namespace {

using nlohmann::json;
using testing::FakeHost;

// Every refusal starts with this, even the one for a missing key, so the tables hold only the
// reason.
constexpr const char* kPrefix = "invalid args `text` for command `set_tray_summary`: ";

CommandAnswer run(FakeHost& host, const json& args) {
  return dispatch_command(*host.app, "set_tray_summary", args);
}

TEST(TraySummary, SetsTheTooltipUnderTheProductName) {
  FakeHost host;
  ASSERT_TRUE(run(host, {{"text", "London 2:05 PM\nTōkyō 11:05 PM"}}).ok());
  // Empty text is valid and clears the summary, leaving the name with no trailing line feed.
  ASSERT_TRUE(run(host, {{"text", ""}}).ok());
  EXPECT_EQ(host.tray.tooltips,
            (std::vector<std::string>{"Zephalo World Clock\nLondon 2:05 PM\nTōkyō 11:05 PM",
                                      "Zephalo World Clock"}));
}

TEST(TraySummary, CountsCharactersNotBytes) {
  FakeHost host;
  // 400 three-byte characters pass; one more does not.
  std::string text;
  // This makes 1200 bytes, so a limit counted in bytes would refuse text that has to pass.
  for (int i = 0; i < 400; ++i) text += "€";
  EXPECT_TRUE(run(host, {{"text", text}}).ok());
  auto answer = run(host, {{"text", text + "x"}});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(),
            std::string(kPrefix) + "invalid length 401, expected at most 400 characters");
  // Only the accepted text reached the tray.
  EXPECT_EQ(host.tray.tooltips.size(), 1u);
}

TEST(TraySummary, RefusesMalformedArgumentsBeforeAnyEffect) {
  // Control characters are judged by code point: U+0085 takes two bytes in UTF-8 but is reported
  // as one character. A carriage return is refused even before a line feed. The NUL row gives its
  // length explicitly, since the string would otherwise end at the NUL.
  struct Case {
    json args;
    std::string reason;
  } cases[] = {
      {json::object(), "command set_tray_summary missing required key text"},
      {{{"text", 5}}, "invalid type: integer `5`, expected a string"},
      {{{"text", nullptr}}, "invalid type: null, expected a string"},
      {{{"text", "a\tb"}},
       "invalid value: control character U+0009, expected text without control characters "
       "other than line feeds"},
      {{{"text", "London 2:05 PM\r\nParis"}},
       "invalid value: control character U+000D, expected text without control characters "
       "other than line feeds"},
      {{{"text", std::string("a\0b", 3)}},
       "invalid value: control character U+0000, expected text without control characters "
       "other than line feeds"},
      {{{"text", "a\u007fb"}},
       "invalid value: control character U+007F, expected text without control characters "
       "other than line feeds"},
      {{{"text", "a\u0085b"}},
       "invalid value: control character U+0085, expected text without control characters "
       "other than line feeds"},
  };
  for (const auto& c : cases) {
    FakeHost host;
    auto answer = run(host, c.args);
    ASSERT_FALSE(answer.ok()) << c.args.dump();
    EXPECT_EQ(answer.error(), kPrefix + c.reason);
    EXPECT_TRUE(host.tray.tooltips.empty());
  }
}

}  // namespace
}  // namespace zwc
