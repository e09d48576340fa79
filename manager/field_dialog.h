#pragma once
// A dialog of input lines bound to text fields: each line starts with its
// field's value, and the values go back when the dialog ends other than
// cancelled.

#include <string>
#include <string_view>
#include <vector>

#include "manager/manager_services.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input_line.h"

namespace manager {

class FieldDialog {
 public:
  FieldDialog(platform::ui::Rect bounds, std::string title) : dialog_(bounds, std::move(title)) {}

  // An input line of `max_length` for `value`, with its label when given.
  void add(std::string* value, int max_length, platform::ui::Rect input, std::string_view label = {},
           platform::ui::Rect label_at = {});
  void text(platform::ui::Rect at, std::string_view shown);
  // "~O~k" (the default) and "~C~ancel" on `row`, at the given columns.
  void buttons(int row, int ok_column = 15, int cancel_column = 28);
  // Runs it with the first input line focused; copies back unless cancelled.
  platform::ui::Command run(ManagerServices& app);

 private:
  struct Field {
    platform::ui::InputLine* line;
    std::string* value;
  };
  platform::ui::Dialog dialog_;
  std::vector<Field> fields_;
};

}  // namespace manager
