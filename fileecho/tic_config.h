#pragma once
// KAVOTIC.Cfg: how the board takes its file echoes. A text file beside
// KAVO.Cfg (its layout in KAVOTIC.Cfg(5)), one "Keyword values" line each,
// the keyword's case ignored; a line starting with ";" or "#" and a blank
// line say nothing:
//
//   Address      2:250/1                 our addresses (AKAs), one a line
//   Inbound      /srv/binkd/inbound      the secure inbound the mailer fills
//   BadTics      /srv/binkd/badtics      refused TICs go here with their files
//                                        (none: renamed in place, .BAD .SEC .NTU)
//   Uploader     *                       the uploader written: * = the link's address
//   Descriptions Tic                     Tic: the TIC's description wins; Diz: the
//                                        archive's FILE_ID.DIZ wins where it has one
//   Link         2:250/0 SECRET NODEDIFF *   a link, its TIC password, the echoes it
//                                        may send (* = every echo)
//   Echo         NODEDIFF ND Replaces    an echo's tag, the area key it goes into,
//                                        and whether its TICs' Replaces are honoured

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fileecho/fido_address.h"

namespace fileecho {

inline constexpr std::string_view kTicConfigFile = "KAVOTIC.Cfg";
// What the Uploader line may hold (the record's UPLOADEDBY).
inline constexpr std::size_t kMaxUploader = 35;

enum class DescriptionFrom { tic, diz };

struct Link {
  Address address;
  std::string password;             // compared, never written anywhere
  std::vector<std::string> echoes;  // upper case; "*" for every echo
  bool may_send(std::string_view tag) const;
};

struct EchoArea {
  std::string tag;       // upper case
  std::string area_key;  // upper case
  bool replaces = false;
};

struct TicConfig {
  std::vector<Address> akas;
  std::string inbound;
  std::string bad_dir;   // empty: refused TICs are renamed where they are
  std::string uploader;  // empty: the link's address
  DescriptionFrom description = DescriptionFrom::tic;
  std::vector<Link> links;
  std::vector<EchoArea> echoes;

  bool ours(const Address& a) const;
  const Link* link(const Address& a) const;
  const EchoArea* echo(std::string_view tag) const;
};

struct ConfigRead {
  TicConfig config;
  std::string mistake;  // empty when sound; else "KAVOTIC.Cfg line 4: ..."
};

// The configuration in `lines`, each as a text file gives it.
ConfigRead parse_tic_config(const std::vector<std::string>& lines);
// The file in the program directory; a missing file is a mistake.
ConfigRead load_tic_config(std::string_view program_dir);

// The words of a line, split at blanks and tabs.
std::vector<std::string> words_of(std::string_view line);

}  // namespace fileecho
