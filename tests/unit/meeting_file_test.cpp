/*
 * Follows a meeting's calendar text from the page to a file on disk and on to the program that
 * opens it. The text is checked first, then a file name is derived from its start time and a
 * folder from the environment; the later tests run the whole path through the "add_to_calendar"
 * command. Real temporary folders are used, so file contents and permission bits are checked on
 * disk, while opening is only recorded by the fake.
 */
#include "core/meeting_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "core/commands.h"
#include "fake_platform.h"

namespace zwc {
namespace {

using nlohmann::json;
using testing::FakeHost;
using testing::read_file;
using testing::TempFolder;

// Carries CRLF line ends, an escaped comma and non-ASCII characters, all of which must be accepted
// and written unchanged.
const std::string kEvent =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART:20250306T150000Z\r\n"
    "DTEND:20250306T153000Z\r\nSUMMARY:Meeting\r\nDESCRIPTION:Thu\\, Mar 6 · 3:00 PM GMT — London "
    "★\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

TEST(MeetingFile, TakesOneCalendarObjectOnly) {
  EXPECT_TRUE(meeting_text_allowed(kEvent));
  // The long text fills the limit with its padding alone, so the lines around it push it over. The
  // \x01 literal is split because a following "b" would be read as another hex digit.
  const struct {
    std::string text;
    const char* why;
  } refused[] = {
      {"", "empty"},
      {"BEGIN:VCARD\r\nEND:VCALENDAR\r\n", "another object"},
      {"BEGIN:VCALENDAR\r\nSUMMARY:x\r\n", "no end"},
      {"BEGIN:VCALENDAR\nSUMMARY:x\nEND:VCALENDAR\n", "bare line feeds"},
      {"BEGIN:VCALENDAR\r\nSUMMARY:a\rb\r\nEND:VCALENDAR\r\n", "a bare carriage return"},
      {"BEGIN:VCALENDAR\r\nSUMMARY:a\x01"
       "b\r\nEND:VCALENDAR\r\n",
       "a control character"},
      {"BEGIN:VCALENDAR\r\nSUMMARY:\xff\r\nEND:VCALENDAR\r\n", "not UTF-8"},
      {"BEGIN:VCALENDAR\r\nX:" + std::string(kMaxMeetingFileBytes, 'a') + "\r\nEND:VCALENDAR\r\n",
       "too long"},
  };
  for (const auto& c : refused) EXPECT_FALSE(meeting_text_allowed(c.text)) << c.why;
}

TEST(MeetingFile, NamedAfterItsStartNeverAfterOtherText) {
  const auto named = [](const std::string& start) {
    return meeting_file_name("BEGIN:VCALENDAR\r\nDTSTART:" + start + "\r\nEND:VCALENDAR\r\n");
  };
  EXPECT_EQ(meeting_file_name(kEvent), "meeting-20250306T150000Z.ics");
  // Only the date-time up to the Z is taken; the path text after it is dropped.
  EXPECT_EQ(named("20250306T150000Z/../../x"), "meeting-20250306T150000Z.ics");
  // The first has eight characters before its T and a Z in the right place, so only the digit
  // check stops its slashes from reaching the name. The others have a short time, a letter in the
  // date, or nothing.
  for (const char* start : {"../../x/T000000Z", "20250306T1500Z", "2025030XT150000Z", ""}) {
    EXPECT_EQ(named(start), "meeting.ics") << start;
  }
  EXPECT_EQ(meeting_file_name("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"), "meeting.ics");
}

TEST(MeetingFile, FolderInTheUsersCache) {
  testing::FakeEnvironment env;
  // With neither HOME nor XDG_CACHE_HOME set there is no folder.
  EXPECT_FALSE(meetings_folder(env));
  env.vars["HOME"] = "/home/ana";
  EXPECT_EQ(*meetings_folder(env), "/home/ana/.cache/app.zephalo.WorldClock/meetings");
  env.vars["XDG_CACHE_HOME"] = "relative";  // not absolute: ignored, as the XDG rules ask
  EXPECT_EQ(*meetings_folder(env), "/home/ana/.cache/app.zephalo.WorldClock/meetings");
  env.vars["XDG_CACHE_HOME"] = "/var/cache/ana";
  EXPECT_EQ(*meetings_folder(env), "/var/cache/ana/app.zephalo.WorldClock/meetings");
}

TEST(MeetingFile, WrittenPrivatelyAndOpened) {
  FakeHost host;
  TempFolder cache;
  host.environment.vars["XDG_CACHE_HOME"] = cache.path().string();
  const auto answer = dispatch_command(*host.app, "add_to_calendar", json{{"text", kEvent}});
  ASSERT_TRUE(answer.ok()) << answer.error();
  const auto file = cache.path() / "app.zephalo.WorldClock/meetings/meeting-20250306T150000Z.ics";
  EXPECT_EQ(json::parse(answer.value()), (json{{"opened", true}, {"path", file.string()}}));
  EXPECT_EQ(read_file(file), kEvent);
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // The mask keeps the nine permission bits and drops the file type.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(file.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(host.url_opener.files, std::vector<std::filesystem::path>{file});
  EXPECT_EQ(host.url_opener.save_title, "Save the meeting");

  // Nothing opens it: the file stays, and the page hears where.
  host.url_opener.fails = true;
  // The same start time gives the same name, so this second call meets the existing file and must
  // still succeed.
  EXPECT_EQ(
      json::parse(dispatch_command(*host.app, "add_to_calendar", json{{"text", kEvent}}).value()),
      (json{{"opened", false}, {"path", file.string()}}));
}

TEST(MeetingFile, RefusedTextsWriteNothing) {
  FakeHost host;
  TempFolder cache;
  host.environment.vars["XDG_CACHE_HOME"] = cache.path().string();
  for (const json& args : {json{{"text", "rm -rf ~"}}, json{{"text", 3}}, json::object()}) {
    EXPECT_FALSE(dispatch_command(*host.app, "add_to_calendar", args).ok()) << args.dump();
  }
  // Not even the folder may appear, so the text has to be checked before anything is created.
  EXPECT_FALSE(std::filesystem::exists(cache.path() / "app.zephalo.WorldClock"));
  EXPECT_TRUE(host.url_opener.files.empty());
  // Without a folder to write to, the page hears null.
  FakeHost homeless;
  // This host has no variables set. The command still succeeds, with JSON null as its answer,
  // unlike the refusals above.
  EXPECT_EQ(dispatch_command(*homeless.app, "add_to_calendar", json{{"text", kEvent}}).value(),
            "null");
}

}  // namespace
}  // namespace zwc
