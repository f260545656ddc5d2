#include "core/launch_message.h"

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
  EXPECT_EQ(message.find('\n'), message.size() - 1);
  const auto back = decode_launch_message(message);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->args, launch.args);
  EXPECT_EQ(back->working_dir, launch.working_dir);
  EXPECT_EQ(back->startup_id, launch.startup_id);
}

TEST(LaunchMessage, AcceptsOnlyAWholeWellFormedMessage) {
  const std::string good = R"({"args":["a"],"cwd":"/","startup_id":""})";
  const std::string refused[] = {
      "",                                      // a bare connection
      "\n",                                    // an empty line
      good,                                    // no line break: cut short
      good.substr(0, good.size() - 3) + "\n",  // cut inside
      "[]\n",                                  // not an object
      "null\n",                                //
      R"({"cwd":"/","startup_id":""})"
      "\n",  // a field missing
      R"({"args":"a","cwd":"/","startup_id":""})"
      "\n",  // a field of another type
      R"({"args":[1],"cwd":"/","startup_id":""})"
      "\n",  // an argument not a text
      R"({"args":[],"cwd":null,"startup_id":""})"
      "\n",  //
      R"({"args":[],"cwd":"/","startup_id":7})"
      "\n",                       //
      good + "\n" + good + "\n",  // two lines
      "\xff\xfe\n",               // not UTF-8
      R"({"args":[")" + std::string(kMaxLaunchMessageBytes, 'a') +
          R"("],"cwd":"/","startup_id":""})"
          "\n",
  };
  for (const std::string& bytes : refused) {
    EXPECT_FALSE(decode_launch_message(bytes)) << bytes.substr(0, 80);
  }
  EXPECT_TRUE(decode_launch_message(good + "\n"));
  // Members in another order, and unknown ones, are fine.
  EXPECT_TRUE(decode_launch_message(R"({"startup_id":"","x":[{}],"cwd":"/","args":[]})"
                                    "\n"));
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
    if (c.id.size() + 64 > kMaxLaunchMessageBytes) {
      EXPECT_FALSE(back);
      continue;
    }
    ASSERT_TRUE(back);
    EXPECT_EQ(back->startup_id, c.kept);
  }
}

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
  EXPECT_NE(display_key(":6", ""), display_key(":61", ""));
}

}  // namespace
}  // namespace zwc
