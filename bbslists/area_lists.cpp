/*
 * Turns lists of file records into the text lists that callers and the BBS read. The writers of
 * many lists load one area at a time into a FileList reused by the loop, pass its entries through
 * for_each_listed into a ListFile, and hand that to a ListBatch, whose place() runs once after the
 * last area. WRITEFILESBBS serves single lists too: it joins a batch only when the session carries
 * one, and otherwise commits its list at once.
 */
#include "bbslists/area_lists.h"

#include <string>

#include "bbslists/file_copy.h"
#include "bbslists/list_batch.h"
#include "bbslists/list_entries.h"
#include "bbslists/list_file.h"
#include "bbslists/list_paths.h"
#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "platform/console/console.h"

namespace bbslists {
namespace {

namespace db = database;

constexpr std::string_view kFilesBak = "Files.Bak";

std::size_t copy_block(const Session& s) { return s.caller == Caller::manager ? kManagerCopyBlock : kBatchCopyBlock; }

void say(const Session& s, std::string_view text) {
  if (s.caller == Caller::batch) platform::console::write_line(text);
}

// With a backup, the old list becomes it (a backup that cannot be made does
// not stop the list).
void write_bbs_list(Session& s, const std::string& path, const FileList& list, const std::string& backup = {}) {
  ListFile out(path);
  for_each_listed(s, list, [&](const ListedFile& f) { WRITEBBSENTRY(f, out); });
  // An empty `backup` means that no old list is kept, in a batch as well as outside one.
  if (s.batch != nullptr) out.commit_with(*s.batch, backup, copy_block(s));
  else if (backup.empty()) out.commit();
  else out.commit_keeping_old(backup, copy_block(s));
}

// The session's lists go into `batch` while this lives.
class Batching {
 public:
  // The session holds only a pointer to the batch, so the destructor must put the outer one back
  // before `batch` dies.
  Batching(Session& s, ListBatch& batch) : s_(s), outer_(s.batch) { s_.batch = &batch; }
  ~Batching() { s_.batch = outer_; }
  Batching(const Batching&) = delete;
  Batching& operator=(const Batching&) = delete;

 private:
  Session& s_;
  ListBatch* outer_;
};

void write_area_files_bbs(Session& s, const FileList& list) {
  // An existing Lists copy takes the place of the list in the area's own directory: for key "A1",
  // FilesA1.BBS is rewritten and the area's PATH is left alone.
  const std::string kept = lists_path(s.program_dir, "Files" + list.area.AREAKEY + ".BBS");
  if (db::FEXISTS(kept)) {
    write_bbs_list(s, kept, list);  // no backup of a Lists copy
    return;
  }
  write_bbs_list(s, in_directory(list.area.PATH, kFilesBbs), list, in_directory(list.area.PATH, kFilesBak));
}

void write_upload_files_bbs(Session& s) {
  FileList uploads;
  uploads.records = db::data_refs_in_key_order(s.program_dir, db::kUploadIdx, db::IndexKind::uploads);
  // Other callers go on with no uploads and write a list without entries.
  if (s.caller == Caller::batch && uploads.records.empty()) return;
  const std::string& dir = s.config.DIRREC.UPLOADDIR;
  // Here the Lists file only turns the backup off; the list still goes to the upload directory.
  const bool kept_in_lists = s.caller == Caller::batch && db::FEXISTS(lists_path(s.program_dir, "FilesUP.BBS"));
  write_bbs_list(s, in_directory(dir, kFilesBbs), uploads, kept_in_lists ? std::string() : in_directory(dir, kFilesBak));
}

}  // namespace

void WRITEFILESBBS(Session& s, ListKind kind, const FileList* list) {
  if (kind == ListKind::uploads) write_upload_files_bbs(s);
  else if (list != nullptr) write_area_files_bbs(s, *list);
}

void write_download_lists(Session& s) {
  ListBatch batch;
  {
    const Batching batching(s, batch);
    FileList list;
    // DIRCOUNT is the last index, not the number of areas: at 4 the loop loads areas 0 to 4 and
    // reports progress out of 5.
    for (std::int32_t i = 0; i <= s.areas.DIRCOUNT; ++i) {
      db::tell_progress(s.progress, "areas", i, s.areas.DIRCOUNT + 1);
      LOADAREAFILES(s, AreaKind::download, i, list);
      if (list.records.empty()) continue;  // an area without files keeps its list
      say(s, list.area.DESCR);
      WRITEFILESBBS(s, ListKind::download_area, &list);
    }
  }
  batch.place();
}

void WRITEDIRFILES(Session& s, std::string_view prefix) {
  // Only the first character counts: prefix "XY" and key "A1" give XA1.DIR. An empty prefix adds
  // nothing.
  const std::string c(prefix.substr(0, 1));
  ListBatch batch;
  FileList list;
  for (std::int32_t i = 0; i <= s.areas.DIRCOUNT; ++i) {
    db::tell_progress(s.progress, "areas", i, s.areas.DIRCOUNT + 1);
    LOADAREAFILES(s, AreaKind::download, i, list);
    if (list.records.empty()) continue;
    say(s, list.area.DESCR);
    ListFile out(lists_path(s.program_dir, c + list.area.AREAKEY + ".DIR"));
    for_each_listed(s, list, [&](const ListedFile& f) { WRITELISTENTRY(f, out); });
    out.commit_with(batch);
  }
  batch.place();
}

void WRITEREFLISTS(Session& s) {
  ListBatch batch;
  FileList list;
  for (std::int32_t i = 0; i <= s.areas.XREFAREACOUNT; ++i) {
    db::tell_progress(s.progress, "areas", i, s.areas.XREFAREACOUNT + 1);
    LOADAREAFILES(s, AreaKind::reference, i, list);
    say(s, list.area.DESCR);  // every reference area, an empty one too
    if (list.records.empty()) continue;
    ListFile ascii(lists_path(s.program_dir, list.area.AREAKEY + "Files.ASC"));
    ListFile color(lists_path(s.program_dir, list.area.AREAKEY + "Files.ANS"));
    color.line("\x1b[0;1m");
    for_each_listed(s, list, [&](const ListedFile& f) {
      WRITECOLORENTRY(f, f.ONLINE() == 'Y' ? "SHOSIZE" : "NOSIZE", ascii, color);
    });
    ascii.commit_with(batch);
    // Resets the colours and moves the cursor back to the first column, so that the bold set by
    // the first line does not carry over into later output.
    color.line("\x1b[0m\x1b[255D");
    color.commit_with(batch);
  }
  batch.place();
}

}  // namespace bbslists
