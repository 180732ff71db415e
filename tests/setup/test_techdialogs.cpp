// Every technique dialog: defaults survive OK unchanged, one range prompt per
// dialog kind, and the behaviour that goes beyond the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/techmodes.h"
#include "platform/headless/headless_host.h"
#include "setup/param32d.h"
#include "setup/techdlg.h"
#include "setup/techedit.h"
#include "support/layout_check.h"

namespace {

using platform::Dialog;

// Names one dialog the dispatcher can open: technique number, which of its two dialogs, and the
// template expected for that pair. ValidRecord turns the first two into record settings, and
// templateId is only compared against what really opens, so a wrong number fails the test and does
// not steer the choice.
struct Variant {
  int technique;
  bool second;
  int templateId;
};

// Every technique with a dialog, each variant the dispatcher can choose.
const std::vector<Variant> kVariants = {
    {0, false, 820},  {0, true, 821},  {1, false, 646},  {1, true, 720},  {2, false, 649},  {2, true, 658},
    {3, false, 654},  {4, false, 632}, {4, true, 634},   {5, false, 633}, {6, false, 640},  {6, true, 659},
    {7, false, 648},  {7, true, 657},  {22, false, 638}, {8, false, 652}, {8, true, 653},   {9, false, 631},
    {10, false, 650}, {41, false, 784}, {13, false, 641}, {11, false, 644}, {11, true, 645}, {12, false, 725},
    {18, false, 639}, {18, true, 762}, {20, false, 637}, {19, false, 655}, {19, true, 673}, {33, false, 656},
    {27, false, 343}, {29, false, 651}, {15, false, 713}, {21, false, 712}, {32, false, 714}, {16, false, 517},
    {26, false, 832}, {14, false, 826}, {17, false, 643}, {28, false, 642}, {37, false, 667}, {38, false, 728},
    {40, false, 780}, {23, false, 731}, {23, true, 732}, {24, false, 735}, {24, true, 736}, {25, false, 733},
    {25, true, 734}, {34, false, 740}, {39, false, 761}, {42, false, 796},
};

// Brings every exchanged member into its field's range (lists and radio groups to a valid entry).
void ClampToTable(const TechDialogDef& def, TechDialogMembers& m) {
  // Only ranged numbers move to the nearest limit. A list or radio index that is out of range goes
  // to entry 0 instead, so index 34 in a 34-entry list becomes 0, not 33. Fields with no exchange,
  // and numbers without a range, keep their value.
  for (const auto& f : def.fields) {
    if (f.exchange == 0) continue;
    if (f.kind == TechFieldKind::Float && f.ranged) {
      float& v = *f.FloatIn(m);
      v = std::clamp(v, static_cast<float>(f.lo), static_cast<float>(f.hi));
    } else if (f.kind == TechFieldKind::Int && f.ranged) {
      int& v = *f.IntIn(m);
      v = std::clamp(v, static_cast<int>(f.lo), static_cast<int>(f.hi));
    } else if (f.kind == TechFieldKind::List) {
      int& v = *f.IntIn(m);
      if (v < 0 || v >= static_cast<int>(TechListEntries(f.list).size())) v = 0;
    } else if (f.kind == TechFieldKind::Radio) {
      int& v = *f.IntIn(m);
      if (v < 0 || v >= static_cast<int>(f.radioCaptions.size())) v = 0;
    } else if (f.kind == TechFieldKind::Check) {
      int& v = *f.IntIn(m);
      // Reduces any nonzero value to 1, the form a check box hands back, so that comparing members
      // before and after OK does not trip over, say, 2 against 1.
      v = v ? 1 : 0;
    }
  }
}

// The dispatcher's steps for one variant, without the normalisation that follows OK.
int RunEditor(CParam32D& p, const Variant& v, TechDialogMembers* before = nullptr,
              TechDialogMembers* after = nullptr, bool clamp = false) {
  // The technique must have an editor, and a second dialog when v.second is set, because both are
  // used without a check.
  const TechniqueEditor* ed = FindTechniqueEditor(v.technique);
  const TechDialogDef& def = v.second ? ed->second() : ed->first();
  CTechniqueDialog dlg(def);
  // Works on the record itself ahead of the dialog, so its changes stay in p even when the dialog
  // is cancelled.
  if (ed->before) ed->before(p, v.second);
  for (const auto& c : ed->copies)
    if (c.Applies(v.second)) c.in(p, dlg);
  // Runs after the plain copies, so a conversion here can build on or replace a member they have
  // just filled. The out step keeps the same order on the way back.
  if (ed->in) ed->in(p, dlg, v.second);
  // Has to come before the copies back, since those carry the clamped members into the record.
  if (clamp) ClampToTable(def, dlg);
  // Without a dialog the result counts as OK, so the call still copies into the members and back
  // to the record. ValidRecord relies on this to normalise a record silently.
  int r = platform::kIdOk;
  // A non-null before is what opens the dialog; nothing is written through it. After receives the
  // members as the dialog left them, on Cancel too.
  if (before) {
    r = dlg.DoModal();
    if (after) *after = dlg.Members();
  }
  if (r == platform::kIdCancel) return r;
  for (const auto& c : ed->copies)
    if (c.Applies(v.second)) c.out(p, dlg);
  if (ed->out) ed->out(p, dlg, v.second);
  if (ed->after) ed->after(p, v.second);
  return r;
}

// A record of the technique's defaults, brought into the ranges of its dialog.
CParam32D ValidRecord(const Variant& v) {
  CParam32D p;
  p.m_technique = v.technique;
  p.m_secondChannel = v.second ? 1 : 0;
  // The second variant of techniques 23 to 25 is reached with model 3210, so {23, true} gives
  // template 732 while {23, false} stays on 3200 and gives 731. All the others use 3200.
  p.m_model = (v.technique >= 23 && v.technique <= 25) ? (v.second ? 3210 : 3200) : 3200;
  RunEditor(p, v, nullptr, nullptr, true);
  RunEditor(p, v);  // settles conversions that a first pass may leave (counts, list values)
  return p;
}

bool SameRecord(const CParam32D& a, const CParam32D& b) {
  // Compares only the ExperimentParams part, byte by byte. Floats must therefore match bit for
  // bit: 0.0 and -0.0 count as different, and so would a value that came back off by one rounding
  // step.
  return std::memcmp(static_cast<const ExperimentParams*>(&a), static_cast<const ExperimentParams*>(&b),
                     sizeof(ExperimentParams)) == 0;
}

TEST(TechDialogs, EveryDialogKeepsItsValuesThroughOk) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE("technique " + std::to_string(v.technique) + (v.second ? " second" : " first"));
    // A new host for each variant keeps message boxes and leftover scripts of one variant from
    // reaching the next.
    platform::ScopedHeadlessHost host;
    CParam32D p = ValidRecord(v);
    const CParam32D p0 = p;
    TechDialogMembers opened, closed;
    host->dialogScripts.push_back([&](Dialog& d) {
      EXPECT_EQ(d.TemplateId(), v.templateId);
      // Taken inside the script, once the dialog is open and before OK reads the controls back, to
      // be compared with the members after closing.
      opened = static_cast<CTechniqueDialog&>(d).Members();
      d.Command(platform::kIdcOk);
      EXPECT_TRUE(d.Ended());
    });
    TechDialogMembers dummy;
    EXPECT_EQ(RunEditor(p, v, &dummy, &closed), platform::kIdOk);
    EXPECT_TRUE(host->boxes.empty()) << host->LastBoxText();
    // Two separate round trips are checked. This one covers member to control text and back within
    // the dialog; the next covers the editor's copies and conversions between members and record.
    EXPECT_TRUE(opened == closed);
    EXPECT_TRUE(SameRecord(p, p0));

    // The dispatcher opens the same template.
    CParam32D q = ValidRecord(v);
    host->dialogScripts.push_back([&](Dialog& d) {
      EXPECT_EQ(d.TemplateId(), v.templateId);
      d.Command(platform::kIdcCancel);
    });
    // EditParameters returns 0 for Cancel and 1 for OK. ValidRecord opens no dialog, so the script
    // above is still waiting when this call needs it.
    EXPECT_EQ(q.EditParameters(), 0);
  }
}

TEST(TechDialogs, NeverChosenVariantsOpenAndKeepTheirValues) {
  // These definitions are opened directly, with no record or editor to fill the members, so the
  // test sets plausible values by hand and clamps them to each table.
  for (const TechDialogDef* def : {&DlgDnpv26B(), &DlgDnpv26C(), &DlgImpSns20A()}) {
    platform::ScopedHeadlessHost host;
    CTechniqueDialog dlg(*def);
    dlg.m_initE = 0.1f;
    dlg.m_finalE = 0.5f;
    dlg.m_incrE = 0.004f;
    dlg.m_amplitude = 0.05f;
    dlg.m_pulseWidth1 = dlg.m_pulseWidth2 = 0.05f;
    dlg.m_samplingWidth = 0.02f;
    dlg.m_pulsePeriod = 0.2f;
    ClampToTable(*def, dlg);
    // Copies the member part out of the dialog by value, so it keeps the state from before
    // DoModal.
    const TechDialogMembers before = dlg;
    host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcOk); });
    EXPECT_EQ(dlg.DoModal(), platform::kIdOk);
    EXPECT_TRUE(host->boxes.empty());
    EXPECT_TRUE(before == dlg.Members());
  }
  // The count agrees with three steps (5, 2, 1) in each of the eleven decades from 1e-2 to 1e-12,
  // which makes 33, plus entry 0 ahead of them.
  EXPECT_EQ(TechListEntries(TechList::Sensitivity125).size(), 34u);
  EXPECT_EQ(TechListEntries(TechList::Sensitivity125)[1], "5.e-002");
  EXPECT_EQ(TechListEntries(TechList::Sensitivity125).back(), "1.e-012");
}

// One typed value and its expected outcome: text goes into control id of the dialog for v, and
// message must equal the whole box text.
struct RangeCase {
  Variant v;
  int id;
  const char* text;
  const char* message;  // empty: the value is accepted
};

// The bias word is stored in data files by its position in the dialogs' Bias DC Current lists.
TEST(TechDialogs, BiasNamesStandForTheirListEntries) {
  struct Row {
    int name, number;
    const char* text;
  };
  const Row kAc[] = {{kAcBiasOff, 0, "Off"}, {kAcBiasBelow1Hz, 1, "Below 1 Hz"},
                     {kAcBiasBelow100Hz, 2, "Below 100 Hz"}, {kAcBiasOn, 3, "On"}};
  const Row kImp[] = {{kImpBiasOff, 0, "Off"},           {kImpBiasBelow001Hz, 1, "Below 0.01 Hz"},
                      {kImpBiasBelow1Hz, 2, "Below 1 Hz"}, {kImpBiasBelow100Hz, 3, "Below 100 Hz"},
                      {kImpBiasOn, 4, "On"}};
  // The rows go into vectors because the two tables have four and five entries, and both pairs in
  // the braces must have the same type.
  for (const auto& [list, rows] : {std::pair{TechList::AcBias, std::vector<Row>(std::begin(kAc), std::end(kAc))},
                                   std::pair{TechList::ImpBias, std::vector<Row>(std::begin(kImp), std::end(kImp))}}) {
    // Must stop the test on a mismatch, as the loop below indexes the list by row number.
    ASSERT_EQ(TechListEntries(list).size(), rows.size());
    for (const Row& r : rows) {
      // Ties the constant to its number, and the next check ties that number to the list text.
      // Reordering a list or renumbering a constant fails here before stored bias values change
      // their meaning.
      EXPECT_EQ(r.name, r.number) << r.text;
      EXPECT_EQ(TechListEntries(list)[static_cast<size_t>(r.number)], r.text);
    }
  }
}

TEST(TechDialogs, RangePromptOfOneFieldPerKind) {
  // Limits belong to the dialog's field, not to the control id: -0.05 in control 154 is accepted
  // by template 640 and refused by 652. Several values sit just past a limit, such as 3.277
  // against 3.276 or 65537 against 65536. Messages are matched exactly, including three-digit
  // exponents like 1e-006 and the field name that some prompts put in front.
  const RangeCase cases[] = {
      {{4, false, 632}, 128, "321", "Enter an integer between 1 and 320."},
      {{5, false, 633}, 138, "11", "Enter a number between 1e-006 and 10."},
      {{6, false, 640}, 154, "-0.05", ""},
      {{8, false, 652}, 154, "-0.05", "Enter a number between 0.001 and 0.5."},
      {{22, false, 638}, 156, "0.01", "Enter a number between 0.05 and 50."},
      {{10, false, 650}, 157, "10000", "Enter a number between 0.1 and 5000."},
      {{41, false, 784}, 157, "50.1", "Enter a number between 0.1 and 50."},
      {{13, false, 641}, 157, "0", "Enter an integer between 1 and 5."},
      {{11, false, 644}, 158, "0", "Enter a number between 0.001 and 1e+007."},
      {{12, false, 725}, 1681, "9", "Enter a number between 10 and 1e+008."},
      {{18, false, 639}, 128, "9", "Enter an integer between 10 and 100000."},
      {{33, false, 656}, 1076, "3.277", "Start E (V): Enter a number between -3.276 and 3.276."},
      {{27, false, 343}, 1094, "0.051", "Enter a number between 0.001 and 0.05."},
      {{29, false, 651}, 1072, "0", "Enter a number between 0.001 and 10000."},
      {{29, false, 651}, 1075, "0", ""},
      {{15, false, 713}, 449, "2.5", "Cathodic Current (A): Enter a number between -2 and 2."},
      {{21, false, 712}, 137, "0", "Enter a number between 1e-012 and 0.1."},
      {{16, false, 517}, 458, "-0.001", "Enter a number between 0 and 2."},
      {{14, false, 826}, 471, "5", "Enter an integer between 1 and 4."},
      {{17, false, 643}, 156, "0.5", "Enter a number between 1 and 20000."},
      {{28, false, 642}, 157, "1000000", "Enter a number between 0.0001 and 100000."},
      {{37, false, 667}, 138, "0.05", "Enter a number between 0.1 and 10."},
      {{38, false, 728}, 1530, "65537", "Enter an integer between 16 and 65536."},
      {{40, false, 780}, 154, "0.5", "Enter a number between 1 and 4."},
      {{23, false, 731}, 139, "0", "Enter a number between 1 and 100000."},
      {{24, true, 736}, 1014, "0.3", "Enter a number between 0.001 and 0.2."},
      {{25, true, 734}, 157, "500", "Frequency (Hz): Enter a number between 1000 and 1e+006."},
      {{34, false, 740}, 1010, "2000000", "X Distance (um): Enter a number between -50000 and 50000."},
      {{39, false, 761}, 143, "20", ""},
      {{42, false, 796}, 1110, "0.0000005", "Enter a number between 5e-012 and 1e-008."},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.v.templateId));
    platform::ScopedHeadlessHost host;
    // Starting from a record already in range means that the typed value is the only one that can
    // raise a prompt.
    CParam32D p = ValidRecord(c.v);
    bool ended = false;
    host->dialogScripts.push_back([&](Dialog& d) {
      d.SetText(c.id, c.text);
      d.Command(platform::kIdcOk);
      // Read before the Cancel below, which would end the dialog as well and hide the refusal.
      ended = d.Ended();
      if (!ended) {
        // A refused value must leave the focus on the field that caused it.
        EXPECT_EQ(d.FocusId(), c.id);
        d.Command(platform::kIdcCancel);
      }
    });
    p.EditParameters();
    if (*c.message) {
      EXPECT_FALSE(ended);
      EXPECT_EQ(host->LastBoxText(), c.message);
    } else {
      EXPECT_TRUE(ended);
      EXPECT_TRUE(host->boxes.empty()) << host->LastBoxText();
    }
  }
}

TEST(TechDialogs, ImpedanceSensitivityScheme) {
  platform::ScopedHeadlessHost host;
  CParam32D p = ValidRecord({14, false, 826});
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.GetCheck(508), 1);  // all bands automatic
    d.Command(507);                 // Manual: band 3 to 1.e-006, OK
  });
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.TemplateId(), 674);
    EXPECT_EQ(d.ItemCount(511), 14);
    EXPECT_EQ(d.GetSel(520), 0);
    d.SetSel(511, 7);
    d.Command(platform::kIdcOk);
  });
  // Copied before p is edited, so the second half starts again from the all-automatic record.
  CParam32D q = p;
  host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcOk); });
  EXPECT_EQ(p.EditParameters(), 1);
  EXPECT_EQ(p.m_impSensIndex[3], 7);

  // With a fixed band the box opens cleared; a click checks it and resets every band; Manual then Cancel changes nothing.
  q.m_impSensIndex[3] = 7;
  // Empties the queue, so that the next two scripts serve the main dialog and the box that 507
  // opens from it.
  host->dialogScripts.clear();
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.GetCheck(508), 0);
    d.Command(508);
    EXPECT_EQ(d.GetCheck(508), 1);
    d.Command(508);
    EXPECT_EQ(d.GetCheck(508), 1);  // a checked box stays checked
    d.Command(507);
    EXPECT_EQ(d.GetCheck(508), 1);
    d.Command(platform::kIdcOk);
  });
  host->dialogScripts.push_back([](Dialog& d) {
    // The record held 7 for this band, but the click on 508 has already reset it, and the nested
    // box shows the reset value.
    EXPECT_EQ(d.GetSel(511), 0);
    d.SetSel(511, 5);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(q.EditParameters(), 1);
  // Neither the 7 from the record nor the 5 chosen in the cancelled box survives; OK in the main
  // dialog stores the reset.
  EXPECT_EQ(q.m_impSensIndex[3], 0);
}

TEST(TechDialogs, OpenCircuitBoxesAndPulseBox) {
  platform::ScopedHeadlessHost host;
  CParam32D p = ValidRecord({20, false, 637});
  // Set after ValidRecord, so the dialog opens with the first box checked and control 531
  // disabled, while 532 is still enabled.
  p.m_openCircuit = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_FALSE(d.IsEnabled(531));
    EXPECT_TRUE(d.IsEnabled(532));
    d.Command(452);  // the second box governs Cleaning E2 only
    EXPECT_FALSE(d.IsEnabled(532));
    EXPECT_FALSE(d.IsEnabled(531));
    d.Command(450);
    EXPECT_TRUE(d.IsEnabled(531));
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(p.EditParameters(), 1);
  EXPECT_EQ(p.m_openCircuit, 0);
  // Each box lands in its own field: the click on 450 cleared the first flag and the click on 452
  // set the second.
  EXPECT_EQ(p.m_openCircuit2, 1);

  CParam32D t = ValidRecord({19, true, 673});
  t.m_e2Scan = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    // Control 1416 is enabled only while the scan box is clear. Clicking 538 clears it, which
    // enables 1416 and stores 0 on OK.
    EXPECT_FALSE(d.IsEnabled(1416));
    d.Command(450);  // Open Circuit changes no enabling in this variant
    EXPECT_TRUE(d.IsEnabled(531));
    d.Command(538);
    EXPECT_TRUE(d.IsEnabled(1416));
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(t.EditParameters(), 1);
  EXPECT_EQ(t.m_e2Scan, 0);
}

TEST(TechDialogs, ProbeModeTranslationAndPatternRequest) {
  platform::ScopedHeadlessHost host;
  CParam32D p = ValidRecord({23, false, 731});
  // Mode 3 appears as radio position 2. Cancel must leave the 3 alone, and OK must translate back
  // to 3 rather than store the position.
  p.m_secmMode = 3;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.CheckedRadio(203), 2);
    d.Command(platform::kIdcCancel);
  });
  EXPECT_EQ(p.EditParameters(), 0);
  EXPECT_EQ(p.m_secmMode, 3);
  host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcOk); });
  EXPECT_EQ(p.EditParameters(), 1);
  EXPECT_EQ(p.m_secmMode, 3);

  CParam32D s = ValidRecord({34, false, 740});
  host->dialogScripts.push_back([](Dialog& d) {
    // 11 is out of range for this field, so the button cannot close the dialog. The later close is
    // a plain OK, and the stored request can come only from the earlier click.
    d.SetText(1006, "11");
    d.Command(1335);  // refused: the request stays set
    EXPECT_FALSE(d.Ended());
    d.SetText(1006, "0.5");
    d.Command(platform::kIdcOk);
  });
  EXPECT_EQ(s.EditParameters(), 1);
  EXPECT_EQ(s.m_patternRequest, 1);
}

TEST(TechDialogs, ConversionsOfTheDispatcher) {
  platform::ScopedHeadlessHost host;
  // i-t: the check box text and the sample interval into both fields.
  CParam32D it = ValidRecord({11, true, 645});
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.GetText(1062), "Auxiliary Signal Recording When SI >= 0.005 s");
    EXPECT_EQ(d.GetSel(377), 2);  // scales setting 3
    d.SetText(138, "0.02");
    d.Command(platform::kIdcOk);
  });
  it.EditParameters();
  EXPECT_FLOAT_EQ(it.m_si, 0.02f);
  EXPECT_FLOAT_EQ(it.m_dataInterval, 0.02f);
  // List position 2 goes back as setting 3, undoing the offset of one applied on opening.
  EXPECT_EQ(it.m_scalesDuringRun, 3);

  // PSA: a negative stripping current becomes positive before the dialog, even on Cancel.
  CParam32D psa = ValidRecord({16, false, 517});
  psa.m_current = -0.001f;
  host->dialogScripts.push_back([](Dialog& d) { d.Command(platform::kIdcCancel); });
  // A result of 0 does not mean that the record is untouched, as the sign has already changed
  // here.
  EXPECT_EQ(psa.EditParameters(), 0);
  EXPECT_FLOAT_EQ(psa.m_current, 0.001f);

  // CP: the auxiliary radio from the two flags, and back.
  CParam32D cp = ValidRecord({15, false, 713});
  // Both flags set select position 2. Choosing button 204 then keeps recording on but clears
  // current control, so the two flags must be written together from the one radio value.
  cp.m_auxRecord = 1;
  cp.m_auxCurrentControl = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.CheckedRadio(203), 2);
    d.Command(204);
    d.Command(platform::kIdcOk);
  });
  cp.EditParameters();
  EXPECT_EQ(cp.m_auxRecord, 1);
  EXPECT_EQ(cp.m_auxCurrentControl, 0);

  // SMPL: the gain and channel lists come with the template.
  CParam32D smpl = ValidRecord({38, false, 728});
  smpl.m_smplChannel = 1;
  host->dialogScripts.push_back([](Dialog& d) {
    EXPECT_EQ(d.ItemText(1527, d.GetSel(1527)), "Potentiai");
    EXPECT_EQ(d.ItemText(321, 0), "1.e-000");
    d.Command(platform::kIdcCancel);
  });
  smpl.EditParameters();
}

}  // namespace

// Every technique dialog lays out whole, within the screen, from its template alone.
TEST(TechDialogs, EveryDialogLaysOutWhole) {
  for (const TechDialogDef* def : AllTechDialogs()) {
    SCOPED_TRACE(def->templateId);
    // No host or record is needed, because the layout is checked on the template and the dialog is
    // never opened.
    CTechniqueDialog dlg(*def);
    ExpectLaidOutWhole(dlg.Template());
  }
}
