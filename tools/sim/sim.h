// The simulated instrument: serves the wire protocol on a pseudo-terminal with
// a simple electrochemical cell behind it. The program's tests run it in process
// on a thread or as the program qev-sim.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace qevsim {

struct Options {
  double speed = 1.0;        // run this many times faster than real time
  double drop = 0.0;         // probability that a byte sent is lost
  double garble = 0.0;       // probability that a byte sent is changed
  // Stall (nothing more is answered) and hang-up (the terminal is closed), struck by counts,
  // never by the clock: armed when a packet of ...AfterCommand arrives (-1: from the start),
  // they strike once the instrument has sent ...AfterBytes more bytes (-1: never).
  long stallAfterBytes = -1;
  int stallAfterCommand = -1;
  long hangupAfterBytes = -1;
  int hangupAfterCommand = -1;
  unsigned seed = 12345;
  bool blankStore = false;   // the calibration store holds nothing (all 255)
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
    double formalE = 0.25;     // V
    double concentration = 1e-6;  // mol/cm^3 (1 mM)
    double diffusion = 1e-5;   // cm^2/s
    double area = 0.0707;      // cm^2
    double temperature = 298.15;  // K
    double cdl = 20e-6;        // F/cm^2
    double ru = 100.0;         // ohm
    double noise = 1e-9;       // A (standard deviation)
    double ocp = 0.25;         // V, open-circuit potential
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
  // The last current without noise.
  double LastCurrent() const { return lastCurrent_; }
  double Noise();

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
  bool SendLE(std::uint64_t value, int bytes);
  // Waits simSeconds of instrument time (shortened by the speed option), taking
  // stop, pause, resume and reverse bytes as they come; pauses hold the wait.
  // False when a stop byte came (or the link went away): the stream must end.
  bool Pace(double simSeconds);
  // Takes a pending reverse-scan request.
  bool TakeReverse();
  bool StopSeen() const { return stopSeen_; }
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
  // Potential now applied to the cell (V) from the DAC words; the open-circuit
  // potential while the cell is off or switched to open circuit.
  double CellPotential() const;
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

  // ---- what tests look at (thread-safe copies) ----
  std::vector<Packet> Packets() const;
  std::vector<std::uint8_t> IdBytes() const;
  std::vector<std::uint8_t> ControlBytes() const;  // stop/pause/resume/reverse/zero-current bytes seen
  std::string FirmwareText() const;                // the HEX text of the last upload
  int FirmwareRecords() const;                     // valid data records of the last upload (-1: bad file)
  std::vector<std::uint8_t> Store() const;
  // Writes bytes into the calibration store (tests prepare a stored calibration).
  void PokeStore(int at, const std::vector<std::uint8_t>& bytes);
  // The potential the DACs put out (V), whether or not the cell is connected.
  double DacPotential() const;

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
  bool Stalled() const;
  void CheckHangup();
  void ArmFaults(int code);
  void Log(const Packet& p);

  int fd_;
  int slaveFd_ = -1;  // kept open so the terminal does not hang up between clients
  Options opt_;
  Cell cell_;
  Cell cell2_;
  std::mt19937 rng_;
  std::uniform_real_distribution<double> uni_{0.0, 1.0};
  bool gone_ = false;

  // Instrument state.
  int e1Word_ = 32768, eBiasWord_ = 32768, eBiasFrac_ = 0, potentialRange_ = 1;
  bool cellOn_ = false, openCircuit_ = false, ocReading_ = false, immediateCell_ = false;
  double immediateE_ = 0;
  int gainStages_ = 0;  // channel-1 x10 stages on (command 8)
  int sensCode_ = 6, adcRange1_ = 1, adcRange2_ = 1, adcInput_ = 0;
  int iBiasWord_ = 32768;  // current-bias DAC (offset added at the converter)
  int e2Word_ = 32768, e2Mode_ = 0;           // E2 DAC (command 5)
  int sens2Code_ = 5, gain2Stages_ = 0;       // channel 2 range (1e-6 A/V) and x10 stages (121, 122)
  std::vector<std::uint16_t> fastSweep_;       // command 14 words
  int measureConfig_ = 0;                      // command 120
  int tableCheck_ = 0;
  std::uint8_t store_[4096];
  double lastStepTime_ = 0;  // when the cell was last advanced

  // Run control.
  bool stopSeen_ = false, paused_ = false, reverse_ = false;
  // Fault counts: bytes sent so far, and the count at which each fault was armed (-1: not yet).
  long sent_ = 0, stallArmedAt_ = -1, hangupArmedAt_ = -1;

  mutable std::mutex mu_;
  std::vector<Packet> packets_;
  std::vector<std::uint8_t> idBytes_, controlBytes_;
  std::string firmware_;
  int firmwareRecords_ = -1;
};

// The identification record the simulator sends for command 62.
std::vector<std::uint8_t> IdentificationRecord();

}  // namespace qevsim
