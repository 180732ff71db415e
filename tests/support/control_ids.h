// A dialog's named control ids against its template (or its table's rows): each row gives a
// name, the id it must stand for and the caption of that control (empty for edits, lists and
// radio groups), typed from the template, so that a renumbered or misplaced name fails.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/dialog.h"
#include "platform/tabledialog.h"

struct ControlRow {
  int name, number;
  std::string caption;
};

inline void ExpectControlIds(const platform::DialogTemplate& t, std::initializer_list<ControlRow> rows) {
  for (const ControlRow& r : rows) {
    EXPECT_EQ(r.name, r.number) << r.caption;
    int found = 0;
    for (const platform::ControlTemplate& c : t.controls)
      if (c.id == r.number && c.caption == r.caption) ++found;
    EXPECT_EQ(found, 1) << t.caption << ": " << r.number << " \"" << r.caption << "\"";
  }
}

inline void ExpectRowIds(const platform::TableDialogDef& def, std::initializer_list<ControlRow> rows) {
  for (const ControlRow& r : rows) {
    EXPECT_EQ(r.name, r.number) << r.caption;
    int found = 0;
    for (const platform::TableRow& row : def.rows)
      if (row.id == r.number && row.caption == r.caption) ++found;
    EXPECT_EQ(found, 1) << def.caption << ": " << r.number << " \"" << r.caption << "\"";
  }
}
