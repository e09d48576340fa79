#pragma once
// The value formats of the information panes: headings, the ordinal line
// with size and date, the cross-reference, backup, download and uploader
// lines. Texts are code page 437.

#include <cstdint>
#include <string>
#include <string_view>

#include "database/records.h"

namespace manager {

inline constexpr int kPaneWidth = 50;

// Eight single lines, the title, single lines to the end of the field.
std::string pane_heading(std::string_view title);
// "3/5/1991": month and day without leading zeros.
std::string date_text(std::uint16_t date_key);
// "#:" + the position (from 1) padded to 10, then "Size:" and "Date:".
std::string ordinal_line(std::int32_t position, const database::FILEDATATYPE& f);
// The label, then each reference slot's key and a blank.
std::string xref_line(std::string_view label, const database::FILEDATATYPE& f);
std::string backup_line(const database::FILEDATATYPE& f);
std::string download_line(const database::FILEDATATYPE& f);
std::string uploader_line(const database::FILEDATATYPE& f);
// The backup group as two digits (a three-digit group keeps its first two).
std::string group_digits(int group);
// The free bytes of the file system that holds `path`; 0 when unknown.
std::string space_available(std::string_view path);

}  // namespace manager
