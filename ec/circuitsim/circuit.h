// Records of an equivalent circuit: elements with their terminals' connection
// lists, links (wires) between terminals, the element record of the older
// circuit files, and the table of element types with their parameters,
// values at placing and fitting limits.
//
// The records are the same in memory, in circuit files (*.imp) and in the
// data set's circuit copy: little-endian, fixed size, no padding beyond the
// fields listed.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "circuit records are stored little-endian");

namespace circuit {

constexpr int kElementSlots = 21;       // element numbers 0-20 (0 unused)
constexpr int kLastElement = 19;        // highest element number: 17 elements besides the terminals
constexpr int kLinkSlots = 41;          // link numbers 0-40 (0 unused)
constexpr int kMaxLinks = 40;
constexpr int kMaxConnections = 19;     // entries 1..19 of a terminal's list
constexpr int kMaxRoutePoints = 19;     // route points 1..19 of a link
constexpr int kUndoSlots = 51;          // 50 undo steps
constexpr int kCurveHalf = 2600;        // measured/simulated half of the engine's curves
constexpr int kMaxWorkPoints = 2599;    // frequency points a fit can hold
constexpr int kLeftTerminalType = 90;   // element 1
constexpr int kRightTerminalType = 89;  // element 2
constexpr int kLeftTerminalX = 300, kRightTerminalX = 9600, kTerminalY = 5000;

// Circuit sentinels.
constexpr float kOpen = 1e20f;          // an open impedance component
constexpr double kOpenNetwork = 1e37;   // terminals not connected
constexpr float kImpossibleError = 1e30f;

enum ElementType : std::int32_t {
  kResistor = 1,
  kCapacitor = 2,
  kInductor = 3,
  kWarburg = 4,
  kConstantPhase = 5,
  kColeCole = 6,
  kColeDavidson = 7,
  kOpenFiniteDiffusion = 8,
  kFiniteDiffusion = 9,
  kGerischer = 10,
};
constexpr int kTypeCount = 10;

// Request codes of the editor (stored in the engine by the document's commands).
enum CircuitRequest : std::int32_t {
  kReqNone = 0,
  kReqUndo = 1,
  kReqRedo = 2,
  kReqRank = 3,
  kReqMove = 4,
  kReqCut = 5,
  // Placing tools.
  kReqPlaceResistor = 6,
  kReqPlaceCapacitor = 7,
  kReqPlaceInductor = 8,
  kReqPlaceWarburg = 9,
  kReqPlaceCpe = 10,
  kReqReadFile = 11,
  kReqSaveFile = 12,
  kReqSimulate = 14,
  kReqFit = 15,
  kReqStopFit = 16,
  kReqClear = 17,
  // Rank with a mode: the drop list's Mode1 ... Mode4 store modes 4, 2, 3, 1.
  kReqRankMode4 = 21,
  kReqRankMode2 = 22,
  kReqRankMode3 = 23,
  kReqRankMode1 = 24,
  // Move the whole circuit by one step.
  kReqMoveRight = 26,
  kReqMoveLeft = 27,
  kReqMoveUp = 28,
  kReqMoveDown = 29,
  // Placing tools of the further elements.
  kReqPlaceColeCole = 31,
  kReqPlaceColeDavidson = 32,
  kReqPlaceOpenFiniteDiffusion = 33,
  kReqPlaceFiniteDiffusion = 34,
  kReqPlaceGerischer = 35,
};

// One element type: what placing gives the record, what fitting allows.
struct ElementTypeInfo {
  std::int32_t type;
  std::int32_t request;        // placing tool
  const char* name;            // name given at placing
  const char* letters;         // text inside the symbol's box (empty: drawn symbol)
  std::int32_t paramCount;
  float placing[3];            // values at placing
  std::uint8_t fixedAtPlacing[3];
  std::int32_t freeAtPlacing;
  float lower[3], upper[3];    // fitting limits of the type
};

// The element number of a terminal reference (|ref|, safe for every int).
constexpr int ElementOf(int ref) { return ref >= 0 ? ref : ref < -2147483647 ? 2147483647 : -ref; }
// Positions and route points of records from outside stay within this many units of the
// drawing, so no sum of them overflows.
constexpr int kMaxCoordinate = 1000000;

// The type's row, or nullptr for a code that is no element type.
const ElementTypeInfo* TypeInfo(int type);
// The element type a placing tool request places, or 0.
int TypeOfRequest(int request);
bool IsPlacingRequest(int request);

}  // namespace circuit

// One element record (276 bytes). Terminal references: +k names the right
// terminal of element k, -k its left terminal. Both connection lists count
// from 1: entries 1..count are used, slot 0 is not.
struct CircuitElement {
  char name[12];
  std::int32_t type;
  std::int32_t x, y;          // left end, axis height (logical units, y upwards)
  std::int32_t paramCount;
  float value[5];
  std::int32_t freeCount;     // parameters not fixed
  std::uint8_t fixed[5];
  std::uint8_t pad[3];
  float lower[5], upper[5];
  float zRe, zIm;             // impedance at the frequency in work
  std::int32_t leftCount;
  std::int32_t left[20];
  std::int32_t rightCount;
  std::int32_t right[20];
};
static_assert(sizeof(CircuitElement) == 276);
static_assert(offsetof(CircuitElement, freeCount) == 48 && offsetof(CircuitElement, lower) == 60 &&
              offsetof(CircuitElement, zRe) == 100 && offsetof(CircuitElement, leftCount) == 108 &&
              offsetof(CircuitElement, rightCount) == 192);

// One link (wire) between two terminals (180 bytes): point 0 is the from-end's
// terminal, points 1..count the route, point 20 the to-end's terminal.
struct CircuitLink {
  std::int32_t from, to;
  std::int32_t count;
  std::int32_t pt[21][2];
};
static_assert(sizeof(CircuitLink) == 180);

// The element record of the first circuit-file layout (216 bytes).
struct OldCircuitElement {
  char name[10];
  char fixedMark;  // 'T' when the value is fixed
  std::uint8_t pad;
  std::int32_t type;
  std::int32_t x, y;
  float value, value2;
  float zRe, zIm;
  float lower, upper;
  std::int32_t leftCount;
  std::int32_t left[20];
  std::int32_t rightCount;
  std::int32_t right[20];
};
static_assert(sizeof(OldCircuitElement) == 216);

// Converts an old record: parameter count 1 (2 for a constant phase element),
// free count 1, fixed flags 1-4 set; a 'T' fixes the value.
CircuitElement ConvertOldElement(const OldCircuitElement& old);
