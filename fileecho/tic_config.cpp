/*
 * Reads the configuration text into a TicConfig and answers lookups on it. load_tic_config reads
 * the file's lines, and parse_tic_config hands them one by one to a Parser, whose handler for the
 * keyword either stores the values or returns the text of a mistake; an empty string means
 * success. Reading stops at the first mistake, and the check for required lines runs only when
 * there was none. Tags and area keys are stored in upper case, which the lookups rely on.
 */
#include "fileecho/tic_config.h"

#include <algorithm>

#include "database/db_files.h"
#include "database/utilpak.h"
#include "platform/fs/text_file.h"

namespace fileecho {
namespace {

// Holds the configuration as it grows, so that a handler can look for a duplicate among the lines
// before its own. The handlers get the keyword still at w[0], so a line with one value has two
// words.
class Parser {
 public:
  // REQUIRES: `w` is not empty; parse_tic_config passes over blank lines before it calls this.
  std::string line(const std::vector<std::string>& w) {
    const std::string k = database::UPCASECOPY(w[0]);
    if (k == "ADDRESS") return address(w);
    if (k == "INBOUND") return one_value(w, c_.inbound);
    if (k == "BADTICS") return one_value(w, c_.bad_dir);
    if (k == "UPLOADER") return uploader(w);
    if (k == "DESCRIPTIONS") return descriptions(w);
    if (k == "LINK") return link(w);
    if (k == "ECHO") return echo(w);
    return "unknown keyword " + w[0];
  }

  // Run after the last line, since Address and Inbound may stand anywhere in the file.
  std::string finish() {
    if (c_.akas.empty()) return "no Address line";
    if (c_.inbound.empty()) return "no Inbound line";
    return "";
  }

  TicConfig& config() { return c_; }

 private:
  std::string address(const std::vector<std::string>& w) {
    if (w.size() != 2) return "Address takes one address";
    const std::optional<Address> a = parse_address(w[1]);
    if (!a) return w[1] + " is no address";
    c_.akas.push_back(*a);
    return "";
  }

  // A later line with the same keyword replaces the value. A path with a blank in it comes as more
  // than two words and is refused.
  static std::string one_value(const std::vector<std::string>& w, std::string& into) {
    if (w.size() != 2) return w[0] + " takes one directory";
    into = w[1];
    return "";
  }

  std::string uploader(const std::vector<std::string>& w) {
    if (w.size() < 2) return "Uploader takes * or a name";
    std::string name = w[1];
    // Splitting lost the original spacing, so the words are joined with one blank each, and the
    // length limit applies to the joined text.
    for (std::size_t i = 2; i < w.size(); ++i) name += " " + w[i];
    if (name.size() > kMaxUploader) return "Uploader is longer than " + std::to_string(kMaxUploader);
    c_.uploader = name == "*" ? std::string() : name;
    return "";
  }

  std::string descriptions(const std::vector<std::string>& w) {
    const std::string v = w.size() == 2 ? database::UPCASECOPY(w[1]) : "";
    if (v == "TIC") c_.description = DescriptionFrom::tic;
    else if (v == "DIZ") c_.description = DescriptionFrom::diz;
    else return "Descriptions takes Tic or Diz";
    return "";
  }

  std::string link(const std::vector<std::string>& w) {
    // At least one echo is required: "Link 2:250/0 SECRET" has three words and is refused.
    if (w.size() < 4) return "Link takes an address, a password and its echoes";
    const std::optional<Address> a = parse_address(w[1]);
    if (!a) return w[1] + " is no address";
    if (c_.link(*a) != nullptr) return "a second Link for " + address_text(*a);
    Link l{.address = *a, .password = w[2], .echoes = {}};
    for (std::size_t i = 3; i < w.size(); ++i) l.echoes.push_back(database::UPCASECOPY(w[i]));
    c_.links.push_back(std::move(l));
    return "";
  }

  std::string echo(const std::vector<std::string>& w) {
    // A fourth word other than Replaces leaves this false, and the count below then refuses the
    // line.
    const bool replaces = w.size() == 4 && database::UPCASECOPY(w[3]) == "REPLACES";
    if (w.size() != 3 && !replaces) return "Echo takes a tag, an area key and perhaps Replaces";
    EchoArea e{database::UPCASECOPY(w[1]), database::UPCASECOPY(w[2]), replaces};
    if (e.area_key.size() > 2) return "the area key " + w[2] + " is longer than two";
    if (c_.echo(e.tag) != nullptr) return "a second Echo line for " + w[1];
    c_.echoes.push_back(std::move(e));
    return "";
  }

  TicConfig c_;
};

}  // namespace

std::vector<std::string> words_of(std::string_view line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Blanks at the end of a line leave an empty range here. Since no empty word is stored,
    // callers may look at w[0][0] once they know `w` is not empty.
    if (i > start) out.emplace_back(line.substr(start, i - start));
  }
  return out;
}

bool Link::may_send(std::string_view tag) const {
  const std::string t = database::UPCASECOPY(tag);
  return std::any_of(echoes.begin(), echoes.end(), [&](const std::string& e) { return e == "*" || e == t; });
}

bool TicConfig::ours(const Address& a) const { return std::find(akas.begin(), akas.end(), a) != akas.end(); }

// The pointer leads into `links` and holds only until that vector changes; the same goes for
// echo() and `echoes`.
const Link* TicConfig::link(const Address& a) const {
  for (const Link& l : links) {
    if (l.address == a) return &l;
  }
  return nullptr;
}

const EchoArea* TicConfig::echo(std::string_view tag) const {
  const std::string t = database::UPCASECOPY(tag);
  for (const EchoArea& e : echoes) {
    if (e.tag == t) return &e;
  }
  return nullptr;
}

ConfigRead parse_tic_config(const std::vector<std::string>& lines) {
  Parser p;
  ConfigRead out;
  for (std::size_t n = 0; n < lines.size() && out.mistake.empty(); ++n) {
    const std::vector<std::string> w = words_of(lines[n]);
    if (w.empty() || w[0][0] == ';' || w[0][0] == '#') continue;
    const std::string mistake = p.line(w);
    if (!mistake.empty()) out.mistake = std::string(kTicConfigFile) + " line " + std::to_string(n + 1) + ": " + mistake;
  }
  if (out.mistake.empty()) {
    const std::string mistake = p.finish();
    if (!mistake.empty()) out.mistake = std::string(kTicConfigFile) + ": " + mistake;
  }
  // Handed over after a mistake too; it then holds what the lines before the mistake gave.
  out.config = std::move(p.config());
  return out;
}

ConfigRead load_tic_config(std::string_view program_dir) {
  platform::fs::TextReader in;
  if (!in.open(database::db_path(program_dir, kTicConfigFile)).ok()) {
    return {.config = {}, .mistake = std::string(kTicConfigFile) + " not found"};
  }
  std::vector<std::string> lines;
  std::string line;
  while (in.read_line(line)) lines.push_back(line);
  in.close();
  return parse_tic_config(lines);
}

}  // namespace fileecho
