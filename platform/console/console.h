#pragma once
// Direct screen output of the console programs: plain lines, and for the few
// places that draw on the 80 x 25 screen (the storage layer's error box),
// text at a row and column in the host terminal. Texts are code page 437.

#include <optional>
#include <string>
#include <string_view>

namespace platform::console {

bool output_is_terminal();
bool input_is_terminal();

// Plain output on standard output. Each line goes out as it is ended, also
// into a pipe or a file, so that a nightly event's log or the journal shows
// a program's progress (a wait for the lock) as it happens, not at its end.
void write(std::string_view cp437_text);
void write_line(std::string_view cp437_text);
// Bytes as they stand on standard output, for a program that chose its
// own character set.
void write_bytes(std::string_view bytes);
// One line on standard error, bytes as they stand.
void write_error_line(std::string_view text);

// A line of progress drawn over the terminal's last line, in place: any
// text written after it, to either stream, first erases it, so that a
// job's own lines scroll above it and never run on from it.
// REQUIRES: output_is_terminal()
void show_passing_line(std::string_view cp437_text);
void erase_passing_line();

// Cursor addressing, rows and columns from 1 as on the PC screen.
// REQUIRES: output_is_terminal()
void write_at(int row, int column, std::string_view cp437_text);
void clear_line(int row);  // the whole row, in low intensity
void set_white_on_black();
void reset_attributes();
void move_cursor(int row, int column);

// Clears the screen and homes the cursor; nothing when output is no terminal.
void clear_screen();

// The PC speaker's tone: the terminal bell.
void beep();

// Waits for one key press without echo. REQUIRES: input_is_terminal()
void wait_key();

// The console search's input. A key without echo, nullopt at the end of
// input; a line up to its line end (echoed by a terminal as it is typed),
// nullopt at the end of input. Bytes as they arrive.
std::optional<char> read_key();
std::optional<std::string> read_line();

void flush();

}  // namespace platform::console
