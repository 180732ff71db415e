// The stepper-motor controller's commands and the two stepper panels, against the
// simulated positioner behind qev-sim over a pseudo-terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "instrument/run.h"
#include "platform/headless/headless_host.h"
#include "platform/serial.h"
#include "service/stepper.h"
#include "sim_fixture.h"
#include "support/control_ids.h"
#include "support/message_table.h"
#include "support/wait.h"

namespace {

// Each panel message's name against its number and text, typed from the message table.
TEST(StepperMessages, EveryNameStandsForItsNumberAndText) {
  const std::initializer_list<MessageRow> kRows = {
      {CStepper::kMsgLinkFailed, 1, "Link failed."},
      {CStepper::kMsgNoPosition, 2, "No position data is available. Please reset the motor."},
      {CStepper::kMsgGainRange, 3, "Gain should not be greater than 1.1 or smaller than 0.9."},
      {CStepper::kMsgOffsetRange, 4, "Offset should not be grater than 0.1V."},
      {CStepper::kMsgNoCalibration, 5, "No DAC calibration data is stored."},
      {CStepper::kMsgBaud115200, 6, "Can not change baud rate to 115200."},
      {CStepper::kMsgBaud19200, 7, "Can not change baud rate to 19200."},
      {CStepper::kMsgPortInUse, 8, "Can not open the specified com port. It may be in use."},
      {CStepper::kMsgMotorMoving, 9, "Motor is moving, execution of command is prohibited."},
      {CStepper::kMsgController, 14,
       "Improper communication with the motor controller, please check if the motor controller is on."},
      {CStepper::kMsgAdjustingFactor, 15, "Improper adjusting factor."},
  };
  ExpectMessageTable(kRows, [](int code) { return CStepper::StepperErrorText(code); });
}

// The motion status boxes by the runner's limit names; a limit reply byte is shown as it comes.
TEST(StepperMessages, MotionStatusNamesStandForTheirNumbersAndTexts) {
  platform::ScopedHeadlessHost host;
  CStepper p;
  ExpectMessageTable({{kLimitForward, 1, "Forward limit hit."},
                      {kLimitReverse, 2, "Reverse limit hit."},
                      {kLimitZero, 3, "Zero position reached."}},
                     [&](int code) {
                       host->boxes.clear();
                       p.ShowMotionStatus(code);
                       return host->boxes.size() == 1 ? host->boxes.front().spec.text : std::string("(no single box)");
                     });
  EXPECT_EQ(stepper::kForwardLimit, kLimitForward);
  EXPECT_EQ(stepper::kReverseLimit, kLimitReverse);
}

// Each calibration aid button's name against its control id and the caption it carries
// on both panels (the DAC 7/8 value buttons' captions differ by panel).
TEST(StepperMessages, AidButtonsStandForTheirIdsAndCaptions) {
  struct Row {
    int name, id;
    const char *caption85, *caption56;
  };
  const Row kRows[] = {
      {CStepper::kIdDac78High, 1543, "3.75V", "4.4V"},
      {CStepper::kIdDac78Low, 1537, "1.75V", "1.4V"},
      {CStepper::kIdDac78Offset, 1544, "3.75/1.75", "4.4/1.4"},
      {CStepper::kIdDac78Alternate, 1547, "6.75V or 1.75V", "4.4V or 1.4V"},
      {CStepper::kIdWriteGain78, 1545, "Write Gain", "Write Gain"},
      {CStepper::kIdWriteOffset78, 1546, "Write Offset", "Write Offset"},
      {CStepper::kIdDac16High, 1548, "4.5V", "4.25V"},
      {CStepper::kIdDac16Low, 1549, "0.5V", "1.55V"},
      {CStepper::kIdDac16Mid, 1555, "2.5V", "2.9V"},
      {CStepper::kIdDac16MidAmp, 1558, "2.5V", "2.9V"},
      {CStepper::kIdWriteGain16, 1556, "Write Gain", "Write Gain"},
      {CStepper::kIdWriteOffset16, 1557, "Write Offset", "Write Offset"},
      {CStepper::kIdAdjustOffset16, 1565, "Adjust Offset", "Adjust Offset"},
  };
  CStepper p85;
  CStepper2 p56;
  auto captionOf = [](const CStepper& p, int id) {
    for (const platform::TableRow& row : p.Def().rows)
      if (row.kind == platform::TableRow::Kind::Button && row.id == id) return row.caption;
    return std::string("(none)");
  };
  for (const Row& r : kRows) {
    EXPECT_EQ(r.name, r.id) << r.caption85;
    EXPECT_EQ(captionOf(p85, r.name), r.caption85) << r.id;
    EXPECT_EQ(captionOf(p56, r.name), r.caption56) << r.id;
  }
}

// The panel's other named controls against their rows: buttons by caption, the motor type's
// radio group and the first DAC gain by their row.
TEST(StepperMessages, ControlNamesStandForTheirRows) {
  ExpectRowIds(CStepper().Def(), {{CStepper::kIdSetDacs, 459, "Se&t"},
                                  {CStepper::kIdReadCalibration, 1510, "Read"},
                                  {CStepper::kIdWriteCalibration, 1511, "Write"},
                                  {CStepper::kIdGenerate, 1465, "Generate"},
                                  {CStepper::kIdHome, 1348, "Home"},
                                  {CStepper::kIdMove, 1025, "Move"},
                                  {CStepper::kIdReadPosition, 380, "Read"},
                                  {CStepper::kIdStop, 1376, "Stop"},
                                  {CStepper::kIdCycleStop, 1601, "Stop"},
                                  {CStepper::kIdCycle, 1600, "Cycle"},
                                  {CStepper::kIdMotorType, 212, ""},
                                  {CStepper::kIdGainFirst, 1501, "Gain 1:"}});
}

// The wire encodings of the controller's words.
TEST(StepperWords, Encodings) {
  using namespace stepper;
  for (auto [v, w] : {std::pair{0.0f, 0u}, {2.5f, 32767u}, {4.7f, 61602u}, {5.0f, 65535u}}) EXPECT_EQ(DacWord(v), w) << v;
  for (auto [v, w] : {std::pair{0.1f, 1310u}, {0.0f, 0u}, {-0.05f, 64880u}, {-0.1f, 64225u}}) EXPECT_EQ(OffsetWord(v), w) << v;
  EXPECT_FLOAT_EQ(OffsetOfWord(32768), 2.5f);
  EXPECT_NEAR(OffsetOfWord(32769), -2.49992f, 1e-5f);
  struct T {
    float hz;
    std::uint32_t mode, reload, divider;
  } timers[] = {{10000, 0, 55536, 0}, {1526, 0, 6, 0},    {1525, 1, 60072, 0}, {150, 1, 9981, 0},
                {127, 2, 4967, 13},   {100, 2, 3036, 16}, {1, 2, 6, 1526}};
  for (const T& t : timers) {
    const StepTimer s = StepTimerFor(1.0f / t.hz, 0);
    EXPECT_EQ(s.mode, t.mode) << t.hz;
    EXPECT_EQ(s.reload, t.reload) << t.hz;
    EXPECT_EQ(s.divider, t.divider) << t.hz;
  }
  EXPECT_EQ(StepTimerFor(1e-4f, 13).divider, 13u);  // modes 0 and 1 keep the divider
  // Supply words of the two panels; the largest sine peak held at 65535, not wrapped to 0.
  const double add = static_cast<double>(0.001f);
  EXPECT_EQ(TableWord(3.375f, add), 44236u);
  EXPECT_EQ(TableWord(1.75f, add), 22937u);
  EXPECT_EQ(TableWord(2.2f, add), 28835u);
  EXPECT_EQ(TableWord(1.4f, add), 18350u);
  EXPECT_EQ(TableWord(5.0f), 65535u);
  EXPECT_DOUBLE_EQ(PositionUm(32768, 65535, 16000, 0), -16.0);
  EXPECT_DOUBLE_EQ(PositionUm(32770, 0, 16000, 0), 0.001);
  EXPECT_DOUBLE_EQ(PositionUm(32768, 2, 16000, 2), 16.0);
}

class StepperPanel : public SimTest {
 protected:
  void SetUp() override {
    g_stageStepMode = 0;
    g_stageNmPerPeriod = 16000;
    g_fastComSpeed = 0;
  }
  void TearDown() override {
    host_->onPump = nullptr;
    g_stageStepMode = 0;
    SimTest::TearDown();
  }
  std::string Last() { return host_->LastBoxText(); }
  static void Press(CStepper& p, int id) { p.Command(id); }
};

// Home finds the reverse limit (the zero position); moves at a speed and by increment go
// their signed way; the position reads back in um; before any home there is none.
TEST_F(StepperPanel, HomeMoveAndPosition) {
  Start({50.0});
  CStepper p;
  p.Open();
  Press(p, 380);
  EXPECT_EQ(Last(), "No position data is available. Please reset the motor.");
  Press(p, 1348);
  EXPECT_EQ(Last(), "Zero position reached.");
  auto position = [&] {
    Press(p, 380);
    const std::string t = Last();
    const auto at = t.find("Position (um) = ");
    return at == std::string::npos ? -1e9 : std::stod(t.substr(at + 16));
  };
  EXPECT_DOUBLE_EQ(position(), 0.0);
  p.SetText(1019, "800");
  Press(p, 1025);
  EXPECT_NEAR(position(), 800.0, 0.01);
  p.SetText(1019, "-300");
  Press(p, 1025);
  EXPECT_NEAR(position(), 500.0, 0.01);
  // By increment: 0.02 um steps at 10 kHz.
  p.CheckRadio(201, 0);
  p.SetText(1019, "100");
  Press(p, 1025);
  EXPECT_NEAR(position(), 600.0, 0.01);
  p.SetText(1019, "-700");
  Press(p, 1025);
  EXPECT_EQ(Last(), "Reverse limit hit.");
  const qevsim::Positioner s = sim_->PositionerState();
  ASSERT_EQ(s.lastTravel.size(), 5u);
  // Counts of 1 nm from single-precision micrometres.
  const double travel[5] = {-29000e3, 800e3, -300e3, 100e3, -700e3};
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(s.lastTravel[static_cast<std::size_t>(k)], travel[k], 5) << k;
}

// A stop during a move sends the escape byte and ends the wait; any other command
// meanwhile is refused while the move goes on.
TEST_F(StepperPanel, BusyAndStop) {
  Start({1.0});
  CStepper p;
  p.Open();
  p.SetText(1019, "20000");
  p.SetText(1464, "1000");
  int pumps = 0;
  host_->onPump = [&] {
    if (++pumps == 5) Press(p, 459);  // Set DACs while moving
    if (pumps == 10) Press(p, 1376);
  };
  Press(p, 1025);
  EXPECT_EQ(host_->boxes.front().spec.text, "Motor is moving, execution of command is prohibited.");
  EXPECT_EQ(p.m_busy, 0);
  EXPECT_TRUE(WaitUntil([&] {
    const auto control = sim_->ControlBytes();
    return std::find(control.begin(), control.end(), wire::kStopByte) != control.end();
  }));
  EXPECT_TRUE(sim_->PositionerState().dacs.empty());
}

// A speed out of its range stops the command with the range prompt; the motor is not moved.
TEST_F(StepperPanel, ASpeedOutOfRangeIsRefusedWithItsPrompt) {
  Start({50.0});
  const struct {
    const char *speed, *cycleSpeed, *prompt;
  } cases[] = {{"1e9", "200", "Enter a number between 1 and "}, {"1000", "199", "Enter a number between 200 and "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    CStepper p;
    p.Open();
    p.SetText(1019, "100");
    p.SetText(1464, c.speed);
    p.SetText(1602, c.cycleSpeed);
    host_->boxes.clear();
    Press(p, CStepper::kIdMove);
    ASSERT_EQ(host_->boxes.size(), 1u);
    EXPECT_NE(Last().find(c.prompt), std::string::npos) << Last();
  }
  EXPECT_TRUE(sim_->PositionerState().lastTravel.empty());
}

// What the controller still sends after the escape byte is read off with it: the position
// read next is the position.
TEST_F(StepperPanel, StopReadsOffWhatCrossedTheEscapeByte) {
  qevsim::Options opt{1.0};
  opt.afterStop = kCrossedReply;
  Start(opt);
  CStepper p;
  p.Open();
  Press(p, 380);
  const std::string before = Last();
  p.SetText(1019, "20000");
  p.SetText(1464, "1000");
  int pumps = 0;
  host_->onPump = [&] {
    if (++pumps == 10) Press(p, 1376);
    if (pumps > 10) AwaitAfterStop();
  };
  Press(p, 1025);
  host_->onPump = nullptr;
  AwaitAfterStop();
  EXPECT_EQ(platform::ThePort().QueuedBytes(), 0);
  Press(p, 380);
  EXPECT_EQ(Last(), before);
}

// Calibration: nothing stored reads as error 5 (and the next exchange still works); a
// written block reads back as written; a gain out of its band sends nothing.
TEST_F(StepperPanel, CalibrationWriteAndRead) {
  Start({50.0});
  CStepper p;
  p.Open();
  Press(p, 1510);
  EXPECT_EQ(Last(), "No DAC calibration data is stored.");
  p.SetText(1502, "1.05");
  p.SetText(352, "-0.05");
  Press(p, 1511);
  EXPECT_EQ(Last(), "DAC gain and offset coefficients saved successfully.");
  const auto cal = sim_->PositionerState().calibration;
  ASSERT_EQ(cal.size(), 24u);
  EXPECT_EQ(cal[3], 34406);  // gain 2
  EXPECT_EQ(cal[7], 64880);  // offset 3
  EXPECT_EQ(cal[2], 32768);  // third coefficient 1.0
  p.SetText(1502, "1");
  p.SetText(352, "0");
  Press(p, 1510);
  EXPECT_EQ(p.GetText(1502), "1.049988");
  EXPECT_EQ(p.GetText(352), "-0.05005");
  const std::size_t packets = sim_->Packets().size();
  p.SetText(1505, "1.2");
  Press(p, 1511);
  EXPECT_EQ(Last(), "Gain should not be greater than 1.1 or smaller than 0.9.");
  EXPECT_EQ(sim_->Packets().size(), packets);
}

// The waveform table: N words and the two supply words at 115200 baud, the port back
// at 19200 after; the 5.6 V panel checks the adjusting factor first.
TEST_F(StepperPanel, WaveformTableAndBaudSwitch) {
  Start({50.0});
  {
    CStepper p;
    p.Open();
    p.SetText(154, "5.0");
    Press(p, 1465);
    EXPECT_EQ(Last(), "Waveform table generated successfully.");
    const auto t = sim_->PositionerState().table;
    ASSERT_EQ(t.size(), 16002u);
    EXPECT_EQ(t[0], 32768);
    EXPECT_EQ(t[4000], 65535);  // the sine's top, held in 16 bits
    EXPECT_EQ(t[12000], 0);
    EXPECT_EQ(t[16000], 44236);
    EXPECT_EQ(t[16001], 22937);
    EXPECT_EQ(platform::ThePort().Baud(), 19200);
  }
  {
    CStepper2 p;
    p.Open();
    EXPECT_EQ(p.Caption(), "5.6V Stepper Motor Control");
    const std::size_t packets = sim_->Packets().size();
    Press(p, 1465);
    EXPECT_EQ(Last(), "Improper adjusting factor.");
    EXPECT_EQ(sim_->Packets().size(), packets);
    EXPECT_EQ(platform::ThePort().Baud(), 19200);
    p.SetText(1463, "0.014");
    g_fastComSpeed = 1;
    ASSERT_TRUE(platform::ThePort().Configure(115200));
    Press(p, 1465);
    EXPECT_EQ(Last(), "Waveform table generated successfully.");
    EXPECT_EQ(platform::ThePort().Baud(), 115200);  // the fast setting: untouched
    const auto t = sim_->PositionerState().table;
    ASSERT_EQ(t.size(), 16002u);
    EXPECT_EQ(t[16000], 28835);
    EXPECT_EQ(t[16001], 18350);
  }
}

// DAC outputs; the motor type buttons; the cycle's strokes, and a controller that
// answers 33 to the first move ends the cycle there.
TEST_F(StepperPanel, DacsMotorTypeAndCycle) {
  Start({200.0});
  CStepper p;
  p.Open();
  p.SetText(1493, "4.7");
  Press(p, 459);
  ASSERT_TRUE(host_->boxes.empty()) << Last();
  ASSERT_TRUE(WaitUntil([&] { return !sim_->PositionerState().dacs.empty(); }));  // no reply: the packet may be on its way
  const auto dacs = sim_->PositionerState().dacs;
  ASSERT_EQ(dacs.size(), 8u);
  EXPECT_EQ(dacs[0], 61602);
  EXPECT_EQ(dacs[6], stepper::DacWord(3.375f));
  p.SetText(1019, "123");
  p.CheckRadio(212, 1);
  Press(p, 213);
  EXPECT_EQ(g_stageStepMode, 1);
  EXPECT_EQ(p.GetText(1019), "500");
  Press(p, 212);
  p.SetText(465, "4");
  Press(p, 1600);
  EXPECT_EQ(Last(), "Cycle ends.");
  const auto travel = sim_->PositionerState().lastTravel;
  ASSERT_EQ(travel.size(), 12u);
  const double expect[4] = {-50000e3, 48000e3, -46000e3, 46000e3};
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(travel[static_cast<std::size_t>(k)], expect[k / 3], 1) << k;
}

TEST_F(StepperPanel, ControllerOffEndsTheCycle) {
  qevsim::Options opt;
  opt.speed = 50;
  opt.positionerOff = true;
  Start(opt);
  CStepper p;
  p.Open();
  Press(p, 1600);
  EXPECT_EQ(Last(), "Cycle ends.");
  EXPECT_EQ(sim_->PositionerState().moves, 1);
  Press(p, 1025);
  EXPECT_EQ(Last(), "Improper communication with the motor controller, please check if the motor controller is on.");
}

}  // namespace
