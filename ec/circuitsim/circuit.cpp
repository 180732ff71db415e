// Element types and the conversion of the older element record.
#include "circuitsim/circuit.h"

#include <cstring>

namespace circuit {
namespace {

constexpr float k1e12 = 1e12f;  // held as 999999995904

// type, request, name, letters, count, values at placing, fixed at placing, free, limits.
constexpr ElementTypeInfo kTypes[kTypeCount] = {
    {kResistor, kReqPlaceResistor, "R", "", 1, {1.0f, 0, 0}, {0, 0, 0}, 1, {0.001f, 0, 0}, {k1e12, 0, 0}},
    {kCapacitor, kReqPlaceCapacitor, "C", "", 1, {1e-6f, 0, 0}, {0, 0, 0}, 1, {1e-12f, 0, 0}, {1.0f, 0, 0}},
    {kInductor, kReqPlaceInductor, "L", "", 1, {0.001f, 0, 0}, {0, 0, 0}, 1, {1e-12f, 0, 0}, {1.0f, 0, 0}},
    {kWarburg, kReqPlaceWarburg, "W", "W", 1, {0.0001f, 0, 0}, {0, 0, 0}, 1, {1e-12f, 0, 0}, {k1e12, 0, 0}},
    {kConstantPhase, kReqPlaceCpe, "Q", "Q", 2, {0.0001f, 0.5f, 0}, {0, 1, 0}, 1, {1e-12f, 0.0001f, 0},
     {k1e12, 0.9999f, 0}},
    {kColeCole, kReqPlaceColeCole, "CC", "C C", 3, {1000.0f, 0.5f, 0.5f}, {0, 1, 0}, 2, {0.001f, 0.0001f, 0.0001f},
     {k1e12, 0.9999f, 9.9999f}},
    {kColeDavidson, kReqPlaceColeDavidson, "CD", "C D", 3, {1000.0f, 0.5f, 0.5f}, {0, 1, 0}, 2,
     {0.001f, 0.0001f, 0.0001f}, {k1e12, 0.9999f, 9.9999f}},
    {kOpenFiniteDiffusion, kReqPlaceOpenFiniteDiffusion, "OFD", "OFD", 2, {0.0001f, 0.5f, 0}, {0, 0, 0}, 2,
     {1e-12f, 1e-6f, 0}, {k1e12, 1000.0f, 0}},
    {kFiniteDiffusion, kReqPlaceFiniteDiffusion, "FD", "F D", 2, {0.0001f, 0.5f, 0}, {0, 0, 0}, 2, {1e-12f, 1e-6f, 0},
     {k1e12, 1000.0f, 0}},
    {kGerischer, kReqPlaceGerischer, "GI", "G I", 2, {0.0001f, 0.5f, 0}, {0, 0, 0}, 2, {1e-12f, 1e-12f, 0},
     {k1e12, k1e12, 0}},
};

}  // namespace

// Row i of kTypes describes type i + 1, so the rows must stay in the order of the type codes: type
// 5 reads kTypes[4], while 0, negative codes and 11 give nullptr.
const ElementTypeInfo* TypeInfo(int type) {
  return type >= 1 && type <= kTypeCount ? &kTypes[type - 1] : nullptr;
}

int TypeOfRequest(int request) {
  // The type codes start at 1, which leaves 0 free to mean that no row matched. Request 10 stops
  // at the fifth row and gives 5; kReqFit (15) runs through the table and gives 0.
  for (const ElementTypeInfo& t : kTypes)
    if (t.request == request) return t.type;
  return 0;
}

bool IsPlacingRequest(int request) { return TypeOfRequest(request) != 0; }

}  // namespace circuit

CircuitElement ConvertOldElement(const OldCircuitElement& old) {
  // Zeroing first matters because the old record has no source for values 2-4 or for limits 1-4,
  // which stay 0.
  CircuitElement e{};
  std::memcpy(e.name, old.name, 10);
  // A mark other than 'T' stays as the eleventh character of the name.
  e.name[10] = old.fixedMark;  // the 'T' rule below clears it
  e.type = old.type;
  e.x = old.x;
  e.y = old.y;
  e.value[0] = old.value;
  e.value[1] = old.value2;
  e.zRe = old.zRe;
  e.zIm = old.zIm;
  e.lower[0] = old.lower;
  e.upper[0] = old.upper;
  e.leftCount = old.leftCount;
  e.rightCount = old.rightCount;
  // Both layouts hold 20 entries, so the unused slot 0 is copied too and entries keep their index.
  std::memcpy(e.left, old.left, sizeof e.left);
  std::memcpy(e.right, old.right, sizeof e.right);
  e.paramCount = old.type == circuit::kConstantPhase ? 2 : 1;
  e.freeCount = 1;
  e.fixed[0] = 0;
  for (int k = 1; k < 5; ++k) e.fixed[k] = 1;
  // This has to follow the defaults above, since it overrides two of them: a marked resistor ends
  // with one parameter and none free.
  if (e.name[10] == 'T') {
    e.name[10] = 0;
    e.fixed[0] = 1;
    e.freeCount = 0;
  }
  // Ends the name even when all eleven characters before it are in use.
  e.name[11] = 0;
  return e;
}
