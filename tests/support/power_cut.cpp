#include "tests/support/power_cut.h"

#include <filesystem>
#include <set>

#include "tests/support/db_checker.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace testing_support {
namespace {

namespace stdfs = std::filesystem;

constexpr std::size_t kDifferencesShown = 8;

ProgramRun run(const std::string& program_dir, const Writer& w, const std::string& record = {}) {
  std::map<std::string, std::string> env = w.env;
  if (!record.empty()) env["KAVO_FS_RECORD"] = record;
  return run_program(w.exe, program_dir, env, w.args);
}

ProgramRun next_start(const std::string& program_dir, const Writer& w) {
  return run_program(w.exe, program_dir, w.env, w.next_args.empty() ? w.args : w.next_args);
}

void forget(BoardDump& d, const std::set<std::string>& keys) {
  for (const std::string& k : keys) d.erase(k);
}

// The entries two dumps of the same work disagree on: a stamp of the hour,
// a log line's time.
std::set<std::string> unsteady(const BoardDump& a, const BoardDump& b) {
  std::set<std::string> keys;
  for (const auto& [k, v] : a) {
    if (!b.count(k) || b.at(k) != v) keys.insert(k);
  }
  for (const auto& [k, v] : b) {
    if (!a.count(k)) keys.insert(k);
  }
  return keys;
}

std::string joined(const std::vector<std::string>& lines, std::size_t at_most, const std::string& sep) {
  std::string s;
  for (std::size_t i = 0; i < lines.size() && i < at_most; ++i) s += (i ? sep : "") + lines[i];
  if (lines.size() > at_most) s += sep + "... and " + std::to_string(lines.size() - at_most) + " more";
  return s;
}

struct Expected {
  Outcome outcome = Outcome::one_or_two_runs;
  std::string floppy_before, floppy_after;
  BoardDump before, once, twice;
  std::set<std::string> unsteady;
};

// Each entry must be as one run or as two runs leave it (a list written
// by the cut run and again by the next start is as two runs leave it, and
// its neighbour, written only by the next start, as one run leaves it).
std::vector<std::string> differences_from_both(const Expected& e, const BoardDump& now) {
  if (e.outcome == Outcome::done_or_undone) {
    if (now == e.once || now == e.before) return {};
    const auto done = dump_differences(e.once, now, "done", "after the cut");
    const auto undone = dump_differences(e.before, now, "undone", "after the cut");
    return undone.size() < done.size() ? undone : done;
  }
  const auto d1 = dump_differences(e.once, now, "one run", "after the cut");
  const auto d2 = dump_differences(e.twice, now, "two runs", "after the cut");
  std::set<std::string> in_both;
  for (const std::string& d : d2) in_both.insert(d.substr(0, d.find(":\n")));
  std::vector<std::string> out;
  for (const std::string& d : d1) {
    if (in_both.count(d.substr(0, d.find(":\n")))) out.push_back(d);
  }
  return out;
}

// One state: written at the root, the next start, the check, the
// comparison; "" when it passes, else what went wrong.
std::size_t syncs_of_everything(const std::vector<Op>& ops, std::size_t before) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < before && i < ops.size(); ++i) n += ops[i].code == OpCode::fssync && ops[i].path.empty();
  return n;
}

std::string try_state(const std::string& root, const std::string& program_dir, const Writer& w, const Expected& e,
                      const CutState& s, const std::vector<Op>& ops) {
  write_tree(root, s.tree);
  if (!w.floppy_image.empty()) {
    const bool written = syncs_of_everything(ops, s.cut) == syncs_of_everything(ops, ops.size());
    write_file(w.floppy_image, written ? e.floppy_after : e.floppy_before);
  }
  const ProgramRun next = next_start(program_dir, w);
  std::vector<std::string> problems;
  for (const std::string& t : s.torn) problems.push_back("before the next start: " + t);
  if (next.exit_code != 0) {
    problems.push_back("the next start ended with " + std::to_string(next.exit_code) + ": " + next.err +
                       next.line(-1));
  }
  for (const std::string& c : check_database(program_dir)) problems.push_back("check: " + c);
  BoardDump now = board_dump(root, program_dir);
  forget(now, e.unsteady);
  for (const std::string& d : differences_from_both(e, now)) problems.push_back(d);
  if (problems.empty()) return "";
  return model_name(s.model) + ", cut after " + std::to_string(s.cut) + " of " + std::to_string(ops.size()) +
         " operations (last done " + (s.cut ? describe_op(ops, s.cut - 1) : std::string("none")) + "; next " +
         describe_op(ops, s.cut) + "), " + s.variant + ".\n  The state lost: " +
         (s.lost.empty() ? std::string("nothing") : joined(s.lost, kDifferencesShown, "; ")) +
         ".\n  After the next start:\n  " + joined(problems, kDifferencesShown, "\n  ");
}

}  // namespace

PowerCutResult power_cut_test(const std::string& root, const std::string& program_dir, const Writer& w,
                              const CutLimits& limits) {
  PowerCutResult r;
  const Tree before = read_tree(root);
  const TempDir out;
  const std::string record = out / "record";
  // Two uninterrupted runs from the same state tell what may differ
  // between any two (a time of day); a rerun tells what a second night adds.
  Expected e;
  e.outcome = w.outcome;
  r.before = board_dump(root, program_dir);
  if (!w.floppy_image.empty()) e.floppy_before = read_file(w.floppy_image);
  const ProgramRun first = run(program_dir, w, record);
  if (first.exit_code != 0) {
    r.failures.push_back("the uninterrupted run ended with " + std::to_string(first.exit_code) + ": " + first.err);
    return r;
  }
  e.once = board_dump(root, program_dir);
  const Tree after = read_tree(root);
  if (!w.floppy_image.empty()) e.floppy_after = read_file(w.floppy_image);
  run(program_dir, w);
  e.twice = board_dump(root, program_dir);
  write_tree(root, before);
  if (!w.floppy_image.empty()) write_file(w.floppy_image, e.floppy_before);
  run(program_dir, w);
  // An operation finished by the next start keeps what the cut run made
  // (an archive stamped as it was packed), so only a rerun's work may
  // differ from the run's.
  if (w.outcome == Outcome::one_or_two_runs) e.unsteady = unsteady(e.once, board_dump(root, program_dir));
  for (const std::string& report : w.reports) e.unsteady.insert("bytes " + report);
  forget(r.before, e.unsteady);
  e.before = r.before;
  forget(e.once, e.unsteady);
  forget(e.twice, e.unsteady);
  r.unsteady.assign(e.unsteady.begin(), e.unsteady.end());
  r.once = e.once;
  r.twice = e.twice;

  const std::vector<Op> ops = read_record(record, root);
  r.ops = ops.size();
  r.untracked = untracked_paths(before, ops, after);
  r.made_outside = made_outside(before, ops, after);
  const std::size_t floppy_syncs = syncs_of_everything(ops, ops.size());
  for (const CutState& s : cut_states(before, ops, limits, after)) {
    const std::size_t synced = syncs_of_everything(ops, s.cut);
    if (!w.floppy_image.empty() && synced > 0 && synced < floppy_syncs) {
      ++r.floppy_between;
      continue;
    }
    ++r.tried[s.model];
    std::string failure = try_state(root, program_dir, w, e, s, ops);
    if (failure.empty()) continue;
    ++r.failed[s.model];
    r.failures.push_back(std::move(failure));
  }
  return r;
}

std::string summary(const PowerCutResult& r) {
  std::string s = std::to_string(r.ops) + " operations";
  for (const Model m : {Model::ext4, Model::posix}) {
    const auto tried = r.tried.count(m) ? r.tried.at(m) : 0, failed = r.failed.count(m) ? r.failed.at(m) : 0;
    s += "; " + model_name(m) + ": " + std::to_string(tried) + " states, " + std::to_string(failed) + " failing";
  }
  return s;
}

}  // namespace testing_support
