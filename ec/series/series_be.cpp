// Earlier-series bulk electrolysis dialogs.
#include "series/seriesbuild.h"

using namespace series;

namespace {

// None leaves the sensitivity list out and the other three add it. ExchangedAuto also adds the
// Auto Sens box; Mirrored also calls Mirror and sets a default.
enum class Sens { None, Exchanged, ExchangedAuto, Mirrored };

// The default empty list suits only Sens::None; any other mode needs a real one.
void Be(const char* cls, int tmpl, const char* caption, double preE, double elE, double intervalLo, Sens sens,
        const Entries& list = Empty()) {
  Dlg d(cls, tmpl, caption);
  // preE and elE are separate symmetric limits, because CBe32 allows 3 V for preelectrolysis but
  // 3.275 V for electrolysis. The electrolysis potential uses the control id kIdInitE.
  d.Num(kIdPreelectrolysisE, "&Preelectrolysis E (V)", &M::m_preelectrolysisE, -preE, preE)
      .Num(kIdPreelectrolysisTime, "Preelectrolysis &Time (s)", &M::m_preelectrolysisTime, 0, 100000)
      .Num(kIdInitE, "&Electrolysis E (V)", &M::m_electrolysisE, -elE, elE)
      .Num(kIdEndCurrentRatio, "End Current &Ratio (%)", &M::m_endCurrentRatio, 0, 100)
      .Num(kIdSampleInterval, "&Data Storage Interval (s)", &M::m_sampleInterval, intervalLo, 100);
  if (sens != Sens::None) d.List(kIdSensitivity, "&Sensitivity (A/V)", &M::m_sensitivity, list);
  // Only Mirrored rows register this default, which puts m_sensitivity at 0.
  if (sens == Sens::Mirrored) d.Mirror().Defaults([](M& m) { m.m_sensitivity = 0; });
  if (sens == Sens::ExchangedAuto) d.Check(kIdAutoSens, "&Auto Sens", &M::m_autoSens);
  d.Tab({kIdInitE, kIdEndCurrentRatio, kIdSampleInterval, kIdPreelectrolysisE, kIdPreelectrolysisTime, kIdSensitivity,
         kIdAutoSens});
}

}  // namespace

void AddSeriesBeDialogs() {
  const char* kCaption = "Bulk Electrolysis with Coulometry Parameters";
  Be("CBe38", 454, kCaption, 10, 10, 0.01, Sens::None);
  Be("CBe38A", 727, kCaption, 10, 10, 0.01, Sens::ExchangedAuto, Steps125Wide());
  Be("CBe17A", 726, "Bulk Electrolysis with coulometry Parameters", 10, 10, 0.01, Sens::ExchangedAuto,
     Steps125(1, 34));
  Be("CBe23", 136, kCaption, 10, 10, 0.01, Sens::None);
  // From here on the shortest storage interval is 0.1 s, against 0.01 s in the rows above.
  Be("CBe29", 181, kCaption, 2, 2, 0.1, Sens::Mirrored, Steps125(3, 23));
  Be("CBe32", 307, "Bulk Electrolysis with Coulometry", 3, 3.275, 0.1, Sens::Mirrored, Decades(3, 12));
  Be("CBe32B", 571, "Bulk Electrolysis Parameters", 10, 10, 0.1, Sens::Exchanged, Decades(3, 12));
}
