#pragma once
// Colours are looked up, not stored. A view names an entry of its own
// palette; each palette entry names an entry of the owner's palette, and so
// on up to the application's palette, whose entries are attribute bytes.
// Changing one palette therefore recolours every view drawn through it.
//
// The application palette (entries 1..63):
//   1       desktop background
//   2..7    menus and status line: normal, disabled, shortcut, selected,
//           selected disabled, selected shortcut
//   8..15   blue window    } each: frame passive, frame active, frame icon,
//   16..23  cyan window    } scroll bar page, scroll bar controls, normal
//   24..31  gray window    } text, selected text, reserved
//   32..63  dialogs, the 32 entries of the dialog palette below
//
// The dialog palette (entries 1..32, each naming application entry 31 + n):
//   1 frame passive, 2 frame active, 3 frame icon, 4 scroll bar page,
//   5 scroll bar controls, 6 static text, 7 label normal, 8 label selected,
//   9 label shortcut, 10 button normal, 11 button default, 12 button
//   selected, 13 button disabled, 14 button shortcut, 15 button shadow,
//   16 cluster normal, 17 cluster selected, 18 cluster shortcut, 19 input
//   line text, 20 input line selection, 21 input line arrows, 22..29 lists
//   and history (unused here), 30 information pane, 31 cluster disabled,
//   32 reserved.

#include <cstdint>
#include <vector>

namespace platform::ui {

// Entry n at index n; index 0 is unused.
using Palette = std::vector<std::uint8_t>;

enum class WindowColour : std::uint8_t { blue, cyan, gray };

const Palette& application_palette();
const Palette& dialog_palette();
const Palette& menu_palette();
// A window's 8 entries, as entries of the application palette.
Palette window_palette(WindowColour colour);
// The dialog palette drawn in a window's colours: entries 1-3 (frame), 6
// and 7 (static text, label) take the window's 1-3 and normal text, 8 (the
// selected label) its selected text (gray: its normal text), 15 (button
// shadow) its passive frame and 19 (input text) its normal text.
Palette dialog_palette_in(WindowColour colour);

// Attribute shown for an entry a palette does not have.
inline constexpr std::uint8_t kPaletteError = 0xCF;

}  // namespace platform::ui
