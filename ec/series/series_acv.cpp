// Earlier-series A.C. voltammetry dialogs.
#include "series/seriesbuild.h"

using namespace series;

namespace {

const char* const kHarmonic = "2nd Harmonic AC Voltammetry Parameters";

// The working electrode's fields of the multi-electrode members, from Amplitude on.
void AcvSweep(Dlg& d, double freqHi) {
  // The order of these calls is the exchange order, which is separate from the tab order given to
  // Tab below. Moving a call changes the first and leaves the second alone.
  d.Num(kIdAmplitude, "&Amplitude (V)", &M::m_amplitude, 0.001, 0.5)
      .Num(kIdFinalE, "&Final E (V)", &M::m_finalE, -10, 10)
      .Num(kIdInitE, "&Init E (V)", &M::m_initE, -10, 10)
      .Num(kIdFrequency, "&Frequency (Hz)", &M::m_frequency, 0.1, freqHi)
      .Num(kIdIncrE, "Incr &E (V)", &M::m_incrE, 0.001, 0.05)
      .Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Check(kIdE1On, "E1 On", &M::m_e1On)
      .Radio(kIdFirstRadio, kSimSeq, &M::m_scanMode)
      .Check(kIdIndependentCell, "Independent Cell", &M::m_independentCell)
      .Num(kIdPeriod, "&Sample Period (sec)", &M::m_samplePeriod, 0.1, 50);
  // kIdSensitivity is named although no call above adds it; both callers run Sensitivities before
  // AcvSweep.
  d.Tab({kIdInitE, kIdFinalE, kIdIncrE, kIdAmplitude, kIdFrequency, kIdPeriod, kIdQuietTime, kIdSensitivity, kIdE1On,
         kIdFirstRadio, kIdIndependentCell});
  d.Box("Scan Mode", {kIdFirstRadio});
  // These two belong together: the flag is m_secondHarmonic and the text is the title that goes
  // with it, while the Dlg constructor received the plain A.C. title.
  d.def.captionFlag = &M::m_secondHarmonic;
  d.def.flagCaption = kHarmonic;
}

// One row for AcvSingle. pot is a symmetric limit, so 2.4 lets Init E and Final E run from -2.4 to
// 2.4 V. freqHi caps the frequency and periodLo is the shortest sample period.
struct Single {
  const char* cls;
  int tmpl;
  const char* caption;
  double pot, freqHi, periodLo;
  const Entries* list;                    // or chosen by:
  // Takes precedence over list when set. A row must fill at least one of the two, since a null
  // choose makes AcvSingle dereference list.
  const Entries& (*choose)(const M&);
  bool bias, qcm;
};

// Builds a single-channel dialog from its row: the shared fields come first, then the sensitivity
// list, the sample period and the two optional controls.
void AcvSingle(const Single& s) {
  Dlg d(s.cls, s.tmpl, s.caption);
  d.Check(kIdAutoSens, "&Auto Sensitivity Scale", &M::m_autoSensitivityScale)
      .Num(kIdAmplitude, "&Amplitude (V)", &M::m_amplitude, 0.001, 0.5)
      .Num(kIdFinalE, "&Final E (V)", &M::m_finalE, -s.pot, s.pot)
      .Num(kIdInitE, "&Init E (V)", &M::m_initE, -s.pot, s.pot)
      .Num(kIdFrequency, "&Frequency (Hz)", &M::m_frequency, 0.1, s.freqHi)
      .Num(kIdIncrE, "Incr &E (V)", &M::m_incrE, 0.001, 0.05)
      .Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000);
  // choose is tested first, so the rows that pass a null list (CAcv23B, CAcv26) never reach the
  // dereference.
  if (s.choose) d.ListBy(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, s.choose);
  else d.List(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, *s.list);
  d.Num(kIdPeriod, "&Sample Period (sec)", &M::m_samplePeriod, s.periodLo, 50);
  if (s.bias)
    d.List(kIdBiasDcCurrent, "Bias DC Current", &M::m_biasDcCurrent,
           Fixed({"Off", "Below 1 Hz", "Below 100 Hz", "On"}));
  if (s.qcm) d.Check(kIdQcmOn, "QCM On", &M::m_qcmOn);
  // One tab list serves all rows, so it also names controls a row leaves out: CAcv41A has neither
  // the bias list nor the QCM box.
  d.Tab({kIdInitE, kIdFinalE, kIdIncrE, kIdAmplitude, kIdFrequency, kIdPeriod, kIdQuietTime, kIdSensitivity,
         kIdBiasDcCurrent, kIdAutoSens, kIdQcmOn});
}


// freqBeforeIncr only moves the modulation frequency within the exchange order. When true it comes
// between Init E and Incr E, otherwise after Rotation Rate; its range stays 1 to 5 Hz. The tab
// order is the same either way.
void Hmv(const char* cls, int tmpl, bool freqBeforeIncr, const Entries& (*choose)(const M&), const Entries* list) {
  Dlg d(cls, tmpl, "Hydrodynamic Modulation Voltammetry Parameters");
  d.Num(kIdModulAmplitude, "Modul &Amplitude (rpm)", &M::m_modulAmplitude, 0, 3600)
      .Count(465, "&Number of cycles", &M::m_numberOfCycles, 1, 10)
      .Num(kIdFinalE, "&Final E (V)", &M::m_finalE, -10, 10)
      .Num(kIdInitE, "&Init E (V)", &M::m_initE, -10, 10);
  if (freqBeforeIncr) d.Count(kIdModulFrequency, "Modul &Frequency (Hz)", &M::m_modulFrequency, 1, 5);
  d.Num(kIdIncrE, "Incr &E (V)", &M::m_incrE, 0.001, 0.02)
      .Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000)
      .Num(kIdRotationRate, "&Rotation Rate (rpm)", &M::m_rotationRate, 0, 10000);
  if (!freqBeforeIncr) d.Count(kIdModulFrequency, "Modul &Frequency (Hz)", &M::m_modulFrequency, 1, 5);
  // Exactly one of choose and list is non-null in each call below; with both null the else branch
  // would dereference a null pointer.
  if (choose) d.ListBy(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, choose);
  else d.List(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, *list);
  d.Tab({kIdInitE, kIdFinalE, kIdIncrE, kIdRotationRate, kIdModulFrequency, kIdModulAmplitude, 465, kIdQuietTime,
         kIdSensitivity});
}

// full goes unchanged to MultiHead, Potentials and MultiTail, so the three must get the same
// value: 8 for CFtacv35B, 4 for CFtacv47.
void Ftacv(const char* cls, int tmpl, const char* caption, int full) {
  Dlg d(cls, tmpl, caption);
  MultiHead(d, full, false, Decades(3, 9));
  Potentials(d, full, -10, 10);
  d.List(1630, "&Data Points Per Sine", &M::m_dataPointsPerSine, Fixed({"4", "8", "16", "32", "64", "128", "256"}))
      .List(1629, "&Total Data Points", &M::m_totalDataPoints, Fixed({"8192", "16384", "32768", "65536"}))
      .Num(kIdAmplitude, "&Amplitude (V)", &M::m_amplitude, 0.001, 0.5)
      .Count(kIdCount, "S&weep Segments", &M::m_segments, 1, 2)
      .Num(kIdFinalE, "&Final E (V)", &M::m_finalE, -10, 10)
      .Num(kIdInitE, "&Init E (V)", &M::m_initE, -10, 10)
      .Num(kIdFrequency, "&Frequency (Hz)", &M::m_frequency, 0.1, 50)
      .Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000);
  MultiTail(d, full, false, &M::m_scanMode, true);
  d.Tab({kIdInitE, kIdFinalE, kIdFrequency, kIdAmplitude, 1629, 1630, kIdCount, kIdQuietTime, kIdSensitivity, kIdE1On});
}

}  // namespace

void AddSeriesHmvFtacvDialogs() {
  Hmv("CHmv23", 155, false, AltList125, nullptr);
  Hmv("CHmv26", 199, true, KindList, nullptr);
  Hmv("CHmv32B", 700, false, nullptr, &Decades(3, 12));
  Ftacv("CFtacv35B", 786, "FT AC Voltammetry Parameters", 8);
  Ftacv("CFtacv47", 846, "Fourier Transform AC Voltammetry Paramaters", 4);
}


void AddSeriesAcvDialogs() {
  {
    // Each block ends the life of its Dlg before the next one is constructed.
    Dlg d("CAcv35A", 723, "AC Voltammetry Parameters");
    Ons(d, 2, 8);
    Scans(d, 8, false);
    Sensitivities(d, 1, 8, Decades(3, 9));
    Potentials(d, 8, -10, 10);
    AcvSweep(d, 8000);
    ElectrodeBoxes(d, 8, true, false);
    ScanRules(d, 8, false);
  }
  {
    Dlg d("CAcv47", 840, "AC Voltammetry Parameters");
    // Ons still gets 8 here, while the other channel helpers stop at 4.
    Ons(d, 2, 8);
    Scans(d, 4, false);
    Sensitivities(d, 1, 4, Decades(3, 9));
    Potentials(d, 4, -10, 10);
    AcvSweep(d, 10000);
    AcGains(d);
    ElectrodeBoxes(d, 4, true, true);
    ScanRules(d, 4, false);
  }
  // Read as a row: potentials within 2.4 V either side of zero, 0.1 to 2000 Hz, sample period from
  // 0.1 s, a fixed list, no bias list and no QCM box.
  AcvSingle({"CAcv41A", 622, "A.C. Voltammetry Parameters", 2.4, 2000, 0.1, &Decades(2, 9), nullptr, false, false});
  AcvSingle({"CAcv17a", 834, "AC Voltammetry Parameters", 10, 10000, 0.1, &Steps125(1, 34), nullptr, true, true});
  AcvSingle({"CAcv17B", 835, "AC Voltammetry Parameters", 10, 10000, 0.1, &Decades(1, 12), nullptr, true, true});
  AcvSingle({"CAcv23", 134, "A.C. Voltammetry Parameters", 10, 10000, 1, &Steps125(1, 34), nullptr, false, false});
  AcvSingle({"CAcv23B", 543, "A.C. Voltammetry Parameters", 10, 10000, 0.1, nullptr, AltList125, true, false});
  AcvSingle({"CAcv26", 180, "A.C. Voltammetry Parameters", 10, 10000, 1, nullptr, KindList, false, false});
}
