// Setup and Control commands of the document: technique selection, parameter
// editing with the booster check, the hardware test, the run entry and the
// run-control commands.
#include <algorithm>
#include <cmath>

#include "app/doccmds.h"
#include "app/dochooks.h"
#include "app/docservices.h"
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "base/techname.h"
#include "controls/ircomp.h"
#include "dataproc/docnumeric.h"
#include "instrument/instlink.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "instrument/wire.h"
#include "platform/app.h"
#include "platform/ui.h"
#include "service/test32d.h"
#include "setup/macrodlg.h"
#include "setup/param32d.h"
#include "setup/runentry.h"
#include "setup/techselect.h"

namespace {

constexpr float kCurrentLimit = 0.25f;

float Clamp(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }

// Potentials beyond the instrument's +-10 V would wrap around in its converter words.
float LimitPotential(float e) { return std::isfinite(e) ? Clamp(e, -10.0f, 10.0f) : 0.0f; }

// Techniques whose acquisition steps its x axis by the runner's interval and whose data
// file rebuilds x from the sample interval: sweeps (potential per point), time-based runs
// (seconds per point, the cycle period of the pulsed amperometries, the sweep segments of
// sweep-step functions) and FT A.C. voltammetry (potential per sample). The triple-pulse
// run steps by its increment when that is set.
bool XStepsByRunInterval(std::int32_t t, float incrE) {
  switch (t) {
    case kTechCv:
    case kTechLsv:
    case kTechTafel:
    case kTechCa:
    case kTechCc:
    case kTechIt:
    case kTechBe:
    case kTechCp:
    case kTechPsa:
    case kTechDpa:
    case kTechDdpa:
    case kTechCpcr:
    case kTechOcpt:
    case kTechSsf:
    case kTechStep:
    case kTechIstep:
    case kTechIpad:
    case kTechEcn:
    case kTechFtacv: return true;
    case kTechTpa: return incrE == 0.0f;
    default:
      return false;
  }
}

}  // namespace

// ---- Setup > Technique ----

void CEcDoc::OnSetupTechnique() {
  if (m_runRequested || g_docCommandsLocked || InstrumentBusy()) return;
  if (g_warnOverwrite && !m_dataSaved) {
    platform::Beep();
    if (platform::MessageBox("Present data will be lost if a different technique is selected!", "Warning",
                             platform::Buttons::OkCancel, platform::Icon::Warning) == platform::kIdCancel)
      return;
  }
  const std::int32_t oldTechnique = m_technique, oldPolarographic = m_polarographic;
  CM2360 dlg;
  dlg.m_technique = m_technique;
  dlg.m_polarographic = m_polarographic;
  if (dlg.DoModal() != platform::kIdOk) return;
  m_technique = dlg.m_technique;
  g_lastTechnique = m_technique;
  if (m_technique == oldTechnique && dlg.m_polarographic == oldPolarographic) return;

  m_polarographic = dlg.m_polarographic;
  m_stripping = 0;
  CTechName names;
  names.m_polarographic = m_polarographic;
  names.m_stripping = m_stripping;
  names.m_technique = m_technique;
  names.FillNames();
  m_techAbbrev = names.m_abbreviation;
  m_techName = names.m_name;
  ResetData();
  UpdateZplotState();
  WriteStatusPane(m_techAbbrev + (g_fourElectrode ? "       4-Electrode" : "       3-Electrode"));
  if (m_titlePending) {
    SetTitle(m_fileName);
    m_titlePending = 0;
  }
  // The discarded data leave the view now, not at its next repaint.
  UpdateAllViews();
  OnSetupParameters();
}

void CEcDoc::ClampScanRate() { m_params.m_scanRate = ::ClampScanRate(m_params.m_technique, m_params.m_scanRate); }

// ---- Setup > Parameters ----

void CEcDoc::OnSetupParameters() {
  if (m_runRequested || g_docCommandsLocked || InstrumentBusy()) return;
  const InstrumentCommand busy(m_runControl);  // the booster check asks the instrument
  ExperimentParams& d = m_params;
  ClampScanRate();
  CParam32D rec;
  static_cast<ExperimentParams&>(rec) = d;
  rec.m_extTrigger = g_extTriggerRun;
  rec.m_returnToOrigin = g_secmReturnToOrigin;
  rec.m_scalesDuringRun = g_scalesDuringRun;
  rec.m_secondChannel = m_run.secondChannel;
  rec.m_model = m_model;
  rec.m_patternRequest = 0;
  rec.EditParameters();  // Cancel keeps the record, with the adjustments made before the dialog

  const std::int32_t model = d.m_model, technique = d.m_technique, second = d.m_secondChannel;
  const std::int32_t pattern = d.m_patternRequest;
  d = rec;
  d.m_model = model;
  d.m_technique = technique;
  d.m_secondChannel = second;
  d.m_patternRequest = pattern;
  g_extTriggerRun = rec.m_extTrigger;
  g_secmReturnToOrigin = rec.m_returnToOrigin;
  g_scalesDuringRun = rec.m_scalesDuringRun;
  RunBoosterCheck();
}

void CEcDoc::RunBoosterCheck() {
  if (m_run.accessory == wire::kAccessoryBooster) return;
  ExperimentParams& d = m_params;
  const float t = 0.25f + 1e-4f;
  std::vector<float*> currents;
  switch (d.m_technique) {
    case kTechCp:
    case kTechCpcr:
      if (std::fabs(d.m_current) >= t || std::fabs(d.m_current2) >= t) currents = {&d.m_current, &d.m_current2};
      break;
    case kTechPsa:
      if (std::fabs(d.m_current) >= t) currents = {&d.m_current};
      break;
    case kTechIstep: {
      bool over = false;
      for (int i = 0; i < 6; ++i) over = over || std::fabs(d.m_stepE[i]) > t || std::fabs(d.m_stepE2[i]) > t;
      if (over)
        for (int i = 0; i < 6; ++i) currents.push_back(&d.m_stepE[i]), currents.push_back(&d.m_stepE2[i]);
      break;
    }
    default:
      break;
  }
  if (currents.empty()) return;
  platform::host().SetWaitCursor(true);
  const std::int32_t answer = DocServices::Current().QueryAccessory(m_model);
  if (answer == wire::AccessoryAnswer(wire::kAccessoryBooster)) {
    m_run.accessory = wire::kAccessoryBooster;
    platform::host().SetWaitCursor(false);
    return;
  }
  for (float* c : currents)
    if (std::fabs(*c) > kCurrentLimit) *c = std::copysign(kCurrentLimit, *c);
  CheckPiezoVoltage(kPiezoNoBooster);
  platform::host().SetWaitCursor(false);
}

// ---- Setup > Hardware Test ----

void CEcDoc::OnSetupHardwareTest() {
  if (m_runRequested || g_docCommandsLocked || InstrumentBusy()) return;
  const InstrumentCommand busy(m_runControl);
  // The self test on a hardware test object without its panel.
  CTest32D test;
  test.m_model = m_model;
  test.m_galvanostatTest = m_params.m_runModeFlags != 0;
  test.m_secondChannel = m_run.secondChannel != 0;
  test.RunSelfTest();
}

// ---- Control > Run Experiment and the run entry ----

void CEcDoc::OnControlRunExperiment() {
  if (m_technique == kTechCp && m_run.internalDummy) {
    ShowError(kMsgCpDummyCell);
    return;
  }
  if (m_runRequested) {
    m_runControl.skipWaitRequested = 1;
    m_runControl.reverseScanAllowed = 0;
    return;
  }
  // Another window's run, simulation or instrument command holds the instrument.
  if (g_docCommandsLocked || InstrumentBusy()) return;
  platform::PumpMessages();
  if (g_warnOverwrite && !m_dataSaved) {
    platform::Beep();
    if (platform::MessageBox("Present data will be overridden!", "Warning", platform::Buttons::OkCancel,
                             platform::Icon::Warning) == platform::kIdCancel)
      return;
  }
  m_runRequested = 1;
  m_runControl.active = 1;
  m_run.runStarted = 0;
  if (auto* app = platform::App::Current())
    if (auto* frame = app->GetMainFrame()) frame->SetStatusText(kNoticeStatusPane, "");
  UpdateAllViews();
}

void CEcDoc::RunExperiment(platform::DrawContext* dc) {
  ExperimentParams& d = m_params;
  RunDocState& st = m_run;
  MacroRunOptions& mo = st.macro;
  const bool currentTechnique = d.m_technique == kTechIstep;  // ISTEP's step table holds currents

  // A program ending on a signal ends once this run is over; a macro ends it after its saves.
  struct EndAfterRun {
    RunControl& c;
    ~EndAfterRun() {
      if (c.endSignal && !g_macroRunning)
        if (platform::App* app = platform::App::Current()) app->Quit(ExitCodeOfSignal(c.endSignal));
    }
  } endAfterRun{m_runControl};
  st.accessory = 0;
  m_runControl.ClearRequests();
  if (m_runControl.endSignal) m_runControl.stopRequested = 1;
  st.scanReversed = 0;
  m_runRequested = 1;
  m_runControl.active = 1;
  st.runStarted = 1;  // from here on Stop is the running loop's to act on

  // Macro increments, kept within the instrument's potential range.
  d.m_initE = LimitPotential(d.m_initE + mo.eiIncr);
  d.m_probeE = LimitPotential(d.m_probeE + mo.eiIncr);
  d.m_finalE = LimitPotential(d.m_finalE + mo.efIncr);
  d.m_highE = LimitPotential(d.m_highE + mo.ehIncr);
  d.m_lowE = LimitPotential(d.m_lowE + mo.elIncr);
  st.e2 = LimitPotential(st.e2 + mo.eIncr[0]);
  for (int i = 1; i <= 5; ++i) {
    float v = d.m_stepE[i] + mo.eIncr[i - 1];
    d.m_stepE[i] = currentTechnique ? v : LimitPotential(v);
  }
  mo.e7Word = LimitPotential(mo.e7Word + mo.eIncr[5]);
  mo.e8Word = LimitPotential(mo.e8Word + mo.eIncr[6]);

  RunnerSettings s;
  // Open-circuit substitutions.
  if (mo.eio || mo.eioei || mo.eioef || mo.eho || mo.elo || mo.efo) {
    platform::host().SetWaitCursor(true);
    // A reading that failed never writes 0 V into the parameters. A run that centres its
    // window at open circuit reads the potential itself: none is read here, and the options
    // take 0 V.
    RunnerSettings probe;
    probe.p.m_model = m_model;
    probe.m_lineFrequency = g_lineFrequency;
    const float ocp = d.m_ocpCenter ? 0.0f : DocServices::Current().ReadOcp(m_runControl, probe);
    if (std::isfinite(ocp)) {
      if (mo.eio || mo.eioei || mo.eioef) {
        d.m_initE = ocp;
        if (mo.eioef) d.m_finalE = d.m_initE + mo.eioefValue;
        if (mo.eioei) d.m_initE = d.m_initE + mo.eioeiValue;
        d.m_initE = RoundToMillivolt(d.m_initE);
      }
      if (mo.eho) d.m_highE = RoundToMillivolt(ocp);
      if (mo.elo) d.m_lowE = RoundToMillivolt(ocp);
      if (mo.efo) d.m_finalE = RoundToMillivolt(ocp);
    }
    platform::host().SetWaitCursor(false);
  }
  ClampScanRate();

  // Accessory check.
  const std::int32_t t = d.m_technique;
  std::int32_t ampMode = 0;
  if (t != kTechSmpl && t != kTechLvdt && t != kTechZccc) {
    const int top = t == kTechCc ? 15 : 11;
    const std::int32_t r = DocServices::Current().QueryAccessory(m_model);
    ampMode = CIrComp::AmpModeOf(r);
    std::int32_t& sens = d.m_sensIndex;
    switch (r) {
      case wire::kAccessorySilent:
      case wire::AccessoryAnswer(wire::kAccessoryNone):
        if (sens > top) platform::Beep();
        break;
      case wire::AccessoryAnswer(wire::kAccessoryRangeModule1):
        if (sens > 7) st.accessory = wire::kAccessoryRangeModule1;
        break;
      case wire::AccessoryAnswer(wire::kAccessoryRangeModule):
        if (sens > 6) st.accessory = wire::kAccessoryRangeModule;
        if (t == kTechImp) st.accessory = wire::kAccessoryRangeModuleImp;
        break;
      case wire::AccessoryAnswer(wire::kAccessoryBooster):
        st.accessory = wire::kAccessoryBooster;
        if (t == kTechCc && sens > 11) {
          platform::Beep();
          platform::MessageBox(
              "True integrator can not be used when Amp Booster is connected.\nSensitivity scale is change to 1e-5A/V.",
              "Warning", platform::Buttons::Ok, platform::Icon::Information);
          sens = 4;
          d.m_sensitivity = 1e-5f;
        }
        break;
      case wire::AccessoryAnswer(wire::kAccessoryInterfaceAdapter):
        st.accessory = wire::kAccessoryInterfaceAdapter;
        if (sens < 2) {
          platform::Beep();
          platform::MessageBox(
              "L/L Interfac Adapter exists. Lowest sensitivity is 1e-3 A/V.\nSensitivity scale will be altered "
              "automatically.",
              "Warning", platform::Buttons::Ok, platform::Icon::Information);
        }
        break;
      case wire::AccessoryAnswer(wire::kAccessoryCode10):
        st.accessory = wire::kAccessoryCode10;
        break;
      default:
        break;
    }
  }
  if ((t == kTechCp || t == kTechIstep || t == kTechCpcr || t == kTechPsa) && st.accessory != wire::kAccessoryBooster &&
      (std::fabs(d.m_current) > kCurrentLimit || std::fabs(d.m_current2) > kCurrentLimit)) {
    platform::MessageBox("Amp booster is required for current greater than 0.25 A.\nCurrent level will be altered "
                         "automatically.",
                         "Warning", platform::Buttons::Ok, platform::Icon::Information);
    d.m_current = Clamp(d.m_current, -kCurrentLimit, kCurrentLimit);
    d.m_current2 = Clamp(d.m_current2, -kCurrentLimit, kCurrentLimit);
  }

  // Fill the runner's settings.
  s.p = d;
  // A stopped cyclic voltammogram keeps the segments it reached as its data's count; the next
  // run sweeps the count entered, its Sweep Segments (what Parameters shows and "cl" sets).
  if (t == kTechCv) s.p.m_segments = std::max(d.m_segments, d.m_sweepSegments);
  s.p.m_model = m_model;
  s.p.m_secondChannel = st.secondChannel;
  s.p.m_internalDummy = st.internalDummy;
  s.m_techVariant = m_polarographic;
  s.m_lineFrequency = g_lineFrequency;
  s.m_scalesDuringRun = g_scalesDuringRun;
  s.m_si = d.m_dataInterval;
  s.m_sampleInterval = d.m_si;
  // Two-current recording is chronopotentiometry's own option: no other technique takes it.
  s.m_twoChannelData = t == kTechCp ? d.m_auxCurrentControl : 0;
  for (int i = 0; i < 6; ++i) s.m_impPointsPerDecade[i] = d.m_impPointsPerDecade[10 - i];
  for (int i = 0; i < 5; ++i) s.m_impPointsPerDecade[6 + i] = d.m_impPointsPerDecade[i];
  s.m_motorCmd = d.m_motor;
  for (int i = 0; i < 3; ++i) s.m_wGain[i] = d.m_smplGain[i];
  s.m_e2 = st.e2;
  s.m_quietE = st.quietE;
  s.m_depositionOn = m_stripping;
  s.m_depositionEOn = st.depositionAtOwnE;
  s.m_quietEOn = st.quietAtOwnE;
  s.m_depositionPurge = st.depositionPurge;
  s.m_depositionStir = st.depositionStir;
  s.m_preconditionOn = st.precondOn;
  s.m_preconditionOpt1 = st.precondPurge;
  s.m_preconditionOpt2 = st.precondStir;
  for (int i = 0; i < 3; ++i) s.m_preconditionE[i] = st.precondE[i], s.m_preconditionTime[i] = st.precondTime[i];
  s.m_stabilizerOn = st.stabilizerOn;
  s.m_electrode2On = st.electrode2On;
  s.m_e2Potential = st.e2Potential;
  s.m_ocpAsInitE = mo.eief;
  s.m_adcRange1 = st.adcRange;
  s.m_secmParamZ = st.secmZ;
  s.m_eFilter = st.filters[0];
  s.m_ieFilter = st.filters[1];
  s.m_signalFilter = st.filters[2];
  s.m_ieFilter2 = st.filters[3];
  s.m_signalFilter2 = st.filters[4];
  s.m_abortMode = st.abortMode;
  s.m_abortLevel1 = st.abortLevels[0];
  s.m_abortLevel2 = st.abortLevels[1];
  s.m_abortLevel3 = st.abortLevels[2];
  s.m_abortLevel4 = st.abortLevels[3];
  s.m_abortLevel5 = st.abortLevels[4];
  s.m_quietAbortOn = st.quietAbortOn;
  s.m_quietAbortLevel = st.quietAbortLevel;
  s.m_quietWord = st.quietWord;
  s.m_smdeDrops = st.smdeDrops;
  s.m_calibBeforeRun = g_calibBeforeRun;
  s.m_checkConnBeforeRun = g_checkConnBeforeRun;
  s.m_extTrigger = g_extTriggerRun;
  s.m_quietCurrentDisplay = g_quietCurrentDisplay;
  s.m_cellOnBetweenRuns = g_cellOnBetweenRuns;
  s.m_returnToInitE = g_returnToInitE;
  s.m_purgeBetweenRuns = g_purgeBetweenRuns;
  s.m_stirBetweenRuns = g_stirBetweenRuns;
  s.m_stirLineActiveHigh = g_stirLineActiveHigh;
  s.m_fourElectrode = g_fourElectrode;
  s.m_rdeRotateDeposition = g_rdeRotateDeposition;
  s.m_rdeRotateQuiet = g_rdeRotateQuiet;
  s.m_rdeRotateRun = g_rdeRotateRun;
  s.m_rdeRotateBetween = g_rdeRotateBetween;
  s.m_returnToOrigin = g_secmReturnToOrigin;
  s.m_afterOriginOption = g_paramOptionAfterOrigin;
  s.m_accessory = st.accessory;
  s.m_cathodicPositive = g_cathodicPositive;
  s.m_potentialAxisLeft = g_potentialAxisLeft;
  s.m_currentAxisUp = g_currentAxisUp;
  s.m_xGrid = g_xGrid;
  s.m_yGrid = g_yGrid;
  s.m_xAxisInvert = st.xAxisInvert;
  s.m_yAxisInvert = st.yAxisInvert;
  // The graph settings of the live plot: colours, legends, sizes and the fonts of the axis
  // numbers, axis titles and status line, as the finished plot has them.
  s.m_colorBarIndex = g_colorBarIndex;
  s.m_gridLineIndex = g_gridLineIndex;
  for (int i = 0; i < 2; ++i) {
    s.m_curveLegend[i] = g_curveLegend[i];
    s.m_curveLegendSize[i] = g_curveLegendSize[i];
    s.m_curveColor[i] = g_curveColors[i];
  }
  s.m_axisLineThickness = g_axisLineThickness;
  s.m_fontSizeAxisLabel = g_fontSizeAxisLabel;
  s.m_fontSizeAxisTitle = g_fontSizeAxisTitle;
  s.m_bkgndColor = g_bkgndColor;
  s.m_gridColor = g_gridColor;
  s.m_axisColor = g_axisColorRef();
  s.m_axisLabelColor = g_graphFonts[kFontAxisLabel].color;
  s.m_axisTitleColor = g_graphFonts[kFontAxisTitle].color;
  s.m_headerColor = g_graphFonts[kFontHeader].color;
  s.m_parameterColor = g_graphFonts[kFontParameter].color;
  s.m_resultsColor = g_graphFonts[kFontResults].color;
  s.m_numericalColor = g_graphFonts[kFontNumerical].color;
  s.m_axisLogFont = g_graphFonts[kFontAxis].font;
  s.m_axisLabelLogFont = g_graphFonts[kFontAxisLabel].font;
  s.m_statusLogFont = g_graphFonts[kFontResults].font;
  s.m_impSensIndex[0] = d.m_impSensIndex[0];
  s.m_impSensIndex[10] = d.m_impSensIndex[10];

  // iR compensation.
  IrCompState& ir = st.ir;
  const std::int32_t gain = SelectRangeCode(d, st.accessory);
  // Manual compensation takes its range word from this run's range, as the iR dialog does
  // (a macro's "mir"/"ircompon" never open the dialog).
  if (!ir.automatic)
    m_irCompRange = ir.compWord = CIrComp::ManualRangeWord(ir.manualR, SelectRangeCode(d, ampMode), ampMode);
  if (ir.automatic && ir.testGainIndex != gain) {
    ir.testValid = ir.forNextRun = ir.compWord = ir.spareWord = 0;
    ir.testedR = ir.uncompensatedR = 0.0f;
  } else {
    s.m_irCompOn = ir.compWord;
    s.m_irCompValue = ir.automatic ? ir.testedR : ir.manualR;
    ir.uncompensatedR = ir.automatic ? ir.totalR - ir.testedR : 0.0f;
  }
  if (!ir.forNextRun) {
    s.m_irCompOn = 0;
    s.m_irCompValue = 0;
  }

  const bool impedance = t == kTechImp || t == kTechImpt || t == kTechImpe;
  if (impedance) {
    if (st.impFollowUp && d.m_amplitude != st.impAmplitude) st.impFollowUp = 0;
    s.m_impedanceFlag = st.impFollowUp;
    for (int i = 1; i <= 9; ++i) s.m_impSensIndex[i] = d.m_impSensIndex[i];
  }

  RunnerResults out;
  out.x = m_workX.data();
  out.y = m_workY.data();
  out.length = std::min<std::int32_t>(m_arrayLength, g_maxPoints);
  m_runFailed = 0;
  const int result = DocServices::Current().RunRunner(m_runControl, s, out, dc);
  m_runControl.ClearRequests();
  m_runRequested = 0;
  m_runControl.active = 0;
  // A macro counts every run that ended with a run error, also one whose points were kept.
  if (g_macroRunning && (result == 0 || out.runError != 0)) ++m_macro.failures;
  if (result == 0) {
    m_runFailed = 1;
    m_plotMode = kPlotSingle;
    return;
  }

  // Take the results back: the window shows the new data, nothing derived from the old.
  ForgetOldResults();
  // Dated when the run ended: a message box at its end may stand a long while.
  platform::LocalDateTime(out.m_endTime != 0 ? out.m_endTime : platform::CalendarTime(), d.m_dateTime);
  d.m_model = m_model;
  d.m_modelSuffix = g_modelExt;
  d.m_firmwareVersion = g_firmwareVersion;
  d.m_programVersion = g_programVersion;
  d.m_fourElectrode = g_fourElectrode;
  d.m_sourceExperiment = 1;
  d.m_sourceInternalDummy = st.internalDummy ? 1 : 0;
  d.m_sourceSimulation = 0;
  d.m_sourceFit = 0;
  d.m_e1On = 1;
  ClearProcessingHistory(d);
  if (st.clearCaption) st.extraCaption.clear();
  // The data hold a second current only when the runner recorded one: the electrode-2 words
  // and dialogs ask for it, but the run may use one working electrode. Chronopotentiometry's
  // two-current mode records its second current behind the potentials.
  d.m_secondChannel = out.m_secondChannel || (t == kTechCp && out.m_twoChannelData) ? 1 : 0;
  // Differential pulse amperometry keeps the reverse-pulse currents behind the forward ones.
  d.m_dpaSecondTrace = t == kTechDpa && !d.m_secondChannel ? 1 : 0;
  // No acquisition records a quartz crystal trace: the data have none, whatever "qcmon" asked.
  d.m_qcmOn = 0;
  st.scanReversed = out.m_scanReversed;
  m_pointCount = std::clamp<std::int32_t>(out.m_iNN, 0, out.length);
  d.m_pointCount = out.m_pointCount;
  // A stripping run's deposition charge (0 without a deposition): listed and saved with the data.
  d.paramValue18 = out.m_depositionCharge;
  d.m_auxRecord = out.m_auxRecord;
  // The open circuit potential the run found (noise, LSV about Eoc): the data's "OC E" and
  // "Center E" lines show it.
  d.centerE = out.m_ocpE;
  TakeExtraPoints(out);
  if (impedance) {
    st.impFollowUp = 1;
    st.impAmplitude = d.m_amplitude;
  }
  m_instrumentId = g_instrumentId;
  m_dataTexts.instrumentId = g_instrumentId;
  d.m_initE = out.m_initE;
  d.m_finalE = out.m_finalE;
  d.m_highE = out.m_highE;
  d.m_lowE = out.m_lowE;
  d.m_scanRate = out.m_scanRate;
  d.m_incrE = out.m_incrE;
  d.m_initPolarity = out.m_initPolarity;
  d.m_segments = out.m_segments;
  d.m_pulseWidth = out.m_pulseWidth;
  d.m_pulseWidth2 = out.m_pulseWidth2;
  d.m_sampleWidth = out.m_sampleWidth;
  d.m_runTime = out.m_runTime;
  d.m_period = out.m_period;
  d.m_amplitude = out.m_amplitude;
  d.m_freq = out.m_freq;
  d.m_lowFreq = out.m_lowFreq;
  d.m_highFreq = out.m_highFreq;
  d.m_current = out.m_current;
  d.m_current2 = out.m_current2;
  std::copy(out.m_stepE, out.m_stepE + 6, d.m_stepE);
  std::copy(out.m_stepTime, out.m_stepTime + 6, d.m_stepTime);
  std::copy(out.m_stepE2, out.m_stepE2 + 6, d.m_stepE2);
  std::copy(out.m_stepTime2, out.m_stepTime2 + 6, d.m_stepTime2);
  std::copy(out.m_stepRate, out.m_stepRate + 6, d.m_stepRate);
  d.m_dataInterval = out.m_si;
  // The interval the acquisition really used (raised for fast sweeps, doubled when a long
  // run folds its points) is the step from which a data file rebuilds the x values.
  if (XStepsByRunInterval(t, d.m_incrE) && out.m_si > 0) d.m_si = out.m_si;
  // Staircase, pulse, square-wave and A.C. voltammetries step the potential from point to
  // point by Incr E (a long staircase by a multiple of it): that step is their sample interval,
  // the spacing their peak search, derivatives and integrals take (the value left from another
  // technique would not be).
  if (StepsPotential(t, d.m_incrE) && std::isfinite(out.m_si) && out.m_si != 0) d.m_si = std::fabs(out.m_si);
  // Staircase and cyclic runs keep their own x values in the file, and a reversal with them;
  // every run records the full set of traces of its technique.
  d.m_xValuesStored = XValuesStoredWord(t, out.m_scanReversed != 0);
  d.m_extendedTraces = 1;
  if (t == kTechCa || t == kTechCc) d.m_pointsPerStep = out.m_pointsPerStep;
  // The resistance the run compensated (0 without compensation) and what was left of the cell's.
  d.compensatedR = out.m_irCompValue;
  d.uncompensatedR = out.m_irCompValue != 0.0f ? ir.uncompensatedR : 0.0f;
  // Sweep-step functions: the result words are the end index of each segment.
  if (t == kTechSsf) std::copy(out.m_resultBlock, out.m_resultBlock + 12, d.segmentRows);
  // Bulk electrolysis: the residual current its pre-electrolysis ended with (0 without one),
  // the data's "Residue i".
  d.paramValue3 = out.m_resultValue;
  // The retrieve file of this run: its header gets what the run adjusted.
  if (out.retrieveWritten) CompleteRetrieveFile();

  // Display state of the present data.
  if (t >= kTechCv && t <= kTechTafel) ShowEverySegment();
  m_firstIndex = 0;
  m_lastIndex = m_pointCount;

  // Automatic smoothing (never of bulk electrolysis, impedance, SECM and patterned conditioning data),
  // always into the present data.
  if (g_autoSmooth && t != kTechBe && t != kTechImp && t != kTechSecm && t != kTechSpc && m_pointCount > 0) {
    std::int32_t& smoothOverride = m_proc.Override(OverrideOf::Smooth);
    const std::int32_t keep = smoothOverride;
    smoothOverride = 1;
    SmoothData();
    smoothOverride = keep;
    m_firstIndex = 0;
    m_lastIndex = m_pointCount;
  }
  if (!ir.enableAlways) ir.forNextRun = 0;
  if (!st.batchRun) {
    CopyParamsToData();
    m_fileName = "Run Unsaved";
    SetTitle(m_fileName);
    m_dataSaved = 0;
    m_plotMode = kPlotSingle;
    PreparePlotData();
    platform::Beep();
  }
}

// Points a run keeps behind its first curve: the hold currents of a chronopotentiometry with
// hold phases (at their own interval), the probe's curve of a surface interrogation. They are
// the data's second point count (the view's second curve) and their extra points (the
// listing's and the file's); any other run keeps none, whatever data were there before.
void CEcDoc::TakeExtraPoints(const RunnerResults& out) {
  const std::int32_t t = m_params.m_technique;
  const bool holds = t == kTechCp && out.m_plotLayoutFlag != 0;
  std::int32_t extra = holds ? out.m_pointCount2 : t == kTechSisecm ? out.m_iNN2 : 0;
  extra = std::clamp<std::int32_t>(extra, 0, std::max(0, out.length - m_pointCount));
  const float interval = holds ? out.m_si2 : 0.0f;
  m_params.m_extraDataOn = holds ? 1 : 0;
  m_pointCount2 = extra;
  m_runExtraPointCount = m_extraPointCount = extra;
  m_runExtraInterval = m_snapshot.extraInterval = interval;
}

// The segment range 1 .. segment count, as a sweep file read back sets it (Graph Options narrows
// it afterwards).
void CEcDoc::ShowEverySegment() {
  ExperimentParams& d = m_params;
  d.m_segmentDisplay = 1;
  d.m_segmentFrom = 1;
  d.m_segmentTo = static_cast<std::int32_t>(std::clamp(d.m_segments, 1.0f, 2.0e9f));
}

// ---- Run-control commands ----

void CEcDoc::OnControlPauseResume() {
  if (m_runRequested && !g_docCommandsLocked) m_runControl.pauseRequested = m_runControl.pauseRequested ? 0 : 1;
}

void CEcDoc::OnControlStopRun() {
  if (dochooks::CvFitRunning()) {
    dochooks::StopCvFit();
    return;
  }
  if (g_docCommandsLocked) return;
  // The run or simulation may be another window's: the user stops it from whichever window is in front.
  if (CEcDoc* running = RunningDocument(true)) {
    m_runControl.stopRequested = 1;
    CEcDoc& doc = *running;
    doc.m_run.userStop = 1;
    // Work asked for that its entry has not begun (no paint has come yet, or the start the paint
    // queued has not run) would clear this stop as it begins: it ends here, as a stopped run does,
    // before it speaks to the instrument, and a queued start finds nothing to do.
    if (!(doc.m_simRequested ? doc.m_run.simStarted : doc.m_run.runStarted)) {
      m_runControl.ClearRequests();
      doc.m_runRequested = doc.m_simRequested = 0;
      m_runControl.active = 0;
      doc.UpdateAllViews();
    }
    return;
  }
  // Always at hand, so said when there is nothing to stop (the next run clears it).
  platform::Beep();
  if (auto* app = platform::App::Current())
    if (auto* frame = app->GetMainFrame()) frame->SetStatusText(kNoticeStatusPane, "No experiment is running.");
}

void CEcDoc::OnControlReverseScan() {
  if (m_runRequested && !g_docCommandsLocked && m_runControl.reverseScanAllowed) m_runControl.reverseScanRequested = 1;
}

void CEcDoc::OnControlZeroCurrent() {
  if (m_runRequested && !g_docCommandsLocked) m_runControl.zeroCurrentRequested = 1;
}

void CEcDoc::OnControlZeroTime() {
  if (m_runRequested && !g_docCommandsLocked) m_runControl.zeroTimeRequested = 1;
}

std::int32_t CEcDoc::SnapSensitivityIndex(float sensitivity) {
  CParam32D rec;
  rec.m_model = m_model;
  rec.m_technique = m_technique;
  rec.m_sensitivity = sensitivity;
  rec.SnapSensitivity();
  return rec.m_sensIndex + 2;
}

// ---- Control > Macro Command ----

void CEcDoc::OnControlMacroCommand() {
  if (m_runRequested || g_docCommandsLocked || InstrumentBusy()) return;
  m_runControl.stopRequested = 0;
  m_runFailed = 0;
  m_run.userStop = 0;
  m_run.macroRunRequested = 0;
  m_run.macroState = 0;
  CMacro dlg;
  dlg.m_model = m_model;
  dlg.m_text = g_macroText;
  dlg.m_directory = g_lastDataDir;
  if (dlg.DoModal() == platform::kIdCancel) return;
  m_run.macroRunRequested = dlg.m_run;
  g_macroText = dlg.m_text;
  g_lastDataDir = dlg.m_directory;
  if (dlg.m_run) DocServices::Current().RunMacro(*this);
}
