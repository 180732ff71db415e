// Reader of the retrieve file that the runner writes during a run
// (instrument/retrieve.h): header, then the point records of the technique.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/techname.h"
#include "datafile/datafile.h"
#include "datafile/textread.h"
#include "instrument/retrieve.h"
#include "platform/replacefile.h"
#include "platform/text.h"

namespace {

// Assembles the word with the lowest byte first, whatever byte order the machine has: bytes 01 02
// 00 00 give 1 + 2 * 256 = 513. Each byte is widened before its shift, so that a top byte of 0x80
// or more does not shift into a sign bit.
std::uint32_t WordOf(const std::uint8_t* b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}
// The next n bytes of in; false (and nothing to use) when the file ends before them.
bool ReadBytes(DataStream& in, std::uint8_t* to, std::size_t n) {
  in.Read(to, n);
  return !in.Short();
}
// Takes the bit pattern, not the number: 0x3F800000 becomes 1.0. The copy through memcpy avoids
// reading a uint32 through a float pointer, which the language does not allow.
float AsFloat(std::uint32_t v) {
  float f;
  std::memcpy(&f, &v, 4);
  return f;
}

// The techniques whose records ReadRetrieveBody averages into fewer points once the arrays are
// full. Their files may therefore hold more records than the arrays, which is why
// RetrieveFileLimit gives no limit for them.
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

// Leaves the stream at the first point record when the header is whole, so that ReadRetrieveBody
// can go on from the same stream. On Short or NoTag the date, the technique and the segment counts
// in out are not set.
RetrieveStatus ReadRetrieveStart(DataStream& in, RetrieveData& out) {
  // The header word by word, as far as the file holds it; a word cut short is not there.
  std::fill(std::begin(out.header), std::end(out.header), std::uint8_t{0});
  out.headerBytes = 0;
  // The length is tested before the read, so no byte behind a full header is taken. headerBytes
  // grows by whole words: a file of 50 bytes ends with 48.
  while (out.headerBytes < retrieve::kHeaderBytes && ReadBytes(in, out.header + out.headerBytes, 4))
    out.headerBytes += 4;
  // A read that failed part way may have put bytes into the next word; clearing from headerBytes
  // on makes each missing word read as 0.
  if (out.headerBytes < retrieve::kHeaderBytes)
    std::fill(out.header + out.headerBytes, std::end(out.header), std::uint8_t{0});
  // 32 bytes is the least that identifies a run: the tag at 0, six date words at 4 to 24 and the
  // technique at 28. A file cut later than that is still accepted, with headerBytes telling how
  // much of it is there.
  if (out.headerBytes < 32) return RetrieveStatus::Short;
  if (static_cast<std::int32_t>(WordOf(out.header)) != retrieve::kTag) return RetrieveStatus::NoTag;
  for (int k = 0; k < 6; ++k) out.dateTime[k] = static_cast<std::int32_t>(WordOf(out.header + 4 + 4 * k));
  out.technique = static_cast<std::int32_t>(WordOf(out.header + 28));
  // Sweep-step functions: the segments' point counts between the header and the records.
  out.segmentWords = 0;
  // Only a full header can be followed by the counts. They must be taken here, or the body reader
  // would read them as point records.
  if (out.technique == kTechSsf && out.headerBytes == retrieve::kHeaderBytes)
    while (out.segmentWords < retrieve::kSweepStepSegmentWords) {
      std::uint8_t w[4];
      // A count cut short is dropped, so segmentWords tells how many entries of segmentPoints were
      // filled from the file.
      if (!ReadBytes(in, w, 4)) break;
      out.segmentPoints[out.segmentWords++] = static_cast<std::int32_t>(WordOf(w));
    }
  return RetrieveStatus::Ok;
}

// The stream is local, so its position is lost on return; the memory form of ReadRetrieveBody
// therefore parses the start again.
RetrieveStatus ReadRetrieveStart(const std::uint8_t* data, std::size_t size, RetrieveData& out) {
  DataStream in;
  in.OpenMemory(data, size);
  return ReadRetrieveStart(in, out);
}

// The caller must have set out.technique already, normally through ReadRetrieveStart: the header
// bytes and segment counts are copied over here, but the technique and the date are not, and the
// body is read by out.technique.
void ReadRetrieveBody(const std::uint8_t* data, std::size_t size, RetrieveData& out, float* x, float* y,
                      std::size_t M, std::int32_t ecnMode) {
  DataStream in;
  in.OpenMemory(data, size);
  RetrieveData start;
  // Parsed into a separate object, mainly to move the new stream past the header and any segment
  // counts to the first record.
  ReadRetrieveStart(in, start);
  std::copy(std::begin(start.header), std::end(start.header), out.header);
  out.headerBytes = start.headerBytes;
  std::copy(std::begin(start.segmentPoints), std::end(start.segmentPoints), out.segmentPoints);
  out.segmentWords = start.segmentWords;
  ReadRetrieveBody(in, out, x, y, M, ecnMode);
}

namespace {

// The header's items and the parameters they stand for, one pair each: the reader takes every
// item into its parameter, and a run's end writes its parameters back into the items
// (CompleteRetrieveHeader), so that the two never disagree on a pair.
template <class F>
void EachHeaderField(retrieve::Header& h, ExperimentParams& p, F f) {
  // f gets both sides by reference and is called once for each pair. The types differ from pair to
  // pair, so f must be generic and cast; the direction of the copy is its choice. The technique
  // and the date are not among the pairs, and each caller handles those itself.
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
  // These four go to indexes 0 to 3, while the cycle counts further down keep the number in their
  // name as the index (impCycles5 to m_impCycles[5]).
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
  // The second half of the step tables and the scan rates are arrays in the header, unlike stepE0
  // to stepE5 and stepTime0 to stepTime5, which are single members and are paired one by one
  // above.
  for (int k = 0; k < 6; ++k)
    f(h.stepE2Table[k], p.m_stepE2[k]), f(h.stepTime2Table[k], p.m_stepTime2[k]), f(h.stepRate[k], p.m_stepRate[k]);
  f(h.ocpE, p.centerE), f(h.reserved632, p.qcmOffset);
}

// The header's items (a file cut inside it leaves the missing words 0).
retrieve::Header HeaderOf(const RetrieveData& d) {
  std::uint8_t bytes[retrieve::kHeaderBytes];
  std::copy(std::begin(d.header), std::end(d.header), bytes);
  // The first word is set from the low byte of kTag with the other three bytes 0, so the
  // conversion does not depend on what d.header holds there.
  bytes[0] = static_cast<std::uint8_t>(retrieve::kTag), bytes[1] = bytes[2] = bytes[3] = 0;
  retrieve::Header h;
  retrieve::HeaderFromBytes(bytes, retrieve::kHeaderBytes, &h);
  return h;
}

// Values per record of the runner's loop for the header's technique.
int ValuesOf(const RetrieveData& d, const retrieve::Header& h, std::int32_t ecnMode) {
  // The count includes the x value, so a record of 3 values carries 2 curves. ecnMode matters only
  // for kTechEcn, and there only the value 2 makes a difference.
  return retrieve::ValuesPerPoint(h, false, d.technique == kTechEcn && ecnMode == 2);
}
}  // namespace

namespace {

// What one item of the header can hold, for every technique (an item a technique does not use
// keeps its default or 0 there): a flag 0 or 1; a whole number within a range (an enumeration,
// a count, a part of the date); a value within a range, and for the kinds below also not 0.
struct HeaderRule {
  // kAboveLow shuts out the low limit itself and kNotZero shuts out 0; both must still lie within
  // low to high.
  enum Kind : std::uint8_t { kFlag, kWhole, kValue, kAboveLow, kNotZero };
  std::string name;
  // Byte position in the header. It also decides the type of the item: Breaks reads an int32
  // before initE and a float from initE on.
  std::size_t offset;
  Kind kind;
  // Doubles hold every int32 and every float exactly, so one pair of limits serves both types
  // without rounding the item's value.
  double low, high;
  const char* unit;
};

// The order of the list is the order of checking, and RetrieveHeaderOutOfRange reports only the
// first broken rule. A rule added near the front therefore takes precedence in the message.
std::vector<HeaderRule> HeaderRules() {
  using H = retrieve::Header;
  using R = HeaderRule;
  // The date comes first, with the month ahead of the day, so a bad month is reported before the
  // day is measured against it. A second of 60 passes, as in a leap second.
  std::vector<R> r = {
      {"Year", offsetof(H, year), R::kWhole, 1970, 9999, ""}, {"Month", offsetof(H, month), R::kWhole, 1, 12, ""},
      {"Day", offsetof(H, day), R::kWhole, 1, 31, ""},  // the month's own last day below
      {"Hour", offsetof(H, hour), R::kWhole, 0, 23, ""},      {"Minute", offsetof(H, minute), R::kWhole, 0, 59, ""},
      {"Second", offsetof(H, second), R::kWhole, 0, 60, ""},
  };
  const std::pair<const char*, std::size_t> flags[] = {
      {"Polarographic Mode", offsetof(H, techVariant)},
      {"Deposition at Deposition E", offsetof(H, depositionEOn)},
      {"Preconditioning", offsetof(H, preconditionOn)},
      {"Auto Sensitivity", offsetof(H, autoSens)},
      {"Run Option (byte 48)", offsetof(H, headerSpareWord)},
      {"Electrode 2", offsetof(H, e2On)},
      {"Current 2", offsetof(H, i2On)},
      {"Scan Reversed", offsetof(H, scanReversed)},
      {"Electrode 2 Scan", offsetof(H, e2Scan)},
      {"Electrode 2 Diff Scan", offsetof(H, e2DiffScan)},
      {"Open Circuit", offsetof(H, openCircuit)},
      {"Open Circuit 2", offsetof(H, openCircuit2)},
      {"Auxiliary Signal Recording", offsetof(H, auxRecord)},
      {"Full Cycle", offsetof(H, fullCycle)},
      {"Enable Final E", offsetof(H, finalEEnabled)},
      {"Electrode 2 Preconditioning", offsetof(H, reserved92)},
      {"QCM", offsetof(H, reserved96)},
      {"Center at Open Circuit E", offsetof(H, ocpCenter)},
      {"Quiet at Quiet E", offsetof(H, quietEOn)},
      {"Current Switching Polarity", offsetof(H, priority)},
      {"Long Axis", offsetof(H, longAxisY)},
  };
  // Each flag becomes a rule with the limits 0 and 1; for the int32 items the range test alone
  // settles it, and the kind only changes the wording of the message.
  for (const auto& [name, at] : flags) r.push_back({name, at, R::kFlag, 0, 1, ""});
  const R wholes[] = {
      {"Sensitivity Index", offsetof(H, sensIndex), R::kWhole, 0, 15, ""},
      {"Sensitivity 2 Index", offsetof(H, sens2Index), R::kWhole, 0, 15, ""},
      {"E Filter", offsetof(H, eFilter), R::kWhole, 0, 8, ""},
      {"i/E Filter", offsetof(H, ieFilter), R::kWhole, 0, 8, ""},
      {"Signal Filter", offsetof(H, signalFilter), R::kWhole, 0, 8, ""},
      {"i/E Filter 2", offsetof(H, ieFilter2), R::kWhole, 0, 8, ""},
      {"Signal Filter 2", offsetof(H, signalFilter2), R::kWhole, 0, 8, ""},
      {"Sampling Channel", offsetof(H, smplChannel), R::kWhole, 0, 9, ""},
      {"SECM Mode", offsetof(H, secmMode), R::kWhole, 0, 4, ""},
      {"SECM Option", offsetof(H, secmOption), R::kWhole, 0, 15, ""},
      {"Scan Direction", offsetof(H, scanDirection), R::kWhole, 0, 2, ""},
  };
  r.insert(r.end(), std::begin(wholes), std::end(wholes));
  // Steps through four neighbouring 4-byte items from impPointsPerDecade6, so those members must
  // stay adjacent and in order. The label is one above the number in the member's name: k = 0 is
  // impPointsPerDecade6, shown as band 7.
  for (int k = 0; k < 4; ++k)
    r.push_back({platform::Format("Points per Decade (band %d)", k + 7),
                 offsetof(H, impPointsPerDecade6) + 4 * static_cast<std::size_t>(k), R::kWhole, 0, 100, ""});
  // Shared limits: potentials within 10 V either way, and times up to 1e8 s, a little over three
  // years.
  constexpr double kE = 10, kTime = 1e8;
  // All of these lie at or behind initE and are checked as floats, the flag for the initial
  // polarity included. The empty unit leaves the number bare in the message, as for an item whose
  // unit depends on the technique.
  const R values[] = {
      {"Init E", offsetof(H, initE), R::kValue, -kE, kE, "V"},
      {"E2", offsetof(H, e2), R::kValue, -kE, kE, "V"},
      {"Diff E", offsetof(H, diffE), R::kValue, -kE, kE, "V"},
      {"Final E", offsetof(H, finalE), R::kValue, -kE, kE, "V"},
      {"High E", offsetof(H, highE), R::kValue, -kE, kE, "V"},
      {"Low E", offsetof(H, lowE), R::kValue, -kE, kE, "V"},
      {"Scan Rate", offsetof(H, scanRate), R::kAboveLow, 0, 20000, "V/s"},
      {"Incr E", offsetof(H, incrE), R::kValue, 0, 0.25, "V"},
      {"Initial Scan Polarity", offsetof(H, initPolarity), R::kFlag, 0, 1, ""},
      {"Segment", offsetof(H, segments), R::kValue, 1, 1e14, ""},
      {"Sample Interval", offsetof(H, si), R::kNotZero, -20000, 20000, ""},
      {"Data Interval", offsetof(H, sampleInterval), R::kValue, -20000, 20000, ""},
      {"Sensitivity", offsetof(H, sensitivity), R::kAboveLow, 0, 0.1, "A/V"},
      {"Quiet Time", offsetof(H, quietTime), R::kValue, 0, kTime, "s"},
      {"Pulse Width", offsetof(H, pulseWidth), R::kValue, 0, kTime, "s"},
      {"Sample Width", offsetof(H, sampleWidth), R::kValue, 0, kTime, "s"},
      {"Run Time", offsetof(H, runTime), R::kValue, 0, kTime, "s"},
      {"Pulse Period", offsetof(H, period), R::kValue, 0, kTime, "s"},
      {"Amplitude", offsetof(H, amplitude), R::kValue, -3600, 3600, ""},
      {"Frequency", offsetof(H, freq), R::kAboveLow, 0, 1e7, "Hz"},
      {"Phase", offsetof(H, phase), R::kValue, -360, 360, "deg"},
      {"Deposition E", offsetof(H, depE), R::kValue, -kE, kE, "V"},
      {"Deposition Time", offsetof(H, depTime), R::kValue, 0, kTime, "s"},
      {"Low Frequency", offsetof(H, lowFreq), R::kAboveLow, 0, 1e7, "Hz"},
      {"High Frequency", offsetof(H, highFreq), R::kAboveLow, 0, 1e7, "Hz"},
      {"Points per Decade", offsetof(H, pointsPerDecade), R::kAboveLow, 0, 1000, ""},
      {"Measuring Time", offsetof(H, measTime), R::kValue, 0, kTime, "s"},
      {"Compensated R", offsetof(H, irCompValue), R::kValue, 0, 1e9, "ohm"},
      {"Rotation Rate", offsetof(H, rotationRate), R::kValue, 0, 100000, "rpm"},
      {"Current", offsetof(H, current), R::kValue, -2, 2, "A"},
      {"End Current Ratio", offsetof(H, endCurrentRatio), R::kValue, 0, 1000, "%"},
      {"Preelectrolysis E", offsetof(H, preE), R::kValue, -kE, kE, "V"},
      {"Hold Time", offsetof(H, holdTime), R::kValue, 0, kTime, "s"},
      {"Result (byte 444)", offsetof(H, resultValue), R::kValue, -1e30, 1e30, ""},
      {"Sweep Segments", offsetof(H, sweepSegments), R::kValue, 1, 1e14, ""},
      {"Current 2", offsetof(H, current2), R::kValue, -2, 2, "A"},
      {"Sensitivity 2", offsetof(H, sensitivity2), R::kAboveLow, 0, 0.1, "A/V"},
      {"Quiet E", offsetof(H, quietE), R::kValue, -kE, kE, "V"},
      {"Pulse Width 2", offsetof(H, pulseWidth2), R::kValue, 0, kTime, "s"},
      {"Probe E", offsetof(H, probeE), R::kValue, -kE, kE, "V"},
      {"Substrate E", offsetof(H, substrateE), R::kValue, -kE, kE, "V"},
      {"Increment Distance", offsetof(H, incrDist), R::kValue, 0, 1e6, "um"},
      {"Increment Time", offsetof(H, incrTime), R::kValue, 0, kTime, "s"},
      {"X Distance", offsetof(H, xDist), R::kValue, -1e7, 1e7, "um"},
      {"Y Distance", offsetof(H, yDist), R::kValue, -1e7, 1e7, "um"},
      {"Maximum Increment", offsetof(H, maxIncr), R::kValue, 0, 1e6, "um"},
      {"SECM Value (byte 544)", offsetof(H, secmParamZ), R::kValue, -1e7, 1e7, ""},
      {"Current Limit Low", offsetof(H, reserved548), R::kValue, 0, 2, "A"},
      {"Current Limit High", offsetof(H, reserved552), R::kValue, 0, 2, "A"},
      {"Center E", offsetof(H, ocpE), R::kValue, -kE, kE, "V"},
      {"QCM Offset", offsetof(H, reserved632), R::kValue, -1e30, 1e30, "Hz"},
  };
  r.insert(r.end(), std::begin(values), std::end(values));
  // Relies on impCycles5 to impCycles9 being adjacent; the label is again one higher than the
  // member's number, so impCycles5 is shown as band 6.
  for (int k = 0; k < 5; ++k)
    r.push_back({platform::Format("Cycles (band %d)", k + 6), offsetof(H, impCycles5) + 4 * static_cast<std::size_t>(k),
                 R::kAboveLow, 0, 1e6, ""});
  for (int k = 0; k < 3; ++k) {
    const std::size_t at = 4 * static_cast<std::size_t>(k);
    r.push_back(
        {platform::Format("Precondition E%d", k + 1), offsetof(H, preconditionE) + at, R::kValue, -kE, kE, "V"});
    r.push_back({platform::Format("Precondition Time %d", k + 1), offsetof(H, preconditionTime) + at, R::kValue, 0,
                 kTime, "s"});
  }
  // The step tables hold potentials, or the currents of the current steps; the second time table
  // the final potentials of sweep-step functions, or times.
  const std::size_t stepE[6] = {offsetof(H, stepE0), offsetof(H, stepE1), offsetof(H, stepE2),
                                offsetof(H, stepE3), offsetof(H, stepE4), offsetof(H, stepE5)};
  // Listed member by member, so the rules for the single step items do not depend on their being
  // adjacent in the header.
  const std::size_t stepT[6] = {offsetof(H, stepTime0), offsetof(H, stepTime1), offsetof(H, stepTime2),
                                offsetof(H, stepTime3), offsetof(H, stepTime4), offsetof(H, stepTime5)};
  // One numbering runs over both halves of the tables: E1 to E6 come from the single items and E7
  // to E12 from stepE2Table, and the same holds for T.
  for (int k = 0; k < 6; ++k) {
    const std::size_t at = 4 * static_cast<std::size_t>(k);
    r.push_back({platform::Format("E%d", k + 1), stepE[k], R::kValue, -kE, kE, ""});
    r.push_back({platform::Format("T%d", k + 1), stepT[k], R::kValue, 0, kTime, "s"});
    r.push_back({platform::Format("E%d", k + 7), offsetof(H, stepE2Table) + at, R::kValue, -kE, kE, "V"});
    // The limits join both uses of the table: -10 admits a negative potential and 1e8 a long time.
    // So -5 and 3600 pass, while -11 does not.
    r.push_back({platform::Format("T%d", k + 7), offsetof(H, stepTime2Table) + at, R::kValue, -kE, kTime, ""});
    r.push_back(
        {platform::Format("Sweep Scan Rate %d", k + 1), offsetof(H, stepRate) + at, R::kValue, 0, 20000, "V/s"});
  }
  return r;
}

// A month outside 1 to 12 gives 31, which keeps the table index in range and leaves the complaint
// to the month's own rule.
int DaysInMonth(std::int32_t year, std::int32_t month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  // The Gregorian rule: 2024 and 2000 are leap years, 1900 and 2023 are not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string Quantity(double v, const char* unit) {
  return platform::FormatG(v) + (*unit ? std::string(" ") + unit : std::string());
}

// Why one item's value is not one the rule allows; "" when it is.
std::string Breaks(const HeaderRule& rule, const std::uint8_t* bytes, const retrieve::Header& h) {
  // Read as raw bits first, since the rule's offset decides below whether they are an int32 or a
  // float.
  const std::uint32_t word = WordOf(bytes + rule.offset);
  // The int32 items come before Init E, the floats from it on.
  if (rule.offset < offsetof(retrieve::Header, initE)) {
    const std::int32_t v = static_cast<std::int32_t>(word);
    double high = rule.high;
    // The day rule is recognised by its offset and its upper limit replaced: for February 2023 the
    // limit is 28, so a day of 29 is refused, while in February 2024 it passes.
    if (rule.offset == offsetof(retrieve::Header, day)) high = DaysInMonth(h.year, h.month);
    if (v >= rule.low && v <= high) return {};
    if (rule.kind == HeaderRule::kFlag) return rule.name + " " + std::to_string(v) + " is not 0 or 1";
    return rule.name + " " + std::to_string(v) + " is outside " + platform::FormatG(rule.low) + " to " +
           platform::FormatG(high);
  }
  // NaN is tested first because each ordered comparison with it is false; it would otherwise end
  // in the message for a value outside the range. An infinity needs no test of its own, since the
  // limits are finite.
  const float v = AsFloat(word);
  if (std::isnan(v)) return rule.name + " is not a number";
  // Closer to 0 than any setting or result (the smallest are picoamperes): a changed exponent
  // byte, or a number too small to be typed.
  if (v != 0.0f && std::fabs(v) < 1e-20f)
    return rule.name + " " + Quantity(v, rule.unit) + " is not a value a run writes (too close to 0)";
  // A float flag must be exactly 0 or 1: a value of 0.5 lies within the limits but is refused
  // here.
  if (rule.kind == HeaderRule::kFlag) {
    if (v == 0.0f || v == 1.0f) return {};
    return rule.name + " " + platform::FormatG(v) + " is not 0 or 1";
  }
  // Tests the open lower end only; a value above it still has to pass the upper limit below. A
  // scan rate of 0 stops here, one of 30000 V/s at the range test.
  if (rule.kind == HeaderRule::kAboveLow && v <= rule.low)
    return rule.name + " " + Quantity(v, rule.unit) + " is not above " + Quantity(rule.low, rule.unit);
  if (rule.kind == HeaderRule::kNotZero && v == 0.0f) return rule.name + " is 0";
  if (v >= rule.low && v <= rule.high) return {};
  return rule.name + " " + Quantity(v, rule.unit) + " is outside " + platform::FormatG(rule.low) + " to " +
         Quantity(rule.high, rule.unit);
}

}  // namespace

// Returns the first reason found, or an empty string when the items and segment counts all pass.
// Words missing from a cut header count as 0, so a valid start of only 32 bytes passes the flags
// and fails at Scan Rate, which must be above 0.
std::string RetrieveHeaderOutOfRange(const RetrieveData& d) {
  // Built on the first call and shared by later ones; the language makes this initialisation
  // happen once even when threads race for it.
  static const std::vector<HeaderRule> kRules = HeaderRules();
  const retrieve::Header h = HeaderOf(d);
  std::uint8_t bytes[retrieve::kHeaderBytes];
  // The checks run on bytes written from the converted header, because the rules address items by
  // their offset in retrieve::Header.
  retrieve::HeaderToBytes(h, bytes);
  for (const HeaderRule& rule : kRules)
    if (std::string why = Breaks(rule, bytes, h); !why.empty()) return why;
  // Only the counts actually read are looked at; entries from segmentWords on are not filled by
  // the reader. The message numbers the segments from 1.
  for (int k = 0; k < d.segmentWords; ++k)
    if (d.segmentPoints[k] < 0 || static_cast<std::uint64_t>(d.segmentPoints[k]) > kMaxRetrieveRecords)
      return platform::Format("the point count of segment %d, %d, is outside 0 to %llu", k + 1, d.segmentPoints[k],
                              static_cast<unsigned long long>(kMaxRetrieveRecords));
  return {};
}

// The largest file length that kMaxRetrieveRecords records can make, in bytes: header, segment
// counts for kTechSsf, then 4 bytes for each value. With 3 values per record each record adds 12
// bytes.
std::uint64_t RetrieveFileLimit(const RetrieveData& d, std::int32_t ecnMode) {
  const int values = ValuesOf(d, HeaderOf(d), ecnMode);
  // 0 means that no limit is given: either the record has no curve beside x, or the technique is
  // averaged and its file may be longer than the arrays.
  if (values < 2 || Averaged(d.technique)) return 0;
  const std::uint64_t prefix = d.technique == kTechSsf ? 4 * retrieve::kSweepStepSegmentWords : 0;
  return retrieve::kHeaderBytes + prefix + kMaxRetrieveRecords * 4 * static_cast<std::uint64_t>(values);
}

// The stream must stand at the first record, and out must hold what ReadRetrieveStart filled in. x
// and y need room for M floats each, shared by all curves. On return curve j occupies pointCount
// entries from j * pointCount in both arrays.
void ReadRetrieveBody(DataStream& in, RetrieveData& out, float* x, float* y, std::size_t M, std::int32_t ecnMode) {
  const retrieve::Header h = HeaderOf(out);
  ExperimentParams& p = out.params;
  p.m_technique = out.technique;
  // EachHeaderField takes its header by non-const reference, so it gets a copy and h stays
  // constant for the record layout further down.
  retrieve::Header from = h;
  // File to parameters: each word is converted to the type of its parameter.
  EachHeaderField(from, p, [](auto& word, auto& field) { field = static_cast<std::decay_t<decltype(field)>>(word); });

  const std::int32_t t = out.technique;
  // An experiment's data: a run records the full set of its technique's traces (DDPA's four
  // among them).
  p.m_sourceExperiment = 1;
  p.m_extendedTraces = 1;
  if (t == kTechDdpa) p.m_auxCurrentControl = 1;
  // Zeroed ahead of the early returns, so that a file without usable records leaves an empty data
  // set rather than old counts.
  out.pointCount = 0;
  out.curves = 0;
  // The segment count is a float that the header rules allow up to 1e14, far beyond an int32,
  // hence the clamp.
  if (t == kTechCv || t == kTechLsv || t == kTechScv) p.m_segmentTo = ClampToInt32(p.m_segments);
  // A file of the header alone (or cut inside it) has no data section.
  if (out.headerBytes < retrieve::kHeaderBytes || in.Remaining() == 0 || M == 0) return;
  // Turns points per segment into running end rows: counts 100, 50, 0 give 100, 150, 150. A count
  // missing from the file adds 0, and the sum is formed in 64 bits and clamped so that damaged
  // counts cannot overflow it.
  if (t == kTechSsf) {
    std::int32_t sum = 0;
    for (int k = 0; k < retrieve::kSweepStepSegmentWords; ++k) {
      const std::int32_t v = k < out.segmentWords ? out.segmentPoints[k] : 0;
      const std::int64_t s = static_cast<std::int64_t>(sum) + v;
      sum = static_cast<std::int32_t>(std::clamp<std::int64_t>(s, -0x7fffffff, 0x7fffffff));
      p.segmentRows[k] = sum;
    }
    p.m_segmentDisplay = 14;
  }
  // Values per record as the runner's loop writes them.
  const int values = ValuesOf(out, h, ecnMode);
  const int k = values - 1;
  // One x and 1 to 6 curves: the arrays start, sum and record below are sized for exactly this and
  // would be overrun by more.
  if (k < 1 || k > 6) return;
  out.curves = k;
  // The first comparison takes in every technique numbered up to kTechScv, so the order of the
  // technique numbers matters here.
  if ((t <= kTechScv || t == kTechCa || t == kTechDpv || t == kTechNpv || t == kTechSwv || t == kTechDpa ||
       t == kTechDnpv) &&
      (p.m_e2On || p.m_e2Scan || p.m_e2DiffScan))
    out.secondChannel = true;
  // This technique marks its second channel by m_i2On instead of the electrode 2 flags above.
  if (t == kTechIt && p.m_i2On) out.secondChannel = true;
  if (out.secondChannel) p.m_secondChannel = 1;
  // DPA records the reverse-pulse current behind the forward one unless the second channel
  // takes that place, as the run's own data keep it.
  if (t == kTechDpa && !out.secondChannel) p.m_dpaSecondTrace = 1;
  std::size_t start[6];
  // While the number of points is unknown, each curve fills its own region of y. With M = 100 and
  // k = 3 the regions start at 0, 33 and 66 and R is 33, so no region reaches into the next or
  // past M.
  for (int j = 0; j < k; ++j) start[j] = static_cast<std::size_t>(j) * M / static_cast<std::size_t>(k);
  const std::size_t R = M / static_cast<std::size_t>(k);
  const std::size_t rec = static_cast<std::size_t>(values) * 4;
  std::uint8_t record[4 * 7];
  const auto value = [&record](int j) { return AsFloat(WordOf(record + 4 * j)); };
  std::size_t n = 0;
  // Taken before the first read, since the test for a cut last record needs the full length of the
  // data section.
  const std::uint64_t dataBytes = in.Remaining();
  if (!Averaged(t)) {
    // The room is tested first, so a full array stops the loop without consuming another record;
    // records beyond R stay unread.
    while (n < R && ReadBytes(in, record, rec)) {
      x[n] = value(0);
      for (int j = 0; j < k; ++j) y[start[j] + n] = value(1 + j);
      // Merging the points in pairs needs at least two of them: with R = 1 the new index R / 2 - 1
      // would wrap around.
      ++n;
    }
  } else if (R >= 2) {
    // i is the next point to store, f the number of records averaged into one point, and r the
    // records still to come for the current point.
    std::size_t i = 0, f = 1, r = 1;
    float sum[6] = {};
    while (ReadBytes(in, record, rec)) {
      const float xv = value(0);
      for (int j = 0; j < k; ++j) sum[j] += value(1 + j);
      // The sums go on until f records are in; the point then takes the x of its last record and
      // the mean of the y values. A group still incomplete when the file ends is not stored.
      if (--r > 0) continue;
      x[i] = xv;
      for (int j = 0; j < k; ++j) y[start[j] + i] = sum[j] / static_cast<float>(f);
      // The arrays are full, so neighbouring points are merged and f doubles. With R = 4, records
      // 1 to 4 fill the arrays and become two points, (1,2) and (3,4), with the x of records 2 and
      // 4; records 5 and 6 then make the third point.
      if (i == R - 1) {
        for (std::size_t q = 0; q < R / 2; ++q) {
          // Merging in place works going upwards, because entry q is written from 2q and 2q + 1,
          // which are never below q and have not been overwritten yet. The later x is kept,
          // matching the x of a freshly averaged point.
          x[q] = x[2 * q + 1];
          for (int j = 0; j < k; ++j) y[start[j] + q] = (y[start[j] + 2 * q] + y[start[j] + 2 * q + 1]) / 2;
        }
        // One less than the number of points kept, because the increment below moves i on to the
        // next free place.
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
    // The x values are the same for each curve; k * n is at most M, so the copies fit.
    std::memmove(x + static_cast<std::size_t>(j) * n, x, n * sizeof(float));
    // Closes the gaps between regions: with M = 100, k = 3 and n = 20, curve 1 moves from 33 to 20
    // and curve 2 from 66 to 40. Going upwards, a curve never lands on one that is still to be
    // moved, but it may overlap its own source, hence memmove.
    std::memmove(y + static_cast<std::size_t>(j) * n, y + start[j], n * sizeof(float));
  }
  out.pointCount = static_cast<std::int32_t>(n);
  // Bytes left over tell of a cut record only if the reader got to the end of the data, which a
  // full array without averaging prevents. With 12-byte records, 125 bytes are 10 records and 5
  // bytes over, so the flag is set.
  out.endsInsideAPoint = (n < R || Averaged(t)) && dataBytes % rec != 0;
  if (t == kTechCa || t == kTechCc) p.m_pointsPerStep = out.pointCount / 2;
}

// Gives, as point counts that need not be whole, the first segment (from the initial potential to
// the first vertex) and each full segment between the vertices. With high 0.5, low -0.5, init 0
// and si 0.001 they are 500 and 1000. On false neither output is written.
bool CvSegmentPoints(const ExperimentParams& p, double si, double* first, double* window) {
  if (p.m_technique != kTechCv || ScanReversedData(p)) return false;
  // Written as a negated comparison so that NaN, like 0 or a negative interval, falls back to the
  // size of m_si.
  if (!(si > 0)) si = std::fabs(static_cast<double>(p.m_si));
  const double span = static_cast<double>(p.m_highE) - p.m_lowE;
  // Polarity 0 sweeps towards the low potential first, any other value towards the high one.
  const double lead =
      p.m_initPolarity == 0.0f ? static_cast<double>(p.m_initE) - p.m_lowE : static_cast<double>(p.m_highE) - p.m_initE;
  // Refuses a missing interval, equal or swapped vertices, and an initial potential beyond the
  // first vertex; the negated forms catch NaN as well.
  if (!(si > 0) || !(span > 0) || !(lead >= 0) || !std::isfinite(span / si)) return false;
  *first = lead / si;
  *window = span / si;
  return true;
}

// The first segment is the short lead and the others are full: 3 segments with the counts 500 and
// 1000 give 2 * 1000 + 500 = 2500. Returns 0 when CvSegmentPoints refuses or there is less than
// one segment.
double SweepPointsPlanned(const ExperimentParams& p, double si) {
  double first = 0, window = 0;
  if (!CvSegmentPoints(p, si, &first, &window) || !(p.m_segments >= 1)) return 0;
  // A fractional segment count is rounded down, so 2.7 is planned as 2 segments.
  return (std::floor(static_cast<double>(p.m_segments)) - 1) * window + first;
}

// The reverse of the copy in ReadRetrieveBody. Items with no parameter of their own keep what
// EmptyHeader gives them.
retrieve::Header RetrieveHeaderOf(const ExperimentParams& params) {
  retrieve::Header h = retrieve::EmptyHeader();
  // The pairs are handed out by non-const reference, so a copy stands in for the constant
  // parameters.
  ExperimentParams p = params;
  EachHeaderField(h, p, [](auto& word, auto& field) { word = static_cast<std::decay_t<decltype(word)>>(field); });
  h.technique = p.m_technique;
  h.year = p.m_dateTime[0], h.month = p.m_dateTime[1], h.day = p.m_dateTime[2];
  h.hour = p.m_dateTime[3], h.minute = p.m_dateTime[4], h.second = p.m_dateTime[5];
  return h;
}

// Rewrites the header in place and leaves the records behind it as they are. False means that the
// file could not be opened, read or written, or does not belong to this technique.
bool CompleteRetrieveHeader(const std::string& path, const ExperimentParams& params) {
  if (!platform::LinkText(path).empty()) return false;  // the run's own file only, never through a link
  // This mode opens an existing file for reading and writing without emptying it, and does not
  // create a missing one.
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (!f) return false;
  std::uint8_t bytes[retrieve::kHeaderBytes];
  retrieve::Header h;
  // Nothing is written unless a whole header was read and its technique is that of the parameters,
  // so a file of another technique keeps its header.
  bool ok = std::fread(bytes, 1, sizeof bytes, f) == sizeof bytes &&
            retrieve::HeaderFromBytes(bytes, sizeof bytes, &h) && h.technique == params.m_technique;
  if (ok) {
    // Keeps the header as found, because the copy below overwrites the layout items too and these
    // must be put back afterwards: changed flags would make a reader split the records wrongly.
    const retrieve::Header run = h;
    ExperimentParams p = params;
    EachHeaderField(h, p, [](auto& word, auto& field) { word = static_cast<std::decay_t<decltype(word)>>(field); });
    // The record layout and the reversal flag, as the run wrote them.
    h.e2On = run.e2On, h.i2On = run.i2On, h.e2Scan = run.e2Scan, h.e2DiffScan = run.e2DiffScan;
    h.auxRecord = run.auxRecord, h.reserved96 = run.reserved96, h.scanReversed = run.scanReversed;
    h.year = p.m_dateTime[0], h.month = p.m_dateTime[1], h.day = p.m_dateTime[2];
    h.hour = p.m_dateTime[3], h.minute = p.m_dateTime[4], h.second = p.m_dateTime[5];
    retrieve::HeaderToBytes(h, bytes);
    // The seek returns to the start of the file, and the C library also requires one between
    // reading and writing on the same stream.
    ok = std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(bytes, 1, sizeof bytes, f) == sizeof bytes;
  }
  // fclose comes first in the expression so that the file is closed even after a failure. Its
  // result counts because buffered bytes may reach the file only then.
  return std::fclose(f) == 0 && ok;
}
