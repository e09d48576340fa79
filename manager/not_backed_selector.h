#pragma once
// TNotBackedSelector, "Not Backed Selector": the files on no backup disk
// (and not marked as needing none), with the not-backed pane.

#include "manager/selector_window.h"

namespace manager {

// The files of KAVONBak.IDX in key order whose BACKUPDISK is -1, into
// `list` (cursor on the first).
void LOADNOTBACKED(ManagerState& state, FilePicks& list);

class TNotBackedSelector : public SelectorWindow {
 public:
  explicit TNotBackedSelector(ManagerServices& app);
  void track_cursor() override;

 protected:
  void on_key(const platform::ui::Event& e) override;
  void on_click(platform::ui::Point local, bool right) override;
  void on_command(Command c) override;
  void draw_rows(platform::ui::Surface& s) const override;
  void on_close() override;

 private:
  // The highlighted file's area as the current area, and its path.
  void set_area_context();
};

}  // namespace manager
