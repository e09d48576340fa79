/*
 * Sorts a descriptor into not open, socket, terminal or other, asking fstat first and isatty only
 * for non-sockets.
 */
#include "platform/line/descriptor.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform::line {

Descriptor descriptor_kind(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return Descriptor::not_open;
  if (S_ISSOCK(st.st_mode)) return Descriptor::socket;
  if (isatty(fd)) return Descriptor::terminal;
  return Descriptor::other;
}

}  // namespace platform::line
