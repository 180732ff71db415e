// The results section of a listing: peaks of each segment or pass, the
// straight-line fits of chronoamperometry and chronocoulometry, and the totals
// of bulk electrolysis, computed afresh from the listed data.
#include <algorithm>
#include <cmath>

#include "base/techname.h"
#include "datafile/listdata.h"
#include "dataproc/dataproc.h"
#include "platform/text.h"
#include "setup/peaksearch.h"

namespace {

// Truncates toward zero; values outside the int range (or not numbers) saturate.
std::int32_t Trunc(double v) {
  // NaN is the one value unequal to itself. It becomes 0 here because std::clamp would hand it
  // through and converting it to an integer is undefined. The bound of 2.0e9 lies just inside the
  // int32 range.
  if (!(v == v)) return 0;
  return static_cast<std::int32_t>(std::clamp(v, -2.0e9, 2.0e9));
}

// Techniques whose peaks are searched on the time axis of the first derivative.
bool TimePeaks(std::int32_t t, const ExperimentParams& p) {
  return t == kTechIt || t == kTechDpa || t == kTechDdpa || t == kTechIpad || (t == kTechTpa && p.m_incrE == 0.0f);
}

}  // namespace

// Prints what the latest search left in e, so the caller must run SearchPeaks or
// SearchDerivativePeaks, or zero the count, before each call. The report switches pick the lines
// and the peak shape picks their captions.
void CListData::WritePeakList(const CDataProc& e, bool areaByScanRate) {
  const ExperimentParams& p = m_p;
  const std::int32_t t = p.m_technique;
  // With no peaks a blank line is still written, which keeps the title of this pass apart from the
  // next one.
  if (e.m_peakCount <= 0) {
    EmptyLine();
    return;
  }
  // The count is capped at the table size, so k stays inside the peak arrays even if the search
  // counted more peaks than they hold.
  const int count = std::min<int>(e.m_peakCount, CDataProc::kPeakTableSize);
  for (int k = 0; k < count; ++k) {
    const float height = e.m_peakHeight[k];
    // An entry of zero height is dropped whole, including its closing blank line.
    if (height == 0.0f) continue;
    if (p.m_peakShape == kPeakGaussian || p.m_peakShape == kPeakDiffusive) {
      if (m_reportPeakPotential) {
        m_line.clear();
        if (TimePeaks(t, p))
          platform::AppendFormat(m_line, "tp = %.2fs", static_cast<double>(e.m_peakX[k]));
        else
          platform::AppendFormat(m_line, "Ep = %.3fV", static_cast<double>(e.m_peakX[k]));
        EmitLine();
      }
      if (m_reportHalfPeak) {
        m_line.clear(), platform::AppendFormat(m_line, "Eh = %.3fV", static_cast<double>(e.m_peakHalfX[k])), EmitLine();
        if (p.m_peakShape == kPeakGaussian) {
          m_line.clear();
          platform::AppendFormat(m_line, "Ehw = %.3fV", static_cast<double>(e.m_peakHalfWidth[k]));
          EmitLine();
        }
      }
      if (m_reportPeakCurrent) {
        m_line = "ip = ";
        // FormatExponent returns a text that is valid until the next call, so it is appended to
        // m_line at once.
        m_line += FormatExponent(height, 3);
        m_line += "A";
        EmitLine();
      }
      if (m_reportPeakArea) {
        m_line = p.m_peakShape == kPeakGaussian ? "Ap = " : "Ah = ";
        // An area over potential is in volt-amperes; dividing by the scan rate in V/s turns it
        // into charge. For example, 2e-6 VA at 0.1 V/s gives 2e-5 C.
        if (areaByScanRate) {
          m_line += FormatExponent(e.m_peakArea[k] / p.m_scanRate, 3);
          m_line += "C";
        } else {
          m_line += FormatExponent(e.m_peakArea[k], 3);
          m_line += "VA";
        }
        EmitLine();
      }
      EmptyLine();
    } else {
      if (m_reportPeakPotential) {
        m_line.clear(), platform::AppendFormat(m_line, "Ew = %.3fV", static_cast<double>(e.m_peakX[k])), EmitLine();
      }
      if (m_reportPeakCurrent) {
        m_line = "iw = ";
        m_line += FormatExponent(height, 3);
        m_line += "A";
        EmitLine();
      }
      EmptyLine();
    }
  }
}

void CListData::WriteResults() {
  ExperimentParams& p = m_p;
  const std::int32_t t = p.m_technique;
  if (m_x.empty() || m_y.empty()) return;
  // N is the point count limited to what both arrays hold: 1200 points with arrays of 1000 entries
  // give N = 1000, and a negative count gives 0. cap stays the limit for the further traces stored
  // behind the first N entries.
  const std::int64_t cap = static_cast<std::int64_t>(std::min(m_x.size(), m_y.size()));
  const std::int32_t N = static_cast<std::int32_t>(std::clamp<std::int64_t>(m_pointCount, 0, cap));
  // A sweep reversed during its run has no segments to search, as in the view.
  if (N < 5 || p.m_procFourierSpectra || ScanReversedData(p)) return;
  // These file layouts leave the results out. The dialog text still gets them, since FileMode() is
  // false there.
  if (FileMode() && ((m_digiSimFormat && (t == kTechCv || t == kTechLsv)) ||
                     (m_threeColumnImpedance && (t == kTechImp || t == kTechImpt || t == kTechImpe))))
    return;
  switch (t) {
    case kTechTafel:
    case kTechImp:
    case kTechCp:
    case kTechPsa:
    case kTechImpt:
    case kTechCpcr:
    case kTechSecm:
    case kTechPac:
    case kTechPsc:
    case kTechOcpt:
    case kTechImpe:
    case kTechStep:
    case kTechQcm:
    case kTechIstep:
    case kTechSpc:
    case kTechEcn:
    case kTechIchrg: return;
    default: break;
  }

  // The engine is made for N points, so every index written to e.m_x and e.m_y below has to stay
  // under N. The ranges are clamped for that reason.
  CDataProc e(N);
  if (!e.Ok()) return;
  SetPeakSearch(e, p, m_cathodicPositive);
  const std::int32_t keepFirst = m_firstIndex, keepLast = m_lastIndex;

  const float* X = m_x.data();
  const float* Y = m_y.data();
  // Reads past the arrays give 0. The offsets N + i, 2N - 1 and 3N - 1 - i used below may point
  // beyond the stored data.
  auto Ycap = [&](std::int64_t k) { return k >= 0 && k < cap ? Y[k] : 0.0f; };
  auto Xcap = [&](std::int64_t k) { return k >= 0 && k < cap ? X[k] : 0.0f; };
  const float SI = p.m_si;
  const float span = p.m_highE - p.m_lowE;
  const bool sweepArea = t == kTechCv || t == kTechLsv || TimePeaks(t, p);

  // Range of a cyclic voltammetry segment; `extra` adds the two 0.1 allowances of the main trace.
  auto cvSegment = [&](std::int32_t s, bool extra, std::int32_t& a, std::int32_t& b) {
    // Points from the initial potential to the first vertex: down to m_lowE for polarity 0,
    // otherwise up to m_highE. With m_initE 0, limits -0.5 and 0.5, SI 0.001 and extra set, first
    // is 500.1; segment 1 is then 0 to 500 and segment 2 is 500 to 1500, end excluded. The small
    // allowances keep a quotient such as 499.9999 from being cut to 499.
    const float first = (p.m_initPolarity == 0.0f ? (p.m_initE - p.m_lowE) / SI : (p.m_highE - p.m_initE) / SI) +
                        (extra ? 0.1f : 0.0f);
    if (s == 1) {
      a = 0;
      b = Trunc(extra ? first + 0.1f : first);
    } else {
      a = Trunc(static_cast<float>(s - 2) * span / SI + first + 0.001f);
      b = Trunc(static_cast<float>(s - 1) * span / SI + first + 0.001f);
    }
    // Clamping a before b keeps 0 <= a <= b <= N, so a segment beyond the data becomes an empty
    // range.
    a = std::clamp(a, 0, N);
    b = std::clamp(b, a, N);
  };

  std::int32_t passes = 1;
  if (t == kTechCv) passes = std::max(1, Trunc(p.m_segments));
  if (t == kTechSwv) passes = 3;
  for (std::int32_t pass = 0; pass < passes; ++pass) {
    std::int32_t a = 0, b = N;
    if (t == kTechCv) {
      const std::int32_t s = pass + 1;
      cvSegment(s, true, a, b);
      // Segments past the recorded data (a stopped run) have nothing to list.
      if (s > 1 && a >= N) break;
      const float dir = p.m_initPolarity;
      // The sweep direction turns at each segment, so odd segments take the initial polarity and
      // even ones its complement.
      e.m_peakPolarity = s % 2 == 1 ? dir : 1.0f - dir;
    } else if (t == kTechSwv) {
      // The shape is set in both places because the engine has its own copy while WritePeakList
      // picks its captions from m_p.
      if (pass >= 1) p.m_peakShape = 1, e.m_peakShape = 1;
      if (pass == 2) e.m_peakPolarity = 1.0f - p.m_initPolarity;
    } else {
      a = std::clamp(m_firstIndex, 0, N);
      b = std::clamp(m_lastIndex, a, N);
      if ((t == kTechAcv || t == kTechShacv) && p.m_segmentDisplay == 0) e.m_peakPolarity = 0;
    }

    // Engine input.
    const std::int32_t K = std::max(0, p.m_pointsPerStep);
    const bool twoSteps = p.m_segments > 1.1f;
    switch (t) {
      case kTechCa:
      case kTechCc: {
        // The doubled count is formed in 64 bits, as 2 * K could overflow an int32 before the
        // limit to N applies.
        const std::int32_t k1 = std::min(K, N), k2 = twoSteps ? static_cast<std::int32_t>(std::min<std::int64_t>(2LL * K, N)) : k1;
        const float tk = K > 0 ? Xcap(K - 1) : 0.0f, yk = K > 0 ? Ycap(K - 1) : 0.0f;
        for (std::int32_t i = 0; i < k1; ++i) {
          // Current is fitted against 1/sqrt(t) and charge against sqrt(t), the axes on which a
          // diffusion-controlled step gives a straight line.
          e.m_x[i] = t == kTechCa ? 1.0f / std::sqrt(X[i]) : std::sqrt(X[i]);
          e.m_y[i] = Y[i];
        }
        for (std::int32_t i = k1; i < k2; ++i) {
          if (t == kTechCa) {
            // The second step is plotted against a time function that allows for the first, with
            // tk the time of the last point of step one. For tk = 1 and t = 1.25 this gives 2 -
            // 0.894 = 1.106, and the charge form below gives 1 + 0.5 - 1.118 = 0.382.
            e.m_x[i] = 1.0f / std::sqrt(X[i] - tk) - 1.0f / std::sqrt(X[i]);
            e.m_y[i] = Y[i];
          } else {
            e.m_x[i] = std::sqrt(tk) + std::sqrt(X[i] - tk) - std::sqrt(X[i]);
            // Charge of the second step is counted from the value reached at the end of the first.
            e.m_y[i] = Y[i] - yk;
          }
        }
        break;
      }
      case kTechSwv:
        for (std::int32_t i = 0; i < N; ++i) {
          if (pass == 0) e.m_x[i] = X[i], e.m_y[i] = Y[i];
          else if (pass == 1) e.m_x[i] = X[i], e.m_y[i] = Ycap(static_cast<std::int64_t>(N) + i);
          else e.m_x[i] = X[N - 1 - i], e.m_y[i] = Ycap(3LL * N - 1 - i);
        }
        break;
      case kTechDpa:  // the difference forward - reverse, as the view plots it
        for (std::int32_t i = a; i < b; ++i) e.m_x[i] = X[i], e.m_y[i] = Y[i] - Ycap(static_cast<std::int64_t>(N) + i);
        break;
      case kTechShacv:
      case kTechBe:
      case kTechQcm:
      case kTechLvdt:
      case kTechZccc: break;
      default:
        for (std::int32_t i = a; i < b; ++i) e.m_x[i] = X[i], e.m_y[i] = Y[i];
        break;
    }

    // Evaluation.
    struct Fit { float slope, intercept, correlation; };
    Fit fits[2] = {};
    int fitCount = 0;
    if (t == kTechCa || t == kTechCc) {
      // The first fifth of each step is left out of its fit. With K = 1000 the fits start at
      // points 200 and 1200.
      const std::int32_t skip = Trunc(2.0 * K / 10);
      e.LinearRegression(skip, std::min(K, N));
      // The results are copied out at once because the second regression uses the same engine
      // fields.
      fits[fitCount++] = {e.m_slope, e.m_intercept, e.m_correlation};
      if (twoSteps) {
        e.LinearRegression(skip + K, static_cast<std::int32_t>(std::min<std::int64_t>(2LL * K, N)));
        fits[fitCount++] = {e.m_slope, e.m_intercept, e.m_correlation};
      }
    } else if (TimePeaks(t, p)) {
      e.SearchDerivativePeaks(a, b);
    } else if (t == kTechShacv || t == kTechBe || t == kTechQcm || t == kTechLvdt || t == kTechZccc) {
      e.m_peakCount = 0;
    } else {
      e.SearchPeaks(a, b);
    }

    // Title and output of the pass.
    if (t == kTechCv) {
      m_line.clear(), platform::AppendFormat(m_line, "Segment %d:", pass + 1), EmitLine();
    } else if (t == kTechSwv) {
      static const char* const kTitles[] = {"Difference:", "Forward:", "Reverse:"};
      Line(kTitles[pass]);
    }
    if (t == kTechCa || t == kTechCc) {
      const int shown = p.m_segments >= 1.999f ? fitCount : 1;
      for (int f = 0; f < shown; ++f) {
        Line(f == 0 ? "Forward:" : "Reverse:");
        m_line = "Slp = ", m_line += FormatExponent(fits[f].slope, 3), EmitLine();
        m_line = "Int = ", m_line += FormatExponent(fits[f].intercept, 3), EmitLine();
        m_line.clear(), platform::AppendFormat(m_line, "Cor = %.5f", static_cast<double>(fits[f].correlation)), EmitLine();
        EmptyLine();
      }
    } else if (t == kTechBe) {
      m_line = "Total Q = ", m_line += FormatExponent(Y[N - 1], 4), m_line += "C", EmitLine();
      // Practically no hold time means the final current is read from the second trace, whose last
      // point is at 2N - 1; otherwise the stored paramValue3 is printed.
      if (p.m_holdTime < 1e-5f) {
        m_line = "End i = ", m_line += FormatExponent(Ycap(2LL * N - 1), 4);
      } else {
        m_line = "Residue i = ", m_line += FormatExponent(p.paramValue3, 4);
      }
      m_line += "A";
      EmitLine();
      EmptyLine();
    } else {
      WritePeakList(e, sweepArea);
    }
  }

  // The second current of a cyclic voltammogram.
  if (t == kTechCv && p.m_secondChannel) {
    Line("Current 2:");
    EmptyLine();
    const std::int32_t segs = std::max(0, Trunc(p.m_segments));
    for (std::int32_t s = 1; s <= segs; ++s) {
      std::int32_t a = 0, b = 0;
      cvSegment(s, false, a, b);
      if (s > 1 && a >= N) break;
      // The second channel lies N entries further on in both arrays but is copied to index i, so
      // the segment ranges of the first trace apply unchanged.
      for (std::int32_t i = a; i < b; ++i)
        e.m_x[i] = Xcap(static_cast<std::int64_t>(N) + i), e.m_y[i] = Ycap(static_cast<std::int64_t>(N) + i);
      e.m_peakPolarity = s % 2 == 1 ? p.m_initPolarity : 1.0f - p.m_initPolarity;
      e.SearchPeaks(a, b);
      m_line.clear(), platform::AppendFormat(m_line, "Segment %d:", s), EmitLine();
      WritePeakList(e, true);
    }
  }
  m_firstIndex = keepFirst, m_lastIndex = keepLast;
}
