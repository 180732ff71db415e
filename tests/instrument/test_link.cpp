// The port layer and the link against the simulated instrument over a real
// pseudo-terminal: link check, stale bytes, model bytes, number reads, bounded
// waits, identification, faults, the qev-sim program, firmware upload.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

#include "instrument/firmware.h"
#include "instrument/instlink.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "platform/text.h"
#include "sim_fixture.h"
#include "support/build_tree.h"

TEST_F(SimTest, LinkCheckAnnouncesTheModelAndUnknownModelsGetTheDefaultByte) {
  Start();
  struct Case {
    int model;
    std::uint8_t byte;
  } cases[] = {{2360, wire::IdByteForModel(2360)}, {600, wire::kFirstFamilyByte}, {99999, wire::kDefaultIdByte}};
  for (const Case& c : cases) {
    CSerialPort port;
    port.m_model = c.model;
    g_linkOk = 0;
    EXPECT_EQ(port.CheckLink(), 1) << c.model;
    EXPECT_EQ(g_linkOk, 1);
    ASSERT_FALSE(sim_->IdBytes().empty());
    EXPECT_EQ(sim_->IdBytes().back(), c.byte) << c.model;
  }
  EXPECT_NE(wire::IdByteForModel(2360), wire::kDefaultIdByte);
}

TEST(Wire, ChosenBytesAvoidTheReservedValues) {
  std::vector<int> chosen = {wire::kSyncByte, wire::kAnswerByte, wire::kDefaultIdByte, wire::kStoreAck,
                             wire::kBootReady};
  for (auto b : wire::kBootHandshake) chosen.push_back(b);
  for (auto b : wire::kUnlockBytes) chosen.push_back(b);
  for (int k = 0; k < 32; ++k) chosen.push_back(wire::kFirstFamilyByte + k);
  for (int b : chosen)
    for (int reserved : {0, 17, 18, 19, 27, 255}) EXPECT_NE(b, reserved);
  int models = 0;
  for (int m = 0; m < 40000; ++m) models += wire::IdByteForModel(m) != wire::kDefaultIdByte;
  EXPECT_EQ(models, 320);
}

// The simulated instrument carries each byte in ten bit times at the baud rate the program
// set on the line, scaled by its speed option: 960 bytes take at least half a second at
// 19200 baud, a tenth of that at speed 10, and at least 83 ms at 115200 baud (less the 2 ms
// by which the simulator may write ahead of the line).
TEST(SimLine, BytesTakeTheirTimeOnTheLine) {
  const struct {
    int baud;
    double speed;
    double atLeast;  // s
  } cases[] = {{19200, 1, 0.5}, {19200, 10, 0.05}, {115200, 1, 960 * 10.0 / 115200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baud);
    int fd = -1;
    const std::string path = qevsim::OpenTerminal(fd);
    ASSERT_FALSE(path.empty());
    qevsim::Options opt;
    opt.speed = c.speed;
    qevsim::Instrument sim(fd, opt);
    platform::SerialPort port;
    ASSERT_TRUE(port.Open(path));
    ASSERT_TRUE(port.Configure(c.baud));
    const std::vector<std::uint8_t> bytes(960, 0x55);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(sim.Send(bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_GE(SecondsSince(t0), c.atLeast - 0.002);
    port.Close();
    close(fd);
  }
}

// The simulator's noise follows its seed and nothing else: the noise of the cell's current, of the
// second electrode's and of the potential at open circuit is the same whether or not bytes are
// lost on the way (a faulted run is compared with the clean run of its seed), and other for
// another seed.
TEST(SimNoise, FollowsTheSeedAndNotTheFaults) {
  auto sample = [](unsigned seed, double drop) {
    int fd = -1;
    EXPECT_FALSE(qevsim::OpenTerminal(fd).empty());
    qevsim::Options opt;
    opt.seed = seed, opt.drop = drop, opt.noise = 1e-6;
    std::vector<double> v;
    {
      qevsim::Instrument sim(fd, opt);
      const std::vector<std::uint8_t> bytes(16, 0x55);
      for (int k = 0; k < 20; ++k) {
        EXPECT_TRUE(sim.Send(bytes.data(), static_cast<int>(bytes.size())));
        v.push_back(sim.cell().Noise());
        v.push_back(sim.cell2().Noise());
        v.push_back(sim.RestPotentialNoise());
      }
    }
    close(fd);
    return v;
  };
  const std::vector<double> clean = sample(41, 0);
  EXPECT_EQ(sample(41, 0.2), clean);
  const std::vector<double> other = sample(42, 0);
  for (std::size_t k = 0; k < clean.size(); ++k) EXPECT_NE(other[k], clean[k]) << k;
}

// The port counts as linked once the instrument has answered the link check, never while its answer
// is still awaited: an instrument that echoes the sync byte and then falls silent leaves the port
// unlinked all through the wait (the document's status pane and the control dialogs read it).
TEST_F(BareTerminalTest, ThePortIsNotLinkedBeforeTheAnswerCame) {
  std::atomic<bool> done{false}, linkedMeanwhile{false};
  std::thread inst([&] {
    std::uint8_t b = 0;
    while (!done && read(fd_, &b, 1) != 1) std::this_thread::yield();  // the sync byte
    const std::uint8_t echo = wire::kSyncByte;
    (void)!write(fd_, &echo, 1);
    while (!done && read(fd_, &b, 1) != 1) std::this_thread::yield();  // the model byte: no answer
    while (!done) {
      if (std::atomic_ref<std::int32_t>(g_linkOk).load() == 1) linkedMeanwhile = true;
      std::this_thread::yield();
    }
  });
  g_linkOk = 0;
  CSerialPort port;
  EXPECT_EQ(port.CheckLink(), 0);
  done = true;
  inst.join();
  EXPECT_FALSE(linkedMeanwhile);
  EXPECT_EQ(g_linkOk, 0);
  EXPECT_EQ(LinkFaultText().rfind("no answer to the link check's model byte", 0), 0u) << LinkFaultText();
}

TEST_F(BareTerminalTest, StaleBytesBeforeTheEchoAreDiscarded) {
  // Stale bytes (one of them the answer byte) wait in the queue; the instrument
  // then echoes and answers.
  Feed({0x01, wire::kAnswerByte, 0x99});
  std::thread inst([this] {
    std::uint8_t b = 0;
    for (int i = 0; i < 200 && read(fd_, &b, 1) != 1; ++i) usleep(1000);
    std::uint8_t reply[2] = {wire::kSyncByte, wire::kAnswerByte};
    (void)!write(fd_, reply, 1);
    for (int i = 0; i < 200 && read(fd_, &b, 1) != 1; ++i) usleep(1000);
    (void)!write(fd_, reply + 1, 1);
  });
  CSerialPort port;
  EXPECT_EQ(port.CheckLink(), 1);
  inst.join();
}

TEST_F(BareTerminalTest, SilentInstrumentFailsTheLinkCheckAfterOnlyTheSyncByte) {
  CSerialPort port;
  const long long waited = platform::ThePort().ExpiredWaitMs();
  g_linkOk = 1;
  EXPECT_EQ(port.CheckLink(), 0);
  // One wait for the echo ran out (each wait of the tests is at least QEV_MIN_WAIT_MS).
  EXPECT_EQ(platform::ThePort().ExpiredWaitMs() - waited, WaitLengthMs(wire::kLinkTimeoutMs));
  EXPECT_EQ(g_linkOk, 0);
  EXPECT_EQ(Drain(1), std::vector<std::uint8_t>{wire::kSyncByte});
}

// A series of link checks that failed with nothing heard since is not made again by the sender
// that follows at once: the run after its entry's accessory query checks once (an instrument
// silent from the start ended the run two series late).
TEST_F(BareTerminalTest, AFailedSeriesOfLinkChecksIsNotMadeAgainByTheNextSender) {
  CInstLink link;
  EXPECT_EQ(link.QueryAccessory(), wire::kAccessoryLinkFailed);
  EXPECT_EQ(Drain(11), std::vector<std::uint8_t>(11, wire::kSyncByte));
  RunControl control;
  CRun r(control);
  EXPECT_FALSE(r.CheckLink());
  EXPECT_EQ(Drain(1), std::vector<std::uint8_t>{wire::kSyncByte});
  // The run's fault counts the checks that were made: the series' and its own.
  const std::string said = r.Outcome().What();
  EXPECT_NE(said.find(", at each of 12 link checks ("), std::string::npos) << said;
}

// An instrument that streams data nobody asked for and never echoes: the link check drains
// them, sends the stop sequence of a run's clean-up (27, 100 ms, 27) and checks again; when the
// link still fails, the fault says what the user must do.
TEST_F(BareTerminalTest, AStreamNobodyAskedForIsStoppedAndStillFailingSaysWhatToDo) {
  const std::vector<std::uint8_t> stream = {0x11, 0x80, 0x12, 0x80, 0x13, 0x80, 0x14, 0x80};
  Feed(stream);
  int feeds = 3;  // the stream goes on for a few waits more
  CSerialPort port;
  ClearLinkFault();
  EXPECT_EQ(port.CheckLinkRetrying(2,
                                   [&](std::uint32_t) {
                                     if (feeds-- > 0) Feed(stream);
                                   }),
            0);
  const std::vector<std::uint8_t> sent = Drain(5);
  ASSERT_GE(sent.size(), 5u);
  EXPECT_EQ(std::vector<std::uint8_t>(sent.begin(), sent.begin() + 4),
            (std::vector<std::uint8_t>{wire::kSyncByte, wire::kStopByte, wire::kStopByte, wire::kSyncByte}));
  EXPECT_EQ(LastLinkFault().advice, kStillStreamingAdvice);
  platform::ScopedHeadlessHost host;
  RunControl control;
  CRun run(control);
  run.ShowRunError(kRunErrorLinkFailed);
  EXPECT_EQ(host->LastBoxText(), std::string("Link failed.\n\n") + kStillStreamingAdvice);
  ClearLinkFault();
}

// An echo garbled on the way is one byte where the sync byte was awaited: the check is made
// again, without the stop sequence that an instrument streaming data nobody asked for gets.
TEST_F(BareTerminalTest, AGarbledEchoIsCheckedAgainWithoutStoppingAnything) {
  std::thread inst([this] {
    std::uint8_t b = 0;
    const std::uint8_t replies[3] = {static_cast<std::uint8_t>(wire::kSyncByte ^ 0x24), wire::kSyncByte,
                                     wire::kAnswerByte};
    for (const std::uint8_t reply : replies) {
      for (int i = 0; i < 5000 && read(fd_, &b, 1) != 1; ++i) usleep(1000);
      (void)!write(fd_, &reply, 1);
    }
  });
  CSerialPort port;
  EXPECT_EQ(port.CheckLinkRetrying(2, [](std::uint32_t ms) { usleep(ms * 1000); }), 1);
  inst.join();
  EXPECT_TRUE(Drain(0).empty());  // the instrument read the sync byte, the sync byte again and the model byte
}

TEST_F(BareTerminalTest, NumberReadsAreLittleEndianFloatsAndEveryWaitIsBounded) {
  CSerialPort port;
  Feed({0x01, 0x00, 0x00, 0x01});
  EXPECT_EQ(port.ReadLE32(), 16777216.0f);  // 2^24 + 1 does not fit a float
  Feed({0x34, 0x12});
  EXPECT_EQ(port.ReadLE16(), 4660.0f);
  Feed({0xFF});
  EXPECT_EQ(port.ReadByteTimeout(100), 255);
  EXPECT_EQ(port.ReadByteNoWait(), -1);
  long long waited = platform::ThePort().ExpiredWaitMs();
  EXPECT_EQ(port.ReadByteTimeout(100), 255);  // silence gives the same value
  EXPECT_EQ(platform::ThePort().ExpiredWaitMs() - waited, WaitLengthMs(100));
  // A reply that never comes ends as a failed link, not a hang: one wait runs out, the
  // bytes after it are not waited for.
  Feed({0x07});
  waited = platform::ThePort().ExpiredWaitMs();
  g_linkOk = 1;
  port.ReadLE32();
  EXPECT_TRUE(port.Failed());
  EXPECT_EQ(g_linkOk, 0);
  EXPECT_EQ(platform::ThePort().ExpiredWaitMs() - waited, WaitLengthMs(CSerialPort::kReplyTimeoutMs));
}

// Nothing that came before a link check's sync byte is its echo or its answer: a reply that came
// after its exchange gave up, or the echo and answer of an instrument out of step, waiting in the
// port's queue, is dropped, and the check without an echo of its own fails. (Before, the queued
// pair passed for the check's own, whose pair was then left for the next exchange to read, down
// to a run's first reading.)
TEST_F(BareTerminalTest, ALinkCheckTakesNothingQueuedBeforeItsSyncByte) {
  Feed({wire::kSyncByte, wire::kAnswerByte});
  CSerialPort port;
  EXPECT_EQ(port.CheckLink(), 0);
  EXPECT_EQ(LinkFaultText().rfind("no echo of the link check's sync byte", 0), 0u) << LinkFaultText();
  EXPECT_EQ(Drain(1), (std::vector<std::uint8_t>{wire::kSyncByte}));  // the check's own sync byte alone
}

TEST_F(BareTerminalTest, WaitingReaderEndsOnSilenceAndOnStop) {
  CRun run(control_);
  run.m_replyTimeoutMs = 300;
  run.m_linkOk = 1;
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(run.ReadValueWait4(nullptr), 0.0f);
  EXPECT_EQ(run.m_linkOk, 0);
  // The run ends as a failed link, not as a stop.
  EXPECT_TRUE(run.RunFailed());
  EXPECT_TRUE(run.Ended());
  EXPECT_EQ(run.m_abortState, 0);
  // Its whole time-out (a lower bound holds whatever the load; the runner's clock counts whole
  // milliseconds, so it may end up to one early), and no hang.
  EXPECT_GE(SecondsSince(t0), (WaitLengthMs(300) - 2) / 1000.0);
  EXPECT_LT(SecondsSince(t0), 60.0);

  // Two bytes arrive, then the user stops while the third is awaited.
  CRun run2(control_);
  run2.m_replyTimeoutMs = 10000;
  Feed({0x10, 0x20});
  int pumps = 0;
  host_->onPump = [&] {
    if (++pumps == 50) control_.stopRequested = 1;
  };
  EXPECT_EQ(run2.ReadValueWait4(nullptr), 0.0f);
  host_->onPump = nullptr;
  control_.stopRequested = 0;
  EXPECT_EQ(run2.m_abortState, 1);
  EXPECT_FALSE(run2.RunFailed());
  EXPECT_EQ(Drain(2), (std::vector<std::uint8_t>{27, 27}));

  Feed({0x01, 0x02, 0x03, 0x04});
  CRun run3(control_);
  EXPECT_EQ(run3.ReadValueWait4(nullptr), 67305985.0f);
  EXPECT_EQ(run3.m_abortState, 0);
}

// A stream read a value at a time, with the stop check of every point between the values, as
// the sweep loop reads it: while the stream waits in the port's buffer, the reads look at the
// window (the wait pass, the messages: a repaint of what the points drew) once per batch of
// RunLink::kBytesPerPump bytes, and the stop checks only when a look is due by the clock
// (RunLink::kLookIntervalMs), not at every point. On the host's fake clock, which only the
// waits move, the clock's looks come as it passes the interval; a stop request already made
// ends a read served from the batch.
TEST_F(BareTerminalTest, StreamingReadsLookAtTheWindowOncePerBatch) {
  constexpr int kWords = 1000;
  std::vector<std::uint8_t> words;
  for (int k = 0; k < kWords; ++k) words.push_back(static_cast<std::uint8_t>(k)), words.push_back(1);
  Feed(words);
  host_->fakeClock = true;
  CRun run(control_);
  run.m_linkOk = 1;
  int pumps = 0;
  host_->onPump = [&] { ++pumps; };
  auto point = [&](int k) {
    ASSERT_EQ(run.CheckStop(nullptr), 0) << k;
    ASSERT_EQ(run.ReadValueWait2(nullptr), static_cast<float>((k & 0xFF) + 256)) << k;
  };
  // The first look, then one per batch (each read takes its value's first byte from the batch).
  const int batch = RunLink::kBytesPerPump;
  for (int k = 0; k < 2 * batch + 10; ++k) point(k);
  EXPECT_EQ(pumps, 3);
  host_->fakeNow += RunLink::kLookIntervalMs - 1;
  for (int k = 2 * batch + 10; k < 2 * batch + 20; ++k) point(k);
  EXPECT_EQ(pumps, 3);
  host_->fakeNow += 1;
  for (int k = 2 * batch + 20; k < 2 * batch + 30; ++k) point(k);
  EXPECT_EQ(pumps, 4);
  control_.stopRequested = 1;  // pressed while the rest of the stream waits in the port's buffer
  EXPECT_EQ(run.ReadValueWait2(nullptr), 0.0f);
  host_->onPump = nullptr;
  control_.stopRequested = 0;
  EXPECT_EQ(run.m_abortState, 1);
  EXPECT_EQ(Drain(2), (std::vector<std::uint8_t>{27, 27}));
}

// A waiting reader on a silent instrument waits on the port itself: it wakes for the window's
// looks (once in RunLink::kLookIntervalMs), not every millisecond, and still ends at its bound.
TEST_F(BareTerminalTest, ASilentLineIsWaitedOnAtThePort) {
  CRun run(control_);
  run.m_replyTimeoutMs = 300;
  run.m_linkOk = 1;
  int pumps = 0;
  host_->onPump = [&] { ++pumps; };
  const long long reads = platform::ThePort().DeviceReads();
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(run.ReadValueWait2(nullptr), 0.0f);
  const double ms = SecondsSince(t0) * 1000;
  host_->onPump = nullptr;
  EXPECT_TRUE(run.RunFailed());
  EXPECT_GE(ms, WaitLengthMs(300) - 2.0);
  // Counted against the time the wait really took: a loaded machine lengthens both alike.
  const double looks = ms / RunLink::kLookIntervalMs;
  EXPECT_LE(platform::ThePort().DeviceReads() - reads, looks + 3) << ms << " ms";
  EXPECT_LE(pumps, looks + 2) << ms << " ms";
  EXPECT_GE(pumps, 2);
}

TEST_F(SimTest, CommandsRoundTrip) {
  Start();
  CRun run(control_);
  run.m_model = 2360;
  // Identification record: text, version (high byte first), date, check bytes.
  run.SendCommand(62);
  ASSERT_EQ(run.m_linkOk, 1);
  std::string text;
  for (int i = 0; i < wire::kIdTextBytes; ++i) text.push_back(static_cast<char>(run.m_port.ReadByte()));
  EXPECT_EQ(text, "QEV-SIM 2360    ");
  float v = run.m_port.ReadLE16();
  int word = static_cast<int>(v);
  EXPECT_EQ((word % 256) * 256 + word / 256, 14 * 256 + 5);
  for (int i = 0; i < 6; ++i) run.m_port.ReadByte();
  EXPECT_NE(run.m_port.ReadByteTimeout(100), 255);
  EXPECT_NE(run.m_port.ReadByteTimeout(100), 255);
  EXPECT_FALSE(run.m_port.Failed());

  // The open-circuit potential through the potential input, which reads it negated: -0.25 V.
  run.m_adcCount = 50000;
  run.m_adcInput = 9;
  run.SendCommand(48);
  run.SendCommand(7);
  float s = run.m_port.ReadLE32();
  double volts = (s / 50000.0 - 32768) * 10 / 32768;
  EXPECT_NEAR(volts, -0.25, 1e-3);
  run.SendCommand(47);

  // A potential applied to the cell comes back through the connection check.
  run.SetPotentialRange(1);
  run.SetE1(0.5f);
  run.SetEBias(0.0f);
  run.CellOn();
  run.m_avgCount = 50000;
  run.SendCommand(12);
  s = run.m_port.ReadLE32();
  EXPECT_NEAR(-((s / 50000.0 - 32768) * 10 / 32768), 0.5, 1e-3);
  run.CellOff();

  // The E1 DAC's volts per count by range word: ranges 2-5 scaled by the calibration of DACs 2-5;
  // a word above 5 keeps the last value.
  const float savedCal[4] = {g_dacCal[1], g_dacCal[2], g_dacCal[3], g_dacCal[4]};
  g_dacCal[1] = 1.5f, g_dacCal[2] = 2.0f, g_dacCal[3] = 0.5f, g_dacCal[4] = 4.0f;
  const float kVoltsPerCount[] = {0.0002f, 0.0001f, 1.5f * 0.65535f / 32768, 2.0f * 0.1f / 32768,
                                  0.5f * 0.05f / 32768, 4.0f * 0.01f / 32768, 4.0f * 0.01f / 32768};
  for (std::uint32_t range = 0; range <= 6; ++range) {
    run.SetPotentialRange(range);
    EXPECT_FLOAT_EQ(run.m_voltsPerCount, kVoltsPerCount[range]) << range;
  }
  for (int k = 0; k < 4; ++k) g_dacCal[k + 1] = savedCal[k];

  // Accessory query: no accessory (byte 0) reads 2 through the command object.
  CInstLink link;
  link.m_model = 2360;
  EXPECT_EQ(link.QueryAccessory(), 2);
  EXPECT_EQ(link.m_linkResult, 1);

  // Multiplexer and output-line commands of the document's sender.
  CSerialPort docPort;
  DocInstCommand cmd;
  cmd.channelWord = 5;
  SendInstCommand(docPort, 2360, 109, cmd);
  EXPECT_EQ(cmd.linkResult, 1);
  EXPECT_EQ(cmd.reply, 1);
  cmd.outputLine = 3;
  cmd.outputValue = 1;
  SendInstCommand(docPort, 2360, 114, cmd);
  EXPECT_EQ(cmd.linkResult, 1);

  // The calibration store reads back its image: offset record 0 is 32768 x 50000.
  run.m_wDataMode = 0;
  run.m_calibAxisWord = 4;
  run.SendCommand(112);
  EXPECT_EQ(run.m_port.ReadLE32(), 32768.0f * 50000.0f);

  auto packets = sim_->Packets();
  ASSERT_GE(packets.size(), 5u);
  EXPECT_EQ(packets.front().code, 62);
}

// ---- faults ----

struct FaultCase {
  const char* name;
  qevsim::Options opt;
};

class FaultTest : public SimTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, EndsInAFailedLinkInBoundedTime) {
  Start(GetParam().opt);
  CRun run(control_);
  run.m_replyTimeoutMs = 1000;
  auto t0 = std::chrono::steady_clock::now();
  run.m_adcCount = 100;
  run.SendCommand(7);
  if (run.m_linkOk == 1) run.ReadValueWait4(nullptr);
  EXPECT_EQ(run.m_linkOk, 0);
  EXPECT_TRUE(run.RunFailed());
  // Ten link checks at most, each waiting its time-out (raised to QEV_MIN_WAIT_MS under ctest).
  const double check = std::max(wire::kLinkTimeoutMs, platform::SerialPort::MinimumWaitMs()) / 1000.0;
  EXPECT_LT(SecondsSince(t0), 10 * (check + 0.2) + 10.0);
}

// Stalls and hang-ups strike when the reading's command 7 arrives.
qevsim::Options Fault(double drop, double garble, bool stall, bool hangup) {
  qevsim::Options o;
  o.drop = drop, o.garble = garble;
  if (stall) o.stallAfterCommand = 7, o.stallAfterBytes = 0;
  if (hangup) o.hangupAfterCommand = 7, o.hangupAfterBytes = 0;
  return o;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest,
                         ::testing::Values(FaultCase{"drop", Fault(1, 0, false, false)},
                                           FaultCase{"garble", Fault(0, 1, false, false)},
                                           FaultCase{"stall", Fault(0, 0, true, false)},
                                           FaultCase{"hangup", Fault(0, 0, false, true)}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the qev-sim program ----

TEST(QevSimProgram, PrintsItsTerminalAndServesTheLink) {
  const std::string sim = build_tree::Sim();
  ASSERT_FALSE(sim.empty()) << build_tree::Missing("qev-sim", "QEV_SIM");
  const char* exe = sim.c_str();
  int pipefd[2];
  ASSERT_EQ(pipe(pipefd), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(pipefd[1], 1);
    close(pipefd[0]);
    execl(exe, exe, "--speed", "10", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipefd[1]);
  std::string line;
  char c;
  while (read(pipefd[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  platform::ScopedHeadlessHost host;
  ASSERT_EQ(line.rfind("/dev/", 0), 0u) << line;
  OpenCom1(line);
  CInstLink link;
  link.PurgeOn();
  EXPECT_EQ(link.m_linkResult, 1);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(pipefd[0]);
  platform::ThePort().Close();

  // Bad options are refused with a message.
  pid = fork();
  if (pid == 0) {
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    execl(exe, exe, "--drop", "2", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

// ---- firmware upload ----

namespace {
std::string HexLine(int address, const std::vector<int>& data, int type = 0) {
  int sum = static_cast<int>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  std::string s = platform::Format(":%02X%04X%02X", static_cast<int>(data.size()), address, type);
  for (int d : data) {
    s += platform::Format("%02X", d);
    sum += d;
  }
  s += platform::Format("%02X\r\n", (256 - (sum & 0xFF)) & 0xFF);
  return s;
}

std::string WriteFile(const std::string& name, const std::string& text) {
  std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The file named in the dialog's edit box, uploaded by its Update button.
bool Upload(CDownld& dlg, const std::string& path) {
  dlg.m_path = path;
  dlg.Open();
  return dlg.OnUpload();
}

std::string SmallHex() {
  return HexLine(0, {0x02, 0x00, 0x10, 0x75, 0x81, 0x30, 0x12, 0x00, 0x20, 0x80, 0xFE, 0x00, 0x01, 0x02, 0x03, 0x04}) +
         HexLine(16, {0xE4, 0xF5, 0x90, 0x22}) + HexLine(0, {}, 1);
}
}  // namespace

TEST_F(SimTest, FirmwareUploadSendsTheWholeFileAtTheBootSpeedAndRestoresTheFastSpeed) {
  Start({}, 1);
  ASSERT_EQ(platform::ThePort().Baud(), 115200);
  std::string text = SmallHex();
  CDownld dlg;
  std::vector<int> progress;
  dlg.m_onProgress = [&](int p) { progress.push_back(p); };
  EXPECT_TRUE(Upload(dlg, WriteFile("fw_ok.hex", text)));
  EXPECT_EQ(host_->LastBoxText(), "Upload successful.");
  EXPECT_EQ(progress.back(), 100);
  EXPECT_EQ(std::count(progress.begin(), progress.end(), 100), 1);  // 100 only after the last byte
  EXPECT_EQ(platform::ThePort().Baud(), 115200);
  WaitUntil([&] { return sim_->FirmwareRecords() >= 0; });
  EXPECT_EQ(sim_->FirmwareText(), text);
  EXPECT_EQ(sim_->FirmwareRecords(), 2);
}

// The dialog as the user works it: the path offered, Update with no instrument answering
// fails, Update again on the same file once the instrument answers uploads it, the
// progress bar ends at 100 and OK closes with the path kept.
TEST_F(SimTest, FirmwareDialogRetriesTheSameFileAfterAFailure) {
  Start({}, 1);
  const std::string text = SmallHex();
  const std::string path = WriteFile("fw_retry.hex", text);
  // The instrument stops answering for the first try.
  quit_ = true;
  thread_.join();
  auto serveAgain = [this] {
    std::uint8_t junk[256];
    pollfd p{fd_, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN) && read(fd_, junk, sizeof junk) > 0) {
    }
    quit_ = false;
    thread_ = std::thread([this] { sim_->Serve(&quit_); });
  };
  CDownld dlg;
  dlg.m_path = path;
  std::vector<std::string> boxes;
  host_->dialogScripts.push_back([&](platform::Dialog& d) {
    EXPECT_EQ(d.TemplateId(), 474);
    EXPECT_EQ(d.GetText(CDownld::kIdcPath), path);  // the last file, offered again
    d.Command(CDownld::kIdcUpdate);
    boxes.push_back(host_->LastBoxText());
    EXPECT_TRUE(d.IsEnabled(CDownld::kIdcUpdate));
    serveAgain();
    d.Command(CDownld::kIdcUpdate);
    boxes.push_back(host_->LastBoxText());
    EXPECT_EQ(d.GetPos(CDownld::kIdcProgress), 100);
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Link Failed.", "Upload successful."}));
  EXPECT_EQ(dlg.m_path, path);
  EXPECT_EQ(platform::ThePort().Baud(), 115200);
  for (int i = 0; i < 100 && sim_->FirmwareRecords() < 0; ++i) usleep(20000);
  EXPECT_EQ(sim_->FirmwareText(), text);
}

TEST_F(SimTest, BadFirmwareFilesAreRefusedBeforeAnythingIsSent) {
  Start({}, 1);
  std::string good = SmallHex();
  std::string badSum = good;
  badSum[good.find("\r\n") - 1] = badSum[good.find("\r\n") - 1] == '0' ? '1' : '0';
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"short.hex", good.substr(0, 49), "This is not a proper file."},
      {"nocolon.hex", "x" + good, "This is not a proper file."},
      {"high.hex", good.substr(0, good.size() - 2) + "\x81\r\n", "This is not a proper file."},
      {"checksum.hex", badSum, "This is not a proper file."},
      {"noend.hex", good.substr(0, good.find(":00000001")), "This is not a proper file."},
      {"long.hex", std::string(), "This is not a proper file."},
      {"upper.HEX", good, "File must have a .hex extension."},
  };
  std::string longText;
  while (longText.size() <= static_cast<std::size_t>(wire::kFirmwareMaxBytes)) longText += HexLine(0, std::vector<int>(16, 0x11));
  cases[5].text = longText + HexLine(0, {}, 1);
  for (const Case& c : cases) {
    CDownld dlg;
    EXPECT_FALSE(Upload(dlg, WriteFile(c.name, c.text))) << c.name;
    EXPECT_EQ(host_->LastBoxText(), c.error) << c.name;
  }
  CDownld missing;
  EXPECT_FALSE(Upload(missing, ::testing::TempDir() + "missing.hex"));
  EXPECT_EQ(host_->LastBoxText(), "Can not find the specified download file. Please use Browse to find the file.");
  usleep(100000);
  EXPECT_TRUE(sim_->IdBytes().empty());
  EXPECT_TRUE(sim_->Packets().empty());
  EXPECT_EQ(platform::ThePort().Baud(), 115200);
}

TEST_F(BareTerminalTest, FirmwareUploadStopsOnAFailedLinkAndRestoresTheSpeed) {
  ASSERT_TRUE(platform::ThePort().Configure(115200));
  CDownld dlg;
  const std::string path = WriteFile("fw_nolink.hex", SmallHex());
  const long long waited = platform::ThePort().ExpiredWaitMs();
  EXPECT_FALSE(Upload(dlg, path));
  EXPECT_EQ(platform::ThePort().ExpiredWaitMs() - waited, WaitLengthMs(wire::kLinkTimeoutMs));  // one link check
  EXPECT_EQ(host_->LastBoxText(), "Link Failed.");
  EXPECT_EQ(platform::ThePort().Baud(), 115200);
  EXPECT_EQ(Drain(1), std::vector<std::uint8_t>{wire::kSyncByte});  // no handshake byte followed
}
