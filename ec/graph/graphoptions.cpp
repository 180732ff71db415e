/*
 * Builds the plot options dialog for a measurement technique, runs it on a copy of the settings
 * record, and writes a normalised result back after OK. Edit picks a dialog kind from the
 * technique and its signals, and that one kind then decides which controls the template holds, how
 * the lists are filled and which fields are exchanged. Controls and record members meet only
 * through numeric control ids, so the template, the handlers, OnInitDialog and DoDataExchange have
 * to agree on them for each kind. Plain fields travel through the binding table, while the data
 * list and the shared radio pair reach the record through change handlers.
 */
#include "graph/graphoptions.h"

#include <algorithm>
#include <cmath>

#include "base/plotkind.h"
#include "base/techmodes.h"
#include "base/techname.h"
#include "platform/ui.h"

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;
using platform::FieldBinding;
using K = FieldBinding::Kind;

namespace {


// One index pairs a caption with its screen id and its printer id, so the three arrays must keep
// the same order. The ids are not a plain run: index 1, the baseline, is 267 on screen and 268 on
// the printer, while its neighbours lie between 241 and 249.
void AddSwitches(std::vector<ControlTemplate>& v) {
  v.push_back(platform::Ctl(1001, ControlKind::Group, "Screen"));
  const char* names[5] = {"A&xis", "&Baseline", "H&eader", "Para&m", "&Result"};
  const int screen[5] = {241, 267, 242, 243, 244}, printer[5] = {246, 268, 247, 248, 249};
  for (int i = 0; i < 5; ++i) v.push_back(platform::Ctl(screen[i], ControlKind::Check, names[i]));
  v.push_back(platform::Ctl(1002, ControlKind::Group, "Printer"));
  for (int i = 0; i < 5; ++i) v.push_back(platform::Ctl(printer[i], ControlKind::Check, names[i]));
}

// Controls are appended in display groups, the shared ones first and those of one kind in the
// switch below. Some ids change meaning with the kind: 273 is a segment number or a phase, 201 and
// 202 choose the Z data or the cursor lock, and 270 is a second plot list or the SECM data list.
// Code that handles such an id must therefore test the kind.
DialogTemplate MakeTemplate(GraphOptionsKind kind) {
  DialogTemplate t;
  t.caption = "Graph Options";
  auto& v = t.controls;
  const bool secm = kind == GraphOptionsKind::SECM;
  AddSwitches(v);
  v.push_back(platform::Ctl(1003, ControlKind::Group, "Grid and Inv"));
  v.push_back(platform::Ctl(245, ControlKind::Check, "X &Grid"));
  v.push_back(platform::Ctl(250, ControlKind::Check, "Y &Grid"));
  v.push_back(platform::Ctl(251, ControlKind::Check, "X &Invert"));
  v.push_back(platform::Ctl(252, ControlKind::Check, "Y &Invert"));
  // DoDataExchange binds 1064 under the same SECM test; the two conditions have to change
  // together.
  if (secm) v.push_back(platform::Ctl(1064, ControlKind::Check, "Z &Invert"));
  v.push_back(platform::Ctl(253, ControlKind::Check, "X &Freeze:"));
  v.push_back(platform::Ctl(254, ControlKind::Edit));
  v.push_back(platform::Ctl(1004, ControlKind::Static, "T&o:"));
  v.push_back(platform::Ctl(255, ControlKind::Edit));
  v.push_back(platform::Ctl(256, ControlKind::Check, "Y &Freeze:"));
  v.push_back(platform::Ctl(257, ControlKind::Edit));
  v.push_back(platform::Ctl(1005, ControlKind::Static, "T&o:"));
  v.push_back(platform::Ctl(258, ControlKind::Edit));
  // SECM gets a Z range here where the other kinds get the switch that freezes Y during a run.
  // DoDataExchange splits its bindings the same way.
  if (secm) {
    v.push_back(platform::Ctl(1050, ControlKind::Check, "Z &Freeze"));
    v.push_back(platform::Ctl(1051, ControlKind::Edit));
    v.push_back(platform::Ctl(1006, ControlKind::Static, "To:"));
    v.push_back(platform::Ctl(1052, ControlKind::Edit));
  } else {
    v.push_back(platform::Ctl(1678, ControlKind::Check, "Y Freeze during Run"));
  }
  v.push_back(platform::Ctl(259, ControlKind::Check, "X &Title:"));
  // The last argument matches the text length that DoDataExchange gives for the same id: 60 for
  // titles, 10 for units, 32 for the reference electrode, 120 for the header and 256 for the note.
  // Change both places together.
  v.push_back(platform::Ctl(260, ControlKind::Edit, {}, 60));
  v.push_back(platform::Ctl(1007, ControlKind::Static, "Unit:"));
  v.push_back(platform::Ctl(498, ControlKind::Edit, {}, 10));
  v.push_back(platform::Ctl(261, ControlKind::Check, "Y &Title:"));
  v.push_back(platform::Ctl(262, ControlKind::Edit, {}, 60));
  v.push_back(platform::Ctl(1008, ControlKind::Static, "Unit:"));
  v.push_back(platform::Ctl(499, ControlKind::Edit, {}, 10));
  v.push_back(platform::Ctl(1009, ControlKind::Static, "X &Scale:"));
  v.push_back(platform::Ctl(263, ControlKind::Edit));
  v.push_back(platform::Ctl(1010, ControlKind::Static, "Y &Scale:"));
  v.push_back(platform::Ctl(264, ControlKind::Edit));
  if (secm) {
    v.push_back(platform::Ctl(1011, ControlKind::Group, "Z Data"));
    // OnInitDialog names this pair by its first id and picks a button by index, so 201 is index 0
    // and 202 is index 1. Only the first button of the pair carries the trailing true.
    v.push_back(platform::Ctl(201, ControlKind::Radio, "Current", 0, true));
    v.push_back(platform::Ctl(202, ControlKind::Radio, "Distance"));
  } else {
    v.push_back(platform::Ctl(1011, ControlKind::Group, "Cursor Lock to Data Points"));
    v.push_back(platform::Ctl(201, ControlKind::Radio, "Lock", 0, true));
    v.push_back(platform::Ctl(202, ControlKind::Radio, "Free"));
  }
  v.push_back(platform::Ctl(1012, ControlKind::Static, "Electr&ode Area:"));
  v.push_back(platform::Ctl(520, ControlKind::Edit));
  v.push_back(platform::Ctl(452, ControlKind::Check, "Global"));
  v.push_back(platform::Ctl(530, ControlKind::Check, "C&urrent Density"));
  if (!secm) {
    v.push_back(platform::Ctl(483, ControlKind::Check, "E &vs Reference Electrode"));
    v.push_back(platform::Ctl(1013, ControlKind::Static, "Ref. Ele&ctrode:"));
    v.push_back(platform::Ctl(484, ControlKind::Edit, {}, 32));
  }
  v.push_back(platform::Ctl(1014, ControlKind::Static, "Hea&der:"));
  v.push_back(platform::Ctl(269, ControlKind::Edit, {}, 120));
  v.push_back(platform::Ctl(1015, ControlKind::Static, "&Note:"));
  v.push_back(platform::Ctl(281, ControlKind::Edit, {}, 256));

  switch (kind) {
    case GraphOptionsKind::CC:
      t.id = 175;
      v.push_back(platform::Ctl(1016, ControlKind::Static, "D&ata:"));
      v.push_back(platform::Ctl(266, ControlKind::Combo));
      v.push_back(platform::Ctl(1017, ControlKind::Static, "Data &2:"));
      v.push_back(platform::Ctl(270, ControlKind::Combo));
      v.push_back(platform::Ctl(1018, ControlKind::Group, "3D Options"));
      v.push_back(platform::Ctl(1627, ControlKind::Radio, "Nyquist", 0, true));
      v.push_back(platform::Ctl(1628, ControlKind::Radio, "Bode"));
      v.push_back(platform::Ctl(1626, ControlKind::Check, "Projections Only"));
      break;
    case GraphOptionsKind::CV: case GraphOptionsKind::CV2: case GraphOptionsKind::Tafel:
      // The three sweep kinds share this case but keep separate template ids: 176 for CV, 177 for
      // CV2 and 179 for Tafel.
      t.id = kind == GraphOptionsKind::CV ? 176 : kind == GraphOptionsKind::CV2 ? 177 : 179;
      v.push_back(platform::Ctl(1019, ControlKind::Static, "Segments:"));
      v.push_back(platform::Ctl(273, ControlKind::Edit));
      v.push_back(platform::Ctl(1020, ControlKind::Static, "T&o:"));
      v.push_back(platform::Ctl(274, ControlKind::Edit));
      if (kind != GraphOptionsKind::Tafel) {
        v.push_back(platform::Ctl(450, ControlKind::Check, "Apply to Overlay"));
        v.push_back(platform::Ctl(1528, ControlKind::Check, "CV Time Display"));
      }
      // Plain CV has no data list, which is why OnInitDialog has no case for it and goes straight
      // to the cursor lock buttons.
      if (kind != GraphOptionsKind::CV) {
        v.push_back(platform::Ctl(1016, ControlKind::Static, "D&ata:"));
        v.push_back(platform::Ctl(266, ControlKind::Combo));
      }
      break;
    case GraphOptionsKind::AC:
      t.id = 174;
      v.push_back(platform::Ctl(1016, ControlKind::Static, "D&ata:"));
      v.push_back(platform::Ctl(266, ControlKind::Combo));
      v.push_back(platform::Ctl(1021, ControlKind::Static, "&Phase:"));
      // The same id holds the first segment in the sweep kinds; here DoDataExchange binds it to
      // the float m_fPhase instead.
      v.push_back(platform::Ctl(273, ControlKind::Edit));
      break;
    case GraphOptionsKind::GE: t.id = 178; break;
    case GraphOptionsKind::SECM: {
      t.id = 326;
      v.push_back(platform::Ctl(1022, ControlKind::Static, "Overlay Delay (ms):"));
      v.push_back(platform::Ctl(1261, ControlKind::Edit));
      v.push_back(platform::Ctl(1016, ControlKind::Static, "&Plot:"));
      v.push_back(platform::Ctl(266, ControlKind::Combo));
      v.push_back(platform::Ctl(1023, ControlKind::Static, "D&ata:"));
      v.push_back(platform::Ctl(270, ControlKind::Combo));
      v.push_back(platform::Ctl(1024, ControlKind::Group, "Interactive 3D Options "));
      v.push_back(platform::Ctl(1605, ControlKind::Check, "Color"));
      v.push_back(platform::Ctl(1607, ControlKind::Check, "Y Scale"));
      v.push_back(platform::Ctl(1606, ControlKind::Check, "Gridlines"));
      v.push_back(platform::Ctl(1608, ControlKind::Check, "Triangulate"));
      v.push_back(platform::Ctl(1609, ControlKind::Check, "Smoothing"));
      v.push_back(platform::Ctl(1610, ControlKind::Check, "3D Glasses"));
      v.push_back(platform::Ctl(1025, ControlKind::Static, "Z Scale:"));
      v.push_back(platform::Ctl(1611, ControlKind::Edit));
      v.push_back(platform::Ctl(1026, ControlKind::Static,
                    "Mouse clicks:\nLeft-drag rotate\nMid-drag move\nRight-drag zoom\nWheel zoom"));
      v.push_back(platform::Ctl(1027, ControlKind::Static, "Axes:"));
      ControlTemplate axes = platform::Ctl(1612, ControlKind::Combo);
      // These items are fixed, so they are set in the template, whereas lists 266 and 270 depend
      // on the record and are filled in OnInitDialog. The position is what m_n3dAxes stores, from
      // 0 for Outer to 5 for None, so reordering the items would change the meaning of stored
      // records.
      axes.items = {"Outer", "Closest", "Furthest", "Static", "All", "None"};
      v.push_back(axes);
      break;
    }
  }
  ControlTemplate ok = platform::Ctl(platform::kIdcOk, ControlKind::Button, "OK");
  ok.defaultButton = true;
  v.push_back(ok);
  v.push_back(platform::Ctl(platform::kIdcCancel, ControlKind::Button, "Cancel"));
  v.push_back(platform::Ctl(platform::kIdcHelp, ControlKind::Button, "&Help"));
  return t;
}

// These six techniques offer the channels themselves in the data list. ChooseGraphOptionsDialog
// and Edit spell out the same six, so a technique added here has to be added there too.
bool IsTwoChannelPulse(int t) {
  return t == kTechDpv || t == kTechNpv || t == kTechTpa || t == kTechDnpv || t == kTechPac || t == kTechStep;
}

}  // namespace

// Both the filling of the lists and the translation of a chosen position use this snapshot. No
// control edits the members copied here, so a position keeps its meaning while the dialog is open.
PlotListSignals CGraphOptions::Signals() const {
  PlotListSignals s;
  s.technique = m_nTechnique;
  s.secondChannel = m_bSecondChannel;
  s.voltageChannel = m_bVoltageChannel;
  s.auxCurrent = m_bAuxCurrent;
  s.qcm = m_bQcm;
  s.qcmResistance = m_bQcmResistance;
  s.scanMode = m_nScanMode;
  s.noiseMode = m_nNoiseMode;
  s.pointCount2 = m_nPointCount2;
  return s;
}

// The technique decides first, and the extra signals only refine the choice. A CV with a second
// channel opens CV2, which has a data list, while one without extra signals opens CV. LSV takes
// CV2 in either case, and Edit tells its single-signal form apart with the linearSweep flag.
GraphOptionsKind ChooseGraphOptionsDialog(const CGraphOptions& r) {
  const int t = r.m_nTechnique;
  // The auxiliary current does not count here; it reaches the plot lists only through Signals.
  const bool extra = r.m_bSecondChannel || r.m_bVoltageChannel || r.m_bQcm;
  switch (t) {
    case kTechCv:
    case kTechScv: return extra ? GraphOptionsKind::CV2 : GraphOptionsKind::CV;
    case kTechLsv: return GraphOptionsKind::CV2;
    case kTechTafel: return GraphOptionsKind::Tafel;
    case kTechAcv:
    case kTechShacv: return GraphOptionsKind::AC;
    case kTechSecm: return GraphOptionsKind::SECM;
    case kTechDpv:
    case kTechNpv:
    case kTechTpa:
    case kTechDnpv:
    case kTechPac:
    case kTechStep: return r.m_bSecondChannel ? GraphOptionsKind::CC : GraphOptionsKind::GE;
    case kTechHmv:
    case kTechSpc:
    case kTechSwg:
    case kTechSonic:
    case kTechSmpl: return GraphOptionsKind::GE;
    default:
      // Numbers outside the known techniques fall back to GE, the kind that adds no controls of
      // its own. A known technique without a case above gets CC.
      if (t >= kTechniqueCount || t < kTechCv) return GraphOptionsKind::GE;
      return GraphOptionsKind::CC;
  }
}

// The template is built from the kind before the members are set, and the record is copied, so
// nothing the user does reaches the caller's record directly. The body settles whether list 266
// edits the channel or the plot kind; OnDataListChange, OnInitDialog and Edit all rely on that
// answer.
CGraphOptionsDialog::CGraphOptionsDialog(GraphOptionsKind kind, const CGraphOptions& rec, bool linearSweep)
    : platform::Dialog(MakeTemplate(kind)), m_rec(rec), kind_(kind), linearSweep_(linearSweep) {
  const int t = m_rec.m_nTechnique;
  if (kind_ == GraphOptionsKind::CV2) {
    listEditsChannel_ = true;
  } else if (kind_ == GraphOptionsKind::CC) {
    // Outside the pulse techniques the list edits the channel only when the second channel is the
    // sole extra signal. With a voltage channel or QCM present, or for the three techniques
    // excluded below, it selects a plot kind instead.
    if (IsTwoChannelPulse(t)) listEditsChannel_ = true;
    else
      listEditsChannel_ = m_rec.m_bSecondChannel && !m_rec.m_bVoltageChannel && !m_rec.m_bQcm && t != kTechCp &&
                          t != kTechDdpa && t != kTechIchrg;
  }
  // DoDataExchange has no binding for list 266, the axes list or the 201 and 202 buttons, so these
  // handlers are what carries the user's choice into the record.
  On(IDC_GO_DATA, [this] { OnDataListChange(); }, Notify::SelChange);
  On(IDC_GO_DATA2, [this] {
    // In the CC dialog the same list is bound to m_nPlotKind2 by DoDataExchange, so this handler
    // must leave it alone there.
    if (kind_ == GraphOptionsKind::SECM) m_rec.m_nSecmData = GetSel(IDC_GO_DATA2);
  }, Notify::SelChange);
  On(IDC_GO_AXES3D, [this] { m_rec.m_n3dAxes = GetSel(IDC_GO_AXES3D); }, Notify::SelChange);
  // The stored values run in opposite directions: the first button stores 0 in m_nZData for SECM,
  // but 1 in m_bCursorLock for the other kinds.
  On(IDC_GO_LOCK, [this] {
    if (kind_ == GraphOptionsKind::SECM) m_rec.m_nZData = 0;
    else m_rec.m_bCursorLock = 1;
  });
  On(IDC_GO_FREE, [this] {
    if (kind_ == GraphOptionsKind::SECM) m_rec.m_nZData = 1;
    else m_rec.m_bCursorLock = 0;
  });
}

// In a CC dialog that lists plot kinds, the entries shown vary with the signals, so a position
// must be translated before it is stored. In the remaining kinds the position is itself the
// channel or plot kind. With nothing selected the record keeps its value.
void CGraphOptionsDialog::OnDataListChange() {
  int sel = GetSel(IDC_GO_DATA);
  if (sel < 0) return;
  if (listEditsChannel_) m_rec.m_nChannel = sel;
  else if (kind_ == GraphOptionsKind::CC) m_rec.m_nPlotKind = PositionToPlotKind(m_rec.Signals(), sel);
  else m_rec.m_nPlotKind = sel;
}

bool CGraphOptionsDialog::OnInitDialog() {
  const PlotListSignals s = m_rec.Signals();
  // Clearing first keeps each list position equal to the item's index in the vector, which the
  // selections below depend on. Each list is filled before its selection is set.
  auto fill = [this](int id, const std::vector<std::string>& items) {
    ResetContent(id);
    for (const auto& i : items) AddString(id, i);
  };
  switch (kind_) {
    case GraphOptionsKind::CV2:
      fill(IDC_GO_DATA, SweepPlotList(linearSweep_, s));
      SetSel(IDC_GO_DATA, m_rec.m_nChannel);
      break;
    case GraphOptionsKind::Tafel:
      fill(IDC_GO_DATA, TafelPlotList());
      SetSel(IDC_GO_DATA, m_rec.m_nPlotKind);
      break;
    case GraphOptionsKind::AC:
      fill(IDC_GO_DATA, AcPlotList(m_rec.m_nTechnique, m_rec.m_bQcm != 0));
      SetSel(IDC_GO_DATA, m_rec.m_nPlotKind);
      break;
    case GraphOptionsKind::CC: {
      const int t = m_rec.m_nTechnique;
      std::vector<std::string> items;
      // A technique that meets neither test leaves items empty, and so the list too.
      if (IsTwoChannelPulse(t)) items = {"Current 1", "Current 2", "Current 1 & 2"};
      else if (t >= kTechCa && t <= kTechIchrg) items = GeneralPlotList(s);
      if ((t == kTechPsc && m_rec.m_bSecondChannel && !ProbeScanStoresSecondTrace(m_rec.m_nScanMode)) ||
          (t == kTechSsf && m_rec.m_bSecondChannel) || t == kTechSisecm) {
        // The reference picks whichever member this list edits. A stored value above 2 returns to
        // the first entry, so 4 becomes 0, while 2 stays. The change is made in the dialog's own
        // copy and is lost on Cancel.
        int& member = listEditsChannel_ ? m_rec.m_nChannel : m_rec.m_nPlotKind;
        if (member > 2) member = 0;
      }
      fill(IDC_GO_DATA, items);
      fill(IDC_GO_DATA2, SecondPlotList(s));
      // The reverse of the translation in OnDataListChange: a stored plot kind becomes its
      // position among the entries shown for these signals.
      SetSel(IDC_GO_DATA, listEditsChannel_ ? m_rec.m_nChannel : PlotKindToPosition(s, m_rec.m_nPlotKind));
      SetSel(IDC_GO_DATA2, m_rec.m_nPlotKind2);
      CheckRadio(IDC_GO_NYQUIST, m_rec.m_n3dView);
      break;
    }
    case GraphOptionsKind::SECM:
      fill(IDC_GO_DATA, SecmPlotList());
      fill(IDC_GO_DATA2, SecmDataList(m_rec.m_nScanMode, m_rec.m_bSecondChannel != 0));
      SetSel(IDC_GO_DATA, m_rec.m_nPlotKind);
      SetSel(IDC_GO_DATA2, m_rec.m_nSecmData);
      SetSel(IDC_GO_AXES3D, m_rec.m_n3dAxes);
      CheckRadio(IDC_GO_LOCK, m_rec.m_nZData == 0 ? 0 : m_rec.m_nZData == 1 ? 1 : -1);
      // Returning here keeps the cursor lock line below from overwriting the Z data choice, since
      // both use the same pair of buttons.
      return true;
    default: break;
  }
  // Only the value 1 selects Lock; any other value shows Free.
  CheckRadio(IDC_GO_LOCK, m_rec.m_bCursorLock == 1 ? 0 : 1);
  return true;
}

// The table holds pointers into m_rec, and the same table describes every field whichever way the
// data moves. An id belongs in it only if MakeTemplate creates that control for this kind.
void CGraphOptionsDialog::DoDataExchange(platform::DataExchange& dx) {
  CGraphOptions& r = m_rec;
  auto chk = [](int id, std::int32_t& m) { return FieldBinding{id, K::Check, &m}; };
  auto num = [](int id, float& m) { return FieldBinding{id, K::Float, &m}; };
  // The trailing true switches the range on; num leaves it out, so axis limits and the electrode
  // area are taken without bounds.
  auto rng = [](int id, float& m, double lo, double hi) { return FieldBinding{id, K::Float, &m, lo, hi, true}; };
  auto irng = [](int id, std::int32_t& m, double lo, double hi) { return FieldBinding{id, K::Int, &m, lo, hi, true}; };
  auto txt = [](int id, std::string& m, int n) { return FieldBinding{id, K::Text, &m, 0, 0, false, n}; };
  const bool secm = kind_ == GraphOptionsKind::SECM;
  std::vector<FieldBinding> f = {
      chk(241, r.m_bScreenAxis),   chk(267, r.m_bScreenBaseline), chk(242, r.m_bScreenHeader),
      chk(243, r.m_bScreenParam),  chk(244, r.m_bScreenResult),   chk(246, r.m_bPrinterAxis),
      chk(268, r.m_bPrinterBaseline), chk(247, r.m_bPrinterHeader), chk(248, r.m_bPrinterParam),
      chk(249, r.m_bPrinterResult), chk(245, r.m_bXGrid),         chk(250, r.m_bYGrid),
      chk(251, r.m_bXInvert),      chk(252, r.m_bYInvert),        chk(253, r.m_bXFreeze),
      num(254, r.m_fXFrom),        num(255, r.m_fXTo),            chk(256, r.m_bYFreeze),
      num(257, r.m_fYFrom),        num(258, r.m_fYTo)};
  if (secm) {
    f.insert(f.end(), {chk(1064, r.m_bZInvert), chk(1050, r.m_bZFreeze), num(1051, r.m_fZFrom), num(1052, r.m_fZTo)});
  } else {
    f.push_back(chk(1678, r.m_bYFreezeDuringRun));
  }
  f.insert(f.end(), {chk(259, r.m_bXTitle), txt(260, r.m_strXTitle, 60), txt(498, r.m_strXUnit, 10),
                     chk(261, r.m_bYTitle), txt(262, r.m_strYTitle, 60), txt(499, r.m_strYUnit, 10),
                     rng(263, r.m_fXScale, 0.1, 1.0), rng(264, r.m_fYScale, 0.1, 1.0), num(520, r.m_fArea),
                     chk(452, r.m_bAreaGlobal), chk(530, r.m_bCurrentDensity)});
  if (!secm) f.insert(f.end(), {chk(483, r.m_bEvsRef), txt(484, r.m_strRefElectrode, 32)});
  f.insert(f.end(), {txt(269, r.m_strHeader, 120), txt(281, r.m_strNote, 256)});
  switch (kind_) {
    case GraphOptionsKind::CV: case GraphOptionsKind::CV2:
      // These bounds are fixed for the kind, 9999 here and 999 for Tafel. The number of segments
      // in the data is applied later, in Edit.
      f.insert(f.end(), {irng(273, r.m_nSegFrom, 1, 9999), irng(274, r.m_nSegTo, 1, 9999),
                         chk(450, r.m_bApplyToOverlay), chk(1528, r.m_bCvTimeDisplay)});
      break;
    case GraphOptionsKind::Tafel:
      f.insert(f.end(), {irng(273, r.m_nSegFrom, 1, 999), irng(274, r.m_nSegTo, 1, 999)});
      break;
    case GraphOptionsKind::AC: f.push_back(rng(273, r.m_fPhase, -360, 360)); break;
    case GraphOptionsKind::CC:
      f.insert(f.end(), {FieldBinding{270, K::ComboIndex, &r.m_nPlotKind2}, FieldBinding{1627, K::Radio, &r.m_n3dView},
                         chk(1626, r.m_b3dProjectionsOnly)});
      break;
    case GraphOptionsKind::SECM:
      f.insert(f.end(), {rng(1261, r.m_fOverlayDelay, 0, 100000), chk(1605, r.m_b3dColor), chk(1607, r.m_b3dYScale),
                         chk(1606, r.m_b3dGridlines), chk(1608, r.m_b3dTriangulate), chk(1609, r.m_b3dSmoothing),
                         chk(1610, r.m_b3dGlasses), rng(1611, r.m_f3dZScale, 0.25, 3.0)});
      break;
    default: break;
  }
  platform::ExchangeFields(dx, f);
}

// Two copies keep the record intact: the dialog edits its own, and the result is normalised in
// another. This record is assigned only at the end, so leaving on Cancel changes nothing.
int CGraphOptions::Edit() {
  const GraphOptionsKind kind = ChooseGraphOptionsDialog(*this);
  // An LSV without a second channel, voltage channel or QCM counts as a single segment. The flag
  // also selects the list that SweepPlotList returns.
  const bool linearSweep = m_nTechnique == kTechLsv && !m_bSecondChannel && !m_bVoltageChannel && !m_bQcm;
  CGraphOptions loaded = *this;
  if (linearSweep) loaded.m_nSegFrom = loaded.m_nSegTo = 1;
  CGraphOptionsDialog dlg(kind, loaded, linearSweep);
  if (dlg.DoModal() != platform::kIdOk) return 0;
  CGraphOptions r = dlg.m_rec;
  // Input-only fields are never changed by a dialog.
  r.m_bAuxCurrent = m_bAuxCurrent;
  r.m_bSecondChannel = m_bSecondChannel;
  r.m_bVoltageChannel = m_bVoltageChannel;
  r.m_bQcm = m_bQcm;
  r.m_bQcmResistance = m_bQcmResistance;
  r.m_nTechnique = m_nTechnique;
  r.m_nScanMode = m_nScanMode;
  r.m_nNoiseMode = m_nNoiseMode;
  r.m_nPointCount2 = m_nPointCount2;
  r.m_fSegments = m_fSegments;
  // When the CC list edits the channel, the user had no plot kind to choose, so the current plot
  // is set. The six pulse techniques also edit the channel but keep the plot kind they came with.
  if (kind == GraphOptionsKind::CC && dlg.ListEditsChannel() &&
      !(m_nTechnique == kTechDpv || m_nTechnique == kTechNpv || m_nTechnique == kTechTpa || m_nTechnique == kTechDnpv ||
        m_nTechnique == kTechPac || m_nTechnique == kTechStep))
    r.m_nPlotKind = plotkind::kCurrentPlot;
  if (kind == GraphOptionsKind::CV || kind == GraphOptionsKind::CV2 || kind == GraphOptionsKind::Tafel) {
    // The segment count is held to what fits an int.
    float segs = std::isfinite(r.m_fSegments) ? std::clamp(r.m_fSegments, -2.0e9f, 2.0e9f) : 0.0f;
    // The cast drops the fraction, so 2.7 segments give 2. The clamp before it matters because
    // converting a float outside the int range is undefined.
    int n = static_cast<int>(segs);
    // Both ends are limited to the segment count and then put in order. With 3 segments, an entry
    // of 5 to 2 is first cut to 3 to 2 and then swapped to 2 to 3.
    if (r.m_nSegFrom > n) r.m_nSegFrom = n;
    if (r.m_nSegTo > n) r.m_nSegTo = n;
    if (r.m_nSegFrom > r.m_nSegTo) std::swap(r.m_nSegFrom, r.m_nSegTo);
    // This comes last so that a linear sweep ends with segment 1 to 1 whatever was entered or
    // limited above.
    if (linearSweep) r.m_nSegFrom = r.m_nSegTo = 1;
  }
  if (!(r.m_fArea > 0)) r.m_fArea = 1.0f;  // also a NaN area
  // Limits typed in reverse are exchanged rather than refused, so 5 to -2 becomes -2 to 5.
  // Plotting measures a point from the lower limit and treats the upper one as the larger; a
  // reversed axis is requested through the invert switches.
  if (r.m_fXTo < r.m_fXFrom) std::swap(r.m_fXFrom, r.m_fXTo);
  if (r.m_fYTo < r.m_fYFrom) std::swap(r.m_fYFrom, r.m_fYTo);
  *this = r;
  return 1;
}
