// Helpers of the earlier-series dialog tests.
#pragma once
#include <algorithm>
#include <string>

#include "series/seriesdlg.h"

// Brings every exchanged member into its field's range (lists and radio groups to their
// first entry, or -1 where a list shows nothing).
inline void ClampIntoTable(const TechDialogDef& def, TechDialogMembers& m) {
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
      const int n = static_cast<int>(TechFieldEntries(f, m).size());
      if (v < 0 || v >= n) v = n > 0 ? 0 : -1;
    } else if (f.kind == TechFieldKind::Radio) {
      int& v = *f.IntIn(m);
      if (v < 0 || v >= static_cast<int>(f.radioCaptions.size())) v = 0;
    } else if (f.kind == TechFieldKind::Check) {
      int& v = *f.IntIn(m);
      v = v ? 1 : 0;
    }
  }
  // The electrode-2 mode index follows its flags when the dialog opens.
  if (def.pattern == TechPattern::A) {
    int mode = 0;
    if (m.*(def.e2ConstFlag)) mode = 1;
    if (m.m_e2Scan) mode = 2;
    if (m.m_e2DiffScan) mode = 3;
    m.m_e2Mode = mode;
  }
}
