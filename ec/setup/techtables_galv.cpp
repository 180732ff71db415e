// Tables of the galvanostatic, potentiometric, impedance, noise, sampling and
// LVDT dialogs, with the manual sensitivity dialog of A.C. impedance.
#include "platform/ui.h"
#include "setup/techdlg.h"

namespace {
using M = TechDialogMembers;
}  // namespace

const TechDialogDef& DlgCp32C() {
  static const TechDialogDef def = [] {
    TechDialogDef d{
        713,
        "Chronopotentiometry Parameters",
        {
            FloatField(kIdCathodicCurrent, "&Cathodic Current (A) .............", &M::m_cathodicCurrent, -2, 2, 4),
            FloatField(kIdAnodicCurrent, "&Anodic Current (A) ................", &M::m_anodicCurrent, -2, 2, 5),
            FloatField(kIdHighE, "&High E Limit (V) .....................", &M::m_highELimit, -10, 10, 2),
            FloatField(kIdHighEHoldTime, "High E Hold Time (sec) ......", &M::m_highEHoldTime, 0, 100000, 11),
            FloatField(kIdLowE, "&Low E Limit (V) .....................", &M::m_lowELimit, -10, 10, 3),
            FloatField(kIdLowEHoldTime, "Low E Hold time (sec) .........", &M::m_lowEHoldTime, 0, 100000, 12),
            FloatField(kIdCathodicTime, "Cathodic &Time (sec) ............", &M::m_cathodicTime, 0.005, 100000, 7),
            FloatField(kIdAnodicTime, "Anodic Ti&me (sec) .................", &M::m_anodicTime, 0.005, 100000, 8),
            ListField(kIdInitialPolarity, "&Initial Polarity ........................", &M::m_polarity,
                      TechList::CpPolarity, 9),
            FloatField(kIdSampleInterval, "&Data Storage Intvl (sec) .......", &M::m_sampleInterval, 0.00001, 32, 6),
            IntField(kIdCount, "&Number of Segments ...........", &M::m_segments, 1, 1000000, 1),
            RadioField(kIdFirstRadio, {"&Potential", "Tim&e"}, &M::m_switchPriority, 10),
            RadioField(203, {"No", "Ext Voltage", "Current Control"}, &M::m_auxSignalMode, 13),
        }};
    // Each entry repeats the id given to a RadioField above, so the title covers the whole set of
    // buttons. Both sets need a title because their button captions do not say what is being
    // chosen.
    d.groups = {{kIdFirstRadio, "Current Switching Priority"},
                {203, "Auxiliary Signal Recording When Sample Interval >= 0.0005 s"}};
    return d;
  }();
  return def;
}

// The bounds are set field by field; relations between fields, such as High E lying above Low E,
// are not expressed in the table. At the fastest rate of 0.1 A/s the widest possible ramp, from -2
// A to 2 A, takes 40 s.
const TechDialogDef& DlgCpcr32C() {
  static const TechDialogDef def{
      712,
      "Chronopotentiometry with Current Ramp Parameters",
      {
          FloatField(kIdInitCurrent, "&Initial Current (A) ...................", &M::m_initCurrent, -2, 2, 3),
          FloatField(kIdFinalCurrent, "&Final Current (A) ....................", &M::m_finalCurrent, -2, 2, 4),
          FloatField(kIdScanRate, "Current Scan Rate (A/s) .......", &M::m_currentScanRate, 1e-12, 0.1, 6),
          FloatField(kIdHighE, "&High E Limit (V) .....................", &M::m_highELimit, -10, 10, 1),
          FloatField(kIdLowE, "&Low E Limit (V) .....................", &M::m_lowELimit, -10, 10, 2),
          FloatField(kIdSampleInterval, "&Data Storage Intvl (sec) .......", &M::m_sampleInterval, 0.00001, 32, 5),
      }};
  return def;
}

// List position and exchange number part ways here: Sample Interval is last in the list but has
// number 5, ahead of Stripping Current with 6. Moving an entry to change the tab order therefore
// needs no renumbering.
const TechDialogDef& DlgPsa23B() {
  // Sample Interval stands after the buttons in the template: last in the tab order.
  static const TechDialogDef def{
      517,
      "Potentiometric Stripping Analysis Parameters",
      {
          FloatField(kIdDepositionE, "Deposition &E (V) .............", &M::m_depositionE, -10, 10, 1),
          FloatField(kIdDepositionTime, "Deposition &Time (sec) .....", &M::m_depositionTime, 0, 100000, 2),
          FloatField(kIdFinalE, "&Final E (V) ......................", &M::m_finalE, -10, 10, 3),
          FloatField(kIdStrippingCurrent, "Stripping &Current (A) .......", &M::m_strippingCurrent, 0, 2, 6),
          FloatField(kIdQuietTime, "&Quiet Time (sec) .............", &M::m_quietTime, 0, 100000, 4),
          FloatField(kIdSampleInterval, "S&ample Interval (sec) .....", &M::m_sampleInterval, 0.0001, 50, 5),
      }};
  return def;
}

// Exchange begins with the two potential limits, although the list begins with Run Time. The
// limits use the same members as the chronopotentiometry dialogs.
const TechDialogDef& DlgOcpt23D() {
  static const TechDialogDef def{
      832,
      "Open Circuit Potential - Time Parameters",
      {
          FloatField(kIdRunTime, "Run &Time (sec) ..............", &M::m_runTime, 0.001, 500000, 4),
          FloatField(kIdSampleInterval, "S&ample Interval (sec) .....", &M::m_sampleInterval, 0.000001, 50, 3),
          FloatField(kIdHighE, "&High E Limit (V) ..............", &M::m_highELimit, -10, 10, 1),
          FloatField(kIdLowE, "&Low E Limit (V) ..............", &M::m_lowELimit, -10, 10, 2),
      }};
  return def;
}

namespace {
// Band b of the impedance table: row label, Avrg/Cycles control and exchange, Points control and exchange.
struct ImpBand {
  const char* row;
  // Caption of the band in the Manual dialog. It is kept apart from the row label because the
  // wording, the dots and the access key differ between the two dialogs.
  const char* manualLabel;
  // The avgId control edits an average in bands 0 to 5 and a cycle count in bands 6 to 10. Only
  // the Manual dialog uses manualId.
  int avgId, avgExch, pointsId, pointsExch, manualId;
};
// The row index is the band number in m_bandSensitivity and m_bandPoints as well, from the highest
// frequencies down to the lowest. Moving a row would attach its controls to another band's values.
// The rows cover 0.00001 Hz to 1 MHz, one decade each, hence eleven.
constexpr ImpBand kBands[11] = {
    {"100K - 1M Hz :", "100K - 1&M Hz .................", 283, 27, 1419, 22, 520},
    {"10K - 100K Hz :", "10&K - 100K Hz .................", 279, 24, 1420, 19, 509},
    {"1K - 10K Hz :", "1K - 10K &Hz .....................", 280, 25, 1421, 20, 510},
    {"100 - 1K Hz :", "100 - 1000 H&z ..................", 281, 26, 1422, 21, 511},
    {"10 - 100 Hz :", "1&0 - 100 Hz ......................", 282, 28, 1423, 18, 512},
    {"1 - 10 Hz :", "&1 - 10 Hz ..........................", 1409, 23, 1424, 17, 513},
    {"0.1 - 1 Hz (cycles)", "0.1 - 1 Hz .........................", 466, 6, 1425, 16, 514},
    {"0.01 - 0.1 Hz (cycles)", "0.01 - 0.1 Hz ....................", 467, 7, 1426, 15, 515},
    {"0.001 - 0.01 Hz (cycles)", "0.001 - 0.01 Hz ................", 468, 8, 1427, 14, 516},
    {".0001 - .001 Hz (cycles)", "0.0001 - 0.001 Hz ............", 470, 9, 1428, 13, 517},
    {".00001 - .0001 Hz (cyc)", "0.00001 - 0.0001 Hz .......", 471, 10, 1429, 12, 518},
};
// The first two belong to the impedance dialog. The third is the button inside the Manual dialog,
// and its id falls between those of bands 1 to 10 (509 to 518) and band 0 (520).
constexpr int kIdAutomatic = 508, kIdManual = 507, kIdManualAutomatic = 519;

// The flag is always worked out from the bands here: it is 1 only when all of them are 0, the
// automatic setting. A single band at 3, say, makes it 0. The box is then updated so that screen
// and member agree. This runs both as the dialog's onInit step and after the Manual dialog has
// been accepted.
void DeriveAutoSensitivity(CTechniqueDialog& d) {
  d.m_autoSensitivity = 1;
  for (int b : d.m_bandSensitivity)
    if (b != 0) d.m_autoSensitivity = 0;
  d.SetCheck(kIdAutomatic, d.m_autoSensitivity);
}

// "Manual": the band sensitivities in their own dialog; the rest of this dialog is not exchanged.
void OnManualSensitivity(CTechniqueDialog& d) {
  // The second dialog works on its own copy of the eleven band values, filled before it opens so
  // that it shows the current settings.
  CTechniqueDialog sns(DlgImpSns20A());
  for (int b = 0; b < 11; ++b) sns.m_bandSensitivity[b] = d.m_bandSensitivity[b];
  // Cancel returns before anything is copied back, so edits made in the second dialog are dropped,
  // including a press of its Automatic button. Any other result counts as acceptance.
  if (sns.DoModal() == platform::kIdCancel) return;
  for (int b = 0; b < 11; ++b) d.m_bandSensitivity[b] = sns.m_bandSensitivity[b];
  // The accepted values may have turned the last manual band back to 0, or set the first one, so
  // the Automatic box has to be worked out again.
  DeriveAutoSensitivity(d);
}

// "Automatic": checks the box and makes every band automatic; a checked box stays checked.
void OnAutomaticSensitivity(CTechniqueDialog& d) {
  // The bands are cleared only when the flag goes from 0 to 1. If it is already 1 they are all 0,
  // since DeriveAutoSensitivity sets it to 1 only in that case.
  if (d.m_autoSensitivity == 0) {
    d.m_autoSensitivity = 1;
    for (int& b : d.m_bandSensitivity) b = 0;
  }
  // Written back in both cases. A click on a box that is already checked leaves the flag at 1, and
  // this call restores the check mark. Automatic mode is left only by choosing a non-zero band in
  // the Manual dialog.
  d.SetCheck(kIdAutomatic, d.m_autoSensitivity);
}
}  // namespace

const TechDialogDef& DlgImp32D() {
  static const TechDialogDef def = [] {
    // The Automatic box has exchange number 0, outside the run from 1 to 29 that the numbered
    // fields fill. Its state comes from the band values, through DeriveAutoSensitivity and the two
    // button handlers.
    TechDialogDef d{
        826,
        "A.C. Impedance Parameters",
        {
            FloatField(kIdInitE, "&Init E (V) ............................", &M::m_initE, -10, 10, 2),
            FloatField(159, "&High Frequency (Hz) .........", &M::m_highFreq, 0.0001, 1000000, 3),
            FloatField(469, "&Low Frequency (Hz) ..........", &M::m_lowFreq, 0.00001, 100000, 4),
            FloatField(kIdAmplitude, "&Amplitude (V) .....................", &M::m_amplitude, 0.00001, 0.7, 1),
            FloatField(kIdQuietTime, "&Quiet Time (sec) ...............", &M::m_quietTime, 0, 100000, 5),
            CheckField(kIdAutomatic, "Automatic", &M::m_autoSensitivity, 0),
            ButtonField(kIdManual, "Manual"),
            StaticField(1300, "Freq Range"),
            StaticField(1301, "Avrg/Cycles"),
            StaticField(1302, "Points / Decade Freq"),
        }};
    for (int b = 0; b < 11; ++b) {
      const ImpBand& band = kBands[b];
      // Bands 0 to 2 take a fractional average from 0.1 to 4, and bands 3 to 5 an average from 1
      // to 256. From band 6 on the field is a whole number of cycles, stored at b - 6, so band 10
      // uses slot 4. The limit is 25 cycles except in the two slowest bands, with 16 and 4: one
      // cycle at 0.00001 Hz lasts 100,000 s, so four already take 400,000 s.
      if (b < 3) d.fields.push_back(FloatAt(band.avgId, band.row, &M::m_bandAverage, b, 0.1, 4, band.avgExch));
      else if (b < 6) d.fields.push_back(FloatAt(band.avgId, band.row, &M::m_bandAverage, b, 1, 256, band.avgExch));
      else
        d.fields.push_back(IntAt(band.avgId, band.row, &M::m_bandCycles, b - 6, 1, b == 9 ? 16 : b == 10 ? 4 : 25,
                                 band.avgExch));
    }
    // A second loop keeps all the Points fields behind all the average and cycle fields in the
    // list. Unlike those, Points has one range and one array for the eleven bands, and 0 is
    // allowed.
    for (int b = 0; b < 11; ++b)
      d.fields.push_back(IntAt(kBands[b].pointsId, "", &M::m_bandPoints, b, 0, 100, kBands[b].pointsExch));
    d.fields.push_back(
        ListField(kIdBiasDcCurrent, "Bias DC Current During Run :", &M::m_biasDc, TechList::ImpBias, 11));
    // The mode buttons stand last in the template (after the push buttons on screen).
    d.fields.push_back(RadioField(kIdFirstRadio, {"FT", "Single Freq.", "Galvanostatic"}, &M::m_measureMode, 29));
    // The first two groups start at a check box and a static text, so a group need not begin with
    // an edit field.
    d.groups = {{kIdAutomatic, "Sensitivity Scale Setting"},
                {1300, "Measuring Time or Cycles and Points"},
                {kIdFirstRadio, "Measurement Mode above 100 Hz"}};
    // Without this step the Automatic box could disagree with the band values the dialog was
    // opened with.
    d.onInit = DeriveAutoSensitivity;
    d.handlers = {{kIdManual, OnManualSensitivity}, {kIdAutomatic, OnAutomaticSensitivity}};
    return d;
  }();
  return def;
}

const TechDialogDef& DlgImpSns20A() {
  static const TechDialogDef def = [] {
    TechDialogDef d{674, "Manual Sensitivity Setting", {StaticField(1300, "Frequency Range"),
                                                         StaticField(1301, "Sensitivity (A/V)")}};
    // Bands 1 to 10 come first and band 0 is added after the Automatic button, which matches the
    // order of the control ids. The exchange number is b + 1 throughout, so band 0 still gets
    // number 1 despite its place at the end.
    for (int b = 1; b < 11; ++b)
      d.fields.push_back(ListAt(kBands[b].manualId, kBands[b].manualLabel, &M::m_bandSensitivity, b,
                                TechList::ManualSensitivity, b + 1));
    d.fields.push_back(ButtonField(kIdManualAutomatic, "&Automatic"));
    d.fields.push_back(ListAt(kBands[0].manualId, kBands[0].manualLabel, &M::m_bandSensitivity, 0,
                              TechList::ManualSensitivity, 1));
    // Member and list selection are both reset for each band. Entry 0 of the list has to stand for
    // automatic, since 0 is the value DeriveAutoSensitivity tests for. The dialog stays open, and
    // the impedance dialog sees the change only once this one is accepted.
    d.handlers = {{kIdManualAutomatic, [](CTechniqueDialog& dlg) {
                     for (int b = 0; b < 11; ++b) {
                       dlg.m_bandSensitivity[b] = 0;
                       dlg.SetSel(kBands[b].manualId, 0);
                     }
                   }}};
    return d;
  }();
  return def;
}

// The increment starts at 0.001 V and cannot be 0, so a scan across the full range from -10 V to
// 10 V has at most 20,000 increments. Sensitivity is stored in the shared m_sensitivity but picked
// from the impedance list, so a value chosen under another technique need not mean the same scale
// here.
const TechDialogDef& DlgImpe23C() {
  static const TechDialogDef def{
      642,
      "Impedance - Potential Parameters",
      {
          FloatField(kIdInitE, "&Init E (V) ........................", &M::m_initE, -10, 10, 3),
          FloatField(kIdFinalE, "&Final E (V) .....................", &M::m_finalE, -10, 10, 2),
          FloatField(kIdIncrE, "Incr &E (V) .......................", &M::m_incrE, 0.001, 0.25, 5),
          FloatField(kIdAmplitude, "&Amplitude (V) .................", &M::m_amplitude, 0.001, 1.5, 1),
          FloatField(kIdFrequency, "&Frequency (Hz) .............", &M::m_frequency, 0.0001, 100000, 4),
          IntField(465, "&Cycles (below 10 Hz) ....", &M::m_cycles, 1, 100, 8),
          FloatField(kIdQuietTime, "&Quiet Time (sec) ............", &M::m_quietTime, 0, 100000, 6),
          ListField(kIdBiasDcCurrent, "Bias DC Current ..........", &M::m_biasDc, TechList::ImpBias, 9),
          ListField(kIdSensitivity, "&Sensitivity (A/V) ............", &M::m_sensitivity, TechList::ImpSensitivity, 7),
      }};
  return def;
}

// The Sample Interval field sits on the kIdPeriod control but writes m_sampleInterval, the member
// that other dialogs reach through kIdSampleInterval. The frequency may go up to 1 MHz, ten times
// the limit in DlgImpe23C.
const TechDialogDef& DlgImpt23C() {
  static const TechDialogDef def{
      643,
      "Impedance - Time Parameters",
      {
          FloatField(kIdInitE, "&Init E (V) .............................", &M::m_initE, -10, 10, 3),
          FloatField(kIdAmplitude, "&Amplitude (V) ......................", &M::m_amplitude, 0.0001, 1.5, 1),
          FloatField(kIdFrequency, "&Frequency (Hz) ..................", &M::m_frequency, 0.0001, 1000000, 4),
          FloatField(kIdPeriod, "&Sample Interval (sec) .........", &M::m_sampleInterval, 1, 20000, 5),
          FloatField(kIdRunTime, "&Run Time (sec) ..................", &M::m_runTime, 1, 500000, 7),
          IntField(465, "&Cycles (below 10 Hz) .........", &M::m_cycles, 1, 100, 2),
          FloatField(kIdQuietTime, "&Quiet Time (sec) .................", &M::m_quietTime, 0, 100000, 6),
          ListField(kIdBiasDcCurrent, "Bias DC Current ...............", &M::m_biasDc, TechList::ImpBias, 9),
          ListField(kIdSensitivity, "&Sensitivity (A/V) .................", &M::m_sensitivity, TechList::ImpSensitivity,
                    8),
      }};
  return def;
}

const TechDialogDef& DlgEcn23C() {
  // The lambda is used only to attach the two group titles; the field list itself is complete.
  // With an interval of 0.1 s and a run of 100,000 s, the bounds allow up to 1,000,000 intervals.
  // The measurement mode is exchanged first, although its buttons are last in the list.
  static const TechDialogDef def = [] {
    TechDialogDef d{667,
                    "Parameters for Electrochemical Noise Measurement",
                    {
                        FloatField(kIdSampleInterval, "S&ample Interval (sec) .....", &M::m_sampleInterval, 0.1, 10, 2),
                        FloatField(kIdRunTime, "Run &Time (sec) ..............", &M::m_runTime, 10, 100000, 3),
                        FloatField(kIdQuietTime, "&Quiet Time (sec) ............", &M::m_quietTime, 0, 100000, 5),
                        ListField(kIdSensitivity, "&Sensitivity (A/V) .............", &M::m_sensitivity,
                                  TechList::NoiseSensitivity, 4),
                        RadioField(204, {"1", "10", "100", "1000"}, &M::m_potentialGain, 6),
                        RadioField(kIdFirstRadio, {"Current", "Potential", "Both"}, &M::m_measureMode, 1),
                    }};
    d.groups = {{204, "Potential Gain"}, {kIdFirstRadio, "Measurement Mode"}};
    return d;
  }();
  return def;
}

// The bounds for Number of Points are 2 to the 4th and 2 to the 16th, but the range by itself also
// admits the values between powers of two. Gain 1 is exchanged before Gain 0 (1 and 2), so the
// gain numbers do not follow the channel order of the labels.
const TechDialogDef& DlgSmpl() {
  static const TechDialogDef def{
      728,
      "Sampling Scheme Parameters",
      {
          FloatField(kIdInitE, "&Init E (V) ...........................", &M::m_initE, -10, 10, 13),
          FloatField(kIdSampleInterval, "Sample Interval (sec) ........", &M::m_sampleInterval, 0.000001, 1, 8),
          FloatField(1529, "Signal Frequency (Hz) ......", &M::m_signalFrequency, 0.00001, 2000000, 9),
          FloatField(273, "Phase (degree) .................", &M::m_phase, 0, 360, 6),
          IntField(1530, "Number of Points ..............", &M::m_points, 16, 65536, 7),
          FloatField(kIdAmplitude, "&Amplitude (V) ....................", &M::m_amplitude, 0.0001, 1, 14),
          ListField(kIdSensitivity, "Sensitivity (A/V) ...............", &M::m_sensitivity,
                    TechList::SamplingSensitivity, 5),
          ListField(1378, "Gain 0 ..............................", &M::m_gain0, TechList::Gain, 2),
          ListField(1524, "Gain 1 .............................", &M::m_gain1, TechList::Gain, 1),
          ListField(1525, "Gain 2 .............................", &M::m_gain2, TechList::Gain, 3),
          ListField(1526, "Gain 3 .............................", &M::m_gain3, TechList::Gain, 4),
          CheckField(1263, "Internal Dummy Cell", &M::m_dummyCell, 12),
          ListField(1527, "Channel .........................", &M::m_channel, TechList::Channel, 11),
          CheckField(1531, "Simulation", &M::m_simulation, 10),
      }};
  return def;
}

// As in DlgImpt23C, the sample interval uses the kIdPeriod control. The shortest run, 5 s, equals
// the longest interval, so any permitted pair holds at least one full interval; the other extreme,
// 10,000 s at 0.01 s, gives 1,000,000.
const TechDialogDef& DlgLvdt() {
  static const TechDialogDef def{
      780,
      "Linear Variable Diff Transformer Parameters",
      {
          FloatField(kIdAmplitude, "&Amplitude (V) ......................", &M::m_amplitude, 1, 4, 2),
          FloatField(kIdFrequency, "&Frequency (Hz) ..................", &M::m_frequency, 100, 10000, 3),
          FloatField(kIdPeriod, "&Sample Interval (sec) .........", &M::m_sampleInterval, 0.01, 5, 5),
          FloatField(kIdRunTime, "&Run Time (sec) ..................", &M::m_runTime, 5, 10000, 4),
          ListField(kIdSensitivity, "&Sensitivity (A/V) .................", &M::m_sensitivity, TechList::Sensitivity,
                    1),
      }};
  return def;
}
