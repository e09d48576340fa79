#pragma once
// What the fuzz targets share: the two reports that end a program turned
// into exceptions, one scratch directory reused by every run (a fresh one
// per run would cost more than the reader under test), inputs cut into the
// several files a reader takes, and the check that ends a run as a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct Fatal {};         // the storage layer's fatal report
struct RunTimeError {};  // the run-time error report

// Installs handlers that throw Fatal and RunTimeError; once per process.
void throw_on_errors();

// A directory of this process, removed at its end.
const std::string& scratch_dir();

// Writes `bytes` as the whole of the host file `path`.
void put_file(const std::string& path, std::string_view bytes);
std::string get_file(const std::string& path);
void remove_file(const std::string& path);

// The seeds separate the files of one input by this line; a part may hold
// any other bytes. An input cut into fewer parts leaves the rest empty; the
// last part takes everything after the one before it.
inline constexpr std::string_view kPartSeparator = "\n~~~~\n";
std::vector<std::string_view> parts(const std::uint8_t* data, std::size_t size, std::size_t count);
std::string join_parts(const std::vector<std::string>& parts);  // for the seeds

// The lines a DOS text reader takes from `bytes` (the system's own reader,
// through a file).
std::vector<std::string> text_lines(const std::string& path);

// Ends the run as a finding when `ok` is false.
void check(bool ok, const char* what);

}  // namespace fuzz
