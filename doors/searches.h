#pragma once
// The caller's searches over the database: by file name in the download
// areas' name indexes, by date in the date index, and by a word in every
// description line. They read and never write; each lists what it finds in
// pages of MAXLINES lines, asking at the end of each page.

#include <cstdint>
#include <string>
#include <string_view>

#include <functional>
#include <unordered_set>
#include <vector>

#include "database/area_table.h"
#include "database/records.h"
#include "database/record_files.h"
#include "doors/writer_wait.h"
#include "storage/change_window.h"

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
  // A writer is changing the database: waits a moment (the caller's time
  // and the idle limit run on), telling the caller once when the wait grows
  // long; false when it is given up (its bound passed, or the caller is
  // gone), after telling why. `first` begins a wait.
  virtual bool wait_for_writer(bool first) = 0;

  void line(int colour, std::string_view text) {
    write(colour, text);
    new_line();
  }
};


// Readers beside a writer see whole states: a search reads the database in
// batches of a few files, each inside the reader's side of the change
// window (storage/change_window.h), and writes nothing to the caller and
// waits for no key while it holds one. A batch after another starts again
// from where the one before ended, by key, in indexes and record files
// opened afresh: a file that is there before and after a writer's change is
// found once, whatever the writer did between two batches.
// The areas a caller may see, read as a search reads: inside the reader's
// side of the change window, so that a change of the areas beside it is
// seen whole or not at all. False when the wait for a writer was given up.
bool load_areas(SearchOutput& out, database::AreaTable& areas, database::RecordFiles& db,
                const std::string& program_dir, const database::AreaLoad& load);

class Searches {
 public:
  Searches(SearchOutput& out, database::RecordFiles& db, const database::AreaTable& areas, std::string program_dir);

  void FINDFILE(std::string_view text);
  void NEWFILES(std::uint16_t packed_date);
  void WORDSEARCH(std::string_view text);

  int LIN = 0;
  bool DONE = false, NONEFOUND = true;

  // A file found, as one batch read it.
  struct Hit {
    database::FILEDATATYPE rec;
    std::vector<std::string> lines;  // its description, one empty line when it lost it
  };
  // Where a walk over an index stands between two windows.
  struct Walk {
    bool started = false;  // `key` and `ref` name the last item seen
    std::string key;
    std::int32_t ref = 0;
    bool ended = false;
  };

 private:
  // A line of a search's plan: an area's header, or a file found.
  struct Planned {
    std::int32_t area = -1;  // the header of this area (its place in the table), -1 for a file
    Hit file;
    std::string header;  // the area's header line, read in the window with the files
  };
  // Where a name search stands: the area, the trip, the walk in its index.
  struct NameWalk {
    std::int32_t area = 0;
    int trip = 1;
    Walk walk;
    bool header_pending = true;
    bool done = false;
  };

  void PRINTREC(const Hit& hit, char mode);
  bool OKTOPRINT(const database::FILEDATATYPE& rec) const;
  void page_if_full();
  bool halted() const { return DONE || out_.stopping(); }
  // Runs `read` inside the reader's side of the window, the record files'
  // lengths learnt again; false (and the search done) when the wait for a
  // writer was given up.
  bool in_batch(const std::function<void()>& read);
  void finish(std::string_view none_found);
  void run(const std::function<bool()>& plan_more, char mode, std::string_view none_found);
  Hit hit(const database::FILEDATATYPE& rec);
  bool listed_in(const std::string& area_key, std::int32_t record, const database::FILEDATATYPE& rec);
  bool first_time(std::int32_t record);
  void plan_file(const database::FILEDATATYPE& rec);
  void plan_area(std::int32_t k, const std::string& name, NameWalk& c);
  void plan_names(const std::string& name, NameWalk& c);
  bool plan_dates(const std::string& start, Walk& w);
  bool plan_words(const std::string& word, std::int32_t& next);
  void print_plan(char mode);

  SearchOutput& out_;
  database::RecordFiles& db_;
  const database::AreaTable& areas_;
  std::string program_dir_;
  storage::change_window::Reader window_;
  bool gave_up_ = false;  // the wait for a writer was given up
  std::unordered_set<std::int32_t> listed_;  // files listed by this search (under their home area)
  std::vector<Planned> plan_;
};

}  // namespace doors
