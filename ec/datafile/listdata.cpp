/*
 * Turns one experiment record into a text listing, written to a file or shown in a dialog.
 * FillFromRecord copies the record and its arrays; SaveToFile or BuildDialogText then sets the
 * output mode and runs WriteSections, which calls the section writers in a fixed order. They build
 * text in the shared m_line, and EmitLine moves it to out_ for the file or to m_editText for the
 * dialog. Numbers pass through the shared num_ buffer, so a formatted text must be used before the
 * next one is made. Traits of the technique choose parameter lines, captions, row layout and
 * segment marks. Saving releases the copied x and y, so the table has to be listed before or
 * during that save.
 */
#include "datafile/listdata.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <iterator>

#include "base/techmodes.h"
#include "base/techname.h"
#include "base/techtraits.h"
#include "datafile/datafile.h"
#include "datafile/paramlabels.h"
#include "dataproc/dataproc.h"
#include "platform/paths.h"
#include "platform/replacefile.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace {

// EmitLine cuts the text to this many bytes before it adds the two-byte "\r\n", which makes up the
// 600.
constexpr std::size_t kMaxLine = 598;  // a line holds 600 characters with its line feed
// This is the index of "\n" in SeparatorText. It needs its own tests because a line feed ends the
// line through EmitLine instead of being appended as text, and because the captions fall back to
// ", " under it.
constexpr std::int32_t kLinefeedSeparator = 3;  // the separator choices: comma, tab, space, line feed

// The technique families that the listing's special file forms take.
bool SweepRows(std::int32_t t) { return Traits(t).listingRows == ListingRows::kSweep; }  // DigiSim's form
// Probe scans are not counted here, even in their impedance mode, so the three-column option does
// not drop their header and parameter sections. WriteRow still shortens their rows to three
// columns.
bool ImpedanceRows(std::int32_t t) {  // the three-column impedance form
  const ListingRows r = Traits(t).listingRows;
  return r == ListingRows::kImpedanceFrequency || r == ListingRows::kImpedance;
}
// In file mode, either image option drops the whole header for these techniques and their
// technique-specific parameter lines.
bool ImageRows(std::int32_t t) { return Traits(t).listingRows == ListingRows::kImage; }  // the image forms
// SaveToFile reserves this size plus 4096 bytes for out_. EmitLine adds at most 600 bytes before
// it tests the limit, so the buffer is flushed before it can outgrow the reservation.
constexpr std::size_t kFlushAt = 1 << 20;

// Drops leading zeros of the exponent of a number text (down to one digit).
void TrimExponent(char* s) {
  // Works in place on the first 'e' of the text, so anything in front of the number must be free
  // of that letter. For example 1.230e-05 becomes 1.230e-5 and 1e+00 becomes 1e+0; a text without
  // an 'e' stays as it is.
  char* e = std::strchr(s, 'e');
  if (!e) return;
  char* d = e + 1;
  if (*d == '+' || *d == '-') ++d;
  // The scan stops at the last digit even if that is a zero, so an exponent of 00 keeps one 0.
  char* z = d;
  while (*z == '0' && z[1] >= '0' && z[1] <= '9') ++z;
  // The ranges overlap, hence memmove, and the extra byte carries the terminating zero along.
  if (z != d) std::memmove(d, z, std::strlen(z) + 1);
}

// Writes v into buf as a terminated text of at most n - 1 characters. A format outside the short
// forms, or a number writer that returns null, falls through to the general formatter below.
void Print(char* buf, std::size_t n, const char* fmt, double v) {
  // The table's plain "%.Ne" and "%.Nf" forms go straight to the number writers (the same
  // digits as printf in the C locale; the caller trims the exponent anyway).
  if (fmt[0] == '%' && fmt[1] == '.' && fmt[2] >= '0' && fmt[2] <= '9' && (fmt[3] == 'e' || fmt[3] == 'f') &&
      fmt[4] == 0) {
    // The end passed on is one short of the buffer, which leaves room for the terminator set
    // below.
    char* end = fmt[3] == 'e' ? platform::ExponentText(buf, buf + n - 1, v, fmt[2] - '0')
                              : platform::FixedText(buf, buf + n - 1, v, fmt[2] - '0');
    if (end) {
      *end = 0;
      return;
    }
  }
  // One kept buffer: no allocation per value.
  static thread_local std::string s = [] {
    std::string r;
    r.reserve(256);
    return r;
  }();
  // Clearing keeps the reserved storage, while the text of the previous call must not stay in
  // front of the new one.
  s.clear();
  platform::AppendFormat(s, fmt, v);
  // A text longer than the target is cut here, with one byte held back for the terminator.
  std::size_t len = s.size() < n - 1 ? s.size() : n - 1;
  std::memcpy(buf, s.data(), len);
  buf[len] = 0;
}

}  // namespace

// Index 0 and any index outside 1 to 6 give an empty text, so a number taken from a record can be
// passed without a check: 2 gives "B", 9 gives nothing. The listing header and the information
// dialog both use it.
const char* ModelSuffixLetter(std::int32_t index) {
  static const char* const kLetters[] = {"", "A", "B", "C", "D", "E", "F"};
  return index >= 0 && index <= 6 ? kLetters[index] : "";
}

// The values set in m_p serve a listing that is filled without a record; FillFromRecord replaces
// the whole of m_p.
CListData::CListData(std::size_t capacity) : capacity_(capacity) {
  m_p.m_e1On = 1;
  m_p.m_model = 2360;
  m_p.m_peakSetting2 = 1;
  // The arrays exist all three or not at all. If one of them cannot be allocated the others are
  // emptied too, and WriteDataTable then leaves the table out because m_x is empty, while the
  // other sections can still be listed.
  try {
    m_x.resize(capacity);
    m_y.resize(capacity);
    m_z.resize(capacity);
  } catch (...) {
    m_x.clear(), m_y.clear(), m_z.clear();
  }
  // More than kMaxLine, so lines of usual length are built without the string growing.
  m_line.reserve(640);
}

// SaveToFile only borrows its stream and sets file_ back to null before it returns, so a stream
// saved that way is not closed a second time here.
CListData::~CListData() {
  if (file_) std::fclose(file_);
}

// Copies each source up to the smaller of its count and the array's size. A null source or a zero
// count leaves that array as it was, and entries past the copied part are not cleared, so a
// second, shorter data set would leave the tail of the first behind.
void CListData::TakeArrays(const float* x, std::size_t nx, const float* y, std::size_t ny, const float* z,
                           std::size_t nz) {
  if (!HasArrays()) return;
  // The arrays are zeros as made: only the data set's entries are written.
  const auto take = [](Array& to, const float* from, std::size_t n) {
    n = std::min(n, to.size());
    if (from && n) std::memcpy(to.data(), from, n * sizeof(float));
  };
  take(m_x, x, nx);
  take(m_y, y, ny);
  take(m_z, z, nz);
}

// The texts, parameters and counts are taken even when the record has no arrays. File name,
// reference electrode and m_model are not set here, although the header and some parameter lines
// read them, so the caller has to supply them.
void CListData::FillFromRecord(const CDataFile& rec) {
  m_techName = rec.m_techName;
  m_header = rec.m_header;
  m_note = rec.m_note;
  m_p = rec.m_p;
  m_pointCount = rec.m_pointCount;
  m_extraPointCount = rec.m_extraPointCount;
  m_pointCount2 = rec.m_pointCount2;
  m_pointCount3 = rec.m_pointCount3;
  m_firstIndex = rec.m_firstIndex;
  m_lastIndex = rec.m_lastIndex;
  if (!rec.HasArrays()) return;
  // Limits the copy to the part of each array that the record reports as used.
  const CDataFile::Extent e = rec.ExtentInUse();
  TakeArrays(rec.m_x, e.x, rec.m_y, e.y, rec.m_z, e.z);
}

// ---------------------------------------------------------------- numbers

const char* CListData::FormatValue(float value) {
  // Chooses a form by size: below 0.001 or above 1000 an exponent, near a whole number no
  // decimals, otherwise decimals that depend on the magnitude. The result lives in num_ until the
  // next Format call. 0.0005 is listed as 5e-4, 1000 as 1000 and 1234 as 1.234e+3.
  const double v = value, a = std::fabs(v);
  numLen_ = 1;
  if (a == 0) return std::strcpy(num_, "0");
  if (a < 0.001 || a > 1000) {
    Print(num_, sizeof num_, "%.3e", v);
    // Trailing zeros of the mantissa, and the point when all three were zeros.
    char* e = std::strchr(num_, 'e');
    // m walks back from the 'e' over zeros and then over the point, and the exponent is moved down
    // onto it: 5.000e-04 becomes 5e-04, and 1.250e+04 becomes 1.25e+04. TrimExponent shortens the
    // exponent afterwards.
    if (e) {
      char* m = e;
      while (m > num_ && m[-1] == '0') --m;
      if (m > num_ && m[-1] == '.') --m;
      std::memmove(m, e, std::strlen(e) + 1);
    }
    TrimExponent(num_);
  } else if (std::fabs(v - std::trunc(v)) < 0.001) {
    Print(num_, sizeof num_, "%.0f", v);
  } else {
    // The number of decimals falls as the value grows: 0.0123 takes five decimals and is first
    // written as 0.01230, while 12.34 takes one and gives 12.3.
    const char* f = a < 0.01 ? "%.6f" : a < 0.1 ? "%.5f" : a < 1 ? "%.4f" : a < 10 ? "%.3f" : a < 100 ? "%.1f" : "%.0f";
    Print(num_, sizeof num_, f, v);
    std::size_t len = std::strlen(num_);
    while (len > 2 && num_[len - 1] == '0') num_[--len] = 0;
  }
  // The finished text is read back. One that does not scan as a number, or that scans as zero, is
  // listed as a plain 0.
  double back = 0;
  if (!platform::ScanDouble(num_, back) || back == 0) std::strcpy(num_, "0");
  // Measured again because the text was shortened in place after it was printed.
  numLen_ = std::strlen(num_);
  return num_;
}

// The table's numbers: written straight into num_, their length kept for the line.
const char* CListData::FormatFixed(float v, int d) {
  // Digit counts from 0 to 5 are used as given and anything else means 6, so a negative count also
  // gives six decimals. If the writer returns null, the text is empty and its length 0. The
  // returned pointer is the shared num_.
  char* end = platform::FixedText(num_, num_ + sizeof num_ - 1, v, d >= 0 && d <= 5 ? d : 6);
  numLen_ = end ? static_cast<std::size_t>(end - num_) : 0;
  num_[numLen_] = 0;
  return num_;
}

// Takes decimals of the mantissa, not significant figures: the table passes m_sigFigures - 1, so
// four figures arrive as 3. Counts outside 0 to 8 are treated as 9.
const char* CListData::FormatExponent(float v, int d) {
  char* end = platform::ExponentText(num_, num_ + sizeof num_ - 1, v, d >= 0 && d <= 8 ? d : 9, 1);
  numLen_ = end ? static_cast<std::size_t>(end - num_) : 0;
  num_[numLen_] = 0;
  return num_;
}

// An unknown choice falls back to the comma form, so a stored setting out of range cannot index
// past the table.
const char* CListData::SeparatorText(std::int32_t s) {
  static const char* const kTexts[] = {", ", "\t", " ", "\n"};
  return s >= 0 && s < static_cast<std::int32_t>(std::size(kTexts)) ? kTexts[s] : kTexts[0];
}

// ---------------------------------------------------------------- lines

void CListData::EmitLine() {
  // Ends the current line. In file mode m_line is emptied here, but in dialog mode it keeps its
  // text, so whoever builds the next line must assign or clear m_line first. The cut counts bytes,
  // not characters.
  if (m_line.size() > kMaxLine) m_line.resize(kMaxLine);
  if (!FileMode()) {
    m_editText += m_line;
    m_editText += "\r\n";
    return;
  }
  // Every text but the user texts is ASCII; those were converted when appended.
  out_ += m_line;
  out_ += "\r\n";
  m_line.clear();
  if (out_.size() >= kFlushAt) Flush();
}

// Hands the collected lines to the stream. It does nothing without a stream, which is why
// SaveToFile calls it while file_ is still set.
void CListData::Flush() {
  if (!file_ || out_.empty()) return;
  // After the first failure no further write is tried, and errno is saved at once, before another
  // call can change it. The fflush matters for the success path too: the bytes must have left the
  // stdio buffer before behind_ is told about them.
  if (!writeFailed_ && (std::fwrite(out_.data(), 1, out_.size(), file_) != out_.size() || std::fflush(file_) != 0)) {
    writeFailed_ = true;
    writeErrno_ = errno;
  }
  // The length is counted and the buffer emptied even after a failure, so the rest of a long
  // listing does not pile up in memory.
  fileLength_ += static_cast<long long>(out_.size());
  if (!writeFailed_) behind_.Written(::fileno(file_), fileLength_);
  out_.clear();
}

// Goes between two values of a row. The dialog has its own wide separator whatever m_separator
// says. In a file with the line feed choice the text so far is sent as a complete line, so the
// values of one row come out below each other.
void CListData::AppendValueSeparator() {
  if (!FileMode()) {
    m_line += ",   ";
  } else if (m_separator == kLinefeedSeparator) {
    EmitLine();
    m_line.clear();
  } else {
    m_line += SeparatorText(m_separator);
  }
}

// The dialog takes the text as UTF-8, a file takes it converted. With fileNeedsAnsi set, a text
// whose conversion reports failure is left out, and the line keeps just its label, such as "Note:
// ". Without it, whatever the conversion produced is used.
void CListData::AppendUserText(const std::string& utf8, bool fileNeedsAnsi) {
  if (!FileMode()) {
    m_line += utf8;
    return;
  }
  std::string ansi;
  if (platform::Utf8ToAnsi(utf8, ansi) || !fileNeedsAnsi) m_line += ansi;
}

// ---------------------------------------------------------------- output

bool CListData::SaveToFile() {
  // The mode and the error state are reset first, since the section writers and Flush depend on
  // them and the object may have been used for the dialog before.
  m_toDialog = 0;
  writeFailed_ = false;
  writeErrno_ = 0;
  // Written beside the target and renamed over it only when complete: a failed save
  // (a full disk, a folder that refuses the name) keeps an earlier file of that name.
  const bool earlier = platform::FileExists(m_outputPath);
  // Only advice to the kernel about the earlier file's cached pages. A target that does not exist
  // or is not a regular file is skipped, so there is no result to check.
  ReleaseCachedPages(m_outputPath);
  platform::ReplacementFile out(m_outputPath);
  if (!out.Open()) {
    platform::MessageBox("Can not open file for write (" + out.Why() + "):\n" + m_outputPath, "Error");
    return false;
  }
  // The stream belongs to out; file_ is a loan that ends before the commit below.
  file_ = out.Stream();
  behind_ = platform::WriteBehind();
  fileLength_ = 0;
  out_.reserve(kFlushAt + 4096);
  // The sections leave the last part of the text, under kFlushAt bytes, in out_. The Flush that
  // follows must therefore come before file_ is cleared and before writeFailed_ is judged.
  WriteSections();
  Flush();
  file_ = nullptr;
  // The copied x and y go as the file is written.
  Array().swap(m_x);
  // Swapping with an empty array gives the memory back at once, which clear() would not have to
  // do. Any later listing from this object has no data table until it gets arrays again, because
  // WriteDataTable returns when m_x is empty.
  Array().swap(m_y);
  bool ok = !writeFailed_;
  // The replacement is committed only if every write succeeded. The error number is fetched before
  // Discard, so the message names the cause of the failed commit.
  if (ok && !out.Commit()) {
    writeErrno_ = out.Error();
    ok = false;
  }
  if (!ok) {
    out.Discard();
    // No error number may be known at this point, in which case a general text is shown instead of
    // the system's message for 0.
    std::string why = writeErrno_ ? std::strerror(writeErrno_) : "write error";
    platform::MessageBox("The file could not be written completely (" + why + "):\n" + m_outputPath +
                             NotSavedText("The listing has", earlier),
                         "Error", platform::Buttons::Ok, platform::Icon::Warning);
  } else if (const std::string kept = out.NotesText(m_outputPath); !kept.empty()) {
    platform::MessageBox(kept, "Warning", platform::Buttons::Ok, platform::Icon::Warning);
  }
  return ok;
}

// Collects the sections in m_editText with no stream involved. The old text is cleared first
// because EmitLine appends.
void CListData::BuildDialogText() {
  m_toDialog = 1;
  m_editText.clear();
  WriteSections();
}

// The dialog works on its own copy of the text, and the return value is the one from DoModal.
int CListData::ShowDialog() {
  BuildDialogText();
  CDataListDialog dlg;
  dlg.m_text = m_editText;
  return dlg.DoModal();
}

// The order of these calls is the order in the listing. The first three switches also reach into
// the table: if all of them are off, WriteDataTable writes bare rows without captions or segment
// headings.
void CListData::WriteSections() {
  m_line.clear();
  if (m_showHeader) WriteHeader();
  if (m_showParameters) WriteParameters();
  if (m_showResults) WriteResults();
  if (m_showData) WriteDataTable();
}

// ---------------------------------------------------------------- header

void CListData::WriteHeader() {
  const std::int32_t t = m_p.m_technique;
  // The special file forms replace the usual heading, so it is dropped for the technique families
  // they apply to. In the dialog the header is listed whatever these options say.
  if (FileMode()) {
    if ((m_nanoscopeHeader || m_excel3DFormat) && ImageRows(t)) return;
    if (m_digiSimFormat && SweepRows(t)) return;
    if (m_threeColumnImpedance && ImpedanceRows(t)) return;
  }
  static const char* const kMonths[] = {"Jan. ", "Feb. ", "Mar. ", "Apr. ", "May ",   "June ",
                                        "July ", "Aug. ", "Sept. ", "Oct. ", "Nov. ", "Dec. "};
  // Holds year, month, day, hour, minute and second in that order: {2020, 3, 5, 9, 7, 2} gives
  // "Mar. 5, 2020   09:07:02". The month is checked before it indexes the names, and the comma is
  // written only together with a name.
  const std::int32_t* d = m_p.m_dateTime;
  m_line.clear();
  const bool month = d[1] >= 1 && d[1] <= 12;
  if (month) m_line += kMonths[d[1] - 1];
  platform::AppendFormat(m_line, "%i", d[2]);
  if (month) m_line += ", ";
  platform::AppendFormat(m_line, "%i   %2.2d:%2.2d:%2.2d", d[0], d[3], d[4], d[5]);
  EmitLine();
  m_line.clear();
  AppendUserText(m_techName, false);
  EmitLine();
  m_line = "File: ";
  AppendUserText(m_fileName, true);  // with its case: Linux names differ by case
  EmitLine();
  const ExperimentParams& p = m_p;
  if (p.m_sourceExperiment || p.m_sourceSimulation || p.m_sourceFit) {
    // Later tests overrule earlier ones, so their order counts: an experiment with the fit flag
    // ends as Exp_Fit, and one with the dummy flag as Int Dummy unless it is also fitted. With the
    // fit flag alone the text stays empty. CDataInfo::SourceText keeps the same precedence.
    const char* s = "";
    if (p.m_sourceExperiment) s = "Data Source:  Experiment";
    if (p.m_sourceExperiment && p.m_sourceInternalDummy) s = "Data Source:  Int Dummy";
    if (p.m_sourceSimulation) s = "Data Source:  Simulation";
    if (p.m_sourceExperiment && p.m_sourceFit) s = "Data Source:  Exp_Fit";
    if (p.m_sourceSimulation && p.m_sourceFit) s = "Data Source:  Sim_Fit";
    Line(s);
  }
  m_line.clear();
  platform::AppendFormat(m_line, "Instrument Model:  QEV%d%s", p.m_model, ModelSuffixLetter(p.m_modelSuffix));
  EmitLine();
  if (p.m_fourElectrode) Line("4-electrode");
  // One line is written for each flag that is set, in the order of this table, which says nothing
  // about the order in which the operations were done.
  const struct {
    std::int32_t flag;
    const char* text;
  } kProc[] = {{p.m_procSmoothing, "Data Proc:  Smoothing"},
               {p.m_procDerivative1, "Data Proc:  1st Derivative"},
               {p.m_procDerivative2, "Data Proc:  2nd Derivative"},
               {p.m_procDerivative3, "Data Proc:  3rd Derivative"},
               {p.m_procDerivative4, "Data Proc:  4th Derivative"},
               {p.m_procDerivative5, "Data Proc:  5th Derivative"},
               {p.m_procIntegration, "Data Proc:  Integration"},
               {p.m_procSemiDerivative, "Data Proc:  Semi-Derivative"},
               {p.m_procSemiIntegral, "Data Proc:  Semi-Integral"},
               {p.m_procInterpolation, "Data Proc:  Interpolation"},
               {p.m_procBaseline, "Data Proc:  Baseline"},
               {p.m_procPointRemoving, "Data Proc:  Data Point Removing"},
               {p.m_procPointModifying, "Data Proc:  Data Point Modifying"},
               {p.m_procBackgroundSubtraction, "Data Proc:  Background Subtraction"},
               {p.m_procSignalAveraging, "Data Proc:  Signal Averaging"},
               {p.m_procFourierSpectra, "Data Proc:  Fourier Spectra"},
               {p.m_procXMath, "Data Proc:  X Math Operation"},
               {p.m_procYMath, "Data Proc:  Y Math Operation"}};
  for (const auto& e : kProc)
    if (e.flag) Line(e.text);
  if (m_eVsRef) {
    m_line = "Ref. Electrode: ";
    AppendUserText(m_refElectrode, false);
    EmitLine();
  }
  m_line = "Header: ";
  AppendUserText(m_header, true);
  EmitLine();
  m_line = "Note: ";
  AppendUserText(m_note, true);
  EmitLine();
  EmptyLine();
}

// ---------------------------------------------------------------- parameters

namespace {
using LL = ListLabel;
const char* Label(LL id) { return LabelText(id); }
}  // namespace

// Replaces whatever m_line held, so it must not be used to continue a line that is half built.
void CListData::ValueLine(ListLabel label, float value) {
  m_line = Label(label);
  m_line += FormatValue(value);
  EmitLine();
}

// Writes one parameter line, or none when its condition fails. Entries near the end of the switch
// test a condition or loop over steps and then call this method again with a plain line, which
// keeps labels and formats in one place. k is the zero-based step number, except for
// kSensitivityByIndex, where it is the sensitivity index.
void CListData::WriteParameterLine(ParamLine line, int k) {
  ExperimentParams& p = m_p;
  auto val = [&](ListLabel label, float v) { ValueLine(label, v); };
  auto fixed = [&](ListLabel label, float v, int d) {
    m_line = Label(label);
    m_line += FormatFixed(v, d);
    EmitLine();
  };
  auto labelled = [&](ListLabel label, int n, float v) {
    m_line = NumberedLabel(label, n);
    m_line += FormatValue(v);
    EmitLine();
  };
  // Keeps the step number within the six entries of the step arrays; k itself stays unclamped for
  // the line that uses it as an exponent.
  const int kk = k < 0 ? 0 : (k > 5 ? 5 : k);
  using L = ParamLine;
  switch (line) {
    case L::kInitE: val(LL::kInitE, p.m_initE); break;
    case L::kHighE: val(LL::kHighE, p.m_highE); break;
    case L::kHighELimit: val(LL::kHighELimit, p.m_highE); break;
    case L::kLowE: val(LL::kLowE, p.m_lowE); break;
    case L::kLowELimit: val(LL::kLowELimit, p.m_lowE); break;
    case L::kFinalEIfEnabled:
      if (p.m_finalEEnabled) val(LL::kFinalE, p.m_finalE);
      break;
    case L::kFinalE: val(LL::kFinalE, p.m_finalE); break;
    case L::kCenterEIfOcp:
      if (p.m_ocpCenter) fixed(LL::kCenterE, p.centerE, 4);
      break;
    case L::kOpenCircuitEIfNoise:
      if (p.m_ecnMode != 0) fixed(LL::kOpenCircuitE, p.centerE, 4);
      break;
    case L::kIncrE: val(LL::kIncrE, p.m_incrE); break;
    case L::kInitPolarity: Line(p.m_initPolarity == 0.0f ? Label(LL::kInitN) : Label(LL::kInitP)); break;
    case L::kScanRate: val(LL::kScanRate, p.m_scanRate); break;
    case L::kCurrentScanRate: val(LL::kCurrentScanRate, p.m_scanRate); break;
    case L::kSegmentCount: val(LL::kSegment, p.m_segments); break;
    case L::kCycleCount: val(LL::kCycle, p.m_segments); break;
    case L::kStepCount: val(LL::kStep, p.m_segments); break;
    case L::kSampleIntervalV: val(LL::kSampleIntervalV, p.m_si); break;
    case L::kSampleIntervalS: val(LL::kSampleIntervalS, p.m_si); break;
    case L::kDataStorageInterval: val(LL::kDataStorage, p.m_si); break;
    case L::kHoldTimeAtFinalE: val(LL::kHoldTimeAtEf, p.m_holdTime); break;
    case L::kQuietTime: val(LL::kQuietTime, p.m_quietTime); break;
    case L::kSampleWidth: val(LL::kSampleWidth, p.m_sampleWidth); break;
    case L::kPulseWidth: val(LL::kPulseWidth, p.m_pulseWidth); break;
    case L::kFirstPulseWidth: val(LL::kFirstPulseWidth, p.m_pulseWidth); break;
    case L::kSecondPulseWidth: val(LL::kSecondPulseWidth, p.m_pulseWidth2); break;
    case L::kPulsePeriod: val(LL::kPulsePeriod, p.m_period); break;
    case L::kStepPeriod: val(LL::kStepPeriod, p.m_period); break;
    case L::kSamplePeriod: val(LL::kSamplePeriod, p.m_period); break;
    case L::kRunTime: val(LL::kRunTime, p.m_runTime); break;
    case L::kAmplitude: val(LL::kAmplitude, p.m_amplitude); break;
    case L::kModulationAmplitude: val(LL::kModulAmplitude, p.m_amplitude); break;
    case L::kFrequency: val(LL::kFrequency, p.m_freq); break;
    case L::kModulationFrequency: val(LL::kModulFrequency, p.m_freq); break;
    case L::kPhase: val(LL::kPhase, p.m_phase); break;
    case L::kEndCurrentRatio: val(LL::kEndCurrentRatio, p.m_endCurrentRatio); break;
    // Mode 0 lists a ratio and mode 1 a current level from another field; any other mode writes
    // nothing.
    case L::kEndCurrentByStopMode:
      if (p.m_stopMode == 0) val(LL::kEndCurrentRatio, p.m_endCurrentRatio);
      else if (p.m_stopMode == 1) val(LL::kEndCurrentLevel, p.m_iLimitLow);
      break;
    // Both preelectrolysis lines hang on the hold time, so the potential is not listed for a step
    // that has practically no duration.
    case L::kPreelectrolysisE:
      if (p.m_holdTime >= 1e-5f) val(LL::kPreelectrolysisE, p.m_preE);
      break;
    case L::kPreelectrolysisTime:
      if (p.m_holdTime >= 1e-5f) val(LL::kPreelectrolysisTime, p.m_holdTime);
      break;
    // Techniques share storage: this count is read from m_tolerance, and the next one from
    // m_runTime, which kRunTime lists as a time. The meaning of a field follows from the line that
    // reads it, so changing a field affects more than one technique.
    case L::kTotalDataPoints: fixed(LL::kTotalDataPoints, p.m_tolerance, 0); break;
    case L::kDataPointsPerSine: fixed(LL::kDataPointsPerSine, p.m_runTime, 0); break;
    case L::kCurrent: val(LL::kCurrent, p.m_current); break;
    case L::kCathodicCurrent: val(LL::kCathodicCurrent, p.m_current); break;
    case L::kAnodicCurrent: val(LL::kAnodicCurrent, p.m_current2); break;
    case L::kInitialCurrent: val(LL::kInitialCurrent, p.m_current); break;
    case L::kFinalCurrent: val(LL::kFinalCurrent, p.m_current2); break;
    case L::kCathodicTime: val(LL::kCathodicTime, p.m_stepTime[0]); break;
    case L::kAnodicTime: val(LL::kAnodicTime, p.m_stepTime[1]); break;
    case L::kHighEHoldTime:
      if (p.m_stepTime[2] != 0) val(LL::kHighEHoldTime, p.m_stepTime[2]);
      break;
    case L::kLowEHoldTime:
      if (p.m_stepTime[3] != 0) val(LL::kLowEHoldTime, p.m_stepTime[3]);
      break;
    case L::kSwitchingPolarity:
      Line(p.m_priority == 0 ? Label(LL::kPolarityPotential) : Label(LL::kPolarityTime));
      break;
    // The potential is tied to the time of the same step, so the pair appears or vanishes
    // together. The limit lies a little below 0.01, so a step of exactly 0.01 is listed in spite
    // of float rounding.
    case L::kE1:
      if (p.m_stepTime[0] >= 0.0099f) val(LL::kE1, p.m_stepE[0]);
      break;
    case L::kT1:
      if (p.m_stepTime[0] >= 0.0099f) val(LL::kT1, p.m_stepTime[0]);
      break;
    case L::kE2:
      if (p.m_stepTime[1] >= 0.0099f) val(LL::kE2, p.m_stepE[1]);
      break;
    case L::kT2:
      if (p.m_stepTime[1] >= 0.0099f) val(LL::kT2, p.m_stepTime[1]);
      break;
    case L::kE3: val(LL::kE3, p.m_stepE[2]); break;
    case L::kT3: val(LL::kT3, p.m_stepTime[2]); break;
    case L::kTeOn: val(LL::kTeOn, p.m_stepTime[0]); break;
    case L::kTeOff: val(LL::kTeOff, p.m_stepTime[1]); break;
    case L::kTSonic: val(LL::kTSonic, p.m_stepTime[2]); break;
    case L::kCleanE: val(LL::kCleanE, p.m_stepE[0]); break;
    case L::kCleanT: val(LL::kCleanT, p.m_stepTime[0]); break;
    case L::kCleanE1: val(LL::kCleanE1, p.m_stepE[0]); break;
    case L::kCleanT1: val(LL::kCleanT1, p.m_stepTime[0]); break;
    case L::kCleanE2: val(LL::kCleanE2, p.m_stepE[3]); break;
    case L::kCleanT2: val(LL::kCleanT2, p.m_stepTime[3]); break;
    case L::kPulseE1: val(LL::kPulseE1, p.m_stepE[1]); break;
    case L::kPulseT1: val(LL::kPulseT1, p.m_stepTime[1]); break;
    case L::kPulseE2: val(LL::kPulseE2, p.m_stepE[2]); break;
    case L::kPulseT2: val(LL::kPulseT2, p.m_stepTime[2]); break;
    case L::kPulseE3: val(LL::kPulseE3, p.m_stepE[4]); break;
    case L::kPulseT3: val(LL::kPulseT3, p.m_stepTime[4]); break;
    case L::kPulseE4: val(LL::kPulseE4, p.m_stepE[5]); break;
    case L::kPulseT4: val(LL::kPulseT4, p.m_stepTime[5]); break;
    // Labels count from one: k = 0 is step 1. The step current below reads the same m_stepE array,
    // which holds currents for techniques that list it that way.
    case L::kStepE: labelled(LL::kStepEn, kk + 1, p.m_stepE[kk]); break;
    case L::kStepTime: labelled(LL::kStepTn, kk + 1, p.m_stepTime[kk]); break;
    case L::kStepCurrent: labelled(LL::kStepIn, kk + 1, p.m_stepE[kk]); break;
    // The second block of six continues the numbering, so index 0 is labelled 7 and index 5 is
    // labelled 12.
    case L::kStepE2: labelled(LL::kStepEn, kk + 7, p.m_stepE2[kk]); break;
    case L::kStepTime2: labelled(LL::kStepTn, kk + 7, p.m_stepTime2[kk]); break;
    case L::kStepSampleWidth: labelled(LL::kSmplWidthN, kk + 1, p.m_stepRate[kk]); break;
    case L::kRdeRateIfOn:
      if (p.m_rdeOn && p.m_rotationRate >= 10) val(LL::kRdeRate, p.m_rotationRate);
      break;
    case L::kRdeRate: val(LL::kRdeRate, p.m_rotationRate); break;
    case L::kPreconditioning:
      if (p.m_precondOn)
        for (int j = 0; j < 3; ++j)
          if (p.precondT[j] > 0) {
            // The number follows the slot, not the count of lines written: if just the first and
            // third times are above zero, steps 1 and 3 are listed.
            labelled(LL::kPrecondEn, j + 1, p.precondE[j]);
            labelled(LL::kPrecondTn, j + 1, p.precondT[j]);
          }
      break;
    case L::kDepositionE:
      if (p.m_stripping && p.m_depositAtDepositionE && p.m_depTime >= 1e-6f) val(LL::kDepositionE, p.m_depE);
      break;
    // The charge line depends on the deposition time as well, so it is not written for a record
    // without a deposition step.
    case L::kDepositionTime:
      if (p.m_stripping && p.m_depTime >= 1e-6f) {
        val(LL::kDepositionTime, p.m_depTime);
        if (p.paramValue18 > 0) val(LL::kDepositionCharge, p.paramValue18);
      }
      break;
    case L::kSensitivity:
      if (p.m_autoSens) Line(Label(LL::kAutoSens));
      else val(LL::kSensitivity, p.m_sensitivity);
      break;
    // Indexes up to 11 list the current sensitivity. From 12 on the setting is a charge
    // sensitivity looked up in the table, so 13 gives 1e-7. Indexes above 15 are outside the table
    // and are given the value of its first entry.
    case L::kSensitivityOrCharge: {
      const std::int32_t s = p.m_sensIndex;
      if (s <= 11) {
        val(LL::kSensitivity, p.m_sensitivity);
      } else {
        static const float kCv[] = {1e-6f, 1e-7f, 1e-8f, 1e-9f};
        val(LL::kSensitivityCharge, s <= 15 ? kCv[s - 12] : 1e-6f);
      }
      break;
    }
    // Here k is an index that stands for a power of ten: 5 is listed as 1e-6.
    case L::kSensitivityByIndex:
      m_line.clear();
      m_line = Label(LL::kSensitivity);
      platform::AppendFormat(m_line, "1e-%d", k + 1);
      EmitLine();
      break;
    case L::kHighFrequency: val(LL::kHighFrequency, p.m_highFreq); break;
    case L::kLowFrequency: val(LL::kLowFrequency, p.m_lowFreq); break;
    // The explicit mode is tested first, and m_impFtMode decides just for mode values that match
    // none of the three constants.
    case L::kImpedanceMode: {
      const char* t = p.m_impMode == kImpModeFt              ? Label(LL::kImpFt)
                      : p.m_impMode == kImpModeSingleFreq    ? Label(LL::kImpSf)
                      : p.m_impMode == kImpModeGalvanostatic ? Label(LL::kImpGs)
                      : p.m_impFtMode                        ? Label(LL::kImpFt)
                                                             : Label(LL::kImpSf);
      Line(t);
      break;
    }
    case L::kMeasureTime:
      if (p.m_highFreq > 10) val(LL::kMeasTime, p.m_measTime);
      break;
    // A line for a frequency range appears when the scan overlaps that range. A scan from 100 down
    // to 0.5 Hz lists the cycles for 1 to 10 Hz and for 0.1 to 1 Hz, but not those for 0.01 to 0.1
    // Hz, because 0.5 is not below 0.1.
    case L::kCycles1To10Hz:
      if (p.m_lowFreq < 10 && p.m_highFreq > 1) val(LL::kCycles1To10Hz, p.m_impCycles[5]);
      break;
    case L::kCycles01To1Hz:
      if (p.m_lowFreq < 1 && p.m_highFreq > 0.1f) val(LL::kCycles01To1Hz, p.m_impCycles[6]);
      break;
    case L::kCycles001To01Hz:
      if (p.m_lowFreq < 0.1f && p.m_highFreq > 0.01f) val(LL::kCycles001To01Hz, p.m_impCycles[7]);
      break;
    case L::kCycles0001To001Hz:
      if (p.m_lowFreq < 0.01f && p.m_highFreq > 0.001f) val(LL::kCycles0001To001Hz, p.m_impCycles[8]);
      break;
    case L::kCycles00001To0001Hz:
      if (p.m_lowFreq < 0.001f) val(LL::kCycles00001To0001Hz, p.m_impCycles[9]);
      break;
    case L::kCycles000001To00001Hz:
      if (p.m_lowFreq < 0.0001f) val(LL::kCycles000001To00001Hz, p.m_impCycles[10]);
      break;
    case L::kProbeE: val(LL::kProbeE, p.m_probeE); break;
    case L::kProbeEOn: val(LL::kProbeEOn, p.m_probeE2); break;
    case L::kSubstrateE:
      if (p.m_e2On) val(LL::kSubtE, p.m_substrateE);
      break;
    case L::kSubstrateEOn:
      if (p.m_e2On) val(LL::kSubtEOn, p.m_substrateE2);
      break;
    case L::kXDistance: val(LL::kXDistance, p.m_xDist); break;
    case L::kYDistance: val(LL::kYDistance, p.m_yDist); break;
    case L::kIncrDistance: val(LL::kIncrDistance, p.m_incrDist); break;
    case L::kIncrTime: val(LL::kIncrTime, p.m_incrTime); break;
    case L::kMaxIncrement: val(LL::kMaxIncr, p.m_maxIncr); break;
    case L::kWithdrawDistance: val(LL::kWithdrawDist, p.m_withdrawDist); break;
    case L::kScanDirection:
      if (p.m_scanDirection >= 0 && p.m_scanDirection <= 2) {
        static const char* const kDir[] = {Label(LL::kScanDirectionX), Label(LL::kScanDirectionY),
                                           Label(LL::kScanDirectionZ)};
        Line(kDir[p.m_scanDirection]);
      }
      break;
    case L::kLongMove: Line(p.m_longAxisY == 0 ? Label(LL::kLongMoveX) : Label(LL::kLongMoveY)); break;
    // With automatic sensitivity at a scan rate of 0.01 or slower no sensitivity line is written.
    // The odd limit lets a stored 0.01 count as slow despite float rounding.
    case L::kSensitivityUnlessSlowAuto:
      if (p.m_scanRate > 0.0100001f || !p.m_autoSens) WriteParameterLine(L::kSensitivity);
      break;
    case L::kSegmentsIfMany:
      if (p.m_segments > 1.1f) WriteParameterLine(L::kSegmentCount);
      break;
    // This and the following model tests read the listing's own m_model, whereas the header prints
    // the model stored in the parameters. A caller that leaves m_model unset changes which lines
    // appear.
    case L::kSampleWidthUnlessModel29:
      if (!(m_model >= 2900 && m_model <= 2999)) WriteParameterLine(L::kSampleWidth);
      break;
    // The two model ranges do not overlap, so the current is listed at most once.
    case L::kCurrentOnStrippingModels:
      if (m_model >= 2300 && m_model <= 2398) WriteParameterLine(L::kCurrent);
      if (m_model >= 1700 && m_model <= 1798) WriteParameterLine(L::kCurrent);
      break;
    case L::kImpedanceModeUnlessModel2000:
      if (m_model != 2000) WriteParameterLine(L::kImpedanceMode);
      break;
    case L::kMeasureTimeOnModel2000:
      if (m_model == 2000) WriteParameterLine(L::kMeasureTime);
      break;
    case L::kCycles1To10HzOnModel2000:
      if (m_model == 2000) WriteParameterLine(L::kCycles1To10Hz);
      break;
    case L::kCycles000001To00001HzUnlessModel2000:
      if (m_model != 2000) WriteParameterLine(L::kCycles000001To00001Hz);
      break;
    case L::kFrequencyOnImpedanceScan:
      if (p.m_secmMode == kProbeScanImpedance) WriteParameterLine(L::kFrequency);
      break;
    case L::kAmplitudeOnImpedanceScan:
      if (p.m_secmMode == kProbeScanImpedance) WriteParameterLine(L::kAmplitude);
      break;
    case L::kSweepStepSegments: WriteSweepStepSegments(); break;
    case L::kStepList: WriteSteps(L::kStepE, false); break;
    case L::kStepList2:
      for (int j = 0; j < 6; ++j)
        if (p.m_stepTime2[j] > 0) WriteParameterLine(L::kStepE2, j), WriteParameterLine(L::kStepTime2, j);
      break;
    case L::kStepListWithSampleWidths: WriteSteps(L::kStepE, true); break;
    case L::kCurrentStepList: WriteSteps(L::kStepCurrent, false); break;
    case L::kSensitivityUnlessPotentialNoise:
      if (p.m_ecnMode != kNoisePotential) WriteParameterLine(L::kSensitivity);
      break;
    case L::kInterrogationRuns: WriteInterrogationRuns(); break;
  }
}

// Lists the steps whose time is above zero, with their slot numbers kept. Sample widths go with
// odd k, which are the steps labelled 2, 4 and 6.
void CListData::WriteSteps(ParamLine first, bool withSampleWidths) {
  for (int k = 0; k < 6; ++k)
    if (m_p.m_stepTime[k] > 0) {
      WriteParameterLine(first, k);
      WriteParameterLine(ParamLine::kStepTime, k);
      if (withSampleWidths && (k % 2) == 1) WriteParameterLine(ParamLine::kStepSampleWidth, k);
    }
}

// segmentRows holds running totals, so the rows of a segment are the difference from the entry
// before. Totals of 100, 103 and 250 give 100, 3 and 147 rows: segments 1 and 3 are listed, and
// segment 2 is passed over because it has no more than three rows.
void CListData::WriteSweepStepSegments() {
  const ExperimentParams& p = m_p;
  std::int32_t prev = 0;
  for (int j = 0; j < 12; ++j) {
    const std::int32_t rows = p.segmentRows[j] - (j ? prev : 0);
    // Must be updated before the skip below, otherwise the next difference would include the rows
    // of the skipped segment.
    prev = p.segmentRows[j];
    if (rows <= 3) continue;
    EmptyLine();
    ValueLine(LL::kSegment, static_cast<float>(j + 1));
    // Even j are sweeps and odd j are steps, and both use their own arrays with index 0 to 5: j =
    // 4 reads sweep entry 2, and j = 5 reads step entry 2. The sweep's start and end potentials
    // are kept in m_stepE2 and m_stepTime2.
    if ((j % 2) == 0) {
      ValueLine(LL::kInitE, p.m_stepE2[j / 2]);
      ValueLine(LL::kFinalE, p.m_stepTime2[j / 2]);
      ValueLine(LL::kScanRate, p.m_stepRate[j / 2]);
    } else {
      ValueLine(LL::kSweepStepE, p.m_stepE[(j - 1) / 2]);
      ValueLine(LL::kSweepStepTime, p.m_stepTime[(j - 1) / 2]);
    }
  }
  EmptyLine();
  ValueLine(LL::kSweepSmplInt, p.m_si);
  ValueLine(LL::kStepSmplInt, p.m_runTime);
}

// Lists two independent blocks, one for the substrate and one for the probe, each as a sweep for 0
// or a step for 1; another value leaves that block out. The substrate reads entry 0 of the shared
// arrays and the probe entry 1. The probe's segment count and quiet time come from m_impCycles[6]
// and m_runTime, fields that carry other values elsewhere.
void CListData::WriteInterrogationRuns() {
  const ExperimentParams& p = m_p;
  if (p.m_scanDirection == 0 || p.m_scanDirection == 1) {
    Line(p.m_scanDirection == 0 ? Label(LL::kSubstrateSweep) : Label(LL::kSubstrateStep));
    ValueLine(LL::kInitE, p.m_stepE2[0]);
    ValueLine(LL::kFinalE, p.m_stepTime2[0]);
    if (p.m_scanDirection == 0)
      ValueLine(LL::kScanRate, p.m_stepRate[0]), ValueLine(LL::kSmplInterval, p.m_dataInterval);
    else ValueLine(LL::kRunPulseWidth, p.m_pulseWidth), ValueLine(LL::kSmplInterval, p.m_stepTime[0]);
    ValueLine(LL::kSegment, p.m_segments);
    ValueLine(LL::kRunQuietTime, p.m_quietTime);
    WriteParameterLine(ParamLine::kSensitivityByIndex, p.m_sensIndex);
  }
  if (p.m_smplChannel == 0 || p.m_smplChannel == 1) {
    if (p.m_smplChannel == 0) Line(" "), Line(Label(LL::kProbeSweep));
    else Line(Label(LL::kProbeStep));
    ValueLine(LL::kInitE, p.m_stepE2[1]);
    ValueLine(LL::kFinalE, p.m_stepTime2[1]);
    if (p.m_smplChannel == 0) ValueLine(LL::kScanRate, p.m_stepRate[1]), ValueLine(LL::kSmplInterval, p.m_sampleWidth);
    else ValueLine(LL::kRunPulseWidth, p.m_pulseWidth2), ValueLine(LL::kSmplInterval, p.m_stepTime[1]);
    ValueLine(LL::kSegment, p.m_impCycles[6]);
    ValueLine(LL::kRunQuietTime, p.m_runTime);
    WriteParameterLine(ParamLine::kSensitivityByIndex, p.m_sens2Index);
  }
}

void CListData::WriteParameters() {
  const ExperimentParams& p = m_p;
  const std::int32_t t = p.m_technique;
  // These forms skip the whole section, including the resistances and the closing empty line. The
  // image forms below drop just the technique's own lines and still list the resistances.
  if (FileMode() && ((m_digiSimFormat && SweepRows(t)) || (m_threeColumnImpedance && ImpedanceRows(t)))) return;
  const bool imageOnly = FileMode() && (m_nanoscopeHeader || m_excel3DFormat) && ImageRows(t);
  if (!imageOnly)
    for (ParamLine line : Traits(t).parameterLines) WriteParameterLine(line);
  // A resistance of 1 ohm or less counts as no compensation. The uncompensated part is listed only
  // below a compensated value, not on its own.
  if (p.compensatedR > 1.0f) {
    m_line = Label(LL::kCompR);
    platform::AppendFormat(m_line, "%.1f", p.compensatedR);
    EmitLine();
    if (p.uncompensatedR > 1.0f) {
      m_line = Label(LL::kUcR);
      platform::AppendFormat(m_line, "%.1f", p.uncompensatedR);
      EmitLine();
    }
  }
  EmptyLine();
}

// ---------------------------------------------------------------- captions

std::string CListData::BuildColumnCaptions() const {
  const ExperimentParams& p = m_p;
  // The captions stay on one line even when the values are listed one below another, so the line
  // feed choice is replaced by a comma here.
  const std::string S = m_separator == kLinefeedSeparator ? ", " : SeparatorText(m_separator);
  const bool charge = m_listCharge != 0, second = p.m_secondChannel != 0, aux = p.m_auxRecord != 0;
  // These two exclude each other: a stored third array adds a resistance column to the frequency
  // column. The choices made here have to match the columns that WriteRow writes for the same
  // flags.
  const bool qcm = p.m_qcmOn && !p.m_thirdArrayStored, qcmR = p.m_qcmOn && p.m_thirdArrayStored;
  std::vector<const char*> c;
  // Each call replaces the whole list. In the cases below a later true condition therefore wins
  // over an earlier one, and the order of those tests is the precedence between second channel,
  // auxiliary record and microbalance.
  auto set = [&](std::initializer_list<const char*> l) { c.assign(l); };
  const char* const zi = "Z\"/ohm";
  std::string tail;  // appended after the captions (already joined)
  // Shared by the impedance techniques, which differ in their first column. Three columns drop
  // magnitude and phase, as WriteRow does under the same option.
  auto impedance = [&](const char* first) {
    if (m_threeColumnImpedance) set({first, "Z'/ohm", zi});
    else set({first, "Z'/ohm", zi, "Z/ohm", "Phase/deg"});
  };
  switch (Traits(p.m_technique).captions) {
    case ColumnCaptions::kSweep:
      if (charge) {
        set({"Potential/V", "Current/A", "Charge/C"});
        if (second) set({"Potential/V", "i1/A", "i2/A", "Q1/C"});
        if (aux) set({"Potential/V", "Current/A", "Voltage/V", "Charge/C"});
        if (qcm) set({"Potential/V", "Current/A", "Frequency/Hz", "Charge/C"});
        if (qcmR) set({"Potential/V", "Current/A", "Frequency/Hz", "Resistance/ohm", "Charge/C"});
      } else {
        set({"Potential/V", "Current/A"});
        if (second) set({"Potential/V", "i1/A", "i2/A"});
        if (aux) set({"Potential/V", "Current/A", "Voltage/V"});
        if (qcm) set({"Potential/V", "Current/A", "Frequency/Hz"});
        if (qcmR) set({"Potential/V", "Current/A", "Frequency/Hz", "Resistance/ohm"});
      }
      // Appended after the final set(), because set() would throw it away.
      if (m_listTime) c.push_back("Time/s");
      break;
    case ColumnCaptions::kTafel:
      set({"Potential/V", "Current/A", "log(i/A)"});
      if (m_listTime) c.push_back("Time/s");
      break;
    case ColumnCaptions::kStepCurrent:
      if (charge) {
        set({"Time/sec", "Current/A", "Charge/C"});
        if (second) set({"Time/sec", "i1/A", "i2/A", "Q1/C"});
        if (aux) set({"Time/sec", "i1/A", "Voltage/V", "Charge/C"});
        if (qcm) set({"Time/sec", "i1/A", "Charge/C", "Frequency/Hz", "Charge/C"});
        if (qcmR) set({"Time/sec", "i1/A", "Charge/C", "Frequency/Hz", "Resistance/ohm", "Charge/C"});
      } else {
        set({"Time/sec", "Current/A"});
        if (second) set({"Time/sec", "i1/A", "i2/A"});
        if (aux) set({"Time/sec", "i1/A", "Voltage/V"});
        if (qcm) set({"Time/sec", "i1/A", "Charge/C", "Frequency/Hz"});
        if (qcmR) set({"Time/sec", "i1/A", "Charge/C", "Frequency/Hz", "Resistance/ohm"});
      }
      break;
    case ColumnCaptions::kCharge: set({"Time/sec", "Charge/C"}); break;
    case ColumnCaptions::kSquareWave:
      set({"Potential/V", "Diff(i/A)", "For(i/A)", "Rev(i/A)"});
      if (second) set({"Potential/V", "i1/A", "i2/A"});
      break;
    case ColumnCaptions::kAcCurrent:
      set({"Potential/V", "Total(i/A)", "In-phase(i/A)", "Out-of-phase(i/A)"});
      if (qcm) c.push_back("QCM/Hz");
      if (qcmR) c.push_back("QCM/Hz"), c.push_back("QCM Res/ohm");
      // This caption is kept apart from the list, which holds pointers to constant texts, while
      // one of the choices needs a formatted number: a phase of 45 with the comma separator adds
      // ", 45.0_deg(i/A)". The tail brings its own leading separator.
      switch (p.m_segmentDisplay) {
        case kAcDisplayPhaseSelective: tail = S, platform::AppendFormat(tail, "%.1f_deg(i/A)", p.m_phase); break;
        case kAcDisplayPhase: tail = S + "Phase(deg)"; break;
        case kAcDisplayCapacitance: tail = S + "Capacitance(F)"; break;
        case kAcDisplayResistance: tail = S + "Resistance(Ohm)"; break;
        default: break;
      }
      break;
    case ColumnCaptions::kCurrentTime:
      if (charge) {
        set({"Time/sec", "Current/A", "Charge/C"});
        if (second) set({"Time/sec", "i1/A", "i2/A", "Q1/C"});
        if (aux) set({"Time/sec", "i1/A", "Voltage/V", "Q1/C"});
        if (qcm) set({"Time/sec", "i1/A", "Frequency/Hz", "Charge/C"});
        if (qcmR) set({"Time/sec", "i1/A", "Frequency/Hz", "Resistance/ohm", "Charge/C"});
      } else {
        set({"Time/sec", "Current/A"});
        if (second) set({"Time/sec", "i1/A", "i2/A"});
        if (aux) set({"Time/sec", "i1/A", "Voltage/V"});
        if (qcm) set({"Time/sec", "i1/A", "Frequency/Hz"});
        if (qcmR) set({"Time/sec", "i1/A", "Frequency/Hz", "Resistance/ohm"});
      }
      break;
    case ColumnCaptions::kElectrolysis: set({"Time/sec", "Charge/C", "Current/A"}); break;
    case ColumnCaptions::kImpedanceFrequency: impedance("Freq/Hz"); break;
    case ColumnCaptions::kImpedanceTime: impedance("time/s"); break;
    case ColumnCaptions::kImpedancePotential: impedance("Potential/V"); break;
    case ColumnCaptions::kChronopotentiometry:
      if (m_batteryTestCp) {
        set({"Time/sec", "Potential/V", "Step", "Cycle", "Current/A", "ChargeCapacity(Ah)", "DischargeCapacity(Ah)",
             "ChargeEnergy(Wh)", "DischargeEnergy(Wh)", "dV/dt(V/s)"});
        break;
      }
      set({"Time/sec", "Potential/V"});
      if (aux) set({"Time/sec", "Potential/V", "Voltage/V"});
      if (second) set({"Time/sec", "Potential/V", "Current/A"});
      if (qcm) set({"Time/sec", "Potential/V", "Charge/C", "Frequency/Hz"});
      if (qcmR) set({"Time/sec", "Potential/V", "Charge/C", "Frequency/Hz", "Resistance/ohm"});
      break;
    case ColumnCaptions::kPotentialTime:
      set({"Time/sec", "Potential/V"});
      if (qcm) set({"Time/sec", "Potential/V", "Frequency/Hz"});
      if (qcmR) set({"Time/sec", "Potential/V", "Frequency/Hz", "Resistance/ohm"});
      break;
    case ColumnCaptions::kDifferentialPulseAmperometry:
      if (p.m_dpaSecondTrace) set({"Time/s", "Diff(i/A)", "For(i/A)", "Rev(i/A)"});
      else set({"Time/sec", "Current/A"});
      if (second) set({"Time/sec", "i1/A", "i2/A"});
      break;
    case ColumnCaptions::kTriplePulse:
      if (p.m_incrE == 0) set({"Time/sec", "Current/A"});
      else set({"Potential/V", "Current/A"});
      break;
    case ColumnCaptions::kDoubleDifferentialPulse:
      if (p.m_extendedTraces) set({"Time/s", "i1/A", "i2/A", "i3/A", "i4/A"});
      else set({"Time/sec", "i1/A", "i2/A"});
      break;
    case ColumnCaptions::kProbeApproach: set({"Distance/um, Current/A"}); break;
    case ColumnCaptions::kProbeScan:
      switch (p.m_secmMode) {
        case kProbeScanCurrent: set({"Distance/um", "Current/A"}); break;
        case kProbeScanPotential: set({"Distance/um", "Potential/V"}); break;
        case kProbeScanHeight: set({"Distance/um", "Height/um"}); break;
        case kProbeScanImpedance: impedance("time/s"); break;
        default: break;
      }
      break;
    case ColumnCaptions::kSweepStep:
      if (charge) {
        set({"Potential/V", "i/A  or  Time/sec", "i/A", "Charge/C"});
        if (aux) set({"Potential/V", "Current/A", "Voltage/V__or__Time/sec", "Current/A", "Voltage/V", "Charge/C"});
        if (second) set({"Potential/V", "i1/A", "i2/A__or__Time/sec", "i1/A", "i2/A", "Q1/C"});
      } else {
        set({"Potential/V", "i/A__or__Time/sec", "i/A"});
        if (aux) set({"Potential/V", "Current/A", "Voltage/V__or__Time/sec", "Current/A", "Voltage/V"});
        if (second) set({"Potential/V", "i1/A", "i2/A__or__Time/sec", "i1/A", "i2/A"});
      }
      break;
    case ColumnCaptions::kQcm:
      if (qcm) set({"Time/sec", "dF/Hz"});
      if (qcmR) set({"Time/sec", "dF/Hz", "dR/ohm"});
      break;
    // The same three entries of m_stepRate decide in WriteRow which currents are written, so
    // captions and columns stay in line as long as both places are changed together.
    case ColumnCaptions::kSpecialSteps:
      set({"Time/sec"});
      if (p.m_stepRate[1] > 0) c.push_back("i1/A");
      if (p.m_stepRate[3] > 0) c.push_back("i2/A");
      if (p.m_stepRate[5] > 0) c.push_back("i3/A");
      break;
    case ColumnCaptions::kPulsedCurrentTime:
      set({"Time/sec", "Current/A"});
      if (second) set({"Time/sec", "i1/A", "i2/A"});
      if (aux) set({"Time/sec", "i1/A", "Voltage/V"});
      if (qcm) set({"Time/sec", "i1/A", "Charge/C", "Frequency/Hz"});
      if (qcmR) set({"Time/sec", "i1/A", "Charge/C", "Frequency/Hz", "Resistance/ohm"});
      break;
    case ColumnCaptions::kSurfacePattern: set({"X/um", "Y/um", "On/Off"}); break;
    case ColumnCaptions::kSonic: set({"Time/sec", "Potential/V"}); break;
    case ColumnCaptions::kNoise:
      if (p.m_ecnMode == kNoiseCurrent) set({"Time/sec", "Current/A"});
      if (p.m_ecnMode == kNoisePotential) set({"Time/sec", "Voltage/V"});
      if (p.m_ecnMode == kNoiseCurrentPotential) set({"Time/sec", "Current/A", "Voltage/V"});
      break;
    case ColumnCaptions::kInterrogation:
      if (p.m_scanDirection == 0) set({"Potential/V", "i/A"});
      if (p.m_scanDirection == 1) set({"Time/sec", "i/A"});
      break;
    case ColumnCaptions::kLvdt: set({"Time/s", "Distance/um", "Voltage/V"}); break;
    case ColumnCaptions::kZProbe: set({"Time/s", "Distance/um", "Current/V"}); break;
    case ColumnCaptions::kPotentialCurrent:
      set({"Potential/V", "Current/A"});
      if (second) set({"Potential/V", "i1/A", "i2/A"});
      if (aux) set({"Potential/V", "Current/A", "Voltage/V"});
      if (qcm) set({"Potential/V", "Current/A", "Charge/C", "Frequency/Hz"});
      if (qcmR) set({"Potential/V", "Current/A", "Charge/C", "Frequency/Hz", "Resistance/ohm"});
      if (m_listTime) c.push_back("Time/s");
      break;
  }
  std::string line;
  for (std::size_t k = 0; k < c.size(); ++k) {
    if (k) line += S;
    line += c[k];
  }
  return line + tail;
}

// ---------------------------------------------------------------- data table

void CListData::ChargeTerms(std::int32_t i, float& charge, float& time, ChargeKind kind, bool advCharge, bool advTime) {
  // Adds the contribution of the points up to row i to the running totals, with y times the time
  // per point as charge. For sweeps that time is the potential step over the scan rate: 0.001 V at
  // 0.1 V/s is 0.01 s. The two switches let a caller advance charge and time separately.
  const ExperimentParams& p = m_p;
  // Rows left out by the point interval still count. With an interval of 5, row 0 adds point 0 and
  // row 5 adds points 1 to 5, so a point enters the sum once. This relies on rows being listed in
  // steps of m_pointInterval from 0.
  const std::int32_t from = i < m_pointInterval ? i : i - m_pointInterval + 1;
  for (std::int32_t k = from; k <= i; ++k) {
    const float y = m_y[static_cast<std::size_t>(k)];
    if (kind == ChargeKind::kSweep) {
      if (advCharge) charge += y * p.m_si / p.m_scanRate;
      if (advTime) time += p.m_si / p.m_scanRate;
    } else if (kind == ChargeKind::kTime) {
      if (advCharge) charge += y * p.m_si;
    } else if (advCharge) {
      // Odd segments are sweeps with their own scan rate, and even ones are steps sampled every
      // m_runTime. Segment 3 uses rate entry 1. The index is held within 0 to 5, and
      // m_currentSegment must already be that of row i, which WriteDataTable keeps up to date.
      if (m_currentSegment % 2 == 1) {
        const int s = std::min(5, std::max(0, (m_currentSegment - 1) / 2));
        charge += y * p.m_si / p.m_stepRate[s];
      } else {
        charge += y * p.m_runTime;
      }
    }
  }
}

void CListData::WriteRow(std::int32_t i, float& charge, float& time) {
  const ExperimentParams& p = m_p;
  // Further traces follow the first one in y as blocks of N points: the second value of row u is
  // at N + u, the third at 2N + u. N is the clipped point count, so it must be the count the
  // blocks were stored with for these to line up.
  const std::size_t N = static_cast<std::size_t>(m_pointCount), u = static_cast<std::size_t>(i);
  const int E = m_sigFigures - 1;
  const float* x = m_x.data();
  const float* y = m_y.data();
  const float* z = m_z.data();
  // Block offsets can run past the arrays when a flag promises a trace that the data set is too
  // small for; such values are listed as 0. The plain x[u] and y[u] need no test, because the
  // caller keeps i below the capacity.
  auto Y = [&](std::size_t idx) { return idx < capacity_ ? y[idx] : 0.0f; };
  auto Z = [&](std::size_t idx) { return idx < capacity_ ? z[idx] : 0.0f; };
  m_line.clear();
  const bool e1 = p.m_e1On != 0;
  const ListingRows rows = Traits(p.m_technique).listingRows;
  switch (rows) {
    case ListingRows::kSweep:
      // Steps finer than 1 mV need a fourth decimal to keep neighbouring potentials apart.
      AddValue(FormatFixed(x[u], p.m_si <= 0.000999f ? 4 : 3), true);
      if (e1) AddValue(FormatExponent(y[u], E));
      if (p.m_secondChannel || p.m_auxRecord) AddValue(FormatExponent(Y(N + u), E));
      if (p.m_qcmOn) AddValue(FormatExponent(Y(N + u), E));
      if (p.m_thirdArrayStored) AddValue(FormatFixed(z[u], 1));
      if ((m_listCharge || m_chargeReset) && e1) {
        ChargeTerms(i, charge, time, ChargeKind::kSweep, true, false);
        AddValue(FormatExponent(charge, E));
      }
      // Charge and time are advanced by separate calls with one switch each, so listing both
      // columns does not count the points twice.
      if (m_listTime) {
        ChargeTerms(i, charge, time, ChargeKind::kSweep, false, true);
        AddValue(FormatExponent(time, E));
      }
      break;
    case ListingRows::kPulse:
      AddValue(FormatFixed(x[u], 3), true);
      if (e1) AddValue(FormatExponent(y[u], E));
      if (p.m_secondChannel) AddValue(FormatExponent(Y(N + u), E));
      break;
    case ListingRows::kTafel:
      AddValue(FormatFixed(x[u], 3), true);
      AddValue(FormatExponent(y[u], E));
      // Zero current has no logarithm and is replaced by 1e-20, which is listed as about -20. The
      // sign is dropped first, since cathodic and anodic branches share the column.
      AddValue(FormatExponent(std::log10(y[u] == 0 ? 1e-20f : std::fabs(y[u])), E));
      if (m_listTime) {
        ChargeTerms(i, charge, time, ChargeKind::kSweep, false, true);
        AddValue(FormatExponent(time, E));
      }
      break;
    case ListingRows::kSquareWave:
      AddValue(FormatFixed(x[u], 3), true);
      if (p.m_secondChannel) {
        AddValue(FormatExponent(y[u], E));
        // The second channel sits in the fourth block, because the first three hold the
        // difference, forward and reverse currents.
        AddValue(FormatExponent(Y(3 * N + u), E));
      } else if (e1) {
        AddValue(FormatExponent(y[u], E));
        AddValue(FormatExponent(Y(N + u), E));
        AddValue(FormatExponent(Y(2 * N + u), E));
      }
      break;
    case ListingRows::kAcCurrent: {
      AddValue(FormatFixed(x[u], 3), true);
      AddValue(FormatExponent(y[u], E));
      AddValue(FormatExponent(Y(N + u), E));
      AddValue(FormatExponent(Y(2 * N + u), E));
      if (p.m_qcmOn) AddValue(FormatExponent(Y(3 * N + u), E));
      if (p.m_thirdArrayStored) AddValue(FormatFixed(z[u], 1));
      // pp and q are the in-phase and out-of-phase currents, m their squared magnitude and th the
      // angle between them. With pp = 3 and q = 4, m is 25 and the magnitude 5; the
      // phase-selective current at a phase of 0 is then 5 * cos(th) = 3.
      const float pp = Y(N + u), q = Y(2 * N + u), m = pp * pp + q * q, th = std::atan2(q, pp);
      const float pi = 3.1415927f, A = p.m_amplitude, f = p.m_freq;
      float d = 0;
      bool have = true;
      switch (p.m_segmentDisplay) {
        case kAcDisplayPhaseSelective: d = std::cos(th - p.m_phase / 180 * pi) * std::sqrt(m); break;
        case kAcDisplayPhase: d = -th * 180 / pi; break;
        case kAcDisplayCapacitance: d = (m / (q == 0 ? 1e-20f : q)) / (2 * A * 0.63662f * pi * f); break;
        case kAcDisplayResistance: d = (A * 0.63662f) / (m / pp); break;
        // A display mode without a derived value adds no column, just as the captions add no tail
        // for it.
        default: have = false; break;
      }
      if (have) {
        AddValue(FormatExponent(d, E));
        // The derived value goes over the total current in the listing's own copy of the data, so
        // this has to stay after y[u] has been written to the line.
        m_y[u] = d;
      }
      break;
    }
    case ListingRows::kCurrentTime:
      AddValue(FormatExponent(x[u], E), true);
      if (e1) AddValue(FormatExponent(y[u], E));
      if (p.m_secondChannel || p.m_auxRecord) AddValue(FormatExponent(Y(N + u), E));
      if (p.m_qcmOn) AddValue(FormatExponent(Y(N + u), E));
      if (p.m_thirdArrayStored) AddValue(FormatFixed(z[u], 1));
      if (m_listCharge && e1) {
        ChargeTerms(i, charge, time, ChargeKind::kTime, true, false);
        AddValue(FormatExponent(charge, E));
      }
      break;
    case ListingRows::kElectrolysis:
      AddValue(FormatFixed(x[u], 3), true);
      AddValue(FormatExponent(y[u], E));
      AddValue(FormatExponent(Y(N + u), E));
      break;
    case ListingRows::kImpedanceFrequency:
    case ListingRows::kImpedance:
    case ListingRows::kProbeScan:
      // Probe scans other than the impedance kind have no real and imaginary parts and are listed
      // in the general form at the end of the switch.
      if (rows == ListingRows::kProbeScan && p.m_secmMode != kProbeScanImpedance) goto generalRows;
      AddValue(FormatExponent(x[u], E), true);
      AddValue(FormatExponent(y[u], E));
      AddValue(FormatExponent(Y(N + u), E));
      // Magnitude and phase are computed from the two parts: 3 and 4 give 5 and 53.1 degrees.
      // atan2 keeps the quadrant when the real part is negative or zero.
      if (!m_threeColumnImpedance) {
        const float a = y[u], b = Y(N + u);
        AddValue(FormatExponent(std::sqrt(a * a + b * b), E));
        AddValue(FormatFixed(std::atan2(b, a) * 180 / 3.1415927f, 1));
      }
      break;
    case ListingRows::kDifferentialPulseAmperometry:
      AddValue(FormatFixed(x[u], 3), true);
      if (p.m_secondChannel) {
        AddValue(FormatExponent(y[u], E));
        AddValue(FormatExponent(Y(N + u), E));
      } else if (!p.m_dpaSecondTrace) {
        AddValue(FormatExponent(y[u], E));
      } else {
        AddValue(FormatExponent(y[u] - Y(N + u), E));  // forward - reverse, as the view plots it
        AddValue(FormatExponent(y[u], E));
        AddValue(FormatExponent(Y(N + u), E));
      }
      break;
    // With extended traces four blocks are listed after the time. Otherwise the row falls through
    // to the common time form, where rows still tells the technique apart for the charge column.
    case ListingRows::kDoubleDifferentialPulse:
      if (p.m_extendedTraces) {
        AddValue(FormatFixed(x[u], 3), true);
        for (std::size_t c = 0; c < 4; ++c) AddValue(FormatExponent(Y(c * N + u), E));
        break;
      }
      [[fallthrough]];
    case ListingRows::kTimeSeries:
    case ListingRows::kStepCurrent:
    case ListingRows::kChronopotentiometry:
    case ListingRows::kSweepStep: {
      const bool sweepStep = rows == ListingRows::kSweepStep;
      AddValue(FormatExponent(x[u], E), true);
      if (e1) AddValue(FormatExponent(y[u], E));
      if (p.m_secondChannel || p.m_auxRecord) AddValue(FormatExponent(Y(N + u), E));
      // Set once the microbalance branch has added this row to the charge. The charge columns
      // below then reuse the total, as a second call would add the same points again.
      bool advanced = false;
      if (p.m_qcmOn) {
        ChargeTerms(i, charge, time, sweepStep ? ChargeKind::kSweepStep : ChargeKind::kTime, true, false);
        advanced = true;
        AddValue(FormatExponent(charge, E));
        AddValue(FormatExponent(Y(N + u), E));
      }
      // Chronopotentiometry keeps its resistance in the second block of z, the other techniques of
      // this group in the first.
      if (p.m_thirdArrayStored) AddValue(FormatFixed(rows == ListingRows::kChronopotentiometry ? Z(N + u) : z[u], 1));
      if ((rows == ListingRows::kStepCurrent || rows == ListingRows::kDoubleDifferentialPulse) && m_listCharge) {
        if (!advanced) ChargeTerms(i, charge, time, ChargeKind::kTime, true, false);
        AddValue(FormatExponent(charge, E));
      }
      if (sweepStep && m_listCharge) {
        if (!advanced) ChargeTerms(i, charge, time, ChargeKind::kSweepStep, true, false);
        AddValue(FormatExponent(charge, E));
      }
      break;
    }
    case ListingRows::kOpenCircuit:
      AddValue(FormatExponent(x[u], E), true);
      if (e1) AddValue(FormatExponent(y[u], E));
      if (p.m_secondChannel || p.m_auxRecord) AddValue(FormatExponent(Y(N + u), E));
      if (p.m_qcmOn) AddValue(FormatExponent(Y(N + u), E));
      if (p.m_thirdArrayStored) AddValue(FormatFixed(z[u], 1));
      break;
    case ListingRows::kQcm:
      AddValue(FormatFixed(x[u], 3), true);
      AddValue(FormatFixed(y[u], 2));
      if (p.m_thirdArrayStored) AddValue(FormatFixed(z[u], 1));
      break;
    case ListingRows::kSpecialSteps:
      AddValue(FormatFixed(x[u], 3), true);
      AppendValueSeparator();
      // A current that is left out does not move the others: the second is read at N + u and the
      // third at 2N + u whether or not the first is listed.
      if (p.m_stepRate[1] > 0) m_line += FormatExponent(y[u], E), AppendValueSeparator();
      if (p.m_stepRate[3] > 0) m_line += FormatExponent(Y(N + u), E), AppendValueSeparator();
      if (p.m_stepRate[5] > 0) m_line += FormatExponent(Y(2 * N + u), E), AppendValueSeparator();
      break;
    case ListingRows::kNoise:
      AddValue(FormatExponent(x[u], E), true);
      AddValue(FormatExponent(y[u], E));
      if (p.m_ecnMode == kNoiseCurrentPotential) AddValue(FormatExponent(Y(N + u), E));
      break;
    case ListingRows::kDistance:
      AddValue(FormatFixed(x[u], 3), true);
      AddValue(FormatFixed(y[u], 1));
      AddValue(FormatFixed(Y(N + u), 6));
      AppendValueSeparator();
      break;
    case ListingRows::kPotentialSeries:
    case ListingRows::kImage:
    case ListingRows::kInterrogation:
    case ListingRows::kFtAc:
    generalRows:
      AddValue(FormatFixed(x[u], 3), true);
      if (e1) AddValue(FormatExponent(y[u], E));
      // One extra column serves the second channel, the auxiliary record and the microbalance,
      // since all three are read from the same second block of y. Several flags together still
      // give one column.
      if (p.m_secondChannel || p.m_auxRecord || p.m_qcmOn) AddValue(FormatExponent(Y(N + u), E));
      if (p.m_thirdArrayStored) AddValue(FormatFixed(z[u], 1));
      break;
  }
  EmitLine();
}

// Writes an optional preamble with captions and the first segment heading, then the rows with
// later headings in between, and last the extra tables some techniques have. Image data, Fourier
// spectra and battery tests branch off to their own layouts and return early.
void CListData::WriteDataTable() {
  ExperimentParams& p = m_p;
  const std::int32_t t = p.m_technique;
  const ListingRows rows = Traits(t).listingRows;
  // A sweep reversed during its run is listed whole: its segments do not follow from the parameters.
  const SegmentMarks marks = ScanReversedData(p) ? SegmentMarks::kNone : Traits(t).segmentMarks;
  if (m_x.empty()) return;
  // The counts come from files: never list beyond the arrays.
  const std::int32_t cap = static_cast<std::int32_t>(std::min<std::size_t>(capacity_, 0x7fffffff));
  std::int32_t N = std::max(0, std::min(m_pointCount, cap));
  // The clipped count is stored back because WriteRow and the extra tables compute their block
  // offsets from m_pointCount.
  m_pointCount = N;
  // An interval of 0 would keep the row loops at the same point forever.
  if (m_pointInterval < 1) m_pointInterval = 1;
  // Zero figures would become -1 decimals, which FormatExponent treats as 9.
  if (m_sigFigures < 1) m_sigFigures = 1;
  // Decides whether the table gets captions and segment handling or consists of bare rows. It is
  // off when no other section was chosen, and for the three-column impedance file.
  const bool pre = (m_showHeader || m_showParameters || m_showResults) &&
                   !(FileMode() && m_threeColumnImpedance && ImpedanceRows(t));
  const bool digiSim = FileMode() && m_digiSimFormat && SweepRows(t);
  std::int32_t segment = 1;
  float firstSeg = 0;
  m_currentSegment = 1;
  if (pre) {
    if (digiSim) {
      Line("source program: DIGISIM WINDOWS");
      Line("program version: 3.05");
      Line("file type: CV");
      EmptyLine();
      Line("experimental parameters:");
      m_line.clear(), platform::AppendFormat(m_line, "Estart (V): %.3f", p.m_initE), EmitLine();
      // Polarity 0 starts towards the low potential, so that is where the sweep turns, and it ends
      // at the high one; polarity 1 is the reverse. Any other value writes neither line.
      if (p.m_initPolarity == 0 || p.m_initPolarity == 1) {
        const float sw = p.m_initPolarity == 0 ? p.m_lowE : p.m_highE, en = p.m_initPolarity == 0 ? p.m_highE : p.m_lowE;
        m_line.clear(), platform::AppendFormat(m_line, "Eswitch (V): %.3f", sw), EmitLine();
        m_line.clear(), platform::AppendFormat(m_line, "Eend (V): %.3f", en), EmitLine();
      }
      m_line.clear(), platform::AppendFormat(m_line, "v (V/s): %.3e", p.m_scanRate);
      {
        // TrimExponent edits a character array in place, so the line is copied out and back. The
        // label contains no 'e', which lets the search find the exponent: 1.000e-01 becomes
        // 1.000e-1.
        char b[64];
        std::snprintf(b, sizeof b, "%s", m_line.c_str());
        TrimExponent(b);
        m_line = b;
      }
      EmitLine();
      Line("temperature (K): 298.2");
      Line("Ru (Ohms): 0");
      Line("Cdl (F): 0");
      // Two segments make one cycle and a left-over segment is dropped: 5 segments are listed as 2
      // cycles.
      m_line.clear(), platform::AppendFormat(m_line, "cycles: %d", ClampToInt32(p.m_segments) / 2), EmitLine();
      EmptyLine();
      Line("experimental CV curve:");
      m_line.clear(), platform::AppendFormat(m_line, "number of E(V), I(A) couples: %d", N), EmitLine();
    }
    if (rows == ListingRows::kImage) {
      WriteSecmTables();
      return;
    }
    if (!digiSim) {
      m_line = BuildColumnCaptions();
      EmitLine();
      EmptyLine();
    }
    switch (marks) {
      case SegmentMarks::kSweepSegments:
        // The number of points up to the first turn. Starting at 0.5 V towards 0 V in steps of
        // 0.001 V gives 500.1; the added 0.1 keeps a quotient just under 500 from being cut to
        // 499. It is needed even without headings, since the charge reset uses the same segment
        // ends.
        firstSeg = p.m_initPolarity == 0 ? (p.m_initE - p.m_lowE) / p.m_si + 0.1f : (p.m_highE - p.m_initE) / p.m_si + 0.1f;
        if (m_segmentSeparator && !m_digiSimFormat) Line("Segment 1:");
        break;
      case SegmentMarks::kSteps:
        if (m_segmentSeparator) Line("Step 1:");
        break;
      case SegmentMarks::kSweepStepSegments:
        // The same limit as in WriteSweepStepSegments: a segment of three rows or fewer counts as
        // unused.
        if (p.segmentRows[1] - p.segmentRows[0] > 3 && m_segmentSeparator) Line("Segment 1:");
        break;
      case SegmentMarks::kNone: break;
    }
    if (rows == ListingRows::kInterrogation) Line("Substrate:");
  }
  // A spectrum has its own columns for every technique, and it returns before segment headings and
  // extra tables, which describe points of the original run.
  if (p.m_procFourierSpectra) {
    // The magnitude is followed by the imaginary part (y[N+i]) and the real part (y[2N+i]).
    const bool parts = p.m_ftPartsStored && p.m_overlayIndex == 0 && N <= CDataProc::kSpectrumPartsMax &&
                       3 * static_cast<std::size_t>(N) <= capacity_;
    m_line = "FT Components";
    AppendValueSeparator(), m_line += "FT Coefficients";
    if (parts) {
      AppendValueSeparator(), m_line += "Real";
      AppendValueSeparator(), m_line += "Imaginary";
      AppendValueSeparator(), m_line += "Phase";
    }
    EmitLine();
    EmptyLine();
    const int E = m_sigFigures - 1;
    for (std::int32_t i = 0; i < N; i += m_pointInterval) {
      const std::size_t u = static_cast<std::size_t>(i), n = static_cast<std::size_t>(N);
      m_line.clear();
      AddValue(FormatFixed(m_x[u], 3), true);
      AddValue(FormatExponent(m_y[u], E));
      if (parts) {
        // The listing puts the real part first although it is stored last, so the block offsets
        // are not in column order.
        const float re = m_y[2 * n + u], im = m_y[n + u];
        AddValue(FormatExponent(re, E));
        AddValue(FormatExponent(im, E));
        AddValue(FormatFixed(std::atan2(im, re) * 180 / 3.1415927f, 1));
      }
      EmitLine();
    }
    return;
  }
  if (rows == ListingRows::kChronopotentiometry && m_batteryTestCp) {
    WriteBatteryTest(N);
    return;
  }
  // Running totals of the whole table. WriteRow advances them through references, and a charge
  // reset below sets just the charge back to zero.
  float charge = 0, time = 0;
  for (std::int32_t i = 0; i < N; i += m_pointInterval) {
    if (digiSim) {
      m_line.clear();
      // The sign is always written for the current, and the first 'e' in the line belongs to its
      // exponent, so the whole line can go through TrimExponent.
      platform::AppendFormat(m_line, "%.3f, %+.3e", m_x[static_cast<std::size_t>(i)], m_y[static_cast<std::size_t>(i)]);
      char b[96];
      std::snprintf(b, sizeof b, "%s", m_line.c_str());
      TrimExponent(b);
      m_line = b;
      EmitLine();
    } else {
      WriteRow(i, charge, time);
    }
    // Everything below belongs to headings and segment counting, which also drives the charge
    // reset, so bare rows do neither.
    if (!pre) continue;
    const std::int32_t pi = m_pointInterval;
    if (marks == SegmentMarks::kSweepSegments && !(FileMode() && m_digiSimFormat)) {
      // Later segments span the full range between the limits. With limits of 0 and 0.5 V, steps
      // of 0.001 V and 500.1 points in the first segment, segment 2 ends at 500 + 500.1 + 0.001,
      // cut to 1000.
      const std::int32_t end = segment == 1 ? static_cast<std::int32_t>(firstSeg)
                                            : static_cast<std::int32_t>((segment - 1) * (p.m_highE - p.m_lowE) / p.m_si + firstSeg + 0.001f);
      // Picks the last listed row before the segment's end whatever the interval: with an end of
      // 500 and an interval of 5 that is row 495. The last test holds back a heading close to the
      // end of the data, where no rows worth a segment would follow.
      if (i >= end - pi && i < end && i < N - 2 - pi) {
        ++segment;
        if (m_chargeReset) charge = 0;
        if (m_segmentSeparator) {
          EmptyLine();
          m_line.clear(), platform::AppendFormat(m_line, "Segment %d:", segment), EmitLine();
        }
      }
    } else if (marks == SegmentMarks::kSteps) {
      // The small addition keeps a count such as 2.9999 from being cut to 2.
      const std::int32_t steps = ClampToInt32(p.m_segments + 0.001f);
      for (std::int32_t s = 1; s < steps && s < 64; ++s) {
        // Computed in 64 bits because the points per step come from the record and the product
        // could pass the 32-bit range. With 100 points per step, "Step 2:" follows row 99.
        const std::int64_t at = static_cast<std::int64_t>(p.m_pointsPerStep) * s;
        if (i >= at - pi && i < at && m_segmentSeparator) {
          EmptyLine();
          m_line.clear(), platform::AppendFormat(m_line, "Step %d:", s + 1), EmitLine();
        }
      }
    } else if (marks == SegmentMarks::kSweepStepSegments) {
      // Running row totals again. m_currentSegment is moved on even if headings are off, because
      // ChargeTerms picks the scan rate or step interval by it.
      const std::int32_t* r = p.segmentRows;
      if (i == r[0] - 1 && r[0] > 3) {
        m_currentSegment = 2;
        if (m_segmentSeparator) EmptyLine(), Line("Segment 2:");
      }
      // Entry k closes segment k + 1 and opens k + 2: with r[0] = 100 and r[1] = 300, row 299
      // leads to segment 3. A closing segment of three rows or fewer starts no new one.
      for (int k = 1; k <= 11; ++k)
        if (i >= r[k] - pi && i < r[k] && r[k] - r[k - 1] > 3 && i < N - 1 - pi) {
          m_currentSegment = k + 2;
          if (m_segmentSeparator) {
            EmptyLine();
            m_line.clear(), platform::AppendFormat(m_line, "Segment %d:", k + 2), EmitLine();
          }
        }
    }
  }
  // These tables take their data from behind the N listed points, so they come after the main loop
  // and use the clipped count.
  if (rows == ListingRows::kChronopotentiometry && !m_batteryTestCp && p.m_extraDataOn) WriteHoldTable();
  if (rows == ListingRows::kImpedanceFrequency && p.m_sourceFit) WriteFittingData();
  if (rows == ListingRows::kInterrogation) WriteProbeCurve(N, pre);
  if (rows == ListingRows::kFtAc) WriteHarmonicTables(N);
}

void CListData::WriteHoldTable() {
  const ExperimentParams& p = m_p;
  // Turns the two hold times into numbers of samples, with 0.1 added against rounding: 2 s at 0.1
  // s per sample gives 20. If both are zero there was no hold, and nothing is written.
  const int hi = ClampToInt32(p.m_stepTime[2] / p.m_si + 0.1f), lo = ClampToInt32(p.m_stepTime[3] / p.m_si + 0.1f);
  if (hi == 0 && lo == 0) return;
  EmptyLine();
  Line("Hold Time/sec, Current/A");
  float hold = 0;
  const std::size_t n = static_cast<std::size_t>(m_pointCount);
  // The hold currents follow the main points directly in y. The count of extra points comes from
  // the record, so a negative one is taken as 0 and the capacity ends the loop as well.
  for (std::size_t k = n; k < n + static_cast<std::size_t>(std::max(0, m_extraPointCount)) && k < capacity_; ++k) {
    // Time is advanced before the row is written, so the first hold sample is listed at one
    // interval and not at 0.
    hold += p.m_si;
    m_line.clear();
    AddValue(FormatFixed(hold, 3), true);
    AddValue(FormatExponent(m_y[k], 3));
    AppendValueSeparator();
    EmitLine();
  }
}

// The fitted curve lies in the third and fourth blocks: frequency in x at 2n + i, the real part in
// y at 2n + i and the imaginary part at 3n + i. The columns are the same as for the measured
// impedance, including the three-column option.
void CListData::WriteFittingData() {
  Line("Fitting data: ");
  const std::size_t n = static_cast<std::size_t>(m_pointCount);
  // The fourth block has to fit completely; otherwise the heading stands alone.
  if (4 * n > capacity_) return;
  const int E = m_sigFigures - 1;
  for (std::size_t i = 0; i < n; i += static_cast<std::size_t>(m_pointInterval)) {
    const float a = m_y[2 * n + i], b = m_y[3 * n + i];
    m_line.clear();
    AddValue(FormatExponent(m_x[2 * n + i], E), true);
    AddValue(FormatExponent(a, E));
    AddValue(FormatExponent(b, E));
    if (!m_threeColumnImpedance) {
      AddValue(FormatExponent(std::sqrt(a * a + b * b), E));
      AddValue(FormatFixed(std::atan2(b, a) * 180 / 3.1415927f, 1));
    }
    EmitLine();
  }
}

// ---------------------------------------------------------------- dialogs

namespace {
// The text control must remain last in the list, because the read-only setting below is applied to
// the last control.
platform::DialogTemplate DataListTemplate() {
  platform::DialogTemplate t;
  t.id = 162;
  t.caption = "Data List";
  t.size = {439, 339};
  t.controls = {{1, platform::ControlKind::Button, "OK", {}, {}, false, true},
                {CDataListDialog::kIdText, platform::ControlKind::MultiEdit, ""}};
  t.controls.back().readOnly = true;
  return t;
}
// Shares the controls with the data list, which is why CListRep fills its text through
// CDataListDialog::kIdText.
platform::DialogTemplate ReportTemplate() {
  platform::DialogTemplate t = DataListTemplate();
  t.id = 384;
  t.caption = "Analytical Report";
  return t;
}
platform::DialogTemplate InfoTemplate() {
  platform::DialogTemplate t;
  t.id = 145;
  t.caption = "Data Information";
  using K = platform::ControlKind;
  using D = CDataInfo;
  const struct {
    int id;
    const char* label;
  } kEdits[] = {{D::kIdFileName, "Filename:"},
                {D::kIdSource, "Source:"},
                {D::kIdModel, "Model:"},
                {D::kIdDate, "Date:"},
                {D::kIdTime, "Time:"},
                {D::kIdRomVersion, "ROM Vers:"},
                {D::kIdProgramVersion, "Prog Vers:"},
                {D::kIdSerial, "Serial #: "},
                {D::kIdHeader, "Header:"},
                {D::kIdNote, "Note:"}};
  // Every edit field is preceded by its caption. The captions share the id -1, as nothing has to
  // address them later.
  for (const auto& e : kEdits) {
    t.controls.push_back({-1, K::Static, e.label});
    t.controls.push_back({e.id, K::Edit, ""});
  }
  t.controls.push_back({-1, K::Static, "Data Proc Performed:"});
  platform::ControlTemplate list{D::kIdProcessing, K::List, ""};
  // Several operations can apply to one data set, and ShowProcessing marks them all at once by
  // selecting their entries.
  list.multiSelect = true;
  t.controls.push_back(list);
  t.controls.push_back({280, K::Check, "Erase Note After Run"});
  t.controls.push_back({1, K::Button, "OK", {}, {}, false, true});
  t.controls.push_back({9, K::Button, "Help"});
  return t;
}
}  // namespace

CDataListDialog::CDataListDialog() : platform::Dialog(DataListTemplate()) {}
// m_text has to be filled before DoModal, as CListData::ShowDialog does. It already has "\r\n"
// line ends and is passed on unchanged.
bool CDataListDialog::OnInitDialog() {
  SetText(kIdText, m_text);
  return true;
}

CListRep::CListRep() : platform::Dialog(ReportTemplate()) {}
bool CListRep::OnInitDialog() {
  std::string s;
  s.reserve(m_text.size() + m_text.size() / 16);
  // This text is expected with bare line feeds, which are widened to "\r\n" for the control. Text
  // that already has "\r\n" would get a second carriage return. The reservation allows for one
  // line feed in 16 characters; beyond that the string grows.
  for (char c : m_text) {
    if (c == '\n') s += '\r';
    s += c;
  }
  SetText(CDataListDialog::kIdText, s);
  return true;
}

// Clicking an entry would change the selection, so both notifications put it back to the stored
// flags. The list thus serves as a display and not as an input.
CDataInfo::CDataInfo() : platform::Dialog(InfoTemplate()) {
  On(
      kIdProcessing, [this] { ShowProcessing(); }, Notify::SelChange);
  On(
      kIdProcessing, [this] { ShowProcessing(); }, Notify::DoubleClick);
}

// The entries are experiment, internal dummy, simulation and fit. Later tests overrule earlier
// ones: with entries 0, 1 and 3 set the result is Exp_Fit. With nothing set the text is empty.
std::string CDataInfo::SourceText(const std::int32_t s[4]) {
  std::string r;
  if (s[0]) r = "Experiment";
  if (s[0] && s[1]) r = "Int Dummy";
  if (s[2]) r = "Simulation";
  if (s[0] && s[3]) r = "Exp_Fit";
  if (s[2] && s[3]) r = "Sim_Fit";
  return r;
}

// Expects year, month and day in the first three entries: {2020, 3, 5} gives 5-Mar-2020. The month
// is checked before it is used as an index.
std::string CDataInfo::DateText(const std::int32_t d[6]) {
  static const char* const kM[] = {"-Jan-", "-Feb-", "-Mar-", "-Apr-", "-May-", "-Jun-",
                                   "-Jul-", "-Aug-", "-Sep-", "-Oct-", "-Nov-", "-Dec-"};
  std::string r = platform::Format("%i", d[2]);
  if (d[1] >= 1 && d[1] <= 12) r += kM[d[1] - 1];
  r += platform::Format("%d", d[0]);
  return r;
}

bool CDataInfo::OnInitDialog() {
  SetText(kIdFileName, m_fileName);
  SetText(kIdSource, SourceText(m_source));
  SetText(kIdModel, platform::Format("QEV%d%s", m_model, ModelSuffixLetter(m_modelSuffix)));
  SetText(kIdDate, DateText(m_date));
  SetText(kIdTime, platform::Format("%2.2d : %2.2d : %2.2d", m_date[3], m_date[4], m_date[5]));
  // Versions are stored as hundredths, so 1234 is shown as 12.34. Values at or below the limit
  // leave the field blank; the program version follows the same scheme with a higher limit.
  SetText(kIdRomVersion, m_romVersion > 200 ? platform::Format("%.2f", m_romVersion / 100.0) : std::string());
  SetText(kIdProgramVersion,
          m_programVersion > 1000 ? platform::Format("%.2f", m_programVersion / 100.0) : std::string());
  SetText(kIdSerial, m_instrumentId);
  SetText(kIdHeader, m_header);
  SetText(kIdNote, m_note);
  ResetContent(kIdProcessing);
  // The position in this list is the entry number that ShowProcessing uses, so adding or moving a
  // text means changing kFlagOfEntry and its loop count too.
  for (const char* s : {"Smoothing", "1st Derivative", "2nd Derivative", "3rd Derivative", "4th Derivative",
                        "5th Derivative", "Integration", "Semi-Derivative", "Semi-Integral", "Interpolation",
                        "Baseline Correction", "Data Point Removing", "Data Point Modifying", "Bkgnd Subtraction",
                        "Signal Averaging", "X Math Operation", "Y Math Operation", "Fourier Spectra"})
    AddString(kIdProcessing, s);
  // Comes after the strings are added, since the selection refers to them by position.
  ShowProcessing();
  return true;
}

void CDataInfo::ShowProcessing() {
  // List entries in the order above; the flags keep the data file's order.
  static const int kFlagOfEntry[18] = {0, 1, 2, 3, 4, 5, 6, 8, 7, 9, 10, 11, 12, 13, 14, 16, 17, 15};
  if (!HasControl(kIdProcessing)) return;
  platform::ControlState& c = Control(kIdProcessing);
  // The selection is rebuilt from nothing, so entries the user has clicked disappear unless their
  // flag is set. Entries are added in ascending order.
  c.selected.clear();
  for (int e = 0; e < 18; ++e)
    if (m_processing[kFlagOfEntry[e]]) c.selected.push_back(e);
}
