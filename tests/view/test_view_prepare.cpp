// Plot data preparation, plot range and the overlay cache: values, not pixels.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "support/build_tree.h"
#include "view_fixture.h"

namespace {

TEST_F(ViewTest, SweepSegmentRangeAndDensity) {
  CEcDoc& d = *doc_;
  MakeCv(d, 1024);  // 1024 points of 0.5/1024 V per segment, held exactly
  d.m_densityOn = 1;
  d.m_electrodeArea = 2.0f;
  struct Case { int from, to, start, end; } cases[] = {{1, 1, 0, 1024}, {2, 2, 1024, 2048}, {1, 2, 0, 2048},
                                                       {0, 0, 0, 1024}, {3, 2, 2048, 2048}};
  for (const auto& c : cases) {
    d.m_snapshot.m_segmentFrom = c.from, d.m_snapshot.m_segmentTo = c.to;
    d.PreparePlotData();
    EXPECT_EQ(Range(), std::make_pair(c.start, c.end)) << c.from << "-" << c.to;
  }
  // Density divides the plotted copy; the raw data stay as measured.
  EXPECT_FLOAT_EQ(PY(500), d.m_workY[500] / 2.0f);
  d.PreparePlotData();
  EXPECT_FLOAT_EQ(PY(500), d.m_workY[500] / 2.0f);
  // Reversed scan: the whole data.
  d.m_run.scanReversed = 1;
  d.PreparePlotData();
  EXPECT_EQ(Range(), std::make_pair(0, 2048));
  // 1 V at 0.001 V per point comes out as 999.99994 points: segment 1 ends at 999.
  d.m_run.scanReversed = 0;
  d.m_snapshot.m_highE = 1.0f, d.m_snapshot.m_si = 0.001f;
  d.m_snapshot.m_segmentFrom = d.m_snapshot.m_segmentTo = 1;
  d.PreparePlotData();
  EXPECT_EQ(Range(), std::make_pair(0, 999));
}

TEST_F(ViewTest, CvTimeDisplay) {
  SetData(0, 3, {0.1f, 0.2f, 0.3f}, {1, 2, 3});
  d_params().m_si = 0.001f, d_params().m_scanRate = 0.1f;
  g_cvTimeDisplay = 1;
  doc_->PreparePlotData();
  g_cvTimeDisplay = 0;
  EXPECT_NEAR(PX(0), 0.01f, 1e-7);
  EXPECT_NEAR(PX(2), 0.03f, 1e-7);
}

TEST_F(ViewTest, PerPointKinds) {
  // technique, kind, raw y, expected plot y at index 0 and the visible range
  struct Case {
    int tech, kind, n;
    std::vector<float> x, y;
    int at;
    float want;
    int start, end;
  } cases[] = {
      {3, 0, 2, {0.1f, 0.2f}, {0.0f, 1e-3f}, 0, -15.0f, 0, 0},         // Tafel log i: zero taken as 1e-15
      {12, 2, 2, {1, 2}, {5, 6, 0.0f, 1e-3f}, 0, -12.0f, 0, 2},        // BE log current of zero
      {12, 1, 2, {1, 2}, {5, 6, 7, 8}, 1, 8.0f, 0, 2},                 // BE current block
      {8, 3, 3, {1, 2, 3}, {0, 0, 0, 0, 0, 0, 10, 11, 12}, 0, 12.0f, 0, 3},  // SWV reverse: last point first
      {14, 0, 1, {100}, {10, 5}, 0, -5.0f, 0, 1},                       // Nyquist: -Z''
      {14, 11, 1, {100}, {10, 0}, 0, 1e20f, 0, 1},                      // cot(phase) with Z'' = 0
      {9, 2, 1, {0}, {1, 1, 1}, 0, -45.0f, 0, 1},                       // ACV phase
      {31, 2, 2, {1, 2}, {1, 2, 3, 4, 5, 6}, 0, 1.0f, 0, 0},            // SSTEP Current 3 with two steps: empty
      {30, 1, 1, {1}, {100}, 0, 100.0f * (-1.0f / ((2.0f * 8e6f * 8e6f) / 181093.0f)), 0, 1},  // QCM mass
  };
  for (const auto& c : cases) {
    SetUp();
    SetData(c.tech, c.n, c.x, c.y);
    doc_->m_graphType = c.kind;
    doc_->m_snapshot.m_stepTime[1] = 1, doc_->m_snapshot.m_stepTime[3] = 1, doc_->m_snapshot.m_stepTime[5] = 0;
    doc_->PreparePlotData();
    if (c.tech == 3) {  // the Tafel segment range is empty without potentials; the log still runs
      EXPECT_FLOAT_EQ(PY(c.at), c.want) << c.tech << "/" << c.kind;
      continue;
    }
    EXPECT_FLOAT_EQ(PY(c.at), c.want) << c.tech << "/" << c.kind;
    EXPECT_EQ(Range(), std::make_pair(c.start, c.end)) << c.tech << "/" << c.kind;
  }
}

TEST_F(ViewTest, CottrellRangeAndDoubleStep) {
  SetData(4, 6, {1, 4, 9, 10, 13, 18}, {1, 2, 3, 4, 5, 6});
  doc_->m_graphType = 1;
  doc_->m_snapshot.m_pointsPerStep = 10;  // larger than N
  doc_->PreparePlotData();
  EXPECT_EQ(Range(), std::make_pair(0, 6));
  EXPECT_FLOAT_EQ(PX(1), 0.5f);
  doc_->m_snapshot.m_pointsPerStep = 3;
  doc_->m_snapshot.m_segments = 2;
  doc_->PreparePlotData();
  EXPECT_EQ(Range(), std::make_pair(0, 6));
  EXPECT_FLOAT_EQ(PX(3), 1.0f / std::sqrt(1.0f) - 1.0f / std::sqrt(10.0f));
}

TEST_F(ViewTest, SweepStepPackingAndCapacityRestart) {
  std::vector<float> x(40), y(40);
  for (int i = 0; i < 40; ++i) x[i] = static_cast<float>(i), y[i] = static_cast<float>(i);
  SetData(27, 40, x, y);
  const std::int32_t ends[4] = {10, 20, 30, 40};
  std::copy(ends, ends + 4, doc_->m_snapshot.segmentRows);
  doc_->m_graphType = 12;
  doc_->m_graphType2 = 0;
  doc_->PreparePlotData();
  EXPECT_EQ(Range(), std::make_pair(0, 20));
  EXPECT_FLOAT_EQ(PY(10), 20.0f);
  doc_->m_graphType = 5;
  doc_->m_snapshot.segmentRows[4] = 40, doc_->m_snapshot.segmentRows[5] = 40;
  doc_->PreparePlotData();
  EXPECT_EQ(Range(), std::make_pair(40, 40));

  // CP capacity with a second-channel current that turns from positive to negative.
  SetUp();
  std::vector<float> cy(8, 0.5f);
  for (int i = 0; i < 4; ++i) cy[4 + i] = i < 2 ? 1e-3f : -1e-3f;
  SetData(15, 4, {0, 1, 2, 3}, cy);
  g_cathodicPositive = 1;
  doc_->m_snapshot.m_secondChannel = 1;
  doc_->m_snapshot.m_si = 3.6f;
  doc_->m_graphType = 3;
  doc_->PreparePlotData();
  // -|c|, -|c|, then the turn: +|c|, +|c| (mA h per point: 1e-3 * 3.6 / 3600 * 1000 = 1e-3)
  EXPECT_NEAR(PX(1), -2e-3f, 1e-8);
  EXPECT_NEAR(PX(3), 0.0f, 1e-8);
}

TEST_F(ViewTest, NoiseSpectrumHalvesTheCount) {
  std::vector<float> x(1024), y(1024);
  for (int i = 0; i < 1024; ++i) x[i] = static_cast<float>(i), y[i] = std::sin(0.1f * static_cast<float>(i));
  SetData(37, 1024, x, y);
  doc_->m_graphType = 1;
  doc_->PreparePlotData();
  EXPECT_EQ(doc_->m_plotPointCount, 512);
  EXPECT_EQ(Range(), std::make_pair(0, 512));
}

// Preparation never rewrites the raw data: the FTACV baseline is removed from a copy.
TEST_F(ViewTest, FtacvBaselineLeavesRawData) {
  const int n = 64;
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; ++i) x[i] = static_cast<float>(i), y[i] = 1.0f + 0.01f * static_cast<float>(i) + std::sin(static_cast<float>(i));
  SetData(41, n, x, y);
  doc_->m_snapshot.m_runTime = 8, doc_->m_snapshot.m_tolerance = n;
  doc_->m_graphType = 4;
  doc_->PreparePlotData();
  doc_->PreparePlotData();
  for (int i = 0; i < n; ++i) ASSERT_EQ(doc_->m_workY[i], y[i]);
  EXPECT_EQ(Range(), std::make_pair(0, 8));
  // Values that would read past the record are refused, leaving the copied data.
  doc_->m_snapshot.m_tolerance = 1e9f;
  doc_->PreparePlotData();
  EXPECT_EQ(Range(), std::make_pair(0, n));
}

// The Spectrum kind of FT A.C. voltammetry is the spectrum of the baseline-corrected current:
// tests/data/ftacv/spectrum.txt holds a current on a rising baseline and numpy's rfft magnitudes
// of it corrected (spectrum.py made it). The straight baseline is gone from the lowest bins, and
// the upper half of the bins mirrors the lower.
TEST_F(ViewTest, FtacvSpectrumIsTheCorrectedCurrents) {
  std::ifstream in(build_tree::TestData() + "/ftacv/spectrum.txt");
  ASSERT_TRUE(in) << build_tree::TestData() << "/ftacv/spectrum.txt";
  std::map<std::string, std::vector<float>> blocks;
  std::map<std::string, int> values;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name;
    int count = 0;
    words >> name >> count;
    values[name] = count;
    if (name != "current" && name != "magnitude") continue;
    for (int k = 0; k < count && std::getline(in, line); ++k) blocks[name].push_back(std::stof(line));
  }
  const std::vector<float>& y = blocks["current"];
  const std::vector<float>& want = blocks["magnitude"];
  const int n = static_cast<int>(y.size());
  ASSERT_EQ(n, 256);
  ASSERT_EQ(static_cast<int>(want.size()), n / 2 + 1);
  std::vector<float> x(n);
  for (int i = 0; i < n; ++i) x[i] = 0.5f - 0.001f * static_cast<float>(i);
  SetData(41, n, x, y);
  doc_->m_snapshot.m_runTime = static_cast<float>(values["points_per_sine"]);
  doc_->m_snapshot.m_tolerance = static_cast<float>(values["total_points"]);
  doc_->m_snapshot.m_freq = 9;
  doc_->m_graphType = 15;
  doc_->PreparePlotData();
  EXPECT_EQ(doc_->m_plotPointCount, n);
  EXPECT_EQ(Range(), std::make_pair(0, n));
  const float peak = *std::max_element(want.begin(), want.end());
  // Bin k lies at k / (N dt) Hz, dt = 1 / (frequency x points per sine).
  const double dt = 1.0 / (9.0 * values["points_per_sine"]);
  for (int k = 0; k < n; ++k) {
    const float w = want[k <= n / 2 ? k : n - k];
    EXPECT_NEAR(PY(k), w, 1e-5f * peak) << "bin " << k;
    EXPECT_NEAR(PX(k), k / (n * dt), 1e-5 * k / (n * dt)) << "bin " << k;
  }
  for (int i = 0; i < n; ++i) ASSERT_EQ(doc_->m_workY[i], y[i]);  // the raw current stays as measured
}

// A 30 Hz sine sampled at P points a period shows its line at 30 Hz and its harmonics at multiples:
// the x axis is the frequency, titled in Hz, whatever the record's length or the points per sine.
TEST_F(ViewTest, FtacvSpectrumLinesStandAtTheirFrequencies) {
  struct Case {
    int n, perSine;
    float freq;
  } cases[] = {{1024, 8, 30.0f}, {4096, 32, 30.0f}, {2048, 64, 7.5f}};
  for (const Case& c : cases) {
    SetUp();
    std::vector<float> x(c.n), y(c.n);
    for (int i = 0; i < c.n; ++i) {
      const double phase = 2.0 * 3.141592653589793 * i / c.perSine;
      x[i] = 0.5f - 1e-4f * static_cast<float>(i);
      y[i] = static_cast<float>(1e-6 * std::sin(phase) + 2e-7 * std::sin(2 * phase));
    }
    SetData(41, c.n, x, y);
    doc_->m_snapshot.m_runTime = static_cast<float>(c.perSine), doc_->m_snapshot.m_tolerance = static_cast<float>(c.n);
    doc_->m_snapshot.m_freq = c.freq;
    doc_->m_graphType = 15;
    doc_->PreparePlotData();
    ASSERT_EQ(doc_->m_plotPointCount, c.n);
    const double dt = 1.0 / (c.freq * c.perSine);
    int top = 1;
    for (int k = 1; k <= c.n / 2; ++k) {
      ASSERT_NEAR(PX(k), k / (c.n * dt), 1e-5 * k / (c.n * dt)) << c.n << " bin " << k;
      if (PY(k) > PY(top)) top = k;
    }
    EXPECT_NEAR(PX(top), c.freq, 1e-3f * c.freq) << c.n;
    EXPECT_NEAR(PX(2 * top), 2 * c.freq, 2e-3f * c.freq) << c.n;
    EXPECT_NEAR(PY(top), 0.5e-6f, 1e-8f) << c.n;  // half the amplitude in each of the two mirrored lines
  }
}

// The noise spectra are drawn against log10 of the frequency in Hz: bin k at k / (N x sample
// interval), bin 0 at half of bin 1.
TEST_F(ViewTest, NoiseSpectraAgainstLogFrequency) {
  const int n = 1024;
  const float si = 0.05f;  // 20 samples a second: a 2 Hz noise line
  std::vector<float> x(2 * n), y(2 * n);
  for (int i = 0; i < n; ++i) {
    x[i] = x[n + i] = si * static_cast<float>(i);
    y[i] = static_cast<float>(1e-9 * std::sin(2 * 3.141592653589793 * 2.0 * si * i));
    y[n + i] = static_cast<float>(1e-3 * std::sin(2 * 3.141592653589793 * 2.0 * si * i));
  }
  struct Case {
    int mode, kind;
  } cases[] = {{0, 1}, {1, 1}, {2, 3}, {2, 4}, {2, 5}};
  for (const Case& c : cases) {
    SetUp();
    SetData(37, n, x, y);
    d_params().m_si = si, d_params().m_ecnMode = c.mode;
    doc_->m_graphType = c.kind;
    doc_->PreparePlotData();
    ASSERT_EQ(doc_->m_plotPointCount, n / 2) << c.mode << "/" << c.kind;
    const double bin = 1.0 / (n * si);
    EXPECT_NEAR(PX(0), std::log10(bin / 2), 1e-5) << c.mode << "/" << c.kind;
    int top = 1;
    for (int k = 1; k < n / 2; ++k) {
      ASSERT_NEAR(PX(k), std::log10(k * bin), 1e-5) << c.mode << "/" << c.kind << " bin " << k;
      if (c.kind != 5 && PY(k) > PY(top)) top = k;
    }
    // The 2 Hz line in the bin nearest 2 Hz.
    if (c.kind != 5) EXPECT_NEAR(std::pow(10.0, PX(top)), 2.0, 0.5 * bin + 1e-6) << c.mode << "/" << c.kind;
  }
}

// Counts from a file larger than the arrays are held to the arrays.
TEST_F(ViewTest, CountsBeyondTheArraysAreClamped) {
  CEcDoc& d = *doc_;
  const int len = static_cast<int>(d.m_dataX.size());
  for (int tech : {0, 4, 8, 9, 14, 20, 28, 31, 41}) {
    d.m_technique = tech;
    d.m_pointCount = len;  // the second block would lie past the arrays
    d.m_graphType = 5;
    d.m_snapshot.m_secondChannel = 1;
    d.PreparePlotData();
    EXPECT_LE(d.m_plotRangeEnd, len) << tech;
    d.m_pointCount = 2'000'000'000;
    d.PreparePlotData();
    EXPECT_LE(d.m_plotRangeEnd, len) << tech;
  }
}

TEST_F(ViewTest, PlotRangeWidening) {
  CEcDoc& d = *doc_;
  SetData(0, 3, {0, 0, 0}, {0, 0, 0});
  d.ComputePlotRange(0, 3);
  EXPECT_FLOAT_EQ(d.m_plotXMin, -0.01f);
  EXPECT_FLOAT_EQ(d.m_plotXMax, 0.01f);
  EXPECT_FLOAT_EQ(d.m_plotYMin, -1e-8f);
  SetData(0, 3, {5, 5, 5}, {1, 2, 3});
  d.PreparePlotData();
  d.ComputePlotRange(0, 3);
  EXPECT_FLOAT_EQ(d.m_plotXMin, 4.95f);
  EXPECT_FLOAT_EQ(d.m_plotXMax, 5.05f);
  // Nyquist plot: one range on both axes.
  SetData(14, 2, {100, 10}, {10, 100, -5, -60});
  d.m_graphType = 0;
  d.PreparePlotData();
  d.ComputePlotRange(0, 2);
  EXPECT_FLOAT_EQ(d.m_plotXMin, 5.0f);
  EXPECT_FLOAT_EQ(d.m_plotYMax, 100.0f);
  EXPECT_FLOAT_EQ(d.m_plotXMax, d.m_plotYMax);
  // log Y against log freq: each axis its own range (frequency decades; log |Y|), present or file.
  SetData(14, 3, {1, 1000, 100000}, {500, 100, 20, -100, -50, -5});
  d.m_graphType = 6;
  d.PreparePlotData();
  for (bool file : {false, true}) {
    if (file) d.ComputeFilePlotRange(0, 3);
    else d.ComputePlotRange(0, 3);
    const float r[4] = {file ? d.m_fileXMin : d.m_plotXMin, file ? d.m_fileXMax : d.m_plotXMax,
                        file ? d.m_fileYMin : d.m_plotYMin, file ? d.m_fileYMax : d.m_plotYMax};
    EXPECT_FLOAT_EQ(r[0], 0.0f) << file;
    EXPECT_FLOAT_EQ(r[1], 5.0f) << file;
    EXPECT_NEAR(r[2], std::log10(1 / std::hypot(500.0f, -100.0f)), 1e-5) << file;
    EXPECT_NEAR(r[3], std::log10(1 / std::hypot(20.0f, -5.0f)), 1e-5) << file;
  }
}

// Impedance against time or potential, a steady impedance with noise: the log axis spans the
// fifth of a decade the live plot gives it (its noise no zigzag over the whole axis), present or
// file; the phase and a wide log range keep the data's own range.
TEST_F(ViewTest, SteadyImpedanceKeepsTheLiveLogSpan) {
  CEcDoc& d = *doc_;
  struct Case {
    int tech, kind;
    float z, lo, hi;  // |Z| about which the points lie; the axis expected (lo > hi: the data's own)
  } const cases[] = {
      {17, 0, 152.0f, 2.0f, 2.2f}, {28, 0, 152.0f, 2.0f, 2.2f}, {17, 7, 152.0f, -2.2f, -2.0f},
      {17, 1, 152.0f, 1, 0},       {14, 2, 152.0f, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tech << " kind " << c.kind);
    const float a = c.z * 0.9165f, b = -c.z * 0.4f;  // a phase of about -23.6 degrees
    SetData(c.tech, 4, {1, 2, 3, 4, 1, 2, 3, 4},
            {a, a * 1.000001f, a * 0.999999f, a * 1.000002f, b, b, b * 1.000001f, b});
    d.m_graphType = c.kind;
    d.PreparePlotData();
    for (bool file : {false, true}) {
      if (file) d.ComputeFilePlotRange(0, 4);
      else d.ComputePlotRange(0, 4);
      const float lo = file ? d.m_fileYMin : d.m_plotYMin, hi = file ? d.m_fileYMax : d.m_plotYMax;
      if (c.lo < c.hi) {
        EXPECT_NEAR(lo, c.lo, 1e-5f) << file;
        EXPECT_NEAR(hi, c.hi, 1e-5f) << file;
      } else {
        EXPECT_LT(hi - lo, 0.01f) << file;
      }
    }
  }
}

// The file preparation gives what the present-data preparation gives on the same values.
TEST_F(ViewTest, FilePreparationMatchesPresentData) {
  CEcDoc& d = *doc_;
  for (int kind : {0, 2, 5, 11}) {
    SetData(14, 4, {1000, 100, 10, 1}, {10, 20, 30, 40, -1, -2, 0, -4});
    d.m_graphType = kind;
    d.PreparePlotData();
    std::vector<float> px(d.m_dataX.data(), d.m_dataX.data() + 8), py(d.m_dataY.data(), d.m_dataY.data() + 8);
    const auto r = Range();
    for (int i = 0; i < 8; ++i) d.m_dataX[i] = d.m_workX[i], d.m_dataY[i] = d.m_workY[i];
    d.PrepareFilePlotData();
    EXPECT_EQ(Range(), r) << kind;
    for (int i = r.first; i < r.second; ++i) {
      EXPECT_FLOAT_EQ(PX(i), px[i]) << kind << " " << i;
      EXPECT_FLOAT_EQ(PY(i), py[i]) << kind << " " << i;
    }
  }
}

// Overlay files are read once per change of the list or the plot choices.
TEST_F(ViewTest, OverlayReadOncePerChange) {
  CEcDoc& d = *doc_;
  MakeCv(d, 50);
  d.PreparePlotData();
  int reads = 0;
  d.m_overlayReader = [&](CEcDoc& doc, const std::string& path) {
    ++reads;
    if (path.find("bad") != std::string::npos) return false;
    doc.m_plotted.technique = 0;
    doc.m_plotPointCount = 100;
    for (int i = 0; i < 100; ++i) doc.m_dataX[i] = 0.005f * static_cast<float>(i), doc.m_dataY[i] = 2e-6f;
    return true;
  };
  d.m_fileList = "/data/a.bin|b.bin|bad.bin";
  d.m_fileListCount = 3;
  d.m_plotMode = 1;
  const auto& c1 = d.OverlayCurves();
  ASSERT_EQ(c1.size(), 3u);
  EXPECT_TRUE(c1[0].loaded);
  EXPECT_FALSE(c1[2].loaded);
  EXPECT_EQ(reads, 3);
  d.OverlayCurves();
  EXPECT_EQ(reads, 3);
  // The present data keep their own arrays and record.
  EXPECT_FLOAT_EQ(PY(10), d.m_workY[10]);
  EXPECT_EQ(d.m_plotPointCount, 100);
  d.m_graphType = 1;
  d.OverlayCurves();
  EXPECT_EQ(reads, 6);
  d.m_workFileList = "/data/a.bin|b.bin";
  d.PopNextFileName();
  EXPECT_EQ(d.m_listFileName, "/data/a.bin");
  d.PopNextFileName();
  EXPECT_EQ(d.m_listFileName, "/data/b.bin");
}

}  // namespace

// Data Point Removing on a differential pulse voltammogram of an oxidation: the axes then
// scale over the points kept only. The charging spike at the start is gone, so the current
// axis no longer spans zero: its top is snapped to 0 and the baseline lies along it.
TEST_F(ViewTest, RemovedPointsLeaveTheAutoscale) {
  const int n = 125;
  std::vector<float> x(n), y(n);
  for (int i = 0; i < n; ++i) {
    x[i] = 0.004f * static_cast<float>(i);
    y[i] = -2.6e-5f * std::exp(-std::pow((x[i] - 0.232f) / 0.06f, 2.0f)) - 1e-7f;
  }
  y[0] = y[1] = 4e-6f;  // the first pulses charge the double layer
  SetData(6, n, x, y);
  CEcDoc& d = *doc_;
  d.m_params = d_params();
  d.m_firstIndex = 0, d.m_lastIndex = n;
  d.PreparePlotData();
  d.ComputePlotRange(d.m_plotRangeStart, d.m_plotRangeEnd);
  EXPECT_FLOAT_EQ(d.m_plotYMax, 4e-6f);
  host_->dialogScripts.push_back([](platform::Dialog& r) {
    r.SetText(349, "5");
    r.SetText(350, "10");
  });
  d.OnDataProcRemovePoints();
  ASSERT_EQ(Range(), std::make_pair(0, n - 15));
  for (int i = 0; i < n - 15; ++i) ASSERT_EQ(PY(i), y[i + 5]) << i;
  d.m_dataDrawn = 1;
  CEcView v;
  d.AddView(&v);
  platform::RecordingContext dc({1000, 1000});
  v.OnDraw(dc);
  d.RemoveView(&v);
  const float low = *std::min_element(y.begin() + 5, y.end() - 10);
  EXPECT_EQ(v.m_fYMax, 0.0f);
  EXPECT_LE(v.m_fYMin, low);
  EXPECT_GT(v.m_fYMin, low - 0.3e-5f);  // one tick step at most below the lowest point
}
