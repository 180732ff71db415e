// The option, electrode, probe, filter, open-circuit and action words of the
// interpreter: the field each word writes, the words that agree with the checker,
// and the words that talk to the instrument (purge, stir, delay, output lines).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "app/doccmds.h"
#include "app/ecdoc.h"
#include "app/macrowords.h"
#include "base/settings.h"
#include "base/techmodes.h"
#include "controls/prompts.h"
#include "instrument/runflags.h"
#include "macro/macrocheck.h"
#include "macro/macroeditor.h"
#include "macro/macrofile.h"
#include "macro_doc_fixture.h"
#include "platform/app.h"
#include "platform/headless/headless_host.h"
#include "setup/runentry.h"
#include "sim_fixture.h"
#include "support/own_run_control.h"
#include "support/temp_home.h"
#include "support/stub_services.h"

namespace {

class MacroWords : public MacroDocFixture {};

// One line, then one field: each word writes the field that its dialog edits.
TEST_F(MacroWords, EachWordSetsItsField) {
  struct Case {
    const char* lines;  // lines run in order
    std::function<double(CEcDoc&)> field;
    double expected;
  } cases[] = {
      // Electrodes, preconditioning and compensation.
      {"pcon", [](CEcDoc& d) { return d.m_run.precondOn + d.m_params.m_precondOn; }, 2},
      {"pcon2\npcoff", [](CEcDoc& d) { return d.m_run.precondE2 * 10 + d.m_run.precondOn; }, 10},
      {"pcon2\npcoff2", [](CEcDoc& d) { return d.m_params.m_precond2On; }, 0},
      {"pce2:-0.3", [](CEcDoc& d) { return d.m_run.precondE[1]; }, -0.3f},
      {"pct2:10", [](CEcDoc& d) { return d.m_params.precondT[1]; }, 10},
      {"mir:250", [](CEcDoc& d) { return d.m_run.ir.manualR; }, 250},
      {"ircompon",
       [](CEcDoc& d) { return d.m_run.ir.enableAlways * 100 + d.m_run.ir.automatic * 10 + d.m_run.ir.forNextRun; },
       101},
      {"ircompon\nircompoff", [](CEcDoc& d) { return d.m_run.ir.forNextRun + d.m_irCompNextRun; }, 0},
      {"ircompon", [](CEcDoc& d) { return d.m_irCompNextRun; }, 1},
      {"mir:5\nircompon\nircompoff",
       [](CEcDoc& d) { return d.m_run.ir.enableAlways * 100 + d.m_run.ir.automatic * 10 + d.m_run.ir.manualR; }, 15},
      {"efon", [](CEcDoc& d) { return d.m_params.m_finalEEnabled; }, 1},
      {"e1off", [](CEcDoc& d) { return d.m_params.m_e1On; }, 0},
      {"e2scan", [](CEcDoc& d) { return d.m_params.m_e2Scan * 10 + d.m_params.m_e2On; }, 10},
      {"e2on\ne2scan\ne2dscan\ne2off",
       [](CEcDoc& d) {
         return d.m_params.m_e2On + d.m_params.m_secondChannel + d.m_params.m_e2Scan + d.m_params.m_e2DiffScan;
       },
       0},
      {"e2on", [](CEcDoc& d) { return d.m_params.m_e2On + d.m_params.m_secondChannel; }, 2},
      {"i2on\ni2off", [](CEcDoc& d) { return d.m_params.m_i2On + d.m_params.m_e2On; }, 0},
      {"i2on", [](CEcDoc& d) { return d.m_params.m_i2On + d.m_params.m_e2On + d.m_params.m_secondChannel; }, 3},
      {"e2d:0.05", [](CEcDoc& d) { return d.m_params.m_diffE; }, 0.05f},
      {"pswapon", [](CEcDoc& d) { return d.m_params.m_swapElectrodes; }, 1},
      {"pswapon\nswapoff", [](CEcDoc& d) { return d.m_params.m_swapElectrodes; }, 0},
      {"swapon", [](CEcDoc& d) { return d.m_params.m_swapElectrodes; }, 1},
      {"e5scan\ne5dc", [](CEcDoc& d) { return d.m_params.m_e5Scan; }, 0},
      {"e5ac", [](CEcDoc& d) { return d.m_params.m_e5Scan; }, 1},
      {"e5on\ne5scan\ne5off", [](CEcDoc& d) { return d.m_params.m_e5On + d.m_params.m_e5Scan; }, 0},
      {"e8on\ne3scan", [](CEcDoc& d) { return d.m_params.m_e8On * 10 + d.m_params.m_e3Scan; }, 11},
      {"e5gain10", [](CEcDoc& d) { return d.m_params.m_smplGain[2]; }, 1},
      {"e7gain10", [](CEcDoc& d) { return d.m_params.m_e7Gain; }, 1},
      {"e6gain10\ne6gain1", [](CEcDoc& d) { return d.m_params.m_smplGain[3]; }, 0},
      {"sequential", [](CEcDoc& d) { return d.m_params.m_sequentialChannels; }, 1},
      // Rotation and times.
      {"rpm:9900\nrpmincr:200", [](CEcDoc& d) { return d.m_params.m_rotationRate; }, 10000},
      {"rpm:9900\nrpmincr:100", [](CEcDoc& d) { return d.m_params.m_rotationRate; }, 10000},
      {"rpmsqrt:50", [](CEcDoc& d) { return d.m_params.m_rotationRate; }, 2500},
      {"rpm:100\nrpmsqrtincr:10", [](CEcDoc& d) { return d.m_params.m_rotationRate; }, 400},
      {"rpm:10000\nrpmsqrtincr:1", [](CEcDoc& d) { return d.m_params.m_rotationRate; }, 10000},
      {"rpm:12000", [](CEcDoc& d) { return d.m_params.m_rotationRate; }, 12000},
      {"tc:3\ntcprevt", [](CEcDoc& d) { return d.m_params.m_stepTime[0]; }, 3},  // no data: the time stays
      // Run options, abort, baseline, probe stop.
      {"cellon", [](CEcDoc& d) { return g_cellOnBetweenRuns; }, 1},
      {"trigon", [](CEcDoc& d) { return g_extTriggerRun; }, 1},
      {"trigmode:0.9999", [](CEcDoc& d) { return g_triggerAfterQuiet; }, 0},
      {"initeon", [](CEcDoc& d) { return g_returnToInitE; }, 1},
      {"initeon\niniteoff", [](CEcDoc& d) { return g_returnToInitE; }, 0},
      {"knockon", [](CEcDoc& d) { return d.m_run.smdeDrops; }, 1},
      {"smodeon", [](CEcDoc& d) { return d.m_params.m_stripping; }, 1},
      {"priot", [](CEcDoc& d) { return d.m_params.m_priority; }, 1},
      {"abortigt:1e-3\nabortchgt:30",
       [](CEcDoc& d) { return d.m_run.abortMode * 1000 + d.m_run.abortLevels[0] * 1000 + d.m_run.abortLevels[4]; },
       2031},
      {"abortq:5", [](CEcDoc& d) { return d.m_run.abortMode * 10 + d.m_run.abortLevels[2]; }, 45},
      {"abort10s:0.5\nabortov", [](CEcDoc& d) { return d.m_run.abortMode + d.m_run.abortLevels[3]; }, 1.5},
      {"bce3b:0.25", [](CEcDoc& d) { return d.m_proc.baselineRanges[5]; }, 0.25},
      {"bcorder:2.9995", [](CEcDoc& d) { return d.m_proc.baselineOrder; }, 3},
      {"bcalgor:1", [](CEcDoc& d) { return d.m_proc.baselineAlgorithm; }, 1},
      {"ecngain100", [](CEcDoc& d) { return d.m_params.m_sens2Index; }, 2},
      {"iabson\nilimitoff", [](CEcDoc& d) { return d.m_params.m_stopMode; }, 0},
      {"ilimiton", [](CEcDoc& d) { return d.m_params.m_stopMode; }, 1},
      {"imin:1e-9", [](CEcDoc& d) { return d.m_params.m_iLimitLow; }, 1e-9f},
      {"imax:2e-9", [](CEcDoc& d) { return d.m_params.m_iLimitHigh; }, 2e-9f},
      {"withdraw:30", [](CEcDoc& d) { return d.m_params.m_withdrawDist; }, 30},
      {"maxincr:0.2", [](CEcDoc& d) { return d.m_params.m_maxIncr; }, 0.2f},
      {"conductor:0.9995", [](CEcDoc& d) { return d.m_params.m_scanDirection; }, 1},
      // Scanning probe.
      {"dir:y", [](CEcDoc& d) { return d.m_params.m_scanDirection; }, 1},
      {"dir:Z\ndir:w\ndir", [](CEcDoc& d) { return d.m_params.m_scanDirection; }, 2},
      {"secmmode:imp", [](CEcDoc& d) { return d.m_params.m_secmMode; }, 3},
      {"secmmode:e", [](CEcDoc& d) { return d.m_params.m_secmMode; }, 1},
      {"secmmode:ci\nsecmmode:cc", [](CEcDoc& d) { return d.m_params.m_secmMode; }, 2},
      {"dist:500\nxdist:300", [](CEcDoc& d) { return d.m_params.m_xDist; }, 300},
      {"ydist:40", [](CEcDoc& d) { return d.m_params.m_yDist; }, 40},
      {"ep:0.4\nep2:0.6", [](CEcDoc& d) { return d.m_params.m_pulseE + d.m_params.m_pulseE2; }, 1.0f},
      {"tp:2\ntp2:3\ntd:4",
       [](CEcDoc& d) { return d.m_params.m_pulseTime * 100 + d.m_params.m_pulseTime2 * 10 + d.m_params.m_delayTime; },
       234},
      {"epon", [](CEcDoc& d) { return d.m_params.m_e1PulseOn; }, 1},
      {"incrdist:2\nincrtime:0.05", [](CEcDoc& d) { return d.m_params.m_incrDist + d.m_params.m_incrTime; }, 2.05f},
      {"ci:-1e-9", [](CEcDoc& d) { return d.m_params.m_current; }, -1e-9f},
      {"tol:3", [](CEcDoc& d) { return d.m_params.m_tolerance; }, 3},
      {"piezo", [](CEcDoc& d) { return d.m_params.m_motor; }, 2},
      {"ylong", [](CEcDoc& d) { return d.m_params.m_longAxisY; }, 1},
      {"originon\noriginoff", [](CEcDoc& d) { return g_secmReturnToOrigin + d.m_params.m_returnToOrigin; }, 0},
      {"originon", [](CEcDoc& d) { return g_secmReturnToOrigin + d.m_params.m_returnToOrigin; }, 2},
      // Surface interrogation and filters.
      {"siei:0.1\nsiei2:-0.3\nsiei2incr:0.05",
       [](CEcDoc& d) { return d.m_params.m_stepE2[0] * 10 + d.m_params.m_stepE2[1]; }, 1 - 0.25},
      {"sief:0.5\nsiefincr:0.02", [](CEcDoc& d) { return d.m_params.m_stepTime2[0]; }, 0.52f},
      {"siv2:0.2", [](CEcDoc& d) { return d.m_params.m_stepRate[1]; }, 0.2f},
      {"siswpsi:0.002\nsiswpsi2:0.004",
       [](CEcDoc& d) { return d.m_params.m_si * 1000 + d.m_params.m_sampleWidth * 1e6; }, 4002},
      {"sistpsi2:0.01", [](CEcDoc& d) { return d.m_params.m_stepTime[1]; }, 0.01f},
      {"siqt:3\nsiqt2:4", [](CEcDoc& d) { return d.m_params.m_quietTime * 10 + d.m_params.m_runTime; }, 34},
      {"siseg:3\nsiseg2:5", [](CEcDoc& d) { return d.m_params.m_segments * 10 + d.m_params.m_impCycles[6]; }, 35},
      {"sipw2:0.5", [](CEcDoc& d) { return d.m_params.m_pulseWidth2; }, 0.5},
      {"siswpstp:1", [](CEcDoc& d) { return d.m_params.m_scanDirection; }, 1},
      {"siswpstp2:0.9", [](CEcDoc& d) { return d.m_params.m_smplChannel; }, 0},
      {"siocp:0.25\nsidelay:10",
       [](CEcDoc& d) { return d.m_params.m_motor * 1000 + d.m_params.m_delayTime * 10 + d.m_params.m_tolerance; },
       100.25f},
      {"simanual", [](CEcDoc& d) { return d.m_params.m_motor; }, 1},
      {"flt1:3\naflt\nflt2:4",
       [](CEcDoc& d) { return d.m_run.filters[0] * 10 + d.m_run.filters[1] + d.m_params.m_filterSetting2 * 100; }, 404},
      {"flt1:8.5", [](CEcDoc& d) { return d.m_run.filters[0]; }, 8},
      {"flt1:-1", [](CEcDoc& d) { return d.m_run.filters[0]; }, 0},
      {"flt5:-2", [](CEcDoc& d) { return d.m_params.m_filterSetting5; }, -1},
      {"flt3:2.9999998", [](CEcDoc& d) { return d.m_run.filters[2]; }, 3},
      // Impedance.
      {"impsens3:1e-6", [](CEcDoc& d) { return d.m_params.m_impSensIndex[3]; }, 7},
      {"impsens3:1.002e-6", [](CEcDoc& d) { return d.m_params.m_impSensIndex[3]; }, 6},
      {"impsens0:-1e-6", [](CEcDoc& d) { return d.m_params.m_impSensIndex[0]; }, 6},
      {"impsens5:1e-6\nimpautosens", [](CEcDoc& d) { return d.m_params.m_impSensIndex[5]; }, 0},
      {"ip10:12.7", [](CEcDoc& d) { return d.m_params.m_impPointsPerDecade[5]; }, 12},  // band 1-10 Hz
      {"ip1m:7", [](CEcDoc& d) { return d.m_params.m_impPointsPerDecade[10]; }, 7},     // band 100K-1M Hz
      {"ip1:9.9999", [](CEcDoc& d) { return d.m_params.m_impPointsPerDecade[0]; }, 9},  // band 0.1-1 Hz
      {"ip00001:3", [](CEcDoc& d) { return d.m_params.m_impPointsPerDecade[4]; }, 3},
      {"impsf\nimpft", [](CEcDoc& d) { return d.m_params.m_impFtMode * 10 + d.m_params.m_impMode; }, 10},
      {"ibias:2", [](CEcDoc& d) { return d.m_params.m_biasDc; }, 2},
      // Sensitivities of the electrodes.
      {"sens2:1e-9", [](CEcDoc& d) { return d.m_params.m_sensitivity2; }, 1e-9f},
      {"sens2:1e-9", [](CEcDoc& d) { return d.m_params.m_sens2Index; }, 8},
      {"sens2:2e-6", [](CEcDoc& d) { return d.m_params.m_sens2Index; }, 4},
      {"sens4:1e-7", [](CEcDoc& d) { return d.m_params.channelSensitivity[1]; }, 1e-7f},
      // Open-circuit options, increments and switches.
      {"eio", [](CEcDoc& d) { return d.m_run.macro.eio; }, 1},
      {"eio\nei:0.1", [](CEcDoc& d) { return d.m_run.macro.eio; }, 0},
      {"eioei:0.1", [](CEcDoc& d) { return d.m_run.macro.eioei + d.m_run.macro.eioeiValue; }, 1.1f},
      {"eioef:-0.5", [](CEcDoc& d) { return d.m_run.macro.eioef + d.m_run.macro.eioefValue; }, 0.5f},
      {"eiocenter", [](CEcDoc& d) { return d.m_params.m_ocpCenter; }, 1},
      {"eief\neho\nelo\nefo",
       [](CEcDoc& d) { return d.m_run.macro.eief + d.m_run.macro.eho + d.m_run.macro.elo + d.m_run.macro.efo; }, 4},
      {"eiincr:0.05\nelincr:0.01", [](CEcDoc& d) { return d.m_run.macro.eiIncr * 10 + d.m_run.macro.elIncr; }, 0.51f},
      {"e8incr:0.02", [](CEcDoc& d) { return d.m_run.macro.eIncr[6]; }, 0.02f},
      {"ei:0.3\nfullcycleon\nei:0.4",
       [](CEcDoc& d) { return d.m_params.m_finalE * 10 + d.m_params.m_fullCycle + d.m_params.m_finalEEnabled; }, 5},
      {"fullcycleon\nfullcycleoff", [](CEcDoc& d) { return d.m_params.m_fullCycle + d.m_params.m_finalEEnabled; }, 0},
      {"depeon\nquieteon",
       [](CEcDoc& d) { return d.m_run.depositionAtOwnE + d.m_run.quietAtOwnE + d.m_params.m_quietEOn; }, 3},
      {"qcmon", [](CEcDoc& d) { return d.m_params.m_qcmOn; }, 1},
      {"indcell", [](CEcDoc& d) { return d.m_params.m_individualCells; }, 1},
      {"rderunon", [](CEcDoc& d) { return g_rdeRotateRun; }, 1},
      {"rdeon\nrdequietoff", [](CEcDoc& d) { return g_rdeRotateDeposition + g_rdeRotateQuiet + g_rdeRotateRun; }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    ResetAllSettings();
    doc->m_params = ExperimentParams{};
    doc->m_run = RunDocState{};
    doc->m_proc = DataProcSettings{};
    doc->m_model = 2360;  // a model with the rotating disk control
    std::string rest = c.lines;
    for (std::size_t lf; !rest.empty(); rest = lf == std::string::npos ? "" : rest.substr(lf + 1)) {
      lf = rest.find('\n');
      EXPECT_EQ(Line(rest.substr(0, lf)), 1);
    }
    EXPECT_NEAR(c.field(*doc), c.expected, 1e-6 * std::max(1.0, std::fabs(c.expected)));
    EXPECT_TRUE(host->boxes.empty());
  }
}

// Words whose effect depends on the technique, the model or the present data.
// The probe scan signals and impedance modes by name against the numbers files keep, each
// with the macro word that selects it (none: no word selects that mode).
TEST_F(MacroWords, ModeNamesStandForTheirNumbers) {
  struct Row {
    int name, number;
    const char* word;
    bool secm;
  };
  const Row kRows[] = {
      {kProbeScanCurrent, 0, "secmmode:i", true},
      {kProbeScanPotential, 1, "secmmode:E", true},
      {kProbeScanHeight, 2, "secmmode:ci", true},
      {kProbeScanImpedance, 3, "secmmode:imp", true},
      {kProbeScanHeightCurrent, 4, "", true},
      {kImpModeFt, 0, "impft", false},
      {kImpModeSingleFreq, 1, "impsf", false},
      {kImpModeGalvanostatic, 2, "", false},
  };
  for (const Row& r : kRows) {
    EXPECT_EQ(r.name, r.number) << r.word;
    if (!*r.word) continue;
    doc->m_params = ExperimentParams{};
    doc->m_params.m_secmMode = doc->m_params.m_impMode = -1;
    EXPECT_EQ(Line(r.word), 1);
    EXPECT_EQ(r.secm ? doc->m_params.m_secmMode : doc->m_params.m_impMode, r.name) << r.word;
  }
}

TEST_F(MacroWords, WordsThatLookAtTheSetting) {
  ExperimentParams& p = doc->m_params;
  // "autosens" and "auxon" by technique.
  p.m_technique = 0;
  p.m_scanRate = 0.1f;
  Line("autosens");
  EXPECT_EQ(p.m_autoSens, 0);
  p.m_scanRate = 0.01f;
  Line("autosens");
  EXPECT_EQ(p.m_autoSens, 1);
  p.m_technique = 14;
  p.m_impSensIndex[4] = 5;
  Line("autosens");
  EXPECT_EQ(p.m_impSensIndex[4], 0);
  p.m_technique = 0;
  p.m_scanRate = 0.25f;
  Line("auxon");
  EXPECT_EQ(p.m_auxRecord, 1);
  Line("auxoff");
  p.m_scanRate = 0.3f;
  Line("auxon");
  EXPECT_EQ(p.m_auxRecord, 0);
  p.m_scanRate = 0.1f;
  p.m_auxRecord = 1;
  Line("e2scan");
  Line("auxon");
  EXPECT_EQ(p.m_auxRecord, 0);  // the second electrode scans
  p.m_technique = 4;
  p.m_e2Scan = 0;
  p.m_si = p.m_dataInterval = 0.001f;
  Line("auxon");
  EXPECT_EQ(p.m_auxRecord, 0);
  p.m_dataInterval = 0.005f;  // below 0.005 in double precision
  Line("auxon");
  EXPECT_EQ(p.m_auxRecord, 0);
  p.m_dataInterval = 0.0051f;
  Line("auxon");
  EXPECT_EQ(p.m_auxRecord, 1);

  // Rotation on a model without rotating-disk control stays off.
  doc->m_model = 2300;
  p.m_rotationRate = 500;
  Line("rdeon");
  EXPECT_EQ(g_rdeRotateDeposition + g_rdeRotateQuiet + g_rdeRotateRun + g_rdeRotateBetween, 0);
  EXPECT_EQ(p.m_rotationRate, 0.0f);

  // The times of the last point of the present data.
  const int n = 500;
  for (int i = 0; i < n; ++i) doc->m_dataX[static_cast<std::size_t>(i)] = 0.025f * static_cast<float>(i + 1);
  doc->m_pointCount = doc->m_lastIndex = n;
  Line("tcprevt");
  Line("ta:1");
  Line("taprevt");
  EXPECT_FLOAT_EQ(p.m_stepTime[0], 12.5f);
  EXPECT_FLOAT_EQ(p.m_stepTime[1], 12.5f);
}

// Model 4190: the start-up macro in the program folder runs once, then the square wave runs
// begin; without a plot window the first run cannot start, and the mode ends instead of asking
// again.
TEST_F(MacroWords, AutomaticModeOfModel4190RunsItsStartupMacroOnce) {
  ASSERT_TRUE(macro::WriteMacroFile(CEcDoc::AutomaticMacroPath(), true, "ei:0.3\npswapon ; swap\n"));
  g_autoRunCount = 0;
  platform::CmdUI ui;
  ui.id = ID_GRAPHICS_PRESENT_DATA_PLOT;
  doc->m_model = 2360;
  doc->OnUpdateGraphicsPresentDataPlot(ui);
  host->DrainPosted();
  EXPECT_EQ(g_autoRunCount, 0);
  doc->m_model = 4190;
  doc->OnUpdateGraphicsPresentDataPlot(ui);
  doc->OnUpdateGraphicsPresentDataPlot(ui);  // posted once only
  EXPECT_EQ(doc->m_params.m_initE, 0.0f);    // not inside the command update itself
  host->DrainPosted();
  EXPECT_FLOAT_EQ(doc->m_params.m_initE, 0.3f);
  EXPECT_EQ(doc->m_params.m_swapElectrodes, 1);
  EXPECT_EQ(doc->m_technique, 8);
  EXPECT_EQ(doc->m_baselineOverride, 1);
  EXPECT_EQ(g_autoRunCount, 2);  // one run asked for
  EXPECT_EQ(doc->m_runRequested, 0);
  EXPECT_EQ(host->LastBoxText(), "The experiment could not start: no plot window took the run.");
  g_autoRunCount = 0;
}

// The start-up macro is checked as Control > Macro Command checks a macro before any line runs:
// each number runs as written (a tiny number with either spelling of its exponent as 0), and a
// file with a line the check refuses (an unknown word, an argument, a number out of its range or
// in another unit) runs nothing, says the file, the line and why, and no automatic run starts.
// So is a file that cannot be read whole (longer than 1,023 bytes, a NUL byte, UTF-16, far too
// long, a folder or a fifo of its name).
TEST_F(MacroWords, StartupMacroRunsExactlyWhatWasWrittenOrNothing) {
  const std::string tiny = "0." + std::string(400, '0') + "1";
  const std::string path = CEcDoc::AutomaticMacroPath();
  auto checkBox = [&](int line, const std::string& text, const std::string& why) {
    return "Error in line " + std::to_string(line) + " of " + path + ": " + text + "\n" + why;
  };
  auto readBox = [&](const std::string& why) {
    return "The start-up macro " + path + " is not run: " + why + "\nNo automatic run starts.";
  };
  const std::string range = "Parameter range between -10.000000 and 10.000000.";
  const std::string pad(1000, ' ');
  const std::string utf16("q\0t\0:\0004\0", 8);
  struct Case {
    std::string what, bytes;  // the file as written (empty what: a text written with its count)
    std::string box;          // "" = the macro runs through and the runs begin
    float initE, quietTime;
  } cases[] = {
      {"", "qt:1E-999\nei:0.3", "", 0.3f, 0.0f},
      {"", "qt:1e-999\nei:-0.3", "", -0.3f, 0.0f},
      {"", "ei:" + tiny + "\nqt:" + tiny + " s", "", 0.0f, 0.0f},
      {"", "ei:1e999\nqt:4", checkBox(1, "ei:1e999", range), 0.5f, 2.0f},
      {"", "qt:3\nei:20\nrun", checkBox(2, "ei:20", range), 0.5f, 2.0f},
      {"", "ei:0.5 mV", checkBox(1, "ei:0.5 mV", "Parameter \"0.5 mV\" is not a number in V."), 0.5f, 2.0f},
      // Square wave runs next, but the technique in force while the macro runs is the document's.
      {"", "si:0.0005 s", checkBox(1, "si:0.0005 s", "Parameter \"0.0005 s\" is not a number in V."), 0.5f, 2.0f},
      {"", "ei:0.3\neii:0.05", checkBox(2, "eii:0.05", "Invalid command."), 0.5f, 2.0f},
      {"", "ei:0.3\nfreqq:30", checkBox(2, "freqq:30", "Invalid command."), 0.5f, 2.0f},
      {"", "ei:0.3\nhello world", checkBox(2, "hello world", "Invalid command."), 0.5f, 2.0f},
      {"", "ei:0.3\npn:x", checkBox(2, "pn:x", "Parameter should be <p> or <n>."), 0.5f, 2.0f},
      {"", "ei:0.3\ntech:xyz", checkBox(2, "tech:xyz", "Invalid technique for this model."), 0.5f, 2.0f},
      {"", pad + "\nqt:3\nei:0.25", "", 0.25f, 3.0f},
      {"", std::string(1010, ' ') + "\nqt:15\nei:0.25",
       readBox("it holds 1026 bytes, more than the 1023 a start-up macro holds (line 3 goes past them)."), 0.5f, 2.0f},
      {"a NUL byte",
       std::string("qt:3\nei:0.\0"
                   "5",
                   12),
       readBox("The macro holds a NUL byte in line 2, column 6: it was not read."), 0.5f, 2.0f},
      {"UTF-16", utf16,
       readBox("The macro is UTF-16 text, which the program does not read: it was not read. Save it as plain text "
               "(ANSI or UTF-8)."),
       0.5f, 2.0f},
      {"300 KB", "qt:4\n" + std::string(300000, ' '),
       readBox("The macro is longer than a macro can be (262143 characters): it was not read."), 0.5f, 2.0f},
      {"a folder", "", readBox("The macro path is a folder, not a file: nothing was read."), 0.5f, 2.0f},
      {"a fifo", "", readBox("Can not open file for read."), 0.5f, 2.0f},
  };
  platform::CmdUI ui;
  ui.id = ID_GRAPHICS_PRESENT_DATA_PLOT;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what.empty() ? c.bytes.substr(0, 40) : c.what);
    SetUp();
    std::filesystem::remove_all(path);
    if (c.what.empty()) ASSERT_TRUE(macro::WriteMacroFile(path, true, c.bytes));
    else if (c.what == "a folder") std::filesystem::create_directory(path);
    else if (c.what == "a fifo") ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    else std::ofstream(path, std::ios::binary) << c.bytes;
    doc->m_params.m_initE = 0.5f;
    doc->m_params.m_quietTime = 2.0f;
    g_autoRunCount = 0;
    doc->m_model = 4190;
    doc->OnUpdateGraphicsPresentDataPlot(ui);
    host->DrainPosted();
    EXPECT_FLOAT_EQ(doc->m_params.m_initE, c.initE);
    EXPECT_FLOAT_EQ(doc->m_params.m_quietTime, c.quietTime);
    if (c.box.empty()) {
      EXPECT_EQ(g_autoRunCount, 2);  // one run asked for (no plot window takes it)
      EXPECT_EQ(host->LastBoxText(), "The experiment could not start: no plot window took the run.");
    } else {
      EXPECT_EQ(g_autoRunCount, 1);  // none
      ASSERT_EQ(host->boxes.size(), 1u);
      EXPECT_EQ(host->LastBoxText(), c.box);
      EXPECT_EQ(host->boxes.back().spec.caption, "Macro Error");
    }
    EXPECT_EQ(doc->m_runRequested, 0);
  }
  std::filesystem::remove_all(path);
  g_autoRunCount = 0;
}

TEST_F(MacroWords, EditorHelpOpensItsTopic) {
  std::vector<std::uint32_t> topics;
  CMacroEditor::s_showHelpContext = [&](std::uint32_t id) { topics.push_back(id); };
  host->dialogScripts.push_back([](platform::Dialog& d) {
    d.Command(platform::kIdcHelp);
    d.Command(platform::kIdcCancel);
  });
  CMacroEditor dlg;
  EXPECT_EQ(dlg.DoModal(), platform::kIdCancel);
  EXPECT_EQ(topics, std::vector<std::uint32_t>{0x200A4});
  CMacroEditor::s_showHelpContext = nullptr;
}

// The checker and the interpreter know the same words: a word that passes the check
// does something when it runs, and every word the interpreter has can be checked.
TEST(MacroWordLists, CheckerAndInterpreterAgree) {
  std::set<std::string> run;
  for (const auto& [w, handler] : MacroWordTable()) run.insert(w);
  for (const char* w : {"note", "header", "folder", "save", "tsave"}) run.insert(w);
  std::set<std::string> check;
  for (const std::string& w : MacroCheckWords()) check.insert(w);
  std::vector<std::string> onlyRun, onlyCheck;
  std::set_difference(run.begin(), run.end(), check.begin(), check.end(), std::back_inserter(onlyRun));
  std::set_difference(check.begin(), check.end(), run.begin(), run.end(), std::back_inserter(onlyCheck));
  EXPECT_TRUE(onlyRun.empty()) << "not checked: " << ::testing::PrintToString(onlyRun);
  EXPECT_TRUE(onlyCheck.empty()) << "checked but not run: " << ::testing::PrintToString(onlyCheck);
}

// "eio" with "eiocenter": the run centres its window on its own reading, so none is taken
// before it and the initial potential is 0 V; without the centre option it is the potential read.
TEST_F(MacroWords, OpenCircuitInitialPotentialIsNotReadWithTheCentreOption) {
  StubServices stubs;
  int readings = 0;
  stubs.readOcp = [&](const RunnerSettings&) { return ++readings, 0.23456f; };
  stubs.runRunner = [](RunnerSettings&, RunnerResults&, platform::DrawContext*) { return 0; };
  Line("tech:lsv");
  Line("ei:0.3");
  Line("eio");
  Line("eiocenter");
  doc->OnControlRunExperiment();
  doc->RunExperiment(nullptr);
  EXPECT_EQ(readings, 0);
  EXPECT_FLOAT_EQ(doc->m_params.m_initE, 0.0f);
  Line("ei:0");
  Line("eio");
  doc->OnControlRunExperiment();
  doc->RunExperiment(nullptr);
  EXPECT_EQ(readings, 1);
  EXPECT_FLOAT_EQ(doc->m_params.m_initE, 0.235f);
  Line("ei:0");
  Line("eioei:-0.1");
  stubs.readOcp = [](const RunnerSettings&) { return -0.23456f; };
  doc->OnControlRunExperiment();
  doc->RunExperiment(nullptr);
  EXPECT_FLOAT_EQ(doc->m_params.m_initE, -0.335f);
  doc->m_runControl.ClearRequests();
  doc->m_runControl.active = 0;
}

// "mir" and "ircompon" without the iR dialog: the run sends the range word that the
// dialog would have set for the same resistance and range (small and large resistance).
TEST_F(MacroWords, ManualCompensationSendsTheDialogsRangeWord) {
  StubServices stubs;
  stubs.queryAccessory = [](std::int32_t) { return 0; };
  for (const auto& [resistance, word] : {std::pair{1.0f, 0}, std::pair{1e9f, 1}}) {
    SCOPED_TRACE(resistance);
    SetUp();
    std::int32_t sent = -1;
    float value = -1;
    stubs.runRunner = [&](RunnerSettings& s, RunnerResults&, platform::DrawContext*) {
      sent = s.m_irCompOn, value = s.m_irCompValue;
      return 0;
    };
    Line("tech:cv");
    Line("mir:" + std::to_string(resistance));
    Line("ircompon");
    doc->OnControlRunExperiment();
    doc->RunExperiment(nullptr);
    EXPECT_EQ(sent, word);
    EXPECT_FLOAT_EQ(value, resistance);
    // The dialog, closed with OK on the same settings, chooses the same word.
    host->dialogScripts.push_back([](platform::Dialog& d) { d.Command(platform::kIdcOk); });
    doc->OnControlIrCompensation();
    EXPECT_EQ(doc->m_run.ir.compWord, sent);
    doc->m_runControl.ClearRequests();
    doc->m_runControl.active = 0;
  }
}

// The countdown prompts that the words showed: template id and seconds; each is ended
// with its End button (the macro goes on as when the time ran out).
struct PromptLog {
  std::vector<std::pair<int, int>> shown;
  std::function<void()> onShow;
  void Install(platform::HeadlessHost& h) {
    h.dialogHandler = [this](platform::Dialog& d) {
      auto* p = dynamic_cast<CCountdownPrompt*>(&d);
      ASSERT_NE(p, nullptr);
      shown.emplace_back(d.TemplateId(), p->m_total);
      if (onShow) onShow();
      d.Command(platform::kIdcCancel);
    };
  }
};

// "delay": nothing in test mode or for 0 s, the prompt for its time, and a stop after a failed run.
TEST_F(MacroWords, DelayShowsItsPromptUnlessTheLastRunFailed) {
  PromptLog log;
  log.Install(host.get());
  EXPECT_EQ(Line("delay:0.9"), 1);
  EXPECT_EQ(Line("delay:5"), 1);
  doc->m_macro.testMode = 1;
  EXPECT_EQ(Line("delay:5"), 1);
  EXPECT_EQ(Line("purge:30"), 1);  // nothing sent, no link needed
  doc->m_macro.testMode = 0;
  doc->m_runFailed = 1;
  EXPECT_EQ(Line("delay:5"), 0);
  EXPECT_EQ(log.shown, (std::vector<std::pair<int, int>>{{146, 5}}));
  EXPECT_TRUE(host->boxes.empty());
}

// Purge, stir and the output lines against the simulated instrument.
class MacroWordsSim : public SimTest {
 protected:
  void SetUp() override {
    ResetAllSettings();
    Start();
    doc = std::make_unique<CEcDoc>(control_);
    doc->m_model = 2360;
    prompts.Install(host_.get());
    prompts.onShow = [this] {
      // The switch-on command came before the prompt (its switch-off can only come after).
      WaitUntil([&] { return sim_->Packets().size() >= 2 * prompts.shown.size() - 1; });
      codesAtPrompt.push_back(sim_->Packets().back().code);
    };
  }
  void TearDown() override {
    doc.reset();
    SimTest::TearDown();
  }
  std::int32_t Line(const std::string& line) {
    doc->m_macro.line = line;
    return doc->ExecMacroCommand();
  }
  std::vector<qevsim::Packet> Sent() {
    WaitUntil([&] { return sim_->Packets().size() >= expected; });
    return sim_->Packets();
  }
  std::unique_ptr<CEcDoc> doc;
  PromptLog prompts;
  std::vector<int> codesAtPrompt;
  std::size_t expected = 0;
};

TEST_F(MacroWordsSim, PurgeAndStirSwitchAroundTheirPrompt) {
  g_stirLineActiveHigh = 0;
  EXPECT_EQ(Line("purge:30"), 1);
  EXPECT_EQ(Line("purge:0.9"), 1);
  EXPECT_EQ(Line("stir:10"), 1);
  expected = 4;
  const auto p = Sent();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].code, 31);
  EXPECT_TRUE(p[0].words.empty());
  EXPECT_EQ(p[1].code, 32);
  EXPECT_EQ(p[2].code, 33);
  EXPECT_EQ(p[2].words, std::vector<std::uint16_t>{0});
  EXPECT_EQ(p[3].code, 34);
  EXPECT_EQ(p[3].words, std::vector<std::uint16_t>{0});
  EXPECT_EQ(prompts.shown, (std::vector<std::pair<int, int>>{{226, 30}, {248, 10}}));
  EXPECT_EQ(codesAtPrompt, (std::vector<int>{31, 33}));  // gas and stirrer on while their prompts showed
}

// Without a display the timed words wait their time (the host's clock, real time here), each
// writing its prompt's line; purge and stir switch around their wait. A stop requested during
// a wait ends the prompt at its next tick and the macro with it.
TEST_F(MacroWordsSim, TimedWordsWaitTheirTimeWithoutADisplay) {
  host_->dialogHandler = nullptr;
  const struct {
    const char* line;
    const char* console;
  } cases[] = {
      {"delay:2", "[Delay Prompt] DelayTime (sec) 2, Remaining Time(sec) 2"},
      {"purge:2", "[Purge Prompt] Purge Time (sec) 2, Remaining Time(sec) 2"},
      {"stir:2", "[Stir Prompt] Stir Time (sec) 2, Remaining Time (sec) 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    host_->consoleLines.clear();
    const std::uint32_t t0 = platform::TickCount();
    EXPECT_EQ(Line(c.line), 1);
    const std::uint32_t took = platform::TickCount() - t0;
    EXPECT_GE(took, 2000u);
    EXPECT_LE(took, 3000u);
    EXPECT_EQ(host_->consoleLines, std::vector<std::string>{c.console});
  }
  expected = 4;
  std::vector<int> codes;
  for (const auto& p : Sent()) codes.push_back(p.code);
  EXPECT_EQ(codes, (std::vector<int>{31, 32, 33, 34}));

  const std::uint32_t t0 = platform::TickCount();
  host_->onPump = [this, t0] {
    if (platform::TickCount() - t0 >= 1000) control_.stopRequested = 1;
  };
  EXPECT_EQ(Line("delay:5"), 0);
  const std::uint32_t took = platform::TickCount() - t0;
  host_->onPump = nullptr;
  control_.stopRequested = 0;
  EXPECT_GE(took, 1000u);
  EXPECT_LE(took, 2000u);
  EXPECT_TRUE(host_->boxes.empty());
}

TEST_F(MacroWordsSim, OutputLinesSendTheirCodeAndValue) {
  doc->m_macro.testMode = 1;  // the output lines act also in a test
  const char* lines[] = {"o2ph:250", "o2l", "o1pl:70000", "o1h", "wlin1:5", "whin1:6", "wlin2:7", "whin3:9"};
  for (const char* l : lines) EXPECT_EQ(Line(l), 1) << l;
  expected = 8;
  const auto p = Sent();
  ASSERT_EQ(p.size(), 8u);
  const std::vector<std::uint16_t> words[] = {{12, 250}, {3, 250}, {11, 4464}, {0, 4464},
                                              {20, 5},   {21, 6},  {22, 7},    {25, 9}};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(p[static_cast<std::size_t>(i)].code, 114);
    EXPECT_EQ(p[static_cast<std::size_t>(i)].words, words[i]);
  }
  EXPECT_TRUE(host_->boxes.empty());
}

// A silent instrument: the output word and purge report "Link failed." and stop the macro.
TEST_F(BareTerminalTest, OutputAndPurgeWithoutAnAnswerStopTheMacro) {
  ResetAllSettings();
  TestDoc doc;
  StartRecorder();  // answers the link check, never the reply byte
  doc.m_macro.line = "o3ph:1";
  EXPECT_EQ(doc.ExecMacroCommand(), 0);
  EXPECT_EQ(host_->LastBoxText(), "Link failed.");
  StopRecorder();
  host_->boxes.clear();
  doc.m_macro.line = "purge:5";  // nobody answers the link check at all
  PromptLog log;
  log.Install(host_.get());
  EXPECT_EQ(doc.ExecMacroCommand(), 0);
  EXPECT_EQ(host_->LastBoxText(), "Link failed.");
  EXPECT_TRUE(log.shown.empty());
}

}  // namespace
