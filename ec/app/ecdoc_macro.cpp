// The macro language's document side: the runner, the interpreter frame, the
// control, run and file words, the potential, rate, time and sensitivity words,
// and the starters (Control > Macro Command, the command line).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <string>

#include "app/doccmds.h"
#include "app/dochooks.h"
#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "app/macrowords.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "base/techmodes.h"
#include "base/techname.h"
#include "datafile/datafile.h"
#include "instrument/instlink.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "instrument/serialport.h"
#include "instrument/wire.h"
#include "macro/macrocheck.h"
#include "macro/macroeditor.h"
#include "macro/macrofile.h"
#include "macro/macroline.h"
#include "platform/app.h"
#include "platform/headless/headless_host.h"
#include "platform/keepfile.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/readfile.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "setup/param32d.h"

namespace {

// The pass phrase of "forcequit": profile [Macro] ForceQuitPhrase, this default when unset.
constexpr const char* kForceQuitDefault = "sniswbiwpj";
// The start-up macro of the automatic run mode holds at most this much text.
constexpr std::size_t kAutomaticMacroBytes = 1023;
// A run that has not begun this long after its request is given up (no view paints it).
constexpr std::uint32_t kRunStartLimitMs = 30000;

std::map<std::string, CEcDoc::MacroWordHandler>& ExtraWords() {
  static std::map<std::string, CEcDoc::MacroWordHandler> words;
  return words;
}

bool QuitRequested() {
  platform::App* app = platform::App::Current();
  return app && app->QuitRequested();
}

void RefuseSecondMacro() {
  platform::Beep();
  platform::MessageBox("A macro is already running. Stop it with Control > Stop Run before starting another.",
                       "Macro Error", platform::Buttons::Ok, platform::Icon::Warning);
}

std::string ForceQuitPhrase() {
  platform::Profile profile(platform::ReplaceExtension(platform::ProgramPath(), ".ini"));
  std::string phrase = profile.GetString("Macro", "ForceQuitPhrase", kForceQuitDefault);
  phrase = macro::FilterArgument(phrase, true);
  return phrase.empty() ? std::string(kForceQuitDefault) : phrase;
}

// The starting folder of a checked macro: the last data folder as a program path.
std::string StartFolder() { return macro::FolderOf(g_lastDataDir); }

}  // namespace

void CEcDoc::RegisterMacroWord(const std::string& word, MacroWordHandler handler) {
  ExtraWords()[platform::ToLower(word)] = std::move(handler);
}

// Control > Macro Command's dialog hands its text here; it is checked first.
// (OnMacroCommandEditor is the full editor with Read, Save and the check.)
void dochooks::RunCheckedMacro(CEcDoc& doc) {
  if (g_macroRunning) {
    RefuseSecondMacro();
    return;
  }
  CMacroChecker check;
  check.m_text = g_macroText;
  check.m_technique = doc.m_technique;
  check.m_folder = StartFolder();
  check.m_baseDir = platform::ProgramDir();
  if (!check.CheckMacro()) return;
  doc.m_macro.folder = StartFolder();
  g_lastDataDir = check.m_folder;
  doc.RunMacro();
}

void CEcDoc::RegisterMacroCommands() {
  // Note when the run entry is reached, so that the hand-off knows the run began.
  auto inner = m_runExperimentHook;
  if (inner)
    m_runExperimentHook = [this, inner](platform::View& view) {
      m_macro.runEntered = 1;
      inner(view);
    };
}

void CEcDoc::OnMacroCommandEditor() {
  if (m_runRequested || g_docCommandsLocked || InstrumentBusy()) return;
  if (g_macroRunning) {
    RefuseSecondMacro();
    return;
  }
  m_runControl.stopRequested = 0;
  m_runFailed = 0;
  m_run.userStop = 0;
  m_macro.testMode = 0;
  CMacroEditor dlg;
  dlg.m_text = g_macroText;
  dlg.m_checker.m_technique = m_technique;
  const std::string start = StartFolder();
  dlg.m_folder = start;
  if (dlg.DoModal() == platform::kIdCancel) return;
  g_macroText = dlg.m_text;
  g_lastDataDir = dlg.m_folder;
  if (!dlg.m_run) return;
  m_macro.folder = start;  // the run starts where the check started
  RunMacro();
}

void CEcDoc::RunMacroFile(const std::string& path) {
  if (g_macroRunning) {
    RefuseSecondMacro();
    return;
  }
  m_runControl.stopRequested = 0;
  m_runFailed = 0;
  m_run.userStop = 0;
  m_macro.testMode = 0;
  std::string text;
  std::string why;
  if (!macro::ReadMacroFile(path, macro::LastThree(path), text, &why)) {
    platform::MessageBox(why, "Error");
    return;
  }
  if (!macro::HoldsCommand(text)) {
    platform::MessageBox("The macro holds no command: nothing was run.\n" + path, "Error");
    return;
  }
  CMacroChecker check;
  check.m_text = text;
  check.m_technique = m_technique;
  const std::string start = StartFolder();
  check.m_folder = start;
  check.m_baseDir = platform::ProgramDir();
  if (!check.CheckMacro()) return;
  g_macroText = text;
  g_lastDataDir = check.m_folder;
  m_macro.folder = start;
  RunMacro();
}

void CEcDoc::RunMacro() {
  if (g_macroRunning) {
    RefuseSecondMacro();
    return;
  }
  g_macroRunning = 1;
  m_macro.fileOverride = 0;
  m_macro.failures = 0;
  const std::string text = g_macroText;  // the editor may change g_macroText while lines drain messages
  macro::RunLines(
      text, m_macro, [this] { return ExecMacroCommand(); }, [this] { DrainMacroMessages(); },
      [this] { return m_run.userStop != 0 || QuitRequested(); });
  m_runControl.stopRequested = 0;
  m_runFailed = 0;
  m_run.userStop = 0;
  g_macroRunning = 0;
  if (m_runControl.endSignal)
    if (platform::App* app = platform::App::Current()) app->Quit(ExitCodeOfSignal(m_runControl.endSignal));
}

std::string CEcDoc::AutomaticMacroPath() { return platform::JoinPath(platform::ProgramDir(), "qev4190.mcr"); }

void CEcDoc::RunAutomaticMode() {
  // The start-up macro runs exactly as written or not at all: read whole (at most 1,023 bytes)
  // and checked as Control > Macro Command checks a macro before any line runs. A file that is
  // there but cannot be taken so is refused with its name, line and reason, and no automatic
  // run starts. A missing file is no error: the runs start with the present parameters.
  const std::string path = AutomaticMacroPath();
  if (platform::PathExists(path)) {
    auto refuse = [&path](const std::string& why) {
      platform::Beep();
      platform::MessageBox("The start-up macro " + path + " is not run: " + why + "\nNo automatic run starts.",
                           "Macro Error", platform::Buttons::Ok, platform::Icon::Warning);
    };
    std::string text, why;
    if (!macro::ReadMacroFile(path, "mcr", text, &why)) {
      if (const auto lf = why.find('\n'); lf != std::string::npos) why.resize(lf);  // the path is said already
      return refuse(why);
    }
    if (text.size() > kAutomaticMacroBytes) {
      const long line = 1 + static_cast<long>(std::count(text.begin(), text.begin() + kAutomaticMacroBytes, '\n'));
      return refuse(
          platform::Format("it holds %zu bytes, more than the %zu a start-up macro holds (line %ld goes "
                           "past them).",
                           text.size(), kAutomaticMacroBytes, line));
    }
    CMacroChecker check;
    check.m_text = text;
    check.m_technique = m_technique;
    check.m_folder = StartFolder();
    check.m_baseDir = platform::ProgramDir();
    check.m_fileName = path;
    if (!check.CheckMacro()) return;  // its box named the file, the line and why
    m_macro.folder = StartFolder();
    m_macro.loopActive = 0;
    m_macro.failures = 0;
    macro::RunLines(
        text, m_macro, [this] { return ExecMacroCommand(); }, [this] { DrainMacroMessages(); },
        [this] { return m_run.userStop != 0 || QuitRequested(); });
    // A step that failed (said in its box): the runs would take values other than the ones
    // written, so none starts.
    if (m_macro.failures) {
      m_run.userStop = 0;
      m_runControl.stopRequested = 0;
      return;
    }
  }
  m_technique = 8;
  m_baselineOverride = 1;
  // Square wave runs one after another; each run happens while the messages drain.
  while (!QuitRequested()) {
    ++g_autoRunCount;
    m_runFailed = 0;
    m_macro.runEntered = 0;
    OnControlRunExperiment();
    DrainMacroMessages();
    if (m_runFailed || m_run.userStop || !m_macro.runEntered) break;
  }
  m_run.userStop = 0;
  m_runControl.stopRequested = 0;
}

void CEcDoc::DrainMacroMessages() {
  auto* headless = dynamic_cast<platform::HeadlessHost*>(&platform::host());
  auto once = [headless] {
    if (headless) headless->DrainPosted();
    else platform::PumpMessages();
  };
  once();
  if (!m_runRequested) return;
  // A requested run ends before the next line. The headless host has run all it
  // could; on screen the paint starts it and it pumps messages itself.
  const std::uint32_t asked = platform::TickCount();
  while (m_runRequested && !headless && !QuitRequested()) {
    if (!m_macro.runEntered && (Views().empty() || platform::TickCount() - asked > kRunStartLimitMs)) break;
    platform::Sleep(2);
    once();
  }
  if (m_runRequested && !m_macro.runEntered) {
    // Nobody painted the view: the request is withdrawn and the macro learns the run failed.
    m_runRequested = 0;
    m_runControl.active = 0;
    m_runFailed = 1;
    ++m_macro.failures;
    platform::MessageBox("The experiment could not start: no plot window took the run.", "Error",
                         platform::Buttons::Ok, platform::Icon::Warning);
  }
}

namespace {

// ---- control, run and file words ----

// A macro's save that failed leaves the run's data nowhere but in memory, where the next run or
// the program's end takes them: they go to a file of their own in the program folder, named by
// the time, never over another file, and the box says where.
void KeepUnsavedRun(CEcDoc& doc) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  const std::string stem = platform::JoinPath(
      platform::ProgramDir(), platform::Format("unsaved run %04d-%02d-%02d %02d.%02d.%02d", t.tm_year + 1900,
                                               t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec));
  std::string why;
  const std::string path = platform::ClaimFreeName(stem, ".bin", &why);
  if (!path.empty()) {
    CDataFile rec(static_cast<std::size_t>(doc.m_arrayLength));
    doc.FillRecordForSave(rec);
    rec.m_showErrors = 0;
    if (rec.WriteBinaryFile(path)) {
      platform::MessageBox("The data of the run are kept in:\n" + path, "Warning", platform::Buttons::Ok,
                           platform::Icon::Warning);
      return;
    }
    why = rec.m_writeError;
    std::remove(path.c_str());
  }
  platform::MessageBox(
      "The data of the run could not be kept in the program folder either (" + why + "):\n" + platform::ProgramDir(),
      "Warning", platform::Buttons::Ok, platform::Icon::Warning);
}

std::int32_t SaveRunData(CEcDoc& doc, const std::string& raw, bool binary);

std::int32_t SaveWord(CEcDoc& doc, const std::string& raw, bool binary) {
  if (doc.m_macro.testMode) return 1;
  const std::int32_t saved = SaveRunData(doc, raw, binary);
  if (!saved && doc.HasData() && !doc.m_runFailed && !doc.m_dataSaved) KeepUnsavedRun(doc);
  return saved;
}

std::int32_t SaveRunData(CEcDoc& doc, const std::string& raw, bool binary) {
  MacroState& m = doc.m_macro;
  // Every way a save can write nothing is said once and ends the macro as a failed step.
  auto refuse = [&m](const std::string& text) {
    platform::Beep();
    platform::MessageBox(text, "Macro Error", platform::Buttons::Ok, platform::Icon::Warning);
    return m.Fail();
  };
  const std::string name = macro::FileStem(macro::TrimSpaces(raw));
  if (!m.folder.empty() && macro::LeavesFolder(name, m.folder, platform::ProgramDir()))
    return refuse(macro::LeavesFolderText(name, m.folder));
  const std::string path = macro::ComposePath(platform::ProgramDir(), m.folder, name, m.loopActive ? m.loopIndex : 0,
                                              binary ? ".bin" : ".txt");
  if (path.size() > macro::kMaxArgument) {
    doc.ShowError(CEcDoc::kMsgWriteFailed);
    return m.Fail();
  }
  m.fileName = path;
  // Nothing to write (a run that recorded no point): said, and the macro stops.
  if (!doc.HasData()) {
    doc.ShowError(CEcDoc::kMsgNoData);
    return m.Fail();
  }
  // The run before this save failed and kept no point: the data shown are still an earlier
  // run's (or file's), never written under the name meant for this run's.
  if (doc.m_runFailed) return refuse("The last run failed and kept no data: " + path + " is not written.");
  // A numbered file of a loop is never replaced silently.
  if (m.loopActive && !m.fileOverride && platform::FileExists(path))
    return refuse(platform::Format("File %s already exists.", path.c_str()));
  if (binary) {
    doc.m_saveMode = 2;
    doc.m_savePath = path;
    if (!doc.SaveData()) return m.Fail();  // it said why
    // As after File > Save As: the window is titled with the file, its plot header names it.
    doc.m_fileName = path;
    doc.SetTitle(path);
    doc.m_modelShown = 0;
    doc.UpdateAllViews();
    return 1;
  }
  doc.m_textPath = path;
  CDataFile rec(static_cast<std::size_t>(doc.m_arrayLength));
  doc.FillRecordForSave(rec);
  return doc.WriteTextListing(rec, path) ? 1 : m.Fail();  // the listing said why
}

std::int32_t MuxWord(CEcDoc& doc, std::uint32_t code, std::int32_t channel, std::int32_t relay) {
  DocInstCommand cmd;
  cmd.channelWord = code == wire::kMultiplexerChannel ? macro::ChannelWord(channel) : 0;
  cmd.relay = relay;
  CSerialPort port;
  SendInstCommand(port, doc.m_model, code, cmd);  // waits for its reply a bounded time
  if (!cmd.linkResult) {
    doc.ShowError(CEcDoc::kMsgLinkFailed);
    return 0;
  }
  if (cmd.reply == 0) {
    doc.ShowError(CEcDoc::kMsgNoMultiplexer);
    return 0;
  }
  return 1;
}

std::int32_t TechWord(CEcDoc& doc, const std::string& filtered) {
  CTechName names;
  names.m_abbreviation = filtered;
  if (!names.FromKeyword()) {
    names.m_technique = 0;
    names.m_polarographic = names.m_stripping = 0;
  }
  doc.m_params.m_technique = names.m_technique;
  doc.m_params.m_polarographic = names.m_polarographic;
  names.FillNames();
  doc.m_techAbbrev = names.m_abbreviation;
  doc.m_techName = names.m_name;
  doc.ResetData();
  // The reset sets the technique's own option words; a stripping keyword ("lssv", "dpsv", ...)
  // asks for the deposition besides.
  if (names.m_stripping) doc.m_params.m_stripping = 1;
  doc.UpdateAllViews();  // the data are gone: so are their curves
  std::string pane = doc.m_techAbbrev + (g_fourElectrode ? "       4-Electrode" : "       3-Electrode");
  if (g_checkComIdle) {
    platform::Sleep(1);
    doc.m_showErrors = 0;
    doc.ReopenComPort();
    doc.m_showErrors = 1;
    pane += g_linkOk ? "        COM OK" : "        No COM";
  }
  doc.WriteStatusPane(pane);
  return 1;
}

std::int32_t RunWord(CEcDoc& doc) {
  if (doc.m_macro.testMode) return 1;
  ExperimentParams& p = doc.m_params;
  const MacroRunOptions& mo = doc.m_run.macro;
  CParam32D rec;
  static_cast<ExperimentParams&>(rec) = p;
  rec.m_model = doc.m_model;
  rec.ReadjustParameters();
  if (!mo.eioei && !mo.eioef && !p.m_ocpCenter) {
    p.m_initE = rec.m_initE;
    p.m_highE = rec.m_highE;
    p.m_lowE = rec.m_lowE;
    p.m_finalE = rec.m_finalE;
    if (!mo.eio) p.m_initPolarity = rec.m_initPolarity;
  }
  p.m_si = rec.m_si;
  p.m_dataInterval = rec.m_dataInterval;
  p.m_pulseWidth = rec.m_pulseWidth;
  p.m_pulseWidth2 = rec.m_pulseWidth2;
  p.m_sampleWidth = rec.m_sampleWidth;
  p.m_incrE = rec.m_incrE;
  p.m_period = rec.m_period;
  p.m_freq = rec.m_freq;
  p.m_lowFreq = rec.m_lowFreq;
  p.m_highFreq = rec.m_highFreq;
  p.m_measTime = rec.m_measTime;
  std::copy(std::begin(rec.m_impCycles), std::end(rec.m_impCycles), p.m_impCycles);
  p.m_runTime = rec.m_runTime;
  p.m_impedance = rec.m_impedance;
  p.m_current = rec.m_current;
  p.m_current2 = rec.m_current2;
  for (int i = 0; i < 6; ++i) {
    p.m_stepE[i] = rec.m_stepE[i];
    p.m_stepTime[i] = rec.m_stepTime[i];
    p.m_stepE2[i] = rec.m_stepE2[i];
    p.m_stepTime2[i] = rec.m_stepTime2[i];
    p.m_stepRate[i] = rec.m_stepRate[i];
  }
  if (doc.m_runFailed || doc.m_run.userStop) return 0;
  doc.m_macro.runEntered = 0;
  doc.OnControlRunExperiment();
  return doc.m_runFailed || doc.m_run.userStop ? 0 : 1;
}

std::int32_t ForceQuitWord(CEcDoc& doc, const std::string& filtered) {
  if (!platform::EqualsNoCase(filtered, ForceQuitPhrase())) {
    // Nothing happens; without a display the console says why the program did not end here.
    if (platform::host().IsHeadless())
      platform::MessageBox("\"forcequit\" with a pass phrase that does not match: the program goes on.", "Macro");
    return 1;
  }
  // Ends the program at once: no closing questions, no saving. The exit code is 0 unless
  // a run of the macro ended with a run error, so that a script sees the failure.
  if (platform::App* app = platform::App::Current())
    app->Quit(doc.m_macro.failures ? kExitMacroFailed : kExitOk);
  return 0;
}

// ---- potential, rate, time and sensitivity words ----

using NumberWord = std::function<void(CEcDoc&, float)>;

// The step-table words: "es1"-"es6" (and "is1"-"is6", currents in the same fields)
// the potential table, "es7"-"es12" ("is7"-"is12", "ei1"-"ei6") the sweep start
// table, "st1"-"st6" the time table, "st7"-"st12" ("ef1"-"ef6") the sweep end
// table, "v1"-"v6" the sweep rates.
void AddStepTableWords(std::map<std::string, NumberWord>& words) {
  using Table = float (ExperimentParams::*)[6];
  auto family = [&](const char* prefix, int first, Table table) {
    for (int k = 0; k < 6; ++k)
      words[prefix + std::to_string(first + k)] = [table, k](CEcDoc& d, float v) { (d.m_params.*table)[k] = v; };
  };
  family("es", 1, &ExperimentParams::m_stepE);
  family("is", 1, &ExperimentParams::m_stepE);
  family("es", 7, &ExperimentParams::m_stepE2);
  family("is", 7, &ExperimentParams::m_stepE2);
  family("ei", 1, &ExperimentParams::m_stepE2);
  family("st", 1, &ExperimentParams::m_stepTime);
  family("st", 7, &ExperimentParams::m_stepTime2);
  family("ef", 1, &ExperimentParams::m_stepTime2);
  family("v", 1, &ExperimentParams::m_stepRate);
  // Currents and the chronopotentiometric times.
  words["i"] = words["ic"] = [](CEcDoc& d, float v) { d.m_params.m_current = v; };
  words["ia"] = [](CEcDoc& d, float v) { d.m_params.m_current2 = v; };
  const char* times[4] = {"tc", "ta", "heht", "leht"};
  for (int k = 0; k < 4; ++k) words[times[k]] = [k](CEcDoc& d, float v) { d.m_params.m_stepTime[k] = v; };
  // Noise measurement: the mode and the potential gain index.
  const char* modes[3] = {"ecni", "ecne", "ecn2"};
  for (int k = 0; k < 3; ++k) words[modes[k]] = [k](CEcDoc& d, float) { d.m_params.m_ecnMode = k; };
  const char* gains[4] = {"ecngain1", "ecngain10", "ecngain100", "ecngain1000"};
  for (int k = 0; k < 4; ++k) words[gains[k]] = [k](CEcDoc& d, float) { d.m_params.m_sens2Index = k; };
}

const std::map<std::string, NumberWord>& NumberWords() {
  static const std::map<std::string, NumberWord> words = [] {
    std::map<std::string, NumberWord> table = {
      {"ei",
       [](CEcDoc& d, float v) {
         d.m_params.m_initE = v;
         d.m_params.m_probeE = v;
         d.m_run.macro.eio = d.m_run.macro.eioei = d.m_run.macro.eief = 0;
         d.m_params.m_ocpCenter = 0;
       }},
      {"eh",
       [](CEcDoc& d, float v) {
         d.m_params.m_highE = v;
         d.m_run.macro.eho = 0;
       }},
      {"el",
       [](CEcDoc& d, float v) {
         d.m_params.m_lowE = v;
         d.m_run.macro.elo = 0;
       }},
      {"ef",
       [](CEcDoc& d, float v) {
         d.m_params.m_finalE = v;
         d.m_run.macro.efo = d.m_run.macro.eioef = 0;
       }},
      {"ev1", [](CEcDoc& d, float v) { d.m_params.m_highE = v; }},
      {"ev2", [](CEcDoc& d, float v) { d.m_params.m_lowE = v; }},
      {"e2",
       [](CEcDoc& d, float v) {
         d.m_params.m_stepE[1] = v;
         d.m_params.m_substrateE = v;
       }},
      {"e3", [](CEcDoc& d, float v) { d.m_params.m_stepE[2] = v; }},
      {"e4", [](CEcDoc& d, float v) { d.m_params.m_stepE[3] = v; }},
      {"e5", [](CEcDoc& d, float v) { d.m_params.m_stepE[4] = v; }},
      {"e6", [](CEcDoc& d, float v) { d.m_params.m_stepE[5] = v; }},
      // Electrodes 7 and 8 keep their potentials beside the table (the run entry reads them there).
      {"e7", [](CEcDoc& d, float v) { d.m_run.macro.e7Word = v; }},
      {"e8", [](CEcDoc& d, float v) { d.m_run.macro.e8Word = v; }},
      {"v", [](CEcDoc& d, float v) { d.m_params.m_scanRate = v; }},
      {"incre", [](CEcDoc& d, float v) { d.m_params.m_incrE = v; }},
      {"cl",
       [](CEcDoc& d, float v) {
         d.m_params.m_segments = v;
         d.m_params.m_sweepSegments = v;
       }},
      {"si",
       [](CEcDoc& d, float v) {
         d.m_params.m_si = v;
         d.m_params.m_dataInterval = v;
       }},
      {"qt", [](CEcDoc& d, float v) { d.m_params.m_quietTime = v; }},
      {"ht", [](CEcDoc& d, float v) { d.m_params.m_holdTime = v; }},
      {"bept", [](CEcDoc& d, float v) { d.m_params.m_holdTime = v; }},
      {"pw", [](CEcDoc& d, float v) { d.m_params.m_pulseWidth = v; }},
      {"pw1", [](CEcDoc& d, float v) { d.m_params.m_pulseWidth = v; }},
      {"pw2", [](CEcDoc& d, float v) { d.m_params.m_pulseWidth2 = v; }},
      {"amp", [](CEcDoc& d, float v) { d.m_params.m_amplitude = v; }},
      {"modamp", [](CEcDoc& d, float v) { d.m_params.m_amplitude = v; }},
      {"sw", [](CEcDoc& d, float v) { d.m_params.m_sampleWidth = v; }},
      {"st", [](CEcDoc& d, float v) { d.m_params.m_runTime = v; }},
      {"prod", [](CEcDoc& d, float v) { d.m_params.m_period = v; }},
      {"freq", [](CEcDoc& d, float v) { d.m_params.m_freq = v; }},
      {"iratio", [](CEcDoc& d, float v) { d.m_params.m_endCurrentRatio = v; }},
      {"bepe", [](CEcDoc& d, float v) { d.m_params.m_preE = v; }},
      {"fl", [](CEcDoc& d, float v) { d.m_params.m_lowFreq = v; }},
      {"fh", [](CEcDoc& d, float v) { d.m_params.m_highFreq = v; }},
      {"mt", [](CEcDoc& d, float v) { d.m_params.m_measTime = v; }},
      {"depe", [](CEcDoc& d, float v) { d.m_params.m_depE = v; }},
      {"dept", [](CEcDoc& d, float v) { d.m_params.m_depTime = v; }},
      {"quiete", [](CEcDoc& d, float v) { d.m_run.quietE = v; }},
      // Impedance cycle counts of the bands 1-10 Hz down to .0001-.001 Hz.
      {"cl1", [](CEcDoc& d, float v) { d.m_params.m_impCycles[5] = v; }},
      {"cl2", [](CEcDoc& d, float v) { d.m_params.m_impCycles[6] = v; }},
      {"cl3", [](CEcDoc& d, float v) { d.m_params.m_impCycles[7] = v; }},
      {"cl4", [](CEcDoc& d, float v) { d.m_params.m_impCycles[8] = v; }},
      {"cl5", [](CEcDoc& d, float v) { d.m_params.m_impCycles[9] = v; }},
    };
    AddStepTableWords(table);
    return table;
  }();
  return words;
}

// The sensitivity words: "sens" for electrode 1, "sens2" for electrode 2 (its own value and
// index), "sens3" ... "sens8" for the further channels of a multi-channel instrument (the
// checker lets them through only when the instrument has them).
CParam32D Snapped(const CEcDoc& d, float v) {
  CParam32D rec;
  rec.m_model = d.m_model;
  rec.m_technique = d.m_params.m_technique;
  rec.m_sensitivity = v;
  rec.SnapSensitivity();
  return rec;
}

void AddSensitivityWords(std::map<std::string, CEcDoc::MacroWordHandler>& t) {
  t["sens"] = [](CEcDoc& d, const std::string&, float v) {
    const CParam32D rec = Snapped(d, v);
    d.m_params.m_sensitivity = rec.m_sensitivity;
    d.m_params.m_sensIndex = rec.m_sensIndex;
    d.m_params.m_autoSens = 0;
    if (d.m_params.m_technique == kTechImpt || d.m_params.m_technique == kTechImpe)
      d.m_params.m_impSensIndex[1] = rec.m_sensIndex + 1;
    return 1;
  };
  t["sens2"] = [](CEcDoc& d, const std::string&, float v) {
    const CParam32D rec = Snapped(d, v);
    d.m_params.m_sensitivity2 = rec.m_sensitivity;
    d.m_params.m_sens2Index = rec.m_sensIndex;
    d.m_params.m_autoSens = 0;
    return 1;
  };
  for (int k = 3; k <= 8; ++k)
    t["sens" + std::to_string(k)] = [k](CEcDoc& d, const std::string&, float v) {
      d.m_params.channelSensitivity[k - 3] = Snapped(d, v).m_sensitivity;
      return 1;
    };
}

// The A.C. impedance words: the measurement mode above 100 Hz, the sensitivity and
// the points per decade of each band (band 0 = 100K-1M Hz first), the DC bias option.
void AddImpedanceWords(std::map<std::string, CEcDoc::MacroWordHandler>& t) {
  static const char* const kPoints[11] = {"ip1m", "ip100k", "ip10k", "ip1k",   "ip100",  "ip10",
                                          "ip1",  "ip01",   "ip001", "ip0001", "ip00001"};
  t["impft"] = [](CEcDoc& d, const std::string&, float) {
    d.m_params.m_impFtMode = 1;
    d.m_params.m_impMode = kImpModeFt;
    return 1;
  };
  t["impsf"] = [](CEcDoc& d, const std::string&, float) {
    d.m_params.m_impFtMode = 0;
    d.m_params.m_impMode = kImpModeSingleFreq;
    return 1;
  };
  t["impautosens"] = [](CEcDoc& d, const std::string&, float) {
    for (std::int32_t& s : d.m_params.m_impSensIndex) s = 0;
    return 1;
  };
  t["ibias"] = [](CEcDoc& d, const std::string&, float v) {
    d.m_params.m_biasDc = macro::CountOf(v);
    return 1;
  };
  for (int b = 0; b < 11; ++b) {
    t["impsens" + std::to_string(b)] = [b](CEcDoc& d, const std::string&, float v) {
      d.m_params.m_impSensIndex[b] = v == 0.0f ? 0 : d.SnapSensitivityIndex(v);
      return 1;
    };
    // The parameter set keeps the points per decade from 0.1-1 Hz downwards in entries 0-4
    // and from 1-10 Hz upwards in entries 5-10, as the impedance dialog stores them.
    const int entry = b >= 6 ? b - 6 : 10 - b;
    t[kPoints[b]] = [entry](CEcDoc& d, const std::string&, float v) {
      const double n = std::trunc(static_cast<double>(v));
      d.m_params.m_impPointsPerDecade[entry] = static_cast<std::int32_t>(std::clamp(n, -1e6, 1e6));
      return 1;
    };
  }
}

}  // namespace

const std::map<std::string, CEcDoc::MacroWordHandler>& MacroWordTable() {
  using Handler = CEcDoc::MacroWordHandler;
  static const std::map<std::string, Handler> table = [] {
    std::map<std::string, Handler> t;
    // Control, run and file words.
    t["file"] = [](CEcDoc& d, const std::string& a, float) {
      d.m_macro.fileName = a;
      return 1;
    };
    t["fileoverride"] = [](CEcDoc& d, const std::string&, float) {
      d.m_macro.fileOverride = 1;
      return 1;
    };
    t["for"] = [](CEcDoc& d, const std::string&, float v) {
      if (macro::ForWord(d.m_macro, v)) return 1;
      d.ShowError(CEcDoc::kMsgForNext);
      return 0;
    };
    t["next"] = [](CEcDoc& d, const std::string&, float) {
      macro::NextWord(d.m_macro);
      return 1;
    };
    t["mch"] = [](CEcDoc& d, const std::string&, float v) {
      return d.m_macro.testMode ? 1 : MuxWord(d, 109, macro::CountOf(v), 0);
    };
    t["mchn"] = [](CEcDoc& d, const std::string&, float) {
      const MacroState& m = d.m_macro;
      return m.testMode || !m.loopActive ? 1 : MuxWord(d, 109, m.loopIndex, 0);
    };
    t["mrcon"] = [](CEcDoc& d, const std::string&, float) { return d.m_macro.testMode ? 1 : MuxWord(d, 108, 0, 1); };
    t["mrcoff"] = [](CEcDoc& d, const std::string&, float) { return d.m_macro.testMode ? 1 : MuxWord(d, 108, 0, 0); };
    t["tech"] = [](CEcDoc& d, const std::string& a, float) { return TechWord(d, a); };
    t["beep"] = [](CEcDoc&, const std::string&, float) {
      platform::Beep();
      return 1;
    };
    t["macrotest"] = [](CEcDoc& d, const std::string&, float) {
      d.m_macro.testMode = 1;
      return 1;
    };
    t["end"] = [](CEcDoc&, const std::string&, float) { return 0; };
    t["run"] = [](CEcDoc& d, const std::string&, float) { return RunWord(d); };
    t["forcequit"] = [](CEcDoc& d, const std::string& a, float) { return ForceQuitWord(d, a); };
    t["pn"] = [](CEcDoc& d, const std::string& a, float) {
      if (platform::EqualsNoCase(a, "p")) d.m_params.m_initPolarity = 1.0f;
      else if (platform::EqualsNoCase(a, "n")) d.m_params.m_initPolarity = 0.0f;
      return 1;
    };
    t["mbox"] = [](CEcDoc&, const std::string& a, float) {
      platform::MessageBox(a, "Inform");
      return 1;
    };
    t["wbox"] = [](CEcDoc&, const std::string& a, float) {
      DebugPrintf("%s\n", a.substr(0, 120).c_str());
      return 1;
    };
    // Potential, rate, time, table, current and noise words.
    for (const auto& [word, set] : NumberWords()) {
      NumberWord f = set;
      t[word] = [f](CEcDoc& d, const std::string&, float v) {
        f(d, v);
        return 1;
      };
    }
    AddSensitivityWords(t);
    AddImpedanceWords(t);
    AddMacroOptionWords(t);
    return t;
  }();
  return table;
}

std::int32_t CEcDoc::ExecMacroCommand() {
  MacroState& m = m_macro;
  m.forSeen = 0;
  m.nextSeen = 0;
  const macro::Split sp = macro::SplitLine(m.line);
  const std::string word = platform::ToLower(macro::FilterWord(sp.word));
  const std::string raw = macro::DropLineEnds(sp.arg);

  // The program ends on a signal: the run it stopped is saved where the macro saves it next
  // (with the words that name where); nothing else runs, and the next run ends the macro.
  if (m_runControl.endSignal && word != "save" && word != "tsave" && word != "folder" && word != "fileoverride")
    return word == "run" ? 0 : 1;

  if (word == "note") {
    m_dataNote = raw;
    return 1;
  }
  if (word == "header") {
    m_dataHeader = raw;
    m_dataTexts.header = raw;
    UpdateAllViews();
    return 1;
  }
  if (word == "folder") {
    m.folder = macro::FolderOf(raw);
    return 1;
  }
  if (word == "save" || word == "tsave") return SaveWord(*this, raw, word == "save");

  const std::string filtered = macro::FilterArgument(raw, true);
  float number = macro::ReadNumber(filtered);
  // A number word runs with the number as written, in the unit of its value for the technique in
  // force, or not at all: the checker has refused such a line already, and held every number to
  // its range (but a loop may change the technique).
  if (const std::int32_t why = CheckMacroNumber(word, raw, m_technique, number);
      why && why != CMacroChecker::kMsgRange) {
    std::string shown = m.line;  // without the CR of a CR LF text
    while (!shown.empty() && shown.back() == '\r') shown.pop_back();
    platform::Beep();
    platform::MessageBox("The macro stops at the line " + shown + "\n" + MacroNumberText(why, word, raw, m_technique),
                         "Macro Error", platform::Buttons::Ok, platform::Icon::Warning);
    return m.Fail();
  }
  const auto& table = MacroWordTable();
  if (auto w = table.find(word); w != table.end()) return w->second(*this, filtered, number);
  if (auto extra = ExtraWords().find(word); extra != ExtraWords().end()) return extra->second(*this, filtered, number);
  return 1;  // unknown words and empty lines do nothing
}
