// The macro words that switch run options and accessories, set the electrode,
// preconditioning, compensation, probe, surface interrogation, filter and
// open-circuit settings of the next runs, and the words that act at once
// (purge, stir, delay and the output lines). One row per word: each row names
// the field it writes (the field the matching dialog writes) or a small action.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

#include "app/ecdoc.h"
#include "app/macrowords.h"
#include "base/settings.h"
#include "base/techname.h"
#include "controls/prompts.h"
#include "instrument/instlink.h"
#include "instrument/runflags.h"
#include "instrument/serialport.h"
#include "instrument/wire.h"
#include "macro/macroline.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "setup/param32d.h"

namespace {

using Handler = CEcDoc::MacroWordHandler;
using P = ExperimentParams;
using Table = std::map<std::string, Handler>;

// Whole numbers of an argument, held within int32: truncated toward zero, or
// after adding the 32-bit constant 0.001 (widened) as the count words do.
std::int32_t Trunc(double v) {
  if (!(v < 2147483647.0)) return v != v ? 0 : 2147483647;
  if (!(v > -2147483648.0)) return -2147483647 - 1;
  return static_cast<std::int32_t>(std::trunc(v));
}
std::int32_t TruncPlus(float v) { return Trunc(static_cast<double>(v) + static_cast<double>(0.001f)); }

// ---- row makers ----

Handler Store(float P::*field) {
  return [field](CEcDoc& d, const std::string&, float v) {
    d.m_params.*field = v;
    return 1;
  };
}
Handler StoreAt(float (P::*table)[6], int k) {
  return [table, k](CEcDoc& d, const std::string&, float v) {
    (d.m_params.*table)[k] = v;
    return 1;
  };
}
Handler AddAt(float (P::*table)[6], int k) {
  return [table, k](CEcDoc& d, const std::string&, float v) {
    (d.m_params.*table)[k] += v;
    return 1;
  };
}
// Assigns fixed values to flags of the parameter set.
Handler Flags(std::initializer_list<std::pair<std::int32_t P::*, std::int32_t>> sets) {
  std::vector<std::pair<std::int32_t P::*, std::int32_t>> list(sets);
  return [list](CEcDoc& d, const std::string&, float) {
    for (const auto& [field, value] : list) d.m_params.*field = value;
    return 1;
  };
}
Handler Flag(std::int32_t P::*field, std::int32_t value) { return Flags({{field, value}}); }
Handler Global(std::int32_t* g, std::int32_t value) {
  return [g, value](CEcDoc&, const std::string&, float) {
    *g = value;
    return 1;
  };
}
// Any other action on the document with the numeric argument.
Handler Act(void (*act)(CEcDoc&, float)) {
  return [act](CEcDoc& d, const std::string&, float v) {
    act(d, v);
    return 1;
  };
}

// ---- electrodes, preconditioning, compensation (run options the Control dialogs edit) ----

// The electrode-2 switches: E2 On, the electrode-2 run flag, scan, differential scan, i2 On.
void SetElectrode2(CEcDoc& d, std::int32_t on, bool clearScans, std::int32_t i2) {
  P& p = d.m_params;
  p.m_e2On = on;
  p.m_secondChannel = on;
  if (clearScans) p.m_e2Scan = p.m_e2DiffScan = 0;
  if (i2 >= 0) p.m_i2On = i2;
}

// The gain table of electrodes 3-8: entries 0-3 are the Sampling Scheme's Gain 0-3,
// entries 4 and 5 (electrodes 7 and 8) are kept with the data only.
std::int32_t& GainEntry(P& p, int k) {
  if (k < 4) return p.m_smplGain[k];
  return k == 4 ? p.m_e7Gain : p.m_e8Gain;
}

void AddElectrodeWords(Table& t) {
  // Preconditioning: the run reads the run-state copy; the parameter set keeps it with the data.
  t["pcon"] = Act([](CEcDoc& d, float) { d.m_run.precondOn = d.m_params.m_precondOn = 1; });
  t["pcoff"] = Act([](CEcDoc& d, float) { d.m_run.precondOn = d.m_params.m_precondOn = 0; });
  t["pcon2"] = Act([](CEcDoc& d, float) { d.m_run.precondE2 = d.m_params.m_precond2On = 1; });
  t["pcoff2"] = Act([](CEcDoc& d, float) { d.m_run.precondE2 = d.m_params.m_precond2On = 0; });
  for (int k = 0; k < 3; ++k) {
    t["pce" + std::to_string(k + 1)] = [k](CEcDoc& d, const std::string&, float v) {
      d.m_run.precondE[k] = d.m_params.precondE[k] = v;
      return 1;
    };
    t["pct" + std::to_string(k + 1)] = [k](CEcDoc& d, const std::string&, float v) {
      d.m_run.precondTime[k] = d.m_params.precondT[k] = v;
      return 1;
    };
  }
  // iR compensation (Control > iR Compensation).
  t["mir"] = Act([](CEcDoc& d, float v) { d.m_run.ir.manualR = v; });
  t["ircompon"] = Act([](CEcDoc& d, float) {
    IrCompState& ir = d.m_run.ir;
    ir.enableAlways = 1, ir.automatic = 0, ir.forNextRun = 1;
    d.m_irCompNextRun = ir.forNextRun;  // the document's copy, as the dialogs keep it
  });
  t["ircompoff"] = Act([](CEcDoc& d, float) {
    IrCompState& ir = d.m_run.ir;
    ir.enableAlways = 0, ir.automatic = 1, ir.forNextRun = 0;
    d.m_irCompNextRun = ir.forNextRun;
  });
  t["efon"] = Flag(&P::m_finalEEnabled, 1);
  t["efoff"] = Flag(&P::m_finalEEnabled, 0);
  t["e1on"] = Flag(&P::m_e1On, 1);
  t["e1off"] = Flag(&P::m_e1On, 0);
  t["e2on"] = Act([](CEcDoc& d, float) { SetElectrode2(d, 1, false, -1); });
  t["e2off"] = Act([](CEcDoc& d, float) { SetElectrode2(d, 0, true, -1); });
  t["i2on"] = Act([](CEcDoc& d, float) { SetElectrode2(d, 1, false, 1); });
  t["i2off"] = Act([](CEcDoc& d, float) { SetElectrode2(d, 0, true, 0); });
  t["e2scan"] = Flag(&P::m_e2Scan, 1);
  t["e2dscan"] = Flag(&P::m_e2DiffScan, 1);
  t["e2d"] = Store(&P::m_diffE);
  // "Swap Electrode 1 and 2": the two spellings are one word.
  t["pswapon"] = t["swapon"] = Flag(&P::m_swapElectrodes, 1);
  t["pswapoff"] = t["swapoff"] = Flag(&P::m_swapElectrodes, 0);
  // Electrodes 3-8: on, off (also clears the scan), scan; 5-8 also AC/DC (the scan flag) and gain.
  std::int32_t P::*const on[6] = {&P::m_e3On, &P::m_e4On, &P::m_e5On, &P::m_e6On, &P::m_e7On, &P::m_e8On};
  std::int32_t P::*const scan[6] = {&P::m_e3Scan, &P::m_e4Scan, &P::m_e5Scan,
                                    &P::m_e6Scan, &P::m_e7Scan, &P::m_e8Scan};
  for (int k = 0; k < 6; ++k) {
    const std::string e = "e" + std::to_string(k + 3);
    t[e + "on"] = Flag(on[k], 1);
    t[e + "off"] = Flags({{on[k], 0}, {scan[k], 0}});
    t[e + "scan"] = Flag(scan[k], 1);
    if (k < 2) continue;
    t[e + "ac"] = Flag(scan[k], 1);
    t[e + "dc"] = Flag(scan[k], 0);
    for (int g = 0; g < 2; ++g)
      t[e + (g ? "gain10" : "gain1")] = [k, g](CEcDoc& d, const std::string&, float) {
        GainEntry(d.m_params, k) = g;
        return 1;
      };
  }
  t["sequential"] = Flag(&P::m_sequentialChannels, 1);
  t["simultaneous"] = Flag(&P::m_sequentialChannels, 0);
}

// ---- rotation, chronopotentiometric times from the present data ----

constexpr float kRpmLimit = 10000.0f;

// The time of the last point of the present data's range; false when it holds no point.
bool LastPresentTime(const CEcDoc& d, float& t) {
  const std::int32_t end = std::min(d.m_lastIndex, d.m_arrayLength);
  if (end <= 0 || !d.m_dataX.data()) return false;
  t = d.m_dataX[static_cast<std::size_t>(end - 1)];
  return true;
}

void AddRotationWords(Table& t) {
  t["rpm"] = Store(&P::m_rotationRate);
  t["rpmincr"] = Act([](CEcDoc& d, float v) {
    float& r = d.m_params.m_rotationRate;
    r = r + v;
    if (r > kRpmLimit) r = kRpmLimit;
  });
  t["rpmsqrt"] = Act([](CEcDoc& d, float v) {
    float& r = d.m_params.m_rotationRate;
    r = v * v;
    if (r > kRpmLimit) r = kRpmLimit;
  });
  t["rpmsqrtincr"] = Act([](CEcDoc& d, float v) {
    float& r = d.m_params.m_rotationRate;
    r = std::sqrt(r);
    r = r + v;
    r = r * r;
    if (r > kRpmLimit) r = kRpmLimit;
  });
  // Without points there is no time to take: the time stays as it was.
  for (int k = 0; k < 2; ++k)
    t[k ? "taprevt" : "tcprevt"] = [k](CEcDoc& d, const std::string&, float) {
      if (float last = 0; LastPresentTime(d, last)) d.m_params.m_stepTime[k] = last;
      return 1;
    };
}

// ---- run options, abort, baseline, probe stop ----

void AddRunOptionWords(Table& t) {
  t["cellon"] = Global(&g_cellOnBetweenRuns, 1);
  t["celloff"] = Global(&g_cellOnBetweenRuns, 0);
  t["trigon"] = Global(&g_extTriggerRun, 1);
  t["trigoff"] = Global(&g_extTriggerRun, 0);
  t["trigmode"] = Act([](CEcDoc&, float v) { g_triggerAfterQuiet = Trunc(v); });
  t["initeon"] = Global(&g_returnToInitE, 1);
  t["initeoff"] = Global(&g_returnToInitE, 0);
  t["knockon"] = Act([](CEcDoc& d, float) { d.m_run.smdeDrops = 1; });
  t["knockoff"] = Act([](CEcDoc& d, float) { d.m_run.smdeDrops = 0; });
  t["smodeon"] = Flag(&P::m_stripping, 1);
  t["smodeoff"] = Flag(&P::m_stripping, 0);
  t["priot"] = Flag(&P::m_priority, 1);
  t["prioe"] = Flag(&P::m_priority, 0);
  // Abort conditions: the mode and its level; the other levels stay.
  t["noabort"] = Act([](CEcDoc& d, float) { d.m_run.abortMode = kAbortNone; });
  t["abortov"] = Act([](CEcDoc& d, float) { d.m_run.abortMode = kAbortOnOverflow; });
  const char* const levels[4] = {"abortigt", "abortilt", "abortq", "abort10s"};
  for (int k = 0; k < 4; ++k)
    t[levels[k]] = [k](CEcDoc& d, const std::string&, float v) {
      d.m_run.abortMode = kAbortCurrentAbove + k;
      d.m_run.abortLevels[k] = v;
      return 1;
    };
  t["abortchgt"] = Act([](CEcDoc& d, float v) { d.m_run.abortLevels[4] = v; });
  // Baseline fitting settings of DataProc > Baseline Fitting & Subtraction.
  for (int k = 0; k < 10; ++k)
    t["bce" + std::to_string(k / 2 + 1) + (k % 2 ? "b" : "a")] = [k](CEcDoc& d, const std::string&, float v) {
      d.m_proc.baselineRanges[k] = v;
      return 1;
    };
  t["bcorder"] = Act([](CEcDoc& d, float v) { d.m_proc.baselineOrder = macro::CountOf(v); });
  t["bcalgor"] = Act([](CEcDoc& d, float v) { d.m_proc.baselineAlgorithm = macro::CountOf(v); });
  // Probe stop.
  t["iratioon"] = t["ilimitoff"] = Flag(&P::m_stopMode, 0);
  t["iabson"] = t["ilimiton"] = Flag(&P::m_stopMode, 1);
  t["iabs"] = t["imin"] = Store(&P::m_iLimitLow);
  t["imax"] = Store(&P::m_iLimitHigh);
  t["withdraw"] = Store(&P::m_withdrawDist);
  t["maxincr"] = Store(&P::m_maxIncr);
  t["conductor"] = Act([](CEcDoc& d, float v) { d.m_params.m_scanDirection = macro::CountOf(v); });
}

// ---- scanning probe and surface interrogation ----

// A word whose text argument picks one value of a field; another argument changes nothing.
Handler Choice(std::int32_t P::*field, std::initializer_list<const char*> names) {
  std::vector<std::string> list(names.begin(), names.end());
  return [field, list](CEcDoc& d, const std::string& arg, float) {
    for (std::size_t k = 0; k < list.size(); ++k)
      if (platform::EqualsNoCase(arg, list[k])) {
        d.m_params.*field = static_cast<std::int32_t>(k);
        break;
      }
    return 1;
  };
}

void AddProbeWords(Table& t) {
  t["dist"] = t["xdist"] = Store(&P::m_xDist);
  t["ydist"] = Store(&P::m_yDist);
  t["dir"] = Choice(&P::m_scanDirection, {"x", "y", "z"});
  t["ep"] = Store(&P::m_pulseE);
  t["ep2"] = Store(&P::m_pulseE2);
  t["tp"] = Store(&P::m_pulseTime);
  t["tp2"] = Store(&P::m_pulseTime2);
  t["epon"] = Flag(&P::m_e1PulseOn, 1);
  t["epoff"] = Flag(&P::m_e1PulseOn, 0);
  t["td"] = Store(&P::m_delayTime);
  t["incrdist"] = Store(&P::m_incrDist);
  t["incrtime"] = Store(&P::m_incrTime);
  t["secmmode"] = Choice(&P::m_secmMode, {"i", "E", "ci", "imp"});
  t["ci"] = Store(&P::m_current);
  t["tol"] = Store(&P::m_tolerance);
  t["automotor"] = Flag(&P::m_motor, 0);
  t["stepper"] = Flag(&P::m_motor, 1);
  t["piezo"] = Flag(&P::m_motor, 2);
  t["xlong"] = Flag(&P::m_longAxisY, 0);
  t["ylong"] = Flag(&P::m_longAxisY, 1);
  // The program setting and the dialogs' copy of "Return to Origin after Run".
  t["originon"] = Act([](CEcDoc& d, float) { g_secmReturnToOrigin = d.m_params.m_returnToOrigin = 1; });
  t["originoff"] = Act([](CEcDoc& d, float) { g_secmReturnToOrigin = d.m_params.m_returnToOrigin = 0; });

  // Surface interrogation: substrate and probe values, as its dialog keeps them.
  const std::pair<const char*, float (P::*)[6]> sweeps[] = {
      {"siei", &P::m_stepE2}, {"sief", &P::m_stepTime2}, {"siv", &P::m_stepRate}, {"sistpsi", &P::m_stepTime}};
  for (const auto& [word, table] : sweeps)
    for (int k = 0; k < 2; ++k) t[std::string(word) + (k ? "2" : "")] = StoreAt(table, k);
  for (int k = 0; k < 2; ++k) {
    t[std::string("sieiincr").insert(4, k ? "2" : "")] = AddAt(&P::m_stepE2, k);
    t[std::string("siefincr").insert(4, k ? "2" : "")] = AddAt(&P::m_stepTime2, k);
  }
  t["siswpsi"] = Store(&P::m_si);
  t["siswpsi2"] = Store(&P::m_sampleWidth);
  t["siqt"] = Store(&P::m_quietTime);
  t["siqt2"] = Store(&P::m_runTime);
  t["siseg"] = Store(&P::m_segments);
  t["siseg2"] = Act([](CEcDoc& d, float v) { d.m_params.m_impCycles[6] = v; });
  t["sipw"] = Store(&P::m_pulseWidth);
  t["sipw2"] = Store(&P::m_pulseWidth2);
  t["siswpstp"] = Act([](CEcDoc& d, float v) { d.m_params.m_scanDirection = Trunc(v); });
  t["siswpstp2"] = Act([](CEcDoc& d, float v) { d.m_params.m_smplChannel = Trunc(v); });
  // Action between two runs: 0 Delay, 1 Manual, 2 OCP.
  t["sidelay"] = Act([](CEcDoc& d, float v) {
    d.m_params.m_delayTime = v;
    d.m_params.m_motor = 0;
  });
  t["simanual"] = Flag(&P::m_motor, 1);
  t["siocp"] = Act([](CEcDoc& d, float v) {
    d.m_params.m_tolerance = v;
    d.m_params.m_motor = 2;
  });
}

// ---- filters ----

// The run reads its filters from the run state; the parameter set keeps them with the data.
void SetFilter(CEcDoc& d, int k, std::int32_t code) {
  d.m_run.filters[k] = code;
  std::int32_t P::*const stored[5] = {&P::m_filterSetting1, &P::m_filterSetting2, &P::m_filterSetting3,
                                      &P::m_filterSetting4, &P::m_filterSetting5};
  d.m_params.*stored[k] = code;
}

void AddFilterWords(Table& t) {
  t["aflt"] = Act([](CEcDoc& d, float) {
    for (int k = 0; k < 5; ++k) SetFilter(d, k, 0);
  });
  for (int k = 0; k < 5; ++k)
    t["flt" + std::to_string(k + 1)] = [k](CEcDoc& d, const std::string&, float v) {
      SetFilter(d, k, TruncPlus(v));
      return 1;
    };
}

// ---- open-circuit options, increments and switches ----

void AddPotentialOptionWords(Table& t) {
  t["eio"] = Act([](CEcDoc& d, float) { d.m_run.macro.eio = 1; });
  t["eioei"] = Act([](CEcDoc& d, float v) {
    d.m_run.macro.eioei = 1;
    d.m_run.macro.eioeiValue = v;
  });
  t["eioef"] = Act([](CEcDoc& d, float v) {
    d.m_run.macro.eioef = 1;
    d.m_run.macro.eioefValue = v;
  });
  t["eiocenter"] = Flag(&P::m_ocpCenter, 1);
  t["eief"] = Act([](CEcDoc& d, float) { d.m_run.macro.eief = 1; });
  t["eho"] = Act([](CEcDoc& d, float) { d.m_run.macro.eho = 1; });
  t["elo"] = Act([](CEcDoc& d, float) { d.m_run.macro.elo = 1; });
  t["efo"] = Act([](CEcDoc& d, float) { d.m_run.macro.efo = 1; });
  const std::pair<const char*, float MacroRunOptions::*> incr[] = {{"eiincr", &MacroRunOptions::eiIncr},
                                                                   {"efincr", &MacroRunOptions::efIncr},
                                                                   {"ehincr", &MacroRunOptions::ehIncr},
                                                                   {"elincr", &MacroRunOptions::elIncr}};
  for (const auto& [word, field] : incr)
    t[word] = [field](CEcDoc& d, const std::string&, float v) {
      d.m_run.macro.*field = v;
      return 1;
    };
  for (int k = 0; k < 7; ++k)
    t["e" + std::to_string(k + 2) + "incr"] = [k](CEcDoc& d, const std::string&, float v) {
      d.m_run.macro.eIncr[k] = v;
      return 1;
    };
  t["fullcycleon"] = Act([](CEcDoc& d, float) {
    d.m_params.m_fullCycle = d.m_params.m_finalEEnabled = 1;
    d.m_params.m_finalE = d.m_params.m_initE;
  });
  t["fullcycleoff"] = Flags({{&P::m_fullCycle, 0}, {&P::m_finalEEnabled, 0}});
  // Stripping control: the run reads the run-state copy; the parameter set keeps it with the data.
  t["depeon"] = Act([](CEcDoc& d, float) { d.m_run.depositionAtOwnE = d.m_params.m_depositAtDepositionE = 1; });
  t["depeoff"] = Act([](CEcDoc& d, float) { d.m_run.depositionAtOwnE = d.m_params.m_depositAtDepositionE = 0; });
  t["quieteon"] = Act([](CEcDoc& d, float) { d.m_run.quietAtOwnE = d.m_params.m_quietEOn = 1; });
  t["quieteoff"] = Act([](CEcDoc& d, float) { d.m_run.quietAtOwnE = d.m_params.m_quietEOn = 0; });
  // Rotating disk electrode: switched on only where the instrument has the control.
  std::int32_t* const rde[4] = {&g_rdeRotateDeposition, &g_rdeRotateQuiet, &g_rdeRotateRun, &g_rdeRotateBetween};
  const char* const rdeWords[4] = {"rdedeposition", "rdequiet", "rderun", "rdebetweenrun"};
  for (int k = 0; k < 4; ++k) {
    std::int32_t* g = rde[k];
    t[std::string(rdeWords[k]) + "on"] = [g](CEcDoc& d, const std::string&, float) {
      *g = 1;
      d.ClearRdeIfUnsupported();
      return 1;
    };
    t[std::string(rdeWords[k]) + "off"] = Global(g, 0);
  }
  t["rdeon"] = Act([](CEcDoc& d, float) {
    g_rdeRotateDeposition = g_rdeRotateQuiet = g_rdeRotateRun = g_rdeRotateBetween = 1;
    d.ClearRdeIfUnsupported();
  });
  t["rdeoff"] = Act([](CEcDoc&, float) {
    g_rdeRotateDeposition = g_rdeRotateQuiet = g_rdeRotateRun = g_rdeRotateBetween = 0;
  });
  t["autosens"] = Act([](CEcDoc& d, float) {
    P& p = d.m_params;
    switch (p.m_technique) {
      case kTechCv:
      case kTechLsv:
      case kTechTafel:
        if (static_cast<double>(p.m_scanRate) <= 0.01) p.m_autoSens = 1;
        break;
      case kTechAcv: p.m_autoSens = 1; break;
      case kTechImp: std::fill(std::begin(p.m_impSensIndex), std::end(p.m_impSensIndex), 0); break;
      case kTechImpt:
      case kTechImpe: p.m_impSensIndex[1] = 0; break;
      default: break;
    }
  });
  t["auxon"] = Act([](CEcDoc& d, float) {
    P& p = d.m_params;
    const std::int32_t tech = p.m_technique;
    if ((tech == kTechCv || tech == kTechLsv) && static_cast<double>(p.m_scanRate) <= 0.25001) p.m_auxRecord = 1;
    if ((tech == kTechCa || tech == kTechIt) &&
        (static_cast<double>(p.m_si) >= 0.005 || static_cast<double>(p.m_dataInterval) >= 0.005))
      p.m_auxRecord = 1;
    if (tech == kTechCp && static_cast<double>(p.m_dataInterval) >= 0.0005) p.m_auxRecord = 1;
    if (p.m_e2On || p.m_e2Scan || p.m_e2DiffScan) p.m_auxRecord = 0;
  });
  t["auxoff"] = Flag(&P::m_auxRecord, 0);
  t["qcmon"] = Flag(&P::m_qcmOn, 1);
  t["qcmoff"] = Flag(&P::m_qcmOn, 0);
  t["indcell"] = Flag(&P::m_individualCells, 1);
  t["onecell"] = Flag(&P::m_individualCells, 0);
}

// ---- words that act at once: purge, stir, delay and the output lines ----

// The gas or the stirrer on, its countdown prompt, off again (whatever the prompt returned).
std::int32_t PurgeOrStir(CEcDoc& d, float v, bool stir) {
  if (d.m_macro.testMode) return 1;
  TimedAction a;
  a.kind = stir ? TimedAction::Stir : TimedAction::Purge;
  a.seconds = Trunc(v);
  a.model = d.m_model;
  a.stirLevel = g_stirLineActiveHigh ? 1 : 0;
  a.stopWatch = &d.m_runControl;
  if (RunTimedAction(a) < 0) {
    platform::Beep();
    d.ShowError(CEcDoc::kMsgLinkFailed);
    return 0;
  }
  return d.m_runControl.stopRequested ? 0 : 1;  // a stop during the prompt ends the macro
}

std::int32_t DelayWord(CEcDoc& d, float v) {
  if (d.m_macro.testMode) return 1;
  TimedAction a;
  a.kind = TimedAction::Delay;
  a.seconds = Trunc(v);
  if (a.seconds == 0) return 1;
  if (d.m_runFailed || d.m_run.userStop) return 0;
  a.stopWatch = &d.m_runControl;
  RunTimedAction(a);
  // A stop during the prompt ends the macro; an end signal lets it go on to its saves.
  return d.m_runControl.stopRequested && !d.m_runControl.endSignal ? 0 : 1;
}

// Command 114 with an operation code and the output value; the reply is waited for a
// bounded time, and silence is a failed link that stops the macro.
std::int32_t OutputWord(CEcDoc& d, std::int32_t code, const float* value) {
  MacroState& m = d.m_macro;
  m.outputCode = code;
  if (value) m.outputValue = Trunc(*value);
  DocInstCommand cmd;
  cmd.outputLine = m.outputCode;
  cmd.outputValue = m.outputValue & 0xFFFF;
  CSerialPort port;
  SendInstCommand(port, d.m_model, wire::kOutputLine, cmd);
  m.linkResult = cmd.linkResult;
  if (!cmd.linkResult) {
    d.ShowError(CEcDoc::kMsgLinkFailed);
    return 0;
  }
  return 1;
}

void AddActionWords(Table& t) {
  t["purge"] = [](CEcDoc& d, const std::string&, float v) { return PurgeOrStir(d, v, false); };
  t["stir"] = [](CEcDoc& d, const std::string&, float v) { return PurgeOrStir(d, v, true); };
  t["delay"] = [](CEcDoc& d, const std::string&, float v) { return DelayWord(d, v); };
  for (int n = 1; n <= 5; ++n) {
    const std::string o = "o" + std::to_string(n);
    const std::int32_t high = 2 * (n - 1);
    t[o + "h"] = [high](CEcDoc& d, const std::string&, float) { return OutputWord(d, high, nullptr); };
    t[o + "l"] = [high](CEcDoc& d, const std::string&, float) { return OutputWord(d, high + 1, nullptr); };
    t[o + "ph"] = [high](CEcDoc& d, const std::string&, float v) { return OutputWord(d, 10 + high, &v); };
    t[o + "pl"] = [high](CEcDoc& d, const std::string&, float v) { return OutputWord(d, 11 + high, &v); };
  }
  // The waits for the input lines: one operation code each, in the order of the words,
  // from 20 (the code the first of them always had) on.
  for (int k = 0; k < 6; ++k) {
    const std::string w = std::string(k % 2 ? "whin" : "wlin") + std::to_string(k / 2 + 1);
    t[w] = [k](CEcDoc& d, const std::string&, float v) { return OutputWord(d, kWaitLineCode + k, &v); };
  }
}

}  // namespace

void AddMacroOptionWords(std::map<std::string, CEcDoc::MacroWordHandler>& table) {
  AddElectrodeWords(table);
  AddRotationWords(table);
  AddRunOptionWords(table);
  AddProbeWords(table);
  AddFilterWords(table);
  AddPotentialOptionWords(table);
  AddActionWords(table);
}
