// The runner's commands: packets sent from the register image, the switch words and the
// hardware set-up primitives, and what the waiting readers do on every pass.
#include "instrument/run.h"

#include <algorithm>

#include "base/techname.h"
#include "instrument/runflags.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "platform/ui.h"

// Process-wide rather than per run: RotationOn sets it and RotationOff clears it, whichever CRun
// object makes the call.
std::int32_t g_rotationOn = 0;
// A divisor in RotationOn, so it must not be 0.
float g_rdeCalibration = 1.0f;
float g_dacCal[8] = {1, 1, 1, 1, 1, 1, 1, 1};
// Offset and scale share one index: 0 and 1 are the first channel at range 1 and at any other
// range, 2 and 3 the second channel likewise. SetAdcRanges picks the entry.
float g_adcOffset[4] = {0, 0, 0, 0};
float g_adcScale[4] = {1, 1, 1, 1};

namespace {
// Filter codes 4 and 8 need hardware that only the impedance techniques use.
std::int32_t MapFilter(std::int32_t c) { return c == 4 ? 3 : c == 8 ? 7 : c; }
bool IsImpedance(std::int32_t technique) {
  return technique == kTechImp || technique == kTechImpt || technique == kTechImpe;
}
}  // namespace

// ------------------------------------------------------------------ packets

void CRun::SendCommand(std::uint32_t code) {
  // A Stop never starts a scan: a start command after it is not sent (the loop's next wait ends on
  // the Stop).
  if (wire::ShapeOf(static_cast<int>(code)).after == wire::After::Start && StopAsked()) return;
  // The packet is built from the register image at this moment, so a caller stores its words
  // first. When the link check fails nothing goes out and the caller is not told: the image then
  // holds a value the instrument did not receive.
  m_port.m_model = m_model;
  if (!CheckLink()) return;
  SendPacket(code, Packet(code));
}

// ------------------------------------------------------------------ while waiting

void CRun::UpdateWhileWaiting(platform::DrawContext* dc) {
  // Without a canvas the whole pass is skipped: no countdown, and pending toggle and redraw
  // requests stay as they are.
  if (!dc) return;
  // The loop goes on after the wait in the plot area (its texts keep to the client's frame).
  platform::Mapping map = dc->GetMapping();
  const LivePaneRect area = PlotArea();
  map.viewportOrg = {area.x0, area.y0};
  // The negative height turns the y axis round, so that y grows upwards from the area's origin.
  map.viewportExt = {area.width, -area.height};
  dc->SetMapping(map);
  ShowHeldStatus(dc, false);
  const int t = m_technique;
  if (ShowsCountdown() && m_runStarted) {
    m_lastRemainTick = static_cast<std::int32_t>(platform::TickCount());
    // A run that outlasts its expected duration shows 0.0 until it ends, never a negative time.
    const float remaining =
        std::max(0.0f, m_expectedDuration - static_cast<float>(m_lastRemainTick - m_startTick) / 1000.0f);
    // The line is rewritten after a drop of at least a tenth of a second: after 12.5 the next text
    // comes at 12.4 or below. Once 0.0 is shown the test cannot pass again, so a run that lasts
    // longer causes no more drawing.
    if (remaining <= m_lastRemaining - 0.1f) {
      m_lastRemaining = remaining;
      // The trailing blanks cover the rest of a longer earlier text, as when 10.0s becomes 9.9s.
      m_statusText = platform::Format("%.1fs remaining     ", remaining);
      WriteCountdown(dc, m_statusText);
    }
  }
  if (t == kTechBe && m_runControl.plotToggleRequested && m_iNN > 2) ToggleAbsoluteCurrentPlot(dc);
  if (t == kTechImp && m_runControl.plotToggleRequested && m_impedancePlotReady) ToggleImpedancePlot(dc);
  if (RedrawDue()) {
    NoteRedraw();
    if (t == kTechSecm || t == kTechSpc) DrawSecmImageFrame(dc);
    else
      DrawLivePlot(dc);
    // The redraw left the mapping of the pane it drew last.
    SetFullClientMapping(dc);
  }
}

// The ranges rely on the numeric order of the technique codes: a new code placed inside one of
// them gets a countdown without any change here. Chronopotentiometry has one only with a nonzero
// m_priority.
bool CRun::ShowsCountdown() const {
  const int t = m_technique;
  return (t >= kTechCv && t <= kTechIt) || t == kTechImp || (t == kTechCp && m_priority != 0) ||
         (t >= kTechImpt && t <= kTechDnpv) || t == kTechOcpt || t == kTechSsf || t == kTechStep ||
         (t >= kTechSstep && t <= kTechIpad) || t == kTechEcn || (t >= kTechLvdt && t <= kTechZccc);
}

// The techniques whose countdown line the run's end blanks. Not those that show it: impedance -
// potential blanks a line it never wrote, the galvanostatic, step and LVDT techniques leave their
// last countdown until the next paint.
bool CRun::ClearsCountdownAtEnd() const {
  static constexpr int kCleared[] = {kTechCv,  kTechLsv,  kTechScv,  kTechTafel, kTechCa,   kTechCc,
                                     kTechDpv, kTechNpv,  kTechSwv,  kTechAcv,   kTechShacv, kTechIt,
                                     kTechImp, kTechImpt, kTechDpa,  kTechTpa,   kTechDdpa, kTechDnpv,
                                     kTechImpe, kTechIpad, kTechEcn, kTechFtacv};
  return std::ranges::count(kCleared, m_technique) > 0;
}

// Starts the countdown that UpdateWhileWaiting shows; before m_runStarted is set it writes none.
// Ticks are milliseconds, while m_expectedDuration is in seconds.
void CRun::MarkRunStart() {
  m_startTick = static_cast<std::int32_t>(platform::TickCount());
  m_runStarted = true;
  m_lastRemaining = 1e30f;  // the next check shows the time, also after a restart
}

// ------------------------------------------------------------------ switch words

void CRun::SendSwitch(std::int32_t& word, std::uint32_t code, std::uint32_t on) {
  // The word must be the image member that the packet of this code carries, and it is set before
  // the send. With a mismatched pair the packet would go out with the old setting.
  word = static_cast<std::int32_t>(on);
  SendCommand(code);
  SleepMs(3);
}
void CRun::SetOpenCircuit(std::uint32_t on) { SendSwitch(m_wOpenCircuit, wire::kSetOpenCircuit, on); }
void CRun::SetEReadout(std::uint32_t on) { SendSwitch(m_wEReadout, wire::kSetEReadout, on); }
void CRun::SetGalvanostat(std::uint32_t on) { SendSwitch(m_wGalvanostat, wire::kSetGalvanostat, on); }
void CRun::SetSwitch94(std::uint32_t on) { SendSwitch(m_wSwitch94, wire::kSwitch94, on); }
void CRun::SetFourElectrode(std::uint32_t on) { SendSwitch(m_wFourElectrode, wire::kSetFourElectrode, on); }
void CRun::SetSwitch86(std::uint32_t on) { SendSwitch(m_wSwitch86, wire::kSwitch86, on); }
void CRun::SetSwitch87(std::uint32_t on) { SendSwitch(m_wSwitch87, wire::kSwitch87, on); }

// The volts-per-count factor follows the range, so the two are changed together here; setting the
// word alone would leave the conversion on the former range.
void CRun::SetPotentialRange(std::uint32_t range) {
  m_wPotentialRange = static_cast<std::int32_t>(range);
  SendCommand(wire::kSetPotentialRange);
  SleepMs(5);
  SetVoltsPerCount(range);
}

// ------------------------------------------------------------------ primitives

void CRun::SetPotentials(float e1, float eBias) {
  // Two packets, E1 first: for about 2 ms the new E1 stands with the former bias.
  SetE1(e1);
  SetEBias(eBias);
}
void CRun::SetE1(float e) {
  m_wE1 = EToDacWord(e);
  SendCommand(wire::kSetE1);
  SleepMs(2);
}
void CRun::SetEBias(float e) {
  EBiasToDacWords(e);
  SendCommand(wire::kSetEBias);
  SleepMs(2);
}
void CRun::SetE2(float e) {
  // The sign is turned and mode 0 set: SetE2(0.5) converts -0.5. SetE2Raw sends the same command
  // with the sign as given and mode 1.
  E2ToDacWord(-e);
  m_wE2Mode = 0;
  SendCommand(wire::kSetAuxDac);
  SleepMs(2);
}
void CRun::SetE2Raw(float e) {
  E2ToDacWord(e);
  m_wE2Mode = 1;
  SendCommand(wire::kSetAuxDac);
  SleepMs(2);
}
void CRun::SetIBias(float value) {
  IBiasToDacWord(value);
  SendCommand(wire::kSetIBias);
  SleepMs(2);
}
void CRun::SetIrComp(float value) {
  IrCompToDacWord(value);
  SendCommand(wire::kSetIrComp);
  SleepMs(2);
}
void CRun::SetSensitivity(std::int32_t code) {
  m_wSens = code;
  SendCommand(wire::kSetSensitivity);
  platform::Sleep(18);
}
void CRun::SetSensitivity2(std::int32_t code) {
  m_wSens2 = code;
  SendCommand(wire::kSetSensitivity2);
  platform::Sleep(10);
}

void CRun::SetGains(std::int32_t a, std::int32_t b, std::int32_t c) {
  // The gains are put in the image just for this packet and the former ones restored after it. The
  // instrument then runs with a, b, c while the image still holds the run's own gains.
  const std::int32_t saved[3] = {m_wGain[0], m_wGain[1], m_wGain[2]};
  m_wGain[0] = a, m_wGain[1] = b, m_wGain[2] = c;
  SendCommand(wire::kSetGain);
  m_wGain[0] = saved[0], m_wGain[1] = saved[1], m_wGain[2] = saved[2];
  SleepMs(5);
}

// Borrows the image words for one packet, as SetGains does.
void CRun::SetEGains(std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::int32_t saved[3] = {m_wEGain[0], m_wEGain[1], m_wEGain[2]};
  m_wEGain[0] = a, m_wEGain[1] = b, m_wEGain[2] = c;
  SendCommand(wire::kSetEGain);
  m_wEGain[0] = saved[0], m_wEGain[1] = saved[1], m_wEGain[2] = saved[2];
  SleepMs(5);
}

// Unlike the two setters above, the new gains stay in the image.
void CRun::SetGains2(std::int32_t a, std::int32_t b, std::int32_t c) {
  m_wGain2[0] = a, m_wGain2[1] = b, m_wGain2[2] = c;
  SendCommand(wire::kSetGain2);
  SleepMs(5);
}

void CRun::SetMeasureConfig(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  // Packs the fields by addition: a in the low four bits, b at 16, c at 32, d at 64. With a = 3, b
  // = 1, c = 0, d = 1 the word is 3 + 16 + 64 = 83. An a above 15, or a flag other than 0 or 1,
  // would spill into the next field.
  m_wConfig = b * 16 + d * 64 + c * 32 + a;
  SendCommand(wire::kSetConfig);
  SleepMs(5);
}

void CRun::SetFilters(std::int32_t eFilter, std::int32_t rcFilter, std::int32_t signalFilter) {
  // The impedance techniques keep codes 4 and 8; for the others 4 becomes 3 and 8 becomes 7. The
  // RC code goes out as given in either case.
  bool map = !IsImpedance(m_technique);
  m_wEFilter = map ? MapFilter(eFilter) : eFilter;
  m_wRcFilter = rcFilter;
  m_wSignalFilter = map ? MapFilter(signalFilter) : signalFilter;
  SendCommand(wire::kSetFilters);
  WaitPumping(100);
}

void CRun::SetEAndSignalFilters(std::int32_t eFilter, std::int32_t signalFilter) {
  // Mapped whatever the technique, so codes 4 and 8 do not get through here; SetFilters is the way
  // to send them.
  m_wEFilter = MapFilter(eFilter);
  m_wSignalFilter = MapFilter(signalFilter);
  SendCommand(wire::kSetEFilter);
  SleepMs(5);
  SendCommand(wire::kSetSignalFilter);
  WaitPumping(100);
}

void CRun::SetEFilter(std::int32_t code) {
  m_wEFilter = MapFilter(code);
  SendCommand(wire::kSetEFilter);
  WaitPumping(100);
}
void CRun::SetRcFilter(std::int32_t code) {
  m_wRcFilter = code;
  SendCommand(wire::kSetRcFilter);
  WaitPumping(100);
}
void CRun::SetSignalFilter(std::int32_t code) {
  m_wSignalFilter = MapFilter(code);
  SendCommand(wire::kSetSignalFilter);
  WaitPumping(100);
}

void CRun::SetSecondStageFilters(std::int32_t rc, std::int32_t signal) {
  // Second-stage codes are sent as given, without the mapping of the first stage.
  m_wRcFilter2 = rc;
  m_wSignalFilter2 = signal;
  SendCommand(wire::kSetFilters2);
  WaitPumping(100);
}

void CRun::SetAdcRanges(std::int32_t r1, std::int32_t r2) {
  m_adcRange1 = r1;
  m_adcRange2 = r2;
  // Range 1 is the 10 V full scale; any other value selects 2.5 V.
  if (r1 == 1) {
    m_adcFullScale1 = 10.0f, m_adcOffset1 = g_adcOffset[0], m_adcScale1 = g_adcScale[0];
  } else {
    m_adcFullScale1 = 2.5f, m_adcOffset1 = g_adcOffset[1], m_adcScale1 = g_adcScale[1];
  }
  // The overflow limit lies at 98 % of full scale, 9.8 for 10 and 2.45 for 2.5, so a reading
  // counts as overflow shortly before the converter saturates.
  m_adcOverflow1 = m_adcOverflow2 = 0.98f * m_adcFullScale1;
  if (r2 == 1) {
    m_adcFullScale2 = 10.0f, m_adcOverflow2 = 0.98f * 10.0f, m_adcOffset2 = g_adcOffset[2], m_adcScale2 = g_adcScale[2];
  } else {
    m_adcFullScale2 = 2.5f, m_adcOverflow1 = m_adcOverflow2 = 0.98f * 2.5f;
    m_adcOffset2 = g_adcOffset[3], m_adcScale2 = g_adcScale[3];
  }
  m_wAdcRange1 = r1;
  m_wAdcRange2 = r2;
  SendCommand(wire::kSetAdcRanges);
  SleepMs(5);
}

void CRun::SetAdcInput(std::int32_t input) {
  m_adcInput = input;
  SendCommand(wire::kSelectAdc);
  SleepMs(5);
}

std::int32_t CRun::QueryAccessory() {
  SendCommand(wire::kQueryAccessory);
  // With no link there is no reply to wait for. A result of 0 therefore means no accessory or no
  // answer.
  if (m_linkOk != 1) return 0;
  std::int32_t b = m_port.ReadByte();  // bounded: silence reports no accessory and a failed link
  if (ReplyFailed()) return 0;
  return b;
}

void CRun::SelectExternalRange() {
  SendCommand(wire::kSelectExtRange);
  SleepMs(5);
}
void CRun::ReleaseExternalRange() {
  SendCommand(wire::kReleaseExtRange);
  SleepMs(5);
}

// One decade per index: index 3 gives 1e-3. The booster changes index 0 alone, from 1 to 2. An
// index outside 0 to 12 gives 0, so a caller that divides by the result must check it.
float CRun::SensitivityScale(std::int32_t index) const {
  static const float kScale[13] = {1.0f, 0.1f, 0.01f, 1e-3f, 1e-4f, 1e-5f, 1e-6f,
                                   1e-7f, 1e-8f, 1e-9f, 1e-10f, 1e-11f, 1e-12f};
  if (index < 0 || index > 12) return 0.0f;
  if (index == 0 && m_accessory == wire::kAccessoryBooster) return 2.0f;
  return kScale[index];
}

void CRun::CellOff() {
  // Leaves before the second electrode is touched too, so its potential also stays on between
  // runs.
  if (m_cellOnBetweenRuns) return;
  // The second electrode goes to 0 before the cell is switched off.
  if (m_electrode2On) SetE2(0);
  SendCommand(wire::kCellOff);
  SleepMs(17);
}

void CRun::CellOn() {
  if (m_internalDummy) return;
  if (StopAsked()) return;  // the cell is not switched on after a Stop
  if (m_fourElectrode) SetFourElectrode(1);
  SleepMs(1);
  // An active second channel is tested first, so it takes precedence over swapped electrodes when
  // both are set.
  if (m_secondChannel && (m_e2On || m_i2On || m_e2Scan || m_e2DiffScan)) {
    SendCommand(wire::kCellOn);
    SleepMs(17);
    SetSwitch94(1);
  } else if (m_swapElectrodes) {
    // With swapped electrodes no cell-on command is sent: the galvanostat and readout switches go
    // first, and switch 94 follows 10 ms later.
    SetGalvanostat(1);
    SetEReadout(1);
    SleepMs(10);
    SetSwitch94(1);
  } else {
    SendCommand(wire::kCellOn);
    SleepMs(17);
  }
  // The range module is selected after the cell's switches have been sent, whichever branch sent
  // them.
  if (m_accessory == wire::kAccessoryRangeModule) {
    SleepMs(2);
    SelectExternalRange();
  }
  if (m_electrode2On) SetSwitch94(1);
  SleepMs(1);
}

void CRun::PurgeOn() {
  // The flag makes repeated calls harmless: a purge already on costs neither a packet nor the 100
  // ms wait. StirOn and the two Off methods use their flags the same way.
  if (m_purgeIsOn != 0) return;
  SendCommand(wire::kPurgeOn);
  WaitPumping(100);
  m_purgeIsOn = 1;
}

void CRun::PurgeOff() {
  if (m_purgeIsOn != 1) return;
  SendCommand(wire::kPurgeOff);
  WaitPumping(100);
  m_purgeIsOn = 0;
}

void CRun::StirOn() {
  if (m_stirIsOn != 0) return;
  SendCommand(wire::kStirOn);
  WaitPumping(100);
  m_stirIsOn = 1;
}

void CRun::StirOff() {
  if (m_stirIsOn != 1) return;
  SendCommand(wire::kStirOff);
  WaitPumping(100);
  m_stirIsOn = 0;
}

void CRun::RotationOn() {
  float r = g_rdeCalibration * 1.02564f;
  // The word is centred on 32768, which stands for no rotation. With a calibration of 1, a rate of
  // 1000 gives 3276.7 / 1.02564 + 32768, cut to 35962.
  m_wRotation = static_cast<std::int32_t>(static_cast<long double>(m_rotationRate) * 32767 / 10000 / r + 32768);
  SendCommand(wire::kSetRotation);
  SleepMs(2);
  g_rotationOn = 1;
}

void CRun::RotationOff() {
  // Nothing is sent unless RotationOn ran before, so a setup without a rotator gets no rotation
  // command from a run's end.
  if (!g_rotationOn) return;
  m_wRotation = 32768;
  g_rotationOn = 0;
  SendCommand(wire::kSetRotation);
  SleepMs(2);
}

// No state is kept, so each call asks for another drop.
void CRun::DispenseDrop() {
  SendCommand(wire::kDispenseDrop);
  WaitPumping(100);
}
