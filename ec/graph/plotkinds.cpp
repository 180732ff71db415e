/*
 * Turns a technique and its recorded signals into the texts of a plot list, and translates between
 * a position in the general list and a plot kind. Every list is built anew and returned by value,
 * and the shared lists are constant, so calls leave nothing behind and may come in any order.
 * Position carries meaning: a text inserted in the middle renumbers those after it, which is why
 * optional signals add theirs at the end. The two translation functions share one test and depend
 * on the five-entry base list that chronopotentiometry and charge-discharge start from.
 */
#include "graph/plotkinds.h"
#include "base/techname.h"

using List = std::vector<std::string>;

namespace {
// The first list is taken by value, so appending to it leaves a shared constant passed by the
// caller unchanged.
List Join(List a, const List& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
const List kChannels = {"Current 1", "Current 2", "Current 1 & 2"};
// Five entries fill positions 0 to 4, so whatever a caller appends starts at position 5, the first
// one PositionToPlotKind moves. Changing the length here means changing both translation
// functions.
const List kCpBase = {"Potential - time", "dE/dt - time", "dt/dE - potential", "Potential - capacity",
                      "Potential - capacity_zero"};
// Same first three texts as kCpBase, but additions to this list start at position 3 instead of 5.
const List kPotentialTime = {"Potential - time", "dE/dt - time", "dt/dE - potential"};

// Takes the first count names in table order. The count is not checked against the table, so it
// must not exceed 17; a count of 7 ends at "log (Z\" & Z')".
List ImpedanceVs(const char* against, int count) {
  static const char* kNames[17] = {"log Z", "phase", "Z", "Z'", "Z\"", "Z\" & Z'", "log (Z\" & Z')", "log Y", "Y",
                                   "Y'", "Y\"", "Y\" & Y'", "log (Y\" & Y')", "Rs", "Cs", "Rp", "Cp"};
  List l;
  for (int i = 0; i < count; ++i) l.push_back(std::string(kNames[i]) + "  -  " + against);
  return l;
}
}  // namespace

List SweepPlotList(bool linearSweep, const PlotListSignals& s) {
  if (linearSweep) return {"Current - E", "Linear Pol Res", "Solar Plot", "Power - E"};
  List l;
  // The plain channel list appears only when neither extra signal was recorded.
  if (!s.voltageChannel && !s.qcm) l = kChannels;
  if (s.voltageChannel) l = Join(l, {"Current - E", "Voltage - E", "Current & Voltage - E"});
  // Not an alternative to the voltage branch: with both signals the lists are chained, "Current -
  // E" stands at positions 0 and 3, and "Charge - E" moves from 1 to 4.
  if (s.qcm) {
    l = Join(l, {"Current - E", "Charge - E", "Freq - E", "Mass - E", "Current & Freq - E", "Charge & Freq - E",
                 "Current & Mass - E", "Charge & Mass - E"});
    if (s.qcmResistance) l = Join(l, {"Res - E", "Freq & Res - E"});
  }
  return l;
}

List TafelPlotList() { return {"Log i - E", "E - log i", "i - E"}; }

List AcPlotList(int technique, bool qcm) {
  List l = {"Absolute Current", "Phase Selective", "Phase -  E"};
  // Returns before the QCM test, so this technique gets three entries whatever the qcm argument
  // says.
  if (technique == kTechShacv) return l;
  l = Join(l, {"Capacitance", "Resistance"});
  if (qcm) l = Join(l, {"QCM Freq", "QCM Resistance", "Abs i and QCM F"});
  return l;
}

// Within a technique the first matching signal decides and later ones are ignored, so the order of
// the tests is a priority.
List GeneralPlotList(const PlotListSignals& s) {
  switch (s.technique) {
    case kTechCa: {
      // Voltage outranks QCM, and QCM outranks the second channel, as in the kTechIt case below.
      if (s.voltageChannel)
        return {"Current - time", "Current - 1/sqrt(time)", "Voltage - time", "Current & Voltage - time"};
      if (s.qcm) {
        List l = {"Current - time", "Current - 1/sqrt(time)", "Freq - time", "Mass - time", "Current & Freq - Time",
                  "Current & Mass - Time"};
        if (s.qcmResistance) l = Join(l, {"Res - time", "Freq & Res - time"});
        return l;
      }
      if (s.secondChannel) return kChannels;
      return {"Current - time", "Current - 1/sqrt(time)"};
    }
    case kTechCc: return {"Charge - time", "Charge - sqrt(time)"};
    case kTechDpv:
    case kTechNpv:
    case kTechTpa:
    case kTechDnpv:
    case kTechPac:
    case kTechStep: return kChannels;
    case kTechSwv:
      if (s.secondChannel) return kChannels;
      return {"Difference", "Summation", "Forward", "Reverse", "Forward & Reverse", "For, Rev & Diff", "For, Rev & Sum"};
    case kTechIt: {
      if (s.voltageChannel) return {"Current - time", "Voltage - time", "Current & Voltage - time"};
      if (s.qcm) {
        List l = {"Current - time", "Charge - time", "Freq - time", "Mass - time", "Current & Freq - time",
                  "Charge & Freq - time", "Current & Mass - time", "Charge & Mass - time"};
        if (s.qcmResistance) l = Join(l, {"Res - time", "Freq & Res - time"});
        return l;
      }
      if (s.secondChannel) return kChannels;
      return {"Current - time", "Charge - time"};
    }
    case kTechBe: return {"Charge - time", "Current - time", "log(current) - time"};
    case kTechImp:
      return {"Nyquist:   Z\"  -  Z'", "Bode: log Z & Phase  -  log freq", "log Z  -  log freq", "phase  -  log freq",
              "Interactive 3D Plot - log freq", "log Z\" & Z'  -  log freq", "log Y  -  log freq",
              "Admittance:   Y\"  -  Y'", "Warburg:   Z\" & Z'  -  1 / sqrt (w)", "Z'  -  w Z\"", "Z'  -  Z\" / w",
              "cot (phase)  -  sqrt (w)", "1 / wZ\"  -  1 / wZ'", "Y\" / w  -  Y' / w"};
    case kTechCp: {
      // Here the second channel comes first, unlike in the kTechCa case. This branch and the next
      // each add two entries at positions 5 and 6, which PlotKindShifted maps to kinds 9 and 10;
      // the auxiliary current and QCM branches below keep position and kind equal.
      if (s.secondChannel) return Join(kCpBase, {"Current - time", "Potential & Currnt - time"});
      if (s.voltageChannel) return Join(kCpBase, {"Voltage - time", "Potential & Voltage - time"});
      if (s.auxCurrent) return Join(kCpBase, {"Current - time"});
      if (s.qcm) {
        List l = Join(kCpBase, {"Freq - time", "Mass - time", "Potential & Freq - time", "Potential & Mass - time"});
        if (s.qcmResistance) l = Join(l, {"Res - time", "Freq & Res - time"});
        return l;
      }
      return kCpBase;
    }
    case kTechPsa: return kPotentialTime;
    case kTechImpt: return ImpedanceVs("t", 17);
    case kTechDpa:
      if (s.secondChannel) return kChannels;
      return {"Difference", "Forward", "Reverse", "Forward & Reverse"};
    case kTechDdpa:
      return {"Difference 1", "Difference 2", "Difference 1 & 2", "Forward 1", "Reverse 1", "Forward and Reverse 1",
              "Forward 2", "Reverse 2", "Forward and Reverse 2", "Forward and Reverse 1 & 2"};
    case kTechCpcr: return Join(kPotentialTime, {"Potential - Current", "Power - Current"});
    case kTechPsc:
      // The scan mode is tested before the second channel, so modes 3 and 4 keep their own lists
      // even when a second channel was recorded.
      if (s.scanMode == 3) return ImpedanceVs("dist", 7);
      if (s.scanMode == 4) return {"Height - dist", "Current  -  dist"};
      if (s.secondChannel) return kChannels;
      return {};
    case kTechOcpt: {
      if (s.qcm) {
        List l = Join(kPotentialTime, {"Freq - time", "Mass - time", "Potential & Freq - time", "Potential & Mass - time"});
        if (s.qcmResistance) l = Join(l, {"Res - time", "Freq & Res - time"});
        return l;
      }
      return kPotentialTime;
    }
    case kTechSsf:
      if (s.secondChannel) return kChannels;
      // Segment n stands at position n - 1, and the three combined entries follow at 12, 13 and
      // 14.
      return {"Segment 1:  Sweep",  "Segment 2:  Step",   "Segment 3:  Sweep", "Segment 4:  Step",
              "Segment 5:  Sweep",  "Segment 6:  Step",   "Segment 7:  Sweep", "Segment 8:  Step",
              "Segment 9:  Sweep",  "Segment 10: Step",   "Segment 11: Sweep", "Segment 12: Step",
              "All Sweep Segments", "All Step Segments", "All Segments"};
    case kTechImpe: {
      // The 17 common entries come first, so the two Mott-Schottky plots take positions 17 and 18.
      List l = ImpedanceVs("E", 17);
      l.push_back("1/(Cs*Cs)  -  E     Mott-Schottky");
      l.push_back("1/(Cp*Cp)  -  E     Mott-Schottky");
      return l;
    }
    case kTechQcm: {
      List l = {"Freq  -  time", "Mass  -  time"};
      if (s.qcmResistance) l = Join(l, {"Res - time", "Freq & Res - time"});
      return l;
    }
    case kTechSstep: return {"Current 1", "Current 2", "Current 3", "All Current"};
    case kTechIstep: return Join(kPotentialTime, {"Potential - Time"});
    case kTechEcn:
      if (s.noiseMode == 0) return {"Current - time", "Current Spectrum"};
      if (s.noiseMode == 1) return {"Potential - time", "Potential Spectrum"};
      return {"Current - time", "Potential - time", "Current & Voltage - time", "Current Spectrum",
              "Potential Spectrum", "Impedance Spectrum"};
    case kTechSisecm: return {"First Run", "Second Run"};
    case kTechLvdt: return {"Distance", "Voltage"};
    case kTechFtacv:
      return {"Original",         "ACV",          "DCV",          "1st Harmonic",     "1st Harmonic ACV",
              "2nd Harmonic",     "2nd Harmonic ACV", "3rd Harmonic", "3rd Harmonic ACV", "4th Harmonic",
              "4th Harmonic ACV", "5th Harmonic", "5th Harmonic ACV", "6th Harmonic",   "6th Harmonic ACV",
              "Spectrum"};
    case kTechZccc: return {"Current", "Distance"};
    case kTechIchrg:
      // The extra entry depends on the point count, while the shift depends on the channel flags:
      // position 5 means kind 9 with a voltage or second channel, and kind 5 without.
      if (s.pointCount2 >= 2) return Join(kCpBase, {"Current - time"});
      return kCpBase;
    default: return {};
  }
}

// Independent of the second channel, which changes only the general list of this technique.
List SecondPlotList(const PlotListSignals& s) {
  if (s.technique == kTechSsf && s.voltageChannel) return {"Current", "voltage"};
  return {};
}

List SecmPlotList() {
  return {"Color Scale Plot",
          "Interactive 3D Graphics",
          "3D Surface Plot - Front View",
          "3D Surface Plot - Rear View",
          "3D Surface Plot - Left View",
          "3D Surface Plot - Right View",
          "3D Surface Plot - Top View",
          "3D Surface Plot - Bottom View"};
}

List SecmDataList(int scanMode, bool secondChannel) {
  // The explicit List gives both branches of the conditional one type; a bare braced list is not
  // allowed there.
  if (scanMode >= 0 && scanMode <= 2) return secondChannel ? kChannels : List{"Current 1"};
  if (scanMode == 3) return {"log Z", "phase", "Z", "Z'", "Z\""};
  return {};
}

bool PlotKindShifted(const PlotListSignals& s) {
  return (s.technique == kTechCp || s.technique == kTechIchrg) && (s.voltageChannel || s.secondChannel);
}

// Inverse of PositionToPlotKind for the kinds it yields: when shifted, kind 9 gives 5 and kind 10
// gives 6, while 0 to 4 pass unchanged.
int PlotKindToPosition(const PlotListSignals& s, int kind) {
  return (PlotKindShifted(s) && kind > 4) ? kind - 4 : kind;
}

int PositionToPlotKind(const PlotListSignals& s, int position) {
  // Only 5 and 6 move, to 9 and 10; other positions, including a negative one for no selection,
  // are returned as they are.
  if (PlotKindShifted(s) && (position == 5 || position == 6)) return position + 4;
  return position;
}
