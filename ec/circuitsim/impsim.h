// The equivalent-circuit engine of one document: the circuit with its undo
// history, element impedances, the reduction of the network to the impedance
// between its two terminals, the spectrum over a frequency range, circuit
// files, initial estimates from a measured spectrum and the fit of element
// values. Everything here runs headless; the editor (drawing, hit tests and
// the mouse and keyboard gestures) draws through a platform::DrawContext.
#pragma once
#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "circuitsim/circuit.h"
#include "base/frameflags.h"  // g_impFitMode, g_impFitStopRequested
#include "platform/draw.h"

struct NetworkPlan;
struct NetInputs;


class CImpSimEngine {
 public:
  using DC = platform::DrawContext;
  using Complex = std::complex<double>;

  CImpSimEngine();
  ~CImpSimEngine();
  CImpSimEngine(const CImpSimEngine&) = delete;
  CImpSimEngine& operator=(const CImpSimEngine&) = delete;

  // ---- circuit model ----
  void ResetCircuit();
  void ClearUndoHistory();
  void PushUndo();
  // One step back (undo true) or forward; a refused step only beeps.
  void UndoRedo(bool undo);
  // N >= 3, at least two links, both circuit terminals connected.
  bool IsValidCircuit() const;
  // Adds an element of the type of a placing request as number N + 1 (refused at the limit
  // with the "Inform" box); true on success.
  bool AddElement(int request);
  // Headless placing: a new element of a type at a position; its number, or 0 when refused.
  int PlaceElement(int type, int x, int y);
  void DeleteElement(int e);
  // Creates the link record between two terminal references and routes it; refused joins
  // show their message. The connection lists are the caller's.
  bool AddLink(int a, int b);
  void DeleteLink(int l);
  // Joins two terminals as a drop of a link gesture does: the link, both connection
  // lists and an undo snapshot; false when refused.
  bool Connect(int a, int b);
  void ReplaceTerminalRef(int terminal, int oldRef, int newRef);
  void PurgeLinks();
  // Inserts element e (no connections yet) into the links under its position.
  void InsertElementIntoLinks(int e, const int* links, int count);
  int FindLinksAt(platform::Point p, int* out, int max) const;

  CircuitElement& Element(int k) { return m_el[k]; }
  const CircuitElement& Element(int k) const { return m_el[k]; }
  CircuitLink& Link(int l) { return m_link[l]; }
  const CircuitLink& Link(int l) const { return m_link[l]; }
  int LastElement() const { return m_N; }
  int LinkCount() const { return m_linkCount; }
  int UndoPosition() const { return m_undoPos; }
  bool NewestSnapshotHasContent() const { return CanUndo(); }
  bool IsShorted(int k) const { return m_shorted[k] != 0; }

  // Connection list of a terminal reference (+k right, -k left); count clamped to 0..19.
  int ListCount(int ref) const;
  const std::int32_t* List(int ref) const;  // entries 1..count
  bool AppendToList(int ref, int entry);     // false when the list is full
  void RemoveFromList(int ref, int entry);

  // ---- element impedance models ----
  void ComputeElementImpedance(int k, double w, double sqrtW);
  Complex ElementImpedance(int k) const { return m_z[k]; }
  static void ComplexTanh(double x, double y, double& re, double& im);
  static void ComplexCoth(double x, double y, double& re, double& im);
  void SetTypeLimits(int k);

  // ---- network reduction ----
  void ReduceNetwork();
  Complex NetworkImpedance() const { return {m_netRe, m_netIm}; }
  void MarkShortedElements();
  static void CombineParallel(Complex& zi, Complex& zm);

  // ---- spectrum ----
  void SetFrequencyRange(float low, float high, int pointsPerDecade);
  // Checks the circuit, builds the grid and computes the spectrum; false after a message.
  bool Simulate();
  void BuildFrequencyGrid(float ratio);
  void ComputeSpectrum();
  // The present data as the measured spectrum (at most the engine's points are taken).
  void SetMeasuredSpectrum(const float* f, const float* zRe, const float* zIm, int n);
  bool PrepareFitData();
  void StoreSpectrum(int kind);

  // ---- initial estimates and fit ----
  void EstimateFromSpectrum();
  static double CircleRadius(double x1, double y1, double x2, double y2, double x3, double y3);
  void FindParallelPair(int& resistor, int& partner, const bool* used) const;
  float FitError();
  // ComputeSpectrum, then FitError, in one pass where the network allows (every fit trial).
  float SpectrumAndError();
  void RunFit(DC* dc);

  // ---- circuit files ----
  bool SaveImpFile();
  bool LoadImpFile();
  // The same from the bytes of a file (what LoadImpFile reads).
  bool LoadImpBytes(const unsigned char* bytes, std::size_t size);
  // The circuit from records (a file or the data set's copy), checked before anything
  // changes; false leaves the circuit as it was.
  bool TakeCircuit(int N, int linkCount, const CircuitElement* elements, const CircuitLink* links);

  // ---- editor: the view's events, the paint, drawing and hit tests ----
  enum class Pointer { Down, Up, Move, DoubleClick };
  // A mouse event of the view (client point) waiting for the next paint.
  void PostPointer(Pointer kind, platform::Point client);
  // Key scan codes: 1 Esc, 72 up, 75 left, 77 right, 80 down, 83 Delete.
  void PostKey(int scanCode) { m_key = scanCode; }
  int Key() const { return m_key; }
  // One paint of the editor: carries out the pending request and event, then draws. The
  // window is the view's client size. True when the paint drew (false while a fit runs
  // underneath, or when the fit waits for its second paint).
  bool Draw(DC& dc, platform::Size window, bool printing);
  // The circuit as it stands, nothing carried out (a printed page, and the screen until the
  // paint's work has run), on a cleared canvas.
  void DrawStatic(DC& dc, platform::Size window, bool printing);
  void PrepareDC(DC& dc);
  void DrawCircuit(DC& dc);
  void DrawLinks(DC& dc);
  void DrawSymbol(int type, int x, int y, DC& dc);
  void DrawElementGhost(int e, int x, int y, bool draw, DC& dc);
  void DrawTerminalMark(DC& dc, int x, int y);
  platform::Point DeviceToLogical(platform::Point client) const;
  // 1 or 2 (a circuit terminal), an element, an element + 100 (its right end), or 0.
  int HitTest(platform::Point client) const;
  // The element whose body holds the point (recorded as the one grabbed), or 0.
  int HitElementBody(platform::Point p);
  // The element whose right terminal is near (1: the circuit's left terminal) and the one
  // whose left terminal is near (2: the circuit's right terminal); 0 for none.
  void FindTerminals(platform::Point p, int& right, int& left) const;
  // link x 100 + the segment's end point, or 0.
  int HitLinkSegment(platform::Point p) const;
  // The view's rule: does this mouse move need a paint?
  bool RepaintOnMove(platform::Point client) const;
  // An element pressed or a placing tool armed (the editor's own pointer).
  bool PointerArmed() const { return m_dragged != 0 || circuit::IsPlacingRequest(m_request); }
  bool ResolveOverlap(platform::Point& p, int e);
  void CutSelection();
  void EditElement();
  // Undo can go back / forward from here.
  bool CanUndo() const;
  bool CanRedo() const { return m_undoPos > 0; }

  // ---- layout ----
  void RouteLink(int l);
  void RouteAllLinks();
  void ArrangeCircuit();
  int RankColumns(std::int32_t* column);
  int RankRows(const std::int32_t* column, std::int32_t* row);
  void MoveCircuit();
  // Position of a terminal: an element's left end, or its right end (+400) for +k.
  platform::Point TerminalPoint(int ref) const;

  // ---- texts and signals ----
  // "%10.4g" without leading blanks, "0" below 9e-21, "Great" from 9e21.
  static std::string FormatValue(float v);
  // Drops '+' and leading exponent zeros ("1.5e+003" -> "1.5e3"); the length used for layout.
  static int CompactNumber(std::string& text);
  static std::string FormatInteger(int v);
  void SignalBeep();
  // A refusal written into the drawing for two seconds (only kept and beeped without one).
  void ShowTransientText(int x, int y, const char* text);
  void ClearPointerState();

  // ---- state shared with the document and the editor ----
  std::string m_filePath;
  float m_lowFreq = 0.01f, m_highFreq = 1000.0f;
  std::int32_t m_pointsPerDecade = 12, m_rangeSet = 0, m_fileChosen = 0;
  std::int32_t m_request = 0, m_mode = 0, m_direction = 0;
  std::int32_t m_fitRequested = 0, m_fitStatus = 0, m_resultKind = 0;
  std::int32_t m_exitRequested = 0;  // a simulation is done: the document leaves the editor
  std::int32_t m_selElement = 0, m_selLink = 0, m_selPoint = 0;
  // Spectrum handed to the document: 0..2599 measured or simulated, 2600.. fitted.
  std::int32_t m_pointCount = 0;
  float m_curveF[2 * circuit::kCurveHalf] = {}, m_curveRe[2 * circuit::kCurveHalf] = {},
        m_curveIm[2 * circuit::kCurveHalf] = {};
  // Fit status shown in the editor: root-mean-square error and elapsed time.
  float m_fitError = 1e20f, m_bestError = 1e20f, m_tolerance = 1e-6f;
  std::uint32_t m_fitStartTick = 0, m_fitElapsed = 0;
  // Counters of the last fit (for the benchmark and tests).
  std::int64_t m_fitEvaluations = 0;
  std::int32_t m_fitCycles = 0;
  // The last refusal text shown in the drawing (kept for tests).
  std::string m_lastMessage;
  // Drawing: the paint's context while the engine draws (null headless), the window and
  // its aspect (width / height) and scales to logical units.
  DC* m_dc = nullptr;
  std::int32_t m_printing = 0;
  platform::Rect m_window{0, 0, 1000, 1000};
  float m_aspect = 1.0f, m_scaleX = 1.0f, m_scaleY = 1.0f;
  std::int32_t m_charW = 60, m_lineH = 120;
  platform::Font m_labelFont;
  // Pointer state of the gestures.
  platform::Point m_mouse;                    // last mouse point (logical)
  std::int32_t m_dragged = 0;                 // element being pressed or dragged
  platform::Point m_dragOrigin, m_grab;       // its place before the drag, grab offset
  std::int32_t m_elementMoved = 0;
  std::int32_t m_linkDrag = 0;                // 0 none, 1 segment picked, 2 following, 3 stopped
  std::int32_t m_hoverRight = 0, m_hoverLeft = 0;  // terminals under the pointer
  std::int32_t m_sourceRight = 0, m_sourceLeft = 0;  // where a link gesture started
  std::int32_t m_dropRight = 0, m_dropLeft = 0;
  bool m_pending[4] = {};
  platform::Point m_pendingAt[4];
  std::int32_t m_key = 0;
  std::int32_t m_drawDepth = 0;

  // Frequency points in work and the fit arrays. The fit evaluates kChunk frequencies at a time;
  // the arrays it reads and writes hold kPadded points.
  static constexpr int kChunk = 64;
  static constexpr int kPadded = (circuit::kCurveHalf + kChunk - 1) / kChunk * kChunk;
  std::int32_t m_n = 0;
  // Angular frequencies in work (rad/s) and their square roots.
  const float* W() const { return m_w; }
  const float* SqrtW() const { return m_sqrtW; }
  void SetWorkFrequencies(const float* w, int n);
  // The spectrum arrays have room for the fused evaluation's last chunk (kPadded).
  float m_measRe[kPadded] = {}, m_measIm[kPadded] = {}, m_measMod2[kPadded] = {};
  float m_simRe[kPadded] = {}, m_simIm[kPadded] = {};
  float m_savedValue[circuit::kElementSlots][5] = {};

  // Called at every trial of a fit so that the window stays alive and Stop arrives.
  void PumpMessages();
  // Draws the circuit during a fit (set by the editor; nothing headless).
  void RedrawCircuit(DC* dc);
  // Fit status texts at the top of the drawing.
  void DrawFitText(DC* dc, const char* fmt, float value, platform::Color color, int x);

 private:
  struct Snapshot;
  void ClearElementRecord(CircuitElement& e);
  void HandleRequest(DC& dc);
  void OnButtonDown(DC& dc);
  void OnMouseMove(DC& dc);
  void OnButtonUp(DC& dc);
  void ShowRefusal(platform::Point at, const char* text, int times);
  bool SlotHasContent(int slot) const;
  void RestoreSlot(int slot);
  bool CheckRecords(int N, int linkCount, const CircuitElement* el, const CircuitLink* links) const;
  // Network plan: the reduction steps of the present topology, found once and applied at
  // every frequency.
  void EnsurePlan();
  void EvaluatePlan();
  // Spectrum pieces: the element arrays brought up to date (the point count in work; each
  // element's impedance fields then hold its impedance at the last frequency), and the arrays in
  // force from a frequency on.
  int UpdateElementArrays();
  NetInputs ElementInputs(int offset) const;
  // Fit pieces.
  float Evaluate();  // spectrum and error of the present values
  void TakeOutElement(int k);
  void PullIntoLimits(int k, int cycle);
  void FitByCoordinateSearch(int cycle, DC* dc);
  void FitBySimplex(int cycle, DC* dc);
  void BuildInitialSimplex(int cycle);
  void ApplyParameterVector(int mode, float* v);
  int CollectFreeParameters(float* v) const;
  void RankVertices();
  int SimplexStep(DC* dc, int M);
  void ShowProgress(DC* dc, bool circuitChanged);
  bool ElementConnected(int k) const;

  // The circuit.
  std::int32_t m_N = 2, m_linkCount = 0;
  CircuitElement m_el[circuit::kElementSlots] = {};
  CircuitLink m_link[circuit::kLinkSlots] = {};
  std::int32_t m_shorted[circuit::kElementSlots] = {};
  Complex m_z[circuit::kElementSlots] = {};
  double m_netRe = 0, m_netIm = 0;

  // Undo history: slot 0 is the newest; m_undoPos the slot restored last.
  std::unique_ptr<Snapshot[]> m_snap;
  std::int32_t m_undoPos = 0, m_newestHoldsElement = 0, m_snapshotLinkCount = 0;

  float m_w[kPadded] = {}, m_sqrtW[kPadded] = {};
  std::uint32_t m_freqGeneration = 1;  // changes whenever the frequencies in work change
  bool m_measuredUsable = false;       // every measured point has a modulus above 0
  double m_invMod2[kPadded] = {};
  double m_measReD[kPadded] = {}, m_measImD[kPadded] = {};  // the measured parts as doubles
  // m_invMod2 for the fused evaluation: the first m_weightsCount points while the frequencies are
  // those of generation m_weightsGeneration, 0 after them.
  double m_fusedWeights[kPadded] = {};
  std::uint32_t m_weightsGeneration = 0;
  std::int32_t m_weightsCount = -1;
  // Each element's impedances at the frequencies in work for its last two value sets: a fit
  // trial changes one value of one element and often goes back to the value before. The arrays
  // are filled up to the next multiple of 4 with the last point's values.
  struct ElementKey {
    std::int32_t type = 0;
    float v[3] = {};  // compared bit for bit
  };
  struct ElementMemo {
    ElementKey key;
    bool valid = false;      // the arrays hold the key's values at the frequencies in work
    bool none = true;        // no element type: nothing kept
    std::uint64_t fill = 0;  // which filling of the arrays they hold
  };
  ElementMemo m_memo[circuit::kElementSlots][2];
  // The frequencies the kept arrays are for (generation and count).
  std::uint32_t m_memoGeneration = 0;
  std::int32_t m_memoCount = -1;
  // The slot in use (the other one is refilled on a miss); the arrays in use as the network's
  // inputs; the filling whose last point the element's impedance fields hold.
  std::int32_t m_memoSlot[circuit::kElementSlots] = {};
  std::unique_ptr<NetInputs> m_inputs;
  std::uint64_t m_keptFill[circuit::kElementSlots] = {};
  // w^-n of the constant phase elements for the last kPowSlots exponents (the simplex tries a new
  // exponent at every vertex and comes back to them), with cos and sin of -n pi/2.
  static constexpr int kPowSlots = 8;
  struct PowMemo {
    double exponent = 0, cosine = 0, sine = 0;
    std::uint32_t generation = 0;
    std::int32_t n = -1;
    std::uint64_t used = 0;
  };
  PowMemo m_powMemo[kPowSlots];
  std::uint64_t m_memoClock = 0;
  // Arrays of element k, memo slot s from (2 k + s) x kPadded; of exponent slot p from p x kPadded.
  std::unique_ptr<double[]> m_memoRe, m_memoIm, m_memoPow;
  int PowSlot(double exponent, int n);
  std::unique_ptr<NetworkPlan> m_plan;
  bool m_topologyFrozen = false;  // during a fit the plan is not checked again
  // Logarithms of the angular frequencies in work, for the first m_lnWCount of them while the
  // frequencies are those of generation m_lnWGeneration.
  double m_lnW[circuit::kCurveHalf] = {};
  std::uint32_t m_lnWGeneration = 0;
  std::int32_t m_lnWCount = 0;
  bool m_lnWPositive = true;  // every one of them is above 0

  // The semicircles the estimates found in the measured spectrum (with the imaginary parts shifted
  // by a series capacitor shiftC or inductor shiftL): diameter, and the parallel capacitance and
  // inductance at the first point.
  struct CircleHit {
    double d, c, ind;
  };
  struct CircleMemo {
    std::uint32_t generation = 0;
    std::int32_t n = -1, count = 0;
    double shiftC = 0, shiftL = 0;
    CircleHit hit[circuit::kCurveHalf / 3 + 1];
  };
  std::unique_ptr<CircleMemo> m_circles;

  // Progress drawing of a fit: the values of the last improvement, not yet drawn when
  // m_progressCircuit is set, and when the progress was drawn last.
  float m_progressValues[circuit::kElementSlots][5] = {};
  bool m_progressCircuit = false;
  std::uint32_t m_progressTick = 0, m_circuitTick = 0;

  // Simplex.
  std::int32_t m_M = 0;
  float m_bestVector[100] = {};
  float m_vertex[101][100] = {};
  float m_vertexError[101] = {};
  std::int32_t m_order[101] = {};
  std::int32_t m_worst = 0, m_second = 0, m_best = 0;
};
