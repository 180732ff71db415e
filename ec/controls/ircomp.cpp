/*
 * Measures the solution resistance and RC constant of a cell from its response to a small
 * potential step, then finds how much of that resistance can be compensated before the response
 * overshoots. RunTest drives everything in one blocking pass: set up the instrument, search the
 * current range, fit the logarithm of the decay, then raise the compensation level step by step.
 * Its commands go through SendCommand, which takes their words from members, so a member must be
 * set before the command that carries it. A failed link during the test ends in Abort, which
 * switches compensation and cell off through LeaveSafe.
 */
#include "controls/ircomp.h"

#include <algorithm>
#include <cmath>

#include "instrument/run.h"
#include "instrument/wire.h"
#include "platform/text.h"
#include "platform/ui.h"

using platform::ButtonRow;
using platform::CheckRow;
using platform::FloatRow;
using platform::GroupRow;
using platform::Of;
using platform::RadioRow;
using platform::TableDialogDef;
using platform::TextRow;

namespace {

// DAC word of a step level: 0.1 mV per count about 32768.
std::int32_t LevelWord(float e) { return static_cast<std::int32_t>(static_cast<double>(e) * 10000 + 32768 + 0.1f); }

// Coarse steps where overshoot is less likely, finer ones near full compensation: from 0 the
// levels run 5, 10 ... 80, 82 ... 90, 91, 92 and so on.
float LevelStep(float level) { return level < 80 ? 5.0f : level < 90 ? 2.0f : 1.0f; }

constexpr float kFloor = 1e-9f;  // a response that reaches the baseline: its logarithm stays finite

}  // namespace

// Rows built with Of() exchange their value with a member through UpdateData. The radio pairs and
// the next-run box have nullptr instead, so the constructor's handlers and OnInitDialog keep them
// in step with their members.
const TableDialogDef& CIrComp::Def() {
  using D = CIrComp;
  // Built once and shared by every instance, so nothing particular to one dialog may be stored
  // here.
  static const TableDialogDef d{
      161,
      "iR Compensation",
      {GroupRow("iR Test"),
       FloatRow(kIdTestE, "Test &E (V)", Of(&D::m_testPotential), -10, 10),
       FloatRow(kIdStep, "&Step Amplitude (V)", Of(&D::m_stepAmplitude), 0.01, 0.25),
       FloatRow(kIdOvershoot, "O&vershoot (%)", Of(&D::m_overshoot), 0, 100),
       ButtonRow(kIdTest, "&Test"),
       TextRow(kIdResistance, "Resistance (ohm)", nullptr).Disabled(),
       TextRow(kIdRc, "RC Constant (us)", nullptr).Disabled(),
       GroupRow("Compensation"),
       FloatRow(kIdLevel, "Comp &Level (%)", Of(&D::m_compLevel), 0, 200),
       TextRow(kIdLevelShown, "Level Reached (%)", nullptr).Disabled(),
       TextRow(kIdUncomp, "Uncompensated R (ohm)", nullptr).Disabled(),
       FloatRow(kIdManual, "Manual &Resistance (ohm)", Of(&D::m_manualResistance)),
       GroupRow("iR Comp Mode"),
       RadioRow(kIdAutomatic, {"&Automatic", "&Manual"}, nullptr),
       GroupRow("iR Comp Enable"),
       RadioRow(kIdOnce, {"&Once", "Al&ways"}, nullptr),
       CheckRow(kIdNextRun, "&iR Compensation for Next Run", nullptr).TriState()}};
  return d;
}

// Both buffers have a fixed 1024 entries. The longest capture kept in them is the 1000 samples of
// the fine range search, and a longer one would lose its tail in Capture.
CIrComp::CIrComp() : TableDialog(Def()), m_time(1024, 0.0f), m_value(1024, 0.0f) {
  m_dacCalibration = g_rdeCalibration * 1.0256400108337402f;
  On(kIdTest, [this] { RunTest(); });
  On(kIdNextRun, [this] { OnNextRunClicked(); });
  // Automatic mode needs a measured resistance, so without a finished test the request for the
  // next run is dropped and the box goes to its third state, 2.
  On(kIdAutomatic, [this] {
    m_compAutomatic = 1;
    if (!m_testDone) {
      m_compForNextRun = 0;
      SetCheck(kIdNextRun, 2);
    }
  });
  // Manual mode needs no test, so the box leaves the third state and shows the stored choice
  // again.
  On(kIdManualMode, [this] {
    m_compAutomatic = 0;
    SetCheck(kIdNextRun, m_compForNextRun);
  });
  On(kIdOnce, [this] { m_compAlways = 0; });
  On(kIdAlways, [this] { m_compAlways = 1; });
}

bool CIrComp::OnInitDialog() {
  m_port.m_model = m_model;
  SetCheck(kIdNextRun, m_compAutomatic && !m_testDone ? 2 : m_compForNextRun);
  CheckRadio(kIdAutomatic, m_compAutomatic ? 0 : 1);
  CheckRadio(kIdOnce, m_compAlways ? 1 : 0);
  if (m_testDone) ShowResults();
  return true;
}

// The box is drawn from m_compForNextRun after each click, not read back. While automatic mode has
// no test result, a click only restores the third state and the stored value stays as it was.
void CIrComp::OnNextRunClicked() {
  if (m_compAutomatic && !m_testDone) {
    SetCheck(kIdNextRun, 2);
    return;
  }
  m_compForNextRun = m_compForNextRun ? 0 : 1;
  SetCheck(kIdNextRun, m_compForNextRun);
}

void CIrComp::ShowResults() {
  SetText(kIdResistance, platform::Format("%.1f", static_cast<double>(m_resistance)));
  SetText(kIdRc, m_rcConstant > 10000 ? std::string(">10000")
                                      : platform::Format("%.1f", static_cast<double>(m_rcConstant)));
  SetText(kIdLevelShown, platform::Format("%.1f", static_cast<double>(m_levelResult)));
  SetText(kIdUncomp, platform::Format("%.1f", static_cast<double>(m_uncompResistance)));
}

namespace {
// Amperes per volt for range index k: k = 3 gives 1e-3, and 1e-4 in mode 3. An index outside 0 to
// 8 is held to the nearest end.
float ScaleOf(std::int32_t k, std::int32_t ampMode) {
  float scale = std::pow(10.0f, -static_cast<float>(std::clamp(k, 0, 8)));
  if (ampMode == 3) scale /= 10;
  return scale;
}
}  // namespace

// Also stores the reciprocal as m_feedbackResistance, 1000 ohm for a scale of 1e-3. RunTest relies
// on this side effect when it calls here and ignores the result.
float CIrComp::SensitivityToScale(std::int32_t k) {
  const float scale = ScaleOf(k, m_ampMode);
  m_feedbackResistance = std::fabs(1.0f / scale);
  return scale;
}

// Mode 3 is the one ScaleOf treats differently; an answer not listed here gives mode 0.
std::int32_t CIrComp::AmpModeOf(std::int32_t accessory) {
  using wire::AccessoryAnswer;
  switch (accessory) {
    case AccessoryAnswer(wire::kAccessoryRangeModule1): return 1;
    case AccessoryAnswer(wire::kAccessoryRangeModule): return 2;
    case AccessoryAnswer(wire::kAccessoryBooster): return 3;
    default: return 0;
  }
}

// The manual counterpart of the range choice in RunTest: the low range reaches a tenth of the
// feedback resistance. With k = 3 and mode 0 that is 100 ohm, so 50 ohm gives 0 and 150 ohm gives
// 1.
std::int32_t CIrComp::ManualRangeWord(float manualR, std::int32_t k, std::int32_t ampMode) {
  return manualR > std::fabs(1.0f / ScaleOf(k, ampMode)) / 10 ? 1 : 0;
}

// Least-squares line through m_value against m_time over first up to but not including end, with
// both limits held to the buffer. Fewer than two points give slope 0, with the single value, or 0,
// as intercept.
void CIrComp::FitLine(int first, int end) {
  first = std::clamp(first, 0, static_cast<int>(m_time.size()));
  end = std::clamp(end, first, static_cast<int>(m_time.size()));
  const int n = end - first;
  if (n < 2) {
    m_fitSlope = 0, m_fitIntercept = n == 1 ? m_value[static_cast<size_t>(first)] : 0;
    return;
  }
  // Working from the means keeps the float sums small, which matters because the times are
  // microseconds expressed in seconds.
  float mx = 0, my = 0;
  for (int i = first; i < end; ++i) mx += m_time[static_cast<size_t>(i)], my += m_value[static_cast<size_t>(i)];
  mx /= static_cast<float>(n), my /= static_cast<float>(n);
  float sxx = 0, sxy = 0;
  for (int i = first; i < end; ++i) {
    const float dx = m_time[static_cast<size_t>(i)] - mx;
    sxx += dx * dx;
    sxy += dx * (m_value[static_cast<size_t>(i)] - my);
  }
  m_fitSlope = sxx != 0 ? sxy / sxx : 0;
  m_fitIntercept = my - m_fitSlope * mx;
}

// Low byte first, and only the low 16 bits go out: 33018 (0x80FA) is sent as FA, 80.
void CIrComp::SendWord(std::int32_t w) {
  m_port.WriteByte(static_cast<std::uint8_t>(w & 0xFF));
  m_port.WriteByte(static_cast<std::uint8_t>((w >> 8) & 0xFF));
}

// Checks the link before writing, so a dead link sends nothing. Then come the code, a word count
// and that many words, all 16-bit. The result is also left in m_linkResult, and a write error
// after the check counts as failure too.
bool CIrComp::SendCommand(std::int32_t code) {
  m_port.m_model = m_model;
  m_port.m_showErrors = 0;
  m_linkResult = m_port.CheckLink();
  if (m_linkResult != 1) return false;
  SendWord(code);
  auto words = [this](std::initializer_list<std::int32_t> w) {
    SendWord(static_cast<std::int32_t>(w.size()));
    for (std::int32_t v : w) SendWord(v);
  };
  switch (code) {
    case wire::kSetSensitivity: words({m_rangeCode}); break;
    case wire::kSetE1: words({m_eLowWord}); break;
    case wire::kSetEBias: words({m_biasHigh}); break;
    case wire::kSetFilters: words({m_potentialFilter, m_rcCode, m_signalFilter}); break;
    case wire::kSetGain: words({m_gainA, m_gainB, m_gainC}); break;
    case wire::kStepCapture:
    case wire::kOvershoot:
      words({m_eLowWord, m_eHighWord, m_timerReload, m_captureWord4, m_averaging, m_pointsBefore, m_pointsAfter});
      break;
    case wire::kSetIrCompOn: words({m_irRange}); break;
    case wire::kSetIrComp: words({m_irDacWord}); break;
    // A command without words still sends its count, 0.
    default: words({}); break;
  }
  if (m_port.Failed()) m_linkResult = 0;
  return m_linkResult == 1;
}

void CIrComp::Wait(std::uint32_t ms) { platform::Sleep(ms); }

// Sets members only; the range and gain commands must follow before the instrument changes.
void CIrComp::SetRangeFromIndex(std::int32_t k) {
  // The two most sensitive ranges are the one above with the third x10 stage.
  if (k >= 6) {
    // Index 5 is code 5 without the extra gain, 6 is code 5 with it, and 7 is code 6 with it.
    m_rangeCode = k - 1;
    m_gainC = 1;
  } else {
    m_rangeCode = k;
    m_gainC = 0;
  }
}

// Less sensitive ranges get a higher code: range 0 gives 5, range 3 gives 2, and range 6 is held
// at 0. With the exception asked for, models 3800 to 4099 get 1 on every range.
std::int32_t CIrComp::RcCodeFor(std::int32_t range, bool modelException) const {
  if (modelException && m_model >= 3800 && m_model < 4100) return 1;
  return std::clamp(5 - range, 0, 6);
}

// Runs one step capture and reads m_pointsBefore + m_pointsAfter values, all still in converter
// counts. The baseline is the mean of the points before the step, while lo and hi span both parts.
// If the link fails the three outputs are left unset.
bool CIrComp::Capture(float* baseline, float* lo, float* hi, bool keepAfter) {
  if (!SendCommand(wire::kStepCapture)) return false;
  const float avg = static_cast<float>(std::max(m_averaging, 1));
  float sum = 0, mn = 1e30f, mx = -1e30f;
  for (int i = 0; i < m_pointsBefore + m_pointsAfter; ++i) {
    const float v = m_port.ReadLE24() / avg;
    if (m_port.Failed()) {
      m_linkResult = 0;
      return false;
    }
    // Samples that do not fit in m_value are still read, since leaving them in the port would put
    // later replies out of step.
    mn = std::min(mn, v), mx = std::max(mx, v);
    if (i < m_pointsBefore)
      sum += v;
    else if (keepAfter && i - m_pointsBefore < static_cast<int>(m_value.size()))
      m_value[static_cast<size_t>(i - m_pointsBefore)] = v;
  }
  *baseline = m_pointsBefore > 0 ? sum / static_cast<float>(m_pointsBefore) : 32768.0f;
  *lo = mn, *hi = mx;
  return true;
}

// Compensation goes off before the cell does. Results are ignored because this also runs after a
// link failure, when the remaining commands are still worth trying.
void CIrComp::LeaveSafe() {
  const std::int32_t range = m_irRange;
  m_irRange = 0;
  SendCommand(wire::kSetIrCompOn);
  // The zero was only for the command; the range chosen by the test is put back. The DAC word, in
  // contrast, stays 0.
  m_irRange = range;
  Wait(50);
  m_irDacWord = 0;
  SendCommand(wire::kSetIrComp);
  Wait(50);
  SendCommand(wire::kCellOff);
}

void CIrComp::Abort() {
  LeaveSafe();
  platform::Beep(platform::BeepKind::Default);
  platform::MessageBox("Link failed.", "Error", platform::Buttons::Ok, platform::Icon::Warning);
  SetFocus(0);
}

void CIrComp::RunTest() {
  // Brings the edited fields into the members; a rejected entry stops here, before anything is
  // sent.
  if (!UpdateData(true)) return;
  m_port.m_model = m_model;
  m_port.m_showErrors = 0;
  // Nothing has been switched yet, so this failure needs just the message and not Abort.
  if (m_port.CheckLink() != 1) {
    platform::Beep(platform::BeepKind::Default);
    platform::MessageBox("Link failed.", "Error", platform::Buttons::Ok, platform::Icon::Warning);
    SetFocus(0);
    return;
  }
  // Each command of the test: a failed link ends it at once.
  auto send = [this](std::int32_t code) {
    if (SendCommand(code)) return true;
    Abort();
    return false;
  };
  // The step is centred on the test potential: 0.05 V gives -0.025 V and +0.025 V, words 32518 and
  // 33018.
  m_eLowWord = LevelWord(-m_stepAmplitude / 2);
  m_eHighWord = LevelWord(m_stepAmplitude / 2);
  if (!send(3)) return;
  Wait(50);
  // A 32-bit DAC value with 32768 in the high word as zero. With a calibration of 1, 1 V gives
  // 36044.7 * 65536, so high word 36044 and low word 45875. The clamp keeps extreme potentials
  // from wrapping round.
  const double w = std::trunc((static_cast<double>(m_testPotential) * 32767 / 10 / m_dacCalibration + 32768) * 65536 + 0.1);
  const auto bias = static_cast<std::int64_t>(std::clamp(w, 0.0, 4294967295.0));
  m_biasHigh = static_cast<std::int32_t>(bias / 65536), m_biasLow = static_cast<std::int32_t>(bias % 65536);
  if (!send(4)) return;
  Wait(50);
  // The resistance has to be measured uncompensated, so the DAC word, the compensation range and
  // the stabilizer flag all start at 0.
  m_irDacWord = 0;
  if (!send(57)) return;
  Wait(50);
  m_irRange = 0, m_stabilizerOn = 0;
  if (!send(46)) return;
  Wait(50);
  m_potentialFilter = 0, m_rcCode = 0, m_signalFilter = 1;
  if (!send(6)) return;
  Wait(50);
  if (!send(39)) return;
  Wait(50);
  m_gainA = m_gainB = m_gainC = 0;
  if (!send(8)) return;
  Wait(50);
  if (!send(2)) return;
  Wait(50);
  if (!send(35)) return;
  Wait(1000);

  // Coarse range search: the peak of a short capture between 0.15 V and 2 V.
  m_timerReload = 65536 - 100;
  // The sampling period in seconds must match the timer reload: 100 counts are 1 us here, and the
  // slower captures below keep that ratio.
  float dt = 1e-6f;
  std::int32_t k = 3;
  m_rangeCode = 3, m_highestRange = 7, m_searchDescending = 0;
  float baseline = 0, lo = 0, hi = 0;
  // The index can climb from 3 to 7 and then fall to 0, at most 12 captures, so the limit of 16
  // does not cut the search short.
  for (int pass = 0; pass < 16; ++pass) {
    m_rcCode = RcCodeFor(m_rangeCode, true);
    if (!send(6)) return;
    SetRangeFromIndex(k);
    if (!send(0) || !send(8)) return;
    Wait(50);
    m_captureWord4 = 10, m_averaging = 2, m_pointsBefore = 100, m_pointsAfter = 10;
    if (!Capture(&baseline, &lo, &hi, false)) return Abort();
    const float p = std::max(std::fabs(Volts(lo)), std::fabs(Volts(hi)));
    if (p <= 2.0f) {
      // Once a range has overloaded, the search only goes down, otherwise it could swing between
      // two neighbours. For example 0.05 V at index 3 moves to 4; if 4 then gives 3 V, it returns
      // to 3 and accepts the small signal.
      if (p > 0.15f || m_searchDescending || k >= m_highestRange) break;
      ++k;
    } else {
      if (k == 0) break;
      m_searchDescending = 1;
      --k;
    }
  }
  // Fine range search with the whole response.
  m_searchDescending = 0;
  float scale = 1;
  for (int pass = 0; pass < 16; ++pass) {
    m_rcCode = RcCodeFor(m_rangeCode, false);
    if (!send(6)) return;
    Wait(10);
    SetRangeFromIndex(k);
    if (!send(0)) return;
    Wait(10);
    if (!send(8)) return;
    Wait(50);
    scale = SensitivityToScale(k);
    m_captureWord4 = 10, m_averaging = 256, m_pointsBefore = 100;
    // 1 ms of response, 1000 samples. The small addend keeps a quotient just under 1000 from being
    // cut to 999.
    m_pointsAfter = static_cast<std::int32_t>(0.001f / dt + 0.001f);
    std::fill(m_value.begin(), m_value.end(), 0.0f);
    if (!Capture(&baseline, &lo, &hi, true)) return Abort();
    const float p = std::max(std::fabs(Volts(lo)), std::fabs(Volts(hi)));
    if (p <= 9.0f) {
      if (p > 0.15f || m_searchDescending || k >= m_highestRange) break;
      ++k;
    } else {
      if (k == 0) break;
      m_searchDescending = 1;
      --k;
    }
  }
  const int n = std::min<int>(m_pointsAfter, static_cast<int>(m_value.size()));
  const float b = Volts(baseline) * scale;
  // From here m_value holds the size of the current change from the baseline in amperes, no longer
  // counts.
  for (int i = 0; i < n; ++i) m_value[static_cast<size_t>(i)] = std::fabs(b - Volts(m_value[static_cast<size_t>(i)]) * scale);

  // The fit window: from the peak to where the response has fallen to half.
  auto window = [this](int n, int start, int peakLimit, int minWidth, int* peak, int* end) {
    // Climbs from start until the next sample is lower, then looks for the first sample under half
    // that peak, beginning four further on. A very quick decay is widened to minWidth: with a peak
    // at 20 and a minimum of 5, the window is 20 up to 25.
    int pk = std::min(start, n - 2);
    for (int i = start; i < n - 1 && i < peakLimit; ++i) {
      pk = i;
      if (m_value[static_cast<size_t>(i + 1)] < m_value[static_cast<size_t>(i)]) break;
    }
    int e = n - 2;
    for (int j = pk + 4; j < n - 1; ++j) {
      e = j;
      if (m_value[static_cast<size_t>(j)] < m_value[static_cast<size_t>(pk)] / 2) break;
    }
    if (e - pk < minWidth) e = pk + minWidth;
    *peak = std::max(pk, 0);
    *end = std::min(e, n);
  };
  auto fit = [&](int n, int peak, int end, float step) {
    // Replaces the currents by their logarithms, so the window must be found first. Time starts
    // one step before the first sample, which makes the intercept the logarithm of the current at
    // the moment of the step.
    for (int i = 0; i < n; ++i) {
      m_time[static_cast<size_t>(i)] = static_cast<float>(i + 1) * step;
      m_value[static_cast<size_t>(i)] = std::log(std::max(m_value[static_cast<size_t>(i)], kFloor));
    }
    FitLine(peak, end);
  };
  // On the more sensitive ranges the peak is looked for later, 10 or 50 us into the response.
  const int start = scale < 1e-7f ? 50 : scale < 1e-6f ? 10 : 0;
  int peak = 0, end = 0;
  window(n, start, n, 5, &peak, &end);
  fit(n, peak, end, dt);
  // Ohm's law at time zero, before the decay: a 0.05 V step with an extrapolated current of 1e-4 A
  // gives 500 ohm.
  m_resistance = m_stepAmplitude / std::exp(m_fitIntercept);
  SetText(kIdResistance, platform::Format("%.1f", static_cast<double>(m_resistance)));
  platform::PumpMessages();
  // The slope is -1/RC per second, so -5000 gives 200 us. A flat line is given a huge constant,
  // which sends it to the slowest capture below.
  m_rcConstant = m_fitSlope != 0 ? std::fabs(1e6f / m_fitSlope) : 1e9f;

  // A slow cell is measured again with a longer sampling period.
  if (m_rcConstant > 2000) {
    m_captureWord4 = 20, m_averaging = 2, m_pointsBefore = 100, m_pointsAfter = 400;
    // The 400 samples cover 2, 20 or 200 ms as the first estimate grows. Only the RC constant is
    // taken from this second fit; the resistance stays as first measured.
    if (m_rcConstant <= 20000) {
      m_timerReload = 65536 - 500, dt = 5e-6f, m_captureWord4 = 20;
    } else if (m_rcConstant <= 200000) {
      m_timerReload = 65536 - 5000, dt = 5e-5f, m_captureWord4 = 50;
    } else {
      m_timerReload = 65536 - 50000, dt = 5e-4f, m_captureWord4 = 200;
    }
    std::fill(m_value.begin(), m_value.end(), 0.0f);
    if (!Capture(&baseline, &lo, &hi, true)) return Abort();
    const float bb = Volts(baseline) * scale;
    for (int i = 0; i < 400; ++i) {
      // The sign is kept here, unlike the absolute value in the first pass, so samples at or
      // beyond the baseline fall to the floor before the logarithm.
      const float v = bb - Volts(m_value[static_cast<size_t>(i)]) * scale;
      m_value[static_cast<size_t>(i)] = v <= 0 ? kFloor : v;
    }
    window(400, 0, 20, 10, &peak, &end);
    fit(400, peak, end, dt);
    m_rcConstant = m_fitSlope != 0 ? std::fabs(1e6f / m_fitSlope) : 1e9f;
  }
  SetText(kIdRc, m_rcConstant > 10000 ? std::string(">10000")
                                      : platform::Format("%.1f", static_cast<double>(m_rcConstant)));
  platform::PumpMessages();

  // Compensation on the next run's range.
  SensitivityToScale(m_expRangeCode);
  const float rf = m_feedbackResistance;
  float ratio;
  // Ratio is the DAC voltage for 100 % compensation, and the low range is taken when the requested
  // level fits in its 10 V. With a feedback resistance of 1000 ohm, 50 ohm at 100 % takes range 0
  // and 5 V; 500 ohm takes range 1, also at 5 V.
  if (rf / 10 >= m_resistance * m_compLevel / 100) {
    m_irRange = 0, ratio = m_resistance / rf * 100;
  } else {
    m_irRange = 1, ratio = m_resistance / rf * 10;
  }
  m_rangeCode = m_expRangeCode;
  m_rcCode = RcCodeFor(m_rangeCode, true);
  if (!send(6) || !send(0)) return;
  Wait(50);
  m_gainA = 0;
  if (!send(8)) return;
  Wait(50);
  if (!send(46)) return;
  Wait(50);

  // Level search.
  auto compensated = [&](float v) {
    float r = v / 10 * rf;
    if (m_irRange == 0) r /= 10;
    return r;
  };
  // -1 is a level the search cannot reach, so the comparison below fails until the stabilizer has
  // been switched on.
  float level = 0, v = 0, stabilizerLevel = -1;
  for (int pass = 0; pass < 400; ++pass) {
    level = std::min(level + LevelStep(level), m_compLevel);
    v = ratio * level / 100;
    // The DAC ends at 10 V. With ratio 15, level 65 needs 9.75 V, but 70 would need 10.5 V, so it
    // is cut to 9.999 V and level 66.66, and the check at the end of the pass stops the search
    // there.
    if (v > 10) {
      v = 9.999f;
      level = 9.999f / ratio * 100;
      platform::MessageBox("Maximum compensation is limited due to Ru > Rf", "Information", platform::Buttons::Ok,
                           platform::Icon::Information);
    }
    // 0 to 10 V maps to 0 to 65535; 5 V gives 32767.
    m_irDacWord = static_cast<std::int32_t>(static_cast<double>(v) * 65535 / 10 + 0.1);
    if (!send(57)) return;
    Wait(50);
    if (m_rcConstant < 1000)
      m_timerReload = 65536 - 500;
    else if (m_rcConstant > 1000 && m_rcConstant <= 10000)
      m_timerReload = 65536 - 5000;
    else if (m_rcConstant > 10000)
      m_timerReload = 65536 - 50000;
    m_captureWord4 = 25, m_averaging = 1, m_pointsBefore = 1, m_pointsAfter = 500;
    bool accepted = false, ended = false;
    // A refused level gets a second try only if the stabilizer was still off; it is switched on
    // and the same level measured again.
    for (int retry = 0; retry < 2; ++retry) {
      if (!send(45)) return;
      float r[3];
      for (float& x : r) x = -Volts(m_port.ReadLE16());
      if (m_port.Failed()) return Abort();
      const float a = r[0], bb = r[1], c = r[2];
      // Passes when the second reading is below the first, or when their difference is a small
      // enough part of the first-to-third change. Readings 1.0, 1.1 and 0 make 10 %, accepted with
      // a limit of 15 but not with 5. Equal first and third readings are kept out of the division.
      accepted = a - bb > 0 || (a - c != 0 && std::fabs(a - bb) / std::fabs(a - c) < m_overshoot / 100);
      if (accepted) break;
      if (!m_stabilizerOn) {
        m_stabilizerOn = 1;
        stabilizerLevel = level;
        if (!send(38)) return;
        Wait(50);
        continue;
      }
      // The stabilizer did not help at the very level it was switched on for, so it goes off
      // again. If it had already carried an earlier level, it stays on.
      if (level == stabilizerLevel) {
        m_stabilizerOn = 0;
        if (!send(39)) return;
      }
      // Backs off by the step size of the refused level, 60 to 55 for example; a refusal at the
      // first level, 5, ends at 0.
      level = std::max(level - LevelStep(level), 0.0f);
      ended = true;
      break;
    }
    if (ended || !accepted) break;
    SetText(kIdLevelShown, platform::Format("%.1f   ", static_cast<double>(level)));
    m_levelResult = level;
    m_compResistance = compensated(v);
    m_uncompResistance = std::max(m_resistance - m_compResistance, 0.0f);
    SetText(kIdUncomp, platform::Format("%.1f", static_cast<double>(m_uncompResistance)));
    platform::PumpMessages();
    if (level >= m_compLevel || v >= 9.99f) break;
  }
  // Level may have been lowered after the last display, so the results are worked out again from
  // level and not from v, which still belongs to the refused try.
  m_levelResult = level;
  m_compResistance = compensated(ratio * level / 100);
  // A level above 100 % compensates more than the measured resistance; the remainder is then shown
  // as 0, not negative.
  m_uncompResistance = std::max(m_resistance - m_compResistance, 0.0f);
  ShowResults();
  // Set only after a complete test, these release the next-run box in automatic mode and tick it.
  m_testDone = 1, m_compForNextRun = 1;
  SetCheck(kIdNextRun, 1);
  SetFocus(0);
  platform::Beep(platform::BeepKind::Default);
  LeaveSafe();
}
