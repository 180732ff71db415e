// The series' dialogs and prompts through the headless host, and a repetitive series
// with a fake runner that saves numbered files and writes the report.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ecdoc.h"
#include "app/test_doc_fixture.h"
#include "app/wiring.h"
#include "base/settings.h"
#include "controls/prompts.h"
#include "controls/runprompts.h"
#include "controls/seriesdlg.h"
#include "controls/servicedlgs.h"
#include "setup/runentry.h"
#include "support/own_run_control.h"
#include "support/stub_services.h"

namespace {

using platform::Dialog;

// The document with the program's hooks (the dialogs are installed at start-up).
class Controls : public DocFolder {
 protected:
  void SetUp() override {
    DocFolder::SetUp();
    InstallRunnerHooks();
  }
};

TEST_F(Controls, RepetitiveRunsDialogExchangeAndRange) {
  TestDoc doc;
  host_->boxes.clear();
  doc.m_repeat.runs = 4;
  doc.m_repeat.interval = 10;
  doc.m_repeat.promptMode = 1;
  doc.m_repeat.reportPeakShape = 2;
  host_->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.Caption(), "Repetitive Runs");
    EXPECT_EQ(d.GetText(CMrun::kIdRuns), "4");
    EXPECT_EQ(d.GetText(CMrun::kIdInterval), "10");
    EXPECT_EQ(d.CheckedRadio(CMrun::kIdPromptNone), 1);
    EXPECT_EQ(d.ItemCount(CMrun::kIdPeakShape), 4);
    EXPECT_EQ(d.ItemText(CMrun::kIdPeakShape, 3), "Sygmoidal");
    EXPECT_EQ(d.ItemText(CMrun::kIdDataType, 1), "Semi-derivative");
    EXPECT_EQ(d.GetSel(CMrun::kIdPeakShape), 2);
    // Out of range: the prompt, and the dialog stays open.
    d.SetText(CMrun::kIdRuns, "0");
    d.Command(CMrun::kIdRepetitiveRun);
    EXPECT_FALSE(d.Ended());
    d.SetText(CMrun::kIdRuns, "1000000");
    d.Command(platform::kIdcOk);
    EXPECT_FALSE(d.Ended());
    d.SetText(CMrun::kIdRuns, "999999");
    d.CheckRadio(CMrun::kIdPromptNone, 2);
    d.SetSel(CMrun::kIdDataType, 2);
    d.Command(CMrun::kIdRepetitiveRun);
    EXPECT_TRUE(d.Ended());
  });
  ASSERT_TRUE(DocServices::Current().RepeatDialog(doc));
  EXPECT_EQ(host_->boxes.size(), 2u);
  EXPECT_EQ(doc.m_repeat.runs, 999999);
  EXPECT_EQ(doc.m_repeat.promptMode, 2);
  EXPECT_EQ(doc.m_repeat.reportDataType, 2);

  // OK keeps the settings without starting; Cancel keeps nothing.
  host_->dialogScripts.push_back([](Dialog& d) {
    d.SetText(CMrun::kIdRuns, "3");
    d.Command(platform::kIdcOk);
  });
  EXPECT_FALSE(DocServices::Current().RepeatDialog(doc));
  EXPECT_EQ(doc.m_repeat.runs, 3);
  host_->dialogScripts.push_back([](Dialog& d) {
    d.SetText(CMrun::kIdRuns, "7");
    d.Command(platform::kIdcCancel);
  });
  EXPECT_FALSE(DocServices::Current().RepeatDialog(doc));
  EXPECT_EQ(doc.m_repeat.runs, 3);
}

TEST(SeriesPath, BrowseKeepsFoldersWithDots) {
  const struct {
    const char* chosen;
    const char* base;
    const char* folder;
  } cases[] = {
      {"/data/test.bin", "/data/test", "/data"},
      {"/run.2/a.bin", "/run.2/a", "/run.2"},
      {"/d/a.b.bin", "/d/a", "/d"},
  };
  for (const auto& c : cases) {
    std::string base, folder;
    SplitSeriesPath(c.chosen, base, folder);
    EXPECT_EQ(base, c.base) << c.chosen;
    EXPECT_EQ(folder, c.folder) << c.chosen;
  }
}

TEST_F(Controls, MultiplexerDialogChannelsAndRange) {
  TestDoc doc;
  host_->boxes.clear();
  g_multiplexSettings[0] = 1;
  host_->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.GetCheck(CMplexer::ChannelControl(1)), 1);
    EXPECT_EQ(d.GetCheck(CMplexer::ChannelControl(12)), 0);
    d.SetCheck(CMplexer::ChannelControl(1), 0);
    d.SetCheck(CMplexer::ChannelControl(12), 1);
    d.SetCheck(CMplexer::ChannelControl(64), 1);
    d.SetText(CMplexer::kIdChannel, "65");
    d.Command(CMplexer::kIdSetChannel);  // refused by the range prompt: nothing sent
    d.SetText(CMplexer::kIdChannel, "9");
    d.Command(CMplexer::kIdSetChannel);  // no instrument
    d.CheckRadio(CMplexer::kIdPromptNone, 1);
    d.Command(platform::kIdcOk);
  });
  EXPECT_FALSE(DocServices::Current().MultiplexDialog(doc));  // OK only keeps the settings
  ASSERT_EQ(host_->boxes.size(), 2u);
  EXPECT_EQ(host_->boxes[1].spec.text, "Link Failed.");
  EXPECT_EQ(g_multiplexSettings[0], 0);
  EXPECT_EQ(g_multiplexSettings[11], 1);
  EXPECT_EQ(g_multiplexSettings[63], 1);
  EXPECT_EQ(doc.m_multiplexChannel, 9);
  EXPECT_EQ(doc.m_repeat.promptMode, 1);
  for (auto& c : g_multiplexSettings) c = 0;
}

// Runs the modal prompt on the fake clock: 200 ms steps until it closes (or a minute passes).
int RunOnClock(platform::HeadlessHost& h, Dialog& dlg, std::uint32_t& closedAt, int cancelAfterMs = -1) {
  h.fakeClock = true;
  h.fakeNow = 5000;
  h.dialogScripts.push_back([&h, &closedAt, cancelAfterMs](Dialog& d) {
    for (int step = 0; step < 300 && !d.Ended(); ++step) {
      if (cancelAfterMs >= 0 && h.fakeNow - 5000 >= static_cast<std::uint32_t>(cancelAfterMs)) {
        d.Command(platform::kIdcCancel);
        break;
      }
      h.Sleep(200);
      h.PumpMessages();
    }
    closedAt = h.fakeNow - 5000;
  });
  return dlg.DoModal();
}

TEST_F(Controls, CountdownPromptEndsByItselfOrIsCancelled) {
  std::uint32_t at = 0;
  {
    CMrunPrm1 p;
    p.m_interval = p.m_remaining = 10;
    p.m_nextRun = 2, p.m_total = 3;
    EXPECT_EQ(RunOnClock(host_.get(), p, at), platform::kIdOk);
    EXPECT_GE(at, 10000u);
    EXPECT_LE(at, 10200u);
    EXPECT_EQ(p.GetText(CRunPromptBase::kIdRemaining), "0");
  }
  {
    CMrunPrm1 p;
    p.m_interval = p.m_remaining = 10;
    EXPECT_EQ(RunOnClock(host_.get(), p, at, 3000), platform::kIdCancel);
    EXPECT_EQ(p.GetText(CRunPromptBase::kIdRemaining), "7");
  }
  {
    // The manual prompt counts up and waits for the user.
    CMrunPrm2 p;
    EXPECT_EQ(RunOnClock(host_.get(), p, at, 4000), platform::kIdCancel);
    EXPECT_EQ(p.GetText(CRunPromptBase::kIdTime), "4");
  }
}

TEST_F(Controls, PausedTimeIsNotCounted) {
  auto& h = host_.get();
  h.fakeClock = true;
  CMrunPrm1 p;
  p.m_interval = p.m_remaining = 5;
  h.dialogScripts.push_back([&h](Dialog& d) {
    auto run = [&](int ms) {
      for (int t = 0; t < ms && !d.Ended(); t += 200) {
        h.Sleep(200);
        h.PumpMessages();
      }
    };
    run(2000);
    d.Command(CRunPromptBase::kIdPause);
    run(30000);
    EXPECT_EQ(d.GetText(CRunPromptBase::kIdRemaining), "3");
    d.Command(CRunPromptBase::kIdPause);
    run(2800);
    EXPECT_FALSE(d.Ended());
    run(400);
    EXPECT_TRUE(d.Ended());
  });
  EXPECT_EQ(p.DoModal(), platform::kIdOk);
}

TEST_F(Controls, PlainCountdownPromptsTheirTablesAndCount) {
  struct Case {
    std::function<std::unique_ptr<CCountdownPrompt>()> make;
    const char* caption;
    const char* end;
    int templateId;
  } cases[] = {
      {[] { return std::make_unique<CCleanPrm>(); }, "Cell On Prompt", "&Cell Off", 132},
      {[] { return std::make_unique<CDelayPrm>(); }, "Delay Prompt", "&End Delay", 146},
      {[] { return std::make_unique<CPurgePrm>(); }, "Purge Prompt", "&End Purge", 226},
      {[] { return std::make_unique<CStirPrm>(); }, "Stir Prompt", "&End Stir", 248},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    std::uint32_t at = 0;
    auto p = c.make();
    EXPECT_EQ(p->Caption(), c.caption);
    EXPECT_EQ(p->TemplateId(), c.templateId);
    bool endFound = false, pauseFound = false, okFound = false;
    for (const auto& t : p->Template().controls) {
      endFound = endFound || (t.id == platform::kIdcCancel && t.caption == c.end);
      pauseFound = pauseFound || (t.id == CTimedPrompt::kIdPause && t.caption == "&Pause/Resume");
      okFound = okFound || t.id == platform::kIdcOk;
    }
    EXPECT_TRUE(endFound && pauseFound);
    EXPECT_FALSE(okFound);
    // 10 s: closes by itself between 10.0 and 10.2 s.
    p->m_total = p->m_remaining = 10;
    EXPECT_EQ(RunOnClock(host_.get(), *p, at), platform::kIdOk);
    EXPECT_GE(at, 10000u);
    EXPECT_LE(at, 10200u);
    EXPECT_EQ(p->GetText(CCountdownPrompt::kIdRemaining), "0");
    // 0 s: about one second later.
    auto z = c.make();
    EXPECT_EQ(RunOnClock(host_.get(), *z, at), platform::kIdOk);
    EXPECT_GE(at, 1000u);
    EXPECT_LE(at, 1200u);
    // The end button.
    auto e = c.make();
    e->m_total = e->m_remaining = 10;
    EXPECT_EQ(RunOnClock(host_.get(), *e, at, 2000), platform::kIdCancel);
    EXPECT_EQ(e->GetText(CCountdownPrompt::kIdRemaining), "8");
  }
}

TEST_F(Controls, CountdownTakesALateTickWholeAndEnterValidates) {
  auto& h = host_.get();
  h.fakeClock = true;
  CPurgePrm p;
  p.m_total = p.m_remaining = 10;
  h.dialogScripts.push_back([&h](Dialog& d) {
    h.Sleep(200);
    h.PumpMessages();
    h.Sleep(3000);  // the window was blocked for 3 s
    h.PumpMessages();
    EXPECT_EQ(d.GetText(CCountdownPrompt::kIdRemaining), "7");
    // Enter runs the framework's OK: the fields are validated (0-32767) before it closes.
    d.SetText(CCountdownPrompt::kIdRemaining, "40000");
    d.Command(platform::kIdcOk);
    EXPECT_FALSE(d.Ended());
    d.SetText(CCountdownPrompt::kIdRemaining, "7");
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(p.DoModal(), platform::kIdOk);
  // The stir prompt validates nothing.
  CStirPrm s;
  h.dialogScripts.push_back([](Dialog& d) {
    d.SetText(CCountdownPrompt::kIdTotal, "40000");
    d.Command(platform::kIdcOk);
    EXPECT_TRUE(d.Ended());
  });
  EXPECT_EQ(s.DoModal(), platform::kIdOk);
}

TEST_F(Controls, StepPromptCountsSegments) {
  auto& h = host_.get();
  h.fakeClock = true;
  h.fakeNow = 1000;
  CStepPrm p;
  p.m_segments = 3, p.m_duration = 2, p.m_stepTime1 = 1, p.m_stepTime2 = 4;
  std::vector<std::pair<std::uint32_t, std::string>> seen;
  h.dialogScripts.push_back([&](Dialog& d) {
    EXPECT_EQ(d.GetText(CStepPrm::kIdDone), "0");
    EXPECT_EQ(d.GetText(CStepPrm::kIdRemaining), "3");
    EXPECT_EQ(d.GetText(CStepPrm::kIdTime), "8.0");
    for (int k = 0; k < 100 && !d.Ended(); ++k) {
      h.Sleep(200);
      h.PumpMessages();
      const std::string done = d.GetText(CStepPrm::kIdDone);
      if (seen.empty() || seen.back().second != done) seen.emplace_back(h.fakeNow - 1000, done);
    }
  });
  EXPECT_EQ(p.DoModal(), platform::kIdOk);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1].second, "1");
  EXPECT_GT(seen[1].first, 3000u);
  EXPECT_LE(seen[1].first, 3200u);
  EXPECT_EQ(seen[2].second, "2");
  EXPECT_GE(seen[2].first, 7000u);
  EXPECT_LE(seen[2].first, 7200u);
  EXPECT_EQ(seen[3].second, "3");
  EXPECT_GT(seen[3].first, 8000u);
  EXPECT_LE(seen[3].first, 8200u);
}

TEST_F(Controls, DelayActionShowsOnlyThePrompt) {
  host_->dialogsOpened.clear();
  TimedAction a;
  a.kind = TimedAction::Delay;
  EXPECT_EQ(RunTimedAction(a), 0);  // 0 s: nothing
  EXPECT_TRUE(host_->dialogsOpened.empty());
  a.seconds = 5;
  host_->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcCancel); });
  EXPECT_EQ(RunTimedAction(a), platform::kIdCancel);
  EXPECT_EQ(host_->dialogsOpened, std::vector<int>{146});
}

TEST_F(Controls, SeriesButtonsForgetARefusedRequest) {
  CMrun dlg;
  host_->dialogScripts.push_back([](Dialog& d) {
    d.SetText(CMrun::kIdRuns, "0");
    d.Command(CMrun::kIdRepetitiveRun);  // refused
    EXPECT_FALSE(d.Ended());
    d.SetText(CMrun::kIdRuns, "2");
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  EXPECT_EQ(dlg.m_seriesRequested, 0);
}

TEST_F(Controls, MultiplexerFileRoundTripAndRefusals) {
  const std::string path = Path("set.mpl");
  {
    // A longer file is cut to the record's size when saved over.
    std::ofstream f(path, std::ios::binary);
    f << std::string(2000, 'x');
  }
  CMplxr35 a;
  a.m_selection[2] = a.m_selection[63] = 1;
  a.m_on[2] = 1, a.m_scan[63] = 1, a.m_sens[2] = 6, a.m_potential[63] = -1.5f, a.m_groupParam = 1;
  ASSERT_TRUE(a.WriteFile(path));
  EXPECT_EQ(std::filesystem::file_size(path), 1284u);
  CMplxr35 b;
  ASSERT_TRUE(b.ReadFile(path));
  EXPECT_EQ(b.m_selection[2], 1);
  EXPECT_EQ(b.m_selection[63], 1);
  EXPECT_EQ(b.m_sens[2], 6);
  EXPECT_FLOAT_EQ(b.m_potential[63], -1.5f);
  EXPECT_EQ(b.m_groupParam, 1);
  {
    // A short file is read as far as it goes; the rest keeps what the dialog held.
    std::ofstream f(Path("short.mpl"), std::ios::binary);
    const char rec[4] = {0, 0, 0, 0};
    f.write(rec, 4);
  }
  ASSERT_TRUE(b.ReadFile(Path("short.mpl")));
  EXPECT_EQ(b.m_selection[0], 0);
  EXPECT_EQ(b.m_selection[63], 1);

  // The dialog: a typed name without extension that exists, a wrong extension, and the group boxes.
  host_->boxes.clear();
  host_->fileAnswers.push_back({Path("set")});
  host_->fileAnswers.push_back({Path("set.MPL")});
  host_->fileAnswers.push_back({path});
  host_->dialogScripts.push_back([](Dialog& d) {
    d.Command(CMplxr35::kIdSave);
    d.Command(CMplxr35::kIdRead);
    d.Command(CMplxr35::kIdRead);
    EXPECT_EQ(d.GetCheck(CMplexer::ChannelControl(3)), 1);
    EXPECT_EQ(d.GetCheck(CMplxr35::kIdGroupFirst), 1);
    EXPECT_EQ(d.GetCheck(CMplxr35::kIdGroupFirst + 7), 1);
    d.SetCheck(CMplxr35::kIdGroupFirst + 1, 1);
    d.Command(CMplxr35::kIdGroupFirst + 1);  // the click toggles it off again: group 2 cleared
    EXPECT_EQ(d.GetCheck(CMplexer::ChannelControl(9)), 0);
    d.Command(CMplxr35::kIdGroupFirst + 1);  // on: channels 9-16 ticked
    EXPECT_EQ(d.GetCheck(CMplexer::ChannelControl(16)), 1);
    d.Command(platform::kIdcOk);
  });
  CMplxr35 c;
  EXPECT_EQ(c.DoModal(), platform::kIdOk);
  ASSERT_EQ(host_->boxes.size(), 2u);
  EXPECT_EQ(host_->boxes[0].spec.text, "File exists, please select from list directory.");
  EXPECT_EQ(host_->boxes[1].spec.text, "Not a multiplexer file.");
  EXPECT_EQ(c.m_selection[9], 1);
  EXPECT_EQ(c.m_selection[2], 1);
}

class Series : public DocFolder {
 protected:
  void TearDown() override {
    InstallRunnerHooks();  // the program's hooks in place of the stand-ins
    DocFolder::TearDown();
  }
};

TEST_F(Series, TwoRunsSaveNumberedFilesAndReportPeaks) {
  InstallRunnerHooks();
  StubServices stubs;
  int runs = 0;
  // A linear sweep whose peak lies at point 600 (700 on the second run); the document lays out
  // the potentials from the sweep's parameters (0 V down by 1 mV a point).
  stubs.runRunner = [&runs](RunnerSettings&, RunnerResults& out, platform::DrawContext*) {
    ++runs;
    const int n = 1001;
    const float centre = runs == 1 ? 0.1f : 0.2f;  // e at points 600 and 700
    for (int i = 0; i < n && i < out.length; ++i) {
      const float e = -0.5f + 0.001f * static_cast<float>(i);
      out.x[i] = e;
      out.y[i] = 1e-6f * std::exp(-(e - centre) * (e - centre) / (2 * 0.06f * 0.06f));
    }
    out.m_iNN = n;
    out.m_pointCount = n;
    return 1;
  };
  TestDoc doc;
  doc.m_params.m_technique = 1;  // linear sweep: one search over the whole sweep
  doc.m_params.m_incrE = 0.001f;
  doc.m_params.m_highE = 0.5f;
  doc.m_params.m_lowE = -0.5f;
  doc.m_params.m_initE = -0.5f;
  doc.m_params.m_finalE = 0.5f;
  doc.m_repeat.runs = 2;
  doc.m_repeat.reportEnable = 1;
  doc.m_repeat.baseName = Path("ser.bin");
  doc.RunRepetitiveSeries();
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(std::filesystem::exists(Path("ser1.bin")));
  EXPECT_TRUE(std::filesystem::exists(Path("ser2.bin")));
  std::ifstream in(Path("serRep.txt"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ReportData rd;
  ASSERT_TRUE(DocServices::Current().ReadReportData(Path("ser1.bin"), rd));
  EXPECT_EQ(rd.params.m_technique, 1);
  EXPECT_EQ(rd.n, 1001);
  ASSERT_EQ(lines.size(), 2u) << (host_->boxes.empty() ? "" : host_->LastBoxText());
  EXPECT_EQ(lines[0].rfind(Path("ser1.bin") + "\t", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("\tEp (V) = -0.600\tip (A) = 1.003e-006\tAh (C) = "), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\tEp (V) = -0.700\tip (A) = 1.003e-006\t"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("ip (A) = "), std::string::npos) << lines[1];
}

// The numbers that follow `label` in a text, in order.
std::vector<double> NumbersAfter(const std::string& text, const std::string& label) {
  std::vector<double> values;
  for (std::size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1))
    values.push_back(std::strtod(text.c_str() + at + label.size(), nullptr));
  return values;
}

// One search, one answer: the report of a series finds in each saved file the peaks and waves
// that the listing of that file finds. Stepped potential runs down from 0.5 V by 4 or 5 mV, as
// the instrument records them (the run's step carries its sign), a wave or a peak on a sloping
// background with a little noise; square wave voltammetry with its difference, forward and
// reverse currents.
TEST_F(Series, ReportFindsWhatTheListingFinds) {
  struct Case {
    const char* name;
    std::int32_t technique;
    float step;  // V, the run's step
    const char* potential;
    const char* current;
    const char* listedPotential;
    const char* listedCurrent;
  } cases[] = {
      {"npv", 7, 0.004f, "Ew (V) = ", "iw (A) = ", "Ew = ", "iw = "},
      {"hmv", 13, 0.005f, "Ew (V) = ", "iw (A) = ", "Ew = ", "iw = "},
      {"swv", 8, 0.004f, "Ep (V) = ", "ip (A) = ", "Ep = ", "ip = "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallRunnerHooks();
    StubServices stubs;
    const std::int32_t n = static_cast<std::int32_t>(0.5f / c.step + 0.001f);
    stubs.runRunner = [&c, n](RunnerSettings&, RunnerResults& out, platform::DrawContext*) {
      std::uint32_t seed = 12345;
      auto noise = [&seed] {  // about +-1 %
        seed = seed * 1103515245u + 12345u;
        return (static_cast<float>((seed >> 16) & 0x7FFF) / 32768.0f - 0.5f) * 0.02f;
      };
      const bool waves = c.technique != 8;
      for (std::int32_t k = 0; k < n && 3 * n <= out.length; ++k) {
        const float e = 0.5f - c.step * static_cast<float>(k + 1);
        const float s = 38.92f * (e - 0.25f);
        const float wave = 5e-5f / (1.0f + std::exp(s)) + 2e-6f * (0.5f - e);
        const float peak = 4e-5f / std::cosh(s / 2) / std::cosh(s / 2);
        out.x[k] = e;
        if (waves) {
          out.y[k] = wave * (1.0f + noise());
        } else {  // the difference, then the forward and the reverse current
          const float forward = 0.9f * peak + 1e-6f, reverse = forward - peak;
          out.y[k] = peak * (1.0f + noise());
          out.y[n + k] = forward * (1.0f + noise());
          out.y[2 * n + k] = reverse * (1.0f + noise());
        }
      }
      out.m_si = -c.step;  // down from Init E
      out.m_incrE = c.step;
      out.m_initE = 0.5f, out.m_finalE = 0.0f, out.m_highE = 0.5f, out.m_lowE = 0.0f;
      out.m_iNN = out.m_pointCount = n;
      return 1;
    };
    TestDoc doc;
    doc.m_technique = doc.m_params.m_technique = c.technique;
    doc.ResetData();  // the technique's defaults, its peak shape among them
    doc.m_params.m_initE = 0.5f, doc.m_params.m_finalE = 0.0f, doc.m_params.m_incrE = c.step;
    doc.m_repeat.runs = 1;
    doc.m_repeat.reportEnable = 1;
    doc.m_repeat.baseName = Path(c.name);
    doc.RunRepetitiveSeries();
    std::ifstream in(Path(c.name) + "Rep.txt");
    const std::string report{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(doc.OnOpenDocument(Path(c.name) + "1.bin"));
    doc.m_textPath = Path(c.name) + "1.txt";
    doc.ListData(1);
    std::ifstream listed(doc.m_textPath);
    const std::string listing{std::istreambuf_iterator<char>(listed), std::istreambuf_iterator<char>()};
    const std::vector<double> e = NumbersAfter(report, c.potential), i = NumbersAfter(report, c.current);
    ASSERT_FALSE(i.empty()) << report;
    EXPECT_EQ(e, NumbersAfter(listing, c.listedPotential)) << report << "\n" << listing.substr(0, 1500);
    EXPECT_EQ(i, NumbersAfter(listing, c.listedCurrent)) << report << "\n" << listing.substr(0, 1500);
  }
}

}  // namespace

namespace {

// Without a display the series' countdown between two runs runs its time (the host's clock,
// real time here) and writes its line: the second run starts 2 s after the first, not at once.
TEST_F(Series, CountdownBetweenRunsWaitsItsIntervalWithoutADisplay) {
  InstallRunnerHooks();
  StubServices stubs;
  std::vector<std::uint32_t> startedAt;
  stubs.runRunner = [&startedAt](RunnerSettings&, RunnerResults& out, platform::DrawContext*) {
    startedAt.push_back(platform::TickCount());
    for (int i = 0; i < 4; ++i) out.x[i] = static_cast<float>(i), out.y[i] = 1e-6f;
    out.m_iNN = out.m_pointCount = 4;
    return 1;
  };
  stubs.queryAccessory = [](std::int32_t) { return 0; };  // no instrument to ask
  TestDoc doc;
  doc.m_params.m_technique = 11;
  host_->boxes.clear();
  host_->consoleLines.clear();
  host_->dialogScripts.push_back([](Dialog& d) {
    d.SetText(CMrun::kIdRuns, "2");
    d.SetText(CMrun::kIdInterval, "2");
    d.SetText(CMrun::kIdBase, "");
    d.CheckRadio(CMrun::kIdPromptNone, 0);
    d.Command(CMrun::kIdRepetitiveRun);
  });
  host_->boxAnswers.push_back(platform::kIdYes);  // "No file base name is given. ..."
  doc.OnControlRepetitiveRuns();
  ASSERT_EQ(startedAt.size(), 2u) << host_->LastBoxText();
  const std::uint32_t gap = startedAt[1] - startedAt[0];
  EXPECT_GE(gap, 2000u);
  EXPECT_LE(gap, 3000u);
  ASSERT_EQ(host_->consoleLines.size(), 1u);
  EXPECT_EQ(host_->consoleLines[0].rfind("[Repetitive Run Prompt] ", 0), 0u) << host_->consoleLines[0];
  EXPECT_NE(host_->consoleLines[0].find("Remaining Time (sec) 2"), std::string::npos) << host_->consoleLines[0];
}

}  // namespace
