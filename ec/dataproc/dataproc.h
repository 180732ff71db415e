// CDataProc: the numerical engine. It holds its own copy of one data set
// (m_x, m_y) or reads the caller's (ViewData), three work arrays and its
// settings, and never touches the document. A caller builds one per command, copies data in, sets the settings
// an operation reads, calls the operation on a half-open index range
// [start, end) and reads the results back.
//
// The arrays are sized once, at construction, for the number of points the
// caller uses (rounded up to a power of two so the transforms fit), never for
// the program's maximum data length. Ranges outside the arrays are refused.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/memory.h"

// Largest data length of the program; also the bound of any engine array.
constexpr std::int32_t kDataProcMaxPoints = 16777216;

// Peak shapes of the peak search and the manual results (m_peakShape; files keep the number).
enum PeakShape : std::int32_t { kPeakGaussian = 0, kPeakDiffusive = 1, kPeakSigmoidal = 2 };

class CDataProc {
 public:
  // points: the highest index + 1 that the caller will use in m_x, m_y and the
  // work arrays. Clamped to 2 .. kDataProcMaxPoints. The arrays start zeroed.
  explicit CDataProc(std::int32_t points);
  ~CDataProc();
  CDataProc(const CDataProc&) = delete;
  CDataProc& operator=(const CDataProc&) = delete;

  // False when the arrays could not be allocated; every operation then does nothing.
  bool Ok() const { return m_capacity > 0; }
  // True once an operation needed more memory than could be had (it then left its range alone).
  bool AllocationFailed() const { return m_allocFailed || !Ok(); }
  // Number of usable entries in m_x, m_y and the work arrays.
  std::int32_t Capacity() const { return m_capacity; }
  // Points m_x and m_y at the caller's arrays of `points` entries (at most Capacity() are
  // used) in place of the engine's own until OwnData(), so that a long data set is read where
  // it lies instead of being copied in. Ranges beyond `points` are then refused. Operations
  // that write m_x or m_y would write the caller's arrays: the caller runs only readers
  // (the peak searches, LinearRegression).
  void ViewData(float* x, float* y, std::int32_t points);
  void OwnData();
  // Grows every array to hold at least `points` entries, keeping their contents.
  // False when that cannot be had (the arrays stay as they were).
  bool Reserve(std::int64_t points);
  // The arrays of the last engines are kept for the next one, so that a command on a long
  // data set does not map fresh memory page by page each time; this frees them.
  static void ReleaseArrayPool();

  // --- least-squares convolution ---
  void LeastSquaresFilter(std::int32_t start, std::int32_t end);
  void BuildWeightTable(int m, int n, int s);
  static float ConvolutionWeight(int i, int t, int m, int n, int s);
  static float GramPoly(int i, int m, int k, int s);
  static float GenFact(int a, int b);
  void SmoothRange(std::int32_t start, std::int32_t end);
  void SmoothEnds(std::int32_t start, std::int32_t end);
  // Weight (t, j) of the table, t and j from -24 to 24.
  float Weight(int t, int j) const { return m_weights[(t + 24) * 49 + (j + 24)]; }

  // --- Fourier domain ---
  void Fft(std::int32_t n);
  // The same transform of real values in m_workA (m_workB is not read): the full spectrum.
  void RealFft(std::int32_t n);
  void Smooth(std::int32_t start, std::int32_t end);
  void FourierSmooth(std::int32_t start, std::int32_t end);
  void RemoveLineFrequency(std::int32_t start, std::int32_t end);
  void FftBandPass(std::int32_t n, std::int32_t k);
  void FourierSpectrum(std::int32_t start, std::int32_t end);
  // Resamples the range to factor times as many points (from start on); false when it cannot:
  // a range shorter than kDetrendMinPoints, a factor that is not a power of two, or no memory.
  bool FftInterpolate(std::int32_t start, std::int32_t end, std::int32_t factor);
  // Shortest range that the Fourier operations detrend (8 points averaged at each end); they
  // leave shorter ranges alone.
  static constexpr std::int32_t kDetrendMinPoints = 16;

  // --- derivatives, integrals, arithmetic ---
  void Derivative(std::int32_t start, std::int32_t end);
  void Integrate(std::int32_t start, std::int32_t end);
  void SemiDerivOrInteg(std::int32_t start, std::int32_t end);
  void SemiIntegrate(std::int32_t start, std::int32_t end);
  void FftSemiDerivOrInteg(std::int32_t start, std::int32_t end);
  // The arithmetic of Math Operation on y, in the order of the dialog's options.
  enum MathOp : int {
    kMathAdd = 0, kMathSubtract = 1, kMathMultiply = 2, kMathDivide = 3, kMathExp = 4, kMathLog = 5,
    kMathSquare = 6, kMathSqrt = 7, kMathReciprocal = 8,
  };
  void MathOperation(int op);

  // --- peak search ---
  // The searches smooth the range as LeastSquaresFilter would, but keep in m_workA only the
  // points their walks read (SmoothedSlope gives any other); m_workB is not written.
  void SearchPeaks(std::int32_t start, std::int32_t end);
  void SearchDerivativePeaks(std::int32_t start, std::int32_t end);
  // The smoothed first derivative (per point, not per unit of x) that the last search worked
  // with at point i of its range, to the bit what LeastSquaresFilter gives there.
  float SmoothedSlope(std::int32_t i);
  std::int32_t FindLeftBase(std::int32_t from, std::int32_t limit, bool rising);
  std::int32_t FindRightBase(std::int32_t from, std::int32_t limit, bool rising);
  void MeasurePeak();
  void MeasureDiffusivePeak();
  void MeasureWave();

  // --- regression and polynomial fits ---
  void LinearRegression(std::int32_t start, std::int32_t end);
  void PolyFit(std::int32_t count, int order);
  void BestExactPolyFit();
  void EvaluatePoly(const double* c);
  // 1-based square matrices and vectors of 31 entries a side (index 0 unused).
  using Matrix = double[31][31];
  double RelativeResidual(const double* c) const;
  static void SolveExactPoly(int order, const double* X, const double* Y, double* C);
  static void InvertMatrix(int n, Matrix& a, Matrix& ainv);
  static void GaussJordan(int n, Matrix& a);
  static void MatrixTimesVector(int n, const Matrix& a, const double* b, double* c);

  static constexpr int kPeakTableSize = 30;

  // Settings and results (defaults as built).
  std::int32_t m_cathodicPositive = 1;
  std::int32_t m_notchFundamental = 0;
  std::int32_t m_notchSecond = 0;
  std::int32_t m_notchThird = 0;
  std::int32_t m_technique = 0;
  std::int32_t m_lineFrequency = 60;
  std::int32_t m_pointCount = 0;
  std::int32_t m_fitPointCount = 0;
  std::int32_t m_order = 0;
  std::int32_t m_filterPoints = 5;
  std::int32_t m_smoothMode = 0;
  std::int32_t m_smoothPoints = 7;
  std::int32_t m_derivPoints = 7;
  std::int32_t m_derivOrder = 1;
  std::int32_t m_semiMode = 0;
  std::int32_t m_spectrumAxis = 0;
  std::int32_t m_spectrumLog = 0;
  std::int32_t m_spectrumPart = 0;
  // The longest spectrum whose imaginary and real parts follow its magnitude (FourierSpectrum).
  static constexpr std::int32_t kSpectrumPartsMax = 32768;
  std::int32_t m_peakShape = 0;
  std::int32_t m_derivPeakPolarity = 1;
  std::int32_t m_peakNegative = 0;
  std::int32_t m_peakCount = 0;
  std::int32_t m_peakIndex = 0;
  std::int32_t m_halfLeftIndex = 0;
  std::int32_t m_halfRightIndex = 0;
  std::int32_t m_baseLeftIndex = 0;
  std::int32_t m_baseRightIndex = 0;
  std::int32_t m_lowerTangentIndex = 0;
  std::int32_t m_upperTangentIndex = 0;
  // Where each peak or wave starts and ends (its base points), for every peak shape.
  std::int32_t m_peakStartIndex[kPeakTableSize] = {};
  std::int32_t m_peakEndIndex[kPeakTableSize] = {};
  float m_peakPolarity = 0.0f;
  float m_scanRate = 0.1f;
  float m_sampleInterval = 0.001f;
  float m_stepTime = 0.1f;
  float m_sensitivity = 1e-6f;
  float m_minPeakHeight = 1e-9f;
  float m_peakWidth = 0.5f;
  float m_maxPeakWidth = 100.0f;
  float m_addend = 0.0f;
  float m_subtrahend = 0.0f;
  float m_factor = 1.0f;
  float m_divisor = 1.0f;
  float m_cutoffFrequency = 30.0f;
  float m_notchHalfWidth = 10.0f;
  float m_slope = 0.0f;
  float m_intercept = 0.0f;
  float m_correlation = 0.0f;
  float m_height = 0.0f;
  float m_halfValue = 0.0f;
  float m_area = 0.0f;
  float m_waveLowerValue = 0.0f;
  float m_baseX1 = 0.0f, m_baseX2 = 0.0f;
  float m_upperX1 = 0.0f, m_upperX2 = 0.0f;
  float m_baseY1 = 0.0f, m_baseY2 = 0.0f;
  float m_upperY1 = 0.0f, m_upperY2 = 0.0f;
  // Peak table.
  float m_peakX[kPeakTableSize] = {};
  float m_peakHeight[kPeakTableSize] = {};
  float m_peakHalfX[kPeakTableSize] = {};
  float m_peakHalfWidth[kPeakTableSize] = {};
  float m_peakArea[kPeakTableSize] = {};
  float m_baseLineX1[kPeakTableSize] = {};
  float m_baseLineY1[kPeakTableSize] = {};
  float m_baseLineX2[kPeakTableSize] = {};
  float m_baseLineY2[kPeakTableSize] = {};
  float m_heightLineX1[kPeakTableSize] = {};
  float m_heightLineY1[kPeakTableSize] = {};
  float m_heightLineX2[kPeakTableSize] = {};
  float m_heightLineY2[kPeakTableSize] = {};
  float m_upperLineX1[kPeakTableSize] = {};
  float m_upperLineY1[kPeakTableSize] = {};
  float m_upperLineX2[kPeakTableSize] = {};
  float m_upperLineY2[kPeakTableSize] = {};
  double m_coefficients[31] = {};

  // Tests: the searches work out every point of their smoothing (no samples first), as a reference.
  static bool s_everyPoint;
  // Points whose smoothing the searches' candidate scans worked out (the tests read it).
  std::int64_t m_candidateValues = 0;

  // Arrays owned by the engine (Capacity() entries each); callers read and write them.
  float* m_x = nullptr;
  float* m_y = nullptr;
  float* m_workA = nullptr;
  float* m_workB = nullptr;
  float* m_workC = nullptr;
  float* m_weights = nullptr;  // 49 x 49

 private:
  // One least-squares filter of a range [start, end) (LeastSquaresFilter's): its half window m,
  // its order and the rows of the weight table it reads, kept with it so that its value at any
  // point of the range can be worked out alone, the same to the bit.
  struct FilterKernel {
    std::int32_t start = 0, end = 0;
    int m = 0, order = 0;
    float table[49 * 49];
    float Weight(int t, int j) const { return table[(t + 24) * 49 + (j + 24)]; }
  };
  // The kernel of the range for the present m_order and m_filterPoints (the weight table is
  // built for it, as LeastSquaresFilter builds it).
  void MakeKernel(std::int32_t start, std::int32_t end, FilterKernel& k);
  // The filtered m_y at the points [from, to) of the kernel's range, into out[0 .. to - from).
  void FilterValues(const FilterKernel& k, std::int32_t from, std::int32_t to, float* out) const;
  // The filtered m_y at the points s r for r in [rFirst, rEnd) (s = kSampleSpacing), into
  // out[0 .. rEnd - rFirst): FilterValues' values to the bit.
  void FilterSamples(const FilterKernel& k, std::int32_t rFirst, std::int32_t rEnd, float* out) const;
  static constexpr int kSampleSpacing = 8;
  // The candidates of a search: each point i of [first, stop) whose half points before have the
  // smoothing d at or above zero and half points after at or below it (the other way round for
  // negative peaks), in order; at each, visit(i) gives the point after which the scan goes on,
  // or -1 to end it. d is worked out a block at a time into a small buffer, not into the work
  // arrays. With half points or more per kSampleSpacing, d is first worked out at every
  // kSampleSpacing-th point only: a value on the wrong side of zero rules out every point whose
  // window holds it, and the full test runs only where no such value rules the points out.
  template <class Visit>
  void ScanCandidates(const FilterKernel& d, std::int32_t first, std::int32_t stop, int half, Visit&& visit);
  // The full test over [i, to); the point where the scan goes on (at least to), or -1.
  template <class Visit>
  std::int32_t TestCandidates(const FilterKernel& d, std::int32_t i, std::int32_t to, int half, Visit& visit);
  // The search's first derivative at i, worked out a chunk at a time where it is first read and
  // kept in a few slots (a chunk in the slot of its number modulo kSmoothedSlots): the walks read
  // it near their candidates, so a search over millions of points touches a few hundred kB, not
  // the pages of a work array.
  float Smoothed(std::int32_t i) {
    const std::int32_t c = i / kSmoothedChunk;
    const std::int32_t slot = c % kSmoothedSlots;
    if (m_smoothedChunk[slot] != c) FillSmoothed(c);
    return m_smoothed[static_cast<size_t>(slot) * kSmoothedChunk + static_cast<size_t>(i % kSmoothedChunk)];
  }
  void FillSmoothed(std::int32_t chunk);
  void StartSmoothed(std::int32_t start, std::int32_t end);
  static constexpr std::int32_t kSmoothedChunk = 2048, kSmoothedSlots = 64;
  FilterKernel m_slopeKernel;                        // the first derivative of the last search
  std::unique_ptr<float[]> m_smoothed;               // kSmoothedSlots chunks; none before a search
  std::int32_t m_smoothedChunk[kSmoothedSlots] = {};  // the chunk each slot holds, -1 for none

  bool RangeOk(std::int32_t start, std::int32_t end, std::int32_t minPoints) const;
  int HalfWindow(std::int32_t length) const;
  float& W(int t, int j) { return m_weights[(t + 24) * 49 + (j + 24)]; }
  void ConvolveHead(std::int32_t start, int m);
  void ConvolveTail(std::int32_t end, int m);
  void PositiveInterval();
  void SetPeakSign(int polarity);
  bool Detrend(std::int32_t start, std::int32_t end, std::int32_t& n, float& m1, float& slope);
  void InverseFft(std::int32_t n);
  float TimeStep() const;
  void RecordPeak(int shape);
  void SemiIntegrateFft(std::int32_t start, std::int32_t end);
  void MeasurePeakOver(bool wholeArea, bool rightHalf);

  std::int32_t m_capacity = 0;
  std::int32_t m_dataPoints = 0;  // entries of m_x, m_y: m_capacity, or the viewed arrays' length
  bool m_viewing = false;         // m_x, m_y are the caller's (ViewData)
  bool m_allocFailed = false;
  platform::Block<float> m_blocks[5];
  platform::Block<float> m_weightBlock;
  int m_tableM = -1, m_tableN = -1, m_tableS = -1;  // parameters the table was built for
  int m_exactOrder = 0;                             // order used by RelativeResidual
  platform::Block<float> m_scratchRe, m_scratchIm;   // long semi-integrals through the Fourier domain
 public:
  // The transforms of Fft and RealFft on any pair of arrays of n entries (n a power of two up to
  // kLongestTransform; they leave other lengths alone).
  static constexpr std::int64_t kLongestTransform = std::int64_t{1} << 26;
  void FftArrays(float* re, float* im, std::int64_t n);
  void RealFftArrays(float* re, float* im, std::int64_t n);
};
