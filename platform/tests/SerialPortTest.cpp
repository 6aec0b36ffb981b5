/*
 * Tests the serial layer against a pseudo-terminal whose master side stands in for the far device:
 * device numbering, open-failure reasons, claims and lock files, line settings, read and write
 * time-outs, hang-up and cancellation. PtyPair builds the terminal. ScopedEnv and DeviceFolder
 * redirect the VEXA_* environment variables for one scope, so paths and lock folders point into a
 * scratch directory. The PortOnPty fixtures open a port on a fresh terminal before each test body
 * runs. Every test that needs a terminal skips instead of failing when none can be opened.
 */
#include "vexa/platform/SerialPort.h"

#include "vexa/platform/CancelSignal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace vexa::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so changes to the wall clock cannot upset the time-out bounds. The result
// is truncated to whole milliseconds.
long elapsedMs(Clock::time_point since) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// A pseudo-terminal: the master plays the device's far end; a second
// descriptor on the slave keeps the line alive and lets the test look at it.
class PtyPair {
 public:
  // Each failed step returns early and leaves its descriptor at -1, so ok() reports false and the
  // test is skipped. Terminal attributes belong to the terminal rather than to one descriptor, so
  // making the line raw through the holder puts it in raw mode before any port opens it.
  PtyPair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The slave cannot be opened until grantpt and unlockpt succeed on the master.
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const char* name = ::ptsname(master_);
    if (name == nullptr) return;
    path_ = name;
    // O_NOCTTY keeps the test process from taking the slave as its controlling terminal.
    holder_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (holder_ < 0) return;
    termios t{};
    ::tcgetattr(holder_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(holder_, TCSANOW, &t);
  }
  ~PtyPair() {
    if (holder_ >= 0) ::close(holder_);
    closeMaster();
  }
  bool ok() const { return master_ >= 0 && holder_ >= 0; }
  const std::string& path() const { return path_; }
  int master() const { return master_; }
  int holder() const { return holder_; }
  // Closing the master is how tests make the far end hang up. Setting -1 lets the destructor call
  // this again without closing twice.
  void closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  // A short write fails the test. The ASSERT returns only from send, not from the calling test.
  void send(const std::vector<unsigned char>& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Polls in 20 ms steps until count bytes have arrived or the time runs out. Each read takes up
  // to 256 bytes, so the result can hold more than count. It can also hold fewer, after a timeout,
  // end of file or read error.
  std::vector<unsigned char> receive(std::size_t count, int timeoutMs = 2000) {
    std::vector<unsigned char> out;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < count && Clock::now() < deadline) {
      pollfd pfd{master_, POLLIN, 0};
      if (::poll(&pfd, 1, 20) <= 0) continue;
      unsigned char buffer[256];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.insert(out.end(), buffer, buffer + n);
    }
    return out;
  }

 private:
  int master_ = -1;
  int holder_ = -1;
  std::string path_;
};

// GTEST_SKIP returns from the enclosing function. Inside SetUp, gtest then skips the test body as
// well.
#define REQUIRE_PTY(pty) \
  if (!(pty).ok()) GTEST_SKIP() << "no pseudo-terminal can be opened here"

// Sets a variable (or unsets it when value is null) for one scope. On destruction it puts back the
// earlier value, or removes the variable if it had none.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string before setenv runs, because setenv may invalidate the
    // pointer that getenv returned.
    if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (hadOld_)
      ::setenv(name_.c_str(), old_.c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool hadOld_ = false;
};

// A port open on a fresh pseudo-terminal.
class PortOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PTY(pty);
    ASSERT_TRUE(port.open(pty.path())) << port.lastError();
  }
  PtyPair pty;
  SerialPort port;
};
using SerialPortLine = PortOnPty;
using SerialPortRead = PortOnPty;
using SerialPortHangUp = PortOnPty;
using SerialPortWrite = PortOnPty;

// A scratch folder the serial layer looks in instead of /dev while it lives.
class DeviceFolder {
 public:
  // The folder name carries the process id, so test processes running at the same time use
  // separate folders.
  DeviceFolder() { std::filesystem::create_directories(path_); }
  ~DeviceFolder() { std::filesystem::remove_all(path_); }
  std::string path(const std::string& name) const { return (path_ / name).string(); }
  // The target does not need to exist, which lets tests build dangling links.
  void link(const std::string& name, const std::string& target) const {
    std::filesystem::create_symlink(target, path_ / name);
  }
  // Creates an empty regular file, not a device, so only the name and existence of the entry
  // matter.
  void file(const std::string& name) const { std::ofstream(path_ / name) << ""; }

 private:
  std::filesystem::path path_ =
      std::filesystem::temp_directory_path() / ("vexa-dev-" + std::to_string(::getpid()));
  // Declared after path_, so path_ is already built when its c_str() is passed here. The
  // destructor body removes the folder first, and only then does env_ restore the variable.
  ScopedEnv env_{"VEXA_DEV_DIR", path_.c_str()};
};

// The expected order is: COM1 and COM2 are ttyS0 and ttyS1 whether or not they exist, then adapter
// ports present in the folder, then the remaining ttyS ports. Names without a trailing number
// (ttyUSB, ttyUSBx1) are left out. Adapters sort by number, so ttyUSB9 comes before ttyUSB10.
TEST(SerialDevicePath, FirstTwoPortsThenTheAdaptersPresentThenTheOtherPorts) {
  PtyPair pty;
  REQUIRE_PTY(pty);
  DeviceFolder dev;
  // A link to the live terminal counts as present. openPort(3) opens it later.
  dev.link("ttyUSB0", pty.path());
  for (const char* name : {"ttyUSB10", "ttyUSB9", "ttyACM0", "ttyUSB", "ttyUSBx1", "ttyS0"})
    dev.file(name);
  // ttyACM1 appears in no expected list, so a link whose target is missing does not count as
  // present.
  dev.link("ttyACM1", "/nonexistent/tty");
  const std::string otherLink =
      std::filesystem::temp_directory_path().string() + "/vexa-byid-" + std::to_string(::getpid());
  // In the third case COM1 names this link, which resolves to ttyUSB9. ttyUSB9 then drops out of
  // the adapter run: COM3 is ttyUSB0 and COM4 is ttyUSB10. The empty VEXA_COM4 leaves COM4 to the
  // automatic order, and "/dev/pts/77" is taken as given.
  std::filesystem::create_symlink(dev.path("ttyUSB9"), otherLink);
  auto d = [&dev](const char* name) { return dev.path(name); };

  struct Case {
    std::vector<std::pair<std::string, std::string>> env;  // VEXA_COM<N> variables
    std::vector<std::string> expected;                     // COM1..COM8
  } const cases[] = {
      {{},
       {d("ttyS0"), d("ttyS1"), d("ttyUSB0"), d("ttyUSB9"), d("ttyUSB10"), d("ttyACM0"), d("ttyS2"),
        d("ttyS3")}},
      {{{"VEXA_COM3", d("ttyACM0")}},
       {d("ttyS0"), d("ttyS1"), d("ttyACM0"), d("ttyUSB0"), d("ttyUSB9"), d("ttyUSB10"), d("ttyS2"),
        d("ttyS3")}},
      {{{"VEXA_COM1", otherLink}, {"VEXA_COM5", "/dev/pts/77"}, {"VEXA_COM4", ""}},
       {otherLink, d("ttyS1"), d("ttyUSB0"), d("ttyUSB10"), "/dev/pts/77", d("ttyACM0"), d("ttyS2"),
        d("ttyS3")}},
      // COM1 and COM2 stay where they are when another number names them.
      {{{"VEXA_COM3", d("ttyS0")}},
       {d("ttyS0"), d("ttyS1"), d("ttyS0"), d("ttyUSB0"), d("ttyUSB9"), d("ttyUSB10"), d("ttyACM0"),
        d("ttyS2")}},
      {{{"VEXA_COM6", d("ttyS2")}},
       {d("ttyS0"), d("ttyS1"), d("ttyUSB0"), d("ttyUSB9"), d("ttyUSB10"), d("ttyS2"), d("ttyACM0"),
        d("ttyS3")}},
  };
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<ScopedEnv>> env;
    for (const auto& [name, value] : c.env)
      env.push_back(std::make_unique<ScopedEnv>(name.c_str(), value.c_str()));
    // The pointer difference gives the index of the failing case.
    EXPECT_EQ(serialDevicePaths(8), c.expected) << "case " << (&c - cases);
    // Port numbers start at 1, so port 5 is element 4 of the list.
    EXPECT_EQ(serialDevicePath(5), c.expected[4]);
  }
  // The link lives outside the scratch folder, so DeviceFolder would not remove it.
  std::filesystem::remove(otherLink);
  EXPECT_EQ(serialDevicePath(0), "");
  EXPECT_EQ(serialDevicePath(-1), "");
  // The loop's variables are already restored here. In the default order COM3 is ttyUSB0, and
  // devicePath reports the link's path, not the terminal it points to.
  SerialPort port;
  ASSERT_TRUE(port.openPort(3)) << port.lastError();
  EXPECT_EQ(port.devicePath(), d("ttyUSB0"));
  // With the folder variable unset, paths are built under /dev. Destruction in reverse order
  // restores the folder value first, and then the original value.
  ScopedEnv noFolder("VEXA_DEV_DIR", nullptr);
  EXPECT_EQ(serialDevicePath(1), "/dev/ttyS0");
}

// For permission errors, a group is named only when it has both read and write bits: 0660 names
// it, 0640 and 0606 do not. Other errors map to their own kinds and never name a group.
TEST(SerialOpenFailure, ReasonFromTheErrorAndTheGroupThatMayReadAndWrite) {
  DeviceFolder dev;
  dev.file("ttyUSB0");
  const std::string device = dev.path("ttyUSB0");
  // An owner can change a file's group to one of its own groups without privilege. An owner of -1
  // leaves the owner unchanged.
  ASSERT_EQ(::chown(device.c_str(), static_cast<uid_t>(-1), ::getegid()), 0);
  const group* own = ::getgrgid(::getegid());
  // Falls back to the numeric id when no group entry exists. The expected name must then be that
  // number as text.
  const std::string groupName = own != nullptr ? own->gr_name : std::to_string(::getegid());
  struct Case {
    int error;
    mode_t mode;
    SerialRefusal kind;
    std::string group;
  } const cases[] = {
      {EACCES, 0660, SerialRefusal::NoPermission, groupName},
      {EPERM, 0660, SerialRefusal::NoPermission, groupName},
      {EACCES, 0640, SerialRefusal::NoPermission, ""},
      {EACCES, 0606, SerialRefusal::NoPermission, ""},
      {EBUSY, 0660, SerialRefusal::Busy, ""},
      {ENOENT, 0660, SerialRefusal::Missing, ""},
      {EIO, 0660, SerialRefusal::NoResponse, ""},
      {ENOTTY, 0660, SerialRefusal::Other, ""},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(::chmod(device.c_str(), c.mode), 0);
    const SerialRefusalReason reason = explainOpenFailure(device, c.error);
    EXPECT_EQ(reason.kind, c.kind) << c.error << " " << std::oct << c.mode;
    EXPECT_EQ(reason.group, c.group) << c.error << " " << std::oct << c.mode;
  }
  // A missing file gives no group, even for EACCES.
  EXPECT_EQ(explainOpenFailure(dev.path("ttyUSB1"), EACCES).group, "");
}

// Only terminals are accepted: a regular file fails with ENOTTY. An empty path fails like a
// missing one, with ENOENT.
TEST(SerialPortOpen, FailuresCarryTheErrorNumber) {
  SerialPort port;
  EXPECT_FALSE(port.open("/nonexistent/device"));
  EXPECT_EQ(port.lastError(), ENOENT);
  EXPECT_FALSE(port.isOpen());
  EXPECT_FALSE(port.open(""));
  EXPECT_EQ(port.lastError(), ENOENT);

  const auto file =
      std::filesystem::temp_directory_path() / ("serial-test-" + std::to_string(::getpid()));
  std::ofstream(file) << "x";
  EXPECT_FALSE(port.open(file.string()));
  EXPECT_EQ(port.lastError(), ENOTTY);
  EXPECT_FALSE(port.isOpen());
  std::filesystem::remove(file);

  unsigned char byte = 0;
  // Without an open port, read and write return EBADF in the result's error field.
  EXPECT_EQ(port.read(&byte, 1).error, EBADF);
  EXPECT_EQ(port.write(&byte, 1).error, EBADF);
}

TEST(SerialPortOpen, OpensByPortNumberThroughTheEnvironment) {
  PtyPair pty;
  REQUIRE_PTY(pty);
  ScopedEnv env("VEXA_COM5", pty.path().c_str());
  SerialPort port;
  ASSERT_TRUE(port.openPort(5)) << port.lastError();
  EXPECT_EQ(port.devicePath(), pty.path());
}

// TIOCGEXCL reads the terminal's exclusive flag. Because the flag belongs to the terminal, it can
// be read through the holder.
TEST(SerialPortOpen, ClaimIsExclusiveAndReleasedOnClose) {
  PtyPair pty;
  REQUIRE_PTY(pty);
  int exclusive = -1;
  SerialPort port;
  ASSERT_TRUE(port.open(pty.path()));
  ASSERT_EQ(::ioctl(pty.holder(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
  // Refused whatever the caller's privileges.
  SerialPort second;
  EXPECT_FALSE(second.open(pty.path()));
  EXPECT_EQ(second.lastError(), EBUSY);
  port.close();
  ASSERT_EQ(::ioctl(pty.holder(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  // The same device opens again after the close.
  EXPECT_TRUE(port.open(pty.path()));
  // After a move, the source is closed and the target holds the open port.
  SerialPort moved(std::move(port));
  EXPECT_FALSE(port.isOpen());
  EXPECT_TRUE(moved.isOpen());
}

// An exclusive flock taken through another descriptor refuses the open with EBUSY. While the port
// is open, it holds such a lock itself.
TEST(SerialPortOpen, FlockIsRespectedAndHeldUntilClose) {
  PtyPair pty;
  REQUIRE_PTY(pty);
  const int other = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  SerialPort port;
  EXPECT_FALSE(port.open(pty.path()));
  EXPECT_EQ(port.lastError(), EBUSY);
  int exclusive = -1;
  ASSERT_EQ(::ioctl(pty.holder(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0) << "a refused open leaves no claim behind";
  ::close(other);

  ASSERT_TRUE(port.open(pty.path())) << port.lastError();
  // flock locks belong to open file descriptions, so the holder's attempt conflicts with the
  // port's lock.
  EXPECT_NE(::flock(pty.holder(), LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(errno, EWOULDBLOCK);
  port.close();
  EXPECT_EQ(::flock(pty.holder(), LOCK_EX | LOCK_NB), 0);
}

TEST(SerialPortOpen, LockFileOfALiveProcessMarksThePortInUse) {
  PtyPair pty;
  REQUIRE_PTY(pty);
  DeviceFolder locks;  // the device folder as well, for its serial/by-id links
  // The parent of any path in the folder is the folder itself. It serves as both the device folder
  // and the lock folder.
  const std::string folder = std::filesystem::path(locks.path("x")).parent_path().string();
  ScopedEnv lockDir("VEXA_LOCK_DIR", (folder + "/").c_str());
  // The trailing slash given in the variable does not appear in the returned folder.
  EXPECT_EQ(serialLockFolders(), std::vector<std::string>{folder});
  locks.link("usb-Adapter-port0", pty.path());
  std::filesystem::create_directories(locks.path("serial/by-id"));
  locks.link("serial/by-id/usb-Test-if00-port0", pty.path());
  const std::string named = locks.path("usb-Adapter-port0");
  const std::string ptyName = std::filesystem::path(pty.path()).filename().string();

  // The child exits at once and is reaped, so its pid is used as one that names no live process.
  const pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const std::int32_t self = ::getpid();
  // The raw bytes of the pid in native byte order, for the binary lock-file format.
  const std::string binarySelf(reinterpret_cast<const char*>(&self), sizeof self);

  struct Case {
    std::string lockName;
    std::string content;
    bool busy;
  } const cases[] = {
      {ptyName, "     " + std::to_string(::getpid()) + "\n", true},
      {"usb-Adapter-port0", std::to_string(::getppid()), true},
      {ptyName, binarySelf, true},
      // minicom's names of /dev/pts/N and of a /dev/serial/by-id link to it
      {"pts_" + ptyName, std::to_string(::getpid()), true},
      {"serial_by-id_usb-Test-if00-port0", std::to_string(::getpid()), true},
      {"usb-Test-if00-port0", std::to_string(::getpid()), true},
      {ptyName, std::to_string(dead) + "\n", false},
      {ptyName, "not a number\n", false},
  };
  for (const Case& c : cases) {
    // Written in binary mode so the raw pid bytes reach the file unchanged.
    std::ofstream(locks.path("LCK.." + c.lockName), std::ios::binary) << c.content;
    for (const std::string& device : {named, pty.path()}) {
      // A lock named after the link itself is only expected to apply when the port is opened
      // through that link. Locks named after the terminal apply to both paths.
      if (device == pty.path() && c.lockName == "usb-Adapter-port0") continue;
      SerialPort port;
      EXPECT_EQ(port.open(device), !c.busy) << c.lockName << " " << device;
      // A successful open leaves lastError at 0.
      EXPECT_EQ(port.lastError(), c.busy ? EBUSY : 0);
    }
    // Each lock file is removed before the next case, so no case sees another case's lock.
    std::filesystem::remove(locks.path("LCK.." + c.lockName));
  }
  ScopedEnv noFolder("VEXA_LOCK_DIR", nullptr);
  // With the variable unset, two fixed system folders are searched, in this order.
  EXPECT_EQ(serialLockFolders(), (std::vector<std::string>{"/run/lock", "/var/lock"}));
}

// The borrower uses the owner's descriptor for configure, read and write. When the borrower is
// destroyed, the descriptor stays open, non-blocking and exclusive.
TEST(SerialPortOpen, AttachedDescriptorIsUsedButNotClosed) {
  PtyPair pty;
  REQUIRE_PTY(pty);
  SerialPort owner;
  ASSERT_TRUE(owner.open(pty.path()));
  {
    SerialPort borrower;
    ASSERT_TRUE(borrower.attach(owner.nativeHandle()));
    ASSERT_TRUE(borrower.configure(9600));
    // The read values behave as {interval, total per byte, total constant}: a read of n bytes
    // gives up after per-byte × n + constant ms. The last value is the write deadline in ms.
    borrower.setTimeouts({0, 10, 100, 0, 0});
    ASSERT_TRUE(borrower.write("\x01", 1).ok());
    EXPECT_EQ(pty.receive(1), std::vector<unsigned char>{1});
    pty.send({0x42});
    unsigned char byte = 0;
    EXPECT_EQ(borrower.read(&byte, 1).count, 1u);
    EXPECT_EQ(byte, 0x42);
  }
  // The owner's descriptor, claim and flags survive the borrower.
  EXPECT_NE(::fcntl(owner.nativeHandle(), F_GETFL) & O_NONBLOCK, 0);
  int exclusive = -1;
  ASSERT_EQ(::ioctl(pty.holder(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
  EXPECT_TRUE(owner.write("\x02", 1).ok());
  EXPECT_EQ(pty.receive(1), std::vector<unsigned char>{2});

  SerialPort bad;
  // Attaching -1 fails with EBADF.
  EXPECT_FALSE(bad.attach(-1));
  EXPECT_EQ(bad.lastError(), EBADF);
}

// The read returns at its deadline although the descriptor was blocking. After the moved-to port
// is destroyed, the descriptor is blocking again.
TEST(SerialPortOpen, BlockingDescriptorIsBlockingAgainAfterTheBorrower) {
  PtyPair pty;
  REQUIRE_PTY(pty);
  const int fd = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    SerialPort borrower;
    ASSERT_TRUE(borrower.attach(fd));
    SerialPort moved(std::move(borrower));
    // Reads wait with their deadline, not in the kernel.
    moved.setTimeouts({0, 0, 30, 0, 0});
    unsigned char byte = 0;
    const auto start = Clock::now();
    EXPECT_EQ(moved.read(&byte, 1).count, 0u);
    // A read blocked in the kernel would never return on this silent line, so finishing under one
    // second shows that the 30 ms deadline governs it.
    EXPECT_LT(elapsedMs(start), 1000);
  }
  EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  ::close(fd);
}

// The flags are read back through the holder, since terminal attributes are shared by every
// descriptor on the line.
TEST_F(SerialPortLine, ConfigureSetsRaw8N1AtTheSpeed) {
  for (std::uint32_t baud : {9600u, 19200u, 57600u}) {
    ASSERT_TRUE(port.configure(baud)) << baud;
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.holder(), &t), 0);
    LineSettings read;
    ASSERT_TRUE(port.getLine(read));
    EXPECT_EQ(read.baud(), baud);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
  }
  // A speed outside the standard list is refused with EINVAL.
  EXPECT_FALSE(port.configure(12345));
  EXPECT_EQ(port.lastError(), EINVAL);
}

// All 256 byte values must pass in both directions with no translation. drain waits for the write
// to leave the port before the master reads.
TEST_F(SerialPortLine, BinaryBytesPassUnchanged) {
  ASSERT_TRUE(port.configure(57600));
  port.setTimeouts({100, 10, 100, 0, 0});
  std::vector<unsigned char> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<unsigned char>(i);
  ASSERT_TRUE(port.write(all.data(), all.size()).ok());
  EXPECT_TRUE(port.drain());
  EXPECT_EQ(pty.receive(all.size()), all);
  pty.send(all);
  std::vector<unsigned char> back(256);
  const IoResult r = port.read(back.data(), back.size());
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.count, 256u);
  EXPECT_EQ(back, all);
}

// With per-byte 10 and constant 100, a 4-byte read must last at least 10 × 4 + 100 = 140 ms.
TEST_F(SerialPortRead, TimeOutsEndShortReads) {
  ASSERT_TRUE(port.configure(19200));
  unsigned char buffer[32];

  // Total time-out: nothing arrives, the read gives up after multiplier * n + constant.
  port.setTimeouts({0, 10, 100, 0, 0});
  auto start = Clock::now();
  IoResult r = port.read(buffer, 4);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.count, 0u);
  EXPECT_GE(elapsedMs(start), 140);
  EXPECT_LT(elapsedMs(start), 1000);

  // Interval time-out: after two bytes the pause ends the read long before the total.
  port.setTimeouts({50, 10, 5000, 0, 0});
  pty.send({1, 2});
  start = Clock::now();
  r = port.read(buffer, 32);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.count, 2u);
  EXPECT_GE(elapsedMs(start), 45);
  EXPECT_LT(elapsedMs(start), 2000);

  // Bytes that arrive while the read waits are collected.
  port.setTimeouts({200, 10, 2000, 0, 0});
  std::thread late([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pty.send({7});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    pty.send({8, 9});
  });
  r = port.read(buffer, 3);
  late.join();
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.count, 3u);
  EXPECT_EQ(buffer[0], 7);
  EXPECT_EQ(buffer[2], 9);

  // All time-outs zero: only what is already waiting.
  port.setTimeouts({});
  start = Clock::now();
  r = port.read(buffer, 8);
  EXPECT_EQ(r.count, 0u);
  EXPECT_LT(elapsedMs(start), 50);
}

// The sleep lets the bytes reach the slave before the open. The open must then discard them, so
// the read finds nothing.
TEST(SerialPortOpen, InputWaitingBeforeOpenIsDiscarded) {
  PtyPair pty;
  REQUIRE_PTY(pty);
  pty.send({1, 2, 3});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  SerialPort port;
  ASSERT_TRUE(port.open(pty.path()));
  port.setTimeouts({0, 0, 50, 0, 0});
  unsigned char buffer[4];
  EXPECT_EQ(port.read(buffer, 4).count, 0u);
}

// With per-byte 5 and constant 60, each case must finish under a second. Skipping stops at the
// first read that times out, or at the limit.
TEST_F(SerialPortRead, SkipUntilQuietStopsAtSilenceOrTheLimit) {
  ASSERT_TRUE(port.configure(57600));
  port.setTimeouts({0, 5, 60, 0, 0});
  struct Case {
    std::size_t waiting;
    std::size_t limit;
    std::size_t skipped;
  } const cases[] = {
      {0, 100, 0},      // silent line: one read time-out
      {5, 100, 5},      // what was waiting, then silence
      {300, 100, 100},  // a line that keeps sending ends at the limit
  };
  for (const Case& c : cases) {
    // Clears bytes left over from the previous case. Nothing clears the 200 bytes of the last
    // case, and the read after the loop expects them.
    ASSERT_TRUE(port.discardInput());
    if (c.waiting != 0) pty.send(std::vector<unsigned char>(c.waiting, 0x5A));
    // Gives the sent bytes time to reach the slave, so they are waiting before the skip starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto start = Clock::now();
    const IoResult r = port.skipUntilQuiet(c.limit);
    EXPECT_TRUE(r.ok()) << c.waiting;
    EXPECT_EQ(r.count, c.skipped) << c.waiting;
    EXPECT_LT(elapsedMs(start), 1000) << c.waiting;
  }
  // The bytes past the limit are still there to read.
  unsigned char byte = 0;
  EXPECT_EQ(port.read(&byte, 1).count, 1u);
  EXPECT_EQ(byte, 0x5A);

  // Once the master is closed, skipping reports EIO.
  pty.closeMaster();
  const IoResult r = port.skipUntilQuiet(100);
  EXPECT_EQ(r.error, EIO);
}

// A closed port fails with EBADF. A terminal without modem lines fails with ENOTTY.
TEST_F(SerialPortLine, ModemLinesFailWithoutModemControl) {
  SerialPort closed;
  EXPECT_FALSE(closed.setModemLines(false, false));
  EXPECT_EQ(closed.lastError(), EBADF);
  // A pseudo-terminal has no DTR or RTS: the failure is reported, not hidden,
  // and the line goes on working.
  for (const bool level : {false, true}) {
    EXPECT_FALSE(port.setModemLines(level, level));
    EXPECT_EQ(port.lastError(), ENOTTY);
  }
  EXPECT_TRUE(port.write("\x03", 1).ok());
  EXPECT_EQ(pty.receive(1), std::vector<unsigned char>{3});
}

// After the hang-up, the read fails with EIO well inside 500 ms instead of waiting for its 1000 ms
// interval. The write fails too.
TEST_F(SerialPortHangUp, ReadAndWriteFailWhenTheFarEndCloses) {
  ASSERT_TRUE(port.configure(57600));
  port.setTimeouts({1000, 10, 1000, 0, 0});
  pty.closeMaster();
  unsigned char buffer[4];
  const auto start = Clock::now();
  const IoResult r = port.read(buffer, 4);
  EXPECT_EQ(r.error, EIO);
  EXPECT_EQ(port.lastError(), EIO);
  EXPECT_LT(elapsedMs(start), 500);
  EXPECT_FALSE(port.write(buffer, 4).ok());
}

// With a write deadline of 100 ms, the write stops with ETIMEDOUT and reports the part it did send
// in count.
TEST_F(SerialPortWrite, StalledWriteFailsAtItsDeadline) {
  ASSERT_TRUE(port.configure(57600));
  port.setTimeouts({0, 0, 0, 0, 100});
  // Nobody reads the master: the pseudo-terminal's buffers fill up.
  std::vector<unsigned char> big(1 << 20, 0x55);
  const auto start = Clock::now();
  const IoResult r = port.write(big.data(), big.size());
  EXPECT_EQ(r.error, ETIMEDOUT);
  EXPECT_LT(r.count, big.size());
  EXPECT_GE(elapsedMs(start), 90);
  EXPECT_LT(elapsedMs(start), 2000);
}

using SerialPortCancel = PortOnPty;

// A read waiting on a silent line and a write stalled on a full one both end
// soon after a cancel from another thread, with the cancelled outcome.
TEST_F(SerialPortCancel, WakesABlockedReadOrWriteFromAnotherThread) {
  // Both deadlines are 10 s. Finishing between 100 ms and 3 s shows that the cancel at 150 ms
  // ended the call, not the time-out. The port stays open afterwards.
  ASSERT_TRUE(port.configure(57600));
  port.setTimeouts({0, 0, 10000, 0, 10000});
  std::vector<unsigned char> big(1 << 20, 0x55);  // more than the terminal holds
  const struct Case {
    const char* name;
    bool write;
  } cases[] = {{"read", false}, {"write", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A cancel stays raised until reset, so each case starts by clearing the one from the case
    // before.
    port.resetCancel();
    std::thread canceller([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      port.cancel();
    });
    const auto start = Clock::now();
    const IoResult r = c.write ? port.write(big.data(), big.size()) : port.read(big.data(), 4);
    const long took = elapsedMs(start);
    canceller.join();
    EXPECT_TRUE(r.cancelled()) << r.error;
    EXPECT_EQ(port.lastError(), ECANCELED);
    EXPECT_GE(took, 100);
    EXPECT_LT(took, 3000);
    EXPECT_TRUE(port.isOpen());
  }
}

// Cancelled calls leave the pending 0x41 unread. After the reset, the first read gets it.
TEST_F(SerialPortCancel, StaysUntilResetThenTheLineWorksAgain) {
  ASSERT_TRUE(port.configure(57600));
  port.setTimeouts({0, 0, 2000, 0, 0});
  pty.send({0x41});
  port.cancel();  // before the call: it must not wait for the time-out
  unsigned char byte = 0;
  const auto start = Clock::now();
  EXPECT_TRUE(port.read(&byte, 1).cancelled());
  EXPECT_TRUE(port.write(&byte, 1).cancelled());
  EXPECT_TRUE(port.read(&byte, 1).cancelled());
  EXPECT_LT(elapsedMs(start), 500);
  EXPECT_TRUE(port.cancelRequested());

  port.resetCancel();
  EXPECT_FALSE(port.cancelRequested());
  const IoResult r = port.read(&byte, 1);
  EXPECT_TRUE(r.ok());
  ASSERT_EQ(r.count, 1u);
  EXPECT_EQ(byte, 0x41);
  EXPECT_TRUE(port.write("\x42", 1).ok());
  EXPECT_EQ(pty.receive(1), std::vector<unsigned char>{0x42});
}

// The signal object moves with the port, and a moved-from port's cancel does nothing. Move
// assignment swaps the signals, so second receives third's signal and is still cancellable.
TEST(SerialPortCancelMove, SignalTravelsWithThePort) {
  SerialPort first;
  CancelSignal* signal = first.cancelSignal();
  ASSERT_NE(signal, nullptr);
  SerialPort second(std::move(first));
  EXPECT_EQ(second.cancelSignal(), signal);
  second.cancel();
  EXPECT_TRUE(signal->isRaised());
  first.cancel();  // moved from: no signal, nothing happens
  EXPECT_FALSE(first.cancelRequested());
  SerialPort third;
  third = std::move(second);
  EXPECT_TRUE(third.cancelRequested());
  EXPECT_NE(second.cancelSignal(), nullptr);  // swapped: still cancellable
}

}  // namespace
}  // namespace vexa::platform
