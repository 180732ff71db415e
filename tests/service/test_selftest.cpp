// The self test: the "Hardware Test Results" report against its fixtures (short and
// detailed forms, limits, dates), and the whole test run against the simulated
// instrument, passing and with a stage told to fail.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "service/selftest.h"
#include "service/test32d.h"
#include "sim_fixture.h"
#include "support/build_tree.h"

namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(build_tree::TestData() + "/selftest/" + name, std::ios::binary);
  EXPECT_TRUE(in) << build_tree::TestData() << "/selftest/" << name;
  std::stringstream s;
  s << in.rdbuf();
  std::string t = s.str(), out;
  for (char c : t) {  // the fixtures are kept with plain line ends; the report ends lines with CR LF
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

SelfTestValues Good() {
  SelfTestValues v;
  v.year = 2025, v.month = 6, v.day = 15, v.check2 = 90, v.check1 = 17, v.romVersion = 3589;
  v.eOffset = 0.0012f;
  const float sens[6] = {1.02f, 1.01f, 0.995f, 1.0f, 0.99f, 1.05f};
  const float gains[3] = {1.001f, 0.999f, 1.002f};
  for (int k = 0; k < 6; ++k) v.sens[k] = sens[k];
  for (int k = 0; k < 3; ++k) v.gains[k] = gains[k];
  for (int k = 1; k <= 12; ++k) v.offsets[k] = 0.0001f * static_cast<float>(k);
  v.galvReading = -2.1f;  // half of its size is 1.05: within 0.9 to 1.1
  return v;
}

TEST(SelfTestReport, FormsAgainstTheirFixtures) {
  struct Case {
    const char* fixture;
    void (*change)(SelfTestValues&);
    bool passed;
  } cases[] = {
      {"short_ok.txt", [](SelfTestValues&) {}, true},
      {"short_faults.txt",
       [](SelfTestValues& v) {
         v.eOffset = 0.02f;                    // E offset out, channel 1 fine
         v.gains[1] = 1.031f;                  // 3.1%: above the 3% of a gain stage
         v.sens[2] = 1.0199f;                  // 1.99% at 1e-3 A/V: within its 2%
         v.sens[4] = 0.95f;                    // -5% at 1e-5 A/V: beyond its 4%
         v.secondChannel = 1, v.offsets[9] = -0.03f;
         v.galvanostat = 1, v.galvReading = 2.3f;  // 1.15
         v.month = 13;                         // no month abbreviation
       },
       false},
      {"detailed_faults.txt",
       [](SelfTestValues& v) {
         v.detailed = 1, v.galvanostat = 1;
         v.gains[2] = 0.96f, v.offsets[4] = 0.011f;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    SelfTestValues v = Good();
    c.change(v);
    const SelfTestReport r = WriteSelfTestReport(v);
    EXPECT_EQ(r.text, Fixture(c.fixture));
    EXPECT_EQ(r.passed, c.passed);
  }
}

// A value exactly at its limit passes the short form and is out of range in the detailed one.
TEST(SelfTestReport, AValueAtItsLimitFailsOnlyTheDetailedForm) {
  for (int detailed : {0, 1}) {
    SCOPED_TRACE(detailed);
    SelfTestValues v = Good();
    v.detailed = detailed;
    v.eOffset = 0.01f;
    v.offsets[3] = -0.01f;
    const SelfTestReport r = WriteSelfTestReport(v);
    EXPECT_EQ(r.passed, !detailed);
    if (detailed) {
      EXPECT_NE(r.text.find("    E1 offset (V) = 0.0100    Out of range!\r\n"), std::string::npos) << r.text;
      EXPECT_NE(r.text.find("    i1 offset (1e-3A/V) = -0.0100    Out of range!\r\n"), std::string::npos) << r.text;
      EXPECT_NE(r.text.find("Analog circuitry test error! See details above."), std::string::npos);
    } else {
      EXPECT_NE(r.text.find("Potential offset test OK.\r\n"), std::string::npos) << r.text;
      EXPECT_NE(r.text.find("Channel 1 offset test OK.\r\n"), std::string::npos) << r.text;
    }
  }
}

class SelfTestSim : public RunnerSimTest {};

TEST_F(SelfTestSim, RunsAgainstTheInstrumentAndReports) {
  struct Case {
    int failStage;
    const char* line;  // the start of a line the report must hold
    float value;       // the number that follows it (error in %, reading in V)
  } cases[] = {
      {0, "Analog circuitry test OK.", 0},
      {5, "Sensitivity (1e-5A/V) error = ", 15.0f},
      {8, "2nd gain stage error = ", 15.0f},
      {11, "Galvanostat reading = ", 2.6f},
  };
  qevsim::Options opt{200.0};
  opt.noise = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failStage);
    opt.failStage = c.failStage;
    Start(opt);
    std::string text;
    int pass = -1;
    host_->dialogScripts.push_back([&](platform::Dialog& d) {
      EXPECT_EQ(d.Caption(), "Hardware Test Results");
      text = d.GetText(kIdSelfTestText);
      pass = static_cast<CSelftest&>(d).m_pass;
    });
    const size_t beeps = host_->beeps.size();
    CTest32D test;
    test.m_galvanostatTest = 1;
    test.m_secondChannel = 1;
    test.RunSelfTest();
    EXPECT_TRUE(host_->boxes.empty()) << host_->LastBoxText();
    EXPECT_NE(text.find("    ROM version: 35.89\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    ROM revision date: 15-Jun-2025\r\n"), std::string::npos) << text;
    const size_t at = text.find(std::string("\n") + c.line);
    ASSERT_NE(at, std::string::npos) << text;
    if (c.value != 0) {
      EXPECT_NEAR(std::stof(text.substr(at + 1 + std::strlen(c.line))), c.value, 0.05f) << text;
    }
    EXPECT_EQ(pass, c.failStage == 0 ? 1 : 0);
    EXPECT_EQ(host_->beeps.size() - beeps, c.failStage == 0 ? 1u : 2u);
    if (c.failStage == 0) {
      EXPECT_NE(text.find("Channel 2 offset test OK."), std::string::npos) << text;
      EXPECT_NE(text.find("Galvanostat test OK."), std::string::npos) << text;
    }
    TearDown();
    quit_ = false;
  }
}

class SilentSelfTest : public BareTerminalTest {
 protected:
  platform::ScopedHeadlessHost host_;
};

TEST_F(SilentSelfTest, SilentInstrumentGivesOneLinkFailedBox) {
  CTest32D test;
  test.RunSelfTest();
  ASSERT_EQ(host_->boxes.size(), 1u);
  EXPECT_EQ(host_->boxes[0].spec.text, "Link failed.");
  EXPECT_TRUE(host_->dialogsOpened.empty());
}

}  // namespace
