// Tables of the chronoamperometry, chronocoulometry, pulse voltammetry and
// A.C./hydrodynamic voltammetry dialogs.
#include "setup/techdlg.h"

namespace {
using M = TechDialogMembers;

// The electrode-2 block of the second-electrode variants (pattern B), with its exchange positions.
void AddE2Block(TechDialogDef& d, int on, int scan, int potential, int sens, TechList list = TechList::Sensitivity,
                const char* scanCaption = "Scan") {
  // Extends a definition that already holds the first electrode's fields. The position arguments
  // come as on, scan, potential, sens, which is not the order of the pushes: 10, 11, 12, 13 puts
  // On at 10, Scan at 11, Potential at 12 and Sensitivity at 13, though Potential is pushed first.
  d.groupBox = "Electrode 2";
  // Has to name the first field pushed below; a field placed ahead of the potential would need its
  // id here.
  d.groupBoxBefore = kIdE2Potential;
  d.pattern = TechPattern::B;
  d.fields.push_back(FloatField(kIdE2Potential, "Potential (V) ...........", &M::m_e2Potential, -10, 10, potential));
  // The list is a parameter because DlgDnpv26B needs Sensitivity125 for this electrode too; the
  // other callers end up with TechList::Sensitivity.
  d.fields.push_back(ListField(kIdE2Sensitivity, "Sensitivity (A/V) ......", &M::m_e2Sensitivity, list, sens));
  d.fields.push_back(CheckField(kIdE2On, "On", &M::m_e2On, on));
  // Id and member stay the same whatever the caption says: DlgCa26C shows it as Step, the other
  // dialogs as Scan.
  d.fields.push_back(CheckField(kIdE2ScanBox, scanCaption, &M::m_e2Scan, scan));
}

// Uses positions 2 to 10 and leaves 1 to the auxiliary recording box, which both callers append
// themselves. The list is returned by value, so each dialog extends its own copy.
std::vector<TechFieldDef> CaFields() {
  return {
      FloatField(kIdInitE, "&Init E (V) ........................", &M::m_initE, -10, 10, 4),
      FloatField(kIdHighE, "&High E (V) .....................", &M::m_highE, -10, 10, 3),
      FloatField(kIdLowE, "&Low E (V) ......................", &M::m_lowE, -10, 10, 5),
      ListField(kIdPolarity, "Initial Step &Polarity.........", &M::m_polarity, TechList::Polarity, 9),
      IntField(kIdCount, "&Number of Steps ...........", &M::m_steps, 1, 320, 2),
      FloatField(kIdPulseWidth, "Pulse &Width (sec) ..........", &M::m_pulseWidth, 0.0001, 1000, 6),
      FloatField(kIdSampleInterval, "Sample Inter&val (sec) ....", &M::m_sampleInterval, 0.000001, 10, 8),
      FloatField(kIdQuietTime, "&Quiet Time (sec) ............", &M::m_quietTime, 0, 100000, 7),
      ListField(kIdSensitivity, "&Sensitivity (A/V) ............", &M::m_sensitivity, TechList::Sensitivity, 10),
  };
}

// The 0.005 s condition exists in this file only as caption text; neither the check box nor the
// sample interval field, which goes down to 0.000001 s, enforces it.
const char* const kCaAux = "Auxiliary Signal Recording When Sample Interval >= 0.005 s";
}  // namespace

const TechDialogDef& DlgCa23C() {
  static const TechDialogDef def = [] {
    TechDialogDef d{632, "Chronoamperometry Parameters", CaFields()};
    // Last in the table but first in exchange order, filling the position that CaFields leaves
    // open.
    d.fields.push_back(CheckField(kIdAuxRecording, kCaAux, &M::m_auxRecord, 1));
    return d;
  }();
  return def;
}

const TechDialogDef& DlgCa26C() {
  static const TechDialogDef def = [] {
    TechDialogDef d{634, "Chronoamperometry Parameters", CaFields()};
    // The sensitivity list is spelled out, although it equals the default, because the caption
    // argument comes after it.
    AddE2Block(d, 11, 14, 13, 12, TechList::Sensitivity, "Step");
    // Added after the electrode 2 block so that the block follows the first electrode's fields
    // directly. Its position is still 1, ahead of the block's 11 to 14.
    d.fields.push_back(CheckField(kIdAuxRecording, kCaAux, &M::m_auxRecord, 1));
    return d;
  }();
  return def;
}

// Does not reuse CaFields: the steps are described by Init E and Final E alone, without high and
// low limits or a polarity. Sensitivity comes from TechList::ChargeSensitivity, so the same
// m_sensitivity member selects from a different list than in chronoamperometry.
const TechDialogDef& DlgCc23C() {
  static const TechDialogDef def{
      633,
      "Chronocoulometry Parameters",
      {
          FloatField(kIdInitE, "&Init E (V) ........................", &M::m_initE, -10, 10, 3),
          FloatField(kIdFinalE, "&Final E (V) .....................", &M::m_finalE, -10, 10, 2),
          IntField(kIdCount, "&Number of Steps ...........", &M::m_steps, 1, 320, 1),
          FloatField(kIdPulseWidth, "Pulse Width (sec) ..........", &M::m_pulseWidth, 0.0001, 1000, 4),
          FloatField(kIdSampleInterval, "Sample Inter&val (sec) ....", &M::m_sampleInterval, 0.000001, 10, 6),
          FloatField(kIdQuietTime, "&Quiet Time (sec) ............", &M::m_quietTime, 0, 100000, 5),
          ListField(kIdSensitivity, "&Sensitivity (C or A/V) ....", &M::m_sensitivity, TechList::ChargeSensitivity, 7),
      }};
  return def;
}

namespace {
// Fills positions 1 to 9, so an electrode 2 block starts at 10. Amplitude accepts negative values
// here, from -0.5 to 0.5 V, while the DNPV and SWV lists start at 0.001 V. Limits apply field by
// field, so a relation such as pulse width within pulse period is not expressed in this table.
std::vector<TechFieldDef> DpvFields() {
  return {
      FloatField(kIdInitE, "&Init E (V) ........................", &M::m_initE, -10, 10, 3),
      FloatField(kIdFinalE, "&Final E (V) .....................", &M::m_finalE, -10, 10, 2),
      FloatField(kIdIncrE, "Incr &E (V) .......................", &M::m_incrE, 0.001, 0.05, 4),
      FloatField(kIdAmplitude, "&Amplitude (V) .................", &M::m_amplitude, -0.5, 0.5, 1),
      FloatField(kIdPulseWidth, "Pulse &Width (sec) ..........", &M::m_pulseWidth, 0.001, 10, 6),
      FloatField(kIdSamplingWidth, "&Sampling Width (sec) ....", &M::m_samplingWidth, 0.0001, 10, 8),
      FloatField(kIdPeriod, "&Pulse Period (sec) .........", &M::m_pulsePeriod, 0.01, 50, 5),
      FloatField(kIdQuietTime, "&Quiet Time (sec) ............", &M::m_quietTime, 0, 100000, 7),
      ListField(kIdSensitivity, "&Sensitivity (A/V) ............", &M::m_sensitivity, TechList::Sensitivity, 9),
  };
}

// Has no amplitude field, because in normal pulse voltammetry the pulse height grows with the
// potential increment. The remaining fields close up to positions 1 to 8, so the numbers of
// DpvFields do not carry over.
std::vector<TechFieldDef> NpvFields() {
  return {
      FloatField(kIdInitE, "&Init E (V) ........................", &M::m_initE, -10, 10, 2),
      FloatField(kIdFinalE, "&Final E (V) .....................", &M::m_finalE, -10, 10, 1),
      FloatField(kIdIncrE, "Incr &E (V) .......................", &M::m_incrE, 0.001, 0.05, 3),
      FloatField(kIdPulseWidth, "Pulse &Width (sec) ..........", &M::m_pulseWidth, 0.001, 10, 5),
      FloatField(kIdSamplingWidth, "&Sampling Width (sec) ....", &M::m_samplingWidth, 0.0001, 10, 7),
      FloatField(kIdPeriod, "&Pulse Period (sec) .........", &M::m_pulsePeriod, 0.01, 50, 4),
      FloatField(kIdQuietTime, "&Quiet Time (sec) ............", &M::m_quietTime, 0, 100000, 6),
      ListField(kIdSensitivity, "&Sensitivity (A/V) ............", &M::m_sensitivity, TechList::Sensitivity, 8),
  };
}

// The label parameter is there for the dot padding of the second pulse caption, five dots in the
// two-electrode dialogs and six in DlgDnpv23C. Positions run from 2 to 11; 1 is left for the open
// circuit box that callers append.
std::vector<TechFieldDef> DnpvFields(const char* secondPulseLabel, TechList sens) {
  return {
      FloatField(kIdInitE, "&Init E (V) ..........................", &M::m_initE, -10, 10, 4),
      FloatField(kIdFinalE, "&Final E (V) .......................", &M::m_finalE, -10, 10, 3),
      FloatField(kIdIncrE, "Incr &E (V) .........................", &M::m_incrE, 0.001, 0.05, 5),
      FloatField(kIdAmplitude, "&Amplitude (V) ...................", &M::m_amplitude, 0.001, 0.5, 2),
      FloatField(kIdFirstPulseWidth, "1st Pulse &Width (sec) ......", &M::m_pulseWidth1, 0.01, 10, 7),
      FloatField(kIdSecondPulseWidth, secondPulseLabel, &M::m_pulseWidth2, 0.01, 10, 8),
      FloatField(kIdSamplingWidth, "&Sampling Width (sec) .......", &M::m_samplingWidth, 0.001, 0.5, 10),
      FloatField(kIdPeriod, "&Pulse Period (sec) ...........", &M::m_pulsePeriod, 0.05, 50, 6),
      FloatField(kIdQuietTime, "&Quiet Time (sec) ..............", &M::m_quietTime, 0, 100000, 9),
      ListField(kIdSensitivity, "&Sensitivity (A/V) ..............", &M::m_sensitivity, sens, 11),
  };
}

const char* const kOcpAtInit = "Open Circuit at Initial E";

// Common builder of the two-electrode DNPV dialogs, which differ in id, caption and sensitivity
// list.
TechDialogDef DnpvSecond(int id, const char* caption, TechList sens) {
  TechDialogDef d{id, caption, DnpvFields("2nd Pulse &Width (sec) .....", sens)};
  // Passes the same list on, so both electrodes offer the same sensitivity choices.
  AddE2Block(d, 12, 13, 14, 15, sens);
  // Takes the position 1 left open by DnpvFields, which completes 1 to 15 for the dialog.
  d.fields.push_back(CheckField(kIdOcpAtInitialE, kOcpAtInit, &M::m_ocpAtInitE, 1));
  return d;
}

// Frequency takes the place of the pulse width and period fields of the other pulse techniques.
// With the increment it sets the effective scan rate: 0.004 V at 15 Hz advances 0.06 V/s.
std::vector<TechFieldDef> SwvFields() {
  return {
      FloatField(kIdInitE, "&Init E (V) ........................", &M::m_initE, -10, 10, 3),
      FloatField(kIdFinalE, "&Final E (V) .....................", &M::m_finalE, -10, 10, 2),
      FloatField(kIdIncrE, "Incr &E (V) ......................", &M::m_incrE, 0.001, 0.05, 5),
      FloatField(kIdAmplitude, "&Amplitude (V) .................", &M::m_amplitude, 0.001, 0.5, 1),
      FloatField(kIdFrequency, "&Frequency (Hz) .............", &M::m_frequency, 1, 100000, 4),
      FloatField(kIdQuietTime, "&Quiet Time (sec) ............", &M::m_quietTime, 0, 100000, 6),
      ListField(kIdSensitivity, "&Sensitivity (A/V) ............", &M::m_sensitivity, TechList::Sensitivity, 7),
  };
}
}  // namespace

const TechDialogDef& DlgDpv23C() {
  static const TechDialogDef def{640, "Differential Pulse Voltammetry Parameters", DpvFields()};
  return def;
}

// Adds positions 10 to 13 after the nine of DpvFields, so a field added to that list also means
// renumbering the block here.
const TechDialogDef& DlgDpv26C() {
  static const TechDialogDef def = [] {
    TechDialogDef d{659, "Differential Pulse Voltammetry", DpvFields()};
    AddE2Block(d, 10, 11, 12, 13);
    return d;
  }();
  return def;
}

const TechDialogDef& DlgNpv23C() {
  static const TechDialogDef def{648, "Normal Pulse Voltammetry Parameters", NpvFields()};
  return def;
}

const TechDialogDef& DlgNpv26C() {
  static const TechDialogDef def = [] {
    TechDialogDef d{657, "Normal Pulse Voltammetry Parameters", NpvFields()};
    // Starts at 9, one lower than in DlgDpv26C, because NpvFields has one field fewer.
    AddE2Block(d, 9, 10, 11, 12);
    return d;
  }();
  return def;
}

const TechDialogDef& DlgDnpv23C() {
  static const TechDialogDef def = [] {
    TechDialogDef d{638, "Differential Normal Pulse Voltammetry",
                    DnpvFields("2nd Pulse &Width (sec) ......", TechList::Sensitivity)};
    // DnpvSecond appends the same box for the two-electrode dialogs; here it directly follows the
    // sampling and sensitivity fields, without an electrode 2 block.
    d.fields.push_back(CheckField(kIdOcpAtInitialE, kOcpAtInit, &M::m_ocpAtInitE, 1));
    return d;
  }();
  return def;
}

// Uses Sensitivity125 where DlgDnpv26C uses Sensitivity, while both bind the same members. A
// choice stored by its place in one list need not mean the same value in the other.
const TechDialogDef& DlgDnpv26B() {
  static const TechDialogDef def =
      DnpvSecond(534, "Differential Normal Pulse Voltammetry Parameters", TechList::Sensitivity125);
  return def;
}

const TechDialogDef& DlgDnpv26C() {
  static const TechDialogDef def = DnpvSecond(660, "Differential Normal Pulse Voltammetry", TechList::Sensitivity);
  return def;
}

const TechDialogDef& DlgSwv23C() {
  static const TechDialogDef def{652, "Square Wave Voltammetry Parameters", SwvFields()};
  return def;
}

const TechDialogDef& DlgSwv26C() {
  static const TechDialogDef def = [] {
    TechDialogDef d{653, "Square Wave Voltammetry Parameters", SwvFields()};
    // SwvFields ends at 7, so the block takes 8 to 11.
    AddE2Block(d, 8, 9, 10, 11);
    return d;
  }();
  return def;
}

namespace {
// Shared by AC and second harmonic voltammetry, with the upper frequency and the shortest sample
// period left to the caller. kIdPeriod is bound to m_samplePeriod here, not to m_pulsePeriod as in
// the pulse techniques, and bias DC current is a list instead of the check box used in the probe
// dialogs.
TechDialogDef AcvDef(int id, const char* caption, double maxFreq, double minPeriod) {
  return TechDialogDef{
      id,
      caption,
      {
          FloatField(kIdInitE, "&Init E (V) ........................", &M::m_initE, -10, 10, 4),
          FloatField(kIdFinalE, "&Final E (V) .....................", &M::m_finalE, -10, 10, 3),
          FloatField(kIdIncrE, "Incr &E (V) .......................", &M::m_incrE, 0.001, 0.05, 6),
          FloatField(kIdAmplitude, "&Amplitude (V) .................", &M::m_amplitude, 0.001, 0.5, 2),
          FloatField(kIdFrequency, "&Frequency (Hz) .............", &M::m_frequency, 0.1, maxFreq, 5),
          FloatField(kIdPeriod, "&Sample Period (sec) ......", &M::m_samplePeriod, minPeriod, 50, 9),
          FloatField(kIdQuietTime, "&Quiet Time (sec) ............", &M::m_quietTime, 0, 100000, 7),
          ListField(kIdBiasDcCurrent, "Bias DC Current .........", &M::m_biasDc, TechList::AcBias, 10),
          ListField(kIdSensitivity, "&Sensitivity (A/V) ............", &M::m_sensitivity, TechList::Sensitivity, 8),
          CheckField(kIdAutoSens, "&Auto Sensitivity Scale", &M::m_autoSens, 1),
      }};
}
}  // namespace

const TechDialogDef& DlgAcv23C() {
  static const TechDialogDef def = AcvDef(631, "AC Voltammetry Parameters", 10000, 0.1);
  return def;
}

// The frequency limit is half that of DlgAcv23C: at 5000 Hz the second harmonic lies at 10000 Hz,
// the highest frequency that dialog accepts. The shortest sample period is ten times longer, 1 s
// against 0.1 s.
const TechDialogDef& DlgShacv23C() {
  static const TechDialogDef def = AcvDef(650, "Second Harmonic A.C. Voltammetry Parameters", 5000, 1);
  return def;
}

// Total points, points per sine and frequency together fix the length of the record. By
// arithmetic, 65536 points at 64 per sine would make 1024 sines, or 102.4 s at 10 Hz. kIdCount,
// used for the number of steps in the chrono dialogs, holds sweep segments here and allows just 1
// or 2.
const TechDialogDef& DlgFtAcv() {
  static const TechDialogDef def{
      784,
      "FT AC Voltammetry Parameters",
      {
          FloatField(kIdInitE, "&Init E (V) .......................", &M::m_initE, -10, 10, 7),
          FloatField(kIdFinalE, "&Final E (V) ....................", &M::m_finalE, -10, 10, 6),
          FloatField(kIdFrequency, "&Frequency (Hz) ............", &M::m_frequency, 0.1, 50, 8),
          FloatField(kIdAmplitude, "&Amplitude (V) ...............", &M::m_amplitude, 0.001, 0.5, 4),
          ListField(1629, "&Total Data Points ........", &M::m_totalPoints, TechList::TotalPoints, 3),
          ListField(1630, "&Data Points Per Sine ..", &M::m_pointsPerSine, TechList::PointsPerSine, 1),
          IntField(kIdCount, "S&weep Segments ........", &M::m_segments, 1, 2, 5),
          FloatField(kIdQuietTime, "&Quiet Time (sec) ..........", &M::m_quietTime, 0, 100000, 9),
          ListField(kIdSensitivity, "&Sensitivity (A/V) ...........", &M::m_sensitivity, TechList::Sensitivity, 2),
      }};
  return def;
}

// Modulation frequency and cycle count are whole numbers, so the modulation time at one potential
// ranges from 1 cycle at 5 Hz, 0.2 s, to 10 cycles at 1 Hz, 10 s. Rotation rate and modulation
// amplitude are both in rpm but are bounded separately, up to 10000 and 3600. The increment stops
// at 0.02 V, below the 0.05 V of the other voltammetry lists.
const TechDialogDef& DlgHmv23C() {
  static const TechDialogDef def{
      641,
      "Hydrodynamic Modulation Voltammetry Parameters",
      {
          FloatField(kIdInitE, "&Init E (V) .............................", &M::m_initE, -10, 10, 4),
          FloatField(kIdFinalE, "&Final E (V) ...........................", &M::m_finalE, -10, 10, 3),
          FloatField(kIdIncrE, "Incr &E (V) ............................", &M::m_incrE, 0.001, 0.02, 5),
          FloatField(kIdRotationRate, "&Rotation Rate (rpm).............", &M::m_rotationRate, 0, 10000, 7),
          IntField(kIdModulFrequency, "Modul &Frequency (Hz) ........", &M::m_modFrequency, 1, 5, 8),
          FloatField(kIdModulAmplitude, "Modul &Amplitude (rpm) ........", &M::m_modAmplitude, 0, 3600, 1),
          IntField(465, "&Number of cycles ...............", &M::m_cycles, 1, 10, 2),
          FloatField(kIdQuietTime, "&Quiet Time (sec) .................", &M::m_quietTime, 0, 100000, 6),
          ListField(kIdSensitivity, "&Sensitivity (A/V) ..................", &M::m_sensitivity, TechList::Sensitivity,
                    9),
      }};
  return def;
}
