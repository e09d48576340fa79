#pragma once
// The colour numbers the searches write in (the PC's text colours); the door
// turns them into ANSI sequences for a caller who has ANSI.

namespace doors {

inline constexpr int CBLACK = 0, CBLUE = 1, CGREEN = 2, CCYAN = 3, CRED = 4, CMAGENTA = 5, CYELLOW = 14,
                     CWHITE = 15;

}  // namespace doors
