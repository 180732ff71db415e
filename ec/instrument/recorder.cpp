#include "instrument/recorder.h"

#include "instrument/run.h"

void RunLivePlot::Point(float x, float y) { run_.PlotFolded(dc_, x, y); }

void RunLivePlot::Impedance(float frequency, float zr, float zi) { run_.PlotImpedancePoint(dc_, frequency, zr, zi); }

void RunLivePlot::ImpedanceTrend(float x, float zr, float zi) { run_.PlotImpedanceTrendPoint(dc_, x, zr, zi); }

void RunLivePlot::ImpedanceFrame(float x0, float x1, std::int32_t firstKind) {
  run_.DrawImpedanceFrame(dc_, x0, x1, firstKind);
}

void RunLivePlot::Status(int y, const std::string& text) {
  run_.SetFullClientMapping(dc_);
  run_.WriteStatus(dc_, y, text);
}

void RunLivePlot::Redraw() {
  if (first_ >= 0) run_.DrawSweepStepFrame(dc_, first_, run_.m_iNN);
  else run_.DrawRunFrame(dc_);
}

void RunRecorder::Value(float v) { run_.WriteTmpValue(&v); }

void RunRecorder::Value(std::int32_t word) { run_.WriteTmpValue(&word); }

bool RunRecorder::EndPoint() {
  if (!run_.RedrawDue()) return false;
  run_.NoteRedraw();
  plot_->Redraw();
  return true;
}
