// Test fixtures: the simulated instrument served on a thread over a real
// pseudo-terminal, or a bare terminal where the test plays the instrument.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "base/frameflags.h"
#include "base/settings.h"
#include "controls/autofilter.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "instrument/serialport.h"
#include "instrument/wire.h"
#include "platform/headless/headless_host.h"
#include "platform/paths.h"
#include "platform/serial.h"
#include "service/test32d.h"
#include "sim.h"
#include "support/wait.h"

inline double SecondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// How long the port waits when asked for ms: never less than QEV_MIN_WAIT_MS.
inline long long WaitLengthMs(long long ms) {
  return std::max<long long>(ms, platform::SerialPort::MinimumWaitMs());
}

// Points COM1 at a terminal and opens it through the port layer.
inline void OpenCom1(const std::string& device, int fast = 0) {
  setenv("QEV_COM1", device.c_str(), 1);
  g_comPort = 1;
  g_fastComSpeed = fast;
  CSerialPort port;
  ASSERT_EQ(port.OpenPort(), 1);
}

// A reply that crossed the program's stop byte on the line (qevsim::Options::afterStop), holding
// the link check's echo and answer: read as the start of the next exchange, it would put every
// reply after it two bytes late.
inline const std::vector<std::uint8_t> kCrossedReply = {wire::kSyncByte, 0x8c, wire::kAnswerByte, 0x00};

class SimTest : public ::testing::Test {
 protected:
  // A hold for Options::hold: the instrument's clock stands still while more than `bytes` of
  // its bytes wait unread at the program's port, so that a slow program on a loaded machine
  // never finds the instrument further ahead than that.
  static std::function<bool()> UnreadAtMost(int bytes) {
    return [bytes] { return platform::ThePort().QueuedBytes() > bytes; };
  }
  // A hold as UnreadAtMost(bytes) that also, once *asked is set, lets the instrument send at most
  // `bytes` more (the program acts on a request after the reading it waits for) and then holds
  // its clock until the control byte `request` has reached it. Each ask (*asked set again after it
  // was cleared) waits for a request of its own. *asked lives as long as the fixture.
  std::function<bool()> HoldUntilHeard(const std::atomic<bool>* asked, std::uint8_t request, int bytes) {
    return [this, asked, request, bytes, sentAtAsk = -1L, heardFrom = std::size_t{0}]() mutable {
      const auto c = sim_->ControlBytes();
      if (!asked->load()) {
        sentAtAsk = -1;
        heardFrom = c.size();  // a request heard before the ask answers an earlier one
      } else {
        if (sentAtAsk < 0) sentAtAsk = sim_->BytesSent();
        const auto from = c.begin() + static_cast<long>(std::min(heardFrom, c.size()));
        if (sim_->BytesSent() - sentAtAsk >= bytes && std::find(from, c.end(), request) == c.end()) return true;
      }
      return platform::ThePort().QueuedBytes() > bytes;
    };
  }
  // For a test that presses Stop while readings stream: the instrument held by HoldUntilHeard
  // for the stop byte, so that few readings come after the Stop whatever the load. AskStop()
  // presses Stop; ClearStop() clears it after the run.
  qevsim::Options HeldForStop(double speed, int bytes = 16) {
    qevsim::Options o{speed};
    o.hold = HoldUntilHeard(&stopAsked_, wire::kStopByte, bytes);
    return o;
  }
  void AskStop() {
    stopAsked_ = true;
    control_.stopRequested = 1;
  }
  void ClearStop() {
    control_.ClearRequests();
    stopAsked_ = false;
  }
  void Start(const qevsim::Options& options = {}, int fast = 0) {
    std::string path = qevsim::OpenTerminal(fd_);
    ASSERT_FALSE(path.empty());
    // A loaded machine may keep the program from the line for seconds inside a packet.
    qevsim::Options opt = options;
    opt.patience = std::max(opt.patience, 10.0);
    sim_ = std::make_unique<qevsim::Instrument>(fd_, opt);
    thread_ = std::thread([this] { sim_->Serve(&quit_); });
    OpenCom1(path, fast);
  }
  // The next case of a table within one test: the instrument and the fixture as at the test's
  // start (the case Starts its own instrument).
  void Restart() {
    TearDown();
    quit_ = false;
    host_->boxes.clear();
    SetUp();
  }
  // For a host's onPump once the stop has been asked for: the instrument's answer to the stop
  // byte has come before the program looks for it (a counted wait, not a guess at the time).
  void AwaitAfterStop() {
    ASSERT_TRUE(WaitUntil([&] { return sim_->AfterStopsSent() >= 1; }));
  }
  void TearDown() override {
    quit_ = true;
    if (thread_.joinable()) thread_.join();
    platform::ThePort().Close();
    if (sim_ && !sim_->HungUp()) close(fd_);
    sim_.reset();
    g_fastComSpeed = 0;
  }
  // The run control the test's runners are handed, as the program's runners get the application's:
  // fresh for every test.
  RunControl control_;
  std::atomic<bool> stopAsked_{false};  // read by HeldForStop's hold on the instrument's thread
  platform::ScopedHeadlessHost host_;
  int fd_ = -1;
  std::unique_ptr<qevsim::Instrument> sim_;
  std::thread thread_;
  std::atomic<bool> quit_{false};
};

// Runs against the simulator: a fresh program folder with its retrieve file, an empty loop table.
class RunnerSimTest : public SimTest {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/qevrunXXXXXX";
    home_ = mkdtemp(tmpl);
    setenv("QEV_HOME", home_.c_str(), 1);
    platform::ResetProgramDir();
    g_saveRetrieveDuringRun = 1;
    g_instrumentIdentified = 0;
    g_instrumentId.clear();
    for (int k = 0; k < 4; ++k) g_adcOffset[k] = 0, g_adcScale[k] = 1;
    g_viewWidth = 640, g_viewHeight = 480;
    CRun::ClearLoops();
    // The runner's steps that the program installs at start-up (ec/app/wiring.cpp).
    CRun::s_selectGainsAndFilters = SelectRunGainsAndFilters;
    CRun::s_checkAdcCalibration = CheckRunAdcCalibration;
  }
  void TearDown() override {
    CRun::ClearLoops();
    SimTest::TearDown();
  }
  // The instrument started for a technique of the test's own: the simulator answers the start
  // code 13 with `stream`, and the runner hands chronoamperometry (4) to `loop`.
  void StartStub(qevsim::StreamFn stream, RunLoopFn loop, const qevsim::Options& options) {
    qevsim::RegisterStream(13, stream);
    Start(options);
    CRun::RegisterLoop(4, loop);
  }
  std::vector<std::uint8_t> RetrieveBytes() {
    std::ifstream in(platform::ReplaceExtension(platform::ProgramPath(), ".tmp"), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  std::string home_;
};

// A terminal with nobody behind it unless the test writes or reads the master side.
class BareTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string path = qevsim::OpenTerminal(fd_);
    ASSERT_FALSE(path.empty());
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    OpenCom1(path);
  }
  void TearDown() override {
    StopRecorder();
    platform::ThePort().Close();
    close(fd_);
  }
  // Bytes from the instrument, waiting in the port's queue when it returns (in its input buffer
  // when the port's reader runs).
  void Feed(std::vector<std::uint8_t> bytes) {
    const platform::SerialPort& port = platform::ThePort();
    auto waiting = [&] { return port.Reading() ? port.Buffered() : port.QueuedBytes(); };
    const int queued = waiting();
    ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_TRUE(WaitUntil([&] { return waiting() >= queued + static_cast<int>(bytes.size()); }));
  }
  // What the program wrote so far: at least `expected` bytes (waited for), and whatever else has come.
  std::vector<std::uint8_t> Drain(std::size_t expected) {
    std::vector<std::uint8_t> out;
    auto take = [&] {
      std::uint8_t b[256];
      ssize_t n;
      while ((n = read(fd_, b, sizeof b)) > 0) out.insert(out.end(), b, b + n);
      return out.size() >= expected;
    };
    WaitUntil(take);
    usleep(20000);  // a byte too many would show now (a missing one cannot pass)
    take();
    return out;
  }
  // Plays a minimal instrument: answers link checks and keeps the packet bytes
  // after each answer; sends replyByte after a packet when it is 0-255.
  void StartRecorder(int replyByte = -1) {
    recording_ = true;
    recorder_ = std::thread([this, replyByte] {
      enum { kIdle, kId, kPacket } state = kIdle;
      auto last = std::chrono::steady_clock::now();
      while (recording_) {
        std::uint8_t b;
        ssize_t n = read(fd_, &b, 1);
        if (n != 1) {
          if (state == kPacket && SecondsSince(last) > 0.05) {
            if (replyByte >= 0) {
              std::uint8_t r = static_cast<std::uint8_t>(replyByte);
              (void)!write(fd_, &r, 1);
            }
            state = kIdle;
          }
          usleep(1000);
          continue;
        }
        last = std::chrono::steady_clock::now();
        if (state != kId && b == wire::kSyncByte) {
          (void)!write(fd_, &b, 1);
          state = kId;
        } else if (state == kIdle) {
          // A packet's bytes that came after a pause (a loaded machine) still belong to it.
          std::lock_guard<std::mutex> lock(mu_);
          if (!packets_.empty()) packets_.back().push_back(b);
        } else if (state == kId) {
          std::uint8_t a = wire::kAnswerByte;
          (void)!write(fd_, &a, 1);
          state = kPacket;
          std::lock_guard<std::mutex> lock(mu_);
          packets_.emplace_back();
        } else if (state == kPacket) {
          std::lock_guard<std::mutex> lock(mu_);
          packets_.back().push_back(b);
        }
      }
    });
  }
  void StopRecorder() {
    recording_ = false;
    if (recorder_.joinable()) recorder_.join();
  }
  // The packets recorded, once there are `count` of them and the last has `lastBytes` bytes.
  std::vector<std::vector<std::uint8_t>> Packets(std::size_t count, std::size_t lastBytes) {
    WaitUntil([&] {
      std::lock_guard<std::mutex> lock(mu_);
      return packets_.size() >= count && packets_.back().size() >= lastBytes;
    });
    usleep(20000);  // a packet too many would show now
    std::lock_guard<std::mutex> lock(mu_);
    return packets_;
  }
  RunControl control_;  // handed to the test's runners, fresh for every test
  platform::ScopedHeadlessHost host_;
  int fd_ = -1;
  std::thread recorder_;
  std::atomic<bool> recording_{false};
  std::mutex mu_;
  std::vector<std::vector<std::uint8_t>> packets_;
};
