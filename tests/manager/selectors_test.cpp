// The selector windows on the headless screen: their rows, panes, keys,
// clicks, tags and the command groups they switch.

#include <gtest/gtest.h>

#include "tests/manager/manager_rig.h"
#include "tests/support/db_checker.h"

namespace manager {
namespace {

using platform::term::Event;
using platform::term::Key;

void dump(const platform::term::CellBuffer& b) {
  for (int r = 0; r < 25; ++r) std::printf("%2d|%s|\n", r, text(b, r, 0, 80).c_str());
}

TEST(Selectors, Scratch) {
  Rig r;
  r.board.reopen();
  r.board.add_file({.name = "GAME.ZIP", .area = "A", .xrefs = {"X"}, .description = {"A game", "of skill"}});
  r.board.add_file({.name = "TOOL.ARJ", .area = "A"});
  r.board.close();
  r.screen.push({Event::named(Key::f6)});
  r.screen.push_snapshot();
  r.screen.push({Event::named(Key::enter)});
  r.screen.push_snapshot();
  r.run();
  dump(r.shot(0));
  dump(r.shot(1));
}

}  // namespace
}  // namespace manager
