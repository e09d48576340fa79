#pragma once
// TUploadSelector, "UpLoad Selector": the uploads with the upload pane.

#include "manager/selector_window.h"

namespace manager {

class TUploadSelector : public SelectorWindow {
 public:
  explicit TUploadSelector(ManagerServices& app);
  void track_cursor() override;

 protected:
  void on_key(const platform::ui::Event& e) override;
  void on_click(platform::ui::Point local, bool right) override;
  void on_command(Command c) override;
  void draw_rows(platform::ui::Surface& s) const override;
  void on_close() override;
};

}  // namespace manager
