#pragma once
// The indexes of one rebuild, made aside and put in place by renames, so
// that a reader that has an index open keeps reading the whole old tree and
// one that opens it later reads the whole new one: no reader ever walks a
// tree half made.
//
// Each index is made under a temporary name beside it in the program
// directory, ".kavo-keys-" + its name (platform::fs::hidden_copy_path): no
// directory search of the system sees it and no reader opens it, so its
// writes need no change window (DATAFILE's `aside`). The file is made anew
// with O_EXCL|O_NOFOLLOW after whatever stood at that name is unlinked, so
// nothing is ever written through a link planted there. Once every index is
// filled and closed, put_in_place:
//   1. syncs every temporary file, and every record file the rebuild wrote
//      in place (fdatasync, several at once);
//   2. syncs the directory: the temporary names, and the in-work mark set
//      before the rebuild, are on disk before any index is replaced;
//   3. renames each temporary file over its index, in the order they were
//      made (each rename replaces one whole index by another);
//   4. syncs the directory, so that every rename is on disk before the
//      caller removes the in-work mark.
// A kill or a power cut at any point leaves the in-work mark, every index
// whole (old or new), and perhaps temporary files: the next start rebuilds
// again, after remove_leftovers has taken those files away.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "database/db_files.h"
#include "storage/index_file.h"

namespace database {

class AsideIndexes {
 public:
  explicit AsideIndexes(std::string_view program_dir) : dir_(program_dir) {}
  // Indexes not put in place go with their temporary files.
  ~AsideIndexes();
  AsideIndexes(const AsideIndexes&) = delete;
  AsideIndexes& operator=(const AsideIndexes&) = delete;

  // Removes what a rebuild stopped part way may have left at the temporary
  // names of these indexes. One that will not go is the fatal report
  // naming it.
  void remove_leftovers(const std::vector<std::string>& names);

  // Makes the index anew, empty, under its temporary name, open in `ix`.
  // Names that differ only in case are one file, as on DOS: the second is
  // the first made anew. The index is put in place under the spelling of
  // the file already there, else of the first name asked. A fatal report
  // names the index by its own name.
  void make(storage::INDEXFILE& ix, std::string_view name, IndexKind kind);
  // The same, closed again.
  void make_empty(std::string_view name, IndexKind kind);
  bool made(std::string_view name) const;
  // Opens the temporary file of an index made here, in `ix`.
  // REQUIRES: made(name).
  void open(storage::INDEXFILE& ix, std::string_view name, IndexKind kind);

  // The open handle of an index made here, opened at its first use and
  // kept open until close_held (one handle per file, whatever the case of
  // the names asked); nullptr when the index was not made here.
  storage::INDEXFILE* held(std::string_view name, IndexKind kind);
  // Writes back and closes every held handle.
  void close_held();

  // Steps 1 to 4 above. `written` are the host paths of the record files
  // the rebuild changed in place. A failure is the fatal report naming the
  // file or the directory.
  // REQUIRES: no index made here is open.
  void put_in_place(const std::vector<std::string>& written);
  // Removes the temporary files, for a rebuild that stops on a fatal
  // report: the indexes in use stay as they are.
  void discard();

 private:
  struct Aside {
    std::string target;  // path text of the index
    std::string temp;    // host path of its temporary file
    std::unique_ptr<storage::INDEXFILE> held;
  };
  static std::string key_of(std::string_view name);
  Aside& entry(std::string_view name);
  std::string temp_path(std::string_view name) const;
  void sync_files(const std::vector<std::string>& host_paths) const;
  void sync_dir() const;

  std::string dir_;
  std::vector<Aside> made_;                             // in the order made
  std::map<std::string, std::size_t, std::less<>> at_;  // key_of(name) -> position in made_
};

}  // namespace database
