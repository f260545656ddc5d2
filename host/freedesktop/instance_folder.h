// Where the single-instance endpoint and its lock live. The user's runtime
// folder is private to the user by its nature; without one, the endpoint gets
// a folder of its own in the shared temporary folder, and that folder is used
// only when it is this user's and closed to everyone else, so that no other
// user can put an endpoint or a lock there first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zwc {

// What the system says about the folder, without following a link.
struct FolderFacts {
  bool directory = false;  // a real folder, not a link or a file
  uint32_t owner = 0;
  uint32_t mode = 0;  // permission bits
};

enum class FolderVerdict {
  kUse,
  kTighten,     // this user's, but open to others: close it first
  kNotAFolder,  // refused
  kOtherOwner,  // refused
};

// The user's runtime folder when there is one, else a per-user folder
// "<app id>-<uid>" in the temporary folder.
std::filesystem::path instance_folder(const std::optional<std::filesystem::path>& runtime,
                                      const std::filesystem::path& temp, uint32_t uid);

// Anyone may create a name in the shared temporary folder first, the usual
// one included. Every launch of the user then tries the same further names
// in the same order, "<app id>-<uid>.1" to ".<kInstanceFolderTries - 1>",
// and takes the first that is or becomes a private folder of the user's,
// so all of them still meet in one folder. Try 0 is the usual name.
inline constexpr int kInstanceFolderTries = 16;
std::filesystem::path instance_folder_try(const std::filesystem::path& temp, uint32_t uid,
                                          int attempt);

FolderVerdict judge_instance_folder(const FolderFacts& facts, uint32_t uid);

// The line that says why a folder is refused; empty when it is not.
std::string instance_folder_refusal(const std::filesystem::path& folder, FolderVerdict verdict);

}  // namespace zwc
