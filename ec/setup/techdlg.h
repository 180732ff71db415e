// Technique dialogs: one table-driven class for every technique's parameter dialog.
//
// A technique dialog is a table (TechDialogDef): its template id and caption,
// its fields in template (tab) order, the group boxes it draws and the
// handler pattern of its second-electrode controls. Each field names
//  - the control id and kind (float edit, int edit, drop-down list, check box,
//    radio group), the label exactly as the template shows it,
//  - the member it is bound to (a pointer to a member of TechDialogMembers,
//    the members every technique dialog shares by role: m_initE, m_scanRate,
//    m_sensitivity (a list index), m_e2Mode ...),
//  - its inclusive range (edits; the framework's prompts on OK),
//  - its place in the exchange order (which field's message comes first),
//  - for lists, which shared list fills it (polarity, sensitivity, ...).
// CTechniqueDialog builds the template from the table, exchanges the fields in
// exchange order with the framework's semantics (DDX_/DDV_ helpers), fills the
// lists at initialisation and selects their members again, and installs the
// handlers of the table's pattern:
//  - pattern A: electrode-2 mode radio group "Off"/"Constant E"/"Scan"/"Diff
//    Scan" (201-204) with the three mode flags m_e2ConstE, m_e2Scan,
//    m_e2DiffScan; enables Potential (522) for Constant E and Differential E
//    (1257) for Diff Scan;
//  - pattern B: electrode-2 "On" (521) and "Scan"/"Step" (538) check boxes; a
//    set Scan/Step disables Potential (522).
// A dialog may also name a "Run" button (runButtonId): it sets m_runRequested
// and then acts as OK; when the exchange refuses a field the flag is cleared
// again, so a later plain OK never runs.
//
// Adding a technique's dialog: write its TechDialogDef (a function returning a
// static table, see techtables.cpp), add any member that no dialog had before
// to TechDialogMembers, and register the copies between the record and the
// members in the dispatcher's table (techedit.cpp). Nothing else changes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"

// Members of the technique dialogs, named by role (the same name means the same
// role in every dialog). Floats are values in the unit of the label; ints are
// counts; list and radio members are zero-based indices (-1 none); BOOL members 0/1.
struct TechDialogMembers {
  float m_initE = 0, m_highE = 0, m_lowE = 0, m_finalE = 0;
  float m_scanRate = 0, m_sampleInterval = 0, m_quietTime = 0;
  float m_incrE = 0, m_amplitude = 0, m_pulseWidth = 0, m_samplingWidth = 0;
  float m_pulsePeriod = 0, m_stepPeriod = 0, m_samplePeriod = 0, m_frequency = 0, m_holdTime = 0;
  float m_e2Potential = 0, m_e2DiffE = 0;
  int m_segments = 0, m_steps = 0;
  int m_polarity = -1, m_sensitivity = -1, m_e2Sensitivity = -1, m_e2Mode = -1;
  int m_autoSens = 0, m_enableFinalE = 0, m_auxRecord = 0, m_swapElectrodes = 0;
  int m_ocpCenter = 0, m_ocpAtInitE = 0, m_e2On = 0, m_e2Scan = 0;
  // Not exchanged: mode flags of pattern A.
  int m_e2ConstE = 0, m_e2DiffScan = 0;
  // Set by a dialog's Run button (see above).
  int m_runRequested = 0;
};

enum class TechFieldKind { Float, Int, List, Check, Radio };

// Shared lists that fill drop-down lists at initialisation.
enum class TechList { None, Polarity, Sensitivity };

struct TechFieldDef {
  int id = 0;
  TechFieldKind kind = TechFieldKind::Float;
  std::string label;                 // static label (edits, lists) or the control's caption
  float TechDialogMembers::*f = nullptr;
  int TechDialogMembers::*i = nullptr;
  double lo = 0, hi = 0;
  bool ranged = false;
  int exchange = 0;                  // 1-based place in the exchange order; 0: not exchanged
  TechList list = TechList::None;
  std::vector<std::string> radioCaptions;  // radio groups: one button per caption, ids id, id+1, ...
};

enum class TechPattern { None, A, B };

struct TechDialogDef {
  int templateId = 0;
  std::string caption;
  std::vector<TechFieldDef> fields;  // template order
  std::string groupBox;              // "Electrode 2" for the second-electrode variants
  int groupBoxBefore = 0;            // the group box stands before the field with this id
  TechPattern pattern = TechPattern::None;
  int runButtonId = 0;               // 0: no Run button
  std::string runButtonCaption;
};

// Helpers that read like the tables of the dialogs.
TechFieldDef FloatField(int id, const char* label, float TechDialogMembers::*m, double lo, double hi, int exch);
TechFieldDef IntField(int id, const char* label, int TechDialogMembers::*m, long lo, long hi, int exch);
TechFieldDef ListField(int id, const char* label, int TechDialogMembers::*m, TechList list, int exch);
TechFieldDef CheckField(int id, const char* label, int TechDialogMembers::*m, int exch);
TechFieldDef RadioField(int firstId, std::vector<std::string> captions, int TechDialogMembers::*m, int exch);

// Entries of the shared lists.
const std::vector<std::string>& TechListEntries(TechList list);

// Control ids of the shared second-electrode controls.
enum TechControlId : int {
  kIdE2Off = 201, kIdE2ConstE = 202, kIdE2ScanMode = 203, kIdE2DiffScanMode = 204,
  kIdE2On = 521, kIdE2Potential = 522, kIdE2ScanBox = 538, kIdE2DiffE = 1257,
};

class CTechniqueDialog : public platform::Dialog, public TechDialogMembers {
 public:
  explicit CTechniqueDialog(const TechDialogDef& def);
  const TechDialogDef& Def() const { return def_; }

  bool OnInitDialog() override;
  void DoDataExchange(platform::DataExchange& dx) override;

  // Pattern A click handlers.
  void OnE2Off() { SetE2Mode(0); }
  void OnE2ConstE() { SetE2Mode(1); }
  void OnE2Scan();
  void OnE2DiffScan() { SetE2Mode(3); }

 private:
  static platform::DialogTemplate BuildTemplate(const TechDialogDef& def);
  void SetE2Mode(int mode);
  void OnRun();
  const TechDialogDef& def_;
  std::vector<const TechFieldDef*> exchangeOrder_;
};

// The tables of the sweep voltammetry dialogs.
const TechDialogDef& DlgCv3200d();   // 820, CV
const TechDialogDef& DlgCv3202D();   // 821, CV second electrode
const TechDialogDef& DlgLsv23C();    // 646, LSV
const TechDialogDef& DlgLsv3202C();  // 720, LSV second electrode
const TechDialogDef& DlgScv23C();    // 649, SCV
const TechDialogDef& DlgScv26C();    // 658, SCV second electrode
const TechDialogDef& DlgTafel23C();  // 654, Tafel
