// KAVOBAT -Z on 10,000 uploads, each an archive holding a FILE_ID.DIZ and
// described "Not provided by user": its wall time beside a shell script that
// prints the same members with `unzip -p`, one unzip per archive, doing
// nothing with them. The board is made once (build/bench-cache) and copied
// afresh for each run, since -Z changes it.
//
//   describe_bench [--quick]     (--quick: 1,000 uploads)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "bench/bench_support.h"
#include "database/config.h"
#include "database/db_files.h"
#include "database/key_edits.h"
#include "database/new_database.h"
#include "database/record_files.h"
#include "database/record_io.h"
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

// The board: upload records made here, their index by KeyBuild, and one zip
// (a DIZ of six lines and a program) copied under every upload's name.
void make_board(const std::string& root, int files) {
  stdfs::remove_all(root);
  const std::string dir = root + "/KAVO";
  for (const char* d : {"KAVO", "KAVO/Lists", "BBS", "UPLOAD", "src"}) stdfs::create_directories(root + "/" + d);
  testing_support::write_file(root + "/src/FILE_ID.DIZ",
                              "Best Game v1.0 - a puzzle game of skill\r\n  for DOS and Windows\r\n"
                              "\r\nNew in this version:\r\n - faster\r\n - more levels\r\n\x1A");
  testing_support::write_file(root + "/src/GAME.EXE", std::string(20000, 'M'));
  sh("cd '" + root + "/src' && zip -q -X ../ONE.ZIP FILE_ID.DIZ GAME.EXE");
  db::QCONFIG cfg;
  cfg.DIRREC.BBSDIR = "D:\\BBS";
  cfg.DIRREC.UPLOADDIR = "D:\\UPLOAD";
  cfg.set_version(db::QCONFIG::kCurrentVersion);
  db::create_database(dir, cfg, db::ExistingFiles::replace);
  db::RecordFiles rf;
  rf.open(dir);
  for (int i = 0; i < files; ++i) {
    db::FILEDATATYPE f;
    f.FILENAM = name_of(i);
    f.SIZE = "20300";
    f.ONLINE = 'Y';
    f.DATEKEY = 34000;
    f.BACKUPDISK = -1;
    const std::int32_t n = storage::next_record_number(rf.files);
    f.DESCRECNUM = db::add_record(rf.descs, db::DESCDATATYPE{"Not provided by user", -1, n});
    db::add_record(rf.files, f);
    db::add_one_key(dir, db::kUploadIdx, db::IndexKind::uploads, f.FILENAM, n);
    stdfs::copy_file(root + "/ONE.ZIP", root + "/UPLOAD/" + f.FILENAM);
  }
  rf.close();
  testing_support::write_file(dir + "/.complete", "");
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
  return described == files ? 0 : 1;
}
