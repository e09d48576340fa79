#pragma once
// The door's two menus, drawn as boxes of double lines, and the way the
// searches write through the door layer.

#include "doors/door.h"
#include "doors/searches.h"

namespace doors {

// The searches' page prompts and colours on the caller's line.
class DoorSearchOutput final : public SearchOutput {
 public:
  explicit DoorSearchOutput(Door& door) : door_(door), wait_(door.clock()) {}
  void write(int colour, std::string_view text) override { door_.WRITECOLOR(colour, text); }
  void new_line() override { door_.NEWLINE(); }
  bool ASKUSER() override;
  bool ASKPRESS() override;
  bool stopping() const override { return door_.v.DUMP_USER; }
  bool wait_for_writer(bool first) override;

 private:
  Door& door_;
  WriterWait wait_;
};

// Which new-files menu: DOORSRCH's, with the search since the last call, or
// DORISRCH's, whose drop file knows no last call.
enum class NewFilesMenu { with_last_call, without_last_call };

void SEARCHMENU(Door& door, Searches& searches);
void NEWFILESMENU(Door& door, Searches& searches, NewFilesMenu kind);

}  // namespace doors
