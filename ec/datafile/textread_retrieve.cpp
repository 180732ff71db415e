// Reader of the retrieve file that the runner writes during a run
// (instrument/retrieve.h): header, then the point records of the technique.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/techname.h"
#include "datafile/datafile.h"
#include "datafile/textread.h"
#include "instrument/retrieve.h"
#include "platform/text.h"

namespace {

std::uint32_t WordOf(const std::uint8_t* b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}
// The next n bytes of in; false (and nothing to use) when the file ends before them.
bool ReadBytes(DataStream& in, std::uint8_t* to, std::size_t n) {
  in.Read(to, n);
  return !in.Short();
}
float AsFloat(std::uint32_t v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

bool Averaged(std::int32_t t) {
  switch (t) {
    case kTechIt:
    case kTechBe:
    case kTechCp:
    case kTechPsa:
    case kTechTpa:
    case kTechDdpa:
    case kTechCpcr:
    case kTechOcpt:
    case kTechIstep:
    case kTechIpad:
    case kTechEcn: return true;
    default: return false;
  }
}

}  // namespace

RetrieveStatus ReadRetrieveStart(DataStream& in, RetrieveData& out) {
  // The header word by word, as far as the file holds it; a word cut short is not there.
  std::fill(std::begin(out.header), std::end(out.header), std::uint8_t{0});
  out.headerBytes = 0;
  while (out.headerBytes < retrieve::kHeaderBytes && ReadBytes(in, out.header + out.headerBytes, 4))
    out.headerBytes += 4;
  if (out.headerBytes < retrieve::kHeaderBytes)
    std::fill(out.header + out.headerBytes, std::end(out.header), std::uint8_t{0});
  if (out.headerBytes < 32) return RetrieveStatus::Short;
  if (static_cast<std::int32_t>(WordOf(out.header)) != retrieve::kTag) return RetrieveStatus::NoTag;
  for (int k = 0; k < 6; ++k) out.dateTime[k] = static_cast<std::int32_t>(WordOf(out.header + 4 + 4 * k));
  out.technique = static_cast<std::int32_t>(WordOf(out.header + 28));
  return RetrieveStatus::Ok;
}

RetrieveStatus ReadRetrieveStart(const std::uint8_t* data, std::size_t size, RetrieveData& out) {
  DataStream in;
  in.OpenMemory(data, size);
  return ReadRetrieveStart(in, out);
}

void ReadRetrieveBody(const std::uint8_t* data, std::size_t size, RetrieveData& out, float* x, float* y,
                      std::size_t M, std::int32_t ecnMode) {
  DataStream in;
  in.OpenMemory(data, size);
  RetrieveData start;
  ReadRetrieveStart(in, start);
  std::copy(std::begin(start.header), std::end(start.header), out.header);
  out.headerBytes = start.headerBytes;
  ReadRetrieveBody(in, out, x, y, M, ecnMode);
}

namespace {
// The header's items (a file cut inside it leaves the missing words 0).
retrieve::Header HeaderOf(const RetrieveData& d) {
  std::uint8_t bytes[retrieve::kHeaderBytes];
  std::copy(std::begin(d.header), std::end(d.header), bytes);
  bytes[0] = static_cast<std::uint8_t>(retrieve::kTag), bytes[1] = bytes[2] = bytes[3] = 0;
  retrieve::Header h;
  retrieve::HeaderFromBytes(bytes, retrieve::kHeaderBytes, &h);
  return h;
}

// Values per record of the runner's loop for the header's technique.
int ValuesOf(const RetrieveData& d, const retrieve::Header& h, std::int32_t ecnMode) {
  return retrieve::ValuesPerPoint(h, false, d.technique == kTechEcn && ecnMode == 2);
}
}  // namespace

std::string RetrieveHeaderOutOfRange(const RetrieveData& d) {
  // Bounds that hold for every technique (a value the technique does not use keeps its default
  // or 0): the potentials of the instrument, the widest sensitivity, scan rate, times.
  struct Bound {
    const char* name;
    float retrieve::Header::*field;
    double low, high;
    const char* unit;
  };
  static const Bound kBounds[] = {
      {"Init E", &retrieve::Header::initE, -10, 10, "V"},
      {"High E", &retrieve::Header::highE, -10, 10, "V"},
      {"Low E", &retrieve::Header::lowE, -10, 10, "V"},
      {"Final E", &retrieve::Header::finalE, -10, 10, "V"},
      {"E2", &retrieve::Header::e2, -10, 10, "V"},
      {"Deposition E", &retrieve::Header::depE, -10, 10, "V"},
      {"Quiet E", &retrieve::Header::quietE, -10, 10, "V"},
      {"Scan Rate", &retrieve::Header::scanRate, 0, 20000, "V/s"},
      {"Sample Interval", &retrieve::Header::si, 0, 100, ""},
      {"Sensitivity", &retrieve::Header::sensitivity, 0, 0.1, "A/V"},
      {"Quiet Time", &retrieve::Header::quietTime, 0, 1000000, "s"},
  };
  const retrieve::Header h = HeaderOf(d);
  for (const Bound& b : kBounds) {
    const float v = h.*b.field;
    if (v >= b.low && v <= b.high) continue;
    if (std::isnan(v)) return std::string(b.name) + " is not a number";
    const std::string unit = *b.unit ? std::string(" ") + b.unit : std::string();
    return std::string(b.name) + " " + platform::FormatG(v) + unit + " is outside " + platform::FormatG(b.low) +
           " to " + platform::FormatG(b.high) + unit;
  }
  return {};
}

std::uint64_t RetrieveFileLimit(const RetrieveData& d, std::int32_t ecnMode) {
  const int values = ValuesOf(d, HeaderOf(d), ecnMode);
  if (values < 2 || Averaged(d.technique)) return 0;
  const std::uint64_t prefix = d.technique == kTechSsf ? 4 * retrieve::kSweepStepSegmentWords : 0;
  return retrieve::kHeaderBytes + prefix + kMaxRetrieveRecords * 4 * static_cast<std::uint64_t>(values);
}

void ReadRetrieveBody(DataStream& in, RetrieveData& out, float* x, float* y, std::size_t M, std::int32_t ecnMode) {
  const retrieve::Header h = HeaderOf(out);
  ExperimentParams& p = out.params;
  p.m_technique = out.technique;
  p.m_polarographic = h.techVariant;
  p.m_depositAtDepositionE = h.depositionEOn;
  p.m_precondOn = h.preconditionOn;
  p.m_autoSens = h.autoSens;
  p.m_optionFlag75 = h.headerSpareWord;
  p.m_e2On = h.e2On, p.m_i2On = h.i2On, p.m_xValuesStored = h.scanReversed, p.m_e2Scan = h.e2Scan;
  p.m_e2DiffScan = h.e2DiffScan, p.m_optionFlag35 = h.openCircuit, p.m_setupOption3 = h.openCircuit2;
  p.m_auxRecord = h.auxRecord, p.m_fullCycle = h.fullCycle, p.m_finalEEnabled = h.finalEEnabled;
  p.m_precond2On = h.reserved92, p.m_qcmOn = h.reserved96, p.m_ocpCenter = h.ocpCenter, p.m_quietEOn = h.quietEOn;
  p.m_sensIndex = h.sensIndex, p.m_filterSetting1 = h.eFilter, p.m_filterSetting2 = h.ieFilter;
  p.m_filterSetting3 = h.signalFilter, p.m_filterSetting4 = h.ieFilter2, p.m_filterSetting5 = h.signalFilter2;
  p.m_sens2Index = h.sens2Index, p.m_priority = h.priority, p.m_smplChannel = h.smplChannel;
  p.m_longAxisY = h.longAxisY, p.m_secmMode = h.secmMode, p.m_secmOption = h.secmOption;
  p.m_scanDirection = h.scanDirection;
  p.m_impPointsPerDecade[0] = h.impPointsPerDecade6, p.m_impPointsPerDecade[1] = h.impPointsPerDecade7;
  p.m_impPointsPerDecade[2] = h.impPointsPerDecade8, p.m_impPointsPerDecade[3] = h.impPointsPerDecade9;
  p.m_initE = h.initE, p.paramValue1 = h.e2, p.m_diffE = h.diffE, p.m_finalE = h.finalE, p.m_highE = h.highE;
  p.m_lowE = h.lowE, p.m_scanRate = h.scanRate, p.m_incrE = h.incrE, p.m_initPolarity = h.initPolarity;
  p.m_segments = h.segments, p.m_si = h.si, p.m_dataInterval = h.sampleInterval, p.m_sensitivity = h.sensitivity;
  p.m_quietTime = h.quietTime, p.m_pulseWidth = h.pulseWidth, p.m_sampleWidth = h.sampleWidth, p.m_runTime = h.runTime;
  p.m_period = h.period, p.m_amplitude = h.amplitude, p.m_freq = h.freq, p.m_phase = h.phase, p.m_depE = h.depE;
  p.m_depTime = h.depTime, p.m_lowFreq = h.lowFreq, p.m_highFreq = h.highFreq, p.m_pointsPerDecade = h.pointsPerDecade;
  p.m_measTime = h.measTime;
  p.m_impCycles[5] = h.impCycles5, p.m_impCycles[6] = h.impCycles6, p.m_impCycles[7] = h.impCycles7;
  p.m_impCycles[8] = h.impCycles8, p.m_impCycles[9] = h.impCycles9;
  p.compensatedR = h.irCompValue, p.m_rotationRate = h.rotationRate, p.m_current = h.current;
  p.m_endCurrentRatio = h.endCurrentRatio;
  for (int k = 0; k < 3; ++k) p.precondE[k] = h.preconditionE[k], p.precondT[k] = h.preconditionTime[k];
  p.m_preE = h.preE, p.m_holdTime = h.holdTime, p.paramValue3 = h.resultValue, p.m_sweepSegments = h.sweepSegments;
  p.m_current2 = h.current2, p.m_sensitivity2 = h.sensitivity2, p.quietE = h.quietE;
  p.m_stepE[0] = h.stepE0, p.m_stepE[1] = h.stepE1, p.m_stepE[2] = h.stepE2, p.m_stepE[3] = h.stepE3;
  p.m_stepE[4] = h.stepE4, p.m_stepE[5] = h.stepE5;
  p.m_stepTime[0] = h.stepTime0, p.m_stepTime[1] = h.stepTime1, p.m_stepTime[2] = h.stepTime2;
  p.m_stepTime[3] = h.stepTime3, p.m_stepTime[4] = h.stepTime4, p.m_stepTime[5] = h.stepTime5;
  p.m_pulseWidth2 = h.pulseWidth2, p.m_probeE = h.probeE, p.m_substrateE = h.substrateE;
  p.m_incrDist = h.incrDist, p.m_incrTime = h.incrTime, p.m_xDist = h.xDist, p.m_yDist = h.yDist;
  p.m_maxIncr = h.maxIncr, p.secmValue6 = h.secmParamZ, p.m_iLimitLow = h.reserved548, p.m_iLimitHigh = h.reserved552;
  for (int k = 0; k < 6; ++k) p.m_stepE2[k] = h.stepE2Table[k], p.m_stepTime2[k] = h.stepTime2Table[k], p.m_stepRate[k] = h.stepRate[k];
  p.centerE = h.ocpE, p.qcmOffset = h.reserved632;

  const std::int32_t t = out.technique;
  out.pointCount = 0;
  out.curves = 0;
  if (t == kTechCv || t == kTechLsv || t == kTechScv) p.m_segmentTo = ClampToInt32(p.m_segments);
  // A file of the header alone (or cut inside it) has no data section.
  if (out.headerBytes < retrieve::kHeaderBytes || in.Remaining() == 0 || M == 0) return;
  if (t == kTechSsf) {
    std::int32_t sum = 0;
    for (int k = 0; k < retrieve::kSweepStepSegmentWords; ++k) {
      std::uint8_t w[4] = {};
      const std::uint32_t v = ReadBytes(in, w, 4) ? WordOf(w) : 0;
      const std::int64_t s = static_cast<std::int64_t>(sum) + static_cast<std::int32_t>(v);
      sum = static_cast<std::int32_t>(std::clamp<std::int64_t>(s, -0x7fffffff, 0x7fffffff));
      p.segmentRows[k] = sum;
    }
    p.m_segmentDisplay = 14;
  }
  // Values per record as the runner's loop writes them.
  const int values = ValuesOf(out, h, ecnMode);
  const int k = values - 1;
  if (k < 1 || k > 6) return;
  out.curves = k;
  if ((t <= kTechScv || t == kTechCa || t == kTechDpv || t == kTechNpv || t == kTechSwv || t == kTechDpa ||
       t == kTechDnpv) &&
      (p.m_e2On || p.m_e2Scan || p.m_e2DiffScan))
    out.secondChannel = true;
  if (t == kTechIt && p.m_i2On) out.secondChannel = true;
  if (out.secondChannel) p.m_secondChannel = 1;
  std::size_t start[6];
  for (int j = 0; j < k; ++j) start[j] = static_cast<std::size_t>(j) * M / static_cast<std::size_t>(k);
  const std::size_t R = M / static_cast<std::size_t>(k);
  const std::size_t rec = static_cast<std::size_t>(values) * 4;
  std::uint8_t record[4 * 7];
  const auto value = [&record](int j) { return AsFloat(WordOf(record + 4 * j)); };
  std::size_t n = 0;
  const std::uint64_t dataBytes = in.Remaining();
  if (!Averaged(t)) {
    while (n < R && ReadBytes(in, record, rec)) {
      x[n] = value(0);
      for (int j = 0; j < k; ++j) y[start[j] + n] = value(1 + j);
      ++n;
    }
  } else if (R >= 2) {
    std::size_t i = 0, f = 1, r = 1;
    float sum[6] = {};
    while (ReadBytes(in, record, rec)) {
      const float xv = value(0);
      for (int j = 0; j < k; ++j) sum[j] += value(1 + j);
      if (--r > 0) continue;
      x[i] = xv;
      for (int j = 0; j < k; ++j) y[start[j] + i] = sum[j] / static_cast<float>(f);
      if (i == R - 1) {
        for (std::size_t q = 0; q < R / 2; ++q) {
          x[q] = x[2 * q + 1];
          for (int j = 0; j < k; ++j) y[start[j] + q] = (y[start[j] + 2 * q] + y[start[j] + 2 * q + 1]) / 2;
        }
        i = R / 2 - 1;
        f *= 2;
      }
      for (int j = 0; j < k; ++j) sum[j] = 0;
      r = f;
      ++i;
      n = i;
    }
  }
  // Curves one after the other: x repeated, curve j from its region.
  for (int j = 1; j < k; ++j) {
    std::memmove(x + static_cast<std::size_t>(j) * n, x, n * sizeof(float));
    std::memmove(y + static_cast<std::size_t>(j) * n, y + start[j], n * sizeof(float));
  }
  out.pointCount = static_cast<std::int32_t>(n);
  out.endsInsideAPoint = (n < R || Averaged(t)) && dataBytes % rec != 0;
  if (t == kTechCa || t == kTechCc) p.m_pointsPerStep = out.pointCount / 2;
}
