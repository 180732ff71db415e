/*
 * Runs the prompts that stand between two runs of a series. One base class serves three kinds: the
 * countdown takes seconds off and ends by itself, while the other two count the waiting time up.
 * The trigger prompt also polls the instrument's port on each tick and closes with OK when the
 * trigger byte arrives; the trigger is armed through SendLinkCommand.
 */
#include "controls/runprompts.h"

#include "instrument/wire.h"
#include "platform/ui.h"


namespace {

const PromptDef& Table(int kind) {
  static const PromptDef kTables[3] = {
      {170, "Repetitive Run Prompt",
       {{302, "Next Run Number .............."},
        {303, "Total Run Number ............."},
        {304, "Base Filename ..................."},
        {305, "Time Interval (sec) ............."},
        {306, "Remaining Time (sec) ........"}},
       "&Next Run", "&End Run", true, CRunPromptBase::kTimerMs},
      {171, "Run Prompt",
       {{302, "Next Run Number .............."},
        {303, "Total Run Number ............."},
        {304, "Base Filename ..................."},
        {305, "Time Elapsed (sec) ............"}},
       "&Ready", "&End Run", false, CRunPromptBase::kTimerMs},
      {330, "Run External Trigger Waiting",
       {{302, "Next Run Number .............."},
        {303, "Total Run Number ............."},
        {304, "Base Filename ..................."},
        {305, "Time Elapsed (sec) ............"}},
       "&Resume", "&End Run", false, CRunPromptBase::kTimerMs},
  };
  // Kinds start at 1, so the rows follow the enum order shifted by one; a kind outside 1-3 would
  // read beyond the table.
  return kTables[kind - 1];
}

}  // namespace

CRunPromptBase::CRunPromptBase(int kind) : CTimedPrompt(Table(kind)), kind_(kind) {}

void CRunPromptBase::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, kIdBase, m_baseName);
  platform::DDX_Text(dx, kIdNext, m_nextRun);
  platform::DDX_Text(dx, kIdTotal, m_total);
  if (kind_ == kCountdown) {
    // The same field id shows the fixed interval here and the running elapsed time in the other
    // two kinds.
    platform::DDX_Text(dx, kIdTime, m_interval);
    platform::DDX_Text(dx, kIdRemaining, m_remaining);
  } else {
    platform::DDX_Text(dx, kIdTime, m_elapsed);
  }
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
  if (!m_paused) CountDown(m_remaining, kIdRemaining);
}

void CMrunPrm3::SendLinkCommand(std::int32_t word) {
  m_port.m_model = m_model;
  m_port.m_showErrors = 0;
  if (m_port.CheckLink() != 1) return;
  // The low byte goes first: 101 is sent as 0x65, 0x00. The arm command then needs its zero word
  // count, which makes four bytes in all.
  m_port.WriteByte(static_cast<std::uint8_t>(word & 0xFF));
  m_port.WriteByte(static_cast<std::uint8_t>((word >> 8) & 0xFF));
  if (word == wire::kArmTrigger) {
    m_port.WriteByte(0);
    m_port.WriteByte(0);
  }
}

void CMrunPrm3::OnTimer() {
  // Looked at before the clock, so a trigger closes the prompt without another update of the
  // elapsed time. Any value other than 0 just lets the wait go on.
  const std::int32_t b = m_port.ReadByteNoWait();
  if (b == 0) {
    EndDialog(platform::kIdOk);
    return;
  }
  CRunPromptBase::OnTimer();
}

void CMrunPrm3::OnOK() {
  m_port.WriteStopByte();
  CRunPromptBase::OnOK();
}
