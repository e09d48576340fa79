#include "bbslists/list_file.h"

#include "platform/fs/fs_ops.h"
#include "platform/fs/run_time_error.h"

namespace bbslists {

namespace fs = platform::fs;

// The temporary name is no DOS name, so that neither the BBS nor a
// directory search of the system ever sees it.
ListFile::ListFile(std::string path_text) : path_(std::move(path_text)), temp_(path_ + ".kavo-new") {
  if (platform::Status s = out_.create(temp_); !s.ok()) platform::run_time_error("creating", path_, s);
  out_.report_as(path_);
}

ListFile::~ListFile() {
  // Not committed: the old list stays as it was. (An open file may be
  // removed; the writer's own end then writes into nothing.)
  if (!committed_) (void)fs::remove_file(temp_);
}

void ListFile::line(std::string_view text) { out_.write_line(text); }

void ListFile::commit() {
  out_.close();
  if (platform::Status s = fs::replace_file(temp_, path_); !s.ok()) platform::run_time_error("renaming", path_, s);
  committed_ = true;
}

void copy_lines_if_present(std::string_view path_text, ListFile& list) {
  fs::TextReader in;
  if (!in.open(path_text).ok()) return;
  std::string line;
  while (in.read_line(line)) list.line(line);
  in.close();
}

}  // namespace bbslists
