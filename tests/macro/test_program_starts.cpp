// The program started headless with a macro, against qev-sim over a pseudo-terminal, with
// something wrong under the name of a file its folder keeps: it starts, says what it found and
// ends as the macro says, and leaves what it could not read as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/techname.h"
#include "instrument/retrieve.h"
#include "macro/macrofile.h"
#include "platform/folderlock.h"
#include "platform/text.h"
#include "support/file_bytes.h"
#include "support/program_child.h"
#include "support/run_header.h"

namespace {

enum class Kind { Folder, Fifo, Device, Damaged, Unreadable };
const char* KindName(Kind k) {
  static const char* const names[] = {"folder", "fifo", "device", "damaged", "unreadable"};
  return names[static_cast<int>(k)];
}

// Puts something of the kind under path.
void Make(const std::string& path, Kind kind) {
  switch (kind) {
    case Kind::Folder: std::filesystem::create_directory(path); break;
    case Kind::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
    case Kind::Device: std::filesystem::create_symlink("/dev/zero", path); break;  // never ends
    case Kind::Damaged: WriteAll(path, std::string("\x01\x02\x03 not ours \xff\xfe\n[Program\nVersion=1405\n")); break;
    case Kind::Unreadable:
      WriteAll(path, "x");
      chmod(path.c_str(), 0);
      // Rights do not hold for the superuser: a file the system refuses to read stands in (the
      // memory of the reading process at address 0 gives an input/output error).
      if (access(path.c_str(), R_OK) == 0) {
        std::filesystem::remove(path);
        std::filesystem::create_symlink("/proc/self/mem", path);
      }
      break;
  }
}

// The file type under path, not following a link (what the test put there stays there).
std::filesystem::file_type TypeOf(const std::string& path) { return std::filesystem::symlink_status(path).type(); }

TEST(ProgramStarts, WhateverStandsUnderTheNameOfAFileOfItsFolder) {
  ASSERT_FALSE(build_tree::Sim().empty()) << build_tree::Missing("qev-sim", "QEV_SIM");
  ASSERT_FALSE(build_tree::Program().empty()) << build_tree::Missing("The program qev", "QEV_PROGRAM");
  struct File {
    const char* name;
    const char* said;  // the warning's start; none for a file that is not read at start
  } files[] = {
      {"qev.ini", "[Warning] The profile file "},
      {"qev.cfg", "[Warning] The settings file "},
      {"impzero.bin", "[Warning] The impedance zero file "},
      {"qev.tmp", nullptr},  // the retrieve file: read by File > Retrieve, written by runs
  };
  const Kind kinds[] = {Kind::Folder, Kind::Fifo, Kind::Device, Kind::Damaged, Kind::Unreadable};
  // The rows of one file start side by side, each program with an instrument of its own.
  for (const File& f : files) {
    struct Row {
      Kind kind;
      std::unique_ptr<Sim> instrument;
      std::unique_ptr<TempHome> home;
      std::filesystem::file_type type;
      pid_t pid;
    };
    std::vector<Row> rows;
    for (Kind kind : kinds) {
      Row r{kind, std::make_unique<Sim>("100"), std::make_unique<TempHome>(), {}, -1};
      const std::string path = r.home->path(f.name);
      Make(path, kind);
      r.type = TypeOf(path);
      ASSERT_TRUE(macro::WriteMacroFile(r.home->path("m.mcr"), true, "forcequit:sniswbiwpj\n"));
      r.pid = StartProgramWith(*r.home, r.instrument->tty(), {"-runmacro:" + r.home->path("m.mcr")},
                               r.home->path("qev.log"));
      rows.push_back(std::move(r));
    }
    for (Row& r : rows) {
      SCOPED_TRACE(std::string(f.name) + " " + KindName(r.kind));
      const std::string path = r.home->path(f.name), log = r.home->path("qev.log");
      int status = 0;
      const bool ended = ProgramEnded(r.pid, status);
      const std::string out = ReadAll(log);
      EXPECT_TRUE(ended) << "the program hung\n" << out;
      if (!ended) continue;
      EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << out;
      EXPECT_EQ(WEXITSTATUS(status), 0) << out;
      if (f.said) EXPECT_NE(out.find(f.said + path), std::string::npos) << out;
      // What is not a file, or cannot be read, is left as it was.
      if (r.kind != Kind::Damaged) EXPECT_EQ(TypeOf(path), r.type);
    }
  }
}

}  // namespace

namespace {

// A settings file with "Save retrieve data during run" on, every other setting at its default.
std::string RetrieveOnSettings() {
  ResetAllSettings();
  g_saveRetrieveDuringRun = 1;
  SimSettings sim;
  std::string mechanism;
  float simValue = 1, qcm = 8e6f;
  const std::string settings = SettingsFileBytes(CfgDocPart{&sim, &mechanism, &simValue, &qcm});
  ResetAllSettings();
  return settings;
}

// A retrieve file's header as a run writes it, for a technique.
std::string RetrieveHeader(std::int32_t technique) {
  retrieve::Header h = RunHeader(technique);
  std::uint8_t bytes[retrieve::kHeaderBytes];
  retrieve::HeaderToBytes(h, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}  // namespace

// A file of 200 MB under the name of each file the program reads at start (with "Save retrieve
// data during run" on, so that the retrieve file is read too): the program holds no more memory
// than without it (each format's bound is a few megabytes at most, and the retrieve file is read
// as a stream), says what is wrong with the file and ends as the macro says. The files are
// sparse: they cost no disk.
TEST(ProgramStarts, StartUpFilesOfAnySizeAreReadInBoundedMemory) {
  ASSERT_FALSE(build_tree::Sim().empty()) << build_tree::Missing("qev-sim", "QEV_SIM");
  ASSERT_FALSE(build_tree::Program().empty()) << build_tree::Missing("The program qev", "QEV_PROGRAM");
  constexpr off_t kSize = off_t{200} << 20;
  const std::string size = std::to_string(kSize);
  struct Case {
    const char* what;
    const char* name;   // the file made large; none for the run beside them all
    std::string start;  // its first bytes (the rest is zeros)
    std::string said;   // what the log says, where the file's name is %s
  } cases[] = {
      {"nothing large", nullptr, "", ""},
      {"settings file", "qev.cfg", "",
       "[Warning] The settings file %s is damaged (it holds " + size + " bytes, more than the " +
           std::to_string(kCfgMaxBytes) + " it can hold)."},
      {"profile", "qev.ini", "", "[Warning] The profile file %s cannot be read (it holds " + size + " bytes"},
      {"impedance zero file", "impzero.bin", "", "[Warning] The impedance zero file %s is not a data file."},
      {"retrieve file, not one", "qev.tmp", "", "The file %s is not a retrieve file."},
      {"retrieve file, cyclic voltammetry", "qev.tmp", RetrieveHeader(kTechCv),
       "The retrieve file %s holds " + size + " bytes, more than a run can write (134218404)."},
      // An averaged layout has no bound: a long run writes one record per reading. It is read whole.
      {"retrieve file, amperometric i-t", "qev.tmp", RetrieveHeader(kTechIt), ""},
  };
  const std::string settings = RetrieveOnSettings();
  struct Row {
    const Case* c;
    std::unique_ptr<Sim> instrument;
    std::unique_ptr<TempHome> home;
    pid_t pid;
  };
  std::vector<Row> rows;
  for (const Case& c : cases) {
    Row r{&c, std::make_unique<Sim>("100"), std::make_unique<TempHome>(), -1};
    WriteAll(r.home->path("qev.cfg"), settings);
    if (c.name) {
      const std::string path = r.home->path(c.name);
      WriteAll(path, c.start);
      ASSERT_EQ(truncate(path.c_str(), kSize), 0);
    }
    ASSERT_TRUE(macro::WriteMacroFile(r.home->path("m.mcr"), true, "forcequit:sniswbiwpj\n"));
    r.pid =
        StartProgramWith(*r.home, r.instrument->tty(), {"-runmacro:" + r.home->path("m.mcr")}, r.home->path("qev.log"));
    rows.push_back(std::move(r));
  }
  long plainKb = 0;
  for (Row& r : rows) {
    SCOPED_TRACE(r.c->what);
    int status = 0;
    long maxRssKb = 0;
    const bool ended = ProgramEnded(r.pid, status, 120, &maxRssKb);
    const std::string out = ReadAll(r.home->path("qev.log"));
    EXPECT_TRUE(ended) << "the program hung\n" << out;
    if (!ended) continue;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    if (!r.c->name) {
      plainKb = maxRssKb;
      continue;
    }
    // The largest bound is the settings file's 2.6 MB; the rest is what one start differs from another.
    EXPECT_LT(maxRssKb, plainKb + 32 * 1024) << "peak " << maxRssKb << " KiB, " << plainKb << " KiB without the file";
    std::string said = r.c->said;
    if (const std::size_t at = said.find("%s"); at != std::string::npos) said.replace(at, 2, r.home->path(r.c->name));
    if (!said.empty()) EXPECT_NE(out.find(said), std::string::npos) << said << "\n" << out;
  }
}

namespace {

// A cyclic voltammogram's retrieve file of 3000 points (six segments of 500) whose header names
// a billion segments (a run of "cl:1e9" cut short, or a changed byte): the start retrieves its
// points in the memory and time of a file that names six, draws them, and says how far they
// reach.
TEST(ProgramStarts, ARetrieveHeaderCountIsBoundedByThePointsTheFileHolds) {
  ASSERT_FALSE(build_tree::Sim().empty()) << build_tree::Missing("qev-sim", "QEV_SIM");
  ASSERT_FALSE(build_tree::Program().empty()) << build_tree::Missing("The program qev", "QEV_PROGRAM");
  const std::string settings = RetrieveOnSettings();
  struct Row {
    float segments;
    const char* listed;  // the listing's segment line
    const char* said;
    std::unique_ptr<Sim> instrument;
    std::unique_ptr<TempHome> home;
    pid_t pid;
  } rows[] = {{6, "Segment = 6", nullptr, nullptr, nullptr, -1},
              {1e9f, "Segment = 1e+9",
               "holds 3000 points, 6 of the 1e+009 segments its header names: the run was cut short, or the "
               "file was.",
               nullptr, nullptr, -1}};
  for (Row& r : rows) {
    retrieve::Header h = RunHeader(kTechCv);
    h.initE = h.highE = 0.5f, h.lowE = 0, h.initPolarity = 0, h.si = 0.001f, h.segments = h.sweepSegments = r.segments;
    std::string bytes(retrieve::kHeaderBytes, '\0');
    retrieve::HeaderToBytes(h, reinterpret_cast<std::uint8_t*>(bytes.data()));
    for (int k = 0; k < 3000; ++k) {
      const int leg = k % 1000;
      const float point[2] = {leg < 500 ? 0.499f - 0.001f * leg : 0.001f * (leg - 499), 1e-6f * (k % 7)};
      bytes.append(reinterpret_cast<const char*>(point), sizeof point);
    }
    r.instrument = std::make_unique<Sim>("100");
    r.home = std::make_unique<TempHome>();
    WriteAll(r.home->path("qev.cfg"), settings);
    WriteAll(r.home->path("qev.tmp"), bytes);
    ASSERT_TRUE(macro::WriteMacroFile(r.home->path("m.mcr"), true, "folder:\ntsave:r\nforcequit:sniswbiwpj\n"));
    r.pid =
        StartProgramWith(*r.home, r.instrument->tty(), {"-runmacro:" + r.home->path("m.mcr")}, r.home->path("qev.log"));
  }
  long peakKb[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    Row& r = rows[i];
    SCOPED_TRACE(r.segments);
    int status = 0;
    const bool ended = ProgramEnded(r.pid, status, 120, &peakKb[i]);
    const std::string out = ReadAll(r.home->path("qev.log"));
    ASSERT_TRUE(ended) << "the program did not end within two minutes\n" << out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    const std::string listing = ReadAll(r.home->path("r.txt"));
    EXPECT_NE(listing.find(r.listed), std::string::npos) << listing.substr(0, 800);
    if (r.said)
      EXPECT_NE(out.find("[Warning] The retrieve file " + r.home->path("qev.tmp") + " " + r.said), std::string::npos)
          << out;
    else EXPECT_EQ(out.find("[Warning]"), std::string::npos) << out;
  }
  EXPECT_LT(peakKb[1], peakKb[0] + 32 * 1024)
      << "peak " << peakKb[1] << " KiB, " << peakKb[0] << " KiB for six segments";
}

// Two programs in one folder: program A (here a child that holds the folder as a running program
// does) keeps its retrieve file, settings and profile; program B, started meanwhile, is told at its
// start, runs and ends, and every file of A's is as A left it (B's run keeps no retrieve file,
// and says why). A killed A gives the folder back: the next program takes it and writes its own.
TEST(ProgramStarts, ASecondProgramInTheFolderLeavesTheFirstProgramsFilesAlone) {
  ASSERT_FALSE(build_tree::Sim().empty()) << build_tree::Missing("qev-sim", "QEV_SIM");
  ASSERT_FALSE(build_tree::Program().empty()) << build_tree::Missing("The program qev", "QEV_PROGRAM");
  TempHome home;
  WriteAll(home.path("qev.cfg"), RetrieveOnSettings());
  const std::string aRun = RetrieveHeader(kTechCv) + std::string(80, '\x01');  // ten points of A's run
  WriteAll(home.path("qev.tmp"), aRun);
  WriteAll(home.path("qev.ini"), std::string("\x20\x00\x20\x00", 4));
  const std::string cfg = ReadAll(home.path("qev.cfg")), ini = ReadAll(home.path("qev.ini"));
  int hold[2], ready[2];
  ASSERT_EQ(pipe(hold), 0);
  ASSERT_EQ(pipe(ready), 0);
  const pid_t a = fork();
  if (a == 0) {
    close(hold[1]);
    close(ready[0]);
    if (!platform::ClaimFolder(home.dir())) _exit(2);
    (void)!write(ready[1], "A", 1);
    char c;
    (void)!read(hold[0], &c, 1);  // holds the folder until killed
    _exit(0);
  }
  close(hold[0]);
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);  // A holds the folder
  close(ready[0]);
  const std::string macro =
      "tech:cv\nei:0.5\neh:0.5\nel:0\nv:1\ncl:2\nsi:0.001\nqt:0\nsens:1e-5\nrun\nforcequit:sniswbiwpj\n";
  ASSERT_TRUE(macro::WriteMacroFile(home.path("m.mcr"), true, macro));
  auto runB = [&](const std::string& log) {
    Sim instrument("100");
    const pid_t b = StartProgramWith(home, instrument.tty(), {"-runmacro:" + home.path("m.mcr")}, log);
    int status = 0;
    const bool ended = ProgramEnded(b, status, 120);
    const std::string out = ReadAll(log);
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    return out;
  };
  const std::string out = runB(home.path("b.log"));
  EXPECT_NE(out.find("[Warning] Another program is running with the program folder " + home.dir() +
                     ".\nWhile it runs, this program keeps no retrieve file there and writes neither the settings "
                     "file nor the profile: the other program's files are left as they are."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("The retrieve file could not be written (another program running in the same folder keeps its "
                     "own there):\n" +
                     home.path("qev.tmp")),
            std::string::npos)
      << out;
  EXPECT_EQ(ReadAll(home.path("qev.tmp")), aRun);
  EXPECT_EQ(ReadAll(home.path("qev.cfg")), cfg);
  EXPECT_EQ(ReadAll(home.path("qev.ini")), ini);
  EXPECT_FALSE(std::filesystem::exists(home.path("qev.tmp.~qevearlier")));

  kill(a, SIGKILL);
  waitpid(a, nullptr, 0);
  close(hold[1]);
  const std::string again = runB(home.path("b2.log"));
  EXPECT_EQ(again.find("Another program is running"), std::string::npos) << again;
  EXPECT_EQ(ReadAll(home.path("qev.tmp")).size(), retrieve::kHeaderBytes + 8 * 1000) << again;
}

// A profile under its limit is read whole: a start with 24 MiB of it holds the file's size and a
// few megabytes more than a start with a new profile (it held five times its size, read and split
// again at every key), and the profile is kept with the program's keys written into it.
TEST(ProgramStarts, ALargeProfileCostsItsSizeInMemory) {
  ASSERT_FALSE(build_tree::Sim().empty()) << build_tree::Missing("qev-sim", "QEV_SIM");
  ASSERT_FALSE(build_tree::Program().empty()) << build_tree::Missing("The program qev", "QEV_PROGRAM");
  // A sound UTF-16 profile of 24 MiB: the program's keys and sections of long letter values,
  // as the window layouts write them.
  std::string text = "  [Program]\r\nVersion=1405\r\n";
  const std::string letters = std::string(100000, 'A');
  for (int k = 0; text.size() * 2 < (std::size_t{24} << 20); ++k)
    text += "[MFCToolBar-" + std::to_string(k) + "]\r\nButtons=" + letters + "\r\n";
  std::string large;
  large.reserve(text.size() * 2);
  for (char c : text) large += c, large += '\0';
  struct Row {
    std::string profile;
    std::unique_ptr<Sim> instrument;
    std::unique_ptr<TempHome> home;
    pid_t pid;
  };
  Row rows[] = {{std::string("\x20\x00\x20\x00", 4), nullptr, nullptr, -1}, {large, nullptr, nullptr, -1}};
  for (Row& r : rows) {
    r.instrument = std::make_unique<Sim>("100");
    r.home = std::make_unique<TempHome>();
    WriteAll(r.home->path("qev.ini"), r.profile);
    ASSERT_TRUE(macro::WriteMacroFile(r.home->path("m.mcr"), true, "forcequit:sniswbiwpj\n"));
  }
  // The programs' own memory: a sanitizer build's allocator keeps freed blocks back for a while
  // (some megabytes, more or less from one start to the next), a plain one uses them again.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string kept = asan ? asan : "";
  setenv("ASAN_OPTIONS", (kept + (kept.empty() ? "" : ":") + "quarantine_size_mb=0").c_str(), 1);
  for (Row& r : rows)
    r.pid =
        StartProgramWith(*r.home, r.instrument->tty(), {"-runmacro:" + r.home->path("m.mcr")}, r.home->path("qev.log"));
  if (asan) setenv("ASAN_OPTIONS", kept.c_str(), 1);
  else unsetenv("ASAN_OPTIONS");
  long peakKb[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    int status = 0;
    const bool ended = ProgramEnded(rows[i].pid, status, 120, &peakKb[i]);
    const std::string out = ReadAll(rows[i].home->path("qev.log"));
    ASSERT_TRUE(ended) << "the program hung\n" << out;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_EQ(out.find("The profile file"), std::string::npos) << out;
  }
  // The file's size and a few megabytes more than with a new profile.
  const long sizeKb = static_cast<long>(large.size() / 1024);
  EXPECT_LT(peakKb[1], peakKb[0] + sizeKb + 8 * 1024)
      << "peak " << peakKb[1] << " KiB, " << peakKb[0] << " KiB with a new profile, " << sizeKb << " KiB of profile";
  // It is kept, with the program's keys written into it.
  const std::string after = ReadAll(rows[1].home->path("qev.ini"));
  EXPECT_GT(after.size(), large.size());
  EXPECT_EQ(after.compare(0, 4000, large, 0, 4000), 0);
}

}  // namespace
