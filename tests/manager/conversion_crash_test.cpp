// The manager's compression conversion killed at every write, rename and
// unlink it makes (its packers run to their end). After each kill the next
// start, the manager's or DbAudit's, must leave a database the checker
// passes, the file record naming a file that is there, nothing of the
// conversion on disk (no hidden work directory, no copy that no record
// names, none entered as a new file), and either the board of the run that
// was not stopped or the board before it: the record's description,
// downloads and uploader kept in both.

#include <gtest/gtest.h>

#include <filesystem>

#include "database/conversion_journal.h"
#include "database/dateunit.h"
#include "database/description_chain.h"
#include "database/record_files.h"
#include "database/record_io.h"
#include "database/records.h"
#include "database/work_mark.h"
#include "tests/support/board.h"
#include "tests/support/crash_support.h"
#include "tests/support/db_checker.h"
#include "tests/support/run_program.h"
#include "tests/support/storage_support.h"

namespace {

namespace db = database;
namespace stdfs = std::filesystem;
using Lines = std::vector<std::string>;

std::string sh(const std::string& command) {
  const auto run = testing_support::run_program("/bin/sh", "/", {}, {"-c", command});
  EXPECT_EQ(run.exit_code, 0) << command << "\n" << run.err;
  return run.out;
}

// Area A holding GAME.ZIP (two members, one in a directory) with a
// description, downloads and an uploader; the rows ZIP and ARJ configured.
struct ConversionBoard {
  testing_support::Board b;
  std::string zip_bytes;
  ConversionBoard() {
    b.add_area("A");
    b.config().COMPRESS[0] = {"ZIP", "unzip -o -q", "zip -r -q", ""};
    b.config().COMPRESS[1] = {"ARJ", "arj x -y", "arj a -r -y", ""};
    b.save_config();
    testing_support::TempDir src;
    stdfs::create_directories(src.path() + "/SUB");
    testing_support::write_file(src.path() + "/README", "read me");
    testing_support::write_file(src.path() + "/SUB/LEVEL.DAT", std::string(3000, 'L'));
    const std::string made = b.bbs_dir() + "/made.zip";
    sh("cd " + src.path() + " && zip -r -q " + made + " README SUB");
    zip_bytes = testing_support::read_file(made);
    stdfs::remove(made);
    b.add_file({.name = "GAME.ZIP", .area = "A", .size = static_cast<std::int64_t>(zip_bytes.size()),
                .description = {"the game", "second line"}, .uploader = "SOME CALLER", .downloads = 7});
    b.close();
    testing_support::write_file(b.area_dir("A") + "/GAME.ZIP", zip_bytes);
  }
  std::string root() const { return stdfs::path(b.dir()).parent_path(); }
};

struct FileState {
  db::FILEDATATYPE record;
  Lines description;
  Lines area;  // ls -A of the area
  bool operator==(const FileState&) const = default;
};

FileState state_of(const ConversionBoard& cb) {
  FileState s;
  db::RecordFiles rf;
  EXPECT_EQ(rf.open(cb.b.dir(), db::kFileRecords | db::kDescRecords), nullptr);
  std::int32_t in_use = 0;
  for (std::int32_t r = 1; r < storage::FILELEN(rf.files); ++r) {
    db::FILEDATATYPE f;
    db::get_record(rf.files, r, f);
    if (f.ONLINE != 'Y' && f.ONLINE != 'N') continue;
    ++in_use;
    s.record = f;
  }
  EXPECT_EQ(in_use, 1);
  s.description = db::description_texts(rf.descs, s.record.DESCRECNUM);
  rf.close();
  std::string line;
  for (char c : sh("ls -A " + cb.b.area_dir("A"))) {
    if (c == '\n') {
      s.area.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return s;
}

// The members of the area's archive, unpacked.
std::string members_of(const std::string& archive, const std::string& unpack) {
  testing_support::TempDir out;
  sh("cd " + out.path() + " && " + unpack + " " + archive + " </dev/null >/dev/null");
  return testing_support::read_file(out.path() + "/README") + "|" +
         testing_support::read_file(out.path() + "/SUB/LEVEL.DAT");
}

void expect_sound(const ConversionBoard& cb, const FileState& before, const FileState& after,
                  const std::string& when) {
  EXPECT_EQ(testing_support::check_database(cb.b.dir()), Lines{}) << when;
  EXPECT_FALSE(stdfs::exists(cb.b.path(std::string(db::kConversionJournalFile)))) << when;
  EXPECT_FALSE(stdfs::exists(cb.b.path(std::string(db::kWorkMarkFile)))) << when;
  const FileState now = state_of(cb);
  const std::string file = cb.b.area_dir("A") + "/" + now.record.FILENAM;
  ASSERT_TRUE(stdfs::exists(file)) << when << ": the record names " << now.record.FILENAM;
  if (now.record.DATEKEY == before.record.DATEKEY) {
    EXPECT_EQ(now, before) << when;
    EXPECT_EQ(testing_support::read_file(file), cb.zip_bytes) << when;
  } else {
    EXPECT_EQ(now, after) << when;
    EXPECT_EQ(std::to_string(stdfs::file_size(file)), now.record.SIZE) << when;
    const bool arj = now.record.FILENAM == "GAME.ARJ";
    EXPECT_EQ(members_of(file, arj ? "arj x -y" : "unzip -q"), "read me|" + std::string(3000, 'L')) << when;
  }
}

// Kills the conversion to `row` at each call of each kind until a run ends
// by itself; after each kill `next` starts (the manager or DbAudit).
void kill_everywhere(int row, const std::vector<std::string>& next) {
  ConversionBoard cb;
  testing_support::Snapshot snap(cb.root());
  const FileState before = state_of(cb);
  const std::vector<std::string> convert = {"convert", "GAME.ZIP", std::to_string(row)};
  ASSERT_EQ(testing_support::run_program(CONVERT_OP_EXE, cb.b.dir(), {}, convert).exit_code, 0);
  FileState after = state_of(cb);
  ASSERT_EQ(after.record.DATEKEY, db::today_packed());
  int kills = 0;
  for (const std::string call : {"write", "pwrite64", "rename", "renameat2", "unlink", "unlinkat"}) {
    int n = 1;
    for (;; ++n) {
      snap.restore();
      const auto stopped = testing_support::run_stopped(CONVERT_OP_EXE, cb.b.dir(), convert,
                                                        "signal=KILL:when=" + std::to_string(n), call);
      if (stopped.exit_code == 0) break;  // fewer such calls than n
      const std::string when = "a kill at " + call + " " + std::to_string(n);
      ASSERT_EQ(stopped.exit_code, -1) << when << ": " << stopped.out << stopped.err;
      const auto rerun = testing_support::run_program(next[0], cb.b.dir(), {}, {next.begin() + 1, next.end()});
      ASSERT_EQ(rerun.exit_code, 0) << when << ":\n" << rerun.out << rerun.err;
      expect_sound(cb, before, after, when);
      ++kills;
      ASSERT_LT(n, 500);
    }
  }
  EXPECT_GT(kills, 20);  // the run was really stopped at many places
}

TEST(ConversionCrash, ZipToArjKilledAnywhereIsFinishedOrUndoneByTheManagersStart) {
  kill_everywhere(1, {CONVERT_OP_EXE, "start"});
}

TEST(ConversionCrash, ZipToArjKilledAnywhereIsNeverEnteredByDbAudit) { kill_everywhere(1, {DBAUDIT_EXE}); }

TEST(ConversionCrash, ZipRepackedUnderItsOwnNameKilledAnywhere) { kill_everywhere(0, {CONVERT_OP_EXE, "start"}); }

}  // namespace
