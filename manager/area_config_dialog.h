#pragma once
// TAreaConfigDialog, "Areas Config": adds download and cross-reference
// areas, changes an area's key, path, description, level and backup group,
// and deletes empty areas. The area list is drawn in its left margin.

#include <cstdint>
#include <string>

#include "manager/manager_services.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input_line.h"

namespace manager {

class TAreaConfigDialog : public platform::ui::Dialog {
 public:
  explicit TAreaConfigDialog(ManagerServices& app);
  // Runs it modally until Done, Cancel or Esc.
  void run();
  void handle_event(platform::ui::Event& e) override;

 protected:
  // The margin list of every area, from the list and its cursor.
  void draw_background(platform::ui::Surface& s) const override;

 private:
  struct Fields {
    std::string key, level, description, path, group;
  };
  void show_fields(const Fields& f);
  Fields fields() const;
  void add_defaults(bool reference);
  // The highlighted area into the fields (none on an empty list).
  void load_highlighted();
  bool navigate(platform::ui::Event& e);
  void save();
  // The record written, or nothing when a refusal stopped it.
  std::optional<std::int32_t> write_area(const Fields& f);
  void delete_area();
  void after_change(std::optional<std::int32_t> record);

  ManagerServices& app_;
  ManagerState& state_;
  platform::ui::InputLine* key_;
  platform::ui::InputLine* level_;
  platform::ui::InputLine* description_;
  platform::ui::InputLine* path_;
  platform::ui::InputLine* group_;
  bool adding_ = true;
  std::string previous_key_, previous_path_;
};

// Command 231: nothing without an upload directory; the error box without
// a BBS directory or an open database; else the dialog.
void configure_areas(ManagerServices& app);

}  // namespace manager
