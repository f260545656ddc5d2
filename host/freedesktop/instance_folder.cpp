/*
 * Picks the folder for the single-instance files and judges facts gathered about it. The functions
 * only compute paths, verdicts and messages; creating or tightening a folder is left to the
 * caller.
 */
#include "freedesktop/instance_folder.h"

namespace zwc {

namespace {

// Octal mask: mode 0755 leaves 0055 and asks for tightening, 0700 leaves 0.
constexpr uint32_t kGroupAndOthers = 0077;

}  // namespace

std::filesystem::path instance_folder(const std::optional<std::filesystem::path>& runtime,
                                      const std::filesystem::path& temp, uint32_t uid) {
  if (runtime && !runtime->empty()) return *runtime;
  return temp / (std::string(ZWC_APP_ID "-") + std::to_string(uid));
}

std::filesystem::path instance_folder_try(const std::filesystem::path& temp, uint32_t uid,
                                          int attempt) {
  const std::filesystem::path usual = instance_folder(std::nullopt, temp, uid);
  if (attempt == 0) return usual;
  return usual.string() + "." + std::to_string(attempt);
}

// The order matters: mode bits count only once the folder is known to be real and the user's, so
// kTighten is not returned for another user's folder.
FolderVerdict judge_instance_folder(const FolderFacts& facts, uint32_t uid) {
  if (!facts.directory) return FolderVerdict::kNotAFolder;
  if (facts.owner != uid) return FolderVerdict::kOtherOwner;
  if (facts.mode & kGroupAndOthers) return FolderVerdict::kTighten;
  return FolderVerdict::kUse;
}

std::string instance_folder_refusal(const std::filesystem::path& folder, FolderVerdict verdict) {
  const std::string prefix = "single instance: not using " + folder.string() + ": ";
  switch (verdict) {
    case FolderVerdict::kNotAFolder:
      return prefix + "it is not a folder";
    case FolderVerdict::kOtherOwner:
      return prefix + "it belongs to another user";
    default:
      return {};
  }
}

}  // namespace zwc
