// The Zaber stage test panel: instructions built in the stages' binary form, relayed
// under command 73 to the simulated stages, and their replies.
#include <gtest/gtest.h>

#include "service/zaber.h"
#include "sim_fixture.h"
#include "support/control_ids.h"
#include "support/message_table.h"

namespace {

// The instruction bytes of the commands, with their units and the data limits.
// The panel's command list, entry by entry, against the stages' command numbers.
TEST(ZaberInstruction, CommandListStandsForTheStagesNumbers) {
  const int kNumbers[20] = {0, 1, 2, 20, 21, 22, 23, 36, 40, 41, 42, 43, 44, 45, 48, 50, 51, 52, 53, 60};
  for (int k = 0; k < 20; ++k) EXPECT_EQ(zaber::kCommandOfEntry[static_cast<std::size_t>(k)], kNumbers[k]) << k;
  EXPECT_EQ(zaber::kMoveAbsolute, 20);
  EXPECT_EQ(zaber::kReturnPosition, 60);
  EXPECT_EQ(wire::kStageRelay, 73);
}

// Each panel message's name against its number and text, typed from the message table.
TEST(ZaberInstruction, EveryMessageNameStandsForItsNumberAndText) {
  const std::initializer_list<MessageRow> kRows = {
      {CZaber::kMsgLinkFailed, 1, "Link failed."},
      {CZaber::kMsgInvalidCommand, 2, "Not a valid Command."},
      {CZaber::kMsgExtensionLimit, 3, "Change maximum extention limit is not allowed."},
      {CZaber::kMsgNoResponse, 4,
       "Stepper motor does not respond.\nPlease check if the stepper motor is powered and connected properly"},
  };
  ExpectMessageTable(kRows, [](int code) { return CZaber::ZaberErrorText(code); });
}

// The panel's controls that its code names, against the panel's rows.
TEST(ZaberInstruction, ControlNamesStandForTheirRows) {
  ExpectRowIds(CZaber().Def(), {{CZaber::kIdData, 353, "Data:"}, {CZaber::kIdSend, 1001, "Send Instruction"}});
}

TEST(ZaberInstruction, Bytes) {
  struct Case {
    int command, motor, units;
    double data;
    std::array<std::uint8_t, 6> bytes;
    int shown;
    double dataAfter;
  } cases[] = {
      {21, 1, 0, -10, {1, 21, 156, 255, 255, 255}, 6, -10},
      {20, 1, 0, -5, {1, 20, 50, 0, 0, 0}, 6, 5},
      {2, 2, 0, 0, {0, 2, 0, 0, 0, 0}, 2, 0},
      {48, 1, 0, 300, {1, 48, 254, 0, 0, 0}, 3, 300},
      {53, 1, 0, 10, {1, 53, 40, 0, 0, 0}, 3, 10},
      {41, 1, 0, 0, {1, 41, 1, 0, 0, 0}, 3, 0},
      {22, 3, 0, -1000, {3, 22, 0x18, 0xFC, 255, 255}, 6, -1000},
      {45, 0, 1, 70000, {0, 45, 0x70, 0x11, 1, 0}, 6, 70000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    double d = c.data;
    const zaber::Instruction in = zaber::Build(c.command, c.motor, &d, c.units);
    EXPECT_EQ(in.bytes, c.bytes);
    EXPECT_EQ(in.shown, c.shown);
    EXPECT_EQ(d, c.dataAfter);
  }
  EXPECT_EQ(zaber::ReplyData({1, 60, 255, 255, 255, 255}), -1);
}

class ZaberPanel : public SimTest {};

// Send Instruction: the bytes shown and relayed, the stage's reply and its data; a
// reset reads no reply; command 44 is never sent; a silent stage is error 4.
TEST_F(ZaberPanel, SendAndReply) {
  Start({50.0});
  CZaber z;
  z.Open();
  EXPECT_EQ(z.Caption(), "Zaber Motor Test Panel");
  auto send = [&](int entry, const char* data) {
    z.SetSel(441, entry);
    z.SetText(353, data);
    z.Command(1001);
  };
  send(3, "-5");  // Move Absolute 5 um on motor 1
  EXPECT_EQ(z.GetText(353), "5");
  EXPECT_EQ(z.GetText(354), "1");
  EXPECT_EQ(z.GetText(356), "50");
  EXPECT_EQ(z.GetText(1201), "50");
  EXPECT_EQ(z.GetText(361), "4.96");
  auto p = sim_->Packets().back();
  ASSERT_EQ(p.code, 73);
  EXPECT_EQ(p.words, (std::vector<std::uint16_t>{1 + 256 * 20, 50, 0}));
  send(4, "-2");  // Move Relative -2 um: 50 - 20 microsteps
  EXPECT_EQ(z.GetText(358), "255");
  EXPECT_EQ(z.GetText(1201), "30");
  EXPECT_EQ(z.GetText(361), "2.98");
  EXPECT_EQ(z.GetText(360), "1");
  EXPECT_EQ(z.GetText(362), "21");
  send(15, "0");  // Return Device ID: six bytes, no reply data
  EXPECT_EQ(z.GetText(1200), "0");
  EXPECT_EQ(z.GetText(1201), "");
  const std::size_t beforeReset = sim_->Packets().size();
  send(0, "0");  // Reset: nothing read
  EXPECT_EQ(z.GetText(360), "");
  EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
  // The reset answers nothing, so wait for the simulator to have taken its packet.
  ASSERT_TRUE(WaitUntil([&] { return sim_->Packets().size() > beforeReset; }));
  const std::size_t packets = sim_->Packets().size();
  send(12, "1");
  EXPECT_EQ(host_->LastBoxText(), "Change maximum extention limit is not allowed.");
  EXPECT_EQ(sim_->Packets().size(), packets);
}

TEST_F(ZaberPanel, SilentStage) {
  qevsim::Options opt;
  opt.speed = 50;
  opt.stallAfterCommand = 73;
  opt.stallAfterBytes = 0;
  Start(opt);
  CZaber z;
  z.Open();
  z.SetSel(441, 19);
  z.Command(1001);
  EXPECT_EQ(host_->LastBoxText(),
            "Stepper motor does not respond.\nPlease check if the stepper motor is powered and connected properly");
  EXPECT_EQ(z.GetText(360), "");
}

}  // namespace
