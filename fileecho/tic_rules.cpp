/*
 * Decides from a parsed TIC and the configuration alone whether the TIC may be tossed; the file it
 * names is never opened here. The TIC's own text is checked first, which also fills in the size
 * and CRC the toss later compares with the file. Then come the addressee, the link with its
 * password and rights, and last the echo's area. The first failing check ends the judgement.
 */
#include "fileecho/tic_rules.h"

#include <cctype>

#include "database/utilpak.h"
#include "platform/fs/dos_name.h"

namespace fileecho {
namespace {

constexpr std::size_t kMaxSizeDigits = 15;

// Starts from a fresh Verdict, so a refusal carries no link, echo, size or CRC, even where they
// were already found.
Verdict refused(Refusal r, std::string reason) {
  Verdict v;
  v.refusal = r;
  v.reason = std::move(reason);
  return v;
}

std::optional<std::uint64_t> decimal(std::string_view t) {
  // Fifteen digits stay far below the 64-bit limit, so the sum below cannot overflow.
  if (t.empty() || t.size() > kMaxSizeDigits) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

std::optional<std::uint32_t> hexadecimal(std::string_view t) {
  // Eight hex digits fill 32 bits exactly; shorter text counts as having leading zeros, so "1F"
  // gives 1 * 16 + 15 = 31.
  if (t.empty() || t.size() > 8) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : t) {
    const int d = std::isdigit(static_cast<unsigned char>(c)) != 0 ? c - '0'
                  : (c >= 'a' && c <= 'f')                       ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F')                       ? c - 'A' + 10
                                                                 : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return v;
}

// Passwords of FidoNet links are compared without regard to case.
bool same_password(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The checks of the TIC's own text (.BAD), the first that fails.
std::string malformed_reason(const Tic& tic, Verdict& v) {
  if (!tic.malformed.empty()) return tic.malformed;
  if (tic.area.empty()) return "no Area";
  if (tic.file.empty()) return "no File";
  if (tic.from.empty()) return "no From";
  if (tic.crc.empty()) return "no Crc";
  // Size is optional: without it v.size stays empty and the toss checks the CRC alone.
  if (!tic.size.empty()) {
    v.size = decimal(tic.size);
    if (!v.size) return "Size is no number";
  }
  const std::optional<std::uint32_t> crc = hexadecimal(tic.crc);
  if (!crc) return "Crc is no hexadecimal number";
  v.crc = *crc;
  if (!plain_dos_name(tic.file)) return "File is no plain DOS name";
  for (const std::string& r : tic.replaces) {
    if (!plain_dos_name(r, true)) return "Replaces is no plain DOS name or mask";
    // "*.ZIP" is probed as "X.ZIP" by plain_dos_name, so a leading wildcard needs its own check.
    if (r[0] == '*' || r[0] == '?') return "Replaces starts with a wildcard";
  }
  return "";
}

}  // namespace

bool plain_dos_name(std::string_view name, bool masks) {
  if (name.find_first_of("/\\:") != std::string_view::npos || name.find("..") != std::string_view::npos) return false;
  std::string probe(name);
  if (masks) {
    for (char& c : probe) {
      // Each wildcard stands for one ordinary character, so a mask is held to the same form as a
      // name.
      if (c == '?' || c == '*') c = 'X';
    }
  }
  const std::optional<std::string> dos = platform::fs::dos_name_of(probe);
  // A name that the DOS conversion would alter, other than in case, is not plain.
  return dos && *dos == database::UPCASECOPY(probe);
}

Verdict judge_tic(const Tic& tic, const TicConfig& config, const std::function<bool(std::string_view)>& area_exists) {
  Verdict v;
  if (std::string why = malformed_reason(tic, v); !why.empty()) return refused(Refusal::malformed, why);
  if (!tic.to.empty()) {
    const std::optional<Address> to = address_in(tic.to);
    // A To line in which no address is found does not refuse the TIC.
    if (to && !config.ours(*to)) return refused(Refusal::not_to_us, "addressed to " + address_text(*to));
  }
  const std::optional<Address> from = parse_address(tic.from);
  v.link = from ? config.link(*from) : nullptr;
  if (v.link == nullptr) return refused(Refusal::insecure, "from " + tic.from.substr(0, 30) + ", no link");
  if (!same_password(tic.pw, v.link->password)) return refused(Refusal::insecure, "wrong password");
  if (!v.link->may_send(tic.area)) return refused(Refusal::insecure, "the link may not send " + tic.area.substr(0, 40));
  v.echo = config.echo(tic.area);
  // The toss dereferences this area's position unchecked, so it relies on this test.
  if (v.echo == nullptr || !area_exists(v.echo->area_key)) {
    return refused(Refusal::malformed, "no area for " + tic.area.substr(0, 40));
  }
  return v;
}

}  // namespace fileecho
