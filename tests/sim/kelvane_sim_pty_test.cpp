// The kelvane-sim program on its pseudo-terminal, talked to with plain termios as any program
// with a serial port would.
#if !defined(_WIN32)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/file_io.h"
#include "sim/sim_line.h"
#include "support/sim_program.h"
#include "support/temp_dir.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

using SimProcess = kv::test::SimProgram;

// Opens the terminal like a serial port: raw, 7 data bits, parity, one stop bit. The terminal
// keeps only the speed and odd parity of that, and refuses (EINVAL) a change that lies in the
// other bits alone; then the settings it keeps are already the wanted ones.
int OpenLine(const std::string& path, speed_t speed, char parity) {
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    ADD_FAILURE() << "open " << path << ": " << std::strerror(errno);
    return -1;
  }
  termios tio{};
  tcgetattr(fd, &tio);
  cfmakeraw(&tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
  tio.c_cflag |= CS7 | PARENB | CLOCAL | CREAD;
  if (parity == 'O') {
    tio.c_cflag |= PARODD;
  }
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  if (tcsetattr(fd, TCSANOW, &tio) != 0) {
    EXPECT_EQ(errno, EINVAL);
    termios now{};
    tcgetattr(fd, &now);
    EXPECT_EQ(cfgetospeed(&now), speed);
    EXPECT_EQ((now.c_cflag & PARODD) != 0, parity == 'O');
  }
  return fd;
}

// Writes, then reads until a CR came or `seconds` passed.
std::string Talk(int fd, const std::string& bytes, double seconds = 1.0) {
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  std::string got;
  const double end = Seconds() + seconds;
  while (Seconds() < end) {
    pollfd watch{fd, POLLIN, 0};
    if (poll(&watch, 1, 20) <= 0) {
      continue;
    }
    char buffer[64];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) {
      break;
    }
    got.append(buffer, static_cast<std::size_t>(n));
    if (got.back() == '\r' || got == "A") {
      break;
    }
  }
  return got;
}

TEST(KelvaneSim, AnswersAtItsBaudRateOnly) {
  SimProcess sim({"KV3", "line=4800E"});
  const std::string path = sim.ReadLine();
  ASSERT_EQ(path.rfind("/dev/", 0), 0u) << path;

  int fd = OpenLine(path, B4800, 'E');
  EXPECT_EQ(Talk(fd, "S"), "A");
  EXPECT_EQ(Talk(fd, "K"), "KV 3 SW 3.40 27.05.08\r");
  EXPECT_EQ(Talk(fd, "A", 0.1), "");
  EXPECT_EQ(Talk(fd, "N", 0.1), "");
  close(fd);

  fd = OpenLine(path, B9600, 'E');
  EXPECT_EQ(Talk(fd, "S", 0.5), "");
  close(fd);
  fd = OpenLine(path, B4800, 'O');
  EXPECT_EQ(Talk(fd, "S", 0.5), "");
  close(fd);

  fd = OpenLine(path, B4800, 'E');
  EXPECT_EQ(Talk(fd, "S"), "A");
  EXPECT_EQ(Talk(fd, "K"), "KV 3 SW 3.40 27.05.08\r");
  close(fd);
  EXPECT_EQ(sim.End(SIGTERM), 0);
}

TEST(KelvaneSim, OddParityAndAFaultScript) {
  SimProcess sim({"sim:KV2?line=2400O&silent=1", "ident=none"});
  const std::string path = sim.ReadLine();
  ASSERT_FALSE(path.empty());
  int fd = OpenLine(path, B2400, 'O');
  EXPECT_EQ(Talk(fd, "S", 0.5), "");
  EXPECT_EQ(Talk(fd, "S"), "A");
  EXPECT_EQ(Talk(fd, "K"), "N\r");
  close(fd);
  fd = OpenLine(path, B2400, 'E');
  EXPECT_EQ(Talk(fd, "S", 0.5), "");
  close(fd);
  EXPECT_EQ(sim.End(SIGINT), 0);
}

// A dropped line: the terminal goes away under the open port, and a new one is served.
TEST(KelvaneSim, DroppedLineServesANewTerminal) {
  SimProcess sim({"KV3", "drop=2"});
  const std::string path = sim.ReadLine();
  ASSERT_FALSE(path.empty());
  int fd = OpenLine(path, B9600, 'E');
  EXPECT_EQ(Talk(fd, "S"), "A");
  ASSERT_EQ(write(fd, "K", 1), 1);
  const std::string next = sim.ReadLine();
  ASSERT_FALSE(next.empty());
  pollfd watch{fd, POLLIN, 0};
  ASSERT_EQ(poll(&watch, 1, 2000), 1);
  char c = 0;
  EXPECT_LE(read(fd, &c, 1), 0);  // hung up: end of file or EIO
  close(fd);

  fd = OpenLine(next, B9600, 'E');
  EXPECT_EQ(Talk(fd, "S"), "A");
  EXPECT_EQ(Talk(fd, "K"), "KV 3 SW 3.40 27.05.08\r");
  close(fd);
  EXPECT_EQ(sim.End(SIGTERM), 0);
}

// The first read that brings something within `seconds`, as the update link takes a reply.
std::string FirstRead(int fd, double seconds) {
  const double end = Seconds() + seconds;
  while (Seconds() < end) {
    pollfd watch{fd, POLLIN, 0};
    if (poll(&watch, 1, 10) <= 0) {
      continue;
    }
    char buffer[512];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  }
  return "";
}

void SetUpdateLine(int fd) {
  termios tio{};
  tcgetattr(fd, &tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
  tio.c_cflag |= CS8;
  cfsetispeed(&tio, B19200);
  cfsetospeed(&tio, B19200);
  tcsetattr(fd, TCSANOW, &tio);
}

// Announcement, admission, frame, reply.
std::string Block(int fd, char letter, unsigned address = 0, const std::string& data = {},
                  double wait = 1.0) {
  EXPECT_EQ(write(fd, "S", 1), 1);
  const std::string admission = FirstRead(fd, 1.0);
  if (admission != "A") {
    EXPECT_EQ(write(fd, "N", 1), 1);
    return "";
  }
  const std::string frame = kv::test::SimLine::Frame(letter, address, data);
  EXPECT_EQ(write(fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
  return FirstRead(fd, wait);
}

// The switch-over and a table upload in text layout through the terminal; the table memory the
// device received lands in the file, the program memory of a KV 2 next to it.
// With --line-time the bytes reach the device at the line's pace; the upload works alike.
void UploadTables(bool line_time) {
  kv::test::TempDir dir;
  const std::string tables = dir.File("tables.bin");
  const std::string program = dir.File("program.bin");
  std::vector<std::string> args = {"--tables=" + tables, "--program", program, "KV2?line=9600E"};
  if (line_time) {
    args.insert(args.begin(), "--line-time");
  }
  SimProcess sim(args);
  const std::string path = sim.ReadLine();
  ASSERT_FALSE(path.empty());
  const int fd = OpenLine(path, B9600, 'E');
  const std::string request = "S@UPDATEREQ\r";
  ASSERT_EQ(write(fd, request.data(), request.size()), 12);
  // At once onto the update line, before kelvane-sim may have read the request: a terminal,
  // unlike a serial line, does not hold the writer back for the line time.
  tcdrain(fd);
  SetUpdateLine(fd);
  std::string ack;
  while (ack.size() < 11) {
    const std::string got = FirstRead(fd, 5.0);
    if (got.empty()) {
      break;
    }
    ack += got;
  }
  EXPECT_EQ(ack, "@UPDATEACK\r");
  EXPECT_EQ(Block(fd, 'a'), "N");
  EXPECT_EQ(Block(fd, 'b'), "A");
  EXPECT_EQ(Block(fd, '2', 0, {}, 30.0), "A");
  const std::string image = kv::test::WithChecksum(kv::test::Pseudo(16382, 21), 1);
  for (unsigned k = 0; k < 64; ++k) {
    ASSERT_EQ(Block(fd, 'P', 0x8000 + 256 * k, image.substr(256 * k, 256), 3.0), "A") << k;
  }
  EXPECT_EQ(Block(fd, 'W'), "A");
  EXPECT_EQ(Block(fd, 'L', 0, {}, 3.0), "A");
  EXPECT_EQ(Block(fd, 'X'), "A");
  close(fd);
  EXPECT_EQ(sim.End(SIGTERM), 0);
  EXPECT_EQ(kv::ReadFileBytes(tables, 1 << 20), image);
  // The program was not touched: bytes 255 and their checksum.
  const std::string saved = kv::ReadFileBytes(program, 1 << 20);
  ASSERT_EQ(saved.size(), 32768u);
  EXPECT_EQ(saved.substr(0, 32766), std::string(32766, '\xFF'));
}

TEST(KelvaneSim, TableUploadIsSavedToAFile) {
  UploadTables(false);
}

TEST(KelvaneSim, TableUploadAtTheLinesPace) {
  UploadTables(true);
}

TEST(KelvaneSim, ProgramUpdateOfAKv3IsSavedToAFile) {
  kv::test::TempDir dir;
  const std::string program = dir.File("program.bin");
  const std::string link = dir.File("kv3");
  SimProcess sim({"--program=" + program, "--link=" + link, "KV3?mode=update"});
  ASSERT_FALSE(sim.ReadLine().empty());
  const int fd = OpenLine(link, B19200, 'E');
  SetUpdateLine(fd);
  EXPECT_EQ(Block(fd, 'c'), "A");
  const std::string image = kv::test::WithChecksum(kv::test::Pseudo(65534, 8), 2);
  for (unsigned p = 0; p < 256; ++p) {
    ASSERT_EQ(Block(fd, 'P', 256 * p, image.substr(256 * p, 256), 10.0), "A") << p;
  }
  EXPECT_EQ(Block(fd, 'V'), "A");
  close(fd);
  EXPECT_EQ(sim.End(SIGTERM), 0);
  EXPECT_EQ(kv::ReadFileBytes(program, 1 << 20), image);
  // The link goes with the program.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

TEST(KelvaneSim, BadArgumentsEndWithUsage) {
  for (const char* arg : {"KV4", "line=1200E", "KV3?silent=x", "--colour=red"}) {
    SCOPED_TRACE(arg);
    SimProcess sim({arg});
    EXPECT_EQ(sim.ReadLine(), "");
    EXPECT_EQ(sim.Wait(), 2);
  }
}

}  // namespace

#endif  // !_WIN32
