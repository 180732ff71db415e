// End to end: the program started with -runmacro against the simulated instrument
// runs a CV, saves it with "save" and "tsave" and ends with "forcequit" (exit code 0).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "platform/paths.h"
#include "program_run.h"
#include "support/temp_home.h"

namespace {

using namespace e2e;

TEST(MacroEndToEnd, CvSavedAsBinaryAndTextThenForceQuit) {
  TempHome home;
  const ProgramRun run = RunProgram(home,
                                    "folder:\ntech:cv\nei:0\neh:0.5\nel:-0.5\nv:0.5\ncl:2\nsi:0.001\nqt:0\n"
                                    "sens:1e-5\nrun\nsave:cv1\ntsave:cv1\nforcequit:sniswbiwpj\nmbox:not reached");
  if (run.skipped) GTEST_SKIP() << run.why;
  const std::string& out = run.log;
  const int status = run.status;
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_EQ(out.find("not reached"), std::string::npos) << out;
  EXPECT_TRUE(platform::FileExists(home.path("cv1.bin"))) << out;
  EXPECT_TRUE(platform::FileExists(home.path("cv1.txt"))) << out;
}

// Without a display nobody can close the program: a command-line macro that ends
// without "forcequit" ends it with a failure code, and so does a macro whose run failed
// even when it goes on to "forcequit". The run's "Link failed." is logged, not waited on.
TEST(MacroEndToEnd, HeadlessEndsWithAFailureCodeWhenTheMacroDidNotEndWell) {
  struct Case {
    const char* what;
    const char* text;
    const char* simOption;
    const char* simValue;
    int code;
  } cases[] = {
      {"last line", "folder:\ntech:i-t\nei:0\nst:0.2\nsi:0.01\nqt:0\nsens:1e-5\nrun\ntsave:it\n", nullptr, nullptr, 1},
      {"refused check", "tech:nosuch\nforcequit:sniswbiwpj\n", nullptr, nullptr, 1},
      {"link failed", "folder:\ntech:i-t\nei:0\nst:20\nsi:0.01\nqt:0\nsens:1e-5\nrun\ntsave:it\nforcequit:sniswbiwpj\n",
       "--stall-after-bytes", "1000", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    const ProgramRun run = RunProgram(home, c.text, "20", c.simOption, c.simValue);
    if (run.skipped) GTEST_SKIP() << run.why;
    ASSERT_TRUE(WIFEXITED(run.status)) << run.log;
    EXPECT_EQ(WEXITSTATUS(run.status), c.code) << run.log;
    if (c.code == 2) {
      EXPECT_NE(run.log.find("Link failed."), std::string::npos) << run.log;
    }
    if (c.code == 1 && c.text[0] == 'f') {
      EXPECT_TRUE(platform::FileExists(home.path("it.txt"))) << run.log;
    }
  }
}

// Start-up with the instrument linked, many times over: the main window is shown while the
// port's replies arrive, and no start may crash (each ends at its macro's "forcequit").
TEST(MacroEndToEnd, RepeatedStartsWithTheInstrumentLinked) {
  for (int i = 0; i < 20; ++i) {
    TempHome home;
    const ProgramRun run = RunProgram(home, "forcequit:sniswbiwpj\n");
    if (run.skipped) GTEST_SKIP() << run.why;
    ASSERT_TRUE(WIFEXITED(run.status)) << "start " << i << ":\n" << run.log;
    ASSERT_EQ(WEXITSTATUS(run.status), 0) << "start " << i << ":\n" << run.log;
  }
}

// One macro with words of every group drives a CV, a CA and an impedance-time run:
// the option words are accepted by the check, act at run time (purge, stir, delay and
// an output line talk to the instrument) and the runs leave their data.
TEST(MacroEndToEnd, OptionWordsOfEveryGroupAroundThreeRuns) {
  const std::string text =
      "folder:\nfileoverride\n"
      // electrodes, preconditioning, compensation
      "pcon\npce1:0.2\npct1:0.5\npcoff\npcon2\npcoff2\nefoff\ne2off\ni2off\ne5gain10\nsimultaneous\nmir:0\nircompoff\n"
      // rotation, currents, times
      "rpm:0\nrpmincr:0\ni:1e-6\nia:-1e-6\ntc:1\nta:1\ntcprevt\n"
      // run options, abort, baseline, noise, probe stop
      "celloff\ntrigoff\niniteoff\nknockoff\nsmodeoff\nprioe\nnoabort\nabortchgt:10\nbce1a:0\nbce1b:0.1\nbcorder:3\n"
      "ecni\niratioon\nwithdraw:50\n"
      // scanning probe, surface interrogation, filters
      "dist:100\ndir:x\nep:0.1\nepoff\nsecmmode:i\nautomotor\nxlong\noriginoff\nsiei:0.1\nsidelay:1\naflt\nflt3:0\n"
      // impedance
      "impft\nimpautosens\nibias:0\nip10:10\n"
      // purge, stir, delay and an output line
      "purge:1\nstir:1\ndelay:1\no1h\n"
      // potential options, increments, switches
      "fullcycleoff\nqcmoff\nonecell\nauxoff\nrdeoff\ndepeoff\nquieteoff\neiincr:0.05\n"
      "tech:cv\nei:0.45\neh:0.5\nel:0\npn:n\nv:0.5\ncl:2\nsi:0.001\nqt:0\nsens:1e-5\nrun\ntsave:mcv\n"
      "eiincr:0\n"
      "tech:ca\nei:0.5\neh:0.5\nel:0\npw:0.25\ncl:2\nsi:0.001\nqt:0\nsens:1e-5\nrun\ntsave:mca\n"
      "tech:impt\nei:0.25\nfreq:1000\nst:3\nsi:1.5\namp:0.005\nqt:0\nsens:1e-5\nrun\ntsave:mimpt\n"
      "forcequit:sniswbiwpj\n";
  TempHome home;
  const ProgramRun run = RunProgram(home, text, "200");
  if (run.skipped) GTEST_SKIP() << run.why;
  ASSERT_TRUE(WIFEXITED(run.status)) << run.log;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.log;
  EXPECT_EQ(run.log.find("Link failed."), std::string::npos) << run.log;
  const struct {
    const char* file;
    int rows;
  } runs[] = {{"mcv.txt", 1000}, {"mca.txt", 500}, {"mimpt.txt", 3}};
  for (const auto& r : runs) {
    SCOPED_TRACE(r.file);
    const std::string listing = ReadAll(home.path(r.file));
    ASSERT_FALSE(listing.empty()) << run.log;
    EXPECT_EQ(DataRows(listing, nullptr), r.rows) << listing.substr(0, 2000);
  }
  // The increment acted on the CV's initial potential before its run.
  EXPECT_NE(ReadAll(home.path("mcv.txt")).find("Init E (V) = 0.5"), std::string::npos);
}

}  // namespace
