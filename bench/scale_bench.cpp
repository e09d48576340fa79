// The batch jobs at the scale of the biggest boards: N files in 200 areas
// (10,000, 100,000 or 1,000,000), each job a whole process beside its
// reference in the same run, medians of paired runs, the ratio printed, and
// the peak memory of each job. The references:
//   import   a process with SQLite (synchronous=FULL, one transaction) reading
//            the same FILES.BBS lists, one stat per listed file, refusing
//            duplicates by an indexed base name, inserting the file, its
//            description and three index entries per file
//   KeyBuild a process with SQLite (synchronous and journal off) building the
//            three kinds of index from KAVOFile.DAT
//   DbAudit  find listing the area directories with size and date
//   -L -R -D -F  cp of the lists the job wrote (-F: the Files.BBS lists and
//            their backups)
//
//   scale_bench FILES [--runs R] [--old DIR] [--old-runs R] [--keep] [job...]
//     jobs: import keybuild dbaudit L R D F (default: all, in that order)
//     --old DIR: also time the executables KAVOBAT, KeyBuild and DbAudit
//                of DIR (an earlier build) on the same board
//     --old-runs R: runs of the earlier build (its slowest jobs take long)
//     --keep:    keep the board (BENCH_CACHE_DIR/scale-FILES) afterwards
//
// The board: areas A0..T9 with FILES.BBS lists naming their files (one
// line in a hundred names a file that is not there, one file in a hundred
// is not listed, one name in two hundred is listed in two areas); one file
// in twenty is cross-referenced in XR after the import.

#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "database/config.h"
#include "database/db_files.h"
#include "database/new_database.h"
#include "database/record_files.h"
#include "database/record_io.h"
#include "database/records.h"
#include "storage/data_file.h"

extern char** environ;

namespace {

namespace db = database;
namespace stdfs = std::filesystem;
using bench::area_key;
using bench::name_of;

constexpr int kAreas = 200;

struct Sample {
  double seconds = 0;
  long peak_kb = 0;
};

// Runs a program (or, with no program, `body` in a forked child) and waits
// for it; wall time and peak resident memory of the child.
Sample spawn(const std::vector<std::string>& argv, const std::string& cwd, const std::function<void()>& body = {}) {
  auto t0 = bench::Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    if (body) {
      body();
      _exit(0);
    }
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  Sample s{bench::seconds_since(t0), use.ru_maxrss};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s ended with status %d\n", argv.empty() ? "reference" : argv[0].c_str(), status);
  }
  return s;
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string description_of(int i) {
  return "A file of the board, number " + std::to_string(i) + ", with a description long enough for two lines";
}

int area_of(int i) { return i % kAreas; }

struct BoardPaths {
  std::string root, dir, empty;
  std::string area_dir(int a) const { return root + "/AREAS/" + area_key(a); }
};

// The FILES.BBS list of each area, written again before every import (the
// list writers rewrite them).
void write_lists(const BoardPaths& p, int files) {
  std::vector<std::string> lists(kAreas);
  for (int i = 0; i < files; ++i) {
    if (i % 100 == 7) continue;  // on disk, not listed
    const std::string name = name_of(i);
    std::string line = name + std::string(13 - name.size(), ' ') + description_of(i) + "\r\n";
    lists[static_cast<std::size_t>(area_of(i))] += line;
    if (i % 200 == 3) lists[static_cast<std::size_t>(area_of(i + 1))] += line;  // a duplicate elsewhere
  }
  for (int i = 0; i < files / 100; ++i) {
    const std::string name = "GONE" + std::to_string(i % 10000) + ".ZIP";
    lists[static_cast<std::size_t>(i % kAreas)] += name + std::string(13 - name.size(), ' ') + "Not there\r\n";
  }
  for (int a = 0; a < kAreas; ++a) write_text(p.area_dir(a) + "/FILES.BBS", lists[static_cast<std::size_t>(a)]);
}

void run_quiet(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

// Areas, files on disk and an empty database with empty indexes (KeyBuild
// of no files), kept as the snapshot every import starts from.
void make_board(const BoardPaths& p, int files, const std::string& keybuild) {
  stdfs::remove_all(p.root);
  for (const char* d : {"KAVO", "KAVO/Lists", "BBS", "UPLOAD"}) stdfs::create_directories(p.root + "/" + d);
  db::QCONFIG cfg;
  cfg.DIRREC.BBSDIR = "D:\\BBS";
  cfg.DIRREC.UPLOADDIR = "D:\\UPLOAD";
  cfg.set_version(db::QCONFIG::kCurrentVersion);
  db::create_database(p.dir, cfg, db::ExistingFiles::replace);
  db::RecordFiles rf;
  rf.open(p.dir);
  for (int a = 0; a < kAreas; ++a) {
    stdfs::create_directories(p.area_dir(a));
    db::add_record(rf.areas, db::AREADATATYPE{area_key(a), 10 * (a % 5), "D:\\AREAS\\" + area_key(a),
                                              "Area number " + std::to_string(a), static_cast<std::uint8_t>(1 + a % 5)});
  }
  db::add_record(rf.areas, db::AREADATATYPE{"XR", 10, db::kXrefPath, "References", 0});
  rf.close();
  for (int i = 0; i < files; ++i) {
    const std::string path = p.area_dir(area_of(i)) + "/" + name_of(i);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      if (::write(fd, "0123456789", static_cast<std::size_t>(1 + i % 10)) < 0) std::perror(path.c_str());
      ::close(fd);
    }
  }
  setenv("KAVO_DRIVE_D", p.root.c_str(), 1);
  spawn({keybuild}, p.dir);
  run_quiet("rm -rf '" + p.empty + "' && cp -a '" + p.dir + "' '" + p.empty + "'");
}

void restore_empty(const BoardPaths& p, int files) {
  run_quiet("rm -rf '" + p.dir + "' && cp -a '" + p.empty + "' '" + p.dir + "'");
  write_lists(p, files);
  run_quiet("sync");
}

// After an import: one file in twenty cross-referenced in XR, then KeyBuild.
void add_references(const BoardPaths& p) {
  db::RecordFiles rf;
  rf.open(p.dir);
  db::FILEDATATYPE f;
  for (std::int32_t r = 1; r < storage::FILELEN(rf.files); ++r) {
    if (r % 20 != 0) continue;
    db::get_record(rf.files, r, f);
    f.AREAKEY[1] = "XR";
    db::put_record(rf.files, r, f);
  }
  rf.close();
}

void sqlite_check(sqlite3* sq, int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(sq));
    _exit(1);
  }
}

std::string trim_right(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

// The import's reference, run in a child process.
void sqlite_import(const BoardPaths& p) {
  const std::string path = p.root + "/import.sqlite";
  std::remove(path.c_str());
  sqlite3* sq = nullptr;
  sqlite3_open(path.c_str(), &sq);
  auto exec = [&](const char* sql) { sqlite_check(sq, sqlite3_exec(sq, sql, nullptr, nullptr, nullptr)); };
  exec("PRAGMA synchronous=FULL");
  exec("CREATE TABLE files(rec INTEGER PRIMARY KEY, name TEXT, base TEXT, area TEXT, size INTEGER, date INTEGER,"
       " desc INTEGER)");
  exec("CREATE TABLE descs(rec INTEGER PRIMARY KEY, line TEXT, next INTEGER, file INTEGER)");
  exec("CREATE INDEX by_area ON files(area, name)");
  exec("CREATE INDEX not_backed ON files(name)");
  exec("CREATE INDEX by_date ON files(date, rec)");
  exec("CREATE INDEX by_base ON files(base)");
  exec("BEGIN");
  sqlite3_stmt *file = nullptr, *desc = nullptr, *dup = nullptr;
  sqlite3_prepare_v2(sq, "INSERT INTO files VALUES(NULL,?,?,?,?,?,?)", -1, &file, nullptr);
  sqlite3_prepare_v2(sq, "INSERT INTO descs VALUES(NULL,?,NULL,NULL)", -1, &desc, nullptr);
  sqlite3_prepare_v2(sq, "SELECT 1 FROM files WHERE base = ?", -1, &dup, nullptr);
  for (int a = 0; a < kAreas; ++a) {
    std::ifstream in(p.area_dir(a) + "/FILES.BBS", std::ios::binary);
    std::string line;
    const std::string key = area_key(a);
    while (std::getline(in, line)) {
      const std::string name = trim_right(line.substr(0, 12));
      struct stat st {};
      if (stat((p.area_dir(a) + "/" + name).c_str(), &st) != 0) continue;
      const std::string base = name.substr(0, name.find('.'));
      sqlite3_bind_text(dup, 1, base.c_str(), -1, SQLITE_TRANSIENT);
      const bool known = sqlite3_step(dup) == SQLITE_ROW;
      sqlite3_reset(dup);
      if (known) continue;
      const std::string text = line.size() > 13 ? trim_right(line.substr(13)) : "";
      sqlite3_bind_text(desc, 1, text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite_check(sq, sqlite3_step(desc));
      sqlite3_reset(desc);
      sqlite3_bind_text(file, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(file, 2, base.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(file, 3, key.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(file, 4, st.st_size);
      sqlite3_bind_int64(file, 5, st.st_mtime / 86400);
      sqlite3_bind_int64(file, 6, sqlite3_last_insert_rowid(sq));
      sqlite_check(sq, sqlite3_step(file));
      sqlite3_reset(file);
    }
  }
  exec("COMMIT");
  sqlite3_finalize(file);
  sqlite3_finalize(desc);
  sqlite3_finalize(dup);
  sqlite3_close(sq);
  std::remove(path.c_str());
}

// KeyBuild's reference, run in a child process: the records read from
// KAVOFile.DAT, the three kinds of index built by SQLite.
void sqlite_keybuild(const BoardPaths& p) {
  const std::string path = p.root + "/keybuild.sqlite";
  std::remove(path.c_str());
  sqlite3* sq = nullptr;
  sqlite3_open(path.c_str(), &sq);
  auto exec = [&](const char* sql) { sqlite_check(sq, sqlite3_exec(sq, sql, nullptr, nullptr, nullptr)); };
  exec("PRAGMA synchronous=OFF");
  exec("PRAGMA journal_mode=OFF");
  exec("CREATE TABLE files(rec INTEGER PRIMARY KEY, name TEXT, area TEXT, date INTEGER, not_backed INTEGER)");
  exec("CREATE INDEX by_area ON files(area, name)");
  exec("CREATE INDEX not_backed ON files(name) WHERE not_backed");
  exec("CREATE INDEX by_date ON files(date, rec)");
  exec("BEGIN");
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(sq, "INSERT INTO files VALUES(?,?,?,?,?)", -1, &ins, nullptr);
  std::ifstream in(p.dir + "/KAVOFile.DAT", std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  db::FILEDATATYPE f;
  const std::size_t n = bytes.size() / db::FILEDATATYPE::kRecordLength;
  for (std::size_t r = 1; r < n; ++r) {
    db::decode(bytes.data() + r * db::FILEDATATYPE::kRecordLength, f);
    if (f.ONLINE != 'Y' && f.ONLINE != 'N') continue;
    sqlite3_bind_int64(ins, 1, static_cast<sqlite3_int64>(r));
    sqlite3_bind_text(ins, 2, f.FILENAM.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 3, f.AREAKEY[0].c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 4, f.DATEKEY);
    sqlite3_bind_int(ins, 5, f.BACKUPDISK == -1);
    sqlite_check(sq, sqlite3_step(ins));
    sqlite3_reset(ins);
  }
  exec("COMMIT");
  sqlite3_finalize(ins);
  sqlite3_close(sq);
  std::remove(path.c_str());
}

std::vector<std::string> existing(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  for (const std::string& s : paths) {
    if (stdfs::exists(s)) out.push_back(s);
  }
  return out;
}

Sample cp_of(const BoardPaths& p, const std::vector<std::string>& paths) {
  const std::string to = p.root + "/copies";
  stdfs::remove_all(to);
  stdfs::create_directories(to);
  std::vector<std::string> argv = {"/bin/cp", "--backup=numbered"};
  for (const std::string& s : existing(paths)) argv.push_back(s);
  argv.push_back(to + "/");
  Sample s = spawn(argv, p.root);
  stdfs::remove_all(to);
  return s;
}

struct Job {
  std::string name;
  std::function<void()> before;               // not timed
  std::function<Sample(const std::string&)> ours;  // given the directory of the executables
  std::function<Sample()> reference;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: scale_bench FILES [--runs R] [--old DIR] [--keep] [job...]\n");
    return 2;
  }
  const int files = std::atoi(argv[1]);
  int runs = 3, old_runs = 3;
  bool keep = false;
  std::string old_dir;
  std::vector<std::string> wanted;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
    else if (a == "--old" && i + 1 < argc) old_dir = argv[++i];
    else if (a == "--old-runs" && i + 1 < argc) old_runs = std::atoi(argv[++i]);
    else if (a == "--keep") keep = true;
    else wanted.push_back(a);
  }
  if (wanted.empty()) wanted = {"import", "keybuild", "dbaudit", "L", "R", "D", "F"};
  const std::string new_dir = stdfs::path(KAVOBAT_EXE).parent_path().string();
  auto exe = [](const std::string& dir, const char* name) {
    return dir + "/" + name;
  };

  BoardPaths p;
  p.root = std::string(BENCH_CACHE_DIR) + "/scale-" + std::to_string(files);
  p.dir = p.root + "/KAVO";
  p.empty = p.root + "/KAVO.empty";
  setenv("KAVO_DRIVE_D", p.root.c_str(), 1);
  if (!stdfs::exists(p.empty)) {
    std::printf("making the board of %d files in %d areas in %s\n", files, kAreas, p.root.c_str());
    std::fflush(stdout);
    make_board(p, files, KEYBUILD_EXE);
  }
  // The database the later jobs work on: imported, cross-referenced, keyed.
  bool imported = false;
  auto ensure_imported = [&] {
    if (imported) return;
    restore_empty(p, files);
    spawn({KAVOBAT_EXE, "-I", "*"}, p.dir);
    add_references(p);
    spawn({KEYBUILD_EXE}, p.dir);
    spawn({DBAUDIT_EXE}, p.dir);  // settles what the import left for it
    imported = true;
  };
  const std::string lists = p.dir + "/Lists";
  std::vector<std::string> dir_files, area_lists;
  for (int a = 0; a < kAreas; ++a) {
    dir_files.push_back(lists + "/X" + area_key(a) + ".DIR");
    area_lists.push_back(p.area_dir(a) + "/Files.BBS");
    area_lists.push_back(p.area_dir(a) + "/Files.Bak");
  }
  area_lists.push_back(p.root + "/UPLOAD/Files.BBS");
  auto kavobat = [&](std::vector<std::string> args) {
    return [&, args](const std::string& dir) {
      std::vector<std::string> command = {exe(dir, "KAVOBAT")};
      command.insert(command.end(), args.begin(), args.end());
      return spawn(command, p.dir);
    };
  };
  std::vector<Job> jobs = {
      {"import", [&] { restore_empty(p, files); imported = false; }, kavobat({"-I", "*"}),
       [&] { return spawn({}, p.root, [&] { sqlite_import(p); }); }},
      {"keybuild", ensure_imported, [&](const std::string& dir) { return spawn({exe(dir, "KeyBuild")}, p.dir); },
       [&] { return spawn({}, p.root, [&] { sqlite_keybuild(p); }); }},
      {"dbaudit", ensure_imported, [&](const std::string& dir) { return spawn({exe(dir, "DbAudit")}, p.dir); },
       [&] {
         return spawn({"/usr/bin/find", p.root + "/AREAS", "-printf", "%s %T@ %p\n"}, p.root);
       }},
      {"L", ensure_imported, kavobat({"-L", "32000"}), [&] { return cp_of(p, {lists + "/AllFiles.Lst"}); }},
      {"R", ensure_imported, kavobat({"-R"}),
       [&] { return cp_of(p, {lists + "/XRFiles.ASC", lists + "/XRFiles.ANS"}); }},
      {"D", ensure_imported, kavobat({"-D", "X"}), [&] { return cp_of(p, dir_files); }},
      {"F", ensure_imported, kavobat({"-F"}), [&] { return cp_of(p, area_lists); }},
  };
  std::printf("%d files in %d areas, median of %d paired runs\n", files, kAreas, runs);
  std::printf("%-9s %10s %10s %10s %8s %11s", "job", "ours s", "ref s", "ratio", "peak MB", "");
  if (!old_dir.empty()) std::printf(" %10s %8s %8s", "old s", "ratio", "peak MB");
  std::printf("\n");
  for (const Job& job : jobs) {
    if (std::find(wanted.begin(), wanted.end(), job.name) == wanted.end()) continue;
    std::vector<double> ours, refs, olds;
    long peak = 0, old_peak = 0;
    for (int r = 0; r < runs; ++r) {
      job.before();
      Sample s = job.ours(new_dir);
      ours.push_back(s.seconds);
      peak = std::max(peak, s.peak_kb);
      if (job.name == "import") imported = true;  // the database is the imported one (but unreferenced)
      refs.push_back(job.reference().seconds);
      if (!old_dir.empty() && r < old_runs) {
        job.before();
        Sample o = job.ours(old_dir);
        olds.push_back(o.seconds);
        old_peak = std::max(old_peak, o.peak_kb);
      }
    }
    if (job.name == "import") imported = false;
    const double o = median(ours), f = median(refs);
    std::printf("%-9s %10.3f %10.3f %10.2f %8.1f %11s", job.name.c_str(), o, f, o / f, peak / 1024.0, "");
    if (!old_dir.empty()) std::printf(" %10.3f %8.2f %8.1f", median(olds), median(olds) / f, old_peak / 1024.0);
    std::printf("\n");
    std::fflush(stdout);
  }
  if (!keep) stdfs::remove_all(p.root);
  return 0;
}
