// CImpSimEngine: the circuit records, connection lists, elements, links and the undo history.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "circuitsim/impsim.h"
#include "circuitsim/impsim_internal.h"
#include "platform/text.h"
#include "platform/ui.h"

using namespace circuit;

// Keeps the drawn circuit as plain arrays and edits them in place. Elements are numbered from 1,
// where 1 and 2 are the circuit's own left and right ends and placed elements start at 3. A
// terminal is a signed number: +k is the right side of element k, -k its left side. Each wire is
// held twice, as a link record for drawing and as entries in the connection lists of its two ends,
// and the editing methods keep both in step. Placing and connecting finish by pushing a snapshot
// into an undo array whose slot 0 is the newest, and undo or redo copies a slot back over the live
// records.
struct CImpSimEngine::Snapshot {
  std::string label;
  std::int32_t N = 2, linkCount = 0;
  CircuitElement el[kElementSlots] = {};
  CircuitLink link[kLinkSlots] = {};
};

CImpSimEngine::CImpSimEngine()
    : m_snap(new Snapshot[kUndoSlots]),
      m_inputs(std::make_unique<NetInputs>()),
      m_memoRe(new double[2 * kElementSlots * kPadded]()),
      m_memoIm(new double[2 * kElementSlots * kPadded]()),
      m_memoPow(new double[kPowSlots * kPadded]()),
      m_plan(NewPlan()),
      m_circles(std::make_unique<CircleMemo>()) {
  for (int i = 0; i < 1200; ++i) m_curveF[i] = 1.0f;
  for (int i = 0; i < kPadded; ++i) m_w[i] = m_sqrtW[i] = m_measMod2[i] = 1.0f;
  ResetCircuit();
  ClearUndoHistory();
  g_impFitMode = 0;
  g_impFitStopRequested = 0;
}

CImpSimEngine::~CImpSimEngine() = default;

void CImpSimEngine::ClearElementRecord(CircuitElement& e) {
  e = CircuitElement{};
  e.paramCount = 1;
  e.freeCount = 1;
  e.value[1] = 0.5f;
  // The range starts reversed, lower at kOpen and upper near zero, so it holds no value until real
  // limits are written.
  for (int k = 0; k < 5; ++k) {
    e.lower[k] = kOpen;
    e.upper[k] = 1e-20f;
  }
}

static void SetTerminals(CircuitElement* el) {
  el[1].type = kLeftTerminalType;
  el[1].x = kLeftTerminalX;
  el[1].y = kTerminalY;
  el[2].type = kRightTerminalType;
  el[2].x = kRightTerminalX;
  el[2].y = kTerminalY;
}

// Leaves the undo slots and the file path alone; the constructor clears the history separately.
void CImpSimEngine::ResetCircuit() {
  m_N = 2;
  m_linkCount = 0;
  for (int k = 0; k < kElementSlots; ++k) {
    m_shorted[k] = 0;
    for (float& v : m_savedValue[k]) v = 0.0f;
    ClearElementRecord(m_el[k]);
  }
  // Has to follow the loop, which wipes the type and position of records 1 and 2 as well.
  SetTerminals(m_el);
  for (CircuitLink& l : m_link) l = CircuitLink{};
  m_selElement = m_selLink = m_selPoint = 0;
}

// Every slot becomes an empty circuit with its two terminals in place, the same state that
// ResetCircuit gives the live records.
void CImpSimEngine::ClearUndoHistory() {
  m_undoPos = m_newestHoldsElement = m_snapshotLinkCount = 0;
  for (int s = 0; s < kUndoSlots; ++s) {
    Snapshot& slot = m_snap[s];
    slot.label.clear();
    slot.linkCount = 0;
    slot.N = 2;
    for (int k = 0; k < kElementSlots; ++k) ClearElementRecord(slot.el[k]);
    SetTerminals(slot.el);
    for (CircuitLink& l : slot.link) l = CircuitLink{};
  }
}

bool CImpSimEngine::SlotHasContent(int slot) const {
  if (slot < 0 || slot >= kUndoSlots) return false;
  // Element 3 is the first one a user can place. Its type is read only when N reaches 3, because
  // records past N may be left from an older snapshot.
  return (m_snap[slot].N >= 3 && m_snap[slot].el[3].type != 0) || m_snap[slot].linkCount != 0;
}

// Every edit ends with a snapshot of its result, so that undo and redo walk the states in
// order; an edit that empties the circuit is kept too (once), so that it can be undone.
void CImpSimEngine::PushUndo() {
  if (m_N < 3 && m_linkCount == 0 && !SlotHasContent(0)) return;
  // Runs from the oldest slot down so that each slot is read before it is overwritten; the oldest
  // snapshot drops out.
  for (int s = kUndoSlots - 1; s >= 1; --s) {
    Snapshot& to = m_snap[s];
    const Snapshot& from = m_snap[s - 1];
    to.label = from.label;
    to.N = from.N;
    to.linkCount = from.linkCount;
    // Records count from 1, hence the + 1: N = 4 copies records 0 to 4.
    std::copy(from.el, from.el + from.N + 1, to.el);
    std::copy(from.link, from.link + from.linkCount + 1, to.link);
  }
  Snapshot& now = m_snap[0];
  now.label = m_filePath;
  now.N = m_N;
  now.linkCount = m_linkCount;
  std::copy(m_el, m_el + m_N + 1, now.el);
  // The element 3 type is read below even when N is 2, so the tail must be cleared first.
  for (int k = m_N + 1; k < kElementSlots; ++k) ClearElementRecord(now.el[k]);
  std::copy(m_link, m_link + m_linkCount + 1, now.link);
  m_newestHoldsElement = now.el[3].type;
  m_snapshotLinkCount = m_snap[std::clamp(m_undoPos, 0, kUndoSlots - 1)].linkCount;
  // States undone before this edit are not discarded. They now lie behind the new snapshot, so the
  // next undo reaches the former slot 0.
  m_undoPos = 0;
}

bool CImpSimEngine::CanUndo() const {
  // Either neighbour having content is enough: with one element in slot 0 and nothing in slot 1,
  // undo may still step to the empty circuit. From there, with slot 2 empty too, it stops.
  return m_undoPos < kUndoSlots - 1 && (SlotHasContent(m_undoPos) || SlotHasContent(m_undoPos + 1));
}

// Overwrites the live circuit without pushing a snapshot or moving m_undoPos; UndoRedo sets the
// position beforehand.
void CImpSimEngine::RestoreSlot(int slot) {
  const Snapshot& s = m_snap[slot];
  m_filePath = s.label;
  // Both counts are held within the arrays, since the copies below use them as lengths.
  m_N = std::clamp(s.N, 2, kLastElement);
  m_linkCount = std::clamp(s.linkCount, 0, kMaxLinks);
  m_newestHoldsElement = s.el[3].type;
  std::copy(s.el, s.el + m_N + 1, m_el);
  for (int k = m_N + 1; k < kElementSlots; ++k) ClearElementRecord(m_el[k]);
  // For types above kInductor a second parameter of 0 is replaced by 0.5, the value a cleared
  // record starts with.
  for (int k = 0; k <= m_N; ++k)
    if (m_el[k].type > kInductor && m_el[k].value[1] == 0.0f) m_el[k].value[1] = 0.5f;
  SetTerminals(m_el);
  std::copy(s.link, s.link + m_linkCount + 1, m_link);
  for (int l = m_linkCount + 1; l < kLinkSlots; ++l) m_link[l] = CircuitLink{};
  m_snapshotLinkCount = s.linkCount;
  // A selection is kept by number if that number still exists after the restore, and dropped
  // otherwise.
  if (m_selElement > m_N) m_selElement = 0;
  if (m_selLink > m_linkCount) m_selLink = m_selPoint = 0;
}

void CImpSimEngine::UndoRedo(bool undo) {
  if (undo ? !CanUndo() : !CanRedo()) {
    SignalBeep();
    return;
  }
  // Slot 0 is the newest, so undo moves up the array and redo moves down.
  m_undoPos += undo ? 1 : -1;
  RestoreSlot(m_undoPos);
}

bool CImpSimEngine::IsValidCircuit() const {
  // Needs one placed element, two links and something wired to each circuit end. It does not trace
  // whether a path joins the ends.
  return m_N >= 3 && m_linkCount >= 2 && ListCount(+1) >= 1 && ListCount(-2) >= 1;
}

// ---- connection lists ----

int CImpSimEngine::ListCount(int ref) const {
  if (ref == 0 || ElementOf(ref) >= kElementSlots) return 0;
  const CircuitElement& e = m_el[ElementOf(ref)];
  // The clamp keeps a damaged count from sending callers past the end of the list.
  return std::clamp(ref > 0 ? e.rightCount : e.leftCount, 0, kMaxConnections);
}

const std::int32_t* CImpSimEngine::List(int ref) const {
  // Callers index the result without a null test, so a bad reference gets a list of zeros.
  static const std::int32_t kEmpty[20] = {};
  if (ref == 0 || ElementOf(ref) >= kElementSlots) return kEmpty;
  const CircuitElement& e = m_el[ElementOf(ref)];
  return ref > 0 ? e.right : e.left;
}

// Writes one side only; the caller must add the mirrored entry at the other terminal.
bool CImpSimEngine::AppendToList(int ref, int entry) {
  if (ref == 0 || ElementOf(ref) >= kElementSlots) return false;
  CircuitElement& e = m_el[ElementOf(ref)];
  std::int32_t& count = ref > 0 ? e.rightCount : e.leftCount;
  std::int32_t* list = ref > 0 ? e.right : e.left;
  count = std::clamp(count, 0, kMaxConnections);
  if (count >= kMaxConnections) return false;
  // Entries start at index 1, so the count is also the index of the last entry.
  list[++count] = entry;
  return true;
}

void CImpSimEngine::RemoveFromList(int ref, int entry) {
  if (ref == 0 || ElementOf(ref) >= kElementSlots) return;
  CircuitElement& e = m_el[ElementOf(ref)];
  std::int32_t& count = ref > 0 ? e.rightCount : e.leftCount;
  std::int32_t* list = ref > 0 ? e.right : e.left;
  count = std::clamp(count, 0, kMaxConnections);
  // Drops the first match and closes the gap in order: 3, -4, 5 without -4 becomes 3, 5 with a
  // count of 2. A missing entry changes nothing.
  for (int j = 1; j <= count; ++j) {
    if (list[j] != entry) continue;
    for (int i = j; i < count; ++i) list[i] = list[i + 1];
    list[count--] = 0;
    return;
  }
}

// Rewrites entries in place, so the count stays the same and a full list needs no extra room.
void CImpSimEngine::ReplaceTerminalRef(int terminal, int oldRef, int newRef) {
  if (terminal == 0 || ElementOf(terminal) >= kElementSlots) return;
  CircuitElement& e = m_el[ElementOf(terminal)];
  const int count = std::clamp(terminal > 0 ? e.rightCount : e.leftCount, 0, kMaxConnections);
  std::int32_t* list = terminal > 0 ? e.right : e.left;
  for (int j = 1; j <= count; ++j)
    if (list[j] == oldRef) list[j] = newRef;
}

// ---- elements ----

bool CImpSimEngine::AddElement(int request) {
  const int type = TypeOfRequest(request);
  if (type == 0) {
    m_request = 0;
    return false;
  }
  // m_N includes the two circuit ends, which is why the message subtracts 2 from the limit.
  if (m_N >= kLastElement) {
    SignalBeep();
    platform::MessageBox(platform::Format("Number of elements can't exceed %d.", kLastElement - 2), "Inform");
    return false;
  }
  const ElementTypeInfo& t = *TypeInfo(type);
  CircuitElement& e = m_el[++m_N];
  ClearElementRecord(e);
  std::snprintf(e.name, sizeof e.name, "%s", t.name);
  e.type = type;
  e.paramCount = t.paramCount;
  e.freeCount = t.freeAtPlacing;
  for (int k = 0; k < t.paramCount; ++k) {
    e.value[k] = t.placing[k];
    e.fixed[k] = t.fixedAtPlacing[k];
  }
  // Comes after the table loop so that it overrides the placing value: the exponent slot is 0.5
  // and held fixed.
  if (type == kWarburg) e.value[1] = 0.5f, e.fixed[1] = 1;
  for (float& v : m_savedValue[m_N]) v = 0.0f;
  // These types start with both limits of the second parameter at 0.5, in place of the reversed
  // range of a cleared record.
  if (type == kConstantPhase || type == kColeCole || type == kColeDavidson) {
    m_savedValue[m_N][1] = 0.5f;
    e.lower[1] = e.upper[1] = 0.5f;
  }
  m_shorted[m_N] = 0;
  return true;
}

// Returns the new element's number, or 0 for an unknown type or a full circuit. The snapshot is
// taken after the position is set, so undo and redo restore the element where it was placed.
int CImpSimEngine::PlaceElement(int type, int x, int y) {
  const ElementTypeInfo* t = TypeInfo(type);
  if (!t || !AddElement(t->request)) return 0;
  m_el[m_N].x = x;
  m_el[m_N].y = y;
  PushUndo();
  return m_N;
}

// The circuit ends cannot be deleted. References to e must be gone before the records shift down,
// because the renumbering cannot tell them from their neighbours. No snapshot is pushed here.
void CImpSimEngine::DeleteElement(int e) {
  if (e < 3 || e > m_N || m_N <= 2) return;
  // The links of its terminals first (each takes its mirrored list entries with it).
  for (bool found = true; found;) {
    found = false;
    for (int l = 1; l <= m_linkCount; ++l) {
      const int a = m_link[l].from, b = m_link[l].to;
      if (ElementOf(a) == e || ElementOf(b) == e) {
        // DeleteLink shifts the later links down, so the scan starts again from the first one.
        DeleteLink(l);
        found = true;
        break;
      }
    }
  }
  // Entries that name its terminals without a link (a damaged copy) would be renumbered
  // onto the next element: they go too.
  for (int k = 1; k <= m_N; ++k)
    for (int side : {-1, 1}) {
      while (true) {
        const int ref = side * k;
        const int n = ListCount(ref);
        const std::int32_t* list = List(ref);
        int hit = 0;
        for (int j = 1; j <= n && !hit; ++j)
          if (ElementOf(list[j]) == e) hit = list[j];
        if (!hit) break;
        RemoveFromList(ref, hit);
      }
    }
  for (int k = e; k < m_N; ++k) {
    m_el[k] = m_el[k + 1];
    m_shorted[k] = m_shorted[k + 1];
    std::copy(m_savedValue[k + 1], m_savedValue[k + 1] + 5, m_savedValue[k]);
  }
  ClearElementRecord(m_el[m_N]);
  m_shorted[m_N] = 0;
  for (float& v : m_savedValue[m_N]) v = 0.0f;
  // References beyond e move one step towards zero, keeping their side: with e = 4, 6 becomes 5,
  // -6 becomes -5 and 3 stays.
  for (int l = 1; l <= m_linkCount; ++l)
    for (std::int32_t* end : {&m_link[l].from, &m_link[l].to}) {
      if (*end >= e && *end >= 4) --*end;
      else if (*end <= -e && *end <= -4) ++*end;
    }
  // Stops before m_N because the last record has already been moved down and cleared.
  for (int k = 1; k < m_N; ++k)
    for (int side : {-1, 1}) {
      const int n = ListCount(side * k);
      std::int32_t* list = side > 0 ? m_el[k].right : m_el[k].left;
      for (int j = 1; j <= n; ++j) {
        if (list[j] >= e) --list[j];
        else if (list[j] <= -e) ++list[j];
      }
    }
  if (m_selElement == e) m_selElement = 0;
  else if (m_selElement > e) --m_selElement;
  // Lowered last, since the loops above and ListCount's callers here work with the old numbering
  // range.
  --m_N;
}

bool CImpSimEngine::ElementConnected(int k) const { return ListCount(-k) > 0 && ListCount(+k) > 0; }

// ---- links ----

bool CImpSimEngine::AddLink(int a, int b) {
  auto exists = [this](int r) { return r != 0 && ElementOf(r) <= m_N && r != -1 && r != 2; };
  // The left end (1) takes no right sides, the right end (-2) takes no left sides, and the two may
  // not be joined directly. Both sides of one element may be wired together, which shorts it.
  if (!exists(a) || !exists(b) || a == b || (a == -2 && b < 0) || (a < 0 && b == -2) || (a == 1 && b > 0) ||
      (a > 0 && b == 1) || (a == 1 && b == -2) || (a == -2 && b == 1)) {
    ShowTransientText(5000, 9000, "Can not Allow!");
    return false;
  }
  bool repeat = false;
  for (int l = 1; l <= m_linkCount && !repeat; ++l)
    repeat = (m_link[l].from == a && m_link[l].to == b) || (m_link[l].from == b && m_link[l].to == a);
  const int na = ListCount(a);
  const std::int32_t* la = List(a);
  // Also catches ends already joined through one shared terminal: with 1 wired to -3 and to -4,
  // linking -3 to -4 is a repeat. Longer chains are not followed.
  for (int j = 1; j <= na && !repeat; ++j) {
    if (la[j] == b) repeat = true;
    const int nn = ListCount(la[j]);
    const std::int32_t* ln = List(la[j]);
    for (int i = 1; i <= nn && !repeat; ++i) repeat = ln[i] == b;
  }
  if (repeat) {
    const CircuitElement& at = m_el[ElementOf(a)];
    if (a < 0) ShowTransientText(at.x - 300, at.y - 200, "Repeat link!");
    else ShowTransientText(at.x + 500, at.y - 200, "Repeat link!");
    return false;
  }
  if (m_linkCount >= kMaxLinks) {
    ShowTransientText(5000, 9500, "The on-line is too many!");
    return false;
  }
  // Both lists are checked before the link is made, so that Connect's appends have room.
  if (ListCount(a) >= kMaxConnections || ListCount(b) >= kMaxConnections) {
    ShowTransientText(5000, 9500, "Too many connections at one terminal!");
    return false;
  }
  // Only the link record is made here. The caller must fill the connection lists, or PurgeLinks
  // will drop the link.
  ++m_linkCount;
  m_filePath.clear();
  CircuitLink& l = m_link[m_linkCount];
  l = CircuitLink{};
  l.from = a;
  l.to = b;
  RouteLink(m_linkCount);
  return true;
}

bool CImpSimEngine::Connect(int a, int b) {
  // With mixed signs the right side goes first: Connect(-4, 3) stores a link from 3 to -4.
  if (a < 0 && b > 0) std::swap(a, b);
  if (!AddLink(a, b)) return false;
  if (!AppendToList(a, b) || !AppendToList(b, a)) {  // bounded by AddLink; kept consistent anyway
    RemoveFromList(a, b);
    DeleteLink(m_linkCount);
    return false;
  }
  PushUndo();
  return true;
}

void CImpSimEngine::DeleteLink(int l) {
  if (l < 1 || l > m_linkCount) {
    SignalBeep();
    return;
  }
  // The ends are copied out first because the shift below overwrites this record.
  const int from = m_link[l].from, to = m_link[l].to;
  RemoveFromList(from, to);
  RemoveFromList(to, from);
  for (int k = l; k < m_linkCount; ++k) m_link[k] = m_link[k + 1];
  m_link[m_linkCount].from = m_link[m_linkCount].to = 0;
  m_link[m_linkCount].count = 0;
  --m_linkCount;
  if (m_selLink == l) m_selLink = m_selPoint = 0;
  else if (m_selLink > l) --m_selLink;
}

static bool Mirrored(const CImpSimEngine& e, int a, int b) {
  const int n = e.ListCount(a);
  const std::int32_t* list = e.List(a);
  for (int j = 1; j <= n; ++j)
    if (list[j] == b) return true;
  return false;
}

void CImpSimEngine::PurgeLinks() {
  // Unlike DeleteLink this leaves the connection lists alone, because a duplicate's entries also
  // serve the link that is kept.
  auto drop = [this](int l) {
    for (int k = l; k < m_linkCount; ++k) m_link[k] = m_link[k + 1];
    m_link[m_linkCount] = CircuitLink{};
    --m_linkCount;
    if (m_selLink == l) m_selLink = m_selPoint = 0;
    else if (m_selLink > l) --m_selLink;
  };
  // First pass: links to elements beyond m_N, and later copies of an earlier link in either
  // direction. Each removal shifts the numbers, so the scan restarts.
  for (bool again = true; again;) {
    again = false;
    for (int l = 1; l <= m_linkCount && !again; ++l) {
      const int a = m_link[l].from, b = m_link[l].to;
      bool bad = ElementOf(a) > m_N || ElementOf(b) > m_N;
      for (int m = 1; m < l && !bad; ++m)
        bad = (m_link[m].from == a && m_link[m].to == b) || (m_link[m].from == b && m_link[m].to == a);
      if (bad) {
        drop(l);
        again = true;
      }
    }
  }
  // Second pass: a link stays only if each of its ends lists the other.
  for (bool again = true; again;) {
    again = false;
    for (int l = 1; l <= m_linkCount && !again; ++l) {
      const int a = m_link[l].from, b = m_link[l].to;
      if (!Mirrored(*this, a, b) || !Mirrored(*this, b, a)) {
        drop(l);
        again = true;
      }
    }
  }
}

// Returns link numbers signed by direction: positive if the hit segment runs rightwards from the
// link's start, negative if leftwards. Vertical segments are not tested, and a link is reported
// once at most.
int CImpSimEngine::FindLinksAt(platform::Point p, int* out, int max) const {
  int found = 0;
  for (int l = 1; l <= m_linkCount && found < max; ++l) {
    const CircuitLink& k = m_link[l];
    const int count = std::clamp(k.count, 0, kMaxRoutePoints);
    platform::Point prev{k.pt[0][0], k.pt[0][1]};
    for (int i = 1; i <= count + 1; ++i) {
      // A route is point 0, the count bends, then the end point stored at index 20; two bends give
      // 0, 1, 2, 20.
      const int idx = i <= count ? i : 20;
      const platform::Point cur{k.pt[idx][0], k.pt[idx][1]};
      if (cur.y == prev.y && cur.x != prev.x) {
        // A segment from x = 1000 to 1600 at y = 500 is hit for x strictly between 950 and 1650
        // and y strictly between 450 and 550.
        const int lo = std::min(prev.x, cur.x) - 50, hi = std::max(prev.x, cur.x) + 50;
        if (p.x > lo && p.x < hi && p.y > cur.y - 50 && p.y < cur.y + 50) {
          out[found++] = cur.x > prev.x ? l : -l;
          break;
        }
      }
      prev = cur;
    }
  }
  return found;
}

// Splits each link at e. Putting 5 into a link from 1 to -4 leaves that record as 1 to -5 and adds
// one from 5 to -4, with the four lists changed to match.
void CImpSimEngine::InsertElementIntoLinks(int e, const int* links, int count) {
  if (e < 3 || e > m_N) return;
  for (int i = 0; i < count; ++i) {
    const int l = ElementOf(links[i]);
    if (l < 1 || l > m_linkCount || l >= circuit::kLinkSlots) continue;
    const int from = m_link[l].from, to = m_link[l].to;
    const bool rightwards = links[i] > 0;
    // The element takes the two ends: its left terminal the end it faces on its left.
    const int leftEnd = rightwards ? from : to, rightEnd = rightwards ? to : from;
    // A full terminal or a refused AddLink skips the link before any of its records or lists are
    // touched.
    if (ListCount(-e) >= kMaxConnections || ListCount(+e) >= kMaxConnections) continue;
    if (!AddLink(+e, rightEnd)) continue;
    AppendToList(-e, leftEnd);
    AppendToList(+e, rightEnd);
    ReplaceTerminalRef(leftEnd, rightEnd, -e);
    ReplaceTerminalRef(rightEnd, leftEnd, +e);
    if (rightwards) m_link[l].to = -e;
    else m_link[l].from = -e;
  }
  // Splitting two links that share an end can leave two equal records, such as 1 to -5 twice; the
  // later one goes.
  PurgeLinks();
  // Routing waits until the purge is done, because the purge renumbers links.
  for (int l = 1; l <= m_linkCount; ++l)
    if (ElementOf(m_link[l].from) == e || ElementOf(m_link[l].to) == e) RouteLink(l);
}

// ---- records from outside (files, the data set's copy) ----

bool CImpSimEngine::CheckRecords(int N, int linkCount, const CircuitElement* el, const CircuitLink* links) const {
  // The counts are checked first, as they bound the reads below; both arrays are indexed from 1.
  if (N < 2 || N > kLastElement || linkCount < 0 || linkCount > kMaxLinks) return false;
  auto refOk = [N](int r) { return r != 0 && ElementOf(r) <= N && r != -1 && r != 2; };
  auto far = [](int v) { return v < -kMaxCoordinate || v > kMaxCoordinate; };
  for (int k = 1; k <= N; ++k) {
    const CircuitElement& e = el[k];
    if (e.leftCount < 0 || e.leftCount > kMaxConnections || e.rightCount < 0 || e.rightCount > kMaxConnections)
      return false;
    // The outer sides of the two circuit ends do not exist, so their lists must be empty.
    if ((k == 1 && e.leftCount != 0) || (k == 2 && e.rightCount != 0)) return false;
    for (int j = 1; j <= e.leftCount; ++j)
      if (!refOk(e.left[j])) return false;
    for (int j = 1; j <= e.rightCount; ++j)
      if (!refOk(e.right[j])) return false;
    if (far(e.x) || far(e.y)) return false;
    // Type and parameters of the circuit ends are not checked; TakeCircuit sets their type and
    // position itself.
    if (k < 3) continue;
    if (!TypeInfo(e.type) || e.paramCount < 1 || e.paramCount > 3) return false;
    // Covers all five parameter places, whatever paramCount says, since the whole record is
    // copied.
    for (int p = 0; p < 5; ++p)
      if (!std::isfinite(e.value[p]) || !std::isfinite(e.lower[p]) || !std::isfinite(e.upper[p])) return false;
  }
  for (int l = 1; l <= linkCount; ++l) {
    const CircuitLink& k = links[l];
    if (!refOk(k.from) || !refOk(k.to) || k.count < 0 || k.count > kMaxRoutePoints) return false;
    for (const auto& pt : k.pt)
      if (far(pt[0]) || far(pt[1])) return false;
  }
  return true;
}

// Checks everything before the first write, so a rejected circuit leaves the current one
// unchanged. The undo history is not touched.
bool CImpSimEngine::TakeCircuit(int N, int linkCount, const CircuitElement* el, const CircuitLink* links) {
  if (!CheckRecords(N, linkCount, el, links)) return false;
  m_N = N;
  m_linkCount = linkCount;
  for (int k = 0; k < kElementSlots; ++k) {
    if (k >= 1 && k <= N) {
      m_el[k] = el[k];
      // Forces an end to the name, as a record from outside may lack one.
      m_el[k].name[11] = 0;
    } else {
      ClearElementRecord(m_el[k]);
    }
    // The flags belong to the old wiring; MarkShortedElements works them out again.
    m_shorted[k] = 0;
  }
  SetTerminals(m_el);
  for (int l = 0; l < kLinkSlots; ++l) m_link[l] = l >= 1 && l <= linkCount ? links[l] : CircuitLink{};
  m_selElement = m_selLink = m_selPoint = 0;
  return true;
}
