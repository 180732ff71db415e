/*
 * Builds the Z-plot source from the document's work arrays and collects the data signature and
 * header values for the plot. Building and signing share one clamped point count, so both cover
 * the same points. A build only fills an empty slot, so replacing a source means releasing the old
 * one first.
 */
#include "plot3d/zplot_doc.h"

#include <algorithm>

#include "app/ecdoc.h"
#include "platform/ui.h"
#include "plot3d/zplot_source.h"

namespace plot3d {

namespace {

// The present data's point count, held to what the arrays can give (x: n, y: 2n).
int PresentCount(const CEcDoc& d) {
  // y holds two values per point, so its size is halved: 100 x values and 150 y values give a cap
  // of 75, and a stored count of 90 becomes 75.
  const std::size_t cap = std::min(d.m_workX.size(), d.m_workY.size() / 2);
  return static_cast<int>(std::clamp<std::int64_t>(d.m_pointCount, 0, static_cast<std::int64_t>(cap)));
}

}  // namespace

void MakeZplotSource(CEcDoc& doc) {
  if (doc.m_zplotSource) {
    platform::MessageBox("aborting: CTestvtkDoc::vtk_makeSource_Zplot called with non-trivial m_vtkSource_testing");
    return;
  }
  auto s = std::make_shared<zplot::Source>();
  const int n = PresentCount(doc);
  if (!zplot::BuildSource(doc.m_iVtkZplotType, n, doc.m_workX.data(), doc.m_workY.data(), *s))
    platform::MessageBox("vtk_makeSource_Zplot unknown m_iVtkZplotType");
  // Installed even after an unknown type, so later calls stop at the check above until a release.
  doc.m_zplotSource = std::move(s);
  doc.m_iVtkZplotTypeBuilt = doc.m_iVtkZplotType;
}

void ReleaseZplotSource(CEcDoc& doc) { doc.m_zplotSource.reset(); }

std::uint64_t PresentDataSignature(const CEcDoc& doc) {
  return zplot::DataSignature(PresentCount(doc), doc.m_workX.data(), doc.m_workY.data());
}

zplot::HeaderInputs ZplotHeaderOf(const CEcDoc& doc) {
  const ExperimentParams& p = doc.m_snapshot;
  zplot::HeaderInputs in;
  in.year = p.m_dateTime[0], in.month = p.m_dateTime[1], in.day = p.m_dateTime[2];
  in.hour = p.m_dateTime[3], in.minute = p.m_dateTime[4], in.second = p.m_dateTime[5];
  // Batch printing changes just the technique and file names; the other values come from the same
  // places either way.
  const bool batch = doc.m_batchPrinting != 0;
  in.technique = batch ? doc.m_dataTexts.techName : doc.m_techName;
  in.file = batch ? doc.m_printName : doc.m_fileName;
  in.initE = p.m_initE, in.highFreq = p.m_highFreq, in.lowFreq = p.m_lowFreq, in.amplitude = p.m_amplitude;
  in.quietTime = p.m_quietTime, in.measTime = p.m_measTime;
  in.ruCorr = p.impValue1, in.cdCorr = p.impValue2, in.rdeRate = p.m_rotationRate;
  // Bands 1-10, 0.1-1, 0.01-0.1, 0.001-0.01 and 0.0001-0.001 Hz.
  for (int k = 0; k < 5; ++k) in.cycles[k] = p.m_impCycles[5 + k];
  in.ftMode = p.m_impFtMode, in.rdeOn = p.m_rdeOn, in.model = doc.m_model;
  return in;
}

}  // namespace plot3d
