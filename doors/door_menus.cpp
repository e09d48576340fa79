/*
 * Draws the boxed search menus for the caller and the sysop, takes a choice and hands it to
 * Searches. A menu is built once as a list of box lines; draw_menu writes them and looks for a key
 * between them, and ask_choice prompts only if no valid key cut the drawing short. The search then
 * reports through DoorSearchOutput, whose prompts let the caller stop it. Both menu loops run
 * until an exit choice or until DUMP_USER is set, so each input that ends the door also leads out
 * of the menu.
 */
#include "doors/door_menus.h"

#include <cctype>
#include <vector>

#include "database/utilpak.h"
#include "doors/make_date.h"

namespace doors {

namespace db = database;

namespace {

// The width between the two bars. An option row must add up to it: 19 blanks, a key of one
// character and 52 columns of text make 72.
constexpr int kInner = 72;
constexpr char kH = '\xCD', kV = '\xBA';
constexpr const char* kMargin = "   ";

// The carrier mark that INPUTTEXT returns for an ending door is not a quit; DUMP_USER tells of
// that.
bool is_quit(const std::string& answer) { return answer == "Q" || answer == "q"; }

// One line of a menu box.
struct BoxLine {
  enum Kind { top, separator, bottom, title, option } kind;
  std::string key, text;
};

void draw_line(Door& d, const BoxLine& l) {
  switch (l.kind) {
    case BoxLine::top: d.WRITELNCOLOR(CBLUE, kMargin + ("\xC9" + std::string(kInner, kH) + "\xBB")); return;
    case BoxLine::separator: d.WRITELNCOLOR(CBLUE, kMargin + ("\xCC" + std::string(kInner, kH) + "\xB9")); return;
    case BoxLine::bottom: d.WRITELNCOLOR(CBLUE, kMargin + ("\xC8" + std::string(kInner, kH) + "\xBC")); return;
    case BoxLine::title:
      d.WRITECOLOR(CBLUE, kMargin + std::string(1, kV));
      d.WRITECOLOR(CWHITE, db::PADC(l.text, kInner));
      d.WRITELNCOLOR(CBLUE, std::string(1, kV));
      return;
    case BoxLine::option:
      d.WRITECOLOR(CBLUE, kMargin + std::string(1, kV));
      d.WRITECOLOR(CYELLOW, std::string(19, ' ') + l.key);
      d.WRITECOLOR(CCYAN, db::PADR("    " + l.text, 52));
      d.WRITELNCOLOR(CBLUE, std::string(1, kV));
      return;
  }
}

std::vector<BoxLine> box(const std::string& title, const std::vector<std::pair<std::string, std::string>>& options) {
  std::vector<BoxLine> lines{{BoxLine::top, "", ""}, {BoxLine::title, "", title}, {BoxLine::separator, "", ""}};
  for (const auto& [key, text] : options) lines.push_back({BoxLine::option, key, text});
  lines.push_back({BoxLine::separator, "", ""});
  lines.push_back({BoxLine::bottom, "", ""});
  return lines;
}

// MENUKEYPRESSED: a valid key typed while the menu is drawn is the choice.
bool MENUKEYPRESSED(Door& d, std::string_view valid, char& choice) {
  std::optional<char> k = d.POLLKEY();
  if (!k) return false;
  const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(*k)));
  if (valid.find(up) == std::string_view::npos) return false;
  choice = up;
  return true;
}

// Draws the box, testing for a key after each line (after the last one too
// when `test_last`); true when a key stopped the drawing.
bool draw_menu(Door& d, const std::vector<BoxLine>& lines, std::string_view valid, bool test_last, char& choice) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    draw_line(d, lines[i]);
    if ((test_last || i + 1 < lines.size()) && MENUKEYPRESSED(d, valid, choice)) return true;
  }
  return false;
}

// The answer is one of `valid` or, when the door is ending, the carrier mark, which matches no
// menu entry and so ends the menu's loop. INPUTCHOICE compares keys as typed, which is why `valid`
// lists both "Q" and "q".
char ask_choice(Door& d, std::string_view valid) {
  d.WRITECOLOR(CGREEN, "Input :");
  const std::string answer = d.INPUTCHOICE(valid);
  return static_cast<char>(std::toupper(static_cast<unsigned char>(answer.empty() ? ' ' : answer[0])));
}

}  // namespace

bool DoorSearchOutput::ASKUSER() {
  door_.WRITECOLOR(CCYAN, kPagePrompt);
  if (is_quit(door_.INPUTLINE(0))) return true;
  const std::size_t n = kPagePrompt.size();
  // Enter echoes nothing, so after it the cursor still stands behind the prompt: n backspaces
  // reach its start, n blanks cover it, and n more backspaces let the next page begin in its
  // place.
  door_.WRITECOLOR(CBLACK, std::string(n, '\b') + std::string(n, ' ') + std::string(n, '\b'));
  return false;
}

// The caller's line is served while the search waits: a hang-up, the end
// of the caller's time or of the idle limit ends the wait as it ends the
// door.
bool DoorSearchOutput::wait_for_writer(bool first) {
  const bool go_on = wait_.next(first, [this](std::string_view text) { door_.WRITELNCOLOR(CYELLOW, text); });
  if (!go_on) return false;
  door_.CHECKCARRIER();
  door_.CHECKCALLTIME();
  door_.CHECKINPUTTIME();
  // The checks above may each have ended the door; false makes the search give up its wait.
  if (door_.v.DUMP_USER) return false;
  door_.GIVESLICE();
  return true;
}

bool DoorSearchOutput::ASKPRESS() {
  door_.WRITECOLOR(CCYAN, kEndPrompt);
  return is_quit(door_.INPUTLINE(0));
}

void SEARCHMENU(Door& d, Searches& s) {
  const std::vector<BoxLine> menu = box("Search for a File", {{"1", "File Name Search"},
                                                              {"2", "Description Key Word Search"},
                                                              {"Q", "Exit New File Search"}});
  bool more = true;
  while (more && !d.v.DUMP_USER) {
    d.CLEARSCREEN();
    char choice = 0;
    // A key is looked for after the bottom line as well, so one typed by then needs no prompt.
    if (!draw_menu(d, menu, "12Qq", true, choice)) {
      d.NEWLINE();
      d.SHOWSTATUS();
      choice = ask_choice(d, "12Qq");
    }
    d.NEWLINE();
    more = choice == '1' || choice == '2';
    if (more) {
      d.WRITECOLOR(CGREEN, choice == '1' ? "FileName :" : "Search Word :");
      // Twelve characters hold a full 8.3 name such as ABCDEFGH.ZIP.
      const std::string typed = d.INPUTLINE(choice == '1' ? 12 : 20);
      d.NEWLINE();
      d.NEWLINE();
      s.LIN = 3;
      // Less than two characters searches for nothing and shows the menu again. The carrier mark
      // is a single character, so it is never searched for either.
      if (typed.size() >= 2) {
        if (choice == '1') s.FINDFILE(typed);
        else s.WORDSEARCH(typed);
      }
    }
    d.NEWLINE();
    d.NEWLINE();
  }
}

void NEWFILESMENU(Door& d, Searches& s, NewFilesMenu kind) {
  const bool last_call = kind == NewFilesMenu::with_last_call;
  std::vector<std::pair<std::string, std::string>> options;
  if (last_call) options.push_back({"1", "New Files Since Last Date Called"});
  const char* rest[] = {"Files Added in the Past Week", "Files Added in the Past Month", "New Files as of mm-dd-yy",
                        "New Files as of X Days ago"};
  // Numbers follow from what is already listed: after the last-call entry the first of these is 2,
  // without it 1. Their order must stay that of `kinds` below, and `valid` must cover as many
  // digits.
  for (const char* text : rest) options.push_back({std::to_string(options.size() + 1), text});
  options.push_back({"Q", "Exit New File Search"});
  const std::vector<BoxLine> menu = box("New File Search", options);
  const std::string valid = last_call ? "12345Qq" : "1234Qq";
  // The menu's numbers in the order of DOORSRCH's kinds: N, W, M, typed date, X.
  const std::string kinds = last_call ? "NWMDX" : "WMDX";
  bool more = true;
  while (more && !d.v.DUMP_USER) {
    // SHOWSTATUS leaves current_colour at a value that is no colour, so CLEARSCREEN after it sends
    // its colour sequence to a caller with graphics every time.
    d.SHOWSTATUS();
    d.CLEARSCREEN();
    char choice = 0;
    // The last line is not followed by a test, so a key typed then is taken and echoed at the
    // "Input :" prompt.
    if (!draw_menu(d, menu, valid, false, choice)) {
      d.NEWLINE();
      choice = ask_choice(d, valid);
    }
    d.NEWLINE();
    // The digit is an index into `kinds`: '3' gives 2, which is 'M' with the last-call entry and
    // 'D' without it. Q or the carrier mark gives kinds.size(), so `what` becomes 0 and the loop
    // ends.
    const std::size_t pick = choice >= '1' && choice <= '9' ? static_cast<std::size_t>(choice - '1') : kinds.size();
    const char what = pick < kinds.size() ? kinds[pick] : 0;
    std::string typed;
    if (what == 'D') d.WRITECOLOR(CGREEN, "As Of Date MM-DD-YY :");
    if (what == 'X') d.WRITECOLOR(CGREEN, "Number of Days of Interest :");
    // Eight characters are just enough for MM-DD-YY.
    if (what == 'D' || what == 'X') typed = d.INPUTLINE(8);
    d.NEWLINE();
    d.NEWLINE();
    s.LIN = 3;
    more = what != 0;
    if (more) {
      const auto days = static_cast<std::int16_t>(what == 'X' ? db::ASTR2INT(typed) : 0);
      const DateKinds dk{d.clock().local_time(), d.v.LASTDATEON, days, true};
      // Only a typed date is passed on as text; the other kinds go as their letter, with the last
      // call's date and the number of days in `dk`.
      const std::string text = what == 'D' ? typed : std::string(1, what);
      const std::uint16_t date = MAKEAPAKDATE(text, dk);
      // A date of 0 means none could be made: no search is run, and the menu comes again after the
      // message.
      if (date != 0) s.NEWFILES(date);
      else d.WRITELNCOLOR(CRED, "Bad Date, try again");
    }
    d.NEWLINE();
    d.NEWLINE();
  }
}

}  // namespace doors
