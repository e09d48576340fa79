#pragma once
// A list the BBS reads, written so that it is never seen half-written: the
// lines go to a temporary file beside it, which replaces the old list in one
// step when it is complete. A run killed or failing on the way leaves the
// previous list whole (and the temporary file, which the next run replaces).
// The new list's data is on disk before it takes the list's name, so that a
// power cut after the rename or exchange finds it whole (an exchange of
// names, unlike a rename over a file, makes no file system write it out).

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/fs/text_file.h"

namespace bbslists {

class ListBatch;

// A complete list, closed under its temporary name, waiting to take its
// name (ListBatch); with a backup, the old list becomes it.
struct PendingList {
  std::string temp;  // host path
  std::string path;
  std::string backup = {};
  std::size_t copy_block = 0;
};
// Puts it in place as ListFile::commit or commit_keeping_old do.
// REQUIRES: its data is on the disk.
void put_pending_in_place(const PendingList& list);

class ListFile {
 public:
  // A failure to create the temporary file is the run-time error report,
  // naming the list.
  explicit ListFile(std::string path_text);
  ~ListFile();
  ListFile(const ListFile&) = delete;
  ListFile& operator=(const ListFile&) = delete;

  void line(std::string_view text) { out_.write_line(text); }  // ends it with CR LF
  // A line in pieces: text without a line end, then the end.
  void text(std::string_view piece) { out_.write(piece); }
  void end_line() { out_.write("\r\n"); }
  // For a list made on another thread (TextWriter::write_unreported): the
  // failure is returned, for report_failure on the thread that reports.
  platform::Status text_unreported(std::string_view piece) { return out_.write_unreported(piece); }
  // Makes what was written current on disk, on the thread that made the
  // list (its wait then overlaps the making of others); the commit then
  // has nothing left to sync. A failure is returned, as by text_unreported.
  platform::Status sync_unreported();
  // The run-time error report of a failed text_unreported.
  [[noreturn]] void report_failure(const platform::Status& s) const;
  // Syncs the list's data (unless sync_unreported did), closes it and puts
  // it in place of the old one.
  void commit();
  // The same, and the old list becomes `backup` (a file there replaced):
  // the two names are exchanged, then the old list renamed, so that no copy
  // is made. Where names cannot be exchanged the old list is copied first
  // in blocks of `copy_block`. A backup that cannot be made (no old list, a
  // full disk) does not stop the list.
  void commit_keeping_old(std::string_view backup, std::size_t copy_block);
  // The same, and the old list is left under the temporary name, which is
  // returned (a host path, for fs::remove_at) for the caller to remove when
  // it will; nothing is returned when there was no old list, or when the
  // names could not be exchanged and the old list went at once. Removing
  // the old list's pages out of the cache is then no part of the commit.
  // The directory is synced (fs::sync_directory_holding, once for a batch)
  // before the old list is removed, so that the exchange is on disk first.
  std::string commit_leaving_old();
  // As commit (or commit_keeping_old, with a backup), but the list is only
  // closed now: `batch` syncs its data and puts it in place together with
  // the other lists of the job.
  void commit_with(ListBatch& batch, std::string backup = {}, std::size_t copy_block = 0);

 private:
  void sync_and_close();   // the new list's data on disk, then closed
  std::string path_;
  std::string temp_;
  platform::fs::TextWriter out_;
  bool committed_ = false;
  bool synced_ = false;
};

// Copies the lines of `path_text`, when it exists, into the list.
void copy_lines_if_present(std::string_view path_text, ListFile& list);

}  // namespace bbslists
