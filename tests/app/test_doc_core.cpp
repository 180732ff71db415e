/*
 * Checks the document class, its technique names, its message texts and some of its dialogs
 * against literal expected values. Most tests follow one path: set fields or globals directly,
 * call a single method such as ResetData, OnUpdateCommand or FromKeyword, then read back the
 * fields, globals or text it left. Many results land in g_ variables that outlive a document, so a
 * test that depends on one sets it first. The message and control tables pair each named constant
 * with its number, so renumbering a constant fails here even when the code that uses it still
 * compiles. The Document tests run on the DocFolder fixture, which also supplies the host_ that
 * plays scripted dialogs.
 */
#include "app/doccmds.h"
#include "app/docdialogs.h"
#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "app/reportdlgs.h"
#include "base/techname.h"
#include "instrument/runflags.h"
#include "platform/dialog.h"
#include "support/control_ids.h"
#include "support/message_table.h"
#include "support/own_run_control.h"
#include "test_doc_fixture.h"

// Runs the name table in both directions: FillNames turns an index and two flags into abbreviation
// and name, FromKeyword turns a typed abbreviation back into index and flags. The two are not
// exact inverses, as the csv and echrg keywords show.
TEST(TechName, NamesAndKeywords) {
  // The flags change the name only where the technique has such a variant. Index 6 with both flags
  // set reads DPP, so polarographic wins over stripping there; index 0 with only the polarographic
  // flag stays CV; index 34 with both stays SPC. Index 43 is the last with a name in this table,
  // and 44 and -1 give empty strings.
  struct Case {
    int index, polar, strip;
    const char *abbrev, *name;
  } cases[] = {
      {6, 1, 1, "DPP", "Differential Pulse Polarography"},
      {0, 1, 0, "CV", "Cyclic Voltammetry"},
      {0, 0, 1, "CSV", "Cyclic Stripping Voltammetry"},
      {10, 0, 1, "SHACSV", "2nd Harmonic A.C. Voltammetry"},
      {7, 0, 0, "NPV", "Normal Pulse Voltammetry"},
      {34, 1, 1, "SPC", "Surface Patterned Conditioning"},
      {43, 0, 0, "ICHRG", "Galvanostatic Charge-Discharge"},
      {44, 0, 0, "", ""},
      {-1, 0, 0, "", ""},
  };
  for (const auto& c : cases) {
    CTechName t;
    t.m_technique = c.index, t.m_polarographic = c.polar, t.m_stripping = c.strip;
    t.FillNames();
    EXPECT_EQ(t.m_abbreviation, c.abbrev) << c.index;
    EXPECT_EQ(t.m_name, c.name) << c.index;
  }
  // Matching ignores case but not spaces: "Tafel" is found, while "tafel " with a trailing blank
  // returns 0. "csv" is refused as well, although FillNames produces CSV for index 0 with
  // stripping. A refused word ends with index 0 and both flags 0, so a caller must test the result
  // to tell it from technique 0.
  struct Kw {
    const char* word;
    int result, index, polar, strip;
  } kws[] = {{"TAFEL", 1, 3, 0, 0}, {"Tafel", 1, 3, 0, 0}, {"tafel ", 0, 0, 0, 0}, {"csv", 0, 0, 0, 0},
             {"dnpsv", 1, 22, 0, 1}, {"scp", 1, 2, 1, 0},    {"echrg", 1, 11, 0, 0}};
  for (const auto& k : kws) {
    CTechName t;
    // Both flags start at 1 so that the zeros expected below prove FromKeyword clears them, on a
    // match and on a refusal alike.
    t.m_polarographic = t.m_stripping = 1;
    t.m_abbreviation = k.word;
    EXPECT_EQ(t.FromKeyword(), k.result) << k.word;
    EXPECT_EQ(t.m_technique, k.index) << k.word;
    EXPECT_EQ(t.m_polarographic, k.polar) << k.word;
    EXPECT_EQ(t.m_stripping, k.strip) << k.word;
  }
  // An alias does not survive the round trip: "echrg" resolves to index 11, and FillNames then
  // overwrites the typed word with that technique's own abbreviation, i-t.
  CTechName e;
  e.m_abbreviation = "echrg";
  e.FromKeyword();
  e.FillNames();
  EXPECT_EQ(e.m_abbreviation, "i-t");
}

using Document = DocFolder;

// Each message name against its number and the text the user reads, typed from the
// message table: a renumbered or renamed message fails here.
TEST(DocumentMessages, EveryNameStandsForItsNumberAndText) {
  // The numbers have gaps, for example 20, 26 and 27, so a message's position in this list is not
  // its number. Only rows 10 and 11 carry the file name in their text.
  const std::initializer_list<MessageRow> kRows = {
      {CEcDoc::kMsgDivideByZero, 0, "Can not divide by zero."},
      {CEcDoc::kMsgComPort, 1, "Can not open com port."},
      {CEcDoc::kMsgCom1InUse, 2, "Can not open com1. It may be in use."},
      {CEcDoc::kMsgComPortInUse, 3, "Can not open the specified com port. It may be in use."},
      {CEcDoc::kMsgClipboard, 4, "Can not copy to the clipboard."},
      {CEcDoc::kMsgTooManyPoints, 5, "Too many data points for interpolation."},
      {CEcDoc::kMsgNotBinary, 6, "Not a binary file."},
      {CEcDoc::kMsgNotSameType, 7, "Not the same type of experiment."},
      {CEcDoc::kMsgDataLength, 8, "Different data length."},
      {CEcDoc::kMsgXArray, 9, "Different X data array."},
      {CEcDoc::kMsgFileType, 10, "f.bin: different type of experiment."},
      {CEcDoc::kMsgFileLength, 11, "f.bin: different data length."},
      {CEcDoc::kMsgLinkFailed, 12, "Link failed."},
      {CEcDoc::kMsgRemoveHalf, 13, "No more than 1/2 data points can be removed at a time."},
      {CEcDoc::kMsgXEqual, 14, "Plot will not work if all the X points are equal."},
      {CEcDoc::kMsgYEqual, 15, "Plot will not work if all the Y points are equal."},
      {CEcDoc::kMsgZeroWindow, 16, "Plot will not work if the potential window is zero."},
      {CEcDoc::kMsgThreeFiles, 17, "At least three CV or LSV data files are needed to make a plot."},
      {CEcDoc::kMsgThreePeaks, 18, "At least three CV or LSV peaks are needed to make a plot."},
      {CEcDoc::kMsgNoSigmoid, 19, "Sygmoidal wave is not found in the given potential window."},
      {CEcDoc::kMsgSetupComm, 21, "SetupComm function failed. The system may still work."},
      {CEcDoc::kMsgSetCommState, 22, "SetCommState function failed. The system may still work."},
      {CEcDoc::kMsgWindow, 23, "Invalid potential window."},
      {CEcDoc::kMsgThreePoints, 24, "At least three points are needed in the given potential window."},
      {CEcDoc::kMsgNoZeroCurrent, 25, "Potential at zero current not found."},
      {CEcDoc::kMsgForNext, 28, "Only one layer of For...Next loop is allowed.\nMacro command is terminated."},
      {CEcDoc::kMsgNothingRetrieved, 29, "No experimental data retrieved."},
      {CEcDoc::kMsgTechniqueModel, 30, "Invalid technique for this model."},
      {CEcDoc::kMsgNoMultiplexer, 31, "No multiplexer found."},
      {CEcDoc::kMsgNoChannelData, 34, "No data available for this channel."},
      {CEcDoc::kMsgNoChannel, 35, "Channel number is not assigned. Please assign channel number."},
      {CEcDoc::kMsgChannelRunning, 36, "This channel is running. Please change to an unused channel number."},
      {CEcDoc::kMsgNoData, 37, "No data available."},
      {CEcDoc::kMsgFitFitted, 38, "Can not fit fitted data."},
      {CEcDoc::kMsgFitNonZ, 39, "Can not fit non-Z direction data."},
      {CEcDoc::kMsgCpDummyCell, 40, "Can not run CP with internal dummy cell. Please use external dummy cell."},
  };
  // Every code is given the same file name, so a text that took it in where it should not would
  // fail its row.
  ExpectMessageTable(kRows, [](int code) { return CEcDoc::ErrorText(code, "f.bin"); });
  // rfind with position 0 can match only at the start, so this fixes the opening sentence and
  // leaves what follows it free.
  EXPECT_EQ(CEcDoc::ErrorText(CEcDoc::kMsgZeroCorrection, "").rfind("Zero correction file does not exist.", 0), 0u);
  EXPECT_EQ(CEcDoc::ErrorText(CEcDoc::kMsgWriteFailed, "").empty(), false);
}

// The report dialogs' own messages: each name against its number and text.
TEST(ReportMessages, EveryNameStandsForItsNumberAndText) {
  // A using-declaration in a struct makes the inherited member public, which lets the test call
  // ErrorText directly without changing the dialog class.
  struct Report : CReport {
    using CReport::ErrorText;
  };
  struct TimeDep : CTimeDep {
    using CTimeDep::ErrorText;
  };
  // Both dialogs count their messages from 1, so a number alone does not identify a text;
  // timeDependence says which class the row belongs to.
  struct Row {
    bool timeDependence;
    int name, number;
    const char* text;
  };
  const Row kRows[] = {
      {false, CReport::kMsgSlope, 1, "Slope can not be zero or negative."},
      {false, CReport::kMsgSameWindow, 2, "Ep From and Ep To can not be the same."},
      {true, CTimeDep::kMsgSlope, 1, "Slope can not be zero or negative."},
      {true, CTimeDep::kMsgSameWindow, 2, "Ep From and Ep To can not be the same."},
      {true, CTimeDep::kMsgNoFile, 3, "No data file selected."},
      {true, CTimeDep::kMsgTooManyPoints, 4, "Exceeds maximum allow points."},
      {true, CTimeDep::kMsgNoFiles, 5, "No proper data files are found."},
  };
  const Report report;
  const TimeDep timeDep;
  for (const Row& r : kRows) {
    EXPECT_EQ(r.name, r.number) << r.text;
    EXPECT_EQ(r.timeDependence ? timeDep.ErrorText(r.name) : report.ErrorText(r.name), r.text) << r.number;
  }
}

// The system dialog's port messages: each name against its number and text.
TEST(SystemMessages, EveryNameStandsForItsNumberAndText) {
  struct System : CSystem2 {
    using CSystem2::kMsgEraseFailed;
    using CSystem2::kMsgLinkFailed;
    using CSystem2::ShowPortError;
  };
  // Stands before the dialog so that the host is in place for its whole life and records the boxes
  // that ShowPortError opens.
  platform::ScopedHeadlessHost host;
  System dlg;
  ExpectMessageTable({{System::kMsgLinkFailed, 1, "Link failed."}, {System::kMsgEraseFailed, 8, ""}}, [&](int code) {
    // Emptied for each code, so that the count of one below refers to this message alone. With no
    // box or several, the placeholder text is compared instead of reading front() of a possibly
    // empty list.
    host->boxes.clear();
    dlg.ShowPortError(code);
    return host->boxes.size() == 1 ? host->boxes.front().spec.text : std::string("(no single box)");
  });
}

// The system and text format dialogs' controls that their code names, against their templates.
TEST(SystemMessages, ControlNamesStandForTheirControls) {
  // Control ids are unique only within one template: 201 is English here and Comma in the text
  // format dialog. Each list is therefore checked against its own dialog's template.
  ExpectControlIds(CSystem2().Template(), {{CSystem2::kIdCathodicPositive, 203, "&Cathodic Positive"},
                                           {CSystem2::kIdAnodicPositive, 204, "&Anodic Positive"},
                                           {CSystem2::kIdPositiveLeft, 205, "Positive &Left"},
                                           {CSystem2::kIdPositiveRight, 206, "Positive &Right"},
                                           {CSystem2::kIdPositiveUp, 207, "Positive &Up"},
                                           {CSystem2::kIdPositiveDown, 208, "Positive &Down"},
                                           {CSystem2::kId60Hz, 209, "60 Hz"},
                                           {CSystem2::kId50Hz, 210, "50 Hz"},
                                           {CSystem2::kIdDataLength, 1248, ""},
                                           {CSystem2::kIdSetComPort, 1598, "Set Com Port"},
                                           {CSystem2::kIdEraseAdc, 1373, "Erase ADC Calibration Coefficients"},
                                           {CSystem2::kIdWarnOverwrite, 450, "Present Data Override Warning"},
                                           {CSystem2::kIdSaveRetrieve, 452, "Save retrieve data during run"},
                                           {CSystem2::kIdComFirst, 1222, "Com &1"},
                                           {CSystem2::kIdEnglish, 201, "English"},
                                           {CSystem2::kIdSaveText, 1262, "Save Text File As Well"},
                                           {CSystem2::kIdStandardSpeed, 211, "Standard"},
                                           {CSystem2::kIdCheckComIdle, 1630, "Check COM port while idling"}});
  ExpectControlIds(CTextForm().Template(), {{CTextForm::kIdMemo, 287, "&Memo"},
                                            {CTextForm::kIdParameters, 288, "&Parameters"},
                                            {CTextForm::kIdResults, 289, "&Results"},
                                            {CTextForm::kIdNumericData, 290, "&Numeric Data"},
                                            {CTextForm::kIdSignificant, 541, ""},
                                            {CTextForm::kIdInterval, 1055, ""},
                                            {CTextForm::kIdNanoscope, 1049, "Nanoscope Header for SECM data"},
                                            {CTextForm::kIdExcel3D, 1054, "Excel 3D Format for SECM Data"},
                                            {CTextForm::kIdComma, 201, "&Comma"},
                                            {CTextForm::kIdDigiSim, 1110, "DigiSim Format for CV and LSV Data"},
                                            {CTextForm::kIdThreeColumn, 1194, "3 column impedance data"},
                                            {CTextForm::kIdCharge, 1554, "Charge"},
                                            {CTextForm::kIdTime, 1603, "Time"},
                                            {CTextForm::kIdSegmentSeparator, 1604, "Segment Separator"},
                                            {CTextForm::kIdBatteryCp, 1631, "CP for Battery Test"},
                                            {CTextForm::kIdChargeReset, 1695, "Charge Reset Every Segment"}});
}

TEST_F(Document, NewDocumentIsEmptyCvWithArraysOfTheDataLength) {
  TestDoc doc;
  EXPECT_EQ(doc.Title(), "Empty");
  EXPECT_EQ(doc.m_techAbbrev, "CV");
  EXPECT_EQ(doc.m_arrayLength, 262144);
  // The work array has its full length, 262144 or 2 to the 18th, while the document is still
  // empty. Other tests rely on this when they write an element such as m_workX[10] without adding
  // points first.
  EXPECT_EQ(doc.m_workX.size(), 262144u);
  EXPECT_GT(g_loopsPerMs, 0);
  EXPECT_EQ(CEcDoc::ErrorText(10, "/data/a.bin"), "/data/a.bin: different type of experiment.");
  // A number without a message gives an empty text.
  EXPECT_EQ(CEcDoc::ErrorText(41, ""), "");
  EXPECT_EQ(CEcDoc::PiezoWarningText(5),
            "Y piezo voltage is greater than 75V for 20 minutes. Please move Y piezo to lower position.");
  EXPECT_EQ(CEcDoc::kPiezoNoBooster, 10);
  EXPECT_EQ(CEcDoc::PiezoWarningText(CEcDoc::kPiezoNoBooster), "Current can not exceed 0.25A without Amp Booster.");
}

// The positioner's motor period follows the motor type that the stepper panels last chose; the
// type itself is not stored, so a new document neither changes nor forgets it.
TEST_F(Document, NewDocumentTakesTheMotorPeriodFromTheMotorType) {
  struct Case {
    int mode;
    double nm;
  };
  // Type 0 is the case that moves the period, from the preset 10000 to 16000. Type 7 stands for an
  // unknown type and must leave the preset alone.
  for (const Case c : {Case{1, 10000}, Case{2, 10000}, Case{0, 16000}, Case{7, 10000}}) {
    SCOPED_TRACE(c.mode);
    g_stageStepMode = c.mode;
    g_stageNmPerPeriod = 10000;  // what the last document left
    // Constructing the document is the step under test, so both globals have to be set before this
    // line.
    TestDoc doc;
    EXPECT_EQ(g_stageStepMode, c.mode);
    // An unknown type leaves the period as it was.
    EXPECT_DOUBLE_EQ(g_stageNmPerPeriod, c.nm);
  }
  // Globals outlive the test, so it leaves a matching pair behind: type 0 with its period of
  // 16000.
  g_stageStepMode = 0;
  g_stageNmPerPeriod = 16000;
}

TEST_F(Document, DefaultsFollowTheLineFrequency) {
  TestDoc doc;
  // The expected times are whole line periods. At 60 Hz a period is about 0.0167 s, giving a
  // sample width of one period, an increment of two (0.0333) and a pulse of three (0.05); at 50 Hz
  // the same multiples of 0.02 s give 0.02, 0.04 and 0.06. The loop ends on 60, which stays in
  // force for the rest of the test.
  for (int hz : {50, 60}) {
    g_lineFrequency = hz;
    // ResetData chooses its defaults by the technique, so the technique must be set before the
    // call.
    doc.m_technique = 6;
    doc.ResetData();
    EXPECT_FLOAT_EQ(doc.m_params.m_pulseWidth, hz == 60 ? 0.05f : 0.06f);
    EXPECT_FLOAT_EQ(doc.m_params.m_sampleWidth, hz == 60 ? 0.0167f : 0.02f);
    EXPECT_FLOAT_EQ(doc.m_params.m_incrTime, hz == 60 ? 0.0333333f : 0.04f);
  }
  doc.m_technique = 2;
  doc.m_polarographic = 1;
  doc.ResetData();
  EXPECT_EQ(doc.m_params.m_peakShape, 2);
  doc.m_polarographic = 0;
  // Set to 1 beforehand so that the 0 below shows ResetData switching it off for technique 33. The
  // smoothing mark in m_params is set the same way to show the opposite, that it survives.
  g_autoSmooth = 1;
  doc.m_technique = 33;
  doc.m_params.m_procSmoothing = 1;
  doc.ResetData();
  EXPECT_EQ(g_autoSmooth, 0);
  EXPECT_EQ(doc.m_params.m_procSmoothing, 1);  // processing history kept
  // The two parameter sets get different tolerances here, 32768 in m_params and 1 in m_snapshot,
  // so after a reset one cannot be read in place of the other.
  doc.m_technique = 41;
  doc.ResetData();
  EXPECT_FLOAT_EQ(doc.m_params.m_tolerance, 32768.0f);
  EXPECT_FLOAT_EQ(doc.m_snapshot.m_tolerance, 1.0f);
}

TEST_F(Document, SnapshotsKeepTheConfiguredModelAndThirdArray) {
  TestDoc doc;
  // The two third arrays start with different values, 3 and 7, so the 7 found after the copy
  // proves that the data side was not overwritten while m_thirdArrayStored is 0.
  doc.m_workY2[5] = 3.0f;
  doc.m_dataY2[5] = 7.0f;
  doc.m_workX[10] = 1.5f;
  // Index 10 needs a count of at least 11 to lie inside the data set.
  doc.m_pointCount = 11;  // a data set that holds the point
  doc.m_params.m_thirdArrayStored = 0;
  doc.CopyParamsToData();
  EXPECT_FLOAT_EQ(doc.m_dataX[10], 1.5f);
  EXPECT_FLOAT_EQ(doc.m_dataY2[5], 7.0f);
  // The copy back brings the snapshot's model, 660, into m_params but leaves the document's own
  // m_model at 2360. It also reaches outside the document: m_rdeOn ends up in the global
  // g_rdeRotateRun.
  doc.m_snapshot.m_model = 660;
  doc.m_snapshot.m_rdeOn = 1;
  doc.m_model = 2360;
  doc.CopyParamsFromData();
  EXPECT_EQ(doc.m_model, 2360);
  EXPECT_EQ(doc.m_params.m_model, 660);
  EXPECT_EQ(g_rdeRotateRun, 1);
}

// The steps build on each other: the technique, point count and flags set for one group stay in
// force for the next unless they are put back.
TEST_F(Document, MenuStateRules) {
  TestDoc doc;
  // Each query starts from a fresh CmdUI, so no enabled state carries over from the previous one.
  // The expectation inside also fails when the document does not claim the id.
  auto ui = [&doc](int id) {
    platform::CmdUI u;
    u.id = id;
    EXPECT_TRUE(doc.OnUpdateCommand(u)) << id;
    return u;
  };
  doc.m_params.m_scanRate = 0.5f;
  // Pause and Reverse Scan act on a run in progress: greyed while none is. Stop Run is enabled
  // even when no run is pending.
  for (int id : {ID_CONTROL_PAUSE_RESUME, ID_CONTROL_REVERSE_SCAN}) EXPECT_FALSE(ui(id).enabled) << id;
  EXPECT_TRUE(ui(ID_CONTROL_STOP_RUN).enabled);
  doc.m_runRequested = 1;
  EXPECT_TRUE(ui(ID_CONTROL_STOP_RUN).enabled);
  EXPECT_TRUE(ui(ID_CONTROL_PAUSE_RESUME).enabled);
  EXPECT_TRUE(ui(ID_CONTROL_REVERSE_SCAN).enabled);
  // With a run pending, 0.5 still allows both commands and 0.6 greys both, so the limit on the
  // scan rate lies between the two values.
  doc.m_params.m_scanRate = 0.6f;
  EXPECT_FALSE(ui(ID_CONTROL_PAUSE_RESUME).enabled);
  EXPECT_FALSE(ui(ID_CONTROL_REVERSE_SCAN).enabled);
  // The rate returns to a permitted value first, so that sequential channels are the only reason
  // left for Reverse Scan to be greyed.
  doc.m_params.m_scanRate = 0.1f;
  doc.m_params.m_sequentialChannels = 1;
  EXPECT_FALSE(ui(ID_CONTROL_REVERSE_SCAN).enabled);
  doc.m_runRequested = 0;

  // A point in m_pointCount3 alone counts as data for saving and for the information dialog, but
  // not for Derivatives.
  doc.m_pointCount3 = 1;
  EXPECT_TRUE(ui(ID_FILE_SAVE_AS).enabled);
  EXPECT_TRUE(ui(ID_VIEW_DATA_INFORMATION).enabled);
  EXPECT_FALSE(ui(ID_DATAPROC_DERIVATIVES).enabled);
  EXPECT_TRUE(ui(ID_CONTROL_STOP_RUN).enabled);

  doc.m_technique = 12;
  // All the compensation settings are switched on so that the query below can be seen to clear
  // them.
  doc.m_irCompNextRun = doc.m_run.ir.forNextRun = doc.m_run.ir.compWord = 1;
  doc.m_params.compensatedR = 50;
  // This query is not read-only. For technique 12 the update handler greys the command and also
  // resets both next-run flags, the compensation word and the compensated resistance, so the
  // checks after it depend on this call having been made.
  EXPECT_FALSE(ui(ID_CONTROL_IR_COMPENSATION).enabled);
  EXPECT_EQ(doc.m_irCompNextRun, 0);
  EXPECT_EQ(doc.m_run.ir.forNextRun, 0);  // the flag the run entry reads
  EXPECT_EQ(doc.m_run.ir.compWord, 0);
  EXPECT_FLOAT_EQ(doc.m_params.compensatedR, 0.0f);

  doc.m_model = 4190;
  doc.m_runRequested = 1;
  doc.m_params.m_procFourierSpectra = 1;
  // A pending run does not grey everything: in this state Baseline Fitting stays available while
  // the parameter set-up is locked.
  EXPECT_TRUE(ui(ID_DATAPROC_BASELINE_FITTING).enabled);
  EXPECT_FALSE(ui(ID_SETUP_PARAMETERS).enabled);
}

TEST_F(Document, CaptionAndStatusPane) {
  // The second argument selects a suffix letter: 0 gives none, 1 gives A, 2 gives B and 5 gives E.
  // The model number decides the description that follows.
  EXPECT_EQ(ModelCaption(2360, 5), "QEV2360E Electrochemical Workstation");
  EXPECT_EQ(ModelCaption(2360, 0), "QEV2360 Electrochemical Workstation");
  EXPECT_EQ(ModelCaption(5300, 1), "QEV5300A Battery Tester");
  EXPECT_EQ(ModelCaption(4100, 2), "QEV4100B Electrochemical Analyzer");
  EXPECT_EQ(ModelCaption(1723, 0), "QEV1723 Electrochemical Quartz Crystal Microbalance");

  TestDoc doc;
  // The run of blanks between abbreviation and electrode mode is part of the expected text.
  EXPECT_EQ(doc.StatusPaneText(), "CV       3-Electrode");
  platform::CmdUI u;
  u.id = ID_GRAPHICS_PRESENT_DATA_PLOT;
  doc.OnUpdateCommand(u);
  EXPECT_FALSE(u.enabled);  // no data
  // The same text as ModelCaption(2360, 5) above.
  EXPECT_EQ(g_modelListText, "QEV2360E Electrochemical Workstation");
}

// File > Update Instrument Program opens the upload dialog on the last file and keeps
// the path the user leaves in it, whatever became of the upload.
TEST_F(Document, UpdateInstrumentProgramOffersTheLastFile) {
  TestDoc doc;
  g_lastFirmwareFile = "/work/fw/qev2360.hex";
  std::string offered;
  // The script is queued before the command because it plays while OnCommand has the dialog open.
  // It reads field 349 before overwriting it, so offered holds what the dialog proposed and not
  // what the test typed.
  host_->dialogScripts.push_back([&](platform::Dialog& d) {
    offered = d.GetText(349);
    d.SetText(349, "/work/fw/Qev2361.hex");
    d.Command(platform::kIdcOk);
  });
  doc.OnCommand(ID_FILE_UPDATE_INSTRUMENT_PROGRAM);
  // An ASSERT rather than an EXPECT: back() on an empty list would be undefined, so the test must
  // stop here if no dialog was opened.
  ASSERT_FALSE(host_->dialogsOpened.empty());
  EXPECT_EQ(host_->dialogsOpened.back(), 474);
  EXPECT_EQ(offered, "/work/fw/qev2360.hex");
  EXPECT_EQ(g_lastFirmwareFile, "/work/fw/Qev2361.hex");
}
