// The plot-kind names stand for the entries of the Graph Options Data lists: each name, looked up
// in the list its technique shows with the signals given, is the entry the name says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/plotkind.h"
#include "base/techname.h"
#include "graph/plotkinds.h"

namespace {

using namespace plotkind;

// The settings besides the technique that decide which entries a plot list shows. All default to
// zero, so a table row names only what it switches on, as in {.scanMode = 4}, and a new member
// here leaves the existing rows valid.
struct Signals {
  int second = 0, voltage = 0, aux = 0, qcm = 0, scanMode = 0, noiseMode = 0, pointCount2 = 0;
};
// Shorthands for the common rows, each with at most one signal on. A mixture of signals would need
// its own initialiser in the row.
constexpr Signals kPlain{}, kTwo{.second = 1}, kVolt{.voltage = 1}, kAux{.aux = 1}, kQcm{.qcm = 1};

// One row of the table: the plot-kind name under test, the technique and signals it is looked up
// with, and the exact text the list must show for it. The members are filled by position, so their
// order is part of the table's format.
struct NameCase {
  int technique;
  Signals signals;
  int kind;
  const char* entry;
};

// The entry a plot kind (a channel choice for the sweeps) selects, or "" when it has none.
std::string EntryOf(const NameCase& c) {
  // The table's short signal set is spread over the structure the list builders take. Members not
  // assigned here keep the defaults of PlotListSignals.
  PlotListSignals s;
  s.technique = c.technique;
  s.secondChannel = c.signals.second, s.voltageChannel = c.signals.voltage, s.auxCurrent = c.signals.aux;
  // One switch drives both QCM members, so the kQcm rows see the resistance entries, such as "Res
  // - E" and "Freq & Res - time", together with the frequency and mass ones.
  s.qcm = s.qcmResistance = c.signals.qcm;
  s.scanMode = c.signals.scanMode, s.noiseMode = c.signals.noiseMode, s.pointCount2 = c.signals.pointCount2;
  std::vector<std::string> list;
  // For the sweeps, Tafel and the two AC techniques the kind is itself the index into the list.
  // Only the general branch replaces this value.
  int position = c.kind;
  // This test relies on the numbering of the techniques: everything up to kTechScv counts as a
  // sweep. A technique numbered below that limit would be looked up in the sweep list, whatever it
  // is.
  if (c.technique <= kTechScv) {
    // The first argument is true only for LSV with no second, voltage or QCM signal. The plain LSV
    // rows take that path and find "Solar Plot" and "Power - E"; a CV row passes false and gets
    // its entries from the signals in s.
    list = SweepPlotList(c.technique == kTechLsv && !c.signals.second && !c.signals.voltage && !c.signals.qcm, s);
  } else if (c.technique == kTechTafel) {
    list = TafelPlotList();
  } else if (c.technique == kTechAcv || c.technique == kTechShacv) {
    // Both AC techniques share one builder, which takes the technique and the QCM switch directly
    // and not the signal structure. The other signals of a row therefore have no effect here.
    list = AcPlotList(c.technique, c.signals.qcm);
  } else {
    list = GeneralPlotList(s);
    // In the general lists the kind is not used as an index. It is translated with the same
    // signals that built the list, because the entries shown depend on them; using different
    // signals for the two calls could pick a neighbouring entry.
    position = PlotKindToPosition(s, c.kind);
  }
  // The range is checked on the signed value before the cast, since a negative position would turn
  // into a huge index. A kind without an entry gives an empty string, which the table reports as a
  // mismatch and not as a crash. The result is a copy, so it outlives the local list.
  return position >= 0 && position < static_cast<int>(list.size()) ? list[static_cast<size_t>(position)] : "";
}

// Ties the constants to the lists in both directions: renumbering a kind, inserting an entry in
// the middle of a list or rewording one makes the row fail.
TEST(PlotKindNames, EachNameIsItsListEntry) {
  // Texts are compared character by character, including the double blanks in entries such as
  // "Phase -  E". Some names appear under several techniques or signals because the entry changes
  // with them: kChargePlot is "Charge - E" for CV with the QCM but "Charge - time" for i-t, and
  // kPotentialSecondSignal is "Voltage - time" with the voltage signal but "Current - time" with
  // the second channel. A new plot kind needs a row for each list in which its text differs.
  const NameCase cases[] = {
      {kTechCv, kTwo, kChannel1, "Current 1"},
      {kTechCv, kTwo, kChannel2, "Current 2"},
      {kTechCv, kTwo, kChannelsBoth, "Current 1 & 2"},
      {kTechLsv, kPlain, kLsvCurrentPlot, "Current - E"},
      {kTechLsv, kPlain, kLsvPolarisationPlot, "Linear Pol Res"},
      {kTechLsv, kPlain, kLsvSolarPlot, "Solar Plot"},
      {kTechLsv, kPlain, kLsvPowerPlot, "Power - E"},
      {kTechCv, kVolt, kCurrentPlot, "Current - E"},
      {kTechCv, kVolt, kVoltagePlot, "Voltage - E"},
      {kTechCv, kVolt, kCurrentVoltagePlot, "Current & Voltage - E"},
      {kTechCv, kQcm, kChargePlot, "Charge - E"},
      {kTechCv, kQcm, kFreqPlot, "Freq - E"},
      {kTechCv, kQcm, kMassPlot, "Mass - E"},
      {kTechCv, kQcm, kCurrentFreqPlot, "Current & Freq - E"},
      {kTechCv, kQcm, kChargeFreqPlot, "Charge & Freq - E"},
      {kTechCv, kQcm, kCurrentMassPlot, "Current & Mass - E"},
      {kTechCv, kQcm, kChargeMassPlot, "Charge & Mass - E"},
      {kTechCv, kQcm, kResistancePlot, "Res - E"},
      {kTechCv, kQcm, kFreqResistancePlot, "Freq & Res - E"},
      {kTechTafel, kPlain, kTafelLogCurrent, "Log i - E"},
      {kTechTafel, kPlain, kTafelPotential, "E - log i"},
      {kTechTafel, kPlain, kTafelCurrent, "i - E"},
      {kTechAcv, kQcm, kAcAbsoluteCurrent, "Absolute Current"},
      {kTechAcv, kQcm, kAcPhaseSelective, "Phase Selective"},
      {kTechAcv, kQcm, kAcPhase, "Phase -  E"},
      {kTechAcv, kQcm, kAcCapacitance, "Capacitance"},
      {kTechAcv, kQcm, kAcResistance, "Resistance"},
      {kTechAcv, kQcm, kAcQcmFreq, "QCM Freq"},
      {kTechAcv, kQcm, kAcQcmResistance, "QCM Resistance"},
      {kTechAcv, kQcm, kAcCurrentQcmFreq, "Abs i and QCM F"},
      {kTechCa, kPlain, kStepCurrent, "Current - time"},
      {kTechCa, kPlain, kStepCurrentInvSqrtTime, "Current - 1/sqrt(time)"},
      {kTechCa, kVolt, kStepVoltage, "Voltage - time"},
      {kTechCa, kVolt, kStepCurrentVoltage, "Current & Voltage - time"},
      {kTechCa, kQcm, kStepFreq, "Freq - time"},
      {kTechCa, kQcm, kStepMass, "Mass - time"},
      {kTechCa, kQcm, kStepCurrentFreq, "Current & Freq - Time"},
      {kTechCa, kQcm, kStepCurrentMass, "Current & Mass - Time"},
      {kTechCa, kQcm, kStepResistance, "Res - time"},
      {kTechCa, kQcm, kStepFreqResistance, "Freq & Res - time"},
      {kTechCc, kPlain, kChargeTime, "Charge - time"},
      {kTechCc, kPlain, kChargeSqrtTime, "Charge - sqrt(time)"},
      {kTechSwv, kPlain, kSwvDifference, "Difference"},
      {kTechSwv, kPlain, kSwvSum, "Summation"},
      {kTechSwv, kPlain, kSwvForward, "Forward"},
      {kTechSwv, kPlain, kSwvReverse, "Reverse"},
      {kTechSwv, kPlain, kSwvForwardReverse, "Forward & Reverse"},
      {kTechSwv, kPlain, kSwvForwardReverseDifference, "For, Rev & Diff"},
      {kTechSwv, kPlain, kSwvForwardReverseSum, "For, Rev & Sum"},
      {kTechIt, kPlain, kChargePlot, "Charge - time"},
      {kTechIt, kVolt, kVoltagePlot, "Voltage - time"},
      {kTechIt, kVolt, kCurrentVoltagePlot, "Current & Voltage - time"},
      {kTechIt, kQcm, kChargeMassPlot, "Charge & Mass - time"},
      {kTechIt, kQcm, kFreqResistancePlot, "Freq & Res - time"},
      {kTechBe, kPlain, kElectrolysisCharge, "Charge - time"},
      {kTechBe, kPlain, kElectrolysisCurrent, "Current - time"},
      {kTechBe, kPlain, kElectrolysisLogCurrent, "log(current) - time"},
      {kTechImp, kPlain, kImpNyquist, "Nyquist:   Z\"  -  Z'"},
      {kTechImp, kPlain, kImpBode, "Bode: log Z & Phase  -  log freq"},
      {kTechImp, kPlain, kImpLogZ, "log Z  -  log freq"},
      {kTechImp, kPlain, kImpPhase, "phase  -  log freq"},
      {kTechImp, kPlain, kImp3d, "Interactive 3D Plot - log freq"},
      {kTechImp, kPlain, kImpLogZParts, "log Z\" & Z'  -  log freq"},
      {kTechImp, kPlain, kImpLogY, "log Y  -  log freq"},
      {kTechImp, kPlain, kImpAdmittance, "Admittance:   Y\"  -  Y'"},
      {kTechImp, kPlain, kImpWarburg, "Warburg:   Z\" & Z'  -  1 / sqrt (w)"},
      {kTechImp, kPlain, kImpZRealWZImag, "Z'  -  w Z\""},
      {kTechImp, kPlain, kImpZRealZImagByW, "Z'  -  Z\" / w"},
      {kTechImp, kPlain, kImpCotPhase, "cot (phase)  -  sqrt (w)"},
      {kTechImp, kPlain, kImpInverseWZ, "1 / wZ\"  -  1 / wZ'"},
      {kTechImp, kPlain, kImpYByW, "Y\" / w  -  Y' / w"},
      {kTechCp, kPlain, kPotentialTimePlot, "Potential - time"},
      {kTechCp, kPlain, kPotentialDerivative, "dE/dt - time"},
      {kTechCp, kPlain, kPotentialInverseDerivative, "dt/dE - potential"},
      {kTechCp, kPlain, kPotentialCapacity, "Potential - capacity"},
      {kTechCp, kPlain, kPotentialCapacityZero, "Potential - capacity_zero"},
      {kTechCp, kAux, kPotentialCurrentRecord, "Current - time"},
      {kTechCp, kQcm, kPotentialFreq, "Freq - time"},
      {kTechCp, kQcm, kPotentialMass, "Mass - time"},
      {kTechCp, kQcm, kPotentialPotentialFreq, "Potential & Freq - time"},
      {kTechCp, kQcm, kPotentialPotentialMass, "Potential & Mass - time"},
      {kTechCp, kQcm, kPotentialResistance, "Res - time"},
      {kTechCp, kQcm, kPotentialFreqResistance, "Freq & Res - time"},
      {kTechCp, kVolt, kPotentialSecondSignal, "Voltage - time"},
      {kTechCp, kVolt, kPotentialAndSecondSignal, "Potential & Voltage - time"},
      {kTechCp, kTwo, kPotentialSecondSignal, "Current - time"},
      {kTechIchrg, {.pointCount2 = 2}, kPotentialCurrentRecord, "Current - time"},
      {kTechCpcr, kPlain, kCurrentRampPotential, "Potential - Current"},
      {kTechCpcr, kPlain, kCurrentRampPower, "Power - Current"},
      {kTechImpe, kPlain, kIqLogZ, "log Z  -  E"},
      {kTechImpe, kPlain, kIqZParts, "Z\" & Z'  -  E"},
      {kTechImpe, kPlain, kIqLogYParts, "log (Y\" & Y')  -  E"},
      {kTechImpe, kPlain, kIqRs, "Rs  -  E"},
      {kTechImpe, kPlain, kIqCp, "Cp  -  E"},
      {kTechImpe, kPlain, kIqMottSchottkyCs, "1/(Cs*Cs)  -  E     Mott-Schottky"},
      {kTechImpe, kPlain, kIqMottSchottkyCp, "1/(Cp*Cp)  -  E     Mott-Schottky"},
      {kTechDpa, kPlain, kDpaDifference, "Difference"},
      {kTechDpa, kPlain, kDpaForward, "Forward"},
      {kTechDpa, kPlain, kDpaReverse, "Reverse"},
      {kTechDpa, kPlain, kDpaForwardReverse, "Forward & Reverse"},
      {kTechDdpa, kPlain, kDdpaDifference1, "Difference 1"},
      {kTechDdpa, kPlain, kDdpaDifference2, "Difference 2"},
      {kTechDdpa, kPlain, kDdpaDifference12, "Difference 1 & 2"},
      {kTechDdpa, kPlain, kDdpaForward1, "Forward 1"},
      {kTechDdpa, kPlain, kDdpaReverse1, "Reverse 1"},
      {kTechDdpa, kPlain, kDdpaForwardReverse1, "Forward and Reverse 1"},
      {kTechDdpa, kPlain, kDdpaForward2, "Forward 2"},
      {kTechDdpa, kPlain, kDdpaReverse2, "Reverse 2"},
      {kTechDdpa, kPlain, kDdpaForwardReverse2, "Forward and Reverse 2"},
      {kTechDdpa, kPlain, kDdpaForwardReverse12, "Forward and Reverse 1 & 2"},
      {kTechPsc, {.scanMode = 4}, kProbeHeight, "Height - dist"},
      {kTechPsc, {.scanMode = 4}, kProbeCurrent, "Current  -  dist"},
      {kTechOcpt, kQcm, kOcpFreq, "Freq - time"},
      {kTechOcpt, kQcm, kOcpMass, "Mass - time"},
      {kTechOcpt, kQcm, kOcpPotentialFreq, "Potential & Freq - time"},
      {kTechOcpt, kQcm, kOcpPotentialMass, "Potential & Mass - time"},
      {kTechOcpt, kQcm, kOcpResistance, "Res - time"},
      {kTechOcpt, kQcm, kOcpFreqResistance, "Freq & Res - time"},
      {kTechSsf, kPlain, kSsfLastSegment, "Segment 12: Step"},
      {kTechSsf, kPlain, kSsfAllSweepSegments, "All Sweep Segments"},
      {kTechSsf, kPlain, kSsfAllStepSegments, "All Step Segments"},
      {kTechSsf, kPlain, kSsfAllSegments, "All Segments"},
      {kTechQcm, kQcm, kQcmFreq, "Freq  -  time"},
      {kTechQcm, kQcm, kQcmMass, "Mass  -  time"},
      {kTechQcm, kQcm, kQcmResistance, "Res - time"},
      {kTechQcm, kQcm, kQcmFreqResistance, "Freq & Res - time"},
      {kTechSstep, kPlain, kSstepCurrent1, "Current 1"},
      {kTechSstep, kPlain, kSstepCurrent2, "Current 2"},
      {kTechSstep, kPlain, kSstepCurrent3, "Current 3"},
      {kTechSstep, kPlain, kSstepAllCurrents, "All Current"},
      {kTechEcn, {.noiseMode = 1}, kNoiseSignal, "Potential - time"},
      {kTechEcn, {.noiseMode = 1}, kNoiseSpectrum, "Potential Spectrum"},
      {kTechEcn, {.noiseMode = 2}, kNoiseBothPotential, "Potential - time"},
      {kTechEcn, {.noiseMode = 2}, kNoiseBothCurrentVoltage, "Current & Voltage - time"},
      {kTechEcn, {.noiseMode = 2}, kNoiseBothCurrentSpectrum, "Current Spectrum"},
      {kTechEcn, {.noiseMode = 2}, kNoiseBothPotentialSpectrum, "Potential Spectrum"},
      {kTechEcn, {.noiseMode = 2}, kNoiseBothImpedanceSpectrum, "Impedance Spectrum"},
      {kTechSisecm, kPlain, kSisecmFirstRun, "First Run"},
      {kTechSisecm, kPlain, kSisecmSecondRun, "Second Run"},
      {kTechLvdt, kPlain, kLvdtDistance, "Distance"},
      {kTechLvdt, kPlain, kLvdtVoltage, "Voltage"},
      {kTechZccc, kPlain, kZProbeCurrent, "Current"},
      {kTechZccc, kPlain, kZProbeDistance, "Distance"},
      {kTechFtacv, kPlain, kFtacvOriginal, "Original"},
      {kTechFtacv, kPlain, kFtacvAcv, "ACV"},
      {kTechFtacv, kPlain, kFtacvDcv, "DCV"},
      {kTechFtacv, kPlain, kFtacvFirstHarmonic, "1st Harmonic"},
      {kTechFtacv, kPlain, kFtacvSixthHarmonicAcv, "6th Harmonic ACV"},
      {kTechFtacv, kPlain, kFtacvSpectrum, "Spectrum"},
  };
  // EXPECT lets the loop go on after a mismatch, so one run shows every row that is off. The
  // technique and kind are added to the message because the two texts alone do not tell which row
  // failed.
  for (const NameCase& c : cases) EXPECT_EQ(EntryOf(c), c.entry) << "technique " << c.technique << ", kind " << c.kind;
  // SSF has a second list beside the one EntryOf reads, so its two names are checked directly. The
  // voltage channel is switched on for this lookup.
  PlotListSignals ssf;
  ssf.technique = kTechSsf, ssf.voltageChannel = 1;
  // The names serve as plain indices here. at() throws when the list is too short, which fails the
  // test instead of reading past the end.
  EXPECT_EQ(SecondPlotList(ssf).at(kSsfCurrent), "Current");
  EXPECT_EQ(SecondPlotList(ssf).at(kSsfVoltage), "voltage");
}

}  // namespace
