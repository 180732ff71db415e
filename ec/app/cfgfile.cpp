/*
 * Moves the settings globals and the document's part between memory and the bytes of the settings
 * file. One routine, Transfer, names the fields once and runs both ways: whether a CfgIo was built
 * on an output or an input string decides if a field is appended or overwritten. Saving builds all
 * the bytes first, then replaces the file through a temporary one. Loading checks the header
 * before any field, then reads straight into the live variables, so a failure half way ends in a
 * full reset. The order of the calls in Transfer is the file format.
 */
#include "app/cfgfile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/settings.h"
#include "platform/text.h"

namespace {

// One field list, two directions: a writer appends to a byte string, a reader
// takes from one and fails (without reading further) once the bytes run out.
class CfgIo {
 public:
  // The constructor picks the direction by setting just one of the two pointers. The string is
  // borrowed, so it must outlive the object.
  explicit CfgIo(std::string* out) : out_(out) {}
  CfgIo(const std::string& in) : in_(&in) {}
  bool Loading() const { return in_ != nullptr; }
  bool ok = true;

  void Bytes(void* p, size_t n) {
    if (!ok) return;
    if (out_) {
      out_->append(static_cast<const char*>(p), n);
      return;
    }
    // pos_ never passes the end, so this subtraction cannot wrap. Once ok is false, later calls
    // return at once and leave their targets as they were.
    if (in_->size() - pos_ < n) {
      ok = false;
      return;
    }
    std::memcpy(p, in_->data() + pos_, n);
    pos_ += n;
  }
  // Stores the low byte first whatever the host's byte order: 700 (0x2BC) goes out as BC 02 00 00.
  // A failed read leaves v unchanged.
  void I32(std::int32_t& v) {
    unsigned char b[4];
    if (out_) {
      auto u = static_cast<std::uint32_t>(v);
      for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
      Bytes(b, 4);
      return;
    }
    Bytes(b, 4);
    if (ok) v = static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24));
  }
  void U32(std::uint32_t& v) {
    std::int32_t s = static_cast<std::int32_t>(v);
    I32(s);
    if (Loading() && ok) v = static_cast<std::uint32_t>(s);
  }
  // Carries the bit pattern, not a converted number: 1.0f is 0x3F800000 and is stored as 00 00 80
  // 3F.
  void F32(float& v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(u);
    if (Loading() && ok) std::memcpy(&v, &u, 4);
  }
  // Holds places in the layout, four bytes each: zeros when writing, skipped when reading.
  // Dropping a call would shift the fields after it.
  void Reserved(int count) {
    for (int i = 0; i < count; ++i) {
      std::int32_t zero = 0;
      I32(zero);
    }
  }
  size_t Remaining() const { return in_ ? in_->size() - pos_ : 0; }

 private:
  std::string* out_ = nullptr;
  const std::string* in_ = nullptr;
  size_t pos_ = 0;
};

void Ints(CfgIo& io, std::initializer_list<std::int32_t*> fields) {
  for (auto* f : fields) io.I32(*f);
}

std::string Utf16Of(const char16_t* p, size_t n) {
  std::string bytes;
  for (size_t i = 0; i < n; ++i) {
    bytes.push_back(static_cast<char>(p[i] & 0xFF));
    bytes.push_back(static_cast<char>(p[i] >> 8));
  }
  return bytes;
}

// Face name: version 40 stores 2n bytes (all of it), version 39 only the first
// n bytes of its UTF-16 form, from which the name cannot be recovered: such a
// prefix keeps the name in memory when it agrees with it.
void FaceName(CfgIo& io, std::string& face, std::int32_t version) {
  if (!io.Loading()) {
    std::string u16 = platform::Utf8ToUtf16le(face);
    std::int32_t n = static_cast<std::int32_t>(u16.size() / 2);
    // The reader rejects a count above 31, so a longer name is cut here.
    if (n > 31) n = 31;
    io.I32(n);
    // For Arial n is 5: version 40 stores ten bytes, version 39 only five, which end in the middle
    // of the third character.
    size_t bytes = version >= 40 ? 2 * static_cast<size_t>(n) : static_cast<size_t>(n);
    io.Bytes(u16.data(), bytes);
    return;
  }
  std::int32_t n = 0;
  io.I32(n);
  if (!io.ok) return;
  // Checked before n becomes a size, since a negative count would turn into a huge one.
  if (n < 0 || n > 31) {
    io.ok = false;
    return;
  }
  size_t bytes = version >= 40 ? 2 * static_cast<size_t>(n) : static_cast<size_t>(n);
  std::string raw(bytes, '\0');
  io.Bytes(raw.data(), bytes);
  if (!io.ok) return;
  if (version >= 40) {
    face = platform::Utf16leToUtf8(raw);
    return;
  }
  // Drops the half character: the five bytes of Arial leave Ar. A face of Arial in memory begins
  // with that and stays, while Times would be replaced by Ar.
  raw.resize(raw.size() & ~size_t(1));
  std::string prefix = platform::Utf16leToUtf8(raw);
  if (face.compare(0, prefix.size(), prefix) != 0) face = prefix;
}

void FontRecord(CfgIo& io, GraphFont& gf, std::int32_t version) {
  LogFont& f = gf.font;
  io.I32(f.height);
  io.I32(f.width);
  io.I32(f.escapement);
  io.I32(f.orientation);
  // Only the low two bytes of the weight.
  unsigned char w[2] = {static_cast<unsigned char>(f.weight & 0xFF), static_cast<unsigned char>((f.weight >> 8) & 0xFF)};
  io.Bytes(w, 2);
  // Replaces the low half only; the upper half keeps its value in memory, as the file holds none
  // for it.
  if (io.Loading() && io.ok) f.weight = static_cast<std::int32_t>(static_cast<std::uint32_t>(f.weight) & 0xFFFF0000u) | w[0] | (w[1] << 8);
  FaceName(io, gf.font.faceName, version);
}

void CharTable(CfgIo& io, char16_t* table, size_t chars, std::int32_t version) {
  size_t bytes = version >= 40 ? 2 * chars : chars;
  // Starts from the present table. A version 39 read of 10 characters takes 10 bytes, so it
  // replaces the first five characters and leaves the other five alone.
  std::string raw = Utf16Of(table, chars);
  io.Bytes(raw.data(), bytes);
  if (io.Loading() && io.ok)
    for (size_t i = 0; i < bytes; ++i) {
      auto b = static_cast<unsigned char>(raw[i]);
      if (i % 2 == 0)
        table[i / 2] = static_cast<char16_t>((table[i / 2] & 0xFF00) | b);
      else
        table[i / 2] = static_cast<char16_t>((table[i / 2] & 0x00FF) | (b << 8));
    }
}

// A text: int32 L = 2 x characters, then L bytes of UTF-16. L of 0 or less keeps the text.
void Text(CfgIo& io, std::string& text) {
  if (!io.Loading()) {
    std::string u16 = platform::Utf8ToUtf16le(text);
    std::int32_t l = static_cast<std::int32_t>(u16.size());
    io.I32(l);
    io.Bytes(u16.data(), u16.size());
    return;
  }
  std::int32_t l = 0;
  io.I32(l);
  if (!io.ok || l <= 0) return;
  // Tested before the buffer is made, so a damaged length cannot ask for up to 2 GB.
  if (static_cast<size_t>(l) > io.Remaining()) {
    io.ok = false;
    return;
  }
  std::string raw(static_cast<size_t>(l), '\0');
  io.Bytes(raw.data(), raw.size());
  raw.resize(raw.size() & ~size_t(1));
  text = platform::Utf16leToUtf8(raw);
}

// The pointers in d are followed without a test, unlike in ResetCfgDocPart, so callers must pass a
// complete part. A new field may only take a reserved place; anywhere else it needs a new version.
void Transfer(CfgIo& io, const CfgDocPart& d, std::int32_t version) {
  Ints(io, {&g_showBaselinePrinter, &g_showHeaderPrinter, &g_showAxisPrinter, &g_showParamPrinter,
            &g_showResultPrinter, &g_showAxisScreen, &g_showBaselineScreen, &g_showHeaderScreen, &g_showParamScreen,
            &g_showResultScreen, &g_textMemo, &g_textParameters, &g_textResults, &g_textNumericData,
            &g_textNanoscopeHeader, &g_textDigiSimFormat, &g_textExcel3DFormat, &g_textThreeColumnImpedance,
            &g_textCharge, &g_textTime, &g_cathodicPositive, &g_potentialAxisLeft, &g_currentAxisUp,
            &g_warnOverwrite, &g_saveRetrieveDuringRun, &g_saveTextToo, &g_xGrid, &g_yGrid, &g_reportPeakArea,
            &g_reportPeakPotential, &g_reportHalfPeak, &g_reportPeakCurrent, &g_cursorLock, &g_autoSmooth,
            &g_secmReturnToOrigin, &g_paramOptionAfterOrigin, &g_rdeRotateDeposition, &g_rdeRotateQuiet,
            &g_rdeRotateRun, &g_rdeRotateBetween, &g_eVsRef, &g_purgeBetweenRuns, &g_stirBetweenRuns,
            &g_stirPurgeTogether, &g_stirLineActiveHigh});
  for (auto& f : d.sim->flags) io.I32(f);
  Ints(io, {&g_calibBeforeRun, &g_checkConnBeforeRun, &g_extTriggerRun, &g_cellOnBetweenRuns, &g_returnToInitE,
            &g_fourElectrode});
  if (io.Loading()) g_fourElectrode = 0;  // the four-electrode option never survives a restart
  io.I32(g_electrodeAreaGlobal);
  for (auto& m : g_multiplexSettings) io.I32(m);
  Ints(io, {&g_fanDuringRun, &g_fanBetweenRuns, &g_textSegmentSeparator, &g_checkComIdle, &g_textBatteryTestCp,
            &g_textChargeReset});
  io.Reserved(4);
  Ints(io, {&g_xAxisNotation, &g_yAxisNotation, &g_comPort, &g_lineFrequency, &g_dataLengthIndex, &g_textSeparator,
            &g_textSigFigures, &g_textPointInterval});
  for (auto& v : g_curveLegend) io.I32(v);
  for (auto& v : g_curveLegendSize) io.I32(v);
  Ints(io, {&g_gridLineIndex, &g_axisLineThickness, &g_fontSizeAxisLabel, &g_fontSizeAxisTitle, &g_fontSizeHeader,
            &g_fontSizeParameter, &g_fontSizeResults, &g_fontSizeNumerical, &g_fontSizeInsertText, &g_yTitleRotation});
  for (auto& v : d.sim->indexes) io.I32(v);
  Ints(io, {&g_scalesDuringRun, &g_colorBarIndex, &g_quietCurrentDisplay, &g_fastComSpeed});
  if (io.Loading() && g_fastComSpeed > 1) g_fastComSpeed = 0;
  Ints(io, {&g_weProtectAlways, &g_triggerAfterQuiet, &g_orientalWindows});
  io.Reserved(6);
  io.F32(g_xScale);
  io.F32(g_yScale);
  io.F32(d.sim->values[0]);
  io.F32(*d.simValue);
  io.F32(d.sim->values[1]);
  io.F32(d.sim->values[2]);
  io.F32(*d.qcmReference);
  io.Reserved(10);
  for (auto& r : d.sim->reactions)
    for (auto& v : r) io.F32(v);
  for (auto& s : d.sim->species) {
    io.F32(s[0]);
    io.F32(s[1]);
  }
  for (auto& c : g_curveColors) io.U32(c);
  io.U32(g_bkgndColor);
  io.U32(g_gridColor);
  // Colours here and the font records below both run from font 7 down to 0. Changing either order
  // would give fonts the wrong values from existing files.
  for (int i = 7; i >= 0; --i) io.U32(g_graphFonts[i].color);
  for (auto& c : g_customColors) io.U32(c);
  // Variable part.
  for (int i = 7; i >= 0; --i) FontRecord(io, g_graphFonts[i], version);
  CharTable(io, d.sim->labels, 10, version);
  CharTable(io, d.sim->reactionText, 112, version);
  Text(io, g_lastDataDir);
  Text(io, g_macroText);
  Text(io, *d.mechanismText);
  Text(io, g_refElectrode);
  Text(io, g_lastFirmwareFile);
}

}  // namespace

void ResetCfgDocPart(CfgDocPart d) {
  if (d.sim) *d.sim = SimSettings();
  if (d.mechanismText) d.mechanismText->clear();
  if (d.simValue) *d.simValue = 1.0f;
  if (d.qcmReference) *d.qcmReference = 8000000.0f;
}

std::string SettingsFileBytes(const CfgDocPart& doc, std::int32_t version) {
  std::string out;
  CfgIo io(&out);
  // I32 takes a reference it could write to, so the constant is copied to a local first.
  std::int32_t magic = g_cfgMagic;
  io.I32(magic);
  io.I32(version);
  Transfer(io, doc, version);
  return out;
}

CfgReadResult ReadSettingsFile(const std::string& path, CfgDocPart doc) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return CfgReadResult::Missing;
  // The file holds at most the fixed part, small records and five texts; refuse absurd sizes.
  constexpr std::streamoff kMaxBytes = 256LL << 20;
  f.seekg(0, std::ios::end);
  std::streamoff size = f.tellg();
  if (size < 0) return CfgReadResult::Missing;
  f.seekg(0, std::ios::beg);
  if (size > kMaxBytes) {
    ResetAllSettings();
    ResetCfgDocPart(doc);
    return CfgReadResult::Damaged;
  }
  std::string bytes(static_cast<size_t>(size), '\0');
  f.read(bytes.data(), size);
  // A short read trims the buffer, so the missing tail counts as data running out and not as
  // zeros.
  if (f.gcount() != size) bytes.resize(static_cast<size_t>(f.gcount()));

  CfgIo io(bytes);
  std::int32_t magic = 0, version = 0;
  io.I32(magic);
  io.I32(version);
  // Not this program's settings file at all (overwritten, all 0xFF, cut before its version):
  // damaged, with the defaults. A settings file of another version is left alone.
  if (!io.ok || magic != g_cfgMagic) {
    ResetAllSettings();
    ResetCfgDocPart(doc);
    return CfgReadResult::Damaged;
  }
  // Returns before Transfer, whose field list fits only these two versions.
  if (version != g_cfgVersion && version != g_cfgVersionTruncated) return CfgReadResult::OtherVersion;
  Transfer(io, doc, version);
  // The fields before the break are already overwritten, so all go back to their defaults rather
  // than stay a mixture.
  if (!io.ok) {
    ResetAllSettings();
    ResetCfgDocPart(doc);
    return CfgReadResult::Damaged;
  }
  return CfgReadResult::Ok;
}

bool WriteSettingsFile(const std::string& path, const CfgDocPart& doc) {
  std::string bytes = SettingsFileBytes(doc, g_cfgVersion);
  std::string tmp = path + ".new";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.flush();
    // A full disk may show only when the buffered bytes go out, hence the test after the flush.
    // Leaving the block closes the stream before the rename.
    if (!f) {
      f.close();
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}
