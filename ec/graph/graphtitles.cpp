// Axis titles and units by technique, plot kind, channels and processing history.
#include "base/plotkind.h"
#include "base/techmodes.h"
#include "base/techtraits.h"
#include "graph/graphdraw.h"

namespace {
// Must stay above kImpedanceY, whose initialiser uses it: objects in one source file are
// initialised in order of definition.
const std::string kDq = "\"";  // the double quote inside impedance titles

// Y titles of the impedance magnitude and phase kinds 0-6, shared by the impedance and SECM plots.
struct TitleUnit {
  std::string t, u;
};
// Indexed directly by plot kind, so the order of entries is fixed by the kind numbers: kind 1
// gives "-Phase" in "deg". The vertical bar of kinds does not exist here; a new entry needs a
// matching kind.
const TitleUnit kImpedanceY[7] = {
    {"log (Z/ohm)", ""}, {"-Phase", "deg"}, {"Z", "ohm"}, {"Z'", "ohm"}, {"Z" + kDq, "ohm"},
    {"Z" + kDq + " & Z'", "ohm"}, {"log (Z" + kDq + " & Z')", ""}};
}

// Fills the four title and unit strings and draws nothing itself. Base titles come first, then the
// panel or family titles, then the modifiers; each later assignment replaces the earlier one, so
// the order of statements decides the result.
void CGraphDraw::DrawAxisTitles() {
  std::string& xt = m_strXTitle;
  std::string& xu = m_strXUnit;
  std::string& yt = m_strYTitle;
  std::string& yu = m_strYUnit;
  // Title and unit are set as a pair, so replacing a title can't leave the previous unit behind.
  auto X = [&](const std::string& t, const std::string& u) { xt = t; xu = u; };
  auto Y = [&](const std::string& t, const std::string& u) { yt = t; yu = u; };
  // Adds the reference electrode only when the option is on and a name exists: "V" becomes "V vs
  // SCE" for a name of "SCE".
  auto Ref = [&](const std::string& u) {
    return (m_bEVsRef && !m_strRefElectrode.empty()) ? u + " vs " + m_strRefElectrode : u;
  };
  auto YCurrent = [&] {
    if (m_bDensity) Y("Current Density", "(A/cm^2)");
    else Y("Current", "A");
  };
  using namespace plotkind;
  // The choice of titles hangs on the technique's traits row and not on the technique number, so
  // techniques sharing a family share the code below.
  const TechniqueTraits& row = Traits(m_nTechnique);
  const AxisTitles family = row.axisTitles;
  const int k = m_nPlotKind;
  const bool qcm = m_bQcm != 0, volt = m_bVoltageChannel != 0;
  const std::string signedCurrent = m_bNegCurrent ? "-Current" : "Current";

  // Base titles.
  X("Potential", Ref("V"));
  const bool sweep = family == AxisTitles::kSweep || family == AxisTitles::kLinearSweep;
  // Limited to the two sweep families, whose own branch below changes only Y, so this time axis
  // lasts until the modifiers.
  if (sweep && g_cvTimeDisplay && !m_bNoTimeAxis) X("Time", "sec");
  YCurrent();

  // This branch returns on its own, so the family titles and modifiers further down do not touch
  // two-curve panels.
  if (m_nPass == 3) {
    // Two-curve panels: each panel's plot kind names its quantity.
    if (volt) Y("Voltage", "V");
    // Comes after the voltage test, so frequency wins when both flags are set. The cases below
    // build on this default and often leave it in place.
    if (qcm) Y("Delta Freq", "Hz");
    switch (row.panelTitles) {
      case PanelTitles::kSweep:
        // The same kind is used for both panels and the QCM flag tells them apart: clear means
        // charge here, while set keeps the frequency title assigned above.
        if (k == kChargeFreqPlot && !qcm) Y("Charge", "C");
        if (k == kCurrentMassPlot && qcm) Y("Delta Mass", "g");
        if (k == kChargeMassPlot) qcm ? Y("Delta Mass", "g") : Y("Charge", "C");
        // Here the flag picks resistance for one panel and frequency for the other.
        if (k == kFreqResistancePlot) qcm ? Y("Resistance", "ohm") : Y("Delta Freq", "Hz");
        break;
      case PanelTitles::kStepCurrent:
        X("Time", "sec");
        // With the flag clear the current or voltage title from above stays.
        if (k == kStepCurrentMass && qcm) Y("Delta Mass", "g");
        if (k == kStepFreqResistance) qcm ? Y("Resistance", "ohm") : Y("Delta Freq", "Hz");
        break;
      case PanelTitles::kCurrentTime:
        X("Time", "sec");
        if (k == kChargePlot && qcm) Y("Charge", "C");
        if (k == kChargeFreqPlot && !qcm) Y("Charge", "C");
        if (k == kCurrentMassPlot && qcm) Y("Delta Mass", "g");
        if (k == kChargeMassPlot) qcm ? Y("Delta Mass", "g") : Y("Charge", "C");
        if (k == kFreqResistancePlot) qcm ? Y("Resistance", "ohm") : Y("Delta Freq", "Hz");
        break;
      case PanelTitles::kImpedance:
        // In this branch both kinds share a frequency axis; in the single-curve branch kImpNyquist
        // instead plots -Z" against Z'.
        X("log (Freq/Hz)", "");
        if (k == kImpNyquist) Y("log (Z/ohm)", "");  // the Bode plot's two panels
        if (k == kImpBode) Y("-Phase", "deg");
        break;
      case PanelTitles::kChronopotentiometry:
        X("Time", "sec");
        // Overwrites the voltage and frequency defaults set before the switch, which is why the
        // voltage flag is tested again. The second channel comes after it and takes precedence.
        Y("Potential", "V");
        if (volt) Y("Voltage", "V");
        if (m_bSecondChannel) Y("Current", "A");
        if (k == kPotentialPotentialFreq && qcm) Y("Delta Mass", "g");
        // The last matching flag wins, in the order voltage, second channel, QCM. Frequency is
        // used only when none of the three is set.
        if (k == kPotentialResistance || k == kPotentialFreqResistance) {
          if (volt) Y("Voltage", "V");
          if (m_bSecondChannel) Y("Current", "A");
          if (!volt && !m_bSecondChannel && !qcm) Y("Delta Freq", "Hz");
          if (qcm) Y("Resistance", "ohm");
        }
        break;
      case PanelTitles::kOpenCircuit:
        X("Time", "sec");
        Y("Potential", "V");
        // Has to restore the frequency title, since the potential title just above replaced it.
        if (k == kOcpPotentialFreq && qcm) Y("Delta Freq", "Hz");
        if (k == kOcpPotentialMass && qcm) Y("Delta Mass", "g");
        if (k == kOcpFreqResistance) qcm ? Y("Resistance", "ohm") : Y("Delta Freq", "Hz");
        break;
      case PanelTitles::kQcm:
        X("Time", "sec");
        // Other kinds keep the default from before the switch.
        if (k == kQcmFreqResistance) qcm ? Y("Resistance", "ohm") : Y("Delta Freq", "Hz");
        break;
      case PanelTitles::kNoise:
        X("Time", "sec");
        // A spectrum kind has the same title as its signal here, because the pair is shown against
        // time in this branch.
        if (k == kNoiseSignal || k == kNoiseBothCurrentSpectrum) Y("Current", "A");
        if (k == kNoiseBothPotential || k == kNoiseBothPotentialSpectrum) Y("Potential", "V");
        if (k == kNoiseBothImpedanceSpectrum) Y("Z", "ohm");
        break;
      case PanelTitles::kNone: break;
    }
    return;
  }

  // The family's titles.
  switch (family) {
    case AxisTitles::kSweep:
    case AxisTitles::kLinearSweep:
      // Changes a member, not just a local: the second channel stays off after this call, so QCM
      // takes precedence over it for the sweep families.
      if (qcm) m_bSecondChannel = 0;
      // A second channel keeps the base current title whatever the plot kind.
      if (m_bSecondChannel) break;
      switch (k) {
        case kChargePlot:
          // Voltage is tested before QCM; with neither flag the base current title remains.
          if (volt) Y("Voltage", "V");
          else if (qcm) Y("Charge", "C");
          break;
        case kFreqPlot:
          if (qcm) Y("Delta Freq", "Hz");
          break;
        case kMassPlot:
          if (qcm) Y("Delta Mass", "g");
          break;
        case kResistancePlot: Y("Resistance", "ohm"); break;
        // The run-time panels choose between two quantities by flag, as a single kind serves
        // either.
        case kRunFreqOrCurrentPanel: qcm ? Y("Delta Freq", "Hz") : Y("Current", "A"); break;
        case kRunVoltageOrCurrentPanel: volt ? Y("Voltage", "V") : Y("Current", "A"); break;
        default: break;
      }
      break;
    case AxisTitles::kTafel: {
      // A logarithm carries no unit of its own, so the ampere is written inside the title and the
      // unit string stays empty.
      const std::string logI = m_bDensity ? "log(Current Density)" : "log(Current/A)";
      if (k == kTafelLogCurrent) Y(logI, "");
      // The one kind that swaps the axes: log current moves to X and potential, with its
      // reference, to Y.
      if (k == kTafelPotential) {
        X(logI, "");
        Y("Potential", Ref("V"));
      }
      if (k == kTafelCurrent) YCurrent();
      break;
    }
    case AxisTitles::kStepCurrent:
      X("Time", "sec");
      // Sets the frequency title for any kind; the switch then replaces it where another quantity
      // is plotted. kStepFreq therefore tests only for voltage.
      if (qcm) Y("Delta Freq", "Hz");
      switch (k) {
        case kStepCurrentInvSqrtTime: X("1/Sqrt(time/sec)", ""); break;
        case kStepFreq:
          if (volt) Y("Voltage", "V");
          break;
        case kStepMass:
          if (qcm) Y("Delta Mass", "g");
          break;
        case kStepResistance: Y("Resistance", "ohm"); break;
        case kRunFreqOrCurrentPanel: qcm ? Y("Delta Freq", "Hz") : Y("Current", "A"); break;
        case kRunVoltageOrCurrentPanel: volt ? Y("Voltage", "V") : Y("Current", "A"); break;
        default: break;
      }
      break;
    case AxisTitles::kCharge:
      // X remains potential unless one of the two time kinds replaces it.
      Y("Charge", "C");
      if (k == kChargeTime) X("Time", "sec");
      if (k == kChargeSqrtTime) X("Sqrt(time/sec)", "");
      break;
    case AxisTitles::kAcCurrent: {
      // Shared by the kinds that plot AC current, so the density option is handled in one place.
      auto ac = [&] {
        if (m_bDensity) Y("AC Current Density", "(A/cm^2)");
        else Y("AC Current", "A");
      };
      switch (k) {
        case kAcAbsoluteCurrent:
        case kAcPhaseSelective: ac(); break;
        case kAcPhase: Y("Phase", "Degree"); break;
        case kAcCapacitance: Y("Capacitance", "F"); break;
        case kAcResistance: Y("Resistance", " ohm"); break;
        case kAcQcmFreq: Y("Delta Freq", "Hz"); break;
        case kAcQcmResistance: Y("QCM Resistance", "Ohm"); break;
        // One kind serves both curves, and the QCM flag says which one is being titled.
        case kAcCurrentQcmFreq:
          if (qcm) Y("Delta Freq", "Hz");
          else ac();
          break;
        case kAcRunPanel:
          ac();
          if (qcm) Y("Delta Freq", "Hz");
          break;
        // Kinds not listed keep the plain current title, including its density form.
        default: break;
      }
      break;
    }
    case AxisTitles::kCurrentTime:
      X("Time", "sec");
      // Tested after X is set, so a second channel still gets the time axis but keeps the current
      // title. Unlike the sweep families, QCM does not clear the flag here.
      if (m_bSecondChannel) break;
      switch (k) {
        case kChargePlot:
          // Charge needs both flags clear; with QCM alone the current title stays.
          if (!volt && !qcm) Y("Charge", "C");
          if (volt) Y("Voltage", "V");
          break;
        case kFreqPlot:
          if (qcm) Y("Delta Freq", "Hz");
          break;
        case kMassPlot:
          if (qcm) Y("Delta Mass", "g");
          break;
        case kResistancePlot:
          if (qcm) Y("Resistance", "ohm");
          break;
        case kRunFreqOrCurrentPanel: qcm ? Y("Delta Freq", "Hz") : Y("Current", "A"); break;
        case kRunVoltageOrCurrentPanel: volt ? Y("Voltage", "V") : Y("Current", "A"); break;
        default: break;
      }
      break;
    case AxisTitles::kElectrolysis:
      X("Time", "sec");
      // Other kinds keep the base current title, including its density form.
      if (k == kElectrolysisCharge) Y("Charge", "C");
      if (k == kElectrolysisLogCurrent) Y("log(Current/A)", "");
      if (k == kElectrolysisRelativeCurrent) Y("Relative Current", "");
      break;
    case AxisTitles::kImpedanceFrequency:
      // Default X for the kinds that plot against frequency; those with another abscissa replace
      // it together with Y.
      X("log (Freq/Hz)", "");
      switch (k) {
        case kImpNyquist:
          // Imaginary against real part, so the frequency axis set above is dropped. Y carries the
          // minus sign in its title.
          X("Z'", "ohm");
          Y("-Z" + kDq, "ohm");
          break;
        case kImpBode:
        case kImpLogZ: Y("log (Z/ohm)", ""); break;
        case kImpPhase: Y("-Phase", "deg"); break;
        case kImpLogZParts: Y("log (Z" + kDq + " & Z')", ""); break;
        case kImpLogY: Y("log (Y)", ""); break;
        case kImpAdmittance:
          X("Y'", "");
          Y("-Y" + kDq, "");
          break;
        case kImpWarburg:
          X("1 / Sqrt (w)", "");
          Y("Z" + kDq + " & Z'", "ohm");
          break;
        case kImpZRealWZImag:
          X("w Z" + kDq, "");
          Y("Z'", "ohm");
          break;
        case kImpZRealZImagByW:
          X("Z" + kDq + " / w", "");
          Y("Z'", "ohm");
          break;
        case kImpCotPhase:
          X("Sqrt (w)", "");
          Y("cot (Phase)", "");
          break;
        case kImpInverseWZ:
          X("1 / w Z'", "");
          Y("-1 / w Z" + kDq, "");
          break;
        case kImpYByW:
          X("Y' / w", "");
          Y("-Y" + kDq + " / w", "");
          break;
        // The run panels write the unit into the title and leave the unit string empty.
        case kImpRunRealPanel: Y("Z' / ohm", ""); break;
        case kImpRunImagPanel: Y("-Z " + kDq + "/ ohm", ""); break;
        default: break;
      }
      break;
    case AxisTitles::kImpedanceTime:
    case AxisTitles::kImpedancePotential: {
      // The two families share their kinds and differ in X, in the Mott-Schottky titles and in the
      // run panels.
      const bool potential = family == AxisTitles::kImpedancePotential;
      if (potential) X("Potential", "V");
      else X("Time", "sec");
      switch (k) {
        case kIqLogZ:
        case kIqPhase:
        case kIqZ:
        case kIqZReal:
        case kIqZImag:
        case kIqZParts:
        // The kind itself is the table index, so these seven labels must keep the values 0 to 6 in
        // the table's order.
        case kIqLogZParts: Y(kImpedanceY[k].t, kImpedanceY[k].u); break;
        case kIqLogY: Y("log (Y/mho)", ""); break;
        case kIqY: Y("Y", "mho"); break;
        case kIqYReal: Y("Y'", "mho"); break;
        case kIqYImag: Y("Y" + kDq, "mho"); break;
        case kIqYParts: Y("Y" + kDq + " & Y'", "mho"); break;
        case kIqLogYParts: Y("log (Y" + kDq + " & Y')", ""); break;
        case kIqRs: Y("Rs", "ohm"); break;
        case kIqCs: Y("Cs", "F"); break;
        case kIqRp: Y("Rp", "ohm"); break;
        case kIqCp: Y("Cp", "F"); break;
        case kIqMottSchottkyCs:
          // Set only against potential; in the time family this kind leaves Y as it was.
          if (potential) Y("1/(Cs*Cs)", "F^-2");
          break;
        case kIqMottSchottkyCp:
          if (potential) Y("1/(Cp*Cp)", "F^-2");
          break;
        // Against potential the panels are titled as logarithms, against time as plain values.
        case kIqRunRealPanel: Y(potential ? "log Z'/ohm" : "Z' / ohm", ""); break;
        case kIqRunImagPanel: Y(potential ? "log -Z" + kDq + "/ohm" : "-Z " + kDq + "/ ohm", ""); break;
        default: break;
      }
      break;
    }
    case AxisTitles::kChronopotentiometry:
    case AxisTitles::kCurrentRamp:
    case AxisTitles::kOpenCircuit:
    case AxisTitles::kPotentialTime: {
      const bool cp = family == AxisTitles::kChronopotentiometry, ocp = family == AxisTitles::kOpenCircuit;
      X("Time", "sec");
      Y("Potential", "V");
      // Open circuit handles its own three kinds first and passes only five shared kinds on to the
      // switch below. Each break here leaves the family switch, so the modifiers still run.
      if (ocp) {
        if (k == kOcpFreq) {
          if (qcm) Y("Delta Freq", "Hz");
          break;
        }
        if (k == kOcpMass) {
          if (qcm) Y("Delta Mass", "g");
          break;
        }
        if (k == kOcpResistance) {
          Y("Resistance", "ohm");
          break;
        }
        if (k != kPotentialTimePlot && k != kPotentialDerivative && k != kPotentialInverseDerivative &&
            k != kPotentialFreqResistance && k != kPotentialRunChannelPanel)
          break;
      }
      switch (k) {
        // Only the unit changes; title and time axis are already set above.
        case kPotentialTimePlot: yu = Ref("V"); break;
        case kPotentialDerivative: Y("dE/dt (V/s)", ""); break;
        case kPotentialInverseDerivative:
          Y("dt/dE (s/V)", "");
          // The inverse derivative is drawn against potential, so the time axis is replaced too.
          X("Potential", Ref("V"));
          break;
        case kPotentialCapacity:
        case kPotentialCapacityZero:
          // Chronopotentiometry treats both capacity kinds alike, while the current ramp uses the
          // first for potential and the second for power. The remaining families keep potential
          // against time.
          if (cp) {
            if (m_bDensity) X("Charge Density", "(Q/cm^2)");
            else X("Capacity", "mAh");
            Y("Potential", "V");
          } else if (family == AxisTitles::kCurrentRamp) {
            if (k == kPotentialCapacity) {
              if (m_bDensity) X("Current Density", "(A/cm^2)");
              else X("Current", "A");
              Y("Potential", Ref("V"));
            } else {
              X("Current", "A");
              Y("Power", "Watt");
            }
          }
          break;
        case kPotentialFreq: qcm ? Y("Delta Freq", "Hz") : Y("Current", "A"); break;
        case kPotentialMass:
        case kPotentialPotentialMass:
          if (qcm) Y("Delta Mass", "g");
          break;
        case kPotentialResistance:
          // Later tests override earlier ones: the second channel beats voltage, and QCM beats
          // both, though only for chronopotentiometry.
          volt ? Y("Voltage", "V") : Y("Potential", "V");
          if (m_bSecondChannel) Y("Current", "A");
          if (cp && qcm) Y("Resistance", "ohm");
          break;
        case kPotentialFreqResistance:
          X("Time", "sec");
          qcm ? Y("Delta Freq", "Hz") : Y("Potential", "V");
          break;
        case kPotentialRunChannelPanel:
          volt ? Y("Voltage", "V") : Y("Potential", "V");
          // Open circuit ignores the second channel here and stays with voltage or potential.
          if (m_bSecondChannel && !ocp) Y("Current", "A");
          break;
        case kPotentialRunHoldCurrent: Y("Current", "A"); break;
        case kPotentialRunVoltage: Y("Voltage", "V"); break;
        default: break;
      }
      break;
    }
    case AxisTitles::kSecm:
      // Kinds other than these two keep the base titles.
      if (k == kSecmCurrent) {
        X("Distance", "um");
        Y("Current", "A");
      }
      if (k == kSecmImpedance) {
        X("Distance", "um");
        Y("Impedance", "Ohm");
      }
      break;
    case AxisTitles::kProbeApproach:
      X("Distance", "um");
      // The sign option changes the title to "-Current" and leaves the unit alone.
      Y(signedCurrent, "A");
      break;
    case AxisTitles::kProbeScan:
      X("Distance", "um");
      // The scan mode decides the quantity; the plot kind matters only for impedance and for the
      // combined height and current mode.
      switch (m_nScanMode) {
        case kProbeScanCurrent: Y(signedCurrent, "A"); break;
        case kProbeScanPotential: Y("Potential", "V"); break;
        case kProbeScanHeight: Y("Height", "um"); break;
        case kProbeScanImpedance:
          // The range check protects the table lookup, so the limit must not exceed the seven
          // entries of kImpedanceY. A kind outside it keeps the base current title.
          if (k >= 0 && k < kImpedanceQuantityKindsVsDistance) Y(kImpedanceY[k].t, kImpedanceY[k].u);
          break;
        case kProbeScanHeightCurrent:
          if (k == kProbeHeight) Y("Height", "um");
          if (k == kProbeCurrent) Y(signedCurrent, "A");
          break;
        default: break;
      }
      break;
    case AxisTitles::kInterrogation:
      // Only X depends on the run; Y stays the current title from the base.
      if (k == kSisecmFirstRun) X("Potential", "V");
      if (k == kSisecmSecondRun) X("Time", "sec");
      break;
    case AxisTitles::kTime: X("Time", "sec"); break;
    case AxisTitles::kTriplePulse:
      if (k == kTpaTime) X("Time", "sec");
      if (k == kTpaPotential) X("Potential", "V");
      break;
    case AxisTitles::kSweepStep:
      if (m_nPlotKind2 == kSsfVoltage) Y("Voltage", "V");  // the second list's voltage
      // Odd kinds below kSsfAllStepSegments are steps and run against time; even ones in that
      // range keep potential. The two combined kinds named here also use time.
      if ((k >= 0 && k < kSsfAllStepSegments && k % 2 == 1) || k == kSsfAllStepSegments || k == kSsfAllSegments)
        X("Time", "sec");
      break;
    case AxisTitles::kQcm:
      X("Time", "sec");
      Y("Delta Freq", "Hz");
      // Frequency is the default, replaced only for the mass and resistance kinds.
      if (k == kQcmMass) Y("Delta Mass", "g");
      if (k == kQcmResistance) Y("Resistance", "ohm");
      break;
    case AxisTitles::kNoise:
      X("Time", "sec");
      // The noise mode is tested before the kind because one kind means different things:
      // kNoiseSignal is current in the first mode and potential in the second.
      if (m_nNoiseMode == kNoiseCurrent) {
        if (k == kNoiseSignal) Y("Current", "A");
        if (k == kNoiseSpectrum) {
          X("log Freq", "Hz");
          Y("log i", "A");
        }
      } else if (m_nNoiseMode == kNoisePotential) {
        if (k == kNoiseSignal) Y("Potential", "V");
        if (k == kNoiseSpectrum) {
          X("log Freq", "Hz");
          Y("log E", "V");
        }
      } else if (m_nNoiseMode == kNoiseCurrentPotential) {
        // When both signals are recorded, each has its own kind, and so do the two spectra and the
        // impedance derived from them.
        if (k == kNoiseSignal) Y("Current", "A");
        if (k == kNoiseBothPotential) Y("Potential", "V");
        if (k == kNoiseBothCurrentSpectrum) {
          X("log Freq", "Hz");
          Y("log i", "A");
        }
        if (k == kNoiseBothPotentialSpectrum) {
          X("log Freq", "Hz");
          Y("log E", "V");
        }
        if (k == kNoiseBothImpedanceSpectrum) {
          X("log Freq", "Hz");
          Y("log Z", "ohm");
        }
      }
      break;
    case AxisTitles::kLvdt:
      X("Time", "sec");
      // Distance holds for every kind but the voltage one.
      Y("Distance", "um");
      if (k == kLvdtVoltage) Y("Voltage", "V");
      break;
    case AxisTitles::kFtAc:
      // Other kinds keep the base titles.
      if (k == kFtacvSpectrumPlot) {
        X("Frequency", "Hz");
        Y("FT Coefficient", "A");
      }
      break;
    case AxisTitles::kZProbe:
      X("Time", "sec");
      if (k == kZProbeCurrent) Y("Current", "A");
      if (k == kZProbeDistance) Y("Distance", "um");
      break;
    // Nothing to add: the base titles already say current against potential.
    case AxisTitles::kPotentialCurrent: break;
  }

  // Modifiers, later ones overriding earlier ones.
  const std::int32_t* h = m_bHistory;
  const bool d1 = h[0], integral = h[5], semiInt = h[6], semiDer = h[7];
  const bool higher = h[1] || h[2] || h[3] || h[4];
  const YQuantity q = row.yQuantity;
  if (family == AxisTitles::kLinearSweep && k == kLinearSweepPowerPlot) {
    if (m_bDensity) Y("Power Density", "(W/cm^2)");
    else Y("Power", "W");
  }
  // A derivative and an integral together match neither this test nor the two derivative tests, so
  // the title of the unprocessed quantity stays.
  if (integral && !d1 && !higher && !semiDer) {
    // The unit follows from what was integrated: current over time gives coulombs, current over
    // potential gives volt-amperes.
    if (q == YQuantity::kCurrentInTime) Y("Charge", "C");
    else if (q == YQuantity::kCurrentByPotential) Y("Charge", "VA");
    else if (q == YQuantity::kStrippingTime) Y("Time", "s");
    else Y("Integral", "");
  }
  if (d1 && !integral && !semiInt) {
    // Divides the ampere by the unit of the abscissa; other quantities get no unit.
    Y("Derivative", q == YQuantity::kCurrentInTime ? "A/s" : q == YQuantity::kCurrentByPotential ? "A/V" : "");
  }
  if (higher && !integral && !semiInt) {
    // The highest order wins, and it also replaces a first-derivative title set just above: flags
    // 0 and 2 together give "3rd Derivative".
    if (h[4]) Y("5th Derivative", "");
    else if (h[3]) Y("4th Derivative", "");
    else if (h[2]) Y("3rd Derivative", "");
    else Y("2nd Derivative", "");
  }
  // Semi-integral and semi-derivative are named only when no other operation is flagged; set
  // together, they leave the title alone.
  if (semiInt && !d1 && !higher && !integral && !semiDer) Y("Semi Integral", "");
  if (semiDer && !d1 && !higher && !integral && !semiInt) Y("Semi Derivative", "");
  // A spectrum replaces the titles set by the processing steps above. A mode value not listed
  // leaves its axis unchanged.
  if (m_bSpectrum) {
    if (m_nFtXMode == 0) X("FT Component", "");
    else if (m_nFtXMode == 1) X("Frequency", "Hz");
    else if (m_nFtXMode == 2) X("FT Component", "(1/V)");
    const char* part = m_nFtPart == 1 ? "FT Real Coefficient" : m_nFtPart == 2 ? "FT Imag Coefficient" : "FT Coefficient";
    // Mode 1 wraps the chosen part, for example "log (FT Real Coefficient)".
    if (m_nFtYMode == 0) Y(part, "");
    else if (m_nFtYMode == 1) Y(std::string("log (") + part + ")", "");
  }
  // Y changes for every family, but X only for the two probe families, whose X is a distance.
  if (m_bDimensionless) {
    Y("Dimensionless Current", "");
    if (family == AxisTitles::kProbeApproach || family == AxisTitles::kProbeScan) X("Dimensionless Distance", "");
  }
  // Comes last and sets both axes, so a concentration profile overrides everything before it.
  if (m_bConcProfile) {
    X("Relative Distance", "");
    Y("Relative Concentration", "");
  }
}
