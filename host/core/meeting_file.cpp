/*
 * Turns the page's iCalendar text into a file under the user's cache folder and asks the desktop
 * to open it. add_meeting_to_calendar gets the folder from meetings_folder and the name from
 * meeting_file_name, then replaces the file atomically. meeting_text_allowed is a separate check
 * that it does not run itself.
 */
#include "core/meeting_file.h"

#include <system_error>

#include "core/app.h"
#include "core/translations.h"
#include "core/utf8.h"
#include "freedesktop/atomic_file.h"

namespace zwc {
namespace {

constexpr std::string_view kBegin = "BEGIN:VCALENDAR\r\n";
constexpr std::string_view kEnd = "END:VCALENDAR\r\n";
// The leading line break ties the match to the start of a line, so a property whose name merely
// ends in DTSTART is not taken.
constexpr std::string_view kStart = "\r\nDTSTART:";
constexpr size_t kUtcTimeLength = 16;  // 20250306T150000Z

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// 20250306T150000Z and nothing else: the only form the widget writes.
bool utc_time(std::string_view text) {
  if (text.size() != kUtcTimeLength || text[8] != 'T' || text[15] != 'Z') return false;
  for (size_t i = 0; i < 15; ++i) {
    if (i != 8 && !is_digit(text[i])) return false;
  }
  return true;
}

}  // namespace

bool meeting_text_allowed(std::string_view text) {
  // The lower bound keeps the subtraction in the next test from wrapping below zero, and the two
  // markers from overlapping.
  if (text.size() > kMaxMeetingFileBytes || text.size() < kBegin.size() + kEnd.size()) return false;
  if (text.substr(0, kBegin.size()) != kBegin || text.substr(text.size() - kEnd.size()) != kEnd) {
    return false;
  }
  if (!is_valid_utf8(text)) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      if (i + 1 >= text.size() || text[i + 1] != '\n') return false;
      // Steps over the line feed just checked; a bare one reaches the control-character test and
      // is refused.
      ++i;
    } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
      return false;
    }
  }
  return true;
}

std::string meeting_file_name(std::string_view text) {
  const size_t at = text.find(kStart);
  if (at != std::string_view::npos) {
    const std::string_view value = text.substr(at + kStart.size(), kUtcTimeLength);
    // Only digits, T and Z can enter the name, so the text cannot bring in a slash. A value cut
    // short by the end of the text fails on its length.
    if (utc_time(value)) return "meeting-" + std::string(value) + ".ics";
  }
  return "meeting.ics";
}

std::optional<std::filesystem::path> meetings_folder(const Environment& environment) {
  std::filesystem::path cache;
  // An unset, empty or relative value falls through to HOME, since a relative path would depend on
  // the working directory.
  if (auto given = environment.get_env("XDG_CACHE_HOME");
      given && !given->empty() && given->front() == '/') {
    cache = *given;
  } else if (auto home = environment.get_env("HOME");
             home && !home->empty() && home->front() == '/') {
    cache = std::filesystem::path(*home) / ".cache";
  } else {
    return std::nullopt;
  }
  return cache / ZWC_APP_ID / "meetings";
}

std::optional<MeetingOutcome> add_meeting_to_calendar(App& app, std::string_view text) {
  auto folder = meetings_folder(app.platform().environment);
  if (!folder) return std::nullopt;
  std::error_code ec;
  std::filesystem::create_directories(*folder, ec);
  // Only the user reads the meetings, whatever the folder was made with.
  std::filesystem::permissions(*folder, std::filesystem::perms::owner_all, ec);
  // is_directory follows links, so a link to a folder needs the separate is_symlink test.
  if (ec || !std::filesystem::is_directory(*folder) || std::filesystem::is_symlink(*folder)) {
    app.log().write("meeting folder unusable: " + folder->string());
    return std::nullopt;
  }
  MeetingOutcome outcome{*folder / meeting_file_name(text)};
  if (!replace_file_atomically(outcome.path, text)) {
    app.log().write("meeting file not written: " + outcome.path.string());
    return std::nullopt;
  }
  // TRANSLATORS: the title of the dialog that keeps a meeting's calendar file when no application
  // opens it.
  const Status opened = app.platform().url_opener.open_file(
      outcome.path, app.translations().get(N_("Save the meeting")));
  // A failed open still returns the outcome with its path; nullopt stands for a folder or write
  // failure.
  outcome.opened = static_cast<bool>(opened);
  app.log().write(outcome.opened ? "meeting opened: " + outcome.path.string()
                                 : "meeting not opened: " + opened.error());
  return outcome;
}

}  // namespace zwc
