#include "doors/console_search.h"

#include <string>

#include "database/startup.h"
#include "database/utilpak.h"
#include "doors/make_date.h"
#include "doors/searches.h"
#include "platform/console/console.h"

namespace doors {

namespace db = database;
namespace con = platform::console;

namespace {

constexpr std::size_t kLineCounts = 20;  // of a typed line, only these count

class ConsoleOutput final : public SearchOutput {
 public:
  void write(int, std::string_view text) override { con::write(text); }
  void new_line() override { con::write_line(""); }
  bool ASKUSER() override { return ask(kPagePrompt); }
  bool ASKPRESS() override { return ask(kEndPrompt); }
  bool stopping() const override { return false; }
  bool wait_for_writer(bool first) override {
    if (!wait_.next(first, [](std::string_view text) { con::write_line(text); })) return false;
    clock_.sleep_ms(kWaitSliceMs);
    return true;
  }

 private:
  static constexpr std::int64_t kWaitSliceMs = 5;
  platform::HostClock clock_;
  WriterWait wait_{clock_};

  static bool ask(std::string_view prompt) {
    con::write(prompt);
    std::optional<char> k = con::read_key();
    con::write_line("");
    return k == 'Q' || k == 'q';
  }
};

std::string typed_line() {
  std::string t = con::read_line().value_or("");
  if (t.size() > kLineCounts) t.resize(kLineCounts);
  return t;
}

void draw_menu() {
  const std::string h(72, '\xCD');
  con::write_line("");
  con::write_line("\xC9" + h + "\xBB");
  con::write_line("\xBA" + std::string(30, ' ') + "KAVO SEARCH" + std::string(31, ' ') + "\xBA");
  con::write_line("\xCC" + h + "\xB9");
  const char* options[] = {"File Name Search", "Description Key Word Search", "Files Added in the Past Week",
                           "Files Added in the Past Month", "New Files As Of mm-dd-yy"};
  int n = 0;
  for (const char* text : options) {
    con::write_line("\xBA" + std::string(19, ' ') + std::to_string(++n) + ")   " + db::PADR(text, 48) + "\xBA");
  }
  con::write_line("\xBA" + std::string(19, ' ') + "Press Enter to Exit New File Search" + std::string(18, ' ') + "\xBA");
  con::write_line("\xCC" + h + "\xB9");
  con::write_line("\xC8" + h + "\xBC");
  con::write_line("");
}

void SRCH(Searches& s) {
  for (;;) {
    draw_menu();
    con::write("Input :");
    const char key = con::read_key().value_or('\r');
    con::write_line("");
    if (key < '1' || key > '5') return;
    std::string typed;
    if (key == '1' || key == '2') {
      con::write(key == '1' ? "FileName :" : "Search Word :");
      typed = typed_line();
      con::write_line("");
      con::write_line("");
      s.LIN = 3;
      if (typed.size() >= 2) {
        if (key == '1') s.FINDFILE(typed);
        else s.WORDSEARCH(typed);
      }
    } else if (key == '5') {
      con::write("As Of Date MM-DD-YY :");
      typed = typed_line();
    }
    con::write_line("");
    con::write_line("");
    s.LIN = 3;
    if (key >= '3') {
      DateKinds kinds{platform::now(), "", 0, false};
      const std::uint16_t date = MAKEAPAKDATE(key == '3' ? "W" : key == '4' ? "M" : typed, kinds);
      if (date != 0) s.NEWFILES(date);
      else con::write_line("Bad Date, try again");
    }
    con::write_line("");
    con::write_line("");
  }
}

}  // namespace

int run_kavosrch() {
  db::ProgramState state;
  db::StartUp how;
  how.read_only = true;
  if (!db::start_console_program(how, state)) return 0;
  ConsoleOutput out;
  // The areas are read as the searches read, beside a writer's change.
  if (!load_areas(out, state.areas, state.db, state.program_dir, db::AreaLoad::every_area_reading())) {
    db::end_console_program(how, state);
    return 0;
  }
  Searches searches(out, state.db, state.areas, state.program_dir);
  SRCH(searches);
  db::end_console_program(how, state);
  return 0;
}

}  // namespace doors
