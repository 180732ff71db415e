// The settings file and the SECM positioner settings file of the document.
#include <cstdio>

#include "app/ecdoc.h"
#include "base/settings.h"
#include "platform/folderlock.h"
#include "platform/keepfile.h"
#include "platform/paths.h"
#include "platform/readfile.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace {
bool g_cfgWriteReported = false;
// A settings file found but not readable (a folder, fifo or device of its name, no rights):
// it is left as it is, so no save goes to it.
std::string g_cfgLeftAlone;

// The version word of a settings file (bytes 4-7; 0 when it has none).
std::int32_t VersionWord(const std::string& path) {
  std::FILE* in = platform::OpenRegularFileStream(path);
  if (!in) return 0;
  unsigned char bytes[8] = {};
  const bool whole = std::fread(bytes, 1, 8, in) == 8;
  std::fclose(in);
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(bytes[4 + k]) << (8 * k);
  return whole ? static_cast<std::int32_t>(v) : 0;
}
}

void CEcDoc::ResetGraphColors() {
  ResetGraphColorDefaults();
  for (auto& w : m_colorLineWords) w = 1;
}

void CEcDoc::ResetGraphFonts() { ResetGraphFontDefaults(); }

void CEcDoc::LoadSettings() {
  CfgDocPart part{&m_simSettings, &m_mechanismText, &m_params.simValue, &m_params.qcmReference};
  std::string why;
  const CfgReadResult result = ReadSettingsFile(m_cfgPath, part, &why);
  switch (result) {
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
    case CfgReadResult::OtherVersion: {
      // Another running program's settings file is left as it is (this program said so at its start).
      if (!platform::OwnsFolder(platform::DirName(m_cfgPath))) {
        g_cfgLeftAlone = m_cfgPath;
        break;
      }
      // Never written over: the file is kept aside under a name of its own, and the defaults
      // are written in its place; where it cannot be moved it is left as it is, unwritten.
      const bool damaged = result == CfgReadResult::Damaged;
      const std::int32_t version = damaged ? 0 : VersionWord(m_cfgPath);
      std::string moveWhy;
      const std::string aside = platform::MoveAside(
          m_cfgPath, damaged ? std::string("damaged") : "version " + std::to_string(version), &moveWhy);
      const std::string what = "The settings file " + m_cfgPath + (damaged ? " is damaged" : " cannot be used") +
                               (why.empty() ? "" : " (" + why + ")") + ".\nThe default settings are used; ";
      platform::Beep();
      if (aside.empty()) {
        g_cfgLeftAlone = m_cfgPath;
        platform::MessageBox(what + "it is left as it is and not written (it cannot be moved aside: " + moveWhy + ").",
                             "Warning", platform::Buttons::Ok, platform::Icon::Warning);
        break;
      }
      platform::MessageBox(what + "it is kept as " + aside + "; a new one is written.", "Warning",
                           platform::Buttons::Ok, platform::Icon::Warning);
      SaveSettings(1);
      break;
    }
    case CfgReadResult::Missing: break;  // the defaults stand; the next write makes the file
  }
}

void CEcDoc::SaveSettings(std::int32_t flag) {
  const std::string& path = flag == 0 && !m_cfgStatusPath.empty() ? m_cfgStatusPath : m_cfgPath;
  if (path == g_cfgLeftAlone || !platform::OwnsFolder(platform::DirName(path))) return;
  CfgDocPart part{&m_simSettings, &m_mechanismText, &m_params.simValue, &m_params.qcmReference};
  std::string notKept;
  if (WriteSettingsFile(path, part, &notKept)) {
    m_cfgStatusPath = m_cfgPath;
    // Said once per process: the settings are written again at every settings dialog.
    static std::string s_said;
    if (!notKept.empty() && notKept != s_said) {
      s_said = notKept;
      platform::MessageBox(notKept, "Warning", platform::Buttons::Ok, platform::Icon::Warning);
    }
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
