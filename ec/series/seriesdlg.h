// The technique dialogs of the earlier instrument series, by class name.
//
// Every earlier-series dialog class ("CCv3202B", "CCa38", "CIT292C" ...) is a
// table on the one technique-dialog engine (CTechniqueDialog, setup/techdlg.h):
// its template id and caption, its fields in exchange order with control id,
// label, member, range and list, its group boxes and tab order, and its rules
// (Scan/Step boxes that disable an electrode's potential, the Enable Final E
// rule, the Electrode 2 mode group, mirrored lists and radio groups, list-choice
// members, caption flags, handlers). The tables live in the series_*.cpp files,
// one per technique family.
//
// A parameter record opens a dialog by its class name:
//
//   auto dlg = MakeSeriesDialog("CCa38");   // nullptr for an unknown name
//   dlg->m_initE = ...;                       // members by role, see below
//   if (dlg->DoModal() != platform::kIdOk) return 0;   // Cancel: copy nothing back
//   ... = dlg->m_initE;
//
// or builds it on its own stack: CTechniqueDialog dlg(SeriesDialog("CCa38")).
//
// Members are those of TechDialogMembers, named by role: the same name means the
// same field in every dialog (m_initE, m_highE, m_scanRate, m_sensitivity,
// m_e2Potential ... m_e8Potential, m_e2On ... m_e8On, m_e2Scan ... m_e8Scan,
// m_e2Step ... m_e8Step, m_e3Sensitivity ... m_e8Sensitivity). List and radio
// members are 0-based positions (-1 none), checks 0/1, counts ints, numbers
// floats in the unit of the label. Each table's fields name their member; the
// option members that no control exchanges (m_secondHarmonic, m_altSensitivityList,
// m_sensitivityListKind, m_e2ConstantE/m_e2Scan/m_e2DiffScan, mirrored lists and
// radio groups) are set before DoModal and, where they carry a choice back, read after it.
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "setup/techdlg.h"

// The table of a class; nullptr when no earlier-series dialog has that name.
const TechDialogDef* FindSeriesDialog(std::string_view className);
// The table of a class that must exist (a record's own dialog); an unknown name is a
// programming error and yields an empty dialog with only OK and Cancel.
const TechDialogDef& SeriesDialog(std::string_view className);
// A dialog of the class with every member at its default; nullptr for an unknown name.
std::unique_ptr<CTechniqueDialog> MakeSeriesDialog(std::string_view className);
// Every earlier-series dialog table, ordered by class name.
const std::vector<const TechDialogDef*>& AllSeriesDialogs();
