// The layout of dialogs whose templates give no positions: rows, group boxes, columns
// and the closing buttons, read from the template alone.
#include <gtest/gtest.h>

#include <map>

#include "platform/dialog_layout.h"
#include "support/layout_check.h"

namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::Ctl;
using platform::DialogLayout;
using platform::DialogTemplate;
using platform::LayoutRow;
using platform::LayoutRowKind;
using K = ControlKind;

DialogTemplate Make(std::vector<ControlTemplate> controls) {
  DialogTemplate t;
  t.caption = "Test";
  t.controls = std::move(controls);
  platform::AddOkCancel(t.controls);
  return t;
}

// All rows in column order, with the group box (template index, -1 none) each stands in.
std::vector<std::pair<int, LayoutRow>> Rows(const DialogLayout& p) {
  std::vector<std::pair<int, LayoutRow>> v;
  for (const auto& c : p.columns)
    for (const auto& b : c.blocks)
      for (const auto& r : b.rows) v.push_back({b.group, r});
  return v;
}

std::vector<int> Controls(const LayoutRow& r) {
  std::vector<int> v;
  for (const auto& c : r.cells) v.insert(v.end(), c.controls.begin(), c.controls.end());
  return v;
}

}  // namespace

TEST(DialogLayout, LabelsStandBesideTheirFieldsAndButtonsCloseAtTheRight) {
  const DialogTemplate t = Make({Ctl(10, K::Static, "&Init E (V) ........"), Ctl(11, K::Edit),
                                 Ctl(12, K::Static, "Scan &Rate (V/s) ..."), Ctl(13, K::Combo),
                                 Ctl(14, K::Check, "Auto Sens"), Ctl(15, K::Button, "&Run")});
  const DialogLayout p = platform::LayOutDialog(t);
  const auto rows = Rows(p);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].second.kind, LayoutRowKind::Field);
  EXPECT_EQ(Controls(rows[0].second), (std::vector<int>{0, 1}));
  EXPECT_EQ(rows[0].second.cells[1].column, 1);
  EXPECT_EQ(Controls(rows[1].second), (std::vector<int>{2, 3}));
  // A check box under the fields of a form.
  EXPECT_EQ(rows[2].second.kind, LayoutRowKind::Check);
  EXPECT_EQ(rows[2].second.cells[0].column, 1);
  // Run, OK, Cancel, Help: the buttons at the end of the template.
  EXPECT_EQ(p.buttons, (std::vector<int>{5, 6, 7, 8}));
  EXPECT_EQ(p.columns.size(), 1u);
  ExpectLaidOutWhole(t);
}

// A group box holds its radio group, its check boxes or its fields; what follows stands loose.
TEST(DialogLayout, GroupBoxesHoldTheRowsThatBelongToThem) {
  const DialogTemplate t = Make({
      Ctl(0, K::Group, "Windows"),                                  // 0
      Ctl(201, K::Radio, "English", 0, true), Ctl(202, K::Radio, "Oriental"),
      Ctl(450, K::Check, "Present Data Override Warning"),          // 3: loose
      Ctl(0, K::Group, "Grid and Inv"),                             // 4
      Ctl(245, K::Check, "X &Grid"), Ctl(250, K::Check, "Y &Grid"),
      Ctl(253, K::Check, "X &Freeze:"), Ctl(254, K::Edit),           // 7, 8: loose, the check labels the edit
      Ctl(1004, K::Static, "T&o:"), Ctl(255, K::Edit),              // 9, 10: the same row
  });
  const auto rows = Rows(platform::LayOutDialog(t));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].first, 0);
  EXPECT_EQ(rows[0].second.kind, LayoutRowKind::Radio);
  EXPECT_EQ(Controls(rows[0].second), (std::vector<int>{1, 2}));  // short captions share a line
  EXPECT_EQ(rows[1].first, -1);
  EXPECT_EQ(Controls(rows[1].second), (std::vector<int>{3}));
  EXPECT_EQ(rows[2].first, 4);
  EXPECT_EQ(Controls(rows[2].second), (std::vector<int>{5}));
  EXPECT_EQ(rows[3].first, 4);
  EXPECT_EQ(Controls(rows[3].second), (std::vector<int>{6}));
  EXPECT_EQ(rows[4].first, -1);
  EXPECT_EQ(rows[4].second.kind, LayoutRowKind::Field);
  EXPECT_EQ(Controls(rows[4].second), (std::vector<int>{7, 8, 9, 10}));
  ExpectLaidOutWhole(t);
}

// Column captions over the rows of a table; a swatch with the button that changes it; the
// button named by its row.
TEST(DialogLayout, TablesOfSwatchesAndListsWithColumnCaptions) {
  const DialogTemplate t = Make({Ctl(1120, K::Static, "Color"), Ctl(1121, K::Static, "Legend"),
                                 Ctl(1100, K::Static, "Curve 0:"), platform::Swatch(198),
                                 Ctl(200, K::Button, "Change"), Ctl(202, K::Combo),
                                 Ctl(1110, K::Static, "Grid:"), platform::Swatch(250), Ctl(251, K::Button, "Change"),
                                 Ctl(262, K::Combo)});
  const DialogLayout p = platform::LayOutDialog(t);
  const auto rows = Rows(p);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].second.kind, LayoutRowKind::Heading);
  EXPECT_EQ(rows[0].second.cells[0].column, 1);  // over the swatch, not over the labels
  EXPECT_EQ(rows[0].second.cells[1].column, 2);
  ASSERT_EQ(rows[1].second.cells.size(), 3u);
  EXPECT_EQ(rows[1].second.cells[1].controls, (std::vector<int>{3, 4}));
  EXPECT_EQ(p.names.at(4), "Curve 0: Change");
  EXPECT_EQ(p.names.at(8), "Grid: Change");
  ExpectLaidOutWhole(t);
}

// Members named by their group box go into it wherever they stand; a last group box of a
// series holds as many rows as the boxes before it; unlabelled fields after as many labelled
// ones are their second column.
TEST(DialogLayout, ExplicitMembersSeriesOfBoxesAndSecondColumns) {
  ControlTemplate box = Ctl(900, K::Group, "Electrode 2");
  ControlTemplate e2 = Ctl(522, K::Edit);
  e2.group = 900;
  ControlTemplate e2Label = Ctl(1000, K::Static, "E2 (V)");
  e2Label.group = 900;
  const DialogTemplate t = Make({
      box, Ctl(1001, K::Static, "Init E"), Ctl(134, K::Edit), e2Label, e2,       // 0-4
      Ctl(0, K::Group, "Step 1"), Ctl(1002, K::Static, "Step E"), Ctl(1003, K::Edit),  // 5-7
      Ctl(1004, K::Static, "Step Time"), Ctl(1005, K::Edit),                     // 8, 9
      Ctl(0, K::Group, "Step 2"), Ctl(1006, K::Static, "Step E"), Ctl(1007, K::Edit),  // 10-12
      Ctl(1008, K::Static, "Step Time"), Ctl(1009, K::Edit),                     // 13, 14
      Ctl(1010, K::Static, "Quiet Time"), Ctl(139, K::Edit),                     // 15, 16: loose
      Ctl(1011, K::Static, "Band 1"), Ctl(1012, K::Edit), Ctl(1013, K::Static, "Band 2"), Ctl(1014, K::Edit),
      Ctl(1015, K::Static, ""), Ctl(1016, K::Edit), Ctl(1017, K::Static, ""), Ctl(1018, K::Edit),  // 21-24
  });
  const auto rows = Rows(platform::LayOutDialog(t));
  auto rowOf = [&](int control) {
    for (size_t k = 0; k < rows.size(); ++k) {
      auto c = Controls(rows[k].second);
      if (std::find(c.begin(), c.end(), control) != c.end()) return static_cast<int>(k);
    }
    return -1;
  };
  EXPECT_EQ(rows[static_cast<size_t>(rowOf(4))].first, 0);
  EXPECT_EQ(rows[static_cast<size_t>(rowOf(2))].first, -1);
  EXPECT_EQ(rows[static_cast<size_t>(rowOf(14))].first, 10);
  EXPECT_EQ(rows[static_cast<size_t>(rowOf(16))].first, -1);
  EXPECT_EQ(rowOf(22), rowOf(18));
  EXPECT_EQ(rowOf(24), rowOf(20));
  ExpectLaidOutWhole(t);
}

// A dialog taller than the screen goes on in further columns, each within the height.
TEST(DialogLayout, TallDialogsTakeColumns) {
  std::vector<ControlTemplate> v;
  for (int i = 0; i < 60; ++i) {
    v.push_back(Ctl(2000 + i, K::Static, "Field " + std::to_string(i)));
    v.push_back(Ctl(3000 + i, K::Edit));
  }
  const DialogTemplate t = Make(v);
  const DialogLayout p = platform::LayOutDialog(t);
  EXPECT_GE(p.columns.size(), 3u);
  for (const auto& c : p.columns) EXPECT_LE(c.height, platform::LayoutMetrics{}.maxHeight);
  ExpectLaidOutWhole(t);
}

// A title's unit stays right under the title wherever the column would break: with any
// number of fields before them.
TEST(DialogLayout, ATitleKeepsItsUnitInItsColumn) {
  for (int fields = 0; fields <= 24; ++fields) {
    SCOPED_TRACE(fields);
    std::vector<ControlTemplate> v;
    for (int i = 0; i < fields; ++i) {
      v.push_back(Ctl(2000 + i, K::Static, "Field " + std::to_string(i)));
      v.push_back(Ctl(3000 + i, K::Edit));
    }
    const int xTitle = static_cast<int>(v.size()) + 1;
    v.push_back(Ctl(259, K::Check, "X &Title:"));
    v.push_back(Ctl(260, K::Edit, {}, 60));
    v.push_back(Ctl(1007, K::Static, "Unit:"));
    v.push_back(Ctl(498, K::Edit, {}, 10));
    v.push_back(Ctl(261, K::Check, "Y &Title:"));
    v.push_back(Ctl(262, K::Edit, {}, 60));
    v.push_back(Ctl(1008, K::Static, "Unit:"));
    v.push_back(Ctl(499, K::Edit, {}, 10));
    for (int i = 0; i < 8; ++i) {
      v.push_back(Ctl(4000 + i, K::Static, "Other " + std::to_string(i)));
      v.push_back(Ctl(5000 + i, K::Edit));
    }
    const DialogTemplate t = Make(v);
    const DialogLayout p = platform::LayOutDialog(t);
    // Column and row of each control's row.
    std::map<int, std::pair<size_t, size_t>> at;
    for (size_t c = 0; c < p.columns.size(); ++c) {
      size_t row = 0;
      for (const auto& b : p.columns[c].blocks)
        for (const auto& r : b.rows) {
          for (int k : Controls(r)) at[k] = {c, row};
          ++row;
        }
    }
    for (int title : {xTitle, xTitle + 4}) {
      const int unit = title + 2;  // the unit's edit; its label leads its row
      EXPECT_EQ(at[unit].first, at[title].first);
      EXPECT_EQ(at[unit].second, at[title].second + 1);
      EXPECT_EQ(at[unit - 1], at[unit]);
    }
    ExpectLaidOutWhole(t);
  }
}
