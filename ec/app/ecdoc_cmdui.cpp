// Command-UI state of the document's menus.
#include <initializer_list>

#include "app/doccmds.h"
#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "instrument/runflags.h"

namespace {
bool In(int v, std::initializer_list<int> set) {
  for (int s : set)
    if (s == v) return true;
  return false;
}
}  // namespace

bool ModelHasRde(int model) {
  return In(model, {2330, 2331, 2333, 2334, 2335, 2350, 2351, 2360, 18508, 18534, 18542, 18553, 18588, 18881, 19106,
                    19401, 20001, 20002});
}

void CEcDoc::ClearRdeIfUnsupported() {
  if (ModelHasRde(m_model) && m_model != 19106) return;
  g_rdeRotateDeposition = g_rdeRotateQuiet = g_rdeRotateRun = g_rdeRotateBetween = 0;
  m_params.m_rotationRate = 0.0f;
}

void CEcDoc::OnSimMechanism() {
  const std::int32_t on = m_technique == 14 ? 1 : 0;
  m_circuitEditorOn = on;
  g_impSimMode = on;
  g_docCommandsLocked = on;
  if (on) {
    // The editor takes the view: no three-dimensional plot meanwhile.
    m_zplotShown = 0;
    if (m_zplotSourceBuilt && s_releaseZplotSource) s_releaseZplotSource(*this);
    m_zplotSourceBuilt = 0;
  }
  // The frame acts on this document's technique (its paint may not have run since a change).
  g_lastTechnique = m_technique;
  if (auto* app = platform::App::Current()) app->DispatchCommand(ID_EDITOR_REQUEST);
  UpdateAllViews();
}

void CEcDoc::RegisterCommandUI() {
  using platform::CmdUI;
  auto pending = [this] { return m_runRequested != 0; };
  auto spectrum = [this] { return m_params.m_procFourierSpectra != 0; };
  auto multi = [this] { return m_plotMode >= 1 && m_plotMode <= 3; };
  auto noPoints = [this] { return m_pointCount < 1; };
  auto tech = [this] { return m_technique; };

  // Disabled while a run is pending.
  auto idle = [=](CmdUI& ui) { ui.Enable(!pending()); };
  for (int id : std::initializer_list<int>{ID_VIEW_CLOCK, ID_VIEW_EQUATIONS, (int)ID_FILE_CLOSE, ID_FILE_DELETE, ID_FILE_LIST_DATA_FILE,
                 ID_FILE_CONVERT_TO_TEXT, ID_FILE_TEXT_FILE_FORMAT, ID_FILE_IMPORT_TEXT_FILE,
                 ID_FILE_PRINT_MULTIPLE_FILES, (int)ID_FILE_PRINT_PREVIEW, (int)ID_APP_EXIT, ID_SETUP_TECHNIQUE,
                 ID_SETUP_PARAMETERS, ID_CONTROL_RUN_EXPERIMENT, ID_CONTROL_RUN_STATUS, ID_CONTROL_REPETITIVE_RUNS,
                 ID_CONTROL_MACRO_COMMAND, ID_CONTROL_OPEN_CIRCUIT_POTENTIAL, ID_CONTROL_CELL,
                 ID_CONTROL_STEP_FUNCTIONS, ID_CONTROL_SECM_PROBE, ID_GRAPHICS_XY_PLOT,
                 ID_GRAPHICS_PEAK_PARAMETER_PLOT, ID_GRAPHICS_GRAPH_OPTIONS, ID_GRAPHICS_COLOR_AND_LEGEND,
                 ID_GRAPHICS_FONT, ID_ANALYSIS_CALIBRATION_CURVE, ID_ANALYSIS_STANDARD_ADDITION,
                 ID_ANALYSIS_DATA_FILE_REPORT, ID_ANALYSIS_TIME_DEPENDENCE, (int)ID_WINDOW_NEW,
                 ID_FILE_UPDATE_INSTRUMENT_PROGRAM, ID_SETUP_HARDWARE_TEST, ID_CONTROL_MULTIPLEXER,
                 ID_CONTROL_PRECONDITIONING})
    OnUpdate(id, idle);

  OnUpdate(ID_FILE_SAVE_AS, [this](CmdUI& ui) { ui.Enable(HasData()); });
  OnUpdate(ID_FILE_PRINT, [this](CmdUI& ui) { ui.Enable(HasData()); });
  OnUpdate(ID_VIEW_DATA_LISTING, [this](CmdUI& ui) { ui.Enable(HasData()); });
  OnUpdate(ID_VIEW_DATA_INFORMATION, [=, this](CmdUI& ui) { ui.Enable(!pending() && HasData()); });
  OnUpdate(ID_FILE_RETRIEVE, [](CmdUI& ui) { ui.Enable(g_saveRetrieveDuringRun != 0); });
  OnUpdate(ID_SETUP_SYSTEM, [this](CmdUI& ui) {
    ui.Enable(g_runActive == 0 && m_runRequested == 0 && g_docCommandsLocked == 0);
  });
  OnUpdate(ID_CONTROL_STOP_RUN, [](CmdUI& ui) { ui.Enable(true); });
  OnUpdate(ID_CONTROL_OTHER, [](CmdUI& ui) { ui.Enable(true); });
  OnUpdate(ID_VIEW_SECM_PROBE_STATUS, [this](CmdUI& ui) { ui.SetCheck(m_secmProbeStatusOn); });

  auto zeroRule = [=, this](CmdUI& ui) {
    const ExperimentParams& p = m_params; ui.Enable(tech() == 11 && !(p.m_si < 0.0019999)); };
  OnUpdate(ID_CONTROL_ZERO_CURRENT, zeroRule);
  OnUpdate(ID_CONTROL_ZERO_TIME, zeroRule);

  OnUpdate(ID_CONTROL_PAUSE_RESUME, [=, this](CmdUI& ui) {
    const ExperimentParams& p = m_params;
    int t = tech();
    if (t == 0 || t == 1) {
      if (m_simRequested || p.m_scanRate <= 0.500001) {
        ui.Enable(true);
        ui.SetCheck(g_pauseRequested);
      } else {
        ui.Enable(false);
      }
    } else if (t == 11) {
      if (p.m_dataInterval < 0.00999999) ui.Enable(false);
    } else if (In(t, {4, 5, 12, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 28, 30, 32, 33, 37, 40, 41, 42, 43})) {
      ui.Enable(false);
    } else {
      ui.Enable(true);
      ui.SetCheck(g_pauseRequested);
    }
  });

  OnUpdate(ID_CONTROL_REVERSE_SCAN, [=, this](CmdUI& ui) {
    const ExperimentParams& p = m_params;
    int t = tech();
    if (t == 0) {
      ui.Enable(m_simRequested || p.m_scanRate <= 0.500001);
      if (p.m_sequentialChannels == 1) ui.Enable(false);
    } else if (t == 14) {
      if (m_circuitEditorOn && g_cvFitPass == 0) OnSimMechanism();
    } else {
      ui.Enable(false);
    }
  });

  OnUpdate(ID_CONTROL_IR_COMPENSATION, [=, this](CmdUI& ui) {
    if (pending() || m_params.m_sensIndex > 23) {
      ui.Enable(false);
      return;
    }
    int t = tech();
    if ((t == 3 && m_params.m_autoSens) || In(t, {12, 14, 15, 16, 21, 26, 30, 32, 36, 43})) {
      ui.Enable(false);
      m_irTestDone = m_irCompNextRun = m_irTestSwitch = m_irCompRange = 0;
      m_params.compensatedR = m_params.uncompensatedR = 0.0f;
      return;
    }
    ui.Enable(true);
  });

  OnUpdate(ID_CONTROL_FILTER_SETTING, [=, this](CmdUI& ui) {
    const ExperimentParams& p = m_params;
    int t = tech();
    if (pending())
      ui.Enable(false);
    else if (t == 0 || t == 1)
      ui.Enable(p.m_scanRate > 0.01 || !p.m_autoSens);
    else
      ui.Enable(!In(t, {3, 12, 14, 17, 28, 30}));
  });
  OnUpdate(ID_CONTROL_ROTATING_DISK_ELECTRODE, [=, this](CmdUI& ui) { ui.Enable(!pending() && ModelHasRde(m_model)); });
  OnUpdate(ID_CONTROL_STRIPPING_MODE, [=, this](CmdUI& ui) {
    ui.Enable(!pending() && !m_polarographic && In(tech(), {0, 1, 2, 6, 7, 8, 9, 10, 16, 22}));
  });

  OnUpdate(ID_GRAPHICS_PRESENT_DATA_PLOT, [this](CmdUI& ui) { OnUpdateGraphicsPresentDataPlot(ui); });
  OnUpdate(ID_GRAPHICS_OVERLAY_PLOTS,
           [=, this](CmdUI& ui) { ui.Enable(tech() != 34 && !pending() && m_plotMode != 3); });
  OnUpdate(ID_GRAPHICS_ADD_DATA_TO_OVERLAY,
           [=, this](CmdUI& ui) { ui.Enable(!In(tech(), {23, 34}) && !pending() && m_plotMode == 1); });
  OnUpdate(ID_GRAPHICS_PARALLEL_PLOTS, [=, this](CmdUI& ui) {
    ui.Enable(!In(tech(), {23, 34}) && !pending() && HasData() && m_plotMode != 3);
  });
  OnUpdate(ID_GRAPHICS_ADD_DATA_TO_PARALLEL, [=, this](CmdUI& ui) { ui.Enable(!pending() && m_plotMode == 2); });

  OnUpdate(ID_GRAPHICS_ZOOM_IN, [=, this](CmdUI& ui) {
    if (pending() || m_plotMode == 2 || m_plotMode == 3 || m_dataDrawn == 0) {
      ui.Enable(false);
    } else if (In(tech(), {23, 34}) && m_graphType > 0) {
      m_zoomOn = 0;
      ui.Enable(false);
    } else if (m_plotPointCount > 2 || m_plotPointCount2 >= 1 || m_plotPointCount3 >= 1) {
      ui.Enable(true);
      ui.SetCheck(m_zoomOn);
    } else {
      ui.Enable(false);
    }
  });

  OnUpdate(ID_GRAPHICS_MANUAL_RESULTS, [=, this](CmdUI& ui) {
    const ExperimentParams& p = m_params;
    int t = tech();
    if (pending() || spectrum() || p.m_xValuesStored || m_dataDrawn == 0) {
      ui.Enable(false);
      return;
    }
    bool off = multi() || In(t, {12, 17, 23, 24, 25, 26, 28, 30, 34, 36, 37, 40, 41, 42}) ||
               (t == 14 && p.m_segmentDisplay != 0) || (In(t, {15, 16, 21, 32, 43}) && p.m_segmentDisplay != 2);
    if (off) {
      ui.SetCheck(0);
      ui.Enable(false);
    } else if (m_pointCount > 1) {
      ui.SetCheck(m_manualResultsOn);
    } else {
      ui.Enable(false);
    }
  });

  OnUpdate(ID_GRAPHICS_PEAK_DEFINITION, [=](CmdUI& ui) {
    ui.Enable(!pending() && !spectrum() && !multi() &&
              !In(tech(), {3, 4, 5, 12, 14, 15, 17, 21, 23, 24, 25, 28, 30, 32, 34, 36, 37, 40, 41, 42, 43}));
  });
  OnUpdate(ID_GRAPHICS_SEMILOG_PLOT, [=](CmdUI& ui) {
    ui.Enable(!pending() && !spectrum() && !multi() && !noPoints() && In(tech(), {0, 1, 2, 6, 7, 8, 9, 10, 13, 22}));
  });
  OnUpdate(ID_GRAPHICS_SPECIAL_PLOTS,
           [=](CmdUI& ui) { ui.Enable(!pending() && !spectrum() && !noPoints() && tech() == 1); });

  // DataProc commands of the common shape: run pending, spectrum, multi-curve plot, no points, technique set.
  auto procRule = [=](std::initializer_list<int> set) {
    std::vector<int> techs(set);
    return [=](CmdUI& ui) {
      bool inSet = false;
      for (int t : techs) inSet = inSet || t == tech();
      ui.Enable(!pending() && !spectrum() && !multi() && !noPoints() && !inSet);
    };
  };
  OnUpdate(ID_DATAPROC_SMOOTH, [=](CmdUI& ui) {
    ui.Enable(!pending() && !spectrum() && !multi() && !In(tech(), {12, 23, 34}));
  });
  OnUpdate(ID_DATAPROC_DERIVATIVES, procRule({3, 12, 14, 23, 34}));
  OnUpdate(ID_DATAPROC_INTEGRATION, procRule({3, 12, 14, 17, 23, 28, 34, 40, 41, 42}));
  OnUpdate(ID_DATAPROC_SEMIINTEG_SEMIDERIV, procRule({3, 12, 14, 17, 23, 28, 34, 40, 41, 42}));
  OnUpdate(ID_DATAPROC_INTERPOLATION, procRule({12, 14, 17, 23, 27, 28, 29, 31, 34, 40, 41, 42}));
  OnUpdate(ID_DATAPROC_SIGNAL_AVERAGING, procRule({23, 24, 25, 34}));
  OnUpdate(ID_DATAPROC_DATA_POINT_REMOVING, procRule({4, 5, 23, 27, 34}));
  OnUpdate(ID_DATAPROC_BACKGROUND_SUBTRACTION, [=](CmdUI& ui) {
    ui.Enable(!pending() && !multi() && !noPoints() && !In(tech(), {23, 24, 25, 34}));
  });
  OnUpdate(ID_DATAPROC_BASELINE_FITTING, [=, this](CmdUI& ui) {
    ui.Enable(!pending() && !spectrum() && !multi() && m_dataDrawn != 0 && !noPoints() &&
              !In(tech(), {3, 4, 11, 12, 14, 15, 17, 18, 19, 20, 21, 23, 24, 25, 28, 32, 33, 34, 36, 37, 40, 41, 42,
                           43}));
    if (m_model == 4190) ui.Enable(true);
  });
  OnUpdate(ID_DATAPROC_LINEAR_BASELINE_CORRECTION, [=, this](CmdUI& ui) {
    ui.Enable(!pending() && !spectrum() && !multi() && m_dataDrawn != 0 && !noPoints() &&
              !In(tech(), {3, 12, 14, 15, 17, 21, 23, 24, 25, 28, 32, 34, 36, 43}));
  });
  OnUpdate(ID_DATAPROC_DATA_POINT_MODIFYING, [=, this](CmdUI& ui) {
    const ExperimentParams& p = m_params;
    ui.Enable(!pending() && !spectrum() && !p.m_xValuesStored && !multi() && !noPoints() && !In(tech(), {27, 34}));
  });
  OnUpdate(ID_DATAPROC_MATHEMATICAL_OPERATION, [=](CmdUI& ui) { ui.Enable(!pending() && !multi() && !noPoints()); });
  OnUpdate(ID_DATAPROC_FOURIER_SPECTRUM, [=, this](CmdUI& ui) {
    ui.Enable(!pending() && !spectrum() && !multi() && m_plotPointCount >= 16 &&
              !In(tech(), {14, 17, 23, 27, 28, 29, 31, 34}));
  });
  OnUpdate(ID_ANALYSIS_SPECIAL_ANALYSIS,
           [=, this](CmdUI& ui) { ui.Enable(!pending() && tech() == 3 && m_pointCount >= 3); });
  OnUpdate(ID_SIM_MECHANISM,
           [=](CmdUI& ui) { ui.Enable(!pending() && (tech() == 0 || tech() == 14) && g_cvFitPass <= 0); });
  OnUpdate(ID_SIM_CV_SIMULATE, [=](CmdUI& ui) {
    int t = tech();
    ui.Enable(!pending() && (((t == 0 || t == 1) && g_cvFitPass <= 0) || t == 24 || t == 25));
  });
}
