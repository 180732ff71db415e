// The plot settings record of Graphics > Graph Options and the family of
// "Graph Options" dialogs that edit it. The command fills the record from the
// document and the settings, calls Edit, and on 1 stores it back.
#pragma once
#include <cstdint>
#include <string>

#include "graph/plotkinds.h"
#include "platform/dialog.h"

class CGraphOptions {
 public:
  std::int32_t m_bPrinterAxis = 0, m_bPrinterBaseline = 0, m_bPrinterHeader = 0, m_bPrinterParam = 0,
               m_bPrinterResult = 0;
  std::int32_t m_bScreenAxis = 0, m_bScreenBaseline = 0, m_bScreenHeader = 0, m_bScreenParam = 0,
               m_bScreenResult = 0;
  std::int32_t m_bXFreeze = 0, m_bYFreeze = 0, m_bYFreezeDuringRun = 0, m_bZFreeze = 0;
  std::int32_t m_bXGrid = 0, m_bYGrid = 0, m_bXInvert = 0, m_bYInvert = 0, m_bZInvert = 0;
  std::int32_t m_bXTitle = 0, m_bYTitle = 0, m_bEvsRef = 0;
  std::int32_t m_bAuxCurrent = 0, m_bSecondChannel = 0, m_bVoltageChannel = 0, m_bQcm = 0, m_bQcmResistance = 0;
  std::int32_t m_bCurrentDensity = 0, m_bCursorLock = 0, m_bAreaGlobal = 0, m_bCvTimeDisplay = 0,
               m_bApplyToOverlay = 0;
  std::int32_t m_nTechnique = 0, m_nPlotKind = 0, m_nPlotKind2 = 0, m_nScanMode = 0, m_nZData = 0, m_nSecmData = 0,
               m_nChannel = 0, m_nNoiseMode = 0, m_nSegFrom = 1, m_nSegTo = 1, m_nPointCount2 = 0;
  float m_fSegments = 1, m_fPhase = 0, m_fArea = 1;
  float m_fXFrom = 0, m_fXTo = 1, m_fYFrom = 0, m_fYTo = 1, m_fZFrom = 0, m_fZTo = 1;
  float m_fXScale = 1, m_fYScale = 1, m_fOverlayDelay = 0;
  std::string m_strHeader, m_strNote, m_strXTitle, m_strXUnit, m_strYTitle, m_strYUnit, m_strRefElectrode;
  std::int32_t m_b3dColor = 0, m_b3dGridlines = 0, m_b3dTriangulate = 0, m_b3dYScale = 0, m_b3dSmoothing = 0,
               m_b3dGlasses = 0;
  float m_f3dZScale = 1;
  std::int32_t m_n3dAxes = -1, m_n3dView = 0, m_b3dProjectionsOnly = 0;

  // Runs the dialog that fits the technique; 1 after OK (values edited and
  // normalised), 0 after Cancel (record unchanged).
  int Edit();
  PlotListSignals Signals() const;
};

// Which member of the family a technique and its signals open.
enum class GraphOptionsKind { CC, CV, CV2, Tafel, AC, GE, SECM };
GraphOptionsKind ChooseGraphOptionsDialog(const CGraphOptions& r);

// One table-driven class for the whole family; the named classes below only
// choose the template.
class CGraphOptionsDialog : public platform::Dialog {
 public:
  CGraphOptionsDialog(GraphOptionsKind kind, const CGraphOptions& rec, bool linearSweep = false);
  bool OnInitDialog() override;
  void DoDataExchange(platform::DataExchange& dx) override;
  GraphOptionsKind Kind() const { return kind_; }
  CGraphOptions m_rec;  // the members, one per control value

  // What list 266 edits in this dialog.
  bool ListEditsChannel() const { return listEditsChannel_; }

 private:
  void OnDataListChange();
  GraphOptionsKind kind_;
  bool linearSweep_;
  bool listEditsChannel_ = false;
};

class COptionCC : public CGraphOptionsDialog {
 public:
  explicit COptionCC(const CGraphOptions& r) : CGraphOptionsDialog(GraphOptionsKind::CC, r) {}
};
class COptionCV : public CGraphOptionsDialog {
 public:
  explicit COptionCV(const CGraphOptions& r) : CGraphOptionsDialog(GraphOptionsKind::CV, r) {}
};
class COptCV2 : public CGraphOptionsDialog {
 public:
  COptCV2(const CGraphOptions& r, bool linearSweep) : CGraphOptionsDialog(GraphOptionsKind::CV2, r, linearSweep) {}
};
class COptTafel : public CGraphOptionsDialog {
 public:
  explicit COptTafel(const CGraphOptions& r) : CGraphOptionsDialog(GraphOptionsKind::Tafel, r) {}
};
class COptionAC : public CGraphOptionsDialog {
 public:
  explicit COptionAC(const CGraphOptions& r) : CGraphOptionsDialog(GraphOptionsKind::AC, r) {}
};
class COptionGE : public CGraphOptionsDialog {
 public:
  explicit COptionGE(const CGraphOptions& r) : CGraphOptionsDialog(GraphOptionsKind::GE, r) {}
};
class COptionSECM : public CGraphOptionsDialog {
 public:
  explicit COptionSECM(const CGraphOptions& r) : CGraphOptionsDialog(GraphOptionsKind::SECM, r) {}
};

// Control ids shared by tests and the templates.
enum GraphOptionsIds {
  IDC_GO_DATA = 266, IDC_GO_DATA2 = 270, IDC_GO_SEGFROM = 273, IDC_GO_SEGTO = 274, IDC_GO_PHASE = 273,
  IDC_GO_LOCK = 201, IDC_GO_FREE = 202, IDC_GO_XSCALE = 263, IDC_GO_YSCALE = 264, IDC_GO_HEADER = 269,
  IDC_GO_NOTE = 281, IDC_GO_AREA = 520, IDC_GO_XFROM = 254, IDC_GO_XTO = 255, IDC_GO_YFROM = 257, IDC_GO_YTO = 258,
  IDC_GO_NYQUIST = 1627, IDC_GO_BODE = 1628, IDC_GO_AXES3D = 1612,
};
