/*
 * Checks the one-line JSON message that carries a second launch (arguments, working directory and
 * startup id), and the key that names a display. A launch is encoded to a single line, and
 * decoding gives it back only when the line is complete, has the expected types and stays within
 * the size limit. An odd startup id is dropped on its own, so that it does not cost the user the
 * launch itself.
 */
#include "freedesktop/launch_message.h"

#include <gtest/gtest.h>

#include <string>

namespace zwc {
namespace {

TEST(LaunchMessage, RoundTripsALaunch) {
  SecondLaunch launch;
  launch.args = {"zephalo-world-clock", "--x", "ä \"quoted\"\n"};
  launch.working_dir = "/home/u";
  launch.startup_id = "launcher-12-host-app_TIME345";
  const std::string message = encode_launch_message(launch);
  EXPECT_EQ(message.back(), '\n');
  // The line break marks the end of the message, so a break inside a value has to be escaped. The
  // third argument ends in a raw one to prove it.
  EXPECT_EQ(message.find('\n'), message.size() - 1);
  const auto back = decode_launch_message(message);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->args, launch.args);
  EXPECT_EQ(back->working_dir, launch.working_dir);
  EXPECT_EQ(back->startup_id, launch.startup_id);
}

TEST(LaunchMessage, AcceptsOnlyAWholeWellFormedMessage) {
  const std::string good = R"({"args":["a"],"cwd":"/","startup_id":""})";
  const auto line = [](std::string text) { return text + "\n"; };
  // The argument alone is as long as the limit, so the JSON around it takes the message over.
  const std::string huge_arg(kMaxLaunchMessageBytes, 'a');
  struct Case {
    const char* what;
    std::string bytes;
  } refused[] = {
      {"a bare connection", ""},
      {"an empty line", "\n"},
      {"no line break: cut short", good},
      {"cut inside", line(good.substr(0, good.size() - 3))},
      {"not an object", line("[]")},
      {"null", line("null")},
      {"a field missing", line(R"({"cwd":"/","startup_id":""})")},
      {"args not a list", line(R"({"args":"a","cwd":"/","startup_id":""})")},
      {"an argument not a text", line(R"({"args":[1],"cwd":"/","startup_id":""})")},
      {"cwd not a text", line(R"({"args":[],"cwd":null,"startup_id":""})")},
      {"identity not a text", line(R"({"args":[],"cwd":"/","startup_id":7})")},
      {"two lines", line(good) + line(good)},
      {"not UTF-8", line("\xff\xfe")},
      {"oversized", line(R"({"args":[")" + huge_arg + R"("],"cwd":"/","startup_id":""})")},
  };
  for (const Case& c : refused) EXPECT_FALSE(decode_launch_message(c.bytes)) << c.what;
  EXPECT_TRUE(decode_launch_message(line(good)));
  // Members in another order, and unknown ones, are fine.
  EXPECT_TRUE(decode_launch_message(line(R"({"startup_id":"","x":[{}],"cwd":"/","args":[]})")));
}

TEST(LaunchMessage, DropsAnIdentityNoLauncherMakesButKeepsTheLaunch) {
  struct Case {
    std::string id;
    std::string kept;
  } cases[] = {
      {"gnome-shell-1234-host-app_TIME99", "gnome-shell-1234-host-app_TIME99"},
      {std::string(kMaxStartupIdBytes, 'x'), std::string(kMaxStartupIdBytes, 'x')},
      {std::string(kMaxStartupIdBytes + 1, 'x'), ""},
      {std::string(1 << 20, 'x'), ""},
      {"two words", ""},
      {"tab\there", ""},
      {"caf\xc3\xa9", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(accepted_startup_id(c.id), c.kept) << c.id.substr(0, 40);
    SecondLaunch launch;
    launch.startup_id = c.id;
    const auto back = decode_launch_message(encode_launch_message(launch));
    // An id this long cannot fit, and the size limit then refuses the whole message instead of
    // dropping the id alone. The 64 leaves room for the JSON around the id.
    if (c.id.size() + 64 > kMaxLaunchMessageBytes) {
      EXPECT_FALSE(back);
      continue;
    }
    ASSERT_TRUE(back);
    EXPECT_EQ(back->startup_id, c.kept);
  }
}

// A screen number and a unix prefix are cut off, so :61, :61.1 and unix:61.0 share one key. The
// Wayland name counts only when the X name is empty, and with neither the key is the word none.
TEST(DisplayKey, NamesOneDisplayOneWay) {
  struct Case {
    const char* x11;
    const char* wayland;
    const char* key;
  } cases[] = {
      {":61", "", ":61"},
      {":61.0", "", ":61"},
      {":61.1", "", ":61"},
      {"unix:61", "", ":61"},
      {"unix:61.0", "", ":61"},
      {"localhost:10.0", "", "localhost:10"},
      {"host.example:0", "", "host.example:0"},
      {":0", "wayland-0", ":0"},  // XWayland: the X name decides
      {"", "wayland-1", "wayland-1"},
      {"", "", "none"},
      {":1.x", "", ":1.x"},  // not a screen number: kept as it is
  };
  for (const Case& c : cases) EXPECT_EQ(display_key(c.x11, c.wayland), c.key) << c.x11;
  // One name is the start of the other, yet they are two displays.
  EXPECT_NE(display_key(":6", ""), display_key(":61", ""));
}

}  // namespace
}  // namespace zwc
