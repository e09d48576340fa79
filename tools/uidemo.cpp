// kavo-uidemo: tries the text-window framework by hand. It opens a window,
// a dialog with every kind of control, and each kind of message box.
//   kavo-uidemo        (on a terminal of at least 80 x 25)

#include <cstdio>
#include <memory>
#include <string>

#include "platform/term/terminal_screen.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/hot_key.h"
#include "platform/ui/input_line.h"
#include "platform/ui/label.h"
#include "platform/ui/message_box.h"
#include "platform/ui/radio_buttons.h"
#include "platform/ui/static_text.h"
#include "platform/ui/window.h"

namespace {

using namespace platform::ui;

// A window with two rows of text of its own.
class TextWindow : public Window {
 public:
  using Window::Window;

 protected:
  void draw_background(Surface& s) const override {
    // The base background goes first; drawn afterwards, it would cover the text.
    Window::draw_background(s);
    text_row(s, "Written with the line writer.", 2, 2, 40, 0x1E);
    text_row(s, "F10 or the close icon closes me.", 2, 4, 40, 0x1F);
  }
};

// Values count up from 100 to 107. Closing and quitting use the framework's own commands, so they
// have no entry here.
enum DemoCommand : Command {
  kWindow = 100,
  kDialog,
  kErrorBox,
  kInformationBox,
  kConfirmBox,
  kWarningBox,
  kNeverEnabled,
  kToggle,
};

// Key names inside the labels are plain text, so a changed KeyStroke needs its label changed too.
// The entries without a key are reached through the menu.
std::vector<Menu> demo_menus() {
  return {
      {"~D~emo",
       {{"~W~indow F3", kWindow, KeyStroke::of(Key::f3)},
        {"~D~ialog F2", kDialog, KeyStroke::of(Key::f2)},
        MenuItem::separator(),
        {"~C~lose Window F10", commands::kClose, KeyStroke::of(Key::f10)},
        {"E~x~it", commands::kQuit, KeyStroke::alt('X'), "Alt-X"}}},
      {"~B~oxes",
       {{"~E~rror", kErrorBox},
        {"~I~nformation", kInformationBox},
        {"~C~onfirm", kConfirmBox},
        {"~W~arning", kWarningBox}}},
      {"~C~ommands",
       {{"~T~oggle the entry below", kToggle}, {"~S~ometimes greyed", kNeverEnabled}}},
  };
}

// These keys repeat the ones in demo_menus and give the same commands, so both ways end in the
// same case of handle_event. Change a key in both places.
std::vector<StatusItem> demo_status() {
  return {{"", KeyStroke::alt('X'), commands::kQuit},
          {"~F2~ Dialog", KeyStroke::of(Key::f2), kDialog},
          {"~F3~ Window", KeyStroke::of(Key::f3), kWindow},
          {"~F10~ Close", KeyStroke::of(Key::f10), commands::kClose}};
}

class DemoApp : public Application {
 public:
  explicit DemoApp(platform::term::Screen& s) : Application(s) {
    set_menu_bar(demo_menus());
    set_status_line(demo_status());
    // The entry starts out disabled despite what kToggle can do later; that command switches it
    // back and forth.
    disable_command(kNeverEnabled);
  }

  void handle_event(Event& e) override {
    // The framework goes first and may change the event, so the type is tested afterwards.
    // Commands not known here return without being cleared; the handled ones are cleared at the
    // end so that they are not acted on twice.
    Application::handle_event(e);
    if (e.what != What::command) return;
    switch (e.command) {
      case kWindow: open_window(); break;
      case kDialog: run_dialog(); break;
      case kErrorBox: message_box(*this, "Directory C:\\NOWHERE not found", MessageKind::error, kOkButton); break;
      case kInformationBox:
        // The literals are split after \x03 because a hex escape takes in every hex digit that
        // follows: joined up, the D and e of Demo, or the 80, would become part of the character
        // code.
        message_box(*this, "\x03" "Demo of the text windows\n\x03" "80 x 25 cells", MessageKind::information,
                    kOkButton);
        break;
      case kConfirmBox: confirm(); break;
      case kWarningBox: message_box(*this, "This is only a warning.", MessageKind::warning, kOkButton); break;
      case kToggle:
        if (command_enabled(kNeverEnabled)) {
          disable_command(kNeverEnabled);
        } else {
          enable_command(kNeverEnabled);
        }
        break;
      case kNeverEnabled: message_box(*this, "The entry was enabled.", MessageKind::information, kOkButton); break;
      default: return;
    }
    e.clear();
  }

 private:
  void open_window() {
    const int n = ++windows_;
    // Windows step three columns right and one row down, and start over after eight. The first is
    // at (2, 1) to (50, 12), the eighth at (23, 8) to (71, 19), still within 80 x 25, and the
    // ninth covers the first's place. The count does not go down when a window closes, and the
    // number shown is its last digit, so the tenth gets 0.
    const int at = (n - 1) % 8;
    desktop().insert(std::make_unique<TextWindow>(Rect(2 + 3 * at, 1 + at, 50 + 3 * at, 12 + at), "Window", n % 10));
  }

  void run_dialog() {
    // The dialog lives on the stack until this function returns, so the plain pointers returned by
    // insert stay usable after it has closed. Each input control is inserted before its label,
    // because the label takes a pointer to it.
    Dialog d(Rect(5, 2, 75, 21), "Every Control");
    auto* name = d.insert(std::make_unique<InputLine>(Rect(20, 2, 40, 3), 60));
    d.insert(std::make_unique<Label>(Rect(3, 2, 19, 3), "~N~ame", name));
    auto* drive = d.insert(std::make_unique<InputLine>(Rect(20, 4, 25, 5), 3));
    d.insert(std::make_unique<Label>(Rect(3, 4, 19, 5), "~E~xtension", drive));
    d.insert(std::make_unique<StaticText>(Rect(44, 2, 68, 6),
                                          "Ins switches between overwrite and insert. Tab moves on."));
    auto* kind = d.insert(std::make_unique<RadioButtons>(Rect(20, 7, 34, 10), std::vector<std::string>{"~Z~IP", "~A~RJ", "~L~ZH"}));
    d.insert(std::make_unique<Label>(Rect(3, 7, 19, 8), "~K~ind", kind));
    d.insert(std::make_unique<Button>(Rect(15, 14, 25, 16), "~O~k", commands::kOk, true));
    d.insert(std::make_unique<Button>(Rect(28, 14, 38, 16), "~C~ancel", commands::kCancel));
    name->set_text(last_name_);
    name->focus();
    // exec_view returns once the dialog ends, with the command that ended it. Anything but kOk
    // leaves last_name_ alone, so the next dialog starts from the last accepted text.
    if (exec_view(d) != commands::kOk) return;
    last_name_ = name->text();
    // value is used as an index into items, so 2 picks the text "~L~ZH". shown_text is applied to
    // it before it goes into the message.
    message_box(*this, "You entered " + name->text() + " (" + drive->text() + ", " + shown_text(kind->items[static_cast<std::size_t>(kind->value)]) + ")",
                MessageKind::information, kOkButton);
  }

  void confirm() {
    const Command c = message_box(*this, "Do you want to CONTINUE ??", MessageKind::confirmation, kYesButton | kNoButton);
    // Any answer but kYes lands in the second text, including a box closed without choosing a
    // button, hence its careful wording.
    message_box(*this, c == commands::kYes ? "You said Yes." : "You did not say Yes.", MessageKind::information,
                kOkButton);
  }

  int windows_ = 0;
  std::string last_name_ = "C:\\BBS\\FILES";
};

}  // namespace

int main() {
  std::unique_ptr<platform::term::Screen> screen = platform::term::open_terminal_screen();
  // Without a terminal there is no screen to draw on, so the reason goes to stderr and the exit
  // status is 1.
  if (!screen) {
    std::fputs("kavo-uidemo needs a terminal\n", stderr);
    return 1;
  }
  // The application works on the screen by reference. It is declared after the pointer that owns
  // the screen, and so is destroyed before it.
  DemoApp app(*screen);
  app.run();
  return 0;
}
