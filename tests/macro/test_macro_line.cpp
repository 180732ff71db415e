// The line syntax: split, filters, numbers, names; and the runner's for/next replay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macro/macroline.h"
#include "macro/macrorunner.h"

namespace {

struct LineCase {
  const char* line;
  const char* word;   // after the word filter, lower case not applied
  const char* arg;    // filtered (interpreter)
  float number;       // as the words without a number of their own read it (a number word reads its
                      // raw argument: ReadNumberArgument, MacroDoc.NumberWordsAreTakenAsWrittenOrRefused)
};

TEST(MacroLine, SplitFilterAndNumberAsTheInterpreterSeesThem) {
  const LineCase cases[] = {
      {"ei=0.5", "ei", "0.5", 0.5f},
      {"ei:0.5", "ei", "0.5", 0.5f},
      {"EI : +0.5 V", "EI", "0.5V", 0.5f},
      {"ei:1,5", "ei", "15", 15.0f},
      {":ei", "ei", "", 0.0f},
      {"ei:0.5 # start", "ei", "0.5", 0.5f},
      {"ei:0.5 ; start", "ei", "0.5", 0.5f},
      {"sens:2e-6", "sens", "2e-6", 2e-6f},
      {"sens:1E-7x", "sens", "1E-7x", 1e-7f},
      {"v: -.25", "v", "-.25", -0.25f},
      {"for:abc", "for", "abc", 0.0f},
      {"qt:5e", "qt", "5e", 5.0f},
      {"st:1e-", "st", "1e-", 1.0f},
      {"si:1e99", "si", "1e99", 3.40282347e38f},
      {"mbox:Change electrode!", "mbox", "Changeelectrode", 0.0f},
      {"a=b:c", "ab", "c", 0.0f},
      {"\tmch\r:9\r", "mch", "9", 9.0f},
      {"", "", "", 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string cut = macro::CutComment(c.line);
    const macro::Split sp = macro::SplitLine(cut);
    EXPECT_EQ(macro::FilterWord(sp.word), c.word);
    const std::string filtered = macro::FilterArgument(macro::DropLineEnds(sp.arg), true);
    EXPECT_EQ(filtered, c.arg);
    EXPECT_FLOAT_EQ(macro::ReadNumber(filtered), c.number);
  }
  // The raw argument of the file words keeps what the filter would drop; the CR goes.
  EXPECT_EQ(macro::DropLineEnds(macro::SplitLine("save: run 1.bin\r").arg), " run 1.bin");
  // The checker's filter also drops '_'.
  EXPECT_EQ(macro::FilterArgument("a_b", false), "ab");
  EXPECT_EQ(macro::FilterArgument("a_b", true), "a_b");
  EXPECT_EQ(macro::FilterArgument(std::string(600, '7'), true).size(), macro::kMaxArgument);
}

TEST(MacroLine, NamesFoldersAndChannelWords) {
  EXPECT_EQ(macro::FileStem("run1.bin"), "run1");
  EXPECT_EQ(macro::FileStem(".hidden"), ".hidden");
  EXPECT_EQ(macro::FolderOf("  c:\\data\\ "), "/data");
  EXPECT_EQ(macro::FolderOf("c:\\data"), "/data");
  EXPECT_EQ(macro::FolderOf("\\"), "");
  EXPECT_EQ(macro::FolderOf("   "), "");
  EXPECT_EQ(macro::ComposePath("/home", "/data", "run1", 2, ".bin"), "/data/run12.bin");
  EXPECT_EQ(macro::ComposePath("/home", "/data", "run1", 0, ".bin"), "/data/run1.bin");
  EXPECT_EQ(macro::ComposePath("/home", "", "run1", 0, ".txt"), "/home/run1.txt");
  EXPECT_EQ(macro::ComposePath("/home", "sub", "a", 0, ""), "/home/sub/a");
  EXPECT_EQ(macro::ChannelWord(1), 0x0170);
  EXPECT_EQ(macro::ChannelWord(8), 0x0800);
  EXPECT_EQ(macro::ChannelWord(9), 0x0971);
  EXPECT_EQ(macro::ChannelWord(64), 0x4007);
  EXPECT_EQ(macro::CountOf(2.9999f), 3);
  EXPECT_EQ(macro::CountOf(3.0f), 3);
}

// Runs text with an interpreter that knows only "for" and "next" and records
// every other line with its loop index.
std::vector<std::string> Replay(const std::string& text, int stopAfter = -1) {
  MacroState st;
  std::vector<std::string> seen;
  int executed = 0;
  bool stop = false;
  macro::RunLines(
      text, st,
      [&]() -> std::int32_t {
        st.forSeen = st.nextSeen = 0;
        ++executed;
        const auto sp = macro::SplitLine(st.line);
        const std::string w = macro::FilterWord(sp.word);
        if (w == "for") return macro::ForWord(st, macro::ReadNumber(macro::FilterArgument(sp.arg, true)));
        if (w == "next") {
          macro::NextWord(st);
          return 1;
        }
        if (w == "end") return 0;
        if (w.empty()) return 1;
        seen.push_back(w + (st.loopActive ? std::to_string(st.loopIndex) : ""));
        return 1;
      },
      // Stop Run arrives while messages drain before a line (as during a run).
      [&] { stop = stop || (stopAfter >= 0 && executed >= stopAfter); }, [&] { return stop; });
  return seen;
}

TEST(MacroRunner, ForNextReplaysTheBody) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Replay("a\nfor:3\nb\nc\nnext\nd"), (V{"a", "b1", "c1", "b2", "c2", "b3", "c3", "d"}));
  // "next" as the last line loops as well; so does a last line without LF.
  EXPECT_EQ(Replay("for:2\nb\nnext"), (V{"b1", "b2"}));
  // Comments and blank lines pass.
  EXPECT_EQ(Replay("a # x\n\n; c\nb\n"), (V{"a", "b"}));
  // A second "for" inside the body stops the macro.
  EXPECT_EQ(Replay("for:2\nb\nfor:2\nc\nnext"), (V{"b1"}));
  // "end" stops; Stop Run ends the macro before its next line, but a last line still runs.
  EXPECT_EQ(Replay("a\nend\nb"), (V{"a"}));
  EXPECT_EQ(Replay("a\nb\nc", 1), (V{"a"}));
  EXPECT_EQ(Replay("a\nb", 1), (V{"a", "b"}));
  // "next" without a loop changes nothing the runner replays.
  EXPECT_EQ(Replay("a\nnext\nb"), (V{"a", "b"}));
}

}  // namespace
