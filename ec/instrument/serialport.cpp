#include "instrument/serialport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "base/settings.h"
#include "instrument/wire.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "platform/ui.h"

std::int32_t g_linkOk = 0;

namespace {
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
// The last failed series of link checks: when it ended, and when the line last brought a byte
// then (-1: none, or a check answered since); its checks and how long they took.
long long g_seriesFailedMs = -1, g_heardBeforeSeriesMs = 0;
CSerialPort::FailedSeries g_failedSeries;

// Waits up to ms for the byte want, discarding every other byte; false on time-out or failure.
// Reads until `want` comes, within ms; the other bytes read meanwhile are counted in *others.
bool AwaitByte(std::uint8_t want, int ms, std::uint32_t* others) {
  platform::SerialPort& port = platform::ThePort();
  long long deadline = NowMs() + ms;
  for (;;) {
    long long left = deadline - NowMs();
    if (left <= 0) return false;
    std::uint8_t b = 0;
    if (!port.ReadExact(&b, 1, static_cast<int>(left))) return false;
    if (b == want) return true;
    ++*others;
  }
}
}  // namespace

namespace {
LinkFault g_lastFault;
std::uint32_t Bounded(long long ms) { return static_cast<std::uint32_t>(std::max<long long>(ms, 0)); }
// The bound a wait of ms really has (the tests raise the shortest wait).
std::uint32_t BoundOf(int ms) { return static_cast<std::uint32_t>(std::max(ms, platform::SerialPort::MinimumWaitMs())); }
}  // namespace

void NoteLinkFault(std::string what, std::uint32_t boundMs, std::uint32_t waitedMs, std::string advice) {
  g_lastFault = {std::move(what), boundMs, waitedMs, std::move(advice)};
}
void ClearLinkFault() { g_lastFault = {}; }
const LinkFault& LastLinkFault() { return g_lastFault; }

std::string LinkFaultText() {
  const LinkFault& f = g_lastFault;
  if (f.what.empty()) return {};
  if (f.boundMs == 0) return f.what;
  return f.what + " within " + std::to_string(f.boundMs) + " ms (waited " + std::to_string(f.waitedMs) + " ms)";
}

CSerialPort::CSerialPort() = default;

std::string PortErrorText(std::int32_t code) {
  switch (code) {
    case kPortErrorOpen: return "Can not open com port.";
    case kPortErrorInUse: return "Can not open the specified com port. It may be in use.";
    case kPortErrorSetupComm: return "SetupComm function failed. The system may still work.";
    case kPortErrorSetCommState: return "SetCommState function failed. The system may still work.";
    default: return {};
  }
}

void CSerialPort::ShowPortError(std::int32_t code, const std::string& why) {
  if (m_showErrors != 1) return;
  platform::Beep(platform::BeepKind::Default);
  platform::MessageBox(why.empty() ? PortErrorText(code) : PortErrorText(code) + "\n" + why, "Error",
                       platform::Buttons::Ok, platform::Icon::Warning);
}

std::string CSerialPort::InUseText(std::int32_t comPort) {
  if (!platform::ThePort().InUse()) return {};
  return platform::Format("COM%d (%s) is in use by another program.", static_cast<int>(comPort),
                          platform::SerialPort::DevicePathFor(comPort).c_str());
}

std::int32_t CSerialPort::OpenPort() {
  g_linkOk = 0;
  platform::SerialPort& port = platform::ThePort();
  port.Close();
  if (g_comPort < 1 || !port.OpenCom(g_comPort)) {
    ShowPortError(kPortErrorOpen, g_comPort < 1 ? std::string() : InUseText(g_comPort));
    return 0;
  }
  port.Purge();
  if (!port.Configure(g_fastComSpeed == 1 ? 115200 : 19200)) {
    ShowPortError(kPortErrorInUse);
    port.Close();
    return 0;
  }
  m_failed = false;
  g_linkOk = 1;
  g_seriesFailedMs = -1;  // a port opened afresh is asked afresh
  return 1;
}

bool CSerialPort::SetBaud(int baud) { return platform::ThePort().Configure(baud); }
std::uint32_t CSerialPort::UnsentMs() { return static_cast<std::uint32_t>(platform::ThePort().UnsentMs()); }
void CSerialPort::Drain() { platform::ThePort().Drain(); }

void CSerialPort::MarkFailed() {
  m_failed = true;
  g_linkOk = 0;
}

std::int32_t CSerialPort::WriteByte(std::uint8_t byte) {
  m_byte = byte;
  m_terminator = 0;
  if (!platform::ThePort().WriteByte(byte)) {
    MarkFailed();
    return 0;
  }
  return 1;
}

std::int32_t CSerialPort::WriteByteCounted(std::uint8_t byte, int* waiting) {
  m_byte = byte;
  m_terminator = 0;
  if (!platform::ThePort().WriteByteCounted(byte, waiting)) {
    MarkFailed();
    return 0;
  }
  return 1;
}

std::int32_t CSerialPort::CheckLink() {
  m_failed = false;
  m_unaskedBytes = 0;
  platform::SerialPort& port = platform::ThePort();
  // Nothing that came before the sync byte is written can be its echo or the answer: what is
  // queued is dropped, counted with the bytes nobody asked for. A reply that came after its
  // exchange gave up, or an echo and answer of an instrument out of step, would pass for this
  // check's own; this check's echo and answer would then be taken for the next exchange's, and so
  // on down to a run's first reading. Bytes lost because the port's input buffer was full ended
  // the run that streamed them (the line itself is sound): what is left of that stream goes too,
  // and an instrument that still sends it is found sending data that nobody asked for (and
  // stopped by the caller's retry).
  if (port.InputLost()) port.Purge();
  std::uint8_t stale[256];
  for (int k = 0, n; k < 64 && (n = port.ReadAvailable(stale, static_cast<int>(sizeof stale))) > 0; ++k)
    m_unaskedBytes += static_cast<std::uint32_t>(n);
  // A port that cannot be written or read is a failed link at once.
  if (!port.IsOpen() || !WriteByte(wire::kSyncByte)) {
    NoteLinkFault(port.IsOpen() ? "the port could not be written (" + port.LastError() + ")" : "the port is not open", 0, 0);
    g_linkOk = 0;
    return 0;
  }
  long long t0 = NowMs();
  if (!AwaitByte(wire::kSyncByte, wire::kLinkTimeoutMs, &m_unaskedBytes)) {
    NoteLinkFault(port.Failed() ? "the port failed (" + port.LastError() + ")" : "no echo of the link check's sync byte",
                  port.Failed() ? 0 : BoundOf(wire::kLinkTimeoutMs), Bounded(NowMs() - t0));
    g_linkOk = 0;
    return 0;
  }
  if (!WriteByte(wire::IdByteForModel(m_model))) {
    NoteLinkFault("the port could not be written (" + port.LastError() + ")", 0, 0);
    return 0;
  }
  t0 = NowMs();
  if (!AwaitByte(wire::kAnswerByte, wire::kLinkTimeoutMs, &m_unaskedBytes)) {
    NoteLinkFault(port.Failed() ? "the port failed (" + port.LastError() + ")" : "no answer to the link check's model byte",
                  port.Failed() ? 0 : BoundOf(wire::kLinkTimeoutMs), Bounded(NowMs() - t0));
    g_linkOk = 0;
    return 0;
  }
  // Linked once the instrument answered: not while its answer is still awaited.
  g_linkOk = 1;
  g_seriesFailedMs = -1;
  return 1;
}

void CSerialPort::NoteSeriesFailed(int checks, std::uint32_t ms) {
  g_seriesFailedMs = NowMs();
  g_heardBeforeSeriesMs = g_seriesFailedMs - platform::ThePort().SilentMs();
  g_failedSeries = {checks, ms};
}

CSerialPort::FailedSeries CSerialPort::SeriesFailedJustNow() {
  if (g_seriesFailedMs < 0) return {};
  const long long now = NowMs();
  // Heard since: the line's last byte came after the one it had brought when the series failed.
  const bool heard = now - platform::ThePort().SilentMs() > g_heardBeforeSeriesMs + 1;
  return !heard && now - g_seriesFailedMs <= kSeriesFreshMs ? g_failedSeries : FailedSeries{};
}

std::int32_t CSerialPort::CheckLinkRetrying(int retries, const std::function<void(std::uint32_t)>& wait) {
  const long long t0 = NowMs();
  std::int32_t ok = CheckLink();
  bool stopped = false;
  int strays = 0;
  int checks = 1;
  for (int k = 0; k < retries && ok != 1; ++k, ++checks) {
    // Checks that failed among bytes nobody asked for: the instrument still streams. One stray
    // byte where the echo or the answer was awaited is that byte garbled on the way: the check
    // is only made again.
    strays += m_unaskedBytes;
    if (!stopped && strays > 1) stopped = StopUnaskedStream(kStopDelayMs, wait);
    else wait(200);
    ok = CheckLink();
  }
  if (ok != 1 && stopped)
    NoteLinkFault("the instrument goes on sending data that nobody asked for and did not stop when told to", 0, 0,
                  kStillStreamingAdvice);
  if (ok != 1 && retries > 0) NoteSeriesFailed(checks, Bounded(NowMs() - t0));
  return ok;
}

bool CSerialPort::StopUnaskedStream(std::uint32_t stopDelayMs, const std::function<void(std::uint32_t)>& wait) {
  platform::SerialPort& port = platform::ThePort();
  // A run that lost bytes because the port's input buffer was full ended without stopping the
  // instrument, which may still send its stream.
  const bool lost = port.InputLost();
  if (lost) port.Purge();
  std::uint8_t buf[256];
  const int n = lost ? 0 : port.ReadAvailable(buf, static_cast<int>(sizeof buf));
  if (!lost && n <= 0 && m_unaskedBytes == 0) return false;
  std::fprintf(stderr, lost ? "The last run lost bytes from the instrument: the instrument is stopped.\n"
                            : "The instrument sent data that nobody asked for (a run the program did not end): it "
                              "is stopped.\n");
  WriteByte(wire::kStopByte);
  wait(stopDelayMs);
  WriteByte(wire::kStopByte);
  wait(100);
  DiscardInput(10, wait);
  m_unaskedBytes = 0;
  return true;
}

std::uint32_t CSerialPort::DiscardInput(int quietLooks, const std::function<void(std::uint32_t)>& wait,
                                        const std::function<void(std::uint8_t)>& seen) {
  constexpr int kLookMs = 5;
  constexpr int kMostLooks = 2000;  // a stream that never ends is left to the next reader's checks
  std::uint32_t dropped = 0;
  std::uint8_t buf[256];
  for (int quiet = 0, looks = 0; quiet < quietLooks && looks < kMostLooks; ++looks) {
    const int n = platform::ThePort().ReadAvailable(buf, static_cast<int>(sizeof buf));
    if (n < 0) {
      MarkFailed();
      break;
    }
    if (n > 0) {
      if (seen)
        for (int k = 0; k < n; ++k) seen(buf[k]);
      dropped += static_cast<std::uint32_t>(n);
      quiet = 0;
      continue;
    }
    ++quiet;
    wait(kLookMs);
  }
  return dropped;
}

std::int32_t CSerialPort::WriteStopByte() {
  if (!WriteByte(wire::kStopByte)) return 0;
  DiscardInput(10, [](std::uint32_t ms) {
    platform::PumpMessages();
    platform::Sleep(ms);
  });
  return 1;
}

std::int32_t CSerialPort::ReadByteNoWait() {
  std::uint8_t b = 0;
  int n = platform::ThePort().ReadAvailable(&b, 1);
  if (n < 0) MarkFailed();
  if (n != 1) return -1;
  m_byte = b;
  return b;
}

std::int32_t CSerialPort::ReadByte() {
  if (m_failed) return 0;  // the exchange has already failed: do not wait again
  std::uint8_t b = 0;
  const long long t0 = NowMs();
  if (!platform::ThePort().ReadExact(&b, 1, static_cast<int>(kReplyTimeoutMs))) {
    platform::SerialPort& port = platform::ThePort();
    NoteLinkFault(port.Failed() ? "the port failed (" + port.LastError() + ")" : "no further byte of a reply",
                  port.Failed() ? 0 : BoundOf(static_cast<int>(kReplyTimeoutMs)), Bounded(NowMs() - t0));
    MarkFailed();
    return 0;
  }
  m_byte = b;
  return b;
}

std::int32_t CSerialPort::ReadByteTimeout(std::uint32_t ms) {
  std::uint8_t b = 0;
  if (!platform::ThePort().ReadExact(&b, 1, static_cast<int>(ms))) return 255;
  m_byte = b;
  return b;
}

float CSerialPort::ReadLE(int n) {
  long double v = 0, scale = 1;
  for (int i = 0; i < n; ++i) {
    v += static_cast<long double>(ReadByte()) * scale;
    scale *= 256;
  }
  return static_cast<float>(v);
}

float CSerialPort::ReadLE16() { return ReadLE(2); }
float CSerialPort::ReadLE24() { return ReadLE(3); }
float CSerialPort::ReadLE32() { return ReadLE(4); }
float CSerialPort::ReadLE40() { return ReadLE(5); }
float CSerialPort::ReadLE48() { return ReadLE(6); }

std::uint32_t CSerialPort::WaitForInput() {
  platform::SerialPort& port = platform::ThePort();
  long long deadline = NowMs() + kReplyTimeoutMs;
  while (port.QueuedBytes() == 0) {
    const long long left = deadline - NowMs();
    if (left <= 0 || port.Failed()) {
      MarkFailed();
      return 0;
    }
    port.AwaitInput(static_cast<int>(left));
  }
  return static_cast<std::uint32_t>(port.QueuedBytes());
}

void CSerialPort::ReadAvailable(std::uint8_t* buf, std::uint32_t max, std::uint32_t* count) {
  int n = platform::ThePort().ReadAvailable(buf, static_cast<int>(max));
  if (n < 0) {
    MarkFailed();
    n = 0;
  }
  if (count) *count = static_cast<std::uint32_t>(n);
}
