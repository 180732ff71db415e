/*
 * Brings an experiment's parameters onto grids and limits that depend on the technique. After a
 * dialog, FinishEdit turns the sensitivity indices into values and then runs ReadjustParameters,
 * which changes the record in place and raises a message box for some corrections while making
 * others silently. The earlier layout takes the same path; its differences come through two
 * virtual calls, OlderLayout for the limits and WarningText for the messages. The two sensitivity
 * snaps stand apart from that path and work the other way, from a raw value to its decade and
 * index.
 */
#include "setup/param32d.h"

#include <cmath>
#include <utility>

#include "base/settings.h"
#include "base/techmodes.h"
#include "platform/ui.h"
#include "setup/readjust.h"

const char* const kSupportAddress = "the instrument's supplier.";

// The half step is added away from zero before truncation, hence the two signs: 0.1234 gives
// 123.9, so 0.123, and -0.0006 gives -1.1, so -0.001.
float RoundToMillivolt(float x) {
  const float step = 0.001f;
  if (x >= 0) return static_cast<float>(std::trunc(x / step + 0.5) * step);
  return static_cast<float>(std::trunc(x / step - 0.5) * step);
}

// With k = 0.1 this cuts down to the grid, and k only catches quotients that fall just short of a
// whole number: 0.25 on a 0.1 grid gives 2.6, so 0.2. With k = 0.49 it rounds almost to nearest. A
// small x can become 0.
float SnapToGrid(float x, float g, double k) { return static_cast<float>(std::trunc(x / g + k) * g); }

namespace {

void SortWindow(float& high, float& low) {
  if (low > high) std::swap(high, low);
}

// The polarity tests shared by CV and CA.
void DerivePolarity(ExperimentParams& p) {
  // 0 means the first sweep goes negative, 1 positive. An initial potential strictly inside the
  // window, or equal to both edges, matches no test and keeps the stored polarity.
  if (p.m_highE < p.m_initE) p.m_initPolarity = 0;
  else if (p.m_lowE > p.m_initE) p.m_initPolarity = 1;
  else if (p.m_initE == p.m_lowE && p.m_initE != p.m_highE) p.m_initPolarity = 1;
  else if (p.m_initE == p.m_highE && p.m_initE != p.m_lowE) p.m_initPolarity = 0;
}

// CV and LSV sample interval: the 1 mV grid above 1 mV, a 1-2-5 ladder below.
float SnapSweepInterval(float si) {
  if (si > 0.0009999) return SnapToGrid(si, 0.001f, 0.49);
  static const struct {
    double above;
    float value;
  } kLadder[] = {{0.0005001, 0.001f}, {0.0002001, 0.0005f}, {0.0001001, 0.0002f}, {5.001e-5, 0.0001f},
                 {2.001e-5, 5e-5f},   {1.001e-5, 2e-5f},    {5.001e-6, 1e-5f},    {2.001e-6, 5e-6f},
                 {1.001e-6, 2e-6f},   {5.001e-7, 1e-6f}};
  // The first threshold exceeded wins, so values round up: 0.0003 passes 0.0002001 and becomes
  // 0.0005. The thresholds lie slightly above the steps so that a value already on a step stays
  // there.
  for (const auto& step : kLadder)
    if (si > step.above) return step.value;
  return si;
}

float SnapPulseWidth(float w) {
  // Each pass cuts the result of the one before to a coarser grid once it is large enough: 0.1237
  // becomes 0.1235 on the 0.0005 grid and then 0.123 on the 0.001 grid.
  w = SnapToGrid(w, 0.0001f, 0.1);
  if (w > 0.003) w = SnapToGrid(w, 0.0005f, 0.1);
  if (w > 0.1) w = SnapToGrid(w, 0.001f, 0.1);
  if (w > 1) w = SnapToGrid(w, 0.01f, 0.1);
  if (w > 10) w = SnapToGrid(w, 0.1f, 0.1);
  if (w > 100) w = static_cast<float>(std::trunc(w));
  return w;
}

bool AnyE2(const ExperimentParams& p) { return p.m_e2On || p.m_e2Scan || p.m_e2DiffScan; }

// Doubles the increment while a line would need more than 512 increments. A
// zero, negative or non-finite increment (only the macro language can store
// one) is left alone: the loop could never end.
void LimitIncrements(float extent, float& incr) {
  // For an extent of 2000 an increment of 1 goes to 2 and then 4, where 500 increments are left.
  if (!(incr > 0) || !std::isfinite(incr) || !std::isfinite(extent)) return;
  while (extent / incr > 512) incr *= 2;
}

}  // namespace

void CParam32D::SnapSensitivity() {
  // The charge ranges are chosen by index alone; the value held in m_sensitivity is overwritten
  // without being looked at.
  if (m_technique == kTechCc && m_sensIndex >= 12 && m_sensIndex <= 15) {
    static const float kCharge[4] = {1e-6f, 1e-7f, 1e-8f, 1e-9f};
    m_sensitivity = kCharge[m_sensIndex - 12];
    return;
  }
  static const double kAbove[12] = {0.01001,  0.001001, 0.0001001, 1.001e-5, 1.001e-6,  1.001e-7,
                                    1.001e-8, 1.001e-9, 1.001e-10, 1.001e-11, 1.001e-12, 1.001e-13};
  static const float kValue[12] = {0.1f, 0.01f, 0.001f, 1e-4f, 1e-5f, 1e-6f, 1e-7f, 1e-8f, 1e-9f, 1e-10f, 1e-11f, 1e-12f};
  for (int i = 0; i < 12; ++i) {
    // Values between decades go to the larger one: 0.02 exceeds 0.01001 and becomes 0.1 with index
    // 0, while 0.01 gets index 1. At or below 1.001e-13 nothing matches, and value and index both
    // stay.
    if (m_sensitivity > kAbove[i]) {
      m_sensitivity = kValue[i];
      m_sensIndex = i;
      return;
    }
  }
}

void CParam32D::SnapSecondSensitivity() {
  // The same decades as the first channel, without the charge ranges.
  CParam32D tmp;
  tmp.m_technique = kTechCv;
  tmp.m_sensitivity = m_sensitivity2;
  tmp.m_sensIndex = m_sens2Index;
  tmp.SnapSensitivity();
  m_sensitivity2 = tmp.m_sensitivity;
  m_sens2Index = tmp.m_sensIndex;
}

const char* CParam32D::WarningText(int code) const {
  static const char* const kTexts[19] = {
      "",
      "Maximum 100 V/s for two channel measurements. Automatically changed to 100 V/s.",
      "Minimum 2 points needed for X direction.\nPlease readjust distance or increment.",
      "Minimum 2 points needed for Y direction.\nPlease readjust distance or increment.",
      "Distance can not be zero.\nPlease readjust distance.",
      "Scan rate must be less than 0.25V/s for electrodes swap.",
      "No electrodes swap if both electrode potentials scan.",
      "No electrodes swap if auxiliary channel is turned on.",
      "No constant current mode for Z scan. Automatically change to Amperometric mode.",
      "No auxiliary channel when two current channels are turned on.",
      "No 2nd channel available for potentiometric mode.",
      "No 2nd channel available for constant current mode.",
      "Minimum 2e-5 sec sample interval for two channel measurements. Automatically changed to 2e-5 sec.",
      "Maximum 25K Hz for two channel measurements. Automatically changed to 25K Hz.",
      "No 2nd channel available for impedance mode.",
      "The max freq for galvanostatic impedance is 10000 Hz. Automatically changed to 10000 Hz.",
      "No galvanostatic impedance mode is available. \nAutomatically changed to single frequency potentiostat mode.",
      "The max freq for FT impedance is 100000 Hz. Automatically changed to 100000 Hz.",
      "Electrode swap only works for two channel measurements.",
  };
  // The table is indexed by the code itself, so its order must follow the readjust constants, with
  // kSwapOneChannel last.
  if (code < 1 || code > readjust::kSwapOneChannel) return "";
  return kTexts[code];
}

const char* CParam32C::WarningText(int code) const {
  if (code == readjust::kSwapScanRate) return "";
  // This figure must agree with the older galvanoLimit in ReadjustParameters.
  if (code == readjust::kGalvanostaticImpFrequency)
    return "The max freq for galvanostatic impedance is 1000 Hz. Automatically changed to 1000 Hz.";
  if (code < 1 || code > readjust::kNoGalvanostaticImp) return "";
  return CParam32D::WarningText(code);
}

void CParam32D::ShowReadjustWarning(int code) {
  platform::Beep();
  // WarningText is virtual, so a CParam32C record shows its own wording here.
  platform::MessageBox(WarningText(code), "Warning", platform::Buttons::Ok, platform::Icon::Warning);
}

int CParam32D::FinishEdit() {
  float v;
  // The first channel accepts the charge indices 12-15 whatever the technique, the second never
  // does. An index outside the tables leaves the stored sensitivity as it is.
  if (SensitivityFromIndex(m_sensIndex, true, v)) m_sensitivity = v;
  if (SensitivityFromIndex(m_sens2Index, false, v)) m_sensitivity2 = v;
  ReadjustParameters();
  return 1;
}

// The order of the stages matters: potentials are rounded before they are compared, and the pulse
// timing at the end works on widths and periods already cut to their grids.
void CParam32D::ReadjustParameters() {
  const bool older = OlderLayout();
  const std::int32_t t = m_technique;

  // Potentials on the 1 mV grid.
  m_initE = RoundToMillivolt(m_initE);
  m_highE = RoundToMillivolt(m_highE);
  m_lowE = RoundToMillivolt(m_lowE);
  m_finalE = RoundToMillivolt(m_finalE);

  // Quiet time on the 0.1 s grid.
  m_quietTime = SnapToGrid(m_quietTime, 0.1f, 0.1);

  // Potential window and initial polarity.
  if (t == kTechCv) {
    if (m_sweepSegments == 1) m_finalEEnabled = 0;
    // A window of zero width away from the initial potential is opened up to it: with both edges
    // at 0 and the initial potential at 0.5, the high edge becomes 0.5 and the sweep starts
    // negative. If all three are equal, it stays closed.
    if (m_highE == m_lowE) {
      if (m_highE < m_initE) {
        m_highE = m_initE;
        m_initPolarity = 0;
      }
      if (m_highE > m_initE) {
        m_lowE = m_initE;
        m_initPolarity = 1;
      }
    }
    SortWindow(m_highE, m_lowE);
    DerivePolarity(*this);
    if (m_finalEEnabled) {
      if (m_finalE < m_lowE) m_finalE = m_lowE;
      if (m_finalE > m_highE) m_finalE = m_highE;
      // The small addition keeps a count stored just under a whole number from losing a segment.
      const double n = std::trunc(m_segments + 0.001f);
      const bool even = std::fmod(n, 2.0) == 0;
      const bool nearLow = m_finalE < m_lowE + 0.01f;
      const bool nearHigh = m_finalE > m_highE - 0.01f;
      const bool negative = m_initPolarity == 0, positive = m_initPolarity == 1;
      // Drops a last segment that would cover less than 10 mV. Starting negative with 2 segments,
      // the first ends at the low edge; with that at -0.5 and a final potential of -0.495 only 5
      // mV would remain, so the count falls to 1 and the final potential is switched off.
      const bool drop = even ? ((negative && nearLow) || (positive && nearHigh))
                             : ((negative && nearHigh) || (positive && nearLow));
      if (drop) {
        m_segments -= 1;
        m_sweepSegments -= 1;
        m_finalEEnabled = 0;
      }
    }
  } else if (t == kTechCa) {
    SortWindow(m_highE, m_lowE);
    DerivePolarity(*this);
    // Polarity was derived from the closed window just before; widening it to the initial
    // potential would not change that result.
    if (m_highE == m_lowE && m_lowE != m_initE) {
      if (m_highE < m_initE) m_highE = m_initE;
      if (m_lowE > m_initE) m_lowE = m_initE;
    }
  } else if (t == kTechCp) {
    SortWindow(m_highE, m_lowE);
    if (m_auxRecord) m_stepTime[2] = m_stepTime[3] = 0;
  } else if (t == kTechCpcr || t == kTechOcpt || t == kTechIstep) {
    SortWindow(m_highE, m_lowE);
  } else {
    // The remaining techniques have no window of their own: both edges and the polarity are
    // overwritten from the initial and final potentials. Equal potentials give polarity 0.
    if (m_initE < m_finalE) {
      m_highE = m_finalE;
      m_lowE = m_initE;
      m_initPolarity = 1;
    } else {
      m_highE = m_initE;
      m_lowE = m_finalE;
      m_initPolarity = 0;
    }
  }

  // Electrode-2 and auxiliary-channel rules.
  if (t == kTechCv || t == kTechLsv) {
    // Auxiliary recording wins over electrode 2. Clearing the swap here also keeps the one-channel
    // swap warning below from appearing.
    if (m_auxRecord) {
      if (!older) m_swapElectrodes = 0;
      m_e2On = m_e2Scan = m_e2DiffScan = 0;
    }
    if (!older) {
      if (m_swapElectrodes && !AnyE2(*this)) {
        m_swapElectrodes = 0;
        ShowReadjustWarning(readjust::kSwapOneChannel);
      }
    } else if (AnyE2(*this) && m_scanRate > 100) {
      m_scanRate = 100;
      ShowReadjustWarning(readjust::kTwoChannelScanRate);
    }
  } else if (t == kTechCa) {
    if (m_auxRecord) m_e2On = m_e2Scan = 0;
    // The limit is tested slightly below 2e-5 because the float 2e-5f is not exactly that value; a
    // record already at the limit must not warn again.
    if (older && (m_e2On || m_e2Scan) && m_si < 1.9999e-5) {
      m_si = 2e-5f;
      ShowReadjustWarning(readjust::kTwoChannelInterval);
    }
  } else if (t == kTechIt) {
    if (m_auxRecord) m_e2On = m_i2On = 0;
    if (older && (m_e2On || m_i2On) && m_si < 1.9999e-5) {
      m_si = 2e-5f;
      ShowReadjustWarning(readjust::kTwoChannelInterval);
    }
  } else if (t == kTechSwv) {
    if (older && AnyE2(*this) && m_freq > 25000) {
      m_freq = 25000;
      ShowReadjustWarning(readjust::kTwoChannelFrequency);
    }
  } else if (t == kTechSsf) {
    if (!older) {
      bool fast = false;
      for (float r : m_stepRate)
        if (r > 1.0001f) fast = true;
      if (fast || m_runTime < 0.000999) m_auxRecord = 0;
    } else if (m_e2On) {
      for (float& r : m_stepRate)
        if (r > 5) r = 5;
      if (m_runTime < 0.0002) m_runTime = 0.0002f;
    }
  } else if (t == kTechStep) {
    if (AnyE2(*this) && m_si < 0.0002) m_si = 0.0002f;
  }

  // Grids and limits.
  switch (t) {
    case kTechCv:
    case kTechLsv:
      m_si = SnapSweepInterval(m_si);
      break;
    case kTechCa:
    case kTechCc:
      m_pulseWidth = SnapPulseWidth(m_pulseWidth);
      break;
    case kTechScv:
      m_incrE = SnapToGrid(m_incrE, 0.0001f, 0.1);
      // After the cut to 0.1 mV, the increment drops to the next lower of 0.1, 0.2, 0.5 and 1 mV:
      // 0.0004 becomes 0.0002 and 0.0007 becomes 0.0005. Above that it is cut to whole millivolts.
      if (m_incrE > 0.00011 && m_incrE < 0.00049) m_incrE = 0.0002f;
      else if (m_incrE > 0.00051 && m_incrE < 0.00099) m_incrE = 0.0005f;
      else if (m_incrE > 0.00101) m_incrE = SnapToGrid(m_incrE, 0.001f, 0.1);
      m_period = SnapToGrid(m_period, 0.001f, 0.1);
      break;
    case kTechDpv:
    case kTechNpv:
    case kTechSwv:
    case kTechDnpv:
      m_incrE = SnapToGrid(m_incrE, 0.001f, 0.1);
      m_pulseWidth = SnapToGrid(m_pulseWidth, 0.001f, 0.1);
      m_pulseWidth2 = SnapToGrid(m_pulseWidth2, 0.001f, 0.1);
      m_period = SnapToGrid(m_period, 0.001f, 0.1);
      break;
    case kTechAcv:
    case kTechShacv:
      m_incrE = SnapToGrid(m_incrE, 0.001f, 0.1);
      break;
    case kTechHmv:
      m_incrE = SnapToGrid(m_incrE, 0.001f, 0.1);
      // Keeps the rotation rate minus the amplitude from going below zero.
      if (m_amplitude > m_rotationRate) m_amplitude = m_rotationRate;
      break;
    case kTechBe:
      m_si = SnapToGrid(m_si, 0.01f, 0.49);
      m_holdTime = static_cast<float>(std::trunc(m_holdTime + 0.49f));
      break;
    case kTechIt:
    case kTechOcpt:
      // Beyond a million a float moves in steps of 0.0625 or more, so a 0.001 grid would mean
      // nothing.
      if (m_runTime <= 1000000) m_runTime = SnapToGrid(m_runTime, 0.001f, 0.1);
      // Leaves at least ten sample intervals in the run.
      if (m_si > m_runTime / 10) m_si = m_runTime / 10;
      break;
    case kTechTpa:
      m_incrE = SnapToGrid(m_incrE, 0.001f, 0.1);
      // Replaces the polarity set earlier from the initial and final potentials; with an
      // increment, the direction runs from m_stepE[2] to the final potential.
      if (m_incrE != 0.0f) m_initPolarity = (m_finalE < m_stepE[2]) ? 0.0f : 1.0f;
      break;
    case kTechSstep: {
      int counted = 0;
      for (int i = 0; i < 6; ++i) {
        if (m_stepTime[i] > 0 && m_stepTime[i] < 0.009999) m_stepTime[i] = 0;
        if (m_stepRate[i] > 0 && m_stepRate[i] < 0.004999) m_stepRate[i] = 0.005f;
        if (i % 2 == 1) {
          if (m_stepTime[i] == 0) m_stepRate[i] = 0;
          else if (m_stepTime[i] > 0 && m_stepTime[i] - m_stepRate[i] < 0.005) m_stepRate[i] = m_stepTime[i] - 0.005f;
          if (m_stepRate[i] > 0) ++counted;
        }
      }
      // Each odd entry with a rate takes a share of g_maxPoints, so two of them limit the segments
      // to half of it. The test also prevents a division by zero.
      if (counted > 0) {
        const double limit = static_cast<double>(g_maxPoints) / counted;
        if (m_segments > limit) m_segments = static_cast<float>(std::trunc(limit));
      }
      break;
    }
    case kTechImp: {
      if (m_highFreq < m_lowFreq) std::swap(m_highFreq, m_lowFreq);
      else if (m_highFreq == m_lowFreq) m_highFreq = 10 * m_lowFreq;
      const float galvanoLimit = older ? 1000.0f : 10000.0f;
      if (m_impMode == kImpModeGalvanostatic && m_highFreq > galvanoLimit) {
        m_highFreq = galvanoLimit;
        // Lowering the top must still leave a decade below it: with the top cut to 10000, a low
        // frequency of 5000 becomes 1000.
        if (m_lowFreq > m_highFreq / 10) m_lowFreq = m_highFreq / 10;
        ShowReadjustWarning(readjust::kGalvanostaticImpFrequency);
      } else if (!older && m_impMode == kImpModeFt && m_highFreq > 100000) {
        m_highFreq = 100000;
        if (m_lowFreq > m_highFreq / 10) m_lowFreq = m_highFreq / 10;
        ShowReadjustWarning(readjust::kFtImpFrequency);
      }
      break;
    }
    case kTechImpt:
      if (m_freq > 10.01) {
        if (m_si < 2) m_si = 2;
      } else if (m_freq > 0) {
        // The interval must hold the cycles set for the 1-10 Hz band: 10 cycles at 2 Hz need 5 s.
        // A frequency of zero or less skips the division.
        const float cycles = m_impCycles[5] / m_freq;
        if (m_si < cycles) m_si = cycles;
      }
      m_si = static_cast<float>(std::trunc(m_si + 0.4f));
      break;
    case kTechPsc:
      if (m_xDist == 0) {
        m_xDist = 1;
        ShowReadjustWarning(readjust::kZeroDistance);
      }
      if (m_model == 3220 && m_scanDirection == 2 &&
          (m_secmMode == kProbeScanHeight || m_secmMode == kProbeScanHeightCurrent)) {
        // With the mode reset, the rule for height modes further down no longer applies and does
        // not clear the second current channel.
        m_secmMode = 0;
        ShowReadjustWarning(readjust::kZScanConstantCurrent);
      }
      break;
    case kTechSecm:
    case kTechSpc: {
      const float x = std::fabs(m_xDist), y = std::fabs(m_yDist);
      LimitIncrements(x, m_incrDist);
      // Both axes share one increment, so this call can only coarsen what the X distance left.
      LimitIncrements(y, m_incrDist);
      // These two checks only warn and change nothing: a distance of 10 with an increment of 8
      // gives 1.25.
      if (x / m_incrDist < 2) ShowReadjustWarning(readjust::kFewPointsX);
      if (y / m_incrDist < 2) ShowReadjustWarning(readjust::kFewPointsY);
      break;
    }
    default:
      break;
  }

  // Pulse timing and probe channels.
  if (t == kTechDpv || t == kTechNpv) {
    // The order matters, as each line relies on the one before. With period 0.05, pulse 0.04 and
    // sample 0.024, the pulse is cut to 0.025, the sample still fits, and the period then grows to
    // 0.0515 to hold both and the 0.0025 margin.
    if (m_period < 2 * m_pulseWidth) m_pulseWidth = m_period / 2;
    if (m_sampleWidth >= m_pulseWidth) m_sampleWidth = m_pulseWidth / 2;
    if (m_period < m_pulseWidth + m_sampleWidth + 0.0025f) m_period = m_pulseWidth + m_sampleWidth + 0.0025f;
  } else if (t == kTechDnpv) {
    // Both pulses and 0.01 must fit in the period: two pulses of 0.1 in a period of 0.2 do not, so
    // each becomes a third of it.
    if (m_pulseWidth + m_pulseWidth2 + 0.01 > m_period) m_pulseWidth = m_pulseWidth2 = m_period / 3;
    if (m_sampleWidth >= m_pulseWidth) m_sampleWidth = m_pulseWidth / 2;
    if (m_sampleWidth >= m_pulseWidth2) m_sampleWidth = m_pulseWidth2 / 2;
  } else if (t == kTechScv) {
    if (m_sampleWidth >= m_period - 0.0001) m_sampleWidth = m_period / 2;
  } else if (t == kTechSecm || t == kTechPsc) {
    if (m_secmMode == kProbeScanPotential && (m_i2On || m_e2On)) {
      ShowReadjustWarning(readjust::kNoSecondPotentiometric);
      m_i2On = m_e2On = 0;
    } else if ((m_secmMode == kProbeScanHeight || m_secmMode == kProbeScanHeightCurrent) && m_i2On) {
      ShowReadjustWarning(readjust::kNoSecondConstantCurrent);
      m_i2On = 0;
    } else if (m_secmMode == kProbeScanImpedance && m_i2On) {
      ShowReadjustWarning(readjust::kNoSecondImpedance);
      m_i2On = 0;
    }
  }
}
