#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>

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
