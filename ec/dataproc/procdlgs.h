// The dialogs of the DataProc menu, each a table on platform::TableDialog, and
// the settings the document keeps for the commands between uses.
//
// A command copies its kept settings into its dialog, runs it and, on OK,
// copies the values back; the dialogs change nothing themselves.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/tabledialog.h"

// Control ids shared by several of the dialogs.
enum ProcControlId : int {
  kIdOverride = 172,  // "&Override Present Data"
  kIdRadio1 = 201,    // first radio button of the first group
};

// Which command an "Override Present Data" flag belongs to (order of the document's flags).
enum class OverrideOf : int {
  Smooth, Derivatives, Integration, Semi, MathOperation, Interpolation, LinearBaseline, Removing, Modifying,
  Background, Averaging, Fourier, Count
};

// The settings of the DataProc commands, kept by the document from its construction.
struct DataProcSettings {
  std::int32_t smoothMethod = 0;  // 0 least squares, 1 Fourier
  std::int32_t smoothPoints = 7;  // 5, 7 ... 49
  float smoothCutoff = 30.0f;     // 1/s or 1/V
  std::int32_t derivOrder = 1, derivPoints = 7;
  std::int32_t semiMode = 0;  // 0 semi-derivative, 1 semi-integral
  std::int32_t interpDensity = 2;
  float baselineRanges[10] = {};  // five (From, To) pairs of abscissae
  std::int32_t baselineOrder = 6, baselineSave = 0, baselineAlgorithm = 0;
  std::int32_t modifySet = 0;  // data set or segment of Data Point Modifying
  float mathAdd = 0.0f, mathSub = 0.0f, mathMul = 1.0f, mathDiv = 1.0f;
  std::int32_t mathOperation = 0, mathArray = 1;  // operation 0-8; 0 x, 1 y, 2 second-channel y
  std::int32_t override[static_cast<int>(OverrideOf::Count)] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

  std::int32_t& Override(OverrideOf c) { return override[static_cast<int>(c)]; }
};

// "Smoothing" (template 245).
class CSmooth : public platform::TableDialog {
 public:
  CSmooth();
  static const platform::TableDialogDef& Def();
  static constexpr int kIdPoints = 163, kIdCutoff = 164, kIdAfterRun = 165;
  std::int32_t m_method = 0, m_points = 7, m_autoSmooth = 0, m_override = 1;
  float m_cutoff = 30.0f;
};

// "Derivative" (template 147): a change of either list keeps the window longer than the order.
class CDeriv : public platform::TableDialog {
 public:
  CDeriv();
  static const platform::TableDialogDef& Def();
  static constexpr int kIdOrder = 375, kIdPoints = 163;
  std::int32_t m_order = 1, m_points = 7, m_override = 1;

 private:
  void OnListChange();
};

// "Integration" (template 158).
class CInteg : public platform::TableDialog {
 public:
  CInteg();
  static const platform::TableDialogDef& Def();
  std::int32_t m_override = 1;
};

// "Semi-derivative and Semi-integral" (template 143).
class CConvo : public platform::TableDialog {
 public:
  CConvo();
  static const platform::TableDialogDef& Def();
  std::int32_t m_mode = 0, m_override = 1;
};

// "Interpolation" (template 159).
class CInsert : public platform::TableDialog {
 public:
  CInsert();
  static const platform::TableDialogDef& Def();
  static constexpr int kIdDensity = 176;
  // Entry of a kept density: the halvings that bring it down to 2 or less.
  static int EntryOfDensity(int density);
  std::int32_t m_density = 2, m_override = 1;
};

// "Baseline Fitting & Subtraction" (template 518).
class CBaseCorr : public platform::TableDialog {
 public:
  CBaseCorr();
  explicit CBaseCorr(const platform::TableDialogDef& def);  // an earlier series' table
  static const platform::TableDialogDef& Def();
  static constexpr int kIdFrom[5] = {349, 353, 355, 357, 359}, kIdTo[5] = {350, 354, 356, 358, 360};
  static constexpr int kIdOrder = 1314, kIdAlgorithm = 204, kIdSave = 201, kIdViewBaseline = 1312,
                       kIdViewDifference = 1313;
  void DoDataExchange(platform::DataExchange& dx) override;
  float m_ranges[10] = {};
  std::int32_t m_order = 6, m_algorithm = 0, m_save = 0;
  std::int32_t m_viewBaseline = 0, m_viewDifference = 0;  // the buttons' requests
  // The limits a range must lie strictly within (false: no data, nothing checked); asked when the
  // ranges are read back. Unset: not checked here.
  std::function<bool(float& xmin, float& xmax)> m_dataLimits;
};

// "Baseline Correction" (template 135).
class CBaseline : public platform::TableDialog {
 public:
  CBaseline();
  explicit CBaseline(const platform::TableDialogDef& def);
  static const platform::TableDialogDef& Def();
  std::int32_t m_override = 1;
};

// "Data Point Removing" (template 228): beginning points only for techniques other than CV.
class CRemove : public platform::TableDialog {
 public:
  CRemove();
  static const platform::TableDialogDef& Def();
  bool OnInitDialog() override;
  static constexpr int kIdBegin = 349, kIdEnd = 350;
  std::int32_t m_begin = 0, m_end = 0, m_override = 1, m_technique = 0;
};

// The record Data Point Modifying hands to its dialog chooser.
struct ModifyDefinition {
  std::int32_t override = 1, technique = 0, dataSet = 0;
  std::int32_t segments = 32767;  // sweep segments the data hold: the segments that can be chosen
  // Runs CModifyCV, CModifyCC or CModifyGE by the technique; 1 on OK (record updated), 0 on Cancel.
  int EditModifyDefinition();
};

// "Data Point Modifying" of sweeps (template 167): the segment.
class CModifyCV : public platform::TableDialog {
 public:
  CModifyCV();
  static const platform::TableDialogDef& Def();
  void DoDataExchange(platform::DataExchange& dx) override;
  static constexpr int kIdSegment = 349;
  std::int32_t m_dataSet = 0, m_override = 1;
  std::int32_t m_segments = 32767;  // the data's segments: a segment beyond them is refused
};

// "Data Point Modifying" of multi-curve data (template 166): the data set from a list.
class CModifyCC : public platform::TableDialog {
 public:
  CModifyCC();
  static const platform::TableDialogDef& Def();
  bool OnInitDialog() override;
  static constexpr int kIdDataSet = 266;
  std::int32_t m_dataSet = 0, m_override = 1, m_technique = 0;
};

// "Data Point Modifying" of the other techniques (template 169).
class CModifyGE : public platform::TableDialog {
 public:
  CModifyGE();
  static const platform::TableDialogDef& Def();
  std::int32_t m_override = 1;
};

// "Math Operation" (template 165).
class CMathOp : public platform::TableDialog {
 public:
  CMathOp();
  explicit CMathOp(const platform::TableDialogDef& def);
  static const platform::TableDialogDef& Def();
  static constexpr int kIdOperation = 201, kIdArrayX = 210, kIdArrayY = 211, kIdArrayY2 = 1198, kIdAdd = 188,
                       kIdSub = 189, kIdMul = 190, kIdDiv = 191;
  std::int32_t m_operation = 0, m_array = 1, m_override = 1;
  float m_add = 0.0f, m_sub = 0.0f, m_mul = 1.0f, m_div = 1.0f;
};

// "Fourier Spectrum" (template 154): the x scale follows the technique's abscissa.
class CFt : public platform::TableDialog {
 public:
  CFt();
  static const platform::TableDialogDef& Def();
  bool OnInitDialog() override;
  static constexpr int kIdXScale = 201, kIdYScale = 204, kIdYExpression = 206;
  std::int32_t m_xScale = 0, m_yScale = 0, m_yExpression = 0, m_override = 1, m_technique = 0;

 private:
  void SetXScale(int requested);
};

// ---- Dialogs of the earlier eight-channel series that no command opens ----

// The channel and data-segment choice they add: "Channel:" (1448) with "1" to "8" and
// "Data Seg:" (1162) filled by technique when the dialog opens, then both selected.
struct SeriesDataChoice {
  static constexpr int kIdChannel = 1448, kIdDataSeg = 1162;
  std::int32_t m_channel = -1, m_dataSeg = -1;
  std::int32_t m_technique = 0, m_segmentCount = 1;  // set by the caller
  // CV: "1" up to the segment count (at most 10); SWV: the three curves; DPA: forward and
  // reverse; SSF: its twelve segments; nothing for other techniques.
  static std::vector<std::string> Segments(std::int32_t technique, std::int32_t segmentCount);
  void FillAndSelect(platform::Dialog& d) const;
};

// "Baseline Fitting & Subtraction" (template 695).
class CBasecr35 : public CBaseCorr, public SeriesDataChoice {
 public:
  CBasecr35();
  static const platform::TableDialogDef& Def();
  bool OnInitDialog() override;
};

// "Baseline Correction" (template 693).
class CBaseln35 : public CBaseline, public SeriesDataChoice {
 public:
  CBaseln35();
  static const platform::TableDialogDef& Def();
  bool OnInitDialog() override;
};

// "Data Point Modifying" (template 697).
class CModify35 : public platform::TableDialog, public SeriesDataChoice {
 public:
  CModify35();
  static const platform::TableDialogDef& Def();
  bool OnInitDialog() override;
  std::int32_t m_override = 0;
};

// "SECM Data Point Modifying" (template 325): one value shown and its new value.
class CModifySECM : public platform::TableDialog {
 public:
  CModifySECM();
  static const platform::TableDialogDef& Def();
  static constexpr int kIdOriginal = 349, kIdChangeTo = 350;
  float m_original = 0, m_changeTo = 0;
};

// "Math Operation" for eight-channel data (template 724): the data arrays X, Y1 to Y8 and
// "All Y Data" (0 to 9).
class CMathop35 : public CMathOp {
 public:
  CMathop35();
  static const platform::TableDialogDef& Def();
  static constexpr int kIdArrays[10] = {210, 211, 1198, 1215, 1106, 1107, 1108, 1109, 1110, 1111};
};
