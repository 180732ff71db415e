// Connects the document's run entry to the experiment runner and the plot view's
// paint to the run entry.
#include <limits>
#include <memory>

#include "acquisition/acquisition.h"
#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "app/mainframe.h"
#include "view/ecview.h"

extern std::int32_t g_applyToOverlay;  // Graph Options "Apply to overlay"
#include "instrument/instlink.h"
#include "instrument/run.h"
#include "instrument/wire.h"
#include "platform/app.h"
#include "setup/runentry.h"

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

}  // namespace

void InstallRunnerHooks() {
  // View > Equations opens its topic through the frame's help routing.
  CEquationHelp::s_showHelpContext = [](std::uint32_t id) {
    if (CEcApp* app = TheEcApp(); app && app->MainFrame()) app->MainFrame()->ShowHelpContext(id);
  };
  RegisterAcquisitionLoops();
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
    SendInstCommand(port, doc.m_model, 109, cmd);
    reply = cmd.reply;
    return static_cast<int>(cmd.linkResult);
  };
  CEcDoc::s_runRunner = RunRunner;
  CEcDoc::s_readOcp = ReadOcp;
}

void CEcDoc::InstallViewHooks() {
  s_prepareFilePlotData = [](CEcDoc& doc) { doc.PrepareFilePlotData(); };
  s_applyToOverlay = [] { return g_applyToOverlay != 0; };
  m_overlayReader = [](CEcDoc& doc, const std::string& path) { return doc.ReadOverlayFile(path); };
  m_runExperimentHook = [this](platform::View& view) {
    auto dc = view.OpenCanvas();
    RunExperiment(dc.get());
    m_runStarted = 0;
    UpdateAllViews();
  };
}
