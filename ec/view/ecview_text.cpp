// The text column of the plot view: number formats, header, parameter list,
// history label, results and inserted texts.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "app/ecdoc.h"
#include "base/plotkind.h"
#include "base/settings.h"
#include "base/techmodes.h"
#include "base/techname.h"
#include "base/techtraits.h"
#include "cvsim/cvfit.h"
#include "dataproc/dataproc.h"
#include "platform/text.h"
#include "view/ecview.h"

// Analysis results of the calibration and standard-addition plots (kept by the document side).
extern float g_calibResult, g_stdAddResultA, g_stdAddResultB, g_stdAddResultC;

namespace {

// Removes the leading zeros of a three-digit exponent: 1.234e-005 -> 1.234e-5.
std::string TrimExponent(std::string s) {
  // Text without an exponent, such as "inf" or "0.5", comes back as it is, and so does text that
  // ends in the letter e, because no digit follows it.
  const size_t e = s.find_first_of("eE");
  if (e == std::string::npos || e + 1 >= s.size()) return s;
  size_t d = e + 1;
  if (s[d] == '+' || s[d] == '-') ++d;
  // The test on z + 1 keeps the last digit even when it is a zero: "1.000e+000" becomes
  // "1.000e+0", not "1.000e+". A sign is passed over before this loop and stays in the text.
  size_t z = d;
  while (z + 1 < s.size() && s[z] == '0') ++z;
  s.erase(d, z - d);
  return s;
}

}  // namespace

// The three number formatters write into the one buffer m_szNumber and return a reference to it,
// so a result holds only until the next call of any of them. Callers here join it into a new
// string at once; keeping two references side by side would show the second number twice.
const std::string& CEcView::FormatValue(float v) {
  m_szNumber = platform::FormatShortValue(v);
  return m_szNumber;
}

const std::string& CEcView::FormatFixed(float v, int decimals) {
  // A count outside 0 to 5 turns into 6 instead of being cut to the nearest limit: 4 stays 4,
  // while both -1 and 9 give six decimals. FormatExp follows the same rule.
  if (decimals < 0 || decimals > 5) decimals = 6;
  m_szNumber = platform::Format("%.*f", decimals, static_cast<double>(v));
  return m_szNumber;
}

const std::string& CEcView::FormatExp(float v, int decimals) {
  if (decimals < 0 || decimals > 5) decimals = 6;
  // The exponent is shortened after formatting, so that 0.00001234 with three decimals reads
  // 1.234e-5 whether the C library writes exponents with two digits or three.
  m_szNumber = TrimExponent(platform::Format("%.*e", decimals, static_cast<double>(v)));
  return m_szNumber;
}

// Writes m_szText as the next line of the column at m_nTextX and moves m_fTextLine on by one. The
// caller must have set font, mapping and m_nLineHeight before, since the position and the width
// both follow from them. The same call serves the measuring runs, in which nothing is drawn.
void CEcView::WriteTextLine(DC& dc) {
  // The y axis points up and 9500 is the top of the column. With a line height of 300 and
  // m_fTextLine at 2.5 the line's top lies at 9500 - 750 = 8750. Fractions of a line are what make
  // the half-line gaps between blocks possible.
  const int y = 9500 - static_cast<int>(static_cast<float>(m_nLineHeight) * m_fTextLine);
  // A line that the text area does not hold whole above its bottom is left out, not cut.
  if (!m_bMeasureAll && y - m_nLineHeight < 0) {
    ++m_nDropped;
    m_fTextLine += 1.0f;
    return;
  }
  const int w = std::abs(dc.TextExtent(m_szText).cx), room = 10000 - kColumnMargin - m_nTextX;
  // Widths are capped at the room because ColumnText shrinks a wider line until it fits.
  // NextColumn places the next column by m_nResultsWidth and m_nColumnRight, so an uncapped long
  // line would push that column off the area.
  m_nResultsWidth = std::max(m_nResultsWidth, std::min(w, room));
  m_nColumnRight = std::max(m_nColumnRight, m_nTextX + std::min(w, room));
  if (m_bMeasuring) {
    // The measured width takes the full, uncapped width, since it tells how wide the column would
    // like to be. Lines flagged as shrinkable are passed over, or one long file name would decide
    // the width for all the others.
    if (!m_bLineMayShrink) m_nMeasuredWidth = std::max(m_nMeasuredWidth, w);
  } else {
    ColumnText(dc, m_nTextX, y, m_szText);
  }
  m_fTextLine += 1.0f;
}

void CEcView::ColumnText(DC& dc, int x, int y, const std::string& text) {
  // A line still wider than the column's room (from its left edge to the text area's right edge),
  // as a long file name, is written whole in a font made small enough: never cut at the window's edge.
  const int w = std::abs(dc.TextExtent(text).cx);
  const int room = 10000 - kColumnMargin - x;
  // A room of zero or less, with x at or beyond the right edge, would give a font height of zero
  // or turned in sign, so such text is written in the unchanged font.
  if (w > room && room > 0) {
    const platform::Font keep = dc.CurrentFont();
    platform::Font f = keep;
    // Multiplying before dividing matters in integers: height -300 with a room of 4000 and a text
    // width of 5000 gives -240, whereas 4000 / 5000 taken first would give 0. The sign of the
    // height is kept, and height and width shrink by the same ratio.
    f.height = f.height * room / w;
    f.width = f.width * room / w;
    dc.SetFont(f);
    dc.TextOut(x, y, text);
    // Put back at once, because the callers go on with lines that expect the column's font and the
    // line height measured from it.
    dc.SetFont(keep);
  } else {
    dc.TextOut(x, y, text);
  }
}

// Starts the text column: the font and the mapping are chosen first, then the line height is
// measured in them, then the header and the parameters are written. The line height is set even
// when the parameters are hidden. Data of a plain x-y plot get no column text at all.
void CEcView::DrawHeaderAndParams(DC& dc) {
  CEcDoc& d = *GetDocument();
  if (d.m_xyPlot) return;
  const platform::Font prev = dc.SetFont(ScaledFont(kParameterText));
  SelectTextArea(dc);
  dc.SetTextColor(g_graphFonts[kParameterText.color].color);
  dc.SetTextAlign(platform::kAlignLeft | platform::kAlignTop);
  SetLineHeight(MeasureLineHeight(dc));
  if (m_bShowParam) {
    DrawHeader(dc);
    DrawParamList(dc);
  }
  dc.SetFont(prev);
}

void CEcView::DrawHeader(DC& dc) {
  CEcDoc& d = *GetDocument();
  const std::int32_t* dt = d.m_snapshot.m_dateTime;  // year, month, day, hour, minute, second
  static const char* const kMonths[12] = {"Jan. ", "Feb. ", "Mar. ", "Apr. ", "May ", "June ",
                                          "July ", "Aug. ", "Sept. ", "Oct. ", "Nov. ", "Dec. "};
  std::string date = platform::Format("%i", dt[2]);
  // The month is checked before it indexes the table of twelve names. Month 3, day 5, year 2024 at
  // 9:05:07 gives "Mar. 5, 2024   09:05:07".
  if (dt[1] >= 1 && dt[1] <= 12) date = std::string(kMonths[dt[1] - 1]) + date + ", ";
  date += platform::Format("%d", dt[0]) + platform::Format("   %2.2d:%2.2d:%2.2d", dt[3], dt[4], dt[5]);
  m_szText = date;
  WriteTextLine(dc);
  m_szText = "Tech: " + d.m_dataTexts.techName;
  WriteTextLine(dc);
  m_szText = "File: " + (d.m_batchPrinting ? d.m_printName : d.m_fileName);
  m_bLineMayShrink = true;  // a file name of any length does not set the column's width
  WriteTextLine(dc);
  m_bLineMayShrink = false;
  // Half a line of space parts the header from the parameter list; DrawParamList leaves the same
  // gap below itself.
  m_fTextLine += 0.5f;
}

// Lists the parameters of the run from the snapshot. The small lambdas below each write one
// labelled line, or none where the parameter does not apply, and the switch strings them together
// in the order each technique shows them. Their order in a case is therefore the order on the
// plot, and every line goes through WriteTextLine and its bottom limit.
void CEcView::DrawParamList(DC& dc) {
  CEcDoc& d = *GetDocument();
  const ExperimentParams& p = d.m_snapshot;
  auto line = [&](const std::string& label, float v) {
    m_szText = label + FormatValue(v);
    WriteTextLine(dc);
  };
  auto text = [&](const std::string& t) {
    m_szText = t;
    WriteTextLine(dc);
  };
  auto initE = [&] { line("Init E (V) = ", p.m_initE); };
  auto highE = [&] { line("High E (V) = ", p.m_highE); };
  auto lowE = [&] { line("Low E (V) = ", p.m_lowE); };
  auto finalE = [&] { line("Final E (V) = ", p.m_finalE); };
  auto incrE = [&] { line("Incr E (V) = ", p.m_incrE); };
  auto initPN = [&] { text(std::string("Init P/N = ") + (p.m_initPolarity == 0.0f ? "N" : "P")); };
  auto scanRate = [&] { line("Scan Rate (V/s) = ", p.m_scanRate); };
  auto segment = [&] { line("Segment = ", p.m_segments); };
  auto cycle = [&] { line("Cycle = ", p.m_segments); };
  auto smplV = [&] { line("Smpl Interval (V) = ", p.m_si); };
  auto smplS = [&] { line("Smpl Intvl (s) = ", p.m_si); };
  auto dataInt = [&] { line("Data Interval (s) = ", p.m_si); };
  auto quiet = [&] { line("Quiet Time (s) = ", p.m_quietTime); };
  // The rotation rate is listed only with the electrode switched on and a rate of at least 10 rpm;
  // a smaller rate leaves the line out.
  auto rde = [&] {
    if (p.m_rdeOn && p.m_rotationRate >= 10.0f) line("RDE Rate (rpm) = ", p.m_rotationRate);
  };
  // The deposition potential needs stripping mode, the choice to deposit at that potential and a
  // deposition time above practically zero. The time's own line below asks for the first and the
  // last of these only, so a time can stand in the list without a potential.
  auto depE = [&] {
    if (p.m_stripping && p.m_depositAtDepositionE && p.m_depTime >= 0.000001f) line("Deposition E (V) = ", p.m_depE);
  };
  auto depT = [&] {
    if (p.m_stripping && p.m_depTime >= 0.000001f) line("Deposition T (s) = ", p.m_depTime);
  };
  auto sens = [&] {
    if (p.m_autoSens) text("Auto Sens");
    else line("Sensitivity (A/V) = ", p.m_sensitivity);
  };
  // A slow sweep with automatic sensitivity shows no sensitivity line. The limit lies a little
  // above 0.01 so that 0.01 V/s held as a float counts as slow: 0.01 with automatic gives nothing,
  // 0.1 with automatic gives "Auto Sens", and 0.01 with a fixed setting gives the A/V value.
  auto sweepSens = [&] {
    if (!(p.m_scanRate <= 0.0100001f && p.m_autoSens)) sens();
  };
  // Restricted to model numbers 1700 to 1799 with the microbalance switched on. The frequency
  // shown is the difference of reference and offset, written without decimals.
  auto qcm = [&] {
    if (d.m_model >= 1700 && d.m_model <= 1799 && p.m_qcmOn)
      text(platform::Format("QCM f0 (Hz) = %.0f", static_cast<double>(p.qcmReference - p.qcmOffset)));
  };
  auto pulseW = [&] { line("Pulse Width (s) = ", p.m_pulseWidth); };
  auto sampleW = [&] {
    if (!(d.m_model >= 2900 && d.m_model <= 2999)) line("Sample Width (s) = ", p.m_sampleWidth);
  };
  auto amp = [&] { line("Amplitude (V) = ", p.m_amplitude); };
  auto freq = [&] { line("Frequency (Hz) = ", p.m_freq); };
  auto runTime = [&] { line("Run Time (s) = ", p.m_runTime); };
  auto highLim = [&] { line("High E Limit (V) = ", p.m_highE); };
  auto lowLim = [&] { line("Low E Limit (V) = ", p.m_lowE); };
  auto probeE = [&] { line("Probe E (V) = ", p.m_probeE); };
  auto subtE = [&] {
    if (p.m_e2On) line("Subt. E (V) = ", p.m_substrateE);
  };
  // The stop mode decides which limit is listed: 0 the ratio in percent, 1 the current level, any
  // other mode neither.
  auto endCur = [&] {
    if (p.m_stopMode == 0) line("End i Ratio (%) = ", p.m_endCurrentRatio);
    else if (p.m_stopMode == 1) line("End i Level (A) = ", p.m_iLimitLow);
  };
  auto maxIncr = [&] { line("Max Incr (um) = ", p.m_maxIncr); };
  auto longMove = [&] { text(p.m_longAxisY == 0 ? "Long Move = X" : "Long Move = Y"); };
  // Goes through six step slots and passes over those without a positive time, keeping the slot's
  // own number in the labels: with slots 1 and 3 in use the list reads E1, T1, E3, T3. Where
  // sample widths are wanted they follow slots 2, 4 and 6 only and come from m_stepRate. The
  // format for the first label is passed in because current steps are labelled with i.
  auto steps = [&](const char* eFmt, bool sampleWidth) {
    for (int k = 0; k < 6; ++k) {
      if (!(p.m_stepTime[k] > 0.0f)) continue;
      line(platform::Format(eFmt, k + 1), p.m_stepE[k]);
      line(platform::Format("T%d (s) = ", k + 1), p.m_stepTime[k]);
      if (sampleWidth && (k + 1) % 2 == 0) line(platform::Format("Smpl Width %d (s) = ", k + 1), p.m_stepRate[k]);
    }
  };
  // Shared by two techniques that differ here only in which current comes first. The hold times in
  // slots 2 and 3 appear when they are not zero, and the cathodic and anodic times in slots 0 and
  // 1 only when m_priority is set.
  auto cpList = [&](bool ichrg) {
    if (!ichrg) line("Cathodic i (A) = ", p.m_current), line("Anodic i (A) = ", p.m_current2);
    else line("Anodic i (A) = ", p.m_current2), line("Cathodic i (A) = ", p.m_current);
    initPN(); dataInt(); highLim();
    if (p.m_stepTime[2] != 0.0f) line("High E Hold Time (s) = ", p.m_stepTime[2]);
    lowLim();
    if (p.m_stepTime[3] != 0.0f) line("Low E Hold Time (s) = ", p.m_stepTime[3]);
    if (p.m_priority) line("Cathodic Time (s) = ", p.m_stepTime[0]), line("Anodic Time (s) = ", p.m_stepTime[1]);
    segment(); rde(); qcm();
  };
  // The snapshot's technique is used as long as the document agrees with it; otherwise the list
  // follows the technique recorded for the plotted data. The values are read from the snapshot in
  // both cases.
  switch (p.m_technique == d.m_technique ? d.m_technique : d.m_plotted.technique) {
    case kTechCv: initE(); highE(); lowE(); finalE(); initPN(); scanRate(); segment(); smplV(); rde(); quiet(); sweepSens(); qcm(); break;
    case kTechLsv:
      initE(); finalE();
      if (p.m_ocpCenter) line("Center E (V) = ", p.centerE), m_szText = "Center E (V) = " + FormatFixed(p.centerE, 4);
      scanRate(); smplV(); rde(); depE(); depT(); quiet(); sweepSens(); qcm();
      break;
    case kTechScv:
      initE(); finalE(); incrE();
      // Segment counts are kept as floats, so 1.1 serves as the border between one segment and two
      // without an exact comparison. The step fits further down use the same border.
      if (p.m_segments > 1.1f) segment();
      line("Sample Width (s) = ", p.m_sampleWidth); line("Step Period (s) = ", p.m_period);
      rde(); depE(); depT(); quiet(); sens();
      break;
    case kTechTafel: initE(); finalE(); segment(); line("Hold Time at Ef (s) = ", p.m_holdTime); scanRate(); rde(); quiet(); break;
    case kTechCa:
      initE(); highE(); lowE(); initPN(); line("Step = ", p.m_segments); pulseW(); smplS(); rde(); quiet(); sens(); qcm();
      break;
    case kTechCc: {
      initE(); finalE(); line("Step = ", p.m_segments); pulseW(); smplS(); rde(); quiet();
      const int si = p.m_sensIndex;
      // Indexes from 12 on are charge ranges and are listed in C/V: 12 gives 1e-6, 13 gives 1e-7,
      // 15 gives 1e-9, and anything above 15 falls back to 1e-6 instead of reading past the table
      // of four. Lower indexes show the current sensitivity.
      if (si >= 12) {
        static const float kC[4] = {1e-6f, 1e-7f, 1e-8f, 1e-9f};
        line("Sensitivity (C/V) = ", si <= 15 ? kC[si - 12] : 1e-6f);
      } else {
        line("Sensitivity (A/V) = ", p.m_sensitivity);
      }
      break;
    }
    case kTechDpv:
      initE(); finalE(); incrE(); amp(); pulseW(); sampleW(); line("Pulse Period (s) = ", p.m_period);
      rde(); depE(); depT(); quiet(); sens();
      break;
    case kTechNpv: initE(); finalE(); incrE(); pulseW(); sampleW(); line("Pulse Period (s) = ", p.m_period); rde(); quiet(); sens(); break;
    case kTechSwv: initE(); finalE(); incrE(); amp(); freq(); rde(); depE(); depT(); quiet(); sens(); break;
    case kTechAcv: case kTechShacv:
      initE(); finalE(); incrE(); amp(); freq();
      // The phase angle has a meaning for the phase-selective plot only, so this line depends on
      // the plot shown and not on the run alone.
      if (d.m_graphType == plotkind::kAcPhaseSelective) line("Phase (Deg) = ", p.m_phase);
      line("Sample Period (s) = ", p.m_period); rde(); depE(); depT(); quiet(); sens();
      break;
    case kTechIt: initE(); smplS(); runTime(); rde(); quiet(); sens(); qcm(); break;
    case kTechBe:
      initE(); line("End i Ratio (%) = ", p.m_endCurrentRatio); dataInt();
      if (p.m_holdTime >= 0.001f) line("Preelectrolysis E (V) = ", p.m_preE), line("Preelectrolysis T (s) = ", p.m_holdTime);
      break;
    case kTechHmv:
      initE(); finalE(); incrE(); rde(); line("Modul Freq (Hz) = ", p.m_freq); line("Modul Amp (rpm) = ", p.m_amplitude);
      cycle(); quiet(); sens();
      break;
    case kTechImp: {
      initE(); line("High Freq (Hz) = ", p.m_highFreq); line("Low Freq (Hz) = ", p.m_lowFreq);
      const bool m2000 = d.m_model == 2000;
      if (!m2000) {
        const int m = p.m_impMode;
        // Modes 0, 1 and 2 name the method directly; for any other mode the m_impFtMode flag
        // chooses between FT and SF.
        text(m == 0 ? "Imp FT" : m == 1 ? "Imp SF" : m == 2 ? "Imp GS" : (p.m_impFtMode ? "Imp FT" : "Imp SF"));
      }
      amp(); rde();
      if (p.impValue1 != 0.0f) line("Ru Corr (ohm) = ", p.impValue1);
      if (p.impValue2 != 0.0f) line("Cd Corr (F) = ", p.impValue2);
      quiet();
      // A decade's cycle count is listed when the measured frequency range reaches into that
      // decade. From 1000 Hz down to 0.05 Hz the lines for .1-1Hz and .01-.1Hz appear, since 0.05
      // is below both 1 and 0.1, while the .001-.01Hz line is left out because 0.05 is not below
      // 0.01.
      const float hf = p.m_highFreq, lf = p.m_lowFreq;
      const float* cyc = p.m_impCycles;
      if (m2000) {
        if (hf > 10) line("Meas Time (sec) = ", p.m_measTime);
        if (lf < 10 && hf > 1) line("Cycles (1-10Hz) = ", cyc[5]);
      }
      if (lf < 1 && hf > 0.1f) line("Cycles (.1-1Hz) = ", cyc[6]);
      if (lf < 0.1f && hf > 0.01f) line("Cycles (.01-.1Hz) = ", cyc[7]);
      if (lf < 0.01f && hf > 0.001f) line("Cycles (.001-.01Hz) = ", cyc[8]);
      if (lf < 0.001f) line("Cycles (.0001-.001Hz) = ", cyc[9]);
      break;
    }
    case kTechCp: cpList(false); break;
    case kTechPsa:
      if (p.m_stripping && p.m_depTime >= 0.000001f) line("Deposition E (V) = ", p.m_depE);
      depT(); finalE();
      if (d.m_model >= 2300 && d.m_model <= 2399) line("Current (A) = ", p.m_current);
      rde(); quiet();
      break;
    case kTechImpt: initE(); amp(); freq(); smplS(); runTime(); rde(); quiet(); break;
    case kTechDpa:
      line("Clean E (V) = ", p.m_stepE[0]); line("Clean T (s) = ", p.m_stepTime[0]);
      line("Pulse E1 (V) = ", p.m_stepE[1]); line("Pulse T1 (s) = ", p.m_stepTime[1]);
      line("Pulse E2 (V) = ", p.m_stepE[2]); line("Pulse T2 (s) = ", p.m_stepTime[2]);
      runTime(); initE(); quiet(); sens();
      break;
    case kTechTpa:
      // The first two steps are listed only with a time of about 0.01 s or more, the limit lying
      // slightly lower so that 0.01 held as a float still passes. The third step has no such test.
      if (p.m_stepTime[0] >= 0.0099f) line("E1 (V) = ", p.m_stepE[0]), line("t1 (s) = ", p.m_stepTime[0]);
      if (p.m_stepTime[1] >= 0.0099f) line("E2 (V) = ", p.m_stepE[1]), line("t2 (s) = ", p.m_stepTime[1]);
      line("E3 (V) = ", p.m_stepE[2]); line("t3 (s) = ", p.m_stepTime[2]);
      incrE(); initE(); finalE(); runTime(); quiet(); sens();
      break;
    case kTechDdpa:
      line("Clean E1 (V) = ", p.m_stepE[0]); line("Clean T1 (s) = ", p.m_stepTime[0]);
      line("Pulse E1 (V) = ", p.m_stepE[1]); line("Pulse T1 (s) = ", p.m_stepTime[1]);
      line("Pulse E2 (V) = ", p.m_stepE[2]); line("Pulse T2 (s) = ", p.m_stepTime[2]);
      line("Clean E2 (V) = ", p.m_stepE[3]); line("Clean T2 (s) = ", p.m_stepTime[3]);
      line("Pulse E3 (V) = ", p.m_stepE[4]); line("Pulse T3 (s) = ", p.m_stepTime[4]);
      line("Pulse E4 (V) = ", p.m_stepE[5]); line("Pulse T4 (s) = ", p.m_stepTime[5]);
      runTime(); initE(); quiet(); sens();
      break;
    case kTechCpcr:
      line("Initial i (A) = ", p.m_current); line("Final i (A) = ", p.m_current2);
      line("Scan Rate (A/s) = ", p.m_scanRate); dataInt(); highLim(); lowLim(); rde();
      break;
    case kTechDnpv:
      initE(); finalE(); incrE(); amp(); line("1st Pulse Width (s) = ", p.m_pulseWidth);
      line("2nd Pulse Width (s) = ", p.m_pulseWidth2); sampleW(); line("Pulse Period (s) = ", p.m_period);
      rde(); depE(); depT(); quiet(); sens();
      break;
    case kTechSecm:
      probeE(); subtE(); sens(); line("X Distance (um) = ", p.m_xDist); line("Y Distance (um) = ", p.m_yDist);
      line("Incr. Dist. (um) = ", p.m_incrDist); line("Incr. Time (s) = ", p.m_incrTime); longMove(); endCur();
      maxIncr(); quiet();
      if (p.m_secmMode == kProbeScanImpedance) freq(), amp();
      break;
    case kTechPac: probeE(); subtE(); sens(); endCur(); maxIncr(); line("Withdraw Dist (um) = ", p.m_withdrawDist); quiet(); break;
    case kTechPsc: {
      probeE(); subtE(); sens(); line("X Distance (um) = ", p.m_xDist); line("Incr. Dist. (um) = ", p.m_incrDist);
      line("Incr. Time (s) = ", p.m_incrTime);
      const int dir = p.m_scanDirection;
      text(dir == 0 ? "Scan Direction = X" : dir == 1 ? "Scan Direction = Y" : "Scan Direction = Z");
      quiet();
      if (p.m_secmMode == kProbeScanImpedance) freq(), amp();
      break;
    }
    case kTechOcpt: case kTechQcm: smplS(); runTime(); qcm(); break;
    case kTechSsf: {
      const int kind = d.m_graphType;
      // Up to the last single segment the plot kind is itself a segment number counted from 0.
      // Even numbers are sweeps, odd ones steps, and each pair shares one slot: kind 4 is the
      // sweep of slot 2 and kind 5 the step of slot 2. The heading further down adds one, so kind
      // 5 is listed as segment 6.
      if (kind <= plotkind::kSsfLastSegment) {
        const int j = kind / 2;
        if (kind % 2 == 1) {
          line("Step E (V) = ", p.m_stepE[j]); line("Step Time (s) = ", p.m_stepTime[j]);
          line("Smpl Interval (s) = ", p.m_runTime);
        } else {
          // The sweeps have no arrays of their own: the start potential lies in m_stepE2, the end
          // potential in m_stepTime2 and the rate in m_stepRate, all under the same slot number j.
          line("Init E (V) = ", p.m_stepE2[j]); line("Final E (V) = ", p.m_stepTime2[j]);
          line("Scan Rate (V/s) = ", p.m_stepRate[j]); smplV();
        }
      }
      rde(); quiet(); sens();
      if (kind == plotkind::kSsfAllSweepSegments) text("All Sweep Segments");
      else if (kind == plotkind::kSsfAllStepSegments) text("All Step Segments");
      else if (kind == plotkind::kSsfAllSegments) text("All Segments");
      else line("Segment = ", static_cast<float>(kind + 1));
      break;
    }
    case kTechImpe: initE(); finalE(); incrE(); freq(); amp(); quiet(); break;
    case kTechStep:
      steps("E%d (V) = ", false);
      // The second half of the twelve steps lies in separate arrays; k + 7 carries the numbering
      // on from the first six, so slot 0 here is listed as E7 and T7.
      for (int k = 0; k < 6; ++k)
        if (p.m_stepTime2[k] > 0.0f)
          line(platform::Format("E%d (V) = ", k + 7), p.m_stepE2[k]), line(platform::Format("T%d (s) = ", k + 7), p.m_stepTime2[k]);
      cycle(); smplS(); rde(); quiet(); sens();
      break;
    case kTechSstep: steps("E%d (V) = ", true); cycle(); rde(); quiet(); sens(); break;
    case kTechIstep: steps("i%d (V) = ", false); cycle(); highLim(); lowLim(); smplS(); rde(); break;
    case kTechIpad: steps("E%d (V) = ", false); cycle(); rde(); quiet(); sens(); break;
    case kTechSpc:
      probeE(); line("Probe E On (V) = ", p.m_probeE2); subtE();
      if (p.m_e2On) line("Subt. E (V) = ", p.m_substrateE2);
      sens(); line("X Distance (um) = ", p.m_xDist); line("Y Distance (um) = ", p.m_yDist);
      line("Incr. Dist. (um) = ", p.m_incrDist); line("Incr. Time (s) = ", p.m_incrTime); longMove(); endCur();
      maxIncr(); line("Withdraw Dist (um) = ", p.m_withdrawDist); quiet();
      break;
    case kTechSonic:
      line("Current (A) = ", p.m_current); line("Te On (s) = ", p.m_stepTime[0]); line("Te Off (s) = ", p.m_stepTime[1]);
      line("T Sonic (s) = ", p.m_stepTime[2]); cycle();
      break;
    case kTechEcn:
      if (p.m_ecnMode) m_szText = "OC E (V) = " + FormatFixed(p.centerE, 4), WriteTextLine(dc);
      smplS(); runTime();
      if (p.m_ecnMode != kNoisePotential) sens();
      break;
    case kTechSmpl: smplV(); freq(); line("Phase (Deg) = ", p.m_phase); sens(); break;
    case kTechSisecm: {
      // One layout serves both electrodes: half 0 reads the substrate's fields and half 1 the
      // probe's, while the quiet time is common to the two. A step shows its pulse width where a
      // sweep shows its scan rate.
      auto block = [&](bool step, int half) {
        line("Init E (V) = ", half == 0 ? p.m_initE : p.m_probeE);
        line("Final E (V) = ", half == 0 ? p.m_finalE : p.m_probeE2);
        if (!step) line("Scan Rate (V/s) = ", half == 0 ? p.m_scanRate : p.m_stepRate[0]);
        else line("Pulse Width (s) = ", half == 0 ? p.m_pulseWidth : p.m_pulseWidth2);
        line("Smpl Interval = ", half == 0 ? p.m_si : p.m_dataInterval);
        line("Segment = ", half == 0 ? p.m_segments : p.m_sweepSegments);
        line("Quiet Time (s) = ", p.m_quietTime);
        // The exponent is the sensitivity index plus one: index 5 is listed as 1e-6.
        text(platform::Format("Sensitivity (A/V) = 1e-%d", (half == 0 ? p.m_sensIndex : p.m_sens2Index) + 1));
      };
      const int sub = p.m_setupIndex2;  // substrate mode: 0 sweep, 1 step
      text(sub == 0 ? "Substrate Sweep:" : "Substrate Step:");
      block(sub != 0, 0);
      if (p.m_smplChannel == 0) text(" "), text("Probe Sweep:");
      else text("Probe Step:");
      block(p.m_smplChannel != 0, 1);
      break;
    }
    case kTechFtacv:
      initE(); finalE(); freq(); amp();
      // These counts are stored in float fields that other techniques use for other quantities;
      // formatting with no decimals makes them read as whole numbers.
      m_szText = "Total Data Points = " + FormatFixed(p.m_tolerance, 0), WriteTextLine(dc);
      m_szText = "Data Points per Sine = " + FormatFixed(p.m_runTime, 0), WriteTextLine(dc);
      segment(); rde(); depE(); depT(); quiet(); sens();
      break;
    case kTechZccc:
      probeE(); subtE(); quiet(); smplV(); quiet(); line("Current (A) = ", p.m_current); maxIncr(); sens();
      break;
    case kTechIchrg: cpList(true); break;
    default: break;  // 35 SWG, 40 LVDT and unknown techniques list no parameters
  }
  // The uncompensated resistance is listed only below a compensated one. Values of 1 ohm or less
  // are taken as no compensation and leave no line.
  if (p.compensatedR > 1.0f) {
    line("Comp R (ohm) = ", p.compensatedR);
    if (p.uncompensatedR > 1.0f) line("UC R (ohm) = ", p.uncompensatedR);
  }
  m_fTextLine += 0.5f;
}

// Writes along the bottom of the whole drawing surface, with a font and mapping of its own, so it
// neither uses nor moves the text column's line position.
void CEcView::DrawHistoryLabel(DC& dc) {
  CEcDoc& d = *GetDocument();
  if (d.m_xyPlot) return;
  platform::Font f;
  f.face = "Arial Narrow";
  f.height = -160;
  const platform::Font prev = dc.SetFont(f);
  SelectArea(dc, 0, m_cyDevice, m_cxDevice, m_cyDevice);
  using P = ExperimentParams;
  // Each entry pairs a processing flag of the parameter record with its label. The flags are asked
  // for through PlottedProcessing, and the labels follow the order of the table, not the order in
  // which the steps were applied: smoothing and a baseline give "Smoothing; Baseline; ".
  static const std::pair<std::int32_t P::*, const char*> kEntries[] = {
      {&P::m_procSmoothing, "Smoothing; "},       {&P::m_procDerivative1, "1st Deriv; "},
      {&P::m_procDerivative2, "2nd Deriv; "},     {&P::m_procDerivative3, "3rd Deriv; "},
      {&P::m_procDerivative4, "4th Deriv; "},     {&P::m_procDerivative5, "5th Deriv; "},
      {&P::m_procIntegration, "Integral; "},      {&P::m_procSemiDerivative, "Semi-Deriv; "},
      {&P::m_procSemiIntegral, "Semi-Integ; "},   {&P::m_procInterpolation, "Interpolation; "},
      {&P::m_procBaseline, "Baseline; "},         {&P::m_procPointRemoving, "Removing; "},
      {&P::m_procPointModifying, "Modifying; "},  {&P::m_procBackgroundSubtraction, "Bkgnd Sub; "},
      {&P::m_procSignalAveraging, "Signal Avrg; "}, {&P::m_procXMath, "X Math; "},
      {&P::m_procYMath, "Y Math; "}};
  std::string label;
  for (const auto& e : kEntries)
    if (d.PlottedProcessing(e.first)) label += e.second;
  dc.SetTextColor(0);
  // History and note share one baseline at y = 200, the history ending at the right edge and the
  // note starting at the left. Alignment has to be switched between the two calls, since it
  // decides which end of the text the x value stands for.
  if (!label.empty()) {
    dc.SetTextAlign(platform::kAlignRight);
    dc.TextOut(9850, 200, "DataProc:  " + label);
  }
  dc.SetTextAlign(platform::kAlignLeft);
  dc.TextOut(150, 200, d.m_dataTexts.note);
  dc.SetFont(prev);
}

void CEcView::DrawInsertedTexts(DC& dc) {
  CEcDoc& d = *GetDocument();
  if (d.m_xyPlot) return;
  platform::Font f = ScaledFont(kInsertTextText);
  SelectPlotArea(dc);
  dc.SetTextColor(g_graphFonts[kFontInsertText].color);
  dc.SetTextAlign(platform::kAlignLeft | platform::kAlignTop);
  const platform::Font prev = dc.SetFont(f);
  m_nLineHeight = MeasureLineHeight(dc);
  int esc = f.escapement;
  // The count comes from the document's data and is held to the range 0 to 50 before it indexes
  // the table, so a bad count reads nothing beyond the fiftieth text.
  for (int i = 0; i < std::clamp(d.m_insertedCount, 0, 50); ++i) {
    const auto& t = d.m_inserted[i];
    // A text belongs to the plot kind it was placed on, as its anchor is given in that plot's data
    // units; on another kind it is passed over.
    if (t.plotKind != d.m_graphType) continue;
    const int x = DataToPixelX(t.x), y = DataToPixelY(t.y);
    // Tests only the anchor point. A text anchored outside the box, for instance after zooming, is
    // left out completely, while one anchored inside may run over the border. The y axis points
    // up, so the box bottom is the smaller value.
    if (x < m_xBoxLeft || x > m_xBoxRight || y < m_yBoxBottom || y > m_yBoxTop) continue;
    // Escapement counts tenths of a degree. On the screen a rotation of 90 gives 900. On paper the
    // direction follows the setting of the y title: 0 mirrors the angle to 3600 - 900 = 2700, 1
    // keeps 900, and any other setting leaves the font's own escapement.
    if (!m_bPrinting) esc = t.rotation * 10;
    else if (g_yTitleRotation == 0) esc = 3600 - t.rotation * 10;
    else if (g_yTitleRotation == 1) esc = t.rotation * 10;
    f.escapement = esc;
    dc.SetFont(f);
    // The background is made transparent so that a text does not blot out the curve under it; the
    // former mode is put back after each text.
    const bool opaque = dc.SetBkOpaque(false);
    dc.TextOut(x, y, t.text);
    dc.SetBkOpaque(opaque);
  }
  dc.SetFont(prev);
}

// ---- results ----

// What the searched points are: the plotted arrays and their generations (a new one after any
// write access to an array, platform::Block::Generation). Taken in place of a print of the
// points, which read them all at every paint.
namespace {

// Identity of the data without reading a point: the addresses change when an array is given other
// storage, the generations when one is written in place. All four members must agree for two
// prints to be equal.
struct DataPrint {
  const float* x = nullptr;
  const float* y = nullptr;
  std::uint64_t xGeneration = 0, yGeneration = 0;
  bool operator==(const DataPrint&) const = default;
};

// The document is taken as const on purpose. Fetching the data through a non-const array counts as
// a write and would raise the generation, and then no print would ever match the one from the
// paint before.
DataPrint PrintOf(const CEcDoc& d) {
  return {d.m_dataX.data(), d.m_dataY.data(), d.m_dataX.Generation(), d.m_dataY.Generation()};
}

}  // namespace

// One peak search: its range, the engine's settings it ran with, the print of the data and what
// it left.
struct CEcView::PeakSearchMemo {
  // A fresh memo is not valid and matches nothing until Take has filled it. The members down to
  // the print are the key of the search; those after it are its results.
  bool valid = false, derivative = false;
  std::int64_t start = 0, end = 0;
  std::int32_t ints[4] = {};
  float floats[8] = {};
  DataPrint print;
  // Results.
  std::int32_t peakCount = 0, peakNegative = 0, order = 0, filterPoints = 0;
  float sampleInterval = 0;
  std::int32_t peakStart[CDataProc::kPeakTableSize] = {}, peakEnd[CDataProc::kPeakTableSize] = {};
  float table[17][CDataProc::kPeakTableSize] = {};

  // The one place that defines which engine settings belong to the key and in which order. Both
  // the capture before a search and the comparison go through it. Any further setting that
  // influences a search has to be added here, with the array sizes 4 and 8 raised wherever they
  // appear, or an old result would be reused after that setting changed.
  static void Settings(const CDataProc& e, std::int32_t* i, float* f) {
    i[0] = e.m_cathodicPositive, i[1] = e.m_technique, i[2] = e.m_peakShape, i[3] = e.m_derivPeakPolarity;
    f[0] = e.m_peakWidth, f[1] = e.m_maxPeakWidth, f[2] = e.m_minPeakHeight, f[3] = e.m_sampleInterval;
    f[4] = e.m_sensitivity, f[5] = e.m_scanRate, f[6] = e.m_peakPolarity, f[7] = e.m_stepTime;
  }
  // The engine's tables of peaks, in one order for taking and putting back.
  template <class E, class F>
  static void Tables(E& e, F&& each) {
    using P = decltype(&e.m_peakX[0]);
    // Being a template over the engine type, this yields pointers to const for Take, which reads
    // the tables, and writable ones for Put. The position in the list is the row of the memo's
    // table, so the list and the table must both keep 17 entries.
    P const t[17] = {e.m_peakX,       e.m_peakHeight,   e.m_peakHalfX,    e.m_peakHalfWidth, e.m_peakArea,
                         e.m_baseLineX1,  e.m_baseLineY1,   e.m_baseLineX2,   e.m_baseLineY2,    e.m_heightLineX1,
                         e.m_heightLineY1, e.m_heightLineX2, e.m_heightLineY2, e.m_upperLineX1,  e.m_upperLineY1,
                         e.m_upperLineX2, e.m_upperLineY2};
    for (int k = 0; k < 17; ++k) each(k, t[k]);
  }
  bool Matches(const CDataProc& e, bool deriv, std::int64_t s, std::int64_t en, const DataPrint& p) const {
    std::int32_t i[4];
    float f[8];
    Settings(e, i, f);
    // The settings are compared byte by byte. That lets a value that is not a number match itself,
    // and makes 0 and -0 differ, which costs no more than one extra search.
    return valid && derivative == deriv && start == s && end == en && std::memcmp(i, ints, sizeof i) == 0 &&
           std::memcmp(f, floats, sizeof f) == 0 && print == p;
  }
  // After a search that ran with the settings i, f.
  void Take(const CDataProc& e, const std::int32_t* i, const float* f, bool deriv, std::int64_t s, std::int64_t en,
            const DataPrint& p) {
    // The settings are handed in as they were before the search instead of being read from the
    // engine now. The sample interval is both a setting and a stored result, and the key has to
    // hold its value from before.
    std::copy(i, i + 4, ints);
    std::copy(f, f + 8, floats);
    derivative = deriv, start = s, end = en;
    print = p;
    peakCount = e.m_peakCount, peakNegative = e.m_peakNegative, order = e.m_order, filterPoints = e.m_filterPoints;
    sampleInterval = e.m_sampleInterval;
    std::copy(std::begin(e.m_peakStartIndex), std::end(e.m_peakStartIndex), peakStart);
    std::copy(std::begin(e.m_peakEndIndex), std::end(e.m_peakEndIndex), peakEnd);
    Tables(e, [&](int k, const float* from) { std::copy(from, from + CDataProc::kPeakTableSize, table[k]); });
    // Set last, once key and results are complete.
    valid = true;
  }
  // Brings the engine into the state the search left, so that the marks and the text can read its
  // tables without knowing whether a search ran in this paint.
  void Put(CDataProc& e) const {
    e.m_peakCount = peakCount, e.m_peakNegative = peakNegative, e.m_order = order, e.m_filterPoints = filterPoints;
    // Also matters for the passes that follow: the sample interval is part of the next pass's key,
    // and that pass must see the same value as after a real search, or its memo would not match.
    e.m_sampleInterval = sampleInterval;
    std::copy(peakStart, peakStart + CDataProc::kPeakTableSize, e.m_peakStartIndex);
    std::copy(peakEnd, peakEnd + CDataProc::kPeakTableSize, e.m_peakEndIndex);
    Tables(e, [&](int k, float* to) { std::copy(table[k], table[k] + CDataProc::kPeakTableSize, to); });
  }
};

bool CEcView::Room(float lines) const {
  if (m_bMeasureAll) return true;
  return static_cast<float>(m_nLineHeight) * lines <= 9500.0f - static_cast<float>(m_nLineHeight) * m_fTextLine;
}

void CEcView::SetLineHeight(int height) {
  if (m_nLineHeight > 0 && height > 0 && height != m_nLineHeight)
    m_fTextLine = m_fTextLine * static_cast<float>(m_nLineHeight) / static_cast<float>(height);
  // A height of at least 1 keeps the rescaling above from dividing by zero on a later call.
  m_nLineHeight = std::max(1, height);
}

// Asks for room for a block of lines and, where the column is full, opens the next one. True means
// that the block can be written at the present m_nTextX and m_fTextLine, which may both have
// moved; on false the caller leaves the block out and counts it.
bool CEcView::ResultsRoom(DC& dc, float lines) {
  if (Room(lines)) return true;
  const std::int32_t widest = std::max(m_nResultsWidest, m_nResultsWidth);
  // With no width known from any result line there is nothing to judge a new column by, so none is
  // opened.
  return widest > 0 && NextColumn(dc, lines, widest);
}

// To be called once before the passes write. It remembers where the results begin and how far
// right the lines above them reach, the two values from which NextColumn decides how high up a
// further column may start.
void CEcView::BeginColumnFlow() {
  m_fResultsTop = m_fTextLine;
  m_nTextX = m_nColumnX, m_nResultsWidth = 0;
  m_nAboveRight = m_nColumnRight;
}

bool CEcView::NextColumn(DC& dc, float lines, int widest) {
  if (m_bMeasureAll) return true;
  // Beside the present column's widest line with a gap of about a character's width (beside what
  // is above the results where the present column has none); its lines keep the column's font, so
  // it is opened only where the widest of them fits whole.
  const int gap = std::abs(dc.TextExtent("    ").cx);
  // With a column at 100 whose widest line takes 2500 and a gap of 200, the next one starts at
  // 2800. If nothing has been written in the present column, it starts right of the header and
  // parameter lines instead.
  const std::int32_t x =
      m_nResultsWidth > 0 ? m_nTextX + m_nResultsWidth + gap : std::max(m_nTextX, m_nAboveRight + gap);
  // An unchanged x would reopen the same column without gaining room. A column whose widest line
  // would pass the right margin is refused as well, as its lines would have to shrink.
  if (x == m_nTextX || x + widest > 10000 - kColumnMargin) return false;
  const float keep = m_fTextLine;
  // From the top where every line above the results lies left of it, else below those lines.
  m_fTextLine = x >= m_nAboveRight + gap ? 0.0f : m_fResultsTop;
  if (!Room(lines)) {
    // A refused column must leave no trace: the line position is put back, and the x position and
    // widths have not been touched yet.
    m_fTextLine = keep;
    return false;
  }
  // The width count restarts, so a third column is placed by the lines of the second and not by
  // those of the first.
  m_nTextX = x, m_nResultsWidth = 0;
  m_nColumnRight = std::max(m_nColumnRight, x + widest);
  return true;
}

// Lends out one engine that is kept between paints and replaced only when it is too small. The
// size is held between 2 and the engine's maximum, so it can be smaller than the number of points
// asked for: callers check Ok() and limit what they hand over to Capacity().
CDataProc& CEcView::Engine(std::int64_t points) {
  const std::int32_t n = static_cast<std::int32_t>(std::clamp<std::int64_t>(points, 2, kDataProcMaxPoints));
  if (!m_engine || m_engine->Capacity() < n) {
    // The old engine is released before the new one is made, so that the two large buffers never
    // exist together.
    m_engine.reset();
    m_engine = std::make_unique<CDataProc>(n);
  }
  // Settings as a new engine has them; the caller sets what it uses.
  CDataProc& e = *m_engine;
  e.m_derivPoints = 7, e.m_derivOrder = 1, e.m_spectrumAxis = 0, e.m_spectrumLog = 0, e.m_spectrumPart = 0;
  // Without this, peaks of the previous use could be read as results of the new one.
  e.m_peakCount = 0;
  return e;
}

void CEcView::DrawResultsIfEnabled(DC& dc) {
  CEcDoc& d = *GetDocument();
  if (d.m_xyPlot || d.m_snapshot.m_procFourierSpectra) return;
  if (!m_bShowResult && !m_bShowBaseline) return;
  if (d.m_plotMode == CEcDoc::kPlotSingle) DrawResults(dc);
}

// Finds the short-circuit current where the potential passes zero, the open-circuit voltage where
// the plotted curve passes zero, and the largest power between the two. Works on the current plot
// and on the power plot; in the latter the measured current is taken from m_workY.
void CEcView::DrawSolarCellResults(DC& dc) {
  CEcDoc& d = *GetDocument();
  const auto& pl = d.m_plotted;
  const bool power = pl.channel == plotkind::kLsvPowerPlot;
  const std::int64_t len = static_cast<std::int64_t>(std::min(d.m_dataX.size(), d.m_dataY.size()));
  const float* X = std::as_const(d.m_dataX).data();
  const float* Y = std::as_const(d.m_dataY).data();
  const float* raw = d.m_workY.data();  // the measured current behind the power plot
  const std::int64_t rawLen = static_cast<std::int64_t>(d.m_workY.size());
  const std::int64_t s = std::clamp<std::int64_t>(d.m_plotRangeStart, 0, len);
  // The power plot reads the measured current at the same indexes, so the range may not run beyond
  // that array either.
  const std::int64_t en = std::clamp<std::int64_t>(d.m_plotRangeEnd, s, std::min(len, power ? rawLen : len));
  dc.SetTextColor(g_graphFonts[kResultsText.color].color);
  dc.SetTextAlign(platform::kAlignLeft | platform::kAlignTop);
  SetLineHeight(MeasureLineHeight(dc));
  // Counts touching zero as a crossing, so a sample lying exactly on zero is found from both of
  // its neighbours.
  auto crosses = [](float a, float b) { return (a <= 0 && b >= 0) || (a >= 0 && b <= 0); };
  float isc = 0, voc = 0;
  bool haveIsc = false, haveVoc = false;
  for (std::int64_t i = s; i + 1 < en; ++i) {
    // The value is that of the sample before the crossing, without interpolation. Since the loop
    // runs on, a later crossing replaces an earlier one.
    if (crosses(X[i], X[i + 1])) isc = std::fabs(power ? raw[i] : Y[i]), haveIsc = true;
    if (crosses(Y[i], Y[i + 1]) && X[i] > 0) voc = X[i], haveVoc = true;
  }
  float pmax = 0, imax = 0, emax = 0;
  if (haveIsc && haveVoc) {
    for (std::int64_t i = s; i + 1 < en; ++i) {
      // Only points from zero up to the open-circuit voltage count. Beyond them the product of
      // voltage and current can be larger, but it is not power the cell delivers. If either
      // crossing is missing, the three maximum figures stay zero.
      if (!(X[i] >= 0 && X[i] <= voc)) continue;
      const float pw = power ? std::fabs(Y[i]) : std::fabs(X[i] * Y[i]);
      if (pw > pmax) {
        pmax = pw, emax = X[i];
        // On the power plot the current is recovered by division: 0.002 W at 0.4 V gives 0.005 A.
        // At zero volts it is set to zero rather than divided.
        imax = power ? (X[i] != 0 ? std::fabs(Y[i] / X[i]) : 0.0f) : std::fabs(Y[i]);
      }
    }
  }
  auto fmt = [](const char* f, double v) { return platform::Format(f, v); };
  // With a current density plotted the power plot's current is still in A: divided by the area.
  const float iscShown = pl.density && power && pl.area != 0 ? isc / pl.area : isc;
  if (haveIsc) ResultLine(dc, fmt(pl.density ? "Jsc (A) = %.3e" : "Isc (A) = %.3e", iscShown));
  if (haveVoc) ResultLine(dc, fmt("Voc (V) = %.3f", voc));
  ResultLine(dc, fmt("Pwr Max i (A) = %.3e", imax));
  ResultLine(dc, fmt("Pwr Max E (V) = %.3f", emax));
  ResultLine(dc, fmt("Pwr Max (W) = %.3e", pmax));
  // The fill factor divides the largest power by the product of the two crossings: 0.002 W with
  // 0.5 V and 0.005 A gives 0.8. Both divisors are checked for zero first.
  if (haveIsc && haveVoc && voc != 0 && iscShown != 0) {
    ResultLine(dc, fmt("FF = PM/Voc/Isc = %.4f", pmax / voc / iscShown));
    if (pl.density) ResultLine(dc, platform::Format("Efficiency = %.4f%s", pmax * 1000.0, "%"));
  }
}

// One drawing of the peak and fit results: the plotted data, the engine and the pass under way.
struct CEcView::ResultsRun {
  // Holds references, so a run lives no longer than the DrawPassResults call that builds it. What
  // is const is settled for all passes; the members from pass on are rewritten for each.
  CEcDoc& d;
  CEcDoc::PlottedRecord& pl;
  const ExperimentParams& p;
  const ResultsRule& rule;
  CDataProc& e;
  const int tech, kind;
  const std::int64_t N, len;
  const float* X;
  const float* Y;
  const float pol;  // the initial scan polarity as 0 or 1
  // The peak shape at the start. Square-wave passes overwrite the shape in the plotted record, so
  // each pass begins again from this copy.
  const std::int32_t keepShape;
  const bool fitShown;      // a CV fit's constants stand in place of the peaks
  const bool fitMarksOff;   // no peak marks: a CV fit is shown or running
  const bool tp;            // the peaks lie on a time axis
  const bool polarisation;  // a linear sweep's polarisation resistance plot
  int pass = 0, seg = 0;
  std::int64_t s = 0, en = 0;                 // the range of this pass
  int count = 0, shape = 0;                   // the peaks found and their shape
  std::vector<std::pair<float, float>> fits;  // slope, intercept per step
  std::vector<float> cors;
};

namespace {

// The curves of a square-wave plot that are searched one after the other.
int SquareWaveCurves(int kind) {
  if (kind == plotkind::kSwvForwardReverse) return 2;
  if (kind == plotkind::kSwvForwardReverseDifference || kind == plotkind::kSwvForwardReverseSum) return 3;
  return 1;
}

}  // namespace

// Decides from the plotted data alone whether results make sense, before anything is drawn or the
// engine is touched. Derivatives, fewer than five points, reversed scans and techniques without a
// results family are turned away first, then the plot kinds that the technique's rule does not
// list.
bool CEcView::ResultsShown() {
  CEcDoc& d = *GetDocument();
  const auto& pl = d.m_plotted;
  const ExperimentParams& p = d.m_snapshot;
  const int tech = pl.technique;
  const ResultsRule& rule = Traits(tech).results;
  for (auto flag : {&ExperimentParams::m_procDerivative1, &ExperimentParams::m_procDerivative2,
                    &ExperimentParams::m_procDerivative3, &ExperimentParams::m_procDerivative4,
                    &ExperimentParams::m_procDerivative5})
    if (d.PlottedProcessing(flag)) return false;
  if (d.m_plotPointCount < 5 || d.ScanReversed()) return false;
  if (rule.family == Results::kNone) return false;
  // A sweep's voltage or QCM plots have no results.
  if ((tech == kTechCv || tech == kTechLsv) && (pl.voltageChannel || pl.qcm) && pl.channel >= 1) return false;
  if (!HasPlotKind(rule.plotKinds, pl.plotKind)) return false;
  // Interrogation: the substrate's step run and the probe's second run have none.
  if (tech == kTechSisecm && ((pl.plotKind == plotkind::kSisecmFirstRun && p.m_setupIndex2 == 1) ||
                              (pl.plotKind == plotkind::kSisecmSecondRun && d.m_channel == 1)))
    return false;
  return true;
}

// Goes back to the text column. The passes switch to the plot area for their marks, so this has to
// run again before each block of text; SetLineHeight keeps the position on the page when the font
// differs.
void CEcView::ResultsTextFrame(DC& dc) {
  SelectTextArea(dc);
  dc.SetTextColor(g_graphFonts[kResultsText.color].color);
  dc.SetTextAlign(platform::kAlignLeft | platform::kAlignTop);
  SetLineHeight(MeasureLineHeight(dc));
}

void CEcView::DrawResults(DC& dc) {
  if (!ResultsShown()) return;
  CEcDoc& d = *GetDocument();
  auto& pl = d.m_plotted;
  const ResultsRule& rule = Traits(pl.technique).results;
  const platform::Pen prevPen = dc.SetPen(platform::Pen{platform::PenStyle::Solid, 1, 0});
  const platform::Font prevFont = dc.SetFont(ScaledFont(kResultsText));
  // The results go on below the column's lines in their own font's lines.
  const platform::Mapping keepMapping = dc.GetMapping();
  ResultsTextFrame(dc);
  dc.SetMapping(keepMapping);
  // The passes move the plotted range and may change the peak shape in the document. Both are
  // saved here and put back after the switch, so that painting leaves the document's settings as
  // they were.
  const std::int32_t keepShape = pl.peakShape, keepStart = d.m_plotRangeStart, keepEnd = d.m_plotRangeEnd;
  switch (rule.family) {
    case Results::kNone: break;
    case Results::kCorrosion: DrawCorrosionResults(dc); break;
    case Results::kNoise: DrawNoiseResults(dc); break;
    case Results::kLinearSweep:
      // The solar cell's current plot or power plot.
      if ((pl.channel == plotkind::kLsvSolarPlot || pl.channel == plotkind::kLsvPowerPlot) && !pl.secondChannel) {
        // Only the first channel's current or power plot takes this way; other linear sweep plots
        // fall through to the peak search.
        DrawSolarCellResults(dc);
        break;
      }
      [[fallthrough]];
    case Results::kPeaks:
    case Results::kStepFits:
    case Results::kElectrolysis:
    case Results::kMottSchottky: DrawPassResults(dc); break;
  }
  pl.peakShape = keepShape;
  d.m_plotRangeStart = keepStart, d.m_plotRangeEnd = keepEnd;
  dc.SetPen(prevPen);
  dc.SetFont(prevFont);
}

// The corrosion figures of Analysis > Special Analysis.
void CEcView::DrawCorrosionResults(DC& dc) {
  CEcDoc& d = *GetDocument();
  if (!d.m_tafelResults) return;
  ResultsTextFrame(dc);
  m_fTextLine += 1.0f;
  static const char* const kTafel[9] = {"Cat Slp (1/V)=%.3f",   "Ano Slp (1/V)=%.3f",   "Cat Int (log i)=%.3f",
                                        "Ano Int (log i)=%.3f", "Lin Pol R (ohm)=%.0f", "Corr i (A)=%.3e",
                                        "Rate (mil/year)=%.3e", "Rate (Angs/min)=%.3e", "Rate (gram/hr)=%.3e"};
  // Figure i is printed with format i, so both tables must keep the same order. A value of exactly
  // zero counts as not determined and takes no line.
  for (int i = 0; i < 9; ++i)
    if (d.m_tafel[i] != 0.0f) ResultLine(dc, platform::Format(kTafel[i], d.m_tafel[i]));
}

// Mean and deviation of the noise signals over the points shown, and the noise resistance.
void CEcView::DrawNoiseResults(DC& dc) {
  CEcDoc& d = *GetDocument();
  const ExperimentParams& p = d.m_snapshot;
  const std::int64_t len = static_cast<std::int64_t>(std::min(d.m_dataX.size(), d.m_dataY.size()));
  ResultsTextFrame(dc);
  const std::int64_t n0 = std::min<std::int64_t>(d.m_pointCount, len);
  d.m_plotPointCount = static_cast<std::int32_t>(n0);
  std::int64_t a = 0, b = n0;
  // With a frozen x axis the limits are turned into indexes by the sample interval: 1.0 s to 5.0 s
  // at 0.1 s gives about 10 to 50. A window of fewer than three points, or one reaching outside
  // the data, is ignored and all points are used.
  if (d.m_xFreeze && p.m_si > 0) {
    a = static_cast<std::int64_t>(d.m_plotXMin / p.m_si);
    b = static_cast<std::int64_t>(d.m_plotXMax / p.m_si);
    if (b - a < 3 || a < 0 || b > n0) a = 0, b = n0;
  }
  const float* ry = d.m_workY.data();
  const std::int64_t rlen = static_cast<std::int64_t>(d.m_workY.size());
  // The work array holds the signals one after the other, so the second starts at offset n0. The
  // deviation divides by n - 1, which is why fewer than two points, or a block beyond the end of
  // the array, return zero for both figures.
  auto stats = [&](std::int64_t off, double& m, double& s) {
    const std::int64_t n = b - a;
    m = s = 0;
    if (n < 2 || off + b > rlen) return;
    for (std::int64_t i = a; i < b; ++i) m += ry[off + i];
    m /= static_cast<double>(n);
    for (std::int64_t i = a; i < b; ++i) s += (ry[off + i] - m) * (ry[off + i] - m);
    s = std::sqrt(s / static_cast<double>(n - 1));
  };
  auto fmt = [](const char* f, double v) { return platform::Format(f, v); };
  double m1, s1, m2 = 0, s2 = 0;
  stats(0, m1, s1);
  m_fTextLine += 1.0f;
  const int mode = d.m_plotted.noiseMode;
  // In this mode the first block is the potential itself. In the others the first block is the
  // current, and only the combined mode has a potential block behind it.
  if (mode == kNoisePotential) {
    ResultLine(dc, fmt("E mean (V) =%.3e", m1));
    ResultLine(dc, fmt("E Deviation (V) =%.3e", s1));
    return;
  }
  ResultLine(dc, fmt("i mean (A) =%.3e", m1));
  ResultLine(dc, fmt("i Deviation (A) =%.3e", s1));
  if (mode != kNoiseCurrentPotential) return;
  stats(n0, m2, s2);
  m_fTextLine += 1.0f;
  ResultLine(dc, fmt("E mean (V) =%.3e", m2));
  ResultLine(dc, fmt("E Deviation (V) =%.3e", s2));
  m_fTextLine += 1.0f;
  // Deviation of the potential over that of the current: 1e-4 V over 1e-9 A gives 1e5 ohm. A
  // current without any deviation prints 0 instead of dividing by zero.
  ResultLine(dc, fmt("SD Resistance (ohm) =%.3e", s1 != 0 ? s2 / s1 : 0.0));
}

// The peaks (or the fitted lines) of each pass: one pass, one per segment shown or one per
// square-wave curve.
void CEcView::DrawPassResults(DC& dc) {
  CEcDoc& d = *GetDocument();
  auto& pl = d.m_plotted;
  const ExperimentParams& p = d.m_snapshot;
  const int tech = pl.technique;
  const ResultsRule& rule = Traits(tech).results;
  const std::int64_t len = static_cast<std::int64_t>(std::min(d.m_dataX.size(), d.m_dataY.size()));
  CDataProc& e = Engine(len);
  if (!e.Ok()) return;
  // The engine reads the plotted data where they lie; its own arrays are not filled.
  // (Taken through the const arrays, the engine only reading them: a write access would count
  // as a change of the plotted data.)
  e.ViewData(const_cast<float*>(std::as_const(d.m_dataX).data()), const_cast<float*>(std::as_const(d.m_dataY).data()),
             static_cast<std::int32_t>(std::min<std::int64_t>(len, e.Capacity())));
  // The settings are complete before the first pass, because the memo compares them to decide
  // whether a search can be skipped. A pass may afterwards change only the polarity and the shape
  // through SetPassRange.
  e.m_cathodicPositive = g_cathodicPositive;
  e.m_technique = tech;
  e.m_peakShape = pl.peakShape;
  e.m_derivPeakPolarity = pl.peakPolarity;
  e.m_peakWidth = p.paramValue19;
  e.m_maxPeakWidth = p.paramValue20;
  e.m_minPeakHeight = p.paramValue21;
  e.m_sampleInterval = p.m_si;
  e.m_sensitivity = p.m_sensitivity;
  e.m_scanRate = p.m_scanRate;
  // Reduced to exactly 0 or 1, so that 1 - pol turns the direction round in SetPassRange.
  const float pol = p.m_initPolarity != 0.0f ? 1.0f : 0.0f;
  e.m_peakPolarity = pol;
  const bool fitShown = CvFitResultsShown();
  ResultsRun r{
      d,
      pl,
      p,
      rule,
      e,
      tech,
      pl.plotKind,
      d.m_plotPointCount,
      len,
      std::as_const(d.m_dataX).data(),
      std::as_const(d.m_dataY).data(),
      pol,
      pl.peakShape,
      fitShown,
      fitShown || (tech <= kTechLsv && d.m_cvFit && d.m_cvFit->m_fitRunning),
      rule.axis == PeakAxis::kTime || (rule.axis == PeakAxis::kTimeWithoutIncrement && p.m_incrE == 0.0f),
      rule.family == Results::kLinearSweep && pl.channel == plotkind::kLsvPolarisationPlot && !pl.secondChannel};
  r.seg = rule.passes == PeakPasses::kPerSegment ? pl.segFrom : 0;
  // Must come before the loop: the passes share one flow of columns, and a call per pass would
  // send the text back to the first column.
  BeginColumnFlow();
  for (r.pass = 0;; ++r.pass) {
    SetPassRange(r);
    // The range set for the pass can exceed the arrays. Clamping the end against the start also
    // turns a reversed range into an empty one.
    r.s = std::clamp<std::int64_t>(d.m_plotRangeStart, 0, len);
    r.en = std::clamp<std::int64_t>(d.m_plotRangeEnd, r.s, len);
    // A segment that begins past the recorded points (a run stopped or cut short, a count that
    // no data fill) has nothing to search: the passes end there, so that they follow the data.
    if (rule.passes == PeakPasses::kPerSegment && r.pass > 0 && r.s >= r.N) break;
    SearchPassPeaks(dc, r);
    // Marks on the plot.
    SelectPlotArea(dc);
    // Marks are drawn by inverting what lies beneath, which keeps them visible on the background
    // as well as where they cross the curve.
    dc.SetRop(platform::RasterOp::Not);
    r.fits.clear(), r.cors.clear();
    switch (rule.family) {
      case Results::kStepFits: DrawStepFitLines(dc, r); break;
      case Results::kMottSchottky: DrawMottSchottkyLine(dc, r); break;
      case Results::kElectrolysis: break;
      default:
        if (m_bShowBaseline) DrawPeakMarks(dc, r);
        break;
    }
    // Text.
    ResultsTextFrame(dc);
    if (r.fitShown) {
      // The fitted constants belong to the whole voltammogram, so they are written in the first
      // pass only, whatever the number of segments.
      if (m_bShowResult && r.pass == 0) {
        if (Room(3.5f)) DrawCvFitResults(dc);
        else ++m_nDropped;
      }
    } else if (m_bShowResult) {
      // Asks for the heading and the first peak together. A peak of five lines needs 6 lines in
      // one column; a pass without peaks asks for the least room of 3.5. Otherwise a heading could
      // be left alone at the foot of a column.
      if (ResultsRoom(dc, std::max(3.5f, 1.0f + FirstPeakRoom(r)))) WritePassResults(dc, r);
      else ++m_nDropped;
    }
    // Next pass.
    if (rule.passes == PeakPasses::kPerSegment) {
      if (r.seg >= pl.segTo) break;
      ++r.seg;
    } else if (rule.passes != PeakPasses::kPerSquareWaveCurve || r.pass + 1 >= SquareWaveCurves(r.kind)) {
      break;
    }
  }
  // Later text starts in the first column again, even if the results have run over into others.
  m_nTextX = m_nColumnX;
  // Ends the engine's view of the document's arrays. The engine outlives this paint while the
  // arrays may be moved or freed, so it must not keep pointers to them.
  e.OwnData();
  // The passes narrowed the document's range to one segment each; this returns it to the whole
  // span shown.
  if (rule.passes == PeakPasses::kPerSegment) d.SetSegmentRange(pl.segFrom, pl.segTo);
  // DrawStepFitLines had the plot data prepared for the fit's own plot kind; here they are
  // prepared again for the kind on display.
  if (rule.family == Results::kStepFits) d.PreparePlotData();
}

// The range of this pass and the direction of its peaks.
void CEcView::SetPassRange(ResultsRun& r) {
  CEcDoc& d = r.d;
  switch (r.rule.passes) {
    case PeakPasses::kPerSegment:
      d.SetFileSegmentRange(r.seg, r.seg);
      // Scan direction alternates from segment to segment. With pol = 1, segment 1 is searched
      // with polarity 1, segment 2 with 0, segment 3 with 1 again.
      r.e.m_peakPolarity = r.seg % 2 == 0 ? 1.0f - r.pol : r.pol;
      return;
    case PeakPasses::kPerSquareWaveCurve: {
      // Block by block; the reverse current's peaks point the other way, and beside the
      // difference or the sum the forward and reverse currents are waves.
      using namespace plotkind;
      // The curves lie one after the other in the same arrays, N points each: with N = 500, pass 1
      // covers 500 to 1000. Cutting both ends at the array length makes the range of a curve that
      // is not there empty.
      d.m_plotRangeStart = static_cast<std::int32_t>(std::min<std::int64_t>(r.pass * r.N, r.len));
      d.m_plotRangeEnd = static_cast<std::int32_t>(std::min<std::int64_t>((r.pass + 1) * r.N, r.len));
      int shape = r.keepShape;
      float dir = r.pol;
      if (r.kind == kSwvReverse) dir = 1 - r.pol;
      if (r.kind == kSwvForwardReverse) shape = 1, dir = r.pass == 1 ? 1 - r.pol : r.pol;
      // Pass 0 is the difference or sum curve and keeps the chosen shape; pass 1 is the forward
      // current and pass 2 the reverse, both searched as shape 1, the reverse with the direction
      // turned.
      if ((r.kind == kSwvForwardReverseDifference || r.kind == kSwvForwardReverseSum) && r.pass >= 1)
        shape = 1, dir = r.pass == 2 ? 1 - r.pol : r.pol;
      // The shape goes to two places: the engine searches by its own copy, while SearchPassPeaks
      // reads the plotted record to tell the marks and the text which shape to use.
      r.pl.peakShape = shape, r.e.m_peakShape = shape, r.e.m_peakPolarity = dir;
      return;
    }
    case PeakPasses::kOne: break;
  }
  switch (r.rule.direction) {
    case PeakDirection::kInitPolarity: break;
    case PeakDirection::kScanDirection: {
      const std::int32_t a = d.m_plotRangeStart, b = d.m_plotRangeEnd - 1;
      // Compares the potentials at both ends of the range: rising gives 1, falling 0. If the range
      // is too short or reaches outside the data, the polarity from the initial scan stays.
      if (b > a && a >= 0 && b < r.len) r.e.m_peakPolarity = r.X[a] < r.X[b] ? 1.0f : 0.0f;
      break;
    }
    case PeakDirection::kNegativeAbsolute:
      if (r.kind == plotkind::kAcAbsoluteCurrent) r.e.m_peakPolarity = 0;
      break;
    case PeakDirection::kNegative: r.e.m_peakPolarity = 0; break;
  }
}

// The engine's data and peaks of this pass: searched, or put back from the last paint's search
// of the same data with the same settings. The fit families search no peaks.
void CEcView::SearchPassPeaks(DC& dc, ResultsRun& r) {
  CDataProc& e = r.e;
  const bool fitFamily = r.rule.family == Results::kStepFits || r.rule.family == Results::kElectrolysis ||
                         r.rule.family == Results::kMottSchottky;
  // The first passes keep their search for the next paint; a data set of many short segments
  // searches the later ones again at each paint (together they cover the points once).
  constexpr size_t kMemoPasses = 64;
  const size_t pass = static_cast<size_t>(r.pass);
  PeakSearchMemo scratch;
  // Memos are created as passes need them. From pass 64 on the local scratch memo is used, which
  // is never valid when compared, so those passes always search.
  if (pass < kMemoPasses && m_peakMemos.size() <= pass) m_peakMemos.resize(pass + 1);
  if (pass < kMemoPasses && !m_peakMemos[pass]) m_peakMemos[pass] = std::make_shared<PeakSearchMemo>();
  PeakSearchMemo& memo = pass < kMemoPasses ? *m_peakMemos[pass] : scratch;
  const bool searches = !fitFamily && !r.polarisation;
  // The empty print is not compared with anything: without a search to remember, the test in the
  // next line stops before Matches.
  const DataPrint print = searches ? PrintOf(std::as_const(r.d)) : DataPrint{};
  const bool known = searches && memo.Matches(e, r.tp, r.s, r.en, print);
  if (r.polarisation) DrawPolarisationResistance(dc, r);
  if (known) {
    memo.Put(e);
  } else if (!fitFamily) {
    // Captured before the search starts, as Take needs the settings that the search began with.
    std::int32_t settings[4];
    float values[8];
    PeakSearchMemo::Settings(e, settings, values);
    if (r.tp) e.SearchDerivativePeaks(static_cast<std::int32_t>(r.s), static_cast<std::int32_t>(r.en));
    else e.SearchPeaks(static_cast<std::int32_t>(r.s), static_cast<std::int32_t>(r.en));
    // Dropped first, so that a search that is not kept, as on the polarisation plot, leaves no
    // older result looking valid.
    memo.valid = false;
    if (searches) memo.Take(e, settings, values, r.tp, r.s, r.en, print);
  } else {
    // The fits use the same engine, and peaks of an earlier use would otherwise be drawn and
    // listed beside the fitted line.
    e.m_peakCount = 0;
  }
  // Every later loop over the peak tables runs to this count, so it is held within their size
  // here, once.
  r.count = std::clamp(e.m_peakCount, 0, CDataProc::kPeakTableSize);
  r.shape = r.pl.peakShape;
}

// Linear sweep: the polarisation resistance of the whole curve, with its line and the
// zero-current potential.
void CEcView::DrawPolarisationResistance(DC& dc, ResultsRun& r) {
  const std::int64_t n = std::min(r.N, r.len);
  FitLine(r, 0, n);
  SelectPlotArea(dc);
  dc.SetRop(platform::RasterOp::Not);
  DrawFittedLine(dc, m_fXMin, m_fXMin, m_fXMax);
  SelectArea(dc, 0, m_cyDevice, m_cxDevice, m_cyDevice);
  dc.SetTextColor(g_graphFonts[kFontResults].color);
  dc.SetTextAlign(platform::kAlignLeft | platform::kAlignTop);
  m_nLineHeight = MeasureLineHeight(dc);
  // Looks for the first pair of points between which the current changes sign or touches zero and
  // reports the potential of the one nearer to zero: -2e-7 A at 0.10 V and 1e-7 A at 0.11 V give
  // 0.110.
  for (std::int64_t i = 0; i + 1 < n; ++i) {
    if ((r.Y[i] >= 0 && r.Y[i + 1] <= 0) || (r.Y[i] <= 0 && r.Y[i + 1] >= 0)) {
      ResultLine(
          dc, platform::Format("E (V, i=0) = %.3f ", std::fabs(r.Y[i]) <= std::fabs(r.Y[i + 1]) ? r.X[i] : r.X[i + 1]));
      break;
    }
  }
  const float slope = std::fabs(m_fResult[0]);
  // The slope is current over potential, so its inverse is the resistance: 2e-5 A/V gives 50000
  // ohm. A flat line gets the very large value 1e20 instead of a division by zero. The slope in
  // m_fResult[0] is overwritten, so the line must have been drawn before.
  m_fResult[0] = slope == 0.0f ? 1e20f : 1.0f / slope;
  ResultLine(dc, (r.d.m_densityOn ? "R = " + FormatValue(m_fResult[0]) + " ohm cm^2"
                                  : "Polar. R = " + FormatValue(m_fResult[0]) + " ohm"));
  ResultLine(dc, platform::Format("Cor = %.5f", std::fabs(m_fResult[2])));
  m_fTextLine += 1.5f;
}

// A line fitted through the plotted points [from, to): slope, intercept and correlation into
// m_fResult[0..2].
void CEcView::FitLine(ResultsRun& r, std::int64_t from, std::int64_t to) {
  CDataProc& e = r.e;
  e.LinearRegression(static_cast<std::int32_t>(from), static_cast<std::int32_t>(to));
  // The figures stay in the engine as well, where the step fits and the Mott-Schottky line read
  // them until the next regression.
  m_fResult[0] = e.m_slope, m_fResult[1] = e.m_intercept, m_fResult[2] = e.m_correlation;
}

// The line of m_fResult between the x values a and c (b lies between), within the plot box.
void CEcView::DrawFittedLine(DC& dc, float a, float b, float c) {
  const int keep = m_nMarkLines;
  // SetFitLineSegment works with m_nMarkLines, so the user's value is set aside for this one call
  // and put back directly after it.
  m_nMarkLines = 1;
  SetFitLineSegment(a, b, c);
  m_nMarkLines = keep;
  // An end with y = 0 counts as not placed, and then no line is drawn at all.
  if (m_ptLine2Start.y != 0 && m_ptLine2End.y != 0) DrawLine(dc, m_ptLine2End, m_ptLine2Start);
}

// Chronoamperometry and chronocoulometry: a line through each step of the Cottrell (Anson) plot
// from a fifth of the step on, drawn when that plot is shown.
void CEcView::DrawStepFitLines(DC& dc, ResultsRun& r) {
  CEcDoc& d = r.d;
  CDataProc& e = r.e;
  const std::int64_t m = r.pl.firstStepCount;
  const int steps = r.p.m_segments >= 1.1f ? 2 : 1;
  if (!d.m_batchPrinting) {
    // The plot data are prepared for the fit's plot kind while the kind on display is only
    // borrowed: it is put back at once, because the test further down and the final preparation in
    // DrawPassResults rely on it.
    const std::int32_t keepKind = d.m_graphType;
    d.m_graphType = plotkind::kStepCurrentInvSqrtTime;  // kChargeSqrtTime
    d.PreparePlotData();
    d.m_graphType = keepKind;
  }
  for (int st = 0; st < steps && m > 0; ++st) {
    // With 1000 points per step the first fit covers 200 to 1000 and the second 1200 to 2000. The
    // end is cut to the points present, so a run stopped early is fitted as far as it goes.
    const std::int64_t a = (2 * m) / 10 + st * m;
    const std::int64_t b = std::min(st == 0 ? m : 2 * m, std::min(r.N, r.len));
    FitLine(r, a, b);
    r.fits.push_back({e.m_slope, e.m_intercept});
    r.cors.push_back(e.m_correlation);
    // The fit's figures are collected in any case, but its line fits only the plot kind whose axes
    // it was computed in. It starts at x = 0, so that the intercept can be seen.
    if (d.m_graphType == plotkind::kStepCurrentInvSqrtTime && m_bShowBaseline && b > a && a >= 0)
      DrawFittedLine(dc, 0, r.X[a], r.X[b - 1]);
  }
}

// Impedance - potential: the Mott-Schottky line and where it meets zero (the flat-band potential).
void CEcView::DrawMottSchottkyLine(DC& dc, ResultsRun& r) {
  const CDataProc& e = r.e;
  const std::int64_t n = std::min(r.N, r.len);
  FitLine(r, 0, n);
  DrawFittedLine(dc, r.X[0], r.X[0], r.X[n - 1]);
  const float x0 = r.X[0], x1 = r.X[n - 1];
  const float y0 = e.m_slope * x0 + e.m_intercept, y1 = e.m_slope * x1 + e.m_intercept;
  // Finds where the line meets zero from its two end points: (0, 2) and (1, 4) give 0 - 2 * 1 / 2
  // = -1. The result replaces the intercept in m_fResult[1], which WritePassResults prints as Ufb.
  // A level line gives 0.
  m_fResult[1] = y1 != y0 ? x0 - y0 * (x1 - x0) / (y1 - y0) : 0.0f;
}

// Each peak's baseline and height (and a wave's upper line) on the plot.
void CEcView::DrawPeakMarks(DC& dc, ResultsRun& r) {
  const CDataProc& e = r.e;
  for (int k = 0; k < r.count; ++k) {
    // A height of exactly zero marks an entry without a peak. The text functions pass over the
    // same entries, so marks and figures stay in step.
    if (e.m_peakHeight[k] == 0.0f) continue;
    if ((r.shape == 0 || r.shape == 1) && !r.fitMarksOff) {
      StoreLine3Point(e.m_baseLineX1[k], e.m_baseLineY1[k], 0);
      StoreLine3Point(e.m_baseLineX2[k], e.m_baseLineY2[k], 1);
      // StoreLine3Point has a single pair of points to fill, so the baseline is copied away before
      // the height line takes its place. Each further line needs the same order of calls.
      m_ptLine1Start = m_ptLine3Start, m_ptLine1End = m_ptLine3End;
      StoreLine3Point(e.m_heightLineX1[k], e.m_heightLineY1[k], 0);
      StoreLine3Point(e.m_heightLineX2[k], e.m_heightLineY2[k], 1);
      // All ends must have been placed: a peak is marked completely or not at all, so no height
      // line stands without its baseline.
      if (m_ptLine1Start.y && m_ptLine1End.y && m_ptLine3Start.y && m_ptLine3End.y) {
        DrawLine(dc, m_ptLine1End, m_ptLine1Start);
        DrawLine(dc, m_ptLine3End, m_ptLine3Start);
      }
    } else if (r.shape == 2) {
      StoreLine3Point(e.m_baseLineX1[k], e.m_baseLineY1[k], 0);
      StoreLine3Point(e.m_baseLineX2[k], e.m_baseLineY2[k], 1);
      m_ptLine1Start = m_ptLine3Start, m_ptLine1End = m_ptLine3End;
      StoreLine3Point(e.m_upperLineX1[k], e.m_upperLineY1[k], 0);
      StoreLine3Point(e.m_upperLineX2[k], e.m_upperLineY2[k], 1);
      m_ptLine2Start = m_ptLine3Start, m_ptLine2End = m_ptLine3End;
      StoreLine3Point(e.m_heightLineX1[k], e.m_heightLineY1[k], 0);
      StoreLine3Point(e.m_heightLineX2[k], e.m_heightLineY2[k], 1);
      if (m_ptLine1Start.y && m_ptLine1End.y && m_ptLine2Start.y && m_ptLine2End.y && m_ptLine3Start.y &&
          m_ptLine3End.y) {
        DrawLine(dc, m_ptLine1End, m_ptLine1Start);
        DrawLine(dc, m_ptLine2End, m_ptLine2Start);
        DrawLine(dc, m_ptLine3End, m_ptLine3Start);
      }
    }
  }
}

// The text of one pass: its heading, then the figures of the technique's family.
void CEcView::WritePassResults(DC& dc, ResultsRun& r) {
  auto fmt = [](const char* f, double v) { return platform::Format(f, v); };
  if (r.rule.passes == PeakPasses::kPerSegment) {
    // A segment without a peak (an integrated curve has none) gets no heading of its own.
    if (FirstPeakRoom(r) > 0.0f) ResultLine(dc, platform::Format("Segment %d:", r.seg));
  } else if (r.rule.passes == PeakPasses::kPerSquareWaveCurve) {
    // Indexed by plot kind and then by pass, so the rows must follow the numbering of the
    // square-wave plot kinds. Entries not filled in are null and give no heading.
    static const char* const kHead[7][3] = {{"Difference:"},
                                            {"Sum:"},
                                            {"Forward:"},
                                            {"Reverse:"},
                                            {"Forward:", "Reverse:"},
                                            {"Difference:", "Forward:", "Reverse:"},
                                            {"Sum:", "Forward:", "Reverse:"}};
    if (r.kind >= 0 && r.kind <= plotkind::kSwvForwardReverseSum && r.pass < 3 && kHead[r.kind][r.pass])
      ResultLine(dc, kHead[r.kind][r.pass]);
  }
  switch (r.rule.family) {
    case Results::kStepFits:
      // One block per fitted step, in the order in which DrawStepFitLines collected them; nothing
      // is written if there was no fit.
      for (size_t st = 0; st < r.fits.size(); ++st) {
        ResultLine(dc, st == 0 ? "Forward:" : "Reverse:");
        ResultLine(dc, "Slp = " + FormatExp(r.fits[st].first, 3));
        ResultLine(dc, "Int = " + FormatExp(r.fits[st].second, 3));
        ResultLine(dc, fmt("Cor = %.5f", r.cors[st]));
        m_fTextLine += 1.5f;
      }
      break;
    case Results::kElectrolysis: {
      // The total charge, and the current at the end or the residual current.
      const float* ry = r.d.m_workY.data();
      const std::int64_t rl = static_cast<std::int64_t>(r.d.m_workY.size());
      const std::int64_t n0 = r.d.m_pointCount;
      // The work array holds the charge first and the current behind it, n0 values each. With 100
      // points the total charge is entry 99 and the last current entry 199; each is read only if
      // the array reaches that far.
      if (n0 >= 1 && n0 <= rl) ResultLine(dc, "Total Q = " + FormatExp(ry[n0 - 1], 4) + "C");
      // A hold time of practically zero means no preelectrolysis, and the current at the end is
      // shown; otherwise the stored residual current takes its place.
      if (r.p.m_holdTime < 1e-5f) {
        if (2 * n0 <= rl && n0 >= 1) ResultLine(dc, "End i = " + FormatExp(ry[2 * n0 - 1], 4) + "A");
      } else {
        ResultLine(dc, "Residue i = " + FormatExp(r.p.paramValue3, 4) + "A");
      }
      break;
    }
    case Results::kMottSchottky:
      ResultLine(dc, "Slp = " + FormatExp(m_fResult[0], 3));
      ResultLine(dc, fmt("Ufb = %.3f", m_fResult[1]));
      ResultLine(dc, fmt("Cor = %.5f", m_fResult[2]));
      m_fTextLine += 1.5f;
      break;
    default: WritePeaks(dc, r); break;
  }
}

// The lines that one peak's figures take, as the report options choose them.
float CEcView::PeakLines(const ResultsRun& r) const {
  // Has to count what WritePeaks writes: a new line there without its count here would let a peak
  // be started without enough room. The half-line gap after a peak is not counted.
  if (r.shape == 2) return static_cast<float>((g_reportPeakPotential ? 1 : 0) + (g_reportPeakCurrent ? 1 : 0));
  const bool areaShown =
      g_reportPeakArea && !(r.rule.units == PeakUnits::kAcQuantity && r.kind > plotkind::kAcPhaseSelective);
  // With every option on, a shape 0 peak on a potential axis takes 1 + 2 + 1 + 1 = 5 lines. On a
  // time axis the half-peak potential drops out and leaves 4, and shape 1 has no half-peak width.
  return static_cast<float>((g_reportPeakPotential ? 1 : 0) +
                            (g_reportHalfPeak ? (r.tp ? 0 : 1) + (r.shape == 0 ? 1 : 0) : 0) +
                            (g_reportPeakCurrent ? 1 : 0) + (areaShown ? 1 : 0));
}

// The room (in lines) a peak's figures ask for before they are written: a peak 3.5 lines at least, a
// wave 2.5.
float CEcView::PeakRoom(const ResultsRun& r) const { return r.shape == 2 ? 2.5f : std::max(3.5f, PeakLines(r)); }

// The room of a pass's first peak: a heading is begun only where its first peak follows it, in the
// same column.
float CEcView::FirstPeakRoom(const ResultsRun& r) const {
  const bool peaks = r.rule.family != Results::kStepFits && r.rule.family != Results::kElectrolysis &&
                     r.rule.family != Results::kMottSchottky && (r.shape == 0 || r.shape == 1 || r.shape == 2);
  // One peak with a height is enough, as every peak of a pass asks for the same room. Zero tells
  // the caller that there is none, and with it that a segment gets no heading.
  for (int k = 0; peaks && k < r.count; ++k)
    if (r.e.m_peakHeight[k] != 0.0f) return PeakRoom(r);
  return 0.0f;
}

// The figures of each peak found, as the report options choose them.
void CEcView::WritePeaks(DC& dc, ResultsRun& r) {
  using namespace plotkind;
  const CDataProc& e = r.e;
  const ResultsRule& rule = r.rule;
  const int kind = r.kind;
  const bool tp = r.tp;
  auto fmt = [](const char* f, double v) { return platform::Format(f, v); };
  // The A.C. plots of phase, capacitance and resistance have a height but no area.
  const bool areaShown = g_reportPeakArea && !(rule.units == PeakUnits::kAcQuantity && kind > kAcPhaseSelective);
  for (int k = 0; k < r.count; ++k) {
    if (r.shape == 0 || r.shape == 1) {
      // The figures are stored before the test for an empty entry, so after the loop m_fResult
      // holds those of the last entry visited, written or not.
      m_fResult[3] = e.m_peakX[k], m_fResult[4] = e.m_peakHalfX[k], m_fResult[5] = e.m_peakHalfWidth[k];
      m_fResult[6] = e.m_peakHeight[k], m_fResult[7] = e.m_peakArea[k];
      if (e.m_peakHeight[k] == 0.0f) continue;
      // A peak's figures are written whole or not at all: none is cut at the bottom.
      if (!ResultsRoom(dc, PeakRoom(r))) {
        ++m_nDropped;
        // Ends the list instead of trying the next peak, which would need just as much room. The
        // rest of the pass counts as one dropped item.
        break;
      }
      if (g_reportPeakPotential) ResultLine(dc, tp ? fmt("tp = %.2fs", e.m_peakX[k]) : fmt("Ep = %.3fV", e.m_peakX[k]));
      if (g_reportHalfPeak) {
        if (!tp) ResultLine(dc, fmt("Eh = %.3fV", e.m_peakHalfX[k]));
        if (r.shape == 0) ResultLine(dc, fmt(tp ? "Hpw = %.3fs" : "Hpw = %.3fV", e.m_peakHalfWidth[k]));
      }
      if (g_reportPeakCurrent) {
        const std::string h = FormatExp(e.m_peakHeight[k], 3);
        // The height's unit follows the technique: s/V for stripping by time, A for currents, and
        // a labelled change of phase, capacitance or resistance for the other A.C. plots.
        if (rule.units == PeakUnits::kStrippingTime) ResultLine(dc, "ip = " + h + "s/V");
        else if (rule.units != PeakUnits::kAcQuantity || kind <= kAcPhaseSelective) ResultLine(dc, "ip = " + h + "A");
        else if (kind == kAcPhase) ResultLine(dc, "Delta Phase=" + h + " Degree  ");
        else if (kind == kAcCapacitance) ResultLine(dc, "Delta Cap=" + h + "F  ");
        else if (kind == kAcResistance) ResultLine(dc, "Delta R=" + h + " Ohm  ");
      }
      if (areaShown) {
        float area = e.m_peakArea[k];
        std::string unit = "VA";
        if (rule.units == PeakUnits::kSweepCharge || (rule.axis == PeakAxis::kTimeWithoutIncrement && tp)) {
          // An area under current against potential is in volt-amperes; divided by the scan rate
          // it becomes charge: 2e-6 VA at 0.1 V/s is 2e-5 C. On a true time axis the area is
          // already a charge and takes the unit without a division.
          area = r.p.m_scanRate != 0.0f ? area / r.p.m_scanRate : area;
          unit = "C";
        } else if (tp) {
          unit = "C";
        } else if (rule.units == PeakUnits::kStrippingTime) {
          unit = "s";
        }
        ResultLine(dc, (r.shape == 0 ? "Ap = " : "Ah = ") + FormatExp(area, 3) + unit);
      }
      if (g_reportPeakPotential || g_reportPeakCurrent || g_reportPeakArea) m_fTextLine += 0.5f;
    } else if (r.shape == 2) {
      m_fResult[3] = e.m_peakX[k], m_fResult[6] = e.m_peakHeight[k];
      if (e.m_peakHeight[k] == 0.0f) continue;
      if (!ResultsRoom(dc, PeakRoom(r))) {
        ++m_nDropped;
        break;
      }
      if (g_reportPeakPotential) ResultLine(dc, fmt("Ew = %.3fV", e.m_peakX[k]));
      if (g_reportPeakCurrent) ResultLine(dc, "iw = " + FormatExp(e.m_peakHeight[k], 3) + "A");
      if (g_reportPeakPotential || g_reportPeakCurrent) m_fTextLine += 0.5f;
    }
  }
}

void CEcView::DrawSpecialPlotFit(DC& dc) {
  CEcDoc& d = *GetDocument();
  const platform::Pen prevPen = dc.SetPen(platform::Pen{platform::PenStyle::Solid, 1, 0});
  const platform::Font prevFont = dc.SetFont(ScaledFont(kResultsText));
  // The standard-addition plot brings its line ready made from the analysis; the other special
  // plots are fitted here over the points shown.
  if (d.m_stdAddPlot) {
    m_fResult[0] = g_stdAddResultA, m_fResult[1] = g_stdAddResultB, m_fResult[2] = g_stdAddResultC;
  } else {
    const std::int64_t n = std::clamp<std::int64_t>(d.m_plotPointCount, 0,
                                                    static_cast<std::int64_t>(std::min(d.m_dataX.size(), d.m_dataY.size())));
    // Uses an engine of its own with copied points, so the shared engine and its state are left
    // alone. At least two points are asked for, even for an empty plot.
    CDataProc e(static_cast<std::int32_t>(std::max<std::int64_t>(n, 2)));
    if (e.Ok()) {
      // Read through const access, since a plain access would count as a change of the data and
      // make the kept peak searches useless.
      for (std::int64_t i = 0; i < n; ++i) e.m_x[i] = std::as_const(d.m_dataX)[i], e.m_y[i] = std::as_const(d.m_dataY)[i];
      e.LinearRegression(0, static_cast<std::int32_t>(n));
    }
    m_fResult[0] = e.m_slope, m_fResult[1] = e.m_intercept, m_fResult[2] = e.m_correlation;
  }
  const int keep = m_nMarkLines;
  m_nMarkLines = 1;
  SetFitLineSegment(m_fXMin, m_fXMin, m_fXMax);
  // Drawn in black, not inverted: nothing erases it before the next paint, and an inverted line
  // would turn cyan where it crosses the red points (and white on paper).
  dc.SetRop(platform::RasterOp::CopyPen);
  if (m_ptLine2Start.y != 0 && m_ptLine2End.y != 0) DrawLine(dc, m_ptLine2End, m_ptLine2Start);
  m_nMarkLines = keep;
  SelectArea(dc, m_xPlotOrg, m_yPlotOrg, m_cxDevice, m_cyDevice);
  dc.SetTextColor(g_graphFonts[kFontResults].color);
  dc.SetTextAlign(platform::kAlignLeft | platform::kAlignTop);
  m_nLineHeight = MeasureLineHeight(dc);
  // This plot reports the polarisation figures, worked out as in DrawPolarisationResistance; the
  // calibration and standard-addition plots report slope and correlation below.
  if (d.m_specialPlot) {
    const std::int64_t n = std::min<std::int64_t>(d.m_plotPointCount, static_cast<std::int64_t>(d.m_dataY.size()));
    for (std::int64_t i = 0; i + 1 < n; ++i) {
      const float a = std::as_const(d.m_dataY)[i], b = std::as_const(d.m_dataY)[i + 1];
      if ((a >= 0 && b <= 0) || (a <= 0 && b >= 0)) {
        ResultLine(dc, platform::Format("E (V, i=0) = %.3f ", std::fabs(a) <= std::fabs(b) ? std::as_const(d.m_dataX)[i] : std::as_const(d.m_dataX)[i + 1]));
        break;
      }
    }
    const float slope = std::fabs(m_fResult[0]);
    const float r = slope == 0.0f ? 1e20f : 1.0f / slope;
    ResultLine(dc, d.m_densityOn ? "R = " + FormatValue(r) + " ohm cm^2" : "Polar. R = " + FormatValue(r) + " ohm");
    ResultLine(dc, platform::Format("Cor = %.5f", std::fabs(m_fResult[2])));
    m_fTextLine += 1.5f;
  } else {
    ResultLine(dc, "Slp = " + FormatValue(m_fResult[0]));
    if (!d.m_stdAddPlot) ResultLine(dc, "Int = " + FormatValue(m_fResult[1]));
    ResultLine(dc, platform::Format("Cor = %.5f", m_fResult[2]));
    m_fTextLine += 1.5f;
    if ((d.m_calibPlot && g_calibResult != 0.0f) || d.m_stdAddPlot) {
      ResultLine(dc, "Conc. = " + FormatValue(g_calibResult));
      m_fTextLine += 1.5f;
    }
  }
  dc.SetPen(prevPen);
  dc.SetFont(prevFont);
}
