// Every technique whose acquisition is built runs in the program (started with
// -runmacro against qev-sim), is listed ("tsave") and saved ("save"); the saved binary
// file, read back and listed afresh, gives the same data rows as the listing the run
// wrote: x values survive the save (stored, or rebuilt from the interval the run used).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "datafile/datafile.h"
#include "datafile/listdata.h"
#include "platform/headless/headless_host.h"
#include "platform/paths.h"
#include "program_run.h"
#include "support/temp_home.h"

namespace {

using namespace e2e;

// The number texts of the data rows of a listing (the rows DataRows counts).
std::vector<std::vector<std::string>> Rows(const std::string& listing, const char* until) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (until && line == until) break;
    if (DataRows(line + "\n") != 1) continue;
    std::vector<std::string> row;
    std::string word;
    for (char c : line + ",") {
      if (c == ',' || c == ' ' || c == '\t') {
        if (!word.empty()) row.push_back(word), word.clear();
      } else {
        word.push_back(c);
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// One unit in the last printed digit of a number text.
double LastDigit(const std::string& text) {
  const std::size_t e = text.find_first_of("eE");
  const std::string mantissa = text.substr(0, e);
  const int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
  const std::size_t dot = mantissa.find('.');
  const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
  return std::pow(10.0, exponent - decimals);
}

// The listing of a saved binary file under the settings of a fresh program.
std::string ListAgain(const TempHome& home, const std::string& name) {
  CDataFile rec(static_cast<std::size_t>(g_maxPoints));
  rec.m_loading = 1;
  rec.m_typeWord = g_cfgMagic;
  rec.m_filePath = home.path(name + ".bin");
  if (!rec.ReadBinaryFile(true)) return {};
  CListData l(rec.Capacity());
  l.m_showHeader = g_textMemo, l.m_showParameters = g_textParameters, l.m_showResults = g_textResults;
  l.m_showData = g_textNumericData;
  l.m_listCharge = g_textCharge, l.m_listTime = g_textTime, l.m_threeColumnImpedance = g_textThreeColumnImpedance;
  l.m_separator = g_textSeparator, l.m_sigFigures = g_textSigFigures, l.m_pointInterval = g_textPointInterval;
  l.FillFromRecord(rec);
  l.m_outputPath = home.path(name + "-again.txt");
  l.m_fileName = l.m_outputPath;
  if (!l.SaveToFile()) return {};
  return ReadAll(l.m_outputPath);
}

TEST(MacroEndToEnd, EveryBuiltTechniqueRunsAndLeavesItsData) {
  struct Case { const char* name; const char* lines; int rows; const char* until = nullptr; } cases[] = {
      {"cv", "tech:cv\nei:0.5\neh:0.5\nel:0\npn:n\nv:0.5\ncl:2\nsi:0.001\n", 1000},
      // At 0.2 V/s the acquisition raises a 0.5 mV interval to 1 mV: the file rebuilds x from that.
      {"lsv", "tech:lsv\nei:0.5\nef:0\nv:0.2\nsi:0.0005\n", 500},
      {"scv", "tech:scv\nei:0.5\nef:0\nincre:0.004\nprod:0.02\nsw:0.005\ncl:1\n", 125},
      {"tafel", "tech:tafel\nei:0.5\nef:0\nv:0.5\ncl:1\n", 500},
      {"ca", "tech:ca\nei:0.5\neh:0.5\nel:0\npw:0.25\ncl:2\nsi:0.001\n", 500},
      {"cc", "tech:cc\nei:0.5\neh:0.5\nel:0\npw:0.25\ncl:2\nsi:0.001\n", 500},
      {"dpv", "tech:dpv\nei:0.5\nef:0\nincre:0.004\namp:0.05\npw:0.05\nsw:0.0167\nprod:0.2\n", 125},
      {"npv", "tech:npv\nei:0.5\nef:0\nincre:0.004\npw:0.05\nsw:0.0167\nprod:0.2\n", 125},
      {"swv", "tech:swv\nei:0.5\nef:0\nincre:0.004\namp:0.025\nfreq:25\n", 125},
      {"i-t", "tech:i-t\nei:0\nst:2\nsi:0.01\n", 200},
      {"cp", "tech:cp\n", 100},
      {"dpa", "tech:dpa\nes1:0.6\nes2:0\nes3:0.6\nst1:0.1\nst2:0.05\nst3:0.05\ncl:20\n", 20},
      {"ddpa", "tech:ddpa\nes1:0.6\nes2:0\nes3:0.6\nst1:0.1\nst2:0.05\nst3:0.05\ncl:10\n", 10},
      {"tpa", "tech:tpa\nes1:0.6\nes2:0.6\nes3:0\nst1:0.1\nst2:0.1\nst3:0.05\ncl:20\n", 20},
      {"ipad", "tech:ipad\nes1:0.6\nes2:0\nes3:0.6\nes4:0.6\nes5:0.8\nes6:0.6\ncl:10\n", 10},
      {"ssf", "tech:ssf\nei:0.5\nei1:0.5\nef1:0\nv1:0.5\nes1:0\nst1:0.5\nsi:0.002\nst:0.01\n", 300},
      {"step", "tech:step\nei:0.5\nes1:0.5\nst1:0.2\nes2:0\nst2:0.2\nsi:0.002\ncl:2\n", 400},
      {"dnpv", "tech:dnpv\nei:0.5\nef:0\nincre:0.004\namp:0.05\npw1:0.05\npw2:0.05\nsw:0.0167\nprod:0.2\n", 125},
      {"istep", "tech:istep\nis1:2e-6\nst1:0.3\nis2:-5e-7\nst2:0.2\nsi:0.002\ncl:2\neh:1\nel:-0.2\n", 500},
      {"cpcr", "tech:cpcr\ni:0\nia:1e-6\nv:1e-6\nsi:0.01\neh:1\nel:-0.2\n", 99},
      // Without deposition (a deposit's size follows the program's own wait): the
      // current charges the double layer from the rest potential to Final E.
      {"psa", "tech:psa\ndepe:0.25\ndept:0\nef:0.6\ni:1e-6\nsi:0.01\n", 50},
      {"ecn", "tech:ecn\nsi:0.1\nst:10\necni\n", 100},
      {"ocpt", "tech:ocpt\nsi:0.1\nst:10\neh:1\nel:-1\n", 100},
      {"be", "tech:be\nei:-0.2\nsi:1\nst:30\niratio:0\n", 30},
      {"acv", "tech:acv\nei:0.35\nef:0.15\nincre:0.01\namp:0.005\nfreq:50\nprod:0.12\n", 20},
      {"shacv", "tech:shacv\nei:0.35\nef:0.15\nincre:0.01\namp:0.02\nfreq:50\nprod:0.12\n", 20},
      {"ftacv", "tech:ftacv\nei:0.05\nef:0.45\namp:0.05\nfreq:20\nst:32\n", 32768, "Absolute ACV data: E/V, i/A"},
      {"hmv", "tech:hmv\nei:0.4\nef:0.1\nincre:0.01\nfreq:5\ncl:1\n", 30},
      {"swg", "tech:swg\nei:0.5\nef:0\nfreq:100\ncl:20\n", -1},
      {"lvdt", "tech:lvdt\nst:2\nprod:0.1\n", 20},
      {"smpl", "tech:smpl\n", 2048},
      {"imp", "tech:imp\nei:0.25\nfl:10\nfh:10000\namp:0.005\n", 36},
      {"impft", "tech:imp\nimpft\nei:0.25\nfl:200\nfh:100000\namp:0.005\n", 36},
      {"impt", "tech:impt\nei:0.25\nfreq:1000\nst:3\nsi:1.5\namp:0.005\n", 3},
      {"impe", "tech:impe\nei:0.1\nef:0.3\nincre:0.05\nfreq:200\namp:0.005\n", 5},
  };
  std::string text = "folder:\nfileoverride\n";
  for (const Case& c : cases) {
    text += std::string(c.lines) + "qt:0\nsens:1e-5\nrun\n";
    if (c.rows >= 0) text += std::string("tsave:") + c.name + "\nsave:" + c.name + "\n";
  }
  text += "forcequit:sniswbiwpj\n";
  TempHome home;
  const ProgramRun run = RunProgram(home, text, "200");
  if (run.skipped) GTEST_SKIP() << run.why;
  ASSERT_TRUE(WIFEXITED(run.status)) << run.log;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.log;
  EXPECT_EQ(run.log.find("cannot be run"), std::string::npos) << run.log;
  platform::ScopedHeadlessHost host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.rows < 0) continue;
    const std::string listing = ReadAll(home.path(std::string(c.name) + ".txt"));
    ASSERT_FALSE(listing.empty()) << run.log;
    EXPECT_EQ(DataRows(listing, c.until), c.rows) << listing.substr(0, 2000);
    // The saved file read back: the same rows, value for value.
    const std::string again = ListAgain(home, c.name);
    ASSERT_FALSE(again.empty()) << host->LastBoxText();
    const auto before = Rows(listing, c.until), after = Rows(again, c.until);
    ASSERT_EQ(after.size(), before.size()) << again.substr(0, 2000);
    // The sampling scheme's run starts its time axis at 0, the file one interval on: y only.
    const std::size_t first = std::string(c.name) == "smpl" ? 1 : 0;
    int reported = 0;
    for (std::size_t r = 0; r < before.size() && reported < 3; ++r) {
      ASSERT_EQ(after[r].size(), before[r].size()) << "row " << r;
      for (std::size_t k = first; k < before[r].size(); ++k) {
        const double a = std::strtod(before[r][k].c_str(), nullptr), b = std::strtod(after[r][k].c_str(), nullptr);
        // One unit in the last printed digit; x also within 10 uV or 10 us (runs sum their axes in float).
        const double slack = std::max(1.01 * std::max(LastDigit(before[r][k]), LastDigit(after[r][k])), k == 0 ? 1e-5 : 0.0);
        if (std::fabs(a - b) > slack) {
          ADD_FAILURE() << "row " << r << " column " << k << ": listed " << before[r][k] << ", read back "
                        << after[r][k];
          ++reported;
        }
      }
    }
  }
}

}  // namespace
