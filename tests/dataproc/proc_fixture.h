// A document with small data sets for the DataProc and Analysis command tests,
// run through the headless host.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ecdoc.h"
#include "base/settings.h"
#include "datafile/datafile.h"
#include "platform/headless/headless_host.h"
#include "support/own_run_control.h"
#include "support/temp_home.h"

class ProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllSettings();
    CEcDoc::ResetAnalysisEntries();
    doc_ = std::make_unique<TestDoc>();
  }
  CEcDoc& D() { return *doc_; }
  ExperimentParams& P() { return doc_->m_params; }

  // Present data of `count` points (all blocks) with x(i), y(i); n points per curve.
  void SetData(int technique, int n, int count, const std::function<float(int)>& x,
               const std::function<float(int)>& y) {
    CEcDoc& d = *doc_;
    d.m_params.m_technique = technique;
    d.m_pointCount = n;
    for (int i = 0; i < count; ++i) d.m_workX[i] = x(i), d.m_workY[i] = y(i);
    d.m_firstIndex = 0;
    d.m_lastIndex = n;
    d.m_fileName = "data.bin";
    d.CopyParamsToData();
    d.PreparePlotData();
  }
  // A voltammogram 0 -> 0.5 V -> 0 (segments of `per` points each) with y(e, segment).
  void SetCv(int technique, int per, int segments, const std::function<float(float, int)>& y) {
    ExperimentParams& p = P();
    const float si = 0.5f / static_cast<float>(per);
    p.m_initE = 0.0f, p.m_highE = 0.5f, p.m_lowE = 0.0f, p.m_finalE = 0.0f, p.m_initPolarity = 1.0f;
    p.m_scanRate = 0.1f, p.m_si = si, p.m_segments = static_cast<float>(segments), p.m_sweepSegments = p.m_segments;
    p.m_segmentFrom = 1, p.m_segmentTo = segments;
    auto e = [=](int i) {
      const int s = i / per, k = i % per;
      return s % 2 == 0 ? si * static_cast<float>(k) : 0.5f - si * static_cast<float>(k);
    };
    SetData(technique, per * segments, per * segments, e, [=](int i) { return y(e(i), i / per); });
  }
  void Script(std::function<void(platform::Dialog&)> f) { host_->dialogScripts.push_back(std::move(f)); }
  // Writes a binary data file of technique t with n points per curve (count values of y; x as
  // given where the file keeps x, else rebuilt by the reader from the sample interval si).
  void WriteData(const std::string& path, int t, int n, int count, float si, const std::function<float(int)>& x,
                 const std::function<float(int)>& y) {
    CDataFile rec(static_cast<std::size_t>(doc_->m_workX.size()));
    rec.m_p.m_technique = t;
    rec.m_pointCount = n;
    rec.m_lastIndex = n;
    rec.m_typeWord = g_cfgMagic;
    rec.m_p.m_si = si;
    for (int i = 0; i < count; ++i) rec.m_x[i] = x(i), rec.m_y[i] = y(i);
    ASSERT_EQ(rec.WriteBinaryFile(path), 1);
  }

  TempHome home_;
  platform::ScopedHeadlessHost host_;
  std::unique_ptr<CEcDoc> doc_;
};
