#pragma once
// The standard message box: 40 x 9 cells centred on the desktop, titled by
// its kind, the text from column 3 of row 2, the buttons side by side on
// the third row from the bottom, the first of them the default.

#include <memory>
#include <string_view>

#include "platform/ui/dialog.h"
#include "platform/ui/geometry.h"

namespace platform::ui {

class Application;

enum class MessageKind : std::uint8_t { warning, error, information, confirmation };

// Which buttons the box has, combined with |.
enum MessageButtons : unsigned { kYesButton = 1, kNoButton = 2, kOkButton = 4, kCancelButton = 8 };

inline constexpr int kMessageBoxWidth = 40, kMessageBoxHeight = 9;

// "Warning", "Error", "Information", "Confirm".
std::string_view message_title(MessageKind kind);

// Builds the box at `bounds` (desktop coordinates).
std::unique_ptr<Dialog> make_message_box(Rect bounds, std::string_view text, MessageKind kind, unsigned buttons);
// Runs the box modally, centred on the desktop; the command of the button
// pressed (kCancel for Esc).
Command message_box(Application& app, std::string_view text, MessageKind kind, unsigned buttons);
Command message_box(Application& app, Rect bounds, std::string_view text, MessageKind kind, unsigned buttons);

}  // namespace platform::ui
