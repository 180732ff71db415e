// The document's side of the circuit engine: the data set's circuit copy.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ecdoc.h"
#include "app/test_doc_fixture.h"
#include "circuit_fixture.h"
#include "support/own_run_control.h"

using namespace circuit_test;

namespace {

class CircuitDocTest : public DocFolder {};

// A simulated impedance data set of n points with the engine's circuit copied in.
void MakeSimulated(CEcDoc& doc, int n) {
  doc.m_params.m_technique = 14;
  doc.m_params.m_sourceSimulation = 1;
  doc.m_pointCount = n;
  doc.m_firstIndex = 0;
  doc.m_lastIndex = n;
  for (int i = 0; i < n; ++i) {
    doc.m_workX[i] = 1000.0f / static_cast<float>(i + 1);
    doc.m_workY[i] = 100.0f;
    doc.m_workY[n + i] = -1.0f;
  }
  doc.CopyParamsToData();
  doc.StoreCircuitCopy();
}

}  // namespace

TEST_F(CircuitDocTest, DataSetKeepsEveryConnectionOfTheCircuit) {
  TestDoc doc;
  CImpSimEngine& e = doc.ImpSimEngine();
  // One resistor with six elements at its right terminal: more connections than the first
  // 216 bytes of a record hold.
  const int hub = e.PlaceElement(kResistor, 1000, 5000);
  ASSERT_TRUE(e.Connect(1, -hub));
  for (int i = 0; i < 6; ++i) {
    const int k = e.PlaceElement(kCapacitor, 4000, 1500 + 1200 * i);
    ASSERT_TRUE(e.Connect(hub, -k));
    ASSERT_TRUE(e.Connect(k, -2));
  }
  e.Element(hub).value[0] = 68;
  ASSERT_EQ(e.ListCount(hub), 6);
  MakeSimulated(doc, 20);
  doc.m_saveMode = 2;
  doc.m_savePath = Path("sim.bin");
  ASSERT_TRUE(doc.SaveData());

  TestDoc other;
  ASSERT_TRUE(other.OnOpenDocument(Path("sim.bin"))) << host_->LastBoxText();
  const CImpSimEngine& f = other.ImpSimEngine();
  EXPECT_EQ(f.LastElement(), 9);
  EXPECT_EQ(f.LinkCount(), 13);
  ASSERT_EQ(f.ListCount(hub), 6);
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(f.List(hub)[j], -(hub + j));
  EXPECT_FLOAT_EQ(f.Element(hub).value[0], 68);
  EXPECT_TRUE(f.IsValidCircuit());
  // The loaded circuit is the one undo history state.
  EXPECT_TRUE(f.NewestSnapshotHasContent());
  // Nothing was left in the program folder.
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find("EcTemp"), std::string::npos) << entry.path();
}

TEST_F(CircuitDocTest, DamagedCopyLeavesTheEngineAlone) {
  TestDoc doc;
  CImpSimEngine& e = doc.ImpSimEngine();
  const int r = e.PlaceElement(kResistor, 1000, 5000);
  e.Connect(1, -r);
  e.Connect(r, -2);
  doc.StoreCircuitCopy();
  // A reference beyond the element count: not taken.
  std::int32_t bad = 12;
  std::memcpy(&doc.m_circuitElements[r][112 + 4], &bad, 4);
  CImpSimEngine& kept = doc.ImpSimEngine();
  kept.Element(r).value[0] = 5;
  doc.LoadCircuitCopy();
  EXPECT_FLOAT_EQ(kept.Element(r).value[0], 5);
  EXPECT_EQ(kept.LinkCount(), 2);
}
