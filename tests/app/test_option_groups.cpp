// Option (radio button) groups: a click checks the clicked option and clears every other of its
// group, whichever was checked before, and OK keeps the clicked one.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/doccmds.h"
#include "app/reportdlgs.h"
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "datafile/datafile.h"
#include "graph/graphoptions.h"
#include "support/all_dialogs.h"
#include "app_harness.h"
#include "support/option_groups.h"

namespace {

using platform::Dialog;

// Every (checked, clicked) pair of every group of every dialog, on the headless host.
TEST(OptionGroups, AClickedOptionAloneIsCheckedAndKept) {
  TempHome home;
  platform::ScopedHeadlessHost host;
  ResetAllSettings();
  int pairs = 0, stored = 0;
  for (auto& [name, make] : AllDialogs()) {
    auto dlg = make();
    const auto groups = OptionGroups(dlg->Template());
    if (groups.empty()) continue;
    dlg->Open();
    // A dialog made bare (not by its command) may hold a field its check refuses: its store
    // is not tried, its clicks are.
    const bool stores = dlg->UpdateData(true);
    stored += stores ? 1 : 0;
    for (const auto& g : groups)
      for (size_t before = 0; before < g.size(); ++before)
        for (size_t clicked = 0; clicked < g.size(); ++clicked) {
          SCOPED_TRACE(name + " group of " + std::to_string(g.front()) + ": " + std::to_string(before) + " -> " +
                       std::to_string(clicked));
          if (!dlg->Control(g[before]).enabled || !dlg->Control(g[clicked]).enabled) continue;
          dlg->Command(g[before]);
          dlg->Command(g[clicked]);
          ++pairs;
          for (size_t k = 0; k < g.size(); ++k) EXPECT_EQ(dlg->GetCheck(g[k]), k == clicked ? 1 : 0) << k;
          for (int member : g) EXPECT_EQ(dlg->CheckedRadio(member), static_cast<int>(clicked));
          // OK's store, then the store shown again: the clicked option comes back.
          if (!stores) continue;
          ASSERT_TRUE(dlg->UpdateData(true));
          dlg->UpdateData(false);
          EXPECT_EQ(dlg->CheckedRadio(g.front()), static_cast<int>(clicked));
        }
  }
  EXPECT_GT(pairs, 100);
  EXPECT_GT(stored, 20);
  std::printf("%d pairs, %d dialogs stored\n", pairs, stored);
}

// The screens where a later option was lost, through their commands: the first option is
// checked when the dialog opens, the user clicks a later one, and OK keeps it.
class OptionScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    // A process-wide flag an earlier test of this executable may leave set.
    g_docCommandsLocked = 0;
    ASSERT_TRUE(h_.started);
    doc_ = dynamic_cast<CEcDoc*>(h_.app->ActiveDocument());
    ASSERT_NE(doc_, nullptr);
  }
  // Opens the command's dialog, checks that `first` is the checked option, clicks `later`.
  void ClickLater(int command, int templateId, int first, int later) {
    h_.host->dialogScripts.push_back([=](Dialog& d) {
      ASSERT_EQ(d.TemplateId(), templateId);
      EXPECT_EQ(d.GetCheck(first), 1);
      d.Command(later);
      EXPECT_EQ(d.GetCheck(first), 0);
      EXPECT_EQ(d.GetCheck(later), 1);
    });
    h_.app->DispatchCommand(command);
    EXPECT_TRUE(h_.host->dialogScripts.empty()) << "the dialog did not open";
  }
  // Opens the command's dialog again: the kept option is the checked one.
  void ShownAgain(int command, int kept) {
    h_.host->dialogScripts.push_back([=](Dialog& d) {
      EXPECT_EQ(d.GetCheck(kept), 1);
      d.EndDialog(platform::kIdCancel);
    });
    h_.app->DispatchCommand(command);
  }
  AppHarness h_;
  CEcDoc* doc_ = nullptr;
};

TEST_F(OptionScreens, PeakDefinitionGaussianToDiffusive) {
  doc_->m_snapshot.m_incrE = 0.005f;  // a potential scan
  doc_->m_snapshot.m_peakShape = 0;
  ClickLater(ID_GRAPHICS_PEAK_DEFINITION, 221, CPeakGE::IDC_SHAPE, CPeakGE::IDC_SHAPE + 1);
  EXPECT_EQ(doc_->m_snapshot.m_peakShape, 1);
}

TEST_F(OptionScreens, GraphOptionsLockToFree) {
  doc_->m_technique = 0;
  g_cursorLock = 1;
  ClickLater(ID_GRAPHICS_GRAPH_OPTIONS, 176, IDC_GO_LOCK, IDC_GO_FREE);
  EXPECT_EQ(g_cursorLock, 0);
}

TEST_F(OptionScreens, DataFileReportConcToCurrent) {
  ClickLater(ID_ANALYSIS_DATA_FILE_REPORT, 379, CReport::kIdConc, CReport::kIdConc + 1);
  ShownAgain(ID_ANALYSIS_DATA_FILE_REPORT, CReport::kIdConc + 1);
}

TEST_F(OptionScreens, SystemSetupPositiveLeftToRight) {
  g_potentialAxisLeft = 1;
  ClickLater(ID_SETUP_SYSTEM, 701, 205, 206);
  EXPECT_EQ(g_potentialAxisLeft, 0);
}

// Comma -> TAB, and a file converted to text then has its x and y apart by a TAB.
TEST_F(OptionScreens, TextFileFormatCommaToTab) {
  g_textSeparator = 0;
  g_textNumericData = 1;
  ClickLater(ID_FILE_TEXT_FILE_FORMAT, 261, 201, 202);
  EXPECT_EQ(g_textSeparator, 1);

  constexpr int n = 20;
  CDataFile f(n);
  f.m_typeWord = g_cfgMagic;
  ExperimentParams& p = f.m_p;
  p.m_technique = 0;
  p.m_initE = 0.0f, p.m_highE = 0.2f, p.m_lowE = 0.0f, p.m_finalE = 0.2f, p.m_initPolarity = 1.0f;
  p.m_scanRate = 0.1f, p.m_si = 0.01f, p.m_segments = 1, p.m_sensitivity = 1e-6f;
  p.m_segmentFrom = p.m_segmentTo = 1;
  f.m_pointCount = n;
  for (int i = 0; i < n; ++i) f.m_x[i] = 0.01f * static_cast<float>(i), f.m_y[i] = 1e-7f * static_cast<float>(i);
  const std::string bin = h_.home.path("cv.bin");
  ASSERT_EQ(f.WriteBinaryFile(bin), 1);
  h_.host->fileAnswers.push_back({bin});
  h_.app->DispatchCommand(ID_FILE_CONVERT_TO_TEXT);
  std::ifstream in(h_.home.path("cv.txt"));
  ASSERT_TRUE(in) << h_.host->LastBoxText();
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("0.010\t"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("0.010, "), std::string::npos) << text.str();
}

}  // namespace
