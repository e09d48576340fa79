#pragma once
// A file's description: the chain of lines from its DESCRECNUM along
// NEXTDESCRECNUM to -1.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "database/record_files.h"
#include "database/group_commit.h"
#include "database/records.h"
#include "storage/data_file.h"

namespace database {

// The record numbers of the chain that starts at `first`, in order. A link
// outside KAVODesc.DAT ends the chain there, and so does a chain longer
// than the file (a damaged one that loops), so that a walk always ends.
std::vector<std::int32_t> description_chain(storage::DATAFILE& descs, std::int32_t first);

// The texts of the same chain, each record read once; at most `limit` of
// them (a pane shows a few lines and need not walk a damaged chain).
std::vector<std::string> description_texts(storage::DATAFILE& descs, std::int32_t first,
                                           std::size_t limit = SIZE_MAX);

// A description record leaving the database: written back empty (its text
// emptied, its link -1), then given to the free chain.
void release_description_line(storage::DATAFILE& descs, std::int32_t r);

// Appends a new file record `f` and its description `lines` (one record
// each, in order; none means one empty line), lines first: every line is
// written with its text and its owner before the file record that reaches
// it, so that a program stopped part way leaves either lines no file owns
// (freed by the repair of the next start) or the whole file, never a file
// whose description is still to come. `commit` is called with each data
// file once its part is written (descriptions, then files). Sets
// DESCRECNUM and returns the file's record number.
// REQUIRES: `f` is complete (its uploader included); files and descs open.
std::int32_t add_described_file(RecordFiles& db, FILEDATATYPE& f, const std::vector<std::string>& lines,
                                const std::function<void(storage::DATAFILE&)>& commit);

// The same, with the file record held by `commit` until its lines are on
// the disk (GroupCommit::after_lines, keyed by `key`); `then` follows the
// record's write with its number (the file's keys). The lines name the
// record the file will take when the held writes run in turn; should it
// take another (a record added or freed in between), they are renamed.
// REQUIRES: as above, and both files open until the held writes run.
void add_described_file_held(RecordFiles& db, FILEDATATYPE f, const std::vector<std::string>& lines,
                             GroupCommit& commit, std::string key,
                             std::function<void(const FILEDATATYPE&, std::int32_t)> then);

}  // namespace database
