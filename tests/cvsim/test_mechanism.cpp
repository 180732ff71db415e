// The mechanism parser's messages, the compiled tables, the derived ("Determined")
// constants and the equilibrium concentrations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cvsim_fixture.h"
#include "platform/headless/headless_host.h"

using namespace cvtest;

namespace {

std::string Compact(const CSimMechanism& m, int r) {
  std::string s;
  for (int i = 0; i < 8 && m.m_mech.equations[r - 1][i]; ++i) s.push_back(static_cast<char>(m.m_mech.equations[r - 1][i]));
  return s;
}

TEST(MechanismParser, MessagesOfFaultyTexts) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "Error in line 1: \nThis line is empty."},
      {"A + e = B\r\n\r\nB + e = C", "Error in line 2: \nSyntex error."},
      {"e + A = B", "Error in line 1: e + A = B\nSyntex error."},
      {"A = B + e", "Error in line 1: A = B + e\nSyntex error."},
      {"A + e = B + C", "Error in line 1: A + e = B + C\nSyntex error."},
      {"A + e + e = B", "Error in line 1: A + e + e = B\nOnly one electron is allowed in an equation."},
      {"A + B + C = D\r\nA+e=B", "Error in line 1: A + B + C = D\nNo higher than 2nd order reactions."},
      {"A = B + C + D", "Error in line 1: A = B + C + D\nNo higher than 2nd order reactions."},
      {"AB = C", "Error in line 1: AB = C\nSpecies should be represented by one letter."},
      {"A + B =", "Error in line 1: A + B =\nIncomplete equation."},
      {"A + B = C +", "Error in line 1: A + B = C +\nIncomplete equation."},
      {"A = A + B", "Error in line 1: A = A + B\nThe same species can not appear at both sides."},
      {"A + B = B", "Error in line 1: A + B = B\nThe same species can not appear at both sides."},
      {"A + e = D\r\nA + B = C\r\nC = B + A", "Error in line 3.\nSame two species can not appear more than once."},
      {"A = B\r\nB = C", "At least one electron transfer is required."},
      {"A+e=B\r\nC+e=D\r\nF+e=G\r\nH+e=I\r\nJ+e=K", "No more than 9 species are allowed."},
      {"A+e=B\r\nC+e=D\r\nF+e=G\r\nH+e=I\r\nJ+e=K\r\nL", "Error in line 6: L\nSyntex error."},
  };
  platform::ScopedHeadlessHost host;
  for (const Case& c : cases) {
    CSimMechanism m;
    m.m_workingText = c.text;
    EXPECT_FALSE(m.ParseMechanism()) << c.text;
    ASSERT_FALSE(host->boxes.empty());
    EXPECT_EQ(host->LastBoxText(), c.message) << c.text;
    EXPECT_EQ(host->boxes.back().spec.caption, "Edit Error");
    EXPECT_EQ(host->boxes.back().spec.icon, platform::Icon::Warning);
  }
}

TEST(MechanismParser, TablesOfValidTexts) {
  // Blanks, digits and a trailing empty line are ignored; letters keep their case.
  CSimMechanism m = Parsed("2A+e=B \r\nB + a = C + D\r\n\r\n");
  ASSERT_EQ(m.m_lastError, 0);
  EXPECT_EQ(m.m_mech.equationCount, 2);
  EXPECT_EQ(m.m_mech.speciesCount, 5);
  EXPECT_EQ(Compact(m, 1), "A+e=B");
  EXPECT_EQ(Compact(m, 2), "B+a=C+D");
  EXPECT_EQ(m.m_letters[3], u'a');
  const std::int32_t r1[5] = {0, 1, 99, 2, 0}, r2[5] = {0, 2, 3, 4, 5};
  EXPECT_EQ(0, std::memcmp(m.m_tables.reaction[1], r1, sizeof r1));
  EXPECT_EQ(0, std::memcmp(m.m_tables.reaction[2], r2, sizeof r2));
  m = Parsed("A - e = B\r\nA + A = C\r\nC = D + D");
  ASSERT_EQ(m.m_lastError, 0);
  EXPECT_EQ(m.m_tables.reaction[1][2], -99);
  EXPECT_EQ(m.m_tables.reaction[2][1], 1);
  EXPECT_EQ(m.m_tables.reaction[2][2], 1);
  EXPECT_EQ(m.m_tables.reaction[3][4], 4);
  // Presets: EEEE uses F for its fifth species, the square scheme has five equations.
  m = Parsed(PresetText(4));
  EXPECT_EQ(m.m_letters[5], u'F');
  m = Parsed(PresetText(10));
  EXPECT_EQ(m.m_mech.equationCount, 5);
  EXPECT_EQ(m.m_mech.speciesCount, 4);
}

TEST(MechanismParser, RefusesMoreThanThirteenEquations) {
  platform::ScopedHeadlessHost host;
  std::string text;
  for (int i = 0; i < 13; ++i) text += "A + e = B\r\n";
  CSimMechanism m;
  m.m_workingText = text;
  EXPECT_TRUE(m.ParseMechanism());
  EXPECT_EQ(m.m_mech.equationCount, 13);
  m.m_workingText = text + "A + e = B\r\nB = C\r\n";
  EXPECT_FALSE(m.ParseMechanism());
  EXPECT_EQ(host->LastBoxText(), "Error in line 14: A + e = B\nNo more than 13 equations are allowed.");
}

TEST(MechanismConstants, DeterminedEquationsOfCycles) {
  // EC': the chemical step closes a cycle with the electron transfer.
  CSimMechanism ec = Parsed(PresetText(7));
  ec.m_sweep.initE = 0.2f;
  ec.m_mech.rate[1] = 1.0f, ec.m_mech.second[1] = -0.1f;
  ec.m_mech.rate[2] = 50.0f, ec.m_mech.second[2] = 3.0f;
  ASSERT_TRUE(ec.CheckMechanismConstants());
  ASSERT_EQ(ec.m_tables.dependentCount, 1);
  EXPECT_EQ(ec.m_tables.dependent[1], 2);
  const double f = F / (R * 298.15);
  const double K1 = std::exp(-f * (0.2 - (-0.1)));  // [B]/[A] at Ei
  EXPECT_NEAR(ec.m_mech.second[2] / (50.0 * K1), 1.0, 1e-5);  // kb = kf / K2, K2 = 1 / K1
  // Square scheme: equations 4 and 5 follow from the others.
  CSimMechanism sq = Parsed(PresetText(10));
  sq.m_sweep.initE = 0.0f;
  sq.m_mech.rate[1] = sq.m_mech.rate[2] = 1.0f;
  sq.m_mech.second[1] = 0.1f, sq.m_mech.second[2] = -0.2f;
  sq.m_mech.rate[3] = 2.0f, sq.m_mech.second[3] = 1.0f;
  sq.m_mech.rate[4] = sq.m_mech.rate[5] = 1.0f;
  ASSERT_TRUE(sq.CheckMechanismConstants());
  ASSERT_EQ(sq.m_tables.dependentCount, 2);
  EXPECT_EQ(sq.m_tables.dependent[1], 4);
  EXPECT_EQ(sq.m_tables.dependent[2], 5);
  // B = D: K4 = K2 K3 / K1 ([D]/[B] around A -> B -> D -> C -> A).
  const double K1s = std::exp(f * 0.1), K2s = std::exp(-f * 0.2), K3s = 2.0;
  EXPECT_NEAR((1.0 / sq.m_mech.second[4]) / (K2s * K3s / K1s), 1.0, 1e-4);
  // A + D = C + B: K5 = [C][B]/([A][D]) = K3 [A] K1 [A] / ([A] K2 K3 [A]) = K1 / K2.
  EXPECT_NEAR((1.0 / sq.m_mech.second[5]) / (K1s / K2s), 1.0, 1e-4);
}

TEST(MechanismConstants, FaultsAreReportedBeforeAnythingChanges) {
  platform::ScopedHeadlessHost host;
  CSimMechanism m = Parsed(PresetText(6));  // EC
  m.m_silent = false;
  m.m_mech.rate[2] = -1.0f;
  EXPECT_FALSE(m.CheckMechanismConstants());
  EXPECT_EQ(host->LastBoxText(), "Negative rate constant appears in equation 2.\nPlease check the kinetic parameters.");
  EXPECT_EQ(m.m_mech.rate[2], -1.0f);
  m.m_mech.rate[2] = 1.0f;
  m.m_mech.second[1] = 12.0f;
  EXPECT_FALSE(m.CheckMechanismConstants());
  EXPECT_EQ(host->LastBoxText(),
            "Potential is beyond the -10V to +10V range in equation 1.\nPlease check the kinetic parameters.");
  EXPECT_EQ(m.m_mech.second[1], 12.0f);
  m.m_mech.second[1] = 0.0f;
  m.m_mech.second[2] = -0.5f;
  EXPECT_FALSE(m.CheckMechanismConstants());
  EXPECT_EQ(m.m_currentNumber, 2);
  // A dependent equation's constant is derived, not checked; a zero diffusion coefficient becomes 1e-20.
  CSimMechanism ec = Parsed(PresetText(7));
  ec.m_mech.second[2] = -5.0f;
  ec.m_mech.diff[2] = 0.0f;
  EXPECT_TRUE(ec.CheckMechanismConstants());
  EXPECT_GE(ec.m_mech.second[2], 0.0f);
  EXPECT_EQ(ec.m_mech.diff[2], 1e-20f);
}

TEST(MechanismConstants, ZeroPropagatedConstantKeepsAFinitePotential) {
  // The electron transfer of line 3 closes a cycle with a chemical step of rate 0.
  CSimMechanism m = Parsed("A = B\r\nB + e = C\r\nA + e = C\r\n");
  m.m_mech.rate[1] = 0.0f, m.m_mech.second[1] = 1.0f;
  m.m_mech.rate[2] = 1.0f, m.m_mech.second[2] = 0.1f;
  m.m_mech.rate[3] = 1.0f, m.m_mech.second[3] = 0.25f;
  ASSERT_TRUE(m.CheckMechanismConstants());
  ASSERT_TRUE(m.IsDependent(3));
  EXPECT_TRUE(std::isfinite(m.m_mech.second[3]));
  EXPECT_EQ(m.m_mech.second[3], 0.25f);
}

TEST(MechanismConstants, EquilibriumConcentrations) {
  platform::ScopedHeadlessHost host;
  // First order: the linear system. A + e = B at Ei = E0 + 59 mV: one tenth reduced.
  CSimMechanism e = Parsed(PresetText(6));
  e.m_sweep.initE = 0.0591f;
  e.m_mech.rate[1] = 1.0f;
  e.m_mech.rate[2] = 2.0f, e.m_mech.second[2] = 1.0f;  // B = C, K = 2
  e.m_mech.conc[1] = 0.001f;
  ASSERT_TRUE(e.PrepareMechanism());
  const double K1 = std::exp(-F / (R * 298.15) * 0.0591);
  const double a = 0.001 / (1 + K1 + 2 * K1);
  EXPECT_NEAR(e.m_mech.eqConc[1], a, 1e-9);
  EXPECT_NEAR(e.m_mech.eqConc[3], 2 * K1 * a, 1e-9);
  // Second order: the relaxation. A + e = B far positive (all A), 2A = C with K = 1000 (L/mol).
  CSimMechanism d = Parsed("A + e = B\r\nA + A = C\r\n");
  d.m_sweep.initE = 1.0f;
  d.m_mech.rate[1] = 1.0f;
  d.m_mech.rate[2] = 1000.0f, d.m_mech.second[2] = 1.0f;
  d.m_mech.conc[1] = 0.001f;
  ASSERT_TRUE(d.PrepareMechanism());
  const double A = d.m_mech.eqConc[1], C = d.m_mech.eqConc[3];
  EXPECT_NEAR(C / (A * A), 1000.0, 1.0);
  // Zero total concentration: the one message, and the entered values stay.
  CSimMechanism z = Parsed(PresetText(3));
  z.m_silent = false;
  for (float& c : z.m_mech.conc) c = 0.0f;
  EXPECT_FALSE(z.PrepareMechanism());
  EXPECT_EQ(host->LastBoxText(), "Total concentration is zero, please check the concentration.");
  EXPECT_EQ(host->boxes.size(), 1u);
}

}  // namespace
