// The control dialogs' instrument work against the simulated instrument over a
// pseudo-terminal: drops, the cell's timed outputs, the iR test.
#include <gtest/gtest.h>

#include <algorithm>

#include "controls/controldlgs.h"
#include "controls/controlseries.h"
#include "controls/ircomp.h"
#include "controls/prompts.h"
#include "controls/runprompts.h"
#include "controls/servicedlgs.h"
#include "instrument/run.h"
#include "instrument/sim_fixture.h"
#include "platform/text.h"
#include "service/test32d.h"

namespace {

using platform::Dialog;

int Count(const std::vector<qevsim::Packet>& p, int code) {
  return static_cast<int>(std::count_if(p.begin(), p.end(), [code](const qevsim::Packet& q) { return q.code == code; }));
}

TEST_F(SimTest, DropPromptDispensesOneDropPerIntervalAndSkipsLateOnes) {
  Start();
  auto& h = host_.get();
  h.fakeClock = true;
  h.fakeNow = 1000;
  {
    CDropPrm p;
    p.m_total = 5, p.m_remaining = 4, p.m_interval = 1.0f;
    h.dialogScripts.push_back([&h](Dialog& d) {
      for (int k = 0; k < 200 && !d.Ended(); ++k) {
        h.Sleep(100);
        h.PumpMessages();
      }
    });
    EXPECT_EQ(p.DoModal(), platform::kIdOk);
    EXPECT_EQ(p.GetText(CDropPrm::kIdRemaining), "0");
  }
  ASSERT_TRUE(WaitUntil([&] { return Count(sim_->Packets(), 35) >= 4; }));
  EXPECT_EQ(Count(sim_->Packets(), 35), 4);
  {
    // A blocked window: one drop for the 3 intervals that passed, then one per interval again.
    CDropPrm p;
    p.m_total = 10, p.m_remaining = 9, p.m_interval = 1.0f;
    h.dialogScripts.push_back([&h](Dialog& d) {
      h.Sleep(3050);
      h.PumpMessages();
      EXPECT_EQ(d.GetText(CDropPrm::kIdRemaining), "8");
      d.Command(platform::kIdcCancel);
    });
    EXPECT_EQ(p.DoModal(), platform::kIdCancel);
  }
  {
    // An interval under a millisecond is held to 1 ms, one drop per tick.
    CDropPrm p;
    p.m_total = 3, p.m_remaining = 2, p.m_interval = 0.0f;
    h.dialogScripts.push_back([&h](Dialog& d) {
      for (int k = 0; k < 10 && !d.Ended(); ++k) {
        h.Sleep(100);
        h.PumpMessages();
      }
    });
    EXPECT_EQ(p.DoModal(), platform::kIdOk);
  }
  ASSERT_TRUE(WaitUntil([&] { return Count(sim_->Packets(), 35) >= 7; }));
  EXPECT_EQ(Count(sim_->Packets(), 35), 7);
}

// "&Resume" on the trigger prompt cancels the armed trigger with the stop byte and reads off
// what the instrument still sends after it (the trigger's byte crossing the stop): the next
// exchange reads its own reply.
TEST_F(SimTest, TriggerPromptReadsOffWhatCrossedTheStop) {
  qevsim::Options opt{0.1};  // the trigger would fire 10 s after it was armed
  opt.afterStop = kCrossedReply;
  Start(opt);
  CTest32D q;
  const std::int32_t accessory = q.QueryAccessory();
  CMrunPrm3 p;
  p.m_model = 2360;
  p.SendLinkCommand(wire::kArmTrigger);
  bool resumed = false;
  host_->onPump = [&] {
    if (resumed) AwaitAfterStop();
  };
  host_->dialogScripts.push_back([&](Dialog& d) {
    resumed = true;
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(p.DoModal(), platform::kIdOk);
  host_->onPump = nullptr;
  AwaitAfterStop();
  EXPECT_EQ(platform::ThePort().QueuedBytes(), 0);
  EXPECT_EQ(q.QueryAccessory(), accessory);
}

TEST_F(SimTest, TimedOutputsSwitchTheCellAndBack) {
  Start();
  TimedAction a;
  a.model = 2360;
  a.stirLevel = 1;
  a.together = true;
  a.seconds = 5;
  a.kind = TimedAction::Purge;
  bool purged = false, stirred = false;
  host_->dialogScripts.push_back([&](Dialog& d) {
    EXPECT_EQ(d.Caption(), "Purge Prompt");
    purged = WaitUntil([&] { return sim_->Purging() && sim_->Stirring(); });
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(RunTimedAction(a), platform::kIdCancel);
  EXPECT_TRUE(purged);
  EXPECT_TRUE(WaitUntil([&] { return !sim_->Purging() && !sim_->Stirring(); }));
  // The stir commands carry the stir-line level.
  auto p = sim_->Packets();
  std::vector<int> codes;
  for (const auto& q : p) {
    codes.push_back(q.code);
    if (q.code == 33 || q.code == 34) {
      ASSERT_EQ(q.words.size(), 1u);
      EXPECT_EQ(q.words[0], 1);
    }
  }
  EXPECT_EQ(codes, (std::vector<int>{31, 33, 32, 34}));

  a.kind = TimedAction::Stir;
  a.together = false;
  host_->dialogScripts.push_back([&](Dialog& d) {
    stirred = WaitUntil([&] { return sim_->Stirring(); });
    EXPECT_FALSE(sim_->Purging());
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(RunTimedAction(a), platform::kIdCancel);
  EXPECT_TRUE(stirred);

  a.kind = TimedAction::CellOn;
  a.potential = -0.5f;
  bool on = false;
  host_->dialogScripts.push_back([&](Dialog& d) {
    EXPECT_EQ(d.Caption(), "Cell On Prompt");
    on = WaitUntil([&] { return sim_->ImmediateCellOn(); });
    EXPECT_NEAR(sim_->ImmediatePotential(), -0.5, 1e-3);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(RunTimedAction(a), platform::kIdCancel);
  EXPECT_TRUE(on);
  EXPECT_TRUE(WaitUntil([&] { return !sim_->ImmediateCellOn(); }));
}

// Without a display Cell Control's "&Cell On" holds the cell on for its time (the host's clock:
// a clock of the test's own, which moves only by the program's waits, so that how long the
// program took besides them on a loaded machine does not count) and writes the prompt's line to
// the console; the cell is off again after it.
TEST_F(SimTest, CellOnHoldsItsTimeWithoutADisplay) {
  Start();
  host_->fakeClock = true;
  host_->fakeNow = 1000;
  CCell dlg;
  dlg.m_model = 2360;
  dlg.m_drops = 1, dlg.m_dropInterval = 1;  // within their ranges
  std::uint32_t took = 0;
  const std::size_t from = sim_->Packets().size();
  host_->dialogScripts.push_back([&](Dialog& d) {
    d.SetText(351, "2");  // Time (sec)
    d.SetText(326, "-0.2");  // Potential (V)
    const std::uint32_t t0 = platform::TickCount();
    d.Command(CCell::kIdCellOn);
    took = platform::TickCount() - t0;
    d.Command(platform::kIdcCancel);
  });
  dlg.DoModal();
  EXPECT_GE(took, 2000u);
  EXPECT_LE(took, 3000u);
  EXPECT_EQ(host_->consoleLines, std::vector<std::string>{"[Cell On Prompt] Cell On Time (sec) 2, Remaining Time(sec) 2"});
  // The instrument took the cell on at the potential, then the cell off (the hold between them).
  std::vector<int> cell;
  EXPECT_TRUE(WaitUntil([&] {
    cell.clear();
    const auto p = sim_->Packets();
    for (std::size_t k = from; k < p.size(); ++k)
      if (p[k].code == wire::kCellOnAtPotential || p[k].code == wire::kCellOnAtPotentialOff) cell.push_back(p[k].code);
    return cell.size() >= 2;
  }));
  EXPECT_EQ(cell, (std::vector<int>{wire::kCellOnAtPotential, wire::kCellOnAtPotentialOff}));
  EXPECT_FALSE(sim_->ImmediateCellOn());
}

// The iR test on the simulated cell (Ru 100 ohm, Cdl 20 uF/cm2 on 0.0707 cm2: RC 141 us).
TEST_F(SimTest, IrTestMeasuresTheCellsResistanceAndCompensates) {
  Start();
  host_->fakeClock = true;  // the test's pauses pass on the fake clock; the link keeps real time
  CIrComp dlg;
  dlg.m_model = 2360;
  dlg.m_expRangeCode = 6;  // the next run on 1e-6 A/V: Rf 1 Mohm
  dlg.m_testPotential = 0;
  dlg.m_stepAmplitude = 0.05f;
  dlg.m_compLevel = 100;
  dlg.m_overshoot = 2;
  host_->dialogScripts.push_back([](Dialog& d) {
    d.Command(CIrComp::kIdTest);
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  EXPECT_NEAR(dlg.m_resistance, 100.0f, 5.0f);
  EXPECT_NEAR(dlg.m_rcConstant, 141.4f, 141.4f * 0.05f);
  EXPECT_EQ(dlg.m_testDone, 1);
  EXPECT_EQ(dlg.m_compForNextRun, 1);
  // The level search stops where the simulated response overshoots by more than 2 %.
  EXPECT_GE(dlg.m_levelResult, 90.0f);
  EXPECT_LT(dlg.m_levelResult, 100.0f);
  EXPECT_EQ(dlg.m_irRange, 0);
  EXPECT_NEAR(dlg.m_compResistance, dlg.m_levelResult, 2.0f);  // L % of 100 ohm
  EXPECT_NEAR(dlg.m_uncompResistance, dlg.m_resistance - dlg.m_compResistance, 0.01f);
  EXPECT_EQ(dlg.GetText(CIrComp::kIdResistance), platform::Format("%.1f", static_cast<double>(dlg.m_resistance)));
  // The instrument is left without compensation and with the cell off.
  ASSERT_TRUE(WaitUntil([&] {
    auto p = sim_->Packets();
    return !p.empty() && p.back().code == 1;
  }));
  EXPECT_EQ(sim_->IrDacWord(), 0);
  EXPECT_FALSE(sim_->CellSwitchClosed());
}

TEST_F(SimTest, IrTestEndsOnABrokenLink) {
  qevsim::Options opt;
  opt.stallAfterCommand = 44;  // the instrument stops answering in the first capture
  opt.stallAfterBytes = 30;
  Start(opt);
  host_->fakeClock = true;
  CIrComp dlg;
  dlg.m_model = 2360;
  dlg.m_stepAmplitude = 0.05f, dlg.m_compLevel = 100, dlg.m_overshoot = 2;
  host_->dialogScripts.push_back([](Dialog& d) {
    d.Command(CIrComp::kIdTest);
    d.Command(platform::kIdcCancel);
  });
  dlg.DoModal();
  EXPECT_EQ(dlg.m_testDone, 0);
  EXPECT_EQ(host_->LastBoxText(), "Link failed.");
}

TEST_F(SimTest, ClosedLoopControllerTracksSetsAndReads) {
  Start();
  host_->fakeClock = true;
  CCloseLp dlg;
  dlg.m_model = 2360;
  host_->dialogScripts.push_back([](Dialog& d) {
    d.SetText(349, "100");
    d.SetText(350, "50");
    d.SetText(353, "0.5");
    d.Command(CCloseLp::kIdTrack);
    d.SetText(362, "10");
    d.SetText(363, "5");
    d.Command(CCloseLp::kIdSetDacs);
    d.Command(CCloseLp::kIdRead);
    d.SetSel(1377, 15);
    d.SetSel(1378, 7);
    d.Command(CCloseLp::kIdSetRate);
    d.Command(platform::kIdcOk);
  });
  dlg.DoModal();
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  EXPECT_NEAR(dlg.m_reading[0], 2.0f * 8388607 / 8388608, 1e-6);
  EXPECT_NEAR(dlg.m_reading[1], 1.0f, 1e-3);
  EXPECT_NEAR(dlg.m_reading[2], 0.0f, 1e-6);
  ASSERT_TRUE(WaitUntil([&] { return sim_->Packets().size() >= 14; }));
  std::vector<std::vector<std::uint16_t>> w;
  for (const auto& p : sim_->Packets())
    if (p.code == 90) w.push_back(p.words);
  ASSERT_EQ(w.size(), 14u);
  using W = std::vector<std::uint16_t>;
  EXPECT_EQ(w[0], (W{0, 0, 0, 0, 0}));  // the presence query, once
  EXPECT_EQ(w[1], (W{1, 1, 50000, 0, 0}));
  EXPECT_EQ(w[2], (W{2, 1, 25000, 0, 0}));
  EXPECT_EQ(w[3], (W{3, 1, 250, 0, 0}));
  EXPECT_EQ(w[4], (W{10, 0, 250, 0, 0}));
  EXPECT_EQ(w[5], (W{4, 1, 65535, 0, 0}));
  EXPECT_EQ(w[6], (W{5, 1, 32767, 0, 0}));
  EXPECT_EQ(w[8], (W{7, 0, 0, 0, 0}));  // a reading repeats the last value sent
  EXPECT_EQ(w[11], (W{12, 1, 3, 0, 0}));
  EXPECT_EQ(w[12], (W{13, 1, 7, 0, 0}));
  EXPECT_EQ(w[13], (W{14, 1, 0, 0, 0}));
}

TEST_F(SimTest, DacCalibrationWritesReadsAndCommitsOnlyWhenStored) {
  Start();
  host_->fakeClock = true;
  std::fill(g_dacCal, g_dacCal + 8, 1.0f);
  std::fill(g_dacOffset, g_dacOffset + 8, 0.0f);
  {
    CDac35B dlg;
    dlg.m_model = 2360;
    host_->dialogScripts.push_back([](Dialog& d) {
      d.Command(CDac35B::kIdTest9);  // nothing calibrated: error 7, nothing sent
      for (int i = 0; i < 8; ++i) {
        d.SetText(CDac35B::kPlusIds[i], "10.08");
        d.SetText(1557 + i, "-10.08");
        d.SetText(1565 + i, i == 0 ? "-0.0123" : "0");
      }
      d.Command(CDac35B::kIdWrite);
      d.Command(platform::kIdcOk);
    });
    dlg.DoModal();
    ASSERT_EQ(host_->boxes.size(), 2u);
    EXPECT_EQ(host_->boxes[0].spec.text, "DAC calibration data is not stored. Please calibrate and save.");
    EXPECT_EQ(host_->boxes[1].spec.text, "DAC gain and offset coefficients saved successfully.");
    EXPECT_NEAR(g_dacCal[0], 0.99206f, 1e-5);
    EXPECT_FLOAT_EQ(g_dacOffset[0], -0.0123f);
    // The block in the instrument's store: +10 V readings as magnitudes, 0 V about 32768.
    const auto store = sim_->Store();
    auto word = [&](int k) { return store[244 + 2 * k] | store[245 + 2 * k] << 8; };
    EXPECT_EQ(word(0), 33030);  // 10.08 V
    EXPECT_EQ(word(8), 33030);
    EXPECT_EQ(word(16), 32728);  // -0.0123 V
  }
  {
    // Read back into a fresh dialog.
    std::fill(g_dacCal, g_dacCal + 8, 1.0f);
    CDac35B dlg;
    dlg.m_model = 2360;
    host_->boxes.clear();
    host_->dialogScripts.push_back([](Dialog& d) {
      d.Command(CDac35B::kIdRead);
      d.Command(platform::kIdcOk);
    });
    dlg.DoModal();
    EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
    EXPECT_NEAR(dlg.m_plus[0], 10.08f, 0.001f);
    EXPECT_NEAR(g_dacCal[3], 0.99206f, 1e-4);
  }
  std::fill(g_dacCal, g_dacCal + 8, 1.0f);
  std::fill(g_dacOffset, g_dacOffset + 8, 0.0f);
}

TEST_F(SimTest, DacCalibrationReadOfAnEmptyStoreAndAFailedWrite) {
  qevsim::Options opt;
  opt.blankStore = true;
  Start(opt);
  host_->fakeClock = true;
  std::fill(g_dacCal, g_dacCal + 8, 1.0f);
  CDac35B dlg;
  dlg.m_model = 2360;
  host_->dialogScripts.push_back([](Dialog& d) {
    d.SetText(CDac35B::kPlusIds[0], "7");
    d.Command(CDac35B::kIdRead);  // nothing stored: error 7, fields unchanged
    EXPECT_EQ(d.GetText(CDac35B::kPlusIds[0]), "7");
    d.SetText(CDac35B::kPlusIds[0], "10.11");
    d.Command(CDac35B::kIdCalibrate);
    d.Command(platform::kIdcCancel);
  });
  dlg.DoModal();
  ASSERT_EQ(host_->boxes.size(), 2u);
  EXPECT_EQ(host_->boxes[0].spec.text, "DAC calibration data is not stored. Please calibrate and save.");
  EXPECT_EQ(host_->boxes[1].spec.text, "DAC +10V out of range.");
  EXPECT_FLOAT_EQ(g_dacCal[0], 1.0f);
}

TEST(TimedActionNoInstrument, FailedLinkShowsNoPrompt) {
  platform::ScopedHeadlessHost host;
  host->fakeClock = true;  // the link retries wait on the fake clock
  platform::ThePort().Close();
  TimedAction a;
  a.kind = TimedAction::Stir;
  a.seconds = 3;
  EXPECT_EQ(RunTimedAction(a), -1);
  EXPECT_TRUE(host->dialogsOpened.empty());
}

}  // namespace

namespace qevsim {
inline void PrintTo(const Instrument::SwitchWord& s, std::ostream* os) { *os << s.code << " " << s.word; }
}  // namespace qevsim

// The earlier series' immediate cell on (the potential on E1, then the open-circuit switch with
// 1) holds the cell at its potential while the prompt stands; its end leaves the cell off. The
// switch words each panel sends for E1, in order: the 2900 panel electrode 2's switch and the
// galvanostat switch first, the later one the galvanostat and read-out switches; at the end the
// first sends the immediate cell on's end (37), the second cell off.
TEST_F(SimTest, EarlierSeriesCellOnHoldsTheCellWhileItsPromptStands) {
  Start();
  using W = qevsim::Instrument::SwitchWord;
  const struct {
    const char* cls;
    std::vector<W> said;
  } panels[] = {
      {"CCell32",
       {{wire::kSwitch94, 1},
        {wire::kSetGalvanostat, 1},
        {wire::kSetOpenCircuit, 1},
        {wire::kCellOnAtPotentialOff, -1}}},
      {"CCell32B",
       {{wire::kSetGalvanostat, 1}, {wire::kSetEReadout, 1}, {wire::kSetOpenCircuit, 1}, {wire::kCellOff, -1}}},
  };
  for (const auto& [cls, said] : panels) {
    SCOPED_TRACE(cls);
    const std::size_t from = sim_->SwitchLog().size();
    auto made = MakeControlSeriesDialog(cls);
    auto& d = dynamic_cast<CCellSeries&>(*made);
    d.m_cellOnTime = 5, d.m_drops = 1, d.m_dropInterval = 1;
    bool held = false;
    host_->dialogScripts.push_back([&](platform::Dialog& w) {
      w.SetCheck(1016, 1);  // E1 on
      w.Command(CCell::kIdCellOn);
      EXPECT_TRUE(held);
      EXPECT_TRUE(WaitUntil([&] { return !sim_->CellSwitchClosed(); }));
      w.Command(platform::kIdcCancel);
    });
    host_->dialogScripts.push_back([&](platform::Dialog& prompt) {
      held = WaitUntil([&] { return sim_->Held(); });  // the instrument takes the words on its own thread
      prompt.Command(platform::kIdcCancel);
    });
    d.DoModal();
    EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
    const std::vector<W> log = sim_->SwitchLog();
    EXPECT_EQ(std::vector<W>(log.begin() + static_cast<long>(from), log.end()), said);
  }
}
