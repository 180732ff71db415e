// The readable listing of one data set: header, parameter lines, captions and
// the data table. It is shown in the "Data List" dialog or written as a text
// ("*.txt") or comma-separated ("*.csv") file: Windows-1252 text, CR LF line
// ends, no byte-order mark. The text reader (textread.h) reads such files back.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/paramlines.h"
#include "datafile/paramlabels.h"
#include "platform/dialog.h"
#include "platform/memory.h"
#include "platform/replacefile.h"
#include "setup/params.h"

class CDataFile;
class CDataProc;

class CListData {
 public:
  // capacity: the points of each copied array (g_maxPoints).
  explicit CListData(std::size_t capacity);
  ~CListData();
  CListData(const CListData&) = delete;
  CListData& operator=(const CListData&) = delete;

  bool HasArrays() const { return !m_x.empty() || capacity_ == 0; }

  // Takes the data set of a record (flags, modes, counts, parameters, texts and arrays).
  void FillFromRecord(const CDataFile& rec);
  // The arrays' first nx, ny, nz entries from x, y, z (a data set's entries: the rest of the
  // listing's arrays stays zeros, as made).
  void TakeArrays(const float* x, std::size_t nx, const float* y, std::size_t ny, const float* z, std::size_t nz);

  // Writes the sections to m_outputPath; false when the file cannot be created
  // (the message has been shown) or a write failed.
  bool SaveToFile();
  // Builds the dialog text (m_editText) of the sections.
  void BuildDialogText();
  // Shows the "Data List" dialog modally.
  int ShowDialog();

  // Number texts (valid until the next call).
  const char* FormatValue(float v);
  const char* FormatFixed(float v, int decimals);
  const char* FormatExponent(float v, int decimals);
  static const char* SeparatorText(std::int32_t setting);
  std::string BuildColumnCaptions() const;

  // ---- Output ----
  std::int32_t m_toDialog = 0;
  std::string m_editText;
  // ---- Section switches and Text File Format copies ----
  std::int32_t m_showHeader = 0, m_showParameters = 0, m_showResults = 0, m_showData = 0;
  std::int32_t m_nanoscopeHeader = 0, m_digiSimFormat = 0, m_excel3DFormat = 0, m_threeColumnImpedance = 0;
  std::int32_t m_listCharge = 0, m_chargeReset = 0, m_listTime = 0, m_batteryTestCp = 0, m_segmentSeparator = 0;
  std::int32_t m_eVsRef = 0;
  std::int32_t m_separator = 0, m_sigFigures = 4, m_pointInterval = 1;
  // Peak report settings.
  std::int32_t m_cathodicPositive = 0, m_reportPeakPotential = 0, m_reportHalfPeak = 0, m_reportPeakCurrent = 0,
               m_reportPeakArea = 0;
  // ---- Data set ----
  std::int32_t m_model = 2360;  // configured instrument model (selects a few parameter lines)
  ExperimentParams m_p;         // the data's flags, modes and parameter values
  std::int32_t m_pointCount = 0, m_extraPointCount = 0, m_pointCount2 = 0, m_pointCount3 = 0;
  std::int32_t m_firstIndex = 0, m_lastIndex = 0;
  std::int32_t m_currentSegment = 0;
  std::string m_techName, m_header, m_note, m_refElectrode, m_fileName, m_outputPath;
  // Zero until filled, without a pass of zeros: the copy that fills them is the first write.
  using Array = std::vector<float, platform::ZeroedAllocator<float>>;
  Array m_x, m_y, m_z;
  // SECM image matrices, 512 values per image line (point p of line j at j * 512 + p).
  // A caller that holds the run's image fills them; left empty, the image tables
  // lay the listed y trace (and its second channel) out line after line.
  std::vector<float> m_image1, m_image2;

 private:
  void WriteSections();
  void WriteHeader();
  void WriteParameters();
  // One line (or group) of the parameter section; k picks the step of the indexed lines.
  void WriteParameterLine(ParamLine line, int k = 0);
  // A parameter line of one value in the general form.
  void ValueLine(ListLabel label, float value);
  void WriteSteps(ParamLine first, bool withSampleWidths);
  void WriteSweepStepSegments();
  void WriteInterrogationRuns();
  void WriteDataTable();
  void WriteRow(std::int32_t i, float& charge, float& time);
  // How a row's charge (and time) add up: over a sweep, in time, or over sweep and step segments.
  enum class ChargeKind { kSweep, kTime, kSweepStep };
  void ChargeTerms(std::int32_t i, float& charge, float& time, ChargeKind kind, bool advanceCharge, bool advanceTime);
  void WriteFittingData();
  void WriteHoldTable();
  // Results section (peaks, regressions, totals computed afresh from the listed data).
  void WriteResults();
  void WritePeakList(const CDataProc& e, bool areaByScanRate);
  // Special tables of the data table.
  void WriteSecmTables();
  void PrepareImages(std::int32_t lines, std::int32_t points);
  void WriteExcelMatrix(const std::vector<float>& image, std::int32_t rows, std::int32_t cols, float step);
  void WriteBatteryTest(std::int32_t N);
  void WriteHarmonicTables(std::int32_t N);
  void WriteProbeCurve(std::int32_t N, bool pre);
  // A whole line straight to the file (no line buffer, no length limit).
  void EmitRaw(const std::string& text);

  void EmitLine();
  void EmptyLine() { m_line.clear(); EmitLine(); }
  void Line(const char* text) { m_line = text; EmitLine(); }
  void AppendValueSeparator();
  void AddValue(const char* text, bool first = false) {
    if (!first) AppendValueSeparator();
    // The last number formatted has its length at hand.
    if (text == num_) m_line.append(num_, numLen_);
    else m_line += text;
  }
  // Appends a text that may hold characters outside the ANSI code page (file mode: only when it survives).
  void AppendUserText(const std::string& utf8, bool fileNeedsAnsi);
  void Flush();
  bool FileMode() const { return m_toDialog == 0; }

  std::size_t capacity_ = 0;
  std::FILE* file_ = nullptr;
  platform::WriteBehind behind_;  // the file sent to the disk as it grows
  long long fileLength_ = 0;      // bytes handed to the file so far
  bool writeFailed_ = false;
  int writeErrno_ = 0;  // why the write failed
  std::string m_line;     // the line being built (UTF-8; ASCII except user texts)
  std::string out_;       // file output not yet written (ANSI bytes)
  char num_[200] = {};
  std::size_t numLen_ = 0;  // length of the text in num_ from FormatFixed / FormatExponent
};

// "Data Information" (View > Data Information): where the present data come from.
class CDataInfo : public platform::Dialog {
 public:
  CDataInfo();
  bool OnInitDialog() override;
  static constexpr int kIdFileName = 276, kIdSource = 279, kIdModel = 476, kIdDate = 277, kIdTime = 278,
                       kIdRomVersion = 282, kIdProgramVersion = 284, kIdSerial = 1679, kIdHeader = 269, kIdNote = 281,
                       kIdProcessing = 283;
  void ShowProcessing();
  static std::string DateText(const std::int32_t date[6]);
  static std::string SourceText(const std::int32_t source[4]);

  std::int32_t m_source[4] = {};
  std::int32_t m_processing[18] = {};
  std::int32_t m_date[6] = {};
  std::int32_t m_romVersion = 0, m_programVersion = 0, m_model = 2360, m_modelSuffix = 0;
  std::string m_fileName, m_header, m_note, m_instrumentId;
};

// "Analytical Report": a report text (lines separated by line feeds) in a read-only edit.
class CListRep : public platform::Dialog {
 public:
  CListRep();
  bool OnInitDialog() override;
  std::string m_text;
};

// The "Data List" dialog: the listing text in a read-only edit.
class CDataListDialog : public platform::Dialog {
 public:
  CDataListDialog();
  bool OnInitDialog() override;
  static constexpr int kIdText = 349;  // also the report's
  std::string m_text;
};

// Series letter of a suffix index (1 "A" .. 6 "F"; other indexes none).
const char* ModelSuffixLetter(std::int32_t index);
