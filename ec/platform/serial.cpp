#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/profile.h"
#include "platform/text.h"

namespace platform {

namespace {
std::string g_portProfile;

long long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

speed_t SpeedOf(int baud) {
  switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return 0;
  }
}
}  // namespace

void SerialPort::SetPortProfile(const std::string& profilePath) { g_portProfile = profilePath; }

std::string SerialPort::DevicePathFor(int n) {
  std::string key = Format("COM%d", n);
  if (!g_portProfile.empty()) {
    std::string dev = Profile(g_portProfile).GetString("Ports", key, "");
    if (!dev.empty()) return dev;
  }
  std::string env = "QEV_" + key;
  if (const char* v = std::getenv(env.c_str()); v && *v) return v;
  return Format("/dev/ttyUSB%d", n - 1);
}

bool SerialPort::Open(const std::string& device) {
  Close();
  failed_ = false;
  inUse_ = false;
  error_.clear();
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error_ = std::strerror(errno);
    return false;
  }
  if (!isatty(fd)) {
    ::close(fd);
    error_ = "not a serial device";
    return false;
  }
  // The port is this program's alone while it is open: a second program on the same
  // line would mix its commands into a running experiment.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    inUse_ = errno == EWOULDBLOCK;
    error_ = inUse_ ? "in use by another program" : std::strerror(errno);
    ::close(fd);
    return false;
  }
  fd_ = fd;
  device_ = device;
  expiredWaitMs_ = 0;
  deviceReads_ = 0;
  rpos_ = rend_ = 0;
  return true;
}

void SerialPort::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  baud_ = 0;
  rpos_ = rend_ = 0;
  device_.clear();
}

bool SerialPort::Configure(int baud) {
  if (fd_ < 0) return false;
  speed_t sp = SpeedOf(baud);
  if (sp == 0) return false;
  termios t;
  if (tcgetattr(fd_, &t) != 0) return false;
  cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, sp);
  cfsetospeed(&t, sp);
  if (tcsetattr(fd_, TCSANOW, &t) != 0) return false;
  baud_ = baud;
  return true;
}

int SerialPort::QueuedBytes() const {
  if (fd_ < 0) return 0;
  int n = 0;
  if (ioctl(fd_, FIONREAD, &n) != 0) n = 0;
  return Buffered() + n;
}

void SerialPort::Purge() {
  if (fd_ < 0) return;
  rpos_ = rend_ = 0;
  tcflush(fd_, TCIOFLUSH);
  // A pseudo-terminal may still hold bytes in flight: read off whatever is there now.
  std::uint8_t buf[256];
  while (::read(fd_, buf, sizeof buf) > 0) {
  }
}

int SerialPort::ReadAvailable(std::uint8_t* buf, int max) {
  if (fd_ < 0 || max <= 0) return fd_ < 0 ? -1 : 0;
  if (Buffered() == 0) {
    const int r = Fill();
    if (r <= 0) return r;
  }
  const int n = std::min(max, Buffered());
  std::memcpy(buf, rbuf_ + rpos_, static_cast<size_t>(n));
  rpos_ += n;
  return n;
}

int SerialPort::Fill() {
  rpos_ = rend_ = 0;
  ++deviceReads_;
  ssize_t n = ::read(fd_, rbuf_, sizeof rbuf_);
  if (n > 0) {
    rend_ = static_cast<int>(n);
    return rend_;
  }
  if (n == 0) {
    // End of file on a terminal: the other side hung up. A poll tells it apart from "nothing yet".
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR))) {
      failed_ = true;
      error_ = "the instrument hung up";
      return -1;
    }
    return 0;
  }
  if (errno == EAGAIN || errno == EINTR) return 0;
  failed_ = true;
  error_ = std::strerror(errno);
  return -1;
}

int SerialPort::MinimumWaitMs() {
  static const int ms = [] {
    const char* v = std::getenv("QEV_MIN_WAIT_MS");
    if (!v || !*v) return 0;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return (*end == '\0' && n > 0 && n <= 60000) ? static_cast<int>(n) : 0;
  }();
  return ms;
}

bool SerialPort::ReadExact(std::uint8_t* buf, int n, int timeoutMs, int* got) {
  if (timeoutMs > 0 && timeoutMs < MinimumWaitMs()) timeoutMs = MinimumWaitMs();
  int have = 0;
  long long deadline = NowMs() + timeoutMs;
  while (have < n) {
    int r = ReadAvailable(buf + have, n - have);
    if (r < 0) break;
    if (r > 0) {
      have += r;
      continue;
    }
    long long left = deadline - NowMs();
    if (left <= 0) {
      expiredWaitMs_ += timeoutMs;
      break;
    }
    pollfd p{fd_, POLLIN, 0};
    int pr = poll(&p, 1, static_cast<int>(left < 20 ? left : 20));
    if (pr > 0 && (p.revents & (POLLHUP | POLLERR)) && !(p.revents & POLLIN)) {
      failed_ = true;
      error_ = "the instrument hung up";
      break;
    }
  }
  if (got) *got = have;
  return have == n;
}

bool SerialPort::Write(const std::uint8_t* buf, int n) {
  if (fd_ < 0) return false;
  int done = 0;
  long long deadline = NowMs() + 110;
  while (done < n) {
    ssize_t w = ::write(fd_, buf + done, static_cast<size_t>(n - done));
    if (w > 0) {
      done += static_cast<int>(w);
      continue;
    }
    if (w < 0 && errno != EAGAIN && errno != EINTR) {
      failed_ = true;
      error_ = std::strerror(errno);
      return false;
    }
    if (NowMs() >= deadline) {
      error_ = "write timed out";
      return false;
    }
    pollfd p{fd_, POLLOUT, 0};
    poll(&p, 1, 5);
  }
  return true;
}

void SerialPort::Drain() {
  if (fd_ >= 0) tcdrain(fd_);
}

SerialPort& ThePort() {
  static SerialPort port;
  return port;
}

}  // namespace platform
