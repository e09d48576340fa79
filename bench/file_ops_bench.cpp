// The manager's file operations, headless: 200 tagged files of 1 MB moved
// between two areas on one file system beside cp, sync and rm of the same
// files in the same run; and one rename, date change and kill each on a
// board of 100,000 files in 50 areas.

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/bench_support.h"
#include "bench/manager_run.h"
#include "database/config_file.h"
#include "database/db_files.h"
#include "database/new_database.h"
#include "database/record_io.h"
#include "manager/file_ops.h"
#include "manager/load_config.h"
#include "manager/manager_app.h"
#include "tests/support/board.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace db = database;
namespace stdfs = std::filesystem;
using platform::term::Event;
using platform::term::Key;


// Tags every file of area A, times their move to area B, and then times cp, sync and rm on the
// very files that were moved.
void move_tagged() {
  constexpr int kFiles = 200;
  testing_support::Board board;
  board.add_area("A");
  board.add_area("B");
  for (int i = 0; i < kFiles; ++i) board.add_file({.name = bench::name_of(i), .area = "A", .size = 1 << 20});
  board.close();
  bench::ManagerRun m(board.dir());
  m.screen.push({Event::named(Key::f6), Event::named(Key::enter)});
  for (int i = 0; i < kFiles; ++i) m.screen.push({Event::character(' '), Event::named(Key::down)});
  // Handles the queued keys until all files are tagged, or until handle_next() returns false.
  // Tagging is not part of the time. The Down behind the last space can still be waiting when the
  // loop ends.
  while (m.state.files.tagged < kFiles && m.app.handle_next()) {
  }
  m.screen.push({Event::named(Key::f5), Event::named(Key::down), Event::named(Key::enter)});
  const auto t0 = bench::Clock::now();
  // The rounds stop as soon as the list is empty, which is when the files have left area A. The
  // limit of four keeps a move that does not finish from looping for ever.
  for (int i = 0; i < 4 && !m.state.files.entries.empty(); ++i) m.app.handle_next();  // key, command, picker
  const double moved = bench::seconds_since(t0);
  m.app.shut_down();
  // The check looks at the directory itself and not at the list, so files whose entries went but
  // which stayed on disk would be noticed.
  if (!stdfs::is_empty(board.area_dir("A"))) {
    std::fprintf(stderr, "the files did not all move: %d tagged, %zu listed\n", m.state.files.tagged, m.state.files.entries.size());
    std::exit(1);
  }
  const std::string b = board.area_dir("B"), c = board.bbs_dir() + "/C";
  stdfs::create_directories(c);
  const auto t1 = bench::Clock::now();
  // The sync puts the cost of reaching the disk into the script's time, and the rm makes the copy
  // a move. It relies on the files now being in B.
  const std::string cmd = "cp -p " + b + "/* " + c + "/ && sync && rm " + b + "/*";
  if (std::system(cmd.c_str()) != 0) std::exit(1);
  const double cp = bench::seconds_since(t1);
  std::printf("move of %d tagged 1 MB files: %.3f s; cp, sync and rm of them: %.3f s (%.2fx; goal within 2x)\n",
              kFiles, moved, cp, moved / cp);
}

// 100,000 files in 50 areas: records written straight, indexes by KeyBuild.
std::string big_board(const testing_support::TempDir& root) {
  // At 50 areas and 100,000 files each area lists exactly 2,000; one_of_each() counts on that
  // number when it checks the kill.
  constexpr int kAreas = 50, kFiles = 100000;
  const std::string dir = root.path() + "/KAVO";
  stdfs::create_directories(dir);
  stdfs::create_directories(root.path() + "/BBS");
  stdfs::create_directories(root.path() + "/UP");
  db::QCONFIG cfg;
  cfg.DIRREC.BBSDIR = root.path() + "/BBS";
  cfg.DIRREC.UPLOADDIR = root.path() + "/UP";
  cfg.set_version(db::QCONFIG::kCurrentVersion);
  db::create_database(dir, cfg, db::ExistingFiles::replace);
  db::RecordFiles rf;
  rf.open(dir);
  for (int a = 0; a < kAreas; ++a) {
    const std::string path = root.path() + "/AREAS/" + bench::area_key(a);
    stdfs::create_directories(path);
    db::add_record(rf.areas, db::AREADATATYPE{bench::area_key(a), 10, path, "Area", 1});
  }
  for (int i = 0; i < kFiles; ++i) {
    db::FILEDATATYPE f;
    f.FILENAM = bench::name_of(i);
    f.SIZE = "1000";
    f.AREAKEY[0] = bench::area_key(i % kAreas);
    f.DATEKEY = static_cast<std::uint16_t>(30000 + i % 5000);
    // Both lengths are read before anything is appended and serve as the numbers the two new
    // records will get. That lets the description name its file, and the file its description,
    // with a single write each. Another record added in between would break the links.
    const std::int32_t n = static_cast<std::int32_t>(storage::FILELEN(rf.files));
    f.DESCRECNUM = static_cast<std::int32_t>(storage::FILELEN(rf.descs));
    db::add_record(rf.descs, db::DESCDATATYPE{"A file of the board", -1, n});
    db::add_record(rf.files, f);
    // Only the first 150 records get a file on disk, three in each area, which spares the set-up
    // most of the file creation.
    if (i < 150) testing_support::write_file(root.path() + "/AREAS/" + f.AREAKEY[0] + "/" + f.FILENAM, "x");
  }
  // The record files are closed before KeyBuild, a separate process, reads them to build the
  // indexes.
  rf.close();
  testing_support::run_program(KEYBUILD_EXE, dir);
  return dir;
}

// Opens one area's list on the large board and performs a rename, a date change and a kill in
// turn, each timed alone.
void one_of_each() {
  testing_support::TempDir root;
  const std::string dir = big_board(root);
  bench::ManagerRun m(dir);
  m.screen.push({Event::named(Key::f6), Event::named(Key::enter)});
  // The two queued keys are handled and the screen is drawn before any timing starts, so opening
  // the list of 2,000 files is not charged to the rename. The current file is read only after
  // this.
  m.app.handle_next();
  m.app.handle_next();
  m.app.show();
  // Each command runs to its end with the events queued for its dialog; the
  // time is that of the whole event round, menus included.
  const auto timed = [&](std::initializer_list<Event> events) { return m.timed(events) * 1000; };
  // A copy taken before the rename, so a failure message can still give the name the file began
  // with.
  const database::FILEDATATYPE first = m.state.current.file;
  // Changes only the last letter of the name, so F0000000.ZIP would become F0000000.ZIJ.
  const double rename = timed({Event::alt_key('F'), Event::character('n'), Event::named(Key::end),
                               Event::named(Key::backspace), Event::character('J'), Event::named(Key::enter)});
  const double redate = timed({Event::alt_key('F'), Event::character('d'), Event::character('0'),
                               Event::character('1'), Event::character('/'), Event::character('0'),
                               Event::character('2'), Event::character('/'), Event::character('9'),
                               Event::character('9'), Event::named(Key::enter)});
  const double kill = timed({Event::alt_key('F'), Event::character('k'), Event::alt_key('Y')});
  // One kill must leave 1,999 of the area's 2,000 files. Any other count means the dialogs did not
  // take the keys as planned, and the times are not printed.
  if (m.state.files.entries.size() != 1999u) {
    std::fprintf(stderr, "the kill did not happen (%zu files listed; first was %s)\n", m.state.files.entries.size(),
                 first.FILENAM.c_str());
    std::exit(1);
  }
  m.app.shut_down();
  std::printf("on 100,000 files in 50 areas: rename %.2f ms, date change %.2f ms, kill %.2f ms (goal under 10 ms each)\n",
              rename, redate, kill);
}

}  // namespace

int main() {
  move_tagged();
  one_of_each();
  return 0;
}
