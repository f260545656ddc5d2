// Where the single-instance endpoint lives, and which folders it refuses.
#include "freedesktop/instance_folder.h"

#include <gtest/gtest.h>

namespace zwc {
namespace {

constexpr uint32_t kMe = 1000;

// The runtime folder is used as it stands, with no app name added. An empty path counts as no
// runtime folder, just like nullopt, and both lead to a folder in temp whose name ends in the user
// id. Two users who share /tmp therefore get different folders: 1000 ends in -1000, root in -0.
TEST(InstanceFolder, RuntimeFolderElsePerUserFolderInTemp) {
  EXPECT_EQ(instance_folder(std::filesystem::path("/run/user/1000"), "/tmp", kMe),
            std::filesystem::path("/run/user/1000"));
  const std::filesystem::path own = "/tmp/" ZWC_APP_ID "-1000";
  EXPECT_EQ(instance_folder(std::nullopt, "/tmp", kMe), own);
  EXPECT_EQ(instance_folder(std::filesystem::path(), "/tmp", kMe), own);
  EXPECT_EQ(instance_folder(std::nullopt, "/tmp", 0), "/tmp/" ZWC_APP_ID "-0");
}

// The owner outranks the mode: 0777 is tightened when the folder is kMe's but refused when it is
// root's. Group and other bits call for tightening; 0500 has none and passes, though its owner
// cannot write.
TEST(InstanceFolder, OnlyAPrivateFolderOfThisUserIsUsed) {
  using V = FolderVerdict;
  struct Case {
    const char* name;
    FolderFacts facts;
    V verdict;
  } cases[] = {
      {"private and mine", {true, kMe, 0700}, V::kUse},
      {"mine, read-only", {true, kMe, 0500}, V::kUse},
      {"mine, open to the group", {true, kMe, 0750}, V::kTighten},
      {"mine, open to all", {true, kMe, 0777}, V::kTighten},
      {"mine, sticky and open", {true, kMe, 01777}, V::kTighten},
      {"another user's, private", {true, 1001, 0700}, V::kOtherOwner},
      {"root's, open to all", {true, 0, 0777}, V::kOtherOwner},
      {"a link or a file", {false, kMe, 0700}, V::kNotAFolder},
  };
  for (const auto& c : cases) EXPECT_EQ(judge_instance_folder(c.facts, kMe), c.verdict) << c.name;
}

// Another user may create the usual name first; every launch of this user tries the same
// further names in the same order, so they all still meet.
TEST(InstanceFolder, FurtherNamesAreTheSameForEveryLaunch) {
  EXPECT_EQ(instance_folder_try("/tmp", kMe, 0), instance_folder(std::nullopt, "/tmp", kMe));
  EXPECT_EQ(instance_folder_try("/tmp", kMe, 1), "/tmp/" ZWC_APP_ID "-1000.1");
  EXPECT_EQ(instance_folder_try("/tmp", kMe, kInstanceFolderTries - 1),
            "/tmp/" ZWC_APP_ID "-1000.15");
}

}  // namespace
}  // namespace zwc
