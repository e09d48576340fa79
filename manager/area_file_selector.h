#pragma once
// TAreaFileSelector, "DnLoad Selector": the download areas at the left, the
// highlighted area's files beside them once the focus moves there, and the
// area's or the file's pane at the right.

#include "manager/selector_window.h"

namespace manager {

// The files of download area `position` (LOADAREAFILES "FI") into `list`,
// untagged, the cursor on the first.
void load_area_files(ManagerServices& app, std::int32_t position, FilePicks& list);

class TAreaFileSelector : public SelectorWindow {
 public:
  explicit TAreaFileSelector(ManagerServices& app);
  void draw_whole() override;
  bool file_focus() const { return file_focus_; }

 protected:
  Redraw on_key(const platform::ui::Event& e) override;
  void on_click(platform::ui::Point local, bool right) override;
  Redraw on_command(Command c) override;
  void draw_focused() override;
  void on_close() override;

 private:
  void draw_heading();
  void draw_area_column();
  void draw_file_list();
  // False (and the information box) when the area has no files.
  bool focus_files();
  void focus_areas();
  const database::AREADATATYPE& highlighted_area();

  bool file_focus_ = false;
  database::AREADATATYPE area_;
};

}  // namespace manager
