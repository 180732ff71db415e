// Fuzz target of the circuit file reader: whatever it takes must then reduce, route,
// simulate, fit and edit without harm. With QEV_FUZZ_SEED_DIR set and that folder empty, it
// first writes a few circuit files there.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "circuitsim/impsim.h"
#include "platform/headless/headless_host.h"

namespace {

void WriteSeeds(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_empty(dir, ec)) return;
  using namespace circuit;
  for (int shape = 0; shape < 3; ++shape) {
    CImpSimEngine e;
    const int a = e.PlaceElement(kResistor, 1000, 5000);
    const int b = e.PlaceElement(shape == 0 ? kCapacitor : kConstantPhase, 3000, 6000);
    const int c = e.PlaceElement(shape == 2 ? kFiniteDiffusion : kWarburg, 3000, 4000);
    e.Connect(1, -a);
    e.Connect(a, -b);
    e.Connect(a, -c);
    e.Connect(b, -2);
    e.Connect(c, shape == 1 ? -b : -2);
    e.m_filePath = dir + "/seed" + std::to_string(shape) + ".imp";
    e.SaveImpFile();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::HeadlessHost* host = [] {
    auto* h = new platform::HeadlessHost;
    h->fakeClock = true;
    platform::SetHost(h);
    if (const char* dir = std::getenv("QEV_FUZZ_SEED_DIR")) WriteSeeds(dir);
    return h;
  }();
  static CImpSimEngine* e = new CImpSimEngine;
  host->boxes.clear();
  host->beeps.clear();
  e->ResetCircuit();
  if (!e->LoadImpBytes(data, size)) return 0;
  e->MarkShortedElements();
  e->SetFrequencyRange(0.1f, 1e4f, 5);
  if (e->Simulate()) {
    e->StoreSpectrum(1);
    e->SetMeasuredSpectrum(e->m_curveF, e->m_curveRe, e->m_curveIm, e->m_pointCount);
    if (e->PrepareFitData()) e->EstimateFromSpectrum();
  }
  for (int l = 1; l <= e->LinkCount(); ++l) e->RouteLink(l);
  e->PurgeLinks();
  if (e->LastElement() >= 3) e->DeleteElement(3);
  e->ReduceNetwork();
  return 0;
}
