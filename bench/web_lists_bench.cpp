// KAVOBAT -W on a board of 100,000 files in 200 areas (made once and kept
// in build/bench-cache), beside cp copying the pages it wrote: both whole
// processes, the median of paired runs, and the ratio. Then beside writing
// the same bytes durably, as a list is written: each file under a
// temporary name, its data synced, renamed over the file, the directory
// synced at the end (the pages, the feed and the search's index). The descriptions
// hold "&", "<" and code page 437 box and shade characters, as real ones
// do, so the escaping and the conversion are part of what is timed.
//
//   web_lists_bench [--quick] [--runs R]     (--quick: 10,000 files)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "database/config.h"
#include "database/dateunit.h"
#include "database/db_files.h"
#include "database/new_database.h"
#include "database/record_files.h"
#include "database/record_io.h"
#include "database/records.h"
#include "storage/data_file.h"

// POSIX leaves this declaration to the program. Passing environ to posix_spawn hands the children
// the KAVO_DRIVE_D that main sets.
extern char** environ;

namespace {

namespace db = database;
namespace stdfs = std::filesystem;
using bench::area_key;
using bench::name_of;

constexpr int kAreas = 200;

// Runs the program in `cwd` with its output thrown away; its wall time.
double timed_run(const std::vector<std::string>& argv, const std::string& cwd) {
  std::vector<char*> args;
  // The pointers lead into the strings of argv, which outlives the call. posix_spawn wants them
  // without const but does not change the text, and it needs the null pointer at the end.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output is redirected, so error messages of the child still reach the terminal.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 01, 0);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  const auto t0 = bench::Clock::now();
  pid_t pid = 0;
  // posix_spawn does not search PATH, so the first argument must be the path of the program, as
  // with /bin/cp below.
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", args[0]);
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double t = bench::seconds_since(t0);
  posix_spawn_file_actions_destroy(&actions);
  // A child that fails or is killed ends the whole benchmark. In make_board this also means that a
  // failed KeyBuild never gets as far as the marker file.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s ended with status %d\n", args[0], status);
    std::exit(1);
  }
  return t;
}

// The board: records made here (one file in ten off line, one in twenty
// cross-referenced, dates over the last 90 days), indexes by KeyBuild.
void make_board(const std::string& root, int files) {
  stdfs::remove_all(root);
  const std::string dir = root + "/KAVO";
  for (const char* d : {"KAVO", "KAVO/Lists", "BBS", "UPLOAD"}) stdfs::create_directories(root + "/" + d);
  db::QCONFIG cfg;
  cfg.DIRREC.BBSDIR = "D:\\BBS";
  cfg.DIRREC.UPLOADDIR = "D:\\UPLOAD";
  cfg.set_version(db::QCONFIG::kCurrentVersion);
  db::create_database(dir, cfg, db::ExistingFiles::replace);
  db::RecordFiles rf;
  rf.open(dir);
  for (int a = 0; a < kAreas; ++a) {
    db::add_record(rf.areas, db::AREADATATYPE{area_key(a), 10 * (a % 5), "D:\\AREAS\\" + area_key(a),
                                              "Area \xCD\xCD number " + std::to_string(a), 1});
  }
  // The cross-reference area is told apart by its path, kXrefPath; files belong to it through
  // their second area key.
  db::add_record(rf.areas, db::AREADATATYPE{"XR", 10, db::kXrefPath, "References", 0});
  const db::PDATE today = db::today_packed();
  for (int i = 0; i < files; ++i) {
    db::FILEDATATYPE f;
    f.FILENAM = name_of(i);
    f.SIZE = std::to_string(1000 + i % 90000);
    f.AREAKEY[0] = area_key(i % kAreas);
    // Every multiple of 20 is also a multiple of 10, so each cross-referenced file is off line as
    // well.
    if (i % 20 == 0) f.AREAKEY[1] = "XR";
    f.ONLINE = i % 10 == 0 ? 'N' : 'Y';
    // The dates count back from the day the board is made; a cached board keeps them on later
    // days.
    f.DATEKEY = static_cast<std::uint16_t>(today - i % 90);
    f.NUMOFDL = static_cast<std::uint16_t>(i % 500);
    f.BACKUPGROUP = 1;
    const std::string first = "File " + std::to_string(i) + " & <friends>: a \"first\" line of text ";
    const std::string second = "\xB0\xB1\xB2\xDB then a second line of \xC9\xCD\xBB art ";
    const std::string third = "and a third, short";
    // The owner is the number the file record will get, so no other file record may be added
    // before f.
    const std::int32_t owner = storage::next_record_number(rf.files);
    // The lines are added last to first, because each must hold the number of the one that follows
    // it. If the third becomes record 7, the second is 8 and links to 7, the first is 9 and links
    // to 8, and DESCRECNUM is 9.
    const std::int32_t d3 = db::add_record(rf.descs, db::DESCDATATYPE{third, -1, owner});
    const std::int32_t d2 = db::add_record(rf.descs, db::DESCDATATYPE{second, d3, owner});
    f.DESCRECNUM = db::add_record(rf.descs, db::DESCDATATYPE{first, d2, owner});
    db::add_record(rf.files, f);
  }
  rf.close();
  timed_run({KEYBUILD_EXE}, dir);
  std::FILE* done = std::fopen((dir + "/.complete").c_str(), "w");
  if (done != nullptr) std::fclose(done);
}

// Writes each of `files` (name, bytes) into `dir` durably; the wall time.
double durable_write_seconds(const std::vector<std::pair<std::string, std::string>>& files, const std::string& dir) {
  const auto t0 = bench::Clock::now();
  for (const auto& [name, bytes] : files) {
    const std::string path = dir + "/" + name, temp = path + ".new";
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || fdatasync(fd) != 0 ||
        close(fd) != 0 || rename(temp.c_str(), path.c_str()) != 0) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::exit(1);
    }
  }
  const int d = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  fsync(d);
  close(d);
  return bench::seconds_since(t0);
}

double median(std::vector<double> v) {
  // Sorts its own copy. Five runs give the third time, four the upper of the middle two; the list
  // must not be empty, which main ensures by making at least one run.
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--quick") quick = true;
    else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
  }
  const int files = quick ? 10000 : 100000;
  const std::string root = std::string(BENCH_CACHE_DIR) + "/web-" + std::to_string(files);
  const std::string dir = root + "/KAVO";
  setenv("KAVO_DRIVE_D", root.c_str(), 1);
  if (!stdfs::exists(dir + "/.complete")) {
    std::printf("making the board of %d files in %d areas in %s (once)\n", files, kAreas, root.c_str());
    std::fflush(stdout);
    make_board(root, files);
  }
  const std::string web = dir + "/Lists/Web";
  const std::string copies = root + "/copies";
  std::vector<double> ours, cps;
  std::uintmax_t bytes = 0;
  std::size_t pages = 0;
  for (int r = 0; r < runs; ++r) {
    ours.push_back(timed_run({KAVOBAT_EXE, "-W", "32000"}, dir));
    std::vector<std::string> cp = {"/bin/cp"};
    bytes = 0;
    pages = 0;
    for (const auto& e : stdfs::directory_iterator(web)) {
      cp.push_back(e.path().string());
      bytes += e.file_size();
      ++pages;
    }
    stdfs::remove_all(copies);
    stdfs::create_directories(copies);
    cp.push_back(copies + "/");
    cps.push_back(timed_run(cp, root));
  }
  const double o = median(ours), c = median(cps);
  std::printf("KAVOBAT -W 32000, %d files in %d areas: %.3f s for %zu files, %.1f MB (%.1f MB/s); "
              "cp of the same files: %.3f s; ratio %.2f (median of %d)\n",
              files, kAreas, o, pages, bytes / 1e6, bytes / 1e6 / o, c, o / c, runs);

  // The same bytes written durably, file by file, from memory.
  std::vector<std::pair<std::string, std::string>> written;
  std::uintmax_t feed_bytes = 0, search_bytes = 0;
  for (const auto& e : stdfs::directory_iterator(web)) {
    std::FILE* f = std::fopen(e.path().c_str(), "rb");
    std::string text(e.file_size(), '\0');
    if (f == nullptr || std::fread(text.data(), 1, text.size(), f) != text.size()) std::exit(1);
    std::fclose(f);
    const std::string name = e.path().filename().string();
    if (name == "new.xml") feed_bytes = text.size();
    if (name == "search.json" || name == "search.js") search_bytes += text.size();
    written.emplace_back(name, std::move(text));
  }
  std::vector<double> durable;
  for (int r = 0; r < runs; ++r) {
    stdfs::remove_all(copies);
    stdfs::create_directories(copies);
    durable.push_back(durable_write_seconds(written, copies));
  }
  stdfs::remove_all(copies);
  const double d = median(durable);
  std::printf("  of which the feed %.2f MB and the search %.1f MB; the same %zu files written durably (temporary "
              "file, data synced, renamed, directory synced): %.3f s; ratio %.2f (median of %d)\n",
              feed_bytes / 1e6, search_bytes / 1e6, written.size(), d, o / d, runs);
  return 0;
}
