// The settings file and the SECM positioner settings file of the document.
#include "app/ecdoc.h"
#include "base/settings.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace {
bool g_cfgWriteReported = false;
// A settings file found but not readable (a folder, fifo or device of its name, no rights):
// it is left as it is, so no save goes to it.
std::string g_cfgLeftAlone;
}

void CEcDoc::ResetGraphColors() {
  ResetGraphColorDefaults();
  for (auto& w : m_colorLineWords) w = 1;
}

void CEcDoc::ResetGraphFonts() { ResetGraphFontDefaults(); }

void CEcDoc::LoadSettings() {
  CfgDocPart part{&m_simSettings, &m_mechanismText, &m_params.simValue, &m_params.qcmReference};
  std::string why;
  switch (ReadSettingsFile(m_cfgPath, part, &why)) {
    case CfgReadResult::Ok:
      m_cfgStatusPath = m_cfgPath;
      break;
    case CfgReadResult::Unreadable:
      if (g_cfgLeftAlone == m_cfgPath) break;  // said by the first document
      g_cfgLeftAlone = m_cfgPath;
      platform::MessageBox("The settings file " + m_cfgPath + " cannot be read (" + why +
                               ").\nThe default settings are used; the file is not written.",
                           "Warning", platform::Buttons::Ok, platform::Icon::Warning);
      break;
    case CfgReadResult::Damaged:
      platform::Beep();
      platform::MessageBox("The settings file " + m_cfgPath + " is damaged" + (why.empty() ? "" : " (" + why + ")") +
                               ".\nThe default settings are used; the file is written anew.",
                           "Warning", platform::Buttons::Ok, platform::Icon::Warning);
      SaveSettings(1);
      break;
    case CfgReadResult::Missing:
    case CfgReadResult::OtherVersion:
      break;  // the defaults stand; the next write replaces the file
  }
}

void CEcDoc::SaveSettings(std::int32_t flag) {
  const std::string& path = flag == 0 && !m_cfgStatusPath.empty() ? m_cfgStatusPath : m_cfgPath;
  if (path == g_cfgLeftAlone) return;
  CfgDocPart part{&m_simSettings, &m_mechanismText, &m_params.simValue, &m_params.qcmReference};
  if (WriteSettingsFile(path, part)) {
    m_cfgStatusPath = m_cfgPath;
    return;
  }
  if (!g_cfgWriteReported) {  // once per process: the program folder is not writable
    g_cfgWriteReported = true;
    platform::MessageBox("Can not write the settings file " + path + ".", "Warning", platform::Buttons::Ok,
                         platform::Icon::Warning);
  }
}

void CEcDoc::LoadSecmSettings() {
  if (ReadSecmSettingsFile(m_secmCfgPath)) m_secmStatusPath = m_secmCfgPath;
}

void CEcDoc::SaveSecmSettings(std::int32_t flag) {
  const std::string& path = flag == 0 && !m_secmStatusPath.empty() ? m_secmStatusPath : m_secmCfgPath;
  if (WriteSecmSettingsFile(path)) m_secmStatusPath = m_secmCfgPath;
}
