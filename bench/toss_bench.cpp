// KAVOBAT -T tossing 1,000 TICs with their files (20 KB each, spread over
// the 50 areas) into a board of 100,000 files, beside the way without
// file echoes: cp of the same files into their areas and KAVOBAT -I * to
// import them from each area's FILES.BBS, and that with a sync -f of the
// areas after the cp (the toss makes every copy durable before its record
// names it). Each run starts from a copy of the board kept in
// build/bench-cache.
//
//   toss_bench [--quick]     (--quick: 10,000 files on the board, 100 TICs)

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_board.h"
#include "bench/bench_support.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace stdfs = std::filesystem;
using bench::area_key;
using bench::Clock;
using bench::kAreas;
using bench::seconds_since;

constexpr std::size_t kFileBytes = 20000;

std::string tossed_name(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "T%07d.ZIP", i);
  return name;
}

std::string bytes_of(int i) { return std::string(kFileBytes, static_cast<char>('a' + i % 26)); }

std::string crc_hex(const std::string& b) {
  char t[9];
  std::snprintf(t, sizeof t, "%08lX",
                crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(b.data()), static_cast<uInt>(b.size())));
  return t;
}

void copy_board(const std::string& from, const std::string& to) {
  const std::string cmd = "cp -a '" + from + "' '" + to + "'";
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cannot copy the board\n");
}

// The inbound of TICs and files, and KAVOTIC.Cfg with an echo per area.
void mail_arrives(const std::string& root, int tics) {
  const std::string in = root + "/INBOUND";
  stdfs::create_directories(in);
  std::string cfg = "Address 2:250/1\r\nInbound " + in + "\r\nLink 2:250/0 pw *\r\n";
  for (int a = 0; a < kAreas; ++a) cfg += "Echo ECHO" + area_key(a) + " " + area_key(a) + "\r\n";
  testing_support::write_file(root + "/KAVO/KAVOTIC.Cfg", cfg);
  for (int i = 0; i < tics; ++i) {
    const std::string b = bytes_of(i);
    testing_support::write_file(in + "/" + tossed_name(i), b);
    char tic[16];
    std::snprintf(tic, sizeof tic, "B%07d.TIC", i);
    testing_support::write_file(in + "/" + tic, "Area ECHO" + area_key(i % kAreas) + "\r\nFile " + tossed_name(i) +
                                                    "\r\nSize " + std::to_string(b.size()) + "\r\nCrc " + crc_hex(b) +
                                                    "\r\nFrom 2:250/0\r\nPw pw\r\nDesc File " + std::to_string(i) +
                                                    " of the echo\r\n");
  }
}

// The same files in a directory of their own, and FILES.BBS lines for each
// area that will import them.
void files_for_cp(const std::string& root, int tics) {
  const std::string staged = root + "/STAGED";
  std::vector<std::string> lists(kAreas);
  for (int a = 0; a < kAreas; ++a) stdfs::create_directories(staged + "/" + area_key(a));
  for (int i = 0; i < tics; ++i) {
    testing_support::write_file(staged + "/" + area_key(i % kAreas) + "/" + tossed_name(i), bytes_of(i));
    lists[static_cast<std::size_t>(i % kAreas)] += tossed_name(i) + "  File " + std::to_string(i) + " of the echo\r\n";
  }
  for (int a = 0; a < kAreas; ++a) {
    testing_support::write_file(root + "/AREAS/" + area_key(a) + "/Files.BBS", lists[static_cast<std::size_t>(a)]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  const int files = quick ? 10000 : 100000;
  const int tics = quick ? 100 : 1000;
  const std::string cached = std::string(BENCH_CACHE_DIR) + "/kavobat-" + std::to_string(files);
  if (!stdfs::exists(cached + "/KAVO/.complete")) {
    std::printf("making the board of %d files in %s (once)\n", files, cached.c_str());
    bench::make_board(cached, files, KEYBUILD_EXE);
  }
  testing_support::TempDir work;
  const std::string toss_root = work.path() + "/toss", cp_root = work.path() + "/cp";
  copy_board(cached, toss_root);
  copy_board(cached, cp_root);
  mail_arrives(toss_root, tics);
  files_for_cp(cp_root, tics);

  auto t0 = Clock::now();
  const auto toss = testing_support::run_program(KAVOBAT_EXE, toss_root + "/KAVO", {{"KAVO_DRIVE_D", toss_root}}, {"-T"});
  const double toss_s = seconds_since(t0);
  if (toss.exit_code != 0) std::fprintf(stderr, "KAVOBAT -T failed: %s\n", toss.err.c_str());
  std::printf("KAVOBAT -T: %s\n", toss.line(-1).c_str());

  t0 = Clock::now();
  for (int a = 0; a < kAreas; ++a) {
    const std::string cmd = "cp '" + cp_root + "/STAGED/" + area_key(a) + "/'* '" + cp_root + "/AREAS/" + area_key(a) + "/'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cp failed\n");
  }
  const double cp_s = seconds_since(t0);
  // What the copies cost made durable, as the toss makes them (sync -f:
  // one sync of the file system that holds the areas).
  t0 = Clock::now();
  const std::string sync = "sync -f '" + cp_root + "/AREAS'";
  if (std::system(sync.c_str()) != 0) std::fprintf(stderr, "sync failed\n");
  const double sync_s = seconds_since(t0);
  t0 = Clock::now();
  const auto import = testing_support::run_program(KAVOBAT_EXE, cp_root + "/KAVO", {{"KAVO_DRIVE_D", cp_root}}, {"-I", "*"});
  const double import_s = seconds_since(t0);
  if (import.exit_code != 0) std::fprintf(stderr, "KAVOBAT -I failed: %s\n", import.err.c_str());

  std::printf("toss of %d TICs into a board of %d files: %.3f s (%.1f ms a file); cp of the same files %.3f s + "
              "KAVOBAT -I * %.3f s = %.3f s; ratio %.2f (goal: within 2); with sync -f after cp (%.3f s): ratio %.2f\n",
              tics, files, toss_s, 1000 * toss_s / tics, cp_s, import_s, cp_s + import_s, toss_s / (cp_s + import_s),
              sync_s, toss_s / (cp_s + sync_s + import_s));
  return 0;
}
