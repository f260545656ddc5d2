// "Add to calendar": the page's iCalendar text for one meeting, kept in a
// folder of the widget's own and opened with the desktop's calendar.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/environment.h"

namespace zwc {

class App;

// The most a meeting file may hold: one event with a dozen lines is a few
// kilobytes.
inline constexpr size_t kMaxMeetingFileBytes = 64 * 1024;

// Whether the text is one iCalendar object the widget would write: valid
// UTF-8, within the size, from BEGIN:VCALENDAR to END:VCALENDAR with CRLF
// line ends and no control characters.
bool meeting_text_allowed(std::string_view text);

// "meeting-20250306T150000Z.ics" from the event's DTSTART; "meeting.ics"
// when it has none the name could be made from. Never a path.
std::string meeting_file_name(std::string_view text);

// The widget's own folder for the files: $XDG_CACHE_HOME (else ~/.cache),
// then the application id and "meetings"; nothing without either variable.
std::optional<std::filesystem::path> meetings_folder(const Environment& environment);

// Writes the file (mode 0600 in a 0700 folder) and asks the desktop to open
// it. Returns the path and whether an opener started, or nothing when the
// file could not be written.
struct MeetingOutcome {
  std::filesystem::path path;
  bool opened = false;
};
std::optional<MeetingOutcome> add_meeting_to_calendar(App& app, std::string_view text);

}  // namespace zwc
