#pragma once
// The bytes of a TIC in the inbound, read without trusting whoever put it
// there: opened never through a link and only as a regular file, and read
// only up to the bound a TIC may have.

#include <optional>
#include <string>

namespace fileecho {

struct TicBytes {
  std::string bytes;
  std::string refusal;  // why it cannot be read as a TIC; empty when read
};

TicBytes read_inbound_tic(const std::string& host_path);

}  // namespace fileecho
