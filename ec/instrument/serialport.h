// The port layer: every sender reaches the instrument through a CSerialPort
// over the one process-wide port (platform::ThePort()). An object's own state is
// its error-reporting flag, the model number its link check announces and
// whether the link failed during its last exchange.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// 1 when the last port open or link check succeeded.
extern std::int32_t g_linkOk;

class CSerialPort {
 public:
  CSerialPort();
  ~CSerialPort() = default;  // the shared port stays open

  // Closes and reopens port g_comPort at the configured speed; 1 opened, 0 failed.
  std::int32_t OpenPort();
  // Why port comPort could not be opened when another program holds it, for the line under
  // "Can not open com port."; empty when the last open failed for another reason.
  static std::string InUseText(std::int32_t comPort);
  // Sync byte and its echo, identification byte of m_model and the answer; 1 or 0.
  std::int32_t CheckLink();
  // The link check, made again up to `retries` times after a failed one with wait(200 ms)
  // between: an instrument behind a loaded machine may echo late, and a dead link still
  // fails within about (retries + 1) x 110 ms + retries x 200 ms.
  // Checks that fail among bytes nobody asked for (more than one: an instrument still streaming
  // a run that the program did not end, as when it was killed mid-run; a single one is an echo
  // or answer garbled on the way) stop that stream first (StopUnaskedStream); when the link
  // still fails, the fault says what the user must do.
  std::int32_t CheckLinkRetrying(int retries, const std::function<void(std::uint32_t)>& wait);
  // A series of link checks made again and again failed just now (within kSeriesFreshMs), and
  // the line brought nothing since: the next sender (a run after its entry's accessory query)
  // makes one check, not a second series, as the instrument was asked for seconds already, and
  // counts the series' checks among its own when it says how many were made. A check answered
  // ends it.
  struct FailedSeries {
    int checks = 0;        // 0: no series failed just now
    std::uint32_t ms = 0;  // from its first check's sync byte to its last check's end
  };
  static void NoteSeriesFailed(int checks, std::uint32_t ms);
  static FailedSeries SeriesFailedJustNow();
  static constexpr long long kSeriesFreshMs = 5000;
  // Stops an instrument that sends what nobody asked for: when bytes are queued or the last
  // link check read some, the stop sequence of a run's clean-up (stop byte, stopDelayMs, stop
  // byte, 100 ms) and the stream's tail dropped. True when it had to.
  bool StopUnaskedStream(std::uint32_t stopDelayMs, const std::function<void(std::uint32_t)>& wait);
  // Drops what is left in the input, looking again while more keeps coming: the line is quiet
  // after quietLooks empty looks in a row, wait(ms) between looks. The count of bytes dropped;
  // each is shown to `seen` (when given) on its way out.
  std::uint32_t DiscardInput(int quietLooks, const std::function<void(std::uint32_t)>& wait,
                             const std::function<void(std::uint8_t)>& seen = {});
  // The stop byte, then what the instrument still sends after it (the end of a reply that
  // crossed the stop on the line) read off as the run's clean-up does (DiscardInput, messages
  // let through between its looks), so that the next exchange reads its own replies. 0 when
  // the byte could not be written.
  std::int32_t WriteStopByte();
  // Writes one byte, retrying for up to 110 ms; 0 (and the link marked failed)
  // when it could not be written.
  std::int32_t WriteByte(std::uint8_t byte);
  // The same, with the bytes that waited to be read as it left in *waiting (see
  // platform::SerialPort::WriteByteCounted).
  std::int32_t WriteByteCounted(std::uint8_t byte, int* waiting);
  // A queued byte 0-255, or -1 when none is queued or the read failed. Never waits.
  std::int32_t ReadByteNoWait();
  // The next byte. Waits at most kReplyTimeoutMs: a silent or vanished instrument
  // gives 0 and marks the link failed (Failed()).
  std::int32_t ReadByte();
  // How long what was written still takes to leave the port (ms), and a wait until it has left
  // (where the port's driver can tell: a pseudo-terminal has nothing to wait for).
  static std::uint32_t UnsentMs();
  static void Drain();
  // The next byte within the given time, or 255 on time-out.
  std::int32_t ReadByteTimeout(std::uint32_t ms);
  // Unsigned little-endian numbers of 2-6 bytes, rounded to single precision.
  float ReadLE16();
  float ReadLE24();
  float ReadLE32();
  float ReadLE40();
  float ReadLE48();
  // Beep and box for a port error (PortError) when m_showErrors is 1; a reason, when given,
  // stands on the line below.
  void ShowPortError(std::int32_t code, const std::string& why = {});
  // Waits (bounded) until at least one byte is queued; the queued count, 0 on time-out.
  std::uint32_t WaitForInput();
  // Reads every queued byte (at most max) into buf; the count in *count.
  void ReadAvailable(std::uint8_t* buf, std::uint32_t max, std::uint32_t* count);

  // True when a write failed or a bounded read timed out since the last ClearFailed
  // (each CheckLink starts afresh).
  bool Failed() const { return m_failed; }
  void ClearFailed() { m_failed = false; }
  // Reconfigures the open shared port for a baud rate without reopening it.
  static bool SetBaud(int baud);

  static constexpr std::uint32_t kReplyTimeoutMs = 3000;
  static constexpr std::uint32_t kStopDelayMs = 100;  // between the two stop bytes

  std::int32_t m_showErrors = 1;
  std::int32_t m_model = 2360;
  std::uint8_t m_byte = 0;
  std::uint8_t m_terminator = 0;

 private:
  float ReadLE(int n);
  void MarkFailed();
  bool m_failed = false;
  std::uint32_t m_unaskedBytes = 0;  // bytes the last link check read that were not its replies
};

// The wait on the instrument that ran out last, or the reading that could not be one: what
// was awaited, the bound of the wait and how long it lasted (ms). A run that a link fault
// ends logs it with its "Link failed.".
struct LinkFault {
  std::string what;
  std::uint32_t boundMs = 0, waitedMs = 0;
  std::string advice;  // what the user must do, when the program cannot mend it
};
void NoteLinkFault(std::string what, std::uint32_t boundMs, std::uint32_t waitedMs, std::string advice = {});
// The advice when an instrument streams on after the stop bytes.
inline constexpr const char* kStillStreamingAdvice =
    "The instrument goes on sending the data of an earlier run and did not stop when told to. "
    "Switch the instrument off and on again, then start the run again.";
void ClearLinkFault();
const LinkFault& LastLinkFault();
// "no echo of the link check's sync byte within 110 ms (waited 112 ms)"; empty when none.
std::string LinkFaultText();

// The port's numbered errors (PortErrorText); the numbers are the system's own.
enum PortError : std::int32_t {
  kPortErrorOpen = 5, kPortErrorInUse = 6, kPortErrorSetupComm = 7, kPortErrorSetCommState = 8,
};
std::string PortErrorText(std::int32_t code);
