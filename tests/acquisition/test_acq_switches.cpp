// The switch words each run sends (the cell on and off, the open-circuit switch 91, the
// potential read-out 92, the galvanostat 93 and 40/41, the potential reading's 48/47) and
// what the simulated instrument makes of them: one instrument under which every sequence does
// what its step says, whatever ran before.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "acq_fixture.h"
#include "base/techmodes.h"
#include "impedance/impedance.h"
#include "platform/text.h"

namespace {

// A switch word as the test writes it: "cell on", "cell off", "91 1", "48", "start 13".
std::string Said(const qevsim::Instrument::SwitchWord& s) {
  switch (s.code) {
    case wire::kCellOn: return "cell on";
    case wire::kCellOff: return "cell off";
    case wire::kGalvanostaticOn: return "galvanostat";
    case wire::kGalvanostaticOff: return "potentiostat";
    default: break;
  }
  if (wire::ShapeOf(s.code).after == wire::After::Start) return platform::Format("start %d", s.code);
  return s.word < 0 ? platform::Format("%d", s.code) : platform::Format("%d %d", s.code, s.word);
}

class SwitchTest : public AcqTest {
 protected:
  void SetUp() override {
    AcqTest::SetUp();
    RegisterImpedanceLoops();
  }
  // The switch words the instrument took from `from` on, of the codes asked for (every start
  // of a technique's run stays, the A.C. measurements' do not).
  std::vector<std::string> SwitchesSince(std::size_t from, const std::set<int>& codes) const {
    const auto log = sim_->SwitchLog();
    std::vector<std::string> said;
    for (std::size_t k = from; k < log.size(); ++k)
      if (codes.count(log[k].code) || (codes.count(-1) && wire::ShapeOf(log[k].code).after == wire::After::Start))
        said.push_back(Said(log[k]));
    return said;
  }
};

const std::set<int> kCell = {wire::kCellOn,           wire::kCellOff,
                             wire::kSetOpenCircuit,   wire::kSetEReadout,
                             wire::kSetGalvanostat,   wire::kSwitch94,
                             wire::kSetFourElectrode, wire::kGalvanostaticOn,
                             wire::kGalvanostaticOff, wire::kPotentialReadBegin,
                             wire::kPotentialReadEnd, -1};

struct SwitchCase {
  const char* name;
  std::function<void(CRun&)> set;
  std::vector<std::string> said;  // the sequence the run's steps give, in order
  std::set<int> codes = kCell;
  bool rangeSteps = false;  // the range switched as often as the cell asks: brackets one after another count once
};

// The sequence with each run of range brackets ("91 0", "91 1" again and again) written once.
std::vector<std::string> OneBracketPerRun(const std::vector<std::string>& said) {
  std::vector<std::string> out;
  for (std::size_t k = 0; k < said.size(); ++k) {
    const bool again = k >= 2 && said[k - 2] == "91 0" && said[k - 1] == "91 1" && k + 1 < said.size() &&
                       said[k] == "91 0" && said[k + 1] == "91 1";
    if (again) ++k;
    else out.push_back(said[k]);
  }
  return out;
}

void Cv(CRun& r) {
  r.m_technique = 0;
  r.m_initE = 0.5f, r.m_highE = 0.5f, r.m_lowE = 0.0f, r.m_initPolarity = 0, r.m_scanRate = 1, r.m_segments = 2;
  r.m_sampleInterval = 0.002f;
}

// Preconditioning at 0.6 V, then -0.1 V.
void Preconditioned(CRun& r) {
  r.m_preconditionOn = 1;
  r.m_preconditionE[0] = 0.6f, r.m_preconditionTime[0] = 0.05f;
  r.m_preconditionE[2] = -0.1f, r.m_preconditionTime[2] = 0.05f;
}

// A.C. impedance from 1 kHz down to `low`, two points a decade, at the couple's potential.
void Impedance(CRun& r, int mode, float low) {
  r.m_technique = 14, r.m_impMode = mode, r.m_initE = 0.25f, r.m_amplitude = 0.005f;
  r.m_highFreq = 1000, r.m_lowFreq = low;
  for (std::int32_t& n : r.m_impPointsPerDecade) n = 2;
  for (float& c : r.m_impCycles) c = 1;
  for (std::int32_t& s : r.m_impSensIndex) s = 0;
}

// Every sender of the switch words, as each step says: the pre-run steps put a potential on
// the cell between 91 with 0 and 91 with 1 and leave it connected; the potentiometric loops
// switch the galvanostat off and the read-out and the open-circuit switch on, and leave them;
// cell on takes the instrument back to potentiostatic control; a range switched in the
// galvanostatic impedance loop is bracketed by 0 and 1; the FT loop switches nothing.
const SwitchCase kCases[] = {
    {"cv", Cv, {"cell on", "start 13", "cell off", "47"}},
    {"cv preconditioned",
     [](CRun& r) {
       Cv(r);
       Preconditioned(r);
     },
     {"cell on", "91 0", "91 1", "91 0", "91 1", "91 0", "91 1", "cell off", "cell on", "start 13", "cell off", "47"}},
    {"lsv stripping at the deposition and quiet potentials",
     [](CRun& r) {
       r.m_technique = 1;
       r.m_initE = 0, r.m_finalE = 0.5f, r.m_scanRate = 1, r.m_sampleInterval = 0.002f;
       r.m_depositionOn = 1, r.m_depTime = 0.05f, r.m_depositionEOn = 1, r.m_depE = -0.2f;
       r.m_quietEOn = 1, r.m_quietE = 0.1f, r.m_quietTime = 0.05f;
     },
     {"cell on", "91 0", "91 1", "91 0", "91 1", "cell off", "cell on", "91 0", "91 1", "91 0", "91 1", "start 13",
      "cell off", "47"}},
    // A technique without the sweeps' own restore, whose deposition and quiet time follow each
    // other with the cell on: each at its potential, the run's potential back between 0 and 1.
    {"dpv stripping at the deposition and quiet potentials",
     [](CRun& r) {
       r.m_technique = 6, r.m_initE = 0.5f, r.m_finalE = 0.3f, r.m_incrE = 0.004f, r.m_amplitude = 0.05f;
       r.m_pulseWidth = 0.05f, r.m_sampleWidth = 0.0167f, r.m_period = 0.2f, r.m_segments = 1;
       r.m_depositionOn = 1, r.m_depTime = 0.05f, r.m_depositionEOn = 1, r.m_depE = -0.2f;
       r.m_quietEOn = 1, r.m_quietE = 0.1f, r.m_quietTime = 0.05f;
     },
     {"cell on", "91 0", "91 1", "91 0", "91 1", "91 0", "91 1", "91 0", "91 1", "start 19", "cell off", "47"}},
    // Cell on, as the run's cell options make it: four electrodes switched in before it and out
    // at the end; with the electrodes swapped the galvanostat and read-out switches and electrode
    // 2's switch instead of cell on; the cell on between runs is never switched off.
    {"cv with four electrodes",
     [](CRun& r) { Cv(r), r.m_fourElectrode = 1; },
     {"95 1", "cell on", "start 13", "cell off", "95 0", "47"}},
    {"cv with the electrodes swapped",
     [](CRun& r) { Cv(r), r.m_swapElectrodes = 1; },
     {"93 1", "92 1", "94 1", "start 13", "cell off", "47"}},
    {"cv with the cell on between runs", [](CRun& r) { Cv(r), r.m_cellOnBetweenRuns = 1; }, {"cell on", "start 13"}},
    {"open circuit potential - time",
     [](CRun& r) { r.m_technique = 26, r.m_sampleInterval = 0.1f, r.m_runTime = 1, r.m_highE = 1, r.m_lowE = -1; },
     {"48", "93 0", "92 1", "91 1", "start 26", "cell off", "47", "cell off", "47"}},
    {"noise of the potential",
     [](CRun& r) { r.m_technique = 37, r.m_ecnMode = 1, r.m_sampleInterval = 0.1f, r.m_runTime = 1; },
     {"93 0", "91 1", "92 1", "48", "start 30", "47", "cell off", "47"}},
    {"noise of the current",
     [](CRun& r) { r.m_technique = 37, r.m_ecnMode = 0, r.m_sampleInterval = 0.1f, r.m_runTime = 1; },
     {"93 0", "91 1", "92 1", "start 30", "cell off", "47"}},
    {"chronopotentiometry",
     [](CRun& r) {
       r.m_technique = 15, r.m_current = r.m_current2 = 1e-6f, r.m_highE = 0.6f, r.m_lowE = -0.5f;
       r.m_segments = 1, r.m_priority = 1, r.m_sampleInterval = 0.005f, r.m_stepTime[0] = r.m_stepTime[1] = 0.05f;
     },
     {"48", "galvanostat", "start 28", "cell off", "potentiostat", "cell off", "47"}},
    {"potentiometric stripping",
     [](CRun& r) {
       r.m_technique = 16, r.m_depositionOn = 1, r.m_depE = -0.2f, r.m_depTime = 0.05f, r.m_finalE = 0.6f;
       r.m_current = 2e-4f, r.m_sampleInterval = 0.01f;
     },
     {"cell on", "cell off", "48", "93 1", "92 1", "galvanostat", "start 28", "cell off", "potentiostat", "47",
      "cell off", "47"}},
    {"chronopotentiometry with current ramp",
     [](CRun& r) {
       r.m_technique = 21, r.m_current = 0, r.m_current2 = 1e-6f, r.m_scanRate = 1e-5f, r.m_sampleInterval = 0.01f;
       r.m_highE = 1.0f, r.m_lowE = -0.2f;
     },
     {"48", "galvanostat", "start 68", "cell off", "potentiostat", "47", "cell off", "47"}},
    // Preconditioning leaves a galvanostatic technique's cell off.
    {"multi-current steps preconditioned",
     [](CRun& r) {
       r.m_technique = 32, r.m_highE = 0.6f, r.m_lowE = -0.2f, r.m_sampleInterval = 0.002f, r.m_segments = 1;
       r.m_stepE[0] = 1e-6f, r.m_stepTime[0] = 0.05f;
       Preconditioned(r);
     },
     {"cell on", "91 0", "91 1", "91 0", "91 1", "cell off", "cell off", "galvanostat", "start 88", "cell off",
      "potentiostat", "cell off", "47"}},
    // The substrate run through the galvanostat and read-out switches and electrode 2's switch,
    // the probe run through the open-circuit switch.
    {"surface interrogation, substrate then probe",
     [](CRun& r) {
       r.m_technique = 39;
       r.m_sensIndex = 3, r.m_sensitivity = 1e-4f, r.m_sens2Index = 7, r.m_sensitivity2 = 1e-8f;
       r.m_stepE2[0] = 0.5f, r.m_stepRate[0] = 0.5f, r.m_stepE2[1] = 0.5f, r.m_stepRate[1] = 0.5f, r.m_segments = 1;
       r.m_impCycles[6] = 1, r.m_sampleInterval = 0.002f, r.m_sampleWidth = 0.002f;
       r.m_pulseWidth = r.m_pulseWidth2 = 0.5f, r.m_stepTime[0] = r.m_stepTime[1] = 0.01f;
       r.m_runTime = 0, r.m_scanDirection = 0, r.m_smplChannel = 0, r.m_motor = 0, r.m_delayTime = 0;
       r.m_initE = 0.5f, r.m_finalE = 0.0f, r.m_smdeDrops = 0, r.m_stopDelayMs = 0;
     },
     {"93 1", "92 1", "94 1", "start 13", "94 0", "93 1", "92 1", "91 1", "start 13", "cell off", "cell off", "47"}},
    {"galvanostatic impedance, its range switched",
     [](CRun& r) { Impedance(r, kImpModeGalvanostatic, 300); },
     {"galvanostat", "cell on", "91 0", "91 1", "cell off", "potentiostat", "cell off"},
     {wire::kCellOn, wire::kCellOff, wire::kSetOpenCircuit, wire::kGalvanostaticOn, wire::kGalvanostaticOff},
     true},
    {"ft impedance",
     [](CRun& r) { Impedance(r, kImpModeFt, 200); },
     {"cell on", "cell off", "cell off"},
     {wire::kCellOn, wire::kCellOff, wire::kSetOpenCircuit, wire::kSetEReadout, wire::kSetGalvanostat}},
};

TEST_F(SwitchTest, EachRunSendsTheSwitchWordsItsStepsGive) {
  Start({200.0});
  for (const SwitchCase& c : kCases) {
    SCOPED_TRACE(c.name);
    CRun r(control_);
    Common(r, 0);
    c.set(r);
    const std::size_t from = sim_->SwitchLog().size();
    ASSERT_EQ(r.Run(nullptr), 1) << host_->LastBoxText();
    const std::vector<std::string> said = SwitchesSince(from, c.codes);
    EXPECT_EQ(c.rangeSteps ? OneBracketPerRun(said) : said, c.said);
  }
  // The open-circuit reading: the galvanostat off, the open-circuit and read-out switches on
  // around the reading of the potential (48 to 47), then both off.
  CRun r(control_);
  const std::size_t from = sim_->SwitchLog().size();
  r.ReadOcp();
  const std::vector<std::string> reading = {"93 0", "91 1", "92 1", "48", "92 0", "91 0", "47"};
  // The last word may still be on its way to the instrument's thread.
  EXPECT_TRUE(WaitUntil([&] { return SwitchesSince(from, kCell).size() >= reading.size(); }));
  EXPECT_EQ(SwitchesSince(from, kCell), reading);
}

// What the instrument makes of the switches, read through the current at 0 V (where the cell's
// couple is reduced at once): the current flows only while the cell is held at the DACs'
// potential. Cell on holds it, and takes it back from the read-out; the open-circuit switch
// opens and closes it; the read-out with the galvanostat off only follows the cell.
TEST_F(SwitchTest, TheCellPassesCurrentOnlyWhileTheSwitchesHoldIt) {
  Start({200.0});
  CRun r(control_);
  r.m_sensScale = 1e-4f, r.m_cathodicPositive = 1;
  // Stirred, the current of a held cell does not decay with the time between the steps (which a
  // loaded machine stretches).
  r.StirOn();
  r.SetAdcRanges(1, 1);
  r.SetSensitivity(3);
  r.SetAdcCountForMainsPeriod();
  r.SetPotentialRange(1);
  r.SetPotentials(0, 0);
  const struct {
    std::function<void()> act;
    bool flows;
    const char* what;
  } steps[] = {
      {[] {}, false, "a fresh instrument: the cell is not connected"},
      {[&] { r.SendCommand(wire::kCellOn); }, true, "cell on"},
      {[&] { r.SetOpenCircuit(0); }, false, "the open-circuit switch with 0"},
      {[&] { r.SetOpenCircuit(1); }, true, "the open-circuit switch with 1"},
      {[&] { r.SetGalvanostat(0), r.SetEReadout(1); }, false, "the potential read out, the galvanostat off"},
      {[&] { r.SendCommand(wire::kCellOff); }, false, "cell off"},
      {[&] { r.SendCommand(wire::kCellOn); }, true, "cell on again: the read-out is off"},
      {[&] { r.SendCommand(wire::kCellOff); }, false, "cell off again"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    const float i = r.ReadCurrent1();
    ASSERT_EQ(r.m_linkOk, 1);
    if (s.flows) EXPECT_GT(std::fabs(i), 1e-6f) << i;
    else EXPECT_LT(std::fabs(i), 1e-7f) << i;
  }
}

}  // namespace
