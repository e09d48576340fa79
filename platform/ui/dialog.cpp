/*
 * Adds Esc, Enter and the closing commands to a window. The base handler runs first, so only
 * events it left uncleared count here. Esc does not end the run directly: it posts a cancel
 * command, which ends the run when it arrives.
 */
#include "platform/ui/dialog.h"

#include "platform/ui/button.h"

namespace platform::ui {

Dialog::Dialog(Rect bounds, std::string title_text) : Window(bounds, std::move(title_text), 0, WindowColour::gray) {
  set_palette(dialog_palette());
}

bool Dialog::ends_modal_run(Command c) const {
  return c == commands::kOk || c == commands::kCancel || c == commands::kYes || c == commands::kNo;
}

Button* Dialog::default_target() const {
  if (auto* focused_button = dynamic_cast<Button*>(current())) return focused_button;
  for (std::size_t i = 0; i < child_count(); ++i) {
    auto* b = dynamic_cast<Button*>(&child(i));
    if (b && b->is_default) return b;
  }
  return nullptr;
}

void Dialog::handle_event(Event& e) {
  Window::handle_event(e);
  if (e.what == What::key) {
    if (e.key.key == Key::esc) {
      put_event(Event::of_command(commands::kCancel));
      e.clear();
    } else if (e.key.key == Key::enter) {
      // Enter is consumed even when there is no button to press or its command is disabled.
      if (Button* b = default_target()) b->press();
      e.clear();
    }
  } else if (e.what == What::command && modal && ends_modal_run(e.command)) {
    end_modal(e.command);
    e.clear();
  }
}

}  // namespace platform::ui
