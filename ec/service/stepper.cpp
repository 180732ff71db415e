// The stepper-motor controller's commands and its two service panels.
#include "service/stepper.h"

#include <algorithm>
#include <cmath>

#include "base/settings.h"
#include "instrument/run.h"
#include "instrument/wire.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "platform/ui.h"


namespace stepper {

// Chooses one of three ways to express a period in seconds as a 16-bit up-counting reload, in
// ticks of 10 ns. The caller's divider is passed through unless mode 2 computes a new one, so its
// old value still goes out with modes 0 and 1.
StepTimer StepTimerFor(float period, std::uint32_t previousDivider) {
  StepTimer t;
  t.divider = previousDivider;
  const float ticks = period * 1e8f;
  if (ticks < 65536) {
    // The reload is the distance to overflow at 65536: a period of 0.0001 s is about 10000 ticks
    // and gives 55536.
    t.mode = 0, t.reload = 65536 - static_cast<std::uint32_t>(ticks);
  } else if (ticks < 786432) {
    // 786432 is 12 * 65536, the longest period that still fits after dividing by 12. 0.001 s is
    // 100000 ticks, or 8333 after the division, so the reload is 57203.
    t.mode = 1, t.reload = 65536 - static_cast<std::uint32_t>(ticks / 12);
  } else {
    t.mode = 2;
    // Adding 1 keeps the divided count below 65536, so the subtraction below cannot go under zero.
    // 0.02 s is 2000000 ticks: the divider is 30 + 1 = 31, the count 64516 and the reload 1020.
    t.divider = static_cast<std::uint32_t>(ticks / 65536) + 1;
    t.reload = 65536 - static_cast<std::uint32_t>(ticks) / t.divider;
  }
  return t;
}

// Full scale is 5 V = 65535. The 0.1 keeps a product that lands just under a whole number from
// losing a count when it is truncated; negative volts become 0. There is no upper clamp here, so
// the 0 to 5 V range of the DAC fields has to hold.
std::uint32_t DacWord(float volts) { return static_cast<std::uint32_t>(std::max(0.0f, volts / 5.0f * 65535 + 0.1f)); }

// Fixed point with 32768 as a gain of 1.0, so 1.1 becomes 36044. GainOfWord is the inverse, apart
// from the truncated fraction.
std::uint32_t GainWord(float gain) { return static_cast<std::uint32_t>(std::max(0.0f, gain * 32768)); }
float GainOfWord(std::uint32_t word) { return static_cast<float>(word) / 32768; }

// Encodes an offset as a 16-bit two's complement word in steps of 5/65536 V. 0.05 V gives 655;
// -0.05 V gives 65536 - 655.36, truncated to 64880. The mask turns the 65536 that comes out for 0
// V back into 0.
std::uint32_t OffsetWord(float volts) {
  if (volts > 0) return static_cast<std::uint32_t>(volts * 65536 / 5);
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(volts * 65536 / 5 + 65536)) & 0xFFFF;
}

// Words above 32768 stand for negative offsets: 64880 is -656 steps, or about -0.05005 V.
// Truncation in OffsetWord therefore makes a negative offset come back slightly larger in size.
float OffsetOfWord(std::uint32_t word) {
  return word <= 32768 ? static_cast<float>(word) * 5 / 65536 : (static_cast<float>(word) - 65536) * 5 / 65536;
}

// Scales by 65536, not by 65535 as DacWord does, so 2.5 V is exactly 32768 and 5 V has to be
// clamped to 65535. The caller's add is in counts and is applied before truncation.
std::uint32_t TableWord(float volts, double add) {
  const double w = static_cast<double>(volts) * 65536 / 5.0 + add;
  return static_cast<std::uint32_t>(std::clamp(w, 0.0, 65535.0));
}

// The period count is a signed 16-bit number, so 65535 means -1. Within a period a table entry
// takes two address bytes and stands for 1 nm. Two periods of 16000 nm and an address 2000 past
// the start give 32000 + 1000 nm = 33 um, halved to 16.5 um in stage mode 2.
double PositionUm(std::uint32_t address, std::uint32_t periods, double nmPerPeriod, int stageMode) {
  const double p = periods > 32767 ? static_cast<double>(periods) - 65536 : periods;
  double um = (p * nmPerPeriod + (static_cast<double>(address) - kTableStart) / 2) / 1000;
  return stageMode == 2 ? um / 2 : um;
}

// One count is 1 nm, or half of that in stage mode 2: 800 um is about 800000 counts, or 1600000.
// The sign is dropped because SetMove sends the direction as a flag. The cap keeps the conversion
// inside 32 bits, since an out-of-range float cast is undefined.
std::uint32_t Counts(float um, int stageMode) {
  float c = std::fabs(um) / 0.001f;
  if (stageMode == 2) c *= 2;
  return static_cast<std::uint32_t>(std::min(c, 4.0e9f));
}

}  // namespace stepper

// ------------------------------------------------------------------ the member tables

const StepperVariant kStepper85 = {
    702, "8.5V Stepper Motor Control", 8.5f, 5.0f, {2.5f, 3.375f, 1.75f}, 4.7f, 5.0f, 0, 2,
    {2.25f, 2.0f, 2.5f}, {6.25f, 6.0f, 6.5f}, {4.25f, 4.0f, 4.5f},
    {3.5f, 1.7f, 7.0f}, {7.5f, 3.7f, 7.7f}, {7.5f, 1.7f, 7.8f}, {4.25f, 4.0f, 4.5f},
    {{CStepper::kIdDac78High, "3.75V", 3.75f, 3.75f},
     {CStepper::kIdDac78Low, "1.75V", 1.75f, 1.75f},
     {CStepper::kIdDac78Offset, "3.75/1.75", 3.75f, 1.75f},
     {CStepper::kIdDac78Alternate, "6.75V or 1.75V", 3.375f, 1.75f}},
    4.0f, 2.0f, 7.5f, 1.75f,
    "4.5V", 4.5f, "0.5V", 0.5f, "2.5V", 2.5f,
    4.0f, 4.25f, false, 3000};

// The four DAC7/DAC8 rows must stay in this order: BuildDef places their buttons by index, while
// CalibrationAid looks them up by id.
const StepperVariant kStepper56 = {
    822, "5.6V Stepper Motor Control", 5.8f, 3.0f, {1.5f, 2.2f, 1.4f}, 2.8f, 3.0f, 1, 1,
    {1.55f, 1.2f, 1.7f}, {4.25f, 4.0f, 4.3f}, {2.9f, 2.6f, 3.0f},
    {1.4f, 1.1f, 4.5f}, {4.4f, 1.1f, 4.5f}, {4.4f, 1.28f, 4.5f}, {2.9f, 2.6f, 3.0f},
    {{CStepper::kIdDac78High, "4.4V", 2.2f, 4.4f},
     {CStepper::kIdDac78Low, "1.4V", 0.7f, 1.4f},
     {CStepper::kIdDac78Offset, "4.4/1.4", 2.2f, 1.4f},
     {CStepper::kIdDac78Alternate, "4.4V or 1.4V", 2.2f, 1.4f}},
    3.0f, 3.0f, 4.4f, 1.4f,
    "4.25V", 2.85f, "1.55V", 0.15f, "2.9V", 1.5f,
    2.7f, 2.9f, true, 3200};

namespace {

using platform::ButtonRow;
using platform::FloatRow;
using platform::GroupRow;
using platform::IntRow;
using platform::LabelRow;
using platform::Of;
using platform::RadioRow;
using platform::RadioRowIds;

// The offset fields have no consecutive ids as the gains do, so index k must go through this table
// wherever offset k + 1 is addressed.
constexpr int kOffsetIds[8] = {1509, 351, 352, 353, 354, 355, 356, 357};

// Builds the panel as rows that bind a control id to a CStepper member, with an optional range.
// The variant supplies the ranges and button captions that differ between the two panels; ids and
// members are common to both.
platform::TableDialogDef BuildDef(const StepperVariant& v) {
  platform::TableDialogDef d;
  d.templateId = v.templateId;
  d.caption = v.caption;
  d.help = false;
  d.screenHeight = 1024;  // a service panel for the engineer's 1280 x 1024 screen
  // The fields are checked in their declaration order, whatever the order on screen.
  d.exchangeOrder = {1019, 157,  1463, 1464, 201,  1453, 154,  1493, 1494, 1495, 1496, 1497, 1498,
                     1499, 1500, 1501, 1502, 1503, 1504, 1505, 1506, 1507, 1508, 1509, 351,  352,
                     353,  354,  355,  356,  357,  1520, 1554, 1542, 1553, 1540, 1541, 1563, 1564,
                     1550, 208,  206,  1602, 465,  212,  203};
  using S = CStepper;
  // The groups in two columns of a 1280 x 1024 screen. A group box that begins with a field or
  // a button holds every row up to the next box; a field row takes the buttons and the
  // short-labelled fields that follow it, so no row carries more than two buttons.
  auto& r = d.rows;
  r.push_back(GroupRow("Motor"));
  // The sign of the travel selects the direction; OnMove takes the distance from its absolute
  // value.
  r.push_back(FloatRow(1019, "Travel (um) ...........", Of(&S::m_travel), -28000, 28000));
  r.push_back(FloatRow(157, "Frequency (Hz) .....", Of(&S::m_frequency), 1, 32767));
  // The lower limit is 1 nm, which is one count. It also keeps OnMove from dividing the travel by
  // zero in increment mode.
  r.push_back(FloatRow(1463, "Increment (um) .....", Of(&S::m_increment), 0.001, 0.255));
  // The upper limit changes with the motor type while this definition is built once and shared, so
  // ReadFields checks the range instead of the row. The cycle speed below is handled the same way.
  r.push_back(FloatRow(1464, "Speed (um/sec) ...", Of(&S::m_speed)));  // up to the maximum speed
  r.push_back(RadioRow(201, {"Use Increment", "Use Speed"}, Of(&S::m_moveMode)));
  r.push_back(RadioRow(203, {"X Moter", "Y Moter", "Z Moter"}, Of(&S::m_motor)));
  r.push_back(ButtonRow(CStepper::kIdHome, "Home"));
  r.push_back(ButtonRow(CStepper::kIdMove, "Move"));
  r.push_back(ButtonRow(CStepper::kIdReadPosition, "Read"));
  r.push_back(ButtonRow(CStepper::kIdStop, "Stop"));
  r.push_back(FloatRow(1453, "Position (um) ........", Of(&S::m_position)));
  r.push_back(GroupRow("Motor Type"));
  // The buttons take consecutive ids from kIdMotorType, which the constructor relies on when it
  // registers kIdMotorType + k. Their order is that of the kMotorTypes rows.
  r.push_back(RadioRow(CStepper::kIdMotorType, {"800 um && 1.8 deg", "500 um && 1.8 deg", "500 um && 0.9 deg"},
                       Of(&S::m_motorType)));
  r.push_back(GroupRow("Cycle"));
  r.push_back(FloatRow(1602, "Speed:", Of(&S::m_cycleSpeed)));  // 200 up to the maximum speed
  r.push_back(IntRow(465, "Cycles:", Of(&S::m_cycles), 1, 1000));
  r.push_back(ButtonRow(CStepper::kIdCycle, "Cycle"));
  r.push_back(ButtonRow(CStepper::kIdCycleStop, "Stop"));
  r.push_back(GroupRow("Waveform Table"));
  r.push_back(FloatRow(154, "Amplitude (V) ........", Of(&S::m_amplitude), 0.1, v.amplitudeMax));
  r.push_back(IntRow(1520, "Waveform:", Of(&S::m_waveform), 0, v.waveformMax));
  r.push_back(ButtonRow(CStepper::kIdGenerate, "Generate"));
  r.push_back(GroupRow("DAC1 - DAC6 Setting"));
  r.push_back(FloatRow(1563, "Amp 1:", Of(&S::m_amp1), v.amp.lo, v.amp.hi));
  r.push_back(FloatRow(1564, "Amp 2:", Of(&S::m_amp2), v.amp.lo, v.amp.hi));
  r.push_back(ButtonRow(S::kIdDac16MidAmp, v.midCaption));
  r.push_back(ButtonRow(S::kIdAdjustOffset16, "Adjust Offset"));
  r.push_back(FloatRow(1554, "Reading (V):", Of(&S::m_low16), v.low16.lo, v.low16.hi));
  r.push_back(ButtonRow(S::kIdDac16Low, v.lowCaption));
  r.push_back(FloatRow(1553, "Reading (V):", Of(&S::m_mid16), v.mid16.lo, v.mid16.hi));
  r.push_back(ButtonRow(S::kIdDac16Mid, v.midCaption));
  r.push_back(ButtonRow(S::kIdWriteOffset16, "Write Offset"));
  r.push_back(FloatRow(1550, "Reading (V):", Of(&S::m_high16), v.high16.lo, v.high16.hi));
  r.push_back(ButtonRow(S::kIdDac16High, v.highCaption));
  r.push_back(ButtonRow(S::kIdWriteGain16, "Write Gain"));
  // These ids are not consecutive, so they are listed one by one; the position in the list is the
  // DAC index that CalibrationAid uses.
  r.push_back(RadioRowIds({208, 209, 210, 211, 1198, 1215}, {"DAC1", "DAC2", "DAC3", "DAC4", "DAC5", "DAC6"},
                          Of(&S::m_dac16)));
  r.push_back(GroupRow("DAC7 - DAC8 Setting"));
  r.push_back(FloatRow(1542, "Reading (V):", Of(&S::m_low78), v.low78.lo, v.low78.hi));
  r.push_back(ButtonRow(v.aids78[1].id, v.aids78[1].caption));
  r.push_back(ButtonRow(v.aids78[3].id, v.aids78[3].caption));
  r.push_back(FloatRow(1540, "Reading (V):", Of(&S::m_high78), v.high78.lo, v.high78.hi));
  r.push_back(ButtonRow(v.aids78[0].id, v.aids78[0].caption));
  r.push_back(ButtonRow(S::kIdWriteGain78, "Write Gain"));
  r.push_back(FloatRow(1541, "Reading (V):", Of(&S::m_offset78), v.offset78.lo, v.offset78.hi));
  r.push_back(ButtonRow(v.aids78[2].id, v.aids78[2].caption));
  r.push_back(ButtonRow(S::kIdWriteOffset78, "Write Offset"));
  r.push_back(RadioRow(206, {"DAC7", "DAC8"}, Of(&S::m_dac78)));
  // Four outputs to a row, Set above them.
  for (int half = 0; half < 2; ++half) {
    r.push_back(GroupRow(half == 0 ? "DAC Output 1 - 4" : "DAC Output 5 - 8"));
    if (half == 0) r.push_back(ButtonRow(CStepper::kIdSetDacs, "Se&t"));
    for (int k = 4 * half; k < 4 * half + 4; ++k) {
      const std::string label = k == 0 ? "&DAC1:" : k == 1 ? "DAC&2:" : platform::Format("DAC%d:", k + 1);
      r.push_back(FloatRow(1493 + k, label, Of(&S::m_dac, static_cast<std::size_t>(k)), 0, 5.0));
    }
  }
  r.push_back(GroupRow("DAC Calibration"));
  r.push_back(ButtonRow(CStepper::kIdReadCalibration, "Read"));
  r.push_back(ButtonRow(CStepper::kIdWriteCalibration, "Write"));
  for (int k = 0; k < 8; ++k) {
    const std::string label = platform::Format("Gain %d:", k + 1);
    // Gain 1 alone gets its range from the row. The other gains are checked in OnWriteCalibration,
    // so an odd value there does not block commands that merely read the fields.
    if (k == 0) r.push_back(FloatRow(CStepper::kIdGainFirst, label, Of(&S::m_gain, 0), 0.9, 1.1));
    else r.push_back(FloatRow(CStepper::kIdGainFirst + k, label, Of(&S::m_gain, static_cast<std::size_t>(k))));
  }
  for (int k = 0; k < 8; ++k)
    r.push_back(FloatRow(kOffsetIds[k], platform::Format("Offset %d:", k + 1), Of(&S::m_offset, static_cast<std::size_t>(k))));
  return d;
}

// Both definitions are built on the first call and then live until the program ends, so the
// returned reference stays valid for a dialog. The variant is recognised by its address: a copy of
// kStepper56 would get the 8.5 V layout.
const platform::TableDialogDef& DefOf(const StepperVariant& v) {
  static const platform::TableDialogDef d85 = BuildDef(kStepper85);
  static const platform::TableDialogDef d56 = BuildDef(kStepper56);
  return &v == &kStepper56 ? d56 : d85;
}

// Indexed by the stage step mode, 0 to 2. The last two rows share one period length; the finer
// step angle of mode 2 is handled by the factor of two in Counts, SetMove and PositionUm.
struct MotorTypeRow {
  float maxSpeed, nmPerPeriod, travel;
};
constexpr MotorTypeRow kMotorTypes[3] = {{3000, 16000, 800}, {1500, 10000, 500}, {650, 10000, 500}};

void Info(const std::string& text, const char* title = "Information") {
  platform::MessageBox(text, title, platform::Buttons::Ok, platform::Icon::None);
}

}  // namespace

// Fills the fields from the variant and the motor type, then connects the buttons. The global step
// mode is clamped because it indexes kMotorTypes directly.
CStepper::CStepper(const StepperVariant& v) : platform::TableDialog(DefOf(v)), m_variant(v) {
  const int mode = std::clamp<int>(g_stageStepMode, 0, 2);
  m_travel = kMotorTypes[mode].travel;
  m_maxSpeed = m_cycleSpeed = kMotorTypes[mode].maxSpeed;
  m_amplitude = v.amplitude;
  m_waveform = v.waveform;
  // DAC1 to DAC6 share the first default; DAC7 and DAC8 have their own, the same voltages that
  // GenerateWaveform computes for the two closing words of its table.
  for (int k = 0; k < 6; ++k) m_dac[k] = v.dacDefault[0];
  m_dac[6] = v.dacDefault[1], m_dac[7] = v.dacDefault[2];
  m_low16 = v.low16.value, m_high16 = v.high16.value, m_mid16 = v.mid16.value;
  m_low78 = v.low78.value, m_high78 = v.high78.value, m_offset78 = v.offset78.value;
  m_amp1 = m_amp2 = v.amp.value;
  // 32768 is a gain of 1.0, so the words are neutral until a calibration is read or written.
  for (int k = 0; k < 8; ++k) m_gainWord[k] = 32768, m_thirdWord[k] = 32768;
  On(kIdSetDacs, [this] { OnSetDacs(); });
  On(kIdReadCalibration, [this] { OnReadCalibration(); });
  On(kIdWriteCalibration, [this] { OnWriteCalibration(); });
  On(kIdGenerate, [this] { OnGenerateWaveform(); });
  On(kIdHome, [this] { OnHome(); });
  On(kIdMove, [this] { OnMove(); });
  On(kIdReadPosition, [this] { OnReadPosition(); });
  On(kIdStop, [this] { OnStop(); });
  On(kIdCycleStop, [this] { OnStop(); });
  On(kIdCycle, [this] { OnCycle(); });
  for (int k = 0; k < 3; ++k) On(kIdMotorType + k, [this, k] { OnMotorType(k); });
  // The calibration buttons share one handler, which tells them apart by the id captured here.
  for (int id : {kIdDac78High, kIdDac78Low, kIdDac78Offset, kIdDac78Alternate, kIdWriteGain78, kIdWriteOffset78,
                 kIdDac16High, kIdDac16Low, kIdDac16Mid, kIdDac16MidAmp, kIdWriteGain16, kIdWriteOffset16,
                 kIdAdjustOffset16})
    On(id, [this, id] { CalibrationAid(id); });
}

bool CStepper::OnInitDialog() {
  m_motorType = std::clamp<int>(g_stageStepMode, 0, 2);
  UpdateData(false);
  return true;
}

// ------------------------------------------------------------------ wire

void CStepper::WriteWord(std::uint32_t value) {
  // Words travel low byte first, the order ReadWord expects in the other direction.
  m_port.WriteByte(static_cast<std::uint8_t>(value & 0xFF));
  m_port.WriteByte(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void CStepper::WriteByte(std::uint32_t value) { m_port.WriteByte(static_cast<std::uint8_t>(value & 0xFF)); }

// The two reads are separate statements because the order of evaluation inside one expression is
// not fixed. The masks hide an error value, so callers must test m_port.Failed() after reading.
std::uint32_t CStepper::ReadWord() {
  const std::uint32_t lo = static_cast<std::uint32_t>(m_port.ReadByte()) & 0xFF;
  const std::uint32_t hi = static_cast<std::uint32_t>(m_port.ReadByte()) & 0xFF;
  return lo | hi << 8;
}

// Packs the four flags into m_control. It has to run after the last flag change and before
// SendMotorCommand, which sends m_control as it finds it.
void CStepper::BuildControlWord() {
  m_control = (m_dirFlag ? stepper::kDirectionPositive : 0) | (m_bit1Flag ? stepper::kBit1 : 0) |
              (m_bit2Flag ? stepper::kBit2 : 0) | (m_bit3Flag ? stepper::kBit3 : 0);
}

// m_divider goes in as the previous value and comes back, so a mode that needs no divider leaves
// the last one in place.
void CStepper::SetStepTimer(float period) {
  const stepper::StepTimer t = stepper::StepTimerFor(period, m_divider);
  m_timerReload = t.reload, m_timerMode = t.mode, m_divider = t.divider;
}

// A failure is already reported here; the messages its callers add name the speed that could not
// be set.
bool CStepper::SetBaudRate(int baud) {
  if (!platform::ThePort().Configure(baud)) {
    ShowStepperError(kMsgPortInUse);
    return false;
  }
  return true;
}

void CStepper::PumpMessages() { platform::PumpMessages(); }

// Sends a command as code, word count and words, all taken from members, so the caller must fill
// those first. The outcome is left in m_linkOk: callers go on only when it is 1. Nothing is sent
// if the link check fails.
void CStepper::SendMotorCommand(std::uint32_t code) {
  m_port.m_model = m_linkModel;
  m_linkOk = m_port.CheckLink();
  if (m_linkOk != 1) return;
  WriteWord(code);
  auto words = [&](std::initializer_list<std::uint32_t> w) {
    // The count comes from the list itself, so adding a word to a command cannot leave the two out
    // of step.
    WriteWord(static_cast<std::uint32_t>(w.size()));
    for (std::uint32_t x : w) WriteWord(x);
  };
  // Motors are numbered from 1 on the wire and from 0 in m_motor.
  const std::uint32_t motor = static_cast<std::uint32_t>(m_motor + 1);
  switch (code) {
    case wire::kStepperWrite: words({m_tableByteCount}); break;
    case wire::kStageMove:
    case wire::kStageMoveTo: words({motor, m_distLo, m_distHi, m_speedLo, m_speedHi, m_control}); break;
    case wire::kStageMoveTimed:
      // This form has no high speed word: nine words go out, and the speed slot carries the
      // increment in counts, which OnMove keeps within 16 bits.
      words({motor, m_timerReload, m_timerMode, m_divider & 0xFFFF, m_divider >> 16, m_distLo, m_distHi, m_speedLo,
             m_control});
      break;
    case wire::kStagePosition: words({motor}); break;
    // Just the byte count goes out here. The data block that follows is read or written by the
    // caller.
    case wire::kStepperRead: case wire::kStepperCalibrationWrite: words({m_calByteCount}); break;
    case wire::kSetPositionerDacs:
      WriteWord(8);
      for (std::uint32_t w : m_dacWord) WriteWord(w);
      break;
    default: WriteWord(0); break;
  }
  if (m_port.Failed()) m_linkOk = 0;
}

// Unlocks the controller for a block write. The first three bytes must be echoed exactly, the
// fourth answered with at least its own value, and then the ready byte must come. Returns 0 on
// success, 1 to 4 for the byte that failed and 5 for a missing ready; callers show the number and
// use 6 for a block not taken.
int CStepper::GuardExchange() {
  const auto& g = wire::kUnlockBytes;
  for (int k = 0; k < 4; ++k) {
    WriteByte(g[static_cast<std::size_t>(k)]);
    const std::int32_t b = m_port.ReadByteTimeout(k == 0 ? 10000 : 1000);
    if (k < 3 ? b != g[static_cast<std::size_t>(k)] : b < g[3]) return k + 1;
  }
  return m_port.ReadByteTimeout(10000) == stepper::kReady ? 0 : 5;
}

// Returns the controller's answer byte, -1 after a stop request or -2 when the link is lost. The
// answer is looked for first in every pass, so a motion that has just ended wins over a stop or a
// timeout.
int CStepper::WaitMotionEnd(double expectedSeconds) {
  // The controller answers when the motion ends; one that stays silent well past it is lost.
  const double limit = std::min(expectedSeconds * 2 + 10, 4.0e6);
  const std::uint32_t t0 = platform::TickCount();
  for (;;) {
    const std::int32_t b = m_port.ReadByteNoWait();
    if (b >= 0) return b;
    // The unsigned difference stays right when the tick counter wraps during the motion.
    if (platform::ThePort().Failed() || static_cast<std::uint32_t>(platform::TickCount() - t0) > limit * 1000) {
      m_linkOk = 0;
      return -2;
    }
    platform::Sleep(1);
    // Handling messages here is what lets a stop request arrive while the loop runs. It also lets
    // other buttons run their handlers, which is why the callers set m_busy and ReadFields tests
    // it.
    PumpMessages();
    if (m_stopRequest) {
      m_port.WriteStopByte();
      return -1;
    }
  }
}

// Gives the voltage of entry i in a period of n entries. The wave is centred on half the
// reference, and m_amplitude is peak to peak, so it swings by half of it to either side.
float CStepper::TableVolts(int i, int n) const {
  const float pi = 3.14159265358979f;
  const float c = m_variant.vref / 2, a = m_amplitude / 2;
  const int q = n / 4;
  switch (m_waveform) {
    case stepper::kWaveModulatedSine: {
      const float fi = static_cast<float>(i);
      // The phase gets a ripple that repeats four times per period. m_increment serves here as the
      // ripple's size in periods: 0.014 shifts the phase by up to 1.4 percent of a period.
      const float phase = fi / static_cast<float>(n) + m_increment * std::sin(2 * pi * fi / static_cast<float>(q));
      return c + a * std::sin(2 * pi * phase);
    }
    case stepper::kWaveTriangle: {
      const float fq = static_cast<float>(q);
      // With n = 16000 the quarter is 4000: the wave starts at the centre, peaks at 4000, crosses
      // the centre at 8000 and is lowest at 12000.
      if (i < q) return c + static_cast<float>(i) / fq * a;
      if (i < 3 * q) return c + a - static_cast<float>(i - q) / fq * a;
      return c - a + static_cast<float>(i - 3 * q) / fq * a;
    }
    default: return c + a * std::sin(2 * pi * static_cast<float>(i) / static_cast<float>(n));
  }
}

// Sends one period of the waveform to the controller: command, unlock exchange, table, two closing
// words, then the answer. The order is fixed by the protocol. If the port normally runs slowly, it
// is raised to 115200 for the transfer.
void CStepper::GenerateWaveform() {
  const bool switched = g_fastComSpeed == 0;
  // Has to run on every exit after a successful switch, or the next command would go out at the
  // wrong speed. It does nothing when the port was fast already.
  auto restore = [&] {
    if (switched && !SetBaudRate(19200)) ShowStepperError(kMsgBaud19200);
  };
  if (switched && !SetBaudRate(115200)) {
    ShowStepperError(kMsgBaud115200);
    return;
  }
  // Uses a narrow window around 0.014, since a typed decimal has no exact float value. The negated
  // test also turns away a NaN.
  if (m_variant.checkAdjustingFactor && !(m_increment >= 0.013999f && m_increment <= 0.014001f)) {
    ShowStepperError(kMsgAdjustingFactor);
    restore();
    return;
  }
  const int n = static_cast<int>(g_stageNmPerPeriod);
  // One entry per nanometre at two bytes, plus two closing words: 16000 entries make 32004 bytes.
  // The loop and the two writes after it must send exactly this many.
  m_tableByteCount = static_cast<std::uint32_t>(2 * n + 4);
  SendMotorCommand(wire::kStepperWrite);
  if (m_linkOk != 1) {
    ShowStepperError(kMsgLinkFailed);
    restore();
    return;
  }
  platform::Sleep(5);
  if (const int step = GuardExchange()) {
    Info(platform::Format("Error %d.", step));
    restore();
    return;
  }
  platform::host().SetWaitCursor(true);
  for (int i = 0; i < n; ++i) WriteWord(stepper::TableWord(TableVolts(i, n)));
  const float vm = m_variant.vm, vref = m_variant.vref;
  // A thousandth of a count keeps a product just below a whole number from being truncated one too
  // low.
  const double add = static_cast<double>(0.001f);
  // With a vm of 8.5 V and a vref of 5 V the two closing words stand for 3.375 V and 1.75 V, which
  // become 44236 and 22937.
  WriteWord(stepper::TableWord((vm / 2 + vref / 2) / 2, add));
  WriteWord(stepper::TableWord(vm / 2 - vref / 2, add));
  const std::int32_t done = m_port.ReadByteTimeout(10000);
  platform::host().SetWaitCursor(false);
  if (done == stepper::kTaken) {
    platform::Beep(platform::BeepKind::Default);
    Info("Waveform table generated successfully.");
  } else {
    Info("Error 6.");  // one message: the controller did not take the table
  }
  restore();
}

// ------------------------------------------------------------------ messages

std::string CStepper::StepperErrorText(int code) {
  switch (code) {
    case kMsgLinkFailed: return "Link failed.";
    case kMsgNoPosition: return "No position data is available. Please reset the motor.";
    case kMsgGainRange: return "Gain should not be greater than 1.1 or smaller than 0.9.";
    case kMsgOffsetRange: return "Offset should not be grater than 0.1V.";
    case kMsgNoCalibration: return "No DAC calibration data is stored.";
    case kMsgBaud115200: return "Can not change baud rate to 115200.";
    case kMsgBaud19200: return "Can not change baud rate to 19200.";
    case kMsgPortInUse: return "Can not open the specified com port. It may be in use.";
    case kMsgMotorMoving: return "Motor is moving, execution of command is prohibited.";
    case kMsgController:
      return "Improper communication with the motor controller, please check if the motor controller is on.";
    case kMsgAdjustingFactor: return "Improper adjusting factor.";
    default: return {};
  }
}

void CStepper::ShowStepperError(int code) {
  platform::Beep(platform::BeepKind::Default);
  platform::MessageBox(StepperErrorText(code), "Error", platform::Buttons::Ok, platform::Icon::Warning);
}

void CStepper::ShowMotionStatus(int code) {
  static const char* kText[4] = {"", "Forward limit hit.", "Reverse limit hit.", "Zero position reached."};
  // The other codes are passed over in silence; the empty first text merely lines the array up
  // with codes 1 to 3.
  if (code < 1 || code > 3) return;
  platform::Beep(platform::BeepKind::Default);
  platform::MessageBox(kText[code], "Info", platform::Buttons::Ok, platform::Icon::Warning);
}

// ------------------------------------------------------------------ handlers

bool CStepper::ReadFields(bool busyTest) {
  // Copies the controls into the members and applies the fixed ranges. The limits that depend on
  // the motor type follow in a second exchange.
  if (!UpdateData(true)) return false;
  {
    platform::DataExchange dx(*this, true);
    platform::DDV_MinMaxFloat(dx, 1464, m_speed, 1, m_maxSpeed);
    platform::DDV_MinMaxFloat(dx, 1602, m_cycleSpeed, 200, m_maxSpeed);
    if (dx.failed) return false;
  }
  // Tested last, so the members already hold the new field contents even when the command is
  // refused because a motor is moving.
  if (busyTest && m_busy) {
    ShowStepperError(kMsgMotorMoving);
    return false;
  }
  return true;
}

// Converts and sends all eight voltages, whichever one was changed, because the command carries
// the full set.
void CStepper::OnSetDacs() {
  if (!ReadFields()) return;
  for (int k = 0; k < 8; ++k) m_dacWord[k] = stepper::DacWord(m_dac[k]);
  SendMotorCommand(wire::kSetPositionerDacs);
  if (m_linkOk != 1) ShowStepperError(kMsgLinkFailed);
}

void CStepper::OnReadCalibration() {
  // The busy flag is tested directly instead of through ReadFields, so invalid field contents
  // cannot prevent a read that will replace the calibration fields.
  if (m_busy) {
    ShowStepperError(kMsgMotorMoving);
    return;
  }
  SendMotorCommand(wire::kStepperRead);
  if (m_linkOk != 1) {
    ShowStepperError(kMsgLinkFailed);
    return;
  }
  // The whole block is read, also when it says that nothing is stored: nothing of it
  // is left on the line for the next exchange.
  std::uint32_t w[24];
  // 24 words: gain, offset and third word for each of the eight DACs.
  for (std::uint32_t& x : w) x = ReadWord();
  if (m_port.Failed()) {
    m_linkOk = 0;
    ShowStepperError(kMsgLinkFailed);
    return;
  }
  // As a gain this word would be nearly 2.0, outside the 0.9 to 1.1 that OnWriteCalibration
  // accepts, so it cannot be mistaken for a gain written from this panel.
  if (w[0] == 65535) {
    ShowStepperError(kMsgNoCalibration);
    return;
  }
  for (int k = 0; k < 8; ++k) {
    m_gainWord[k] = w[3 * k], m_offsetWord[k] = w[3 * k + 1], m_thirdWord[k] = w[3 * k + 2];
    m_gain[k] = stepper::GainOfWord(w[3 * k]);
    m_offset[k] = stepper::OffsetOfWord(w[3 * k + 1]);
    m_third[k] = stepper::GainOfWord(w[3 * k + 2]);
    // The calibration fields are set one by one, which leaves text typed in the other fields
    // alone.
    SetText(kIdGainFirst + k, platform::Format("%.6f", m_gain[k]));
    SetText(kOffsetIds[k], platform::Format("%.5f", m_offset[k]));
  }
}

void CStepper::OnWriteCalibration() {
  if (!ReadFields()) return;
  // Everything is checked before the first byte goes out, so a bad value cannot leave a partly
  // written block. Written as negated range tests, the checks also refuse a NaN.
  for (float g : m_gain)
    if (!(g >= 0.9f && g <= 1.1f)) return ShowStepperError(kMsgGainRange);
  for (float o : m_offset)
    if (!(o >= -0.1f && o <= 0.1f)) return ShowStepperError(kMsgOffsetRange);
  // The third word has no field on the panel; it goes back from m_third along with the edited gain
  // and offset.
  for (int k = 0; k < 8; ++k) {
    m_gainWord[k] = stepper::GainWord(m_gain[k]);
    m_offsetWord[k] = stepper::OffsetWord(m_offset[k]);
    m_thirdWord[k] = stepper::GainWord(m_third[k]);
  }
  m_port.m_model = m_linkModel;
  if (m_port.CheckLink() != 1) return ShowStepperError(kMsgLinkFailed);
  platform::Sleep(100);
  SendMotorCommand(wire::kStepperCalibrationWrite);
  if (const int step = GuardExchange()) return Info(platform::Format("Error %d.", step));
  // The order within each group of three must match the one OnReadCalibration unpacks.
  for (int k = 0; k < 8; ++k) {
    WriteWord(m_gainWord[k]);
    WriteWord(m_offsetWord[k]);
    WriteWord(m_thirdWord[k]);
  }
  if (m_port.ReadByteTimeout(10000) != stepper::kTaken) return Info("Error 6.");
  Info("DAC gain and offset coefficients saved successfully.");
}

void CStepper::OnGenerateWaveform() {
  if (!ReadFields()) return;
  GenerateWaveform();
}

// Turns a signed distance and a speed into the words of a move command. Cycle moves compute the
// distance in double and add a small amount before truncation; the others go through Counts. Both
// double the values in stage mode 2.
void CStepper::SetMove(float distanceUm, float speedUm, bool cycle) {
  const int mode = g_stageStepMode;
  std::uint32_t dist, speed;
  if (cycle) {
    double d = std::fabs(static_cast<double>(distanceUm)) / 0.001 + 0.001;
    float s = speedUm / 0.001f + 0.001f;
    if (mode == 2) d *= 2, s *= 2;
    dist = static_cast<std::uint32_t>(d), speed = static_cast<std::uint32_t>(s);
  } else {
    dist = stepper::Counts(distanceUm, mode), speed = stepper::Counts(speedUm, mode);
  }
  // 50000 um is 50000000 counts, sent as low word 61568 and high word 762.
  m_distLo = dist & 0xFFFF, m_distHi = dist >> 16;
  m_speedLo = speed & 0xFFFF, m_speedHi = speed >> 16;
  // A distance of zero counts as positive.
  m_dirFlag = distanceUm >= 0 ? 1 : 0;
  m_bit1Flag = 1, m_bit2Flag = 0, m_bit3Flag = 1;
  BuildControlWord();
}

// False means the command never went out. True covers a stop or a lost link during the motion as
// well, so the caller must look at the reply, where -1 and -2 stand for those.
bool CStepper::Motion(std::uint32_t code, double seconds, int* reply) {
  SendMotorCommand(code);
  if (m_linkOk != 1) {
    ShowStepperError(kMsgLinkFailed);
    return false;
  }
  *reply = WaitMotionEnd(seconds);
  if (*reply == -2) ShowStepperError(kMsgLinkFailed);
  return true;
}

void CStepper::OnHome() {
  if (!ReadFields()) return;
  m_busy = 1, m_stopRequest = 0;
  // Deliberately longer than the 28000 um the travel field allows, so that the stage runs into its
  // reverse limit. That answer is the expected end and is shown as the zero position.
  SetMove(-29000, m_maxSpeed, false);
  int reply = 0;
  if (Motion(wire::kStageMove, 29000 / std::max(1.0f, m_maxSpeed), &reply) && reply == stepper::kReverseLimit)
    ShowMotionStatus(kLimitZero);
  m_busy = 0;
  platform::Beep(platform::BeepKind::Default);
}

// Moves by m_travel either as timed increments or at a set speed. Both ways fill the command
// members first and then share the wait and the reporting.
void CStepper::OnMove() {
  if (!ReadFields()) return;
  m_busy = 1;
  std::uint32_t code = 133;
  double seconds = std::fabs(m_travel) / std::max(1.0f, m_speed);
  if (m_moveMode == 0) {
    code = 132;
    // In this mode the speed slot carries the increment and the distance slot the number of steps.
    // 800 um in steps of 0.125 um gives 125 counts and 6400 steps; stage mode 2 doubles the counts
    // but not the steps.
    std::uint32_t inc = static_cast<std::uint32_t>(m_increment * 1000 + 0.001f);
    if (g_stageStepMode == 2) inc *= 2;
    const std::uint32_t steps = static_cast<std::uint32_t>(std::fabs(m_travel) / m_increment);
    m_distLo = steps & 0xFFFF, m_distHi = steps >> 16;
    m_speedLo = inc & 0xFFFF, m_speedHi = 0;
    SetStepTimer(1.0f / m_frequency);
    m_dirFlag = m_travel >= 0 ? 1 : 0;
    // The test uses the increment after doubling, so in stage mode 2 the bit is already set from
    // 0.010 um upward, given at least 20 Hz.
    m_bit1Flag = (m_frequency < 20 || inc < 20) ? 0 : 1;
    m_bit2Flag = 0, m_bit3Flag = 1;
    BuildControlWord();
    // 6400 steps at 1000 Hz are expected to take 6.4 s, from which WaitMotionEnd derives its
    // limit.
    seconds = steps / std::max(1.0f, m_frequency);
  } else {
    SetMove(m_travel, m_speed, false);
  }
  m_stopRequest = 0;
  int reply = 0;
  if (Motion(code, seconds, &reply)) {
    // A lost link has already been reported by Motion, and a stop needs no message.
    if (reply == stepper::kForwardLimit || reply == stepper::kReverseLimit) ShowMotionStatus(reply);
    else if (reply == stepper::kControllerError) ShowStepperError(kMsgController);
  }
  m_busy = 0;
  platform::Beep(platform::BeepKind::Default);
}

void CStepper::OnReadPosition() {
  if (!ReadFields()) return;
  SendMotorCommand(wire::kStagePosition);
  if (m_linkOk != 1) return ShowStepperError(kMsgLinkFailed);
  const std::uint32_t a = static_cast<std::uint32_t>(m_port.ReadLE16());
  const std::uint32_t p = static_cast<std::uint32_t>(m_port.ReadLE16());
  if (m_port.Failed()) {
    m_linkOk = 0;
    return ShowStepperError(kMsgLinkFailed);
  }
  if (a == stepper::kNoPosition) return ShowStepperError(kMsgNoPosition);
  // Repeats the signed reading that PositionUm makes, so the period count shown agrees with the
  // position.
  const double periods = p > 32767 ? static_cast<double>(p) - 65536 : p;
  const double um = stepper::PositionUm(a, p, g_stageNmPerPeriod, g_stageStepMode);
  platform::MessageBox(platform::Format("address = %.0f,  (address-starting address) / 2 = %.0f,  number of period "
                                        "(16000nm) = %.0f  Position (um) = %.3f ",
                                        static_cast<double>(a), (static_cast<double>(a) - stepper::kTableStart) / 2,
                                        periods, um),
                       "Info", platform::Buttons::Ok, platform::Icon::Warning);
}

// Moves one motor and waits for it. It overwrites m_motor because SendMotorCommand takes the motor
// from there; OnCycle puts the user's choice back. A stop is not reported here but seen by OnCycle
// in m_stopRequest.
void CStepper::CycleMove(int motor, float distance) {
  m_motor = motor;
  SetMove(distance, m_cycleSpeed, true);
  SendMotorCommand(wire::kStageMoveTo);
  if (m_linkOk != 1) return ShowStepperError(kMsgLinkFailed);
  const int reply = WaitMotionEnd(std::fabs(distance) / std::max(1.0f, m_cycleSpeed));
  if (reply == stepper::kControllerError) m_controllerOk = 0;
  if (reply == -2) ShowStepperError(kMsgLinkFailed);
}

void CStepper::OnCycle() {
  if (!ReadFields()) return;
  m_stopRequest = 0, m_controllerOk = 1, m_busy = 1;
  const int n = m_cycles;
  const int keepMotor = m_motor;
  // Shared ending of a started cycle. m_busy is cleared after the box closes, so motor commands
  // stay refused while it is open.
  auto end = [&] {
    m_motor = keepMotor;
    platform::MessageBox("Cycle ends.", "Info", platform::Buttons::Ok, platform::Icon::Warning);
    m_busy = 0;
  };
  if (platform::MessageBox("Stepper motor will cycle. Please make sure there are no electrodes and tip on the "
                           "cell/sample holder.",
                           "Warning", platform::Buttons::OkCancel, platform::Icon::Question) == platform::kIdCancel) {
    m_busy = 0;
    return;
  }
  // The first stroke drives every motor far back in turn, to reach the reverse end from wherever
  // it stands. The first of these moves also shows whether the link and the controller respond,
  // before the other two motors start.
  CycleMove(0, -50000);
  if (m_linkOk != 1 || !m_controllerOk || m_stopRequest) return end();
  for (int motor : {1, 2}) {
    platform::Sleep(500);
    CycleMove(motor, -50000);
    if (m_stopRequest) return end();
  }
  platform::Sleep(500);
  for (int stroke = 2; stroke <= n; ++stroke) {
    // Measured from the reverse end, stroke 2 goes to 48000 um, odd strokes return to 2000 and
    // even ones go out to 48000 again, so later strokes stay clear of the end. With one cycle this
    // loop does not run.
    const float d = stroke == 2 ? 48000.0f : stroke % 2 == 1 ? -46000.0f : 46000.0f;
    for (int motor = 0; motor < 3; ++motor) {
      CycleMove(motor, d);
      if (m_stopRequest) return end();
    }
  }
  end();
}

// Takes effect at once: the global mode, the speed limit and the default travel change together,
// so the limit fits the selected motor. g_stageNmPerPeriod is left as it is; ApplyMotorType sets
// that one.
void CStepper::OnMotorType(int type) {
  type = std::clamp(type, 0, 2);
  m_motorType = type;
  g_stageStepMode = type;
  m_cycleSpeed = m_maxSpeed = kMotorTypes[type].maxSpeed;
  m_travel = kMotorTypes[type].travel;
  // Writes all members to the controls, so text typed but not yet read is replaced by the members'
  // values.
  UpdateData(false);
}

void CStepper::ApplyMotorType() {
  if (!UpdateData(true)) return;
  const int type = std::clamp<int>(m_motorType, 0, 2);
  g_stageStepMode = type;
  // For type 0 the limit comes from the variant instead of the table, since the two panels allow
  // different top speeds.
  m_maxSpeed = type == 0 ? m_variant.maxSpeedType0 : kMotorTypes[type].maxSpeed;
  g_stageNmPerPeriod = kMotorTypes[type].nmPerPeriod;
  m_travel = kMotorTypes[type].travel;
}

// Each button changes one DAC voltage, gain or offset, then passes it on through OnSetDacs or
// OnWriteCalibration. The fields are read first so that the meter readings just typed are used.
void CStepper::CalibrationAid(int id) {
  if (!ReadFields()) return;
  const StepperVariant& v = m_variant;
  const int k16 = std::clamp<int>(m_dac16, 0, 5);
  const bool dac7 = m_dac78 == 0;
  bool write = false, thenSet = false;
  switch (id) {
    case kIdDac78High: case kIdDac78Low: case kIdDac78Offset: case kIdDac78Alternate:
      for (const StepperVariant::Aid& a : v.aids78)
        if (a.id == id) (dac7 ? m_dac[6] = a.dac7 : m_dac[7] = a.dac8);
      break;
    // The gain is the nominal span over the measured one: with 4.0 V nominal and 4.04 V between
    // the two readings it becomes 0.990. OnWriteCalibration refuses a result outside 0.9 to 1.1.
    case kIdWriteGain78:
      (dac7 ? m_gain[6] = v.gain7Num / (m_high78 - m_low78) : m_gain[7] = v.gain8Num / (m_high78 - m_low78));
      write = true;
      break;
    // A reading 0.04 V above the reference gives an offset of -0.02 V for DAC7, where the
    // difference is halved, and -0.04 V for DAC8.
    case kIdWriteOffset78:
      (dac7 ? m_offset[6] = (v.offset7Ref - m_offset78) / 2 : m_offset[7] = v.offset8Ref - m_offset78);
      write = true;
      break;
    case kIdDac16High: m_dac[k16] = v.highValue; break;
    case kIdDac16Low: m_dac[k16] = v.lowValue; break;
    case kIdDac16Mid: case kIdDac16MidAmp: m_dac[k16] = v.midValue; break;
    case kIdWriteGain16: m_gain[k16] = v.gain16Num / (m_high16 - m_low16), write = true; break;
    case kIdWriteOffset16: m_offset[k16] = v.offset16Ref - m_mid16, write = true; break;
    // Unlike the other buttons, this one corrects the present offset instead of replacing it, so
    // it can be repeated: readings of 4.73 and 4.69 V lower it by 0.02 V. The DAC voltages are
    // sent again after the write.
    case kIdAdjustOffset16: m_offset[k16] -= (m_amp1 - m_amp2) / 2, write = thenSet = true; break;
    default: return;
  }
  // Must come before the calls below: both read the fields again, and without this step the old
  // text would overwrite the value just computed.
  UpdateData(false);
  if (!write) return OnSetDacs();
  OnWriteCalibration();
  if (thenSet) OnSetDacs();
}
