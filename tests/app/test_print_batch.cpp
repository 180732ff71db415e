// File > Print Multiple Files: every file prints with its own technique, in one print job,
// and the present data come back afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/doccmds.h"
#include "app/ecdoc.h"
#include "app_harness.h"
#include "base/settings.h"
#include "base/techname.h"
#include "datafile/datafile.h"

namespace {

// A data file of technique t: n points of x from x0 by dx, y a smooth bump.
void WriteFile(const std::string& path, int t, const char* name, float x0, float dx, float si = 0.001f) {
  constexpr int n = 200;
  CDataFile f(2 * n);  // room for the two traces of an impedance spectrum
  f.m_typeWord = g_cfgMagic;
  f.m_techName = name;
  ExperimentParams& p = f.m_p;
  p.m_technique = t;
  p.m_initE = x0, p.m_highE = x0 + dx * n, p.m_lowE = x0, p.m_finalE = x0 + dx * n, p.m_initPolarity = 1.0f;
  p.m_scanRate = 0.1f, p.m_si = si, p.m_segments = 1, p.m_sensitivity = 1e-6f, p.m_incrE = dx;
  p.m_segmentFrom = p.m_segmentTo = 1;
  f.m_pointCount = n;
  for (int i = 0; i < n; ++i) {
    f.m_x[i] = x0 + dx * static_cast<float>(i);
    f.m_y[i] = 1e-6f * std::exp(-std::pow((static_cast<float>(i) - 100.0f) / 15.0f, 2.0f)) + 1e-8f;
  }
  if (t == kTechImp) {
    // A spectrum from 1e5 Hz down over six decades: a resistor before a parallel RC, Z' and Z".
    p.m_highFreq = 1e5f, p.m_lowFreq = 0.1f;
    for (int i = 0; i < n; ++i) {
      const float hz = std::pow(10.0f, 5.0f - 6.0f * static_cast<float>(i) / (n - 1)), wrc = 6.2831855f * hz * 1e-3f;
      f.m_x[i] = f.m_x[n + i] = hz;
      f.m_y[i] = 100.0f + 1000.0f / (1.0f + wrc * wrc);
      f.m_y[n + i] = -1000.0f * wrc / (1.0f + wrc * wrc);
    }
  }
  ASSERT_EQ(f.WriteBinaryFile(path), 1);
}

std::vector<std::string> PageTexts(const platform::HeadlessHost::PrintRecord& page) {
  std::vector<std::string> t;
  for (const auto& op : page.ops)
    if (op.kind == platform::DrawOp::Kind::Text) t.push_back(op.text);
  return t;
}

bool Has(const std::vector<std::string>& t, const std::string& s) {
  for (const auto& x : t)
    if (x.find(s) != std::string::npos) return true;
  return false;
}

TEST(PrintBatch, EachFileWithItsOwnTechniqueInOneJob) {
  AppHarness h;
  auto* doc = dynamic_cast<CEcDoc*>(h.app->ActiveDocument());
  ASSERT_NE(doc, nullptr);
  g_showHeaderPrinter = g_showParamPrinter = g_showResultPrinter = g_showAxisPrinter = 1;
  struct File {
    const char* name;
    int technique;
    float x0, dx;
    const char* tech;  // the technique line of the printed header
    const char* param;  // a parameter line of the technique's own
    const char *xTitle, *yTitle;  // the axis titles of its plot
  } files[] = {
      {"cv.bin", kTechCv, 0.0f, 0.0025f, "Cyclic Voltammetry", "Scan Rate (V/s)", "Potential / V", "Current / "},
      {"dpv.bin", kTechDpv, -0.2f, 0.004f, "Differential Pulse Voltammetry", "Amplitude (V)", "Potential / V",
       "Current / "},
      {"it.bin", kTechIt, 0.1f, 0.1f, "Amperometric i-t Curve", "Run Time (s)", "Time / sec", "Current / "},
      {"imp.bin", kTechImp, 0.0f, 1.0f, "A.C. Impedance", "High Freq (Hz)", "Z' / ohm", "-Z\" / ohm"}};
  std::vector<std::string> paths;
  for (const File& f : files) {
    paths.push_back(h.home.path(f.name));
    WriteFile(paths.back(), f.technique, f.tech, f.x0, f.dx);
  }
  // The window's own data: a CV of its own.
  doc->m_technique = 0;
  h.host->fileAnswers.push_back(paths);
  h.app->DispatchCommand(ID_FILE_PRINT_MULTIPLE_FILES);
  ASSERT_EQ(h.host->printedPages.size(), std::size(files)) << h.host->LastBoxText();
  EXPECT_EQ(h.host->printBatches, 1);
  EXPECT_EQ(h.host->printBatchesEnded, 1);
  for (size_t k = 0; k < std::size(files); ++k) {
    const auto texts = PageTexts(h.host->printedPages[k]);
    SCOPED_TRACE(files[k].name);
    if (std::getenv("QEV_PRINT_TEXTS"))
      for (const auto& t : texts) std::printf("%s| %s\n", files[k].name, t.c_str());
    EXPECT_TRUE(Has(texts, std::string("Tech: ") + files[k].tech));
    EXPECT_TRUE(Has(texts, files[k].param));
    for (const File& other : files) {
      EXPECT_EQ(Has(texts, other.xTitle), std::string(other.xTitle) == files[k].xTitle) << other.xTitle;
      EXPECT_EQ(Has(texts, other.yTitle), std::string(other.yTitle) == files[k].yTitle) << other.yTitle;
    }
  }
  // The window's technique is its own again.
  EXPECT_EQ(doc->m_technique, 0);
}

}  // namespace
