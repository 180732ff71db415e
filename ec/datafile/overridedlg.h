// File dialogs with an "Override" box, with which the user says whether a command's
// result is to replace the present data, and the channel assignment dialog.
// The dialogs change nothing themselves: the command copies its choice in before
// running one and reads it back after OK.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/ui.h"

// The open-file dialog plus the "Override" box below the file chooser.
class COverrideFileDialog {
 public:
  virtual ~COverrideFileDialog() = default;
  // Runs the dialog; kIdOk when a file was chosen (m_override then holds the box's
  // final state), kIdCancel otherwise (m_override untouched).
  int DoModal();
  std::string GetPathName() const { return m_ofn.chosen.empty() ? std::string() : m_ofn.chosen.front(); }
  const std::vector<std::string>& GetPathNames() const { return m_ofn.chosen; }

  // Title, initial folder and filters: the caller fills them in before DoModal.
  platform::FileDialogSpec m_ofn;
  std::int32_t m_override = 0;  // 1 = the box is checked

 protected:
  COverrideFileDialog() = default;
};

// Single file; the file must exist.
class CCmdlgck : public COverrideFileDialog {
 public:
  CCmdlgck();
};

// The earlier series' background file chooser: an existing "*.bin" file, the box starting clear.
// No command uses it (Background Subtraction takes CCmdlgck).
class CBkgndSub : public COverrideFileDialog {
 public:
  CBkgndSub();
};

// Several files at once.
class CCmdlgck2 : public COverrideFileDialog {
 public:
  CCmdlgck2();
};

// Background Subtraction's choice of the background data file: starts in lastDataDir
// with the box showing overrideData. On OK stores the box back into overrideData, moves
// lastDataDir to the chosen file's folder and returns the path; a cancel changes nothing
// and returns "". The command then replaces the present data only when overrideData is set.
std::string ChooseBackgroundFile(std::int32_t& overrideData, std::string& lastDataDir);

// "Data File Channel Assignment": eight channel radio buttons.
class CChan : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 804;
  static constexpr int kChannel1 = 201;  // radio ids 201..208
  static constexpr int kChannels = 8;
  CChan();
  void DoDataExchange(platform::DataExchange& dx) override;

  std::int32_t m_channel = 0;  // 0 = "Channel 1" ... 7 = "Channel 8"
};
