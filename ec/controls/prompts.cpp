/*
 * Shows a modal prompt while a timed action goes on and keeps its remaining count up to date. A
 * definition table becomes a dialog template; once the dialog is open, a host timer calls the
 * concrete prompt's OnTimer, which works out progress from the tick counter rather than by
 * counting timer calls. When nothing remains, the prompt ends itself with OK. RunTimedAction
 * places such a prompt between the on and off commands sent to the instrument.
 */
#include "controls/prompts.h"

#include <algorithm>
#include <cmath>

#include "instrument/instlink.h"
#include "instrument/runflags.h"
#include "platform/text.h"
#include "platform/ui.h"

using platform::ControlKind;

namespace {

// Labels take falling negative ids (-1, -2, ...), which keeps them apart from the positive ids of
// the edit fields that the ticks write to.
platform::DialogTemplate BuildTemplate(const PromptDef& def) {
  platform::DialogTemplate d;
  d.id = def.templateId;
  d.caption = def.caption;
  int label = -1;
  for (const PromptField& f : def.fields) {
    d.controls.push_back(platform::Ctl(label--, ControlKind::Static, f.label));
    d.controls.push_back(platform::Ctl(f.id, ControlKind::Edit));
  }
  if (def.okCaption) {
    platform::ControlTemplate ok = platform::Ctl(platform::kIdcOk, ControlKind::Button, def.okCaption);
    ok.defaultButton = true;
    d.controls.push_back(ok);
  }
  d.controls.push_back(platform::Ctl(platform::kIdcCancel, ControlKind::Button, def.cancelCaption));
  if (def.pause) d.controls.push_back(platform::Ctl(CTimedPrompt::kIdPause, ControlKind::Button, "&Pause/Resume"));
  return d;
}

// The kind is used directly as the index, so the rows must stay in the order of the enum: cell on,
// delay, purge, stir.
const PromptDef& CountdownDef(CCountdownPrompt::Kind kind) {
  static const PromptDef kDefs[4] = {
      {132, "Cell On Prompt",
       {{349, "Cell On Time (sec) ..........."}, {350, "Remaining Time(sec) ........"}},
       nullptr, "&Cell Off", true, 200},
      {146, "Delay Prompt",
       {{349, "DelayTime (sec) ................"}, {350, "Remaining Time(sec) ........"}},
       nullptr, "&End Delay", true, 200},
      {226, "Purge Prompt",
       {{349, "Purge Time (sec) .............."}, {350, "Remaining Time(sec) ........"}},
       nullptr, "&End Purge", true, 200},
      {248, "Stir Prompt",
       {{349, "Stir Time (sec) ...................."}, {350, "Remaining Time (sec) ........"}},
       nullptr, "&End Stir", true, 200},
  };
  return kDefs[kind];
}

const PromptDef kDropDef{149, "Drop Collection Prompt",
                         {{349, "Drops to be collected ........"}, {350, "Drops Remaining .............."}},
                         nullptr, "&End Collection", true, 100};

const PromptDef kStepDef{247, "Step Prompt",
                         {{349, "Steps .........................."},
                          {350, "Remaining Steps ........"},
                          {353, "Remaining Time (s) ...."}},
                         nullptr, "&Stop", false, 200};

}  // namespace

CTimedPrompt::CTimedPrompt(const PromptDef& def) : platform::Dialog(BuildTemplate(def)), period_(def.periodMs) {
  if (def.pause) On(kIdPause, [this] { OnPauseResume(); });
}

CTimedPrompt::~CTimedPrompt() {
  // The timer's callback holds this, so the timer must not outlive the prompt.
  if (timer_) platform::host().KillTimer(timer_);
}

bool CTimedPrompt::OnInitDialog() {
  m_paused = 0;
  m_counted = 0;
  m_baseTick = platform::TickCount();
  m_lastTick = m_baseTick;
  Start();
  // A stop requested meanwhile (Control > Stop Run, or a test without a display) ends the
  // prompt as its end button does.
  timer_ = platform::host().SetTimer(period_, [this] {
    // A tick that arrives after the end must not act: it could otherwise dispense another drop or
    // end the dialog a second time.
    if (Ended()) return;
    if (m_stopWatch && m_stopWatch->stopRequested) EndDialog(platform::kIdCancel);
    else OnTimer();
  });
  return true;
}

std::int32_t CTimedPrompt::ElapsedSeconds() {
  m_lastTick = platform::TickCount();
  return static_cast<std::int32_t>((m_lastTick - m_baseTick) / 1000u);
}

// For example, with 10 remaining and 3 seconds counted, a tick at 5.2 s gives elapsed 5 and delta
// 2, so 8 remain. A late tick can step past zero, hence the test for less than 1 instead of
// equality.
void CTimedPrompt::CountDown(std::int32_t& remaining, int displayId) {
  const std::int32_t elapsed = ElapsedSeconds();
  const std::int32_t delta = elapsed - m_counted;
  if (delta < 1) return;
  remaining -= delta;
  m_counted = elapsed;
  SetText(displayId, std::to_string(remaining));
  if (remaining < 1) EndDialog(platform::kIdOk);
}

void CTimedPrompt::OnPauseResume() {
  m_paused = !m_paused;
  if (!m_paused) {
    // Base tick and count are reset together. With only the base moved, a prompt paused at 40
    // counted seconds would get a negative delta and stand still for another 40 seconds. The
    // remaining count itself is kept.
    m_baseTick = platform::TickCount();
    m_counted = 0;
  }
}

// ---- Cell on, delay, purge, stir ----

CCountdownPrompt::CCountdownPrompt(Kind kind) : CTimedPrompt(CountdownDef(kind)), kind_(kind) {}

void CCountdownPrompt::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, kIdTotal, m_total);
  if (kind_ != kStir) platform::DDV_MinMaxInt(dx, kIdTotal, m_total, 0, 32767);
  platform::DDX_Text(dx, kIdRemaining, m_remaining);
  if (kind_ != kStir) platform::DDV_MinMaxInt(dx, kIdRemaining, m_remaining, 0, 32767);
}

void CCountdownPrompt::OnTimer() {
  if (!m_paused) CountDown(m_remaining, kIdRemaining);
}

// ---- Drops ----

CDropPrm::CDropPrm() : CTimedPrompt(kDropDef) {}

void CDropPrm::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, kIdTotal, m_total);
  platform::DDX_Text(dx, kIdRemaining, m_remaining);
}

void CDropPrm::OnTimer() {
  if (m_paused) return;
  CInstLink link;
  link.m_model = m_model;
  // An interval under 1 ms would divide by zero: it is held to 1 ms.
  const float ms = std::isfinite(m_interval) ? std::min(m_interval * 1000.0f, 4.0e9f) : 1.0f;
  // A negative interval is raised to 0 before the cast and the line above caps it at 4.0e9,
  // because a float outside the range of uint32 has no defined conversion.
  const std::uint32_t interval = std::max<std::uint32_t>(1u, static_cast<std::uint32_t>(std::max(ms, 0.0f)));
  m_lastTick = platform::TickCount();
  const auto intervals = static_cast<std::int32_t>((m_lastTick - m_baseTick) / interval);
  if (intervals <= m_counted) return;
  // One drop per tick, even when more than one interval has passed since the last.
  link.DispenseDrop();
  --m_remaining;
  // Missed intervals are dropped, not made up. With a 500 ms interval and a count of 1, a tick at
  // 1600 ms finds 3 intervals, dispenses one drop and stores 3; the next drop is due at 2000 ms.
  m_counted = intervals;
  SetText(kIdRemaining, std::to_string(m_remaining));
  if (m_remaining < 1) EndDialog(platform::kIdOk);
}

// ---- Step functions ----

CStepPrm::CStepPrm() : CTimedPrompt(kStepDef) {}

void CStepPrm::DoDataExchange(platform::DataExchange& dx) {
  platform::DDX_Text(dx, kIdDone, m_segments);
  platform::DDX_Text(dx, kIdRemaining, m_remaining);
}

// An odd count has one more T1 than T2. With T1 = 2, T2 = 1 and a duration of 10, five segments
// give 3 * 2 + 10 + 2 * 1 = 18 s, and four give 3 * 4 / 2 + 10 = 16 s.
double CStepPrm::TotalSeconds() const {
  const std::int32_t n = m_segments;
  if (n % 2 == 0) return (static_cast<double>(m_stepTime1) + m_stepTime2) * n / 2 + m_duration;
  return static_cast<double>(n / 2 + 1) * m_stepTime1 + m_duration + static_cast<double>(n / 2) * m_stepTime2;
}

void CStepPrm::Start() {
  m_startTick = platform::TickCount();
  m_remaining = m_segments;
  SetText(kIdDone, "0");
  SetText(kIdRemaining, std::to_string(m_segments));
  SetText(kIdTime, platform::Format("%.1f", TotalSeconds()));
}

void CStepPrm::OnTimer() {
  m_lastTick = platform::TickCount();
  const std::uint32_t elapsed = m_lastTick - m_startTick;
  m_elapsedMs = static_cast<std::int32_t>(std::min<std::uint32_t>(elapsed, 0x7FFFFFFF));
  // Milliseconds into the segments; it stays 0 during the initial duration, so no segment counts
  // as done until that has passed.
  const double x = std::max(0.0, static_cast<double>(elapsed) - static_cast<double>(m_duration) * 1000.0);
  const double period = static_cast<double>(m_stepTime1) * 1000.0 + static_cast<double>(m_stepTime2) * 1000.0;
  std::int64_t done = 0;
  if (period > 0) {
    const double periods = std::floor(std::min(x / period, 4.0e9));
    // Each full period is two segments, and a remainder beyond T1 means one more is done. With T1
    // = 2 s, T2 = 1 s and x = 5500 ms, one period of 3000 is complete and 2500 is left over, so
    // done is 3.
    done = 2 * static_cast<std::int64_t>(periods);
    if (x - periods * period > static_cast<double>(m_stepTime1) * 1000.0) ++done;
  } else {
    done = m_segments;  // no step time: nothing to wait for
  }
  const std::int64_t remaining = static_cast<std::int64_t>(m_segments) - done;
  SetText(kIdTime, platform::Format("%.1f", TotalSeconds() - static_cast<double>(elapsed) / 1000.0));
  if (remaining != m_remaining) {
    // The cap on periods still lets done reach about 8e9, so the difference is held to -1 before
    // it is narrowed to 32 bits.
    m_remaining = static_cast<std::int32_t>(std::max<std::int64_t>(remaining, -1));
    SetText(kIdDone, std::to_string(done));
    SetText(kIdRemaining, std::to_string(m_remaining));
  }
  if (remaining <= 0) EndDialog(platform::kIdOk);
}

// ---- The timed actions ----

int RunTimedAction(const TimedAction& a) {
  if (a.seconds == 0) return 0;
  auto prompt = [&a](CCountdownPrompt& p) {
    p.m_total = p.m_remaining = a.seconds;
    p.m_stopWatch = a.stopWatch;
    return p.DoModal();
  };
  // A delay switches nothing, so it is finished before any link to the instrument is made.
  if (a.kind == TimedAction::Delay) {
    CDelayPrm p;
    return prompt(p);
  }
  CInstLink link;
  link.m_model = a.model;
  link.m_stirLevel = a.stirLevel;
  switch (a.kind) {
    case TimedAction::Purge: {
      CPurgePrm p;
      link.PurgeOn();
      if (a.together) link.StirOn();
      // Tested after all the on-commands and before the prompt, so that no countdown is shown for
      // an action that did not start.
      if (link.m_linkResult != 1) return -1;
      const int r = prompt(p);
      link.PurgeOff();
      if (a.together) link.StirOff();
      return r;
    }
    case TimedAction::Stir: {
      CStirPrm p;
      link.StirOn();
      if (a.together) link.PurgeOn();
      if (link.m_linkResult != 1) return -1;
      const int r = prompt(p);
      link.StirOff();
      if (a.together) link.PurgeOff();
      return r;
    }
    // Only CellOn arrives here, since Delay has returned above. The potential must be set before
    // the cell is switched on with it.
    default: {
      CCleanPrm p;
      link.m_cellOnE = a.potential;
      link.CellOnAtPotential();
      if (link.m_linkResult != 1) return -1;
      const int r = prompt(p);
      link.CellOff();
      return r;
    }
  }
}
