#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/profile.h"
#include "support/temp_home.h"

using platform::Profile;

namespace {
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
}  // namespace

TEST(Profile, NewFileIsFourBytesOfUtf16AndStaysUtf16) {
  TempHome home;
  Profile p(home.path("qev.ini"));
  ASSERT_TRUE(p.CreateUtf16());
  EXPECT_EQ(Bytes(p.Path()), std::string("\x20\x00\x20\x00", 4));
  ASSERT_TRUE(p.WriteInt("Program", "Version", 1405));
  std::string b = Bytes(p.Path());
  ASSERT_GT(b.size(), 4u);
  EXPECT_EQ(b[1], '\0');  // still UTF-16
  EXPECT_EQ(p.GetInt("program", "VERSION", 0), 1405);  // names are case-insensitive
}

TEST(Profile, PrivateProfileSemantics) {
  TempHome home;
  Profile p(home.path("x.ini"));
  EXPECT_EQ(p.GetString("A", "k", "def"), "def");  // no file: the default
  ASSERT_TRUE(p.WriteString("A", std::string("k"), std::string("v1")));
  ASSERT_TRUE(p.WriteString("A", std::string("j"), std::string("  \"quoted\"  ")));
  ASSERT_TRUE(p.WriteString("B", std::string("k"), std::string("other")));
  EXPECT_EQ(p.GetString("A", "k"), "v1");
  EXPECT_EQ(p.GetString("A", "j"), "quoted");
  EXPECT_EQ(p.GetInt("A", "missing", -7), -7);
  EXPECT_EQ(p.GetInt("A", "k", -7), 0);  // not a number
  // An absent value deletes the key; an absent key deletes the section.
  ASSERT_TRUE(p.WriteString("A", std::string("k"), std::nullopt));
  EXPECT_FALSE(p.HasKey("A", "k"));
  EXPECT_TRUE(p.HasKey("A", "j"));
  ASSERT_TRUE(p.WriteString("A", std::nullopt, std::nullopt));
  EXPECT_FALSE(p.HasKey("A", "j"));
  EXPECT_EQ(p.GetString("B", "k"), "other");
}

TEST(Profile, BinaryAsLetters) {
  EXPECT_EQ(Profile::EncodeBinary({0x12, 0xAF}), "CBPK");
  EXPECT_EQ(Profile::EncodeBinary({0x5C}), "MF");
  EXPECT_EQ(Profile::DecodeBinary("CBPK"), (std::vector<unsigned char>{0x12, 0xAF}));
  EXPECT_EQ(Profile::DecodeBinary("CBP").size(), 1u);  // an odd letter is left over
}

TEST(Profile, LongValueIsReadWhole) {
  TempHome home;
  Profile p(home.path("x.ini"));
  std::string big(300000, 'A');
  ASSERT_TRUE(p.WriteString("S", std::string("Buttons"), big));
  EXPECT_EQ(p.GetString("S", "Buttons").size(), big.size());
}

TEST(Profile, DamagedFileIsDetectedAndUnreadableGivesDefaults) {
  TempHome home;
  std::string path = home.path("bad.ini");
  {
    std::ofstream out(path, std::ios::binary);
    out << "[ok]\nkey=1\n\x01\x02garbage without equals\n";
  }
  Profile p(path);
  EXPECT_FALSE(p.IsSound());
  EXPECT_EQ(p.GetInt("ok", "key", 5), 1);
  Profile none(home.path("missing/dir/x.ini"));
  EXPECT_FALSE(none.IsSound());
  EXPECT_EQ(none.GetInt("a", "b", 3), 3);
  EXPECT_FALSE(none.WriteInt("a", "b", 1));  // reported by the caller, never a crash
}

// Plain lines that an editor added to a UTF-16 profile are read with the rest, and the next
// write keeps them (the whole file then in UTF-16).
TEST(Profile, PlainLinesAddedToAUtf16FileAreReadAndKept) {
  TempHome home;
  const std::string u = std::string("\x20\x00\x20\x00", 4);  // a new profile: two blanks, no line end
  auto utf16 = [](const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += c, out += '\0';
    return out;
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"after a new file", u + "[Ports]\nCOM1=/dev/ttyS0\n"},
      {"after written lines", utf16("[Program]\r\nVersion=1405\r\n") + "[Ports]\r\nCOM1=/dev/ttyS0"},
      {"with a byte-order mark", "\xFF\xFE" + utf16("[Program]\r\nVersion=1405\r\n") + "[Ports]\nCOM1=/dev/ttyS0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = home.path("qev.ini");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    Profile p(path);
    EXPECT_TRUE(p.IsSound());
    EXPECT_EQ(p.GetString("Ports", "COM1"), "/dev/ttyS0");
    ASSERT_TRUE(p.WriteInt("Program", "Version", 1406));
    EXPECT_EQ(Bytes(path)[1 + (c.bytes[0] == '\xFF' ? 2 : 0)], '\0');  // still UTF-16
    EXPECT_EQ(p.GetString("Ports", "COM1"), "/dev/ttyS0");
    EXPECT_EQ(p.GetInt("Program", "Version", 0), 1406);
  }
}

namespace {
// The same bytes at every run (xorshift).
std::string RandomBytes(std::size_t n, std::uint32_t seed) {
  std::string out(n, '\0');
  for (char& c : out) seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5, c = static_cast<char>(seed);
  return out;
}
std::string Utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += c, out += '\0';
  return out;
}
}  // namespace

// One rule whatever the size: every line is text (no control character but a tab, no broken
// UTF-16) and blank, a comment, a section or a key. Random bytes are damaged at 258 bytes as
// at 2,018; text in the code page or in UTF-8 is not.
TEST(Profile, DamageIsOneRuleAtAnySize) {
  TempHome home;
  struct Case {
    const char* what;
    std::string bytes;
    bool sound;
  } cases[] = {
      // Bytes whose every line holds a '=' once passed for keys.
      {"random, 258 bytes", RandomBytes(258, 8), false},
      {"random, 2,018 bytes", RandomBytes(2018, 43), false},
      {"random, 258 bytes without a '=' on a line", RandomBytes(258, 7), false},
      {"random UTF-16", Utf16("[A]\r\n") + RandomBytes(258, 99), false},
      {"a control character", "[A]\nk=1\x01\n", false},
      {"line ends of CR alone", "[A]\rk=1\rj=2\r", false},
      {"a lone surrogate in UTF-16", Utf16("[A]\r\nk=") + std::string("\x00\xD8", 2) + Utf16("\r\n"), false},
      {"a line that is nothing", "[A]\nk=1\nnothing\n", false},
      {"sound UTF-16", Utf16("  [A]\r\nk=1\r\n; note\r\n"), true},
      {"sound, tabs and comments", "; note\n# note\n\n[A]\n\tk\t=\t1\n", true},
      {"the code page", "[A]\nname=caf\xE9\n", true},
      {"UTF-8", "[A]\nname=caf\xC3\xA9 \xE6\xB0\xB4\n", true},
      {"empty", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = home.path("qev.ini");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_EQ(Profile(path).IsSound(), c.sound);
  }
}

// A write changes the line of its key and leaves every other byte as it was; a new key goes
// after the last key of its section; a write that changes nothing leaves the file alone.
TEST(Profile, AWriteChangesItsLineOnly) {
  TempHome home;
  const std::string path = home.path("qev.ini");
  const std::string start = "; mine\n[Ports]\nCOM1 = /dev/ttyS0\n\n[Program]\nVersion=1404\nNote=x\n[Last]\nk=1";
  std::ofstream(path, std::ios::binary) << start;
  Profile p(path);
  ASSERT_TRUE(p.WriteInt("Program", "Version", 1405));
  EXPECT_EQ(Bytes(path), "; mine\n[Ports]\nCOM1 = /dev/ttyS0\n\n[Program]\nVersion=1405\nNote=x\n[Last]\nk=1");
  ASSERT_TRUE(p.WriteString("Ports", std::string("COM2"), std::string("/dev/ttyUSB1")));
  ASSERT_TRUE(p.WriteString("Last", std::string("j"), std::string("2")));
  ASSERT_TRUE(p.WriteString("New", std::string("a"), std::string("b")));
  EXPECT_EQ(
      Bytes(path),
      "; mine\n[Ports]\nCOM1 = /dev/ttyS0\nCOM2=/dev/ttyUSB1\r\n\n[Program]\nVersion=1405\nNote=x\n[Last]\nk=1\r\n"
      "j=2\r\n[New]\r\na=b\r\n");
  ASSERT_TRUE(p.WriteString("Program", std::nullopt, std::nullopt));
  ASSERT_TRUE(p.WriteString("Ports", std::string("COM1"), std::nullopt));
  EXPECT_EQ(Bytes(path), "; mine\n[Ports]\nCOM2=/dev/ttyUSB1\r\n\n[Last]\nk=1\r\nj=2\r\n[New]\r\na=b\r\n");
  // The same value again: the file is not replaced (a replacement is a new file).
  struct stat before {
  }, after{};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  ASSERT_TRUE(p.WriteString("Last", std::string("j"), std::string("2")));
  ASSERT_TRUE(p.WriteString("Gone", std::nullopt, std::nullopt));
  ASSERT_TRUE(p.WriteString("Last", std::string("gone"), std::nullopt));
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  // In UTF-16 the new lines are UTF-16 too.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << Utf16("  [A]\r\nk=1");
  ASSERT_TRUE(p.WriteString("A", std::string("j"), std::string("2")));
  EXPECT_EQ(Bytes(path), Utf16("  [A]\r\nk=1\r\nj=2\r\n"));
}

// The file is read once while it stays the same; a change on disk (another program's, even
// of the same size, even within the tick of the file times) is read at the next look.
TEST(Profile, AChangeOnDiskIsRead) {
  TempHome home;
  const std::string path = home.path("qev.ini");
  auto age = [&](long seconds) {  // the file's times set to some seconds ago
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const struct timespec times[2] = {{now.tv_sec - seconds, 0}, {now.tv_sec - seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  std::ofstream(path, std::ios::binary) << "[A]\nk=1\n";
  Profile p(path);
  EXPECT_EQ(p.GetInt("A", "k", 0), 1);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "[A]\nk=2\n";
  EXPECT_EQ(p.GetInt("A", "k", 0), 2);
  age(100);
  EXPECT_EQ(p.GetInt("A", "k", 0), 2);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "[A]\nk=3\n";
  age(50);
  EXPECT_EQ(p.GetInt("A", "k", 0), 3);
  EXPECT_EQ(Profile(home.path("other.ini")).GetInt("A", "k", 5), 5);
  EXPECT_EQ(p.GetInt("A", "k", 0), 3);
  std::remove(path.c_str());
  EXPECT_EQ(p.GetInt("A", "k", 0), 0);
  EXPECT_EQ(p.Check(), platform::ReadFileStatus::Missing);
}
