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

// ---- Command codes ------------------------------------------------------------
// The codes that the program and the simulated instrument name, and the reserved
// codes whose packet the runner can build though no loop of the program sends them;
// the packet's shape of each is in the command table below. Codes that neither sends
// nor builds stay numbers in that table.
enum Code : std::uint16_t {
  kSetSensitivity = 0,        // current range (sensitivity code) of channel 1
  kCellOff = 1,               // cell off
  kCellOn = 2,                // cell on
  kSetE1 = 3,                 // E1 potential DAC word
  kSetEBias = 4,              // E bias DAC word
  kSetAuxDac = 5,             // auxiliary DAC words: the second electrode's word and mode, or all eight (service panel)
  kSetFilters = 6,            // the potential, RC and signal filters
  kReadAdc = 7,               // sum of ADC samples of one input (4-byte reply)
  kSetGain = 8,               // gain stages of channel 1
  kSetAdcRanges = 9,          // input ranges of the two ADC channels
  kSelectAdc = 10,            // ADC input select (with configuration words: one conversion)
  kSetIBias = 11,             // current-bias DAC word
  kCheckElectrode = 12,       // electrode-connection check (4-byte reply)
  kStartSweep = 13,           // start: CV, LSV, Tafel and the other sweeps
  kSweepSetup = 14,           // sweep set-up before kStartSweep
  kStartReserved15 = 15,      // start code with the common start block that no loop sends
  kStartStep = 16,            // start: chronoamperometry
  kStartCharge = 17,          // start: chronocoulometry
  kSetAdcCount = 18,          // number of ADC samples summed
  kStartPulse = 19,           // start: DPV, NPV
  kStartStaircase = 20,       // start: staircase voltammetry
  kStartFtAcv = 21,           // start: Fourier-transform A.C. voltammetry
  kStartSquareWave = 22,      // start: square wave voltammetry
  kAcSetup = 23,              // A.C. set-up; with a raw word count, a waveform table
  kStartAcv = 24,             // start: A.C. voltammetry
  kStartLvdt = 25,            // start: LVDT
  kStartAmperometric = 26,    // start: i-t and OCPT
  kStartElectrolysis = 27,    // start: bulk electrolysis
  kStartPotentiometric = 28,  // start: CP and PSA
  kStartReserved29 = 29,      // start code with the common start block that no loop sends
  kStartNoise = 30,           // start: electrochemical noise
  kPurgeOn = 31,              // purge gas on
  kPurgeOff = 32,             // purge gas off
  kStirOn = 33,               // stirrer on
  kStirOff = 34,              // stirrer off
  kDispenseDrop = 35,         // one mercury drop
  kCellOnAtPotential = 36,    // cell on at the E bias word
  kCellOnAtPotentialOff = 37,      // cell off after kCellOnAtPotential
  kStabilizerOn = 38,              // stabilizing capacitor on
  kStabilizerOff = 39,             // stabilizing capacitor off
  kGalvanostaticOn = 40,           // galvanostatic mode on, with the current range
  kGalvanostaticOff = 41,          // galvanostatic mode off
  kSetWeProtect = 43,              // working-electrode protection word
  kStepCapture = 44,               // step response capture (iR test)
  kOvershoot = 45,                 // overshoot readings (iR test)
  kSetIrCompOn = 46,               // iR compensation on/off
  kPotentialReadEnd = 47,          // after an open-circuit or potentiometric reading
  kPotentialReadBegin = 48,        // before an open-circuit or potentiometric reading
  kReserved49 = 49,                // sent with a count of 0; no sender in the program
  kHmvSetup = 50,                  // HMV set-up (rotation table) before kStartHmv
  kStartHmv = 51,                  // start: hydrodynamic modulation voltammetry
  kStartFtProbe = 52,              // start: Fourier-transform impedance, probe stream
  kStartSineReserved53 = 53,       // start code with a sine block that no loop sends
  kStartLockIn = 54,               // start: lock-in impedance
  kStartFtQuarter = 55,            // start: Fourier-transform impedance, quarter stream
  kStartFtWaveform = 56,           // start: Fourier-transform impedance, waveform
  kSetIrComp = 57,                 // iR compensation DAC word
  kStartGalvanoLockIn = 58,        // start: galvanostatic impedance
  kStartGalvanoLockIn2 = 59,       // start: galvanostatic impedance, second form
  kReserved60 = 60,                // four words (65535 each); no sender in the program
  kStartReserved61 = 61,           // start code with the common start block that no loop sends
  kIdentify = 62,                  // identification request (26-byte record)
  kQueryAccessory = 63,            // accessory query (one byte)
  kSelectExtRange = 64,            // external range module select
  kReleaseExtRange = 65,           // external range module release
  kStepFunction = 66,              // step function of the control dialogs
  kAcWaveform = 67,                // A.C. waveform set-up
  kStartCurrentRamp = 68,          // start: CPCR
  kStartDpa = 69,                  // start: DPA
  kStartDdpa = 70,                 // start: DDPA
  kStartTpa = 71,                  // start: TPA
  kStartDnpv = 72,                 // start: DNPV
  kStartSwg = 73,                  // start: square-wave generator (9 words)
  kStageRelay = 73,                // with 3 words: a Zaber stage instruction relayed
  kSetPotentialRange = 74,         // E1 potential range
  kStartApproach = 75,             // start: probe approach curve
  kStartProbeScan = 76,            // start: probe scan curve and SECM imaging
  kSetDataMode = 77,               // data mode word
  kProbeCommand = 78,              // scanning-probe command
  kStartConditioning = 80,         // start: surface patterned conditioning
  kStartSweepStep = 81,            // start: sweep-step functions
  kStartMultiStep = 82,            // start: multi-potential steps
  kConstImpedanceScan = 83,        // constant-impedance probe scan
  kSetRotation = 84,               // rotating-disk DAC word
  kStartIpad = 85,                 // start: IPAD
  kSwitch86 = 86,                  // switch word 86
  kSwitch87 = 87,                  // switch word 87
  kStartMultiCurrent = 88,         // start: multi-current steps
  kProbeAdc = 89,                  // constant-current probe reading
  kClosedLoop = 90,                // closed-loop positioner controller
  kSetOpenCircuit = 91,            // open-circuit switch
  kSetEReadout = 92,               // potential-readout switch
  kSetGalvanostat = 93,            // galvanostat switch
  kSwitch94 = 94,                  // switch word 94
  kSetFourElectrode = 95,          // four-electrode switch
  kReserved96 = 96,                // the averaging count; no sender in the program
  kReserved97 = 97,                // sent with a count of 0; no sender in the program
  kSineSetup = 98,                 // sine generator set-up
  kStartSineRecord = 99,           // start: sampling scheme and impedance waveforms
  kStartImpedancePair = 100,       // start: impedance measurements
  kArmTrigger = 101,               // arm the external trigger (one byte when it fires)
  kReserved102 = 102,              // sent with a count of 0; no sender in the program
  kCcTest = 103,                   // current-converter test
  kMultiplexerRelay = 108,         // multiplexer relay
  kMultiplexerChannel = 109,       // multiplexer channel
  kBootCommand = 110,              // program mode: the boot loader takes over
  kStoreWrite = 111,               // write the calibration store behind the unlock
  kStoreRead = 112,                // read the calibration store
  kDacTrim = 113,                  // auxiliary DAC trim
  kOutputLine = 114,               // output line or pulse
  kMonostable = 115,               // monostable test
  kSetEFilter = 116,               // potential filter alone
  kSetRcFilter = 117,              // RC filter alone
  kSetSignalFilter = 118,          // signal filter alone
  kSetConfig = 120,                // configuration word
  kSetSensitivity2 = 121,          // current range of channel 2
  kSetGain2 = 122,                 // gain stages of channel 2
  kSetEGain = 123,                 // gain stages of the potential channel
  kSetFilters2 = 126,              // second-stage filters
  kStepperWrite = 130,             // stepper controller table write
  kStageMove = 131,                // stage move
  kStageMoveTimed = 132,           // timed stage move
  kStageMoveTo = 133,              // stage move by the stage routines
  kStagePosition = 134,            // stage position query
  kStepperRead = 135,              // stepper controller calibration read
  kStepperCalibrationWrite = 136,  // stepper controller calibration write
  kProbeRunEnd = 139,              // after a scanning-probe run
  kSetPositionerDacs = 140,        // positioner DAC words
  kSetFan = 145,                   // fan on/off
};

// ---- Closed-loop controller ----------------------------------------------------
// The sub-command, first of kClosedLoop's five words. X, Y and Z take three consecutive
// sub-commands from their X one.
enum LoopSubCommand : std::int32_t {
  kLoopPresence = 0,            // presence query, answered by one byte
  kLoopTrackX = 1,              // position to track, X (then Y, Z)
  kLoopDacX = 4,                // output DAC, X (then Y, Z)
  kLoopReadX = 7,               // converter channel, X (then Y, Z); three bytes answer
  kLoopStartTracking = 10,      // start tracking the three positions
  kLoopStopTracking = 11,       // stop tracking
  kLoopDataRate = 12,           // converter data-rate register
  kLoopGain = 13,               // converter gain index 0-7
  kLoopHighVoltageFilter = 14,  // high-voltage filter on (1) or off (0)
};

// ---- Boot loader ---------------------------------------------------------------
// Command 110 puts the instrument into program mode; the boot loader then runs at
// 19200 baud, echoes the four handshake bytes, erases its flash and sends the
// ready byte, then takes the Intel HEX text byte by byte without answering.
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
  t[kReadAdc].after = After::AdcSum;
  t[kCheckElectrode].after = After::AdcSum;
  t[kSweepSetup].after = After::OneByte;
  t[kMultiplexerRelay].after = After::OneByte;
  t[kMultiplexerChannel].after = After::OneByte;
  t[kOutputLine].after = After::OneByte;
  t[kIdentify].after = After::Ident;
  t[kQueryAccessory].after = After::Accessory;
  t[kAcWaveform].after = After::TableCheck;
  t[kAcSetup].after = After::TableUpload;
  t[kArmTrigger].after = After::Trigger;
  t[kStoreWrite].after = After::StoreWrite;
  t[kStoreRead].after = After::StoreRead;
  t[kBootCommand].after = After::BootLoader;
  t[kStepCapture].after = After::StepCapture;
  t[kOvershoot].after = After::Overshoot;
  t[kCcTest].after = After::CcTest;
  t[kClosedLoop].after = After::ClosedLoop;
  t[kStageMove].after = After::StageMotion;
  t[kStageMoveTimed].after = After::StageMotion;
  t[kStageMoveTo].after = After::StageMotion;
  t[kStagePosition].after = After::StagePosition;
  t[kStepperRead].after = After::StepperRead;
  t[kStepperWrite].after = After::StepperWrite;
  t[kStepperCalibrationWrite].after = After::StepperWrite;
  t[kHmvSetup].after = After::RotationTable;
  t[kStartSwg].after = After::StageRelay;  // with 9 words it is the square-wave generator's start
  for (Code c : {kStartSweep, kStartReserved15, kStartStep, kStartCharge, kStartPulse, kStartStaircase,
                 kStartFtAcv, kStartSquareWave, kStartAcv, kStartLvdt, kStartAmperometric, kStartElectrolysis,
                 kStartPotentiometric, kStartReserved29, kStartNoise, kStartHmv, kStartFtProbe, kStartSineReserved53,
                 kStartLockIn, kStartFtQuarter, kStartFtWaveform, kStartGalvanoLockIn, kStartGalvanoLockIn2,
                 kStartReserved61, kStartCurrentRamp, kStartDpa, kStartDdpa, kStartTpa, kStartDnpv, kStartApproach,
                 kStartProbeScan, kStartConditioning, kStartSweepStep, kStartMultiStep, kStartIpad,
                 kStartMultiCurrent, kStartSineRecord, kStartImpedancePair})
    t[c].after = After::Start;
  return t;
}
}  // namespace detail

constexpr std::array<CommandShape, kHighestCode + 1> kCommandTable = detail::BuildTable();

constexpr CommandShape ShapeOf(int code) {
  if (code < 0 || code > kHighestCode) return CommandShape{false, After::None};
  return kCommandTable[static_cast<std::size_t>(code)];
}

// The accessory byte the instrument answers to the accessory query (63), which the run
// keeps as its accessory code; an A.C. impedance run with the external range module keeps it
// as kAccessoryRangeModuleImp.
enum Accessory : std::int32_t {
  kAccessoryNone = 0,
  kAccessoryRangeModule1 = 1,      // a current-range module
  kAccessoryRangeModule = 2,       // the external range module
  kAccessoryBooster = 3,           // the amplifier booster
  kAccessoryInterfaceAdapter = 4,  // the L/L interface adapter
  kAccessoryCode10 = 10,           // reported as 10; no meaning known beyond its code
  kAccessoryRangeModuleImp = 22,
};
// The answer of a query with a time limit (the control dialogs' link and the self test):
// the link failed, no byte came in time, else the accessory byte plus 2.
constexpr std::int32_t kAccessoryLinkFailed = 0, kAccessorySilent = 1;
constexpr std::int32_t AccessoryAnswer(Accessory a) { return a + 2; }

// The width of one reading in a data stream: the data mode word's units digit when it is 3, 4
// or 5, else 2 bytes.
constexpr int ReadingBytes(int dataMode) {
  const int units = dataMode % 10;
  return units >= 3 && units <= 5 ? units : 2;
}

}  // namespace wire

// The data mode word of a sweep's start block (CV, LSV, Tafel): how the instrument sends the
// points. The two-channel sweeps add their base to the mode they stand for.
namespace sweepmode {
enum : std::int32_t {
  kFast = 0,       // above 500 V/s: the instrument steps by itself and keeps the points
  kKept = 1,       // the points kept until the scan is over
  kWords = 2,      // a 2-byte reading per millivolt, streamed
  kAveraged = 3,   // one 2-byte reading per point, averaged by the instrument, streamed
  kSums4 = 4,      // a 4-byte sum of the samples of each millivolt, streamed
  kSums5 = 5,      // the same in 5 bytes (65536 samples or more)
  kRanged = 14,    // auto-sensitivity: a range byte before each reading
  kDualBase = 40,  // two channels: the second electrode or the auxiliary voltage
  kSwapBase = 60,  // the sweep driven on the second electrode, the channels exchanged
};
}  // namespace sweepmode

// The data mode word of the loops that sample at set times (chronoamperometry and
// chronocoulometry, i-t, the pulse, staircase and square wave voltammetries, open circuit
// potential - time and noise): the units digit is the form of a reading, the tens digit adds
// what is read.
namespace timemode {
enum : std::int32_t {
  kKept = 0,          // a reading per sample, kept until the run is over
  kKeptAveraged = 1,  // an averaged reading per point, kept until the run is over
  kWords = 2,         // an averaged 2-byte reading per point, streamed
  kSums3 = 3,         // a summed reading of 3, 4 or 5 bytes per point, streamed
  kSums4 = 4,
  kSums5 = 5,
  kIntegrator = 10,   // added to the form: the integrator on a charge scale
  kTwoChannels = 20,  // added to the form: a pair of readings per point, channel 1 first
};
}  // namespace timemode

// The data mode word of the step and constant-current loops (the segment tables of the sweep-step
// functions and the multi-potential and multi-current steps, chronopotentiometry and its kin, bulk
// electrolysis): the units digit is the form of a point's reading, the tens digit adds a second one.
namespace stepmode {
enum : std::int32_t {
  kSkipped = 0,    // a segment of a segment table that does not run
  kFastWords = 1,  // 16-bit readings too fast to look at the window between them; the sweep-step
                   // functions keep them in the instrument until the run is over
  kWords = 2,      // 16-bit readings with time to look at the window (a sweep segment: one per mV)
  kSums3 = 3,      // a summed reading of 3, 4 or 5 bytes
  kSums4 = 4,
  kSums5 = 5,
  kTwoReadings = 10,    // added to the form: a second reading per point, the auxiliary voltage
  kSecondCurrent = 15,  // added to the form instead: the second reading is the second electrode's current
};
}  // namespace stepmode

namespace zaber {

// The Zaber stages' command numbers, the second byte of the instructions that the
// instrument relays under kStageRelay.
enum Command : int {
  kReset = 0, kHome = 1, kRenumber = 2, kMoveAbsolute = 20, kMoveRelative = 21, kConstantSpeed = 22,
  kStop = 23, kRestoreDefaults = 36, kSetMode = 40, kSetMaxStepTime = 41, kSetMinStepTime = 42,
  kSetAcceleration = 43, kSetMaxExtension = 44, kSetPosition = 45, kSetAlias = 48, kReturnDeviceId = 50,
  kReturnFirmwareVersion = 51, kReturnPowerSupply = 52, kReturnSetting = 53, kReturnPosition = 60,
};

}  // namespace zaber
