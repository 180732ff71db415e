// Serial port over termios: raw 8N1 at the instrument's baud rates, a count of
// queued bytes, purge, non-blocking and bounded reads, and writes retried for a
// short while. Port n ("COMn") maps to a device path: the profile key
// [Ports] COMn=, else the environment variable QEV_COMn, else /dev/ttyUSB<n-1>.
//
// While the port is open a reader thread drains the device into the port's input buffer
// (kInputBufferBytes), so that the instrument's bytes are taken off the line while the
// user-interface thread is held (a modal dialog of another window, a long paint): a USB
// adapter without flow control keeps only a few kilobytes. Everything else (the loops, their
// waits, writes) stays on the user-interface thread and reads from that buffer. A streaming
// line is read in batches (kBatchMs).
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class SerialPort {
 public:
  SerialPort();
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // The device path of COMn; the profile consulted is the one given to SetPortProfile.
  static std::string DevicePathFor(int n);
  static void SetPortProfile(const std::string& profilePath);

  bool Open(const std::string& device);
  bool OpenCom(int n) { return Open(DevicePathFor(n)); }
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Device() const { return device_; }

  // Raw 8 data bits, no parity, one stop bit, no flow control; false for an unsupported rate.
  bool Configure(int baud);
  int Baud() const { return baud_; }

  // Bytes waiting to be read, those already taken from the device included (0 when closed).
  int QueuedBytes() const;
  // A descriptor that polls readable while input waits to be read (or the port has failed):
  // waits on the port wait on it (-1 when closed).
  int InputFd() const;
  // Sleeps until input waits, the port fails or ms have passed (no messages are pumped).
  void AwaitInput(int ms) const;
  // Drops everything waiting to be read; what the program wrote still goes out.
  void Purge();
  // Reads what is waiting now, up to max bytes: the count, 0 when nothing waits, -1 when the port failed
  // (after the bytes that came before the failure). Bytes come from the port's input buffer,
  // without a system call; when it is empty, one read of the device takes all that it holds, so
  // that nothing that has come is missed while the reader lets a batch gather (see Ready).
  int ReadAvailable(std::uint8_t* buf, int max);
  // Bytes taken from the device and not yet handed out: served without a system call.
  int Buffered() const;
  // Bytes that can be read now: those of the input buffer or, when it is empty, what the device
  // holds (taken into the buffer here): what a reader that took every byte as it came would hold.
  int Ready();
  // The reads of the device since the port was opened, and the bytes they took (those lost to a
  // full buffer included).
  long long DeviceReads() const;
  long long BytesRead() const;
  // Milliseconds since a read of the device last found bytes (since the port was opened when none
  // did): how long the line has been silent, however much of what came waits unread.
  long long SilentMs() const;
  // The input buffer: 8 times the driver input queue the instrument's software asks for
  // (131,072 bytes), over a minute and a half of the line at 115200 baud. Bytes that come while it
  // is full are lost: the port then fails once the bytes before them have been read.
  static constexpr int kInputBufferBytes = 1 << 20;
  // While the line streams (a burst of kBurstBytes or more since the program last wrote or the
  // line was last silent for two batches) the reader reads it once in kBatchMs, and InputFd()
  // polls readable at most as often: a run's waits wake for a batch of bytes, not for every few
  // (a hundred or two wake-ups a second, not thousands). A batch is some 100 bytes at 115200 baud,
  // far less than any adapter or terminal holds. The first bytes after a silence or after a write
  // of the program (the answers of an exchange) are taken as they come.
  static constexpr int kBatchMs = 10;
  static constexpr int kBurstBytes = 16;
  // Whether ports opened from now on run the reader, and the size of their input buffer (on, with
  // kInputBufferBytes, unless a test shows what the reader keeps or what a full buffer loses).
  static void UseReader(bool on, int bufferBytes = kInputBufferBytes);
  // True while the reader drains this port.
  bool Reading() const;
  // True while the reader reads a streaming line in batches (it ends with a batch that finds
  // nothing new).
  bool Batching() const;
  // Reads exactly n bytes within timeoutMs (at least MinimumWaitMs when positive); false on
  // time-out or failure (bytes read so far in *got).
  bool ReadExact(std::uint8_t* buf, int n, int timeoutMs, int* got = nullptr);
  // The shortest wait for bytes, in ms: 0 (every wait as long as asked) unless the environment
  // variable QEV_MIN_WAIT_MS says otherwise. The tests raise it: their simulated instrument runs
  // on a loaded machine, where a process may not be scheduled within the protocol's 110 ms.
  static int MinimumWaitMs();
  // The waits of ReadExact that ran out since the port was opened, each counted at the length
  // it was given (ms): what a silent instrument cost, whatever the machine's load.
  long long ExpiredWaitMs() const { return expiredWaitMs_; }
  // Writes every byte, retrying for up to 110 ms; false when they could not all be written.
  bool Write(const std::uint8_t* buf, int n);
  bool WriteByte(std::uint8_t b) { return Write(&b, 1); }
  // Writes b as WriteByte does, counting first the bytes that wait to be read as it leaves: those
  // the device holds are taken into the buffer (a terminal's bytes on their way included), so that
  // *waiting (never negative) holds every byte that came before b, and none that came after.
  bool WriteByteCounted(std::uint8_t b, int* waiting);
  // Waits until the output has left the port.
  void Drain();
  // How long what was written still takes to leave the port (ms, rounded up): the line time at
  // the port's rate of what the driver still holds, or of the bytes written whose line time has
  // not passed yet, whichever is more (a pseudo-terminal takes every byte at once and holds none).
  int UnsentMs() const;
  // True after a hang-up, a read/write error or lost input; cleared by Open.
  bool Failed() const;
  // Bytes from the instrument were lost because the input buffer was full (the bytes before them
  // came whole and in order; every byte after them is dropped): cleared by Purge and Open.
  bool InputLost() const;
  std::string LastError() const;
  // True when the last Open failed because another program holds the port.
  bool InUse() const { return inUse_; }

 private:
  // The reader: waits on the device and on wakeFd_ (Close, Write), and drains the device into the
  // buffer, in batches while the line streams.
  void ReaderLoop();
  // One read of the device into the buffer (mu_ held): bytes read, 0 none, -1 the port failed.
  int FillLocked();
  // With the buffer empty, what the device holds now is read into it (mu_ held): a look at the
  // port sees every byte that has come, whether or not the reader, which reads a streaming line
  // in batches, has taken it yet.
  void TakeHeldLocked();
  void FailLocked(const std::string& why);
  // inputFd_ polls readable exactly while bytes wait in the buffer or the port has failed (mu_ held).
  void SignalLocked();
  void StopReader();

  // Set and closed by the user-interface thread while no reader runs; atomic, as a test's
  // simulated instrument asks what waits unread from its own thread.
  std::atomic<int> fd_{-1};
  int baud_ = 0;
  bool inUse_ = false;
  long long expiredWaitMs_ = 0;
  long long lineFreeUs_ = 0;  // when the bytes written have had their line time (NowUs)
  std::string device_;
  int inputFd_ = -1;  // an eventfd: readable while input waits (see SignalLocked)
  int wakeFd_ = -1;   // an eventfd: Close and Write wake the reader with it
  std::atomic<bool> closing_{false};  // the wake is Close's
  std::thread reader_;

  mutable std::mutex mu_;  // guards what follows
  std::vector<std::uint8_t> buf_;  // a ring of kInputBufferBytes
  std::size_t head_ = 0, count_ = 0;
  long long deviceReads_ = 0, bytesRead_ = 0;
  long long lostBytes_ = 0;  // came while the buffer was full
  bool failed_ = false;
  bool signalled_ = false;  // inputFd_ is readable
  bool readerRunning_ = false;
  bool batching_ = false;      // the reader sleeps a batch's time before its next read
  long long lastBytesMs_ = 0;  // when a read of the device last found bytes
  long burst_ = 0;             // bytes read since the last write or silence (see kBatchMs)
  std::string error_;
};

// The one process-wide port handle through which everything talks to the instrument.
SerialPort& ThePort();

}  // namespace platform
