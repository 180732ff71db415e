// The runner's construction: defaults that are computed, and the process-wide values of
// the dispatcher.
#include "instrument/run.h"

std::int32_t g_retrieveTag = 105;
std::int32_t g_instrumentIdentified = 0;
std::string g_instrumentId;
std::int32_t g_firmwareVersion = 0;
std::int32_t g_probeCurrentValid = 0, g_substrateCurrentValid = 0;
std::int32_t g_yFreezeDuringRun = 0;
std::int32_t g_macroRunning = 0;

CRun::CRun(RunControl& control) : RunLink(control) {
  m_waitPass = this;
  m_storedPoints = &m_iNN;
  m_eRange = m_voltsPerCount * 32767;
}
