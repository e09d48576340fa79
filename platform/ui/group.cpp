/*
 * Keeps an ordered list of child views, draws it from first to last and routes events through it.
 * Keys and commands make three passes, a click goes to the topmost visible child under it, and a
 * broadcast visits the children in turn; a handler stops the routing by clearing the event. The
 * list order serves both drawing and Tab, so bring_to_front() changes both.
 */
#include "platform/ui/group.h"

#include <algorithm>
#include <cassert>

namespace platform::ui {
namespace {

constexpr std::uint8_t kShadowAttribute = 0x08;

}  // namespace

Group::~Group() {
  // Unowned children can outlive the group and must not keep a pointer to it.
  for (Child& c : children_) c.view->owner_ = nullptr;
}

void Group::adopt(View* raw, std::unique_ptr<View> owned) {
  // A view has one owner at a time; take it out with remove() before inserting it elsewhere.
  assert(raw && !raw->owner_);
  raw->owner_ = this;
  children_.push_back({raw, std::move(owned)});
  if (raw->options.selectable && (focus_inserted || !current_)) set_current(raw);
}

std::unique_ptr<View> Group::remove(View& v) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const Child& c) { return c.view == &v; });
  if (it == children_.end()) return nullptr;
  // Ownership leaves the list before the erase, which would otherwise destroy the view while it is
  // still in use below.
  std::unique_ptr<View> owned = std::move(it->owned);
  children_.erase(it);
  v.owner_ = nullptr;
  if (current_ == &v) {
    current_ = nullptr;
    // The focus falls to the topmost remaining child that can take it, or to none.
    for (auto r = children_.rbegin(); r != children_.rend(); ++r) {
      if (r->view->options.selectable && r->view->visible) {
        current_ = r->view;
        break;
      }
    }
  }
  return owned;
}

void Group::set_current(View* v) {
  assert(!v || (v->owner_ == this && v->options.selectable));
  current_ = v;
}

void Group::select_next(bool forward) {
  const int n = static_cast<int>(children_.size());
  if (n == 0) return;
  int at = -1;
  for (int i = 0; i < n; ++i) {
    if (children_[static_cast<std::size_t>(i)].view == current_) at = i;
  }
  for (int step = 1; step <= n; ++step) {
    const int start = at < 0 ? (forward ? -1 : n) : at;
    // The second modulo keeps the index positive: from 0 backwards with n = 3, -1 becomes 2.
    // Without a current child the search starts just outside the list, so it tries the first or
    // last child first.
    const int i = ((start + (forward ? step : -step)) % n + n) % n;
    View* v = children_[static_cast<std::size_t>(i)].view;
    if (v->options.selectable && v->visible) {
      set_current(v);
      return;
    }
  }
}

void Group::bring_to_front(View& v) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](const Child& c) { return c.view == &v; });
  if (it == children_.end()) return;
  Child moved = std::move(*it);
  children_.erase(it);
  children_.push_back(std::move(moved));
}

void Group::draw(Surface& s) const {
  draw_background(s);
  draw_children(s);
}

void Group::draw_children(Surface& s) const {
  for (const Child& c : children_) {
    if (!c.view->visible) continue;
    Surface part = s.part(c.view->bounds());
    c.view->draw(part);
    // Drawn on the group's surface after the child, so it darkens what lies beneath, and later
    // children cover it.
    if (c.view->options.shadow) draw_shadow(s, c.view->bounds());
  }
}

// Two columns to the right and one row below, offset by one row and two
// columns, keep their characters and turn dark grey.
void Group::draw_shadow(Surface& s, const Rect& r) {
  // For (5,6)-(75,20) this darkens columns 75 and 76 on rows 7 to 20, then columns 7 to 74 on row
  // 20.
  for (int y = r.a.y + 1; y < r.b.y + 1; ++y) {
    s.recolour(r.b.x, y, kShadowAttribute);
    s.recolour(r.b.x + 1, y, kShadowAttribute);
  }
  for (int x = r.a.x + 2; x < r.b.x; ++x) s.recolour(x, r.b.y, kShadowAttribute);
}

void Group::handle_event(Event& e) {
  switch (e.what) {
    case What::key:
    case What::command:
      route_focused(e);
      break;
    case What::mouse:
      route_mouse(e);
      break;
    case What::broadcast:
      broadcast(e);
      break;
    case What::nothing:
      break;
  }
}

void Group::route_focused(Event& e) {
  // A copy of the list: a handler may insert or remove children.
  std::vector<View*> views;
  views.reserve(children_.size());
  for (const Child& c : children_) views.push_back(c.view);
  phase_ = Phase::pre_process;
  for (View* v : views) {
    if (e.what == What::nothing) break;
    // The owner test skips a view that an earlier handler took out. It reads the view, so a
    // removed one has to stay alive until the routing ends.
    if (v->options.pre_process && v->visible && v->owner_ == this) v->handle_event(e);
  }
  phase_ = Phase::focused;
  // Read afresh here, so a focus change in the first pass redirects the event.
  if (e.what != What::nothing && current_) current_->handle_event(e);
  phase_ = Phase::post_process;
  for (View* v : views) {
    if (e.what == What::nothing) break;
    if (v->options.post_process && v->visible && v->owner_ == this) v->handle_event(e);
  }
  phase_ = Phase::focused;
}

void Group::route_mouse(Event& e) {
  const Point p = to_local(e.where);
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    View* v = it->view;
    if (!v->visible || !v->bounds().contains(p)) continue;
    if (v->options.selectable && current_ != v) {
      // The focus moves before the click is delivered, since a view such as InputLine ignores
      // events unless it is selected.
      set_current(v);
    }
    v->handle_event(e);
    // The handler may have changed the list, so the iterator must not be used again.
    return;
  }
}

void Group::broadcast(Event& e) {
  std::vector<View*> views;
  for (const Child& c : children_) views.push_back(c.view);
  for (View* v : views) {
    if (e.what == What::nothing) return;
    if (v->owner_ == this) v->handle_event(e);
  }
}

}  // namespace platform::ui
