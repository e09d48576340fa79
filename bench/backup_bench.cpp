// Floppy backups through mtools on FAT images, headless: 100 backups of
// 10 KB files beside a script of the same mtools steps (label, free space,
// copy, read back, FILES.LST) in the same run; best fit among 5,000 disks;
// a 1 MB file put back on line beside mcopy.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/bench_support.h"
#include "bench/manager_run.h"
#include "database/db_files.h"
#include "database/key_edits.h"
#include "manager/backup_ops.h"
#include "manager/file_ops.h"
#include "manager/load_config.h"
#include "manager/manager_app.h"
#include "tests/support/board.h"
#include "tests/support/floppy.h"

namespace {

namespace stdfs = std::filesystem;
using platform::term::Event;
using platform::term::Key;


// Makes an empty disk catalogue, the data file together with its index. It is called after the
// board is closed and before the manager starts, so the manager finds both files in place.
void make_catalogue(testing_support::Board& board) {
  storage::DATAFILE cat;
  storage::MAKEFILE(cat, board.path("KAVOBk03.DAT"), 93);
  storage::CLOSEFILE(cat);
  database::make_empty_index(board.dir(), "KAVOBk03.IDX", database::IndexKind::backup_disks);
}

// Stops the whole benchmark when the command fails. With the "set -e" in the generated script, one
// failed mtools step is enough to get here.
void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
}

// Backs up all the files through the manager, then has a shell script do the same mtools steps on
// images of its own. Both sides change disks at the same files, so they format and label equally
// often.
void hundred_backups() {
  // With 21 files to a disk the 100 files need five disks: new ones go in at files 0, 21, 42, 63
  // and 84, and the last takes 16 files.
  constexpr int kFiles = 100, kPerDisk = 21;
  testing_support::Board board;
  board.add_area("G", 10, 3);
  for (int i = 0; i < kFiles; ++i) board.add_file({.name = bench::name_of(i), .area = "G", .size = 10240});
  board.close();
  make_catalogue(board);
  testing_support::FloppyDrive floppy;
  bench::ManagerRun m(board.dir());
  m.timed({Event::alt_key('P'), Event::character('n')});  // the not-backed list: each backup takes its entry off
  double ours = 0;
  for (int i = 0; i < kFiles; ++i) {
    if (i % kPerDisk == 0) {
      // The image is formatted and inserted before the timed call, so neither step counts. A new
      // disk needs one more Enter than the following backups on it, hence the two event lists.
      floppy.insert(floppy.format("ours" + std::to_string(i / kPerDisk)));
      ours += m.timed({Event::named(Key::f7), Event::named(Key::enter), Event::named(Key::enter)});
    } else {
      ours += m.timed({Event::named(Key::f7), Event::named(Key::enter)});
    }
  }
  m.app.shut_down();
  // Each backup takes its entry off the list opened above, so an empty list shows that all of them
  // were made. Anything left would make the comparison unfair, and the run ends.
  if (!m.state.files.entries.empty()) {
    std::fprintf(stderr, "%zu files were not backed up\n", m.state.files.entries.size());
    std::exit(1);
  }
  // The same mtools steps by a script: label, free space, copy, read back
  // and compare, FILES.LST.
  const std::string work = board.bbs_dir() + "/script";
  stdfs::create_directories(work);
  // The doubled backslashes leave \r\n for the shell's printf to turn into a line end. With "set
  // -e" the script gives up at the first step that fails.
  std::string script = "set -e; cd " + work + "; printf 'list\\r\\n' > FILES.LST\n";
  for (int i = 0; i < kFiles; ++i) {
    const std::string src = board.area_dir("G") + "/" + bench::name_of(i);
    if (i % kPerDisk == 0) {
      // Changing disks in the script means pointing the link a.img, in the directory of the
      // MTOOLSRC file, at the next image. Cutting at the last slash gives that directory:
      // /tmp/x/rc becomes /tmp/x. The image is formatted while the script text is being built, so
      // this too stays out of the time.
      script += "ln -sf " + floppy.format("script" + std::to_string(i / kPerDisk)) + " " +
                std::string(std::getenv("MTOOLSRC")).substr(0, std::string(std::getenv("MTOOLSRC")).rfind('/')) +
                "/a.img\nmlabel a:KV_NEW\n";
    }
    // One backup: label and directory are read, the file is copied out, copied back and compared,
    // and FILES.LST is written again. The options -D o and -D s settle name clashes by overwriting
    // or skipping, so mcopy never waits for an answer.
    script += "mlabel -s a: >/dev/null; mdir a: >/dev/null; mcopy -D s " + src + " a:/F.ZIP" + std::to_string(i % 100) +
              "; mcopy -n -D o a:/F.ZIP" + std::to_string(i % 100) + " back; cmp -s back " + src +
              "; mdir a: >/dev/null; mcopy -D o FILES.LST a:/FILES.LST\n";
    // The first file of a disk is followed by a second label, so each image is labelled twice,
    // once as new and once with its final name.
    if (i % kPerDisk == 0) script += "mlabel a:KV_03-00001\n";
  }
  testing_support::write_file(work + "/steps.sh", script);
  const auto t0 = bench::Clock::now();
  run("sh " + work + "/steps.sh");
  const double theirs = bench::seconds_since(t0);
  std::printf("100 backups of 10 KB files onto 1.44 MB images: %.3f s; the same mtools steps by a script: %.3f s "
              "(%.2fx; goal within 1.3x)\n",
              ours, theirs, ours / theirs);
}

// Calls the search directly, without key presses, and keeps the fastest of 50 rounds, which
// filters out interruptions by other processes.
void best_fit() {
  constexpr int kDisks = 5000;
  testing_support::Board board;
  board.add_area("G", 10, 3);
  // The step 7919 is a prime that does not divide 1,400,000, so the 5,000 values all differ and
  // lie between 10,000 and 1,409,999 in no sorted order. Disk 1 gets 17,919, and disk 177 wraps
  // round to 11,663.
  for (int d = 0; d < kDisks; ++d) board.add_backup_disk(3, 10000 + (d * 7919) % 1400000);
  board.close();
  bench::ManagerRun m(board.dir());
  std::string key;
  double best = 1e9;
  int disk = -1;
  for (int round = 0; round < 50; ++round) {
    const auto t0 = bench::Clock::now();
    disk = manager::best_fit_disk(m.app, 3, 700000, "NEW.ZIP", key);
    best = std::min(best, bench::seconds_since(t0));
  }
  m.app.shut_down();
  // A negative number means no disk was chosen; the benchmark then fails instead of printing a
  // time for a search without a result.
  if (disk < 0) std::exit(1);
  std::printf("best fit among %d disks: %.3f ms (disk %d, key %s; goal under 1 ms)\n", kDisks, best * 1000, disk,
              key.c_str());
}

// One restore on a board of its own; the seconds of ours and of mcopy.
std::pair<double, double> one_restore() {
  testing_support::Board board;
  board.add_area("G", 10, 3);
  // The number given to the new disk goes into the file's record below, which also marks the file
  // as not on line. That link is what the restore follows.
  const std::int16_t disk = board.add_backup_disk(3, 100000);
  board.add_file({.name = "BIG.ZIP", .area = "G", .size = 1 << 20, .online = 'N', .backup_disk = disk});
  board.close();
  testing_support::FloppyDrive floppy;
  floppy.insert(floppy.format("one", "KV_03-00001"));
  const std::string big = board.bbs_dir() + "/BIG.ZIP";
  testing_support::write_file(big, std::string(1 << 20, 'x'));
  // The image must hold the file under the name in the record, because both the restore and the
  // later mcopy ask for BIG.ZIP.
  platform::floppy::MtoolsDrive().copy_to('A', big, "BIG.ZIP", false);
  bench::ManagerRun m(board.dir());
  m.timed({Event::named(Key::f6), Event::named(Key::enter)});
  const double ours = m.timed({Event::alt_key('O'), Event::character('p'), Event::alt_key('Y')});
  m.app.shut_down();
  // The file's presence in its area shows that the restore went through; without it the seconds
  // would mean nothing.
  if (!stdfs::exists(board.area_dir("G") + "/BIG.ZIP")) std::exit(1);
  const auto t0 = bench::Clock::now();
  run("mcopy -n -D o a:/BIG.ZIP " + board.bbs_dir() + "/copy.zip");
  return {ours, bench::seconds_since(t0)};
}

// Takes the smallest time of each side over seven rounds, which need not come from the same round.
// Every round has a new board and image, since a restored file could not be put back a second
// time.
void restore() {
  double ours = 1e9, mcopy = 1e9;
  for (int round = 0; round < 7; ++round) {
    const auto [o, m] = one_restore();
    ours = std::min(ours, o);
    mcopy = std::min(mcopy, m);
  }
  std::printf("a 1 MB file put back on line (label check, copy, flush, rename, records): %.1f ms; mcopy of it: "
              "%.1f ms (%.2fx, best of 7; goal within 1.5x)\n",
              ours * 1000, mcopy * 1000, ours / mcopy);
}

}  // namespace

int main() {
  hundred_backups();
  best_fit();
  restore();
  return 0;
}
