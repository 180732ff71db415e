#include <gtest/gtest.h>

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
