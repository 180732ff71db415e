// The "Digital Simulation" dialog, its parameter dialogs and the "*.sim" file.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>

#include "cvsim/simdlg.h"
#include "cvsim/simfile.h"
#include "cvsim_fixture.h"
#include "platform/headless/headless_host.h"
#include "setup/techids.h"
#include "support/control_ids.h"
#include "support/temp_home.h"

namespace {

using Notify = platform::Dialog::Notify;

// Binary mode keeps the CR LF pairs and the bytes of the image as they are on disk. A file that
// can't be opened yields an empty string, which a caller sees as a wrong size.
std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(SimDialog, PresetsAndTypedText) {
  platform::ScopedHeadlessHost host;
  CSimDlg d;
  // A script that returns with the dialog still open counts as pressing OK, which is why DoModal
  // gives kIdOk without an OK command here. Typing over a preset's text sends the preset list back
  // to entry 0.
  host->dialogScripts.push_back([](platform::Dialog& w) {
    w.SetSel(kIdPreset, 7);
    w.Command(kIdPreset, Notify::SelChange);
    EXPECT_EQ(w.GetText(kIdMechanismText), "A + e = B\r\nB = A\r\n");
    EXPECT_EQ(w.GetSel(kIdPreset), 7);
    w.SetText(kIdMechanismText, "A + e = B\nB = A\nC");
    w.Command(kIdMechanismText, Notify::Change);
    EXPECT_EQ(w.GetSel(kIdPreset), 0);
    w.SetText(kIdMechanismText, "A + e = B\nB = A\n");
  });
  d.m_mech.concRange = d.m_mech.distRange = 1.0f;
  ASSERT_EQ(d.DoModal(), platform::kIdOk);
  EXPECT_EQ(d.m_mech.preset, 0);
  EXPECT_EQ(d.m_mech.text, "A + e = B\r\nB = A\r\n");  // lines kept with CR LF
}

TEST(SimDialog, KineticsShowsDeterminedRows) {
  platform::ScopedHeadlessHost host;
  CSimDlg d;
  d.m_mech.concRange = d.m_mech.distRange = 1.0f;
  d.m_mech.rate[1] = d.m_mech.rate[2] = 1.0f;
  // Scripts are used in the order the dialogs open: this one runs the main dialog, and its
  // Kinetics command opens the second while the first is still active.
  host->dialogScripts.push_back([](platform::Dialog& w) {
    w.SetText(kIdMechanismText, PresetText(10));
    w.Command(kIdKinetics);
  });
  host->dialogScripts.push_back([](platform::Dialog& k) {
    EXPECT_EQ(k.Caption(), "Potentials and Rate Constants");
    EXPECT_EQ(k.GetText(434), "A + e = B ");
    EXPECT_EQ(k.GetText(CSimK::LabelId(0, 2)), "alpha");
    EXPECT_EQ(k.GetText(CSimK::LabelId(2, 0)), "kf");
    EXPECT_TRUE(k.IsVisible(437 + 1));  // the fifth equation's label
    EXPECT_FALSE(k.IsVisible(439));     // no sixth row
    // In the square scheme equations 4 and 5 close cycles, so their second constants follow from
    // equations 1 to 3. Rows count from 0, which makes them rows 3 and 4, while the parameter
    // arrays count from 1, so the 7 typed into row 2 arrives in rate[3].
    for (int row : {3, 4}) {
      EXPECT_TRUE(k.IsVisible(448 + row)) << row;
      EXPECT_EQ(k.GetText(448 + row), "Determined");
      EXPECT_FALSE(k.IsVisible(CSimK::EditId(row, 1)));
    }
    EXPECT_TRUE(k.IsVisible(CSimK::EditId(2, 1)));
    EXPECT_FALSE(k.IsVisible(CSimK::EditId(2, 2)));  // chemical steps have no alpha
    k.SetText(CSimK::EditId(2, 0), "7");
  });
  ASSERT_EQ(d.DoModal(), platform::kIdOk);
  EXPECT_EQ(d.m_mech.rate[3], 7.0f);
  EXPECT_EQ(host->dialogsOpened.size(), 2u);
}

TEST(SimDialog, SweepIsNormalised) {
  platform::ScopedHeadlessHost host;
  CSimDlg d;
  d.m_mech.concRange = d.m_mech.distRange = 1.0f;
  host->dialogScripts.push_back([](platform::Dialog& w) { w.Command(kIdExpParam); });
  host->dialogScripts.push_back([](platform::Dialog& s) {
    EXPECT_EQ(s.ItemText(436, 0), "Negative");
    // Init E, High E and Low E are entered as 0.5, 0.2 and -0.2 V with the polarity not negative.
    // As Init E lies above High E, High E is raised to 0.5 V, and a sweep that starts at its upper
    // limit can only go down, so the polarity turns to 0.
    s.SetText(134, "0.5");
    s.SetText(149, "0.2");
    s.SetText(150, "-0.2");
    s.SetSel(436, 1);
    s.SetText(128, "4");
  });
  ASSERT_EQ(d.DoModal(), platform::kIdOk);
  EXPECT_FLOAT_EQ(d.m_sweep.highE, 0.5f);
  EXPECT_FLOAT_EQ(d.m_sweep.lowE, -0.2f);
  EXPECT_EQ(d.m_sweep.polarity, 0.0f);
  EXPECT_EQ(d.m_sweep.segments, 4.0f);
  EXPECT_EQ(d.m_sweep.sweepSegments, 4.0f);
}

TEST(SimDialog, SurfaceConcentrationsAreOneColumnUpToOne) {
  platform::ScopedHeadlessHost host;
  CSimDlg d;
  d.m_mech.concRange = d.m_mech.distRange = 1.0f;
  d.m_mech.system = 1;
  host->dialogScripts.push_back([](platform::Dialog& w) {
    w.SetText(kIdMechanismText, "A + e = B");
    w.Command(kIdConc);
  });
  host->dialogScripts.push_back([](platform::Dialog& c) {
    EXPECT_EQ(c.Caption(), "Surface Concentration");
    EXPECT_EQ(c.GetText(432), "A:");
    EXPECT_FALSE(c.HasControl(CSimSpeciesTable::ValueId(1, 1)));
    // A surface concentration of 2 is above the limit of 1, so UpdateData refuses it. The field
    // needs a valid value before the script ends, or the closing OK would be refused too.
    c.SetText(CSimSpeciesTable::ValueId(1, 0), "2");
    EXPECT_FALSE(c.UpdateData(true));  // refused: the framework's prompt, the dialog stays
    c.SetText(CSimSpeciesTable::ValueId(1, 0), "1e-9");
  });
  ASSERT_EQ(d.DoModal(), platform::kIdOk);
  EXPECT_FLOAT_EQ(d.m_mech.conc[1], 1e-9f);
}

TEST(SimFile, RoundTripAndNameRules) {
  platform::ScopedHeadlessHost host;
  TempHome home;
  CSimDlg d;
  d.m_mech.concRange = d.m_mech.distRange = 1.0f;
  // Nine species and thirteen equations: the tables keep only part, the text keeps all.
  std::string text;
  const char* lines[] = {"A + e = B", "B + e = C", "C + e = D", "D + e = F", "F + e = G", "G + e = H",
                         "H + e = I", "I + e = J", "A = J",     "B = J",     "C = J",     "D = J",  "F = J"};
  for (const char* l : lines) text += std::string(l) + "\r\n";
  d.m_mech.rate[13] = 42.0f;
  d.m_sweep.scanRate = 0.25f;
  // Each Save takes the next answer. The first gets .sim added to its name and is written, the
  // second names the same file and is refused because it exists, and the third is refused because
  // the extension is compared with its case, so .SIM does not count.
  host->fileAnswers.push_back({home.path("name")});
  host->fileAnswers.push_back({home.path("name")});
  host->fileAnswers.push_back({home.path("Model.SIM")});
  host->dialogScripts.push_back([&](platform::Dialog& w) {
    w.SetText(kIdMechanismText, text);
    w.Command(kIdSave);
    w.Command(kIdSave);
    w.Command(kIdSave);
  });
  ASSERT_EQ(d.DoModal(), platform::kIdOk);
  ASSERT_EQ(host->boxes.size(), 2u);
  EXPECT_EQ(host->boxes[0].spec.text, "File exists, please select from list directory.");
  EXPECT_EQ(host->boxes[1].spec.text, "File must have a .sim extension.");
  const std::string image = ReadFile(home.path("name.sim"));
  // The text is stored whole at the end, so the size is the fixed part plus 123 bytes: eight lines
  // of 11 and five of 7, CR LF counted.
  ASSERT_EQ(image.size(), kSimTextOffset + text.size());
  EXPECT_EQ(image.substr(kSimTextOffset), text);
  EXPECT_EQ(image[8], 9);   // species count
  EXPECT_EQ(image[10], 13);  // equation count

  // Read back into a fresh dialog: the text and the values, the tables rebuilt by the parse.
  CSimDlg r;
  r.m_mech.concRange = r.m_mech.distRange = 1.0f;
  host->fileAnswers.push_back({home.path("name.sim")});
  host->dialogScripts.push_back([&](platform::Dialog& w) {
    w.Command(kIdRead);
    EXPECT_EQ(w.GetText(kIdMechanismText), text);
  });
  ASSERT_EQ(r.DoModal(), platform::kIdOk);
  EXPECT_EQ(r.m_mech.rate[13], 42.0f);
  EXPECT_EQ(r.m_sweep.scanRate, 0.25f);
  EXPECT_EQ(r.m_mech.text, text);
}

// A file asks for no more than the parameter dialogs allow: a value past their limits (a
// million segments and more, a step or a rate past its range) is refused, and the message says
// which value; the working copy stays as it was. An initial potential outside the window (as
// the experiment's own parameters may have it) is read.
TEST(SimFile, RefusesValuesPastTheDialogsLimitsAndSaysWhich) {
  CSimMechanism base = cvtest::Parsed("A + e = B\r\n");
  const std::string good = WriteSimImage(base);
  // Each call patches a copy of the valid image, so a case differs from it only in the named
  // floats. memcpy is used because offsets such as 14 and 50 are not multiples of four.
  auto with = [&](std::initializer_list<std::pair<std::size_t, float>> values) {
    std::string b = good;
    for (const auto& [at, v] : values) std::memcpy(&b[at], &v, 4);
    return b;
  };
  // From byte 66 each equation takes 12 bytes, its three floats, and from byte 234 each species
  // takes 8, concentration then diffusion coefficient. Both tables start at index 0 while the
  // numbering starts at 1, so alpha of equation 1 is at 66 + 12 + 8 = 86 and the concentration of
  // species 2 at 234 + 16 = 250.
  constexpr std::size_t kTemperature = 14, kInitE = 30, kHighE = 34, kLowE = 38, kSegments = 42, kPolarity = 46,
                        kScanRate = 50, kInterval = 62, kAlpha1 = 66 + 12 + 8, kConc2 = 234 + 2 * 8,
                        kDiff1 = 234 + 8 + 4;
  struct Case {
    std::string bytes, why;  // why empty: read
  } cases[] = {
      {with({{kSegments, 5e6f}}), "Sweep Segments = 5000000 is outside 1 to 1000000 (a whole number)."},
      {with({{kSegments, 0.0f}}), "Sweep Segments = 0 is outside 1 to 1000000 (a whole number)."},
      {with({{kSegments, 2.5f}}), "Sweep Segments = 2.5 is outside 1 to 1000000 (a whole number)."},
      {with({{kSegments, 1e6f}}), ""},
      {with({{kInterval, 0.0001f}}), "Sample Interval (V) = 0.0001 is outside 0.001 to 0.05."},
      {with({{kScanRate, 1e8f}}), "Scan Rate (V/s) = 1e+008 is outside 1e-006 to 1e+007."},
      {with({{kPolarity, 2.0f}}), "Initial Scan Polarity = 2 is outside 0 to 1 (a whole number)."},
      {with({{kTemperature, -300.0f}}), "Temperature (Deg C) = -300 is outside -273 to 1000."},
      {with({{kHighE, 12.0f}}), "High E (V) = 12 is outside -10 to 10."},
      {with({{kAlpha1, 1.5f}}), "Equation 1: alpha = 1.5 is outside 0 to 1."},
      {with({{kConc2, 50.0f}}), "Species 2: concentration = 50 is outside 0 to 10."},
      {with({{kDiff1, 0.01f}}), "Species 1: diffusion coefficient = 0.01 is outside 0 to 0.001."},
      {with({{kInitE, 10.0f}, {kLowE, -10.0f}, {kHighE, -9.9f}}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CSimMechanism m;
    m.m_workingText = "kept";
    // The reason starts out stale, so an image that is read must clear it and a refused one must
    // replace it.
    std::string why = "stale";
    EXPECT_EQ(ReadSimImage(c.bytes, m, &why), c.why.empty());
    EXPECT_EQ(why, c.why);
    if (!c.why.empty()) EXPECT_EQ(m.m_workingText, "kept");
  }
  // The dialog's Read shows the reason under its message and keeps its values.
  platform::ScopedHeadlessHost host;
  TempHome home;
  // The stream is a temporary, so the file is closed and complete by the end of this statement,
  // before the dialog reads it.
  std::ofstream(home.path("long.sim"), std::ios::binary) << cases[0].bytes;
  CSimDlg d;
  d.m_mech.concRange = d.m_mech.distRange = 1.0f;
  host->fileAnswers.push_back({home.path("long.sim")});
  host->dialogScripts.push_back([](platform::Dialog& w) { w.Command(kIdRead); });
  ASSERT_EQ(d.DoModal(), platform::kIdOk);
  ASSERT_EQ(host->boxes.size(), 1u);
  EXPECT_EQ(host->boxes[0].spec.caption, "Edit Error");
  EXPECT_EQ(host->boxes[0].spec.text,
            "Not a simulation file.\n" + cases[0].why + "\nThe file was not read: " + home.path("long.sim"));
  EXPECT_EQ(d.m_sweep.sweepSegments, 2.0f);
}

TEST(SimFile, RefusesWhatIsNoSimulationFile) {
  platform::ScopedHeadlessHost host;
  CSimMechanism base = cvtest::Parsed("A + e = B\r\n");
  // These values differ from those a new mechanism holds, 1e-5 for the diffusion coefficient, so
  // the checks can tell whether a field came from the file.
  base.m_mech.rate[1] = 3.0f;
  base.m_mech.diff[2] = 3e-5f;
  const std::string good = WriteSimImage(base);
  ASSERT_EQ(good.size(), kSimTextOffset + 11);
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
  };
  // Bytes 436 and 437 give the text length, low byte first, so FF 00 means 255. All 255 characters
  // do follow, which leaves the length itself as the reason to refuse. The size argument 2 is
  // needed because the literal contains a zero byte.
  std::string longText = good.substr(0, 436) + std::string("\xFF\x00", 2) + std::string(255, 'A');
  std::string pastEnd = good;
  pastEnd[436] = 40;  // more text than the file holds
  std::string badCount = good;
  badCount[8] = 30;  // thirty species
  std::string nan = good;
  // With all its bits set a float is a NaN. It is neither below nor above any limit, so a check
  // that only looks for values outside the range would let it through.
  std::memset(&nan[50], 0xFF, 4);  // scan rate not a number
  const Case cases[] = {{"whole", good, true},         {"text past its room", longText, false},
                        {"text past the end", pastEnd, false}, {"species count", badCount, false},
                        {"not a number", nan, false},  {"short: fields kept", good.substr(0, 100), true}};
  for (const Case& c : cases) {
    CSimMechanism m;
    m.m_workingText = "kept";
    m.m_mech.rate[1] = 9.0f;
    EXPECT_EQ(ReadSimImage(c.bytes, m), c.ok) << c.what;
    if (!c.ok) {
      EXPECT_EQ(m.m_mech.rate[1], 9.0f) << c.what;  // nothing changed
    }
  }
  CSimMechanism s;
  // Cut after 100 bytes, the image still has the rate of equation 1, at 66 + 12 = 78, but not the
  // diffusion coefficient of species 2, at 234 + 16 + 4 = 254. A short file is accepted and fields
  // past its end keep their values.
  ASSERT_TRUE(ReadSimImage(good.substr(0, 100), s));
  EXPECT_EQ(s.m_mech.rate[1], 3.0f);
  EXPECT_EQ(s.m_mech.diff[2], 1e-5f);  // beyond the end of a short file: as it was
  EXPECT_TRUE(ReadSimImage(good, s));
  EXPECT_EQ(s.m_workingText, "A + e = B\r\n");
  EXPECT_EQ(s.m_mech.rate[1], 3.0f);
}

TEST(SimFile, ReadRefusesOtherExtensions) {
  platform::ScopedHeadlessHost host;
  TempHome home;
  // The file exists, but its extension is in capitals. The message is the bare one, without the
  // reason and path that a refused value adds.
  std::ofstream(home.path("Model.SIM")) << "x";
  CSimDlg d;
  d.m_mech.concRange = d.m_mech.distRange = 1.0f;
  host->fileAnswers.push_back({home.path("Model.SIM")});
  host->dialogScripts.push_back([](platform::Dialog& w) { w.Command(kIdRead); });
  d.DoModal();
  EXPECT_EQ(host->LastBoxText(), "Not a simulation file.");
  EXPECT_EQ(host->boxes.back().spec.caption, "Edit Error");
}

}  // namespace

namespace {

// The approach-curve dialog groups the tip's two fields and the substrate's radio pair.
TEST(SimDialog, ApproachCurveGroupsTipAndSubstrate) {
  CPacFit d;
  std::map<int, std::string> boxOf;
  std::map<int, std::string> captions;
  // Captions are collected first because a control refers to its group box by id, and the box may
  // come later in the list. A group of 0 means that the control is in no box.
  for (const auto& c : d.Template().controls) captions[c.id] = c.caption;
  for (const auto& c : d.Template().controls)
    if (c.group) boxOf[c.id] = captions[c.group];
  EXPECT_EQ(boxOf[1046], "Tip Property");
  EXPECT_EQ(boxOf[1047], "Tip Property");
  EXPECT_EQ(boxOf[201], "Substrate Property");
  EXPECT_EQ(boxOf[202], "Substrate Property");
  EXPECT_EQ(boxOf.count(1110), 0u);
  EXPECT_EQ(boxOf.count(438), 0u);
  EXPECT_EQ(d.m_dimensionless, 1);
  EXPECT_FLOAT_EQ(d.m_io, 1e-9f);
}

// The simulator dialogs' computed row ids and the controls their code names, against their numbers.
TEST(SimDialogIds, RowNamesStandForTheirControls) {
  // The ids are computed from the row, so the first and last rows are checked. Equation ids rise
  // from 434, while species label ids fall, from 432 for species 1 to 424 for species 9.
  const std::pair<int, int> kIds[] = {{SimEquationId(0), 434},
                                      {SimEquationId(13), 447},
                                      {CSimK::DeterminedId(0), 448},
                                      {CSimK::DeterminedId(13), 461},
                                      {CSimSpeciesTable::SpeciesLabelId(1), 432},
                                      {CSimSpeciesTable::SpeciesLabelId(9), 424}};
  for (const auto& [name, number] : kIds) EXPECT_EQ(name, number);
  ExpectControlIds(CCvSim().Template(), {{CCvSim::kIdPolarity, 436, ""},
                                         {kIdInitE, 134, ""},
                                         {kIdHighE, 149, ""},
                                         {kIdLowE, 150, ""},
                                         {kIdScanRate, 137, ""},
                                         {kIdCount, 128, ""},
                                         {kIdSampleInterval, 138, ""}});
  ExpectControlIds(CSimVar().Template(), {{CSimVar::kIdTemperature, 438, ""},
                                          {CSimVar::kIdArea, 437, ""},
                                          {CSimVar::kIdResistance, 351, ""},
                                          {CSimVar::kIdCapacitance, 352, ""}});
  ExpectControlIds(CPacFit().Template(), {{CPacFit::kIdDimensionless, 438, "Dimensionless Current"},
                                          {CPacFit::kIdTipRadius, 1046, ""},
                                          {CPacFit::kIdRg, 1047, ""},
                                          {CPacFit::kIdIo, 1110, ""},
                                          {CPacFit::kIdInsulator, 201, "Insulator"}});
}

// Where other fields of the dialog are checked against the same range, the range prompt names
// the field that is out of it; a field with a range of its own keeps the plain prompt.
TEST(SimDialog, RangePromptNamesItsFieldWhereOthersShareTheRange) {
  platform::ScopedHeadlessHost host;
  const platform::DialogTemplate tmpl = CCvSim().Template();
  // The edit field is taken to be the control right after its label, so this depends on the
  // template's order. The loop stops one short of the end to keep i + 1 in range, and 0 means that
  // the label was not found.
  auto edit = [&](const std::string& label) {
    for (size_t i = 0; i + 1 < tmpl.controls.size(); ++i)
      if (tmpl.controls[i].caption == label) return tmpl.controls[i + 1].id;
    return 0;
  };
  const struct {
    const char *label, *value, *box;
  } cases[] = {
      {"&Init E (V)", "11", "Init E (V): Enter a number between -10 and 10."},
      {"&Low E (V)", "-10.5", "Low E (V): Enter a number between -10 and 10."},
      {"Sa&mple Interval (V)", "0.1", "Enter a number between 0.001 and 0.05."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NE(edit(c.label), 0);
    CCvSim d;
    // The other fields get values inside their ranges, so the one changed by the script is the
    // only cause of a prompt.
    d.m_highE = 0.5f, d.m_lowE = -0.5f, d.m_scanRate = 0.1f, d.m_segments = 2, d.m_sampleInterval = 0.001f;
    d.m_polarity = 0;
    host->boxes.clear();
    host->dialogScripts.push_back([&](platform::Dialog& w) {
      w.SetText(edit(c.label), c.value);
      // The refused OK must leave the dialog open with the focus on the faulty field. Cancel then
      // ends it without another check; left open, it would count as OK and bring up a second box.
      w.Command(platform::kIdcOk);
      EXPECT_FALSE(w.Ended());
      EXPECT_EQ(w.FocusId(), edit(c.label));
      w.Command(platform::kIdcCancel);
    });
    d.DoModal();
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].spec.text, c.box);
  }
}

}  // namespace
