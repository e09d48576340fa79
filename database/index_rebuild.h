#pragma once
// Recreates every index of the database from the record files, as KeyBuild
// does: the area index and each area's file index, the upload, not-backed-up
// and date indexes, and the index of every backup catalogue (a catalogue
// missing or cut short is made anew, empty). Progress goes to the console,
// ending with "Key construction complete". Each index is made under a
// temporary name and put in place by a rename once all are whole and on
// disk (aside_indexes.h): a search beside the rebuild reads every index
// whole, the old one or the new. The record files are written in place
// (uploads dropped, catalogues made or corrected).

#include <string_view>

#include "database/job_progress.h"
#include "storage/data_file.h"

namespace database {

// What becomes of uploads (files with no home area yet).
enum class Uploads {
  // KeyBuild: they leave the database (marked "X"); the next loading of
  // uploads finds their files again.
  drop,
  // The repair after an unclean stop: they keep their records, with their
  // descriptions, and are keyed in UpLFILE.IDX and their cross-references.
  keep,
};

// Where the progress lines go: the console, or nowhere (the manager, whose
// screen shows its working notice instead).
enum class Progress { console, quiet };

// REQUIRES: `files` (KAVOFile.DAT) and `areas` (KAVOArea.DAT) are open.
// `told`, when given, hears the records done of each phase.
void rebuild_indexes(std::string_view program_dir, storage::DATAFILE& files, storage::DATAFILE& areas,
                     Uploads uploads, Progress progress = Progress::console, JobProgress* told = nullptr);

}  // namespace database
