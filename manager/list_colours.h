#pragma once
// The colours of the manager's lists, as the attribute of a screen cell
// (background * 16 + foreground, the colours of the text screen).

#include <cstdint>

namespace manager {

// A selector's rows, headings and panes: bright white on blue.
inline constexpr std::uint8_t kSelectorRow = 0x1F;  // 31
// A pick list's rows (the area picker, the area configuration): yellow on
// blue.
inline constexpr std::uint8_t kPickRow = 0x1E;  // 30
// The highlighted row of either: blue on light grey.
inline constexpr std::uint8_t kHighlightRow = 0x71;  // 113
// The heading of the column that has the keys: bright white on green.
inline constexpr std::uint8_t kFocusedHeading = 0x2F;  // 47

}  // namespace manager
