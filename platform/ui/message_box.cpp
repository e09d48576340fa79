/*
 * Builds a dialog from a text and a set of button flags and runs it modally. The form of
 * message_box without a rectangle centres one on the desktop and hands it to the other form, which
 * builds the box, gives it to the application's exec_view and returns the resulting command. The
 * box is destroyed when that call returns.
 */
#include "platform/ui/message_box.h"

#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/static_text.h"

namespace platform::ui {
namespace {

struct ButtonKind {
  unsigned flag;
  const char* title;
  Command command;
};
// The order here is the order on screen, whatever the order of the flags: kCancelButton |
// kYesButton shows Yes, then Cancel, with Yes as the default.
constexpr ButtonKind kButtons[] = {
    {kYesButton, "~Y~es", commands::kYes},
    {kNoButton, "~N~o", commands::kNo},
    {kOkButton, "O~K~", commands::kOk},
    {kCancelButton, "Cancel", commands::kCancel},
};
constexpr int kButtonWidth = 10, kButtonHeight = 2, kButtonGap = 2;

}  // namespace

std::string_view message_title(MessageKind kind) {
  switch (kind) {
    case MessageKind::warning: return "Warning";
    case MessageKind::error: return "Error";
    case MessageKind::information: return "Information";
    case MessageKind::confirmation: return "Confirm";
  }
  return "";
}

std::unique_ptr<Dialog> make_message_box(Rect bounds, std::string_view text, MessageKind kind, unsigned buttons) {
  auto box = std::make_unique<Dialog>(bounds, std::string(message_title(kind)));
  const int w = bounds.width(), h = bounds.height();
  // The text must end above row h - 3, where the buttons start. In a box of 40 x 9 it gets 35
  // columns and rows 2 to 5.
  box->insert(std::make_unique<StaticText>(Rect(3, 2, w - 2, h - 3), std::string(text)));
  std::vector<const ButtonKind*> chosen;
  for (const ButtonKind& k : kButtons) {
    if (buttons & k.flag) chosen.push_back(&k);
  }
  const int n = static_cast<int>(chosen.size());
  // Centres the row of buttons: two of them in 40 columns take 22, so they start at 9 and 21.
  int x = (w - (n * kButtonWidth + (n - 1) * kButtonGap)) / 2;
  bool first = true;
  for (const ButtonKind* k : chosen) {
    box->insert(
        std::make_unique<Button>(Rect(x, h - 3, x + kButtonWidth, h - 3 + kButtonHeight), k->title, k->command, first));
    first = false;
    x += kButtonWidth + kButtonGap;
  }
  return box;
}

Command message_box(Application& app, Rect bounds, std::string_view text, MessageKind kind, unsigned buttons) {
  std::unique_ptr<Dialog> box = make_message_box(bounds, text, kind, buttons);
  return app.exec_view(*box);
}

Command message_box(Application& app, std::string_view text, MessageKind kind, unsigned buttons) {
  const Rect d = app.desktop().extent();
  const int x = (d.width() - kMessageBoxWidth) / 2, y = (d.height() - kMessageBoxHeight) / 2;
  return message_box(app, Rect(x, y, x + kMessageBoxWidth, y + kMessageBoxHeight), text, kind, buttons);
}

}  // namespace platform::ui
