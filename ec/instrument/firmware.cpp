/*
 * Carries a firmware image from the edit box to the instrument. A press of Update enters OnUpload,
 * which locks the dialog and calls Upload; that checks the file, changes the shared port's speed,
 * sends the boot command, trades handshake bytes and then writes the file byte by byte.
 * m_uploading keeps out a second upload or a close while messages are pumped, and m_linkResult
 * carries the outcome of SendCommand back to Upload.
 */
#include "instrument/firmware.h"

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "base/settings.h"
#include "instrument/wire.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "platform/ui.h"

// The code is the index into kText, so the texts must stay in the order of CDownld::Message: 8
// gives "Failed to download.". A code outside 0 to 10 gives an empty string.
std::string DownloadErrorText(std::int32_t code) {
  static const char* const kText[] = {
      "Not a hex file.",
      "Link Failed.",
      "Can not open the specified com port. It may be in use.",
      "Faied to find instrument. Please set the instrument at program mode and turn the power on.",
      "Can not find the specified download file. Please use Browse to find the file.",
      "Can not open the specified download file. Please check the file name.",
      "This is not a proper file.",
      "File must have a .hex extension.",
      "Failed to download.",
      "Failed to read hex file.",
      "Erase failed.",
  };
  if (code < CDownld::kMsgNotHexFile || code > CDownld::kMsgEraseFailed) return {};
  return kText[code];
}

void CDownld::ShowError(std::int32_t code) {
  platform::Beep(platform::BeepKind::Default);
  platform::MessageBox(DownloadErrorText(code), "Error", platform::Buttons::Ok, platform::Icon::Warning);
}

namespace {
platform::DialogTemplate DownloadTemplate() {
  using platform::Ctl;
  using K = platform::ControlKind;
  platform::DialogTemplate t;
  t.id = 474;
  t.caption = "Update Flash Memory in the Instrument";
  t.controls = {Ctl(0, K::Static, "Filename:"),
                Ctl(CDownld::kIdcPath, K::Edit, "", 260),
                Ctl(CDownld::kIdcBrowse, K::Button, "&Browse"),
                Ctl(CDownld::kIdcUpdate, K::Button, "&Update"),
                Ctl(CDownld::kIdcProgress, K::Progress),
                Ctl(platform::kIdcOk, K::Button, "OK"),
                Ctl(platform::kIdcHelp, K::Button, "&Help")};
  t.controls[5].defaultButton = true;
  return t;
}
}  // namespace

CDownld::CDownld() : platform::Dialog(DownloadTemplate()) {
  On(kIdcBrowse, [this] { OnBrowse(); });
  On(kIdcUpdate, [this] { OnUpload(); });
}

void CDownld::DoDataExchange(platform::DataExchange& dx) { platform::DDX_Text(dx, kIdcPath, m_path); }

void CDownld::OnOK() {
  if (!m_uploading) platform::Dialog::OnOK();
}

void CDownld::OnCancel() {
  if (!m_uploading) platform::Dialog::OnCancel();
}

void CDownld::SetProgress(int p) {
  m_progress = p;
  SetPos(kIdcProgress, p);
  if (m_onProgress) m_onProgress(p);
}

void CDownld::OnBrowse() {
  platform::FileDialogSpec spec;
  spec.filters = {{"Data Files (*.hex)", "*.hex"}};
  spec.fileMustExist = true;
  if (!platform::host().OpenFileDialog(spec) || spec.chosen.empty()) return;
  const std::string& f = spec.chosen.front();
  std::size_t dot = f.find_last_of('.');
  std::string ext = dot == std::string::npos ? "" : f.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext != "hex") {
    ShowError(kMsgNotHexFile);
    return;
  }
  m_path = f;
  SetText(kIdcPath, f);
}

std::int32_t CDownld::OpenPort(int baud) {
  if (!platform::ThePort().IsOpen() || !CSerialPort::SetBaud(baud)) {
    ShowError(kMsgPortInUse);
    return 0;
  }
  return 1;
}

// Leaves m_linkResult at 1 only when the link check passed and the port reports no failure after
// the writes, else at 0. The code goes out low byte first.
void CDownld::SendCommand(std::uint32_t code) {
  m_port.m_model = m_model;
  m_linkResult = m_port.CheckLink();
  if (m_linkResult != 1) {
    m_linkResult = 0;
    return;
  }
  m_port.WriteByte(static_cast<std::uint8_t>(code & 0xFF));
  m_port.WriteByte(static_cast<std::uint8_t>((code >> 8) & 0xFF));
  if (code == wire::kBootCommand) {
    m_port.WriteByte(0);
    m_port.WriteByte(0);
  }
  if (m_port.Failed()) m_linkResult = 0;
}

namespace {
int HexDigit(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Every line is a well-formed record with a correct checksum and an end record comes last.
bool WellFormedHex(const std::vector<std::uint8_t>& d) {
  std::size_t i = 0, n = d.size();
  bool ended = false;
  while (i < n) {
    if (d[i] == '\r' || d[i] == '\n') {
      ++i;
      continue;
    }
    // Only line breaks may follow the end record.
    if (ended || d[i] != ':') return false;
    std::size_t start = ++i;
    while (i < n && d[i] != '\r' && d[i] != '\n') ++i;
    std::size_t len = i - start;
    // The shortest record has ten digits after the colon: two for the count, four for the address,
    // two for the type and two for the checksum.
    if (len < 10 || len % 2 != 0) return false;
    int sum = 0, bytes[5] = {0, 0, 0, 0, 0};
    for (std::size_t k = 0; k < len; k += 2) {
      int hi = HexDigit(d[start + k]), lo = HexDigit(d[start + k + 1]);
      if (hi < 0 || lo < 0) return false;
      int v = hi * 16 + lo;
      if (k / 2 < 5) bytes[k / 2] = v;
      sum += v;
    }
    // The bytes of a record, checksum included, add up to a multiple of 256, and the count fixes
    // the length. For :00000001FF the sum is 1 + 255 = 256 and the length 0 x 2 + 10 = 10, so this
    // end record passes.
    if ((sum & 0xFF) != 0 || static_cast<std::size_t>(bytes[0]) * 2 + 10 != len) return false;
    if (bytes[3] > 5) return false;
    if (bytes[3] == 1) ended = true;
  }
  return ended;
}
}  // namespace

std::int32_t CDownld::CheckFile(const std::string& path, std::vector<std::uint8_t>* data) {
  if (path.size() < 4 || path.compare(path.size() - 4, 4, ".hex") != 0) return kMsgHexExtension;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return errno == ENOENT || errno == ENOTDIR ? kMsgNoFile : kMsgCannotOpen;
  // One byte more than the limit, so that a file that is too long shows as n above the limit
  // without being read whole.
  std::vector<std::uint8_t> d(static_cast<std::size_t>(wire::kFirmwareMaxBytes) + 1);
  std::size_t n = std::fread(d.data(), 1, d.size(), f);
  bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) return kMsgCannotOpen;
  d.resize(n);
  // Too long, too short, not text, or not Intel HEX throughout: refused before anything is sent.
  if (n > static_cast<std::size_t>(wire::kFirmwareMaxBytes) || n < 50 || d[0] != ':') return kMsgNotProperFile;
  for (std::uint8_t b : d)
    if (b > 0x80) return kMsgNotProperFile;
  if (!WellFormedHex(d)) return kMsgNotProperFile;
  // The caller's buffer changes only when the file has passed; null asks for the check alone.
  if (data) *data = std::move(d);
  return 0;
}

bool CDownld::OnUpload() {
  // UpdateData(true) brings the edit box into m_path before Upload reads it. The m_uploading test
  // turns away a press that arrives through Upload's message pump.
  if (m_uploading || !UpdateData(true)) return false;
  // The dialog's buttons rest while the file goes out; the progress bar moves.
  m_uploading = true;
  SetProgress(0);
  const int ids[] = {kIdcPath, kIdcBrowse, kIdcUpdate, platform::kIdcOk};
  for (int id : ids) Enable(id, false);
  const bool ok = Upload();
  for (int id : ids) Enable(id, true);
  m_uploading = false;
  return ok;
}

bool CDownld::Upload() {
  // The file first: nothing goes to the instrument for a file that cannot be sent whole.
  std::vector<std::uint8_t> data;
  if (std::int32_t err = CheckFile(m_path, &data)) {
    ShowError(err);
    return false;
  }
  platform::SerialPort& port = platform::ThePort();
  const int speedBefore = port.Baud();
  // Sets the speed found at entry again; does nothing when the speed is unchanged or the port is
  // no longer open.
  auto restore = [&] {
    if (speedBefore > 0 && port.IsOpen() && port.Baud() != speedBefore) CSerialPort::SetBaud(speedBefore);
  };
  if (speedBefore != wire::kBootBaud && !OpenPort(wire::kBootBaud)) return false;
  SendCommand(wire::kBootCommand);
  if (m_linkResult != 1) {  // no instrument: stop here rather than talk to nothing
    ShowError(kMsgLinkFailed);
    restore();
    return false;
  }
  SetProgress(0);
  platform::host().SetWaitCursor(true);
  // The destructor runs at each return below, so failure and success alike give the cursor back.
  struct CursorGuard {
    ~CursorGuard() { platform::host().SetWaitCursor(false); }
  } cursor;
  platform::Sleep(100);
  auto fail = [&](int step) {
    platform::MessageBox(platform::Format("Error %d.", step), "Information", platform::Buttons::Ok);
    ShowError(kMsgUploadFailed);
    restore();
    return false;
  };
  // The loader must echo each byte before the next goes out, and the first echo is allowed ten
  // times as long. Any other answer to the first byte is shown as "Error 1.".
  for (std::size_t k = 0; k < wire::kBootHandshake.size(); ++k) {
    std::uint8_t b = wire::kBootHandshake[k];
    if (!m_port.WriteByte(b) || m_port.ReadByteTimeout(k == 0 ? 10000 : 1000) != b) return fail(static_cast<int>(k) + 1);
  }
  if (m_port.ReadByteTimeout(10000) != wire::kBootReady) return fail(5);
  const std::size_t n = data.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!m_port.WriteByte(data[i])) {  // a byte that cannot be written ends the upload
      ShowError(kMsgUploadFailed);
      restore();
      return false;
    }
    // A busy wait, since a sleep can last far longer than 500 microseconds. It sets a floor on the
    // upload time: 100,000 bytes take at least 50 s.
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(500);
    while (std::chrono::steady_clock::now() < until) {
    }
    // With n = 1000, bytes 0 to 9 give 1 and bytes 980 to 989 give 99. The last ten give 100,
    // which the test below holds back until the port has drained.
    int p = static_cast<int>(i * 100 / n + 1);
    if (p != m_progress && p < 100) {
      SetProgress(p);
      platform::PumpMessages();  // the window is drawn again as the bar moves
    }
  }
  // Has to come before restore(): a speed change while bytes are still going out would garble
  // them.
  port.Drain();
  SetProgress(100);
  platform::MessageBox("Upload successful.", "Information", platform::Buttons::Ok);
  restore();
  return true;
}
