// Serial port over termios: raw 8N1 at the instrument's baud rates, a count of
// queued bytes, purge, non-blocking and bounded reads, and writes retried for a
// short while. Port n ("COMn") maps to a device path: the profile key
// [Ports] COMn=, else the environment variable QEV_COMn, else /dev/ttyUSB<n-1>.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort() { Close(); }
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
  // Drops everything waiting in both directions.
  void Purge();
  // Reads what is waiting now, up to max bytes: the count, 0 when nothing waits, -1 when the port failed.
  // Bytes come from the port's buffer; when it is empty, one read of the device takes all that
  // the device holds (up to the buffer's size), so byte-at-a-time readers cost one system call
  // per batch, not per byte.
  int ReadAvailable(std::uint8_t* buf, int max);
  // Bytes taken from the device and not yet handed out: served without a system call.
  int Buffered() const { return rend_ - rpos_; }
  // The reads of the device since the port was opened.
  long long DeviceReads() const { return deviceReads_; }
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
  // Waits until the output has left the port.
  void Drain();
  // True after a hang-up or read/write error; cleared by Open.
  bool Failed() const { return failed_; }
  const std::string& LastError() const { return error_; }
  // True when the last Open failed because another program holds the port.
  bool InUse() const { return inUse_; }
  int Fd() const { return fd_; }

 private:
  int fd_ = -1;
  int baud_ = 0;
  bool failed_ = false;
  bool inUse_ = false;
  long long expiredWaitMs_ = 0;
  long long deviceReads_ = 0;
  // The read buffer: bytes rpos_ ... rend_ - 1 are waiting to be handed out.
  static constexpr int kBufferSize = 4096;
  std::uint8_t rbuf_[kBufferSize];
  int rpos_ = 0, rend_ = 0;
  // One read of the device into the empty buffer: as ReadAvailable's result.
  int Fill();
  std::string device_;
  std::string error_;
};

// The one process-wide port handle through which everything talks to the instrument.
SerialPort& ThePort();

}  // namespace platform
