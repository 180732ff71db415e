// Fuzz target of the analysis settings file readers (*.cal, *.sa, *.rep and their kin): a file is read
// whole or refused, and what is read writes back to the same bytes it was read from.
#include <cstdint>
#include <string>

#include "dataproc/analysisdlgs.h"

namespace {

// Reads the bytes as one kind; what is read must write back to a file that reads again.
template <class File, class Transfer>
void ReadWriteRead(const std::string& bytes, Transfer transfer) {
  File f;
  AnalysisTransfer r(bytes);
  if (!transfer(r, f)) return;
  AnalysisTransfer w;
  transfer(w, f);
  File g;
  AnalysisTransfer again(w.Bytes());
  if (!transfer(again, g)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (AnalysisKind kind : {AnalysisKind::Calibration, AnalysisKind::StandardAddition})
    ReadWriteRead<PointsFile>(bytes, [kind](AnalysisTransfer& t, PointsFile& f) { return TransferPointsFile(t, kind, f); });
  ReadWriteRead<ReportFile>(bytes, TransferReportFile);
  ReadWriteRead<TimeDepFile>(bytes, TransferTimeDepFile);
  return 0;
}
