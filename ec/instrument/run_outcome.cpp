/*
 * Merges the faults reported during a run into one result and words it for the log. The first
 * report fixes the reason and its wait times; later ones can still supply missing advice, flag a
 * data fault or move the cut to an earlier point. The texts are built from that state when asked
 * for, so they reflect the reports made up to then.
 */
#include "instrument/run_outcome.h"

#include <algorithm>

#include "platform/text.h"

void RunOutcome::FailLink(std::string what, std::uint32_t boundMs, std::uint32_t waitedMs, std::string advice) {
  if (!m_failed) {
    m_what = std::move(what);
    m_boundMs = boundMs, m_waitedMs = waitedMs;
  }
  // Filled apart from the reason: a later report can add advice to an earlier fault that had none.
  if (m_advice.empty()) m_advice = std::move(advice);
  m_failed = true;
}

void RunOutcome::FailData(std::string why, std::int64_t firstDoubtful, std::string where, bool seenInData) {
  if (!m_failed) {
    m_what = std::move(why);
    m_boundMs = m_waitedMs = 0;
  }
  // A negative index, kLastStored included, counts as 0 here, so no point would be kept.
  firstDoubtful = std::max<std::int64_t>(firstDoubtful, 0);
  // On a tie the earlier explanation stays; kAllStored never passes, so its `where` is dropped.
  if (firstDoubtful < m_firstDoubtful) {
    m_firstDoubtful = firstDoubtful;
    m_where = std::move(where);
  }
  m_failed = m_dataFault = true;
  m_seenInData = m_seenInData || seenInData;
}

std::string RunOutcome::Reason() const {
  if (m_what.empty()) return m_failed ? "the instrument did not answer" : std::string();
  if (m_boundMs == 0) return m_what;
  return m_what + " within " + std::to_string(m_boundMs) + " ms (waited " + std::to_string(m_waitedMs) + " ms)";
}

std::string RunOutcome::LogText(std::int32_t stored, std::int32_t kept) const {
  if (!m_failed) return {};
  std::string text = platform::Format("Link failed after %d points: %s.", static_cast<int>(stored), Reason().c_str());
  const std::string where = m_where.empty() ? std::string() : " (" + m_where + ")";
  if (kept >= stored) {
    // What ended the run: the link (a silence, a failed port) or a fault seen in the data after them.
    if (stored > 0)
      text += platform::Format(m_dataFault ? " The %d points read before the fault are kept."
                                           : " The %d points read before the link failed are kept.",
                               static_cast<int>(stored));
  } else if (kept == 0) {
    // Tested before the single-point case, so stored 1, kept 0 lands here.
    text += " No point is kept" + where + ".";
  } else if (kept + 1 == stored) {
    text += platform::Format(" Point %d is not kept", static_cast<int>(stored)) + where +
            platform::Format("; the %d points before it are.", static_cast<int>(kept));
  } else {
    text += platform::Format(" Points %d to %d are not kept", static_cast<int>(kept + 1), static_cast<int>(stored)) +
            where + platform::Format("; the %d points before them are.", static_cast<int>(kept));
  }
  return text;
}
