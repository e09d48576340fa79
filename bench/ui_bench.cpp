// The text windows on the headless screen: a full redraw of all 80 x 25
// cells, and the way of one keystroke from the screen's queue through the
// views to the cells shown.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/term/screen.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input_line.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"

namespace {

using namespace platform::ui;

// A full-screen window of rows of one letter each, in one colour.
class LetterWindow : public Window {
 public:
  explicit LetterWindow(int k) : Window(Rect(0, 0, 80, 23), k ? "Two" : "One", k + 1), k_(k) {}

 protected:
  void draw_background(Surface& s) const override {
    Window::draw_background(s);
    const auto attr = static_cast<std::uint8_t>(0x1E + k_);
    for (int y = 1; y < 22; ++y) text_row(s, std::string(78, static_cast<char>('A' + k_ + y)), 1, y, 78, attr);
  }

 private:
  int k_;
};

std::vector<Menu> menus() {
  std::vector<Menu> m;
  for (const char* title : {"~E~xit", "~P~ick_Lists", "~F~ile_Ops", "~O~ffline_Ops", "~L~ocator", "~B~BS_Lists", "~C~onfig"}) {
    m.push_back({title, {{"~F~irst", 200}, {"~S~econd", 201, KeyStroke::of(Key::f5)}}});
  }
  return m;
}

void set_up(Application& app) {
  app.set_menu_bar(menus());
  app.set_status_line({{"~F2~ Ups", KeyStroke::of(Key::f2), 110}, {"~F10~ Close", KeyStroke::of(Key::f10), 4}});
}

// Two full-screen windows of different text, brought forward in turn, so
// that every cell of the desktop changes each time.
void BM_FullRedraw(benchmark::State& state) {
  platform::term::HeadlessScreen screen;
  Application app(screen);
  set_up(app);
  Window* w[2];
  for (int k = 0; k < 2; ++k) {
    w[k] = app.desktop().insert(std::make_unique<LetterWindow>(k));
  }
  int k = 0;
  for (auto _ : state) {
    app.desktop().bring_to_front(*w[k]);
    app.desktop().set_current(w[k]);
    k ^= 1;
    app.show();
  }
  state.counters["cells_per_redraw"] = benchmark::Counter(
      static_cast<double>(screen.cells_written()) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FullRedraw);

// A key typed into the focused input line of a dialog: taken from the
// queue, routed through application, desktop and dialog, and shown.
void BM_KeystrokeRoundTrip(benchmark::State& state) {
  platform::term::HeadlessScreen screen;
  Application app(screen);
  set_up(app);
  auto* d = app.desktop().insert(std::make_unique<Dialog>(Rect(5, 6, 75, 20), "System Directory Config"));
  auto* line = d->insert(std::make_unique<InputLine>(Rect(25, 3, 63, 4), 60));
  d->insert(std::make_unique<Label>(Rect(5, 3, 23, 4), "BBS Directory", line));
  d->insert(std::make_unique<Button>(Rect(15, 10, 25, 12), "~O~k", commands::kOk, true));
  d->insert(std::make_unique<Button>(Rect(28, 10, 38, 12), "~C~ancel", commands::kCancel));
  line->focus();
  int n = 0;
  for (auto _ : state) {
    screen.push(++n % 2 ? platform::term::Event::character('x') : platform::term::Event::named(Key::backspace));
    app.handle_next();
    app.show();
  }
  if (line->text().size() > 1) state.SkipWithError("the keys did not reach the input line");
}
BENCHMARK(BM_KeystrokeRoundTrip);

}  // namespace

BENCHMARK_MAIN();
