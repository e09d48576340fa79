/*
 * Turns a list of echoes into configuration lines and appends them to the configuration file.
 * add_echoes_from_list drives it: the list's lines become ListedEcho entries, tag_table_lines
 * matches these against the areas and the configuration as loaded, and add_config_lines rewrites
 * the file with the new lines at its end. The configuration is thus read twice, once parsed to
 * leave out known echoes and once as raw lines to carry over.
 */
#include "fileecho/tag_table.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "database/db_files.h"
#include "database/journal_file.h"
#include "database/utilpak.h"
#include "platform/fs/fs_ops.h"
#include "platform/fs/path.h"
#include "platform/fs/put_in_place.h"
#include "platform/fs/run_time_error.h"
#include "platform/fs/text_file.h"

namespace fileecho {
namespace {

namespace db = database;
namespace fs = platform::fs;

std::string folded(std::string_view s) { return db::UPCASECOPY(db::TRIML(db::TRIMR(s))); }

// A level or a one-character flag of a backbone list, between the tag and
// the description.
bool list_field(const std::string& w) {
  // All digits, or one character that is neither letter nor digit: "0" and "!" are passed over,
  // while "A" begins the description. words_of gives no empty word, which all_of would accept.
  return std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
         (w.size() == 1 && std::isalnum(static_cast<unsigned char>(w[0])) == 0);
}

const BoardArea* area_for(const ListedEcho& e, const std::vector<BoardArea>& areas) {
  for (const BoardArea& a : areas) {
    const std::string d = folded(a.description);
    // The first area that fits wins, in the order of `areas`. An area without a description is
    // matched by its key alone; otherwise it would fit each echo that has no description either.
    if (folded(a.key) == e.tag || (!d.empty() && (d == folded(e.description) || d == e.tag))) return &a;
  }
  return nullptr;
}

std::vector<std::string> lines_of(const std::string& path) {
  std::vector<std::string> lines;
  fs::TextReader in;
  if (!in.open(path).ok()) return lines;
  std::string line;
  while (in.read_line(line)) lines.push_back(line);
  in.close();
  return lines;
}

}  // namespace

std::vector<ListedEcho> listed_echoes(const std::vector<std::string>& lines) {
  std::vector<ListedEcho> out;
  for (const std::string& line : lines) {
    std::vector<std::string> w = words_of(line);
    // "Area NODEDIFF 0 ! Nodelist changes" loses its first word here, so both styles of list have
    // the tag at w[0]; the loop below then skips "0" and "!" and leaves "Nodelist changes".
    if (!w.empty() && db::UPCASECOPY(w[0]) == "AREA") w.erase(w.begin());
    if (w.empty() || w[0][0] == ';') continue;
    ListedEcho e{db::UPCASECOPY(w[0]), {}};
    std::size_t i = 1;
    while (i < w.size() && list_field(w[i])) ++i;
    for (; i < w.size(); ++i) e.description += (e.description.empty() ? "" : " ") + w[i];
    out.push_back(std::move(e));
  }
  return out;
}

std::vector<std::string> tag_table_lines(const std::vector<ListedEcho>& echoes, const std::vector<BoardArea>& areas,
                                         const TicConfig& have) {
  std::vector<std::string> out;
  std::set<std::string> done;
  for (const ListedEcho& e : echoes) {
    // insert tells whether the tag is new, so a tag listed twice gets one line, from its first
    // entry.
    if (have.echo(e.tag) != nullptr || !done.insert(e.tag).second) continue;
    const BoardArea* a = area_for(e, areas);
    out.push_back(a != nullptr ? "Echo " + e.tag + " " + a->key : "; Echo " + e.tag + " ?? " + e.description);
  }
  return out;
}

void add_config_lines(std::string_view program_dir, const std::vector<std::string>& lines) {
  const std::string path = db::db_path(program_dir, kTicConfigFile);
  const platform::Result<std::string> host = fs::resolve(path);
  if (!host.ok()) platform::run_time_error("opening", path, host.status());
  std::vector<std::string> all = lines_of(path);
  // The old lines come first and unchanged, comments included; only the end of the file is new.
  all.insert(all.end(), lines.begin(), lines.end());
  const fs::Placement where{.hidden = fs::hidden_copy_path(host.value(), "config"), .target = host.value(),
                            .placing = fs::Placing::replace};
  const platform::Status placed = fs::put_in_place(where, [&](const std::string& hidden) {
    fs::TextWriter out;
    if (!out.create_at(hidden).ok()) return false;
    for (const std::string& l : all) out.write_line(l);
    out.close();
    return true;
  });
  if (!placed.ok()) platform::run_time_error("writing", path, placed);
  db::sync_directory_of(host.value(), path);
}

std::optional<TagTableCounts> add_echoes_from_list(std::string_view program_dir, const std::string& list,
                                                  const std::vector<BoardArea>& areas) {
  if (!fs::file_exists(list)) return std::nullopt;
  const std::vector<std::string> lines =
      tag_table_lines(listed_echoes(lines_of(list)), areas, load_tic_config(program_dir).config);
  add_config_lines(program_dir, lines);
  TagTableCounts c;
  // The leading ";" that tag_table_lines gives an unmatched echo is what tells the two kinds apart
  // here.
  for (const std::string& l : lines) ++(l[0] == ';' ? c.unmatched : c.matched);
  return c;
}

}  // namespace fileecho
