/*
 * Ties the series 26B parameter record to its technique dialogs and enforces the limits that link
 * scan rate, sample interval and second electrode to Auto Sens, auxiliary recording and the
 * high-resolution ADC. EditParameters passes the table and m_technique to records::Edit; before
 * hooks adjust the record for display, and after hooks, which for the sweeps and i-t differ from
 * them, check what the user entered. Both channels share one 1-2-5 ladder, and the first channel's
 * list continues with the charge scales of CC, so SnapSensitivity has to treat those positions
 * separately.
 */
#include "series/param26b.h"
#include "base/techname.h"

#include "base/settings.h"
#include "series/param23crows.h"

template <>
struct records::Names<CParam26B> : records::LaterNames<CParam26B> {
  // The shared templates ask for a member by role and get a pointer to member back; these two
  // functions supply the members that play those roles in this record.
  static auto OpenCircuitDuringCleaning() { return &CParam26B::m_openCircuit; }
  static auto SecondSampleInterval() { return &CParam26B::m_sampleInterval2; }
};

namespace {

using P = CParam26B;
using X = records::Ex<P>;
using namespace records::sets;
using Rows = std::vector<records::DialogRow<P>>;

// 34 entries at three to a decade reach from 0.1 to 1e-12, and here both channels use the full
// ladder.
const records::Scale& Scale() {
  static const records::Scale s = records::Ladder125(1, 34);
  return s;
}
// The charge scales of CC (indices 34-43): the ladder's 1e-6 ... 1e-9.
const std::vector<float>& ChargeScales() {
  static const std::vector<float> v = [] {
    const std::vector<float> all = records::Values(Scale());
    // Entry 15 is five decades below 0.1, or 1e-6, and entry 24 is eight decades below, or 1e-9.
    // The end iterator is exclusive, so this copies ten values, matching positions 34 to 43.
    return std::vector<float>(all.begin() + 15, all.begin() + 25);
  }();
  return v;
}

// CV, LSV: Auto Sens up to five points a second (ten after the dialog), auxiliary recording
// up to 0.5 V/s and then at an interval of at least 1 mV.
void AuxRules(P& r) {
  // The rate test comes first because the interval is raised only while the flag is still set. At
  // 0.6 V/s the flag goes off and an interval of 0.0005 stays; at 0.2 V/s with the flag on it
  // becomes 0.001.
  if (r.m_scanRate > 0.500001) r.m_auxRecording = 0;
  if (r.m_auxRecording && r.m_sampleInterval < 0.001) r.m_sampleInterval = 0.001f;
}
void SweepBefore(P& r) {
  // Rate over interval is the number of points a second: 0.005 V/s at 0.001 V gives 5 and keeps
  // Auto Sens, 0.01 V/s gives 10 and clears it. The division is done in double, and the small
  // margin lets a ratio of exactly 5 pass despite rounding.
  if (static_cast<double>(r.m_scanRate) / r.m_sampleInterval > 5.001) r.m_autoSens = 0;
  AuxRules(r);
}
// After OK the high-resolution ADC also goes above 0.5 V/s, and above 0.32 V/s with the second
// electrode in any mode.
void SweepAfter(P& r) {
  // Has to precede AuxRules, which may raise the interval and so lower the ratio. At 0.006 V/s and
  // 0.0005 V the ratio is 12 and Auto Sens goes off; measured after a raise to 0.001 V it would be
  // 6 and stay on.
  if (static_cast<double>(r.m_scanRate) / r.m_sampleInterval > 10.001) r.m_autoSens = 0;
  AuxRules(r);
  if (r.m_scanRate > 0.500001) r.m_highResAdc = 0;
  // Any one of the three mode flags counts as a second electrode in use. At 0.4 V/s the ADC option
  // therefore survives with the three flags at 0 and is cleared with one of them set.
  if ((r.m_e2On || r.m_e2Scan || r.m_e2DiffScan) && r.m_scanRate > 0.3200001) r.m_highResAdc = 0;
}
void CvAfter(P& r) {
  SweepAfter(r);
  CopyCycles(r);
}
// CA, i-t: auxiliary recording at 5 ms or more.
using records::series23c::CaAfter;
// Names one instantiation so that it can serve as the before hook of CA and i-t and also be called
// from ItAfter.
constexpr auto AuxAt5ms = records::series23c::IntervalAux<P>;
// i-t: the high-resolution ADC at 2 ms or more, with the second current at 3.125 ms or more.
void ItAfter(P& r) {
  AuxAt5ms(r);
  // Both ADC limits look at m_sampleInterval2, the member returned by SecondSampleInterval. An
  // interval of 3 ms passes this test but fails the next one when m_i2On is set.
  if (r.m_sampleInterval2 < 0.001999) r.m_highResAdc = 0;
  if (r.m_i2On && r.m_sampleInterval2 < 0.003125) r.m_highResAdc = 0;
}

Fs<P> Aux() { return {X(&P::m_auxRecording, &M::m_auxiliarySignalRecording).Late()}; }
Fs<P> Bias() { return {X(&P::m_biasDcCurrent, &M::m_biasDcCurrent)}; }
// The sweeps' second electrode: the three mode flags behind the radio group, E2 (m_stepE[1]),
// the differential potential and the second sensitivity; with the options of the series.
Fs<P> SweepOptions() {
  // Auto Sens and auxiliary recording are Late because SweepBefore can clear them. The ADC flag is
  // plain: SweepBefore leaves it alone and SweepAfter handles it.
  return Fs<P>{X(&P::m_autoSens, &M::m_autoSens).Late(), X(&P::m_auxRecording, &M::m_auxiliarySignalRecording).Late(),
               X(&P::m_highResAdc, &M::m_highResolutionAdc)} +
         SweepElectrode2<P>();
}
// The pulse dialogs' second electrode: On, Scan (CA: Step), E2 and the second sensitivity.
Fs<P> E2(std::int32_t M::*scan = &M::m_e2Scan) {
  // The record side is m_e2Scan whichever dialog member is passed in, so CA's Step choice is
  // stored in the same member as the Scan choice of the pulse dialogs.
  return {X(&P::m_e2On, &M::m_e2On), X(&P::m_e2Scan, scan), X(El(&P::m_stepE, 1), &M::m_e2Potential),
          X(&P::m_sensitivity2, &M::m_e2Sensitivity)};
}

// IMP: ten band sensitivities, the 1-100 Hz time, the cycles and points of the five low bands.
Fs<P> Imp() {
  // The three lists are ordered from the highest band down and paired with the dialog by position;
  // a new band must be added in the same place in each list that covers it, and the loop limits
  // raised.
  std::int32_t P::*const sens[10] = {
      &P::m_bandSensitivity10kTo100kHz,    &P::m_bandSensitivity1kTo10kHz,     &P::m_bandSensitivity100To1kHz,
      &P::m_bandSensitivity10To100Hz,      &P::m_bandSensitivity1To10Hz,       &P::m_bandSensitivity0p1To1Hz,
      &P::m_bandSensitivity0p01To0p1Hz,    &P::m_bandSensitivity0p001To0p01Hz, &P::m_bandSensitivity0p0001To0p001Hz,
      &P::m_bandSensitivity0p00001To0p0001Hz};
  float P::*const cycles[5] = {&P::m_bandCycles0p1To1Hz, &P::m_bandCycles0p01To0p1Hz, &P::m_bandCycles0p001To0p01Hz,
                               &P::m_bandCycles0p0001To0p001Hz, &P::m_bandCycles0p00001To0p0001Hz};
  std::int32_t P::*const points[5] = {&P::m_bandPoints0p1To1Hz, &P::m_bandPoints0p01To0p1Hz,
                                      &P::m_bandPoints0p001To0p01Hz, &P::m_bandPoints0p0001To0p001Hz,
                                      &P::m_bandPoints0p00001To0p0001Hz};
  Fs<P> v = {X(&P::m_initE, &M::m_initE), X(&P::m_highFrequency, &M::m_highFreq),
             X(&P::m_lowFrequency, &M::m_lowFreq), X(&P::m_amplitude, &M::m_amplitude),
             X(&P::m_bandTime1To100Hz, &M::m_time1To100Hz), X(&P::m_ftMode, &M::m_ftMode)};
  for (int b = 1; b <= 10; ++b) v.push_back(X(sens[b - 1], El(&M::m_bandSensitivity, b)));
  for (int k = 0; k < 5; ++k) {
    v.push_back(X(cycles[k], El(&M::m_bandCycles, k)));
    // Points are numbered like the sensitivities and cycles from 0: k = 4, the 0.00001 to 0.0001
    // Hz band, uses m_bandCycles[4], m_bandPoints[10] and, from the loop above,
    // m_bandSensitivity[10].
    v.push_back(X(points[k], El(&M::m_bandPoints, 6 + k)));
  }
  return v + Quiet<P>() + Bias();
}

// IPAD: the dialog's Scales during Run is neither filled nor read.
Fs<P> IpadFields() {
  Fs<P> v = Ipad<P>(&M::m_numberOfCycles, &M::m_startHoldTime, &M::m_holdTime);
  // Relies on Ipad placing Scales during Run last in its list; a field added behind it there would
  // be dropped instead. The removal must also come before QuietSens is appended. The IPAD row
  // names the member as unexchanged to match.
  v.pop_back();
  return v + QuietSens<P>();
}

const records::RecordTable<P>& Table() {
  // CV and LSV list m_e2Mode as unexchanged, since their second electrode mode travels through
  // three separate flags. The rows are written as Rows so that the pulse amperometry rows can be
  // appended with +.
  static const records::RecordTable<P> t{
      .rows =
          Rows{
              {.techniques = {kTechCv},
               .dialog = "CCv26B",
               .fields = Cv<P>() + QuietSens<P>() + SweepOptions() + Fs<P>{X(&P::m_scanCompleteCycles, &M::m_completeCycles)},
               .before = SweepBefore,
               .after = CvAfter,
               .unexchanged = {&M::m_e2Mode}},
              {.techniques = {kTechLsv},
               .dialog = "CLsv26B",
               .fields = Lsv<P>() + QuietSens<P>() + SweepOptions() + Fs<P>{X(&P::m_ocpAsCenter, &M::m_openCircuitPotentialAsCenter)},
               .before = SweepBefore,
               .after = SweepAfter,
               .unexchanged = {&M::m_e2Mode}},
              {.techniques = {kTechScv},
               .dialog = "CScv26B",
               .fields = Scv<P>() + Fs<P>{X(&P::m_sweepSegments, &M::m_segments)} + QuietSens<P>() + E2(),
               .after = CopyCycles<P>},
              {.techniques = {kTechTafel},
               .dialog = "CTafel23A",
               .fields = Tafel<P>() + QuietSens<P>() + Fs<P>{X(&P::m_autoSens, &M::m_autoSens)},
               .after = CopyCycles<P>},
              {.techniques = {kTechCa},
               .dialog = "CCa26B",
               .fields = Ca<P>() + QuietSens<P>() + Aux() + E2(&M::m_e2Step),
               .before = AuxAt5ms,
               .after = CaAfter<P>},
              {.techniques = {kTechCc}, .dialog = "CCc23B", .fields = Cc<P>() + QuietSens<P>(), .after = CopyCycles<P>},
              {.techniques = {kTechDpv}, .dialog = "CDpv26B", .fields = Dpv<P>() + QuietSens<P>() + E2()},
              {.techniques = {kTechNpv}, .dialog = "CNpv26B", .fields = Npv<P>() + QuietSens<P>() + E2()},
              {.techniques = {kTechSwv}, .dialog = "CSwv26B", .fields = Swv<P>() + QuietSens<P>() + E2()},
              {.techniques = {kTechAcv},
               .dialog = "CAcv23B",
               .fields = Acv<P>() + QuietSens<P>() + Bias() + Fs<P>{X(&P::m_autoSens, &M::m_autoSensitivityScale)}},
              {.techniques = {kTechShacv},
               .dialog = "CShacv23B",
               .fields = Acv<P>() + QuietSens<P>() + Bias() + Fs<P>{X(&P::m_autoSens, &M::m_autoSensitivityScale)}},
              {.techniques = {kTechIt},
               .dialog = "CIt26B",
               .fields = It<P>() + QuietSens<P>() + Scales<P>() + Aux() +
                         Fs<P>{X(&P::m_highResAdc, &M::m_highResolutionAdc), X(&P::m_i2On, &M::m_i2On),
                               X(&P::m_e2On, &M::m_e2On), X(El(&P::m_stepE, 1), &M::m_e2Potential),
                               X(&P::m_sensitivity2, &M::m_e2Sensitivity)},
               .before = AuxAt5ms,
               .after = ItAfter},
              {.techniques = {kTechBe}, .dialog = "CBe23", .fields = Be<P>()},
              {.techniques = {kTechHmv}, .dialog = "CHmv23", .fields = Hmv<P>() + QuietSens<P>()},
              {.techniques = {kTechImp}, .dialog = "CImp23B", .fields = Imp()},
              records::series23c::CpRow<P>("CCp23B", false),
              {.techniques = {kTechPsa},
               .dialog = "CPsa23B",
               .fields = Psa<P>() + Quiet<P>() + Fs<P>{X(&P::m_sampleInterval, &M::m_sampleInterval)},
               .before = records::series23c::PositiveStrippingCurrent<P>},
              {.techniques = {kTechImpt},
               .dialog = "CImpt23b",
               .fields = Impt<P>(&P::m_lowFreqCycles, &P::m_bandSensitivity10kTo100kHz) + Quiet<P>() + Bias()},
              {.techniques = {kTechOcpt},
               .dialog = "COcpt23a",
               .fields = Ocpt<P>() + Fs<P>{X(&P::m_sampleInterval, &M::m_sampleInterval)}},
              {.techniques = {kTechSsf}, .dialog = "CSsf", .fields = Ssf<P>() + QuietSens<P>(), .unexchanged = {&M::m_auxRecord}},
              {.techniques = {kTechImpe},
               .dialog = "CImpe23B",
               .fields = Impe<P>(&P::m_lowFreqCycles, &P::m_bandSensitivity10kTo100kHz) + Quiet<P>() + Bias()},
              {.techniques = {kTechStep}, .dialog = "CStep23B", .fields = Step<P>(true) + QuietSens<P>()},
              {.techniques = {kTechSstep}, .dialog = "CSstep", .fields = Sstep<P>() + QuietSens<P>()},
              {.techniques = {kTechIstep}, .dialog = "CCpcs", .fields = Istep<P>(true)},
              {.techniques = {kTechIpad}, .dialog = "CIpad", .fields = IpadFields(), .unexchanged = {&M::m_scalesDuringRun}},
              {.techniques = {kTechSwg},
               .dialog = "CSwg",
               .fields = {X(&P::m_initE, &M::m_stepEi), X(&P::m_finalE, &M::m_stepEf), X(&P::m_frequency, &M::m_frequency),
                          X(&P::m_cycleCount, &M::m_numberOfCyclesF)}},
          } +
          PulseAmperometry23<P>(),
      .sensitivities = {{&P::m_sensitivity, &P::m_sensitivityValue,
                         [] {
                           std::vector<float> v = records::Values(Scale());
                           // The charge scales follow the 34 ladder values, which makes position
                           // 34 the first of them, 1e-6. Both calls return the same static vector,
                           // so the two iterators belong to one range.
                           v.insert(v.end(), ChargeScales().begin(), ChargeScales().end());
                           return v;
                         }()},
                        {&P::m_sensitivity2, &P::m_sensitivity2Value, records::Values(Scale())}}};
  return t;
}

}  // namespace

const records::RecordTable<CParam26B>& CParam26BTable() { return Table(); }

int CParam26B::EditParameters() { return records::Edit(*this, Table(), m_technique); }

void CParam26B::ReadjustParameters() {
  records::later::Opening(*this);
  records::later::Windows<false>(*this, records::later::kOrderedLimits);
  records::later::SecondElectrode(*this);
  // The callback gets the record as its argument and captures nothing; it derives the sample
  // interval from the frequency and the low-frequency cycles, after the windows and the second
  // electrode have been settled.
  records::later::GridsAndTimings<P>(
      *this, [](P& r) { records::ImpedanceTimeInterval(r.m_sampleInterval, r.m_frequency, r.m_lowFreqCycles, 5.0, nullptr); });
}

void CParam26B::SnapSensitivity() {
  // A CC charge position must be handled before the ladder, because its value is on the ladder
  // too: position 37 stands for 1e-7, and Snap would move it to position 18.
  if (records::ChronocoulometryPreset(m_technique, m_sensitivity, 34, ChargeScales(), m_sensitivityValue)) return;
  records::Snap(Scale(), m_sensitivityValue, m_sensitivity);
}
// The second channel has no charge scales, so it goes straight to the ladder.
void CParam26B::SnapSecondSensitivity() { records::Snap(Scale(), m_sensitivity2Value, m_sensitivity2); }
