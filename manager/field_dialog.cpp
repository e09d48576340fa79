/*
 * Builds a dialog piece by piece, runs it and writes the edited text back to the caller's strings.
 * The calls to add, text and buttons come before run, and the line added first gets the focus.
 */
#include "manager/field_dialog.h"

#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/static_text.h"

namespace manager {

namespace ui = platform::ui;

// The dialog owns the input line; `fields_` keeps plain pointers to it and to `value`, so the
// caller's string must outlive run.
void FieldDialog::add(std::string* value, int max_length, ui::Rect input, std::string_view label, ui::Rect label_at) {
  auto* line = dialog_.insert(std::make_unique<ui::InputLine>(input, max_length));
  line->set_text(*value);
  if (!label.empty()) dialog_.insert(std::make_unique<ui::Label>(label_at, std::string(label), line));
  fields_.push_back({line, value});
}

void FieldDialog::text(ui::Rect at, std::string_view shown) {
  dialog_.insert(std::make_unique<ui::StaticText>(at, std::string(shown)));
}

void FieldDialog::buttons(int row, int ok_column, int cancel_column) {
  dialog_.insert(std::make_unique<ui::Button>(ui::Rect(ok_column, row, ok_column + 10, row + 2), "~O~k",
                                              ui::commands::kOk, true));
  dialog_.insert(std::make_unique<ui::Button>(ui::Rect(cancel_column, row, cancel_column + 10, row + 2),
                                              "~C~ancel", ui::commands::kCancel));
}

ui::Command FieldDialog::run(ManagerServices& app) {
  if (!fields_.empty()) fields_.front().line->focus();
  const ui::Command c = app.exec_view(dialog_);
  // Any command but kCancel stores the values, not kOk alone.
  if (c != ui::commands::kCancel) {
    for (const Field& f : fields_) *f.value = f.line->text();
  }
  return c;
}

}  // namespace manager
