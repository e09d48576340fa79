// The whole way of a file echo's file: an uplink's binkd holds a file and
// its TIC for this board, this board's binkd polls it once over loopback
// and receives both into its inbound, and KAVOBAT -T tosses the file into
// its area with the TIC's description. Both mailers are started and ended
// here, each under `timeout`, so that nothing outlives the test.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/fileecho/toss_fixture.h"

namespace {

using testing_support::EchoBoard;
using testing_support::read_file;
using testing_support::write_file;
using Lines = std::vector<std::string>;
namespace stdfs = std::filesystem;

constexpr const char* kBinkd = "/usr/sbin/binkd";

// A loopback port no one listens on now.
int free_port() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    return 0;
  }
  close(s);
  return ntohs(a.sin_port);
}

bool listening(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool up = s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  if (s >= 0) close(s);
  return up;
}

// A binkd configuration of one system with one node it talks to.
std::string binkd_config(const std::string& dir, const std::string& address, int port, const std::string& node,
                         int node_port, const std::string& inbound) {
  return "domain fidonet " + dir + "/outb 2\naddress " + address + "@fidonet\nsysname \"" + address +
         "\"\nlocation \"Loopback\"\nsysop \"Test\"\nnodeinfo 115200,TCP,BINKP\niport " + std::to_string(port) +
         "\npid-file " + dir + "/binkd.pid\nlog " + dir + "/binkd.log\nloglevel 4\ninbound " + inbound +
         "\ninbound-nonsecure " + dir + "/insecure\ntemp-inbound " + dir + "/partial\ntry 1\nnode " + node +
         "@fidonet 127.0.0.1:" + std::to_string(node_port) + " SessionPw\n";
}

// The uplink's server, ended by its pid when the test is done with it.
class Uplink {
 public:
  explicit Uplink(const std::string& dir) : dir_(dir) {
    const std::string cmd = "timeout 60 " + std::string(kBinkd) + " -s " + dir + "/binkd.cfg >" + dir +
                            "/out.txt 2>&1 &";
    started_ = std::system(cmd.c_str()) == 0;
  }
  ~Uplink() {
    const std::string pid_file = dir_ + "/binkd.pid";
    if (stdfs::exists(pid_file)) {
      const pid_t pid = static_cast<pid_t>(std::stol(read_file(pid_file)));
      if (pid > 1) kill(pid, SIGTERM);
    }
  }
  bool started() const { return started_; }

 private:
  std::string dir_;
  bool started_ = false;
};

TEST(BinkdToss, AFileSentByTheUplinkIsReceivedAndTossedIntoItsArea) {
  ASSERT_TRUE(stdfs::exists(kBinkd)) << "binkd is installed by scripts/setup.sh";
  EchoBoard e;
  const std::string up = e.root() + "/uplink", here = e.root() + "/mailer";
  for (const std::string& d : {up + "/outb", up + "/inb", up + "/insecure", up + "/partial", up + "/files",
                               here + "/outb", here + "/insecure", here + "/partial"}) {
    stdfs::create_directories(d);
  }
  const int up_port = free_port(), here_port = free_port();
  ASSERT_NE(up_port, 0);
  ASSERT_NE(here_port, 0);
  write_file(up + "/binkd.cfg", binkd_config(up, "2:250/0", up_port, "2:250/1", here_port, up + "/inb"));
  write_file(here + "/binkd.cfg", binkd_config(here, "2:250/1", here_port, "2:250/0", up_port, e.inbound()));

  // The uplink's outbound: a flow file for 2:250/1 (net 250, node 1) naming
  // the file and its TIC, as a TIC processor there leaves them.
  const std::string bytes(20000, 'd');
  write_file(up + "/files/NODEDIFF.A23", bytes);
  write_file(up + "/files/AB000001.TIC", "Area NODEDIFF\r\nFile NODEDIFF.A23\r\nSize 20000\r\nCrc " +
                                             testing_support::crc_hex(bytes) +
                                             "\r\nFrom 2:250/0\r\nTo Sysop, 2:250/1\r\nOrigin 2:250/0\r\n"
                                             "Ldesc Nodelist difference for day 23\r\nPw secret\r\n");
  write_file(up + "/outb/00fa0001.flo", up + "/files/NODEDIFF.A23\n" + up + "/files/AB000001.TIC\n");

  Uplink uplink(up);
  ASSERT_TRUE(uplink.started());
  for (int i = 0; i < 100 && !listening(up_port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(listening(up_port)) << read_file(up + "/out.txt");
  const testing_support::ProgramRun poll = testing_support::run_program(
      "/usr/bin/timeout", here, {}, {"30", kBinkd, "-p", "-P", "2:250/0", here + "/binkd.cfg"});
  ASSERT_EQ(poll.exit_code, 0) << poll.out << poll.err << read_file(here + "/binkd.log");
  ASSERT_EQ(e.names_in(e.inbound()), (Lines{"AB000001.TIC", "NODEDIFF.A23"})) << read_file(here + "/binkd.log");

  const testing_support::ProgramRun toss = e.toss();
  EXPECT_EQ(toss.exit_code, 0) << toss.err;
  EXPECT_NE(toss.out.find("Tossed NODEDIFF.A23 into Files of area ND from NODEDIFF"), std::string::npos) << toss.out;
  EXPECT_EQ(e.files(), (Lines{"NODEDIFF.A23 ND [2:250/0] |Nodelist difference for day 23"}));
  EXPECT_EQ(read_file(e.board.area_dir("ND") + "/NODEDIFF.A23"), bytes);
  EXPECT_EQ(e.names_in(e.inbound()), Lines{});
}

}  // namespace
