// Plot data preparation: from the raw arrays of the present data (or the loaded
// values of an overlaid file) to the plot arrays, the visible index range and
// the plotted copies of the plot settings.
//
// Both preparations read their input from one set of source arrays and write
// only the plot arrays, so the raw data are never rewritten (the FTACV baseline
// is removed from the engine's copy) and the file preparation gives the same
// result as the present-data preparation on the same values. Every index is
// checked against the allocated length before use.
#include <algorithm>
#include <utility>
#include <cmath>
#include <cstring>

#include "app/ecdoc.h"
#include "base/plotkind.h"
#include "base/settings.h"
#include "base/techmodes.h"
#include "base/techname.h"
#include "base/techtraits.h"
#include "dataproc/dataproc.h"
#include "graph/graphdraw.h"
#include "platform/ui.h"

using namespace plotkind;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;

// The sources and destinations of one preparation.
struct Arrays {
  // Read side: the work arrays for present data, a scratch copy for a prepared file, and the plot
  // arrays themselves in SetFileSegmentRange.
  const float* rx = nullptr;
  const float* ry = nullptr;
  const float* res = nullptr;  // resistance per point, may be null
  size_t resLen = 0;
  // Write side. The rules work in place here, so later steps such as the density division see what
  // earlier steps wrote.
  float* px = nullptr;
  float* py = nullptr;
  // Set to the smallest of the array sizes by the entries that fill this struct, so one comparison
  // with len covers sources and destinations alike. res has its own length.
  std::int64_t len = 0;  // points every array above holds
};

// Replaces only an exact zero. A negative v would still give NaN, so the caller passes a
// magnitude.
float SafeLog10(float v, float floor) { return std::log10(v == 0.0f ? floor : v); }

}  // namespace

// The shared body of both preparations. file: the loaded values of an overlaid or printed file.
class PlotPreparer {
 public:
  // Parameters come from the document's snapshot, held by reference. Plot choices such as channel,
  // density and segment limits come from m_plotted instead, which Init reads.
  PlotPreparer(CEcDoc& d, const Arrays& a, bool file) : d_(d), a_(a), file_(file), p_(d.m_snapshot) {}

  // Must run before SegmentRange, which relies on the counts and factors set there. Run calls it
  // itself; the segment entries of the document call it directly.
  void Init();
  void Run();
  void SegmentRange(std::int32_t first, std::int32_t last);

 private:
  // end is exclusive, so end == len is accepted: with len 3000 and 1000 points per block, three
  // blocks fit and a fourth does not.
  bool Has(std::int64_t end) const { return end >= 0 && end <= a_.len; }
  // Sets the half-open index range a..b that is shown. Each end is clamped on its own: with len
  // 1000, Visible(600, 1200) gives 600..1000. The two ends are not put in order.
  void Visible(std::int64_t a, std::int64_t b) {
    d_.m_plotRangeStart = static_cast<std::int32_t>(std::clamp<std::int64_t>(a, 0, a_.len));
    d_.m_plotRangeEnd = static_cast<std::int32_t>(std::clamp<std::int64_t>(b, 0, a_.len));
  }
  // Block k is the N_ points from k * N_ on; with N_ = 1000, block 1 is 1000..1999. A block that
  // does not fit completely is left out rather than copied in part.
  void CopyBlock(int k) {
    const std::int64_t o = static_cast<std::int64_t>(k) * N_;
    if (!Has(o + N_)) return;
    for (std::int64_t i = 0; i < N_; ++i) {
      a_.px[o + i] = a_.rx[o + i];
      a_.py[o + i] = a_.ry[o + i];
    }
  }
  // Divides the plotted y in place, so a second call over the same points divides twice. A method
  // that rewrites y from the raw values afterwards has to apply the area again itself. An area of
  // zero turns the division off.
  void Density(std::int64_t a, std::int64_t b) {
    if (!dens_ || area_ == 0.0f) return;
    a = std::max<std::int64_t>(a, 0);
    b = std::min<std::int64_t>(b, a_.len);
    for (std::int64_t i = a; i < b; ++i) a_.py[i] /= area_;
  }
  // Call this after the visible range is final, since it divides just the points in that range.
  void DensityVisible() { Density(d_.m_plotRangeStart, d_.m_plotRangeEnd); }
  // For other channel choices the range stays as it was, which after Run's default is block 0.
  void ChannelRanges() {
    if (chan_ == kChannel2) Visible(N_, 2 * N_);
    else if (chan_ == kChannelsBoth) Visible(0, 2 * N_);
  }
  // Running sum of current times dt, taken from the raw y so that an earlier density division does
  // not enter it. With dt = 0.1 and currents 2 and 3 the curve is 0.2, 0.5.
  void Charge(float dt) {
    float s = 0.0f;
    for (std::int64_t i = 0; i < N_; ++i) {
      s += a_.ry[i] * dt;
      a_.py[i] = s;
    }
  }
  // Scales block 1 by the factor from Init. It reads the raw values and writes y only, so the x of
  // block 1 must already be in place.
  void Mass() {
    if (!Has(2 * N_)) return;
    for (std::int64_t i = 0; i < N_; ++i) a_.py[N_ + i] = a_.ry[N_ + i] * qm_;
  }
  // Points without a stored resistance read as 0, which covers a missing array as well as one
  // shorter than the curve.
  float Res(std::int64_t i) const { return (a_.res && i >= 0 && static_cast<size_t>(i) < a_.resLen) ? a_.res[i] : 0.0f; }
  // The range covers block 0 alone; the second curve lies N_ points further on. Callers fill block
  // 1 themselves before or after this call.
  void Paired() {
    Visible(0, N_);
    d_.m_plotMode = CEcDoc::kPlotTwoCurve;
  }
  // dE/dt of block 0 into the engine's y; false when the engine has no memory.
  bool DerivativeInto(CDataProc& e) {
    if (!e.Ok()) return false;
    for (std::int64_t i = 0; i < N_; ++i) e.m_y[i] = a_.ry[i];
    // The engine works in place on its own y, so the width, order and sample interval must be set
    // before Derivative, and the result is then read back from m_y.
    e.m_derivPoints = 27;
    e.m_derivOrder = 1;
    e.m_sampleInterval = si_;
    e.Derivative(0, static_cast<std::int32_t>(N_));
    return true;
  }
  // dE/dt - time, or dt/dE - potential.
  void DerivativeKinds(int kind) {
    // Other kinds return untouched, which lets the technique methods call this first without
    // testing the kind themselves.
    if (kind != kPotentialDerivative && kind != kPotentialInverseDerivative) return;
    // The engine is never asked for fewer than two points, even when the data are empty.
    CDataProc e(static_cast<std::int32_t>(std::max<std::int64_t>(N_, 2)));
    if (!DerivativeInto(e)) return;
    for (std::int64_t i = 0; i < N_; ++i) {
      if (kind == kPotentialDerivative) {
        a_.py[i] = e.m_y[i];
      } else {
        // A flat stretch has no finite reciprocal, so a slope of zero is drawn at 1e12. Otherwise
        // the magnitude is plotted: a slope of -0.02 gives 50. The raw potential becomes x.
        const float dv = e.m_y[i];
        a_.px[i] = a_.ry[i];
        a_.py[i] = std::fabs(dv == 0.0f ? 1e12f : 1.0f / dv);
      }
    }
  }

  void Channels();
  void Sweep();
  void Tafel(int kind);
  void Ca(int kind);
  void Cc(int kind);
  void Swv(int kind);
  void It(int kind);
  void Cp(int kind);
  void Be(int kind);
  void Cpcr(int kind);
  void Dpa(int kind);
  void Tpa();
  void Ddpa(int kind);
  void Probe(int kind);
  void Ocpt(int kind);
  void Qcm(int kind);
  void Sstep(int kind);
  void SecondRun(int kind);
  void SecondHalf(int kind);
  void Ac(int kind);
  void Imp(int kind);
  void ImpScalar(int kind, int tech);
  void Ecn(int kind);
  void Ftacv(int kind);
  void Ssf(int kind);
  void Ichrg(int kind);
  void Spectrum(CDataProc& e, std::int64_t from, std::int64_t count, bool toPlot);

  CEcDoc& d_;
  Arrays a_;
  bool file_;
  const ExperimentParams& p_;
  // N_ is the length of one block and the offset between blocks, N2_ the length of a second record
  // that starts at N_, and NS_ the number of points in the first step.
  std::int64_t N_ = 0, N2_ = 0, NS_ = 0;
  int tech_ = 0, chan_ = 0;
  int dens_ = 0;
  float area_ = 1.0f, qm_ = 0.0f, si_ = 0.0f;
};

void PlotPreparer::Init() {
  const float f0 = p_.qcmReference;
  // The factor is negative, so a negative signal gives a positive product. With f0 = 8e6 it is
  // about -1.41e-9.
  qm_ = -1.0f / ((2.0f * f0 * f0) / 181093.0f);
  const auto& pl = d_.m_plotted;
  // Counts from a file or a run are checked against the arrays before any use.
  N_ = std::clamp<std::int64_t>(d_.m_plotPointCount, 0, a_.len);
  // Bounded by what is left after N_, so N_ + N2_ cannot pass the arrays: with len 3000, N_ = 2000
  // and a stored count of 1500, N2_ becomes 1000.
  N2_ = std::clamp<std::int64_t>(d_.m_plotPointCount2, 0, a_.len - N_);
  NS_ = std::clamp<std::int64_t>(pl.firstStepCount, 0, a_.len);
  tech_ = pl.technique;
  chan_ = pl.channel;
  dens_ = pl.density;
  area_ = pl.area;
  si_ = p_.m_si;
}

void PlotPreparer::Run() {
  auto& pl = d_.m_plotted;
  // Plotted copies (the file preparation finds them written by its loader).
  if (!file_) {
    // This has to come before Init, which takes the technique, channel, density, area and first
    // step count from m_plotted.
    d_.TakePlotChoices();
    d_.m_plotPointCount = d_.m_pointCount;
    d_.m_plotPointCount2 = d_.m_pointCount2;
    d_.m_plotPointCount3 = d_.m_pointCount3;
  }
  Init();
  // Writes the clamped count back, so methods that use m_plotPointCount and those that use N_
  // agree. Spectrum and the polarisation window shorten it again later while N_ keeps its value.
  d_.m_plotPointCount = static_cast<std::int32_t>(N_);
  // The default range. The technique methods below only need to touch it when they show something
  // other than block 0.
  Visible(0, N_);

  const int kind = pl.plotKind;
  // True when block 1 carries a second signal of N_ points: a second channel, a voltage record or
  // the QCM signal.
  const bool second = p_.m_secondChannel || HasVoltageChannel(p_) || p_.m_qcmOn;
  const bool timeAxis = !file_ && (tech_ == kTechCv || tech_ == kTechLsv) && g_cvTimeDisplay;
  // The data copied for plotting: block 0, and block 1 of two-signal data.
  if (!file_) {
    // Later rules depend on this copy: a kind with no case of its own simply shows it, and rules
    // that change only y keep the x placed here.
    CopyBlock(0);
    const PlotPrep prep = Traits(tech_).plotPrep;
    if ((second && prep != PlotPrep::kQcm) || prep == PlotPrep::kSecondHalf) CopyBlock(1);
  }
  // Replaces the copied potentials, so it must follow CopyBlock. With m_si = 0.001 and a rate of
  // 0.1, dt is 0.01 and the points lie at 0.01, 0.02 and so on; the first is one interval after
  // zero, not at zero.
  if (timeAxis && p_.m_scanRate != 0.0f) {
    const float dt = p_.m_si / p_.m_scanRate;
    for (std::int64_t i = 0; i < N_; ++i) a_.px[i] = dt * static_cast<float>(i + 1);
    if (second && Has(2 * N_))
      for (std::int64_t i = 0; i < N_; ++i) a_.px[N_ + i] = dt * static_cast<float>(i + 1);
  }
  // A Fourier spectrum is shown as it stands.
  if (p_.m_procFourierSpectra) return;

  // There is no default: a value without a case leaves the data and the range as set above. The
  // kind passed on was read before the switch, so a method that changes m_plotted.plotKind does
  // not alter what is computed here.
  switch (Traits(tech_).plotPrep) {
    case PlotPrep::kChannels: Channels(); break;
    case PlotPrep::kSweep: Sweep(); break;
    case PlotPrep::kTafel: Tafel(kind); break;
    case PlotPrep::kCottrell: Ca(kind); break;
    case PlotPrep::kAnson: Cc(kind); break;
    case PlotPrep::kSquareWave: Swv(kind); break;
    case PlotPrep::kCurrentTime: It(kind); break;
    case PlotPrep::kElectrolysis: Be(kind); break;
    case PlotPrep::kChronopotentiometry: Cp(kind); break;
    case PlotPrep::kPotentialSlope: DerivativeKinds(kind); break;
    case PlotPrep::kCurrentRamp: Cpcr(kind); break;
    case PlotPrep::kPulseAmperometry: Dpa(kind); break;
    case PlotPrep::kTriplePulse: Tpa(); break;
    case PlotPrep::kDoublePulse: Ddpa(kind); break;
    case PlotPrep::kProbeCurve: Probe(kind); break;
    case PlotPrep::kOpenCircuit: Ocpt(kind); break;
    case PlotPrep::kSweepStep: Ssf(kind); break;
    case PlotPrep::kQcm: Qcm(kind); break;
    case PlotPrep::kSpecialSteps: Sstep(kind); break;
    case PlotPrep::kSecondRun: SecondRun(kind); break;
    case PlotPrep::kSecondHalf: SecondHalf(kind); break;
    case PlotPrep::kChargeDischarge: Ichrg(kind); break;
    case PlotPrep::kAcVoltammetry: Ac(kind); break;
    case PlotPrep::kImpedance: Imp(kind); break;
    case PlotPrep::kImpedanceVs: ImpScalar(kind, tech_); break;
    case PlotPrep::kNoise: Ecn(kind); break;
    case PlotPrep::kFourierAc: Ftacv(kind); break;
  }
}

// Two-signal data: the channel choice; the current density over what is shown.
void PlotPreparer::Channels() {
  if (p_.m_secondChannel) ChannelRanges();
  // After the range is chosen, so that with both channels shown both blocks are divided, and with
  // one shown only that one.
  DensityVisible();
}

void PlotPreparer::Be(int kind) {
  if (!Has(2 * N_)) return;
  // The current lies in block 1 and is written over block 0, which keeps its x. Kinds other than
  // the two currents leave block 0 as copied. Zero current is drawn at -12 on the log scale, and
  // the sign is dropped before the logarithm.
  for (std::int64_t i = 0; i < N_; ++i) {
    const float c = a_.ry[N_ + i];
    if (kind == kElectrolysisCurrent) a_.py[i] = c;
    else if (kind == kElectrolysisLogCurrent) a_.py[i] = c == 0.0f ? -12.0f : std::log10(std::fabs(c));
  }
}

void PlotPreparer::Cpcr(int kind) {
  DerivativeKinds(kind);
  if (kind != kCurrentRampPotential && kind != kCurrentRampPower) return;
  for (std::int64_t i = d_.m_plotRangeStart; i < d_.m_plotRangeEnd; ++i) {
    // The current at a point is not read from an array but rebuilt from the ramp: with a rate of
    // 0.5, a start of 1 and x = 4 it is 3. A potential of 2 then gives a power of 6, or 3 at x =
    // 1.5 when the area is 2.
    const float ic = p_.m_scanRate * a_.rx[i] + p_.m_current;
    if (kind == kCurrentRampPotential) {
      a_.px[i] = dens_ && area_ != 0.0f ? ic / area_ : ic;
    } else {
      float pw = std::fabs(a_.py[i] * ic), x = std::fabs(ic);
      if (dens_ && area_ != 0.0f) pw /= area_, x /= area_;
      a_.px[i] = x;
      a_.py[i] = pw;
    }
  }
}

void PlotPreparer::Dpa(int kind) {
  if (!d_.m_dpaLayout) return;
  if (p_.m_secondChannel) {
    ChannelRanges();
  } else if (Has(2 * N_)) {
    // Block 0 holds the forward and block 1 the reverse values. Both are read from the source, so
    // replacing block 0 with the difference cannot disturb a later point.
    for (std::int64_t i = 0; i < N_; ++i) {
      if (kind == kDpaDifference) a_.py[i] = a_.ry[i] - a_.ry[N_ + i];
      else if (kind == kDpaReverse) a_.py[i] = a_.ry[N_ + i];
    }
    if (kind == kDpaForwardReverse) {
      // Run copies block 1 only for data with a second signal, so it is brought over here before
      // the range is widened.
      CopyBlock(1);
      Visible(0, 2 * N_);
    }
  }
  // The division comes last, so it acts on the difference or on both curves as shown, once per
  // point.
  DensityVisible();
}

void PlotPreparer::Tpa() {
  if (!p_.m_secondChannel) return;
  ChannelRanges();
  DensityVisible();
}

// Blocks 0-3: forward and reverse currents of the first and the second pulse pair.
void PlotPreparer::Ddpa(int kind) {
  if (!d_.m_ddpaLayout) {
    ChannelRanges();
  } else if (Has(4 * N_)) {
    const std::int64_t n = N_;
    // Moves x along with y. The kinds for the second pair use it to bring blocks 2 and 3 down to 0
    // and 1, where the visible range starts.
    auto blk = [&](int to, int from) {
      for (std::int64_t i = 0; i < n; ++i)
        a_.py[to * n + i] = a_.ry[from * n + i], a_.px[to * n + i] = a_.rx[from * n + i];
    };
    // pair 0 subtracts block 1 from block 0, pair 1 subtracts block 3 from block 2. Since the
    // operands are raw values, writing the second difference into block 1 is harmless.
    auto difference = [&](int into, int pair) {
      for (std::int64_t i = 0; i < n; ++i)
        a_.py[into * n + i] = a_.ry[2 * pair * n + i] - a_.ry[(2 * pair + 1) * n + i];
    };
    auto block = [&](int from) {
      for (std::int64_t i = 0; i < n; ++i) a_.py[i] = a_.ry[from * n + i];
    };
    switch (kind) {
      case kDdpaDifference1: difference(0, 0); break;
      case kDdpaDifference2: difference(0, 1); break;
      case kDdpaDifference12:
        difference(0, 0);
        difference(1, 1);
        // The second difference takes the x of block 0, so both curves share one axis.
        for (std::int64_t i = 0; i < n; ++i) a_.px[n + i] = a_.rx[i];
        Visible(0, 2 * n);
        break;
      // Forward 1 is block 0, which is already in the plot arrays.
      case kDdpaForward1: break;
      case kDdpaReverse1: block(1); break;
      case kDdpaForwardReverse1:
        blk(1, 1);
        Visible(0, 2 * n);
        break;
      case kDdpaForward2: block(2); break;
      case kDdpaReverse2: block(3); break;
      case kDdpaForwardReverse2:
        blk(0, 2);
        blk(1, 3);
        Visible(0, 2 * n);
        break;
      case kDdpaForwardReverse12:
        blk(1, 1);
        blk(2, 2);
        blk(3, 3);
        Visible(0, 4 * n);
        break;
      default: break;
    }
  }
  DensityVisible();
}

void PlotPreparer::Probe(int kind) {
  const int mode = p_.m_secmMode;
  // In this mode the points hold impedance parts at a fixed frequency, so the scalar impedance
  // rules take over, including range and density.
  if (tech_ == kTechPsc && mode == kProbeScanImpedance) {
    ImpScalar(kind, tech_);
    return;
  }
  if (tech_ == kTechPsc && mode == kProbeScanHeightCurrent) {
    if (kind == kProbeCurrent) Visible(N_, 2 * N_);
    return;
  }
  if (!p_.m_secondChannel) {
    // For these data the kind decides between current and charge. Charge integrates the raw
    // current, so the density division is applied to the current plot alone.
    if (tech_ == kTechPac || file_) {
      if (kind == kCurrentPlot) DensityVisible();
      else if (kind == kChargePlot) Charge(si_);
    } else {
      DensityVisible();
    }
  } else {
    ChannelRanges();
    DensityVisible();
  }
  // Keeps the start chosen above and moves the end so that block 1 is shown as well.
  if (p_.m_sourceFit) Visible(d_.m_plotRangeStart, 2 * N_);
}

void PlotPreparer::Ocpt(int kind) {
  DerivativeKinds(kind);
  if (p_.m_qcmOn && Has(2 * N_)) {
    if (kind == kOcpFreq || kind == kOcpMass) {
      if (kind == kOcpMass) Mass();
      Visible(N_, 2 * N_);
    } else if (kind == kOcpPotentialFreq || kind == kOcpPotentialMass) {
      if (kind == kOcpPotentialMass) Mass();
      Paired();
    }
  }
  if (kind == kOcpResistance) {
    for (std::int64_t i = 0; i < N_; ++i) a_.py[i] = Res(i);
  } else if (kind == kOcpFreqResistance && Has(2 * N_)) {
    // Block 0 takes the second signal and block 1 the resistance. The order is free of conflict
    // because the signal is read from the source, not from the block being overwritten.
    for (std::int64_t i = 0; i < N_; ++i) a_.py[i] = a_.ry[N_ + i], a_.py[N_ + i] = Res(i);
    Paired();
  }
}

void PlotPreparer::Qcm(int kind) {
  // Here the signal to be scaled is block 0 itself, unlike Mass, which scales block 1.
  if (kind == kQcmMass) {
    for (std::int64_t i = 0; i < N_; ++i) a_.py[i] = a_.ry[i] * qm_;
  } else if (kind == kQcmResistance) {
    for (std::int64_t i = 0; i < N_; ++i) a_.py[i] = Res(i);
  } else if (kind == kQcmFreqResistance && Has(2 * N_)) {
    // Run leaves block 1 out for this technique, so its x is filled here from block 0.
    for (std::int64_t i = 0; i < N_; ++i) a_.px[N_ + i] = a_.px[i], a_.py[N_ + i] = Res(i);
    Paired();
  }
}

// One block of points per step with a time: the steps 2, 4 and 6 that ran.
void PlotPreparer::Sstep(int kind) {
  // The blocks follow one another without gaps, so their number is the number of steps with a
  // time. With times only at indexes 1 and 5 the count is 2, and the second current is the block
  // from N_ to 2 * N_.
  int count = 0;
  for (int k : {1, 3, 5})
    if (p_.m_stepTime[k] > 0.0f) ++count;
  // A step that was not run gives an empty range, not the points of another block.
  if (kind == kSstepCurrent2) count >= 2 ? Visible(N_, 2 * N_) : Visible(0, 0);
  else if (kind == kSstepCurrent3) count >= 3 ? Visible(2 * N_, 3 * N_) : Visible(0, 0);
  else if (kind == kSstepAllCurrents) Visible(0, count * N_);
  if (!Has(d_.m_plotRangeEnd)) Visible(0, 0);
  DensityVisible();
}

void PlotPreparer::SecondRun(int kind) {
  if (kind == kSisecmSecondRun && Has(N_ + N2_)) {
    // The second run has its own length N2_ and follows directly after the N_ points of the first.
    // It is not part of a block copied by Run, so it is copied here.
    for (std::int64_t i = N_; i < N_ + N2_; ++i) a_.px[i] = a_.rx[i], a_.py[i] = a_.ry[i];
    Visible(N_, N_ + N2_);
  }
}

void PlotPreparer::SecondHalf(int kind) {
  // Run has already copied block 1 for this preparation, so moving the range is enough. The count
  // used is the clamped one that Run stored.
  if (kind == kLvdtVoltage /* kZProbeDistance */)
    Visible(d_.m_plotPointCount, 2 * static_cast<std::int64_t>(d_.m_plotPointCount));
}

void PlotPreparer::Sweep() {
  if (file_ && d_.ScanReversed()) return;
  // SegmentRange runs after this. Its plain current and power branches start again from the raw y,
  // so the density divided here is not applied a second time there.
  Density(0, N_);
  if (p_.m_secondChannel) Density(N_, 2 * N_);
  SegmentRange(d_.m_plotted.segFrom, d_.m_plotted.segTo);
  // For present data SegmentRange only records the segment indexes, and the range is taken from
  // them here. For a file it has set the range itself.
  if (!file_) Visible(d_.m_segIndexStart, d_.m_segIndexEnd);
}

void PlotPreparer::Tafel(int kind) {
  Density(0, N_);
  SegmentRange(d_.m_plotted.segFrom, d_.m_plotted.segTo);
  if (!file_) Visible(d_.m_segIndexStart, d_.m_segIndexEnd);
  // Follows the density division, so the logarithm is that of the density when one is shown. All
  // N_ points are converted, not just the chosen segments.
  if (kind == kTafelLogCurrent || kind == kTafelPotential) {
    for (std::int64_t i = 0; i < N_; ++i) {
      const float v = std::fabs(a_.py[i]);
      // A zero current is drawn at -15. The magnitude is taken first because the sign changes
      // along the curve.
      a_.py[i] = SafeLog10(v, 1e-15f);
      // The swap must come after the logarithm: the log current becomes x and the potential y.
      if (kind == kTafelPotential) std::swap(a_.px[i], a_.py[i]);
    }
  }
}

void PlotPreparer::Ca(int kind) {
  Density(0, N_);
  if (p_.m_secondChannel) Density(N_, 2 * N_);
  // Both limits separate one step from two; m_segments is a float, so it is compared with a margin
  // instead of for equality.
  const float stepLimit = file_ ? 1.001f : 1.1f;
  switch (kind) {
    case kStepCurrent:
      Visible(0, N_);
      if (p_.m_secondChannel) ChannelRanges();
      break;
    case kStepCurrentInvSqrtTime: {
      const std::int64_t e1 = std::min(N_, NS_);
      for (std::int64_t i = 0; i < e1; ++i) a_.px[i] = 1.0f / std::sqrt(a_.rx[i]);
      Visible(0, e1);
      if (p_.m_segments > stepLimit && NS_ > 0) {
        // The second step is taken to be as long as the first, cut at the end of the data: with
        // NS_ = 500, 1000 points give an end of 1000, and 800 points give 800.
        const std::int64_t e2 = 2 * NS_ <= N_ ? 2 * NS_ : N_;
        const float tm = a_.rx[NS_ - 1];
        // The second step is plotted against 1/sqrt(t - tm) - 1/sqrt(t), where tm is the time of
        // the last point of the first step. With tm = 1 and t = 1.25 this is 2 - 0.894 = 1.106.
        // Starting at NS_ keeps t past tm, so the first root is not taken of zero as long as time
        // increases.
        for (std::int64_t i = NS_; i < e2; ++i) a_.px[i] = 1.0f / std::sqrt(a_.rx[i] - tm) - 1.0f / std::sqrt(a_.rx[i]);
        Visible(0, e2);
      }
      break;
    }
    case kStepVoltage /* kStepFreq */:
      CopyBlock(1);
      Visible(N_, 2 * N_);
      break;
    case kStepCurrentVoltage /* kStepMass */:
      // One kind value serves two layouts. With a voltage record both curves are shown together;
      // with the QCM signal the mass is shown alone from block 1.
      if (HasVoltageChannel(p_)) d_.m_plotMode = CEcDoc::kPlotTwoCurve;
      else if (p_.m_qcmOn) Mass(), Visible(N_, 2 * N_);
      break;
    case kStepCurrentFreq:
    case kStepCurrentMass:
      // Both kinds pair the current with block 1; the mass kind only rescales that block first.
      if (kind == kStepCurrentMass) Mass();
      Paired();
      break;
    case kStepResistance:
      for (std::int64_t i = 0; i < N_; ++i) a_.py[i] = Res(i);
      break;
    case kStepFreqResistance:
      if (!Has(2 * N_)) break;
      for (std::int64_t i = 0; i < N_; ++i) a_.py[i] = a_.ry[N_ + i], a_.py[N_ + i] = Res(i);
      Paired();
      break;
    default: break;
  }
}

void PlotPreparer::Cc(int kind) {
  Density(0, N_);
  if (kind == kChargeTime) {
    Visible(0, N_);
  } else if (kind == kChargeSqrtTime) {
    const std::int64_t e1 = std::min(N_, NS_);
    for (std::int64_t i = 0; i < e1; ++i) a_.px[i] = std::sqrt(a_.rx[i]);
    Visible(0, e1);
    if (p_.m_segments > (file_ ? 1.001f : 1.1f) && NS_ > 0) {
      const std::int64_t e2 = 2 * NS_ <= N_ ? 2 * NS_ : N_;
      const float tau = a_.rx[NS_ - 1];
      // The plotted charges were divided by the area above while this one is raw, so it needs the
      // same divisor before the two are subtracted.
      const float q0 = a_.ry[NS_ - 1] / (dens_ && area_ != 0.0f ? area_ : 1.0f);
      for (std::int64_t i = NS_; i < e2; ++i) {
        // x for the second step is sqrt(t - tau) + sqrt(tau) - sqrt(t). With tau = 1 and t = 1.25
        // it is 0.5 + 1 - 1.118 = 0.382. The charge is counted from the last point of the first
        // step.
        a_.px[i] = std::sqrt(a_.rx[i] - tau) + std::sqrt(tau) - std::sqrt(a_.rx[i]);
        a_.py[i] = a_.py[i] - q0;
      }
      Visible(0, e2);
    }
  }
}

void PlotPreparer::Swv(int kind) {
  const std::int64_t n = N_;
  if (p_.m_secondChannel) {
    // With a second channel the data are four blocks long, and the fourth belongs to that channel.
    // It is brought down to block 0 or 1 for plotting.
    if (!Has(4 * n)) return;
    if (chan_ == kChannel2) {
      for (std::int64_t i = 0; i < n; ++i) a_.py[i] = a_.ry[3 * n + i];
    } else if (chan_ == kChannelsBoth) {
      for (std::int64_t i = 0; i < n; ++i) a_.py[i] = a_.ry[i], a_.py[n + i] = a_.ry[3 * n + i], a_.px[n + i] = a_.rx[i];
      Visible(0, 2 * n);
    }
    DensityVisible();
    return;
  }
  if (!Has(3 * n)) return;
  for (std::int64_t i = 0; i < n; ++i) {
    // Block 1 is the forward current and block 2 the reverse. The reverse is read from its end,
    // and xr runs backwards with it, so each value keeps its own potential. With n = 100, i = 0
    // takes y from index 299 and x from index 99.
    const float fwd = a_.ry[n + i], rev = a_.ry[3 * n - 1 - i];
    const float xr = a_.rx[n - 1 - i];
    switch (kind) {
      // The sum needs the two currents of the same potential, hence the reverse block is read in
      // forward order here.
      case kSwvSum: a_.py[i] = fwd + a_.ry[2 * n + i]; break;
      case kSwvForward: a_.py[i] = fwd; break;
      case kSwvReverse: a_.py[i] = rev, a_.px[i] = xr; break;
      case kSwvForwardReverse: a_.py[i] = fwd, a_.py[n + i] = rev, a_.px[n + i] = xr; break;
      case kSwvForwardReverseDifference:
      case kSwvForwardReverseSum:
        // Three curves are laid out: the difference or sum in block 0, forward in block 1 and the
        // mirrored reverse in block 2. Block 2 is not copied by Run, so x is written for it as
        // well.
        a_.py[i] = kind == kSwvForwardReverseDifference ? a_.ry[i] : fwd + a_.ry[2 * n + i];
        a_.py[n + i] = fwd, a_.px[n + i] = a_.rx[i];
        a_.py[2 * n + i] = rev, a_.px[2 * n + i] = xr;
        break;
      default: break;
    }
  }
  if (kind == kSwvForwardReverse) Visible(0, 2 * n);
  if (kind == kSwvForwardReverseDifference || kind == kSwvForwardReverseSum) Visible(0, 3 * n);
  // Runs after the ranges above, so that all curves shown are divided, and each just once.
  DensityVisible();
}

void PlotPreparer::It(int kind) {
  // With a voltage record the kind selects current, voltage or both, and the method returns before
  // the QCM and density rules.
  if (HasVoltageChannel(p_)) {
    if (kind == kVoltagePlot) CopyBlock(1), Visible(N_, 2 * N_);
    else if (kind == kCurrentVoltagePlot) CopyBlock(1), Visible(0, N_), d_.m_plotMode = CEcDoc::kPlotTwoCurve;
    return;
  }
  if (p_.m_qcmOn) {
    const std::int64_t pn = d_.m_plotPointCount;
    switch (kind) {
      case kChargePlot: Charge(si_); break;
      // Run has already copied block 1 for QCM data, so the frequency only needs the range moved.
      case kFreqPlot: Visible(N_, 2 * N_); break;
      case kMassPlot:
        Mass();
        Visible(N_, 2 * N_);
        break;
      case kCurrentFreqPlot:
        Visible(0, pn);
        d_.m_plotMode = CEcDoc::kPlotTwoCurve;
        break;
      case kChargeFreqPlot:
        Charge(si_);
        Visible(0, pn);
        d_.m_plotMode = CEcDoc::kPlotTwoCurve;
        break;
      case kCurrentMassPlot:
        Mass();
        Visible(0, pn);
        d_.m_plotMode = CEcDoc::kPlotTwoCurve;
        break;
      case kChargeMassPlot:
        Charge(si_);
        Mass();
        Visible(0, pn);
        d_.m_plotMode = CEcDoc::kPlotTwoCurve;
        break;
      case kResistancePlot:
        for (std::int64_t i = 0; i < N_; ++i) a_.py[i] = Res(i);
        break;
      case kFreqResistancePlot:
        if (!Has(2 * N_)) break;
        for (std::int64_t i = 0; i < N_; ++i) a_.py[i] = a_.ry[N_ + i], a_.py[N_ + i] = Res(i);
        Paired();
        break;
      default: break;
    }
    return;
  }
  if (!p_.m_secondChannel) {
    // Charge is built from the raw current and returns to the plot undivided, which is why the
    // density belongs to the current kind only.
    if (kind == kCurrentPlot) DensityVisible();
    else if (kind == kChargePlot) Charge(si_);
  } else {
    ChannelRanges();
    DensityVisible();
  }
}

void PlotPreparer::Cp(int kind) {
  DerivativeKinds(kind);
  // Both capacity kinds replace x with the charge passed so far and keep the potential as y. The
  // potential alone may have to show where the direction changes, because the second signal is not
  // present in all data.
  if (kind == kPotentialCapacity || kind == kPotentialCapacityZero) {
    const bool ch2 = p_.m_secondChannel && Has(2 * N_);
    const bool cathPos = g_cathodicPositive != 0;
    const float lo = p_.m_lowE, hi = p_.m_highE;
    int s = static_cast<int>(p_.m_initPolarity);
    // Direction state: 0 or 1, started from the initial polarity. It selects the current, its sign
    // and the potential limit that distances are measured from.
    s = s != 0 ? 1 : 0;
    float cap = 0.0f;
    const float b = N_ > 0 ? a_.ry[0] - lo : 0.0f;
    for (std::int64_t i = 0; i < N_; ++i) {
      bool turned = false;
      float c2 = ch2 ? a_.ry[N_ + i] : 0.0f;
      // With a recorded current the direction follows its sign, read according to the chosen sign
      // convention. A current of exactly zero changes nothing.
      if (ch2) {
        if (s == 0 && (cathPos ? c2 < 0 : c2 > 0)) s = 1, turned = true;
        else if (s == 1 && (cathPos ? c2 > 0 : c2 < 0)) s = 0, turned = true;
      } else if (i >= 1) {
        // Distance from the limit that belongs to the present direction: the low limit for state
        // 0, the high limit for state 1. The tests below compare this distance with its recent
        // history.
        auto dist = [&](std::int64_t j) { return s == 0 ? a_.ry[j] - lo : hi - a_.ry[j]; };
        const float c = dist(i);
        float pk[8];
        // pk[k] is the distance k points back. Near the start, where that index would not exist,
        // the first point's distance from the low limit stands in.
        for (int k = 1; k <= 7; ++k) pk[k] = i <= k ? b : dist(i - k);
        const float dd = a_.ry[i] - a_.ry[i - 1];
        float S = 0;
        for (int k = 1; k <= 7; ++k) S += pk[k];
        const bool F = s == 0 ? c < (pk[7] - pk[1]) / 4 : c < (pk[1] - pk[7]) / 4;
        // Despite its name this is true when the last step took the potential away from the limit
        // of the present direction.
        const bool towards = s == 0 ? dd > 0 : dd < 0;
        const bool A = dd < 0 && F && pk[2] > 1.5f * pk[1];
        const bool B = towards && F && c > S / 10 && pk[2] > 2 * pk[1];
        // S is the sum of seven distances, so S / 4 is 1.75 times their mean and S / 10 in the
        // test before is 0.7 times. With seven earlier distances of 0.1, this test needs more than
        // 0.175, while test B accepts 0.07 if its other conditions hold.
        const bool C = towards && c > S / 4;
        // Resets the capacity but keeps the direction, so the same current goes on being counted
        // from zero.
        if (A && kind == kPotentialCapacityZero && s == 0) {
          turned = true;  // restart only
        } else if (A || B || C) {
          s = 1 - s;
          turned = true;
        }
      }
      // The reset comes before the point's own charge is added, so a new half cycle starts with
      // one interval of charge, not with zero.
      if (kind == kPotentialCapacityZero && turned) cap = 0.0f;
      float I;
      // The plain capacity is signed, so it runs back when the direction changes. The other kind
      // adds the value without that sign and relies on the reset above.
      if (kind == kPotentialCapacity)
        I = ch2 ? (s == 0 ? -std::fabs(c2) : std::fabs(c2)) : (s == 0 ? -p_.m_current : p_.m_current2);
      else I = ch2 ? std::fabs(c2) : (s == 0 ? p_.m_current : p_.m_current2);
      // Current times seconds, divided by 3600 for hours and multiplied by 1000 for the milli
      // unit: 0.36 over 10 s adds 1.0.
      cap += (I * si_ / 3600.0f) * 1000.0f;
      a_.px[i] = cap;
    }
    return;
  }
  const bool vc = HasVoltageChannel(p_) || p_.m_secondChannel;
  switch (kind) {
    case kPotentialCurrentRecord /* kPotentialFreq */:
      // A separate record of N2_ points takes precedence over the QCM signal, whose length is N_.
      // The two therefore set different range ends.
      if (p_.m_extraDataOn && Has(N_ + N2_)) {
        for (std::int64_t i = N_; i < N_ + N2_; ++i) a_.py[i] = a_.ry[i];
        Visible(N_, N_ + N2_);
      } else if (p_.m_qcmOn) {
        Visible(N_, 2 * N_);
      }
      break;
    case kPotentialMass:
      if (p_.m_extraDataOn) Visible(N_, N_ + N2_);
      else if (p_.m_qcmOn) Mass(), Visible(N_, 2 * N_);
      break;
    case kPotentialPotentialFreq:
      if (p_.m_qcmOn) Visible(0, N_), d_.m_plotMode = CEcDoc::kPlotTwoCurve;
      break;
    case kPotentialPotentialMass:
      if (p_.m_qcmOn) Mass(), Visible(0, N_), d_.m_plotMode = CEcDoc::kPlotTwoCurve;
      break;
    // One kind value has two meanings: the second signal when there is one, otherwise the
    // resistance.
    case kPotentialSecondSignal /* kPotentialResistance */:
      if (vc) CopyBlock(1), Visible(N_, 2 * N_);
      else if (p_.m_thirdArrayStored)
        for (std::int64_t i = 0; i < N_; ++i) a_.py[i] = Res(N_ + i);
      break;
    case kPotentialAndSecondSignal /* kPotentialFreqResistance */:
      if (vc) {
        CopyBlock(0), CopyBlock(1), Visible(0, N_), d_.m_plotMode = CEcDoc::kPlotTwoCurve;
      } else if (p_.m_thirdArrayStored && Has(2 * N_)) {
        // For these data the resistance is read from the second half of its array, at N_ + i, and
        // not at i as in the other methods.
        for (std::int64_t i = 0; i < N_; ++i) a_.py[i] = a_.ry[N_ + i], a_.py[N_ + i] = Res(N_ + i);
        Visible(0, N_);
        d_.m_plotMode = CEcDoc::kPlotTwoCurve;
      }
      break;
    default: break;
  }
}

void PlotPreparer::Ac(int kind) {
  const std::int64_t n = N_;
  if (!Has(3 * n)) return;
  // Divides all three blocks at the start, so the two components used below already include the
  // density and no later division follows.
  for (std::int64_t i = 0; i < 3 * n; ++i) a_.py[i] = dens_ && area_ != 0.0f ? a_.ry[i] / area_ : a_.ry[i];
  const bool qcm = Has(4 * n);
  for (std::int64_t i = 0; i < n; ++i) {
    // Both components are read before the switch writes, because the frequency kind overwrites
    // block 1 at this same index.
    const float y1 = a_.py[n + i], y2 = a_.py[2 * n + i];
    const float m2 = y1 * y1 + y2 * y2;
    const float th = std::atan2(y2, y1);
    switch (kind) {
      case kAcAbsoluteCurrent: break;
      // Projects the current onto the chosen phase. With components 3 and 4 the magnitude is 5;
      // phase 0 gives 3 and phase 90 gives 4.
      case kAcPhaseSelective: a_.py[i] = std::sqrt(m2) * std::cos(th - d_.m_plotted.phase * kPi / 180.0f); break;
      case kAcPhase: a_.py[i] = -th * 180.0f / kPi; break;
      case kAcCapacitance: {
        const float d2 = y2 == 0.0f ? 1e-20f : y2;
        a_.py[i] = (m2 / d2) / (2.0f * 0.63662f * p_.m_amplitude * kPi * p_.m_freq);
        break;
      }
      case kAcResistance: a_.py[i] = (0.63662f * p_.m_amplitude) / (m2 / y1); break;
      case kAcQcmResistance: a_.py[i] = Res(i); break;
      case kAcCurrentQcmFreq:
        // Taken from the raw fourth block, so the frequency is not divided by the electrode area.
        if (qcm) a_.py[n + i] = a_.ry[3 * n + i];
        break;
      default:  // kAcQcmFreq, and kinds beyond the list
        if (qcm) a_.py[i] = a_.ry[3 * n + i];
        break;
    }
  }
  if (kind == kAcCurrentQcmFreq) Paired();
}

void PlotPreparer::Imp(int kind) {
  const std::int64_t n = N_;
  if (!Has(2 * n)) return;
  // For present data with a fit, blocks 2 and 3 hold a second set of real and imaginary parts.
  // They are used only if all four blocks fit.
  const bool fit = p_.m_sourceFit && !file_ && Has(4 * n);
  // Fills, in order, the squared magnitude, the magnitude, the negated phase in degrees, the real
  // and imaginary admittance, its magnitude, and the angular frequency. For 3 and -4 this gives
  // 25, 5, 53.13, 0.12, 0.16 and 0.2 before the frequency. Zero impedance gives 1e20 in both
  // admittance parts instead of a division by zero.
  auto quantities = [&](float zr, float zi, float f, float* out) {
    const float z2 = zr * zr + zi * zi;
    out[0] = z2;
    out[1] = std::sqrt(z2);
    out[2] = -std::atan2(zi, zr) * 180.0f / kPi;
    out[3] = z2 == 0.0f ? 1e20f : zr / z2;
    out[4] = z2 == 0.0f ? 1e20f : -zi / z2;
    out[5] = std::sqrt(out[3] * out[3] + out[4] * out[4]);
    out[6] = kTwoPi * f;
  };
  if (kind == kImpBode) d_.m_plotMode = CEcDoc::kPlotTwoCurve;
  for (std::int64_t i = 0; i < n; ++i) {
    const float f = a_.rx[i];
    const float lf = std::log10(f);
    for (int set = 0; set < (fit ? 2 : 1); ++set) {
      // Reading from the source matters here: the fitted curve of a one-curve kind is written to
      // block 1, where the measured imaginary part lies.
      const float zr = a_.ry[(2 * set) * n + i], zi = a_.ry[(2 * set + 1) * n + i];
      float q[7];
      quantities(zr, zi, f, q);
      const float w = q[6];
      const std::int64_t o = set == 0 ? i : n + i;    // one-curve kinds: block 0 or 1
      const std::int64_t o2 = set == 0 ? i : 2 * n + i;  // two-curve kinds: blocks 0/1 or 2/3
      switch (kind) {
        case kImpNyquist: a_.px[o] = zr, a_.py[o] = -zi; break;
        case kImpBode:
          a_.px[o2] = a_.px[o2 + n] = lf;
          // A zero magnitude is drawn at -20 instead of minus infinity.
          a_.py[o2] = std::log10(q[0] <= 0.0f ? 1e-20f : q[1]);
          a_.py[o2 + n] = q[2];
          break;
        case kImpLogZ: a_.px[o] = lf, a_.py[o] = std::log10(q[0] <= 0.0f ? 1e-20f : q[1]); break;
        case kImpPhase: a_.px[o] = lf, a_.py[o] = q[2]; break;
        case kImpLogZParts:
          a_.px[o2] = a_.px[o2 + n] = lf;
          a_.py[o2] = std::log10(zi == 0.0f ? 1e-20f : std::fabs(zi));
          a_.py[o2 + n] = std::log10(zr == 0.0f ? 1e-20f : std::fabs(zr));
          break;
        case kImpLogY: a_.px[o] = lf, a_.py[o] = q[5] == 0.0f ? -20.0f : std::log10(q[5]); break;
        case kImpAdmittance: a_.px[o] = q[3], a_.py[o] = q[4]; break;
        case kImpWarburg:
          // Both parts share the x of 1/sqrt(w) and lie in neighbouring blocks, so the range below
          // must cover two blocks, or four with a fit.
          a_.px[o2] = a_.px[o2 + n] = 1.0f / std::sqrt(w);
          a_.py[o2] = zi, a_.py[o2 + n] = zr;
          break;
        case kImpZRealWZImag: a_.px[o] = w * zi, a_.py[o] = zr; break;
        case kImpZRealZImagByW: a_.px[o] = zi / w, a_.py[o] = zr; break;
        case kImpCotPhase: a_.px[o] = std::sqrt(w), a_.py[o] = zi == 0.0f ? 1e20f : zr / zi; break;
        case kImpInverseWZ:
          a_.px[o] = zr == 0.0f ? 1e20f : 1.0f / (zr * w);
          a_.py[o] = zi == 0.0f ? 1e20f : 1.0f / (zi * w);
          break;
        case kImpYByW:
          a_.px[o] = q[0] == 0.0f ? 1e20f : q[3] / w;
          a_.py[o] = q[0] == 0.0f ? 1e20f : q[4] / w;
          break;
        default: break;
      }
    }
  }
  // These kinds use two blocks per set, the others one. The range is widened only after the loop
  // has filled the blocks.
  if (kind == kImpLogZParts || kind == kImpWarburg) Visible(0, fit ? 4 * n : 2 * n);
  else if (kind != kImp3d && fit) Visible(0, 2 * n);
}

void PlotPreparer::ImpScalar(int kind, int tech) {
  const std::int64_t n = N_;
  if (!Has(2 * n)) return;
  const bool impe = tech == kTechImpe;
  // One frequency holds for the entire curve here; it comes from the parameters, whereas Imp takes
  // it from x.
  const float w = kTwoPi * p_.m_freq;
  const float magFloor = impe ? (file_ ? 0.001f : 1e-20f) : 0.001f;
  const float compFloor = impe ? (file_ ? 1e-6f : 1e-20f) : 1e-6f;
  const float a = dens_ && area_ != 0.0f ? area_ : 1.0f;
  for (std::int64_t i = 0; i < n; ++i) {
    const float zr = a_.ry[i], zi = a_.ry[n + i];
    const float z2 = zr * zr + zi * zi, z = std::sqrt(z2);
    const float yr = z2 == 0.0f ? 1e20f : zr / z2, yi = z2 == 0.0f ? 1e20f : -zi / z2;
    const float ym = std::sqrt(yr * yr + yi * yi);
    const float cs = -1.0f / (w * (zi == 0.0f ? 1e-20f : zi));
    // Squared ratio of resistance to reactance, which converts series values to parallel ones.
    // With zr = 3, zi = -4 and w = 1: cs = 0.25, D = 0.5625, parallel resistance 1.5625 * 3 /
    // 0.5625 = 8.33 and parallel capacitance 0.25 / 1.5625 = 0.16.
    const float D = (w * zr * cs) * (w * zr * cs);
    // Starts from the plotted value, so a kind without a case writes the same value back.
    float v = a_.py[i];
    switch (kind) {
      case kIqLogZ: v = std::log10(z <= 0.0f ? magFloor : z); break;
      case kIqPhase: v = -std::atan2(zi, zr) * 180.0f / kPi; break;
      case kIqZ: v = z; break;
      case kIqZReal:
      case kIqRs: v = zr; break;
      case kIqZImag: v = zi; break;
      // For the two-part kinds the imaginary part goes to block 0 and the real part to block 1,
      // which also gets the x of block 0. The range is doubled after the loop.
      case kIqZParts: a_.py[n + i] = zr, a_.px[n + i] = a_.px[i], v = zi; break;
      case kIqLogZParts:
        a_.py[n + i] = std::log10(std::fabs(zr == 0.0f ? compFloor : zr)), a_.px[n + i] = a_.px[i];
        v = std::log10(std::fabs(zi == 0.0f ? compFloor : zi));
        break;
      case kIqLogY: v = std::log10(ym == 0.0f ? 1e-20f : ym); break;
      case kIqY: v = ym; break;
      case kIqYReal: v = yr; break;
      case kIqYImag: v = yi; break;
      case kIqYParts: a_.py[n + i] = yr, a_.px[n + i] = a_.px[i], v = yi; break;
      case kIqLogYParts:
        a_.py[n + i] = std::log10(std::fabs(yr == 0.0f ? 1e-20f : yr)), a_.px[n + i] = a_.px[i];
        v = std::log10(std::fabs(yi == 0.0f ? 1e-20f : yi));
        break;
      case kIqCs: v = cs / a; break;
      case kIqRp: v = (D + 1.0f) * zr / D; break;
      case kIqCp: v = cs / (D + 1.0f) / a; break;
      case kIqMottSchottkyCs: {
        // The area is applied before squaring, so the result scales with the square of the area.
        const float c = cs / a;
        v = 1.0f / (c * c);
        break;
      }
      case kIqMottSchottkyCp: {
        const float c = cs / (D + 1.0f) / a;
        v = 1.0f / (c * c);
        break;
      }
      default: break;
    }
    a_.py[i] = v;
  }
  if (kind == kIqZParts || kind == kIqLogZParts || kind == kIqYParts || kind == kIqLogYParts) Visible(0, 2 * n);
}

// The engine's spectrum read in Hz: bin k at k / (N x dt), dt the time between two samples. Without a
// sampling time the bins stay numbered.
static void SpectrumInHertz(CDataProc& e, std::int32_t technique, float dt) {
  // Written as a negation so that a NaN is refused along with zero and negative values. The
  // settings must be in place before FourierSpectrum is called.
  if (!(dt > 0.0f)) return;
  e.m_technique = technique;
  e.m_spectrumAxis = 1;
  e.m_sampleInterval = dt;
}

void PlotPreparer::Spectrum(CDataProc& e, std::int64_t from, std::int64_t count, bool toPlot) {
  platform::host().SetWaitCursor(true);
  // The input is read from the plot arrays, not from the source, so the caller must have the
  // wanted block in them before calling.
  for (std::int64_t i = 0; i < count; ++i) e.m_x[i] = a_.px[from + i], e.m_y[i] = a_.py[from + i];
  SpectrumInHertz(e, kTechEcn, si_);
  e.FourierSpectrum(0, static_cast<std::int32_t>(count));
  platform::host().SetWaitCursor(false);
  // Only the first half of the bins is shown: 4096 samples give 2048 points. The stored count is
  // shortened as well, while N_ keeps the length of the data.
  const std::int64_t half = count / 2;
  d_.m_plotPointCount = static_cast<std::int32_t>(half);
  Visible(0, half);
  for (std::int64_t i = 0; i < half && i + 1 < e.Capacity(); ++i) {
    // The bin at zero frequency has no logarithm. It is moved to half of the next bin, so with a
    // next bin of 0.5 it is drawn at 0.25.
    if (e.m_x[i] == 0.0f) e.m_x[i] = e.m_x[i + 1] / 2.0f;
    if (toPlot) a_.px[i] = std::log10(e.m_x[i]), a_.py[i] = e.m_y[i];
  }
}

void PlotPreparer::Ecn(int kind) {
  const int mode = p_.m_ecnMode;
  const std::int64_t pn = N_;
  if (file_ && mode <= 1) {
    d_.m_plotted.plotKind = mode;
    return;
  }
  auto spectrumOf = [&](std::int64_t from, bool minusPrev) {
    if (pn < 2 || !Has(from + pn)) return;
    CDataProc e(static_cast<std::int32_t>(pn));
    if (!e.Ok()) return;
    if (!minusPrev) {
      Spectrum(e, from, pn, true);
      return;
    }
    // The spectrum of block 0 is written to the plot arrays first, then the one of block 1 is
    // computed in a second engine and block 0's is subtracted from it. Only y is taken from the
    // second engine; x is the one written by the first.
    Spectrum(e, 0, pn, true);
    CDataProc e2(static_cast<std::int32_t>(pn));
    if (!e2.Ok()) return;
    for (std::int64_t i = 0; i < pn; ++i) e2.m_x[i] = a_.rx[N_ + i], e2.m_y[i] = a_.ry[N_ + i];
    e2.FourierSpectrum(0, static_cast<std::int32_t>(pn));
    for (std::int64_t i = 0; i < pn / 2; ++i) a_.py[i] = e2.m_y[i] - a_.py[i];
  };
  if (mode == kNoiseCurrent || mode == kNoisePotential) {
    if (kind == kNoiseSpectrum) spectrumOf(0, false);
  } else if (mode == kNoiseCurrentPotential) {
    switch (kind) {
      case kNoiseBothPotential: Visible(pn, 2 * pn); break;
      case kNoiseBothCurrentVoltage:
        Visible(0, pn);
        d_.m_plotMode = CEcDoc::kPlotTwoCurve;
        break;
      case kNoiseBothCurrentSpectrum:
        if (!file_) spectrumOf(0, false);
        break;
      case kNoiseBothPotentialSpectrum:
        if (!file_ && Has(2 * pn)) {
          // Spectrum takes its samples from the plot arrays, so block 1 is placed there from the
          // source before the call.
          for (std::int64_t i = 0; i < pn; ++i) a_.px[N_ + i] = a_.rx[N_ + i], a_.py[N_ + i] = a_.ry[N_ + i];
          spectrumOf(N_, false);
        }
        break;
      case kNoiseBothImpedanceSpectrum:
        if (!file_ && Has(2 * pn)) spectrumOf(0, true);
        break;
      default: break;
    }
  }
}

void PlotPreparer::Ftacv(int kind) {
  const std::int64_t P = static_cast<std::int64_t>(p_.m_runTime);            // points per sine
  const std::int64_t M = static_cast<std::int64_t>(p_.m_tolerance);    // total data points
  Visible(0, N_);
  if (kind == kFtacvOriginal) return;
  // Values the per-period rules need: at least one point per period and a record within the data.
  if (P < 1 || M < P || M > N_) return;
  CDataProc e(static_cast<std::int32_t>(std::max<std::int64_t>(N_, 2)));
  if (!e.Ok()) return;
  // The signal the rules read: raw y, with the baseline removed from this copy for the harmonics
  // and the spectrum.
  for (std::int64_t i = 0; i < N_; ++i) e.m_y[i] = a_.ry[i];
  if (kind > kFtacvDcv) {
    double sa = 0, sb = 0;
    // a is the mean over the first period and b the mean over the last one, so the sine itself
    // averages out. The line from a towards b is then subtracted: with a = 2, b = 6 and M = 1000,
    // the point at 500 loses 4.
    for (std::int64_t i = 0; i < P; ++i) sa += a_.ry[i], sb += a_.ry[M - P + i];
    const float a = static_cast<float>(sa / P), b = static_cast<float>(sb / P);
    for (std::int64_t i = 0; i < M; ++i) e.m_y[i] = a_.ry[i] - a - static_cast<float>(i) * (b - a) / static_cast<float>(M);
  }
  const bool twoSeg = p_.m_segments == 2.0f;
  // With two segments the halves are told apart by sign in reduce, so the choice of half is
  // applied only to other records. The reducing kinds set their own range later and replace this
  // one.
  if (!twoSeg) {
    if (d_.m_graphType2 == kFtacvFirstHalf) Visible(0, M / 2);
    else if (d_.m_graphType2 == kFtacvSecondHalf) Visible(N_ / 2, N_);
  }
  const float pps = p_.m_runTime;
  // Turns each full period of L samples into one point: x is averaged, y is the mean absolute
  // deviation from the period's mean. Samples 1, 3, 1, 3 give a mean of 2 and a value of 1. An
  // incomplete last period is dropped by the integer division.
  auto reduce = [&](const float* s, std::int64_t L, bool divideByParam) {
    // A harmonic window of P / h becomes zero when the period has fewer points than the harmonic's
    // number.
    if (L < 1) return;
    const std::int64_t periods = N_ / L;
    Visible(0, periods);
    const std::int64_t halfEnd = periods / 2;
    for (std::int64_t k = 0; k < periods; ++k) {
      double sx = 0, sy = 0;
      for (std::int64_t j = 0; j < L; ++j) sx += a_.rx[k * L + j], sy += s[k * L + j];
      const float mean = static_cast<float>(sy / L);
      double dev = 0;
      for (std::int64_t j = 0; j < L; ++j) dev += std::fabs(s[k * L + j] - mean);
      a_.px[k] = static_cast<float>(sx) / (divideByParam ? pps : static_cast<float>(L));
      float v = static_cast<float>(dev / L);
      // The second half of a two-segment record is mirrored below the axis, so the two sweeps do
      // not lie on each other.
      if (twoSeg && k > halfEnd) v = -v;
      a_.py[k] = v;
    }
  };
  if (kind == kFtacvAcv) {
    reduce(a_.ry, P, true);
  } else if (kind == kFtacvDcv) {
    // Here y is the plain average over a period, which cancels the sine and leaves the slow part.
    const std::int64_t periods = N_ / P;
    Visible(0, periods);
    for (std::int64_t k = 0; k < periods; ++k) {
      double sx = 0, sy = 0;
      for (std::int64_t j = 0; j < P; ++j) sx += a_.rx[k * P + j], sy += a_.ry[k * P + j];
      a_.px[k] = static_cast<float>(sx) / pps;
      a_.py[k] = static_cast<float>(sy) / pps;
    }
  } else if (kind >= kFtacvFirstHarmonic && kind <= kFtacvSixthHarmonicAcv) {
    // Integer division maps the odd kind and the even one after it to the same number: kinds 3 and
    // 4 both give 1.
    const int h = (kind - 1) / 2;  // the harmonic; its curve at odd kinds, its ACV at even ones
    // M / P is the number of periods in the record, so the harmonic sits at h times that bin. With
    // M = 4096 and P = 64 the third harmonic is at 192.
    e.FftBandPass(static_cast<std::int32_t>(M), static_cast<std::int32_t>(h * (M / P)));
    if (kind % 2 == 1) {
      for (std::int64_t i = 0; i < M; ++i) a_.py[i] = e.m_y[i];
    } else {
      // Reduced over one period of the harmonic instead of the sine: with P = 64 and h = 3 the
      // window is 21 samples. The mean of x is divided by that window length.
      reduce(e.m_y, P / h, false);
    }
  } else if (kind == kFtacvSpectrum) {
    // The spectrum of the corrected signal the engine holds (the trend it shows no longer).
    const float fs = p_.m_freq * pps;
    for (std::int64_t i = 0; i < N_; ++i) e.m_x[i] = fs != 0.0f ? static_cast<float>(i) / fs : 0.0f;
    SpectrumInHertz(e, kTechFtacv, fs > 0.0f ? 1.0f / fs : 0.0f);
    platform::host().SetWaitCursor(true);
    e.FourierSpectrum(0, static_cast<std::int32_t>(N_));
    platform::host().SetWaitCursor(false);
    d_.m_plotPointCount = static_cast<std::int32_t>(N_);
    Visible(0, N_);
    for (std::int64_t i = 0; i < N_; ++i) a_.px[i] = e.m_x[i], a_.py[i] = e.m_y[i];
    // In this setting the engine's y holds two further blocks behind the spectrum. They are copied
    // only if both the plot arrays and the engine have room for three blocks.
    if (d_.m_params.m_ftPart == 0 && N_ <= CDataProc::kSpectrumPartsMax && Has(3 * N_) && e.Capacity() >= 3 * N_)
      for (std::int64_t i = N_; i < 3 * N_; ++i) a_.py[i] = e.m_y[i];
  }
}

void PlotPreparer::Ssf(int kind) {
  Density(0, N_);
  // segmentRows holds running end indexes, so a segment starts where the one before it ended. With
  // ends 100 and 150, segment 1 is 100..150. Both ends are clamped, and an end not past its start
  // means an empty segment.
  const std::int32_t* end = p_.segmentRows;
  auto segStart = [&](int j) -> std::int64_t { return j == 0 ? 0 : std::clamp<std::int64_t>(end[j - 1], 0, a_.len); };
  auto segEnd = [&](int j) -> std::int64_t { return std::clamp<std::int64_t>(end[j], 0, a_.len); };
  // Joins the segments on one time axis. Even segments are sweeps, whose potential is turned into
  // time by its distance from the start potential divided by the rate; odd ones already hold
  // times. With a start of 0 and a rate of 0.1, a potential of 0.5 becomes 5, and a step point at
  // 0.2 after it becomes 5.2.
  auto continuous = [&](bool writeBoth) {
    float offset = 0.0f;
    std::int64_t c = 0;
    for (int j = 0; j < 12; ++j) {
      const std::int64_t a = segStart(j), b = segEnd(j);
      if (b <= a) continue;
      for (std::int64_t i = a; i < b; ++i, ++c) {
        float x = (j % 2 == 0) ? std::fabs(a_.rx[i] - p_.m_stepE2[j / 2]) / p_.m_stepRate[j / 2] + offset
                               : a_.rx[i] + offset;
        if (writeBoth) {
          if (c < a_.len) a_.px[c] = x;
          // The second channel shares the time axis, so the same x is written one block further
          // on.
          if (N_ + c < a_.len) a_.px[N_ + c] = x;
        } else {
          a_.px[c] = x, a_.py[c] = a_.ry[i];
        }
      }
      // The last x written becomes the origin of the next segment, which is why the segments must
      // be walked in order.
      if (c > 0) offset = a_.px[c - 1];
    }
    return c;
  };
  if (!p_.m_secondChannel) {
    if (kind >= 0 && kind <= kSsfLastSegment) {
      Visible(segStart(kind), segEnd(kind));
    } else if (kind == kSsfAllSweepSegments || kind == kSsfAllStepSegments) {
      std::int64_t c = 0;
      float offset = 0.0f;
      // Begins at 0 for sweeps and 1 for steps. This relies on the step kind's value following
      // directly after the sweep kind's.
      for (int j = kind - kSsfAllSweepSegments; j < 12; j += 2) {
        const std::int64_t a = segStart(j), b = segEnd(j);
        for (std::int64_t i = a; i < b; ++i, ++c) {
          // The chosen segments are packed together from index 0. Sweeps keep their potentials,
          // while steps get the end time of the previous step added so that they follow each
          // other.
          a_.px[c] = a_.rx[i] + (kind == kSsfAllStepSegments ? offset : 0.0f);
          // Starts again from the raw value, because index c may already hold a value divided by
          // Density at the top.
          a_.py[c] = dens_ && area_ != 0.0f ? a_.ry[i] / area_ : a_.ry[i];
        }
        if (kind == kSsfAllStepSegments && c > 0 && b > a) offset = a_.px[c - 1];
      }
      Visible(0, c);
    } else if (kind == kSsfAllSegments) {
      Visible(0, continuous(false));
    }
  } else {
    if (!file_) continuous(true);
    if (chan_ == kChannel1) Visible(0, N_);
    else if (chan_ == kChannel2) Visible(N_, 2 * N_);
    else if (chan_ == kChannelsBoth) Visible(0, 2 * N_);
  }
  // Works on the range chosen above and shifts it by one block. The x values are copied over
  // first, since the second signal is drawn against the same axis.
  if (d_.m_graphType2 == kSsfVoltage && Has(static_cast<std::int64_t>(d_.m_plotRangeEnd) + N_)) {
    for (std::int64_t i = d_.m_plotRangeStart; i < d_.m_plotRangeEnd; ++i) a_.px[N_ + i] = a_.px[i];
    Visible(d_.m_plotRangeStart + N_, d_.m_plotRangeEnd + N_);
  }
}

void PlotPreparer::Ichrg(int kind) {
  // Does nothing unless one of the two derivative kinds is chosen.
  DerivativeKinds(kind);
  if (kind == kPotentialCurrentRecord && Has(N_ + N2_)) {
    for (std::int64_t i = N_; i < N_ + N2_; ++i) a_.py[i] = a_.ry[i];
    Visible(N_, N_ + N2_);
  }
  // Capacity kinds 3 and 4 need a per-point step code that nothing records: they leave the data as copied.
}

void PlotPreparer::SegmentRange(std::int32_t first, std::int32_t last) {
  const int tech = tech_;
  const float qm = qm_;
  float si = std::fabs(p_.m_si);
  if (first < 1) first = 1;
  if (last < first) last = first;
  std::int64_t start = 0, end = 0;
  if (si > 0.0f) {
    // d is the number of points from the initial potential to the first turning limit, low or high
    // depending on the polarity; W is the number across the full window. With 0 as start, limits
    // of -0.5 and 0.5, a step of 0.001 and polarity 0, d is 500 and W is 1000.
    const float d = p_.m_initPolarity == 0.0f ? (p_.m_initE - p_.m_lowE) / si : (p_.m_highE - p_.m_initE) / si;
    const float W = (p_.m_highE - p_.m_lowE) / si;
    // Converting a float outside the integer's range is undefined, so the value is bounded first.
    // NaN and infinity become 0.
    auto T = [](float v) -> std::int64_t { return std::isfinite(v) ? static_cast<std::int64_t>(std::clamp(v, -4e9f, 4e9f)) : 0; };
    // The first segment has d points and each later one W. In the example above, segment 1 is
    // 0..500, segment 2 is 500..1500 and segment 3 is 1500..2500. The small addition keeps a
    // quotient just below a whole number from being truncated to one point less.
    start = first == 1 ? 0 : T(static_cast<float>(first - 2) * W + d + 0.001f);
    end = last == 1 ? T(d) : T(static_cast<float>(last - 1) * W + d + 0.001f);
  }
  if (end > N_) end = N_;
  if (start < 0) start = 0;
  // The index arithmetic assumes a start from the initial potential, so a reversed scan is taken
  // as a whole.
  if (d_.ScanReversed()) start = 0, end = N_;
  // For a file the visible range is set at once. For present data only the segment indexes are
  // kept, with the end never before the start, and Sweep or Tafel turns them into the range.
  auto store = [&] {
    if (file_) {
      Visible(start, end);
    } else {
      d_.m_segIndexStart = static_cast<std::int32_t>(start);
      d_.m_segIndexEnd = static_cast<std::int32_t>(std::max(start, end));
    }
  };
  auto& pl = d_.m_plotted;
  const bool sc = p_.m_secondChannel, vc = HasVoltageChannel(p_), qcm = p_.m_qcmOn;
  // The entries below hand the plot arrays over as read, for the paint's many calls: the
  // branches that write them say so.
  if ((tech == kTechLsv && !sc && !vc && !qcm) || ((tech == kTechCv || tech == kTechLsv) && qcm))
    d_.m_dataX.MarkWritten(), d_.m_dataY.MarkWritten();
  // Rewrites the segment from the raw y, so calling it again with other limits or after Sweep's
  // division gives the same values.
  auto plainCurrent = [&] {
    for (std::int64_t i = start; i < end; ++i)
      a_.py[i] = pl.density && pl.area != 0.0f ? a_.ry[i] / pl.area : a_.ry[i];
  };
  if (tech == kTechLsv && !sc && !vc && !qcm) {
    // For this technique with a single signal the channel setting holds the kind of plot, not a
    // channel.
    int ch = pl.channel;
    if (ch == kLsvPolarisationPlot) {  // the window of 15 mV around the zero-current potential
      std::int64_t i0 = -1;
      for (std::int64_t i = 0; i + 1 < N_; ++i) {
        // Finds the first pair of neighbours between which the current changes sign or touches
        // zero.
        const float a = a_.ry[i], b = a_.ry[i + 1];
        if ((a >= 0 && b <= 0) || (a <= 0 && b >= 0)) { i0 = i; break; }
      }
      if (i0 < 0) {
        d_.ShowError(CEcDoc::kMsgNoZeroCurrent);
        d_.m_zeroCurrentE = 0.0f;
        // Falls back to the plain current, in the plotted copy as well, so the branches after this
        // block handle it like a normal choice.
        pl.channel = ch = kLsvCurrentPlot;
      } else {
        // Of the two neighbours the one with the smaller current gives the potential, which is
        // then rounded to the nearest millivolt, halves away from zero: -0.1236 becomes -0.124.
        float e0 = std::fabs(a_.ry[i0 + 1]) < std::fabs(a_.ry[i0]) ? a_.rx[i0 + 1] : a_.rx[i0];
        e0 = e0 >= 0 ? std::trunc(e0 / 0.001f + 0.5f) * 0.001f : std::trunc(e0 / 0.001f - 0.5f) * 0.001f;
        d_.m_zeroCurrentE = e0;
        float lo = e0 - 0.015f, hi = e0 + 0.015f;
        if (lo > hi) std::swap(lo, hi);
        if (hi > p_.m_highE || lo < p_.m_lowE || lo == hi) {
          d_.ShowError(CEcDoc::kMsgWindow);
          pl.channel = ch = kLsvCurrentPlot;
        } else {
          std::int64_t s = 0, e = 0;
          // The direction is taken from the second and third points. It decides which edge of the
          // window is met first.
          const bool falling = N_ > 2 && a_.rx[2] < a_.rx[1];
          bool sFound = false;
          for (std::int64_t i = 0; i < N_; ++i) {
            const float x = a_.rx[i];
            if (!sFound && (falling ? x <= hi : x >= lo)) s = i, sFound = true;
            if (falling ? x == lo : x == hi) { e = i; break; }
            // Past the far edge the previous point is the last one inside. The test before it
            // stops directly on a point that equals the edge.
            if (falling ? x < lo : x > hi) { e = i > 0 ? i - 1 : 0; break; }
          }
          std::int64_t k = 0;
          // Packs the window to the start of the plot arrays, so its indexes no longer match those
          // of the raw data.
          for (std::int64_t i = s; i <= e && i < N_; ++i, ++k) {
            a_.px[k] = a_.rx[i];
            a_.py[k] = d_.m_densityOn && d_.m_electrodeArea != 0.0f ? a_.ry[i] / d_.m_electrodeArea : a_.ry[i];
          }
          start = 0, end = k;
          // The indexes and the range are set together: Sweep derives the range from the indexes
          // afterwards and must arrive at the same window.
          d_.m_segIndexStart = 0, d_.m_segIndexEnd = static_cast<std::int32_t>(k);
          Visible(0, k);
          d_.m_plotPointCount = static_cast<std::int32_t>(k);
          return;
        }
      }
    }
    store();
    if (ch == kLsvCurrentPlot || ch == kLsvSolarPlot) {
      plainCurrent();
    } else if (ch == kLsvPowerPlot) {
      for (std::int64_t i = start; i < end; ++i) {
        // Power is the raw current times the potential, divided by the area only afterwards.
        float v = a_.ry[i] * a_.rx[i];
        a_.py[i] = pl.density && pl.area != 0.0f ? v / pl.area : v;
      }
      pl.plotKind = kLinearSweepPowerPlot;
    }
    return;
  }
  const int ch = pl.channel;
  const int mode = d_.m_plotMode;
  if ((tech == kTechCv || tech == kTechScv) && sc) {
    // The segment limits were computed for block 0. The second channel has the same limits one
    // block further on.
    if (ch == kChannel2) start += N_, end += N_;
    else if (ch == kChannelsBoth && (mode == CEcDoc::kPlotOverlay || mode == CEcDoc::kPlotParallel))
      start = 0, end += N_;
  }
  if (tech == kTechLsv && sc) {
    if (ch == kChannel2) start += N_, end += N_;
    else if (ch == kChannelsBoth) start = 0, end += N_;
  }
  if ((tech == kTechCv || tech == kTechLsv) && vc) {
    if (ch == kVoltagePlot) start += N_, end += N_;
    else if (ch == kCurrentVoltagePlot) d_.m_plotMode = CEcDoc::kPlotTwoCurve;
  }
  if ((tech == kTechCv || tech == kTechLsv) && qcm && Has(2 * N_)) {
    // Time between samples, from the potential step and the scan rate. Without a scan rate it is 0
    // and the charge stays at zero.
    const float dt = p_.m_scanRate != 0.0f ? p_.m_si / p_.m_scanRate : 0.0f;
    auto mass = [&] { for (std::int64_t i = 0; i < N_; ++i) a_.py[N_ + i] = a_.ry[N_ + i] * qm; };
    switch (ch) {
      case kChargePlot:
        Charge(dt);
        // Charge accumulates from the first point, so the whole curve is shown instead of the
        // chosen segments.
        if (!file_) start = 0, end = N_;
        break;
      case kFreqPlot: start += N_, end += N_; break;
      case kMassPlot:
        mass();
        start += N_, end += N_;
        break;
      case kCurrentFreqPlot: d_.m_plotMode = CEcDoc::kPlotTwoCurve; break;
      case kCurrentMassPlot:
        mass();
        d_.m_plotMode = CEcDoc::kPlotTwoCurve;
        break;
      case kChargeFreqPlot:
        Charge(dt);
        d_.m_plotMode = CEcDoc::kPlotTwoCurve;
        break;
      case kChargeMassPlot:
        Charge(dt);
        mass();
        d_.m_plotMode = CEcDoc::kPlotTwoCurve;
        break;
      case kResistancePlot:
        for (std::int64_t i = 0; i < N_; ++i) a_.py[i] = Res(i);
        break;
      case kFreqResistancePlot:
        for (std::int64_t i = 0; i < N_; ++i) a_.py[i] = a_.ry[N_ + i], a_.py[N_ + i] = Res(i);
        Visible(0, N_);
        d_.m_plotMode = CEcDoc::kPlotTwoCurve;
        store();
        if (!file_) Visible(0, N_);
        return;
      default: break;
    }
  }
  // The block shifts above may move the end past the arrays, since the earlier limit was applied
  // before them.
  if (end > a_.len) end = a_.len;
  store();
}

// ---- document entries ----

void CEcDoc::TakePlotChoices() {
  // A copy of the choices at the moment of preparation. SegmentRange may change the channel and
  // the kind in it without touching the document's own settings.
  auto& pl = m_plotted;
  const ExperimentParams& p = m_snapshot;
  pl.technique = m_technique;
  pl.plotKind = m_graphType;
  pl.xDivisions = m_xDivisions;
  pl.xMinor = m_xMinor;
  pl.yDivisions = m_yDivisions;
  pl.yMinor = m_yMinor;
  pl.secmZData = m_secmZData;
  pl.secmData = m_secmData;
  pl.channel = m_channel;
  pl.density = m_densityOn;
  pl.peakShape = p.m_peakShape;
  pl.peakPolarity = m_peakPolarity;
  pl.area = m_electrodeArea;
  pl.phase = p.m_phase;
  pl.segFrom = p.m_segmentFrom;
  pl.segTo = p.m_segmentTo;
  pl.firstStepCount = p.m_pointsPerStep;
  pl.secondChannel = p.m_secondChannel;
  pl.voltageChannel = HasVoltageChannel(p);
  pl.qcm = p.m_qcmOn;
  pl.autoSens = p.m_autoSens;
  pl.noiseMode = p.m_ecnMode;
  pl.currentRecord = p.m_extraDataOn;
}

void CEcDoc::PreparePlotData() {
  // The shown baseline and processing result belong to the previous plot arrays, so they are
  // dropped before new data are written.
  m_baselineShownFrom = -1;
  m_processingShown = nullptr;
  Arrays a;
  a.len = static_cast<std::int64_t>(std::min({m_workX.size(), m_workY.size(), m_dataX.size(), m_dataY.size()}));
  if (a.len == 0) {
    m_plotRangeStart = m_plotRangeEnd = 0;
    return;
  }
  a.rx = m_workX.data(), a.ry = m_workY.data(), a.px = m_dataX.data(), a.py = m_dataY.data();
  a.res = m_workY2.empty() ? nullptr : m_workY2.data();
  a.resLen = m_workY2.size();
  PlotPreparer(*this, a, false).Run();
  // Must follow Run, because the runs are built over the final visible range of the finished
  // arrays.
  KeepPlotRuns();
}

void CEcDoc::KeepPlotRuns() {
  // Passed as const so that building the runs only reads the arrays.
  m_dataXRuns.Build(std::as_const(m_dataX), m_plotRangeStart, m_plotRangeEnd);
  m_dataYRuns.Build(std::as_const(m_dataY), m_plotRangeStart, m_plotRangeEnd);
}

void CEcDoc::PrepareFilePlotData() {
  if (m_snapshot.m_procFourierSpectra) return;
  Arrays a;
  a.len = static_cast<std::int64_t>(std::min(m_dataX.size(), m_dataY.size()));
  if (a.len == 0) return;
  // The loaded values the rules read, so that in-place rules read what was loaded.
  const std::int64_t n = std::clamp<std::int64_t>(m_plotPointCount, 0, a.len);
  // Covers four blocks or the first record plus the second one, whichever is longer. With n =
  // 1000, a second count of 5000 and len 8000, 6000 values are copied. A rule that reads further
  // into the source needs this bound raised, as the scratch is not filled beyond it.
  const std::int64_t used = std::min<std::int64_t>(a.len, std::max<std::int64_t>(4 * n, n + std::max(0, m_plotPointCount2)));
  // One buffer holds both sources: x from index 0 and y from index len. Sizing by the full length
  // keeps the offset independent of how much is copied.
  m_prepScratch.resize(static_cast<size_t>(2 * a.len));
  std::memcpy(m_prepScratch.data(), m_dataX.data(), static_cast<size_t>(used) * sizeof(float));
  std::memcpy(m_prepScratch.data() + a.len, m_dataY.data(), static_cast<size_t>(used) * sizeof(float));
  a.rx = m_prepScratch.data(), a.ry = m_prepScratch.data() + a.len;
  a.px = m_dataX.data(), a.py = m_dataY.data();
  a.res = m_dataY2.empty() ? nullptr : m_dataY2.data();
  a.resLen = m_dataY2.size();
  PlotPreparer(*this, a, true).Run();
  KeepPlotRuns();
}

void CEcDoc::SetSegmentRange(std::int32_t first, std::int32_t last) {
  Arrays a;
  a.len = static_cast<std::int64_t>(std::min({m_workX.size(), m_workY.size(), m_dataX.size(), m_dataY.size()}));
  if (a.len == 0) return;
  // Taken as read: SegmentRange marks the arrays it writes.
  a.rx = std::as_const(m_workX).data(), a.ry = std::as_const(m_workY).data();
  a.px = const_cast<float*>(std::as_const(m_dataX).data()), a.py = const_cast<float*>(std::as_const(m_dataY).data());
  a.res = m_workY2.empty() ? nullptr : std::as_const(m_workY2).data();
  a.resLen = m_workY2.size();
  // Only Init and SegmentRange run here, with the choices already in m_plotted. The usual result
  // is the pair of segment indexes, which the caller turns into a range.
  PlotPreparer pp(*this, a, false);
  pp.Init();
  pp.SegmentRange(first, last);
}

void CEcDoc::SetFileSegmentRange(std::int32_t first, std::int32_t last) {
  Arrays a;
  a.len = static_cast<std::int64_t>(std::min(m_dataX.size(), m_dataY.size()));
  if (a.len == 0) return;
  // Taken as read: SegmentRange marks the arrays it writes.
  a.px = const_cast<float*>(std::as_const(m_dataX).data()), a.py = const_cast<float*>(std::as_const(m_dataY).data());
  // Source and destination are the same arrays here, without a scratch copy, so the rules read the
  // values as they now stand.
  a.rx = a.px, a.ry = a.py;
  a.res = m_dataY2.empty() ? nullptr : std::as_const(m_dataY2).data();
  a.resLen = m_dataY2.size();
  PlotPreparer pp(*this, a, true);
  pp.Init();
  // With the file flag set, the limits go straight into the visible range instead of the segment
  // indexes.
  pp.SegmentRange(first, last);
}
