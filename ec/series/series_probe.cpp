// Earlier-series scanning probe dialogs: SECM imaging, surface patterned conditioning,
// probe approach curve and probe scan curve.
#include "series/seriesbuild.h"

using namespace series;

namespace {

const std::vector<std::string> kLong = {"X Axis as Long Direction", "Y Axis as Long Direction"};
const std::vector<std::string> kMotor = {"Auto", "Stepper", "Piezo"};

void Secm32() {
  Dlg d("CSecm32", 298, "Scanning Electrochemical Microscope Parameters");
  d.Num(1013, "Incr. Dist. (um)", &M::m_incrDist, 0.0001, 100)
      .Num(1014, "Incr Time (s)", &M::m_incrTime, 0.002, 0.8)
      .Num(1006, "Probe E (V)", &M::m_probeE, -3.276, 3.276)
      .Num(1007, "Substrate E (V)", &M::m_substrateE, -3.276, 3.276)
      .Num(1010, "X Distance (um)", &M::m_xDistance, -50000, 2550000)
      .Num(1011, "Y Distance (um)", &M::m_yDistance, -50000, 50000)
      .Check(521, "E On", &M::m_e2On)
      .Num(477, "", &M::m_stopRatio, 1, 1000)
      .Num(1043, "Max. Incr (um)", &M::m_maxIncr, 0, 1)
      .Num(139, "Quiet Time (s)", &M::m_quietTime, 1, 100000)
      .Num(1056, "Withdraw Dist (um)", &M::m_withdrawDistance, 0, 10000)
      .Check(1059, "Return to Origin after Run", &M::m_returnToOriginAfterRun)
      .Num(1061, "", &M::m_stopLevel, 0, 0.01)
      .List(321, "Sensitivity (A/V)", &M::m_sensitivity, Decades(3, 12))
      .List(510, "Sensitivity (A/V)", &M::m_e2Sensitivity, Decades(3, 12))
      .Num(1109, "Current Tolerance (%)", &M::m_currentTolerance, 1, 20)
      .Check(1192, "Approach Surface before Imaging", &M::m_approachSurfaceBeforeImaging)
      .Check(523, "i2 &On", &M::m_i2On)
      // Radio groups kept by their clicks.
      .Radio(207, {"End i Ratio (%)", "End i Level (A)"}, &M::m_stopMode).Mirror()
      .Radio(201, kLong, &M::m_longTravelDirection).Mirror()
      .Radio(1106, {"Amperometry", "Potentiometry", "Constant Current"}, &M::m_mode).Mirror()
      .Radio(205, {"Single Direction", "Both Directions"}, &M::m_dataSamplingScheme).Mirror()
      .Defaults([](M& m) { m.m_stopMode = m.m_longTravelDirection = m.m_mode = m.m_dataSamplingScheme = 0; })
      .Disabled({1108, 1109, 205, 206});
  d.Box("Probe Electrode", {1006, 321})
      .Box("Substrate Electrode", {1007, 510, 521, 523})
      .Box("Probe Travel", {1010, 1011, 1013, 1014})
      .Box("Reposition Probe before Run", {1192, 207, 477, 1061, 1043, 1056})
      .Box("Long Travel Direction", {201})
      .Box("SECM Mode", {1106, 1109})
      .Box("Data Sampling Scheme", {205});
  d.Tab({1006, 321, 1007, 510, 521, 523, 1010, 1011, 1013, 1014, 139, 1059, 1192, 207, 477, 1061, 1043, 1056, 201,
         1106, 1109, 205});
}

void Secm32B() {
  Dlg d("CSecm32B", 552, "Scanning Electrochemical Microscope Parameters");
  d.Num(1013, "Incr. Dist. (um)", &M::m_incrDist, 0.0001, 100)
      .Num(1014, "Incr. Time (s)", &M::m_incrTime, 0.002, 60)
      .Num(1006, "Probe E (V)", &M::m_probeE, -10, 10)
      .Num(1007, "Substrate E (V)", &M::m_substrateE, -10, 10)
      .Num(1010, "X Distance (um)", &M::m_xDistance, -50000, 2550000)
      .Num(1011, "Y Distance (um)", &M::m_yDistance, -50000, 50000)
      .Check(521, "E On", &M::m_e2On)
      .Num(139, "Quiet Time (s)", &M::m_quietTime, 1, 100000)
      .Check(1059, "Return to Origin after Run", &M::m_returnToOriginAfterRun)
      .List(321, "Sensitivity (A/V)", &M::m_sensitivity, Decades(3, 12))
      .List(510, "Sensitivity (A/V)", &M::m_e2Sensitivity, Decades(3, 12))
      .Num(1109, "Current Tolerance (%)", &M::m_currentTolerance, 0.01, 5)
      .Check(523, "i2 &On", &M::m_i2On)
      .Radio(201, kLong, &M::m_longTravelDirection)
      .Radio(1106, {"Amperometry", "Potentiometry", "Constant Current"}, &M::m_mode)
      .Radio(203, kMotor, &M::m_motorSelection)
      .Num(1043, "Max Z Incr (um)", &M::m_maxZIncr, 0.0001, 10)
      .Num(1110, "Constant Current (A)", &M::m_constantCurrent, 0.000000000005, 0.000001)
      .Check(1111, "High Resolution ADC", &M::m_highResolutionAdc);
  d.Box("Probe Electrode", {1006, 321})
      .Box("Substrate Electrode", {1007, 510, 521, 523})
      .Box("Probe Travel", {1010, 1011, 1013, 1014})
      .Box("Long Travel Direction", {201})
      .Box("SECM Mode", {1106})
      .Box("Constant Current Mode", {1110, 1109, 1043})
      .Box("Motor Selection", {203});
  d.Tab({1006, 321, 1007, 510, 521, 523, 1010, 1011, 1013, 1014, 139, 1059, 201, 1106, 1110, 1109, 1043, 203, 1111});
}

void Spc32B() {
  Dlg d("CSpc32B", 553, "Surface Patterned Conditioning Parameters");
  d.Check(521, "E On", &M::m_e2On)
      .Check(1059, "Return to Origin after Run", &M::m_returnToOriginAfterRun)
      .List(321, "Sensitivity (A/V)", &M::m_sensitivity, Decades(3, 12))
      .List(510, "Sensitivity (A/V)", &M::m_e2Sensitivity, Decades(3, 12))
      .Num(1013, "Incr. Dist. (um)", &M::m_incrDist, 0.0001, 100)
      .Num(1007, "Substrate E1 (V)", &M::m_substrateE1, -10, 10)
      .Num(1009, "Substrate E2 (V)", &M::m_substrateE2, -10, 10)
      .Num(1010, "X Distance (um)", &M::m_xDistance, -50000, 50000)
      .Num(1011, "Y Distance (um)", &M::m_yDistance, -50000, 50000)
      .Num(1006, "Probe E1 (V)", &M::m_probeE1, -10, 10)
      .Num(539, "Probe E2 (V)", &M::m_probeE2, -10, 10)
      .Num(524, "Hold Time 1 (s)", &M::m_holdTime1, 0, 4000)
      .Num(525, "Hold Time 2 (s)", &M::m_holdTime2, 0, 4000)
      .Radio(201, kLong, &M::m_longTravelDirection)
      .Radio(203, kMotor, &M::m_motorSelection)
      .Button(1335, "Create New Pattern")
      .OnClick(1335, OnCreateNewPattern);
  d.Box("Probe Electrode", {1006, 524, 539, 525, 321})
      .Box("Substrate Electrode", {1007, 1009, 510, 521})
      .Box("Probe Travel", {1010, 1011, 1013})
      .Box("Long Travel Direction", {201})
      .Box("Motor Selection", {203});
  d.Tab({1006, 524, 539, 525, 321, 1007, 1009, 510, 521, 1010, 1011, 1013, 1335, 1059, 201, 203});
}

// The probe and substrate fields that the approach and scan curves share.
void ProbeField(Dlg& d, int id, double pot) {
  switch (id) {
    case 1006: d.Num(1006, "Probe &E (V)", &M::m_probeE, -pot, pot); break;
    case 1007: d.Num(1007, "S&ubstrate E (V)", &M::m_substrateE, -pot, pot); break;
    case 521: d.Check(521, "E2 O&n", &M::m_e2On); break;
    case 1259: d.Check(1259, "E1 Pulse On", &M::m_e1PulseOn); break;
    case 1008: d.Num(1008, "Pulse E (V)", &M::m_pulseE, -pot, pot); break;
    case 1260: d.Num(1260, "Pulse Duration (s)", &M::m_pulseDuration, 0, 10); break;
    case 1261: d.Num(1261, "Delay time (s)", &M::m_delayTime, 0.1, 50); break;
    case 523: d.Check(523, "i2 &On", &M::m_i2On); break;
    case 321: d.List(321, "&Sensitivity (A/V)", &M::m_sensitivity, Decades(3, 12)); break;
    case 510: d.List(510, "Sensiti&vity (A/V)", &M::m_e2Sensitivity, Decades(3, 12)); break;
  }
}

void Pac(const char* cls, int tmpl, bool b) {
  const double pot = b ? 10 : 3.276;
  Dlg d(cls, tmpl, "Probe Approach Curve Parameters");
  for (int id : {521, 477, 1043, 1006, 1007, 1259, 1008, 1260, 1261, 139, 1056, 523, 1061, 321, 510}) {
    switch (id) {
      case 477: d.Num(477, "", &M::m_stopRatio, 1, 1000); break;
      case 1043: d.Num(1043, "Max. &Incr (um)", &M::m_maxIncr, 0.0001, b ? 10 : 1); break;
      case 139: d.Num(139, "&Quiet Time (s)", &M::m_quietTime, 1, 100000); break;
      case 1056: d.Num(1056, "&Withdraw Distance (um)", &M::m_withdrawDistance, 0, 10000); break;
      case 1061: d.Num(1061, "", &M::m_stopLevel, 0, 0.01); break;
      default: ProbeField(d, id, pot);
    }
  }
  d.Radio(201, {"Ratio (%)", "Absolute (A)"}, &M::m_stopMode);
  if (b) {
    d.Radio(203, kMotor, &M::m_motorSelection)
        .Num(1014, "Incr &Time (s)", &M::m_incrTime, 0.001, 0.2)
        .Radio(206, {"Normal", "Fast"}, &M::m_approachSpeed)
        .Check(1111, "High Resolution ADC", &M::m_highResolutionAdc)
        .Box("Motor Selection", {203})
        .Box("Approach Speed", {206});
  } else {
    d.Mirror().Defaults([](M& m) { m.m_stopMode = 0; });
  }
  d.Box("Probe Electrode", {1006, 321})
      .Box("Probe E Pulse before Sampling", {1259, 1008, 1260, 1261})
      .Box("Substrate Electrode", {1007, 510, 521, 523})
      .Box("Probe Stop at Current Level", {201, 477, 1061});
  d.Tab({1006, 321, 1259, 1008, 1260, 1261, 1007, 510, 521, 523, 201, 477, 1061, 1043, 1056, 139, 1014, 203, 206,
         1111});
}

void Pxc(const char* cls, int tmpl, bool b) {
  const double pot = b ? 10 : 3.276;
  Dlg d(cls, tmpl, "Probe Scan Curve Parameters");
  for (int id : {1006, 139, 1007, 521, 1259, 1008, 1260, 1261, 1033, 1014, 1013, 523, 1061, 1062, 321, 510}) {
    switch (id) {
      case 139: d.Num(139, "&Quiet Time (s)", &M::m_quietTime, 0, 100000); break;
      case 1033: d.Num(1033, "&Travel Distance (um)", &M::m_travelDistance, -50000, 50000); break;
      case 1014: d.Num(1014, "Incr &Time (s)", &M::m_incrTime, 0.002, b ? 60 : 0.8); break;
      case 1013: d.Num(1013, "&Incr. Dist. (um)", &M::m_incrDist, b ? 0.001 : 0.0001, 100); break;
      case 1061: d.Num(1061, "<", &M::m_stopBelow, 0, 0.01); break;
      case 1062: d.Num(1062, ">", &M::m_stopAbove, 0, 0.01); break;
      default: ProbeField(d, id, pot);
    }
  }
  if (b) {
    d.Radio(1106, {"Amperometry", "Potentiometry", "Constant Current"}, &M::m_mode)
        .Radio(206, kMotor, &M::m_motorSelection)
        .Radio(204, {"No", "Absolute (A)"}, &M::m_stopMode)
        .Radio(201, {"X", "Y", "Z"}, &M::m_scanDirection)
        .Num(1109, "Current Tolerance (%)", &M::m_currentTolerance, 0.01, 5)
        .Num(1043, "Max Z Incr (um)", &M::m_maxZIncr, 0.0001, 10)
        .Num(1110, "Constant Current (A)", &M::m_constantCurrent, 0.000000000005, 0.000001)
        .Check(1111, "High Resolution ADC", &M::m_highResolutionAdc)
        .Box("Constant Current Mode", {1110, 1109, 1043})
        .Box("Motor Selection", {206});
  } else {
    d.Radio(1106, {"Amperometry", "Potentiometry"}, &M::m_mode)
        .Radio(204, {"No", "Absolute (A)"}, &M::m_stopMode)
        .Mirror()
        .Radio(201, {"X", "Y", "Z"}, &M::m_scanDirection)
        .Mirror()
        .Defaults([](M& m) { m.m_stopMode = m.m_scanDirection = 0; });
  }
  d.Box("Probe Electrode", {1006, 321})
      .Box("Probe E Pulse before Sampling", {1259, 1008, 1260, 1261})
      .Box("Substrate Electrode", {1007, 510, 521, 523})
      .Box("Scan Direction", {201})
      .Box("Probe Stop at Current Level", {204, 1061, 1062})
      .Box("Mode", {1106});
  d.Tab({1006, 321, 1259, 1008, 1260, 1261, 1007, 510, 521, 523, 201, 1033, 1013, 1014, 204, 1061, 1062, 1106, 139,
         1110, 1109, 1043, 206, 1111});
}

}  // namespace

void AddSeriesProbeDialogs() {
  Secm32();
  Secm32B();
  Spc32B();
  Pac("CPac32", 303, false);
  Pac("CPac32B", 550, true);
  Pxc("CPxc32", 327, false);
  Pxc("CPxc32B", 551, true);
}
