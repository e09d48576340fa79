#include "bbslists/locate_file.h"

#include "database/db_files.h"
#include "database/record_io.h"
#include "database/utilpak.h"
#include "storage/index_file.h"
#include "storage/result.h"

namespace bbslists {
namespace {

namespace db = database;

// The base name of a path text and its dot: "C:\UP\GAME.ZIP" gives "GAME.".
std::string probe_of(std::string_view name) { return db::UPCASECOPY(db::base_name_of(name)) + "."; }

enum class Hit { none, self, match };

// Looks in one index. A hit on the current file itself (all_but_current) is no match.
Hit look_in(Session& s, std::string_view index, db::IndexKind kind, const std::string& probe, bool mode_all,
            const CurrentFile* current, std::string_view area_key, std::int32_t& ref) {
  storage::INDEXFILE own;
  storage::INDEXFILE* ix = s.held != nullptr ? s.held->get(index, kind) : &own;
  if (s.held == nullptr) db::open_index(own, s.program_dir, index, kind);
  if (!storage::OK) return Hit::none;  // an area without its index file is passed over
  std::string key;
  Hit hit = Hit::none;
  if (db::first_key_with(*ix, probe, key, ref)) {
    const bool self = mode_all && current != nullptr && current->home_area == area_key && current->FILENAM == key;
    hit = self ? Hit::self : Hit::match;
  }
  if (s.held == nullptr) storage::CLOSEINDEX(own);
  return hit;
}

bool locate(Session& s, LocateScope mode, std::string_view name, const CurrentFile* current, std::int32_t& ref,
            std::int32_t& area_at) {
  const std::string probe = probe_of(name);
  const bool mode_all = mode == LocateScope::all_but_current;
  area_at = -1;  // the uploads
  if (mode != LocateScope::download_areas &&
      look_in(s, db::kUploadIdx, db::IndexKind::uploads, probe, mode_all, current, "", ref) == Hit::match) {
    return true;
  }
  for (area_at = 0; area_at <= s.areas.DIRCOUNT; ++area_at) {
    const std::string& key = s.areas.KEY2AREAARRAY[static_cast<std::size_t>(area_at)];
    if (look_in(s, db::area_index_name(key), db::IndexKind::area_files, probe, mode_all, current, key, ref) ==
        Hit::match) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool LOCATEFILE(Session& s, LocateScope mode, std::string_view name, Located& out, const CurrentFile* current) {
  std::int32_t ref = 0, area_at = -1;
  if (!locate(s, mode, name, current, ref, area_at)) return false;
  out.record = ref;
  if (area_at < 0) {
    out.location = "Uploads Directory";
  } else {
    db::AREADATATYPE area;
    db::get_record(s.db.areas, s.areas.AREAARRAY[static_cast<std::size_t>(area_at)], area);
    out.location = area.DESCR;
  }
  return true;
}

bool on_file_by_base_name(Session& s, std::string_view name) {
  if (s.names != nullptr && s.held != nullptr) return s.names->on_file(s, name);
  std::int32_t ref = 0, area_at = -1;
  return locate(s, LocateScope::everywhere, name, nullptr, ref, area_at);
}

bool NamesOnFile::on_file(Session& s, std::string_view name) {
  if (!loaded_) load(s);
  return probes_.contains(probe_of(name));
}

void NamesOnFile::entered(const storage::INDEXFILE& ix, std::string_view key) {
  if (walked_.contains(&ix)) add_probes(key);
}

// The indexes, in the order locate() asks them; one that does not open is
// passed over there too.
void NamesOnFile::load(Session& s) {
  loaded_ = true;
  walk(s.held->get(db::kUploadIdx, db::IndexKind::uploads));
  for (std::int32_t a = 0; a <= s.areas.DIRCOUNT; ++a) {
    const std::string& key = s.areas.KEY2AREAARRAY[static_cast<std::size_t>(a)];
    walk(s.held->get(db::area_index_name(key), db::IndexKind::area_files));
  }
}

void NamesOnFile::walk(storage::INDEXFILE* ix) {
  if (ix == nullptr || !walked_.insert(ix).second) return;
  std::string key;
  std::int32_t ref = 0;
  storage::CLEARKEY(*ix);
  for (storage::NEXTKEY(*ix, ref, key); storage::OK; storage::NEXTKEY(*ix, ref, key)) add_probes(key);
  storage::OK = true;
}

// A search for "GAME." finds "GAME.ZIP" as its first key not below, and so
// does one for "A.B." on "A.B.C": every prefix that ends in a dot.
void NamesOnFile::add_probes(std::string_view key) {
  for (std::size_t dot = key.find('.'); dot != std::string_view::npos; dot = key.find('.', dot + 1)) {
    probes_.emplace(key.substr(0, dot + 1));
  }
}

}  // namespace bbslists
