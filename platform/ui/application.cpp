/*
 * Runs the event loop that the program and its modal windows share. Each modal view has an entry
 * in modal_, and events go to the innermost one until end_modal() marks it ended. Fetching an
 * event takes pending ones first; otherwise it redraws the screen, waits briefly for input and
 * runs the idle step when none comes. The status line sees keys before the modal view does and may
 * use them up.
 */
#include "platform/ui/application.h"

#include "platform/ui/window.h"

namespace platform::ui {
namespace {

// How long the loop waits for input before its idle step runs again.
constexpr int kIdleWaitMs = 100;

}  // namespace

Application::Application(term::Screen& screen) : Group(Rect(0, 0, term::kColumns, term::kRows)), screen_(screen) {
  desktop_ = insert(std::make_unique<Desktop>(Rect(0, 1, term::kColumns, term::kRows - 1)));
}

Application::~Application() = default;

void Application::set_menu_bar(std::vector<Menu> menus) {
  if (menu_bar_) remove(*menu_bar_);
  menu_bar_ = insert(std::make_unique<MenuBar>(Rect(0, 0, term::kColumns, 1), std::move(menus)));
}

void Application::set_status_line(std::vector<StatusItem> items) {
  if (status_line_) remove(*status_line_);
  status_line_ =
      insert(std::make_unique<StatusLine>(Rect(0, term::kRows - 1, term::kColumns, term::kRows), std::move(items)));
}

void Application::enable_commands(const CommandSet& set) {
  const CommandSet before = disabled_;
  disabled_.erase(set);
  // Comparing the sets avoids a broadcast when nothing changed, and the "or" keeps a change that
  // idle() has not announced yet.
  commands_changed_ = commands_changed_ || !(before == disabled_);
}

void Application::disable_commands(const CommandSet& set) {
  const CommandSet before = disabled_;
  disabled_.insert(set);
  commands_changed_ = commands_changed_ || !(before == disabled_);
}

Command Application::run() { return run_modal(*this); }

Command Application::exec_view(Window& w) {
  // The window remains the caller's: it is inserted unowned and removed before the return, so it
  // must live through the whole call.
  desktop_->insert_unowned(w);
  w.focus();
  w.modal = true;
  const Command result = run_modal(w);
  w.modal = false;
  desktop_->remove(w);
  return result;
}

Command Application::run_modal(View& v) {
  modal_.push_back({&v});
  // A handler may open another modal view and grow modal_ during handle_next(), so this loop finds
  // its entry by index and holds no reference to it.
  const std::size_t depth = modal_.size();
  while (!modal_[depth - 1].ended) {
    // In a nested loop an outer handler is still running, so disposed_ is emptied only at the
    // outermost level.
    if (depth == 1) disposed_.clear();
    if (!handle_next()) {
      // Input has ended: a window counts as cancelled, the application as quit.
      modal_[depth - 1].result = &v == this ? commands::kQuit : commands::kCancel;
      break;
    }
  }
  const Command result = modal_[depth - 1].result;
  modal_.pop_back();
  return result;
}

void Application::end_modal(Command c) {
  // Marks only the innermost entry; its loop stops after the current handler returns. Without a
  // modal view the call does nothing.
  if (modal_.empty()) return;
  modal_.back().result = c;
  modal_.back().ended = true;
}

bool Application::handle_next() {
  Event e;
  if (!get_event(e)) return false;
  View* target = modal_.empty() ? this : modal_.back().view;
  target->handle_event(e);
  return true;
}

bool Application::get_event(Event& e) {
  // Pending events are returned without a redraw and without passing the status line.
  if (!pending_.empty()) {
    e = pending_.front();
    pending_.pop_front();
    return true;
  }
  for (;;) {
    show();
    const term::Event input = screen_.next_event(kIdleWaitMs);
    if (input.kind == term::EventKind::nothing) {
      if (screen_.input_ended()) return false;
      idle();
      continue;
    }
    e = Event::from(input);
    if (e.what == What::nothing) continue;  // a resize: shown again above
    const bool for_status_line =
        e.what == What::key || (e.what == What::mouse && status_line_ && status_line_->bounds().contains(e.where));
    if (status_line_ && for_status_line) status_line_->handle_event(e);
    // An event the status line used up has become nothing, and the loop waits for the next one.
    if (e.what != What::nothing) return true;
  }
}

bool Application::key_waiting() { return screen_.key_waiting(); }

void Application::handle_event(Event& e) {
  Group::handle_event(e);
  // Reached only when no view in the group cleared the command first.
  if (e.is_command(commands::kQuit)) {
    end_modal(commands::kQuit);
    e.clear();
  }
}

void Application::idle() {
  if (commands_changed_) {
    // Cleared before the broadcast, so that a change made by a receiver is announced in the next
    // idle step.
    commands_changed_ = false;
    Event e = Event::of_broadcast(commands::kCommandSetChanged);
    broadcast(e);
  }
  if (idle_hook) idle_hook();
}

void Application::show() {
  Surface s(cells_, extent(), {0, 0});
  draw(s);
  screen_.show(cells_);
  place_caret();
}

// The caret of the view that has the focus, when that view shows one.
void Application::place_caret() {
  const View* v = this;
  // Follows the current view of each group down to the innermost one.
  while (const auto* g = dynamic_cast<const Group*>(v)) {
    if (!g->current()) break;
    v = g->current();
  }
  std::optional<std::pair<int, int>> at;
  if (const std::optional<Point> c = v->caret()) {
    const Point o = v->screen_origin();
    const Point p{o.x + c->x, o.y + c->y};
    // A view at column 10, row 5 with its caret at (3, 0) gives row 5, column 13. A caret beyond
    // the view's right edge or off the screen is hidden.
    if (v->bounds().width() > c->x && extent().contains(p)) at = std::make_pair(p.y, p.x);
  }
  screen_.set_cursor(at);
}

void Application::resume() {
  screen_.resume();
  show();
}

}  // namespace platform::ui
