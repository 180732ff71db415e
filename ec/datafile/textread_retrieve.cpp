// Reader of the retrieve file that the runner writes during a run
// (instrument/retrieve.h): header, then the point records of the technique.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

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

// The header's items and the parameters they stand for, one pair each: the reader takes every
// item into its parameter, and a run's end writes its parameters back into the items
// (CompleteRetrieveHeader), so that the two never disagree on a pair.
template <class F>
void EachHeaderField(retrieve::Header& h, ExperimentParams& p, F f) {
  f(h.techVariant, p.m_polarographic), f(h.depositionEOn, p.m_depositAtDepositionE);
  f(h.preconditionOn, p.m_precondOn), f(h.autoSens, p.m_autoSens), f(h.headerSpareWord, p.m_optionFlag75);
  f(h.e2On, p.m_e2On), f(h.i2On, p.m_i2On), f(h.scanReversed, p.m_xValuesStored), f(h.e2Scan, p.m_e2Scan);
  f(h.e2DiffScan, p.m_e2DiffScan), f(h.openCircuit, p.m_optionFlag35), f(h.openCircuit2, p.m_setupOption3);
  f(h.auxRecord, p.m_auxRecord), f(h.fullCycle, p.m_fullCycle), f(h.finalEEnabled, p.m_finalEEnabled);
  f(h.reserved92, p.m_precond2On), f(h.reserved96, p.m_qcmOn), f(h.ocpCenter, p.m_ocpCenter);
  f(h.quietEOn, p.m_quietEOn);
  f(h.sensIndex, p.m_sensIndex), f(h.eFilter, p.m_filterSetting1), f(h.ieFilter, p.m_filterSetting2);
  f(h.signalFilter, p.m_filterSetting3), f(h.ieFilter2, p.m_filterSetting4), f(h.signalFilter2, p.m_filterSetting5);
  f(h.sens2Index, p.m_sens2Index), f(h.priority, p.m_priority), f(h.smplChannel, p.m_smplChannel);
  f(h.longAxisY, p.m_longAxisY), f(h.secmMode, p.m_secmMode), f(h.secmOption, p.m_secmOption);
  f(h.scanDirection, p.m_scanDirection);
  f(h.impPointsPerDecade6, p.m_impPointsPerDecade[0]), f(h.impPointsPerDecade7, p.m_impPointsPerDecade[1]);
  f(h.impPointsPerDecade8, p.m_impPointsPerDecade[2]), f(h.impPointsPerDecade9, p.m_impPointsPerDecade[3]);
  f(h.initE, p.m_initE), f(h.e2, p.paramValue1), f(h.diffE, p.m_diffE), f(h.finalE, p.m_finalE);
  f(h.highE, p.m_highE), f(h.lowE, p.m_lowE), f(h.scanRate, p.m_scanRate), f(h.incrE, p.m_incrE);
  f(h.initPolarity, p.m_initPolarity), f(h.segments, p.m_segments), f(h.si, p.m_si);
  f(h.sampleInterval, p.m_dataInterval), f(h.sensitivity, p.m_sensitivity), f(h.quietTime, p.m_quietTime);
  f(h.pulseWidth, p.m_pulseWidth), f(h.sampleWidth, p.m_sampleWidth), f(h.runTime, p.m_runTime);
  f(h.period, p.m_period), f(h.amplitude, p.m_amplitude), f(h.freq, p.m_freq), f(h.phase, p.m_phase);
  f(h.depE, p.m_depE), f(h.depTime, p.m_depTime), f(h.lowFreq, p.m_lowFreq), f(h.highFreq, p.m_highFreq);
  f(h.pointsPerDecade, p.m_pointsPerDecade), f(h.measTime, p.m_measTime);
  f(h.impCycles5, p.m_impCycles[5]), f(h.impCycles6, p.m_impCycles[6]), f(h.impCycles7, p.m_impCycles[7]);
  f(h.impCycles8, p.m_impCycles[8]), f(h.impCycles9, p.m_impCycles[9]);
  f(h.irCompValue, p.compensatedR), f(h.rotationRate, p.m_rotationRate), f(h.current, p.m_current);
  f(h.endCurrentRatio, p.m_endCurrentRatio);
  for (int k = 0; k < 3; ++k) f(h.preconditionE[k], p.precondE[k]), f(h.preconditionTime[k], p.precondT[k]);
  f(h.preE, p.m_preE), f(h.holdTime, p.m_holdTime), f(h.resultValue, p.paramValue3);
  f(h.sweepSegments, p.m_sweepSegments), f(h.current2, p.m_current2), f(h.sensitivity2, p.m_sensitivity2);
  f(h.quietE, p.quietE);
  f(h.stepE0, p.m_stepE[0]), f(h.stepE1, p.m_stepE[1]), f(h.stepE2, p.m_stepE[2]), f(h.stepE3, p.m_stepE[3]);
  f(h.stepE4, p.m_stepE[4]), f(h.stepE5, p.m_stepE[5]);
  f(h.stepTime0, p.m_stepTime[0]), f(h.stepTime1, p.m_stepTime[1]), f(h.stepTime2, p.m_stepTime[2]);
  f(h.stepTime3, p.m_stepTime[3]), f(h.stepTime4, p.m_stepTime[4]), f(h.stepTime5, p.m_stepTime[5]);
  f(h.pulseWidth2, p.m_pulseWidth2), f(h.probeE, p.m_probeE), f(h.substrateE, p.m_substrateE);
  f(h.incrDist, p.m_incrDist), f(h.incrTime, p.m_incrTime), f(h.xDist, p.m_xDist), f(h.yDist, p.m_yDist);
  f(h.maxIncr, p.m_maxIncr), f(h.secmParamZ, p.secmValue6), f(h.reserved548, p.m_iLimitLow);
  f(h.reserved552, p.m_iLimitHigh);
  for (int k = 0; k < 6; ++k)
    f(h.stepE2Table[k], p.m_stepE2[k]), f(h.stepTime2Table[k], p.m_stepTime2[k]), f(h.stepRate[k], p.m_stepRate[k]);
  f(h.ocpE, p.centerE), f(h.reserved632, p.qcmOffset);
}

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
  retrieve::Header from = h;
  EachHeaderField(from, p, [](auto& word, auto& field) { field = static_cast<std::decay_t<decltype(field)>>(word); });

  const std::int32_t t = out.technique;
  // An experiment's data: a run records the full set of its technique's traces (DDPA's four
  // among them).
  p.m_sourceExperiment = 1;
  p.m_extendedTraces = 1;
  if (t == kTechDdpa) p.m_auxCurrentControl = 1;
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
  // DPA records the reverse-pulse current behind the forward one unless the second channel
  // takes that place, as the run's own data keep it.
  if (t == kTechDpa && !out.secondChannel) p.m_dpaSecondTrace = 1;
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

bool CompleteRetrieveHeader(const std::string& path, const ExperimentParams& params) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (!f) return false;
  std::uint8_t bytes[retrieve::kHeaderBytes];
  retrieve::Header h;
  bool ok = std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes &&
            retrieve::HeaderFromBytes(bytes, sizeof bytes, &h) && h.technique == params.m_technique;
  if (ok) {
    const retrieve::Header run = h;
    ExperimentParams p = params;
    EachHeaderField(h, p, [](auto& word, auto& field) { word = static_cast<std::decay_t<decltype(word)>>(field); });
    // The record layout and the reversal flag, as the run wrote them.
    h.e2On = run.e2On, h.i2On = run.i2On, h.e2Scan = run.e2Scan, h.e2DiffScan = run.e2DiffScan;
    h.auxRecord = run.auxRecord, h.reserved96 = run.reserved96, h.scanReversed = run.scanReversed;
    h.year = p.m_dateTime[0], h.month = p.m_dateTime[1], h.day = p.m_dateTime[2];
    h.hour = p.m_dateTime[3], h.minute = p.m_dateTime[4], h.second = p.m_dateTime[5];
    retrieve::HeaderToBytes(h, bytes);
    ok = std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(bytes, 1, sizeof bytes, f) == sizeof bytes;
  }
  return std::fclose(f) == 0 && ok;
}
