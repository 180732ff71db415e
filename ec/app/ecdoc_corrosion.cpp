// Analysis > Special Analysis: the corrosion rate of the present polarisation curve.
// The dialog works on a copy of the data; OK keeps its entries and results in the
// document, and the view prints the results and draws the two Tafel lines.
#include <algorithm>
#include <cmath>

#include "app/ecdoc.h"
#include "dataproc/corrdlg.h"
#include "platform/ui.h"

namespace {

// Copies each document value into its dialog field (toDialog) or the field back.
struct Move {
  bool toDialog;
  template <class T>
  void operator()(T& kept, T& field) const {
    if (toDialog)
      field = kept;
    else
      kept = field;
  }
};

void Exchange(CEcDoc& d, CCorr& dlg, bool toDialog) {
  const Move move{toDialog};
  CEcDoc::CorrosionEntries& c = d.m_corrosion;
  move(c.segment, dlg.m_segment), move(c.fixCathodic, dlg.m_fixCathodic), move(c.fixAnodic, dlg.m_fixAnodic);
  move(c.density, dlg.m_density), move(c.formulaWeight, dlg.m_formulaWeight), move(c.electrons, dlg.m_electrons);
  move(d.m_electrodeArea, dlg.m_area), move(c.range, dlg.m_range), move(c.eeq, dlg.m_eeq);
  move(c.cathodicFrom, dlg.m_cathFrom), move(c.cathodicTo, dlg.m_cathTo);
  move(c.anodicFrom, dlg.m_anoFrom), move(c.anodicTo, dlg.m_anoTo);
  // The results, in the order the view prints them.
  float* const results[9] = {&dlg.m_cathSlope, &dlg.m_anoSlope, &dlg.m_cathIntercept,
                             &dlg.m_anoIntercept, &dlg.m_polR,    &dlg.m_corrCurrent,
                             &dlg.m_rateMil,     &dlg.m_rateAngs, &dlg.m_rateGram};
  for (int i = 0; i < 9; ++i) move(d.m_tafel[i], *results[i]);
  move(d.m_cathodicSlope, dlg.m_cathSigned), move(d.m_anodicSlope, dlg.m_anoSigned);
  for (int k = 0; k < 2; ++k) move(d.m_cathodicIdx[k], dlg.m_cathIdx[k]), move(d.m_anodicIdx[k], dlg.m_anoIdx[k]);
  move(d.m_corrosionIndex, dlg.m_eeqIndex);
}

}  // namespace

void CEcDoc::OnAnalysisSpecialAnalysis() {
  if (IsBusy()) return;
  CCorr dlg;
  Exchange(*this, dlg, true);
  dlg.m_e1 = m_snapshot.m_initE, dlg.m_e2 = m_snapshot.m_finalE, dlg.m_si = m_snapshot.m_si;
  const float segments = std::trunc(m_snapshot.m_segments);
  dlg.m_segments = std::isfinite(segments) ? static_cast<std::int32_t>(std::clamp(segments, -1e9f, 1e9f)) : 0;
  const std::int32_t n = static_cast<std::int32_t>(std::clamp<std::int64_t>(m_pointCount, 0, ArrayPoints()));
  dlg.SetData(m_workX.data(), m_workY.data(), n);
  if (dlg.DoModal() == platform::kIdCancel) return;
  Exchange(*this, dlg, false);
  m_cathodicIntercept = dlg.m_cathIntercept, m_anodicIntercept = dlg.m_anoIntercept;
  m_plotRangeStart = dlg.m_start, m_plotRangeEnd = dlg.m_end;
  m_plotPointCount = dlg.m_end - dlg.m_start;
  ClearResults();
  m_tafelResults = m_corrosionDone = 1;
  UpdateAllViews();
}
