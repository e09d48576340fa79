// The three search programs as a BBS and a sysop run them: the doors in the
// BBS's directory with the drop files, the test as the caller on a pty, and
// KAVOSRCH with the sysop's keys on standard input.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "database/utilpak.h"
#include "platform/line/charset.h"
#include "storage/coding.h"
#include "tests/support/board.h"
#include "tests/support/pty.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux.h"

namespace {

namespace db = database;
using testing_support::Board;
using testing_support::Pty;
using testing_support::write_file;

const std::string kBin = KAVO_PROGRAMS;
constexpr const char* doors_end_prompt = "That`s it, Press Return to continue :";

// A door started as a BBS starts it: in its own session (no controlling
// terminal, so no local screen), in the BBS's directory.
class DoorRun {
 public:
  // With `line_fd`, the caller's line is standard input and output (a
  // telnet board's socket) and the door's console is standard error only.
  // With `handed`, the descriptor `handed.first` is open in the door as
  // `handed.second`, as a board hands down a caller's socket. With
  // `console`, that terminal is the door's controlling terminal and its
  // standard input and output: the node's local console.
  DoorRun(const std::string& program, const std::string& cwd, const std::map<std::string, std::string>& env,
          const std::vector<std::string>& args, int line_fd = -1, std::pair<int, int> handed = {-1, -1},
          const std::string& console = "") {
    out_path_ = capture_ / "out";
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      int in = open("/dev/null", O_RDONLY), out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (!console.empty()) {
        in = open(console.c_str(), O_RDWR);
        ioctl(in, TIOCSCTTY, 0);
        line_fd = in;
      }
      dup2(line_fd >= 0 ? line_fd : in, 0);
      dup2(line_fd >= 0 ? line_fd : out, 1);
      dup2(out, 2);
      if (handed.first >= 0) dup2(handed.first, handed.second);
      for (int fd = 3; fd < 1024; ++fd) {
        if (fd != handed.second) close(fd);  // the caller's side of the pty stays with the test
      }
      if (chdir(cwd.c_str()) != 0) _exit(126);
      alarm(60);
      for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
      const std::string exe = kBin + "/" + program;
      std::vector<char*> argv{const_cast<char*>(exe.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
  }
  ~DoorRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // The exit code; -signal for a door killed by a signal.
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  std::string console() const { return testing_support::read_file(out_path_); }

 private:
  testing_support::TempDir capture_;
  std::string out_path_;
  pid_t pid_ = -1;
};

std::string pascal_text(std::string_view t) { return std::string(1, static_cast<char>(t.size())) + std::string(t); }

// A RemoteAccess board answering on port 2, and a caller of level 50 who
// logged on a minute ago with an hour to go.
void remote_access_caller(const std::string& bbs_dir, bool ansi) {
  std::string cfg(3186, '\0');
  cfg[2] = 2;
  write_file(bbs_dir + "/Config.RA", cfg);
  std::string r(1493, '\0');
  auto* p = reinterpret_cast<std::uint8_t*>(r.data());
  storage::coding::put_u16(p, 2400);
  r.replace(241, 11, pascal_text("JOHN SMITH"));
  p[360] = ansi ? 8 : 0;
  storage::coding::put_u16(p + 373, 50);
  storage::coding::put_u16(p + 435, 60);
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  storage::coding::put_i32(p + 437, local.tm_hour * 3600 + local.tm_min * 60);
  write_file(bbs_dir + "/ExitInfo.BBS", r);
}

// What a door sends first to a telnet caller or a caller with ANSI: its
// question of where "é" in UTF-8 moved the cursor, then blanks over it.
const std::string kProbe = "\r\xC3\xA9\x1b[6n\r        \r";

const std::string kH(72, '\xCD');
std::string border(char l, char r) { return "   " + std::string(1, l) + kH + std::string(1, r) + "\r\n"; }
std::string option(const std::string& key, const std::string& text) {
  return "   \xBA" + std::string(19, ' ') + key + db::PADR("    " + text, 52) + "\xBA\r\n";
}

class DoorPrograms : public ::testing::Test {
 protected:
  DoorPrograms() {
    board.add_area("A1", 10);
    board.add_area("A2", 10);
    board.add_area("HI", 100);
    board.add_file({.name = "FOO.ZIP", .area = "A1", .description = {"Foo for you"}});
    board.add_file({.name = "FOO.ARJ", .area = "A1", .online = 'N', .on_disk = false});
    board.add_file({.name = "FOOD.ZIP", .area = "A2"});
    board.add_file({.name = "FOOL.ZIP", .area = "HI"});
    std::vector<std::string> forty;
    for (int i = 1; i <= 40; ++i) forty.push_back("Line " + std::to_string(i));
    board.add_file({.name = "LONG.ZIP", .area = "A1", .description = forty});
    board.close();
  }
  std::map<std::string, std::string> env() const { return {{"KAVO", board.dir()}, {"KAVO_COM2", pty.slave}}; }

  Board board;
  Pty pty;
};

TEST_F(DoorPrograms, ACallerSearchesOneAreaByNameAndLeaves) {
  remote_access_caller(board.bbs_dir(), false);
  const termios before = pty.settings();
  DoorRun door("DOORSRCH", board.bbs_dir(), env(), {"M", "S", "A1"});
  const std::string menu = pty.read_until("Input :");
  const std::string want_menu = "\x1b[2J" + border('\xC9', '\xBB') + "   \xBA" + db::PADC("Search for a File", 72) +
                                "\xBA\r\n" + border('\xCC', '\xB9') + option("1", "File Name Search") +
                                option("2", "Description Key Word Search") + option("Q", "Exit New File Search") +
                                border('\xCC', '\xB9') + border('\xC8', '\xBC') + "\r\nInput :";
  EXPECT_EQ(menu, want_menu);
  pty.type("1");
  EXPECT_EQ(pty.read_until("FileName :"), "1\r\nFileName :");
  pty.type("foo.zip\r");
  const std::string list = pty.read_until("continue :");
  const std::string want_list = "foo.zip\r\n\r\nA1  Files of area A1\r\n" + db::PADL("FOO.ZIP", 13) + "     1000 " +
                                db::PADR("Foo for you", 50) + "\r\n" + db::PADL("FOO.ARJ", 13) + "  OffLine " +
                                db::PADR("A file for the board", 50) + "\r\nThat`s it, Press Return to continue :";
  EXPECT_EQ(list, want_list);  // only A1: neither A2's FOOD.ZIP nor the level-100 area
  pty.type("\r");
  pty.read_until("Input :");
  pty.type("q");
  EXPECT_EQ(door.wait(), 0);
  EXPECT_EQ(pty.settings().c_lflag, before.c_lflag);  // the line is left as it was found
  EXPECT_EQ(pty.settings().c_iflag, before.c_iflag);
}

TEST_F(DoorPrograms, ACallerWhoHangsUpInAListingEndsTheDoorNormally) {
  remote_access_caller(board.bbs_dir(), true);
  DoorRun door("DOORSRCH", board.bbs_dir(), env(), {"S"});
  pty.read_until("Input :");
  pty.type("2");
  pty.read_until("Search Word :");
  pty.type("line\r");
  const std::string page = pty.read_until("continue :");
  EXPECT_NE(page.find("\x1b[1;36mPress (Q) to quit or Return to continue :"), std::string::npos);
  pty.hang_up();
  ::close(pty.held);
  pty.held = -1;
  EXPECT_EQ(door.wait(), 0);
}

// What a socket's other end has sent until `text` (or `other`, when given)
// arrives, or it closes.
std::string read_socket_until(int fd, const std::string& text, const std::string& other = {}) {
  std::string got;
  char buf[512];
  while (got.find(text) == std::string::npos && (other.empty() || got.find(other) == std::string::npos)) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  return got;
}

TEST_F(DoorPrograms, ATelnetCallerWhoClosesTheSocketMidListingEndsTheDoorNormally) {
  remote_access_caller(board.bbs_dir(), false);
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  DoorRun door("DOORSRCH", board.bbs_dir(), {{"KAVO", board.dir()}, {"KAVO_COM2", "stdio"}}, {"S"}, sv[1]);
  ::close(sv[1]);
  read_socket_until(sv[0], "Input :");
  ASSERT_EQ(write(sv[0], "2", 1), 1);
  read_socket_until(sv[0], "Search Word :");
  ASSERT_EQ(write(sv[0], "line\r", 5), 5);
  EXPECT_NE(read_socket_until(sv[0], "continue :").find("Line 1"), std::string::npos);
  // The caller asks for the next page and stops reading before it comes:
  // the door's next write meets a closed socket.
  ASSERT_EQ(shutdown(sv[0], SHUT_RD), 0);
  ASSERT_EQ(write(sv[0], "\r", 1), 1);
  EXPECT_EQ(door.wait(), 0);  // not killed by SIGPIPE
  ::close(sv[0]);
}

// Everything the door sends until it closes the connection.
std::string read_socket_to_end(int fd) { return read_socket_until(fd, std::string(1, '\0') + "never sent"); }

std::string door32(const std::string& comm, const std::string& handle) {
  return comm + "\r\n" + handle + "\r\n38400\r\nBoard 1.0\r\n1\r\nJane Caller\r\njc\r\n50\r\n60\r\n0\r\n1\r\n";
}

constexpr char IAC = '\xFF', WILL = '\xFB', DO = '\xFD', DONT = '\xFE', SB = '\xFA', SE = '\xF0';
constexpr char ECHO_OPT = 1, SGA = 3, NAWS = 31;

void send(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// One session of a caller who names a file, reads the list, and leaves.
struct Session {
  std::string enter;  // what the caller's terminal sends for Enter
  std::string before;  // bytes sent before the first key (a telnet client's negotiation)
};

std::string search_session(int fd, const Session& s) {
  send(fd, s.before);
  std::string all = read_socket_until(fd, "Input :");
  send(fd, "1");
  all += read_socket_until(fd, "FileName :");
  send(fd, "foo.zip" + s.enter);
  all += read_socket_until(fd, "continue :");
  send(fd, s.enter);
  all += read_socket_until(fd, "Input :");
  send(fd, "q");
  return all + read_socket_to_end(fd);
}

// A caller searching again and again while DbAudit adds files to the
// caller's area (records past the end the door knew when it started, keys
// going into the index it reads): every answer lists the files that were
// there all along, and the door ends normally.
TEST_F(DoorPrograms, ACallerSearchesWhileDbAuditAddsFilesToTheArea) {
  remote_access_caller(board.bbs_dir(), false);
  for (int i = 0; i < 400; ++i) {
    board.put_disk_file(board.area_dir("A1"), "FOOX" + std::to_string(1000 + i) + ".ZIP", 100);
  }
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  DoorRun door("DOORSRCH", board.bbs_dir(), {{"KAVO", board.dir()}, {"KAVO_COM2", "stdio"}}, {"S"}, sv[1]);
  ::close(sv[1]);
  read_socket_until(sv[0], "Input :");
  std::atomic<bool> done{false};
  std::thread audit([&] {
    testing_support::ProgramRun r = testing_support::run_program(kBin + "/DbAudit", board.dir());
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    done = true;
  });
  int searches = 0;
  for (bool last = false; !last; ++searches) {
    last = done;
    send(sv[0], "1");
    read_socket_until(sv[0], "FileName :");
    send(sv[0], "foo\r");
    // Page by page back to the menu. (An answer that fills its last page
    // exactly ends at a page prompt, with no end prompt after it.)
    std::string answer;
    for (;;) {
      const std::string page = read_socket_until(sv[0], "continue :", "Input :");
      answer += page;
      if (page.find("continue :") == std::string::npos) break;
      send(sv[0], "\r");
    }
    for (const char* name : {" FOO.ZIP ", " FOO.ARJ ", " FOOD.ZIP "}) {
      EXPECT_NE(answer.find(name), std::string::npos) << name << " in search " << searches;
    }
    EXPECT_EQ(answer.find("TACCESS"), std::string::npos) << answer;
  }
  audit.join();
  send(sv[0], "q");
  EXPECT_EQ(door.wait(), 0);
  ::close(sv[0]);
  EXPECT_GE(searches, 2);
}

TEST_F(DoorPrograms, ATelnetCallerOnTheSocketTheBoardHandsDownGetsWhatAStdioCallerGets) {
  // Over the board's standard streams.
  write_file(board.bbs_dir() + "/DOOR32.SYS", door32("1", "2"));
  int plain[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, plain), 0);
  DoorRun stdio_door("DORISRCH", board.bbs_dir(), {{"KAVO", board.dir()}, {"KAVO_COM2", "stdio"}}, {"S", "A1"},
                     plain[1]);
  ::close(plain[1]);
  const std::string over_stdio = search_session(plain[0], {"\r", ""});
  EXPECT_EQ(stdio_door.wait(), 0);
  ::close(plain[0]);
  ASSERT_NE(over_stdio.find(db::PADL("FOO.ZIP", 13) + "     1000 "), std::string::npos) << over_stdio;

  // The same caller on a telnet socket, descriptor 5 in the door.
  write_file(board.bbs_dir() + "/DOOR32.SYS", door32("2", "5"));
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  DoorRun telnet_door("DORISRCH", board.bbs_dir(), {{"KAVO", board.dir()}}, {"S", "A1"}, -1, {sv[1], 5});
  ::close(sv[1]);
  const std::string client = std::string{IAC, DO, ECHO_OPT, IAC, DO, SGA, IAC, WILL, NAWS, IAC, SB, NAWS, 0, 80, 0, 24, IAC, SE};
  const std::string over_telnet = search_session(sv[0], {std::string("\r") + '\0', client});
  EXPECT_EQ(telnet_door.wait(), 0);
  ::close(sv[0]);
  const std::string offer{IAC, WILL, ECHO_OPT, IAC, WILL, SGA};
  ASSERT_EQ(over_telnet.substr(0, offer.size()), offer);
  std::string after = over_telnet.substr(offer.size());
  const std::string refusal{IAC, DONT, NAWS};
  const std::size_t at = after.find(refusal);
  ASSERT_NE(at, std::string::npos);  // the window size is not an option the door takes
  after.erase(at, refusal.size());
  ASSERT_EQ(after.substr(0, kProbe.size()), kProbe);  // a telnet caller is asked, and does not answer
  after.erase(0, kProbe.size());
  EXPECT_EQ(after, over_stdio);
}

// A telnet caller who answers the door's question of the cursor with
// `answer` (none to a door told -UTF8, which asks nothing) and looks for
// `word` in the descriptions: what the door sent after its telnet offer.
std::string word_session(int fd, const std::string& answer, const std::string& word) {
  std::string all = read_socket_until(fd, answer.empty() ? "Input :" : "\x1b[6n");
  if (!answer.empty()) {
    send(fd, answer);
    all += read_socket_until(fd, "Input :");
  }
  send(fd, "2");
  all += read_socket_until(fd, "Search Word :");
  send(fd, word + "\r");
  all += read_socket_until(fd, "continue :");
  send(fd, "\r");
  all += read_socket_until(fd, "Input :");
  send(fd, "q");
  all += read_socket_to_end(fd);
  const std::string offer{IAC, WILL, ECHO_OPT, IAC, WILL, SGA};
  EXPECT_EQ(all.substr(0, offer.size()), offer);
  return all.substr(offer.size());
}

// The same search by a caller of a code page 437 terminal and by one of a
// UTF-8 terminal (found by the question, or named by the BBS): the UTF-8
// session is the code page 437 one, byte for byte, converted, and the
// accented word typed in UTF-8 finds its description.
TEST_F(DoorPrograms, AUtf8CallerGetsTheCodePage437SessionConvertedAndTypesAccents) {
  board.reopen();
  board.add_file({.name = "ELEGANT.ZIP", .area = "A1", .description = {"\x82l\x82gant \xC9\xCD\xBB \xB0\xB1\xB2"}});
  board.close();
  write_file(board.bbs_dir() + "/DOOR32.SYS", door32("2", "5"));
  const struct {
    std::vector<std::string> args;
    std::string answer, word;
  } sessions[] = {
      {{"S", "A1"}, "\x1b[24;3R", "\x82l\x82"},
      {{"S", "A1"}, "\x1b[24;2R", "\xC3\xA9l\xC3\xA9"},
      {{"-utf8", "S", "A1"}, "", "\xC3\xA9l\xC3\xA9"},
  };
  std::vector<std::string> sent;
  for (const auto& s : sessions) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    DoorRun door("DORISRCH", board.bbs_dir(), {{"KAVO", board.dir()}}, s.args, -1, {sv[1], 5});
    ::close(sv[1]);
    sent.push_back(word_session(sv[0], s.answer, s.word));
    EXPECT_EQ(door.wait(), 0);
    ::close(sv[0]);
  }
  ASSERT_EQ(sent[0].substr(0, kProbe.size()), kProbe);
  ASSERT_EQ(sent[1].substr(0, kProbe.size()), kProbe);
  const std::string cp437 = sent[0].substr(kProbe.size());
  EXPECT_NE(cp437.find("ELEGANT.ZIP"), std::string::npos) << cp437;
  EXPECT_NE(cp437.find("\x82l\x82gant \xC9\xCD\xBB \xB0\xB1\xB2"), std::string::npos);
  EXPECT_NE(cp437.find("\xC9\xCD\xCD"), std::string::npos);  // the menu's frame
  std::string converted;
  platform::line::append_terminal_utf8(converted, cp437);
  EXPECT_EQ(sent[1].substr(kProbe.size()), converted);
  EXPECT_EQ(sent[2], converted);  // told by the BBS: no question, the same session
}

TEST_F(DoorPrograms, ATelnetCallerWhoHangsUpMidListingAndASocketThatIsNotThere) {
  write_file(board.bbs_dir() + "/DOOR32.SYS", door32("2", "5"));
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  DoorRun door("DORISRCH", board.bbs_dir(), {{"KAVO", board.dir()}}, {"S"}, -1, {sv[1], 5});
  ::close(sv[1]);
  read_socket_until(sv[0], "Input :");
  send(sv[0], "2");
  read_socket_until(sv[0], "Search Word :");
  send(sv[0], "line\r\n");
  read_socket_until(sv[0], "continue :");
  ::close(sv[0]);
  EXPECT_EQ(door.wait(), 0);

  write_file(board.bbs_dir() + "/DOOR32.SYS", door32("2", "9"));
  DoorRun gone("DORISRCH", board.bbs_dir(), {{"KAVO", board.dir()}}, {"S"});
  EXPECT_EQ(gone.wait(), 0);
  EXPECT_EQ(gone.console(), "socket 9 named by the drop file is not open\n");
}

// The board keeps its own copy of the caller's socket and reads from it
// again, blocking, once the door has ended: the door never makes the open
// file they share non-blocking (a kill would leave it so for good), on the
// telnet socket it is handed nor on standard streams that are a socket.
TEST_F(DoorPrograms, TheBoardsSocketIsLeftBlockingHoweverTheDoorEnds) {
  struct Case {
    std::string what, comm, handle;
    bool stdio, killed;
  };
  for (const Case& c : {Case{"telnet, quits", "2", "5", false, false}, Case{"telnet, killed", "2", "5", false, true},
                        Case{"stdio, quits", "1", "2", true, false}, Case{"stdio, killed", "1", "2", true, true}}) {
    write_file(board.bbs_dir() + "/DOOR32.SYS", door32(c.comm, c.handle));
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    {
      DoorRun door("DORISRCH", board.bbs_dir(), {{"KAVO", board.dir()}, {"KAVO_COM2", "stdio"}}, {"S"},
                   c.stdio ? sv[1] : -1, c.stdio ? std::pair{-1, -1} : std::pair{sv[1], 5});
      EXPECT_NE(read_socket_until(sv[0], "Input :").find("Input :"), std::string::npos) << c.what;
      EXPECT_EQ(fcntl(sv[1], F_GETFL) & O_NONBLOCK, 0) << c.what;
      if (!c.killed) {
        send(sv[0], "q");
        EXPECT_EQ(door.wait(), 0) << c.what;
      }
    }  // a door still running is killed here
    EXPECT_EQ(fcntl(sv[1], F_GETFL) & O_NONBLOCK, 0) << c.what;
    ::close(sv[0]);
    ::close(sv[1]);
  }
}

// A handle that is no number was once read as 0: the door served its own
// standard input (here a socket to whoever is there) as the caller's line.
TEST_F(DoorPrograms, ADoor32HandleThatIsNoNumberRunsTheDoorLocally) {
  write_file(board.bbs_dir() + "/DOOR32.SYS", door32("2", "abc"));
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  DoorRun door("DORISRCH", board.bbs_dir(), {{"KAVO", board.dir()}}, {"S"}, sv[1]);
  ::close(sv[1]);
  EXPECT_EQ(door.wait(), 0);
  EXPECT_EQ(read_socket_to_end(sv[0]), "");  // nothing was served on standard input and output
  ::close(sv[0]);
  EXPECT_EQ(door.console(), board.bbs_dir() +
                                "/DOOR32.SYS: the handle \"abc\" of comm type 2 is no descriptor number, the door "
                                "runs locally\nno caller line and no local console\n");
}

TEST_F(DoorPrograms, TheDropFileNamedOnTheCommandLineWinsAndDoorSysGivesTheLastCall) {
  // DORINFO1.DEF would be read first; the named DOOR.SYS is taken instead.
  write_file(board.bbs_dir() + "/DORINFO1.DEF",
             "Planet Zod\r\nBrian\r\nSchulteis\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nJason\r\nKessler\r\n"
             "Port Orchard, WA\r\n1\r\n10\r\n60\r\n");
  std::string door_sys = "COM2:\r\n19200\r\n8\r\n1\r\n19200\r\nY\r\nY\r\nY\r\nY\r\nRick Greer\r\nLewisville\r\n1\r\n2\r\n"
                         "PW\r\n10\r\n5\r\n03/14/94\r\n7560\r\n126\r\nNG\r\n";
  for (int i = 21; i <= 52; ++i) door_sys += "0\r\n";
  testing_support::TempDir node;
  write_file(node.path() + "/DOOR.SYS", door_sys);
  DoorRun door("DORISRCH", board.bbs_dir(), env(), {"N", node.path() + "/DOOR.SYS"});
  const std::string menu = pty.read_until("Input :");
  EXPECT_NE(menu.find("Last Date Called"), std::string::npos) << menu;  // the long new-files menu
  EXPECT_EQ(menu.find("\x1b[1;"), std::string::npos);                 // NG: no colours
  pty.type("Q");
  EXPECT_EQ(door.wait(), 0);
}

TEST_F(DoorPrograms, ALocalDoorWithNoConsoleEndsAtOnceAndSaysWhy) {
  // The exit file names no port: the door would run for the sysop, and a
  // BBS that started it in the background has none.
  remote_access_caller(board.bbs_dir(), false);
  std::string exit_info = testing_support::read_file(board.bbs_dir() + "/ExitInfo.BBS");
  exit_info[0] = exit_info[1] = 0;  // no speed: a local logon
  write_file(board.bbs_dir() + "/ExitInfo.BBS", exit_info);
  DoorRun door("DOORSRCH", board.bbs_dir(), env(), {"S"});
  EXPECT_EQ(door.wait(), 0);
  EXPECT_EQ(door.console(), "no caller line and no local console\n");
  EXPECT_EQ(pty.read_all(), "");
}

// A damaged database stops a door with the fatal report, at a node whose
// console is a terminal: nobody may be there, so the door writes
// TACCESS.ERR, shows the box on the local screen, tells the caller one
// line and ends, waiting for no key (a door that waited would be killed by
// its alarm), whether the caller is still there or has hung up.
TEST_F(DoorPrograms, AFatalReportEndsTheDoorWithoutWaitingForAKey) {
  std::string area_index = testing_support::read_file(board.path("KAVOArea.IDX"));
  storage::coding::put_i32(reinterpret_cast<std::uint8_t*>(area_index.data()) + 8, 999);  // a root past the end
  write_file(board.path("KAVOArea.IDX"), area_index);
  write_file(board.bbs_dir() + "/DOOR32.SYS", door32("2", "5"));
  for (const bool hung_up : {false, true}) {
    SCOPED_TRACE(hung_up ? "the caller hung up" : "the caller on the line");
    std::filesystem::remove(board.bbs_dir() + "/TACCESS.ERR");
    Pty console;
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    if (hung_up) ::close(sv[0]);
    DoorRun door("DORISRCH", board.bbs_dir(), {{"KAVO", board.dir()}}, {"S"}, -1, {sv[1], 5}, console.slave);
    ::close(sv[1]);
    EXPECT_EQ(door.wait(), 1);
    EXPECT_NE(console.read_all().find("\xE2\x95\x90 Turbo Access Error \xE2\x95\x90"), std::string::npos);
    EXPECT_NE(testing_support::read_file(board.bbs_dir() + "/TACCESS.ERR")
                  .find("Error 100: Run TABuild without the /E- option for debugging info.\r\n\r\nFile: " +
                        board.path("KAVOArea.IDX") + "\r\nRecord: 999\r\n"),
              std::string::npos);
    if (!hung_up) {
      EXPECT_NE(read_socket_to_end(sv[0]).find("Sorry, the file base cannot be read now. Please call again later.\r\n"),
                std::string::npos);
      ::close(sv[0]);
    }
  }
}

TEST_F(DoorPrograms, ParametersAndAKindWithoutAMenu) {
  DoorRun none("DOORSRCH", board.bbs_dir(), env(), {});
  EXPECT_EQ(none.wait(), 0);
  EXPECT_EQ(none.console(), "\n\nParameters Required see Docs\n");
  DoorRun x("DOORSRCH", board.bbs_dir(), env(), {"X"});  // no BBS files: the sysop, locally
  EXPECT_EQ(x.wait(), 0);
  EXPECT_EQ(pty.read_all(), "");
}

TEST_F(DoorPrograms, DorinfoDoorWithAnsiAndTheShortNewFilesMenu) {
  write_file(board.bbs_dir() + "/DORINFO1.DEF",
             "Planet Zod\r\nBrian\r\nSchulteis\r\nCOM2\r\n38400 BAUD,N,8,1\r\n0\r\nJason\r\nKessler\r\n"
             "Port Orchard, WA\r\n1\r\n10\r\n60\r\n");
  DoorRun door("DORISRCH", board.bbs_dir(), env(), {"N"});
  const std::string menu = pty.read_until("Input :");
  EXPECT_EQ(menu.substr(0, kProbe.size() + 22), kProbe + "\x1b[1;30m\x1b[2J\x1b[1;34m   \xC9");
  for (const char* row :
       {"1\x1b[1;36m    Files Added in the Past Week", "2\x1b[1;36m    Files Added in the Past Month",
        "3\x1b[1;36m    New Files as of mm-dd-yy", "4\x1b[1;36m    New Files as of X Days ago"}) {
    EXPECT_NE(menu.find(row), std::string::npos) << row;
  }
  EXPECT_EQ(menu.find("Last Date Called"), std::string::npos);
  pty.type("3");
  pty.read_until("MM-DD-YY :");
  pty.type("02-30-94\r");
  const std::string bad = pty.read_until("Input :");
  EXPECT_NE(bad.find("\x1b[1;31mBad Date, try again\r\n\r\n\r\n\x1b[1;30m\x1b[2J"), std::string::npos);
  pty.type("Q");
  EXPECT_EQ(door.wait(), 0);
}

// Each choice of the new-files menu searches from its own date: the past
// week is 7 days back, the past month a calendar month (27 days back are
// always in it, 32 never), X days back as typed, a typed date as typed.
// (Typed years are 19yy: a typed date before every file lists them all.)
TEST(DoorNewFiles, EachChoiceOfTheMenuRunsItsOwnSearch) {
  Board board;
  board.add_area("A1", 10);
  const time_t now = time(nullptr);
  auto days_ago = [&](int n) {
    tm t{};
    localtime_r(&now, &t);
    t.tm_mday -= n;
    t.tm_hour = 12;
    mktime(&t);
    return t;
  };
  const int ages[] = {6, 7, 8, 27, 32, 45};
  for (int n : ages) {
    const tm t = days_ago(n);
    board.add_file({.name = "D" + std::to_string(n) + ".ZIP", .area = "A1", .year = t.tm_year + 1900,
                    .month = t.tm_mon + 1, .day = t.tm_mday});
  }
  board.close();
  Pty pty;
  write_file(board.bbs_dir() + "/DORINFO1.DEF",
             "Planet Zod\r\nBrian\r\nSchulteis\r\nCOM2\r\n38400 BAUD,N,8,1\r\n0\r\nJason\r\nKessler\r\n"
             "Port Orchard, WA\r\n0\r\n10\r\n60\r\n");
  DoorRun door("DORISRCH", board.bbs_dir(), {{"KAVO", board.dir()}, {"KAVO_COM2", pty.slave}}, {"N"});
  const struct Case {
    std::string keys;  // the choice, and what it asks for
    std::vector<int> listed;
  } cases[] = {
      {"1", {6, 7}},
      {"2", {6, 7, 8, 27}},
      {"301-01-95\r", {6, 7, 8, 27, 32, 45}},
      {"4" + std::string("30\r"), {6, 7, 8, 27}},
      {"4" + std::string("44\r"), {6, 7, 8, 27, 32}},
  };
  pty.read_until("Input :");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    pty.type(c.keys.substr(0, 1));
    if (c.keys.size() > 1) {
      pty.read_until(":");
      pty.type(c.keys.substr(1));
    }
    const std::string listing = pty.read_until(std::string(doors_end_prompt));
    std::vector<int> listed;
    for (int n : ages) {
      if (listing.find("D" + std::to_string(n) + ".ZIP") != std::string::npos) listed.push_back(n);
    }
    EXPECT_EQ(listed, c.listed) << listing;
    pty.type("\r");
    pty.read_until("Input :");
  }
  pty.type("Q");
  EXPECT_EQ(door.wait(), 0);
}

// A local door on a real terminal: the window is rows 1 to 23, and however
// much the listing scrolls it, row 24 keeps the status line.
TEST_F(DoorPrograms, ALongListingOnTheLocalScreenLeavesTheStatusLine) {
  write_file(board.bbs_dir() + "/DORINFO1.DEF",
             "Planet Zod\r\nBrian\r\nSchulteis\r\nCOM0\r\n38400 BAUD,N,8,1\r\n0\r\nJason\r\nKessler\r\n"
             "Port Orchard, WA\r\n0\r\n10\r\n60\r\n");
  testing_support::TmuxPane pane("KAVO=" + testing_support::shell_word(board.dir()) + " " +
                                     testing_support::shell_word(kBin + "/DORISRCH") + " S",
                                 board.bbs_dir());
  ASSERT_TRUE(pane.wait_for("Input :")) << pane.capture();
  auto row = [&](int n) {
    const std::string screen = pane.capture();
    std::size_t at = 0;
    for (int i = 1; i < n && at != std::string::npos; ++i) at = screen.find('\n', at + 1);
    if (at == std::string::npos) return std::string();
    const std::size_t start = n == 1 ? 0 : at + 1;
    return screen.substr(start, screen.find('\n', start) - start);
  };
  const std::string status = row(24);
  ASSERT_NE(status.find("Level="), std::string::npos) << pane.capture();
  pane.type("1");
  ASSERT_TRUE(pane.wait_for("FileName")) << pane.capture();
  pane.type("LONG");
  pane.keys({"Enter"});
  ASSERT_TRUE(pane.wait_for("Line 16")) << pane.capture();
  EXPECT_EQ(row(24), status) << pane.capture();
  pane.keys({"Enter"});  // the second page: far more than 23 lines written
  ASSERT_TRUE(pane.wait_for("Line 36")) << pane.capture();
  EXPECT_EQ(row(24), status) << pane.capture();
  EXPECT_EQ(row(23).find("Level="), std::string::npos) << pane.capture();
}

TEST(KavoSrch, TheSysopsSearchesOnTheConsole) {
  Board board;
  board.add_area("A1", 10);
  board.add_area("HI", 30000);  // every area, whatever its level
  board.add_file({.name = "XMAS.ZIP", .area = "HI", .year = 1994, .month = 12, .day = 25});
  board.add_file({.name = "OLD.ZIP", .area = "A1", .year = 1994, .month = 12, .day = 24});
  board.close();
  // As-of 12-25-94, answered with a blank; then the typed N; then Enter.
  testing_support::ProgramRun run =
      testing_support::run_program(kBin + "/KAVOSRCH", board.dir(), {}, {}, "512-25-94\n 5N\n\r");
  EXPECT_EQ(run.exit_code, 0);
  const std::vector<std::string> lines = run.lines();
  ASSERT_GT(lines.size(), 14u);
  EXPECT_EQ(lines[1], "\xC9" + kH + "\xBB");
  EXPECT_EQ(lines[2], "\xBA" + std::string(30, ' ') + "KAVO SEARCH" + std::string(31, ' ') + "\xBA");
  EXPECT_EQ(lines[4], "\xBA" + std::string(19, ' ') + "1)   " + db::PADR("File Name Search", 48) + "\xBA");
  EXPECT_EQ(lines[9], "\xBA" + std::string(19, ' ') + "Press Enter to Exit New File Search" + std::string(18, ' ') +
                          "\xBA");
  EXPECT_EQ(lines[13], "Input :");
  EXPECT_EQ(lines[14], "As Of Date MM-DD-YY :");
  const std::string out = run.out;
  EXPECT_NE(out.find("HI " + db::PADL("XMAS.ZIP", 13) + "     1000 "), std::string::npos);
  EXPECT_EQ(out.find("OLD.ZIP"), std::string::npos);
  EXPECT_NE(out.find("That`s it, Press Return to continue :\n"), std::string::npos);
  EXPECT_NE(out.find("Bad Date, try again\n"), std::string::npos);
}

// A two-digit year is of this century below 80, and four digits are the
// year itself: a board of today finds its new files.
TEST(KavoSrch, NewFilesOfThisCenturyByTwoOrFourDigitYears) {
  Board board;
  board.add_area("A1", 10);
  board.add_file({.name = "NEW.ZIP", .area = "A1", .year = 2027, .month = 1, .day = 3});
  board.add_file({.name = "LAST.ZIP", .area = "A1", .year = 2026, .month = 12, .day = 30});
  board.add_file({.name = "OLD.ZIP", .area = "A1", .year = 1999, .month = 12, .day = 31});
  board.close();
  for (const std::string typed : {"01-01-27", "01-01-2027"}) {
    testing_support::ProgramRun run =
        testing_support::run_program(kBin + "/KAVOSRCH", board.dir(), {}, {}, "5" + typed + "\n\n\r");
    EXPECT_EQ(run.exit_code, 0) << typed;
    EXPECT_NE(run.out.find("A1 " + db::PADL("NEW.ZIP", 13)), std::string::npos) << typed << run.out;
    EXPECT_EQ(run.out.find("LAST.ZIP"), std::string::npos) << typed;
    EXPECT_EQ(run.out.find("OLD.ZIP"), std::string::npos) << typed;
  }
  testing_support::ProgramRun since_99 =
      testing_support::run_program(kBin + "/KAVOSRCH", board.dir(), {}, {}, "512-31-99\n\n\r");
  for (const char* name : {"NEW.ZIP", "LAST.ZIP", "OLD.ZIP"}) {
    EXPECT_NE(since_99.out.find(name), std::string::npos) << name << since_99.out;
  }
}

// KAVOSRCH told -UTF8 writes UTF-8 into a pipe too and reads what is
// typed as UTF-8; without it a pipe gets code page 437 as ever.
TEST(KavoSrch, Utf8WhenToldAndCodePage437IntoAPipe) {
  Board board;
  board.add_area("A1", 10);
  board.add_file({.name = "ELEGANT.ZIP", .area = "A1", .description = {"\x82l\x82gant \xC9\xCD\xBB"}});
  board.close();
  testing_support::ProgramRun utf8 = testing_support::run_program(kBin + "/KAVOSRCH", board.dir(), {}, {"-UTF8"},
                                                                  "2\xC3\xA9l\xC3\xA9\n\n\r");
  testing_support::ProgramRun cp437 =
      testing_support::run_program(kBin + "/KAVOSRCH", board.dir(), {}, {}, "2\x82l\x82\n\n\r");
  EXPECT_EQ(utf8.exit_code, 0);
  EXPECT_NE(cp437.out.find("\x82l\x82gant \xC9\xCD\xBB"), std::string::npos) << cp437.out;
  std::string converted;
  platform::line::append_terminal_utf8(converted, cp437.out);
  EXPECT_EQ(utf8.out, converted);
}

TEST(KavoSrch, CtrlCAtAPromptGivesTheTerminalBackAsItWas) {
  Board board;
  board.close();
  Pty pty;
  const termios before = pty.settings();
  const pid_t pid = fork();
  if (pid == 0) {
    // The pty as the controlling terminal, so that Ctrl-C is a signal.
    setsid();
    const int tty = open(pty.slave.c_str(), O_RDWR);
    ioctl(tty, TIOCSCTTY, 0);
    dup2(tty, 0);
    dup2(tty, 1);
    dup2(tty, 2);
    if (chdir(board.dir().c_str()) != 0) _exit(126);
    alarm(60);
    const std::string exe = kBin + "/KAVOSRCH";
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  pty.read_until("Input :");
  pty.type("\x03");
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_EQ(pty.settings().c_lflag, before.c_lflag);
}

}  // namespace
