// KAVOBAT -Z on 10,000 uploads, each an archive holding a FILE_ID.DIZ and
// described "Not provided by user": its wall time beside a shell script that
// prints the same members with `unzip -p`, one unzip per archive, doing
// nothing with them. The board is made once (build/bench-cache) and copied
// afresh for each run, since -Z changes it.
//
// Then what hostile uploads cost: a tar.bz2 of 1 MB named BOMB.ZIP whose
// first member is 210 GB of zeros (unbounded, about an hour of unpacking),
// and 7z archives whose header lists two and twenty million files
// (unbounded, about 190 MB and 1.8 GB of table), each alone on a board: the wall time and peak
// resident memory (of KAVOBAT and its reader, by GNU time) of a first -Z,
// which passes the archive over at a bound, and of a second, which does
// not open it again.
//
//   describe_bench [--quick]     (--quick: 1,000 uploads)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "bench/bench_support.h"
#include "database/config.h"
#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/new_database.h"
#include "database/record_files.h"
#include "database/record_io.h"
#include "tests/platform/archive/hostile_archives.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

namespace db = database;
namespace stdfs = std::filesystem;
using bench::Clock;
using bench::name_of;
using bench::seconds_since;

void sh(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

// An empty board in `root`: its program directory, BBS and upload
// directory.
void make_empty_board(const std::string& root) {
  stdfs::remove_all(root);
  for (const char* d : {"KAVO", "KAVO/Lists", "BBS", "UPLOAD", "src"}) stdfs::create_directories(root + "/" + d);
  db::QCONFIG cfg;
  cfg.DIRREC.BBSDIR = "D:\\BBS";
  cfg.DIRREC.UPLOADDIR = "D:\\UPLOAD";
  cfg.set_version(db::QCONFIG::kCurrentVersion);
  db::create_database(root + "/KAVO", cfg, db::ExistingFiles::replace);
}

// An upload record for `name`, described "Not provided by user", and its
// key; the file itself is the caller's.
void add_upload(db::RecordFiles& rf, const std::string& dir, const std::string& name) {
  db::FILEDATATYPE f;
  f.FILENAM = name;
  f.SIZE = "20300";
  f.ONLINE = 'Y';
  f.DATEKEY = 34000;
  f.BACKUPDISK = -1;
  const std::int32_t n = storage::next_record_number(rf.files);
  f.DESCRECNUM = db::add_record(rf.descs, db::DESCDATATYPE{"Not provided by user", -1, n});
  db::add_record(rf.files, f);
  db::add_one_key(dir, db::kUploadIdx, db::IndexKind::uploads, f.FILENAM, n);
}

// The board: upload records made here, their index by KeyBuild, and one zip
// (a DIZ of six lines and a program) copied under every upload's name.
void make_board(const std::string& root, int files) {
  make_empty_board(root);
  const std::string dir = root + "/KAVO";
  testing_support::write_file(root + "/src/FILE_ID.DIZ",
                              "Best Game v1.0 - a puzzle game of skill\r\n  for DOS and Windows\r\n"
                              "\r\nNew in this version:\r\n - faster\r\n - more levels\r\n\x1A");
  testing_support::write_file(root + "/src/GAME.EXE", std::string(20000, 'M'));
  sh("cd '" + root + "/src' && zip -q -X ../ONE.ZIP FILE_ID.DIZ GAME.EXE");
  db::RecordFiles rf;
  rf.open(dir);
  for (int i = 0; i < files; ++i) {
    add_upload(rf, dir, name_of(i));
    stdfs::copy_file(root + "/ONE.ZIP", root + "/UPLOAD/" + name_of(i));
  }
  rf.close();
  testing_support::write_file(dir + "/.complete", "");
}

struct Cost {
  double seconds = 0;
  double peak_mb = 0;
  std::string out;
};

// KAVOBAT -Z on the board in `root`, under GNU time.
Cost describe_run(const std::string& root) {
  const std::string times = root + "/time.txt", out = root + "/out.txt";
  sh("cd '" + root + "/KAVO' && KAVO_DRIVE_D='" + root + "' /usr/bin/time -f '%e %M' -o '" + times + "' " + KAVOBAT_EXE +
     " -Z > '" + out + "' 2>&1");
  Cost c;
  long kb = 0;
  if (std::sscanf(testing_support::read_file(times).c_str(), "%lf %ld", &c.seconds, &kb) != 2) {
    std::fprintf(stderr, "no times in %s\n", times.c_str());
  }
  c.peak_mb = static_cast<double>(kb) / 1024;
  c.out = testing_support::read_file(out);
  return c;
}

// One hostile upload alone on a board, described twice.
void hostile_upload(const std::string& what, const std::string& name,
                    const std::function<void(const std::string&)>& make) {
  testing_support::TempDir work;
  const std::string root = work.path() + "/board";
  make_empty_board(root);
  {
    db::RecordFiles rf;
    rf.open(root + "/KAVO");
    add_upload(rf, root + "/KAVO", name);
    rf.close();
  }
  make(root + "/UPLOAD/" + name);
  const auto size = stdfs::file_size(root + "/UPLOAD/" + name);
  const Cost first = describe_run(root);
  const Cost second = describe_run(root);
  const bool passed_over = first.out.find("Passed over " + name) != std::string::npos;
  const bool opened_again = second.out.find("Passed over " + name) != std::string::npos;
  std::printf("%s (%llu bytes): first -Z %.2f s, peak %.1f MB (%s); second -Z %.2f s, peak %.1f MB (%s)\n",
              what.c_str(), static_cast<unsigned long long>(size), first.seconds, first.peak_mb,
              passed_over ? "passed over" : "NOT passed over", second.seconds, second.peak_mb,
              opened_again ? "OPENED AGAIN" : "not opened");
}

void hostile_uploads() {
  namespace hostile = testing_support::hostile;
  hostile_upload("a tar.bz2 of 1 MB, its first member 210 GB of zeros", "BOMB.ZIP",
                 [](const std::string& path) { hostile::bzip2_bomb(path, 21000); });
  hostile_upload("a 7z whose header lists 2,000,000 files", "LIST.ZIP",
                 [](const std::string& path) { hostile::big_table_7z(path, 2'000'000); });
  hostile_upload("a 7z whose header lists 20,000,000 files", "LIST.ZIP",
                 [](const std::string& path) { hostile::big_table_7z(path, 20'000'000); });
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  const int files = quick ? 1000 : 10000;
  const std::string root = std::string(BENCH_CACHE_DIR) + "/describe-" + std::to_string(files);
  if (!stdfs::exists(root + "/KAVO/.complete")) {
    std::printf("making the board of %d uploads in %s (once)\n", files, root.c_str());
    make_board(root, files);
  }
  testing_support::TempDir work;
  sh("cp -a '" + root + "/KAVO' '" + root + "/BBS' '" + root + "/UPLOAD' '" + work.path() + "/'");
  const std::map<std::string, std::string> env = {{"KAVO_DRIVE_D", work.path()}};
  auto t0 = Clock::now();
  auto run = testing_support::run_program(KAVOBAT_EXE, work.path() + "/KAVO", env, {"-Z"});
  const double z_s = seconds_since(t0);
  if (run.exit_code != 0) std::fprintf(stderr, "KAVOBAT failed: %s\n", run.err.c_str());
  int described = 0;
  for (std::size_t at = run.out.find("Described "); at != std::string::npos; at = run.out.find("Described ", at + 1)) {
    ++described;
  }
  t0 = Clock::now();
  sh("cd '" + work.path() + "/UPLOAD' && for f in *.ZIP; do unzip -p \"$f\" FILE_ID.DIZ > /dev/null; done");
  const double unzip_s = seconds_since(t0);
  std::printf("KAVOBAT -Z, %d uploads with a FILE_ID.DIZ (%d described): %.3f s; unzip -p of the same members in a "
              "script: %.3f s; ratio %.2f\n",
              files, described, z_s, unzip_s, z_s / unzip_s);
  hostile_uploads();
  return described == files ? 0 : 1;
}
