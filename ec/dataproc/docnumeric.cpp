/*
 * Turns plain values and arrays into the index ranges, smoothed data, roots and baseline proposals
 * that a document needs. The functions keep no state between calls; the record of the last
 * baseline proposal belongs to the caller. SmoothRanges chooses ranges by technique, with
 * StepRange cutting out single steps, and SmoothDataArray then runs them through one CDataProc in
 * list order, so both must assume the same layout of blocks of n points laid end to end. The two
 * equation solvers narrow an interval by halving, and AutoBaselineRanges works directly on the
 * curve by counting neighbours.
 */
#include "dataproc/docnumeric.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/techname.h"
#include "dataproc/dataproc.h"

// A NaN rate fails both comparisons and comes back unchanged.
float ClampScanRate(std::int32_t technique, float scanRate) {
  if (technique != kTechCv && technique != kTechLsv) return scanRate;
  if (scanRate < 1e-6f) return 1e-6f;
  if (scanRate > 10000.0f) return 10000.0f;
  return scanRate;
}

// Steps count from 1 and the end is exclusive: steps 2 to 3 of 100 points give [100, 300), or
// [100, 250) when only 250 points exist. The products are formed in 64 bits so that they cannot
// overflow before the cap.
IndexRange StepRange(std::int32_t first, std::int32_t last, std::int32_t pointsPerStep, std::int32_t pointCount) {
  const std::int64_t a = static_cast<std::int64_t>(first - 1) * pointsPerStep;
  const std::int64_t b = static_cast<std::int64_t>(last) * pointsPerStep;
  return {static_cast<std::int32_t>(std::min<std::int64_t>(a, pointCount)),
          static_cast<std::int32_t>(std::min<std::int64_t>(b, pointCount))};
}

std::vector<IndexRange> SmoothRanges(const SmoothLayout& l) {
  std::vector<IndexRange> r;
  const std::int32_t n = l.pointCount;
  auto segments = [&](int passes) {
    if (!l.segmentRange) return;
    // The count is a float compared without rounding, so 2.5 gives segments 1 and 2.
    for (std::int32_t s = 1; static_cast<float>(s) <= l.segmentCount; ++s) {
      const IndexRange seg = l.segmentRange(s);
      // Segments past the points (a run cut short, a count no data fill) hold nothing.
      if (s > 1 && seg.start >= n) break;
      // The passes of one segment stand next to each other, so the second smooths the output of
      // the first before the next segment starts.
      for (int p = 0; p < passes; ++p) r.push_back(seg);
    }
  };
  switch (l.technique) {
    case kTechCv:
    case kTechLsv:
    case kTechScv:
      if (l.scanReversed)
        r.push_back({0, l.displayEnd});
      else
        segments(2);
      break;
    case kTechTafel: segments(1); break;
    case kTechCa:
    case kTechCc: {
      // The small addend keeps a count stored just below a whole number, such as 2.9999, from
      // being truncated to 2.
      const auto steps = static_cast<std::int32_t>(l.segmentCount + 0.001f);
      for (std::int32_t s = 1; s <= steps; ++s) {
        const IndexRange step = StepRange(s, s, l.pointsPerStep, n);
        if (s > 1 && step.start >= n) break;  // steps past the points hold nothing
        r.push_back(step);
      }
      if (l.secondChannel) r.push_back({n, 2 * n});
      break;
    }
    case kTechSwv:
    case kTechAcv:
    case kTechShacv: r.insert(r.end(), {{0, n}, {n, 2 * n}, {2 * n, 3 * n}}); break;
    case kTechImp:
    case kTechImpt:
    case kTechImpe: r.insert(r.end(), {{0, n}, {n, 2 * n}}); break;
    case kTechPac:
    case kTechPsc:
      r.push_back({0, n});
      if (l.secondChannel) r.push_back({n, 2 * n});
      break;
    case kTechSsf: {
      std::int32_t from = 0;
      for (int k = 0; k < 12; ++k) {
        const std::int32_t to = l.stepEnds[k];
        // Steps of three points or fewer are left out, but the start still moves on: ends 10, 12,
        // 20 give [0, 10) and [12, 20). Trailing zero ends add nothing, as their length is never
        // positive.
        if (to - from > 3) r.push_back({from, to});
        from = to;
      }
      break;
    }
    case kTechSstep: {
      // Only the number of positive entries matters, not which ones they are: 0.1, 0, 0.2 gives
      // two blocks.
      const int above = (l.stepTable[0] > 0) + (l.stepTable[1] > 0) + (l.stepTable[2] > 0);
      r.push_back({0, n});
      if (above >= 2) r.push_back({n, 2 * n});
      if (above == 3) r.push_back({2 * n, 3 * n});
      break;
    }
    case kTechSisecm: r.insert(r.end(), {{0, n}, {n, n + l.secondBlockPoints}}); break;
    default:
      r.push_back({0, n});
      break;
  }
  return r;
}

bool SmoothDataArray(const SmoothSettings& s, const std::vector<IndexRange>& ranges, const float* data,
                     float* processed, std::int32_t count) {
  // An empty array counts as success, and nothing is written.
  if (count <= 0) return true;
  CDataProc engine(count);
  if (!engine.Ok()) return false;
  engine.m_technique = s.technique;
  engine.m_smoothMode = s.mode;
  engine.m_smoothPoints = s.points;
  engine.m_sampleInterval = s.sampleInterval;
  engine.m_cutoffFrequency = s.cutoff;
  engine.m_scanRate = s.scanRate;
  std::memcpy(engine.m_y, data, static_cast<size_t>(count) * sizeof(float));
  // A range that does not fit is skipped whole, not clipped. Its points still reach the output,
  // unsmoothed unless another range covers them.
  for (const IndexRange& r : ranges)
    if (r.start >= 0 && r.end <= count && r.start < r.end) engine.Smooth(r.start, r.end);
  std::memcpy(processed, engine.m_y, static_cast<size_t>(count) * sizeof(float));
  return true;
}

float InvertWorkingCurve(float r) {
  r = std::fabs(r);
  // Sixteen halving steps from 4 sum to just under 8, so x stays strictly between 0 and 16 and the
  // divisions by x hold. Values beyond the curves end close to one of these limits.
  float x = 8.0f, step = 4.0f;
  while (step > 1e-4f) {
    // The first curve rises with x and the second falls, which is why the two branches step in
    // opposite directions.
    if (r <= 1.0f) {
      const float g = 1.0f / (0.6553f * std::exp(-2.4035f / x) + 1.5151f / x + 0.2920f);
      x += r < g ? -step : step;
    } else {
      const float h = 0.3315f * std::exp(-1.0672f / x) + 0.78377f / x + 0.68f;
      x += r <= h ? step : -step;
    }
    step /= 2;
  }
  return x;
}

namespace {

constexpr double kTiny = 1e-38, kHuge = 1e38;
bool Zero(double v) { return std::fabs(v) <= kTiny; }
double Limited(double v) {
  if (std::isnan(v)) return v;
  return std::clamp(v, -kHuge, kHuge);
}

}  // namespace

int SolveReciprocalExp(double a, double b, double c, double d, double roots[3], double residuals[3]) {
  for (int k = 0; k < 3; ++k) roots[k] = 0, residuals[k] = kTiny;
  if (Zero(b - d)) return 0;
  if (Zero(a) && Zero(b)) return 1;
  if (Zero(a) && Zero(c)) return 2;
  if (Zero(a)) {
    if (d * b < kTiny) return 3;
    roots[0] = Limited(-c / std::log(d / b));
    return 11;
  }
  if (Zero(b)) {
    // D cannot be 0 here, because B is negligible and B - D was found not to be.
    roots[0] = Limited(a / d);
    return 12;
  }
  if (Zero(c)) {
    roots[0] = Limited(a / (d - b));
    return 13;
  }
  auto f = [&](double x) { return a / x + b * std::exp(-c / x) - d; };
  // The stationary point divides the line (without the neighbourhood of 0) into up to three
  // intervals with at most one root each.
  std::vector<double> cuts = {-kHuge, -kTiny, kTiny, kHuge};
  int found = 0;
  // The slope of f vanishes where e^(-C/x) equals A/(BC). The logarithm needs a positive quotient,
  // and 1 would make it zero. With A 1, B 1 and C 2 the quotient is 0.5 and the point is -2/ln
  // 0.5, about 2.885.
  const double q = a / (b * c);
  if (q > 0 && q != 1) {
    const double xs = -c / std::log(q);
    // Keeping the point out of the neighbourhood of 0 leaves -kTiny and kTiny adjacent in the
    // sorted cuts, which the equality test in the loop relies on.
    if (std::fabs(xs) > kTiny && std::fabs(xs) < kHuge) {
      cuts.insert(std::upper_bound(cuts.begin(), cuts.end(), xs), xs);
      // A curve that only touches zero here has no sign change, so bisection alone would miss this
      // root.
      if (Zero(f(xs))) roots[found++] = xs;
    }
  }
  for (size_t k = 0; k + 1 < cuts.size() && found < 3; ++k) {
    double lo = cuts[k], hi = cuts[k + 1];
    if (lo == -kTiny && hi == kTiny) continue;  // the excluded neighbourhood of 0
    double flo = f(lo), fhi = f(hi);
    if (std::isnan(flo) || std::isnan(fhi) || (flo > 0) == (fhi > 0)) continue;  // no sign change
    double x = 0.5 * (lo + hi);
    for (int n = 0; n < 1000; ++n) {
      x = 0.5 * (lo + hi);
      const double fx = f(x);
      if (std::fabs(fx) <= kTiny) break;
      const double slope = std::fabs((fhi - flo) / (hi - lo));
      // On a steep crossing, neighbouring doubles may step over kTiny, so a small remainder is
      // accepted and reported.
      if (std::fabs(fx) <= 1e-14 && slope > 4) {
        residuals[found] = fx;
        break;
      }
      if (x <= lo || x >= hi) break;  // the bracket has collapsed
      if ((fx > 0) == (flo > 0)) lo = x, flo = fx;
      else hi = x, fhi = fx;
    }
    if (x == roots[0] && found > 0) continue;  // the stationary root again
    roots[found++] = Limited(x);
  }
  return 20;
}

namespace {

// Cuts toward zero, so 0.1239 becomes 0.123 and -0.1239 becomes -0.123.
float Thousandth(float v) { return std::trunc(1000.0f * v) / 1000.0f; }

}  // namespace

int AutoBaselineRanges(const float* x, const float* y, std::int32_t n, float sampleInterval,
                       float lastProposal[10], float ranges[10], bool& changed) {
  changed = false;
  if (n < 1) return 0;
  if (x[0] == x[n - 1]) return 0;
  const bool rising = x[0] < x[n - 1];
  std::int32_t top = 0;
  for (std::int32_t i = 1; i < n; ++i)
    if (std::fabs(y[i]) > std::fabs(y[top])) top = i;
  const bool positive = y[top] > 0.0f;

  std::vector<float> peaks, bases;
  constexpr size_t kMaxBases = 200;  // further candidates are not kept
  std::int32_t lastPeak = -1000;
  // The point itself is counted because equality passes, so a flat stretch yields bases but no
  // peaks.
  auto baseTest = [&](std::int32_t i, int w, int threshold) {
    int count = 0;
    for (std::int32_t j = i - w; j < i + w; ++j) count += positive ? (y[j] >= y[i]) : (y[j] <= y[i]);
    if (count > threshold && bases.size() < kMaxBases) bases.push_back(Thousandth(x[i]));
  };
  // With 32 points or fewer this loop never runs, no peak is found and the function returns 0.
  for (std::int32_t i = 16; i < n - 16; ++i) {
    int count = 0;
    for (std::int32_t j = i - 16; j < i + 16; ++j) count += positive ? (y[j] < y[i]) : (y[j] > y[i]);
    if (count > 25) {
      // Qualifying points at most two indices apart form one peak, placed at the last of them:
      // 100, 101 and 103 leave only the abscissa of 103.
      if (peaks.empty() || i - lastPeak > 2)
        peaks.push_back(Thousandth(x[i]));
      else
        peaks.back() = Thousandth(x[i]);
      lastPeak = i;
      if (peaks.size() >= 20) return 0;
    }
    baseTest(i, 16, 25);
  }
  // The narrower window reaches closer to the end of the data. Points already covered by the main
  // loop are tested again, so an abscissa can be stored twice.
  for (std::int32_t i = std::max(n - 32, 8); i < n - 8; ++i) baseTest(i, 8, 12);
  if (peaks.empty() || bases.empty()) return 0;

  std::vector<std::pair<float, float>> found;
  for (size_t k = 1; k < bases.size(); ++k) {
    const float gap = bases[k] - bases[k - 1];
    if (!(rising ? gap > 2 * sampleInterval : gap < 2 * sampleInterval)) continue;
    const float lo = std::min(bases[k - 1], bases[k]), hi = std::max(bases[k - 1], bases[k]);
    const bool holdsPeak = std::any_of(peaks.begin(), peaks.end(), [&](float p) { return p >= lo && p <= hi; });
    if (!holdsPeak) continue;
    if (found.size() == 9) return 0;
    found.emplace_back(bases[k - 1], bases[k]);
  }
  const float p0 = peaks[0];
  const std::pair<float, float> first = found.empty() ? std::pair<float, float>{0.0f, 0.0f} : found[0];
  const bool outside = rising ? (p0 < first.first || p0 > first.second) : (p0 > first.first || p0 < first.second);
  // A first peak not covered by the first range gets its own, from half to one and a half times
  // its abscissa: 0.4 gives 0.2 to 0.6. With no range found, the 0 to 0 placeholder makes this
  // happen for any nonzero peak.
  if (outside) found.insert(found.begin(), {p0 / 2, p0 + p0 / 2});

  float values[10] = {};
  for (size_t k = 0; k < found.size() && k < 5; ++k) {
    values[2 * k] = found[k].first;
    values[2 * k + 1] = found[k].second;
  }
  // All ten values are compared and stored, so unused pairs become zero and a proposal with fewer
  // ranges also counts as changed.
  for (int k = 0; k < 10; ++k) {
    if (std::fabs(values[k] - lastProposal[k]) > 1e-6f) changed = true;
    lastProposal[k] = values[k];
    ranges[k] = values[k];
  }
  return 1;
}
