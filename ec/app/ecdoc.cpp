/*
 * Sets up and tears down a document and moves its data set between a live record, which the next
 * run uses, and a snapshot, which is the data on display. The constructor puts defaults in place,
 * reads the settings, opens the instrument port, allocates the arrays and only then makes the
 * engines and hooks that work on them. Six equally long float arrays hold the traces. Copies
 * between them write only the entries the data set uses and zero what an earlier set left behind,
 * relying on a per-array note of how much was last written. The run state is partly shared: busy
 * checks look at the owner's run control and at the open documents.
 */
#include "app/ecdoc.h"
#include "base/techname.h"
#include "datafile/datafile.h"
#include "circuitsim/impsim.h"
#include "cvsim/cvfit.h"

#include <unistd.h>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>

#include "app/commands.h"
#include "app/dochooks.h"
#include "app/docport.h"
#include "app/ecapp.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "instrument/runflags.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/readfile.h"
#include "platform/text.h"
#include "platform/ui.h"

size_t CEcDoc::s_allocLimit = 0;

namespace {
bool g_busyWaitCalibrated = false;
bool g_dataLengthFixed = false;  // the first document fixes g_maxPoints for the process
}  // namespace

// Each index step doubles the length: index 0 gives 262,144 points, index 3 gives 2,097,152 and
// index 6 gives 16,777,216. The 0 for any other index tells the constructor to leave g_maxPoints
// alone.
std::int32_t DataLengthOfIndex(std::int32_t index) {
  if (index < 0 || index > 6) return 0;
  static_assert((262144 << 6) == kLargestDataLength, "index 6 is the largest data length");
  return 262144 << index;
}

// Measures in two passes: the first finds a loop count that suits this machine, the second times a
// plain counting loop of that size. With n = 2,000,000 the second pass counts to 20,000,000, and
// if that takes 40 ms the result is 500,000 loops per millisecond.
void CalibrateBusyWait() {
  if (g_busyWaitCalibrated) return;
  g_busyWaitCalibrated = true;
  std::uint32_t t0 = platform::TickCount();
  // Polling the clock stops after 100 ms or 10,000,000 rounds, whichever comes first, so start-up
  // is not held up for long.
  std::int64_t n = 0;
  while (n < 10000000 && platform::TickCount() - t0 < 100) ++n;
  // Plain counting is expected to run faster than polling the clock, hence ten times as many
  // rounds, to get a time long enough to measure.
  std::int64_t total = 10 * n;
  std::uint32_t t1 = platform::TickCount();
  volatile std::int64_t i = 0;  // volatile: the loop is counted, not optimised away
  while (i < total) i = i + 1;
  std::uint32_t t2 = platform::TickCount();
  // Unsigned subtraction stays right even when the tick counter wraps between the two readings.
  std::uint32_t elapsed = t2 - t1;
  if (elapsed == 0) elapsed = 1;  // the loop ran within one tick: count it as one
  std::int64_t perMs = total / elapsed;
  // A rate of 0 would turn every BusyWait into no wait at all, so at least one loop per
  // millisecond is kept.
  if (perMs < 1) perMs = 1;
  if (perMs > INT32_MAX) perMs = INT32_MAX;
  g_loopsPerMs = static_cast<std::int32_t>(perMs);
}

// Blocks the calling thread for the whole time. It needs g_loopsPerMs from CalibrateBusyWait: at
// 500,000 loops per millisecond, a wait of 20 ms counts to 10,000,000. The product is formed in 64
// bits because it can exceed 32.
void BusyWait(std::uint32_t ms) {
  std::int64_t total = static_cast<std::int64_t>(g_loopsPerMs) * ms;
  volatile std::int64_t i = 0;
  while (i < total) i = i + 1;
}

// The order matters: defaults come before LoadSettings, which may replace them, and the arrays
// must exist before LoadImpZero and CopyParamsToData fill them. The control is kept by reference,
// so it must outlive the document.
CEcDoc::CEcDoc(RunControl& control) : m_runControl(control) {
  // Paths beside the program.
  m_cfgPath = platform::ReplaceExtension(platform::ProgramPath(), ".cfg");
  m_cfgStatusPath = m_cfgPath;
  m_secmCfgPath = platform::JoinPath(platform::ProgramDir(), "secm.cfg");
  m_legacySecmCfgPath = platform::FromWindowsPath("c:\\qev\\secm.cfg");

  m_model = 2360;
  g_scalesDuringRun = 1;
  ResetGraphColors();
  ResetGraphFonts();
  g_lastDataDir.clear();
  g_macroText.clear();
  g_refElectrode.clear();
  g_lastFirmwareFile.clear();
  m_mechanismText.clear();

  // The configured model and series letter: the profile's Instrument section when it has them.
  g_modelExt = 5;
  {
    platform::Profile profile(platform::ReplaceExtension(platform::ProgramPath(), ".ini"));
    if (profile.HasKey("Instrument", "Model")) m_model = profile.GetInt("Instrument", "Model", m_model);
    if (profile.HasKey("Instrument", "Ext")) g_modelExt = profile.GetInt("Instrument", "Ext", g_modelExt);
  }
  // Set after the profile has been read, so that the global model and both parameter records below
  // agree with the configured one.
  g_model = m_model;

  m_showErrors = 1;
  for (ExperimentParams* p : {&m_params, &m_snapshot}) {
    p->m_technique = 0;
    p->m_model = m_model;
    p->m_modelSuffix = 5;
  }

  ResetData();
  m_techAbbrev = "CV";
  m_techName = "Cyclic Voltammetry";
  m_printContinue = 1;
  m_dataSaved = 1;

  if (g_stageStepMode == 0)
    g_stageNmPerPeriod = 16000.0;
  else if (g_stageStepMode == 1 || g_stageStepMode == 2)
    g_stageNmPerPeriod = 10000.0;
  g_fastComSpeed = 1;

  // Anything under the name is read (or said to be unreadable); only a missing file is written.
  if (platform::PathExists(m_cfgPath)) {
    LoadSettings();
  } else {
    SaveSettings(1);
  }

  // The search for the port happens once per process, for the first document. The flag is set
  // before the attempt, so a failed search is not repeated by later documents. Without an
  // application object the port is opened directly, with no search.
  if (!g_portInitDone) {
    g_portInitDone = 1;
    if (TheEcApp() && TheEcApp()->IsAutoscanEnabled() != 0)
      FindInstrumentPort();
    else
      OpenComPort();
  }
  OpenComPort();

  // Only the first document takes the length from the setting. AllocateArrays then sets
  // g_dataLengthFixed, so a setting changed later has no effect on g_maxPoints until the program
  // starts again.
  if (!g_dataLengthFixed) {
    std::int32_t n = DataLengthOfIndex(g_dataLengthIndex);
    if (n > 0) g_maxPoints = n;
  }
  CalibrateBusyWait();
  AllocateArrays();
  LoadImpZero();

  CopyParamsToData();
  ResetData();
  // Taking back the data of an interrupted run belongs to File > Retrieve.
  InitCircuitCopy();
  m_impSimEngine = std::make_unique<CImpSimEngine>();
  BindCommands(*this, CmdOwner::Doc);
  InstallCircuitHooks();
  InstallViewHooks();
  RegisterMacroCommands();
  RegisterListingCommands();
  m_cvFit = std::make_unique<CCvFitEngine>();
}

// The settings are written each time a document closes, to the file last read or written, and not
// necessarily to m_cfgPath.
CEcDoc::~CEcDoc() {
  for (auto* b : {&m_workX, &m_workY, &m_workY2, &m_dataX, &m_dataY, &m_dataY2}) b->Free();
  for (auto& z : m_impZero) z.Free();
  SaveSettings(0);
}

// A new document is refused while document commands are locked.
bool CEcDoc::OnNewDocument() { return g_docCommandsLocked == 0; }

std::string CEcDoc::GetProgramDir() const { return platform::ProgramDir(); }

// All six arrays get the same length or none does. With a limit of 100,000 and 262,144 points
// wanted, the lengths tried are 262,144, 131,072 and 65,536, and the last is kept. If even one
// point cannot be had, the length becomes 0. The length reached is written back to g_maxPoints.
void CEcDoc::AllocateArrays() {
  // The arrays must exist for the document to work: a length that cannot be had
  // is reported and the next smaller one tried.
  std::int32_t want = g_maxPoints > 0 ? g_maxPoints : 262144;
  std::int32_t n = want;
  platform::Block<float>* arrays[6] = {&m_workX, &m_workY, &m_workY2, &m_dataX, &m_dataY, &m_dataY2};
  for (;;) {
    bool ok = true;
    for (auto* a : arrays) {
      if (s_allocLimit != 0 && static_cast<size_t>(n) > s_allocLimit) {
        ok = false;
        break;
      }
      if (!a->Allocate(static_cast<size_t>(n))) {
        ok = false;
        break;
      }
    }
    if (ok) break;
    // The arrays already obtained are given back before the next try, so that their memory counts
    // towards the smaller set.
    for (auto* a : arrays) a->Free();
    if (n <= 1) {
      n = 0;
      break;
    }
    n /= 2;
  }
  if (n != want) {
    platform::Beep();
    platform::MessageBox(platform::Format("Not enough memory for data arrays of %d points.\n"
                                          "The data length is reduced to %d points.",
                                          want, n),
                         "Warning", platform::Buttons::Ok, platform::Icon::Warning);
  }
  m_arrayLength = n;
  g_maxPoints = n;
  g_dataLengthFixed = true;
  // Fresh arrays hold zeros only.
  for (auto* a : arrays) EndEntries(*a, 0);
  for (auto& z : m_impZero) z.Allocate(108);
}

void CEcDoc::LoadImpZero() {
  // The zero-correction file lives in the program folder.
  std::string path = platform::JoinPath(platform::ProgramDir(), "impzero.bin");
  if (!platform::PathExists(path)) return;
  std::string why;
  // Opened only to learn the reason for a failure, which the message quotes; the descriptor is
  // closed at once and ReadZeroFile reads the file by its path.
  const int fd = platform::OpenRegularFile(path, nullptr, &why);
  if (fd < 0) {
    platform::MessageBox(
        "The impedance zero file " + path + " cannot be read (" + why + ").\nImpedance data are not corrected with it.",
        "Warning", platform::Buttons::Ok, platform::Icon::Warning);
    return;
  }
  ::close(fd);
  std::int32_t technique = -1, count = 0;
  std::vector<float> x;
  if (!dochooks::ReadZeroFile(path, technique, count, x)) {
    platform::MessageBox(
        "The impedance zero file " + path + " is not a data file.\nImpedance data are not corrected with it.",
        "Warning", platform::Buttons::Ok, platform::Icon::Warning);
  } else if (technique == kTechImp) {
    std::int32_t n = count < 108 ? count : 108;
    if (n < 0) n = 0;
    // The values come as two runs, one after the other: with a count of 60, x[0] to x[59] go to
    // block 2 and x[60] to x[119] to block 3. The loops also stop at the end of x, and a block
    // that could not be allocated is skipped.
    for (std::int32_t i = 0; i < n && static_cast<size_t>(i) < x.size() && !m_impZero[2].empty(); ++i)
      m_impZero[2][i] = x[i];
    for (std::int32_t i = 0; i < n && static_cast<size_t>(n + i) < x.size() && !m_impZero[3].empty(); ++i)
      m_impZero[3][i] = x[n + i];
  }
  m_impZeroFound = 1;
  m_impZeroLoaded = 1;
}

// Assigning a fresh CircuitCopy zeroes the header, so the steps of 20 merely pass over zeros. The
// nonzero words end up at index 0 (2), 2 (300), 3 (5000), 46 (9600) and 47 (5000); a changed step
// would shift every later word.
void CEcDoc::InitCircuitCopy() {
  CircuitCopy& c = m_circuitCopy;
  c = CircuitCopy();
  // 2, 0, 300, 5000, 0, twenty zeros, 0, twenty zeros, 9600, 5000, 0, twenty zeros, 0, twenty zeros.
  std::int32_t* h = c.header;
  int i = 0;
  for (std::int32_t v : {2, 0, 300, 5000, 0}) h[i++] = v;
  i += 20;
  h[i++] = 0;
  i += 20;
  h[i++] = 9600;
  h[i++] = 5000;
  h[i++] = 0;
  i += 20;
  h[i++] = 0;
}

void CEcDoc::ClearResults() {
  // The view's gestures end and the derived plots and analysis results go; the data stay.
  m_zoomed = m_manualBaselineOn = m_pointModifyOn = m_manualResultsOn = m_manualResultsLast = 0;
  m_tafelResults = m_corrosionDone = 0;
  m_xyPlot = m_peakParamPlot = m_semilogPlot = m_specialPlot = m_calibPlot = m_stdAddPlot = 0;
  m_resultsShown = 0;
  for (auto& f : m_resultFlags) f = 0;
  m_dataDrawn = 1;
  m_xyPlotFiles = 0;
  for (auto& f : m_fileResultFlags) f = 0;
  m_peakResultFlag = 0;
  m_plotMode = kPlotSingle;
}

// For use when the data themselves are replaced. ClearResults alone leaves the CV fit standing,
// which is right only while the fitted data are still there.
void CEcDoc::ForgetOldResults() {
  ClearResults();
  // The fitted curve, its range lines and its error belong to the data that were fitted.
  m_cvFitResult = 0;
  m_cvFitError = 1e40;
  m_cvFitShown = 0;
}

bool CEcDoc::IsBusy() const { return m_runRequested != 0 || g_docCommandsLocked != 0; }

// Checks this document and the shared run control first, then the open documents, since a run may
// be requested in another window before it starts. Documents of another class are skipped by the
// cast.
bool CEcDoc::InstrumentBusy() const {
  if (m_runRequested || m_simRequested || m_runControl.active || m_runControl.commandActive) return true;
  if (const platform::App* app = platform::App::Current())
    for (platform::Document* d : app->Documents())
      if (const auto* doc = dynamic_cast<const CEcDoc*>(d); doc && (doc->m_runRequested || doc->m_simRequested))
        return true;
  return false;
}

// Prefers this document, then takes the first busy one in the application's list. It does not look
// at the run control, so it can return nullptr while InstrumentBusy is true because of an
// instrument command.
CEcDoc* CEcDoc::RunningDocument(bool simulations) {
  auto busy = [simulations](const CEcDoc& d) { return d.m_runRequested || (simulations && d.m_simRequested); };
  if (busy(*this)) return this;
  if (const platform::App* app = platform::App::Current())
    for (platform::Document* d : app->Documents())
      if (auto* doc = dynamic_cast<CEcDoc*>(d); doc && busy(*doc)) return doc;
  return nullptr;
}

// A count and not a flag, so nested commands work: the instrument counts as busy until the last of
// these objects is destroyed.
CEcDoc::InstrumentCommand::InstrumentCommand(RunControl& c) : m_control(c) { ++m_control.commandActive; }
CEcDoc::InstrumentCommand::~InstrumentCommand() { --m_control.commandActive; }

// The block must be one of the six arrays, matched by address. The search stops at the last index
// without comparing it, so any other block would get the entry of m_dataY2.
CEcDoc::HeldEntries& CEcDoc::HeldOf(const platform::Block<float>& a) {
  const platform::Block<float>* const arrays[6] = {&m_workX, &m_workY, &m_workY2, &m_dataX, &m_dataY, &m_dataY2};
  int k = 0;
  while (k < 5 && arrays[k] != &a) ++k;
  return m_held[k];
}

// Clears only what can be left over: if the array held 5,000 entries and 2,000 are coming, entries
// 2,000 to 4,999 are zeroed; if more are coming than were held, nothing is. The caller must then
// write all count entries and call EndEntries, as the first count entries still hold old values.
float* CEcDoc::BeginEntries(platform::Block<float>& a, std::size_t count) {
  count = std::min(count, a.size());
  const HeldEntries& held = HeldOf(a);
  // Written by anything but these copies since: all of it may hold values.
  const std::size_t end = held.generation == a.Generation() ? std::min(held.entries, a.size()) : a.size();
  // (A long stretch costs the pages of it that were touched.)
  if (end > count) platform::ZeroFloats(a.data() + count, end - count);
  return a.data();
}

void CEcDoc::EndEntries(platform::Block<float>& a, std::size_t count) {
  // The write is marked before the generation is noted; the other way round the note would be out
  // of date at once and the next copy would clear the whole remainder.
  a.MarkWritten();
  HeldOf(a) = {a.Generation(), std::min(count, a.size())};
}

// A null source counts as no entries and leaves the array all zeros. The source must not overlap
// the target, because memcpy does the copying.
void CEcDoc::TakeEntries(platform::Block<float>& a, const float* from, std::size_t count) {
  count = from ? std::min(count, a.size()) : 0;
  float* to = BeginEntries(a, count);
  if (count) std::memcpy(to, from, count * sizeof(float));
  EndEntries(a, count);
}

namespace {
// The first count entries of from into to (as far as both hold).
void CopyArray(CEcDoc& d, platform::Block<float>& to, const platform::Block<float>& from, std::size_t count) {
  d.TakeEntries(to, from.data(), std::min(count, from.size()));
}
}  // namespace

// Widens x and y, but not z, to the end of the plotted range. If the data set takes 1,000 entries
// and the range ends at 1,500, then 1,500 are copied; a range end below 0 or beyond the arrays is
// first brought within them.
CEcDoc::ArrayExtent CEcDoc::ExtentOf(const ExperimentParams& p, std::int32_t points, std::int32_t extra,
                                     std::int32_t rangeEnd) const {
  const std::int32_t length = std::max(m_arrayLength, 0);
  const CDataFile::Extent e = CDataFile::ExtentOf(p, points, extra, static_cast<std::size_t>(length));
  // The plotted range lies in the data set; where it reaches beyond (a range set by hand), it is kept too.
  const std::size_t shown = static_cast<std::size_t>(std::clamp(rangeEnd, 0, length));
  return {std::max(e.x, shown), std::max(e.y, shown), e.z};
}

CEcDoc::ArrayExtent CEcDoc::WorkExtent() const {
  // The live and present extra-point counts can differ, as CopyParamsToData does not carry the one
  // over to the other. The larger is used so that no extra points are cut off.
  return ExtentOf(m_params, m_pointCount, std::max(m_runExtraPointCount, m_extraPointCount), m_lastIndex);
}

CEcDoc::ArrayExtent CEcDoc::DataExtent() const {
  return ExtentOf(m_snapshot, m_plotPointCount, m_extraPointCount, m_plotRangeEnd);
}

// Makes the live data set the present one. The work arrays stay unchanged.
void CEcDoc::CopyParamsToData() {
  DataTexts& t = m_dataTexts;
  t.techAbbrev = m_techAbbrev;
  t.techName = m_techName;
  t.header = m_dataHeader;
  t.note = m_dataNote;
  t.xTitle = m_xTitle;
  t.xUnit = m_xUnit;
  t.yTitle = m_yTitle;
  t.yUnit = m_yUnit;
  t.refElectrode = g_refElectrode;
  t.instrumentId = m_instrumentId;

  // Every field of the live record, except those the snapshot keeps as its own.
  const std::int32_t keepSegmentOption = m_snapshot.m_segmentOption;
  const std::int32_t keepPeakDef = m_snapshot.m_peakDefSetting;
  const float keepValue7 = m_snapshot.paramValue7;
  const float keepExtraInterval = m_snapshot.extraInterval;
  // The whole record is assigned and the snapshot's own four fields are put back after it, so a
  // field newly added to ExperimentParams is copied unless it is saved and restored here too.
  m_snapshot = m_params;
  m_snapshot.m_segmentOption = keepSegmentOption;
  m_snapshot.m_peakDefSetting = keepPeakDef;
  m_snapshot.paramValue7 = keepValue7;
  m_snapshot.extraInterval = keepExtraInterval;
  m_snapshot.m_rdeOn = g_rdeRotateRun;

  m_plotPointCount = m_pointCount;
  m_plotPointCount2 = m_pointCount2;
  m_plotPointCount3 = m_pointCount3;
  m_plotRangeStart = m_firstIndex;
  m_plotRangeEnd = m_lastIndex;

  const ArrayExtent e = WorkExtent();
  CopyArray(*this, m_dataX, m_workX, e.x);
  CopyArray(*this, m_dataY, m_workY, e.y);
  // Without a stored third array m_dataY2 is not touched and keeps its earlier contents, so
  // m_thirdArrayStored must be checked before reading it.
  if (m_params.m_thirdArrayStored) CopyArray(*this, m_dataY2, m_workY2, e.z);
}

// The way back, though not an exact mirror: three fields of the live record are kept instead of
// four, and the extra interval also goes to m_runExtraInterval. The reference electrode and the
// rotation switch are globals, so the call changes them for every document.
void CEcDoc::CopyParamsFromData() {
  const DataTexts& t = m_dataTexts;
  m_techAbbrev = t.techAbbrev;
  m_techName = t.techName;
  m_dataHeader = t.header;
  m_dataNote = t.note;
  m_xTitle = t.xTitle;
  m_xUnit = t.xUnit;
  m_yTitle = t.yTitle;
  m_yUnit = t.yUnit;
  g_refElectrode = t.refElectrode;
  m_instrumentId = t.instrumentId;

  const std::int32_t keepSegmentOption = m_params.m_segmentOption;
  const std::int32_t keepPeakDef = m_params.m_peakDefSetting;
  const float keepValue7 = m_params.paramValue7;
  // m_technique, m_polarographic and m_stripping are references into m_params, so this assignment
  // changes them as well.
  m_params = m_snapshot;
  m_params.m_segmentOption = keepSegmentOption;
  m_params.m_peakDefSetting = keepPeakDef;
  m_params.paramValue7 = keepValue7;
  g_rdeRotateRun = m_snapshot.m_rdeOn;
  m_runExtraPointCount = m_extraPointCount;
  m_runExtraInterval = m_snapshot.extraInterval;

  m_pointCount = m_plotPointCount;
  m_pointCount2 = m_plotPointCount2;
  m_pointCount3 = m_plotPointCount3;
  m_firstIndex = m_plotRangeStart;
  m_lastIndex = m_plotRangeEnd;

  const ArrayExtent e = DataExtent();
  CopyArray(*this, m_workX, m_dataX, e.x);
  CopyArray(*this, m_workY, m_dataY, e.y);
  if (m_snapshot.m_thirdArrayStored) CopyArray(*this, m_workY2, m_dataY2, e.z);
}
