// The DataProc menu commands on small data sets, checked against values the
// tests compute themselves.
#include <cmath>
#include <numbers>

#include "app/doccmds.h"
#include "app/filepeaks.h"
#include "dataproc/procdlgs.h"
#include "proc_fixture.h"

namespace {
using platform::Dialog;
using Notify = platform::Dialog::Notify;

float Quad(int i) { return 1.0f + 0.2f * static_cast<float>(i) + 0.01f * static_cast<float>(i) * static_cast<float>(i); }

// The 7-point quadratic least-squares smoothing weights at the window centre.
constexpr double kSg7[7] = {-2 / 21.0, 3 / 21.0, 6 / 21.0, 7 / 21.0, 6 / 21.0, 3 / 21.0, -2 / 21.0};

double Noise(int i) { return 0.05 * std::sin(1.7 * i) + 0.03 * std::cos(4.1 * i); }

}  // namespace

// ------------------------------------------------------------------ frame

TEST_F(ProcTest, CommandsDoNothingWhileARunIsRequestedAndCancelKeepsTheSettings) {
  SetData(11, 50, 50, [](int i) { return 0.1f * i; }, [](int i) { return static_cast<float>(i); });
  D().m_runRequested = 1;
  for (int id : {ID_DATAPROC_SMOOTH, ID_DATAPROC_DERIVATIVES, ID_DATAPROC_INTEGRATION, ID_DATAPROC_INTERPOLATION,
                 ID_DATAPROC_MATHEMATICAL_OPERATION, ID_DATAPROC_FOURIER_SPECTRUM, ID_DATAPROC_BASELINE_FITTING,
                 ID_DATAPROC_DATA_POINT_REMOVING, ID_DATAPROC_BACKGROUND_SUBTRACTION})
    D().OnCommand(id);
  EXPECT_TRUE(host_->dialogsOpened.empty());
  EXPECT_TRUE(host_->fileDialogs.empty());
  D().m_runRequested = 0;

  Script([](Dialog& d) {
    d.SetSel(CDeriv::kIdOrder, 2);
    d.Command(CDeriv::kIdOrder, Notify::SelChange);
    d.EndDialog(platform::kIdCancel);
  });
  D().OnDataProcDerivatives();
  EXPECT_EQ(D().m_proc.derivOrder, 1);
  // The next opening shows the kept values.
  Script([](Dialog& d) {
    EXPECT_EQ(d.GetSel(CDeriv::kIdOrder), 0);
    EXPECT_EQ(d.GetSel(CDeriv::kIdPoints), 1);  // 7 points
    d.EndDialog(platform::kIdCancel);
  });
  D().OnDataProcDerivatives();
}

// ------------------------------------------------------------------ smoothing

TEST_F(ProcTest, SmoothingPassesTwicePerCvSegmentAndKeepsSquareWaveCurvesApart) {
  const int per = 64;  // a sample interval that binary floats hold exactly
  SetCv(0, per, 3, [](float e, int s) { return static_cast<float>(e * e + Noise(s * 1000 + static_cast<int>(e * 1000))); });
  std::vector<double> raw(D().m_pointCount);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = D().m_workY[i];
  Script([](Dialog& d) { d.SetCheck(kIdOverride, 0); });  // 7 points, least squares
  D().OnDataProcSmooth();
  for (int s = 0; s < 3; ++s) {
    for (int i = s * per + 6; i < (s + 1) * per - 6; ++i) {
      double two = 0;
      for (int j = -3; j <= 3; ++j) {
        double one = 0;
        for (int k = -3; k <= 3; ++k) one += kSg7[k + 3] * raw[i + j + k];
        two += kSg7[j + 3] * one;
      }
      ASSERT_NEAR(D().m_dataY[i], two, 1e-5) << i;
      ASSERT_EQ(D().m_workY[i], static_cast<float>(raw[i]));  // without override the data stay
    }
  }
  EXPECT_EQ(P().m_procSmoothing, 0);
  EXPECT_EQ(D().m_proc.Override(OverrideOf::Smooth), 0);

  // Square wave: three curves of constants stay exactly constant, edges included.
  SetData(8, 40, 120, [](int i) { return 0.01f * (i % 40); }, [](int i) { return 1.0f + 4.0f * (i / 40); });
  Script([](Dialog& d) { d.SetCheck(kIdOverride, 1); });
  D().OnDataProcSmooth();
  for (int i = 0; i < 120; ++i) ASSERT_NEAR(D().m_workY[i], 1.0f + 4.0f * (i / 40), 1e-5) << i;
  EXPECT_EQ(P().m_procSmoothing, 1);
  EXPECT_EQ(D().m_fileName, "Smooth Unsaved");
}

TEST_F(ProcTest, AutomaticSmoothingSettingIsKeptInTheSettingsFile) {
  SetData(11, 30, 30, [](int i) { return 0.1f * i; }, [](int i) { return static_cast<float>(i % 3); });
  Script([](Dialog& d) {
    d.SetCheck(CSmooth::kIdAfterRun, 1);
    d.CheckRadio(kIdRadio1, 1);  // Fourier
    d.SetText(CSmooth::kIdCutoff, "5");
  });
  D().OnDataProcSmooth();
  EXPECT_EQ(g_autoSmooth, 1);
  EXPECT_EQ(D().m_proc.smoothMethod, 1);
  EXPECT_FLOAT_EQ(D().m_proc.smoothCutoff, 5.0f);
  // A cut-off outside its range is refused by the dialog.
  Script([](Dialog& d) {
    d.SetText(CSmooth::kIdCutoff, "20000");
    d.Command(platform::kIdcOk);
    EXPECT_FALSE(d.Ended());
    d.EndDialog(platform::kIdCancel);
  });
  D().OnDataProcSmooth();
  EXPECT_NE(host_->LastBoxText().find("10000"), std::string::npos);
}

// ------------------------------------------------------------------ derivatives, integrals

TEST_F(ProcTest, DerivativeOfCvIsPerUnitTimeAndCaLeavesItsReverseStep) {
  SetCv(0, 40, 2, [](float, int) { return 0.0f; });
  for (int i = 0; i < 80; ++i) D().m_workY[i] = Quad(i);
  D().CopyParamsToData();
  D().OnDataProcDerivatives();  // order 1, 7 points, override
  const double h = P().m_si / P().m_scanRate;
  for (int i = 0; i < 80; ++i) ASSERT_NEAR(D().m_workY[i], (0.2 + 0.02 * i) / h, 2e-3 * (0.2 + 0.02 * i) / h) << i;
  EXPECT_EQ(P().m_procDerivative1, 1);
  EXPECT_EQ(D().m_snapshot.m_procDerivative1, 1);
  EXPECT_EQ(D().m_fileName, "Derivative Unsaved");

  // Chronoamperometry without the second channel: the reverse step block stays.
  P().m_si = 0.5f;
  SetData(4, 30, 60, [](int i) { return 0.5f * (i % 30); }, Quad);
  Script([](Dialog& d) {
    d.SetSel(CDeriv::kIdOrder, 1);  // 2nd order
    d.Command(CDeriv::kIdOrder, Notify::SelChange);
  });
  D().OnDataProcDerivatives();
  for (int i = 0; i < 30; ++i) ASSERT_NEAR(D().m_workY[i], 0.02 / 0.25, 1e-3) << i;
  for (int i = 30; i < 60; ++i) ASSERT_EQ(D().m_workY[i], Quad(i)) << i;
  EXPECT_EQ(P().m_procDerivative2, 1);

  // Order 5 over a 5-point window: the window grows to 7.
  Script([](Dialog& d) {
    d.SetSel(CDeriv::kIdPoints, 0);
    d.Command(CDeriv::kIdPoints, Notify::SelChange);
    d.SetSel(CDeriv::kIdOrder, 4);
    d.Command(CDeriv::kIdOrder, Notify::SelChange);
    EXPECT_EQ(d.GetSel(CDeriv::kIdPoints), 1);
    d.EndDialog(platform::kIdCancel);
  });
  D().OnDataProcDerivatives();
}

TEST_F(ProcTest, IntegrationOfSweepStepDataTakesEachSegmentsOwnSpacing) {
  P().m_si = 0.1f;
  SetData(11, 11, 11, [](int i) { return 0.1f * i; }, [](int) { return 1.0f; });
  D().OnDataProcIntegration();
  for (int i = 0; i < 11; ++i) ASSERT_NEAR(D().m_workY[i], 0.1 * i, 1e-6) << i;
  EXPECT_EQ(P().m_procIntegration, 1);

  // Sweep-step functions: sweeps at 0.002 V, steps at 0.01 s; the sweep after a step goes back to
  // the sweep interval; a segment of 3 points stays as it was.
  P().m_si = 0.002f;
  P().m_runTime = 0.01f;
  const std::int32_t ends[5] = {10, 20, 30, 40, 43};
  std::copy(ends, ends + 5, P().segmentRows);
  SetData(27, 43, 43, [](int i) { return 0.001f * i; }, [](int) { return 2.0f; });
  D().OnDataProcIntegration();
  for (int s = 0; s < 4; ++s) {
    const double h = s % 2 == 0 ? 0.002 : 0.01;
    for (int j = 0; j < 10; ++j) ASSERT_NEAR(D().m_workY[10 * s + j], 2.0 * h * j, 1e-6) << s << " " << j;
  }
  for (int i = 40; i < 43; ++i) EXPECT_EQ(D().m_workY[i], 2.0f);
}

TEST_F(ProcTest, SemiIntegralOfAConstantFollowsTheBinomialWeights) {
  P().m_si = 1.0f;
  SetData(11, 20, 20, [](int i) { return static_cast<float>(i); }, [](int) { return 2.0f; });
  Script([](Dialog& d) { d.CheckRadio(kIdRadio1, 1); });
  D().OnDataProcSemiintegAndSemideriv();
  double sum = 0;
  for (int i = 0; i < 20; ++i) {
    // (2i)! / (4^i (i!)^2), the coefficient of z^i in (1 - z)^(-1/2).
    sum += std::exp(std::lgamma(2.0 * i + 1) - 2 * std::lgamma(i + 1.0) - i * std::log(4.0));
    ASSERT_NEAR(D().m_workY[i], 2.0 * sum, 1e-4 * 2.0 * sum) << i;
  }
  EXPECT_EQ(P().m_procSemiIntegral, 1);
  EXPECT_EQ(D().m_fileName, "Convolution Unsaved");

  // Chronoamperometry: only the forward step, even with the second channel.
  P().m_secondChannel = 1;
  SetData(4, 20, 40, [](int i) { return 0.1f * (i % 20); }, [](int) { return 1.0f; });
  D().OnDataProcSemiintegAndSemideriv();
  for (int i = 20; i < 40; ++i) ASSERT_EQ(D().m_workY[i], 1.0f);
}

// ------------------------------------------------------------------ interpolation

TEST_F(ProcTest, InterpolatedCvTurnsAtTheLimitsAndKeepsTheSamples) {
  const int per = 256;
  SetCv(0, per, 2, [](float e, int s) { return static_cast<float>((s ? -1 : 1) * std::sin(6.0 * e)); });
  std::vector<float> raw(512);
  for (int i = 0; i < 512; ++i) raw[i] = D().m_workY[i];
  Script([](Dialog& d) {
    d.SetSel(CInsert::kIdDensity, 1);  // x4
    d.Command(CInsert::kIdDensity, Notify::SelChange);
  });
  D().OnDataProcInterpolation();
  ASSERT_EQ(D().m_pointCount, 2048);
  const double h = 0.5 / per / 4;
  for (int i = 0; i < 2048; ++i) {
    const double pos = i * h;
    ASSERT_NEAR(D().m_workX[i], pos <= 0.5 ? pos : 1.0 - pos, 2e-5) << i;
  }
  for (int k = 0; k < 512; ++k) ASSERT_NEAR(D().m_workY[4 * k], raw[k], 1e-4) << k;
  EXPECT_NEAR(P().m_si, 0.5f / per / 4, 1e-9);
  EXPECT_EQ(P().m_procInterpolation, 1);
  EXPECT_EQ(D().m_fileName, "Interpolation Unsaved");
}

TEST_F(ProcTest, InterpolatedChronoamperometryGivesTheSecondStepItsOwnTimes) {
  P().m_si = 0.01f;
  SetData(4, 32, 64, [](int i) { return i < 32 ? 0.01f * (i + 1) : 1.0f + 0.01f * (i - 31); },
          [](int i) { return 1.0f / std::sqrt(0.01f * (i % 32 + 1)); });
  D().OnDataProcInterpolation();  // x2
  ASSERT_EQ(D().m_pointCount, 64);
  for (int j = 0; j < 64; ++j) {
    ASSERT_NEAR(D().m_workX[j], 0.01 * (j / 2 + 1) + 0.005 * (j % 2), 1e-6) << j;
    ASSERT_NEAR(D().m_workX[64 + j], 1.0 + 0.01 * (j / 2 + 1) + 0.005 * (j % 2), 1e-6) << j;
  }
  EXPECT_EQ(P().m_pointsPerStep, 0);  // no steps recorded: nothing to scale
}

TEST_F(ProcTest, InterpolationRefusesTooManyPointsAndTooShortCurves) {
  const int n = 65536;  // three square-wave curves of it doubled exceed the 262,144-point arrays
  ASSERT_EQ(D().m_workX.size(), 262144u);
  SetData(8, n, 3 * n, [](int i) { return 0.001f * (i % n); }, [](int i) { return static_cast<float>(i % 7); });
  D().OnDataProcInterpolation();
  EXPECT_EQ(host_->LastBoxText(), "Too many data points for interpolation.");
  EXPECT_EQ(D().m_pointCount, n);

  SetData(11, 12, 12, [](int i) { return 0.1f * i; }, [](int i) { return static_cast<float>(i); });
  D().OnDataProcInterpolation();
  EXPECT_EQ(host_->LastBoxText(), "At least 16 data points are needed for interpolation.");
  EXPECT_EQ(D().m_pointCount, 12);
  EXPECT_EQ(D().m_workY[11], 11.0f);
}

// ------------------------------------------------------------------ baseline fitting

namespace {
float Baseline(float x) { return 1e-6f * (1.0f + 2.0f * x + 3.0f * x * x); }
float Peak(float x) { return 2e-6f * std::exp(-((x - 0.25f) / 0.02f) * ((x - 0.25f) / 0.02f)); }
// Fills the five ranges of the Baseline Fitting dialog (zeros after the given one).
void SetRanges(Dialog& d, const char* from, const char* to) {
  for (int k = 0; k < 5; ++k) {
    d.SetText(CBaseCorr::kIdFrom[k], k ? "0" : from);
    d.SetText(CBaseCorr::kIdTo[k], k ? "0" : to);
  }
}
}  // namespace

TEST_F(ProcTest, BaselineFittingSubtractsAPolynomialFittedOutsideThePeak) {
  P().m_si = 0.001f;
  P().m_initE = 0.0f, P().m_finalE = 0.5f, P().m_highE = 0.5f, P().m_initPolarity = 1.0f;
  SetData(1, 501, 501, [](int i) { return 0.001f * i; }, [](int i) { return Baseline(0.001f * i) + Peak(0.001f * i); });
  Script([](Dialog& d) {
    SetRanges(d, "0.35", "0.15");  // From above To: taken in order
    d.SetText(CBaseCorr::kIdOrder, "2");
    d.CheckRadio(CBaseCorr::kIdSave, 1);  // Difference
  });
  D().OnDataProcBaselineFitting();
  ASSERT_GE(D().m_plotRangeEnd, 499);
  for (int i = 0; i < D().m_plotRangeEnd; ++i) ASSERT_NEAR(D().m_workY[i], Peak(0.001f * i), 2e-9) << i;
  // Writing the present data says so.
  EXPECT_EQ(P().m_procBaseline, 1);
  EXPECT_EQ(D().m_fileName, "Baseline Corr Unsaved");
  EXPECT_FLOAT_EQ(D().m_proc.baselineRanges[0], 0.35f);
}

TEST_F(ProcTest, BaselineFittingRefusalsAndTheBaselineShownAfterTheCurve) {
  // 21 points 1/64 V apart: binary fractions, so the range and the limits are exact.
  const float si = 1.0f / 64;
  P().m_si = si;
  P().m_highE = 21 * si, P().m_initPolarity = 1.0f;
  SetData(1, 21, 21, [=](int i) { return si * i; }, [=](int i) { return Baseline(si * i); });
  ASSERT_EQ(D().m_plotRangeEnd, 21);
  // A range beyond the data is refused at its field, the dialog kept open for another entry.
  struct Case {
    const char *from, *to, *order, *message;
    bool stays;
  } cases[] = {
      {"0.1", "0.328125", "2", "Range 1 To: Parameters beyond the limit.", true},  // To equals the widened limit
      {"0.328125", "0.1", "2", "Range 1 From: Parameters beyond the limit.", true},  // the same, From above To
      {"-0.015625", "0.1", "2", "Range 1 From: Parameters beyond the limit.", true},  // the widened lower limit
      {"0.0390625", "0.2734375", "6", "Not enough data points for baseline fitting.", false},  // 3 + 3 fit points
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Script([&](Dialog& d) {
      SetRanges(d, c.from, c.to);
      d.SetText(CBaseCorr::kIdOrder, c.order);
      d.Command(platform::kIdcOk);
      EXPECT_EQ(d.Ended(), !c.stays);
    });
    D().OnDataProcBaselineFitting();
    EXPECT_EQ(host_->LastBoxText(), c.message);
  }
  // Seven fit points are enough for order 6; "View Baseline" shows the curve and then the baseline.
  host_->boxes.clear();
  Script([](Dialog& d) {
    SetRanges(d, "0.0390625", "0.2578125");
    d.SetText(CBaseCorr::kIdOrder, "6");
    d.Command(CBaseCorr::kIdViewBaseline);
  });
  D().OnDataProcBaselineFitting();
  EXPECT_TRUE(host_->boxes.empty());
  EXPECT_EQ(D().m_plotRangeEnd, 42);
  for (int j = 0; j < 21; ++j) {
    ASSERT_NEAR(D().m_dataX[21 + j], si * j, 1e-7);
    ASSERT_NEAR(D().m_dataY[21 + j], Baseline(si * j), 1e-10) << j;
  }
  EXPECT_EQ(P().m_procBaseline, 0);  // a view changes nothing
}

// A baseline taken of one segment of a two-segment voltammogram and written as the difference:
// the data keep that segment alone, every point of it processed (the switching point too is not
// left raw), and the saved file says it holds one segment from that segment's start.
TEST_F(ProcTest, ADifferenceOfOneSegmentKeepsThatSegmentAlone) {
  const int per = 200;
  for (const int segment : {1, 2}) {
    SCOPED_TRACE(segment);
    SetCv(0, per, 2, [](float e, int) { return Baseline(e) + Peak(e); });
    P().m_segmentFrom = P().m_segmentTo = segment;
    D().m_snapshot = P();
    Script([](Dialog& d) {
      SetRanges(d, "0.15", "0.35");
      d.SetText(CBaseCorr::kIdOrder, "2");
      d.CheckRadio(CBaseCorr::kIdSave, 1);  // Difference
    });
    D().OnDataProcBaselineFitting();
    ASSERT_EQ(D().m_pointCount, per);
    EXPECT_EQ(P().m_segments, 1.0f);
    EXPECT_EQ(P().m_initPolarity, segment == 1 ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(P().m_initE, segment == 1 ? 0.0f : 0.5f);
    for (int i = 0; i < per; ++i) ASSERT_NEAR(D().m_workY[i], Peak(D().m_workX[i]), 2e-9) << i;
    // Saved and read back: the potentials rebuilt from the parameters are the segment's own.
    D().m_saveMode = 1;
    D().m_savePath = home_.path("segment.bin");
    ASSERT_TRUE(D().SaveData());
    CDataFile rec(D().m_workX.size());
    rec.m_typeWord = g_cfgMagic;  // read as the program reads its data files
    rec.m_filePath = home_.path("segment.bin");
    ASSERT_EQ(rec.ReadBinaryFile(false), 1);
    ASSERT_EQ(rec.m_pointCount, per);
    EXPECT_EQ(rec.m_p.m_segments, 1.0f);
    // The file's last sweep segment (where Data File Report looks for peaks) is the whole of it.
    std::int32_t start = -1, end = -1;
    CvSegmentRange(rec.m_p, static_cast<std::int32_t>(rec.m_p.m_sweepSegments), per, start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, per);
    for (int i = 0; i < per; ++i) {
      ASSERT_NEAR(rec.m_x[i], D().m_workX[i], 1e-6) << i;
      ASSERT_EQ(rec.m_y[i], D().m_workY[i]) << i;
    }
  }
}

TEST_F(ProcTest, ViewBaselineNeverWritesPastTheArrays) {
  const int n = 200000, len = static_cast<int>(D().m_workX.size());
  P().m_si = 1e-5f;
  P().m_highE = 2.0f, P().m_initPolarity = 1.0f;
  SetData(1, n, n, [](int i) { return 1e-5f * i; }, [](int i) { return Baseline(1e-5f * i); });
  Script([](Dialog& d) {
    SetRanges(d, "0", "0");
    d.SetText(CBaseCorr::kIdOrder, "2");
    d.CheckRadio(CBaseCorr::kIdSave, 0);  // No Action shows the baseline
  });
  D().OnDataProcBaselineFitting();
  EXPECT_EQ(D().m_plotRangeEnd, len);
  EXPECT_NEAR(D().m_dataY[len - 1], Baseline(1e-5f * (len - 1 - n)), 1e-9);
}

// ------------------------------------------------------------------ point removing and modifying

TEST_F(ProcTest, RemovingPointsShortensEverySquareWaveCurve) {
  SetData(8, 100, 300, [](int i) { return 0.001f * (i % 100); }, [](int i) { return 1000.0f * (i / 100) + i % 100; });
  Script([](Dialog& d) {
    EXPECT_TRUE(d.IsEnabled(CRemove::kIdBegin));
    d.SetText(CRemove::kIdBegin, "5");
    d.SetText(CRemove::kIdEnd, "5");
  });
  D().OnDataProcRemovePoints();
  ASSERT_EQ(D().m_pointCount, 90);
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 90; ++j) ASSERT_EQ(D().m_workY[90 * k + j], 1000.0f * k + j + 5) << k << " " << j;
  EXPECT_EQ(P().m_procPointRemoving, 1);
  EXPECT_EQ(D().m_fileName, "Data Removing Unsaved");

  // 100 points: 25 + 25 is refused, 24 + 25 is not.
  SetData(11, 100, 100, [](int i) { return 0.1f * i; }, [](int i) { return static_cast<float>(i); });
  Script([](Dialog& d) {
    d.SetText(CRemove::kIdBegin, "25");
    d.SetText(CRemove::kIdEnd, "25");
  });
  D().OnDataProcRemovePoints();
  EXPECT_EQ(host_->LastBoxText(), "No more than 1/2 data points can be removed at a time.");
  EXPECT_EQ(D().m_pointCount, 100);
  Script([](Dialog& d) {
    d.SetText(CRemove::kIdBegin, "24");
    d.SetText(CRemove::kIdEnd, "25");
    d.SetCheck(kIdOverride, 0);
  });
  D().OnDataProcRemovePoints();
  EXPECT_EQ(D().m_pointCount, 100);  // without override the present data keep every point
  EXPECT_EQ(D().m_plotPointCount, 51);
  EXPECT_EQ(D().m_dataY[0], 24.0f);

  // From a voltammogram only ending points go.
  SetCv(0, 20, 2, [](float e, int) { return e; });
  Script([](Dialog& d) {
    EXPECT_FALSE(d.IsEnabled(CRemove::kIdBegin));
    d.EndDialog(platform::kIdCancel);
  });
  D().OnDataProcRemovePoints();
}

TEST_F(ProcTest, ModifyingShowsTheChosenDataSet) {
  // Impedance: "Imag Impedance" shows log10 of the negated second block against log10 f.
  SetData(14, 10, 20, [](int i) { return std::pow(10.0f, static_cast<float>(i % 10)); },
          [](int i) { return i < 10 ? 100.0f : -std::pow(10.0f, static_cast<float>(i % 10)); });
  Script([](Dialog& d) {
    ASSERT_EQ(d.ItemCount(CModifyCC::kIdDataSet), 2);
    EXPECT_EQ(d.ItemText(CModifyCC::kIdDataSet, 1), "Imag Impedance");
    d.SetSel(CModifyCC::kIdDataSet, 1);
    d.Command(CModifyCC::kIdDataSet, Notify::SelChange);
  });
  D().OnDataProcModifyPoints();
  EXPECT_EQ(D().m_plotRangeStart, 10);
  EXPECT_EQ(D().m_plotRangeEnd, 20);
  EXPECT_EQ(D().m_plotted.plotKind, 51);
  for (int i = 10; i < 20; ++i) {
    ASSERT_NEAR(D().m_dataX[i], i % 10, 1e-5);
    ASSERT_NEAR(D().m_dataY[i], i % 10, 1e-5);
  }
  EXPECT_EQ(D().m_pointModifyOn, 1);
  EXPECT_EQ(D().m_pointModifySelection, 1);

  // A voltammogram: the segment opens at one the data hold (the first at the first use) and only
  // those are taken; a stored segment 5 of 3 shows segment 3.
  SetCv(0, 20, 3, [](float e, int) { return e; });
  D().m_proc.modifySet = 0;
  Script([](Dialog& d) {
    EXPECT_EQ(d.GetText(CModifyCV::kIdSegment), "1");
    d.SetText(CModifyCV::kIdSegment, "5");
    d.Command(platform::kIdcOk);
    EXPECT_FALSE(d.Ended());
    d.SetText(CModifyCV::kIdSegment, "2");
    d.Command(platform::kIdcOk);
  });
  D().OnDataProcModifyPoints();
  EXPECT_EQ(host_->LastBoxText(), "Enter an integer between 1 and 3.");
  EXPECT_EQ(D().m_proc.modifySet, 2);
  EXPECT_EQ(D().m_plotRangeStart, 20);
  EXPECT_EQ(D().m_plotRangeEnd, 40);
  D().m_proc.modifySet = 5;
  Script([](Dialog& d) { EXPECT_EQ(d.GetText(CModifyCV::kIdSegment), "3"); });
  D().OnDataProcModifyPoints();
  EXPECT_EQ(D().m_proc.modifySet, 3);
  EXPECT_EQ(D().m_plotRangeStart, 40);
  EXPECT_EQ(D().m_plotRangeEnd, 60);
}

// ------------------------------------------------------------------ background, averaging, arithmetic

TEST_F(ProcTest, BackgroundSubtractionChecksTheFileBeforeSubtracting) {
  // i-t data: the reader rebuilds x = interval x (i + 1), so a file's interval sets its x.
  P().m_si = 0.1f;
  auto x = [](int i) { return 0.1f * (i + 1); };
  SetData(11, 50, 50, x, [](int i) { return 5.0f + i; });
  auto bkg = [](int i) { return 1.0f + 0.5f * i; };
  WriteData(home_.path("tech.bin"), 4, 50, 50, 0.1f, x, bkg);
  WriteData(home_.path("short.bin"), 11, 40, 40, 0.1f, x, bkg);
  WriteData(home_.path("far.bin"), 11, 50, 50, 0.105f, x, bkg);   // 50 x 0.005 = 0.25 off at the end
  WriteData(home_.path("near.bin"), 11, 60, 60, 0.1038f, x, bkg); // at most 0.19 off: within 2 x 0.1
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {{"tech.bin", "Not the same type of experiment."},
               {"short.bin", "Different data length."},
               {"far.bin", "Different X data array."}};
  for (const Case& c : cases) {
    host_->fileAnswers.push_back({home_.path(c.file)});
    D().OnDataProcBackgroundSubtraction();
    EXPECT_EQ(host_->LastBoxText(), c.message) << c.file;
    EXPECT_EQ(D().m_workY[10], 15.0f);
  }
  EXPECT_EQ(host_->fileDialogs.back().title, "Background Subtraction");
  // A file with more points and x within twice the spacing is used; the box shows the override.
  host_->fileAnswers.push_back({home_.path("near.bin")});
  host_->fileCheckAnswers.push_back({false});
  D().OnDataProcBackgroundSubtraction();
  for (int i = 0; i < 50; ++i) ASSERT_NEAR(D().m_dataY[i], 4.0f + 0.5f * i, 1e-5) << i;
  EXPECT_EQ(D().m_workY[10], 15.0f);  // without override the present data stay
  EXPECT_EQ(D().m_overrideData, 0);
  host_->fileAnswers.push_back({home_.path("near.bin")});
  host_->fileCheckAnswers.push_back({true});
  D().OnDataProcBackgroundSubtraction();
  EXPECT_NEAR(D().m_workY[10], 9.0f, 1e-5);
  EXPECT_EQ(P().m_procBackgroundSubtraction, 1);
  EXPECT_EQ(D().m_fileName, "BkgndSub Unsaved");
}

TEST_F(ProcTest, SignalAveragingCountsOnlyMatchingFilesAndCommitsOnlyWhenDone) {
  P().m_si = 0.1f;
  auto x = [](int i) { return 0.1f * (i + 1); };
  SetData(11, 30, 30, x, [](int) { return 3.0f; });
  WriteData(home_.path("a.bin"), 11, 30, 30, 0.1f, x, [](int) { return 6.0f; });
  WriteData(home_.path("b.bin"), 11, 30, 30, 0.1f, x, [](int) { return 9.0f; });
  WriteData(home_.path("ca.bin"), 4, 30, 30, 0.1f, x, [](int) { return 100.0f; });
  WriteData(home_.path("off.bin"), 11, 30, 30, 0.2f, x, [](int) { return 100.0f; });

  host_->fileAnswers.push_back({home_.path("a.bin"), home_.path("ca.bin")});
  D().OnDataProcSignalAveraging();
  EXPECT_NE(host_->LastBoxText().find("ca.bin: different type of experiment."), std::string::npos);
  EXPECT_FLOAT_EQ(D().m_workY[7], 4.5f);
  EXPECT_EQ(P().m_procSignalAveraging, 1);
  EXPECT_EQ(D().m_fileName, "Averaging Unsaved");

  // A file whose x differs ends the command: nothing summed so far reaches the plot or the data.
  const float plotBefore = D().m_dataY[7];
  host_->fileAnswers.push_back({home_.path("b.bin"), home_.path("off.bin")});
  D().OnDataProcSignalAveraging();
  EXPECT_EQ(host_->LastBoxText(), "Different X data array.");
  EXPECT_EQ(D().m_dataY[7], plotBefore);
  EXPECT_FLOAT_EQ(D().m_workY[7], 4.5f);

  host_->fileAnswers.push_back({home_.path("a.bin"), home_.path("b.bin")});
  D().OnDataProcSignalAveraging();
  EXPECT_FLOAT_EQ(D().m_workY[7], (4.5f + 6.0f + 9.0f) / 3.0f);
}

TEST_F(ProcTest, MathematicalOperationOnEachArray) {
  SetCv(0, 20, 2, [](float e, int s) { return s ? -e - 0.01f : e + 0.01f; });
  std::vector<float> raw(40);
  for (int i = 0; i < 40; ++i) raw[i] = D().m_workY[i];
  Script([](Dialog& d) { d.CheckRadio(CMathOp::kIdOperation, 5); });  // logarithm of y
  D().OnDataProcMathOperation();
  for (int i = 0; i < 40; ++i) ASSERT_NEAR(D().m_workY[i], std::log10(std::fabs(raw[i])), 1e-6) << i;
  EXPECT_EQ(P().m_procYMath, 1);
  EXPECT_EQ(D().m_fileName, "MathOp Unsaved");

  // A zero divisor is refused whatever the operation, and kept as 1.
  Script([](Dialog& d) {
    d.CheckRadio(CMathOp::kIdOperation, 1);
    d.SetText(CMathOp::kIdDiv, "0");
  });
  D().OnDataProcMathOperation();
  EXPECT_EQ(host_->LastBoxText(), "Can not divide by zero.");
  EXPECT_FLOAT_EQ(D().m_proc.mathDiv, 1.0f);

  // No second channel: "Y2" is refused. With it, x arithmetic covers both channels' x.
  Script([](Dialog& d) { d.CheckRadio(CMathOp::kIdArrayX, 2); });
  D().OnDataProcMathOperation();
  EXPECT_EQ(host_->LastBoxText(), "No data available for this channel.");
  P().m_secondChannel = 1;
  SetData(11, 10, 20, [](int i) { return static_cast<float>(i); }, [](int) { return 1.0f; });
  D().m_workX[20] = 20.0f;
  Script([](Dialog& d) {
    d.CheckRadio(CMathOp::kIdArrayX, 0);
    d.CheckRadio(CMathOp::kIdOperation, 0);
    d.SetText(CMathOp::kIdAdd, "0.5");
  });
  D().OnDataProcMathOperation();
  EXPECT_FLOAT_EQ(D().m_workX[19], 19.5f);
  EXPECT_FLOAT_EQ(D().m_workX[20], 20.0f);
  EXPECT_EQ(P().m_procXMath, 1);
}

// ------------------------------------------------------------------ Fourier spectrum

TEST_F(ProcTest, FourierSpectrumOfACosine) {
  P().m_si = 0.001f;
  const int n = 1024, k0 = 32;
  SetData(11, n, n, [](int i) { return 0.001f * i; },
          [](int i) { return static_cast<float>(std::cos(2 * std::numbers::pi * k0 * i / 1024.0)); });
  Script([](Dialog& d) {
    EXPECT_EQ(d.CheckedRadio(CFt::kIdXScale), 1);  // time data: 1/s
    d.SetCheck(kIdOverride, 0);
  });
  D().OnDataProcFourierSpectrum();
  ASSERT_EQ(D().m_plotRangeEnd, 1024);
  EXPECT_NEAR(D().m_dataY[k0], 0.5f, 1e-4);
  EXPECT_NEAR(D().m_dataY[k0 + 5], 0.0f, 1e-4);
  EXPECT_NEAR(D().m_dataX[k0], k0 / (1024 * 0.001), 1e-3);
  EXPECT_EQ(D().m_workY[1], static_cast<float>(std::cos(2 * std::numbers::pi * k0 / 1024.0)));
  EXPECT_EQ(D().m_spectrumShown, 1);
  EXPECT_EQ(D().m_snapshot.m_procFourierSpectra, 1);

  // 1000 points are transformed over 1024.
  SetData(11, 1000, 1000, [](int i) { return 0.001f * i; }, [](int i) { return static_cast<float>(i % 5); });
  Script([](Dialog& d) { d.SetCheck(kIdOverride, 1); });
  D().OnDataProcFourierSpectrum();
  EXPECT_EQ(D().m_pointCount, 1024);
  EXPECT_EQ(P().m_procFourierSpectra, 1);
  EXPECT_EQ(D().m_fileName, "FT Unsaved");

  // The x scale follows the technique's abscissa: chronoamperometry has no 1/V.
  SetData(4, 100, 200, [](int i) { return 0.01f * i; }, [](int i) { return static_cast<float>(i); });
  Script([](Dialog& d) {
    d.Command(CFt::kIdXScale + 2);
    EXPECT_EQ(d.CheckedRadio(CFt::kIdXScale), 1);
    d.EndDialog(platform::kIdCancel);
  });
  D().OnDataProcFourierSpectrum();
  SetData(8, 100, 300, [](int i) { return 0.01f * i; }, [](int i) { return static_cast<float>(i); });
  Script([](Dialog& d) {
    EXPECT_EQ(d.CheckedRadio(CFt::kIdXScale), 2);
    d.EndDialog(platform::kIdCancel);
  });
  D().OnDataProcFourierSpectrum();
}
