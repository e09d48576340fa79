#pragma once
// Whether a TIC may be tossed, before its file is looked at. A TIC is
// refused as
//   malformed (.BAD): one the reader found malformed; one lacking Area,
//     File, From or Crc; a Size that is no decimal number or a Crc that is
//     no hexadecimal one; a File or a Replaces that is not a plain DOS 8.3
//     name (a path character / \ : or ".." among them), a Replaces mask
//     that starts with a wildcard (it would take every file of an area);
//     an echo the configuration gives no area of this board;
//   not to us (.NTU): a To line naming an address that is none of ours;
//   insecure (.SEC): a From that is no link, a password that is not the
//     link's, an echo that link may not send.
// The checks run in that order and the first that fails names the reason.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "fileecho/tic_config.h"
#include "fileecho/tic_file.h"

namespace fileecho {

enum class Refusal { none, malformed, not_to_us, insecure };

struct Verdict {
  Refusal refusal = Refusal::none;
  std::string reason;               // the console's words for a refusal
  const Link* link = nullptr;       // for a TIC that may be tossed
  const EchoArea* echo = nullptr;
  std::optional<std::uint64_t> size;  // the Size given
  std::uint32_t crc = 0;
};

// True for a plain DOS 8.3 name; with `masks`, ? and * may stand in it.
bool plain_dos_name(std::string_view name, bool masks = false);

// `area_exists` answers for an area key of the board.
Verdict judge_tic(const Tic& tic, const TicConfig& config, const std::function<bool(std::string_view)>& area_exists);

}  // namespace fileecho
