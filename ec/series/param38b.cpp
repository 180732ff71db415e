#include "series/param38b.h"

#include "series/paramcommon.h"

namespace {

using P = CParam38B;
using X = records::Ex<P>;
using records::El;
using records::M;
using namespace records::sets;
using records::single::CopyCycles;

const records::Scale& Scale() {
  static const records::Scale s = [] {
    records::Scale v = records::UpwardDecade(1, 12);
    v[0] = records::MakeRung("0.2", "0.01001");
    return v;
  }();
  return s;
}

// The shared dialogs show this series' list when told so.
Fs<P> Selector() { return {X::Set(&M::m_sensitivityListKind, 2)}; }
Fs<P> QuietSens() { return Quiet<P>() + Sensitivity<P>() + Selector(); }
// The option box: m_auxRecord in the current dialogs, m_auxiliarySignalRecording in the series' own.
Fs<P> Aux(std::int32_t M::*box = &M::m_auxRecord) { return {X(&P::AuxiliarySignalRecording, box).Late()}; }

// CV and LSV: Auto Sens only up to about ten points per second; auxiliary recording only
// up to 0.25 V/s (the two moments of CV compare with slightly different limits), and then
// at an interval of at least 1 mV.
void SweepChecks(P& r, double auxRate) {
  if (static_cast<double>(r.ScanRate) / r.SampleInterval > 10.001) r.AutoSens = 0;
  if (r.ScanRate > auxRate) r.AuxiliarySignalRecording = 0;
  if (r.AuxiliarySignalRecording && r.SampleInterval < 0.001) r.SampleInterval = 0.001f;
}
void CvBefore(P& r) { SweepChecks(r, 0.2500001); }
void LsvChecks(P& r) { SweepChecks(r, 0.25001); }
// CA and i-t: auxiliary recording at 5 ms or more.
void IntervalAux(P& r) {
  if (r.SampleInterval < 0.004999) r.AuxiliarySignalRecording = 0;
}
// SSF: auxiliary recording with sweeps up to 0.2 V/s and steps sampled at 5 ms or more.
void SsfAux(P& r) {
  for (float v : r.StepScanRate)
    if (v > 0.2001) r.AuxiliarySignalRecording = 0;
  if (r.RunTime < 0.004999) r.AuxiliarySignalRecording = 0;
}

// IMP: the bands 10K-100K ... 1-10 Hz carry Time/Cycles, the lower ones cycles; the points
// per decade list the low bands first.
Fs<P> ImpBands() {
  Fs<P> v = ImpBase<P>(1, 10) + records::Range<P>(&P::Cycles, 0, &M::m_bandTimeCycles, 1, 5) +
            records::Range<P>(&P::Cycles, 5, &M::m_bandCycles, 0, 5) +
            records::Range<P>(&P::PointsPerDecadeIndex, 0, &M::m_bandPoints, 6, 5);
  for (int k = 5; k < 10; ++k) v.push_back(X(El(&P::PointsPerDecadeIndex, k), El(&M::m_bandPoints, 10 - k)));
  return v;
}

Fs<P> Bias(std::int32_t M::*m = &M::m_biasDc) { return {X(&P::BiasDcCurrent, m)}; }

// TPA in the current dialog: its potentials and durations by number.
Fs<P> CurrentTpa() {
  return {X(El(&P::StepE, 0), &M::m_potential1), X(El(&P::StepE, 1), &M::m_potential2),
          X(El(&P::StepE, 2), &M::m_potential3), X(El(&P::StepTime, 0), &M::m_duration1),
          X(El(&P::StepTime, 1), &M::m_duration2), X(El(&P::StepTime, 2), &M::m_duration3),
          X(&P::IncrE, &M::m_incrE),             X(&P::InitE, &M::m_initE),
          X(&P::FinalE, &M::m_finalE),           X(&P::ScalesDuringRun, &M::m_scalesDuringRun).PlusOne()};
}

const records::RecordTable<P>& Table() {
  static const records::RecordTable<P> t{
      .rows =
          {
              {.techniques = {0},
               .dialog = "CCv3200C",
               .fields = Cv<P>() + QuietSens() + Aux(&M::m_auxiliarySignalRecording) +
                         Fs<P>{X(&P::FinalE, &M::m_finalE), X(&P::AutoSens, &M::m_autoSens).Late(),
                               X(&P::EnableFinalE, &M::m_enableFinalE).Late()},
               .before = CvBefore,
               .after =
                   [](P& r) {
                     CopyCycles(r);
                     CvBefore(r);
                   }},
              {.techniques = {1},
               .dialog = "CLsv23C",
               .fields = Lsv<P>() + QuietSens() + Aux() +
                         Fs<P>{X(&P::AutoSens, &M::m_autoSens).Late(),
                               X(&P::OpenCircuitPotentialAsCenter, &M::m_ocpCenter).Late()},
               .before = LsvChecks,
               .after = LsvChecks},
              {.techniques = {2},
               .dialog = "CScv23C",
               .fields = Scv<P>() + Fs<P>{X(&P::SweepSegments, &M::m_segments)} + QuietSens(),
               .after = CopyCycles<P>},
              {.techniques = {3},
               .dialog = "CTafel23C",
               .fields = Tafel<P>(&M::m_holdTime) + QuietSens() + Fs<P>{X(&P::AutoSens, &M::m_autoSens)},
               .after = CopyCycles<P>},
              {.techniques = {4},
               .dialog = "CCa23C",
               .fields = Ca<P>() + QuietSens() + Aux(),
               .before = IntervalAux,
               .after =
                   [](P& r) {
                     CopyCycles(r);
                     IntervalAux(r);
                   }},
              {.techniques = {5}, .dialog = "CCc23C", .fields = Cc<P>() + QuietSens(), .after = CopyCycles<P>},
              {.techniques = {6}, .dialog = "CDpv23C", .fields = Dpv<P>() + QuietSens()},
              {.techniques = {7}, .dialog = "CNpv23C", .fields = Npv<P>() + QuietSens()},
              {.techniques = {8}, .dialog = "CSwv23C", .fields = Swv<P>() + QuietSens()},
              {.techniques = {9},
               .dialog = "CAcv23C",
               .fields = Acv<P>() + QuietSens() + Bias() + Fs<P>{X(&P::AutoSens, &M::m_autoSens)}},
              {.techniques = {10},
               .dialog = "CShacv23C",
               .fields = Acv<P>() + QuietSens() + Bias() + Fs<P>{X(&P::AutoSens, &M::m_autoSens)}},
              {.techniques = {11},
               .dialog = "CIt23C",
               .fields = It<P>() + QuietSens() + Scales<P>() + Aux(),
               .before = IntervalAux,
               .after = IntervalAux},
              {.techniques = {12},
               .dialog = "CBe23C",
               .fields = Be<P>() + Sensitivity<P>() + Selector() +
                         Fs<P>{X(&P::RunTime, &M::m_runTime), X(&P::AutoSens, &M::m_autoSens)}},
              {.techniques = {13},
               .dialog = "CHmv23C",
               .fields = Hmv<P>(&M::m_modFrequency, &M::m_modAmplitude, &M::m_cycles) + QuietSens()},
              {.techniques = {14},
               .dialog = "CImp23C",
               .fields = ImpBands() + Quiet<P>() + Bias(&M::m_biasDcCurrent) + Fs<P>{X(&P::MeasurementModeAbove100Hz, &M::m_ftMode)}},
              {.techniques = {15},
               .dialog = "CCp23C",
               .fields = Cp<P>() + CpHolds<P>() + Aux(&M::m_auxiliarySignalRecording),
               .before =
                   [](P& r) {
                     if (r.SampleInterval < 0.00049999) r.AuxiliarySignalRecording = 0;
                   },
               .after =
                   [](P& r) {
                     CopyCycles(r);
                     if (r.SampleInterval < 0.0004999) r.AuxiliarySignalRecording = 0;
                   }},
              {.techniques = {16},
               .dialog = "CPsa23B",
               .fields = Psa<P>() + Quiet<P>() + Fs<P>{X(&P::SampleInterval, &M::m_sampleInterval)},
               .before =
                   [](P& r) {
                     if (r.CathodicCurrent < 0) r.CathodicCurrent = -r.CathodicCurrent;
                   }},
              {.techniques = {17}, .dialog = "CImpt23C", .fields = Impt<P>(4, 0, &M::m_cycles) + Quiet<P>() + Bias()},
              {.techniques = {18},
               .dialog = "CDpa23C",
               .fields = Dpa<P>() + Cycled<P>(&M::m_cycles, &M::m_ocpDuringCleaning) + QuietSens(),
               .after = CopyCycles<P>},
              {.techniques = {19},
               .dialog = "CTpa23C",
               .fields = CurrentTpa() + Cycled<P>(&M::m_cycles, &M::m_openCircuit1) + QuietSens(),
               .after = CopyCycles<P>,
               .unexchanged = {&M::m_extTrigger}},
              {.techniques = {20},
               .dialog = "CDdpa23C",
               .fields = Ddpa<P>() + Cycled<P>(&M::m_cycles, &M::m_ocpDuringCleaning1) + QuietSens() +
                         Fs<P>{X(&P::SecondOpenCircuitDuringCleaning, &M::m_ocpDuringCleaning2)},
               .after = CopyCycles<P>},
              {.techniques = {21}, .dialog = "CCpcr32C", .fields = Cpcr<P>()},
              {.techniques = {22},
               .dialog = "CDnpv23C",
               .fields = Dnpv<P>(&M::m_pulseWidth1, &M::m_pulseWidth2) + QuietSens() +
                         Fs<P>{X(&P::OpenCircuitDuringCleaning, &M::m_ocpAtInitE)}},
              {.techniques = {26},
               .dialog = "COcpt23D",
               .fields = Ocpt<P>(&M::m_highELimit, &M::m_lowELimit) + Fs<P>{X(&P::SampleInterval, &M::m_sampleInterval)}},
              {.techniques = {27},
               .dialog = "CSsf",
               .fields = Ssf<P>() + Quiet<P>() + Sensitivity<P>() + Aux() + Fs<P>{X::Set(&M::m_altSensitivityList, 1)},
               .before = SsfAux,
               .after = SsfAux},
              {.techniques = {28}, .dialog = "CImpe23C", .fields = Impe<P>(4, 0, &M::m_cycles) + Quiet<P>() + Bias()},
              {.techniques = {29}, .dialog = "CStep23C", .fields = Step<P>(true, &M::m_cycles) + QuietSens()},
              {.techniques = {32}, .dialog = "CCpcs32C", .fields = Istep<P>(true)},
              {.techniques = {33},
               .dialog = "CIpad23C",
               .fields = Ipad<P>(&M::m_cycles, &M::m_startTime, &M::m_holdETime) + QuietSens()},
              {.techniques = {37},
               .dialog = "CEcn23C",
               .fields = Fs<P>{X(&P::SampleInterval, &M::m_sampleInterval), X(&P::RunTime, &M::m_runTime),
                               X(&P::PotentialGain, &M::m_potentialGain), X(&P::MeasurementMode, &M::m_measureMode)} +
                         QuietSens()},
              {.techniques = {38},
               .dialog = "CSmpl",
               .fields = {X(&P::InitE, &M::m_initE), X(&P::InternalDummyCell, &M::m_dummyCell),
                          X(&P::Simulation, &M::m_simulation), X(&P::SecondSampleInterval, &M::m_sampleInterval),
                          X(&P::Frequency, &M::m_signalFrequency), X(&P::Phase, &M::m_phase),
                          X(&P::Amplitude, &M::m_amplitude), X(&P::NumberOfPoints, &M::m_points),
                          X(&P::SensitivityIndex, &M::m_sensitivity), X(El(&P::Gain, 0), &M::m_gain0),
                          X(El(&P::Gain, 1), &M::m_gain1), X(El(&P::Gain, 2), &M::m_gain2),
                          X(El(&P::Gain, 3), &M::m_gain3), X(&P::Channel, &M::m_channel)}},
          },
      .sensitivities = {{&P::SensitivityIndex, &P::Sensitivity, records::Values(Scale())}}};
  return t;
}

}  // namespace

const records::RecordTable<CParam38B>& CParam38BTable() { return Table(); }

int CParam38B::EditParameters() { return records::Edit(*this, Table(), TechniqueIndex); }

void CParam38B::ReadjustParameters() {
  static const records::single::SingleRules<P> rules{
      .cv = records::single::FreeWindowOf<P>,
      .ca = records::single::ZeroWindowOf<P>,
      .cp = records::single::CpOrderAndAuxHolds<P>,
      .intervalLadder = true,
      .ocptItTiming = true,
      .imp = records::single::ImpOrder<P>,
      .impt = [](P& r) { records::ImpedanceTimeInterval(r.SampleInterval, r.Frequency, r.Cycles[4], 2.0, nullptr); },
      .sstep = true};
  records::single::Readjust(*this, rules);
}

void CParam38B::SnapSensitivity() { records::Snap(Scale(), Sensitivity, SensitivityIndex); }
