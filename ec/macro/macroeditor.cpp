/*
 * Fills the macro dialog and moves its text between the edit control, macro files and the checker.
 * Saving and running both take the text from the control through EditText, so they work on the
 * same length-limited text. Running here means no more than checking the macro, setting m_run and
 * ending the dialog. m_folder is handed to the checker before a check and taken back after it.
 */
#include "macro/macroeditor.h"

#include "macro/macrofile.h"
#include "macro/macroline.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace {

// Place in dialog units: x, y, width, height.
platform::Rect R(int x, int y, int w, int h) { return platform::Rect{x, y, x + w, y + h}; }

platform::DialogTemplate Template164() {
  using platform::ControlKind;
  platform::DialogTemplate t;
  t.id = 164;
  t.caption = "Macro Command";
  t.size = {423, 313};
  t.controls.push_back({-1, ControlKind::Static, "Macro Command &Editor:", R(7, 7, 79, 8)});
  platform::ControlTemplate edit{CMacroEditor::kTextId, ControlKind::MultiEdit, "", R(7, 23, 332, 279)};
  // This is 262144, one more than the 262143 characters EditText keeps.
  edit.maxChars = static_cast<int>(macro::kMaxText + 1);
  t.controls.push_back(edit);
  platform::ControlTemplate ok{platform::kIdcOk, ControlKind::Button, "OK", R(366, 22, 50, 14)};
  ok.defaultButton = true;
  t.controls.push_back(ok);
  t.controls.push_back({platform::kIdcCancel, ControlKind::Button, "Cancel", R(366, 38, 50, 14)});
  t.controls.push_back({platform::kIdcHelp, ControlKind::Button, "&Help", R(366, 54, 50, 14)});
  t.controls.push_back({CMacroEditor::kReadId, ControlKind::Button, "&Read", R(366, 70, 50, 14)});
  t.controls.push_back({CMacroEditor::kSaveId, ControlKind::Button, "&Save", R(366, 86, 50, 14)});
  t.controls.push_back({CMacroEditor::kRunId, ControlKind::Button, "Run &Macro", R(366, 102, 50, 14)});
  return t;
}

// The order counts: SaveMacroFile takes filter index 2, counted from 1, for the text filter.
std::vector<platform::FileFilter> MacroFilters() {
  return {{"Macro Files (*.mcr) ", "*.mcr"}, {"Text Files (*.txt)", "*.txt"}};
}

// Extension of the file name part of a path; empty when it has none.
std::string ExtensionOf(const std::string& path) {
  // The folders go first, so that a dot in one of them is not taken for the extension: "a.b/run"
  // has none.
  const std::string base = platform::BaseName(path);
  const auto dot = base.rfind('.');
  return dot == std::string::npos ? std::string() : base.substr(dot + 1);
}

std::string EditText(const platform::Dialog& d) {
  std::string t = d.GetText(CMacroEditor::kTextId);
  if (t.size() > macro::kMaxText) t.resize(macro::kMaxText);
  return t;
}

}  // namespace

CMacroEditor::CMacroEditor() : platform::Dialog(Template164()) {
  On(kReadId, [this] { OnReadFile(); });
  On(kSaveId, [this] { SaveMacroFile(); });
  On(kRunId, [this] { OnRunMacro(); });
  On(platform::kIdcHelp, [] {
    if (s_showHelpContext) s_showHelpContext(kHelpContext);
  });
}

platform::Hook<void(std::uint32_t)> CMacroEditor::s_showHelpContext{"CMacroEditor::s_showHelpContext"};

bool CMacroEditor::OnInitDialog() { return true; }

void CMacroEditor::DoDataExchange(platform::DataExchange& dx) { platform::DDX_Text(dx, kTextId, m_text); }

void CMacroEditor::OnReadFile() {
  platform::FileDialogSpec spec;
  spec.filters = MacroFilters();
  spec.fileMustExist = true;
  spec.initialDir = m_folder;
  if (!platform::host().OpenFileDialog(spec) || spec.chosen.empty()) return;
  const std::string path = spec.chosen.front();
  const std::string ext = ExtensionOf(path);
  // The extension is settled before the read because it picks the format: with "mcr" a leading
  // byte count is looked for, with "txt" all bytes are text.
  if (!macro::IsMacroExtension(ext)) {
    m_checker.ShowMacroError(CMacroChecker::kMsgNotMacroFile);
    return;
  }
  ReadMacroFile(path, ext, true);
}

void CMacroEditor::ReadMacroFile(const std::string& path, const std::string& ext, bool toWindow) {
  std::string text;
  std::string why;
  // The text goes to a local string first, so a refused file leaves the control and m_text as they
  // were.
  if (!macro::ReadMacroFile(path, ext, text, &why)) {
    platform::MessageBox(why, "Error");
    return;
  }
  if (toWindow) SetText(kTextId, text);
  else m_text = text;
}

void CMacroEditor::SaveMacroFile() {
  const std::string text = EditText(*this);
  m_checker.m_text = text;
  platform::FileDialogSpec spec;
  spec.filters = MacroFilters();
  spec.overwritePrompt = true;
  spec.initialDir = m_folder;
  if (!platform::host().SaveFileDialog(spec)) return;
  std::string path = spec.chosen.empty() ? spec.fileName : spec.chosen.front();
  if (path.empty()) return;
  std::string ext = ExtensionOf(path);
  if (ext.empty()) {
    // A name typed as "scan" becomes "scan.txt" under the second filter and "scan.mcr" otherwise.
    ext = spec.filterIndex == 2 ? "txt" : "mcr";
    path += "." + ext;
    // The dialog's replace question saw the name without the extension.
    if (platform::FileExists(path)) {
      m_checker.ShowMacroError(CMacroChecker::kMsgMacroFileExists);
      return;
    }
  }
  if (!macro::IsMacroExtension(ext)) {
    m_checker.ShowMacroError(CMacroChecker::kMsgMacroExtension);
    return;
  }
  if (!macro::WriteMacroFile(path, platform::EqualsNoCase(ext, "mcr"), text))
    platform::MessageBox("Can not open file for write.", "Error");
}

void CMacroEditor::OnRunMacro() {
  m_checker.m_text = EditText(*this);
  m_checker.m_folder = m_folder;
  m_checker.m_baseDir = platform::ProgramDir();
  const bool passed = m_checker.CheckMacro() != 0;
  // Taken back even after a failed check, so a "folder" line that was reached also sets where the
  // next Read and Save dialogs open.
  m_folder = m_checker.m_folder;
  if (!passed) return;
  // The flag has to stand before OnOK ends the dialog. It is withdrawn below when the dialog stays
  // open, so that a later Cancel does not leave a run requested.
  m_run = 1;
  OnOK();
  if (!Ended()) m_run = 0;
}
