// One instrument behind every window: while one window's run talks to the simulated
// instrument, the commands of another window that would talk to it are greyed and refused
// however they are reached, and the run ends whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/doccmds.h"
#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "app/mainframe.h"
#include "app/resources.h"
#include "app/wiring.h"
#include "base/settings.h"
#include "instrument/serialport.h"
#include "platform/draw.h"
#include "sim_fixture.h"

namespace {

class TwoWindows : public RunnerSimTest {
 protected:
  void SetUp() override {
    RunnerSimTest::SetUp();
    Start(SimOptions());
    InstallRunnerHooks();
    app_ = std::make_unique<CEcApp>();
    app_->SetWindowSystem(&host_.get());
    ASSERT_TRUE(app_->InitInstance());
    host_->paintOnPump = false;  // the test starts the runs itself
    host_->dialogHandler = [](platform::Dialog& d) { d.Command(platform::kIdcCancel); };
  }
  void TearDown() override {
    host_->onPump = nullptr;
    host_->pendingPaint.clear();  // the host outlives the windows (a case may Restart)
    app_->ExitInstance();
    app_.reset();
    RunnerSimTest::TearDown();
  }
  virtual qevsim::Options SimOptions() {
    qevsim::Options opt;
    opt.speed = 20;
    opt.hold = UnreadAtMost(256);
    return opt;
  }
  CEcDoc* Active() { return dynamic_cast<CEcDoc*>(app_->ActiveDocument()); }
  // Window 1 (the document in front) takes the CV of these macro words; a new window 2 opens in
  // front of it. Callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void OpenTwoWindows(const std::vector<std::string>& cv, CEcDoc*& one, CEcDoc*& two) {
    one = Active();
    ASSERT_NE(one, nullptr);
    Lines(*one, cv);
    ASSERT_NE(app_->NewDocument(), nullptr);
    two = Active();
    ASSERT_NE(two, one);
  }
  static void Lines(CEcDoc& doc, const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
      doc.m_macro.line = l;
      ASSERT_EQ(doc.ExecMacroCommand(), 1) << l;
    }
  }
  std::unique_ptr<CEcApp> app_;
};

// The commands of the Setup and Control menus, the simulation and the program update.
const int kInstrumentCommands[] = {
    ID_SETUP_TECHNIQUE,
    ID_SETUP_PARAMETERS,
    ID_SETUP_SYSTEM,
    ID_SETUP_HARDWARE_TEST,
    ID_CONTROL_RUN_EXPERIMENT,
    ID_CONTROL_RUN_STATUS,
    ID_CONTROL_REPETITIVE_RUNS,
    ID_CONTROL_MULTIPLEXER,
    ID_CONTROL_MACRO_COMMAND,
    ID_CONTROL_OPEN_CIRCUIT_POTENTIAL,
    ID_CONTROL_PRECONDITIONING,
    ID_CONTROL_STRIPPING_MODE,
    ID_CONTROL_STEP_FUNCTIONS,
    ID_CONTROL_IR_COMPENSATION,
    ID_CONTROL_CELL,
    ID_CONTROL_FILTER_SETTING,
    ID_CONTROL_OTHER,
    ID_SIM_CV_SIMULATE,
    ID_FILE_UPDATE_INSTRUMENT_PROGRAM,
};

std::string Enabled(platform::App& app) {
  std::string on;
  for (int id : kInstrumentCommands)
    if (app.QueryCommandUI(id).enabled) on += " " + CommandCaption(id);
  return on;
}

// A CV of four segments runs in window 1. Half way, in window 2 (a new document): every command
// that talks to the instrument is greyed; chosen all the same (accelerator, toolbar, a macro's
// words) Run Experiment, Open Circuit Potential, Hardware Test, Setup > System, CV Simulate and a
// macro's "run" do nothing. Window 1's run ends with all its segments and no message.
TEST_F(TwoWindows, AnotherWindowsInstrumentCommandsWaitForTheRun) {
  CEcDoc *one = nullptr, *two = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenTwoWindows(
      {"tech:cv", "ei:0.5", "eh:0.5", "el:-0.2", "pn:n", "v:1", "cl:4", "si:0.002", "qt:0", "sens:1e-4"}, one, two));
  Lines(*two, {"tech:cv", "ei:0", "eh:0.5", "el:-0.5", "v:0.1", "cl:2", "si:0.001", "qt:0", "sens:1e-5"});
  const std::string idle = Enabled(*app_);
  EXPECT_NE(idle, "");
  host_->boxes.clear();

  bool acted = false;
  std::string greyed, afterCommands;
  host_->onPump = [&] {
    if (acted || !one->m_runRequested || sim_->BytesSent() < 2000) return;
    acted = true;
    greyed = Enabled(*app_);
    for (int id : {ID_CONTROL_RUN_EXPERIMENT, ID_CONTROL_OPEN_CIRCUIT_POTENTIAL, ID_SETUP_HARDWARE_TEST,
                   ID_SETUP_SYSTEM, ID_SIM_CV_SIMULATE, ID_CONTROL_MACRO_COMMAND})
      two->OnCommand(id);
    two->m_macro.line = "run";
    two->ExecMacroCommand();
    afterCommands = std::to_string(two->m_runRequested) + std::to_string(two->m_simRequested) +
                    std::to_string(host_->dialogsOpened.size());
  };
  const size_t dialogs = host_->dialogsOpened.size();
  one->OnCommand(ID_CONTROL_RUN_EXPERIMENT);
  one->RunExperiment(nullptr);
  host_->onPump = nullptr;

  ASSERT_TRUE(acted);
  EXPECT_EQ(greyed, "");
  EXPECT_EQ(afterCommands, "00" + std::to_string(dialogs));
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  EXPECT_EQ(one->m_snapshot.m_sourceExperiment, 1);
  EXPECT_EQ(one->m_pointCount, 4 * 350);
  EXPECT_EQ(two->m_pointCount, 0);
  // With the run over, window 2 has the instrument again.
  EXPECT_EQ(Enabled(*app_), idle);
}

// While window 1's run writes the retrieve file, window 2's File > Retrieve and a new window
// (File > New, which retrieves when "Save retrieve data during run" is on) read nothing of it:
// Retrieve says that a run goes on; File > New opens its window, empty, and says nothing (it
// refuses nothing). Neither shows the unfinished run. Stop Run, chosen in window 2, stops window
// 1's run. Once the run has ended, Retrieve takes back what it recorded.
TEST_F(TwoWindows, AnotherWindowRetrievesNothingOfTheRunningRunAndStopsIt) {
  g_saveRetrieveDuringRun = 1;
  host_->boxAnswers.push_back(platform::kIdOk);  // "No experimental data retrieved." of the new window
  CEcDoc *one = nullptr, *two = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenTwoWindows(
      {"tech:cv", "ei:0.5", "eh:0.5", "el:-0.2", "pn:n", "v:1", "cl:40", "si:0.002", "qt:0", "sens:1e-4"}, one, two));
  host_->boxes.clear();
  const std::string refusal = "An experiment is running: its data can be retrieved when it has ended.";
  bool acted = false;
  std::string titles;
  std::int32_t retrieved = -1;
  host_->onPump = [&] {
    if (acted || !one->m_runRequested || sim_->BytesSent() < 2000) return;
    acted = true;
    app_->DispatchCommand(ID_FILE_RETRIEVE);  // window 2 is in front
    retrieved = two->m_pointCount;
    CEcDoc* three = dynamic_cast<CEcDoc*>(app_->NewDocument());
    titles = two->Title() + "|" + (three ? three->Title() + "|" + std::to_string(three->m_pointCount) : "none");
    app_->GetMainFrame()->SetActiveChild(app_->GetMainFrame()->Children()[1]);
    EXPECT_TRUE(app_->QueryCommandUI(ID_CONTROL_STOP_RUN).enabled);
    app_->DispatchCommand(ID_CONTROL_STOP_RUN);
  };
  one->OnCommand(ID_CONTROL_RUN_EXPERIMENT);
  one->RunExperiment(nullptr);
  host_->onPump = nullptr;

  ASSERT_TRUE(acted);
  EXPECT_EQ(retrieved, 0);
  EXPECT_EQ(titles.find("Retrieval Unsaved"), std::string::npos) << titles;
  EXPECT_EQ(titles.substr(titles.find('|')), "|Empty|0");
  ASSERT_EQ(host_->boxes.size(), 1u) << host_->LastBoxText();
  EXPECT_EQ(host_->boxes[0].spec.text, refusal);
  // Stopped from window 2: window 1 holds the segments it reached, far fewer than forty.
  EXPECT_EQ(one->m_run.userStop, 1);
  EXPECT_GT(one->m_pointCount, 0);
  EXPECT_LT(one->m_pointCount, 10 * 350);
  // With the run over, Retrieve takes back what the run recorded.
  app_->GetMainFrame()->SetActiveChild(app_->GetMainFrame()->Children()[1]);
  app_->DispatchCommand(ID_FILE_RETRIEVE);
  EXPECT_EQ(two->Title(), "Retrieval Unsaved");
  EXPECT_EQ(two->m_pointCount, one->m_pointCount);
  g_saveRetrieveDuringRun = 0;
}

// Window 1's CV streams through a USB adapter without flow control whose FIFO holds 4096 bytes.
// Window 2's File > Open is held open by the user while the instrument sends the bytes of 30 s of
// the line at 19200 baud (counted, not timed): the program's own thread stands still inside the
// dialog. The port's reader keeps taking the bytes off the line, so nothing is lost and the run
// ends whole once the dialog closes; without the reader the FIFO overflows. A port whose input
// buffer is smaller than what came meanwhile loses the rest: the run fails as a failed link that
// says so, keeps exactly the points whose bytes came before the loss, and the next run, which
// stops what the instrument still sends of the lost one, ends whole.
class ModalInAnotherWindow : public TwoWindows {
 protected:
  qevsim::Options SimOptions() override {
    qevsim::Options opt;
    opt.speed = 20;
    opt.noise = 0;  // runs of the cases compared point by point
    opt.fifoBytes = 4096;
    // A reader that a loaded machine has not scheduled yet is given the time it needs: the
    // instrument's clock stands still while a quarter of the FIFO waits for it.
    opt.hold = [this] { return platform::ThePort().Reading() && sim_->FifoHeld() > 1024; };
    return opt;
  }
  static constexpr long kLineBytesPerSecond = 1920;  // 19200 baud, ten bits a byte
};

TEST_F(ModalInAnotherWindow, NoByteIsLostWhileAFileDialogHoldsTheProgram) {
  enum class Ends { kWhole, kFifoLost, kBufferFull };
  struct Case {
    const char* name;
    bool reader;
    int bufferBytes;
    Ends ends;
  };
  struct ReaderBack {
    ~ReaderBack() { platform::SerialPort::UseReader(true); }
  } back;
  constexpr std::int32_t kPoints = 42 * 1000;
  std::vector<float> whole;
  for (const Case c : {Case{"with the port's reader", true, platform::SerialPort::kInputBufferBytes, Ends::kWhole},
                       Case{"without the reader", false, 0, Ends::kFifoLost},
                       Case{"a buffer of 16 kB", true, 16384, Ends::kBufferFull}}) {
    SCOPED_TRACE(c.name);
    platform::SerialPort::UseReader(c.reader, c.bufferBytes);
    Restart();
    // A CV at the line's rate: 1000 points a second of two bytes each, more than the 1920 bytes a
    // second that 19200 baud carries. 42 segments of 1000 points send some 84,000 bytes, a third
    // more than the 2000 before the dialog and the 57,600 it is held for.
    CEcDoc *one = nullptr, *two = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenTwoWindows(
        {"tech:cv", "ei:0.5", "eh:0.5", "el:-0.5", "pn:n", "v:1", "cl:42", "si:0.001", "qt:0", "sens:1e-4"}, one, two));
    host_->boxes.clear();
    bool opened = false, held = false;
    long lineBytes = 0;
    host_->whileFileDialogOpen = [&] {
      const long from = sim_->BytesSent();
      held = WaitUntil([&] { return sim_->BytesSent() - from >= 30 * kLineBytesPerSecond; }, 120);
      lineBytes = sim_->BytesSent() - from;
    };
    host_->onPump = [&] {
      if (opened || !one->m_runRequested || sim_->BytesSent() < 2000) return;
      opened = true;
      app_->OnCommand(ID_FILE_OPEN);  // window 2 is the active one: its File > Open
    };
    one->OnCommand(ID_CONTROL_RUN_EXPERIMENT);
    one->RunExperiment(nullptr);
    host_->onPump = nullptr;
    host_->whileFileDialogOpen = nullptr;

    ASSERT_TRUE(opened);
    EXPECT_TRUE(held) << lineBytes << " bytes in the dialog";
    EXPECT_EQ(sim_->BytesLost() > 0, c.ends == Ends::kFifoLost) << sim_->BytesLost() << " bytes lost";
    if (c.ends == Ends::kFifoLost) continue;
    if (c.ends == Ends::kWhole) {
      EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
      EXPECT_EQ(one->m_snapshot.m_sourceExperiment, 1);
      ASSERT_EQ(one->m_pointCount, kPoints);
      whole.assign(one->m_workY.begin(), one->m_workY.begin() + kPoints);
      continue;
    }
    EXPECT_EQ(host_->LastBoxText(), "Link failed.");
    EXPECT_NE(LinkFaultText().find("bytes from the instrument were lost: the port's input buffer (16384 bytes) was full"),
              std::string::npos)
        << LinkFaultText();
    // The buffer's worth and what came before the dialog, not more.
    const std::int32_t kept = one->m_pointCount;
    EXPECT_GT(kept, 16384 / 2 - 100);
    EXPECT_LT(kept, (16384 + 2000 + 4096) / 2 + 100);
    ASSERT_EQ(whole.size(), static_cast<std::size_t>(kPoints));
    for (std::int32_t k = 0; k < kept; ++k) ASSERT_EQ(one->m_workY[k], whole[k]) << "point " << k;
    // The instrument still sends the lost run: the next run stops it and goes on.
    host_->boxes.clear();
    one->OnCommand(ID_CONTROL_RUN_EXPERIMENT);
    one->RunExperiment(nullptr);
    EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
    EXPECT_EQ(one->m_pointCount, kPoints);
  }
}

// Control > Run in window 1, then Stop Run from window 2 (in front) before the run polls for a
// stop, at each stage a run passes on its way there: asked for and not painted yet; its start
// queued by the paint; its entry begun (Stop at the first message pumped inside it). Asked for or
// queued, the run is withdrawn: no packet reaches the instrument and the queued start does
// nothing (window 1 keeps its data). Begun, it ends at its first poll: the stop byte reaches the
// instrument and not one point is recorded. Each time the commands come back.
TEST_F(TwoWindows, StopEndsARunAtEveryStageBeforeItsFirstPoll) {
  enum Stage { kAsked, kQueued, kEntered };
  for (Stage stage : {kAsked, kQueued, kEntered}) {
    SCOPED_TRACE(stage);
    if (stage != kAsked) Restart();
    CEcDoc *one = nullptr, *two = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenTwoWindows(
        {"tech:cv", "ei:0.5", "eh:0.5", "el:-0.2", "pn:n", "v:1", "cl:10", "si:0.002", "qt:0", "sens:1e-4"}, one, two));
    const std::string idle = Enabled(*app_);
    host_->boxes.clear();
    const size_t packets = sim_->Packets().size();
    auto stop = [&] {
      ASSERT_EQ(Active(), two);
      app_->DispatchCommand(ID_CONTROL_STOP_RUN);
    };

    one->OnCommand(ID_CONTROL_RUN_EXPERIMENT);
    ASSERT_EQ(one->m_runRequested, 1);
    if (stage == kAsked) stop();
    host_->PaintPending();  // the paint the request asks for queues the run's start
    if (stage == kQueued) stop();
    bool pressed = false;
    if (stage == kEntered)
      host_->onPump = [&] {
        if (pressed || !one->m_run.runStarted) return;
        pressed = true;
        stop();
      };
    host_->DrainPosted();
    host_->onPump = nullptr;

    EXPECT_EQ(one->m_runRequested, 0);
    EXPECT_EQ(one->m_run.userStop, 1);
    EXPECT_EQ(one->m_pointCount, 0);
    const std::vector<std::uint8_t> control = sim_->ControlBytes();
    if (stage == kEntered) {
      EXPECT_TRUE(pressed);
      EXPECT_NE(std::find(control.begin(), control.end(), wire::kStopByte), control.end());
    } else {
      EXPECT_EQ(one->m_snapshot.m_sourceExperiment, 0);
      EXPECT_EQ(sim_->Packets().size(), packets);
      EXPECT_TRUE(control.empty());
    }
    EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
    EXPECT_EQ(Enabled(*app_), idle);
  }
}

// Window 1 holds a finished CV, saved to a file. Its next run, stopped from window 2 at its first
// poll before it recorded a point, did not run: window 1 keeps its data, their title and their
// saved state (no empty "Run Unsaved" data); the stop byte reached the instrument and nothing
// was said.
TEST_F(TwoWindows, ARunStoppedBeforeItsFirstPointLeavesTheWindowsData) {
  CEcDoc *one = nullptr, *two = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenTwoWindows(
      {"tech:cv", "ei:0.5", "eh:0.5", "el:-0.2", "pn:n", "v:1", "cl:2", "si:0.002", "qt:0", "sens:1e-4"}, one, two));
  one->OnCommand(ID_CONTROL_RUN_EXPERIMENT);
  one->RunExperiment(nullptr);
  ASSERT_EQ(one->m_pointCount, 2 * 350) << host_->LastBoxText();
  Lines(*one, {"save:" + home_ + "/cv1"});
  const std::string title = one->Title();
  ASSERT_EQ(title, home_ + "/cv1.bin");
  const std::vector<float> y(one->m_workY.begin(), one->m_workY.begin() + one->m_pointCount);
  const std::string idle = Enabled(*app_);
  host_->boxes.clear();
  const std::size_t stopBytes = sim_->ControlBytes().size();

  bool pressed = false;
  host_->onPump = [&] {
    if (pressed || !one->m_runRequested || !one->m_run.runStarted) return;  // the entry has begun this run
    pressed = true;
    ASSERT_EQ(Active(), two);
    app_->DispatchCommand(ID_CONTROL_STOP_RUN);
  };
  one->OnCommand(ID_CONTROL_RUN_EXPERIMENT);
  host_->PaintPending();
  host_->DrainPosted();
  host_->onPump = nullptr;

  ASSERT_TRUE(pressed);
  EXPECT_EQ(one->m_runRequested, 0);
  EXPECT_EQ(one->m_run.userStop, 1);
  EXPECT_EQ(one->m_runFailed, 1);
  EXPECT_EQ(one->Title(), title);
  EXPECT_EQ(one->m_dataSaved, 1);
  ASSERT_EQ(one->m_pointCount, 2 * 350);
  EXPECT_TRUE(std::equal(y.begin(), y.end(), one->m_workY.begin()));
  const std::vector<std::uint8_t> control = sim_->ControlBytes();
  EXPECT_NE(std::find(control.begin() + static_cast<long>(stopBytes), control.end(), wire::kStopByte), control.end());
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  EXPECT_EQ(Enabled(*app_), idle);
}

// Window 1 shows a finished CV; Window > New Window opens window 2 of the same document, in front.
// Control > Run there, window 1 painting first: the run draws in window 2, where it was asked for.
// While it goes on, window 1 goes on showing the data as they were (the curve's axes, the
// parameters of two segments), not a blank window; at its end the document holds the new run.
TEST_F(TwoWindows, TheRunDrawsInTheWindowInFrontAndTheOtherWindowShowsTheData) {
  CEcDoc* doc = Active();
  ASSERT_NE(doc, nullptr);
  Lines(*doc, {"tech:cv", "ei:0.5", "eh:0.5", "el:-0.2", "pn:n", "v:1", "cl:2", "si:0.002", "qt:0", "sens:1e-4"});
  doc->OnCommand(ID_CONTROL_RUN_EXPERIMENT);
  doc->RunExperiment(nullptr);
  ASSERT_EQ(doc->m_pointCount, 2 * 350) << host_->LastBoxText();
  platform::View* one = app_->GetMainFrame()->ActiveChild()->GetView();
  ASSERT_NE(app_->NewWindow(), nullptr);
  platform::View* two = app_->GetMainFrame()->ActiveChild()->GetView();
  ASSERT_NE(one, two);
  platform::NullDrawContext screen({1000, 700});
  for (platform::View* window : {one, two}) window->OnDraw(screen);
  Lines(*doc, {"cl:4"});
  host_->boxes.clear();

  const platform::View* drawnIn = nullptr;
  auto run = doc->m_runExperimentHook;
  doc->m_runExperimentHook = [&](platform::View& view) {
    drawnIn = &view;
    run(view);
  };
  std::vector<std::string> oneShows;
  host_->onPump = [&] {
    if (!oneShows.empty() || !doc->m_runRequested || sim_->BytesSent() < 2000) return;
    platform::RecordingContext dc({1000, 700});
    one->OnDraw(dc);
    oneShows = dc.Texts();
    if (oneShows.empty()) oneShows.push_back("(nothing)");
  };
  doc->OnCommand(ID_CONTROL_RUN_EXPERIMENT);
  for (platform::View* window : {one, two}) window->OnDraw(screen);  // the paints the request asks for
  host_->DrainPosted();
  host_->onPump = nullptr;

  EXPECT_EQ(drawnIn == two ? "window 2" : drawnIn == one ? "window 1" : "none", std::string("window 2"));
  std::string shown;
  for (const std::string& t : oneShows) shown += t + "|";
  for (const char* line : {"Potential / V", "Segment = 2"})
    EXPECT_NE(std::find(oneShows.begin(), oneShows.end(), line), oneShows.end()) << line << " in " << shown;
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  EXPECT_EQ(doc->m_pointCount, 4 * 350);
}

}  // namespace
