// Sim > CV Fitting: the request, the fit run from the view's paint on the
// present cyclic voltammogram with the document's mechanism, the fitted constants
// and curve handed back; and the approach-curve fit of PAC and PSC data.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/doccmds.h"
#include "app/dochooks.h"
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "base/techname.h"
#include "cvsim/approach.h"
#include "cvsim/cvfit.h"
#include "cvsim/simdlg.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace {

// The engine of the fit that runs (one at a time: g_cvFitPass).
CCvFitEngine* g_runningFit = nullptr;

// A quick fingerprint of a curve: the point count plus each value weighted 1 to 7 by its position,
// repeating. For the values 3 and 4 it gives 2 + 3*1 + 4*2 = 13, and for 4 and 3 it gives 12, so
// exchanging neighbours shows up although a plain sum would not.
double Checksum(const float* y, std::int32_t n) {
  double s = n;
  for (std::int32_t i = 0; i < n; ++i) s += static_cast<double>(y[i]) * (1.0 + (i % 7));
  return s;
}

constexpr const char* kNoMechanism =
    "The mechanism to fit is not valid. Please enter it with Sim > Mechanism.";

}  // namespace

bool dochooks::CvFitRunning() { return g_runningFit != nullptr && g_runningFit->m_fitRunning != 0; }

// Just raises a flag for the engine to act on; RunCvFit does the tidying up when RunFit returns.
// Without a running fit the call has no effect.
void dochooks::StopCvFit() {
  if (g_runningFit) g_runningFit->m_stopRequested = 1;
}

// Tells whether the last fit still belongs to the data on hand. The point count must be unchanged
// and the checksum of the measured points must match the one taken after the fit, so loading or
// editing data makes the result invalid without an explicit reset.
bool CEcDoc::HasCvFitResult() const {
  return m_cvFitResult && m_cvFitPoints == m_pointCount && m_cvFitPoints > 0 &&
         Checksum(m_workY.data(), std::min<std::int32_t>(m_cvFitPoints, static_cast<std::int32_t>(m_workY.size()))) ==
             m_cvFitChecksum;
}

bool CEcDoc::CvFitRequested() const {
  return m_cvFit && m_cvFit->m_fitRequested && !m_cvFit->m_stopRequested;
}

// Approach curves are fitted right here. For other techniques the command just sets the engine's
// flags and asks for a redraw, because the fit draws into the view's context.
void CEcDoc::OnSimCvFitting() {
  if (m_technique == kTechPac || m_technique == kTechPsc) {
    FitApproach();
    return;
  }
  if (m_pointCount < 1) {
    ShowError(kMsgNoData);
    return;
  }
  if (!m_cvFit || !m_cvFit->Ok()) return;
  CCvFitEngine& f = *m_cvFit;
  f.m_fitRunning = 0;
  m_cvFitResult = 0;
  // The stop flag is left raised when a fit ends, so it must be lowered here or CvFitRequested
  // would stay false.
  f.m_stopRequested = 0;
  f.m_fitRequested = 1;
  // The view's next paint starts the fit (RunCvFit); the flags return to idle when it ends.
  UpdateAllViews();
}

// Carries out a requested fit from within a paint: checks the mechanism, loads data that changed
// since the last fit, lets the user edit the mechanism, runs the engine and stores constants and
// curve. Without a request, or for a technique other than CV and LSV, it returns at once.
void CEcDoc::RunCvFit(platform::DrawContext* dc) {
  if (!CvFitRequested() || (m_technique != kTechCv && m_technique != kTechLsv)) return;
  CCvFitEngine& f = *m_cvFit;
  // The resting state has the stop flag set and the other two cleared, so a further paint finds no
  // request.
  auto idle = [&f] {
    f.m_stopRequested = 1;
    f.m_fitRequested = 0;
    f.m_fitRunning = 0;
  };
  MechanismParams mech = Mechanism();
  if (mech.system < 0 || mech.system > 1) {
    idle();
    platform::Beep();
    platform::MessageBox(kNoMechanism, "Error", platform::Buttons::Ok, platform::Icon::Warning);
    return;
  }
  platform::host().SetWaitCursor(true);
  platform::Beep();
  // Allows one fit at a time. A paint arriving while a fit is active raises the counter to 2,
  // takes its own count back and leaves.
  if (++g_cvFitPass >= 2) {
    --g_cvFitPass;
    return;
  }
  g_cvFitTitle = Title();
  // Cleared before any dialog opens, so that a repaint under it does not take the request up
  // again.
  f.m_fitRequested = 0;
  f.m_fitRunning = 1;
  f.m_dataChanged = 0;
  const std::int32_t N = m_pointCount;
  // Every exit from here on must go through finish, which gives back the pass count, the title,
  // the running engine pointer and the wait cursor. A missed call would block later fits at the
  // counter.
  auto finish = [&] {
    idle();
    g_cvFitTitle.clear();
    --g_cvFitPass;
    g_runningFit = nullptr;
    platform::host().SetWaitCursor(false);
  };
  // More points than the engine holds: refused, not cut.
  if (N > CCvFitEngine::kMaxPoints || static_cast<size_t>(2 * N) > std::min(m_workY.size(), m_workY2.size())) {
    finish();
    platform::Beep();
    platform::MessageBox(platform::Format("The CV fit takes at most %d points; these data have %d.",
                                          CCvFitEngine::kMaxPoints, N),
                         "Error", platform::Buttons::Ok, platform::Icon::Warning);
    return;
  }
  g_runningFit = &f;
  const float* x = m_workX.data();
  const float* y = m_workY.data();
  // Decides whether the engine must be loaded anew, cheapest test first: another file, another
  // point count, then the values one by one up to the first difference. Unchanged data keep the
  // extremes and sweep loaded earlier.
  if (m_openPath != m_lastFitPath) {
    m_lastFitPath = m_openPath;
    f.m_dataChanged = 1;
  } else if (f.m_N != N) {
    f.m_dataChanged = 1;
  } else {
    for (std::int32_t p = 0; p < N && !f.m_dataChanged; ++p)
      if (f.m_measured[p] != y[p]) f.m_dataChanged = 1;
  }
  if (f.m_dataChanged) {
    for (int r = 0; r < 14; ++r) f.m_mechK[r][0] = mech.rate[r], f.m_mechK[r][1] = mech.second[r], f.m_mechK[r][2] = mech.alpha[r];
    f.m_mechCap = mech.capacitance;
    f.m_system = mech.system;
    f.m_N = N;
    // -1 means that no point has been taken yet, so the first one becomes both maximum and
    // minimum.
    f.m_maxIndex = f.m_minIndex = -1;
    for (std::int32_t p = 0; p < N; ++p) {
      f.m_measured[p] = y[p];
      if (f.m_maxIndex < 0 || y[p] > y[f.m_maxIndex]) f.m_maxIndex = p;
      if (f.m_minIndex < 0 || y[p] < y[f.m_minIndex]) f.m_minIndex = p;
    }
    // Written as a negated comparison so that a difference that is not a number is refused as
    // well.
    if (f.m_maxIndex < 0 || !(y[f.m_maxIndex] - y[f.m_minIndex] >= 1e-20f)) {
      finish();
      return;  // no point, or a flat curve: nothing to fit
    }
    // 1 when the largest y lies at a higher x than the smallest, otherwise 0.
    f.m_invertedSign = x[f.m_maxIndex] > x[f.m_minIndex] ? 1 : 0;
    const ExperimentParams& p = m_params;
    f.m_initE = p.m_initE, f.m_highE = p.m_highE, f.m_lowE = p.m_lowE, f.m_initPN = p.m_initPolarity;
    f.m_segments = p.m_segments, f.m_sweepSegments = p.m_sweepSegments;
    f.m_scanRate = p.m_scanRate, f.m_dE = p.m_si;
    f.m_dimensionless = mech.dimensionless;
    m_simSettings.flags[1] = 1;  // the fit starts from the equilibrium concentrations
    f.m_nR = 0;
    std::memset(f.m_texts, 0, sizeof f.m_texts);
    // Without any positive concentration there would be nothing to simulate, so species 1 gets
    // 0.001. This happens before EditMechanism, whose dialog then shows it.
    bool any = false;
    for (int i = 1; i <= 9; ++i) any = any || m_simSettings.species[i][0] > 0.0f;
    if (!any) m_simSettings.species[1][0] = 0.001f;
  }
  // The measured points where the view shows them (also when the view changed since the last fit).
  for (std::int32_t p = 0; p < N; ++p) {
    f.m_sx[p] = f.ScreenX(x[p]);
    f.m_sy[p] = f.ScreenY(y[p]);
  }
  // The mechanism is read again afterwards, since the dialog may have stored new constants, texts
  // and counts. EditMechanism reports no outcome, so the check below judges what is stored now.
  EditMechanism();
  mech = Mechanism();
  if (mech.system > 1 || mech.equationCount < 1 || mech.equations[0][0] == 0) {
    finish();
    platform::Beep();
    platform::MessageBox(kNoMechanism, "Error", platform::Buttons::Ok, platform::Icon::Warning);
    return;
  }
  f.m_system = mech.system;
  f.m_nR = std::clamp<std::int32_t>(mech.equationCount, 1, kMaxEquations);
  std::memset(f.m_texts, 0, sizeof f.m_texts);
  std::memcpy(f.m_texts, mech.equations, static_cast<size_t>(f.m_nR) * sizeof f.m_texts[0]);
  f.m_nS = std::clamp<std::int32_t>(mech.speciesCount, 1, kMaxSpecies);
  std::memset(f.m_letters, 0, sizeof f.m_letters);
  // One row more than the species count, because species are numbered from 1 and row 0 is copied
  // along.
  std::memcpy(f.m_letters, mech.letters, static_cast<size_t>(f.m_nS + 1) * sizeof f.m_letters[0]);
  if (mech.system == 0)
    for (int s = 1; s <= f.m_nS; ++s) {
      double d = mech.diff[s];
      // Zero, negative and not-a-number coefficients are replaced by 5e-6; the rest are limited to
      // 1e-20 to 0.001, so 0.01 becomes 0.001.
      if (!(d > 0.0)) d = 5e-6;
      f.m_D[s] = std::clamp(d, 1e-20, 0.001);
    }
  f.m_temperature = mech.temperature;
  for (int r = 0; r < 14; ++r) f.m_start[r][0] = mech.rate[r], f.m_start[r][1] = mech.second[r], f.m_start[r][2] = mech.alpha[r];
  f.m_startCap = mech.capacitance;
  f.m_dimensionless = mech.dimensionless;
  m_cvFitResult = 0;
  // A huge error stands for no result and remains if the fit fails.
  m_cvFitError = 1e40;
  if (dc) dc->SetMapping(f.m_plotMapping);
  m_cvFitResult = f.RunFit(dc);
  platform::Beep();
  f.m_fitRunning = 0;
  if (f.m_gridCapped)
    platform::MessageBox(platform::Format("Some constants of the fit needed more space boxes than the simulator holds; "
                                          "they were simulated with %d.",
                                          static_cast<int>(CCvSystem::kMaxRunBoxes)),
                         "Warning", platform::Buttons::Ok, platform::Icon::Warning);
  if (m_cvFitResult) {
    m_plotMode = kPlotSingle;
    m_cvFitError = f.m_bestError;
    // Looks a reaction up in the engine's list m_det, which is filled from index 1.
    auto determined = [&f](int r) {
      for (int i = 1; i <= f.m_detCount && i < 14; ++i)
        if (f.m_det[i] == r) return true;
      return false;
    };
    SimSettings& s = m_simSettings;
    for (int r = 1; r <= f.m_nR; ++r) {
      // Tiny values in the first two columns are rounded to zero, for example 4e-6. The third
      // column is left alone.
      for (int c = 0; c < 2; ++c)
        if (std::fabs(f.m_curK[r][c]) < 1e-5) f.m_curK[r][c] = 0.0;
      m_fittedConstants[r][0] = s.reactions[r][0] = static_cast<float>(f.m_curK[r][0]);
      // A reaction in the m_det list gets the fixed value 1e-8 in place of the engine's second
      // constant.
      m_fittedConstants[r][1] = s.reactions[r][1] = determined(r) ? 1e-8f : static_cast<float>(f.m_curK[r][1]);
      if (f.m_type[r] == 1 || f.m_type[r] == 2)
        m_fittedConstants[r][2] = s.reactions[r][2] = static_cast<float>(f.m_curK[r][2]);
    }
    m_fittedCapacitance = s.values[2] = static_cast<float>(f.m_curCap);
    // The fitted curve behind the measured data.
    for (std::int32_t p = 0; p < N; ++p) m_workY2[N + p] = m_workY[N + p] = f.m_sim[p];
    // The checksum covers just the measured points, 0 to N-1. The fitted curve lies behind them,
    // at 100 to 199 for N = 100, and does not enter it.
    m_cvFitPoints = N;
    m_cvFitChecksum = Checksum(m_workY.data(), N);
  }
  finish();
  UpdateAllViews();
}

// ---- approach curves ----

void CEcDoc::FitApproach() {
  // Fits an approach curve directly, without the paint. The refusals come before the settings
  // dialog, so the user is not asked for entries that cannot be used.
  const std::int32_t N = m_pointCount;
  if (N < 10) {
    ShowError(kMsgNoData);
    return;
  }
  if (m_snapshot.m_sourceFit) {
    ShowError(kMsgFitFitted);
    return;
  }
  if (m_technique == kTechPsc && m_snapshot.m_scanDirection != 2) {
    ShowError(kMsgFitNonZ);
    return;
  }
  ApproachSettings s;
  if (!AskApproachSettings(s)) return;
  // The smallest of the three arrays sets the limit passed to the fit, as it is given all three.
  const std::int64_t capacity = static_cast<std::int64_t>(std::min({m_workX.size(), m_workY.size(), m_workY2.size()}));
  const ApproachFitResult r =
      FitApproachCurve(s, m_snapshot.m_sourceSimulation != 0, m_workX.data(), m_workY.data(), m_workY2.data(), N, capacity);
  if (!r.ok) {
    platform::Beep();
    platform::MessageBox(r.error, "Error", platform::Buttons::Ok, platform::Icon::Warning);
    return;
  }
  TakeApproachResult(N, false);
}
