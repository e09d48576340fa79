#pragma once
// The echo-tag-to-area table of KAVOTIC.Cfg made from a list of echoes (a
// FILEBONE.NA-style list: one echo a line, its tag and its description,
// "Area TAG level flags description" as the backbone writes it or "TAG
// description"; a ";" starts a comment) and the board's areas, so that no
// sysop types a hundred tags. An echo goes to the area whose key is its
// tag, or whose description is the echo's description or its tag (case
// and outer blanks aside): an "Echo TAG KEY" line. An echo no area fits
// gets a comment line "; Echo TAG ?? description" for the sysop to fill
// in. Echoes the configuration has already are left out.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileecho/tic_config.h"

namespace fileecho {

struct BoardArea {
  std::string key;
  std::string description;
};

struct ListedEcho {
  std::string tag;  // upper case
  std::string description;
};

// The echoes of the list's lines; lines that name none are passed over.
std::vector<ListedEcho> listed_echoes(const std::vector<std::string>& lines);

// The lines to add to the configuration.
std::vector<std::string> tag_table_lines(const std::vector<ListedEcho>& echoes, const std::vector<BoardArea>& areas,
                                         const TicConfig& have);

// Adds `lines` at the end of the program directory's KAVOTIC.Cfg (made when
// missing) by way of a hidden copy renamed into its place, so that a kill
// or a full disk leaves the old file whole. A failure is the run-time
// error report.
void add_config_lines(std::string_view program_dir, const std::vector<std::string>& lines);

struct TagTableCounts {
  int matched = 0;    // Echo lines added
  int unmatched = 0;  // comment lines left for the sysop
};

// The lines of the list `list` (a path text) added to the configuration;
// nullopt when the list is not there.
std::optional<TagTableCounts> add_echoes_from_list(std::string_view program_dir, const std::string& list,
                                                  const std::vector<BoardArea>& areas);

}  // namespace fileecho
