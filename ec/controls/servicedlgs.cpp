/*
 * Two service dialogs that talk to the instrument over a serial port: one steers a closed-loop
 * position controller, the other calibrates the eight DACs. In both, a static table ties the rows
 * to members and the constructor ties the buttons to handlers. A handler that needs input copies
 * the controls into the members, then sends its command through the dialog's single send function,
 * which checks the link and writes 16-bit words. Controller actions first pass a presence check
 * whose positive answer is remembered. The DAC dialog shares its gains and offsets through
 * g_dacCal and g_dacOffset, which a calibration, a confirmed write or a read fills and the test
 * outputs use.
 */
#include "controls/servicedlgs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "instrument/run.h"
#include "instrument/wire.h"
#include "platform/ui.h"

using platform::ButtonRow;
using platform::CheckRow;
using platform::ComboRow;
using platform::FloatRow;
using platform::GroupRow;
using platform::Of;
using platform::TableDialogDef;

// Offset of each DAC in volts, subtracted by TestOutput before the code is computed. It stays zero
// until a calibration is committed, stored or read back.
float g_dacOffset[8] = {};

namespace {
void ErrorBox(const char* text) {
  platform::Beep();
  platform::MessageBox(text, "Error", platform::Buttons::Ok, platform::Icon::Warning);
}
void InfoBox(const std::string& text) {
  platform::MessageBox(text, "Information", platform::Buttons::Ok, platform::Icon::None);
}
// Sends the low byte first, so 0x1234 goes out as 0x34, 0x12. Only the lower 16 bits are sent;
// callers must keep values within 0 to 65535 for them to arrive unchanged.
void Word(CSerialPort& port, std::int32_t w) {
  port.WriteByte(static_cast<std::uint8_t>(w & 0xFF));
  port.WriteByte(static_cast<std::uint8_t>((w >> 8) & 0xFF));
}
}  // namespace

// ---- Closed-loop controller ----

const TableDialogDef& CCloseLp::Def() {
  using D = CCloseLp;
  // Built once and shared by every instance, since the rows name members rather than hold values.
  // The order of the data rate list is the index that RateCode and RateWaitMs expect, so the three
  // must change together.
  static const TableDialogDef d{588,
                                "Closed Loop Controller",
                                {GroupRow("XYZ Position Track"),
                                 FloatRow(349, "X:", Of(&D::m_track, 0), 0, 100),
                                 FloatRow(350, "Y:", Of(&D::m_track, 1), 0, 100),
                                 FloatRow(353, "Z:", Of(&D::m_track, 2), 0, 100),
                                 ButtonRow(kIdTrack, "Track"),
                                 ButtonRow(kIdStop, "Stop"),
                                 GroupRow("DACs Direct Set"),
                                 FloatRow(362, "X:", Of(&D::m_dac, 0), 0, 10),
                                 FloatRow(363, "Y:", Of(&D::m_dac, 1), 0, 10),
                                 FloatRow(364, "Z:", Of(&D::m_dac, 2), 0, 10),
                                 FloatRow(365, "U:", Of(&D::m_dac, 3), 0, 10),
                                 ButtonRow(kIdSetDacs, "Se&t"),
                                 GroupRow("ADS1256 Reading"),
                                 FloatRow(387, "X:", Of(&D::m_reading, 0)).Disabled(),
                                 FloatRow(361, "Y:", Of(&D::m_reading, 1)).Disabled(),
                                 FloatRow(366, "Z:", Of(&D::m_reading, 2)).Disabled(),
                                 ButtonRow(kIdRead, "&Read"),
                                 CheckRow(1370, "HV Filter On", Of(&D::m_hvFilter)),
                                 ComboRow(1377, "Data Rate (Hz):",
                                          {"30,000", "15,000", "7,500", "3,750", "2,000", "1,000", "500", "100", "60",
                                           "50", "30", "25", "15", "10", "5", "2.5"},
                                          Of(&D::m_rate)),
                                 ComboRow(1378, "Gain:", {"1", "2", "4", "8", "16", "32", "64", "64"}, Of(&D::m_gain)),
                                 ButtonRow(kIdSetRate, "&Set")}};
  return d;
}

CCloseLp::CCloseLp() : TableDialog(Def()) {
  On(kIdTrack, [this] { OnTrack(); });
  On(kIdStop, [this] { OnStop(); });
  On(kIdSetDacs, [this] { OnSetDacs(); });
  On(kIdRead, [this] { OnRead(); });
  On(kIdSetRate, [this] { OnSetRate(); });
}

// Turns the list position of the data rate into the code that is sent: position 0 (30,000 Hz)
// gives 240, position 15 (2.5 Hz) gives 3. A position outside the list is clamped to the nearest
// end, so -1 also gives 240.
std::int32_t CCloseLp::RateCode(std::int32_t index) {
  static const std::int32_t kCodes[16] = {240, 224, 208, 192, 176, 161, 146, 130, 114, 99, 83, 67, 51, 35, 19, 3};
  return kCodes[std::clamp(index, 0, 15)];
}

// Time to let the converter settle after a change, by the same list position. Slow rates need
// longer: at 2.5 Hz a sample takes 400 ms, and 1200 ms covers three of them. From 30 Hz upwards
// 100 ms is enough for that.
std::uint32_t CCloseLp::RateWaitMs(std::int32_t index) {
  switch (index) {
    case 11: return 120;
    case 12: return 180;
    case 13: return 300;
    case 14: return 600;
    case 15: return 1200;
    default: return 100;
  }
}

// Sends one controller command as seven words: the command, the count 5 of the words that follow,
// then sub-command, flag, value and two zeros. Returns false when the link check or the writing
// fails; a reply, if the sub-command has one, is left for the caller to read.
bool CCloseLp::SendControllerCommand(std::int32_t sub, std::int32_t flag, std::int32_t value) {
  m_port.m_model = m_model;
  m_port.m_showErrors = 0;
  m_linkAnswered = m_port.CheckLink();
  if (m_linkAnswered != 1) return false;
  if (flag) m_value = value;  // a sub-command without a value repeats the last one sent
  for (std::int32_t w : {std::int32_t{wire::kClosedLoop}, 5, sub, flag, m_value, 0, 0}) Word(m_port, w);
  // A write that fails after a good link check is turned into "not answered", so callers have a
  // single result to test.
  if (m_port.Failed()) m_linkAnswered = 0;
  return m_linkAnswered == 1;
}

void CCloseLp::ShowControllerError(std::int32_t code) {
  ErrorBox(code == kMsgLinkFailed ? "Link failed." : "Closed loop controller does not exist.");
  SetFocus(0);
}

// Asks for the controller only until it has been found once; after that m_present answers without
// traffic. An absent controller is not remembered, so the next button press asks again. Shows its
// own message, so callers just return on false.
bool CCloseLp::CheckController() {
  if (m_present) return true;
  if (!SendControllerCommand(wire::kLoopPresence, 0, 0)) {
    ShowControllerError(kMsgLinkFailed);
    return false;
  }
  const std::int32_t reply = m_port.ReadByteTimeout(1000);
  // Either of these two replies means present; whatever else comes back, including the result of a
  // timeout, counts as absent.
  m_present = reply == 2 || reply == 90 ? 1 : 0;
  if (!m_present) ShowControllerError(kMsgNoController);
  platform::Sleep(100);
  return m_present != 0;
}

// Sends the three targets first and the start command last. If a target cannot be sent, the
// handler returns before the start, so tracking does not begin on a partly updated position.
void CCloseLp::OnTrack() {
  if (!UpdateData(true) || !CheckController()) return;
  for (int k = 0; k < 3; ++k) {
    // The target goes out in steps of 0.002, cut to a whole number: 50 becomes 25000, and the top
    // of the range, 100, becomes 50000, which still fits a word. Adding k relies on the X, Y and Z
    // sub-commands being consecutive.
    if (!SendControllerCommand(wire::kLoopTrackX + k, 1, static_cast<std::int32_t>(m_track[k] * 1000 / 2)))
      return ShowControllerError(kMsgLinkFailed);
    platform::Sleep(60);
  }
  if (!SendControllerCommand(wire::kLoopStartTracking, 0, 0)) ShowControllerError(kMsgLinkFailed);
}

// Does not read the fields, so an entry that would be refused cannot hold up a stop.
void CCloseLp::OnStop() {
  if (!CheckController()) return;
  if (!SendControllerCommand(wire::kLoopStopTracking, 0, 0)) ShowControllerError(kMsgLinkFailed);
}

void CCloseLp::OnSetDacs() {
  if (!UpdateData(true) || !CheckController()) return;
  for (int k = 0; k < 3; ++k) {
    // Scales 0 to 10 onto the full word: 10 gives 65535, and 5 gives 32767 because the fraction is
    // dropped.
    if (!SendControllerCommand(wire::kLoopDacX + k, 1, static_cast<std::int32_t>(m_dac[k] * 65535 / 10)))
      return ShowControllerError(kMsgLinkFailed);
    platform::Sleep(100);
  }
}

void CCloseLp::OnRead() {
  if (!CheckController()) return;
  for (int k = 0; k < 3; ++k) {
    if (!SendControllerCommand(wire::kLoopReadX + k, 0, 0)) return ShowControllerError(kMsgLinkFailed);
    // The declarators are evaluated left to right, so the bytes are taken in the order they
    // arrive, lowest first. Putting the three reads into one arithmetic expression would leave
    // their order open.
    const std::int32_t b0 = m_port.ReadByte(), b1 = m_port.ReadByte(), b2 = m_port.ReadByte();
    // A silent controller ends the reading instead of holding the dialog.
    if (m_port.Failed()) return ShowControllerError(kMsgLinkFailed);
    const double raw = b2 * 65536.0 + b1 * 256.0 + b0;
    // The 24-bit value has its zero in the middle: 8388608 gives 0, 0 gives minus full scale, and
    // 12582912 gives half of m_fullScale.
    m_reading[k] = static_cast<float>((raw - 8388608.0) * m_fullScale / 8388608.0);
    platform::Sleep(100);
  }
  UpdateData(false);
}

// Sets rate, gain and filter in that order, each followed by a pause. The pauses block the
// handler: at 2.5 Hz they add up to 1200 + 100 + 1200 + 100 = 2600 ms.
void CCloseLp::OnSetRate() {
  if (!UpdateData(true) || !CheckController()) return;
  if (!SendControllerCommand(wire::kLoopDataRate, 1, RateCode(m_rate))) return ShowControllerError(kMsgLinkFailed);
  platform::Sleep(RateWaitMs(m_rate));
  // The list position is sent, not the factor: gain 8 goes out as 3.
  if (!SendControllerCommand(wire::kLoopGain, 1, std::clamp(m_gain, 0, 7))) return ShowControllerError(kMsgLinkFailed);
  platform::Sleep(100);
  // The rate set above is already in force, so settling after the gain change depends on it too.
  platform::Sleep(RateWaitMs(m_rate));
  if (!SendControllerCommand(wire::kLoopHighVoltageFilter, 1, m_hvFilter ? 1 : 0))
    return ShowControllerError(kMsgLinkFailed);
  platform::Sleep(100);
}

// ---- DAC calibration ----

const int CDac35B::kPlusIds[8] = {1555, 1556, 351, 352, 353, 354, 355, 356};

const TableDialogDef& CDac35B::Def() {
  static const TableDialogDef d = [] {
    using D = CDac35B;
    TableDialogDef t{765, "DAC Calibration", {}};
    // One frame per DAC with its three readings and the gain and offset derived from them.
    for (std::size_t i = 0; i < 8; ++i) {
      t.rows.push_back(GroupRow("DAC " + std::to_string(i + 1) + ":"));
      // The +10V ids are not consecutive and come from a table; the other four columns count up
      // from their first id in blocks of eight, such as 1557 to 1564 for -10V.
      t.rows.push_back(FloatRow(kPlusIds[i], "+10V", Of(&D::m_plus, i), -11, 11));
      t.rows.push_back(FloatRow(1557 + static_cast<int>(i), "-10V", Of(&D::m_minus, i), -11, 11));
      t.rows.push_back(FloatRow(1565 + static_cast<int>(i), "0V", Of(&D::m_zero, i), -0.1, 0.1));
      t.rows.push_back(FloatRow(1573 + static_cast<int>(i), "Gain", Of(&D::m_gain, i)).Disabled());
      t.rows.push_back(FloatRow(1581 + static_cast<int>(i), "Offset", Of(&D::m_offset, i)).Disabled());
    }
    for (auto [id, caption] : std::initializer_list<std::pair<int, const char*>>{
             {kIdSet10, "+10V"}, {kIdSet0, "0V"}, {kIdSetMinus10, "-10V"}, {kIdCalibrate, "Calibrate"},
             {kIdTest9, "+9V"}, {kIdTest0, "0V"}, {kIdTestMinus9, "-9V"}, {kIdWrite, "&Write"}, {kIdRead, "&Read"}})
      t.rows.push_back(ButtonRow(id, caption));
    t.help = false;
    return t;
  }();
  return d;
}

// The buttons follow the working order: put out +10, 0 and -10 V uncorrected, enter the measured
// voltages, calibrate, then check the corrected output at 9, 0 and -9 V.
CDac35B::CDac35B() : TableDialog(Def()) {
  On(kIdSet10, [this] { SetAllDacs(10); });
  On(kIdSet0, [this] { SetAllDacs(0); });
  On(kIdSetMinus10, [this] { SetAllDacs(-10); });
  On(kIdCalibrate, [this] { Calibrate(true); });
  On(kIdTest9, [this] { TestOutput(9); });
  On(kIdTest0, [this] { TestOutput(0); });
  On(kIdTestMinus9, [this] { TestOutput(-9); });
  On(kIdWrite, [this] { OnWrite(); });
  On(kIdRead, [this] { OnRead(); });
}

// Sends the code and, for the commands that carry data, the number of words and the words
// themselves: the eight entries of m_codes, or block address and length. Callers must fill those
// members first. Other codes go out as a single word.
bool CDac35B::SendDacCommand(std::int32_t code) {
  m_port.m_model = m_model;
  m_port.m_showErrors = 0;
  m_linkAnswered = m_port.CheckLink();
  if (m_linkAnswered != 1) return false;
  Word(m_port, code);
  if (code == wire::kSetAuxDac || code == wire::kSetIBias) {
    Word(m_port, 8);
    for (std::int32_t c : m_codes) Word(m_port, c);
  } else if (code == wire::kStoreWrite || code == wire::kStoreRead) {
    Word(m_port, 2);
    Word(m_port, m_blockAddress);
    Word(m_port, m_blockLength);
  }
  if (m_port.Failed()) m_linkAnswered = 0;
  return m_linkAnswered == 1;
}

void CDac35B::ShowDacError(std::int32_t code) {
  // Indexed by the message code, so the order must match the message constants. Codes outside the
  // table are clamped to its ends.
  static const char* const kTexts[9] = {"",
                                        "Link failed.",
                                        "DAC gain out of range.",
                                        "DAC offset out of range.",
                                        "DAC +10V out of range.",
                                        "DAC -10V out of range.",
                                        "DAC 0V out of range.",
                                        "DAC calibration data is not stored. Please calibrate and save.",
                                        "DAC calibration data were not saved in the instrument."};
  ErrorBox(kTexts[std::clamp(code, 0, 8)]);
  SetFocus(0);
}

void CDac35B::SetAllDacs(float volts) {
  // Maps -10, 0 and 10 V to 1, 32768 and 65535. The added 0.1 keeps a result that rounding left
  // just below a whole number from being cut to the next lower code. No correction is applied, so
  // the measured voltages show the error of the DAC itself.
  for (std::int32_t& c : m_codes) c = static_cast<std::int32_t>(volts / 10 * 32767 + 32768 + 0.1f);
  if (!SendDacCommand(wire::kSetAuxDac)) ShowDacError(kMsgLinkFailed);
}

void CDac35B::TestOutput(float volts) {
  // Eight gains of exactly 1 are taken to mean that no calibration has been loaded, and the test
  // is refused.
  if (std::all_of(g_dacCal, g_dacCal + 8, [](float g) { return g == 1.0f; })) return ShowDacError(kMsgNotStored);
  // With gain 1.002 and offset 0.01, 9 V is requested as 9.008 V, code 62284 instead of 62258.
  // Within the limits Calibrate enforces, the request stays below 9.11 V, so the code cannot leave
  // the word.
  for (int i = 0; i < 8; ++i)
    m_codes[i] = static_cast<std::int32_t>((g_dacCal[i] * volts - g_dacOffset[i]) / 10 * 32767 + 32768 + 0.1f);
  SendDacCommand(wire::kSetAuxDac);
}

// Checks the entered readings and derives gain and offset from them. With commit false the shared
// tables stay untouched, which lets OnWrite wait for the instrument's confirmation. Returns false
// after showing the message for the first check that fails.
bool CDac35B::Calibrate(bool commit) {
  if (!UpdateData(true)) return false;
  // Compares magnitudes, so the sign of an entered reading plays no part here.
  auto within = [](const float* v, float lo, float hi) {
    return std::all_of(v, v + 8, [&](float x) { return std::fabs(x) >= lo && std::fabs(x) <= hi; });
  };
  if (!within(m_plus, 9.9f, 10.1f)) return ShowDacError(kMsgPlus10), false;
  if (!within(m_minus, 9.9f, 10.1f)) return ShowDacError(kMsgMinus10), false;
  if (!within(m_zero, 0.0f, 0.02f)) return ShowDacError(kMsgZero), false;
  for (int i = 0; i < 8; ++i) {
    // The gain is the ideal span of 20 V over the measured one: readings of 10.05 and -9.99 span
    // 20.04 V and give about 0.998.
    m_gain[i] = 1.0f / ((std::fabs(m_plus[i]) + std::fabs(m_minus[i])) / 20.0f);
    m_offset[i] = m_zero[i];
  }
  UpdateData(false);
  // Not covered by the checks on the readings: 9.9 V on both sides passes those but gives 1.0101,
  // just over the limit. The fields have been refreshed by now, so the refused gain can be seen.
  if (!std::all_of(m_gain, m_gain + 8, [](float g) { return g >= 0.99f && g <= 1.01f; }))
    return ShowDacError(kMsgGain), false;
  if (!std::all_of(m_offset, m_offset + 8, [](float o) { return o >= -0.02f && o <= 0.02f; }))
    return ShowDacError(kMsgOffset), false;
  if (commit) {
    std::copy(m_gain, m_gain + 8, g_dacCal);
    std::copy(m_offset, m_offset + 8, g_dacOffset);
  }
  return true;
}

void CDac35B::OnWrite() {
  // The tables take the new gains only once the instrument has confirmed that it stored them.
  if (!Calibrate(false)) return;
  m_port.m_model = m_model;
  m_port.m_showErrors = 0;
  if (m_port.CheckLink() != 1) return ShowDacError(kMsgLinkFailed);
  platform::Sleep(100);
  m_blockAddress = kBlockAddress, m_blockLength = kBlockLength;
  if (!SendDacCommand(wire::kStoreWrite)) return ShowDacError(kMsgLinkFailed);
  // Each byte must come back unchanged before the next is sent; the first is given 10 seconds, the
  // others one. A mismatch ends the write before any calibration data is sent, and the number
  // shown is the position of the byte, counted from 1.
  for (std::size_t k = 0; k < wire::kUnlockBytes.size(); ++k) {
    m_port.WriteByte(wire::kUnlockBytes[k]);
    if (m_port.ReadByteTimeout(k == 0 ? 10000 : 1000) != wire::kUnlockBytes[k])
      return InfoBox("Error " + std::to_string(k + 1) + ".");
  }
  if (m_port.ReadByteTimeout(10000) != wire::kStoreAck) return InfoBox("Error 5.");
  // The block holds 24 words: eight +10V, eight -10V and eight 0V readings, the order OnRead
  // expects. The first two groups are stored as rounded magnitudes with 10 V as 32768, so 10.05 V
  // becomes 32932.
  for (int i = 0; i < 8; ++i)
    Word(m_port, static_cast<std::int32_t>(std::fabs(m_plus[i] / 10 * 32768) + 0.5f));
  for (int i = 0; i < 8; ++i)
    Word(m_port, static_cast<std::int32_t>(std::fabs(m_minus[i] / 10 * 32768) + 0.5f));
  // Zero readings may be negative, so they are stored around 32768: 0.01 V becomes 32801.
  for (int i = 0; i < 8; ++i) Word(m_port, static_cast<std::int32_t>(m_zero[i] / 10 * 32768 + 32768.5f));
  if (m_port.ReadByteTimeout(10000) == wire::kStoreAck) {
    std::copy(m_gain, m_gain + 8, g_dacCal);
    std::copy(m_offset, m_offset + 8, g_dacOffset);
    InfoBox("DAC gain and offset coefficients saved successfully.");
  } else {
    InfoBox("Error 6.");
    ShowDacError(kMsgNotSaved);
  }
}

// Loads the stored readings and derives gain and offset again, as the block holds only readings.
// The shared tables and the fields change only after the whole block has arrived.
void CDac35B::OnRead() {
  m_port.m_model = m_model;
  m_port.m_showErrors = 0;
  if (m_port.CheckLink() != 1) return ShowDacError(kMsgLinkFailed);
  platform::Sleep(100);
  m_blockAddress = kBlockAddress, m_blockLength = kBlockLength;
  if (!SendDacCommand(wire::kStoreRead)) return ShowDacError(kMsgLinkFailed);
  std::int32_t words[24];
  words[0] = static_cast<std::int32_t>(m_port.ReadLE16());
  if (m_port.Failed()) return ShowDacError(kMsgLinkFailed);
  // No stored reading looks like this: OnWrite accepts at most 10.1 V, which is about 33096, while
  // 65535 would be nearly 20 V.
  if (words[0] == 65535) {
    // Nothing stored: the rest of the block is drained so that it does not meet the next command.
    std::uint8_t buf[kBlockLength];
    // Starts at 2 because the first word has already been taken from the block. The loop ends
    // early when no more input comes.
    for (std::uint32_t got = 2; got < static_cast<std::uint32_t>(kBlockLength);) {
      if (m_port.WaitForInput() == 0) break;
      std::uint32_t n = 0;
      m_port.ReadAvailable(buf, static_cast<std::uint32_t>(kBlockLength) - got, &n);
      got += n;
    }
    // Keeps an error raised while draining from being taken for a failure of the next command.
    m_port.ClearFailed();
    return ShowDacError(kMsgNotStored);
  }
  for (int k = 1; k < 24; ++k) words[k] = static_cast<std::int32_t>(m_port.ReadLE16());
  if (m_port.Failed()) return ShowDacError(kMsgLinkFailed);
  // Reverses the scaling of OnWrite: 32932 gives 10.05 V again, and 32768 in the last group gives
  // 0 V.
  for (int i = 0; i < 8; ++i) {
    m_plus[i] = static_cast<float>(words[i]) / 32768 * 10;
    m_minus[i] = static_cast<float>(words[8 + i]) / 32768 * 10;
    m_zero[i] = (static_cast<float>(words[16 + i]) - 32768) / 32768 * 10;
    m_gain[i] = 1.0f / ((std::fabs(m_plus[i]) + std::fabs(m_minus[i])) / 20.0f);
    m_offset[i] = m_zero[i];
  }
  std::copy(m_gain, m_gain + 8, g_dacCal);
  std::copy(m_offset, m_offset + 8, g_dacOffset);
  UpdateData(false);
}
