// Every dialog of the program, each made as its command makes it, for the tests that walk them all.
#pragma once
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/docdialogs.h"
#include "app/graphicsdlgs.h"
#include "app/reportdlgs.h"
#include "circuitsim/impsim_dialogs.h"
#include "controls/controldlgs.h"
#include "controls/controlseries.h"
#include "controls/ircomp.h"
#include "controls/prompts.h"
#include "controls/seriesdlg.h"
#include "controls/servicedlgs.h"
#include "cvsim/cvfitdlg.h"
#include "cvsim/simdlg.h"
#include "dataproc/analysisdlgs.h"
#include "dataproc/corrdlg.h"
#include "dataproc/procdlgs.h"
#include "graph/graphoptions.h"
#include "graph/plotdialogs.h"
#include "instrument/autoscan.h"
#include "instrument/firmware.h"
#include "macro/macroeditor.h"
#include "platform/dialog.h"
#include "series/seriesdlg.h"
#include "service/selftest.h"
#include "service/zaber.h"
#include "setup/techdlg.h"
#include "setup/techselect.h"

using Maker = std::function<std::unique_ptr<platform::Dialog>()>;

// Builds a list of names and makers: first the dialogs written out one by one, then those that
// come from tables and name lists. No dialog is constructed here; each call of a maker gives a new
// one that the caller owns, so a test can open one dialog, drop it and go on without state passing
// between entries. The list itself is built again on each call.
inline std::vector<std::pair<std::string, Maker>> AllDialogs() {
  // The entries are copied out of the initializer list, and std::function needs copyable callables
  // anyway, so a maker may capture values or pointers but not a unique_ptr. The lambdas return a
  // pointer to their own class, which std::function converts to one to Dialog.
  std::vector<std::pair<std::string, Maker>> v = {
      {"ColorSelection", [] { return std::make_unique<CColor>(); }},
      {"FontSelection", [] { return std::make_unique<CFontDlg>(); }},
      {"InsertText", [] { return std::make_unique<CInstext>(); }},
      {"AxisOptions", [] { return std::make_unique<COptionX>(); }},
      {"SystemSetup", [] { return std::make_unique<CSystem2>(); }},
      {"TextFileFormat", [] { return std::make_unique<CTextForm>(); }},
      {"Techniques", [] { return std::make_unique<CM2360>(); }},
      {"RepetitiveRuns", [] { return std::make_unique<CMrun>(); }},
      {"Multiplexer", [] { return std::make_unique<CMplexer>(); }},
      {"DigitalSimulation", [] { return std::make_unique<CSimDlg>(); }},
      {"RateConstants", [] { return std::make_unique<CSimK>(13); }},
      {"Concentrations", [] { return std::make_unique<CSimC0>(9, 13); }},
      {"SurfaceConcentrations", [] { return std::make_unique<CSimC1>(9, 13); }},
      {"EquilibriumConcentrations", [] { return std::make_unique<CSimEq>(9, 13); }},
      {"SimulationVariables", [] { return std::make_unique<CSimVar>(); }},
      {"CvSimulatorParameters", [] { return std::make_unique<CCvSim>(); }},
      {"ApproachCurve", [] { return std::make_unique<CPacFit>(); }},
      {"CvFittingParameter", [] { return std::make_unique<CSimCvFit_K>(13); }},
      {"FirmwareUpload", [] { return std::make_unique<CDownld>(); }},
      {"HardwareTestResults", [] { return std::make_unique<CSelftest>(); }},
      {"ZaberMotorTest", [] { return std::make_unique<CZaber>(); }},
      {"Smoothing", [] { return std::make_unique<CSmooth>(); }},
      {"Derivative", [] { return std::make_unique<CDeriv>(); }},
      {"Integration", [] { return std::make_unique<CInteg>(); }},
      {"SemiDerivative", [] { return std::make_unique<CConvo>(); }},
      {"Interpolation", [] { return std::make_unique<CInsert>(); }},
      {"BaselineFitting", [] { return std::make_unique<CBaseCorr>(); }},
      {"BaselineCorrection", [] { return std::make_unique<CBaseline>(); }},
      {"PointRemoving", [] { return std::make_unique<CRemove>(); }},
      {"ModifyCV", [] { return std::make_unique<CModifyCV>(); }},
      {"ModifyCC", [] {
         auto d = std::make_unique<CModifyCC>();
         // Set before the dialog is handed out, since the caller sees only a Dialog and cannot
         // reach this member without a cast.
         d->m_technique = 8;
         return d;
       }},
      {"ModifyGE", [] { return std::make_unique<CModifyGE>(); }},
      {"MathOperation", [] { return std::make_unique<CMathOp>(); }},
      {"FourierSpectrum", [] { return std::make_unique<CFt>(); }},
      {"PeakDefinitionScan", [] { return std::make_unique<CPeakGE>(); }},
      {"PeakDefinitionTime", [] { return std::make_unique<CPeakIt>(); }},
      {"XYPlot", [] { return std::make_unique<CXYPlot>(); }},
      {"PeakParametersPlot", [] { return std::make_unique<CIpV>(); }},
      {"SemilogPlot", [] { return std::make_unique<CSemilog>(); }},
      {"PolarizationResistancePlot", [] { return std::make_unique<CPolarR>(); }},
      {"CalibrationCurve", [] { return std::make_unique<CCalib>(); }},
      {"CorrosionRate", [] {
         // A Tafel scan -0.5 to 0 V with its corrosion potential at -0.25 V.
         auto d = std::make_unique<CCorr>();
         // 501 points make 500 steps of 0.001 V, which covers -0.5 to 0 V with both ends included.
         std::vector<float> x(501), y(501);
         for (int i = 0; i < 501; ++i) {
           // Computed from the index instead of by repeated addition, so rounding errors do not
           // build up along the scan.
           const double e = -0.5 + 0.001 * i;
           x[i] = static_cast<float>(e);
           // The difference of two exponentials, rising one decade per 0.06 V on the positive side
           // and one per 0.08 V on the negative side. At -0.25 V (i = 250) both are 1 and the
           // current is zero. At -0.19 V (i = 310) it is 1e-6 * (10 - 0.18), about 9.8e-6; at
           // -0.33 V (i = 170) it is 1e-6 * (0.05 - 10), about -9.95e-6.
           y[i] = static_cast<float>(1e-6 * (std::pow(10.0, (e + 0.25) / 0.06) - std::pow(10.0, -(e + 0.25) / 0.08)));
         }
         // The limits and the step describe the same scan as the arrays: (0 - -0.5) / 0.001 + 1 =
         // 501. Change them together with the loop above.
         d->m_e1 = -0.5f, d->m_e2 = 0.0f, d->m_si = 0.001f;
         // The vectors end when this maker returns, while the dialog lives on in the caller's
         // hands.
         d->SetData(x.data(), y.data(), 501);
         return d;
       }},
      {"StandardAddition", [] { return std::make_unique<CStdadd>(); }},
      {"DataFileReport", [] { return std::make_unique<CReport>(); }},
      {"TimeDependence", [] { return std::make_unique<CTimeDep>(); }},
      {"CellOnPrompt", [] { return std::make_unique<CCleanPrm>(); }},
      {"DelayPrompt", [] { return std::make_unique<CDelayPrm>(); }},
      {"PurgePrompt", [] { return std::make_unique<CPurgePrm>(); }},
      {"StirPrompt", [] { return std::make_unique<CStirPrm>(); }},
      {"DropPrompt", [] { return std::make_unique<CDropPrm>(); }},
      {"StepPrompt", [] { return std::make_unique<CStepPrm>(); }},
      {"FilterSelection", [] { return std::make_unique<CFilter23>(); }},
      {"RunStatus", [] { return std::make_unique<CRunSta32C>(); }},
      {"OpenCircuitPotential", [] { return std::make_unique<COpenCirE>(); }},
      {"OtherControls", [] { return std::make_unique<COther>(); }},
      {"Preconditioning", [] { return std::make_unique<CPreCond>(); }},
      {"RotatingDisk", [] { return std::make_unique<CRde>(); }},
      {"StepFunctions", [] { return std::make_unique<CStep>(); }},
      {"StrippingControl", [] { return std::make_unique<CStrip>(); }},
      {"CellControl", [] { return std::make_unique<CCell>(); }},
      {"Clock", [] { return std::make_unique<CClock>(); }},
      {"IrCompensation", [] { return std::make_unique<CIrComp>(); }},
      {"ClosedLoopController", [] { return std::make_unique<CCloseLp>(); }},
      {"DacCalibration", [] { return std::make_unique<CDac35B>(); }},
      {"Multiplexer35", [] { return std::make_unique<CMplxr35>(); }},
      {"MultiplexerParameters", [] { return std::make_unique<CMp35Par>(); }},
      {"AutoScan", [] { return std::make_unique<CAutoScan>(); }},
      {"MacroCommand", [] { return std::make_unique<CMacroEditor>(); }},
  };
  // Written out by hand, so a new kind of graph options is walked by the tests only after it is
  // added here.
  const GraphOptionsKind kinds[] = {GraphOptionsKind::CC,    GraphOptionsKind::CV, GraphOptionsKind::CV2,
                                    GraphOptionsKind::Tafel, GraphOptionsKind::AC, GraphOptionsKind::GE,
                                    GraphOptionsKind::SECM};
  // The name ends in the enumerator's number, so reordering the enum changes the names. The kind
  // is captured by value because the loop variable is gone by the time the maker runs; the loops
  // below copy their pointer or string for the same reason.
  for (GraphOptionsKind k : kinds)
    v.push_back({"GraphOptions" + std::to_string(static_cast<int>(k)),
                 [k] { return std::make_unique<CGraphOptionsDialog>(k, CGraphOptions{}); }});
  // Only the pointer is captured, and the definition is read when the maker runs, so the
  // definitions must outlive the returned list. A templateId of 820, for example, gives the name
  // "Tech820".
  for (const TechDialogDef* def : AllTechDialogs())
    v.push_back({"Tech" + std::to_string(def->templateId), [def] { return std::make_unique<CTechniqueDialog>(*def); }});
  // These use the same dialog class as the loop above and differ only in their definition. They
  // are named by className instead of by template number, and their definitions must outlive the
  // list too.
  for (const TechDialogDef* def : AllSeriesDialogs())
    v.push_back({def->className, [def] { return std::make_unique<CTechniqueDialog>(*def); }});
  // The earlier series' Control and DataProc dialogs and the element fitting dialogs.
  for (const std::string& name : ControlSeriesNames())
    v.push_back({name, [name]() -> std::unique_ptr<platform::Dialog> { return MakeControlSeriesDialog(name); }});
  // This entry and the four after it are classes of their own that come from none of the lists
  // above, so each is added by hand under its class name.
  v.push_back({"CBasecr35", [] { return std::make_unique<CBasecr35>(); }});
  v.push_back({"CBaseln35", [] { return std::make_unique<CBaseln35>(); }});
  v.push_back({"CModify35", [] { return std::make_unique<CModify35>(); }});
  v.push_back({"CModifySECM", [] { return std::make_unique<CModifySECM>(); }});
  v.push_back({"CMathop35", [] { return std::make_unique<CMathop35>(); }});
  // The names are string literals, which last for the whole run, so capturing the bare pointer is
  // enough. FitRow is called when the maker runs and its result is dereferenced, so each name here
  // must be one that it knows.
  for (const char* fit : {"CFitR", "CFitC", "CFitL", "CFitQ", "CFitT", "CFitO"})
    v.push_back({fit, [fit] { return std::make_unique<CSimElementDlg>(*CSimElementDlg::FitRow(fit)); }});
  // The order is fixed by the code above: written-out entries, graph options, technique, series
  // and control dialogs, then the last hand-added ones and the fits.
  return v;
}

