#pragma once
// Texts of menus, buttons and labels mark their hot key between tildes:
// "~O~k" shows "Ok" with the O highlighted, and Alt-O (or O alone where the
// view allows) chooses it.

#include <string>
#include <string_view>

#include "platform/ui/event.h"

namespace platform::ui {

// The hot key, upper case; 0 when the text has none.
char hot_key(std::string_view text);
// The text as shown, without tildes, and its length.
std::string shown_text(std::string_view text);
int shown_length(std::string_view text);
// True when the event is Alt with the hot key, or (when `plain_letter`) the
// letter itself in either case.
bool matches_hot_key(const Event& e, char hot, bool plain_letter);
char upper(char c);

}  // namespace platform::ui
