// The doors' output to a caller in UTF-8 beside the same output in code
// page 437: a search's listing (file names, sizes and descriptions in
// colour, one description line in four with box and accented characters,
// as real ones have) written through the door layer to a caller who reads
// everything, on a telnet socket and on a pty, from the first write until
// the caller has read the last byte. The median of paired runs, and the
// ratio (the goal: UTF-8 within 1.2 times code page 437).
//
//   door_output_bench [--quick] [--runs R]     (--quick: 5,000 lines)

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "doors/door.h"

namespace {

using platform::line::Charset;
using platform::line::Line;

const std::string kEnd = "\x1b[0m--end of the listing--";

// What the caller reads until the end mark, counted; returns the bytes read.
std::size_t read_to_end(int fd) {
  std::string tail;
  std::size_t bytes = 0;
  char buf[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) return bytes;
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return bytes;
    bytes += static_cast<std::size_t>(n);
    tail.append(buf, static_cast<std::size_t>(n));
    if (tail.find(kEnd) != std::string::npos) return bytes;
    if (tail.size() > kEnd.size()) tail.erase(0, tail.size() - kEnd.size());
  }
}

// The listing, as the searches write it.
void listing(doors::Door& door, int lines) {
  for (int i = 0; i < lines; ++i) {
    door.WRITECOLOR(doors::CYELLOW, bench::name_of(i) + "    ");
    door.WRITECOLOR(doors::CGREEN, std::to_string(1000 + i % 90000) + " ");
    if (i % 4 == 0) {
      door.WRITELNCOLOR(doors::CWHITE, "\xC9\xCD\xCD\xBB \x82l\x82gant \xB0\xB1\xB2\xDB na\x8Bve \x81" "ber \xC8\xCD\xCD\xBC "
                                       "r\x82sum\x82");
    } else {
      door.WRITELNCOLOR(doors::CWHITE, "A description line of an ordinary file, 50 chars");
    }
  }
  door.WRITECOLOR(doors::CWHITE, kEnd);
  door.DRAINOUTPUT();
}

struct Timed {
  double seconds;
  std::size_t bytes;
};

// One listing to the caller at `caller_fd`, the door's line opened by `open`.
Timed run_once(Charset charset, int lines, const doors::LineOpener& open, int caller_fd) {
  platform::HostClock clock;
  platform::line::MemoryScreen screen(false);
  doors::Door door(clock, screen, open);
  door.DOORINIT();
  door.v.LOCAL = false;
  door.v.GRAPHICS = true;
  door.v.TLIMIT = door.v.TLEFT = 600;
  door.OPENPORT(1);
  if (charset == Charset::utf8) door.choose_charset(true);  // as -UTF8 says (the line starts in code page 437)
  std::size_t bytes = 0;
  const auto t0 = bench::Clock::now();
  std::thread caller([&] { bytes = read_to_end(caller_fd); });
  listing(door, lines);
  caller.join();
  const double t = bench::seconds_since(t0);
  door.CLOSEPORT();
  return {t, bytes};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Paired runs, alternating; prints the line of one kind of line.
void compare(const char* what, int lines, int runs, const std::function<Timed(Charset)>& run) {
  std::vector<double> cp437, utf8;
  std::size_t cp437_bytes = 0, utf8_bytes = 0;
  for (int r = 0; r < runs; ++r) {
    const Timed a = run(Charset::cp437);
    const Timed b = run(Charset::utf8);
    cp437.push_back(a.seconds);
    utf8.push_back(b.seconds);
    cp437_bytes = a.bytes;
    utf8_bytes = b.bytes;
  }
  const double c = median(cp437), u = median(utf8);
  std::printf("%s, %d lines: code page 437 %.3f s (%.1f MB); UTF-8 %.3f s (%.1f MB); ratio %.2f (median of %d)\n", what,
              lines, c, cp437_bytes / 1e6, u, utf8_bytes / 1e6, u / c, runs);
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  int runs = 7;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--quick") quick = true;
    else if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
  }
  const int lines = quick ? 5000 : 50000;

  compare("telnet socket", lines, runs, [&](Charset charset) {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) std::exit(1);
    const Timed t = run_once(charset, lines, [&](int) { return Line::open_telnet_socket(sv[0]); }, sv[1]);
    close(sv[1]);
    return t;
  });

  compare("pty", lines, runs, [&](Charset charset) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::exit(1);
    const std::string slave = ptsname(master);
    const int held = open(slave.c_str(), O_RDWR | O_NOCTTY);  // the line stays up between the door's opens
    const Timed t = run_once(charset, lines, [&](int) { return Line::open_device(slave); }, master);
    close(held);
    close(master);
    return t;
  });
  return 0;
}
