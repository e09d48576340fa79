#pragma once
// new.xml: the newest files of the index as an Atom 1.0 feed (RFC 4287),
// which a caller's feed reader follows. Each entry is one file: its name as
// the title, its area's page as the link, its area as the category, its
// date as the time of the entry (midnight, UTC: a file's date has no time),
// and a text of its area, size, date and description. The feed's time is
// that of its newest entry (today's when there is none), so that a run
// that finds nothing new writes the same feed again.
//
// Identities are "urn:uuid:" names made from the board's name (the feed)
// and from an entry's area, file name and date, so that they stay the same
// from run to run and a reader shows each file once.

#include <string>
#include <vector>

#include "bbslists/web_page.h"
#include "bbslists/web_rows.h"
#include "database/dateunit.h"

namespace bbslists::web {

inline constexpr std::string_view kFeed = "new.xml";

// A file of the feed: its record and its page.
struct FeedFile {
  std::int32_t record;
  const AreaPage* page;
};

// The whole feed of `files`, newest first.
void append_feed(std::string& o, const Board& b, const std::vector<FeedFile>& files, database::PDATE today);

// The line of the index's head that names the feed.
std::string feed_head(std::string_view board_name_cp437);

}  // namespace bbslists::web
