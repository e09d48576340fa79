#pragma once
// What an inherited descriptor is: the drop file of a board names the
// caller's line by a descriptor number, which must be checked before the
// door serves it (a wrong number may well be the door's own standard input).

namespace platform::line {

enum class Descriptor { not_open, socket, terminal, other };

Descriptor descriptor_kind(int fd);

}  // namespace platform::line
