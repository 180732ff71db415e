// Results section and special tables of a listing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/listdata.h"
#include "support/file_bytes.h"

namespace {

// Capacity handed to each listing; it has to hold the largest trace here, 1400 points, and both
// channels of the two-channel cases.
constexpr std::size_t kCap = 4096;

// The slash is added by hand, so a directory that already ends in one gives a doubled separator.
std::string TempPath(const char* name) { return (testing::TempDir() + "/") + name; }

// Only the data table, as it stands after the other sections (they switch the pre-table lines on).
std::string SaveDataOnly(CListData& l, const char* name) {
  // Set before the save, because the same path is read back below. The save releases the data
  // arrays, so a listing needs new data before it is used again.
  l.m_outputPath = TempPath(name);
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value; after a failed save the read below still runs.
  EXPECT_TRUE(l.SaveToFile());
  return ReadAll(l.m_outputPath);
}

// Splits on CRLF and keeps empty lines, so "a\r\n\r\nb" gives "a", "", "b". A CRLF at the very end
// adds no extra empty line, which lets a caller compare its row count with the size directly.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t a = 0;
  while (a < text.size()) {
    std::size_t b = text.find("\r\n", a);
    // A last line without CRLF is still kept; the start then moves past the end of the text and
    // the loop stops.
    if (b == std::string::npos) b = text.size();
    out.push_back(text.substr(a, b - a));
    a = b + 2;
  }
  return out;
}

// A 3 x 2 SECM image: lines along X, three points per line, two lines.
void SecmImage(CListData& l) {
  ExperimentParams& p = l.m_p;
  p.m_technique = 23;
  // The distance is just short of 30, and with steps of 10 the tables show three X positions: 0,
  // 10 and 20. Its minus sign does not appear in the listed coordinates.
  p.m_incrDist = 10, p.m_xDist = -29.9995f, p.m_yDist = 20;
  p.m_longAxisY = 0;
  l.m_pointCount3 = 2;
  l.m_pointCount = 6;
  l.m_showParameters = 1, l.m_showData = 1;
  l.m_sigFigures = 3;
  // The second channel starts right after the first, at index m_pointCount. X runs fastest: k = 3
  // is the first point of the second line, X 0 and Y 10, with 4e-9 in channel one and -8e-9 in
  // channel two.
  for (int k = 0; k < 6; ++k) l.m_y[k] = 1e-9f * (k + 1), l.m_y[6 + k] = -2e-9f * (k + 1);
}

}  // namespace

TEST(ListingSecm, NanoscopeHeadThenPlainTable) {
  CListData l(kCap);
  SecmImage(l);
  // Turns off the parameters that the helper turned on, so the expected text holds only the head
  // and the table.
  l.m_showParameters = 0, l.m_showHeader = 1;
  l.m_nanoscopeHeader = 1;
  const std::string text = SaveDataOnly(l, "secm_nano.txt");
  EXPECT_EQ(text,
            "Data_File\r\nz_average[0] =  0\r\nz_average[1] =  0\r\nz_average[2] =  0\r\nz_average[3] =  0\r\n"
            "number_of_samples =     200\r\nscan_size =\r\nz_scale =\r\n"
            "z_angstroms/d-a =       1.0000000E+000\r\nz_angstroms/volt =      3.500000E+001\r\n"
            "xy_angstroms/volt =     7.500000E+001\r\nsetpoint = 1.000000E+000\r\nbias_voltage = 1.500000E+000\r\n"
            "time =  Thu Jan 28 10:05:00 1992\r\nlabel = Cr Image\r\nz_nanoamps/lsb =        0.000000E+000\r\n"
            "z_angstroms/logI =      1.000000E+000\r\ncurrent-image = 0\r\nlog_input =     0\r\n \r\n"
            "X (um), Y (um), Z\r\n"
            "0.0000, 0.0000, 1.00e-9\r\n10.0000, 0.0000, 2.00e-9\r\n20.0000, 0.0000, 3.00e-9\r\n"
            "0.0000, 10.0000, 4.00e-9\r\n10.0000, 10.0000, 5.00e-9\r\n20.0000, 10.0000, 6.00e-9\r\n");
  // The dialog shows neither the head nor the matrices: the plain table.
  l.m_x.assign(kCap, 0.0f), l.m_y.assign(kCap, 0.0f);  // the file write released the arrays
  l.BuildDialogText();
  EXPECT_EQ(l.m_editText.find("Data_File"), std::string::npos);
  EXPECT_NE(l.m_editText.find("X (um),   Y (um),   Z\r\n0.0000,   0.0000,   1.00e-9\r\n"), std::string::npos);
}

TEST(ListingSecm, ExcelMatricesWithSecondChannel) {
  CListData l(kCap);
  SecmImage(l);
  l.m_showParameters = 0, l.m_showHeader = 1;
  l.m_excel3DFormat = 1;
  l.m_p.m_secondChannel = 1;
  const std::string text = SaveDataOnly(l, "secm_xl.txt");
  // Each matrix has Y across the top and X down the side, the transpose of the storage order: the
  // first row pairs k = 0 with k = 3. The second channel repeats the same axes below its own
  // title.
  EXPECT_EQ(text,
            "\t0.0000\t10.0000\r\n0.0000\t1.00e-9\t4.00e-9\r\n10.0000\t2.00e-9\t5.00e-9\r\n"
            "20.0000\t3.00e-9\t6.00e-9\r\n\r\nChannel 2:\r\n\r\n"
            "\t0.0000\t10.0000\r\n0.0000\t-2.00e-9\t-8.00e-9\r\n10.0000\t-4.00e-9\t-1.00e-8\r\n"
            "20.0000\t-6.00e-9\t-1.20e-8\r\n");
}

// Discharge, then charge to the last point; the charge ends 0.015 V below the
// high limit, so its record is moved onto the limit.
TEST(ListingBattery, RowsStepAndCycleSummaries) {
  CListData l(kCap);
  ExperimentParams& p = l.m_p;
  p.m_technique = 15;
  p.m_highE = 1.0f, p.m_lowE = 0.0f, p.m_current = 1e-3f, p.m_current2 = 2e-3f, p.m_si = 1, p.m_initPolarity = 0;
  p.m_segments = 4;
  p.m_secondChannel = 1;
  l.m_cathodicPositive = 1;
  l.m_batteryTestCp = 1;
  l.m_showData = 1, l.m_sigFigures = 4;
  // One point per second. Row 1 adds 1 mA x 1 s / 3600 = 2.7778e-7 Ah, and that charge times 0.5 V
  // gives 1.3889e-7 Wh. Both totals start again with a new cycle, not with a new step.
  const float e[] = {0.5f, 0.3f, 0.01f, 0.3f, 0.985f, 0.99f};
  const float c[] = {1, 1, -1, -1, -1, -1};
  l.m_pointCount = 6;
  for (int k = 0; k < 6; ++k) l.m_y[k] = e[k], l.m_y[6 + k] = c[k];
  // Moving the step's end to 1.0000 V changes its slope, (1.0 - 0.3) V / 3 s = 0.2333, but not the
  // energy, which was summed with 0.985 V. Cycle 1 has no charge, so its charge and ratio columns
  // stay blank. In cycle 2 the ratio is 1.6667e-6 / 2.7778e-7 = 6, without the sign.
  EXPECT_EQ(SaveDataOnly(l, "bat.txt"),
            "1.000, 0.5000, 1, 1, -1.000e-3, 0.0000e+0, -2.7778e-7, 0.0000e+0, -1.3889e-7, 0.0000\r\n"
            "2.000, 0.3000, 1, 1, -1.000e-3, 0.0000e+0, -5.5556e-7, 0.0000e+0, -2.2222e-7, -0.2000\r\n"
            "3.000, 0.0100, 2, 2, 2.000e-3, 5.5556e-7, 0.0000e+0, 5.5556e-9, 0.0000e+0, -0.2900\r\n"
            "4.000, 0.3000, 2, 2, 2.000e-3, 1.1111e-6, 0.0000e+0, 1.7222e-7, 0.0000e+0, 0.2900\r\n"
            "5.000, 0.9850, 2, 2, 2.000e-3, 1.6667e-6, 0.0000e+0, 7.1944e-7, 0.0000e+0, 0.6850\r\n"
            "6.000, 0.9900, 3, 2, -1.000e-3, 1.6667e-6, -2.7778e-7, 7.1944e-7, -2.7500e-7, 0.0050\r\n"
            "\r\n\r\nSummary:\r\n"
            "Time/sec, Potential/V, Step, Cycle, Current/A, Charge Capacity (Ah), Discharge Capacity (Ah), "
            "Charge Energy (Wh), Discharge Energy (Wh), dV/dt(V/s), dt/dV(s/V)\r\n"
            "2.000, 0.3000, 1, 1, -1.000e-3, 0.0000e+0, -5.5556e-7, 0.0000e+0, -2.2222e-7, -0.1000, -10.0000\r\n"
            "5.000, 1.0000, 2, 2, 2.000e-3, 1.6667e-6, 0.0000e+0, 7.1944e-7, 0.0000e+0, 0.2333, 4.2857\r\n"
            "\r\n\r\nSummary:\r\n"
            "Cycle, Charge Capacity (Ah), Discharge Capacity (Ah), Chrg_Q/Dis_Q, Charge Energy (Wh), "
            "Discharge Energy (Wh), Chrg_Wh/Dis_Wh, Chrg_E(V), Dis_E(V) \r\n"
            "1, , -5.5556e-7, , , -2.2222e-7, , , 0.3000\r\n"
            "2, 1.6667e-6, -2.7778e-7, 6.0000, 7.1944e-7, -2.7500e-7, 2.6162, 1.0000, 0.9900\r\n");
}

// A flat trace of 1000 points, 100 per sine: 0 in the amplitude tables, the current in the DC table,
// and a row per period of each harmonic's own length (100/h points).
TEST(ListingHarmonics, TablesOfAFlatTrace) {
  CListData l(kCap);
  ExperimentParams& p = l.m_p;
  p.m_technique = 41;
  p.m_runTime = 100, p.m_tolerance = 512, p.m_segments = 1;
  l.m_pointCount = 1000;
  l.m_showData = 1;
  for (int k = 0; k < 1000; ++k) l.m_x[k] = 0.001f * k, l.m_y[k] = 2e-6f;
  const std::vector<std::string> lines = Lines(SaveDataOnly(l, "ftacv.txt"));
  const char* const kTitles[] = {"Absolute ACV data: E/V, i/A", "DC Voltammetry data: E/V, i/A",
                                 "First harmonic ACV data: E/V, i/A", "Second harmonic ACV data: E/V, i/A",
                                 "Third harmonic ACV data: E/V, i/A", "Fourth harmonic ACV data: E/V, i/A",
                                 "Fifth harmonic ACV data: E/V, i/A", "Sixth harmonic ACV data: E/V, i/A"};
  // The period length is cut to whole points before the division: the sixth harmonic has 100 / 6 =
  // 16 points, and 1000 / 16 gives 62 rows, not 60. The third has 33 points and 30 rows.
  const int kRows[] = {10, 10, 10, 20, 30, 40, 50, 62};
  std::size_t at = 1000;  // the ordinary rows come first
  for (int t = 0; t < 8; ++t) {
    // Fatal, since the lines below index the vector directly and a short listing would read past
    // its end.
    ASSERT_LT(at + 3, lines.size());
    EXPECT_EQ(lines[at], "");
    EXPECT_EQ(lines[at + 1], "");
    EXPECT_EQ(lines[at + 2], kTitles[t]);
    EXPECT_EQ(lines[at + 3], "");
    // Skips two blank lines, the title and one more blank line.
    at += 4;
    for (int j = 0; j < kRows[t]; ++j, ++at) {
      ASSERT_LT(at, lines.size());
      const std::string want = t == 1 ? ", 2.000e-6" : ", 0.000e+0";
      // Compares from the first comma on, so the potential column is left out here; one potential
      // is checked after the loop.
      EXPECT_EQ(lines[at].substr(lines[at].find(',')), want) << kTitles[t] << " row " << j;
    }
  }
  // First row of the first table, after 1000 ordinary rows and four title lines. Its potential is
  // the middle of the first period, which runs from 0.000 to 0.099.
  EXPECT_EQ(lines[1004], "0.050, 0.000e+0");
  // Nothing may follow the last table.
  EXPECT_EQ(at, lines.size());
}

// A voltammogram of two segments with one Gaussian peak each (height 10 uA, sigma 10 mV).
TEST(ListingResults, PeaksOfEachSegment) {
  CListData l(kCap);
  ExperimentParams& p = l.m_p;
  p.m_technique = 0;
  p.m_initE = 0.5f, p.m_highE = 0.5f, p.m_lowE = -0.2f, p.m_initPolarity = 0, p.m_segments = 2, p.m_si = 0.001f;
  p.m_scanRate = 0.1f, p.m_sensitivity = 1e-5f;
  p.paramValue19 = 0.1f;
  l.m_reportPeakPotential = l.m_reportHalfPeak = l.m_reportPeakCurrent = l.m_reportPeakArea = 1;
  l.m_cathodicPositive = 1;
  l.m_showResults = 1;
  const int n = 1400;
  l.m_pointCount = n, l.m_lastIndex = n;
  for (int i = 0; i < n; ++i) {
    // 700 points down from 0.5 V, then 700 up from -0.2 V, 1 mV apart. The peaks sit at 0.20 and
    // 0.25 V, so results taken from the wrong segment would show.
    const double e = i < 700 ? 0.5 - 0.001 * i : -0.2 + 0.001 * (i - 700);
    l.m_x[i] = static_cast<float>(e);
    l.m_y[i] = static_cast<float>(i < 700 ? 1e-5 * std::exp(-0.5 * std::pow((e - 0.2) / 0.01, 2))
                                          : -1e-5 * std::exp(-0.5 * std::pow((e - 0.25) / 0.01, 2)));
  }
  l.BuildDialogText();
  // Half height lies 1.177 sigma, about 12 mV, from the peak, on the side the sweep reaches first:
  // 0.212 V going down, 0.238 V going up. The full width is 2.355 sigma, about 24 mV. The area is
  // 1e-5 A x 0.01 V x 2.507 / 0.1 V/s = 2.507e-6 C.
  EXPECT_EQ(l.m_editText,
            "Segment 1:\r\nEp = 0.200V\r\nEh = 0.212V\r\nEhw = 0.024V\r\nip = 1.000e-5A\r\nAp = 2.507e-6C\r\n\r\n"
            "Segment 2:\r\nEp = 0.250V\r\nEh = 0.238V\r\nEhw = 0.024V\r\nip = -1.000e-5A\r\nAp = -2.507e-6C\r\n\r\n");
  // Four points: no results section.
  l.m_pointCount = 4;
  l.BuildDialogText();
  // The same listing is used again, so this also checks that a rebuild drops the text of the
  // earlier call.
  EXPECT_EQ(l.m_editText, "");
}
