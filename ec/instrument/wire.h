// What the instrument's firmware fixes on the serial line, shared by the program
// and the simulated instrument: the link-check bytes and the model table, the
// raw run-control bytes, the identification record, the calibration store, the
// boot loader's bytes, and the one command table that says how the instrument
// reads each packet (merged from every sender in the program).
//
// Chosen values avoid 0, the run-control bytes 17, 18, 19 and 27, and 255 (the
// value a timed read gives for silence).
#pragma once
#include <array>
#include <cstdint>

namespace wire {

// ---- Link check ---------------------------------------------------------------
constexpr std::uint8_t kSyncByte = 0xA5;     // echoed by the instrument
constexpr std::uint8_t kAnswerByte = 0x5A;   // sent after an identification byte it serves
constexpr std::uint8_t kDefaultIdByte = 0x2E;  // models outside the table
constexpr int kLinkTimeoutMs = 110;

// The model table: 32 families of ten model numbers (base + 0 ... base + 9),
// 320 model numbers in all; every model of a family shares one byte.
constexpr std::array<int, 32> kModelFamilies = {
    600,  610,  620,  630,  650,  660,  700,  710,  720,  730,  750,  760,  800,  810,  820,  830,
    900,  910,  920,  1000, 1100, 1200, 1600, 2300, 2310, 2320, 2350, 2360, 2400, 3000, 4000, 5000};
constexpr std::uint8_t kFirstFamilyByte = 0x30;  // family k sends 0x30 + k (0x30 ... 0x4F)

constexpr std::uint8_t IdByteForModel(int model) {
  for (int k = 0; k < static_cast<int>(kModelFamilies.size()); ++k)
    if (model >= kModelFamilies[k] && model <= kModelFamilies[k] + 9)
      return static_cast<std::uint8_t>(kFirstFamilyByte + k);
  return kDefaultIdByte;
}
constexpr bool IsServedIdByte(std::uint8_t b) {
  return b == kDefaultIdByte || (b >= kFirstFamilyByte && b < kFirstFamilyByte + kModelFamilies.size());
}

// ---- Raw bytes outside packets ------------------------------------------------
constexpr std::uint8_t kStopByte = 27;
constexpr std::uint8_t kPauseByte = 19;
constexpr std::uint8_t kResumeByte = 17;
constexpr std::uint8_t kReverseByte = 18;

// ---- Identification record (reply to command 62), 26 bytes ---------------------
// 16 bytes of text, the firmware version as two bytes (high byte first), the date
// as six digit bytes (year tens, year units, month tens, month units, day tens,
// day units; the year counts from 2000), two check bytes.
constexpr int kIdTextBytes = 16;
constexpr int kIdRecordBytes = 26;
constexpr int kIdVersionOffset = 16;
constexpr int kIdDateOffset = 18;
constexpr int kIdCheckOffset = 24;

// ---- Calibration store (read with 112, written with 111 behind the unlock) ------
constexpr int kStoreBytes = 512;
constexpr int kStoreAdcImage = 0;     // 72 bytes: 18 little-endian 32-bit records
constexpr int kStoreAdcImageBytes = 72;
constexpr int kStoreDacTrims = 128;   // 8 trim bytes of the auxiliary DACs
constexpr int kStoreRefScale = 136;   // reference scale x 2^31, 32 bits
constexpr int kStoreDacBlock = 244;   // 24 words of the DAC calibration block
constexpr int kStoreDacBlockBytes = 48;
constexpr std::uint8_t kStoreErased = 255;
// The write-unlock sequence: each byte echoed, then the acknowledge byte; after
// the data the acknowledge byte again. The stepper controller's guard exchange
// (codes 130 and 136) uses the same bytes.
constexpr std::array<std::uint8_t, 4> kUnlockBytes = {0x55, 0xAA, 0x3C, 0xC3};
constexpr std::uint8_t kStoreAck = 0x06;
// The stepper controller's ready byte after its guard exchange and its completion byte
// after the data; the first table address of a motor period; the limit replies of a motion.
constexpr std::uint8_t kStepperReady = 1;
constexpr std::uint32_t kStepperTableStart = 32768;
constexpr std::uint8_t kStepperForwardLimit = 1, kStepperReverseLimit = 2;
// The acknowledgement of a waveform table (command 23) that the instrument took.
constexpr std::uint8_t kTableAck = kStoreAck;

// ---- Boot loader ---------------------------------------------------------------
// Command 110 puts the instrument into program mode; the boot loader then runs at
// 19200 baud, echoes the four handshake bytes, erases its flash and sends the
// ready byte, then takes the Intel HEX text byte by byte without answering.
constexpr std::uint16_t kBootCommand = 110;
constexpr int kBootBaud = 19200;
constexpr std::array<std::uint8_t, 4> kBootHandshake = {0x42, 0x4C, 0x44, 0x52};  // "BLDR"
constexpr std::uint8_t kBootReady = 0xAD;
constexpr int kFirmwareMaxBytes = 196608;

// ---- Command table ---------------------------------------------------------------
// How the instrument reads a packet after the link check: the 16-bit code, then
// for a counted code a 16-bit count and that many words (the count tells how many,
// so senders that give a code different word counts agree), for a bare code
// nothing. Codes above kHighestCode are always bare. Then the code's extra traffic:
enum class After : std::uint8_t {
  None,
  AdcSum,        // 7, 12: 4-byte little-endian sum of ADC samples
  OneByte,       // 14 (fast sweep set-up), 108, 109, 114 (multiplexer and output lines)
  Ident,         // 62: the 26-byte identification record
  Accessory,     // 63: one accessory byte
  TableCheck,    // 67: 16-bit check word of the held sine table
  TableUpload,   // 23: word 0 = number of raw words that follow, then one byte
  Trigger,       // 101: one byte when the external trigger fires
  StoreWrite,    // 111: unlock exchange, data (word 1 bytes), acknowledge
  StoreRead,     // 112: word 1 bytes from address word 0
  BootLoader,    // 110: the boot loader takes over
  StepCapture,   // 44: (word 5 + word 6) values of 3 bytes
  Overshoot,     // 45: three 2-byte values
  CcTest,        // 103 with 5 words: two 16-bit readings
  ClosedLoop,    // 90: sub-command 0 answers one byte
  StageMotion,   // 131, 132, 133: end-of-motion byte
  StagePosition, // 134: two 16-bit words
  StepperRead,   // 135: word 0 bytes of the controller's calibration
  StepperWrite,  // 130, 136: unlock exchange, word 0 bytes, completion byte
  StageRelay,    // 73 with 3 words: the stage's 6-byte reply
  RotationTable, // 50: 200 rotation DAC words, then one byte
  Start,         // a technique's start code: its data stream follows
};

struct CommandShape {
  bool counted = false;
  After after = After::None;
};

constexpr int kHighestCode = 145;

namespace detail {
constexpr std::array<CommandShape, kHighestCode + 1> BuildTable() {
  std::array<CommandShape, kHighestCode + 1> t{};
  // Every code is counted except those that no sender gives a count.
  for (auto& s : t) s.counted = true;
  for (int c : {42, 79, 104, 105, 106, 107, 119, 124, 125, 127, 128, 129, 137, 138, 141, 142, 143, 144})
    t[c].counted = false;
  t[7].after = After::AdcSum;
  t[12].after = After::AdcSum;
  t[14].after = After::OneByte;
  t[108].after = After::OneByte;
  t[109].after = After::OneByte;
  t[114].after = After::OneByte;
  t[62].after = After::Ident;
  t[63].after = After::Accessory;
  t[67].after = After::TableCheck;
  t[23].after = After::TableUpload;
  t[101].after = After::Trigger;
  t[111].after = After::StoreWrite;
  t[112].after = After::StoreRead;
  t[110].after = After::BootLoader;
  t[44].after = After::StepCapture;
  t[45].after = After::Overshoot;
  t[103].after = After::CcTest;
  t[90].after = After::ClosedLoop;
  t[131].after = After::StageMotion;
  t[132].after = After::StageMotion;
  t[133].after = After::StageMotion;
  t[134].after = After::StagePosition;
  t[135].after = After::StepperRead;
  t[130].after = After::StepperWrite;
  t[136].after = After::StepperWrite;
  t[50].after = After::RotationTable;
  t[73].after = After::StageRelay;  // with 9 words it is the square-wave generator's start
  for (int c : {13, 15, 16, 17, 19, 20, 21, 22, 24, 25, 26, 27, 28, 29, 30, 51, 52, 53, 54, 55, 56,
                58, 59, 61, 68, 69, 70, 71, 72, 75, 76, 80, 81, 82, 85, 88, 99, 100})
    t[c].after = After::Start;
  return t;
}
}  // namespace detail

constexpr std::array<CommandShape, kHighestCode + 1> kCommandTable = detail::BuildTable();

constexpr CommandShape ShapeOf(int code) {
  if (code < 0 || code > kHighestCode) return CommandShape{false, After::None};
  return kCommandTable[static_cast<std::size_t>(code)];
}

}  // namespace wire
