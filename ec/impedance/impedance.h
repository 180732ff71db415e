// Impedance measurement: the loops of A.C. impedance (single-frequency, FT and
// galvanostatic modes), impedance - time and impedance - potential, and the
// arithmetic they share. RegisterImpedanceLoops enters them into the runner's
// loop table.
#pragma once
#include <cstdint>

class CRun;
namespace platform {
class DrawContext;
}

// Enters the impedance loops into CRun's loop table (the program does it at start-up).
void RegisterImpedanceLoops();

namespace imp {

// A.C. impedance (technique 14) by its measurement mode; impedance - time and
// impedance - potential (17, 28).
void RunImpedance(CRun& r, platform::DrawContext* dc);
void RunImpedanceSingleFreq(CRun& r, platform::DrawContext* dc);
void RunImpedanceFt(CRun& r, platform::DrawContext* dc);
void RunImpedanceGalvanostatic(CRun& r, platform::DrawContext* dc);
void RunImpedanceTrend(CRun& r, platform::DrawContext* dc);

// One impedance point. ok is false where the current phasor is zero (or a value is
// not finite): such a point has no impedance.
struct Impedance {
  float re = 0, im = 0;
  float mag = 0;
  float phase = 0;  // phase(E) - phase(I) in degrees, -180 .. 180
  bool ok = false;
};
// Z = E / I from the current and potential phasors; reversed: the phases of an
// aliased line come out with their order reversed.
Impedance FromPhasors(float ir, float ii, float er, float ei, bool reversed);
// Z = K / (P + iQ) from the in-phase and quadrature components of the current.
Impedance FromQuarters(float p, float q, float k);
// The displayed (negated) phase of Z in degrees: -90 at Z' = 0.
float DisplayedPhase(float zr, float zi);

// Grid frequency i (0 .. N - 1) of band b (0 = 100 kHz - 1 MHz ... 10) with N points per decade.
float GridFrequency(int band, int i, int perDecade);
// The sensitivity index from an impedance estimate: ln(Z) / ln(10) + c truncated, one
// less above 0.15 V amplitude, held to 0 .. highest, to cap when cap > 0 and to the
// index applied when the band stepped down. The estimate must be positive and finite.
std::int32_t SensitivityFromEstimate(float estimate, float c, float amplitude, std::int32_t highest,
                                     std::int32_t cap, bool down, std::int32_t applied);

}  // namespace imp
