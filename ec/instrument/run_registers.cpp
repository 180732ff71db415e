// The register image's words: the packets of the commands, the DAC and increment words,
// the sample timer and the averaging count.
#include <algorithm>
#include <cmath>

#include "instrument/run.h"
#include "instrument/wire.h"

// Travels in the packets of the approach, the probe scan and the conditioning.
std::int32_t g_secmRunFlag = 0;

namespace {
// Packets carry 32-bit values as two 16-bit words: 70000 is sent as low 4464 and high 1. A
// negative value goes out in two's complement, so -1 gives 65535 in both.
std::int32_t Low16(long long v) { return static_cast<std::int32_t>(v & 0xFFFF); }
std::int32_t High16(long long v) { return static_cast<std::int32_t>((v >> 16) & 0xFFFF); }
}  // namespace

// The gain is worked out once, when the object is built; the bias, E2 and scaled increment
// conversions below divide by it.
RunRegisters::RunRegisters() : m_dacGain(static_cast<float>(g_rdeCalibration * 1.02564f)) {}

// ------------------------------------------------------------------ packets

void RunRegisters::CommonStartBlock(CommandPacket& p) const {
  // The count covers what follows it: 28 words in head, 8 of the tail and the closing 0. A word
  // added to head must raise this number, and also the 152 of the multi-step blocks, which embed
  // this one.
  p.Add(37);
  // The order of this list is the order on the wire. The 0.001 added to m_segments keeps a float
  // just under a whole number, such as 2.9999, from being cut down to 2.
  const std::int32_t head[] = {m_wE1,         m_wEBias,     m_wEBiasFrac, m_wIncrLo,   m_wIncrHi,
                               m_wEHigh,      m_wELow,      m_wSens,      m_wGain[0],  m_wTimerReload,
                               m_wTimerMode,  Low16(m_wTimerDivider), High16(m_wTimerDivider),
                               m_wStart13,    m_wStart14,   Low16(m_wPointsTotal), High16(m_wPointsTotal),
                               m_wStartA,     m_wStartB,    m_wDataMode,  m_wStartC,   m_avgCount,
                               m_avgShift,    m_wCellAfterRun,
                               static_cast<std::int32_t>(m_segments + 0.001),
                               static_cast<std::int32_t>(m_initPolarity), m_techVariant, m_wStartD};
  p.Add(head, static_cast<int>(sizeof head / sizeof head[0]));
  p.Add(m_wStartTail, 8);
  p.Add(0);
}

// Builds the words that follow a command code out of the current register image and changes
// nothing, so the registers must be set before the command is sent. Each known code starts with
// the count of words after it, and that number must match what its case adds.
CommandPacket RunRegisters::Packet(std::uint32_t code) const {
  CommandPacket p;
  auto count = [&](int n) { p.Add(n); };
  // Adds four words for step i. m_wStepTable keeps 12 entries for each of three quantities, so
  // step 2 is found at 2, 14 and 26, with the last one split into low and high halves. i must stay
  // within 0 to 11.
  auto timerRow = [&](int i) {
    p.Add(m_wStepTable[i]);
    p.Add(m_wStepTable[12 + i]);
    p.Add(Low16(m_wStepTable[24 + i]));
    p.Add(High16(m_wStepTable[24 + i]));
  };
  // The same four-word layout as timerRow, but taken from the single timer registers.
  auto timer = [&] {
    p.Add(m_wTimerReload);
    p.Add(m_wTimerMode);
    p.Add(Low16(m_wTimerDivider));
    p.Add(High16(m_wTimerDivider));
  };
  // Seven words in wire order, which is not the index order: entry 6 leads and entry 1 comes
  // before entry 0.
  auto sineBlock = [&] {
    const std::int32_t w[] = {m_wSine[6], m_wSine[1], m_wSine[0], m_wSine[2], m_wSine[3], m_wSine[4], m_wSine[5]};
    p.Add(w, 7);
  };
  switch (code) {
    // Count 0.
    case wire::kCellOff: case wire::kCellOn: case wire::kPurgeOn: case wire::kPurgeOff: case wire::kDispenseDrop:
    case wire::kStabilizerOn: case wire::kStabilizerOff: case wire::kGalvanostaticOff: case wire::kPotentialReadEnd:
    case wire::kPotentialReadBegin: case wire::kReserved49:
    case wire::kHmvSetup: case wire::kIdentify: case wire::kQueryAccessory: case wire::kReleaseExtRange:
    case wire::kAcWaveform: case wire::kReserved97: case wire::kArmTrigger: case wire::kReserved102:
    case wire::kProbeRunEnd:
      // The zero is still sent as a word, unlike the default case, which adds nothing at all.
      count(0);
      break;
    case wire::kSetSensitivity: count(1); p.Add(m_wSens); break;
    case wire::kSetE1: count(1); p.Add(m_wE1); break;
    case wire::kSetEBias: count(1); p.Add(m_wEBias); break;
    case wire::kSetAuxDac: count(2); p.Add(m_wE2); p.Add(m_wE2Mode); break;
    case wire::kSetFilters: count(3); p.Add(m_wEFilter); p.Add(m_wRcFilter); p.Add(m_wSignalFilter); break;
    case wire::kReadAdc: count(2); p.Add(m_adcInput); p.Add(m_adcCount); break;
    case wire::kSetGain: count(3); p.Add(m_wGain, 3); break;
    case wire::kSetAdcRanges: count(2); p.Add(m_wAdcRange1); p.Add(m_wAdcRange2); break;
    case wire::kSelectAdc: count(1); p.Add(m_adcInput); break;
    case wire::kSetIBias: count(1); p.Add(m_wIBias); break;
    case wire::kCheckElectrode: count(1); p.Add(m_avgCount); break;
    case wire::kSweepSetup:
      // The four registers and the polarity make up the five words; m_initPolarity is cut to an
      // integer for the packet.
      count(5);
      p.Add(m_wE1); p.Add(m_wCmd14); p.Add(m_wStartA); p.Add(m_wStartB);
      p.Add(static_cast<std::int32_t>(m_initPolarity));
      break;
    case wire::kSetAdcCount: count(1); p.Add(m_adcCount); break;
    case wire::kAcSetup: count(3); p.Add(m_wStartA); p.Add(m_wStartB); p.Add(m_wAc3); break;
    case wire::kStartLvdt:
      count(10);
      p.Add(m_wSine[6]); p.Add(m_wTimerReload); p.Add(m_wTimerMode);
      p.Add(Low16(m_wTimerDivider)); p.Add(High16(m_wTimerDivider)); p.Add(m_avgCount);
      p.Add(m_wSineCycles); p.Add(m_wPointsTotal); p.Add(m_wStartTail[0]); p.Add(m_wStartTail[1]);
      break;
    // Both codes send the line's active level as 0 or 1; whether to stir lies in the code itself.
    case wire::kStirOn: case wire::kStirOff: count(1); p.Add(m_stirLineActiveHigh != 0 ? 1 : 0); break;
    case wire::kGalvanostaticOn: count(1); p.Add(m_wSens); break;
    case wire::kSetWeProtect: count(1); p.Add(m_wWeProtect); break;
    case wire::kSetIrCompOn: count(1); p.Add(m_irCompOn); break;
    case wire::kStartSineReserved53:
      // 7 sine words, 5 single words, 4 timer words and m_wCmd53 make 17.
      count(17);
      sineBlock();
      p.Add(m_wPointsTotal); p.Add(m_wStartA); p.Add(m_wSineCycles); p.Add(m_avgCount);
      p.Add(m_avgShift); timer(); p.Add(m_wCmd53);
      break;
    case wire::kStartLockIn: case wire::kStartGalvanoLockIn: case wire::kStartGalvanoLockIn2:
      count(10);
      p.Add(m_wPointsTotal); p.Add(m_wStartA); p.Add(m_wSineCycles); p.Add(m_avgCount);
      p.Add(m_avgShift); timer(); p.Add(m_wStart13);
      break;
    case wire::kSetIrComp: count(1); p.Add(m_wIrComp); break;
    case wire::kReserved60: count(4); p.Add(m_wCmd60, 4); break;
    case wire::kSelectExtRange: count(2); p.Add(m_wExtRange1); p.Add(m_wExtRange2); break;
    case wire::kStartSwg:
      count(9);
      p.Add(m_wEHigh); p.Add(m_wELow); p.Add(m_wStartC); p.Add(m_avgCount); p.Add(m_avgShift);
      timer();
      break;
    case wire::kSetPotentialRange: count(1); p.Add(m_wPotentialRange); break;
    case wire::kSetDataMode: count(1); p.Add(m_wDataMode); break;
    // Seven register words and a fixed 0 fill the eight.
    case wire::kProbeCommand: count(8); p.Add(m_wCmd78, 7); p.Add(0); break;
    case wire::kConstImpedanceScan: count(1); p.Add(m_wSine[4]); break;
    case wire::kSetRotation: count(1); p.Add(m_wRotation); break;
    case wire::kSwitch86: count(1); p.Add(m_wSwitch86); break;
    case wire::kSwitch87: count(1); p.Add(m_wSwitch87); break;
    case wire::kProbeAdc: count(2); p.Add(m_adcCount); p.Add(m_motorCmd); break;
    case wire::kClosedLoop:
      count(5);
      p.Add(m_closedLoopWord1); p.Add(m_closedLoopWord2); p.Add(m_wClosedLoop, 3);
      break;
    case wire::kSetOpenCircuit: count(1); p.Add(m_wOpenCircuit); break;
    case wire::kSetEReadout: count(1); p.Add(m_wEReadout); break;
    case wire::kSetGalvanostat: count(1); p.Add(m_wGalvanostat); break;
    case wire::kSwitch94: count(1); p.Add(m_wSwitch94); break;
    case wire::kSetFourElectrode: count(1); p.Add(m_wFourElectrode); break;
    case wire::kReserved96: count(1); p.Add(m_avgCount); break;
    case wire::kSineSetup: count(7); sineBlock(); break;
    case wire::kStartSineRecord:
      count(17);
      sineBlock();
      p.Add(m_wPointsTotal); p.Add(m_wCmd53); p.Add(m_wSine99, 3); p.Add(m_wDataMode);
      p.Add(m_wSineCycles); p.Add(m_wStartTail[1]); p.Add(m_wTimerReload); p.Add(m_wTimerMode);
      break;
    case wire::kStartImpedancePair:
      count(17);
      sineBlock();
      p.Add(m_wPointsTotal); p.Add(m_wDataMode); p.Add(m_wSineCycles); timer();
      p.Add(m_avgCount); p.Add(m_avgShift); p.Add(m_wCmd53);
      break;
    case wire::kCcTest: count(1); p.Add(m_wE1); break;
    case wire::kStoreWrite: case wire::kStoreRead: count(2); p.Add(m_wDataMode); p.Add(m_calibAxisWord); break;
    case wire::kSetEFilter: count(1); p.Add(m_wEFilter); break;
    case wire::kSetRcFilter: count(1); p.Add(m_wRcFilter); break;
    case wire::kSetSignalFilter: count(1); p.Add(m_wSignalFilter); break;
    case wire::kSetConfig: count(1); p.Add(m_wConfig); break;
    case wire::kSetSensitivity2: count(1); p.Add(m_wSens2); break;
    case wire::kSetGain2: count(3); p.Add(m_wGain2, 3); break;
    case wire::kSetEGain: count(3); p.Add(m_wEGain, 3); break;
    case wire::kSetFilters2: count(2); p.Add(m_wRcFilter2); p.Add(m_wSignalFilter2); break;
    case wire::kStageMove: case wire::kStageMoveTo: count(6); p.Add(m_motorCmd); p.Add(m_wStageMove, 5); break;
    // Entry 3 of m_wStageMove is left out here, whereas the untimed moves send all five entries.
    case wire::kStageMoveTimed:
      count(9);
      p.Add(m_motorCmd); timer();
      p.Add(m_wStageMove[0]); p.Add(m_wStageMove[1]); p.Add(m_wStageMove[2]); p.Add(m_wStageMove[4]);
      break;
    case wire::kStagePosition: count(1); p.Add(m_motorCmd); break;
    case wire::kSetFan: count(1); p.Add(m_wFan); break;
    // The technique start blocks.
    case wire::kStartSweep: case wire::kStartReserved15: case wire::kStartStep: case wire::kStartCharge: case wire::kStartStaircase:
    case wire::kStartFtAcv: case wire::kStartSquareWave: case wire::kStartAcv: case wire::kStartAmperometric:
    case wire::kStartElectrolysis: case wire::kStartPotentiometric:
    case wire::kStartReserved29: case wire::kStartNoise: case wire::kStartHmv: case wire::kStartFtProbe: case wire::kStartFtQuarter:
    case wire::kStartFtWaveform: case wire::kStartReserved61: case wire::kStartCurrentRamp:
      CommonStartBlock(p);
      break;
    case wire::kStartPulse: {
      // 8 head words, two timer rows of 4, 12 tail words, 8 of the start tail and the closing 0
      // make 37. The total equals that of the common block but the layout differs, as the timing
      // comes from the step table.
      count(37);
      const std::int32_t head[] = {m_wE1, m_wEBias, m_wIncrLo, m_wIncrHi, m_wEHigh, m_wELow, m_wSens, m_wGain[0]};
      p.Add(head, 8);
      timerRow(0);
      timerRow(1);
      const std::int32_t tail[] = {m_wPointsTotal, m_wStartA, m_wStartB, m_wDataMode, m_wStartC, m_avgCount,
                                   m_avgShift, m_wCellAfterRun, static_cast<std::int32_t>(m_segments),
                                   static_cast<std::int32_t>(m_initPolarity), m_techVariant, m_wStartD};
      p.Add(tail, 12);
      p.Add(m_wStartTail, 8);
      p.Add(0);
      break;
    }
    case wire::kStartDpa: case wire::kStartDdpa: case wire::kStartTpa: {
      // 9 words up to the variant flag, six timer rows (24), 12 pulse words and the last 11 make
      // 56.
      count(56);
      p.Add(m_wEHigh); p.Add(m_wELow); p.Add(m_wPulse1, 4); p.Add(m_wDataMode); p.Add(m_wStartC);
      // Here the variant is reduced to 0 or 1, while the kStartDnpv block sends the number itself.
      p.Add(m_techVariant != 0 ? 1 : 0);
      for (int i = 0; i < 6; ++i) timerRow(i);
      p.Add(m_wPulseTable, 12);
      p.Add(m_wCellAfterRun); p.Add(m_wStartD); p.Add(m_wStartTail, 8); p.Add(0);
      break;
    }
    case wire::kStartDnpv: {
      // 8 words, four timer rows (16), 4 single words, 8 of the tail and a 0 make 37.
      count(37);
      p.Add(m_wEHigh); p.Add(m_wELow); p.Add(m_wPulse1[0]); p.Add(m_wIncrLo); p.Add(m_wIncrHi);
      p.Add(m_wDataMode); p.Add(m_wStartC); p.Add(m_techVariant);
      for (int i = 0; i < 4; ++i) timerRow(i);
      p.Add(m_avgCount); p.Add(m_avgShift); p.Add(m_wCellAfterRun); p.Add(m_wStartD);
      p.Add(m_wStartTail, 8); p.Add(0);
      break;
    }
    case wire::kStartApproach: {
      // 4 words, three timer rows (12), 3 single words, 5 stage words and a 0 make 25.
      count(25);
      p.Add(m_wDataMode); p.Add(m_wStartC); p.Add(m_wEHigh); p.Add(m_wELow);
      for (int i = 0; i < 3; ++i) timerRow(i);
      p.Add(g_secmRunFlag); p.Add(m_avgCount); p.Add(m_motorCmd); p.Add(m_wStageMove, 5); p.Add(0);
      break;
    }
    case wire::kStartProbeScan: {
      // Carries timing twice: three rows from the step table near the front and the single timer
      // registers further on. The ranges in use and the saved ones both go out just ahead of the
      // closing 0.
      count(43);
      p.Add(m_wDataMode); p.Add(m_wStartC); p.Add(m_wEHigh); p.Add(m_wELow);
      for (int i = 0; i < 3; ++i) timerRow(i);
      p.Add(m_wPointsTotal); p.Add(m_wStage1); p.Add(m_wStage2); p.Add(m_wIncrLo); p.Add(m_wIncrHi);
      p.Add(m_wStage3, 2); p.Add(m_wCellAfterRun); p.Add(m_wStartTail[0]); p.Add(g_secmRunFlag);
      p.Add(m_avgCount); timer(); p.Add(m_motorCmd); p.Add(m_wStageMove, 5); p.Add(m_cmd76Word);
      p.Add(m_wSens); p.Add(m_wSens2); p.Add(m_sensSaved); p.Add(m_sens2Saved);
      p.Add(0);
      break;
    }
    case wire::kStartConditioning: {
      // Unlike the other long blocks this one ends with the stage words and has no closing 0.
      count(30);
      p.Add(m_wEHigh); p.Add(m_wELow); p.Add(m_wPulse1[1]); p.Add(m_wPulse1[2]); p.Add(m_wDataMode);
      timerRow(0);
      timerRow(1);
      p.Add(m_wPointsTotal); p.Add(m_wStage1); p.Add(m_wStage2); p.Add(m_wIncrLo); p.Add(m_wIncrHi);
      p.Add(m_wStage3, 2); p.Add(m_wCellAfterRun); p.Add(m_wStartTail[0]); p.Add(m_wStartTail[1]);
      p.Add(g_secmRunFlag); p.Add(m_motorCmd); p.Add(m_wStageMove, 5);
      break;
    }
    case wire::kStartSweepStep: case wire::kStartMultiStep: case wire::kStartIpad: case wire::kStartMultiCurrent: {
      // 12 timer rows (48), 66 more table words from entry 60 on, and the common block with its
      // own count word (38) make 152. The inner count of 37 is therefore part of the data.
      count(152);
      for (int i = 0; i < 12; ++i) timerRow(i);
      p.Add(m_wStepTable + 60, 66);
      CommonStartBlock(p);
      break;
    }
    default:
      break;  // a bare code: nothing follows
  }
  return p;
}

// ------------------------------------------------------------------ DAC words

void RunRegisters::SetVoltsPerCount(std::uint32_t range) {
  // Ranges 0 and 1 fixed, ranges 2-5 their full scale (V) times the calibration of DAC
  // range - 1; a higher word keeps the last value.
  static constexpr float kFullScale[4] = {0.65535f, 0.1f, 0.05f, 0.01f};
  // Range 3, for example, takes g_dacCal[2] and the full scale of 0.1 V; with a calibration of 1
  // that is 0.1 / 32768, about 3.05 uV per count. The words and increments depend on this value,
  // so it must be set before they are worked out.
  if (range == 0) m_voltsPerCount = 0.0002f;
  else if (range == 1) m_voltsPerCount = 0.0001f;
  else if (range <= 5) m_voltsPerCount = static_cast<float>(g_dacCal[range - 1] * kFullScale[range - 2]) / 32768;
}

std::int32_t RunRegisters::EToDacWord(float e) const {
  return static_cast<std::int32_t>(static_cast<long double>(e) / m_voltsPerCount + 32768 + 0.1f);
}

// Works in counts with 16 fraction bits: the whole part goes to m_wEBias and the rest to
// m_wEBiasFrac. With a gain of 1, 1 V is 3276.7 + 32768 = 36044.7, so the words are 36044 and
// 45875.
void RunRegisters::EBiasToDacWords(float e) {
  long long v = static_cast<long long>(
      (static_cast<long double>(e) * 32767 / 10 / m_dacGain + 32768) * 65536 + 0.1f);
  m_wEBias = static_cast<std::int32_t>(v >> 16);
  m_wEBiasFrac = static_cast<std::int32_t>(v & 0xFFFF);
}

// The same scale as the bias, but the fraction is dropped: 1 V at a gain of 1 gives 36044. The
// word is stored in m_wE2 as well as returned.
std::int32_t RunRegisters::E2ToDacWord(float e) {
  long long v = static_cast<long long>(
      (static_cast<long double>(e) * 32767 / 10 / m_dacGain + 32768) * 65536 + 0.1f);
  m_wE2 = static_cast<std::int32_t>(v >> 16);
  return m_wE2;
}

// Uses the bias scale in whole counts, with 0 at 32768; at a gain of 1, -5 gives 16384.
void RunRegisters::IBiasToDacWord(float x) {
  m_wIBias = static_cast<std::int32_t>(static_cast<long double>(x) * 32767 / 10 / m_dacGain + 32768 + 0.1f);
}

// This scale has no midpoint and ignores the DAC gain: 0 gives 0, 5 gives 32767 and 10 gives
// 65535.
void RunRegisters::IrCompToDacWord(float x) {
  m_wIrComp = static_cast<std::int32_t>(static_cast<long double>(x) * 65535 / 10 + 0.1f);
}

namespace {
// A count rounded down and taken as a 32-bit two's-complement value.
std::uint32_t IncrementCount(long double x) {
  // Floor, not truncation, so negative steps round the same way as positive ones: -0.5 becomes -1
  // and then 4294967295, which is -1 in 32 bits.
  long double f = std::floor(x);
  if (f < 0) f += 4294967296.0L;
  // Checked before the cast, because converting an out-of-range floating value to an integer is
  // undefined in C++. Such a step becomes 0.
  if (f < 0 || f >= 4294967296.0L) f = 0;  // far outside any DAC range
  return static_cast<std::uint32_t>(f);
}
}  // namespace

// Splits the step into whole counts (high word) and 1/65536 of a count (low word), so a step
// smaller than one count is not lost. At 0.1 mV per count, 0.2 mV gives 2 and 0, and -0.1 mV gives
// 65535 and 0.
void RunRegisters::SetIncrementWords(float dE) {
  std::uint32_t n = IncrementCount(static_cast<long double>(dE) / m_voltsPerCount * 65536);
  m_wIncrHi = static_cast<std::int32_t>(n >> 16);
  m_wIncrLo = static_cast<std::int32_t>(n & 0xFFFF);
}

// The same sum as SetIncrementWords, but written to m_wEHigh and m_wELow, so it replaces whatever
// those two held for the start block.
void RunRegisters::SetIncrementWords2(float dE) {
  std::uint32_t n = IncrementCount(static_cast<long double>(dE) / m_voltsPerCount * 65536);
  m_wEHigh = static_cast<std::int32_t>(n >> 16);
  m_wELow = static_cast<std::int32_t>(n & 0xFFFF);
}

// For a step on the 10 V scale with the DAC gain, so it doesn't depend on the potential range. At
// a gain of 1, 0.625 V is 2048 counts, which gives a high word of 2048 and a low word of 0.
void RunRegisters::SetIncrementWordsScaled(float dE) {
  std::uint32_t n = IncrementCount(static_cast<long double>(dE) / (10.0L / 32768) / m_dacGain * 65536);
  m_wIncrHi = static_cast<std::int32_t>(n >> 16);
  m_wIncrLo = static_cast<std::int32_t>(n & 0xFFFF);
}

// Gives point j of a sine of length points around code 32768; length must not be 0. With 4 points,
// a peak of 0.1 V and 0.1 mV per count, j = 0, 1 and 3 give 32768, 33768 and 31768.
std::int32_t RunRegisters::SineTableWord(std::int32_t j, std::int32_t length, float peak) const {
  const float angle = static_cast<float>(2.0 * 3.141592653589793 * j / length);
  const double v = static_cast<double>(std::sin(angle)) * peak / m_voltsPerCount + 32768 + 0.001;
  // A peak too large for the DAC flattens at 0 or 65535, where an unclamped value would no longer
  // fit in 16 bits.
  return static_cast<std::int32_t>(std::clamp(v, 0.0, 65535.0));
}
