/*
 * Opens, changes and closes an index within one call, so no handle outlives an edit. Both public
 * edits go through edit_one_key, which leaves the choice about an index that does not open to
 * open_for_edit. The outcome travels in two ways: the return value tells whether there was an
 * index to edit, and the global storage::OK whether the edit itself worked.
 */
#include "database/key_edits.h"

#include <utility>

#include "storage/fatal_report.h"
#include "storage/index_walk.h"
#include "storage/result.h"

namespace database {
namespace {

// Opens the index for an edit; false when it is missing and passed over.
bool open_for_edit(storage::INDEXFILE& ix, std::string_view program_dir, std::string_view name, IndexKind kind,
                   IfMissing if_missing) {
  open_index(ix, program_dir, name, kind);
  if (storage::OK) return true;
  switch (if_missing) {
    case IfMissing::pass_over: return false;
    case IfMissing::make: make_index(ix, program_dir, name, kind); return true;
    case IfMissing::fatal: break;
  }
  // Reached only for IfMissing::fatal. The name comes from ix itself, so the failed open_index
  // must already have filled it in.
  storage::fatal_error(storage::kFileNotOpen, ix.DATAF.NAME, 0);
}

}  // namespace

void open_required_index(storage::INDEXFILE& ix, std::string_view program_dir, std::string_view name, IndexKind kind) {
  // The result can be ignored: with IfMissing::fatal the call returns only when the index is open.
  open_for_edit(ix, program_dir, name, kind, IfMissing::fatal);
}

std::vector<std::int32_t> data_refs_in_key_order(std::string_view program_dir, std::string_view name, IndexKind kind) {
  std::vector<std::int32_t> refs;
  storage::INDEXFILE ix;
  open_index(ix, program_dir, name, kind);
  // An empty list alone does not tell a failed open from an index without items; the caller has to
  // look at OK before another storage call changes it.
  if (!storage::OK) return refs;
  refs = storage::data_refs_in_order(ix);
  storage::CLOSEINDEX(ix);
  return refs;
}

void make_empty_index(std::string_view program_dir, std::string_view name, IndexKind kind) {
  storage::INDEXFILE ix;
  make_index(ix, program_dir, name, kind);
  storage::CLOSEINDEX(ix);
}

namespace {

enum class Edit { add, remove };

bool edit_one_key(Edit edit, std::string_view program_dir, std::string_view name, IndexKind kind, std::string key,
                  std::int32_t ref, IfMissing if_missing) {
  storage::INDEXFILE ix;
  if (!open_for_edit(ix, program_dir, name, kind, if_missing)) return false;
  if (edit == Edit::add) storage::ADDKEY(ix, ref, key);
  else storage::DELETEKEY(ix, ref, key);
  // OK is shared by the storage calls, so the result of the edit is saved before CLOSEINDEX and
  // put back after it. Without this the caller could see the outcome of the close instead.
  const bool done = storage::OK;
  storage::CLOSEINDEX(ix);
  storage::OK = done;
  return true;
}

}  // namespace

bool add_one_key(std::string_view program_dir, std::string_view name, IndexKind kind, std::string key,
                 std::int32_t ref, IfMissing if_missing) {
  return edit_one_key(Edit::add, program_dir, name, kind, std::move(key), ref, if_missing);
}

bool delete_one_key(std::string_view program_dir, std::string_view name, IndexKind kind, std::string key,
                    std::int32_t ref, IfMissing if_missing) {
  return edit_one_key(Edit::remove, program_dir, name, kind, std::move(key), ref, if_missing);
}

}  // namespace database
