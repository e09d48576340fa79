#include "database/config.h"

#include <cstring>

#include "storage/coding.h"

namespace database {
namespace {

namespace c = storage::coding;

constexpr int kCompressAt = 122;
constexpr int kCompressRow = 187;
constexpr int kExtrecAt = 1992;
constexpr int kMiscAt = 2114;

}  // namespace

std::string QCONFIG::backup_drive() const { return c::get_text(MISC.data(), 2); }

void QCONFIG::set_backup_drive(std::string_view drive) { c::put_text(MISC.data(), 2, drive); }

void encode(const QCONFIG& r, std::uint8_t* out) {
  c::put_text(out + 0, 60, r.DIRREC.BBSDIR);
  c::put_text(out + 61, 60, r.DIRREC.UPLOADDIR);
  for (int k = 0; k < QCONFIG::kCompressRows; ++k) {
    const COMPRESSREC& row = r.COMPRESS[static_cast<std::size_t>(k)];
    std::uint8_t* p = out + kCompressAt + kCompressRow * k;
    c::put_text(p + 0, 3, row.EXTENSION);
    c::put_text(p + 4, 60, row.EXTRACTCMD);
    c::put_text(p + 65, 60, row.COMPRESSCMD);
    c::put_text(p + 126, 60, row.EXTRA);
  }
  c::put_text(out + kExtrecAt, 60, r.EXTREC.LISTCMD);
  c::put_text(out + kExtrecAt + 61, 60, r.EXTREC.VIRUSCHKCMD);
  std::memcpy(out + kMiscAt, r.MISC.data(), r.MISC.size());
}

void decode(const std::uint8_t* in, QCONFIG& r) {
  c::get_text(in + 0, 60, r.DIRREC.BBSDIR);
  c::get_text(in + 61, 60, r.DIRREC.UPLOADDIR);
  for (int k = 0; k < QCONFIG::kCompressRows; ++k) {
    COMPRESSREC& row = r.COMPRESS[static_cast<std::size_t>(k)];
    const std::uint8_t* p = in + kCompressAt + kCompressRow * k;
    c::get_text(p + 0, 3, row.EXTENSION);
    c::get_text(p + 4, 60, row.EXTRACTCMD);
    c::get_text(p + 65, 60, row.COMPRESSCMD);
    c::get_text(p + 126, 60, row.EXTRA);
  }
  c::get_text(in + kExtrecAt, 60, r.EXTREC.LISTCMD);
  c::get_text(in + kExtrecAt + 61, 60, r.EXTREC.VIRUSCHKCMD);
  std::memcpy(r.MISC.data(), in + kMiscAt, r.MISC.size());
}

}  // namespace database
