// How long the runner's waiting readers accept the instrument's silence while a
// measurement runs: the instrument's next reading (or record) is due within a known
// time of its last, and a silence of that time plus the usual allowance (5 s) ends the
// run as a failed link that says so. Given back when the object goes.
#pragma once
#include <algorithm>
#include <cstdint>

#include "instrument/run_parts.h"

class ReplySilence {
 public:
  // The allowance after the next reading was due.
  static constexpr double kAllowanceMs = 5000.0;
  ReplySilence(RunLink& r, double seconds) : r_(r), kept_(r.m_replyTimeoutMs), keptDue_(r.m_readingDueMs) {
    Allow(seconds);
  }
  ~ReplySilence() { r_.m_replyTimeoutMs = kept_, r_.m_readingDueMs = keptDue_; }
  ReplySilence(const ReplySilence&) = delete;
  ReplySilence& operator=(const ReplySilence&) = delete;
  void Allow(double seconds) { Allow(r_, seconds); }
  // The next reading is due within `seconds` of the last byte.
  static void Allow(RunLink& r, double seconds) {
    double due = seconds * 1000.0;
    if (!(due > 0)) due = 0;
    if (due > 3.9e9) due = 3.9e9;
    r.m_readingDueMs = static_cast<std::uint32_t>(due);
    r.m_replyTimeoutMs = static_cast<std::uint32_t>(due + kAllowanceMs);
  }

 private:
  RunLink& r_;
  std::uint32_t kept_, keptDue_;
};
