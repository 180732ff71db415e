// The circuit model: elements, links, connection lists, undo and redo, circuit files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "circuit_fixture.h"
#include "platform/headless/headless_host.h"

using namespace circuit_test;

namespace {

// Drives the circuit engine through its public calls and checks both views of a connection, the
// link table and the two terminals' lists, after each kind of edit. Elements 1 and 2 are the
// circuit's own terminals, so placed elements count from 3; in a link, -k is the left side of
// element k and k its right. Undo snapshots and circuit files must bring back elements, links and
// lists together. File tests write into a folder of their own, and the headless host records
// message boxes and beeps for the tests to read.
struct ModelFixture : ::testing::Test {
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time, or in turn, out of
    // each other's files.
    dir = std::filesystem::temp_directory_path() /
          ("qev_circuit_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    // The error code overload keeps a failed removal from throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string Path(const char* name) const { return (dir / name).string(); }
  std::vector<unsigned char> Bytes(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators take raw bytes without skipping whitespace; a file that can't be
    // opened gives an empty vector.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void Write(const std::string& path, const std::vector<unsigned char>& bytes) const {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be loaded right after.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  // List entries count from 1: with a count of 2 the range covers slots 1 and 2, and slot 0 is
  // left out.
  std::vector<int> List(int ref) const { return {e.List(ref) + 1, e.List(ref) + 1 + e.ListCount(ref)}; }

  std::filesystem::path dir;
  // Declared before the engine, so the host is in place when the engine is constructed and
  // outlives it.
  platform::ScopedHeadlessHost host;
  CImpSimEngine e;
};

// One resistor between the terminals.
int OneResistor(CImpSimEngine& e) {
  // Leaves three undo snapshots behind, one for the placing and one for each link, which the undo
  // test counts on.
  const int r = e.PlaceElement(kResistor, 4000, 5000);
  e.Connect(1, -r);
  e.Connect(r, -2);
  return r;
}

}  // namespace

TEST_F(ModelFixture, PlacedElementsTakeTheirTypesValues) {
  struct Row {
    int type;
    const char* name;
    int count, freeCount;
    float v0, v1, v2;
    int fixed1;
  };
  // freeCount covers only the parameters within count: Q has two with the exponent fixed, so one
  // is free. W also has fixed[1] set, but that slot lies beyond its single parameter and takes
  // nothing from its free count of 1.
  const Row rows[] = {{kResistor, "R", 1, 1, 1.0f, 0.5f, 0, 0},         {kCapacitor, "C", 1, 1, 1e-6f, 0.5f, 0, 0},
                      {kInductor, "L", 1, 1, 0.001f, 0.5f, 0, 0},       {kWarburg, "W", 1, 1, 0.0001f, 0.5f, 0, 1},
                      {kConstantPhase, "Q", 2, 1, 0.0001f, 0.5f, 0, 1}, {kColeCole, "CC", 3, 2, 1000, 0.5f, 0.5f, 1},
                      {kColeDavidson, "CD", 3, 2, 1000, 0.5f, 0.5f, 1}, {kOpenFiniteDiffusion, "OFD", 2, 2, 0.0001f, 0.5f, 0, 0},
                      {kFiniteDiffusion, "FD", 2, 2, 0.0001f, 0.5f, 0, 0}, {kGerischer, "GI", 2, 2, 0.0001f, 0.5f, 0, 0}};
  for (const Row& row : rows) {
    const int k = e.PlaceElement(row.type, 1000, 1000);
    ASSERT_GT(k, 2);
    const CircuitElement& el = e.Element(k);
    EXPECT_STREQ(el.name, row.name);
    EXPECT_EQ(el.paramCount, row.count) << row.name;
    EXPECT_EQ(el.freeCount, row.freeCount) << row.name;
    EXPECT_FLOAT_EQ(el.value[0], row.v0) << row.name;
    EXPECT_FLOAT_EQ(el.value[1], row.v1) << row.name;
    EXPECT_FLOAT_EQ(el.value[2], row.v2) << row.name;
    EXPECT_EQ(el.fixed[1], row.fixed1) << row.name;
    // Deleting after each row keeps the circuit at one placed element, so the ten types never near
    // the limit of 17.
    e.DeleteElement(k);
  }
}

TEST_F(ModelFixture, SeventeenElementsAtMost) {
  for (int i = 0; i < 17; ++i) ASSERT_NE(e.PlaceElement(kResistor, 500 * i, 1000), 0);
  // 17 placed elements and the two terminals make 19, and the refused one must not move this
  // number.
  EXPECT_EQ(e.LastElement(), 19);
  EXPECT_EQ(e.PlaceElement(kResistor, 1000, 3000), 0);
  EXPECT_EQ(e.LastElement(), 19);
  ASSERT_EQ(host->boxes.size(), 1u);
  EXPECT_EQ(host->boxes[0].spec.text, "Number of elements can't exceed 17.");
  EXPECT_EQ(host->boxes[0].spec.caption, "Inform");
}

TEST_F(ModelFixture, LinksMirrorInBothTerminalsAndRefusalsLeaveTheCircuit) {
  const int a = e.PlaceElement(kResistor, 2000, 5000), b = e.PlaceElement(kCapacitor, 5000, 5000);
  ASSERT_TRUE(e.Connect(a, -b));
  EXPECT_EQ(List(a), std::vector<int>{-b});
  EXPECT_EQ(List(-b), std::vector<int>{a});
  // Both orders of an existing link are repeats. The other rows cover a link straight between the
  // terminals, the sides of 1 and 2 that take no links, a side joined to itself, and element 7,
  // which doesn't exist while only 3 and 4 are placed.
  struct Refusal {
    int from, to;
    const char* message;
  } refusals[] = {
      {a, -b, "Repeat link!"},      {-b, a, "Repeat link!"},  {1, -2, "Can not Allow!"}, {1, a, "Can not Allow!"},
      {-2, -a, "Can not Allow!"},   {-1, -a, "Can not Allow!"}, {2, a, "Can not Allow!"}, {a, a, "Can not Allow!"},
      {a, 7, "Can not Allow!"},
  };
  for (const Refusal& r : refusals) {
    // Cleared each time so that the message of the refusal before can't pass for this one.
    e.m_lastMessage.clear();
    EXPECT_FALSE(e.Connect(r.from, r.to));
    EXPECT_EQ(e.m_lastMessage, r.message) << r.from << " " << r.to;
    EXPECT_EQ(e.LinkCount(), 1);
  }
  // A terminal joined to a's node already: a second way to the same terminal is a repeat.
  const int c = e.PlaceElement(kResistor, 5000, 7000);
  ASSERT_TRUE(e.Connect(-b, -c));
  EXPECT_FALSE(e.Connect(a, -c));
  EXPECT_EQ(e.m_lastMessage, "Repeat link!");
}

TEST_F(ModelFixture, TerminalListsAndLinkCountAreBounded) {
  // Nineteen connections fill one terminal: the twentieth is refused with a message.
  const int hub = e.PlaceElement(kResistor, 1000, 5000);
  // Each new element gives the hub two connections, one per side: nine elements make 18, and the
  // tenth adds only its left side to reach 19.
  for (int i = 0; i < 16 && e.ListCount(hub) < 19; ++i) {
    const int k = e.PlaceElement(kResistor, 3000, 500 + 500 * i);
    ASSERT_TRUE(e.Connect(hub, -k));
    if (e.ListCount(hub) < 19) {
      ASSERT_TRUE(e.Connect(hub, k));
    }
  }
  EXPECT_EQ(e.ListCount(hub), 19);
  const int links = e.LinkCount();
  EXPECT_FALSE(e.Connect(hub, -2));
  EXPECT_EQ(e.m_lastMessage, "Too many connections at one terminal!");
  EXPECT_EQ(e.LinkCount(), links);
  // The full side is found before anything is written, so the other end must not list a link that
  // was refused.
  EXPECT_EQ(e.ListCount(-2), 0);

  // Forty links at most: a chain through every terminal, then links across it.
  CImpSimEngine f;
  std::vector<int> t;
  for (int i = 0; i < 17; ++i) {
    const int k = f.PlaceElement(kResistor, 500 * i, 2000);
    t.push_back(-k);
    t.push_back(k);
  }
  // 17 elements have 34 sides, so the chain takes 33 links and leaves room for seven.
  for (size_t i = 0; i + 1 < t.size(); ++i) ASSERT_TRUE(f.Connect(t[i], t[i + 1]));
  // Steps of three give ends without a common neighbour; t[i] and t[i + 2] share t[i + 1] and
  // would be refused as a repeat.
  for (size_t i = 0; i + 3 < t.size() && f.LinkCount() < 40; ++i) f.Connect(t[i], t[i + 3]);
  ASSERT_EQ(f.LinkCount(), 40);
  // These two sides have no direct link and no common neighbour, so the limit of forty is what
  // refuses them.
  EXPECT_FALSE(f.Connect(t[0], t[5]));
  EXPECT_EQ(f.m_lastMessage, "The on-line is too many!");
  EXPECT_EQ(f.LinkCount(), 40);
}

TEST_F(ModelFixture, DeletingAnElementRenumbersTheRest) {
  const int r1 = e.PlaceElement(kResistor, 1000, 5000);
  const int c = e.PlaceElement(kCapacitor, 3000, 5000);
  const int r2 = e.PlaceElement(kResistor, 5000, 5000);
  e.Element(r2).value[0] = 220;
  e.Connect(1, -r1);
  e.Connect(r1, -c);
  e.Connect(c, -r2);
  e.Connect(r2, -2);
  e.Connect(r1, -r2);
  ASSERT_EQ(e.LinkCount(), 5);
  // Takes the two links that touch the capacitor with it, so five become three, and r2 moves from
  // number 5 to 4.
  e.DeleteElement(c);
  EXPECT_EQ(e.LastElement(), 4);
  EXPECT_EQ(e.LinkCount(), 3);
  EXPECT_EQ(e.Element(4).type, kResistor);
  EXPECT_FLOAT_EQ(e.Element(4).value[0], 220);
  // Before the deletion this list held -4 for the capacitor and -5 for r2; the first entry goes
  // and the second is renumbered to -4.
  EXPECT_EQ(List(r1), std::vector<int>{-4});
  EXPECT_EQ(List(-4), std::vector<int>{r1});
  EXPECT_EQ(List(-2), std::vector<int>{4});
  for (int l = 1; l <= e.LinkCount(); ++l)
    for (int end : {e.Link(l).from, e.Link(l).to}) EXPECT_LE(std::abs(end), 4);
  // The slot freed at the end is cleared, not left as a copy of the element that moved down.
  EXPECT_EQ(e.Element(5).type, 0);
}

TEST_F(ModelFixture, UndoAndRedoWalkTheSnapshots) {
  EXPECT_FALSE(e.NewestSnapshotHasContent());
  e.UndoRedo(true);  // nothing to undo in an empty circuit
  EXPECT_EQ(e.LastElement(), 2);
  const size_t beeps = host->beeps.size();
  EXPECT_GT(beeps, 0u);

  const int r = OneResistor(e);  // place, then two links: three snapshots
  ASSERT_EQ(e.LinkCount(), 2);
  e.UndoRedo(true);
  EXPECT_EQ(e.LinkCount(), 1);
  e.UndoRedo(true);
  EXPECT_EQ(e.LinkCount(), 0);
  EXPECT_EQ(e.LastElement(), 3);
  e.UndoRedo(true);
  EXPECT_EQ(e.LastElement(), 2);
  const size_t before = host->beeps.size();
  e.UndoRedo(true);
  EXPECT_GT(host->beeps.size(), before);
  EXPECT_EQ(e.LastElement(), 2);
  // Three redos match the three undos that had an effect; the fourth undo only beeped and must not
  // have moved the position.
  for (int i = 0; i < 3; ++i) e.UndoRedo(false);
  EXPECT_EQ(e.LastElement(), 3);
  EXPECT_EQ(e.LinkCount(), 2);
  // The lists come back with the snapshot too, not just the links.
  EXPECT_EQ(List(r), std::vector<int>{-2});
  EXPECT_TRUE(e.IsValidCircuit());
  e.UndoRedo(false);  // at the newest: only a beep
  EXPECT_EQ(e.UndoPosition(), 0);
}

TEST_F(ModelFixture, FiftyUndoStepsAndTheExponentRule) {
  const int q = e.PlaceElement(kConstantPhase, 1000, 5000);
  for (int i = 0; i < 55; ++i) {
    e.Element(q).value[0] = static_cast<float>(i);
    e.PushUndo();
  }
  int steps = 0;
  // The bound of 60 ends the loop even if the position never reaches 50.
  while (e.UndoPosition() < 50 && steps < 60) {
    e.UndoRedo(true);
    ++steps;
  }
  EXPECT_EQ(steps, 50);
  // The newest snapshot holds 54, and fifty steps back from it is 54 - 50 = 4; the older ones have
  // dropped out.
  EXPECT_FLOAT_EQ(e.Element(q).value[0], 4.0f);  // the oldest state kept
  e.UndoRedo(true);
  EXPECT_EQ(e.UndoPosition(), 50);

  // A constant phase element stored with exponent 0 comes back with 0.5.
  CImpSimEngine f;
  const int k = f.PlaceElement(kConstantPhase, 1000, 5000);
  f.Element(k).value[1] = 0;
  f.PushUndo();
  // The second snapshot is needed because undo steps back from the newest one to the one before,
  // which holds the exponent 0.
  f.Element(k).value[1] = 0.8f;
  f.PushUndo();
  f.UndoRedo(true);
  EXPECT_FLOAT_EQ(f.Element(k).value[1], 0.5f);
}

TEST_F(ModelFixture, CircuitFileRoundTripAndSize) {
  const int r = OneResistor(e);
  e.Element(r).value[0] = 330;
  std::snprintf(e.Element(r).name, 12, "Rs");
  e.m_filePath = Path("one.imp");
  ASSERT_TRUE(e.SaveImpFile());
  const std::vector<unsigned char> bytes = Bytes(e.m_filePath);
  // 11 signature bytes, 4 for the link count, 360 for this circuit's links, 4 for the layout word
  // and three elements of 276 bytes: 379 + 828 = 1207.
  ASSERT_EQ(bytes.size(), 1207u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 11), "QEV_imp_sim");
  std::int32_t word;
  std::memcpy(&word, &bytes[11 + 4 + 360], 4);
  // The word is 1000 times the layout plus the number of the last element: layout 1 and elements 1
  // to 3.
  EXPECT_EQ(word, 1003);

  CImpSimEngine f;
  f.m_filePath = e.m_filePath;
  ASSERT_TRUE(f.LoadImpFile());
  EXPECT_EQ(f.LastElement(), 3);
  EXPECT_EQ(f.LinkCount(), 2);
  EXPECT_STREQ(f.Element(3).name, "Rs");
  EXPECT_FLOAT_EQ(f.Element(3).value[0], 330);
  // A free parameter gets its type's limits.
  EXPECT_FLOAT_EQ(f.Element(3).lower[0], 0.001f);
  EXPECT_TRUE(f.IsValidCircuit());
}

TEST_F(ModelFixture, OlderLayoutReadsWithItsFixedMark) {
  // Layout 0: one resistor named R1 with 'T' at character 10.
  std::vector<unsigned char> file(11 + 4 + 4 + 3 * 216);
  std::memcpy(file.data(), "QEV_imp_sim", 11);
  const std::int32_t L = 0, word = 3;
  std::memcpy(&file[11], &L, 4);
  std::memcpy(&file[15], &word, 4);
  OldCircuitElement old{};
  std::memcpy(old.name, "R1", 2);
  old.fixedMark = 'T';
  old.type = kResistor;
  old.x = 4000, old.y = 5000, old.value = 56;
  std::memcpy(&file[19 + 2 * 216], &old, 216);
  Write(Path("old.imp"), file);
  e.m_filePath = Path("old.imp");
  ASSERT_TRUE(e.LoadImpFile());
  const CircuitElement& r = e.Element(3);
  EXPECT_STREQ(r.name, "R1");
  EXPECT_EQ(r.fixed[0], 1);
  EXPECT_EQ(r.freeCount, 0);
  EXPECT_FLOAT_EQ(r.value[0], 56);
  // A fixed parameter has both limits at its own value, unlike a free one, which gets its type's
  // range.
  EXPECT_FLOAT_EQ(r.lower[0], 56);
  EXPECT_FLOAT_EQ(r.upper[0], 56);
  EXPECT_EQ(r.paramCount, 1);
}

TEST_F(ModelFixture, DamagedCircuitFilesLeaveTheCircuitAsItWas) {
  OneResistor(e);
  e.m_filePath = Path("good.imp");
  ASSERT_TRUE(e.SaveImpFile());
  const std::vector<unsigned char> good = Bytes(e.m_filePath);
  // Works on a copy of the good file, so each case differs from it in one place only.
  auto patched = [&](size_t at, std::int32_t v) {
    std::vector<unsigned char> b = good;
    std::memcpy(&b[at], &v, 4);
    return b;
  };
  // The third element starts at 375 + 4 + 2 * 276 = 931; within it the type is at 12, a list count
  // at 108 and that list from 112, where the added 4 skips the unused slot 0.
  const std::vector<unsigned char> cases[] = {
      {},                                       // empty
      std::vector<unsigned char>(good.begin(), good.begin() + 10),
      [&] { auto b = good; b[3] = 'X'; return b; }(),
      patched(11, 41),                          // too many links
      patched(11, -1),
      patched(375, 1020),                       // N = 20
      patched(375, 1001),                       // N = 1
      patched(375, 2003),                       // layout 2
      std::vector<unsigned char>(good.begin(), good.end() - 1),  // one byte short
      patched(375 + 4 + 2 * 276 + 108, 25),    // a list count beyond 19
      patched(375 + 4 + 2 * 276 + 112 + 4, 30), // a reference beyond N
      patched(375 + 4 + 2 * 276 + 12, 42),      // no element type
  };
  CImpSimEngine f;
  const int r = f.PlaceElement(kCapacitor, 2000, 2000);
  f.m_filePath = "kept";
  int i = 0;
  for (const auto& bytes : cases) {
    // The number goes up here, so a failure reported as 1 belongs to bad0.imp.
    const std::string path = Path(("bad" + std::to_string(i++) + ".imp").c_str());
    Write(path, bytes);
    f.m_filePath = path;
    host->boxes.clear();
    EXPECT_FALSE(f.LoadImpFile()) << i;
    ASSERT_EQ(host->boxes.size(), 1u) << i;
    EXPECT_EQ(host->boxes[0].spec.text, "It is not ImpSim file!") << i;
    EXPECT_EQ(host->boxes[0].spec.caption, "ERROR");
    // The engine already holds a capacitor, which shows that a refused file is checked before any
    // of the circuit is replaced.
    EXPECT_EQ(f.LastElement(), r) << i;
    EXPECT_EQ(f.Element(r).type, kCapacitor) << i;
    EXPECT_EQ(f.LinkCount(), 0) << i;
  }
  host->boxes.clear();
  f.m_filePath = Path("missing.imp");
  EXPECT_FALSE(f.LoadImpFile());
  EXPECT_EQ(host->LastBoxText(), "This file is not exist!");

  // A file that cannot be written: nothing written, a message, the old file untouched.
  e.m_filePath = (dir / "no-such-folder" / "x.imp").string();
  host->boxes.clear();
  EXPECT_FALSE(e.SaveImpFile());
  EXPECT_EQ(host->LastBoxText(), "Can not open file for write.");
}

TEST_F(ModelFixture, TextsOfValues) {
  struct Row {
    float v;
    const char* text;
  } rows[] = {{1e25f, "Great"}, {0, "0"}, {1e-25f, "0"}, {12345.6f, "1.235e4"}, {2e-5f, "2e-5"}, {-1.5f, "-1.5"}, {1000, "1000"}};
  for (const Row& r : rows) {
    // The two calls work as a pair: the first gives the number's text, the second shortens it in
    // place, and the table holds the result of both, such as four significant digits for 12345.6.
    std::string t = CImpSimEngine::FormatValue(r.v);
    CImpSimEngine::CompactNumber(t);
    EXPECT_EQ(t, r.text) << r.v;
  }
  std::string empty, one = "7";
  // The return value is the length of the shortened text plus one, so an empty text gives 1.
  EXPECT_EQ(CImpSimEngine::CompactNumber(empty), 1);
  EXPECT_EQ(CImpSimEngine::CompactNumber(one), 2);
  EXPECT_EQ(CImpSimEngine::FormatInteger(90001), "Great");
  EXPECT_EQ(CImpSimEngine::FormatInteger(-90000), "-90000");
}
