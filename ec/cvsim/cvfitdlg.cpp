// "CV Fitting Parameter" dialog: one row per reaction, the capacitance, the error
// limit, the fitting range and the point skip.
#include "cvsim/cvfitdlg.h"

#include <algorithm>

using platform::ControlKind;

namespace {

using K = ControlKind;

// The rows start at y 56, inside the group box whose top is at 44. With three rows the box is 14 +
// 45 high and ends at 103, below the last row's edit, which ends at 98.
constexpr int kRowHeight = 15, kRowsTop = 56;

// Valid for r from 1 to 14 only, since r indexes the tables directly and their entry 0 is a
// filler. The edit ids follow no single progression and are looked up; the rest are computed, some
// counting down. The computed ranges meet without overlapping: firstFix jumps from 1474 at r = 9
// to 1217 at r = 10 and ends at 1221, just before secondFix starts at 1222.
CvFitRowIds RowIds(int r) {
  static const int first[15] = {0, 349, 350, 353, 354, 355, 356, 357, 358, 359, 360, 362, 363, 364, 365};
  static const int second[15] = {0, 387, 361, 366, 367, 368, 369, 370, 371, 372, 373, 374, 375, 376, 377};
  static const int alpha[15] = {0, 388, 378, 379, 380, 381, 382, 1594, 1595, 1596, 1597, 1600, 1599, 433, 462};
  CvFitRowIds ids{};
  ids.text = 434 + r - 1;
  ids.firstLabel = 432 - (r - 1);
  ids.firstEdit = first[r];
  ids.firstFix = r <= 9 ? 1466 + r - 1 : 1217 + r - 10;
  ids.secondLabel = 418 - (r - 1);
  ids.secondEdit = second[r];
  ids.secondFix = 1222 + r - 1;
  ids.determined = 448 + r - 1;
  ids.alphaLabel = 391 + r - 1;
  ids.alphaEdit = alpha[r];
  ids.alphaFix = 1236 + r - 1;
  return ids;
}

// The count is clamped to 1..14 and sets only the height and the row positions: three reactions
// give 56 + 45 + 30 = 131. Controls for all 14 rows are created regardless, because the
// constructor and DoDataExchange address every row.
platform::DialogTemplate FitTemplate(int reactions) {
  const int rows = std::clamp(reactions, 1, 14);
  platform::DialogTemplate t;
  t.id = 783;
  t.caption = "CV Fitting Parameter";
  t.size = {340, kRowsTop + rows * kRowHeight + 30};
  // Returns the index of the new control rather than a reference, which a later push_back could
  // invalidate.
  auto add = [&t](int id, K kind, const std::string& caption, int x, int y, int w, int h) {
    platform::ControlTemplate c = platform::Ctl(id, kind, caption);
    c.rect = {x, y, x + w, y + h};
    t.controls.push_back(c);
    return t.controls.size() - 1;
  };
  add(kIdFitErrorLabel, K::Static, "Error", 7, 9, 26, 10);
  add(kIdFitError, K::Edit, "", 35, 7, 55, 12);
  add(kIdFitSkipLabel, K::Static, "Skip", 98, 9, 20, 10);
  add(kIdFitSkip, K::Combo, "", 120, 7, 40, 14);
  // Shares its place with the Skip label and combo; OnInitDialog shows one or the other.
  add(kIdFitSkipOne, K::Static, "Skip = 1", 98, 9, 60, 10);
  add(1001, K::Group, "Fitting Potential Range", 166, 1, 170, 40);
  add(3001, K::Static, "Fit_el(v)", 172, 19, 36, 10);
  add(kIdFitLow, K::Edit, "", 208, 17, 40, 12);
  add(3002, K::Static, "Fit_eh(v)", 252, 19, 36, 10);
  add(kIdFitHigh, K::Edit, "", 288, 17, 42, 12);
  add(kIdFitCapacitanceLabel, K::Static, "Capacitance(uF)", 7, 28, 60, 10);
  add(kIdFitCapacitance, K::Edit, "", 68, 26, 55, 12);
  add(kIdFitFixLabel, K::Static, "Fix", 128, 28, 14, 10);
  add(kIdFitCapacitanceFix, K::Check, "", 144, 27, 12, 10);
  // Lies over the capacitance controls, so only one of the two sets may be visible, chosen by
  // m_dimensionless.
  add(kIdFitDimensionlessLabel, K::Static, "Dimensionless", 7, 28, 52, 10);
  add(kIdFitCurrentLabel, K::Static, "Current", 60, 28, 40, 10);
  add(1615, K::Group, "Potentials and Rate Constants", 3, 44, 334, 14 + rows * kRowHeight);
  for (int r = 1; r <= 14; ++r) {
    const CvFitRowIds ids = RowIds(r);
    // Surplus rows all land one row below the last used one: with three rows, rows 4 to 14 sit at
    // y = 101. They overlap there and must stay hidden, so m_reactionCount must not exceed the
    // count given to the constructor.
    const int y = kRowsTop + (std::min(r, rows + 1) - 1) * kRowHeight;
    add(ids.text, K::Static, "", 7, y + 2, 62, 10);
    add(ids.firstLabel, K::Static, "", 70, y + 2, 16, 10);
    add(ids.firstEdit, K::Edit, "", 88, y, 48, 12);
    add(ids.firstFix, K::Check, "", 138, y + 1, 12, 10);
    add(ids.secondLabel, K::Static, "", 154, y + 2, 16, 10);
    add(ids.secondEdit, K::Edit, "", 172, y, 48, 12);
    add(ids.secondFix, K::Check, "", 222, y + 1, 12, 10);
    // Takes the place of the second constant's label, edit and check box when that constant is
    // determined.
    add(ids.determined, K::Static, "", 154, y + 2, 80, 10);
    add(ids.alphaLabel, K::Static, "", 238, y + 2, 22, 10);
    add(ids.alphaEdit, K::Edit, "", 262, y, 46, 12);
    add(ids.alphaFix, K::Check, "", 312, y + 1, 12, 10);
  }
  const int by = kRowsTop + rows * kRowHeight + 8;
  t.controls[add(platform::kIdcOk, K::Button, "OK", 154, by, 55, 14)].defaultButton = true;
  add(platform::kIdcCancel, K::Button, "Cancel", 215, by, 55, 14);
  add(platform::kIdcHelp, K::Button, "&Help", 276, by, 55, 14);
  return t;
}

}  // namespace

// The table is filled on the first call and lives until the program ends, so callers may keep the
// reference. A row outside 1..14 is clamped: 0 gives row 1, 20 gives row 14.
const CvFitRowIds& CvFitRow(int row) {
  static CvFitRowIds table[15];
  static bool made = false;
  if (!made) {
    for (int r = 1; r <= 14; ++r) table[r] = RowIds(r);
    made = true;
  }
  return table[std::clamp(row, 1, 14)];
}

// Everything that depends on the mechanism or the options starts hidden, so OnInitDialog only has
// to show what applies. The public members are set by the caller between construction and that
// call.
CSimCvFit_K::CSimCvFit_K(int reactions) : Dialog(FitTemplate(reactions)) {
  std::fill(std::begin(m_alpha), std::end(m_alpha), 0.5f);
  for (int id : {kIdFitErrorLabel, kIdFitError}) Show(id, true);
  for (int id : {kIdFitSkipLabel, kIdFitSkip, kIdFitSkipOne, kIdFitCapacitanceLabel, kIdFitCapacitance, kIdFitFixLabel,
                 kIdFitCapacitanceFix, kIdFitDimensionlessLabel, kIdFitCurrentLabel})
    Show(id, false);
  for (int r = 1; r <= 14; ++r) {
    const CvFitRowIds& ids = CvFitRow(r);
    for (int id : {ids.text, ids.firstLabel, ids.firstEdit, ids.firstFix, ids.secondLabel, ids.secondEdit, ids.secondFix,
                   ids.determined, ids.alphaLabel, ids.alphaEdit, ids.alphaFix})
      Show(id, false);
  }
  // The combo takes no part in DoDataExchange; this handler is what carries a new selection into
  // m_skip.
  On(kIdFitSkip, [this] { OnSelchangeSkip(); }, Notify::SelChange);
}

bool CSimCvFit_K::OnInitDialog() {
  // Rebuilt from m_det each time, so flags set here by a caller are lost. m_det is read from index
  // 1: m_detCount = 2 with m_det[1] = 3 and m_det[2] = 5 marks rows 3 and 5.
  std::fill(std::begin(m_determined), std::end(m_determined), 0);
  for (int i = 1; i <= m_detCount && i < 14; ++i)
    if (m_det[i] >= 1 && m_det[i] <= 14) m_determined[m_det[i]] = 1;
  if (m_skipCount <= 1) {
    Show(kIdFitSkipOne);
  } else {
    Show(kIdFitSkipLabel);
    ResetContent(kIdFitSkip);
    static const char* const kSkips[4] = {"1", "2", "3", "4"};
    for (int i = 0; i < std::min(m_skipCount, 4); ++i) AddString(kIdFitSkip, kSkips[i]);
    // m_skip is a zero-based index, not the skip itself: 1 selects "2". The clamp keeps the
    // selection inside a list shortened by m_skipCount.
    SetSel(kIdFitSkip, std::clamp(m_skip, 0, std::min(m_skipCount, 4) - 1));
    Show(kIdFitSkip);
  }
  if (m_dimensionless) {
    Show(kIdFitDimensionlessLabel), Show(kIdFitCurrentLabel);
  } else {
    for (int id : {kIdFitCapacitanceLabel, kIdFitCapacitance, kIdFitFixLabel, kIdFitCapacitanceFix}) Show(id);
  }
  for (int r = 1; r <= std::clamp(m_reactionCount, 0, 14); ++r) ShowReactionRow(r);
  return true;
}

// r counts from 1, as do the id table and the flags, while m_texts counts from 0, hence r - 1.
void CSimCvFit_K::ShowReactionRow(int r) {
  const CvFitRowIds& ids = CvFitRow(r);
  std::string text;
  // Spreads the cells with blanks, so "A+e=B" reads "A + e = B". Empty cells become blanks too,
  // and the loop below strips those at the end.
  for (int i = 0; i < 8; ++i) {
    const char16_t c = m_texts[r - 1][i];
    text.push_back(c == 0 ? ' ' : (c < 128 ? static_cast<char>(c) : '?'));
    text.push_back(' ');
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  SetText(ids.text, text);
  Show(ids.text);
  Show(ids.firstEdit), Show(ids.firstFix);
  const char16_t third = m_texts[r - 1][2];
  const bool electron = third == u'e' || third == u'E';
  // The same edits carry different quantities by reaction kind: ko and Eo for an electron
  // transfer, kf and kb for a chemical step.
  SetText(ids.firstLabel, electron ? "ko" : "kf");
  Show(ids.firstLabel);
  if (m_determined[r]) {
    SetText(ids.determined, "Determined");
    Show(ids.determined);
  } else {
    SetText(ids.secondLabel, electron ? "Eo" : "kb");
    Show(ids.secondLabel), Show(ids.secondEdit), Show(ids.secondFix);
  }
  if (electron) {
    SetText(ids.alphaLabel, "alpha");
    Show(ids.alphaLabel), Show(ids.alphaEdit), Show(ids.alphaFix);
  }
}

void CSimCvFit_K::OnSelchangeSkip() { m_skip = GetSel(kIdFitSkip); }

// Each range check comes right after the exchange of its value, so that it tests what was just
// transferred.
void CSimCvFit_K::DoDataExchange(platform::DataExchange& dx) {
  using namespace platform;
  DDX_Text(dx, kIdFitError, m_errorLimit);
  DDV_MinMaxFloat(dx, kIdFitError, m_errorLimit, 1e-10f, 0.1f);
  DDX_Text(dx, kIdFitLow, m_fitLow);
  DDV_MinMaxFloat(dx, kIdFitLow, m_fitLow, m_rangeMin, m_rangeMax);
  DDX_Text(dx, kIdFitHigh, m_fitHigh);
  DDV_MinMaxFloat(dx, kIdFitHigh, m_fitHigh, m_rangeMin, m_rangeMax);
  DDX_Text(dx, kIdFitCapacitance, m_capacitance);
  DDV_MinMaxFloat(dx, kIdFitCapacitance, m_capacitance, 0.0f, 1e6f);
  DDX_Check(dx, kIdFitCapacitanceFix, m_capFixed);
  // Hidden rows are exchanged and checked as well; their initial 0 and alpha of 0.5 lie within the
  // limits.
  for (int r = 1; r <= 14; ++r) {
    const CvFitRowIds& ids = CvFitRow(r);
    DDX_Text(dx, ids.firstEdit, m_first[r]);
    DDX_Check(dx, ids.firstFix, m_firstFixed[r]);
    DDX_Text(dx, ids.secondEdit, m_second[r]);
    // A determined constant has no visible edit, so its value is not held to the range.
    if (!m_determined[r]) DDV_MinMaxFloat(dx, ids.secondEdit, m_second[r], -10.0f, 10.0f);
    DDX_Check(dx, ids.secondFix, m_secondFixed[r]);
    DDX_Text(dx, ids.alphaEdit, m_alpha[r]);
    DDV_MinMaxFloat(dx, ids.alphaEdit, m_alpha[r], 0.0f, 1.0f);
    DDX_Check(dx, ids.alphaFix, m_alphaFixed[r]);
  }
}
