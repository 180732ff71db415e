// Pre-run steps: preconditioning, deposition, quiet time and the trigger waits.
#include <algorithm>
#include <cmath>

#include "base/techname.h"
#include "instrument/recorder.h"
#include "instrument/run.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace {
// The callers pass fixed non-negative widths; a negative n would turn into a huge size in the
// cast.
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
bool IsCvOrLsv(int t) { return t == kTechCv || t == kTechLsv; }
}  // namespace

// Sets the reading length to one mains period, so that hum at the line frequency averages out over
// each reading. Any m_lineFrequency other than 60 counts as 50 Hz. With a base sample period of 10
// us that is about 2000 samples; the fraction is cut off.
void CRun::SetAdcCountForMainsPeriod() {
  float period = m_lineFrequency == 60 ? 0.0166667f : 0.02f;
  m_adcCount = static_cast<std::int32_t>(period / m_baseSamplePeriod);
}

// The reply is the sum of m_adcCount conversions, so it is divided by that count to get the mean
// code. m_adcInput is set first because the command's packet carries it. A lost link or a failed
// reply gives 0, which the caller can't tell from a true zero current.
float CRun::ReadCurrent1() {
  m_adcInput = 0;
  SendCommand(wire::kReadAdc);
  if (m_linkOk != 1) return 0.0f;
  float raw = m_port.ReadLE32();
  if (ReplyFailed()) return 0.0f;
  float n = static_cast<float>(m_adcCount > 0 ? m_adcCount : 1);
  // Code 32768 is the zero of the converter. A mean code of 49152 with a full scale of 10 gives
  // 16384 * 10 / 32768 = 5, from which the offset is taken before the division by the channel's
  // scale.
  float v = ((raw / n - 32768.0f) * m_adcFullScale1 / 32768.0f - m_adcOffset1) / m_adcScale1;
  float i = -m_sensScale * v;
  if (m_cathodicPositive == 0) i = -i;
  return i;
}

// Applies the start potentials according to which electrode plays which part. Unswapped, the
// second electrode gets m_e2; swapped with one data channel it is held at 0; swapped with two
// channels the scan flags below decide.
void CRun::FormP() {
  if (!m_swapElectrodes) {
    SetPotentials(m_eDacStart, m_eBiasStart);
    SetE2(m_e2);
  } else if (!m_twoChannelData) {
    SetPotentials(m_eDacStart, m_eBiasStart);
    SetE2(0);
  } else {
    // With neither scan flag set the roles change over: the first electrode is held at m_e2 and
    // the second gets m_initE. The two tests after it are independent, so with both flags set the
    // difference scan is applied last and stands.
    if (!m_e2Scan && !m_e2DiffScan) SetPotentials(0, m_e2), SetE2(m_initE);
    if (m_e2Scan) SetPotentials(m_eDacStart, m_eBiasStart), SetE2(0);
    if (m_e2DiffScan) SetPotentials(m_eDacStart, m_eBiasStart + m_diffE), SetE2(-m_diffE);
  }
}

// Differs from FormP in one case only: unswapped with a difference scan, where E2 is left as it
// was last set.
void CRun::FormQ() {
  if (!m_swapElectrodes) {
    SetPotentials(m_eDacStart, m_eBiasStart);
    if (!m_e2DiffScan) SetE2(m_e2);
    return;
  }
  FormP();
}

// Runs up to three potential steps, then puts the cell back to its start state for the technique.
// Returns 1 if the run was stopped and 0 if the steps finished or there was nothing to do; a step
// with zero time is skipped.
std::int32_t CRun::Precondition(platform::DrawContext* dc) {
  if (!m_preconditionOn || (m_preconditionTime[0] == 0 && m_preconditionTime[1] == 0 && m_preconditionTime[2] == 0))
    return 0;
  if (StopAsked()) return 1;
  if (m_irCompValue >= 1.0f) WriteStatus(dc, m_statusY2, platform::Format("iR Comp = %.1f ohm", static_cast<double>(m_irCompValue)));
  m_preconditionOpt1 ? PurgeOn() : PurgeOff();
  m_preconditionOpt2 ? StirOn() : StirOff();
  // The steps run at range 1, so the run's own range is saved here. It comes back at the end on
  // channel 1, or on channel 2 for a CV or LSV with swapped electrodes.
  const std::int32_t kept = m_wSens;
  SetSensitivity(1);
  for (int k = 0; k < 3; ++k) {
    if (m_preconditionTime[k] == 0) continue;
    SetOpenCircuit(0);
    SetPotentials(0, m_preconditionE[k]);
    SetOpenCircuit(1);
    bool stopped = false;
    const float e = m_preconditionE[k];
    TimedWait(m_preconditionTime[k], [&](std::uint32_t ms) {
      WriteStatus(dc, m_statusY1, platform::Format("Precond %d: %.3fV  %.1fs           ", k + 1,
                                                   static_cast<double>(e), ms / 1000.0));
    }, nullptr, &stopped);
    if (stopped) return 1;
  }
  WriteStatus(dc, m_statusY1, Blanks(53));
  // The register words are set to the start values ahead of the branches, because the CellOff
  // branch sets no potential itself.
  m_wE1 = EToDacWord(m_eDacStart);
  EBiasToDacWords(m_eBiasStart);
  const int t = m_technique;
  if (IsCvOrLsv(t)) {
    SetOpenCircuit(0);
    FormP();
    SetOpenCircuit(1);
  } else if (t == kTechCp || t == kTechCpcr || t == kTechOcpt || t == kTechIstep) {
    CellOff();
  } else {
    SetOpenCircuit(0);
    SetPotentials(m_eDacStart, m_eBiasStart);
    SetOpenCircuit(1);
  }
  // Swapped electrodes exchange the channels' settings: channel 1 takes range and gains from
  // channel 2 and the other way round.
  if (IsCvOrLsv(t) && m_swapElectrodes) {
    SetSensitivity(m_wSens2);
    // Channel 2 takes the range channel 1 had before preconditioning.
    SetSensitivity2(kept);
    // The channel 1 gains are copied before SetGains is called, so that channel 2 gets the gains
    // from before the exchange. The loop at the end gives m_wGain2 back the values it held ahead
    // of SetGains2.
    const std::int32_t g1[3] = {m_wGain[0], m_wGain[1], m_wGain[2]};
    SetGains(m_wGain2[0], m_wGain2[1], m_wGain2[2]);
    const std::int32_t g2[3] = {m_wGain2[0], m_wGain2[1], m_wGain2[2]};
    SetGains2(g1[0], g1[1], g1[2]);
    for (int k = 0; k < 3; ++k) m_wGain2[k] = g2[k];
  } else {
    SetSensitivity(kept);
  }
  SleepMs(5);
  PurgeOff();
  StirOff();
  return 0;
}

// Holds the deposition potential for m_depTime while it measures the current and keeps a running
// charge. Without a deposition potential of its own it uses the start potentials from FormP, which
// is why the restoring step at the end depends on m_depositionEOn.
std::int32_t CRun::Deposit(platform::DrawContext* dc) {
  if (!m_depositionOn || m_depTime == 0) return 0;
  if (StopAsked()) return 1;
  if (m_irCompValue >= 1.0f) WriteStatus(dc, m_statusY2, platform::Format("iR Comp = %.1f ohm", static_cast<double>(m_irCompValue)));
  m_charge = 0;
  if (m_depositionEOn) {
    SetOpenCircuit(0);
    SetPotentials(0, m_depE);
    SetOpenCircuit(1);
  } else {
    FormP();
  }
  m_depositionPurge ? PurgeOn() : PurgeOff();
  m_depositionStir ? StirOn() : StirOff();
  m_rdeRotateDeposition ? RotationOn() : RotationOff();
  // Filter 5 replaces m_signalFilter while the current is read. QuietTime sets m_signalFilter
  // again once it is past its early returns.
  SetFilters(m_eFilter, m_rcFilter, 5);
  SetAdcCountForMainsPeriod();
  int n = 0;
  float sum = 0;
  bool stopped = false;
  TimedWait(m_depTime, [&](std::uint32_t ms) {
    float i = ReadCurrent1();
    ++n;
    sum += i;
    // Charge is the mean of the readings so far times the elapsed time, so uneven gaps between
    // readings need no bookkeeping. Readings of 2 uA and 4 uA with 3 s elapsed give 3 uA * 3 s = 9
    // uC.
    float q = (sum / static_cast<float>(n)) * static_cast<float>(ms) / 1000.0f;
    m_charge = q;
    m_depositionCharge = q;
    WriteStatus(dc, m_statusY1, platform::Format("Deposition Time = %.1fs  i = %+.3eA  Q = %+.3eC             ",
                                                 ms / 1000.0, static_cast<double>(i), static_cast<double>(q)));
  }, nullptr, &stopped, 0);
  if (stopped) return 1;
  WriteStatus(dc, m_statusY1, Blanks(115));
  const int t = m_technique;
  // Leaves the deposition potential for the start potentials. PSA is excepted and stays at the
  // deposition potential.
  if (IsCvOrLsv(t)) {
    if (m_depositionEOn) SetOpenCircuit(0), FormP(), SetOpenCircuit(1);
  } else if (t != kTechPsa && m_depositionEOn) {
    SetOpenCircuit(0);
    SetPotentials(m_eDacStart, m_eBiasStart);
    SetOpenCircuit(1);
  }
  return 0;
}

// One step of the quiet-time range rule; always larger than h, so the repeat ends.
static float QuietStep(float h) {
  // Zero, negative, NaN and infinite input all restart at 1e-12. The test is written as a negation
  // so that NaN, which fails every comparison, is caught too.
  if (!(h > 0.0f) || !std::isfinite(h)) return 1e-12f;
  // Splits h into a mantissa between about 1 and 10 and a power of ten, then takes the next value
  // of the 1-2-5 series. 3e-6 becomes 3 with e = -6 and gives 5e-6; 5e-6 gives 1e-5. The loose
  // limits absorb rounding from the repeated scaling.
  int e = 0;
  float m = h;
  while (m > 10.0001f && e < 60) m /= 10, ++e;
  while (m < 0.999999f && e > -60) m *= 10, --e;
  m = m > 4.5f ? 10.0f : (m >= 1.5f ? 5.0f : 2.0f);
  float r = m;
  for (int k = 0; k < e; ++k) r *= 10;
  for (int k = 0; k > e; --k) r /= 10;
  // For h = 100 the loop stops at m = 10 with e = 1, which gives 100 again; doubling makes it 200.
  if (!(r > h)) r = h * 2;  // a power of ten of 10 or more would stand still
  return r;
}

void CRun::QuietGraphReplot(platform::DrawContext* dc, int k) {
  if (!dc) return;
  m_graph.m_bPenUp = 1;
  for (int j = 0; j < k; ++j) PlotFolded(dc, m_x[j], m_y[j]);
}

// Grows the half-height *h until it covers the reading, then redraws the frame and the k earlier
// readings; the caller plots the new one itself. From 1e-6 a reading of 3.2e-6 goes through 2e-6
// to 5e-6. *h is updated even without a drawing context.
void CRun::QuietGraphRescale(platform::DrawContext* dc, float i, float* h, int k) {
  m_graph.m_bPenUp = 1;
  float target = std::fabs(i);
  // A NaN or infinite reading could never be covered, so it leaves *h unchanged.
  for (int guard = 0; guard < 400 && std::isfinite(target); ++guard) {
    *h = QuietStep(*h);
    if (*h * 1.001f >= target) break;
  }
  m_graph.m_strXTitle = "Time", m_graph.m_strXUnit = "sec", m_graph.m_strYTitle = "Current", m_graph.m_strYUnit = "A";
  if (!dc) return;
  m_graph.ClearBackground(*dc);
  m_graph.m_fYMin = -*h;
  m_graph.m_fYMax = *h;
  m_graph.DrawXAxis(*dc);
  m_graph.DrawYAxis(*dc);
  QuietGraphReplot(dc, k);
}

// Sets the cell up for the quiet time, waits while it optionally shows or plots the current, then
// restores the graph, filters and potentials for the run. CP, CPCR and ISTEP leave right after the
// trigger step. Returns 1 only when stopped.
std::int32_t CRun::QuietTime(platform::DrawContext* dc) {
  if (StopAsked()) return 1;  // asked for during an earlier step's settling: nothing more is set up
  if (m_extTrigger) WaitForTrigger(dc);
  const int t = m_technique;
  if (t == kTechCp || t == kTechCpcr || t == kTechIstep) return 0;
  PurgeOff();
  StirOff();
  if (m_irCompValue >= 1.0f) WriteStatus(dc, m_statusY2, platform::Format("iR Comp = %.1f ohm", static_cast<double>(m_irCompValue)));
  SetFilters(m_eFilter, m_rcFilter, m_signalFilter);
  const std::int32_t keptDisplay = m_quietCurrentDisplay;
  bool borrowed = false;
  struct SavedPlot {
    std::int32_t xRev, yRev, symbol, symbolSize;
    float xMin, xMax, yMin, yMax;
    std::string xt, xu, yt, yu;
  } saved{};
  if (m_quietTime != 0) {
    // The separate quiet potential counts only if deposition is on as well; otherwise the start
    // potentials are used.
    if (m_depositionOn && m_quietEOn) {
      SetOpenCircuit(0);
      SetPotentials(0, m_quietE);
      SetOpenCircuit(1);
    } else {
      FormQ();
    }
    m_rdeRotateQuiet ? RotationOn() : RotationOff();
    // The abort test needs readings, and with display 0 the callback returns before it takes one.
    // The setting is therefore raised for the wait and put back from keptDisplay afterwards.
    if (m_quietAbortOn > 0 && m_quietCurrentDisplay == 0) m_quietCurrentDisplay = 1;
    const int display = m_quietCurrentDisplay;
    float h = m_yRange;
    if (display >= 1) SetFilters(m_eFilter, m_rcFilter, 5);
    if (display == 2 && dc && m_x && m_y) {
      // This flag is set only when dc and both arrays exist, so later code that tests it may use
      // them without a further check.
      borrowed = true;
      // The values are matched by position, so their order must follow the members of SavedPlot.
      saved = {m_graph.m_bXReversed, m_graph.m_bYReversed, m_graph.m_nSymbol, m_graph.m_nSymbolSize,
               m_graph.m_fXMin, m_graph.m_fXMax, m_graph.m_fYMin, m_graph.m_fYMax,
               m_graph.m_strXTitle, m_graph.m_strXUnit, m_graph.m_strYTitle, m_graph.m_strYUnit};
      m_graph.m_fXMin = 0, m_graph.m_fXMax = m_quietTime;
      m_graph.m_fYMin = -m_yRange, m_graph.m_fYMax = m_yRange;
      m_graph.m_strXTitle = "Time", m_graph.m_strXUnit = "sec", m_graph.m_strYTitle = "Current", m_graph.m_strYUnit = "A";
      m_graph.m_bPenUp = 1;
      m_graph.m_bXReversed = 0;
      m_graph.m_bYReversed = m_currentAxisUp ? m_yAxisInvert : !m_yAxisInvert;
      m_graph.m_nSymbol = 0, m_graph.m_nSymbolSize = 1;
      m_graph.RebuildCurvePens(*dc);
      m_graph.ComputeSymbolShapes(*dc);
      m_graph.ClearBackground(*dc);
      m_graph.DrawXAxis(*dc);
      m_graph.DrawYAxis(*dc);
    }
    SetAdcCountForMainsPeriod();
    int k = 0;
    // The current graph is the live plot of the quiet time: a redraw the view asks for
    // draws its axes and the k readings so far again.
    struct QuietGraph final : LivePlot {
      // k is held by reference so that Redraw replots the readings taken up to that moment, not
      // the zero it was built with.
      QuietGraph(CRun& r, platform::DrawContext* dc, const int& k) : r(r), dc(dc), k(k) {}
      void Point(float x, float y) override { r.PlotFolded(dc, x, y); }
      void Impedance(float, float, float) override {}  // the quiet time has no impedance panes
      void ImpedanceTrend(float, float, float) override {}
      void ImpedanceFrame(float, float, std::int32_t) override {}
      void Status(int y, const std::string& text) override { r.WriteStatus(dc, y, text); }
      void Text(int x, int y, const std::string& text) override { r.WriteStatusAt(dc, x, y, text); }
      void StatusLine(const std::string& text) override { Status(r.m_statusY1, text); }
      void GrowY(float) override {}  // the quiet graph grows its own axis and has its own frame
      void TimeFrame(float, float, float, bool) override {}
      bool GrowTime(float, float, bool) override { return false; }
      void StepY(float, float) override {}
      void NextPhase() override {}
      void YAxisAlone() override {}
      void TextArea() override { r.SetFullClientMapping(dc); }
      void Redraw() override {
        r.m_graph.m_bPenUp = 1;
        r.SetFullClientMapping(dc);
        r.m_graph.ClearBackground(*dc);
        r.m_graph.DrawXAxis(*dc);
        r.m_graph.DrawYAxis(*dc);
        r.QuietGraphReplot(dc, k);
      }
      CRun& r;
      platform::DrawContext* dc;
      const int& k;
    } graph(*this, dc, k);
    RunRecorder rec(*this, graph);
    float latest = 0;
    bool stopped = false;
    TimedWait(m_quietTime, [&](std::uint32_t ms) {
      if (display == 0) {
        WriteStatus(dc, m_statusY1, platform::Format("Quiet Time = %.1fs         ", ms / 1000.0));
        return;
      }
      float i = ReadCurrent1();
      latest = i;
      WriteStatus(dc, m_statusY1, platform::Format("Quiet Time = %.1fs  i= %.3eA        ", ms / 1000.0, static_cast<double>(i)));
      if (!borrowed) return;
      if (k >= m_maxPoints) return;  // the arrays are full: the graph stops growing
      m_x[k] = static_cast<float>(ms) / 1000.0f;
      m_y[k] = i;
      // The rescale is given k before it is raised, so it replots only the earlier readings and
      // the new one is drawn once, by rec.Plot. k goes up before EndPoint, so a redraw from there
      // on includes the new point.
      if (std::fabs(i) > h) QuietGraphRescale(dc, i, &h, k);
      rec.Plot(m_x[k], i);
      ++k;
      rec.EndPoint();
    }, [&] {
      // Mode 1 ends the wait once the current's magnitude is above the level, mode 2 once it is
      // below; the sign doesn't matter.
      if (m_quietAbortOn == 1) return std::fabs(latest) > m_quietAbortLevel;
      if (m_quietAbortOn == 2) return std::fabs(latest) < m_quietAbortLevel;
      return false;
    }, &stopped, display == 0 ? kTextPassMs : 0);
    m_quietCurrentDisplay = keptDisplay;
    if (stopped) {
      if (borrowed) {
        m_graph.m_bXReversed = saved.xRev, m_graph.m_bYReversed = saved.yRev;
        m_graph.m_nSymbol = saved.symbol, m_graph.m_nSymbolSize = saved.symbolSize;
        m_graph.m_fXMin = saved.xMin, m_graph.m_fXMax = saved.xMax, m_graph.m_fYMin = saved.yMin, m_graph.m_fYMax = saved.yMax;
      }
      return 1;
    }
  }
  WriteStatus(dc, m_statusY1, Blanks(59));
  m_quietCurrentDisplay = keptDisplay;
  if (borrowed) {
    m_graph.m_bXReversed = saved.xRev, m_graph.m_bYReversed = saved.yRev;
    m_graph.m_nSymbol = saved.symbol, m_graph.m_nSymbolSize = saved.symbolSize;
    m_graph.m_fXMin = saved.xMin, m_graph.m_fXMax = saved.xMax, m_graph.m_fYMin = saved.yMin, m_graph.m_fYMax = saved.yMax;
    m_graph.m_strXTitle = saved.xt, m_graph.m_strXUnit = saved.xu, m_graph.m_strYTitle = saved.yt, m_graph.m_strYUnit = saved.yu;
    m_graph.m_bPenUp = 1;
    m_graph.RebuildCurvePens(*dc);
    m_graph.ComputeSymbolShapes(*dc);
    m_graph.DrawAxisTitles();
    m_graph.ClearBackground(*dc);
    m_graph.DrawXAxis(*dc);
    m_graph.DrawYAxis(*dc);
  }
  // A CV with iR compensation runs with both filters one step lower, but not below 0 and 1:
  // settings 3 and 4 become 2 and 3.
  if (m_irCompValue == 0 || t != kTechCv) SetFilters(m_eFilter, m_rcFilter, m_signalFilter);
  else
    SetFilters(m_eFilter, std::max(m_rcFilter - 1, 0), std::max(m_signalFilter - 1, 1));
  if (m_depositionOn && m_quietEOn) {
    if (IsCvOrLsv(t)) {
      SetOpenCircuit(0), FormQ(), SetOpenCircuit(1);
    } else if (t != kTechPsa) {
      SetOpenCircuit(0);
      SetPotentials(m_eDacStart, m_eBiasStart);
      SetOpenCircuit(1);
    }
  }
  // Reads the converter for 0.1 s, which is five periods at 50 Hz or six at 60 Hz, and feeds the
  // result back as the current bias. The raw signal is used, without the sensitivity scale.
  if (m_quietWord == 2) {
    m_adcCount = static_cast<std::int32_t>(0.1f / m_baseSamplePeriod);
    m_adcInput = 0;
    SendCommand(wire::kReadAdc);
    if (m_linkOk == 1) {
      float raw = m_port.ReadLE32();
      float b = ((raw / static_cast<float>(m_adcCount) - 32768.0f) * m_adcFullScale1 / 32768.0f - m_adcOffset1) / m_adcScale1;
      // Each of the two gain words at 1 takes out a factor of ten, so with both set 2.0 becomes
      // 0.02.
      if (m_wGain[1] == 1) b /= 10;
      if (m_wGain[2] == 1) b /= 10;
      if (!m_port.Failed()) SetIBias(b);
    }
  }
  return 0;
}

// Arms the trigger and waits for its zero byte. If the trigger belongs after the quiet time, it
// only marks m_wStartD for the start packet and WaitForTriggerAfterQuietTime does the waiting.
void CRun::WaitForTrigger(platform::DrawContext* dc) {
  if (!m_extTrigger) return;
  if (g_triggerAfterQuiet) {
    m_wStartD = 2;
    return;
  }
  WriteStatus(dc, m_statusY1, "Waiting for trigger...");
  SendCommand(wire::kArmTrigger);
  for (;;) {
    if (m_linkOk != 1) {
      m_abortState = 1;
      break;
    }
    std::int32_t b = m_port.ReadByteNoWait();
    if (b == 0) break;
    if (ReplyFailed()) {  // the terminal went away: no trigger can come
      break;
    }
    // Other bytes are dropped and the next is read at once; only a negative result, with nothing
    // to read, goes on to the wait.
    if (b > 0) continue;
    platform::WaitForEvents(platform::ThePort().InputFd(), kIdleLookMs);  // the trigger's byte, a Stop or a look
    if (CheckStop(dc) == 1) {
      m_port.WriteByte(wire::kStopByte);
      WaitPumping(55);
      break;
    }
  }
  WriteStatus(dc, m_statusY1, Blanks(47));
}

// Sends no arm command, as the start block already carries m_wStartD. It only looks at the number
// of queued bytes and reads none, so they remain for whoever reads the run's data.
void CRun::WaitForTriggerAfterQuietTime(platform::DrawContext* dc) {
  if (!m_extTrigger || !g_triggerAfterQuiet) return;
  WriteStatus(dc, m_statusY1, "Waiting for trigger...");
  for (;;) {
    std::uint32_t queued = 0;
    std::uint8_t none;
    (void)none;
    queued = static_cast<std::uint32_t>(platform::ThePort().QueuedBytes());
    // Stop is tested ahead of the queue, so it wins if both are there in the same pass. The port's
    // failure comes last, so bytes that have already arrived still count as the trigger.
    if (CheckStop(dc) == 1) {
      m_port.WriteByte(wire::kStopByte);
      WaitPumping(55);
      break;
    }
    if (queued != 0) break;
    if (platform::ThePort().Failed()) {
      FailLinkAsNoted("the port failed while the trigger was awaited");
      break;
    }
    platform::WaitForEvents(platform::ThePort().InputFd(), kIdleLookMs);  // the instrument's first bytes, a Stop or a look
  }
  WriteStatus(dc, m_statusY1, Blanks(49));
}
