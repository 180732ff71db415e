// Repetitive and multiplexer runs: numbered files, prompts, the stop byte after
// a cancelled trigger prompt, the overwrite question and the report format.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "app/ecdoc.h"
#include "app/test_doc_fixture.h"
#include "base/settings.h"
#include "setup/repeat.h"
#include "setup/runentry.h"
#include "support/own_run_control.h"
#include "support/stub_services.h"

namespace {

TEST(RepeatReport, LineFormat) {
  ReportData be;
  be.params.m_technique = 12;
  be.params.m_holdTime = 0;
  const std::int32_t when[6] = {2024, 3, 7, 9, 5, 30};
  std::copy(when, when + 6, be.dateTime);
  be.n = 2;
  be.x = {1, 2, 3, 4};
  be.y = {0.5f, 1.0f, 2e-3f, 1e-3f};  // charge, then current
  EXPECT_EQ(ReportLine("/d/B", 2, be, 0, 0),
            "/d/B2.bin\tMar. 7, 2024\t09:05:30\tTotal Q (C) = 1.000e+000\tEnd i (A) = 1.000e-003\t"
            "Net Q (C) = 9.960e-001\t\n");

  // A month outside 1-12 leaves the month name out; a preelectrolysis time reports the residual current.
  be.dateTime[1] = 13;
  be.params.m_holdTime = 2;
  be.residualCurrent = 1e-4f;
  EXPECT_EQ(ReportLine("B", 10, be, 0, 0),
            "B10.bin\t7, 2024\t09:05:30\tTotal Q (C) = 1.000e+000\tResidue i (A) = 1.000e-004\t"
            "Net Q (C) = 9.996e-001\t\n");

  // Chronocoulometry with one step: y = 2 sqrt(t) + 1 is fitted exactly.
  ReportData cc;
  cc.params.m_technique = 5;
  cc.params.m_sweepSegments = 1;
  cc.n = 20;
  for (int i = 0; i < 20; ++i) {
    cc.x.push_back(0.1f * static_cast<float>(i + 1));
    cc.y.push_back(2.0f * std::sqrt(cc.x.back()) + 1.0f);
  }
  EXPECT_EQ(ReportResults(cc, 0, 0), "Slp = 2.000e+000\tInt = 1.000e+000\tCor = 1.00000\t");

  EXPECT_EQ(RepeatBaseName("/data/run.bin"), "/data/run");
  EXPECT_EQ(RepeatBaseName("/da.ta/run"), "/da.ta/run");
  EXPECT_EQ(MultiplexerWord(0), 368);
  EXPECT_EQ(MultiplexerWord(8), 2417);
  EXPECT_EQ(MultiplexerWord(63), 16391);
}

// A file whose sample interval is 0 or not a number (a damaged file) gives no segment ranges past
// its data: the report is written, whatever it finds.
TEST(RepeatReport, CvWithoutAnIntervalStaysInItsData) {
  ReportData cv;
  cv.params.m_technique = 0;
  cv.params.m_initE = 0, cv.params.m_highE = 0.5f, cv.params.m_lowE = 0, cv.params.m_initPolarity = 1;
  cv.params.m_segments = 2, cv.params.m_scanRate = 0.1f;
  cv.n = 40;
  for (int i = 0; i < 40; ++i) {
    cv.x.push_back(0.0125f * static_cast<float>(i < 20 ? i : 40 - i));
    cv.y.push_back(1e-6f * std::sin(0.15f * static_cast<float>(i)));
  }
  for (float si : {0.0f, std::nanf("")}) {
    cv.params.m_si = si;
    const std::string line = ReportLine("B", 1, cv, 0, 0);
    EXPECT_EQ(line.rfind("B1.bin\t", 0), 0u) << line;
    EXPECT_EQ(line.back(), '\n');
  }
}

class RepeatSeries : public DocFolder {
 protected:
  StubServices stubs;
  void SetUp() override {
    DocFolder::SetUp();
    stubs.runRunner = [this](RunnerSettings&, RunnerResults& out, platform::DrawContext*) {
      ++runs;
      for (int i = 0; i < 4; ++i) out.y[i] = static_cast<float>(runs);
      out.m_iNN = 4;
      return 1;
    };
    stubs.saveDataTo = [this](CEcDoc& doc, const std::string& path) {
      saved.push_back(path);
      std::ofstream(path) << doc.m_workY.data()[0];
      return true;
    };
    stubs.sendStopByte = [this](CEcDoc&) { ++stopBytes; };
    stubs.switchMultiplexer = [this](CEcDoc&, std::int32_t word, std::int32_t& reply) {
      words.push_back(word);
      reply = 1;
      return 1;
    };
  }
  void TearDown() override {
    for (auto& c : g_multiplexSettings) c = 0;
    DocFolder::TearDown();
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int runs = 0, stopBytes = 0;
  std::vector<std::string> saved;
  std::vector<std::int32_t> words;
};

TEST_F(RepeatSeries, NumberedFilesAverageAndOverwriteQuestion) {
  TestDoc doc;
  host_->boxes.clear();
  doc.m_repeat.runs = 3;
  doc.m_repeat.averaging = 1;
  doc.m_repeat.baseName = Path("cv.bin");
  doc.RunRepetitiveSeries();
  const std::string b = Path("cv");
  EXPECT_EQ(saved, (std::vector<std::string>{b + "1.bin", b + "2.bin", b + "3.bin", b + "0.bin"}));
  EXPECT_EQ(Read(b + "0.bin"), "2");  // (1 + 2 + 3) / 3
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();

  // The files exist now: one question; No leaves them alone.
  host_->boxAnswers.push_back(platform::kIdNo);
  doc.m_repeat.baseName = b;
  doc.RunRepetitiveSeries();
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->boxes[0].spec.text, "4 files will be overridden. Do you still want to continue?");
  EXPECT_EQ(runs, 3);
}

// A series of runs in a window that has not painted the request yet (the three-dimensional plot
// had covered it): each run draws its live plot in the document's window, as a single run does,
// not nowhere.
TEST_F(RepeatSeries, EachRunDrawsInTheDocumentsWindow) {
  struct BareView : platform::View {
    void OnDraw(platform::DrawContext&) override {}
  } view;
  TestDoc doc;
  doc.AddView(&view);
  host_->boxes.clear();
  std::vector<bool> drawn;
  stubs.runRunner = [&](RunnerSettings&, RunnerResults& out, platform::DrawContext* dc) {
    drawn.push_back(dc != nullptr);
    out.m_iNN = 4;
    return 1;
  };
  host_->boxAnswers.push_back(platform::kIdYes);  // no base name: run unsaved
  doc.m_repeat.runs = 2;
  doc.RunRepetitiveSeries();
  EXPECT_EQ(drawn, (std::vector<bool>{true, true}));
  doc.RemoveView(&view);
}

TEST_F(RepeatSeries, CancelledTriggerPromptSendsStopByte) {
  TestDoc doc;
  host_->boxes.clear();
  int prompts = 0, expectedTotal = 10;
  stubs.runPrompt = [&](CEcDoc&, int kind, const std::string&, int, int total, float) {
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(total, expectedTotal);
    return ++prompts == 2 ? platform::kIdCancel : platform::kIdOk;
  };
  g_multiplexSettings[2] = 1;
  g_multiplexSettings[9] = 1;
  doc.m_repeat.promptMode = 2;
  doc.m_repeat.baseName = Path("mx");
  doc.m_repeat.runs = 7;
  doc.RunMultiplexerSeries();
  EXPECT_EQ(doc.m_repeat.runs, 7);  // the multiplexer keeps its own count
  EXPECT_EQ(doc.m_multiplexSetting, 10);
  EXPECT_EQ(words, (std::vector<std::int32_t>{3 * 256 + 5 * 16}));
  EXPECT_EQ(saved, (std::vector<std::string>{Path("mx3.bin")}));
  EXPECT_EQ(stopBytes, 1);
  EXPECT_EQ(doc.m_run.batchRun, 0);

  // Repetitive runs: the same mend.
  prompts = 1;
  expectedTotal = 3;
  doc.m_repeat.runs = 3;
  doc.m_repeat.baseName = Path("rep");
  doc.RunRepetitiveSeries();
  EXPECT_EQ(stopBytes, 2);
}

}  // namespace
