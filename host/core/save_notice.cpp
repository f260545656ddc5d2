#include "core/save_notice.h"

#include <cerrno>
#include <nlohmann/json.hpp>

#include "core/translations.h"

namespace zwc {
namespace {

// TRANSLATORS: shown on the card while a change cannot be written because the disk has no space.
constexpr char kDiskFullNotice[] = N_("Your changes can't be saved: the disk is full");
// TRANSLATORS: shown on the card while a change cannot be written; {folder} is a folder's path.
constexpr char kUnwritableNotice[] = N_("Your changes can't be saved: {folder} can't be written");

}  // namespace

SaveFailure save_failure_of(int error, const std::filesystem::path& folder) {
  if (error == 0) return {};
  if (error == ENOSPC || error == EDQUOT) return {SaveProblem::kDiskFull, {}};
  return {SaveProblem::kFolderUnwritable, folder};
}

std::string save_notice_json(const SaveFailure& failure) {
  nlohmann::json notice;
  switch (failure.problem) {
    case SaveProblem::kDiskFull:
      notice = {{"text", kDiskFullNotice}, {"values", nlohmann::json::object()}};
      break;
    case SaveProblem::kFolderUnwritable:
      notice = {{"text", kUnwritableNotice}, {"values", {{"folder", failure.folder.string()}}}};
      break;
    default:
      break;
  }
  return notice.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string save_failure_line(const SaveFailure& failure) {
  switch (failure.problem) {
    case SaveProblem::kDiskFull:
      return kDiskFullNotice;
    case SaveProblem::kFolderUnwritable:
      return std::string("Your changes can't be saved: ") + failure.folder.string() +
             " can't be written";
    default:
      return "changes saved again";
  }
}

}  // namespace zwc
