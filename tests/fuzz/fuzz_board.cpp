/*
 * Supplies the small board that database fuzz targets run on and the means to check and undo what
 * a run did to it. A target fills the board once, takes a BoardImage of the closed files, and
 * calls restore() ahead of each run. It then takes file_records before and after its work and
 * compares them with same_but_counts.
 */
#include "tests/fuzz/fuzz_board.h"

#include <filesystem>
#include <set>

#include "database/record_io.h"
#include "storage/data_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

namespace stdfs = std::filesystem;

void fill_board(testing_support::Board& b) {
  b.add_area("A");
  b.add_area("B", 20, 2);
  b.add_xref_area("X");
  b.add_file({.name = "GAME.ZIP", .area = "B", .xrefs = {"X"}, .description = {"A game", "with two lines"}});
  b.add_file({.name = "TOOL.ARJ", .area = "A", .downloads = 65534});
  b.add_file({.name = "A.ZIP", .area = "A", .description = {"Short", "three", "lines"}});
  b.add_file({.name = "CW94CVRM.COM", .area = "A"});
  b.add_file({.name = "READ.ME", .area = "A", .uploader = "Joe Caller"});
  b.add_file({.name = "OLD.LZH", .area = "A", .online = 'N'});
  b.add_file({.name = "NEWUP.ZIP"});
  b.close();
}

std::vector<database::FILEDATATYPE> file_records(testing_support::Board& b) {
  const bool was_open = b.db().open_set != 0;
  if (!was_open) b.reopen();
  // The index is the record number: slot 0 keeps its default value, and the last record read is
  // FILELEN less one.
  std::vector<database::FILEDATATYPE> out(static_cast<std::size_t>(storage::FILELEN(b.db().files)));
  for (std::size_t r = 1; r < out.size(); ++r) database::get_record(b.db().files, static_cast<std::int32_t>(r), out[r]);
  if (!was_open) b.close();
  return out;
}

bool same_but_counts(std::vector<database::FILEDATATYPE> before, const std::vector<database::FILEDATATYPE>& after,
                     bool uploader) {
  if (before.size() != after.size()) return false;
  for (std::size_t r = 0; r < before.size(); ++r) {
    // `before` is a by-value copy, so the exempt fields can be overwritten here; the whole-record
    // comparison then covers every other field.
    before[r].NUMOFDL = after[r].NUMOFDL;
    if (uploader) before[r].UPLOADEDBY = after[r].UPLOADEDBY;
  }
  return before == after;
}

BoardImage::BoardImage(std::string dir) : dir_(std::move(dir)) {
  for (const auto& e : stdfs::directory_iterator(dir_)) {
    if (e.is_regular_file()) files_.emplace_back(e.path().string(), get_file(e.path().string()));
  }
}

void BoardImage::restore() const {
  std::set<std::string> known;
  for (const auto& [path, bytes] : files_) known.insert(path);
  // Names are gathered first and removed after the walk, since a directory_iterator need not
  // reflect removals made under it.
  std::vector<std::string> extra;
  for (const auto& e : stdfs::directory_iterator(dir_)) {
    if (e.is_regular_file() && known.count(e.path().string()) == 0) extra.push_back(e.path().string());
  }
  for (const std::string& path : extra) remove_file(path);
  for (const auto& [path, bytes] : files_) {
    if (get_file(path) != bytes) put_file(path, bytes);
  }
}

}  // namespace fuzz
