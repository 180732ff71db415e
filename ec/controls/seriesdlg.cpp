#include "controls/seriesdlg.h"

#include "instrument/instlink.h"
#include "platform/ui.h"

using platform::ControlKind;
using platform::Ctl;

void SplitSeriesPath(const std::string& chosen, std::string& baseName, std::string& folder) {
  const auto slash = chosen.rfind('/');
  const auto dot = chosen.find('.', slash == std::string::npos ? 0 : slash + 1);
  baseName = dot != std::string::npos && dot > 0 ? chosen.substr(0, dot) : chosen;
  const auto cut = baseName.rfind('/');
  if (cut != std::string::npos && cut > 0) folder = baseName.substr(0, cut);
}

namespace {

bool BrowseBaseName(std::string& baseName, std::string& folder) {
  platform::FileDialogSpec spec;
  spec.initialDir = folder;
  spec.filters = {{"Data Files (*.bin) ", "*.bin"}};
  if (!platform::host().SaveFileDialog(spec)) return false;
  const std::string path = spec.chosen.empty() ? spec.fileName : spec.chosen.front();
  if (path.empty()) return false;
  SplitSeriesPath(path, baseName, folder);
  return true;
}

platform::DialogTemplate RepeatTemplate(bool withTrigger) {
  platform::DialogTemplate t;
  t.id = withTrigger ? 172 : 818;
  t.caption = "Repetitive Runs";
  auto& c = t.controls;
  c.push_back(Ctl(-1, ControlKind::Static, "&Number of Runs ................................."));
  c.push_back(Ctl(CMrun::kIdRuns, ControlKind::Edit));
  c.push_back(Ctl(-2, ControlKind::Static, "&Time Interval Between Runs (sec) ....."));
  c.push_back(Ctl(CMrun::kIdInterval, ControlKind::Edit));
  c.push_back(Ctl(-3, ControlKind::Group, "Prompt Before Each Run"));
  c.push_back(Ctl(201, ControlKind::Radio, "None", 0, true));
  c.push_back(Ctl(202, ControlKind::Radio, "Manual"));
  if (withTrigger) c.push_back(Ctl(203, ControlKind::Radio, "External Trigger"));
  c.push_back(Ctl(CMrun::kIdAveraging, ControlKind::Check, "&Data Averaging When Done"));
  c.push_back(Ctl(-4, ControlKind::Static, "&Base Filename ..."));
  c.push_back(Ctl(CMrun::kIdBase, ControlKind::Edit));
  c.push_back(Ctl(CMrun::kIdBrowse, ControlKind::Button, "&Browse"));
  c.push_back(Ctl(-5, ControlKind::Group, "Result Report File"));
  c.push_back(Ctl(CMrun::kIdReport, ControlKind::Check, "Enable"));
  c.push_back(Ctl(-6, ControlKind::Static, "Data Type:"));
  c.push_back(Ctl(CMrun::kIdDataType, ControlKind::Combo));
  c.push_back(Ctl(-7, ControlKind::Static, "Peak Shape:"));
  c.push_back(Ctl(CMrun::kIdPeakShape, ControlKind::Combo));
  c.push_back(Ctl(CMrun::kIdRepetitiveRun, ControlKind::Button, "Repetitive Run"));
  platform::AddOkCancel(c);
  return t;
}

// Check box ids of channels 1-64.
const std::vector<int>& ChannelIds() {
  static const std::vector<int> ids = [] {
    std::vector<int> v = {450, 452, 453, 454, 1206, 1207, 1208, 1209, 1210, 455};
    for (int id = 1266; id <= 1271; ++id) v.push_back(id);
    const int first[6] = {1211, 1212, 1213, 1214, 1215, 1216};
    const int second[6] = {456, 457, 458, 459, 460, 461};
    for (int b = 0; b < 6; ++b) {
      v.push_back(first[b]);
      v.push_back(second[b]);
      for (int k = 0; k < 6; ++k) v.push_back(1272 + 6 * b + k);
    }
    return v;
  }();
  return ids;
}

platform::DialogTemplate MultiplexTemplate() {
  platform::DialogTemplate t;
  t.id = 514;
  t.caption = "Multiplexer";
  auto& c = t.controls;
  c.push_back(Ctl(-1, ControlKind::Group, "Channel Selection"));
  for (int ch = 1; ch <= 64; ++ch) c.push_back(Ctl(ChannelIds()[ch - 1], ControlKind::Check, std::to_string(ch)));
  c.push_back(Ctl(-2, ControlKind::Group, "Prompt Before Each Run"));
  c.push_back(Ctl(201, ControlKind::Radio, "None", 0, true));
  c.push_back(Ctl(202, ControlKind::Radio, "Manual"));
  c.push_back(Ctl(203, ControlKind::Radio, "External Trigger"));
  c.push_back(Ctl(-3, ControlKind::Static, "&Base Filename ..."));
  c.push_back(Ctl(CMplexer::kIdBase, ControlKind::Edit, {}, 128));
  c.push_back(Ctl(CMplexer::kIdBrowse, ControlKind::Button, "&Browse"));
  c.push_back(Ctl(-4, ControlKind::Group, "Counter /Reference"));
  c.push_back(Ctl(204, ControlKind::Radio, "Individual", 0, true));
  c.push_back(Ctl(205, ControlKind::Radio, "Common"));
  c.push_back(Ctl(CMplexer::kIdSetCounterRef, ControlKind::Button, "S&et"));
  c.push_back(Ctl(-5, ControlKind::Group, "Immediate Channel Set"));
  c.push_back(Ctl(-6, ControlKind::Static, "Channel:"));
  c.push_back(Ctl(CMplexer::kIdChannel, ControlKind::Edit));
  c.push_back(Ctl(CMplexer::kIdSetChannel, ControlKind::Button, "&Set"));
  c.push_back(Ctl(CMplexer::kIdRunMultiplexer, ControlKind::Button, "Run Multiplexer"));
  platform::AddOkCancel(c);
  return t;
}

}  // namespace

// ---- Repetitive Runs ----

CMrun::CMrun(bool withTrigger) : platform::Dialog(RepeatTemplate(withTrigger)) {
  On(kIdBrowse, [this] { OnBrowse(); });
  On(kIdRepetitiveRun, [this] { OnRepetitiveRun(); });
}

bool CMrun::OnInitDialog() {
  ResetContent(kIdPeakShape);
  for (const char* s : {"Default", "Gausian", "Diffusive", "Sygmoidal"}) AddString(kIdPeakShape, s);
  ResetContent(kIdDataType);
  for (const char* s : {"Original", "Semi-derivative", "derivative"}) AddString(kIdDataType, s);
  SetSel(kIdPeakShape, m_peakShape);
  SetSel(kIdDataType, m_dataType);
  CheckRadio(kIdPromptNone, m_promptMode);
  return true;
}

void CMrun::DoDataExchange(platform::DataExchange& dx) {
  using platform::FieldBinding;
  using K = FieldBinding::Kind;
  const std::vector<FieldBinding> fields = {
      {kIdAveraging, K::Check, &m_averaging},
      {kIdBase, K::Text, &m_baseName},
      {kIdRuns, K::Int, &m_runs, 1, 999999, true},
      {kIdPromptNone, K::Radio, &m_promptMode},
      {kIdReport, K::Check, &m_reportEnable},
      {kIdDataType, K::ComboIndex, &m_dataType},
      {kIdPeakShape, K::ComboIndex, &m_peakShape},
      {kIdInterval, K::Int, &m_interval},
  };
  platform::ExchangeFields(dx, fields);
}

void CMrun::OnBrowse() {
  UpdateData(true);  // a refused field does not stop the Browse
  if (BrowseBaseName(m_baseName, m_folder)) UpdateData(false);
}

void CMrun::OnRepetitiveRun() {
  m_seriesRequested = 1;
  OnOK();
}

// ---- Multiplexer ----

CMplexer::CMplexer() : platform::Dialog(MultiplexTemplate()) {
  On(kIdBrowse, [this] { OnBrowse(); });
  On(kIdSetCounterRef, [this] { OnSetCounterReference(); });
  On(kIdSetChannel, [this] { OnSetChannel(); });
  On(kIdRunMultiplexer, [this] { OnRunMultiplexer(); });
}

int CMplexer::ChannelControl(int channel) { return ChannelIds()[channel - 1]; }

bool CMplexer::OnInitDialog() {
  for (int ch = 1; ch <= 64; ++ch) SetCheck(ChannelControl(ch), m_selection[ch - 1] ? 1 : 0);
  CheckRadio(kIdPromptNone, m_promptMode);
  return true;
}

void CMplexer::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Radio(dx, kIdPromptNone, m_promptMode);
  platform::DDX_Text(dx, kIdBase, m_baseName, 128);
  platform::DDX_Text(dx, kIdChannel, m_channel);
  platform::DDV_MinMaxInt(dx, kIdChannel, m_channel, 1, 64);
  platform::DDX_Radio(dx, kIdIndividual, m_counterReference);
}

void CMplexer::OnOK() {
  if (!UpdateData(true)) return;
  for (int ch = 1; ch <= 64; ++ch) m_selection[ch - 1] = GetCheck(ChannelControl(ch)) ? 1 : 0;
  EndDialog(platform::kIdOk);
}

void CMplexer::OnBrowse() {
  UpdateData(true);
  if (BrowseBaseName(m_baseName, m_folder)) UpdateData(false);
}

void CMplexer::OnSetCounterReference() {
  UpdateData(true);
  SendMultiplexerCommand(108);
  if (m_linkAnswered && m_reply == 0) ShowMultiplexerError(1);
}

void CMplexer::OnSetChannel() {
  if (!UpdateData(true)) return;  // the range prompt has named 1-64
  if (m_channel < 1 || m_channel > 64) return;
  const int c = m_channel - 1;
  m_channelWord = (c + 1) * 256 + (7 - c % 8) * 16 + c / 8;
  SendMultiplexerCommand(109);
  if (m_linkAnswered && m_reply == 0) ShowMultiplexerError(1);
}

void CMplexer::OnRunMultiplexer() {
  OnSetCounterReference();
  m_seriesRequested = 1;
  OnOK();
}

void CMplexer::SendMultiplexerCommand(std::int32_t code) {
  DocInstCommand cmd;
  cmd.relay = m_counterReference == 1 ? 1 : 0;
  cmd.channelWord = m_channelWord;
  m_port.m_showErrors = 0;
  SendInstCommand(m_port, m_model, static_cast<std::uint32_t>(code), cmd);
  m_linkAnswered = cmd.linkResult;
  if (!m_linkAnswered) {
    ShowMultiplexerError(0);
    return;
  }
  m_reply = cmd.reply;
}

void CMplexer::ShowMultiplexerError(std::int32_t code) {
  platform::Beep();
  platform::MessageBox(code == 0 ? "Link Failed." : "No multiplexer found.", "Error", platform::Buttons::Ok,
                       platform::Icon::Warning);
}
