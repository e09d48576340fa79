#pragma once
// The "in work" mark of the program directory. A program that changes the
// database writes KAVO.RUN (its name and start time) when it starts and
// removes it at its normal end; a kill, a power loss or a fatal report
// leaves it behind. The next program to start then knows that records may
// have been written without their keys, and rebuilds every index before it
// does its own work.

#include <string>
#include <string_view>
#include <vector>

#include "database/index_rebuild.h"
#include "database/record_files.h"

namespace database {

inline constexpr std::string_view kWorkMarkFile = "KAVO.RUN";
inline constexpr std::string_view kUncleanStopLine = "Database not closed cleanly: rebuilding indexes";

bool work_mark_present(std::string_view program_dir);
// "KAVOBAT started 2026-12-20 18:20:00" and a line end: what the mark (and
// the lock file, for a writer that waits) says of the program at work.
std::string work_started_text(std::string_view program);
// Writes the mark and makes it current on disk, its directory included,
// before any change follows. A mark that cannot be written is the run-time
// error report.
void set_work_mark(std::string_view program_dir, std::string_view program);
// Makes every file the run wrote on the program directory's file system
// current on disk, then removes the mark and makes its removal current.
// REQUIRES: every record and index file is flushed (closed or FLUSHFILE'd).
void clear_work_mark(std::string_view program_dir);

// After an unclean stop of an earlier run (the mark is there): puts the
// description records in line with the file records and rebuilds every
// index, writing kUncleanStopLine and the rebuild's progress unless quiet.
// False when there was nothing to repair. The mark stays.
// REQUIRES: all three record files are open, and the database lock is held
// (a mark is only a crash's when no writer holds the lock).
bool repair_unclean_stop(std::string_view program_dir, RecordFiles& db, Progress progress);

// Finishes or undoes a move, a conversion or a kill that a kill of the
// program or a power cut stopped (their journals), after the repair above;
// what would not go is named in the texts returned, for the program to show.
// REQUIRES: the record files are open, and the database lock is held.
std::vector<std::string> finish_interrupted_operations(std::string_view program_dir, RecordFiles& db);

// The start of the work of a program that changes the database, once its
// record files are open: after an unclean stop of an earlier run, writes
// kUncleanStopLine, puts the description records in line with the file
// records and rebuilds every index; finishes or undoes a move or a
// conversion a kill stopped (a line for each leftover that would not go);
// then sets the mark.
// REQUIRES: all three record files are open.
void begin_database_work(std::string_view program_dir, std::string_view program, RecordFiles& db);
// The same for a program that keeps only some record files open: the three
// are opened for the repair, when there is one to make.
void begin_database_work(std::string_view program_dir, std::string_view program);

}  // namespace database
