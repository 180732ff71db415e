// How a run's link ended: good, or failed with the reason and the first stored point whose
// data are in doubt. Every reader and loop that finds a fault reports it here (through
// RunLink's FailLink / FailData...); the run's end alone turns it into the points kept, the
// message and the run's result.
#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

class RunOutcome {
 public:
  // No stored point is in doubt: the fault lies after them.
  static constexpr std::int64_t kAllStored = std::numeric_limits<std::int64_t>::max();
  // The point stored last may hold bytes of the fault (a value that came in part after it):
  // resolved to that point when the fault is reported.
  static constexpr std::int64_t kLastStored = -1;

  // A new run: good.
  void Reset() { *this = RunOutcome(); }

  // The link failed (silence past a wait, a failed port, a refused command); what: what was
  // awaited or what failed, with the wait's bound and how long it lasted (0: no wait).
  void FailLink(std::string what, std::uint32_t boundMs, std::uint32_t waitedMs, std::string advice = {});
  // Bytes of the instrument's data were lost or garbled: points from firstDoubtful on
  // (0-based) are not kept; `where` says how the place was found ("" when it was not).
  // seenInData: the fault shows in the values themselves (false: a value that came in part,
  // the instrument falling silent inside it).
  void FailData(std::string why, std::int64_t firstDoubtful, std::string where = {}, bool seenInData = true);
  // A fault in the data that cannot be placed: no point of the run is kept.
  void FailDataUnplaced(std::string why) { FailData(std::move(why), 0, kUnplaced); }
  // A failed run keeps no point from firstNotKept on (0-based) either: points whose values were
  // still to be settled by what the failure cut off. The reason stays; `where` says why they go.
  void KeepBefore(std::int64_t firstNotKept, std::string where);
  // The silence that ended the run is the line's death: no link check follows it.
  void MarkLineDead() { m_lineDead = true; }

  bool Failed() const { return m_failed; }
  bool LineDead() const { return m_lineDead; }
  // Bytes of the data were lost or garbled (not only a wait that ran out).
  bool DataFault() const { return m_dataFault; }
  // A value read was one the instrument cannot send (a loss or a garble shows in the data).
  bool SeenInData() const { return m_seenInData; }
  std::int64_t FirstDoubtful() const { return m_firstDoubtful; }
  // How many of `stored` points are kept.
  std::int32_t PointsKept(std::int32_t stored) const {
    return m_firstDoubtful < stored ? static_cast<std::int32_t>(m_firstDoubtful < 0 ? 0 : m_firstDoubtful) : stored;
  }
  // The first fault reported: what was waited for (with its bound) or what was seen.
  std::string Reason() const;
  const std::string& What() const { return m_what; }
  const std::string& Advice() const { return m_advice; }
  std::uint32_t BoundMs() const { return m_boundMs; }
  std::uint32_t WaitedMs() const { return m_waitedMs; }
  // The log line of a failed run that stored `stored` points and keeps `kept`:
  // "Link failed after 120 points: <reason>. Points 88 to 120 are not kept (<where>)."
  std::string LogText(std::int32_t stored, std::int32_t kept) const;

  static constexpr const char* kUnplaced = "the place of the fault cannot be found";

 private:
  bool m_failed = false, m_lineDead = false, m_dataFault = false, m_seenInData = false;
  std::string m_what, m_advice, m_where;
  std::uint32_t m_boundMs = 0, m_waitedMs = 0;
  std::int64_t m_firstDoubtful = kAllStored;
};
