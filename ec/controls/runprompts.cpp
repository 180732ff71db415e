#include "controls/runprompts.h"

#include "instrument/wire.h"
#include "platform/ui.h"

using platform::ControlKind;
using platform::ControlTemplate;

namespace {

struct PromptRow {
  int id;
  const char* label;
};

struct PromptTable {
  int templateId;
  const char* caption;
  std::vector<PromptRow> rows;
  const char* okCaption;
  const char* cancelCaption;
  bool pause;
};

const PromptTable& Table(int kind) {
  static const PromptTable kTables[3] = {
      {170, "Repetitive Run Prompt",
       {{302, "Next Run Number .............."},
        {303, "Total Run Number ............."},
        {304, "Base Filename ..................."},
        {305, "Time Interval (sec) ............."},
        {306, "Remaining Time (sec) ........"}},
       "&Next Run", "&End Run", true},
      {171, "Run Prompt",
       {{302, "Next Run Number .............."},
        {303, "Total Run Number ............."},
        {304, "Base Filename ..................."},
        {305, "Time Elapsed (sec) ............"}},
       "&Ready", "&End Run", false},
      {330, "Run External Trigger Waiting",
       {{302, "Next Run Number .............."},
        {303, "Total Run Number ............."},
        {304, "Base Filename ..................."},
        {305, "Time Elapsed (sec) ............"}},
       "&Resume", "&End Run", false},
  };
  return kTables[kind - 1];
}

platform::DialogTemplate BuildTemplate(int kind) {
  const PromptTable& t = Table(kind);
  platform::DialogTemplate d;
  d.id = t.templateId;
  d.caption = t.caption;
  int label = -1;
  for (const PromptRow& r : t.rows) {
    d.controls.push_back(platform::Ctl(label--, ControlKind::Static, r.label));
    d.controls.push_back(platform::Ctl(r.id, ControlKind::Edit));
  }
  ControlTemplate ok = platform::Ctl(platform::kIdcOk, ControlKind::Button, t.okCaption);
  ok.defaultButton = true;
  d.controls.push_back(ok);
  d.controls.push_back(platform::Ctl(platform::kIdcCancel, ControlKind::Button, t.cancelCaption));
  if (t.pause) d.controls.push_back(platform::Ctl(CRunPromptBase::kIdPause, ControlKind::Button, "&Pause/Resume"));
  return d;
}

}  // namespace

CRunPromptBase::CRunPromptBase(int kind) : platform::Dialog(BuildTemplate(kind)), kind_(kind) {
  if (Table(kind).pause) On(kIdPause, [this] { OnPauseResume(); });
}

CRunPromptBase::~CRunPromptBase() {
  if (timer_) platform::host().KillTimer(timer_);
}

void CRunPromptBase::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, kIdBase, m_baseName);
  platform::DDX_Text(dx, kIdNext, m_nextRun);
  platform::DDX_Text(dx, kIdTotal, m_total);
  if (kind_ == kCountdown) {
    platform::DDX_Text(dx, kIdTime, m_interval);
    platform::DDX_Text(dx, kIdRemaining, m_remaining);
  } else {
    platform::DDX_Text(dx, kIdTime, m_elapsed);
  }
}

bool CRunPromptBase::OnInitDialog() {
  m_paused = 0;
  m_counted = 0;
  m_baseTick = platform::TickCount();
  m_lastTick = m_baseTick;
  timer_ = platform::host().SetTimer(kTimerMs, [this] {
    if (!Ended()) OnTimer();
  });
  return true;
}

std::int32_t CRunPromptBase::ElapsedSeconds() {
  m_lastTick = platform::TickCount();
  return static_cast<std::int32_t>((m_lastTick - m_baseTick) / 1000u);
}

void CRunPromptBase::OnTimer() {
  if (kind_ != kCountdown) {
    const std::int32_t elapsed = ElapsedSeconds();
    if (elapsed > m_counted) {
      m_counted = elapsed;
      m_elapsed = elapsed;
      SetText(kIdTime, std::to_string(elapsed));
    }
    return;
  }
  if (m_paused) return;
  const std::int32_t elapsed = ElapsedSeconds();
  const std::int32_t delta = elapsed - m_counted;
  if (delta < 1) return;
  // A late tick takes off every whole second that has passed.
  m_remaining -= delta;
  m_counted = elapsed;
  SetText(kIdRemaining, std::to_string(m_remaining));
  if (m_remaining < 1) EndDialog(platform::kIdOk);
}

void CRunPromptBase::OnPauseResume() {
  m_paused = !m_paused;
  if (!m_paused) {
    // The paused time is not taken off the count.
    m_baseTick = platform::TickCount();
    m_counted = 0;
  }
}

void CMrunPrm3::SendLinkCommand(std::int32_t word) {
  m_port.m_model = m_model;
  m_port.m_showErrors = 0;
  if (m_port.CheckLink() != 1) return;
  m_port.WriteByte(static_cast<std::uint8_t>(word & 0xFF));
  m_port.WriteByte(static_cast<std::uint8_t>((word >> 8) & 0xFF));
  if (word == 101) {
    m_port.WriteByte(0);
    m_port.WriteByte(0);
  }
}

void CMrunPrm3::OnTimer() {
  const std::int32_t b = m_port.ReadByteNoWait();
  if (b == 0) {
    EndDialog(platform::kIdOk);
    return;
  }
  CRunPromptBase::OnTimer();
}

void CMrunPrm3::OnOK() {
  m_port.WriteByte(wire::kStopByte);
  CRunPromptBase::OnOK();
}
