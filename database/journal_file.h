#pragma once
// The small files that make a change of several steps survive a kill: the
// in-work mark and the journals of a move, a conversion and a counting run.
// Each is written whole and made current on disk before the first step it
// guards, and removed after the last. A line journal is a title line, its
// fields, and "END" written last, so that one cut short by a kill is told
// from a whole one and stands for a change that had not begun.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace database {

// Makes the file anew (File::create_new: never through a link), writes
// `bytes` and makes them current on disk, and then its directory, so that
// a power cut after the call finds the file there and whole. A file that
// cannot be written is the run-time error report.
void write_synced_file(const std::string& path, std::string_view bytes);
// The same without the directory's sync, for a file that is renamed into
// place before anything depends on it (the rename's directory sync makes
// its name durable). Returns the host path it was made at.
std::string write_synced_data(const std::string& path, std::string_view bytes);
// Removes the file and makes its removal current on disk (its directory
// synced): a journal or a mark that came back after a power cut would be
// carried out again over what was changed after it went. A failure is the
// run-time error report.
void erase_file(const std::string& path);
// The directory's sync of a file made, renamed or removed at `host_path`;
// a failure is the run-time error report naming `path`.
void sync_directory_of(const std::string& host_path, const std::string& path);

void write_line_journal(const std::string& path, std::string_view title, const std::vector<std::string>& fields);
// The fields of a whole journal with this title and `count` fields;
// nullopt for one cut short, of another title or of another length.
// REQUIRES: the file exists (a failure to read it is the run-time error
// report).
std::optional<std::vector<std::string>> read_line_journal(const std::string& path, std::string_view title,
                                                          std::size_t count);

// Whether a file is at the host path, hidden names included (which the
// DOS-style search does not see).
bool file_present(const std::string& path);
// Removes a file a journal names when it is there. A leftover that will not
// go is said, not fatal (else every start would stop on it): false, with
// `error_text` its path + " Delete failed".
bool remove_leftover(const std::string& path, std::string& error_text);
// The last part of a host path.
std::string base_name(const std::string& path);

}  // namespace database
