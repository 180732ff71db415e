// The CV simulator: the potential program of a simulated cyclic (or linear
// sweep) voltammogram of the document's mechanism, computed point by point by
// the surface-confined or the diffusive system and drawn while it computes (the
// voltammogram on the left, the concentration profile on the right). Without a
// drawing context it runs headless: nothing is drawn and no message is let
// through, which is how the tests and the benchmarks call it.
#pragma once
#include <cstdint>
#include <string>

#include "cvsim/mechanism.h"
#include "cvsim/simsystem.h"
#include "graph/graphdraw.h"
#include "platform/memory.h"

struct RunControl;

class CSimEngine : public CGraphDraw {
 public:
  // Stop, Pause and Reverse of the sweep, and the view's redraw requests, come through the
  // owner's run control.
  explicit CSimEngine(RunControl& control);

  // Inputs: the mechanism (the starting amounts are the equilibrium concentrations when the
  // record's equilibrium start is set), the sweep, and the plot settings of the program.
  void SetMechanism(const MechanismParams& m);
  void SetSweep(const SweepParams& s);
  void LoadPlotSettings(std::int32_t xDirectionOption, std::int32_t yDirectionOption);

  // 0 when a potential-limit check or the memory refuses the run (nothing kept),
  // otherwise 1 after the sweep ended, normally or on a stop request.
  int Simulate(platform::DrawContext* dc);

  // Results.
  const float* X() const { return m_x.data(); }
  const float* Y() const { return m_y.data(); }
  std::int32_t m_pointCount = 0;
  float m_segmentCount = 2.0f;     // in: "Segment"; out: segments simulated
  float m_sampleInterval = 0.0f;   // out: the potential step used
  std::int32_t m_reversedByUser = 0;
  std::int32_t m_boxCount = 0;     // space boxes of the diffusive grid (for reports)

  // Settings (public, as the caller fills them).
  std::int32_t m_showProfile = 1;
  std::int32_t m_dimensionlessFlag = 1;
  std::int32_t m_system = 0;  // 0 diffusive, 1 surface
  std::int32_t m_speciesCount = 2, m_reactionCount = 1;
  std::int32_t m_timeDelay = 0;  // us per point
  float m_initE = 0.0f, m_finalE = 0.0f, m_highE = 0.0f, m_lowE = 0.0f;
  float m_workingSegments = 2.0f, m_polarity = 0.0f, m_scanRate = 0.1f, m_requestedInterval = 0.001f;
  float m_concRange = 1.0f, m_distRange = 1.0f;
  double m_temperature = 25.0, m_area = 1.0, m_cdl = 0.0;
  char16_t m_letters[11] = {};
  char16_t m_equations[14][8] = {};
  CCvSystem m_sys;  // constants, amounts, diffusion coefficients and the numerics
  // Plot conventions and style (copies of the program's settings).
  std::int32_t m_cathodicPositive = 1, m_potentialAxisLeft = 1, m_currentAxisUp = 1;
  std::int32_t m_xDirectionOption = 0, m_yDirectionOption = 0, m_xGridCopy = 1, m_yGridCopy = 1;
  Color m_curveColors[10] = {};
  Color m_statusColor = 0;
  LogFont m_statusFont;
  std::int32_t m_viewWidth = 640, m_viewHeight = 480, m_lineHeight = 200;

  // Messages of the simulator ("Error" box).
  static std::string ErrorText(int code);
  void ShowError(int code);

 private:
  RunControl& m_runControl;

  void RunSystem(platform::DrawContext* dc, bool surface);
  float ChooseSampleInterval(int direction, float& first) const;
  void SelectCvPanel(platform::DrawContext& dc);
  void SelectProfilePanel(platform::DrawContext& dc);
  void SetFullMapping(platform::DrawContext& dc);
  void AutoScaleCurrent(platform::DrawContext& dc, float y);
  void RedrawAll(platform::DrawContext& dc);
  void ReplotKept(platform::DrawContext& dc);
  void DrawProfile(platform::DrawContext& dc, bool surface);
  void DrawStatus(platform::DrawContext& dc, bool surface, int segment, double e, double i);
  float Fold(float y) const;
  bool CheckStop(bool pump);
  bool WaitWhilePaused(bool pump);
  void Delay(float ms, bool pump);
  int IsPotentialAxisReversed() const;
  int IsCurrentAxisReversed() const;

  platform::Block<float> m_x, m_y;  // g_maxPoints + 1 entries: the slot after the last kept point
  float m_cvRange[4] = {}, m_profileRange[4] = {};
  float m_currentEnd = 1e-15f;
  std::string m_text;
};
