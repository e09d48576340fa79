/*
 * Converts a QCONFIG to and from the fixed KAVO.Cfg record in memory; opening and writing the file
 * is left to the callers. encode and decode walk the same offsets in the same order, so a layout
 * change made in the shared constants reaches both. The fields follow one another without gaps
 * from byte 0 to 2313.
 */
#include "database/config.h"

#include <cstring>

#include "storage/coding.h"

namespace database {
namespace {

namespace c = storage::coding;

// Offsets and text capacities, each named once for the encoder and the
// decoder (the layout is in config.h).
namespace config_at {
// Capacities leave out the length byte, so a field takes its capacity plus one: 0 + 61 gives the
// next offset, 61.
constexpr int kBbsdir = 0, kBbsdirCap = 60;
constexpr int kUploaddir = 61, kUploaddirCap = 60;
// Rows count from 0 here: the last, k = 9, starts at 122 + 1683 = 1805 and ends just before
// kListcmd at 1992.
constexpr int kCompress = 122, kCompressStep = 187;
constexpr int kListcmd = 1992, kListcmdCap = 60;
constexpr int kViruschkcmd = 2053, kViruschkcmdCap = 60;
constexpr int kMisc = 2114;
}  // namespace config_at

// Within one compression row.
namespace row_at {
constexpr int kExtension = 0, kExtensionCap = 3;
constexpr int kExtractcmd = 4, kExtractcmdCap = 60;
constexpr int kCompresscmd = 65, kCompresscmdCap = 60;
// The last field ends at 126 + 61 = 187, which must stay equal to kCompressStep.
constexpr int kExtra = 126, kExtraCap = 60;
}  // namespace row_at

void encode_row(const COMPRESSREC& row, std::uint8_t* p) {
  using namespace row_at;
  c::put_text(p + kExtension, kExtensionCap, row.EXTENSION);
  c::put_text(p + kExtractcmd, kExtractcmdCap, row.EXTRACTCMD);
  c::put_text(p + kCompresscmd, kCompresscmdCap, row.COMPRESSCMD);
  c::put_text(p + kExtra, kExtraCap, row.EXTRA);
}

void decode_row(const std::uint8_t* p, COMPRESSREC& row) {
  using namespace row_at;
  c::get_text(p + kExtension, kExtensionCap, row.EXTENSION);
  c::get_text(p + kExtractcmd, kExtractcmdCap, row.EXTRACTCMD);
  c::get_text(p + kCompresscmd, kCompresscmdCap, row.COMPRESSCMD);
  c::get_text(p + kExtra, kExtraCap, row.EXTRA);
}

}  // namespace

// Reads the length byte and two characters from MISC[0] to MISC[2].
std::string QCONFIG::backup_drive() const { return c::get_text(MISC.data(), 2); }

void QCONFIG::set_backup_drive(std::string_view drive) { c::put_text(MISC.data(), 2, drive); }

void encode(const QCONFIG& r, std::uint8_t* out) {
  using namespace config_at;
  c::put_text(out + kBbsdir, kBbsdirCap, r.DIRREC.BBSDIR);
  c::put_text(out + kUploaddir, kUploaddirCap, r.DIRREC.UPLOADDIR);
  for (int k = 0; k < QCONFIG::kCompressRows; ++k) {
    encode_row(r.COMPRESS[static_cast<std::size_t>(k)], out + kCompress + kCompressStep * k);
  }
  c::put_text(out + kListcmd, kListcmdCap, r.EXTREC.LISTCMD);
  c::put_text(out + kViruschkcmd, kViruschkcmdCap, r.EXTREC.VIRUSCHKCMD);
  // Copied raw, so MISC bytes that have no accessor also survive a decode followed by an encode.
  std::memcpy(out + kMisc, r.MISC.data(), r.MISC.size());
}

void decode(const std::uint8_t* in, QCONFIG& r) {
  using namespace config_at;
  c::get_text(in + kBbsdir, kBbsdirCap, r.DIRREC.BBSDIR);
  c::get_text(in + kUploaddir, kUploaddirCap, r.DIRREC.UPLOADDIR);
  for (int k = 0; k < QCONFIG::kCompressRows; ++k) {
    decode_row(in + kCompress + kCompressStep * k, r.COMPRESS[static_cast<std::size_t>(k)]);
  }
  c::get_text(in + kListcmd, kListcmdCap, r.EXTREC.LISTCMD);
  c::get_text(in + kViruschkcmd, kViruschkcmdCap, r.EXTREC.VIRUSCHKCMD);
  std::memcpy(r.MISC.data(), in + kMisc, r.MISC.size());
}

}  // namespace database
