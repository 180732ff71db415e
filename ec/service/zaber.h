// "Zaber Motor Test Panel": stage instructions in the stages' 6-byte binary form
// (device, command, four data bytes, least significant first), relayed by the
// instrument under its command 73, and the stage's 6-byte reply.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "instrument/serialport.h"
#include "instrument/wire.h"
#include "platform/tabledialog.h"

namespace zaber {

constexpr double kUmPerMicrostep = 0.09921875;
// The command list: entry index to command number (20 entries).
extern const std::array<int, 20> kCommandOfEntry;

struct Instruction {
  std::array<std::uint8_t, 6> bytes{};
  int shown = 2;  // instruction bytes shown in the panel
};
// The instruction for a command, motor (0 all, 1-3) and data value in the units
// (0 um, 1 microsteps). A negative data value of an absolute move or set position is
// made positive in *data (the field shows it so).
Instruction Build(int command, int motor, double* data, int units);
// The signed data of a reply (bytes 2-5).
std::int32_t ReplyData(const std::array<std::uint8_t, 6>& reply);

}  // namespace zaber

class CZaber : public platform::TableDialog {
 public:
  CZaber();
  void DoDataExchange(platform::DataExchange& dx) override;
  static constexpr int kIdData = 353, kIdSend = 1001;
  void OnSendInstruction();
  void RelayInstruction(std::int32_t code);
  void WriteWord(std::uint32_t value);
  // Reads the six reply bytes and shows the first n; false when the stage stayed silent.
  bool ReadReply(int n);
  void ShowReplyData();
  // The panel's numbered messages (ZaberErrorText); the numbers are the system's own.
  enum Message : int { kMsgLinkFailed = 1, kMsgInvalidCommand = 2, kMsgExtensionLimit = 3, kMsgNoResponse = 4 };
  static std::string ZaberErrorText(int code);
  void ShowZaberError(int code);

  std::int32_t m_units = 0;
  std::string m_sent[6], m_received[6], m_replySteps, m_replyUm;
  double m_data = 0;
  std::string m_dataText;  // the data field's text (15 significant digits)
  std::int32_t m_command = 4;
  std::int32_t m_motor = 1;
  CSerialPort m_port;
  std::int32_t m_linkOk = 0;
  std::int32_t m_linkModel = 2900;
  std::int32_t m_commandNumber = 0;
  std::array<std::uint8_t, 6> m_instruction{}, m_reply{};
};
