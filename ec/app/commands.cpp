/*
 * Holds the program's commands as one table and hooks them to the objects that carry them out. A
 * row joins a command id, or a run of ids, with its caption, its places on menus and toolbars, a
 * handler, and a rule that greys or ticks it. Handlers and rules are tagged with the kind of
 * target they need, and BindCommands gives a target just those with its tag, which makes the casts
 * inside them valid. The document rules read the run, plot and technique state, and a few also
 * change it. The table is built once, on first use.
 */
#include "app/commands.h"

#include <initializer_list>
#include <type_traits>

#include "app/doccmds.h"
#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "app/mainframe.h"
#include "base/frameflags.h"
#include "base/settings.h"
#include "base/techname.h"
#include "circuitsim/impsim.h"
#include "instrument/runflags.h"

using platform::CmdUI;

namespace {

bool In(int v, std::initializer_list<int> set) {
  for (int s : set)
    if (s == v) return true;
  return false;
}

// ---- handlers: a member of the target, or a small function of it

template <class T>
constexpr CmdOwner OwnerOf();
// These specialisations tie a target class to the tag that BindCommands compares. They must stand
// before the first Do, DoWith or RuleOf that uses them, and a new target class needs one of its
// own, because the general template has no body.
template <>
constexpr CmdOwner OwnerOf<CEcDoc>() { return CmdOwner::Doc; }
template <>
constexpr CmdOwner OwnerOf<CMainFrame>() { return CmdOwner::Frame; }
template <>
constexpr CmdOwner OwnerOf<CEcApp>() { return CmdOwner::App; }
template <>
constexpr CmdOwner OwnerOf<platform::View>() { return CmdOwner::View; }

// An action with the kind of target it may be called on. The function takes the base class, so the
// owner tag is the only record of the real type. A default Handler, with owner None and an empty
// function, stands for a command without an action.
struct Handler {
  CmdOwner owner = CmdOwner::None;
  std::function<void(platform::CommandTarget&, int)> fn;
};
// The counterpart of Handler for the state of a menu item or button. It reports through CmdUI;
// where a rule calls Enable twice, the later call is the one meant to count.
struct Rule {
  CmdOwner owner = CmdOwner::None;
  std::function<void(platform::CommandTarget&, CmdUI&)> fn;
};

// Wraps a member function without arguments. The command id is dropped, so a row that covers
// several ids needs DoWith instead. The downcast is unchecked and relies on the owner tag having
// been honoured when the handler was bound.
template <class T>
Handler Do(void (T::*member)()) {
  return {OwnerOf<T>(), [member](platform::CommandTarget& t, int) { (static_cast<T&>(t).*member)(); }};
}
// Accepts a callable that takes the target alone or the target and the command id. The form is
// chosen at compile time, so a callable that fits neither fails to build. The id matters for rows
// with a range, such as the recent files and the channels.
template <class T, class F>
Handler DoWith(F f) {
  return {OwnerOf<T>(), [f](platform::CommandTarget& t, int id) {
            if constexpr (std::is_invocable_v<F, T&, int>) f(static_cast<T&>(t), id);
            else f(static_cast<T&>(t));
          }};
}
const Handler kNone{};

// Builds a rule for any target class. The class given here need not be the class of the row's
// handler: closing a file is done by CEcApp, while its rule reads CEcDoc.
template <class T, class F>
Rule RuleOf(F f) {
  return {OwnerOf<T>(), [f](platform::CommandTarget& t, CmdUI& ui) { f(static_cast<T&>(t), ui); }};
}
template <class F>
Rule DocRule(F f) {
  return RuleOf<CEcDoc>(f);
}
const Rule kNoRule{};

// ---- the document's states that the rules read

bool Pending(const CEcDoc& d) { return d.m_runRequested != 0; }
bool Spectrum(const CEcDoc& d) { return d.m_params.m_procFourierSpectra != 0; }
// A range test, so it depends on the numeric order of the plot-mode constants. A mode added
// between the two ends would count as multi-curve without any change here.
bool MultiCurve(const CEcDoc& d) {
  return d.m_plotMode >= CEcDoc::kPlotOverlay && d.m_plotMode <= CEcDoc::kPlotTwoCurve;
}
bool NoPoints(const CEcDoc& d) { return d.m_pointCount < 1; }
// The instrument is busy with a run, a simulation or a command of this or another window: the
// commands that talk to it (the Setup and Control menus, the simulation, the program update)
// wait, in every window.
bool Busy(const CEcDoc& d) { return d.InstrumentBusy(); }

// Disabled while a run is pending.
const Rule kIdle = DocRule([](CEcDoc& d, CmdUI& ui) { ui.Enable(!Pending(d)); });
// Stricter than kIdle, which looks only at this document's own pending run. Use it for commands
// that talk to the instrument, since another window may be holding it.
const Rule kInstrumentIdle = DocRule([](CEcDoc& d, CmdUI& ui) { ui.Enable(!Busy(d)); });
// Does not look at the run, so a command with this rule stays available while one is pending.
// kHasDataIdle is the variant that waits.
const Rule kHasData = DocRule([](CEcDoc& d, CmdUI& ui) { ui.Enable(d.HasData()); });
// Commands on the present data that wait for the run or the circuit editor to end.
const Rule kHasDataIdle = DocRule([](CEcDoc& d, CmdUI& ui) { ui.Enable(d.HasData() && !d.IsBusy()); });
const Rule kGreyed = DocRule([](CEcDoc&, CmdUI& ui) { ui.Enable(false); });
// The bars cannot be hidden. (The document's rule: the document holds the command's handler,
// and the route stops at the first target that handles a command.)
const Rule kBarShown = DocRule([](CEcDoc&, CmdUI& ui) {
  // Ticked and greyed together: the item shows that the bar is on, but cannot be chosen.
  ui.SetCheck(1);
  ui.Enable(false);
});

// DataProc commands of the common shape: run pending, spectrum, multi-curve plot, no points,
// or a technique of the set.
Rule ProcRule(std::initializer_list<int> set) {
  // The list is copied because the array behind an initializer_list ends with the expression that
  // made it, while the rule lives as long as the table. Capturing the list itself would leave the
  // rule reading dead memory.
  std::vector<int> techs(set);
  return DocRule([techs](CEcDoc& d, CmdUI& ui) {
    bool inSet = false;
    for (int t : techs) inSet = inSet || t == d.m_technique;
    // The set names the techniques that are refused, not those allowed. With ProcRule({kTechCa,
    // kTechCc}), a document in kTechCv with points and no pending run is enabled, and one in
    // kTechCa is greyed. A new technique is therefore allowed until it is added to the set.
    ui.Enable(!Pending(d) && !Spectrum(d) && !MultiCurve(d) && !NoPoints(d) && !inSet);
  });
}

// The commands that act on a run in progress (pause, reverse, zero current or time) do
// nothing without one: greyed then, whatever the rule of the technique gives.
Rule DuringRun(void (*rule)(CEcDoc&, CmdUI&)) {
  return DocRule([rule](CEcDoc& d, CmdUI& ui) {
    // The technique's rule runs first, whatever the run state, so its tick marks and its effects
    // on the document happen even when the command ends up greyed. The test after it can only
    // grey, never enable.
    rule(d, ui);
    if (!Pending(d) || g_docCommandsLocked) ui.Enable(false);
  });
}
// Stop Run is always at hand: it stops a run in progress (of any window) or a running CV fit.
const Rule kStopRule = DocRule([](CEcDoc&, CmdUI& ui) { ui.Enable(true); });

void ZeroRule(CEcDoc& d, CmdUI& ui) { ui.Enable(d.m_technique == kTechIt && !(d.m_params.m_si < 0.0019999)); }

// Tells apart the techniques whose pause depends on speed, those that cannot pause at all, and the
// rest, which can. The tick shows that a pause has been requested. A technique missing from the
// list below falls into the last group and may be paused.
void PauseResumeRule(CEcDoc& d, CmdUI& ui) {
  const ExperimentParams& p = d.m_params;
  const int t = d.m_technique;
  if (t == kTechCv || t == kTechLsv) {
    // The small excess over 0.5 lets a rate of 0.5 pass in spite of rounding. A rate of 1.0 is
    // greyed for a real run but allowed for a simulation, whose flag is tested first.
    if (d.m_simRequested || p.m_scanRate <= 0.500001) {
      ui.Enable(true);
      ui.SetCheck(d.m_runControl.pauseRequested);
    } else {
      ui.Enable(false);
    }
  } else if (t == kTechIt) {
    // This branch only ever greys. At an interval of 0.01 or more the item keeps the state it came
    // with, and no tick is set; 0.001 greys it.
    if (p.m_dataInterval < 0.00999999) ui.Enable(false);
  } else if (In(t, {kTechCa, kTechCc, kTechBe, kTechImp, kTechCp, kTechPsa, kTechImpt, kTechDpa, kTechTpa, kTechDdpa,
                    kTechCpcr, kTechSecm, kTechPac, kTechImpe, kTechQcm, kTechIstep, kTechIpad, kTechEcn, kTechLvdt,
                    kTechFtacv, kTechZccc, kTechIchrg})) {
    ui.Enable(false);
  } else {
    ui.Enable(true);
    ui.SetCheck(d.m_runControl.pauseRequested);
  }
}

void ReverseScanRule(CEcDoc& d, CmdUI& ui) {
  const ExperimentParams& p = d.m_params;
  const int t = d.m_technique;
  if (t == kTechCv) {
    ui.Enable(d.m_simRequested || p.m_scanRate <= 0.500001);
    // Comes after the speed test so that it wins: with m_sequentialChannels at 1, even a slow scan
    // cannot be reversed.
    if (p.m_sequentialChannels == 1) ui.Enable(false);
  } else if (t == kTechImp) {
    // This branch sets no state of its own. Working out the rule can call into the document here,
    // so it is not a pure query and should not be run just to look at the result.
    if (d.m_circuitEditorOn && g_cvFitPass == 0) d.OnSimMechanism();
  } else {
    ui.Enable(false);
  }
}

// Decides whether compensation can be set up, and for techniques that do not allow it also cancels
// what was set up before. The state is thus cleared by refreshing the command, not by changing the
// technique.
void IrCompensationRule(CEcDoc& d, CmdUI& ui) {
  // Must return before the technique test. The branch below clears the compensation state, which
  // would pull it from under a run in progress. A sensitivity index above 23 greys the command
  // too, but leaves the stored values alone.
  if (Busy(d) || d.m_params.m_sensIndex > 23) {
    ui.Enable(false);
    return;
  }
  const int t = d.m_technique;
  // kTechTafel is refused only with automatic sensitivity; with a fixed one it goes on to the
  // enabled case. The listed techniques are refused either way.
  if ((t == kTechTafel && d.m_params.m_autoSens) ||
      In(t, {kTechBe, kTechImp, kTechCp, kTechPsa, kTechCpcr, kTechOcpt, kTechQcm, kTechIstep, kTechSonic, kTechIchrg})) {
    ui.Enable(false);
    // No compensation for the next run: the flag the run entry reads, with the dialog's copies.
    IrCompState& ir = d.m_run.ir;
    // The run's flags and the document's copies are cleared together. Clearing one side alone
    // would let the dialog and the next run disagree about whether compensation is on.
    ir.testValid = ir.forNextRun = ir.compWord = 0;
    d.m_irTestDone = d.m_irCompNextRun = d.m_irTestSwitch = d.m_irCompRange = 0;
    d.m_params.compensatedR = d.m_params.uncompensatedR = 0.0f;
    return;
  }
  ui.Enable(true);
}

// For kTechCv and kTechLsv the filter is out of reach only when the scan is slow and the
// sensitivity automatic. A rate of 0.005 with automatic sensitivity is greyed; the same rate with
// a fixed one, or a rate of 0.1 with either, is enabled.
void FilterSettingRule(CEcDoc& d, CmdUI& ui) {
  const ExperimentParams& p = d.m_params;
  const int t = d.m_technique;
  if (Busy(d)) ui.Enable(false);
  else if (t == kTechCv || t == kTechLsv)
    ui.Enable(p.m_scanRate > 0.01 || !p.m_autoSens);
  else
    ui.Enable(!In(t, {kTechTafel, kTechBe, kTechImp, kTechImpt, kTechImpe, kTechQcm}));
}

// Needs a drawn, single-axis plot with something to enlarge. The cases are tested in order, and
// each one that refuses leaves the tick alone.
void ZoomInRule(CEcDoc& d, CmdUI& ui) {
  if (Pending(d) || d.m_plotMode == CEcDoc::kPlotParallel || d.m_plotMode == CEcDoc::kPlotTwoCurve ||
      d.m_dataDrawn == 0) {
    ui.Enable(false);
  } else if (In(d.m_technique, {kTechSecm, kTechSpc}) && d.m_graphType > 0) {
    // Refreshing the command switches zoom off here, so a zoom left on from another graph type
    // does not remain active while its command is greyed and could not be used to end it.
    d.m_zoomOn = 0;
    ui.Enable(false);
  } else if (d.m_plotPointCount > 2 || d.m_plotPointCount2 >= 1 || d.m_plotPointCount3 >= 1) {
    // The first series needs at least three points, but a single point in the second or third is
    // enough. With counts of 2, 0 and 0 the command is greyed; with 2, 1 and 0 it is enabled.
    ui.Enable(true);
    ui.SetCheck(d.m_zoomOn);
  } else {
    ui.Enable(false);
  }
}

// Separates states that pass, such as a pending run or an undrawn plot, from techniques and
// displays that have no manual results. The first group greys the command and leaves the tick as
// it came; the second also removes the tick.
void ManualResultsRule(CEcDoc& d, CmdUI& ui) {
  const ExperimentParams& p = d.m_params;
  const int t = d.m_technique;
  if (Pending(d) || Spectrum(d) || d.ScanReversed() || d.m_dataDrawn == 0) {
    ui.Enable(false);
    return;
  }
  // Two groups depend on m_segmentDisplay. kTechImp is allowed only at 0, while kTechCp, kTechPsa,
  // kTechCpcr, kTechIstep and kTechIchrg are allowed only at 2. The techniques in the first list
  // are refused at any value.
  const bool off = MultiCurve(d) ||
                   In(t, {kTechBe, kTechImpt, kTechSecm, kTechPac, kTechPsc, kTechOcpt, kTechImpe, kTechQcm, kTechSpc,
                          kTechSonic, kTechEcn, kTechLvdt, kTechFtacv, kTechZccc}) ||
                   (t == kTechImp && p.m_segmentDisplay != 0) ||
                   (In(t, {kTechCp, kTechPsa, kTechCpcr, kTechIstep, kTechIchrg}) && p.m_segmentDisplay != 2);
  if (off) {
    ui.SetCheck(0);
    ui.Enable(false);
  } else if (d.m_pointCount > 1) {
    // Sets only the tick and leaves the enabled state as it came. The tick mirrors a mode, so the
    // same command turns the manual results on and off.
    ui.SetCheck(d.m_manualResultsOn);
  } else {
    ui.Enable(false);
  }
}

// Cannot be a ProcRule, because the data must also have been drawn. The list names the techniques
// refused.
void BaselineFittingRule(CEcDoc& d, CmdUI& ui) {
  ui.Enable(!Pending(d) && !Spectrum(d) && !MultiCurve(d) && d.m_dataDrawn != 0 && !NoPoints(d) &&
            !In(d.m_technique, {kTechTafel, kTechCa, kTechIt, kTechBe, kTechImp, kTechCp, kTechImpt, kTechDpa,
                                kTechTpa, kTechDdpa, kTechCpcr, kTechSecm, kTechPac, kTechPsc, kTechImpe, kTechIstep,
                                kTechIpad, kTechSpc, kTechSonic, kTechEcn, kTechLvdt, kTechFtacv, kTechZccc,
                                kTechIchrg}));
  // Comes last and so overrides the whole condition above for this model, the pending run and the
  // technique list included. Moving it up would undo that.
  if (d.m_model == 4190) ui.Enable(true);
}

// A fit that is already going blocks a second one for kTechCv and kTechLsv. kTechPac and kTechPsc
// do not look at g_cvFitPass, and any other technique is greyed.
void SimCvFittingRule(CEcDoc& d, CmdUI& ui) {
  const int t = d.m_technique;
  if (d.m_runRequested) ui.Enable(false);
  else if (t == kTechCv || t == kTechLsv) ui.Enable(g_cvFitPass <= 0);
  else ui.Enable(t == kTechPac || t == kTechPsc);
}

// ---- places

constexpr MenuPlace Menu(Popup p, std::uint8_t group = 0) { return {p, group}; }
// Groups and slots are chosen by hand in the table. Bars are told apart by the argument of Row
// that takes the place: Bar(1, 1) as the main bar and Bar(1, 1) as the simulation bar are
// different positions.
constexpr BarPlace Bar(std::uint8_t group, std::uint8_t slot) { return {group, slot}; }
constexpr MenuPlace kNoMenu{};
constexpr BarPlace kNoBar{};

// Fills the fields common to the rows. The two owners are copied apart from each other, so a
// handler and its rule can belong to different targets. A prompt holds a long and a short text
// divided by a line break, as in the step functions row. Fields without an argument here, such as
// lastId and dropOf, are set by the caller afterwards.
CommandRow Row(int id, const char* caption, MenuPlace doc, MenuPlace frame, BarPlace main, Handler h, Rule r,
               const char* prompt = "", BarPlace sim = {}) {
  CommandRow row;
  row.id = id;
  row.caption = caption;
  row.prompt = prompt;
  row.docMenu = doc;
  row.frameMenu = frame;
  row.mainBar = main;
  row.simBar = sim;
  row.handlerOwner = h.owner;
  row.handler = std::move(h.fn);
  row.ruleOwner = r.owner;
  row.rule = std::move(r.fn);
  return row;
}
// The circuit toolbar (CTBimpsim), "Simulation Toolbar", is a toolbar of the main frame built
// from the rows that name their place on it.
// The short text and tooltip of a button on the "Simulation Toolbar".
CommandRow BarTexts(CommandRow row, const char* text, const char* tip) {
  row.barText = text;
  row.barTip = tip;
  return row;
}
// A button of the "Simulation Toolbar" that no menu holds (the circuit editor's commands).
CommandRow SimButton(int id, std::uint8_t group, std::uint8_t slot, const char* text, const char* tip, Handler h,
                     Rule r) {
  // Passes the place as the last argument of Row, the simulation bar, and kNoBar for the main one.
  // With an empty caption and no menu, the button's text and tooltip are the only words the user
  // sees for it.
  return BarTexts(Row(id, "", kNoMenu, kNoMenu, kNoBar, std::move(h), std::move(r), "", Bar(group, slot)), text, tip);
}
// An item of the menu that drops down from a toolbar button.
CommandRow DropItem(int id, int button, const char* caption, Handler h, Rule r) {
  // The link runs from the item to the button: dropOf holds the button's command id, and the
  // button's own row knows nothing of its items. An item has no place on a menu or bar of its own.
  CommandRow row = Row(id, caption, kNoMenu, kNoMenu, kNoBar, std::move(h), std::move(r));
  row.dropOf = button;
  return row;
}

// ---- the circuit editor

using enum circuit::CircuitRequest;

// The request is captured by value when the table is built, so one helper serves Move and the
// component buttons with a different constant in each.
Handler Request(std::int32_t request) {
  return DoWith<CEcDoc>([request](CEcDoc& d) { d.SetCircuitTool(request); });
}
// The mode and the request must name the same ranking. The captions do not follow the numbers:
// Mode1 passes 4 with kReqRankMode4, and Mode4 passes 1 with kReqRankMode1.
Handler RankMode(std::int32_t mode, std::int32_t request) {
  return DoWith<CEcDoc>([mode, request](CEcDoc& d) { d.OnCircuitRankMode(mode, request); });
}
// The directions are plain numbers agreed with OnCircuitMoveTo: 1 right, 2 left, 3 up and 4 down,
// as the Move items in the table give them.
Handler MoveTo(std::int32_t direction) {
  return DoWith<CEcDoc>([direction](CEcDoc& d) { d.OnCircuitMoveTo(direction); });
}
// The weakest of the editor's three shared rules: the editor only has to be ready, so components
// can be placed in an empty or still incomplete circuit.
const Rule kCircuitEdit = DocRule([](CEcDoc& d, CmdUI& ui) { ui.Enable(d.CircuitReady()); });
// CircuitReady is tested first, and the engine is asked only when it holds. Keep that order in the
// other circuit rules as well.
const Rule kCircuitValid =
    DocRule([](CEcDoc& d, CmdUI& ui) { ui.Enable(d.CircuitReady() && d.ImpSimEngine().IsValidCircuit()); });
// Serves both Undo and Param, so the parameters become available only once there is a step that
// could be undone.
const Rule kCircuitUndo =
    DocRule([](CEcDoc& d, CmdUI& ui) { ui.Enable(d.CircuitReady() && d.ImpSimEngine().CanUndo()); });

// Runs for the File menu's Print and for the direct print command. A view without a document
// prints nothing.
void Print(platform::View& v) {
  auto* d = static_cast<CEcDoc*>(v.GetDocument());
  if (!d) return;
  // Set before printing starts and read again afterwards. If it is cleared while the pages print,
  // or Print reports failure, m_printContinue becomes 0 and the multi-file print stops after this
  // file.
  d->m_printingAllowed = 1;
  const bool printed = v.Print(false);
  // A multi-file print goes on only while pages print.
  d->m_printContinue = printed && d->m_printingAllowed ? 1 : 0;
}

// Leaves the document's print flags alone, unlike Print. The toolbar command goes through the
// application, so it takes the normal route to the main frame; without a current application it is
// left out.
void PrintPreview(platform::View& v) {
  v.Print(true);
  if (auto* app = platform::App::Current()) app->DispatchCommand(ID_SWITCH_TOOLBARS);
}

// The groups in a menu place divide a menu into blocks, and a command may sit in a different block
// of each menu: Exit is in group 4 of the document's File menu and group 3 of the frame's. A row
// with neither menu nor bar can still be reached by its id.
std::vector<CommandRow> BuildTable() {
  using P = Popup;
  // Copied into four rows, so the help index, the context help and the two help keys all open the
  // same help finder.
  const Handler help = DoWith<CMainFrame>([](CMainFrame& f) { f.WinHelp(0, HELP_FINDER); });
  return {
      // File
      Row(ID_FILE_NEW, "&New\tCtrl+N", Menu(P::File), Menu(P::File), Bar(1, 1),
          DoWith<CEcApp>([](CEcApp& a) { a.NewDocument(); }),
          RuleOf<CEcApp>([](CEcApp&, CmdUI& ui) { ui.Enable(true); })),
      Row(ID_FILE_OPEN, "&Open...\tCtrl+O", Menu(P::File), Menu(P::File), Bar(1, 2), Do(&CEcApp::OnFileOpen), kNoRule),
      Row(ID_FILE_CLOSE, "&Close", Menu(P::File), kNoMenu, kNoBar,
          DoWith<CEcApp>([](CEcApp& a) { a.CloseDocument(a.ActiveDocument()); }), kIdle),
      Row(ID_FILE_SAVE_AS, "Save &As...\tCtrl+S", Menu(P::File), kNoMenu, Bar(1, 3), Do(&CEcDoc::OnFileSaveAs),
          kHasDataIdle),
      Row(ID_FILE_RETRIEVE, "&Retrieve", Menu(P::File), kNoMenu, kNoBar, Do(&CEcDoc::OnFileRetrieve),
          DocRule([](CEcDoc&, CmdUI& ui) { ui.Enable(g_saveRetrieveDuringRun != 0); })),
      Row(ID_FILE_DELETE, "&Delete...", Menu(P::File, 1), kNoMenu, kNoBar, Do(&CEcDoc::OnFileDelete), kIdle),
      Row(ID_FILE_CONVERT_TO_TEXT, "Con&vert to Text...", Menu(P::File, 1), kNoMenu, kNoBar,
          Do(&CEcDoc::OnFileConvertToText), kIdle),
      Row(ID_FILE_IMPORT_TEXT_FILE, "&Import Text File...", Menu(P::File, 1), Menu(P::File, 1), kNoBar,
          Do(&CEcDoc::OnFileImportTextFile), kIdle),
      Row(ID_FILE_LIST_DATA_FILE, "&List Data File...", Menu(P::File, 1), kNoMenu, kNoBar,
          Do(&CEcDoc::OnFileListDataFile), kIdle),
      Row(ID_FILE_TEXT_FILE_FORMAT, "&Text File Format...", Menu(P::File, 1), kNoMenu, kNoBar,
          Do(&CEcDoc::OnFileTextFileFormat), kIdle, "Choose what text files hold\nText Format"),
      Row(ID_FILE_PRINT, "&Print...\tCtrl+P", Menu(P::File, 2), kNoMenu, Bar(1, 4), DoWith<platform::View>(Print),
          kHasData),
      Row(ID_FILE_PRINT_PREVIEW, "Print Previe&w", Menu(P::File, 2), kNoMenu, kNoBar,
          DoWith<platform::View>(PrintPreview), kIdle),
      Row(ID_FILE_PRINT_MULTIPLE_FILES, "Print &Multiple Files...", Menu(P::File, 2), kNoMenu, kNoBar,
          Do(&CEcDoc::OnFilePrintMultipleFiles), kIdle),
      Row(ID_FILE_PRINT_SETUP, "Print S&etup...", Menu(P::File, 2), Menu(P::File, 2), kNoBar,
          DoWith<CEcApp>([](CEcApp& a) {
            // Page setup belongs to the window system object, which may be absent; the command
            // then does nothing.
            if (a.Windows()) a.Windows()->PageSetup();
          }),
          kNoRule),
      Row(ID_FILE_UPDATE_INSTRUMENT_PROGRAM, "&Update Instrument Program...", Menu(P::File, 3), Menu(P::File, 1),
          kNoBar, Do(&CEcDoc::OnFileUpdateInstrumentProgram), kInstrumentIdle),
      Row(ID_APP_EXIT, "E&xit", Menu(P::File, 4), Menu(P::File, 3), kNoBar, DoWith<CEcApp>([](CEcApp& a) {
            // The frame must agree to close before the application quits. Without a frame, or when
            // OnClose returns false, for instance, the program goes on running.
            if (a.GetMainFrame() && a.GetMainFrame()->OnClose()) a.Quit(0);
          }),
          kIdle),
      // The recent files, numbered above Exit while the list holds them (their captions are the paths).
      [] {
        // Row has no argument for a range, so a lambda called on the spot widens it to eight ids.
        // The handler receives the id that was chosen and can tell the files apart by it.
        CommandRow recent = Row(ID_FILE_MRU_FILE1, "", kNoMenu, kNoMenu, kNoBar,
                                DoWith<CEcApp>([](CEcApp& a, int id) { a.OnOpenRecentFile(id); }), kNoRule);
        recent.lastId = ID_FILE_MRU_FILE8;
        return recent;
      }(),
      // Setup
      Row(ID_SETUP_TECHNIQUE, "&Technique...", Menu(P::Setup), kNoMenu, Bar(2, 2), Do(&CEcDoc::OnSetupTechnique),
          kInstrumentIdle),
      Row(ID_SETUP_PARAMETERS, "&Parameters...", Menu(P::Setup), kNoMenu, Bar(2, 3), Do(&CEcDoc::OnSetupParameters),
          kInstrumentIdle),
      Row(ID_SETUP_SYSTEM, "&System...", Menu(P::Setup, 1), kNoMenu, Bar(2, 1), Do(&CEcDoc::OnSetupSystem),
          DocRule([](CEcDoc& d, CmdUI& ui) { ui.Enable(!Busy(d) && g_docCommandsLocked == 0); })),
      Row(ID_SETUP_HARDWARE_TEST, "&Hardware Test", Menu(P::Setup, 1), kNoMenu, kNoBar,
          Do(&CEcDoc::OnSetupHardwareTest), kInstrumentIdle, "Test the instrument hardware\nHardware Test"),
      // Control
      Row(ID_CONTROL_RUN_EXPERIMENT, "&Run Experiment\tF5", Menu(P::Control), kNoMenu, Bar(3, 1),
          Do(&CEcDoc::OnControlRunExperiment), kInstrumentIdle),
      Row(ID_CONTROL_PAUSE_RESUME, "&Pause / Resume", Menu(P::Control), kNoMenu, Bar(3, 2),
          Do(&CEcDoc::OnControlPauseResume), DuringRun(PauseResumeRule)),
      Row(ID_CONTROL_STOP_RUN, "&Stop Run", Menu(P::Control), kNoMenu, Bar(3, 3), Do(&CEcDoc::OnControlStopRun),
          kStopRule),
      Row(ID_CONTROL_REVERSE_SCAN, "Re&verse Scan", Menu(P::Control), kNoMenu, Bar(3, 4),
          Do(&CEcDoc::OnControlReverseScan), DuringRun(ReverseScanRule)),
      Row(ID_CONTROL_ZERO_CURRENT, "&Zero Current", Menu(P::Control), kNoMenu, Bar(3, 5),
          Do(&CEcDoc::OnControlZeroCurrent), DuringRun(ZeroRule)),
      Row(ID_CONTROL_ZERO_TIME, "Zero &Time", Menu(P::Control), kNoMenu, kNoBar, Do(&CEcDoc::OnControlZeroTime),
          DuringRun(ZeroRule)),
      Row(ID_CONTROL_RUN_STATUS, "Run St&atus...", Menu(P::Control, 1), kNoMenu, kNoBar,
          Do(&CEcDoc::OnControlRunStatus), kInstrumentIdle, "Set the run status options\nRun Status"),
      Row(ID_CONTROL_REPETITIVE_RUNS, "Repetitive R&uns...", Menu(P::Control, 1), kNoMenu, kNoBar,
          Do(&CEcDoc::OnControlRepetitiveRuns), kInstrumentIdle),
      Row(ID_CONTROL_MULTIPLEXER, "Multiple&xer...", Menu(P::Control, 1), kNoMenu, kNoBar,
          Do(&CEcDoc::OnControlMultiplexer), kInstrumentIdle),
      // Control > Macro Command opens the full macro editor (read, save, check, run).
      Row(ID_CONTROL_MACRO_COMMAND, "&Macro Command...", Menu(P::Control, 1), kNoMenu, Bar(3, 6),
          Do(&CEcDoc::OnMacroCommandEditor), kInstrumentIdle, "Edit, check and run macro commands\nMacro"),
      Row(ID_CONTROL_OPEN_CIRCUIT_POTENTIAL, "&Open Circuit Potential", Menu(P::Control, 2), kNoMenu, kNoBar,
          Do(&CEcDoc::OnControlOpenCircuitPotential), kInstrumentIdle, "Read the open circuit potential\nOCP"),
      Row(ID_CONTROL_PRECONDITIONING, "Pre&conditioning...", Menu(P::Control, 2), kNoMenu, kNoBar,
          Do(&CEcDoc::OnControlPreconditioning), kInstrumentIdle, "Set the preconditioning steps\nPrecondition"),
      Row(ID_CONTROL_ROTATING_DISK_ELECTRODE, "Rotating &Disk Electrode...", Menu(P::Control, 2), kNoMenu, kNoBar,
          Do(&CEcDoc::OnControlRotatingDiskElectrode),
          DocRule([](CEcDoc& d, CmdUI& ui) { ui.Enable(!Busy(d) && ModelHasRde(d.m_model)); })),
      Row(ID_CONTROL_STRIPPING_MODE, "Strippin&g Mode...", Menu(P::Control, 2), kNoMenu, kNoBar,
          Do(&CEcDoc::OnControlStrippingMode), DocRule([](CEcDoc& d, CmdUI& ui) {
            // Here the list names the techniques allowed, the reverse of most lists in the
            // DataProc rows. A new technique is greyed until it is added.
            ui.Enable(!Busy(d) && !d.m_polarographic &&
                      In(d.m_technique, {kTechCv, kTechLsv, kTechScv, kTechDpv, kTechNpv, kTechSwv, kTechAcv,
                                         kTechShacv, kTechPsa, kTechDnpv}));
          })),
      Row(ID_CONTROL_STEP_FUNCTIONS, "Step &Functions...", Menu(P::Control, 2), kNoMenu, kNoBar,
          Do(&CEcDoc::OnControlStepFunctions), kInstrumentIdle, "Set the step functions\nStep"),
      Row(ID_CONTROL_IR_COMPENSATION, "&iR Compensation...", Menu(P::Control, 3), kNoMenu, Bar(3, 7),
          Do(&CEcDoc::OnControlIrCompensation), DocRule(IrCompensationRule)),
      Row(ID_CONTROL_CELL, "C&ell...", Menu(P::Control, 3), kNoMenu, Bar(3, 9), Do(&CEcDoc::OnControlCell),
          kInstrumentIdle),
      Row(ID_CONTROL_FILTER_SETTING, "Fi&lter Setting...", Menu(P::Control, 3), kNoMenu, Bar(3, 8),
          Do(&CEcDoc::OnControlFilterSetting), DocRule(FilterSettingRule)),
      // No action of its own: shown, greyed.
      Row(ID_CONTROL_SECM_PROBE, "SECM Pro&be...", Menu(P::Control, 3), kNoMenu, kNoBar, kNone, kGreyed),
      Row(ID_CONTROL_OTHER, "Ot&her...", Menu(P::Control, 3), kNoMenu, kNoBar, Do(&CEcDoc::OnControlOther),
          kInstrumentIdle, "Other instrument controls\nOther"),
      // Graphics
      Row(ID_GRAPHICS_TESTVTK, "", kNoMenu, kNoMenu, kNoBar, Do(&CEcDoc::OnGraphicsTestvtk),
          DocRule([](CEcDoc& d, CmdUI& ui) { d.OnUpdateGraphicsTestvtk(ui); })),
      Row(ID_GRAPHICS_PRESENT_DATA_PLOT, "Present &Data Plot", Menu(P::Graphics), kNoMenu, Bar(4, 1),
          Do(&CEcDoc::OnGraphicsPresentDataPlot),
          DocRule([](CEcDoc& d, CmdUI& ui) { d.OnUpdateGraphicsPresentDataPlot(ui); })),
      Row(ID_GRAPHICS_OVERLAY_PLOTS, "&Overlay Plots...", Menu(P::Graphics), kNoMenu, kNoBar,
          Do(&CEcDoc::OnGraphicsOverlayPlots), DocRule([](CEcDoc& d, CmdUI& ui) {
            // A pending run and the two-curve plot exclude an overlay, but no data is asked for.
            // The parallel plots below do need present data.
            ui.Enable(d.m_technique != kTechSpc && !Pending(d) && d.m_plotMode != CEcDoc::kPlotTwoCurve);
          })),
      Row(ID_GRAPHICS_ADD_DATA_TO_OVERLAY, "&Add Data to Overlay...", Menu(P::Graphics), kNoMenu, kNoBar,
          Do(&CEcDoc::OnGraphicsAddDataToOverlay), DocRule([](CEcDoc& d, CmdUI& ui) {
            // Adding works only on an overlay that is already shown; in any other plot mode the
            // user must start one with Overlay Plots first.
            ui.Enable(!In(d.m_technique, {kTechSecm, kTechSpc}) && !Pending(d) && d.m_plotMode == CEcDoc::kPlotOverlay);
          })),
      Row(ID_GRAPHICS_PARALLEL_PLOTS, "&Parallel Plots...", Menu(P::Graphics), kNoMenu, kNoBar,
          Do(&CEcDoc::OnGraphicsParallelPlots), DocRule([](CEcDoc& d, CmdUI& ui) {
            ui.Enable(!In(d.m_technique, {kTechSecm, kTechSpc}) && !Pending(d) && d.HasData() &&
                      d.m_plotMode != CEcDoc::kPlotTwoCurve);
          })),
      Row(ID_GRAPHICS_ADD_DATA_TO_PARALLEL, "Add Data to Para&llel...", Menu(P::Graphics), kNoMenu, kNoBar,
          Do(&CEcDoc::OnGraphicsAddDataToParallel),
          DocRule([](CEcDoc& d, CmdUI& ui) { ui.Enable(!Pending(d) && d.m_plotMode == CEcDoc::kPlotParallel); })),
      Row(ID_GRAPHICS_ZOOM_IN, "&Zoom In", Menu(P::Graphics, 1), kNoMenu, Bar(4, 2), Do(&CEcDoc::OnGraphicsZoomIn),
          DocRule(ZoomInRule)),
      Row(ID_GRAPHICS_MANUAL_RESULTS, "&Manual Results", Menu(P::Graphics, 2), kNoMenu, Bar(4, 3),
          Do(&CEcDoc::OnGraphicsManualResults), DocRule(ManualResultsRule)),
      Row(ID_GRAPHICS_PEAK_DEFINITION, "Pea&k Definition...", Menu(P::Graphics, 2), kNoMenu, Bar(4, 4),
          Do(&CEcDoc::OnGraphicsPeakDefinition), DocRule([](CEcDoc& d, CmdUI& ui) {
            // Asks for no points and no drawn plot, unlike Manual Results, so the peak shape can
            // be defined before there is data.
            ui.Enable(!Pending(d) && !Spectrum(d) && !MultiCurve(d) &&
                      !In(d.m_technique, {kTechTafel, kTechCa, kTechCc, kTechBe, kTechImp, kTechCp, kTechImpt,
                                          kTechCpcr, kTechSecm, kTechPac, kTechPsc, kTechImpe, kTechQcm, kTechIstep,
                                          kTechSpc, kTechSonic, kTechEcn, kTechLvdt, kTechFtacv, kTechZccc,
                                          kTechIchrg}));
          })),
      Row(ID_GRAPHICS_XY_PLOT, "&X-Y Plot...", Menu(P::Graphics, 3), kNoMenu, kNoBar, Do(&CEcDoc::OnGraphicsXYPlot),
          kIdle),
      Row(ID_GRAPHICS_PEAK_PARAMETER_PLOT, "Peak Pa&rameter Plot", Menu(P::Graphics, 3), kNoMenu, kNoBar,
          Do(&CEcDoc::OnGraphicsPeakParameterPlot), kIdle),
      Row(ID_GRAPHICS_SEMILOG_PLOT, "S&emilog Plot", Menu(P::Graphics, 3), kNoMenu, kNoBar,
          Do(&CEcDoc::OnGraphicsSemilogPlot), DocRule([](CEcDoc& d, CmdUI& ui) {
            ui.Enable(!Pending(d) && !Spectrum(d) && !MultiCurve(d) && !NoPoints(d) &&
                      In(d.m_technique, {kTechCv, kTechLsv, kTechScv, kTechDpv, kTechNpv, kTechSwv, kTechAcv,
                                         kTechShacv, kTechHmv, kTechDnpv}));
          })),
      Row(ID_GRAPHICS_SPECIAL_PLOTS, "&Special Plots...", Menu(P::Graphics, 3), kNoMenu, kNoBar,
          Do(&CEcDoc::OnGraphicsSpecialPlots), DocRule([](CEcDoc& d, CmdUI& ui) {
            // Has no test for a multi-curve plot, which sets it apart from the semilog rule above:
            // kTechLsv data stays eligible in an overlay.
            ui.Enable(!Pending(d) && !Spectrum(d) && !NoPoints(d) && d.m_technique == kTechLsv);
          })),
      Row(ID_GRAPHICS_GRAPH_OPTIONS, "&Graph Options...", Menu(P::Graphics, 4), kNoMenu, Bar(4, 5),
          Do(&CEcDoc::OnGraphicsGraphOptions), kIdle),
      Row(ID_GRAPHICS_COLOR_AND_LEGEND, "&Color and Legend", Menu(P::Graphics, 4), kNoMenu, Bar(4, 6),
          Do(&CEcDoc::OnGraphicsColorAndLegend), kIdle),
      Row(ID_GRAPHICS_FONT, "&Font...", Menu(P::Graphics, 4), kNoMenu, Bar(4, 7), Do(&CEcDoc::OnGraphicsFont), kIdle),
      Row(ID_GRAPHICS_COPY_TO_CLIPBOARD, "Copy to Clip&board", Menu(P::Graphics, 5), kNoMenu, Bar(4, 8),
          Do(&CEcDoc::OnGraphicsCopyToClipboard), kNoRule),
      // DataProc
      Row(ID_DATAPROC_SMOOTH, "&Smooth...", Menu(P::DataProc), kNoMenu, Bar(5, 1), Do(&CEcDoc::OnDataProcSmooth),
          DocRule([](CEcDoc& d, CmdUI& ui) {
            // Written out rather than made with ProcRule because it does not ask for points.
            // Switching to ProcRule would grey the command for an empty document.
            ui.Enable(!Pending(d) && !Spectrum(d) && !MultiCurve(d) && !In(d.m_technique, {kTechBe, kTechSecm, kTechSpc}));
          })),
      Row(ID_DATAPROC_DERIVATIVES, "&Derivatives...", Menu(P::DataProc), kNoMenu, Bar(5, 2),
          Do(&CEcDoc::OnDataProcDerivatives), ProcRule({kTechTafel, kTechBe, kTechImp, kTechSecm, kTechSpc})),
      Row(ID_DATAPROC_INTEGRATION, "&Integration...", Menu(P::DataProc), kNoMenu, kNoBar,
          Do(&CEcDoc::OnDataProcIntegration),
          ProcRule({kTechTafel, kTechBe, kTechImp, kTechImpt, kTechSecm, kTechImpe, kTechSpc, kTechLvdt, kTechFtacv,
                    kTechZccc})),
      Row(ID_DATAPROC_SEMIINTEG_SEMIDERIV, "S&emiinteg and Semideriv...", Menu(P::DataProc), kNoMenu, Bar(5, 3),
          Do(&CEcDoc::OnDataProcSemiintegAndSemideriv),
          ProcRule({kTechTafel, kTechBe, kTechImp, kTechImpt, kTechSecm, kTechImpe, kTechSpc, kTechLvdt, kTechFtacv,
                    kTechZccc})),
      Row(ID_DATAPROC_INTERPOLATION, "Inter&polation...", Menu(P::DataProc), kNoMenu, kNoBar,
          Do(&CEcDoc::OnDataProcInterpolation),
          ProcRule({kTechBe, kTechImp, kTechImpt, kTechSecm, kTechSsf, kTechImpe, kTechStep, kTechSstep, kTechSpc,
                    kTechLvdt, kTechFtacv, kTechZccc})),
      Row(ID_DATAPROC_BASELINE_FITTING, "Baseline Fi&tting && Subtraction...", Menu(P::DataProc), kNoMenu, Bar(5, 4),
          Do(&CEcDoc::OnDataProcBaselineFitting), DocRule(BaselineFittingRule)),
      Row(ID_DATAPROC_LINEAR_BASELINE_CORRECTION, "Linear Baseline &Correction...", Menu(P::DataProc), kNoMenu, kNoBar,
          Do(&CEcDoc::OnDataProcLinearBaseline), DocRule([](CEcDoc& d, CmdUI& ui) {
            ui.Enable(!Pending(d) && !Spectrum(d) && !MultiCurve(d) && d.m_dataDrawn != 0 && !NoPoints(d) &&
                      !In(d.m_technique, {kTechTafel, kTechBe, kTechImp, kTechCp, kTechImpt, kTechCpcr, kTechSecm,
                                          kTechPac, kTechPsc, kTechImpe, kTechIstep, kTechSpc, kTechSonic,
                                          kTechIchrg}));
          })),
      Row(ID_DATAPROC_DATA_POINT_REMOVING, "Data Point &Removing...", Menu(P::DataProc), kNoMenu, kNoBar,
          Do(&CEcDoc::OnDataProcRemovePoints), ProcRule({kTechCa, kTechCc, kTechSecm, kTechSsf, kTechSpc})),
      Row(ID_DATAPROC_DATA_POINT_MODIFYING, "Data Point &Modifying...", Menu(P::DataProc), kNoMenu, kNoBar,
          Do(&CEcDoc::OnDataProcModifyPoints), DocRule([](CEcDoc& d, CmdUI& ui) {
            // Adds a test for a reversed scan, which ProcRule lacks, and refuses fewer techniques
            // than the row above.
            ui.Enable(!Pending(d) && !Spectrum(d) && !d.ScanReversed() && !MultiCurve(d) && !NoPoints(d) &&
                      !In(d.m_technique, {kTechSsf, kTechSpc}));
          })),
      Row(ID_DATAPROC_BACKGROUND_SUBTRACTION, "&Background Subtraction...", Menu(P::DataProc), kNoMenu, kNoBar,
          Do(&CEcDoc::OnDataProcBackgroundSubtraction), DocRule([](CEcDoc& d, CmdUI& ui) {
            // Leaves out the spectrum test on purpose of the condition: a document that shows a
            // Fourier spectrum can still have a background subtracted, which ProcRule would
            // refuse.
            ui.Enable(!Pending(d) && !MultiCurve(d) && !NoPoints(d) &&
                      !In(d.m_technique, {kTechSecm, kTechPac, kTechPsc, kTechSpc}));
          }),
          "Subtract a background data file\nBackground"),
      Row(ID_DATAPROC_SIGNAL_AVERAGING, "Signal A&veraging...", Menu(P::DataProc), kNoMenu, kNoBar,
          Do(&CEcDoc::OnDataProcSignalAveraging), ProcRule({kTechSecm, kTechPac, kTechPsc, kTechSpc}),
          "Average signals of several data files\nAverage"),
      Row(ID_DATAPROC_MATHEMATICAL_OPERATION, "Mathematical &Operation...", Menu(P::DataProc), kNoMenu, kNoBar,
          Do(&CEcDoc::OnDataProcMathOperation),
          DocRule([](CEcDoc& d, CmdUI& ui) { ui.Enable(!Pending(d) && !MultiCurve(d) && !NoPoints(d)); })),
      Row(ID_DATAPROC_FOURIER_SPECTRUM, "&Fourier Spectrum...", Menu(P::DataProc), kNoMenu, kNoBar,
          Do(&CEcDoc::OnDataProcFourierSpectrum), DocRule([](CEcDoc& d, CmdUI& ui) {
            // Counts the points of the plot and not those of the data: 15 plotted points grey the
            // command, 16 are enough. A spectrum cannot be taken of a spectrum.
            ui.Enable(!Pending(d) && !Spectrum(d) && !MultiCurve(d) && d.m_plotPointCount >= 16 &&
                      !In(d.m_technique,
                          {kTechImp, kTechImpt, kTechSecm, kTechSsf, kTechImpe, kTechStep, kTechSstep, kTechSpc}));
          })),
      // Analysis
      Row(ID_ANALYSIS_CALIBRATION_CURVE, "&Calibration Curve...", Menu(P::Analysis), kNoMenu, kNoBar,
          Do(&CEcDoc::OnAnalysisCalibrationCurve), kIdle),
      Row(ID_ANALYSIS_STANDARD_ADDITION, "&Standard Addition...", Menu(P::Analysis), kNoMenu, kNoBar,
          Do(&CEcDoc::OnAnalysisStandardAddition), kIdle),
      Row(ID_ANALYSIS_DATA_FILE_REPORT, "&Data File Report...", Menu(P::Analysis), kNoMenu, kNoBar,
          Do(&CEcDoc::OnAnalysisDataFileReport), kIdle),
      Row(ID_ANALYSIS_TIME_DEPENDENCE, "&Time Dependence...", Menu(P::Analysis), kNoMenu, kNoBar,
          Do(&CEcDoc::OnAnalysisTimeDependence), kIdle),
      Row(ID_ANALYSIS_SPECIAL_ANALYSIS, "Special Anal&ysis...", Menu(P::Analysis), kNoMenu, kNoBar,
          Do(&CEcDoc::OnAnalysisSpecialAnalysis), DocRule([](CEcDoc& d, CmdUI& ui) {
            // Three points are the least accepted, and kTechTafel is the only technique.
            ui.Enable(!Pending(d) && d.m_technique == kTechTafel && d.m_pointCount >= 3);
          })),
      // Sim
      Row(ID_SIM_MECHANISM, "&Mechanism...", Menu(P::Sim), kNoMenu, kNoBar, Do(&CEcDoc::OnSimMechanism),
          DocRule([](CEcDoc& d, CmdUI& ui) {
            // Looks at this document's own pending run and at the fit, but not at the instrument,
            // since entering a mechanism does not start anything there.
            ui.Enable(!Pending(d) && (d.m_technique == kTechCv || d.m_technique == kTechImp) && g_cvFitPass <= 0);
          }),
          "Enter the reaction mechanism\nMechanism"),
      Row(ID_SIM_CV_SIMULATE, "CV &Simulate", Menu(P::Sim), kNoMenu, kNoBar, Do(&CEcDoc::OnSimCvSimulate),
          DocRule([](CEcDoc& d, CmdUI& ui) {
            const int t = d.m_technique;
            // The grouping matters: g_cvFitPass holds back only kTechCv and kTechLsv, while an
            // occupied instrument holds back all four techniques.
            ui.Enable(!Busy(d) &&
                      (((t == kTechCv || t == kTechLsv) && g_cvFitPass <= 0) || t == kTechPac || t == kTechPsc));
          }),
          "Simulate a cyclic voltammogram\nSimulate"),
      Row(ID_SIM_CV_FITTING, "CV &Fitting", Menu(P::Sim), kNoMenu, kNoBar, Do(&CEcDoc::OnSimCvFitting),
          DocRule(SimCvFittingRule), "Fit the mechanism to the present voltammogram\nCV Fitting"),
      // View
      Row(ID_VIEW_DATA_INFORMATION, "Data &Information...", Menu(P::View), kNoMenu, kNoBar,
          DoWith<CEcDoc>([](CEcDoc& d) {
            // The rule of this row greys only for a pending run or missing data, so the handler
            // makes the wider IsBusy test itself and quietly does nothing when it fails.
            if (!d.IsBusy()) d.ShowDataInformation();
          }),
          DocRule([](CEcDoc& d, CmdUI& ui) { ui.Enable(!Pending(d) && d.HasData()); }),
          "Show the information of the data\nInfo"),
      Row(ID_VIEW_DATA_LISTING, "Data &Listing...", Menu(P::View), kNoMenu, Bar(6, 1), DoWith<CEcDoc>([](CEcDoc& d) {
            // Repeats the test of the rule, because the state may have changed since the item was
            // last refreshed.
            if (!d.IsBusy()) d.ListData(0);
          }),
          kHasDataIdle),
      Row(ID_VIEW_EQUATIONS, "&Equations...", Menu(P::View), kNoMenu, kNoBar, Do(&CEcDoc::OnViewEquations), kIdle),
      Row(ID_VIEW_CLOCK, "Cloc&k...", Menu(P::View), kNoMenu, kNoBar, Do(&CEcDoc::OnViewClock), kIdle),
      Row(ID_VIEW_SECM_PROBE_STATUS, "", kNoMenu, kNoMenu, kNoBar, Do(&CEcDoc::OnViewSECMProbeStatus),
          DocRule([](CEcDoc& d, CmdUI& ui) { ui.SetCheck(d.m_secmProbeStatusOn); })),
      Row(ID_VIEW_TOOLBAR, "&Toolbar", Menu(P::View, 1), Menu(P::View), kNoBar, Do(&CEcDoc::OnViewToolbar), kBarShown),
      Row(ID_VIEW_STATUS_BAR, "&Status Bar", Menu(P::View, 1), Menu(P::View), kNoBar, Do(&CEcDoc::OnViewStatusBar),
          kBarShown),
      Row(ID_VIEW_CUSTOMIZE, "&Customize...", Menu(P::View, 1), Menu(P::View), Bar(9, 1),
          Do(&CMainFrame::OnViewCustomize),
          RuleOf<CMainFrame>([](CMainFrame&, CmdUI& ui) { ui.Enable(g_impSimMode == 0); }),
          "Customize the toolbars\nCustomize"),
      // Window
      Row(ID_WINDOW_NEW, "&New Window", Menu(P::Window), kNoMenu, kNoBar,
          DoWith<CEcApp>([](CEcApp& a) { a.NewWindow(); }), kIdle),
      Row(ID_WINDOW_MANAGER, "&Windows...", Menu(P::Window), kNoMenu, kNoBar, Do(&CMainFrame::OnWindowManager),
          kNoRule),
      // Help
      Row(ID_HELP_INDEX, "&Help Topics", Menu(P::Help), Menu(P::Help), kNoBar, help, kNoRule),
      Row(ID_HELP_OLDHELP, "&Old Help", Menu(P::Help), Menu(P::Help), kNoBar, Do(&CEcApp::OnHelpOldHelp),
          RuleOf<CEcApp>([](CEcApp& a, CmdUI& ui) { ui.SetCheck(a.UseOldHelp()); })),
      Row(ID_APP_ABOUT, "&About QEV...", Menu(P::Help, 1), Menu(P::Help, 1), Bar(8, 2), Do(&CEcApp::OnAppAbout),
          kNoRule),
      BarTexts(Row(ID_CONTEXT_HELP, "", kNoMenu, kNoMenu, Bar(8, 1), help,
                   RuleOf<CMainFrame>([](CMainFrame&, CmdUI&) {}), "", Bar(11, 1)),
               "?", "Help"),
      // Commands that no menu or button shows: keys, the frame's own requests, the channels.
      Row(ID_HELP, "", kNoMenu, kNoMenu, kNoBar, help, kNoRule),
      Row(ID_DEFAULT_HELP, "", kNoMenu, kNoMenu, kNoBar, help, kNoRule),
      Row(ID_NEXT_WINDOW, "", kNoMenu, kNoMenu, kNoBar, DoWith<CMainFrame>([](CMainFrame& f) { f.ActivateNext(true); }),
          kNoRule),
      Row(ID_PREV_WINDOW, "", kNoMenu, kNoMenu, kNoBar,
          DoWith<CMainFrame>([](CMainFrame& f) { f.ActivateNext(false); }), kNoRule),
      Row(ID_EDITOR_REQUEST, "", kNoMenu, kNoMenu, kNoBar, Do(&CMainFrame::OnEditorRequest), kNoRule),
      Row(ID_EXIT_CIRCUIT_EDITOR, "", kNoMenu, kNoMenu, kNoBar, Do(&CMainFrame::OnExitCircuitEditor), kNoRule),
      BarTexts(Row(ID_SWITCH_TOOLBARS, "", kNoMenu, kNoMenu, kNoBar, Do(&CMainFrame::OnSwitchToolbars), kNoRule, "",
                   Bar(10, 2)),
               "Bars", "Switch Toolbars"),
      Row(ID_FILE_PRINT_DIRECT, "", kNoMenu, kNoMenu, kNoBar, DoWith<platform::View>(Print), kNoRule),
      Row(ID_FILE_OPEN_UNUSED, "", kNoMenu, kNoMenu, kNoBar, Do(&CEcDoc::OnFileOpen), kNoRule),
      [] {
        CommandRow channels = Row(ID_CHANNEL_CH1, "", kNoMenu, kNoMenu, kNoBar, DoWith<CEcDoc>([](CEcDoc& d, int id) {
                                    // Turns the id into a channel number counted from 1:
                                    // ID_CHANNEL_CH1 + 2 gives channel 3. The eight ids must stay
                                    // consecutive for this and for the range below.
                                    d.OnChannel(id - ID_CHANNEL_CH1 + 1);
                                  }),
                                  kNoRule);
        channels.lastId = ID_CHANNEL_CH8;
        return channels;
      }(),
      // The circuit editor ("Simulation Toolbar", shown while the editor is on).
      SimButton(ID_CIRCUIT_UNDO, 1, 1, "Undo", "Undo", Do(&CEcDoc::OnCircuitUndo), kCircuitUndo),
      SimButton(ID_CIRCUIT_REDO, 1, 2, "Redo", "Redo", Do(&CEcDoc::OnCircuitRedo),
                DocRule([](CEcDoc& d, CmdUI& ui) { ui.Enable(d.CircuitReady() && d.ImpSimEngine().CanRedo()); })),
      SimButton(ID_CIRCUIT_RANK, 2, 1, "Rank", "Rank", Do(&CEcDoc::OnCircuitRank), kCircuitValid),
      SimButton(ID_CIRCUIT_MOVE, 3, 1, "Move", "Move", Request(kReqMove), kCircuitValid),
      SimButton(ID_CIRCUIT_CLEAR, 4, 1, "Clear", "Clear", Do(&CEcDoc::OnCircuitClear),
                DocRule([](CEcDoc& d, CmdUI& ui) { ui.Enable(d.CircuitReady() && d.CircuitCanClear()); })),
      SimButton(ID_CIRCUIT_CUT, 4, 2, "Cut", "Cut", Do(&CEcDoc::OnCircuitCut),
                DocRule([](CEcDoc& d, CmdUI& ui) { ui.Enable(d.CircuitReady() && d.CircuitCanCut()); })),
      SimButton(ID_CIRCUIT_RESISTANCE, 5, 1, "R", "Resistance", Request(kReqPlaceResistor), kCircuitEdit),
      SimButton(ID_CIRCUIT_CAPACITANCE, 5, 2, "C", "Capacitance", Request(kReqPlaceCapacitor), kCircuitEdit),
      SimButton(ID_CIRCUIT_INDUCTANCE, 5, 3, "L", "Inductance", Request(kReqPlaceInductor), kCircuitEdit),
      SimButton(ID_CIRCUIT_WARBURG, 5, 4, "W", "Warburg Impedance", Request(kReqPlaceWarburg), kCircuitEdit),
      SimButton(ID_CIRCUIT_CPE, 5, 5, "Q", "Constant Phase Element", Request(kReqPlaceCpe), kCircuitEdit),
      SimButton(ID_CIRCUIT_COLE_COLE, 5, 6, "CC", "Cole-Cole", Request(kReqPlaceColeCole), kCircuitEdit),
      SimButton(ID_CIRCUIT_COLE_DAVIDSON, 5, 7, "CD", "Cole-Davidson", Request(kReqPlaceColeDavidson), kCircuitEdit),
      SimButton(ID_CIRCUIT_FINITE_DIFFUSION, 5, 8, "FD", "Finite Length Diffusion", Request(kReqPlaceFiniteDiffusion),
                kCircuitEdit),
      SimButton(ID_CIRCUIT_OPEN_FINITE_DIFFUSION, 5, 9, "OFD", "Open Finite Length Diffusion",
                Request(kReqPlaceOpenFiniteDiffusion), kCircuitEdit),
      SimButton(ID_CIRCUIT_GERISCHER, 5, 10, "GI", "Gerischer Impedance", Request(kReqPlaceGerischer), kCircuitEdit),
      SimButton(ID_CIRCUIT_READ_FILE, 6, 1, "Read", "Read .imp File", Do(&CEcDoc::OnCircuitReadFile), kCircuitEdit),
      SimButton(ID_CIRCUIT_SAVE_FILE, 6, 2, "Save", "Save .imp File", Do(&CEcDoc::OnCircuitSaveFile), kCircuitValid),
      SimButton(ID_CIRCUIT_PARAM, 7, 1, "Param", "Param", Do(&CEcDoc::OnCircuitParam), kCircuitUndo),
      SimButton(ID_CIRCUIT_SIMULATE, 8, 1, "Simulate", "Simulate", Do(&CEcDoc::OnCircuitSimulate), kCircuitValid),
      SimButton(ID_CIRCUIT_FITTING, 9, 1, "Fitting", "Fitting", Do(&CEcDoc::OnCircuitFitting),
                DocRule([](CEcDoc& d, CmdUI& ui) { d.OnUpdateCircuitFitting(ui); })),
      SimButton(ID_CIRCUIT_FITTING_STOP, 9, 2, "Stop", "Fitting Stop", Do(&CEcDoc::OnCircuitFittingStop),
                DocRule([](CEcDoc& d, CmdUI& ui) {
                  // Either flag is enough, so the button is there while a fit is only requested as
                  // well as while it runs. It asks for the editor to be on, not for CircuitReady
                  // as the editing buttons do.
                  ui.Enable(d.CircuitEditorOn() && (g_impFitMode || d.ImpSimEngine().m_fitRequested));
                })),
      SimButton(ID_CIRCUIT_EXIT, 10, 1, "Exit", "Exit", Do(&CEcDoc::OnCircuitExit),
                DocRule([](CEcDoc& d, CmdUI& ui) { d.OnUpdateCircuitExit(ui); })),
      // Rank's drop-down menu sets the mode (Mode1 ... Mode4 rank with the modes 4, 2, 3, 1),
      // Move's the direction.
      DropItem(ID_CIRCUIT_MODE1, ID_CIRCUIT_RANK, "Mode1", RankMode(4, kReqRankMode4), kCircuitValid),
      DropItem(ID_CIRCUIT_MODE1 + 1, ID_CIRCUIT_RANK, "Mode2", RankMode(2, kReqRankMode2), kCircuitValid),
      DropItem(ID_CIRCUIT_MODE1 + 2, ID_CIRCUIT_RANK, "Mode3", RankMode(3, kReqRankMode3), kCircuitValid),
      DropItem(ID_CIRCUIT_MODE4, ID_CIRCUIT_RANK, "Mode4", RankMode(1, kReqRankMode1), kCircuitValid),
      DropItem(ID_CIRCUIT_RIGHT, ID_CIRCUIT_MOVE, "Right", MoveTo(1), kCircuitValid),
      DropItem(ID_CIRCUIT_RIGHT + 1, ID_CIRCUIT_MOVE, "Left", MoveTo(2), kCircuitValid),
      DropItem(ID_CIRCUIT_RIGHT + 2, ID_CIRCUIT_MOVE, "Up", MoveTo(3), kCircuitValid),
      DropItem(ID_CIRCUIT_DOWN, ID_CIRCUIT_MOVE, "Down", MoveTo(4), kCircuitValid),
  };
}

}  // namespace

const std::vector<CommandRow>& CommandTable() {
  // Built on the first call and kept for the life of the program. The rows copy the rule constants
  // of this file, so the first call must come after those are constructed; do not make it from the
  // initialiser of a global elsewhere.
  static const std::vector<CommandRow> table = BuildTable();
  return table;
}

// Takes the first row whose range holds the id, so a range must not overlap the ids of a later
// row. Any id inside a range finds its row: ID_CHANNEL_CH1 + 2 gives the channel row. An unknown
// id gives null, which callers must check.
const CommandRow* FindCommand(int id) {
  for (const CommandRow& row : CommandTable())
    if (id >= row.id && id <= row.Last()) return &row;
  return nullptr;
}

// Called once for a target with the tag of its real class; a wrong tag would make the casts in the
// handlers invalid. The bound functions keep references to the target and to the row. The rows
// last as long as the table, but the target must outlive its bindings.
void BindCommands(platform::CommandTarget& target, CmdOwner who) {
  for (const CommandRow& row : CommandTable()) {
    if (row.handlerOwner == who && row.handler)
      target.BindCommand(row.id, row.Last(), [&target, &row](int id) { row.handler(target, id); });
    // Separate from the handler's test because the two owners can differ. For closing a file, the
    // application's call binds the handler and the document's call binds the rule.
    if (row.ruleOwner == who && row.rule)
      target.BindCommandRule(row.id, row.Last(), [&target, &row](CmdUI& ui) { row.rule(target, ui); });
  }
}
