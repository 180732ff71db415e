/*
 * Measures the instrument's own offsets, sensitivity ranges and gain stages, compares them with
 * fixed limits and shows the outcome. RunSelfTest copies the options into a SelfTestValues,
 * MeasureSelfTest fills it from the instrument, and CSelftest turns it into text through
 * WriteSelfTestReport, which needs no instrument. OnTestCh2 is a separate, table-driven test of
 * channel 2 that reports by message boxes instead. Both tests call CheckAdcCalibration before
 * measuring, because ReadVolts corrects its readings with the global ADC offsets and scales. A
 * lost link shows in m_linkOk, so readings count only while that is 1.
 */
#include "service/selftest.h"

#include <cmath>

#include "instrument/run.h"
#include "instrument/wire.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "service/test32d.h"

namespace {

constexpr float kOffsetLimit = 0.01f;                              // V
// Indexed by decade minus one, like SelfTestValues::sens, so kSensLimit[2] belongs to 1e-3 A/V.
constexpr float kSensLimit[6] = {10.0f, 4.0f, 2.0f, 2.0f, 4.0f, 10.0f};  // % at 1e-1 ... 1e-6 A/V
constexpr float kGainLimit = 3.0f;                                 // %
const char* const kStage[3] = {"1st", "2nd", "3rd"};

platform::DialogTemplate SelftestTemplate() {
  platform::DialogTemplate t;
  t.id = 235;
  t.caption = "Hardware Test Results";
  t.size = {300, 260};
  t.controls = {{platform::kIdcOk, platform::ControlKind::Button, "OK", {}, {}, false, true},
                {platform::kIdcHelp, platform::ControlKind::Button, "&Help"},
                {kIdSelfTestText, platform::ControlKind::MultiEdit, ""}};
  return t;
}

float Error(float factor) { return (factor - 1.0f) * 100.0f; }

}  // namespace

// Builds the report text and the verdict from values already measured. The short form lists
// failing values, or one OK line for a group without any; the detailed form lists each value with
// its status.
SelfTestReport WriteSelfTestReport(const SelfTestValues& v) {
  SelfTestReport r;
  auto line = [&r](const std::string& s) { r.text += s + "\r\n"; };
  // The short form fails a value above its limit, the detailed form one at or above it.
  auto fails = [&r, &v](float value, float limit) {
    // The comparisons are negated so that a NaN counts as a failure. An offset of exactly
    // kOffsetLimit passes in the short form and fails in the detailed one.
    const bool bad = v.detailed ? !(std::fabs(value) < limit) : !(std::fabs(value) <= limit);
    if (bad) r.passed = false;
    return bad;
  };
  static const char* const kMonths[12] = {"Jan-", "Feb-", "Mar-", "Apr-", "May-", "Jun-",
                                          "Jul-", "Aug-", "Sep-", "Oct-", "Nov-", "Dec-"};
  line("Digital circuitry test results:");
  line(platform::Format("    ROM version: %.2f", v.romVersion / 100.0));
  // A month outside 1 to 12 is left blank, which keeps the index within the table when the
  // instrument sends an odd date.
  const std::string month = v.month >= 1 && v.month <= 12 ? kMonths[v.month - 1] : "";
  line(platform::Format("    ROM revision date: %i-%s%d", static_cast<int>(v.day), month.c_str(), static_cast<int>(v.year)));
  line(platform::Format("    Check Code: %d  %d", static_cast<int>(v.check2), static_cast<int>(v.check1)));
  line("");
  const char* kOut = "Out of range!";
  auto galvanostat = [&] {
    if (!v.galvanostat) return;
    // The reading is the change caused by a 2 V bias step, so half of it should be near 1: 1.9 V
    // gives 0.95 and passes, 1.7 V gives 0.85 and fails. The failure text shows the reading
    // itself, not the half.
    const float half = std::fabs(v.galvReading) / 2.0f;
    if (half >= 0.9f && half <= 1.1f) {
      line("Galvanostat test OK.");
    } else {
      r.passed = false;
      line(platform::Format("Galvanostat reading = %.4f    Out of range!", v.galvReading));
    }
    line("");
  };
  if (!v.detailed) {
    line(fails(v.eOffset, kOffsetLimit) ? platform::Format("E offset (V) = %.4f", v.eOffset)
                                        : std::string("Potential offset test OK."));
    line("");
    for (int ch = 1; ch <= (v.secondChannel ? 2 : 1); ++ch) {
      bool any = false;
      for (int k = 1; k <= 6; ++k) {
        // Offsets are stored from index 1, channel 1 in 1 to 6 and channel 2 in 7 to 12: channel 2
        // with k = 3 is element 9.
        const float o = v.offsets[(ch - 1) * 6 + k];
        if (fails(o, kOffsetLimit)) any = true, line(platform::Format("i%d offset (1e-%dA/V) = %.4f", ch, k, o));
      }
      if (!any) line(platform::Format("Channel %d offset test OK.", ch));
      line("");
    }
    bool any = false;
    for (int d = 1; d <= 6; ++d) {
      const float e = Error(v.sens[d - 1]);
      if (fails(e, kSensLimit[d - 1])) any = true, line(platform::Format("Sensitivity (1e-%dA/V) error = %.2f%s", d, e, "%"));
    }
    if (!any) line("Sensitivity test OK.");
    line("");
    any = false;
    for (int g = 0; g < 3; ++g) {
      const float e = Error(v.gains[g]);
      if (fails(e, kGainLimit)) any = true, line(platform::Format("%s gain stage error = %.2f%s", kStage[g], e, "%"));
    }
    if (!any) line("Gain stages test OK.");
    line("");
  } else {
    // Judges the value as well as wording it: the call to fails clears r.passed, so a line printed
    // without status would leave its value out of the verdict.
    auto status = [&](float value, float limit) { return fails(value, limit) ? kOut : ""; };
    line(platform::Format("    E1 offset (V) = %.4f    %s", v.eOffset, status(v.eOffset, kOffsetLimit)));
    line("");
    for (int ch = 1; ch <= (v.secondChannel ? 2 : 1); ++ch) {
      line(platform::Format("Channel %d Offset:", ch));
      for (int k = 1; k <= 6; ++k) {
        const float o = v.offsets[(ch - 1) * 6 + k];
        line(platform::Format("    i%d offset (1e-%dA/V) = %.4f    %s", ch, k, o, status(o, kOffsetLimit)));
      }
      line("");
    }
    line("Channel 1 Sensitivity Scale:");
    for (int d = 1; d <= 6; ++d) {
      const float e = Error(v.sens[d - 1]);
      line(platform::Format("Sensitivity (1e-%dA/V) error = %.2f%s    %s", d, e, "%", status(e, kSensLimit[d - 1])));
    }
    line("");
    line("Gain:");
    for (int g = 0; g < 3; ++g) {
      const float e = Error(v.gains[g]);
      line(platform::Format("    %s gain stage error = %.2f%s    %s", kStage[g], e, "%", status(e, kGainLimit)));
    }
    line("");
  }
  galvanostat();
  // The verdict rests on the analog values alone; the ROM version, date and check codes above are
  // printed without being judged.
  line(r.passed ? "Analog circuitry test OK." : "Analog circuitry test error! See details above.");
  return r;
}

CSelftest::CSelftest() : platform::Dialog(SelftestTemplate()) {}

// Writes the report as the dialog opens, so m_values must be filled before DoModal. One beep means
// passed, two beeps 200 ms apart mean failed.
bool CSelftest::OnInitDialog() {
  const SelfTestReport r = WriteSelfTestReport(m_values);
  m_pass = r.passed ? 1 : 0;
  SetText(kIdSelfTestText, r.text);
  platform::Beep(platform::BeepKind::Default);
  if (!r.passed) {
    platform::Sleep(200);
    platform::Beep(platform::BeepKind::Default);
  }
  return true;
}

// ------------------------------------------------------------------ the test

float CTest32D::ReadVolts(std::int32_t input, int adc) {
  SetAdcRanges(1, 1);
  const std::uint32_t sum = AdcSum(input);
  if (m_linkOk != 1) return 0.0f;
  // SetAdcRanges(1, 1) puts both converters on the range whose calibration is kept at index 0 for
  // ADC 1 and 2 for ADC 2; entries 1 and 3 belong to the 2.5 V range.
  const int k = adc == 1 ? 0 : 2;
  const float span = adc == 1 ? m_adcSpan1 : m_adcSpan2;
  const float raw = (static_cast<float>(sum) / 50000.0f - 32768.0f) * span / 32768.0f;
  // A scale of zero would make the division below meaningless, so it is replaced by the neutral 1.
  const float scale = g_adcScale[k] != 0.0f ? g_adcScale[k] : 1.0f;
  return (raw - g_adcOffset[k]) / scale;
}

float CTest32D::ReadI1Volts() { return m_i1Volts = ReadVolts(0, 1); }
float CTest32D::ReadI2Volts() { return m_i2Volts = ReadVolts(2, 2); }
float CTest32D::ReadEVolts() {
  m_eVolts = ReadVolts(9, 1);
  m_adcInput = 0;
  SendTestCommand(wire::kSelectAdc);
  return m_eVolts;
}

// Returns a link-failed code, a silent code when the byte is 255, or the answer byte plus 2.
// Compare the result with wire::AccessoryAnswer, as MeasureSelfTest does, not with the raw
// accessory code.
std::int32_t CTest32D::QueryAccessory() {
  SendTestCommand(wire::kQueryAccessory);
  if (m_linkOk != 1) return wire::kAccessoryLinkFailed;
  const std::int32_t b = m_port.ReadByteTimeout(200);
  return b == 255 ? wire::kAccessorySilent : b + 2;
}

// Reads the reply strictly in the order it arrives: 16 text bytes, two version bytes, three digit
// pairs for the date, two check bytes. Skipping or reordering a read would shift everything after
// it. The port's failure flag is looked at once, at the end, so v can be used only when this
// returns true.
bool CTest32D::ReadIdentification(SelfTestValues& v) {
  SendTestCommand(wire::kIdentify);
  if (m_linkOk != 1) return false;
  m_idText.clear();
  for (int k = 0; k < 16; ++k) {
    const std::int32_t b = m_port.ReadByte();
    if (k == 15) m_idVersionByte = static_cast<std::int8_t>(b);
    if (b != 0) m_idText.push_back(static_cast<char>(b));
  }
  const std::int32_t lo = m_port.ReadByte(), hi = m_port.ReadByte();
  // The first byte is the high one: 1 then 44 gives 300, which the report prints as 3.00.
  v.romVersion = lo * 256 + hi;  // the two bytes swapped
  auto pair = [this] {
    // The tens digit is read in its own statement because C++ does not fix the order in which the
    // operands of + are evaluated; two reads in one expression could swap the digits.
    const std::int32_t tens = m_port.ReadByte();
    return 10 * tens + m_port.ReadByte();
  };
  v.year = 2000 + pair();
  v.month = pair();
  v.day = pair();
  v.check1 = m_port.ReadByteTimeout(100);
  v.check2 = m_port.ReadByteTimeout(100);
  if (m_port.Failed()) m_linkOk = 0;
  return m_linkOk == 1;
}

namespace {

// The factor of one two-point step: |A2 - A1| / divisor; with Diagnose checked the
// readings and the factor are shown with the text and title.
struct Step {
  float first, second, divisor;
  std::uint32_t waitMs;
  const char* fmt;
  const char* title;
};

}  // namespace

// Fills v and returns true only when the link held to the end. False means either a lost link or a
// refused accessory; m_refused tells the two apart, and the message for a refusal has already been
// shown here.
bool CTest32D::MeasureSelfTest(SelfTestValues& v) {
  auto linked = [this] { return m_linkOk == 1; };
  auto diagnose = [this](const std::string& text, const char* title) {
    if (m_diagnose) platform::MessageBox(text, title);
  };
  auto offsetText = [](const char* fmt, int k, float value) {
    return platform::Format(fmt, k, value, g_adcOffset[0], g_adcScale[0]);
  };
  // Channel 2 entries stay at zero when that channel is not tested.
  for (float& o : v.offsets) o = 0.0f;
  SetE1Range(1);
  if (!linked()) return false;
  ZeroDacs();
  const std::int32_t accessory = QueryAccessory();
  if (!linked()) return false;
  const bool booster = accessory == wire::AccessoryAnswer(wire::kAccessoryBooster);
  if (booster || accessory == wire::AccessoryAnswer(wire::kAccessoryInterfaceAdapter)) {
    ShowTestError(booster ? kMsgAmpBooster : kMsgInterfaceAdapter);
    m_refused = 1;
    return false;
  }
  platform::host().SetWaitCursor(true);
  m_filters[0] = 0, m_filters[1] = 0, m_filters[2] = 2;
  SendTestCommand(wire::kSetFilters);
  m_filters2[0] = 0, m_filters2[1] = 2;
  SendTestCommand(wire::kSetFilters2);
  platform::Sleep(3);
  // Must precede the readings below, which depend on the ADC offsets and scales. It may run a
  // whole calibration, which changes potentials, sensitivity and gains, so these are set
  // afterwards.
  CheckAdcCalibration();
  if (!linked()) return false;
  SetE1(0.0f);
  SetEBias(0.0f);
  SetSens1(0);
  SetGains(0, 0, 0);
  SetSens2(0);
  SetGains2(0, 0, 0);
  platform::Sleep(20);
  SendTestCommand(wire::kCellOff);
  platform::Sleep(100);
  if (!linked() || !ReadIdentification(v)) return false;

  SetSwitch(93, 1);
  SetSwitch(92, 1);
  for (int k = 1; k <= 6; ++k) {
    SetSens1(k);
    // The three most sensitive ranges, 1e-4 to 1e-6 A/V, get 150 ms before the reading instead of
    // 50.
    platform::Sleep(k >= 4 ? 150 : 50);
    v.offsets[k] = ReadI1Volts();
    diagnose(offsetText("i Offset (1e-%dA/V) = %.4fV,  adcoff1=%.4f, adcfs1=%.4f", k, v.offsets[k]), "i Offset");
  }
  SetSwitch(93, 0);
  SetSwitch(92, 0);
  if (v.secondChannel)
    for (int k = 1; k <= 6; ++k) {
      // Channel 2 ranges count from 0 where channel 1 counts from 1, so SetSens2(5) and
      // SetSens1(6) both select 1e-6 A/V.
      SetSens2(k - 1);
      platform::Sleep(k >= 4 ? 150 : 50);
      v.offsets[6 + k] = ReadI2Volts();
      diagnose(offsetText("i2 Offset (1e-%dA/V) = %.4fV,  adcoff1=%.4f, adcfs1=%.4f", k, v.offsets[6 + k]),
               "i2 Offset");
    }
  v.eOffset = ReadEVolts();
  diagnose(platform::Format("eoff=%.5fV,  adcoff1=%.4f, adcfs1=%.4f", v.eOffset, g_adcOffset[0], g_adcScale[0]),
           "E Offset");
  if (!linked()) return false;

  // Applies two potentials and divides the size of the change in reading by the change expected,
  // so a constant offset cancels and the sign is ignored. The readings stay in m_lastA1 and
  // m_lastA2 for the diagnostic text and the 1 Mohm range check.
  auto measure = [this](const Step& s) {
    SetE1(s.first);
    platform::Sleep(s.waitMs);
    const float a1 = ReadI1Volts();
    SetE1(s.second);
    platform::Sleep(s.waitMs);
    const float a2 = ReadI1Volts();
    m_lastA1 = a1, m_lastA2 = a2;
    return std::fabs(a2 - a1) / s.divisor;
  };
  auto factor = [&](const Step& s) {
    const float f = measure(s);
    diagnose(platform::Format(s.fmt, m_lastA1, m_lastA2, f), s.title);
    return f;
  };
  // 1 Mohm: up to three pairs, moving on while a reading lies outside +/-9.45 V.
  m_filters[0] = 2, m_filters[1] = 0, m_filters[2] = 2;
  SendTestCommand(wire::kSetFilters);
  SetSens1(6);
  SetE1Range(3);
  const char* kMegaFmt = "8V: A1=%.4f  A2=%.4f  s=%.3f   ";
  const Step mega[3] = {{-0.0081f, -0.0001f, 8, 200, kMegaFmt, "Sens Rf=1M"},
                        {-0.004f, 0.004f, 8, 200, kMegaFmt, "Sens Rf=1M"},
                        {0.0001f, 0.0081f, 8, 200, kMegaFmt, "Sens Rf=1M"}};
  for (int p = 0; p < 3; ++p) {
    v.sens[5] = measure(mega[p]);
    if (!linked()) return false;
    const bool outside = std::fabs(m_lastA1) > 9.45f || std::fabs(m_lastA2) > 9.45f;
    // The third pair's factor is kept even when a reading is still outside, so sens[5] then goes
    // to the report to be judged like the rest.
    if (!outside || p == 2) {
      diagnose(platform::Format(kMegaFmt, m_lastA1, m_lastA2, v.sens[5]), "Sens Rf=1M");
      break;
    }
  }
  SetSens1(5);
  // The E1 range follows the size of the step: range 3 for 8 mV, range 2 for 80 mV, range 1 from
  // 0.8 V up.
  SetE1Range(2);
  v.sens[4] = factor({0.0001f, 0.0801f, 8, 100, "8V: A1=%.4f  A2=%.4f  s=%.3f  ", "Sens Rf=100K"});
  SetSens1(4);
  SetE1Range(1);
  v.sens[3] = factor({0.0001f, 0.8001f, 8, 100, "8V: A1=%.4f  A2=%.4f  s=%.3f  ", "Sens Rf=10K"});
  SetSens1(3);
  v.sens[2] = factor({0.0f, 2.0f, 2, 100, "2V: A1=%.4f  A2=%.4f  s=%.3f  ", "Sens Rf=1K"});
  SetSens1(2);
  v.sens[1] = factor({0.0f, 3.0f, 0.3f, 100, "0.3V: A1=%.4f  A2=%.4f  s=%.3f  ", "Sens Rf=100"});
  // At 10 ohm a 3 V step would change the reading by only about 0.03 V, a tenth of the 0.3 V
  // expected at 100 ohm. Two gain stages of ten each bring it to the 3 V divisor, so their errors
  // are part of sens[0].
  SetGains(0, 1, 1);
  SetSens1(1);
  v.sens[0] = factor({0.0f, 3.0f, 3, 100, "3V: A1=%.4f  A2=%.4f  s=%.3f  ", "Sens Rf=10"});
  if (!linked()) return false;

  // Each stage is tested alone on the 1K range, where 0.5 V in gives 0.5 V out without gain; a
  // stage of ten makes that 5 V, the divisor. Any error of the 1K range enters these factors too.
  SetSens1(3);
  SetGains(1, 0, 0);
  v.gains[0] = factor({0.001f, 0.501f, 5, 100, "5V: A1=%.4f  A2=%.4f  g=%.4f  ", "Gain 0"});
  SetGains(0, 1, 0);
  v.gains[1] = factor({0.001f, 0.201f, 2, 100, "2V: A1=%.4f  A2=%.4f  g=%.4f  ", "Gain 1"});
  SetGains(0, 0, 1);
  v.gains[2] = factor({0.001f, 0.501f, 5, 100, "5V: A1=%.4f  A2=%.4f  g=%.4f  ", "Gain 2"});
  SetGains(0, 0, 0);
  platform::Sleep(10);
  if (!linked()) return false;

  if (v.galvanostat) {
    SendTestCommand(wire::kGalvanostaticOn);
    SetSens1(3);
    SetGains(0, 0, 0);
    SetE1(0.0f);
    SetEBias(0.0f);
    const float r1 = ReadI1Volts();
    SetEBias(2.0f);
    const float r2 = ReadI1Volts();
    diagnose(platform::Format("2V: read1=%.4fV  read2=%.4fV ", r1, r2), "Galvanostat");
    // The difference removes a constant offset. A link lost during this block leaves zeros here,
    // but the final check of the link then discards the whole result.
    v.galvReading = r2 - r1;
    SendTestCommand(wire::kGalvanostaticOff);
  }
  SetE1(0.0f);
  SetEBias(0.0f);
  SetSens1(1);
  SetGains(0, 0, 0);
  m_adcInput = 0;
  SendTestCommand(wire::kSelectAdc);
  return linked();
}

// Runs the measurement and shows the report only if it completed. The wait cursor is cleared right
// after measuring because MeasureSelfTest can return early with it still on.
void CTest32D::RunSelfTest() {
  SelfTestValues v;
  v.secondChannel = m_secondChannel;
  v.galvanostat = m_galvanostatTest;
  v.detailed = m_detailedReport;
  m_refused = 0;
  const bool measured = MeasureSelfTest(v);
  platform::host().SetWaitCursor(false);
  if (!measured) {
    // One message, however far the test had gone when the instrument stopped answering.
    if (!m_refused) ShowTestError(kMsgLinkFailed);
    return;
  }
  CSelftest report;
  report.m_values = v;
  report.DoModal();
}

// ------------------------------------------------------------------ channel 2

namespace {

// One step of the channel-2 test: the range and gains it sets, the E2 pairs it tries
// (the next pair while a reading lies beyond +/-9.45 V), the factor's band and the text
// shown when the factor leaves it.
struct Ch2Step {
  std::int32_t sens;     // -1: unchanged
  std::int32_t gains[3];  // gains[0] == -1: unchanged
  bool gainsFirst;
  float pairs[3][2];
  int pairCount;
  std::uint32_t waitMs;
  float divisor, lo, hi;
  const char* fmt;
  const char* title;
};

// Row order matters: a value of -1 keeps what an earlier row set. The Gain 1 and Gain 2 rows rely
// on range 2 from the Gain 0 row, and the first five rows on the gains cleared before the loop.
// Divisors assume the 1K dummy cell: 0.04 V drives 40 uA, which is 4 V at 100K.
const Ch2Step kCh2Steps[] = {
    {5, {-1, 0, 0}, false, {{-0.0041f, -0.0001f}, {-0.002f, 0.002f}, {0.0001f, 0.0041f}}, 3, 200, 4, 0.75f, 1.24f,
     "4V: A1=%.4f  A2=%.4f  s=%.3f   ", "Sens Rf=1M"},
    {4, {-1, 0, 0}, false, {{0.0001f, 0.0401f}}, 1, 100, 4, 0.95f, 1.05f, "4V: A1=%.4f  A2=%.4f  s=%.3f  ",
     "Sens Rf=100K"},
    {3, {-1, 0, 0}, false, {{0.0001f, 0.4001f}}, 1, 100, 4, 0.975f, 1.025f, "4V: A1=%.4f  A2=%.4f  s=%.3f  ",
     "Sens Rf=10K"},
    {2, {-1, 0, 0}, false, {{0.0f, 2.0f}}, 1, 100, 2, 0.99f, 1.01f, "2V: A1=%.4f  A2=%.4f  s=%.3f  ", "Sens Rf=1K"},
    {1, {-1, 0, 0}, false, {{0.0f, 2.0f}}, 1, 100, 0.2f, 0.95f, 1.05f, "0.2V: A1=%.4f  A2=%.4f  s=%.3f  ",
     "Sens Rf=100"},
    {0, {0, 0, 1}, false, {{0.0f, 2.0f}}, 1, 100, 0.2f, 0.65f, 1.35f, "0.2V: A1=%.4f  A2=%.4f  s=%.3f  ",
     "Sens Rf=10"},
    {2, {1, 0, 0}, true, {{0.001f, 0.501f}}, 1, 100, 5, 0.99f, 1.01f, "5V: A1=%.4f  A2=%.4f  g=%.4f  ", "Gain 0"},
    {-1, {0, 1, 0}, true, {{0.001f, 0.501f}}, 1, 100, 5, 0.99f, 1.01f, "5V: A1=%.4f  A2=%.4f  g=%.4f  ", "Gain 1"},
    {-1, {0, 0, 1}, true, {{0.001f, 0.501f}}, 1, 100, 5, 0.99f, 1.01f, "5V: A1=%.4f  A2=%.4f  g=%.4f  ", "Gain 2"},
};

}  // namespace

// Tests channel 2 with the dummy cell connected. A factor outside its band gets its own message
// and the test goes on; a lost link ends it at the next check. The success message appears only if
// no step failed.
void CTest32D::OnTestCh2() {
  if (!m_secondChannel) return;
  if (platform::MessageBox("2nd channel sensitivity and gain test. Please connect a 1K ohm resistor dummy "
                           "cell.\nDo you want to proceed?",
                           "Info", platform::Buttons::OkCancel, platform::Icon::Question) != platform::kIdOk)
    return;
  auto lost = [this] {
    if (m_linkOk == 1) return false;
    platform::host().SetWaitCursor(false);
    ShowTestError(kMsgLinkFailed);  // one message, however far the test had gone
    return true;
  };
  SetE1Range(1);
  if (lost()) return;
  ZeroDacs();
  platform::host().SetWaitCursor(true);
  m_filters[0] = 0, m_filters[1] = 0, m_filters[2] = 2;
  SendTestCommand(wire::kSetFilters);
  m_filters2[0] = 0, m_filters2[1] = 2;
  SendTestCommand(wire::kSetFilters2);
  platform::Sleep(3);
  CheckAdcCalibration();
  SetSens1(0);
  SetGains(0, 0, 0);
  SetSens2(0);
  SetGains2(0, 0, 0);
  platform::Sleep(20);
  SetSwitch(93, 1);
  SetSwitch(92, 1);
  SetSwitch(94, 1);
  // Also catches a link lost inside CheckAdcCalibration, whose outcome is not looked at
  // separately.
  if (lost()) return;

  bool passed = true;
  for (const Ch2Step& s : kCh2Steps) {
    auto gains = [&] {
      if (s.gains[0] >= 0) SetGains2(s.gains[0], s.gains[1], s.gains[2]);
    };
    if (s.gainsFirst) gains();
    if (s.sens >= 0) SetSens2(s.sens);
    if (!s.gainsFirst) gains();
    float a1 = 0, a2 = 0;
    for (int p = 0; p < s.pairCount; ++p) {
      SetE2(s.pairs[p][0]);
      platform::Sleep(s.waitMs);
      a1 = ReadI2Volts();
      SetE2(s.pairs[p][1]);
      platform::Sleep(s.waitMs);
      a2 = ReadI2Volts();
      // Checked before the readings are judged, since a failed read returns 0 and would look like
      // a bad range.
      if (lost()) return;
      if (!(std::fabs(a1) > 9.45f || std::fabs(a2) > 9.45f)) break;
    }
    const float f = std::fabs(a2 - a1) / s.divisor;
    // Both limits are included, and the negated test makes a NaN fail. On the 1K row, readings of
    // 0.002 V and 1.996 V give 0.997, inside 0.99 to 1.01.
    if (!(f >= s.lo && f <= s.hi)) {
      passed = false;
      platform::MessageBox(platform::Format(s.fmt, a1, a2, f), s.title);
    }
  }
  // E2 goes back to zero before the cell is switched off, and ADC input 0 is selected again last.
  SetE2(0.0f);
  SetGains2(0, 0, 0);
  platform::Sleep(10);
  SendTestCommand(wire::kCellOff);
  platform::Sleep(10);
  m_adcInput = 0;
  SendTestCommand(wire::kSelectAdc);
  if (lost()) return;
  platform::host().SetWaitCursor(false);
  if (passed) platform::MessageBox("Channel 2 sens and gain test successful.", "CH 2 Test");
}
