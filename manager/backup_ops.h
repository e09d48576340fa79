#pragma once
// Floppy backups: each file of a download area copied to a disk of its
// area's backup group, best fit, the group's catalogue (KAVOBk<gg>.DAT,
// indexed by free space in KAVOBk<gg>.IDX) keeping which files each disk
// holds; the copy's removal; files that need no backup; and, on the disks,
// the volume labels "KV_" + gg + "-" + nnnnn and the list FILES.LST.

#include <cstdint>
#include <string>
#include <string_view>

namespace manager {

class ManagerServices;
struct FilePicks;

// The "Backup to Floppy" dialog, then COPYTOBACKUPDISK. True when the file
// is now on a disk.
bool BACKUPFILE(ManagerServices& app);
// The temporary files a backup stopped by a kill or a power cut left in the
// program directory go: run at the manager's start.
void remove_backup_leftovers(std::string_view program_dir);
// `disk` -1 asks for a blank floppy; `old_key` is the disk's catalogue key.
bool COPYTOBACKUPDISK(ManagerServices& app, int disk, const std::string& old_key);
// The "Delete Backup from Floppy" dialog, then REMOVEBACKUPCOPY.
bool DELETEBACKUP(ManagerServices& app);
bool REMOVEBACKUPCOPY(ManagerServices& app);
bool MARKBACKUPNR(ManagerServices& app);
// True when the disk in the backup drive is disk `serial` of group `gg`
// (labelled "KV_gg-nnnnn", or "DISK_g-n" by an older release).
bool CHECKDISKLABEL(ManagerServices& app, const std::string& gg, const std::string& serial);
// FILES.LST of the disk rewritten from the catalogue; false when it could
// not be written (the message shown).
bool WRITEDISKLIST(ManagerServices& app, const std::string& serial, const std::string& gg);

// The disk of `group` with the least room that still has `needed` bytes
// (by its catalogue key), passing over disks that hold a file named `name`;
// -1 when there is none. `key` is the disk's key.
int best_fit_disk(ManagerServices& app, int group, std::int64_t needed, const std::string& name, std::string& key);

// "03-00012": a disk's name in its group.
std::string disk_name(int group, int disk);
// The confirmation text before a disk is needed in the drive.
std::string place_disk_question(ManagerServices& app, int group, int disk);

// Takes the file's online copy away once its backup is seen to be the same
// file (the restore is restore_file.h).
void TAKEOFFLINE(ManagerServices& app);

}  // namespace manager
