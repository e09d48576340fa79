/*
 * Makes, opens and closes index files, which are record files whose header keeps the root page in
 * INT1. Making or opening drops the pages cached for the index, so none from an earlier file
 * remain, then loads the root into RR and clears the position.
 */
#include "storage/index_file.h"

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

void start(INDEXFILE& f, int key_length, bool duplicates) {
  f.KEYL = key_length;
  f.ALLOWDUPLKEYS = duplicates;
  f.RR = f.DATAF.INT1;
  f.PP = 0;
}

}  // namespace

INDEXFILE::~INDEXFILE() { page_cache::drop_index(*this); }

void MAKEINDEX(INDEXFILE& f, std::string_view name, int key_length, bool duplicates) {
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
  if (f.DATAF.ITEMSIZE != index_record_length(key_length)) {
    TASTATUS = KEYSIZEMISMATCH;
    fatal_error(name, 0);
  }
  start(f, key_length, duplicates);
  OK = true;
}

// The order matters: pages are written while the file is open, and INT1 must hold the root before
// CLOSEFILE compares and writes the header.
void CLOSEINDEX(INDEXFILE& f) {
  page_cache::write_index(f);
  f.DATAF.INT1 = f.RR;
  CLOSEFILE(f.DATAF);
  f.PP = 0;
}

void CLEARKEY(INDEXFILE& f) { f.PP = 0; }

}  // namespace storage
