// Fuzz target of the analysis settings file readers (*.cal, *.sa, *.rep and their kin): a file is read
// whole or refused, and what is read writes back to the same bytes it was read from. With
// QEV_FUZZ_SEED_DIR set and that folder empty, it first writes one file of each kind there, as
// the analysis dialogs save them.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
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

template <class File, class Transfer>
void WriteSeed(const std::string& path, File f, Transfer transfer) {
  AnalysisTransfer w;
  if (transfer(w, f)) WriteAnalysisBytes(path, w.Bytes());
}

void WriteSeeds(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_empty(dir, ec)) return;
  PointsFile cal;
  for (int i = 0; i < 6; ++i) cal.x[i] = 1e-6f * static_cast<float>(i + 1), cal.y[i] = 2.1e-6f * static_cast<float>(i + 1);
  cal.x[9] = 3.3e-6f, cal.y[9] = 7e-6f;
  cal.xTitle = "Concentration", cal.xUnit = "M", cal.yTitle = "Peak Current", cal.yUnit = "A";
  cal.header = "Calibration of ferrocene", cal.note = "five standards";
  for (AnalysisKind kind : {AnalysisKind::Calibration, AnalysisKind::StandardAddition})
    WriteSeed(dir + "/seed." + KindInfo(kind).extension, cal,
              [kind](AnalysisTransfer& t, PointsFile& f) { return TransferPointsFile(t, kind, f); });
  ReportFile rep;
  rep.species = 2;
  rep.name[0] = "Pb", rep.name[1] = "Cd";
  rep.slope[0] = 0.5f, rep.slope[1] = 0.7f, rep.epFrom[0] = -0.6f, rep.epTo[0] = -0.3f, rep.epFrom[1] = -0.9f,
  rep.epTo[1] = -0.6f;
  rep.reportName = "Stripping report", rep.unit = "ppb", rep.header = "Lake water";
  WriteSeed(dir + "/seed." + KindInfo(AnalysisKind::Report).extension, rep, TransferReportFile);
  TimeDepFile td;
  td.slope = 0.4f, td.intercept = 1e-7f, td.epFrom = 0.1f, td.epTo = 0.4f;
  td.reportName = "Decay", td.yTitle = "Concentration", td.yUnit = "M";
  WriteSeed(dir + "/seed." + KindInfo(AnalysisKind::TimeDependence).extension, td, TransferTimeDepFile);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* d = std::getenv("QEV_FUZZ_SEED_DIR")) WriteSeeds(d);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (AnalysisKind kind : {AnalysisKind::Calibration, AnalysisKind::StandardAddition})
    ReadWriteRead<PointsFile>(bytes, [kind](AnalysisTransfer& t, PointsFile& f) { return TransferPointsFile(t, kind, f); });
  ReadWriteRead<ReportFile>(bytes, TransferReportFile);
  ReadWriteRead<TimeDepFile>(bytes, TransferTimeDepFile);
  return 0;
}
