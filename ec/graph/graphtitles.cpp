// Axis titles and units by technique, plot kind, channels and processing history.
#include "base/techname.h"
#include "graph/graphdraw.h"

namespace {
const std::string kDq = "\"";  // the double quote inside impedance titles

// Y titles of the impedance magnitude and phase kinds 0-6, shared by the impedance and SECM plots.
struct TitleUnit {
  std::string t, u;
};
const TitleUnit kImpedanceY[7] = {
    {"log (Z/ohm)", ""}, {"-Phase", "deg"}, {"Z", "ohm"}, {"Z'", "ohm"}, {"Z" + kDq, "ohm"},
    {"Z" + kDq + " & Z'", "ohm"}, {"log (Z" + kDq + " & Z')", ""}};
}

void CGraphDraw::DrawAxisTitles() {
  std::string& xt = m_strXTitle;
  std::string& xu = m_strXUnit;
  std::string& yt = m_strYTitle;
  std::string& yu = m_strYUnit;
  auto X = [&](const std::string& t, const std::string& u) { xt = t; xu = u; };
  auto Y = [&](const std::string& t, const std::string& u) { yt = t; yu = u; };
  auto Ref = [&](const std::string& u) {
    return (m_bEVsRef && !m_strRefElectrode.empty()) ? u + " vs " + m_strRefElectrode : u;
  };
  auto YCurrent = [&] {
    if (m_bDensity) Y("Current Density", "(A/cm^2)");
    else Y("Current", "A");
  };
  const int t = m_nTechnique, k = m_nPlotKind;
  const bool qcm = m_bQcm != 0, volt = m_bVoltageChannel != 0;
  const std::string signedCurrent = m_bNegCurrent ? "-Current" : "Current";

  // Base titles.
  X("Potential", Ref("V"));
  if ((t == kTechCv || t == kTechLsv) && g_cvTimeDisplay && !m_bNoTimeAxis) X("Time", "sec");
  YCurrent();

  if (m_nPass == 3) {
    // Two-curve panels: each panel's plot kind names its quantity.
    if (volt) Y("Voltage", "V");
    if (qcm) Y("Delta Freq", "Hz");
    switch (t) {
      case kTechCv:
      case kTechLsv:
        if (k == 5 && !qcm) Y("Charge", "C");
        if (k == 6 && qcm) Y("Delta Mass", "g");
        if (k == 7) qcm ? Y("Delta Mass", "g") : Y("Charge", "C");
        if (k == 9) qcm ? Y("Resistance", "ohm") : Y("Delta Freq", "Hz");
        break;
      case kTechCa:
        X("Time", "sec");
        if (k == 5 && qcm) Y("Delta Mass", "g");
        if (k == 7) qcm ? Y("Resistance", "ohm") : Y("Delta Freq", "Hz");
        break;
      case kTechIt:
      case kTechSmpl:
        X("Time", "sec");
        if (k == 1 && qcm) Y("Charge", "C");
        if (k == 5 && !qcm) Y("Charge", "C");
        if (k == 6 && qcm) Y("Delta Mass", "g");
        if (k == 7) qcm ? Y("Delta Mass", "g") : Y("Charge", "C");
        if (k == 9) qcm ? Y("Resistance", "ohm") : Y("Delta Freq", "Hz");
        break;
      case kTechImp:
        X("log (Freq/Hz)", "");
        if (k == 0) Y("log (Z/ohm)", "");
        if (k == 1) Y("-Phase", "deg");
        break;
      case kTechCp:
      case kTechIchrg:
        X("Time", "sec");
        Y("Potential", "V");
        if (volt) Y("Voltage", "V");
        if (m_bSecondChannel) Y("Current", "A");
        if (k == 7 && qcm) Y("Delta Mass", "g");
        if (k == 9 || k == 10) {
          if (volt) Y("Voltage", "V");
          if (m_bSecondChannel) Y("Current", "A");
          if (!volt && !m_bSecondChannel && !qcm) Y("Delta Freq", "Hz");
          if (qcm) Y("Resistance", "ohm");
        }
        break;
      case kTechOcpt:
        X("Time", "sec");
        Y("Potential", "V");
        if (k == 5 && qcm) Y("Delta Freq", "Hz");
        if (k == 6 && qcm) Y("Delta Mass", "g");
        if (k == 8) qcm ? Y("Resistance", "ohm") : Y("Delta Freq", "Hz");
        break;
      case kTechQcm:
        X("Time", "sec");
        if (k == 3) qcm ? Y("Resistance", "ohm") : Y("Delta Freq", "Hz");
        break;
      case kTechEcn:
        X("Time", "sec");
        if (k == 0 || k == 3) Y("Current", "A");
        if (k == 1 || k == 4) Y("Potential", "V");
        if (k == 5) Y("Z", "ohm");
        break;
      default: break;
    }
    return;
  }

  // Technique titles.
  switch (t) {
    case kTechCv:
    case kTechLsv:
      if (qcm) m_bSecondChannel = 0;
      if (m_bSecondChannel) break;
      switch (k) {
        case 1: if (volt) Y("Voltage", "V"); else if (qcm) Y("Charge", "C"); break;
        case 2: if (qcm) Y("Delta Freq", "Hz"); break;
        case 3: if (qcm) Y("Delta Mass", "g"); break;
        case 8: Y("Resistance", "ohm"); break;
        case 10: qcm ? Y("Delta Freq", "Hz") : Y("Current", "A"); break;
        case 11: volt ? Y("Voltage", "V") : Y("Current", "A"); break;
        default: break;
      }
      break;
    case kTechTafel: {
      const std::string logI = m_bDensity ? "log(Current Density)" : "log(Current/A)";
      if (k == 0) Y(logI, "");
      if (k == 1) {
        X(logI, "");
        Y("Potential", Ref("V"));
      }
      if (k == 2) YCurrent();
      break;
    }
    case kTechCa:
      X("Time", "sec");
      if (qcm) Y("Delta Freq", "Hz");
      switch (k) {
        case 1: X("1/Sqrt(time/sec)", ""); break;
        case 2: if (volt) Y("Voltage", "V"); break;
        case 3: if (qcm) Y("Delta Mass", "g"); break;
        case 6: Y("Resistance", "ohm"); break;
        case 10: qcm ? Y("Delta Freq", "Hz") : Y("Current", "A"); break;
        case 11: volt ? Y("Voltage", "V") : Y("Current", "A"); break;
        default: break;
      }
      break;
    case kTechCc:
      Y("Charge", "C");
      if (k == 0) X("Time", "sec");
      if (k == 1) X("Sqrt(time/sec)", "");
      break;
    case kTechAcv: {
      auto ac = [&] {
        if (m_bDensity) Y("AC Current Density", "(A/cm^2)");
        else Y("AC Current", "A");
      };
      switch (k) {
        case 0: case 1: ac(); break;
        case 2: Y("Phase", "Degree"); break;
        case 3: Y("Capacitance", "F"); break;
        case 4: Y("Resistance", " ohm"); break;
        case 5: Y("Delta Freq", "Hz"); break;
        case 6: Y("QCM Resistance", "Ohm"); break;
        case 7: if (qcm) Y("Delta Freq", "Hz"); else ac(); break;
        case 10: ac(); if (qcm) Y("Delta Freq", "Hz"); break;
        default: break;
      }
      break;
    }
    case kTechIt:
      X("Time", "sec");
      if (m_bSecondChannel) break;
      switch (k) {
        case 1:
          if (!volt && !qcm) Y("Charge", "C");
          if (volt) Y("Voltage", "V");
          break;
        case 2: if (qcm) Y("Delta Freq", "Hz"); break;
        case 3: if (qcm) Y("Delta Mass", "g"); break;
        case 8: if (qcm) Y("Resistance", "ohm"); break;
        case 10: qcm ? Y("Delta Freq", "Hz") : Y("Current", "A"); break;
        case 11: volt ? Y("Voltage", "V") : Y("Current", "A"); break;
        default: break;
      }
      break;
    case kTechBe:
      X("Time", "sec");
      if (k == 0) Y("Charge", "C");
      if (k == 2) Y("log(Current/A)", "");
      if (k == 10) Y("Relative Current", "");
      break;
    case kTechImp:
    case kTechImpt:
    case kTechImpe: {
      if (t == kTechImp) X("log (Freq/Hz)", "");
      else if (t == kTechImpt) X("Time", "sec");
      else X("Potential", "V");
      if (t == kTechImp) {
        switch (k) {
          case 0: X("Z'", "ohm"); Y("-Z" + kDq, "ohm"); break;
          case 1: case 2: Y("log (Z/ohm)", ""); break;
          case 3: Y("-Phase", "deg"); break;
          case 5: Y("log (Z" + kDq + " & Z')", ""); break;
          case 6: Y("log (Y)", ""); break;
          case 7: X("Y'", ""); Y("-Y" + kDq, ""); break;
          case 8: X("1 / Sqrt (w)", ""); Y("Z" + kDq + " & Z'", "ohm"); break;
          case 9: X("w Z" + kDq, ""); Y("Z'", "ohm"); break;
          case 10: X("Z" + kDq + " / w", ""); Y("Z'", "ohm"); break;
          case 11: X("Sqrt (w)", ""); Y("cot (Phase)", ""); break;
          case 12: X("1 / w Z'", ""); Y("-1 / w Z" + kDq, ""); break;
          case 13: X("Y' / w", ""); Y("-Y" + kDq + " / w", ""); break;
          case 50: Y("Z' / ohm", ""); break;
          case 51: Y("-Z " + kDq + "/ ohm", ""); break;
          default: break;
        }
      } else {
        switch (k) {
          case 0: case 1: case 2: case 3: case 4: case 5: case 6: Y(kImpedanceY[k].t, kImpedanceY[k].u); break;
          case 7: Y("log (Y/mho)", ""); break;
          case 8: Y("Y", "mho"); break;
          case 9: Y("Y'", "mho"); break;
          case 10: Y("Y" + kDq, "mho"); break;
          case 11: Y("Y" + kDq + " & Y'", "mho"); break;
          case 12: Y("log (Y" + kDq + " & Y')", ""); break;
          case 13: Y("Rs", "ohm"); break;
          case 14: Y("Cs", "F"); break;
          case 15: Y("Rp", "ohm"); break;
          case 16: Y("Cp", "F"); break;
          case 17: if (t == kTechImpe) Y("1/(Cs*Cs)", "F^-2"); break;
          case 18: if (t == kTechImpe) Y("1/(Cp*Cp)", "F^-2"); break;
          case 50: Y(t == kTechImpe ? "log Z'/ohm" : "Z' / ohm", ""); break;
          case 51: Y(t == kTechImpe ? "log -Z" + kDq + "/ohm" : "-Z " + kDq + "/ ohm", ""); break;
          default: break;
        }
      }
      break;
    }
    case kTechCp:
    case kTechIchrg:
    case kTechPsa:
    case kTechCpcr:
    case kTechIstep:
    case kTechSonic:
    case kTechOcpt: {
      const bool cp = (t == kTechCp || t == kTechIchrg);
      X("Time", "sec");
      Y("Potential", "V");
      if (t == kTechOcpt) {
        if (k == 3) { if (qcm) Y("Delta Freq", "Hz"); break; }
        if (k == 4) { if (qcm) Y("Delta Mass", "g"); break; }
        if (k == 7) { Y("Resistance", "ohm"); break; }
        if (k != 0 && k != 1 && k != 2 && k != 10 && k != 11) break;
      }
      switch (k) {
        case 0: yu = Ref("V"); break;
        case 1: Y("dE/dt (V/s)", ""); break;
        case 2: Y("dt/dE (s/V)", ""); X("Potential", Ref("V")); break;
        case 3: case 4:
          if (cp) {
            if (m_bDensity) X("Charge Density", "(Q/cm^2)");
            else X("Capacity", "mAh");
            Y("Potential", "V");
          } else if (t == kTechCpcr) {
            if (k == 3) {
              if (m_bDensity) X("Current Density", "(A/cm^2)");
              else X("Current", "A");
              Y("Potential", Ref("V"));
            } else {
              X("Current", "A");
              Y("Power", "Watt");
            }
          }
          break;
        case 5: qcm ? Y("Delta Freq", "Hz") : Y("Current", "A"); break;
        case 6: case 8: if (qcm) Y("Delta Mass", "g"); break;
        case 9:
          volt ? Y("Voltage", "V") : Y("Potential", "V");
          if (m_bSecondChannel) Y("Current", "A");
          if (cp && qcm) Y("Resistance", "ohm");
          break;
        case 10: X("Time", "sec"); qcm ? Y("Delta Freq", "Hz") : Y("Potential", "V"); break;
        case 11:
          volt ? Y("Voltage", "V") : Y("Potential", "V");
          if (m_bSecondChannel && t != kTechOcpt) Y("Current", "A");
          break;
        case 12: Y("Current", "A"); break;
        case 13: Y("Voltage", "V"); break;
        default: break;
      }
      break;
    }
    case kTechSecm:
      if (k == 0) { X("Distance", "um"); Y("Current", "A"); }
      if (k == 3) { X("Distance", "um"); Y("Impedance", "Ohm"); }
      break;
    case kTechPac:
      X("Distance", "um");
      Y(signedCurrent, "A");
      break;
    case kTechPsc:
      X("Distance", "um");
      switch (m_nScanMode) {
        case 0: Y(signedCurrent, "A"); break;
        case 1: Y("Potential", "V"); break;
        case 2: Y("Height", "um"); break;
        case 3:
          switch (k) {
            case 0: case 1: case 2: case 3: case 4: case 5: case 6: Y(kImpedanceY[k].t, kImpedanceY[k].u); break;
            default: break;
          }
          break;
        case 4:
          if (k == 0) Y("Height", "um");
          if (k == 1) Y(signedCurrent, "A");
          break;
        default: break;
      }
      break;
    case kTechSisecm:
      if (k == 0) X("Potential", "V");
      if (k == 1) X("Time", "sec");
      break;
    case kTechDpa:
    case kTechDdpa:
    case kTechStep:
    case kTechSstep:
    case kTechIpad:
    case kTechSmpl: X("Time", "sec"); break;
    case kTechTpa:
      if (k == 0) X("Time", "sec");
      if (k == 1) X("Potential", "V");
      break;
    case kTechSsf:
      if (m_nPlotKind2 == 1) Y("Voltage", "V");
      if (k == 1 || k == 3 || k == 5 || k == 7 || k == 9 || k == 11 || k == 13 || k == 14) X("Time", "sec");
      break;
    case kTechQcm:
      X("Time", "sec");
      Y("Delta Freq", "Hz");
      if (k == 1) Y("Delta Mass", "g");
      if (k == 2) Y("Resistance", "ohm");
      break;
    case kTechEcn:
      X("Time", "sec");
      if (m_nNoiseMode == 0) {
        if (k == 0) Y("Current", "A");
        if (k == 1) { X("log Freq", "Hz"); Y("log i", "A"); }
      } else if (m_nNoiseMode == 1) {
        if (k == 0) Y("Potential", "V");
        if (k == 1) { X("log Freq", "Hz"); Y("log E", "V"); }
      } else if (m_nNoiseMode == 2) {
        if (k == 0) Y("Current", "A");
        if (k == 1) Y("Potential", "V");
        if (k == 3) { X("log Freq", "Hz"); Y("log i", "A"); }
        if (k == 4) { X("log Freq", "Hz"); Y("log E", "V"); }
        if (k == 5) { X("log Freq", "Hz"); Y("log Z", "ohm"); }
      }
      break;
    case kTechLvdt:
      X("Time", "sec");
      Y("Distance", "um");
      if (k == 1) Y("Voltage", "V");
      break;
    case kTechFtacv:
      if (k == 11) { X("Frequency", "Hz"); Y("FT Coefficient", "A"); }
      break;
    case kTechZccc:
      X("Time", "sec");
      if (k == 0) Y("Current", "A");
      if (k == 1) Y("Distance", "um");
      break;
    default: break;
  }

  // Modifiers, later ones overriding earlier ones.
  const std::int32_t* h = m_bHistory;
  const bool d1 = h[0], integral = h[5], semiInt = h[6], semiDer = h[7];
  const bool higher = h[1] || h[2] || h[3] || h[4];
  auto in = [t](std::initializer_list<int> list) {
    for (int v : list)
      if (v == t) return true;
    return false;
  };
  if (t == kTechLsv && k == 10) {
    if (m_bDensity) Y("Power Density", "(W/cm^2)");
    else Y("Power", "W");
  }
  if (integral && !d1 && !higher && !semiDer) {
    if (in({0, 1, 4, 11})) Y("Charge", "C");
    else if (in({2, 6, 7, 8, 9, 10, 22})) Y("Charge", "VA");
    else if (t == kTechPsa) Y("Time", "s");
    else Y("Integral", "");
  }
  if (d1 && !integral && !semiInt) {
    Y("Derivative", in({0, 1, 4, 11}) ? "A/s" : in({2, 6, 7, 8, 9, 10, 22}) ? "A/V" : "");
  }
  if (higher && !integral && !semiInt) {
    if (h[4]) Y("5th Derivative", "");
    else if (h[3]) Y("4th Derivative", "");
    else if (h[2]) Y("3rd Derivative", "");
    else Y("2nd Derivative", "");
  }
  if (semiInt && !d1 && !higher && !integral && !semiDer) Y("Semi Integral", "");
  if (semiDer && !d1 && !higher && !integral && !semiInt) Y("Semi Derivative", "");
  if (m_bSpectrum) {
    if (m_nFtXMode == 0) X("FT Component", "");
    else if (m_nFtXMode == 1) X("Frequency", "Hz");
    else if (m_nFtXMode == 2) X("FT Component", "(1/V)");
    const char* part = m_nFtPart == 1 ? "FT Real Coefficient" : m_nFtPart == 2 ? "FT Imag Coefficient" : "FT Coefficient";
    if (m_nFtYMode == 0) Y(part, "");
    else if (m_nFtYMode == 1) Y(std::string("log (") + part + ")", "");
  }
  if (m_bDimensionless) {
    Y("Dimensionless Current", "");
    if (t == kTechPac || t == kTechPsc) X("Dimensionless Distance", "");
  }
  if (m_bConcProfile) {
    X("Relative Distance", "");
    Y("Relative Concentration", "");
  }
}
