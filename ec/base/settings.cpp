/*
 * Keeps the program's settings in process-wide records and moves them to and from two binary
 * files. The main settings pass through Transfer, a single ordered field list that CfgIo runs as
 * writer or as reader, so both directions share one layout. ReadSettingsFile checks size, magic
 * and version before that, and goes back to the defaults when the bytes run short or some are left
 * over. The SECM settings have their own record and file, handled by TransferSecm. The global
 * references point into the records, so loading or resetting a record changes at once what they
 * read.
 */
#include "base/settings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/readfile.h"
#include "platform/replacefile.h"
#include "platform/text.h"

namespace {
Settings g_store;
// Kept apart from g_store, so ResetAllSettings leaves the stage calibration and positions alone.
SecmSettings g_secmStore;
// Neither settings file stores anything from this record; it lasts only as long as the process.
ProcessState g_process;
}  // namespace

Settings& TheSettings() { return g_store; }
SecmSettings& TheSecmSettings() { return g_secmStore; }
ProcessState& TheProcessState() { return g_process; }

// These references stay valid through a reset or a load because the records are assigned to in
// place and not replaced by new objects.
std::int32_t& g_showBaselinePrinter = g_store.showBaselinePrinter;
std::int32_t& g_showHeaderPrinter = g_store.showHeaderPrinter;
std::int32_t& g_showAxisPrinter = g_store.showAxisPrinter;
std::int32_t& g_showParamPrinter = g_store.showParamPrinter;
std::int32_t& g_showResultPrinter = g_store.showResultPrinter;
std::int32_t& g_showAxisScreen = g_store.showAxisScreen;
std::int32_t& g_showBaselineScreen = g_store.showBaselineScreen;
std::int32_t& g_showHeaderScreen = g_store.showHeaderScreen;
std::int32_t& g_showParamScreen = g_store.showParamScreen;
std::int32_t& g_showResultScreen = g_store.showResultScreen;
std::int32_t& g_xGrid = g_store.xGrid;
std::int32_t& g_yGrid = g_store.yGrid;
std::int32_t& g_xAxisNotation = g_store.xAxisNotation;
std::int32_t& g_yAxisNotation = g_store.yAxisNotation;
std::int32_t& g_yTitleRotation = g_store.yTitleRotation;
float& g_xScale = g_store.xScale;
float& g_yScale = g_store.yScale;
std::int32_t& g_cursorLock = g_store.cursorLock;
std::int32_t& g_eVsRef = g_store.eVsRef;
std::int32_t& g_electrodeAreaGlobal = g_store.electrodeAreaGlobal;
std::string& g_refElectrode = g_store.refElectrode;
// A reference to an array keeps its length in the type, which lets Transfer loop over the array
// with a range-for.
std::uint32_t (&g_curveColors)[10] = g_store.curveColors;
std::uint32_t& g_bkgndColor = g_store.bkgndColor;
std::uint32_t& g_gridColor = g_store.gridColor;
std::uint32_t (&g_customColors)[16] = g_store.customColors;
std::int32_t (&g_curveLegend)[10] = g_store.curveLegend;
std::int32_t (&g_curveLegendSize)[10] = g_store.curveLegendSize;
std::int32_t& g_gridLineIndex = g_store.gridLineIndex;
std::int32_t& g_axisLineThickness = g_store.axisLineThickness;
std::int32_t& g_colorBarIndex = g_store.colorBarIndex;
GraphFont (&g_graphFonts)[8] = g_store.graphFonts;
std::int32_t& g_fontSizeAxisLabel = g_store.fontSizeAxisLabel;
std::int32_t& g_fontSizeAxisTitle = g_store.fontSizeAxisTitle;
std::int32_t& g_fontSizeHeader = g_store.fontSizeHeader;
std::int32_t& g_fontSizeParameter = g_store.fontSizeParameter;
std::int32_t& g_fontSizeResults = g_store.fontSizeResults;
std::int32_t& g_fontSizeNumerical = g_store.fontSizeNumerical;
std::int32_t& g_fontSizeInsertText = g_store.fontSizeInsertText;
std::int32_t& g_textMemo = g_store.textMemo;
std::int32_t& g_textParameters = g_store.textParameters;
std::int32_t& g_textResults = g_store.textResults;
std::int32_t& g_textNumericData = g_store.textNumericData;
std::int32_t& g_textNanoscopeHeader = g_store.textNanoscopeHeader;
std::int32_t& g_textDigiSimFormat = g_store.textDigiSimFormat;
std::int32_t& g_textExcel3DFormat = g_store.textExcel3DFormat;
std::int32_t& g_textThreeColumnImpedance = g_store.textThreeColumnImpedance;
std::int32_t& g_textCharge = g_store.textCharge;
std::int32_t& g_textTime = g_store.textTime;
std::int32_t& g_textSegmentSeparator = g_store.textSegmentSeparator;
std::int32_t& g_textBatteryTestCp = g_store.textBatteryTestCp;
std::int32_t& g_textChargeReset = g_store.textChargeReset;
std::int32_t& g_textSeparator = g_store.textSeparator;
std::int32_t& g_textSigFigures = g_store.textSigFigures;
std::int32_t& g_textPointInterval = g_store.textPointInterval;
std::int32_t& g_cathodicPositive = g_store.cathodicPositive;
std::int32_t& g_potentialAxisLeft = g_store.potentialAxisLeft;
std::int32_t& g_currentAxisUp = g_store.currentAxisUp;
std::int32_t& g_warnOverwrite = g_store.warnOverwrite;
std::int32_t& g_saveRetrieveDuringRun = g_store.saveRetrieveDuringRun;
std::int32_t& g_saveTextToo = g_store.saveTextToo;
std::int32_t& g_checkComIdle = g_store.checkComIdle;
std::int32_t& g_comPort = g_store.comPort;
std::int32_t& g_fastComSpeed = g_store.fastComSpeed;
std::int32_t& g_lineFrequency = g_store.lineFrequency;
std::int32_t& g_dataLengthIndex = g_store.dataLengthIndex;
std::int32_t& g_orientalWindows = g_store.orientalWindows;
std::int32_t& g_reportPeakArea = g_store.reportPeakArea;
std::int32_t& g_reportPeakPotential = g_store.reportPeakPotential;
std::int32_t& g_reportHalfPeak = g_store.reportHalfPeak;
std::int32_t& g_reportPeakCurrent = g_store.reportPeakCurrent;
std::int32_t& g_autoSmooth = g_store.autoSmooth;
std::int32_t& g_calibBeforeRun = g_store.calibBeforeRun;
std::int32_t& g_checkConnBeforeRun = g_store.checkConnBeforeRun;
std::int32_t& g_extTriggerRun = g_store.extTriggerRun;
std::int32_t& g_triggerAfterQuiet = g_store.triggerAfterQuiet;
std::int32_t& g_quietCurrentDisplay = g_store.quietCurrentDisplay;
std::int32_t& g_scalesDuringRun = g_store.scalesDuringRun;
std::int32_t& g_secmReturnToOrigin = g_store.secmReturnToOrigin;
std::int32_t& g_paramOptionAfterOrigin = g_store.paramOptionAfterOrigin;
std::int32_t& g_purgeBetweenRuns = g_store.purgeBetweenRuns;
std::int32_t& g_stirBetweenRuns = g_store.stirBetweenRuns;
std::int32_t& g_stirPurgeTogether = g_store.stirPurgeTogether;
std::int32_t& g_stirLineActiveHigh = g_store.stirLineActiveHigh;
std::int32_t& g_cellOnBetweenRuns = g_store.cellOnBetweenRuns;
std::int32_t& g_returnToInitE = g_store.returnToInitE;
std::int32_t& g_fourElectrode = g_store.fourElectrode;
std::int32_t& g_rdeRotateDeposition = g_store.rdeRotateDeposition;
std::int32_t& g_rdeRotateQuiet = g_store.rdeRotateQuiet;
std::int32_t& g_rdeRotateRun = g_store.rdeRotateRun;
std::int32_t& g_rdeRotateBetween = g_store.rdeRotateBetween;
std::int32_t& g_fanDuringRun = g_store.fanDuringRun;
std::int32_t& g_fanBetweenRuns = g_store.fanBetweenRuns;
std::int32_t& g_weProtectAlways = g_store.weProtectAlways;
std::int32_t (&g_multiplexSettings)[64] = g_store.multiplexSettings;
std::string& g_lastDataDir = g_store.lastDataDir;
std::string& g_macroText = g_store.macroText;
std::string& g_lastFirmwareFile = g_store.lastFirmwareFile;
float& g_inchwormDistX = g_secmStore.inchwormDistX;
float& g_inchwormDistY = g_secmStore.inchwormDistY;
float& g_inchwormDistZ = g_secmStore.inchwormDistZ;
float& g_piezoRangeX = g_secmStore.piezoRangeX;
float& g_piezoRangeY = g_secmStore.piezoRangeY;
float& g_piezoRangeZ = g_secmStore.piezoRangeZ;
std::int32_t& g_inchwormCalStateX = g_secmStore.inchwormCalStateX;
std::int32_t& g_inchwormCalStateY = g_secmStore.inchwormCalStateY;
std::int32_t& g_inchwormCalStateZ = g_secmStore.inchwormCalStateZ;
std::int32_t& g_inchwormCountX = g_secmStore.inchwormCountX;
std::int32_t& g_inchwormCountY = g_secmStore.inchwormCountY;
std::int32_t& g_inchwormCountZ = g_secmStore.inchwormCountZ;
std::int32_t& g_inchwormClicksX = g_secmStore.inchwormClicksX;
std::int32_t& g_inchwormClicksY = g_secmStore.inchwormClicksY;
std::int32_t& g_inchwormClicksZ = g_secmStore.inchwormClicksZ;
double& g_secmZeroX = g_secmStore.secmZeroX;
double& g_secmZeroY = g_secmStore.secmZeroY;
double& g_secmZeroZ = g_secmStore.secmZeroZ;
double& g_secmX = g_secmStore.secmX;
double& g_secmY = g_secmStore.secmY;
double& g_secmZ = g_secmStore.secmZ;
std::int32_t& g_probeStatusOption = g_secmStore.probeStatusOption;

std::int32_t& g_model = g_process.model;
std::int32_t& g_modelExt = g_process.modelExt;
std::int32_t& g_maxPoints = g_process.maxPoints;
std::int32_t& g_loopsPerMs = g_process.loopsPerMs;
std::int32_t& g_portInitDone = g_process.portInitDone;
std::int32_t& g_stageStepMode = g_process.stageStepMode;
double& g_stageNmPerPeriod = g_process.stageNmPerPeriod;
std::string& g_modelListText = g_process.modelListText;
std::int32_t& g_autoRunCount = g_process.autoRunCount;

// The style bytes become booleans. Orientation, pitch and family, and the colour are not passed
// on, so drawing code must take the colour from the GraphFont itself.
platform::Font GraphFont::ToFont() const {
  platform::Font f;
  f.face = font.faceName;
  f.height = font.height;
  f.width = font.width;
  f.escapement = font.escapement;
  f.weight = font.weight;
  f.italic = font.italic != 0;
  f.underline = font.underline != 0;
  f.strikeOut = font.strikeOut != 0;
  return f;
}

// The index must be 0 to 7, as it is not checked. Fields not set below keep the defaults of a new
// GraphFont. The row order is the index order of graphFonts, so moving a row gives a text element
// another font.
GraphFont Settings::DefaultFont(int index) {
  struct Def {
    int height, weight, pitch;
    const char* face;
    std::uint32_t color;
  };
  static const Def defs[8] = {
      {-10, 400, 0x32, "Arial Narrow", 0x800080},     // 0 Insert Text
      {-16, 700, 0x32, "Courier New", 0x800080},      // 1 Numerical
      {-11, 400, 0x32, "Arial Narrow", 0xFF0000},     // 2 Results
      {-11, 400, 0x22, "Arial", 0x000080},            // 3 Parameter
      {-11, 400, 0x22, "Arial", 0x808000},            // 4 Header
      {-16, 700, 0x22, "Arial", 0x008000},            // 5 Axis Title
      {-21, 700, 0x12, "Times New Roman", 0x800000},  // 6 Axis Label
      {-15, 400, 0x22, "Arial Narrow", 0x800000},     // 7 axis record
  };
  const Def& d = defs[index];
  GraphFont g;
  g.color = d.color;
  g.font.height = d.height;
  g.font.weight = d.weight;
  g.font.pitchAndFamily = static_cast<std::uint8_t>(d.pitch);
  g.font.faceName = d.face;
  return g;
}

// Takes the defaults from a freshly built Settings, so they are defined in one place only. Of each
// font only the colour is reset; its face, size and style stay as the user chose them. The legend
// and line settings are reset here too.
void Settings::ResetColors() {
  const Settings d;
  std::copy(std::begin(d.curveColors), std::end(d.curveColors), curveColors);
  bkgndColor = d.bkgndColor;
  gridColor = d.gridColor;
  for (int i = 0; i < 8; ++i) graphFonts[i].color = d.graphFonts[i].color;
  std::copy(std::begin(d.customColors), std::end(d.customColors), customColors);
  std::copy(std::begin(d.curveLegend), std::end(d.curveLegend), curveLegend);
  std::copy(std::begin(d.curveLegendSize), std::end(d.curveLegendSize), curveLegendSize);
  gridLineIndex = d.gridLineIndex;
  axisLineThickness = d.axisLineThickness;
}

// The counterpart of ResetColors: replaces the font description and the font sizes but keeps each
// font's colour, so the two resets can be used independently.
void Settings::ResetFonts() {
  const Settings d;
  for (int i = 0; i < 8; ++i) graphFonts[i].font = d.graphFonts[i].font;
  fontSizeAxisLabel = d.fontSizeAxisLabel;
  fontSizeAxisTitle = d.fontSizeAxisTitle;
  fontSizeHeader = d.fontSizeHeader;
  fontSizeParameter = d.fontSizeParameter;
  fontSizeResults = d.fontSizeResults;
  fontSizeNumerical = d.fontSizeNumerical;
  fontSizeInsertText = d.fontSizeInsertText;
}

void ResetGraphColorDefaults() { g_store.ResetColors(); }
void ResetGraphFontDefaults() { g_store.ResetFonts(); }
// Covers everything in g_store, the macro text and the last data folder included.
void ResetAllSettings() { g_store = Settings(); }

namespace {

// One field list, two directions: a writer appends to a byte string, a reader
// takes from one and fails (without reading further) once the bytes run out.
class CfgIo {
 public:
  explicit CfgIo(std::string* out) : out_(out) {}
  // Only a pointer to the bytes is kept, so the string must outlive the reader.
  CfgIo(const std::string& in) : in_(&in) {}
  bool Loading() const { return in_ != nullptr; }
  // Once false it stays false, and every later transfer leaves its target as it was. A caller can
  // therefore run a whole field list and test the result once at the end.
  bool ok = true;

  void Bytes(void* p, size_t n) {
    if (!ok) return;
    if (out_) {
      out_->append(static_cast<const char*>(p), n);
      return;
    }
    // pos_ never passes the size, so the subtraction cannot wrap, whereas pos_ + n might. With 10
    // bytes, pos_ at 8 and n of 4, the 2 bytes left are too few: ok turns false and pos_ stays at
    // 8.
    if (in_->size() - pos_ < n) {
      ok = false;
      return;
    }
    std::memcpy(p, in_->data() + pos_, n);
    pos_ += n;
  }
  // Stores the value low byte first on any host: 258 becomes 02 01 00 00 and -2 becomes FE FF FF
  // FF. On a failed read v keeps its old value.
  void I32(std::int32_t& v) {
    unsigned char b[4];
    if (out_) {
      auto u = static_cast<std::uint32_t>(v);
      for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
      Bytes(b, 4);
      return;
    }
    Bytes(b, 4);
    // The top byte is widened to unsigned before the shift, since shifting a byte of 0x80 or more
    // by 24 would not fit a signed int.
    if (ok) v = static_cast<std::int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24));
  }
  void U32(std::uint32_t& v) {
    std::int32_t s = static_cast<std::int32_t>(v);
    I32(s);
    if (Loading() && ok) v = static_cast<std::uint32_t>(s);
  }
  // Transfers the bit pattern, not a converted number, so the value comes back exactly. 1.0f is
  // 0x3F800000 and is stored as 00 00 80 3F.
  void F32(float& v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    U32(u);
    if (Loading() && ok) std::memcpy(&v, &u, 4);
  }
  // Holds the place of count 32-bit words: zeros when writing, values read and dropped when
  // loading. Reserved(4) thus takes 16 bytes, and changing a count shifts every field after it.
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

// The order of the list is the order in the file.
void Ints(CfgIo& io, std::initializer_list<std::int32_t*> fields) {
  for (auto* f : fields) io.I32(*f);
}

// Writes the low byte of each unit first and keeps zero units, so the result is always 2n bytes
// long.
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
    // n counts UTF-16 units, not bytes or UTF-8 characters, and is capped at the same limit that
    // the reader enforces below.
    std::int32_t n = static_cast<std::int32_t>(u16.size() / 2);
    if (n > kCfgFaceNameMaxChars) n = kCfgFaceNameMaxChars;
    io.I32(n);
    // For "Arial" n is 5 in both formats, followed by 10 bytes in version 40 but only 5 in version
    // 39.
    size_t bytes = version >= 40 ? 2 * static_cast<size_t>(n) : static_cast<size_t>(n);
    io.Bytes(u16.data(), bytes);
    return;
  }
  std::int32_t n = 0;
  io.I32(n);
  if (!io.ok) return;
  // The count is checked before a buffer is sized from it. A count outside the range fails the
  // whole read, because the position of everything after it would be unknown.
  if (n < 0 || n > kCfgFaceNameMaxChars) {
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
  // An odd count ends in half a unit, which is dropped: the 5 bytes stored for "Arial" become 4,
  // which give "Ar".
  raw.resize(raw.size() & ~size_t(1));
  std::string prefix = platform::Utf16leToUtf8(raw);
  // With "Arial" in memory the prefix "Ar" agrees and the full name stays; with "Times New Roman"
  // it does not, and the face becomes "Ar". The outcome of a version 39 load therefore depends on
  // the fonts set before it.
  if (face.compare(0, prefix.size(), prefix) != 0) face = prefix;
}

// Pitch and family are not part of the record, so a load leaves them as they are in memory. The
// colour is not here either: Transfer stores it earlier, among the fixed-size fields.
void FontRecord(CfgIo& io, GraphFont& gf, std::int32_t version) {
  LogFont& f = gf.font;
  io.I32(f.height);
  io.I32(f.width);
  io.I32(f.escapement);
  io.I32(f.orientation);
  // Only the low two bytes of the weight.
  unsigned char w[2] = {static_cast<unsigned char>(f.weight & 0xFF), static_cast<unsigned char>((f.weight >> 8) & 0xFF)};
  io.Bytes(w, 2);
  // Replaces the low half of the weight and keeps the high half from memory. A weight of 700 is
  // 0x02BC, stored as BC 02.
  if (io.Loading() && io.ok) f.weight = static_cast<std::int32_t>(static_cast<std::uint32_t>(f.weight) & 0xFFFF0000u) | w[0] | (w[1] << 8);
  FaceName(io, gf.font.faceName, version);
  // Version 41 keeps the style a font chooser gives (LOGFONT's italic, underline, strike-out bytes);
  // an older file's fonts are read plain, as the program that wrote them kept them.
  unsigned char style[3] = {f.italic, f.underline, f.strikeOut};
  // Clearing the local bytes makes an older file load as plain text styles. When an older version
  // is written, the font in memory is not changed, because the assignment below runs only on
  // loading.
  if (version >= 41) io.Bytes(style, 3);
  else style[0] = style[1] = style[2] = 0;
  if (io.Loading() && io.ok) f.italic = style[0] != 0, f.underline = style[1] != 0, f.strikeOut = style[2] != 0;
}

// Version 39 stores as many bytes as there are characters, which covers only the first half of the
// table: 10 characters give 10 bytes, so entries 0 to 4 are loaded and 5 to 9 keep what is in
// memory. The raw buffer has the full 2 bytes per character in either case.
void CharTable(CfgIo& io, char16_t* table, size_t chars, std::int32_t version) {
  size_t bytes = version >= 40 ? 2 * chars : chars;
  std::string raw = Utf16Of(table, chars);
  io.Bytes(raw.data(), bytes);
  if (io.Loading() && io.ok)
    for (size_t i = 0; i < bytes; ++i) {
      auto b = static_cast<unsigned char>(raw[i]);
      // Even bytes are the low half of a unit and odd bytes the high half. Each one replaces its
      // own half only.
      if (i % 2 == 0)
        table[i / 2] = static_cast<char16_t>((table[i / 2] & 0xFF00) | b);
      else
        table[i / 2] = static_cast<char16_t>((table[i / 2] & 0x00FF) | (b << 8));
    }
}

// A text: int32 L = 2 x characters, then L bytes of UTF-16. L of 0 or less keeps the text; at
// most kCfgTextMaxChars characters are kept (a longer text is cut, never inside a character).
void Text(CfgIo& io, std::string& text) {
  if (!io.Loading()) {
    std::string u16 = platform::Utf8ToUtf16le(text);
    if (u16.size() > 2 * kCfgTextMaxChars) {
      std::size_t cut = 2 * kCfgTextMaxChars;
      // Rebuilds the last unit that would be kept. If it is 0xD83D, for instance, its partner lies
      // beyond the cut, so the unit goes too and the text ends 2 bytes shorter.
      const auto unit = static_cast<unsigned>(static_cast<unsigned char>(u16[cut - 2])) |
                        static_cast<unsigned>(static_cast<unsigned char>(u16[cut - 1])) << 8;
      if (unit >= 0xD800 && unit < 0xDC00) cut -= 2;  // a high surrogate without its partner
      u16.resize(cut);
    }
    std::int32_t l = static_cast<std::int32_t>(u16.size());
    io.I32(l);
    io.Bytes(u16.data(), u16.size());
    return;
  }
  std::int32_t l = 0;
  io.I32(l);
  if (!io.ok || l <= 0) return;
  // Checked before the buffer is allocated, so a damaged length cannot ask for more memory than
  // the file has bytes or the format allows. The test for l <= 0 has to come first, as a negative
  // length would turn into a huge size_t.
  if (static_cast<size_t>(l) > io.Remaining() || static_cast<size_t>(l) > 2 * kCfgTextMaxChars) {
    io.ok = false;
    return;
  }
  std::string raw(static_cast<size_t>(l), '\0');
  io.Bytes(raw.data(), raw.size());
  // An odd length leaves half a unit at the end, which is dropped before the conversion.
  raw.resize(raw.size() & ~size_t(1));
  text = platform::Utf16leToUtf8(raw);
}

// The order of these calls is the file format: a field added, removed or moved shifts all that
// follow, for old files as well. The version matters only in the variable part, for the fonts and
// the character tables. All pointers in d must be set, as none is tested. Loading writes straight
// into the live settings, so a read that fails halfway leaves a mixture, which ReadSettingsFile
// clears by resetting.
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
  // Runs on loading only, so a stored value above 1 is turned into 0 before anything uses it.
  if (io.Loading() && g_fastComSpeed > 1) g_fastComSpeed = 0;
  Ints(io, {&g_weProtectAlways, &g_triggerAfterQuiet, &g_orientalWindows});
  io.Reserved(6);
  io.F32(g_xScale);
  io.F32(g_yScale);
  // The document's own values sit between the simulation values here, so the file order is not the
  // order in memory.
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
  // Colours and font records are both stored from index 7 down to 0. The two loops must keep the
  // same direction, or existing files would give each font another one's settings.
  for (int i = 7; i >= 0; --i) io.U32(g_graphFonts[i].color);
  for (auto& c : g_customColors) io.U32(c);
  // Variable part.
  for (int i = 7; i >= 0; --i) FontRecord(io, g_graphFonts[i], version);
  CharTable(io, d.sim->labels, 10, version);
  CharTable(io, d.sim->reactionText, 112, version);
  // Each text carries its own length, so the end of the settings is known only after the last one
  // has been read. That is why leftover bytes are looked for after Transfer and not before it.
  Text(io, g_lastDataDir);
  Text(io, g_macroText);
  Text(io, *d.mechanismText);
  Text(io, g_refElectrode);
  Text(io, g_lastFirmwareFile);
}

}  // namespace

// The struct is a copy, but its pointers lead to the caller's objects, and those are what is
// reset. Null pointers are skipped here, unlike in Transfer.
void ResetCfgDocPart(CfgDocPart d) {
  if (d.sim) *d.sim = SimSettings();
  if (d.mechanismText) d.mechanismText->clear();
  if (d.simValue) *d.simValue = 1.0f;
  if (d.qcmReference) *d.qcmReference = 8000000.0f;
}

// The version goes into the header and also steers Transfer, so an older layout can be produced on
// request. Nothing in memory is changed.
std::string SettingsFileBytes(const CfgDocPart& doc, std::int32_t version) {
  std::string out;
  CfgIo io(&out);
  // I32 serves both directions and needs a variable it may write to, hence the copy.
  std::int32_t magic = g_cfgMagic;
  io.I32(magic);
  io.I32(version);
  Transfer(io, doc, version);
  return out;
}

// Missing, Unreadable and OtherVersion leave the settings in memory as they were. Damaged means
// that both the settings and the document's part have been set to their defaults. On Ok they hold
// the file's values.
CfgReadResult ReadSettingsFile(const std::string& path, CfgDocPart doc, std::string* why) {
  // Nothing beyond the largest file of the format is read: its size is looked at first.
  std::string bytes;
  switch (platform::ReadRegularFile(path, kCfgMaxBytes, bytes, why)) {
    case platform::ReadFileStatus::Ok: break;
    case platform::ReadFileStatus::Missing: return CfgReadResult::Missing;
    // More bytes than the format can fill are treated as damage, with the same reset as a bad
    // header.
    case platform::ReadFileStatus::TooLarge:
      ResetAllSettings();
      ResetCfgDocPart(doc);
      return CfgReadResult::Damaged;
    case platform::ReadFileStatus::NotAFile:
    case platform::ReadFileStatus::Unreadable: return CfgReadResult::Unreadable;
  }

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
  // Both ends of the range are accepted. The test must come before Transfer, which would read
  // another layout into the wrong fields.
  if (version < g_cfgVersionTruncated || version > g_cfgVersion) {
    if (why)
      *why = "it is of version " + std::to_string(version) + "; this program reads versions " +
             std::to_string(g_cfgVersionTruncated) + " to " + std::to_string(g_cfgVersion);
    return CfgReadResult::OtherVersion;
  }
  Transfer(io, doc, version);
  // Bytes after the last text are no setting's: a file written over, or two run together.
  if (io.ok && io.Remaining() > 0 && why)
    *why = "it holds " + std::to_string(io.Remaining()) + " bytes after its last setting";
  // Too few bytes and too many are handled alike. By now Transfer has overwritten settings with
  // values that may belong to other fields, so only a full reset gives a consistent state.
  if (!io.ok || io.Remaining() > 0) {
    ResetAllSettings();
    ResetCfgDocPart(doc);
    return CfgReadResult::Damaged;
  }
  return CfgReadResult::Ok;
}

// The whole image is built in memory before the file is opened. True is returned only after Commit
// has succeeded, and notKept is filled only in that case.
bool WriteSettingsFile(const std::string& path, const CfgDocPart& doc, std::string* notKept) {
  const std::string bytes = SettingsFileBytes(doc, g_cfgVersion);
  platform::ReplacementFile out(path, false);
  if (!out.Open()) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), out.Stream()) != bytes.size()) return false;
  if (!out.Commit()) return false;
  if (notKept) *notKept = out.NotesText(path);
  return true;
}

namespace {
// Copies values as they lie in memory, in the byte order of the host, unlike CfgIo. It therefore
// suits only plain numbers, and the type of each variable passed decides how many bytes the file
// holds for it.
struct SecmIo {
  std::fstream& f;
  bool loading;
  template <typename T>
  void operator()(T& v) {
    if (loading)
      f.read(reinterpret_cast<char*>(&v), sizeof(T));
    else
      f.write(reinterpret_cast<const char*>(&v), sizeof(T));
  }
};

// One sequence serves both directions, as in Transfer, so its order and types are the layout: 4
// bytes of version, 220 of values and reserved space, and a last reserved word, 228 in all.
bool TransferSecm(std::fstream& f, bool loading) {
  SecmIo io{f, loading};
  std::int32_t version = g_secmCfgVersion, reserved = 0;
  io(version);
  // A failed read could leave version at its initial value, which would pass the comparison, so
  // the stream is tested as well.
  if (loading && (!f || version != g_secmCfgVersion)) return false;
  // Values go through a scratch copy, so a short file changes nothing.
  SecmSettings s = g_secmStore;
  // The pointers lead into the scratch copy s, not into g_secmStore, and their order here is the
  // order in the file.
  float* dist[3] = {&s.inchwormDistX, &s.inchwormDistY, &s.inchwormDistZ};
  float* range[3] = {&s.piezoRangeX, &s.piezoRangeY, &s.piezoRangeZ};
  std::int32_t* ints[9] = {&s.inchwormCalStateX, &s.inchwormCalStateY, &s.inchwormCalStateZ,
                           &s.inchwormCountX,    &s.inchwormCountY,    &s.inchwormCountZ,
                           &s.inchwormClicksX,   &s.inchwormClicksY,   &s.inchwormClicksZ};
  double* pos[6] = {&s.secmZeroX, &s.secmZeroY, &s.secmZeroZ, &s.secmX, &s.secmY, &s.secmZ};
  double reservedD = 0;
  io(reserved);
  for (auto* v : dist) io(*v);
  for (auto* v : range) io(*v);
  for (auto* v : ints) io(*v);
  io(reserved);
  io(reserved);
  for (auto* v : pos) io(*v);
  io(s.probeStatusOption);
  // Twelve doubles, 96 bytes, are written as zeros and ignored on reading.
  for (int i = 0; i < 12; ++i) io(reservedD);
  io(reserved);
  // A stream that has failed once stays failed, so this single test covers all the transfers above
  // it.
  if (!f) return false;
  if (loading) g_secmStore = s;
  return true;
}
}  // namespace

// Gives the same false for a file that is missing, too short or of another version; in each case
// the SECM settings in memory stay unchanged.
bool ReadSecmSettingsFile(const std::string& path) {
  std::fstream f(path, std::ios::in | std::ios::binary);
  return f && TransferSecm(f, true);
}

// Writes directly to the named path, whose old content is dropped as soon as the file is opened.
bool WriteSecmSettingsFile(const std::string& path) {
  std::fstream f(path, std::ios::out | std::ios::binary | std::ios::trunc);
  return f && TransferSecm(f, false);
}
