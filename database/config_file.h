#pragma once
// Reading and writing KAVO.Cfg, and the version check every program applies.

#include <string_view>

#include "database/config.h"

namespace database {

// Reads the one record of the file. A file that cannot be opened or read, or
// is shorter than a record, ends the program through the run-time error report.
void read_config(std::string_view path_text, QCONFIG& cfg);
// Writes the record, replacing the file; failures go to the run-time error report.
void write_config(std::string_view path_text, const QCONFIG& cfg);

// Writes program directory + "\KAVO.Cfg" by way of a new file put in its
// place, so that a full disk leaves the old configuration whole.
void replace_config(std::string_view program_dir, const QCONFIG& cfg);
// Reads the record, sets its version byte and writes it back at position 0,
// leaving everything else in the file as it was. Failures go to the run-time
// error report.
void set_config_version(std::string_view path_text, std::uint8_t version);

// Reads program directory + "\KAVO.Cfg" and applies the version check:
// false, with the two-line message written to the console, when the
// database is outdated and the program must end (with kConfigurationExit).
// REQUIRES: the file exists.
bool GETTHEFILESCFG(std::string_view program_dir, QCONFIG& cfg);

// The exit code of a program that did nothing because its configuration is
// missing or outdated (KAVO.Cfg; for the loaders also the BBS's own), so that
// a nightly event does not take the refusal for success. It is the usual
// "configuration error" code, and no DOS error code (which a failed read or
// write exits with) is 78.
inline constexpr int kConfigurationExit = 78;

// The console lines of an outdated database.
void write_outdated_message();

}  // namespace database
