// What the user is told while the host cannot write its files. A change
// that cannot be written stays in memory and is written as soon as the
// folder takes writes again (and at quit); meanwhile the card says why, in
// the user's language, for as long as it lasts.
#pragma once

#include <filesystem>
#include <string>

namespace zwc {

enum class SaveProblem { kNone, kDiskFull, kFolderUnwritable };

struct SaveFailure {
  SaveProblem problem = SaveProblem::kNone;
  // The folder that refuses the write (kFolderUnwritable).
  std::filesystem::path folder;
  bool operator==(const SaveFailure&) const = default;
};

// The failure behind a system error number of a write into `folder`
// (0: none).
SaveFailure save_failure_of(int error, const std::filesystem::path& folder);

// The card's notice as the page takes it: {"text": English text, "values":
// {...}} (the page looks the text up in its catalogue and fills the
// values in), or null when there is nothing to say.
std::string save_notice_json(const SaveFailure& failure);

// The same in English, for stderr and the debug log.
std::string save_failure_line(const SaveFailure& failure);

}  // namespace zwc
