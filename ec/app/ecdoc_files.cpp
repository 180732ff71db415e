// The document's data file commands: open, load, save, Save As, the close
// question, the multiple-file selection and the batch file commands.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/doccmds.h"
#include "app/dochooks.h"
#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "base/techname.h"
#include "datafile/datafile.h"
#include "datafile/textread.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/ui.h"

// Moves data sets between disk files and the document, and runs the commands that work through a
// list of selected files. A load reads into a temporary CDataFile, copies it to m_snapshot,
// m_dataTexts and the m_dataX, m_dataY and m_dataY2 arrays, then calls CopyParamsFromData and
// PreparePlotData before the views are refreshed. A save goes the other way: FillRecordForSave
// fills a record from m_params and the work arrays, and SaveData has it written. The batch
// commands share m_fileQueue, which SelectDataFiles must fill before PopNextSelectedFile takes
// entries from it. The globals g_lastOpenPath and g_lastDataDir carry the path and folder from one
// step to the next.
platform::Hook<void(CEcDoc&)> CEcDoc::s_makeZplotSource{"CEcDoc::s_makeZplotSource"};
platform::Hook<void(CEcDoc&)> CEcDoc::s_releaseZplotSource{"CEcDoc::s_releaseZplotSource"};

// Without an installed hook this does nothing, so a caller must look at m_zplotSource to learn
// whether a source was made.
void CEcDoc::vtk_makeSource_Zplot() {
  if (s_makeZplotSource) s_makeZplotSource(*this);
}

void CEcDoc::ReleaseZplotSource() {
  if (s_releaseZplotSource) s_releaseZplotSource(*this);
}

// Command 32997: no menu item, button or key carries it.
void CEcDoc::OnGraphicsTestvtk() { platform::MessageBox("CEcDoc::OnGraphicsTestvtk - should not be here"); }

void CEcDoc::OnUpdateGraphicsTestvtk(platform::CmdUI& ui) {
  (void)ui;  // the state is left as it is
  platform::MessageBox("CEcDoc::OnUpdateGraphicsTestvtk - should not be here");
}

// Brings the plot source in line with the technique and graph type. It acts on a change only: a
// source is made when the plot is wanted and none is built, and released when one is built and no
// longer wanted. Call it after m_technique and m_graphType are set, since both decide the outcome.
void CEcDoc::UpdateZplotState() {
  m_bVtkZplot = (m_technique == kTechImp && m_graphType == 4) ? 1 : 0;
  if (m_bVtkZplot && !m_bVtkZplotSourceBuilt) {
    vtk_makeSource_Zplot();
    // The flag is taken from the source itself, not from the call having been made. If nothing was
    // made it stays 0, and the next update tries again.
    m_bVtkZplotSourceBuilt = m_zplotSource ? 1 : 0;
  } else if (!m_bVtkZplot && m_bVtkZplotSourceBuilt) {
    ReleaseZplotSource();
    m_bVtkZplotSourceBuilt = 0;
  }
}

// Node records are copied whole with memcpy, in both directions, between the file record and
// m_circuitCopy. A different size would shift fields or run past the end of a record.
static_assert(sizeof(CircuitRecord) == CDataFile::kNodeBytes, "node records are 180 bytes");

namespace dochooks {

// The impedance zero file: technique, point count and the x values of a binary data file.
bool ReadZeroFile(const std::string& path, std::int32_t& technique, std::int32_t& pointCount, std::vector<float>& x) {
  // A g_maxPoints of zero or less does not give an empty record; 262144 entries are used instead.
  CDataFile rec(static_cast<std::size_t>(g_maxPoints > 0 ? g_maxPoints : 262144), CDataFile::Arrays::ForRead);
  rec.m_showErrors = 0;
  rec.m_typeWord = g_cfgMagic;
  rec.m_filePath = path;
  if (!rec.ReadBinaryFile(false)) return false;
  technique = rec.m_p.m_technique;
  pointCount = rec.m_pointCount;
  // Two x values per point are wanted, up to 216 in all: 50 points give 100 values, 200 points
  // give 216, and a negative count gives none. The min with Capacity() on the next line keeps the
  // copy inside the record's array.
  const std::size_t want = std::min<std::size_t>(2 * static_cast<std::size_t>(std::max(0, pointCount)), 216);
  x.assign(rec.m_x, rec.m_x + std::min(want, rec.Capacity()));
  return true;
}

}  // namespace dochooks

namespace {
// The program's list of recent files takes a file opened or saved as data.
void AddToRecentFiles(const std::string& path) {
  // The cast gives null when there is no current application or it is of another class, and the
  // path is then not listed.
  if (auto* app = dynamic_cast<CEcApp*>(platform::App::Current())) app->AddToRecentFileList(path);
}
}  // namespace

namespace {

// Returns the last four characters, dot included for a three-letter extension: "run.txt" gives
// ".txt", while "run.html" gives "html". A path without a dot, or of three characters or fewer,
// gives an empty string, which matches neither text extension in OnOpenDocument.
std::string ExtOf4(const std::string& path) {
  if (path.find('.') == std::string::npos || path.size() <= 3) return {};
  return path.substr(path.size() - 4);
}

// Parses the bar-separated filter form ("Data Files (*.bin) |*.bin||").
std::vector<platform::FileFilter> ParseFilter(const std::string& f) {
  std::vector<platform::FileFilter> out;
  std::vector<std::string> parts;
  std::string cur;
  for (char c : f) {
    if (c == '|') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  // Parts are taken in pairs of description and pattern. "Data Files (*.bin) |*.bin||" splits into
  // three parts, the last one empty, and so gives one filter; an odd part left at the end is
  // ignored.
  for (std::size_t k = 0; k + 1 < parts.size(); k += 2) {
    if (parts[k].empty() && parts[k + 1].empty()) break;
    out.push_back({parts[k], parts[k + 1]});
  }
  return out;
}

bool Contains(std::initializer_list<int> list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }
}  // namespace

// ---------------------------------------------------------------- opening

bool CEcDoc::OnOpenDocument(const std::string& path) {
  // The file is opened and closed once just to prove it can be read, before anything in the
  // document changes.
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
  } else {
    platform::MessageBox("Can not open file for read.\n" + path, "Error");
    return false;
  }
  // Nothing is opened while a run is requested or the document commands are locked. This refusal
  // shows no message here.
  if (m_runRequested || g_docCommandsLocked) return false;
  const std::string ext = ExtOf4(path);
  // The extension, in either case, picks the reader: .txt and .csv go through ReadTextFile and
  // LoadFromDataFile, and every other name is read as a binary data file.
  if (platform::EqualsNoCase(ext, ".txt") || platform::EqualsNoCase(ext, ".csv")) {
    CDataFile rec(static_cast<std::size_t>(m_arrayLength));
    rec.m_loading = 1;
    rec.m_configuredModel = m_model;
    rec.m_typeWord = g_cfgMagic;
    // The data file dialogs start next in the folder of this file.
    rec.m_directory = g_lastDataDir;
    rec.m_filePath = path;
    rec.SplitPath();
    if (ReadTextFile(rec, path) == 0) {
      // A refused file leaves the present document as it was, under its own name.
      platform::MessageBox("Open Document: error reading " + path);
      return false;
    }
    if (!LoadFromDataFile(rec)) return false;
    SetTitle(path);
    m_fileName = path;
    m_openPath = path;
    g_lastOpenPath = path;
  } else {
    m_openPath = path;
    // LoadDataFile takes no argument and reads its path from g_lastOpenPath, so this must be set
    // before the call.
    g_lastOpenPath = path;
    // A file that cannot be read is refused: no window with an empty data set under its name.
    if (!LoadDataFile()) return false;
    SetTitle(platform::BaseName(path));
  }
  // Reached after a successful load by either route. SaveData later hands m_lastPath to the Save
  // As dialog.
  m_lastPath = path;
  SetPathName(path);
  AddToRecentFiles(path);
  return true;
}

// Copies parameters, counts, visible range and texts. With arrays false the data arrays are left
// alone and the caller must call CopyRecordArrays itself, as LoadFromDataFile does after showing
// its notice.
void CEcDoc::CopyRecordToSnapshot(CDataFile& rec, bool arrays) {
  CDataFile::CopyRecord(m_snapshot, rec.m_p);
  m_plotPointCount = rec.m_pointCount;
  m_extraPointCount = rec.m_extraPointCount;
  m_plotPointCount2 = rec.m_pointCount2;
  m_plotPointCount3 = rec.m_pointCount3;
  m_plotRangeStart = rec.m_firstIndex;
  m_plotRangeEnd = rec.m_lastIndex;
  DataTexts& t = m_dataTexts;
  t.techAbbrev = rec.m_techAbbrev;
  t.techName = rec.m_techName;
  t.header = rec.m_header;
  t.note = rec.m_note;
  t.xTitle = rec.m_xTitle;
  t.xUnit = rec.m_xUnit;
  t.yTitle = rec.m_yTitle;
  t.yUnit = rec.m_yUnit;
  t.refElectrode = rec.m_refElectrode;
  t.instrumentId = rec.m_instrumentId;
  if (arrays) CopyRecordArrays(rec);
}

void CEcDoc::CopyRecordArrays(CDataFile& rec) {
  // A record made without arrays leaves the document's arrays as they are.
  if (!rec.HasArrays()) return;
  const CDataFile::Extent e = rec.ExtentInUse();
  // A sweep's potentials owed by the read are written straight into the document's array.
  const std::size_t nx = std::min(m_dataX.size(), e.x);
  if (rec.XPending() && rec.FillX(BeginEntries(m_dataX, nx), nx)) {
    EndEntries(m_dataX, nx);
  } else {
    // Taken when no potentials are owed or the direct fill did not succeed: the x values are
    // completed in the record first and then copied like the other arrays.
    rec.BuildX();
    TakeEntries(m_dataX, rec.m_x, e.x);
  }
  TakeEntries(m_dataY, rec.m_y, e.y);
  TakeEntries(m_dataY2, rec.m_z, e.z);
}

// Widens high and low to the first and last frequency, never narrowing them, and corrects the
// points per decade from the data. It handles falling and rising frequencies and looks at the end
// points only, so it relies on x being in order.
void CEcDoc::AdjustImpedanceRange(const float* x, std::int32_t n, float& high, float& low, float& ppd) {
  if (n < 1 || !x) return;
  // Equal ends cover the single point as well as a flat series; neither has a decade to measure,
  // and all three values stay as given.
  if (x[0] == x[n - 1]) return;
  const std::int32_t k = static_cast<std::int32_t>(ppd);
  // ppd serves as an index into x, so it must lie within the data. With 4 points and a ppd of 12
  // there is no x[12] to compare, and ppd is left unchanged.
  const bool kIn = k >= 0 && k < n;
  if (x[n - 1] < x[0]) {
    if (x[0] > high) high = x[0];
    if (x[n - 1] < low) low = x[n - 1];
    // If x[k] is a tenth of x[0], ppd already fits. Otherwise the first point one decade down
    // gives it: for 1000, 464.16, 215.44, 100, 46.416, 21.544, 10 and a ppd of 5, x[5] is not 100,
    // the search stops at i = 3, and ppd becomes 3. If no point fits, ppd keeps its value.
    if (kIn && std::fabs(x[0] - 10 * x[k]) > 1e-5f * x[k]) {
      for (std::int32_t i = 1; i < n; ++i)
        if (std::fabs(x[0] - 10 * x[i]) < 1e-5f * x[k]) {
          ppd = static_cast<float>(i);
          break;
        }
    }
  } else {
    if (x[0] < low) low = x[0];
    if (x[n - 1] > high) high = x[n - 1];
    // The same test for rising frequencies, where the point one decade on must be ten times x[0].
    if (kIn && std::fabs(x[k] - 10 * x[0]) > 1e-5f * x[0]) {
      for (std::int32_t i = 1; i < n; ++i)
        if (std::fabs(x[i] - 10 * x[0]) < 1e-5f * x[0]) {
          ppd = static_cast<float>(i);
          break;
        }
    }
  }
}

// Loads the binary file named by g_lastOpenPath. It returns false when the user declines to
// replace unsaved data, when the read fails or when the file has no points; in each case the
// present data set is still untouched.
bool CEcDoc::LoadDataFile() {
  if (g_warnOverwrite && !m_dataSaved) {
    platform::Beep(platform::BeepKind::Warning);
    if (platform::MessageBox("Present data will be overridden!", "Warning", platform::Buttons::OkCancel,
                             platform::Icon::Warning) != platform::kIdOk)
      return false;
  }
  CDataFile rec(static_cast<std::size_t>(m_arrayLength), CDataFile::Arrays::ForRead);
  rec.m_loading = 1;
  rec.m_configuredModel = m_model;
  rec.m_typeWord = g_cfgMagic;
  rec.m_directory = g_lastDataDir;
  rec.m_filePath = g_lastOpenPath;
  rec.m_sweepXOnDemand = true;  // CopyRecordToSnapshot writes a sweep's potentials into m_dataX
  // The record is copied in only when the whole file was read: a refused file leaves the data as they were.
  if (!rec.ReadBinaryFile()) return false;
  if (rec.m_pointCount == 0) {
    // A file without data points would open as an empty data set: said (unless the read
    // already said why it emptied the data set), and refused.
    if (rec.m_lastError != CDataFile::kInvalidTechniqueCode) rec.ShowError(CDataFile::kNoPointsCode);
    return false;
  }

  m_fileName = platform::BaseName(g_lastOpenPath);
  g_lastDataDir = rec.m_directory;
  // From here on the present data set is being replaced, so every check that can refuse the file
  // has to come before this call.
  CopyRecordToSnapshot(rec, true);
  const std::int32_t t = m_snapshot.m_technique;
  // A range that the data go beyond is widened to them. An FT run (a file that holds the mode:
  // version 26 on) measures the frequencies of its signal, some below the low frequency set, and
  // keeps the range it was set to.
  const bool ftRun = rec.m_version >= 26 && m_snapshot.m_impMode == kImpModeFt;
  if (t == kTechImp && !ftRun)
    AdjustImpedanceRange(rec.m_x, rec.m_pointCount, m_snapshot.m_highFreq, m_snapshot.m_lowFreq,
                         m_snapshot.m_pointsPerDecade);
  if ((t == kTechCv || t == kTechLsv) && rec.m_p.m_sourceSimulation) {
    // Both sets receive the same values, so after an open the working settings and their Data
    // counterpart agree. FillRecordForSave writes from m_simSettings.
    for (SimSettings* s : {&m_simSettings, &m_simSettingsData}) {
      s->flags[0] = rec.m_simInt1;
      s->flags[1] = rec.m_simInt2;
      std::copy(std::begin(rec.m_simIndex), std::end(rec.m_simIndex), s->indexes);
      s->values[0] = rec.m_simValue1;
      s->values[1] = rec.m_simValue3;
      s->values[2] = rec.m_p.simValue;
      for (int k = 0; k < 14; ++k) {
        s->reactions[k][0] = rec.m_simReactionA[k];
        s->reactions[k][1] = rec.m_simReactionB[k];
        s->reactions[k][2] = rec.m_simReactionC[k];
      }
      for (int k = 0; k < 10; ++k) {
        s->species[k][0] = rec.m_simSpeciesA[k];
        s->species[k][1] = rec.m_simSpeciesB[k];
      }
      std::memcpy(s->labels, rec.m_simLabel, sizeof s->labels);
      std::memcpy(s->reactionText, rec.m_simText, sizeof s->reactionText);
    }
    m_simValue4 = m_simValue4Data = rec.m_simValue4;
    m_mechanismText = m_mechanismTextData = rec.m_mechanismText;
  }
  if (t == kTechImp && (rec.m_p.m_sourceSimulation || rec.m_p.m_sourceFit)) {
    m_circuitCopy.nodeCount = rec.m_circuitNodeCount;
    m_circuitCopy.elementCount = rec.m_circuitElementCount;
    // The element count is itself a valid index, hence the <=; a count of 3 visits records 0 to 3.
    // The second condition stops a large count from the file at the end of the array.
    for (int k = 0; k <= rec.m_circuitElementCount && k < CDataFile::kElements; ++k) {
      unsigned char* r = rec.m_circuitElements[k];
      std::int32_t type, first, second;
      // The fields sit at fixed byte offsets in a raw record, and memcpy reads them without
      // relying on alignment.
      std::memcpy(&type, r + 12, 4);
      std::memcpy(&first, r + 24, 4);
      std::memcpy(&second, r + 48, 4);
      // A first value below 1 counts as not set, and both values get a default by type: 1 below
      // type 5, 2 for type 5, 3 above it.
      if (first < 1) {
        first = second = type < 5 ? 1 : type == 5 ? 2 : 3;
      }
      // A 'T' in byte 10 is turned into a 1 in byte 52 and lowers the second value by one. A type
      // 5 record with first 0 and a 'T' thus ends with first 2, second 1 and byte 52 set. The
      // defaults must be applied before this step, or the lowered value would be overwritten.
      if (r[10] == 'T') {
        r[52] = 1;
        second -= 1;
      }
      r[10] = 0;
      // The changed values go back into the record itself, because the whole array is copied to
      // the document after the loop.
      std::memcpy(r + 24, &first, 4);
      std::memcpy(r + 48, &second, 4);
    }
    // The whole 276-byte records are kept (the older copy kept only 216 bytes of each).
    std::memcpy(m_circuitElements, rec.m_circuitElements, sizeof m_circuitElements);
    for (int k = 0; k < CDataFile::kNodes; ++k)
      std::memcpy(&m_circuitCopy.records[k], rec.m_circuitNodes[k], CDataFile::kNodeBytes);
    LoadCircuitCopy();
  }
  m_markCount = rec.m_markCount;
  // Every slot is copied, not just the first m_markCount, so no mark of the previous data set
  // remains behind the new ones.
  for (int k = 0; k < CDataFile::kMarks; ++k) {
    m_markX[k] = rec.m_markX[k];
    m_markY[k] = rec.m_markY[k];
    m_markText[k] = rec.m_markText[k];
    m_markInt1[k] = rec.m_markInt1[k];
    m_markInt2[k] = rec.m_markInt2[k];
  }
  m_graphType = m_graphType2 = m_graphTypeLoaded = m_snapshot.m_segmentDisplay;
  // The test depends on the numeric order of the technique constants: whatever lies from kTechCv
  // to kTechTafel is treated as a sweep. A new constant placed between them would be one too.
  m_sweepData = (t >= kTechCv && t <= kTechTafel) ? 1 : 0;
  if (Contains({kTechCp, kTechPsa, kTechCpcr, kTechSecm, kTechPac, kTechIstep, kTechSpc, kTechSisecm}, t))
    m_cellControlOption = 1;
  g_lastTechnique = t;
  m_run.scanReversed = ScanReversedData(m_snapshot) ? 1 : 0;  // the file keeps a reversal with its x values
  ForgetOldResults();
  // This follows the last changes to m_snapshot, such as the widened frequency range, so that the
  // parameters are taken from the final values.
  CopyParamsFromData();
  PreparePlotData();
  // The range must span at least one point, and it is tested after PreparePlotData has run.
  if (m_plotRangeEnd - m_plotRangeStart >= 1) {
    m_dataSaved = 1;
    m_run.impFollowUp = 0;
    UpdateZplotState();
  } else {
    ShowError(kMsgNoData);
    // The new data set has already replaced the old one, so the open counts as done and
    // OnOpenDocument goes on to set the title and path.
    return true;
  }
  UpdateAllViews();
  return true;
}

// Takes over a record that was already read from a text file. Unlike LoadDataFile it does not ask
// about unsaved data, and it keeps a few of the window's own settings in place of the file's.
bool CEcDoc::LoadFromDataFile(CDataFile& rec) {
  // A file without a single point leaves the window as it was: its name, data and plot.
  if (rec.m_pointCount < 1 && rec.m_pointCount2 < 1 && rec.m_pointCount3 < 1) {
    ShowError(kMsgNoData);
    return false;
  }
  g_lastDataDir = rec.m_directory;
  m_fileName = rec.m_fileName;
  m_titlePending = 1;
  // These four settings are kept from the window's parameters. They are put into m_snapshot after
  // the record is copied, which would overwrite them, and before CopyParamsFromData runs.
  const std::int32_t peak2 = m_params.m_peakSetting2;
  const float v19 = m_params.paramValue19, v20 = m_params.paramValue20, v21 = m_params.paramValue21;
  CopyRecordToSnapshot(rec, false);
  // A text file read only in part says once what it left out.
  if (!rec.m_readNotice.empty())
    platform::MessageBox(rec.m_readNotice, "Warning", platform::Buttons::Ok, platform::Icon::Warning);
  CopyRecordArrays(rec);
  m_snapshot.m_peakSetting2 = peak2;
  m_snapshot.paramValue19 = v19;
  m_snapshot.paramValue20 = v20;
  m_snapshot.paramValue21 = v21;
  // The axis settings from the record are cleared, so the imported data do not start with them.
  m_snapshot.m_xAxisSetting1 = m_snapshot.m_xAxisSetting2 = 0;
  m_snapshot.m_yAxisSetting1 = m_snapshot.m_yAxisSetting2 = 0;
  m_graphType = m_graphType2 = m_graphTypeLoaded = m_snapshot.m_segmentDisplay;
  const std::int32_t t = m_snapshot.m_technique;
  m_sweepData = (t >= kTechCv && t <= kTechTafel) ? 1 : 0;
  g_lastTechnique = t;
  m_run.scanReversed = ScanReversedData(m_snapshot) ? 1 : 0;  // the file keeps a reversal with its x values
  ForgetOldResults();
  CopyParamsFromData();
  PreparePlotData();
  if (m_plotRangeEnd - m_plotRangeStart >= 1) {
    // Data from a text file count as unsaved, unlike those from a binary file. With
    // g_warnOverwrite on, closing the document or opening a binary file over them asks first.
    m_dataSaved = 0;
    m_run.impFollowUp = 0;
    UpdateAllViews();
  } else {
    // The document holds the file's fields now: the window shows them (and its title the file).
    UpdateAllViews();
    ShowError(kMsgNoData);
  }
  return true;
}

// ---------------------------------------------------------------- saving

void CEcDoc::FillRecordForSave(CDataFile& rec) {
  rec.m_loading = 0;
  // The whole parameter record is copied first and single fields are replaced after it; the other
  // way round, the copy would undo the two lines below.
  CDataFile::CopyRecord(rec.m_p, m_params);
  rec.m_p.m_rdeOn = g_rdeRotateRun;
  rec.m_p.extraInterval = m_runExtraInterval;
  rec.m_pointCount = m_pointCount;
  rec.m_firstIndex = m_firstIndex;
  rec.m_lastIndex = m_lastIndex;
  rec.m_pointCount2 = m_pointCount2;
  rec.m_pointCount3 = m_pointCount3;
  rec.m_extraPointCount = m_runExtraPointCount;
  rec.m_techAbbrev = m_techAbbrev;
  rec.m_techName = m_techName;
  rec.m_header = m_dataHeader;
  rec.m_note = m_dataNote;
  rec.m_xTitle = m_xTitle;
  rec.m_xUnit = m_xUnit;
  rec.m_yTitle = m_yTitle;
  rec.m_yUnit = m_yUnit;
  rec.m_refElectrode = g_refElectrode;
  rec.m_instrumentId = m_instrumentId;
  rec.m_directory = g_lastDataDir;
  rec.m_typeWord = g_cfgMagic;
  rec.m_configuredModel = m_model;
  if (rec.HasArrays()) {
    // The data set's entries (the record's arrays are zeros beyond them).
    const ArrayExtent e = WorkExtent();
    // The count is cut to the smallest of the extent, the record's capacity and the source block.
    // For 1000 entries, a capacity of 800 and a block of 900, 800 are copied. With nothing to
    // copy, memcpy is not called, since an empty block may have no data pointer.
    const auto copy = [&rec](float* to, const platform::Block<float>& from, std::size_t count) {
      const std::size_t n = std::min({count, rec.Capacity(), from.size()});
      if (n) std::memcpy(to, from.data(), n * sizeof(float));
    };
    copy(rec.m_x, m_workX, e.x);
    copy(rec.m_y, m_workY, e.y);
    // The third array is copied only when the parameters say it is stored; otherwise the record's
    // z values stay zero.
    if (m_params.m_thirdArrayStored) copy(rec.m_z, m_workY2, e.z);
  }
  rec.m_markCount = m_markCount;
  for (int k = 0; k < CDataFile::kMarks; ++k) {
    rec.m_markX[k] = m_markX[k];
    rec.m_markY[k] = m_markY[k];
    rec.m_markText[k] = m_markText[k];
    rec.m_markInt1[k] = m_markInt1[k];
    rec.m_markInt2[k] = m_markInt2[k];
  }
  const SimSettings& s = m_simSettings;
  rec.m_simInt1 = s.flags[0];
  rec.m_simInt2 = s.flags[1];
  std::copy(std::begin(s.indexes), std::end(s.indexes), rec.m_simIndex);
  rec.m_simValue1 = s.values[0];
  rec.m_simValue3 = s.values[1];
  rec.m_simValue4 = m_simValue4;
  for (int k = 0; k < 14; ++k) {
    rec.m_simReactionA[k] = s.reactions[k][0];
    rec.m_simReactionB[k] = s.reactions[k][1];
    rec.m_simReactionC[k] = s.reactions[k][2];
  }
  for (int k = 0; k < 10; ++k) {
    rec.m_simSpeciesA[k] = s.species[k][0];
    rec.m_simSpeciesB[k] = s.species[k][1];
  }
  // The sizes are those of the record's fields, so the document's label and text buffers must be
  // at least as large.
  std::memcpy(rec.m_simLabel, s.labels, sizeof rec.m_simLabel);
  std::memcpy(rec.m_simText, s.reactionText, sizeof rec.m_simText);
  rec.m_mechanismText = m_mechanismText;
  rec.m_circuitNodeCount = m_circuitCopy.nodeCount;
  rec.m_circuitElementCount = m_circuitCopy.elementCount;
  std::memcpy(rec.m_circuitElements, m_circuitElements, sizeof rec.m_circuitElements);
  for (int k = 0; k < CDataFile::kNodes; ++k)
    std::memcpy(rec.m_circuitNodes[k], &m_circuitCopy.records[k], CDataFile::kNodeBytes);
}

// Saves in one of two ways. With m_saveMode 0 the user picks the name, and the document takes over
// that name and path; otherwise the data go to m_savePath and the document keeps its own name. It
// returns true only after a successful write, and m_dataSaved is set only then.
bool CEcDoc::SaveData() {
  CDataFile rec(static_cast<std::size_t>(m_arrayLength));
  FillRecordForSave(rec);
  if (m_saveMode == 0) {
    rec.m_fileName = m_fileName;
    rec.m_directory = g_lastDataDir;
    std::string path, ext;
    const int ok = rec.SaveAsDialog(path, ext, m_lastPath);
    // The folder is kept even when the dialog was cancelled, so the next dialog starts where the
    // user left this one.
    g_lastDataDir = rec.m_directory;
    // A cancelled or failed Save As writes nothing more and leaves the data unsaved.
    if (!ok) return false;
    if (platform::EqualsNoCase(ext, "csv") || platform::EqualsNoCase(ext, "txt")) {
      // WriteTextListing takes its separator from a global. For csv it is switched to 0 during the
      // write and put back before the result is tested, so a failed write does not leave the
      // user's setting changed.
      const std::int32_t keep = g_textSeparator;
      if (platform::EqualsNoCase(ext, "csv")) g_textSeparator = 0;
      const bool written = WriteTextListing(rec, path);
      g_textSeparator = keep;
      if (!written) return false;
      m_fileName = path;
    } else {
      // Named as an Open of the same file names it: the file's name with its extension.
      m_fileName = platform::BaseName(path);
    }
    m_lastPath = path;
    SetPathName(path);
    AddToRecentFiles(path);
  } else {
    // The record's own error messages are turned off because the failure is reported below,
    // together with the path and the reason.
    rec.m_showErrors = 0;
    // This has to be asked before the write, which may itself create the file; the message uses it
    // to tell whether a file was there earlier.
    const bool earlier = platform::FileExists(m_savePath);
    if (!rec.WriteBinaryFile(m_savePath)) {
      // Said once, with the reason: the file named was not written, and nothing else changed.
      platform::Beep(platform::BeepKind::Default);
      platform::MessageBox("Can not write the data file (" + rec.m_writeError + "):\n" + m_savePath +
                               NotSavedText("The data have", earlier),
                           "Error", platform::Buttons::Ok, platform::Icon::Warning);
      return false;
    }
    if (!rec.m_notKept.empty())
      platform::MessageBox(rec.m_notKept, "Warning", platform::Buttons::Ok, platform::Icon::Warning);
  }
  m_dataSaved = 1;
  return true;
}

void CEcDoc::OnFileSaveAs() {
  if (m_runRequested || g_docCommandsLocked) return;
  // SaveData would otherwise write to m_savePath without asking for a name.
  m_saveMode = 0;
  if (!SaveData()) return;
  SetTitle(m_fileName);
  m_modelShown = 0;
  UpdateAllViews();  // the plot header names the file just saved under, at once
  if (g_saveTextToo) {
    const std::string& p = PathName();
    // The extension is replaced only when the last dot comes after the last slash: "/d/run.bin"
    // gives "/d/run.txt", and "/d.1/run" gives "/d.1/run.txt" with the folder name intact.
    const auto dot = p.rfind('.');
    const auto slash = p.rfind('/');
    m_textPath = (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? p.substr(0, dot) : p) + ".txt";
    ListData(1);
  }
}

// True lets the document close. That needs saved data, the warning turned off, or a Yes; No and
// Cancel both keep the document open.
bool CEcDoc::SaveModified() {
  if (!g_warnOverwrite || m_dataSaved) return true;
  platform::Beep(platform::BeepKind::Warning);
  return platform::MessageBox("Present data has not been saved! Quit without saving?!", "Are you sure??",
                              platform::Buttons::YesNoCancel, platform::Icon::Stop, 1) == platform::kIdYes;
}

// ---------------------------------------------------------------- multiple selection

std::int32_t CEcDoc::SelectDataFiles() {
  platform::FileDialogSpec dlg;
  dlg.title = m_fileDialogTitle;
  dlg.initialDir = g_lastDataDir;
  dlg.filters = ParseFilter(m_fileFilter);
  dlg.multiSelect = true;
  dlg.fileMustExist = true;
  if (!platform::host().OpenFileDialog(dlg) || dlg.chosen.empty()) return 0;
  // The queue holds the full path of the first file and the bare names of the rest, joined by
  // bars: "/d/a.bin|b.bin|c.bin" with a count of 3. This relies on all chosen files being in one
  // folder.
  m_fileCount = 1;
  m_fileQueue = dlg.chosen.front();
  for (std::size_t k = 1; k < dlg.chosen.size(); ++k) {
    m_fileQueue += "|" + platform::BaseName(dlg.chosen[k]);
    ++m_fileCount;
  }
  // PopNextSelectedFile uses up m_fileQueue, so the complete list is kept separately for messages
  // and for SaveLastDirectory.
  m_fileList = m_fileQueue;
  m_fileListCount = m_fileCount;
  m_workFileList = m_fileList;
  SaveLastDirectory();
  return 1;
}

// Takes the first entry off m_fileQueue and leaves its full path in m_currentFile. From
// "/d/a.bin|b.bin" the first call gives "/d/a.bin" and the second "/d/b.bin". It does not report
// an empty queue, so callers count their calls by m_fileCount.
void CEcDoc::PopNextSelectedFile() {
  bool dotSeen = false;
  std::size_t bar = std::string::npos;
  for (std::size_t i = 0; i < m_fileQueue.size(); ++i) {
    if (m_fileQueue[i] == '.') dotSeen = true;
    // A bar ends the entry only once a dot has been seen, so a bar earlier in a name stays part of
    // it: "x|y.bin|b.bin" gives "x|y.bin" first.
    if (m_fileQueue[i] == '|' && dotSeen) {
      bar = i;
      break;
    }
  }
  std::string entry;
  if (bar == std::string::npos) {
    entry = m_fileQueue;
    m_fileQueue.clear();
  } else {
    entry = m_fileQueue.substr(0, bar);
    m_fileQueue = m_fileQueue.substr(bar + 1);
  }
  const auto slash = entry.rfind('/');
  if (slash != std::string::npos) {
    // The folder is remembered for the bare names that follow, which is why the entry with the
    // full path has to come first in the queue.
    m_fileListDir = entry.substr(0, slash);
    m_currentFile = entry;
  } else {
    m_currentFile = m_fileListDir + "/" + entry;
  }
}

void CEcDoc::SaveLastDirectory() {
  // Looks backwards from the first bar, so only the first path counts: "/d/a.bin|b.bin" gives
  // "/d". With a single file there is no bar and the whole text is searched. For a file directly
  // under the root the slash is at 0 and the old folder is kept.
  const auto slash = m_fileList.rfind('/', m_fileList.find('|'));
  if (slash != std::string::npos && slash >= 1) g_lastDataDir = m_fileList.substr(0, slash);
}

// Reads one overlay curve into the snapshot and the data arrays, either as an XY file or as a
// binary data file. False means that no curve was taken over, though m_currentFile already names
// the file.
bool CEcDoc::ReadOverlayFile(const std::string& path) {
  m_currentFile = path;
  CDataFile rec(static_cast<std::size_t>(m_arrayLength), CDataFile::Arrays::ForRead);
  rec.m_loading = 1;
  rec.m_typeWord = g_cfgMagic;
  if (m_xyPlotFiles) {
    if (!rec.ReadXyFile(m_currentFile)) return 0;
    // A negative count would turn into a huge size when converted, so it is raised to 0 first.
    TakeEntries(m_dataX, rec.m_x, static_cast<std::size_t>(std::max(0, rec.m_pointCount)));
    TakeEntries(m_dataY, rec.m_y, static_cast<std::size_t>(std::max(0, rec.m_pointCount)));
    m_dataTexts.xTitle = rec.m_xTitle;
    m_dataTexts.xUnit = rec.m_xUnit;
    m_dataTexts.yTitle = rec.m_yTitle;
    m_dataTexts.yUnit = rec.m_yUnit;
    m_dataTexts.header = rec.m_header;
    // The file's own points are its visible range.
    m_plotPointCount = std::max(0, rec.m_pointCount);
    m_plotRangeStart = 0, m_plotRangeEnd = m_plotPointCount;
    return 1;
  }
  rec.m_filePath = m_currentFile;
  platform::host().SetWaitCursor(true);
  const int ok = rec.ReadBinaryFile(false);
  platform::host().SetWaitCursor(false);
  // The check comes before the first assignment to m_snapshot, so an unreadable or empty file
  // leaves the snapshot as it was.
  if (!ok || rec.m_pointCount == 0) return 0;
  ExperimentParams& s = m_snapshot;
  const ExperimentParams& r = rec.m_p;
  // Fields are copied one by one, not with CopyRecord, so those not listed keep the snapshot's
  // present values. A new parameter that an overlay needs from its file must be added here.
  s.m_technique = r.m_technique;
  s.m_procFourierSpectra = r.m_procFourierSpectra;
  s.m_graphSetting1 = r.m_graphSetting1;
  s.m_graphSetting2 = r.m_graphSetting2;
  s.m_graphSetting3 = r.m_graphSetting3;
  s.m_graphSetting4 = r.m_graphSetting4;
  s.m_graphSetting5 = r.m_graphSetting5;
  s.m_graphSetting6 = r.m_graphSetting6;
  s.m_graphSetting7 = r.m_graphSetting7;
  s.m_graphSetting8 = r.m_graphSetting8;
  s.m_segmentDisplay = r.m_segmentDisplay;
  s.m_xAxisSetting1 = r.m_xAxisSetting1;
  s.m_xAxisSetting2 = r.m_xAxisSetting2;
  s.m_yAxisSetting1 = r.m_yAxisSetting1;
  s.m_yAxisSetting2 = r.m_yAxisSetting2;
  s.m_smplChannel = r.m_smplChannel;
  s.m_stopMode = r.m_stopMode;
  s.m_scanDirection = r.m_scanDirection;
  s.m_motor = r.m_motor;
  s.m_segmentFrom = r.m_segmentFrom;
  s.m_segmentTo = r.m_segmentTo;
  s.m_peakShape = r.m_peakShape;
  s.m_peakSetting2 = r.m_peakSetting2;
  m_plotPointCount = rec.m_pointCount;
  m_extraPointCount = rec.m_extraPointCount;
  m_plotPointCount2 = rec.m_pointCount2;
  m_plotPointCount3 = rec.m_pointCount3;
  s.m_optionIndex15 = r.m_optionIndex15;
  s.m_optionIndex16 = r.m_optionIndex16;
  // Unlike the other fields, the overlay index is also written to the working parameters.
  s.m_overlayIndex = m_params.m_overlayIndex = r.m_overlayIndex;
  s.m_initE = r.m_initE;
  s.paramValue1 = r.paramValue1;
  s.m_diffE = r.m_diffE;
  s.m_highE = r.m_highE;
  s.m_lowE = r.m_lowE;
  s.centerE = r.centerE;
  s.m_initPolarity = r.m_initPolarity;
  s.m_si = r.m_si;
  s.extraInterval = r.extraInterval;
  s.m_amplitude = r.m_amplitude;
  s.m_freq = r.m_freq;
  s.m_phase = r.m_phase;
  s.xFreezeFrom = r.xFreezeFrom;
  s.xFreezeTo = r.xFreezeTo;
  s.yFreezeFrom = r.yFreezeFrom;
  s.yFreezeTo = r.yFreezeTo;
  s.y2FreezeFrom = r.y2FreezeFrom;
  s.y2FreezeTo = r.y2FreezeTo;
  s.qcmReference = r.qcmReference;
  s.qcmOffset = r.qcmOffset;
  s.paramValue19 = r.paramValue19;
  s.paramValue20 = r.paramValue20;
  s.paramValue21 = r.paramValue21;
  s.simValue = r.simValue;
  std::copy(std::begin(r.m_stepE), std::end(r.m_stepE), s.m_stepE);
  std::copy(std::begin(r.extraStepE), std::end(r.extraStepE), s.extraStepE);
  std::copy(std::begin(r.m_stepTime), std::end(r.m_stepTime), s.m_stepTime);
  std::copy(std::begin(r.m_stepE2), std::end(r.m_stepE2), s.m_stepE2);
  std::copy(std::begin(r.m_stepTime2), std::end(r.m_stepTime2), s.m_stepTime2);
  std::copy(std::begin(r.m_stepRate), std::end(r.m_stepRate), s.m_stepRate);
  std::copy(std::begin(r.segmentRows), std::end(r.segmentRows), s.segmentRows);
  m_dataTexts.xTitle = rec.m_xTitle;
  m_dataTexts.xUnit = rec.m_xUnit;
  m_dataTexts.yTitle = rec.m_yTitle;
  m_dataTexts.yUnit = rec.m_yUnit;
  m_dataTexts.refElectrode = rec.m_refElectrode;
  m_dataTexts.instrumentId = rec.m_instrumentId;
  CopyRecordArrays(rec);
  m_plotRangeStart = 0;
  m_plotRangeEnd = rec.m_pointCount;
  // The overlay loader of the plot view applies the plot choices and prepares the curve.
  return true;
}

// ---------------------------------------------------------------- batch commands

void CEcDoc::OnFileDelete() {
  if (m_runRequested || g_docCommandsLocked) return;
  m_fileFilter =
      "Data Files (*.bin)|*.bin|Text Files (*.txt)|*.txt|Macro Files (*.mcr)|*.mcr|Sim Files (*.sim)|*.sim|XY Files "
      "(*.xy)|*.xy|Calibration Curve Files (*.cal)|*.cal|Standard addition Files (*.sa)|*.sa|Report Files "
      "(*.rep)|*.rep|Time Dependence Files (*.td)|*.td|All Files (*.*)|*.*||";
  m_fileNameBuffer = "*.bin";
  m_fileDialogTitle = "File Deletion";
  if (!SelectDataFiles()) return;
  // The question shows the list as it is stored, with the folder on the first name only and bars
  // between the names.
  const std::string question =
      std::to_string(m_fileCount) + " files: \n" + m_fileList + "\nwill be deleted. Are you sure?";
  platform::Beep(platform::BeepKind::Warning);
  if (platform::MessageBox(question, "Warning", platform::Buttons::YesNo, platform::Icon::Warning) !=
      platform::kIdYes)
    return;
  // The loop stops at the first file that cannot be removed. Files deleted before it stay deleted,
  // and the rest of the selection is left alone.
  for (std::int32_t k = 0; k < m_fileCount; ++k) {
    PopNextSelectedFile();
    if (std::remove(m_currentFile.c_str()) != 0) {
      platform::MessageBox("Can not delete the file " + m_currentFile + ".", "Error", platform::Buttons::Ok,
                           platform::Icon::Warning);
      return;
    }
  }
}

void CEcDoc::OnFileConvertToText() {
  if (m_runRequested || g_docCommandsLocked) return;
  m_fileFilter = "Data Files (*.bin) |*.bin||";
  m_fileNameBuffer = "*.bin";
  m_fileDialogTitle = "File Conversion";
  if (!SelectDataFiles()) return;
  // Each call takes one file off the queue, so m_fileCount calls use up the selection. A file that
  // cannot be read is passed over and the batch goes on.
  for (std::int32_t k = 0; k < m_fileCount; ++k) ConvertFileToText();
}

// Writes the listing next to its source: "/d/a.bin" becomes "/d/a.txt". The document's own data
// set is not involved, since the record goes straight from the reader to WriteTextListing.
void CEcDoc::ConvertFileToText() {
  PopNextSelectedFile();
  const auto dot = m_currentFile.rfind('.');
  const auto slash = m_currentFile.rfind('/');
  m_textPath = (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? m_currentFile.substr(0, dot)
                                                                                       : m_currentFile) +
               ".txt";
  CDataFile rec(static_cast<std::size_t>(m_arrayLength), CDataFile::Arrays::ForRead);
  rec.m_loading = 1;
  rec.m_typeWord = g_cfgMagic;
  rec.m_filePath = m_currentFile;
  platform::host().SetWaitCursor(true);
  const int ok = rec.ReadBinaryFile(false);
  platform::host().SetWaitCursor(false);
  if (!ok) return;
  WriteTextListing(rec, m_textPath);
}

// Loads each chosen file into the document's snapshot and arrays, prints it through the normal
// print command, and rebuilds the present data's plot at the end. The loop leaves by continue or
// break, not by return, so the code that restores the fields runs in each case.
void CEcDoc::OnFilePrintMultipleFiles() {
  if (m_runRequested || g_docCommandsLocked) return;
  m_fileFilter = "Data Files (*.bin) |*.bin||";
  m_fileNameBuffer = "*.bin";
  m_fileDialogTitle = "Multiple File Print";
  if (!SelectDataFiles()) return;
  ClearResults();
  m_batchPrinting = 1;
  // Each file prints as its own technique with its own plot kind and texts; the present data's
  // are put back afterwards.
  const std::int32_t keepTechnique = m_technique, keepKinds[3] = {m_graphType, m_graphType2, m_graphTypeLoaded};
  const std::int32_t keepLastTechnique = g_lastTechnique;
  const DataTexts keepTexts = m_dataTexts;
  // The print dialog's choices hold for the whole batch.
  platform::App* app = platform::App::Current();
  if (app && app->Windows()) app->Windows()->BeginPrintBatch();
  for (std::int32_t k = 0; k < m_fileCount; ++k) {
    PopNextSelectedFile();
    std::string name = platform::BaseName(m_currentFile);
    // The print name ends at the first dot, so "run.1.bin" prints as "run". A name that begins
    // with a dot is kept whole.
    const auto dot = name.find('.');
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    m_printName = name;
    CDataFile rec(static_cast<std::size_t>(m_arrayLength), CDataFile::Arrays::ForRead);
    rec.m_loading = 1;
    rec.m_typeWord = g_cfgMagic;
    rec.m_filePath = m_currentFile;
    platform::host().SetWaitCursor(true);
    const int ok = rec.ReadBinaryFile(false);
    platform::host().SetWaitCursor(false);
    if (!ok) continue;
    // The model of the present data stays; the marks, mechanism and circuit are not touched.
    rec.m_p.m_model = m_snapshot.m_model;
    rec.m_p.m_modelSuffix = m_snapshot.m_modelSuffix;
    CopyRecordToSnapshot(rec, true);
    m_technique = m_snapshot.m_technique;
    m_graphType = m_graphType2 = m_graphTypeLoaded = m_snapshot.m_segmentDisplay;
    // The plotted record is the file's, but for the noise mode and the electrode area.
    const std::int32_t keepNoise = m_plotted.noiseMode;
    const float keepArea = m_plotted.area;
    // The noise mode and area are saved before this call and put back after it, so that they keep
    // their values in m_plotted.
    TakePlotChoices();
    m_plotted.noiseMode = keepNoise, m_plotted.area = keepArea;
    PrepareFilePlotData();
    if (app) app->DispatchCommand(ID_FILE_PRINT);
    // A zero m_printContinue ends the batch after the current file. It is tested after the print
    // command, so a file that could not be read does not reach the test.
    if (m_printContinue == 0) break;
  }
  if (app && app->Windows()) app->Windows()->EndPrintBatch();
  m_batchPrinting = 0;
  // The technique, graph types and texts go back first, because the two calls below rebuild the
  // snapshot and plot that the loop filled with file data, and they must work with the present
  // data's settings.
  m_technique = keepTechnique, g_lastTechnique = keepLastTechnique;
  m_graphType = keepKinds[0], m_graphType2 = keepKinds[1], m_graphTypeLoaded = keepKinds[2];
  m_dataTexts = keepTexts;
  CopyParamsToData();
  PreparePlotData();
  if (m_plotRangeEnd - m_plotRangeStart >= 1)
    UpdateAllViews();
  else
    ShowError(kMsgNoData);
}
