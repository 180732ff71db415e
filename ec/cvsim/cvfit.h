// The CV fitting engine: fits the constants of the document's mechanism (per
// reaction a rate constant, a standard potential or backward rate constant and a
// transfer coefficient, and the double-layer capacitance) to the measured cyclic
// voltammogram by a restartable simplex search on a shape-only error, drawing its
// progress on the view's canvas. A member of the document; its start values, range
// and measured data live from one fit to the next.
#pragma once
#include <cstdint>
#include <string>

#include "cvsim/mechanism.h"
#include "cvsim/simsystem.h"
#include "platform/draw.h"
#include "platform/memory.h"

// Remembered by the CV Fitting Parameter dialog for the whole program run.
extern float g_cvFitErrorLimit;
extern std::int32_t g_cvFitSkip;
extern float g_cvFitLow, g_cvFitHigh;

class CCvFitEngine {
 public:
  static constexpr int kMaxPoints = 130000;
  static constexpr int kIterationLimit = 200000;
  static constexpr int kRestartLimit = 35;

  CCvFitEngine();
  CCvFitEngine(const CCvFitEngine&) = delete;
  CCvFitEngine& operator=(const CCvFitEngine&) = delete;
  // False when the engine's arrays could not be had.
  bool Ok() const { return m_ok; }

  // --- the fit (the document's fit entry calls RunFit with the canvas, or null headless) ---
  std::int32_t RunFit(platform::DrawContext* dc);
  void Prepare();
  void BuildPotentialAxis();
  void CompileReactions();
  void FindPeaks();
  void EstimateFromPeaks();
  std::int32_t DeriveDependentConstants(double* x);
  double ComputeError();
  void Normalise(int which);
  double Evaluate(double* x, bool full);
  void BuildSimplex(int mode);
  // 1: free parameters to search; 3: none free (one simulation); -1: the dialog was cancelled.
  std::int32_t SetupParameters();
  double FitLoop(platform::DrawContext* dc);
  std::int32_t SimplexStep(platform::DrawContext* dc);
  void SortVertices();
  void SimulateSurface();
  void SimulateDiffusive();

  // --- progress display (cvfitdraw.cpp) ---
  void DrawCurves(platform::DrawContext* dc);
  void DrawProgress(platform::DrawContext* dc, std::int32_t iteration);
  void DrawElapsedTime(platform::DrawContext* dc, bool update);
  void DrawFitRange(platform::DrawContext* dc);
  void EraseFitRange(platform::DrawContext* dc);
  std::int32_t PumpMessages(platform::DrawContext* dc);
  // "FitError=..." of an error at its place, in the 10-point font of the fit's texts.
  void DrawErrorText(platform::DrawContext* dc, double error);
  static platform::Font TextFont(const platform::DrawContext& dc);
  static void TrimExponent(std::string& text);
  static void TrimTrailingZeros(std::string& text);
  int ScreenX(double e) const;
  int ScreenY(double i) const;

  // --- the mechanism copy ---
  std::int32_t m_system = 0, m_nR = 0, m_nS = 0;
  char16_t m_letters[11] = {};
  char16_t m_texts[15][8] = {};
  float m_mechK[14][3] = {};
  float m_mechCap = 1.0f;
  float m_start[14][3] = {};
  float m_startCap = 1.0f;
  std::int32_t m_fixed[14][3] = {};
  std::int32_t m_capFixed = 0;
  double m_D[10];
  double m_temperature = 25.0;
  std::int32_t m_dimensionless = 1;

  // --- the experiment and the measured data ---
  float m_initE = 0, m_highE = 0, m_lowE = 0, m_initPN = 0, m_segments = 0, m_sweepSegments = 0;
  float m_scanRate = 0.1f, m_dE = 0.001f;
  std::int32_t m_N = 0;
  float* m_measured = nullptr;  // kMaxPoints
  std::int32_t* m_sx = nullptr;
  std::int32_t* m_sy = nullptr;
  std::int32_t m_maxIndex = -1, m_minIndex = -1, m_invertedSign = 0, m_dataChanged = 1;

  // --- derived ---
  double* m_E = nullptr;  // potential of every point
  float* m_sign = nullptr;  // -1 while the scan goes positive, +1 while negative
  float m_capEstimate = 1.0f;
  float* m_norm = nullptr;  // normalised measured current
  float m_measuredScale = 1.0f;
  float* m_sim = nullptr;  // simulated current
  std::int32_t m_reaction[14][5] = {};
  std::int32_t m_type[14] = {};  // 1 +e, 2 -e, 3 A=B, 4 A=B+C, 5 A+B=C, 6 A+B=C+D
  std::int32_t m_detCount = 0, m_det[14] = {};
  double m_fraction[11] = {};
  double m_total = 0.001;
  double m_T = 298.0, m_tauV = 0.0, m_xiStep = 100.0;
  double m_fluxScale = 0.0;
  std::int32_t m_step = 1;
  std::int32_t m_maxCount = 0, m_maxList[14] = {}, m_minCount = 0, m_minList[14] = {};
  float m_sepEstimate[14];
  float m_restartK[14] = {}, m_restartE[14] = {};
  float m_fitLow = 0, m_fitHigh = 0;
  float m_fitLowDrawn = 0, m_fitHighDrawn = 0, m_fitLowPrev = 0, m_fitHighPrev = 0;

  // --- the search ---
  double m_F[43] = {}, m_B[43] = {}, m_M[43] = {};
  std::int32_t m_map[43] = {};
  std::int32_t m_nr = 0, m_n = 2, m_slots = 2;
  double m_V[44][43];
  double m_VE[44];
  // Coordinates each vertex error was computed at: an unchanged vertex keeps its error (the
  // simulation is deterministic), so the loop's re-evaluation of it is skipped. Likewise B.
  double m_VC[44][43];
  bool m_VCvalid[44] = {};
  double m_BC[43] = {}, m_BCerror = 0.0;
  bool m_BCvalid = false;
  long m_simulations = 0;  // simulations actually run (for reports)
  std::int32_t m_order[44] = {};
  std::int32_t m_worst = 0, m_second = 0, m_best = 0;
  double m_curError = 1.2e20, m_bestError = 1.2e20, m_mechError = 0, m_lastDrawnError = 1e20;
  double m_recordedBest = 1e50;
  double m_errorLimit = 1e-7;
  std::int32_t m_stall = 0, m_collapse = 0, m_restarts = 0, m_lastReplaced = 44;
  std::int32_t m_iterLimit = kIterationLimit, m_mechMatches = 0;
  double m_curK[14][3] = {};
  double m_curCap = 1.0;
  long m_evaluations = 0;   // objective evaluations of the last fit (for reports)
  bool m_gridCapped = false;  // a pass needed more space boxes than the simulator holds

  // --- drawing and control ---
  std::int32_t m_viewW = 640, m_viewH = 480, m_seenW = 0, m_seenH = 0;
  float m_xOrigin = 0, m_xEnd = 1, m_xScale = 1, m_yScale = 1, m_yOrigin = 0;
  std::int32_t m_header = 0;
  platform::Mapping m_plotMapping;  // the view's plot area, where the fit draws
  platform::Color m_textColor;
  std::int32_t* m_lastY = nullptr;
  std::uint32_t m_elapsed = 0, m_startTick = 0;
  std::int32_t m_stopRequested = 1, m_fitRequested = 0, m_fitRunning = 0;

 private:
  void RateTerms();
  double EvaluateVertex(int v);
  double EvaluateBest();
  double Bounded(double* P);
  bool m_ok = false;
  platform::Block<char> m_store;
  CCvSystem m_sys;
};
