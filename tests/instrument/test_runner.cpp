// The runner core: filter selection, run errors and validation, run control,
// pre-run steps, rescaling, the retrieve file, the calibration check and whole
// dispatches against the simulated instrument (with faults).
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "base/frameflags.h"
#include "base/settings.h"
#include "controls/autofilter.h"
#include "instrument/recorder.h"
#include "instrument/retrieve.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "instrument/serialport.h"
#include "platform/draw.h"
#include "platform/paths.h"
#include "platform/serial.h"
#include "service/test32d.h"
#include "sim_fixture.h"

namespace {

// ---------------------------------------------------------------- filter selection

TEST(AutoFilter, RangesGainsAndFiltersOfTheTable) {
  struct Case {
    int technique, sens, amp, autoSens;
    float scanRate;
    int range, a, b, c;
  } cases[] = {
      {0, 6, 0, 0, 0.1f, 7, 0, 0, 0},   {0, 10, 0, 0, 0.1f, 9, 0, 1, 1}, {0, 11, 0, 0, 0.1f, 9, 0, 1, 1},
      {0, 7, 0, 0, 10.0f, 7, 0, 0, 1},  {0, 8, 0, 0, 10.0f, 7, 0, 1, 1}, {0, 6, 0, 1, 0.005f, 3, 0, 0, 0},
      {0, 11, 2, 0, 0.1f, 3, 0, 0, 1},  {0, 6, 3, 0, 0.1f, 6, 0, 0, 0},  {14, 6, 0, 0, 0.1f, 3, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CAutoFilter f;
    f.technique = c.technique, f.sensitivity1 = c.sens, f.ampMode = c.amp, f.autoSens = c.autoSens;
    f.scanRate = c.scanRate;
    f.SelectGains();
    EXPECT_EQ(f.rangeCode1, c.range) << c.technique << " " << c.sens << " " << c.scanRate;
    EXPECT_EQ(f.gainStage1A, c.a);
    EXPECT_EQ(f.gainStage1B, c.b);
    EXPECT_EQ(f.gainStage1C, c.c);
  }
  CAutoFilter slow;
  slow.scanRate = 0.005f, slow.autoSens = 1, slow.sensitivity1 = 6;
  EXPECT_EQ(slow.AutoIeFilter(), 1);
  EXPECT_EQ(slow.rcCode1, 0);
  EXPECT_EQ(slow.AutoSignalFilter(), 4);
  CAutoFilter module;
  module.ampMode = 2, module.sensitivity1 = 11;
  module.SelectGains();
  EXPECT_EQ(module.moduleRange, 2);
  EXPECT_EQ(module.moduleSwitch, 1);
  EXPECT_EQ(module.AutoIeFilter(), 1);
  CAutoFilter imp;
  imp.technique = 14;
  EXPECT_EQ(imp.AutoIeFilter(), 1);
  EXPECT_EQ(imp.AutoSignalFilter(), 1);
  EXPECT_EQ(imp.AutoPotentialFilter(), 1);
  CAutoFilter none;
  none.ieFilterChoice1 = 1, none.sensitivity1 = 6;
  EXPECT_EQ(none.LimitIeFilter(), 1);
  EXPECT_EQ(none.rcCode1, 0);
}

TEST(AutoFilter, ZeroTimeScalesGiveADecadeBelowEveryThreshold) {
  CAutoFilter f;
  f.technique = 33;  // IPAD: the fourth step time is never filled
  f.stepTimes[2] = 0.5f;
  EXPECT_EQ(f.TimeScaleDecade(), CAutoFilter::kNoTimeScaleDecade);
  f.sensitivity1 = 8;
  f.SelectGains();  // both time rules apply
  EXPECT_EQ(f.rangeCode1, 7);
  EXPECT_EQ(f.gainStage1C, 1);
  EXPECT_EQ(f.gainStage1B, 1);
  f.technique = 0, f.scanRate = 0;
  EXPECT_EQ(f.TimeScaleDecade(), CAutoFilter::kNoTimeScaleDecade);
  f.AutoIeFilter();
  EXPECT_GE(f.rcCode1, 0);
}

// The coarse i/E filter: an index by the square root of 10 per step of scan rate (CV and LSV),
// RC codes that step two sensitivities at a time, capped at 3.
TEST(AutoFilter, CoarseIeFilterByRateAndSensitivity) {
  struct Case {
    int technique;
    float scanRate;
    int sens, choice;  // choice 0: the automatic form
    int result, rc;
  } cases[] = {
      {0, 0.1f, 6, 0, 5, 3},                           // 2 steps to 1 V/s: index 5; (5 + 7 - 6) / 2 = 3
      {1, 0.1f, 8, 0, 5, 2},                           // (12 - 8) / 2 = 2: 8 + 4 - 7
      {0, 0.1f, 11, 0, 1, 0},                          // (12 - 11) / 2 = 0: no RC
      {0, 1.0f, 6, 0, 3, 2},                           // already at 1 V/s: index 3; (10 - 6) / 2 = 2 -> 6 + 4 - 7
      {0, 0.1f, 2, 0, 1, 3},                           // the code capped at 3; 2 + 6 - 7 = 1
      {0, 0.0f, 6, 0, 5, 3},                           // no rate: the slowest index 8, (15 - 6) / 2 = 4 capped at 3
      {0, -1.0f, 6, 0, 5, 3}, {14, 0.1f, 6, 0, 1, 1},  // other techniques: index 1, (8 - 6) / 2 = 1 -> 6 + 2 - 7 = 1
      {0, 0.1f, 9, 7, 6, 2},  // the stored choice in place of the rate: (7 + 7 - 9) / 2 = 2 -> 9 + 4 - 7
      {0, 0.1f, 6, 1, 1, 1},  // choice 1 with sensitivity 6: (8 - 6) / 2 = 1 -> 6 + 2 - 7 = 1
  };
  for (const Case& c : cases) {
    CAutoFilter f;
    f.technique = c.technique, f.scanRate = c.scanRate, f.sensitivity1 = c.sens, f.ieFilterChoice1 = c.choice;
    f.rcCode1 = -5;
    EXPECT_EQ(c.choice ? f.LimitIeFilterCoarse() : f.AutoIeFilterCoarse(), c.result)
        << c.technique << " " << c.scanRate << " " << c.sens << " " << c.choice;
    EXPECT_EQ(f.rcCode1, c.rc);
  }
}

// ---------------------------------------------------------------- run errors and validation

TEST(RunErrors, TextsAndBoxes) {
  platform::ScopedHeadlessHost host;
  EXPECT_EQ(CRun::RunErrorText(1), "Link failed.");
  EXPECT_EQ(CRun::RunErrorText(4), CRun::RunErrorText(21));
  EXPECT_EQ(CRun::RunErrorText(49), "High E and Low E should be at least 0.001V apart.");
  for (int code : {0, 26, 32, 50}) EXPECT_EQ(CRun::RunErrorText(code), "") << code;
  EXPECT_EQ(CRun::LimitMessageText(2), "Reverse limit hit.");
  RunControl control;
  CRun run(control);
  run.ShowRunError(50);
  ASSERT_EQ(host->boxes.size(), 1u);
  EXPECT_EQ(host->boxes[0].spec.caption, "Error");
  EXPECT_EQ(host->boxes[0].spec.text, "");
  EXPECT_EQ(host->beeps.size(), 1u);
}

// A retrieve file that cannot be created, or that fails while the run writes it, is
// reported once and the run goes on.
// Several faults in one run: the first says why, the earliest doubtful point is where the
// points are cut, and the log says which points went and why.
TEST(RunOutcome, TheFirstReasonAndTheEarliestCutStand) {
  struct Case {
    const char* name;
    std::function<void(RunOutcome&)> report;
    std::int32_t stored, kept;
    const char* log;
  } cases[] = {
      {"good", [](RunOutcome&) {}, 40, 40, ""},
      {"silence", [](RunOutcome& o) { o.FailLink("no byte of the instrument's data", 5000, 5003); }, 40, 40,
       "Link failed after 40 points: no byte of the instrument's data within 5000 ms (waited 5003 ms). The 40 points "
       "read before the link failed are kept."},
      {"a loss after the points", [](RunOutcome& o) { o.FailData("a tail that is not whole readings", 40); }, 40, 40,
       "Link failed after 40 points: a tail that is not whole readings. The 40 points read before the fault are "
       "kept."},
      {"garble after a silence",
       [](RunOutcome& o) {
         o.FailLink("no byte of the instrument's data", 5000, 5003);
         o.FailData("a reading outside the converter's range", 31, "the point read just before the fault");
       },
       40, 31,
       "Link failed after 40 points: no byte of the instrument's data within 5000 ms (waited 5003 ms). Points 32 to "
       "40 are not kept (the point read just before the fault); the 31 points before them are."},
      {"two placed losses",
       [](RunOutcome& o) {
         o.FailData("bytes lost", 30, "at reading 31");
         o.FailData("garbled", 12, "at reading 13");
         o.FailData("garbled again", 20, "at reading 21");
       },
       40, 12,
       "Link failed after 40 points: bytes lost. Points 13 to 40 are not kept (at reading 13); the 12 points "
       "before them are."},
      {"not placed", [](RunOutcome& o) { o.FailDataUnplaced("a tail that is not whole readings"); }, 40, 0,
       "Link failed after 40 points: a tail that is not whole readings. No point is kept (the place of the fault "
       "cannot be found)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOutcome o;
    c.report(o);
    EXPECT_EQ(o.PointsKept(c.stored), c.kept);
    EXPECT_EQ(o.LogText(c.stored, o.PointsKept(c.stored)), c.log);
  }
}

// A run's retrieve file begun, ten values written and closed.
void WriteTenValues(CRun& run) {
  run.WriteTmpHeader();
  const float v = 1.5f;
  for (int k = 0; k < 10; ++k) run.WriteTmpValue(&v);
  run.CloseTmpFile();
}

// A retrieve file that cannot be created or written does not stop the run, and shows no box while
// the run goes on (before, one came at the run's first value): the run says it once, with its
// message at the end.
TEST(RetrieveFile, AFileThatCannotBeWrittenIsReportedOnceAtTheEnd) {
  platform::ScopedHeadlessHost host;
  const std::int32_t keep = g_saveRetrieveDuringRun;
  g_saveRetrieveDuringRun = 1;
  struct Case {
    const char* path;
    const char* why;
  } cases[] = {{"/nonexistent-folder/qev.tmp", "No such file or directory"}, {"/dev/full", "it is a device"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    host->boxes.clear();
    CRun::s_retrievePath = [&] { return std::string(c.path); };
    RunControl control;
    CRun run(control);
    WriteTenValues(run);
    run.CloseTmpFile();
    EXPECT_TRUE(host->boxes.empty()) << host->LastBoxText();
    EXPECT_EQ(run.TakeTmpErrorText(), std::string("The retrieve file could not be written (") + c.why + "):\n" +
                                          c.path + "\nFile > Retrieve will not have the data of this run.");
    EXPECT_EQ(run.TakeTmpErrorText(), "");
  }
  CRun::s_retrievePath = nullptr;
  g_saveRetrieveDuringRun = keep;
}

// A folder of its own for the retrieve file of the runs of one test, which keep it.
struct RetrieveFolder {
  RetrieveFolder() : keep(g_saveRetrieveDuringRun) {
    char tmpl[] = "/tmp/qevretrieveXXXXXX";
    if (!mkdtemp(tmpl)) ADD_FAILURE() << "no folder was made for the retrieve file";  // the path then names none
    dir = tmpl;
    path = dir + "/qev.tmp";
    g_saveRetrieveDuringRun = 1;
    CRun::s_retrievePath = [p = path] { return p; };
  }
  ~RetrieveFolder() {
    CRun::s_retrievePath = nullptr;
    g_saveRetrieveDuringRun = keep;
    std::filesystem::remove_all(dir);
  }
  std::int32_t keep;
  std::string dir, path;
};

// A symbolic link under the retrieve file's name (to a user's file, or to a name where no file is)
// is never written through: after the run the link still names the file it named, that file
// holds what it held (no file is made where a dangling link points), and the run says why it
// kept no retrieve file.
TEST(RetrieveFile, ALinkUnderItsNameIsLeftPointingAtAnUntouchedFile) {
  platform::ScopedHeadlessHost host;
  const RetrieveFolder folder;
  const std::string &dir = folder.dir, &path = folder.path;
  const std::string data = "the user's own data\n";
  for (const char* target : {"data.bin", "nothing-here.bin"}) {
    SCOPED_TRACE(target);
    std::filesystem::remove(path);
    std::ofstream(dir + "/data.bin", std::ios::binary) << data;
    std::filesystem::create_symlink(dir + "/" + target, path);
    RunControl control;
    CRun run(control);
    WriteTenValues(run);
    EXPECT_EQ(run.TakeTmpErrorText(), "The retrieve file could not be written (it is a link to " + dir + "/" + target +
                                          ", and no file is written through a link):\n" + path +
                                          "\nFile > Retrieve will not have the data of this run.");
    ASSERT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(std::filesystem::read_symlink(path).string(), dir + "/" + target);
    std::ifstream in(dir + "/data.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), data);
    EXPECT_FALSE(std::filesystem::exists(dir + "/nothing-here.bin"));
    EXPECT_FALSE(std::filesystem::exists(path + ".~qevearlier"));
  }
  EXPECT_TRUE(host->boxes.empty()) << host->LastBoxText();
}

// A run's retrieve file replaces the earlier run's whole or not at all: a disk that fills during
// the run (a limit on the size of a file written) puts the earlier file back as it was and the
// message says so; without an earlier file no part of a run stays; a run that ends writes its own
// and leaves nothing aside.
TEST(RetrieveFile, ReplacesTheEarlierRunsFileWholeOrNotAtAll) {
  platform::ScopedHeadlessHost host;
  const RetrieveFolder folder;
  const std::string& path = folder.path;
  auto bytes = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
  };
  // A run of `points` points, written under a limit of `limit` bytes per file (0: none).
  auto run = [&](int points, rlim_t limit) {
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    if (limit) {
      rlimit small = before;
      small.rlim_cur = limit;
      EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    RunControl control;
    CRun r(control);
    RunRecorder rec(r, nullptr);
    r.WriteTmpHeader();
    for (int i = 0; i < points; ++i) {
      rec.Values(float(i), 1.0f);
      r.m_iNN = i + 1;
      rec.EndPoint();
    }
    r.CloseTmpFile();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldSignal);
    return r.TakeTmpErrorText();
  };
  auto nothingAside = [&] {
    for (auto& e : std::filesystem::directory_iterator(folder.dir))
      EXPECT_EQ(e.path().filename().string(), "qev.tmp") << e.path();
  };
  EXPECT_EQ(run(100, 0), "");
  const std::string earlier = bytes();
  EXPECT_EQ(earlier.size(), retrieve::kHeaderBytes + 800);
  nothingAside();
  EXPECT_EQ(run(1000, 4096), "The retrieve file could not be written (File too large):\n" + path +
                                 "\nFile > Retrieve will not have the data of this run; the file still holds the "
                                 "earlier run's.");
  EXPECT_EQ(bytes(), earlier);
  nothingAside();
  EXPECT_EQ(run(200, 0), "");
  EXPECT_EQ(bytes().size(), retrieve::kHeaderBytes + 1600);
  nothingAside();
  std::remove(path.c_str());
  EXPECT_EQ(run(1000, 4096), "The retrieve file could not be written (File too large):\n" + path +
                                 "\nFile > Retrieve will not have the data of this run.");
  EXPECT_FALSE(platform::FileExists(path));
  nothingAside();
}

// The values of a point reach the retrieve file together, in one write, at the end of the
// point, or when the next point's first value comes in a loop that does not end its points:
// a killed program leaves every ended point in the file. A point dropped after a fault in the
// instrument's data leaves it whether or not its values were written yet.
TEST(RetrieveFile, APointsValuesAreWrittenTogetherAtItsEnd) {
  platform::ScopedHeadlessHost host;
  const RetrieveFolder folder;
  const std::string& path = folder.path;
  auto values = [&] {  // the values in the file after its header; none when it is not there
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<float> v((bytes.size() - std::min(bytes.size(), retrieve::kHeaderBytes)) / 4);
    if (!v.empty()) std::memcpy(v.data(), bytes.data() + retrieve::kHeaderBytes, 4 * v.size());
    return v;
  };
  using V = std::vector<float>;
  {
    RunControl control;
    CRun run(control);
    RunRecorder rec(run, nullptr);
    run.WriteTmpHeader();
    rec.Values(1.0f, 2.0f);
    EXPECT_EQ(values(), V{});
    run.m_iNN = 1;
    rec.EndPoint();
    EXPECT_EQ(values(), (V{1, 2}));
    rec.Values(3.0f, 4.0f);
    run.m_iNN = 2;
    rec.Values(5.0f, 6.0f);  // no end of the point before: the next point's first value writes it
    EXPECT_EQ(values(), (V{1, 2, 3, 4}));
    run.m_iNN = 3;
    run.DropPointBeforeFault();  // its values not yet written
    EXPECT_EQ(run.m_iNN, 2);
    rec.Values(7.0f, 8.0f);
    run.m_iNN = 3;
    rec.EndPoint();
    EXPECT_EQ(values(), (V{1, 2, 3, 4, 7, 8}));
    run.DropPointBeforeFault();  // its values written
    rec.Values(9.0f);
    run.CloseTmpFile();
    EXPECT_EQ(values(), (V{1, 2, 3, 4, 9}));
  }
  EXPECT_TRUE(host->boxes.empty());
}

TEST(RunValidation, CasesOfTheDispatcher) {
  struct Case {
    int technique;
    float initE, highE, lowE, finalE;
    int expect;
    float voltsPerCount;
  } cases[] = {
      {0, 0, 0.5f, 0.495f, 0, 2, 0.0001f},  // span 5 mV
      {0, 0, 7, 0, 0, 0, 0.0002f},           // wide range
      {0, 0, 14, 0, 0, 3, 0.0002f},
      {1, 0, 0, 0, 0.005f, 6, 0.0001f},
      {1, -7, 0, 0, 7, 4, 0.0002f},
      {2, 0, 0, 0, 13.1f, 21, 0.0002f},
      {4, 0, 0.1f, 0.1005f, 0, 49, 0.0001f},
      {15, 0, 1, 0.99f, 0, 9, 0.0001f},
      {26, 0, 1, 0.9995f, 0, 16, 0.0001f},
      {16, 0, 0, 0, 0.005f, 10, 0.0001f},  // PSA: Deposition E 0 and Final E 5 mV
  };
  for (const Case& c : cases) {
    RunControl control;
    CRun run(control);
    run.m_technique = c.technique;
    run.m_initE = c.initE, run.m_highE = c.highE, run.m_lowE = c.lowE, run.m_finalE = c.finalE;
    EXPECT_EQ(run.PrepareParameters(), c.expect) << "technique " << c.technique;
    if (c.expect == 0 || c.expect == 3) {
      EXPECT_FLOAT_EQ(run.m_voltsPerCount, c.voltsPerCount);
    }
  }
  RunControl control;
  CRun cv(control);  // Low E above High E runs with the two exchanged
  cv.m_initE = 0.5f, cv.m_highE = 0.0f, cv.m_lowE = 0.4f;
  EXPECT_EQ(cv.PrepareParameters(), 0);
  EXPECT_FLOAT_EQ(cv.m_highE, 0.4f);
  EXPECT_FLOAT_EQ(cv.m_initPolarity, 0);
  CRun fast(control);
  fast.m_technique = 1, fast.m_scanRate = 6000, fast.m_initE = -0.456f, fast.m_finalE = 0.123f;
  EXPECT_EQ(fast.PrepareParameters(), 0);
  EXPECT_NEAR(fast.m_initE, -0.45f, 1e-6);
  EXPECT_NEAR(fast.m_highE, 0.12f, 1e-6);
  CRun tpa(control);
  tpa.m_technique = 19, tpa.m_incrE = 0.01f, tpa.m_finalE = 0.2f, tpa.m_stepE[2] = 0.2f;
  EXPECT_EQ(tpa.PrepareParameters(), 14);
  CRun secm(control);
  secm.m_technique = 23, secm.m_incrDist = 10, secm.m_xDist = 15, secm.m_yDist = 100;
  EXPECT_EQ(secm.PrepareParameters(), 36);
}

// ---------------------------------------------------------------- rescaling and folding

TEST(Rescale, StepRuleAndZeroRange) {
  struct {
    float v, h;
  } cases[] = {{3.2e-6f, 5e-6f}, {5.5e-6f, 1e-5f}, {1.5e-6f, 2e-6f}, {1.995e-6f, 5e-6f}, {4.995e-6f, 1e-5f},
               {1.99e-6f, 5e-6f}, {1.98e-6f, 2e-6f}, {1e-5f, 2e-5f},   {10.0f, 10.0f}};
  for (auto c : cases) EXPECT_NEAR(CRun::StepRule(c.v), c.h, c.h * 1e-5) << c.v;
  EXPECT_EQ(CRun::StepRule(0.0f), 0.0f);
  EXPECT_EQ(CRun::StepRule(NAN), 0.0f);

  RunControl control;
  CRun run(control);
  run.m_technique = 0;
  run.m_yRange = 1e-5f;
  run.m_graph.m_fYMin = -1e-5f, run.m_graph.m_fYMax = 1e-5f;
  run.RescaleYAxis(nullptr, 0.9e-5f);
  EXPECT_FLOAT_EQ(run.m_yRange, 1e-5f);
  run.RescaleYAxis(nullptr, 1.0005e-5f);
  EXPECT_FLOAT_EQ(run.m_yRange, 2e-5f);
  EXPECT_FLOAT_EQ(run.m_plotArea[3], 2e-5f);
  g_yFreezeDuringRun = 1;
  run.RescaleYAxis(nullptr, 1.0f);
  g_yFreezeDuringRun = 0;
  EXPECT_FLOAT_EQ(run.m_yRange, 2e-5f);
  // A zero range and a zero value end at once.
  run.m_yRange = 0, run.m_graph.m_fYMin = 0, run.m_graph.m_fYMax = 0;
  run.RescaleYAxis(nullptr, 0.0f);
  EXPECT_EQ(run.FoldY(5.0f), 5.0f);
  // Impedance plane: real 0-3200, imaginary -1500-0 gives 0-4000.
  run.m_graph.m_fYMin = 0, run.m_graph.m_fYMax = 1;
  run.m_plotAreaXY[0] = 0, run.m_plotAreaXY[1] = 3200, run.m_plotAreaXY[2] = -1500, run.m_plotAreaXY[3] = 0;
  run.RescaleXYAxes(nullptr, 3200, 1500);
  EXPECT_FLOAT_EQ(run.m_graph.m_fXMax, 4000);
  EXPECT_FLOAT_EQ(run.m_graph.m_fYMin, 0);
  run.m_graph.m_fYMin = -90, run.m_graph.m_fYMax = 0;
  run.RescaleYAxis2Log(nullptr, 3);
  EXPECT_FLOAT_EQ(run.m_graph.m_fYMax, 5);
  run.m_graph.m_fYMin = -1, run.m_graph.m_fYMax = 1;
  EXPECT_FLOAT_EQ(run.FoldY(2.5f), 0.5f);
  EXPECT_FLOAT_EQ(run.FoldY(-1e9f), run.FoldY(-1e9f));  // ends for far values
}

TEST(LivePlot, PanesAndAxisDirections) {
  platform::RecordingContext dc;
  RunControl control;
  CRun run(control);
  run.m_clientWidth = 640, run.m_clientHeight = 480, run.m_scalesDuringRun = 2;
  run.SetPane1(&dc);
  EXPECT_EQ(dc.GetMapping().viewportOrg.y, 471);
  EXPECT_EQ(dc.GetMapping().viewportExt.cy, -230);
  run.SetPane2(&dc);
  EXPECT_EQ(dc.GetMapping().viewportOrg.y, 231);
  run.SetPlotMapping(&dc);
  EXPECT_EQ(dc.GetMapping().viewportOrg.x, 32);
  EXPECT_EQ(dc.GetMapping().viewportOrg.y, 456);
  EXPECT_EQ(dc.GetMapping().viewportExt.cx, 288);
  run.SetPlotMappingHalf(&dc);
  EXPECT_EQ(dc.GetMapping().viewportOrg.x, 352);
  run.m_potentialAxisLeft = 1;
  EXPECT_EQ(run.GetXAxisFlip(), 1);
  run.m_technique = 4;
  EXPECT_EQ(run.GetXAxisFlip(), 0);
}

// ---------------------------------------------------------------- abort levels

TEST(RunControl, AbortLevels) {
  platform::ScopedHeadlessHost host;
  host->fakeClock = true;
  RunControl control;
  CRun run(control);
  run.m_abortMode = 0;
  EXPECT_EQ(run.CheckAbortLevel(1e9f), 0);
  run.m_abortMode = 2, run.m_abortLevel1 = 1e-3f;
  EXPECT_EQ(run.CheckAbortLevel(-0.5e-3f), 0);
  EXPECT_EQ(run.CheckAbortLevel(-1.0e-3f), 1);
  EXPECT_EQ(run.m_abortState, 1);
  // Said at the run's end, not in the middle of the loop.
  EXPECT_TRUE(host->boxes.empty());
  EXPECT_EQ(run.m_runNotice, "Current reached the high limit level. Abort experiment.");
  EXPECT_EQ(run.m_runNoticeCaption, "Information");
  run.m_runNotice.clear();
  g_macroRunning = 1;
  EXPECT_EQ(run.CheckAbortLevel(-1.0e-3f), 1);
  g_macroRunning = 0;
  EXPECT_TRUE(run.m_runNotice.empty());
  // "10s Change": CA with points 0.125 s apart and a 10 s window compares the newest
  // stored point with the one 81 points before it, so 82 points must be stored.
  run.m_abortMode = 5, run.m_technique = 4, run.m_abortLevel5 = 10, run.m_abortLevel4 = 1e-9f;
  for (int i = 0; i < 100; ++i) run.m_x[i] = 0.125f * i, run.m_y[i] = 1e-6f;
  run.m_y[81] = 0;  // the slot after the newest point: never read
  run.m_iNN = 81;
  EXPECT_EQ(run.CheckAbortLevel(1e-6f), 0);
  run.m_iNN = 82, run.m_y[81] = 1e-6f;
  EXPECT_EQ(run.CheckAbortLevel(1e-6f), 1);
  run.m_y[0] = 2e-6f;  // the window's first point differs from the newest: no abort
  EXPECT_EQ(run.CheckAbortLevel(1e-6f), 0);
  run.m_y[0] = 1e-6f;
  run.m_technique = 1;
  EXPECT_EQ(run.CheckAbortLevel(1e-6f), 0);
}

// ---------------------------------------------------------------- against the simulator


constexpr int kStubPoints = 150;

// The simulator's side of the stub technique: point i as two 16-bit words.
void StubStream(qevsim::Instrument& in, const qevsim::Packet& p) {
  int n = p.words.size() > 15 ? p.words[15] : 0;
  for (int i = 0; i < n; ++i) {
    if (!in.Pace(0.01)) return;
    if (!in.SendLE(static_cast<std::uint64_t>(i), 2) || !in.SendLE(32768 + 100 + i, 2)) return;
  }
}

// Point i of a loop into the arrays, the counts and the retrieve file.
void StorePoint(CRun& r, RunRecorder& rec, int i, float x, float y) {
  r.m_x[i] = x, r.m_y[i] = y;
  r.m_iNN = i + 1, r.m_pointCount = i;
  rec.Values(x, y);
}

// The runner's side: cell on, pre-run steps, start, points into the arrays and the retrieve file.
void StubLoop(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  r.CellOn();
  if (r.Precondition(dc) == 1 || r.Deposit(dc) == 1) return;
  if (r.QuietTime(dc) == 1 || r.m_linkOk != 1) return;
  r.m_wPointsTotal = kStubPoints;
  r.SendCommand(13);
  if (r.m_linkOk != 1) return;
  r.WaitForTriggerAfterQuietTime(dc);
  r.MarkRunStart();
  for (int i = 0; i < kStubPoints && i < r.m_maxPoints; ++i) {
    float a = r.ReadValueWait2(dc);
    if (r.Ended()) break;
    float b = r.ReadValueWait2(dc);
    if (r.Ended()) break;
    float x = a * 0.01f, y = (b - 32768) / 32768 * 10 * r.m_sensScale;
    StorePoint(r, rec, i, x, y);
    rec.Plot(x, y);
    if (r.CheckAbortLevel(y) || r.CheckStop(dc)) break;
    rec.EndPoint();
  }
}

void FillStubRun(CRun& run) {
  run.m_technique = 4;  // CA: its live plot and idle sequence, the stub's acquisition
  run.m_initE = 0, run.m_highE = 0.2f, run.m_lowE = -0.2f, run.m_pulseWidth = 1, run.m_segments = 1;
  run.m_sensIndex = 5, run.m_sensitivity = 1e-6f;
  run.m_quietTime = 0.05f;
  run.m_checkConnBeforeRun = 0;
  run.m_replyTimeoutMs = 800;
}

// The stub run with its stream started: its points on their way to a loop's waits.
void AwaitStubPoints(CRun& run) {
  FillStubRun(run);
  run.m_wPointsTotal = kStubPoints;
  run.SendCommand(13);
  run.MarkRunStart();  // as a loop does after its start code: the remaining time counts from here
}

TEST_F(RunnerSimTest, DispatchRunsTheStubLoopAndWritesEveryPoint) {
  StartStub(StubStream, StubLoop, {50.0});
  platform::RecordingContext dc({640, 480});
  CRun run(control_);
  FillStubRun(run);
  run.m_preconditionOn = 1, run.m_preconditionTime[1] = 0.05f, run.m_preconditionE[1] = 0.1f;
  EXPECT_EQ(run.Run(&dc), 1);
  EXPECT_EQ(run.m_iNN, kStubPoints);
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  EXPECT_EQ(g_instrumentId, "QEV-SIM 2360    ");
  EXPECT_EQ(g_firmwareVersion, 14 * 256 + 5);
  auto bytes = RetrieveBytes();
  ASSERT_EQ(bytes.size(), retrieve::kHeaderBytes + 8u * kStubPoints);
  retrieve::Header h;
  ASSERT_TRUE(retrieve::HeaderFromBytes(bytes.data(), bytes.size(), &h));
  EXPECT_EQ(h.technique, 4);
  EXPECT_FLOAT_EQ(h.highE, 0.2f);
  EXPECT_FLOAT_EQ(h.reserved552, 0.01f);
  EXPECT_EQ(retrieve::ValuesPerPoint(h), 2);
  float last[2];
  std::memcpy(last, bytes.data() + bytes.size() - 8, 8);
  EXPECT_FLOAT_EQ(last[0], run.m_x[kStubPoints - 1]);
  EXPECT_FLOAT_EQ(last[1], run.m_y[kStubPoints - 1]);
  // The idle sequence ends with the fan word: the cell went off.
  WaitUntil([&] {
    auto p = sim_->Packets();
    return !p.empty() && p.back().code == 145;
  });
  auto p = sim_->Packets();
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.back().code, 145);
  // Status lines of the pre-run steps.
  bool precond = false;
  for (const auto& t : dc.Texts()) precond = precond || t.rfind("Precond 2: 0.100V", 0) == 0;
  EXPECT_TRUE(precond);
}

// Readings the instrument sent after the program's last point, holding the sync and answer
// bytes of the link check: the instrument was still streaming when the run ended.
constexpr std::uint8_t kStreamTail[] = {wire::kSyncByte, 0x8c, wire::kAnswerByte, 0x00, wire::kSyncByte, 0x8c, wire::kAnswerByte, 0x00};
void TailStream(qevsim::Instrument& in, const qevsim::Packet& p) {
  StubStream(in, p);
  in.Send(kStreamTail, sizeof kStreamTail);
}
void TailLoop(CRun& r, platform::DrawContext* dc) {
  StubLoop(r, dc);
  WaitUntil([] { return platform::ThePort().QueuedBytes() >= static_cast<int>(sizeof kStreamTail); });
}

// The stream's tail left in the input is not read as the replies after the run: the next
// run's calibration check reads the store as it is (the reference scale too), asks nothing
// and rewrites nothing.
TEST_F(RunnerSimTest, AStreamsTailIsNotReadAsTheRepliesAfterTheRun) {
  StartStub(TailStream, TailLoop, {50.0});
  const auto v = static_cast<std::uint32_t>(std::lround(1.01 * 2147483648.0));  // reference scale 1.01
  sim_->PokeStore(wire::kStoreRefScale, {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                         static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)});
  platform::RecordingContext dc({640, 480});
  CRun run(control_);
  FillStubRun(run);
  EXPECT_EQ(run.Run(&dc), 1);
  EXPECT_EQ(run.m_iNN, kStubPoints);
  CRun next(control_);
  next.CheckAdcCalibration();
  EXPECT_EQ(next.m_linkOk, 1);
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  EXPECT_NEAR(g_rdeCalibration, 1.01f, 1e-5);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(g_adcOffset[k], 0.0f, 1e-4) << k;
  EXPECT_NEAR(g_adcScale[0], 1.0f, 1e-3);
  for (const auto& packet : sim_->Packets()) EXPECT_NE(packet.code, wire::kStoreWrite);
}

// A stream of 4-byte readings, all on the line before the loop reads them.
constexpr int kWideReadings = 40;
// The wide stream's bytes: 4-byte readings 1000, 1007, 1014 ...
std::vector<std::uint8_t> WideBytes() {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t i = 0; i < kWideReadings; ++i)
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>((1000 + 7 * i) >> (8 * k)));
  return bytes;
}
void WideStream(qevsim::Instrument& in, const qevsim::Packet&) {
  const std::vector<std::uint8_t> bytes = WideBytes();
  in.Send(bytes.data(), static_cast<int>(bytes.size()));
}
// Ten whole readings and two bytes of the eleventh; once the stop has come, the rest of that
// reading kRestAfterMs later (an instrument behind a busy machine; negative: never) and two more;
// with kSplitMs, half of a further reading and its other half kSplitMs later (a reading of the
// tail split by a pause of the line).
template <int kRestAfterMs, int kSplitMs = 0>
void LateRestStream(qevsim::Instrument& in, const qevsim::Packet&) {
  const std::vector<std::uint8_t> bytes = WideBytes();
  in.Send(bytes.data(), 4 * 10 + 2);
  while (in.Pace(0.001)) {}
  if (kRestAfterMs < 0) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(kRestAfterMs));
  in.Send(bytes.data() + 4 * 10 + 2, 2 + 2 * 4);
  if (kSplitMs <= 0) return;
  in.Send(bytes.data() + 4 * 13, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(kSplitMs));
  in.Send(bytes.data() + 4 * 13 + 2, 2);
}
// Ten whole readings, then a Stop pressed after two bytes of the eleventh.
void StopInsideAReadingLoop(CRun& r, platform::DrawContext* dc) {
  RunRecorder rec(r, dc);
  r.CellOn();
  r.m_wPointsTotal = kWideReadings;
  r.SendCommand(13);
  if (r.m_linkOk != 1) return;
  r.MarkRunStart();
  WaitUntil([] { return platform::ThePort().QueuedBytes() >= 4 * 10 + 2; });
  r.BeginReadingStream(4, 1);
  for (int i = 0; i < 10; ++i) {
    StorePoint(r, rec, i, static_cast<float>(i), r.ReadValueWait4(dc));
    rec.EndPoint();
  }
  r.ReadValueWait1(dc);
  r.ReadValueWait1(dc);
  r.m_runControl.stopRequested = 1;
  r.ReadValueWait4(dc);
}

// A Stop honoured inside a reading leaves that reading's last bytes on their way: with the
// readings after it they are still whole readings, not bytes lost on the way, however late they
// come within the wait for a reading's bytes (so does the rest of a reading of the tail); where
// they do not come at all, that reading alone is lost. The run keeps its points and fails nothing.
TEST_F(RunnerSimTest, AStopInsideAReadingIsNotTakenForLostBytes) {
  struct Case {
    const char* what;
    qevsim::StreamFn stream;
  } cases[] = {
      {"the rest on the line", WideStream},
      {"the rest a second after the stop", LateRestStream<1000>},
      {"the rest never comes", LateRestStream<-1>},
      {"a reading of the tail split by a pause", LateRestStream<0, 1500>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartStub(c.stream, StopInsideAReadingLoop, {50.0});
    platform::RecordingContext dc({640, 480});
    CRun run(control_);
    FillStubRun(run);
    run.m_replyTimeoutMs = 5000;  // the wait for a reading's bytes as the program has it
    EXPECT_EQ(run.Run(&dc), 1);
    EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText() << " " << LinkFaultText();
    EXPECT_EQ(run.m_linkOk, 1);
    EXPECT_EQ(run.m_iNN, 10);
    for (int i = 0; i < std::min(run.m_iNN, 10); ++i) EXPECT_EQ(run.m_y[i], 1000.0f + 7 * i) << i;
    control_.ClearRequests();
    Restart();
  }
}

// While a loop waits for the instrument's data, the runner keeps its window current: the
// time remaining on the status line, and a paint asked for drawn from the wait.
TEST_F(RunnerSimTest, AWaitForDataShowsTheTimeRemainingAndDrawsAPaintAskedFor) {
  qevsim::RegisterStream(13, StubStream);
  // The instrument sends its first reading only once the paint is drawn: the program waits
  // however late it comes to the read.
  static std::atomic<bool> painted;  // read on the instrument's thread until the fixture ends
  painted = false;
  qevsim::Options o{50.0};
  o.hold = [] { return !painted.load(); };
  Start(o);
  platform::RecordingContext dc({640, 480});
  CRun run(control_);
  AwaitStubPoints(run);
  ASSERT_EQ(run.m_linkOk, 1);
  control_.redrawRequested = 1;
  host_->onPump = [this] {
    if (control_.redrawRequested == 0) painted = true;
  };
  run.ReadValueWait2(&dc);
  EXPECT_EQ(run.m_abortState, 0);
  EXPECT_EQ(control_.redrawRequested, 0);
  bool remaining = false, frame = false;
  for (const auto& op : dc.Ops()) {
    if (op.kind == platform::DrawOp::Kind::Text) remaining = remaining || op.text.find("s remaining") != std::string::npos;
    else frame = true;
  }
  EXPECT_TRUE(remaining);
  EXPECT_TRUE(frame);
}

// A paint drawn from a wait in a two-pane plot (chronoamperometry with the auxiliary
// signal): the wait hands back the whole client, where the loop writes its status line
// next, not the pane the redraw drew last.
TEST_F(RunnerSimTest, AWaitThatDrawsAPaintHandsBackTheWholeClient) {
  qevsim::RegisterStream(13, StubStream);
  Start({50.0});
  platform::RecordingContext dc({640, 480});
  CRun run(control_);
  AwaitStubPoints(run);
  run.m_auxRecord = 1;
  ASSERT_EQ(run.m_linkOk, 1);
  control_.redrawRequested = 1;
  run.ReadValueWait2(&dc);
  EXPECT_EQ(control_.redrawRequested, 0);
  const platform::Mapping& m = dc.GetMapping();
  EXPECT_EQ(m.viewportOrg.x, 0);
  EXPECT_EQ(m.viewportOrg.y, 480);
  EXPECT_EQ(m.viewportExt.cx, 640);
  EXPECT_EQ(m.viewportExt.cy, -480);
}

TEST_F(RunnerSimTest, StopEndsTheRunWithTwoStopBytes) {
  StartStub(StubStream, StubLoop, {20.0});
  CRun run(control_);
  FillStubRun(run);
  host_->onPump = [&] {
    if (run.m_iNN >= 10) control_.stopRequested = 1;
  };
  EXPECT_EQ(run.Run(nullptr), 1);
  EXPECT_EQ(run.m_abortState, 1);
  EXPECT_LT(run.m_iNN, kStubPoints);
  EXPECT_TRUE(host_->boxes.empty());
  auto c = sim_->ControlBytes();
  EXPECT_EQ(std::count(c.begin(), c.end(), wire::kStopByte), 2);
  EXPECT_EQ(RetrieveBytes().size(), retrieve::kHeaderBytes + 8u * run.m_iNN);
}

TEST_F(RunnerSimTest, PauseThenStopSendsOneStopByteAndNoResume) {
  StartStub(StubStream, StubLoop, {20.0});
  CRun run(control_);
  FillStubRun(run);
  int pumps = 0;
  host_->onPump = [&] {
    if (run.m_iNN >= 5 && !control_.pauseRequested && !control_.stopRequested) control_.pauseRequested = 1;
    if (control_.pauseRequested && ++pumps > 50) control_.stopRequested = 1;
  };
  EXPECT_EQ(run.Run(nullptr), 1);
  auto c = sim_->ControlBytes();
  ASSERT_GE(c.size(), 2u);
  EXPECT_EQ(c[0], wire::kPauseByte);
  EXPECT_EQ(c[1], wire::kStopByte);
  EXPECT_EQ(std::count(c.begin(), c.end(), wire::kResumeByte), 0);
}

// The program died mid-run: the instrument streams the old run on and echoes no link check,
// and every run said "Link failed." until the instrument was switched off and on. The next run
// stops that stream as a run's clean-up does, links and runs.
TEST_F(RunnerSimTest, AnInstrumentStillStreamingARunThatNobodyEndedIsStoppedAndTheNextRunRuns) {
  StartStub(StubStream, StubLoop, {2.0});
  {
    CRun dead(control_);  // its program is gone: nobody reads the stream or stops it
    FillStubRun(dead);
    dead.m_wPointsTotal = 60000;
    dead.SendCommand(13);
    ASSERT_EQ(dead.m_linkOk, 1);
  }
  ASSERT_TRUE(WaitUntil([] { return platform::ThePort().QueuedBytes() >= 64; }));
  CRun run(control_);
  FillStubRun(run);
  EXPECT_EQ(run.Run(nullptr), 1);
  EXPECT_EQ(run.m_iNN, kStubPoints);
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  const auto c = sim_->ControlBytes();
  EXPECT_GE(std::count(c.begin(), c.end(), wire::kStopByte), 2);
}

TEST_F(RunnerSimTest, ATechniqueWithoutALoopEndsWithARunError) {
  Start({50.0});
  CRun run(control_);
  FillStubRun(run);
  run.m_technique = 30;  // QCM
  run.m_finalE = 0.5f;
  EXPECT_EQ(run.Run(nullptr), 0);
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->boxes[0].spec.text, CRun::RunErrorText(kRunErrorNoLoop));
}

TEST_F(RunnerSimTest, ValidationErrorStopsBeforeAnyRange) {
  Start({50.0});
  CRun run(control_);
  FillStubRun(run);
  run.m_technique = 0, run.m_highE = 0.5f, run.m_lowE = 0.495f;
  EXPECT_EQ(run.Run(nullptr), 0);
  EXPECT_EQ(host_->LastBoxText(), "High E and Low E should be at least 0.010V apart.");
  // The instrument takes the last packet after the run has returned: waited for.
  WaitUntil([&] {
    auto p = sim_->Packets();
    return !p.empty() && p.back().code == 8;
  });
  auto p = sim_->Packets();
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.back().code, 8);  // gains cleared, nothing after
  EXPECT_TRUE(RetrieveBytes().empty());  // a run that did not start writes no retrieve file
}

// The retrieve file may hold the only copy on disk of the last run's points (File > Retrieve
// after a crash): a run that fails before it starts leaves it as it was, and the next run
// that starts replaces it.
TEST_F(RunnerSimTest, ARunThatFailsBeforeItStartsKeepsTheRetrieveFile) {
  const qevsim::Options kFastSim{50.0};
  qevsim::Options silentAtIdentification{50.0};
  silentAtIdentification.stallAfterCommand = wire::kIdentify;
  silentAtIdentification.stallAfterBytes = 0;
  struct Case {
    const char* what;
    const qevsim::Options* sim;  // nullptr: the port is not open
    std::function<void(CRun&)> set;
    std::string box;
  } cases[] = {
      {"no instrument", nullptr, [](CRun&) {}, "Link failed."},
      {"silent at identification", &silentAtIdentification, [](CRun&) {}, "Link failed."},
      {"parameters refused", &kFastSim, [](CRun& r) { r.m_technique = 0, r.m_highE = 0.5f, r.m_lowE = 0.495f; },
       "High E and Low E should be at least 0.010V apart."},
  };
  auto retrieve = [] { return platform::ReplaceExtension(platform::ProgramPath(), ".tmp"); };
  const std::string earlier(retrieve::kHeaderBytes + 8 * 372, '\x5a');
  CRun::RegisterLoop(4, StubLoop);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.sim) Start(*c.sim);
    std::ofstream(retrieve(), std::ios::binary) << earlier;
    {
      CRun run(control_);
      FillStubRun(run);
      c.set(run);
      EXPECT_EQ(run.Run(nullptr), 0);
      EXPECT_EQ(host_->LastBoxText(), c.box);
    }
    const auto bytes = RetrieveBytes();
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == earlier) << bytes.size() << " bytes";
    TearDown();
    quit_ = false;
    host_->boxes.clear();
    SetUp();
    CRun::RegisterLoop(4, StubLoop);
  }
  qevsim::RegisterStream(13, StubStream);
  Start(kFastSim);
  std::ofstream(retrieve(), std::ios::binary) << earlier;
  CRun run(control_);
  FillStubRun(run);
  EXPECT_EQ(run.Run(nullptr), 1);
  EXPECT_EQ(RetrieveBytes().size(), retrieve::kHeaderBytes + 8u * kStubPoints);
}

TEST_F(RunnerSimTest, InjectedFaultsEndTheRunCleanlyKeepingEveryPoint) {
  // A stall or hang-up strikes in the quiet time's first current reading (command 7) or after
  // 20 points of the stream (4 bytes each after command 13); drops and garbles strike anywhere.
  // A stalled instrument's last points still arrive; a hang-up may lose those on their way.
  struct Fault {
    const char* name;
    qevsim::Options opt;
    int points;  // points kept, at most (-1: any)
    bool exact;
  };
  auto after = [](bool hangup, int command, long bytes) {
    qevsim::Options o{50.0};
    (hangup ? o.hangupAfterCommand : o.stallAfterCommand) = command;
    (hangup ? o.hangupAfterBytes : o.stallAfterBytes) = bytes;
    return o;
  };
  qevsim::Options drop{50.0};
  drop.drop = 0.002;
  qevsim::Options garble{50.0};
  garble.garble = 0.002;
  const Fault faults[] = {{"stall in a wait", after(false, 7, 0), 0, true},
                          {"hang-up in a wait", after(true, 7, 0), 0, true},
                          {"stall between points", after(false, 13, 80), 20, true},
                          {"hang-up between points", after(true, 13, 80), 20, false},
                          {"drop", drop, -1, false},
                          {"garble", garble, -1, false}};
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    StartStub(StubStream, StubLoop, f.opt);
    auto t0 = std::chrono::steady_clock::now();
    {
      CRun run(control_);
      FillStubRun(run);
      run.m_quietTime = 0.2f, run.m_quietCurrentDisplay = 1;  // the quiet time reads the current
      run.Run(nullptr);
      EXPECT_LT(SecondsSince(t0), 60.0);
      // A run that ended before its first point did not replace the retrieve file (none here).
      EXPECT_EQ(RetrieveBytes().size(), run.m_iNN ? retrieve::kHeaderBytes + 8u * run.m_iNN : 0u);
      if (f.points >= 0) {
        EXPECT_EQ(run.m_linkOk, 0);
        EXPECT_LE(run.m_iNN, f.points);
        if (f.exact) {
          EXPECT_EQ(run.m_iNN, f.points);
        }
      }
      if (run.m_linkOk != 1) {
        EXPECT_EQ(host_->LastBoxText(), "Link failed.");
      }
    }
    TearDown();
    quit_ = false;
    host_->boxes.clear();
    SetUp();
  }
}

// ---------------------------------------------------------------- pre-run timing

TEST_F(RunnerSimTest, PreconditionTimingWithAFakeClockAndASkip) {
  Start({50.0});
  host_->fakeClock = true;
  host_->fakeNow = 1000;
  platform::RecordingContext dc;
  CRun run(control_);
  run.m_technique = 4;
  run.m_preconditionOn = 1;
  run.m_preconditionTime[1] = 5.0f;
  run.m_preconditionE[1] = -0.2f;
  std::uint32_t t0 = host_->fakeNow;
  EXPECT_EQ(run.Precondition(&dc), 0);
  std::uint32_t spent = host_->fakeNow - t0;
  EXPECT_GE(spent, 5000u);
  EXPECT_LT(spent, 6500u);  // the wait plus the settling pauses of its commands
  auto texts = dc.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Precond 2: -0.200V  4.9s           "), texts.end());
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("Precond 1", 0) == 0; }), 0);

  // A second Run during step 2 ends step 2 only; step 3 still runs.
  run.m_preconditionTime[2] = 1.0f;
  t0 = host_->fakeNow;
  host_->onPump = [&] {
    if (host_->fakeNow - t0 > 1000 && host_->fakeNow - t0 < 1100) control_.skipWaitRequested = 1;
  };
  dc.Clear();
  EXPECT_EQ(run.Precondition(&dc), 0);
  spent = host_->fakeNow - t0;
  EXPECT_LT(spent, 3500u);
  texts = dc.Texts();
  EXPECT_GT(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("Precond 3", 0) == 0; }), 0);

  // Stop in a wait: returns 1 without a stop byte.
  host_->onPump = [&] { control_.stopRequested = 1; };
  run.m_quietTime = 3;
  EXPECT_EQ(run.QuietTime(&dc), 1);
  EXPECT_EQ(run.m_abortState, 1);
  EXPECT_TRUE(sim_->ControlBytes().empty());
}

// The quiet time's current graph is the live plot of the wait: a paint late in it clears
// the graph and draws every reading so far again, once.
TEST_F(RunnerSimTest, QuietTimeGraphDrawsItsReadingsAgainWhenAPaintAsks) {
  Start({50.0});
  host_->fakeClock = true;
  host_->fakeNow = 1000;
  // The leftmost and rightmost points of the curve's lines between the clears of the whole graph.
  auto run = [&](bool paint) {
    platform::RecordingContext dc({640, 480});
    CRun r(control_);
    r.m_technique = 4;
    r.m_quietTime = 1.0f;
    r.m_quietCurrentDisplay = 2;
    const std::uint32_t t0 = host_->fakeNow;
    bool asked = false;
    host_->onPump = [&] {
      if (paint && !asked && host_->fakeNow - t0 > 750) asked = true, control_.redrawRequested = 1;
    };
    EXPECT_EQ(r.QuietTime(&dc), 0);
    host_->onPump = nullptr;
    EXPECT_EQ(asked, paint);
    EXPECT_EQ(control_.redrawRequested, 0);
    struct Span {
      int lo = 1 << 30, hi = -(1 << 30);
    };
    std::vector<Span> spans(1);
    for (const auto& op : dc.Ops()) {
      if (op.kind == platform::DrawOp::Kind::Rectangle && op.rect.right == 10000 && op.rect.bottom == 10000) {
        spans.emplace_back();
      } else if (op.kind == platform::DrawOp::Kind::Line && op.pen.color == r.m_graph.m_crCurve) {
        for (const auto& p : op.points) {
          spans.back().lo = std::min(spans.back().lo, p.x);
          spans.back().hi = std::max(spans.back().hi, p.x);
        }
      }
    }
    return spans;
  };
  const auto plain = run(false), painted = run(true);
  ASSERT_EQ(painted.size(), plain.size() + 1);
  // The graph's readings: drawn after its first clear, up to the clear that ends the wait.
  ASSERT_GE(plain.size(), 3u);
  const std::size_t graph = plain.size() - 2;
  const auto whole = plain[graph], early = painted[graph], late = painted[graph + 1];
  const int width = whole.hi - whole.lo, near = width / 50;  // the readings' times vary a little between runs
  ASSERT_GT(width, 1000);
  EXPECT_LT(early.hi, whole.hi - width / 10);
  // After the paint: from the first reading again to the last.
  EXPECT_NEAR(late.lo, whole.lo, near);
  EXPECT_NEAR(late.hi, whole.hi, near);
}

// ---------------------------------------------------------------- calibration and the open circuit

TEST_F(RunnerSimTest, CalibrationCheckLoadsTheStoreAndOcpReadsTheCell) {
  Start({50.0});
  CRun run(control_);
  run.CheckAdcCalibration();
  EXPECT_EQ(run.m_linkOk, 1);
  EXPECT_NEAR(g_adcScale[0], 1.0f, 1e-3);
  EXPECT_NEAR(g_adcOffset[1], 0.0f, 1e-4);
  EXPECT_NEAR(g_dacCal[1], 1.0f, 0.01);
  EXPECT_NEAR(g_ccCap, 1.0f, 1e-3);
  EXPECT_TRUE(host_->boxes.empty());
  double e = run.ReadOcp();
  EXPECT_EQ(run.m_linkOk, 1);
  EXPECT_NEAR(e, 0.25, 0.002);  // the cell's open-circuit potential (the simulated cell rests at +0.25 V)
}

// The run's first link check is made again when its echo comes late, as every command's is:
// a loaded machine does not fail the run, and the log of a failed link names the wait.
TEST_F(RunnerSimTest, ALateEchoOfTheRunsFirstLinkCheckDoesNotFailTheRun) {
  // The first echo comes three waits late: beyond the first check's wait (the protocol's 110 ms,
  // or the floor QEV_MIN_WAIT_MS sets), well within the ten checks the run may make.
  const int wait = std::max(110, platform::SerialPort::MinimumWaitMs());
  qevsim::Options opt{50.0};
  opt.firstEchoLagSec = 3 * wait / 1000.0;
  StartStub(StubStream, StubLoop, opt);
  CRun run(control_);
  FillStubRun(run);
  EXPECT_EQ(run.Run(nullptr), 1) << host_->LastBoxText();
  EXPECT_EQ(run.m_linkOk, 1);
  EXPECT_GT(run.m_iNN, 0);
  for (const auto& b : host_->boxes) EXPECT_NE(b.spec.text, "Link failed.");
  // What the failed first check waited for, and its bound.
  const std::string waited = "no echo of the link check's sync byte within " + std::to_string(wait) + " ms (waited ";
  EXPECT_EQ(LinkFaultText().rfind(waited, 0), 0u) << LinkFaultText();
}

// Store replies that come late, as on a loaded machine, are waited for: the check reads the
// store as it is, asks nothing and leaves the link sound (a short wait for the reference
// scale once left its bytes queued ahead of the calibration image, which then failed).
TEST_F(RunnerSimTest, LateStoreRepliesAreWaitedFor) {
  qevsim::Options opt{50.0};
  opt.storeReplyLagSec = 1.5;  // beyond the shortest wait the tests allow (1 s), within a reply's bound
  Start(opt);
  // A stored reference scale of 1.01 (in units of 2^-31).
  const auto v = static_cast<std::uint32_t>(std::lround(1.01 * 2147483648.0));
  sim_->PokeStore(wire::kStoreRefScale, {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                         static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)});
  CRun run(control_);
  run.CheckAdcCalibration();
  EXPECT_EQ(run.m_linkOk, 1);
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  EXPECT_NEAR(g_rdeCalibration, 1.01f, 1e-5);
  EXPECT_NEAR(g_adcScale[0], 1.0f, 1e-3);
  EXPECT_NEAR(g_adcOffset[1], 0.0f, 1e-4);
}

// Declining a calibration prompt ends the check at once: the failing value is repaired,
// the values after it are left as the store gave them, and no further prompt comes.
TEST_F(RunnerSimTest, ADeclinedPromptEndsTheCheck) {
  Start({50.0});
  // An offset of 0.13 V in record 0 and a scale of 0.9 in record 5.
  auto put = [&](int at, double volts, double fs) {
    auto v = static_cast<std::uint32_t>(std::lround((32768 + volts / fs * 32768) * 50000));
    sim_->PokeStore(at, {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                         static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)});
  };
  put(0, 0.13, 10);
  put(20, 2.4 * 0.9, 2.5);
  host_->boxAnswers = {platform::kIdCancel};
  CTest32D test;
  test.CheckAdcCalibration();
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->boxes[0].spec.caption, "ADC offset Error!");
  EXPECT_EQ(g_adcOffset[0], 0.0f);
  EXPECT_NEAR(g_adcScale[1], 0.9f, 1e-3);  // not checked after the decline
}

TEST_F(RunnerSimTest, NoStoredCalibrationCancelledFallsBackToNeutral) {
  qevsim::Options opt{50.0};
  opt.blankStore = true;
  Start(opt);
  g_adcOffset[0] = 0.05f, g_adcScale[2] = 1.04f;  // from an earlier instrument
  host_->boxAnswers = {platform::kIdCancel};
  CTest32D test;
  test.CheckAdcCalibration();
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->boxes[0].spec.text, "No ADC calibration data is stored. \nDo you want to calibrate now?");
  EXPECT_EQ(g_adcOffset[0], 0.0f);
  EXPECT_EQ(g_adcScale[2], 1.0f);
}

TEST_F(RunnerSimTest, CalibrationWritesTheStore) {
  qevsim::Options opt{200.0};
  opt.blankStore = true;
  Start(opt);
  host_->fakeClock = true;  // the calibration's settling pauses take no time
  host_->boxAnswers = {platform::kIdOk};
  CTest32D test;
  test.CheckAdcCalibration();
  EXPECT_EQ(test.m_linkOk, 1);
  bool saved = false;
  for (const auto& b : host_->boxes) saved = saved || b.spec.text == "ADC offset check and save successful";
  EXPECT_TRUE(saved) << host_->LastBoxText();
  auto store = sim_->Store();
  EXPECT_NE(store[0], 255);
  EXPECT_NEAR(g_adcScale[0], 1.0f, 1e-3);
}

// A 32-bit record of the calibration store holding the ADC sum of a reading of volts at the
// full scale fs (50000 conversions).
void PutStoreVolts(qevsim::Instrument& sim, int at, double volts, double fs) {
  auto v = static_cast<std::uint32_t>(std::lround((32768 + volts / fs * 32768) * 50000));
  sim.PokeStore(at, {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                     static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)});
}

// With nobody to answer (the headless host, a macro without a display), "calibrate now?" is
// answered no: the store is not rewritten, each value out of its band is made neutral, and the
// run does not go on with a calibration it knows to be bad: it ends with the reason. The DAC
// range scales are checked as the ADC's are: a scale of 0.1 read from the store never reaches a run.
TEST_F(RunnerSimTest, UnattendedCalibrationPromptsAreAnsweredNo) {
  struct Case {
    const char* name;
    int at;
    double volts[2];  // record at, and the next one when it is a pair
    const char* title;
  } cases[] = {
      {"offset", 0, {0.13, 0.13}, "ADC offset Error!"},
      {"scale", 20, {2.4 * 0.9, 2.4 * 0.9}, "ADC scale 2 reading Error!"},
      {"dac 0.65 V", 40, {-0.065, 0.065}, "DAC 0.65535V scale error."},
      {"dac 0.1 V", 48, {-0.0992, 0.0992}, "DAC 0.065535V scale error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start({50.0});
    if (c.at == 20) {
      PutStoreVolts(*sim_, c.at, c.volts[0], 2.5);
    } else if (c.at == 0) {
      PutStoreVolts(*sim_, c.at, c.volts[0], 10);
    } else {
      PutStoreVolts(*sim_, c.at, c.volts[0], 10);
      PutStoreVolts(*sim_, c.at + 4, c.volts[1], 10);
    }
    const auto before = sim_->Store();
    CRun run(control_);
    run.CheckAdcCalibration();
    EXPECT_EQ(run.m_linkOk, 1);
    // The prompt; the run's error is said at the run's end.
    ASSERT_EQ(host_->boxes.size(), 1u) << host_->LastBoxText();
    EXPECT_EQ(host_->boxes[0].spec.caption, c.title);
    EXPECT_EQ(host_->boxes[0].spec.text, "ADC calibration may be needed. \nDo you want to calibrate now?");
    EXPECT_EQ(host_->boxes[0].answer, platform::kIdCancel);
    EXPECT_EQ(run.m_lastRunError, kRunErrorBadCalibration);
    EXPECT_EQ(CRun::RunErrorText(run.m_lastRunError),
              "The ADC calibration stored in the instrument fails its check. The run was not started: calibrate the "
              "instrument first.");
    EXPECT_EQ(sim_->Store(), before);
    for (int k = 1; k <= 4; ++k) EXPECT_TRUE(g_dacCal[k] >= 0.5f && g_dacCal[k] <= 1.5f) << k << " " << g_dacCal[k];
    TearDown();
    quit_ = false;
    host_->boxes.clear();
    SetUp();
  }
}

// The calibration check before a run over a line that garbles bytes: an image whose values fail
// their check is read again before anything is asked, and each word is used only once two reads
// agree on it, so no value out of its limits reaches a run and nobody is asked to calibrate an
// instrument whose store is sound. A line that garbles every read fails the run with the reason.
// (A garble that leaves every value within its limits cannot be told from the store's own.)
TEST_F(RunnerSimTest, ACalibrationReadOverAGarblingLineIsNeverUsed) {
  int readAgain = 0;
  for (unsigned seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE(seed);
    qevsim::Options opt{200.0};
    opt.garble = 0.03, opt.seed = seed;
    Start(opt);
    for (int k = 0; k < 4; ++k) g_adcOffset[k] = 0, g_adcScale[k] = 1;
    CRun run(control_);
    run.CheckAdcCalibration();
    for (const auto& b : host_->boxes) EXPECT_EQ(b.spec.text.find("calibrate now?"), std::string::npos) << b.spec.text;
    const auto packets = sim_->Packets();
    readAgain +=
        std::count_if(packets.begin(), packets.end(), [](const auto& p) { return p.code == wire::kStoreRead; }) > 3;
    if (run.RunFailed()) {
      EXPECT_NE(run.Outcome().Reason(), "");
    } else {
      for (int k = 0; k < 4; ++k) {
        EXPECT_LE(std::fabs(g_adcOffset[k]), 0.12f) << k;
        EXPECT_NEAR(g_adcScale[k], 1.0f, 0.05f) << k;
      }
    }
    Restart();
  }
  EXPECT_GE(readAgain, 1);
}

// A calibration whose checks report an error, or over which the link failed even once, is
// never written into the store, whoever asked for it; one that is written is the clean one.
TEST_F(RunnerSimTest, ACalibrationWithAnyErrorIsNeverStored) {
  int notStored = 0;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    qevsim::Options opt{200.0};
    opt.garble = 0.01, opt.seed = seed;
    Start(opt);
    host_->fakeClock = true;  // the calibration's settling pauses take no time
    const auto before = sim_->Store();
    ClearLinkFault();
    CTest32D test;
    test.CalibrateAndStore();
    const bool stored = sim_->Store() != before;
    bool errorShown = false;
    for (const auto& b : host_->boxes) errorShown = errorShown || b.spec.text != "ADC offset check and save successful";
    if (stored) {
      EXPECT_FALSE(errorShown) << host_->LastBoxText();
      EXPECT_EQ(LinkFaultText(), "");
      for (int k = 1; k <= 3; ++k) EXPECT_NEAR(g_dacCal[k], 1.0f, 0.01f) << k;
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(g_adcScale[k], 1.0f, 0.01f) << k;
    } else {
      ++notStored;
    }
    TearDown();
    quit_ = false;
    host_->boxes.clear();
    SetUp();
  }
  EXPECT_GE(notStored, 2);
}

// A reference scale out of its band is replaced by 1.0, and the user is told so once.
TEST_F(RunnerSimTest, AReferenceScaleOutOfItsBandIsReplacedAndSaidOnce) {
  Start({50.0});
  const auto v = static_cast<std::uint32_t>(std::lround(1.03 * 2147483648.0));
  sim_->PokeStore(wire::kStoreRefScale, {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                         static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)});
  for (int pass = 0; pass < 2; ++pass) {
    CRun run(control_);
    run.CheckAdcCalibration();
    EXPECT_EQ(run.m_linkOk, 1);
    EXPECT_EQ(g_rdeCalibration, 1.0f);
  }
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->boxes[0].spec.text,
            "The stored reference scale 1.0300 is outside 0.98 to 1.02: the reference scale 1.0 is used.");
}

TEST_F(RunnerSimTest, FailedOcpNeverWritesZeroIntoTheParameters) {
  qevsim::Options opt{50.0};
  opt.stallAfterBytes = 0;  // silent from the start
  Start(opt);
  CRun run(control_);
  run.m_technique = 1, run.m_ocpCenter = 1, run.m_initE = 0.3f, run.m_finalE = 0.5f;
  EXPECT_EQ(run.ReadOcp(), 0.0);
  EXPECT_EQ(run.m_linkOk, 0);
  EXPECT_EQ(run.Run(nullptr), 0);
  EXPECT_FLOAT_EQ(run.m_initE, 0.3f);
  EXPECT_EQ(host_->LastBoxText(), "Link failed.");
}

}  // namespace
