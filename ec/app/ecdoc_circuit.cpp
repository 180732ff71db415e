// The document side of the equivalent-circuit editor: the data set's circuit copy.
#include <cstring>

#include "app/ecdoc.h"
#include "circuitsim/impsim.h"

using namespace circuit;

static_assert(sizeof(CircuitRecord) == sizeof(CircuitLink), "the copy's link records are the engine's");

void CEcDoc::LoadCircuitCopy() {
  CImpSimEngine& e = *m_impSimEngine;
  CircuitElement el[kElementSlots];
  CircuitLink links[kLinkSlots];
  for (int k = 0; k < kElementSlots; ++k) std::memcpy(&el[k], m_circuitElements[k], sizeof(CircuitElement));
  for (int l = 0; l < kLinkSlots; ++l) std::memcpy(&links[l], &m_circuitCopy.records[l], sizeof(CircuitLink));
  // A copy that does not hold together leaves the engine's circuit as it was.
  if (!e.TakeCircuit(m_circuitCopy.elementCount, m_circuitCopy.nodeCount, el, links)) return;
  e.ClearUndoHistory();
  e.PushUndo();
}

void CEcDoc::StoreCircuitCopy() {
  const CImpSimEngine& e = *m_impSimEngine;
  m_circuitCopy.elementCount = e.LastElement();
  m_circuitCopy.nodeCount = e.LinkCount();
  for (int k = 1; k < kElementSlots; ++k) std::memcpy(m_circuitElements[k], &e.Element(k), sizeof(CircuitElement));
  for (int l = 0; l < kLinkSlots; ++l) std::memcpy(static_cast<void*>(&m_circuitCopy.records[l]), &e.Link(l), sizeof(CircuitLink));
}
