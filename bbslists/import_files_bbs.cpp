#include "bbslists/import_files_bbs.h"

#include <string>
#include <vector>

#include "bbslists/add_new_file.h"
#include "bbslists/describe_from_diz.h"
#include "bbslists/description_text.h"
#include "bbslists/files_bbs_reader.h"
#include "bbslists/list_lines.h"
#include "bbslists/list_paths.h"
#include "database/program_dir.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "platform/console/console.h"
#include "platform/fs/dir_search.h"
#include "platform/fs/run_time_error.h"
#include "platform/fs/text_file.h"

namespace bbslists {
namespace {

namespace db = database;
namespace fs = platform::fs;

// The list an area is imported from, and where its offline list goes.
struct AreaLists {
  std::string list;
  std::string offline;
};

AreaLists lists_of(const Session& s, const db::AREADATATYPE& area) {
  const std::string kept = lists_path(s.program_dir, "Files" + area.AREAKEY + ".BBS");
  if (db::FEXISTS(kept)) return {kept, lists_path(s.program_dir, "OffLn" + area.AREAKEY + ".BBS")};
  return {in_directory(area.PATH, kFilesBbs), in_directory(area.PATH, kOffLineBbs)};
}

// Which entries of the list name a file on disk, entry by entry: found in
// the first pass and used again by the offline list, which reads the same
// list.
using FoundLines = std::vector<bool>;

// The area directory, read once: pass one finds the listed files in it
// (asking the disk only about a name the listing cannot answer for), pass
// two enters what it holds. Nothing changes the directory in between.
struct AreaFiles {
  fs::DirSearch search;
  bool any = false;

  explicit AreaFiles(const db::AREADATATYPE& area)
      : any(search.find_first_indexed(in_directory(area.PATH, "*.*"), 0).ok()) {}

  bool find(const db::AREADATATYPE& area, const std::string& name, fs::DirEntry& found) const {
    if (!names_plain_file(name)) return false;
    if (const fs::DirEntry* known = search.known_entry(name)) {
      found = *known;
      return true;
    }
    return find_listed_file(area.PATH, name, found);
  }
};

// The files looked at so far in one IMPORTFILESBBS, told to the session's
// progress as each is.
struct FilesSeen {
  Session& s;
  std::int64_t count = 0;
  void one_more() { db::tell_progress(s.progress, "files", ++count); }
};

FoundLines described_files(Session& s, const db::AREADATATYPE& area, const AreaFiles& files,
                           const std::string& list, FilesSeen& seen) {
  FoundLines found_lines;
  ListReader in;
  if (!in.open(list)) return found_lines;
  NewFileTarget target{NewFileKind::download_area, &area, nullptr};
  ListEntry entry;
  fs::DirEntry found;
  while (in.next(entry)) {
    const bool on_disk = files.find(area, entry.name, found);
    found_lines.push_back(on_disk);
    seen.one_more();
    if (!on_disk) continue;
    target.uploader = {};
    if (!entry.uploader.empty()) target.uploader = [&entry](const std::string&) { return entry.uploader; };
    ADDNEWFILE(s, target, found, description_pieces(entry.texts));
  }
  in.close();
  return found_lines;
}

void undescribed_files(Session& s, const db::AREADATATYPE& area, AreaFiles& files, FilesSeen& seen) {
  if (!files.any) return;
  const NewFileTarget target{NewFileKind::download_area, &area, nullptr};
  fs::DirSearch& search = files.search;
  for (platform::Status st; st.ok(); st = search.find_next()) {
    ADDNEWFILE(s, target, search.entry(), kNoDescription);
    seen.one_more();
  }
}

// The entries naming no file on disk, each with its continuation lines.
void offline_list(const AreaLists& lists, const FoundLines& found_lines) {
  ListReader in;
  if (!in.open(lists.list)) return;
  fs::TextWriter out;
  if (platform::Status st = out.create(lists.offline); !st.ok()) platform::run_time_error("creating", lists.offline, st);
  ListEntry entry;
  for (std::size_t at = 0; in.next(entry); ++at) {
    const bool on_disk = at < found_lines.size() && found_lines[at];
    if (on_disk) continue;
    for (const std::string& line : entry.lines) out.write_line(line);
  }
  out.close();
  in.close();
}

void import_area(Session& s, const db::AREADATATYPE& area, FilesSeen& seen) {
  // The manager refuses such an area; one written by other means is passed
  // over, or the database's own files would become the area's.
  if (db::is_program_dir(s.program_dir, area.PATH)) {
    if (s.caller == Caller::batch) platform::console::write_line(db::kAreaDirIsProgramDir);
    return;
  }
  const AreaLists lists = lists_of(s, area);
  AreaFiles files(area);
  const FoundLines found_lines = described_files(s, area, files, lists.list, seen);
  undescribed_files(s, area, files, seen);
  s.commit.write_held();  // `area` and the held indexes are still there
  offline_list(lists, found_lines);
}

}  // namespace

ImportRun::ImportRun(Session& s) : s_(s), hold_(s), outer_(s.names) {
  if (outer_ == nullptr) s_.names = &names_;
}

ImportRun::~ImportRun() {
  if (outer_ == nullptr) s_.names = nullptr;
}

void IMPORTFILESBBS(Session& s, std::string_view scope, const db::AREADATATYPE* chosen) {
  ImportRun run(s);
  FilesSeen seen{s};
  if (scope == "*") {
    db::AREADATATYPE area;
    for (std::int32_t i = 0; i <= s.areas.DIRCOUNT; ++i) {
      db::tell_progress(s.progress, "areas", i, s.areas.DIRCOUNT + 1);
      db::get_record(s.db.areas, s.areas.AREAARRAY[static_cast<std::size_t>(i)], area);
      import_area(s, area, seen);
    }
  } else if (chosen != nullptr) {
    import_area(s, *chosen, seen);
  }
  s.commit.sync_all();
}

}  // namespace bbslists
