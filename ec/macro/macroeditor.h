// "Macro Command" (dialog 164): edits, reads, saves, checks and starts a macro.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "macro/macrocheck.h"
#include "platform/dialog.h"

class CMacroEditor : public platform::Dialog {
 public:
  static constexpr int kTextId = 308;
  static constexpr int kReadId = 309;
  static constexpr int kSaveId = 310;
  static constexpr int kRunId = 312;
  // The dialog's help topic: the framework's numbering of dialog topics (0x20000 + template).
  static constexpr std::uint32_t kHelpContext = 0x20000 + 164;
  // Opens a help topic (installed by the application); without it Help does nothing.
  static std::function<void(std::uint32_t)> s_showHelpContext;

  CMacroEditor();
  bool OnInitDialog() override;
  void DoDataExchange(platform::DataExchange& dx) override;

  void OnReadFile();
  // Reads path into the edit control (toWindow) or into m_text.
  void ReadMacroFile(const std::string& path, const std::string& ext, bool toWindow);
  void SaveMacroFile();
  void OnRunMacro();

  std::string m_text;          // the macro text (edit control 308)
  std::string m_folder;        // the checker's macro folder and the Save dialog's folder
  std::int32_t m_run = 0;      // set when Run Macro's check passed
  CMacroChecker m_checker;     // keeps its file-override flag for the life of the dialog
};
