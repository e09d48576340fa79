#pragma once
// The states a power cut may leave, built from a run's record of file
// operations (KAVO_FS_RECORD, see platform/fs/op_record.h) and the tree as
// it was before the run.
//
//   Tree before = read_tree(root);
//   std::vector<Op> ops = read_record(record_file, root);
//   for (const CutState& s : cut_states(before, ops, {})) {
//     write_tree(root, s.tree);   // then the next start, the check, the comparison
//   }
//
// Two models of what reaches the disk:
//
//   ext4 (its default, data=ordered): creations, renames, removals,
//     truncations and file sizes reach the disk in the order they were
//     made; the data written to a file since its last data sync (or a sync
//     of the file system) may be missing. A rename over an existing name
//     makes the renamed file's data durable (ext4 writes it out first); an
//     exchange of names does not.
//   posix (strict): in addition, a creation, rename or removal is durable
//     only once every directory it touches has been synced (or the file
//     system); of those not yet durable, any prefix in program order may
//     have reached the disk.
//
// Each cut point gets a few adversarial variants rather than every
// combination: all unsynced data lost with the sizes kept (only metadata
// made it), all unsynced data lost with the sizes as last synced, the older
// half of the unsynced writes kept, and everything kept (a kill); under
// posix also none, half or all of the undurable name changes kept. States
// that come out byte for byte alike are given once.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// One file or directory of a tree.
struct Node {
  bool directory = false;
  std::string bytes{};
  std::int64_t mtime = -1;  // seconds; -1: as the writing left it (any)
  std::uint32_t mode = 0644;
  bool operator==(const Node&) const = default;
};
// Paths relative to the tree's root.
using Tree = std::map<std::string, Node>;

// The tree below `root` (regular files and directories; anything else is
// left out), and the tree written anew at `root` (whatever was there goes).
Tree read_tree(const std::string& root);
void write_tree(const std::string& root, const Tree& tree);

enum class OpCode { open, create, write, truncate, fsync, rename, unlink, mkdir, rmdir, dirsync, fssync, stamp, chmod };

struct Op {
  OpCode code = OpCode::open;
  std::uint64_t inode = 0;
  std::uint64_t number = 0;
  std::string path{};  // relative to the root; "" for the root itself
  std::string second{};
  std::string data{};
};

// The record's operations on paths below `root` (both names of a rename
// below it; one that names a path outside only on one side is kept, with
// that side empty, as a creation or removal). Throws on a torn record.
std::vector<Op> read_record(const std::string& record_file, const std::string& root);

enum class Model { ext4, posix };

struct CutState {
  Model model = Model::ext4;
  std::size_t cut = 0;  // the first `cut` operations were carried out
  std::string variant{};
  Tree tree{};
  // How the state differs from what the program saw at the cut: a file
  // gone, back, or with bytes not as written.
  std::vector<std::string> lost{};
  // The files put in place whole by a rename or an exchange (lists, pages,
  // indexes) that the state holds torn or not at all: what a caller or a
  // search would meet before the next start.
  std::vector<std::string> torn{};
};

struct CutLimits {
  // At most this many states per model and variant, chosen evenly among
  // those that differ (the first and the last always).
  std::size_t per_variant = 40;
};

// Every distinct state of both models, in order of cut point. `after`, the
// tree the run left, gives the bytes of files an outside program made
// (an archiver, the floppy's tools), which the record does not hold: each
// is taken as that program left it, unsynced, from the moment the run
// first names it.
std::vector<CutState> cut_states(const Tree& before, const std::vector<Op>& ops, const CutLimits& limits,
                                 const Tree& after = {});

// Paths the record wrote, opened or renamed that the replay did not know
// and `after` could not give (an operation the recorder misses): the
// states are then not to be trusted.
std::vector<std::string> untracked_paths(const Tree& before, const std::vector<Op>& ops, const Tree& after = {});
// Those `after` gave: made by an outside program.
std::vector<std::string> made_outside(const Tree& before, const std::vector<Op>& ops, const Tree& after);

std::string model_name(Model m);
// One line naming operation i of the record ("#12 rename KAVO/X -> KAVO/Y").
std::string describe_op(const std::vector<Op>& ops, std::size_t i);

}  // namespace testing_support
