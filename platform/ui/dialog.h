#pragma once
// A dialog: a gray window that ends its modal run with the command of the
// button pressed. Esc cancels; Enter presses the focused button, or the
// default button when the focus is elsewhere (in an input line, say).

#include "platform/ui/window.h"

namespace platform::ui {

class Button;

class Dialog : public Window {
 public:
  Dialog(Rect bounds, std::string title);

  void handle_event(Event& e) override;

 protected:
  // Commands that end a modal run; a dialog of the program adds its own.
  virtual bool ends_modal_run(Command c) const;

 private:
  Button* default_target() const;
};

}  // namespace platform::ui
