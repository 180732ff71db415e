// CDataFile: opening, saving, the X-Y layout, the dialogs and the line reader.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "datafile/datafile.h"
#include "datafile/textread.h"
#include "platform/paths.h"
#include "platform/replacefile.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace {
void PlainBox(const char* text) { platform::MessageBox(text, "Error", platform::Buttons::Ok, platform::Icon::None); }

// Extension of the file name of path (after its last '.'), empty when it has none.
std::string ExtensionOf(const std::string& path) {
  // The base name is taken first so that a dot in a directory does not count: "/run.1/data" gives
  // an empty string. "a.tar.gz" gives "gz", and a name ending in a dot gives an empty string too,
  // just like a name without a dot.
  const std::string name = platform::BaseName(path);
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}
// path with the extension of its file name cut off (from the last '.').
std::string WithoutExtension(const std::string& path) {
  // A last dot that stands before the last slash belongs to a directory, so "/run.1/data" comes
  // back whole, while "/run.1/data.bin" becomes "/run.1/data".
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}
// The file's title as typed: names on Linux differ by case, so the case is kept.
std::string TitleOf(const std::string& path) { return WithoutExtension(platform::BaseName(path)); }
}  // namespace

// Sets m_directory, where the file dialogs start, from m_filePath: "/home/a/x.bin" gives
// "/home/a". A path without a slash, or with its last slash in first place ("/x.bin"), leaves the
// earlier directory in force.
void CDataFile::SplitPath() {
  const auto i = m_filePath.rfind('/');
  if (i != std::string::npos && i >= 1) m_directory = m_filePath.substr(0, i);
}

// Returns 1 or 0. An open failure also sets m_lastError to -1, whatever reportOpen says;
// reportOpen and m_showErrors together decide only about the message. The settle object is
// declared first, so it is destroyed on both return paths, after io_ has been closed.
int CDataFile::ReadBinaryFile(bool reportOpen) {
  SettleOnExit settle{*this};
  SplitPath();
  if (!io_.OpenRead(m_filePath)) {
    m_lastError = -1;
    if (reportOpen && m_showErrors) PlainBox("Can not open file for read.");
    return 0;
  }
  // SerializeBinary serves reading and writing alike, and m_loading gives the direction. It has to
  // be set before the call: 1 here, 0 in WriteBinaryFile.
  m_loading = 1;
  const int r = SerializeBinary();
  io_.Close();
  return r ? 1 : 0;
}

// Same reading as ReadBinaryFile from a block of memory, but without a message or an m_lastError
// code of its own, and SerializeBinary's result is handed on as it is.
int CDataFile::ReadMemory(const void* data, std::size_t size) {
  SettleOnExit settle{*this};
  io_.OpenMemory(data, size);
  m_loading = 1;
  const int r = SerializeBinary();
  io_.Close();
  return r;
}

// The subject has to bring its own "has" or "have": "The data have" gives "The data have not been
// saved". The text starts with a line break so that it can follow a path.
std::string NotSavedText(const char* subject, bool earlierFile) {
  return std::string("\n") + subject + " not been saved" +
         (earlierFile ? "; an earlier file of that name is unchanged." : ".");
}

// Returns 1 only after the new file has taken the target's place. On 0 the reason is in
// m_writeError, also when m_showErrors keeps the message away.
int CDataFile::WriteBinaryFile(const std::string& path, const char* openFailText) {
  m_loading = 0;
  m_writeError.clear();
  m_notKept.clear();
  // Asked before the save touches anything, because the failure message has to tell whether a file
  // of that name existed beforehand.
  const bool earlier = platform::FileExists(path);
  // Write a new file beside the target and put it in place only when complete,
  // so that a failed save never leaves a half-written file instead of a good one.
  ReleaseCachedPages(path);
  platform::ReplacementFile out(path);
  if (!out.Open()) {
    m_writeError = out.Why();
    if (m_showErrors) PlainBox(openFailText);
    return 0;
  }
  io_.OpenWrite(out.Stream());
  const int r = SerializeBinary();
  // Closing comes before the verdict because its result tells whether the bytes reached the file.
  // So two failures can be told apart: data that SerializeBinary refused (no message box here) and
  // a write error, whose text falls back to EIO when io_ has no error number.
  const bool written = io_.Close();
  if (!r || !written) {
    m_writeError = written ? "the data do not fit the file" : std::strerror(io_.Error() ? io_.Error() : EIO);
    out.Discard();
    if (written == false && m_showErrors) {
      platform::Beep(platform::BeepKind::Default);
      platform::MessageBox(
          "The file could not be written completely:\n" + path + NotSavedText("The data have", earlier), "Error",
          platform::Buttons::Ok, platform::Icon::Warning);
    }
    return 0;
  }
  // A failure at this last step is shown with the caller's open-failure text; the precise reason
  // stays in m_writeError.
  if (!out.Commit()) {
    m_writeError = out.Why();
    if (m_showErrors) PlainBox(openFailText);
    return 0;
  }
  SayNotKept(out, path);
  return 1;
}

// Called after a successful commit. The notes are stored in m_notKept even when m_showErrors is
// off, so a caller that shows no messages can still read them; an empty text means there is
// nothing to tell.
void CDataFile::SayNotKept(const platform::ReplacementFile& out, const std::string& path) {
  m_notKept = out.NotesText(path);
  const std::string& text = m_notKept;
  if (text.empty() || !m_showErrors) return;
  platform::Beep(platform::BeepKind::Default);
  platform::MessageBox(text, "Warning", platform::Buttons::Ok, platform::Icon::Warning);
}

// ---------------------------------------------------------------- X-Y data layout

int CDataFile::ReadXyFile(const std::string& path) {
  SettleOnExit settle{*this};
  if (!io_.OpenRead(path)) return 0;
  const int r = ReadXy();
  io_.Close();
  return r;
}

int CDataFile::ReadXyMemory(const void* data, std::size_t size) {
  SettleOnExit settle{*this};
  io_.OpenMemory(data, size);
  const int r = ReadXy();
  io_.Close();
  return r;
}

// Reads the layout in the order WriteXyFile writes it: type word, version, point count, x-y pairs,
// seven texts, tail. The type word is read only to move past it. The caller has already opened io_
// and closes it afterwards.
int CDataFile::ReadXy() {
  SettleOnExit settle{*this};
  m_loading = 1;
  std::uint16_t type = 0, v = 0;
  Transfer(&type, 2);
  Transfer(&v, 2);
  if (io_.Short()) return Fail(kDamagedCode);
  // Version 100 is the layout that the X-Y Plot dialog writes.
  if (v > kVersion && v != 100) return Fail(kNewerVersionCode);
  m_version = v;
  // Files before version 13 keep the point count, the text byte counts and the reserved
  // 4-byte values in 2 bytes.
  m_indexWidth = m_flagWidth = v < 13 ? 2 : 4;
  if (v < 20) m_p.m_e1On = 1;
  m_pointCount = 0;
  TransferInt(m_pointCount, m_indexWidth);
  // The count comes from the file and drives the indexing of m_x and m_y, so it is checked first.
  // A point takes 8 bytes: a count of 1000 needs 8000 bytes still unread. The 64-bit product
  // cannot wrap.
  if (io_.Short() || m_pointCount < 0 || static_cast<std::size_t>(m_pointCount) > capacity_ ||
      static_cast<std::uint64_t>(m_pointCount) * 8 > io_.Remaining()) {
    m_pointCount = 0;
    return Fail(kDamagedCode);
  }
  for (std::int32_t i = 0; i < m_pointCount; ++i) {
    Transfer(&m_x[i], 4);
    Transfer(&m_y[i], 4);
  }
  if (!io_.Short()) {
    Wrote(m_x, static_cast<std::size_t>(m_pointCount));
    Wrote(m_y, static_cast<std::size_t>(m_pointCount));
  }
  bool ok = TransferAnsi(m_xy.editor);
  // Once one text fails, the position in the file is no longer known, so the && skips the
  // remaining texts and the tail.
  for (std::string* s : {&m_xTitle, &m_xUnit, &m_yTitle, &m_yUnit, &m_header, &m_note}) ok = ok && TransferAnsi(*s);
  if (ok) TransferXyTail();
  // Points may already be in the arrays here; the zero count keeps them from being taken for a
  // data set.
  if (!ok || io_.Short()) {
    m_pointCount = 0;
    return Fail(kDamagedCode);
  }
  return 1;
}

// The linear-fit flag and the reserved values: five 2-byte, ten 4-byte (2-byte before version
// 13) and ten float values. Each group is read into its one field (the last value stays) and
// written as copies of it.
void CDataFile::TransferXyTail() {
  // With 4-byte flags the tail takes 2 + 10 + 40 + 40 = 92 bytes, with 2-byte flags 72. One
  // routine reads and writes it, so a change here changes both directions.
  Transfer(&m_xy.linearFit, 2);
  for (int k = 0; k < 5; ++k) Transfer(&m_xy.reserved16, 2);
  for (int k = 0; k < 10; ++k) {
    std::int32_t v = static_cast<std::int32_t>(m_xy.reserved32);
    TransferInt(v, m_flagWidth);
    m_xy.reserved32 = static_cast<std::uint32_t>(v);
  }
  for (int k = 0; k < 10; ++k) Transfer(&m_xy.reservedFloat, 4);
}

int CDataFile::WriteXyFile(const std::string& path) {
  SettleArrays();
  m_loading = 0;
  // The file is written as version 100, and ReadXy expects 4-byte values from version 13 on.
  m_indexWidth = m_flagWidth = 4;
  ReleaseCachedPages(path);
  platform::ReplacementFile out(path);
  if (!out.Open()) {
    if (m_showErrors) PlainBox("Can not open file for write.");
    return 0;
  }
  io_.OpenWrite(out.Stream());
  std::uint16_t type = static_cast<std::uint16_t>(m_typeWord), v = 100;
  Transfer(&type, 2);
  Transfer(&v, 2);
  std::int32_t n = m_pointCount < 0 ? 0 : m_pointCount;
  // The count written must equal the number of pairs that follow, so it is limited before it goes
  // out: a negative count becomes 0, one beyond the arrays becomes capacity_.
  if (static_cast<std::size_t>(n) > capacity_) n = static_cast<std::int32_t>(capacity_);
  Transfer(&n, 4);
  for (std::int32_t i = 0; i < n; ++i) {
    Transfer(&m_x[i], 4);
    Transfer(&m_y[i], 4);
  }
  for (std::string* s : {&m_xy.editor, &m_xTitle, &m_xUnit, &m_yTitle, &m_yUnit, &m_header, &m_note})
    TransferAnsi(*s);
  TransferXyTail();
  // The || keeps Commit from being tried when Close reports a failed write, so an incomplete file
  // is not put in place.
  if (!io_.Close() || !out.Commit()) {
    if (m_showErrors) PlainBox("Can not open file for write.");
    return 0;
  }
  SayNotKept(out, path);
  return 1;
}

// ---------------------------------------------------------------- dialogs

int CDataFile::OpenDialog() {
  SettleOnExit settle{*this};
  platform::FileDialogSpec dlg;
  dlg.filters = {{"Data Files (*.bin) ", "*.bin"}};
  dlg.fileMustExist = true;
  dlg.initialDir = m_directory;
  if (!platform::host().OpenFileDialog(dlg) || dlg.chosen.empty()) return 0;
  const std::string path = dlg.chosen.front();
  // Compared without regard to case, so "RUN.BIN" is accepted. The test comes before m_filePath
  // changes, so a refused file leaves the current path and directory alone.
  if (!platform::EqualsNoCase(ExtensionOf(path), "bin")) {
    Fail(kNotBinaryCode);
    return 0;
  }
  m_filePath = path;
  SplitPath();
  if (!io_.OpenRead(m_filePath)) {
    if (m_showErrors) PlainBox("Can not open file for read.");
    return 0;
  }
  m_loading = 1;
  const int r = SerializeBinary();
  io_.Close();
  if (!r) return 0;
  m_fileName = TitleOf(path);
  return 1;
}

int CDataFile::OpenTextDialog() {
  m_p.m_technique = 0;
  platform::FileDialogSpec dlg;
  dlg.title = "Import Text File";
  dlg.filters = {{"Data Files (*.txt) ", "*.txt"}};
  dlg.fileMustExist = true;
  dlg.initialDir = m_directory;
  if (!platform::host().OpenFileDialog(dlg) || dlg.chosen.empty()) return 0;
  std::string path = dlg.chosen.front();
  m_filePath = path;
  SplitPath();
  const std::string ext = ExtensionOf(path);
  // A name without an extension is read with ".txt" added ("data" becomes "data.txt"), while
  // m_filePath keeps the name as chosen.
  if (ext.empty()) {
    path += ".txt";
  } else if (!platform::EqualsNoCase(ext, "txt")) {
    Fail(kTxtExtensionCode);
    return 0;
  }
  return ReadTextFile(*this, path);
}

// Repeats the dialog until a name is settled or the user cancels; a "No" to either overwrite
// question starts over. Only the binary file is written here. For txt and csv the caller gets the
// path and extension back and writes the text itself. Both outputs are set on success only.
int CDataFile::SaveAsDialog(std::string& chosenPath, std::string& chosenExt, const std::string& currentPath) {
  static const char* const kExt[4] = {"bin", "txt", "csv", "bin"};
  for (;;) {
    platform::FileDialogSpec dlg;
    dlg.filters = {{"Data Files (*.bin) ", "*.bin"},
                    {"Text Files (*.txt) ", "*.txt"},
                    {"Excel Comma-Separated Value (*.csv) ", "*.csv"},
                    {"All Files(*.*) ", "*.*"}};
    dlg.fileName = m_fileName;
    dlg.initialDir = m_directory;
    if (!platform::host().SaveFileDialog(dlg) || dlg.chosen.empty()) return 0;
    std::string path = dlg.chosen.front();
    m_filePath = path;
    SplitPath();
    const bool currentIsBinary = currentPath.find('.') != std::string::npos && currentPath.size() > 3 &&
                                 platform::EqualsNoCase(currentPath.substr(currentPath.size() - 4), ".bin");
    // Filter numbers start at 1, and one outside 1 to 4 counts as 1. Number 3 gives "csv"; number
    // 4, all files, gives "bin".
    const int fi = (dlg.filterIndex >= 1 && dlg.filterIndex <= 4) ? dlg.filterIndex : 1;
    const std::string filterExt = kExt[fi - 1];
    const std::string typed = ExtensionOf(path);
    // With the csv filter, "run" becomes "run.csv", "run.csv" stays, and "run.1" becomes
    // "run.1.csv", since a foreign extension is taken as part of the name. Only when the path is
    // the current file's own is the extension exchanged: "run.bin" becomes "run.csv".
    if (typed.empty()) {
      path += "." + filterExt;
    } else if (platform::EqualsNoCase(typed, filterExt)) {
      // as typed
    } else if (!platform::EqualsNoCase(path, currentPath)) {
      path += "." + filterExt;
    } else {
      path = WithoutExtension(path) + "." + filterExt;
    }
    if (platform::FileExists(path)) {
      platform::Beep(platform::BeepKind::Default);
      if (platform::MessageBox(path + " already exists.\nDo you want to replace it?", "Confirm Save As",
                               platform::Buttons::YesNo, platform::Icon::Warning) != platform::kIdYes)
        continue;
    }
    std::string binPath;
    bool writeBin = false;
    // A text export is accompanied by a binary file of the same title, "run.csv" by "run.bin",
    // unless the current file is already a binary one.
    if (filterExt == "bin") {
      binPath = path;
      writeBin = true;
    } else {
      binPath = WithoutExtension(path) + ".bin";
      writeBin = !currentIsBinary;
      if (writeBin && platform::FileExists(binPath)) {
        platform::Beep(platform::BeepKind::Default);
        if (platform::MessageBox("Corresponding binary data file\n" + binPath + "\nalready exists. Overwrite?",
                                 "Confirm Binary Data Overwrite", platform::Buttons::YesNo,
                                 platform::Icon::Warning) != platform::kIdYes)
          continue;
      }
    }
    // Comes after both questions, so a "No" has not changed a file on disk.
    if (writeBin && !WriteBinaryFile(binPath, "Can not open bin file for write.")) return 0;
    m_fileName = TitleOf(path);
    chosenPath = path;
    chosenExt = filterExt;
    return 1;
  }
}

int CDataFile::SaveAs() {
  std::string a, b, c;
  return SaveAsDialog(a, b, c);
}

// ---------------------------------------------------------------- line reader

bool CDataFile::OpenText(const std::string& path) {
  // Reset before opening, so the end of an earlier file does not end the reading of this one.
  m_endOfInput = 0;
  return text_.OpenRead(path);
}

// Reads up to the next line feed, which is dropped; a carriage return stays in m_line. A last line
// without a line feed arrives together with m_endOfInput = 1, so callers must use m_line before
// they act on the flag. After a final line feed one more call gives an empty line and the flag.
void CDataFile::ReadTextLine() {
  m_line.clear();
  std::string raw;
  for (int k = 0; k < 65536; ++k) {
    unsigned char c;
    if (!text_.GetByte(c)) {
      m_endOfInput = 1;
      m_line = platform::AnsiToUtf8(raw);
      return;
    }
    if (c == 10) {
      m_line = platform::AnsiToUtf8(raw);
      return;
    }
    raw.push_back(static_cast<char>(c));
  }
  // 65536 bytes without a line feed count as the end of the input, which bounds the memory spent
  // on a file that has no lines.
  m_endOfInput = 1;
  m_line = platform::AnsiToUtf8(raw);
}
