// Packet bytes on the wire and the word conversions of the runner and the
// command object.
#include <cmath>
#include <utility>
#include <vector>

#include "controls/ircomp.h"
#include "instrument/autoscan.h"
#include "instrument/firmware.h"
#include "instrument/instlink.h"
#include "instrument/run.h"
#include "instrument/wire.h"
#include "sim_fixture.h"
#include "support/message_table.h"

using Bytes = std::vector<std::uint8_t>;

// Three senders share one recorder here: the runner, the command object and the document's
// SendInstCommand. The packets are checked by position, so adding or moving a send shifts every
// index below it.
TEST_F(BareTerminalTest, PacketBytesOfTheSenders) {
  StartRecorder();
  CRun run(control_);
  run.m_wE1 = 32768;
  run.SendCommand(3);
  run.SendCommand(36);
  run.SendCommand(1);
  run.SendCommand(146);
  // 0x12345 is 74565 and does not fit a word. Masked to 16 bits it is 0x2345, which leaves as 45
  // 23 because the low byte goes first.
  run.m_wE1 = 0x12345;  // only the low 16 bits go out
  run.SendCommand(3);
  CInstLink link;
  link.m_cellOnE = 1.0f;
  link.CellOnAtPotential();
  link.m_stirLevel = 1;
  link.StirOn();
  // The document's sender gets its own port object and reports through cmd. Code 120 goes out bare
  // and expects no answer, so linkResult 1 here means only that the packet was sent.
  CSerialPort docPort;
  DocInstCommand cmd;
  SendInstCommand(docPort, 2360, 120, cmd);
  EXPECT_EQ(cmd.linkResult, 1);
  auto p = Packets(8, 2);
  // This has to be an ASSERT: the lines below index p[0] to p[7] and would read past the end of a
  // shorter vector.
  ASSERT_EQ(p.size(), 8u);
  // The layout is code, word count, then the words, each 16 bits with the low byte first. Code 3
  // with one word of 32768 (0x8000) gives 03 00, 01 00, 00 80.
  EXPECT_EQ(p[0], (Bytes{0x03, 0x00, 0x01, 0x00, 0x00, 0x80}));
  // The runner sends code 36 with no count at all, while the command object sends the same code as
  // p[5] with a count of 2 and two words. The form depends on the sender, not on the code alone.
  EXPECT_EQ(p[1], (Bytes{0x24, 0x00}));
  // A count of zero is still written for code 1, so this packet is four bytes where the bare codes
  // are two. An instrument expecting a count would take the next command's code for it if it were
  // dropped.
  EXPECT_EQ(p[2], (Bytes{0x01, 0x00, 0x00, 0x00}));
  EXPECT_EQ(p[3], (Bytes{0x92, 0x00}));
  EXPECT_EQ(p[4], (Bytes{0x03, 0x00, 0x01, 0x00, 0x45, 0x23}));
  // 1 V on the immediate cell-on: trunc(1 x 32767 / 10 + 32768) = 36044 = 0x8CCC.
  EXPECT_EQ(p[5], (Bytes{0x24, 0x00, 0x02, 0x00, 0xCC, 0x8C, 0x00, 0x00}));
  EXPECT_EQ(p[6], (Bytes{0x21, 0x00, 0x01, 0x00, 0x01, 0x00}));
  EXPECT_EQ(p[7], (Bytes{0x78, 0x00}));
}

// The first half has a recorder that answers 7, the second one that stays silent. The same cmd is
// used for both, so linkResult 0 at the end shows that a failed exchange overwrites the 1 left by
// the good one.
TEST_F(BareTerminalTest, DocumentSenderReadsTheMultiplexerReplyAndReportsSilence) {
  StartRecorder(7);
  CSerialPort port;
  DocInstCommand cmd;
  // The two bytes differ so that a swap would show: 0x0203 must arrive as 03 02.
  cmd.channelWord = 0x0203;
  SendInstCommand(port, 2360, 109, cmd);
  EXPECT_EQ(cmd.linkResult, 1);
  EXPECT_EQ(cmd.reply, 7);
  auto p = Packets(1, 6);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0], (Bytes{0x6D, 0x00, 0x01, 0x00, 0x03, 0x02}));
  StopRecorder();

  StartRecorder();  // the instrument takes the packet but never replies
  // The counter of expired waits runs on across calls, so only the difference from this snapshot
  // belongs to the silent exchange. It must equal exactly one reply timeout; a retry that waited
  // again would make it larger.
  const long long waited = platform::ThePort().ExpiredWaitMs();
  cmd.relay = 1;
  SendInstCommand(port, 2360, 108, cmd);
  EXPECT_EQ(cmd.linkResult, 0);
  EXPECT_EQ(platform::ThePort().ExpiredWaitMs() - waited, WaitLengthMs(CSerialPort::kReplyTimeoutMs));  // one reply awaited
}

// Four start packets are sent back to back and told apart only by their order. Codes 13 and 19
// both have 37 words with the segment count at index 24, but they round that count differently.
TEST_F(SimTest, StartBlocksHaveTheirCountsAndWords) {
  Start();
  CRun run(control_);
  run.m_wE1 = 1234;
  // The value stands for a 3 that single-precision arithmetic left slightly short. Adding 0.001
  // before truncating gives 3, plain truncation gives 2, and both results are pinned below.
  run.m_segments = 2.9999997f;  // just below 3 in single precision
  run.SendCommand(81);
  run.SendCommand(13);
  run.SendCommand(19);
  run.SendCommand(69);
  // The sends can return before the simulated instrument has recorded everything, so the test
  // waits for the fourth packet before it takes its copy of the list.
  WaitUntil([&] { return sim_->Packets().size() >= 4; });
  auto p = sim_->Packets();
  ASSERT_EQ(p.size(), 4u);
  ASSERT_EQ(p[0].words.size(), 152u);
  // The long block of code 81 carries a 37 at index 114, the same number as the word count of the
  // code 13 packet, and the E1 word comes directly after it. Inserting a word earlier in the block
  // would move both.
  EXPECT_EQ(p[0].words[114], 37);
  EXPECT_EQ(p[0].words[115], 1234);
  ASSERT_EQ(p[1].words.size(), 37u);
  EXPECT_EQ(p[1].words[24], 3);  // segments + 0.001, truncated
  ASSERT_EQ(p[2].words.size(), 37u);
  EXPECT_EQ(p[2].words[24], 2);  // code 19 truncates without the 0.001
  EXPECT_EQ(p[3].words.size(), 56u);
}

// A packet's first word counts the words after it, and its code is one the command table
// (shared with the simulator) says is counted: the instrument reads that many, so a
// miscounted block would shift every command after it.
TEST(RunnerPackets, EveryPacketCountsItsOwnWords) {
  // The packets are built from a default register image with no port or instrument, so every code
  // can be tried, including those that would start a run.
  RunRegisters image;
  int withWords = 0;
  for (std::uint32_t code = 0; code < 256; ++code) {
    const CommandPacket p = image.Packet(code);
    if (p.n == 0) continue;  // a bare code
    ++withWords;
    // The bound is strict: even the longest packet must leave at least one element of the words
    // array unused.
    EXPECT_LT(p.n, CommandPacket::kMaxWords) << "code " << code;
    // n includes the count word itself, hence the minus one: a packet with one data word has n = 2
    // and words[0] = 1.
    EXPECT_EQ(p.words[0], p.n - 1) << "code " << code;
    EXPECT_TRUE(wire::ShapeOf(static_cast<int>(code)).counted) << "code " << code;
  }
  // Without this the test would pass if Packet returned an empty packet for every code, since the
  // loop skips those.
  EXPECT_GT(withWords, 100);
}

TEST(RunnerConversions, DacWordsAndIncrements) {
  RunControl control;
  CRun run(control);
  // At 0.0001 V per count, potentials become offsets from mid-scale: 0 V is 32768, 1 V is 32768 +
  // 10000 = 42768, and -3.2768 V is 32768 - 32768 = 0, the lowest word there is.
  run.m_voltsPerCount = 0.0001f;
  EXPECT_EQ(run.EToDacWord(0), 32768);
  EXPECT_EQ(run.EToDacWord(1.0f), 42768);
  EXPECT_EQ(run.EToDacWord(-3.2768f), 0);
  // The increment is split into whole counts in the high word and a 16-bit fraction in the low
  // word. 0.001 V is 10 counts, so the pair is 0x000A and 0.
  run.SetIncrementWords(0.001f);
  EXPECT_EQ(run.m_wIncrHi, 0x000A);
  EXPECT_EQ(run.m_wIncrLo, 0);
  // A negative increment is the bitwise complement of the positive pair: 0x000A0000 becomes
  // 0xFFF5FFFF. That is one fraction step below the exact two's complement value, 0xFFF60000, so
  // the words must not be replaced by a plain negation.
  run.SetIncrementWords(-0.001f);
  EXPECT_EQ(run.m_wIncrHi, 0xFFF5);
  EXPECT_EQ(run.m_wIncrLo, 0xFFFF);
  // The second potential does not use m_voltsPerCount but a 10 V half span divided by the DAC
  // gain: 1 V is about 3277 / 1.02564 = 3194.8 counts, truncated to 3194, and 32768 + 3194 =
  // 35962. Zero stays at mid-scale whatever the gain.
  run.m_dacGain = 1.02564f;
  EXPECT_EQ(run.E2ToDacWord(1.0f), 35962);
  EXPECT_EQ(run.E2ToDacWord(0.0f), 32768);
  run.IrCompToDacWord(10);
  EXPECT_EQ(run.m_wIrComp, 65535);
  // Index 13 gives zero, not 1e-13, so a caller that divides by the scale has to check the index
  // first. Index 6 shows the regular case, ten to the minus index.
  EXPECT_EQ(run.SensitivityScale(13), 0.0f);
  EXPECT_EQ(run.SensitivityScale(6), 1e-6f);
}

// The overflow limit is 98 % of a full scale: 9.8 of 10 and 2.45 of 2.5. The mixed rows matter
// most: with ranges 1 and 0, channel 1 keeps its full scale of 10 but takes the lower limit of
// 2.45, whereas channel 2's limit follows its own range in all four rows.
TEST(RunnerConversions, AdcRanges) {
  struct Case {
    int r1, r2;
    float fs1, fs2, over1, over2;
  } cases[] = {{1, 1, 10, 10, 9.8f, 9.8f}, {0, 0, 2.5f, 2.5f, 2.45f, 2.45f}, {1, 0, 10, 2.5f, 2.45f, 2.45f},
               {0, 1, 2.5f, 10, 2.45f, 9.8f}};
  platform::ScopedHeadlessHost host;
  host->fakeClock = true;  // the link retries of the port-less runner take no real time
  platform::ThePort().Close();
  for (const Case& c : cases) {
    RunControl control;
    CRun run(control);
    run.m_model = 2360;
    // Without a port the command fails quickly; the state is what counts here.
    run.m_port.m_showErrors = 0;
    // None of the cases asks for range -1, so each call is a real change of range and not a repeat
    // of what the runner already holds.
    run.m_adcRange1 = -1;
    run.SetAdcRanges(c.r1, c.r2);
    EXPECT_EQ(run.m_adcFullScale1, c.fs1);
    EXPECT_EQ(run.m_adcFullScale2, c.fs2);
    EXPECT_FLOAT_EQ(run.m_adcOverflow1, c.over1);
    EXPECT_FLOAT_EQ(run.m_adcOverflow2, c.over2);
  }
}

// One link object serves all four calls, so each must overwrite the words of the one before. If
// the timer counts up from the reload value to 65536, 1 ms takes 65536 - 57203 = 8333 counts; at
// that rate 0.5 s needs over four million, far beyond 16 bits, which is why it falls in mode 2
// with a divider.
TEST(CommandObject, TimerWordsAndCurrentRanges) {
  CInstLink link;
  link.SetTimerWords(1e-3f);
  EXPECT_EQ(link.m_timerMode, 1);
  EXPECT_EQ(link.m_timerReload, 57203);
  link.SetTimerWords(0.5f);
  EXPECT_EQ(link.m_timerMode, 2);
  EXPECT_EQ(link.m_timerDivider, 763);
  EXPECT_EQ(link.m_timerReload, 6);
  // The magnitude selects the code and the result is the current relative to that range, with its
  // sign kept: -1e-6 on code 6 comes back as -1. A current of 1 takes code 0 and comes back as
  // 0.5.
  EXPECT_FLOAT_EQ(link.PickSensitivity(-1e-6f), -1.0f);
  EXPECT_EQ(link.m_sensCode, 6);
  EXPECT_FLOAT_EQ(link.PickSensitivity(1.0f), 0.5f);
  EXPECT_EQ(link.m_sensCode, 0);
}

// In both rows the words follow from 0.0001 V per count: 1, 2 and 3 V are 32768 plus 10000, 20000
// and 30000. The second row has E1 = 2 V but t1 = 0, so its E1 word is 42768, from the 1 V of step
// 2, and not 52768.
TEST_F(SimTest, StepFunctionWords) {
  Start();
  struct Case {
    float e1, e2, e3, t1;
    int range, w1, w2, w3, bias;
  } cases[] = {
      {1, 2, 3, 0.1f, 1, 42768, 52768, 62768, 32768},
      {2, 1, 3, 0, 1, 42768, 42768, 62768, 32768},  // step 1 skipped: E1 word = step 2 word
  };
  for (const Case& c : cases) {
    CInstLink link;
    link.m_model = 2360;
    link.m_e1 = c.e1, link.m_e2 = c.e2, link.m_e3 = c.e3;
    // 70000 cycles do not fit one word, so the count is split: 70000 = 1 x 65536 + 4464, giving a
    // high word of 1 and a low word of 4464.
    link.m_t1 = c.t1, link.m_t2 = 0.01f, link.m_t3 = 0.01f, link.m_cycles = 70000;
    link.RunStepFunction();
    EXPECT_EQ(link.m_linkResult, 1);
    EXPECT_EQ(link.m_potentialRange, c.range);
    EXPECT_EQ(link.m_e1Word, c.w1);
    EXPECT_EQ(link.m_step2Word, c.w2);
    EXPECT_EQ(link.m_step3Word, c.w3);
    EXPECT_EQ(link.m_eBiasWord, c.bias);
    EXPECT_EQ(link.m_step1Used, c.t1 > 0 ? 1 : 0);
    EXPECT_EQ(link.m_cycleCountLow, 70000 % 65536);
    EXPECT_EQ(link.m_cycleCountHigh, 1);
  }
  // Code 66 must be the last packet of the sequence, after whatever settings precede it, so the
  // end of the list is examined and not a fixed index.
  WaitUntil([&] {
    auto p = sim_->Packets();
    return !p.empty() && p.back().code == 66;
  });
  auto p = sim_->Packets();
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.back().code, 66);
  EXPECT_EQ(p.back().words.size(), 20u);
}

// The command object's three readers of command 10: each reads the potential the cell is
// held at through its own converter; a silent link reads 0.
TEST_F(SimTest, CommandTenReadersReadThePotential) {
  qevsim::Options opt;
  // With the simulated noise off, the 1 mV tolerances below test the three conversions themselves
  // and not the luck of a reading.
  opt.noise = 0;
  Start(opt);
  // One potential of each sign, so that a reader which loses the sign or the mid-scale offset
  // fails. The link is built anew each time and carries nothing over from the previous potential.
  for (float e : {0.5f, -1.25f}) {
    SCOPED_TRACE(e);
    CInstLink link;
    link.m_model = 2360;
    link.m_cellOnE = e;
    link.CellOnAtPotential();
    ASSERT_EQ(link.m_linkResult, 1);
    // The cell-on word holds the potential to 0.3 mV; the converters add their own steps.
    EXPECT_NEAR(link.ReadSlowAdcDifference(), e, 1e-3f);
    // The order of the three readers matters for the packet check below. This one leaves its cycle
    // count of 3702 in the link, and the 24-bit reader after it sends that same value as its
    // twelfth word; called before this one, it would send 0.
    EXPECT_NEAR(link.ReadSummedAdcDifference(), e, 1e-3f);
    EXPECT_NEAR(link.ReadAdc24Volts(), e, 1e-3f);
    EXPECT_EQ(link.m_linkResult, 1);
    link.CellOff();
  }
  const auto packets = sim_->Packets();
  std::vector<std::vector<int>> heads;
  for (const auto& p : packets)
    if (p.code == 10 && p.words.size() == 12) heads.push_back({p.words[0], p.words[1], p.words[11]});
  // Three readers at two potentials make six packets. The filter above keeps only code 10 packets
  // of twelve words, and the first three are those of 0.5 V in the order of the calls.
  ASSERT_EQ(heads.size(), 6u);
  // The twelfth word is the step function's cycle count: only the summing reader sets it.
  EXPECT_EQ(heads[0], (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(heads[1], (std::vector<int>{2, 0, 3702}));
  EXPECT_EQ(heads[2], (std::vector<int>{8320, 31250, 3702}));
}

// "Auto Scan?" answers its opener: "Set Model" with a model of the range, "&Auto Scan" to scan.
TEST(AutoScanDialog, AnswersSetModelOrScan) {
  platform::ScopedHeadlessHost host;
  CAutoScan dlg;
  dlg.Open();
  EXPECT_EQ(dlg.GetText(CAutoScan::kIdcModel), "2360");
  // 1699 is one below the lowest model allowed. The dialog must complain and stay open, so that
  // the same object can then take 30299, the highest one allowed.
  dlg.SetText(CAutoScan::kIdcModel, "1699");
  dlg.Command(platform::kIdcOk);
  EXPECT_FALSE(dlg.Ended());
  EXPECT_EQ(host->LastBoxText(), "Enter an integer between 1700 and 30299.");
  dlg.SetText(CAutoScan::kIdcModel, "30299");
  dlg.Command(platform::kIdcOk);
  EXPECT_EQ(dlg.EndCode(), platform::kIdOk);
  EXPECT_EQ(dlg.m_model, 30299);
  // A new dialog is needed because the first has ended. Scanning is the Cancel button under
  // another caption, so a caller must read kIdCancel as "scan" and not as "do nothing".
  CAutoScan scan;
  scan.Open();
  scan.Command(platform::kIdcCancel);
  EXPECT_EQ(scan.EndCode(), platform::kIdCancel);
  EXPECT_EQ(scan.Template().controls[3].caption, "&Auto Scan");
}

// Each named command code against the number the instrument's firmware reads, typed
// from the protocol's tables: a renamed or renumbered code fails here, not on the wire.
TEST(WireCodes, EveryNameStandsForItsCode) {
  // The numbers are typed by hand on purpose: taken from the header, they would agree with any
  // change. Code 73 stands twice because two names share it. A name newly added to the header is
  // not noticed here until it gets a row.
  const std::pair<int, int> kCodes[] = {
      {wire::kSetSensitivity, 0},
      {wire::kCellOff, 1},
      {wire::kCellOn, 2},
      {wire::kSetE1, 3},
      {wire::kSetEBias, 4},
      {wire::kSetAuxDac, 5},
      {wire::kSetFilters, 6},
      {wire::kReadAdc, 7},
      {wire::kSetGain, 8},
      {wire::kSetAdcRanges, 9},
      {wire::kSelectAdc, 10},
      {wire::kSetIBias, 11},
      {wire::kCheckElectrode, 12},
      {wire::kStartSweep, 13},
      {wire::kSweepSetup, 14},
      {wire::kStartReserved15, 15},
      {wire::kStartStep, 16},
      {wire::kStartCharge, 17},
      {wire::kSetAdcCount, 18},
      {wire::kStartPulse, 19},
      {wire::kStartStaircase, 20},
      {wire::kStartFtAcv, 21},
      {wire::kStartSquareWave, 22},
      {wire::kAcSetup, 23},
      {wire::kStartAcv, 24},
      {wire::kStartLvdt, 25},
      {wire::kStartAmperometric, 26},
      {wire::kStartElectrolysis, 27},
      {wire::kStartPotentiometric, 28},
      {wire::kStartReserved29, 29},
      {wire::kStartNoise, 30},
      {wire::kPurgeOn, 31},
      {wire::kPurgeOff, 32},
      {wire::kStirOn, 33},
      {wire::kStirOff, 34},
      {wire::kDispenseDrop, 35},
      {wire::kCellOnAtPotential, 36},
      {wire::kCellOnAtPotentialOff, 37},
      {wire::kStabilizerOn, 38},
      {wire::kStabilizerOff, 39},
      {wire::kGalvanostaticOn, 40},
      {wire::kGalvanostaticOff, 41},
      {wire::kSetWeProtect, 43},
      {wire::kStepCapture, 44},
      {wire::kOvershoot, 45},
      {wire::kSetIrCompOn, 46},
      {wire::kPotentialReadEnd, 47},
      {wire::kPotentialReadBegin, 48},
      {wire::kReserved49, 49},
      {wire::kHmvSetup, 50},
      {wire::kStartHmv, 51},
      {wire::kStartFtProbe, 52},
      {wire::kStartSineReserved53, 53},
      {wire::kStartLockIn, 54},
      {wire::kStartFtQuarter, 55},
      {wire::kStartFtWaveform, 56},
      {wire::kSetIrComp, 57},
      {wire::kStartGalvanoLockIn, 58},
      {wire::kStartGalvanoLockIn2, 59},
      {wire::kReserved60, 60},
      {wire::kStartReserved61, 61},
      {wire::kIdentify, 62},
      {wire::kQueryAccessory, 63},
      {wire::kSelectExtRange, 64},
      {wire::kReleaseExtRange, 65},
      {wire::kStepFunction, 66},
      {wire::kAcWaveform, 67},
      {wire::kStartCurrentRamp, 68},
      {wire::kStartDpa, 69},
      {wire::kStartDdpa, 70},
      {wire::kStartTpa, 71},
      {wire::kStartDnpv, 72},
      {wire::kStartSwg, 73}, {wire::kStageRelay, 73},
      {wire::kSetPotentialRange, 74},
      {wire::kStartApproach, 75},
      {wire::kStartProbeScan, 76}, {wire::kSetDataMode, 77}, {wire::kProbeCommand, 78},
      {wire::kStartConditioning, 80},
      {wire::kStartSweepStep, 81},
      {wire::kStartMultiStep, 82},
      {wire::kConstImpedanceScan, 83},
      {wire::kSetRotation, 84},
      {wire::kStartIpad, 85},
      {wire::kSwitch86, 86},
      {wire::kSwitch87, 87},
      {wire::kStartMultiCurrent, 88},
      {wire::kProbeAdc, 89},
      {wire::kClosedLoop, 90},
      {wire::kSetOpenCircuit, 91},
      {wire::kSetEReadout, 92},
      {wire::kSetGalvanostat, 93},
      {wire::kSwitch94, 94},
      {wire::kSetFourElectrode, 95},
      {wire::kReserved96, 96},
      {wire::kReserved97, 97},
      {wire::kSineSetup, 98},
      {wire::kStartSineRecord, 99},
      {wire::kStartImpedancePair, 100},
      {wire::kArmTrigger, 101},
      {wire::kReserved102, 102},
      {wire::kCcTest, 103},
      {wire::kMultiplexerRelay, 108},
      {wire::kMultiplexerChannel, 109},
      {wire::kBootCommand, 110},
      {wire::kStoreWrite, 111},
      {wire::kStoreRead, 112},
      {wire::kDacTrim, 113},
      {wire::kOutputLine, 114},
      {wire::kMonostable, 115},
      {wire::kSetEFilter, 116},
      {wire::kSetRcFilter, 117},
      {wire::kSetSignalFilter, 118},
      {wire::kSetConfig, 120},
      {wire::kSetSensitivity2, 121},
      {wire::kSetGain2, 122},
      {wire::kSetEGain, 123},
      {wire::kSetFilters2, 126},
      {wire::kStepperWrite, 130},
      {wire::kStageMove, 131},
      {wire::kStageMoveTimed, 132},
      {wire::kStageMoveTo, 133},
      {wire::kStagePosition, 134},
      {wire::kStepperRead, 135},
      {wire::kStepperCalibrationWrite, 136},
      {wire::kProbeRunEnd, 139},
      {wire::kSetPositionerDacs, 140},
      {wire::kSetFan, 145},
  };
  for (const auto& [name, code] : kCodes) EXPECT_EQ(name, code);
  // Start codes are followed by their data stream; the readings and queries by their replies.
  for (int start : {wire::kStartSweep, wire::kStartPulse, wire::kStartAmperometric, wire::kStartSweepStep,
                    wire::kStartImpedancePair, wire::kStartDnpv})
    EXPECT_EQ(wire::ShapeOf(start).after, wire::After::Start) << start;
  // The whole range of codes is walked, so the comparison also fails when a code is wrongly marked
  // as a start, which the few samples above cannot show. The list must stay in ascending order.
  // Code 73 is absent from it although kStartSwg is one of its two names.
  std::vector<int> starts;
  for (int c = 0; c <= wire::kHighestCode; ++c)
    if (wire::ShapeOf(c).after == wire::After::Start) starts.push_back(c);
  EXPECT_EQ(starts, (std::vector<int>{13, 15, 16, 17, 19, 20, 21, 22, 24, 25, 26, 27, 28, 29, 30, 51, 52, 53, 54,
                                      55, 56, 58, 59, 61, 68, 69, 70, 71, 72, 75, 76, 80, 81, 82, 85, 88, 99, 100}));
  EXPECT_EQ(wire::ShapeOf(wire::kReadAdc).after, wire::After::AdcSum);
  EXPECT_EQ(wire::ShapeOf(wire::kIdentify).after, wire::After::Ident);
  EXPECT_EQ(wire::ShapeOf(wire::kQueryAccessory).after, wire::After::Accessory);
  EXPECT_EQ(wire::ShapeOf(wire::kArmTrigger).after, wire::After::Trigger);
  EXPECT_EQ(wire::ShapeOf(wire::kBootCommand).after, wire::After::BootLoader);
}

// The width of a stream's readings, read the same way by the program and the simulated instrument.
TEST(WireCodes, ReadingWidthFollowsTheDataModeUnits) {
  // Only the units digit counts, and only 3, 4 and 5 mean that many bytes; every other digit tried
  // here means 2. So 13 reads as 3 and 25 as 5, while 9 and 16 both fall back to 2.
  const std::pair<int, int> kWidths[] = {{0, 2}, {1, 2}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 2},
                                         {9, 2}, {13, 3}, {14, 4}, {25, 5}, {16, 2}};
  for (const auto& [mode, bytes] : kWidths) EXPECT_EQ(wire::ReadingBytes(mode), bytes) << mode;
}

// The accessory byte's names, and the answer of a query with a time limit (the byte plus 2,
// below it the link's failure and silence), as the pre-run check and the iR dialog read it.
TEST(WireCodes, AccessoryNamesStandForTheirBytes) {
  const std::pair<wire::Accessory, int> kBytes[] = {
      {wire::kAccessoryNone, 0},    {wire::kAccessoryRangeModule1, 1},     {wire::kAccessoryRangeModule, 2},
      {wire::kAccessoryBooster, 3}, {wire::kAccessoryInterfaceAdapter, 4}, {wire::kAccessoryCode10, 10},
      {wire::kAccessoryRangeModuleImp, 22}};
  for (const auto& [name, byte] : kBytes) EXPECT_EQ(static_cast<int>(name), byte);
  // The shift by 2 frees the answers 0 and 1 for the two failures. An instrument that replies "no
  // accessory" therefore answers 2, which must not be confused with kAccessoryNone, the byte 0.
  EXPECT_EQ(wire::kAccessoryLinkFailed, 0);
  EXPECT_EQ(wire::kAccessorySilent, 1);
  EXPECT_EQ(wire::AccessoryAnswer(wire::kAccessoryBooster), 5);
  EXPECT_EQ(wire::AccessoryAnswer(wire::kAccessoryInterfaceAdapter), 6);
  // The iR compensation's amplifier mode of each answer: the two range modules and the booster.
  const std::pair<int, int> kAmpModes[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 2}, {5, 3}, {6, 0}, {12, 0}};
  // AmpModeOf takes the shifted answer, not the raw byte. The booster is byte 3 and answer 5,
  // which gives mode 3; passing the raw 3 would select mode 1, that of the first range module.
  // Failures, no accessory and the other answers tried give 0.
  for (const auto& [answer, mode] : kAmpModes) EXPECT_EQ(CIrComp::AmpModeOf(answer), mode) << answer;
}

// Each run error's name against its number and text, typed from the run error table.
TEST(RunErrors, EveryNameStandsForItsNumberAndText) {
  // The numbers are not contiguous: 25 is followed by 33. Rows 4 and 21 have identical texts under
  // different numbers, so a text alone does not identify its error.
  const std::initializer_list<MessageRow> kRows = {
      {kRunErrorLinkFailed, 1, "Link failed."},
      {kRunErrorHighLowApart, 2, "High E and Low E should be at least 0.010V apart."},
      {kRunErrorHighLowRange, 3, "High E - Low E should be less than 13.1 V."},
      {kRunErrorFinalInitRange, 4, "Final E - Init E should be less than 13.1 V."},
      {kRunErrorNoMemory, 5, "Not enough memory for data."},
      {kRunErrorInitFinalApart, 6, "Init E and Final E should be at least 0.010V apart."},
      {kRunErrorClientSize, 7, "Not enough client size, please resize the window."},
      {kRunErrorRotationRate, 8, "Rotation rate exceeds maximum.\nPlease check rotation rate and modulation amplitude."},
      {kRunErrorLimitsApart, 9, "High E Limit and Low E Limit should be at least 0.02V apart."},
      {kRunErrorDepositionFinalApart, 10, "Deposition E and Final E should be at least 0.010V apart."},
      {kRunErrorCurrentsApart, 11, "Init Current and Final Current should be at least 1e-9A apart."},
      {kRunErrorTooFewPoints, 12, "Less than 10 points will be sampled. Reduce the current scan rate."},
      {kRunErrorPotentialsRange, 13, "The difference between all potentials should be less than 13.1 V."},
      {kRunErrorE3FinalApart, 14, "E3 and Final E should be at least 0.010V apart when potential increment is non-zero."},
      {kRunErrorOutputOverflow, 15, "Output overflowed. Check the bias circuitry for IMP."},
      {kRunErrorLimitsApartFine, 16, "High E Limit and Low E Limit should be at least 0.001V apart."},
      {kRunErrorEmptySteps, 17, "All steps are empty (contain no sampling points). Please reduce the sampling interval or number of cycles."},
      {kRunErrorStepPotentialsRange, 18, "The difference between all potentials (Init E, Final E, and Step E) should be less than 13.1 V."},
      {kRunErrorZeroStepTimes, 19, "All steps are zero time."},
      {kRunErrorZeroSampleWidths, 20, "All sample width are zero."},
      {kRunErrorFinalInitRangeSteps, 21, "Final E - Init E should be less than 13.1 V."},
      {kRunErrorDualSampleWidth, 22, "Sample width should be at least 0.001 sec for dual channel measurements."},
      {kRunErrorDualStepPeriod, 23, "Step period should be at least 0.005 sec for dual channel measurements."},
      {kRunErrorDualStepGap, 24, "Step period - sample width should be at least 0.001 sec for dual channel measurements."},
      {kRunErrorDualFrequency, 25, "Frequency should be lower than 60 Hz for dual channel measurements."},
      {kRunErrorPiezoLimit, 33, "Piezo stage would exceed its position limit."},
      {kRunErrorStepperLimit, 34, "Stepper motor would exceed its position limit."},
      {kRunErrorMotorController, 35, "Improper communication with the motor controller, please check if the motor controller is on."},
      {kRunErrorXPoints, 36, "Minimum 2 points needed for X direction.\nPlease readjust distance or increment."},
      {kRunErrorYPoints, 37, "Minimum 2 points needed for Y direction.\nPlease readjust distance or increment."},
      {kRunErrorPiezoHitLimit, 38, "Piezo hit its limit of +/-40 um.\nConstant current mode SECM ends."},
      {kRunErrorNoClosedLoop, 39, "Closed loop controller does not exist."},
      {kRunErrorXPiezoCalibration, 40, "X piezo is not calibrated, please calibrate."},
      {kRunErrorYPiezoCalibration, 41, "Y piezo is not calibrated, please calibrate."},
      {kRunErrorZPiezoCalibration, 42, "Z piezo is not calibrated, please calibrate."},
      {kRunErrorPiezoControl, 43, "Piezo can not be controlled Properly. Please check if high power supply is turned on and the sensor plug is connected."},
      {kRunErrorNoTransferTime, 44, "No time for data transfer. Please select fast Com Port speed."},
      {kRunErrorConductorSeen, 45, "Insulator is assumed but conductor is observed.\nPlease check the constant current setting."},
      {kRunErrorInsulatorSeen, 46, "Conductor is assumed but insulator is observed.\nPlease check the constant current setting."},
      {kRunErrorNoCurrentScanZ, 47, "No constant current probe scan mode for Z axis."},
      {kRunErrorNoImpedanceScanZ, 48, "No constant impedance probe scan mode for Z axis."},
      {kRunErrorHighLowApartFine, 49, "High E and Low E should be at least 0.001V apart."},
  };
  // The lookup is passed as a function, so that one helper can check this table and those of the
  // port, the limits and the firmware upload.
  ExpectMessageTable(kRows, [](int code) { return CRun::RunErrorText(code); });
}

// The closed-loop controller's sub-commands against their numbers.
TEST(WireCodes, LoopSubCommandNamesStandForTheirNumbers) {
  // These numbers are separate from the command codes and overlap them: 13 is kLoopGain here but
  // kStartSweep as a command. Both convert to int, so the compiler will not catch one used for the
  // other.
  const std::pair<int, int> kCodes[] = {
      {wire::kLoopPresence, 0},  {wire::kLoopTrackX, 1},         {wire::kLoopDacX, 4},
      {wire::kLoopReadX, 7},     {wire::kLoopStartTracking, 10}, {wire::kLoopStopTracking, 11},
      {wire::kLoopDataRate, 12}, {wire::kLoopGain, 13},          {wire::kLoopHighVoltageFilter, 14},
  };
  for (const auto& [name, number] : kCodes) EXPECT_EQ(name, number);
}

// The port errors and the positioner's limit messages: each name against its number and text.
TEST(RunErrors, PortAndLimitNamesStandForTheirNumbersAndTexts) {
  // Each table has its own numbering and its own lookup: 5 is a port that cannot be opened here,
  // but a lack of memory among the run errors. A number must go to the lookup of the table it came
  // from.
  const std::initializer_list<MessageRow> kPort = {
      {kPortErrorOpen, 5, "Can not open com port."},
      {kPortErrorInUse, 6, "Can not open the specified com port. It may be in use."},
      {kPortErrorSetupComm, 7, "SetupComm function failed. The system may still work."},
      {kPortErrorSetCommState, 8, "SetCommState function failed. The system may still work."},
  };
  ExpectMessageTable(kPort, [](int code) { return PortErrorText(code); });
  const std::initializer_list<MessageRow> kLimit = {
      {kLimitForward, 1, "Forward limit hit."},
      {kLimitReverse, 2, "Reverse limit hit."},
      {kLimitZero, 3, "Zero position reached."},
  };
  ExpectMessageTable(kLimit, [](int code) { return CRun::LimitMessageText(code); });
}

// The firmware upload's messages: each name against its number and text.
TEST(RunErrors, FirmwareUploadNamesStandForTheirNumbersAndTexts) {
  // Unlike the run errors, this table starts at 0, and 0 is a real message. Code that handles
  // these numbers cannot use zero to mean that nothing went wrong.
  const std::initializer_list<MessageRow> kRows = {
      {CDownld::kMsgNotHexFile, 0, "Not a hex file."},
      {CDownld::kMsgLinkFailed, 1, "Link Failed."},
      {CDownld::kMsgPortInUse, 2, "Can not open the specified com port. It may be in use."},
      {CDownld::kMsgNoInstrument, 3,
       "Faied to find instrument. Please set the instrument at program mode and turn the power on."},
      {CDownld::kMsgNoFile, 4, "Can not find the specified download file. Please use Browse to find the file."},
      {CDownld::kMsgCannotOpen, 5, "Can not open the specified download file. Please check the file name."},
      {CDownld::kMsgNotProperFile, 6, "This is not a proper file."},
      {CDownld::kMsgHexExtension, 7, "File must have a .hex extension."},
      {CDownld::kMsgUploadFailed, 8, "Failed to download."},
      {CDownld::kMsgReadFailed, 9, "Failed to read hex file."},
      {CDownld::kMsgEraseFailed, 10, "Erase failed."},
  };
  ExpectMessageTable(kRows, [](int code) { return DownloadErrorText(code); });
}
