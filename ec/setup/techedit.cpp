/*
 * Runs the parameter dialog of a technique: the entry is looked up by technique index, the record
 * is adjusted, its values go into the dialog's members, and after OK they come back and are
 * adjusted again. The table is built once; entries 0 to 3 are written here as whole in and out
 * functions, the rest come from AddTechniqueEditors as lists of field copies. One variant flag
 * picks the dialog table and goes to each step, so the members shown and the fields moved agree.
 * Cancel returns 0 before the dialog's members are copied back.
 */
#include "setup/techedit.h"

#include <cmath>
#include <map>

#include "base/techname.h"
#include "platform/text.h"
#include "platform/ui.h"

// The entries of the techniques beyond the sweep voltammetries (techedit_tables.cpp).
void AddTechniqueEditors(std::map<int, TechniqueEditor>& e);

namespace {

// The range test is negated so that NaN, which fails both comparisons, gives 0 as well; converting
// NaN or a value outside int is undefined. 2.9 gives 2 and -2.9 gives -2.
int Trunc(float v) {
  if (!(v > -2147483648.0f && v < 2147483647.0f)) return 0;
  return static_cast<int>(v);
}

// An interval that is zero, negative or NaN counts as above, and the short circuit skips the
// division. Rate 0.1 with interval 0.001 gives 100, above 10.001.
bool RateAbove(const CParam32D& p, double ratio) { return !(p.m_si > 0) || p.m_scanRate / p.m_si > ratio; }

void CommonSweepIn(const CParam32D& p, TechDialogMembers& d) {
  d.m_initE = p.m_initE;
  d.m_finalE = p.m_finalE;
  d.m_quietTime = p.m_quietTime;
  d.m_sensitivity = p.m_sensIndex;
}

void CommonSweepOut(CParam32D& p, const TechDialogMembers& d) {
  p.m_initE = d.m_initE;
  p.m_finalE = d.m_finalE;
  p.m_quietTime = d.m_quietTime;
  p.m_sensIndex = d.m_sensitivity;
}

// Electrode-2 block of the CV and LSV second variants (pattern A).
void E2ModeIn(const CParam32D& p, TechDialogMembers& d) {
  d.m_e2ConstE = p.m_e2On;
  d.m_e2Scan = p.m_e2Scan;
  d.m_e2DiffScan = p.m_e2DiffScan;
  d.m_e2Potential = p.m_stepE[1];
  d.m_e2DiffE = p.m_diffE;
  d.m_e2Sensitivity = p.m_sens2Index;
  d.m_swapElectrodes = p.m_swapElectrodes;
}

void E2ModeOut(CParam32D& p, const TechDialogMembers& d) {
  p.m_e2On = d.m_e2ConstE;
  p.m_e2Scan = d.m_e2Scan;
  p.m_e2DiffScan = d.m_e2DiffScan;
  p.m_stepE[1] = d.m_e2Potential;
  p.m_diffE = d.m_e2DiffE;
  p.m_sens2Index = d.m_e2Sensitivity;
  p.m_swapElectrodes = d.m_swapElectrodes;
}

// The ratio is tested on the interval before the floor is applied: rate 0.008 with 0.0005 gives 16
// and turns m_autoSens off, although 0.001 would give 8.
void SweepLimits(CParam32D& p, double ratio) {
  if (RateAbove(p, ratio)) p.m_autoSens = 0;
  if (p.m_auxRecord && p.m_si < 0.001f) p.m_si = 0.001f;
}

std::map<int, TechniqueEditor> BuildEditors() {
  std::map<int, TechniqueEditor> e;

  TechniqueEditor cv;
  cv.first = DlgCv3200d;
  cv.second = DlgCv3202D;
  cv.before = [](CParam32D& p, bool) { SweepLimits(p, 10.001); };
  cv.in = [](const CParam32D& p, TechDialogMembers& d, bool second) {
    CommonSweepIn(p, d);
    d.m_highE = p.m_highE;
    d.m_lowE = p.m_lowE;
    d.m_polarity = Trunc(p.m_initPolarity);
    d.m_scanRate = p.m_scanRate;
    d.m_segments = Trunc(p.m_sweepSegments);
    d.m_sampleInterval = p.m_si;
    d.m_autoSens = p.m_autoSens;
    d.m_enableFinalE = p.m_finalEEnabled;
    d.m_auxRecord = p.m_auxRecord;
    if (second) E2ModeIn(p, d);
  };
  cv.out = [](CParam32D& p, const TechDialogMembers& d, bool second) {
    CommonSweepOut(p, d);
    p.m_highE = d.m_highE;
    p.m_lowE = d.m_lowE;
    // Only selection 1 stores 1; any other index, -1 included, stores 0.
    p.m_initPolarity = d.m_polarity == 1 ? 1.0f : 0.0f;
    p.m_scanRate = d.m_scanRate;
    p.m_sweepSegments = static_cast<float>(d.m_segments);
    p.m_segments = p.m_sweepSegments;
    p.m_si = d.m_sampleInterval;
    p.m_autoSens = d.m_autoSens;
    p.m_finalEEnabled = d.m_enableFinalE;
    p.m_auxRecord = d.m_auxRecord;
    if (second) E2ModeOut(p, d);
  };
  cv.after = [](CParam32D& p, bool second) {
    SweepLimits(p, 10.001);
    if (second) {
      // The second variant gets the 0.001 floor even with m_auxRecord off, where SweepLimits
      // leaves the interval alone.
      if (p.m_si < 0.001f) p.m_si = 0.001f;
      if (p.m_scanRate > 25) p.m_swapElectrodes = 0;
    }
  };
  e[0] = cv;

  TechniqueEditor lsv;
  lsv.first = DlgLsv23C;
  lsv.second = DlgLsv3202C;
  lsv.before = [](CParam32D& p, bool second) { SweepLimits(p, second ? 5.001 : 10.001); };
  lsv.in = [](const CParam32D& p, TechDialogMembers& d, bool second) {
    CommonSweepIn(p, d);
    d.m_scanRate = p.m_scanRate;
    d.m_sampleInterval = p.m_si;
    d.m_ocpCenter = p.m_ocpCenter;
    d.m_autoSens = p.m_autoSens;
    d.m_auxRecord = p.m_auxRecord;
    if (second) E2ModeIn(p, d);
  };
  lsv.out = [](CParam32D& p, const TechDialogMembers& d, bool second) {
    CommonSweepOut(p, d);
    p.m_scanRate = d.m_scanRate;
    p.m_si = d.m_sampleInterval;
    p.m_ocpCenter = d.m_ocpCenter;
    p.m_autoSens = d.m_autoSens;
    p.m_auxRecord = d.m_auxRecord;
    if (second) E2ModeOut(p, d);
  };
  lsv.after = [](CParam32D& p, bool second) {
    SweepLimits(p, 10.001);
    if (second && p.m_scanRate > 25) p.m_swapElectrodes = 0;
  };
  e[1] = lsv;

  TechniqueEditor scv;
  scv.first = DlgScv23C;
  scv.second = DlgScv26C;
  scv.in = [](const CParam32D& p, TechDialogMembers& d, bool second) {
    CommonSweepIn(p, d);
    d.m_incrE = p.m_incrE;
    d.m_segments = Trunc(p.m_sweepSegments);
    d.m_samplingWidth = p.m_sampleWidth;
    d.m_stepPeriod = p.m_period;
    // The on flag travels through m_e2On here, not m_e2ConstE, and no swap or difference scan is
    // moved, so E2ModeIn does not fit.
    if (second) {
      d.m_e2Potential = p.m_stepE[1];
      d.m_e2Sensitivity = p.m_sens2Index;
      d.m_e2On = p.m_e2On;
      d.m_e2Scan = p.m_e2Scan;
    }
  };
  scv.out = [](CParam32D& p, const TechDialogMembers& d, bool second) {
    CommonSweepOut(p, d);
    p.m_incrE = d.m_incrE;
    p.m_sweepSegments = static_cast<float>(d.m_segments);
    p.m_segments = p.m_sweepSegments;
    p.m_sampleWidth = d.m_samplingWidth;
    p.m_period = d.m_stepPeriod;
    if (second) {
      p.m_stepE[1] = d.m_e2Potential;
      p.m_sens2Index = d.m_e2Sensitivity;
      p.m_e2On = d.m_e2On;
      p.m_e2Scan = d.m_e2Scan;
    }
  };
  e[2] = scv;

  TechniqueEditor tafel;
  // second stays null, so EditParameters clears the variant flag and the functions below can
  // ignore it.
  tafel.first = DlgTafel23C;
  tafel.in = [](const CParam32D& p, TechDialogMembers& d, bool) {
    CommonSweepIn(p, d);
    d.m_segments = Trunc(p.m_sweepSegments);
    d.m_holdTime = p.m_holdTime;
    d.m_scanRate = p.m_scanRate;
    d.m_autoSens = p.m_autoSens;
  };
  tafel.out = [](CParam32D& p, const TechDialogMembers& d, bool) {
    CommonSweepOut(p, d);
    p.m_sweepSegments = static_cast<float>(d.m_segments);
    p.m_segments = p.m_sweepSegments;
    p.m_holdTime = d.m_holdTime;
    p.m_scanRate = d.m_scanRate;
    p.m_autoSens = d.m_autoSens;
  };
  e[3] = tafel;
  AddTechniqueEditors(e);
  return e;
}

}  // namespace

const TechniqueEditor* FindTechniqueEditor(int technique) {
  // Built at the first call and not changed afterwards, so the pointers handed out stay valid.
  static const std::map<int, TechniqueEditor> editors = BuildEditors();
  auto it = editors.find(technique);
  return it == editors.end() ? nullptr : &it->second;
}

bool IsTechniqueWithoutDialog(int technique) {
  return technique < kTechCv || technique == kTechQcm || technique == kTechSstep || technique == kTechSwg ||
         technique == kTechSonic || technique > kTechZccc;
}

int CParam32D::EditParameters() {
  bool second = m_secondChannel != 0;
  const int t = m_technique;
  if (t == kTechSecm || t == kTechPac || t == kTechPsc) {
    // The probe techniques follow the positioner of the model.
    if (m_model == 3200) second = false;
    else if (m_model == 3210 || m_model == 3220) second = true;
    else return FinishEdit();
  }
  // Must come before the lookup: these indices get the message, while one that merely has no entry
  // ends silently below.
  if (IsTechniqueWithoutDialog(t)) {
    platform::MessageBox(
        platform::Format("Invalid technique ID = %d.\n\nPlease report this error to ", t) + kSupportAddress);
    return FinishEdit();
  }
  const TechniqueEditor* ed = FindTechniqueEditor(t);
  if (!ed) return FinishEdit();  // a technique whose dialog is not part of this build
  // Clearing the flag keeps the null function from being called and makes the copies and
  // adjustments below follow the first variant too.
  if (!ed->second) second = false;
  const TechDialogDef& def = second ? ed->second() : ed->first();

  CTechniqueDialog dlg(def);
  // Runs before the copies so that the dialog opens with the adjusted values.
  if (ed->before) ed->before(*this, second);
  for (const auto& c : ed->copies)
    if (c.Applies(second)) c.in(*this, dlg);
  if (ed->in) ed->in(*this, dlg, second);
  if (dlg.DoModal() == platform::kIdCancel) return 0;
  for (const auto& c : ed->copies)
    if (c.Applies(second)) c.out(*this, dlg);
  // Runs after the copies, so where both write a field this value stays; the after step then sees
  // the complete edited record.
  if (ed->out) ed->out(*this, dlg, second);
  if (ed->after) ed->after(*this, second);
  return FinishEdit();
}
