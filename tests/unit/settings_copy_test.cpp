/*
 * Checks the copy of the page's settings that the program keeps in a file beside the browser's own
 * storage. Each save gets a rising stamp, and at start the stamps decide which of the two records
 * is newer. Saves gather in memory and reach the file together after a short delay, or at once
 * when the program ends. While another process owns the storage, saves are turned away; taking the
 * storage back reads the file again, so that the numbering goes on from that process's last save.
 */
#include "core/settings_copy.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "freedesktop/atomic_file.h"
#include "core/commands.h"
#include "fake_platform.h"

namespace zwc {
namespace {

using nlohmann::json;
using testing::FakeHost;
using testing::read_file;
using testing::TempFolder;

// Passing json() gives null settings, which stands for a copy that holds only native values such
// as the opacity.
SettingsCopy copy_with(uint64_t stamp, json settings = json{{"cities", json::array()}}) {
  SettingsCopy copy;
  copy.stamp = stamp;
  copy.settings = std::move(settings);
  return copy;
}

// The copy wins only if it holds settings and the web record is missing, has no stamp or has a
// lower one. At equal stamps web storage wins, as it holds the same save. A stamp without its
// record counts for nothing: with the record gone, even an equal stamp of 4 leads to the copy.
TEST(SettingsCopy, ChoosesTheNewerRecordAtStart) {
  using R = RecordSource;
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

TEST(SettingsCopy, ReadsBackWhatItWritesAndRefusesAnythingElse) {
  // The unknown member must survive, because the settings belong to the page and are passed
  // through without being understood here.
  SettingsCopy copy = copy_with(
      12, json{{"cities", json::array({json{{"id", "Oslo|Europe/Oslo"}}})}, {"unknown", 1}});
  copy.native = json{{"opacity", 0.5}};
  const auto back = decode_settings_copy(encode_settings_copy(copy));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->stamp, 12u);
  EXPECT_EQ(back->settings, copy.settings);
  EXPECT_EQ(back->native, copy.native);
  const std::string text = encode_settings_copy(copy);
  // A stamp is required and cannot be negative, and both parts must be objects if they are
  // present. The half text stands for a file that was cut short.
  for (const std::string& bad :
       {std::string(), text.substr(0, text.size() / 2), std::string("[]"),
        std::string(R"({"settings":{}})"), std::string(R"({"stamp":-1,"settings":{}})"),
        std::string(R"({"stamp":1,"settings":[1]})"), std::string(R"({"stamp":1,"native":"x"})")}) {
    EXPECT_FALSE(decode_settings_copy(bad)) << bad;
  }
}

struct SettingsHost : FakeHost {
  SettingsHost() { give_state(config.path()); }
  // Answers are JSON texts, so a stamp comes back as "1" and an empty answer as "null". A command
  // that fails is reported here and gives an empty string.
  std::string run(const char* name, const json& args) {
    auto answer = dispatch_command(*app, name, args);
    EXPECT_TRUE(answer.ok()) << name << " " << args.dump();
    return answer.ok() ? answer.value() : std::string();
  }
  std::filesystem::path file() const { return config.path() / kSettingsCopyFileName; }
  TempFolder config;
};

// Each save is answered with its stamp before anything is on disk. The settings of the third
// replace those of the first, while the opacity from the second stays, since a save changes only
// the part it names. One write then carries the state of stamp 3.
TEST(SettingsCopyCommands, ABurstOfSavesIsWrittenOnceAtomicallyAndSoon) {
  SettingsHost host;
  EXPECT_EQ(host.run("save_settings", {{"settings", {{"theme", "paper"}}}}), "1");
  EXPECT_EQ(host.run("save_settings", {{"native", {{"opacity", 0.7}}}}), "2");
  EXPECT_EQ(host.run("save_settings", {{"settings", {{"theme", "forest"}}}}), "3");
  EXPECT_FALSE(std::filesystem::exists(host.file()));
  host.loop.advance(std::chrono::milliseconds(100));
  const auto copy = decode_settings_copy(read_file(host.file()));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->stamp, 3u);
  EXPECT_EQ(copy->settings, (json{{"theme", "forest"}}));
  EXPECT_EQ(copy->native, (json{{"opacity", 0.7}}));
  // A save that is still waiting is written when the program ends.
  host.run("save_settings", {{"settings", {{"theme", "auto"}}}});
  // The clock is not advanced, so it is this call and not the timer that writes the waiting save.
  write_settings(*host.app);
  EXPECT_EQ(decode_settings_copy(read_file(host.file()))->settings, (json{{"theme", "auto"}}));
}

TEST(SettingsCopyCommands, LoadHandsBackTheCopyOnlyWhenItIsNewer) {
  SettingsHost host;
  EXPECT_EQ(host.run("load_settings", {{"present", false}, {"stamp", nullptr}}), "null");
  host.run("save_settings", {{"settings", {{"theme", "paper"}}}});
  // The page already holds stamp 1, the same save as the copy, so null tells it to keep its own
  // record.
  EXPECT_EQ(host.run("load_settings", {{"present", true}, {"stamp", 1}}), "null");
  EXPECT_EQ(json::parse(host.run("load_settings", {{"present", false}, {"stamp", nullptr}})),
            (json{{"stamp", 1}, {"settings", {{"theme", "paper"}}}, {"native", nullptr}}));
  // Web storage ahead of the copy: numbering goes on above it.
  EXPECT_EQ(host.run("load_settings", {{"present", true}, {"stamp", 40}}), "null");
  // Without the jump to 41 this save would be numbered 2, and at the next start the web record
  // with its 40 would wrongly count as newer.
  EXPECT_EQ(host.run("save_settings", {{"settings", {{"theme", "auto"}}}}), "41");
  // A missing or mistyped present flag, or a stamp that is not a whole number from 0 up, is
  // refused rather than read as no record, which could bring back an older copy.
  for (const json& bad :
       {json{{"stamp", 1}}, json{{"present", 1}}, json{{"present", true}, {"stamp", -2}},
        json{{"present", true}, {"stamp", "3"}}}) {
    EXPECT_FALSE(dispatch_command(*host.app, "load_settings", bad).ok()) << bad.dump();
  }
  for (const json& bad : {json{{"settings", 1}}, json{{"native", json::array()}}, json::array()}) {
    EXPECT_FALSE(dispatch_command(*host.app, "save_settings", bad).ok()) << bad.dump();
  }
}

TEST(SettingsCopyCommands, WhileTheStorageIsAnotherProcesssSavesAreNotKept) {
  SettingsHost host;
  // The file is written directly, as another process would do it, and not through this host's
  // commands.
  ASSERT_TRUE(replace_file_atomically(host.file(),
                                      encode_settings_copy(copy_with(5, {{"theme", "paper"}}))));
  // The host's state was made before the file existed, so the copy has to be put into it by hand.
  host.app->state()->settings = decode_settings_copy(read_file(host.file()));
  release_settings_storage(*host.app);
  // The waiting face shows the copy whatever its own (empty) storage says.
  EXPECT_EQ(json::parse(host.run("load_settings", {{"present", true}, {"stamp", 9}}))["settings"],
            (json{{"theme", "paper"}}));
  // Null instead of a stamp tells the page that nothing was kept. Defaults shown by a waiting page
  // must not replace the real settings.
  EXPECT_EQ(host.run("save_settings", {{"settings", {{"theme", "defaults"}}}}), "null");
  // Time enough for a write that was queued by mistake to show itself before the other process's
  // last save lands.
  host.loop.advance(std::chrono::milliseconds(500));
  // The older process wrote its last save before it ended.
  ASSERT_TRUE(replace_file_atomically(host.file(),
                                      encode_settings_copy(copy_with(6, {{"theme", "auto"}}))));
  // Taking the storage has to read the file again. The copy in memory is still the one with stamp
  // 5, and going on from it would lose the other process's save and give out 6 a second time.
  take_settings_storage(*host.app);
  EXPECT_EQ(
      json::parse(host.run("load_settings", {{"present", false}, {"stamp", nullptr}}))["settings"],
      (json{{"theme", "auto"}}));
  EXPECT_EQ(host.run("save_settings", {{"settings", {{"theme", "forest"}}}}), "7");
}

}  // namespace
}  // namespace zwc
