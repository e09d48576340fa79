#include "doors/console_search.h"

#include <string>

#include "database/startup.h"
#include "database/utilpak.h"
#include "doors/make_date.h"
#include "doors/searches.h"
#include "platform/base/cp437.h"
#include "platform/console/console.h"
#include "platform/line/charset.h"

namespace doors {

namespace db = database;
namespace con = platform::console;
using platform::line::Charset;

namespace {

constexpr std::size_t kLineCounts = 20;  // of a typed line, only these count

// The console in the sysop's character set: UTF-8 with -UTF8, or on a
// terminal whose locale is a UTF-8 one; otherwise code page 437 as it is
// (a terminal of an 8-bit locale, or a pipe or a file, as ever).
class Console {
 public:
  explicit Console(Charset charset) : charset_(charset) {}
  void write(std::string_view cp437) {
    if (charset_ == Charset::utf8) return con::write_bytes(platform::cp437_to_utf8(cp437));
    std::string bytes(cp437);
    // A terminal would carry out a control character of a description (an
    // Escape of its colours): it is shown as "?", as the door's local
    // screen shows it. A pipe or a file gets the bytes as they stand.
    if (con::output_is_terminal()) {
      for (char& c : bytes) {
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
      }
    }
    con::write_bytes(bytes);
  }
  void line(std::string_view cp437) {
    write(cp437);
    con::write_bytes("\n");
    con::flush();
  }
  // A key, in code page 437; a character that has none is passed over.
  std::optional<char> key() {
    for (;;) {
      const std::optional<char> b = con::read_key();
      if (!b || charset_ == Charset::cp437) return b;
      const std::string k = typed_.take(std::string_view(&*b, 1));
      if (!k.empty()) return k[0];
    }
  }
  std::string typed_line() {
    std::string t = con::read_line().value_or("");
    if (charset_ == Charset::utf8) t = platform::line::Utf8Input().take(t);
    if (t.size() > kLineCounts) t.resize(kLineCounts);
    return t;
  }

 private:
  Charset charset_;
  platform::line::Utf8Input typed_;
};

class ConsoleOutput final : public SearchOutput {
 public:
  explicit ConsoleOutput(Console& console) : con_(console) {}
  void write(int, std::string_view text) override { con_.write(text); }
  void new_line() override { con_.line(""); }
  bool ASKUSER() override { return ask(kPagePrompt); }
  bool ASKPRESS() override { return ask(kEndPrompt); }
  bool stopping() const override { return false; }
  bool wait_for_writer(bool first) override {
    if (!wait_.next(first, [this](std::string_view text) { con_.line(text); })) return false;
    clock_.sleep_ms(kWaitSliceMs);
    return true;
  }

 private:
  static constexpr std::int64_t kWaitSliceMs = 5;
  Console& con_;
  platform::HostClock clock_;
  WriterWait wait_{clock_};

  bool ask(std::string_view prompt) {
    con_.write(prompt);
    std::optional<char> k = con_.key();
    con_.line("");
    return k == 'Q' || k == 'q';
  }
};

void draw_menu(Console& con) {
  const std::string h(72, '\xCD');
  con.line("");
  con.line("\xC9" + h + "\xBB");
  con.line("\xBA" + std::string(30, ' ') + "KAVO SEARCH" + std::string(31, ' ') + "\xBA");
  con.line("\xCC" + h + "\xB9");
  const char* options[] = {"File Name Search", "Description Key Word Search", "Files Added in the Past Week",
                           "Files Added in the Past Month", "New Files As Of mm-dd-yy"};
  int n = 0;
  for (const char* text : options) {
    con.line("\xBA" + std::string(19, ' ') + std::to_string(++n) + ")   " + db::PADR(text, 48) + "\xBA");
  }
  con.line("\xBA" + std::string(19, ' ') + "Press Enter to Exit New File Search" + std::string(18, ' ') + "\xBA");
  con.line("\xCC" + h + "\xB9");
  con.line("\xC8" + h + "\xBC");
  con.line("");
}

void SRCH(Console& con, Searches& s) {
  for (;;) {
    draw_menu(con);
    con.write("Input :");
    const char key = con.key().value_or('\r');
    con.line("");
    if (key < '1' || key > '5') return;
    std::string typed;
    if (key == '1' || key == '2') {
      con.write(key == '1' ? "FileName :" : "Search Word :");
      typed = con.typed_line();
      con.line("");
      con.line("");
      s.LIN = 3;
      if (typed.size() >= 2) {
        if (key == '1') s.FINDFILE(typed);
        else s.WORDSEARCH(typed);
      }
    } else if (key == '5') {
      con.write("As Of Date MM-DD-YY :");
      typed = con.typed_line();
    }
    con.line("");
    con.line("");
    s.LIN = 3;
    if (key >= '3') {
      DateKinds kinds{platform::now(), "", 0, false};
      const std::uint16_t date = MAKEAPAKDATE(key == '3' ? "W" : key == '4' ? "M" : typed, kinds);
      if (date != 0) s.NEWFILES(date);
      else con.line("Bad Date, try again");
    }
    con.line("");
    con.line("");
  }
}

// -UTF8 (any case) among the parameters, which are otherwise ignored.
bool utf8_asked(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (db::UPCASECOPY(a) == "-UTF8") return true;
  }
  return false;
}

}  // namespace

int run_kavosrch(const std::vector<std::string>& args) {
  db::ProgramState state;
  db::StartUp how;
  how.read_only = true;
  if (!db::start_console_program(how, state)) return 0;
  Console console(utf8_asked(args) || (con::output_is_terminal() && platform::line::console_charset() == Charset::utf8)
                      ? Charset::utf8
                      : Charset::cp437);
  ConsoleOutput out(console);
  // The areas are read as the searches read, beside a writer's change.
  if (!load_areas(out, state.areas, state.db, state.program_dir, db::AreaLoad::every_area_reading())) {
    db::end_console_program(how, state);
    return 0;
  }
  Searches searches(out, state.db, state.areas, state.program_dir);
  SRCH(console, searches);
  db::end_console_program(how, state);
  return 0;
}

}  // namespace doors
