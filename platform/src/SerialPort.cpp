#include "vexa/platform/SerialPort.h"

#include "vexa/platform/CancelSignal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace vexa::platform {

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

struct SpeedEntry {
  std::uint32_t baud;
  speed_t speed;
};

constexpr SpeedEntry kSpeeds[] = {
    {1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

bool speedOf(std::uint32_t baud, speed_t& speed) {
  for (const SpeedEntry& entry : kSpeeds) {
    if (entry.baud == baud) {
      speed = entry.speed;
      return true;
    }
  }
  return false;
}

// Milliseconds left until the deadline, rounded up, never negative.
int millisecondsUntil(Clock::time_point deadline) {
  const auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<Milliseconds>(left).count());
}

// The number after prefix in name ("ttyUSB12": 12), -1 when the rest is not
// a number.
long suffixNumber(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return -1;
  const std::string_view digits = name.substr(prefix.size());
  if (digits.empty() || digits.size() > 6) return -1;
  long number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

// The ttyUSB<n> devices of the folder, then the ttyACM<n> ones, each by n.
// An entry counts when it leads to something (a link to a device included).
std::vector<std::string> presentDevices(const std::string& folder) {
  constexpr std::string_view kPrefixes[] = {"ttyUSB", "ttyACM"};
  std::vector<std::tuple<std::size_t, long, std::string>> found;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      for (std::size_t kind = 0; kind < std::size(kPrefixes); ++kind) {
        const long number = suffixNumber(entry->d_name, kPrefixes[kind]);
        if (number < 0) continue;
        std::string path = folder + "/" + entry->d_name;
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) found.emplace_back(kind, number, std::move(path));
      }
    }
    ::closedir(dir);
  }
  std::ranges::sort(found);
  std::vector<std::string> paths;
  for (auto& entry : found) paths.push_back(std::move(std::get<2>(entry)));
  return paths;
}

// The devices the VEXA_COM<N> variables name, by N (unset and empty ones left out).
std::map<int, std::string> fixedDevices() {
  constexpr std::string_view kPrefix = "VEXA_COM";
  std::map<int, std::string> fixed;
  for (char** variable = environ; variable != nullptr && *variable != nullptr; ++variable) {
    const std::string_view entry(*variable);
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos || equals + 1 == entry.size()) continue;
    const std::string_view name = entry.substr(0, equals);
    const long number = suffixNumber(name, kPrefix);
    // getenv("VEXA_COM3") does not find VEXA_COM03.
    if (number < 1 || name[kPrefix.size()] == '0') continue;
    fixed.emplace(static_cast<int>(number), std::string(entry.substr(equals + 1)));
  }
  return fixed;
}

// A device path and, when it leads to a file, that file: two paths name the
// same device when they are equal or lead to the same file.
struct NamedDevice {
  std::string path;
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;

  static NamedDevice of(const std::string& path) {
    NamedDevice named{path};
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
      named.exists = true;
      named.device = info.st_dev;
      named.inode = info.st_ino;
    }
    return named;
  }
  bool same(const NamedDevice& other) const {
    return path == other.path ||
           (exists && other.exists && device == other.device && inode == other.inode);
  }
};

std::string groupName(gid_t gid) {
  std::vector<char> buffer(4096);
  group entry{};
  group* result = nullptr;
  while (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &result) == ERANGE &&
         buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (result != nullptr && result->gr_name != nullptr) return result->gr_name;
  return std::to_string(gid);
}

// The process id in a lock file: ASCII decimal, blanks around it allowed, or
// a 4-byte binary number (old files; a process id leaves its top byte zero,
// so the binary form never reads as digits). 0 when neither.
pid_t lockFileProcess(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[32];
  ssize_t size = 0;
  while (size < static_cast<ssize_t>(sizeof text)) {
    const ssize_t n = ::read(fd, text + size, sizeof text - static_cast<std::size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size += n;
  }
  ::close(fd);
  const std::string_view content(text, static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::size_t at = 0;
  while (at < content.size() && blank(content[at])) ++at;
  long long pid = 0;
  const std::size_t digitsFrom = at;
  while (at < content.size() && content[at] >= '0' && content[at] <= '9' && pid <= INT_MAX)
    pid = pid * 10 + (content[at++] - '0');
  const std::size_t digitsEnd = at;
  while (at < content.size() && blank(content[at])) ++at;
  if (digitsEnd > digitsFrom && at == content.size() && size < static_cast<ssize_t>(sizeof text))
    return pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
  if (size == 4) {
    std::int32_t binary = 0;
    std::memcpy(&binary, text, sizeof binary);
    return binary > 0 ? static_cast<pid_t>(binary) : 0;
  }
  return 0;
}

bool processAlive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

std::string baseName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A live process's UUCP lock file (LCK..<name>) marks the device as in use.
// The name is the base name of the path as given, of the device it leads to
// or of a serial/by-id or by-path link to that device; below /dev also the
// rest of the path with '_' for '/' ("pts_3", "serial_by-id_usb-..."), as
// minicom names it.
bool lockedByLockFile(const std::string& devicePath, const std::string& deviceFolder) {
  std::vector<std::string> names;
  auto add = [&names](std::string name) {
    if (!name.empty() && std::ranges::find(names, name) == names.end())
      names.push_back(std::move(name));
  };
  auto addNames = [&add](const std::string& path) {
    add(baseName(path));
    if (path.starts_with("/dev/")) {
      std::string below = path.substr(5);
      std::ranges::replace(below, '/', '_');
      add(std::move(below));
    }
  };
  addNames(devicePath);
  if (char* resolved = ::realpath(devicePath.c_str(), nullptr)) {
    addNames(resolved);
    std::free(resolved);
  }
  const NamedDevice device = NamedDevice::of(devicePath);
  for (const char* kind : {"by-id", "by-path"}) {
    const std::string links = deviceFolder + "/serial/" + kind;
    DIR* dir = ::opendir(links.c_str());
    if (dir == nullptr) continue;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || !NamedDevice::of(links + "/" + name).same(device))
        continue;
      add(name);
      add(std::string("serial_") + kind + "_" + name);
    }
    ::closedir(dir);
  }
  for (const std::string& folder : serialLockFolders()) {
    for (const std::string& name : names) {
      if (processAlive(lockFileProcess(folder + "/LCK.." + name))) return true;
    }
  }
  return false;
}

}  // namespace

std::string serialDeviceFolder() {
  std::string folder = "/dev";
  if (const char* value = std::getenv("VEXA_DEV_DIR"); value != nullptr && *value != '\0')
    folder = value;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::vector<std::string> serialLockFolders() {
  if (const char* value = std::getenv("VEXA_LOCK_DIR"); value != nullptr && *value != '\0') {
    std::string folder = value;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return {folder};
  }
  return {"/run/lock", "/var/lock"};
}

std::vector<std::string> serialDevicePaths(int count) {
  std::vector<std::string> paths;
  if (count < 1) return paths;
  const std::string folder = serialDeviceFolder();
  const std::map<int, std::string> fixed = fixedDevices();
  std::vector<NamedDevice> named;
  for (const auto& [number, path] : fixed) named.push_back(NamedDevice::of(path));
  auto isNamed = [&named](const std::string& path) {
    const NamedDevice candidate = NamedDevice::of(path);
    return std::ranges::any_of(named,
                               [&candidate](const NamedDevice& n) { return n.same(candidate); });
  };

  std::vector<std::string> found;
  for (const std::string& path : presentDevices(folder))
    if (!isNamed(path)) found.push_back(path);
  std::size_t nextFound = 0;
  int nextS = 2;
  auto nextDevice = [&]() -> std::string {
    if (nextFound < found.size()) return found[nextFound++];
    for (;; ++nextS) {
      std::string path = folder + "/ttyS" + std::to_string(nextS);
      if (!isNamed(path)) {
        ++nextS;
        return path;
      }
    }
  };
  for (int n = 1; n <= count; ++n) {
    if (const auto it = fixed.find(n); it != fixed.end()) {
      paths.push_back(it->second);
    } else if (n <= 2) {
      paths.push_back(folder + "/ttyS" + std::to_string(n - 1));
    } else {
      paths.push_back(nextDevice());
    }
  }
  return paths;
}

std::string serialDevicePath(int portNumber) {
  if (portNumber < 1) return {};
  return serialDevicePaths(portNumber).back();
}

SerialRefusalReason explainOpenFailure(const std::string& devicePath, int error) {
  SerialRefusalReason reason;
  switch (error) {
    case EACCES:
    case EPERM: {
      reason.kind = SerialRefusal::NoPermission;
      struct stat info {};
      constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;
      if (!devicePath.empty() && ::stat(devicePath.c_str(), &info) == 0 &&
          (info.st_mode & kGroupReadWrite) == kGroupReadWrite)
        reason.group = groupName(info.st_gid);
      break;
    }
    case EBUSY: reason.kind = SerialRefusal::Busy; break;
    case ENOENT: reason.kind = SerialRefusal::Missing; break;
    case EIO: reason.kind = SerialRefusal::NoResponse; break;
    default: break;
  }
  return reason;
}

termios LineSettings::attributes() const {
  static_assert(sizeof(termios) <= sizeof attributes_, "LineSettings cannot hold termios");
  termios t;
  std::memcpy(&t, attributes_, sizeof t);
  return t;
}

void LineSettings::setAttributes(const termios& t) { std::memcpy(attributes_, &t, sizeof t); }

bool LineSettings::isSupportedBaud(std::uint32_t baud) {
  speed_t speed;
  return speedOf(baud, speed);
}

bool LineSettings::setRaw8N1(std::uint32_t baud) {
  speed_t speed;
  if (!speedOf(baud, speed)) return false;
  termios t = attributes();
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY | INPCK | IGNPAR);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  setAttributes(t);
  return true;
}

std::uint32_t LineSettings::baud() const {
  const termios t = attributes();
  const speed_t speed = cfgetospeed(&t);
  for (const SpeedEntry& entry : kSpeeds) {
    if (entry.speed == speed) return entry.baud;
  }
  return 0;
}

SerialPort::SerialPort() : cancel_(std::make_unique<CancelSignal>()) {}

SerialPort::~SerialPort() { close(); }

SerialPort::SerialPort(SerialPort&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      owned_(other.owned_),
      attachedFlags_(std::exchange(other.attachedFlags_, -1)),
      path_(std::move(other.path_)),
      timeouts_(other.timeouts_),
      baud_(other.baud_),
      lastError_(other.lastError_),
      cancel_(std::move(other.cancel_)) {}

SerialPort& SerialPort::operator=(SerialPort&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    owned_ = other.owned_;
    attachedFlags_ = std::exchange(other.attachedFlags_, -1);
    path_ = std::move(other.path_);
    timeouts_ = other.timeouts_;
    baud_ = other.baud_;
    lastError_ = other.lastError_;
    // Both keep a signal: a thread may still hold this one's.
    std::swap(cancel_, other.cancel_);
  }
  return *this;
}

void SerialPort::cancel() {
  if (cancel_) cancel_->raise();
}

void SerialPort::resetCancel() {
  if (cancel_) cancel_->reset();
}

bool SerialPort::cancelRequested() const { return cancel_ && cancel_->isRaised(); }

// Waits for the port's event or a cancel, whichever comes first; the result
// of poll() with the port's events in port.
int SerialPort::waitFor(pollfd& port, int timeoutMs) const {
  pollfd fds[2] = {port, {cancel_ ? cancel_->descriptor() : -1, POLLIN, 0}};
  const int ready = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeoutMs);
  port.revents = fds[0].revents;
  return ready;
}

bool SerialPort::fail(int error) {
  lastError_ = error;
  return false;
}

bool SerialPort::open(const std::string& devicePath) {
  close();
  if (devicePath.empty()) return fail(ENOENT);
  // Checked before the open: opening a real port raises its modem lines.
  if (::access(devicePath.c_str(), F_OK) == 0 && lockedByLockFile(devicePath, serialDeviceFolder()))
    return fail(EBUSY);
  const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  // A privileged caller gets past another holder's claim; the claim is
  // checked here so that it holds for everyone.
  int claimed = 0;
  if (::ioctl(fd, TIOCGEXCL, &claimed) == 0 && claimed != 0) {
    ::close(fd);
    return fail(EBUSY);
  }
  // Terminal programs hold their port with flock; ours is held the same way
  // while open. A file system without flock leaves only the claim.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    ::close(fd);
    return fail(EBUSY);
  }
  if (::ioctl(fd, TIOCEXCL) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(error);
  }
  fd_ = fd;
  owned_ = true;
  path_ = devicePath;
  baud_ = 0;
  lastError_ = 0;
  // Stale input from before the open is not an answer to anything we send.
  // Output is left alone: on a pseudo-terminal, flushing it would discard
  // what an earlier user wrote just before closing.
  ::tcflush(fd_, TCIFLUSH);
  return true;
}

bool SerialPort::attach(int descriptor) {
  close();
  const int flags = descriptor >= 0 ? ::fcntl(descriptor, F_GETFL) : -1;
  if (flags < 0) return fail(EBADF);
  // Reads and writes wait through poll() with their deadlines, never in read().
  // The flags belong to the owner's open file: they are given back on close.
  if ((flags & O_NONBLOCK) == 0) {
    if (::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) != 0) return fail(errno);
    attachedFlags_ = flags;
  }
  fd_ = descriptor;
  owned_ = false;
  path_.clear();
  baud_ = 0;
  lastError_ = 0;
  return true;
}

void SerialPort::close() {
  if (fd_ < 0) return;
  if (owned_) {
    // The claim lives in the device, not in our descriptor: without releasing
    // it, nobody could open the device again while another descriptor is open.
    ::ioctl(fd_, TIOCNXCL);
    // A child forked meanwhile may share the open file; the lock goes anyway.
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  } else if (attachedFlags_ >= 0) {
    ::fcntl(fd_, F_SETFL, attachedFlags_);
  }
  fd_ = -1;
  attachedFlags_ = -1;
  owned_ = false;
  baud_ = 0;
}

bool SerialPort::getLine(LineSettings& settings) {
  if (fd_ < 0) return fail(EBADF);
  termios t;
  if (::tcgetattr(fd_, &t) != 0) return fail(errno);
  settings.setAttributes(t);
  return true;
}

bool SerialPort::setLine(const LineSettings& settings) {
  if (fd_ < 0) return fail(EBADF);
  if (settings.baud() == 0) return fail(EINVAL);
  const termios t = settings.attributes();
  if (::tcsetattr(fd_, TCSANOW, &t) != 0) return fail(errno);
  baud_ = settings.baud();
  return true;
}

bool SerialPort::configure(std::uint32_t baud) {
  LineSettings settings;
  if (!getLine(settings)) return false;
  if (!settings.setRaw8N1(baud)) return fail(EINVAL);
  return setLine(settings);
}

IoResult SerialPort::read(void* buffer, std::size_t count) {
  IoResult result;
  if (fd_ < 0) {
    result.error = lastError_ = EBADF;
    return result;
  }
  if (count == 0) return result;
  auto* bytes = static_cast<unsigned char*>(buffer);
  const SerialTimeouts& t = timeouts_;
  const bool hasTotal = t.readTotalMultiplierMs != 0 || t.readTotalConstantMs != 0;
  const auto start = Clock::now();
  const auto totalDeadline =
      start + Milliseconds(static_cast<std::uint64_t>(t.readTotalMultiplierMs) * count +
                           t.readTotalConstantMs);
  const auto interval = Milliseconds(t.readIntervalMs);
  auto lastByte = start;

  while (result.count < count) {
    if (cancelRequested()) {
      result.error = lastError_ = ECANCELED;
      return result;
    }
    const ssize_t n = ::read(fd_, bytes + result.count, count - result.count);
    if (n > 0) {
      result.count += static_cast<std::size_t>(n);
      lastByte = Clock::now();
      continue;
    }
    if (n == 0) {
      // Either nothing is waiting (no minimum count set) or the other side hung up.
      pollfd pfd{fd_, POLLIN, 0};
      if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR)) != 0) {
        result.error = lastError_ = EIO;
        return result;
      }
    } else if (errno == EINTR) {
      continue;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
      result.error = lastError_ = errno;
      return result;
    }
    // Nothing waiting: wait for the next byte until the nearest deadline.
    Clock::time_point deadline;
    if (result.count > 0 && t.readIntervalMs != 0) {
      deadline = lastByte + interval;
      if (hasTotal && totalDeadline < deadline) deadline = totalDeadline;
    } else if (hasTotal) {
      deadline = totalDeadline;
    } else {
      deadline = (result.count == 0) ? start + interval : start;
    }
    const int waitMs = millisecondsUntil(deadline);
    if (waitMs == 0) break;
    pollfd pfd{fd_, POLLIN, 0};
    const int ready = waitFor(pfd, waitMs);
    if (ready < 0) {
      if (errno == EINTR) continue;
      result.error = lastError_ = errno;
      return result;
    }
    if (ready == 0) continue;  // the deadline check above ends the loop
    if ((pfd.revents & POLLNVAL) != 0) {
      result.error = lastError_ = EBADF;
      return result;
    }
    if ((pfd.revents & POLLIN) == 0 && (pfd.revents & (POLLHUP | POLLERR)) != 0) {
      result.error = lastError_ = EIO;
      return result;
    }
  }
  return result;
}

IoResult SerialPort::write(const void* data, std::size_t count) {
  IoResult result;
  if (fd_ < 0) {
    result.error = lastError_ = EBADF;
    return result;
  }
  const auto* bytes = static_cast<const unsigned char*>(data);
  const SerialTimeouts& t = timeouts_;
  std::uint64_t limitMs;
  if (t.writeTotalMultiplierMs != 0 || t.writeTotalConstantMs != 0) {
    limitMs = static_cast<std::uint64_t>(t.writeTotalMultiplierMs) * count + t.writeTotalConstantMs;
  } else {
    // Ten bit times per byte (start, eight data, stop) at the line speed.
    const std::uint64_t baud = baud_ != 0 ? baud_ : 9600;
    limitMs = (static_cast<std::uint64_t>(count) * 10 * 1000 + baud - 1) / baud + 1000;
  }
  const auto deadline = Clock::now() + Milliseconds(limitMs);

  while (result.count < count) {
    if (cancelRequested()) {
      result.error = lastError_ = ECANCELED;
      return result;
    }
    const ssize_t n = ::write(fd_, bytes + result.count, count - result.count);
    if (n > 0) {
      result.count += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      result.error = lastError_ = errno;
      return result;
    }
    const int waitMs = millisecondsUntil(deadline);
    if (waitMs == 0) {
      result.error = lastError_ = ETIMEDOUT;
      return result;
    }
    pollfd pfd{fd_, POLLOUT, 0};
    const int ready = waitFor(pfd, waitMs);
    if (ready < 0 && errno != EINTR) {
      result.error = lastError_ = errno;
      return result;
    }
    if (ready > 0 && (pfd.revents & POLLOUT) == 0 &&
        (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      result.error = lastError_ = EIO;
      return result;
    }
  }
  return result;
}

bool SerialPort::drain() {
  if (fd_ < 0) return fail(EBADF);
  while (::tcdrain(fd_) != 0) {
    if (errno != EINTR) return fail(errno);
  }
  return true;
}

bool SerialPort::discardInput() {
  if (fd_ < 0) return fail(EBADF);
  if (::tcflush(fd_, TCIFLUSH) != 0) return fail(errno);
  return true;
}

IoResult SerialPort::skipUntilQuiet(std::size_t limit) {
  IoResult result;
  unsigned char byte;
  while (result.count < limit) {
    const IoResult r = read(&byte, 1);
    if (!r.ok()) {
      result.error = r.error;
      break;
    }
    if (r.count == 0) break;
    ++result.count;
  }
  return result;
}

bool SerialPort::setModemLines(bool dtr, bool rts) {
  if (fd_ < 0) return fail(EBADF);
  const int raise = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
  const int drop = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
  if (raise != 0 && ::ioctl(fd_, TIOCMBIS, &raise) != 0) return fail(errno);
  if (drop != 0 && ::ioctl(fd_, TIOCMBIC, &drop) != 0) return fail(errno);
  return true;
}

}  // namespace vexa::platform
