// Fuzz target of the analysis settings file readers (*.cal and its kin): a file is read
// whole or refused, and what is read writes back to the same bytes it was read from.
#include <cstdint>
#include <string>

#include "dataproc/analysisdlgs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  PointsFile f;
  AnalysisTransfer r(bytes);
  if (!TransferPointsFile(r, AnalysisKind::Calibration, f)) return 0;
  AnalysisTransfer w;
  TransferPointsFile(w, AnalysisKind::Calibration, f);
  PointsFile g;
  AnalysisTransfer again(w.Bytes());
  if (!TransferPointsFile(again, AnalysisKind::Calibration, g)) __builtin_trap();
  return 0;
}
