#pragma once
// TAreaFileSelector, "DnLoad Selector": the download areas at the left, the
// highlighted area's files beside them once the focus moves there, and the
// area's or the file's pane at the right.

#include "manager/selector_window.h"

namespace manager {

// The files of download area `position` (LOADAREAFILES AreaKind::download) into `list`,
// untagged, the cursor on the first.
void load_area_files(ManagerServices& app, std::int32_t position, FilePicks& list);

class TAreaFileSelector : public SelectorWindow {
 public:
  explicit TAreaFileSelector(ManagerServices& app);
  void track_cursor() override;
  bool file_focus() const { return file_focus_; }

 protected:
  void on_key(const platform::ui::Event& e) override;
  void on_click(platform::ui::Point local, bool right) override;
  void on_command(Command c) override;
  void draw_rows(platform::ui::Surface& s) const override;
  void on_close() override;

 private:
  void draw_area_column(platform::ui::Surface& s) const;
  void draw_file_list(platform::ui::Surface& s) const;
  // False (and the information box) when the area has no files.
  bool focus_files();
  void focus_areas();
  database::AREADATATYPE highlighted_area() const;

  bool file_focus_ = false;
  database::AREADATATYPE area_;  // the highlighted area while the files have the focus
};

}  // namespace manager
