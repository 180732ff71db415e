// Reader of the older text layout: a "Date:" line, "Time:", "Label:", the
// technique name, parameters in mV and ms, and the data after a "##" line.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/techname.h"
#include "datafile/datafile.h"
#include "datafile/textread.h"
#include "datafile/textread_impl.h"
#include "platform/text.h"

namespace textread {
namespace {

// The flag letters are tested one by one in ParseOldTextFile: P marks polarography, S stripping,
// and O the square wave layout whose rows hold three curves. Several titles share one index and
// differ in their flags.
struct OldName {
  const char* name;
  std::int32_t index;
  const char* flags;
};
constexpr OldName kOldNames[] = {
    {"Cyclic Voltammetry", 0, ""}, {"Linear Sweep Voltammetry", 1, ""},
    {"Linear Sweep Stripping Voltammetry", 1, "S"}, {"Rotating Disk Electrode", 1, ""},
    {"LSV with Logarithm of Current", 3, ""}, {"Chronoamperometry", 4, ""}, {"Chronocoulometry", 5, ""},
    {"Differential Pulse Voltammetry", 6, ""}, {"Differential Pulse Polarography", 6, "P"},
    {"Differential Pulse Stripping Voltammetry", 6, "S"}, {"Normal Pulse Voltammetry", 7, ""},
    {"Normal Pulse Polarography", 7, "P"}, {"Differential Normal Pulse Voltammetry", 22, ""},
    {"Differential Normal Pulse Polarography", 22, "P"}, {"Differential Normal Pulse Stripping Voltammetry", 22, "S"},
    {"B Square Wave Voltammetry", 8, ""}, {"B Square Wave Polarography", 8, ""},
    {"B Square Wave Stripping Voltammetry", 8, "S"}, {"O Square Wave Voltammetry", 8, "O"},
    {"O Square Wave Stripping Voltammetry", 8, "OS"}, {"A.C. Voltammetry", 9, ""}, {"A.C. Polarography", 9, "P"},
    {"Phase Selective A.C. Voltammetry", 9, ""}, {"Phase Selective A.C. Polarography", 9, "P"},
    {"Triangular Wave A.C. Voltammetry", 9, ""}, {"Triangular Wave A.C. Polarography", 9, "P"},
    {"Differential Triangular Wave A.C. Voltammetry", 9, ""}, {"Differential Triangular Wave A.C. Polarography", 9, "P"},
    {"Second Harmonic A.C. Voltammetry", 10, ""}, {"Second Harmonic A.C. Polarography", 10, "P"},
    {"Single Potential Time Base", 11, ""}, {"Hydrodynamic Modulation", 13, ""}, {"AC Impedance", 14, ""},
    {"Differential Pulse Time Base", 18, ""}, {"Triple Pulse Time Base", 19, ""},
    {"Integrated Pulse Amperometric Detection", 33, ""},
};

enum Unit { kV, kMilli, kMicro, kInt, kNone };
// A parameter line is recognised by text anywhere in it, and its number is read from ten
// characters at column. A label with a null field stores nothing, but still counts as a known
// line, so it does not end the parameter section.
struct OldLabel {
  const char* text;
  int column;
  Unit unit;
  float ExperimentParams::*field;
  float value;  // for labels that are the value (column -1)
};
// The first label contained in the line wins, so a longer label must stand before a shorter one
// inside it: "High Frequency", "Low Frequency" and "Frequency Coverage" before "Frequency", "UC R
// (ohm)" before "R (ohm)".
constexpr OldLabel kOldLabels[] = {
    {"Init E", 14, kMilli, &ExperimentParams::m_initE, 0},
    {"Final E", 15, kMilli, &ExperimentParams::m_finalE, 0},
    {"V (V/sec)", 12, kV, &ExperimentParams::m_scanRate, 0},
    {"V (mV/sec)", 13, kMilli, &ExperimentParams::m_scanRate, 0},
    {"V (uV/sec)", 13, kMicro, &ExperimentParams::m_scanRate, 0},
    {"High E", 14, kMilli, &ExperimentParams::m_highE, 0},
    {"Low E", 13, kMilli, &ExperimentParams::m_lowE, 0},
    {"Number of Segments", 21, kInt, &ExperimentParams::m_segments, 0},
    {"Init P/N = N", -1, kNone, &ExperimentParams::m_initPolarity, 0},
    {"Init P/N = P", -1, kNone, &ExperimentParams::m_initPolarity, 1},
    {"Step E (mV)", 14, kMilli, &ExperimentParams::m_incrE, 0},
    {"Increment E (mV)", 19, kMilli, &ExperimentParams::m_incrE, 0},
    {"Number of Cycles", 19, kV, &ExperimentParams::m_segments, 0},
    {"Number of Steps", 18, kV, &ExperimentParams::m_segments, 0},
    {"Sample Interval (mV)", 23, kMilli, &ExperimentParams::m_si, 0},
    {"Sample Interval (msec)", 25, kMilli, &ExperimentParams::m_si, 0},
    {"RDE Rate", 17, kV, &ExperimentParams::m_rotationRate, 0},
    {"Quiet Time", 19, kV, &ExperimentParams::m_quietTime, 0},
    {"Sample Width", 22, kMilli, &ExperimentParams::m_sampleWidth, 0},
    {"Pulse Width", 21, kMilli, &ExperimentParams::m_pulseWidth, 0},
    {"Pulse Period", 22, kMilli, &ExperimentParams::m_period, 0},
    {"Dropping Time (msec)", 23, kMilli, &ExperimentParams::m_period, 0},
    {"A.C. Amplitude (mV)", 22, kMilli, &ExperimentParams::m_amplitude, 0},
    {"Pulse Amplitude (mV)", 23, kMilli, &ExperimentParams::m_amplitude, 0},
    {"S.W. Amplitude (mV)", 22, kMilli, &ExperimentParams::m_amplitude, 0},
    {"Modulation Amplitude", 29, kV, &ExperimentParams::m_amplitude, 0},
    {"High Frequency", 22, kV, &ExperimentParams::m_highFreq, 0},
    {"Low Frequency", 21, kV, &ExperimentParams::m_lowFreq, 0},
    {"Frequency Coverage", -1, kNone, nullptr, 0},
    {"Frequency", 17, kV, &ExperimentParams::m_freq, 0},
    {"Phase Shift", 23, kV, &ExperimentParams::m_phase, 0},
    {"Rotation Rate", 22, kV, &ExperimentParams::m_rotationRate, 0},
    {"Sampling Time (sec)", 22, kV, &ExperimentParams::m_runTime, 0},
    {"Deposit Time", 21, kV, &ExperimentParams::m_depTime, 0},
    {"Sensitivity", 20, kV, &ExperimentParams::m_sensitivity, 0},
    {"UC R (ohm)", 13, kV, &ExperimentParams::uncompensatedR, 0},
    {"R (ohm)", 10, kV, &ExperimentParams::compensatedR, 0},
    {"Samples per Point", -1, kNone, nullptr, 0},
};

// Brings the file's number to the units the parameters use: "Init E" with 250 gives 0.25, a scan
// rate of 500 uV/sec gives 0.0005, and a kV value is taken as written.
float Scaled(std::string_view line, const OldLabel& l) {
  const std::string_view t = Column(line, static_cast<std::size_t>(l.column), 10);
  switch (l.unit) {
    case kMilli: return Number(t) / 1000.0f;
    case kMicro: return Number(t) / 1000000.0f;
    case kInt: return static_cast<float>(Integer(t));
    default: return Number(t);
  }
}

}  // namespace

// The caller has already read the date line and passes it as first; in stands on the line after
// it. The header lines are taken in fixed order, then labelled parameters until an unknown line,
// then the table, and last the columns are rearranged by technique. A return of 0 can leave rec
// partly filled.
int ParseOldTextFile(CDataFile& rec, Lines& in, std::string_view first) {
  ExperimentParams& p = rec.m_p;
  p.m_model = 0;
  static const char* const kM[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
                                   "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  int month = 0;
  // The list holds the twelve months in two spellings, so the remainder gives the number for both:
  // "FEB" at index 13 gives 13 % 12 + 1 = 2.
  for (int m = 0; m < 24 && !month; ++m)
    if (Contains(first, kM[m])) month = m % 12 + 1;
  if (!month) {
    Fail(rec, 9);
    return 0;
  }
  long year = Integer(Column(first, 13, 4));
  // Short years are given their century: 95 becomes 1995 and 5 becomes 2005. From 1990 on the
  // number stands as written.
  if (year < 1990) year = year > 90 ? 1900 + year : 2000 + year;
  p.m_dateTime[0] = static_cast<std::int32_t>(year);
  p.m_dateTime[1] = month;
  p.m_dateTime[2] = static_cast<std::int32_t>(Integer(Column(first, 6, 2)));
  std::string_view line;
  in.Next(line);
  if (!Contains(line, "Time:")) return Fail(rec, 9), 0;
  p.m_dateTime[3] = static_cast<std::int32_t>(Integer(Column(line, 6, 2)));
  p.m_dateTime[4] = static_cast<std::int32_t>(Integer(Column(line, 9, 2)));
  p.m_dateTime[5] = static_cast<std::int32_t>(Integer(Column(line, 12, 2)));
  in.Next(line);
  if (!Contains(line, "Label:")) return Fail(rec, 9), 0;
  rec.m_header = Text(Column(line, 7, 200));
  in.Next(line);
  // Text drops the line end, which the comparison with the whole title below depends on.
  rec.m_techName = Text(line);
  const OldName* found = nullptr;
  for (const auto& e : kOldNames)
    if (platform::EqualsNoCase(rec.m_techName, e.name)) {
      found = &e;
      break;
    }
  if (!found) return Fail(rec, 9), 0;
  if (std::strchr(found->flags, 'P')) p.m_polarographic = 1;
  if (std::strchr(found->flags, 'S')) p.m_stripping = 1;
  if (std::strchr(found->flags, 'O')) rec.m_oldSquareWave = 1;
  if (!IsTechniqueAvailable(found->index)) {
    rec.m_pointCount = 0;
    p.m_technique = 0;
    return Fail(rec, 5), 0;
  }
  const std::int32_t t = p.m_technique = found->index;
  FillNames(rec);
  // Cleared because a file without an "Increment E" line must end up with 0 here: the last step
  // tests it to decide how x is scaled.
  if (t == kTechTpa) p.m_incrE = 0;
  // Two lines between the technique title and the parameters are passed over without being looked
  // at.
  in.Next(line);
  in.Next(line);
  // The data set, 1 to 3, that the following "E (mV)" and "Time (msec)" lines belong to. While it
  // is 0 such lines are consumed but not stored, which keeps d - 1 from indexing before the
  // arrays.
  int d = 0;
  bool ended = false;
  while (!ended) {
    if (!in.Next(line) || in.end) {
      ended = true;
      break;
    }
    bool done = false;
    // Must come before the label table, where plain "Frequency" would match this line too and read
    // the number from column 17 instead of 28.
    if (t == kTechHmv && Contains(line, "Modulation Frequency")) {
      p.m_freq = Number(Column(line, 28, 10));
      done = true;
    } else if (t == kTechTpa) {
      // "Init E" and "Increment E" are tested before "E (mV)", since a line such as "Increment E
      // (mV)" contains both texts.
      if (Contains(line, "Init E")) p.m_initE = Number(Column(line, 14, 10)) / 1000, done = true;
      else if (Contains(line, "Increment E")) p.m_incrE = Number(Column(line, 19, 10)) / 1000, done = true;
      else if (Contains(line, "Data Set 1")) d = 1, done = true;
      else if (Contains(line, "Data Set 2")) d = 2, done = true;
      else if (Contains(line, "Data Set 3")) d = 3, done = true;
      else if (Contains(line, "E (mV)")) { if (d >= 1) p.m_stepE[d - 1] = Number(Column(line, 9, 10)) / 1000; done = true; }
      else if (Contains(line, "Time (msec)")) { if (d >= 1) p.m_stepTime[d - 1] = Number(Column(line, 14, 10)) / 1000; done = true; }
    }
    if (done) continue;
    for (const auto& l : kOldLabels)
      if (Contains(line, l.text)) {
        // Checked only where a number is about to be read; labels that are themselves the value,
        // or have no field, are let through.
        if (l.field && l.column >= 0 && NotFiniteText(line)) return Fail(rec, CDataFile::kNotFiniteCode), 0;
        if (l.field) {
          p.*(l.field) = l.column < 0 ? l.value : Scaled(line, l);
          // Two labels fill m_rotationRate, so the text is compared as well: "Rotation Rate"
          // switches the electrode rotation on, "RDE Rate" sets only the speed.
          if (l.field == &ExperimentParams::m_rotationRate && std::strcmp(l.text, "Rotation Rate") == 0) p.m_rdeOn = 1;
        }
        done = true;
        break;
      }
    if (done) continue;
    // Blank lines may stand between parameters. Any other unknown line ends the section and stays
    // in line, because it may be the "##" line itself.
    if (line.size() < 2) continue;
    break;
  }
  // The second step is the rest at Init E and the third the pulse at Final E as far as potentials
  // go; the times split the period. A 200 ms period with a 50 ms pulse width gives 0.05 and 0.15
  // s.
  if (t == kTechDpa) {
    p.m_stepE[1] = p.m_initE, p.m_stepE[2] = p.m_finalE;
    p.m_stepTime[1] = p.m_pulseWidth, p.m_stepTime[2] = p.m_period - p.m_pulseWidth;
  }
  // One cycle is the three step times together, and m_segments holds the number of cycles: 0.5 s
  // times 20 cycles gives 10 s.
  if (t == kTechTpa) p.m_runTime = (p.m_stepTime[0] + p.m_stepTime[1] + p.m_stepTime[2]) * p.m_segments;
  // Data after the "##" line (the line that ended the parameters counts).
  bool table = !ended && Contains(line, "##");
  while (!table && !ended) {
    if (!in.Next(line) || in.end) break;
    table = Contains(line, "##");
  }
  // Rows are limited to a third of the arrays, so that up to three curves of n points fit one
  // after another in the steps below.
  const std::size_t M = rec.Capacity();
  float* x = rec.m_x;
  float* y = rec.m_y;
  const int c = t == kTechImp ? 3 : 2;
  std::size_t r = 0, beyond = 0;
  float v[3];
  if (table)
    while (in.Next(line)) {
      // A last line without a line feed is dropped, as its final number may be cut short.
      if (in.end) break;
      if (NotFiniteText(line)) return Fail(rec, CDataFile::kNotFiniteCode), 0;
      if (RowValues(line, v, c) < 0) continue;
      if (r >= M / 3) {
        ++beyond;  // beyond the arrays' room: counted for the notice
        continue;
      }
      x[r] = v[0], y[r] = v[1];
      // The row count is not known yet, so the third column waits at M / 3, clear of the second
      // column because r stays below M / 3.
      if (c == 3) y[M / 3 + r] = v[2];
      ++r;
    }
  in.rowsKept = r, in.rowsBeyond = beyond;
  std::size_t n = r;
  rec.m_pointCount = static_cast<std::int32_t>(n);
  p.m_sweepSegments = p.m_segments;
  p.m_dataInterval = p.m_si;
  p.m_segmentFrom = 1;
  p.m_segmentTo = ClampToInt32(p.m_segments);
  if (t == kTechCv || t == kTechLsv) p.m_peakShape = 1, p.m_segmentDisplay = 1;
  else if (t == kTechTafel) p.m_peakShape = 1, p.m_segmentDisplay = 0;
  else if (t == kTechCa || t == kTechCc) {
    const std::int32_t segs = ClampToInt32(p.m_segments);
    // Whole division: 1000 points in 2 steps give 500 each. The test on segs prevents a division
    // by zero.
    if (segs >= 1) p.m_pointsPerStep = rec.m_pointCount / segs;
  } else if (t == kTechNpv || t == kTechHmv) p.m_peakShape = 2;
  else if (t == kTechAcv || t == kTechShacv) p.m_period = std::trunc(p.m_period + 1);
  else p.m_peakShape = 0;
  // Done before the interval below is taken from x, so that m_si comes out in volts: rows 4 mV
  // apart give 0.004.
  if ((t >= kTechCv && t <= kTechShacv) || t == kTechHmv)
    for (std::size_t i = 0; i < n; ++i) x[i] /= 1000.0f;
  if ((t == kTechDpv || t == kTechNpv || t == kTechSwv || t == kTechAcv || t == kTechHmv || t == kTechDnpv) && n >= 2)
    p.m_si = x[1] - x[0];
  // The scan limits follow from the end points: -0.2 to 0.6 gives high 0.6, low -0.2 and polarity
  // 1. Equal potentials give polarity 0.
  if (t != kTechCv && t != kTechCa) {
    if (p.m_initE < p.m_finalE) p.m_highE = p.m_finalE, p.m_lowE = p.m_initE, p.m_initPolarity = 1;
    else p.m_highE = p.m_initE, p.m_lowE = p.m_finalE, p.m_initPolarity = 0;
  }
  // Repeats the single curve of the file in the second and third blocks of n points.
  auto copy3 = [&] {
    if (3 * n > M) return;
    std::memmove(x + n, x, n * sizeof(float)), std::memmove(x + 2 * n, x, n * sizeof(float));
    std::memmove(y + n, y, n * sizeof(float)), std::memmove(y + 2 * n, y, n * sizeof(float));
  };
  // Closes the gap left while reading: the third column moves from M / 3 down to n, right behind
  // the second. The two ranges can overlap, hence memmove.
  if (t == kTechImp && 2 * n <= M) {
    std::memmove(x + n, x, n * sizeof(float));
    std::memmove(y + n, y + M / 3, n * sizeof(float));
  } else if (t == kTechTafel) {
    // The file holds the base-10 logarithm, so -6 becomes 1e-6.
    for (std::size_t i = 0; i < n; ++i) y[i] = std::pow(10.0f, y[i]);
  } else if (t == kTechAcv || t == kTechShacv || (t == kTechSwv && !rec.m_oldSquareWave)) {
    copy3();
  } else if (t == kTechSwv) {
    // The rows are three curves in succession: 300 rows make 100 points, and rows 200 to 299 are
    // turned end to end.
    n /= 3;
    rec.m_pointCount = static_cast<std::int32_t>(n);
    std::reverse(x + 2 * n, x + 3 * n);
    std::reverse(y + 2 * n, y + 3 * n);
  } else if (t == kTechTpa) {
    n /= 3;
    rec.m_pointCount = static_cast<std::int32_t>(n);
    const float scale = p.m_incrE == 0 ? p.m_stepTime[0] + p.m_stepTime[1] + p.m_stepTime[2] : 1.0f;
    // Keeps the last third of the rows as the curve. Without a potential increment x is multiplied
    // by the cycle time, so 4 at 0.5 s per cycle becomes 2 s. Copying upwards from i = 0 is sound
    // because each source lies at or beyond its target.
    for (std::size_t i = 0; i < n; ++i) y[i] = y[2 * n + i], x[i] = x[2 * n + i] * scale;
  }
  CheckReadValues(rec);
  // Follows CheckReadValues, so the snap starts from a sensitivity already held to the possible
  // range.
  SnapSensitivity(t, p.m_sensIndex, p.m_sensitivity);
  // Set only at this point; the failing returns above do not reach it.
  rec.m_readComplete = 1;
  return 1;
}

}  // namespace textread
