#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/ecdoc.h"
#include "base/settings.h"
#include "support/file_bytes.h"
#include "support/own_run_control.h"
#include "test_doc_fixture.h"

namespace {
void PutI32(std::string& b, size_t off, std::int32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
}
std::int32_t GetI32(const std::string& b, size_t off) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[off + i])) << (8 * i);
  return static_cast<std::int32_t>(v);
}

// The document's own part of the settings file, at the values a new document has.
struct DefaultDocPart {
  SimSettings sim;
  std::string mech;
  float simValue = 1, qcm = 8e6f;
  CfgDocPart part{&sim, &mech, &simValue, &qcm};
};
}  // namespace

using SettingsFile = DocFolder;

TEST_F(SettingsFile, FirstStartWritesDefaultsThatReadBack) {
  { TestDoc doc; }
  std::string bytes = ReadAll(Path("qev.cfg"));
  // Fixed part 1,204; font records 8 x 25 + 2 x 77 face bytes; whole mechanism tables 244; five empty texts 20.
  EXPECT_EQ(bytes.size(), 1204u + 200u + 154u + 244u + 20u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8), 62080);
  EXPECT_EQ(bytes[4], 41);

  // Change values, write, reset, read back.
  SimSettings sim;
  std::string mech = "A + e = B";
  float simValue = 2.5f, qcm = 9e6f;
  CfgDocPart part{&sim, &mech, &simValue, &qcm};
  g_comPort = 7;
  g_lineFrequency = 50;
  g_textSigFigures = 9;
  g_graphFonts[6].font.faceName = "Times New Roman";
  g_graphFonts[kFontAxisTitle].font.italic = 1;
  g_graphFonts[kFontHeader].font.underline = 1;
  g_graphFonts[kFontInsertText].font.strikeOut = 1;
  g_curveColors[3] = 0x123456;
  g_macroText = "tech=cv\nrun";
  sim.reactionText[100] = u'Q';
  ASSERT_TRUE(WriteSettingsFile(Path("qev.cfg"), part));
  ResetAllSettings();
  ResetCfgDocPart(part);
  ASSERT_EQ(ReadSettingsFile(Path("qev.cfg"), part), CfgReadResult::Ok);
  EXPECT_EQ(g_comPort, 7);
  EXPECT_EQ(g_lineFrequency, 50);
  EXPECT_EQ(g_textSigFigures, 9);
  EXPECT_EQ(g_graphFonts[6].font.faceName, "Times New Roman");  // stored whole
  EXPECT_EQ(g_graphFonts[kFontAxisTitle].font.italic, 1);
  EXPECT_EQ(g_graphFonts[kFontHeader].font.underline, 1);
  EXPECT_EQ(g_graphFonts[kFontInsertText].font.strikeOut, 1);
  EXPECT_EQ(g_graphFonts[kFontAxis].font.italic + g_graphFonts[kFontAxisTitle].font.underline, 0);
  EXPECT_EQ(g_curveColors[3], 0x123456u);
  EXPECT_EQ(g_macroText, "tech=cv\nrun");
  EXPECT_EQ(mech, "A + e = B");
  EXPECT_EQ(sim.reactionText[100], u'Q');  // beyond the 56 characters the older layout kept
  EXPECT_FLOAT_EQ(simValue, 2.5f);
  EXPECT_FLOAT_EQ(qcm, 9e6f);
}

// Every default of the settings record, as the settings file stores it: a changed default shows
// here (the bytes' FNV-1a hash, pinned from the file the program has always written at first start:
// the version-40 layout as it always was, and the same defaults in the current layout).
TEST_F(SettingsFile, DefaultsStandAsTheyWere) {
  TheSettings().comPort = 5;
  TheSettings() = Settings{};
  const DefaultDocPart doc;
  const struct {
    std::int32_t version;
    size_t size;
    std::uint64_t hash;
  } kLayouts[] = {{40, 1798u, 0x07072f1464982359u}, {41, 1822u, 0xea49cc889a8de278u}};
  for (const auto& l : kLayouts) {
    SCOPED_TRACE(l.version);
    const std::string bytes = SettingsFileBytes(doc.part, l.version);
    ASSERT_EQ(bytes.size(), l.size);
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (unsigned char b : bytes) hash = (hash ^ b) * 0x100000001b3u;
    EXPECT_EQ(hash, l.hash);
  }
  EXPECT_EQ(g_cfgVersion, 41);
  EXPECT_EQ(g_comPort, 1);  // the names read the record
}

TEST_F(SettingsFile, OlderTruncatedLayoutStillReads) {
  DefaultDocPart doc;
  CfgDocPart& part = doc.part;
  std::string v39 = SettingsFileBytes(part, 39);
  EXPECT_EQ(v39.size(), 1599u);
  PutI32(v39, 704, 2);  // g_fastComSpeed 2 reads as 0
  PutI32(v39, 220, 1);  // g_fourElectrode never survives
  PutI32(v39, 532, 4);
  WriteAll(Path("qev.cfg"), v39);
  ASSERT_EQ(ReadSettingsFile(Path("qev.cfg"), part), CfgReadResult::Ok);
  EXPECT_EQ(g_fastComSpeed, 0);
  EXPECT_EQ(g_fourElectrode, 0);
  EXPECT_EQ(g_comPort, 4);
  EXPECT_EQ(g_graphFonts[1].font.faceName, "Courier New");  // the truncated prefix keeps the name
  // The layout before the fonts' styles were kept reads too: its fonts as they were, upright
  // (no style left over from the fonts in memory).
  const std::string v40 = SettingsFileBytes(part, 40);
  EXPECT_EQ(v40.size(), 1798u);
  WriteAll(Path("qev.cfg"), v40);
  for (GraphFont& g : g_graphFonts) g.font.italic = g.font.underline = g.font.strikeOut = 1, g.font.faceName = "X";
  ASSERT_EQ(ReadSettingsFile(Path("qev.cfg"), part), CfgReadResult::Ok);
  for (const GraphFont& g : g_graphFonts) EXPECT_EQ(g.font.italic + g.font.underline + g.font.strikeOut, 0);
  EXPECT_EQ(g_graphFonts[kFontAxis].font.faceName, "Arial Narrow");
}

// Version 41 is version 40 with three bytes after each font record's face name: italic, underline,
// strike-out (the records stand from the last font to the first).
TEST_F(SettingsFile, FontStylesFollowEachFontRecord) {
  DefaultDocPart doc;
  CfgDocPart& part = doc.part;
  g_graphFonts[kFontAxis].font.strikeOut = 1;
  g_graphFonts[kFontAxisTitle].font.italic = 1;
  g_graphFonts[kFontNumerical].font.underline = 1;
  std::string plain = SettingsFileBytes(part), styles;
  size_t at = 1204;
  for (int i = 7; i >= 0; --i) {
    at += 18;  // height, width, escapement, orientation, the weight's low two bytes
    at += 4 + 2 * static_cast<size_t>(GetI32(plain, at));
    styles += plain.substr(at, 3);
    plain.erase(at, 3);
  }
  PutI32(plain, 4, 40);
  EXPECT_EQ(plain, SettingsFileBytes(part, 40));
  const std::string want{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(styles, want);
}

TEST_F(SettingsFile, OtherVersionChangesNothingAndDamagedFileGivesDefaults) {
  DefaultDocPart doc;
  CfgDocPart& part = doc.part;
  g_comPort = 3;
  std::string good = SettingsFileBytes(part);
  std::string other = good;
  PutI32(other, 4, 38);
  WriteAll(Path("qev.cfg"), other);
  g_comPort = 9;
  EXPECT_EQ(ReadSettingsFile(Path("qev.cfg"), part), CfgReadResult::OtherVersion);
  EXPECT_EQ(g_comPort, 9);

  // Cut inside the fixed part, or a face-name count that does not fit: defaults, never a partial read.
  // So is a file that is not a settings file at all (every byte 0xFF).
  for (std::string bad : {good.substr(0, 700), good, std::string(good.size(), '\xFF')}) {
    if (bad.size() == good.size()) PutI32(bad, 1204 + 18, 5000);
    WriteAll(Path("qev.cfg"), bad);
    g_comPort = 9;
    g_textSigFigures = 7;
    EXPECT_EQ(ReadSettingsFile(Path("qev.cfg"), part), CfgReadResult::Damaged);
    EXPECT_EQ(g_comPort, 1);
    EXPECT_EQ(g_textSigFigures, 4);
  }

  // The document reports a damaged file and writes it anew.
  WriteAll(Path("qev.cfg"), good.substr(0, 100));
  { TestDoc doc; }
  bool reported = false;
  for (auto& b : host_->boxes) reported |= b.spec.text.find("damaged") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_EQ(ReadAll(Path("qev.cfg")).size(), 1822u);
}

// A settings file the program cannot use (of an older or a newer version, damaged) is never
// written over: the document says so, naming the file and why, keeps it aside under a name of its
// own (the stored macro text with it) and writes the defaults in its place. A second such file
// finds the first kept one's name taken.
TEST_F(SettingsFile, AFileOfAnotherVersionOrDamagedIsKeptAsideAndSaidSo) {
  DefaultDocPart doc;
  CfgDocPart& part = doc.part;
  g_macroText = std::string(72, 'm');
  const std::string good = SettingsFileBytes(part);
  ResetAllSettings();
  struct Case {
    std::int32_t version;  // 0: damaged (cut short)
    std::string why, aside;
  } cases[] = {
      {38, " cannot be used (it is of version 38; this program reads versions 39 to 41)", "qev (version 38).cfg"},
      {42, " cannot be used (it is of version 42; this program reads versions 39 to 41)", "qev (version 42).cfg"},
      {42, " cannot be used (it is of version 42; this program reads versions 39 to 41)", "qev (version 42) (2).cfg"},
      {0, " is damaged", "qev (damaged).cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aside);
    std::string bytes = good;
    if (c.version) PutI32(bytes, 4, c.version);
    else bytes.resize(700);
    WriteAll(Path("qev.cfg"), bytes);
    host_->boxes.clear();
    { TestDoc doc; }
    ASSERT_FALSE(host_->boxes.empty());
    EXPECT_EQ(host_->boxes[0].spec.text, "The settings file " + Path("qev.cfg") + c.why +
                                             ".\nThe default settings are used; it is kept as " +
                                             Path(c.aside.c_str()) + "; a new one is written.");
    EXPECT_EQ(ReadAll(Path(c.aside.c_str())), bytes);
    EXPECT_EQ(GetI32(ReadAll(Path("qev.cfg")), 4), 41);
  }
}

// A settings file with bytes after its last setting (78 bytes appended to a file of this
// version) is damaged: kept aside whole, said with what is wrong, and the defaults written anew.
// A settings file that is a link to a settings file elsewhere is read there and written there
// (the link stays); a link to a file that is no settings file is moved aside as the damaged file
// is, and the file it names is left as it was.
TEST_F(SettingsFile, AppendedBytesAreDamageAndALinkIsFollowedOnlyToASettingsFile) {
  DefaultDocPart doc;
  CfgDocPart& part = doc.part;
  g_textSigFigures = 7;
  const std::string good = SettingsFileBytes(part);
  ResetAllSettings();
  const std::string appended = good + std::string(78, 'x');
  WriteAll(Path("qev.cfg"), appended);
  host_->boxes.clear();
  { TestDoc doc; }
  ASSERT_FALSE(host_->boxes.empty());
  EXPECT_EQ(host_->boxes[0].spec.text, "The settings file " + Path("qev.cfg") +
                                           " is damaged (it holds 78 bytes after its last setting).\nThe default "
                                           "settings are used; it is kept as " +
                                           Path("qev (damaged).cfg") + "; a new one is written.");
  EXPECT_EQ(ReadAll(Path("qev (damaged).cfg")), appended);
  EXPECT_EQ(ReadAll(Path("qev.cfg")).size(), SettingsFileBytes(part).size());

  namespace fs = std::filesystem;
  fs::remove(Path("qev.cfg"));
  fs::create_directory(Path("shared"));
  WriteAll(Path("shared/qev.cfg"), good);
  fs::create_symlink("shared/qev.cfg", Path("qev.cfg"));
  ResetAllSettings();
  host_->boxes.clear();
  {
    TestDoc doc;
    EXPECT_EQ(g_textSigFigures, 7);
    g_textSigFigures = 9;
  }
  for (const auto& b : host_->boxes) EXPECT_EQ(b.spec.text, "Can not open com port.");  // no instrument here
  ASSERT_TRUE(fs::is_symlink(Path("qev.cfg")));
  EXPECT_EQ(fs::read_symlink(Path("qev.cfg")), "shared/qev.cfg");
  EXPECT_EQ(GetI32(ReadAll(Path("shared/qev.cfg")), 548), 9);  // written where the link points

  fs::remove(Path("qev.cfg"));
  const std::string users = "a user's notes, not settings\n";
  WriteAll(Path("notes.txt"), users);
  fs::create_symlink("notes.txt", Path("qev.cfg"));
  host_->boxes.clear();
  { TestDoc doc; }
  ASSERT_FALSE(host_->boxes.empty());
  EXPECT_EQ(host_->boxes[0].spec.text, "The settings file " + Path("qev.cfg") +
                                           " is damaged.\nThe default settings are used; it is kept as " +
                                           Path("qev (damaged) (2).cfg") + "; a new one is written.");
  EXPECT_TRUE(fs::is_symlink(Path("qev (damaged) (2).cfg")));
  EXPECT_FALSE(fs::is_symlink(Path("qev.cfg")));
  EXPECT_EQ(ReadAll(Path("notes.txt")), users);
}

// The settings file is read within the bound of its format: the largest file the program writes
// (every face name and text at its longest) reads back whole, a text longer than a text can be
// is cut on writing, and a file one byte larger than the largest, or far larger, is refused as
// damaged without being read (the document says why and writes the file anew).
TEST_F(SettingsFile, TheLargestFileReadsBackAndALargerOneIsRefusedUnread) {
  SimSettings sim;
  std::string mech(kCfgTextMaxChars, 'm');
  float simValue = 1, qcm = 8e6f;
  CfgDocPart part{&sim, &mech, &simValue, &qcm};
  for (auto& f : g_graphFonts) f.font.faceName = std::string(kCfgFaceNameMaxChars, 'F');
  g_lastDataDir = std::string(kCfgTextMaxChars, 'd');
  g_refElectrode = std::string(kCfgTextMaxChars, 'r');
  g_lastFirmwareFile = std::string(kCfgTextMaxChars, 'f');
  // One character more than a text keeps, the last one a character outside the 16-bit plane.
  g_macroText = std::string(kCfgTextMaxChars - 1, 'a') + "\xF0\x9F\x99\x82";
  g_comPort = 5;
  ASSERT_TRUE(WriteSettingsFile(Path("qev.cfg"), part));
  const std::string largest = ReadAll(Path("qev.cfg"));
  EXPECT_EQ(largest.size(), kCfgMaxBytes - 2);  // the cut keeps the character whole
  ResetAllSettings();
  ResetCfgDocPart(part);
  ASSERT_EQ(ReadSettingsFile(Path("qev.cfg"), part), CfgReadResult::Ok);
  EXPECT_EQ(g_comPort, 5);
  EXPECT_EQ(g_macroText, std::string(kCfgTextMaxChars - 1, 'a'));
  EXPECT_EQ(mech.size(), kCfgTextMaxChars);
  EXPECT_EQ(g_lastFirmwareFile.size(), kCfgTextMaxChars);
  EXPECT_EQ(g_graphFonts[0].font.faceName, std::string(kCfgFaceNameMaxChars, 'F'));

  // A file one byte larger than the largest, or far larger, is refused, with its size said.
  for (std::uint64_t size : {std::uint64_t{kCfgMaxBytes} + 1, std::uint64_t{200} << 20}) {
    SCOPED_TRACE(size);
    WriteAll(Path("qev.cfg"), largest);
    ASSERT_EQ(truncate(Path("qev.cfg").c_str(), static_cast<off_t>(size)), 0);
    g_comPort = 9;
    std::string why;
    EXPECT_EQ(ReadSettingsFile(Path("qev.cfg"), part, &why), CfgReadResult::Damaged);
    EXPECT_EQ(g_comPort, 1);
    EXPECT_EQ(why, "it holds " + std::to_string(size) + " bytes, more than the " + std::to_string(kCfgMaxBytes) +
                       " it can hold");
  }
  host_->boxes.clear();
  { TestDoc doc; }
  bool said = false;
  for (auto& b : host_->boxes)
    said |= b.spec.text == "The settings file " + Path("qev.cfg") +
                               " is damaged (it holds 209715200 bytes, more than the " + std::to_string(kCfgMaxBytes) +
                               " it can hold).\nThe default settings are used; it is kept as " +
                               Path("qev (damaged).cfg") + "; a new one is written.";
  EXPECT_TRUE(said);
  EXPECT_LT(ReadAll(Path("qev.cfg")).size(), 4096u);
}
