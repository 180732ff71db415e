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

#include "macro/macrofile.h"
#include "support/file_bytes.h"
#include "support/program_child.h"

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
