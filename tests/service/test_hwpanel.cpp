// The "Hardware Test" panel: its conversions, and its handlers against the simulated
// instrument over a pseudo-terminal (the DACs, readings, model search, CC test with its
// Stop, trims and their store, the channel-2 test, the closed-loop outputs and the
// stepper panels it opens).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/settings.h"
#include "instrument/run.h"
#include "instrument/wire.h"
#include "service/selftest.h"
#include "service/test32d.h"
#include "sim_fixture.h"
#include "support/control_ids.h"
#include "support/message_table.h"

namespace {

// Each panel message's name against its number and text, typed from the message table; a
// failed store write is followed by an empty box.
TEST(HardwarePanelWords, EveryMessageNameStandsForItsNumberAndText) {
  const std::initializer_list<MessageRow> kRows = {
      {CTest32D::kMsgLinkFailed, 1, "Link failed."},
      {CTest32D::kMsgInvalidModel, 2, "Not a valid model."},
      {CTest32D::kMsgAmpBooster, 3, "Turn off and disconnect Amp Booster before hardware test."},
      {CTest32D::kMsgInterfaceAdapter, 4, "Turn off and disconnect L/L Interface adapter before hardware test."},
      {CTest32D::kMsgStoreFailed, 8, ""},
      {CTest32D::kMsgNoClosedLoop, 39, "Closed loop controller does not exist."},
  };
  ExpectMessageTable(kRows, [](int code) { return CTest32D::TestErrorText(code); });
}

// The panel's controls that its code names, against the panel's rows.
TEST(HardwarePanelWords, ControlNamesStandForTheirRows) {
  ExpectRowIds(CTest32D().Def(), {{CTest32D::kIdModel, 476, "Model"},
                                  {CTest32D::kIdSens1, 321, "Sens"},
                                  {CTest32D::kIdCellMode, 201, ""},
                                  {CTest32D::kIdI1, 449, "i 1"},
                                  {CTest32D::kIdI2, 450, "i 2"},
                                  {CTest32D::kIdRef, 484, "REF"},
                                  {CTest32D::kIdExt, 1512, "EXT"},
                                  {CTest32D::kIdSelfTest, 463, "Self Test"}});
}

TEST(HardwarePanelWords, SineTrimsAndModels) {
  struct Sine {
    float amp, freq;
    std::int32_t words[7];
  } sines[] = {
      {0.05f, 1000, {0, 0, 1, 5368, 0, 2047, 0}},
      {0.5f, 100, {0, 0, 10, 5368, 0, 2047, 1}},
      {0.5f, 0.01f, {56, 1, 250, 2684, 0, 2047, 1}},
      {1.0f, 250000, {0, 0, 1, 15073, 81, 4095, 1}},
  };
  for (const Sine& s : sines) {
    SCOPED_TRACE(s.freq);
    std::int32_t w[7];
    CTest32D::SineWords(s.amp, s.freq, w);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(w[k], s.words[k]) << k;
  }
  EXPECT_EQ(CTest32D::OffsetTrim(0.001f), 230);  // -26 as its byte
  EXPECT_EQ(CTest32D::OffsetTrim(-0.00488f), 127);
  EXPECT_EQ(CTest32D::OffsetTrim(0.00488f), 129);  // -127
  EXPECT_EQ(CTest32D::GainTrim(10.001f), 58);      // -6
  EXPECT_EQ(CTest32D::GainTrim(9.9906f), 31);
  const auto& list = CTest32D::ModelSearchList();
  EXPECT_EQ(list.back(), 0);
  EXPECT_EQ(list[0], 600);
  EXPECT_EQ(list[10], 610);
  EXPECT_TRUE(CTest32D::HasSecondChannel(760));
  EXPECT_FALSE(CTest32D::HasSecondChannel(2360));
  EXPECT_TRUE(CTest32D::HasGalvanostat(2360));
  EXPECT_FALSE(CTest32D::HasGalvanostat(600));
}

class HardwarePanel : public SimTest {
 protected:
  void SetUp() override {
    for (int k = 0; k < 4; ++k) g_adcOffset[k] = 0, g_adcScale[k] = 1;
    g_rdeCalibration = 1.0f;
  }
  void TearDown() override {
    host_->onPump = nullptr;
    SimTest::TearDown();
  }
  void StartSim(int failStage = 0, int model = 0) {
    qevsim::Options opt{200.0};
    opt.noise = 0;
    opt.failStage = failStage;
    opt.model = model;
    Start(opt);
  }
  // Every packet sent so far has been taken once a later question is answered (the
  // accessory query, 63).
  void Sync() {
    CTest32D q;
    ASSERT_GE(q.QueryAccessory(), 1);
  }
  // The words of the last packet of a code (empty when none came).
  std::vector<int> LastWords(int code) {
    Sync();
    const auto packets = sim_->Packets();
    for (auto p = packets.rbegin(); p != packets.rend(); ++p)
      if (p->code == code) return std::vector<int>(p->words.begin(), p->words.end());
    return {};
  }
  int Count(int code) {
    Sync();
    const auto packets = sim_->Packets();
    return static_cast<int>(std::count_if(packets.begin(), packets.end(), [&](const qevsim::Packet& p) { return p.code == code; }));
  }
  std::vector<std::string> Boxes() {
    std::vector<std::string> v;
    for (const auto& b : host_->boxes) v.push_back(b.spec.caption + ": " + b.spec.text);
    return v;
  }
};

// Opening the panel fills the channel-1 list and reads the reference scale; Set of DACs
// sends the E1 range, E1 and the auxiliary DACs from the fields; Read shows the readings
// in volts, or raw in hexadecimal.
TEST_F(HardwarePanel, DacsAndReadings) {
  StartSim();
  CTest32D p;
  p.m_model = 2360;
  p.Open();
  ASSERT_EQ(p.ItemCount(321), 10);
  EXPECT_EQ(p.ItemText(321, 9), "1.e-009");
  EXPECT_EQ(p.GetSel(321), 3);
  EXPECT_EQ(p.GetText(1683), "5");
  p.SetText(531, "1");
  p.SetText(1395, "9");
  p.SetText(1397, "0");
  p.SetSel(1523, 1);
  p.Command(459);
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  EXPECT_EQ(LastWords(74), std::vector<int>{1});
  EXPECT_EQ(LastWords(3), std::vector<int>{42768});
  EXPECT_EQ(LastWords(4), std::vector<int>{61521});
  EXPECT_EQ(LastWords(84), std::vector<int>{32768});
  EXPECT_EQ(LastWords(57), std::vector<int>{0});
  // A field out of its range stops the handler at the exchange.
  const int dacs = Count(3);
  p.SetText(1396, "11");
  p.Command(459);
  EXPECT_EQ(Count(3), dacs);
  EXPECT_EQ(host_->LastBoxText(), "iR C: Enter a number between 0 and 10.");
  p.SetText(1396, "0");

  host_->boxes.clear();
  p.Command(460);
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  const std::string i1 = p.GetText(449), ref = p.GetText(484);
  ASSERT_FALSE(i1.empty());
  EXPECT_EQ(i1.back(), 'V');
  EXPECT_TRUE(p.GetText(450).empty());  // no channel 2 on this model
  EXPECT_EQ(LastWords(10), std::vector<int>{0});
  p.SetCheck(1323, 0);
  p.Command(460);
  EXPECT_EQ(LastWords(7), (std::vector<int>{4, 1}));
  const std::string raw = p.GetText(1512);
  ASSERT_FALSE(raw.empty());
  EXPECT_EQ(raw.back(), 'H');
  EXPECT_EQ(raw, "8000H");  // the external input at 0 V: mid-scale
}

// The filters, both sensitivities, the E gains, the cell, the sine generator and the
// monostable each send their command; Sens 2 sends nothing for a model without channel 2.
TEST_F(HardwarePanel, SettingButtonsSendTheirCommands) {
  StartSim();
  CTest32D p;
  p.m_model = 2360;
  p.Open();
  p.SetSel(1522, 2), p.SetSel(1425, 3), p.SetSel(1426, 4);
  p.Command(1319);
  EXPECT_EQ(LastWords(6), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(Count(126), 0);  // no second channel
  p.SetSel(321, 6), p.SetSel(1524, 1);
  p.Command(464);
  EXPECT_EQ(LastWords(0), std::vector<int>{6});
  EXPECT_EQ(LastWords(8), (std::vector<int>{0, 1, 0}));
  p.Command(465);
  EXPECT_EQ(Count(121), 0);
  p.SetSel(1532, 1);
  p.Command(466);
  EXPECT_EQ(LastWords(123), (std::vector<int>{0, 0, 1}));
  p.CheckRadio(201, 2);
  p.Command(1315);
  EXPECT_EQ(Count(40), 1);
  p.CheckRadio(201, 0);
  p.Command(1315);
  EXPECT_EQ(Count(41), 1);
  p.SetText(154, "0.05");
  p.SetText(157, "1000");
  p.Command(1393);
  EXPECT_EQ(LastWords(98), (std::vector<int>{0, 0, 1, 5368, 0, 2047, 0}));
  p.Command(1682);
  EXPECT_EQ(Count(115), 1);
  p.Command(330);
  p.Command(331);
  EXPECT_EQ(Count(2), 1);
  EXPECT_EQ(Count(1), 1);
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();

  // A model with channel 2: its filters and range go out too.
  p.SetText(476, "760");
  p.Command(476, platform::Dialog::Notify::Change);
  EXPECT_EQ(p.m_secondChannel, 1);
  EXPECT_EQ(g_adcOffset[0], 0.0f);
  p.SetSel(1428, 0);
  p.Command(1319);
  EXPECT_EQ(LastWords(126), (std::vector<int>{0, 1}));  // the list lacks "None": code 1
  p.SetSel(510, 4), p.SetSel(1529, 1);
  p.Command(465);
  EXPECT_EQ(LastWords(121), std::vector<int>{4});
  EXPECT_EQ(LastWords(122), (std::vector<int>{0, 0, 1}));
}

// Find Model: with Scan Model off a silent model gives one "Link failed." and no search;
// with it on the list is tried until the instrument answers, then its identification shows.
TEST_F(HardwarePanel, FindModelSearchesTheList) {
  StartSim(0, 610);
  CTest32D p;
  p.m_model = 2360;
  p.Open();
  const size_t checks = sim_->IdBytes().size();
  p.Command(1065);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Error: Link failed."});
  EXPECT_EQ(sim_->IdBytes().size(), checks + 1);
  host_->boxes.clear();
  p.SetCheck(1694, 1);
  p.Command(1065);
  ASSERT_EQ(host_->boxes.size(), 1u) << host_->LastBoxText();
  EXPECT_EQ(host_->boxes[0].spec.caption, "Inform");
  EXPECT_EQ(host_->boxes[0].spec.text.rfind("Model No.: 610 \nSerial No.: ", 0), 0u) << host_->boxes[0].spec.text;
  EXPECT_NE(host_->boxes[0].spec.text.find("\nRevised Date: 06/15/2025\nCheck Code:  "), std::string::npos)
      << host_->boxes[0].spec.text;
  EXPECT_EQ(p.m_model, 610);
  EXPECT_EQ(p.GetText(476), "610");
}

// The CC test waits for its reading while the window stays alive: the guarded buttons do
// nothing meanwhile, Stop sends the stop byte and ends it.
TEST_F(HardwarePanel, CcTestStopsOnStop) {
  StartSim();
  CTest32D p;
  p.m_model = 2360;
  p.Open();
  p.SetText(1367, "1000");
  int pumps = 0;
  const int rangesBefore = Count(74);
  host_->onPump = [&] {
    ++pumps;
    if (pumps == 5) p.Command(459);  // Set of DACs while the test runs: nothing
    if (pumps == 10) p.Command(1368);
  };
  p.Command(1365);
  host_->onPump = nullptr;
  EXPECT_EQ(Count(74), rangesBefore);
  EXPECT_EQ(Count(103), 1);
  const auto control = sim_->ControlBytes();
  EXPECT_NE(std::find(control.begin(), control.end(), wire::kStopByte), control.end());
  EXPECT_EQ(p.m_busy, 0);
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  // A short test ends by itself.
  p.SetText(1367, "0.005");
  p.Command(1365);
  EXPECT_EQ(Count(103), 2);
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
}

// What the instrument still sends after the stop byte is read off with it: the next exchange
// reads its own reply.
TEST_F(HardwarePanel, CcTestStopReadsOffWhatCrossedTheStop) {
  qevsim::Options opt{200.0};
  opt.noise = 0;
  opt.afterStop = kCrossedReply;
  Start(opt);
  CTest32D q;
  const std::int32_t accessory = q.QueryAccessory();
  CTest32D p;
  p.m_model = 2360;
  p.Open();
  p.SetText(1367, "1000");
  int pumps = 0;
  host_->onPump = [&] {
    if (++pumps == 10) p.Command(1368);
    if (pumps > 10) AwaitAfterStop();
  };
  p.Command(1365);
  host_->onPump = nullptr;
  AwaitAfterStop();
  EXPECT_EQ(platform::ThePort().QueuedBytes(), 0);
  EXPECT_EQ(q.QueryAccessory(), accessory);
  EXPECT_EQ(p.m_busy, 0);
}

// The trims of the auxiliary DACs; Adjust FS of the last DAC stores the eight trims and the
// reference scale behind the write unlock, and they read back.
TEST_F(HardwarePanel, TrimsAndTheirStore) {
  StartSim();
  CTest32D p;
  p.m_model = 2360;
  p.Open();
  p.CheckRadio(204, 1);
  p.SetText(1670, "0.001");
  p.Command(1565);
  EXPECT_EQ(LastWords(113), (std::vector<int>{1, 1, 230}));
  p.Command(1674);
  EXPECT_EQ(LastWords(113), (std::vector<int>{1, 0, 32768}));
  p.SetText(1683, "5.005");
  p.Command(1675);
  EXPECT_EQ(LastWords(113), (std::vector<int>{1, 2, 64683}));
  p.CheckRadio(204, 3);
  p.SetText(1676, "10.001");
  p.Command(1677);
  EXPECT_EQ(LastWords(113), (std::vector<int>{3, 3, 58}));
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->LastBoxText(), "ADC offset check and save successful");
  const auto store = sim_->Store();
  EXPECT_EQ(std::vector<int>(store.begin() + wire::kStoreDacTrims, store.begin() + wire::kStoreDacTrims + 8),
            (std::vector<int>{0, 0, 230, 0, 0, 0, 0, 58}));
  // The reference scale 5.005 / 5 reads back.
  g_rdeCalibration = 1.0f;
  p.ReadReferenceScale();
  EXPECT_NEAR(g_rdeCalibration, 1.001f, 1e-6f);
}

// The channel-2 test on the 1 kohm dummy cell: it asks first, passes on a good channel,
// names the step that fails, and does nothing for a model without channel 2.
TEST_F(HardwarePanel, ChannelTwoTest) {
  for (int failStage : {0, 12}) {
    SCOPED_TRACE(failStage);
    StartSim(failStage);
    CTest32D p;
    p.m_model = 760;
    p.SetModelFlags();
    host_->boxAnswers.push_back(platform::kIdCancel);
    p.Command(1548);
    EXPECT_EQ(Count(121), 0);
    host_->boxes.clear();
    p.Command(1548);
    const auto boxes = Boxes();
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rfind("Info: 2nd channel sensitivity and gain test.", 0), 0u);
    if (failStage == 0) {
      EXPECT_EQ(boxes.size(), 2u) << boxes.back();
      EXPECT_EQ(boxes.back(), "CH 2 Test: Channel 2 sens and gain test successful.");
    } else {
      ASSERT_EQ(boxes.size(), 2u) << boxes.back();
      EXPECT_EQ(boxes.back().rfind("Sens Rf=1K: 2V: A1=", 0), 0u) << boxes.back();
      EXPECT_NE(boxes.back().find("s=1.150"), std::string::npos) << boxes.back();
    }
    EXPECT_EQ(LastWords(10), std::vector<int>{0});
    EXPECT_EQ(LastWords(94), std::vector<int>{1});
    TearDown();
    quit_ = false;
  }
  StartSim();
  host_->boxes.clear();
  CTest32D p;
  p.m_model = 2360;
  p.SetModelFlags();
  p.Command(1548);
  EXPECT_TRUE(host_->boxes.empty());
  Sync();
  for (const auto& packet : sim_->Packets()) EXPECT_EQ(packet.code, 63);  // only the test's own query
}

// The closed-loop outputs after the presence query (U is not sent); the closed-loop panel
// and the two stepper panels open with the panel's model.
TEST_F(HardwarePanel, ClosedLoopAndThePanelsItOpens) {
  StartSim();
  CTest32D p;
  p.m_model = 2360;
  p.Open();
  p.SetText(362, "10"), p.SetText(363, "5"), p.SetText(364, "0"), p.SetText(365, "7");
  p.Command(462);
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  EXPECT_EQ(Count(90), 4);
  EXPECT_EQ(LastWords(90), (std::vector<int>{6, 1, 0, 0, 0}));
  p.Command(462);
  EXPECT_EQ(Count(90), 7);  // the controller is known: no second query

  auto keep = CTest32D::s_closedLoopPanel;
  int opened = 0;
  CTest32D::s_closedLoopPanel = [&](std::int32_t model) { opened = model; };
  p.Command(1374);
  EXPECT_EQ(opened, 2360);
  CTest32D::s_closedLoopPanel = keep;

  std::vector<std::string> captions;
  for (int k = 0; k < 2; ++k)
    host_->dialogScripts.push_back([&](platform::Dialog& d) { captions.push_back(d.Caption()); });
  p.Command(1334);
  p.Command(1335);
  EXPECT_EQ(captions, (std::vector<std::string>{"8.5V Stepper Motor Control", "5.6V Stepper Motor Control"}));
}

// Self Test runs the test with the detailed report; with Diagnose checked each
// intermediate result is shown on the way.
TEST_F(HardwarePanel, SelfTestButtonGivesTheDetailedReport) {
  StartSim();
  CTest32D p;
  p.m_model = 2360;
  p.Open();
  std::string text;
  host_->dialogScripts.push_back([&](platform::Dialog& d) { text = d.GetText(kIdSelfTestText); });
  p.SetCheck(1408, 1);
  p.Command(463);
  EXPECT_NE(text.find("Channel 1 Sensitivity Scale:"), std::string::npos) << text;
  EXPECT_NE(text.find("Galvanostat test OK."), std::string::npos) << text;
  EXPECT_EQ(p.FocusId(), 463);
  std::vector<std::string> titles;
  for (const auto& b : host_->boxes) titles.push_back(b.spec.caption);
  const std::vector<std::string> expected = {
      "i Offset",    "i Offset",     "i Offset",    "i Offset",   "i Offset",    "i Offset",   "E Offset",
      "Sens Rf=1M",  "Sens Rf=100K", "Sens Rf=10K", "Sens Rf=1K", "Sens Rf=100", "Sens Rf=10", "Gain 0",
      "Gain 1",      "Gain 2",       "Galvanostat"};
  EXPECT_EQ(titles, expected);
  ASSERT_EQ(host_->boxes.size(), expected.size());
  EXPECT_EQ(host_->boxes[10].spec.text.rfind("2V: A1=", 0), 0u) << host_->boxes[10].spec.text;
  EXPECT_NE(host_->boxes[10].spec.text.find("s=1.000"), std::string::npos) << host_->boxes[10].spec.text;
}

}  // namespace
