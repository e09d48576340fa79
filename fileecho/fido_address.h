#pragma once
// FidoNet addresses, zone:net/node[.point][@domain], as TICs and the
// configuration write them. Two spellings of one system compare equal: the
// point .0 is the node itself, and the domain is left out of the compare.

#include <optional>
#include <string>
#include <string_view>

namespace fileecho {

struct Address {
  int zone = 0, net = 0, node = 0, point = 0;
  bool operator==(const Address&) const = default;
};

// nullopt for a text that is no address (each number 0 to 65535).
std::optional<Address> parse_address(std::string_view text);
// "2:250/1", or "2:250/1.5" for a point.
std::string address_text(const Address& a);
// The address in a To line ("Sysop Name, 2:250/1" or "2:250/1"): its last
// word that is an address; nullopt when it names none.
std::optional<Address> address_in(std::string_view text);

}  // namespace fileecho
