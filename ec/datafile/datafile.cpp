// CDataFile: members, defaults, the binary transfer routine and its sections.
#include "datafile/datafile.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/techmodes.h"
#include "base/techname.h"
#include "dataproc/dataproc.h"
#include "platform/text.h"
#include "platform/ui.h"

std::string g_lastOpenPath;

namespace {
constexpr std::int32_t kDamaged = CDataFile::kDamagedCode;

// The literals give the exact float nearest to each decade, which a computed power might miss. k
// is not checked and must lie in 0 to 11.
float Decade(int k) {  // 0.1 for k = 0 ... 1e-12 for k = 11
  static const float kDecades[12] = {1e-1f, 1e-2f, 1e-3f, 1e-4f, 1e-5f, 1e-6f,
                                     1e-7f, 1e-8f, 1e-9f, 1e-10f, 1e-11f, 1e-12f};
  return kDecades[k];
}
}  // namespace

// Rounds a sensitivity up to a whole decade and sets the index to match. The search starts at the
// smallest decade: 3e-6 passes 1e-6 and stops at 1e-5, index 4. The 0.1% margin keeps a value such
// as 1.0005e-6 at 1e-6.
void SnapSensitivity(std::int32_t technique, std::int32_t& index, float& sensitivity) {
  // Here the index decides and the value follows from it, the reverse of the general case below.
  if (technique == kTechCc && index >= 12 && index <= 15) {
    static const float kChrono[4] = {1e-6f, 1e-7f, 1e-8f, 1e-9f};
    sensitivity = kChrono[index - 12];
    return;
  }
  const float v = sensitivity;
  // Written as a negation so that a NaN also leaves here, with index and value unchanged, as do
  // zero, negative and very small values.
  if (!(v > 1.001e-13f)) return;
  for (int k = 11; k >= 0; --k) {
    if (v <= 1.001f * Decade(k)) {
      sensitivity = Decade(k);
      index = k;
      return;
    }
  }
  // Anything above 0.1 is held at the largest decade.
  sensitivity = Decade(0);
  index = 0;
}

bool IsTechniqueAvailable(std::int32_t t) {
  // Without this test the default branch below would accept numbers that belong to no technique.
  if (t < kTechCv || t > kTechFtacv) return false;
  switch (t) {
    case kTechSecm:
    case kTechPac:
    case kTechPsc:
    case kTechQcm:
    case kTechSpc:
    case kTechSonic:
    case kTechSisecm: return false;
    default: return true;
  }
}

bool ModelHasGalvanostaticImpedance(std::int32_t m) {
  static constexpr std::int32_t kModels[] = {2308,  2309,  2313,  2345,  2360,  18507, 18508, 18551, 18554, 18812,
                                             18814, 18842, 18844, 19103, 19105, 19171, 19173, 19178, 19179, 19181};
  // Both runs include their ends; 18590 falls between them and is not covered.
  return std::find(std::begin(kModels), std::end(kModels), m) != std::end(kModels) || (m >= 18581 && m <= 18589) ||
         (m >= 18591 && m <= 18594);
}

// ---------------------------------------------------------------- field tables

CDataFile::FlagTable CDataFile::Flags(ExperimentParams& p) {
  // The position in this table is the position in the file: item k stands at k - 1, and Serialize
  // addresses items 41 and 74 by number. Entries may not be moved or removed. A nullptr is a place
  // in the file without a member, which is still transferred.
  return {&p.m_polarographic, &p.m_sourceExperiment, &p.m_sourceSimulation, &p.m_graphSetting1,
          &p.m_graphSetting2, &p.m_procSmoothing, &p.m_procDerivative1, &p.m_procDerivative2,
          &p.m_procDerivative3, &p.m_procIntegration, &p.m_procSemiIntegral, &p.m_procSemiDerivative,
          &p.m_procInterpolation, &p.m_procBaseline, &p.m_procBackgroundSubtraction, &p.m_procSignalAveraging,
          &p.m_procFourierSpectra, &p.m_procXMath, &p.m_procYMath, &p.m_stripping,
          &p.m_depositAtDepositionE, &p.m_rdeOn, &p.m_procDerivative4, &p.m_procDerivative5,
          &p.m_procPointRemoving, &p.m_procPointModifying, &p.m_precondOn, &p.m_secondChannel,
          &p.m_autoSens, &p.m_e2On, &p.m_i2On, &p.m_graphSetting3,
          &p.m_xValuesStored, &p.m_e2Scan, &p.m_optionFlag35, &p.m_setupOption3,
          &p.m_graphSetting4, &p.m_graphSetting5, nullptr, nullptr, nullptr,
          // items 42-51 of the table
          &p.m_graphSetting6, &p.m_auxRecord, &p.m_fullCycle, &p.m_precond2On, &p.m_qcmOn, &p.m_ocpCenter,
          &p.m_quietEOn, &p.m_dpaSecondTrace, &p.m_extendedTraces, &p.m_e2Record,
          // items 52-91 of the table
          &p.m_e3On, &p.m_e4On, &p.m_e5On, &p.m_e6On, &p.m_e7On, &p.m_e8On, &p.m_e3Scan, &p.m_e4Scan,
          &p.m_e5Scan, &p.m_e6Scan, &p.m_e7Scan, &p.m_e8Scan, &p.m_optionFlag64, &p.m_optionFlag65,
          &p.m_optionFlag66, &p.m_optionFlag67, &p.m_optionFlag68, &p.m_optionFlag69, &p.m_optionFlag70,
          &p.m_optionFlag71, &p.m_optionFlag72, &p.m_e1PulseOn, &p.m_e1On, &p.m_optionFlag75,
          &p.m_e2DiffScan, &p.m_optionFlag77, &p.m_sourceFit, &p.m_fourElectrode, &p.m_optionFlag80,
          &p.m_optionFlag81, &p.m_individualCells, &p.m_finalEEnabled, &p.m_extraDataOn, &p.m_impFtMode,
          &p.m_optionFlag86, &p.m_thirdArrayStored, &p.m_swapElectrodes, &p.m_sourceInternalDummy, nullptr,
          nullptr};
}

CDataFile::IndexTable CDataFile::Indexes(ExperimentParams& p, Counts& c) {
  auto* s = p.segmentRows;
  auto* d = p.m_dateTime;
  auto* b = p.m_impPointsPerDecade;  // points per decade of the eleven impedance bands
  // File order again, with the counts of the arrays mixed in among the parameters; they come from
  // c because they are not part of the parameter record. Runs that belong together may lie apart:
  // the impedance bands stand at items 34 to 37, 71 and 75 to 80.
  return {&p.m_technique, &p.m_sensIndex, &p.m_filterSetting1, &p.m_filterSetting2,
          &p.m_filterSetting3, &c.pointCount, &c.firstIndex, &c.lastIndex,
          &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
          &p.m_optionIndex15, &p.m_optionIndex16, &p.m_model, &p.m_segmentDisplay,
          &p.m_segmentFrom, &p.m_segmentTo, &p.m_peakShape, &p.m_sens2Index,
          &p.m_priority, &p.m_pointsPerStep, &p.m_peakSetting2, &p.m_smplChannel,
          &p.m_longAxisY, &p.m_secmMode, &c.pointCount2, &c.pointCount3,
          &p.m_setupIndex7, &p.m_scanDirection, &p.m_stopMode, &b[0],
          // items 35-54 of the table
          &b[1], &b[2], &b[3], &s[0], &s[1], &s[2], &s[3], &s[4], &s[5],
          &s[6], &s[7], &s[8], &s[9], &s[10], &s[11], &p.m_graphSetting7, nullptr, &p.m_setupIndex2,
          &p.m_setupIndex3, &p.m_e5Gain,
          // items 55-94 of the table
          &p.m_e6Gain, &p.m_e7Gain, &p.m_e8Gain, &p.m_optionIndex58, &p.m_xAxisSetting1, &p.m_xAxisSetting2,
          &p.m_yAxisSetting1, &p.m_yAxisSetting2, &c.markCount, &p.m_sequentialChannels, &p.m_filterSetting4,
          &p.m_filterSetting5, &p.m_modelSuffix, &p.m_graphSetting8, &p.m_biasDc, &p.m_motor,
          &b[4], &p.m_optionIndex72, &p.m_optionIndex73, &p.m_ecnMode, &b[5],
          &b[6], &b[7], &b[8], &b[9], &b[10],
          &p.m_overlayIndex, &c.extraPointCount, &p.m_firmwareVersion, &p.m_programVersion, &p.m_impMode,
          &p.m_optionIndex86, &p.m_optionIndex87, &p.m_optionIndex88, &p.m_optionIndex89,
          // items 90-93: the Fourier spectrum's settings (words older files leave at 0)
          &p.m_ftXMode, &p.m_ftYMode, &p.m_ftPart, &p.m_ftPartsStored, nullptr};
}

CDataFile::ParamTable CDataFile::Params(ExperimentParams& p) {
  float* e = p.m_stepE;        // potential table entries 1-6
  float* x = p.extraStepE;     // potential table entries 7-20
  float* t = p.m_stepTime;
  float* c = p.m_impCycles + 5;  // cycles of the six bands from 1-10 Hz down
  float* si = p.m_stepE2;
  float* sf = p.m_stepTime2;
  float* sr = p.m_stepRate;
  // Table order is file order and not the order of the arrays: the second step potential is item
  // 47, the first item 61. Some places depend on others: the sweep segments (45) are checked
  // against the segments (8), which must therefore be read earlier.
  return {&p.m_initE, &p.m_finalE, &p.m_highE, &p.m_lowE, &p.m_scanRate, &p.m_incrE, &p.m_initPolarity, &p.m_segments,
          &p.m_si, &p.m_dataInterval, &p.m_sensitivity, &p.m_quietTime, &p.m_pulseWidth, &p.m_sampleWidth,
          &p.m_runTime, &p.m_period, &p.m_amplitude, &p.m_freq, &p.m_phase, &p.m_depE,
          &p.m_depTime, &p.m_lowFreq, &p.m_highFreq, &p.m_pointsPerDecade, &p.m_measTime, &c[0], &c[1],
          &c[2], &c[3], &c[4], &p.compensatedR, &p.uncompensatedR, &p.m_rotationRate, &p.m_current,
          &p.m_endCurrentRatio, &p.precondE[0], &p.precondE[1], &p.precondE[2], &p.precondT[0], &p.precondT[1],
          &p.precondT[2], &p.m_preE, &p.m_holdTime, &p.paramValue3, &p.m_sweepSegments, &p.m_current2,
          &e[1], &p.m_sensitivity2, &t[0], &t[1],
          // items 51-60 of the table
          &p.paramValue19, &p.paramValue20, &p.paramValue21, &p.quietE, &p.paramValue1, &p.m_diffE,
          &p.paramValue18, &c[5], &p.impValue1, &p.impValue2,
          // items 61-80 of the table
          &e[0], &e[2], &e[3], &e[4], &e[5], &t[2], &t[3], &t[4], &t[5], &p.m_pulseWidth2, &p.xFreezeFrom,
          &p.xFreezeTo, &p.yFreezeFrom, &p.yFreezeTo, &p.simValue, &p.m_probeE, &p.m_substrateE, &p.m_incrDist,
          &p.m_incrTime, &p.m_xDist,
          // items 81-90 of the table
          &p.m_yDist, &p.m_maxIncr, &p.secmValue6, &p.secmValue7, &p.y2FreezeFrom, &p.y2FreezeTo,
          &p.m_withdrawDist, &p.m_iLimitLow, &si[0], &si[1],
          // items 91-110 of the table
          &si[2], &si[3], &si[4], &si[5], &sf[0], &sf[1], &sf[2], &sf[3], &sf[4], &sf[5], &sr[0], &sr[1],
          &sr[2], &sr[3], &sr[4], &sr[5], &p.m_tolerance, &p.centerE, &p.qcmReference, &p.qcmOffset,
          // items 111-130 of the table
          &x[0], &x[1], &x[2], &x[3], &x[4], &x[5], &x[6], &x[7], &p.m_iLimitHigh, &p.m_pulseE, &p.m_pulseTime,
          &p.m_delayTime, &p.m_probeE2, &p.m_substrateE2, &p.paramValue4, &p.paramValue5, &p.paramValue6, &x[8],
          &x[9], &x[10],
          // items 131-150 of the table
          &x[11], &x[12], &x[13], &p.extraInterval, &p.m_pulseE2, &p.m_pulseTime2, &p.paramValue8,
          &p.paramValue10, &p.paramValue11, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
          nullptr, nullptr, nullptr, nullptr};
}

// Copies by walking the field tables of both records in step. Both come from the same function, so
// their empty places coincide and testing one side is enough. A member that stands in no table is
// not copied.
void CDataFile::CopyRecord(ExperimentParams& to, ExperimentParams& from) {
  FlagTable ft = Flags(to), ff = Flags(from);
  for (size_t k = 0; k < ft.size(); ++k)
    if (ft[k]) *ft[k] = *ff[k];
  // Scratch counts, only there to fill the table: the point and mark counts describe an object's
  // arrays and do not travel with the parameters.
  Counts c1, c2;
  IndexTable it = Indexes(to, c1), iff = Indexes(from, c2);
  for (size_t k = 0; k < it.size(); ++k)
    if (it[k]) *it[k] = *iff[k];
  ParamTable pt = Params(to), pf = Params(from);
  for (size_t k = 0; k < pt.size(); ++k)
    if (pt[k]) *pt[k] = *pf[k];
}

// ---------------------------------------------------------------- construction

namespace {
// The arrays of the last data file objects, kept for the next one.
platform::BlockPool<float>& Pool() {
  // Built at the first call, so it does not depend on the order in which static objects of other
  // source files are set up.
  static platform::BlockPool<float> pool(3);
  return pool;
}
// zeros reports whether the block came filled with zeros; if not, it may hold a previous owner's
// values.
bool TakeBlock(platform::Block<float>& b, std::size_t n, platform::Fill fill, bool& zeros) {
  return Pool().Take(b, n, fill, &zeros);
}
void GiveBlock(platform::Block<float>& b) { Pool().Give(b); }
}  // namespace

void CDataFile::ReleaseArrayPool() { Pool().Clear(); }

// The arrays go back to the pool with their contents, which is why a later object has to keep
// track of what it has not yet overwritten.
CDataFile::~CDataFile() {
  GiveBlock(m_xBlock);
  GiveBlock(m_yBlock);
  GiveBlock(m_zBlock);
}

// Takes three arrays of equal capacity, all or none. An object made for reading asks for no
// zeroing, since the file will overwrite most of what is used; unsettled_ then marks each array
// whose old contents still have to be cleared.
CDataFile::CDataFile(std::size_t capacity, Arrays arrays) : capacity_(capacity) {
  SetDefaults();
  const platform::Fill fill = arrays == Arrays::ForRead ? platform::Fill::Overwritten : platform::Fill::Zero;
  bool zeros[3] = {};
  if (capacity_ > 0 && TakeBlock(m_xBlock, capacity_, fill, zeros[0]) &&
      TakeBlock(m_yBlock, capacity_, fill, zeros[1]) && TakeBlock(m_zBlock, capacity_, fill, zeros[2])) {
    m_x = m_xBlock.data();
    m_y = m_yBlock.data();
    m_z = m_zBlock.data();
    for (int k = 0; k < 3; ++k) unsettled_[k] = !zeros[k];
  } else {
    // One failed block gives up the others too, and a capacity of 0 tells the rest of the class
    // that there is no room for data.
    m_xBlock.Free();
    m_yBlock.Free();
    m_zBlock.Free();
    capacity_ = 0;
  }
}

// Tells which array a pointer falls into, 0 to 2 for x, y and z, or -1. It may point anywhere
// inside, and arrays that were not obtained never match.
int CDataFile::ArrayOf(const float* at) const {
  const float* const arrays[3] = {m_x, m_y, m_z};
  for (int k = 0; k < 3; ++k)
    if (arrays[k] && at >= arrays[k] && at < arrays[k] + capacity_) return k;
  return -1;
}

// Notes a stretch that now holds real data so that Settle will not zero it. Code that fills an
// unsettled array has to call this, or its values are wiped later. Once the array is settled there
// is nothing to note.
void CDataFile::Wrote(const float* at, std::size_t count) {
  const int k = count ? ArrayOf(at) : -1;
  if (k < 0 || !unsettled_[k]) return;
  const float* const a = k == 0 ? m_x : k == 1 ? m_y : m_z;
  // A count running past the array is cut at its end.
  written_.emplace_back(at, at + std::min(count, static_cast<std::size_t>(a + capacity_ - at)));
}

// Makes a stretch readable by zeroing just the gaps between the noted writes. For 0 to 100 with
// writes at 10 to 20 and 15 to 40 it zeroes 0 to 10 and 40 to 100, and from moves 0, 20, 40.
void CDataFile::Settle(float* at, std::size_t count) {
  const int k = count ? ArrayOf(at) : -1;
  if (k < 0 || !unsettled_[k]) return;
  const float* const a = k == 0 ? m_x : k == 1 ? m_y : m_z;
  count = std::min(count, static_cast<std::size_t>(a + capacity_ - at));
  float* const end = at + count;
  // Zeroing a long stretch costs what the last owner touched of it, not its length.
  const auto zero = [](float* from, float* to) { platform::ZeroFloats(from, static_cast<std::size_t>(to - from)); };
  // The walk below moves in one direction, so the writes must come in order of their start;
  // overlapping ones are then harmless.
  std::sort(written_.begin(), written_.end());
  float* from = at;
  for (const auto& [b, e] : written_) {
    // Also passes over the stretches of the other two arrays, which share this list.
    if (e <= from || b >= end) continue;
    if (b > from) zero(from, const_cast<float*>(b));
    // The end reached so far may not move back when a short write lies inside a longer one.
    // Offsets from at are compared because e points to const.
    from = at + std::max(from - at, e - at);
    if (from >= end) break;
  }
  if (from < end) zero(from, end);
  // The whole stretch now counts as written, so settling it again does nothing. It is added after
  // the loop, since growing the list inside would invalidate the iteration.
  written_.emplace_back(at, end);
}

// Settles all of the arrays and then drops the bookkeeping.
void CDataFile::SettleArrays() {
  if (!unsettled_[0] && !unsettled_[1] && !unsettled_[2]) return;
  for (float* a : {m_x, m_y, m_z}) Settle(a, capacity_);
  // Cleared only after the loop, because Settle does nothing for an array that is no longer
  // marked.
  unsettled_[0] = unsettled_[1] = unsettled_[2] = false;
  written_.clear();
  written_.shrink_to_fit();
}

// First zeroes each field the tables name, the counts included, then sets those whose default is
// not zero. The order matters: the zeroing would wipe out anything set before it.
void CDataFile::SetDefaults() {
  ExperimentParams& p = m_p;
  for (auto* f : Flags(p))
    if (f) *f = 0;
  for (auto* f : Indexes(p, m_counts))
    if (f) *f = 0;
  for (auto* f : Params(p))
    if (f) *f = 0.0f;
  p.m_e1On = 1;
  p.m_optionFlag72 = 1;
  p.m_model = 2360;
  p.m_segmentTo = 1;
  p.m_sensIndex = 15;
  p.m_sens2Index = 5;
  p.m_setupIndex2 = p.m_setupIndex3 = 3;
  p.m_e5Gain = p.m_e6Gain = p.m_e7Gain = p.m_e8Gain = 3;
  p.m_optionIndex73 = 1;
  // Indexes 5 to 10, six bands; the end pointer is one past the last. The cycles further down
  // cover the same six.
  std::fill(p.m_impPointsPerDecade + 5, p.m_impPointsPerDecade + 11, 1);  // the bands above 1 Hz
  p.m_optionIndex58 = 1;
  p.m_scanRate = 0.1f;
  p.m_incrE = 0.004f;
  p.m_segments = p.m_sweepSegments = 1;
  p.m_si = p.m_dataInterval = p.extraInterval = 0.001f;
  p.m_sensitivity = p.m_sensitivity2 = 1e-6f;
  p.m_quietTime = 2;
  p.m_pulseWidth = p.m_pulseWidth2 = 0.25f;
  p.m_sampleWidth = 0.0167f;
  p.m_runTime = 400;
  p.m_period = 0.2f;
  p.m_amplitude = 0.005f;
  p.m_freq = 100;
  p.m_lowFreq = 10;
  p.m_highFreq = 1000;
  p.m_pointsPerDecade = 10;
  p.m_measTime = p.impValue1 = p.impValue2 = p.paramValue4 = p.paramValue5 = p.paramValue6 = 1;
  std::fill(p.m_impCycles + 5, p.m_impCycles + 11, 1.0f);
  p.m_depTime = 15;
  p.paramValue8 = 100000;
  p.m_maxIncr = 0.5f;
  p.secmValue6 = 5;
  p.m_withdrawDist = 50;
  p.m_iLimitHigh = 0.01f;
  p.m_tolerance = 5;
  p.xFreezeTo = 0.1f;
  p.yFreezeFrom = p.y2FreezeFrom = -1e-6f;
  p.yFreezeTo = p.y2FreezeTo = 1e-6f;
  p.qcmReference = 8000000.0f;
  p.paramValue19 = 0.5f;
  p.paramValue20 = 100;
  p.paramValue21 = 1e-9f;
  p.simValue = 1;
  for (float& v : m_simReactionC) v = 0.5f;
  for (float& v : m_simSpeciesB) v = 1e-5f;
  // The default circuit: two elements holding 300, 5000 and 9600, 5000.
  const std::int32_t e1[2] = {300, 5000}, e2[2] = {9600, 5000};
  // Two 32-bit integers go into bytes 16 to 23 of the element. Copying the bytes avoids storing
  // through a pointer of the wrong type or alignment.
  std::memcpy(&m_circuitElements[1][16], e1, 8);
  std::memcpy(&m_circuitElements[2][16], e2, 8);
}

// ---------------------------------------------------------------- primitives

void CDataFile::TransferInt(std::int32_t& v, int width) {
  // Works in both directions, as Transfer reads or writes according to m_loading. width is 2 in
  // older files and 4 in newer ones.
  if (width == 4) {
    Transfer(&v, 4);
    return;
  }
  std::uint16_t w = static_cast<std::uint16_t>(v & 0xFFFF);
  Transfer(&w, 2);
  // A two-byte field replaces only the low half and is not sign-extended: stored bytes FF FF read
  // into a zero field give 65535, not -1.
  if (m_loading) v = static_cast<std::int32_t>((static_cast<std::uint32_t>(v) & 0xFFFF0000u) | w);
}

// A length field, then the bytes. False means a length that cannot be right; a file that ends
// early returns true and is left for the caller to find through io_.Short(), so callers need both
// tests.
bool CDataFile::TransferString(std::string& s, std::uint32_t maxLen) {
  if (m_loading) {
    std::int32_t len = 0;
    TransferInt(len, m_indexWidth);
    // As an unsigned number a negative length becomes huge and fails the limit below.
    const std::uint32_t L = static_cast<std::uint32_t>(len);
    if (io_.Short()) return true;  // reported by the caller
    if (L > maxLen || L > io_.Remaining()) return false;
    // An empty text leaves the string as it was; TransferAnsi clears it instead.
    if (L == 0) return true;
    // maxLen may not exceed this buffer, since the length is tested only against maxLen and the
    // rest of the file.
    char buf[8192];
    io_.Read(buf, L);
    if (io_.Short()) return true;
    // A zero first byte marks UTF-16: two zero bytes, then the text. The length is rounded down to
    // whole units, so L = 7 gives 4 bytes, two characters, and L = 1 gives none.
    if (buf[0] == 0) {
      s = platform::Utf16leToUtf8(std::string_view(buf + 2, L >= 2 ? ((L - 2) & ~1u) : 0));
    } else {
      s = platform::AnsiToUtf8(std::string_view(buf, L));
    }
    return true;
  }
  // Writing: ANSI when the text survives the code page, else UTF-16.
  std::string ansi;
  // A text containing a zero character goes out as UTF-16, because in ANSI form a leading zero
  // would be taken for the marker.
  const bool hasNul = s.find('\0') != std::string::npos;
  // The text is converted there and back and compared, so a character the code page merely
  // approximates also leads to UTF-16.
  if (!hasNul && platform::Utf8ToAnsi(s, ansi) && platform::AnsiToUtf8(ansi) == s) {
    if (ansi.size() > kMaxText) ansi.resize(kMaxText);
    std::int32_t L = static_cast<std::int32_t>(ansi.size());
    TransferInt(L, m_indexWidth);
    if (L) Transfer(ansi.data(), static_cast<std::uint32_t>(L));
    return true;
  }
  std::string wide = platform::Utf8ToUtf16le(s);
  // 8188 bytes and the two of the marker make 8190, which still fits the 8192-byte buffer of the
  // reading side.
  if (wide.size() > 2 * 4094) {
    wide.resize(2 * 4094);
    // Do not leave half a surrogate pair at the end.
    const unsigned hi = static_cast<unsigned char>(wide[wide.size() - 1]);
    // In little-endian order the last byte is the high one; D8 to DB means the first half of a
    // pair whose second half was cut off.
    if (hi >= 0xD8 && hi <= 0xDB) wide.resize(wide.size() - 2);
  }
  std::int32_t L = static_cast<std::int32_t>(2 + wide.size());
  TransferInt(L, m_indexWidth);
  const char zero[2] = {0, 0};
  Transfer(const_cast<char*>(zero), 2);
  if (!wide.empty()) Transfer(wide.data(), static_cast<std::uint32_t>(wide.size()));
  return true;
}

// Like TransferString, but with one form only: no UTF-16 marker is written or recognised.
bool CDataFile::TransferAnsi(std::string& s, std::uint32_t maxLen) {
  if (m_loading) {
    std::int32_t len = 0;
    TransferInt(len, m_indexWidth);
    const std::uint32_t L = static_cast<std::uint32_t>(len);
    if (io_.Short()) return true;
    if (L > maxLen || L > io_.Remaining()) return false;
    if (L == 0) {
      s.clear();
      return true;
    }
    // Half the size of the buffer in TransferString, so maxLen may not exceed 4096 here.
    char buf[4096];
    io_.Read(buf, L);
    if (!io_.Short()) s = platform::AnsiToUtf8(std::string_view(buf, L));
    return true;
  }
  std::string ansi;
  platform::Utf8ToAnsi(s, ansi);  // characters that do not survive are replaced
  if (ansi.size() > kMaxText) ansi.resize(kMaxText);
  std::int32_t L = static_cast<std::int32_t>(ansi.size());
  TransferInt(L, m_indexWidth);
  if (L) Transfer(ansi.data(), static_cast<std::uint32_t>(L));
  return true;
}

// Keeps a place in the file that no member uses: reading steps over whatever text is there,
// writing puts down a length of 0.
bool CDataFile::SkipString(std::uint32_t maxLen) {
  std::string s;
  if (m_loading) return TransferString(s, maxLen);
  std::int32_t L = 0;
  TransferInt(L, m_indexWidth);
  return true;
}

bool CDataFile::TransferStringList(std::vector<std::string>& list) {
  std::int32_t count = static_cast<std::int32_t>(list.size());
  // Writes the size of the list or replaces it with the count from the file; the loading branch
  // then works from that number alone.
  TransferInt(count, m_indexWidth);
  if (m_loading) {
    list.clear();  // a second read of the same object must not pile up elements
    const std::uint32_t n = static_cast<std::uint32_t>(count);
    if (io_.Short()) return true;
    // Every element takes at least its length field.
    if (static_cast<std::uint64_t>(n) * static_cast<std::uint32_t>(m_indexWidth) > io_.Remaining()) return false;
    for (std::uint32_t k = 0; k < n && !io_.Short(); ++k) {
      std::string s;
      if (!TransferString(s)) return false;
      list.push_back(std::move(s));
    }
    return true;
  }
  for (auto& s : list) TransferString(s);
  return true;
}

// Notes the code, shows it if wanted and returns 0, so that a caller can leave with return
// Fail(code).
int CDataFile::Fail(std::int32_t code) {
  m_lastError = code;
  if (m_showErrors) ShowError(code);
  return 0;
}

std::string CDataFile::ErrorText(std::int32_t code) {
  switch (code) {
    case kNotBinaryCode: return "Not a binary file.";
    case kBinExtensionCode: return "File must have a .bin extension.";
    case kNotDataFileCode: return "Not a proper data file.";
    case kVersionCode: return "Different data version.";
    case kFileExistsCode: return "File exists, please select from list directory.";
    case kInvalidTechniqueCode: return "This file belongs to a non-valid technique.\nData can not be read.";
    case kNewerVersionCode: return "This file was generated with a newer software version.\nPlease update your software.";
    case kTxtExtensionCode: return "File must have a .txt extension.";
    case kNoTextFileCode: return "Text file does not exist.";
    case kNotTextFileCode: return "Not a proper text file.";
    case kDamaged: return "The data file is damaged or incomplete.\nData can not be read.";
    case kNotFiniteCode: return "The file holds a value that is not a finite number.\nData can not be read.";
    case kNoPointsCode: return "The data file holds no data points.\nData can not be read.";
    default: return {};
  }
}

void CDataFile::ShowError(std::int32_t code) { ShowError(code, {}); }

// Shows the box whatever m_showErrors says; only Fail looks at that setting.
void CDataFile::ShowError(std::int32_t code, const std::string& detail) {
  platform::Beep(platform::BeepKind::Default);
  platform::MessageBox(detail.empty() ? ErrorText(code) : ErrorText(code) + "\n\n" + detail, "Error",
                       platform::Buttons::Ok, platform::Icon::Warning);
}

// ---------------------------------------------------------------- the transfer routine

int CDataFile::SerializeBinary() {
  SettleOnExit settle{*this};
  if (!m_loading) {
    // The arrays may still hold a previous owner's values, so they are settled before anything is
    // computed from them or written out.
    SettleArrays();
    BuildX();  // a record that owes its potentials writes them
  }
  xPending_ = false;  // a read owes the potentials of what it reads, or none
  if (!io_.IsOpen()) return 0;
  const int result = Serialize();
  // Some reads deeper down run past the end without complaint. This last test turns such a success
  // into a failure and drops the points, so that half a record is not taken for a whole one.
  if (m_loading && result && io_.Short()) {
    m_pointCount = 0;
    return Fail(kDamaged);
  }
  return result;
}

// One pass through the record for both directions, so that reader and writer cannot drift apart.
// The version decides which fields exist: a read takes it from the file, a write uses kVersion.
// Each section relies on the ones before it: the counts size the marks and points, and the
// technique and flags choose the blocks at the end. Returns 1, or 0 through Fail.
int CDataFile::Serialize() {
  ExperimentParams& p = m_p;
  const bool rd = m_loading != 0;
  // Header.
  {
    std::uint16_t type = static_cast<std::uint16_t>(m_typeWord), version = static_cast<std::uint16_t>(m_version);
    if (!rd) version = kVersion;
    Transfer(&type, 2);
    if (rd) {
      // The end of the file is tested before the value is, otherwise a file that is too short
      // would be reported as one of the wrong kind.
      if (io_.Short()) return Fail(kDamaged);
      if (type != static_cast<std::uint16_t>(m_typeWord)) return Fail(kNotDataFileCode);
    }
    Transfer(&version, 2);
    if (rd) {
      if (io_.Short()) return Fail(kDamaged);
      // A newer file may hold fields in places this code does not know, so it is refused and not
      // read in part.
      if (version > kVersion) return Fail(kNewerVersionCode);
      if (version < 1) return Fail(kNotDataFileCode);
    }
    m_version = version;
  }
  const int v = m_version;
  // Set before the first string, because the length fields use m_indexWidth. Below version 10 both
  // widths are 2, from 10 to 12 indexes take 4 bytes and flags 2, from 13 on both take 4.
  m_indexWidth = v < 10 ? 2 : 4;
  m_flagWidth = v < 13 ? 2 : 4;
  const int W = m_indexWidth, I = m_flagWidth;

  // Titles.
  bool ok = true;
  // After a bad length the position in the file means nothing, so ok stops all further transfers.
  for (std::string* s : {&m_techAbbrev, &m_techName, &m_header, &m_note, &m_xTitle, &m_yTitle})
    ok = ok && TransferString(*s);
  if (v >= 2) {
    for (std::string* s : {&m_refElectrode, &m_xUnit, &m_yUnit, &m_instrumentId}) ok = ok && TransferString(*s);
    for (int k = 0; k < 7; ++k) ok = ok && SkipString(kMaxText);
  }
  if (v >= 27) ok = ok && TransferStringList(m_stringList1) && TransferStringList(m_stringList2);
  if (!ok) return Fail(kDamaged);

  // Flag section.
  {
    FlagTable t = Flags(p);
    // The sections have grown over the versions. A file of version 15, for instance, holds 51
    // flags; later items keep the values they had before the read.
    const int count = v < 12 ? 41 : v < 18 ? 51 : 91;
    for (int k = 1; k <= count; ++k) {
      if (k == 74 && v < 20) p.m_e1On = 1;
      TransferInt(t[k - 1] ? *t[k - 1] : zeroInt_, I);
      // A place without a member goes through this one variable; resetting it keeps a value read
      // from the file from being carried into the next such place.
      zeroInt_ = 0;
      if (k == 74 && v < 20) p.m_e1On = 1;
      if (k == 41 && v < 13) p.m_graphSetting3 = 0;
    }
    // Below version 18 the flags end before item 74, so the loop does not reach it and the value
    // is set here.
    if (v < 20) p.m_e1On = 1;
  }

  // Index section.
  {
    // Done before the count itself is written, since a reader will expect exactly that many marks.
    if (!rd) m_markCount = std::max(0, std::min<std::int32_t>(m_markCount, kMarks));
    // A spectrum keeps its parts where the arrays and the listing hold all three blocks.
    if (!rd && p.m_ftPartsStored)
      p.m_ftPartsStored = p.m_procFourierSpectra && m_pointCount > 0 && m_pointCount <= CDataProc::kSpectrumPartsMax &&
                          3 * static_cast<std::uint64_t>(m_pointCount) <= capacity_;
    IndexTable t = Indexes(p, m_counts);
    const int count = v < 14 ? 34 : v < 18 ? 54 : 94;
    for (int k = 1; k <= count; ++k) {
      TransferInt(t[k - 1] ? *t[k - 1] : zeroInt_, W);
      zeroInt_ = 0;
    }
    if (rd && v < 26) p.m_impMode = kImpModeFt;
    // Applies to reading and writing alike, and judges by the configured instrument, not by the
    // model named in the file.
    if (p.m_impMode == kImpModeGalvanostatic && !ModelHasGalvanostaticImpedance(m_configuredModel))
      p.m_impMode = kImpModeSingleFreq;
    if (rd && !io_.Short()) {
      if (m_markCount < 0 || m_markCount > kMarks) {
        // From version 19 on the marks follow the parameters, and a wrong count would shift
        // everything after them. Older files hold no marks, so there the count is merely brought
        // into range.
        if (v >= 19) return Fail(kDamaged);
        m_markCount = std::max(0, std::min<std::int32_t>(m_markCount, kMarks));
      }
      if (m_pointCount < 0) return Fail(kDamaged);
    }
  }

  // Parameter section, fields 1-130.
  ParamTable pt = Params(p);
  // Each field by its place in the table; the fields that older files leave at 0 (the sweep
  // segments: below the segments) take their defaults, before writing and after reading.
  auto param = [&](int k) {
    float* const field = pt[k - 1];
    // Set before the transfer so that a write puts down 1 and not 0; the branch below does the
    // same for a value just read.
    if (field == &p.simValue && p.simValue == 0) p.simValue = 1;
    TransferFloat(field ? *field : zeroFloat_);
    zeroFloat_ = 0;
    if (field == &p.m_sweepSegments) {
      if (p.m_sweepSegments < p.m_segments) p.m_sweepSegments = p.m_segments;
    } else if (field == &p.paramValue19) {
      if (p.paramValue19 == 0) p.paramValue19 = 0.5f;
    } else if (field == &p.paramValue20) {
      if (p.paramValue20 == 0) p.paramValue20 = 100;
    } else if (field == &p.simValue) {
      if (p.simValue == 0) p.simValue = 1;
    } else if (field == &p.m_tolerance) {
      // The technique is known here because the index section came first. For cyclic voltammetry a
      // tolerance of 0 is kept.
      if (p.m_tolerance == 0 && p.m_technique != kTechCv) p.m_tolerance = 5;
    } else if (field == &p.qcmReference) {
      if (p.qcmReference == 0) p.qcmReference = 8000000.0f;
    }
  };
  {
    // Version 16, for example, has 110 fields. Items from 131 on are not part of this run; they
    // follow the marks.
    const int count = v < 4 ? 50 : v < 5 ? 60 : v < 12 ? 80 : v < 15 ? 90 : v < 17 ? 110 : 130;
    for (int k = 1; k <= count; ++k) param(k);
  }
  // Marks.
  if (v >= 19) {
    for (int k = 0; k < m_markCount && !io_.Short(); ++k) {
      // The second integer stands before the first in the file.
      Transfer(&m_markInt2[k], 4);
      Transfer(&m_markInt1[k], 4);
      TransferFloat(m_markX[k]);
      TransferFloat(m_markY[k]);
      if (!TransferAnsi(m_markText[k])) return Fail(kDamaged);
    }
  }
  // These continue the same table but lie behind the marks, so the two loops cannot be joined.
  if (v >= 23)
    for (int k = 131; k <= 150; ++k) param(k);
  if (rd && io_.Short()) return Fail(kDamaged);

  if (rd) {
    // Stored values of 0 or 1 come back as 12, those of all eleven bands included.
    for (std::int32_t& b : p.m_impPointsPerDecade)
      if (b < 2) b = 12;
    if (p.impValue1 < 0.1f) p.impValue1 = 1;
    if (p.impValue2 < 0.1f) p.impValue2 = 1;
    if (p.m_impCycles[10] < 1) p.m_impCycles[10] = 1;
    if (p.m_technique == kTechCp && v < 25) p.m_stepTime[2] = 0;
  }
  // Needs the technique, the index and the sensitivity, which come from two different sections, so
  // it waits until both are through.
  SnapSensitivity(p.m_technique, p.m_sensIndex, p.m_sensitivity);
  // Such files are taken as a single sweep, whatever segment numbers they hold.
  if (rd && v < 15 && p.m_technique == kTechScv) {
    p.m_sweepSegments = 1;
    p.m_segments = 1;
    p.m_segmentDisplay = 1;
    p.m_segmentFrom = 1;
    p.m_segmentTo = ClampToInt32(p.m_segments);
  }

  // Point records and what follows them.
  // The arrays must hold every trace the counts claim (when writing too: nothing
  // sensible could be written otherwise).
  if (!CheckCapacity(true)) return Fail(kDamaged);
  TransferPoints();
  // A Fourier spectrum has no extra points, and files below version 25 do not hold them.
  if (!p.m_procFourierSpectra && v >= 25) TransferExtraPoints();
  if (rd && io_.Short()) return Fail(kDamaged);
  if (rd) {
    // Works on the complete record, so it comes after the points. The capacity is tested once more
    // because the conversion may alter what the counts claim.
    UpgradeOldVersion();
    if (!CheckCapacity(false)) return Fail(kDamaged);
  }
  // Simulated and fitted records carry their model behind the points: the mechanism for the two
  // sweep techniques, the circuit for impedance. Other techniques have no such block.
  const bool derived = p.m_sourceSimulation || p.m_sourceFit;
  if (derived && (p.m_technique == kTechCv || p.m_technique == kTechLsv)) {
    if (!TransferSimBlock()) return Fail(kDamaged);
  } else if (derived && p.m_technique == kTechImp) {
    if (!TransferCircuit()) return Fail(kDamaged);
  }
  // A spectrum's parts come last: a reader that does not know them stops before them.
  if (p.m_procFourierSpectra && p.m_ftPartsStored) TransferSpectrumParts();
  if (rd && io_.Short()) return Fail(kDamaged);
  // Not a failed read: the message is shown or noted, but the record is emptied and the call goes
  // on to return 1. A configured model of 0 leaves this test out.
  if (rd && m_configuredModel != 0 && !IsTechniqueAvailable(p.m_technique)) {
    Fail(kInvalidTechniqueCode);
    m_pointCount = 0;
    p.m_technique = 0;
  }
  // What follows only completes a record that was read; a spectrum's x values are not potentials
  // and are left alone.
  if (p.m_procFourierSpectra || !rd) return 1;
  const std::int32_t t = p.m_technique;
  const std::size_t n = static_cast<std::size_t>(m_pointCount);
  // Stepped potentials: the sample interval is the step between points, which every run also
  // keeps in the data interval (files of older builds hold a leftover sweep interval here).
  // Interpolated data keep their own finer interval.
  if (StepsPotential(t, p.m_incrE) && !p.m_procInterpolation && std::isfinite(p.m_dataInterval) &&
      p.m_dataInterval != 0)
    p.m_si = std::fabs(p.m_dataInterval);
  if (t == kTechImp || t == kTechImpt || t == kTechImpe) return 1;
  if (t == kTechPac) {
    if (p.m_secondChannel) {
      // The second channel shares the x values of the first, in the n places behind them. The
      // source is settled first so that no leftovers are copied, and the copy is then noted as
      // written so that a later Settle keeps it.
      Settle(m_x, n);
      for (std::size_t i = 0; i < n; ++i) m_x[n + i] = m_x[i];
      Wrote(m_x + n, n);
    }
    return 1;
  }
  // For the other techniques the flag is cleared, whatever the file says, so that it cannot stop
  // the rebuilding below.
  if (t != kTechCv && t != kTechScv) p.m_xValuesStored = 0;
  // FT A.C. voltammetry records hold their potentials, in whichever direction the sweep ran.
  if (p.m_procXMath || p.m_procPointRemoving || p.m_xValuesStored || t == kTechFtacv) return 1;
  // The remaining records have x values that follow from their parameters. Those that left above
  // do not: after x arithmetic or point removal the spacing no longer fits, so the values from the
  // file must stand.
  RebuildX();
  // The same version limit as for reading the extra points, so x values are rebuilt only where
  // such points can have been read.
  if (v >= 25) RebuildExtraX();
  return 1;
}
