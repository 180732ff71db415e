// The sample timer and the averaging count: a period or a sampling time in the
// instrument's words (10 ns ticks of a 16-bit timer with a prescaler; a power of
// two of converter samples).
#include <cmath>
#include <cstdint>

#include "instrument/run.h"

void RunRegisters::SetSampleTimer(float seconds) {
  float ticks = static_cast<float>(seconds * 1e8 + 0.001);
  std::uint32_t mode, count;
  if (!(ticks >= 1.0f)) ticks = 1.0f;  // below one tick no reload word exists
  if (ticks < 65536.0f) {
    mode = 0, count = static_cast<std::uint32_t>(ticks);
  } else if (ticks < 786432.0f) {
    mode = 1, count = static_cast<std::uint32_t>(ticks / 12);
  } else {
    std::uint64_t whole = static_cast<std::uint64_t>(ticks);
    std::uint64_t n = static_cast<std::uint64_t>(ticks / 65536) + 1;
    mode = 2;
    if (n >= 65536) {
      float t12 = ticks / 12;
      n = static_cast<std::uint64_t>(t12 / 65536) + 1;
      whole = static_cast<std::uint64_t>(t12);
      mode = 3;
    }
    count = static_cast<std::uint32_t>(whole / n);
    m_wTimerDivider = static_cast<std::int32_t>(n);
  }
  if (count < 1) count = 1;
  if (count > 65535) count = 65535;
  m_wTimerReload = static_cast<std::int32_t>(65536 - count);
  m_wTimerMode = static_cast<std::int32_t>(mode);
}

void RunRegisters::SetAveragingCount(float seconds) {
  float ratio = static_cast<float>(seconds / m_baseSamplePeriod + 1e-4);
  m_avgCount = 1, m_avgShift = 0;
  for (int k = 0; k <= 15; ++k) {
    double p = std::ldexp(1.0, k);
    if (p > ratio) break;
    m_avgCount = static_cast<std::int32_t>(p + 0.001), m_avgShift = k;
  }
}

