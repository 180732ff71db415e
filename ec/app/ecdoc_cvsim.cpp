// The document's entries of the CV simulator: the mechanism dialog, Sim > CV
// Simulate with the simulation started from the view's paint, the result taken
// in as "Sim Unsaved" data, and the approach-curve simulation of PAC and PSC.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

#include "app/doccmds.h"
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "base/techname.h"
#include "cvsim/approach.h"
#include "cvsim/simdlg.h"
#include "cvsim/simengine.h"
#include "instrument/runflags.h"
#include "platform/ui.h"
#include "setup/runoptions.h"

namespace {

bool ApproachTechnique(int t) { return t == kTechPac || t == kTechPsc; }

// The origin of simulated or fitted data: now, this program and the configured instrument.
void StampComputedData(ExperimentParams& d, std::int32_t model, bool fitted) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // The C library counts years from 1900 and months from 0: a tm_year of 124 and a tm_mon of 2
  // become 2024 and 3.
  const std::int32_t when[6] = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  std::copy(when, when + 6, d.m_dateTime);
  d.m_model = model;
  d.m_modelSuffix = g_modelExt;
  d.m_firmwareVersion = g_firmwareVersion;
  d.m_programVersion = g_programVersion;
  d.m_sourceExperiment = 0;
  d.m_sourceInternalDummy = 0;
  // Exactly one of the simulation and fit flags is set and the experiment flag is cleared;
  // FitApproach later reads both of these flags from the data's parameters.
  d.m_sourceSimulation = fitted ? 0 : 1;
  d.m_sourceFit = fitted ? 1 : 0;
  ClearProcessingHistory(d);
}

}  // namespace

// ---- the mechanism record ----

MechanismParams CEcDoc::Mechanism() const {
  // Gathers the mechanism, scattered over the simulator settings, the parameters and some document
  // members, into one record by value. Changing the record does nothing to the document until
  // StoreMechanism writes it back.
  const SimSettings& s = m_simSettings;
  MechanismParams m;
  m.text = m_mechanismText;
  m.displayProfile = s.flags[0];
  m.equilibriumStart = s.flags[1];
  m.dimensionless = s.flags[2];
  m.preset = s.indexes[0];
  m.system = s.indexes[1];
  m.speciesCount = s.indexes[2];
  m.equationCount = s.indexes[3];
  m.temperature = s.values[0];
  m.area = m_params.simValue;
  m.resistance = s.values[1];
  m.capacitance = s.values[2];
  for (int r = 0; r < 14; ++r) m.rate[r] = s.reactions[r][0], m.second[r] = s.reactions[r][1], m.alpha[r] = s.reactions[r][2];
  for (int i = 0; i < 10; ++i) m.conc[i] = s.species[i][0], m.diff[i] = s.species[i][1], m.eqConc[i] = s.species[i][2];
  std::memcpy(m.letters, s.labels, sizeof m.letters);
  std::memcpy(m.equations, s.reactionText, sizeof m.equations);
  m.concRange = m_simDisplaySettings[0];
  m.distRange = m_simDisplaySettings[1];
  m.timeDelay = m_simValue4;
  return m;
}

// Writes a mechanism record back. Constants and text are always stored; the counts, species
// letters and equations just when tables is true, since they are valid only after the text has
// been parsed. Equilibrium concentrations are not written here at all; OnSimCvSimulate stores
// those itself.
void CEcDoc::StoreMechanism(const MechanismParams& m, bool tables) {
  SimSettings& s = m_simSettings;
  m_mechanismText = m.text;
  s.flags[0] = m.displayProfile;
  s.flags[1] = m.equilibriumStart;
  s.flags[2] = m.dimensionless;
  s.indexes[0] = m.preset;
  s.indexes[1] = m.system;
  s.values[0] = m.temperature;
  m_params.simValue = m.area;
  s.values[1] = m.resistance;
  s.values[2] = m.capacitance;
  for (int r = 0; r < 14; ++r) s.reactions[r][0] = m.rate[r], s.reactions[r][1] = m.second[r], s.reactions[r][2] = m.alpha[r];
  for (int i = 0; i < 10; ++i) s.species[i][0] = m.conc[i], s.species[i][1] = m.diff[i];
  m_simDisplaySettings[0] = m.concRange;
  m_simDisplaySettings[1] = m.distRange;
  m_simValue4 = m.timeDelay;
  if (!tables) return;
  s.indexes[2] = m.speciesCount;
  s.indexes[3] = m.equationCount;
  std::memcpy(s.labels, m.letters, sizeof s.labels);
  std::memcpy(s.reactionText, m.equations, sizeof s.reactionText);
}

// Collects the potential sweep of the next run for the simulator. It is a copy, so EditMechanism
// must write changed fields back one by one.
SweepParams CEcDoc::Sweep() const {
  const ExperimentParams& p = m_params;
  SweepParams s;
  s.technique = p.m_technique;
  s.initE = p.m_initE, s.finalE = p.m_finalE, s.highE = p.m_highE, s.lowE = p.m_lowE;
  s.polarity = p.m_initPolarity;
  s.segments = p.m_segments;
  s.sweepSegments = p.m_sweepSegments;
  s.scanRate = p.m_scanRate;
  s.quietTime = p.m_quietTime;
  s.sensIndex = p.m_sensIndex;
  s.sensitivity = p.m_sensitivity;
  s.sampleInterval = p.m_si;
  return s;
}

namespace {

// The document into the dialog's working copy.
void FillSimDialog(const CEcDoc& doc, CSimDlg& dlg) {
  const MechanismParams m = doc.Mechanism();
  dlg.m_mech = m;
  dlg.m_sweep = doc.Sweep();
  dlg.m_technique = doc.m_technique;
  // The delay is kept as a float in the document and as a whole number in the dialog; a negative
  // one becomes 0.
  dlg.m_timeDelay = std::max(0, FloatToInt(m.timeDelay));
  dlg.m_workingText = m.text;
  // The dialog's table is cleared in full, then filled with as many bytes as the record's table
  // has.
  std::memset(dlg.m_letters, 0, sizeof dlg.m_letters);
  std::memcpy(dlg.m_letters, m.letters, sizeof m.letters);
}

}  // namespace

// ---- Sim > Mechanism ----

void CEcDoc::EditMechanism() {
  // Shows the mechanism dialog and stores its entries in two stages. Text, constants and sweep are
  // kept on OK in any case; the parsed tables follow only if all three checks pass, so an unsound
  // text leaves the former equations and species in place.
  if (m_runRequested) return;
  CSimDlg dlg;
  if (m_technique == kTechImp) return;
  FillSimDialog(*this, dlg);
  if (dlg.DoModal() != platform::kIdOk) return;
  MechanismParams m = dlg.m_mech;
  m.timeDelay = static_cast<float>(dlg.m_timeDelay);
  StoreMechanism(m, false);
  // The sweep, except the technique, the sensitivity and the quiet time.
  ExperimentParams& p = m_params;
  const SweepParams& s = dlg.m_sweep;
  p.m_initE = s.initE, p.m_highE = s.highE, p.m_lowE = s.lowE;
  p.m_initPolarity = s.polarity;
  p.m_segments = s.segments;
  p.m_sweepSegments = s.sweepSegments;
  p.m_scanRate = s.scanRate;
  p.m_si = s.sampleInterval;
  // The new tables only when the text and its constants are sound.
  dlg.m_workingText = m.text;
  if (!dlg.ParseMechanism() || !dlg.CheckMechanismConstants() || !dlg.PrepareMechanism()) return;
  // This call stores the tables but also the constants that PrepareMechanism may have altered, so
  // the next line has to follow it and put the entered ones back.
  StoreMechanism(dlg.m_mech, true);
  StoreMechanism(m, false);  // the constants as entered; derived values reach the data at CV Simulate
}

// ---- Sim > CV Simulate ----

void CEcDoc::OnSimCvSimulate() {
  // Prepares a simulation and leaves its start to the next paint. Approach curves are computed at
  // once instead. The mechanism is parsed, checked and prepared first, and only a sound one raises
  // m_simRequested.
  if (m_runRequested || g_docCommandsLocked || InstrumentBusy()) return;
  if (ApproachTechnique(m_technique)) {
    SimulateApproach();
    return;
  }
  m_cvFitError = 1e40;
  m_cvFitShown = 0;
  // The dialog object is never shown here; it serves for its parsing, checking and preparing
  // methods.
  CSimDlg dlg;
  if (m_technique == kTechImp) return;
  FillSimDialog(*this, dlg);
  if (!dlg.ParseMechanism() || !dlg.CheckMechanismConstants()) return;
  platform::host().SetWaitCursor(true);
  const bool prepared = dlg.PrepareMechanism();
  platform::host().SetWaitCursor(false);
  SimSettings& s = m_simSettings;
  if (!prepared) {
    // When preparation fails, the equilibrium concentrations fall back to the initial ones, so no
    // values of an earlier mechanism remain.
    for (int i = 1; i <= 9; ++i) s.species[i][2] = s.species[i][0];
    return;
  }
  // Just the derived values are taken over: equilibrium concentrations of species 1 to 9 and the
  // second constants of reactions 1 to 13. Index 0 is left as it is in both.
  for (int i = 1; i <= 9; ++i) s.species[i][2] = dlg.m_mech.eqConc[i];
  for (int r = 1; r <= 13; ++r) s.reactions[r][1] = dlg.m_mech.second[r];
  s.indexes[2] = dlg.m_mech.speciesCount;
  s.indexes[3] = dlg.m_mech.equationCount;
  std::memcpy(s.labels, dlg.m_mech.letters, sizeof s.labels);
  std::memcpy(s.reactionText, dlg.m_mech.equations, sizeof s.reactionText);
  m_simRequested = 1;
  m_simStarted = 0;
  m_run.simStarted = 0;
  platform::PumpMessages();
  UpdateAllViews();
}

// Runs the simulator and makes its curve the document's data. Request flags are cleared before and
// after, so an earlier stop does not end this simulation and one given during it does not reach
// the next command.
void CEcDoc::RunCvSimulation(platform::DrawContext* dc) {
  auto engine = std::make_unique<CSimEngine>(m_runControl);
  CSimEngine& e = *engine;
  m_runControl.ClearRequests();
  m_runControl.redrawRequested = 0;
  m_run.scanReversed = 0;
  // While this is set, OnSimCvSimulate and EditMechanism return at once, so no second simulation
  // or mechanism change can begin from them.
  m_runRequested = 1;
  m_runControl.active = 1;
  m_run.simStarted = 1;  // from here on Stop is the simulation's to act on
  const MechanismParams mech = Mechanism();
  e.SetMechanism(mech);
  e.SetSweep(Sweep());
  e.LoadPlotSettings(m_xInvert, m_yInvert);
  const int ok = e.Simulate(dc);
  // The flags are reset before the result is looked at, so a failed simulation leaves the document
  // ready for commands too.
  m_runControl.ClearRequests();
  m_runControl.redrawRequested = 0;
  m_simRequested = 0;
  m_runRequested = 0;
  m_runControl.active = 0;
  m_run.scanReversed = e.m_reversedByUser;
  // A failure keeps the former points and parameters.
  if (!ok) {
    m_plotMode = kPlotSingle;
    return;
  }
  ExperimentParams& d = m_params;
  StampComputedData(d, m_model, false);
  d.m_dataInterval = e.m_sampleInterval;
  d.m_segments = e.m_segmentCount;
  // Like a run's, a simulated voltammogram keeps its own x values in the file (a reversed
  // sweep cannot be rebuilt from the parameters).
  d.m_xValuesStored = XValuesStoredWord(d.m_technique, m_run.scanReversed != 0);
  m_pointCount = e.m_pointCount;
  m_pointCount2 = m_pointCount3 = 0;
  if (d.m_technique == kTechCv || d.m_technique == kTechScv) ShowEverySegment();
  m_graphType = mech.system == 0 ? 1 : 0;
  m_dimensionless = mech.dimensionless;
  m_firstIndex = 0;
  m_lastIndex = m_pointCount;
  // The length is bounded by both work arrays and by g_maxPoints, a negative setting counting as
  // 0. The whole range is copied, not just m_pointCount points.
  const size_t n = std::min<size_t>({m_workX.size(), m_workY.size(), static_cast<size_t>(std::max(g_maxPoints, 0))});
  std::copy(e.X(), e.X() + n, m_workX.data());
  std::copy(e.Y(), e.Y() + n, m_workY.data());
  m_dataDrawn = 0;
  ForgetOldResults();
  CopyParamsToData();
  // Simulated data are one curve, whatever channels the next run records, laid out by the
  // interval the simulator used.
  ExperimentParams& sp = m_snapshot;
  // Must come after CopyParamsToData, which would overwrite it. The channel flags are cleared in
  // the data's snapshot alone, so m_params keeps the channels chosen for the next run.
  sp.m_secondChannel = sp.m_e2Record = sp.m_qcmOn = sp.m_auxRecord = 0;
  sp.m_si = e.m_sampleInterval;
  ShowComputedData();
}

// The common last step for simulated and fitted curves. The callers must have set points,
// parameters and snapshot before it, because the plot is prepared here.
void CEcDoc::ShowComputedData() {
  m_fileName = "Sim Unsaved";
  SetTitle(m_fileName);
  m_dataSaved = 0;
  m_plotMode = kPlotSingle;
  PreparePlotData();
  platform::Beep();
}

// ---- approach curves (PAC, PSC) ----

bool CEcDoc::AskApproachSettings(ApproachSettings& s) {
  // Asks for the tip and substrate settings shared by the approach simulation and fit. OK keeps
  // them in the document for the next time and also hands them to the caller in s; Cancel changes
  // neither and returns false.
  CPacFit dlg;
  dlg.m_dimensionless = m_simSettings.flags[2];
  dlg.m_tipRadius = m_params.secmValue6;
  // A stored value outside 1.1 to 10 is shown as 5: 12 becomes 5, and so does an unset 0.
  dlg.m_rg = m_params.secmValue7 >= 1.1f && m_params.secmValue7 <= 10.0f ? m_params.secmValue7 : 5.0f;
  dlg.m_io = m_approachIo;
  dlg.m_substrate = m_approachSubstrate;
  if (dlg.DoModal() != platform::kIdOk) return false;
  m_simSettings.flags[2] = dlg.m_dimensionless;
  m_params.secmValue6 = dlg.m_tipRadius;
  m_params.secmValue7 = dlg.m_rg;
  m_approachIo = dlg.m_io;
  m_approachSubstrate = dlg.m_substrate;
  s.tipRadius = dlg.m_tipRadius, s.rg = dlg.m_rg, s.io = dlg.m_io;
  s.substrate = dlg.m_substrate, s.dimensionless = dlg.m_dimensionless;
  return true;
}

void CEcDoc::SimulateApproach() {
  ApproachSettings s;
  if (!AskApproachSettings(s)) return;
  // Both arrays must hold the full set of points, as the curve is written straight into them. The
  // dialog's settings stay stored even if this returns.
  if (m_workX.size() < static_cast<size_t>(kApproachPoints) || m_workY.size() < static_cast<size_t>(kApproachPoints))
    return;
  SimulateApproachCurve(s, m_workX.data(), m_workY.data());
  TakeApproachResult(kApproachPoints, true);
}

// Turns a computed approach curve, simulated or fitted, into the document's present data. The x
// values must already be in m_workX; the run flags are set to idle, the origin is stamped and the
// parameters are copied to the data before the plot is prepared.
void CEcDoc::TakeApproachResult(std::int32_t points, bool simulated) {
  ExperimentParams& d = m_params;
  m_pointCount = points;
  m_pointCount2 = m_pointCount3 = 0;
  // FitApproach accepts PSC data only with direction 2, so a simulated curve is marked to meet
  // that condition.
  if (simulated) d.m_scanDirection = 2;
  m_runControl.ClearRequests();
  m_runControl.redrawRequested = 0;
  m_simRequested = 0;
  m_runRequested = 0;
  m_runControl.active = 0;
  StampComputedData(d, m_model, !simulated);
  // The interval is the distance between the second and third points: 0.1 and 0.2 give 0.1. The
  // curve therefore needs at least three points.
  d.m_dataInterval = m_workX[2] - m_workX[1];
  if (!simulated && m_run.clearCaption) m_run.extraCaption.clear();
  m_graphType = m_simSettings.indexes[1] == 0 ? 1 : 0;
  m_dimensionless = m_simSettings.flags[2];
  m_firstIndex = 0;
  m_lastIndex = points;
  m_dataDrawn = 0;
  ForgetOldResults();
  CopyParamsToData();
  ShowComputedData();
  UpdateAllViews();
}

// ---- commands ----

