// The document side of the equivalent-circuit editor: the toolbar's commands and their
// command-UI rules, the requests they store in the engine, the editor's paint hand-off, the
// results handed into the present data, and the data set's circuit copy.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "app/doccmds.h"
#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "circuitsim/impsim.h"
#include "circuitsim/impsim_dialogs.h"
#include "platform/ui.h"
#include "setup/runoptions.h"

using namespace circuit;

static_assert(sizeof(CircuitRecord) == sizeof(CircuitLink), "the copy's link records are the engine's");

namespace {
constexpr int kTechImpedance = 14;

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
    if (m_technique != kTechImpedance || !m_circuitEditorOn) return;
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
      UpdateAllViews();  // the paint that runs the fit
    }
  };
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
  CopyParamsToData();
  SetTitle(m_fileName);
  m_dataSaved = 0;
  m_dataDrawn = 0;
  m_plotMode = 0;
  PreparePlotData();
}

// ---- commands ----

bool CEcDoc::CircuitEditorOn() const { return m_technique == kTechImpedance && m_circuitEditorOn != 0; }

void CEcDoc::SetCircuitTool(std::int32_t code) {
  CImpSimEngine& e = *m_impSimEngine;
  if (g_impFitMode && code != kReqStopFit) {
    platform::Beep();
    return;
  }
  // Requests that need a circuit to work on (Clear and Fitting Stop never do).
  const bool needsCircuit = code == kReqRank || code == kReqMove || code == kReqSaveFile || code == kReqSimulate ||
                            code == kReqFit || (code >= 21 && code <= 24) || (code >= 26 && code <= 29);
  if (needsCircuit && !e.IsValidCircuit()) {
    platform::Beep();
    return;
  }
  e.m_request = code;
  UpdateAllViews();
}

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
    ShowError(37);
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
  if (m_technique != kTechImpedance) return;
  m_circuitEditorOn = 0;
  g_impSimMode = 0;
  SendToMainWindow(ID_EXIT_CIRCUIT_EDITOR);
  UpdateAllViews();
}

void CEcDoc::RegisterCircuitCommands() {
  using platform::CmdUI;
  CImpSimEngine& e = *m_impSimEngine;
  OnCmd(ID_CIRCUIT_UNDO, [this, &e] {
    if (e.CanUndo()) SetCircuitTool(kReqUndo);
  });
  OnCmd(ID_CIRCUIT_REDO, [this, &e] {
    if (e.CanRedo()) SetCircuitTool(kReqRedo);
  });
  OnCmd(ID_CIRCUIT_RANK, [this, &e] {
    e.m_direction = 0;
    e.m_mode = e.m_mode < 2 ? 4 : e.m_mode - 1;
    SetCircuitTool(kReqRank);
  });
  OnCmd(ID_CIRCUIT_MOVE, [this] { SetCircuitTool(kReqMove); });
  OnCmd(ID_CIRCUIT_CLEAR, [this, &e] {
    if (e.LastElement() >= 3 || e.LinkCount() > 0) SetCircuitTool(kReqClear);
  });
  OnCmd(ID_CIRCUIT_CUT, [this, &e] {
    if (e.m_selElement >= 3 || e.m_selLink >= 1) SetCircuitTool(kReqCut);
  });
  // The ten placing tools.
  static const int kTools[][2] = {{ID_CIRCUIT_RESISTANCE, 6},      {ID_CIRCUIT_RESISTANCE + 1, 7},
                                  {ID_CIRCUIT_RESISTANCE + 2, 8},  {ID_CIRCUIT_RESISTANCE + 3, 9},
                                  {ID_CIRCUIT_CPE, 10},            {ID_CIRCUIT_COLE_COLE, 31},
                                  {ID_CIRCUIT_COLE_DAVIDSON, 32},  {ID_CIRCUIT_OPEN_FINITE_DIFFUSION, 33},
                                  {ID_CIRCUIT_FINITE_DIFFUSION, 34}, {ID_CIRCUIT_GERISCHER, 35}};
  for (const auto& t : kTools) {
    const int request = t[1];
    OnCmd(t[0], [this, request] { SetCircuitTool(request); });
  }
  OnCmd(ID_CIRCUIT_READ_FILE, [this] {
    if (g_impFitMode) return;
    SetCircuitTool(kReqReadFile);
    ChooseCircuitFile(true);
  });
  OnCmd(ID_CIRCUIT_SAVE_FILE, [this, &e] {
    if (!e.IsValidCircuit()) {
      InvalidCircuit();
      return;
    }
    SetCircuitTool(kReqSaveFile);
    ChooseCircuitFile(false);
  });
  OnCmd(ID_CIRCUIT_PARAM, [this] { OnCircuitParam(); });
  OnCmd(ID_CIRCUIT_SIMULATE, [this] { OnCircuitSimulate(); });
  OnCmd(ID_CIRCUIT_FITTING, [this] { OnCircuitFitting(); });
  OnCmd(ID_CIRCUIT_FITTING_STOP, [this] { OnCircuitFittingStop(); });
  OnCmd(ID_CIRCUIT_EXIT, [this] { OnCircuitExit(); });
  // Mode1 ... Mode4 store the modes 4, 2, 3, 1; Right, Left, Up, Down the directions 1-4.
  static const int kModes[4] = {4, 2, 3, 1};
  for (int i = 0; i < 4; ++i) {
    OnCmd(ID_CIRCUIT_MODE1 + i, [this, &e, i] {
      e.m_mode = kModes[i];
      SetCircuitTool(21 + i);
    });
    OnCmd(ID_CIRCUIT_RIGHT + i, [this, &e, i] {
      e.m_direction = i + 1;
      SetCircuitTool(26 + i);
    });
  }

  // Command-UI rules: each command is greyed unless the editor is on and no fit is running.
  auto ready = [this, &e] { return CircuitEditorOn() && !e.m_fitRequested && !g_impFitMode; };
  auto undoRule = [=, &e](CmdUI& ui) { ui.Enable(ready() && e.CanUndo()); };
  OnUpdate(ID_CIRCUIT_UNDO, undoRule);
  OnUpdate(ID_CIRCUIT_PARAM, undoRule);
  OnUpdate(ID_CIRCUIT_REDO, [=, &e](CmdUI& ui) { ui.Enable(ready() && e.CanRedo()); });
  OnUpdate(ID_CIRCUIT_CUT, [=, &e](CmdUI& ui) { ui.Enable(ready() && (e.m_selElement >= 3 || e.m_selLink >= 1)); });
  OnUpdate(ID_CIRCUIT_CLEAR, [=, &e](CmdUI& ui) { ui.Enable(ready() && (e.LastElement() >= 3 || e.LinkCount() > 0)); });
  auto validRule = [=, &e](CmdUI& ui) { ui.Enable(ready() && e.IsValidCircuit()); };
  for (int id : {(int)ID_CIRCUIT_RANK, (int)ID_CIRCUIT_MOVE, (int)ID_CIRCUIT_SAVE_FILE, (int)ID_CIRCUIT_SIMULATE})
    OnUpdate(id, validRule);
  for (int i = 0; i < 4; ++i) {
    OnUpdate(ID_CIRCUIT_MODE1 + i, validRule);
    OnUpdate(ID_CIRCUIT_RIGHT + i, validRule);
  }
  auto editRule = [=](CmdUI& ui) { ui.Enable(ready()); };
  for (const auto& t : kTools) OnUpdate(t[0], editRule);
  OnUpdate(ID_CIRCUIT_READ_FILE, editRule);
  OnUpdate(ID_CIRCUIT_FITTING, [this, ready, &e](CmdUI& ui) {
    const bool on = ready() && e.IsValidCircuit() && m_pointCount >= 1;
    ui.Enable(on);
    if (on) return;
    if (m_technique != kTechImpedance) g_lastTechnique = m_technique;
    // A document that is not in the editor is active: the frame leaves the editor's toolbar.
    if (!CircuitEditorOn() && g_impSimMode) {
      g_impSimMode = 0;
      SendToMainWindow(ID_EXIT_CIRCUIT_EDITOR);
    }
  });
  OnUpdate(ID_CIRCUIT_FITTING_STOP,
           [this, &e](CmdUI& ui) { ui.Enable(CircuitEditorOn() && (g_impFitMode || e.m_fitRequested)); });
  OnUpdate(ID_CIRCUIT_EXIT, [this](CmdUI& ui) {
    ui.Enable(CircuitEditorOn());
    if (!CircuitEditorOn()) g_lastTechnique = m_technique;
  });
}
