#include "database/config.h"

#include <cstring>

#include "storage/coding.h"

namespace database {
namespace {

namespace c = storage::coding;

constexpr int COMPRESS_AT = 122;
constexpr int COMPRESS_ROW = 187;
constexpr int EXTREC_AT = 1992;
constexpr int MISC_AT = 2114;

}  // namespace

std::string QCONFIG::backup_drive() const { return c::get_text(MISC.data(), 2); }

void QCONFIG::set_backup_drive(std::string_view drive) { c::put_text(MISC.data(), 2, drive); }

void encode(const QCONFIG& r, std::uint8_t* out) {
  c::put_text(out + 0, 60, r.DIRREC.BBSDIR);
  c::put_text(out + 61, 60, r.DIRREC.UPLOADDIR);
  for (int k = 0; k < QCONFIG::COMPRESS_ROWS; ++k) {
    const COMPRESSREC& row = r.COMPRESS[static_cast<std::size_t>(k)];
    std::uint8_t* p = out + COMPRESS_AT + COMPRESS_ROW * k;
    c::put_text(p + 0, 3, row.EXTENSION);
    c::put_text(p + 4, 60, row.EXTRACTCMD);
    c::put_text(p + 65, 60, row.COMPRESSCMD);
    c::put_text(p + 126, 60, row.EXTRA);
  }
  c::put_text(out + EXTREC_AT, 60, r.EXTREC.LISTCMD);
  c::put_text(out + EXTREC_AT + 61, 60, r.EXTREC.VIRUSCHKCMD);
  std::memcpy(out + MISC_AT, r.MISC.data(), r.MISC.size());
}

void decode(const std::uint8_t* in, QCONFIG& r) {
  c::get_text(in + 0, 60, r.DIRREC.BBSDIR);
  c::get_text(in + 61, 60, r.DIRREC.UPLOADDIR);
  for (int k = 0; k < QCONFIG::COMPRESS_ROWS; ++k) {
    COMPRESSREC& row = r.COMPRESS[static_cast<std::size_t>(k)];
    const std::uint8_t* p = in + COMPRESS_AT + COMPRESS_ROW * k;
    c::get_text(p + 0, 3, row.EXTENSION);
    c::get_text(p + 4, 60, row.EXTRACTCMD);
    c::get_text(p + 65, 60, row.COMPRESSCMD);
    c::get_text(p + 126, 60, row.EXTRA);
  }
  c::get_text(in + EXTREC_AT, 60, r.EXTREC.LISTCMD);
  c::get_text(in + EXTREC_AT + 61, 60, r.EXTREC.VIRUSCHKCMD);
  std::memcpy(r.MISC.data(), in + MISC_AT, r.MISC.size());
}

}  // namespace database
