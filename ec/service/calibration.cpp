// The ADC calibration check made before runs, the calibration sequence and the
// write of the calibration image into the instrument's store.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "instrument/run.h"
#include "instrument/wire.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "service/test32d.h"

namespace {
constexpr double kSamples = 50000;

// "Calibrate now?": with nobody to answer (no display) the answer is no, so that a macro never
// rewrites the instrument's calibration; a person gets OK as the default button.
int Ask(const std::string& text, const std::string& title) {
  const int defaultButton = platform::host().IsHeadless() ? 1 : 0;
  return platform::MessageBox(text, title, platform::Buttons::OkCancel, platform::Icon::Question, defaultButton);
}

// The DAC range scales' band, titles and texts (the calibration's and the check's).
constexpr float kDacScaleMin = 0.5f, kDacScaleMax = 1.5f;
const char* const kDacTitle[3] = {"DAC 0.65535V scale error.", "DAC 0.065535V scale error.",
                                  "DAC 0.0065535V scale error."};
bool DacScaleInBand(float v) { return v <= kDacScaleMax && v >= kDacScaleMin; }

// The stored reference scale last reported as out of its band: each such value is said once.
std::int64_t s_reportedRefScale = -1;

// The neutral calibration: what a run may use when nothing trustworthy is known.
void NeutralAdcCalibration() {
  for (int k = 0; k < 4; ++k) g_adcOffset[k] = 0.0f, g_adcScale[k] = 1.0f;
}

bool WaitForByte(CSerialPort& port, std::uint8_t want, std::uint32_t ms) {
  return port.ReadByteTimeout(ms) == want;
}
}  // namespace

void CTest32D::ReadReferenceScale() {
  if (g_rdeCalibration == 1.0f) {
    platform::Sleep(50);
    m_address = wire::kStoreRefScale;
    m_byteCount = 4;
    SendTestCommand(wire::kStoreRead);
    if (m_linkOk != 1) return;
    // The instrument always answers with the four bytes (all 255 when nothing is stored). Each
    // is awaited as long as any reply: on a loaded machine a short wait gave up on bytes still
    // on their way, and the stored scale was lost. A silent instrument is a failed link.
    std::uint32_t b[4];
    for (int k = 0; k < 4; ++k) b[k] = static_cast<std::uint32_t>(m_port.ReadByte());
    if (m_port.Failed()) {
      m_linkOk = 0;
      return;
    }
    if (b[0] == 255 && b[1] == 255 && b[2] == 255 && b[3] == 255) return;
    const std::uint32_t raw = b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24;
    double scale = raw / 32768.0 / 65536;
    const bool inBand = scale >= 0.98 && scale <= 1.02;
    g_rdeCalibration = inBand ? static_cast<float>(scale) : 1.0f;
    if (!inBand && s_reportedRefScale != raw) {
      s_reportedRefScale = raw;
      platform::MessageBox(platform::Format("The stored reference scale %.4f is outside 0.98 to 1.02: the reference "
                                            "scale 1.0 is used.",
                                            scale),
                           "Information", platform::Buttons::Ok, platform::Icon::Warning);
    }
  }
  m_ref = g_rdeCalibration * 5.0f;
}

void CheckRunAdcCalibration(CRun& run) {
  CTest32D test;
  test.m_model = run.m_model;
  test.CheckAdcCalibration();
  run.m_linkOk = test.m_linkOk;  // the check's link result; a failure is the run's outcome
  if (test.m_linkOk != 1) {
    run.FailLinkAsNoted("no reply while the ADC calibration was read");
  } else if (test.m_storeUnsteady) {
    run.FailLink(
        platform::Format("the ADC calibration in the instrument's store did not come alike twice in %d "
                         "reads (bytes garbled on the line)",
                         CTest32D::kStoreReads));
  } else if (!test.m_declined.empty() && platform::host().IsHeadless()) {
    // Nobody was there to decide: a run never goes on with a calibration known to be bad.
    std::fprintf(stderr,
                 "The stored ADC calibration fails its check (%s) and was not renewed: the run is not started.\n",
                 test.m_declined.c_str());
    run.RaiseRunError(kRunErrorBadCalibration);
  }
}

bool CTest32D::ReadAdcImage(std::uint32_t s[18]) {
  m_sampleCount = 50000;
  m_address = wire::kStoreAdcImage;
  m_byteCount = wire::kStoreAdcImageBytes;
  SendTestCommand(wire::kStoreRead);
  if (m_linkOk != 1) return false;
  for (int k = 0; k < 18; ++k) s[k] = ReadDword();
  return m_linkOk == 1;  // an incomplete image derives nothing
}

void CTest32D::DeriveAdcCalibration(const std::uint32_t s[18]) {
  float offset[4], scale[4];
  offset[0] = static_cast<float>((s[0] / kSamples - 32768) * 10 / 32768);
  offset[1] = static_cast<float>((s[1] / kSamples - 32768) * 2.5 / 32768);
  offset[2] = static_cast<float>((s[2] / kSamples - 32768) * 10 / 32768);
  offset[3] = static_cast<float>((s[3] / kSamples - 32768) * 2.5 / 32768);
  scale[0] = static_cast<float>(std::fabs(((s[4] / kSamples - 32768) * 10 / 32768 - offset[0]) / 9));
  scale[1] = static_cast<float>(std::fabs(((s[5] / kSamples - 32768) * 2.5 / 32768 - offset[1]) / 2.4));
  scale[2] = static_cast<float>(std::fabs(((s[6] / kSamples - 32768) * 10 / 32768 - offset[2]) / 9));
  scale[3] = static_cast<float>(std::fabs(((s[7] / kSamples - 32768) * 2.5 / 32768 - offset[3]) / 2.4));
  for (int k = 0; k < 4; ++k) g_adcOffset[k] = offset[k], g_adcScale[k] = scale[k];
  const float a = m_adcSpan1;
  auto cc = [&](std::uint32_t raw) {
    return ((static_cast<double>(raw & 0xFFFF) - 32768) * a / 32768 - g_adcOffset[0]) / g_adcScale[0];
  };
  g_ccCap = static_cast<float>(-(cc(s[9]) - cc(s[8])) / 5);
  auto dac = [&](std::uint32_t raw) { return ((raw / kSamples - 32768) * a / 32768) / g_adcScale[0]; };
  static const double kDiv[4] = {1.3, 1.984, 9.92, 1.984};
  for (int r = 0; r < 4; ++r)
    g_dacCal[r + 1] = static_cast<float>(std::fabs((dac(s[11 + 2 * r]) - dac(s[10 + 2 * r])) / kDiv[r]));
}

bool CTest32D::AdcCalibrationPasses() const {
  for (int k = 0; k < 4; ++k)
    if (!(std::fabs(g_adcOffset[k]) <= m_offsetLimit) || !(g_adcScale[k] <= m_scaleMax && g_adcScale[k] >= m_scaleMin))
      return false;
  for (int k = 1; k <= 3; ++k)
    if (!DacScaleInBand(g_dacCal[k])) return false;
  return true;
}

void CTest32D::CheckAdcCalibration() {
  m_checking = true;
  m_storeUnsteady = false;
  m_declined.clear();
  struct Guard {
    bool& f;
    ~Guard() { f = false; }
  } guard{m_checking};
  platform::Sleep(20);
  g_rdeCalibration = 1.0f;
  ReadReferenceScale();
  if (m_linkOk != 1) return;

  m_address = wire::kStoreAdcImage;
  m_byteCount = 4;
  SendTestCommand(wire::kStoreRead);
  if (m_linkOk != 1) return;
  std::uint32_t first = ReadDword();
  if (m_linkOk != 1) return;
  if (first == 0xFFFFFFFFu) {
    if (Ask("No ADC calibration data is stored. \nDo you want to calibrate now?", "Error") != platform::kIdOk) {
      // Values from an earlier instrument or an earlier check must not stand for
      // this one: the run goes on with the neutral calibration.
      NeutralAdcCalibration();
      return;
    }
    CalibrateAndStore();
  }

  std::uint32_t image[18];
  if (!ReadAdcImage(image)) return;
  DeriveAdcCalibration(image);
  if (!AdcCalibrationPasses()) {
    // A byte garbled on the line gives a value out of its limits as a bad store does: before
    // anything is asked the store is read again, and each word of the image is used only once
    // two reads agree on it. An image whose words do not come alike twice within kStoreReads
    // reads is the link's, and nothing of it is used.
    std::uint32_t s[18] = {}, reads[kStoreReads][18];
    std::copy(image, image + 18, reads[0]);
    bool agreed[18] = {};
    int open = 18;
    for (int read = 1; read < kStoreReads && open > 0; ++read) {
      if (!ReadAdcImage(reads[read])) return NeutralAdcCalibration();
      for (int w = 0; w < 18; ++w)
        for (int before = 0; before < read && !agreed[w]; ++before)
          if (reads[before][w] == reads[read][w]) agreed[w] = true, s[w] = reads[read][w], --open;
    }
    if (open > 0) {
      m_storeUnsteady = true;
      NeutralAdcCalibration();
      return;
    }
    DeriveAdcCalibration(s);
  }

  // Checks in order. Each failing value is repaired before the question; when the
  // user declines, the check ends there: the user has chosen to go on as things stand.
  static const char* kOffsetTitle[4] = {"ADC offset Error!", "ADC offset 2 Reading Error!",
                                        "ADC offset 3 Reading Error!", "ADC offset 4 Reading Error!"};
  static const char* kScaleTitle[4] = {"ADC scale Error!", "ADC scale 2 reading Error!",
                                       "ADC scale 3 reading Error!", "ADC scale 4 reading Error!"};
  for (int k = 0; k < 8; ++k) {
    bool isOffset = k < 4;
    float& v = isOffset ? g_adcOffset[k] : g_adcScale[k - 4];
    bool bad = isOffset ? !(std::fabs(v) <= m_offsetLimit) : !(v <= m_scaleMax && v >= m_scaleMin);
    if (!bad) continue;
    v = isOffset ? 0.0f : 1.0f;
    const char* title = isOffset ? kOffsetTitle[k] : kScaleTitle[k - 4];
    if (Ask("ADC calibration may be needed. \nDo you want to calibrate now?", title) != platform::kIdOk) {
      m_declined = title;
      return;
    }
    CalibrateAndStore();
  }
  if (!(g_ccCap <= 1.15f && g_ccCap >= 0.85f)) g_ccCap = 1.0f;
  // The DAC range scales read from the store are checked as the calibration checks them: a
  // store written over a faulty link must not scale every potential of a fine range.
  for (int k = 1; k <= 4; ++k) {
    float& v = g_dacCal[k];
    if (DacScaleInBand(v)) continue;
    v = 1.0f;
    if (k == 4) continue;  // the 10 mV range has no check of its own in the calibration
    if (Ask("ADC calibration may be needed. \nDo you want to calibrate now?", kDacTitle[k - 1]) != platform::kIdOk) {
      m_declined = kDacTitle[k - 1];
      return;
    }
    CalibrateAndStore();
  }
}

void CTest32D::CalibrateAndStore() {
  m_port.m_model = m_model;
  m_linkOk = m_port.CheckLink();
  if (m_linkOk != 1) {
    m_linkOk = 0;
    ShowTestError(kMsgLinkFailed);
    return;
  }
  const std::int32_t quiet[7] = {0, 0, 1, 5368, 0, 0, 0};
  std::memcpy(m_sine, quiet, sizeof quiet);
  SendTestCommand(wire::kSineSetup);
  platform::Sleep(100);
  RunAdcCalibration();
  if (!m_calibValid || m_linkOk != 1) return;

  m_address = wire::kStoreAdcImage;
  m_byteCount = wire::kStoreAdcImageBytes;
  SendTestCommand(wire::kStoreWrite);
  if (m_linkOk != 1) {
    ShowTestError(kMsgLinkFailed);
    return;
  }
  if (!UnlockStore()) return;
  for (std::uint8_t b : m_image) SendByte(b);
  if (!StoreAcknowledged()) return;
  platform::MessageBox("ADC offset check and save successful", "Information");
}

void CTest32D::ShowStoreFailure(const char* text) {
  platform::MessageBox(text, "Information");
  ShowTestError(kMsgStoreFailed);
}

bool CTest32D::UnlockStore() {
  static const char* const kErr[5] = {"Error 1.", "Error 2.", "Error 3.", "Error 4.", "Error 5."};
  for (int k = 0; k < 5; ++k) {
    if (k < 4) SendByte(wire::kUnlockBytes[static_cast<std::size_t>(k)]);
    const std::uint8_t want = k < 4 ? wire::kUnlockBytes[static_cast<std::size_t>(k)] : wire::kStoreAck;
    if (!WaitForByte(m_port, want, k == 0 || k == 4 ? 10000 : 1000)) {
      ShowStoreFailure(kErr[k]);
      return false;
    }
  }
  return true;
}

bool CTest32D::StoreAcknowledged() {
  if (WaitForByte(m_port, wire::kStoreAck, 10000)) return true;
  ShowStoreFailure("Error 6.");
  return false;
}

void CTest32D::RunAdcCalibration() {
  m_calibValid = 1;
  m_linkFaults = 0;
  for (auto& b : m_image) b = 255;
  SetE1Range(1);
  if (m_linkOk != 1) {
    ShowTestError(kMsgLinkFailed);
    m_calibValid = 0;
    return;
  }
  m_filters[0] = 0, m_filters[1] = 0, m_filters[2] = 2;
  SendTestCommand(wire::kSetFilters);
  m_filters2[0] = 0, m_filters2[1] = 2;
  SendTestCommand(wire::kSetFilters2);
  platform::Sleep(3);
  SetSens1(1);
  platform::Sleep(2);
  platform::host().SetWaitCursor(true);
  ZeroDacs();
  SetGains(0, 0, 0);
  SetSwitch(93, 0);
  SetSwitch(92, 0);
  SetSwitch(91, 0);
  platform::Sleep(50);

  auto record = [&](int r, std::uint32_t sum) {
    for (int k = 0; k < 4; ++k) m_image[4 * r + k] = static_cast<std::uint8_t>(sum >> (8 * k));
  };
  auto volts = [&](std::uint32_t sum, float span) { return (sum / kSamples - 32768) * span / 32768; };
  std::uint32_t s;
  // ADC 1 offsets and scales (input 9), then ADC 2 (input 10).
  SetAdcRanges(1, 1);
  s = AdcSum(9); record(0, s); g_adcOffset[0] = static_cast<float>(volts(s, m_adcSpan1));
  SetAdcRanges(0, 1);
  s = AdcSum(9); record(1, s); g_adcOffset[1] = static_cast<float>(volts(s, m_adcSpan1));
  SetAdcRanges(1, 1); SetEBias(9.0f); platform::Sleep(500);
  s = AdcSum(9); record(4, s); g_adcScale[0] = static_cast<float>(std::fabs((volts(s, m_adcSpan1) - g_adcOffset[0]) / 9));
  SetAdcRanges(0, 1); SetEBias(2.4f); platform::Sleep(500);
  s = AdcSum(9); record(5, s); g_adcScale[1] = static_cast<float>(std::fabs((volts(s, m_adcSpan1) - g_adcOffset[1]) / 2.4));
  SetAdcRanges(1, 1); SetEBias(0.0f); platform::Sleep(500);
  s = AdcSum(10); record(2, s); g_adcOffset[2] = static_cast<float>(volts(s, m_adcSpan2));
  SetAdcRanges(1, 0);
  s = AdcSum(10); record(3, s); g_adcOffset[3] = static_cast<float>(volts(s, m_adcSpan2));
  SetAdcRanges(1, 1); SetEBias(9.0f); platform::Sleep(500);
  s = AdcSum(10); record(6, s); g_adcScale[2] = static_cast<float>(std::fabs((volts(s, m_adcSpan2) - g_adcOffset[2]) / 9));
  SetAdcRanges(1, 0); SetEBias(2.4f); platform::Sleep(500);
  s = AdcSum(10); record(7, s); g_adcScale[3] = static_cast<float>(std::fabs((volts(s, m_adcSpan2) - g_adcOffset[3]) / 2.4));
  if (m_linkOk != 1) {
    ShowTestError(kMsgLinkFailed);
    m_calibValid = 0;
    platform::host().SetWaitCursor(false);
    return;
  }

  SetAdcRanges(1, 1); SetEBias(0.0f); SetSens1(1);
  m_filters[0] = 2, m_filters[1] = 0, m_filters[2] = 2;
  SendTestCommand(wire::kSetFilters);
  SetE1(0); SetEBias(0); SetGains(0, 0, 0);

  // CC capacitor test, twice.
  int passes = 0;
  float lastS = 1.0f;
  for (int pass = 0; pass < 2; ++pass) {
    m_e1Word = E1ToDacWord(1.0f);
    SetCcTimer(0.005f);
    SendTestCommand(wire::kCcTest);
    std::uint32_t r1 = m_linkOk == 1 ? ReadWord() : 32768;
    std::uint32_t r2 = m_linkOk == 1 ? ReadWord() : 32768;
    record(8, r1);
    record(9, r2);
    auto c = [&](std::uint32_t r) { return ((static_cast<double>(r) - 32768) * m_adcSpan1 / 32768 - g_adcOffset[0]) / g_adcScale[0]; };
    float sv = static_cast<float>(std::fabs((c(r2) - c(r1)) / 5));
    if (sv > 0.85f && sv < 1.15f) ++passes;
    lastS = sv;
    SetE1(0);
  }
  if (passes == 2) g_ccCap = lastS;

  // E1 fine ranges.
  static const double kDiv[4] = {1.3, 1.984, 9.92, 1.984};
  static const std::int32_t kGains[4][3] = {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 1}};
  for (int r = 0; r < 4; ++r) {
    SetE1Range(2 + r);
    double v[2];
    const std::int32_t words[2] = {65268, 268};
    for (int k = 0; k < 2; ++k) {
      m_e1Word = words[k];
      SendTestCommand(wire::kSetE1);
      if (k == 0 && r > 0) SetGains(kGains[r][0], kGains[r][1], kGains[r][2]);
      platform::Sleep(2);
      s = AdcSum(9);
      record(10 + 2 * r + k, s);
      v[k] = (volts(s, m_adcSpan1) - g_adcOffset[0]) / g_adcScale[0];
    }
    g_dacCal[r + 1] = static_cast<float>(std::fabs((v[1] - v[0]) / kDiv[r]));
  }
  SetGains(0, 0, 0);
  SetE1(0);
  m_adcInput = 0;
  SendTestCommand(wire::kSelectAdc);

  // Checks.
  struct Check {
    float* value;
    bool offset;
    bool clearsValid;
    const char* fmt;
    const char* title;
  };
  const Check checks[] = {
      {&g_adcOffset[0], true, true, "ADC offset1 = %.4fV ", "ADC offset 1 test error."},
      {&g_adcOffset[1], true, true, "ADC offset 2 = %.4fV ", "ADC offset 2 test error."},
      {&g_adcOffset[2], true, true, "ADC offset 3 = %.4fV ", "ADC offset 3 test error."},
      {&g_adcOffset[3], true, true, "ADC offset 4 = %.4fV ", "ADC offset 4 test error."},
      {&g_adcScale[0], false, true, "ADC scale 1 = %.4f", "ADC1 10V scale test error."},
      {&g_adcScale[1], false, true, "ADC scale 2 = %.4f", "ADC1 2.5V scale test error."},
      {&g_adcScale[2], false, true, "ADC scale 3 = %.4f", "ADC2 10V scale test error."},
      {&g_adcScale[3], false, true, "ADC scale 4 = %.4f", "ADC2 2.5V scale test error."},
  };
  for (const Check& c : checks) {
    bool bad = c.offset ? !(std::fabs(*c.value) <= m_offsetLimit) : !(*c.value <= m_scaleMax && *c.value >= m_scaleMin);
    if (!bad) continue;
    std::string text = platform::Format(c.fmt, static_cast<double>(*c.value));
    *c.value = c.offset ? 0.0f : 1.0f;
    if (c.clearsValid) m_calibValid = 0;
    platform::MessageBox(text, c.title);
  }
  if (passes < 2) {
    std::string text = platform::Format(" cccap=%.4f ", static_cast<double>(g_ccCap));
    g_ccCap = 1.0f;
    m_calibValid = 0;
    platform::MessageBox(text, "CC Cap test error.");
  }
  static const char* kDacFmt[3] = {"DAC 0.65535 scale = %.4f ", "DAC 0.065535 scale = %.4f ",
                                   "DAC 0.0065535 scale = %.4f "};
  for (int k = 0; k < 3; ++k) {
    float& v = g_dacCal[k + 1];
    if (DacScaleInBand(v)) continue;
    std::string text = platform::Format(kDacFmt[k], static_cast<double>(v));
    v = 1.0f;
    m_calibValid = 0;  // an image with a faulty range would scale every potential of that range
    platform::MessageBox(text, kDacTitle[k]);
  }
  g_rdeCalibration = 1.0f;
  ReadReferenceScale();
  platform::host().SetWaitCursor(false);
  // Bytes lost or garbled on the way make readings that no check can tell from good ones:
  // a calibration over a link that failed even once is not stored.
  if (m_linkOk != 1 || m_linkFaults > 0) {
    m_calibValid = 0;
    ShowTestError(kMsgLinkFailed);
  }
}
