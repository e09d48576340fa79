#pragma once
// Puts the description records back in line with the file records after a
// program was stopped part way through adding or removing a file: every
// line of a file's chain names that file, and a description record that no
// file's chain reaches (the left-overs of an interrupted addition or
// removal) is freed. A chain is followed only through records in use; one
// that runs into a free record, out of the file or into a loop is cut
// there. Files whose chain is empty get one empty line, as every file has.
// File records that are neither in use nor on the free chain (taken for a
// new file that was never written) go back on the chain.

#include "database/record_files.h"

namespace database {

// REQUIRES: all three record files are open.
void repair_descriptions(RecordFiles& db);

}  // namespace database
