// The program's connections between its subsystems: every hook through which a lower layer
// calls a higher one (or a neighbour on its own layer) is installed here, once, before the
// application starts, and so are the document's services. This file sits
// above every library (the layer list in ec/CMakeLists.txt).
#include "app/wiring.h"

#include <limits>
#include <memory>

#include "acquisition/acquisition.h"
#include "app/dochooks.h"
#include "app/docservices.h"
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

// The document's instrument, series and macro work of the program.
class ProgramServices final : public DocServices {
 public:
  int RunRunner(RunControl& control, RunnerSettings& s, RunnerResults& out, platform::DrawContext* dc) override {
    auto run = std::make_unique<CRun>(control);
    FillRunner(*run, s);
    int ok = run->Run(dc);
    // Taken back whenever the run hands back points (Run's 1): a whole run, and one stopped or ended
    // by a run error or a failed link after its first points (with the points its outcome kept); a
    // run refused before its data, or one that kept none, leaves the present data.
    if (ok) TakeRunnerResults(*run, out);
    out.runError = run->m_lastRunError;
    out.retrieveWritten = run->m_tmpWritten;
    out.m_endTime = run->m_endTime;
    return ok;
  }
  float ReadOcp(RunControl& control, const RunnerSettings& s) override {
    auto run = std::make_unique<CRun>(control);
    RunnerSettings copy = s;
    FillRunner(*run, copy);
    double e = run->ReadOcp();
    // A failed reading is reported through the link flag; the caller keeps its value.
    if (!run->m_linkOk) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(e);
  }
  std::int32_t QueryAccessory(std::int32_t model) override {
    CInstLink link;
    link.m_model = model;
    return link.QueryAccessory();
  }
  void SendStopByte(CEcDoc&) override {
    CSerialPort port;
    port.m_showErrors = 0;
    port.WriteStopByte();
  }
  int SwitchMultiplexer(CEcDoc& doc, std::int32_t word, std::int32_t& reply) override {
    CSerialPort port;
    DocInstCommand cmd;
    cmd.channelWord = word;
    SendInstCommand(port, doc.m_model, wire::kMultiplexerChannel, cmd);
    reply = cmd.reply;
    return static_cast<int>(cmd.linkResult);
  }
  bool RepeatDialog(CEcDoc& doc) override { return dochooks::RepeatDialog(doc); }
  bool MultiplexDialog(CEcDoc& doc) override { return dochooks::MultiplexDialog(doc); }
  int RunPrompt(CEcDoc& doc, int kind, const std::string& base, int next, int total, float interval) override {
    return dochooks::RunPrompt(doc, kind, base, next, total, interval);
  }
  // A numbered save of a series: the binary file at path, the document's own save settings kept.
  bool SaveDataTo(CEcDoc& doc, const std::string& path) override {
    const std::int32_t keepMode = doc.m_saveMode;
    const std::string keepPath = doc.m_savePath;
    doc.m_saveMode = 1;
    doc.m_savePath = path;
    const bool ok = doc.SaveData();
    doc.m_saveMode = keepMode;
    doc.m_savePath = keepPath;
    return ok;
  }
  bool ReadReportData(const std::string& path, ReportData& out) override {
    return dochooks::ReadReportData(path, out);
  }
  void RunMacro(CEcDoc& doc) override { dochooks::RunCheckedMacro(doc); }
};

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
  // The Help button of the macro editor opens its topic through the frame's help routing.
  CMacroEditor::s_showHelpContext = CEquationHelp::ShowHelpContext;
  RegisterAcquisitionLoops();
  RegisterImpedanceLoops();
  // The document's instrument, series and macro work (not hooks: the document calls down).
  static ProgramServices services;
  DocServices::Install(&services);
  // The hardware test panel's Closed Loop button: the closed-loop controller's panel.
  CTest32D::s_closedLoopPanel = [](std::int32_t model) {
    CCloseLp panel;
    panel.m_model = model;
    panel.DoModal();
  };
  // The text file reader names the technique of a listing as the document does.
  g_textTechniqueNames = dochooks::TextTechniqueNames;
}
