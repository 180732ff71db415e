// The program's connections between its subsystems: every hook through which a lower layer
// calls a higher one is installed here, once, before the application starts. This file sits
// above every library (the layer list in ec/CMakeLists.txt).
#include "app/wiring.h"

#include <limits>
#include <memory>

#include "acquisition/acquisition.h"
#include "app/dochooks.h"
#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "app/equationhelp.h"
#include "app/mainframe.h"
#include "controls/autofilter.h"
#include "controls/servicedlgs.h"
#include "datafile/textread.h"
#include "impedance/impedance.h"
#include "instrument/instlink.h"
#include "instrument/run.h"
#include "instrument/wire.h"
#include "macro/macroeditor.h"
#include "platform/app.h"
#include "platform/paths.h"
#include "service/test32d.h"
#include "setup/runentry.h"
#include "view/ecview.h"
#ifdef QEV_HAVE_VTK
#include "plot3d/vtkpipeline.h"
#include "plot3d/zplot_doc.h"
#endif

namespace {

int RunRunner(RunnerSettings& s, RunnerResults& out, platform::DrawContext* dc) {
  auto run = std::make_unique<CRun>();
  FillRunner(*run, s);
  int ok = run->Run(dc);
  if (ok) TakeRunnerResults(*run, out);  // only a completed run is taken back
  out.runError = run->m_lastRunError;
  return ok;
}

float ReadOcp(const RunnerSettings& s) {
  auto run = std::make_unique<CRun>();
  RunnerSettings copy = s;
  FillRunner(*run, copy);
  double e = run->ReadOcp();
  // A failed reading is reported through the link flag; the caller keeps its value.
  if (!run->m_linkOk) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(e);
}

#ifdef QEV_HAVE_VTK
// The view's three-dimensional plot is the Z-plot pipeline.
class ZplotPipeline : public CEcView::Pipeline3D {
 public:
  void Attach(platform::View* view, CEcDoc* doc) override { m_pipeline.Attach(view, doc); }
  int IsLive() const override { return m_pipeline.IsLive(); }
  void SetActive(int on) override { m_pipeline.SetActive(on); }
  void SyncWithDoc() override { m_pipeline.SyncWithDoc(); }
  void OnSize(unsigned type, int cx, int cy) override { m_pipeline.OnSize(type, cx, cy); }
  void DrawDC(platform::DrawContext& dc) override { m_pipeline.DrawDC(dc); }

 private:
  CVTKpipelineZplot m_pipeline;
};
#endif

}  // namespace

void InstallRunnerHooks() {
#ifdef QEV_HAVE_VTK
  CEcDoc::s_makeZplotSource = plot3d::MakeZplotSource;
  CEcDoc::s_releaseZplotSource = plot3d::ReleaseZplotSource;
  CEcView::s_makePipeline3D = []() -> std::unique_ptr<CEcView::Pipeline3D> { return std::make_unique<ZplotPipeline>(); };
#endif
  // The plot view of the one document template.
  CEcApp::s_makeView = [] { return std::make_unique<CEcView>(); };
  // The runner's steps that belong to the control dialogs and the hardware test, and the
  // retrieve file beside the program.
  CRun::s_selectGainsAndFilters = SelectRunGainsAndFilters;
  CRun::s_checkAdcCalibration = CheckRunAdcCalibration;
  CRun::s_retrievePath = [] {
    if (CEcApp* app = TheEcApp()) return app->GetTempFilePath();
    return platform::ReplaceExtension(platform::ProgramPath(), ".tmp");
  };
  // View > Equations opens its topic through the frame's help routing.
  CEquationHelp::s_showHelpContext = [](std::uint32_t id) {
    if (CEcApp* app = TheEcApp(); app && app->MainFrame()) app->MainFrame()->ShowHelpContext(id);
  };
  // So does the Help button of the macro editor.
  CMacroEditor::s_showHelpContext = CEquationHelp::s_showHelpContext;
  RegisterAcquisitionLoops();
  RegisterImpedanceLoops();
  // Repetitive and multiplexer runs: numbered saves, the stop byte, the multiplexer switch.
  CEcDoc::s_saveDataTo = [](CEcDoc& doc, const std::string& path) {
    const std::int32_t keepMode = doc.m_saveMode;
    const std::string keepPath = doc.m_savePath;
    doc.m_saveMode = 1;
    doc.m_savePath = path;
    const bool ok = doc.SaveData();
    doc.m_saveMode = keepMode;
    doc.m_savePath = keepPath;
    return ok;
  };
  CEcDoc::s_sendStopByte = [](CEcDoc&) {
    CSerialPort port;
    port.m_showErrors = 0;
    port.WriteByte(wire::kStopByte);
  };
  CEcDoc::s_switchMultiplexer = [](CEcDoc& doc, std::int32_t word, std::int32_t& reply) {
    CSerialPort port;
    DocInstCommand cmd;
    cmd.channelWord = word;
    SendInstCommand(port, doc.m_model, wire::kMultiplexerChannel, cmd);
    reply = cmd.reply;
    return static_cast<int>(cmd.linkResult);
  };
  // Setup > Hardware Test: the self test on a hardware test object without its panel.
  CEcDoc::s_hardwareTest = [](std::int32_t galvanostat, std::int32_t secondChannel, std::int32_t, std::int32_t model) {
    CTest32D test;
    test.m_model = model;
    test.m_galvanostatTest = galvanostat != 0;
    test.m_secondChannel = secondChannel != 0;
    test.RunSelfTest();
  };
  // The hardware test panel's Closed Loop button: the closed-loop controller's panel.
  CTest32D::s_closedLoopPanel = [](std::int32_t model) {
    CCloseLp panel;
    panel.m_model = model;
    panel.DoModal();
  };
  CEcDoc::s_runRunner = RunRunner;
  CEcDoc::s_readOcp = ReadOcp;
  CEcDoc::s_queryAccessory = [](std::int32_t model) {
    CInstLink link;
    link.m_model = model;
    return link.QueryAccessory();
  };
  // The series' settings dialogs, the prompts between runs, the text listing of a numbered
  // save and the report's reader.
  CEcDoc::s_repeatDialog = dochooks::RepeatDialog;
  CEcDoc::s_multiplexDialog = dochooks::MultiplexDialog;
  CEcDoc::s_runPrompt = dochooks::RunPrompt;
  CEcDoc::s_listDataTo = dochooks::ListDataTo;
  CEcDoc::s_readReportData = dochooks::ReadReportData;
  // The range an automatic iR compensation was measured on, checked before each run.
  CEcDoc::s_selectGains = CEcDoc::SelectRangeCode;
  // Data files: the impedance zero file, text files in and out, the plot of a file just read.
  CEcDoc::s_readZeroFile = dochooks::ReadZeroFile;
  CEcDoc::s_readTextFile = [](CDataFile& rec, const std::string& path) { return ReadTextFile(rec, path); };
  CEcDoc::s_writeTextListing = [](CEcDoc& doc, CDataFile& rec, const std::string& path) {
    return doc.WriteTextListing(rec, path);
  };
  CEcDoc::s_listData = [](CEcDoc& doc) { doc.ListData(1); };
  CEcDoc::s_prepareFilePlotData = [](CEcDoc& doc) { doc.PrepareFilePlotData(); };
  g_textTechniqueNames = dochooks::TextTechniqueNames;
  // The CV fit, the macro language and the profile's automatic scan.
  CEcDoc::s_cvFitRunning = dochooks::CvFitRunning;
  CEcDoc::s_stopCvFit = dochooks::StopCvFit;
  CEcDoc::s_runMacro = dochooks::RunCheckedMacro;
  CEcDoc::s_autoscanEnabled = [] { return TheEcApp() && TheEcApp()->IsAutoscanEnabled() != 0; };
}
