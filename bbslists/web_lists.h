#pragma once
// The board's file lists as static web pages, in Lists\Web\ of the program
// directory or a directory of the sysop's (made when missing; the
// directory above it must be there):
//
//   index.html    the board's name (the BBS's own name in QuickCfg.DAT or
//                 Config.RA of its system directory, else the first line
//                 of Lists\AllFiles.Hdr that holds more than blanks and
//                 rules), a search of every file (web_search.h), every download
//                 area up to the level with its description, its number of
//                 files and their total size, the upload area when level 0
//                 is allowed, and the newest files of the last 30 days
//   <key>.html    one per download area up to the level, in table order:
//                 name, size, date, downloads and description of every
//                 listed file, the on-line files first and then, under the
//                 heading the text lists give them, the off-line ones, each
//                 group in name order
//   uploads.html  the upload list in the same form (the upload area has no
//                 record: it is level 0, as the searches take it)
//   style.css     the one stylesheet the pages share
//   new.xml       the index's newest files as an Atom feed (web_feed.h),
//                 named in the index's head
//   search.json   the search's index of every file the pages list, and
//   search.js     the script of the search, the one script of the pages
//
// Pages are HTML5 in UTF-8 without outside resource, and whole without
// their script; every text is escaped. Each file is written under a temporary name that then trades
// places with the old page, in one step, so a web server never serves part
// of a page; the old page, left under the temporary name, is removed. The
// pages are put in place in table order, then the stylesheet, the search,
// the feed, and the index last; then the pages
// of areas that this run must not show (above the level, reference areas,
// the upload area below level 0) are removed, so that an earlier run with
// a higher level leaves none behind.
//
// On a big board the area pages are made and written on several threads at
// once, each into a temporary file made in order here; every name is made,
// exchanged and reported on the calling thread. (A page put in place by an
// exchange is not forced to the disk before its old one goes, as a rename
// over it would be on some file systems: a power cut soon after a run may
// leave a page empty until the next run, which a kill never does.)

#include <string_view>

#include "bbslists/session.h"
#include "database/dateunit.h"

namespace bbslists {

inline constexpr int kNewestDays = 30;
inline constexpr std::size_t kNewestShown = 100;  // of the newest files, on the index

// `level` is read as -L reads it (a text that is no number is 0); `today`
// dates the newest files; `dir` is the directory of the pages (a path
// text), Lists\Web when it is empty. The batch form shows each area's
// description as its page is planned.
void write_web_lists(Session& s, std::string_view level, database::PDATE today, std::string_view dir = {});

}  // namespace bbslists
