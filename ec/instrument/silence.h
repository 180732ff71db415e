// How long the runner's waiting readers accept the instrument's silence while a
// measurement of known length runs: that length plus the usual allowance (5 s),
// given back when the object goes.
#pragma once
#include <algorithm>
#include <cstdint>

#include "instrument/run_parts.h"

class ReplySilence {
 public:
  ReplySilence(RunLink& r, double seconds) : r_(r), kept_(r.m_replyTimeoutMs) { Allow(seconds); }
  ~ReplySilence() { r_.m_replyTimeoutMs = kept_; }
  ReplySilence(const ReplySilence&) = delete;
  ReplySilence& operator=(const ReplySilence&) = delete;
  void Allow(double seconds) { Allow(r_, seconds); }
  static void Allow(RunLink& r, double seconds) {
    double ms = seconds * 1000.0 + 5000.0;
    if (!(ms < 4.0e9)) ms = 4.0e9;
    r.m_replyTimeoutMs = static_cast<std::uint32_t>(std::max(ms, 5000.0));
  }

 private:
  RunLink& r_;
  std::uint32_t kept_;
};
