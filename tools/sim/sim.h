// The simulated instrument: serves the wire protocol on a pseudo-terminal with
// a simple electrochemical cell behind it. The program's tests run it in process
// on a thread or as the program qev-sim.
#pragma once
#include <array>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace qevsim {

struct Options {
  double speed = 1.0;   // run this many times faster than real time
  double drop = 0.0;    // probability that a byte sent is lost
  double garble = 0.0;  // probability that a byte sent is changed
  // Stall (nothing more is answered) and hang-up (the terminal is closed), struck by counts,
  // never by the clock: armed when a packet of ...AfterCommand arrives (-1: from the start),
  // they strike once the instrument has sent ...AfterBytes more bytes (-1: never).
  long stallAfterBytes = -1;
  int stallAfterCommand = -1;
  long hangupAfterBytes = -1;
  int hangupAfterCommand = -1;
  // Bytes lost on the way, by count as the stall: armed as above by a packet of loseAfterCommand,
  // the byte that follows each count of loseAfterBytes more bytes sent never reaches the line.
  std::vector<long> loseAfterBytes;
  int loseAfterCommand = -1;
  // Says each byte lost on the way (drop, loseAfterBytes) on standard error, by its count among the
  // bytes sent before it: "qev-sim: byte 1964 lost"; and where a sweep turned on a reverse byte.
  bool verbose = false;
  // A USB serial adapter without flow control: its FIFO holds this many bytes that the program
  // has not read, and the bytes that come while it is full are lost (0: the terminal holds all,
  // as a line with flow control does).
  long fifoBytes = 0;
  unsigned seed = 12345;
  bool blankStore = false;  // the calibration store holds nothing (all 255)
  double noise = -1;        // A, standard deviation of the cell's current noise (< 0: the cell's own)
  // A stage the self test should find out of its limits: 0 none, 1-6 the channel-1 range of
  // 1e-k A/V reads 15% high, 7-9 gain stage 1-3 reads 15% high, 10 the potential input is 20 mV off,
  // 11 the galvanostat reads 30% high, 12 channel 2's range of 1e-3 A/V reads 15% high.
  int failStage = 0;
  // The model whose family's identification byte the link check answers (0: every served byte).
  int model = 0;
  // The positioner's motor controller answers every motion with its error byte (33), as when it is off.
  bool positionerOff = false;
  // How many times longer than the instrument the simulator waits for the rest of a link check
  // or packet once it has begun (the tests raise it: on a loaded machine the program may not be
  // scheduled within the instrument's half second).
  double patience = 1.0;
  // The replies of the calibration store begin this many seconds late, as from an instrument
  // behind a busy machine (0: at once).
  double storeReplyLagSec = 0.0;
  // The echo of the first link check comes this many seconds late, as from an instrument
  // behind a busy machine (0: at once).
  double firstEchoLagSec = 0.0;
  // Once, after the packet of this command, the instrument answers a link check that the program
  // did not make (the echo and its answer): an instrument out of step with the program, as one
  // that took the bytes of a packet that came too slowly for a link check (-1: never).
  int strayCheckAfterCommand = -1;
  // Bytes the instrument still sends when a stop byte ends a CC test, a motion of the positioner
  // or a wait for the trigger: the end of a reply that crossed the stop on the line (empty: none).
  std::vector<std::uint8_t> afterStop;
  // Each byte read from the program waits this long first, as an instrument behind a loaded
  // machine reads (a long table then takes seconds to read; 0: as fast as it comes).
  double readDelaySec = 0.0;
  // In process only: while this returns true the instrument's clock stands still, as in a pause
  // (a test holds the instrument until the program has caught up with it or has been heard).
  // Called on the instrument's thread.
  std::function<bool()> hold;
  // In process only: the sweep streams keep the potential of every reading they send
  // (Instrument::SweepPotentials).
  bool recordSweep = false;
};

// The X/Y/Z positioner's stepper-motor controller behind the instrument (codes 130-136, 140).
// Each axis travels 0 - 25 mm between its reverse and forward limit switches; its position is
// unknown until a motion has found a limit. Lengths are counts of 1 nm.
struct Positioner {
  static constexpr double kTravelNm = 25e6;
  double nm[3] = {12.5e6, 12.5e6, 12.5e6};
  bool known[3] = {false, false, false};
  std::vector<std::uint16_t> calibration;  // the 24 words of the DAC calibration (empty: none stored)
  std::vector<std::uint16_t> table;        // the last waveform table with its two supply words
  std::vector<std::uint16_t> dacs;         // the last DAC words (command 140)
  int moves = 0;                           // motions begun
  std::vector<double> lastTravel;          // signed travel (nm) asked of each motion
};

// Parses the command line of qev-sim; false (with a message in *error) on a bad option.
bool ParseOptions(int argc, char** argv, Options* opt, std::string* error);

// Opens a pseudo-terminal in raw mode; returns the device path of its terminal
// side, or "" on failure. The master side is returned in masterFd.
std::string OpenTerminal(int& masterFd);

// A reversible one-electron couple O + e = R with only O in the bulk, planar
// semi-infinite diffusion (fully implicit finite differences on an expanding
// grid), double-layer charging through the solution resistance, and noise.
class Cell {
 public:
  struct Params {
    double formalE = 0.25;         // V
    double concentration = 1e-6;   // mol/cm^3 (1 mM)
    double diffusion = 1e-5;       // cm^2/s
    double area = 0.0707;          // cm^2
    double temperature = 298.15;   // K
    double cdl = 20e-6;            // F/cm^2
    double ru = 100.0;             // ohm
    double noise = 1e-9;           // A (standard deviation)
    double ocp = 0.25;             // V, open-circuit potential
    double potentialNoise = 2e-5;  // V (standard deviation of the potential at open circuit)
    double volume = 0.05;          // cm^3 of solution (bulk electrolysis)
    double massTransfer = 5e-3;    // cm/s, D over the stirred diffusion layer (deposition, electrolysis)
    double k0 = 0.1;               // cm/s, standard rate constant (charge transfer of the small-signal response)
    double alpha = 0.5;            // transfer coefficient
  };
  Cell();
  explicit Cell(const Params& p);
  const Params& params() const { return p_; }
  // Back to the bulk everywhere (a fresh solution, as after stirring).
  void Reset();
  // Advances the cell by dt seconds with the applied potential E (V); returns the
  // total current in A, reductions negative. Allocates nothing.
  // Where the step is too short for the lagged drop across Ru to settle (fast
  // sweeps, the first moments of a step), the drop is solved for the step's own
  // current on trial copies of the cell.
  double Step(double e, double dt);
  // A cell the instrument leaves at rest (not connected, or only followed) passes no current:
  // a step then gives the current's noise alone, and the solution stays as it is.
  void SetResting(bool resting) { resting_ = resting; }
  // The last current without noise.
  double LastCurrent() const { return lastCurrent_; }
  // A draw of the current's noise (A), and of the potential's at open circuit (V), from the
  // cell's own generator: the instrument seeds it from its seed and nothing else draws from it,
  // so that faults drawn meanwhile leave the noise as it is.
  double Noise();
  double PotentialNoise();
  void SetNoise(double amperes) { p_.noise = amperes; }
  // Seeds the noise from a seed and the source it is for (each of an instrument's cells its own).
  void SeedNoise(unsigned seed, unsigned source);

  // The small-signal response about the present D.C. state: the surface
  // concentrations that the diffusion solution holds now (only O in the bulk, equal
  // diffusion coefficients, so R at the surface is the bulk less O).
  // Faradaic impedance: charge transfer (Butler-Volmer linearised with the
  // standard rate constant) in series with the semi-infinite Warburg element.
  std::complex<double> FaradaicImpedance(double omega) const;
  // The whole cell: Ru in series with Cdl parallel to the faradaic impedance.
  std::complex<double> Impedance(double omega) const;
  // The same at surface concentrations (mol/cm^3) given explicitly.
  std::complex<double> FaradaicImpedanceAt(double omega, double cO, double cR) const;
  std::complex<double> ImpedanceAt(double omega, double cO, double cR) const;
  // Surface concentrations of O and R now.
  double SurfaceO() const { return c_[0]; }
  double SurfaceR() const { return std::max(p_.concentration - c_[0], 0.0); }
  // The second-harmonic faradaic current phasor (amplitude and phase of a sine at
  // 2 omega) for an excitation of peak a (V): a^2 / 4 times the change of the
  // faradaic admittance at 2 omega with the potential, the surface ratio following
  // the potential as Nernst says.
  std::complex<double> SecondHarmonic(double omega, double a) const;

 private:
  // One implicit diffusion step; the drop across Ru is that of the last current.
  double StepLagged(double e, double dt);
  Params p_;
  static constexpr int kN = 160;
  double x_[kN];
  double c_[kN];
  double a_[kN], b_[kN], cc_[kN], d_[kN];
  double lastE_ = 0.25;
  double lastCurrent_ = 0;
  bool haveE_ = false;
  bool resting_ = false;
  std::mt19937 rng_{7};
  std::normal_distribution<double> gauss_{0.0, 1.0};
};

// One packet as the instrument read it.
struct Packet {
  int code = 0;
  bool counted = false;
  std::vector<std::uint16_t> words;
};

class Instrument;
// A technique's data stream, started by its start code; it paces itself with
// Instrument::Pace and ends when done or when Pace reports a stop.
using StreamFn = void (*)(Instrument&, const Packet&);
// The table from start code to stream generator (later work adds one per technique).
void RegisterStream(int code, StreamFn fn);
StreamFn StreamFor(int code);
// Fills the table with the generators of streams.cpp (the instrument does it once).
void RegisterBuiltinStreams();

class Instrument {
 public:
  Instrument(int masterFd, const Options& opt);
  ~Instrument();
  Instrument(const Instrument&) = delete;
  Instrument& operator=(const Instrument&) = delete;

  // Serves until *quit becomes true, the terminal is closed by a hang-up fault,
  // or the master side fails. Returns at once when quit is already set.
  void Serve(const std::atomic<bool>* quit);

  // ---- for stream generators ----
  // Sends bytes (through the drop and garble faults); false when the link is gone.
  bool Send(const std::uint8_t* p, int n);
  // Seconds one byte takes on the line at the baud rate the program set (0: not set).
  double ByteSeconds() const;
  bool SendLE(std::uint64_t value, int bytes);
  // Waits simSeconds of instrument time (shortened by the speed option), taking
  // stop, pause, resume and reverse bytes as they come; pauses hold the wait.
  // False when a stop byte came (or the link went away): the stream must end.
  bool Pace(double simSeconds);
  // Takes the reverse-scan requests that came since the last take (each turns the scan).
  int TakeReverse();
  // A sweep stream turned its scan after `reading` readings, the last of them at e (V): kept for
  // the tests and said on standard error with --verbose ("qev-sim: scan turned after reading N at
  // E = x V").
  void NoteTurn(long reading, double e);
  // With Options::recordSweep, each reading a sweep stream sends, at the potential it was read at.
  void NoteSweepReading(double e);
  bool StopSeen() const { return stopSeen_; }
  // How many times the afterStop bytes have been sent in full.
  int AfterStopsSent() const { return afterStopsSent_.load(); }
  // A wait within a link check or packet, lengthened by the patience option.
  int PacketWaitMs(int ms) const;
  // Bytes sent so far (the instrument's thread).
  long BytesSent() const { return sent_; }
  // A stall fault has struck: nothing more is answered (the instrument's thread).
  bool Stalled() const;
  // Bytes that the adapter's FIFO (Options::fifoBytes) holds now (the instrument's thread), and
  // the bytes it lost so far because the program did not read them.
  long FifoHeld() const { return static_cast<long>(fifo_.size()); }
  long BytesLost() const { return lost_.load(); }
  // True once a hang-up fault has closed the terminal (the master side is closed then).
  bool HungUp() const { return gone_; }
  Cell& cell() { return cell_; }
  // The second working electrode (channel 2), in the same solution, held at the
  // E2 DAC's potential.
  Cell& cell2() { return cell2_; }
  // Potential of the second electrode (V) from the E2 DAC word: mode 0 words hold
  // the negated potential, mode 1 words the potential itself.
  double E2Potential() const;
  // Amperes per volt of channel 2's range (command 121) and gain stages (122).
  double RangeScale2() const;
  // Volts at the channel-2 converter for one reading over dt seconds: config 2 is
  // the auxiliary input (wired to the cell's potential here), any other config
  // the second electrode's current. Steps cell2 for a current.
  double SecondChannelVolts(int config, double dt);
  // Words of the last fast-sweep set-up (command 14; empty before one came).
  std::vector<std::uint16_t> FastSweepWords() const { return fastSweep_; }
  // The measuring configuration word (command 120; 0 before one came).
  int MeasureConfig() const { return measureConfig_; }
  // The switches, as the program's sequences drive them (one instrument under all of them):
  // - The cell switch connects the cell. Cell on (2), the open-circuit switch (91) with 1, the
  //   immediate cell on (36) and the start of a technique's run close it; cell off (1), 91 with 0
  //   and the end of the immediate cell on (37) open it. So 91 with 0, a new potential, 91 with 1
  //   (preconditioning, deposition, the quiet potential, a range switched) keeps the DACs' moves
  //   from the cell and leaves it connected.
  // - Cell on (2) also takes the instrument back to potentiostatic control: the potential
  //   read-out (92) and galvanostat (93) switches off. The end of a potential reading (47) takes
  //   the read-out off too (every run ends with it; a bulk electrolysis sends no cell on).
  // - With the read-out switch on and the galvanostat switch off the control amplifier only
  //   follows the cell: no current flows and the electrode rests at its open-circuit potential
  //   (the open-circuit reading, the noise loops, the open circuit potential against time).
  // - Galvanostatic control (40 until 41) drives its current through the cell switch; with the
  //   switch open, through the internal reference resistor.
  // - Otherwise a connected cell is held at the DACs' potential, and a cell not connected rests.
  // - The potential input (input 9 of command 7, and every stream's potential reading) reads
  //   the working electrode's potential negated, the current-bias offset added before the
  //   potential's gain stages. With the cell switch open, no potential reading begun (48 until
  //   47) and the read-out switch off, it sees the DAC outputs instead (the calibration path).
  enum class Electrode { kRest, kHeld, kCurrent };
  Electrode WorkingElectrode() const;
  // The cell held at the DACs' potential (or the immediate cell on's).
  bool Held() const { return WorkingElectrode() == Electrode::kHeld; }
  bool CellSwitchClosed() const { return cellSwitch_; }
  // The read-out switch on and the galvanostat switch off: the amplifier follows the cell.
  bool FollowsCell() const { return readOut_ && !galvanostat_; }
  // The working electrode's potential (V): the DACs' (or the immediate cell on's) while the
  // cell is held, else its rest potential.
  double CellPotential() const;
  // The switch words the instrument has taken, in order (thread-safe copy): the codes 1, 2, 36,
  // 37 (cell), 40, 41 (galvanostat), 47, 48 (potential reading), 86, 87, 91-95 with their word
  // (-1 for the bare codes), and each technique start (its code, word -1).
  struct SwitchWord {
    int code;
    int word;
    bool operator==(const SwitchWord&) const = default;
  };
  std::vector<SwitchWord> SwitchLog() const;
  // Galvanostatic control (command 40 until 41): the applied current follows the
  // generator through the range of command 40, or of command 0 after it (10^-index
  // A/V, 1 A/V at 0).
  bool Galvanostatic() const { return galvanostatic_; }
  int GalvanoRange() const { return galvanoRange_; }
  double GalvanoScale() const { return galvanoRange_ <= 0 ? 1.0 : std::pow(10.0, -galvanoRange_); }
  // Amperes per volt of the present current range.
  double RangeScale() const;
  // Volts at the channel-1 converter for a cell current: the range's volts plus
  // the current-bias offset (command 11, or the Zero Current handshake).
  double ConverterVolts(double current) const;
  // Volts per count of the E1 DAC in the present potential range.
  double VoltsPerCount() const;
  double Speed() const { return opt_.speed; }
  // Gain of the channel-1 x10 stages (command 8).
  double StageGain() const;
  // Converter code of a voltage on channel 1 or 2.
  std::uint32_t CodeOf(double volts, int channel) const { return AdcCode(volts, channel); }
  // The mean code of many samples: the noise riding on each sample dithers the
  // converter, so a sum resolves fractions of one step.
  double MeanCodeOf(double volts, int channel) const;
  // The mean code of a converter of the given full scale (V): every reading of every stream
  // comes through here, and a converter clips at its rails (0 and 65535).
  static double ConverterCode(double volts, double fullScale);
  // Full scale (V) of a channel's converter range.
  double FullScale(int channel) const { return (channel == 1 ? adcRange1_ : adcRange2_) == 1 ? 10.0 : 2.5; }
  // Word at an address of the waveform memory (command 23 fills it; 32768 where nothing was loaded).
  int TableWord(int address) const;
  // Words of the rotation table (command 50; empty before one came).
  std::vector<std::uint16_t> RotationTable() const { return rotationTable_; }
  // Converter samples the D.C. readings sum (commands 7 and 18).
  int AdcCount() const { return adcCount_; }
  // Applies a range and gain-stage configuration word (command 120, or the byte of a
  // handshake): range code in bits 0-3 (0-9), one x10 stage per bit 4-6.
  void ApplyConfig(int word);
  // Amperes per volt of a configuration word.
  static double ConfigScale(int word);
  // Current-bias DAC offset at the converter (V).
  double BiasOffset() const;
  // A byte of a handshake inside a stream, raw: -1 when none came in timeoutMs of
  // instrument time, -2 when the link went away; the stop byte ends the stream (-3).
  int HandshakeByte(double timeoutSeconds);
  // The E bias DAC's potential (V).
  double BiasPotential() const { return ((eBiasWord_ + eBiasFrac_ / 65536.0) - 32768) * 10.0 / 32767 * 1.02564; }
  // Potential-channel gain of the A.C. signal path (command 123).
  double SignalGain() const { return std::pow(10.0, eGainStages_); }
  // A potential reading is begun (command 48 until 47): the A.C. records read the potential.
  bool ReadingPotential() const { return potentialReading_; }
  // The sine generator block of the last command 98, 99, 100 or 53 as a frequency (Hz)
  // and a peak amplitude (V).
  static double GeneratorFrequency(const std::vector<std::uint16_t>& block);
  static double GeneratorPeak(const std::vector<std::uint16_t>& block);

  // The positioner (a copy, thread-safe).
  Positioner PositionerState() const;
  // ---- what tests look at (thread-safe copies) ----
  std::vector<Packet> Packets() const;
  std::vector<std::uint8_t> IdBytes() const;
  std::vector<std::uint8_t> ControlBytes() const;  // stop/pause/resume/reverse/zero-current bytes seen
  // Where the sweep streams turned their scan on a reverse byte: the readings sent before each turn.
  std::vector<long> Turns() const;
  // The potential (V) of every reading the sweep streams sent (Options::recordSweep), in order.
  std::vector<double> SweepPotentials() const;
  std::string FirmwareText() const;                // the HEX text of the last upload
  int FirmwareRecords() const;                     // valid data records of the last upload (-1: bad file)
  std::vector<std::uint8_t> Store() const;
  // From now on the waveform memory refuses the tables of command 23 (a fault).
  void RefuseTables(bool refuse) { refuseTables_ = refuse; }
  // Writes bytes into the calibration store (tests prepare a stored calibration).
  void PokeStore(int at, const std::vector<std::uint8_t>& bytes);
  // The potential the DACs put out (V), whether or not the cell is connected.
  double DacPotential() const;
  // Volts the current-bias DAC adds at channel 1's converter (command 11).
  double IBiasVolts() const { return (iBiasWord_ - 32768) * 10.0 / 32767 * 1.02564; }
  // Galvanostat switch (command 93; command 41 ends it) and the galvanostat's range (40).
  bool GalvanostatSwitch() const { return galvanostat_; }
  int GalvanostatRange() const { return galvRange_; }
  // x10 stages of the potential channel (command 123).
  int PotentialGainStages() const { return eGainStages_; }
  // Charge (C) of the metal deposited at the working electrode since the cell was
  // last switched on: the reduction currents the instrument measured (a stirred
  // solution gives the mass-transport-limited current of the potential held).
  double& DepositCharge() { return deposit_; }
  // The potential the cell was last held at (V): a cell left at rest relaxes from it.
  double LastAppliedPotential() const { return lastApplied_; }
  // The noise of the cell potential when it is not driven (V).
  double RestPotentialNoise() { return cell_.PotentialNoise(); }
  // Surface interrogation: a substrate run (block word 35 = 99) leaves the
  // substrate at open circuit, its potential relaxing from the last one applied to
  // the rest potential; the probe run that follows it (the open-circuit switch on)
  // reads the probe ultramicroelectrode above the substrate.
  void SubstrateRunEnded(double potential);
  bool ProbeRun() const { return substrateRan_ && word91_ == 1; }
  void ProbeRunStarted() { substrateRan_ = false; }
  // The substrate's open-circuit potential now (V).
  double SubstrateOpenCircuit() const;
  // Bulk electrolysis: the fraction of O left in the cell's volume and whether the
  // last electrolysis phase was a pre-electrolysis (the next one continues it).
  double& BulkFraction() { return bulk_; }
  bool& AfterPreElectrolysis() { return afterPre_; }
  // The fraction left when the last electrolysis phase began (1 for a fresh solution): how far
  // a pre-electrolysis got depends on how long the program took to stop it.
  double PhaseStartFraction() const { return phaseStart_.load(); }
  void SetPhaseStartFraction(double x) { phaseStart_.store(x); }
  // The cell's outputs between runs: purge gas (commands 31, 32), stirrer (33, 34) and the
  // immediate cell on (36 until 37) with its potential (V).
  bool Purging() const { return purging_; }
  bool Stirring() const { return stirring_; }
  bool ImmediateCellOn() const { return immediateCell_; }
  double ImmediatePotential() const { return immediateE_; }
  int DropsDispensed() const { return drops_; }
  // The positive-feedback iR compensation: scale word (command 46), DAC word (57) and the
  // stabilizer (38 on, 39 off); the resistance it compensates on the present range (ohm).
  int IrDacWord() const { return irDacWord_; }
  bool Stabilizer() const { return stabilizer_; }
  double CompensatedResistance() const;

 private:
  int ReadByte(int timeoutMs);
  int ReadWord(int timeoutMs);
  void Control(std::uint8_t b);
  void DrainControl();
  void ZeroCurrent();
  static constexpr std::uint8_t kZeroCurrentByte = 2;
  bool HandlePacket(int firstByte);
  void Apply(const Packet& p);
  void Answer(const Packet& p);
  bool Unlock(const std::array<std::uint8_t, 4>& bytes);
  void BootLoader();
  std::uint32_t AdcCode(double volts, int channel) const;
  // The adapter's FIFO: a byte into it (lost when it is full), and what the program's end of the
  // terminal can take now out of it (the terminal holds at most kFifoPassBytes unread, so that
  // what waits unread is the FIFO's, as on the adapter). False when the link is gone.
  void FifoPush(std::uint8_t b);
  bool FifoFlush();
  static constexpr int kFifoPassBytes = 64;
  void CheckHangup();
  void ArmFaults(int code);
  void Log(const Packet& p);
  bool PeekLvdtTable();

  int fd_;
  const std::atomic<bool>* quit_ = nullptr;  // the server's quit flag: a stream ends when it is set
  int slaveFd_ = -1;                         // kept open so the terminal does not hang up between clients
  double lineFree_ = 0;                      // when the line has carried the bytes sent so far (monotonic seconds)
  std::deque<std::uint8_t> fifo_;            // the adapter's FIFO (Options::fifoBytes)
  std::atomic<long> lost_{0};
  bool losing_ = false;  // the FIFO is full and drops what comes
  Options opt_;
  Cell cell_;
  Cell cell2_;
  std::mt19937 rng_;  // the faults' draws (the cells draw their noise from their own)
  std::uniform_real_distribution<double> uni_{0.0, 1.0};
  bool gone_ = false;
  // The current of the stirred solution at the cell potential (A, reductions negative).
  double StirredCurrent() const;
  bool TestLoadConnected() const;
  double TestLoadCurrent() const;

  // Instrument state.
  int e1Word_ = 32768, eBiasWord_ = 32768, eBiasFrac_ = 0, potentialRange_ = 1;
  bool cellSwitch_ = false, potentialReading_ = false;
  int word91_ = 0;  // the last word of the open-circuit switch
  std::vector<SwitchWord> switchLog_;
  // Keeps a switch word (and says it under --verbose).
  void LogSwitch(const Packet& p);
  std::atomic<bool> immediateCell_{false};
  bool galvanostatic_ = false;
  std::atomic<bool> refuseTables_{false};
  int galvanoRange_ = 7;
  std::atomic<double> immediateE_{0};
  int gainStages_ = 0;     // channel-1 x10 stages on (command 8)
  int gainBits_ = 0;       // which of them (bit 0: first stage)
  bool readOut_ = false;   // potential read-out switch (command 92), also an offset switch of the self test
  bool switch94_ = false;  // electrode 2's switch (command 94)
  int sensCode_ = 6, adcRange1_ = 1, adcRange2_ = 1, adcInput_ = 0;
  int iBiasWord_ = 32768;                       // current-bias DAC (offset added at the converter)
  int e2Word_ = 32768, e2Mode_ = 0;             // E2 DAC (command 5)
  int sens2Code_ = 5, gain2Stages_ = 0;         // channel 2 range (1e-6 A/V) and x10 stages (121, 122)
  std::vector<std::uint16_t> fastSweep_;        // command 14 words
  int measureConfig_ = 0;                       // command 120
  bool galvanostat_ = false;                    // command 93
  int galvRange_ = 3;                           // command 40
  double deposit_ = 0;                          // charge reduced onto the electrode since the cell came on
  std::atomic<bool> stirring_{false};           // commands 33, 34
  std::atomic<bool> purging_{false};            // commands 31, 32
  std::atomic<int> drops_{0};                   // command 35
  bool echoed_ = false;                         // a link check has been echoed (the instrument's thread)
  bool strayed_ = false;                        // the stray link check's answer was sent
  std::atomic<int> irRange_{0}, irDacWord_{0};  // commands 46, 57
  std::atomic<bool> stabilizer_{false};         // commands 38, 39
  int loopDac_[3] = {0, 0, 0};                  // command 90: the closed-loop controller's X, Y, Z DACs
  double lastApplied_ = 0;
  double bulk_ = 1;
  bool afterPre_ = false;
  std::atomic<double> phaseStart_{1};
  Positioner positioner_;
  // The Zaber stages behind the instrument's relay (command 73): position in microsteps and
  // the settings each one keeps. False for an instruction that answers nothing (reset).
  struct ZaberStages {
    std::int32_t pos[3] = {0, 0, 0};
    std::int32_t setting[3][64] = {};
  } zaber_;
  bool ZaberStage(int device, int command, std::int32_t data, std::int32_t* reply);
  // A motion of the positioner (131, 132, 133): moves the axis at its pace, stops at a limit;
  // the reply byte, or -1 when a stop byte ended it (nothing is answered then).
  int PositionerMotion(const Packet& p);
  bool substrateRan_ = false;  // a surface interrogation substrate run came
  // The substrate's potential at the end of its run, and the instrument's time since (s): the time
  // of the readings of it taken since (each its count of converter samples), so that how far it
  // has relaxed when the program reads it does not depend on how quickly the program asks.
  double substrateEndE_ = 0, substrateRelaxed_ = 0;
  int tableCheck_ = 0;
  std::vector<std::uint16_t> waveMemory_;     // command 23: 65536 words of waveform memory
  std::vector<std::uint16_t> rotationTable_;  // command 50
  bool lvdtArmed_ = false;                    // an LVDT table came after command 1: command 3 starts it
  int adcCount_ = 1;                          // commands 7 and 18
  int eGainStages_ = 0;                       // command 123
  int pending_ = -1;                          // a byte read ahead and given back
  // Bytes taken from the terminal and not yet read: one system call takes what has come, so a
  // traced or loaded simulator still reads a table at the pace of its own loop.
  std::uint8_t input_[4096];
  int inputAt_ = 0, inputEnd_ = 0;
  std::uint8_t store_[4096];
  double lastStepTime_ = 0;  // when the cell was last advanced

  // Run control.
  bool stopSeen_ = false, paused_ = false;
  int reverse_ = 0;  // reverse bytes not yet taken
  std::atomic<int> afterStopsSent_{0};
  // A stop byte ended the work under way: the afterStop bytes go out all the same.
  void SendAfterStop();
  // Fault counts: bytes sent so far, and the count at which each fault was armed (-1: not yet).
  long sent_ = 0, stallArmedAt_ = -1, hangupArmedAt_ = -1, loseArmedAt_ = -1;

  mutable std::mutex mu_;
  std::vector<Packet> packets_;
  std::vector<std::uint8_t> idBytes_, controlBytes_;
  std::vector<long> turns_;
  std::vector<double> sweepPotentials_;
  std::string firmware_;
  int firmwareRecords_ = -1;
};

// The identification record the simulator sends for command 62.
std::vector<std::uint8_t> IdentificationRecord();

}  // namespace qevsim
