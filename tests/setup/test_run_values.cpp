// What a run measures beside its main curve reaches the data: the residual current of a bulk
// electrolysis's pre-electrolysis, a stripping run's deposition charge, the resistance an iR
// compensated run compensated and the rest of it, a chronopotentiometry's hold currents, a
// surface interrogation's probe curve. Each is shown in the view, listed, saved and read back
// as the run measured it, and never left from data shown before. Runs in the document against
// the simulated instrument.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/doccmds.h"
#include "app/dochooks.h"
#include "app/ecdoc.h"
#include "app/wiring.h"
#include "base/plotkind.h"
#include "base/settings.h"
#include "base/techmodes.h"
#include "base/techname.h"
#include "controls/controldlgs.h"
#include "datafile/datafile.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/text.h"
#include "setup/repeat.h"
#include "sim_fixture.h"
#include "support/file_bytes.h"
#include "support/own_run_control.h"
#include "view/ecview.h"

namespace {

// What follows `label` on the first line that begins with it; "" when no line does.
std::string After(const std::vector<std::string>& lines, const std::string& label) {
  for (const std::string& l : lines)
    if (l.rfind(label, 0) == 0) return l.substr(label.size());
  return {};
}

double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// The rows of a listing's tables: the lines that begin with a number.
std::vector<std::string> Rows(const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  for (const std::string& l : lines) {
    char* end = nullptr;
    std::strtod(l.c_str(), &end);
    if (end != l.c_str() && (*end == '\0' || *end == ',' || *end == ' ' || *end == '\t')) rows.push_back(l);
  }
  return rows;
}

// The hold table of a chronopotentiometry listing: the rows after its caption.
std::vector<std::string> HoldRows(const std::vector<std::string>& lines) {
  const auto at = std::find(lines.begin(), lines.end(), "Hold Time/sec, Current/A");
  return at == lines.end() ? std::vector<std::string>{} : Rows(std::vector<std::string>(at + 1, lines.end()));
}

// The rows listed after reading the file back are those listed from the run, to the letter
// (with `yOnly`, from their second value on).
void ExpectSameRows(const std::vector<std::string>& back, const std::vector<std::string>& run, bool yOnly) {
  ASSERT_EQ(back.size(), run.size());
  const auto from = [yOnly](const std::string& row) {
    return yOnly ? row.substr(std::min(row.size(), row.find(','))) : row;
  };
  int told = 0;
  for (std::size_t r = 0; r < run.size() && told < 3; ++r)
    if (from(back[r]) != from(run[r]))
      ADD_FAILURE() << "row " << r << ": run " << run[r] << ", read back " << back[r], ++told;
}

// The values beside the curve as the listing, the view and the data's fields have them.
struct Shown {
  std::string residue, depositionCharge, compR, ucR;                      // listing
  std::vector<std::string> holdRows, rows;                                // listing
  std::string viewResidue, viewCompR, viewUcR;                            // view
  float paramResidue = 0, paramCharge = 0, paramCompR = 0, paramUcR = 0;  // the present data's fields
  std::int32_t extraPoints = 0, secondPoints = 0, extraDataOn = 0;
};

Shown Look(CEcDoc& doc, CEcView& view, const std::string& listingPath) {
  Shown s;
  doc.m_textPath = listingPath;
  doc.ListData(1);
  const std::vector<std::string> listing = LinesOf(ReadAll(listingPath));
  s.residue = After(listing, "Residue i = ");
  s.depositionCharge = After(listing, "Deposition Charge (C) = ");
  s.compR = After(listing, "Comp R (ohm) = ");
  s.ucR = After(listing, "UC R (ohm) = ");
  s.holdRows = HoldRows(listing);
  s.rows = Rows(listing);
  platform::RecordingContext dc({1000, 700});
  view.OnDraw(dc);
  const std::vector<std::string> texts = dc.Texts();
  s.viewResidue = After(texts, "Residue i = ");
  s.viewCompR = After(texts, "Comp R (ohm) = ");
  s.viewUcR = After(texts, "UC R (ohm) = ");
  const ExperimentParams& p = doc.m_snapshot;
  s.paramResidue = p.paramValue3, s.paramCharge = p.paramValue18;
  s.paramCompR = p.compensatedR, s.paramUcR = p.uncompensatedR;
  s.extraPoints = doc.m_extraPointCount, s.secondPoints = doc.m_plotPointCount2, s.extraDataOn = p.m_extraDataOn;
  return s;
}

// The values a case's run measures beside its curve.
enum Measured : unsigned {
  kNothing = 0,
  kResidue = 1,           // bulk electrolysis after a pre-electrolysis
  kDepositionCharge = 2,  // a stripping run
  kCompR = 4,             // iR compensation on
  kUcR = 8,               // automatic iR compensation: the part it left
  kHolds = 16,            // chronopotentiometry with hold times
};

// The values of a listed row.
int ValuesOf(const std::string& row) {
  int n = 0;
  std::istringstream in(row);
  for (std::string v; std::getline(in, v, ',');) n += v.find_first_not_of(' ') != std::string::npos ? 1 : 0;
  return n;
}

struct ValueCase {
  const char* name;
  const char* lines;  // macro lines; "qt:0", "sens:1e-5" and "run" follow
  unsigned measured = kNothing;
  std::function<void(CEcDoc&)> before = nullptr;  // what no macro word sets, just before the run
  // The sampling scheme's run starts its time axis at 0, the file one interval on: y only.
  bool yOnly = false;
  // Values of every row when the run records a second trace behind the first (DPA's reverse
  // currents, chronopotentiometry's second current); 0: not checked.
  int columns = 0;
  // How far a run right after another may stray from a fresh run's values, as a part of each
  // column's largest; 0: the values are not compared (noise, or a potential relaxing from the
  // one the run before left).
  double tolerance = 0.05;
  bool clockTimes = false;  // its times are the program's clock's (impedance - time): not compared
};

// Automatic compensation of 90 ohm tested on this run's range, of a cell of 100 ohm.
void AutomaticCompensation(CEcDoc& d) {
  IrCompState& ir = d.m_run.ir;
  ir.automatic = 1, ir.enableAlways = 0, ir.testValid = 1, ir.forNextRun = 1, ir.compWord = 1;
  ir.testGainIndex = CEcDoc::SelectRangeCode(d.m_params, 0);
  ir.testedR = 90, ir.totalR = 100;
}

// Every technique whose acquisition is built, in four groups. The CV keeps the technique of the
// file shown before (no "tech" word, whose defaults would clear its resistances).
const ValueCase kCases[] = {
    {"cv", "ei:0.5\neh:0.5\nel:0\npn:n\nv:0.5\ncl:2\nsi:0.002\nmir:100\nircompon\n", kCompR},
    {"lsv", "tech:lsv\nei:0\nef:0.5\nv:0.5\nsi:0.001\nsmodeon\ndept:2\n", kDepositionCharge},
    // The stripping keyword asks for the deposition by itself.
    {"lssv", "tech:lssv\nei:0\nef:0.5\nv:0.5\nsi:0.001\ndept:2\n", kDepositionCharge},
    {"scv", "tech:scv\nei:0.5\nef:0\nincre:0.004\nprod:0.02\nsw:0.005\ncl:1\n"},
    {"tafel", "tech:tafel\nei:0.5\nef:0\nv:0.5\ncl:1\n"},
    {"ca", "tech:ca\nei:0.5\neh:0.5\nel:0\npw:0.25\ncl:2\nsi:0.002\n", kCompR | kUcR, AutomaticCompensation},
    {"cc", "tech:cc\nei:0.5\neh:0.5\nel:0\npw:0.25\ncl:2\nsi:0.002\n"},
    {"dpv", "tech:dpv\nei:0.5\nef:0\nincre:0.008\namp:0.05\npw:0.05\nsw:0.0167\nprod:0.2\n"},
    {"npv", "tech:npv\nei:0.5\nef:0\nincre:0.008\npw:0.05\nsw:0.0167\nprod:0.2\n"},
    {"swv", "tech:swv\nei:0.5\nef:0\nincre:0.004\namp:0.025\nfreq:25\n"},
    {"i-t", "tech:i-t\nei:0\nst:2\nsi:0.01\n"},
    {"cp", "tech:cp\nic:2e-6\nia:2e-6\neh:0.6\nel:0\ntc:1\nta:1\ncl:2\nsi:0.01\n"},
    {"cp holds", "tech:cp\nic:2e-6\nia:2e-6\neh:0.6\nel:0\ntc:1\nta:1\nheht:0.2\nleht:0.2\ncl:2\nsi:0.01\n", kHolds},
    // The dialog's two-current mode (no macro word sets it): time, potential, second current.
    {"cp two currents", "tech:cp\nic:2e-6\nia:2e-6\neh:0.6\nel:0\ntc:1\nta:1\ncl:2\nsi:0.01\n", kNothing,
     [](CEcDoc& d) { d.m_params.m_auxCurrentControl = 1; }, false, 3},
    // Time, difference, forward and reverse currents.
    {"dpa", "tech:dpa\nes1:0.6\nes2:0\nes3:0.6\nst1:0.1\nst2:0.05\nst3:0.05\ncl:20\n", kNothing, nullptr, false, 4},
    {"ddpa", "tech:ddpa\nes1:0.6\nes2:0\nes3:0.6\nst1:0.1\nst2:0.05\nst3:0.05\ncl:10\n"},
    {"tpa", "tech:tpa\nes1:0.6\nes2:0.6\nes3:0\nst1:0.1\nst2:0.1\nst3:0.05\ncl:20\n"},
    {"ipad", "tech:ipad\nes1:0.6\nes2:0\nes3:0.6\nes4:0.6\nes5:0.8\nes6:0.6\ncl:10\n"},
    {"ssf", "tech:ssf\nei:0.5\nei1:0.5\nef1:0\nv1:0.5\nes1:0\nst1:0.5\nsi:0.002\nst:0.01\n"},
    {"step", "tech:step\nei:0.5\nes1:0.5\nst1:0.2\nes2:0\nst2:0.2\nsi:0.002\ncl:2\n"},
    {"dnpv", "tech:dnpv\nei:0.5\nef:0\nincre:0.008\namp:0.05\npw1:0.05\npw2:0.05\nsw:0.0167\nprod:0.2\n"},
    {"istep", "tech:istep\nis1:2e-6\nst1:0.3\nis2:-5e-7\nst2:0.2\nsi:0.002\ncl:2\neh:1\nel:-0.2\n"},
    {"cpcr", "tech:cpcr\ni:0\nia:1e-6\nv:1e-6\nsi:0.01\neh:1\nel:-0.2\n"},
    {"psa", "tech:psa\ndepe:0.25\ndept:0\nef:0.6\ni:1e-6\nsi:0.01\n"},
    {"ecn", "tech:ecn\nsi:0.1\nst:10\necni\n", kNothing, nullptr, false, 0, 0},
    {"ocpt", "tech:ocpt\nsi:0.1\nst:10\neh:1\nel:-1\n", kNothing, nullptr, false, 0, 0},
    // How far its pre-electrolysis gets depends on when the program stops it: a loaded machine
    // leaves a few per cent less to electrolyse.
    {"be", "tech:be\nei:-0.2\nbepe:0\nbept:5\nsi:0.1\nst:5\niratio:0\n", kResidue, nullptr, false, 0, 0.2},
    {"acv", "tech:acv\nei:0.35\nef:0.15\nincre:0.01\namp:0.005\nfreq:50\nprod:0.12\n"},
    {"shacv", "tech:shacv\nei:0.35\nef:0.15\nincre:0.01\namp:0.02\nfreq:50\nprod:0.12\n"},
    {"ftacv", "tech:ftacv\nei:0.05\nef:0.45\namp:0.05\nfreq:20\nst:32\n"},
    {"hmv", "tech:hmv\nei:0.4\nef:0.1\nincre:0.01\nfreq:5\ncl:1\n"},
    {"lvdt", "tech:lvdt\nst:2\nprod:0.1\n", kNothing, nullptr, false, 0, 0},  // the core's noise
    {"smpl", "tech:smpl\n", kNothing, nullptr, true},
    {"imp", "tech:imp\nei:0.25\nfl:100\nfh:10000\namp:0.005\n"},
    {"impft", "tech:imp\nimpft\nei:0.25\nfl:200\nfh:100000\namp:0.005\n"},
    {"impt", "tech:impt\nei:0.25\nfreq:1000\nst:10\nsi:4\namp:0.005\n", kNothing, nullptr, false, 0, 0.05, true},
    {"impe", "tech:impe\nei:0.1\nef:0.3\nincre:0.05\nfreq:200\namp:0.005\n"},
    // Galvanostatic impedance (no macro word sets the mode): its bias is the potential it reads at
    // the open circuit, its ranges switched between the open-circuit switch's 0 and 1.
    {"imp galvanostatic", "tech:imp\nei:0.25\nfl:300\nfh:1000\namp:0.1\n", kNothing,
     [](CEcDoc& d) { d.m_params.m_impMode = kImpModeGalvanostatic; }},
};
constexpr int kGroups = 4;

// Runs in a document that shows its parameters and results, without smoothing or a question.
class DocRunTest : public RunnerSimTest {
 protected:
  void SetUp() override {
    RunnerSimTest::SetUp();
    g_warnOverwrite = 0;
    g_showParamScreen = g_showResultScreen = g_showHeaderScreen = 1;
    g_autoSmooth = 0;
  }
};

class RunValues : public DocRunTest, public ::testing::WithParamInterface<int> {
 protected:
  // A CV file whose values beside the curve are all other than any run's: a residual current, a
  // deposition charge, resistances, hold currents (seven extra points at 0.5 s).
  std::string EarlierFile() {
    const std::string path = home_ + "/earlier.bin";
    TestDoc d;
    d.m_macro.line = "tech:cv";
    d.ExecMacroCommand();
    ExperimentParams& p = d.m_params;
    p.m_holdTime = 5, p.paramValue3 = 7.7e-7f, p.paramValue18 = 3.3e-3f;
    p.compensatedR = 55, p.uncompensatedR = 22;
    p.m_extraDataOn = 1;
    d.m_pointCount = 20, d.m_lastIndex = 20;
    d.m_pointCount2 = d.m_runExtraPointCount = 7, d.m_runExtraInterval = 0.5f;
    for (int i = 0; i < 27; ++i) d.m_workX[i] = 0.01f * static_cast<float>(i), d.m_workY[i] = 1e-6f;
    d.m_saveMode = 1, d.m_savePath = path;
    EXPECT_TRUE(d.SaveData());
    return path;
  }
  void Macro(CEcDoc& doc, const std::string& lines) {
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
      doc.m_macro.line = line;
      EXPECT_EQ(doc.ExecMacroCommand(), 1) << line;
    }
  }
};

TEST_P(RunValues, AreTheRunsOwnInViewListingFileAndReadBack) {
  qevsim::Options opt;
  opt.speed = 200;
  Start(opt);
  InstallRunnerHooks();
  const std::string earlier = EarlierFile();
  for (std::size_t k = static_cast<std::size_t>(GetParam()); k < std::size(kCases); k += kGroups) {
    const ValueCase& c = kCases[k];
    SCOPED_TRACE(c.name);
    TestDoc doc;
    CEcView view;
    doc.AddView(&view);
    ASSERT_TRUE(doc.OnOpenDocument(earlier)) << host_->LastBoxText();
    Macro(doc, std::string(c.lines) + "qt:0\nsens:1e-5\n");
    if (c.before) c.before(doc);
    doc.m_macro.line = "run";
    doc.ExecMacroCommand();
    doc.RunExperiment(nullptr);
    ASSERT_GT(doc.m_pointCount, 0) << host_->LastBoxText();
    const std::string base = home_ + "/" + std::to_string(k);
    const Shown run = Look(doc, view, base + ".txt");

    // Measured: in the listing and the view alike; not measured: nowhere.
    const auto has = [&](Measured m) { return (c.measured & m) != 0; };
    EXPECT_EQ(run.residue.empty(), !has(kResidue)) << run.residue;
    EXPECT_EQ(run.viewResidue, run.residue);
    if (has(kResidue)) EXPECT_GT(std::fabs(Number(run.residue)), 1e-7) << run.residue;
    EXPECT_EQ(run.depositionCharge.empty(), !has(kDepositionCharge)) << run.depositionCharge;
    if (has(kDepositionCharge)) EXPECT_GT(Number(run.depositionCharge), 1e-8) << run.depositionCharge;
    EXPECT_EQ(run.compR.empty(), !has(kCompR)) << run.compR;
    EXPECT_EQ(run.ucR.empty(), !has(kUcR)) << run.ucR;
    EXPECT_EQ(run.viewCompR.empty(), run.compR.empty()) << run.viewCompR;
    EXPECT_EQ(run.viewUcR.empty(), run.ucR.empty()) << run.viewUcR;
    if (has(kCompR)) {
      EXPECT_NEAR(Number(run.compR), has(kUcR) ? 90 : 100, 0.05);
      EXPECT_NEAR(Number(run.viewCompR), Number(run.compR), 0.05);
    }
    if (has(kUcR)) {
      EXPECT_NEAR(Number(run.ucR), 10, 0.05);
      EXPECT_NEAR(Number(run.viewUcR), Number(run.ucR), 0.05);
    }
    EXPECT_EQ(run.extraDataOn, has(kHolds) ? 1 : 0);
    EXPECT_EQ(run.extraPoints, run.secondPoints);
    EXPECT_EQ(static_cast<std::int32_t>(run.holdRows.size()), run.extraPoints);
    if (has(kHolds)) {
      EXPECT_GT(run.extraPoints, 10);
      // The view has the hold currents as a plot of their own: "Current - time".
      doc.m_graphType = plotkind::kPotentialCurrentRecord;
      doc.PreparePlotData();
      EXPECT_EQ(doc.m_plotRangeStart, doc.m_pointCount);
      EXPECT_EQ(doc.m_plotRangeEnd, doc.m_pointCount + run.extraPoints);
      EXPECT_EQ(doc.m_dataY[doc.m_pointCount], doc.m_workY[doc.m_pointCount]);
      doc.m_graphType = 0;
      doc.PreparePlotData();
    } else {
      EXPECT_EQ(run.extraPoints, 0);
    }
    if (c.columns > 0) {
      ASSERT_FALSE(run.rows.empty());
      for (const std::string& row : run.rows) ASSERT_EQ(ValuesOf(row), c.columns) << row;
    }
    const std::vector<float> plotted(doc.m_dataY.begin() + doc.m_plotRangeStart,
                                     doc.m_dataY.begin() + doc.m_plotRangeEnd);

    // Saved, read back: the same fields, the same rows, the same values in view and listing.
    doc.m_saveMode = 1, doc.m_savePath = base + ".bin";
    ASSERT_TRUE(doc.SaveData());
    CDataFile rec(static_cast<std::size_t>(g_maxPoints));
    rec.m_loading = 1, rec.m_typeWord = g_cfgMagic, rec.m_filePath = base + ".bin";
    ASSERT_EQ(rec.ReadBinaryFile(false), 1);
    EXPECT_EQ(rec.m_p.paramValue3, run.paramResidue);
    EXPECT_EQ(rec.m_p.paramValue18, run.paramCharge);
    EXPECT_EQ(rec.m_p.compensatedR, run.paramCompR);
    EXPECT_EQ(rec.m_p.uncompensatedR, run.paramUcR);
    EXPECT_EQ(rec.m_extraPointCount, run.extraPoints);
    EXPECT_EQ(rec.m_p.m_extraDataOn, run.extraDataOn);
    for (std::int32_t j = 0; j < run.extraPoints; ++j) {
      const std::int32_t i = doc.m_pointCount + j;
      ASSERT_EQ(rec.m_y[i], doc.m_workY[i]) << "hold point " << j;
      ASSERT_NEAR(rec.m_x[i], doc.m_workX[i], 1e-6f * std::fabs(doc.m_workX[i])) << "hold point " << j;
    }
    TestDoc other;
    CEcView otherView;
    other.AddView(&otherView);
    ASSERT_TRUE(other.OnOpenDocument(base + ".bin")) << host_->LastBoxText();
    const Shown back = Look(other, otherView, base + "-again.txt");
    ExpectSameRows(back.rows, run.rows, c.yOnly);
    for (auto [a, b] : {std::pair{back.residue, run.residue},
                        {back.depositionCharge, run.depositionCharge},
                        {back.compR, run.compR},
                        {back.ucR, run.ucR},
                        {back.viewResidue, run.viewResidue},
                        {back.viewCompR, run.viewCompR},
                        {back.viewUcR, run.viewUcR}})
      EXPECT_EQ(a, b);
    EXPECT_EQ(back.holdRows, run.holdRows);
    EXPECT_EQ(back.extraPoints, run.extraPoints);
    EXPECT_EQ(back.secondPoints, run.secondPoints);
    if (c.columns > 0) {
      // The file read back plots what the view plotted after the run.
      const std::vector<float> again(other.m_dataY.begin() + other.m_plotRangeStart,
                                     other.m_dataY.begin() + other.m_plotRangeEnd);
      EXPECT_EQ(again, plotted);
    }
    other.RemoveView(&otherView);
    doc.RemoveView(&view);

    // The repetitive-run report of the file: the same residual current, and the net charge
    // is the total less what that current passed over the electrolysis.
    if (has(kResidue)) {
      ReportData data;
      ASSERT_TRUE(dochooks::ReadReportData(base + ".bin", data));
      const std::string report = ReportResults(data, 0, 0);
      const std::int32_t n = doc.m_pointCount;
      const double q = doc.m_workY[n - 1], i = run.paramResidue, t = doc.m_workX[n - 1];
      EXPECT_NE(report.find(platform::Format("Residue i (A) = %.3e\t", i)), std::string::npos) << report;
      EXPECT_NE(report.find(platform::Format("Net Q (C) = %.3e\t", q - i * t)), std::string::npos) << report;
      EXPECT_GT(std::fabs(i * t), 0.01 * std::fabs(q)) << report;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTechnique, RunValues, ::testing::Range(0, kGroups));

// The values of every listed row, row by row: what a run keeps, whatever the noise.
std::vector<int> RowShapes(const std::vector<std::string>& rows) {
  std::vector<int> shapes;
  for (const std::string& row : rows) shapes.push_back(ValuesOf(row));
  return shapes;
}

// The values of a listed row.
std::vector<double> RowValues(const std::string& row) {
  std::vector<double> v;
  std::istringstream in(row);
  for (std::string x; std::getline(in, x, ',');) v.push_back(Number(x));
  return v;
}

// The rows of a run right after another against a fresh run's, column by column from
// `fromColumn` on: each value within `tolerance` of its column's largest magnitude in the fresh run.
void ExpectSameValues(const std::vector<std::string>& after, const std::vector<std::string>& fresh, double tolerance,
                      std::size_t fromColumn) {
  if (after.size() != fresh.size() || fresh.empty()) return;  // the shapes say so
  const std::size_t columns = RowValues(fresh[0]).size();
  for (std::size_t c = fromColumn; c < columns; ++c) {
    double largest = 0;
    for (const std::string& row : fresh) largest = std::max(largest, std::fabs(RowValues(row)[c]));
    const double allowed = tolerance * largest + 1e-12;
    for (std::size_t r = 0; r < fresh.size(); ++r) {
      const double a = RowValues(after[r])[c], f = RowValues(fresh[r])[c];
      if (std::fabs(a - f) > allowed) {
        ADD_FAILURE() << "column " << c << ", row " << r << ": " << after[r] << " against " << fresh[r];
        break;
      }
    }
  }
}

// What runs before each case in the run-after-another table: a double differential pulse
// amperometry, and the runs that leave the instrument's switches other than a plain run does or
// hold the cell at other potentials before their own (the noise and open circuit runs leave the
// potential read out and the open-circuit switch on; preconditioning, a deposition and a quiet
// time at their own potentials switch the cell between them).
struct Before {
  const char* name;
  const char* lines;                           // "run" follows; then its options are switched off again
  std::function<void(CEcDoc&)> set = nullptr;  // what no macro word sets
};
const Before kBefore[] = {
    {"ddpa", "tech:ddpa\nes1:0.6\nes2:0\nes3:0.6\nst1:0.1\nst2:0.05\nst3:0.05\ncl:10\nqt:0\nsens:1e-5\n"},
    {"noise of the potential", "tech:ecn\necne\nsi:0.1\nst:2\nqt:0\nsens:1e-5\n"},
    {"open circuit potential - time", "tech:ocpt\nsi:0.1\nst:1\neh:1\nel:-1\nqt:0\nsens:1e-5\n"},
    {"preconditioned cv", "tech:cv\nei:0.5\neh:0.5\nel:0\npn:n\nv:1\ncl:2\nsi:0.002\nqt:0\nsens:1e-5\npcon\n",
     [](CEcDoc& d) {
       RunDocState& st = d.m_run;
       st.precondE[0] = 0.6f, st.precondTime[0] = 0.05f, st.precondE[1] = -0.1f, st.precondTime[1] = 0.05f;
     }},
    {"stripping lsv at its deposition potential",
     "tech:lsv\nei:0\nef:0.5\nv:1\nsi:0.002\nsmodeon\ndept:0.1\ndepe:-0.2\ndepeon\nqt:0\nsens:1e-5\n"},
    {"stripping lsv with its quiet potential",
     "tech:lsv\nei:0\nef:0.5\nv:1\nsi:0.002\nsmodeon\ndept:0.1\nquieteon\nqt:0.1\nsens:1e-5\n",
     [](CEcDoc& d) { d.m_run.quietE = 0.1f; }},
};
constexpr int kAfterGroups = 8;

// The run entry's table: every technique run in one document right after each of the runs
// above keeps the rows, the values (within the noise), hold currents and second traces that the
// same run keeps in a fresh document. A run does what its own parameters say, whatever ran
// before it and whatever switches it left.
class RunAfterAnother : public RunValues {};

TEST_P(RunAfterAnother, KeepsTheRowsOfAFreshRun) {
  qevsim::Options opt;
  opt.speed = 200;
  Start(opt);
  InstallRunnerHooks();
  const auto run = [&](CEcDoc& doc, CEcView& view, const std::string& listing) {
    doc.m_macro.line = "run";
    doc.ExecMacroCommand();
    doc.RunExperiment(nullptr);
    EXPECT_GT(doc.m_pointCount, 0) << host_->LastBoxText();
    return Look(doc, view, listing);
  };
  const auto runCase = [&](CEcDoc& doc, CEcView& view, const ValueCase& c, const std::string& listing) {
    // Every case names its technique here: the one before is another's.
    const std::string lines = c.lines;
    Macro(doc, (lines.rfind("tech:", 0) == 0 ? "" : "tech:cv\n") + lines + "qt:0\nsens:1e-5\n");
    if (c.before) c.before(doc);
    return run(doc, view, listing);
  };
  const auto runBefore = [&](CEcDoc& doc, CEcView& view, const Before& b) {
    Macro(doc, b.lines);
    if (b.set) b.set(doc);
    run(doc, view, home_ + "/before.txt");
    Macro(doc, "pcoff\ndepeoff\nquieteoff\n");
  };
  TestDoc after;
  CEcView afterView;
  after.AddView(&afterView);
  for (std::size_t k = static_cast<std::size_t>(GetParam()); k < std::size(kCases); k += kAfterGroups) {
    const ValueCase& c = kCases[k];
    SCOPED_TRACE(c.name);
    TestDoc fresh;
    CEcView freshView;
    fresh.AddView(&freshView);
    const Shown f = runCase(fresh, freshView, c, home_ + "/" + std::to_string(k) + "-fresh.txt");
    fresh.RemoveView(&freshView);
    for (const Before& b : kBefore) {
      if (std::string(b.name) == c.name) continue;
      SCOPED_TRACE(b.name);
      runBefore(after, afterView, b);
      const Shown a = runCase(after, afterView, c, home_ + "/" + std::to_string(k) + "-after.txt");
      EXPECT_EQ(RowShapes(a.rows), RowShapes(f.rows));
      if (c.tolerance > 0) ExpectSameValues(a.rows, f.rows, c.tolerance, c.clockTimes ? 1 : 0);
      EXPECT_EQ(a.holdRows.size(), f.holdRows.size());
      EXPECT_EQ(a.extraPoints, f.extraPoints);
      EXPECT_EQ(a.extraDataOn, f.extraDataOn);
      EXPECT_EQ(a.depositionCharge.empty(), f.depositionCharge.empty()) << a.depositionCharge;
      EXPECT_EQ(after.m_snapshot.m_secondChannel, fresh.m_snapshot.m_secondChannel);
      EXPECT_EQ(after.m_snapshot.m_dpaSecondTrace, fresh.m_snapshot.m_dpaSecondTrace);
    }
  }
  after.RemoveView(&afterView);
}

INSTANTIATE_TEST_SUITE_P(EveryTechnique, RunAfterAnother, ::testing::Range(0, kAfterGroups));

class OneRun : public DocRunTest {
 protected:
  static void Run(CEcDoc& doc) {
    doc.OnCommand(ID_CONTROL_RUN_EXPERIMENT);
    doc.RunExperiment(nullptr);
  }
  // A pump of the host that asks once for the command (Stop, Reverse Scan) some readings into
  // the sweep, counted from its start whatever came before, and marks *asked for the hold.
  std::function<void()> AskInTheSweep(CEcDoc& doc, std::atomic<bool>* asked, int command) {
    return [this, &doc, asked, command, sweeping = -1L]() mutable {
      if (!doc.m_runControl.reverseScanAllowed) return;
      if (sweeping < 0) sweeping = sim_->BytesSent();
      if (!*asked && sim_->BytesSent() - sweeping > 100) {
        *asked = true;
        doc.OnCommand(command);
      }
    };
  }
  // A cyclic voltammogram from 0.5 V down to 0 V and back at 0.1 V/s (streamed point by point),
  // 250 points a segment.
  static void Cv(CEcDoc& doc, float segments) {
    ExperimentParams& p = doc.m_params;
    doc.m_technique = p.m_technique = kTechCv;
    p.m_initE = p.m_highE = 0.5f, p.m_lowE = 0.0f, p.m_initPolarity = 0;
    p.m_scanRate = 0.1f, p.m_si = 0.002f, p.m_quietTime = 0;
    p.m_segments = p.m_sweepSegments = segments;
    p.m_sensIndex = 4, p.m_sensitivity = 1e-5f;
  }
};

// A sweep stopped in its first segment keeps that one segment as its data's (in the snapshot,
// the listing and the file); the next run sweeps the two segments entered, which Parameters
// still shows.
TEST_F(OneRun, AStoppedSweepKeepsItsSegmentsAndTheNextSweepsTheCountEntered) {
  Start(HeldForStop(100.0));
  InstallRunnerHooks();
  TestDoc doc;
  Cv(doc, 2);
  host_->onPump = AskInTheSweep(doc, &stopAsked_, ID_CONTROL_STOP_RUN);
  Run(doc);
  host_->onPump = nullptr;
  ClearStop();
  ASSERT_GT(doc.m_pointCount, 0) << host_->LastBoxText();
  ASSERT_LT(doc.m_pointCount, 250);
  EXPECT_EQ(doc.m_snapshot.m_segments, 1.0f);
  EXPECT_EQ(doc.m_snapshot.m_segmentTo, 1);
  doc.m_textPath = home_ + "/stopped.txt";
  doc.ListData(1);
  const std::vector<std::string> listing = LinesOf(ReadAll(doc.m_textPath));
  EXPECT_EQ(After(listing, "Segment = "), "1");
  EXPECT_EQ(std::count(listing.begin(), listing.end(), "Segment 2:"), 0);
  doc.m_saveMode = 1, doc.m_savePath = home_ + "/stopped.bin";
  ASSERT_TRUE(doc.SaveData());
  CDataFile rec(static_cast<std::size_t>(g_maxPoints));
  rec.m_loading = 1, rec.m_typeWord = g_cfgMagic, rec.m_filePath = doc.m_savePath;
  ASSERT_EQ(rec.ReadBinaryFile(false), 1);
  EXPECT_EQ(rec.m_p.m_segments, 1.0f);

  EXPECT_EQ(doc.m_params.m_sweepSegments, 2.0f);  // what Parameters shows
  Run(doc);
  EXPECT_EQ(doc.m_pointCount, 500) << host_->LastBoxText();
  EXPECT_EQ(doc.m_snapshot.m_segments, 2.0f);
  EXPECT_EQ(doc.m_snapshot.m_segmentTo, 2);
}

// Control > Reverse Scan during a sweep: its segments no longer follow from the parameters, so
// the view neither cuts them by the nominal geometry (the first segment is the whole run) nor
// searches peaks per segment.
TEST_F(OneRun, AReversedSweepIsShownWholeWithoutSegmentResults) {
  // Held until the reverse byte is heard: a few readings after it is asked for, whatever the load.
  std::atomic<bool> asked{false};
  qevsim::Options opt{100.0};
  opt.hold = HoldUntilHeard(&asked, wire::kReverseByte, 16);
  Start(opt);
  InstallRunnerHooks();
  TestDoc doc;
  CEcView view;
  doc.AddView(&view);
  // Three segments, reversed in the first: down, up to High E, down to Low E.
  Cv(doc, 3);
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse);
    if (reverse) host_->onPump = AskInTheSweep(doc, &asked, ID_CONTROL_REVERSE_SCAN);
    Run(doc);
    host_->onPump = nullptr;
    ASSERT_GT(doc.m_pointCount, 260) << host_->LastBoxText();  // more than the first segment
    ASSERT_EQ(doc.ScanReversed(), reverse);
    doc.m_snapshot.m_segmentFrom = doc.m_snapshot.m_segmentTo = 1;
    doc.PreparePlotData();
    platform::RecordingContext dc({1000, 700});
    view.OnDraw(dc);
    const std::vector<std::string> texts = dc.Texts();
    EXPECT_EQ(After(texts, "Ep = ").empty(), reverse);
    if (reverse) {
      EXPECT_EQ(doc.m_segIndexStart, 0);
      EXPECT_EQ(doc.m_segIndexEnd, doc.m_pointCount);
    } else {
      EXPECT_LT(doc.m_segIndexEnd, doc.m_pointCount);  // the first segment of two
    }
  }
  doc.RemoveView(&view);
}

// A reversed sweep is the same data in the view, the listing, the file read back and through
// Retrieve (also saved from there and read back): its own potentials, shown and listed whole,
// without segment marks or segment results.
TEST_F(OneRun, AReversedSweepIsTheSameDataInViewListingFileAndRetrieve) {
  std::atomic<bool> asked{false};
  qevsim::Options opt{100.0};
  opt.hold = HoldUntilHeard(&asked, wire::kReverseByte, 16);
  Start(opt);
  InstallRunnerHooks();
  TestDoc doc;
  CEcView view;
  doc.AddView(&view);
  Cv(doc, 3);
  host_->onPump = AskInTheSweep(doc, &asked, ID_CONTROL_REVERSE_SCAN);
  Run(doc);
  host_->onPump = nullptr;
  const std::int32_t n = doc.m_pointCount;
  ASSERT_GT(n, 260) << host_->LastBoxText();
  ASSERT_TRUE(doc.ScanReversed());
  const std::vector<float> x(doc.m_workX.data(), doc.m_workX.data() + n), y(doc.m_workY.data(), doc.m_workY.data() + n);
  // The run turned where it was asked to, before the first vertex of the nominal geometry (0 V,
  // 250 points on): its potentials are not those the parameters give.
  ASSERT_LT(std::adjacent_find(x.begin(), x.begin() + 250, std::less<float>()) - x.begin(), 200);

  // Shown and listed whole: one range, no peak, no segment marks.
  auto check = [&](CEcDoc& d, CEcView& v, const std::string& listing, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(d.ScanReversed());
    EXPECT_EQ(d.m_pointCount, n);
    int differ = 0;
    for (std::int32_t i = 0; i < std::min(n, d.m_pointCount) && differ < 3; ++i) {
      const std::size_t u = static_cast<std::size_t>(i);
      if (d.m_workX[i] != x[u] || d.m_workY[i] != y[u])
        ADD_FAILURE() << "point " << i << ": " << d.m_workX[i] << ", " << d.m_workY[i] << " not " << x[u] << ", "
                      << y[u],
            ++differ;
    }
    d.m_snapshot.m_segmentFrom = d.m_snapshot.m_segmentTo = 1;
    d.PreparePlotData();
    platform::RecordingContext dc({1000, 700});
    v.OnDraw(dc);
    EXPECT_EQ(After(dc.Texts(), "Ep = "), "");
    EXPECT_EQ(d.m_segIndexStart, 0);
    EXPECT_EQ(d.m_segIndexEnd, n);
    d.m_textPath = listing;
    d.ListData(1);
    const std::vector<std::string> lines = LinesOf(ReadAll(listing));
    EXPECT_EQ(After(lines, "Ep = "), "");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Segment 1:"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Segment 2:"), 0);
    return Rows(lines);
  };
  const std::vector<std::string> rows = check(doc, view, home_ + "/run.txt", "the run");
  doc.m_saveMode = 1, doc.m_savePath = home_ + "/reversed.bin";
  ASSERT_TRUE(doc.SaveData());
  doc.RemoveView(&view);

  TestDoc back;
  CEcView backView;
  back.AddView(&backView);
  ASSERT_TRUE(back.OnOpenDocument(home_ + "/reversed.bin")) << host_->LastBoxText();
  ExpectSameRows(check(back, backView, home_ + "/back.txt", "read back"), rows, false);
  back.RemoveView(&backView);

  TestDoc retrieved;
  CEcView retrievedView;
  retrieved.AddView(&retrievedView);
  retrieved.RetrieveFromBytes(RetrieveBytes());
  check(retrieved, retrievedView, home_ + "/retrieved.txt", "retrieved");
  retrieved.m_saveMode = 1, retrieved.m_savePath = home_ + "/retrieved.bin";
  ASSERT_TRUE(retrieved.SaveData());
  retrieved.RemoveView(&retrievedView);

  TestDoc again;
  CEcView againView;
  again.AddView(&againView);
  ASSERT_TRUE(again.OnOpenDocument(home_ + "/retrieved.bin")) << host_->LastBoxText();
  check(again, againView, home_ + "/again.txt", "retrieved, saved and read back");
  again.RemoveView(&againView);
}

// Every reader of the potential input gives the cell's sign: the simulated cell rests at +0.25 V
// and the input reads it negated (-0.25 V) in every path. The open-circuit dialog; the Init E
// that "eio" and "eioei" make the run entry read; the centre of a linear sweep with "eiocenter"
// and the Init E of "eief", both read by the runner; the noise run's open circuit potential; the
// open circuit potential - time run; the potential the galvanostatic impedance offsets; and the
// connection check, which finds the potential it expects.
TEST_F(OneRun, EveryReaderOfThePotentialInputGivesTheCellsSign) {
  Start({200.0});
  InstallRunnerHooks();
  const auto value = [](const std::string& text, const std::string& label) {
    const std::string::size_type at = text.find(label);
    return at == std::string::npos ? std::nan("") : Number(text.substr(at + label.size()));
  };
  {
    SCOPED_TRACE("the input itself");
    CRun r(control_);
    r.m_adcCount = 50000, r.m_adcInput = 9;
    r.SendCommand(wire::kPotentialReadBegin);
    r.SendCommand(wire::kReadAdc);
    const float sum = r.m_port.ReadLE32();
    r.SendCommand(wire::kPotentialReadEnd);
    EXPECT_NEAR((sum / 50000.0 - 32768) * 10 / 32768, -0.25, 0.001);
  }
  {
    SCOPED_TRACE("the open-circuit dialog");
    TestDoc doc;
    std::string shown;
    host_->dialogScripts.push_back([&](platform::Dialog& d) { shown = d.GetText(COpenCirE::kIdValue); });
    doc.OnControlOpenCircuitPotential();
    EXPECT_NEAR(Number(shown), 0.25, 0.001) << shown;
  }
  const struct {
    const char* name;
    std::vector<std::string> lines;
    std::function<void(CEcDoc&)> before;
    std::function<void(CEcDoc&, const std::string& texts)> check;
  } cases[] = {
      {"eio",
       {"tech:lsv", "ei:0", "ef:0.1", "eio"},
       nullptr,
       [](CEcDoc& d, const std::string&) {
         EXPECT_NEAR(d.m_workX[0], 0.25, 0.005);
         EXPECT_NEAR(d.m_workX[d.m_pointCount - 1], 0.1, 0.005);
       }},
      {"eioei",
       {"tech:lsv", "ei:0", "ef:0.1", "eioei:0.05"},
       nullptr,
       [](CEcDoc& d, const std::string&) { EXPECT_NEAR(d.m_workX[0], 0.3, 0.005); }},
      {"eiocenter",
       {"tech:lsv", "ei:0", "ef:0.1", "eiocenter"},
       nullptr,
       [](CEcDoc& d, const std::string&) {
         EXPECT_NEAR(d.m_workX[0], 0.2, 0.005);
         EXPECT_NEAR(d.m_workX[d.m_pointCount - 1], 0.3, 0.005);
         EXPECT_NEAR(d.m_snapshot.centerE, 0.25, 0.005);
       }},
      // With "eio" too the run entry reads nothing and Init E is 0 V: the sweep goes up from
      // Init E towards Final E, in a window centred on the potential the runner read.
      {"eio with eiocenter",
       {"tech:lsv", "ei:-0.1", "ef:0.1", "eio", "eiocenter"},
       nullptr,
       [](CEcDoc& d, const std::string&) {
         EXPECT_NEAR(d.m_workX[0], 0.2, 0.005);
         EXPECT_NEAR(d.m_workX[d.m_pointCount - 1], 0.3, 0.005);
         EXPECT_NEAR(d.m_snapshot.centerE, 0.25, 0.005);
       }},
      {"eief",
       {"tech:lsv", "ei:0", "ef:0.1", "eief"},
       nullptr,
       [](CEcDoc& d, const std::string&) {
         EXPECT_NEAR(d.m_workX[0], 0.25, 0.005);
         EXPECT_NEAR(d.m_workX[d.m_pointCount - 1], 0.1, 0.005);
       }},
      {"noise",
       {"tech:ecn", "ecne", "si:0.1", "st:2"},
       nullptr,
       [&](CEcDoc& d, const std::string&) {
         EXPECT_NEAR(d.m_snapshot.centerE, 0.25, 0.001);
         d.m_textPath = home_ + "/ecn.txt";
         d.ListData(1);
         EXPECT_NEAR(value(ReadAll(d.m_textPath), "Open Circuit E (V) = "), 0.25, 0.001);
       }},
      {"open circuit potential - time",
       {"tech:ocpt", "si:1", "st:60", "eh:1", "el:-1"},
       nullptr,
       [](CEcDoc& d, const std::string&) { EXPECT_NEAR(d.m_workY[d.m_pointCount - 1], 0.25, 0.003); }},
      {"galvanostatic impedance",
       {"tech:imp", "ei:0.25", "fh:1000", "fl:300", "amp:0.1"},
       [](CEcDoc& d) { d.m_params.m_impMode = kImpModeGalvanostatic; },
       [&](CEcDoc&, const std::string& texts) { EXPECT_NEAR(value(texts, "E="), 0.25, 0.001) << texts; }},
      {"connection check",
       {"tech:lsv", "ei:0.25", "ef:0.3"},
       [](CEcDoc&) { g_checkConnBeforeRun = 1; },
       [](CEcDoc& d, const std::string&) {
         g_checkConnBeforeRun = 0;
         EXPECT_GT(d.m_pointCount, 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestDoc doc;
    for (std::string line : c.lines) {
      doc.m_macro.line = line;
      ASSERT_EQ(doc.ExecMacroCommand(), 1) << line;
    }
    for (std::string line : {"v:0.1", "si:0.001", "qt:0", "sens:1e-5", "run"}) {
      doc.m_macro.line = line;
      ASSERT_EQ(doc.ExecMacroCommand(), 1) << line;
    }
    if (c.before) c.before(doc);
    host_->boxes.clear();
    platform::RecordingContext dc({1000, 700});
    doc.RunExperiment(&dc);
    ASSERT_GT(doc.m_pointCount, 0) << host_->LastBoxText();
    EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
    std::string texts;
    for (const std::string& t : dc.Texts()) texts += t + "\n";
    c.check(doc, texts);
  }
}

// Differential pulse amperometry's difference is forward - reverse wherever it is shown: every
// listed row's Diff is its For less its Rev, and the peak the listing reports is the peak the view
// reports for the difference it plots, and the one the repetitive-run report finds in the file.
TEST_F(OneRun, TheDifferenceOfAPulseAmperometryHasOneSign) {
  Start({200.0});
  InstallRunnerHooks();
  TestDoc doc;
  CEcView view;
  doc.AddView(&view);
  for (const std::string line : {"tech:dpa", "es1:0.6", "es2:0", "es3:0.6", "st1:0.1", "st2:0.05", "st3:0.05", "cl:20",
                                 "qt:0", "sens:1e-5", "run"}) {
    doc.m_macro.line = line;
    ASSERT_EQ(doc.ExecMacroCommand(), 1) << line;
  }
  doc.RunExperiment(nullptr);
  const std::int32_t n = doc.m_pointCount;
  ASSERT_GT(n, 10) << host_->LastBoxText();
  const Shown shown = Look(doc, view, home_ + "/dpa.txt");
  ASSERT_EQ(static_cast<std::int32_t>(shown.rows.size()), n);
  for (const std::string& row : shown.rows) {
    double v[4];
    ASSERT_EQ(std::sscanf(row.c_str(), "%lf, %lf, %lf, %lf", &v[0], &v[1], &v[2], &v[3]), 4) << row;
    ASSERT_NEAR(v[1], v[2] - v[3], 1e-3 * (std::fabs(v[2]) + std::fabs(v[3]))) << row;
  }
  // A peak in the forward currents, as an injection into a flowing stream gives: the plotted
  // difference, and the peak reported in the listing, the view and the report.
  for (std::int32_t k = 0; k < n; ++k)
    doc.m_workY[k] += 4e-5f * std::exp(-0.5f * std::pow((k - n / 2.0f) / (n / 10.0f), 2.0f));
  doc.PreparePlotData();
  for (std::int32_t k = 0; k < n; ++k)
    ASSERT_FLOAT_EQ(doc.m_dataY[doc.m_plotRangeStart + k], doc.m_workY[k] - doc.m_workY[n + k]) << k;
  doc.m_textPath = home_ + "/dpa-results.txt";
  doc.ListData(1);
  const std::string text = ReadAll(doc.m_textPath);
  const std::string listed = After(LinesOf(text), "ip = ");
  ASSERT_FALSE(listed.empty()) << text;
  platform::RecordingContext dc({1000, 700});
  view.OnDraw(dc);
  EXPECT_EQ(After(dc.Texts(), "ip = "), listed);
  doc.m_saveMode = 1, doc.m_savePath = home_ + "/dpa.bin";
  ASSERT_TRUE(doc.SaveData());
  ReportData data;
  ASSERT_TRUE(dochooks::ReadReportData(home_ + "/dpa.bin", data));
  const std::string report = ReportResults(data, 0, 0);
  const std::string::size_type at = report.find("ip (A) = ");
  ASSERT_NE(at, std::string::npos) << report;
  EXPECT_NEAR(Number(report.substr(at + 9)), Number(listed), 1e-3 * std::fabs(Number(listed))) << report;
  doc.RemoveView(&view);
}

// A bulk electrolysis whose instrument falls silent or hangs up during the pre-electrolysis has
// no data of its own: none of the pre-electrolysis's readings becomes the run's, the window
// keeps the data it showed, and the log says the pre-electrolysis failed.
TEST_F(OneRun, ABulkElectrolysisFailedInItsPreElectrolysisKeepsNoPoint) {
  for (bool hangup : {false, true}) {
    SCOPED_TRACE(hangup);
    qevsim::Options opt{100.0};
    // Ten readings into the pre-electrolysis (four bytes each).
    (hangup ? opt.hangupAfterCommand : opt.stallAfterCommand) = wire::kStartElectrolysis;
    (hangup ? opt.hangupAfterBytes : opt.stallAfterBytes) = 40;
    Start(opt);
    InstallRunnerHooks();
    TestDoc doc;
    Cv(doc, 2);
    Run(doc);  // the data shown before
    const std::int32_t before = doc.m_pointCount;
    ASSERT_EQ(before, 500) << host_->LastBoxText();
    ExperimentParams& p = doc.m_params;
    doc.m_technique = p.m_technique = kTechBe;
    p.m_initE = -0.2f, p.m_preE = 0.0f, p.m_holdTime = 5, p.m_runTime = 5, p.m_endCurrentRatio = 0;
    p.m_si = p.m_dataInterval = 0.1f;
    testing::internal::CaptureStderr();
    Run(doc);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(doc.m_runFailed, 1);
    EXPECT_EQ(doc.m_pointCount, before);
    EXPECT_EQ(doc.m_snapshot.m_technique, kTechCv);
    EXPECT_EQ(doc.Title(), "Run Unsaved");
    EXPECT_NE(log.find("No point is kept (the pre-electrolysis failed"), std::string::npos) << log;
    EXPECT_NE(host_->LastBoxText().find("Link failed."), std::string::npos) << host_->LastBoxText();
    Restart();
  }
}

// Surface interrogation: the probe's curve follows the substrate's. The view has it as the
// second run, the listing as the probe curve, and the saved file keeps it as its extra points.
TEST_F(OneRun, TheProbeCurveOfASurfaceInterrogationIsShownListedAndSaved) {
  Start({50.0});
  InstallRunnerHooks();
  TestDoc doc;
  ExperimentParams& p = doc.m_params;
  // Substrate: sweep 0.5 -> 0 V and back at 0.1 V/s on 1e-4 A/V; probe: sweep 0.5 -> 0 V at
  // 0.05 V/s on 1e-8 A/V; no wait between the runs.
  doc.m_technique = p.m_technique = kTechSisecm;
  p.m_sensIndex = 3, p.m_sensitivity = 1e-4f, p.m_sens2Index = 7, p.m_sensitivity2 = 1e-8f;
  p.m_stepE2[0] = 0.5f, p.m_stepTime2[0] = 0.0f, p.m_stepRate[0] = 0.1f, p.m_segments = p.m_sweepSegments = 2;
  p.m_si = 0.001f;
  p.m_stepE2[1] = 0.5f, p.m_stepTime2[1] = 0.0f, p.m_stepRate[1] = 0.05f, p.m_impCycles[6] = 1;
  p.m_sampleWidth = 0.002f;
  p.m_pulseWidth = p.m_pulseWidth2 = 0.5f, p.m_stepTime[0] = p.m_stepTime[1] = 0.01f;
  p.m_quietTime = 0, p.m_runTime = 0;
  p.m_scanDirection = 0, p.m_smplChannel = 0, p.m_motor = 0, p.m_delayTime = 0, p.m_tolerance = 0;
  p.m_initE = 0.5f, p.m_finalE = 0.0f;
  Run(doc);
  const std::int32_t n = doc.m_pointCount, probe = doc.m_extraPointCount;
  ASSERT_GT(n, 100) << host_->LastBoxText();
  ASSERT_GT(probe, 100);
  // The view's second run.
  doc.m_graphType = plotkind::kSisecmSecondRun;
  doc.PreparePlotData();
  EXPECT_EQ(doc.m_plotRangeStart, n);
  EXPECT_EQ(doc.m_plotRangeEnd, n + probe);
  // The listing's probe curve.
  doc.m_textPath = home_ + "/sisecm.txt";
  doc.ListData(1);
  const std::vector<std::string> rows = Rows(LinesOf(ReadAll(doc.m_textPath)));
  EXPECT_EQ(static_cast<std::int32_t>(rows.size()), n + probe);
  // The file's extra points: the probe's currents.
  doc.m_saveMode = 1, doc.m_savePath = home_ + "/sisecm.bin";
  ASSERT_TRUE(doc.SaveData());
  CDataFile rec(static_cast<std::size_t>(g_maxPoints));
  rec.m_loading = 1, rec.m_typeWord = g_cfgMagic, rec.m_filePath = doc.m_savePath;
  ASSERT_EQ(rec.ReadBinaryFile(false), 1);
  EXPECT_EQ(rec.m_pointCount, n);
  ASSERT_EQ(rec.m_extraPointCount, probe);
  EXPECT_EQ(rec.m_pointCount2, probe);
  for (std::int32_t j = 0; j < probe; ++j) ASSERT_EQ(rec.m_y[n + j], doc.m_workY[n + j]) << j;
}

}  // namespace
