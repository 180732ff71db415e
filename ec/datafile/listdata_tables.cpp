// Special tables of the listing's data table: SECM images (plain, with a
// Nanoscope-style head, or as spreadsheet matrices), the charge/discharge test
// of chronopotentiometry, the A.C. harmonic tables and the SECM probe curve.
#include <algorithm>
#include <cmath>

#include "datafile/listdata.h"
#include "dataproc/dataproc.h"
#include "platform/text.h"

namespace {

// This is the stride, not the width in use: point p of line j stands at j * 512 + p even when a
// line holds fewer points.
constexpr std::int32_t kImageLine = 512;  // values per image line

// NaN becomes 0, and the clamp comes before the cast because converting a value outside the int32
// range is undefined. The fraction is dropped towards zero, so 3.9 gives 3 and -3.9 gives -3.
std::int32_t Trunc(double v) {
  if (!(v == v)) return 0;
  return static_cast<std::int32_t>(std::clamp(v, -2.0e9, 2.0e9));
}

// An index outside the vector, negative or past the end, reads as 0. The tables rely on this when
// fewer values are stored than the parameters announce.
template <typename Vector>
float At(const Vector& v, std::int64_t k) {
  return k >= 0 && static_cast<std::uint64_t>(k) < v.size() ? v[static_cast<std::size_t>(k)] : 0.0f;
}

}  // namespace

// Takes a finished line past the cell helpers: outside file mode it joins the edit text, in file
// mode the output buffer. Both get CR LF.
void CListData::EmitRaw(const std::string& text) {
  if (!FileMode()) {
    m_editText += text;
    m_editText += "\r\n";
    return;
  }
  out_ += text;
  out_ += "\r\n";
}

// ---------------------------------------------------------------- SECM images

void CListData::PrepareImages(std::int32_t lines, std::int32_t points) {
  const std::size_t need = static_cast<std::size_t>(lines) * kImageLine;
  const std::size_t n = static_cast<std::size_t>(std::max(0, m_pointCount));
  auto fill = [&](std::vector<float>& img, std::size_t base) {
    if (!img.empty()) {
      if (img.size() < need) img.resize(need, 0.0f);
      return;
    }
    img.assign(need, 0.0f);
    for (std::int32_t j = 0; j < lines; ++j)
      for (std::int32_t p = 0; p < points; ++p)
        img[static_cast<std::size_t>(j) * kImageLine + static_cast<std::size_t>(p)] =
            At(m_y, static_cast<std::int64_t>(base + static_cast<std::size_t>(j) * static_cast<std::size_t>(points) +
                                              static_cast<std::size_t>(p)));
  };
  fill(m_image1, 0);
  // The second image's values follow the first m_pointCount values of m_y, hence the base n.
  fill(m_image2, n);
}

// Writes the image transposed: each column is an image line and each row a position along the
// lines. Both loops advance by m_pointInterval, which must be at least 1 for them to end.
void CListData::WriteExcelMatrix(const std::vector<float>& image, std::int32_t rows, std::int32_t cols, float step) {
  const int E = m_sigFigures - 1;
  std::string line;
  line.reserve(16 * static_cast<std::size_t>(kImageLine));
  // The leading tab leaves the corner cell empty, so that the column distances stand above their
  // values and not above the row distances.
  line = "\t";
  for (std::int32_t c = 0; c < cols; c += m_pointInterval) {
    if (c) line += '\t';
    line += FormatFixed(static_cast<float>(c) * step, 4);
  }
  EmitRaw(line);
  for (std::int32_t r = 0; r < rows; r += m_pointInterval) {
    line = FormatFixed(static_cast<float>(r) * step, 4);
    line += '\t';
    for (std::int32_t c = 0; c < cols; c += m_pointInterval) {
      if (c) line += '\t';
      line += FormatExponent(At(image, static_cast<std::int64_t>(c) * kImageLine + r), E);
    }
    EmitRaw(line);
  }
}

void CListData::WriteSecmTables() {
  const ExperimentParams& p = m_p;
  const float step = p.m_incrDist;
  // The 0.001 keeps a quotient that rounding left just under a whole number from losing a point:
  // 99.9999 becomes 100.0009 and truncates to 100. A step of 0 gives infinity or NaN, which Trunc
  // turns into 2000000000 or 0.
  const std::int32_t nx = Trunc(std::fabs(p.m_xDist) / step + 0.001f);
  const std::int32_t ny = Trunc(std::fabs(p.m_yDist) / step + 0.001f);
  // An image holds at most 512 lines of 512 points.
  auto lim = [](std::int32_t v) { return std::clamp(v, 0, kImageLine); };
  std::int32_t L = 0, P = 0;
  // The long axis decides which count comes from the stored points and which from distance over
  // step. Any other m_longAxisY leaves L and P at 0, so no data rows follow.
  if (p.m_longAxisY == 0) L = lim(m_pointCount3), P = lim(nx);
  else if (p.m_longAxisY == 1) L = lim(ny), P = lim(m_pointCount2);
  // Must run before either kind of table, since both read m_image1 and m_image2 with the 512
  // stride.
  PrepareImages(L, P);
  const int E = m_sigFigures - 1;

  if (FileMode() && m_excel3DFormat) {
    std::int32_t R = 0, C = 0;
    // R equals P and C equals L from above, because the matrix gives a column to each image line.
    if (p.m_longAxisY == 0) R = lim(nx), C = lim(m_pointCount3);
    else if (p.m_longAxisY == 1) R = lim(m_pointCount2), C = lim(ny);
    WriteExcelMatrix(m_image1, R, C, step);
    if (p.m_secondChannel) {
      EmitRaw("");
      EmitRaw("Channel 2:");
      EmitRaw("");
      WriteExcelMatrix(m_image2, R, C, step);
    }
    // The matrix replaces the list form entirely, so neither the head nor the column captions are
    // written with it.
    return;
  }
  if (FileMode() && m_nanoscopeHeader) {
    // Fixed text, written word for word whatever the image's size or parameters. The captions and
    // rows still follow it.
    static const char* const kHead[] = {
        "Data_File",
        "z_average[0] =  0",
        "z_average[1] =  0",
        "z_average[2] =  0",
        "z_average[3] =  0",
        "number_of_samples =     200",
        "scan_size =",
        "z_scale =",
        "z_angstroms/d-a =       1.0000000E+000",
        "z_angstroms/volt =      3.500000E+001",
        "xy_angstroms/volt =     7.500000E+001",
        "setpoint = 1.000000E+000",
        "bias_voltage = 1.500000E+000",
        "time =  Thu Jan 28 10:05:00 1992",
        "label = Cr Image",
        "z_nanoamps/lsb =        0.000000E+000",
        "z_angstroms/logI =      1.000000E+000",
        "current-image = 0",
        "log_input =     0",
        " ",
    };
    for (const char* h : kHead) Line(h);
  }
  const std::int32_t mode = p.m_secmMode;
  auto caption = [&](std::initializer_list<const char*> items) {
    m_line.clear();
    bool first = true;
    for (const char* c : items) AddValue(c, first), first = false;
    EmitLine();
  };
  if (mode >= 0 && mode <= 2) {
    if (p.m_secondChannel) caption({"X (um)", "Y (um)", "Z1", "Z2"});
    else caption({"X (um)", "Y (um)", "Z"});
  } else if (mode == 3) {
    // In mode 3 the first image holds the real part and the second the imaginary part, so both are
    // listed whether or not m_secondChannel is set. Any other mode above 3 or below 0 gets no
    // caption.
    if (m_threeColumnImpedance) caption({"X/um", "Y/um", "Z'/ohm", "Z\"/ohm"});
    else caption({"X/um", "Y/um", "Z'/ohm", "Z\"/ohm", "Z/ohm", "Phase/deg"});
  }
  for (std::int32_t j = 0; j < L; j += m_pointInterval) {
    for (std::int32_t q = 0; q < P; q += m_pointInterval) {
      const std::int64_t at = static_cast<std::int64_t>(j) * kImageLine + q;
      const float a = At(m_image1, at), b = At(m_image2, at);
      m_line.clear();
      AddValue(FormatFixed(static_cast<float>(q) * step, 4), true);
      AddValue(FormatFixed(static_cast<float>(j) * step, 4));
      if (mode >= 0 && mode <= 2) {
        AddValue(FormatExponent(a, E));
        if (p.m_secondChannel) AddValue(FormatExponent(b, E));
      } else if (mode == 3) {
        AddValue(FormatExponent(a, E));
        AddValue(FormatExponent(b, E));
        if (!m_threeColumnImpedance) {
          // Modulus and phase are derived from the two parts: a = 3 and b = 4 give 5 and 53.1
          // degrees. atan2 keeps the right quadrant for negative parts and accepts a = 0.
          AddValue(FormatExponent(std::sqrt(a * a + b * b), E));
          AddValue(FormatFixed(std::atan2(b, a) * 180 / 3.1415927f, 1));
        }
      } else {
        AppendValueSeparator();
      }
      EmitLine();
    }
  }
}

// ---------------------------------------------------------------- battery test

namespace {

// State at the end of one step. The totals are those of the running cycle, in Ah and Wh, and
// discharge values are negative for a positive cathodic current.
struct BatteryRecord {
  float time, endE;
  std::int32_t step, cycle;
  float current, chargeQ, dischargeQ, chargeWh, dischargeWh, dVdt;
};

}  // namespace

// Rebuilds the test from the potential trace alone: it walks the first N points, decides where
// each step ended, integrates current and energy on the way, and keeps a record per ended step for
// the two summaries. N must not exceed the size of m_y, because the trace is read through a plain
// pointer.
void CListData::WriteBatteryTest(std::int32_t N) {
  const ExperimentParams& p = m_p;
  const float si = p.m_si, highE = p.m_highE, lowE = p.m_lowE;
  const float cathodic = p.m_current, anodic = p.m_current2;
  const int sig = m_sigFigures;
  const std::int64_t n64 = N;

  // Mode 1 is charging with the anodic current, mode 0 discharging with the negated cathodic
  // current. With any other value no step ends and nothing is integrated.
  int mode = Trunc(p.m_initPolarity);
  std::int32_t step = 1, cycle = 1;
  float current = mode == 1 ? anodic : -cathodic;
  float chargeQ = 0, dischargeQ = 0, chargeWh = 0, dischargeWh = 0, slope = 0, time = 0, lastE = 0;
  // Hold rows at each limit; never more than the points stored after the trace.
  const std::int32_t extra = std::max(0, m_extraPointCount);
  const std::int32_t highHold = p.m_extraDataOn ? std::clamp(Trunc(p.m_stepTime[2] / si + 0.1f), 0, extra) : 0;
  const std::int32_t lowHold = p.m_extraDataOn ? std::clamp(Trunc(p.m_stepTime[3] / si + 0.1f), 0, extra) : 0;
  // Runs on through all holds of the test and is not reset at a step end, because the hold
  // currents lie one after another from m_y[N] on.
  std::int64_t holdIndex = 0;
  // Record storage sized from the number of segments (and never beyond the rows that can end a step).
  const std::int64_t storage =
      std::min<std::int64_t>(static_cast<std::int64_t>(std::max(0, Trunc(p.m_segments))) * 105 / 100 + 5, n64 + 5);
  std::vector<BatteryRecord> records;
  records.reserve(static_cast<std::size_t>(storage));
  const float* y = m_y.data();

  auto capacityCells = [&](float cq, float dq, float cw, float dw) {
    AddValue(FormatExponent(cq, sig));
    AddValue(FormatExponent(dq, sig));
    AddValue(FormatExponent(cw, sig));
    AddValue(FormatExponent(dw, sig));
  };
  // Prints the captured variables as they stand, so time, current, totals and slope have to be
  // updated before the call.
  auto writeRow = [&](float e) {
    m_line.clear();
    AddValue(FormatFixed(time, 3), true);
    AddValue(FormatFixed(e, 4));
    AddValue(FormatFixed(static_cast<float>(step), 0));
    AddValue(FormatFixed(static_cast<float>(cycle), 0));
    AddValue(FormatExponent(current, 3));
    capacityCells(chargeQ, dischargeQ, chargeWh, dischargeWh);
    AddValue(FormatFixed(slope, sig));
    EmitLine();
  };

  for (std::int32_t i = 0; i < N; i += m_pointInterval) {
    if (i > 0) slope = (y[i] - y[i - 1]) / si;
    bool end = false;
    if (mode == 0 || mode == 1) {
      if (i == N - 1) {
        end = true;
      } else if (p.m_secondChannel) {
        const float c = At(m_y, n64 + i);
        const bool positive = m_cathodicPositive != 0;
        // With a second channel the sign of its reading decides: the step is over once the reading
        // shows the direction opposite to the present mode, with m_cathodicPositive giving the
        // sign convention. A reading of exactly 0 ends nothing.
        end = mode == 0 ? (positive ? c < 0 : c > 0) : (positive ? c > 0 : c < 0);
      } else {
        // d[k] is the distance to the limit being approached, k points back. While i <= k the
        // entry uses y[0], so the trace is not indexed below its start.
        float d[8];
        d[0] = mode == 0 ? y[i] - lowE : highE - y[i];
        for (int k = 1; k < 8; ++k)
          d[k] = i <= k ? y[0] - lowE : (mode == 0 ? y[i - k] - lowE : highE - y[i - k]);
        const float s = i > 0 ? y[i] - y[i - 1] : 0.0f;
        float S = 0;
        for (int k = 1; k < 8; ++k) S += d[k];
        const bool f = mode == 0 ? d[0] < (d[7] - d[1]) / 4 : d[0] < (d[1] - d[7]) / 4;
        // True when the potential moves away from the limit of the present mode, that is, rises
        // while discharging or falls while charging.
        const bool towards = mode == 0 ? s > 0 : s < 0;
        if (i > 0) {
          if (s < 0 && f && 1.5f * d[1] < d[2]) end = true;
          else if (towards && f && d[0] > S / 10 && d[2] > 2 * d[1]) end = true;
          else if (towards && d[0] > S / 4) end = true;
        }
      }
    }
    if (end) {
      const bool discharge = mode == 0;
      // Hold rows at the limit just reached.
      if (p.m_extraDataOn) {
        const std::int32_t rows = discharge ? lowHold : highHold;
        const float limit = discharge ? lowE : highE;
        for (std::int32_t h = 0; h < rows; ++h) {
          time += si;
          // The stored hold current is taken by size and given the sign of the mode, so that hold
          // rows add to the totals in the same direction as the rest of the step.
          current = std::fabs(At(m_y, n64 + holdIndex));
          if (discharge) current = -current;
          ++holdIndex;
          if (discharge) {
            dischargeQ += current * si / 3600;
            // The energy of a hold uses the limit itself as the potential, the same value the row
            // prints.
            dischargeWh += current * lowE * si / 3600;
          } else {
            chargeQ += current * si / 3600;
            chargeWh += current * highE * si / 3600;
          }
          slope = 0;
          writeRow(limit);
        }
      }
      // The step-end record.
      float endE = lastE;
      const float first = discharge ? lowE : highE, second = discharge ? highE : lowE;
      // lastE is the point before the switch. Within 0.02 V of a limit it is reported as that
      // limit, the one just reached being tried first: 4.19 V with a high limit of 4.2 V is
      // recorded as 4.2.
      if (std::fabs(lastE - first) < 0.02f) endE = first;
      else if (std::fabs(lastE - second) < 0.02f) endE = second;
      // The record has to be taken before step, cycle, current and totals change below.
      BatteryRecord r{time, endE, step, cycle, current, chargeQ, dischargeQ, chargeWh, dischargeWh, 0};
      // The mean slope of the step, hold time included: the first step is measured from y[0] at
      // time 0, later ones from the last stored record.
      if (records.empty()) r.dVdt = (endE - y[0]) / time;
      else r.dVdt = (endE - records.back().endE) / (time - records.back().time);
      // Beyond the storage further step ends still count, but are not summarised.
      if (static_cast<std::int64_t>(records.size()) < storage) records.push_back(r);
      ++step;
      if (discharge) {
        ++cycle;
        current = anodic;
        mode = 1;
        // The end of a discharge closes the cycle and clears all totals. The end of a charge
        // clears just the discharge ones, so the discharge record that follows still carries the
        // charge capacity the cycle summary needs.
        chargeQ = dischargeQ = chargeWh = dischargeWh = 0;
      } else {
        current = -cathodic;
        mode = 0;
        dischargeQ = dischargeWh = 0;
      }
      // With hold rows the point that revealed the switch is neither integrated nor listed.
      // Without them it falls through and counts as the first point of the new step.
      if (p.m_extraDataOn) continue;
    }
    if (mode == 0) {
      // Ampere seconds over 3600 give Ah: 1.8 A for 2 s adds -0.001 Ah, and at 3.5 V -0.0035 Wh.
      dischargeQ += -cathodic * si / 3600;
      dischargeWh += -cathodic * y[i] * si / 3600;
    } else if (mode == 1) {
      chargeQ += anodic * si / 3600;
      chargeWh += anodic * y[i] * si / 3600;
    }
    // Time advances before the row is written, so the first row shows si, not 0.
    time += si;
    lastE = y[i];
    writeRow(y[i]);
  }

  // Step summary.
  EmptyLine();
  EmptyLine();
  Line("Summary:");
  Line("Time/sec, Potential/V, Step, Cycle, Current/A, Charge Capacity (Ah), Discharge Capacity (Ah), "
       "Charge Energy (Wh), Discharge Energy (Wh), dV/dt(V/s), dt/dV(s/V)");
  for (const BatteryRecord& r : records) {
    m_line.clear();
    AddValue(FormatFixed(r.time, 3), true);
    AddValue(FormatFixed(r.endE, 4));
    AddValue(FormatFixed(static_cast<float>(r.step), 0));
    AddValue(FormatFixed(static_cast<float>(r.cycle), 0));
    AddValue(FormatExponent(r.current, 3));
    capacityCells(r.chargeQ, r.dischargeQ, r.chargeWh, r.dischargeWh);
    AddValue(FormatFixed(r.dVdt, sig));
    AddValue(FormatFixed(1 / r.dVdt, sig));
    EmitLine();
  }

  // Cycle summary.
  EmptyLine();
  EmptyLine();
  Line("Summary:");
  Line("Cycle, Charge Capacity (Ah), Discharge Capacity (Ah), Chrg_Q/Dis_Q, Charge Energy (Wh), "
       "Discharge Energy (Wh), Chrg_Wh/Dis_Wh, Chrg_E(V), Dis_E(V) ");
  // A total of 0 leaves its cell empty but still adds it, which keeps the columns in place, and a
  // ratio is formed only when both totals are non-zero. The absolute value removes the sign of the
  // discharge totals.
  auto cycleCells = [&](float cq, float dq, float cw, float dw) {
    AddValue(cq != 0 ? FormatExponent(cq, sig) : "");
    AddValue(dq != 0 ? FormatExponent(dq, sig) : "");
    AddValue(cq != 0 && dq != 0 ? FormatFixed(std::fabs(cq / dq), sig) : "");
    AddValue(cw != 0 ? FormatExponent(cw, sig) : "");
    AddValue(dw != 0 ? FormatExponent(dw, sig) : "");
    AddValue(cw != 0 && dw != 0 ? FormatFixed(std::fabs(cw / dw), sig) : "");
  };
  const std::size_t count = records.size();
  bool lastEndsCycle = false;
  for (std::size_t k = 0; k < count; ++k) {
    const BatteryRecord& r = records[k];
    // A cycle gets its row at its last record, where the next record has another number; the last
    // record is compared with the running count. Records of cycles 1, 1, 2 give a row at the
    // second one, and at the third only if its discharge has ended.
    const std::int32_t nextCycle = k + 1 < count ? records[k + 1].cycle : cycle;
    if (nextCycle == r.cycle) continue;
    if (k + 1 == count) lastEndsCycle = true;
    m_line.clear();
    AddValue(FormatFixed(static_cast<float>(r.cycle), 0), true);
    cycleCells(r.chargeQ, r.dischargeQ, r.chargeWh, r.dischargeWh);
    // The charge potential is the end of the step before, shown when this record has both
    // capacities and so closes a charge followed by a discharge.
    AddValue(k > 0 && r.chargeQ != 0 && r.dischargeQ != 0 ? FormatFixed(records[k - 1].endE, sig) : "");
    AddValue(FormatFixed(r.endE, sig));
    EmitLine();
  }
  // A cycle still open at the end is listed from the running totals, with the end of its charge
  // and the last potential reached.
  if (count > 0 && !lastEndsCycle) {
    const BatteryRecord& last = records.back();
    m_line.clear();
    AddValue(FormatFixed(static_cast<float>(cycle), 0), true);
    cycleCells(chargeQ, dischargeQ, chargeWh, dischargeWh);
    if (cycle == last.cycle) {
      AddValue(FormatFixed(last.endE, sig));
      AddValue(FormatFixed(lastE, sig));
    } else {
      AddValue(FormatFixed(lastE, sig));
      AddValue("");
    }
    EmitLine();
  }
}

// ---------------------------------------------------------------- A.C. harmonics

void CListData::WriteHarmonicTables(std::int32_t N) {
  const ExperimentParams& p = m_p;
  const std::int32_t P = Trunc(p.m_runTime);  // data points per sine period
  const std::int64_t cap = static_cast<std::int64_t>(std::min(m_x.size(), m_y.size()));
  // The transform length is held within the stored points, since y is read and overwritten up to T
  // below.
  const std::int32_t T = static_cast<std::int32_t>(std::clamp<std::int64_t>(Trunc(p.m_tolerance), 0, cap));
  // Without a period length there is nothing to reduce.
  if (P <= 0) return;
  const int E = m_sigFigures - 1;
  const float* x = m_x.data();
  float* y = m_y.data();
  const bool twoSegments = p.m_segments == 2.0f;

  auto title = [&](const char* text) {
    EmptyLine();
    EmptyLine();
    Line(text);
    EmptyLine();
  };
  auto row = [&](float a, float b) {
    m_line.clear();
    AddValue(FormatFixed(a, 3), true);
    AddValue(FormatExponent(b, E));
    EmitLine();
  };
  // Sums run in double precision so that a flat trace reduces to exactly 0.
  auto sumOf = [](const float* t, std::int64_t from, std::int32_t L) {
    double s = 0;
    for (std::int64_t k = from; k < from + L; ++k) s += t[k];
    return s;
  };
  // Mean absolute deviation from the mean of the stretch: 1, 3, 1, 3 gives 1. In a two-segment run
  // the later half is negated; with M = 10, rows 6 to 9 are negative.
  auto amplitude = [&](const float* t, std::int64_t from, std::int32_t L, std::int32_t j, std::int32_t M) {
    const float m = static_cast<float>(sumOf(t, from, L) / L);
    double a = 0;
    for (std::int64_t k = from; k < from + L; ++k) a += std::fabs(t[k] - m);
    const float v = static_cast<float>(a / L);
    return twoSegments && j > M / 2 ? -v : v;
  };

  // Only whole periods count: 1050 points at 100 per period give 10 rows, and the last 50 points
  // are not listed.
  const std::int32_t M = N / P;
  title("Absolute ACV data: E/V, i/A");
  for (std::int32_t j = 0; j < M; ++j) {
    const std::int64_t from = static_cast<std::int64_t>(j) * P;
    row(static_cast<float>(sumOf(x, from, P) / p.m_runTime), amplitude(y, from, P, j, M));
  }
  title("DC Voltammetry data: E/V, i/A");
  for (std::int32_t j = 0; j < M; ++j) {
    const std::int64_t from = static_cast<std::int64_t>(j) * P;
    row(static_cast<float>(sumOf(x, from, P) / p.m_runTime), static_cast<float>(sumOf(y, from, P) / p.m_runTime));
  }

  // Drift removal over the transformed length.
  if (P <= T) {
    // Subtracts a line through the mean levels of the first and last period. For T = 1000 and
    // means of 1 and 3 the slope is 0.002, so point 0 loses 1 and point 500 loses 2. This
    // overwrites m_y itself, so the two tables above must be written first.
    const float m0 = static_cast<float>(sumOf(y, 0, P) / P), m1 = static_cast<float>(sumOf(y, T - P, P) / P);
    const float slope = (m1 - m0) / static_cast<float>(T);
    for (std::int32_t k = 0; k < T; ++k) y[k] = y[k] - m0 - static_cast<float>(k) * slope;
  }

  static const char* const kTitles[] = {
      "First harmonic ACV data: E/V, i/A",  "Second harmonic ACV data: E/V, i/A",
      "Third harmonic ACV data: E/V, i/A",  "Fourth harmonic ACV data: E/V, i/A",
      "Fifth harmonic ACV data: E/V, i/A",  "Sixth harmonic ACV data: E/V, i/A"};
  CDataProc e(std::max(N, T));
  for (std::int32_t h = 1; h <= 6; ++h) {
    title(kTitles[h - 1]);
    const std::int32_t Ph = P / h;
    // A period shorter than one point, or an engine without memory, gives an empty table.
    if (Ph <= 0 || !e.Ok()) continue;
    // The trace is loaded afresh for each harmonic because the filter leaves its result in e.m_y.
    // Points beyond T are zero, as the rows below may run up to N.
    for (std::int32_t k = 0, n = std::max(N, T); k < n; ++k) e.m_y[k] = k < T ? y[k] : 0.0f;
    // T / P periods fit in the length, so harmonic h makes h times as many cycles: T = 4096 and P
    // = 64 give 64, and 192 for the third.
    if (P <= T) e.FftBandPass(T, h * (T / P));
    const std::int32_t Mh = N / Ph;
    for (std::int32_t j = 0; j < Mh; ++j) {
      const std::int64_t from = static_cast<std::int64_t>(j) * Ph;
      row(static_cast<float>(sumOf(x, from, Ph) / Ph), amplitude(e.m_y, from, Ph, j, Mh));
    }
  }
}

// ---------------------------------------------------------------- probe curve

void CListData::WriteProbeCurve(std::int32_t N, bool pre) {
  const ExperimentParams& p = m_p;
  if (pre) {
    Line("Probe:");
    m_line.clear();
    if (p.m_smplChannel == 1) AddValue("Time/sec", true), AddValue("i/A");
    else AddValue("Potential/V", true), AddValue("i/A");
    EmitLine();
  }
  const int E = m_sigFigures - 1;
  // The probe curve lies directly behind the N main points. With N = 1000, 200 extra points and
  // 1100 stored values, rows 1000 to 1099 are written; the 64-bit sum cannot overflow.
  const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(N) + std::max(0, m_extraPointCount),
                                                  static_cast<std::int64_t>(std::min(m_x.size(), m_y.size())));
  for (std::int64_t k = N; k < end; k += m_pointInterval) {
    m_line.clear();
    AddValue(FormatFixed(m_x[static_cast<std::size_t>(k)], 3), true);
    AddValue(FormatExponent(m_y[static_cast<std::size_t>(k)], E));
    EmitLine();
  }
}
