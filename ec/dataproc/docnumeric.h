// Numeric helpers behind the document's operations around runs and
// processing: scan-rate limits, step ranges, the per-technique smoothing of the
// present data and a working-curve solver. They take plain values and arrays
// so the document only gathers its fields and calls them.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

struct IndexRange {
  std::int32_t start = 0, end = 0;
  bool operator==(const IndexRange&) const = default;
};

// Scan rate of sweep techniques (0, 1) limited to 1e-6 .. 10000 V/s; others unchanged.
float ClampScanRate(std::int32_t technique, float scanRate);

// Index range of steps first..last of equal-length steps, each end capped at pointCount.
IndexRange StepRange(std::int32_t first, std::int32_t last, std::int32_t pointsPerStep, std::int32_t pointCount);

// What the smoothing of the present data needs to know of the document.
struct SmoothLayout {
  std::int32_t technique = 0;
  std::int32_t pointCount = 0;        // points per curve or block (n)
  std::int32_t secondBlockPoints = 0; // technique 39
  std::int32_t pointsPerStep = 0;     // techniques 4, 5
  std::int32_t displayEnd = 0;        // end of the displayed range
  bool secondChannel = false;
  bool scanReversed = false;
  float segmentCount = 0.0f;          // also the step count of techniques 4, 5
  std::int32_t stepEnds[12] = {};     // technique 27
  float stepTable[3] = {};            // technique 31: second, fourth and sixth step-table entries
  // Index range of sweep segment s (the document's segment selection).
  std::function<IndexRange(std::int32_t segment)> segmentRange;
};

// The ranges smoothed for a technique, in order; a range listed twice is
// smoothed twice in succession.
std::vector<IndexRange> SmoothRanges(const SmoothLayout& layout);

struct SmoothSettings {
  std::int32_t technique = 0;
  std::int32_t mode = 0;          // 0 least squares, 1 Fourier
  std::int32_t points = 7;        // least-squares window
  float cutoff = 30.0f;           // Fourier cut-off, 1/s or 1/V
  float sampleInterval = 0.001f;
  float scanRate = 0.1f;
};

// Smooths data[0..count) over the given ranges with one engine sized for
// count points and writes the result to processed[0..count). data and
// processed may be the same array. Ranges reaching past count are skipped.
// False when the engine's memory cannot be had (processed is then untouched).
bool SmoothDataArray(const SmoothSettings& settings, const std::vector<IndexRange>& ranges, const float* data,
                     float* processed, std::int32_t count);

// The abscissa (0 to 16) at which one of two empirical working curves takes |r|.
float InvertWorkingCurve(float r);

// Real roots x of A/x + B e^(-C/x) = D. roots and residuals hold three values each: roots
// found are stored in order (the others stay 0), residuals stay 1e-38 unless a root was
// accepted at a larger |f|. Returns how the equation was taken: 0 B equal to D, 1 A and B
// zero, 2 A and C zero, 3 A zero with D/B not positive (no roots in these four); 11 A zero,
// 12 B zero, 13 C zero (one root each); 20 the general case, up to three roots.
int SolveReciprocalExp(double a, double b, double c, double d, double roots[3], double residuals[3]);

// Proposes up to five baseline exclusion ranges (pairs of abscissae) around
// the peaks of y over [0, n). Returns 1 when ranges could be determined, else 0
// (ranges and lastProposal then untouched). lastProposal is the process-wide
// record of the previous proposal (ten values, initially zero); on 1 it is
// replaced, and `changed` tells whether the new values differ from it, in
// which case the document copies `ranges` into its exclusion ranges.
int AutoBaselineRanges(const float* x, const float* y, std::int32_t n, float sampleInterval,
                       float lastProposal[10], float ranges[10], bool& changed);
