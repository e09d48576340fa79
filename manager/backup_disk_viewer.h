#pragma once
// Command 225: the disk-number prompt, then TBackupDiskViewer, "BackUp Disk
// Contents": the files one backup disk holds, with the disk pane.

#include <cstdint>
#include <optional>
#include <string>

#include "database/records.h"
#include "manager/file_picks.h"
#include "manager/manager_services.h"
#include "platform/ui/dialog.h"

namespace manager {

struct DiskNumber {
  int group;
  std::int32_t serial;
  std::string group_digits;  // as entered
};

// The prompt "Display Backup Disk Contents", holding the run's backup disk
// number. The number when OK ended it, it reads nn-nnnnn, the group's
// catalogue opens and the serial is one of its used records.
std::optional<DiskNumber> disk_number_prompt(ManagerServices& app);

class TBackupDiskViewer : public platform::ui::Dialog {
 public:
  TBackupDiskViewer(ManagerServices& app, const DiskNumber& disk);
  // Runs it modally (the error box first when the catalogue is empty).
  void run();
  void handle_event(platform::ui::Event& e) override;

 protected:
  // The disk's files from the list and cursor, the highlighted one's pane.
  void draw_background(platform::ui::Surface& s) const override;

 private:
  void load();

  ManagerServices& app_;
  ManagerState& state_;
  DiskNumber disk_;
  database::BACKUPDISKTYPE record_;
  bool on_file_ = false;
};

// Command 225 whole: the prompt, its error box, the viewer.
void show_backup_disk_contents(ManagerServices& app);

}  // namespace manager
