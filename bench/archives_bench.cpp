// The archive commands, headless, with the real archivers: a 2 MB ZIP of
// 200 files converted to ARJ (unpacked, packed, checked) beside a script
// running unzip, arj a and arj x on it in the same run; the clean-up of
// 10,000 files in 100 directories beside rm -rf; a second F3 on the same
// file, which reuses the working copy.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "bench/bench_support.h"
#include "bench/manager_run.h"
#include "manager/file_ops.h"
#include "manager/load_config.h"
#include "manager/manager_app.h"
#include "platform/fs/tree.h"
#include "tests/support/board.h"
#include "tests/support/temp_dir.h"

namespace {

namespace stdfs = std::filesystem;
using platform::term::Event;
using platform::term::Key;


// Runs the command through the shell, so chains with && and redirections work. A status other than
// zero ends the benchmark with code 1, and no time is printed for a script that stopped half way.
void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
}

// Times the manager's conversion through queued key presses, then the same work by a shell script
// on the same ZIP. The board is filled and closed before the manager opens it, and the manager is
// shut down before the result is looked for on disk.
void zip_to_arj() {
  testing_support::Board board;
  board.add_area("A");
  testing_support::TempDir src;
  // The fixed seed gives the same file contents in every run, so the archivers always get equal
  // work.
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    std::string bytes(10240, ' ');
    for (char& c : bytes) c = static_cast<char>('a' + random() % 4);  // some, not much, to squeeze out
    testing_support::write_file(src.path() + "/F" + std::to_string(i) + ".DAT", bytes);
  }
  const std::string zip = board.bbs_dir() + "/GAME.ZIP";
  run("cd " + src.path() + " && zip -q -r " + zip + " .");
  // The record takes its size from the real archive, so the ZIP has to be made first. The archive
  // itself is copied into the area's directory once the board is closed.
  board.add_file({.name = "GAME.ZIP", .area = "A", .size = static_cast<std::int64_t>(stdfs::file_size(zip)),
                  .on_disk = false});
  board.close();
  stdfs::copy_file(zip, board.area_dir("A") + "/GAME.ZIP");
  // Both formats get their real commands, while the virus check and the listing run "true", which
  // succeeds at once. The times are therefore those of the archivers and the manager, not of a
  // scanner.
  bench::ManagerRun m(board.dir(), [](manager::ManagerState& state) {
    state.config.COMPRESS[0] = {"ZIP", "unzip -o -q", "zip -r -q", ""};
    state.config.COMPRESS[1] = {"ARJ", "arj x -y", "arj a -r -y", ""};
    state.config.EXTREC.VIRUSCHKCMD = "true";
    state.config.EXTREC.LISTCMD = "true";
  });
  m.timed({Event::named(Key::f6), Event::named(Key::enter)});
  // The lambda runs on the spot. Its first F3 fills the working copy and that time is dropped;
  // only the second F3, which finds the copy there, is returned.
  const double second_f3 = [&] {
    m.timed({Event::named(Key::f3)});  // unpacks
    return m.timed({Event::named(Key::f3)});
  }();
  m.state.working_copy.clear();  // the conversion unpacks afresh, as a first F4 would
  const double ours = m.timed({Event::named(Key::f4), Event::named(Key::down), Event::named(Key::enter)});
  m.app.shut_down();
  // The key presses report no failure of their own, so the new archive on disk is the proof that a
  // conversion was timed.
  if (!stdfs::exists(board.area_dir("A") + "/GAME.ARJ")) {
    std::fprintf(stderr, "the conversion did not happen\n");
    std::exit(1);
  }
  testing_support::TempDir work;
  const auto t0 = bench::Clock::now();
  // The script packs from u and unpacks the result into c, the counterpart of the manager's check
  // of the new archive. Each && stops the chain at the first failure, which run() turns into an
  // exit.
  run("cd " + work.path() + " && mkdir u c && cd u && unzip -q -o " + zip + " && arj a -r -y ../G.ARJ * >/dev/null" +
      " && cd ../c && arj x -y ../G.ARJ >/dev/null");
  const double script = bench::seconds_since(t0);
  std::printf("2 MB ZIP of 200 files to ARJ (unpack, pack, check): %.3f s; unzip, arj a, arj x: %.3f s "
              "(%.2fx; goal within 1.3x)\n",
              ours, script, ours / script);
  std::printf("a second F3 on the same file (the copy reused, two commands run): %.2f ms (goal under 5 ms)\n",
              second_f3 * 1000);
}

// Makes 100 directories of 100 one-byte files, 10,000 in all, so that a removal is nearly all
// directory work and hardly any data.
void make_tree(const std::string& root) {
  for (int d = 0; d < 100; ++d) {
    const std::string dir = root + "/D" + std::to_string(d);
    stdfs::create_directories(dir);
    for (int f = 0; f < 100; ++f) testing_support::write_file(dir + "/F" + std::to_string(f), "x");
  }
}

// Each side removes a tree of its own, built the same way under one temporary root. Building is
// left out of both times.
void clean_up() {
  testing_support::TempDir root;
  make_tree(root.path() + "/ours");
  std::string failed;
  auto t0 = bench::Clock::now();
  const platform::fs::TreeRemoval r = platform::fs::remove_tree(root.path() + "/ours", nullptr, failed);
  if (r != platform::fs::TreeRemoval::removed) {
    std::fprintf(stderr, "the clean-up failed (%d) at %s\n", static_cast<int>(r), failed.c_str());
    std::exit(1);
  }
  const double ours = bench::seconds_since(t0);
  make_tree(root.path() + "/rm");
  // The clock is started again only after the second tree stands. The time of rm includes starting
  // a shell and the process.
  t0 = bench::Clock::now();
  run("rm -rf " + root.path() + "/rm");
  const double rm = bench::seconds_since(t0);
  std::printf("clean-up of 10,000 files in 100 directories: %.3f s; rm -rf: %.3f s (%.2fx; goal within 1.5x)\n", ours,
              rm, ours / rm);
}

}  // namespace

int main() {
  zip_to_arj();
  clean_up();
  return 0;
}
