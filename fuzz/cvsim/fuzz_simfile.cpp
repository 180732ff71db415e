// Fuzz target of the simulation file reader and of everything a read mechanism goes
// through: the parser, the constant checks and derivation, the equilibrium and a short
// simulation. With QEV_FUZZ_SEED_DIR set and that folder empty, it first writes the preset
// mechanisms there as simulation files.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cvsim/mechanism.h"
#include "cvsim/simengine.h"
#include "cvsim/simfile.h"
#include "instrument/runflags.h"

namespace {

void WriteSeeds(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_empty(dir, ec)) return;
  for (int p = 1; p < kPresetCount; ++p) {
    CSimMechanism m;
    m.m_silent = true;
    m.m_workingText = PresetText(p);
    m.ParseMechanism();
    m.m_mech.conc[1] = 0.001f;
    for (int r = 1; r <= 5; ++r) m.m_mech.rate[r] = 10.0f * r, m.m_mech.second[r] = 0.1f * r;
    m.m_mech.system = p % 2;
    m.m_sweep.initE = m.m_sweep.highE = 0.3f;
    m.m_sweep.lowE = -0.3f;
    const std::string image = WriteSimImage(m);
    std::ofstream(dir + "/preset" + std::to_string(p) + ".sim", std::ios::binary) << image;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* d = std::getenv("QEV_FUZZ_SEED_DIR")) WriteSeeds(d);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CSimMechanism m;
  m.m_silent = true;
  if (!ReadSimImage(std::string(reinterpret_cast<const char*>(data), size), m)) return 0;
  if (!m.ParseMechanism() || !m.CheckMechanismConstants() || !m.PrepareMechanism()) return 0;
  // A short sweep only: the file may ask for a million segments, and for a first leg from an
  // initial potential far outside the window (20 V at 1 mV is 20000 points).
  const SweepParams& s = m.m_sweep;
  const float span = s.highE - s.lowE;
  const float first = s.polarity != 0.0f ? s.highE - s.initE : s.initE - s.lowE;
  if (!(s.sampleInterval >= 0.001f) || !(span > 0.0f) || span / s.sampleInterval > 300.0f ||
      !(s.sweepSegments <= 3.0f) || std::fabs(first) / s.sampleInterval > 300.0f)
    return 0;
  RunControl control;
  CSimEngine e(control);
  e.SetMechanism(m.m_mech);
  e.SetSweep(s);
  e.Simulate(nullptr);
  return 0;
}
