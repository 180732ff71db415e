// File dialogs with an "Override" box and the channel assignment dialog.
#include "datafile/overridedlg.h"

#include "platform/paths.h"

namespace {
constexpr const char* kOverrideCaption = "Override";
}  // namespace

int COverrideFileDialog::DoModal() {
  m_ofn.checkBoxes = {{kOverrideCaption, m_override != 0}};
  m_ofn.chosen.clear();
  if (!platform::host().OpenFileDialog(m_ofn) || m_ofn.chosen.empty()) return platform::kIdCancel;
  if (!m_ofn.checkBoxes.empty()) m_override = m_ofn.checkBoxes.front().second ? 1 : 0;
  return platform::kIdOk;
}

CCmdlgck::CCmdlgck() {
  m_ofn.fileName = "*.bin";
  m_ofn.overwritePrompt = true;
  // The chosen file is read at once: a name that does not exist is no answer.
  m_ofn.fileMustExist = true;
}

CBkgndSub::CBkgndSub() {
  m_ofn.filters = {{"Data Files (*.bin) ", "*.bin"}};
  m_ofn.fileMustExist = true;
  m_override = 0;
}

CCmdlgck2::CCmdlgck2() {
  m_ofn.filters = {{"*.bin", "*.bin"}};
  m_ofn.multiSelect = true;
  m_ofn.fileMustExist = true;
}

std::string ChooseBackgroundFile(std::int32_t& overrideData, std::string& lastDataDir) {
  CCmdlgck dlg;
  dlg.m_override = overrideData;
  dlg.m_ofn.initialDir = lastDataDir;
  dlg.m_ofn.filters = {{"Data Files (*.bin)", "*.bin"}};
  dlg.m_ofn.title = "Background Subtraction";
  if (dlg.DoModal() != platform::kIdOk) return {};
  overrideData = dlg.m_override;
  const std::string path = dlg.GetPathName();
  lastDataDir = platform::DirName(path);
  return path;
}

namespace {
platform::DialogTemplate ChanTemplate() {
  using platform::ControlKind;
  using platform::Ctl;
  platform::DialogTemplate t;
  t.id = CChan::kTemplateId;
  t.caption = "Data File Channel Assignment";
  t.controls.push_back(Ctl(0, ControlKind::Group, "Channel"));
  for (int k = 0; k < CChan::kChannels; ++k)
    t.controls.push_back(Ctl(CChan::kChannel1 + k, ControlKind::Radio, "Channel " + std::to_string(k + 1), 0, k == 0));
  platform::AddOkCancel(t.controls, true);
  return t;
}
}  // namespace

CChan::CChan() : platform::Dialog(ChanTemplate()) {}

void CChan::DoDataExchange(platform::DataExchange& dx) {
  // A channel outside the eight shows as "Channel 1"; OK with no button checked keeps
  // the channel shown. A cancelled dialog leaves m_channel as it was.
  const std::int32_t shown = (m_channel >= 0 && m_channel < kChannels) ? m_channel : 0;
  int channel = shown;
  platform::ExchangeFields(dx, {{kChannel1, platform::FieldBinding::Kind::Radio, &channel}});
  if (dx.save) m_channel = channel >= 0 ? channel : shown;
}
