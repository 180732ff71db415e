// The CV fitting engine: constants fitted back from simulated voltammograms with
// noise, the dialog's choices, stop, the text functions and the capacity rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "cvsim/cvfit.h"
#include "cvsim/cvfitdlg.h"
#include "cvsim_fixture.h"
#include "platform/headless/headless_host.h"
#include "support/control_ids.h"

using namespace cvtest;

namespace {

using Notify = platform::Dialog::Notify;

// Measured scales its noise by the peak current, so 0.01 gives noise of about 1% of the peak. The
// twelve uniform numbers it sums have a spread near one, and its seed is fixed, so the data are
// the same on each run.
TEST(CvFit, FitsRateConstantAndAlphaBackFromANoisyCurve) {
  platform::ScopedHeadlessHost host;
  const Measured data(2e-3f, 0.0f, 0.4f, 0.01);
  auto f = data.Engine(2e-4f, 0.02f, 0.5f);  // k0 a decade off, E0 20 mV off
  // The script has to be queued before RunFit, which opens the dialog it drives. The capacitance
  // is held because the data were simulated with none.
  host->dialogScripts.push_back([](platform::Dialog& d) {
    EXPECT_EQ(d.Caption(), "CV Fitting Parameter");
    d.SetCheck(kIdFitCapacitanceFix, 1);
    d.SetSel(kIdFitSkip, 2);  // every third point during the search
    d.Command(kIdFitSkip, Notify::SelChange);
  });
  ASSERT_EQ(f->RunFit(nullptr), 1);
  // The rate constant is judged by its ratio, so 0.10 allows 1.8e-3 to 2.2e-3. E0 needs an
  // absolute limit, as its true value is zero.
  EXPECT_NEAR(f->m_curK[1][0] / 2e-3, 1.0, 0.10);
  EXPECT_NEAR(f->m_curK[1][2], 0.4, 0.05);
  EXPECT_NEAR(f->m_curK[1][1], 0.0, 0.005);
  EXPECT_EQ(f->m_step, 1);  // the final curve at full resolution
  // The fitted curve is in the units of the measured current.
  EXPECT_NEAR(*std::max_element(f->m_sim, f->m_sim + f->m_N) / *std::max_element(data.y.begin(), data.y.end()), 1.0,
              0.03);
}

// With ks at 1e4 the electron transfer keeps up with the sweep, so the curve hardly depends on ks
// or alpha. Both are fixed because the data could not settle them, which leaves one free
// parameter, the standard potential.
TEST(CvFit, ReversibleCurveGivesBackItsStandardPotential) {
  platform::ScopedHeadlessHost host;
  const Measured data(1e4f, 0.05f, 0.5f, 0.01);
  auto f = data.Engine(1e4f, 0.0f, 0.5f);
  host->dialogScripts.push_back([](platform::Dialog& d) {
    const CvFitRowIds& row = CvFitRow(1);
    d.SetCheck(row.firstFix, 1);
    d.SetCheck(row.alphaFix, 1);
    d.SetCheck(kIdFitCapacitanceFix, 1);
    d.SetSel(kIdFitSkip, 2);
    d.Command(kIdFitSkip, Notify::SelChange);
  });
  ASSERT_EQ(f->RunFit(nullptr), 1);
  EXPECT_EQ(f->m_n, 1);
  EXPECT_NEAR(f->m_curK[1][1], 0.05, 0.001);
}

// The data carry no noise and the engine starts from the very constants that made them, so the
// mechanism's own curve already fits. The low simulation count shows that no long search was run.
TEST(CvFit, MatchingMechanismIsTakenAsItStands) {
  platform::ScopedHeadlessHost host;
  const Measured data(1e-2f, 0.0f, 0.5f, 0.0);
  auto f = data.Engine(1e-2f, 0.0f, 0.5f);
  ASSERT_EQ(f->RunFit(nullptr), 1);
  EXPECT_EQ(f->m_mechMatches, 1);
  EXPECT_LT(f->m_mechError, 5e-5);
  EXPECT_EQ(f->m_fitLow, -0.5f);
  EXPECT_EQ(f->m_fitHigh, 0.5f);
  EXPECT_LT(f->m_simulations, 10);
}

TEST(CvFit, StopEndsTheSearchWithTheBestSoFar) {
  platform::ScopedHeadlessHost host;
  const Measured data(2e-3f, 0.0f, 0.4f, 0.01);
  auto f = data.Engine(2e-4f, 0.02f, 0.5f);
  int pumps = 0;
  CCvFitEngine* engine = f.get();
  // The stop is raised from inside the run, at the fortieth pump. The callback refers to locals of
  // this test, so it is cleared once RunFit returns.
  host->onPump = [&] {
    if (++pumps == 40) engine->m_stopRequested = 1;
  };
  platform::RecordingContext dc{{1000, 700}};
  ASSERT_EQ(f->RunFit(&dc), 1);
  host->onPump = nullptr;
  EXPECT_EQ(f->m_stopRequested, 1);
  EXPECT_LT(f->m_simulations, 200);
  EXPECT_LT(f->m_bestError, 1e30);
  // The progress was drawn: the error and the time.
  const auto texts = dc.Texts();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("FitError=", 0) == 0; }));
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("Time = 00:", 0) == 0; }));
}

TEST(CvFit, RestartsPastTheStepTableUseItsLastEntry) {
  platform::ScopedHeadlessHost host;
  const Measured data(2e-3f, 0.0f, 0.4f, 0.0);
  auto f = data.Engine(2e-4f, 0.02f, 0.5f);
  // The engine is driven by hand in this order so that the vertices can be inspected without a
  // search. A simplex for m_n parameters has m_n + 1 corners, hence v from 0 and j from 1.
  f->Prepare();
  f->BuildSimplex(0);
  ASSERT_EQ(f->SetupParameters(), 1);
  for (int r : {11, 17, 29}) {
    f->m_restarts = r;
    f->BuildSimplex(2);
    for (int v = 0; v <= f->m_n; ++v)
      for (int j = 1; j <= f->m_n; ++j) EXPECT_TRUE(std::isfinite(f->m_V[v][j])) << r;
  }
}

TEST(CvFit, PotentialAxisAndCapacitanceEstimate) {
  platform::ScopedHeadlessHost host;
  CCvFitEngine f;
  // The first point lies one interval beyond Init E; a point on the vertex is kept, the turn follows.
  f.m_initE = 0.0f, f.m_highE = 0.5005f, f.m_lowE = -0.5f, f.m_initPN = 1, f.m_dE = 0.001f, f.m_scanRate = 0.1f;
  f.m_N = 1100;
  f.m_dimensionless = 0;
  for (int p = 0; p < f.m_N; ++p) f.m_measured[p] = p < 500 ? 1.23e-9f : -1.23e-9f;  // jump of 2 C v
  f.BuildPotentialAxis();
  // Point p lies at (p + 1) mV on the way up, so point 499 is at 0.500 V. The next step would
  // reach 0.501 V, past High E at 0.5005 V, so point 500 repeats 0.500 V and point 501 is the
  // first one back, at 0.499 V.
  EXPECT_NEAR(f.m_E[0], 0.001, 1e-9);
  EXPECT_NEAR(f.m_E[499], 0.500, 1e-6);
  EXPECT_NEAR(f.m_E[500], 0.500, 1e-6);
  EXPECT_NEAR(f.m_E[501], 0.499, 1e-6);
  EXPECT_EQ(f.m_sign[0], -1.0f);
  EXPECT_EQ(f.m_sign[501], 1.0f);
  EXPECT_NEAR(f.m_capEstimate, 0.012f, 1e-7);  // 0.0123 uF cut to two digits
  // The current now jumps by 2.468e-5 A; divided by twice the scan rate, 0.2 V/s, that is 1.234e-4
  // F or 123.4 uF, and two digits of it leave 120.
  for (int p = 0; p < f.m_N; ++p) f.m_measured[p] = p < 500 ? 1.234e-5f : -1.234e-5f;
  f.BuildPotentialAxis();
  EXPECT_NEAR(f.m_capEstimate, 120.0f, 1e-3);
  f.m_dimensionless = 1;
  f.BuildPotentialAxis();
  EXPECT_EQ(f.m_capEstimate, 0.0f);
}

TEST(CvFit, NumberTexts) {
  struct Case {
    const char* in;
    const char* exponent;
  } exps[] = {{"1.234e-005", "1.234e-5"}, {"1.5e+003", "1.5e3"}, {"2e+000", "2"}, {"1e-010", "1e-10"}, {"5", "5"}};
  for (const Case& c : exps) {
    std::string t = c.in;
    // The plus sign and the exponent's leading zeros go, but 1e-010 keeps its last zero and
    // becomes 1e-10. An exponent of zero is dropped together with its e.
    CCvFitEngine::TrimExponent(t);
    EXPECT_EQ(t, c.exponent) << c.in;
  }
  // At most one zero is taken off, so 0.500 becomes 0.50 and not 0.5. Here the member named
  // exponent holds the expected text.
  const Case zeros[] = {{"0.500", "0.50"}, {"1.000", "1.00"}, {"0.125", "0.125"}, {"-0.200", "-0.20"}, {"12", "12"}};
  for (const Case& c : zeros) {
    std::string t = c.in;
    CCvFitEngine::TrimTrailingZeros(t);
    EXPECT_EQ(t, c.exponent) << c.in;
  }
}

// The fitting dialog's labels that code shows and hides: each name against its id and caption.
TEST(CvFit, DialogLabelNamesStandForTheirControls) {
  ExpectControlIds(CSimCvFit_K(1).Template(), {{kIdFitErrorLabel, 1476, "Error"},
                                               {kIdFitSkipLabel, 1478, "Skip"},
                                               {kIdFitCapacitanceLabel, 1689, "Capacitance(uF)"},
                                               {kIdFitFixLabel, 1690, "Fix"},
                                               {kIdFitDimensionlessLabel, 1691, "Dimensionless"},
                                               {kIdFitCurrentLabel, 1692, "Current"}});
}

TEST(CvFit, DialogOffersTheSkipsTheDataAllow) {
  platform::ScopedHeadlessHost host;
  struct Case {
    int points;
    float dE;
    int choices;
  } cases[] = {{50, 0.001f, 1}, {1000, 0.001f, 4}, {120, 0.001f, 2}};
  for (const Case& c : cases) {
    const Measured data(1e-2f, 0.0f, 0.5f, 0.0);
    auto f = data.Engine(1e-2f, 0.0f, 0.5f);
    f->m_N = c.points;
    f->m_dE = c.dE;
    f->Prepare();
    f->m_mechMatches = 0;
    // No dialog can report -1, so the comparison also fails if the dialog never opens. A visible
    // kIdFitSkipOne counts as one choice; otherwise the list's items are counted.
    int offered = -1;
    host->dialogScripts.push_back([&](platform::Dialog& d) {
      offered = d.IsVisible(kIdFitSkipOne) ? 1 : d.ItemCount(kIdFitSkip);
      d.SetText(kIdFitLow, "0.3");
      d.SetText(kIdFitHigh, "-0.2");
    });
    f->SetupParameters();
    EXPECT_EQ(offered, c.choices) << c.points;
    EXPECT_FLOAT_EQ(f->m_fitLow, -0.2f);  // stored swapped
    EXPECT_FLOAT_EQ(f->m_fitHigh, 0.3f);
    EXPECT_FLOAT_EQ(g_cvFitLow, -0.2f);
  }
}

}  // namespace
