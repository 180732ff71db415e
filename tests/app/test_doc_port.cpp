// Port scan against instruments played by pseudo-terminals.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "app/docport.h"
#include "app/ecdoc.h"
#include "instrument/serialport.h"
#include "platform/serial.h"
#include "support/own_run_control.h"
#include "test_doc_fixture.h"

namespace {
// Answers the link check on the master side of a pseudo-terminal.
class FakeInstrument {
 public:
  FakeInstrument() {
    fd_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(fd_);
    unlockpt(fd_);
    path_ = ptsname(fd_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeInstrument() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  const std::string& Path() const { return path_; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN)) continue;
      unsigned char b;
      if (read(fd_, &b, 1) != 1) {
        usleep(1000);
        continue;
      }
      unsigned char reply = b == wire::kSyncByte ? wire::kSyncByte : wire::kAnswerByte;
      (void)!write(fd_, &reply, 1);
    }
  }
  int fd_ = -1;
  std::string path_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
};
}  // namespace

using PortScan = DocFolder;

TEST_F(PortScan, ChoosesTheInstrumentPortAndLeavesTheHandleThere) {
  FakeInstrument three, seven;
  setenv("QEV_COM3", three.Path().c_str(), 1);
  setenv("QEV_COM7", seven.Path().c_str(), 1);
  TestDoc doc;  // no instrument on COM1: "Can not open com port."
  EXPECT_EQ(host_->boxes.back().spec.text, "Can not open com port.");

  struct Case {
    int setting, chosen;
    bool message;
  } cases[] = {{7, 7, false}, {1, 3, true}};
  for (const auto& c : cases) {
    host_->boxes.clear();
    g_comPort = c.setting;
    doc.FindInstrumentPort();
    EXPECT_EQ(g_comPort, c.chosen);
    EXPECT_EQ(platform::ThePort().Device(), c.chosen == 3 ? three.Path() : seven.Path());
    EXPECT_EQ(g_linkOk, 1);
    if (c.message)
      EXPECT_EQ(host_->LastBoxText(), "Instrument detected on COM 3.\n\nTo change COM ports, use the Setup > System command.");
    else
      EXPECT_TRUE(host_->boxes.empty());
  }
  // With the port open, opening again does nothing.
  EXPECT_EQ(doc.OpenComPort(), 0);
  platform::ThePort().Close();
  g_linkOk = 0;
}

TEST_F(PortScan, NoInstrumentKeepsTheSetting) {
  g_linkOk = 1;
  TestDoc doc;
  g_comPort = 5;
  g_linkOk = 0;
  doc.FindInstrumentPort();
  EXPECT_EQ(g_comPort, 5);
  EXPECT_EQ(g_linkOk, 0);
  EXPECT_EQ(host_->LastBoxText(), "Can not open com port.");
}

// The port belongs to one program at a time: while another holds it, a document and the
// runner get "Can not open com port." with the reason under it, and not one byte reaches the
// instrument.
TEST_F(PortScan, APortHeldByAnotherProgramIsRefusedWithoutAByte) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  const std::string slave = ptsname(master);
  platform::SerialPort other;  // the first copy of the program
  ASSERT_TRUE(other.Open(slave));
  setenv("QEV_COM1", slave.c_str(), 1);
  g_comPort = 1;
  g_linkOk = 0;
  TestDoc doc;
  const std::string inUse = "Can not open com port.\nCOM1 (" + slave + ") is in use by another program.";
  EXPECT_EQ(host_->LastBoxText(), inUse);
  EXPECT_EQ(g_linkOk, 0);
  host_->boxes.clear();
  CSerialPort runner;
  EXPECT_EQ(runner.OpenPort(), 0);
  EXPECT_EQ(host_->LastBoxText(), inUse);
  unsigned char b;
  EXPECT_EQ(read(master, &b, 1), -1);  // nothing was sent
  // Once the first copy lets go, the port opens.
  other.Close();
  EXPECT_EQ(doc.OpenComPort(), 1);
  platform::ThePort().Close();
  g_linkOk = 0;
  close(master);
}
