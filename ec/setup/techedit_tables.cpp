// The dispatcher's entries of every technique beyond the sweep voltammetries:
// which record field each dialog member edits, and the adjustments.
#include <type_traits>

#include "setup/techedit.h"

namespace {

using V = TechCopy::Variant;

// NaN fails both comparisons and gives 0, as does a value outside int, whose conversion would be
// undefined. 3.9 gives 3 and -3.9 gives -3.
int TruncCount(float v) {
  if (!(v > -2147483648.0f && v < 2147483647.0f)) return 0;
  return static_cast<int>(v);
}

// A copy between a record field and a member, both given as accessors. A real
// record value going into an integer member is truncated toward zero. The accessors
// are plain functions, so that one copy is built per pair of field types, not per field.
template <class R, class D>
TechCopy Bind(R& (*rec)(ExperimentParams&), D& (*mem)(TechDialogMembers&), V variant = V::Both) {
  TechCopy c;
  c.variant = variant;
  // Both accessors are captured by value as function pointers, so the copy keeps working after
  // Bind has returned and wherever the TechCopy is moved or duplicated.
  c.in = [rec, mem](const CParam32D& p, TechDialogMembers& m) {
    auto& dst = mem(m);
    // The accessor takes a mutable record, hence the const_cast; the value is only read into a
    // local, so the const promise of the parameter holds.
    const auto src = rec(const_cast<CParam32D&>(p));
    // Decided at compile time for each pair of types. Only real to integer needs the range check
    // of TruncCount; other pairs convert directly.
    if constexpr (std::is_integral_v<D> && std::is_floating_point_v<R>)
      dst = TruncCount(src);
    else
      dst = static_cast<D>(src);
  };
  // The way back converts to the record's type. A real 3.9 edited through an integer member shows
  // as 3 and is stored as 3.0 after OK, even if the user did not touch it.
  c.out = [rec, mem](CParam32D& p, const TechDialogMembers& m) {
    rec(p) = static_cast<R>(mem(const_cast<TechDialogMembers&>(m)));
  };
  return c;
}

// The return type auto& matters: the accessor must yield the field itself, since Bind writes
// through it. A macro is used because the field is pasted in as text, which also allows array
// elements such as m_stepE[1].
#define QEV_R(rec) [](ExperimentParams & p) -> auto& { return p.rec; }
#define QEV_D(mem) [](TechDialogMembers & d) -> auto& { return d.mem; }
// The unary plus turns the captureless lambda into a plain function pointer. Without it the
// template could not deduce the field types, because deduction does not look through that
// conversion.
#define B(rec, mem) Bind(+QEV_R(rec), +QEV_D(mem))
#define B1(rec, mem) Bind(+QEV_R(rec), +QEV_D(mem), V::First)
// Moves the field only when the second variant is open; with the first one the record keeps its
// value. In an entry without a second table such a copy would not run at all, since EditParameters
// clears the flag there.
#define B2(rec, mem) Bind(+QEV_R(rec), +QEV_D(mem), V::Second)

// For what Bind can't express: several fields at once, shifted indices or a choice between values.
// Both functions must be set, because EditParameters calls them without a test and an empty
// std::function throws; a direction with nothing to do gets an empty lambda.
TechCopy Custom(std::function<void(const CParam32D&, TechDialogMembers&)> in,
                std::function<void(CParam32D&, const TechDialogMembers&)> out, V variant = V::Both) {
  TechCopy c;
  c.in = std::move(in);
  c.out = std::move(out);
  c.variant = variant;
  return c;
}

// The drop-down polarity: index truncated in, 0 or 1 back.
TechCopy Polarity() {
  // The round trip keeps 0 and 1 only: a record value of 2.0 reaches the dialog as 2 and is stored
  // as 0 if the selection comes back unchanged.
  return Custom([](const CParam32D& p, TechDialogMembers& d) { d.m_polarity = TruncCount(p.m_initPolarity); },
                [](CParam32D& p, const TechDialogMembers& d) { p.m_initPolarity = d.m_polarity == 1 ? 1.0f : 0.0f; });
}

// Scales during Run: the setting 1-3 shows as index 0-2.
TechCopy ScalesDuringRun() {
  // The two offsets must stay inverse: setting 3 shows as index 2 and returns as 3. There is no
  // range check, so a setting of 0 becomes index -1.
  return Custom([](const CParam32D& p, TechDialogMembers& d) { d.m_scalesDuringRun = p.m_scalesDuringRun - 1; },
                [](CParam32D& p, const TechDialogMembers& d) { p.m_scalesDuringRun = d.m_scalesDuringRun + 1; });
}

// The counts that dialogs edit as m_sweepSegments also land in m_segments.
void SweepSegmentsToSegments(CParam32D& p, bool) { p.m_segments = p.m_sweepSegments; }

// A list index of a value among powers of two (value = base * 2^index); -1 when the value is not listed.
int PowerIndex(float value, int base, int count) {
  // Exact comparison works because these powers of two are exactly representable in a float. With
  // base 8192 and count 4 the list is 8192, 16384, 32768, 65536, so 32768 gives 2 and 10000 gives
  // -1.
  for (int i = 0; i < count; ++i)
    if (value == static_cast<float>(base << i)) return i;
  return -1;
}

// The record's points-per-decade entry of impedance band b (0 = 100K-1M Hz ... 10 = 10-100 uHz).
int PointsEntry(int b) { return b >= 6 ? b - 6 : 10 - b; }

// The first positioner variants of SECM and PSC have no Constant Current button:
// mode 3 (Impedance) shows as the third button.
TechCopy FirstVariantMode() {
  // Modes 0 and 1 pass unchanged, while 3 shows as 2 and returns as 3. The copy is limited to the
  // first variant; entries using it add a B2 copy of m_secmMode, so just one of the two runs for a
  // given dialog.
  return Custom(
      [](const CParam32D& p, TechDialogMembers& d) { d.m_secmMode = p.m_secmMode == 3 ? 2 : p.m_secmMode; },
      [](CParam32D& p, const TechDialogMembers& d) { p.m_secmMode = d.m_secmMode == 2 ? 3 : d.m_secmMode; },
      V::First);
}

// Shared by the three probe entries 23, 24 and 25. The second electrode's sensitivity and on flag
// are moved for both variants here, unlike in E2Block.
std::vector<TechCopy> ProbePulseCopies() {
  return {B(m_probeE, m_probeE),       B(m_sensIndex, m_sensitivity), B(m_pulseE, m_pulseE),
          B(m_pulseTime, m_pulseTime), B(m_pulseE2, m_pulseE2),       B(m_pulseTime2, m_pulseTime2),
          B(m_delayTime, m_delayTime), B(m_e1PulseOn, m_e1PulseOn),   B(m_substrateE, m_substrateE),
          B(m_sens2Index, m_e2Sensitivity), B(m_e2On, m_e2On),        B(m_i2On, m_i2On)};
}

// The first list is taken by value, so a shared list such as pulse can be extended for one entry
// without changing it for the next. The copies run in list order, those of a before those of b.
std::vector<TechCopy> Join(std::vector<TechCopy> a, const std::vector<TechCopy>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Leaves before, in, out and after empty, which EditParameters skips; an entry that needs an
// adjustment sets it afterwards. The first table function must not be null, because it is called
// without a test, while a null second means one variant only.
TechniqueEditor Editor(const TechDialogDef& (*first)(), const TechDialogDef& (*second)(), std::vector<TechCopy> c) {
  TechniqueEditor e;
  e.first = first;
  e.second = second;
  e.copies = std::move(c);
  return e;
}

// Electrode-2 block of the pattern B variants: Potential is the second step potential.
std::vector<TechCopy> E2Block() {
  // All four are second-variant copies, so editing the first variant leaves the electrode-2
  // settings of the record as they were. Entries that use m_stepE[1] for a step of their own can't
  // take this block.
  return {B2(m_stepE[1], m_e2Potential), B2(m_sens2Index, m_e2Sensitivity), B2(m_e2On, m_e2On),
          B2(m_e2Scan, m_e2Scan)};
}

}  // namespace

// Keys are the technique indices that EditParameters looks up, not positions, so the order of the
// assignments is free. Many record fields are reused with another meaning from one technique to
// the next; the member on the right of each pair tells what the field holds for that dialog.
void AddTechniqueEditors(std::map<int, TechniqueEditor>& e) {
  // Chronoamperometry and chronocoulometry.
  e[4] = Editor(DlgCa23C, DlgCa26C,
                Join({B(m_initE, m_initE), B(m_highE, m_highE), B(m_lowE, m_lowE), Polarity(),
                      B(m_sweepSegments, m_steps), B(m_pulseWidth, m_pulseWidth), B(m_si, m_sampleInterval),
                      B(m_quietTime, m_quietTime), B(m_sensIndex, m_sensitivity), B(m_auxRecord, m_auxRecord)},
                     E2Block()));
  // The adjustment runs after the copies back, so it sees the step count just edited. Without it
  // m_segments would keep the count from before the dialog.
  e[4].after = SweepSegmentsToSegments;
  e[5] = Editor(DlgCc23C, nullptr,
                {B(m_initE, m_initE), B(m_finalE, m_finalE), B(m_sweepSegments, m_steps),
                 B(m_pulseWidth, m_pulseWidth), B(m_si, m_sampleInterval), B(m_quietTime, m_quietTime),
                 B(m_sensIndex, m_sensitivity)});
  e[5].after = SweepSegmentsToSegments;

  // Pulse voltammetries.
  const std::vector<TechCopy> pulse = {B(m_initE, m_initE),         B(m_finalE, m_finalE),
                                       B(m_incrE, m_incrE),         B(m_pulseWidth, m_pulseWidth),
                                       B(m_sampleWidth, m_samplingWidth), B(m_period, m_pulsePeriod),
                                       B(m_quietTime, m_quietTime), B(m_sensIndex, m_sensitivity)};
  // The inner Join adds the amplitude that the normal pulse entry below does without, the outer
  // one the electrode-2 block; pulse itself stays as it is for that next entry.
  e[6] = Editor(DlgDpv23C, DlgDpv26C, Join(Join(pulse, {B(m_amplitude, m_amplitude)}), E2Block()));
  e[7] = Editor(DlgNpv23C, DlgNpv26C, Join(pulse, E2Block()));
  // Doesn't build on the pulse list because m_pulseWidth goes to the member m_pulseWidth1 here,
  // next to a second width.
  e[22] = Editor(DlgDnpv23C, nullptr,
                 {B(m_initE, m_initE), B(m_finalE, m_finalE), B(m_incrE, m_incrE), B(m_amplitude, m_amplitude),
                  B(m_pulseWidth, m_pulseWidth1), B(m_pulseWidth2, m_pulseWidth2),
                  B(m_sampleWidth, m_samplingWidth), B(m_period, m_pulsePeriod), B(m_quietTime, m_quietTime),
                  B(m_sensIndex, m_sensitivity), B(m_openCircuit, m_ocpAtInitE)});
  // Timing comes from m_freq, so neither pulse width nor period is moved and the pulse list does
  // not apply.
  e[8] = Editor(DlgSwv23C, DlgSwv26C,
                Join({B(m_initE, m_initE), B(m_finalE, m_finalE), B(m_incrE, m_incrE), B(m_amplitude, m_amplitude),
                      B(m_freq, m_frequency), B(m_quietTime, m_quietTime), B(m_sensIndex, m_sensitivity)},
                     E2Block()));

  // A.C. and hydrodynamic voltammetry.
  const std::vector<TechCopy> acv = {B(m_initE, m_initE),     B(m_finalE, m_finalE),         B(m_incrE, m_incrE),
                                     B(m_amplitude, m_amplitude), B(m_freq, m_frequency),    B(m_period, m_samplePeriod),
                                     B(m_quietTime, m_quietTime), B(m_biasDc, m_biasDc),     B(m_sensIndex, m_sensitivity),
                                     B(m_autoSens, m_autoSens)};
  // Both A.C. entries share one list and differ only in their dialog table. The period field is
  // the sample period here, where the pulse techniques keep their pulse period in it.
  e[9] = Editor(DlgAcv23C, nullptr, acv);
  e[10] = Editor(DlgShacv23C, nullptr, acv);
  // The segment count is bound to m_segments directly, so no adjustment after OK is needed.
  e[41] = Editor(
      DlgFtAcv, nullptr,
      {B(m_initE, m_initE), B(m_finalE, m_finalE), B(m_freq, m_frequency), B(m_amplitude, m_amplitude),
       B(m_segments, m_segments), B(m_quietTime, m_quietTime), B(m_sensIndex, m_sensitivity),
       // The point counts travel as list indices; an unlisted value leaves the list unselected
       // and an unselected list leaves the record's value as it was.
       Custom(
           [](const CParam32D& p, TechDialogMembers& d) {
             // Two fields are borrowed: m_tolerance holds the total points and m_runTime the
             // points per sine. 16384 shows as index 1, and 256 points per sine as index 6. A run
             // time left by another technique, such as 400, is not listed and gives -1.
             d.m_totalPoints = PowerIndex(p.m_tolerance, 8192, 4);
             d.m_pointsPerSine = PowerIndex(p.m_runTime, 4, 7);
           },
           [](CParam32D& p, const TechDialogMembers& d) {
             // The bounds keep an index of -1 out of the shift, which would be undefined, and
             // leave the field alone. Index 3 stores 65536.
             if (d.m_totalPoints >= 0 && d.m_totalPoints < 4) p.m_tolerance = static_cast<float>(8192 << d.m_totalPoints);
             // Seven entries, 4 to 256: index 0 stores 4 and index 6 stores 256.
             if (d.m_pointsPerSine >= 0 && d.m_pointsPerSine < 7) p.m_runTime = static_cast<float>(4 << d.m_pointsPerSine);
           })});
  // Frequency and amplitude are those of the modulation here, and the cycle count lives in
  // m_segments itself, so it needs no copying after OK.
  e[13] = Editor(DlgHmv23C, nullptr,
                 {B(m_initE, m_initE), B(m_finalE, m_finalE), B(m_incrE, m_incrE), B(m_rotationRate, m_rotationRate),
                  B(m_freq, m_modFrequency), B(m_amplitude, m_modAmplitude), B(m_segments, m_cycles),
                  B(m_quietTime, m_quietTime), B(m_sensIndex, m_sensitivity)});

  // Amperometric and step techniques.
  e[11] = Editor(DlgIt23C, DlgIt26C,
                 {B(m_initE, m_initE), B(m_runTime, m_runTime), B(m_quietTime, m_quietTime), ScalesDuringRun(),
                  B(m_sensIndex, m_sensitivity), B(m_auxRecord, m_auxRecord),
                  // The sample interval is also the data interval.
                  Custom([](const CParam32D& p, TechDialogMembers& d) { d.m_sampleInterval = p.m_si; },
                         [](CParam32D& p, const TechDialogMembers& d) {
                           // Only m_si feeds the dialog; a different m_dataInterval in the record
                           // is not shown and is overwritten on OK.
                           p.m_si = d.m_sampleInterval;
                           p.m_dataInterval = d.m_sampleInterval;
                         }),
                  B2(m_stepE[1], m_e2Potential), B2(m_sens2Index, m_e2Sensitivity), B2(m_e2On, m_e2On),
                  B2(m_i2On, m_i2On)});
  // The initial potential serves as the electrolysis potential, and m_holdTime, the hold time of
  // the Tafel entry, as the preelectrolysis time.
  e[12] = Editor(DlgBe23C, nullptr,
                 {B(m_initE, m_electrolysisE), B(m_si, m_sampleInterval), B(m_endCurrentRatio, m_endCurrentRatio),
                  B(m_runTime, m_runTime), B(m_preE, m_preelectrolysisE), B(m_holdTime, m_preelectrolysisTime),
                  B(m_sensIndex, m_sensitivity), B(m_autoSens, m_autoSens)});
  // Step entry 0 is the cleaning, 1 and 2 are the pulses. As m_stepE[1] is taken by the first
  // pulse, the electrode-2 potential lives in m_substrateE2, and E2Block can't be used.
  e[18] = Editor(DlgDpa23C, DlgDpa32C,
                 {B(m_initE, m_initE), B(m_stepE[0], m_cleaningE), B(m_stepE[1], m_pulseE1),
                  B(m_stepE[2], m_pulseE2), B(m_stepTime[0], m_cleaningTime), B(m_stepTime[1], m_pulseT1),
                  B(m_stepTime[2], m_pulseT2), B(m_sweepSegments, m_cycles), B(m_openCircuit, m_ocpDuringCleaning),
                  B(m_quietTime, m_quietTime), ScalesDuringRun(), B(m_sensIndex, m_sensitivity),
                  B2(m_substrateE2, m_e2Potential), B2(m_sens2Index, m_e2Sensitivity), B2(m_e2On, m_e2On),
                  B2(m_e2Scan, m_e2Pulse)});
  e[18].after = SweepSegmentsToSegments;
  // Six steps in two groups of three, each starting with a cleaning, so entry and pulse numbers
  // drift apart: pulse 3 is entry 4 and pulse 4 is entry 5, for potentials and times alike.
  e[20] = Editor(DlgDdpa23C, nullptr,
                 {B(m_stepE[0], m_cleaningE1), B(m_stepE[1], m_pulseE1), B(m_stepE[2], m_pulseE2),
                  B(m_stepE[3], m_cleaningE2), B(m_stepE[4], m_pulseE3), B(m_stepE[5], m_pulseE4),
                  B(m_stepTime[0], m_cleaningTime1), B(m_stepTime[1], m_pulseT1), B(m_stepTime[2], m_pulseT2),
                  B(m_stepTime[3], m_cleaningTime2), B(m_stepTime[4], m_pulseT3), B(m_stepTime[5], m_pulseT4),
                  B(m_sweepSegments, m_cycles), B(m_openCircuit, m_ocpDuringCleaning1),
                  B(m_openCircuit2, m_ocpDuringCleaning2), B(m_initE, m_initE), B(m_quietTime, m_quietTime),
                  ScalesDuringRun(), B(m_sensIndex, m_sensitivity)});
  e[20].after = SweepSegmentsToSegments;
  // The three steps fill entries 0 to 2, so the electrode-2 potential again comes from
  // m_substrateE2. The external trigger is moved in the second variant only.
  e[19] = Editor(DlgTpa23C, DlgTpa3202B,
                 {B(m_stepE[0], m_potential1), B(m_stepE[1], m_potential2), B(m_stepE[2], m_potential3),
                  B(m_stepTime[0], m_duration1), B(m_stepTime[1], m_duration2), B(m_stepTime[2], m_duration3),
                  B(m_sweepSegments, m_cycles), B(m_openCircuit, m_openCircuit1), B(m_incrE, m_incrE),
                  B(m_initE, m_initE), B(m_finalE, m_finalE), B(m_quietTime, m_quietTime), ScalesDuringRun(),
                  B(m_sensIndex, m_sensitivity), B2(m_extTrigger, m_extTrigger), B2(m_substrateE2, m_e2Potential),
                  B2(m_e2On, m_e2On), B2(m_sens2Index, m_e2Sensitivity), B2(m_e2Scan, m_e2Pulse)});
  e[19].after = SweepSegmentsToSegments;
  // Potential and time of a phase share an entry, for instance 3 for the hold. Cycles are bound to
  // m_segments directly, unlike the neighbouring pulsed entries, so there is no adjustment after
  // OK.
  e[33] = Editor(DlgIpad23C, nullptr,
                 {B(m_stepE[0], m_startE), B(m_stepE[1], m_peakE), B(m_stepE[2], m_returnE), B(m_stepE[3], m_holdE),
                  B(m_stepE[4], m_oxdE), B(m_stepE[5], m_redE), B(m_stepTime[0], m_startTime),
                  B(m_stepTime[1], m_forwardScanTime), B(m_stepTime[2], m_reverseScanTime),
                  B(m_stepTime[3], m_holdETime), B(m_stepTime[4], m_oxdTime), B(m_stepTime[5], m_redTime),
                  B(m_segments, m_cycles), B(m_quietTime, m_quietTime), ScalesDuringRun(),
                  B(m_sensIndex, m_sensitivity)});
  {
    // Two sample intervals are needed, so m_runTime carries the one for the steps while m_si keeps
    // the one for the sweeps.
    std::vector<TechCopy> c = {B(m_initE, m_initE), B(m_si, m_sweepSampleInterval),
                               B(m_runTime, m_stepSampleInterval), B(m_quietTime, m_quietTime),
                               B(m_sensIndex, m_sensitivity), B(m_auxRecord, m_auxRecord)};
    // One copy for each of the six sweep and step pairs. The index is captured by value because
    // the functions run long after this loop has ended.
    for (int k = 0; k < 6; ++k)
      c.push_back(Custom(
          [k](const CParam32D& p, TechDialogMembers& d) {
            // The second step tables describe sweeps here: m_stepE2 holds the initial potentials
            // and m_stepTime2 the final potentials, not times. The way back must use the same
            // pairing.
            d.m_sweepInitE[k] = p.m_stepE2[k];
            d.m_sweepFinalE[k] = p.m_stepTime2[k];
            d.m_sweepScanRate[k] = p.m_stepRate[k];
            d.m_stepE[k] = p.m_stepE[k];
            d.m_stepTime[k] = p.m_stepTime[k];
          },
          [k](CParam32D& p, const TechDialogMembers& d) {
            p.m_stepE2[k] = d.m_sweepInitE[k];
            p.m_stepTime2[k] = d.m_sweepFinalE[k];
            p.m_stepRate[k] = d.m_sweepScanRate[k];
            p.m_stepE[k] = d.m_stepE[k];
            p.m_stepTime[k] = d.m_stepTime[k];
          }));
    e[27] = Editor(DlgSsf, nullptr, c);
  }
  // The twelve steps: 1-6 in the first tables, 7-12 in the second ones.
  auto twelve = [](bool currents) {
    // The flag is captured by value, since the copy outlives the call that made it. False serves
    // the potential steps of entry 29, true the current steps of entry 32.
    return Custom(
        [currents](const CParam32D& p, TechDialogMembers& d) {
          // Only the dialog side differs. The record keeps the levels in m_stepE and m_stepE2 in
          // both cases, so those arrays hold currents when the flag is set.
          float* v = currents ? d.m_stepI : d.m_stepE;
          for (int k = 0; k < 6; ++k) {
            v[k] = p.m_stepE[k];
            // Step 8 has member index 7 and comes from m_stepE2[1], with its time from
            // m_stepTime2[1].
            v[k + 6] = p.m_stepE2[k];
            d.m_stepTime[k] = p.m_stepTime[k];
            d.m_stepTime[k + 6] = p.m_stepTime2[k];
          }
        },
        [currents](CParam32D& p, const TechDialogMembers& d) {
          const float* v = currents ? d.m_stepI : d.m_stepE;
          for (int k = 0; k < 6; ++k) {
            // Splits the twelve members with the same offset of 6 as on the way in; if the two
            // differed, steps would move to other places with each OK.
            p.m_stepE[k] = v[k];
            p.m_stepE2[k] = v[k + 6];
            p.m_stepTime[k] = d.m_stepTime[k];
            p.m_stepTime2[k] = d.m_stepTime[k + 6];
          }
        });
  };
  e[29] = Editor(DlgStep23C, nullptr,
                 {twelve(false), B(m_initE, m_initE), B(m_segments, m_cycles), B(m_si, m_sampleInterval),
                  B(m_quietTime, m_quietTime), B(m_sensIndex, m_sensitivity)});

  // Galvanostatic and potentiometric.
  e[15] = Editor(DlgCp32C, nullptr,
                 {B(m_current, m_cathodicCurrent), B(m_current2, m_anodicCurrent), B(m_highE, m_highELimit),
                  B(m_lowE, m_lowELimit), B(m_stepTime[2], m_highEHoldTime), B(m_stepTime[3], m_lowEHoldTime),
                  B(m_stepTime[0], m_cathodicTime), B(m_stepTime[1], m_anodicTime), Polarity(),
                  B(m_si, m_sampleInterval), B(m_sweepSegments, m_segments), B(m_priority, m_switchPriority),
                  // The auxiliary radio: 0 none, 1 external voltage, 2 current control (the later flag wins).
                  Custom(
                      [](const CParam32D& p, TechDialogMembers& d) {
                        // With both flags set the radio shows 2, and OK then clears m_auxRecord,
                        // because the way back sets at most one flag.
                        d.m_auxSignalMode = 0;
                        if (p.m_auxRecord) d.m_auxSignalMode = 1;
                        if (p.m_auxCurrentControl) d.m_auxSignalMode = 2;
                      },
                      [](CParam32D& p, const TechDialogMembers& d) {
                        p.m_auxRecord = d.m_auxSignalMode == 1;
                        p.m_auxCurrentControl = d.m_auxSignalMode == 2;
                      })});
  // The dialog's segment member edits m_sweepSegments, so m_segments has to be brought in line
  // afterwards.
  e[15].after = SweepSegmentsToSegments;
  // A current sweep: the two current fields are its start and end, and m_scanRate is a rate of
  // current rather than of potential.
  e[21] = Editor(DlgCpcr32C, nullptr,
                 {B(m_current, m_initCurrent), B(m_current2, m_finalCurrent), B(m_scanRate, m_currentScanRate),
                  B(m_highE, m_highELimit), B(m_lowE, m_lowELimit), B(m_si, m_sampleInterval)});
  // The steps are currents, and the high and low potential fields act as limits.
  e[32] = Editor(DlgCpcs32C, nullptr,
                 {twelve(true), B(m_segments, m_cycles), B(m_si, m_sampleInterval), B(m_highE, m_highELimit),
                  B(m_lowE, m_lowELimit)});
  e[16] = Editor(DlgPsa23B, nullptr,
                 {B(m_depE, m_depositionE), B(m_depTime, m_depositionTime), B(m_finalE, m_finalE),
                  B(m_current, m_strippingCurrent), B(m_quietTime, m_quietTime), B(m_si, m_sampleInterval)});
  // Makes the stripping current positive before the copies run, so -0.001 shows as 0.001. The
  // change is made in the record itself and therefore stays after Cancel.
  e[16].before = [](CParam32D& p, bool) {
    if (p.m_current < 0) p.m_current = -p.m_current;
  };
  e[26] = Editor(DlgOcpt23D, nullptr,
                 {B(m_runTime, m_runTime), B(m_si, m_sampleInterval), B(m_highE, m_highELimit), B(m_lowE, m_lowELimit)});

  // Impedance.
  {
    std::vector<TechCopy> c = {B(m_initE, m_initE), B(m_highFreq, m_highFreq), B(m_lowFreq, m_lowFreq),
                               B(m_amplitude, m_amplitude), B(m_quietTime, m_quietTime), B(m_impMode, m_measureMode),
                               B(m_biasDc, m_biasDc)};
    c.push_back(Custom(
        [](const CParam32D& p, TechDialogMembers& d) {
          // The three settings of a band are stored in different orders: sensitivity and cycles by
          // band number, points per decade through PointsEntry, which maps bands 0 to 5 to entries
          // 10 down to 5 and bands 6 to 10 to entries 0 to 4. Each entry is used once.
          for (int b = 0; b < 11; ++b) {
            d.m_bandSensitivity[b] = p.m_impSensIndex[b];
            d.m_bandPoints[b] = p.m_impPointsPerDecade[PointsEntry(b)];
            // The first six bands show m_impCycles as an average, the other five as a whole count.
            // The added 0.1 lets a count stored slightly low survive truncation: 2.95 becomes 3.05
            // and shows as 3, while 2.5 still gives 2.
            if (b < 6) d.m_bandAverage[b] = p.m_impCycles[b];
            else d.m_bandCycles[b - 6] = TruncCount(p.m_impCycles[b] + 0.1f);
          }
        },
        [](CParam32D& p, const TechDialogMembers& d) {
          for (int b = 0; b < 11; ++b) {
            p.m_impSensIndex[b] = d.m_bandSensitivity[b];
            p.m_impPointsPerDecade[PointsEntry(b)] = d.m_bandPoints[b];
            // Band 6 takes m_bandCycles[0] and band 10 takes m_bandCycles[4]; the offset must
            // match the one used on the way in.
            p.m_impCycles[b] = b < 6 ? d.m_bandAverage[b] : static_cast<float>(d.m_bandCycles[b - 6]);
          }
        }));
    e[14] = Editor(DlgImp32D, nullptr, c);
  }
  // Shared by the two single-frequency entries below. Cycles and sensitivity sit in one element
  // each of the impedance arrays, the same elements that entry 14 shows for bands 5 and 1, so an
  // edit in one dialog also appears in the other.
  const std::vector<TechCopy> impSingle = {B(m_initE, m_initE),         B(m_amplitude, m_amplitude),
                                           B(m_freq, m_frequency),      B(m_impCycles[5], m_cycles),
                                           B(m_quietTime, m_quietTime), B(m_biasDc, m_biasDc),
                                           B(m_impSensIndex[1], m_sensitivity)};
  // Followed over time, so interval and run time join the shared list; the next entry steps the
  // potential and adds final potential and increment instead.
  e[17] = Editor(DlgImpt23C, nullptr, Join(impSingle, {B(m_si, m_sampleInterval), B(m_runTime, m_runTime)}));
  e[28] = Editor(DlgImpe23C, nullptr, Join(impSingle, {B(m_finalE, m_finalE), B(m_incrE, m_incrE)}));

  // Noise, sampling and LVDT.
  e[37] = Editor(DlgEcn23C, nullptr,
                 {B(m_si, m_sampleInterval), B(m_runTime, m_runTime), B(m_quietTime, m_quietTime),
                  B(m_sensIndex, m_sensitivity), B(m_sens2Index, m_potentialGain), B(m_ecnMode, m_measureMode)});
  // The sample interval is kept in m_dataInterval here, so m_si is left untouched. The four gains
  // are separate members but one array in the record.
  e[38] = Editor(DlgSmpl, nullptr,
                 {B(m_initE, m_initE), B(m_internalDummy, m_dummyCell), B(m_simulation, m_simulation),
                  B(m_dataInterval, m_sampleInterval), B(m_freq, m_signalFrequency), B(m_phase, m_phase),
                  B(m_pointCount, m_points), B(m_smplGain[0], m_gain0), B(m_smplGain[1], m_gain1),
                  B(m_smplGain[2], m_gain2), B(m_smplGain[3], m_gain3), B(m_smplChannel, m_channel),
                  B(m_amplitude, m_amplitude), B(m_sensIndex, m_sensitivity)});
  // The sample interval comes from m_period, not m_si.
  e[40] = Editor(DlgLvdt, nullptr,
                 {B(m_period, m_sampleInterval), B(m_runTime, m_runTime), B(m_amplitude, m_amplitude),
                  B(m_freq, m_frequency), B(m_sensIndex, m_sensitivity)});

  // Scanning probe techniques.
  e[23] = Editor(DlgSecm32C, DlgSecm322C,
                 Join(ProbePulseCopies(),
                      {B(m_quietTime, m_quietTime), B(m_freq, m_frequency), B(m_amplitude, m_amplitude),
                       B(m_biasDc, m_biasDc), B(m_autoSens, m_autoSens), B(m_xDist, m_xDist), B(m_yDist, m_yDist),
                       B(m_incrDist, m_incrDist), B(m_incrTime, m_incrTime), B(m_returnToOrigin, m_returnToOrigin),
                       B(m_longAxisY, m_longAxisY), FirstVariantMode(), B2(m_secmMode, m_secmMode),
                       B2(m_current, m_current), B2(m_tolerance, m_tolerance), B2(m_maxIncr, m_maxIncr),
                       B2(m_motor, m_motor), B2(m_tiltX, m_tiltX), B2(m_tiltY, m_tiltY)}));
  // The approach has no mode to choose, so FirstVariantMode is absent. m_maxIncr is moved for both
  // variants, while entries 23 and 25 move it for the second only.
  e[24] = Editor(DlgPac32C, DlgPac322C,
                 Join(ProbePulseCopies(),
                      {B(m_stopMode, m_stopMode), B(m_endCurrentRatio, m_endCurrentRatio), B(m_iLimitLow, m_iLimitLow),
                       B(m_maxIncr, m_maxIncr), B(m_withdrawDist, m_withdrawDist), B(m_incrTime, m_incrTime),
                       B(m_fastApproach, m_fastApproach), B(m_quietTime, m_quietTime), B2(m_motor, m_motor)}));
  // m_xDist is the travel distance along the scan here. The mode is moved by FirstVariantMode in
  // the first variant and by the plain B2 copy in the second.
  e[25] = Editor(DlgPxc32C, DlgPxc322C,
                 Join(ProbePulseCopies(),
                      {B(m_xDist, m_travelDist), B(m_incrDist, m_incrDist), B(m_incrTime, m_incrTime),
                       B(m_stopMode, m_stopMode), B(m_iLimitLow, m_iLimitLow), B(m_iLimitHigh, m_iLimitHigh),
                       B(m_scanDirection, m_scanDirection), B(m_freq, m_frequency), B(m_amplitude, m_amplitude),
                       B(m_biasDc, m_biasDc), B(m_autoSens, m_autoSens), B(m_quietTime, m_quietTime),
                       FirstVariantMode(), B2(m_secmMode, m_secmMode), B2(m_motor, m_motor), B2(m_current, m_current),
                       B2(m_tolerance, m_tolerance), B2(m_impedance, m_impedance), B2(m_maxIncr, m_maxIncr),
                       B2(m_tiltX, m_tiltX), B2(m_tiltY, m_tiltY)}));
  // The second variant opens with a frequency of at least 1000: 500 is raised, 2000 stays. The
  // first variant keeps its value. The raised value remains in the record after Cancel.
  e[25].before = [](CParam32D& p, bool second) {
    if (second && p.m_freq < 1000) p.m_freq = 1000;
  };
  // One variant only, so the electrode-2 fields use plain B copies. The first two step times serve
  // as the hold times of the two potential pairs.
  e[34] = Editor(DlgSpc32C, nullptr,
                 {B(m_probeE, m_probeE), B(m_probeE2, m_probeE2), B(m_substrateE, m_substrateE),
                  B(m_substrateE2, m_substrateE2), B(m_xDist, m_xDist), B(m_yDist, m_yDist),
                  B(m_incrDist, m_incrDist), B(m_stepTime[0], m_holdTime1), B(m_stepTime[1], m_holdTime2),
                  B(m_longAxisY, m_longAxisY), B(m_returnToOrigin, m_returnToOrigin), B(m_motor, m_motor),
                  B(m_sensIndex, m_sensitivity), B(m_sens2Index, m_e2Sensitivity), B(m_e2On, m_e2On),
                  // The pattern request is only read back.
                  Custom([](const CParam32D&, TechDialogMembers&) {},
                         [](CParam32D& p, const TechDialogMembers& d) { p.m_patternRequest = d.m_patternRequest; })});
  // Element 0 of the sweep arrays belongs to the substrate and element 1 to the probe, with final
  // potentials in m_stepTime2 as in entry 27. The remaining probe settings borrow unrelated
  // fields: m_runTime is its quiet time, m_impCycles[6] its segment count, m_smplChannel its mode,
  // and m_tolerance holds the open circuit potential. Check these pairs before changing such a
  // field elsewhere.
  e[39] = Editor(DlgSisecm, nullptr,
                 {B(m_stepE2[0], m_initE), B(m_stepTime2[0], m_finalE), B(m_stepRate[0], m_scanRate),
                  B(m_si, m_sampleInterval), B(m_segments, m_segments), B(m_quietTime, m_quietTime),
                  B(m_pulseWidth, m_pulseWidth), B(m_stepTime[0], m_stepSampleInterval),
                  B(m_scanDirection, m_substrateMode), B(m_stepE2[1], m_probeInitE), B(m_stepTime2[1], m_probeFinalE),
                  B(m_stepRate[1], m_probeScanRate), B(m_sampleWidth, m_probeSampleInterval),
                  B(m_impCycles[6], m_probeSegments), B(m_runTime, m_probeQuietTime),
                  B(m_pulseWidth2, m_probePulseWidth), B(m_stepTime[1], m_probeStepSampleInterval),
                  B(m_smplChannel, m_probeMode), B(m_motor, m_runAction), B(m_delayTime, m_delayTime),
                  B(m_tolerance, m_ocpE), B(m_sensIndex, m_sensitivity), B(m_sens2Index, m_e2Sensitivity)});
  // m_scanDirection holds the substrate type here and m_dataInterval the sample interval, as in
  // entry 38.
  e[42] = Editor(DlgZccc32C, nullptr,
                 {B(m_probeE, m_probeE), B(m_sensIndex, m_sensitivity), B(m_substrateE, m_substrateE),
                  B(m_sens2Index, m_e2Sensitivity), B(m_e2On, m_e2On), B(m_current, m_current),
                  B(m_maxIncr, m_maxIncr), B(m_dataInterval, m_sampleInterval), B(m_runTime, m_runTime),
                  B(m_quietTime, m_quietTime), B(m_scanDirection, m_substrateType)});
}
