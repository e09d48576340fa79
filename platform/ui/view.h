#pragma once
// A view is a rectangle of the screen that draws itself and handles events.
// Views live in groups (dialogs, windows, the desktop, the application);
// a view's bounds are relative to its owner.
//
// Routing of an event in a group, in three phases for keys and commands:
//   1. pre-process: every child that asks for it (menu bar, buttons, labels)
//   2. the focused child
//   3. post-process: every child that asks for it
// A mouse click goes to the topmost child under it; a broadcast to all. A
// view that acts on an event clears it, which ends its way.

#include <cstdint>
#include <optional>

#include "platform/ui/event.h"
#include "platform/ui/geometry.h"
#include "platform/ui/palette.h"
#include "platform/ui/surface.h"

namespace platform::ui {

class Application;
class Group;

enum class Phase : std::uint8_t { focused, pre_process, post_process };

struct ViewOptions {
  bool selectable = false;    // may take the focus
  bool pre_process = false;   // sees keys and commands before the focused view
  bool post_process = false;  // and after it
  bool shadow = false;        // casts the framework's shadow (windows, menus)
};

class View {
 public:
  explicit View(Rect bounds) : bounds_(bounds) {}
  virtual ~View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  const Rect& bounds() const { return bounds_; }
  virtual void set_bounds(const Rect& r) { bounds_ = r; }
  Rect extent() const { return {0, 0, bounds_.width(), bounds_.height()}; }
  Point screen_origin() const;
  Point to_local(Point screen) const;

  Group* owner() const { return owner_; }
  Application* application() const;

  ViewOptions options;
  bool visible = true;

  // This view is its owner's current view.
  bool selected() const;
  // Selected, and so is every owner up to the application: keys come here.
  bool focused() const;
  // Makes this view current in its owner, and the owners in theirs.
  void focus();

  virtual void draw(Surface& s) const = 0;
  virtual void handle_event(Event& e) { (void)e; }
  // This view's palette: entry n names entry p[n] of the owner's colours.
  // Empty: the view uses its owner's palette as it is.
  virtual const Palette& palette() const;
  std::uint8_t colour(int entry) const;

  // Where the caret stands (view coordinates) while the view has the focus.
  virtual std::optional<Point> caret() const { return std::nullopt; }

  // Shows the screen now (a long operation that wants its notice seen).
  void draw_view() const;
  // Ends the modal loop that runs this view with `c` as its result.
  virtual void end_modal(Command c);
  bool command_enabled(Command c) const;
  void put_event(const Event& e) const;

 private:
  friend class Group;
  Rect bounds_;
  Group* owner_ = nullptr;
};

}  // namespace platform::ui
