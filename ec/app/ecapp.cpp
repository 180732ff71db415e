#include "app/ecapp.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/commands.h"
#include "app/ecdoc.h"
#include "app/leftovers.h"
#include "app/mainframe.h"
#include "app/resources.h"
#include "base/settings.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "platform/dialog.h"
#include "platform/endsignal.h"
#include "platform/folderlock.h"
#include "platform/keepfile.h"
#include "platform/paths.h"
#include "platform/replacefile.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "platform/ui.h"

using platform::MessageBox;

namespace {

// The About box: the program icon, two lines of text and OK.
class CAboutDlg : public platform::Dialog {
 public:
  static constexpr int kIdModel = 1687;
  CAboutDlg() : Dialog(Template()) {}
  bool OnInitDialog() override {
    // The configured model, as the main window's caption names it.
    SetText(kIdModel, g_modelListText.empty() ? ModelCaption(g_model, g_modelExt) : g_modelListText);
    return true;
  }
  static const platform::DialogTemplate& Template() {
    static const platform::DialogTemplate t{
        100,
        "About QEV",
        {},
        {
            {1685, platform::ControlKind::Static, platform::Format("QEV Electrochemical Workstation, version %d.%02d",
                                                                   g_programVersion / 100, g_programVersion % 100)},
            {1686, platform::ControlKind::Static, "Control and data analysis program for Linux"},
            {kIdModel, platform::ControlKind::Static, ""},  // the configured instrument model, at opening
            {platform::kIdcOk, platform::ControlKind::Button, "OK", {}, {}, false, true},
        }};
    return t;
  }
};

// The operating system reported to the start-up tip: never Windows 8.
struct OsVersion {
  int major = 0, minor = 0;
};
OsVersion SystemVersion() { return {}; }

}  // namespace

// ---------------------------------------------------------------- command line

void CCommandLineInfoQEV::Parse(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool isSwitch = a.size() > 1 && a[0] == '-';
    ParseParam(isSwitch ? a.substr(1) : a, isSwitch, i + 1 == args.size());
  }
}

void CCommandLineInfoQEV::ParseParam(const std::string& param, bool isSwitch, bool isLast) {
  (void)isLast;
  if (isSwitch && param.compare(0, 9, "runmacro:") == 0) {
    m_macroPath = param.substr(9);
    m_hasMacro = 1;
  }
  // The framework's own parser: a file name opens (or prints, after "-p"); unknown switches are ignored.
  if (isSwitch) {
    if (param == "p" || param == "P") m_shellCommand = Shell::FilePrint;
    return;
  }
  if (m_fileName.empty()) {
    m_fileName = param;
    if (m_shellCommand != Shell::FilePrint) m_shellCommand = Shell::FileOpen;
  }
}

// ---------------------------------------------------------------- application

platform::Hook<std::unique_ptr<platform::View>()> CEcApp::s_makeView{"CEcApp::s_makeView"};

CEcApp* TheEcApp() { return static_cast<CEcApp*>(platform::App::Current()); }

CEcApp::CEcApp() : m_programPath(platform::ProgramPath()) {
  BindCommands(*this, CmdOwner::App);
}

CEcApp::~CEcApp() = default;

CMainFrame* CEcApp::MainFrame() const { return static_cast<CMainFrame*>(GetMainFrame()); }

std::string CEcApp::GetProgramDir() const { return platform::DirName(m_programPath); }

std::string CEcApp::GetTempFilePath() const {
  size_t dot = m_programPath.rfind('.');
  size_t slash = m_programPath.rfind('/');
  // The extension of the file name is replaced; a name without one gets ".tmp" appended.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return m_programPath + ".tmp";
  return m_programPath.substr(0, dot) + ".tmp";
}

bool CEcApp::InitInstance() {
  platform::SetEndSignalHandler([this](int sig) { OnEndSignal(sig); });
  // The folder's own files are one program's: a second one started there leaves them alone.
  if (!platform::ClaimFolder(GetProgramDir()))
    MessageBox("Another program is running with the program folder " + GetProgramDir() +
                   ".\nWhile it runs, this program keeps no retrieve file there and writes neither the settings "
                   "file nor the profile: the other program's files are left as they are.",
               "Warning", platform::Buttons::Ok, platform::Icon::Warning);
  // Profile, version check and help file (no object-linking layer to initialise on this platform).
  InitProfile();
  // Whether the first document searches the ports for the instrument.
  ProfileAutoscanDisabled(0);
  // The hooks between the subsystems (the view of the template among them) are installed by the
  // program before this (InstallRunnerHooks, ec/app/wiring.cpp).
  // The one document template.
  platform::DocTemplate t;
  t.resourceId = 738;
  t.makeDocument = [this] { return std::make_unique<CEcDoc>(m_runControl); };
  t.makeFrame = [this] { return std::make_unique<CChildFrame>(m_runControl); };
  t.makeView = s_makeView;
  t.menu = DocumentMenu();
  AddDocTemplate(std::move(t));
  SetDefaultMenu(FrameMenu());
  // The main frame.
  SetMainFrame(std::make_unique<CMainFrame>(m_runControl));
  if (Windows()) Windows()->CreateMainWindow(*GetMainFrame());
  // The recent files of the profile, in the File menus.
  LoadRecentFileList();
  if (!GetMainFrame()->OnCreate()) {
    if (Windows()) Windows()->DestroyMainWindow();
    return false;
  }
  // Command line: a new document, a file opened or printed, and a macro to run last.
  CCommandLineInfoQEV info;
  info.Parse(args);
  SetStartupMacro(info);
  switch (info.m_shellCommand) {
    case CCommandLineInfoQEV::Shell::FileNew:
      if (!NewDocument()) return false;
      break;
    case CCommandLineInfoQEV::Shell::FileOpen:
      if (!OpenDocumentFile(info.m_fileName)) return false;
      break;
    case CCommandLineInfoQEV::Shell::FilePrint:
      if (OpenDocumentFile(info.m_fileName)) DispatchCommand(ID_FILE_PRINT);
      return false;
    case CCommandLineInfoQEV::Shell::Nothing: break;
  }
  // The configured model has just been read by the first document.
  ProfileInstrumentModel(0);
  // The saved toolbar layout, unless the configured model changed.
  if (!m_modelChanged) MainFrame()->RestoreToolbarState();
  // The Windows 8 tip.
  OsVersion v = SystemVersion();
  if (v.major >= 6 && v.minor >= 2) {
    ProfileHideWin8Tip(0);
    if (!m_hideWin8Tip) {
      int r = MessageBox(
          "Windows 8.x tip: To add a tile for this program to the Start screen, right-click on its icon and 'Pin to "
          "Start'.\n\nHide this reminder from now on?",
          {}, platform::Buttons::YesNoCancel, platform::Icon::Information, 1);
      if (r == platform::kIdYes) {
        m_hideWin8Tip = 1;
        ProfileHideWin8Tip(1);
      }
    }
  }
  // The main window shows.
  if (Windows()) Windows()->ShowMainWindow(false);
  LookAfterLeftovers();
  // A macro named on the command line runs last.
  RunStartupMacro();
  return true;
}

void CEcApp::LookAfterLeftovers() {
  // Only the program that holds the folder: another one running there may be writing them.
  if (!platform::OwnsFolder(GetProgramDir())) return;
  std::vector<std::string> said = RetrieveLeftovers(GetTempFilePath());
  for (std::string& s : platform::FinishInterruptedSaves()) said.push_back(std::move(s));
  for (std::string& s : RescueLeftovers(GetProgramDir())) said.push_back(std::move(s));
  if (said.empty()) return;
  std::string text;
  for (const std::string& s : said) text += (text.empty() ? "" : "\n") + s;
  MessageBox(text, "Warning", platform::Buttons::Ok, platform::Icon::Warning);
}

void CEcApp::OnEndSignal(int sig) {
  std::fprintf(stderr, "Signal %d (%s): the program ends%s.\n", sig, strsignal(sig),
               m_runControl.active ? " after the run, stopped as Stop stops it" : "");
  m_runControl.endSignal = sig;
  // A run (the run entry ends the program after it) or a macro's wait (the macro saves what
  // it would have saved next, then ends the program) ends as Stop ends it.
  m_runControl.stopRequested = 1;
  if (!m_runControl.active && !g_macroRunning) Quit(ExitCodeOfSignal(sig));
}

int CEcApp::ExitInstance() {
  platform::SetEndSignalHandler(nullptr);
  SaveRecentFileList();
  WriteProfileInt("Help", "useOld", m_useOldHelp ? 1 : 0);
  WriteProfileInt("Program", "Version", g_programVersion);
  ProfileInstrumentModel(1);
  ProfileHideWin8Tip(1);
  ProfileAutoscanDisabled(1);
  return 0;
}

void CEcApp::InitProfile() {
  m_profilePath = platform::ReplaceExtension(m_programPath, ".ini");
  platform::Profile p(m_profilePath);
  std::string why;
  const platform::ReadFileStatus status = p.Check(&why);
  // Another running program's profile is read as it is, never made or moved aside.
  const bool own = platform::OwnsFolder(GetProgramDir());
  if (own && status == platform::ReadFileStatus::Missing) {
    // A new empty profile in UTF-16, every key at its default.
    if (!p.CreateUtf16()) ReportProfileWriteFailure(false);
  } else if (own && status == platform::ReadFileStatus::Ok && !p.IsSound()) {
    // The damaged file is kept beside under a name of its own; the new one keeps the keys of
    // its sound lines. One that cannot be moved is left as it is and read as it is.
    const std::vector<platform::ProfileEntry> sound = platform::SoundProfileEntries(m_profilePath);
    std::string moveWhy;
    const std::string aside = platform::MoveAside(m_profilePath, "damaged", &moveWhy);
    if (aside.empty()) {
      MessageBox("The profile file " + m_profilePath +
                     " is damaged.\nIt is left as it is (it cannot be moved aside: " + moveWhy + ").",
                 "Warning", platform::Buttons::Ok, platform::Icon::Warning);
    } else {
      MessageBox("The profile file " + m_profilePath + " is damaged.\nIt is kept as " + aside +
                     "; a new one is written with the keys of its sound lines.",
                 "Warning", platform::Buttons::Ok, platform::Icon::Warning);
      bool written = p.CreateUtf16();
      for (const auto& e : sound) written = written && p.WriteString(e.section, e.key, e.value);
      ReportProfileWriteFailure(written);
    }
  } else if (status != platform::ReadFileStatus::Ok && status != platform::ReadFileStatus::Missing) {
    // A folder, fifo or device of that name, or a file without the rights: left as it is,
    // every key at its default, and nothing written to it (said once, here).
    m_profileWriteReported = true;
    MessageBox("The profile file " + m_profilePath + " cannot be read (" + why +
                   "). Window layouts and start-up settings will not be kept.",
               "Warning", platform::Buttons::Ok, platform::Icon::Warning);
  }
  platform::SerialPort::SetPortProfile(m_profilePath);
  m_useOldHelp = 0;
  int version = GetProfileInt("Program", "Version", 0);
  m_versionChanged = version != g_programVersion ? 1 : 0;
  m_toolbarLayoutOutdated = m_versionChanged;
  m_useOldHelp = GetProfileInt("Help", "useOld", -32768) == 1 ? 1 : 0;
  ChooseHelpFile();
}

void CEcApp::ChooseHelpFile() {
  std::string chm = platform::ReplaceExtension(m_programPath, ".chm");
  std::string hlp = platform::ReplaceExtension(m_programPath, ".hlp");
  if (!platform::FileExists(hlp)) m_useOldHelp = 0;
  m_helpFilePath = m_useOldHelp ? hlp : chm;
}

void CEcApp::ReportProfileWriteFailure(bool ok) {
  if (ok || m_profileWriteReported) return;
  m_profileWriteReported = true;
  MessageBox("The profile file " + m_profilePath +
                 " cannot be written. Window layouts and start-up settings will not be kept.",
             "Warning", platform::Buttons::Ok, platform::Icon::Warning);
}

bool CEcApp::WriteProfileString(const std::string& section, const std::optional<std::string>& entry,
                                const std::optional<std::string>& value) {
  bool ok = platform::Profile(m_profilePath).WriteString(section, entry, value);
  ReportProfileWriteFailure(ok);
  return ok;
}

std::string CEcApp::GetProfileString(const std::string& section, const std::string& entry,
                                     const std::optional<std::string>& def) {
  std::string s = platform::Profile(m_profilePath).GetString(section, entry, def.value_or(""));
  // The system's reader fills a buffer of 409,600 characters.
  if (s.size() > 409599) s.resize(409599);
  return s;
}

bool CEcApp::GetProfileBinary(const std::string& section, const std::string& entry, std::vector<unsigned char>& data) {
  std::string s = GetProfileString(section, entry);
  data.clear();
  if (s.empty()) return false;
  data = platform::Profile::DecodeBinary(s);
  return true;
}

bool CEcApp::WriteProfileBinary(const std::string& section, const std::string& entry,
                                const std::vector<unsigned char>& data) {
  return WriteProfileString(section, entry, platform::Profile::EncodeBinary(data));
}

int CEcApp::GetProfileInt(const std::string& section, const std::string& entry, int def) {
  return platform::Profile(m_profilePath).GetInt(section, entry, def);
}

bool CEcApp::WriteProfileInt(const std::string& section, const std::string& entry, int value) {
  return WriteProfileString(section, entry, platform::Format("%d", value));
}

void CEcApp::ProfileInstrumentModel(int write) {
  if (write) {
    WriteProfileInt("Instrument", "Model", g_model);
    WriteProfileInt("Instrument", "Ext", g_modelExt);
    return;
  }
  m_modelChanged = 1;
  auto readKey = [this](const char* key, int& out) {
    int v = GetProfileInt("Instrument", key, 30359);
    if (v == 30359 && GetProfileInt("Instrument", key, 30360) == 30360) return false;
    out = v;
    return true;
  };
  int model = 0, ext = 0;
  if (!readKey("Model", model) || !readKey("Ext", ext)) return;
  m_modelChanged = (model == g_model && ext == g_modelExt) ? 0 : 1;
}

void CEcApp::ProfileHideWin8Tip(int write) {
  if (write) WriteProfileInt("Startup", "HideWin8PinTip", m_hideWin8Tip);
  else m_hideWin8Tip = GetProfileInt("Startup", "HideWin8PinTip", 0);
}

void CEcApp::ProfileAutoscanDisabled(int write) {
  if (write) WriteProfileInt("Startup", "AutoscanDisabled", m_autoscanDisabled);
  else m_autoscanDisabled = GetProfileInt("Startup", "AutoscanDisabled", 0);
}

void CEcApp::SetAutoscanEnabled(bool enabled) {
  m_autoscanDisabled = enabled ? 0 : 1;
  ProfileAutoscanDisabled(1);
}

void CEcApp::SetStartupMacro(const CCommandLineInfoQEV& info) {
  if (info.m_fileName.empty() && info.m_hasMacro) m_startupMacroPath = info.m_macroPath;
  m_macroBesideFile = !info.m_fileName.empty() && info.m_hasMacro;
  m_macroBesideFilePath = m_macroBesideFile ? info.m_macroPath : std::string();
  m_fileBesideMacro = m_macroBesideFile ? info.m_fileName : std::string();
}

CEcDoc* CEcApp::GetActiveEcDoc() const { return dynamic_cast<CEcDoc*>(ActiveDocument()); }

void CEcApp::RunStartupMacro() {
  if (m_macroBesideFile) {
    // The user asked for both: say why the macro does not run. Without a display nobody can
    // close the program, which ends as a macro that did not finish ends.
    platform::MessageBox("The macro " + m_macroBesideFilePath +
                             " is not run: a macro named on the command line runs only when no data file is named "
                             "there.\nThe data file " +
                             m_fileBesideMacro + " is opened without it.",
                         "Macro");
    if (platform::host().IsHeadless() && !QuitRequested()) Quit(kExitMacroUnfinished);
    return;
  }
  CEcDoc* doc = GetActiveEcDoc();
  if (!doc || m_startupMacroPath.empty()) return;
  doc->RunMacroFile(m_startupMacroPath);
  // Without a display nobody can close the program: a macro that ended without
  // "forcequit" (an error, a refused check, its last line) ends it with a failure code.
  if (QuitRequested() || !platform::host().IsHeadless()) return;
  CEcDoc* after = GetActiveEcDoc();
  const int code = after && after->m_macro.failures ? kExitMacroFailed : kExitMacroUnfinished;
  platform::MessageBox(code == kExitMacroFailed
                           ? platform::Format("A step of the macro failed (see above): the program ends with exit code %d.", code)
                           : platform::Format("The macro did not reach \"forcequit\": the program ends with exit code %d.", code),
                       "Macro");
  Quit(code);
}

void CEcApp::OnAppAbout() {
  CAboutDlg dlg;
  dlg.DoModal();
}

void CEcApp::OnHelpOldHelp() {
  m_useOldHelp = m_useOldHelp ? 0 : 1;
  std::string hlp = platform::ReplaceExtension(m_programPath, ".hlp");
  if (m_useOldHelp && !platform::FileExists(hlp))
    MessageBox(hlp, "Error: File Not Found");
  ChooseHelpFile();
}

void CEcApp::WinHelp(uint32_t data, uint32_t command) {
  if (MainFrame()) MainFrame()->WinHelp(data, command);
}

void CEcApp::OnFileOpen() {
  platform::FileDialogSpec spec;
  spec.title = "Open";
  spec.initialDir = g_lastDataDir;
  spec.multiSelect = true;
  spec.pathMustExist = true;
  spec.overwritePrompt = true;
  spec.filters = {{"QEV binary data files (*.bin)", "*.bin"},
                  {"Text files (*.txt)", "*.txt"},
                  {"Excel Comma Separated Values (*.csv)", "*.csv"},
                  {"All Files (*.*)", "*"}};
  spec.filterIndex = 1;
  if (!platform::host().OpenFileDialog(spec)) return;
  // The next data file dialog starts in the folder chosen here.
  if (!spec.chosen.empty() && spec.chosen.front().find('/') != std::string::npos)
    g_lastDataDir = platform::DirName(spec.chosen.front());
  static const char* const kDefaultExt[] = {"", ".bin", ".txt", ".csv", ""};
  for (std::string path : spec.chosen) {
    if (!platform::FileExists(path)) {
      int i = spec.filterIndex;
      const char* ext = (i >= 1 && i <= 4) ? kDefaultExt[i] : "";
      path += *ext ? ext : ".bin";
    }
    OpenDocumentFile(path);
  }
}

// ---------------------------------------------------------------- recent files

namespace {
constexpr const char* kRecentSection = "Recent File List";

// A recent file's menu text: its number as the access key, then the path ("&" shown as
// itself); a long path keeps its first folder and its file name.
std::string RecentCaption(int number, const std::string& path) {
  std::string shown = path;
  if (shown.size() > 60) {
    const std::size_t first = shown.find('/', 1), last = shown.rfind('/');
    if (first != std::string::npos && last != std::string::npos && first < last)
      shown = shown.substr(0, first) + "/..." + shown.substr(last);
  }
  std::string caption = "&" + std::to_string(number) + " ";
  for (char c : shown) caption += c == '&' ? std::string("&&") : std::string(1, c);
  return caption;
}

// The menu with the recent files numbered above the File popup's Exit, a separator after them.
platform::MenuDef WithRecentFiles(platform::MenuDef menu, const std::vector<std::string>& files) {
  if (files.empty()) return menu;
  for (platform::MenuItem& top : menu.items) {
    auto& items = top.popup;
    auto exitItem = std::find_if(items.begin(), items.end(), [](const auto& it) { return it.id == ID_APP_EXIT; });
    if (exitItem == items.end()) continue;
    std::vector<platform::MenuItem> entries;
    for (std::size_t k = 0; k < files.size(); ++k)
      entries.push_back({RecentCaption(static_cast<int>(k) + 1, files[k]), ID_FILE_MRU_FILE1 + static_cast<int>(k), {}});
    entries.push_back({});
    items.insert(exitItem, entries.begin(), entries.end());
    break;
  }
  return menu;
}
}  // namespace

void CEcApp::ShowRecentFiles() {
  SetMenus(WithRecentFiles(FrameMenu(), m_recentFiles), WithRecentFiles(DocumentMenu(), m_recentFiles));
}

void CEcApp::AddToRecentFileList(const std::string& path) {
  if (path.empty()) return;
  m_recentFiles.erase(std::remove(m_recentFiles.begin(), m_recentFiles.end(), path), m_recentFiles.end());
  m_recentFiles.insert(m_recentFiles.begin(), path);
  if (m_recentFiles.size() > kRecentFiles) m_recentFiles.resize(kRecentFiles);
  ShowRecentFiles();
}

void CEcApp::LoadRecentFileList() {
  m_recentFiles.clear();
  for (int k = 1; k <= kRecentFiles; ++k) {
    const std::string path = GetProfileString(kRecentSection, platform::Format("File%d", k));
    if (!path.empty() && std::find(m_recentFiles.begin(), m_recentFiles.end(), path) == m_recentFiles.end())
      m_recentFiles.push_back(path);
  }
  m_recentFilesRead = m_recentFiles;
  ShowRecentFiles();
}

void CEcApp::SaveRecentFileList() {
  if (m_recentFiles == m_recentFilesRead) return;  // the profile holds them already
  m_recentFilesRead = m_recentFiles;
  WriteProfileString(kRecentSection, std::nullopt, std::nullopt);
  for (std::size_t k = 0; k < m_recentFiles.size(); ++k)
    WriteProfileString(kRecentSection, platform::Format("File%zu", k + 1), m_recentFiles[k]);
}

void CEcApp::OnOpenRecentFile(int id) {
  const std::size_t k = static_cast<std::size_t>(id - ID_FILE_MRU_FILE1);
  if (k >= m_recentFiles.size()) return;
  const std::string path = m_recentFiles[k];
  if (!platform::FileExists(path)) {
    m_recentFiles.erase(m_recentFiles.begin() + static_cast<std::ptrdiff_t>(k));
    ShowRecentFiles();
    MessageBox("Can not open file for read.\n" + path + "\nThe file is no longer there: it is taken off the list of recent files.",
               "Error");
    return;
  }
  OpenDocumentFile(path);
}

// ---------------------------------------------------------------- debug output

namespace {
bool g_debugConsole = false;
std::string g_debugLogPath;
}  // namespace

void OpenDebugConsole(int width, int height, const std::string& logPath) {
  (void)width;
  (void)height;
  // The console is the program's standard error.
  g_debugConsole = true;
  if (!logPath.empty()) {
    g_debugLogPath = logPath;
    if (FILE* f = std::fopen(logPath.c_str(), "w")) std::fclose(f);
  }
}

int DebugPrintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string line = platform::FormatV(fmt, ap);
  va_end(ap);
  // One line holds 300 characters with its terminator.
  if (line.size() > 299) line.resize(299);
  if (g_debugConsole) std::fputs(line.c_str(), stderr);
  if (!g_debugLogPath.empty()) {
    if (FILE* f = std::fopen(g_debugLogPath.c_str(), "a")) {
      std::fputs(line.c_str(), f);
      std::fclose(f);
    }
  }
  return static_cast<int>(line.size());
}
