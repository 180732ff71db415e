// Tables of the scanning probe technique dialogs.
#include "setup/techdlg.h"

namespace {
using M = TechDialogMembers;

// Binds the first sensitivity list to m_sensitivity. In most tables here that is the probe's list,
// but DlgSisecm uses it for the substrate, so the member alone does not tell which electrode a
// value belongs to.
TechFieldDef Sens(const char* label, int exch) {
  return ListField(kIdSensitivity, label, &M::m_sensitivity, TechList::Sensitivity, exch);
}
// Counterpart of Sens for the other electrode: it has its own id constant and member but the same
// TechList::Sensitivity choices, so both lists can stand in one dialog.
TechFieldDef Sens2(const char* label, int exch) {
  return ListField(kIdE2Sensitivity, label, &M::m_e2Sensitivity, TechList::Sensitivity, exch);
}

// The probe pulse block before sampling: exchange positions of Pulse E, Duration, Pulse 2 E, Duration 2, Delay, On.
std::vector<TechFieldDef> PulseBlock(const char* pulseLabel, double maxTime, double minDelay, double maxDelay,
                                     const int (&x)[6]) {
  // The entries of x follow the field order below, not rising positions: {7, 9, 8, 10, 11, 6} puts
  // Pulse E at 7, its duration at 9, Pulse 2 E at 8 and E1 Pulse On at 6. Taking x as a reference
  // to int[6] makes an array of another length fail to compile. maxTime caps both durations, which
  // start at 0, while the delay takes both of its limits from the caller.
  return {
      FloatField(kIdPulseE, pulseLabel, &M::m_pulseE, -10, 10, x[0]),
      FloatField(kIdPulseDuration, "Pulse Duration (s) ...", &M::m_pulseTime, 0, maxTime, x[1]),
      FloatField(1009, "Pulse 2 E (V) ..........", &M::m_pulseE2, -10, 10, x[2]),
      FloatField(1262, "Pulse 2 Duration (s)..", &M::m_pulseTime2, 0, maxTime, x[3]),
      FloatField(kIdDelayTime, "Delay time (s) ..........", &M::m_delayTime, minDelay, maxDelay, x[4]),
      CheckField(kIdE1PulseOn, "E1 Pulse On", &M::m_e1PulseOn, x[5]),
  };
}

// Copies b onto the end of a, so callers may pass a braced list that dies with the statement. b
// must not be a itself, because inserting a vector's own range into it is undefined.
void Append(std::vector<TechFieldDef>& a, const std::vector<TechFieldDef>& b) { a.insert(a.end(), b.begin(), b.end()); }

// Builds both SECM dialogs, 731 when second is false and 732 when it is true. The order of the
// appends is the field order of the table; the last argument of a field is its exchange position,
// which is independent of that order. Positions run from 1 to 24 in 731 and from 1 to 30 in 732
// without gap or repeat, so a new field needs a free number in each dialog that gets it.
TechDialogDef SecmDef(bool second) {
  // Picks the position for the variant being built: x(20, 24) gives 20 for dialog 731 and 24 for
  // 732. A plain number, such as 3 for Probe E, holds in both.
  auto x = [second](int first, int other) { return second ? other : first; };
  TechDialogDef d{second ? 732 : 731, "Scanning Electrochemical Microscope Parameters", {}};
  // A reference, so the assignment and appends below fill d.fields directly.
  auto& f = d.fields;
  // Assignment replaces the whole vector, so it has to stay ahead of the Append calls.
  f = {
      FloatField(kIdProbeE, "Probe E (V) ...........", &M::m_probeE, -10, 10, 3),
      FloatField(kIdQuietTime, "Quiet Time (s) .........", &M::m_quietTime, 1, 100000, 8),
      Sens("Sensitivity (A/V) ....", 10),
  };
  // For 732 this gives 24, 26, 25, 27, 28, 23: both pulse potentials are numbered before both
  // durations, although the fields alternate in the table.
  const int px[6] = {x(20, 24), x(21, 26), x(22, 25), x(23, 27), x(24, 28), x(19, 23)};
  // Pulses may last up to 500 s here, against 10 s in PacDef and PxcDef.
  Append(f, PulseBlock("Pulse E (V) ................", 500, 0.001, 500, px));
  Append(f, {
                FloatField(kIdSubstrateE, "Substrate E (V) ......", &M::m_substrateE, -10, 10, 4),
                Sens2("Sensitivity (A/V) ....", 11),
                CheckField(kIdE2On, "E On", &M::m_e2On, 7),
                CheckField(kIdI2On, "i2 &On", &M::m_i2On, x(12, 13)),
            });
  if (!second) {
    // Impedance is the third choice here and the fourth in the other variant, where Constant
    // Current comes before it. Both lists are bound to m_secmMode, so code that reads the mode by
    // its place in the list has to know which dialog filled it.
    f.push_back(RadioField(203, {"Amperometry", "Potentiometry", "Impedance"}, &M::m_secmMode, 14));
  } else {
    // The mode radio uses id 206 in this variant because 203 is taken by the motor radio further
    // down. The mode title in d.groups switches its key in the same way.
    f.push_back(RadioField(206, {"Amperometry", "Potentiometry", "Constant Current", "Impedance"}, &M::m_secmMode, 22));
    // Only 732 offers these fields, matching its Constant Current mode. The current may reach 1e-6
    // A, a hundred times the 1e-8 A limit of the same field in PxcDef.
    Append(f, {
                  FloatField(kIdConstantCurrent, "Constant Current (A) .....", &M::m_current, 0.000000000005, 0.000001,
                             17),
                  FloatField(kIdCurrentTolerance, "Tolerance (%) ..............", &M::m_tolerance, 0.01, 5, 12),
                  FloatField(kIdMaxIncr, "Max Z Incr (um) ............", &M::m_maxIncr, 0.0001, 10, 16),
              });
  }
  // Shared by both variants but appended at different points: right after the mode radio in 731,
  // and after the tilt ratios in 732. Its positions differ as well, for example Amplitude is 15 in
  // 731 and 20 in 732.
  const std::vector<TechFieldDef> impedance = {
      FloatField(kIdFrequency, "Frequency (Hz) ...", &M::m_frequency, 1, 1000000, x(16, 21)),
      FloatField(kIdAmplitude, second ? "Amplitude (V) ........." : "Amplitude (V) ...", &M::m_amplitude, 0.0001, 0.7,
                 x(15, 20)),
      CheckField(1549, "Bias DC Current", &M::m_biasDc, x(18, 19)),
      CheckField(524, "AutoSens", &M::m_autoSens, x(17, 18)),
  };
  if (!second) Append(f, impedance);
  // Increment distance and increment time together set the travel speed: 1 um every 0.02 s moves
  // the probe at 50 um/s.
  Append(f, {
                FloatField(kIdXDistance, "X Distance (um) .....", &M::m_xDist, -50000, 2550000, 5),
                FloatField(kIdYDistance, "Y Distance (um) .....", &M::m_yDist, -50000, 50000, 6),
                FloatField(kIdIncrDist, "Incr. Dist. (um) .......", &M::m_incrDist, 0.0001, 100, 1),
                FloatField(kIdIncrTime, "Incr. Time (s) ........", &M::m_incrTime, 0.002, 60, 2),
                CheckField(kIdReturnToOrigin, "Return to Origin after Run", &M::m_returnToOrigin, 9),
            });
  if (second) {
    Append(f, {
                  FloatField(1710, "X Tilt Ratio: ", &M::m_tiltX, -0.2, 0.2, 29),
                  FloatField(1711, "Y Tilt Ratio: ", &M::m_tiltY, -0.2, 0.2, 30),
              });
    // Later than in 731, because the table order of 732 has the travel and tilt fields ahead of
    // the impedance block.
    Append(f, impedance);
    f.push_back(RadioField(203, {"Auto", "Stepper", "Piezo"}, &M::m_motor, 15));
  }
  // Position 13 belongs to i2 On in 732, so this radio moves to 14 there; in 731 i2 On holds 12,
  // which leaves 13 for this one.
  f.push_back(
      RadioField(kIdFirstRadio, {"X Axis as Long Direction", "Y Axis as Long Direction"}, &M::m_longAxisY, x(13, 14)));
  // Each title is keyed by the id of the first field in its block. Putting another field at the
  // head of a block, or renumbering its radio, means changing the key here too.
  d.groups = {{kIdProbeE, "Probe Electrode"},          {kIdPulseE, "Probe E Pulse before Sampling"},
              {kIdSubstrateE, "Substrate Electrode"},  {second ? 206 : 203, "SECM Mode"},
              {kIdFrequency, "Impedance mode"},        {kIdXDistance, "Probe Travel"},
              {kIdFirstRadio, "Long Travel Direction"}};
  // These titles go with blocks that only 732 contains. Key 203 now stands for the motor radio,
  // while in 731 the same id carries the SECM Mode title.
  if (second) {
    d.groups.push_back({kIdConstantCurrent, "Constant Current Mode"});
    d.groups.push_back({203, "Motor Selection"});
  }
  return d;
}

// Builds the approach curve dialogs 735 and 736. They share positions 1 to 20, and 736 adds a
// single field, the motor radio at 21, so no position needs to be chosen per variant.
TechDialogDef PacDef(bool second) {
  TechDialogDef d{second ? 736 : 735, "Probe Approach Curve Parameters", {}};
  auto& f = d.fields;
  f = {
      FloatField(kIdProbeE, "Probe &E (V) ............", &M::m_probeE, -10, 10, 4),
      Sens("&Sensitivity (A/V) ......", 16),
  };
  const int px[6] = {7, 9, 8, 10, 11, 6};
  // The two variants differ in this block by the dots of one caption only; limits and positions
  // are the same.
  Append(f, PulseBlock(second ? "Pulse E (V) ................" : "Pulse E (V) .............", 10, 0.001, 50, px));
  Append(f, {
                FloatField(kIdSubstrateE, "S&ubstrate E (V) ........", &M::m_substrateE, -10, 10, 5),
                Sens2("Sensiti&vity (A/V) ......", 17),
                CheckField(kIdE2On, "E2 O&n", &M::m_e2On, 1),
                CheckField(kIdI2On, "i2 &On", &M::m_i2On, 14),
            });
  // This list has no Auto entry, unlike the motor lists of the other dialogs. Stepper is therefore
  // the first choice here and the second elsewhere, although m_motor receives the selection in
  // each case.
  if (second) f.push_back(RadioField(204, {"Stepper", "Piezo"}, &M::m_motor, 21));
  // The stop edits stand beside their buttons on screen; in the template they follow the group.
  Append(f, {
                RadioField(206, {"Normal", "Fast"}, &M::m_fastApproach, 20),
                RadioField(kIdFirstRadio, {"Ratio (%) ..........", "Absolute (A) ...."}, &M::m_stopMode, 18),
                FloatField(kIdStopRatio, "", &M::m_endCurrentRatio, 1, 1000, 2),
                FloatField(kIdStopLevel, "", &M::m_iLimitLow, 0, 0.01, 15),
                FloatField(kIdMaxIncr, "Max. &Incr (um) ......................", &M::m_maxIncr, 0.0001, 10, 3),
                FloatField(kIdWithdrawDistance, "&Withdraw Distance (um) .......", &M::m_withdrawDist, 0, 10000, 13),
                FloatField(kIdIncrTime, "Incr &Time (s) .........................", &M::m_incrTime, 0.001, 0.2, 19),
                FloatField(kIdQuietTime, "&Quiet Time (s) .......................", &M::m_quietTime, 1, 100000, 12),
            });
  // Id 206 titles the approach speed here, the mode in dialog 732 and the motor in 734. Such plain
  // radio ids have a meaning only within one dialog.
  d.groups = {{kIdProbeE, "Probe Electrode"},
              {kIdPulseE, "Probe E Pulse before Sampling"},
              {kIdSubstrateE, "Substrate Electrode"},
              {206, "Approach Speed"},
              {kIdFirstRadio, "Probe Stop at Current Level"}};
  if (second) d.groups.push_back({204, "Motor Selection"});
  return d;
}

// Builds the probe scan dialogs, 733 with positions 1 to 25 and 734 with positions 1 to 32.
// Several shared fields move between the two, so check both results of x before giving a number to
// a new field.
TechDialogDef PxcDef(bool second) {
  auto x = [second](int first, int other) { return second ? other : first; };
  TechDialogDef d{second ? 734 : 733, "Probe Scan Curve Parameters", {}};
  auto& f = d.fields;
  f = {
      FloatField(kIdProbeE, "Probe &E (V) ............", &M::m_probeE, -10, 10, 1),
      Sens("&Sensitivity (A/V) ......", x(17, 15)),
  };
  // Gives 6, 7, 8, 9, 10, 5 for 733 and 5, 7, 6, 8, 9, 4 for 734. In 734 the pulse potentials are
  // thus numbered before the durations, while 733 keeps them in field order; E1 Pulse On precedes
  // the rest in both.
  const int px[6] = {x(6, 5), 7, x(8, 6), x(9, 8), x(10, 9), x(5, 4)};
  // The delay starts at 0.1 s, a hundred times the 0.001 s minimum passed by SecmDef and PacDef.
  Append(f, PulseBlock(second ? "Pulse E (V) ............" : "Pulse E (V) ................", 10, 0.1, 50, px));
  Append(f, {
                FloatField(kIdSubstrateE, "S&ubstrate E (V) ........", &M::m_substrateE, -10, 10, 3),
                Sens2("Sensiti&vity (A/V) ......", x(18, 16)),
                CheckField(kIdE2On, "E2 O&n", &M::m_e2On, x(4, 28)),
                CheckField(kIdI2On, "i2 &On", &M::m_i2On, x(14, 29)),
            });
  if (!second) {
    f.push_back(RadioField(207, {"Amperometry", "Potentiometry", "Impedance"}, &M::m_secmMode, 21));
  } else {
    // The ids jump from 1654 to 1222, so they are listed button by button, in the order of the
    // captions, instead of being given as one first id.
    f.push_back(RadioFieldIds({1654, 1222, 1223, 1224, 1225},
                              {"Amperometry", "Potentiometry", "Constant Current", "Impedance", "Constant Impedance"},
                              &M::m_secmMode, 30));
    Append(f, {
                  FloatField(kIdConstantCurrent, "Constant Current (A) .....", &M::m_current, 0.000000000005,
                             0.00000001, 22),
                  FloatField(kIdCurrentTolerance, "Tolerance (%) ..............", &M::m_tolerance, 0.01, 5, 20),
                  FloatField(kIdMaxIncr, "Max Z Incr (um) ............", &M::m_maxIncr, 0.0001, 10, 21),
              });
  }
  // m_stopMode is shared with PacDef, but there the first choice is Ratio and here it is No.
  // Likewise m_iLimitLow is the single absolute stop level in PacDef, and here the lower of two
  // limits. For 734 the frequency starts at 1000 Hz instead of 1 Hz, and the amplitude at 0.00001
  // V instead of 0.0001 V.
  Append(f, {
                RadioField(204, {"No", "Absolute (A)"}, &M::m_stopMode, x(19, 18)),
                FloatField(kIdStopLevel, "<", &M::m_iLimitLow, 0, 0.01, x(15, 13)),
                FloatField(kIdStopAbove, ">", &M::m_iLimitHigh, 0, 0.01, x(16, 14)),
                FloatField(kIdFrequency, "Frequency (Hz) ...", &M::m_frequency, second ? 1000 : 1, 1000000, x(23, 26)),
                FloatField(kIdAmplitude, second ? "Amplitude (V) ......." : "Amplitude (V) ...", &M::m_amplitude,
                           second ? 0.00001 : 0.0001, 0.7, 25),
            });
  // Offered only in 734, the variant whose mode list includes Constant Impedance.
  if (second) f.push_back(FloatField(1636, "Impedance (ohm) ..", &M::m_impedance, 1000, 1000000, 27));
  Append(f, {
                CheckField(1549, "Bias DC Current", &M::m_biasDc, 24),
                CheckField(524, "AutoSens", &M::m_autoSens, x(22, 23)),
            });
  if (second) f.push_back(RadioField(206, {"Auto", "Stepper", "Piezo"}, &M::m_motor, 17));
  Append(f,
         {
             RadioField(kIdFirstRadio, {"X", "Y", "Z"}, &M::m_scanDirection, x(20, 19)),
             FloatField(kIdTravelDistance, "&Travel Distance (um) ...........", &M::m_travelDist, -50000, 50000,
                        x(11, 10)),
             FloatField(kIdIncrDist, "&Incr. Dist. (um) .....................", &M::m_incrDist, 0.001, 100, x(13, 12)),
             FloatField(kIdIncrTime, "Incr &Time (s) ........................", &M::m_incrTime, 0.002, 60, x(12, 11)),
             FloatField(kIdQuietTime, "&Quiet Time (s) ......................", &M::m_quietTime, 0, 100000, 2),
         });
  // These close both the table and the numbering of 734, whereas in SecmDef further fields follow
  // the tilt ratios.
  if (second)
    Append(f, {
                  FloatField(1710, "X Tilt Ratio: ", &M::m_tiltX, -0.2, 0.2, 31),
                  FloatField(1711, "Y Tilt Ratio: ", &M::m_tiltY, -0.2, 0.2, 32),
              });
  // The mode key is the first id of whichever radio was added above, 1654 or 207.
  d.groups = {{kIdProbeE, "Probe Electrode"},         {kIdPulseE, "Probe E Pulse before Sampling"},
              {kIdSubstrateE, "Substrate Electrode"}, {second ? 1654 : 207, "Mode"},
              {204, "Probe Stop at Current Level"},   {kIdFrequency, "Impedance mode"},
              {kIdFirstRadio, "Scan Direction"}};
  if (second) {
    d.groups.push_back({kIdConstantCurrent, "Constant Current Mode"});
    d.groups.push_back({206, "Motor Selection"});
  }
  return d;
}
}  // namespace

// The table is built on the first call and kept until the program ends, so callers may hold on to
// the reference. Since C++11, initialization of a local static runs once even when threads race to
// make the first call. The other accessors work the same way.
const TechDialogDef& DlgSecm32C() {
  static const TechDialogDef def = SecmDef(false);
  return def;
}
const TechDialogDef& DlgSecm322C() {
  static const TechDialogDef def = SecmDef(true);
  return def;
}
const TechDialogDef& DlgPac32C() {
  static const TechDialogDef def = PacDef(false);
  return def;
}
const TechDialogDef& DlgPac322C() {
  static const TechDialogDef def = PacDef(true);
  return def;
}
const TechDialogDef& DlgPxc32C() {
  static const TechDialogDef def = PxcDef(false);
  return def;
}
const TechDialogDef& DlgPxc322C() {
  static const TechDialogDef def = PxcDef(true);
  return def;
}

// The lambda runs at once and its result initializes the static, which lets def be const even
// though groups and handlers are filled in after the field list.
const TechDialogDef& DlgSpc32C() {
  static const TechDialogDef def = [] {
    // Positions run from 1 to 15 and take both probe potentials (10, 11) before both hold times
    // (12, 13), although each hold time follows its potential in the table. The button has neither
    // a member nor a position.
    TechDialogDef d{
        740,
        "Surface Patterned Conditioning Parameters",
        {
            FloatField(kIdProbeE, "Probe E1 (V) .......", &M::m_probeE, -10, 10, 10),
            FloatField(kIdHoldTime1, "Hold Time 1 (s) ...", &M::m_holdTime1, 0, 4000, 12),
            FloatField(kIdProbeE2, "Probe E2 (V) .......", &M::m_probeE2, -10, 10, 11),
            FloatField(kIdHoldTime2, "Hold Time 2 (s) ...", &M::m_holdTime2, 0, 4000, 13),
            Sens("Sensitivity (A/V) ...", 3),
            FloatField(kIdSubstrateE, "Substrate E1 (V) ...", &M::m_substrateE, -10, 10, 6),
            FloatField(kIdSubstrateE2, "Substrate E2 (V) ...", &M::m_substrateE2, -10, 10, 7),
            Sens2("Sensitivity (A/V) ...", 4),
            CheckField(kIdE2On, "E On", &M::m_e2On, 1),
            FloatField(kIdXDistance, "X Distance (um) .....", &M::m_xDist, -50000, 50000, 8),
            FloatField(kIdYDistance, "Y Distance (um) .....", &M::m_yDist, -50000, 50000, 9),
            FloatField(kIdIncrDist, "Incr. Dist. (um) .......", &M::m_incrDist, 0.0001, 100, 5),
            ButtonField(kIdCreateNewPattern, "Create New Pattern"),
            CheckField(kIdReturnToOrigin, "Return to Origin after Run", &M::m_returnToOrigin, 2),
            RadioField(kIdMotorSelection, {"Auto", "Stepper", "Piezo"}, &M::m_motor, 15),
            RadioField(kIdFirstRadio, {"X Axis as Long Direction", "Y Axis as Long Direction"}, &M::m_longAxisY, 14),
        }};
    d.groups = {{kIdProbeE, "Probe Electrode"},
                {kIdSubstrateE, "Substrate Electrode"},
                {kIdXDistance, "Probe Travel"},
                {kIdMotorSelection, "Motor Selection"},
                {kIdFirstRadio, "Long Travel Direction"}};
    // Create New Pattern: the request is set first and stays set when OK refuses a field.
    d.handlers = {{1335, [](CTechniqueDialog& dlg) {
                     dlg.m_patternRequest = 1;
                     // Going through OnOK instead of closing the dialog directly gives the pattern
                     // request the same field checks as an ordinary OK.
                     dlg.OnOK();
                   }}};
    return d;
  }();
  return def;
}

// Sens serves the substrate and Sens2 the probe here, the reverse of the other dialogs above. Keep
// that in mind when passing m_sensitivity and m_e2Sensitivity on to code shared between
// techniques.
const TechDialogDef& DlgSisecm() {
  static const TechDialogDef def = [] {
    // The substrate fields come first and the probe fields repeat them with their own ids, members
    // and the same limits, so a changed limit usually belongs in both halves. Positions interleave
    // the halves, for example Init E is 6 for the substrate and 7 for the probe. The static
    // captions take no position, which leaves 1 to 23 for the rest.
    TechDialogDef d{
        761,
        "Surface Interrogation SECM Parameters",
        {
            FloatField(kIdInitE, "&Init E (V) ........................", &M::m_initE, -10, 10, 6),
            FloatField(kIdFinalE, "Final E (V) ....................", &M::m_finalE, -10, 10, 4),
            IntField(kIdCount, "Se&gments .....................", &M::m_segments, 1, 100, 3),
            FloatField(kIdQuietTime, "&Quiet Time (sec) ............", &M::m_quietTime, 0, 50000, 8),
            Sens("&Sensitivity (A/V) ............", 1),
            StaticField(1300, "Sweep:"),
            FloatField(kIdScanRate, "Scan &Rate (V/s) ...........", &M::m_scanRate, 0.000001, 3, 12),
            FloatField(kIdSampleInterval, "Sa&mple Interval (V) .......", &M::m_sampleInterval, 0.001, 0.02, 10),
            StaticField(1301, "Step:"),
            FloatField(kIdPulseWidth, "Pulse Width (s) .........", &M::m_pulseWidth, 0.01, 1000, 15),
            FloatField(1552, "Sample Interval (s) .....", &M::m_stepSampleInterval, 0.0005, 10, 17),
            RadioField(kIdFirstRadio, {"Sweep", "Step"}, &M::m_substrateMode, 21),
            FloatField(1073, "&Init E (V) ........................", &M::m_probeInitE, -10, 10, 7),
            FloatField(1074, "Final E (V) ....................", &M::m_probeFinalE, -10, 10, 5),
            IntField(129, "Se&gments .....................", &M::m_probeSegments, 1, 100, 14),
            FloatField(143, "&Quiet Time (sec) ............", &M::m_probeQuietTime, 0, 50000, 9),
            Sens2("&Sensitivity (A/V) ............", 2),
            StaticField(1302, "Sweep:"),
            FloatField(141, "Scan &Rate (V/s) ...........", &M::m_probeScanRate, 0.000001, 3, 13),
            FloatField(1211, "Sa&mple Interval (V) .......", &M::m_probeSampleInterval, 0.001, 0.02, 11),
            StaticField(1303, "Step:"),
            FloatField(540, "Pulse Width (s) .........", &M::m_probePulseWidth, 0.01, 1000, 16),
            FloatField(1212, "Sample Interval (s) .....", &M::m_probeStepSampleInterval, 0.0005, 10, 18),
            RadioField(203, {"Sweep", "Step"}, &M::m_probeMode, 22),
            // The two edits stand after "Delay" and "OCP" on screen; in the template they follow the group.
            RadioField(205, {"Delay", "Manual", "OCP"}, &M::m_runAction, 23),
            FloatField(kIdDelayTime, "", &M::m_delayTime, 0, 10000, 19),
            FloatField(1553, "", &M::m_ocpE, -10, 10, 20),
        }};
    d.groups = {{kIdInitE, "Substrate Electrode "}, {1073, "Probe Electrode"}, {205, "Action between Two Runs"}};
    return d;
  }();
  return def;
}

const TechDialogDef& DlgZccc32C() {
  static const TechDialogDef def = [] {
    TechDialogDef d{
        796,
        "Z Probe Constant Current Control Parameters",
        {
            FloatField(kIdProbeE, "Probe &E (V) ............", &M::m_probeE, -10, 10, 1),
            Sens("&Sensitivity (A/V) ......", 5),
            FloatField(kIdSubstrateE, "S&ubstrate E (V) ........", &M::m_substrateE, -10, 10, 3),
            Sens2("Sensiti&vity (A/V) ......", 6),
            CheckField(kIdE2On, "E2 O&n", &M::m_e2On, 4),
            FloatField(kIdConstantCurrent, "Constant Current (A) .....", &M::m_current, 0.000000000005, 0.00000001, 8),
            FloatField(kIdMaxIncr, "Max Z Incr (um) ............", &M::m_maxIncr, 0.0001, 10, 7),
            FloatField(kIdSampleInterval, "S&ample Interval (sec) .....", &M::m_sampleInterval, 0.016666, 1, 9),
            FloatField(kIdRunTime, "Run &Time (sec) ..............", &M::m_runTime, 5, 5000, 10),
            FloatField(kIdQuietTime, "&Quiet Time (sec) .............", &M::m_quietTime, 0, 100000, 2),
            RadioField(kIdFirstRadio, {"Insulator", "Conductor"}, &M::m_substrateType, 11),
        }};
    d.groups = {{kIdProbeE, "Probe Electrode"},
                {kIdSubstrateE, "Substrate Electrode"},
                {kIdConstantCurrent, "Constant Current Mode"},
                {kIdFirstRadio, "Substrate Property"}};
    // The other tables leave this flag at its default; this dialog alone clears it.
    d.okIsDefault = false;
    return d;
  }();
  return def;
}
