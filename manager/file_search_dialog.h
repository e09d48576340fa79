#pragma once
// TFileSearchDialog, "File Search": the locator's window. A filename search
// walks each download area's file-name index from the typed prefix; a
// keyword search reads the description file from its start. One hit is
// shown at a time; Next goes on from where the last one was found, and the
// positions outlive the window.

#include <cstdint>
#include <optional>
#include <string>

#include "manager/manager_services.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input_line.h"

namespace manager {

class TFileSearchDialog : public platform::ui::Dialog {
 public:
  explicit TFileSearchDialog(ManagerServices& app);
  // Runs it modally until Done or Esc.
  void run();
  void handle_event(platform::ui::Event& e) override;
  // What Start and Next do, with `typed` in the input line.
  void start(std::string_view typed);
  void next();

 protected:
  void draw_background(platform::ui::Surface& s) const override;

 private:
  // What the lower half shows, in the order drawn: its rows blanked (from the
  // first search on), the working notice, the last hit, the end notice.
  struct Hit {
    std::int32_t file_record, area_record;
  };
  struct Shown {
    bool blanked = false, working = false, ended = false;
    std::optional<Hit> hit;
  };
  void draw_hit(platform::ui::Surface& s, const Hit& hit) const;

  void step();
  void keyword_step();
  void filename_step();
  // Searches one area from the resume key; true when the area is done.
  bool search_area(const AreaEntry& area);
  // Shows the file when it belongs to a download area; true then.
  bool SHOWHIT(std::int32_t file_record);
  void working();
  void end_of_search();

  ManagerServices& app_;
  ManagerState& state_;
  LocatorState& search_;
  platform::ui::InputLine* input_;
  bool found_ = false;
  Shown shown_;
};

// Commands 226 and 227: the search kind, then the window.
void open_locator(ManagerServices& app, char kind);

}  // namespace manager
