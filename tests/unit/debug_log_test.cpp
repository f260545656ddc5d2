/*
 * Checks the debug log and the text forms that go into it. The formatting tests cover numbers,
 * geometry, optionals and results as plain strings. The DebugLog tests then write through a fake
 * environment, which supplies the WC_DEBUG variable and the temporary folder, and read the file
 * back. Writing reports no failure to the caller, so the tests look at what is on disk.
 */
#include "core/debug_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/log_format.h"
#include "fake_platform.h"

namespace zwc {
namespace {

using testing::FakeEnvironment;
using testing::read_file;
using testing::TempFolder;

// Each text has just enough digits to give the same double again: 0.1 + 0.2 needs all seventeen,
// while 560.8 needs four. Very large and very small values are written out with zeros instead of
// an exponent.
TEST(LogFormat, NumbersAreShortestRoundTripWithoutExponent) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {340, "340"},
      {516.5, "516.5"},
      {560.8, "560.8"},
      {1.25, "1.25"},
      {0.1 + 0.2, "0.30000000000000004"},
      {359.2, "359.2"},
      {-17.5, "-17.5"},
      {0, "0"},
      {1e21, "1000000000000000000000"},
      {1.5e-7, "0.00000015"},
      {4294967296.0, "4294967296"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_number(c.value), c.text);
  // The largest double still renders whole, digit by digit.
  const std::string max = format_number(1.7976931348623157e308);
  // A value near 1.8e308 has 308 digits after the first, so 309 in all; a small fixed buffer would
  // not hold it.
  EXPECT_EQ(max.size(), 309u);
  EXPECT_EQ(max.find_first_not_of("0123456789"), std::string::npos);
}

TEST(LogFormat, GeometryOptionalsAndResults) {
  EXPECT_EQ(render(PhysicalPosition{2098, -17}), "PhysicalPosition { x: 2098, y: -17 }");
  EXPECT_EQ(render(PhysicalSize{480, 701}), "PhysicalSize { width: 480, height: 701 }");
  EXPECT_EQ(render(PhysicalRect{{0, 0}, {2560, 1392}}),
            "PhysicalRect { position: PhysicalPosition { x: 0, y: 0 }, size: PhysicalSize { "
            "width: 2560, height: 1392 } }");
  EXPECT_EQ(render_optional(1210), "Some(1210)");
  EXPECT_EQ(render_optional(-5), "Some(-5)");
  EXPECT_EQ(render_optional(std::nullopt), "None");
  EXPECT_EQ(render_optional_name("DP-1"), "Some(\"DP-1\")");
  // Names are put in quotes, so a quote or backslash inside them is escaped to keep the end of the
  // name clear.
  EXPECT_EQ(render_optional_name("a\"b\\c"), "Some(\"a\\\"b\\\\c\")");
  EXPECT_EQ(render_optional_name(std::nullopt), "None");
  EXPECT_EQ(render_result(Result<PhysicalSize>(PhysicalSize{480, 701})),
            "Ok(PhysicalSize { width: 480, height: 701 })");
  // The error text is printed bare, without the quotes that names get.
  EXPECT_EQ(render_result(Result<PhysicalSize>(Error{"window gone"})), "Err(window gone)");
}

struct LogSetup {
  // The folder member is already constructed when this body runs, so its path can be used as the
  // environment's temporary folder.
  LogSetup() { environment.temp = folder.path(); }
  std::filesystem::path file() const { return folder.path() / "world-clock-debug.log"; }
  TempFolder folder;
  FakeEnvironment environment;
};

TEST(DebugLog, OffWithoutTheSwitchOnWithAnyValue) {
  LogSetup s;
  DebugLog log(s.environment);
  log.write("not written");
  EXPECT_FALSE(std::filesystem::exists(s.file()));
  // Being set is what counts, not the value: even an empty string, "0" and "false" switch the log
  // on.
  for (const char* value : {"", "0", "false"}) {
    s.environment.vars["WC_DEBUG"] = value;
    log.write(std::string("on with '") + value + "'");
  }
  s.environment.vars.clear();  // consulted on every call
  log.write("off again");
  EXPECT_EQ(read_file(s.file()), "on with ''\non with '0'\non with 'false'\n");
}

TEST(DebugLog, AppendsAcrossRunsAndNeverTruncates) {
  LogSetup s;
  s.environment.vars["WC_DEBUG"] = "1";
  // Two separate objects stand for two runs. The second must open the file for appending, or the
  // first line would be lost.
  DebugLog(s.environment).write("first run");
  DebugLog(s.environment).write("second run \u00B7 \t tab");
  EXPECT_EQ(read_file(s.file()), "first run\nsecond run \u00B7 \t tab\n");
}

TEST(DebugLog, FailuresAreSilent) {
  LogSetup s;
  s.environment.vars["WC_DEBUG"] = "";
  // The parent folders do not exist, and a write does not create them.
  s.environment.temp = s.folder.path() / "missing" / "folder";
  DebugLog(s.environment).write("folder missing");
  s.environment.temp.reset();
  DebugLog(s.environment).write("no temp folder");
  s.environment.temp = s.folder.path();
  std::filesystem::create_directory(s.file());  // the name is taken by a folder
  DebugLog(s.environment).write("cannot open");
  // The folder in the way must survive: a failed open may not remove or replace it.
  EXPECT_TRUE(std::filesystem::is_directory(s.file()));
}

}  // namespace
}  // namespace zwc
