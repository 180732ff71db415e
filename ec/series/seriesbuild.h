// Builders of the earlier-series dialog tables (used by the series_*.cpp files only).
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "series/seriesdlg.h"

namespace series {

using M = TechDialogMembers;
using Entries = std::vector<std::string>;

// Sensitivity ladders and their slices (strings "1.e-003" and the like), made once.
const Entries& Decades(int first, int last);             // "1.e-0<first>" .. "1.e-0<last>"
const Entries& Decades02(int last);                      // "2.e-001", then decades 2 .. last
const Entries& Steps125(int firstExp, int count);        // the 1-2-5 ladder from 1.e-<firstExp>, count entries
const Entries& Steps125Wide();                           // "2.e-001", "1.e-001", "4.e-002", "1.e-002", then 1-2-5 to 1.e-012
const Entries& WithAutomatic(const Entries& ladder);     // "Automatic" in front
const Entries& Fixed(std::initializer_list<const char*> strings);  // a list written out

// Electrode vocabulary of the multi-electrode templates (index = electrode number).
extern const int kOnId[9], kPotId[9], kSensId[9], kScanId[9], kGainId[9], kAcId[9];
extern int M::* const kOnM[9];
extern int M::* const kScanM[9];
extern int M::* const kStepM[9];
extern int M::* const kSensM[9];
extern int M::* const kGainM[9];
extern int M::* const kAcM[9];
extern float M::* const kPotM[9];

// One dialog table under construction. Fields are added in exchange order.
class Dlg {
 public:
  Dlg(const char* className, int templateId, const char* caption);
  TechDialogDef& def;

  Dlg& Num(int id, const char* label, float M::*m, double lo, double hi);
  Dlg& Count(int id, const char* label, int M::*m, long lo, long hi);
  // Elements of the members' arrays (step tables).
  template <std::size_t N>
  Dlg& NumAt(int id, const char* label, float (M::*arr)[N], int k, double lo, double hi) {
    Add(FloatAt(id, label, arr, k, lo, hi, 1));
    return *this;
  }
  template <std::size_t N>
  Dlg& CountAt(int id, const char* label, int (M::*arr)[N], int k, long lo, long hi) {
    Add(IntAt(id, label, arr, k, lo, hi, 1));
    return *this;
  }
  template <std::size_t N>
  Dlg& ListAt(int id, const char* label, int (M::*arr)[N], int k, const Entries& entries) {
    TechFieldDef& f = Add(::ListAt(id, label, arr, k, TechList::None, 1));
    const Entries* e = &entries;
    f.entries = [e](const M&) -> const Entries& { return *e; };
    return *this;
  }
  // A click handler beyond the table's rules.
  Dlg& OnClick(int id, void (*fn)(CTechniqueDialog&));
  Dlg& OnSelChange(int id, void (*fn)(CTechniqueDialog&));
  Dlg& List(int id, const char* label, int M::*m, const Entries& entries);
  // A list whose entries a list-choice member picks when the dialog opens.
  Dlg& ListBy(int id, const char* label, int M::*m, const Entries& (*choose)(const M&));
  Dlg& Check(int id, const char* label, int M::*m);
  Dlg& Radio(int firstId, std::vector<std::string> captions, int M::*m);
  Dlg& Button(int id, const char* caption);
  // The last field added is mirrored: not exchanged, shown at opening, kept by its notifications.
  Dlg& Mirror();
  // The last field added is shown and clicked but not exchanged (its handlers keep its member).
  Dlg& Unbound();
  Dlg& Box(const char* caption, std::vector<int> ids);
  Dlg& Tab(std::vector<int> ids);
  // A check box that disables (or, with enableWhenSet, enables) controls while its member is set.
  Dlg& Rule(int boxId, int M::*m, std::vector<int> ids, bool enableWhenSet = false);
  Dlg& NoHelp();
  // Controls that the template disables and no code enables.
  Dlg& Disabled(std::vector<int> ids);
  Dlg& Defaults(void (*fn)(M&));

 private:
  TechFieldDef& Add(TechFieldDef f);

  int exchange_ = 0;
};

}  // namespace series

// The family tables; each adds its classes.
void AddSeriesAcvDialogs();
void AddSeriesBeDialogs();
void AddSeriesCaDialogs();
void AddSeriesCcDialogs();
void AddSeriesCpDialogs();
void AddSeriesCvDialogs();
void AddSeriesHmvFtacvDialogs();
void AddSeriesPulseDialogs();
void AddSeriesSweepDialogs();
void AddSeriesMiscDialogs();
void AddSeriesProbeDialogs();
void AddSeriesSingleDialogs();
void AddSeriesSwvDialogs();
void AddSeriesSsfIpadImpDialogs();
void AddSeriesTpaStepDialogs();
void AddSeriesItDialogs();
void AddSeriesImpDialogs();

namespace series {
// Electrode fields of the multi-electrode templates, each call in exchange order.
void Ons(Dlg& d, int from, int to);                         // "On" of electrodes from..to
void Scans(Dlg& d, int to, bool step);                      // "Scan" ("Step") of electrodes 2..to
void Sensitivities(Dlg& d, int from, int to, const Entries& e, const char* firstLabel = "&Sensitivity (A/V)",
                   bool sevenFirst = true);  // electrode 7's list before electrode 6's
void Potentials(Dlg& d, int to, double lo, double hi);       // "Potential (V)" of electrodes 2..to
void AcGains(Dlg& d);                                       // "AC Coupling", "Gain 10" of electrodes 5..8
// The group boxes "Electrode 2" .. "Electrode 8": electrodes up to `full` with potential,
// sensitivity, "On" and "Scan"/"Step" (when scan is set); the others with their switches.
void ElectrodeBoxes(Dlg& d, int full, bool scan, bool acGains);
// The potential rules of the Scan/Step boxes of electrodes 2..to.
void ScanRules(Dlg& d, int to, bool step);
// The second electrode of the one-electrode-pair sweep dialogs (cyclic and linear sweep): its field
// of the given id (false for an id not its own), and, once the fields are in, its group box and,
// where the order has the "Off"/"Constant E"/"Scan"/"Diff Scan" group, that group's handlers.
bool SweepE2Field(Dlg& d, int id, double pot, double diff, const Entries* list);
// The second electrode of the staircase and differential normal pulse dialogs, in their exchange
// order ("On", "Scan", potential, sensitivity), with the Scan rule and the group box.
void E2Block(Dlg& d, double pot, const Entries& list);
void SweepE2Box(Dlg& d, const std::vector<int>& order);
}  // namespace series

namespace series {
const Entries& Empty();
// m_altSensitivityList: 0 the 1-2-5 ladder "1.e-001" .. "1.e-012", else its wide head.
const Entries& AltList125(const M& m);
// m_sensitivityListKind: 1 decades "1.e-001" .. "1.e-012", 2 the 1-2-5 ladder, else nothing.
const Entries& KindList(const M& m);
// m_sensitivityListKind of CCv3200C, CIT29C and CIT292C: 0 decades from "1.e-003", 1 decades from
// "1.e-001", 2 "2.e-001" followed by the decades, else nothing.
const Entries& DecadesByKind(const M& m);
extern const std::vector<std::string> kSimSeq;  // "Simultaneous", "Sequential"
// A label made at start-up (thresholds and band names composed into it), kept for the tables' life.
const char* KeepLabel(std::string text);
bool Has(const std::vector<int>& ids, int id);
// "Create New Pattern": the flag, then OK with its full exchange (a refused field keeps the flag set).
void OnCreateNewPattern(CTechniqueDialog& dlg);
}  // namespace series

namespace series {
// The multi-electrode head of the later frame's families: "On" of electrodes 2..8,
// "Scan"/"Step" of 2..full, the sensitivities of 1..full (7 before 6); the potentials follow
// where the family puts them (Potentials).
void MultiHead(Dlg& d, int full, bool step, const Entries& sens, bool sevenFirst = true);
// The tail: "E1 On", the mode radio pair (m_scanMode or m_stepMode; none when mode is null),
// "Independent Cell", then AC Coupling and Gain 10 of electrodes 5..8 when full is 4;
// plus the group boxes and the Scan/Step rules.
void MultiTail(Dlg& d, int full, bool step, int M::*mode, bool indep, bool modeBeforeE1 = false);
}  // namespace series
