/*
 * Sends set_tray_summary commands through the dispatcher and checks what reaches the fake tray:
 * the tooltip under the product name and the optional clock for the panel. Accepted calls are read
 * back from the tray's recorded tooltips and panel times. Refused calls are checked for their
 * exact error text and for leaving those records untouched, so both arguments have to be validated
 * before either is applied.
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

constexpr const char* kPrefix = "invalid args `text` for command `set_tray_summary`: ";

// Takes arguments that are already parsed, so these tests cover the command's own checks and not
// the parsing of its JSON text.
CommandAnswer run(FakeHost& host, const json& args) {
  return dispatch_command(*host.app, "set_tray_summary", args);
}

TEST(TraySummary, SetsTheTooltipUnderTheProductName) {
  FakeHost host;
  ASSERT_TRUE(run(host, {{"text", "London 2:05 PM\nTōkyō 11:05 PM"}}).ok());
  // Empty text is valid and leaves the product name alone, with no line feed after it.
  ASSERT_TRUE(run(host, {{"text", ""}}).ok());
  EXPECT_EQ(host.tray.tooltips,
            (std::vector<std::string>{"Zephalo World Clock\nLondon 2:05 PM\nTōkyō 11:05 PM",
                                      "Zephalo World Clock"}));
}

TEST(TraySummary, CountsCharactersNotBytes) {
  FakeHost host;
  // 400 three-byte characters pass; one more does not.
  std::string text;
  // These are 1200 bytes but 400 characters, exactly the limit. Adding "x" makes 401, and the
  // refused call leaves the tooltip count at one.
  for (int i = 0; i < 400; ++i) text += "€";
  EXPECT_TRUE(run(host, {{"text", text}}).ok());
  auto answer = run(host, {{"text", text + "x"}});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(),
            std::string(kPrefix) + "invalid length 401, expected at most 400 characters");
  EXPECT_EQ(host.tray.tooltips.size(), 1u);
}

// The line feed is the one control character let through, so "\r\n" fails on its carriage return.
// U+0085 takes two bytes in UTF-8, which means the check has to look at decoded characters, not
// single bytes. The text with a NUL is built with an explicit length of 3, as it would otherwise
// end after "a".
TEST(TraySummary, RefusesMalformedArgumentsBeforeAnyEffect) {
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
    // A fresh host for each case keeps the empty-tooltip check meaningful, since nothing from an
    // earlier case can be recorded in it.
    FakeHost host;
    auto answer = run(host, c.args);
    ASSERT_FALSE(answer.ok()) << c.args.dump();
    EXPECT_EQ(answer.error(), kPrefix + c.reason);
    EXPECT_TRUE(host.tray.tooltips.empty());
  }
}

// The clock shown in the panel travels with the summary; without one the
// tray hears "none", which costs it nothing while it already shows none.
TEST(TraySummary, CarriesThePanelsClock) {
  FakeHost host;
  const json panel = {{"label", "Priya 9:05 AM"},
                      {"guide", "Priya 10:58 PM"},
                      {"hours", "9"},
                      {"minutes", "05"},
                      {"half", false}};
  ASSERT_TRUE(run(host, {{"text", "Tokyo 9:05 AM"}, {"panel", panel}}).ok());
  ASSERT_TRUE(run(host, {{"text", "Tokyo 9:05 AM"}}).ok());
  ASSERT_TRUE(run(host, {{"text", "Tokyo 9:05 AM"}, {"panel", nullptr}}).ok());
  // Every accepted call reports to the tray, with or without a clock: a missing panel and a null
  // one both arrive as nullopt. Null is therefore fine for panel, though it is refused for text.
  ASSERT_EQ(host.tray.panel_times.size(), 3u);
  EXPECT_EQ(host.tray.panel_times[0],
            (PanelTime{"Priya 9:05 AM", "Priya 10:58 PM", "9", "05", false}));
  EXPECT_EQ(host.tray.panel_times[1], std::nullopt);
  EXPECT_EQ(host.tray.panel_times[2], std::nullopt);
}

TEST(TraySummary, RefusesAMalformedPanelClockBeforeAnyEffect) {
  const json good = {{"label", "TYO 23:05"},
                     {"guide", "TYO 00:00"},
                     {"hours", "23"},
                     {"minutes", "05"},
                     {"half", false}};
  // Copies the good clock and replaces one member, so a case can fail only for the member it
  // names.
  const auto with = [&](const char* key, const json& value) {
    json panel = good;
    panel[key] = value;
    return panel;
  };
  // The backtick stays open so that a case can close it directly for the panel itself or add a
  // member first, as in `panel.label`.
  const std::string prefix = "invalid args `panel";
  struct Case {
    json panel;
    std::string error;
  } cases[] = {
      {"TYO 23:05", prefix + "` for command `set_tray_summary`: invalid type, expected an object"},
      {with("label", 5),
       prefix + ".label` for command `set_tray_summary`: invalid type, expected a string"},
      {with("label", ""),
       prefix + ".label` for command `set_tray_summary`: invalid value: empty text"},
      {with("label", "TYO\n23:05"),
       prefix + ".label` for command `set_tray_summary`: invalid value: control character U+000A, "
                "expected text without control characters"},
      {with("guide", std::string(65, 'x')),
       prefix + ".guide` for command `set_tray_summary`: invalid length 65, expected at most 64 "
                "characters"},
      {with("hours", "123456789"),
       prefix + ".hours` for command `set_tray_summary`: invalid length 9, expected at most 8 "
                "characters"},
      {json{{"label", "TYO 23:05"}, {"guide", "TYO 00:00"}, {"hours", "23"}, {"half", true}},
       prefix + ".minutes` for command `set_tray_summary`: invalid type, expected a string"},
      {with("half", "yes"),
       prefix + ".half` for command `set_tray_summary`: invalid type, expected a boolean"},
  };
  for (const auto& c : cases) {
    FakeHost host;
    // The text is valid in every case, so the refusal comes from the panel alone. An empty tooltip
    // list then shows that the text was not applied ahead of the panel check.
    auto answer = run(host, {{"text", "Tokyo 11:05 PM"}, {"panel", c.panel}});
    ASSERT_FALSE(answer.ok()) << c.panel.dump();
    EXPECT_EQ(answer.error(), c.error);
    EXPECT_TRUE(host.tray.tooltips.empty());
    EXPECT_TRUE(host.tray.panel_times.empty());
  }
}

}  // namespace
}  // namespace zwc
