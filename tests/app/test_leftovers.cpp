// What a killed program left of its run in the retrieve file, as the next start finds it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/leftovers.h"
#include "base/techname.h"
#include "instrument/retrieve.h"
#include "support/file_bytes.h"
#include "support/run_header.h"

namespace {

// A retrieve file as a run writes it: the header (marked as a run's that goes on, when writing),
// then points of two values, the potentials stepping by si from initE.
std::string RunFile(retrieve::Header h, int points, bool writing) {
  std::vector<std::uint8_t> header(retrieve::kHeaderBytes);
  retrieve::HeaderToBytes(h, header.data());
  std::string bytes(header.begin(), header.end());
  if (writing) bytes[retrieve::kRunWritingOffset] = static_cast<char>(retrieve::kRunWriting);
  for (int k = 0; k < points; ++k) {
    const float point[2] = {h.initE + static_cast<float>(k) * h.si, 1e-6f};
    bytes.append(reinterpret_cast<const char*>(point), sizeof point);
  }
  return bytes;
}

// A run cut short says how many points it holds and, where its header tells, of how many; the
// mark goes (the next start says nothing), and the earlier run's file beside it goes once the cut
// run has a point, or takes its name back when it has none. A file the run ended, or a link
// under the name, is left as it is without a word.
TEST(Leftovers, ARunCutShortSaysItsPointsOfThoseItWasToTake) {
  char tmpl[] = "/tmp/qevleftoversXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl, path = dir + "/qev.tmp", earlier = path + ".~qevearlier";
  retrieve::Header cv = RunHeader(kTechCv);
  cv.initE = 0, cv.highE = 0.5f, cv.lowE = -0.5f, cv.si = 0.001f, cv.segments = 6, cv.initPolarity = 1;
  const retrieve::Header it = RunHeader(kTechIt);
  const std::string earlierRun = RunFile(cv, 10, false);
  struct Case {
    const char* what;
    std::string file;
    bool withEarlier;
    bool link;
    std::vector<std::string> said;
    std::string left;  // what stays under the name
  } cases[] = {
      {"a CV killed in its third segment of six", RunFile(cv, 2500, true), true, false,
       {"The program ended during a run: the retrieve file " + path +
            " holds the 2500 points the run wrote, of the 5500 it was to take.",
        "The earlier run's retrieve file beside it, qev.tmp.~qevearlier, is no longer needed and was removed."},
       RunFile(cv, 2500, false)},
      {"an i-t run killed", RunFile(it, 40, true), false, false,
       {"The program ended during a run: the retrieve file " + path + " holds the 40 points the run wrote."},
       RunFile(it, 40, false)},
      {"a run killed before its first point", RunFile(cv, 0, true), true, false,
       {"The retrieve file " + path +
        " holds the earlier run again: the run that replaced it ended before its first point."},
       earlierRun},
      {"a run that ended", RunFile(cv, 2500, false), false, false, {}, RunFile(cv, 2500, false)},
      {"a link to a cut run's file", RunFile(cv, 2500, true), true, true, {}, RunFile(cv, 2500, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directory(dir);
    WriteAll(c.link ? dir + "/user.bin" : path, c.file);
    if (c.link) std::filesystem::create_symlink(dir + "/user.bin", path);
    if (c.withEarlier) WriteAll(earlier, earlierRun);
    EXPECT_EQ(RetrieveLeftovers(path), c.said);
    EXPECT_EQ(ReadAll(path), c.left);
    EXPECT_EQ(std::filesystem::exists(earlier), c.withEarlier && c.said.empty());
    EXPECT_TRUE(RetrieveLeftovers(path).empty());  // said once
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
