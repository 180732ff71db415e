// CDataFile: point records, extra points, the attached simulation and circuit
// blocks, the conversion of old versions and the rebuilding of x values.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/techmodes.h"
#include "base/techname.h"
#include "datafile/datafile.h"
#include "dataproc/proclayout.h"

namespace {
// A step or start value of a file as the decimal number it was entered as (the file holds
// its nearest float): x values rebuilt from it are summed in double, so neither the float's
// representation error nor single-precision rounding grows with the point count.
double Decimal(float v) {
  // A float entered as 0.1 widens to 0.10000000149; printed with seven digits it reads "0.1" and
  // returns as the double nearest to 0.1. The result is used only if it rounds back to the same
  // float. Values that need more than seven digits keep their plain widened value.
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(v));
  const double d = std::strtod(text, nullptr);
  return static_cast<float>(d) == v ? d : static_cast<double>(v);
}

int StepCount(const ExperimentParams& p) {
  // Counts the positive rates among entries 1, 3 and 5, so the result is 0 to 3. Their position
  // does not matter: entries 1 and 5 alone give 2.
  return (p.m_stepRate[1] > 0) + (p.m_stepRate[3] > 0) + (p.m_stepRate[5] > 0);
}

// Traces of the x array that the rebuilding of x values fills.
int RebuildTraces(const ExperimentParams& p, int stepCount) {
  // These counts have to cover what RebuildX writes, because CheckCapacity and ExtentOf rely on
  // them. Square wave data of 1000 points, for instance, need 4 x 1000 floats of x. A technique
  // that gains a trace in RebuildX must gain it here as well.
  const bool tr2 = p.m_secondChannel || p.m_auxRecord || p.m_qcmOn;
  switch (p.m_technique) {
    case kTechCv:
    case kTechLsv:
    case kTechScv:
    case kTechTafel:
    case kTechCa:
    case kTechCc:
    case kTechDpv:
    case kTechNpv:
    case kTechIt:
    case kTechHmv:
    case kTechCp:
    case kTechPsa:
    case kTechTpa:
    case kTechCpcr:
    case kTechDnpv:
    case kTechSecm:
    case kTechOcpt:
    case kTechStep:
    case kTechIstep:
    case kTechIpad:
    case kTechSpc:
    case kTechSwg:
    case kTechSonic:
    case kTechSmpl: return tr2 ? 2 : 1;
    case kTechSwv:
    case kTechAcv:
    case kTechShacv: return 4;
    case kTechBe:
    case kTechLvdt:
    case kTechZccc: return 2;
    case kTechDpa: return p.m_dpaSecondTrace ? 2 : 1;
    case kTechDdpa: return p.m_extendedTraces ? 4 : 2;
    case kTechPac: return p.m_secondChannel ? 2 : 1;
    case kTechPsc: return (p.m_secondChannel || ProbeScanStoresSecondTrace(p.m_secmMode)) ? 2 : 1;
    case kTechSsf:
    case kTechQcm:
    case kTechSisecm:
    case kTechIchrg: return 1;
    // A step count outside 1 to 3 gives no trace, in agreement with RebuildX, which then leaves
    // its loop before storing a value.
    case kTechSstep: return (stepCount >= 1 && stepCount <= 3) ? stepCount : 0;
    case kTechEcn: return p.m_ecnMode == 2 ? 2 : 1;
    default: return 0;
  }
}
}  // namespace

// ---------------------------------------------------------------- sweep potentials

CDataFile::Sweep CDataFile::SweepOf(const ExperimentParams& p, std::size_t n) {
  // Takes a copy of every value FillSweep needs, so a sweep that waits in pendingSweep_ is not
  // affected by later changes to the parameters. The step loses its sign here; the direction alone
  // decides which way the sweep starts, 0 for down and other values for up.
  Sweep s;
  s.init = Decimal(p.m_initE);
  s.lo = Decimal(p.m_lowE);
  s.hi = Decimal(p.m_highE);
  s.dx = Decimal(std::fabs(p.m_si));
  s.direction = ClampToInt32(p.m_initPolarity);
  s.tr2 = p.m_secondChannel || p.m_auxRecord || p.m_qcmOn;
  s.n = n;
  return s;
}

// The potentials of a sweep between two limits, summed in double from the start, reflected
// at each limit (a point on a limit is not reflected); a second trace gets the same.
void CDataFile::FillSweep(const Sweep& s, float* x) {
  double v = s.init;
  int d = s.direction;
  const std::size_t n = s.n;
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = static_cast<float>(v);
    if (s.tr2) x[n + i] = static_cast<float>(v);
    if (d == 0) {
      v = v - s.dx;
      // The overshoot is folded back inside the limit instead of being cut off. With a lower limit
      // of -0.5, a step of 0.3 and a point at -0.4, the next value is -0.7, which becomes 2 x
      // (-0.5) + 0.7 = -0.3, and the sweep turns upward.
      if (v < s.lo) {
        v = 2 * s.lo - v;
        d = 1;
      }
    } else {
      v = v + s.dx;
      if (v > s.hi) {
        v = 2 * s.hi - v;
        d = 0;
      }
    }
  }
}

// Gives a caller the waiting sweep in its own buffer; m_x is not touched and the sweep stays
// pending. The count is in floats: 1000 points with a second trace need 2000, and a buffer of 2500
// gets its last 500 set to zero. Returns false when no sweep is pending, the buffer is null or it
// is too small.
bool CDataFile::FillX(float* into, std::size_t count) const {
  const std::size_t filled = (pendingSweep_.tr2 ? 2 : 1) * pendingSweep_.n;
  if (!xPending_ || !into || count < filled) return false;
  FillSweep(pendingSweep_, into);
  std::fill(into + filled, into + count, 0.0f);
  return true;
}

// Does the filling that RebuildX put off. The pending mark is cleared last, so further calls
// return at once; without arrays the sweep simply stays pending.
void CDataFile::BuildX() {
  if (!xPending_ || !HasArrays()) return;
  SettleArrays();
  FillSweep(pendingSweep_, m_x);  // the read checked that the traces fit
  xPending_ = false;
}

// The traces of the point records in file order: visit(kind, k) for trace k of x (kind 0), y (1)
// or z (2), and for the value of a record that no array holds (kind 3). The slots of the records
// (BuildSlots) and the arrays' extent in use (ExtentOf) both follow from it.
template <class Visit>
void CDataFile::Traces(const ExperimentParams& p, int v, int stepCount, Visit&& visit) {
  // The order of these calls is the order of the values inside one record, for reading and for
  // writing, so moving one changes the file format. Square wave data with x and y stored and no
  // second channel give X0 X1 X2 Y0 Y1 Y2, six values per record.
  auto X = [&](int k) { visit(0, k); };
  auto Y = [&](int k) { visit(1, k); };
  auto Z = [&]() { visit(2, 0); };
  auto V = [&]() { visit(3, 0); };
  // Records carry x values mainly when processing has altered them. Otherwise most techniques
  // leave them out, and RebuildX works them out from the parameters.
  const bool xs = p.m_procXMath || p.m_procPointRemoving;
  const bool tr2 = p.m_secondChannel || p.m_auxRecord || p.m_qcmOn;
  const bool e1 = p.m_e1On != 0;
  const bool third = p.m_thirdArrayStored != 0;

  // A spectrum has one x and one y per record whatever the technique, so this test has to come
  // before the switch.
  if (p.m_procFourierSpectra) {
    X(0);
    Y(0);
    return;
  }
  auto chrono = [&]() {
    // Before version 4 a record holds the points of both steps side by side, whatever the flags
    // say. Trace 1 lands n places behind trace 0, so for kTechCa and kTechCc UpgradeOldVersion
    // only has to double the point count to make one curve of them.
    if (v >= 4) {
      if (xs) {
        X(0);
        if (tr2) X(1);
      }
      if (e1) {
        Y(0);
        if (tr2) Y(1);
        if (third) Z();
      }
    } else {
      if (xs) {
        X(0);
        X(1);
      }
      Y(0);
      Y(1);
    }
  };
  switch (p.m_technique) {
    case kTechCa:
    case kTechCc: chrono(); break;
    case kTechSwv:
      if (xs) { X(0); X(1); X(2); }
      if (e1) { Y(0); Y(1); Y(2); }
      // The second channel's y traces depend on m_secondChannel alone; the e1 flag governs the
      // first three.
      if (p.m_secondChannel) {
        if (xs) { X(3); X(4); X(5); }
        Y(3); Y(4); Y(5);
      }
      break;
    case kTechAcv:
    case kTechShacv:
      if (xs) { X(0); X(1); X(2); if (p.m_qcmOn) X(3); }
      if (e1) { Y(0); Y(1); Y(2); if (p.m_qcmOn) Y(3); if (third) Z(); }
      break;
    case kTechBe:
    case kTechZccc:
      if (xs) { X(0); X(1); }
      Y(0); Y(1);
      break;
    case kTechImp:
      X(0); X(1); Y(0); Y(1);
      if (p.m_sourceFit) { X(2); X(3); Y(2); Y(3); }
      break;
    case kTechImpt:
    case kTechImpe:
      X(0); X(1); Y(0); Y(1);
      break;
    case kTechDpa:
      if (xs) { X(0); if (p.m_dpaSecondTrace) X(1); }
      if (e1) { Y(0); if (p.m_dpaSecondTrace) Y(1); }
      break;
    case kTechDdpa:
      if (xs) { X(0); X(1); if (p.m_extendedTraces) { X(2); X(3); } }
      if (e1) { Y(0); Y(1); }
      if (p.m_extendedTraces) { Y(2); Y(3); }
      break;
    case kTechPac:
      // A fit's records hold two traces and no second channel (BuildSlots clears the flag).
      if (p.m_sourceFit) {
        X(0); X(1); Y(0); Y(1);
      } else {
        X(0); Y(0);
        if (p.m_secondChannel) Y(1);
      }
      break;
    case kTechPsc:
      if (p.m_sourceFit) {
        X(0); X(1); Y(0); Y(1);
      } else {
        const bool two = p.m_secondChannel || ProbeScanStoresSecondTrace(p.m_secmMode);
        if (xs) { X(0); if (two) X(1); }
        Y(0);
        if (two) Y(1);
      }
      break;
    case kTechQcm:
      if (xs) { X(0); if (v < 16) X(1); }
      Y(0);
      if (v < 16) Y(1);
      if (third) Z();
      break;
    case kTechSstep:
      if (stepCount >= 1 && stepCount <= 3) {
        if (xs) for (int k = 0; k < stepCount; ++k) X(k);
        for (int k = 0; k < stepCount; ++k) Y(k);
      }
      break;
    case kTechEcn:
      if (p.m_ecnMode == 0 || p.m_ecnMode == 1) {
        if (xs) X(0);
        Y(0);
      } else if (p.m_ecnMode == 2) {
        if (xs) { X(0); X(1); }
        Y(0); Y(1);
      }
      break;
    case kTechLvdt:
      X(0); Y(0); Y(1);
      break;
    case kTechFtacv:
      // The chrono call can visit X0 and Y0 again. The record then holds such a value twice, and
      // on reading the later one stays in the array.
      X(0); Y(0);
      chrono();
      break;
    case kTechIchrg:
      X(0); Y(0); V();
      // The third value of these records has no array. It still has to be visited, or the
      // following records would be read from the wrong position.
      break;
    default:
      if (xs || p.m_xValuesStored) {
        X(0);
        if (tr2) X(1);
      }
      if (e1) {
        Y(0);
        if (tr2) Y(1);
        if (third) {
          Z();
          // For kTechCp the third array holds two traces, the second one n places behind the
          // first.
          if (p.m_technique == kTechCp) visit(2, 1);
        }
      }
      break;
  }
}

// Gives, for each array, how many floats from its start may be in use: the largest demand of the
// stored records, the rebuilt x values and the processing commands. The demands overlap in the
// same space, so they are combined by maximum, not added. No points and no extra points give zero
// extents.
CDataFile::Extent CDataFile::ExtentOf(const ExperimentParams& p, std::int32_t pointCount, std::int32_t extraPointCount,
                                      std::size_t capacity, int version) {
  if (pointCount <= 0 && extraPointCount <= 0) return {};
  const std::uint64_t n = static_cast<std::uint64_t>(std::max(pointCount, 0));
  const std::uint64_t m = static_cast<std::uint64_t>(std::max(extraPointCount, 0));
  std::uint64_t traces[3] = {};
  Traces(p, version, StepCount(p), [&](int kind, int k) {
    if (kind < 3) traces[kind] = std::max<std::uint64_t>(traces[kind], static_cast<std::uint64_t>(k) + 1);
  });
  // The x values rebuilt from the parameters, and the first curve at least (a data set's own).
  if (!p.m_procFourierSpectra) traces[0] = std::max<std::uint64_t>(traces[0], RebuildTraces(p, StepCount(p)));
  traces[0] = std::max<std::uint64_t>(traces[0], 1), traces[1] = std::max<std::uint64_t>(traces[1], 1);
  // A spectrum's imaginary and real parts behind its magnitude (listed and plotted with it).
  if (p.m_procFourierSpectra && p.m_ftPartsStored) traces[1] = std::max<std::uint64_t>(traces[1], 3);
  // The curves the data processing commands work on (curves of n points, and the segments of
  // sweep-step functions with their second channel).
  const std::int32_t t = p.m_technique;
  // The test for n > 0 also protects the divisions by n below.
  if (!p.m_procFourierSpectra && n > 0) {
    std::uint64_t curves = static_cast<std::uint64_t>(std::max(InterpolationBlocks(t), RemovalBlocks(t)));
    curves = std::max<std::uint64_t>(curves, static_cast<std::uint64_t>(CombinedPoints(t, pointCount)) / n);
    BlockLayout layout;
    layout.technique = t, layout.pointCount = pointCount, layout.secondChannel = p.m_secondChannel != 0;
    std::copy(std::begin(p.segmentRows), std::end(p.segmentRows), layout.segmentEnds);
    std::uint64_t end = 0;
    for (const CalculusOp op : {CalculusOp::Derivative, CalculusOp::Integral, CalculusOp::Semi})
      for (const CalculusBlock& b : CalculusBlocks(op, layout))
        end = std::max<std::uint64_t>(end, static_cast<std::uint64_t>(std::max(b.range.end, 0)));
    // Rounded up to whole curves: segments that end at row 2500 in a set of 1000 points need (2500
    // + 999) / 1000 = 3 curves.
    curves = std::max(curves, (end + n - 1) / n);
    traces[0] = std::max(traces[0], curves), traces[1] = std::max(traces[1], curves);
  }
  std::uint64_t x = traces[0] * n, y = traces[1] * n, z = traces[2] * n;
  // The extra points behind the first curve (the hold currents, the probe's curve).
  if (m > 0 && !p.m_procFourierSpectra && (t == kTechCp || t == kTechSisecm || t == kTechIchrg)) {
    // Extra points begin at index n whatever the number of traces, so 1000 points and 200 extra
    // points need 1200 places, and a second trace of 1000 would already cover them.
    x = std::max(x, n + m);
    y = std::max(y, n + m);
  }
  // FT A.C. voltammetry's harmonics are worked out over its total data points.
  if (t == kTechFtacv && p.m_tolerance > 0)
    y = std::max<std::uint64_t>(y, static_cast<std::uint64_t>(std::min<double>(p.m_tolerance, 4294967295.0)));
  const std::uint64_t cap = capacity;
  // Limited to the capacity, so an extent does not point past the arrays even when the parameters
  // ask for more.
  return {static_cast<std::size_t>(std::min(x, cap)), static_cast<std::size_t>(std::min(y, cap)),
          static_cast<std::size_t>(std::min(z, cap))};
}

// Tells whether the counts and flags fit the arrays; a negative point count does not. With
// recordsToo false the traces of the records are left out and mainly the rebuilt x values count.
// It also sets m_stepCount, which BuildSlots and RebuildX use. The products are 64-bit, so a large
// count cannot wrap into a small demand.
bool CDataFile::CheckCapacity(bool recordsToo) {
  const ExperimentParams& p = m_p;
  if (m_pointCount < 0) return false;
  const std::uint64_t n = static_cast<std::uint64_t>(m_pointCount);
  const std::uint64_t m = m_extraPointCount > 0 ? static_cast<std::uint64_t>(m_extraPointCount) : 0;
  m_stepCount = StepCount(p);
  // Records of the file (x, y and third array traces).
  std::uint64_t traces[3] = {};
  if (n > 0 && recordsToo)
    Traces(p, m_version, m_stepCount, [&](int kind, int k) {
      if (kind < 3) traces[kind] = std::max<std::uint64_t>(traces[kind], static_cast<std::uint64_t>(k) + 1);
    });
  if (!p.m_procFourierSpectra) traces[0] = std::max<std::uint64_t>(traces[0], RebuildTraces(p, m_stepCount));
  // A spectrum's imaginary and real parts follow its magnitude.
  if (p.m_procFourierSpectra && p.m_ftPartsStored) traces[1] = std::max<std::uint64_t>(traces[1], 3);
  std::uint64_t needX = traces[0] * n, needY = traces[1] * n, needZ = traces[2] * n;
  const int t = p.m_technique;
  if (m_version >= 25 && !p.m_procFourierSpectra && m > 0) {
    // y places are needed only if the file brings extra y values, under the same conditions as in
    // TransferExtraPoints. x places are needed for all three techniques, because RebuildExtraX
    // fills them.
    if (recordsToo && ((t == kTechCp && p.m_extraDataOn) || t == kTechSisecm || t == kTechIchrg))
      needY = std::max(needY, n + m);
    if (t == kTechCp || t == kTechSisecm || t == kTechIchrg) needX = std::max(needX, n + m);
  }
  const std::uint64_t cap = capacity_;
  return needX <= cap && needY <= cap && needZ <= cap;
}

// Turns the traces into addresses: the value of record i in a slot lies at base + i x step. With
// 1000 points, trace 2 of x starts at m_x + 2000. A step of 0 sends each record's value to the one
// scratch_ variable. m_pointCount must not be negative and m_stepCount must be set beforehand.
void CDataFile::BuildSlots(std::vector<Slot>& slots) {
  ExperimentParams& p = m_p;
  slots.clear();
  const std::size_t n = static_cast<std::size_t>(m_pointCount);
  // Probe and surface patterned fits are stored without their second channel.
  if ((p.m_technique == kTechPac || p.m_technique == kTechPsc) && p.m_sourceFit && !p.m_procFourierSpectra)
    p.m_secondChannel = 0;
  float* const arrays[3] = {m_x, m_y, m_z};
  Traces(p, m_version, m_stepCount, [&](int kind, int k) {
    if (kind == 3) slots.push_back({&scratch_, 0});
    else slots.push_back({arrays[kind] + static_cast<std::size_t>(k) * n, 1});
  });
}

void CDataFile::TransferPoints() {
  const std::size_t n = static_cast<std::size_t>(m_pointCount);
  // Set before BuildSlots, whose staircase records take their number of traces from it.
  m_stepCount = StepCount(m_p);
  if (n == 0 || !HasArrays()) {
    // Writers of an empty set still apply the record's flag rules.
    if (!HasArrays()) return;
  }
  std::vector<Slot> slots;
  slots.reserve(16);
  // Called even for zero points, because it also clears the second-channel flag of stored fits.
  BuildSlots(slots);
  if (slots.empty() || n == 0) return;
  // With a single slot the file's values lie exactly as in the array. The test on the step
  // excludes scratch_, which has room for one float only.
  if (slots.size() == 1 && slots[0].step == 1) {
    // One value per record: the whole trace in one transfer.
    float* base = slots[0].base;
    std::size_t left = n;
    while (left > 0) {
      // 2^28 floats are 2^30 bytes, so the byte count fits the 32-bit size that Transfer is given.
      const std::size_t k = std::min<std::size_t>(left, std::size_t(1) << 28);
      Transfer(base, static_cast<std::uint32_t>(k * sizeof(float)));
      base += k;
      left -= k;
    }
    if (m_loading && !io_.Short()) Wrote(slots[0].base, n);
    return;
  }
  const std::size_t ns = slots.size();
  Slot* s = slots.data();
  for (std::size_t i = 0; i < n; ++i) {
    // Several slots are interleaved in the file, one value per slot for each record, while each
    // trace is contiguous in memory.
    for (std::size_t j = 0; j < ns; ++j) Transfer(s[j].base + i * s[j].step, 4);
    // A file that ends early stops the loop before the arrays are reported through Wrote; the
    // caller finds the failure in io_.Short().
    if (m_loading && io_.Short()) return;
  }
  if (m_loading && !io_.Short())
    for (std::size_t j = 0; j < ns; ++j)
      if (s[j].step == 1) Wrote(s[j].base, n);
}

// The extra points lie behind the first curve, from index n on, so m_pointCount must be final
// before this runs. For kTechCp and kTechSisecm the file holds y values only, and the x values
// come from RebuildExtraX.
void CDataFile::TransferExtraPoints() {
  const std::int32_t t = m_p.m_technique;
  const std::int32_t m = m_extraPointCount;
  if (m <= 0 || !HasArrays()) return;
  const std::size_t n = static_cast<std::size_t>(m_pointCount);
  const std::size_t end = n + static_cast<std::size_t>(m);
  if ((t == kTechCp && m_p.m_extraDataOn) || t == kTechSisecm) {
    Transfer(m_y + n, static_cast<std::uint32_t>(static_cast<std::size_t>(m) * sizeof(float)));
    if (m_loading && !io_.Short()) Wrote(m_y + n, end - n);
  } else if (t == kTechIchrg) {
    // Three values per point: x, y and one that no array holds. scratch_ is cleared first, so that
    // a zero is written in its place.
    for (std::size_t i = n; i < end; ++i) {
      Transfer(m_x + i, 4);
      Transfer(m_y + i, 4);
      scratch_ = 0;
      Transfer(&scratch_, 4);
    }
    if (m_loading && !io_.Short()) {
      Wrote(m_x + n, end - n);
      Wrote(m_y + n, end - n);
    }
  }
}

void CDataFile::TransferSpectrumParts() {
  if (!HasArrays() || m_pointCount <= 0) return;
  const std::size_t n = static_cast<std::size_t>(m_pointCount);
  // The two parts take the places of traces 1 and 2, directly behind the n magnitudes;
  // CheckCapacity counts three y traces for this.
  Transfer(m_y + n, static_cast<std::uint32_t>(2 * n * sizeof(float)));
  if (m_loading && !io_.Short()) Wrote(m_y + n, 2 * n);
}

// Brings data of old files into the present form after their points have been read. m_version is
// left as it is, so a second call would convert the values again.
void CDataFile::UpgradeOldVersion() {
  ExperimentParams& p = m_p;
  const std::int32_t t = p.m_technique;
  const std::int32_t n = m_pointCount;
  // The two steps were read as traces 0 and 1. With n = 500 the second starts at index 500, so a
  // count of 1000 joins them into one curve of two segments with 500 points each.
  if (m_version < 4 && (t == kTechCa || t == kTechCc)) {
    p.m_segments = 2;
    p.m_pointsPerStep = n;
    m_pointCount = 2 * n;
  }
  if (m_version < 3 && t == kTechTafel && HasArrays()) {
    Settle(m_y, static_cast<std::size_t>(std::max(n, 0)));
    // These files hold the y values as exponents of ten: -6 becomes 0.000001.
    for (std::int32_t i = 0; i < n; ++i) m_y[i] = std::pow(10.0f, m_y[i]);
  }
  if (m_version < 2) {
    switch (t) {
      case kTechCv:
      case kTechLsv:
      case kTechTafel:
        p.m_peakShape = 1;
        p.m_segmentDisplay = 1;
        p.m_segmentFrom = 1;
        // The display range is set to the whole run, from segment 1 to the last.
        p.m_segmentTo = ClampToInt32(p.m_segments);
        break;
      case kTechScv: p.m_peakShape = p.m_polarographic ? 2 : 1; break;
      case kTechNpv:
      case kTechHmv: p.m_peakShape = 2; break;
      default: p.m_peakShape = 0; break;
    }
  }
}

// One sequence of calls serves both directions, so their order is the file layout. The result
// covers only the text at the end; a file that ends within the fixed part shows in io_.Short().
// m_flagWidth and m_indexWidth must be set before the call.
bool CDataFile::TransferSimBlock() {
  ExperimentParams& p = m_p;
  const int I = m_flagWidth, W = m_indexWidth;
  TransferInt(m_simInt1, I);
  TransferInt(m_simInt2, I);
  for (int k = 0; k < 4; ++k) {
    // Reserved places: whatever a file holds there is dropped, and resetting the variable after
    // each transfer makes the next write put out zeros.
    TransferInt(zeroInt_, I);
    zeroInt_ = 0;
  }
  for (auto& v : m_simIndex) TransferInt(v, W);
  for (int k = 0; k < 4; ++k) {
    TransferInt(zeroInt_, W);
    zeroInt_ = 0;
  }
  TransferFloat(m_simValue1);
  // Tested on both sides of the transfer: before it, so that a zero is not written, and after it,
  // so that a zero from a file is not used.
  if (p.simValue == 0) p.simValue = 1;
  TransferFloat(p.simValue);
  if (p.simValue == 0) p.simValue = 1;
  TransferFloat(m_simValue3);
  TransferFloat(m_simValue4);
  for (int k = 0; k < 14; ++k) {
    TransferFloat(m_simReactionA[k]);
    TransferFloat(m_simReactionB[k]);
    TransferFloat(m_simReactionC[k]);
  }
  for (int k = 0; k < 10; ++k) {
    TransferFloat(m_simSpeciesA[k]);
    TransferFloat(m_simSpeciesB[k]);
  }
  for (int k = 0; k < 20; ++k) {
    TransferFloat(zeroFloat_);
    zeroFloat_ = 0;
  }
  Transfer(m_simLabel, 10);   // the first 5 units of the label
  Transfer(m_simText, 112);   // the first 56 units of the text
  return TransferAnsi(m_mechanismText);
}

// Builds a present element record r from an old one s, both as raw bytes at fixed offsets; memcpy
// avoids reading numbers from unaligned addresses. The copies reach byte 216 of the old record and
// byte 276 of the new one, so the buffers must be at least that long and must not overlap.
void CDataFile::ConvertOldElement(const unsigned char* s, unsigned char* r) {
  auto geti = [](const unsigned char* b, int off) {
    std::int32_t v;
    std::memcpy(&v, b + off, 4);
    return v;
  };
  auto seti = [](unsigned char* b, int off, std::int32_t v) { std::memcpy(b + off, &v, 4); };
  auto setf = [](unsigned char* b, int off, float v) { std::memcpy(b + off, &v, 4); };
  auto copy4 = [&](int to, int from) { std::memcpy(r + to, s + from, 4); };
  std::memcpy(r, s, 11);
  copy4(12, 12);
  copy4(16, 16);
  copy4(20, 20);
  copy4(28, 24);
  copy4(32, 28);
  copy4(100, 32);
  copy4(104, 36);
  copy4(60, 40);
  copy4(80, 44);
  // The number at offset 12 decides how many entries the element uses: below 4 one, otherwise two,
  // and then the second entries at 64 and 84 start at 0.5.
  if (geti(r, 12) < 4) {
    seti(r, 24, 1);
  } else {
    seti(r, 24, 2);
    setf(r, 64, 0.5f);
    setf(r, 84, 0.5f);
  }
  for (int k = 52; k <= 56; ++k) r[k] = 1;
  seti(r, 48, 0);
  // Has to follow the defaults above, since it takes two of them back for this one type: byte 52
  // and the number at 48.
  if (r[10] == 'T') {
    r[52] = 0;
    seti(r, 48, 1);
  }
  // The new record has groups of five entries at 28, 60 and 80 (floats) and at 52 (bytes). Entries
  // 2 to 4 have no source in the old record and get defaults; j = 4 sets offsets 44, 76 and 96 and
  // byte 56.
  for (int j = 2; j <= 4; ++j) {
    setf(r, 28 + 4 * j, 0.0f);
    setf(r, 60 + 4 * j, 0.0f);
    setf(r, 80 + 4 * j, 0.0f);
    r[52 + j] = 1;
  }
  copy4(108, 48);
  std::memcpy(r + 112, s + 52, 80);
  copy4(192, 132);
  std::memcpy(r + 196, s + 136, 80);
}

// Returns false only for counts that the tables cannot hold. A file that ends early returns true,
// and the caller has to ask io_.Short().
bool CDataFile::TransferCircuit() {
  if (m_loading) {
    std::int32_t c = 0;
    Transfer(&c, 4);
    if (io_.Short()) return true;
    // Entries are numbered from 1 and entry 0 is not transferred, so the highest count allowed is
    // one below the table size.
    if (c < 0 || c >= kNodes) return false;
    m_circuitNodeCount = c;
    for (int k = 1; k <= c; ++k) Transfer(m_circuitNodes[k], kNodeBytes);
    std::uint32_t T = 0;
    Transfer(&T, 4);
    if (io_.Short()) return true;
    // One number carries both layout and count: 1012 means layout 1 with 12 elements, while 7
    // means the old layout 0 with 7 elements.
    const std::uint32_t layout = T / 1000, e = T - 1000 * layout;
    if (e >= static_cast<std::uint32_t>(kElements)) return false;
    m_circuitLayout = static_cast<std::int32_t>(layout);
    m_circuitElementCount = static_cast<std::int32_t>(e);
    if (layout == 0) {
      unsigned char old[kOldElementBytes];
      for (std::uint32_t k = 1; k <= e; ++k) {
        Transfer(old, kOldElementBytes);
        // Tested before the conversion, so a half-read buffer does not become an element.
        if (io_.Short()) return true;
        ConvertOldElement(old, m_circuitElements[k]);
      }
      m_circuitLayout = 1;
    } else if (layout == 1) {
      for (std::uint32_t k = 1; k <= e; ++k) Transfer(m_circuitElements[k], kElementBytes);
    }
    return true;
  }
  // The counts are limited first, since they are written to the file and also bound the loops over
  // the tables.
  std::int32_t c = std::clamp<std::int32_t>(m_circuitNodeCount, 0, kNodes - 1);
  std::int32_t e = std::clamp<std::int32_t>(m_circuitElementCount, 0, kElements - 1);
  Transfer(&c, 4);
  for (int k = 1; k <= c; ++k) Transfer(m_circuitNodes[k], kNodeBytes);
  // Elements are written in layout 1 whatever they were read from: 12 elements give 1012.
  std::int32_t T = e + 1000;
  Transfer(&T, 4);
  for (int k = 1; k <= e; ++k) Transfer(m_circuitElements[k], kElementBytes);
  return true;
}

// Works out the x values that the records do not carry, from the parameters and the point count.
// m_stepCount must be current, and the arrays must have room for the traces counted by
// RebuildTraces. Techniques without a case keep the x values they have.
void CDataFile::RebuildX() {
  if (!HasArrays()) return;
  ExperimentParams& p = m_p;
  const std::size_t n = static_cast<std::size_t>(m_pointCount);
  if (n == 0) return;
  float* x = m_x;
  const bool tr2 = p.m_secondChannel || p.m_auxRecord || p.m_qcmOn;
  const std::int32_t t = p.m_technique;
  double lo = Decimal(p.m_lowE), hi = Decimal(p.m_highE);
  int d = 0;
  // The same reflection as in FillSweep, used by the kTechSisecm case. It refers to lo, hi and d
  // themselves, so the limits and direction set in that case are the ones that apply.
  auto triangle = [&](double& v, double dx) {
    if (d == 0) {
      v = v - dx;
      if (v < lo) {
        v = 2 * lo - v;
        d = 1;
      }
    } else {
      v = v + dx;
      if (v > hi) {
        v = 2 * hi - v;
        d = 0;
      }
    }
  };
  switch (t) {
    case kTechCv:
    case kTechLsv:
    case kTechScv:
    case kTechTafel: {
      const Sweep s = SweepOf(p, n);
      // Only the description of the sweep is kept here. m_x has no rebuilt values until BuildX
      // runs; FillX can supply them to another buffer meanwhile.
      if (m_sweepXOnDemand) {
        pendingSweep_ = s, xPending_ = true;
        return;
      }
      FillSweep(s, x);
      Wrote(x, (s.tr2 ? 2 : 1) * n);
      return;
    }
    case kTechCa:
    case kTechCc:
    case kTechIt:
    case kTechBe:
    case kTechCp:
    case kTechPsa:
    case kTechDpa:
    case kTechDdpa:
    case kTechCpcr:
    case kTechPsc:
    case kTechOcpt:
    case kTechStep:
    case kTechQcm:
    case kTechSstep:
    case kTechIstep:
    case kTechIpad:
    case kTechSonic:
    case kTechEcn:
    case kTechSmpl:
    case kTechZccc:
    case kTechIchrg:
    case kTechDpv:
    case kTechNpv:
    case kTechSwv:
    case kTechAcv:
    case kTechShacv:
    case kTechHmv:
    case kTechDnpv:
    case kTechSecm:
    case kTechSpc:
    case kTechSwg:
    case kTechTpa:
    case kTechLvdt: {
      // The common case is a time axis that starts at 0 and advances by the sample interval; the
      // branches below replace start and step for other axes.
      double v = 0, dx = Decimal(p.m_si);
      if (t == kTechDpv || t == kTechNpv || t == kTechSwv || t == kTechAcv || t == kTechShacv || t == kTechHmv ||
          t == kTechDnpv || t == kTechSecm || t == kTechSpc || t == kTechSwg) {
        v = Decimal(p.m_initE);
        dx = Decimal(std::fabs(p.m_incrE));
        // This signed step matters for kTechSecm, kTechSpc and kTechSwg only. The voltammetries in
        // the same list go through next, which uses its own single-precision step.
        if (!(p.m_finalE > p.m_initE)) dx = -dx;
      } else if (t == kTechTpa) {
        if (p.m_incrE == 0) {
          v = 0;
          dx = Decimal(p.m_si);
        } else {
          // With an increment the axis starts at m_stepE[2]; the increment is added when the start
          // lies below m_finalE and subtracted otherwise.
          v = Decimal(p.m_stepE[2]);
          dx = Decimal(p.m_stepE[2] < p.m_finalE ? p.m_incrE : -p.m_incrE);
        }
      } else if (t == kTechLvdt) {
        dx = Decimal(p.m_period);
      }
      const int s = m_stepCount;
      // The voltammetries step from Init E as their acquisition does: point k at
      // Init E + (k + 1) x step in single precision, the last held to Final E, so the file gives
      // back the potentials the run recorded.
      const bool recorded = t == kTechDpv || t == kTechNpv || t == kTechSwv || t == kTechAcv || t == kTechShacv ||
                            t == kTechHmv || t == kTechDnpv;
      const bool up = !(p.m_finalE < p.m_initE);
      const float step = up ? std::fabs(p.m_incrE) : -std::fabs(p.m_incrE);
      // The chronometric runs time their points in single precision from the interval:
      // point k at (k + 1) x interval (the sampling scheme from 0), the rebuilt times the same.
      const bool timed = t == kTechCa || t == kTechCc || t == kTechIt || t == kTechBe || t == kTechCp ||
                         t == kTechPsa || t == kTechDpa || t == kTechDdpa || t == kTechCpcr || t == kTechOcpt ||
                         t == kTechStep || t == kTechIstep || t == kTechIpad || t == kTechEcn || t == kTechSmpl ||
                         t == kTechLvdt || (t == kTechTpa && p.m_incrE == 0);
      const float interval = t == kTechLvdt ? p.m_period : p.m_si;
      const std::size_t first = t == kTechSmpl ? 0 : 1;
      std::size_t at = 0;  // the point being rebuilt
      auto tick = [&](double v) -> double {
        if (!timed) return v + dx;
        // Computed from the index instead of summed, so rounding does not build up. With an
        // interval of 0.5, point 3 lies at 4 x 0.5 = 2.0, for kTechSmpl at 1.5.
        return static_cast<float>(at + first) * interval;
      };
      auto next = [&](double v, std::size_t i) -> double {
        if (!recorded) return tick(v);
        float e = p.m_initE + static_cast<float>(i + 1) * step;
        // Only the last point is held. From 0 in steps of 0.004, the fifth of five points would be
        // 0.02; with a final value of 0.018 it is stored as 0.018.
        if (i + 1 == n && (up ? e > p.m_finalE : e < p.m_finalE)) e = p.m_finalE;
        return e;
      };
      // Fitted SECM data copy the stored first x trace into the second.
      if (t == kTechPsc && p.m_sourceFit) Settle(x, n);
      for (std::size_t i = 0; i < n; ++i) {
        // tick reads the index from here, so it must be set before the switch.
        at = i;
        switch (t) {
          case kTechSwv:
          case kTechAcv:
          case kTechShacv:
            v = next(v, i);
            x[i] = x[n + i] = x[2 * n + i] = x[3 * n + i] = v;
            break;
          case kTechBe:
          case kTechLvdt:
          case kTechZccc:
            v = tick(v);
            x[i] = x[n + i] = v;
            break;
          case kTechDpa:
            v = tick(v);
            x[i] = v;
            if (p.m_dpaSecondTrace) x[n + i] = v;
            break;
          case kTechDdpa:
            v = tick(v);
            x[i] = x[n + i] = v;
            if (p.m_extendedTraces) x[2 * n + i] = x[3 * n + i] = v;
            break;
          case kTechPsc:
            // The records of a fit bring their own first x trace, so it is left as read.
            if (!p.m_sourceFit) {
              v = tick(v);
              x[i] = v;
            }
            if (p.m_secondChannel || ProbeScanStoresSecondTrace(p.m_secmMode)) x[n + i] = x[i];
            break;
          case kTechQcm:
          case kTechIchrg:
            v = tick(v);
            x[i] = v;
            break;
          case kTechSstep:
            // Leaves on the first pass, before x is changed, so there is nothing to report through
            // Wrote.
            if (s < 1 || s > 3) return;
            v = tick(v);
            x[i] = v;
            if (s >= 2) x[n + i] = v;
            if (s == 3) x[2 * n + i] = v;
            break;
          case kTechEcn:
            v = tick(v);
            x[i] = v;
            if (p.m_ecnMode == 2) x[n + i] = v;
            break;
          default:
            v = next(v, i);
            x[i] = v;
            if (tr2) x[n + i] = v;
            break;
        }
      }
      // The traces written above.
      switch (t) {
        // These lengths repeat, case by case, what the loop above has stored; a trace added there
        // has to be added here and in RebuildTraces.
        case kTechSwv:
        case kTechAcv:
        case kTechShacv: Wrote(x, 4 * n); break;
        case kTechBe:
        case kTechLvdt:
        case kTechZccc: Wrote(x, 2 * n); break;
        case kTechDpa: Wrote(x, (p.m_dpaSecondTrace ? 2 : 1) * n); break;
        case kTechDdpa: Wrote(x, (p.m_extendedTraces ? 4 : 2) * n); break;
        case kTechPsc:
          if (!p.m_sourceFit) Wrote(x, n);
          if (p.m_secondChannel || ProbeScanStoresSecondTrace(p.m_secmMode)) Wrote(x + n, n);
          break;
        case kTechQcm:
        case kTechIchrg: Wrote(x, n); break;
        case kTechSstep: Wrote(x, static_cast<std::size_t>(s) * n); break;
        case kTechEcn: Wrote(x, (p.m_ecnMode == 2 ? 2 : 1) * n); break;
        default: Wrote(x, (tr2 ? 2 : 1) * n); break;
      }
      return;
    }
    case kTechSsf: {
      // As the run made them: a sweep steps its potential from Init E by the interval in single
      // precision, a step counts its intervals from the step's start.
      int s = 0;
      std::int64_t j = 0;  // the point within its segment
      float e = p.m_stepE2[0];
      // In this case m_stepE2 holds the start of a sweep and m_stepTime2 its end, so an end below
      // the start means a downward sweep.
      bool down = p.m_stepTime2[0] < p.m_stepE2[0];
      for (std::size_t i = 0; i < n; ++i, ++j) {
        // segmentRows holds the row at which each segment ends, counted from the start of the
        // data. The loop steps over empty segments: with ends 100, 100 and 250, point 100 goes
        // straight from segment 0 to segment 2. The limit of 11 keeps later points in the last
        // segment.
        while (s < 11 && static_cast<std::int64_t>(i) >= p.segmentRows[s]) {
          ++s, j = 0;
          if (s % 2 == 0) e = p.m_stepE2[s / 2], down = p.m_stepTime2[s / 2] < p.m_stepE2[s / 2];
        }
        if (s % 2 == 0) {
          // Even segments are sweeps, odd ones are steps. The potential moves before it is stored,
          // so a sweep from 0 by 0.001 begins at 0.001; a step's times begin at one interval.
          e = down ? e - p.m_si : e + p.m_si;
          x[i] = e;
        } else {
          x[i] = static_cast<float>(j + 1) * p.m_runTime;
        }
      }
      Wrote(x, n);
      return;
    }
    case kTechSisecm: {
      // Direction 0 is a potential sweep and 1 a time axis; other values leave x alone. The sweep
      // also sets m_lowE and m_highE from its two ends, and its first point is the start itself,
      // because each value is stored before the step.
      if (p.m_scanDirection == 0) {
        double v = Decimal(p.m_stepE2[0]);
        const double dx = Decimal(p.m_dataInterval);
        if (p.m_stepTime2[0] < p.m_stepE2[0]) {
          p.m_highE = p.m_stepE2[0];
          p.m_lowE = p.m_stepTime2[0];
          d = 0;
        } else {
          p.m_lowE = p.m_stepE2[0];
          p.m_highE = p.m_stepTime2[0];
          d = 1;
        }
        lo = Decimal(p.m_lowE);
        hi = Decimal(p.m_highE);
        for (std::size_t i = 0; i < n; ++i) {
          x[i] = v;
          triangle(v, dx);
        }
        Wrote(x, n);
      } else if (p.m_scanDirection == 1) {
        double v = 0;
        const double dx = Decimal(p.m_stepTime[0]);
        for (std::size_t i = 0; i < n; ++i) {
          v = v + dx;
          x[i] = v;
        }
        Wrote(x, n);
      }
      return;
    }
    default:
      return;
  }
}

// Fills x for the extra points, from index n on, behind the first curve. It needs the final
// m_pointCount, and room for n + m values, as CheckCapacity tests.
void CDataFile::RebuildExtraX() {
  if (!HasArrays()) return;
  ExperimentParams& p = m_p;
  const std::int32_t m = m_extraPointCount;
  if (m <= 0) return;
  const std::size_t n = static_cast<std::size_t>(m_pointCount), end = n + static_cast<std::size_t>(m);
  float* x = m_x;
  const std::int32_t t = p.m_technique;
  if (t == kTechCp || t == kTechIchrg) {
    // As the run times them: hold point k at (k + 1) x its interval, in single precision.
    for (std::size_t i = n; i < end; ++i) x[i] = static_cast<float>(i - n + 1) * p.extraInterval;
    Wrote(x + n, end - n);
  } else if (t == kTechSisecm) {
    // The counterpart of the kTechSisecm case in RebuildX, with entry 1 of the step arrays in
    // place of entry 0, and with m_smplChannel choosing between sweep and time axis.
    if (p.m_smplChannel == 0) {
      double v = Decimal(p.m_stepE2[1]);
      const double dx = Decimal(p.m_sampleWidth);
      double lo, hi;
      int d;
      if (p.m_stepTime2[1] < p.m_stepE2[1]) {
        hi = Decimal(p.m_stepE2[1]);
        lo = Decimal(p.m_stepTime2[1]);
        d = 0;
      } else {
        lo = Decimal(p.m_stepE2[1]);
        hi = Decimal(p.m_stepTime2[1]);
        d = 1;
      }
      // These are the same two parameters that RebuildX sets for the first curve, so the later of
      // the two calls leaves its limits in them.
      p.m_lowE = lo;
      p.m_highE = hi;
      for (std::size_t i = n; i < end; ++i) {
        x[i] = v;
        if (d == 0) {
          v = v - dx;
          if (v < lo) {
            v = 2 * lo - v;
            d = 1;
          }
        } else {
          v = v + dx;
          if (v > hi) {
            v = 2 * hi - v;
            d = 0;
          }
        }
      }
      Wrote(x + n, end - n);
    } else if (p.m_smplChannel == 1) {
      double v = 0;
      // Times run from one interval on: with 0.5 the first extra points lie at 0.5, 1.0 and 1.5.
      const double dx = Decimal(p.m_stepTime[1]);
      for (std::size_t i = n; i < end; ++i) {
        v = v + dx;
        x[i] = v;
      }
      Wrote(x + n, end - n);
    }
  }
}
