// The settings file and the SECM positioner settings file of the document.
#include <fstream>

#include "app/cfgfile.h"
#include "app/ecdoc.h"
#include "base/settings.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace {
bool g_cfgWriteReported = false;
}

void CEcDoc::ResetGraphColors() {
  ResetGraphColorDefaults();
  for (auto& w : m_colorLineWords) w = 1;
}

void CEcDoc::ResetGraphFonts() { ResetGraphFontDefaults(); }

void CEcDoc::LoadSettings() {
  CfgDocPart part{&m_simSettings, &m_mechanismText, &m_params.simValue, &m_params.qcmReference};
  switch (ReadSettingsFile(m_cfgPath, part)) {
    case CfgReadResult::Ok:
      m_cfgStatusPath = m_cfgPath;
      break;
    case CfgReadResult::Damaged:
      platform::Beep();
      platform::MessageBox("The settings file " + m_cfgPath +
                               " is damaged.\nThe default settings are used; the file is written anew.",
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

namespace {
struct SecmIo {
  std::fstream& f;
  bool loading;
  template <typename T>
  void operator()(T& v) {
    if (loading)
      f.read(reinterpret_cast<char*>(&v), sizeof(T));
    else
      f.write(reinterpret_cast<const char*>(&v), sizeof(T));
  }
};

bool TransferSecm(std::fstream& f, bool loading) {
  SecmIo io{f, loading};
  std::int32_t version = g_secmCfgVersion, reserved = 0;
  io(version);
  if (loading && (!f || version != g_secmCfgVersion)) return false;
  // Values go through scratch copies, so a short file changes nothing.
  float dist[3] = {g_inchwormDistX, g_inchwormDistY, g_inchwormDistZ};
  float range[3] = {g_piezoRangeX, g_piezoRangeY, g_piezoRangeZ};
  std::int32_t ints[9] = {g_inchwormCalStateX, g_inchwormCalStateY, g_inchwormCalStateZ,
                          g_inchwormCountX,    g_inchwormCountY,    g_inchwormCountZ,
                          g_inchwormClicksX,   g_inchwormClicksY,   g_inchwormClicksZ};
  double pos[6] = {g_secmZeroX, g_secmZeroY, g_secmZeroZ, g_secmX, g_secmY, g_secmZ};
  std::int32_t probe = g_probeStatusOption;
  double reservedD = 0;
  io(reserved);
  for (auto& v : dist) io(v);
  for (auto& v : range) io(v);
  for (auto& v : ints) io(v);
  io(reserved);
  io(reserved);
  for (auto& v : pos) io(v);
  io(probe);
  for (int i = 0; i < 12; ++i) io(reservedD);
  io(reserved);
  if (!f) return false;
  if (loading) {
    g_inchwormDistX = dist[0], g_inchwormDistY = dist[1], g_inchwormDistZ = dist[2];
    g_piezoRangeX = range[0], g_piezoRangeY = range[1], g_piezoRangeZ = range[2];
    g_inchwormCalStateX = ints[0], g_inchwormCalStateY = ints[1], g_inchwormCalStateZ = ints[2];
    g_inchwormCountX = ints[3], g_inchwormCountY = ints[4], g_inchwormCountZ = ints[5];
    g_inchwormClicksX = ints[6], g_inchwormClicksY = ints[7], g_inchwormClicksZ = ints[8];
    g_secmZeroX = pos[0], g_secmZeroY = pos[1], g_secmZeroZ = pos[2];
    g_secmX = pos[3], g_secmY = pos[4], g_secmZ = pos[5];
    g_probeStatusOption = probe;
  }
  return true;
}
}  // namespace

void CEcDoc::LoadSecmSettings() {
  std::fstream f(m_secmCfgPath, std::ios::in | std::ios::binary);
  if (!f) return;
  if (TransferSecm(f, true)) m_secmStatusPath = m_secmCfgPath;
}

void CEcDoc::SaveSecmSettings(std::int32_t flag) {
  const std::string& path = flag == 0 && !m_secmStatusPath.empty() ? m_secmStatusPath : m_secmCfgPath;
  std::fstream f(path, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!f) return;
  if (TransferSecm(f, false)) m_secmStatusPath = m_secmCfgPath;
}
