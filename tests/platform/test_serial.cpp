#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/serial.h"
#include "support/wait.h"

using platform::SerialPort;

namespace {
struct Pty {
  int master = -1;
  std::string slave;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    slave = ptsname(master);
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
};
}  // namespace

TEST(SerialPort, DevicePathOfComN) {
  unsetenv("QEV_COM3");
  SerialPort::SetPortProfile("");
  EXPECT_EQ(SerialPort::DevicePathFor(3), "/dev/ttyUSB2");
  setenv("QEV_COM3", "/dev/pts/99", 1);
  EXPECT_EQ(SerialPort::DevicePathFor(3), "/dev/pts/99");
  unsetenv("QEV_COM3");
}

TEST(SerialPort, BytesRoundTripOverAPseudoTerminalAndReadsAreBounded) {
  Pty pty;
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.slave));
  ASSERT_TRUE(port.Configure(19200));
  EXPECT_FALSE(port.Configure(12345));
  const unsigned char out[] = {0x01, 0x00, 0xFF, 0x11};
  ASSERT_TRUE(port.Write(out, 4));
  unsigned char in[4] = {};
  ASSERT_EQ(read(pty.master, in, 4), 4);
  EXPECT_EQ(0, memcmp(in, out, 4));
  ASSERT_EQ(write(pty.master, "\x05\x06", 2), 2);
  EXPECT_TRUE(WaitUntil([&] { return port.QueuedBytes() == 2; }));
  unsigned char got[3] = {};
  int n = 0;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(port.ReadExact(got, 3, 200, &n));  // only two bytes come: a bounded wait
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(n, 2);
  EXPECT_GE(ms, 150);
  EXPECT_LT(ms, 2000);
  ASSERT_EQ(write(pty.master, "\x07", 1), 1);
  ASSERT_TRUE(WaitUntil([&] { return port.QueuedBytes() == 1; }));
  port.Purge();
  EXPECT_EQ(port.QueuedBytes(), 0);
}

TEST(SerialPort, HangUpIsAFailureNotAHang) {
  auto* pty = new Pty;
  SerialPort port;
  ASSERT_TRUE(port.Open(pty->slave));
  port.Configure(115200);
  delete pty;  // the instrument goes away
  unsigned char b;
  EXPECT_FALSE(port.ReadExact(&b, 1, 3000));
  EXPECT_TRUE(port.Failed());
  EXPECT_FALSE(port.Open("/nonexistent/tty"));
  EXPECT_FALSE(port.Open("/dev/null"));  // not a serial device
}

TEST(SerialPort, OneOpenerAtATime) {
  Pty pty;
  SerialPort first, second;
  ASSERT_TRUE(first.Open(pty.slave));
  EXPECT_FALSE(second.Open(pty.slave));
  EXPECT_EQ(second.LastError(), "in use by another program");
  EXPECT_FALSE(second.IsOpen());
  first.Close();
  EXPECT_TRUE(second.Open(pty.slave));
}

namespace {
// A port on a fresh pseudo-terminal holding `bytes` (all of them queued before the test reads).
struct FedPort {
  Pty pty;
  SerialPort port;
  explicit FedPort(const std::vector<unsigned char>& bytes) {
    EXPECT_TRUE(port.Open(pty.slave));
    EXPECT_TRUE(port.Configure(19200));
    if (!bytes.empty()) EXPECT_EQ(write(pty.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The reader takes them into the port's buffer, and its batches after a burst end (the batch
    // that finds nothing new), so that every device read the test counts is the test's own.
    EXPECT_TRUE(WaitUntil([&] { return port.Buffered() == static_cast<int>(bytes.size()) && !port.Batching(); }));
  }
  int ReadOne() {
    unsigned char b = 0;
    const int n = port.ReadAvailable(&b, 1);
    return n == 1 ? b : n == 0 ? -1 : -2;
  }
};
std::vector<unsigned char> Ramp(int n) {
  std::vector<unsigned char> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7 + 1);
  return v;
}
}  // namespace

TEST(SerialPort, ByteAtATimeReadsTakeWhatTheDeviceHoldsInOneCall) {
  // A streaming instrument read a byte at a time: every queued byte comes out in order, from
  // the port's buffer, where the reader took them: the byte-at-a-time reads make no read of the
  // device.
  const std::vector<unsigned char> bytes = Ramp(1000);
  FedPort f(bytes);
  const long long reads = f.port.DeviceReads();
  for (size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_EQ(f.ReadOne(), bytes[i]) << "byte " << i;
    EXPECT_EQ(f.port.QueuedBytes(), static_cast<int>(bytes.size() - i - 1));
  }
  EXPECT_EQ(f.port.DeviceReads() - reads, 0);
  EXPECT_EQ(f.ReadOne(), -1);  // nothing more: not a failure
  EXPECT_FALSE(f.port.Failed());
}

TEST(SerialPort, BytesTakenFromTheDeviceStillCountForWaitsPurgeAndHangUp) {
  // Each case takes one of five queued bytes first, so that four wait in the port's
  // buffer rather than in the device, then acts.
  struct Case {
    const char* name;
    int asked;  // ReadExact's count (0: none)
    int more;   // bytes the instrument sends after the first read
    bool purge, hangUp;
    bool whole;        // ReadExact's result
    int got;           // bytes it delivered
    int expiredWaits;  // waits that ran out
    int queuedAfter;   // QueuedBytes at the end
  };
  const Case cases[] = {
      {"served from the buffer, no wait", 4, 0, false, false, true, 4, 0, 0},
      {"the buffer, then the device", 6, 2, false, false, true, 6, 0, 0},
      {"short of bytes: one wait runs out", 6, 0, false, false, false, 4, 1, 0},
      {"purge drops the buffered bytes too", 1, 0, true, false, false, 0, 1, 0},
      {"bytes read before a hang-up are delivered, then the failure", 6, 0, false, true, false, 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<unsigned char> bytes = Ramp(5);
    FedPort f(bytes);
    ASSERT_EQ(f.ReadOne(), bytes[0]);
    EXPECT_EQ(f.port.Buffered(), 4);
    EXPECT_EQ(f.port.QueuedBytes(), 4);
    if (c.more) {
      const std::vector<unsigned char> tail = {0xA1, 0xA2};
      ASSERT_EQ(write(f.pty.master, tail.data(), tail.size()), 2);
      ASSERT_TRUE(WaitUntil([&] { return f.port.QueuedBytes() == 6; }));
    }
    if (c.purge) f.port.Purge();
    if (c.hangUp) close(f.pty.master), f.pty.master = -1;
    const long long waited = f.port.ExpiredWaitMs();
    unsigned char got[8] = {};
    int n = -1;
    EXPECT_EQ(f.port.ReadExact(got, c.asked, 100, &n), c.whole);
    EXPECT_EQ(n, c.got);
    for (int i = 0; i < std::min(n, 4); ++i) EXPECT_EQ(got[i], bytes[static_cast<size_t>(i + 1)]);
    if (n == 6) EXPECT_EQ(got[5], 0xA2);
    EXPECT_EQ(f.port.ExpiredWaitMs() - waited, c.expiredWaits * std::max(100, SerialPort::MinimumWaitMs()));
    EXPECT_EQ(f.port.Failed(), c.hangUp);
    if (!c.hangUp) EXPECT_EQ(f.port.QueuedBytes(), c.queuedAfter);
  }
}

namespace {
// Writes all of bytes into the terminal's instrument side as fast as the terminal takes them
// (a writer that never waits for the program); false when it stopped taking them for good.
bool Stream(int master, const std::vector<unsigned char>& bytes) {
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  std::size_t done = 0;
  const bool all = WaitUntil([&] {
    const ssize_t w = write(master, bytes.data() + done, std::min<std::size_t>(bytes.size() - done, 4096));
    if (w > 0) done += static_cast<std::size_t>(w);
    return done == bytes.size();
  });
  return all;
}
}  // namespace

// The reader drains the device into the port's buffer while nobody reads the port (the
// program's thread is held in a modal dialog): 300,000 bytes, far more than a terminal or an
// adapter holds, are all taken, and come out in order when the program reads again.
TEST(SerialPort, TheReaderTakesTheLineWhileNobodyReads) {
  Pty pty;
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.slave));
  ASSERT_TRUE(port.Configure(115200));
  ASSERT_TRUE(port.Reading());
  std::vector<unsigned char> bytes(300000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 131 + i / 256);
  ASSERT_TRUE(Stream(pty.master, bytes));
  ASSERT_TRUE(WaitUntil([&] { return port.Buffered() == static_cast<int>(bytes.size()); }));
  std::vector<unsigned char> got(bytes.size());
  int n = 0;
  EXPECT_TRUE(port.ReadExact(got.data(), static_cast<int>(got.size()), 100, &n));
  EXPECT_EQ(n, static_cast<int>(bytes.size()));
  EXPECT_TRUE(got == bytes);
  EXPECT_FALSE(port.Failed());
}

// A streaming line (4-byte readings some 0.3 ms apart, the pace of a fast run) is read once a
// batch (SerialPort::kBatchMs), not at every reading: the reader, and the waits it wakes, wake a
// hundred times a second rather than thousands. The bound holds on a loaded machine: a read once a
// batch, at most two more for each batch in which the writer was held back, and a reading's
// worth of reads after each silence of two batches until a burst has come. The readings come
// out whole and in order.
TEST(SerialPort, AStreamingLineIsReadInBatches) {
  Pty pty;
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.slave));
  ASSERT_TRUE(port.Configure(115200));
  constexpr int kReadings = 2000;
  std::vector<unsigned char> bytes(4 * kReadings);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 13 + i / 256);
  const long long reads0 = port.DeviceReads();
  const auto t0 = std::chrono::steady_clock::now();
  for (int k = 0; k < kReadings; ++k) {
    ASSERT_EQ(write(pty.master, bytes.data() + 4 * k, 4), 4);
    usleep(250);
  }
  ASSERT_TRUE(WaitUntil([&] { return port.Buffered() == static_cast<int>(bytes.size()); }));
  const double batches =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / SerialPort::kBatchMs;
  const long long reads = port.DeviceReads() - reads0;
  EXPECT_LE(reads, 3 * batches + (batches / 2 + 1) * SerialPort::kBurstBytes / 4 + 2)
      << batches << " batches' time, " << kReadings << " readings";
  std::vector<unsigned char> got(bytes.size());
  int n = 0;
  EXPECT_TRUE(port.ReadExact(got.data(), static_cast<int>(got.size()), 100, &n));
  EXPECT_TRUE(got == bytes);
}

// Bytes that come while the port's buffer is full are lost: the port hands out every byte that
// came before them, then fails with the reason (a run ends there as a failed link, its points
// before the loss kept); a purge (the next run) starts afresh.
TEST(SerialPort, BytesBeyondTheBufferAreAFailureAfterTheBytesBeforeThem) {
  Pty pty;
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.slave));
  ASSERT_TRUE(port.Configure(115200));
  std::vector<unsigned char> bytes(SerialPort::kInputBufferBytes + 5000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
  ASSERT_TRUE(Stream(pty.master, bytes));
  ASSERT_TRUE(WaitUntil([&] { return port.QueuedBytes() == SerialPort::kInputBufferBytes; }));
  EXPECT_FALSE(port.Failed());  // not before the bytes that came first
  std::vector<unsigned char> got(SerialPort::kInputBufferBytes + 1);
  int n = 0;
  EXPECT_FALSE(port.ReadExact(got.data(), static_cast<int>(got.size()), 100, &n));
  ASSERT_EQ(n, SerialPort::kInputBufferBytes);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, bytes.begin()));
  EXPECT_TRUE(port.Failed());
  EXPECT_TRUE(port.InputLost());
  EXPECT_NE(port.LastError().find("bytes from the instrument were lost"), std::string::npos) << port.LastError();
  unsigned char b = 0;
  EXPECT_EQ(port.ReadAvailable(&b, 1), -1);
  port.Purge();
  EXPECT_FALSE(port.Failed());
  EXPECT_FALSE(port.InputLost());
  ASSERT_EQ(write(pty.master, "\x2a", 1), 1);
  EXPECT_TRUE(port.ReadExact(&b, 1, 3000));
  EXPECT_EQ(b, 0x2a);
}

// A byte written with a count (a scan's reverse byte) counts every byte the instrument sent
// before it, those still on the terminal's way included, and none it sent after: an instrument
// that answers the byte at once (the first reading of a turned scan) is not counted, however
// soon its answer comes or however late the writer's thread runs on a loaded machine. Each
// round the instrument sends a few bytes just before the write, among bytes left unread.
TEST(SerialPort, ACountedWriteCountsWhatCameBeforeItAndNothingAfter) {
  Pty pty;
  SerialPort port;
  ASSERT_TRUE(port.Open(pty.slave));
  ASSERT_TRUE(port.Configure(19200));
  constexpr unsigned char kMark = 0x12;
  constexpr int kAnswer = 4;
  std::atomic<int> answers{0};
  // The instrument answers each marked byte with kAnswer bytes at once; any other byte ends it.
  struct Instrument {
    std::thread thread;
    SerialPort& port;
    ~Instrument() {
      port.WriteByte(0);
      thread.join();
    }
  } instrument{std::thread([&] {
                 unsigned char b = 0;
                 const unsigned char reply[kAnswer] = {1, 2, 3, 4};
                 while (read(pty.master, &b, 1) == 1 && b == kMark && write(pty.master, reply, kAnswer) == kAnswer)
                   ++answers;
               }),
               port};
  int unread = 0;
  for (int round = 0; round < 200; ++round) {
    const int before = 1 + round % 7;
    const std::vector<unsigned char> bytes = Ramp(before);
    ASSERT_EQ(write(pty.master, bytes.data(), bytes.size()), before);
    int waiting = -1;
    ASSERT_TRUE(port.WriteByteCounted(kMark, &waiting));
    ASSERT_EQ(waiting, unread + before) << "round " << round;
    unread += before + kAnswer;
    ASSERT_TRUE(WaitUntil([&] { return answers == round + 1 && port.QueuedBytes() == unread; })) << "round " << round;
    // Every other round the program reads what came; otherwise it stays behind.
    if (round % 2) {
      std::vector<unsigned char> got(static_cast<std::size_t>(unread));
      ASSERT_TRUE(port.ReadExact(got.data(), unread, 1000));
      unread = 0;
    }
  }
}
