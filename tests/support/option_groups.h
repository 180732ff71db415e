// The option (radio button) groups of a dialog template: runs of adjacent radio buttons, each
// begun by a button marked as the start of a group.
#pragma once
#include <vector>

#include "platform/dialog.h"

inline std::vector<std::vector<int>> OptionGroups(const platform::DialogTemplate& t) {
  std::vector<std::vector<int>> groups;
  bool inRun = false;
  for (const auto& c : t.controls) {
    if (c.kind != platform::ControlKind::Radio) {
      inRun = false;
      continue;
    }
    if (!inRun || c.groupStart) groups.emplace_back();
    groups.back().push_back(c.id);
    inRun = true;
  }
  return groups;
}
