// The document's data file commands: open, save, Save As, the close question,
// the multiple selection, and refused files that leave the present data alone.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>

#include "app/ecdoc.h"
#include "app/test_doc_fixture.h"
#include "app/wiring.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "base/techmodes.h"
#include "base/techname.h"
#include "datafile/datafile.h"
#include "datafile/textread.h"
#include "instrument/retrieve.h"
#include "platform/dialog.h"
#include "platform/draw.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "support/own_run_control.h"
#include "support/run_header.h"
#include "view/ecview.h"

namespace {
std::vector<char> Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A CV data set of n points in the live record and working arrays, as a run leaves it.
void MakeRun(CEcDoc& doc, std::int32_t n) {
  doc.m_params.m_technique = 0;
  doc.m_params.m_initE = 0.1f;
  doc.m_params.m_highE = 0.1f;
  doc.m_params.m_lowE = -0.1f;
  doc.m_params.m_si = 0.01f;
  doc.m_params.m_sourceExperiment = 1;
  doc.m_pointCount = n;
  doc.m_firstIndex = 0;
  doc.m_lastIndex = n;
  doc.m_dataHeader = "run one";
  doc.m_markCount = 1;
  doc.m_markText[0] = "p1";
  for (std::int32_t i = 0; i < n; ++i) doc.m_workY[i] = 1e-6f * static_cast<float>(i);
  doc.m_dataSaved = 0;
}
}  // namespace

// The document with the program's hooks (the data file readers are installed at start-up).
class DocFilesTest : public DocFolder {
 protected:
  void SetUp() override {
    DocFolder::SetUp();
    InstallRunnerHooks();
  }
};

TEST_F(DocFilesTest, SaveAndOpenAgain) {
  TestDoc doc;
  MakeRun(doc, 50);
  doc.m_saveMode = 2;
  doc.m_savePath = Path("run.bin");
  ASSERT_TRUE(doc.SaveData());
  EXPECT_EQ(doc.m_dataSaved, 1);

  TestDoc other;
  ASSERT_TRUE(other.OnOpenDocument(Path("run.bin"))) << host_->LastBoxText();
  EXPECT_EQ(other.m_pointCount, 50);
  EXPECT_EQ(other.m_dataHeader, "run one");
  EXPECT_EQ(other.m_markCount, 1);
  EXPECT_EQ(other.m_markText[0], "p1");
  EXPECT_EQ(other.m_workY[49], doc.m_workY[49]);
  EXPECT_FLOAT_EQ(other.m_workX[0], 0.1f);  // rebuilt from the parameters
  // Every potential as a plain read of the file rebuilds it (the open writes them straight into
  // the document's array), zeros after them.
  CDataFile plain(other.m_workX.size());
  plain.m_typeWord = g_cfgMagic;
  plain.m_filePath = Path("run.bin");
  ASSERT_EQ(plain.ReadBinaryFile(), 1);
  ASSERT_FALSE(plain.XPending());
  EXPECT_EQ(0, std::memcmp(other.m_workX.data(), plain.m_x, other.m_workX.size() * sizeof(float)));
  EXPECT_EQ(other.m_workX[49], plain.m_x[49]);
  EXPECT_NE(other.m_workX[49], 0.0f);
  EXPECT_EQ(other.m_fileName, "run.bin");
  EXPECT_EQ(other.m_dataSaved, 1);
  EXPECT_EQ(g_lastOpenPath, Path("run.bin"));
}

// Setup > Parameters edits the very field that the data file stores: an edited
// Init E is saved, read back, and is what the next run and the plot start from.
TEST_F(DocFilesTest, EditedParameterIsSavedAndReadBack) {
  TestDoc doc;
  MakeRun(doc, 20);
  host_->dialogScripts.push_back([](platform::Dialog& d) {
    ASSERT_EQ(d.TemplateId(), 820);  // CV
    d.SetText(134, "-0.05");         // Init E (V)
    d.Command(platform::kIdcOk);
  });
  doc.OnSetupParameters();
  ASSERT_FLOAT_EQ(doc.m_params.m_initE, -0.05f);
  doc.m_saveMode = 2;
  doc.m_savePath = Path("edited.bin");
  ASSERT_TRUE(doc.SaveData());

  CDataFile rec(64);
  rec.m_loading = 1;
  rec.m_typeWord = g_cfgMagic;
  rec.m_filePath = Path("edited.bin");
  ASSERT_TRUE(rec.ReadBinaryFile(false));
  EXPECT_FLOAT_EQ(rec.m_p.m_initE, -0.05f);

  TestDoc other;
  ASSERT_TRUE(other.OnOpenDocument(Path("edited.bin"))) << host_->LastBoxText();
  EXPECT_FLOAT_EQ(other.m_snapshot.m_initE, -0.05f);
  EXPECT_FLOAT_EQ(other.m_params.m_initE, -0.05f);
  EXPECT_FLOAT_EQ(other.m_workX[0], -0.05f);  // the potential axis starts at the edited Init E
}

TEST_F(DocFilesTest, RefusedFilesLeaveThePresentData) {
  TestDoc doc;
  MakeRun(doc, 20);
  doc.m_saveMode = 1;
  doc.m_savePath = Path("good.bin");
  ASSERT_TRUE(doc.SaveData());
  auto bytes = Slurp(Path("good.bin"));
  {
    std::ofstream f(Path("cut.bin"), std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size() - 9));
  }
  TestDoc present;
  MakeRun(present, 7);
  present.CopyParamsToData();
  g_lastOpenPath = Path("cut.bin");
  EXPECT_FALSE(present.LoadDataFile());
  EXPECT_EQ(host_->LastBoxText(), "The data file is damaged or incomplete.\nData can not be read.");
  EXPECT_EQ(present.m_pointCount, 7);
  EXPECT_EQ(present.m_plotPointCount, 7);
  EXPECT_EQ(present.m_dataHeader, "run one");
  EXPECT_FALSE(present.OnOpenDocument(Path("cut.bin")));
  // A file that does not exist is refused before anything is read.
  EXPECT_FALSE(present.OnOpenDocument(Path("none.bin")));
  // A binary file without data points is said and refused.
  {
    CDataFile empty(64);
    empty.m_typeWord = g_cfgMagic;
    ASSERT_EQ(empty.WriteBinaryFile(Path("empty.bin")), 1);
  }
  g_lastOpenPath = Path("empty.bin");
  EXPECT_FALSE(present.LoadDataFile());
  EXPECT_EQ(host_->LastBoxText(), "The data file holds no data points.\nData can not be read.");
  EXPECT_EQ(present.m_plotPointCount, 7);
  // A listing with a value that is not a number is refused; the document keeps its data and name.
  present.m_fileName = "present.bin";
  {
    std::ofstream f(Path("nan.txt"), std::ios::binary);
    f << "June 1, 2020   01:02:03\r\nCyclic Voltammetry\r\n\r\nInit E (V) = 0.1\r\nPotential/V, Current/A\r\n\r\n"
         "0.100, 1.0e-6\r\n0.099, nan\r\n";
  }
  const std::size_t boxes = host_->boxes.size();
  EXPECT_FALSE(present.OnOpenDocument(Path("nan.txt")));
  ASSERT_GT(host_->boxes.size(), boxes);
  EXPECT_EQ(host_->boxes[boxes].spec.text, "The file holds a value that is not a finite number.\nData can not be read.");
  EXPECT_EQ(present.m_fileName, "present.bin");
  EXPECT_EQ(present.m_plotPointCount, 7);
}

// A listing longer than the arrays opens with what fits and says, once, what it left out.
TEST_F(DocFilesTest, AListingTooLongForTheArraysSaysWhatItLeftOut) {
  TestDoc doc;
  const std::size_t room = static_cast<std::size_t>(doc.m_arrayLength) / 3;
  {
    std::ofstream f(Path("long.txt"), std::ios::binary);
    f << "June 1, 2020   01:02:03\r\nLinear Sweep Voltammetry\r\n\r\nInit E (V) = 0.1\r\nPotential/V, Current/A\r\n\r\n";
    for (std::size_t i = 0; i < room + 5; ++i) f << "0.1, 1e-6\r\n";
  }
  const std::size_t boxes = host_->boxes.size();
  ASSERT_TRUE(doc.OnOpenDocument(Path("long.txt"))) << host_->LastBoxText();
  EXPECT_EQ(static_cast<std::size_t>(doc.m_plotPointCount), room);
  ASSERT_EQ(host_->boxes.size(), boxes + 1);
  EXPECT_EQ(host_->boxes[boxes].spec.text, "The file holds " + std::to_string(room + 5) + " data rows; only the first " +
                                          std::to_string(room) + " fit and were read.");
}

TEST_F(DocFilesTest, CancelledSaveAsMarksNothingSaved) {
  TestDoc doc;
  MakeRun(doc, 10);
  doc.SetTitle("Run Unsaved");
  host_->fileAnswers.push_back({});  // cancel
  doc.OnFileSaveAs();
  EXPECT_EQ(doc.m_dataSaved, 0);
  EXPECT_EQ(doc.Title(), "Run Unsaved");
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / ".") || !std::filesystem::exists(Path(".txt")));

  host_->fileAnswers.push_back({Path("named")});
  doc.OnFileSaveAs();
  EXPECT_EQ(doc.m_dataSaved, 1);
  EXPECT_TRUE(std::filesystem::exists(Path("named.bin")));
  EXPECT_EQ(doc.Title(), "named.bin");
  EXPECT_EQ(doc.m_lastPath, Path("named.bin"));
}

// One file, one name: the window saved under cv1 (Save As, with "Save Text File As Well") and a
// window that opens cv1.bin carry the same title; the listing written with the save and the one
// Convert to Text writes from cv1.bin name their file on the same "File:" line.
TEST_F(DocFilesTest, TheSameFileHasOneTitleAndOneFileLine) {
  auto fileLine = [this] {
    std::ifstream in(Path("cv1.txt"));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("File:", 0) == 0) return line.substr(0, line.find_last_not_of('\r') + 1);
    return std::string("none");
  };
  g_saveTextToo = 1;
  TestDoc doc;
  MakeRun(doc, 20);
  doc.SetTitle("Run Unsaved");
  host_->fileAnswers.push_back({Path("cv1")});
  doc.OnFileSaveAs();
  g_saveTextToo = 0;
  ASSERT_TRUE(std::filesystem::exists(Path("cv1.bin")));
  const std::string atSave = fileLine();
  TestDoc opened;
  ASSERT_TRUE(opened.OnOpenDocument(Path("cv1.bin"))) << host_->LastBoxText();
  EXPECT_EQ(doc.Title(), "cv1.bin");
  EXPECT_EQ(opened.Title(), doc.Title());
  EXPECT_EQ(opened.m_fileName, doc.m_fileName);
  host_->fileAnswers.push_back({Path("cv1.bin")});
  doc.OnFileConvertToText();
  EXPECT_EQ(atSave, "File: " + Path("cv1.txt"));
  EXPECT_EQ(fileLine(), atSave);
}

TEST_F(DocFilesTest, ClosePromptForUnsavedData) {
  TestDoc doc;
  g_warnOverwrite = 1;
  MakeRun(doc, 5);
  host_->boxAnswers.push_back(platform::kIdNo);
  EXPECT_FALSE(doc.SaveModified());
  EXPECT_EQ(host_->LastBoxText(), "Present data has not been saved! Quit without saving?!");
  host_->boxAnswers.push_back(platform::kIdYes);
  EXPECT_TRUE(doc.SaveModified());
  doc.m_dataSaved = 1;
  const auto boxes = host_->boxes.size();
  EXPECT_TRUE(doc.SaveModified());
  EXPECT_EQ(host_->boxes.size(), boxes);
}

TEST_F(DocFilesTest, MultipleSelectionHandsOutEveryFile) {
  TestDoc doc;
  host_->fileAnswers.push_back({Path("a.bin"), Path("b.bin"), Path("c.1.bin")});
  ASSERT_EQ(doc.SelectDataFiles(), 1);
  EXPECT_EQ(doc.m_fileCount, 3);
  EXPECT_EQ(doc.m_fileList, Path("a.bin") + "|b.bin|c.1.bin");
  EXPECT_EQ(g_lastDataDir, dir_.string());
  for (const char* name : {"a.bin", "b.bin", "c.1.bin"}) {
    doc.PopNextSelectedFile();
    EXPECT_EQ(doc.m_currentFile, Path(name));
  }
  EXPECT_TRUE(doc.m_fileQueue.empty());
  host_->fileAnswers.push_back({});
  EXPECT_EQ(doc.SelectDataFiles(), 0);
}

TEST_F(DocFilesTest, DeleteAsksThenRemoves) {
  TestDoc doc;
  for (const char* n : {"x.bin", "y.bin"}) std::ofstream(Path(n)) << "x";
  host_->fileAnswers.push_back({Path("x.bin"), Path("y.bin")});
  host_->boxAnswers.push_back(platform::kIdYes);
  doc.OnFileDelete();
  EXPECT_EQ(host_->LastBoxText(), "2 files: \n" + Path("x.bin") + "|y.bin\nwill be deleted. Are you sure?");
  EXPECT_FALSE(std::filesystem::exists(Path("x.bin")));
  EXPECT_FALSE(std::filesystem::exists(Path("y.bin")));
}

TEST_F(DocFilesTest, ImpedanceRangeFollowsTheStoredFrequencies) {
  // 100 kHz down to 1 Hz, 12 points per decade, stored with 10 kHz, 10 Hz and 10.
  std::vector<float> x(61);
  for (int i = 0; i < 61; ++i) x[i] = static_cast<float>(1e5 * std::pow(10.0, -i / 12.0));
  float high = 1e4f, low = 10, ppd = 10;
  CEcDoc::AdjustImpedanceRange(x.data(), 61, high, low, ppd);
  EXPECT_FLOAT_EQ(high, 1e5f);
  EXPECT_NEAR(low, 1.0f, 1e-5);
  EXPECT_EQ(ppd, 12);
  float h2 = 5, l2 = 5, p2 = 3;
  const float same[2] = {7, 7};
  CEcDoc::AdjustImpedanceRange(same, 2, h2, l2, p2);
  EXPECT_EQ(h2, 5);
  EXPECT_EQ(p2, 3);
}

// An FT impedance run measures the frequencies of its signal, some of them below the low
// frequency set (117.19 Hz of a run set to 200 Hz): its file opens with the range as set, in the
// parameters and in the listing. A single-frequency data set whose frequencies go beyond its range
// is opened with the range widened to them, as before.
TEST_F(DocFilesTest, FtImpedanceKeepsTheLowFrequencySet) {
  for (const std::int32_t mode : {kImpModeFt, kImpModeSingleFreq}) {
    SCOPED_TRACE(mode);
    TestDoc doc;
    ExperimentParams& p = doc.m_params;
    p.m_technique = kTechImp;
    p.m_impMode = mode;
    p.m_sourceExperiment = 1;
    p.m_highFreq = 100000, p.m_lowFreq = 200, p.m_pointsPerDecade = 12;
    const std::int32_t n = 36;
    for (std::int32_t i = 0; i < n; ++i) {
      doc.m_workX[i] = doc.m_workX[n + i] = static_cast<float>(1e5 * std::pow(10.0, -i / 12.0)) * 0.999f;
      doc.m_workY[i] = 100.0f + static_cast<float>(i), doc.m_workY[n + i] = -5.0f - static_cast<float>(i);
    }
    ASSERT_LT(doc.m_workX[n - 1], 200.0f);
    doc.m_pointCount = n, doc.m_firstIndex = 0, doc.m_lastIndex = n;
    doc.m_saveMode = 2;
    doc.m_savePath = Path("imp.bin");
    ASSERT_TRUE(doc.SaveData());

    TestDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(Path("imp.bin"))) << host_->LastBoxText();
    opened.m_textPath = Path("imp.txt");
    opened.ListData(1);
    std::ifstream listed(Path("imp.txt"));
    std::string line, low;
    while (std::getline(listed, line))
      if (line.rfind("Low Frequency (Hz) = ", 0) == 0) low = line;
    if (mode == kImpModeFt) {
      EXPECT_EQ(opened.m_snapshot.m_lowFreq, 200.0f);
      EXPECT_EQ(opened.m_snapshot.m_highFreq, 100000.0f);
      EXPECT_EQ(low, "Low Frequency (Hz) = 200\r");
    } else {
      EXPECT_EQ(opened.m_snapshot.m_lowFreq, doc.m_workX[n - 1]);
      EXPECT_EQ(opened.m_snapshot.m_highFreq, 100000.0f);
    }
  }
}

TEST_F(DocFilesTest, ZeroFileIsReadThroughTheDataFileObject) {
  CDataFile z(1024);
  z.m_typeWord = g_cfgMagic;
  z.m_p.m_technique = 14;
  z.m_pointCount = 200;
  for (int i = 0; i < 800; ++i) z.m_x[i] = static_cast<float>(i);
  ASSERT_EQ(z.WriteBinaryFile(Path("impzero.bin")), 1);
  TestDoc doc;
  EXPECT_EQ(doc.m_impZeroFound, 1);
  EXPECT_EQ(doc.m_impZero[2][107], 107.0f);
  EXPECT_EQ(doc.m_impZero[3][0], 108.0f);
}

// File > Retrieve snaps the stored sensitivity from its value, as a fresh record would:
// chronocoulometry with the integrator index 13 at 1e-7 A/V ends with the decade index 6,
// and 2e-6 A/V becomes 1e-5 A/V with index 4.
TEST_F(DocFilesTest, RetrieveSnapsTheSensitivityFromItsValue) {
  struct Case {
    int technique, index;
    float sensitivity, snapped;
    int snappedIndex;
  } cases[] = {{5, 13, 1e-7f, 1e-7f, 6}, {0, 9, 2e-6f, 1e-5f, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.technique);
    TestDoc doc;
    retrieve::Header h = RunHeader(c.technique);
    h.sensIndex = c.index, h.sensitivity = c.sensitivity;
    h.initE = 0.1f, h.highE = 0.5f, h.lowE = 0.1f, h.scanRate = 0.1f, h.segments = 2, h.si = 0.001f;
    h.pulseWidth = 0.25f, h.stepTime0 = 0.25f, h.stepTime1 = 0.25f;
    std::vector<std::uint8_t> b(retrieve::kHeaderBytes);
    retrieve::HeaderToBytes(h, b.data());
    const int values = retrieve::ValuesPerPoint(h);
    for (int r = 0; r < 40 * values; ++r) {
      const float f = 1e-3f * static_cast<float>(r);
      std::uint8_t w[4];
      std::memcpy(w, &f, 4);
      b.insert(b.end(), w, w + 4);
    }
    doc.RetrieveFromBytes(b);
    EXPECT_EQ(doc.m_technique, c.technique);
    EXPECT_FLOAT_EQ(doc.m_params.m_sensitivity, c.snapped);
    EXPECT_EQ(doc.m_params.m_sensIndex, c.snappedIndex);
  }
}

// File > Retrieve reads the file as a stream, within the bound of its layout: a plain layout
// (cyclic voltammetry) keeps at most one record per point of the largest data length, so a file
// larger than that is no run's and is refused, with its size said, before the document changes;
// at the bound it is read (up to the arrays' capacity). An averaged layout (i-t) takes one record
// per reading for as long as the run goes on: a file larger than any plain one is read whole.
TEST_F(DocFilesTest, RetrieveReadsTheFileWithinTheBoundOfItsLayout) {
  const std::string path = platform::ReplaceExtension(platform::ProgramPath(), ".tmp");
  auto write = [&](std::int32_t technique, int records) {
    retrieve::Header h = RunHeader(technique);
    std::vector<std::uint8_t> b(retrieve::kHeaderBytes);
    retrieve::HeaderToBytes(h, b.data());
    for (int r = 0; r < 2 * records; ++r) {
      const float f = static_cast<float>(r % 2 ? 1000 + r / 2 : r / 2);
      std::uint8_t w[4];
      std::memcpy(w, &f, 4);
      b.insert(b.end(), w, w + 4);
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  };
  const std::uint64_t cvLimit = retrieve::kHeaderBytes + kMaxRetrieveRecords * 8;
  struct Case {
    const char* what;
    std::int32_t technique;
    std::uint64_t size;   // the file made this long with zero records; 0 keeps the 10 records
    std::int32_t points;  // -1: refused, the document as it was
  } cases[] = {
      {"ten records", kTechCv, 0, 10},
      {"at the bound", kTechCv, cvLimit, -2},  // as many points as the arrays hold
      {"one byte past the bound", kTechCv, cvLimit + 1, -1},
      {"averaged, past any plain bound", kTechIt, cvLimit + 8, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(c.technique, 10);
    if (c.size) ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(c.size)), 0);
    TestDoc doc;
    doc.m_technique = kTechLsv;
    doc.m_dataSaved = 1;
    host_->boxes.clear();
    doc.OnFileRetrieve();
    if (c.points == -1) {
      EXPECT_EQ(doc.m_technique, kTechLsv);
      EXPECT_EQ(doc.m_pointCount, 0);
      EXPECT_EQ(host_->LastBoxText(), "No experimental data retrieved.\nThe retrieve file " + path + " holds " +
                                          std::to_string(c.size) + " bytes, more than a run can write (" +
                                          std::to_string(cvLimit) + ").");
      continue;
    }
    EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
    EXPECT_EQ(doc.m_technique, c.technique);
    EXPECT_EQ(doc.m_fileName, "Retrieval Unsaved");
    if (c.points > 0) {
      EXPECT_EQ(doc.m_pointCount, c.points);
      EXPECT_FLOAT_EQ(doc.m_workX[9], 9.0f);
      EXPECT_FLOAT_EQ(doc.m_workY[9], 1009.0f);
    } else {
      EXPECT_GT(doc.m_pointCount, doc.m_arrayLength / 2 - 1);
    }
  }
}

// A segment count that the points do not fill (a cyclic voltammogram's file of 3000 points whose
// parameters name a billion segments: a run of "cl:1e9" cut short, or a changed byte) costs what
// the points cost, whichever reader brings it: a binary data file, a text listing, a retrieve
// file. Smoothing takes the segments the points reach (before, a range was made for each segment
// named, two billion of them).
TEST_F(DocFilesTest, ASegmentCountThePointsDoNotFillCostsWhatThePointsCost) {
  TestDoc doc;
  MakeRun(doc, 3000);
  doc.m_params.m_segments = doc.m_params.m_sweepSegments = 1e9f;
  const std::int32_t date[6] = {2024, 5, 6, 10, 20, 30};
  std::copy(date, date + 6, doc.m_params.m_dateTime);
  for (std::int32_t i = 0; i < 3000; ++i) doc.m_workY[i] = (i % 40 < 20 ? 1e-6f : -1e-6f) * static_cast<float>(i % 7);
  doc.m_saveMode = 2;
  doc.m_savePath = Path("many.bin");
  ASSERT_TRUE(doc.SaveData()) << host_->LastBoxText();
  CDataFile rec(static_cast<std::size_t>(doc.m_arrayLength));
  doc.FillRecordForSave(rec);
  ASSERT_TRUE(doc.WriteTextListing(rec, Path("many.txt")));
  retrieve::Header h = RunHeader(kTechCv);
  h.initE = h.highE = 0.1f, h.lowE = -0.1f, h.si = 0.01f, h.segments = h.sweepSegments = 1e9f;
  std::vector<std::uint8_t> retrieved(retrieve::kHeaderBytes);
  retrieve::HeaderToBytes(h, retrieved.data());
  for (int i = 0; i < 3000; ++i) {
    const float point[2] = {doc.m_workX[i], doc.m_workY[i]};
    const auto* b = reinterpret_cast<const std::uint8_t*>(point);
    retrieved.insert(retrieved.end(), b, b + sizeof point);
  }
  struct Case {
    const char* what;
    std::function<bool(TestDoc&)> read;
  } cases[] = {
      {"binary data file", [&](TestDoc& d) { return d.OnOpenDocument(Path("many.bin")); }},
      {"text listing",
       [&](TestDoc& d) {
         CDataFile r(static_cast<std::size_t>(d.m_arrayLength));
         r.m_typeWord = g_cfgMagic;
         return ReadTextFile(r, Path("many.txt")) == 1 && d.LoadFromDataFile(r);
       }},
      {"retrieve file",
       [&](TestDoc& d) {
         d.RetrieveFromBytes(retrieved);
         return d.m_pointCount > 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDoc other;
    ASSERT_TRUE(c.read(other)) << host_->LastBoxText();
    EXPECT_EQ(other.m_pointCount, 3000);
    EXPECT_GE(other.m_snapshot.m_segments, 1e6f);  // the listing reader holds it to what the dialog takes
    const float before = other.m_workY[100];
    other.SmoothData();
    EXPECT_NE(other.m_workY[100], before);  // smoothed, segment by segment
  }
}

// A retrieve file holding a value no run writes (a byte changed: Init E -1.7e38 V, a flag 255, a
// frequency below 0, a month 13, a segment count of 0) is refused, naming the item and what it can
// hold, and the document stays as it was; one that ends inside a point brings back the points
// before it and says how many; one that holds no whole point says why.
TEST_F(DocFilesTest, ADamagedOrCutRetrieveFileIsSaidSo) {
  const std::string path = platform::ReplaceExtension(platform::ProgramPath(), ".tmp");
  retrieve::Header good = RunHeader(kTechCv);
  good.initE = 0.1f, good.highE = 0.5f, good.lowE = -0.5f, good.scanRate = 0.1f, good.segments = 1, good.si = 0.001f;
  const float subnormal = std::numeric_limits<float>::denorm_min() * 7;
  using H = retrieve::Header;
  struct Case {
    const char* what;
    std::function<void(H&)> change;
    std::string damage;    // what the refusal says is wrong; "" for a file read
    int cut = 0;           // bytes cut off the end of the file
    std::string box = {};  // else the box said
    std::int32_t points = 10;
  } cases[] = {
      {"Init E", [](H& h) { h.initE = -1.7e38f; },
       "Init E " + platform::FormatG(-1.7e38f) + " V is outside -10 to 10 V"},
      {"interval", [](H& h) { h.si = std::nanf(""); }, "Sample Interval is not a number"},
      {"interval 0", [](H& h) { h.si = 0; }, "Sample Interval is 0"},
      {"sensitivity", [](H& h) { h.sensitivity = 3e9f; },
       "Sensitivity " + platform::FormatG(3e9f) + " A/V is outside 0 to 0.1 A/V"},
      {"sensitivity 0", [](H& h) { h.sensitivity = 0; }, "Sensitivity 0 A/V is not above 0 A/V"},
      {"scan rate 0", [](H& h) { h.scanRate = 0; }, "Scan Rate 0 V/s is not above 0 V/s"},
      {"segments 0", [](H& h) { h.segments = 0; }, "Segment 0 is outside 1 to 1e+014"},
      {"segments -3", [](H& h) { h.segments = -3; }, "Segment -3 is outside 1 to 1e+014"},
      {"technique variant", [](H& h) { h.techVariant = 255; }, "Polarographic Mode 255 is not 0 or 1"},
      {"preconditioning", [](H& h) { h.preconditionOn = 65280; }, "Preconditioning 65280 is not 0 or 1"},
      {"open circuit", [](H& h) { h.openCircuit = 16711680; }, "Open Circuit 16711680 is not 0 or 1"},
      {"priority", [](H& h) { h.priority = 65280; }, "Current Switching Polarity 65280 is not 0 or 1"},
      {"sampling channel", [](H& h) { h.smplChannel = -16777216; }, "Sampling Channel -16777216 is outside 0 to 9"},
      {"points per decade", [](H& h) { h.pointsPerDecade = -0.156f; },
       "Points per Decade " + platform::FormatG(-0.156f) + " is not above 0"},
      {"points per decade 65280", [](H& h) { h.pointsPerDecade = 65280; },
       "Points per Decade 65280 is outside 0 to 1000"},
      {"cycles", [](H& h) { h.impCycles7 = -0.5f; }, "Cycles (band 8) -0.5 is not above 0"},
      {"high frequency", [](H& h) { h.highFreq = -0.00015f; },
       "High Frequency " + platform::FormatG(-0.00015f) + " Hz is not above 0 Hz"},
      {"step table potential", [](H& h) { h.stepE3 = -1.7e38f; },
       "E4 " + platform::FormatG(-1.7e38f) + " is outside -10 to 10"},
      {"step table time", [](H& h) { h.stepTime2 = -1.7e38f; },
       "T3 " + platform::FormatG(-1.7e38f) + " s is outside 0 to 1e+008 s"},
      {"subnormal phase", [subnormal](H& h) { h.phase = subnormal; },
       "Phase " + platform::FormatG(subnormal) + " deg is not a value a run writes (too close to 0)"},
      {"quiet time of a changed exponent", [](H& h) { h.quietTime = 2.341805e-38f; },
       "Quiet Time " + platform::FormatG(2.341805e-38f) + " s is not a value a run writes (too close to 0)"},
      {"month 13", [](H& h) { h.month = 13; }, "Month 13 is outside 1 to 12"},
      {"year -5", [](H& h) { h.year = -5; }, "Year -5 is outside 1970 to 9999"},
      {"30 February", [](H& h) { h.month = 2, h.day = 30; }, "Day 30 is outside 1 to 29"},
      {"cut inside a point", [](H&) {}, "", 3,
       "The retrieve file " + path + " ends inside a point: the 9 points before it are brought back.", 9},
      {"cut inside the first point", [](H&) {}, "", 76,
       "No experimental data retrieved.\nThe retrieve file " + path +
           " ends inside its first point: no point of it is whole.",
       0},
      {"cut just past the header", [](H&) {}, "", 80,
       "No experimental data retrieved.\nThe retrieve file " + path +
           " holds a run's header and no point: the run ended, or the file was cut, before its first point.",
       0},
      {"cut inside the header", [](H&) {}, "", 100,
       "No experimental data retrieved.\nThe retrieve file " + path +
           " ends inside its header (656 of its 676 bytes): it holds no point.",
       0},
      {"whole", [](H&) {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    retrieve::Header h = good;
    c.change(h);
    std::vector<std::uint8_t> b(retrieve::kHeaderBytes);
    retrieve::HeaderToBytes(h, b.data());
    for (int r = 0; r < 20; ++r) {
      const float f = static_cast<float>(r);
      std::uint8_t w[4];
      std::memcpy(w, &f, 4);
      b.insert(b.end(), w, w + 4);
    }
    b.resize(b.size() - static_cast<std::size_t>(c.cut));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    TestDoc doc;
    doc.m_technique = kTechLsv;
    host_->boxes.clear();
    doc.OnFileRetrieve();
    const bool refused = !c.damage.empty();
    const std::string box =
        refused ? "No experimental data retrieved.\nThe retrieve file " + path + " is damaged: " + c.damage + "."
                : c.box;
    if (box.empty()) EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
    else EXPECT_EQ(host_->LastBoxText(), box);
    EXPECT_EQ(doc.m_technique, refused ? kTechLsv : kTechCv);
    EXPECT_EQ(doc.m_pointCount, refused ? 0 : c.points);
  }
}

// The sweep-step functions' point counts after the header: a count below 0 is refused, naming
// the segment.
TEST_F(DocFilesTest, ASweepStepCountBelowZeroIsRefused) {
  const std::string path = platform::ReplaceExtension(platform::ProgramPath(), ".tmp");
  std::vector<std::uint8_t> b(retrieve::kHeaderBytes);
  retrieve::HeaderToBytes(RunHeader(kTechSsf), b.data());
  for (std::int32_t count : {10, 20, -5, 0, 0, 0, 0, 0, 0, 0, 0, 0}) {
    std::uint8_t w[4];
    std::memcpy(w, &count, 4);
    b.insert(b.end(), w, w + 4);
  }
  b.resize(b.size() + 30 * 8);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  TestDoc doc;
  doc.m_technique = kTechLsv;
  doc.OnFileRetrieve();
  EXPECT_EQ(host_->LastBoxText(), "No experimental data retrieved.\nThe retrieve file " + path +
                                      " is damaged: the point count of segment 3, -5, is outside 0 to 16777216.");
  EXPECT_EQ(doc.m_technique, kTechLsv);
}

// A new document takes back the last run's data when "Save retrieve data during run" is on: a
// retrieve file that is missing, holds a header alone or is no retrieve file at all (empty, a
// byte, bytes without the tag) says that nothing was retrieved, and the document stays empty.
TEST_F(DocFilesTest, RetrieveFileThatIsNotOneSaysSo) {
  const std::string path = platform::ReplaceExtension(platform::ProgramPath(), ".tmp");
  std::vector<std::uint8_t> header(retrieve::kHeaderBytes);
  retrieve::Header h = RunHeader(kTechCv);
  retrieve::HeaderToBytes(h, header.data());
  std::vector<std::uint8_t> noise(2018);
  std::uint32_t x = 2463534242u;  // xorshift: the same bytes at every run
  for (std::uint8_t& b : noise) x ^= x << 13, x ^= x >> 17, x ^= x << 5, b = static_cast<std::uint8_t>(x);
  ASSERT_NE(noise[0], retrieve::kTag);
  const std::string notOne = "No experimental data retrieved.\nThe file " + path + " is not a retrieve file.";
  struct Case {
    const char* what;
    bool exists;
    std::vector<std::uint8_t> bytes;
    std::string box;
  } cases[] = {
      {"missing", false, {}, "No experimental data retrieved."},
      {"header only", true, header,
       "No experimental data retrieved.\nThe retrieve file " + path +
           " holds a run's header and no point: the run ended, or the file was cut, before its first point."},
      {"empty", true, {}, notOne},
      {"one byte", true, {retrieve::kTag}, notOne},
      {"the start of a header", true, std::vector<std::uint8_t>(header.begin(), header.begin() + 31), notOne},
      {"random bytes", true, noise, notOne},
  };
  g_saveRetrieveDuringRun = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(path.c_str());
    if (c.exists)
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    host_->boxes.clear();
    TestDoc doc;
    std::vector<std::string> said;  // beside the port's (no instrument here)
    for (const auto& b : host_->boxes)
      if (b.spec.text != "Can not open com port.") said.push_back(b.spec.caption + ": " + b.spec.text);
    EXPECT_EQ(said, std::vector<std::string>{"Error: " + c.box});
    EXPECT_EQ(doc.m_pointCount, 0);
  }
  g_saveRetrieveDuringRun = 0;
}

// File > Import Text File: one "*.txt" listing; a name without extension is taken as ".txt",
// any other extension is refused before anything is read.
TEST_F(DocFilesTest, ImportTextFileTakesListingsOnly) {
  const std::string listing =
      "June 1, 2020   01:02:03\r\nLinear Sweep Voltammetry\r\n\r\nInit E (V) = 0.1\r\nPotential/V, Current/A\r\n\r\n"
      "0.100, 1.0e-6\r\n0.099, 2.0e-6\r\n0.098, 3.0e-6\r\n";
  for (const char* name : {"sweep.txt", "sweep.csv"}) std::ofstream(Path(name), std::ios::binary) << listing;
  struct Case {
    std::string chosen;
    int points;
    const char* box;
  } cases[] = {
      {Path("sweep.txt"), 3, nullptr},
      {Path("sweep"), 3, nullptr},
      {Path("sweep.csv"), 0, "File must have a .txt extension."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    TestDoc doc;
    doc.m_dataSaved = 1;
    host_->fileAnswers.push_back({c.chosen});
    const std::size_t boxes = host_->boxes.size();
    doc.OnFileImportTextFile();
    ASSERT_FALSE(host_->fileDialogs.empty());
    const platform::FileDialogSpec& shown = host_->fileDialogs.back();
    EXPECT_EQ(shown.title, "Import Text File");
    ASSERT_EQ(shown.filters.size(), 1u);
    EXPECT_EQ(shown.filters[0].description, "Data Files (*.txt) ");
    EXPECT_EQ(shown.filters[0].pattern, "*.txt");
    EXPECT_EQ(doc.m_pointCount, c.points);
    if (c.box) {
      ASSERT_GT(host_->boxes.size(), boxes);
      EXPECT_EQ(host_->boxes[boxes].spec.text.rfind(c.box, 0), 0u) << host_->boxes[boxes].spec.text;
    } else {
      EXPECT_EQ(host_->boxes.size(), boxes) << host_->LastBoxText();
      EXPECT_EQ(doc.m_snapshot.m_technique, 1);
    }
  }
}

// A failed import leaves the window as it was (name, data, plot); a file that is not a listing,
// such as a plain table of two columns from another program, says what it lacks.
TEST_F(DocFilesTest, FailedImportLeavesTheWindowAndSaysWhatTheFileLacks) {
  const std::string date = "June 1, 2020   01:02:03\r\n";
  std::ofstream(Path("sweep.txt"), std::ios::binary)
      << date << "Linear Sweep Voltammetry\r\n\r\nInit E (V) = 0.1\r\nPotential/V, Current/A\r\n\r\n"
      << "0.100, 1.0e-6\r\n0.099, 2.0e-6\r\n0.098, 3.0e-6\r\n";
  const std::string shape =
      "\n\nA text file that imports is a listing as this program writes it: the date line (such as "
      "\"June 1, 2020   01:02:03\"), the technique line (such as \"Cyclic Voltammetry\"), the parameter lines "
      "(such as \"Init E (V) = 0.1\"), then the column captions and the data rows.";
  const std::string noDate =
      "Not a proper text file.\n\nThe file lacks the date line: its first line names no month." + shape;
  struct Case {
    const char* name;
    std::string text;
    std::string box;
  } cases[] = {
      {"nodata.txt", date + "Linear Sweep Voltammetry\r\n\r\nInit E (V) = 0.2\r\nPotential/V, Current/A\r\n\r\n",
       "No data available."},
      {"comma.txt", "Potential/V,Current/A\r\n0.1,1e-6\r\n0.2,2e-6\r\n", noDate},
      {"comma_bare.txt", "0.1, 1e-6\n0.2, 2e-6\n", noDate},
      {"tab.txt", "E/V\ti/A\n0.1\t1e-6\n0.2\t2e-6\n", noDate},
      {"tab_bare.txt", "0.1\t1e-6\n0.2\t2e-6\n", noDate},
      {"notech.txt", date + "E/V, i/A\r\n0.1, 1e-6\r\n",
       "Not a proper text file.\n\nThe file lacks the technique line: its second line, \"E/V, i/A\", names no "
       "technique." +
           shape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(Path(c.name), std::ios::binary) << c.text;
    TestDoc doc;
    doc.m_dataSaved = 1;
    host_->fileAnswers.push_back({Path("sweep.txt")});
    doc.OnFileImportTextFile();
    ASSERT_EQ(doc.m_pointCount, 3);
    const std::string name = doc.m_fileName;
    const int saved = doc.m_dataSaved;
    const std::size_t boxes = host_->boxes.size();
    host_->fileAnswers.push_back({Path(c.name)});
    doc.OnFileImportTextFile();
    ASSERT_EQ(host_->boxes.size(), boxes + 1);
    EXPECT_EQ(host_->boxes[boxes].spec.text, c.box);
    EXPECT_EQ(doc.m_fileName, name);
    EXPECT_EQ(doc.m_dataSaved, saved);
    EXPECT_EQ(doc.m_pointCount, 3);
    EXPECT_EQ(doc.m_plotPointCount, 3);
    EXPECT_FLOAT_EQ(doc.m_snapshot.m_initE, 0.1f);
    EXPECT_EQ(doc.m_snapshot.m_technique, 1);
  }
}

// The data file dialogs start in the folder last used for data files: after a text listing
// opened from a folder, Save As opens there (not in the process's working folder).
TEST_F(DocFilesTest, SaveAsStartsInTheFolderOfTheFileOpened) {
  std::filesystem::create_directories(dir_ / "runs");
  const std::string path = (dir_ / "runs" / "sweep.txt").string();
  std::ofstream(path, std::ios::binary)
      << "June 1, 2020   01:02:03\r\nLinear Sweep Voltammetry\r\n\r\nInit E (V) = 0.1\r\nPotential/V, Current/A\r\n\r\n"
         "0.100, 1.0e-6\r\n0.099, 2.0e-6\r\n0.098, 3.0e-6\r\n";
  g_lastDataDir = dir_.string();
  TestDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(path)) << host_->LastBoxText();
  EXPECT_EQ(g_lastDataDir, (dir_ / "runs").string());
  host_->fileAnswers.push_back({});  // cancel
  doc.OnFileSaveAs();
  ASSERT_FALSE(host_->fileDialogs.empty());
  EXPECT_EQ(host_->fileDialogs.back().initialDir, (dir_ / "runs").string());
}

namespace {
// The process's resident memory (MB).
double ResidentMb() {
  std::ifstream f("/proc/self/statm");
  long long size = 0, resident = 0;
  f >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// What the system holds in memory of the document's six arrays (MB): the pages touched.
double ArraysResidentMb(const CEcDoc& d) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::size_t bytes = 0;
  for (const platform::Block<float>* a : {&d.m_workX, &d.m_workY, &d.m_workY2, &d.m_dataX, &d.m_dataY, &d.m_dataY2}) {
    const auto begin = reinterpret_cast<std::uintptr_t>(a->data()) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(a->data() + a->size()) + page - 1) / page * page;
    std::vector<unsigned char> in((end - begin) / page);
    if (::mincore(reinterpret_cast<void*>(begin), end - begin, in.data()) != 0) return 1e9;
    for (unsigned char v : in) bytes += (v & 1) ? page : 0;
  }
  return static_cast<double>(bytes) / (1 << 20);
}

// A data set's layout in the arrays: how many curves of n points each array holds, and the
// extra points behind the first curve.
struct Layout {
  const char* name;
  std::int32_t technique;
  std::function<void(ExperimentParams&)> flags;
  int xs, ys, zs;  // curves of x, y and the third array
  std::int32_t extra = 0;
  bool throughFile = true;  // the data file holds every region (a spectrum's parts: not yet)
};
}  // namespace

// At the largest data length an empty document holds next to nothing of its six arrays in
// memory, and a data set of every layout goes through save, open and listing whole: every curve
// behind the first, the extra points, the third array come back as saved, and the listing of the
// opened data equals one that takes the whole arrays (it reads nothing the copies left out); the
// memory touched follows the points. (Runs in a process of its own: the first document of a
// process fixes the data length.)
TEST_F(DocFilesTest, ALongDataLengthCopiesWhatTheDataSetHolds) {
  ResetAllSettings();
  g_dataLengthIndex = 6;
  const double before = ResidentMb();
  TestDoc doc;
  if (doc.m_arrayLength != kLargestDataLength) GTEST_SKIP() << "the data length was fixed by an earlier document";
  EXPECT_LT(ResidentMb() - before, 24.0) << "an empty document at 16,777,216 points";
  EXPECT_LT(ArraysResidentMb(doc), 1.0);
  g_warnOverwrite = 0;
  g_textMemo = g_textParameters = g_textResults = 0;
  g_textNumericData = 1;
  constexpr std::int32_t n = 4099, m = 37;
  const std::vector<Layout> layouts = {
      {"cv, potentials from the parameters", kTechCv, [](ExperimentParams&) {}, 1, 1, 0},
      {"cv with the auxiliary voltage", kTechCv, [](ExperimentParams& p) { p.m_auxRecord = 1; }, 2, 2, 0},
      {"swv", kTechSwv, [](ExperimentParams&) {}, 4, 3, 0},
      {"swv, two channels, x stored", kTechSwv, [](ExperimentParams& p) { p.m_secondChannel = 1, p.m_procXMath = 1; }, 6, 6, 0},
      {"acv with the third array", kTechAcv, [](ExperimentParams& p) { p.m_thirdArrayStored = 1; }, 4, 3, 1},
      {"dpa, both traces", kTechDpa, [](ExperimentParams& p) { p.m_dpaSecondTrace = 1; }, 2, 2, 0},
      {"ddpa, four traces", kTechDdpa, [](ExperimentParams& p) { p.m_extendedTraces = 1; }, 4, 4, 0},
      {"impedance and its fit", kTechImp, [](ExperimentParams& p) { p.m_sourceFit = 1; }, 4, 4, 0},
      {"cp, holds behind and the third array", kTechCp,
       [](ExperimentParams& p) { p.m_extraDataOn = 1, p.m_thirdArrayStored = 1; }, 1, 1, 2, m},
      {"special steps, three", kTechSstep,
       [](ExperimentParams& p) { p.m_stepRate[1] = p.m_stepRate[3] = p.m_stepRate[5] = 1; }, 3, 3, 0},
      {"i-t with two channels, x stored", kTechIt, [](ExperimentParams& p) { p.m_secondChannel = 1, p.m_procXMath = 1; }, 2, 2, 0},
      {"a Fourier spectrum", kTechIt, [](ExperimentParams& p) { p.m_procFourierSpectra = 1; }, 1, 3, 0, 0, false},
  };
  const std::size_t cap = static_cast<std::size_t>(doc.m_arrayLength);
  auto value = [](int array, std::size_t k) { return static_cast<float>(array + 1) * 1e-7f * static_cast<float>(k % 997 + 1); };
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    ExperimentParams& p = doc.m_params;
    p = ExperimentParams{};
    p.m_technique = l.technique, p.m_e1On = 1, p.m_sourceExperiment = 1;
    p.m_initE = 0.1f, p.m_highE = 0.1f, p.m_lowE = -0.1f, p.m_si = 0.001f, p.m_incrE = 0.004f, p.m_finalE = 0.5f;
    l.flags(p);
    doc.m_pointCount = n, doc.m_firstIndex = 0, doc.m_lastIndex = n;
    doc.m_runExtraPointCount = doc.m_extraPointCount = l.extra;
    doc.m_runExtraInterval = 0.5f;
    const std::size_t behind = l.extra ? static_cast<std::size_t>(n + l.extra) : 0;
    const std::size_t ends[3] = {std::max(static_cast<std::size_t>(l.xs) * n, behind),
                                 std::max(static_cast<std::size_t>(l.ys) * n, behind), static_cast<std::size_t>(l.zs) * n};
    platform::Block<float>* work[3] = {&doc.m_workX, &doc.m_workY, &doc.m_workY2};
    for (int a = 0; a < 3; ++a)
      for (std::size_t k = 0; k < ends[a]; ++k) (*work[a])[k] = value(a, k);
    doc.CopyParamsToData();
    if (l.throughFile) {
      doc.m_saveMode = 2;
      doc.m_savePath = Path("layout.bin");
      ASSERT_TRUE(doc.SaveData());
      // What the open must replace: other values throughout the regions.
      for (int a = 0; a < 3; ++a)
        for (std::size_t k = 0; k < ends[a]; ++k) (*work[a])[k] = -1.0f, doc.m_dataY[k] = -1.0f;
      ASSERT_TRUE(doc.OnOpenDocument(Path("layout.bin"))) << host_->LastBoxText();
      CDataFile plain(cap);
      plain.m_typeWord = g_cfgMagic;
      plain.m_filePath = Path("layout.bin");
      ASSERT_EQ(plain.ReadBinaryFile(), 1);
      const float* read[3] = {plain.m_x, plain.m_y, plain.m_z};
      for (int a = 0; a < 3; ++a) {
        std::size_t wrong = 0;
        for (std::size_t k = 0; k < ends[a]; ++k) wrong += (*work[a])[k] != read[a][k];
        EXPECT_EQ(wrong, 0u) << "array " << a;
      }
      // The curves the file stores are what was saved (the potentials that follow from the
      // parameters are rebuilt).
      for (int a = 1; a < 3; ++a) {
        std::size_t wrong = 0;
        for (std::size_t k = 0; k < ends[a]; ++k) wrong += read[a][k] != value(a, k);
        EXPECT_EQ(wrong, 0u) << "array " << a;
      }
    }
    // Whatever lies beyond the data set in the working arrays is not the listing's.
    for (int a = 0; a < 3; ++a)
      for (std::size_t k = ends[a]; k < 8 * static_cast<std::size_t>(n) && k < cap; ++k) (*work[a])[k] = 12345.0f;
    doc.m_textPath = Path("listed.txt");
    doc.ListData(1);
    // The same listing of x and y far past every curve (a plotted range to 8 n takes them).
    const std::int32_t last = doc.m_lastIndex;
    doc.m_lastIndex = 8 * n;
    doc.m_textPath = Path("whole.txt");
    doc.ListData(1);
    doc.m_lastIndex = last;
    EXPECT_EQ(Slurp(Path("listed.txt")), Slurp(Path("whole.txt")));
  }
  // Each open, save and listing touched the data sets' points of the document's six arrays of
  // 64 MiB, not their length.
  EXPECT_LT(ArraysResidentMb(doc), 16.0);
}

namespace {
// The rows of a listing's Fourier spectrum table: every value of each row after the caption.
std::vector<std::vector<double>> SpectrumRows(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<double>> rows;
  std::string line;
  bool table = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("FT Components", 0) == 0) {
      table = true;
      continue;
    }
    if (!table || line.empty()) continue;
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream s(line);
    std::vector<double> row;
    for (double v; s >> v;) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}
}  // namespace

// Data Proc > Fourier Spectrum of an i-t (445 points, 0.05 s) saved and opened again is the same
// spectrum: the column titled Real holds the real part, Imaginary the imaginary part and Phase
// their phase, against a direct transform of the points; the file opened lists the same table,
// Convert to Text writes it, and its axis still reads in hertz.
TEST_F(DocFilesTest, AFourierSpectrumSavedIsTheSpectrumReadBack) {
  const int n = 445, padded = 512;
  const float dt = 0.05f;
  TestDoc doc;
  doc.m_params.m_technique = doc.m_technique = 11;
  doc.m_params.m_si = dt;
  const std::int32_t date[6] = {2026, 12, 18, 9, 30, 0};
  std::copy(date, date + 6, doc.m_params.m_dateTime);
  doc.m_techName = "Amperometric i-t Curve";
  doc.m_pointCount = n, doc.m_firstIndex = 0, doc.m_lastIndex = n;
  std::vector<double> y(n);
  for (int i = 0; i < n; ++i) {
    const double t = i * dt;
    y[i] = 2e-6 * std::exp(-t / 5) + 4e-7 * std::sin(2 * M_PI * 1.3 * t + 0.4) + 1e-7 * std::cos(0.37 * i * i);
    doc.m_workX[i] = static_cast<float>(t), doc.m_workY[i] = static_cast<float>(y[i]);
  }
  doc.m_fileName = "it.bin";
  doc.CopyParamsToData();
  doc.PreparePlotData();
  host_->dialogScripts.push_back([](platform::Dialog& ft) {
    EXPECT_EQ(ft.CheckedRadio(201), 1);  // 1/sec (Hz) for a time axis
    ft.SetCheck(172, 1);                 // the spectrum becomes the present data
  });
  doc.OnDataProcFourierSpectrum();
  ASSERT_EQ(doc.m_pointCount, padded);
  ASSERT_EQ(doc.m_params.m_procFourierSpectra, 1);

  auto listing = [&](CEcDoc& d, const char* name) {
    CDataFile rec(d.m_workX.size());
    d.FillRecordForSave(rec);
    EXPECT_TRUE(d.WriteTextListing(rec, Path(name)));
    return SpectrumRows(Path(name));
  };
  const auto rows = listing(doc, "made.txt");
  ASSERT_EQ(rows.size(), static_cast<size_t>(padded));
  double largest = 0;
  for (int k = 0; k <= padded / 2; ++k) {
    double re = 0, im = 0;
    for (int i = 0; i < n; ++i) {
      re += y[i] * std::cos(2 * M_PI * k * i / padded) / padded;
      im -= y[i] * std::sin(2 * M_PI * k * i / padded) / padded;
    }
    largest = std::max(largest, std::hypot(re, im));
    SCOPED_TRACE(k);
    const auto& r = rows[static_cast<size_t>(k)];
    ASSERT_EQ(r.size(), 5u);  // frequency, magnitude, real, imaginary, phase
    EXPECT_NEAR(r[0], k / (padded * dt), 0.0006);
    EXPECT_NEAR(r[1], std::hypot(re, im), 1e-3 * largest + 1e-12);
    EXPECT_NEAR(r[2], re, 1e-3 * largest + 1e-12);
    EXPECT_NEAR(r[3], im, 1e-3 * largest + 1e-12);
    if (std::hypot(re, im) > 0.05 * largest) EXPECT_NEAR(r[4], std::atan2(im, re) * 180 / M_PI, 0.3);
  }

  doc.m_saveMode = 2;
  doc.m_savePath = Path("ft.bin");
  ASSERT_TRUE(doc.SaveData());
  TestDoc other;
  ASSERT_TRUE(other.OnOpenDocument(Path("ft.bin"))) << host_->LastBoxText();
  EXPECT_EQ(listing(other, "opened.txt"), rows);
  other.m_fileQueue = Path("ft.bin");
  other.ConvertFileToText();
  EXPECT_EQ(SpectrumRows(Path("ft.txt")), rows);
  // The plot of the file opened reads its frequency on a hertz axis.
  other.PreparePlotData();
  other.m_dataDrawn = 1;
  CEcView view;
  other.AddView(&view);
  platform::RecordingContext dc({1600, 1000});
  view.OnDraw(dc);
  const auto texts = dc.Texts();
  EXPECT_NE(std::find_if(texts.begin(), texts.end(), [](const std::string& t) { return t.find("Frequency") == 0; }),
            texts.end());
  EXPECT_EQ(std::find(texts.begin(), texts.end(), "FT Component"), texts.end());
  EXPECT_EQ(view.ReadoutText(0.5f, 1e-7f, 0.0f), "Freq=5.000e-1Hz  Y=1.000e-7  ");
  other.RemoveView(&view);
}
