// The Zaber stage test panel.
#include "service/zaber.h"

#include <algorithm>
#include <cmath>

#include "platform/text.h"
#include "platform/ui.h"

namespace zaber {

// Composes six-byte instructions for a stage motor, sends them through the instrument's serial
// link and displays the reply. OnSendInstruction drives it: the chosen combo entry becomes a
// command number through this table, zaber::Build fills the bytes, RelayInstruction sends them as
// words, and ReadReply collects the answer for the commands that have one. The table must keep the
// same order as the combo in ZaberDef, since the selection is used directly as its index. Data
// travels as a signed 32-bit value, low byte first, in bytes 2 to 5.
const std::array<int, 20> kCommandOfEntry = {kReset, kHome, kRenumber, kMoveAbsolute, kMoveRelative, kConstantSpeed, kStop,
                                             kRestoreDefaults, kSetMode, kSetMaxStepTime, kSetMinStepTime, kSetAcceleration,
                                             kSetMaxExtension, kSetPosition, kSetAlias, kReturnDeviceId, kReturnFirmwareVersion,
                                             kReturnPowerSupply, kReturnSetting, kReturnPosition};

namespace {

// Limits the value before the cast, because converting a double outside the integer's range is
// undefined.
std::int32_t Trunc(double v) { return static_cast<std::int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0)); }

// The magnitude's bytes, negated in two's complement when negative.
void PutData(Instruction& in, double magnitude, bool negative) {
  // Cuts off the fraction and limits the magnitude to what 32 bits hold before the sign is
  // applied.
  std::uint32_t v = static_cast<std::uint32_t>(std::clamp(std::trunc(magnitude), 0.0, 4294967295.0));
  // For -1000, the magnitude 1000 becomes FFFFFC18 in hex, so bytes 2 to 5 are 24, 252, 255 and
  // 255.
  if (negative) v = ~v + 1;
  for (int k = 0; k < 4; ++k) in.bytes[static_cast<std::size_t>(2 + k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

}  // namespace

// The data argument works both ways: for absolute positions a negative entry is made positive in
// the caller's variable too. The shown count says how many leading bytes the panel displays,
// counting the motor and command bytes.
Instruction Build(int command, int motor, double* data, int units) {
  Instruction in;
  // Renumber is addressed to 0, the "All" choice, whichever motor is selected.
  in.bytes[0] = static_cast<std::uint8_t>(command == kRenumber ? 0 : motor);
  in.bytes[1] = static_cast<std::uint8_t>(command);
  const double d = *data;
  switch (command) {
    case kMoveAbsolute: case kSetPosition:
      if (d < 0) *data = -d;
      // Units 0 means the entry is in um and is divided down to microsteps; otherwise it is taken
      // as microsteps already.
      PutData(in, units == 0 ? *data / kUmPerMicrostep : *data, false);
      in.shown = 6;
      break;
    case kMoveRelative:
      // Relative moves keep their direction: the magnitude is converted first and the sign is
      // passed on separately.
      PutData(in, units == 0 ? std::fabs(d) / kUmPerMicrostep : std::fabs(d), d < 0);
      in.shown = 6;
      break;
    case kConstantSpeed: case kSetMode:
      // No unit conversion here; the number goes out as entered, with its fraction cut off.
      PutData(in, std::fabs(d), d < 0);
      in.shown = 6;
      break;
    // These values must fit one byte and may not be zero: 300 is sent as 255, 0 as 1, and 12.9 as
    // 12.
    case kSetMaxStepTime: case kSetMinStepTime: case kSetAcceleration: PutData(in, std::clamp(Trunc(d), 1, 255), false), in.shown = 3; break;
    case kSetAlias: PutData(in, std::clamp(Trunc(d), 0, 254), false), in.shown = 3; break;
    // The data byte names the setting wanted by the number of the command that sets it, which is
    // why it is held between 40 and 45.
    case kReturnSetting: PutData(in, std::clamp(Trunc(d), 40, 45), false), in.shown = 3; break;
    default: in.shown = 2; break;
  }
  return in;
}

std::int32_t ReplyData(const std::array<std::uint8_t, 6>& r) {
  // The bytes are widened to unsigned before shifting, since moving a byte of 128 or more into the
  // top place would overflow a signed int. 24, 252, 255, 255 comes back as -1000.
  const std::uint32_t v = r[2] | static_cast<std::uint32_t>(r[3]) << 8 | static_cast<std::uint32_t>(r[4]) << 16 |
                          static_cast<std::uint32_t>(r[5]) << 24;
  return static_cast<std::int32_t>(v);
}

}  // namespace zaber

namespace {

constexpr int kSentIds[6] = {354, 355, 356, 357, 358, 359};
constexpr int kReceivedIds[6] = {360, 362, 363, 364, 365, 1200};

const platform::TableDialogDef& ZaberDef() {
  static const platform::TableDialogDef def = [] {
    using platform::Of;
    platform::TableDialogDef d;
    d.templateId = 540;
    d.caption = "Zaber Motor Test Panel";
    d.help = false;
    auto& r = d.rows;
    r.push_back(platform::ComboRow(441, "Command:",
                                   {"0:   Reset", "1:   Home", "2:   Renumber", "20: Move Absolute", "21: Move Relative",
                                    "22: Constant Speed", "23: Stop", "36: Restore Factory Default", "40: Set Mode",
                                    "41: Set Max Step Time", "42: Set Min Step Time", "43: Set Acceleration Rate",
                                    "44: Set Max Extension Lim", "45: Set Position", "48: Set Alias",
                                    "50: Return Device ID", "51: Return Firmware Version", "52: Return Power Sup Volt",
                                    "53: Return Setting", "60: Return Position"},
                                   Of(&CZaber::m_command)));
    r.push_back(platform::RadioRow(203, {"All", "Motor 1", "Motor 2", "Motor 3"}, Of(&CZaber::m_motor)));
    // Held as text and converted to and from m_data in DoDataExchange, so this row does no number
    // checking of its own.
    r.push_back(platform::TextRow(CZaber::kIdData, "Data:", Of(&CZaber::m_dataText)));
    r.push_back(platform::RadioRow(201, {"um", "bits/microstep"}, Of(&CZaber::m_units)));
    r.push_back(platform::ButtonRow(CZaber::kIdSend, "Send Instruction"));
    r.push_back(platform::GroupRow("Instruction Bytes Sent"));
    for (int k = 0; k < 6; ++k)
      r.push_back(platform::TextRow(kSentIds[k], "", Of(&CZaber::m_sent, static_cast<std::size_t>(k))).Disabled());
    r.push_back(platform::GroupRow("Reply Bytes Received"));
    for (int k = 0; k < 6; ++k)
      r.push_back(platform::TextRow(kReceivedIds[k], "", Of(&CZaber::m_received, static_cast<std::size_t>(k))).Disabled());
    r.push_back(platform::TextRow(1201, "Reply data (bit / microsteps) :", Of(&CZaber::m_replySteps)).Disabled());
    r.push_back(platform::TextRow(361, "Reply data (um) :", Of(&CZaber::m_replyUm)).Disabled());
    return d;
  }();
  return def;
}

}  // namespace

CZaber::CZaber() : platform::TableDialog(ZaberDef()) {
  On(kIdSend, [this] { OnSendInstruction(); });
}

void CZaber::DoDataExchange(platform::DataExchange& dx) {
  // The text must be made before the base class copies it to the control. In the other direction
  // the number is parsed after the base class has fetched the text.
  if (!dx.save) m_dataText = platform::FormatG(m_data, 15);
  platform::TableDialog::DoDataExchange(dx);
  // Skipped if a field has already failed, so there is no second complaint. Text that is not a
  // number fails the exchange and leaves m_data as it was.
  if (dx.save && !dx.failed) {
    double v = 0;
    if (!platform::ScanDouble(m_dataText, v)) dx.Fail(kIdData, "Enter a number.", false);
    else m_data = v;
  }
}

std::string CZaber::ZaberErrorText(int code) {
  switch (code) {
    case kMsgLinkFailed: return "Link failed.";
    case kMsgInvalidCommand: return "Not a valid Command.";
    case kMsgExtensionLimit: return "Change maximum extention limit is not allowed.";
    case kMsgNoResponse:
      return "Stepper motor does not respond.\nPlease check if the stepper motor is powered and connected properly";
    default: return {};
  }
}

void CZaber::ShowZaberError(int code) {
  platform::Beep(platform::BeepKind::Default);
  platform::MessageBox(ZaberErrorText(code), "Error", platform::Buttons::Ok, platform::Icon::Warning);
}

void CZaber::WriteWord(std::uint32_t value) {
  m_port.WriteByte(static_cast<std::uint8_t>(value & 0xFF));
  m_port.WriteByte(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void CZaber::RelayInstruction(std::int32_t code) {
  m_port.m_model = m_linkModel;
  // The link is checked before each instruction, and nothing of the instruction is written unless
  // that succeeds.
  m_linkOk = m_port.CheckLink();
  if (m_linkOk != 1) return;
  const auto& b = m_instruction;
  WriteWord(static_cast<std::uint32_t>(code));
  // The count of data words that follow; it has to match the three writes below.
  WriteWord(3);
  // WriteWord sends the low byte first, so packing the earlier byte as the low half keeps the six
  // bytes in their original order on the line.
  WriteWord(b[0] + 256u * b[1]);
  WriteWord(b[2] + 256u * b[3]);
  WriteWord(b[4] + 256u * b[5]);
  // Write errors are checked once for the whole block, not after each word.
  if (m_port.Failed()) m_linkOk = 0;
}

bool CZaber::ReadReply(int n) {
  // The long timeout covers the wait for the first byte, as a reply may follow a movement. A value
  // of 255 is treated as no answer.
  const std::int32_t first = m_port.ReadByteTimeout(16000);
  if (first == 255) {
    ShowZaberError(kMsgNoResponse);
    return false;
  }
  m_reply[0] = static_cast<std::uint8_t>(first);
  // All six bytes are read whatever n is, so none are left over for the next command; n only
  // limits how many are displayed.
  for (int k = 1; k < 6; ++k) m_reply[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(m_port.ReadByte());
  if (m_port.Failed()) {  // the rest of the reply never came
    m_linkOk = 0;
    ShowZaberError(kMsgNoResponse);
    return false;
  }
  for (int k = 0; k < n; ++k) m_received[k] = platform::Format("%d", m_reply[static_cast<std::size_t>(k)]);
  return true;
}

void CZaber::ShowReplyData() {
  const std::int32_t v = zaber::ReplyData(m_reply);
  // Multiplies by the factor Build divides by, so a position entered in um and one reported in um
  // are on the same scale.
  m_replyUm = platform::Format("%.2f", v * zaber::kUmPerMicrostep);
  m_replySteps = platform::Format("%d", v);
}

void CZaber::OnSendInstruction() {
  if (!UpdateData(true)) return;
  // Must come before the table lookup, which would otherwise be indexed outside its bounds.
  if (m_command < 0 || m_command >= static_cast<std::int32_t>(zaber::kCommandOfEntry.size())) {
    ShowZaberError(kMsgInvalidCommand);
    return;
  }
  m_commandNumber = zaber::kCommandOfEntry[static_cast<std::size_t>(m_command)];
  const int c = m_commandNumber;
  // Set Max Extension keeps its place in the list but is refused here, before the earlier results
  // are cleared or anything is sent.
  if (c == 44) {
    ShowZaberError(kMsgExtensionLimit);
    return;
  }
  // Old reply values are cleared first, so a failed exchange cannot leave them beside a new
  // instruction.
  for (int k = 0; k < 6; ++k) m_sent[k].clear(), m_received[k].clear();
  m_replySteps.clear(), m_replyUm.clear();
  const zaber::Instruction in = zaber::Build(c, m_motor, &m_data, m_units);
  m_instruction = in.bytes;
  m_sent[0] = platform::Format("%d", m_motor);
  m_sent[1] = platform::Format("%d", c);
  for (int k = 2; k < in.shown; ++k) m_sent[k] = platform::Format("%d", in.bytes[static_cast<std::size_t>(k)]);
  // Shows the bytes, and any sign change Build made to the data, before sending, so they are
  // visible even if the link fails.
  UpdateData(false);
  RelayInstruction(wire::kStageRelay);
  if (m_linkOk != 1) {
    ShowZaberError(kMsgLinkFailed);
    return;
  }
  platform::host().SetWaitCursor(true);
  // Reset waits for no reply. The cases differ in how many bytes are displayed and whether bytes 2
  // to 5 are also decoded; the default covers the one-byte settings, where three bytes are enough.
  switch (c) {
    case zaber::kReset: break;
    case zaber::kHome: case zaber::kRenumber: ReadReply(1); break;
    case zaber::kMoveAbsolute: case zaber::kMoveRelative: case zaber::kStop: case zaber::kRestoreDefaults: case zaber::kSetPosition: case zaber::kReturnPosition:
      // Decoding depends on a complete reply, so it is skipped when ReadReply fails.
      if (ReadReply(6)) ShowReplyData();
      break;
    case zaber::kConstantSpeed: case zaber::kSetMode: case zaber::kReturnDeviceId: case zaber::kReturnFirmwareVersion: case zaber::kReturnPowerSupply: ReadReply(6); break;
    default: ReadReply(3); break;
  }
  platform::host().SetWaitCursor(false);
  UpdateData(false);
}
