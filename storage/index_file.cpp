/*
 * Creates, opens and closes B-tree index files and lists the handles open for writing. While an
 * index is open its root is kept in RR: start loads it from the header field INT1, and CLOSEINDEX
 * or write_roots copies it back. A handle is stripped of cached pages before it is used for
 * another file. On closing, the pages go out first, then RR is copied to INT1, then the file is
 * closed.
 */
#include "storage/index_file.h"

#include <algorithm>
#include <vector>

#include "storage/change_window.h"
#include "storage/fatal_report.h"
#include "storage/page_cache.h"

namespace storage {
namespace {

void check_key_length(std::string_view name, int key_length) {
  if (key_length > MAXKEYLEN) {
    TASTATUS = KEYTOOLARGE;
    fatal_error(name, 0);
  }
}

// The indexes open for writing, whose roots the change window may have to
// write before a reader comes in.
std::vector<INDEXFILE*>& open_for_writing() {
  static std::vector<INDEXFILE*> open;
  return open;
}

void forget(INDEXFILE& f) {
  std::vector<INDEXFILE*>& open = open_for_writing();
  open.erase(std::remove(open.begin(), open.end(), &f), open.end());
}

bool root_pending(const INDEXFILE* f) { return !f->DATAF.aside && f->RR != f->DATAF.STOREDINT1; }

void start(INDEXFILE& f, int key_length, bool duplicates) {
  f.KEYL = key_length;
  f.ALLOWDUPLKEYS = duplicates;
  f.RR = f.DATAF.INT1;
  f.PP = 0;
  // Forgetting first keeps a handle that is opened twice from being listed twice, and takes one
  // reopened read-only off the list.
  forget(f);
  if (!f.DATAF.read_only) open_for_writing().push_back(&f);
}

}  // namespace

INDEXFILE::~INDEXFILE() {
  page_cache::drop_index(*this);
  forget(*this);
}

void MAKEINDEX(INDEXFILE& f, std::string_view name, int key_length, bool duplicates) {
  const change_window::Operation op;
  check_key_length(name, key_length);
  page_cache::drop_index(f);
  if (int code = detail::make_record_file(f.DATAF, name, index_record_length(key_length))) {
    TASTATUS = static_cast<std::uint16_t>(code);
    fatal_error(name, 0);
  }
  start(f, key_length, duplicates);
  OK = true;
}

void OPENINDEX(INDEXFILE& f, std::string_view name, int key_length, bool duplicates, Access access) {
  check_key_length(name, key_length);
  page_cache::drop_index(f);
  if (!detail::open_record_file(f.DATAF, name, access)) return;
  // The record length stands in for the key length, which is not compared itself: length 12 needs
  // 76 * 21 + 5 = 1601 bytes.
  if (f.DATAF.ITEMSIZE != index_record_length(key_length)) {
    TASTATUS = KEYSIZEMISMATCH;
    fatal_error(name, 0);
  }
  start(f, key_length, duplicates);
  OK = true;
}

void CLOSEINDEX(INDEXFILE& f) {
  const change_window::Operation op;
  page_cache::write_index(f);
  f.DATAF.INT1 = f.RR;
  forget(f);
  CLOSEFILE(f.DATAF);
  f.PP = 0;
}

bool detail::roots_pending() {
  const std::vector<INDEXFILE*>& open = open_for_writing();
  return std::any_of(open.begin(), open.end(), root_pending);
}

void detail::write_roots() {
  for (INDEXFILE* f : open_for_writing()) {
    if (!root_pending(f)) continue;
    f->DATAF.INT1 = f->RR;
    detail::write_header_if_changed(f->DATAF);
  }
}

void CLEARKEY(INDEXFILE& f) { f.PP = 0; }

}  // namespace storage
