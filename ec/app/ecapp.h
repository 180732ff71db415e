// The application object: start-up and shutdown, the profile beside the
// program, help file choice, File > Open with multiple selection, the About box,
// the command-line macro and the optional debug log.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/hook.h"
#include "instrument/runflags.h"
#include "platform/profile.h"

class CEcDoc;
class CMainFrame;

// Command ids of the application and frame commands.
enum AppCommand : int {
  ID_FILE_NEW = 57600,
  ID_FILE_OPEN = 57601,
  ID_FILE_CLOSE = 57602,
  ID_FILE_SAVE_AS = 57604,
  ID_FILE_PRINT_SETUP = 57606,
  ID_FILE_PRINT = 57607,
  ID_FILE_PRINT_DIRECT = 57608,  // print without the dialog
  ID_FILE_PRINT_PREVIEW = 57609,
  ID_FILE_MRU_FILE1 = 57616,  // the recent files, newest first
  ID_FILE_MRU_FILE8 = 57623,
  ID_WINDOW_NEW = 57648,
  ID_APP_ABOUT = 57664,
  ID_APP_EXIT = 57665,
  ID_HELP_INDEX = 57667,
  ID_CONTEXT_HELP = 57669,
  ID_HELP = 57670,
  ID_DEFAULT_HELP = 57671,
  ID_HELP_OLDHELP = 32999,
  ID_VIEW_TOOLBAR = 59392,
  ID_VIEW_STATUS_BAR = 59393,
  ID_MENUBAR = 59398,
  ID_WINDOW_MANAGER = 216,
  ID_VIEW_CUSTOMIZE = 33000,
  ID_NEXT_WINDOW = 33038,
  ID_PREV_WINDOW = 33039,
  ID_EDITOR_REQUEST = 60002,
  ID_EXIT_CIRCUIT_EDITOR = 60003,
  ID_SWITCH_TOOLBARS = 32992,
  ID_STOP_RUN = 32795,
  ID_CIRCUIT_EXIT = 32959,
};

// Command line: the framework's file-open and print commands and "runmacro:".
class CCommandLineInfoQEV {
 public:
  enum class Shell { FileNew, FileOpen, FilePrint, Nothing };
  // Parses the parameters (without the program name) as the framework splits them.
  void Parse(const std::vector<std::string>& args);
  void ParseParam(const std::string& param, bool isSwitch, bool isLast);
  Shell m_shellCommand = Shell::FileNew;
  std::string m_fileName;
  int32_t m_hasMacro = 0;
  std::string m_macroPath;
};

// Exit codes of the program: a command-line macro that ended without "forcequit" where
// nobody can close the window, or one of whose steps failed (a run error, a save that
// wrote nothing), ends with a failure code.
enum ExitCode : int { kExitOk = 0, kExitMacroUnfinished = 1, kExitMacroFailed = 2 };

class CEcApp : public platform::App {
 public:
  CEcApp();
  ~CEcApp() override;

  bool InitInstance() override;
  int ExitInstance() override;
  // SIGTERM, SIGHUP or SIGINT came (from the message loop): a run ends as Stop ends it and the
  // program after it; without a run or macro the program ends at once.
  void OnEndSignal(int sig);

  // Commands.
  void OnFileOpen();
  // File > 1 ... 8: opens that recent file; one that is gone leaves the list, with a message.
  void OnOpenRecentFile(int id);
  void OnAppAbout();
  void OnHelpOldHelp();
  void WinHelp(uint32_t data, uint32_t command);

  // Profile (Part of the start-up keys and the framework's state).
  void InitProfile();
  bool WriteProfileString(const std::string& section, const std::optional<std::string>& entry,
                          const std::optional<std::string>& value);
  std::string GetProfileString(const std::string& section, const std::string& entry,
                               const std::optional<std::string>& def = std::nullopt);
  bool GetProfileBinary(const std::string& section, const std::string& entry, std::vector<unsigned char>& data);
  bool WriteProfileBinary(const std::string& section, const std::string& entry, const std::vector<unsigned char>& data);
  int GetProfileInt(const std::string& section, const std::string& entry, int def);
  bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
  void ProfileInstrumentModel(int write);
  void ProfileHideWin8Tip(int write);
  void ProfileAutoscanDisabled(int write);
  const std::string& ProfilePath() const { return m_profilePath; }

  // The most recently used data files (at most kRecentFiles, newest first), shown numbered in
  // the File menu above Exit and kept in the profile ("Recent File List", File1 ... File8).
  static constexpr int kRecentFiles = 8;
  const std::vector<std::string>& RecentFiles() const { return m_recentFiles; }
  // A file opened or saved as data goes to the top of the list.
  void AddToRecentFileList(const std::string& path);
  void LoadRecentFileList();
  void SaveRecentFileList();

  int32_t UseOldHelp() const { return m_useOldHelp; }
  int32_t IsModelChanged() const { return m_modelChanged; }
  int32_t IsVersionChanged() const { return m_versionChanged; }
  int32_t IsToolbarLayoutCurrent() const { return !m_toolbarLayoutOutdated; }
  int32_t IsAutoscanEnabled() const { return !m_autoscanDisabled; }
  void SetAutoscanEnabled(bool enabled);
  void DisableAutoscan() { SetAutoscanEnabled(false); }
  std::string GetTempFilePath() const;
  std::string GetProgramDir() const;
  const std::string& HelpFilePath() const { return m_helpFilePath; }
  void SetStartupMacro(const CCommandLineInfoQEV& info);
  std::string GetStartupMacro() const { return m_startupMacroPath; }
  CEcDoc* GetActiveEcDoc() const;
  void RunStartupMacro();
  // What a program that ended without its clean end left in the folder (a run cut short, saves
  // cut short, empty rescue files): said in one box, and what is no longer needed removed.
  void LookAfterLeftovers();
  CMainFrame* MainFrame() const;
  // The plot view of the document template (installed at start-up with the other hooks).
  static platform::Hook<std::unique_ptr<platform::View>()> s_makeView;

  // The one run control of the program: its documents and frames are handed it, and through the
  // documents the runner and the simulations.
  RunControl m_runControl;
  int32_t m_useOldHelp = 0;
  int32_t m_versionChanged = 1;
  int32_t m_modelChanged = 1;
  int32_t m_hideWin8Tip = 0;
  int32_t m_autoscanDisabled = 0;
  int32_t m_toolbarLayoutOutdated = 1;
  std::string m_programPath;
  std::string m_startupMacroPath;
  // A macro named on the command line beside a data file: not run, and said at start-up.
  bool m_macroBesideFile = false;
  std::string m_macroBesideFilePath, m_fileBesideMacro;

 private:
  void ChooseHelpFile();
  void ReportProfileWriteFailure(bool ok);
  // The File menus with the recent files above Exit.
  void ShowRecentFiles();
  std::vector<std::string> m_recentFiles;
  std::vector<std::string> m_recentFilesRead;  // as the profile holds them
  std::string m_profilePath;
  std::string m_helpFilePath;
  bool m_profileWriteReported = false;
};

CEcApp* TheEcApp();

// Debug output: nothing is shown until OpenDebugConsole is called.
void OpenDebugConsole(int width, int height, const std::string& logPath = {});
int DebugPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
