#pragma once
// A session of the bbslists routines over a board from the board builder:
// its record files, its configuration, its area table, and a group commit
// on a fake clock.

#include "bbslists/session.h"
#include "database/area_table.h"
#include "database/group_commit.h"
#include "platform/clock/clock_object.h"
#include "tests/support/board.h"

namespace testing_support {

class BoardSession {
 public:
  explicit BoardSession(Board& board) : board_(board) {
    board_.reopen();
    database::LOADDIRLIST(areas_, board_.db().areas, board_.dir());
  }
  bbslists::Session& session() { return session_; }
  database::AreaTable& areas() { return areas_; }
  platform::FakeClock& clock() { return clock_; }
  int commits() const { return commit_.commits(); }

 private:
  Board& board_;
  database::AreaTable areas_;
  platform::FakeClock clock_{{2026, 12, 20, 0, 10, 0, 0, 0}};
  database::GroupCommit commit_{clock_};
  bbslists::Session session_{board_.dir(), board_.config(), board_.db(), areas_, commit_};
};

}  // namespace testing_support
