// The Control-menu commands that open the option dialogs and act on the cell: each
// builds its dialog on the stack, copies the document's values in, runs it and, on OK,
// copies them back (settings globals by name, the rest into the next-run state) and,
// where the dialog asks it, sets the instrument's outputs at once.
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/docservices.h"
#include "app/ecdoc.h"
#include "base/settings.h"
#include "base/techname.h"
#include "controls/autofilter.h"
#include "controls/controldlgs.h"
#include "controls/ircomp.h"
#include "instrument/instlink.h"
#include "platform/ui.h"
#include "setup/runentry.h"

namespace {

// The time scales of the next run as the filter selection reads them.
void FillAutoFilter(const ExperimentParams& p, std::int32_t accessory, CAutoFilter& f) {
  // The accessory value goes in as the amplifier mode. The range found therefore depends on which
  // of the two the caller passes: the run state's accessory, or the mode the iR dialog derived
  // from its query.
  f.ampMode = accessory;
  f.autoSens = p.m_autoSens;
  f.technique = p.m_technique;
  f.sensitivity1 = p.m_sensIndex;
  f.sensitivity2 = p.m_sens2Index;
  f.ieFilterChoice1 = p.m_filterSetting2;
  f.scanRate = p.m_scanRate, f.pulseWidth = p.m_pulseWidth, f.sampleWidth = p.m_sampleWidth;
  f.stepPeriod = p.m_period, f.frequency = p.m_freq, f.stepTime = p.m_dataInterval, f.sampleInterval = p.m_si;
  // Just steps 1, 2, 4 and 5 are handed over; entries 0 and 3 of f.stepTimes stay as the
  // CAutoFilter object was built.
  for (int k : {1, 2, 4, 5}) f.stepTimes[k] = p.m_stepTime[k];
}

// Purge and stirrer as the between-runs flags ask.
void SetBetweenRunOutputs(std::int32_t model) {
  CInstLink link;
  // Model and stir line level are filled in before the first output call, because the link is a
  // fresh local object that knows nothing of the document.
  link.m_model = model;
  link.m_stirLevel = g_stirLineActiveHigh;
  if (g_purgeBetweenRuns)
    link.PurgeOn();
  else
    link.PurgeOff();
  // On model 2000 this helper takes the StirOff branch even with the flag set; the flag itself
  // keeps its value.
  if (g_stirBetweenRuns && model != 2000)
    link.StirOn();
  else
    link.StirOff();
}

}  // namespace

// Works out the current range the next run would use. The selection runs on a scratch CAutoFilter,
// so the document stays untouched, and just the first channel's code is returned. The iR commands
// compare this code with the range their last test was made at.
std::int32_t CEcDoc::SelectRangeCode(const ExperimentParams& p, std::int32_t accessory) {
  CAutoFilter f;
  FillAutoFilter(p, accessory, f);
  f.SelectGains();
  return f.rangeCode1;
}

// Drops an automatic iR test once the next run would use another current range than the one
// recorded in testGainIndex. If the test was stored at range code 5 and the selection now gives 6,
// the test flags and the three resistances go to zero. With manual compensation nothing is
// changed, since no test result is relied on.
void CEcDoc::ClearIrIfRangeChanged() {
  IrCompState& ir = m_run.ir;
  if (ir.automatic && ir.testGainIndex != SelectRangeCode(m_params, m_run.accessory)) {
    ir.testValid = ir.forNextRun = 0;
    ir.testedR = ir.totalR = ir.uncompensatedR = 0.0f;
  }
}

// Lets the user pick the potential, i/E and signal filters. The time scales of the next run go in
// as well, but just the three filter choices come back.
void CEcDoc::OnControlFilterSetting() {
  if (IsBusy() || InstrumentBusy()) return;
  const ExperimentParams& p = m_params;
  CFilter23 dlg;
  dlg.m_technique = p.m_technique;
  dlg.m_sensitivity = p.m_sensIndex;
  dlg.m_potentialFilter = m_run.filters[0];
  dlg.m_ieFilter = m_run.filters[1];
  dlg.m_signalFilter = m_run.filters[2];
  dlg.m_scanRate = p.m_scanRate, dlg.m_pulseWidth = p.m_pulseWidth, dlg.m_sampleWidth = p.m_sampleWidth;
  dlg.m_stepPeriod = p.m_period, dlg.m_frequency = p.m_freq, dlg.m_sampleInterval = p.m_si;
  dlg.m_stepTime = p.m_dataInterval;
  // All six step times are copied here, unlike in FillAutoFilter, which leaves out two.
  std::copy(p.m_stepTime, p.m_stepTime + 6, dlg.m_stepTimes);
  if (dlg.DoModal() != platform::kIdOk) return;
  // Each choice is kept twice: in m_run.filters, from which this dialog is filled next time, and
  // in m_params. The two must stay equal, and m_filterSetting2 also feeds FillAutoFilter, so a new
  // i/E filter can change the range SelectRangeCode finds.
  m_run.filters[0] = dlg.m_potentialFilter;
  m_run.filters[1] = dlg.m_ieFilter;
  m_run.filters[2] = dlg.m_signalFilter;
  m_params.m_filterSetting1 = dlg.m_potentialFilter;
  m_params.m_filterSetting2 = dlg.m_ieFilter;
  m_params.m_filterSetting3 = dlg.m_signalFilter;
}

// Runs the iR compensation dialog on the state in m_run.ir. The range is worked out once, before
// the dialog opens, and that same value is stored with the result, so a later change of parameters
// can be recognised by comparing codes.
void CEcDoc::OnControlIrCompensation() {
  if (IsBusy() || InstrumentBusy()) return;
  // Held until the function returns, and so for as long as the dialog is open.
  const InstrumentCommand busy(m_runControl);
  // Comes before the range selection because SelectRangeCode reads m_scanRate.
  ClampScanRate();
  IrCompState& ir = m_run.ir;
  CIrComp dlg;
  const std::int32_t acc = DocServices::Current().QueryAccessory(m_model);
  dlg.m_ampMode = CIrComp::AmpModeOf(acc);
  const std::int32_t range = SelectRangeCode(m_params, dlg.m_ampMode);
  // The outdated test is dropped before the dialog is filled, so it opens without a valid test.
  // This remains in force after Cancel. The resistances are kept here, whereas
  // ClearIrIfRangeChanged zeroes them too.
  if (ir.automatic && ir.testGainIndex != range) ir.testValid = ir.forNextRun = 0;
  dlg.m_model = m_model;
  dlg.m_technique = m_technique;
  dlg.m_expRangeCode = range;
  dlg.m_testDone = ir.testValid;
  dlg.m_compForNextRun = ir.forNextRun;
  dlg.m_compAlways = ir.enableAlways;
  dlg.m_compAutomatic = ir.automatic;
  dlg.m_irRange = ir.compWord;
  dlg.m_testPotential = ir.testPotential;
  dlg.m_stepAmplitude = ir.stepAmplitude;
  dlg.m_compLevel = ir.compLevel;
  dlg.m_overshoot = ir.overshoot;
  dlg.m_manualResistance = ir.manualR;
  dlg.m_resistance = ir.totalR;
  dlg.m_rcConstant = ir.rcConstant;
  dlg.m_levelResult = ir.levelReached;
  dlg.m_compResistance = ir.testedR;
  dlg.m_uncompResistance = ir.uncompensatedR;
  if (dlg.DoModal() != platform::kIdOk) return;
  ir.testValid = dlg.m_testDone;
  ir.forNextRun = dlg.m_compForNextRun;
  ir.enableAlways = dlg.m_compAlways;
  ir.automatic = dlg.m_compAutomatic;
  ir.stabilizerOn = dlg.m_stabilizerOn;
  ir.compWord = dlg.m_irRange;
  ir.testPotential = dlg.m_testPotential;
  ir.stepAmplitude = dlg.m_stepAmplitude;
  ir.compLevel = dlg.m_compLevel;
  ir.overshoot = dlg.m_overshoot;
  ir.manualR = dlg.m_manualResistance;
  ir.totalR = dlg.m_resistance;
  ir.rcConstant = dlg.m_rcConstant;
  ir.levelReached = dlg.m_levelResult;
  ir.testedR = dlg.m_compResistance;
  ir.uncompensatedR = dlg.m_uncompResistance;
  // Ties the stored test to its range; both range checks compare against this value.
  ir.testGainIndex = range;
  // In manual mode the compensation word returned by the dialog is replaced by one computed from
  // the entered resistance, the range and the amplifier mode. It has to follow the copy of manualR
  // above.
  if (!ir.automatic) ir.compWord = CIrComp::ManualRangeWord(ir.manualR, range, dlg.m_ampMode);
  // The document holds its own copies of these three values, so they are refreshed last, after
  // compWord has its final form.
  m_irTestDone = ir.testValid;
  m_irCompNextRun = ir.forNextRun;
  m_irCompRange = ir.compWord;
}

// Edits the options that surround a run: checks before it, abort levels, quiet time, second
// electrode and the outputs between runs. OK stores them and then either starts the run at once or
// sets purge and stirrer for the waiting time.
void CEcDoc::OnControlRunStatus() {
  if (IsBusy() || InstrumentBusy()) return;
  // An optional, so that the command can be ended before the function returns; the Run Now path
  // needs that.
  std::optional<InstrumentCommand> busy(std::in_place, m_runControl);
  ClampScanRate();
  // Must precede the filling of the dialog, which shows the iR flags. It needs the scan rate that
  // ClampScanRate leaves, because the range selection reads it.
  ClearIrIfRangeChanged();
  RunDocState& st = m_run;
  CRunSta32C dlg;
  dlg.m_calibBeforeRun = g_calibBeforeRun;
  dlg.m_checkConnection = g_checkConnBeforeRun;
  dlg.m_ocpAsInitE = st.macro.eio;
  dlg.m_purgeBetweenRuns = g_purgeBetweenRuns;
  dlg.m_stirBetweenRuns = g_stirBetweenRuns;
  dlg.m_dropsBeforeRun = st.smdeDrops;
  dlg.m_abortHigh = st.abortLevels[0];
  dlg.m_abortLow = st.abortLevels[1];
  dlg.m_abortCharge = st.abortLevels[2];
  dlg.m_abortChange = st.abortLevels[3];
  dlg.m_abortMode = st.abortMode;
  dlg.m_quietAbortLevel = st.quietAbortLevel;
  dlg.m_quietAbortMode = st.quietAbortOn;
  dlg.m_extTrigger = g_extTriggerRun;
  dlg.m_quietDisplay = g_quietCurrentDisplay;
  dlg.m_biasMode = st.quietWord;
  dlg.m_biasCurrent = st.manualBias;
  dlg.m_e2On = st.electrode2On;
  dlg.m_e2Potential = st.e2Potential;
  dlg.m_triggerAfterQuiet = g_triggerAfterQuiet;
  dlg.m_smoothAfterRun = g_autoSmooth;
  dlg.m_irCompNextRun = st.ir.forNextRun;
  dlg.m_irAutomatic = st.ir.automatic;
  dlg.m_irTestDone = st.ir.testValid;
  dlg.m_technique = m_technique;
  if (dlg.DoModal() != platform::kIdOk) return;
  g_calibBeforeRun = dlg.m_calibBeforeRun;
  g_checkConnBeforeRun = dlg.m_checkConnection;
  st.macro.eio = dlg.m_ocpAsInitE;
  g_purgeBetweenRuns = dlg.m_purgeBetweenRuns;
  g_stirBetweenRuns = dlg.m_stirBetweenRuns;
  st.smdeDrops = dlg.m_dropsBeforeRun;
  st.abortLevels[0] = dlg.m_abortHigh;
  st.abortLevels[1] = dlg.m_abortLow;
  st.abortLevels[2] = dlg.m_abortCharge;
  st.abortLevels[3] = dlg.m_abortChange;
  st.abortLevels[4] = 10.0f;  // the window of the change rate (s)
  // A negative mode from the dialog is stored as 0, while zero and positive values pass unchanged:
  // -1 becomes 0, 2 stays 2. The other std::max lines below do the same.
  st.abortMode = std::max(dlg.m_abortMode, 0);
  st.quietAbortLevel = dlg.m_quietAbortLevel;
  st.quietAbortOn = std::max(dlg.m_quietAbortMode, 0);
  g_extTriggerRun = dlg.m_extTrigger;
  g_quietCurrentDisplay = std::max(dlg.m_quietDisplay, 0);
  st.quietWord = std::max(dlg.m_biasMode, 0);
  st.manualBias = dlg.m_biasCurrent;
  st.electrode2On = dlg.m_e2On;
  st.e2Potential = dlg.m_e2Potential;
  g_triggerAfterQuiet = std::max(dlg.m_triggerAfterQuiet, 0);
  g_autoSmooth = dlg.m_smoothAfterRun;
  st.ir.forNextRun = dlg.m_irCompNextRun;
  // Keeps the document's copy equal to the iR state, as OnControlIrCompensation does.
  m_irCompNextRun = st.ir.forNextRun;
  // The settings are already stored at this point, so the run sees the new ones. The outputs for
  // the time between runs are skipped on this path.
  if (dlg.m_runNow) {
    busy.reset();  // the run it asks for is the next command
    OnControlRunExperiment();
    return;
  }
  SetBetweenRunOutputs(m_model);
}

// Measures the open circuit potential and shows it; the value is not kept in the document.
void CEcDoc::OnControlOpenCircuitPotential() {
  if (IsBusy() || InstrumentBusy()) return;
  const InstrumentCommand busy(m_runControl);
  // The reading gets settings of its own with just the model and line frequency filled in, so the
  // parameters of the next run play no part in it.
  RunnerSettings probe;
  probe.p.m_model = m_model;
  probe.m_lineFrequency = g_lineFrequency;
  const float e = DocServices::Current().ReadOcp(m_runControl, probe);
  // A reading that is infinite or not a number counts as a failed link and is never shown as a
  // potential.
  if (!std::isfinite(e)) {
    ShowError(kMsgLinkFailed);  // "Link failed."
    return;
  }
  COpenCirE dlg;
  dlg.m_potential = e;
  dlg.DoModal();
}

// Stores the two fan flags and the working electrode protection. Nothing is sent to the instrument
// from here.
void CEcDoc::OnControlOther() {
  if (IsBusy() || InstrumentBusy()) return;
  COther dlg;
  dlg.m_fanDuringRun = g_fanDuringRun;
  dlg.m_fanBetweenRuns = g_fanBetweenRuns;
  dlg.m_weProtection = g_weProtectAlways;
  if (dlg.DoModal() != platform::kIdOk) return;
  g_fanDuringRun = dlg.m_fanDuringRun;
  g_fanBetweenRuns = dlg.m_fanBetweenRuns;
  g_weProtectAlways = std::max(dlg.m_weProtection, 0);
}

// Edits the three preconditioning steps, each a potential with its time. The enable flag,
// potentials and times are kept both in the run state and in m_params; the electrode 2, stir and
// purge choices live in the run state alone.
void CEcDoc::OnControlPreconditioning() {
  if (IsBusy() || InstrumentBusy()) return;
  RunDocState& st = m_run;
  CPreCond dlg;
  dlg.m_enabled = st.precondOn;
  for (int k = 0; k < 3; ++k) dlg.m_e[k] = st.precondE[k], dlg.m_t[k] = st.precondTime[k];
  dlg.m_electrode2 = st.precondE2;
  dlg.m_stirOn = st.precondStir;
  dlg.m_purgeOn = st.precondPurge;
  dlg.m_electrode2Available = 0;
  if (dlg.DoModal() != platform::kIdOk) return;
  st.precondOn = dlg.m_enabled;
  for (int k = 0; k < 3; ++k) st.precondE[k] = dlg.m_e[k], st.precondTime[k] = dlg.m_t[k];
  // Switching preconditioning off also clears the electrode 2 choice, while the potentials and
  // times stay as entered for the next use.
  st.precondE2 = dlg.m_enabled ? dlg.m_electrode2 : 0;
  st.precondStir = dlg.m_stirOn;
  st.precondPurge = dlg.m_purgeOn;
  m_params.m_precondOn = st.precondOn;
  std::copy(st.precondE, st.precondE + 3, m_params.precondE);
  std::copy(st.precondTime, st.precondTime + 3, m_params.precondT);
}

// Edits when the electrode rotates and how fast. The four phase flags are global settings, whereas
// the speed belongs to the experiment parameters.
void CEcDoc::OnControlRotatingDiskElectrode() {
  if (IsBusy() || InstrumentBusy()) return;
  CRde dlg;
  dlg.m_rotateDeposition = g_rdeRotateDeposition;
  dlg.m_rotateQuiet = g_rdeRotateQuiet;
  dlg.m_rotateRun = g_rdeRotateRun;
  dlg.m_rotateBetween = g_rdeRotateBetween;
  dlg.m_speed = m_params.m_rotationRate;
  if (dlg.DoModal() != platform::kIdOk) return;
  g_rdeRotateDeposition = dlg.m_rotateDeposition;
  g_rdeRotateQuiet = dlg.m_rotateQuiet;
  g_rdeRotateRun = dlg.m_rotateRun;
  g_rdeRotateBetween = dlg.m_rotateBetween;
  m_params.m_rotationRate = dlg.m_speed;
  CInstLink link;
  link.m_model = m_model;
  // The speed is given to the link before rotation is switched, and the between-runs flag alone
  // decides the state set now. The flags for deposition, quiet time and run are just stored here.
  link.m_rotationRate = dlg.m_speed;
  if (g_rdeRotateBetween)
    link.RotationOn();
  else
    link.RotationOff();
}

void CEcDoc::OnControlStepFunctions() {
  if (IsBusy() || InstrumentBusy()) return;
  StepFunctionState& s = m_run.step;
  CStep dlg;
  dlg.m_startE = s.startE, dlg.m_duration = s.duration;
  dlg.m_step1 = s.step1, dlg.m_stepTime1 = s.stepTime1;
  dlg.m_step2 = s.step2, dlg.m_stepTime2 = s.stepTime2;
  // The document keeps the segment count as a float, the dialog as an integer. The upper limit is
  // the largest float below 2 to the power 31, since converting a larger one is undefined: 3e9
  // becomes 2147483520, and -2 becomes 0.
  dlg.m_segments = static_cast<std::int32_t>(std::clamp(s.segments, 0.0f, 2147483520.0f));
  dlg.m_galvanostatic = s.galvanostatic;
  dlg.m_galvanostatAvailable = 1;
  dlg.m_model = m_model;
  dlg.m_windowLimit = 13.0f;
  if (dlg.DoModal() != platform::kIdOk) return;
  s.startE = dlg.m_startE, s.duration = dlg.m_duration;
  s.step1 = dlg.m_step1, s.stepTime1 = dlg.m_stepTime1;
  s.step2 = dlg.m_step2, s.stepTime2 = dlg.m_stepTime2;
  s.segments = static_cast<float>(dlg.m_segments);
  s.galvanostatic = dlg.m_galvanostatic;
}

// Edits the deposition and quiet phases of a stripping experiment. Turning stripping on or off
// also renames the technique and resets the data; the other entries are just stored.
void CEcDoc::OnControlStrippingMode() {
  if (IsBusy() || InstrumentBusy()) return;
  RunDocState& st = m_run;
  CStrip dlg;
  dlg.m_purgeDuringDeposition = st.depositionPurge;
  dlg.m_stirDuringDeposition = st.depositionStir;
  dlg.m_strippingMode = m_params.m_stripping;
  dlg.m_depositionE = m_params.m_depE;
  dlg.m_depositionTime = m_params.m_depTime;
  dlg.m_depositionPotential = st.depositionAtOwnE;
  dlg.m_quietPotential = st.quietAtOwnE;
  dlg.m_quietE = st.quietE;
  if (dlg.DoModal() != platform::kIdOk) return;
  st.depositionPurge = dlg.m_purgeDuringDeposition;
  st.depositionStir = dlg.m_stirDuringDeposition;
  m_params.m_depE = dlg.m_depositionE;
  m_params.m_depTime = dlg.m_depositionTime;
  st.depositionAtOwnE = std::max(dlg.m_depositionPotential, 0);
  st.quietAtOwnE = std::max(dlg.m_quietPotential, 0);
  st.quietE = dlg.m_quietE;
  // Reduced to 0 or 1 so that the comparison below sees a real change and not two different
  // non-zero values.
  std::int32_t stripping = dlg.m_strippingMode ? 1 : 0;
  // For this technique stripping and deposition at its own potential are forced on, whatever the
  // dialog returned. This must come before m_depositAtDepositionE is copied and before the
  // comparison.
  if (m_technique == kTechPsa) {
    stripping = 1;
    st.depositionAtOwnE = 1;
  }
  m_params.m_depositAtDepositionE = st.depositionAtOwnE;
  // With stripping stored as 1 and 1 chosen again, this block is skipped and the present curve
  // stays. A change from 0 to 1 rebuilds the names and resets the data.
  if (stripping != (m_params.m_stripping ? 1 : 0)) {
    m_params.m_stripping = stripping;
    CTechName n;
    n.m_technique = m_technique, n.m_polarographic = m_polarographic, n.m_stripping = stripping;
    n.FillNames();
    m_techAbbrev = n.m_abbreviation, m_techName = n.m_name;
    ResetData();
    UpdateAllViews();
  }
}

// Edits the cell settings, then brings stirrer and purge to their new between-runs state and saves
// the settings.
void CEcDoc::OnControlCell() {
  if (IsBusy() || InstrumentBusy()) return;
  const InstrumentCommand busy(m_runControl);
  RunDocState& st = m_run;
  CellState& c = st.cell;
  CCell dlg;
  dlg.m_purgeBetweenRuns = g_purgeBetweenRuns;
  dlg.m_autoCapacitor = c.autoCapacitor;
  dlg.m_stirBetweenRuns = g_stirBetweenRuns;
  dlg.m_cellOnTime = c.cellOnTime;
  dlg.m_drops = c.dropsToCollect;
  dlg.m_dropsBeforeRun = st.smdeDrops;
  dlg.m_purgeTime = c.purgeTime;
  dlg.m_stirTime = c.stirTime;
  dlg.m_dropInterval = c.dropInterval;
  dlg.m_cellOnE = c.cellOnE;
  dlg.m_fourElectrodes = g_fourElectrode;
  dlg.m_cellOnBetweenRuns = g_cellOnBetweenRuns;
  dlg.m_returnToInitE = g_returnToInitE;
  dlg.m_stirPurgeTogether = g_stirPurgeTogether;
  dlg.m_dummyCell = st.internalDummy;
  dlg.m_stirLineHigh = g_stirLineActiveHigh;
  dlg.m_capacitorOn = st.stabilizerOn;
  dlg.m_model = m_model;
  dlg.m_technique = m_technique;
  // Tests for Cancel and not for OK, so any other way of closing the dialog stores the values.
  if (dlg.DoModal() == platform::kIdCancel) return;
  g_purgeBetweenRuns = dlg.m_purgeBetweenRuns;
  c.autoCapacitor = dlg.m_autoCapacitor;
  g_stirBetweenRuns = dlg.m_stirBetweenRuns;
  c.cellOnTime = dlg.m_cellOnTime;
  c.dropsToCollect = dlg.m_drops;
  st.smdeDrops = dlg.m_dropsBeforeRun;
  c.purgeTime = dlg.m_purgeTime;
  c.stirTime = dlg.m_stirTime;
  c.dropInterval = dlg.m_dropInterval;
  c.cellOnE = dlg.m_cellOnE;
  g_fourElectrode = dlg.m_fourElectrodes;
  g_cellOnBetweenRuns = dlg.m_cellOnBetweenRuns;
  g_returnToInitE = dlg.m_returnToInitE;
  g_stirPurgeTogether = dlg.m_stirPurgeTogether;
  st.internalDummy = dlg.m_dummyCell;
  g_stirLineActiveHigh = dlg.m_stirLineHigh;
  st.stabilizerOn = dlg.m_capacitorOn;
  // When the two are coupled, one flag switches both on: stir 0 and purge 1 become 1 and 1. It
  // must run before the outputs are set and the settings saved, so that both see the coupled
  // state.
  if (g_stirPurgeTogether && (g_stirBetweenRuns || g_purgeBetweenRuns)) g_stirBetweenRuns = g_purgeBetweenRuns = 1;
  CInstLink link;
  link.m_model = m_model;
  // Uses the level just taken from the dialog, so a changed line polarity already applies to the
  // stir command below.
  link.m_stirLevel = g_stirLineActiveHigh;
  if (g_stirBetweenRuns)
    link.StirOn();
  else
    link.StirOff();
  if (g_purgeBetweenRuns)
    link.PurgeOn();
  else
    link.PurgeOff();
  // Last, so that the saved globals include the coupling made above.
  SaveSettings(0);
}

// Asks for IsBusy alone, not InstrumentBusy, as nothing of the document or the settings is read or
// written here.
void CEcDoc::OnViewClock() {
  if (IsBusy()) return;
  CClock dlg;
  dlg.DoModal();
}
