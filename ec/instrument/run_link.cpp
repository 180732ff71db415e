// The runner's link: words and packets onto the line, the stop sequence, and the
// waiting readers that keep the window alive while the instrument is silent.
#include <algorithm>
#include <cmath>

#include "instrument/acsignal.h"
#include "instrument/run_parts.h"
#include "instrument/runflags.h"
#include "instrument/wire.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "platform/ui.h"

// ------------------------------------------------------------------ waits

void RunLink::PumpMessages() { platform::PumpMessages(); }

namespace {
// Waits ms on the window's events until the time is up or stop() says so; true when it did.
template <class Stop>
bool WaitEvents(std::uint32_t ms, Stop&& stop) {
  platform::PumpMessages();
  const std::uint32_t start = platform::TickCount();
  for (;;) {
    if (stop()) return true;
    const std::uint32_t gone = platform::TickCount() - start;
    if (gone >= ms) return false;
    platform::WaitForEvents(-1, ms - gone);
  }
}
}  // namespace

void RunLink::WaitPumping(std::uint32_t ms) {
  WaitEvents(ms, [] { return false; });
}

bool RunLink::WaitUnlessStopped(std::uint32_t ms) {
  return WaitEvents(ms, [this] { return m_runControl.stopRequested != 0; });
}

void RunLink::SleepMs(float ms) {
  if (ms >= 1) platform::Sleep(static_cast<std::uint32_t>(ms));
}

bool RunLink::TimedWait(float seconds, const std::function<void(std::uint32_t)>& pass,
                        const std::function<bool()>& endNow, bool* stopped, std::uint32_t passEveryMs) {
  *stopped = false;
  const std::uint32_t s = platform::TickCount();
  const std::uint32_t end = s + static_cast<std::uint32_t>(static_cast<std::int64_t>(seconds * 1000.0f));
  const std::uint32_t step = std::max<std::uint32_t>(passEveryMs, 1);
  std::uint32_t prev = s;
  bool first = true;
  for (;;) {
    std::uint32_t now = platform::TickCount();
    if (static_cast<std::int32_t>(now - end) > 0) return false;
    if (!first && now - prev < step) {
      // Until the next pass or the end: the window's events are handled meanwhile.
      platform::WaitForEvents(-1, std::min(step - (now - prev), end - now + 1));
    } else {
      pass(first ? 0u : prev - s);
      first = false;
      prev = now;
      PumpMessages();
    }
    if (m_runControl.skipWaitRequested) {
      m_runControl.skipWaitRequested = 0;
      return false;
    }
    if (m_runControl.stopRequested) {
      m_abortState = 1;
      *stopped = true;
      return true;
    }
    if (m_linkOk != 1) {  // a failed link ends the step as a stop does: the loop ends the run
      *stopped = true;
      return true;
    }
    if (endNow && endNow()) return false;
  }
}

// ------------------------------------------------------------------ words

bool RunLink::CheckLink() {
  if (m_outcome.LineDead()) {
    m_linkOk = 0;
    return false;
  }
  // The check drops what the line holds: a stream told to stop is read off first.
  if (m_stopSent) ReadStreamTail();
  if (m_outcome.LineDead()) {  // the instrument fell silent in its tail
    m_linkOk = 0;
    return false;
  }
  std::string fault, advice;
  if (LinkAnswers(&fault, &advice)) return true;
  FailLink(fault, 0, 0, advice);
  return false;
}

std::uint32_t RunLink::LinkCheckMs() {
  return static_cast<std::uint32_t>(std::max(wire::kLinkTimeoutMs, platform::SerialPort::MinimumWaitMs()));
}

std::uint32_t RunLink::SilenceChecksMs() { return kSilenceChecks * LinkCheckMs() + (kSilenceChecks - 1) * 200; }

bool RunLink::LinkAnswers(std::string* fault, std::string* advice, int checks) {
  // An instrument told to stop is heard again within its stream's bound for a silence, or not
  // at all: the checks that would end past that bound are not made (at least one is).
  // Right after another sender's series of checks failed, with nothing heard since: one check,
  // and the series' checks are said with it.
  const CSerialPort::FailedSeries series = CSerialPort::SeriesFailedJustNow();
  int retries = series.checks > 0 ? 0 : checks > 0 ? checks - 1 : kLinkRetries;
  const bool afterStop = m_answerDue;
  // Checks asked for by count were waited for: the wait before them ended in time for all.
  if (afterStop && checks == 0) {
    const auto left = static_cast<std::int32_t>(m_answerDueTick - platform::TickCount());
    // A check that fails waits this long for its echo; 200 ms lie between two checks.
    const auto check = static_cast<std::int32_t>(LinkCheckMs());
    retries = left <= check ? 0 : std::min<std::int32_t>(retries, (left - check) / (check + 200));
  }
  const std::uint32_t t0 = platform::TickCount();
  m_linkOk = m_port.CheckLinkRetrying(retries, [](std::uint32_t ms) { WaitPumping(ms); });
  if (m_linkOk == 1) {
    m_answerDue = false;
    return true;
  }
  // What the last check waited for, and how long all of them took.
  const std::string last = LinkFaultText().empty() ? "no answer to the link check" : LinkFaultText();
  *advice = LastLinkFault().advice;
  if (advice->empty() && afterStop && m_runControl.stopRequested) *advice = kStopNotAnsweredAdvice;
  *fault = last + platform::Format(", at each of %d link checks (%u ms in all)%s", series.checks + retries + 1,
                                   series.ms + (platform::TickCount() - t0), afterStop ? " after the stop bytes" : "");
  return false;
}

// ------------------------------------------------------------------ the run's outcome

void RunLink::FailLink(std::string what, std::uint32_t boundMs, std::uint32_t waitedMs, std::string advice) {
  m_outcome.FailLink(std::move(what), boundMs, waitedMs, std::move(advice));
  // No further link check is made in this run: each would wait on the dead line again (a second
  // or more per command), and its fault would hide the one that ended the run.
  m_outcome.MarkLineDead();
  m_linkOk = 0;
}

void RunLink::FailData(std::string why, std::int64_t firstDoubtful, std::string where, bool seenInData) {
  if (firstDoubtful == RunOutcome::kLastStored) {
    const std::int32_t stored = m_storedPoints ? *m_storedPoints : 0;
    firstDoubtful = stored > 0 ? stored - 1 : 0;
    if (where.empty()) where = "the point read just before the fault may hold its bytes";
  }
  m_outcome.FailData(std::move(why), firstDoubtful, std::move(where), seenInData);
  m_linkOk = 0;
}

void RunLink::FailDataAtReading(std::string why, std::int64_t firstDoubtfulReading) {
  FailData(std::move(why), PointOfReading(firstDoubtfulReading),
           platform::Format("the readings may not line up from reading %lld",
                            static_cast<long long>(std::max<std::int64_t>(firstDoubtfulReading, 0) + 1)));
}

void RunLink::FailDataUnplaced(std::string why) { FailData(std::move(why), 0, RunOutcome::kUnplaced); }

bool RunLink::ReplyFailed() {
  if (!m_port.Failed()) return false;
  FailLinkAsNoted("no reply from the instrument");
  return true;
}

void RunLink::FailLinkAsNoted(std::string fallback) {
  const LinkFault& f = LastLinkFault();
  if (f.what.empty()) return FailLink(std::move(fallback));
  FailLink(f.what, f.boundMs, f.waitedMs, f.advice);
}

void RunLink::SendWord(std::int32_t value) {
  if (m_port.Failed()) return;
  m_port.WriteByte(static_cast<std::uint8_t>(value & 0xFF));
  if (m_port.Failed()) return;
  m_port.WriteByte(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void RunLink::SendWords(const std::int32_t* words, int n) {
  for (int i = 0; i < n; ++i) SendWord(words[i]);
}

void RunLink::SendPacket(std::uint32_t code, const CommandPacket& packet) {
  SendWord(static_cast<std::int32_t>(code));
  SendWords(packet.words, packet.n);
  ReplyFailed();
}

void RunLink::NoteAnswerDue(std::uint32_t lastHeardTick) {
  // Only a stream whose readings are due at known times has a bound for its silence.
  if (m_answerDue || m_readingDueMs == 0) return;
  m_answerDue = true;
  m_answerDueTick = lastHeardTick + SilenceLimitMs();
}

std::uint32_t RunLink::LastHeardTick() {
  const long long silent = platform::ThePort().SilentMs();
  return platform::TickCount() - static_cast<std::uint32_t>(std::min<long long>(silent, 0x7fffffff));
}

void RunLink::SendStopBytes(std::uint32_t firstWaitMs) {
  NoteAnswerDue(LastHeardTick());  // between readings, the last byte may have waited unread
  m_stopSent = true;
  m_port.WriteByte(wire::kStopByte);
  WaitPumping(firstWaitMs);
  m_port.WriteByte(wire::kStopByte);
  WaitPumping(100);
}

void RunLink::SendStop(std::uint32_t firstWaitMs) {
  SendStopBytes(firstWaitMs);
  m_abortState = 1;
}

bool RunLink::StopAsked() {
  if (!m_runControl.stopRequested) return false;
  // The stop bytes once, when the Stop is first seen: the instrument ends whatever it was asked
  // to do (a settling, a quiet time), and the run goes to idle.
  // A run whose link failed (or was never found) sends nothing more; it is stopped all the same.
  if (!m_abortState && m_linkOk == 1) SendStop(100);
  m_abortState = 1;
  return true;
}

// ------------------------------------------------------------------ waiting readers

bool RunLink::LookWhenDue(platform::DrawContext* dc, RunWaitPass* pass, bool now) {
  const std::uint32_t tick = platform::TickCount();
  if (!now && m_looked && tick - m_lastLookTick < kLookIntervalMs) return false;
  m_looked = true;
  m_lastLookTick = tick;
  if (pass) pass->WhileWaiting(dc);
  PumpMessages();
  return true;
}

std::int32_t RunLink::WaitOneByte(platform::DrawContext* dc, std::uint32_t* silentSince) {
  // Bytes that have come go out at once (see kBytesPerPump), those the port's reader has not
  // taken yet too (it reads a streaming line in batches, and may have taken part of a reading);
  // a stop request already made still ends the wait. The rest of a reading begun goes out too
  // when it has come: the look, and a Stop it finds, fall between readings, so that the
  // commands a loop sends after a stop do not take the rest of a reading for their answers.
  platform::SerialPort& port = platform::ThePort();
  const bool inReading = m_readingBytes > 0 && m_streamBytes % m_readingBytes != 0;
  if ((inReading || (m_bytesSincePump < kBytesPerPump && !m_runControl.stopRequested)) && port.Ready() > 0) {
    ++m_bytesSincePump;
    return m_port.ReadByteNoWait();
  }
  // After a wait the window is looked at before what came meanwhile is read: a Stop pressed
  // while the program waited on the instrument ends the wait before its bytes are taken. A
  // batch of kBytesPerPump bytes has its look too.
  LookWhenDue(dc, m_waitPass, m_waited || m_bytesSincePump >= kBytesPerPump);
  m_bytesSincePump = 0;
  m_waited = false;
  if (m_runControl.stopRequested) {
    // The stop bytes, unless the run has ended already (they were sent, or nothing was started).
    // The instrument is due to be heard again within the bound of the silence this wait began.
    if (!Ended()) {
      NoteAnswerDue(*silentSince);
      SendStop(100);
    }
    m_abortState = 1;
    return -2;
  }
  std::int32_t b = m_port.ReadByteNoWait();
  if (b >= 0) return b;
  // Inside a stream the wait ends a link check's time before the bound: the check that asks
  // whether the instrument is still there ends within it.
  const std::uint32_t limit = WaitBeforeCheckMs(SilenceInStream());
  const std::uint32_t silent = platform::TickCount() - *silentSince;
  if (m_port.Failed() || silent >= limit) {
    // A silent or vanished instrument ends the exchange as a failed link.
    if (port.Failed()) FailLink("the port failed (" + port.LastError() + ")");
    else if (!m_port.Failed()) FailSilence(SilenceText(), limit, silent);
    else ReplyFailed();
    return -2;
  }
  // Nothing yet: wait on the port and the window's events (a Stop ends the wait as it comes)
  // until bytes come, the status line's next look is due or the silence reaches its bound,
  // whichever is first. A streaming line wakes the wait once a batch (SerialPort::kBatchMs).
  m_waited = true;
  const std::uint32_t sinceLook = platform::TickCount() - m_lastLookTick;
  const std::uint32_t toLook = sinceLook < kIdleLookMs ? kIdleLookMs - sinceLook : 0;
  platform::WaitForEvents(port.InputFd(), std::max<std::uint32_t>(1, std::min(toLook, limit - silent)));
  return -1;
}

void RunLink::BeginReadingStream(int bytes, int readingsPerPoint, int lanes, bool placeable, std::int32_t firstPoint) {
  m_stopSent = m_tailRead = m_answerDue = false;
  m_readingBytes = bytes;
  m_streamBytes = 0;
  m_readingsPerPoint = readingsPerPoint > 0 ? readingsPerPoint : 1;
  m_streamFirstPoint = firstPoint;
  m_streamShortBy = -1;
  m_streamValueOutOfRange = false;
  m_framing.Begin(placeable ? bytes : 0, lanes);
}

void RunLink::ReadStreamTail() {
  if (m_tailRead || RunFailed() || m_linkOk != 1) return;
  m_tailRead = true;
  if (m_abortState == 1) WaitPumping(100);
  // The tail's readings go on from the last ones read: framed after them, they show a loss
  // among the last few readings taken, a stretch too short to be found before. A misframe
  // placed in the tail alone is no fault of the points (a tail that is not whole readings
  // still keeps none of them).
  ReadingFraming framing = m_framing;
  auto seen = [&framing](std::uint8_t b) { framing.Take(b); };
  // A Stop honoured inside a reading left the rest of that reading on its way: the instrument
  // sends it, and it is waited for as the reading's own bytes are. Where it does not come, that
  // reading alone is lost (it was never stored): the line fell silent inside it.
  const auto size = static_cast<std::uint32_t>(std::max<std::int32_t>(m_readingBytes, 0));
  const auto begun = static_cast<std::uint32_t>(size > 0 ? m_streamBytes % size : 0);
  const auto need = static_cast<int>(size - begun);
  const int rest = begun == 0 ? 0 : AwaitRestOfReading(need, seen);
  std::uint32_t tail = static_cast<std::uint32_t>(rest) + m_port.DiscardInput(10, &RunLink::WaitPumping, seen);
  // The instrument is due to be heard again within its stream's bound from its last byte.
  if (m_answerDue) m_answerDueTick = LastHeardTick() + SilenceLimitMs();
  if (size == 0 || (rest < need && tail == static_cast<std::uint32_t>(rest))) return;
  // A pause of the line (a loaded machine) can split a reading of the tail: its rest is awaited
  // as well. A rest that does not come leaves the tail not whole readings.
  for (std::uint32_t part = (begun + tail) % size; part != 0; part = (begun + tail) % size) {
    const int missing = static_cast<int>(size - part), more = AwaitRestOfReading(missing, seen);
    tail += static_cast<std::uint32_t>(more);
    if (more < missing) break;
    tail += m_port.DiscardInput(10, &RunLink::WaitPumping, seen);
  }
  if (m_answerDue) m_answerDueTick = LastHeardTick() + SilenceLimitMs();
  m_streamShortBy = static_cast<std::int32_t>((size - (begun + tail) % size) % size);
  m_framing.NoteShortBy(m_streamShortBy);
  // The readings of the tail tell the framing more: a loss among the last readings taken, or a
  // second loss after one.
  m_framing.Extend(framing);
  const std::int64_t placed =
      framing.FirstMisframed() >= 0 && framing.FirstDoubtful() < m_framing.Readings() ? framing.FirstDoubtful() : -1;
  if ((begun + tail) % size != 0) {
    // Bytes were lost on the way, or the instrument fell silent inside a reading: one that still
    // answers a link check was not silent. A silence loses no whole reading that came before it.
    std::string fault, advice;
    if (!LinkAnswers(&fault, &advice, kSilenceChecks)) {
      FailLink(platform::Format("no further byte of a reading after the stop (%u bytes came, not whole %u-byte "
                                "readings), and ",
                                tail, size) +
                   fault,
               0, 0, advice);
      if (placed >= 0) FailDataAtReading(kMisframedWhy, placed);
      return;
    }
    const std::string why = platform::Format(
        "%u bytes after the stop, not whole %u-byte readings: bytes of the instrument's data were lost", tail, size);
    // Where the tail was too short to show the loss, the readings count as lined up as far as they
    // are known to, as where a reading the converter cannot give shows one: a short tail keeps
    // the points a long one of the same stream keeps.
    const std::int64_t known = placed >= 0 ? placed : m_framing.FirstNotKnownInOrder(m_streamShortBy);
    if (known >= 0) FailDataAtReading(why, known);
    else FailDataUnplaced(why);
  } else if (placed >= 0) {
    FailDataAtReading(kMisframedWhy, placed);
  }
}

bool RunLink::ValueCameInPart() {
  if (!m_port.Failed() && m_linkOk != 0) return false;
  platform::SerialPort& port = platform::ThePort();
  // The port failed inside the value (a full input buffer lost what came after the bytes read, a
  // hang-up): every byte before it came in order.
  if (port.Failed()) {
    FailLinkAsNoted("the port failed (" + port.LastError() + ")");
    return true;
  }
  // The rest of the value did not come within the wait: the instrument fell silent inside a
  // reading, or bytes of the stream were lost (FailSilence asks which). After a silence the
  // readings before it came whole and are kept; that reading alone is dropped (it was never stored).
  const LinkFault& f = LastLinkFault();
  FailSilence("no further byte of a reading that had begun", f.boundMs, f.waitedMs);
  return true;
}

bool RunLink::SilenceInStream() const {
  return m_readingBytes > 0 && !m_stopSent && m_abortState == 0 && !m_outcome.Failed();
}

void RunLink::FailSilence(const std::string& what, std::uint32_t boundMs, std::uint32_t waitedMs) {
  if (!SilenceInStream()) return FailLink(what, boundMs, waitedMs);
  // The instrument sends its readings whole until its count or the stop bytes. Silent before
  // either, it stalled, or it ended its stream and the program's count of its bytes is short, some
  // lost on the way. Link checks tell: an instrument that answers is no longer sending.
  const std::uint32_t t0 = platform::TickCount();
  std::string fault, advice;
  if (LinkAnswers(&fault, &advice, kSilenceChecks)) {
    m_streamShortBy = static_cast<std::int32_t>((m_readingBytes - m_streamBytes % m_readingBytes) % m_readingBytes);
    m_framing.NoteShortBy(m_streamShortBy);
    FailDataAtReading(
        "the instrument's stream ended before the readings awaited came whole, and the instrument "
        "answered a link check: bytes of its data were lost",
        m_streamBytes / m_readingBytes);
    return;
  }
  platform::SerialPort& port = platform::ThePort();
  if (port.Failed()) return FailLink("the port failed (" + port.LastError() + ")");
  FailLink(what + ", nor an answer to a link check after it,", boundMs + SilenceChecksMs(),
           waitedMs + (platform::TickCount() - t0), advice);
}

std::string RunLink::SilenceText() const {
  if (m_readingDueMs == 0) return "no byte of the instrument's data";
  return platform::Format("no byte of the instrument's data (its next reading was due %u ms after its last byte)",
                          m_readingDueMs);
}

std::uint32_t RunLink::WaitBeforeCheckMs(bool checked) const {
  const std::uint32_t full = SilenceLimitMs(), checks = checked ? SilenceChecksMs() : 0;
  return full > 2 * checks ? full - checks : full / 2;
}

int RunLink::AwaitRestOfReading(int n, const std::function<void(std::uint8_t)>& seen) {
  platform::SerialPort& port = platform::ThePort();
  // The silence is counted from the line's last byte, and ends a link check's wait before the
  // instrument's bound: an instrument told to stop is asked whether it is still there within it.
  const std::uint32_t limit = WaitBeforeCheckMs(m_answerDue);
  int got = 0;
  while (got < n) {
    const std::int32_t b = m_port.ReadByteNoWait();
    if (b >= 0) {
      seen(static_cast<std::uint8_t>(b));
      ++got;
      continue;
    }
    const auto silent = static_cast<std::uint32_t>(std::min<long long>(port.SilentMs(), limit));
    if (port.Failed() || silent >= limit) break;
    platform::WaitForEvents(port.InputFd(), std::min(limit - silent, kIdleLookMs));
  }
  return got;
}

std::uint32_t RunLink::SilenceLimitMs() const {
  return std::max<std::uint32_t>(m_replyTimeoutMs, static_cast<std::uint32_t>(platform::SerialPort::MinimumWaitMs()));
}

std::int32_t RunLink::ReadValueWait1(platform::DrawContext* dc) {
  std::uint32_t since = platform::TickCount();
  for (;;) {
    std::int32_t b = WaitOneByte(dc, &since);
    if (b == -2) return 0;
    if (b >= 0) {
      TakeReadingByte(static_cast<std::uint8_t>(b));
      return b;
    }
  }
}

float RunLink::ReadValueWait2(platform::DrawContext* dc) {
  std::uint32_t since = platform::TickCount();
  std::int32_t b0;
  while ((b0 = WaitOneByte(dc, &since)) == -1) {}
  if (b0 == -2) return 0.0f;
  // Each byte is counted as it comes: a stream that ends inside a reading is short by the bytes
  // that did not come, which tells a single lost byte.
  TakeReadingByte(static_cast<std::uint8_t>(b0));
  const std::int32_t b1 = m_port.ReadByte();
  if (ValueCameInPart()) return 0.0f;
  TakeReadingByte(static_cast<std::uint8_t>(b1));
  return static_cast<float>(b0 + 256 * b1);
}

float RunLink::ReadValueWait3(platform::DrawContext* dc) {
  std::uint32_t since = platform::TickCount();
  std::int32_t b0;
  while ((b0 = WaitOneByte(dc, &since)) == -1) {}
  if (b0 == -2) return 0.0f;
  TakeReadingByte(static_cast<std::uint8_t>(b0));  // counted as it comes (see ReadValueWait2)
  const std::int32_t b1 = m_port.ReadByte();
  if (ValueCameInPart()) return 0.0f;
  TakeReadingByte(static_cast<std::uint8_t>(b1));
  const std::int32_t b2 = m_port.ReadByte();
  if (ValueCameInPart()) return 0.0f;
  TakeReadingByte(static_cast<std::uint8_t>(b2));
  return static_cast<float>(b0 + 256 * b1 + 65536 * b2);
}

// n little-endian bytes, each waited for while the window stays alive; 0 when the wait failed.
float RunLink::ReadValueWaitBytes(platform::DrawContext* dc, int n) {
  float v = 0;
  float scale = 1;
  for (int i = 0; i < n; ++i) {
    std::uint32_t since = platform::TickCount();
    std::int32_t b;
    while ((b = WaitOneByte(dc, &since)) == -1) {}
    if (b == -2) return 0.0f;  // a stop (the rest of the reading is read off after it), or the wait's report
    TakeReadingByte(static_cast<std::uint8_t>(b));
    v += static_cast<float>(b) * scale;
    scale *= 256;
  }
  return v;
}

float RunLink::ReadValueWait4(platform::DrawContext* dc) { return ReadValueWaitBytes(dc, 4); }

float RunLink::ReadValueWait5(platform::DrawContext* dc) { return ReadValueWaitBytes(dc, 5); }

bool RunLink::ReadQuarterSums(platform::DrawContext* dc, double count, float sums[4], float extremes[2]) {
  sums[0] = ReadValueWait5(dc);
  if (Ended()) return false;
  for (int k = 1; k < 4; ++k) sums[k] = m_port.ReadLE40();
  if (extremes) extremes[0] = m_port.ReadLE16(), extremes[1] = m_port.ReadLE16();
  if (ReplyFailed()) return false;
  float means[4];
  for (int k = 0; k < 4; ++k) means[k] = MeanReading(sums[k], count);
  if (Ended()) return false;
  return !extremes || MeansWithinExtremes(means, 4, extremes[0], extremes[1]);
}

bool RunLink::MeansWithinExtremes(const float* means, int n, float highest, float lowest) {
  if (Ended()) return false;
  constexpr float kMargin = 0.01f * 65536.0f;
  bool held = lowest <= highest + kMargin;
  for (int k = 0; k < n && held; ++k) held = means[k] >= lowest - kMargin && means[k] <= highest + kMargin;
  if (held) return true;
  FailData(platform::Format("a record whose means lie outside its own extremes (%.0f to %.0f: bytes garbled)", lowest,
                            highest),
           RunOutcome::kLastStored);
  return false;
}

bool RunLink::RecordWithinEnvelope(const float* samples, std::int32_t n, float perCode) {
  if (Ended()) return false;  // the record was cut short: nothing to judge
  // Sixteen codes: a record that hardly moves is not judged by its quantisation steps.
  const std::int32_t at = ac::FirstOutsideEnvelope(samples, n, 16 * std::fabs(perCode));
  if (at < 0) return true;
  FailData(platform::Format("a record whose sample %d of %d lies far outside the record's own envelope (bytes "
                            "garbled)",
                            static_cast<int>(at + 1), static_cast<int>(n)),
           RunOutcome::kLastStored);
  return false;
}

float RunLink::MeanReading(double sum, double count) {
  if (Ended()) return 0.0f;  // the reading was cut short: nothing to judge
  if (!(count > 0)) return 0.0f;
  const double mean = sum / count;
  // The sums come in single precision and some loops divide by a rounded count: a reading
  // at either end of the range may come out a little beyond it. A garbled word lies far beyond.
  constexpr double kMargin = 0.01 * 65536.0;
  m_framing.NoteLargest((65535.0 + kMargin) * count);
  if (mean >= -kMargin && mean <= 65535.0 + kMargin) return static_cast<float>(mean);
  m_streamValueOutOfRange = true;
  FailData(
      platform::Format("a reading outside the converter's range (mean %.0f of 0-65535: bytes lost or garbled)", mean),
      RunOutcome::kLastStored);
  return 0.0f;
}
