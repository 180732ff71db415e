// Earlier-series A.C. impedance dialogs and their manual sensitivity dialogs.
#include <memory>
#include <string>

#include "platform/ui.h"
#include "series/seriesbuild.h"

using namespace series;

namespace {

// Bands from the highest (100K - 1M Hz) down (.00001 - .0001 Hz).
const char* const kBand[11] = {"100K - 1M Hz", "10K - 100K Hz", "1K - 10K Hz",     "100 - 1K Hz",
                               "10 - 100 Hz",  "1 - 10 Hz",     "0.1 - 1 Hz",      "0.01 - 0.1 Hz",
                               "0.001 - 0.01 Hz", ".0001 - .001 Hz", ".00001 - .0001 Hz"};
// Indexed by band, like the three tables after it; 0 marks a band without such a control. Only
// bands 6 to 10, those below 1 Hz, have a cycles edit.
constexpr int kCyclesId[11] = {0, 0, 0, 0, 0, 0, 466, 467, 468, 470, 471};
// The counterpart of kCyclesId: only bands 0 to 5 have an id here, so each band has exactly one of
// the two. Imp23ABC puts its "Time/Cycles" edits on these same ids.
constexpr int kAvrgId[11] = {283, 279, 280, 281, 282, 1409, 0, 0, 0, 0, 0};
constexpr int kPointsEditId[11] = {1419, 1420, 1421, 1422, 1423, 1424, 1425, 1426, 1427, 1428, 1429};
// Band 0 has no combo box, so PointsCombos must not be given band 0.
constexpr int kPointsComboId[11] = {0, 1075, 1076, 1077, 1078, 1079, 1068, 1071, 1072, 1073, 1074};
constexpr int kIdManual = 507, kIdAutomatic = 508;
// The manual sensitivity dialogs: band b (1 .. 10) has its list at kIdBandList + b, then "Automatic".
constexpr int kIdBandList = 508, kIdAllAutomatic = 519;

// The returned pointer stays valid until the program ends. The strings sit behind unique_ptr
// because a growing vector moves its elements, and a short string stored in the vector itself
// could take its characters along, leaving earlier pointers dangling. Each call adds an entry,
// even for equal text.
const char* KeepLabel(std::string s) {
  static std::vector<std::unique_ptr<std::string>> kept;
  kept.push_back(std::make_unique<std::string>(std::move(s)));
  return kept.back()->c_str();
}
const char* BandLabel(int b, const char* column) { return KeepLabel(std::string(kBand[b]) + " " + column); }

// The bands whose sensitivity a class keeps, and the manual sensitivity dialog it opens.
struct ImpKind {
  int first, last;     // its bands
  const char* manual;  // the sub-dialog's class name (nullptr: the current series' dialog)
  // In each row of KindOf the handed bands are exactly first to last. Keep it so, or
  // DeriveAutomatic would judge bands that the sub-dialog never returned.
  int handed;          // bands handed to the sub-dialog, from band 1 (all 11 from band 0 for the current one)
};

// CImp23 and CImp23A have no test of their own and fall through to k23. The rows are static, so
// the returned reference outlives the call.
const ImpKind& KindOf(const CTechniqueDialog& d) {
  // CImp23 and CImp23B open the same sub-dialog, which has lists for bands 1 to 10. With handed at
  // 9, band 10 is neither passed in nor copied back.
  static const ImpKind k20A{0, 10, nullptr, 11}, k23{1, 9, "CImpsns23", 9}, k23B{1, 10, "CImpsns23", 10},
      k23C{1, 10, "CImpSns23C", 10};
  const std::string& c = d.Def().className;
  if (c == "CImp20A") return k20A;
  if (c == "CImp23B") return k23B;
  if (c == "CImp23C") return k23C;
  return k23;
}

// 1 exactly when every band sensitivity of the class is automatic (0).
void DeriveAutomatic(CTechniqueDialog& d) {
  const ImpKind& k = KindOf(d);
  // Starts at 1 and lets a nonzero band clear it, so whatever the flag held before is lost. A band
  // at -1 counts as not automatic.
  d.m_autoSensitivity = 1;
  for (int b = k.first; b <= k.last; ++b)
    if (d.m_bandSensitivity[b] != 0) d.m_autoSensitivity = 0;
  d.SetCheck(kIdAutomatic, d.m_autoSensitivity);
}

void OnImpInit(CTechniqueDialog& d) {
  DeriveAutomatic(d);
  // CImp20A binds the radio pair at this id to m_measureMode and CImp23 has no pair, so both are
  // left out. The button index runs against the field: m_ftMode 1 checks button 0, "FT", and
  // m_ftMode 0 checks button 1.
  if (d.Def().className != "CImp20A" && d.Def().className != "CImp23")
    d.CheckRadio(kIdFirstRadio, d.m_ftMode == 0 ? 1 : 0);
}

void OnAutomatic(CTechniqueDialog& d) {
  const ImpKind& k = KindOf(d);
  if (d.m_autoSensitivity == 0) {
    d.m_autoSensitivity = 1;
    for (int b = k.first; b <= k.last; ++b) d.m_bandSensitivity[b] = 0;
  }
  // Runs in both cases, so a click on the box cannot switch it off; that takes a nonzero band
  // brought back by OnManual.
  d.SetCheck(kIdAutomatic, d.m_autoSensitivity);
}

// "Manual": the band sensitivities go through the manual sensitivity dialog; nothing else is exchanged.
void OnManual(CTechniqueDialog& d) {
  const ImpKind& k = KindOf(d);
  CTechniqueDialog sns(k.manual ? SeriesDialog(k.manual) : DlgImpSns20A());
  // Band 0 is exchanged only with the current series' dialog: CImp23B copies indexes 1 to 10,
  // CImp20A copies 0 to 10.
  const int from = k.manual ? 1 : 0;
  sns.m_autoSensitivity = d.m_autoSensitivity;
  for (int i = 0; i < k.handed; ++i) sns.m_bandSensitivity[from + i] = d.m_bandSensitivity[from + i];
  // Both copies back come after this test, so Cancel leaves the caller's bands and flag as they
  // were.
  if (sns.DoModal() == platform::kIdCancel) return;
  d.m_autoSensitivity = sns.m_autoSensitivity;
  for (int i = 0; i < k.handed; ++i) d.m_bandSensitivity[from + i] = sns.m_bandSensitivity[from + i];
  // Works the flag out again from the returned bands and shows it in the check box. OnAllAutomatic
  // zeroes the bands without touching the flag, so the copied flag alone would not follow it.
  DeriveAutomatic(d);
}

void Head(Dlg& d) {
  d.def.onInit = OnImpInit;
  d.Defaults([](M& m) {
    m.m_autoSensitivity = 1;
    m.m_ftMode = 1;
  });
}

void Tail(Dlg& d, bool ftPair) {
  d.Check(kIdAutomatic, "Automatic", &M::m_autoSensitivity)
      .Unbound()
      .Button(kIdManual, "Manual")
      .OnClick(kIdAutomatic, OnAutomatic)
      .OnClick(kIdManual, OnManual)
      .Box("Sensitivity Scale Setting", {kIdAutomatic, kIdManual});
  if (ftPair) {
    // Button 0 stores 1 and button 1 stores 0, the reverse of the button index. That is why the
    // click handlers set m_ftMode themselves, and OnImpInit turns it back into an index.
    d.Radio(kIdFirstRadio, {"FT", "Single Freq."}, &M::m_ftMode)
        .Unbound()
        .OnClick(kIdFirstRadio, [](CTechniqueDialog& dlg) { dlg.m_ftMode = 1; })
        .OnClick(kIdFirstRadio + 1, [](CTechniqueDialog& dlg) { dlg.m_ftMode = 0; })
        .Box("Measurement Mode above 100 Hz", {kIdFirstRadio});
  }
}

void Common(Dlg& d, double highLo, double highHi, double lowLo, double lowHi,
            bool lowFirst) {
  d.Num(kIdInitE, "&Init E (V)", &M::m_initE, -10, 10);
  auto high = [&] { d.Num(159, "&High Frequency (Hz)", &M::m_highFreq, highLo, highHi); };
  auto low = [&] { d.Num(469, "&Low Frequency (Hz)", &M::m_lowFreq, lowLo, lowHi); };
  // Only the order in which the two edits are added changes; ids, fields and limits stay the same.
  if (lowFirst) {
    low();
    high();
  } else {
    high();
    low();
  }
  d.Num(kIdQuietTime, "&Quiet Time (sec)", &M::m_quietTime, 0, 100000);
}

// hi, labels and m_bandCycles count from band 6, not from band 0: band 9 uses index 3. hi
// therefore needs at least lastBand - 5 entries.
void Cycles(Dlg& d, int lastBand, const long* hi, const char* const* labels = nullptr) {
  for (int b = 6; b <= lastBand; ++b)
    d.CountAt(kCyclesId[b], labels ? labels[b - 6] : BandLabel(b, "(cycles)"), &M::m_bandCycles, b - 6, 1,
              hi[b - 6]);
}

// The "0" comes last, so the other choices keep the same positions in both lists.
const Entries& Points(bool zero) {
  return zero ? Fixed({"12", "6", "4", "3", "2", "1", "0"}) : Fixed({"12", "6", "4", "3", "2", "1"});
}
const Entries& Bias() { return Fixed({"Off", "Below 0.01 Hz", "Below 1 Hz", "Below 100 Hz", "On"}); }

void PointsCombos(Dlg& d, std::initializer_list<int> bands, bool zero) {
  for (int b : bands) d.ListAt(kPointsComboId[b], BandLabel(b, "Points / Decade Freq"), &M::m_bandPoints, b, Points(zero));
}

void Imp20A() {
  Dlg d("CImp20A", 671, "A.C. Impedance Parameters");
  Head(d);
  d.Num(kIdAmplitude, "&Amplitude (V)", &M::m_amplitude, 0.00001, 0.7);
  Common(d, 0.0001, 2000000, 0.00001, 100000, false);
  static const long kHi[5] = {25, 25, 25, 16, 4};
  Cycles(d, 10, kHi);
  d.List(kIdBiasDcCurrent, "Bias DC Current During Run :", &M::m_biasDcCurrent, Bias());
  // The list gives the order in which controls are added. The field index is the band itself, so
  // this order has no effect on where a value is stored.
  for (int b : {10, 9, 8, 7, 6, 5, 4, 1, 2, 3, 0})
    d.CountAt(kPointsEditId[b], BandLabel(b, "Points / Decade Freq"), &M::m_bandPoints, b, 0, 100);
  // Bands 0 to 2, from 1K Hz up, accept 0.1 to 4; bands 3 to 5 accept 1 to 256.
  for (int b : {5, 1, 2, 3, 0, 4})
    d.NumAt(kAvrgId[b], BandLabel(b, "Avrg/Cycles"), &M::m_bandAverage, b, b <= 2 ? 0.1 : 1, b <= 2 ? 4 : 256);
  d.Radio(kIdFirstRadio, {"FT", "Single Freq."}, &M::m_measureMode)
      .Box("Measurement Mode above 100 Hz", {kIdFirstRadio});
  // Passes false because the pair added just above already uses kIdFirstRadio.
  Tail(d, false);
  d.Defaults([](M& m) {
    m.m_autoSensitivity = 1;
    for (int& c : m.m_bandCycles) c = 1;
    for (int& p : m.m_bandPoints) p = 10;
    for (float& a : m.m_bandAverage) a = 1.0f;
    m.m_biasDcCurrent = 0;
  });
  std::vector<int> tab = {kIdInitE, 159, 469, kIdAmplitude, kIdQuietTime};
  // Each band adds its average or cycles edit and then its points edit: band 5 adds 1409 and 1424,
  // band 6 adds 466 and 1425. The tests for 0 keep absent controls out.
  for (int b = 0; b <= 10; ++b) {
    if (kAvrgId[b]) tab.push_back(kAvrgId[b]);
    if (kCyclesId[b]) tab.push_back(kCyclesId[b]);
    tab.push_back(kPointsEditId[b]);
  }
  tab.insert(tab.end(), {kIdBiasDcCurrent, kIdFirstRadio});
  d.Tab(tab);
}

void Imp23() {
  Dlg d("CImp23", 156, "A.C. Impedance Parameters");
  Head(d);
  d.Num(kIdAmplitude, "&Amplitude (V)", &M::m_amplitude, 0.001, 0.4);
  static const long kHi[4] = {4096, 4096, 256, 16};
  static const char* const kLabels[4] = {"&Cycles (0.1-1Hz)", "C&ycles (0.01-0.1Hz)", "Cycl&es (0.001-0.01Hz)",
                                         "Cycle&s (.0001-.001Hz)"};
  Cycles(d, 9, kHi, kLabels);
  Common(d, 0.001, 100000, 0.0001, 10000, true);
  d.Check(450, "Zero Correction", &M::m_zeroCorrection);
  Tail(d, false);
  d.Tab({kIdInitE, 159, 469, kIdAmplitude, kIdQuietTime, 466, 467, 468, 470, 450});
}

void Imp23ABC(const char* cls, int tmpl, double ampHi, double lowLo, int lastBand, bool bias, bool time100,
              bool timeCycles) {
  Dlg d(cls, tmpl, "A.C. Impedance Parameters");
  Head(d);
  d.Num(kIdAmplitude, "&Amplitude (V)", &M::m_amplitude, 0.0001, ampHi);
  static const long kHi[5] = {25, 25, 25, 16, 4};
  Cycles(d, lastBand, kHi);
  Common(d, 0.001, 100000, lowLo, 10000, false);
  std::vector<int> low;
  for (int b = 6; b <= lastBand; ++b) low.push_back(b);
  for (int b : low) PointsCombos(d, {b}, timeCycles);
  if (bias) d.List(kIdBiasDcCurrent, "Bias DC Current During Run :", &M::m_biasDcCurrent, Bias());
  if (time100) d.Num(278, "1 - 100 Hz (sec)", &M::m_time1To100Hz, 1, 10);
  if (timeCycles) {
    for (int b : {5, 4, 1, 2, 3})
      d.CountAt(kAvrgId[b], BandLabel(b, "Time/Cycles"), &M::m_bandTimeCycles, b, 1, 100);
    PointsCombos(d, {5, 4, 1, 2, 3}, true);
    // Sets again the two values from Head, so they hold whether a second Defaults adds to the
    // first or replaces it.
    d.Defaults([](M& m) {
      m.m_autoSensitivity = 1;
      m.m_ftMode = 1;
      for (int& c : m.m_bandCycles) c = 1;
      for (int& t : m.m_bandTimeCycles) t = 1;
    });
  }
  Tail(d, true);
  // The ids are not filtered by variant: CImp23A gets no control 278 and no bias list from this
  // function, yet both are named here.
  std::vector<int> tab = {kIdInitE, 159, 469, kIdAmplitude, kIdQuietTime, 278};
  for (int b = 1; b <= 10; ++b) {
    if (timeCycles && b <= 5) tab.insert(tab.end(), {kAvrgId[b], kPointsComboId[b]});
    if (b >= 6) tab.insert(tab.end(), {kCyclesId[b], kPointsComboId[b]});
  }
  tab.push_back(kIdBiasDcCurrent);
  d.Tab(tab);
}

// The manual sensitivity dialogs: one list per band from 10K - 100K Hz down.
void OnAllAutomatic(CTechniqueDialog& d) {
  // Sets the field and the list selection together so that they agree. Entry 0 is the automatic
  // choice, matching the 0 that DeriveAutomatic looks for.
  for (int b = 1; b <= 10; ++b) {
    d.m_bandSensitivity[b] = 0;
    d.SetSel(kIdBandList + b, 0);
  }
}

void Sns(const char* cls, int tmpl, const Entries& list) {
  static const char* const kLabels[11] = {"",           "10&K - 100K Hz", "1K - 10K &Hz",     "100 - 1000 H&z",
                                          "1&0 - 100 Hz", "&1 - 10 Hz",     "0.1 - 1 Hz",       "0.01 - 0.1 Hz",
                                          "0.001 - 0.01 Hz", "0.0001 - 0.001 Hz", "0.00001 - 0.0001 Hz"};
  Dlg d(cls, tmpl, "Manual Sensitivity Setting");
  for (int b = 1; b <= 10; ++b) d.ListAt(kIdBandList + b, kLabels[b], &M::m_bandSensitivity, b, list);
  d.Button(kIdAllAutomatic, "&Automatic").OnClick(kIdAllAutomatic, OnAllAutomatic);
  // The -1 differs from the automatic value 0; OnManual overwrites it for the bands it hands over.
  d.Defaults([](M& m) {
    for (int& s : m.m_bandSensitivity) s = -1;
    m.m_autoSensitivity = 1;
  });
}

}  // namespace

void AddSeriesImpDialogs() {
  Imp20A();
  Imp23();
  Imp23ABC("CImp23A", 336, 0.4, 0.0001, 9, false, false, false);
  Imp23ABC("CImp23B", 525, 1.5, 0.00001, 10, true, true, false);
  Imp23ABC("CImp23C", 664, 1.5, 0.00001, 10, true, false, true);
  // The class names here must match those in KindOf, because OnManual finds the sub-dialog by name
  // when the button is clicked.
  Sns("CImpsns23", 157, WithAutomatic(Steps125(1, 26)));
  Sns("CImpSns23C", 665, WithAutomatic(Decades(0, 12)));
}
