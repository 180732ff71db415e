// The Analysis menu's dialogs and their files, checked against values the tests compute.
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/doccmds.h"
#include "app/filepeaks.h"
#include "app/reportdlgs.h"
#include "dataproc/analysisdlgs.h"
#include "platform/paths.h"
#include "proc_fixture.h"
#include "support/file_bytes.h"
#include "support/own_run_control.h"

using platform::Dialog;

// Globals that the plot commands leave behind; they are read after the dialog has closed.
// g_calibResult is checked after a calibration plot and after a standard addition plot alike, so a
// test must run its own plot before reading it.
extern float g_calibResult, g_stdAddResultA, g_stdAddResultB, g_stdAddResultC;

namespace {

// std::stod throws on text that does not start with a number, so a blank result field fails the
// test instead of passing for 0.
double Num(Dialog& d, int id) { return std::stod(d.GetText(id)); }

// Standards on peak height = 2 x concentration + 1.
void EnterStandards(Dialog& d, std::initializer_list<std::pair<const char*, const char*>> rows) {
  // Only the rows given are written, from the first one down. Later rows keep their old text, so a
  // second call with fewer rows leaves the tail of the first in place;
  // CalibrationCountsStandardsUpToTheFirstEmptyRow depends on that.
  int k = 0;
  for (auto [c, h] : rows) {
    d.SetText(CCalib::kIdConc[k], c);
    d.SetText(CCalib::kIdHeight[k], h);
    ++k;
  }
}

}  // namespace

// Each message name of the two point dialogs against its number and text, typed from their
// message tables (the shared file messages worded by each file kind).
TEST(AnalysisMessages, EveryNameStandsForItsNumberAndText) {
  // A using-declaration in a struct makes the inherited ErrorText a public name, so the test can
  // ask for a message without opening the dialog.
  struct Calib : CCalib {
    using CCalib::ErrorText;
  };
  struct Stdadd : CStdadd {
    using CStdadd::ErrorText;
  };
  const Calib calib;
  const Stdadd stdadd;
  struct Row {
    int name, number;
    std::string calib, stdadd;
  };
  // An empty calib text is an expectation too: numbers 4 and 5 concern the unknown's height and
  // the slope of a standard addition, and the calibration dialog must give no text for them.
  const Row kRows[] = {
      {CPointsDialog::kMsgTooFewPoints, 3, "At least 3 data points for calibration curve.",
       "At least 2 data points for standard addition."},
      {CPointsDialog::kMsgZeroUnknown, 4, "", "Unknown peak height can not be zero."},
      {CPointsDialog::kMsgSlope, 5, "", "Slope should be greater than zero."},
      {CAnalysisFileDialog::kMsgNotThisKind, 7, "Not a calib data file.", "Not a standard addition data file."},
      {CAnalysisFileDialog::kMsgExtension, 8, "File must have a .cal extension.", "File must have a .sa extension."},
  };
  for (const Row& r : kRows) {
    // The number is typed by hand, so renumbering a message constant fails here even when its
    // texts move along with it.
    EXPECT_EQ(r.name, r.number) << r.stdadd;
    EXPECT_EQ(calib.ErrorText(r.name), r.calib) << r.number;
    EXPECT_EQ(stdadd.ErrorText(r.name), r.stdadd) << r.number;
  }
}

// ------------------------------------------------------------------ analysis files

TEST(AnalysisFile, TextRecordsAreUtf16BehindTheirByteCount) {
  // Made without an argument, an AnalysisTransfer collects bytes; made from bytes, it hands them
  // back. The same Text call serves both directions and takes its string by reference, hence the
  // named variables instead of literals.
  AnalysisTransfer w;
  std::string abc = "abc", empty, accented = "µA";
  w.Text(abc);
  w.Text(empty);
  w.Text(accented);
  // Counts are four bytes, low byte first, and give bytes, not characters; no terminator follows a
  // text. "abc" takes 4 + 6, the empty text 4 and "µA" 4 + 4 (two UTF-16 units, though three bytes
  // in UTF-8), 22 in all. The length must be passed to std::string because the literal contains
  // zero bytes.
  EXPECT_EQ(w.Bytes(), std::string("\x06\0\0\0a\0b\0c\0\0\0\0\0\x04\0\0\0\xB5\0A\0", 22));
  // A text longer than 255 characters keeps its first 255.
  AnalysisTransfer w2;
  // 255 characters make a count of 510 bytes, the largest a reader accepts; writing all 300 would
  // produce a record that cannot be read back.
  std::string longText(300, 'x');
  w2.Text(longText);
  AnalysisTransfer r(w2.Bytes());
  std::string back;
  r.Text(back);
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(back, std::string(255, 'x'));
}

// TransferPointsFile is run in both directions over the same record, so a field written in one
// order and read in another shows up as a difference. The second half checks that a reader turns
// down a bad file by its return value.
TEST(AnalysisFile, CalibrationFileRoundTripsAndDamagedFilesAreRefusedWhole) {
  PointsFile f;
  f.version = 2;
  // Multiples of 0.5 and small whole numbers are exact in a float, which is why the values read
  // back can be compared with EXPECT_EQ.
  for (int k = 0; k < 10; ++k) f.x[k] = 0.5f * k, f.y[k] = 3.0f + k;
  f.xTitle = "Conc", f.xUnit = "mM", f.yTitle = "Peak", f.yUnit = "µA", f.header = "Lead", f.note = "";
  AnalysisTransfer w;
  ASSERT_TRUE(TransferPointsFile(w, AnalysisKind::Calibration, f));
  // The fixed part is 8 + 10 x 4 = 48 bytes, then 10 x 8 = 80 for the pairs and 5 x 4 = 20 for the
  // floats, 148 in all. The six texts and five empty reserved ones add 76, so this file has 224
  // bytes.
  const std::string bytes = w.Bytes();
  // Layout: header, 2 x 5 reserved integers, ten pairs at 48, 5 reserved floats at 128, texts at 148.
  ASSERT_EQ(bytes.size(), 148u + (4 + 8) + (4 + 4) + (4 + 8) + (4 + 4) + (4 + 8) + 4 + 5 * 4);
  // The type word 100 (0x64) marks a calibration file, and the version follows as the second word,
  // both low byte first.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x64\0\0\0\x02\0\0\0", 8));
  float x1 = 0;
  // The second pair starts at 48 + 8 = 56, since x and y of a pair lie side by side. memcpy reads
  // the float without asking for an aligned address.
  std::memcpy(&x1, bytes.data() + 56, 4);
  EXPECT_EQ(x1, 0.5f);

  PointsFile g;
  AnalysisTransfer r(bytes);
  ASSERT_TRUE(TransferPointsFile(r, AnalysisKind::Calibration, g));
  EXPECT_EQ(g.version, 2u);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(g.x[k], f.x[k]);
    EXPECT_EQ(g.y[k], f.y[k]);
  }
  EXPECT_EQ(g.yUnit, "µA");
  EXPECT_EQ(g.header, "Lead");

  // Every shorter file ends inside a field; a count past 510, or another type word, is refused.
  for (size_t n = 0; n < bytes.size(); ++n) {
    // A fresh target for each length keeps values read from one prefix out of the next. The
    // lengths run from 0 to 223, so the cuts fall in the header, the numbers, the text counts and
    // the text bodies, and in the reserved texts at the very end.
    PointsFile h;
    AnalysisTransfer t(bytes.substr(0, n));
    ASSERT_FALSE(TransferPointsFile(t, AnalysisKind::Calibration, h)) << n;
  }
  std::string big = bytes;
  // Offset 148 is the byte count of the first text. FF 01 reads as 255 + 1 x 256 = 511, one more
  // than 255 characters can take.
  big[148] = '\xFF', big[149] = '\x01';  // 511 bytes
  std::string other = bytes;
  other[0] = 101;
  for (const std::string* b : {&big, &other}) {
    PointsFile h;
    AnalysisTransfer t(*b);
    EXPECT_FALSE(TransferPointsFile(t, AnalysisKind::Calibration, h));
  }
}

// ------------------------------------------------------------------ calibration curve

TEST_F(ProcTest, CalibrationLineThroughKnownStandards) {
  // A script is queued before the command that opens the dialog, because the host runs it while
  // the dialog is open; the expectations inside it are therefore checked during
  // OnAnalysisCalibrationCurve.
  host_->boxes.clear();
  Script([](Dialog& d) {
    EnterStandards(d, {{"1", "3"}, {"2", "5"}, {"4", "9"}});
    d.SetText(CCalib::kIdUnknownHeight, "7");
    // The three standards lie exactly on height = 2 x concentration + 1, so the correlation is 1
    // and the unknown of height 7 comes out at (7 - 1) / 2 = 3.
    d.Command(CCalib::kIdCalculate);
    EXPECT_NEAR(Num(d, CCalib::kIdSlope), 2.0, 1e-5);
    EXPECT_NEAR(Num(d, CCalib::kIdIntercept), 1.0, 1e-5);
    EXPECT_NEAR(Num(d, CCalib::kIdCorrelation), 1.0, 1e-5);
    EXPECT_NEAR(Num(d, CCalib::kIdUnknownConc), 3.0, 1e-5);
    // An unknown of height 0 has no concentration.
    d.SetText(CCalib::kIdUnknownHeight, "0");
    // Putting 0 through the line would give (0 - 1) / 2 = -0.5; the dialog is expected to show 0
    // instead, without a message.
    d.Command(CCalib::kIdCalculate);
    EXPECT_EQ(Num(d, CCalib::kIdUnknownConc), 0.0);
    // Calculating again brings the result back to 3, the value the second opening looks for. The
    // script then ends without Cancel, because cancelling would discard the entries that the next
    // dialog must find.
    d.SetText(CCalib::kIdUnknownHeight, "7");
    d.Command(CCalib::kIdCalculate);
  });
  D().OnAnalysisCalibrationCurve();
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  // The entries are kept for the next opening (and shared by every document).
  TestDoc other;
  Script([](Dialog& d) {
    // The second dialog belongs to another document, so finding the third standard here shows that
    // the entries are not held by the document that took them.
    EXPECT_EQ(Num(d, CCalib::kIdConc[2]), 4.0);
    EXPECT_NEAR(Num(d, CCalib::kIdUnknownConc), 3.0, 1e-5);
    d.Command(platform::kIdcCancel);
  });
  other.OnAnalysisCalibrationCurve();
}

// A row ends the count when both its fields are 0. In the first attempt the third row does so, and
// the filled fourth row is not reached. In the second attempt a concentration of 0 with a height
// of 0.05 still counts as a standard.
TEST_F(ProcTest, CalibrationCountsStandardsUpToTheFirstEmptyRow) {
  host_->boxes.clear();
  // Standards 1, 2 and 4 filled, 3 empty: two points, refused.
  Script([](Dialog& d) {
    EnterStandards(d, {{"1", "3"}, {"2", "5"}, {"0", "0"}, {"4", "9"}});
    d.Command(CCalib::kIdCalculate);
    // The cast is valid because the calibration command opens a CCalib; a script that runs for
    // another dialog must not use it.
    EXPECT_EQ(static_cast<CCalib&>(d).m_count, 2);
    // A blank (concentration 0 with a height) counts.
    EnterStandards(d, {{"0", "0.05"}, {"1", "2.05"}, {"2", "4.05"}});
    d.Command(CCalib::kIdCalculate);
    EXPECT_EQ(static_cast<CCalib&>(d).m_count, 4);  // the fourth row still holds 4, 9
    d.Command(platform::kIdcCancel);
  });
  D().OnAnalysisCalibrationCurve();
  // One box for two calculations: the first has two points and is refused, the second has four and
  // passes in silence.
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->boxes[0].spec.text, "At least 3 data points for calibration curve.");
  EXPECT_EQ(host_->boxes[0].spec.caption, "Calibration Curve Error");
}

TEST_F(ProcTest, CalibrationPlotShowsThePointsAndTheirLine) {
  Script([](Dialog& d) {
    EnterStandards(d, {{"1", "3"}, {"2", "5"}, {"4", "9"}});
    d.SetText(CCalib::kIdUnknownHeight, "7");
    d.SetText(CCalib::kIdXTitle, "Concentration");
    d.SetText(CCalib::kIdYUnit, "uA");
    // Calculate is not pressed first. Plot has to do the fit itself, as the result of 3 in
    // g_calibResult shows afterwards.
    d.Command(CCalib::kIdPlot);
  });
  D().OnAnalysisCalibrationCurve();
  EXPECT_EQ(D().m_calibPlot, 1);
  EXPECT_EQ(D().m_xyPlot, 1);
  EXPECT_EQ(D().m_xyLinearFit, 1);
  // The range end is the number of standards, so the last one sits at index 2.
  EXPECT_EQ(D().m_plotRangeEnd, 3);
  EXPECT_EQ(D().m_dataX[2], 4.0f);
  EXPECT_EQ(D().m_dataY[2], 9.0f);
  EXPECT_EQ(D().PlotTexts().xTitle, "Concentration");
  EXPECT_EQ(D().PlotTexts().yUnit, "uA");
  EXPECT_NEAR(g_calibResult, 3.0f, 1e-5);
  // Three standards of one concentration cannot be plotted.
  Script([](Dialog& d) {
    // With equal concentrations the spread in x is 0 and a least-squares slope would divide by it,
    // so the plot is refused with a message.
    EnterStandards(d, {{"2", "3"}, {"2", "5"}, {"2", "9"}});
    d.Command(CCalib::kIdPlot);
  });
  D().OnAnalysisCalibrationCurve();
  EXPECT_EQ(host_->LastBoxText(), "Plot will not work if all the X points are equal.");
  // Plot arrays shorter than the standards (memory was short when the document was made).
  const std::int32_t length = g_maxPoints;
  // The limit applies while the next document is built and goes back to 0 right after, so later
  // documents get arrays of full length. g_maxPoints is restored as well: the report tests size
  // their files by it and write up to 1800 points, which would run past a shortened buffer.
  CEcDoc::s_allocLimit = 4;
  TestDoc small;
  CEcDoc::s_allocLimit = 0;
  g_maxPoints = length;  // the short document set the length for the process
  host_->boxes.clear();
  Script([](Dialog& d) {
    // Five standards are needed here, one more than the limit of 4; four would not show that the
    // length is checked before the points are copied.
    EnterStandards(d, {{"1", "3"}, {"2", "5"}, {"3", "7"}, {"4", "9"}, {"5", "11"}});
    d.Command(CCalib::kIdPlot);
  });
  small.OnAnalysisCalibrationCurve();
  EXPECT_EQ(host_->LastBoxText(), "Not enough memory for this operation.");
  EXPECT_EQ(small.m_calibPlot, 0);
}

TEST_F(ProcTest, CalibrationFileSaveAndRead) {
  // The name is given without an extension on purpose, so the file is looked for below under the
  // name with .cal added.
  const std::string results = home_.path("results");
  Script([&](Dialog& d) {
    EnterStandards(d, {{"1", "3"}, {"2", "5"}, {"4", "9"}});
    d.SetText(CCalib::kIdHeader, "Cadmium");
    // No extension: .cal is added. A .txt name is refused and nothing is written.
    host_->fileAnswers.push_back({results});
    // Save asks for a name through the host, so the answer has to be queued before the command. It
    // writes at once: the file stays although the dialog is cancelled afterwards.
    d.Command(CCalib::kIdSave);
    host_->fileAnswers.push_back({home_.path("results.txt")});
    d.Command(CCalib::kIdSave);
    d.Command(platform::kIdcCancel);
  });
  D().OnAnalysisCalibrationCurve();
  EXPECT_EQ(host_->LastBoxText(), "File must have a .cal extension.");
  EXPECT_FALSE(platform::FileExists(home_.path("results.txt")));
  const std::string saved = ReadAll(results + ".cal");
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(host_->fileDialogs.back().filters.at(0).pattern, "*.cal");

  // Damaged copies and files of another kind leave the dialog as it was.
  WriteAll(home_.path("short.cal"), saved.substr(0, saved.size() - 3));
  // Three causes lead to the same message. short.cal ends three bytes early, typed.cal has the
  // right extension but another type word, and other.sa holds good calibration bytes under the
  // wrong extension.
  std::string sa = saved;
  sa[0] = 101;
  WriteAll(home_.path("typed.cal"), sa);
  WriteAll(home_.path("other.sa"), saved);
  // Saving over a longer file leaves no tail of it behind.
  WriteAll(home_.path("over.cal"), saved + std::string(100, 'z'));
  WriteAll(home_.path("upper.CAL"), saved);
  host_->boxes.clear();
  Script([&](Dialog& d) {
    for (const char* name : {"short.cal", "typed.cal", "other.sa"}) {
      host_->fileAnswers.push_back({home_.path(name)});
      d.Command(CCalib::kIdRead);
      EXPECT_EQ(host_->LastBoxText(), "Not a calib data file.") << name;
      // The header was empty when the dialog opened. "Cadmium" appearing here would mean that a
      // refused file had been partly taken over.
      EXPECT_EQ(d.GetText(CCalib::kIdHeader), "") << name;
    }
    host_->fileAnswers.push_back({home_.path("upper.CAL")});  // the extension in any case
    d.Command(CCalib::kIdRead);
    EXPECT_EQ(d.GetText(CCalib::kIdHeader), "Cadmium");
    EXPECT_EQ(Num(d, CCalib::kIdHeight[2]), 9.0);
    // The dialog now holds what was read from upper.CAL, so this save must reproduce the first
    // file byte for byte. Any of the 100 extra bytes left in over.cal would make the comparison
    // below fail.
    host_->fileAnswers.push_back({home_.path("over.cal")});
    d.Command(CCalib::kIdSave);
    d.Command(platform::kIdcCancel);
  });
  // Cancel above kept nothing, so the dialog opens empty.
  D().OnAnalysisCalibrationCurve();
  EXPECT_EQ(ReadAll(home_.path("over.cal")), saved);
}

// ------------------------------------------------------------------ standard addition

namespace {

// The least-squares slope and correlation of the points and a thousand copies of the
// unknown's point, in double.
std::pair<double, double> PulledFit(std::vector<std::pair<double, double>> pts) {
  // A copy, not a reference: push_back may move the vector's storage, and a reference to the first
  // element would then dangle.
  const auto unknown = pts.front();
  // The weight of 1001 equal points draws the line almost exactly through the unknown. For (0,2),
  // (1,4), (2,7) the slope falls from the plain 2.5 to about 2.4001; a line forced through (0,2)
  // has (1 x 2 + 2 x 5) / (1 + 4) = 2.4.
  for (int k = 0; k < 1000; ++k) pts.push_back(unknown);
  double mx = 0, my = 0;
  for (auto [x, y] : pts) mx += x, my += y;
  mx /= static_cast<double>(pts.size()), my /= static_cast<double>(pts.size());
  // The sums are taken about the means, so the means need a pass of their own first. Points that
  // all share one x or one y would make a divisor 0; callers must pass points that vary in both.
  double sxy = 0, sxx = 0, syy = 0;
  for (auto [x, y] : pts) sxy += (x - mx) * (y - my), sxx += (x - mx) * (x - mx), syy += (y - my) * (y - my);
  return {sxy / sxx, sxy / std::sqrt(sxx * syy)};
}

void EnterAdditions(Dialog& d, const char* unknown, std::initializer_list<std::pair<const char*, const char*>> rows) {
  // The unknown has its own field and is the point at added concentration 0. The rows start with
  // the first addition, so row k of the dialog is point k + 1 of the fit.
  d.SetText(CStdadd::kIdUnknownHeight, unknown);
  int k = 0;
  for (auto [c, h] : rows) {
    d.SetText(CStdadd::kIdConc[k], c);
    d.SetText(CStdadd::kIdHeight[k], h);
    ++k;
  }
}

}  // namespace

TEST_F(ProcTest, StandardAdditionConcentrationFromTheLineThroughTheUnknown) {
  struct Case {
    const char* name;
    std::initializer_list<std::pair<const char*, const char*>> additions;
    double slope, conc;
    int count;
    // Points that lie exactly on a rising line have correlation 1, so a case states another value
    // only when its points scatter.
    double correlation = 1.0;
  };
  // The expected values come from the same weighting and not from the ideal 2.4, because the two
  // slopes differ by about 0.00012 and the comparison below allows 0.0001.
  const auto [pulled, pulledR] = PulledFit({{0, 2}, {1, 4}, {2, 7}});
  EXPECT_NEAR(pulled, 2.4, 0.01);  // the slope of a line forced through (0, 2), not 2.5
  // The concentration is the unknown's height over the slope: 2 / 2 = 1 for points on the line,
  // and about 2 / 2.4 = 0.83 for the scattered ones. The count includes the unknown, so one
  // addition gives 2. In the case with an empty second row, the row with height 50 must not touch
  // the fit.
  const Case cases[] = {
      {"one addition", {{"1", "4"}}, 2.0, 1.0, 2},
      {"on a line", {{"1", "4"}, {"2", "6"}}, 2.0, 1.0, 3},
      {"off the line", {{"1", "4"}, {"2", "7"}}, pulled, 2.0 / pulled, 3, pulledR},
      {"second row empty", {{"1", "4"}, {"0", "0"}, {"3", "50"}}, 2.0, 1.0, 2},
      {"four additions", {{"0.5", "3"}, {"1", "4"}, {"1.5", "5"}, {"2", "6"}}, 2.0, 1.0, 5},
  };
  host_->boxes.clear();
  for (const Case& c : cases) {
    Script([&](Dialog& d) {
      EnterAdditions(d, "2", c.additions);
      d.Command(CStdadd::kIdCalculate);
      EXPECT_EQ(static_cast<CStdadd&>(d).m_count, c.count) << c.name;
      EXPECT_NEAR(Num(d, CStdadd::kIdSlope), c.slope, 1e-4) << c.name;
      EXPECT_NEAR(Num(d, CStdadd::kIdUnknownConc), c.conc, 1e-4) << c.name;
      EXPECT_NEAR(Num(d, CStdadd::kIdCorrelation), c.correlation, 1e-4) << c.name;
      // Cancelling keeps the entries of one case out of the next. EnterAdditions does not clear
      // rows it is not given, so kept rows would otherwise join a shorter case.
      d.Command(platform::kIdcCancel);
    });
    D().OnAnalysisStandardAddition();
  }
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
}

TEST_F(ProcTest, StandardAdditionRefusesWhatGivesNoConcentration) {
  struct Case {
    const char* name;
    const char* unknown;
    std::initializer_list<std::pair<const char*, const char*>> additions;
    const char* box;
  };
  // With one addition the slope is the change in height over the concentration: from 2 to 1.5 at
  // concentration 1 is -0.5. A height of 3 at concentration 0 makes the row count as filled, but
  // it stands at the same x as the unknown, so no slope exists and the slope message covers it
  // too.
  const Case cases[] = {
      {"no unknown", "0", {{"1", "4"}}, "Unknown peak height can not be zero."},
      {"no addition", "2", {}, "At least 2 data points for standard addition."},
      {"lower after the addition", "2", {{"1", "1.5"}}, "Slope should be greater than zero."},
      {"height without concentration", "2", {{"0", "3"}}, "Slope should be greater than zero."},
      {"falling line", "2", {{"1", "1.5"}, {"2", "1"}}, "Slope should be greater than zero."},
  };
  for (const Case& c : cases) {
    host_->boxes.clear();
    Script([&](Dialog& d) {
      EnterAdditions(d, c.unknown, c.additions);
      d.Command(CStdadd::kIdCalculate);
      EXPECT_EQ(Num(d, CStdadd::kIdUnknownConc), 0.0) << c.name;
      d.Command(CStdadd::kIdPlot);  // refused too: the dialog stays open
      d.Command(platform::kIdcCancel);
    });
    D().OnAnalysisStandardAddition();
    // Two boxes, one from Calculate and one from Plot, show that Plot makes the checks itself and
    // does not rely on an earlier calculation.
    ASSERT_EQ(host_->boxes.size(), 2u) << c.name;
    EXPECT_EQ(host_->boxes[0].spec.text, c.box) << c.name;
    EXPECT_EQ(host_->boxes[0].spec.caption, "Standard Addition Error");
    EXPECT_EQ(D().m_stdAddPlot, 0);
  }
}

TEST_F(ProcTest, StandardAdditionPlotStartsAtMinusTheConcentration) {
  Script([](Dialog& d) {
    EnterAdditions(d, "2", {{"1", "4"}, {"2", "6"}});
    d.SetText(CStdadd::kIdXTitle, "Added");
    d.Command(CStdadd::kIdPlot);
  });
  D().OnAnalysisStandardAddition();
  EXPECT_EQ(D().m_stdAddPlot, 1);
  EXPECT_EQ(D().m_xyPlot, 1);
  EXPECT_EQ(D().m_calibPlot, 0);
  // Three points for two additions: the unknown is plotted as point 0, at concentration 0 and
  // height 2.
  EXPECT_EQ(D().m_plotRangeEnd, 3);
  EXPECT_EQ(D().m_dataX[0], 0.0f);
  EXPECT_EQ(D().m_dataY[0], 2.0f);
  EXPECT_EQ(D().m_dataX[2], 2.0f);
  EXPECT_EQ(D().PlotTexts().xTitle, "Added");
  EXPECT_NEAR(g_calibResult, 1.0f, 1e-4);
  EXPECT_NEAR(g_stdAddResultA, 2.0f, 1e-4);
  EXPECT_EQ(g_stdAddResultB, 2.0f);
  EXPECT_NEAR(g_stdAddResultC, 1.0f, 1e-4);
  // The fitted line is height = 2 x added + 2 and reaches 0 at -1, minus the unknown's
  // concentration. The range has to be widened to that point, although the smallest x in the data
  // is 0.
  D().ComputePlotRange(0, 3);
  EXPECT_NEAR(D().m_plotXMin, -1.0f, 1e-4);
  EXPECT_EQ(D().m_plotYMin, 0.0f);
  // The entries are kept for the next opening, the calibration's apart.
  Script([](Dialog& d) {
    // Index 1 is the second addition, of height 6. The calibration dialog opened afterwards must
    // show 0 in the field of the same index, since the two dialogs keep separate entries.
    EXPECT_EQ(Num(d, CStdadd::kIdHeight[1]), 6.0);
    EXPECT_NEAR(Num(d, CStdadd::kIdSlope), 2.0, 1e-4);
    d.Command(platform::kIdcCancel);
  });
  D().OnAnalysisStandardAddition();
  Script([](Dialog& d) {
    EXPECT_EQ(Num(d, CCalib::kIdHeight[1]), 0.0);
    d.Command(platform::kIdcCancel);
  });
  D().OnAnalysisCalibrationCurve();
}

TEST_F(ProcTest, StandardAdditionFileSaveAndRead) {
  const std::string path = home_.path("lead.sa");
  Script([&](Dialog& d) {
    EnterAdditions(d, "2", {{"1", "4"}, {"2", "6"}});
    d.SetText(CStdadd::kIdHeader, "Lead in tap water");
    host_->fileAnswers.push_back({home_.path("lead")});
    d.Command(CStdadd::kIdSave);
    d.Command(platform::kIdcCancel);
  });
  D().OnAnalysisStandardAddition();
  // "Lead in tap water" takes 4 + 34 bytes and the ten empty texts 4 each, so the file has 148 +
  // 38 + 40 = 226 bytes.
  const std::string saved = ReadAll(path);
  // The header of 17 characters, five empty texts and five reserved ones.
  ASSERT_EQ(saved.size(), 148u + (4 + 34) + 5 * 4 + 5 * 4);
  PointsFile f;
  AnalysisTransfer r(saved);
  ASSERT_TRUE(TransferPointsFile(r, AnalysisKind::StandardAddition, f));
  // Pair 0 belongs to the unknown: y is its height, and x is its calculated concentration, here
  // still 0 because Calculate was not pressed. The additions follow as pairs 1 to 4.
  EXPECT_EQ(f.x[0], 0.0f);
  EXPECT_EQ(f.y[0], 2.0f);
  EXPECT_EQ(f.x[2], 2.0f);
  EXPECT_EQ(f.y[2], 6.0f);

  // A file with values in pairs 5-9 and a unknown's concentration: those pairs never count.
  f.x[0] = 0.75f;
  // Pairs 3 and 4 fill the third and fourth addition, so the count has no gap to stop at before
  // the pairs from 5 on. Those hold values that would be noticed if they were counted.
  for (int k = 3; k < 10; ++k) f.x[k] = static_cast<float>(k), f.y[k] = 100.0f;
  AnalysisTransfer w;
  ASSERT_TRUE(TransferPointsFile(w, AnalysisKind::StandardAddition, f));
  WriteAll(home_.path("full.sa"), w.Bytes());
  // 150 bytes end in the middle of the first text's byte count, which starts at 148. The other
  // copy is complete and differs in its type word, that of a calibration file.
  WriteAll(home_.path("cut.sa"), saved.substr(0, 150));
  WriteAll(home_.path("calib.sa"), std::string("\x64\0\0\0", 4) + saved.substr(4));
  host_->boxes.clear();
  Script([&](Dialog& d) {
    for (const char* name : {"cut.sa", "calib.sa"}) {
      host_->fileAnswers.push_back({home_.path(name)});
      d.Command(CStdadd::kIdRead);
      EXPECT_EQ(host_->LastBoxText(), "Not a standard addition data file.") << name;
      EXPECT_EQ(d.GetText(CStdadd::kIdHeader), "") << name;
    }
    host_->fileAnswers.push_back({home_.path("full.sa")});
    d.Command(CStdadd::kIdRead);
    EXPECT_EQ(d.GetText(CStdadd::kIdHeader), "Lead in tap water");
    // The stored 0.75 is shown as read, without a new calculation.
    EXPECT_EQ(Num(d, CStdadd::kIdUnknownConc), 0.75);
    // Field index 3 is the fourth addition and thus pair 4 of the file, whose x was set to 4.
    EXPECT_EQ(Num(d, CStdadd::kIdConc[3]), 4.0);
    d.Command(CStdadd::kIdCalculate);
    EXPECT_EQ(static_cast<CStdadd&>(d).m_count, 5);  // the unknown and additions 1-4
    host_->fileAnswers.push_back({home_.path("x.cal")});
    d.Command(CStdadd::kIdSave);
    d.Command(platform::kIdcCancel);
  });
  D().OnAnalysisStandardAddition();
  EXPECT_EQ(host_->LastBoxText(), "File must have a .sa extension.");
}

// ------------------------------------------------------------------ data file report

namespace {

double Gauss(double x, double centre, double height) { return height * std::exp(-0.5 * std::pow((x - centre) / 0.015, 2)); }

// A data file of technique t whose x the reader rebuilds: a sweep from initE at 1 mV per
// point (polarity 0 falling, 1 rising), n points, y(x, segment).
void WriteSweep(const std::string& path, int t, float initE, float polarity, int segments, int n,
                const std::function<double(double, int)>& y, std::array<int, 6> date = {2024, 5, 6, 10, 0, 0},
                int segmentFrom = 1) {
  // The buffers have room for g_maxPoints values, and n must not exceed that.
  CDataFile rec(static_cast<std::size_t>(g_maxPoints));
  ExperimentParams& p = rec.m_p;
  std::copy(date.begin(), date.end(), p.m_dateTime);
  p.m_segmentFrom = segmentFrom;
  p.m_technique = t;
  p.m_initE = initE, p.m_highE = 0.6f, p.m_lowE = 0.0f, p.m_finalE = 0.0f, p.m_initPolarity = polarity;
  // The 1 mV step must equal the 0.001 used in the loop below, and the limits 0 and 0.6 V must
  // match its turning points. The reader derives x from these parameters, so a mismatch would move
  // the peaks to other potentials.
  p.m_si = 0.001f, p.m_scanRate = 0.1f;
  p.m_segments = p.m_sweepSegments = static_cast<float>(segments);
  p.paramValue19 = 0.1f;  // peak width
  rec.m_pointCount = n;
  rec.m_lastIndex = n;
  rec.m_typeWord = g_cfgMagic;
  // The x values as the reader rebuilds them: a triangle between 0 and 0.6 V.
  double x = initE, dir = polarity == 0.0f ? -1 : 1;
  int segment = 1;
  for (int i = 0; i < n; ++i) {
    rec.m_x[i] = static_cast<float>(x);
    rec.m_y[i] = static_cast<float>(y(x, segment));
    x += dir * 0.001;
    // Passing an end turns the sweep round and steps back twice, so the end itself is recorded
    // once: 0.600, then 0.601 is replaced by 0.599, already in the next segment. The slack of 1e-9
    // keeps rounding in the running sum from turning one point early.
    if (x < -1e-9 || x > 0.6 + 1e-9) dir = -dir, x += 2 * dir * 0.001, ++segment;
  }
  ASSERT_EQ(rec.WriteBinaryFile(path), 1);
}

// The numbers of a report line after its ":  " (blank columns give none).
std::vector<double> Columns(const std::string& line) {
  std::vector<double> v;
  // The line must contain the separator; the columns start right behind it and are 16 characters
  // wide.
  const size_t at = line.find(":  ");
  for (size_t c = at + 3; c + 1 < line.size(); c += 16) {
    const std::string col = line.substr(c, 16);
    // A blank column still takes its place in the result, as 0.0, so v[k] belongs to the k-th
    // column of the report.
    v.push_back(col.find_first_not_of(' ') == std::string::npos ? 0.0 : std::stod(col));
  }
  return v;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> v;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    // A last line without a line feed is taken up to the end of the text, while a final line feed
    // adds no empty line. Dropping the CR makes the shown text and the CR LF file comparable;
    // blank lines in between are kept.
    if (nl == std::string::npos) nl = text.size();
    std::string l = text.substr(at, nl - at);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    v.push_back(l);
    at = nl + 1;
  }
  return v;
}

}  // namespace

class ReportTest : public ProcTest {
 protected:
  // The base SetUp has to run first: WriteData takes its buffer size from the document that it
  // creates.
  void SetUp() override {
    ProcTest::SetUp();
    // Linear sweep 0.6 -> 0 V with peaks of 3e-6 at 0.21 V and 5e-6 at 0.45 V on a sloped base.
    WriteSweep(home_.path("two.bin"), 1, 0.6f, 0, 1, 600,
               [](double x, int) { return Gauss(x, 0.21, 3e-6) + Gauss(x, 0.45, 5e-6) + 1e-7 * x; });
    // Cyclic voltammogram 0 -> 0.6 -> 0 -> 0.6 V: a reduction peak at 0.3 V in each rising
    // segment (larger in the first) and an oxidation peak in the falling one.
    WriteSweep(home_.path("cv.bin"), 0, 0.0f, 1, 3, 1800, [](double x, int s) {
      // The three segments have different heights, 8e-6, 9e-6 and 4e-6, so the reported value
      // tells which one was measured.
      return s == 2 ? Gauss(x, 0.3, 9e-6) : -Gauss(x, 0.3, s == 1 ? 8e-6 : 4e-6);
    });
    WriteData(home_.path("ca.bin"), 4, 50, 50, 0.1f, [](int i) { return 0.1f * i; }, [](int) { return 1e-6f; });
  }
  // Runs Report with the dialog set by `enter` on the files; the report text shown ("" none).
  std::string Report(const std::function<void(Dialog&)>& enter, std::vector<std::string> files) {
    std::string shown;
    // Two scripts are queued because two dialogs may open in turn: the settings dialog, then the
    // one showing the report. If Report is refused, the first script cancels so that the command
    // can return.
    Script([&](Dialog& d) {
      enter(d);
      host_->fileAnswers.push_back(files);
      d.Command(CReport::kIdReport);
      if (!d.Ended()) d.Command(platform::kIdcCancel);
    });
    Script([&](Dialog& d) {
      shown = d.GetText(349);
      d.Command(platform::kIdcOk);
    });
    D().OnAnalysisDataFileReport();
    // After a refusal the second script was not used. Left in the queue, it would run on the next
    // dialog opened by the test.
    if (shown.empty()) host_->dialogScripts.clear();
    return shown;
  }
  void TwoSpecies(Dialog& d, int reportType) {
    d.SetText(CReport::kIdSpecies, "2");
    d.SetText(CReport::kIdName[0], "Cd");
    d.SetText(CReport::kIdName[1], "Pb");
    d.SetText(CReport::kIdEpFrom[0], "0.1");
    d.SetText(CReport::kIdEpTo[0], "0.3");
    d.SetText(CReport::kIdEpFrom[1], "0.5");  // the window either way round
    d.SetText(CReport::kIdEpTo[1], "0.4");
    // With a slope of 1e-6, a height in units of 1e-6 A turns into a plain number, so 3e-6 gives a
    // concentration of 3.
    d.SetText(CReport::kIdSlope[0], "1e-6");
    d.SetText(CReport::kIdSlope[1], "1e-6");
    d.SetText(CReport::kIdReportName, home_.path("metals"));
    // reportType is 0 for concentrations and 1 for currents. It is added to the first button's id,
    // so the two ids must be neighbours, and the other button is cleared explicitly.
    d.SetCheck(CReport::kIdConc + reportType, 1);
    d.SetCheck(CReport::kIdConc + 1 - reportType, 0);
  }
};

TEST_F(ReportTest, CurrentsAndConcentrationsOfTwoSpecies) {
  const std::string two = home_.path("two.bin");
  const std::string text = Report([&](Dialog& d) { TwoSpecies(d, 1); }, {two});
  std::vector<std::string> lines = Lines(text);
  ASSERT_GE(lines.size(), 3u) << text;
  EXPECT_EQ(lines[0], "Data File Report");
  EXPECT_EQ(lines[2], std::string(32, ' ') + "Cd              Pb              ");
  // The path column is at least 32 wide but does not cut a longer path, and the length of the
  // temporary folder's name varies, so the expected text is built from the actual path.
  const std::string padded = two.size() < 32 ? two + std::string(32 - two.size(), ' ') : two;
  ASSERT_EQ(lines[3].substr(0, padded.size() + 3), padded + ":  ");
  std::vector<double> v = Columns(lines[3]);
  ASSERT_EQ(v.size(), 2u) << lines[3];
  EXPECT_NEAR(v[0], 3e-6, 0.1e-6);
  EXPECT_NEAR(v[1], 5e-6, 0.1e-6);
  EXPECT_EQ(lines[3].size(), std::max<size_t>(32, two.size()) + 3 + 32);
  // The file holds the same text with CR LF line ends.
  const std::string file = ReadAll(home_.path("metals.txt"));
  EXPECT_NE(file.find("\r\n"), std::string::npos);
  EXPECT_EQ(Lines(file), lines);

  // The concentration report over the same file: heights through the calibration lines.
  host_->boxAnswers.push_back(platform::kIdYes);  // the report exists: replace it
  const std::string conc = Report(
      [&](Dialog& d) {
        TwoSpecies(d, 0);
        d.SetText(CReport::kIdIntercept[1], "1e-6");
        d.SetText(CReport::kIdUnit, "uM");
        d.SetText(CReport::kIdNote, "river water");
      },
      {two});
  lines = Lines(conc);
  // Four lines up to the file's row, then seven: a blank line, slope and intercept for two
  // species, the unit and the note.
  ASSERT_EQ(lines.size(), 11u) << conc;
  v = Columns(lines[3]);
  EXPECT_NEAR(v[0], 3.0, 0.1);
  EXPECT_NEAR(v[1], 4.0, 0.1);  // (5e-6 - 1e-6) / 1e-6
  // The exponents are expected with three digits, though the C format %e gives two where two are
  // enough; the report's number format must not be left to the platform's library.
  const std::vector<std::string> tail(lines.begin() + 4, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"", "Slope 1 = 1.0000e-006", "Intercept 1 = 0.0000e+000",
                                            "Slope 2 = 1.0000e-006", "Intercept 2 = 1.0000e-006",
                                            "Concentration Unit: uM", "Note: river water"}));
}

// The report name may be typed with its extension: ".txt" is added only to a name without one
// (a dot in a folder's name does not count).
TEST_F(ReportTest, ReportNameTakesTxtOnlyWithoutAnExtension) {
  // The folder must exist before the report is written. Its dot is the point of the last case: a
  // search for a dot in the whole path would take ".2/metals" for an extension.
  std::filesystem::create_directories(home_.path("run.2"));
  struct Case {
    const char* typed;
    const char* written;
  } cases[] = {{"metals", "metals.txt"}, {"metals.txt", "metals.txt"}, {"metals.rep1", "metals.rep1"},
               {"run.2/metals", "run.2/metals.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Two cases write metals.txt. Without the removal the second would meet an existing report and
    // be asked whether to replace it.
    std::filesystem::remove(home_.path(c.written));
    const std::string text = Report(
        [&](Dialog& d) {
          TwoSpecies(d, 1);
          d.SetText(CReport::kIdReportName, home_.path(c.typed));
        },
        {home_.path("two.bin")});
    ASSERT_FALSE(text.empty()) << host_->LastBoxText();
    EXPECT_EQ(Lines(ReadAll(home_.path(c.written))), Lines(text));
    EXPECT_FALSE(std::filesystem::exists(home_.path(c.written) + ".txt"));
  }
}

TEST_F(ReportTest, FilesInSelectionOrderEachOnItsOwnSegment) {
  const std::string text = Report(
      [&](Dialog& d) {
        TwoSpecies(d, 1);
        // The entries of the second species stay in their fields, but a species count of 1 must
        // leave one column in the report.
        d.SetText(CReport::kIdSpecies, "1");
        d.SetText(CReport::kIdEpFrom[0], "0.25");
        d.SetText(CReport::kIdEpTo[0], "0.35");
      },
      {home_.path("cv.bin"), home_.path("ca.bin"), home_.path("two.bin")});
  const std::vector<std::string> lines = Lines(text);
  ASSERT_GE(lines.size(), 5u) << text;
  // The voltammogram is measured on its last (third) segment only; the chronoamperogram
  // gives no line; the linear sweep has no peak in the window: a blank column.
  EXPECT_EQ(lines[3].substr(0, lines[3].find(' ')), home_.path("cv.bin"));
  const std::vector<double> v = Columns(lines[3]);
  ASSERT_EQ(v.size(), 1u);
  // 4e-6 identifies the third segment. The reduction peak is negative in the data, and the report
  // gives its height as a positive number.
  EXPECT_NEAR(v[0], 4e-6, 0.1e-6);
  EXPECT_EQ(lines[4], home_.path("two.bin") + std::string(std::max<int>(0, 32 - (int)home_.path("two.bin").size()), ' ') +
                          ":  " + std::string(16, ' '));
  // The exact count proves that ca.bin left no line at all, not even a blank one.
  EXPECT_EQ(lines.size(), 5u);
}

TEST_F(ReportTest, ConcentrationNeedsSlopesAndWindows) {
  struct Case {
    const char* name;
    int species, field;
    const char* value;
    const char* box;
  };
  // Each case spoils one field of an otherwise valid dialog. The species count matters because the
  // bad slope of species 2 has to lie among the species in use; for the window, To is set to the
  // 0.5 that TwoSpecies enters as From.
  const Case cases[] = {
      {"slope 0 of species 2", 2, CReport::kIdSlope[1], "0", "Slope can not be zero or negative."},
      {"negative slope", 1, CReport::kIdSlope[0], "-1", "Slope can not be zero or negative."},
      {"window of one potential", 2, CReport::kIdEpTo[1], "0.5", "Ep From and Ep To can not be the same."},
  };
  for (const Case& c : cases) {
    host_->boxes.clear();
    host_->fileDialogs.clear();
    const std::string text = Report(
        [&](Dialog& d) {
          TwoSpecies(d, 0);
          d.SetText(CReport::kIdSpecies, std::to_string(c.species));
          d.SetText(c.field, c.value);
        },
        {home_.path("two.bin")});
    EXPECT_EQ(text, "") << c.name;
    ASSERT_EQ(host_->boxes.size(), 1u) << c.name;
    EXPECT_EQ(host_->boxes[0].spec.text, c.box);
    EXPECT_EQ(host_->boxes[0].spec.caption, "Data File Report Error");
    // No file dialog may have opened: the entries are checked before the user is asked to choose
    // files.
    EXPECT_TRUE(host_->fileDialogs.empty()) << c.name;
  }
  // The current report checks neither.
  host_->boxAnswers.push_back(platform::kIdYes);
  EXPECT_NE(Report(
                [&](Dialog& d) {
                  TwoSpecies(d, 1);
                  d.SetText(CReport::kIdSlope[1], "0");
                },
                {home_.path("two.bin")}),
            "");
}

TEST_F(ReportTest, SettingsFileRoundTripAndKeptEntries) {
  const std::string path = home_.path("metals.rep");
  Script([&](Dialog& d) {
    TwoSpecies(d, 0);
    d.SetText(CReport::kIdHeader, "Survey");
    host_->fileAnswers.push_back({path});
    // OK keeps the entries for the next opening, which the second script relies on; the saved file
    // is separate from that.
    d.Command(CReport::kIdSave);
    d.Command(platform::kIdcOk);
  });
  D().OnAnalysisDataFileReport();
  const std::string saved = ReadAll(path);
  ASSERT_GT(saved.size(), 128u);
  // Type word 102 (0x66) marks a report settings file; the third word is the species count, which
  // the damaged copy below changes to 7.
  EXPECT_EQ(saved.substr(0, 12), std::string("\x66\0\0\0\x01\0\0\0\x02\0\0\0", 12));
  float from2 = 0;
  // The window of the second species lies 8 bytes after that of the first, at 76. Its start is
  // stored as typed, 0.5, although the end is the smaller 0.4.
  std::memcpy(&from2, saved.data() + 76 + 8, 4);
  EXPECT_EQ(from2, 0.5f);
  // Damaged copies: cut inside a text, a species count the dialog cannot show.
  WriteAll(home_.path("cut.rep"), saved.substr(0, saved.size() - 30));
  std::string seven = saved;
  seven[8] = 7;
  WriteAll(home_.path("seven.rep"), seven);
  Script([&](Dialog& d) {
    // Kept from OK, except header and note.
    EXPECT_EQ(d.GetText(CReport::kIdName[1]), "Pb");
    EXPECT_EQ(d.GetText(CReport::kIdHeader), "");
    // Changing the name first makes a faulty read visible: both damaged copies contain "Pb", so
    // "Zn" has to survive them.
    d.SetText(CReport::kIdName[1], "Zn");
    for (const char* name : {"cut.rep", "seven.rep"}) {
      host_->fileAnswers.push_back({home_.path(name)});
      d.Command(CReport::kIdRead);
      EXPECT_EQ(host_->LastBoxText(), "Not a report file.") << name;
      EXPECT_EQ(d.GetText(CReport::kIdName[1]), "Zn") << name;
    }
    host_->fileAnswers.push_back({path});
    d.Command(CReport::kIdRead);
    EXPECT_EQ(d.GetText(CReport::kIdName[1]), "Pb");
    EXPECT_EQ(d.GetText(CReport::kIdHeader), "Survey");
    EXPECT_EQ(Num(d, CReport::kIdEpFrom[1]), 0.5);
    d.Command(platform::kIdcCancel);
  });
  D().OnAnalysisDataFileReport();
}

// ------------------------------------------------------------------ time dependence

TEST(TimeDependence, RecordingSecondsCountLeapDays) {
  struct Case {
    std::array<int, 6> a, b;
    std::int64_t seconds;
  };
  // Fields run from year to second, and the difference b - a is compared, so the starting point of
  // the count does not matter. 28 February to 1 March is two days in 2024 and 2000 but one in 2023
  // and 1900, since a century year is a leap year only when 400 divides it.
  const Case cases[] = {
      {{2023, 12, 31, 23, 59, 30}, {2024, 1, 1, 0, 0, 30}, 60},
      {{2020, 12, 31, 23, 59, 30}, {2021, 1, 1, 0, 0, 30}, 60},  // from a leap year
      {{2024, 2, 28, 12, 0, 0}, {2024, 3, 1, 12, 0, 0}, 2 * 86400},
      {{2023, 2, 28, 12, 0, 0}, {2023, 3, 1, 12, 0, 0}, 86400},
      {{1900, 2, 28, 0, 0, 0}, {1900, 3, 1, 0, 0, 0}, 86400},
      {{2000, 2, 28, 0, 0, 0}, {2000, 3, 1, 0, 0, 0}, 2 * 86400},
      {{2023, 1, 1, 0, 0, 0}, {2024, 1, 1, 0, 0, 0}, 365 * 86400},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CTimeDep::RecordingSeconds(c.b.data()) - CTimeDep::RecordingSeconds(c.a.data()), c.seconds) << c.a[0];
  // Fields a damaged file may hold stay within the calendar.
  const std::int32_t wild[6] = {-5, 99, -1, 77, 1000, -3};
  EXPECT_GE(CTimeDep::RecordingSeconds(wild), 0);
}

class TimeDepTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // The height is captured by value because the returned function outlives the call. The second
    // peak of 5e-6 is higher than the first in t1 and t2, so a search that ignored the window
    // would report it.
    auto peak = [](double h) {
      return [h](double x, int) { return Gauss(x, 0.21, h) + Gauss(x, 0.45, 5e-6); };
    };
    // Counted from t1, the recordings lie at 0, 60, 120 (none.bin), 180 (t3) and 240 seconds
    // (cv2). The first step crosses the turn of the year.
    WriteSweep(home_.path("t1.bin"), 1, 0.6f, 0, 1, 600, peak(3e-6), {2023, 12, 31, 23, 59, 30});
    WriteSweep(home_.path("t2.bin"), 1, 0.6f, 0, 1, 600, peak(4e-6), {2024, 1, 1, 0, 0, 30});
    WriteSweep(home_.path("t3.bin"), 1, 0.6f, 0, 1, 600, peak(6e-6), {2024, 1, 1, 0, 2, 30});
    WriteSweep(home_.path("none.bin"), 1, 0.6f, 0, 1, 600, peak(0), {2024, 1, 1, 0, 1, 30});
    // A voltammogram whose plotted range starts at segment 2: its falling segment is measured.
    WriteSweep(home_.path("cv2.bin"), 0, 0.0f, 1, 3, 1800,
               [](double x, int s) { return s == 2 ? Gauss(x, 0.2, 7e-6) : -Gauss(x, 0.2, 2e-6); },
               {2024, 1, 1, 0, 3, 30}, 2);
  }
  std::string Run(const std::function<void(Dialog&)>& enter, std::vector<std::string> files, int button) {
    std::string shown;
    Script([&](Dialog& d) {
      enter(d);
      host_->fileAnswers.push_back(files);
      d.Command(button);
      if (!d.Ended()) d.Command(platform::kIdcCancel);
    });
    // Plot opens no text dialog, so the second script is queued for Report alone. The queue is
    // emptied after each run in case a refusal left that script unused.
    if (button == CTimeDep::kIdReport)
      Script([&](Dialog& d) {
        shown = d.GetText(349);
        d.Command(platform::kIdcOk);
      });
    D().OnAnalysisTimeDependence();
    host_->dialogScripts.clear();
    return shown;
  }
  void Window(Dialog& d, int reportType) {
    d.SetText(CTimeDep::kIdEpFrom, "0.3");  // either way round
    d.SetText(CTimeDep::kIdEpTo, "0.1");
    d.SetText(CTimeDep::kIdSlope, "1e-6");
    d.SetText(CTimeDep::kIdReportName, home_.path("series"));
    // As in the data file report, 0 selects concentrations and 1 currents, through two
    // neighbouring button ids.
    d.SetCheck(CTimeDep::kIdConc + reportType, 1);
    d.SetCheck(CTimeDep::kIdConc + 1 - reportType, 0);
  }
};

TEST_F(TimeDepTest, ReportRowsInTimeOrderFromTheEarliestFile) {
  const std::string text = Run([&](Dialog& d) { Window(d, 1); },
                               {home_.path("t3.bin"), home_.path("ca.bin"), home_.path("none.bin"), home_.path("t1.bin"),
                                home_.path("t2.bin"), home_.path("cv2.bin")},
                               CTimeDep::kIdReport);
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 7u) << text;
  EXPECT_EQ(lines[0], "Time Dependence");
  EXPECT_EQ(lines[2], "Time (s)        Current/A");
  // The chronoamperogram and the file without a peak in the window add no row.
  const double times[] = {0, 60, 180, 240}, heights[] = {3e-6, 4e-6, 6e-6, 7e-6};
  for (int k = 0; k < 4; ++k) {
    const std::string& row = lines[static_cast<size_t>(3 + k)];
    ASSERT_EQ(row.size(), 32u) << row;
    EXPECT_EQ(std::stod(row.substr(0, 16)), times[k]) << row;
    EXPECT_NEAR(std::stod(row.substr(16)), heights[k], 0.05 * heights[k]) << row;
  }
  EXPECT_EQ(Lines(ReadAll(home_.path("series.txt"))), lines);

  // Concentrations through the line, with the note after the line's values.
  host_->boxAnswers.push_back(platform::kIdYes);
  const std::string conc = Run(
      [&](Dialog& d) {
        Window(d, 0);
        d.SetText(CTimeDep::kIdIntercept, "1e-6");
        d.SetText(CTimeDep::kIdYUnit, "uM");
        d.SetText(CTimeDep::kIdNote, "flow cell");
      },
      {home_.path("t1.bin"), home_.path("t2.bin")}, CTimeDep::kIdReport);
  const std::vector<std::string> c = Lines(conc);
  // Three heading lines, two rows, then a blank line, slope, intercept and note.
  ASSERT_EQ(c.size(), 9u) << conc;
  EXPECT_EQ(c[2], "Time (s)        Concentration/uM");
  EXPECT_NEAR(std::stod(c[4].substr(16)), 3.0, 0.15);  // (4e-6 - 1e-6) / 1e-6
  EXPECT_EQ(std::vector<std::string>(c.begin() + 5, c.end()),
            (std::vector<std::string>{"", "Slope = 1.0000e-006", "Intercept = 1.0000e-006", "Note: flow cell"}));
}

TEST_F(TimeDepTest, PlotHandsTheSeriesToTheDocument) {
  Run(
      [&](Dialog& d) {
        Window(d, 1);
        d.SetText(CTimeDep::kIdHeader, "Lead uptake");
      },
      {home_.path("t2.bin"), home_.path("t1.bin")}, CTimeDep::kIdPlot);
  EXPECT_EQ(D().m_xyPlot, 1);
  EXPECT_EQ(D().m_xyLinearFit, 0);
  // An ASSERT, since the next lines index the series. t2 was passed first, so x values of 0 and 60
  // show that the plotted points are sorted too.
  ASSERT_EQ(D().m_plotPointCount, 2);
  EXPECT_EQ(D().m_dataX[0], 0.0f);
  EXPECT_EQ(D().m_dataX[1], 60.0f);
  EXPECT_NEAR(D().m_dataY[1], 4e-6, 0.2e-6);
  // The axis titles were not typed in; they follow from the choice of currents.
  EXPECT_EQ(D().PlotTexts().xTitle, "Time");
  EXPECT_EQ(D().PlotTexts().xUnit, "sec");
  EXPECT_EQ(D().PlotTexts().yTitle, "Peak Current");
  EXPECT_EQ(D().PlotTexts().yUnit, "A");
  EXPECT_EQ(D().PlotTexts().header, "Lead uptake");
}

TEST_F(TimeDepTest, ChecksComeBeforeTheFileDialog) {
  struct Case {
    const char* name;
    int reportType, field;
    const char* value;
    const char* box;
  };
  // The slope matters to concentrations alone, but here the window is checked for both report
  // types, unlike in the data file report, which skips the check for currents.
  const Case cases[] = {
      {"slope 0", 0, CTimeDep::kIdSlope, "0", "Slope can not be zero or negative."},
      {"one potential, concentration", 0, CTimeDep::kIdEpTo, "0.3", "Ep From and Ep To can not be the same."},
      {"one potential, current", 1, CTimeDep::kIdEpTo, "0.3", "Ep From and Ep To can not be the same."},
  };
  for (const Case& c : cases)
    for (int button : {CTimeDep::kIdReport, CTimeDep::kIdPlot}) {
      host_->boxes.clear();
      host_->fileDialogs.clear();
      Run(
          [&](Dialog& d) {
            Window(d, c.reportType);
            d.SetText(c.field, c.value);
          },
          {home_.path("t1.bin")}, button);
      ASSERT_EQ(host_->boxes.size(), 1u) << c.name;
      EXPECT_EQ(host_->boxes[0].spec.text, c.box);
      EXPECT_EQ(host_->boxes[0].spec.caption, "Time Dependence Error");
      EXPECT_TRUE(host_->fileDialogs.empty()) << c.name;
      EXPECT_EQ(D().m_xyPlot, 0);
    }
}

TEST_F(TimeDepTest, SettingsFileRoundTrip) {
  const std::string path = home_.path("series.td");
  Script([&](Dialog& d) {
    Window(d, 0);
    d.SetText(CTimeDep::kIdYTitle, "Lead");
    host_->fileAnswers.push_back({home_.path("series")});
    d.Command(CTimeDep::kIdSave);
    d.Command(platform::kIdcCancel);
  });
  D().OnAnalysisTimeDependence();
  const std::string saved = ReadAll(path);
  ASSERT_GT(saved.size(), 76u);
  float from = 0;
  // The window's start is at offset 48 and is stored as entered, 0.3, although the end is 0.1.
  std::memcpy(&from, saved.data() + 48, 4);
  EXPECT_EQ(from, 0.3f);
  std::string rep = saved, shape = saved;
  // 102 is the type word of a report settings file, so this copy is complete but of another kind.
  // The second copy keeps its type and gets a value in the third word that the reader must refuse.
  rep[0] = 102;
  shape[8] = 5;
  WriteAll(home_.path("rep.td"), rep);
  WriteAll(home_.path("shape.td"), shape);
  Script([&](Dialog& d) {
    for (const char* name : {"rep.td", "shape.td"}) {
      host_->fileAnswers.push_back({home_.path(name)});
      d.Command(CTimeDep::kIdRead);
      EXPECT_EQ(host_->LastBoxText(), "Not a time dependence file.") << name;
      EXPECT_EQ(d.GetText(CTimeDep::kIdYTitle), "") << name;
    }
    host_->fileAnswers.push_back({path});
    d.Command(CTimeDep::kIdRead);
    EXPECT_EQ(d.GetText(CTimeDep::kIdYTitle), "Lead");
    // An exact comparison works because the field's text is the short decimal "0.3"; the stored
    // float itself differs from the double 0.3.
    EXPECT_EQ(Num(d, CTimeDep::kIdEpFrom), 0.3);
    EXPECT_EQ(Num(d, CTimeDep::kIdSlope), 1e-6);
    d.Command(platform::kIdcCancel);
  });
  D().OnAnalysisTimeDependence();
}

TEST_F(TimeDepTest, CombineJoinsNumberedFilesAtTheirRecordingTimes) {
  // Writes run<k>.bin with its own recording minute. The values alternate by 1e-7 around the
  // level, so over ten points their mean is the level itself while no single point equals it.
  auto write = [&](int k, int n, float level, int minute) {
    CDataFile rec(static_cast<std::size_t>(g_maxPoints));
    rec.m_p.m_technique = 11;
    rec.m_p.m_si = 0.5f;
    const std::int32_t date[6] = {2024, 3, 1, 9, minute, 0};
    std::copy(date, date + 6, rec.m_p.m_dateTime);
    rec.m_pointCount = rec.m_lastIndex = n;
    rec.m_typeWord = g_cfgMagic;
    for (int i = 0; i < n; ++i) rec.m_x[i] = 0.5f * (i + 1), rec.m_y[i] = level + (i % 2 ? 1e-7f : -1e-7f);
    ASSERT_EQ(rec.WriteBinaryFile(home_.path("run" + std::to_string(k) + ".bin")), 1);
  };
  write(0, 10, 9e-6f, 0);  // file 0 only counts towards the four that must exist
  write(1, 10, 1e-6f, 1);
  write(2, 0, 0.0f, 2);  // no points: skipped
  write(3, 10, 3e-6f, 4);
  auto combine = [&](bool onePoint) {
    Script([&](Dialog& d) {
      // The base name serves twice: with a number before the extension it names the inputs,
      // run0.bin to run3.bin, and unchanged it names the result, which is loaded back below.
      d.SetText(CTimeDep::kIdBase, home_.path("run.bin"));
      d.SetText(CTimeDep::kIdFileCount, "3");
      d.SetCheck(CTimeDep::kIdOnePoint, onePoint);
      d.Command(CTimeDep::kIdCombine);
      d.Command(platform::kIdcCancel);
    });
    D().OnAnalysisTimeDependence();
    CDataFile back(static_cast<std::size_t>(g_maxPoints));
    // A result that cannot be loaded gives an empty list, the sign that nothing was combined.
    if (LoadDataFile(home_.path("run.bin"), back) != 1) return std::vector<std::pair<float, float>>();
    return std::vector<std::pair<float, float>>(
        [&] {
          std::vector<std::pair<float, float>> v;
          for (int i = 0; i < back.m_pointCount; ++i) v.push_back({back.m_x[i], back.m_y[i]});
          return v;
        }());
  };
  host_->boxes.clear();
  auto one = combine(true);
  // One averaged point for run1 and one for run3. The times are those of the recordings, minute 1
  // and minute 4, hence 0 and 180 seconds.
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[0].first, 0.0f);
  EXPECT_NEAR(one[0].second, 1e-6f, 1e-12);
  EXPECT_EQ(one[1].first, 180.0f);
  EXPECT_NEAR(one[1].second, 3e-6f, 1e-12);
  auto all = combine(false);
  // Ten points from each of two files. Within a file the time counts from its first point in steps
  // of 0.5 s, so point 1 is at 0.5, and point 10 is the first of run3, at 180.
  ASSERT_EQ(all.size(), 20u);
  EXPECT_EQ(all[1].first, 0.5f);
  EXPECT_EQ(all[10].first, 180.0f);
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  // Fewer than four files of the series: nothing is combined.
  std::remove(home_.path("run0.bin").c_str());
  // The earlier result has to go as well, or combine would load it again and the list would not be
  // empty.
  std::remove(home_.path("run.bin").c_str());
  EXPECT_TRUE(combine(true).empty());
  EXPECT_EQ(host_->LastBoxText(), "No proper data files are found.");
}
