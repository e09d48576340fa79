#pragma once
// KAVOBAT -C: the configuration check. Reads KAVO.Cfg, the area records and
// the BBS's own configuration and says, one line each, what is sound and
// what is not: the program directory and the database files, the Lists
// directory, the upload directory, the BBS directory (its configuration,
// its logs, the drop files the doors read there), every area (directory,
// file index, level), the archivers and the virus checker named (found on
// PATH), and the free space a rebuild of the indexes needs. It changes
// nothing and takes no lock.

#include <string>
#include <string_view>
#include <vector>

namespace operations {

struct Finding {
  bool sound = true;
  std::string what;  // "Upload directory /srv/bbs/upload"
  std::string said;  // "present, writable" or what is wrong with it
};

// REQUIRES: program directory + KAVO.Cfg exists.
std::vector<Finding> check_configuration(std::string_view program_dir);

// "ok     Upload directory /srv/bbs/upload: present, writable", or
// "WRONG  ..." for a finding that is not sound.
std::string finding_line(const Finding& f);
// The closing line: "Configuration sound: 23 checks" or "Configuration
// check: 2 of 23 checks failed".
std::string verdict_line(const std::vector<Finding>& findings);
bool all_sound(const std::vector<Finding>& findings);

}  // namespace operations
