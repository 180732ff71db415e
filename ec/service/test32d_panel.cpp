// The "Hardware Test" service panel (template 814): the DACs, the ADCs, the filters,
// the sensitivities and gain stages of both current channels, the cell mode, the sine
// generator, the CC test, the trims of the auxiliary DACs, the closed-loop outputs, the
// model search and the port; its buttons start the self test, the channel-2 test, the
// calibration and the stepper-motor panels.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "base/settings.h"
#include "instrument/run.h"
#include "instrument/wire.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "service/selftest.h"
#include "service/stepper.h"
#include "service/test32d.h"

// Lays out a table-driven dialog whose rows are bound to panel fields, and turns its buttons into
// command exchanges with the instrument. A press goes through a common gate set up in the
// constructor: a guarded button is refused while m_busy is set, then the fields are taken in, then
// the handler runs. Handlers place a command's parameters in members such as m_filters or
// m_trimValue before they call SendTestCommand, so that order matters. The outcome of an exchange
// is left in m_linkOk, where 1 means success. The model number decides, through SetModelFlags,
// whether second-channel work is done.
platform::Hook<void(std::int32_t)> CTest32D::s_closedLoopPanel{"CTest32D::s_closedLoopPanel"};

namespace {

using platform::ButtonRow;
using platform::CheckRow;
using platform::ComboRow;
using platform::FloatRow;
using platform::GroupRow;
using platform::Of;
using platform::RadioRow;
using platform::TableRow;

using T = CTest32D;

// The position in this list is the code sent to the instrument, so the order is fixed: "150K Hz"
// is sent as 2, the same code OnCcTest writes directly.
const std::vector<std::string> kFilters = {"None",  "1.5M Hz", "150K Hz", "15K Hz", "1.5K Hz",
                                           "150 Hz", "15 Hz",   "1.5 Hz",  "0.15 Hz"};
// As with the filters, the position is what gets sent, as m_filters[1] for the first channel and
// m_filters2[0] for the second.
const std::vector<std::string> kRc = {"0", "4.7pF", "47pF", "470p", "0.0047uF", "0.047uF", "0.47uF"};
// The gain handlers pass on the position, not the factor: 0 selects a gain of 1, and 1 selects a
// gain of 10.
const std::vector<std::string> kGain = {"1", "10"};

// Starts at 1.0e-1, so selection 0 means 1.0e-1 and selection 8 means 1.0e-9. The first channel's
// list starts at an exponent of 0 instead, so equal selections differ by a decade between the
// channels.
std::vector<std::string> Sens2Items() {
  std::vector<std::string> v;
  for (int k = 1; k <= 9; ++k) v.push_back(platform::Format("1.0e-%d", k));
  return v;
}
// Selection 0 is COM 1. The constructor subtracts one from g_comPort to select an entry and
// OnSetComPort adds it back.
std::vector<std::string> PortItems() {
  std::vector<std::string> v;
  for (int k = 1; k <= 12; ++k) v.push_back(platform::Format("COM %d", k));
  return v;
}

// These rows have a null binding, so no panel field stands behind them; OnReadAdcs writes their
// text directly by control id.
TableRow DisplayRow(int id, const std::string& label) {
  TableRow r = FloatRow(id, label, nullptr);
  return r.Disabled();
}

// The control ids tie three places together: the rows here, the exchange order at the end, and the
// handler table in the constructor. A changed id has to be changed in each place that uses it.
platform::TableDialogDef BuildDef() {
  platform::TableDialogDef d;
  d.templateId = 814;
  d.caption = "Hardware Test";
  d.help = false;
  d.screenHeight = 1024;  // a service panel for the engineer's 1280 x 1024 screen
  auto& r = d.rows;
  r.push_back(GroupRow("DAC"));
  // The limits follow the widest entry of the E1 Range combo and stay the same whichever range is
  // selected.
  r.push_back(FloatRow(531, "E 1", Of(&T::m_e1Volts), -6.5535, 6.5535));
  r.push_back(FloatRow(1395, "E Bias", Of(&T::m_eBiasVolts), -10, 10));
  r.push_back(FloatRow(522, "E 2", Of(&T::m_e2Volts), -10, 10));
  r.push_back(FloatRow(1394, "i Bias", Of(&T::m_iBiasVolts), -10, 10));
  r.push_back(FloatRow(1396, "iR C", Of(&T::m_irVolts), 0, 10));
  r.push_back(FloatRow(1397, "RDE", Of(&T::m_rdeVolts), 0, 10));
  r.push_back(ComboRow(1523, "E1 Range", {"6.5535V", "3.2767V", "655 mV", "100 mV", "50 mV", "10 mV"},
                       Of(&T::m_e1RangeSel)));
  r.push_back(ButtonRow(459, "Set"));
  r.push_back(GroupRow("X/Y/Z/U"));
  const char* const kAxes[4] = {"X", "Y", "Z", "U"};
  // Ids 362 to 365 and elements 0 to 3 of m_xyzu run in step, so the axis order here is also the
  // array order OnSetXyzDacs relies on.
  for (int k = 0; k < 4; ++k) r.push_back(FloatRow(362 + k, kAxes[k], Of(&T::m_xyzu, static_cast<std::size_t>(k)), 0, 10));
  r.push_back(ButtonRow(462, "Set"));
  r.push_back(ButtonRow(1374, "Closed Loop"));
  r.push_back(GroupRow("ADC"));
  r.push_back(DisplayRow(CTest32D::kIdI1, "i 1"));
  r.push_back(DisplayRow(CTest32D::kIdI2, "i 2"));
  r.push_back(DisplayRow(CTest32D::kIdRef, "REF"));
  r.push_back(DisplayRow(CTest32D::kIdExt, "EXT"));
  r.push_back(ButtonRow(460, "Read"));
  r.push_back(CheckRow(1322, "Offset", Of(&T::m_offsetCheck)));
  r.push_back(CheckRow(1323, "Volt", Of(&T::m_voltCheck)));
  r.push_back(GroupRow("Filter Setting"));
  r.push_back(ComboRow(1522, "E", kFilters, Of(&T::m_eFilterSel)));
  r.push_back(ComboRow(1425, "1st RC", kRc, Of(&T::m_rc1Sel)));
  r.push_back(ComboRow(1426, "1st Sig", kFilters, Of(&T::m_sig1Sel)));
  r.push_back(ComboRow(1427, "2nd RC", kRc, Of(&T::m_rc2Sel)));
  // Leaving out "None" shifts the selections: entry 0 here is "1.5M Hz", which is code 1 in the
  // full list. OnSetFilters adds the one back.
  r.push_back(ComboRow(1428, "2nd Sig", std::vector<std::string>(kFilters.begin() + 1, kFilters.end()),
                       Of(&T::m_sig2Sel)));
  r.push_back(ButtonRow(1319, "Set"));
  r.push_back(ButtonRow(1370, "HV Filter On"));
  r.push_back(GroupRow("Sens 1"));
  r.push_back(ComboRow(CTest32D::kIdSens1, "Sens", {}, Of(&T::m_sens1Sel)));  // filled when the panel opens
  r.push_back(ComboRow(1378, "Gain", kGain, Of(&T::m_gain1Sel, 0)));
  r.push_back(ComboRow(1524, "Gain 1", kGain, Of(&T::m_gain1Sel, 1)));
  r.push_back(ComboRow(1525, "Gain 2", kGain, Of(&T::m_gain1Sel, 2)));
  r.push_back(ButtonRow(464, "Set"));
  r.push_back(GroupRow("Sens 2"));
  r.push_back(ComboRow(510, "Sens", Sens2Items(), Of(&T::m_sens2Sel)));
  r.push_back(ComboRow(1527, "Gain", kGain, Of(&T::m_gain2Sel, 0)));
  r.push_back(ComboRow(1528, "Gain 1", kGain, Of(&T::m_gain2Sel, 1)));
  r.push_back(ComboRow(1529, "Gain 2", kGain, Of(&T::m_gain2Sel, 2)));
  r.push_back(ButtonRow(465, "Set"));
  r.push_back(ButtonRow(1548, "Test CH 2"));
  r.push_back(GroupRow("E Sens"));
  r.push_back(ComboRow(1530, "Gain", kGain, Of(&T::m_eGainSel, 0)));
  r.push_back(ComboRow(1531, "Gain 1", kGain, Of(&T::m_eGainSel, 1)));
  r.push_back(ComboRow(1532, "Gain 2", kGain, Of(&T::m_eGainSel, 2)));
  r.push_back(ButtonRow(466, "Set"));
  r.push_back(GroupRow("Cell"));
  r.push_back(ButtonRow(1315, "Set"));
  r.push_back(ButtonRow(330, "On"));
  r.push_back(ButtonRow(331, "Off"));
  // The handlers compare with these positions: 1 is the bipotentiostat in OnCellOn and 2 the
  // galvanostat in OnSetCellMode.
  r.push_back(RadioRow(CTest32D::kIdCellMode, {"Potentiostat", "Bipotentiostat", "Galvanostat"}, Of(&T::m_cellMode)));
  r.push_back(GroupRow("Sine Wave"));
  r.push_back(FloatRow(154, "Amp", Of(&T::m_sineAmp), 0, 1));
  r.push_back(FloatRow(157, "Freq", Of(&T::m_sineFreq), 0.00001, 10000000));
  r.push_back(ButtonRow(1393, "Set"));
  r.push_back(GroupRow("CC Test"));
  r.push_back(FloatRow(1366, "E1", Of(&T::m_ccE1), -3.276, 3.276));
  r.push_back(FloatRow(1367, "Time", Of(&T::m_ccTime), 0.001, 1000));
  r.push_back(CheckRow(1513, "External Cell", Of(&T::m_externalCell)));
  r.push_back(ButtonRow(1365, "Test"));
  r.push_back(ButtonRow(1368, "Stop"));
  r.push_back(GroupRow("DAC Trim"));
  // These limits fit the signed eight-bit trim: 0.00488 / 0.00003813 is just under 128 steps, so
  // either end of the field gives a trim of 127 in magnitude.
  r.push_back(FloatRow(1670, "Offset (V)", Of(&T::m_offsetVolts), -0.00488, 0.00488));
  r.push_back(ButtonRow(1674, "Read Offset"));
  r.push_back(ButtonRow(1565, "Adjust Offset"));
  r.push_back(FloatRow(1676, "FS (V)", Of(&T::m_fsVolts), 9.9906, 10.0094));
  r.push_back(ButtonRow(1675, "Read FS"));
  r.push_back(ButtonRow(1677, "Adjust FS"));
  r.push_back(FloatRow(1683, "Ref", Of(&T::m_ref), 4.99, 5.01));
  // The position is sent as the DAC's address and also indexes the trim arrays. Position 3, RDE,
  // has a further role: adjusting its full scale triggers the save of the trims, so the order must
  // not change.
  r.push_back(platform::RadioRowIds({204, 205, 206, 207}, {"i Bias", "E2", "E Bias", "RDE"}, Of(&T::m_auxDac)));
  r.push_back(GroupRow("Test"));
  r.push_back(ButtonRow(CTest32D::kIdSelfTest, "Self Test"));
  r.push_back(CheckRow(1408, "Diagnose", Of(&T::m_diagnose)));
  r.push_back(ButtonRow(1371, "ADC Offset"));
  r.push_back(ButtonRow(1682, "Monostable"));
  r.push_back(ButtonRow(1334, "Motor 8.5V"));
  r.push_back(ButtonRow(1335, "Motor 5.6V"));
  // The port first: the template's last control is not a button, which would stand with OK
  // and Cancel.
  r.push_back(GroupRow("Model"));
  r.push_back(ComboRow(1526, "Port", PortItems(), Of(&T::m_portSel)));
  r.push_back(ButtonRow(1598, "Set ComPort"));
  // The limits 0 and 0 are placeholders; with ranged left on, a model number such as 700 would lie
  // outside them.
  TableRow model = platform::IntRow(CTest32D::kIdModel, "Model", Of(&T::m_model), 0, 0);
  model.ranged = false;
  r.push_back(model);
  r.push_back(ButtonRow(1065, "Find Model"));
  r.push_back(CheckRow(1694, "Scan Model", Of(&T::m_scanModel)));
  // The order in which fields are exchanged is given separately from the row order: the port,
  // 1526, comes before the trim fields here although its row stands in the last group.
  d.exchangeOrder = {531,  1395, 522,  1394, 1396, 1397, 362,  363,  364,  365,  476,  201,  1322, 1323,
                     1366, 1367, 1513, 1408, 1522, 1425, 1426, 1427, 1428, 321,  510,  1527, 1378, 1524,
                     1525, 1523, 1528, 1529, 154,  157,  1526, 1676, 1670, 204,  1683, 1530, 1531, 1532,
                     1694};
  return d;
}

// Built on the first call and then shared by later panels. Sharing works because the rows hold
// pointers to members, not addresses inside one particular panel.
const platform::TableDialogDef& PanelDef() {
  static const platform::TableDialogDef d = BuildDef();
  return d;
}

// The model families (wire::kModelFamilies) whose instruments carry a second current
// channel, and those with a galvanostat.
constexpr int kSecondChannelFamilies[] = {700, 710, 720, 730, 750, 760, 900, 910, 920};
// This list names the exceptions, so a model outside the known families counts as having a
// galvanostat, while the same model counts as having no second channel.
constexpr int kNoGalvanostatFamilies[] = {600, 610, 800, 810, 1000};

// A family covers its base number and the nine after it: 765 matches base 760, but 770 does not.
// The length is passed in because the array arrives as a bare pointer.
bool InFamilies(std::int32_t model, const int* families, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k)
    if (model >= families[k] && model <= families[k] + 9) return true;
  return false;
}

void Inform(const std::string& text, const char* title) {
  platform::MessageBox(text, title, platform::Buttons::Ok, platform::Icon::None);
}

}  // namespace

// ------------------------------------------------------------------ construction

CTest32D::CTest32D() : platform::TableDialog(PanelDef()) {
  for (auto& b : m_image) b = 255;
  // The port number counts from 1 and the combo from 0. Clamping keeps a stored port outside the
  // list on a real entry: 15 selects COM 12 and 0 selects COM 1, while g_comPort itself is left
  // alone until OnSetComPort.
  m_portSel = std::clamp<std::int32_t>(g_comPort - 1, 0, 11);
  // Handlers: (id, guarded while a CC test runs, takes the fields first, action).
  struct Handler {
    int id;
    bool guarded, exchange;
    void (CTest32D::*action)();
  };
  // The Stop button, 1368, has to stay unguarded because it is pressed while m_busy is set. It
  // also skips the field exchange, so an invalid entry elsewhere on the panel cannot hold up a
  // stop.
  static const Handler kHandlers[] = {
      {459, true, true, &T::OnSetDacs},        {462, true, true, &T::OnSetXyzDacs},
      {460, true, true, &T::OnReadAdcs},       {1319, true, true, &T::OnSetFilters},
      {464, true, true, &T::OnSetSens1},       {465, true, true, &T::OnSetSens2},
      {466, true, true, &T::OnSetESens},       {1315, true, true, &T::OnSetCellMode},
      {330, true, true, &T::OnCellOn},         {331, true, true, &T::OnCellOff},
      {1598, false, true, &T::OnSetComPort},   {1393, true, true, &T::OnSetSineWave},
      {1365, true, true, &T::OnCcTest},        {1368, false, false, &T::OnCcStop},
      {1674, false, true, &T::OnReadOffset},   {1565, false, true, &T::OnAdjustOffset},
      {1675, false, true, &T::OnReadFullScale}, {1677, false, true, &T::OnAdjustFullScale},
      {1374, true, false, &T::OnClosedLoop},   {1334, false, false, &T::OnMotorStepper},
      {1335, false, false, &T::OnMotorStepper2}, {1371, false, true, &T::OnAdcOffset},
      {1682, false, false, &T::OnMonostable},  {1065, true, true, &T::OnFindModel},
      {463, true, true, &T::OnSelfTest},       {1548, false, false, &T::OnTestCh2},
  };
  for (const Handler& h : kHandlers)
    On(h.id, [this, h] {
      // WaitCcReply pumps messages, so buttons still arrive during a CC test. A guarded one is
      // dropped here, before the exchange, which keeps its command from mixing with the reply
      // being waited for and leaves the fields untouched.
      if (h.guarded && m_busy) return;
      // A field that fails the exchange ends the press here, before anything is sent.
      if (h.exchange && !UpdateData(true)) return;
      (this->*h.action)();
    });
  // Keeps the channel flags in step while the number is being edited. If the exchange fails, the
  // flags stay as they were.
  On(kIdModel, [this] {
    if (UpdateData(true)) OnModelChange();
  }, Notify::Change);
}

bool CTest32D::OnInitDialog() {
  ResetContent(kIdSens1);
  // The sensitivity row is defined with an empty list, so the ten entries, 1.e-000 to 1.e-009,
  // must be in place before the selection is set below.
  for (int k = 0; k <= 9; ++k) AddString(kIdSens1, platform::Format("1.e-%03d", k));
  SetSel(kIdSens1, m_sens1Sel);
  CheckRadio(kIdCellMode, m_cellMode);
  // The port object keeps its own copy of the model, so it is given the panel's number before the
  // reference scale is read.
  m_port.m_model = m_model;
  SetModelFlags();
  // 1.0 is the neutral scale, the value OnReadFullScale gets from a reference of exactly 5 V. It
  // is set before the read, as in OnFindModel.
  g_rdeCalibration = 1.0f;
  ReadReferenceScale();
  // Comes after the read so that fields it may have changed reach the controls.
  UpdateData(false);
  return true;
}

// ------------------------------------------------------------------ model lists

const std::vector<std::int32_t>& CTest32D::ModelSearchList() {
  // Each family base expands to ten consecutive models, so a base of 700 gives 700 to 709. The
  // list is built once, and OnFindModel tries it in this order.
  static const std::vector<std::int32_t> list = [] {
    std::vector<std::int32_t> v;
    for (int base : wire::kModelFamilies)
      for (int k = 0; k <= 9; ++k) v.push_back(base + k);
    // The 0 marks the end of the list; OnFindModel reports an invalid model when it gets there.
    v.push_back(0);
    return v;
  }();
  return list;
}

bool CTest32D::HasSecondChannel(std::int32_t model) {
  return InFamilies(model, kSecondChannelFamilies, std::size(kSecondChannelFamilies));
}

bool CTest32D::HasGalvanostat(std::int32_t model) {
  return !InFamilies(model, kNoGalvanostatFamilies, std::size(kNoGalvanostatFamilies));
}

// The flags are cached copies derived from m_model, so they must be refreshed after the model
// changes. Several handlers do this first, before relying on them.
void CTest32D::SetModelFlags() {
  m_secondChannel = HasSecondChannel(m_model) ? 1 : 0;
  m_galvanostatTest = HasGalvanostat(m_model) ? 1 : 0;
}

void CTest32D::OnModelChange() {
  g_adcOffset[0] = 0.0f;  // the calibration is loaded again before the next fine E1 range
  SetModelFlags();
}

// ------------------------------------------------------------------ conversions

void CTest32D::SineWords(float amplitude, float frequency, std::int32_t w[7]) {
  // Two amplitude ranges keep the 12-bit code large. 0.5 gives 2047 with the range flag at 1; 0.05
  // is multiplied by ten first and gives the same 2047 with the flag at 0.
  if (amplitude >= 0.1f) {
    w[5] = static_cast<std::int32_t>(amplitude * 4095), w[6] = 1;
  } else {
    w[5] = static_cast<std::int32_t>(amplitude * 10 * 4095), w[6] = 0;
  }
  // One frequency band: it applies above its bound, which is itself excluded, and its clock sets
  // the step of the tuning word.
  struct Band {
    float above;
    std::int32_t prescaler, lowFlag, divider;
    float clock;
  };
  // Sorted from high to low because the first match wins. Exactly 100 Hz is not above 100, so it
  // falls into the second band with the 5 MHz clock. The bound of -1 lets the last band take zero
  // and the lowest frequencies.
  static const Band kBands[] = {{100, 0, 0, 1, 50e6f},       {10, 0, 0, 10, 5e6f},         {1, 0, 0, 100, 500e3f},
                                {0.1f, 252, 1, 250, 50e3f}, {0.01f, 216, 1, 250, 5e3f}, {-1, 56, 1, 250, 1e3f}};
  // Starting on the last band keeps the pointer valid when no comparison holds, as with a NaN.
  const Band* b = &kBands[5];
  for (const Band& band : kBands)
    if (frequency > band.above) {
      b = &band;
      break;
    }
  w[0] = b->prescaler, w[1] = b->lowFlag, w[2] = b->divider;
  // The tuning word is frequency * 2^28 / clock, cut to a whole number; the 0.001 lifts a small
  // quotient that rounding left just under an integer. At 100000 Hz on the 50 MHz clock it is
  // 536870, split below into 14-bit halves: 12582 low and 32 high.
  const std::uint32_t tuning = static_cast<std::uint32_t>(frequency / (b->clock / 268435456.0f) + 0.001f);
  w[3] = static_cast<std::int32_t>(tuning % 16384), w[4] = static_cast<std::int32_t>(tuning / 16384);
}

std::int32_t CTest32D::OffsetTrim(float volts) {
  // The sign is reversed so that the trim opposes the measured offset, and the result is a two's
  // complement byte. An offset of 0.001 V is 26 steps, so the trim is -26 and 230 is returned.
  const std::int32_t t = std::clamp(static_cast<std::int32_t>(-volts / 0.00003813f), -128, 127);
  return t < 0 ? t + 256 : t;
}

std::int32_t CTest32D::GainTrim(float fullScaleVolts) {
  // The trim is a six-bit two's complement value: a full scale of 10.001 V gives -6, returned as
  // 58. The clamp does real work here, since the field allows 9.9906 V, which comes to 61 steps
  // and is held at 31.
  const std::int32_t t = std::clamp(static_cast<std::int32_t>((10 - fullScaleVolts) / 0.00015259f), -32, 31);
  return t < 0 ? t + 64 : t;
}

// ------------------------------------------------------------------ handlers

void CTest32D::SetRde(float volts) {
  // The command takes no argument, so the word has to be in its member before it is sent. The link
  // is not checked here; SetDacsFromPanel does that after the call.
  m_rdeWord = AuxDacWord(volts);
  SendTestCommand(wire::kSetRotation);
  platform::Sleep(2);
}

void CTest32D::OnSetDacs() { SetDacsFromPanel(); }

void CTest32D::SetDacsFromPanel() {
  // Both reports a lost link and tells the caller to stop, so a failure gives one message and the
  // remaining DACs are not attempted.
  auto failed = [this] {
    if (m_linkOk == 1) return false;
    ShowTestError(kMsgLinkFailed);
    return true;
  };
  SetE1Range(m_e1RangeSel);
  if (failed()) return;
  SetE1(m_e1Volts);
  if (failed()) return;
  ReadReferenceScale();
  UpdateData(false);
  // The voltages are copied when this array is built, after the reference scale has been read. The
  // outputs are then set in this order, and a failure part way leaves the later ones unsent.
  const std::pair<void (CTest32D::*)(float), float> rest[] = {{&T::SetEBias, m_eBiasVolts}, {&T::SetE2, m_e2Volts},
                                                              {&T::SetIBias, m_iBiasVolts}, {&T::SetIrComp, m_irVolts},
                                                              {&T::SetRde, m_rdeVolts}};
  for (const auto& [set, volts] : rest) {
    (this->*set)(volts);
    if (failed()) return;
  }
}

bool CTest32D::CheckClosedLoop() {
  // Only a positive answer is remembered. After a failed check the next press asks the instrument
  // again.
  if (m_closedLoopPresent) return true;
  m_controller[0] = wire::kLoopPresence, m_controller[1] = 0, m_controller[2] = 0;
  SendTestCommand(wire::kClosedLoop);
  if (m_linkOk != 1) {
    ShowTestError(kMsgLinkFailed);
    return false;
  }
  const std::int32_t b = m_port.ReadByteTimeout(1000);
  platform::Sleep(5);
  // The value 2 is the one answer that counts as present; anything else that comes back is
  // reported as no closed loop.
  if (b != 2) {
    ShowTestError(kMsgNoClosedLoop);
    return false;
  }
  m_closedLoopPresent = 1;
  return true;
}

void CTest32D::OnSetXyzDacs() {
  if (!CheckClosedLoop()) return;
  for (int k = 0; k < 3; ++k) {  // the U output is not sent
    // Adding k to the X code requires the X, Y and Z codes to be consecutive.
    m_controller[0] = wire::kLoopDacX + k, m_controller[1] = 1;
    // Maps 0 to 10 V onto 0 to 65535 and drops the fraction: 5 V gives 32767.
    m_controller[2] = static_cast<std::int32_t>(m_xyzu[k] * 65535 / 10);
    SendTestCommand(wire::kClosedLoop);
    if (m_linkOk != 1) return ShowTestError(kMsgLinkFailed);
    platform::Sleep(100);
  }
}

// Input 4 is the one the raw table in OnReadAdcs also uses for EXT. The reading is kept in
// m_extVolts for display as well as returned.
float CTest32D::ReadExtVolts() { return m_extVolts = ReadVolts(4, 2); }

void CTest32D::OnReadAdcs() {
  platform::host().SetWaitCursor(true);
  // Each way out of the handler has to call this before it shows a message or returns, or the wait
  // cursor would stay on.
  auto done = [] { platform::host().SetWaitCursor(false); };
  if (m_offsetCheck) {
    CheckAdcCalibration();
    if (m_linkOk != 1) {
      done();
      return ShowTestError(kMsgLinkFailed);
    }
  }
  // In this mode the four texts are written after the readings are complete, so a failure leaves
  // the old values on screen. The raw mode below writes each value as it arrives, so a failure
  // there can leave a mix of new and old.
  if (m_voltCheck) {
    ReadI1Volts();
    if (m_linkOk == 1) {
      ReadEVolts();
      if (m_secondChannel) ReadI2Volts();
      ReadExtVolts();
    }
    done();
    if (m_linkOk != 1) return ShowTestError(kMsgLinkFailed);  // one message, whichever reading failed
    // Input 0 is selected again once the readings are done, here and at the end of the raw mode,
    // so the instrument is not left on EXT.
    m_adcInput = 0;
    SendTestCommand(wire::kSelectAdc);
    SetText(kIdI1, platform::Format("%.5fV", m_i1Volts));
    if (m_secondChannel) SetText(kIdI2, platform::Format("%.5fV", m_i2Volts));
    SetText(kIdRef, platform::Format("%.5fV", m_eVolts));
    SetText(kIdExt, platform::Format("%.5fV", m_extVolts));
    return;
  }
  // Raw single conversions, the ADC ranges as they are.
  struct Raw {
    std::int32_t input, id;
    bool secondOnly;
  };
  static const Raw kRaw[] = {{0, kIdI1, false}, {2, kIdI2, true}, {3, kIdRef, false}, {4, kIdExt, false}};
  for (const Raw& r : kRaw) {
    if (r.secondOnly && !m_secondChannel) continue;
    m_sampleCount = 1, m_adcInput = r.input;
    SendTestCommand(wire::kReadAdc);
    // The value is read only if the command went through. The read can lose the link too, so
    // m_linkOk is tested again afterwards.
    const std::uint32_t v = m_linkOk == 1 ? ReadDword() : 0;
    if (m_linkOk != 1) {
      done();
      return ShowTestError(kMsgLinkFailed);
    }
    SetText(r.id, platform::Format("%XH", v));
  }
  m_adcInput = 0;
  SendTestCommand(wire::kSelectAdc);
  done();
}

void CTest32D::OnSetFilters() {
  m_filters[0] = m_eFilterSel, m_filters[1] = m_rc1Sel, m_filters[2] = m_sig1Sel;
  SendTestCommand(wire::kSetFilters);
  platform::Sleep(3);
  if (m_linkOk != 1) return ShowTestError(kMsgLinkFailed);
  // On a single-channel model the work ends here, and the second channel's selections are not
  // sent.
  if (!m_secondChannel) return;
  m_filters2[0] = m_rc2Sel, m_filters2[1] = m_sig2Sel + 1;  // its list lacks "None"
  SendTestCommand(wire::kSetFilters2);
  platform::Sleep(3);
}

void CTest32D::OnSetSens1() {
  m_sens1 = m_sens1Sel;
  SendTestCommand(wire::kSetSensitivity);
  if (m_linkOk != 1) return ShowTestError(kMsgLinkFailed);
  // The pause separates the sensitivity change from the gain command that follows; it is much
  // longer than the one used for the second channel.
  platform::Sleep(18);
  SetGains(m_gain1Sel[0], m_gain1Sel[1], m_gain1Sel[2]);
}

void CTest32D::OnSetSens2() {
  // On a model without a second channel the button does nothing and shows no message.
  SetModelFlags();
  if (!m_secondChannel) return;
  m_sens2 = m_sens2Sel;
  SendTestCommand(wire::kSetSensitivity2);
  if (m_linkOk != 1) return ShowTestError(kMsgLinkFailed);
  platform::Sleep(3);
  m_gains2[0] = m_gain2Sel[0], m_gains2[1] = m_gain2Sel[1], m_gains2[2] = m_gain2Sel[2];
  SendTestCommand(wire::kSetGain2);
  platform::Sleep(3);
}

void CTest32D::OnSetESens() {
  for (int k = 0; k < 3; ++k) m_eGains[k] = m_eGainSel[k];
  SendTestCommand(wire::kSetEGain);
  if (m_linkOk != 1) return ShowTestError(kMsgLinkFailed);
  platform::Sleep(5);
}

void CTest32D::OnSetCellMode() {
  // Modes 0 and 1 both send the off command. The bipotentiostat differs only when the cell is
  // switched on, through the extra switch in OnCellOn.
  SendTestCommand(m_cellMode == 2 ? wire::kGalvanostaticOn : wire::kGalvanostaticOff);
  if (m_linkOk != 1) ShowTestError(kMsgLinkFailed);
}

void CTest32D::OnCellOn() {
  SetModelFlags();
  SendTestCommand(wire::kCellOn);
  if (m_linkOk != 1) return ShowTestError(kMsgLinkFailed);
  platform::Sleep(10);
  // Reached only after the cell-on command succeeded, and applied only when the model has the
  // second channel that this mode needs.
  if (m_cellMode == 1 && m_secondChannel) SetSwitch(94, 1);
}

void CTest32D::OnCellOff() {
  SetModelFlags();
  SendTestCommand(wire::kCellOff);
  platform::Sleep(6);
  if (m_linkOk != 1) ShowTestError(kMsgLinkFailed);
}

void CTest32D::OnSetComPort() {
  // The number is stored first because OpenPort takes no argument.
  g_comPort = m_portSel + 1;
  if (m_port.OpenPort() == 1) Inform("Serial port change successful.", "Inform");
}

void CTest32D::OnSetSineWave() {
  SineWords(m_sineAmp, m_sineFreq, m_sine);
  SendTestCommand(wire::kSineSetup);
  if (m_linkOk != 1) ShowTestError(kMsgLinkFailed);
}

std::int32_t CTest32D::WaitCcReply(double seconds) {
  // The instrument answers when the step ends; one that stays silent well past it is lost.
  const double limitMs = std::min(seconds * 2 + 10, 4.0e6) * 1000;
  // The limit is twice the step time plus ten seconds, so a 1 s step waits up to 12 s. Its cap of
  // 4.0e9 ms lies below 2^32, which a 32-bit tick difference can still exceed; a larger limit
  // might not be reached.
  const std::uint32_t t0 = platform::TickCount();
  for (;;) {
    const std::int32_t lo = m_port.ReadByteNoWait();
    if (lo >= 0) {
      // A reading is two bytes, low byte first, so a valid result lies between 0 and 65535 and -1
      // is free to mean that none came.
      const std::int32_t hi = m_port.ReadByte();
      if (m_port.Failed()) break;
      return lo | hi << 8;
    }
    // Unsigned subtraction gives the right elapsed time even if the tick counter wraps during the
    // wait.
    if (static_cast<double>(static_cast<std::uint32_t>(platform::TickCount() - t0)) > limitMs) break;
    platform::Sleep(1);
    // Lets the Stop button be handled while this loop runs; without it m_stop could not change and
    // the panel would freeze.
    platform::PumpMessages();
    // A stop returns -1 like a lost reply but leaves m_linkOk alone. OnCcTest tells the two apart
    // by m_stop.
    if (m_stop) {
      m_port.WriteStopByte();
      return -1;
    }
  }
  m_linkOk = 0;
  return -1;
}

void CTest32D::OnCcTest() {
  // The test uses fixed filters, "150K Hz", RC "0" and "150K Hz". The panel's own selections are
  // not changed, but the instrument keeps these until filters are set again.
  m_filters[0] = 2, m_filters[1] = 0, m_filters[2] = 2;
  SendTestCommand(wire::kSetFilters);
  if (m_linkOk != 1) return ShowTestError(kMsgLinkFailed);
  SetE1(0.0f);
  SetEBias(0.0f);
  SetGains(0, 0, 0);
  if (m_externalCell) SendTestCommand(wire::kCellOn);
  platform::Sleep(20);
  // Stores the step voltage as a DAC word for the test command; it comes after SetE1(0.0f), which
  // has put the output at zero.
  m_e1Word = E1ToDacWord(m_ccE1);
  SetCcTimer(m_ccTime);
  // Both must be set before the wait begins to pump messages: m_busy shuts out the guarded
  // buttons, and clearing m_stop keeps an earlier press from ending this run.
  m_busy = 1, m_stop = 0;
  SendTestCommand(wire::kCcTest);
  // The outcome is kept in its own variable because the clean-up commands further down may change
  // m_linkOk.
  bool lost = m_linkOk != 1;
  if (!lost && WaitCcReply(m_ccTime) >= 0) {
    // The second reading must be taken off the port even though it is not used; otherwise it would
    // be mistaken for the start of the next reply.
    ReadWord();  // the second reading; neither is shown
    lost = m_linkOk != 1;
  } else if (!m_stop) {
    lost = true;
  }
  // Runs whether the test finished, was stopped or lost the link, so E1 is sent back to zero and
  // an external cell is switched off in each case.
  SetE1(0.0f);
  if (m_externalCell) SendTestCommand(wire::kCellOff);
  platform::Sleep(20);
  platform::Beep(platform::BeepKind::Default);
  m_busy = 0, m_stop = 0;
  if (lost) ShowTestError(kMsgLinkFailed);
}

void CTest32D::OnReadOffset() {
  // The four trim handlers share one command and differ in m_trimOp: 0 and 1 read and adjust the
  // offset, 2 and 3 read and adjust the full scale. 32768 is the middle of the 16-bit range, the
  // same midpoint OnReadFullScale adds.
  m_address = m_auxDac, m_trimOp = 0, m_trimValue = 32768;
  SendTestCommand(wire::kDacTrim);
  if (m_linkOk != 1) ShowTestError(kMsgLinkFailed);
}

void CTest32D::OnAdjustOffset() {
  const std::int32_t trim = OffsetTrim(m_offsetVolts);
  // Kept so that OnAdjustFullScale can store it later; the clamp keeps the index inside the
  // four-element range.
  m_offsetTrims[std::clamp<std::int32_t>(m_auxDac, 0, 3)] = trim;
  m_address = m_auxDac, m_trimOp = 1, m_trimValue = trim;
  SendTestCommand(wire::kDacTrim);
  if (m_linkOk != 1) ShowTestError(kMsgLinkFailed);
}

void CTest32D::OnReadFullScale() {
  // Changes the global scale as well as preparing this command, so later users of g_rdeCalibration
  // see the new reference.
  g_rdeCalibration = m_ref / 5;
  m_address = m_auxDac, m_trimOp = 2;
  // The word lies above the midpoint by an amount that shrinks as the reference grows: a reference
  // of 5 V gives 64715 and one of 5.01 V gives 64652.
  m_trimValue = static_cast<std::int32_t>(32767 / (g_rdeCalibration * 1.02564f) + 32768);
  SendTestCommand(wire::kDacTrim);
  if (m_linkOk != 1) ShowTestError(kMsgLinkFailed);
}

void CTest32D::OnAdjustFullScale() {
  const std::int32_t dac = std::clamp<std::int32_t>(m_auxDac, 0, 3);
  const std::int32_t trim = GainTrim(m_fsVolts);
  m_gainTrims[dac] = trim;
  m_address = dac, m_trimOp = 3, m_trimValue = trim;
  SendTestCommand(wire::kDacTrim);
  if (m_linkOk != 1) return ShowTestError(kMsgLinkFailed);
  // For the first three DACs the trim is sent and kept in memory, but not stored. RDE should
  // therefore be adjusted last, since its turn writes out whatever the trim arrays then hold.
  if (dac != 3) return;
  // The last DAC stores every trim, and the reference scale, behind the write unlock.
  m_address = wire::kStoreDacTrims, m_byteCount = 12;
  // The twelve bytes announced are an offset and a gain byte for each of four DACs plus two words
  // of scale. Adding a value to the block means changing that count too.
  SendTestCommand(wire::kStoreWrite);
  if (m_linkOk != 1) return ShowTestError(kMsgLinkFailed);
  if (!UnlockStore()) return;
  for (int k = 0; k < 4; ++k) {
    // The block's first byte is kept from being 255: a first offset trim of -1 is stored as 254,
    // which is -2. The other trims go out unchanged.
    SendByte(k == 0 && m_offsetTrims[0] == 255 ? 254 : m_offsetTrims[k]);
    SendByte(m_gainTrims[k]);
  }
  // Stores the scale as a fraction of 2^31, low word first. A reference of 5 V gives 2147483648,
  // sent as 0 and then 32768; that exceeds a signed 32-bit integer, hence the unsigned type.
  const std::uint32_t scale = static_cast<std::uint32_t>(static_cast<double>(m_ref) / 5 * 32768 * 65536);
  SendWord(static_cast<std::int32_t>(scale & 0xFFFF));
  SendWord(static_cast<std::int32_t>(scale >> 16));
  if (StoreAcknowledged()) Inform("ADC offset check and save successful", "Information");
}

void CTest32D::OnClosedLoop() {
  // The hook may be empty, in which case the button has no effect.
  if (s_closedLoopPanel) s_closedLoopPanel(m_model);
}

void CTest32D::OnMotorStepper() {
  CStepper panel(kStepper85);
  // The stepper panel is a separate object with its own link model, so it is given this panel's
  // number before it opens.
  panel.m_linkModel = m_model;
  panel.DoModal();
}

void CTest32D::OnMotorStepper2() {
  CStepper2 panel;
  panel.m_linkModel = m_model;
  panel.DoModal();
}

void CTest32D::OnAdcOffset() {
  SetModelFlags();
  CalibrateAndStore();
}

void CTest32D::OnMonostable() {
  SendTestCommand(wire::kMonostable);
  if (m_linkOk != 1) ShowTestError(kMsgLinkFailed);
}

void CTest32D::OnFindModel() {
  // Both copies of the model must change before the link check. They keep the last number tried,
  // whether or not it answered.
  auto attempt = [this](std::int32_t model) {
    m_linkModel = model;
    m_port.m_model = model;
    return m_port.CheckLink() == 1;
  };
  // The number already on the panel is tried first; the search through the list runs only if that
  // fails and Scan Model is ticked.
  bool found = attempt(m_model);
  if (!found && !m_scanModel) return ShowTestError(kMsgLinkFailed);
  if (!found) {
    platform::host().SetWaitCursor(true);
    const auto& list = ModelSearchList();
    for (std::size_t k = 0; k < list.size() && k < 500; ++k) {
      if (list[k] == 0) {
        platform::host().SetWaitCursor(false);
        return ShowTestError(kMsgInvalidModel);
      }
      // The panel follows the search, so an unsuccessful scan leaves the last model tried in the
      // field, not the one entered.
      m_model = list[k];
      SetText(kIdModel, platform::Format("%d", m_model));
      if (attempt(list[k])) {
        found = true;
        break;
      }
    }
    // Reached without a model only if the 500-entry limit comes before the closing 0.
    if (!found) {
      platform::host().SetWaitCursor(false);
      return ShowTestError(kMsgInvalidModel);
    }
  }
  m_model = m_linkModel;
  SelfTestValues id;
  if (!ReadIdentification(id)) {
    platform::host().SetWaitCursor(false);
    return ShowTestError(kMsgLinkFailed);
  }
  Inform(platform::Format("Model No.: %.0f \nSerial No.: %s\nHD Version: %d\nRevised Date: %2.2d/%2.2d/%2.2d\nCheck "
                          "Code:  %d  %d",
                          static_cast<double>(m_linkModel), m_idText.c_str(), static_cast<int>(m_idVersionByte),
                          static_cast<int>(id.month), static_cast<int>(id.day), static_cast<int>(id.year),
                          static_cast<int>(id.check2), static_cast<int>(id.check1)),
         "Inform");
  g_rdeCalibration = 1.0f;
  ReadReferenceScale();
  UpdateData(false);
  platform::host().SetWaitCursor(false);
}

void CTest32D::OnSelfTest() {
  SetModelFlags();
  m_detailedReport = 1;
  RunSelfTest();
  SetFocus(kIdSelfTest);
}
