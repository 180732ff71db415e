// A document with small data sets for the plot view tests.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ecdoc.h"
#include "app/graphicsdlgs.h"
#include "datafile/datafile.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "graph/graphdraw.h"
#include "platform/headless/headless_host.h"
#include "support/own_run_control.h"
#include "support/temp_home.h"
#include "view/ecview.h"

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllSettings();
    g_cvTimeDisplay = 0;
    doc_ = std::make_unique<TestDoc>();
  }
  // Puts n points of x and y (blocks as given) into the raw arrays as a run would.
  void SetData(int technique, int n, const std::vector<float>& x, const std::vector<float>& y) {
    CEcDoc& d = *doc_;
    d.m_technique = technique;
    d.m_snapshot.m_technique = technique;
    d.m_pointCount = n;
    for (size_t i = 0; i < x.size(); ++i) d.m_workX[i] = x[i];
    for (size_t i = 0; i < y.size(); ++i) d.m_workY[i] = y[i];
  }
  ExperimentParams& d_params() { return doc_->m_snapshot; }
  float PX(int i) const { return doc_->m_dataX[i]; }
  float PY(int i) const { return doc_->m_dataY[i]; }
  std::pair<int, int> Range() const { return {doc_->m_plotRangeStart, doc_->m_plotRangeEnd}; }
  // The next dialog opened gets these texts in its fields, then the button pressed.
  void AnswerNextDialog(std::vector<std::pair<int, std::string>> texts, int button) {
    host_->dialogScripts.push_back([texts = std::move(texts), button](platform::Dialog& dlg) {
      for (const auto& [id, text] : texts) dlg.SetText(id, text);
      dlg.Command(button);
    });
  }

  TempHome home_;
  platform::ScopedHeadlessHost host_;
  std::unique_ptr<CEcDoc> doc_;
};

// A cyclic voltammogram of n points per segment: 0 -> 0.5 V and back, with a
// Gaussian peak at 0.25 V on the forward sweep and one below zero on the way back.
inline void MakeCv(CEcDoc& d, int perSegment) {
  const float si = 0.5f / static_cast<float>(perSegment);
  const int n = 2 * perSegment;
  d.m_technique = 0;
  d.m_snapshot.m_technique = 0;
  ExperimentParams& p = d.m_snapshot;
  p.m_initE = 0.0f, p.m_highE = 0.5f, p.m_lowE = 0.0f, p.m_finalE = 0.0f, p.m_initPolarity = 1.0f;
  p.m_scanRate = 0.1f, p.m_si = si, p.m_segments = 2, p.m_sensitivity = 1e-6f, p.m_quietTime = 2;
  p.m_segmentFrom = 1, p.m_segmentTo = 2;
  p.m_dateTime[0] = 2009, p.m_dateTime[1] = 1, p.m_dateTime[2] = 5, p.m_dateTime[3] = 14, p.m_dateTime[4] = 3,
  p.m_dateTime[5] = 7;
  d.m_pointCount = n;
  for (int i = 0; i < n; ++i) {
    const bool fwd = i < perSegment;
    const float e = fwd ? si * static_cast<float>(i) : 0.5f - si * static_cast<float>(i - perSegment);
    const float g = std::exp(-((e - 0.25f) * (e - 0.25f)) / (2 * 0.02f * 0.02f));
    d.m_workX[i] = e;
    d.m_workY[i] = fwd ? 1e-6f * g + 1e-8f : -0.8e-6f * g - 1e-8f;
  }
  d.m_dataTexts.techName = "Cyclic Voltammetry";
  d.m_fileName = "cv-test.bin";
  d.m_dataTexts.header = "Test voltammogram";
}

// An impedance spectrum of n frequencies (a resistor and a parallel RC), its fitted twin in
// the upper blocks when fitted.
inline void MakeImpedance(CEcDoc& d, int n, bool fitted) {
  d.m_technique = d.m_snapshot.m_technique = 14;
  d.m_pointCount = d.m_plotPointCount = n;
  d.m_snapshot.m_sourceFit = fitted ? 1 : 0;
  for (int i = 0; i < n; ++i) {
    const float f = std::pow(10.0f, 5.0f - 6.0f * static_cast<float>(i) / static_cast<float>(n - 1));
    const float w = 6.2831855f * f, r = 1000.0f, c = 1e-6f;
    const float den = 1.0f + (w * r * c) * (w * r * c);
    d.m_workX[i] = f;
    for (int set = 0; set < (fitted ? 2 : 1); ++set) {
      const float k = set == 0 ? 1.0f : 1.02f;
      d.m_workY[(2 * set) * n + i] = 100.0f + k * r / den;
      d.m_workY[(2 * set + 1) * n + i] = -k * w * r * r * c / den;
    }
  }
  d.m_dataTexts.techName = "A.C. Impedance";
  d.m_fileName = "imp-test.bin";
}

// Two X-Y files with their own axis titles, for the parallel plot: y = scale * x^2 over 5 points.
struct TitledXyFile {
  const char *name, *xTitle, *xUnit, *yTitle, *yUnit;
  float scale;
};
inline constexpr TitledXyFile kTitledXyFiles[] = {{"lead.xy", "Lead", "ppb", "Peak Current", "uA", 2.0f},
                                                  {"time.xy", "Time", "min", "Charge", "mC", 0.5f}};

// Writes both into the folder and gives their paths in order.
inline std::vector<std::string> WriteTitledXyFiles(const TempHome& home) {
  std::vector<std::string> paths;
  for (const TitledXyFile& f : kTitledXyFiles) {
    CDataFile w(CXYPlot::kMaxPoints);
    w.m_typeWord = g_cfgMagic;
    w.m_pointCount = 5;
    for (int i = 0; i < 5; ++i) w.m_x[i] = static_cast<float>(i), w.m_y[i] = f.scale * static_cast<float>(i * i);
    w.m_xTitle = f.xTitle, w.m_xUnit = f.xUnit, w.m_yTitle = f.yTitle, w.m_yUnit = f.yUnit;
    paths.push_back(home.path(f.name));
    EXPECT_EQ(w.WriteXyFile(paths.back()), 1);
  }
  return paths;
}
