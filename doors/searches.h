#pragma once
// The caller's searches over the database: by file name in the download
// areas' name indexes, by date in the date index, and by a word in every
// description line. They read and never write; each lists what it finds in
// pages of MAXLINES lines, asking at the end of each page.

#include <cstdint>
#include <string>
#include <string_view>

#include "database/area_table.h"
#include "database/records.h"
#include "database/record_files.h"

namespace doors {

inline constexpr int MAXLINES = 20;
inline constexpr std::string_view kPagePrompt = "Press (Q) to quit or Return to continue :";
inline constexpr std::string_view kEndPrompt = "That`s it, Press Return to continue :";

// Where the searches write, and how they ask: the door (colours, the
// caller's line) or the plain console of KAVOSRCH.
class SearchOutput {
 public:
  virtual ~SearchOutput() = default;
  virtual void write(int colour, std::string_view text) = 0;
  virtual void new_line() = 0;
  // The page prompt and the end prompt; true when the answer was Q.
  virtual bool ASKUSER() = 0;
  virtual bool ASKPRESS() = 0;
  // The door is ending: every loop stops.
  virtual bool stopping() const = 0;

  void line(int colour, std::string_view text) {
    write(colour, text);
    new_line();
  }
};

class Searches {
 public:
  Searches(SearchOutput& out, database::RecordFiles& db, const database::AreaTable& areas, std::string program_dir)
      : out_(out), db_(db), areas_(areas), program_dir_(std::move(program_dir)) {}

  void FINDFILE(std::string_view text);
  void NEWFILES(std::uint16_t packed_date);
  void WORDSEARCH(std::string_view text);

  int LIN = 0;
  bool DONE = false, NONEFOUND = true;

 private:
  void PRINTREC(char mode);
  bool OKTOPRINT() const;
  void page_if_full();
  bool halted() const { return DONE || out_.stopping(); }
  void walk_area(std::int32_t k, const std::string& name, const database::AREADATATYPE& area);

  SearchOutput& out_;
  database::RecordFiles& db_;
  const database::AreaTable& areas_;
  std::string program_dir_;
  database::FILEDATATYPE rec_;  // the current file record
};

}  // namespace doors
