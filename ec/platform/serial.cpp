#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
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
bool g_useReader = true;
int g_inputBufferBytes = SerialPort::kInputBufferBytes;

long long NowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}
long long NowMs() { return NowUs() / 1000; }

// The line time of n bytes at baud (ten bits a byte: start, eight data bits, stop), in us.
long long LineUs(long long n, int baud) { return baud > 0 ? n * 10 * 1000000 / baud : 0; }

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

SerialPort::SerialPort()
    : inputFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SerialPort::~SerialPort() {
  Close();
  if (inputFd_ >= 0) ::close(inputFd_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void SerialPort::UseReader(bool on, int bufferBytes) {
  g_useReader = on;
  g_inputBufferBytes = std::max(bufferBytes, 1);
}

bool SerialPort::Open(const std::string& device) {
  Close();
  inUse_ = false;
  {
    std::lock_guard<std::mutex> lock(mu_);
    failed_ = false;
    lostBytes_ = 0;
    deviceReads_ = 0;
    bytesRead_ = 0;
    lastBytesMs_ = NowMs();
    error_.clear();
    SignalLocked();
  }
  auto refuse = [&](std::string why) {
    std::lock_guard<std::mutex> lock(mu_);
    error_ = std::move(why);
    return false;
  };
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return refuse(std::strerror(errno));
  if (!isatty(fd)) {
    ::close(fd);
    return refuse("not a serial device");
  }
  // The port is this program's alone while it is open: a second program on the same
  // line would mix its commands into a running experiment.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    inUse_ = errno == EWOULDBLOCK;
    std::string why = inUse_ ? "in use by another program" : std::strerror(errno);
    ::close(fd);
    return refuse(why);
  }
  fd_ = fd;
  device_ = device;
  expiredWaitMs_ = 0;
  lineFreeUs_ = 0;
  if (buf_.size() != static_cast<std::size_t>(g_inputBufferBytes)) buf_.assign(static_cast<std::size_t>(g_inputBufferBytes), 0);
  if (g_useReader && inputFd_ >= 0 && wakeFd_ >= 0) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      readerRunning_ = true;
    }
    reader_ = std::thread([this] { ReaderLoop(); });
  }
  return true;
}

void SerialPort::StopReader() {
  if (!reader_.joinable()) return;
  closing_ = true;
  const std::uint64_t one = 1;
  (void)!::write(wakeFd_, &one, sizeof one);
  reader_.join();
  closing_ = false;
  std::uint64_t v;
  (void)!::read(wakeFd_, &v, sizeof v);
}

void SerialPort::Close() {
  StopReader();
  baud_ = 0;
  device_.clear();
  std::lock_guard<std::mutex> lock(mu_);
  if (const int fd = fd_.exchange(-1); fd >= 0) ::close(fd);
  head_ = count_ = 0;
  SignalLocked();
}

void SerialPort::ReaderLoop() {
  pthread_setname_np(pthread_self(), "qev-port");
  bool batching = false;
  for (;;) {
    // A silent line is waited on until a byte comes, which is taken at once. While the line
    // streams, the reader sleeps kBatchMs before each read instead: it, and the user-interface
    // thread it wakes, wake once a batch rather than for every few bytes. Close, and a write of
    // the program (see Write), end the sleep at once.
    pollfd p[2] = {{wakeFd_, POLLIN, 0}, {fd_, POLLIN, 0}};
    const int r = batching ? poll(p, 1, kBatchMs) : poll(p, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r > 0 && p[0].revents) {
      if (closing_) break;
      std::uint64_t v;
      (void)!::read(wakeFd_, &v, sizeof v);
    }
    std::lock_guard<std::mutex> lock(mu_);
    if (r < 0) {
      FailLocked(std::strerror(errno));
      break;
    }
    const int n = FillLocked();
    if (n < 0) break;
    // Woken for nothing to read: the device hung up (a terminal whose other side closed), or the
    // user-interface thread took the bytes first (see ReadAvailable).
    if (n == 0 && !batching && (p[1].revents & (POLLHUP | POLLERR | POLLNVAL))) {
      FailLocked("the instrument hung up");
      break;
    }
    batching = batching_ = n > 0 && burst_ >= kBurstBytes;
  }
  std::lock_guard<std::mutex> lock(mu_);
  batching_ = false;
  readerRunning_ = false;
}

bool SerialPort::Reading() const {
  std::lock_guard<std::mutex> lock(mu_);
  return readerRunning_;
}

void SerialPort::FailLocked(const std::string& why) {
  if (!failed_) error_ = why;
  failed_ = true;
  SignalLocked();
}

void SerialPort::SignalLocked() {
  const bool waiting = count_ > 0 || failed_ || lostBytes_ > 0;
  if (waiting == signalled_ || inputFd_ < 0) return;
  std::uint64_t v = 1;
  if (waiting) (void)!::write(inputFd_, &v, sizeof v);
  else (void)!::read(inputFd_, &v, sizeof v);
  signalled_ = waiting;
}

int SerialPort::FillLocked() {
  ++deviceReads_;
  const std::size_t cap = buf_.size();
  int total = 0;
  for (;;) {
    const std::size_t tail = cap ? (head_ + count_) % cap : 0;
    const std::size_t space = lostBytes_ > 0 ? 0 : std::min(cap - count_, cap - tail);
    std::uint8_t spill[4096];
    const std::size_t asked = space > 0 ? space : sizeof spill;
    const ssize_t n = ::read(fd_, space > 0 ? buf_.data() + tail : spill, asked);
    if (n > 0) {
      // Once a byte is lost every byte after it is too: the ones kept would be read out of place.
      if (space > 0) count_ += static_cast<std::size_t>(n);
      else lostBytes_ += n;
      total += static_cast<int>(n);
      bytesRead_ += n;
      // A read that filled the ring up to its end may leave bytes for its start (bytes beyond a
      // full buffer are left to the next read, which loses them).
      if (space > 0 && static_cast<std::size_t>(n) == asked && count_ < cap) continue;
      break;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      FailLocked(std::strerror(errno));
      return -1;
    }
    if (n == 0 && total == 0) {
      // End of file on a terminal: the other side hung up. A poll tells it apart from "nothing yet".
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR))) {
        FailLocked("the instrument hung up");
        return -1;
      }
    }
    break;
  }
  if (total > 0) {
    // A burst: bytes that came without a silence of two batches between them.
    const long long now = NowMs();
    if (now - lastBytesMs_ > 2 * kBatchMs) burst_ = 0;
    burst_ += total;
    lastBytesMs_ = now;
    SignalLocked();
  }
  return total;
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
  std::lock_guard<std::mutex> lock(mu_);
  int n = 0;
  if (ioctl(fd_, FIONREAD, &n) != 0) n = 0;
  return static_cast<int>(count_) + n;
}

int SerialPort::Buffered() const {
  std::lock_guard<std::mutex> lock(mu_);
  return static_cast<int>(count_);
}

bool SerialPort::Batching() const {
  std::lock_guard<std::mutex> lock(mu_);
  return batching_;
}

long long SerialPort::DeviceReads() const {
  std::lock_guard<std::mutex> lock(mu_);
  return deviceReads_;
}

long long SerialPort::BytesRead() const {
  std::lock_guard<std::mutex> lock(mu_);
  return bytesRead_;
}

bool SerialPort::Failed() const {
  // A failure is seen after the bytes that came before it.
  std::lock_guard<std::mutex> lock(mu_);
  return (failed_ || lostBytes_ > 0) && count_ == 0;
}

bool SerialPort::InputLost() const {
  std::lock_guard<std::mutex> lock(mu_);
  return lostBytes_ > 0;
}

std::string SerialPort::LastError() const {
  std::lock_guard<std::mutex> lock(mu_);
  if (lostBytes_ > 0 && count_ == 0 && !failed_)
    return Format("bytes from the instrument were lost: the port's input buffer (%d bytes) was full",
                  static_cast<int>(buf_.size()));
  return error_;
}

int SerialPort::InputFd() const {
  if (fd_ < 0) return -1;
  return reader_.joinable() ? inputFd_ : fd_.load();
}

void SerialPort::AwaitInput(int ms) const {
  // Input, a hang-up or the end of the wait: the read that follows tells which.
  pollfd p{InputFd(), POLLIN, 0};
  (void)poll(&p, p.fd >= 0 ? 1 : 0, ms);
}

void SerialPort::Purge() {
  if (fd_ < 0) return;
  std::lock_guard<std::mutex> lock(mu_);
  // Input only: a byte the program has just written (the stop bytes before the purge that ends
  // a run) must still reach the instrument.
  tcflush(fd_, TCIFLUSH);
  // A pseudo-terminal may still hold bytes in flight: read off whatever is there now.
  std::uint8_t buf[256];
  while (::read(fd_, buf, sizeof buf) > 0) {
  }
  head_ = count_ = 0;
  lostBytes_ = 0;
  SignalLocked();
}

void SerialPort::TakeHeldLocked() {
  if (count_ > 0 || failed_ || lostBytes_ > 0) return;
  // With the reader, only when the device holds bytes: a terminal's read that finds none waits
  // for the terminal's own work, a sleep and a wake-up of the thread.
  int held = 1;
  if (reader_.joinable() && ioctl(fd_, FIONREAD, &held) != 0) held = 0;
  if (held > 0) FillLocked();
}

long long SerialPort::SilentMs() const {
  std::lock_guard<std::mutex> lock(mu_);
  return std::max(0LL, NowMs() - lastBytesMs_);
}

int SerialPort::Ready() {
  if (fd_ < 0) return 0;
  std::lock_guard<std::mutex> lock(mu_);
  TakeHeldLocked();
  return static_cast<int>(count_);
}

int SerialPort::ReadAvailable(std::uint8_t* buf, int max) {
  if (fd_ < 0 || max <= 0) return fd_ < 0 ? -1 : 0;
  std::lock_guard<std::mutex> lock(mu_);
  TakeHeldLocked();
  if (count_ == 0) return failed_ || lostBytes_ > 0 ? -1 : 0;
  const std::size_t cap = buf_.size();
  const std::size_t n = std::min(static_cast<std::size_t>(max), count_);
  const std::size_t first = std::min(n, cap - head_);
  std::memcpy(buf, buf_.data() + head_, first);
  std::memcpy(buf + first, buf_.data(), n - first);
  head_ = (head_ + n) % cap;
  count_ -= n;
  SignalLocked();
  return static_cast<int>(n);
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
    AwaitInput(static_cast<int>(left));
  }
  if (got) *got = have;
  return have == n;
}

bool SerialPort::WriteByteCounted(std::uint8_t b, int* waiting) {
  *waiting = 0;
  if (fd_ < 0) return false;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // A read that finds nothing waits for what the terminal still has on its way: read until none
    // comes, so that the count holds whatever the instrument sent before this moment.
    while (lostBytes_ == 0 && FillLocked() > 0) {
    }
    int held = 0;
    if (ioctl(fd_, FIONREAD, &held) != 0) held = 0;
    *waiting = static_cast<int>(count_) + std::max(0, held);
  }
  return Write(&b, 1);
}

bool SerialPort::Write(const std::uint8_t* buf, int n) {
  if (fd_ < 0) return false;
  {
    // The program talks to the instrument: what comes next is an answer, taken as it comes (an
    // exchange in the middle of a stream is not held back a batch at each turn).
    std::lock_guard<std::mutex> lock(mu_);
    burst_ = 0;
    if (batching_) {
      batching_ = false;
      const std::uint64_t one = 1;
      (void)!::write(wakeFd_, &one, sizeof one);
    }
  }
  int done = 0;
  long long deadline = NowMs() + 110;
  while (done < n) {
    ssize_t w = ::write(fd_, buf + done, static_cast<size_t>(n - done));
    if (w > 0) {
      done += static_cast<int>(w);
      continue;
    }
    if (w < 0 && errno != EAGAIN && errno != EINTR) {
      std::lock_guard<std::mutex> lock(mu_);
      FailLocked(std::strerror(errno));
      return false;
    }
    if (NowMs() >= deadline) {
      std::lock_guard<std::mutex> lock(mu_);
      error_ = "write timed out";
      return false;
    }
    pollfd p{fd_, POLLOUT, 0};
    poll(&p, 1, 5);
  }
  lineFreeUs_ = std::max(lineFreeUs_, NowUs()) + LineUs(n, baud_);
  return true;
}

void SerialPort::Drain() {
  if (fd_ >= 0) tcdrain(fd_);
}

int SerialPort::UnsentMs() const {
  if (fd_ < 0) return 0;
  int queued = 0;
  if (::ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued < 0) queued = 0;
  const long long us = std::max(lineFreeUs_ - NowUs(), LineUs(queued, baud_));
  return us > 0 ? static_cast<int>(std::min<long long>((us + 999) / 1000, 600000)) : 0;
}

SerialPort& ThePort() {
  static SerialPort port;
  return port;
}

}  // namespace platform
