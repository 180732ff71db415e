// Analysis > Special Analysis (corrosion rate) on generated polarisation curves whose
// corrosion current and Tafel slopes are known.
#include <cmath>

#include "app/doccmds.h"
#include "base/techname.h"
#include "dataproc/corrdlg.h"
#include "proc_fixture.h"
#include "support/message_table.h"

using platform::Dialog;

namespace {

double Num(Dialog& d, int id) { return std::stod(d.GetText(id)); }

// A Butler-Volmer curve: i = icorr (10^((E - Ecorr) / ba) - 10^(-(E - Ecorr) / bc)), anodic
// positive; ba, bc in volts per decade. With a limit, the anodic branch levels off at it.
struct Curve {
  double ecorr = -0.25, icorr = 1e-6, ba = 0.06, bc = 0.08, anodicLimit = 0.0, offset = 0.0;
  double operator()(double e) const {
    double a = icorr * std::pow(10.0, (e - ecorr) / ba);
    if (anodicLimit > 0.0) a = a / (1.0 + a / anodicLimit);
    return a - icorr * std::pow(10.0, -(e - ecorr) / bc) + offset;
  }
};

class CorrosionTest : public ProcTest {
 protected:
  void SetUp() override {
    ProcTest::SetUp();
    host_->boxes.clear();  // the document's own boxes at construction
  }
  // A Tafel scan from e1 to e2 sampled every si volts (one segment).
  void Scan(const Curve& c, float e1 = -0.5f, float e2 = 0.0f, float si = 0.001f) {
    ExperimentParams& p = P();
    p.m_initE = e1, p.m_finalE = e2, p.m_si = si, p.m_segments = p.m_sweepSegments = 1.0f;
    const int n = static_cast<int>(std::lround(std::fabs(e2 - e1) / si)) + 1;
    const float dir = e2 >= e1 ? 1.0f : -1.0f;
    auto x = [=](int i) { return e1 + dir * si * static_cast<float>(i); };
    SetData(kTechTafel, n, n, x, [=](int i) { return static_cast<float>(c(x(i))); });
  }
  void Windows(Dialog& d, const char* cf, const char* ct, const char* af, const char* at) {
    d.SetText(CCorr::kIdCathFrom, cf), d.SetText(CCorr::kIdCathTo, ct);
    d.SetText(CCorr::kIdAnoFrom, af), d.SetText(CCorr::kIdAnoTo, at);
  }
  void Run(std::function<void(Dialog&)> script) {
    Script(std::move(script));
    D().OnAnalysisSpecialAnalysis();
  }
};

}  // namespace

// Each message name against its number and text, typed from the dialog's message table.
TEST(CorrosionMessages, EveryNameStandsForItsNumberAndText) {
  const std::initializer_list<MessageRow> kRows = {
      {CCorr::kMsgEeqOutOfRange, 1, "Equilibrium Potential is out of potential range."},
      {CCorr::kMsgNoCathodicRoom, 2,
       "Potential at least 80 mV more negative than equilibrium potential is required for fitting."},
      {CCorr::kMsgNoAnodicRoom, 3,
       "Potential at least 80 mV more positive than equilibrium potential is required for fitting."},
      {CCorr::kMsgNoZeroCurrent, 4, "Potential at zero current not found."},
      {CCorr::kMsgOneSegment, 5, "Only 1 segment data is available."},
      {CCorr::kMsgFewCathodicPoints, 6,
       "At least 3 data points are needed in the cathodic Tafel slope potential range."},
      {CCorr::kMsgFewAnodicPoints, 7, "At least 3 data points are needed in the anodic Tafel slope potential range."},
      {CCorr::kMsgFewEeqPoints, 8, "At least 3 data points are needed within 10 mV of the equilibrium potential."},
  };
  ExpectMessageTable(kRows, [](int code) { return CCorr::ErrorText(code); });
}

// The windows the dialog proposes from the data: Eeq where |i| is least, each Tafel window
// from 60 mV to 60 mV + R beyond it, held inside the scan; a side with less than 90 mV of
// data beyond Eeq keeps its window.
TEST_F(CorrosionTest, DefaultWindowsFollowTheEquilibriumPotential) {
  struct Case {
    double ecorr;
    float e1, e2;
    const char* range;
    const char *eeq, *cf, *ct, *af, *at;
  } cases[] = {
      {-0.25, -0.5f, 0.0f, "0.06", "-0.250", "-0.370", "-0.310", "-0.190", "-0.130"},
      {-0.45, -0.5f, 0.0f, "0.06", "-0.450", "0", "0", "-0.390", "-0.330"},
      {-0.20, -0.35f, 0.0f, "0.15", "-0.200", "-0.350", "-0.260", "-0.140", "0.000"},
      // An Eeq just below 0 shows as 0, not "-0.000".
      {-0.0003, -0.3003f, 0.0997f, "0.06", "0.000", "-0.120", "-0.060", "0.060", "0.100"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.ecorr);
    D().m_corrosion = CEcDoc::CorrosionEntries();
    Curve c;
    c.ecorr = k.ecorr;
    Scan(c, k.e1, k.e2);
    Run([&](Dialog& d) {
      // On opening with no windows yet, and again on "Default Setting" after a change of R.
      d.SetText(CCorr::kIdRange, k.range);
      d.Command(CCorr::kIdDefault);
      EXPECT_EQ(d.GetText(CCorr::kIdEeq), k.eeq);
      EXPECT_EQ(d.GetText(CCorr::kIdCathFrom), k.cf);
      EXPECT_EQ(d.GetText(CCorr::kIdCathTo), k.ct);
      EXPECT_EQ(d.GetText(CCorr::kIdAnoFrom), k.af);
      EXPECT_EQ(d.GetText(CCorr::kIdAnoTo), k.at);
      d.Command(platform::kIdcCancel);
    });
  }
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
}

// Slopes, intercepts, polarisation resistance and corrosion current of a Butler-Volmer curve
// against the values it was made from; the rates against the conversions written out here.
TEST_F(CorrosionTest, ButlerVolmerCurveGivesItsCurrentSlopesAndRates) {
  const Curve c;
  Scan(c);
  const double sa = 1.0 / c.ba, sc = 1.0 / c.bc;
  const double rp = 1.0 / (c.icorr * std::log(10.0) * (sa + sc));  // the curve's slope at Ecorr
  const double fw = 55.845, n = 2, rho = 7.87, area = 2.0;
  double shown = 0;
  Run([&](Dialog& d) {
    EXPECT_EQ(d.GetText(CCorr::kIdCathFrom), "-0.370");
    d.SetText(CCorr::kIdArea, "2");
    d.SetText(CCorr::kIdFormulaWeight, "55.845");
    d.SetText(CCorr::kIdElectrons, "2");
    d.SetText(CCorr::kIdDensity, "7.87");
    d.Command(CCorr::kIdCalculate);
    EXPECT_NEAR(Num(d, CCorr::kIdAnoSlope), sa, 0.02 * sa);
    EXPECT_NEAR(Num(d, CCorr::kIdCathSlope), sc, 0.02 * sc);
    EXPECT_NEAR(Num(d, CCorr::kIdAnoIntercept), -6.0, 0.02);
    EXPECT_NEAR(Num(d, CCorr::kIdCathIntercept), -6.0, 0.02);
    EXPECT_NEAR(Num(d, CCorr::kIdPolR), rp, 0.03 * rp);
    shown = Num(d, CCorr::kIdCorrCurrent);
    EXPECT_NEAR(shown, c.icorr, 0.04 * c.icorr);
    EXPECT_EQ(d.GetText(CCorr::kIdCorrCurrent).find("e-006"), 5u) << d.GetText(CCorr::kIdCorrCurrent);
    const double cmPerS = shown / area * fw / (n * 96484.0 * rho);
    EXPECT_NEAR(Num(d, CCorr::kIdRateMil), cmPerS * 365 * 24 * 3600 / 2.54 * 1000, 1e-3 * Num(d, CCorr::kIdRateMil));
    EXPECT_NEAR(Num(d, CCorr::kIdRateAngs), cmPerS * 60 * 1e8, 1e-3 * Num(d, CCorr::kIdRateAngs));
    EXPECT_NEAR(Num(d, CCorr::kIdRateGram), shown * 3600 / 96484.0 / n * fw, 1e-3 * Num(d, CCorr::kIdRateGram));
    d.Command(platform::kIdcOk);
  });
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  // The document keeps what the dialog showed, and the view's flags are set.
  CEcDoc& doc = D();
  EXPECT_EQ(doc.m_tafelResults, 1);
  EXPECT_EQ(doc.m_corrosionDone, 1);
  EXPECT_FLOAT_EQ(doc.m_tafel[5], static_cast<float>(shown));
  EXPECT_NEAR(doc.m_tafel[0], sc, 0.02 * sc);
  EXPECT_LT(doc.m_cathodicSlope, 0.0f);
  EXPECT_GT(doc.m_anodicSlope, 0.0f);
  EXPECT_EQ(doc.m_electrodeArea, 2.0f);
  EXPECT_FLOAT_EQ(doc.m_corrosion.cathodicFrom, -0.37f);
  EXPECT_NEAR(doc.m_workX[doc.m_corrosionIndex], -0.25f, 1e-6);
  EXPECT_NEAR(doc.m_workX[doc.m_cathodicIdx[0]], -0.37f, 1e-6);
  EXPECT_NEAR(doc.m_workX[doc.m_cathodicIdx[1]], -0.31f, 1e-6);
  EXPECT_NEAR(doc.m_workX[doc.m_anodicIdx[0]], -0.19f, 1e-6);
  EXPECT_NEAR(doc.m_workX[doc.m_anodicIdx[1]], -0.13f, 1e-6);
  EXPECT_EQ(doc.m_plotRangeStart, 0);
  EXPECT_EQ(doc.m_plotRangeEnd, doc.m_plotPointCount);
  EXPECT_GE(doc.m_plotRangeEnd, 499);

  // Cancel keeps nothing: the document's entries and results stay.
  const float kept = doc.m_tafel[5];
  Run([&](Dialog& d) {
    EXPECT_EQ(d.GetText(CCorr::kIdArea), "2");
    Windows(d, "-0.4", "-0.3", "-0.2", "-0.1");
    d.SetText(CCorr::kIdArea, "5");
    d.Command(CCorr::kIdCalculate);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(doc.m_tafel[5], kept);
  EXPECT_EQ(doc.m_electrodeArea, 2.0f);
  EXPECT_FLOAT_EQ(doc.m_corrosion.cathodicFrom, -0.37f);
}

// With one window too narrow, the corrosion current is the other line's current at Eeq, and
// the narrow window's earlier results are not left beside it.
TEST_F(CorrosionTest, OneValidWindowGivesThatLinesCurrentAtEquilibrium) {
  const Curve c;
  Scan(c);
  struct Case {
    const char *cf, *ct, *af, *at;
    int slopeId, clearedId;
    double slope;
  } cases[] = {
      {"-0.315", "-0.31", "-0.19", "-0.13", CCorr::kIdAnoSlope, CCorr::kIdCathSlope, 1.0 / c.ba},
      {"-0.37", "-0.31", "-0.19", "-0.185", CCorr::kIdCathSlope, CCorr::kIdAnoSlope, 1.0 / c.bc},
  };
  for (const Case& k : cases) {
    Run([&](Dialog& d) {
      d.Command(CCorr::kIdCalculate);  // both windows: every result filled
      Windows(d, k.cf, k.ct, k.af, k.at);
      d.Command(CCorr::kIdCalculate);
      EXPECT_NEAR(Num(d, k.slopeId), k.slope, 0.02 * k.slope);
      EXPECT_NEAR(Num(d, CCorr::kIdCorrCurrent), c.icorr, 0.05 * c.icorr);
      EXPECT_EQ(d.GetText(k.clearedId), "0");
      d.Command(platform::kIdcOk);
    });
    EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
    const bool anodic = k.slopeId == CCorr::kIdAnoSlope;
    EXPECT_EQ((anodic ? D().m_cathodicIdx : D().m_anodicIdx)[1], 0);
    EXPECT_NE((anodic ? D().m_anodicIdx : D().m_cathodicIdx)[1], 0);
  }
}

// Each refusal names what is wrong, and the dialog stays open with its values.
TEST_F(CorrosionTest, RefusalsExplainThemselves) {
  Curve shifted;
  shifted.offset = 2e-3;  // never crosses zero
  Curve coarse;
  struct Case {
    const char* name;
    Curve curve;
    float e1, e2, si;
    std::function<void(Dialog&)> act;
    const char* text;
  } cases[] = {
      {"Eeq outside the scan", {}, -0.5f, 0.0f, 0.001f,
       [](Dialog& d) {
         d.SetText(CCorr::kIdEeq, "0.2");
         d.Command(CCorr::kIdCalculate);
       },
       "Equilibrium Potential is out of potential range."},
      {"no valid window", {}, -0.5f, 0.0f, 0.001f,
       [&](Dialog& d) {
         Windows(d, "-0.3", "-0.305", "-0.2", "-0.195");
         d.Command(CCorr::kIdCalculate);
       },
       "Equilibrium Potential is out of potential range."},
      {"no zero current", shifted, -0.5f, 0.0f, 0.001f,
       [&](Dialog& d) {
         Windows(d, "-0.37", "-0.31", "-0.19", "-0.13");
         d.SetText(CCorr::kIdEeq, "-0.25");
         d.Command(CCorr::kIdCalculate);
       },
       "Potential at zero current not found."},
      {"fit without 80 mV below", {}, -0.30f, 0.0f, 0.001f, [](Dialog& d) { d.Command(CCorr::kIdFit); },
       "Potential at least 80 mV more negative than equilibrium potential is required for fitting."},
      {"fit without 80 mV above", {}, -0.5f, -0.2f, 0.001f, [](Dialog& d) { d.Command(CCorr::kIdFit); },
       "Potential at least 80 mV more positive than equilibrium potential is required for fitting."},
      {"two points in the cathodic window", coarse, -0.5f, 0.0f, 0.01f,
       [&](Dialog& d) {
         Windows(d, "-0.365", "-0.345", "-0.19", "-0.13");
         d.Command(CCorr::kIdCalculate);
       },
       "At least 3 data points are needed in the cathodic Tafel slope potential range."},
      {"two points in the anodic window", coarse, -0.5f, 0.0f, 0.01f,
       [&](Dialog& d) {
         Windows(d, "-0.37", "-0.31", "-0.185", "-0.165");
         d.Command(CCorr::kIdCalculate);
       },
       "At least 3 data points are needed in the anodic Tafel slope potential range."},
      {"two points around Eeq", coarse, -0.5f, 0.0f, 0.01f,
       [&](Dialog& d) {
         d.SetText(CCorr::kIdEeq, "-0.255");
         d.Command(CCorr::kIdCalculate);
       },
       "At least 3 data points are needed within 10 mV of the equilibrium potential."},
      {"a second segment that is not there", {}, -0.5f, 0.0f, 0.001f,
       [](Dialog& d) {
         d.SetSel(CCorr::kIdSegment, 1);
         d.Command(CCorr::kIdSegment, Dialog::Notify::SelChange);
         EXPECT_EQ(d.GetSel(CCorr::kIdSegment), 0);
       },
       "Only 1 segment data is available."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    D().m_corrosion = CEcDoc::CorrosionEntries();
    Scan(k.curve, k.e1, k.e2, k.si);
    host_->boxes.clear();
    bool open = false;
    Run([&](Dialog& d) {
      k.act(d);
      open = !d.Ended();
      // OK calculates first and stays open on the same refusal.
      if (std::string(k.text).find("fitting") == std::string::npos &&
          std::string(k.text).find("segment") == std::string::npos) {
        d.Command(platform::kIdcOk);
        EXPECT_FALSE(d.Ended());
      }
      d.Command(platform::kIdcCancel);
    });
    EXPECT_TRUE(open);
    ASSERT_FALSE(host_->boxes.empty());
    EXPECT_EQ(host_->boxes[0].spec.text, k.text);
    EXPECT_EQ(host_->boxes[0].spec.caption, "Error");
    EXPECT_EQ(D().m_tafelResults, 0);
  }
}

// Without density, formula weight, electrons or area the rates show "0".
TEST_F(CorrosionTest, RatesNeedEveryElectrodeProperty) {
  Scan(Curve());
  Run([](Dialog& d) {
    d.SetText(CCorr::kIdFormulaWeight, "55.845");
    d.SetText(CCorr::kIdElectrons, "2");
    d.SetText(CCorr::kIdDensity, "7.87");
    d.SetText(CCorr::kIdArea, "0");
    d.Command(CCorr::kIdCalculate);
    for (int id : {CCorr::kIdRateMil, CCorr::kIdRateAngs, CCorr::kIdRateGram}) EXPECT_EQ(d.GetText(id), "0");
    EXPECT_NE(d.GetText(CCorr::kIdCorrCurrent), "0");
    d.Command(platform::kIdcOk);
  });
  for (int i = 6; i < 9; ++i) EXPECT_EQ(D().m_tafel[i], 0.0f);
}

// Fit moves the free window until both lines meet at Eeq; a fixed window stays where it is.
TEST_F(CorrosionTest, FitBringsBothLinesToOneCurrentAtEquilibrium) {
  Curve c;
  c.anodicLimit = 2e-4;  // the anodic branch bends away from its Tafel line
  Scan(c);
  for (int fix : {0, CCorr::kIdFixCathodic}) {
    SCOPED_TRACE(fix);
    Run([&](Dialog& d) {
      Windows(d, "-0.4", "-0.33", "-0.1", "-0.03");
      if (fix) d.SetCheck(fix, 1);
      d.Command(CCorr::kIdCalculate);
      const double before = std::fabs(Num(d, CCorr::kIdCathIntercept) - Num(d, CCorr::kIdAnoIntercept));
      d.Command(CCorr::kIdFit);
      const double after = std::fabs(Num(d, CCorr::kIdCathIntercept) - Num(d, CCorr::kIdAnoIntercept));
      EXPECT_LT(after, before / 4) << before;
      EXPECT_LT(after, 0.02);
      if (fix) {
        EXPECT_EQ(d.GetText(CCorr::kIdCathFrom), "-0.400");
        EXPECT_EQ(d.GetText(CCorr::kIdCathTo), "-0.330");
      }
      EXPECT_NEAR(Num(d, CCorr::kIdCorrCurrent), c.icorr, 0.1 * c.icorr);
      d.Command(platform::kIdcCancel);
    });
  }
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
}

// A record whose sample interval is 0, or a curve of three points, gives messages, not a crash.
TEST_F(CorrosionTest, DegenerateRecordsAreAnsweredWithMessages) {
  Scan(Curve());
  P().m_si = 0.0f;
  D().CopyParamsToData();
  Run([](Dialog& d) {
    d.Command(CCorr::kIdCalculate);
    d.Command(CCorr::kIdFit);
    d.Command(platform::kIdcCancel);
  });
  Scan(Curve(), -0.26f, -0.24f, 0.01f);
  Run([](Dialog& d) {
    d.Command(CCorr::kIdCalculate);
    d.Command(CCorr::kIdFit);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_FALSE(host_->boxes.empty());
}
