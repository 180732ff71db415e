// The program's connections between its subsystems: every hook through which a lower layer
// calls a higher one is installed here, once, before the application starts. This file sits
// above every library (the layer list in ec/CMakeLists.txt).
#include "app/wiring.h"

#include <limits>
#include <memory>

#include "acquisition/acquisition.h"
#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "app/equationhelp.h"
#include "app/mainframe.h"
#include "controls/autofilter.h"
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
    SendInstCommand(port, doc.m_model, 109, cmd);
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
  CEcDoc::s_runRunner = RunRunner;
  CEcDoc::s_readOcp = ReadOcp;
}
