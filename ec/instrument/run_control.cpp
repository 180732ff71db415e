// Run control: stop, pause and abort on a level, through the run-control flags.
#include <cmath>

#include "base/techname.h"
#include "instrument/run.h"
#include "instrument/runflags.h"
#include "instrument/wire.h"
#include "platform/draw.h"
#include "platform/serial.h"
#include "platform/ui.h"

namespace {
const std::string kBlank30(30, ' ');
}

std::int32_t CRun::CheckStop(platform::DrawContext* dc) {
  // Called at every point. While the instrument's bytes wait in the port's buffer the window
  // gets its look at the rate of the waits (LookWhenDue); once the program has caught up with
  // the instrument (a wait follows anyway), at every point, so that a Stop is seen here, between
  // two points, rather than inside the next point's reading.
  LookWhenDue(dc, nullptr, platform::ThePort().Buffered() == 0);
  if (m_runControl.stopRequested) {
    SendStop(static_cast<std::uint32_t>(m_stopDelayMs));
    return 1;
  }
  if (m_runControl.pauseRequested) return PauseRun(dc);
  return 0;
}

std::int32_t CRun::PauseRun(platform::DrawContext* dc) {
  auto blank = [&] {
    WriteStatusAt(dc, 8000, m_statusY1, kBlank30);  // in the status line, whichever pane is selected
  };
  std::uint32_t t0 = platform::TickCount();
  m_port.WriteByte(wire::kPauseByte);
  WaitPumping(100);
  for (;;) {
    std::uint32_t t1 = platform::TickCount();
    PumpMessages();
    if (m_technique == kTechCv && m_runControl.reverseScanRequested) {
      m_runControl.pauseRequested = 0;
      blank();
      return 0;
    }
    if (!m_runControl.pauseRequested) {
      m_port.WriteByte(wire::kResumeByte);
      WaitPumping(100);
      m_startTick += static_cast<std::int32_t>(t1 - t0);
      blank();
      return 0;
    }
    if (m_runControl.stopRequested) {
      m_port.WriteByte(wire::kStopByte);
      blank();
      WaitPumping(100);
      m_abortState = 1;
      return 1;
    }
    // Resume, Stop and Reverse Scan come as the window's events: the pause sleeps until one comes.
    platform::WaitForEvents(-1, kIdleLookMs);
  }
}

std::int32_t CRun::CheckAbortLevel(float value) {
  bool abort = false;
  switch (m_abortMode) {
    case kAbortOnOverflow: abort = m_overflow != 0; break;
    case kAbortCurrentAbove: abort = std::fabs(value) >= m_abortLevel1; break;
    case kAbortCurrentBelow: abort = std::fabs(value) <= m_abortLevel2; break;
    case kAbortChargeAbove: abort = std::fabs(m_charge) >= m_abortLevel3; break;
    case kAbortChangeBelow: {
      const int t = m_technique;
      bool timed = t == kTechCa || t == kTechIt || t == kTechCp || t == kTechImpt || t == kTechDpa || t == kTechTpa ||
                   t == kTechDdpa || t == kTechIpad;
      // The newest stored point against the one a window earlier.
      const std::int32_t last = StoredPoints() - 1;
      if (!timed || last < 1 || !m_x || !m_y || last >= m_maxPoints) break;
      float dt = m_x[1] - m_x[0];
      if (!(dt > 0.0f)) break;  // no time step yet: no window can be formed
      double nd = static_cast<double>(m_abortLevel5 / dt) + 1;
      if (!(nd <= last)) break;
      int n = static_cast<int>(nd);
      abort = std::fabs(m_y[last] - m_y[last - n]) <= m_abortLevel4;
      break;
    }
    default: break;
  }
  if (!abort) return 0;
  SendStop(static_cast<std::uint32_t>(m_stopDelayMs));
  if (g_macroRunning) return 1;
  static const char* kText[6] = {"",
                                 "Current overflow. Abort experiment.",
                                 "Current reached the high limit level. Abort experiment.",
                                 "Current reached the low limit level. Abort experiment.",
                                 "Charge reached the protection level. Abort experiment.",
                                 "signal change rate reached the minimum level. Abort experiment."};
  RaiseRunNotice(kText[m_abortMode], "Information");  // said at the run's end
  return 1;
}
