/*
 * Flattens a board into a sorted map of readable text, so that two boards can be compared entry by
 * entry. Record files are decoded first: each area, file and backup disk in use becomes one entry,
 * with a file's description lines joined by following their links. The rest of the tree is then
 * added as escaped bytes. Damage met on the way, such as a missing file or a broken chain, goes
 * into the map as text too and so shows up as a difference. The comparison walks the names of both
 * maps and prints a window around the first differing character.
 */
#include "tests/support/board_dump.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>

#include "database/db_files.h"
#include "database/db_lock.h"
#include "database/records.h"
#include "platform/fs/path.h"
#include "tests/support/op_replay.h"
#include "tests/support/storage_support.h"
#include "tests/support/temp_dir.h"

namespace testing_support {
namespace {

namespace db = database;
namespace stdfs = std::filesystem;

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The group of a backup disks' record file (KAVOBK03.DAT), 0 for any other name.
int backup_group(const std::string& upper_name) {
  // The name must come in already upper-cased, since only the generated name is converted here.
  for (int g = 1; g <= 99; ++g) {
    if (upper_name == upper(db::backup_data_name(g))) return g;
  }
  return 0;
}

// The record and index files, which the dump reads as records instead,
// and the program directory's notes that say when and by whom rather than
// what (the lock's holder, the run log's times and its line about a repair).
bool left_out(const std::string& name) {
  const std::string u = upper(name);
  return u == upper(std::string(db::kFileDat)) || u == upper(std::string(db::kDescDat)) ||
         u == upper(std::string(db::kAreaDat)) || u.ends_with(".IDX") || backup_group(u) > 0 ||
         u == upper(std::string(db::kLockFile)) || u == "KAVO.LOG";
}

// Bytes as readable text: CR LF as "|", other control bytes as \xNN.
std::string shown(const std::string& bytes) {
  std::string s;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // A CR LF pair is consumed as one line end, and a lone LF reads the same. A CR without its LF
    // falls through to the hex form and shows as \x0D.
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      s += "|";
      ++i;
    } else if (c == '\n') {
      s += "|";
    } else if (c < 0x20 || c == 0x7F) {
      static const char* hex = "0123456789ABCDEF";
      s += "\\x";
      s += hex[c >> 4];
      s += hex[c & 15];
    } else {
      s += static_cast<char>(c);
    }
  }
  return s;
}

// Decodes a whole record file into pairs of record and free flag. The position in the vector is
// the record number, so record 0, the header's place, is kept in order that links can be used as
// subscripts. A missing file leaves a note in `out` and gives an empty vector. An incomplete
// record at the end is dropped by the division: 45 bytes of 14-byte records give 3.
template <class Record>
std::vector<std::pair<Record, bool>> records_of(const std::string& program_dir, std::string_view name,
                                                BoardDump& out) {
  std::vector<std::pair<Record, bool>> recs;
  const platform::Result<std::string> host = platform::fs::resolve(db::db_path(program_dir, name));
  if (!host.ok() || !stdfs::exists(host.value())) {
    out["missing " + std::string(name)] = "(no such file)";
    return recs;
  }
  const std::string bytes = read_file(host.value());
  std::vector<std::string> errors;
  const std::vector<std::int32_t> chain = free_chain_of(host.value(), Record::kRecordLength, &errors);
  // Appending gathers all the errors of one file into a single entry.
  for (const std::string& e : errors) out["damaged " + std::string(name)] += e + "; ";
  const std::set<std::int32_t> free(chain.begin(), chain.end());
  for (std::size_t r = 0; r < bytes.size() / Record::kRecordLength; ++r) {
    Record rec;
    db::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()) + r * Record::kRecordLength, rec);
    recs.emplace_back(rec, free.count(static_cast<std::int32_t>(r)) > 0);
  }
  return recs;
}

// Joins the lines of a description with "|", following NEXTDESCRECNUM until a number names no data
// record. Only -1 is a proper end: links 3, 7, -1 give "first|second", while 3, 7, 0 give
// "first|second (link 0)". A sound chain cannot have more steps than there are records, so
// exceeding that count means a loop and ends the walk.
std::string description(const db::FILEDATATYPE& f, const std::vector<std::pair<db::DESCDATATYPE, bool>>& descs) {
  std::string s;
  std::int32_t d = f.DESCRECNUM;
  for (std::size_t steps = 0; d > 0 && static_cast<std::size_t>(d) < descs.size(); ++steps) {
    if (steps > descs.size()) return s + " (loops)";
    s += (steps ? "|" : "") + descs[static_cast<std::size_t>(d)].first.DESCR;
    d = descs[static_cast<std::size_t>(d)].first.NEXTDESCRECNUM;
  }
  return d == -1 ? s : s + " (link " + std::to_string(d) + ")";
}

void dump_records(const std::string& program_dir, BoardDump& out) {
  for (const auto& [a, is_free] : records_of<db::AREADATATYPE>(program_dir, db::kAreaDat, out)) {
    if (is_free || a.AREAKEY == db::kDeletedAreaKey || a.AREAKEY.empty()) continue;
    out["area " + a.AREAKEY] = "level " + std::to_string(a.LEVEL) + ", " + a.PATH + ", \"" + a.DESCR + "\", group " +
                               std::to_string(a.BKGRP);
  }
  const auto descs = records_of<db::DESCDATATYPE>(program_dir, db::kDescDat, out);
  std::size_t descs_in_use = 0;
  // Counting starts at 1 because record 0 is the header.
  for (std::size_t r = 1; r < descs.size(); ++r) descs_in_use += descs[r].second ? 0 : 1;
  std::size_t lines_owned = 0;
  const auto files = records_of<db::FILEDATATYPE>(program_dir, db::kFileDat, out);
  for (std::size_t r = 1; r < files.size(); ++r) {
    const auto& [f, is_free] = files[r];
    if (is_free || (f.ONLINE != 'Y' && f.ONLINE != 'N')) continue;
    std::string areas;
    // Empty slots add neither a name nor a comma: "A", "", "X" becomes "A,X".
    for (const std::string& k : f.AREAKEY) areas += k.empty() ? "" : (areas.empty() ? "" : ",") + k;
    // Two records can share a name and home area; the suffix keeps the later one from replacing
    // the earlier in the map.
    std::string key = "file " + f.FILENAM + " in " + (f.AREAKEY[0].empty() ? "uploads" : f.AREAKEY[0]);
    while (out.count(key) > 0) key += " (again)";
    const std::string text = description(f, descs);
    // Three lines joined as "a|b|c" hold two bars and count as 3.
    lines_owned += static_cast<std::size_t>(std::count(text.begin(), text.end(), '|')) + 1;
    out[key] = "size " + f.SIZE + ", areas " + areas + ", on line " + f.ONLINE + ", date " + std::to_string(f.DATEKEY) +
               ", downloads " + std::to_string(f.NUMOFDL) + ", backup " + std::to_string(f.BACKUPDISK) + "/" +
               std::to_string(f.BACKUPGROUP) + ", uploader \"" + f.UPLOADEDBY + "\", description \"" +
               shown(text) + "\"";
  }
  for (int g = 1; g <= 99; ++g) {
    const platform::Result<std::string> host = platform::fs::resolve(db::db_path(program_dir, db::backup_data_name(g)));
    // Absent groups are passed over here, before records_of would enter each of them as missing.
    if (!host.ok() || !stdfs::exists(host.value())) continue;
    const auto disks = records_of<db::BACKUPDISKTYPE>(program_dir, db::backup_data_name(g), out);
    // A disk's free space is what it measured when it was last written, and
    // a disk catalogued with no file holds nothing: what counts is which
    // file is on which disk.
    for (std::size_t r = 1; r < disks.size(); ++r) {
      const auto& [d, is_free] = disks[r];
      std::string listed;
      for (const std::int32_t f : d.FILERECNUM) listed += f == -1 ? "" : " " + std::to_string(f);
      // A disk whose count and list disagree is still entered. Slots 12, -1, 40 with a count of 2
      // read "2 files: 12 40".
      if (is_free || (d.FILECOUNT == 0 && listed.empty())) continue;
      out["backup disk " + std::to_string(g) + "/" + std::to_string(r)] =
          std::to_string(d.FILECOUNT) + " files:" + listed;
    }
  }
  // Lines no file reaches are a leak the checker names; here they show as a count.
  out["description lines in use"] = std::to_string(descs_in_use) + " (" + std::to_string(lines_owned) + " owned)";
}

// Keeps n characters, beginning a quarter of n before `from` so that some matching text leads up
// to the difference. With from 300 and n 240 the window starts at 240; with from 60 or less it
// starts at 0. `from` must not lie so far past the end that substr throws.
std::string cut(const std::string& s, std::size_t from, std::size_t n) {
  if (s.size() <= n) return s;
  const std::size_t start = from > n / 4 ? from - n / 4 : 0;
  return (start ? "..." : "") + s.substr(start, n) + (start + n < s.size() ? "..." : "");
}

}  // namespace

BoardDump board_dump(const std::string& root, const std::string& program_dir) {
  BoardDump out;
  dump_records(program_dir, out);
  // Tree paths are compared relative to root, so program_dir must be below it: if they were equal
  // this would be ".", which no parent path matches.
  const stdfs::path programs = stdfs::path(program_dir).lexically_relative(root);
  for (const auto& [path, node] : read_tree(root)) {
    if (node.directory) continue;
    const stdfs::path p(path);
    // Only files directly in the program directory are tested; one of the same name elsewhere is
    // dumped as bytes.
    if (p.parent_path() == programs && left_out(p.filename().string())) continue;
    // A relative path starting with ".." lies outside temp and is kept, as "../Lists/AllFiles.Lst"
    // is; "a.txt" lies inside and is skipped.
    if (p.lexically_relative(programs / "temp").string().rfind("..", 0) != 0) continue;  // the archivers' scratch
    out["bytes " + path] = std::to_string(node.bytes.size()) + " bytes: " + shown(node.bytes);
  }
  return out;
}

std::vector<std::string> dump_differences(const BoardDump& a, const BoardDump& b, const std::string& a_name,
                                          const std::string& b_name) {
  std::vector<std::string> out;
  // The union of both key sets also catches entries that just one board has, which show "(none)"
  // on the other side.
  std::set<std::string> keys;
  for (const auto& [k, v] : a) keys.insert(k);
  for (const auto& [k, v] : b) keys.insert(k);
  for (const std::string& k : keys) {
    const auto ia = a.find(k), ib = b.find(k);
    const std::string va = ia == a.end() ? "(none)" : ia->second, vb = ib == b.end() ? "(none)" : ib->second;
    if (va == vb) continue;
    // One position serves both cuts, so the two windows show the same place. If one text is the
    // beginning of the other, it is the shorter one's length.
    std::size_t at = 0;
    while (at < va.size() && at < vb.size() && va[at] == vb[at]) ++at;
    out.push_back(k + ":\n    " + a_name + ": " + cut(va, at, 240) + "\n    " + b_name + ": " + cut(vb, at, 240));
  }
  return out;
}

}  // namespace testing_support
