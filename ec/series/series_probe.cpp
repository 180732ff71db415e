// Earlier-series scanning probe dialogs: SECM imaging, surface patterned conditioning,
// probe approach curve and probe scan curve.
#include "series/seriesbuild.h"

using namespace series;

namespace {

// Used for m_longTravelDirection by Secm32, Secm32B and Spc32B, so a changed or reordered entry
// reaches all three dialogs. Like kMotor it is a std::vector built at start-up, so
// AddSeriesProbeDialogs must run after this file's static initialisation, not from a static
// initialiser elsewhere.
const std::vector<std::string> kLong = {"X Axis as Long Direction", "Y Axis as Long Direction"};
const std::vector<std::string> kMotor = {"Auto", "Stepper", "Piezo"};

// Has the narrower limits of the two SECM dialogs: potentials stay within 3.276 V either way and
// Incr Time ends at 0.8 s, where Secm32B allows 10 V and 60 s. Nothing is returned or handed on at
// the end, so everything rests on the calls made on the local Dlg.
void Secm32() {
  Dlg d("CSecm32", 298, "Scanning Electrochemical Microscope Parameters");
  // Four radio groups are each followed at once by Mirror, which takes no argument and so belongs
  // to the Radio just before it. Defaults then sets the members of those same four groups to 0, so
  // a further mirrored group needs its member added there as well. Disabled names single buttons
  // by offset: kIdProbeMode + 2 is the third mode, Constant Current, which works only while the
  // button ids of a group run on without gaps.
  d.Num(kIdIncrDist, "Incr. Dist. (um)", &M::m_incrDist, 0.0001, 100)
      .Num(kIdIncrTime, "Incr Time (s)", &M::m_incrTime, 0.002, 0.8)
      .Num(kIdProbeE, "Probe E (V)", &M::m_probeE, -3.276, 3.276)
      .Num(kIdSubstrateE, "Substrate E (V)", &M::m_substrateE, -3.276, 3.276)
      .Num(kIdXDistance, "X Distance (um)", &M::m_xDistance, -50000, 2550000)
      .Num(kIdYDistance, "Y Distance (um)", &M::m_yDistance, -50000, 50000)
      .Check(kIdE2On, "E On", &M::m_e2On)
      .Num(kIdStopRatio, "", &M::m_stopRatio, 1, 1000)
      .Num(kIdMaxIncr, "Max. Incr (um)", &M::m_maxIncr, 0, 1)
      .Num(kIdQuietTime, "Quiet Time (s)", &M::m_quietTime, 1, 100000)
      .Num(kIdWithdrawDistance, "Withdraw Dist (um)", &M::m_withdrawDistance, 0, 10000)
      .Check(kIdReturnToOrigin, "Return to Origin after Run", &M::m_returnToOriginAfterRun)
      .Num(kIdStopLevel, "", &M::m_stopLevel, 0, 0.01)
      .List(kIdSensitivity, "Sensitivity (A/V)", &M::m_sensitivity, Decades(3, 12))
      .List(kIdE2Sensitivity, "Sensitivity (A/V)", &M::m_e2Sensitivity, Decades(3, 12))
      .Num(kIdCurrentTolerance, "Current Tolerance (%)", &M::m_currentTolerance, 1, 20)
      .Check(kIdApproachSurface, "Approach Surface before Imaging", &M::m_approachSurfaceBeforeImaging)
      .Check(kIdI2On, "i2 &On", &M::m_i2On)
      // Radio groups kept by their clicks.
      .Radio(kIdStopMode, {"End i Ratio (%)", "End i Level (A)"}, &M::m_stopMode)
      .Mirror()
      .Radio(kIdFirstRadio, kLong, &M::m_longTravelDirection)
      .Mirror()
      .Radio(kIdProbeMode, {"Amperometry", "Potentiometry", "Constant Current"}, &M::m_mode)
      .Mirror()
      .Radio(kIdSamplingScheme, {"Single Direction", "Both Directions"}, &M::m_dataSamplingScheme)
      .Mirror()
      .Defaults([](M& m) { m.m_stopMode = m.m_longTravelDirection = m.m_mode = m.m_dataSamplingScheme = 0; })
      .Disabled({kIdProbeMode + 2, kIdCurrentTolerance, kIdSamplingScheme, kIdSamplingScheme + 1});
  d.Box("Probe Electrode", {kIdProbeE, kIdSensitivity})
      .Box("Substrate Electrode", {kIdSubstrateE, kIdE2Sensitivity, kIdE2On, kIdI2On})
      .Box("Probe Travel", {kIdXDistance, kIdYDistance, kIdIncrDist, kIdIncrTime})
      .Box("Reposition Probe before Run",
           {kIdApproachSurface, kIdStopMode, kIdStopRatio, kIdStopLevel, kIdMaxIncr, kIdWithdrawDistance})
      .Box("Long Travel Direction", {kIdFirstRadio})
      .Box("SECM Mode", {kIdProbeMode, kIdCurrentTolerance})
      .Box("Data Sampling Scheme", {kIdSamplingScheme});
  // Follows the boxes, not the order in which the fields were added, and names every field of the
  // dialog once, radio groups by their first id. A new field needs an entry here too.
  d.Tab({kIdProbeE,          kIdSensitivity, kIdSubstrateE,       kIdE2Sensitivity, kIdE2On,      kIdI2On,
         kIdXDistance,       kIdYDistance,   kIdIncrDist,         kIdIncrTime,      kIdQuietTime, kIdReturnToOrigin,
         kIdApproachSurface, kIdStopMode,    kIdStopRatio,        kIdStopLevel,     kIdMaxIncr,   kIdWithdrawDistance,
         kIdFirstRadio,      kIdProbeMode,   kIdCurrentTolerance, kIdSamplingScheme});
}

// Leaves out the fields for repositioning the probe but adds motor choice, constant current and
// ADC settings. Control ids are reused with other members: kIdMaxIncr writes m_maxZIncr here and
// m_maxIncr in Secm32, so the id alone does not tell which member a control edits.
void Secm32B() {
  Dlg d("CSecm32B", 552, "Scanning Electrochemical Microscope Parameters");
  // Limits are in the unit of the label: the constant current runs from 5e-12 A to 1e-6 A, that is
  // 5 pA to 1 uA. The radio groups have no Mirror call, and there is no Defaults step either.
  d.Num(kIdIncrDist, "Incr. Dist. (um)", &M::m_incrDist, 0.0001, 100)
      .Num(kIdIncrTime, "Incr. Time (s)", &M::m_incrTime, 0.002, 60)
      .Num(kIdProbeE, "Probe E (V)", &M::m_probeE, -10, 10)
      .Num(kIdSubstrateE, "Substrate E (V)", &M::m_substrateE, -10, 10)
      .Num(kIdXDistance, "X Distance (um)", &M::m_xDistance, -50000, 2550000)
      .Num(kIdYDistance, "Y Distance (um)", &M::m_yDistance, -50000, 50000)
      .Check(kIdE2On, "E On", &M::m_e2On)
      .Num(kIdQuietTime, "Quiet Time (s)", &M::m_quietTime, 1, 100000)
      .Check(kIdReturnToOrigin, "Return to Origin after Run", &M::m_returnToOriginAfterRun)
      .List(kIdSensitivity, "Sensitivity (A/V)", &M::m_sensitivity, Decades(3, 12))
      .List(kIdE2Sensitivity, "Sensitivity (A/V)", &M::m_e2Sensitivity, Decades(3, 12))
      .Num(kIdCurrentTolerance, "Current Tolerance (%)", &M::m_currentTolerance, 0.01, 5)
      .Check(kIdI2On, "i2 &On", &M::m_i2On)
      .Radio(kIdFirstRadio, kLong, &M::m_longTravelDirection)
      .Radio(kIdProbeMode, {"Amperometry", "Potentiometry", "Constant Current"}, &M::m_mode)
      .Radio(kIdMotorSelection, kMotor, &M::m_motorSelection)
      .Num(kIdMaxIncr, "Max Z Incr (um)", &M::m_maxZIncr, 0.0001, 10)
      .Num(kIdConstantCurrent, "Constant Current (A)", &M::m_constantCurrent, 0.000000000005, 0.000001)
      .Check(kIdHighResolutionAdc, "High Resolution ADC", &M::m_highResolutionAdc);
  d.Box("Probe Electrode", {kIdProbeE, kIdSensitivity})
      .Box("Substrate Electrode", {kIdSubstrateE, kIdE2Sensitivity, kIdE2On, kIdI2On})
      .Box("Probe Travel", {kIdXDistance, kIdYDistance, kIdIncrDist, kIdIncrTime})
      .Box("Long Travel Direction", {kIdFirstRadio})
      .Box("SECM Mode", {kIdProbeMode})
      .Box("Constant Current Mode", {kIdConstantCurrent, kIdCurrentTolerance, kIdMaxIncr})
      .Box("Motor Selection", {kIdMotorSelection});
  d.Tab({kIdProbeE, kIdSensitivity, kIdSubstrateE, kIdE2Sensitivity, kIdE2On, kIdI2On, kIdXDistance, kIdYDistance,
         kIdIncrDist, kIdIncrTime, kIdQuietTime, kIdReturnToOrigin, kIdFirstRadio, kIdProbeMode, kIdConstantCurrent,
         kIdCurrentTolerance, kIdMaxIncr, kIdMotorSelection, kIdHighResolutionAdc});
}

// Edits two sets of probe and substrate potentials. kIdProbeE and kIdSubstrateE serve the first
// set and write m_probeE1 and m_substrateE1, not the m_probeE and m_substrateE of the SECM
// dialogs, so the values are kept apart.
void Spc32B() {
  Dlg d("CSpc32B", 553, "Surface Patterned Conditioning Parameters");
  d.Check(kIdE2On, "E On", &M::m_e2On)
      .Check(kIdReturnToOrigin, "Return to Origin after Run", &M::m_returnToOriginAfterRun)
      .List(kIdSensitivity, "Sensitivity (A/V)", &M::m_sensitivity, Decades(3, 12))
      .List(kIdE2Sensitivity, "Sensitivity (A/V)", &M::m_e2Sensitivity, Decades(3, 12))
      .Num(kIdIncrDist, "Incr. Dist. (um)", &M::m_incrDist, 0.0001, 100)
      .Num(kIdSubstrateE, "Substrate E1 (V)", &M::m_substrateE1, -10, 10)
      .Num(kIdSubstrateE2, "Substrate E2 (V)", &M::m_substrateE2, -10, 10)
      .Num(kIdXDistance, "X Distance (um)", &M::m_xDistance, -50000, 50000)
      .Num(kIdYDistance, "Y Distance (um)", &M::m_yDistance, -50000, 50000)
      .Num(kIdProbeE, "Probe E1 (V)", &M::m_probeE1, -10, 10)
      .Num(kIdProbeE2, "Probe E2 (V)", &M::m_probeE2, -10, 10)
      .Num(kIdHoldTime1, "Hold Time 1 (s)", &M::m_holdTime1, 0, 4000)
      .Num(kIdHoldTime2, "Hold Time 2 (s)", &M::m_holdTime2, 0, 4000)
      .Radio(kIdFirstRadio, kLong, &M::m_longTravelDirection)
      .Radio(kIdMotorSelection, kMotor, &M::m_motorSelection)
      .Button(kIdCreateNewPattern, "Create New Pattern")
      .OnClick(kIdCreateNewPattern, OnCreateNewPattern);
  d.Box("Probe Electrode", {kIdProbeE, kIdHoldTime1, kIdProbeE2, kIdHoldTime2, kIdSensitivity})
      .Box("Substrate Electrode", {kIdSubstrateE, kIdSubstrateE2, kIdE2Sensitivity, kIdE2On})
      .Box("Probe Travel", {kIdXDistance, kIdYDistance, kIdIncrDist})
      .Box("Long Travel Direction", {kIdFirstRadio})
      .Box("Motor Selection", {kIdMotorSelection});
  d.Tab({kIdProbeE, kIdHoldTime1, kIdProbeE2, kIdHoldTime2, kIdSensitivity, kIdSubstrateE, kIdSubstrateE2,
         kIdE2Sensitivity, kIdE2On, kIdXDistance, kIdYDistance, kIdIncrDist, kIdCreateNewPattern, kIdReturnToOrigin,
         kIdFirstRadio, kIdMotorSelection});
}

// The probe and substrate fields that the approach and scan curves share.
void ProbeField(Dlg& d, int id, double pot) {
  // Reached from the default branch of Pac and Pxc, after they have dealt with the ids that are
  // theirs alone. There is no default here, so an id that neither the caller nor this switch knows
  // adds no control and raises no error. pot is the positive limit and is negated for the lower
  // bound: 3.276 gives -3.276 to 3.276.
  switch (id) {
    case kIdProbeE: d.Num(kIdProbeE, "Probe &E (V)", &M::m_probeE, -pot, pot); break;
    case kIdSubstrateE: d.Num(kIdSubstrateE, "S&ubstrate E (V)", &M::m_substrateE, -pot, pot); break;
    case kIdE2On: d.Check(kIdE2On, "E2 O&n", &M::m_e2On); break;
    case kIdE1PulseOn: d.Check(kIdE1PulseOn, "E1 Pulse On", &M::m_e1PulseOn); break;
    case kIdPulseE: d.Num(kIdPulseE, "Pulse E (V)", &M::m_pulseE, -pot, pot); break;
    case kIdPulseDuration: d.Num(kIdPulseDuration, "Pulse Duration (s)", &M::m_pulseDuration, 0, 10); break;
    case kIdDelayTime: d.Num(kIdDelayTime, "Delay time (s)", &M::m_delayTime, 0.1, 50); break;
    case kIdI2On: d.Check(kIdI2On, "i2 &On", &M::m_i2On); break;
    // The ampersand marks the Win32 access key. The letters in this shared set, E, U, N, O, S and
    // V, are distinct, with V for the second list since the first one has S. Labels that a caller
    // adds should stay clear of them.
    case kIdSensitivity: d.List(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, Decades(3, 12)); break;
    case kIdE2Sensitivity: d.List(kIdE2Sensitivity, "Sensiti&vity (A/V)", &M::m_e2Sensitivity, Decades(3, 12)); break;
  }
}

// Builds both approach curve dialogs. b widens the potentials from 3.276 to 10 V and the largest
// increment from 1 to 10 um, and adds motor, increment time, approach speed and ADC controls.
// Without b the stop mode is mirrored and defaulted to 0 instead.
void Pac(const char* cls, int tmpl, bool b) {
  const double pot = b ? 10 : 3.276;
  Dlg d(cls, tmpl, "Probe Approach Curve Parameters");
  // Sets the order in which the controls are added; the tab order is given separately at the end.
  // Each id first meets the cases for this curve, and the rest fall to ProbeField. kIdPulseE, for
  // example, has no case here, so with b false it becomes a number field from -3.276 to 3.276.
  for (int id : std::initializer_list<int>{kIdE2On, kIdStopRatio, kIdMaxIncr, kIdProbeE, kIdSubstrateE, kIdE1PulseOn,
                                           kIdPulseE, kIdPulseDuration, kIdDelayTime, kIdQuietTime, kIdWithdrawDistance,
                                           kIdI2On, kIdStopLevel, kIdSensitivity, kIdE2Sensitivity}) {
    switch (id) {
      case kIdStopRatio: d.Num(kIdStopRatio, "", &M::m_stopRatio, 1, 1000); break;
      case kIdMaxIncr: d.Num(kIdMaxIncr, "Max. &Incr (um)", &M::m_maxIncr, 0.0001, b ? 10 : 1); break;
      case kIdQuietTime: d.Num(kIdQuietTime, "&Quiet Time (s)", &M::m_quietTime, 1, 100000); break;
      case kIdWithdrawDistance:
        d.Num(kIdWithdrawDistance, "&Withdraw Distance (um)", &M::m_withdrawDistance, 0, 10000);
        break;
      case kIdStopLevel: d.Num(kIdStopLevel, "", &M::m_stopLevel, 0, 0.01); break;
      default: ProbeField(d, id, pot);
    }
  }
  // Has to stay the last control added before the branch: when b is false, Mirror comes next and
  // refers to this group only by following it.
  d.Radio(kIdFirstRadio, {"Ratio (%)", "Absolute (A)"}, &M::m_stopMode);
  if (b) {
    d.Radio(kIdMotorSelection, kMotor, &M::m_motorSelection)
        .Num(kIdIncrTime, "Incr &Time (s)", &M::m_incrTime, 0.001, 0.2)
        .Radio(kIdApproachSpeed, {"Normal", "Fast"}, &M::m_approachSpeed)
        .Check(kIdHighResolutionAdc, "High Resolution ADC", &M::m_highResolutionAdc)
        .Box("Motor Selection", {kIdMotorSelection})
        .Box("Approach Speed", {kIdApproachSpeed});
  } else {
    d.Mirror().Defaults([](M& m) { m.m_stopMode = 0; });
  }
  d.Box("Probe Electrode", {kIdProbeE, kIdSensitivity})
      .Box("Probe E Pulse before Sampling", {kIdE1PulseOn, kIdPulseE, kIdPulseDuration, kIdDelayTime})
      .Box("Substrate Electrode", {kIdSubstrateE, kIdE2Sensitivity, kIdE2On, kIdI2On})
      .Box("Probe Stop at Current Level", {kIdFirstRadio, kIdStopRatio, kIdStopLevel});
  // One tab list serves both variants. With b false it still names kIdIncrTime, kIdMotorSelection,
  // kIdApproachSpeed and kIdHighResolutionAdc, which only the b branch adds, so Tab must accept
  // ids without a control.
  d.Tab({kIdProbeE,     kIdSensitivity, kIdE1PulseOn,      kIdPulseE,        kIdPulseDuration,
         kIdDelayTime,  kIdSubstrateE,  kIdE2Sensitivity,  kIdE2On,          kIdI2On,
         kIdFirstRadio, kIdStopRatio,   kIdStopLevel,      kIdMaxIncr,       kIdWithdrawDistance,
         kIdQuietTime,  kIdIncrTime,    kIdMotorSelection, kIdApproachSpeed, kIdHighResolutionAdc});
}

// Works like Pac: a loop with its own cases, ProbeField for the rest, then a branch on b. The ids
// serve other purposes, though: kIdFirstRadio is the scan direction here and the stop mode in Pac,
// while the stop mode uses kIdScanStopMode.
void Pxc(const char* cls, int tmpl, bool b) {
  const double pot = b ? 10 : 3.276;
  Dlg d(cls, tmpl, "Probe Scan Curve Parameters");
  for (int id : std::initializer_list<int>{kIdProbeE, kIdQuietTime, kIdSubstrateE, kIdE2On, kIdE1PulseOn, kIdPulseE,
                                           kIdPulseDuration, kIdDelayTime, kIdTravelDistance, kIdIncrTime, kIdIncrDist,
                                           kIdI2On, kIdStopLevel, kIdStopAbove, kIdSensitivity, kIdE2Sensitivity}) {
    switch (id) {
      case kIdQuietTime: d.Num(kIdQuietTime, "&Quiet Time (s)", &M::m_quietTime, 0, 100000); break;
      case kIdTravelDistance:
        d.Num(kIdTravelDistance, "&Travel Distance (um)", &M::m_travelDistance, -50000, 50000);
        break;
      case kIdIncrTime: d.Num(kIdIncrTime, "Incr &Time (s)", &M::m_incrTime, 0.002, b ? 60 : 0.8); break;
      case kIdIncrDist: d.Num(kIdIncrDist, "&Incr. Dist. (um)", &M::m_incrDist, b ? 0.001 : 0.0001, 100); break;
      // Writes m_stopBelow, not the m_stopLevel that Pac binds to the same id.
      case kIdStopLevel: d.Num(kIdStopLevel, "<", &M::m_stopBelow, 0, 0.01); break;
      case kIdStopAbove: d.Num(kIdStopAbove, ">", &M::m_stopAbove, 0, 0.01); break;
      default: ProbeField(d, id, pot);
    }
  }
  if (b) {
    // Only this branch offers Constant Current as a third mode, so the fields for that mode are
    // added here too; the other branch lists two modes and has none of them.
    d.Radio(kIdProbeMode, {"Amperometry", "Potentiometry", "Constant Current"}, &M::m_mode)
        .Radio(kIdScanMotorSelection, kMotor, &M::m_motorSelection)
        .Radio(kIdScanStopMode, {"No", "Absolute (A)"}, &M::m_stopMode)
        .Radio(kIdFirstRadio, {"X", "Y", "Z"}, &M::m_scanDirection)
        .Num(kIdCurrentTolerance, "Current Tolerance (%)", &M::m_currentTolerance, 0.01, 5)
        .Num(kIdMaxIncr, "Max Z Incr (um)", &M::m_maxZIncr, 0.0001, 10)
        .Num(kIdConstantCurrent, "Constant Current (A)", &M::m_constantCurrent, 0.000000000005, 0.000001)
        .Check(kIdHighResolutionAdc, "High Resolution ADC", &M::m_highResolutionAdc)
        .Box("Constant Current Mode", {kIdConstantCurrent, kIdCurrentTolerance, kIdMaxIncr})
        .Box("Motor Selection", {kIdScanMotorSelection});
  } else {
    // m_mode is left out of both Mirror and Defaults; only the stop mode and the scan direction
    // are mirrored and set to 0.
    d.Radio(kIdProbeMode, {"Amperometry", "Potentiometry"}, &M::m_mode)
        .Radio(kIdScanStopMode, {"No", "Absolute (A)"}, &M::m_stopMode)
        .Mirror()
        .Radio(kIdFirstRadio, {"X", "Y", "Z"}, &M::m_scanDirection)
        .Mirror()
        .Defaults([](M& m) { m.m_stopMode = m.m_scanDirection = 0; });
  }
  d.Box("Probe Electrode", {kIdProbeE, kIdSensitivity})
      .Box("Probe E Pulse before Sampling", {kIdE1PulseOn, kIdPulseE, kIdPulseDuration, kIdDelayTime})
      .Box("Substrate Electrode", {kIdSubstrateE, kIdE2Sensitivity, kIdE2On, kIdI2On})
      .Box("Scan Direction", {kIdFirstRadio})
      .Box("Probe Stop at Current Level", {kIdScanStopMode, kIdStopLevel, kIdStopAbove})
      .Box("Mode", {kIdProbeMode});
  d.Tab({kIdProbeE,     kIdSensitivity,        kIdE1PulseOn,
         kIdPulseE,     kIdPulseDuration,      kIdDelayTime,
         kIdSubstrateE, kIdE2Sensitivity,      kIdE2On,
         kIdI2On,       kIdFirstRadio,         kIdTravelDistance,
         kIdIncrDist,   kIdIncrTime,           kIdScanStopMode,
         kIdStopLevel,  kIdStopAbove,          kIdProbeMode,
         kIdQuietTime,  kIdConstantCurrent,    kIdCurrentTolerance,
         kIdMaxIncr,    kIdScanMotorSelection, kIdHighResolutionAdc});
}

}  // namespace

// The one function here that other files can call; the builders sit in the unnamed namespace.
// Class name, template number and, for Pac and Pxc, the flag belong together: CPac32B needs 550
// and true to get the controls of the wider variant.
void AddSeriesProbeDialogs() {
  Secm32();
  Secm32B();
  Spc32B();
  Pac("CPac32", 303, false);
  Pac("CPac32B", 550, true);
  Pxc("CPxc32", 327, false);
  Pxc("CPxc32B", 551, true);
}
