// Checks that a dialog laid out from its template shows every control once, within the
// height a 768-pixel screen leaves.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "platform/dialog_layout.h"

inline void ExpectLaidOutWhole(const platform::DialogTemplate& t) {
  const platform::DialogLayout plan = platform::LayOutDialog(t);
  std::vector<int> seen(t.controls.size(), 0);
  for (int b : plan.buttons) ++seen[static_cast<size_t>(b)];
  for (const auto& col : plan.columns)
    for (const auto& blk : col.blocks) {
      if (blk.group >= 0 && !blk.continued) ++seen[static_cast<size_t>(blk.group)];
      for (const auto& row : blk.rows)
        for (const auto& cell : row.cells)
          for (int k : cell.controls) ++seen[static_cast<size_t>(k)];
    }
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], 1) << "control " << i << " (id " << t.controls[i].id << ", \"" << t.controls[i].caption
                          << "\")";
  EXPECT_LE(plan.height, platform::LayoutMetrics{}.maxHeight + 80);
}
