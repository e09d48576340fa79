/*
 * Carries out the steps of a command line that has already been read. run_kavobat answers two
 * commands itself before any start-up; for the others it starts the program, hands the steps to a
 * Batch, then syncs the group commit and ends the run. Batch chooses the work by option letter and
 * passes one session to the list, import and toss code. That session points at a cache shared by
 * the steps, which those that change file records empty, so that a later list step reads the
 * records afresh.
 */
#include "programs/KAVOBAT/kavobat.h"

#include "bbslists/area_lists.h"
#include "bbslists/describe_from_diz.h"
#include "bbslists/download_count.h"
#include "bbslists/import_files_bbs.h"
#include "bbslists/new_uploads.h"
#include "bbslists/summary_lists.h"
#include "bbslists/upload_list.h"
#include "bbslists/web_lists.h"
#include "database/dateunit.h"
#include "database/group_commit.h"
#include "database/record_io.h"
#include "database/startup.h"
#include "fileecho/tag_table.h"
#include "fileecho/toss.h"
#include "platform/clock/clock_object.h"
#include "platform/console/console.h"
#include "programs/operations/batch_log.h"
#include "programs/operations/kavobat_steps.h"
#include "programs/operations/progress_line.h"
#include "programs/usage/usage.h"

namespace {

namespace db = database;
namespace bl = bbslists;
using platform::console::write_line;

// What a step's progress line calls its job; empty: the step shows none
// (it is short, or shows its own).
std::string job_name(char option) {
  switch (option) {
    case 'F':
    case 'O': return "Loading uploads";
    case 'I': return "Importing";
    case 'Z': return "Describing";
    case 'L':
    case 'D':
    case 'R':
    case 'S': return "Writing lists";
    case 'W': return "Writing web pages";
    case 'T': return "Tossing";
    default: return "";
  }
}

// Holds what the steps of one run share: the session, its list cache, the exit code and the
// progress now shown. It has to stay where it was built, because the session keeps a pointer to
// this object's own cache_.
class Batch {
 public:
  Batch(db::ProgramState& state, db::GroupCommit& commit)
      : state_(state), s_{state.program_dir, state.config, state.db, state.areas, commit} {
    s_.cache = &cache_;
  }

  // The exit code: 0, or kUsageExit when a -B directory was refused.
  int run(const std::vector<kavobat::Step>& steps) {
    for (const kavobat::Step& step : steps) {
      write_line(step.shown);
      operations::StepWatch watch(state_.db);
      carry_out_shown(step);
      watch.log(step.option);
    }
    return exit_code_;
  }

 private:
  // On a terminal the step's progress line, kept below its lines and gone
  // before its summary.
  void carry_out_shown(const kavobat::Step& step) {
    const std::string job = job_name(step.option);
    // On this path both progress pointers stay null, so the work below has to bear a null pointer,
    // as import() does with shown_.
    if (job.empty() || !platform::console::output_is_terminal()) {
      carry_out(step);
      return;
    }
    platform::HostClock clock;
    operations::ProgressLine line(clock, true);
    operations::ProgressShown shown(line, job);
    // Both pointers name a local object, s_.progress for the called code and shown_ for import().
    // They go back to null as soon as the work is done; otherwise a later step that shows no
    // progress would reach an object that is gone.
    s_.progress = shown_ = &shown;
    carry_out(step);
    s_.progress = shown_ = nullptr;
    line.clear();
  }

  void carry_out(const kavobat::Step& step) {
    switch (step.option) {
      case 'F': transfers(true); break;
      case 'O': transfers(false); break;
      case 'L':
        write_line("Produce AllFiles List");
        bl::WRITEALLFILES(s_, step.value);
        break;
      case 'D':
        write_line("Produce .DIR files");
        bl::WRITEDIRFILES(s_, step.value);
        break;
      case 'S': special(step); break;
      case 'R': bl::WRITEREFLISTS(s_); break;
      case 'W':
        write_line("Produce web lists");
        bl::write_web_lists(s_, step.value, db::today_packed(), step.directory);
        break;
      case 'I': import(step.value); break;
      case 'Z': describe(); break;
      case 'B':
        // A refusal does not stop the run: the steps after it are still carried out, and no later
        // step sets the code back to 0.
        if (!operations::back_up_step(state_.program_dir, step.value, state_.db)) exit_code_ = usage::kUsageExit;
        break;
      case 'T': file_echoes(step); break;
      default: break;  // a parameter that is no option is only shown
    }
  }

  // -F (XferDn.Dat and XferUp.Dat) and -O (DnLoads.Log after the bookmark).
  void transfers(bool transfer_files) {
    write_line("Loading new Upload area files info");
    bl::LOADNEWUPLOADS(s_);
    write_line("Get Download File Count");
    if (transfer_files) {
      bl::READXFERDN(s_);
      bl::READXFERUP(s_, bl::XferUpDisposal::remove);
    } else {
      bl::COUNTDNLOADS(s_);
    }
    bl::LOADUPLOADLIST(s_, uploads_);
    cache_.clear();  // records were written: the lists read them afresh
    write_line("Produce Upload area Files.BBS files");
    bl::WRITEFILESBBS(s_, bl::ListKind::uploads);
    // Loads state_.areas again from the open areas file. Later -S, -I and -TA steps walk through
    // this table by number, so they see it as loaded here.
    db::LOADDIRLIST(state_.areas, state_.db.areas, state_.program_dir, db::AreaLoad::every_area());
    write_line("Produce DownLoad Areas Files.BBS files");
    bl::write_download_lists(s_);
  }

  // The outer loop goes over the keys, so the list keeps the order of the command line: keys "B A"
  // put the record of area B before that of A. A key given twice adds its area twice. A key that
  // fits no area, or an area beyond kSpecialAreas, is left out without a word.
  void special(const kavobat::Step& step) {
    bl::SpecialAreaList list;
    for (const std::string& key : step.keys) {
      // DIRCOUNT is the index of the last area, not the number of areas: with three areas it is 2,
      // and at -1 the loop does not run. The other loops over the areas rely on the same rule.
      for (std::int32_t a = 0; a <= state_.areas.DIRCOUNT; ++a) {
        const auto at = static_cast<std::size_t>(a);
        if (state_.areas.KEY2AREAARRAY[at] == key && list.records.size() < bl::kSpecialAreas) {
          list.records.push_back(state_.areas.AREAARRAY[at]);
        }
      }
    }
    write_line("Produce Special Files Lists");
    bl::WRITESPECIALLIST(s_, step.value, list);
  }

  // -I: an addition for boards that move here without the manager.
  void import(const std::string& key) {
    write_line("Import Files.BBS lists");
    // It needs its name although no line below mentions it: an unnamed object would end on this
    // very line, before the first area is imported.
    const bl::ImportRun run(s_);  // the areas' indexes read and written once for all of them
    db::AREADATATYPE area;
    for (std::int32_t a = 0; a <= state_.areas.DIRCOUNT; ++a) {
      const auto at = static_cast<std::size_t>(a);
      // "*" takes every area; any other key must match exactly, case included. A key that fits
      // none imports nothing, and no line here says so.
      if (key != "*" && state_.areas.KEY2AREAARRAY[at] != key) continue;
      db::get_record(state_.db.areas, state_.areas.AREAARRAY[at], area);
      write_line(area.DESCR);
      db::tell_progress(shown_, "areas", a, state_.areas.DIRCOUNT + 1);
      bl::IMPORTFILESBBS(s_, area.AREAKEY, &area);
      if (shown_ != nullptr) shown_->carry_on("files");
    }
    cache_.clear();
  }

  // -Z: an addition. Files still carrying a stand-in description take the
  // FILE_ID.DIZ of their archive, one line for each.
  void describe() {
    write_line("Describe files from FILE_ID.DIZ");
    bl::describe_from_diz(s_, bl::files_on_line(s_),
                          [](const bl::Described& d) { write_line(bl::described_line(d)); });
    cache_.clear();
  }

  // -T and -TR: the file echoes tossed (fileecho/toss.h); -TA list: their
  // tag table made from a list of echoes.
  void file_echoes(const kavobat::Step& step) {
    if (step.value == "A") {
      // front() needs at least one key. Nothing checks that here, so the command line reader has
      // to refuse -TA without its list.
      echo_table(step.keys.front());
      return;
    }
    write_line("Toss file echoes");
    const fileecho::ConfigRead read = fileecho::load_tic_config(state_.program_dir);
    // A mistake in the configuration ends this step alone, before anything is tossed: exit_code_
    // stays as it was and the steps that follow still run.
    if (!read.mistake.empty()) {
      write_line(read.mistake);
      return;
    }
    const fileecho::TossMode mode = step.value == "R" ? fileecho::TossMode::retry_refused : fileecho::TossMode::new_tics;
    const fileecho::TossCounts counts =
        fileecho::toss_file_echoes(s_, read.config, mode, [](const std::string& line) { write_line(line); });
    write_line(fileecho::counts_line(counts));
    cache_.clear();
  }

  // Gathers the key and description of each area record, for add_echoes_from_list to match the
  // list against. An empty result is told as a list that was not found.
  void echo_table(const std::string& list) {
    write_line("Make the echo table of KAVOTIC.Cfg");
    std::vector<fileecho::BoardArea> areas;
    db::AREADATATYPE area;
    for (std::int32_t a = 0; a <= state_.areas.DIRCOUNT; ++a) {
      db::get_record(state_.db.areas, state_.areas.AREAARRAY[static_cast<std::size_t>(a)], area);
      areas.push_back({area.AREAKEY, area.DESCR});
    }
    const std::optional<fileecho::TagTableCounts> c = fileecho::add_echoes_from_list(state_.program_dir, list, areas);
    if (!c) {
      write_line(list + " not found");
      return;
    }
    write_line(std::to_string(c->matched) + " echoes given an area, " + std::to_string(c->unmatched) +
               " left for you to fill in");
  }

  // Borrowed from run_kavobat and needed as long as the Batch lives. The steps change it: -F and
  // -O load its area table anew.
  db::ProgramState& state_;
  int exit_code_ = 0;
  bl::Session s_;
  bl::ListCache cache_;
  bl::UploadList uploads_;
  operations::ProgressShown* shown_ = nullptr;  // while a step shows its progress
};

}  // namespace

int run_kavobat(const std::vector<kavobat::Step>& steps) {
  // -C and -Q work only as the sole step. Among others they would fall to the default of carry_out
  // and merely be shown. The size test also guards steps[0] when there are no steps.
  if (steps.size() == 1 && steps[0].option == 'C') return operations::run_configuration_check();
  if (steps.size() == 1 && steps[0].option == 'Q') return operations::run_status();
  const db::StartUp how{.record_files = db::kAllRecords,
                        .areas = db::AreaLoad::every_area(),
                        .changes_database = "KAVOBAT",
                        .before_areas = "Hold on, work in process"};
  db::ProgramState state;
  if (!db::start_console_program(how, state)) return state.exit_code;
  // Comes after the start-up has succeeded, so that a run refused for a busy database or a bad
  // configuration leaves no start line.
  operations::log_work_began();
  platform::HostClock clock;
  db::GroupCommit commit(clock);
  // The Batch is a temporary and gone at the end of this line, while commit and state outlive it.
  // The sync then has to come before end_console_program, which ends the run on the database.
  const int code = Batch(state, commit).run(steps);
  commit.sync_all();
  db::end_console_program(how, state);
  return code;
}
