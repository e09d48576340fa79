#include "platform/ui/palette.h"

namespace platform::ui {
namespace {

constexpr int kBlueWindow = 8, kCyanWindow = 16, kGrayWindow = 24, kDialog = 32;

Palette make_application_palette() {
  return {
      0x00,
      0x71,                                // desktop: blue on light grey
      0x70, 0x78, 0x74, 0x20, 0x28, 0x24,  // menus
      0x17, 0x1F, 0x1A, 0x31, 0x31, 0x1E, 0x71, 0x00,  // blue window
      0x30, 0x3F, 0x3A, 0x13, 0x13, 0x3E, 0x21, 0x00,  // cyan window
      0x70, 0x7F, 0x7A, 0x13, 0x13, 0x70, 0x7F, 0x00,  // gray window
      // dialog: frame, scroll bar, static text, labels
      0x70, 0x7F, 0x7A, 0x13, 0x13, 0x70, 0x70, 0x7F, 0x7E,
      // buttons: normal, default, selected, disabled, shortcut, shadow
      0x20, 0x2B, 0x2F, 0x78, 0x2E, 0x70,
      // clusters, input line
      0x30, 0x3F, 0x3E, 0x1F, 0x2F, 0x1A,
      // history and lists, information pane, disabled cluster, reserved
      0x20, 0x72, 0x31, 0x31, 0x30, 0x2F, 0x3E, 0x31, 0x13, 0x38, 0x00,
  };
}

int window_base(WindowColour c) {
  switch (c) {
    case WindowColour::blue: return kBlueWindow;
    case WindowColour::cyan: return kCyanWindow;
    case WindowColour::gray: return kGrayWindow;
  }
  return kBlueWindow;
}

}  // namespace

const Palette& application_palette() {
  static const Palette p = make_application_palette();
  return p;
}

const Palette& dialog_palette() {
  static const Palette p = [] {
    Palette d(33, 0);
    for (int n = 1; n <= 32; ++n) d[n] = static_cast<std::uint8_t>(kDialog - 1 + n);
    return d;
  }();
  return p;
}

const Palette& menu_palette() {
  static const Palette p = {0, 2, 3, 4, 5, 6, 7};
  return p;
}

Palette window_palette(WindowColour colour) {
  Palette w(9, 0);
  for (int n = 1; n <= 8; ++n) w[n] = static_cast<std::uint8_t>(window_base(colour) - 1 + n);
  return w;
}

Palette dialog_palette_in(WindowColour colour) {
  const Palette w = window_palette(colour);
  Palette d = dialog_palette();
  d[1] = w[1];
  d[2] = w[2];
  d[3] = w[3];
  d[6] = w[6];
  d[7] = w[6];
  d[8] = colour == WindowColour::gray ? w[6] : w[7];
  d[15] = w[1];
  d[19] = w[6];
  return d;
}

}  // namespace platform::ui
