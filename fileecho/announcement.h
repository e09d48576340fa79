#pragma once
// The new-files announcement: KAVOTIC.New in the program directory, a text
// file the board's own tools can post. Each run that tosses files adds one
// line for each, "ECHO NAME SIZE description", in the order tossed; the
// sysop's tools take the file away (or empty it) once posted.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fileecho {

inline constexpr std::string_view kAnnouncementFile = "KAVOTIC.New";

// The echo tag (padded to 12), the name (12), the size (right-aligned in
// 10) and the description lines joined by blanks; cut at a text line's 255.
std::string announcement_line(std::string_view echo, std::string_view name, std::int64_t size,
                              const std::vector<std::string>& description);

// Adds the lines at the end of the announcement (made when missing), and
// makes them current on disk. A torn last line a kill left is ended first.
// A failure is the run-time error report.
void append_announcements(std::string_view program_dir, const std::vector<std::string>& lines);

// Adds `line` unless the announcement's last lines (as many as a batch of
// the toss adds) hold it already: the repair of a toss a kill stopped
// after its line went out, or before.
void add_missing_announcement(std::string_view program_dir, const std::string& line);

}  // namespace fileecho
