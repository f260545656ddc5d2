/*
 * Checks the copy of the settings that is kept in a file beside the page's own web storage. Both
 * records carry a stamp that grows with each save, and the stamps decide at start which record is
 * used. Reading repairs a damaged copy part by part, and a file that is no copy at all is moved
 * aside. The commands go through a host with a simulated event loop: a save is numbered and
 * answered at once, but reaches the file only when the loop advances or write_settings is called.
 * The storage can also be released to another process and taken back.
 */
#include "core/settings_copy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/commands.h"
#include "core/settings_store.h"
#include "fake_platform.h"
#include "freedesktop/atomic_file.h"

namespace zwc {
namespace {

using nlohmann::json;
using testing::FakeHost;
using testing::read_file;
using testing::TempFolder;

// The default settings are an object, because a copy without settings cannot win the choice at
// start; the opacity row below passes null to show that.
SettingsCopy copy_with(uint64_t stamp, json settings = json{{"cities", json::array()}}) {
  SettingsCopy copy;
  copy.stamp = stamp;
  copy.settings = std::move(settings);
  return copy;
}

// The copy is chosen only when it holds settings and the web record is missing, has no stamp or
// has a lower one. On equal stamps web storage stays the source. A stamp without its record counts
// for nothing: with the record gone and stamp 4 left behind, copy 4 is still used.
TEST(SettingsCopy, ChoosesTheNewerRecordAtStart) {
  using R = RecordSource;
  // Typed as an optional so that the rows can name a missing copy.
  const std::optional<SettingsCopy> none;
  struct Case {
    const char* what;
    WebRecords web;
    std::optional<SettingsCopy> copy;
    RecordSource source;
  } cases[] = {
      {"an install from before the copy: web storage only",
       {true, std::nullopt},
       none,
       R::kWebStorage},
      {"first run", {false, std::nullopt}, none, R::kWebStorage},
      {"web storage lost", {false, std::nullopt}, copy_with(4), R::kCopy},
      {"web storage lost, its stamp left", {false, 4}, copy_with(4), R::kCopy},
      {"web record from before the first copy", {true, std::nullopt}, copy_with(1), R::kCopy},
      {"web storage behind", {true, 3}, copy_with(4), R::kCopy},
      {"both at the same save", {true, 4}, copy_with(4), R::kWebStorage},
      {"copy behind (it was removed and started over)", {true, 9}, copy_with(2), R::kWebStorage},
      {"a copy of the opacity alone", {false, std::nullopt}, copy_with(2, json()), R::kWebStorage},
  };
  for (const Case& c : cases) EXPECT_EQ(choose_settings_source(c.web, c.copy), c.source) << c.what;
}

// A round trip has to keep keys the program does not know, such as unknown here, and still count
// as whole. Input that is empty, cut in half or not an object is unusable and gives no copy. The
// 100000 open brackets must end in the same refusal, so the reader has to cope with extreme
// nesting.
TEST(SettingsCopy, ReadsBackWhatItWritesAndRefusesOnlyWhatIsNotACopyAtAll) {
  SettingsCopy copy = copy_with(
      12, json{{"cities", json::array({json{{"id", "Oslo|Europe/Oslo"}}})}, {"unknown", 1}});
  copy.os = json{{"opacity", 0.5}};
  const auto back = read_settings_copy(encode_settings_copy(copy));
  EXPECT_EQ(back.verdict, SettingsCopyReading::Verdict::kWhole);
  ASSERT_TRUE(back.copy);
  EXPECT_EQ(back.copy->stamp, 12u);
  EXPECT_EQ(back.copy->settings, copy.settings);
  EXPECT_EQ(back.copy->os, copy.os);
  const std::string text = encode_settings_copy(copy);
  for (const std::string& bad : {std::string(), text.substr(0, text.size() / 2), std::string("[]"),
                                 std::string("\"x\""), std::string(100000, '[')}) {
    const auto reading = read_settings_copy(bad);
    EXPECT_EQ(reading.verdict, SettingsCopyReading::Verdict::kUnusable) << bad.substr(0, 40);
    EXPECT_FALSE(reading.copy);
  }
}

// A bad part costs that part only: the face repairs what it gets as it repairs its own records.
TEST(SettingsCopy, ABadPartIsLeftOutAndTheRestKept) {
  // One good list of cities goes into nearly every case, to show that damage elsewhere does not
  // cost it.
  const std::string cities = R"("cities":[{"id":"Oslo|Europe/Oslo","tz":"Europe/Oslo"}])";
  const json kept_cities = json::parse("{" + cities + "}")["cities"];
  // Well-formed JSON nested 10000 levels deep: the text is valid, and only its depth makes it a
  // bad part.
  const std::string deep = std::string(10000, '[') + std::string(10000, ']');
  // A 10 MiB string, which must be dropped while the theme and the cities beside it stay.
  const std::string long_label = std::string(10u << 20, 'x');
  struct Case {
    std::string text;
    uint64_t stamp;
    json settings;
    // This part is called native in the file and os in the struct.
    json os;
  } cases[] = {
      {R"({"stamp":-1,"settings":{)" + cities + "}}", 0, json{{"cities", kept_cities}}, json()},
      {R"({"settings":{)" + cities + "}}", 0, json{{"cities", kept_cities}}, json()},
      {R"({"stamp":"7","settings":{)" + cities + R"(},"native":{"opacity":0.5}})", 0,
       json{{"cities", kept_cities}}, json{{"opacity", 0.5}}},
      {R"({"stamp":3,"settings":[1],"native":{"opacity":1}})", 3, json(), json{{"opacity", 1}}},
      {R"({"stamp":3,"settings":{)" + cities + R"(},"native":"x"})", 3,
       json{{"cities", kept_cities}}, json()},
      {R"({"stamp":4,"settings":{"deep":)" + deep + "," + cities + "}}", 4,
       json{{"cities", kept_cities}}, json()},
      {R"({"stamp":5,"settings":{)" + cities + R"(,"theme":"paper","junk":")" + long_label +
           R"("}})",
       5, json{{"cities", kept_cities}, {"theme", "paper"}}, json()},
  };
  // A stamp that is negative, missing or not a number is read as 0, the lowest, and a part that is
  // not an object is read as null. The verdict is repaired in every case, so the caller can tell
  // such a copy from a whole one.
  for (const Case& c : cases) {
    const auto reading = read_settings_copy(c.text);
    const std::string what = c.text.substr(0, 60);
    EXPECT_EQ(reading.verdict, SettingsCopyReading::Verdict::kRepaired) << what;
    ASSERT_TRUE(reading.copy) << what;
    EXPECT_EQ(reading.copy->stamp, c.stamp) << what;
    auto settings = reading.copy->settings;
    // What is left of the deep value is the face's to drop.
    if (settings.is_object()) settings.erase("deep");
    EXPECT_EQ(settings, c.settings) << what;
    EXPECT_EQ(reading.copy->os, c.os) << what;
  }
}

TEST(SettingsCopy, AnUnusableFileIsKeptAsideAndARepairableOneInPlace) {
  TempFolder folder;
  const auto file = folder.path() / kSettingsCopyFileName;
  FakeHost host;
  std::tm at{};
  // tm counts years from 1900 and months from 0, so these values mean 4 January 2027, written as
  // 20270104 in the name.
  at.tm_year = 127;
  at.tm_mon = 0;
  at.tm_mday = 4;
  at.tm_hour = 9;
  at.tm_min = 30;
  at.tm_sec = 5;
  EXPECT_EQ(set_aside_name(file, at), folder.path() / "settings.json.bad-20270104-093005");
  // Cut off inside the list of cities, so there is no complete object to repair.
  const std::string cut = R"({"stamp":3,"settings":{"cities":[)";
  ASSERT_TRUE(replace_file_atomically(file, cut));
  EXPECT_FALSE(read_settings_file(file, host.app->log(), 0));
  EXPECT_FALSE(std::filesystem::exists(file));
  int aside = 0;
  // The folder must hold exactly one file, under the new name and with its bytes unchanged, so
  // that the damaged text can still be looked at.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    EXPECT_EQ(entry.path().filename().string().rfind("settings.json.bad-", 0), 0u);
    EXPECT_EQ(read_file(entry.path()), cut);
    ++aside;
  }
  EXPECT_EQ(aside, 1);
  // A missing file is simply no copy yet.
  EXPECT_FALSE(read_settings_file(file, host.app->log(), 0));
  // The negative stamp can be repaired, so this file is read and stays under its own name.
  ASSERT_TRUE(replace_file_atomically(file, R"({"stamp":-1,"settings":{"theme":"paper"}})"));
  const auto repaired = read_settings_file(file, host.app->log(), 0);
  ASSERT_TRUE(repaired);
  EXPECT_EQ(repaired->settings, (json{{"theme", "paper"}}));
  EXPECT_TRUE(std::filesystem::exists(file));
}

// The folder is a member and the state is given in the constructor's body, by which time the
// folder exists.
struct SettingsHost : FakeHost {
  SettingsHost() { give_state(config.path()); }
  std::string run(const char* name, const json& args) {
    auto answer = dispatch_command(*app, name, args);
    // EXPECT and not ASSERT, since an ASSERT can only stand in a function that returns nothing.
    // The answer is therefore checked again before its value is taken.
    EXPECT_TRUE(answer.ok()) << name << " " << args.dump();
    return answer.ok() ? answer.value() : std::string();
  }
  std::filesystem::path file() const { return config.path() / kSettingsCopyFileName; }
  TempFolder config;
};

// Each save gets its own stamp at once, while the file waits for the loop. The one write that
// follows holds the latest value of each part: the theme from save 3 and the opacity from save 2,
// under stamp 3.
TEST(SettingsCopyCommands, ABurstOfSavesIsWrittenOnceAtomicallyAndSoon) {
  SettingsHost host;
  EXPECT_EQ(host.run("save_settings", {{"settings", {{"theme", "paper"}}}}), "1");
  EXPECT_EQ(host.run("save_settings", {{"native", {{"opacity", 0.7}}}}), "2");
  EXPECT_EQ(host.run("save_settings", {{"settings", {{"theme", "forest"}}}}), "3");
  // Nothing has run the event loop yet, so the saves exist in memory only.
  EXPECT_FALSE(std::filesystem::exists(host.file()));
  host.loop.advance(std::chrono::milliseconds(100));
  const auto copy = decode_settings_copy(read_file(host.file()));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->stamp, 3u);
  EXPECT_EQ(copy->settings, (json{{"theme", "forest"}}));
  EXPECT_EQ(copy->os, (json{{"opacity", 0.7}}));
  // A save that is still waiting is written when the program ends.
  host.run("save_settings", {{"settings", {{"theme", "auto"}}}});
  // Called without advancing the loop, so this call alone has to write the waiting save.
  write_settings(*host.app);
  EXPECT_EQ(decode_settings_copy(read_file(host.file()))->settings, (json{{"theme", "auto"}}));
}

// The answer is null whenever the page should keep its own record: when there is no copy yet, when
// the stamps are equal and when web storage is ahead. Otherwise the whole copy comes back, with
// null for a part that was never saved.
TEST(SettingsCopyCommands, LoadHandsBackTheCopyOnlyWhenItIsNewer) {
  SettingsHost host;
  EXPECT_EQ(host.run("load_settings", {{"present", false}, {"stamp", nullptr}}), "null");
  host.run("save_settings", {{"settings", {{"theme", "paper"}}}});
  EXPECT_EQ(host.run("load_settings", {{"present", true}, {"stamp", 1}}), "null");
  EXPECT_EQ(json::parse(host.run("load_settings", {{"present", false}, {"stamp", nullptr}})),
            (json{{"stamp", 1}, {"settings", {{"theme", "paper"}}}, {"native", nullptr}}));
  // Web storage ahead of the copy: numbering goes on above it.
  EXPECT_EQ(host.run("load_settings", {{"present", true}, {"stamp", 40}}), "null");
  // The load before this reported stamp 40, so the next save gets 41 and not 2. With a lower
  // number the copy would look older than the web record at the next start.
  EXPECT_EQ(host.run("save_settings", {{"settings", {{"theme", "auto"}}}}), "41");
  // The present flag is required and must be a boolean, and a stamp must be a number that is not
  // negative. A wrong type is an error, not a missing value.
  for (const json& bad :
       {json{{"stamp", 1}}, json{{"present", 1}}, json{{"present", true}, {"stamp", -2}},
        json{{"present", true}, {"stamp", "3"}}}) {
    EXPECT_FALSE(dispatch_command(*host.app, "load_settings", bad).ok()) << bad.dump();
  }
  for (const json& bad : {json{{"settings", 1}}, json{{"native", json::array()}}, json::array()}) {
    EXPECT_FALSE(dispatch_command(*host.app, "save_settings", bad).ok()) << bad.dump();
  }
}

// Plays a handover between two processes that share one settings file. Between release and take,
// loads are answered from the copy and saves are turned away, so that this process cannot
// overwrite what the other one still has to write.
TEST(SettingsCopyCommands, WhileTheStorageIsAnotherProcesssSavesAreNotKept) {
  SettingsHost host;
  ASSERT_TRUE(replace_file_atomically(host.file(),
                                      encode_settings_copy(copy_with(5, {{"theme", "paper"}}))));
  // The state was made before the file was written, so the copy is put into it by hand.
  host.app->state()->settings = decode_settings_copy(read_file(host.file()));
  release_settings_storage(*host.app);
  // The waiting face shows the copy whatever its own (empty) storage says.
  EXPECT_EQ(json::parse(host.run("load_settings", {{"present", true}, {"stamp", 9}}))["settings"],
            (json{{"theme", "paper"}}));
  // The answer is null instead of a stamp, which tells the page that the save was not kept.
  EXPECT_EQ(host.run("save_settings", {{"settings", {{"theme", "defaults"}}}}), "null");
  // Gives a delayed write time to run before the other process's file is put in place.
  host.loop.advance(std::chrono::milliseconds(500));
  // The older process wrote its last save before it ended.
  ASSERT_TRUE(replace_file_atomically(host.file(),
                                      encode_settings_copy(copy_with(6, {{"theme", "auto"}}))));
  // Taking the storage back must read the file again, since the copy in memory is still number 5
  // and the file now holds number 6.
  take_settings_storage(*host.app);
  EXPECT_EQ(
      json::parse(host.run("load_settings", {{"present", false}, {"stamp", nullptr}}))["settings"],
      (json{{"theme", "auto"}}));
  // Numbering goes on from the file's 6. Neither the refused save nor the stamp 9 reported during
  // the wait has moved it.
  EXPECT_EQ(host.run("save_settings", {{"settings", {{"theme", "forest"}}}}), "7");
}

// A write the folder refuses is kept and tried again; the card says why while it fails, and is
// told when it is over.
TEST(SettingsCopyCommands, AFailedWriteIsToldKeptAndTriedAgain) {
  // The file is replaced by way of a temporary one beside it, so a folder under the temporary name
  // makes each write fail. It has something inside so that it cannot be removed like a file or an
  // empty folder.
  SettingsHost host;
  const auto blocker = host.config.path() / ".settings.json.tmp";
  // A folder with something in it stands where the temporary file goes.
  std::filesystem::create_directories(blocker / "inside");
  host.run("save_settings", {{"settings", {{"theme", "paper"}}}});
  host.loop.advance(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(host.file()));
  // The payload starts after the 12 characters of the prefix.
  const auto notices = [&] {
    std::vector<std::string> found;
    for (const std::string& call : host.window.calls) {
      if (call.rfind("emit notice ", 0) == 0) found.push_back(call.substr(12));
    }
    return found;
  };
  ASSERT_EQ(notices().size(), 1u);
  // The text keeps its {folder} placeholder and the path comes separately in values.
  const json told = json::parse(notices()[0]);
  EXPECT_EQ(told["text"], "Your changes can't be saved: {folder} can't be written");
  EXPECT_EQ(told["values"]["folder"], host.config.path().string());
  // Still failing: tried again, not told again.
  host.loop.advance(std::chrono::seconds(5));
  EXPECT_EQ(notices().size(), 1u);
  std::filesystem::remove_all(blocker);
  // No new save is made here: the retry alone has to write the one that was kept.
  host.loop.advance(std::chrono::seconds(3));
  EXPECT_EQ(decode_settings_copy(read_file(host.file()))->settings, (json{{"theme", "paper"}}));
  ASSERT_EQ(notices().size(), 2u);
  // A null payload tells the card that the failure is over and the notice can go.
  EXPECT_EQ(notices()[1], "null");

  // A full disk has a message of its own, checked on the error code because the test cannot fill a
  // disk.
  EXPECT_EQ(save_failure_of(ENOSPC, "/x").problem, SaveProblem::kDiskFull);
  EXPECT_EQ(json::parse(save_notice_json(save_failure_of(ENOSPC, "/x")))["text"],
            "Your changes can't be saved: the disk is full");
}

}  // namespace
}  // namespace zwc
