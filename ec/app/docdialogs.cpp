/*
 * Builds two modal-style dialogs from control tables made in code: one for instrument and display
 * settings, the other for the layout of exported text. Each constructor hands its template to
 * Dialog, and DoDataExchange ties controls to members by id, so a template and its exchange must
 * agree on ids and on the order of radio buttons. In CSystem2 some radio groups bypass the
 * exchange: click handlers write their members and OnInitDialog sets their buttons. CSystem2 also
 * talks to the instrument over the shared port from platform::ThePort(), where bytes must be sent
 * and answered in a fixed order.
 */
#include "app/docdialogs.h"

#include "app/docport.h"
#include "instrument/wire.h"
#include "platform/serial.h"
#include "platform/ui.h"

using platform::ControlKind;
using platform::ControlTemplate;
namespace {
// Radio groups start at the button given group = true.
ControlTemplate C(int id, ControlKind k, const std::string& caption, bool group = false) {
  return platform::Ctl(id, k, caption, 0, group);
}
}  // namespace

namespace {


// The order of this list carries meaning. The buttons of a radio group must stay together behind
// the one flagged as its start, because the members hold a button's position in the group, not its
// id.
platform::DialogTemplate SystemTemplate() {
  platform::DialogTemplate t;
  t.id = 701;
  t.caption = "System Setup";
  using K = ControlKind;
  t.controls = {C(0, K::Group, "Communication Port")};
  // Port buttons take consecutive ids from kIdComFirst. The captions set here are provisional
  // except for the first, which keeps its access key; the next loop writes the others in full.
  for (int i = 0; i < 12; ++i)
    t.controls.push_back(
        C(CSystem2::kIdComFirst + i, K::Radio, i == 0 ? "Com &1" : (i < 9 ? "Com " : "Com 1"), i == 0));
  // Entry 0 is the group frame, so port button i sits at index 1 + i. For i = 9 this sets entry 10
  // to "Com 10". A control inserted ahead of the ports would shift these indexes.
  for (int i = 1; i < 12; ++i) t.controls[1 + i].caption = "Com " + std::to_string(i + 1);
  t.controls[1].oneTabStop = true;  // twelve ports: one Tab stop, the arrows choose among them
  for (auto c : {C(0, K::Group, "Com Port Speed"),
                 C(CSystem2::kIdStandardSpeed, K::Radio, "Standard", true),
                 C(1198, K::Radio, "Fast"),
                 C(0, K::Group, "Line Frequency"),
                 C(CSystem2::kId60Hz, K::Radio, "60 Hz", true),
                 C(CSystem2::kId50Hz, K::Radio, "50 Hz"),
                 C(0, K::Group, "Potential Axis"),
                 C(CSystem2::kIdPositiveLeft, K::Radio, "Positive &Left", true),
                 C(CSystem2::kIdPositiveRight, K::Radio, "Positive &Right"),
                 C(0, K::Group, "Current Axis"),
                 C(CSystem2::kIdPositiveUp, K::Radio, "Positive &Up", true),
                 C(CSystem2::kIdPositiveDown, K::Radio, "Positive &Down"),
                 C(0, K::Group, "Current Polarity"),
                 C(CSystem2::kIdCathodicPositive, K::Radio, "&Cathodic Positive", true),
                 C(CSystem2::kIdAnodicPositive, K::Radio, "&Anodic Positive"),
                 C(0, K::Group, "Windows"),
                 C(CSystem2::kIdEnglish, K::Radio, "English", true),
                 C(202, K::Radio, "Oriental"),
                 C(CSystem2::kIdWarnOverwrite, K::Check, "Present Data Override Warning"),
                 C(CSystem2::kIdSaveRetrieve, K::Check, "Save retrieve data during run"),
                 C(CSystem2::kIdSaveText, K::Check, "Save Text File As Well"),
                 C(CSystem2::kIdCheckComIdle, K::Check, "Check COM port while idling"),
                 C(0, K::Static, "Data Length:"),
                 C(CSystem2::kIdDataLength, K::Combo, ""),
                 C(CSystem2::kIdEraseAdc, K::Button, "Erase ADC Calibration Coefficients"),
                 C(CSystem2::kIdSetComPort, K::Button, "Set Com Port"),
                 C(platform::kIdcOk, K::Button, "OK"),
                 C(platform::kIdcCancel, K::Button, "Cancel"),
                 C(platform::kIdcHelp, K::Button, "Help")})
    t.controls.push_back(c);
  return t;
}

platform::DialogTemplate TextFormTemplate() {
  platform::DialogTemplate t;
  t.id = 261;
  t.caption = "Text File Format";
  using K = ControlKind;
  t.controls = {C(0, K::Group, ""),
                C(CTextForm::kIdMemo, K::Check, "&Memo"),
                C(CTextForm::kIdParameters, K::Check, "&Parameters"),
                C(CTextForm::kIdResults, K::Check, "&Results"),
                C(CTextForm::kIdNumericData, K::Check, "&Numeric Data"),
                C(0, K::Group, "X Y Separator"),
                C(CTextForm::kIdComma, K::Radio, "&Comma", true),
                C(202, K::Radio, "&TAB"),
                C(203, K::Radio, "&Space"),
                C(204, K::Radio, "&Linefeed"),
                C(0, K::Static, "Number of Significant Figures .........."),
                C(CTextForm::kIdSignificant, K::Edit, ""),
                C(0, K::Static, "Data Point Interval ..........................."),
                C(CTextForm::kIdInterval, K::Edit, ""),
                C(CTextForm::kIdNanoscope, K::Check, "Nanoscope Header for SECM data"),
                C(CTextForm::kIdExcel3D, K::Check, "Excel 3D Format for SECM Data"),
                C(CTextForm::kIdDigiSim, K::Check, "DigiSim Format for CV and LSV Data"),
                C(CTextForm::kIdThreeColumn, K::Check, "3 column impedance data"),
                C(CTextForm::kIdCharge, K::Check, "Charge"),
                C(CTextForm::kIdTime, K::Check, "Time"),
                C(CTextForm::kIdSegmentSeparator, K::Check, "Segment Separator"),
                C(CTextForm::kIdBatteryCp, K::Check, "CP for Battery Test"),
                C(CTextForm::kIdChargeReset, K::Check, "Charge Reset Every Segment"),
                C(platform::kIdcOk, K::Button, "OK"),
                C(platform::kIdcCancel, K::Button, "Cancel"),
                C(platform::kIdcHelp, K::Button, "Help")};
  return t;
}

}  // namespace

// These handlers change the members at the click itself, not when the dialog is accepted. Each
// pair keeps a radio position and a flag that are opposites: position 0 goes with flag 1, position
// 1 with flag 0. The flag is the lasting setting, since OnInitDialog derives the position from it.
CSystem2::CSystem2() : Dialog(SystemTemplate()) {
  On(kIdCathodicPositive, [this] { m_polarityRadio = 0, m_cathodicPositive = 1; });
  On(kIdAnodicPositive, [this] { m_polarityRadio = 1, m_cathodicPositive = 0; });
  On(kIdPositiveLeft, [this] { m_potentialAxisRadio = 0, m_potentialAxisLeft = 1; });
  On(kIdPositiveRight, [this] { m_potentialAxisRadio = 1, m_potentialAxisLeft = 0; });
  On(kIdPositiveUp, [this] { m_currentAxisRadio = 0, m_currentAxisUp = 1; });
  On(kIdPositiveDown, [this] { m_currentAxisRadio = 1, m_currentAxisUp = 0; });
  // The mains frequency is stored as its value in hertz, so it has no radio position to keep in
  // step.
  On(kId60Hz, [this] { m_lineFrequency = 60; });
  On(kId50Hz, [this] { m_lineFrequency = 50; });
  On(kIdSetComPort, [this] { OnSetComPort(); });
  On(kIdEraseAdc, [this] { OnEraseAdcCalibration(); });
}

// Radio members receive zero-based positions: m_comIndex 0 is Com 1 and 11 is Com 12, while
// m_oriental and m_fastSpeed work as flags because their groups have two buttons. Polarity, both
// axes and line frequency are left out here, as the click handlers maintain them.
void CSystem2::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Check(dx, kIdWarnOverwrite, m_warnOverwrite);
  platform::DDX_Check(dx, kIdSaveRetrieve, m_saveRetrieve);
  platform::DDX_Radio(dx, kIdComFirst, m_comIndex);
  platform::DDX_Radio(dx, kIdEnglish, m_oriental);
  platform::DDX_CBIndex(dx, kIdDataLength, m_dataLengthIndex);
  platform::DDX_Check(dx, kIdSaveText, m_saveTextToo);
  platform::DDX_Radio(dx, kIdStandardSpeed, m_fastSpeed);
  platform::DDX_Check(dx, kIdCheckComIdle, m_checkComIdle);
}

// Recomputes the radio positions from the flags, so a caller only has to set the flags before the
// dialog opens.
bool CSystem2::OnInitDialog() {
  m_polarityRadio = m_cathodicPositive ? 0 : 1;
  m_potentialAxisRadio = m_potentialAxisLeft ? 0 : 1;
  m_currentAxisRadio = m_currentAxisUp ? 0 : 1;
  CheckRadio(kIdCathodicPositive, m_polarityRadio);
  CheckRadio(kIdPositiveLeft, m_potentialAxisRadio);
  CheckRadio(kIdPositiveUp, m_currentAxisRadio);
  // A stored value other than 60 shows as 50 Hz, but the member itself changes only on a click.
  CheckRadio(kId60Hz, m_lineFrequency == 60 ? 0 : 1);
  // The list must be filled before its selection is set. Each entry doubles the one before, so
  // index i stands for 256K << i: index 3 gives 2048K. Reordering the strings would change what a
  // stored index means.
  ResetContent(kIdDataLength);
  for (const char* s : {"256K", "512K", "1024K", "2048K", "4096K", "8192K", "16384K"}) AddString(kIdDataLength, s);
  SetSel(kIdDataLength, m_dataLengthIndex);
  return true;
}

// Closes the dialog as OK does, with the flag raised first so that the caller can tell this button
// from a plain OK.
void CSystem2::OnSetComPort() {
  m_setComPortPressed = true;
  OnOK();
}

void CSystem2::ShowPortError(int code) {
  platform::Beep();
  platform::MessageBox(code == kMsgLinkFailed ? "Link failed." : "", "Error", platform::Buttons::Ok,
                       platform::Icon::Warning);
}

// Sends the low byte first: 0x1234 goes out as 0x34, then 0x12. Bits above the lower 16 are
// dropped.
void CSystem2::SendWord(int word) {
  platform::ThePort().WriteByte(static_cast<unsigned char>(word & 0xFF));
  platform::ThePort().WriteByte(static_cast<unsigned char>((word >> 8) & 0xFF));
}

// Tests the link anew for each command and leaves the result in m_linkOk; when the test fails, it
// reports that and sends nothing. Store commands carry three more words, taken partly from
// m_cmdAddress and m_cmdCount, so callers must set both first. A write of 4 at address 0 sends the
// code, 2, 0 and 4, eight bytes in all.
void CSystem2::SendPortCommand(int code) {
  m_linkOk = doclink::CheckLink(m_model) ? 1 : 0;
  if (!m_linkOk) {
    ShowPortError(kMsgLinkFailed);
    return;
  }
  SendWord(code);
  if (code == wire::kStoreWrite || code == wire::kStoreRead) {
    SendWord(2);
    SendWord(m_cmdAddress);
    SendWord(m_cmdCount);
  }
}

namespace {
// The next byte within timeoutMs; 255 when none arrives (as the instrument's own 255).
int ReadByteTimeout(int timeoutMs) {
  unsigned char b = 0;
  return platform::ThePort().ReadExact(&b, 1, timeoutMs) ? b : 255;
}
}  // namespace

// Runs a handshake in strict order: the store-write command, four enable bytes each echoed back, a
// reply of 1, four data bytes of 255, and another reply of 1. The numbered error texts tell at
// which of these steps the exchange stopped. The calls wait on the port in turn, so a silent
// instrument holds the dialog for up to ten seconds at a step.
void CSystem2::OnEraseAdcCalibration() {
  if (platform::MessageBox("Erasing calibration coeeficients is not recommended, unless you think you have large "
                           "offset and gain errors. \nDo you want to erase now?",
                           "Warning", platform::Buttons::OkCancel) != platform::kIdOk)
    return;
  // Returns void, so "return fail(...)" can report and leave the handler in one statement.
  auto fail = [this](const char* text) {
    platform::MessageBox(text, "Information");
    ShowPortError(kMsgEraseFailed);
  };
  m_cmdCount = 4;
  m_cmdAddress = 0;
  SendPortCommand(wire::kStoreWrite);
  static const char* kErrors[4] = {"Error 1.", "Error 2.", "Error 3.", "Error 4."};
  for (int k = 0; k < 4; ++k) {
    platform::ThePort().WriteByte(kCalibWriteEnable[k]);
    // Each echo must arrive before the next enable byte goes out. The first may take ten seconds,
    // the later ones one second each.
    if (ReadByteTimeout(k == 0 ? 10000 : 1000) != kCalibWriteEnable[k]) return fail(kErrors[k]);
  }
  // A timeout reads as 255, which is not 1, so silence and a wrong reply both end here.
  if (ReadByteTimeout(10000) != 1) return fail("Error 5.");
  // The number of bytes written must match the count of 4 announced in the command.
  for (int k = 0; k < 4; ++k) platform::ThePort().WriteByte(255);
  if (ReadByteTimeout(10000) != 1) return fail("Error 6.");
  // SendPortCommand reads these members, so they are set again for reading back a single byte at
  // address 0.
  m_cmdCount = 1;
  m_cmdAddress = 0;
  SendPortCommand(wire::kStoreRead);
  platform::MessageBox(ReadByteTimeout(10000) == 255 ? "ADC calibration coefficients erased successful."
                                                     : "ADC calibration coefficients erased failed.",
                       "Information");
}

CTextForm::CTextForm() : Dialog(TextFormTemplate()) {}

// Serves both directions, filling the controls from the members and the members from the controls.
void CTextForm::DoDataExchange(platform::DataExchange& dx) {
  using namespace platform;
  DDX_Check(dx, kIdMemo, m_memo);
  DDX_Check(dx, kIdNumericData, m_numericData);
  DDX_Check(dx, kIdParameters, m_parameters);
  DDX_Check(dx, kIdResults, m_results);
  // The number passes through an int local: it is loaded from the member, exchanged and
  // range-checked (3 to 10), then stored back. When the controls are being filled, the store just
  // returns the same value.
  int sig = m_sigFigures;
  DDX_Text(dx, kIdSignificant, sig);
  DDV_MinMaxInt(dx, kIdSignificant, sig, 3, 10);
  m_sigFigures = sig;
  DDX_Check(dx, kIdNanoscope, m_nanoscopeHeader);
  DDX_Check(dx, kIdExcel3D, m_excel3DFormat);
  // Same pattern as for the significant figures, with a range of 1 to 100; the lower bound keeps
  // the interval from being zero.
  int interval = m_pointInterval;
  DDX_Text(dx, kIdInterval, interval);
  DDV_MinMaxInt(dx, kIdInterval, interval, 1, 100);
  m_pointInterval = interval;
  // Stores the position in the template's order: 0 comma, 1 tab, 2 space, 3 linefeed.
  DDX_Radio(dx, kIdComma, m_separator);
  DDX_Check(dx, kIdDigiSim, m_digiSimFormat);
  DDX_Check(dx, kIdThreeColumn, m_threeColumnImpedance);
  DDX_Check(dx, kIdCharge, m_charge);
  DDX_Check(dx, kIdSegmentSeparator, m_segmentSeparator);
  DDX_Check(dx, kIdTime, m_time);
  DDX_Check(dx, kIdBatteryCp, m_batteryTestCp);
  DDX_Check(dx, kIdChargeReset, m_chargeReset);
}
