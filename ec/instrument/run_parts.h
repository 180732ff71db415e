// The runner's state by job: the link to the instrument and its waits, the image
// of the instrument's registers, the run's data and the live plot. CRun (run.h)
// brings them together with the operations that use them; code that needs one job
// alone can take its part.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/settings.h"
#include "graph/graphdraw.h"
#include "instrument/framing.h"
#include "instrument/run_outcome.h"
#include "instrument/run_plot_layout.h"
#include "instrument/serialport.h"
#include "platform/draw.h"
#include "platform/hook.h"

// The words that follow a command's code on the line: a count word, then that many words.
struct CommandPacket {
  static constexpr int kMaxWords = 160;  // the longest block is 153 words
  std::int32_t words[kMaxWords];
  int n = 0;
  void Add(std::int32_t w) {
    if (n < kMaxWords) words[n++] = w;
  }
  void Add(const std::int32_t* w, int count) {
    for (int i = 0; i < count; ++i) Add(w[i]);
  }
};

// What a waiting reader does between its looks at the line, besides pumping the window's
// messages: the runner keeps its status line and live plot current there.
class RunWaitPass {
 public:
  virtual void WhileWaiting(platform::DrawContext* dc) = 0;

 protected:
  ~RunWaitPass() = default;
};

struct RunControl;

// The link and the waits: the port, the state of the link and of the run's end, and
// how long a waiting reader accepts the instrument's silence. The waits end on the Stop and
// Skip of the owner's run control.
struct RunLink {
  // A failed link check is made again this many times, 200 ms apart, before the link counts as failed.
  static constexpr int kLinkRetries = 10;
  // Link checks that tell a loss from a silence (FailSilence, a tail that is not whole readings):
  // the line that lost bytes of the data can lose the echo of one check too, so one unanswered
  // check is not yet a silent instrument.
  static constexpr int kSilenceChecks = 2;
  explicit RunLink(RunControl& control) : m_runControl(control) {}

  // Waits that keep the window alive: they sleep on the window's events and a deadline (and
  // the port, for the readers), so that the window's events are handled as they come and a
  // wait with nothing to do costs nothing.
  static void PumpMessages();
  // Waits ms whatever comes (the spacing of the stop bytes, settling times).
  static void WaitPumping(std::uint32_t ms);
  // Waits ms unless Stop is asked for meanwhile: true when a stop request ended the wait.
  bool WaitUnlessStopped(std::uint32_t ms);
  static void SleepMs(float ms);
  // A timed step of the run: pass(elapsedMs) does the step's work, at most once per tick change
  // and once in passEveryMs (a pass that only writes the elapsed time needs no more than
  // kTextPassMs; one that reads the instrument is paced by its reading: 0);
  // endNow() may end the wait early, and so does a request to skip it. Returns false when
  // the wait ended without a stop; *stopped is set on a stop request (m_abortState = 1) or a
  // failed link (the outcome says so).
  bool TimedWait(float seconds, const std::function<void(std::uint32_t)>& pass, const std::function<bool()>& endNow,
                 bool* stopped, std::uint32_t passEveryMs = kTextPassMs);
  // The step of a status line that shows tenths of a second.
  static constexpr std::uint32_t kTextPassMs = 100;
  // The longest a wait with nothing to do sleeps before it looks again (the countdown of the
  // status line, the pause); the window's events and the port's input end it sooner.
  static constexpr std::uint32_t kIdleLookMs = 100;

  // The link check, made again up to kLinkRetries times while it fails; m_linkOk is its
  // result. The model it announces is the port's m_model.
  bool CheckLink();
  // The link check as CheckLink makes it, after a stop only within the instrument's bound
  // (m_answerDueTick), without reporting a failure: false with what failed and the advice.
  // checks: that many at most (0: as CheckLink makes them).
  bool LinkAnswers(std::string* fault, std::string* advice, int checks = 0);
  // How long the checks that tell a loss from a silence take when none is answered.
  static std::uint32_t SilenceChecksMs();
  // How long a link check that fails waits for its echo.
  static std::uint32_t LinkCheckMs();
  // The tick at which the line last brought a byte (it may still wait unread).
  static std::uint32_t LastHeardTick();
  // A little-endian 16-bit word; nothing once the port failed (the rest of a broken packet
  // is not sprayed onto the line).
  void SendWord(std::int32_t value);
  // Writes a bounded number of words.
  void SendWords(const std::int32_t* words, int n);
  // The code and the words of its packet; a byte that could not be written breaks the
  // link (m_linkOk = 0).
  void SendPacket(std::uint32_t code, const CommandPacket& packet);
  // The stop byte twice, firstWaitMs after the first and 100 ms after the second.
  void SendStopBytes(std::uint32_t firstWaitMs);
  // The instrument, last heard at that tick, is told to stop: it is due to be heard again within
  // the present stream's bound for a silence (m_answerDue; the first stop of a stream sets it).
  void NoteAnswerDue(std::uint32_t lastHeardTick);
  // The stop bytes, and the run ends (m_abortState).
  void SendStop(std::uint32_t firstWaitMs);
  // Stop was asked for: the run ends (m_abortState) before it starts anything more. The set-up,
  // the pre-run steps and the start commands ask it (a Stop never starts a scan); the stop bytes
  // go out once, when the Stop is first seen.
  bool StopAsked();

  // Waiting readers: the window stays alive (m_waitPass, then the messages), a stop
  // request ends the wait (0), and an instrument silent for m_replyTimeoutMs ends it as a
  // failed link (0, reported: the run Ended()). The canvas is handed to m_waitPass.
  std::int32_t ReadValueWait1(platform::DrawContext* dc);
  float ReadValueWait2(platform::DrawContext* dc);
  float ReadValueWait3(platform::DrawContext* dc);
  float ReadValueWait4(platform::DrawContext* dc);
  float ReadValueWait5(platform::DrawContext* dc);
  float ReadValueWaitBytes(platform::DrawContext* dc, int n);
  // The mean of `count` converter readings summed into `sum`. A mean the converter cannot
  // produce (outside 0..65535 by more than 1% of the range: a garbled or misframed word)
  // ends the run as a failed link (0, reported: the run Ended()), so it is never stored as data.
  float MeanReading(double sum, double count);
  // A block of four quarter-period sums of `count` converter readings each and, when extremes is
  // given, the largest and smallest reading they were taken from (16-bit words): the first sum
  // waited for (Stop honoured), the rest from the bounded port reads. A mean the converter cannot
  // give, or one outside the extremes sent with it, is a garbled block (reported as MeanReading
  // does). False when the run ended.
  bool ReadQuarterSums(platform::DrawContext* dc, double count, float sums[4], float extremes[2]);
  // A record of means sent with the largest and smallest converter reading they were taken
  // from: a mean beyond those extremes (by more than 1% of the range), or extremes the wrong way
  // round, cannot be measured. The record was garbled on the way: the run ends as a failed link
  // (as for MeanReading) and false is returned.
  bool MeansWithinExtremes(const float* means, int n, float highest, float lowest);
  // A record of n samples (in any unit; perCode: one converter code in it) taken under a steady
  // excitation: a sample far outside the record's own envelope (ac::FirstOutsideEnvelope) was
  // garbled on the way: reported as for MeanReading, false is returned.
  bool RecordWithinEnvelope(const float* samples, std::int32_t n, float perCode);
  // A streaming instrument's bytes taken from the port's buffer go to the waiting readers
  // without a look at the window or the clock; the look comes once in this many bytes (a count,
  // not a time: what a run does between two looks does not depend on the machine's load), after
  // each wait on the line, and when due (LookWhenDue) as the buffer runs empty.
  static constexpr int kBytesPerPump = 64;
  // A look at the window during a run (the wait pass, then the messages) comes at most once in
  // this many ms: each look repaints what the points drew since the last, which at the line's
  // rate would cost more than reading and storing the points. A Stop still ends the run within it.
  static constexpr std::uint32_t kLookIntervalMs = 10;
  // The messages pumped (after the wait pass, when given) when the last look is kLookIntervalMs
  // or more ago, or now; true when it looked. The waiting readers and the run's stop check
  // share it.
  bool LookWhenDue(platform::DrawContext* dc, RunWaitPass* pass, bool now = false);

  // The run's outcome. Every reader and loop that finds a fault reports it with one of these
  // and does nothing else about it: the report ends the run (Ended(); m_linkOk = 0, so nothing
  // more is sent), and the run's end alone decides from the outcome the points kept, the message
  // and the result.
  // The link failed, no stored point in doubt: what was awaited (with the wait's bound and how
  // long it lasted) or what failed.
  void FailLink(std::string what, std::uint32_t boundMs = 0, std::uint32_t waitedMs = 0, std::string advice = {});
  // Bytes of the instrument's data were lost or garbled: the stored points from firstDoubtful on
  // (0-based; RunOutcome::kLastStored: the point stored last) are not kept.
  void FailData(std::string why, std::int64_t firstDoubtful, std::string where = {}, bool seenInData = true);
  // The same, placed at a reading of the present stream (0-based, as m_framing counts them).
  void FailDataAtReading(std::string why, std::int64_t firstDoubtfulReading);
  // Found, not placed: no point of the run is kept.
  void FailDataUnplaced(std::string why);
  // True when a reply read from the port failed since the last link check (silence past the
  // read's bound, a failed port): reported as a failed link.
  bool ReplyFailed();
  // A failed link whose reason is the wait the port noted last (LastLinkFault); `fallback` when
  // none was noted.
  void FailLinkAsNoted(std::string fallback);
  bool RunFailed() const { return m_outcome.Failed(); }
  const RunOutcome& Outcome() const { return m_outcome; }
  // The run ends at the loop's next look: it was stopped (m_abortState) or its link failed (the
  // outcome). The loops poll this after every reading and wait.
  bool Ended() const { return m_abortState != 0 || m_outcome.Failed(); }

  CSerialPort m_port;
  std::int32_t m_stopDelayMs = 100;
  // The link check's result; 0 also once a fault was reported (nothing more is sent).
  std::int32_t m_linkOk = 0;
  // The run was stopped: a Stop (honoured in a wait, a reading or between points), the stop
  // bytes of the loop's own end, an abort level. A failed link is the outcome's (RunFailed()).
  std::int32_t m_abortState = 0;
  RunOutcome m_outcome;
  // The count of stored points (the owner's), read when a fault is placed at the point stored last.
  const std::int32_t* m_storedPoints = nullptr;
  // Bytes of each reading of a stream that the stop bytes end (0: not checked). The instrument
  // sends whole readings, so a tail after the stop that is not a whole number of them shows
  // that bytes of the stream were lost on the way.
  std::int32_t m_readingBytes = 0;
  // The bytes of that stream as the readers take them, framed by its width (a loss is placed
  // there), and how many of its readings make one stored point (a loop that groups more
  // readings into a point as the run goes on keeps it current).
  ReadingFraming m_framing;
  std::int32_t m_readingsPerPoint = 1;
  std::int32_t m_streamFirstPoint = 0;
  // The bytes the stream's last reading fell short of whole at its end (its tail after a stop,
  // or where the instrument fell silent before its count): a loss of one byte leaves it one short.
  // -1 while the stream's end is not known.
  std::int32_t m_streamShortBy = -1;
  // A reading of the stream was one the converter cannot give.
  bool m_streamValueOutOfRange = false;
  // Bytes of the stream taken so far: a Stop honoured inside a reading leaves the rest of that
  // reading on the line, part of a tail that is still whole readings with it.
  std::int64_t m_streamBytes = 0;
  // The stop bytes were sent since the stream began; its tail was read off.
  bool m_stopSent = false, m_tailRead = false;
  // An instrument told to stop while it streamed is due to be heard again (a link check
  // answered) by this tick: its stream's own bound for a silence, from its last byte (the next
  // reading's interval + 5 s). Checks after the stop bytes that would end past it are not made.
  bool m_answerDue = false;
  std::uint32_t m_answerDueTick = 0;
  // What the run's failed link says when the instrument did not answer after a Stop.
  static constexpr const char* kStopNotAnsweredAdvice =
      "The instrument did not answer the Stop: it may still be running, with the cell on. The points read before "
      "the Stop are kept. Switch the instrument off and on again before the next run.";
  void TakeReadingByte(std::uint8_t b) {
    ++m_streamBytes;
    m_framing.Take(b);
  }
  // What the instrument still sends of the present stream after it was told to stop (or the
  // instrument ended it): read off once, framed after the readings taken, before anything else is
  // read or sent (a link check drops what the line holds). A tail that is not whole readings (with
  // the rest of a reading a Stop cut short) lost bytes; a misframe that the tail places among the
  // readings taken is a loss among the last few of them. The run's end reads it when no command
  // after the stop bytes did.
  void ReadStreamTail();
  static constexpr const char* kMisframedWhy = "the instrument's readings stopped lining up (bytes were lost)";
  // A stream of readings of `bytes` bytes each, `readingsPerPoint` to a stored point, begins:
  // the stop bytes end it, or the instrument ends it after a count the run knows. Its readings
  // take turns between `lanes` values in a fixed order (two channels, base and pulse samples),
  // each framed on its own. A loss is placed only in readings of one value sent low byte first
  // (`placeable`; not in readings that carry a range byte). Its first reading belongs to stored
  // point `firstPoint` (a segment of a run whose segments stream in other forms).
  void BeginReadingStream(int bytes, int readingsPerPoint, int lanes = 1, bool placeable = true,
                          std::int32_t firstPoint = 0);
  // The stored point that reading `reading` (0-based) of the present stream belongs to.
  std::int64_t PointOfReading(std::int64_t reading) const {
    return m_streamFirstPoint + std::max<std::int64_t>(reading, 0) / std::max<std::int32_t>(m_readingsPerPoint, 1);
  }
  // The rest of a reading that a Stop interrupted (n bytes), each shown to `seen`: the instrument
  // sends its readings whole, so it is waited for as a waiting reader waits for a byte (the window
  // stays alive). The bytes that came: fewer than n when the line fell silent (or failed) first.
  // The silence counts from the line's last byte; after a stop it ends a link check's wait before
  // the instrument's bound, so that a check can still ask whether the instrument is there.
  int AwaitRestOfReading(int n, const std::function<void(std::uint8_t)>& seen);
  // How long a waiting reader waits for a byte (m_replyTimeoutMs, never below the shortest wait).
  std::uint32_t SilenceLimitMs() const;
  // That wait, ended earlier when link checks follow it (checked: kSilenceChecks of them), so
  // that the checks too end within the bound.
  std::uint32_t WaitBeforeCheckMs(bool checked) const;
  // Longest silence of the instrument that a waiting reader accepts (ms); loops
  // with longer gaps between points raise it (ReplySilence, silence.h).
  std::uint32_t m_replyTimeoutMs = 5000;
  // How long after its last byte the instrument's next reading is due (ms; 0: not known), for
  // the words of a silence that ends the run.
  std::uint32_t m_readingDueMs = 0;
  // Called by the waiting readers on every pass (none: they only pump).
  RunWaitPass* m_waitPass = nullptr;
  // The flags the waits and the run poll and clear: the owner's (the application's, through
  // the document), handed down.
  RunControl& m_runControl;

 private:
  // One pass of a waiting reader: -1 still waiting, -2 stop or failed link, else the byte.
  std::int32_t WaitOneByte(platform::DrawContext* dc, std::uint32_t* silentSince);
  // A value whose first bytes came and whose rest did not (reported as a failed link that keeps
  // the readings before it); false when it came whole.
  bool ValueCameInPart();
  // What a silence that ends the run says it waited for.
  std::string SilenceText() const;
  // A silence now falls inside a stream of readings: begun, not told to stop, the run going on.
  bool SilenceInStream() const;
  // The instrument was silent for waitedMs (what: what was awaited, within boundMs). Inside a
  // stream link checks tell a loss from a silence: an instrument that answers ended its stream
  // and bytes of it were lost (a fault in the data, cut where the framing can vouch for the
  // readings); one that does not fell silent (a failed link that keeps the whole readings).
  void FailSilence(const std::string& what, std::uint32_t boundMs, std::uint32_t waitedMs);
  int m_bytesSincePump = 0;
  std::uint32_t m_lastLookTick = 0;
  bool m_looked = false;  // a look was made (m_lastLookTick holds its time)
  bool m_waited = false;  // the last pass waited on the line
};

// The process-wide probe run flag sent in the probe start blocks (always 0 here).
extern std::int32_t g_secmRunFlag;

// The image of the instrument's registers and of the words of its command blocks, as
// last sent or about to be sent, with the scales its words are computed by.
struct RunRegisters {
  RunRegisters();
  // The packet of a command as the image holds it now.
  CommandPacket Packet(std::uint32_t code) const;
  // Words from values (no command).
  // Volts per count of the E1 DAC for a potential range word.
  void SetVoltsPerCount(std::uint32_t range);
  std::int32_t EToDacWord(float e) const;
  void EBiasToDacWords(float e);
  std::int32_t E2ToDacWord(float e);
  void IBiasToDacWord(float x);
  void IrCompToDacWord(float x);
  void SetIncrementWords(float dE);
  void SetIncrementWords2(float dE);
  void SetIncrementWordsScaled(float dE);
  // Sample timer words for a period in seconds: reload, prescaler mode, divider.
  void SetSampleTimer(float seconds);
  // Averaging count (a power of two up to 32768) and its exponent for a sampling time.
  void SetAveragingCount(float seconds);
  // DAC word of sample j of a sine of `length` samples per period and peak `peak` V.
  std::int32_t SineTableWord(std::int32_t j, std::int32_t length, float peak) const;

  // Scales: volts per count of the E1 DAC (by its range), the gain of the other DACs, the
  // converter's base sample period.
  float m_voltsPerCount = 0.0001f;
  float m_dacGain;
  float m_baseSamplePeriod = 2e-6f;
  // Values of the run that the command blocks carry as they are: the start blocks'
  // segment count, initial polarity and technique variant, the stirrer line's polarity
  // and the iR compensation switch.
  float m_segments = 2;
  float m_initPolarity = 0;
  std::int32_t m_techVariant = 0;
  std::int32_t m_stirLineActiveHigh = 0;
  std::int32_t m_irCompOn = 0;
  std::int32_t m_cmd76Word = 0;
  std::int32_t m_motorCmd = 0;
  std::int32_t m_closedLoopWord1 = 0;
  std::int32_t m_closedLoopWord2 = 0;
  std::int32_t m_calibAxisWord = 0;
  // Instrument register images (16-bit words in 32-bit fields).
  std::int32_t m_wCmd14 = 1;
  std::int32_t m_wE1 = 0, m_wE2 = 0, m_wEBias = 0, m_wEBiasFrac = 0, m_wIBias = 0, m_wIrComp = 0;
  std::int32_t m_wRotation = 0, m_wStage1 = 0, m_wStage2 = 0, m_wEHigh = 0, m_wELow = 0;
  std::int32_t m_wPulse1[4] = {0, 0, 0, 0};
  std::int32_t m_wIncrLo = 0, m_wIncrHi = 0, m_wSens = 0, m_wSens2 = 0;
  std::int32_t m_wGain[3] = {0, 0, 0};
  std::int32_t m_wEGain[3] = {0, 0, 0};
  std::int32_t m_wConfig = 0, m_wE2Mode = 0;
  std::int32_t m_wGain2[3] = {0, 0, 0};
  std::int32_t m_wEFilter = 0, m_wRcFilter = 0, m_wSignalFilter = 0, m_wRcFilter2 = 0, m_wSignalFilter2 = 0;
  std::int32_t m_wAc3 = 0;
  std::int32_t m_wSine[7] = {1, 0, 0, 0, 0, 0, 0};
  std::int32_t m_wSine99[3] = {0, 1, 0};
  std::int32_t m_wAdcRange1 = 1, m_wAdcRange2 = 1, m_wFan = 0;
  std::int32_t m_wCmd60[4] = {65535, 65535, 65535, 65535};
  std::int32_t m_wTimerReload = 0, m_wCmd53 = 0, m_wTimerMode = 0, m_wTimerDivider = 0;
  std::int32_t m_wOpenCircuit = 0, m_wSwitch94 = 0, m_wEReadout = 0, m_wGalvanostat = 0, m_wFourElectrode = 0;
  std::int32_t m_wPotentialRange = 1, m_wWeProtect = 0, m_wSwitch86 = 0, m_wSwitch87 = 0;
  std::int32_t m_wPulseTable[12] = {};
  std::int32_t m_wStart13 = 0, m_wStart14 = 0, m_avgCount = 1, m_avgShift = 0, m_adcCount = 1, m_adcInput = 0;
  std::int32_t m_wPointsTotal = 1, m_wStartA = 1, m_wStartB = 1, m_wDataMode = 1, m_wStartC = 1;
  std::int32_t m_wSineCycles = 1, m_wCellAfterRun = 0, m_wStartD = 0;
  std::int32_t m_sensSaved = 0, m_sens2Saved = 0;
  std::int32_t m_gainSaved[3] = {0, 0, 0}, m_gain2Saved[3] = {0, 0, 0};
  std::int32_t m_wStage3[2] = {0, 0};
  std::int32_t m_wClosedLoop[3] = {0, 0, 0};
  std::int32_t m_wCmd78[7] = {};
  std::int32_t m_wStartTail[8] = {};
  std::int32_t m_wExtRange2 = 0, m_wExtRange1 = 0;
  std::int32_t m_wStageMove[5] = {};
  std::int32_t m_wStepTable[126] = {};

 private:
  void CommonStartBlock(CommandPacket& p) const;
};

// The run's data: the arrays the loops store their points in (allocated once, at full
// capacity, with the runner), the counts and the retrieve file the points are copied to.
struct RunData {
  RunData();
  ~RunData();
  RunData(const RunData&) = delete;
  RunData& operator=(const RunData&) = delete;
  // Points stored so far by the running loop (what the redraws replot).
  std::int32_t StoredPoints() const { return m_iNN > 0 ? m_iNN : 0; }
  // The y value of point i in the first block and in the second (from half the arrays).
  float Y1(int i) const { return m_y[i]; }
  float Y2(int i) const { return m_y[m_maxPoints / 2 + i]; }
  // The retrieve file. Open: created anew (when the settings keep it during runs) and
  // unbuffered; false when it is not written. A value of the present point is 4 bytes in
  // the order given, gathered with the point's other values and written with them in one
  // write (FlushTmpRecord): at the end of the point, when the next point's first value comes
  // and at the close, so that a killed program leaves every ended point in the file and a
  // streaming run costs one system call per point. A failure to create or write it does not
  // stop the run: the run's message at its end says so (TakeTmpErrorText).
  // The file often holds the only copy on disk of the last run's points, so it is replaced
  // only once the new run has really started: the header waits (KeepTmpHeader) until the
  // run's first value, or until a run that writes no values has ended without a run error
  // (StartTmpFile).
  bool OpenTmpFile();
  void KeepTmpHeader(const std::uint8_t* bytes, std::size_t n);
  // A value that joins the header while it waits (else it is written as WriteTmpValue writes).
  void KeepTmpHeaderValue(const void* value4);
  void StartTmpFile();
  void WriteTmpValue(const void* value4);
  void FlushTmpRecord();
  // The record of the point before the present one written again with its settled values (n
  // of them, as many as it holds), in place: a killed program leaves it old or new, never cut.
  // Nothing changes where that record is not the last one in the file.
  void RewriteTmpRecordBefore(const float* values, int n);
  void CloseTmpFile();
  // The scan was reversed on request: the header says so (its x values are the run's own).
  void MarkTmpScanReversed();
  // Why the retrieve file could not be written, once per run ("" when it was, or was said).
  std::string TakeTmpErrorText();
  static std::string RetrievePathText();
  // The path of the retrieve file (unset: the program path with the extension ".tmp"),
  // installed at start-up.
  static platform::Hook<std::string()> s_retrievePath;
  // The first `keep` points stay (in the arrays' count, and in the retrieve file where its
  // records are one per point, all of one size; where they are not, the file keeps none).
  void KeepPoints(std::int32_t keep);
  // The point stored last goes (its values leave the retrieve file, written or not).
  void DropPointBeforeFault();
  // The first doubtful point of the run's outcome that the points were last cut at.
  std::int64_t m_cutApplied = RunOutcome::kAllStored;
  // The points stored when the first cut was applied (-1: none yet), for the run's log line.
  std::int32_t m_storedBeforeCut = -1;
  // Set once the loop has laid its points out (curves or channels one after another): the
  // count no longer moves.
  std::int32_t m_pointsLaidOut = 0;
  std::FILE* m_tmpFile = nullptr;
  std::int32_t m_tmpFileOpen = 0;
  std::int32_t m_tmpWritten = 0;          // this run replaced the retrieve file and wrote its header
  std::vector<std::uint8_t> m_tmpHeader;  // the header waiting for the run to start
  bool m_tmpHeaderPending = false;
  // The retrieve file's length where the values of the last point written begin, and the
  // point count then (the values of a point are written before the count rises).
  long m_tmpRecordStart = -1;
  std::int32_t m_tmpRecordPoint = -1;
  long m_tmpLength = 0;  // bytes in the file
  // The values of the present point not yet written (a record of more values goes out in parts).
  static constexpr int kTmpRecordBytes = 64;
  std::uint8_t m_tmpRecord[kTmpRecordBytes] = {};
  int m_tmpRecordBytes = 0;
  std::string m_tmpError;  // why the retrieve file could not be written ("" none)
  std::int32_t m_tmpErrorShown = 0;
  std::int32_t m_pointCount2 = 0;
  std::int32_t m_pointsPerStep = 0;  // CA, CC: points of one potential step (handed back to the document)
  std::int32_t m_maxPoints = 0;
  // Data buffers: null when their allocation failed.
  float* m_x = nullptr;
  float* m_y = nullptr;
  float* m_image = nullptr;
  float* m_image2 = nullptr;
  float* m_work[4] = {nullptr, nullptr, nullptr, nullptr};
  float* m_small[2] = {nullptr, nullptr};
  std::unique_ptr<float[]> m_hX, m_hY, m_hImage, m_hImage2, m_hWork[4], m_hSmall[2];
  std::int32_t m_iNN = 0;
  std::int32_t m_iNN2 = 0;  // points of a second data set behind the first (surface interrogation: the probe's)
};

// The live plot's state: the drawing object, the options and colours of the plot, the
// ranges of its panes, the status lines and the line each pane continues.
struct RunPlotState {
  // The redraws a paint during the run asks for come at most once in this time: the run
  // does not spend itself redrawing while the window is dragged or resized. A request
  // that comes sooner waits (the waits and the recorder look again).
  static constexpr std::uint32_t kRedrawIntervalMs = 100;

  // The plot area as the present pane: the whole client less the bands that the status
  // lines (below) and the countdown (above) keep for themselves, so that no text of the
  // run covers a pane.
  void SetFullClientMapping(platform::DrawContext* dc);
  LivePaneRect PlotArea() const;
  // The whole client as the device context's mapping (the status texts' frame).
  void MapWholeClient(platform::DrawContext* dc) const;
  // The whole client cleared, bands included; the mapping stays.
  void ClearWholeClient(platform::DrawContext* dc);
  // The countdown's text at the top of the client, right of kCountdownX.
  void WriteCountdown(platform::DrawContext* dc, const std::string& text);
  static constexpr int kCountdownX = 7500;
  // The curve's symbol and colour of the first (2) or second (3) impedance pane.
  void RedrawPlotFrame2(platform::DrawContext* dc);
  void RedrawPlotFrame3(platform::DrawContext* dc);
  // The y value folded into the present y range of the drawing object.
  float FoldY(float y);
  // Plots a folded value in the present pane with the curve's pen. A line is drawn per pane:
  // each pane continues its own line, and a change of fold starts a new piece.
  void PlotFolded(platform::DrawContext* dc, float x, float y);
  // A frame in the present pane: titles, axes.
  void RedrawPane(platform::DrawContext* dc);
  // Titles, a cleared background and both axes of the present pane.
  void DrawPlotFrame(platform::DrawContext& dc);
  // A status text on the plot's background, in the numbers' colour.
  void WriteStatus(platform::DrawContext* dc, int y, const std::string& text);
  // The status line of a point (first status row, x 100, the present mapping), kept as the
  // run's status text. It is drawn at most once in m_statusIntervalMs (the screen's rate: a
  // stream of points does not shape and draw a text per point); a line held back is drawn by
  // ShowHeldStatus, which the waits and the end of the loop call, so the last values stay shown.
  void StatusLine(platform::DrawContext* dc, const std::string& text);
  // The held status line, in the mapping it was given with, when one is held and (unless
  // now) its time has come.
  void ShowHeldStatus(platform::DrawContext* dc, bool now);
  std::uint32_t m_statusIntervalMs = 16;
  // A status text at (x, y) in the client's frame. A text narrower than the one drawn last at
  // the same place clears the rest of that one (its glyphs' ends would stay otherwise: the
  // blanks a text ends with are narrower than its digits and signs in a proportional font).
  void WriteStatusAt(platform::DrawContext* dc, int x, int y, const std::string& text);
  struct StatusSpot {
    int x = 0, y = 0, right = 0;  // where a text began and where it ended (logical)
    bool used = false;
  };
  void ClearStaleStatusEnd(platform::DrawContext* dc, int x, int y, const std::string& text);
  StatusSpot m_statusSpots[8];
  int m_nextStatusSpot = 0;
  // The half-range of the step rule for a positive value (0 for a value that is not).
  static float StepRule(float v);

  CGraphDraw m_graph;
  std::int32_t m_potentialAxisLeft = 0, m_currentAxisUp = 0, m_xAxisInvert = 0, m_yAxisInvert = 0;
  std::int32_t m_xGrid = 1, m_yGrid = 1;
  std::int32_t m_plotLayoutFlag = 0;
  std::int32_t m_frameOption = 1;
  std::int32_t m_colorBarIndex = 0;
  std::int32_t m_gridLineIndex = 0;
  std::int32_t m_curveLegend[2] = {0, 0};
  std::int32_t m_curveLegendSize[2] = {1, 1};
  std::int32_t m_axisLineThickness = 10;
  std::int32_t m_fontSizeAxisLabel = 200, m_fontSizeAxisTitle = 200;
  platform::Color m_curveColor[2] = {platform::Rgb(255, 0, 0), platform::Rgb(0, 0, 255)};
  platform::Color m_bkgndColor = platform::Rgb(255, 255, 255);
  platform::Color m_gridColor = platform::Rgb(150, 150, 50);
  platform::Color m_axisColor = platform::Rgb(150, 0, 105);
  platform::Color m_axisLabelColor = platform::Rgb(150, 0, 105);
  platform::Color m_axisTitleColor = platform::Rgb(0, 95, 0);
  platform::Color m_headerColor = platform::Rgb(0, 0, 0);
  platform::Color m_parameterColor = platform::Rgb(0, 0, 0);
  platform::Color m_resultsColor = platform::Rgb(0, 0, 0);
  platform::Color m_numericalColor = platform::Rgb(0, 0, 0);
  LogFont m_axisLogFont, m_axisLabelLogFont, m_statusLogFont;
  float m_plotArea[4] = {0, 1, -1e-6f, 1e-6f};
  float m_plotAreaHalf[4] = {0, 1, -1e-6f, 1e-6f};
  float m_plotAreaXY[4] = {0, 0, 0, 0};
  float m_bodeFrequencyRange[2] = {0, 0};  // log frequency, as the run asked for it (not rounded)
  std::int32_t m_scalesDuringRun = 1;
  std::int32_t m_statusY1 = 0, m_statusY2 = 0;
  // Heights of the bands the status texts keep at the bottom and at the top of the client,
  // in its logical units (10000 its height); set when the run starts.
  std::int32_t m_statusBand[2] = {0, 0};
  float m_yRange = -9, m_yRange2 = -9;
  float m_plotWork = 0;
  float m_paneYMin[6] = {}, m_paneYMax[6] = {};
  platform::Font m_font;  // the status-line font
  std::int32_t m_clientWidth = 640;
  std::int32_t m_clientHeight = 480;
  float m_lastRemaining = 1000000;
  std::int32_t m_statusTopY = 10000;
  std::int32_t m_lastRemainTick = 0;
  std::int32_t m_impedancePlotReady = 0;  // set by the impedance plot routines
  std::int32_t m_bePlotCharge = 0;        // bulk electrolysis live plot: 1 charge, 0 relative current
  std::string m_statusText;
  // The status line held back (its text and mapping), and when one was drawn last.
  bool m_statusHeld = false, m_statusDrawn = false;
  std::string m_heldStatus;
  platform::Mapping m_heldStatusMapping;
  std::uint32_t m_statusTick = 0;
  // The last redraw a paint asked for (a tick), and whether one was made this run.
  std::uint32_t m_lastRedrawTick = 0;
  bool m_redrawn = false;
  std::int32_t m_logAxisCentred = 0;  // the log |Z| axis was centred on the first point
  // SECM probe-scan signal kind, the title selector of the probe-scan plot: 0 current,
  // 1 potential, 2 height, 3 impedance quantities.
  std::int32_t m_secmSignalKind = 0;
  struct PaneLine {
    bool used = false, valid = false;
    platform::Point origin;  // the pane's viewport origin
    float x = 0, y = 0, fold = 0;
  };
  PaneLine m_paneLines[6];
  int m_lastPaneLine = -1;
};
