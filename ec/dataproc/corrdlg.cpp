/*
 * Finds the corrosion current and rate from a curve of potentials (x_) against currents (y_),
 * which SetData must supply first. The potential extremes and the segment's index range are set
 * before any window or line fit, since both depend on them. Calculate fits log10 of the current in
 * a cathodic and an anodic window, and the current itself around the equilibrium potential, and
 * combines the lines. OnFit searches for window positions where the two log lines meet at that
 * potential, shows them and hands over to Calculate. OnOK closes the dialog only after a
 * successful Calculate.
 */
#include "dataproc/corrdlg.h"

#include <algorithm>
#include <cmath>

#include "dataproc/dataproc.h"
#include "platform/text.h"
#include "platform/ui.h"

using namespace platform;

namespace {
constexpr float kF = 96484.0f;  // Faraday constant, C/mol
}  // namespace

const TableDialogDef& CCorr::Def() {
  using D = CCorr;
  // m_segment holds the zero-based list index: the entry "2" is stored as 1.
  static const TableDialogDef d{
      387,
      "Corrosion Rate Calculation",
      {
          ComboRow(kIdSegment, "Data Segment:", {"1", "2"}, Of(&D::m_segment)),
          FloatRow(kIdEeq, "Equilibrium Potential (V):", Of(&D::m_eeq), -10, 10),
          FloatRow(kIdRange, "Tafel Slope E Range:", Of(&D::m_range), 0.02, 0.15),
          GroupRow("Cathodic Tafel Slope Potential Range"),
          FloatRow(kIdCathFrom, "From (V):", Of(&D::m_cathFrom), -10, 10),
          FloatRow(kIdCathTo, "to", Of(&D::m_cathTo), -10, 10),
          GroupRow("Anodic Tafel Slope Potential Range"),
          FloatRow(kIdAnoFrom, "From (V):", Of(&D::m_anoFrom), -10, 10),
          FloatRow(kIdAnoTo, "to", Of(&D::m_anoTo), -10, 10),
          GroupRow("Electrode Property"),
          FloatRow(kIdArea, "Area (cm^2):", Of(&D::m_area), 0, 10000),
          FloatRow(kIdFormulaWeight, "Formular Weight:", Of(&D::m_formulaWeight), 0, 1e6),
          FloatRow(kIdElectrons, "No of Electrons:", Of(&D::m_electrons), 0, 5),
          FloatRow(kIdDensity, "Density (g/cm^3):", Of(&D::m_density), 0, 22),
          GroupRow("Exchange Current Fitting"),
          CheckRow(kIdFixCathodic, "Fix Cathodic E Range", Of(&D::m_fixCathodic)),
          CheckRow(kIdFixAnodic, "Fix Anodic E Range", Of(&D::m_fixAnodic)),
          ButtonRow(kIdFit, "Fit"),
          GroupRow("Results"),
          FloatRow(kIdCathSlope, "Cathodic Tafel Slope:", Of(&D::m_cathSlope)).Disabled(),
          FloatRow(kIdAnoSlope, "Anodic Tafel Slope:", Of(&D::m_anoSlope)).Disabled(),
          FloatRow(kIdCathIntercept, "Cathodic Intercept:", Of(&D::m_cathIntercept)).Disabled(),
          FloatRow(kIdAnoIntercept, "Anodic Intercept:", Of(&D::m_anoIntercept)).Disabled(),
          FloatRow(kIdPolR, "Linear Polarization R:", Of(&D::m_polR)).Disabled(),
          FloatRow(kIdCorrCurrent, "Corrosion Current (A):", Of(&D::m_corrCurrent)).Disabled(),
          FloatRow(kIdRateMil, "Corr Rate (mil/year):", Of(&D::m_rateMil)).Disabled(),
          FloatRow(kIdRateAngs, "Corr Rate (Angs/min):", Of(&D::m_rateAngs)).Disabled(),
          FloatRow(kIdRateGram, "Corr Rate (gram/hour):", Of(&D::m_rateGram)).Disabled(),
          ButtonRow(kIdCalculate, "&Calculate"),
          ButtonRow(kIdDefault, "&Default Setting"),
      }};
  return d;
}

CCorr::CCorr() : TableDialog(Def()) {
  On(kIdSegment, [this] { OnSegmentChange(); }, Notify::SelChange);
  On(kIdDefault, [this] { OnDefaultSetting(); });
  On(kIdCalculate, [this] { OnCalculate(); });
  On(kIdFit, [this] { OnFit(); });
}

void CCorr::SetData(const float* x, const float* y, std::int32_t n) {
  const auto count = static_cast<std::size_t>(std::max(n, 0));
  x_.assign(x, x + count);
  y_.assign(y, y + count);
}

std::string CCorr::ErrorText(int code) {
  switch (code) {
    case kMsgEeqOutOfRange: return "Equilibrium Potential is out of potential range.";
    case kMsgNoCathodicRoom:
      return "Potential at least 80 mV more negative than equilibrium potential is required for fitting.";
    case kMsgNoAnodicRoom:
      return "Potential at least 80 mV more positive than equilibrium potential is required for fitting.";
    case kMsgNoZeroCurrent: return "Potential at zero current not found.";
    case kMsgOneSegment: return "Only 1 segment data is available.";
    // A line through fewer than 3 points has no slope worth reporting.
    case kMsgFewCathodicPoints: return "At least 3 data points are needed in the cathodic Tafel slope potential range.";
    case kMsgFewAnodicPoints: return "At least 3 data points are needed in the anodic Tafel slope potential range.";
    case kMsgFewEeqPoints: return "At least 3 data points are needed within 10 mV of the equilibrium potential.";
    default: return {};
  }
}

void CCorr::ShowError(int code) {
  Beep();
  MessageBox(ErrorText(code), "Error", Buttons::Ok, Icon::Warning);
}

// The member keeps the full value while the field shows it rounded, so a later UpdateData(true)
// brings back the rounded one.
void CCorr::ShowValue(int id, float& member, float value, const char* format) {
  member = value;
  SetText(id, Format(format, static_cast<double>(value)));
}

void CCorr::SetExtremes() {
  m_emax = std::max(m_e1, m_e2);
  m_emin = std::min(m_e1, m_e2);
}

void CCorr::SetSegmentRange() {
  const auto n = static_cast<std::int64_t>(x_.size());
  // Potential span over sample interval gives the points per segment. With l = 400 and 1000
  // points, segment 1 is 0 to 399 and segment 2 is 400 to 799; m_end is one past the last. With
  // 600 points segment 2 ends at 599, and with 400 or fewer it is empty.
  const float s = std::fabs(m_si);
  const float l = std::fabs(m_e2 - m_e1) / s;
  // A sample interval of 0 (a damaged record) gives no segment length: the whole curve is segment 1.
  const std::int64_t len = std::isfinite(l) && l < static_cast<float>(n) ? static_cast<std::int64_t>(l) : n;
  const std::int64_t len2 = std::isfinite(l) && 2.0f * l < static_cast<float>(n) ? static_cast<std::int64_t>(2.0f * l) : n;
  std::int64_t start = 0, end = len;
  if (m_segment == 1) start = len, end = len2;
  m_start = static_cast<std::int32_t>(std::min(start, n));
  m_end = static_cast<std::int32_t>(std::min(end, n));
}

float CCorr::EeqFromData() const {
  // An empty segment leaves the present value. Otherwise the point with the smallest absolute
  // current wins, the first one on a tie.
  if (m_end <= m_start) return m_eeq;
  std::int32_t best = m_start;
  for (std::int32_t i = m_start + 1; i < m_end; ++i)
    if (std::fabs(y_[static_cast<std::size_t>(i)]) < std::fabs(y_[static_cast<std::size_t>(best)])) best = i;
  const float e = x_[static_cast<std::size_t>(best)];
  // A tiny negative such as -0.0004 would be shown as "-0.000"; it becomes 0.
  return (e > -0.00051f && e < 0.0f) ? 0.0f : e;
}

void CCorr::SetDefaultRanges() {
  SetExtremes();
  SetSegmentRange();
  ShowValue(kIdEeq, m_eeq, EeqFromData(), "%.3f");
  // A side gets a window only if the data reach more than 90 mV past Eeq; otherwise its fields
  // stay as they are. Each window starts 60 mV from Eeq and is m_range wide, cut at the end of the
  // data: Eeq 0.2 and range 0.1 give 0.04 to 0.14 and 0.26 to 0.36.
  if (m_emin < m_eeq - 0.09) {
    const float from = std::max(m_eeq - (m_range + 0.06f), m_emin);
    ShowValue(kIdCathFrom, m_cathFrom, from, "%.3f");
    ShowValue(kIdCathTo, m_cathTo, m_eeq - 0.06f, "%.3f");
  }
  if (m_emax > m_eeq + 0.09) {
    ShowValue(kIdAnoFrom, m_anoFrom, m_eeq + 0.06f, "%.3f");
    ShowValue(kIdAnoTo, m_anoTo, std::min(m_eeq + m_range + 0.06f, m_emax), "%.3f");
  }
}

bool CCorr::OnInitDialog() {
  SetExtremes();
  SetSegmentRange();
  // All five at zero is taken as nothing set yet; otherwise the potentials already in the members
  // are kept.
  if (m_eeq == 0.0f && m_cathFrom == 0.0f && m_cathTo == 0.0f && m_anoFrom == 0.0f && m_anoTo == 0.0f)
    SetDefaultRanges();
  return true;
}

void CCorr::OnSegmentChange() {
  if (!UpdateData(true)) return;
  if (m_segments == 1 && m_segment == 1) {
    ShowError(kMsgOneSegment);
    m_segment = 0;
    SetSel(kIdSegment, 0);
    return;
  }
  SetDefaultRanges();
}

// The fields are read first, so that the windows follow the range R the dialog shows.
void CCorr::OnDefaultSetting() {
  if (!UpdateData(true)) return;
  SetDefaultRanges();
}

void CCorr::ClampWindows() {
  // WindowIndexes finds the last point only if some point reaches or passes the far limit, so the
  // limits stay 2 mV inside the data. With m_emin at -0.5, a limit of -0.5 becomes -0.498.
  const float lo = m_emin + 0.002f, hi = m_emax - 0.002f;
  for (float* v : {&m_cathFrom, &m_cathTo, &m_anoFrom, &m_anoTo}) {
    if (*v < lo) *v = lo;
    if (*v > hi) *v = hi;
  }
}

void CCorr::WindowIndexes(float lo, float hi, std::int32_t& first, std::int32_t& last) const {
  // Both indexes are inclusive, and the second and third points of the segment tell the sweep
  // direction. If no point reaches the far limit, last stays 0 and FitLine refuses the range, as
  // last - first + 1 is then at most 1.
  first = last = 0;
  const bool up = X(m_start + 1) <= X(m_start + 2);
  bool found = false;
  for (std::int32_t i = m_start; i < m_end && !found; ++i)
    if (up ? X(i) >= lo : X(i) <= hi) first = i, found = true;
  for (std::int32_t i = m_start; i < m_end; ++i) {
    const float x = X(i);
    if (x == (up ? hi : lo)) {
      last = i;
      break;
    }
    if (up ? x > hi : x < lo) {
      last = i - 1;
      break;
    }
  }
}

CCorr::Line CCorr::FitLine(std::int32_t first, std::int32_t last, int mode) const {
  Line line;
  line.first = first, line.last = last;
  const std::int32_t n = last - first + 1;
  // Both ends count, so 10 to 12 are just the 3 points a line needs. A missed window arrives with
  // last no greater than first and is refused here, before the data are touched.
  line.enough = n >= 3 && first >= 0 && last < static_cast<std::int32_t>(x_.size());
  if (!line.enough) return line;
  CDataProc e(n);
  if (!e.Ok()) return line;
  for (std::int32_t k = 0; k < n; ++k) {
    const float y = y_[static_cast<std::size_t>(first + k)];
    e.m_x[k] = x_[static_cast<std::size_t>(first + k)];
    // Mode 0 fits the current itself, any other mode log10 of its size. A zero current has no
    // logarithm, so 1e-15 stands in and gives -15.
    e.m_y[k] = mode == 0 ? y : std::log10(y == 0.0f ? 1e-15f : std::fabs(y));
  }
  e.LinearRegression(0, n);
  line.slope = e.m_slope, line.intercept = e.m_intercept, line.correlation = e.m_correlation;
  return line;
}

namespace {
// Cuts a potential to whole millivolts (towards zero, with a little tolerance).
float WholeMillivolts(float v) {
  // The tolerance saves a value that the division leaves just short: 139.9999 becomes 140 and not
  // 139. An input of -0.1405 gives about -140.5, then -140 and -0.14.
  const float mv = v / 0.001f;
  return std::trunc(v >= 0.0f ? mv + 0.001f : mv - 0.001f) / 1000.0f;
}
}  // namespace

CCorr::Line CCorr::FitTafelLine(float upper, float lower) const {
  std::int32_t first = 0, last = 0;
  WindowIndexes(WholeMillivolts(lower), WholeMillivolts(upper), first, last);
  return FitLine(first, last, 1);
}

std::int32_t CCorr::SignChange() const {
  for (std::int32_t i = m_start; i + 1 < m_end; ++i) {
    const float a = y_[static_cast<std::size_t>(i)], b = y_[static_cast<std::size_t>(i) + 1];
    if ((a >= 0.0f && b <= 0.0f) || (a <= 0.0f && b >= 0.0f)) return i;
  }
  return -1;
}

bool CCorr::FitWindow(Side side, const char* format) {
  const bool cath = side == Side::Cathodic;
  const float from = cath ? m_cathFrom : m_anoFrom, to = cath ? m_cathTo : m_anoTo;
  const Line l = FitTafelLine(std::max(from, to), std::min(from, to));
  if (!l.enough) {
    ShowError(cath ? kMsgFewCathodicPoints : kMsgFewAnodicPoints);
    return false;
  }
  std::int32_t* idx = cath ? m_cathIdx : m_anoIdx;
  idx[0] = l.first, idx[1] = l.last;
  (cath ? m_cathSigned : m_anoSigned) = l.slope;
  ShowValue(cath ? kIdCathSlope : kIdAnoSlope, cath ? m_cathSlope : m_anoSlope, std::fabs(l.slope), format);
  // The field shows the line's value at Eeq, not at 0 V: slope -8, Eeq -0.25 and intercept -5 give
  // 2 - 5 = -3, that is 1e-3 A.
  ShowValue(cath ? kIdCathIntercept : kIdAnoIntercept, cath ? m_cathIntercept : m_anoIntercept,
            l.slope * m_eeq + l.intercept, format);
  return true;
}

// A window that took no part in a result shows none (not the line of an earlier calculation).
void CCorr::ClearWindow(Side side) {
  const bool cath = side == Side::Cathodic;
  std::int32_t* idx = cath ? m_cathIdx : m_anoIdx;
  idx[0] = idx[1] = 0;
  (cath ? m_cathSigned : m_anoSigned) = 0.0f;
  ShowValue(cath ? kIdCathSlope : kIdAnoSlope, cath ? m_cathSlope : m_anoSlope, 0.0f, "%.0f");
  ShowValue(cath ? kIdCathIntercept : kIdAnoIntercept, cath ? m_cathIntercept : m_anoIntercept, 0.0f, "%.0f");
}

bool CCorr::Calculate() {
  if (!UpdateData(true)) return false;
  SetExtremes();
  if (!(m_emin <= m_eeq && m_eeq <= m_emax)) {
    ShowError(kMsgEeqOutOfRange);
    return false;
  }
  // Either end may be the larger, but both must lie on the window's own side of Eeq and at least
  // 10 mV apart. One valid side is enough to go on.
  auto valid = [&](float from, float to, float lo, float hi) {
    return lo <= from && from <= hi && lo <= to && to <= hi && std::fabs(to - from) >= 0.01f;
  };
  const bool cathOk = valid(m_cathFrom, m_cathTo, m_emin, m_eeq);
  const bool anoOk = valid(m_anoFrom, m_anoTo, m_eeq, m_emax);
  if (!cathOk && !anoOk) {
    ShowError(kMsgEeqOutOfRange);
    return false;
  }
  ClampWindows();
  SetSegmentRange();
  float conductance = 0.0f;  // 1 / Rp, the unsigned slope of current against potential at Eeq
  if (SignChange() < 0) {
    if (cathOk && anoOk) {
      ShowError(kMsgNoZeroCurrent);
      return false;
    }
    // Without a zero crossing there is no polarisation resistance to show.
    ShowValue(kIdPolR, m_polR, 0.0f, "%.0f");
  } else {
    std::int32_t first = 0, last = 0;
    WindowIndexes(m_eeq - 0.01f, m_eeq + 0.01f, first, last);
    const Line l = FitLine(first, last, 0);
    if (!l.enough) {
      ShowError(kMsgFewEeqPoints);
      return false;
    }
    conductance = std::fabs(l.slope);
    // A flat line has no finite resistance; 1e20 is shown in place of a division by zero.
    ShowValue(kIdPolR, m_polR, l.slope == 0.0f ? 1e20f : 1.0f / conductance, "%.1f");
  }
  if (cathOk && anoOk) {
    if (!FitWindow(Side::Cathodic, "%.3f") || !FitWindow(Side::Anodic, "%.3f")) return false;
    // Stern-Geary: i = ba bc / (2.3 (ba + bc) Rp) with b = 1 / slope (V per decade), written
    // with the slopes so that a flat branch (an infinite b) gives its limit.
    const float sum = m_anoSlope + m_cathSlope;
    // Slopes of 10 per volt on both sides and Rp = 1000 ohm give 0.001 / (2.3 * 20) = 2.17e-5 A.
    // Two flat branches give 0.
    const float current = sum > 0.0f ? conductance / (2.3f * sum) : 0.0f;
    ShowValue(kIdCorrCurrent, m_corrCurrent, current, "%.3e");
  } else {
    // One line: the corrosion current is its current at the equilibrium potential.
    const Side side = anoOk ? Side::Anodic : Side::Cathodic;
    if (!FitWindow(side, "%.3e")) return false;
    ClearWindow(anoOk ? Side::Cathodic : Side::Anodic);
    const float intercept = anoOk ? m_anoIntercept : m_cathIntercept;
    ShowValue(kIdCorrCurrent, m_corrCurrent, std::pow(10.0f, intercept), "%.3e");
  }
  const float i = m_corrCurrent;
  if (m_area != 0.0f && m_density != 0.0f && m_formulaWeight != 0.0f && m_electrons != 0.0f) {
    // For 1e-5 A on 1 cm^2, weight 56, 2 electrons and density 7.8, v is 3.72e-10 cm/s: 4.62
    // mil/year or 2.23 Angs/min. The weight loss, 1.04e-5 gram/hour, uses the whole current,
    // without area or density.
    const float v = i / m_area * m_formulaWeight / (m_electrons * kF * m_density);  // cm/s
    ShowValue(kIdRateMil, m_rateMil, v * 60 * 60 * 24 * 365 / 2.54f * 1000, "%.3e");
    ShowValue(kIdRateAngs, m_rateAngs, v * 60 * 1e8f, "%.3e");
    ShowValue(kIdRateGram, m_rateGram, i * 60 * 60 / kF / m_electrons * m_formulaWeight, "%.3e");
  } else {
    for (auto [id, m] : {std::pair{kIdRateMil, &m_rateMil}, {kIdRateAngs, &m_rateAngs}, {kIdRateGram, &m_rateGram}})
      ShowValue(id, *m, 0.0f, "%.0f");
  }
  return true;
}

void CCorr::OnFit() {
  if (!UpdateData(true)) return;
  if (m_fixCathodic && m_fixAnodic) {
    Calculate();
    return;
  }
  SetExtremes();
  ClampWindows();
  SetSegmentRange();
  const float eeq = EeqFromData();  // the fit's own; the field keeps what it shows
  if (!(m_emin < eeq && eeq < m_emax)) return ShowError(kMsgEeqOutOfRange);
  if (!(m_emin < eeq - 0.08)) return ShowError(kMsgNoCathodicRoom);
  if (!m_fixCathodic) {
    m_cathFrom = std::max(eeq - (m_range + 0.06f), m_emin);
    m_cathTo = eeq - 0.06f;
  }
  if (!(m_emax > eeq + 0.08)) return ShowError(kMsgNoAnodicRoom);
  if (!m_fixAnodic) {
    m_anoFrom = eeq + 0.06f;
    m_anoTo = std::min(eeq + m_range + 0.06f, m_emax);
  }
  if (SignChange() < 0) return ShowError(kMsgNoZeroCurrent);

  struct Window {
    float lo, hi;
    float at;  // log10 i of the window's line at Eeq
  };
  auto fit = [&](Window& w) {
    const Line l = FitTafelLine(w.hi, w.lo);
    w.at = l.slope * eeq + l.intercept;
  };
  Window c{std::min(m_cathFrom, m_cathTo), std::max(m_cathFrom, m_cathTo), 0.0f};
  Window a{std::min(m_anoFrom, m_anoTo), std::max(m_anoFrom, m_anoTo), 0.0f};
  fit(c);
  fit(a);
  // True when the cathodic line gives the smaller current at Eeq. The search then begins by moving
  // a window down, otherwise up.
  const bool init = c.at < a.at;
  const Window keptC = c, keptA = a;

  // One pass of the step search on one window: it moves up while the cathodic line gives the
  // larger current at Eeq and down otherwise, by 0.05 V halved after each move. Limited, it
  // stops at the end of the data on its first side. True when it moved to its second side.
  auto pass = [&](Side side, bool limited) {
    bool second = false;
    // At most six moves: 0.05, 0.025, 0.0125, 0.00625, 0.003125 and 0.0015625 V, the last being
    // the first step not above 0.002. Together they shift a window by less than 0.1 V.
    for (float d = 0.05f;; d *= 0.5f) {
      const bool up = !(c.at < a.at);
      if (side == Side::Anodic) {
        if (limited && up && m_emax <= a.hi) break;
        a.lo += up ? d : -d, a.hi += up ? d : -d;
        // Past the end of the data the window is put back against it at its full width. The near
        // limit is computed first, as it needs the old a.hi.
        if (limited && up && m_emax <= a.hi) a.lo = m_emax - (a.hi - a.lo), a.hi = m_emax;
        second = second || !up;
        fit(a);
      } else {
        if (limited && !up && m_emin >= c.lo) break;
        c.lo += up ? d : -d, c.hi += up ? d : -d;
        if (limited && !up && m_emin >= c.lo) c.hi = m_emin + (c.hi - c.lo), c.lo = m_emin;
        second = second || up;
        fit(c);
      }
      if (d <= 0.002f) break;
    }
    return second;
  };
  if (m_fixCathodic) {
    pass(Side::Anodic, !init);
  } else if (m_fixAnodic) {
    pass(Side::Cathodic, init);
  } else if (!pass(init ? Side::Cathodic : Side::Anodic, true)) {
    // The first window never moved towards Eeq, so it returns to its start and the other one is
    // tried, beginning with a move towards Eeq.
    c = keptC, a = keptA;
    pass(init ? Side::Anodic : Side::Cathodic, false);
  }
  ShowValue(kIdCathFrom, m_cathFrom, c.lo, "%.3f");
  ShowValue(kIdCathTo, m_cathTo, c.hi, "%.3f");
  ShowValue(kIdAnoFrom, m_anoFrom, a.lo, "%.3f");
  ShowValue(kIdAnoTo, m_anoTo, a.hi, "%.3f");
  // Calculate reads the fields again, so it works with the windows just shown, rounded to 3
  // decimals, and with the Eeq in its field.
  Calculate();
}

void CCorr::OnOK() {
  if (!Calculate()) return;
  // Finds the point of the segment nearest to Eeq, leaving out the segment's first point; on a tie
  // the earlier one stays. With fewer than two points the index stays 0.
  m_eeqIndex = 0;
  float best = 0.0f;
  for (std::int32_t i = m_start + 1; i <= m_end - 1; ++i) {
    const float dist = std::fabs(m_eeq - X(i));
    if (i == m_start + 1 || dist < best) best = dist, m_eeqIndex = i;
  }
  TableDialog::OnOK();
}
