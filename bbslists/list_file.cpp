#include "bbslists/list_file.h"

#include "bbslists/file_copy.h"
#include "bbslists/list_batch.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "platform/fs/put_in_place.h"
#include "platform/fs/run_time_error.h"

namespace bbslists {

namespace fs = platform::fs;

// The temporary name is no DOS name, so that neither the BBS nor a
// directory search of the system ever sees it.
ListFile::ListFile(std::string path_text) : path_(std::move(path_text)) {
  // Beside the list as it is on disk (its spelling resolved once); made at
  // that exact host path, so that no directory is searched for a case twin
  // of a name nobody else uses.
  platform::Result<std::string> host = fs::resolve(path_);
  if (!host.ok()) platform::run_time_error("creating", path_, host.status());
  temp_ = host.value() + ".kavo-new";
  if (platform::Status s = out_.create_at(temp_); !s.ok()) platform::run_time_error("creating", path_, s);
  out_.report_as(path_);
}

ListFile::~ListFile() {
  // Not committed: the old list stays as it was. (An open file may be
  // removed; the writer's own end then writes into nothing.)
  if (!committed_) (void)fs::remove_file(temp_);
}

platform::Status ListFile::sync_unreported() {
  platform::Status s = out_.sync_unreported();
  synced_ = s.ok();
  return s;
}

void ListFile::sync_and_close() {
  if (!synced_) {
    if (platform::Status s = sync_unreported(); !s.ok()) report_failure(s);
  }
  out_.close();
}

namespace {

// The closed temporary file in place of the list.
void rename_over_old(const std::string& temp, const std::string& path) {
  // The old list or the new one, whole, is as good after a power cut.
  const fs::Placement p{.hidden = temp, .target = path, .placing = fs::Placing::replace, .durable_name = false};
  if (platform::Status s = fs::rename_into_place(p); !s.ok()) platform::run_time_error("renaming", path, s);
}

}  // namespace

void put_pending_in_place(const PendingList& list) {
  if (list.backup.empty()) {
    rename_over_old(list.temp, list.path);
    return;
  }
  if (fs::exchange_files(list.temp, list.path).ok()) {
    // The new list is in place; the old one is under the temporary name.
    if (!fs::replace_file(list.temp, list.backup).ok()) (void)fs::remove_file(list.temp);
    return;
  }
  (void)copy_file(list.path, list.backup, list.copy_block);
  rename_over_old(list.temp, list.path);
}

void ListFile::commit() {
  sync_and_close();
  put_pending_in_place({temp_, path_});
  committed_ = true;
}

void ListFile::commit_keeping_old(std::string_view backup, std::size_t copy_block) {
  sync_and_close();
  put_pending_in_place({temp_, path_, std::string(backup), copy_block});
  committed_ = true;
}

void ListFile::commit_with(ListBatch& batch, std::string backup, std::size_t copy_block) {
  out_.close();
  committed_ = true;  // the batch's now
  batch.hold({temp_, path_, std::move(backup), copy_block});
}

void ListFile::report_failure(const platform::Status& s) const { platform::run_time_error("writing", path_, s); }

std::string ListFile::commit_leaving_old() {
  sync_and_close();
  if (fs::exchange_files(temp_, path_).ok()) {
    committed_ = true;
    return temp_;
  }
  rename_over_old(temp_, path_);
  committed_ = true;
  return {};
}

void copy_lines_if_present(std::string_view path_text, ListFile& list) {
  fs::TextReader in;
  if (!in.open(path_text).ok()) return;
  std::string line;
  while (in.read_line(line)) list.line(line);
  in.close();
}

}  // namespace bbslists
