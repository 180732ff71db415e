// Listings: number forms, header texts, save as text then read back, refused
// text files, and the retrieve file as the runner writes it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/techmodes.h"
#include "base/techname.h"
#include "datafile/datafile.h"
#include "datafile/listdata.h"
#include "datafile/textread.h"
#include "datafile/textread_impl.h"
#include "instrument/retrieve.h"
#include "platform/headless/headless_host.h"
#include "platform/replacefile.h"
#include "platform/text.h"
#include "support/control_ids.h"
#include "support/file_bytes.h"

namespace {

constexpr std::size_t kCap = 3000;

std::string TempPath(const char* name) {
  return (testing::TempDir() + "/") + name;
}

void AllSections(CListData& l) {
  l.m_showHeader = l.m_showParameters = l.m_showResults = l.m_showData = 1;
  l.m_sigFigures = 6;
}

TEST(ListingNumbers, GeneralFixedAndExponentForms) {
  CListData l(0);
  const struct {
    float v;
    const char* text;
  } kGeneral[] = {{0.00015f, "1.5e-4"}, {2500.0f, "2.5e+3"}, {2.5f, "2.5"}, {12.34f, "12.3"}, {123.4f, "123"},
                  {3.0004f, "3"},       {0.0f, "0"},         {1.5e-5f, "1.5e-5"}, {2e4f, "2e+4"}, {1.234e12f, "1.234e+12"},
                  {-0.1f, "-0.1"},      {0.05f, "0.05"}};
  for (const auto& c : kGeneral) EXPECT_STREQ(l.FormatValue(c.v), c.text) << c.v;
  EXPECT_STREQ(l.FormatExponent(1.5e-5f, 3), "1.500e-5");
  EXPECT_STREQ(l.FormatExponent(-2.0f, 2), "-2.00e+0");
  EXPECT_STREQ(l.FormatFixed(0.12345f, 3), "0.123");
  EXPECT_STREQ(l.FormatFixed(1.5f, 9), "1.500000");
}

TEST(ListingText, HeaderLinesAndCaptionsComeOutExactly) {
  CListData l(16);
  AllSections(l);
  l.m_showParameters = 0;
  l.m_p.m_technique = 0;
  l.m_techName = "Cyclic Voltammetry";
  l.m_fileName = "/Data/Run1.BIN";
  l.m_header = "My header";
  l.m_note = "Hin\xE2\x88\x9E";  // a character outside the ANSI code page
  l.m_p.m_dateTime[0] = 2012, l.m_p.m_dateTime[1] = 3, l.m_p.m_dateTime[2] = 5;
  l.m_p.m_dateTime[3] = 14, l.m_p.m_dateTime[4] = 3, l.m_p.m_dateTime[5] = 7;
  l.m_p.m_sourceExperiment = 1, l.m_p.m_sourceFit = 1;
  l.m_p.m_model = 2360, l.m_p.m_modelSuffix = 5;
  l.m_p.m_procSemiIntegral = 1, l.m_p.m_procSemiDerivative = 1;
  l.m_p.m_si = 0.001f, l.m_p.m_initE = 0, l.m_p.m_lowE = 0, l.m_p.m_highE = 1, l.m_p.m_initPolarity = 1;
  l.m_pointCount = 0;
  l.m_outputPath = TempPath("header.txt");
  ASSERT_TRUE(l.SaveToFile());
  EXPECT_EQ(ReadAll(l.m_outputPath),
            "Mar. 5, 2012   14:03:07\r\nCyclic Voltammetry\r\nFile: /Data/Run1.BIN\r\nData Source:  Exp_Fit\r\n"
            "Instrument Model:  QEV2360E\r\nData Proc:  Semi-Derivative\r\nData Proc:  Semi-Integral\r\n"
            "Header: My header\r\nNote: \r\n\r\nPotential/V, Current/A\r\n\r\n");
  // The caption joint: a Linefeed separator still joins the captions on one line; PAC keeps its ", ".
  CListData c(0);
  c.m_separator = 3;
  c.m_p.m_technique = 0;
  EXPECT_EQ(c.BuildColumnCaptions(), "Potential/V, Current/A");
  c.m_separator = 1;
  c.m_p.m_technique = 24;
  EXPECT_EQ(c.BuildColumnCaptions(), "Distance/um, Current/A");
  c.m_p.m_technique = 9, c.m_p.m_segmentDisplay = 1, c.m_p.m_phase = 45;
  EXPECT_EQ(c.BuildColumnCaptions(), "Potential/V\tTotal(i/A)\tIn-phase(i/A)\tOut-of-phase(i/A)\t45.0_deg(i/A)");
  c.m_p.m_technique = 14, c.m_separator = 0;
  EXPECT_EQ(c.BuildColumnCaptions(), "Freq/Hz, Z'/ohm, Z\"/ohm, Z/ohm, Phase/deg");
  EXPECT_EQ(CDataInfo::DateText(std::array<std::int32_t, 6>{2014, 6, 20, 0, 0, 0}.data()), "20-Jun-2014");
}

// The column captions of each technique's listing, from its row of the traits table.
TEST(ListingText, EveryTechniqueCaptionsItsColumns) {
  const struct {
    int technique;
    const char* captions;
  } kCases[] = {
      {kTechCv, "Potential/V, Current/A"},
      {kTechLsv, "Potential/V, Current/A"},
      {kTechScv, "Potential/V, Current/A"},
      {kTechTafel, "Potential/V, Current/A, log(i/A)"},
      {kTechCa, "Time/sec, Current/A"},
      {kTechCc, "Time/sec, Charge/C"},
      {kTechDpv, "Potential/V, Current/A"},
      {kTechNpv, "Potential/V, Current/A"},
      {kTechSwv, "Potential/V, Diff(i/A), For(i/A), Rev(i/A)"},
      {kTechAcv, "Potential/V, Total(i/A), In-phase(i/A), Out-of-phase(i/A), 30.0_deg(i/A)"},
      {kTechShacv, "Potential/V, Total(i/A), In-phase(i/A), Out-of-phase(i/A), 30.0_deg(i/A)"},
      {kTechIt, "Time/sec, Current/A"},
      {kTechBe, "Time/sec, Charge/C, Current/A"},
      {kTechHmv, "Potential/V, Current/A"},
      {kTechImp, "Freq/Hz, Z'/ohm, Z\"/ohm, Z/ohm, Phase/deg"},
      {kTechCp, "Time/sec, Potential/V"},
      {kTechPsa, "Time/sec, Potential/V"},
      {kTechImpt, "time/s, Z'/ohm, Z\"/ohm, Z/ohm, Phase/deg"},
      {kTechDpa, "Time/sec, Current/A"},
      {kTechTpa, "Potential/V, Current/A"},
      {kTechDdpa, "Time/sec, i1/A, i2/A"},
      {kTechCpcr, "Time/sec, Potential/V"},
      {kTechDnpv, "Potential/V, Current/A"},
      {kTechSecm, "Potential/V, Current/A"},
      {kTechPac, "Distance/um, Current/A"},
      {kTechPsc, "Distance/um, Current/A"},
      {kTechOcpt, "Time/sec, Potential/V"},
      {kTechSsf, "Potential/V, i/A__or__Time/sec, i/A"},
      {kTechImpe, "Potential/V, Z'/ohm, Z\"/ohm, Z/ohm, Phase/deg"},
      {kTechStep, "Time/sec, Current/A"},
      {kTechQcm, "Time/sec, dF/Hz"},
      {kTechSstep, "Time/sec, i3/A"},
      {kTechIstep, "Time/sec, Potential/V"},
      {kTechIpad, "Time/sec, Current/A"},
      {kTechSpc, "X/um, Y/um, On/Off"},
      {kTechSwg, "Potential/V, Current/A"},
      {kTechSonic, "Time/sec, Potential/V"},
      {kTechEcn, "Time/sec, Current/A"},
      {kTechSmpl, "Time/sec, Current/A"},
      {kTechSisecm, "Potential/V, i/A"},
      {kTechLvdt, "Time/s, Distance/um, Voltage/V"},
      {kTechFtacv, "Potential/V, Current/A"},
      {kTechZccc, "Time/s, Distance/um, Current/V"},
      {kTechIchrg, "Time/sec, Potential/V"},
  };
  static_assert(std::size(kCases) == kTechniqueCount);
  for (const auto& c : kCases) {
    CListData l(0);
    l.m_p.m_technique = c.technique;
    l.m_p.m_segmentDisplay = 1, l.m_p.m_phase = 30;  // the AC voltammograms' phase-selective column
    l.m_p.m_incrE = 0.1f, l.m_p.m_stepRate[5] = 1;
    l.m_p.m_qcmOn = c.technique == kTechQcm;
    EXPECT_EQ(l.BuildColumnCaptions(), c.captions) << c.technique;
  }
}

// A record of a technique with data that the listing prints to its precision.
void FillRecord(CDataFile& r, int t, bool second) {
  ExperimentParams& p = r.m_p;
  p.m_technique = t;
  p.m_initE = -0.2f, p.m_finalE = 0.5f, p.m_highE = 0.5f, p.m_lowE = -0.2f, p.m_initPolarity = 1;
  p.m_scanRate = 0.1f, p.m_si = 0.001f, p.m_incrE = 0.004f, p.m_segments = 2, p.m_quietTime = 2;
  p.m_amplitude = 0.025f, p.m_freq = 15, p.m_pulseWidth = 0.05f, p.m_period = 0.2f, p.m_sampleWidth = 0.0167f;
  p.m_runTime = 40, p.m_sensitivity = 1e-5f, p.m_highFreq = 1000, p.m_lowFreq = 1;
  p.m_current = 1e-3f, p.m_current2 = 2e-3f, p.m_stepTime[0] = 1, p.m_stepTime[1] = 1, p.m_stepTime[2] = 0,
  p.m_stepTime[3] = 0;
  p.m_secondChannel = second;
  // Differential pulse amperometry's second trace: the reverse currents behind the forward ones.
  if (t == 18 && second) p.m_secondChannel = 0, p.m_dpaSecondTrace = 1;
  p.m_dateTime[0] = 2020, p.m_dateTime[1] = 9, p.m_dateTime[2] = 21;
  r.m_techName = "X";
  const int n = 40;
  r.m_pointCount = n;
  const int curves = t == 8 || t == 9 || t == 10 ? 3 : (t == 14 || t == 17 || t == 28 || second) ? 2 : 1;
  for (int c = 0; c < curves; ++c)
    for (int i = 0; i < n; ++i) {
      r.m_x[c * n + i] = t == 14 ? 1000.0f / (i + 1) : -0.2f + 0.004f * i;
      r.m_y[c * n + i] = 1e-6f * std::sin(0.3f * i + c) + 2e-7f * c;
    }
}

// The reader's quick way with plain numbers gives the float of the general reader, for the
// forms listings write and for texts that only look like them.
TEST(ListingReader, NumbersReadAsTheGeneralReaderReadsThem) {
  auto general = [](std::string_view t) {
    double v = 0;
    if (!platform::ScanDouble(t, v)) return 0.0f;
    if (!(std::fabs(v) <= 3.4e38)) v = v < 0 ? -3.4e38 : 3.4e38;
    return static_cast<float>(v);
  };
  std::vector<std::string> texts = {"0",          "-0",         "-0.000",    "+5",       ".5",         "5.",
                                    "1e5",        "1e",         "1e+",       "--5",      "-",          "1.2.3",
                                    "1e22",       "1e23",       "9007199254740993", "90071992547409930", "1e-22",
                                    "12345678901234567890", "0.0000000000000000000001", "3.4e38", "-3.5e38", "1e99999",
                                    "2.500e-7",   "7E+2",       "0.1e-21",   "123456789012345678e-5"};
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> mant(-10.0f, 10.0f);
  std::uniform_int_distribution<int> exp10(-30, 30);
  char buf[64];
  for (int k = 0; k < 20000; ++k) {
    const double v = mant(rng) * std::pow(10.0, exp10(rng));
    static const char* const kForms[] = {"%.3f", "%.3e", "%.6e", "%g", "%.9g", "%.17g"};
    std::snprintf(buf, sizeof buf, kForms[k % 6], v);
    texts.push_back(buf);
  }
  for (const std::string& t : texts) {
    const float got = textread::Number(t), want = general(t);
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << t << ": " << got << " for " << want;
  }
}

TEST(ListingRoundTrip, SaveAsTextThenReadGivesTheDataBack) {
  g_textTechniqueNames = nullptr;
  const struct {
    int technique;
    const char* name;
    bool second;
  } kCases[] = {{0, "Cyclic Voltammetry", false},
                {0, "Cyclic Voltammetry", true},
                {1, "Linear Sweep Voltammetry", false},
                {2, "Staircase Voltammetry", false},
                {4, "Chronoamperometry", false},
                {6, "Differential Pulse Voltammetry", false},
                {7, "Normal Pulse Voltammetry", false},
                {8, "Square Wave Voltammetry", false},
                {9, "A.C. Voltammetry", false},
                {11, "Amperometric i-t Curve", false},
                {14, "A.C. Impedance", false},
                {15, "Chronopotentiometry", false},
                {15, "Chronopotentiometry", true},
                {18, "Differential Pulse Amperometry", true},
                {17, "Impedance - Time", false},
                {22, "Differential Normal Pulse Voltammetry", false},
                {26, "Open Circuit Potential - Time", false},
                {28, "Impedance - Potential", false},
                {41, "FT A.C. Voltammetry", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.technique);
    CDataFile rec(kCap);
    FillRecord(rec, c.technique, c.second);
    rec.m_techName = c.name;
    const std::string path = TempPath("roundtrip.csv");
    CListData l(kCap);
    AllSections(l);
    l.m_segmentSeparator = 1;
    l.FillFromRecord(rec);
    l.m_outputPath = path;
    ASSERT_TRUE(l.SaveToFile());
    CDataFile back(kCap);
    back.m_showErrors = 0;
    ASSERT_EQ(ReadTextFile(back, path), 1) << back.m_lastError;
    EXPECT_EQ(back.m_p.m_technique, c.technique);
    EXPECT_EQ(back.m_pointCount, rec.m_pointCount);
    EXPECT_EQ(back.m_p.m_dpaSecondTrace, rec.m_p.m_dpaSecondTrace);
    EXPECT_EQ(back.m_p.m_dateTime[0], 2020);
    EXPECT_EQ(back.m_p.m_dateTime[2], 21);
    if (c.technique != 15 && c.technique != 26) {
      EXPECT_NEAR(back.m_p.m_initE, -0.2f, 1e-6);
    }
    const int curves = c.technique == 8 || c.technique == 9 ? 3
                       : (c.technique == 14 || c.technique == 17 || c.technique == 28 || c.second) ? 2 : 1;
    const int n = rec.m_pointCount;
    for (int k = 0; k < curves * n; ++k) {
      EXPECT_NEAR(back.m_x[k], rec.m_x[k], std::fabs(rec.m_x[k]) * 1e-5 + 6e-4) << k;
      EXPECT_NEAR(back.m_y[k], rec.m_y[k], std::fabs(rec.m_y[k]) * 1e-5 + 1e-12) << k;
    }
  }
}

// The program's own names of a technique, as the application gives them to the reader.
void ProgramNames(std::int32_t t, std::int32_t polar, std::int32_t strip, std::string& abbrev, std::string& name) {
  CTechName n;
  n.m_technique = t, n.m_polarographic = polar, n.m_stripping = strip;
  n.FillNames();
  if (!n.m_name.empty()) abbrev = n.m_abbreviation, name = n.m_name;
}

// A data set of technique t with every optional parameter line of its listing on (each value a
// different one) and a curve of 40 points in each array block its rows list.
void FillEveryLine(CDataFile& r, std::int32_t t) {
  ExperimentParams& p = r.m_p;
  p.m_technique = t;
  static constexpr std::int32_t kStripping[] = {kTechLsv,   kTechScv,  kTechDpv, kTechSwv,  kTechAcv,
                                                kTechShacv, kTechDnpv, kTechPsa, kTechFtacv};
  p.m_stripping = std::find(std::begin(kStripping), std::end(kStripping), t) != std::end(kStripping);
  p.m_depositAtDepositionE = 1, p.m_depE = -0.35f, p.m_depTime = 2, p.paramValue18 = 6.743e-9f;
  p.m_initE = 0.5f, p.m_finalE = -0.1f, p.m_highE = 0.5f, p.m_lowE = -0.1f, p.m_initPolarity = 0;
  p.m_finalEEnabled = 1, p.m_ocpCenter = 1, p.centerE = 0.125f, p.m_ecnMode = kNoiseCurrentPotential;
  p.m_scanRate = 0.05f, p.m_si = 0.002f, p.m_incrE = 0.004f, p.m_segments = 2, p.m_quietTime = 3;
  p.m_holdTime = 1.5f, p.m_sampleWidth = 0.0167f, p.m_pulseWidth = 0.06f, p.m_pulseWidth2 = 0.07f;
  p.m_period = 0.3f, p.m_runTime = 32, p.m_amplitude = 0.025f, p.m_freq = 15, p.m_phase = 45;
  p.m_endCurrentRatio = 3, p.m_iLimitLow = 2.5e-7f, p.m_stopMode = t == kTechBe ? 1 : 0, p.m_preE = 0.15f;
  p.m_tolerance = 32768, p.m_current = 1e-6f, p.m_current2 = -2e-6f, p.m_priority = 1;
  p.m_rdeOn = 1, p.m_rotationRate = 2000, p.m_precondOn = 1, p.m_autoSens = 0, p.m_sensitivity = 1e-5f;
  p.m_highFreq = 100000, p.m_lowFreq = 0.05f, p.m_measTime = 2, p.m_impMode = kImpModeSingleFreq;
  p.compensatedR = 55, p.uncompensatedR = 22;
  // The traces every run records: double differential pulse amperometry's four curves,
  // differential pulse amperometry's forward and reverse currents.
  p.m_extendedTraces = 1, p.m_dpaSecondTrace = t == kTechDpa;
  for (int k = 0; k < 3; ++k) p.precondE[k] = 0.1f * static_cast<float>(k + 1), p.precondT[k] = 2.0f + k;
  for (int k = 0; k < 6; ++k) {
    p.m_stepE[k] = 0.05f * static_cast<float>(k + 1), p.m_stepTime[k] = 0.25f + 0.125f * static_cast<float>(k);
    p.m_stepE2[k] = -0.05f * static_cast<float>(k + 1), p.m_stepTime2[k] = 0.5f + 0.25f * static_cast<float>(k);
    p.m_stepRate[k] = 0.01f * static_cast<float>(k + 1);
  }
  for (int k = 5; k < 11; ++k) p.m_impCycles[k] = static_cast<float>(k - 3);
  const bool sweepStep = t == kTechSsf;
  if (sweepStep) {
    // Two sweeps and a step between them: 0.5 V at 2 mV (250 rows of 0.1 V in the test's 40-row
    // scale: 20 rows), the step's time at its interval, the second sweep.
    p.m_stepE2[0] = 0.5f, p.m_stepTime2[0] = 0.46f, p.m_si = 0.002f;  // 20 rows
    p.m_stepTime[0] = 0.1f, p.m_runTime = 0.01f;                      // 10 rows
    p.m_stepE2[1] = 0.2f, p.m_stepTime2[1] = 0.18f;                   // the 10 rows left
    for (int k = 2; k < 6; ++k) p.m_stepTime2[k] = p.m_stepE2[k];
    for (int k = 1; k < 6; ++k) p.m_stepTime[k] = 0;
    const std::int32_t ends[12] = {20, 30, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40};
    std::copy(std::begin(ends), std::end(ends), p.segmentRows);
  }
  if (t == kTechCp || t == kTechIchrg) p.m_stepTime[2] = p.m_stepTime[3] = 0;  // no hold table
  const int n = 40;
  r.m_pointCount = n, r.m_firstIndex = 0, r.m_lastIndex = n, p.m_pointsPerStep = n / 2;
  p.m_dateTime[0] = 2020, p.m_dateTime[1] = 9, p.m_dateTime[2] = 21;
  g_textTechniqueNames(t, 0, p.m_stripping, r.m_techAbbrev, r.m_techName);
  // Values as a listing of 4 significant figures writes them, so that what is derived from them
  // (a logarithm, a charge) comes out the same from the values read back.
  auto listed = [](const char* form, double v) {
    char text[32];
    std::snprintf(text, sizeof text, form, v);
    return std::strtof(text, nullptr);
  };
  static constexpr std::int32_t kPotentialRows[] = {kTechCv,  kTechLsv, kTechScv,   kTechTafel, kTechDpv,  kTechNpv,
                                                    kTechSwv, kTechAcv, kTechShacv, kTechHmv,   kTechDnpv, kTechFtacv};
  const bool potential = std::find(std::begin(kPotentialRows), std::end(kPotentialRows), t) != std::end(kPotentialRows);
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < n; ++i) {
      const double e = 0.5 - 0.004 * (i + 1);
      r.m_x[c * n + i] = t == kTechImp ? listed("%.3e", 1000.0 / (i + 1))
                         : potential   ? listed("%.3f", e)
                                       : listed("%.3e", 0.05 * (i + 1));
      // A peak near 0.3 V, another height in each block.
      r.m_y[c * n + i] = listed("%.3e", (1e-5 + 2e-6 * c) / (1 + 400 * (e - 0.3) * (e - 0.3)));
    }
}

// The first line in which two texts differ, both sides shown.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string l, m;
  for (int k = 1;; ++k) {
    const bool more = static_cast<bool>(std::getline(x, l)), other = static_cast<bool>(std::getline(y, m));
    if (!more && !other) return "the same";
    if (l != m || more != other) return "line " + std::to_string(k) + ": \"" + l + "\" read back as \"" + m + "\"";
  }
}

// Every technique that a listing can be read back for: its listing, with every optional line
// on (and again with the auxiliary signal recorded), read by the text reader and listed again
// gives the same listing, header, parameters, results and data rows alike.
TEST(ListingRoundTrip, EveryTechniquesListingReadBackListsTheSame) {
  platform::ScopedHeadlessHost host;
  g_textTechniqueNames = ProgramNames;
  for (std::int32_t t = 0; t < kTechniqueCount; ++t)
    for (const bool aux : {false, true}) {
      // The techniques whose runs record the auxiliary signal.
      static constexpr std::int32_t kAux[] = {kTechCv, kTechLsv, kTechCa, kTechIt, kTechSsf, kTechCp};
      if (!IsTechniqueAvailable(t) || t == kTechSisecm) continue;
      if (aux && std::find(std::begin(kAux), std::end(kAux), t) == std::end(kAux)) continue;
      SCOPED_TRACE(std::to_string(t) + (aux ? " with the auxiliary signal" : ""));
      CDataFile rec(kCap);
      FillEveryLine(rec, t);
      rec.m_p.m_auxRecord = aux;
      auto list = [&](const CDataFile& from, const char* name) {
        CListData l(kCap);
        AllSections(l);
        l.m_sigFigures = 4;
        l.m_reportPeakPotential = l.m_reportPeakCurrent = l.m_reportPeakArea = 1;
        l.FillFromRecord(from);
        l.m_outputPath = TempPath(name);
        l.m_fileName = "";
        EXPECT_TRUE(l.SaveToFile());
        return ReadAll(l.m_outputPath);
      };
      const std::string first = list(rec, "every.txt");
      CDataFile back(kCap);
      back.m_showErrors = 0;
      ASSERT_EQ(ReadTextFile(back, TempPath("every.txt")), 1) << back.m_lastError << "\n" << first.substr(0, 1500);
      const std::string again = list(back, "again.txt");
      EXPECT_EQ(again, first) << FirstDifference(first, again);
    }
  g_textTechniqueNames = nullptr;
}

// A save that cannot be completed (here the file-size limit stands for a full disk) keeps
// the listing that was there, leaves no stray file and says why.
TEST(ListingSave, AFailedWriteKeepsTheEarlierFileAndSaysWhy) {
  platform::ScopedHeadlessHost host;
  const std::string path = TempPath("kept.txt");
  CDataFile rec(kCap);
  FillRecord(rec, 0, false);
  {
    CListData l(kCap);
    AllSections(l);
    l.FillFromRecord(rec);
    l.m_pointCount = 20;
    l.m_outputPath = path;
    ASSERT_TRUE(l.SaveToFile());
  }
  const std::string good = ReadAll(path);
  ASSERT_GT(good.size(), 200u);
  ASSERT_LT(good.size(), 4096u);
  rlimit keep{};
  getrlimit(RLIMIT_FSIZE, &keep);
  auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = keep;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  rec.m_pointCount = 2000;  // far more than 4 KB of rows
  for (int i = 0; i < 2000; ++i) rec.m_x[i] = -0.2f + 0.001f * static_cast<float>(i), rec.m_y[i] = 1e-6f;
  CListData l(kCap);
  AllSections(l);
  l.FillFromRecord(rec);
  l.m_outputPath = path;
  const bool saved = l.SaveToFile();
  setrlimit(RLIMIT_FSIZE, &keep);
  std::signal(SIGXFSZ, oldSignal);
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadAll(path), good);
  EXPECT_FALSE(std::filesystem::exists(path + ".~qev0"));
  ASSERT_EQ(host->boxes.size(), 1u);
  EXPECT_EQ(host->LastBoxText(), "The file could not be written completely (File too large):\n" + path +
                                     "\nThe listing has not been saved; an earlier file of that name is unchanged.");
}

// A listing takes a record's data set: every entry of its curves (the second current behind the
// first, the third array) comes over, and its arrays stay zeros past them, whatever the record
// holds there (values no data set of that layout owns).
TEST(ListingCopy, ArraysTakeTheRecordsDataSet) {
  constexpr std::size_t kLong = 1500000;  // mapped blocks, many pages never used
  constexpr std::int32_t n = 1000;
  CDataFile rec(kLong);
  rec.m_p.m_technique = kTechIt;
  rec.m_p.m_secondChannel = 1, rec.m_p.m_thirdArrayStored = 1;
  rec.m_pointCount = n;
  for (std::size_t k = 0; k < 4 * n; ++k) rec.m_x[k] = 1.5f + k, rec.m_y[k] = -2.5f - k, rec.m_z[k] = 3.5f + k;
  rec.m_y[700000] = 1.0f;
  CListData l(kLong);
  ASSERT_TRUE(l.HasArrays());
  l.FillFromRecord(rec);
  const CDataFile::Extent e = rec.ExtentInUse();
  EXPECT_EQ(e.x, 2u * n);
  EXPECT_EQ(e.y, 2u * n);
  EXPECT_EQ(e.z, 1u * n);
  const struct {
    const float *listed, *recorded;
    std::size_t held;
  } arrays[] = {{l.m_x.data(), rec.m_x, e.x}, {l.m_y.data(), rec.m_y, e.y}, {l.m_z.data(), rec.m_z, e.z}};
  for (const auto& a : arrays) {
    EXPECT_EQ(std::memcmp(a.listed, a.recorded, a.held * sizeof(float)), 0);
    EXPECT_EQ(std::count(a.listed + a.held, a.listed + kLong, 0.0f), static_cast<std::ptrdiff_t>(kLong - a.held));
  }
}

// The bytes of a file that the page cache holds.
std::size_t CachedBytes(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) {
    if (fd >= 0) close(fd);
    return 0;
  }
  const std::size_t size = static_cast<std::size_t>(st.st_size), page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* p = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  std::size_t cached = 0;
  if (p != MAP_FAILED) {
    std::vector<unsigned char> in((size + page - 1) / page);
    if (mincore(p, size, in.data()) == 0)
      for (unsigned char v : in) cached += (v & 1) ? page : 0;
    munmap(p, size);
  }
  close(fd);
  return cached;
}

// A long listing goes to the disk piece by piece as it is written, and the pieces on the disk
// leave the page cache: the file passes through a few pieces of memory, whatever its length
// (a whole file left in the cache made the export of the longest records slower per point).
TEST(ListingSave, ALongListingPassesThroughAFewPiecesOfMemory) {
  constexpr std::size_t kPoints = 2500000;  // about 45 MB of text
  CDataFile rec(kPoints);
  rec.m_p.m_technique = 0;
  rec.m_p.m_initE = -0.5f, rec.m_p.m_highE = 0.5f, rec.m_p.m_lowE = -0.5f, rec.m_p.m_initPolarity = 1;
  rec.m_p.m_si = 0.001f, rec.m_p.m_scanRate = 0.1f, rec.m_p.m_segments = 2500;
  rec.m_pointCount = static_cast<std::int32_t>(kPoints);
  for (std::size_t i = 0; i < kPoints; ++i) {
    rec.m_x[i] = -0.5f + 0.001f * static_cast<float>(i % 1000);
    rec.m_y[i] = 1e-6f * std::sin(0.001f * static_cast<float>(i));
  }
  CListData l(kPoints);
  l.m_showData = 1;
  l.FillFromRecord(rec);
  l.m_outputPath = TempPath("long.txt");
  ASSERT_TRUE(l.SaveToFile());
  const std::size_t size = std::filesystem::file_size(l.m_outputPath);
  ASSERT_GT(size, std::size_t{40} << 20);
  EXPECT_LE(CachedBytes(l.m_outputPath), static_cast<std::size_t>(3 * platform::WriteBehind::kPiece + (1 << 20)))
      << "of " << size << " bytes";
}

// A data file's points go to the disk piece by piece as they are written too, but the save
// neither waits for the older pieces nor gives back their pages (for a file of at most a few
// arrays that costs more processor time than it saves): the file stays in the page cache, and
// the sync of the safe replace is its one wait.
TEST(DataFileSave, ALongDataFileStaysInThePageCache) {
  constexpr std::size_t kPoints = 12000000;  // 48 MB of points
  CDataFile f(kPoints);
  f.m_typeWord = g_cfgMagic;
  f.m_p.m_technique = 0;
  f.m_p.m_initE = 0.5f, f.m_p.m_highE = 0.5f, f.m_p.m_lowE = -0.5f, f.m_p.m_si = 0.001f;
  f.m_pointCount = static_cast<std::int32_t>(kPoints);
  f.m_lastIndex = f.m_pointCount;
  for (std::size_t i = 0; i < kPoints; ++i) f.m_y[i] = static_cast<float>(i % 1000) * 1e-9f;
  const std::string path = TempPath("long.bin");
  ASSERT_EQ(f.WriteBinaryFile(path), 1);
  const std::size_t size = std::filesystem::file_size(path);
  ASSERT_GT(size, std::size_t{45} << 20);
  EXPECT_GE(CachedBytes(path), size - (std::size_t{1} << 20)) << "of " << size << " bytes";
}

TEST(ListingRoundTrip, ParametersOfACyclicVoltammogramComeBack) {
  CDataFile rec(kCap);
  FillRecord(rec, 0, false);
  rec.m_techName = "Cyclic Voltammetry";
  rec.m_p.m_scanRate = 0.05f, rec.m_p.m_segments = 4, rec.m_p.m_quietTime = 3, rec.m_p.m_autoSens = 0;
  rec.m_p.m_sensitivity = 1e-6f;
  CListData l(kCap);
  AllSections(l);
  l.FillFromRecord(rec);
  l.m_outputPath = TempPath("cv.txt");
  ASSERT_TRUE(l.SaveToFile());
  CDataFile back(kCap);
  back.m_showErrors = 0;
  ASSERT_EQ(ReadTextFile(back, l.m_outputPath), 1);
  EXPECT_FLOAT_EQ(back.m_p.m_scanRate, 0.05f);
  EXPECT_FLOAT_EQ(back.m_p.m_segments, 4);
  EXPECT_FLOAT_EQ(back.m_p.m_quietTime, 3);
  EXPECT_FLOAT_EQ(back.m_p.m_highE, 0.5f);
  EXPECT_FLOAT_EQ(back.m_p.m_lowE, -0.2f);
  EXPECT_FLOAT_EQ(back.m_p.m_si, 0.001f);
  EXPECT_FLOAT_EQ(back.m_p.m_sensitivity, 1e-6f);
}

TEST(ListingReader, RefusesWhatIsNotAListingAndNeverOverruns) {
  const struct {
    std::string text;
    std::int32_t code;
  } kBad[] = {{"hello\r\nworld\r\n", 9},
              {"", 9},
              {"Mar. 5, 2012   14:03:07\r\nCyclic Stripping Voltammetry \r\n", 9},
              {"Mar. 5, 2012   14:03:07\r\nScanning Electrochemical Microscope\r\n", 5}};
  for (const auto& c : kBad) {
    CDataFile rec(kCap);
    rec.m_showErrors = 0;
    EXPECT_EQ(ReadTextMemory(rec, c.text.data(), c.text.size()), 0);
    EXPECT_EQ(rec.m_lastError, c.code);
  }
  // Huge rows, long runs of number characters, missing columns and more rows than the arrays hold.
  std::string t = "June 1, 2020   01:02:03\r\nA.C. Impedance\r\n\r\nInit E (V) = 1e999999\r\nFreq/Hz\r\n\r\n";
  t += std::string(100000, '9') + ", 1\r\n1\r\nabc\r\n-1,,,,\r\n";
  for (int i = 0; i < 5000; ++i) t += "1, 2, 3, 4\r\n";
  CDataFile rec(kCap);
  rec.m_showErrors = 0;
  EXPECT_EQ(ReadTextMemory(rec, t.data(), t.size()), 1);
  EXPECT_LE(static_cast<std::size_t>(rec.m_pointCount), kCap / 3);
}

// A folder opens like a file and claims a huge length: it is refused with the message, and
// nothing of that length is asked for.
TEST(ListingReader, AFolderIsNotReadAsText) {
  platform::ScopedHeadlessHost host;
  CDataFile rec(kCap);
  EXPECT_EQ(ReadTextFile(rec, ::testing::TempDir()), 0);
  EXPECT_EQ(host->LastBoxText(), "Can not open file for read.");
}

// Rows beyond the arrays and lines beyond the reader's room are read as far as they fit
// and said once; a value that is not a finite number refuses the file (never read as 0,
// 1 or 123), in either layout, in a row or in a parameter line.
TEST(ListingReader, SaysWhatItLeavesOutAndRefusesValuesThatAreNotFinite) {
  const std::string head = "June 1, 2020   01:02:03\r\nLinear Sweep Voltammetry\r\n\r\nInit E (V) = 0.5\r\n"
                           "Potential/V, Current/A\r\n\r\n";
  const std::string old = "Date: Jan 12, 95\r\nTime: 10:20:30\r\nLabel: old run\r\nLinear Sweep Voltammetry\r\n\r\n\r\n"
                          "Init E (mV) = 500\r\nxx\r\n##\r\n";
  auto rows = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "0.5, 1e-6\r\n";
    return s;
  };
  const std::string longRow = "0.25, 2e-6" + std::string(100000, ' ') + "7\r\n";
  const std::string cv = "June 1, 2020   01:02:03\r\nCyclic Voltammetry\r\n\r\n", table = "Potential/V, Current/A\r\n\r\n";
  const struct Case {
    const char* what;
    std::string text;
    int result;
    std::int32_t points;
    std::string notice;
  } cases[] = {
      {"rows beyond the arrays", head + rows(1200), 1, 1000,
       "The file holds 1200 data rows; only the first 1000 fit and were read."},
      {"older layout beyond the arrays", old + rows(1001), 1, 1000,
       "The file holds 1001 data rows; only the first 1000 fit and were read."},
      {"a long line", head + rows(10) + longRow + rows(90), 1, 101,
       "1 line(s) longer than 65536 characters were read cut short."},
      {"both", head + longRow + rows(1000), 1, 1000,
       "The file holds 1001 data rows; only the first 1000 fit and were read.\n"
       "1 line(s) longer than 65536 characters were read cut short."},
      {"whole file", head + rows(5), 1, 5, ""},
      // A listing cut short ends inside a line; one that ends with its line is whole.
      {"cut in a row", head + rows(5) + "0.49", 1, 5,
       "The file ends in the middle of a line: the listing is incomplete (5 data rows were read, its last line was "
       "not)."},
      {"cut in the parameters", head.substr(0, 70), 1, 0,
       "The file ends in the middle of a line: the listing is incomplete (0 data rows were read, its last line was "
       "not)."},
      {"blank last line", head + rows(5) + "  ", 1, 5, ""},
      // Parameter values no run can make are held to what one can, and said.
      {"segments 2^31", cv + "Segment = 2147483648\r\n" + table + rows(3), 1, 3,
       "Segment = 2147483648 lies outside 1 to 1000000, which no run can make: read as 1000000."},
      {"segments 1e30", cv + "Segment = 1e30\r\n" + table + rows(3), 1, 3,
       "Segment = 1e30 lies outside 1 to 1000000, which no run can make: read as 1000000."},
      {"segments -5", cv + "Segment = -5\r\n" + table + rows(3), 1, 3,
       "Segment = -5 lies outside 1 to 1000000, which no run can make: read as 1."},
      {"sensitivity 1e40", cv + "Sensitivity (A/V) = 1e40\r\n" + table + rows(2), 1, 2,
       "Sensitivity (A/V) = 1e40 lies outside 1e-12 to 0.1, which no run can make: read as 0.1."},
      {"words are not values", head + "Information about nano particles\r\n" + rows(3), 1, 3, ""},
      {"nan", head + rows(3) + "0.4, nan\r\n", 0, 0, ""},
      {"NaN first", head + "NaN, 1e-6\r\n", 0, 0, ""},
      {"inf", head + "0.4, -inf\r\n", 0, 0, ""},
      {"Infinity", head + "0.4, Infinity\r\n", 0, 0, ""},
      {"1.#INF", head + "0.4, 1.#INF00\r\n", 0, 0, ""},
      {"-1.#IND", head + "0.4, -1.#IND00\r\n", 0, 0, ""},
      {"1.#QNAN", head + "0.4, 1.#QNAN0\r\n", 0, 0, ""},
      {"123nan", head + "0.4, 123nan\r\n", 0, 0, ""},
      {"parameter", "June 1, 2020   01:02:03\r\nLinear Sweep Voltammetry\r\n\r\nInit E (V) = nan\r\n"
                    "Potential/V, Current/A\r\n\r\n0.5, 1e-6\r\n", 0, 0, ""},
      {"older layout nan", old + "400, inf\r\n", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDataFile rec(kCap);
    rec.m_showErrors = 0;
    ASSERT_EQ(ReadTextMemory(rec, c.text.data(), c.text.size()), c.result);
    if (c.result == 0) {
      EXPECT_EQ(rec.m_lastError, CDataFile::kNotFiniteCode);
      EXPECT_EQ(CDataFile::ErrorText(rec.m_lastError),
                "The file holds a value that is not a finite number.\nData can not be read.");
      continue;
    }
    EXPECT_EQ(rec.m_pointCount, c.points);
    EXPECT_EQ(rec.m_readNotice, c.notice);
    for (std::int32_t i = 0; i < rec.m_pointCount; ++i) ASSERT_TRUE(std::isfinite(rec.m_y[i])) << i;
  }
}

TEST(ListingReader, OlderLayoutOpens) {
  const std::string t =
      "Date: Jan 12, 95\r\nTime: 10:20:30\r\nLabel: old run\r\nCyclic Voltammetry\r\n\r\n\r\n"
      "Init E (mV) = 200\r\nV (mV/sec) = 100\r\nNumber of Segments = 2\r\nxx\r\n##\r\n100, 1e-6\r\n104, 2e-6\r\n";
  CDataFile rec(kCap);
  rec.m_showErrors = 0;
  ASSERT_EQ(ReadTextMemory(rec, t.data(), t.size()), 1);
  EXPECT_EQ(rec.m_p.m_dateTime[0], 1995);
  EXPECT_EQ(rec.m_p.m_dateTime[1], 1);
  EXPECT_FLOAT_EQ(rec.m_p.m_scanRate, 0.1f);
  EXPECT_FLOAT_EQ(rec.m_p.m_initE, 0.2f);
  EXPECT_EQ(rec.m_pointCount, 2);
  EXPECT_FLOAT_EQ(rec.m_x[1], 0.104f);
  EXPECT_EQ(rec.m_header, "old run");
}

// Writes a retrieve file as the runner does: its header, then the point records.
std::vector<std::uint8_t> RetrieveBytes(int technique, int values, int records, bool aux = false) {
  retrieve::Header h = retrieve::EmptyHeader();
  h.year = 2021, h.month = 4, h.day = 2, h.technique = technique, h.auxRecord = aux;
  h.initE = 0.1f, h.scanRate = 0.05f, h.segments = 2.5f, h.sensitivity = 3e-6f, h.si = 0.001f;
  std::vector<std::uint8_t> b(retrieve::kHeaderBytes);
  retrieve::HeaderToBytes(h, b.data());
  EXPECT_EQ(retrieve::ValuesPerPoint(h), values);
  for (int r = 0; r < records; ++r)
    for (int v = 0; v < values; ++v) {
      const float f = v == 0 ? static_cast<float>(r) : static_cast<float>(1000 * v + r);
      std::uint8_t w[4];
      std::memcpy(w, &f, 4);
      b.insert(b.end(), w, w + 4);
    }
  return b;
}

// A run's end completes the header it wrote at its start: the reader then gives back the date
// and the parameters the run left (an interval it raised, Init E from the open circuit, a
// residual current, a run time), while the records keep the layout they were written in.
TEST(RetrieveReader, CompletedHeaderGivesBackWhatTheRunLeft) {
  const std::string path = TempPath("completed.tmp");
  const auto b = RetrieveBytes(kTechLsv, 2, 10);
  WriteAll(path, std::string(b.begin(), b.end()));
  ExperimentParams p;
  p.m_technique = kTechLsv;
  const std::int32_t when[6] = {2026, 12, 18, 1, 2, 3};
  std::copy(when, when + 6, p.m_dateTime);
  p.m_si = 0.001f, p.m_dataInterval = 0.0005f, p.m_initE = 0.251f, p.m_segments = 1;
  p.paramValue3 = 3.5e-9f, p.m_runTime = 4, p.m_incrE = 0.004f, p.centerE = 0.251f;
  p.m_e2On = 1;  // asked for, but the run recorded one current
  ASSERT_TRUE(CompleteRetrieveHeader(path, p));
  const std::string bytes = ReadAll(path);
  ASSERT_EQ(bytes.size(), b.size());
  EXPECT_EQ(bytes.substr(retrieve::kHeaderBytes), std::string(b.begin() + retrieve::kHeaderBytes, b.end()));
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  RetrieveData d;
  ASSERT_EQ(ReadRetrieveStart(data, bytes.size(), d), RetrieveStatus::Ok);
  EXPECT_TRUE(std::equal(when, when + 6, d.dateTime));
  std::vector<float> x(64), y(64);
  ReadRetrieveBody(data, bytes.size(), d, x.data(), y.data(), x.size(), 0);
  EXPECT_EQ(d.pointCount, 10);
  EXPECT_EQ(d.curves, 1);
  EXPECT_FALSE(d.secondChannel);
  EXPECT_EQ(d.params.m_e2On, 0);
  EXPECT_EQ(d.params.m_si, 0.001f);
  EXPECT_EQ(d.params.m_dataInterval, 0.0005f);
  EXPECT_EQ(d.params.m_initE, 0.251f);
  EXPECT_EQ(d.params.centerE, 0.251f);
  EXPECT_EQ(d.params.paramValue3, 3.5e-9f);
  EXPECT_EQ(d.params.m_runTime, 4.0f);
  EXPECT_EQ(d.params.m_incrE, 0.004f);
  EXPECT_EQ(d.params.m_segmentTo, 1);
  EXPECT_EQ(y[9], 1009.0f);
  // Another technique's file, or none, is left as it is.
  p.m_technique = kTechCv;
  EXPECT_FALSE(CompleteRetrieveHeader(path, p));
  EXPECT_EQ(ReadAll(path), bytes);
  EXPECT_FALSE(CompleteRetrieveHeader(TempPath("no-such-dir/qev.tmp"), p));
}

TEST(RetrieveReader, ReadsWhatTheRunnerWrites) {
  constexpr std::size_t M = 1024;
  std::vector<float> x(M), y(M);
  {
    auto b = RetrieveBytes(0, 3, 100, true);
    RetrieveData d;
    ASSERT_EQ(ReadRetrieveStart(b.data(), b.size(), d), RetrieveStatus::Ok);
    ReadRetrieveBody(b.data(), b.size(), d, x.data(), y.data(), M, 0);
    EXPECT_EQ(d.pointCount, 100);
    EXPECT_EQ(d.params.m_segmentTo, 2);
    EXPECT_FLOAT_EQ(d.params.m_initE, 0.1f);
    EXPECT_FLOAT_EQ(x[150], 50.0f);
    EXPECT_FLOAT_EQ(y[150], 2050.0f);
    EXPECT_FLOAT_EQ(y[7], 1007.0f);
  }
  {
    // Plain one-curve records and three extra bytes: 10 points.
    auto b = RetrieveBytes(3, 2, 10);
    b.insert(b.end(), {1, 2, 3});
    RetrieveData d;
    ReadRetrieveStart(b.data(), b.size(), d);
    ReadRetrieveBody(b.data(), b.size(), d, x.data(), y.data(), M, 0);
    EXPECT_EQ(d.pointCount, 10);
  }
  {
    // Averaged i-t: M records give M/2 points, each the mean of a pair.
    auto b = RetrieveBytes(11, 2, static_cast<int>(M));
    RetrieveData d;
    ReadRetrieveStart(b.data(), b.size(), d);
    ReadRetrieveBody(b.data(), b.size(), d, x.data(), y.data(), M, 0);
    EXPECT_EQ(d.pointCount, static_cast<int>(M / 2));
    EXPECT_FLOAT_EQ(x[0], 1.0f);
    EXPECT_FLOAT_EQ(y[0], 1000.5f);
  }
  {
    auto b = RetrieveBytes(0, 2, 0);
    b[0] = 7;  // not the tag
    RetrieveData d;
    EXPECT_EQ(ReadRetrieveStart(b.data(), b.size(), d), RetrieveStatus::NoTag);
    EXPECT_EQ(ReadRetrieveStart(b.data(), 20, d), RetrieveStatus::Short);
  }
}

// The listing and information dialogs' controls that their code names, against their templates.
TEST(ListingDialogs, ControlNamesStandForTheirControls) {
  ExpectControlIds(CDataListDialog().Template(), {{CDataListDialog::kIdText, 349, ""}});
  ExpectControlIds(CListRep().Template(), {{CDataListDialog::kIdText, 349, ""}});
  // Each edit follows its label.
  const CDataInfo info;
  const platform::DialogTemplate& t = info.Template();
  const struct {
    int name, number;
    const char* label;
  } kEdits[] = {{CDataInfo::kIdFileName, 276, "Filename:"},
                {CDataInfo::kIdSource, 279, "Source:"},
                {CDataInfo::kIdModel, 476, "Model:"},
                {CDataInfo::kIdDate, 277, "Date:"},
                {CDataInfo::kIdTime, 278, "Time:"},
                {CDataInfo::kIdRomVersion, 282, "ROM Vers:"},
                {CDataInfo::kIdProgramVersion, 284, "Prog Vers:"},
                {CDataInfo::kIdSerial, 1679, "Serial #: "},
                {CDataInfo::kIdHeader, 269, "Header:"},
                {CDataInfo::kIdNote, 281, "Note:"},
                {CDataInfo::kIdProcessing, 283, "Data Proc Performed:"}};
  for (const auto& e : kEdits) {
    EXPECT_EQ(e.name, e.number) << e.label;
    int found = 0;
    for (std::size_t k = 1; k < t.controls.size(); ++k)
      if (t.controls[k].id == e.number && t.controls[k - 1].caption == e.label) ++found;
    EXPECT_EQ(found, 1) << e.number << " " << e.label;
  }
}

}  // namespace
