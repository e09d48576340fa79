#pragma once
// A view made of views: draws its children in order (the last on top) and
// routes events to them. A group owns the children inserted by
// unique_ptr; a modal dialog run by the caller is inserted without
// ownership and taken out again afterwards.

#include <memory>
#include <vector>

#include "platform/ui/view.h"

namespace platform::ui {

class Group : public View {
 public:
  using View::View;
  ~Group() override;

  template <class T>
  T* insert(std::unique_ptr<T> v) {
    T* raw = v.get();
    adopt(raw, std::move(v));
    return raw;
  }
  void insert_unowned(View& v) { adopt(&v, nullptr); }
  // Takes the view out; returns it when the group owned it.
  std::unique_ptr<View> remove(View& v);

  View* current() const { return current_; }
  // REQUIRES: v is nullptr or a selectable child.
  void set_current(View* v);
  // Moves the focus to the next (or previous) selectable child, in
  // insertion order, as Tab and Shift-Tab do.
  void select_next(bool forward);
  // Brings a child to the top of the drawing order.
  void bring_to_front(View& v);

  std::size_t child_count() const { return children_.size(); }
  View& child(std::size_t i) const { return *children_[i].view; }
  Phase phase() const { return phase_; }

  void draw(Surface& s) const override;
  void handle_event(Event& e) override;
  // Every child, and their children, see the broadcast.
  void broadcast(Event& e);

 protected:
  // True: a selectable child takes the focus when inserted (new windows on
  // the desktop). False: the first selectable child keeps it (a dialog's
  // first input line).
  bool focus_inserted = false;
  // What lies under the children (a window's frame, the desktop pattern).
  virtual void draw_background(Surface& s) const { (void)s; }
  void draw_children(Surface& s) const;

 private:
  struct Child {
    View* view;
    std::unique_ptr<View> owned;
  };
  void adopt(View* raw, std::unique_ptr<View> owned);
  void route_focused(Event& e);
  void route_mouse(Event& e);
  static void draw_shadow(Surface& s, const Rect& r);

  std::vector<Child> children_;
  View* current_ = nullptr;
  Phase phase_ = Phase::focused;
};

}  // namespace platform::ui
