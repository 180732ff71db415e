// The document side of the equivalent-circuit editor: the toolbar's commands and their
// command-UI rules, the requests they store in the engine, the editor's paint hand-off, the
// results handed into the present data, and the data set's circuit copy (the rows of the
// commands are in ec/app/commands.cpp).
#include <algorithm>
#include <cstring>
#include <ctime>

#include "app/doccmds.h"
#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "base/techname.h"
#include "circuitsim/impsim.h"
#include "circuitsim/impsim_dialogs.h"
#include "platform/ui.h"
#include "setup/runoptions.h"

using namespace circuit;

static_assert(sizeof(CircuitRecord) == sizeof(CircuitLink), "the copy's link records are the engine's");

namespace {
void SendToMainWindow(int id) {
  if (platform::App* a = platform::App::Current()) a->DispatchCommand(id);
}

void InvalidCircuit() {
  platform::Beep();
  platform::MessageBox("Invalid circuit!", "Error!");
}
}  // namespace

// ---- the data set's circuit copy ----

void CEcDoc::LoadCircuitCopy() {
  CImpSimEngine& e = *m_impSimEngine;
  CircuitElement el[kElementSlots];
  CircuitLink links[kLinkSlots];
  for (int k = 0; k < kElementSlots; ++k) std::memcpy(&el[k], m_circuitElements[k], sizeof(CircuitElement));
  for (int l = 0; l < kLinkSlots; ++l) std::memcpy(&links[l], &m_circuitCopy.records[l], sizeof(CircuitLink));
  // A copy that does not hold together leaves the engine's circuit as it was.
  if (!e.TakeCircuit(m_circuitCopy.elementCount, m_circuitCopy.nodeCount, el, links)) return;
  e.ClearUndoHistory();
  e.PushUndo();
}

void CEcDoc::StoreCircuitCopy() {
  const CImpSimEngine& e = *m_impSimEngine;
  m_circuitCopy.elementCount = e.LastElement();
  m_circuitCopy.nodeCount = e.LinkCount();
  for (int k = 1; k < kElementSlots; ++k) std::memcpy(m_circuitElements[k], &e.Element(k), sizeof(CircuitElement));
  for (int l = 0; l < kLinkSlots; ++l)
    std::memcpy(static_cast<void*>(&m_circuitCopy.records[l]), &e.Link(l), sizeof(CircuitLink));
}

// ---- the editor's paint ----

void CEcDoc::InstallCircuitHooks() {
  m_circuitEditorHook = [this](platform::View& view) {
    CImpSimEngine& e = *m_impSimEngine;
    if (m_technique != kTechImp || !m_circuitEditorOn) return;
    {
      auto dc = view.OpenCanvas();
      e.Draw(*dc, view.ClientSize(), dc->IsPrinting());
    }
    StoreImpSimResult();
    if (e.m_exitRequested) {
      // A simulation is done: leave the editor, the present data show its spectrum.
      e.m_exitRequested = 0;
      OnCircuitExit();
    } else if (e.m_fitRequested && !g_impFitMode) {
      PostCircuitWork(view);  // the pass that runs the fit
    }
  };
}

void CEcDoc::PostCircuitWork(platform::View& view) {
  platform::host().PostCall([this, &view] { m_circuitEditorHook(view); });
}

void CEcDoc::StoreImpSimResult() {
  CImpSimEngine& e = *m_impSimEngine;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  const std::int32_t when[6] = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  for (ExperimentParams* p : {&m_params, &m_snapshot}) {
    std::copy(when, when + 6, p->m_dateTime);
    p->m_model = m_model;
    p->m_modelSuffix = g_modelExt;
    p->m_firmwareVersion = g_firmwareVersion;
    p->m_programVersion = g_programVersion;
  }
  const int kind = e.m_resultKind;
  if (kind != 1 && kind != 2) return;
  e.m_resultKind = 0;
  m_params.m_sourceSimulation = 1;
  StoreCircuitCopy();
  const std::int32_t n = std::clamp(e.m_pointCount, 0, static_cast<std::int32_t>(kCurveHalf));
  const size_t room = std::min(m_workX.size(), m_workY.size());
  if (static_cast<size_t>(4 * n) > room) return;
  if (kind == 1) {
    m_params.m_sourceFit = 0;
    m_pointCount = n;
    for (int i = 0; i < n; ++i) {
      m_workX[i] = e.m_curveF[i];
      m_workY[i] = e.m_curveRe[i];
      m_workY[n + i] = e.m_curveIm[i];
    }
    for (ExperimentParams* p : {&m_params, &m_snapshot}) {
      p->m_highFreq = e.m_highFreq;
      p->m_lowFreq = e.m_lowFreq;
      p->m_pointsPerDecade = static_cast<float>(e.m_pointsPerDecade);
    }
    m_fileName = "Sim Unsaved";
  } else {
    m_params.m_sourceFit = 1;
    m_pointCount = n;
    for (int i = 0; i < n; ++i) {
      m_workX[2 * n + i] = e.m_curveF[kCurveHalf + i];
      m_workY[2 * n + i] = e.m_curveRe[kCurveHalf + i];
      m_workY[3 * n + i] = e.m_curveIm[kCurveHalf + i];
    }
    m_fileName = "Fit Unsaved";
  }
  m_firstIndex = 0;
  m_lastIndex = n;
  ForgetOldResults();
  CopyParamsToData();
  SetTitle(m_fileName);
  m_dataSaved = 0;
  m_dataDrawn = 0;
  m_plotMode = kPlotSingle;
  PreparePlotData();
}

// ---- commands ----

bool CEcDoc::CircuitEditorOn() const { return m_technique == kTechImp && m_circuitEditorOn != 0; }

void CEcDoc::SetCircuitTool(std::int32_t code) {
  CImpSimEngine& e = *m_impSimEngine;
  if (g_impFitMode && code != kReqStopFit) {
    platform::Beep();
    return;
  }
  // Requests that need a circuit to work on (Clear and Fitting Stop never do).
  const bool needsCircuit = code == kReqRank || code == kReqMove || code == kReqSaveFile || code == kReqSimulate ||
                            code == kReqFit || (code >= kReqRankMode4 && code <= kReqRankMode1) ||
                            (code >= kReqMoveRight && code <= kReqMoveDown);
  if (needsCircuit && !e.IsValidCircuit()) {
    platform::Beep();
    return;
  }
  e.m_request = code;
  // The fit's passes work on the circuit the view shows: they follow at once, without a repaint
  // that would only clear the view and draw the same circuit before the fit draws it again.
  if (code == kReqFit && !Views().empty()) {
    PostCircuitWork(*Views().front());
    return;
  }
  UpdateAllViews();
}

// The circuit file dialog (CSimFile): the platform's file dialog for "*.imp" files.
void CEcDoc::ChooseCircuitFile(bool open) {
  CImpSimEngine& e = *m_impSimEngine;
  e.m_fileChosen = 0;
  e.m_filePath.clear();
  platform::FileDialogSpec spec;
  spec.filters = {{"imp Files (*.imp)", "*.imp"}};
  spec.overwritePrompt = !open;
  spec.initialDir = g_lastDataDir;
  const bool ok = open ? platform::host().OpenFileDialog(spec) : platform::host().SaveFileDialog(spec);
  if (!ok || spec.chosen.empty()) return;
  std::string path = spec.chosen.front();
  const size_t slash = path.find_last_of('/');
  if (!open && path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) path += ".imp";
  e.m_filePath = path;
  e.m_fileChosen = 1;
  const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, 20);
  const std::string title = Title();
  SetTitle(title.substr(0, title.find(' ')) + " - " + name);
  UpdateAllViews();
}

void CEcDoc::OnCircuitParam() {
  CImpSimEngine& e = *m_impSimEngine;
  CSIPar dlg;
  if (e.m_rangeSet) {
    dlg.m_highFreq = e.m_highFreq;
    dlg.m_lowFreq = e.m_lowFreq;
    dlg.m_pointsPerDecade = e.m_pointsPerDecade;
  } else {
    dlg.m_highFreq = m_snapshot.m_highFreq;
    dlg.m_lowFreq = m_snapshot.m_lowFreq;
    dlg.m_pointsPerDecade = static_cast<int>(m_snapshot.m_pointsPerDecade);
  }
  if (dlg.DoModal() == platform::kIdCancel) return;
  e.SetFrequencyRange(dlg.m_lowFreq, dlg.m_highFreq, dlg.m_pointsPerDecade);
}

void CEcDoc::OnCircuitSimulate() {
  CImpSimEngine& e = *m_impSimEngine;
  if (!e.IsValidCircuit()) {
    InvalidCircuit();
    return;
  }
  if (!e.m_rangeSet) {
    // The present data's range, until Param is confirmed.
    e.m_highFreq = m_snapshot.m_highFreq;
    e.m_lowFreq = m_snapshot.m_lowFreq;
    e.m_pointsPerDecade = static_cast<std::int32_t>(m_snapshot.m_pointsPerDecade);
  }
  SetCircuitTool(kReqSimulate);
}

void CEcDoc::OnCircuitFitting() {
  CImpSimEngine& e = *m_impSimEngine;
  if (g_impFitMode) return;
  if (m_pointCount < 1) {
    ShowError(kMsgNoData);
    return;
  }
  if (!e.IsValidCircuit()) {
    InvalidCircuit();
    return;
  }
  // The engine holds at most 2599 measured points: more are refused before anything is copied.
  if (m_pointCount > kMaxWorkPoints || static_cast<size_t>(2 * m_pointCount) > m_workY.size()) {
    platform::Beep();
    platform::MessageBox("No data Available.", "Error", platform::Buttons::Ok, platform::Icon::Warning);
    return;
  }
  e.SetMeasuredSpectrum(m_workX.data(), m_workY.data(), m_workY.data() + m_pointCount, m_pointCount);
  SetCircuitTool(kReqFit);
}

void CEcDoc::OnCircuitFittingStop() {
  if (!g_impFitMode) return;
  g_impFitStopRequested = 1;
  SetCircuitTool(kReqStopFit);
}

void CEcDoc::OnCircuitExit() {
  if (m_technique != kTechImp) return;
  m_circuitEditorOn = 0;
  g_impSimMode = 0;
  SendToMainWindow(ID_EXIT_CIRCUIT_EDITOR);
  // The editor took the view from the three-dimensional plot: the plot kind brings it back.
  UpdateZplotState();
  UpdateAllViews();
}

void CEcDoc::OnCircuitUndo() {
  if (m_impSimEngine->CanUndo()) SetCircuitTool(kReqUndo);
}

void CEcDoc::OnCircuitRedo() {
  if (m_impSimEngine->CanRedo()) SetCircuitTool(kReqRedo);
}

// The Rank button steps through the modes 4, 3, 2, 1, 4, ...
void CEcDoc::OnCircuitRank() {
  CImpSimEngine& e = *m_impSimEngine;
  e.m_direction = 0;
  e.m_mode = e.m_mode < 2 ? 4 : e.m_mode - 1;
  SetCircuitTool(kReqRank);
}

void CEcDoc::OnCircuitRankMode(std::int32_t mode, std::int32_t request) {
  m_impSimEngine->m_mode = mode;
  SetCircuitTool(request);
}

void CEcDoc::OnCircuitMoveTo(std::int32_t direction) {
  m_impSimEngine->m_direction = direction;
  SetCircuitTool(kReqMoveRight + direction - 1);
}

void CEcDoc::OnCircuitClear() {
  if (CircuitCanClear()) SetCircuitTool(kReqClear);
}

void CEcDoc::OnCircuitCut() {
  if (CircuitCanCut()) SetCircuitTool(kReqCut);
}

void CEcDoc::OnCircuitReadFile() {
  if (g_impFitMode) return;
  SetCircuitTool(kReqReadFile);
  ChooseCircuitFile(true);
}

void CEcDoc::OnCircuitSaveFile() {
  if (!m_impSimEngine->IsValidCircuit()) {
    InvalidCircuit();
    return;
  }
  SetCircuitTool(kReqSaveFile);
  ChooseCircuitFile(false);
}

// ---- command-UI state: each command is greyed unless the editor is on and no fit is running ----

bool CEcDoc::CircuitReady() const {
  return CircuitEditorOn() && !m_impSimEngine->m_fitRequested && !g_impFitMode;
}

bool CEcDoc::CircuitCanCut() const { return m_impSimEngine->m_selElement >= 3 || m_impSimEngine->m_selLink >= 1; }

bool CEcDoc::CircuitCanClear() const {
  return m_impSimEngine->LastElement() >= 3 || m_impSimEngine->LinkCount() > 0;
}

void CEcDoc::OnUpdateCircuitFitting(platform::CmdUI& ui) {
  const bool on = CircuitReady() && m_impSimEngine->IsValidCircuit() && m_pointCount >= 1;
  ui.Enable(on);
  if (on) return;
  if (m_technique != kTechImp) g_lastTechnique = m_technique;
  // A document that is not in the editor is active: the frame leaves the editor's toolbar.
  if (!CircuitEditorOn() && g_impSimMode) {
    g_impSimMode = 0;
    SendToMainWindow(ID_EXIT_CIRCUIT_EDITOR);
  }
}

void CEcDoc::OnUpdateCircuitExit(platform::CmdUI& ui) {
  ui.Enable(CircuitEditorOn());
  if (!CircuitEditorOn()) g_lastTechnique = m_technique;
}
