#pragma once
// LOCATEFILE: whether a file of the same base name is on file, among the
// uploads or in a download area. GAME.ZIP and GAME.ARJ are the same file here.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "bbslists/session.h"
#include "storage/index_file.h"

namespace bbslists {

// The file the manager's selector has highlighted, whose own name must not
// clash with itself when it is renamed (LocateScope::all_but_current).
struct CurrentFile {
  std::string FILENAM;
  std::string home_area;  // AREAKEY slot 1; empty for an upload
};

struct Located {
  std::int32_t record = 0;  // the matching file record
  std::string location;     // "Uploads Directory", or the DESCR of the area
};

// Where LOCATEFILE looks (the old calls' letters beside).
enum class LocateScope {
  everywhere,       // "INP": the upload index first, then every download area
  all_but_current,  // "ALL": the same, passing over `current` itself
  download_areas,   // "DLS": the download areas only
};

// In each index only the first key not below the base name and a dot is
// looked at. The base name is compared in upper case, as every stored name
// is. `out` is set only when a match is found.
bool LOCATEFILE(Session& s, LocateScope mode, std::string_view name, Located& out,
                const CurrentFile* current = nullptr);

// LOCATEFILE everywhere without the location text: whether a file of this
// base name is on file (the duplicate test of the import). With s.names set,
// the names kept in memory answer.
bool on_file_by_base_name(Session& s, std::string_view name);

// The base names on file, for a run that asks about every file it adds (an
// import of many lists): each index LOCATEFILE looks in everywhere is walked
// once, at the first question, instead of being searched for every file,
// and every key entered into one of them during the run is added. Its
// answers are LOCATEFILE's: a probe "NAME." is on file when some key of
// those indexes begins with it.
// REQUIRES: the session holds its indexes (s.held) for as long as this is
// set in it, and only the run's own additions change those indexes.
class NamesOnFile {
 public:
  bool on_file(Session& s, std::string_view name);
  // A key just entered into `ix`, cut as the index cuts it.
  void entered(const storage::INDEXFILE& ix, std::string_view key);

 private:
  void load(Session& s);
  void walk(storage::INDEXFILE* ix);
  void add_probes(std::string_view key);

  bool loaded_ = false;
  std::unordered_set<std::string> probes_;                // every prefix of a key that ends in a dot
  std::unordered_set<const storage::INDEXFILE*> walked_;  // the held indexes they come from
};

}  // namespace bbslists
