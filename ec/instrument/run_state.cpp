// The runner's construction and destruction: defaults that are computed and the
// data buffers, allocated once per run at full capacity.
#include <algorithm>
#include <new>

#include "instrument/run.h"

std::int32_t g_retrieveTag = 105;
std::int32_t g_instrumentIdentified = 0;
std::string g_instrumentId;
std::int32_t g_firmwareVersion = 0;
std::int32_t g_probeCurrentValid = 0, g_substrateCurrentValid = 0;
std::int32_t g_yFreezeDuringRun = 0;
std::int32_t g_macroRunning = 0;

namespace {
// A zeroed block of n floats, or null when it cannot be had.
std::unique_ptr<float[]> Block(std::size_t n) {
  std::unique_ptr<float[]> p(new (std::nothrow) float[n]);
  if (p) std::fill_n(p.get(), n, 0.0f);
  return p;
}
}  // namespace

RunData::RunData() {
  m_maxPoints = std::max(g_maxPoints, 0);
  for (int k = 0; k < 2; ++k) {
    m_hSmall[k] = Block(108);
    m_small[k] = m_hSmall[k].get();
  }
  m_hX = Block(static_cast<std::size_t>(m_maxPoints));
  m_hY = Block(static_cast<std::size_t>(m_maxPoints));
  m_x = m_hX.get();
  m_y = m_hY.get();
  m_hImage = Block(512 * 512);
  m_hImage2 = Block(512 * 512);
  m_image = m_hImage.get();
  m_image2 = m_hImage2.get();
  for (int k = 0; k < 4; ++k) {
    m_hWork[k] = Block(16384);
    m_work[k] = m_hWork[k].get();
  }
}

CRun::CRun(RunControl& control) : m_runControl(control) {
  m_dacGain = static_cast<float>(g_rdeCalibration * 1.02564f);
  m_eRange = m_voltsPerCount * 32767;
}

CRun::~CRun() { CloseTmpFile(); }
