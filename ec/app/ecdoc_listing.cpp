// Listings and text files of the document: Data Listing, Save As text, Convert
// to Text, List Data File, Import Text File, Update Instrument Program, Data
// Information, and File > Retrieve of the last run's data.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include "app/doccmds.h"
#include "app/dochooks.h"
#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "base/techname.h"
#include "datafile/datafile.h"
#include "datafile/listdata.h"
#include "datafile/textread.h"
#include "instrument/firmware.h"
#include "platform/folderlock.h"
#include "platform/paths.h"
#include "platform/readfile.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace {
// The Text File Format settings and the peak report settings into a listing.
void TakeSettings(CListData& l) {
  l.m_showHeader = g_textMemo, l.m_showParameters = g_textParameters, l.m_showResults = g_textResults;
  l.m_showData = g_textNumericData;
  l.m_nanoscopeHeader = g_textNanoscopeHeader, l.m_digiSimFormat = g_textDigiSimFormat;
  l.m_excel3DFormat = g_textExcel3DFormat, l.m_threeColumnImpedance = g_textThreeColumnImpedance;
  l.m_listCharge = g_textCharge, l.m_chargeReset = g_textChargeReset, l.m_listTime = g_textTime;
  l.m_batteryTestCp = g_textBatteryTestCp, l.m_segmentSeparator = g_textSegmentSeparator;
  l.m_separator = g_textSeparator, l.m_sigFigures = g_textSigFigures, l.m_pointInterval = g_textPointInterval;
  l.m_eVsRef = g_eVsRef, l.m_refElectrode = g_refElectrode;
  l.m_cathodicPositive = g_cathodicPositive, l.m_reportPeakPotential = g_reportPeakPotential;
  l.m_reportHalfPeak = g_reportHalfPeak, l.m_reportPeakCurrent = g_reportPeakCurrent;
  l.m_reportPeakArea = g_reportPeakArea;
}

// A cyclic voltammogram whose points do not reach the last segment but one of those its
// parameters name: the segments they reach (0 when they reach as far as that, or when the
// parameters do not tell, as after a reversed scan). x: the points' potentials, whose step is the
// run's interval.
std::int64_t SegmentsReached(const ExperimentParams& p, const float* x, std::int32_t points) {
  double d = 0, w = 0;
  const double si = points >= 2 ? std::fabs(static_cast<double>(x[1]) - x[0]) : 0;
  if (!(p.m_segments >= 2) || !CvSegmentPoints(p, si, &d, &w)) return 0;
  const double n = points, segments = std::floor(static_cast<double>(p.m_segments));
  if (n >= (segments - 2) * w + d) return 0;
  // A segment whose start lies a rounding away from the last point is not reached.
  return n <= d ? 1 : 1 + static_cast<std::int64_t>(std::ceil((n - d) / w - 1e-4));
}

// Why a retrieve file of size bytes brings back no point.
std::string NoPointText(const RetrieveData& d, std::uint64_t size, const std::string& path) {
  if (d.headerBytes < retrieve::kHeaderBytes)
    return platform::Format("The retrieve file %s ends inside its header (%llu of its %zu bytes): it holds no point.",
                            path.c_str(), static_cast<unsigned long long>(size), retrieve::kHeaderBytes);
  const std::uint64_t start = retrieve::kHeaderBytes + 4 * static_cast<std::uint64_t>(d.segmentWords);
  if (size <= start)
    return "The retrieve file " + path +
           " holds a run's header and no point: the run ended, or the file was cut, before its first point.";
  return "The retrieve file " + path + " ends inside its first point: no point of it is whole.";
}

}  // namespace

void dochooks::TextTechniqueNames(std::int32_t t, std::int32_t polar, std::int32_t strip, std::string& abbrev,
                                  std::string& name) {
  CTechName n;
  n.m_technique = t, n.m_polarographic = polar, n.m_stripping = strip;
  n.FillNames();
  if (!n.m_name.empty()) abbrev = n.m_abbreviation, name = n.m_name;
}

void CEcDoc::RegisterListingCommands() {
  // A new document takes back the data of the last run when that is kept. While a run goes on
  // (another window's) the file is that run's, not an ended one's: the window opens empty.
  // Nor while another running program keeps the folder: its retrieve file may be its run's.
  if (g_saveRetrieveDuringRun && !RunningDocument() && platform::OwnsFolder(platform::ProgramDir())) OnFileRetrieve();
}

void CEcDoc::ListData(std::int32_t mode) {
  CListData l(static_cast<std::size_t>(m_arrayLength));
  if (!l.HasArrays()) {
    platform::MessageBox("Not enough memory for the listing.", "Error");
    return;
  }
  TakeSettings(l);
  l.m_techName = m_dataTexts.techName.empty() ? m_techName : m_dataTexts.techName;
  l.m_header = m_dataTexts.header, l.m_note = m_dataTexts.note;
  l.m_fileName = m_fileName;
  l.m_model = m_model;
  l.m_p = m_snapshot;
  // The data themselves, not what the plot made of them (log |Z|, a phase, a derivative shown
  // without replacing the data): the columns are labelled with the measured quantities.
  l.m_pointCount = m_pointCount, l.m_extraPointCount = m_extraPointCount;
  l.m_pointCount2 = m_pointCount2, l.m_pointCount3 = m_pointCount3;
  l.m_firstIndex = m_firstIndex, l.m_lastIndex = m_lastIndex;
  // The data set's entries of the working arrays, as the listing's data set (the snapshot's
  // fields) and the working arrays' own hold them.
  const ArrayExtent work = WorkExtent(), listed = ExtentOf(l.m_p, l.m_pointCount, l.m_extraPointCount, l.m_lastIndex);
  l.TakeArrays(std::as_const(m_workX).data(), std::max(work.x, listed.x), std::as_const(m_workY).data(),
               std::max(work.y, listed.y), std::as_const(m_workY2).data(), std::max(work.z, listed.z));
  if (mode == 0) {
    l.ShowDialog();
  } else if (mode == 1) {
    // A listing written to a file names that file, as Convert to Text's does.
    l.m_outputPath = m_textPath;
    l.m_fileName = m_textPath;
    l.SaveToFile();
  }
}

bool CEcDoc::WriteTextListing(CDataFile& rec, const std::string& path) {
  CListData l(rec.Capacity());
  if (!l.HasArrays()) {
    platform::MessageBox("Not enough memory for the listing.", "Error");
    return false;
  }
  TakeSettings(l);
  l.FillFromRecord(rec);
  l.m_model = m_model;
  l.m_outputPath = path;
  l.m_fileName = path;
  return l.SaveToFile();
}

void CEcDoc::OnFileListDataFile() {
  if (m_runRequested || g_docCommandsLocked) return;
  platform::FileDialogSpec spec;
  spec.title = "List Data File";
  spec.initialDir = g_lastDataDir;
  spec.filters = {{"Data Files (*.bin) ", "*.bin"}};
  spec.fileMustExist = true;
  if (!platform::host().OpenFileDialog(spec)) return;
  const std::string path = spec.chosen.empty() ? spec.fileName : spec.chosen.front();
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || !platform::EqualsNoCase(path.substr(dot + 1), "bin")) {
    ShowError(kMsgNotBinary);
    return;
  }
  CDataFile rec(static_cast<std::size_t>(m_arrayLength), CDataFile::Arrays::ForRead);
  rec.m_loading = 1;
  rec.m_typeWord = g_cfgMagic;
  rec.m_configuredModel = m_model;
  rec.m_filePath = path;
  if (!rec.ReadBinaryFile(true)) return;
  CListData l(rec.Capacity());
  TakeSettings(l);
  l.FillFromRecord(rec);
  l.m_model = m_model;
  l.m_fileName = path;
  l.ShowDialog();
}

void CEcDoc::OnFileImportTextFile() {
  if (g_warnOverwrite && !m_dataSaved) {
    platform::Beep(platform::BeepKind::Warning);
    if (platform::MessageBox("Present data will be lost. \nTo avoid the data lost, please click File New before import.",
                             "Warning", platform::Buttons::OkCancel, platform::Icon::Warning) != platform::kIdOk)
      return;
  }
  CDataFile rec(static_cast<std::size_t>(m_arrayLength));
  rec.m_loading = 1;
  rec.m_configuredModel = m_model;
  rec.m_typeWord = g_cfgMagic;
  rec.m_directory = g_lastDataDir;
  rec.m_filePath = g_lastOpenPath;
  // A file that is not a listing leaves the present data as they are.
  if (!rec.OpenTextDialog() || !LoadFromDataFile(rec)) return;
  m_dataSaved = 0;
}

void CEcDoc::OnFileUpdateInstrumentProgram() {
  if (IsBusy() || InstrumentBusy()) return;
  const InstrumentCommand busy(m_runControl);
  // The dialog offers the last file again; Update uploads it (again after a failure).
  CDownld dlg;
  dlg.m_path = g_lastFirmwareFile;
  dlg.m_model = m_model;
  dlg.DoModal();
  g_lastFirmwareFile = dlg.m_path;
}

void CEcDoc::ShowDataInformation() {
  CDataInfo dlg;
  const ExperimentParams& p = m_snapshot;
  dlg.m_source[0] = p.m_sourceExperiment, dlg.m_source[1] = p.m_sourceInternalDummy;
  dlg.m_source[2] = p.m_sourceSimulation, dlg.m_source[3] = p.m_sourceFit;
  const std::int32_t proc[18] = {p.m_procSmoothing,      p.m_procDerivative1,    p.m_procDerivative2,
                                 p.m_procDerivative3,    p.m_procDerivative4,    p.m_procDerivative5,
                                 p.m_procIntegration,    p.m_procSemiIntegral,   p.m_procSemiDerivative,
                                 p.m_procInterpolation,  p.m_procBaseline,       p.m_procPointRemoving,
                                 p.m_procPointModifying, p.m_procBackgroundSubtraction, p.m_procSignalAveraging,
                                 p.m_procFourierSpectra, p.m_procXMath,          p.m_procYMath};
  std::copy(proc, proc + 18, dlg.m_processing);
  std::copy(p.m_dateTime, p.m_dateTime + 6, dlg.m_date);
  dlg.m_romVersion = p.m_firmwareVersion, dlg.m_programVersion = p.m_programVersion;
  dlg.m_model = p.m_model, dlg.m_modelSuffix = p.m_modelSuffix;
  dlg.m_fileName = m_fileName, dlg.m_header = m_dataTexts.header, dlg.m_note = m_dataTexts.note;
  dlg.m_instrumentId = m_dataTexts.instrumentId;
  dlg.DoModal();
}

// ---------------------------------------------------------------- retrieve

void CEcDoc::OnFileRetrieve() {
  if (m_runRequested || g_docCommandsLocked || m_technique == kTechSwg) return;
  // The file is being written by the run in progress (another window's): what it holds so far
  // is not a run's data.
  if (RunningDocument()) {
    platform::MessageBox("An experiment is running: its data can be retrieved when it has ended.", "Warning",
                         platform::Buttons::Ok, platform::Icon::Warning);
    return;
  }
  CEcApp* app = TheEcApp();
  const std::string path = app ? app->GetTempFilePath() : platform::ReplaceExtension(platform::ProgramPath(), ".tmp");
  // A regular file only: a fifo or a device of that name would hold the program. It is read as
  // a stream, one record at a time, whatever its size.
  DataStream in;
  platform::ReadFileStatus status = platform::ReadFileStatus::Ok;
  std::string why;
  if (!in.OpenRead(path, &status, &why)) {
    ShowError(kMsgNothingRetrieved, status == platform::ReadFileStatus::Missing
                                        ? ""
                                        : "The retrieve file " + path + " cannot be read (" + why + ").");
    return;
  }
  RetrieveFrom(in, path);
}

void CEcDoc::CompleteRetrieveFile() {
  CEcApp* app = TheEcApp();
  const std::string path = app ? app->GetTempFilePath() : platform::ReplaceExtension(platform::ProgramPath(), ".tmp");
  if (CompleteRetrieveHeader(path, m_params)) return;
  platform::MessageBox("The header of the retrieve file could not be completed:\n" + path +
                           "\nFile > Retrieve will give the parameters as they were when the run began.",
                       "Warning", platform::Buttons::Ok, platform::Icon::Warning);
}

void CEcDoc::RetrieveFromBytes(const std::vector<std::uint8_t>& bytes) {
  DataStream in;
  in.OpenMemory(bytes.data(), bytes.size());
  RetrieveFrom(in, "");
}

void CEcDoc::RetrieveFrom(DataStream& in, const std::string& path) {
  const std::uint64_t size = in.Remaining();
  RetrieveData d;
  // Too short for a header's start, or without the tag: whatever it holds, no run wrote it.
  if (ReadRetrieveStart(in, d) != RetrieveStatus::Ok) {
    ShowError(kMsgNothingRetrieved, path.empty() ? "" : "The file " + path + " is not a retrieve file.");
    return;
  }
  if (!IsTechniqueAvailable(d.technique)) {
    ShowError(kMsgTechniqueModel);
    return;
  }
  // A value no run writes (a damaged file): nothing of it is taken.
  if (const std::string why = RetrieveHeaderOutOfRange(d); !why.empty()) {
    ShowError(kMsgNothingRetrieved, "The retrieve file " + path + " is damaged: " + why + ".");
    return;
  }
  // Larger than any run of the technique writes: no run's file (nothing of it is read).
  if (const std::uint64_t limit = RetrieveFileLimit(d, m_params.m_ecnMode); limit > 0 && size > limit) {
    ShowError(kMsgNothingRetrieved,
              platform::Format("The retrieve file %s holds %llu bytes, more than a run can write (%llu).", path.c_str(),
                               static_cast<unsigned long long>(size), static_cast<unsigned long long>(limit)));
    return;
  }
  if (m_pointCount > 3 && !m_dataSaved) {
    platform::Beep(platform::BeepKind::Default);
    if (platform::MessageBox("Present data will be overridden!", "Warning", platform::Buttons::OkCancel,
                             platform::Icon::Warning) != platform::kIdOk)
      return;
  }
  const std::int32_t ecnMode = m_params.m_ecnMode;
  std::copy(d.dateTime, d.dateTime + 6, m_params.m_dateTime);
  m_technique = d.technique;
  g_lastTechnique = d.technique;
  {
    CTechName n;
    n.m_technique = m_technique, n.m_polarographic = m_polarographic, n.m_stripping = m_stripping;
    n.FillNames();
    m_techAbbrev = n.m_abbreviation, m_techName = n.m_name;
  }
  ResetData();
  m_fileName = "Retrieval Unsaved";
  SetTitle(m_fileName);
  d.params = m_params;
  const std::size_t M = static_cast<std::size_t>(m_arrayLength);
  ReadRetrieveBody(in, d, m_workX.data(), m_workY.data(), m_workX.data() ? M : 0, ecnMode);
  std::copy(d.dateTime, d.dateTime + 6, d.params.m_dateTime);
  m_params = d.params;
  m_pointCount = d.pointCount;
  // A sweep reversed during its run (its header says so): its records hold its potentials, and its
  // segments do not follow from the parameters.
  if (m_params.m_xValuesStored != 0) m_params.m_xValuesStored = XValuesStoredWord(m_technique, true);
  m_run.scanReversed = ScanReversedData(m_params) ? 1 : 0;
  // The sensitivity is snapped from its value alone, starting from a fresh record's
  // index: chronocoulometry's integrator indices of the header are not taken over.
  std::int32_t index = ExperimentParams{}.m_sensIndex;
  SnapSensitivity(m_technique, index, m_params.m_sensitivity);
  m_params.m_sensIndex = index;
  if (m_technique == kTechSwg) return;
  if (m_pointCount < 1) {
    ShowError(kMsgNothingRetrieved, path.empty() ? "" : NoPointText(d, size, path));
    return;
  }
  m_firstIndex = 0;
  m_lastIndex = m_pointCount;
  ForgetOldResults();
  CopyParamsToData();
  PreparePlotData();
  m_dataSaved = 0;
  m_run.impFollowUp = 0;
  UpdateAllViews();
  std::string said;
  if (d.endsInsideAPoint)
    said = platform::Format("The retrieve file %s ends inside a point: the %d points before it are brought back.",
                            path.c_str(), m_pointCount);
  if (const std::int64_t reached = SegmentsReached(m_params, m_workX.data(), m_pointCount); reached > 0) {
    if (!said.empty()) said += "\n";
    said += platform::Format(
        "The retrieve file %s holds %d points, %lld of the %s segments its header names: the "
        "run was cut short, or the file was.",
        path.c_str(), m_pointCount, static_cast<long long>(reached), platform::FormatG(m_params.m_segments).c_str());
  }
  if (!said.empty()) platform::MessageBox(said, "Warning", platform::Buttons::Ok, platform::Icon::Warning);
}
