#pragma once
// TAreaPicker: the modal list of areas the move, reference and import
// commands choose from. Its list is drawn from the list and cursor at the
// left, the highlighted area's description and free space beside it.

#include <optional>
#include <string>

#include "database/records.h"
#include "manager/list_mode.h"
#include "manager/manager_state.h"
#include "manager/manager_services.h"
#include "platform/ui/dialog.h"

namespace manager {

class TAreaPicker : public platform::ui::Dialog {
 public:
  // A download area (to move or import into), a reference area, or one of
  // `file`'s reference areas. `file` is the current file, shown above the
  // area's lines except for an import.
  TAreaPicker(ManagerState& state, AreaPick mode, const database::FILEDATATYPE* file = nullptr);

  // Runs it: the chosen area, or nothing when cancelled.
  std::optional<AreaEntry> pick(ManagerServices& app);

  void handle_event(platform::ui::Event& e) override;
  const AreaPickList& list() const { return list_; }

 protected:
  void draw_background(platform::ui::Surface& s) const override;

 private:
  void fill_list();
  void draw_area(platform::ui::Surface& s, const AreaEntry& entry) const;

  ManagerState& state_;
  AreaPick mode_;
  const database::FILEDATATYPE* file_;
  AreaPickList list_;
};

}  // namespace manager
