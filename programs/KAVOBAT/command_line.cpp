#include "programs/KAVOBAT/command_line.h"

#include <cctype>
#include <cstddef>

#include "database/utilpak.h"

namespace kavobat {
namespace {

class Reader {
 public:
  explicit Reader(const std::vector<std::string>& args) : args_(args) {}

  CommandLine read() {
    CommandLine line;
    while (i_ < args_.size() && line.mistake.empty()) {
      Step step;
      step.shown = args_[i_++];
      line.mistake = read_step(step);
      line.steps.push_back(std::move(step));
    }
    if (!line.mistake.empty()) line.steps.clear();
    return line;
  }

 private:
  // Fills in what the option takes; the mistake, or "" when there is none.
  std::string read_step(Step& step) {
    const std::string& p = step.shown;
    if (p.empty() || p[0] != '-') return "";  // shown, and nothing more
    if (p.size() < 2) return "unknown option " + p;
    // Only the second character counts, as on DOS ("-Fast" is -F).
    step.option = static_cast<char>(std::toupper(static_cast<unsigned char>(p[1])));
    switch (step.option) {
      case 'F':
      case 'O':
      case 'R':
      case 'Z': return "";
      case 'L': return level(step);
      case 'W': return web(step);
      case 'D':
        if (i_ < args_.size()) step.value = args_[i_++];  // no prefix when it is last
        return "";
      case 'I': return needed(step, "an area key or *");
      case 'B': return needed(step, "a directory");
      // The check and the status only read, without the start-up of a
      // writer: nothing else can share their run.
      case 'C':
      case 'Q': return args_.size() == 1 ? "" : p + " stands alone: no other parameter with it";
      case 'T': return toss(step);
      case 'S': return special(step);
      default: return "unknown option " + p;
    }
  }

  // -T tosses, -TR tries the refused TICs again first, -TA list adds the
  // echoes of a FILEBONE.NA-style list to KAVOTIC.Cfg: the third letter
  // counts here, where on the other options only the second does.
  std::string toss(Step& step) {
    const char sub = step.shown.size() > 2 ? static_cast<char>(std::toupper(static_cast<unsigned char>(step.shown[2]))) : 0;
    if (sub == 'R' || sub == 'A') step.value = std::string(1, sub);
    return sub == 'A' ? needed_key(step, "a list of echoes") : "";
  }

  std::string needed_key(Step& step, const std::string& what) {
    if (i_ == args_.size()) return step.shown + " needs " + what;
    step.keys.push_back(args_[i_++]);
    return "";
  }

  std::string needed(Step& step, const std::string& what) {
    if (i_ == args_.size()) return step.shown + " needs " + what;
    step.value = args_[i_++];
    return "";
  }

  std::string level(Step& step) {
    std::string mistake = needed(step, "a level, a whole number");
    if (mistake.empty() && !database::whole_number_of(step.value)) {
      mistake = step.shown + " " + step.value + ": the level is not a whole number";
    }
    return mistake;
  }

  // -W level [directory]: a parameter after the level that is no option
  // names the directory of the pages.
  std::string web(Step& step) {
    std::string mistake = level(step);
    if (mistake.empty() && i_ < args_.size() && !args_[i_].empty() && args_[i_][0] != '-') step.directory = args_[i_++];
    return mistake;
  }

  // -S takes the list name and then every remaining parameter as area keys.
  std::string special(Step& step) {
    std::string mistake = needed(step, "a list name");
    if (mistake.empty()) {
      step.keys.assign(args_.begin() + static_cast<std::ptrdiff_t>(i_), args_.end());
      i_ = args_.size();
    }
    return mistake;
  }

  const std::vector<std::string>& args_;
  std::size_t i_ = 0;
};

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& args) { return Reader(args).read(); }

}  // namespace kavobat
