#pragma once
// Descriptions taken from the archives themselves: a file whose description
// is one of the stand-ins the programs write for a file nobody described
// gets the text of the FILE_ID.DIZ (or DESC.SDI) at its archive's top level,
// cleaned as diz_description cleans it. KAVOBAT -Z runs it over every file
// on line, the manager's upload selector over the current or tagged uploads.
//
// The archives are uploads, so reading one is bounded (bytes unpacked, time
// and memory: platform/archive/member_reader.h), several read ahead in a
// bounded child while the description of the one before is written. An
// archive found damaged or past a bound is passed over and remembered in
// KAVODAMG.LST (database/damaged_archives.h): later runs do not open it
// again until its size or date changes.
//
// The new description replaces the old chain without a moment in which the
// file has none: its lines are appended first, each naming the file, then
// the file record is pointed at the new first line in one write, and only
// when every file is done and committed are the old lines freed. A stop
// before the switch leaves new lines no chain reaches, a stop after it old
// lines no chain reaches; the crash repair of the next start frees either,
// and a second run finds the file still (or no longer) undescribed.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bbslists/session.h"

namespace bbslists {

// The descriptions the programs give a file nobody described: an upload the
// upload directory's Files.BBS does not name, a file of an area its list
// does not name.
inline constexpr std::string_view kNotProvided = "Not provided by user";
inline constexpr std::string_view kNoDescription = "Description Not Available";

// The members whose text describes an archive, the first found preferred.
inline const std::vector<std::string> kDescriptionMembers = {"FILE_ID.DIZ", "DESC.SDI"};
// No description member is larger; a larger one is refused unread.
inline constexpr std::size_t kMaxDescriptionMember = 64 * 1024;

// True when the description lines are one of the stand-ins (trailing
// blanks aside).
bool stand_in_description(const std::vector<std::string>& lines);

struct Described {
  std::string name;         // FILENAM
  std::string member;       // "FILE_ID.DIZ" or "DESC.SDI"
  std::string passed_over;  // why its archive was passed over as damaged; empty for a file described
};

// Describes each of `records` (file record numbers) whose file is on line,
// whose description is a stand-in and whose archive holds a description
// member with some text; `each` hears, in the order given, of every file
// described and of every archive newly found damaged or past a bound (one
// remembered from an earlier run is not opened, and not heard of). The
// list returned holds only the files described. An archive that is
// damaged, holds none, or holds one over the bound leaves its file as it
// was. Commits the data files at the end.
// REQUIRES: every number names a record of KAVOFile.DAT.
std::vector<Described> describe_from_diz(Session& s, const std::vector<std::int32_t>& records,
                                         const std::function<void(const Described&)>& each = {});

// The record numbers of every file on line, in record order.
std::vector<std::int32_t> files_on_line(Session& s);

// The console line for a file described, "Described NAME from MEMBER", or
// for an archive passed over: "Passed over NAME: over 32 MB unpacked".
std::string described_line(const Described& d);

}  // namespace bbslists
