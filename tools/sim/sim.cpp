#include "sim.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "instrument/wire.h"
#include "streams_common.h"

namespace qevsim {

namespace {

double NowSec() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

void SleepSec(double s) {
  if (s <= 0) return;
  timespec ts;
  ts.tv_sec = static_cast<time_t>(s);
  ts.tv_nsec = static_cast<long>((s - static_cast<double>(ts.tv_sec)) * 1e9);
  nanosleep(&ts, nullptr);
}

std::map<int, StreamFn>& Streams() {
  static std::map<int, StreamFn> table;
  return table;
}

constexpr double kFaraday = 96485.332;
constexpr double kGas = 8.314462;
constexpr double kAdcSamplePeriod = 2e-6;  // s, one converter sample

bool ParseNumber(const char* s, double* v) {
  if (!s || !*s) return false;
  char* end = nullptr;
  errno = 0;
  double d = std::strtod(s, &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(d)) return false;
  *v = d;
  return true;
}

// The A.C. measurements and records of the impedance loops: starts that do not begin a run
// of their own (the loops switch the cell on themselves, and measure their reference without it).
bool AcMeasurement(int code) {
  switch (code) {
    case wire::kStartFtProbe:
    case wire::kStartSineReserved53:
    case wire::kStartLockIn:
    case wire::kStartFtQuarter:
    case wire::kStartFtWaveform:
    case wire::kStartGalvanoLockIn:
    case wire::kStartGalvanoLockIn2:
    case wire::kStartImpedancePair: return true;
    default: return false;
  }
}

}  // namespace

// ---------------------------------------------------------------- options

bool ParseOptions(int argc, char** argv, Options* opt, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](double lo, double hi, double* out) {
      if (i + 1 >= argc || !ParseNumber(argv[i + 1], out) || *out < lo || *out > hi) {
        *error = "qev-sim: " + a + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
      }
      ++i;
      return true;
    };
    if (a == "--speed") {
      if (!value(1e-3, 1e6, &opt->speed)) return false;
    } else if (a == "--drop") {
      if (!value(0, 1, &opt->drop)) return false;
    } else if (a == "--garble") {
      if (!value(0, 1, &opt->garble)) return false;
    } else if (a == "--lose-after-bytes") {  // may be given again: one byte lost at each count
      double n;
      if (!value(0, 1e15, &n)) return false;
      opt->loseAfterBytes.push_back(static_cast<long>(n));
    } else if (a == "--stall-after-bytes" || a == "--hangup-after-bytes") {
      double n;
      if (!value(0, 1e15, &n)) return false;
      *(a[2] == 's' ? &opt->stallAfterBytes : &opt->hangupAfterBytes) = static_cast<long>(n);
    } else if (a == "--stall-after-command" || a == "--hangup-after-command" || a == "--lose-after-command") {
      double c;
      if (!value(0, 65535, &c)) return false;
      int* at = a[2] == 's' ? &opt->stallAfterCommand : a[2] == 'h' ? &opt->hangupAfterCommand : &opt->loseAfterCommand;
      *at = static_cast<int>(c);
    } else if (a == "--fifo-bytes") {
      double n;
      if (!value(1, 1e9, &n)) return false;
      opt->fifoBytes = static_cast<long>(n);
    } else if (a == "--read-delay-us") {
      double us;
      if (!value(0, 1e6, &us)) return false;
      opt->readDelaySec = us * 1e-6;
    } else if (a == "--noise") {
      if (!value(0, 1, &opt->noise)) return false;
    } else if (a == "--verbose") {
      opt->verbose = true;
    } else if (a == "--positioner-off") {
      opt->positionerOff = true;
    } else if (a == "--fail-stage") {
      double n;
      if (!value(0, 12, &n)) return false;
      opt->failStage = static_cast<int>(n);
    } else if (a == "--model") {
      double m;
      if (!value(1, 99999, &m)) return false;
      opt->model = static_cast<int>(m);
    } else if (a == "--blank-store") {
      opt->blankStore = true;
    } else if (a == "--seed") {
      double s;
      if (!value(0, 4e9, &s)) return false;
      opt->seed = static_cast<unsigned>(s);
    } else {
      *error = "qev-sim: unknown option " + a +
               " (options: --speed N, --drop P, --garble P, --stall-after-bytes N, --stall-after-command C,"
               " --hangup-after-bytes N, --hangup-after-command C, --lose-after-bytes N, --lose-after-command C,"
               " --fifo-bytes N, --read-delay-us N, --blank-store, --seed N, --noise A, --verbose,"
               " --fail-stage N, --positioner-off,"
               " --model N)";
      return false;
    }
  }
  return true;
}

std::string OpenTerminal(int& masterFd) {
  masterFd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (masterFd < 0) return {};
  if (grantpt(masterFd) != 0 || unlockpt(masterFd) != 0) {
    close(masterFd);
    masterFd = -1;
    return {};
  }
  const char* name = ptsname(masterFd);
  if (!name) {
    close(masterFd);
    masterFd = -1;
    return {};
  }
  termios t;
  if (tcgetattr(masterFd, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(masterFd, TCSANOW, &t);
  }
  return name;
}

void RegisterStream(int code, StreamFn fn) { Streams()[code] = fn; }

StreamFn StreamFor(int code) {
  auto it = Streams().find(code);
  return it == Streams().end() ? nullptr : it->second;
}

std::vector<std::uint8_t> IdentificationRecord() {
  std::vector<std::uint8_t> r(wire::kIdRecordBytes, 0);
  const char* text = "QEV-SIM 2360    ";
  std::memcpy(r.data(), text, wire::kIdTextBytes);
  r[wire::kIdVersionOffset] = 14;  // version 14.05, high byte first
  r[wire::kIdVersionOffset + 1] = 5;
  const std::uint8_t date[6] = {2, 5, 0, 6, 1, 5};  // 2025-06-15
  std::memcpy(r.data() + wire::kIdDateOffset, date, 6);
  std::uint8_t sum = 0;
  for (int i = 0; i < wire::kIdCheckOffset; ++i) sum = static_cast<std::uint8_t>(sum + r[i]);
  r[wire::kIdCheckOffset] = sum == 255 ? 254 : sum;
  r[wire::kIdCheckOffset + 1] = 0x5A;
  return r;
}

// ---------------------------------------------------------------- cell

Cell::Cell() : Cell(Params{}) {}

Cell::Cell(const Params& p) : p_(p) {
  // Expanding grid: first spacing 1e-5 cm, growing by a constant factor to 1 cm.
  double h = 1e-5, grow = std::pow(1.0 / 1e-5, 1.0 / (kN - 2)) * 0.97;
  x_[0] = 0;
  for (int i = 1; i < kN; ++i) {
    x_[i] = x_[i - 1] + h;
    h *= grow;
  }
  Reset();
}

void Cell::Reset() {
  for (int i = 0; i < kN; ++i) c_[i] = p_.concentration;
  haveE_ = false;
  lastCurrent_ = 0;
}

double Cell::Noise() { return p_.noise * gauss_(rng_); }

double Cell::PotentialNoise() { return p_.potentialNoise * gauss_(rng_); }

void Cell::SeedNoise(unsigned seed, unsigned source) {
  std::seed_seq s{seed, source};
  rng_.seed(s);
  gauss_.reset();
}

std::complex<double> Cell::FaradaicImpedanceAt(double omega, double cO, double cR) const {
  const double rt = kGas * p_.temperature, f2a = kFaraday * kFaraday * p_.area;
  // Concentrations far below the bulk make the faradaic branch an open circuit.
  const double tiny = p_.concentration * 1e-12;
  cO = std::max(cO, tiny), cR = std::max(cR, tiny);
  const double rct = rt / (f2a * p_.k0 * std::pow(cO, 1 - p_.alpha) * std::pow(cR, p_.alpha));
  const double sigma =
      rt / (f2a * std::sqrt(2.0)) * (1 / (cO * std::sqrt(p_.diffusion)) + 1 / (cR * std::sqrt(p_.diffusion)));
  const double w = std::max(omega, 1e-12);
  return {rct + sigma / std::sqrt(w), -sigma / std::sqrt(w)};
}

std::complex<double> Cell::ImpedanceAt(double omega, double cO, double cR) const {
  const std::complex<double> yf = 1.0 / FaradaicImpedanceAt(omega, cO, cR);
  const std::complex<double> ydl(0, omega * p_.cdl * p_.area);
  return p_.ru + 1.0 / (yf + ydl);
}

std::complex<double> Cell::FaradaicImpedance(double omega) const {
  return FaradaicImpedanceAt(omega, SurfaceO(), SurfaceR());
}

std::complex<double> Cell::Impedance(double omega) const { return ImpedanceAt(omega, SurfaceO(), SurfaceR()); }

std::complex<double> Cell::SecondHarmonic(double omega, double a) const {
  const double total = SurfaceO() + SurfaceR();
  if (!(total > 0)) return {0, 0};
  const double f = kFaraday / (kGas * p_.temperature);
  const double theta = std::max(SurfaceO(), total * 1e-12) / std::max(SurfaceR(), total * 1e-12);
  auto admittance = [&](double de) {
    const double t = theta * std::exp(std::clamp(f * de, -60.0, 60.0));
    return 1.0 / FaradaicImpedanceAt(2 * omega, total * t / (1 + t), total / (1 + t));
  };
  const double h = 1e-4;
  const std::complex<double> slope = (admittance(h) - admittance(-h)) / (2 * h);
  // -(a^2 / 4) Y' cos(2 wt) is a sine at 2 wt lagging by 90 degrees.
  return slope * (a * a / 4) * std::complex<double>(0, -1);
}

double Cell::Step(double e, double dt) {
  if (resting_) {
    lastCurrent_ = 0;
    return Noise();
  }
  const double f = kFaraday / (kGas * p_.temperature);
  // How strongly the current answers the interfacial potential within dt (A/V);
  // with Ru times that below about one the lagged drop settles by itself.
  const double gain = kFaraday * p_.area * p_.concentration * std::sqrt(p_.diffusion / (M_PI * dt)) * f / 4;
  if (!(dt > 0) || p_.ru * gain < 0.3) return StepLagged(e, dt);
  const double last = lastCurrent_ * p_.ru;  // the drop the lagged step subtracts itself
  double current = 0;
  // Mismatch of an interfacial potential u: u + Ru i(u) - e, rising with u.
  auto mismatch = [&](double u) {
    Cell trial = *this;
    current = trial.StepLagged(u + last, dt);
    return u + p_.ru * current - e;
  };
  double lo = e - 0.05, hi = e + 0.05;
  double glo = mismatch(lo), ghi = mismatch(hi);
  for (int k = 0; k < 8 && glo > 0; ++k) lo -= 0.1 * (1 << k), glo = mismatch(lo);
  for (int k = 0; k < 8 && ghi < 0; ++k) hi += 0.1 * (1 << k), ghi = mismatch(hi);
  double u = e;
  // Regula falsi with the Illinois halving: a few trials reach a tenth of a microvolt.
  for (int k = 0, side = 0; k < 40 && hi - lo > 1e-7; ++k) {
    u = (lo * ghi - hi * glo) / (ghi - glo);
    const double g = mismatch(u);
    if (std::fabs(g) < 1e-7) break;
    if (g < 0) {
      lo = u, glo = g;
      if (side == -1) ghi /= 2;
      side = -1;
    } else {
      hi = u, ghi = g;
      if (side == 1) glo /= 2;
      side = 1;
    }
  }
  return StepLagged(u + last, dt);
}

double Cell::StepLagged(double e, double dt) {
  if (!(dt > 0)) return lastCurrent_ + Noise();
  double f = kFaraday / (kGas * p_.temperature);
  double eEff = e - lastCurrent_ * p_.ru;  // the solution resistance takes its share
  double theta = std::exp(std::clamp(f * (eEff - p_.formalE), -60.0, 60.0));
  double surface = p_.concentration * theta / (1 + theta);  // Nernst with equal diffusion coefficients
  // Fully implicit step: -r_i c_{i-1} + (1 + r_i + s_i) c_i - s_i c_{i+1} = c_i(old).
  const double d = p_.diffusion;
  a_[0] = 0, b_[0] = 1, cc_[0] = 0, d_[0] = surface;
  for (int i = 1; i < kN - 1; ++i) {
    double hl = x_[i] - x_[i - 1], hr = x_[i + 1] - x_[i], hm = 0.5 * (hl + hr);
    double r = d * dt / (hl * hm), s = d * dt / (hr * hm);
    a_[i] = -r;
    b_[i] = 1 + r + s;
    cc_[i] = -s;
    d_[i] = c_[i];
  }
  a_[kN - 1] = 0, b_[kN - 1] = 1, cc_[kN - 1] = 0, d_[kN - 1] = p_.concentration;
  for (int i = 1; i < kN; ++i) {  // Thomas algorithm
    double m = a_[i] / b_[i - 1];
    b_[i] -= m * cc_[i - 1];
    d_[i] -= m * d_[i - 1];
  }
  c_[kN - 1] = d_[kN - 1] / b_[kN - 1];
  for (int i = kN - 2; i >= 0; --i) c_[i] = (d_[i] - cc_[i] * c_[i + 1]) / b_[i];
  // Flux of O toward the electrode from a second-order one-sided difference.
  double h1 = x_[1] - x_[0], h2 = x_[2] - x_[1];
  double g = ((c_[1] - c_[0]) / h1 * (h1 + h2) - (c_[2] - c_[0]) / (h1 + h2) * h1) / h2;
  double faradaic = -kFaraday * p_.area * d * g;
  double charging = 0;
  if (haveE_) charging = p_.cdl * p_.area * (e - lastE_) / dt;
  // Charging through Ru cannot exceed what the resistance passes.
  double limit = std::fabs(e - lastE_) / p_.ru;
  charging = std::clamp(charging, -limit, limit);
  lastE_ = e;
  haveE_ = true;
  lastCurrent_ = faradaic + charging;
  return lastCurrent_ + Noise();
}

// ---------------------------------------------------------------- instrument

Instrument::Instrument(int masterFd, const Options& opt) : fd_(masterFd), opt_(opt), rng_(opt.seed) {
  std::memset(store_, wire::kStoreErased, sizeof store_);
  waveMemory_.assign(65536, 32768);
  if (opt_.noise >= 0) cell_.SetNoise(opt_.noise), cell2_.SetNoise(opt_.noise);
  cell_.SeedNoise(opt_.seed, 1), cell2_.SeedNoise(opt_.seed, 2);
  cell_.SetResting(true), cell2_.SetResting(true);        // the cell switch starts open
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);  // reads wait by poll, with time-outs
  static std::once_flag streamsOnce;
  std::call_once(streamsOnce, RegisterBuiltinStreams);
  ArmFaults(-1);  // faults without a command count from the start
  if (const char* name = ptsname(fd_)) slaveFd_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  // A calibrated instrument: ADC offsets 0 and scales 1 in the calibration image
  // (sums of 50000 samples), unit DAC gains, reference scale 1.
  auto put32 = [&](int at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) store_[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  const double n = 50000;
  auto sum = [&](double volts, double fs) {
    return static_cast<std::uint32_t>(std::lround((32768 + volts / fs * 32768) * n));
  };
  put32(0, sum(0, 10));
  put32(4, sum(0, 2.5));
  put32(8, sum(0, 10));
  put32(12, sum(0, 2.5));
  put32(16, sum(9, 10));
  put32(20, sum(2.4, 2.5));
  put32(24, sum(9, 10));
  put32(28, sum(2.4, 2.5));
  put32(32, 32768);
  put32(36, 32768 - 5 * 32768 / 10);  // CC test: capacitor factor 1
  const double spans[4] = {0.65535, 0.1, 0.05, 0.01};
  const double gains[4] = {1, 10, 100, 100};
  for (int r = 0; r < 4; ++r) {
    double v = spans[r] * (65268.0 - 32768) / 32768 * gains[r];
    put32(40 + 8 * r, sum(-v, 10));
    put32(44 + 8 * r, sum(v, 10));
  }
  for (int k = 0; k < 8; ++k) store_[wire::kStoreDacTrims + k] = 0;
  put32(wire::kStoreRefScale, 0x80000000u);
  if (opt_.blankStore) std::memset(store_, wire::kStoreErased, sizeof store_);
}

void Instrument::PokeStore(int at, const std::vector<std::uint8_t>& bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  for (std::size_t k = 0; k < bytes.size(); ++k)
    if (at >= 0 && at + k < sizeof store_) store_[at + k] = bytes[k];
}

Instrument::~Instrument() {
  if (slaveFd_ >= 0) close(slaveFd_);
}

bool Instrument::Stalled() const {
  return opt_.stallAfterBytes >= 0 && stallArmedAt_ >= 0 && sent_ - stallArmedAt_ >= opt_.stallAfterBytes;
}

void Instrument::ArmFaults(int code) {
  if (stallArmedAt_ < 0 && code == opt_.stallAfterCommand) stallArmedAt_ = sent_;
  if (hangupArmedAt_ < 0 && code == opt_.hangupAfterCommand) hangupArmedAt_ = sent_;
  if (loseArmedAt_ < 0 && code == opt_.loseAfterCommand) loseArmedAt_ = sent_;
}

void Instrument::CheckHangup() {
  if (gone_ || opt_.hangupAfterBytes < 0 || hangupArmedAt_ < 0 || sent_ - hangupArmedAt_ < opt_.hangupAfterBytes)
    return;
  // The bytes already sent reach the program first (within a bound): a hang-up loses nothing
  // that the test could not count on.
  for (int k = 0, quiet = 0; slaveFd_ >= 0 && k < 5000 && quiet < 3; ++k) {
    int queued = 0;
    FifoFlush();
    quiet = ioctl(slaveFd_, FIONREAD, &queued) == 0 && queued == 0 && fifo_.empty() ? quiet + 1 : 0;
    SleepSec(0.001);
  }
  // Close both sides: the program's end of the terminal hangs up.
  if (slaveFd_ >= 0) close(slaveFd_);
  slaveFd_ = -1;
  close(fd_);
  fd_ = -1;
  gone_ = true;
}

int Instrument::ReadByte(int timeoutMs) {
  if (pending_ >= 0) {
    const int b = pending_;
    pending_ = -1;
    return b;
  }
  if (opt_.readDelaySec > 0) SleepSec(opt_.readDelaySec);
  double deadline = NowSec() + timeoutMs / 1000.0;
  for (;;) {
    CheckHangup();
    if (gone_) return -2;
    if (inputAt_ < inputEnd_) return input_[inputAt_++];
    const ssize_t n = read(fd_, input_, sizeof input_);
    if (n > 0) {
      inputAt_ = 0, inputEnd_ = static_cast<int>(n);
      continue;
    }
    double left = deadline - NowSec();
    if (left <= 0 || (quit_ && quit_->load())) return -1;
    // The adapter's FIFO empties as the program reads, also while the instrument listens.
    FifoFlush();
    pollfd p{fd_, POLLIN, 0};
    int ms = static_cast<int>(std::min(left * 1000 + 1, fifo_.empty() ? 20.0 : 2.0));
    int r = poll(&p, 1, ms);
    if (r > 0 && !(p.revents & POLLIN)) SleepSec(0.005);  // the other side is closed for now
  }
}

int Instrument::ReadWord(int timeoutMs) {
  int lo = ReadByte(timeoutMs);
  if (lo < 0) return lo;
  int hi = ReadByte(timeoutMs);
  if (hi < 0) return hi;
  return lo | (hi << 8);
}

double Instrument::ByteSeconds() const {
  // Ten bits a byte (start, eight data bits, stop) at the speed the program set on the line.
  termios t;
  if (slaveFd_ < 0 || tcgetattr(slaveFd_, &t) != 0) return 0;
  switch (cfgetospeed(&t)) {
    case B9600: return 10.0 / 9600;
    case B19200: return 10.0 / 19200;
    case B38400: return 10.0 / 38400;
    case B57600: return 10.0 / 57600;
    case B115200: return 10.0 / 115200;
    default: return 0;
  }
}

bool Instrument::Send(const std::uint8_t* p, int n) {
  // Each byte takes its time on the line (instrument time, as the speed option scales it):
  // a long record reaches the program no sooner than the line can carry it.
  const double byteSec = ByteSeconds() / opt_.speed;
  for (int i = 0; i < n; ++i) {
    CheckHangup();
    if (gone_ || (quit_ && quit_->load())) return false;
    if (Stalled()) return true;  // a stalled instrument answers nothing
    if (byteSec > 0) {
      const double now = NowSec();
      lineFree_ = std::max(lineFree_, now) + byteSec;
      if (lineFree_ - now > 0.002) SleepSec(lineFree_ - now - 0.001);
    }
    const bool lost = loseArmedAt_ >= 0 && std::find(opt_.loseAfterBytes.begin(), opt_.loseAfterBytes.end(),
                                                     sent_ - loseArmedAt_) != opt_.loseAfterBytes.end();
    ++sent_;
    std::uint8_t b = p[i];
    if (lost || (opt_.drop > 0 && uni_(rng_) < opt_.drop)) {
      if (opt_.verbose) std::fprintf(stderr, "qev-sim: byte %ld lost\n", sent_ - 1);
      continue;
    }
    if (opt_.garble > 0 && uni_(rng_) < opt_.garble)
      b = static_cast<std::uint8_t>(b ^ (1 + static_cast<int>(uni_(rng_) * 254)));
    if (opt_.fifoBytes > 0) {
      FifoPush(b);
      if (!FifoFlush()) return false;
      continue;
    }
    for (;;) {
      ssize_t w = write(fd_, &b, 1);
      if (w == 1) break;
      if (w < 0 && errno != EAGAIN && errno != EINTR) return false;
      if (quit_ && quit_->load()) return false;  // nobody reads any more
      SleepSec(0.001);
    }
  }
  return true;
}

void Instrument::FifoPush(std::uint8_t b) {
  FifoFlush();
  if (static_cast<long>(fifo_.size()) < opt_.fifoBytes) {
    fifo_.push_back(b);
    losing_ = false;
    return;
  }
  ++lost_;
  if (!losing_)
    std::fprintf(stderr, "qev-sim: the adapter's FIFO of %ld bytes is full: bytes are lost (%ld so far)\n",
                 opt_.fifoBytes, lost_.load());
  losing_ = true;
}

bool Instrument::FifoFlush() {
  while (!fifo_.empty() && !gone_ && slaveFd_ >= 0) {
    int queued = 0;
    if (ioctl(slaveFd_, FIONREAD, &queued) != 0 || queued >= kFifoPassBytes) return true;
    std::uint8_t chunk[kFifoPassBytes];
    const int n = std::min<int>(kFifoPassBytes - queued, static_cast<int>(fifo_.size()));
    std::copy_n(fifo_.begin(), n, chunk);
    const ssize_t w = write(fd_, chunk, static_cast<size_t>(n));
    if (w < 0) return errno == EAGAIN || errno == EINTR;
    fifo_.erase(fifo_.begin(), fifo_.begin() + w);
  }
  return !gone_;
}

bool Instrument::SendLE(std::uint64_t value, int bytes) {
  std::uint8_t buf[8];
  for (int k = 0; k < bytes && k < 8; ++k) buf[k] = static_cast<std::uint8_t>(value >> (8 * k));
  return Send(buf, std::min(bytes, 8));
}

void Instrument::Control(std::uint8_t b) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    controlBytes_.push_back(b);
  }
  if (b == wire::kStopByte) stopSeen_ = true, paused_ = false;
  if (b == wire::kPauseByte) paused_ = true;
  if (b == wire::kResumeByte) paused_ = false;
  // A reverse during a pause ends it: the scan goes on the other way.
  if (b == wire::kReverseByte) ++reverse_, paused_ = false;
}

void Instrument::DrainControl() {
  for (;;) {
    int b = ReadByte(0);
    if (b < 0) return;
    if (b == wire::kStopByte || b == wire::kPauseByte || b == wire::kResumeByte || b == wire::kReverseByte)
      Control(static_cast<std::uint8_t>(b));
    else if (b == kZeroCurrentByte) ZeroCurrent();
    // A stop ends the stream: what follows it (the program's next link check, however soon it
    // comes) is for the command loop.
    if (b == wire::kStopByte) return;
  }
}

// Zero Current during a run: acknowledge with 254 254, then take the bare
// current-bias word (low byte first). A word that does not come is dropped.
void Instrument::ZeroCurrent() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    controlBytes_.push_back(kZeroCurrentByte);
  }
  const std::uint8_t ack[2] = {254, 254};
  if (!Send(ack, 2)) return;
  int lo = ReadByte(PacketWaitMs(2000));
  int hi = lo < 0 ? -1 : ReadByte(PacketWaitMs(2000));
  if (lo < 0 || hi < 0) return;
  iBiasWord_ = lo | (hi << 8);
}

bool Instrument::Pace(double simSeconds) {
  double end = NowSec() + std::max(0.0, simSeconds) / opt_.speed;
  for (;;) {
    DrainControl();
    FifoFlush();
    if (gone_ || stopSeen_ || (quit_ && quit_->load())) return false;
    if (paused_ || (opt_.hold && opt_.hold())) {
      double t0 = NowSec();
      SleepSec(0.002);
      end += NowSec() - t0;
      continue;
    }
    double left = end - NowSec();
    if (left <= 0) return true;
    SleepSec(std::min(left, 0.002));
  }
}

void Instrument::SendAfterStop() {
  if (!stopSeen_ || opt_.afterStop.empty()) return;
  if (Send(opt_.afterStop.data(), static_cast<int>(opt_.afterStop.size()))) ++afterStopsSent_;
}

int Instrument::TakeReverse() {
  const int r = reverse_;
  reverse_ = 0;
  return r;
}

void Instrument::NoteTurn(long reading, double e) {
  if (opt_.verbose) std::fprintf(stderr, "qev-sim: scan turned after reading %ld at E = %.4f V\n", reading, e);
  std::lock_guard<std::mutex> lock(mu_);
  turns_.push_back(reading);
}

void Instrument::NoteSweepReading(double e) {
  if (!opt_.recordSweep) return;
  std::lock_guard<std::mutex> lock(mu_);
  sweepPotentials_.push_back(e);
}

double Instrument::DacPotential() const {
  static const double kVoltsPerCount[6] = {0.0002, 0.0001, 0.65535 / 32768, 0.1 / 32768, 0.05 / 32768, 0.01 / 32768};
  double e1 = (e1Word_ - 32768) * kVoltsPerCount[std::clamp(potentialRange_, 0, 5)];
  double bias = ((eBiasWord_ + eBiasFrac_ / 65536.0) - 32768) * 10.0 / 32767 * 1.02564;
  return e1 + bias;
}

// With the cell off, channel 1's converter sees the DAC outputs through the instrument's
// internal 1 kohm test load (what the self test measures its ranges and gains on), unless the
// offset switches (92, 93) hold its input at zero. A stage told to fail reads 15% high (30% for
// the galvanostat).
bool Instrument::TestLoadConnected() const { return !(readOut_ && galvanostat_); }

double Instrument::TestLoadCurrent() const {
  double i = DacPotential() / 1000.0;
  const int f = opt_.failStage;
  if (f >= 1 && f <= 6 && sensCode_ == f) i *= 1.15;
  if (f >= 7 && f <= 9 && (gainBits_ >> (f - 7) & 1)) i *= 1.15;
  if (f == 11 && galvanostatic_) i *= 1.3;
  return i;
}

double Instrument::StirredCurrent() const {
  const Cell::Params& c = cell_.params();
  const double f = kFaraday / (kGas * c.temperature);
  const double theta = std::exp(std::clamp(f * (CellPotential() - c.formalE), -60.0, 60.0));
  return -kFaraday * c.area * c.massTransfer * c.concentration / (1 + theta);
}

Instrument::Electrode Instrument::WorkingElectrode() const {
  if (immediateCell_) return Electrode::kHeld;
  if (!cellSwitch_) return Electrode::kRest;
  if (galvanostatic_) return Electrode::kCurrent;
  return FollowsCell() ? Electrode::kRest : Electrode::kHeld;
}

double Instrument::CellPotential() const {
  if (immediateCell_) return immediateE_;
  return Held() ? DacPotential() : cell_.params().ocp;
}

void Instrument::SubstrateRunEnded(double potential) {
  substrateRan_ = true;
  substrateEndE_ = potential;
  substrateRelaxed_ = 0;
}

double Instrument::SubstrateOpenCircuit() const {
  constexpr double kRelaxation = 10.0;  // s, as the open circuit of the working electrode
  const double t = substrateRelaxed_;
  const double rest = cell_.params().ocp;
  return rest + (substrateEndE_ - rest) * std::exp(-t / kRelaxation);
}

double Instrument::VoltsPerCount() const {
  static const double kVoltsPerCount[6] = {0.0002, 0.0001, 0.65535 / 32768, 0.1 / 32768, 0.05 / 32768, 0.01 / 32768};
  return kVoltsPerCount[std::clamp(potentialRange_, 0, 5)];
}

// A range code R is a converter of 10^-R A/V; each x10 gain stage behind it
// takes one more decade off, so range code plus stages is the decade.
double Instrument::RangeScale() const {
  int decade = std::clamp(sensCode_ + gainStages_, 0, 12);
  return std::pow(10.0, -decade);
}

// Channel 2's range codes count from 0.1 A/V: code R is 10^-(R+1) A/V (the
// program sends a sensitivity index there, channel 1 gets the index plus one).
double Instrument::RangeScale2() const {
  int decade = std::clamp(sens2Code_ + 1 + gain2Stages_, 0, 12);
  return std::pow(10.0, -decade);
}

double Instrument::E2Potential() const {
  double v = (e2Word_ - 32768) * 10.0 / 32767 * 1.02564;
  return e2Mode_ == 1 ? v : -v;
}

double Instrument::SecondChannelVolts(int config, double dt) {
  if (config == 2) return CellPotential() + cell2_.Noise() * 1e5;  // a tenth of a millivolt of noise
  double i = cell2_.Step(E2Potential(), dt);                       // noise alone while the cell is not connected
  return i / RangeScale2();
}

double Instrument::CompensatedResistance() const {
  const double v = irDacWord_ * 10.0 / 65535;
  double r = v / 10 / RangeScale();
  if (irRange_ == 0) r /= 10;
  return r;
}

double Instrument::ConverterVolts(double current) const {
  return current / RangeScale() + (iBiasWord_ - 32768) * 10.0 / 32767 * 1.02564;  // bias DAC gain as the E bias
}

std::uint32_t Instrument::AdcCode(double volts, int channel) const {
  return static_cast<std::uint32_t>(MeanCodeOf(volts, channel));
}

double Instrument::MeanCodeOf(double volts, int channel) const { return ConverterCode(volts, FullScale(channel)); }

double Instrument::ConverterCode(double volts, double fullScale) {
  return std::clamp(32768 + volts / fullScale * 32768, 0.0, 65535.0);
}

void Instrument::Log(const Packet& p) {
  std::lock_guard<std::mutex> lock(mu_);
  if (packets_.size() < 100000) packets_.push_back(p);
}

void Instrument::LogSwitch(const Packet& p) {
  int word = -1;
  switch (p.code) {
    case wire::kSwitch86:
    case wire::kSwitch87:
    case wire::kSetOpenCircuit:
    case wire::kSetEReadout:
    case wire::kSetGalvanostat:
    case wire::kSwitch94:
    case wire::kSetFourElectrode: word = p.words.empty() ? 0 : p.words[0]; break;
    case wire::kCellOff:
    case wire::kCellOn:
    case wire::kCellOnAtPotential:
    case wire::kCellOnAtPotentialOff:
    case wire::kGalvanostaticOn:
    case wire::kGalvanostaticOff:
    case wire::kPotentialReadEnd:
    case wire::kPotentialReadBegin: break;
    default:
      if (wire::ShapeOf(p.code).after != wire::After::Start) return;
  }
  if (opt_.verbose) {
    if (word < 0) std::fprintf(stderr, "qev-sim: switch %d\n", p.code);
    else std::fprintf(stderr, "qev-sim: switch %d %d\n", p.code, word);
  }
  std::lock_guard<std::mutex> lock(mu_);
  if (switchLog_.size() < 100000) switchLog_.push_back({p.code, word});
}

std::vector<Instrument::SwitchWord> Instrument::SwitchLog() const {
  std::lock_guard<std::mutex> lock(mu_);
  return switchLog_;
}

void Instrument::Apply(const Packet& p) {
  auto w = [&](std::size_t i) { return i < p.words.size() ? static_cast<int>(p.words[i]) : 0; };
  double now = NowSec();
  LogSwitch(p);
  if (p.code == wire::kCellOn && !cellSwitch_) deposit_ = 0;  // a fresh deposition
  const bool wasHeld = Held();
  const double held = CellPotential();
  struct AfterSwitches {  // the cells as the switches leave them
    Instrument& in;
    bool wasHeld;
    double e;
    ~AfterSwitches() {
      const bool held = in.Held();
      if (wasHeld && !held) in.lastApplied_ = e;  // a cell left at rest relaxes from here
      in.cell_.SetResting(!held);
      in.cell2_.SetResting(!in.cellSwitch_);  // the second electrode is held at E2 while connected
    }
  } afterSwitches{*this, wasHeld, held};
  // A technique's run closes the cell switch (the A.C. measurements and records do not: the
  // galvanostatic impedance's reference runs with the cell off).
  if (wire::ShapeOf(p.code).after == wire::After::Start && !AcMeasurement(p.code)) cellSwitch_ = true;
  switch (p.code) {
    case wire::kSetSensitivity:
      sensCode_ = w(0);
      galvanoRange_ = w(0);
      break;
    case wire::kSetGain:
      gainStages_ = (w(0) != 0) + (w(1) != 0) + (w(2) != 0);
      gainBits_ = (w(0) != 0) | (w(1) != 0) << 1 | (w(2) != 0) << 2;
      break;
    case wire::kCellOff: cellSwitch_ = false; break;
    case wire::kCellOn:
      cellSwitch_ = true;
      readOut_ = galvanostat_ = false;
      lastStepTime_ = now;
      break;
    case wire::kSetE1: e1Word_ = w(0); break;
    case wire::kSetEBias: eBiasWord_ = w(0); break;
    case wire::kSetAdcRanges:
      adcRange1_ = w(0);
      adcRange2_ = w(1);
      break;
    case wire::kSetIBias: iBiasWord_ = w(0); break;
    case wire::kSelectAdc:
      if (p.words.size() == 1) adcInput_ = w(0);  // the runner's input select
      break;
    case wire::kSetAuxDac:
      e2Word_ = w(0);
      e2Mode_ = w(1);
      break;
    case wire::kSweepSetup: fastSweep_ = p.words; break;
    case wire::kSetConfig:
      measureConfig_ = w(0);
      ApplyConfig(w(0));
      break;
    case wire::kSetEGain: eGainStages_ = (w(0) != 0) + (w(1) != 0) + (w(2) != 0); break;
    case wire::kReadAdc: adcCount_ = std::max(1, w(1)); break;
    case wire::kSetAdcCount: adcCount_ = std::max(1, w(0)); break;
    case wire::kSetSensitivity2: sens2Code_ = w(0); break;
    case wire::kSetGain2: gain2Stages_ = (w(0) != 0) + (w(1) != 0) + (w(2) != 0); break;
    case wire::kPurgeOn:
    case wire::kPurgeOff:
    case wire::kStirOn:
    case wire::kStirOff:
      cell_.Reset(), cell2_.Reset();  // gas and stirring refresh the solution
      if (p.code == wire::kStirOn) stirring_ = true;
      if (p.code == wire::kStirOff) stirring_ = false;
      if (p.code == wire::kPurgeOn) purging_ = true;
      if (p.code == wire::kPurgeOff) purging_ = false;
      break;
    case wire::kDispenseDrop: ++drops_; break;
    case wire::kSetIrCompOn: irRange_ = w(0); break;
    case wire::kSetIrComp: irDacWord_ = w(0); break;
    case wire::kStabilizerOn: stabilizer_ = true; break;
    case wire::kStabilizerOff: stabilizer_ = false; break;
    case wire::kCellOnAtPotential:
      immediateCell_ = true;
      immediateE_ = (w(0) - 32768) * 10.0 / 32767;
      break;
    case wire::kCellOnAtPotentialOff:
      immediateCell_ = false;
      cellSwitch_ = false;
      break;
    case wire::kPotentialReadEnd:
      potentialReading_ = false;
      readOut_ = false;
      break;
    case wire::kPotentialReadBegin: potentialReading_ = true; break;
    case wire::kSetPotentialRange: potentialRange_ = w(0); break;
    case wire::kSetPositionerDacs: {
      std::lock_guard<std::mutex> lock(mu_);
      positioner_.dacs = p.words;
      break;
    }
    case wire::kSetOpenCircuit:
      word91_ = w(0);
      cellSwitch_ = w(0) != 0;
      if (cellSwitch_) lastStepTime_ = now;
      break;
    case wire::kSetEReadout: readOut_ = w(0) != 0; break;
    case wire::kSwitch94: switch94_ = w(0) != 0; break;
    case wire::kSetGalvanostat: galvanostat_ = w(0) != 0; break;
    case wire::kGalvanostaticOff:
      galvanostat_ = false;
      galvanostatic_ = false;
      break;
    case wire::kGalvanostaticOn:
      galvRange_ = w(0);
      galvanostatic_ = true;
      galvanoRange_ = w(0);
      break;
    default: break;
  }
}

bool Instrument::ZaberStage(int device, int command, std::int32_t data, std::int32_t* reply) {
  constexpr std::int32_t kLast = 282240;  // microsteps of the 28 mm travel
  std::lock_guard<std::mutex> lock(mu_);
  ZaberStages& z = zaber_;
  const int first = device == 0 ? 0 : std::clamp(device - 1, 0, 2), last = device == 0 ? 2 : first;
  std::int32_t& pos = z.pos[first];
  for (int a = first; a <= last; ++a) {
    std::int32_t& p = z.pos[a];
    switch (command) {
      case zaber::kReset:
      case zaber::kHome: p = 0; break;
      case zaber::kMoveAbsolute:
      case zaber::kSetPosition: p = std::clamp(data, 0, kLast); break;
      case zaber::kMoveRelative:
        p = static_cast<std::int32_t>(std::clamp<long long>(static_cast<long long>(p) + data, 0, kLast));
        break;
      case zaber::kSetMode:
      case zaber::kSetMaxStepTime:
      case zaber::kSetMinStepTime:
      case zaber::kSetAcceleration:
      case zaber::kSetAlias: z.setting[a][command] = data; break;
      case zaber::kRestoreDefaults: std::fill(std::begin(z.setting[a]), std::end(z.setting[a]), 0); break;
      default: break;
    }
  }
  switch (command) {
    case zaber::kReset: return false;
    case zaber::kRenumber: *reply = device; break;
    case zaber::kConstantSpeed: *reply = data; break;
    case zaber::kRestoreDefaults: *reply = 0; break;
    case zaber::kSetMode:
    case zaber::kSetMaxStepTime:
    case zaber::kSetMinStepTime:
    case zaber::kSetAcceleration:
    case zaber::kSetAlias: *reply = data; break;
    case zaber::kReturnDeviceId: *reply = 5000; break;        // device id
    case zaber::kReturnFirmwareVersion: *reply = 560; break;  // firmware 5.60
    case zaber::kReturnPowerSupply: *reply = 120; break;      // 12.0 V
    case zaber::kReturnSetting: *reply = (data >= 0 && data < 64) ? z.setting[first][data] : 0; break;
    default: *reply = pos; break;  // home, moves, stop, set and return position
  }
  return true;
}

Positioner Instrument::PositionerState() const {
  std::lock_guard<std::mutex> lock(mu_);
  return positioner_;
}

int Instrument::PositionerMotion(const Packet& p) {
  auto w = [&](std::size_t i) { return i < p.words.size() ? static_cast<long long>(p.words[i]) : 0LL; };
  const int axis = static_cast<int>(std::clamp<long long>(w(0) - 1, 0, 2));
  double travel, seconds;
  int control;
  if (p.code == wire::kStageMoveTimed) {
    // Steps of the increment at the step timer's period.
    const double count = 65536 - w(1), mode = w(2), divider = std::max(1LL, w(3) + 65536 * w(4));
    const double ticks = count * (mode == 0 ? 1 : mode == 1 ? 12 : divider);
    const double steps = w(5) + 65536.0 * w(6);
    travel = steps * w(7), seconds = steps * ticks * 1e-8, control = static_cast<int>(w(8));
  } else {
    travel = w(1) + 65536.0 * w(2);
    const double speed = std::max(1.0, w(3) + 65536.0 * w(4));
    seconds = travel / speed, control = static_cast<int>(w(5));
  }
  if (!(control & 1)) travel = -travel;
  {
    std::lock_guard<std::mutex> lock(mu_);
    ++positioner_.moves;
    positioner_.lastTravel.push_back(travel);
  }
  if (opt_.positionerOff) return 33;
  stopSeen_ = paused_ = false;
  // The axis moves in slices of its travel; a stop byte leaves it where it got to.
  constexpr int kSlices = 20;
  double start;
  {
    std::lock_guard<std::mutex> lock(mu_);
    start = positioner_.nm[axis];
  }
  for (int k = 1; k <= kSlices; ++k) {
    const bool going = Pace(seconds / kSlices);
    double at = start + travel * k / kSlices;
    int reply = 0;
    if (at <= 0) at = 0, reply = wire::kStepperReverseLimit;
    if (at >= Positioner::kTravelNm) at = Positioner::kTravelNm, reply = wire::kStepperForwardLimit;
    {
      std::lock_guard<std::mutex> lock(mu_);
      positioner_.nm[axis] = at;
      if (reply) positioner_.known[axis] = true;
    }
    if (!going) return -1;
    if (reply) return reply;
  }
  return 0;
}

bool Instrument::Unlock(const std::array<std::uint8_t, 4>& bytes) {
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    int b = ReadByte(k == 0 ? 10000 : 1000);
    if (b != bytes[k]) return false;
    std::uint8_t e = static_cast<std::uint8_t>(b);
    if (!Send(&e, 1)) return false;
  }
  return true;
}

void Instrument::Answer(const Packet& p) {
  auto w = [&](std::size_t i) { return i < p.words.size() ? static_cast<int>(p.words[i]) : 0; };
  // Command 10 with twelve configuration words (the command object's readers): the applied
  // potential read by the converter the first word names, each against a grounded input
  // where the reader takes a difference.
  if (p.code == wire::kSelectAdc && p.words.size() == 12) {
    const double e = CellPotential();
    auto le = [&](double v, int bytes) { SendLE(static_cast<std::uint64_t>(std::llround(std::max(0.0, v))), bytes); };
    if (w(0) == 8320 && w(1) == 31250) {
      le(8388608 - e / 3.5 * 4 / 10 * 8388608, 3);
    } else if (w(0) == 2) {
      const double n = w(11);
      le(n * (2048 - e / 10 * 2048), 4);
      le(n * 2048, 4);
    } else if (w(0) == 1) {
      le(250000 + e / 5 * 250000, 4);
      le(250000, 4);
    }
    return;
  }
  // The LVDT monitor: its excitation table follows command 1 bare, and command 3 (2 in
  // the other monitor loops) starts the readings.
  if ((p.code == wire::kSetE1 || p.code == wire::kCellOn) && lvdtArmed_) {
    lvdtArmed_ = false;
    stopSeen_ = paused_ = false;
    reverse_ = 0;
    stream::LvdtStream(*this, p);
    return;
  }
  lvdtArmed_ = p.code == wire::kCellOff && PeekLvdtTable();
  wire::After after = wire::ShapeOf(p.code).after;
  switch (after) {
    case wire::After::None: break;
    case wire::After::AdcSum: {
      int count = p.code == wire::kCheckElectrode ? w(0) : w(1);
      int input = p.code == wire::kCheckElectrode ? -1 : w(0);
      double volts;
      int channel = 1;
      if (p.code == wire::kCheckElectrode) {
        volts = -CellPotential();  // the reference reads the cell's potential inverted
      } else if (input == 3 && substrateRan_) {
        volts = -SubstrateOpenCircuit();  // the substrate's potential input reads it negated
        substrateRelaxed_ += std::max(count, 0) * kAdcSamplePeriod;
      } else if (input == 9 || input == 3) {
        // The working electrode's potential negated, behind the current-bias offset and the
        // channel-1 stages (under the galvanostat no D.C. current flows: the rest potential).
        // With the cell disconnected, no potential reading begun and the read-out off the
        // input sees the DAC outputs through the stages: the path of the calibration.
        if (!cellSwitch_ && !potentialReading_ && !readOut_ && !immediateCell_)
          volts = DacPotential() * std::pow(10.0, gainStages_);
        else volts = (BiasOffset() - CellPotential()) * StageGain();
        if (input == 9 && opt_.failStage == 10) volts += 0.02;
      } else if (input == 2 && !cellSwitch_ && switch94_) {
        // The 1 kohm dummy cell of the channel-2 test, between electrode 2 and its input.
        double i2 = E2Potential() / 1000.0 + cell2_.Noise();
        if (opt_.failStage == 12 && sens2Code_ == 2 && gain2Stages_ == 0) i2 *= 1.15;
        volts = i2 / RangeScale2();
        channel = 2;
      } else if (input == 0 || input == 2) {
        double now = NowSec();
        double dt = std::max(1e-4, (now - lastStepTime_) * opt_.speed);
        lastStepTime_ = now;
        double i = cell_.Noise();
        if (!cellSwitch_ && input == 0 && TestLoadConnected()) i += TestLoadCurrent();
        if (Held()) {
          // In a stirred solution the current is the mass-transport-limited one;
          // what is reduced stays on the electrode as a deposit.
          i = stirring_ ? StirredCurrent() + i : cell_.Step(CellPotential(), dt);
          if (i < 0) deposit_ += -i * dt;
        }
        volts = ConverterVolts(i);
        channel = input == 2 ? 2 : 1;
      } else if (input == 10) {
        volts = DacPotential();  // ADC 2's calibration input
        channel = 2;
      } else {
        volts = 0;
        channel = 2;
      }
      double mean = AdcCode(volts, channel);
      std::uint64_t sum = static_cast<std::uint64_t>(std::llround(mean * std::max(count, 0)));
      SendLE(sum, 4);
      break;
    }
    case wire::After::OneByte: {
      std::uint8_t b = 1;  // a multiplexer is connected; the fast sweep is ready
      Send(&b, 1);
      break;
    }
    case wire::After::Ident: {
      auto r = IdentificationRecord();
      Send(r.data(), static_cast<int>(r.size()));
      break;
    }
    case wire::After::Accessory: {
      std::uint8_t b = wire::kAccessoryNone;
      Send(&b, 1);
      break;
    }
    case wire::After::TableCheck: SendLE(static_cast<std::uint16_t>(tableCheck_), 2); break;
    case wire::After::TableUpload: {
      for (int k = 0; k < w(0); ++k) {
        const int v = ReadWord(2000);
        if (v < 0) return;
        waveMemory_[static_cast<std::size_t>((w(1) + k) & 0xFFFF)] = static_cast<std::uint16_t>(v);
      }
      if (refuseTables_) {
        std::uint8_t no = 0x15;  // not stored
        Send(&no, 1);
        break;
      }
      tableCheck_ = w(2);
      std::uint8_t ack = wire::kStoreAck;
      Send(&ack, 1);
      break;
    }
    case wire::After::Trigger: {
      stopSeen_ = paused_ = false;
      if (!Pace(1.0)) return SendAfterStop();  // the trigger fires a second later
      std::uint8_t b = 0;
      Send(&b, 1);
      break;
    }
    case wire::After::StoreRead: {
      if (opt_.storeReplyLagSec > 0) SleepSec(opt_.storeReplyLagSec);
      for (int k = 0; k < w(1); ++k) {
        int at = w(0) + k;
        std::uint8_t b = at < static_cast<int>(sizeof store_) ? store_[at] : wire::kStoreErased;
        if (!Send(&b, 1)) return;
      }
      break;
    }
    case wire::After::StoreWrite: {
      if (!Unlock(wire::kUnlockBytes)) return;
      std::uint8_t ack = wire::kStoreAck;
      Send(&ack, 1);
      std::vector<std::uint8_t> data;
      for (int k = 0; k < w(1); ++k) {
        int b = ReadByte(2000);
        if (b < 0) return;
        data.push_back(static_cast<std::uint8_t>(b));
      }
      {
        std::lock_guard<std::mutex> lock(mu_);
        for (std::size_t k = 0; k < data.size(); ++k)
          if (w(0) + k < sizeof store_) store_[w(0) + k] = data[k];
      }
      Send(&ack, 1);
      break;
    }
    case wire::After::BootLoader: BootLoader(); break;
    case wire::After::StepCapture: {
      // The iR test's step: the double layer charges through Ru, i = dE / Ru exp(-t / (Ru Cdl A)),
      // sampled every dt after the values before the step; each value sums `averaging` readings.
      const Cell::Params& cp = cell_.params();
      const double dt = std::max(1, 65536 - w(2)) * 1e-8;
      const int avg = std::max(1, w(4));
      const double dE = (w(1) - w(0)) / 10000.0;
      const double tau = cp.ru * cp.cdl * cp.area;
      for (int k = 0; k < w(5) + w(6); ++k) {
        double i = cell_.Noise();
        if (k >= w(5)) i += dE / cp.ru * std::exp(-(k - w(5) + 1) * dt / tau);
        const double code = MeanCodeOf(ConverterVolts(i), 1) * avg;
        if (!SendLE(static_cast<std::uint64_t>(std::llround(code)), 3)) return;
      }
      break;
    }
    case wire::After::Overshoot: {
      // The step response under positive feedback: its damping falls as the compensated
      // resistance approaches Ru (critical at 90 %); the stabilizer doubles it. The reply is the
      // settled value, the extreme and the value before the step.
      const double ru = cell_.params().ru;
      const double u = std::max(ru - CompensatedResistance(), 0.0) / ru;
      const double zeta = u / 0.1 * (stabilizer_ ? 2.0 : 1.0);
      const double os = zeta < 1 ? std::exp(-M_PI * zeta / std::sqrt(1 - zeta * zeta)) : 0.0;
      const double x = 8192;
      SendLE(static_cast<std::uint64_t>(32768 - x), 2);
      SendLE(static_cast<std::uint64_t>(std::llround(32768 - x * (1 + os))), 2);
      SendLE(32768, 2);
      break;
    }
    case wire::After::CcTest:
      if (p.words.size() == 5) {
        // The step lasts the timer's time; a stop byte ends it without readings.
        const double reload = 65536 - w(1), n = w(3) + 65536.0 * w(4);
        const double ticks = w(2) == 0 ? reload : w(2) == 1 ? 12 * reload : w(2) == 2 ? n * reload : 12 * n * reload;
        stopSeen_ = paused_ = false;
        if (!Pace(ticks * 1e-8)) return SendAfterStop();
        SendLE(32768, 2);
        SendLE(32768 - 16384, 2);
      }
      break;
    case wire::After::ClosedLoop:
      if (w(0) == wire::kLoopPresence) {
        std::uint8_t b = 2;  // the closed-loop controller is present
        Send(&b, 1);
      } else if (w(0) >= wire::kLoopDacX && w(0) < wire::kLoopDacX + 3 && w(1) == 1) {
        loopDac_[w(0) - wire::kLoopDacX] = w(2);
      } else if (w(0) >= wire::kLoopReadX && w(0) < wire::kLoopReadX + 3) {
        // Its converter reads the DAC of the same axis: 10 V is +2 V of the +-2 V input span.
        const double volts = loopDac_[w(0) - wire::kLoopReadX] * 10.0 / 65535;
        SendLE(static_cast<std::uint64_t>(std::llround(8388608 + volts / 10 * 8388607)), 3);
      }
      break;
    case wire::After::StageMotion: {
      const int reply = PositionerMotion(p);
      if (reply < 0) return SendAfterStop();
      std::uint8_t b = static_cast<std::uint8_t>(reply);
      Send(&b, 1);
      break;
    }
    case wire::After::StagePosition: {
      // The table address within the period and the count of whole periods (16 bits, signed).
      const int axis = std::clamp(w(0) - 1, 0, 2);
      std::uint32_t address = 65535, periods = 0;
      {
        std::lock_guard<std::mutex> lock(mu_);
        const int period = positioner_.table.size() > 2 ? static_cast<int>(positioner_.table.size()) - 2 : 16000;
        if (positioner_.known[axis]) {
          const long long n = std::llround(positioner_.nm[axis]);
          const long long whole = n >= 0 ? n / period : -((-n + period - 1) / period);
          address = static_cast<std::uint32_t>(wire::kStepperTableStart + 2 * (n - whole * period));
          periods = static_cast<std::uint32_t>(whole) & 0xFFFF;
        }
      }
      SendLE(address, 2);
      SendLE(periods, 2);
      break;
    }
    case wire::After::StepperRead: {
      std::vector<std::uint16_t> cal;
      {
        std::lock_guard<std::mutex> lock(mu_);
        cal = positioner_.calibration;
      }
      for (int k = 0; k < w(0); ++k) {
        const std::size_t at = static_cast<std::size_t>(k / 2);
        std::uint8_t b = at < cal.size() ? static_cast<std::uint8_t>(k % 2 ? cal[at] >> 8 : cal[at] & 0xFF) : 255;
        if (!Send(&b, 1)) return;
      }
      break;
    }
    case wire::After::StepperWrite: {
      // The guard exchange (each byte echoed, then the ready byte), the data, the completion byte.
      if (!Unlock(wire::kUnlockBytes)) return;
      std::uint8_t ready = wire::kStepperReady;
      if (!Send(&ready, 1)) return;
      std::vector<std::uint16_t> words;
      for (int k = 0; k < w(0) / 2; ++k) {
        const int v = ReadWord(2000);
        if (v < 0) return;
        words.push_back(static_cast<std::uint16_t>(v));
      }
      {
        std::lock_guard<std::mutex> lock(mu_);
        (p.code == wire::kStepperCalibrationWrite ? positioner_.calibration : positioner_.table) = words;
      }
      std::uint8_t done = wire::kStepperReady;
      Send(&done, 1);
      break;
    }
    case wire::After::StageRelay:
      if (p.words.size() == 3) {
        // A Zaber stage instruction relayed to the stages: device, command, 32-bit data.
        const int device = w(0) & 0xFF, command = w(0) >> 8;
        const std::int32_t data =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(w(1)) | static_cast<std::uint32_t>(w(2)) << 16);
        int reply = 0;
        if (!ZaberStage(device, command, data, &reply)) break;  // a reset answers nothing
        std::uint8_t r[6] = {static_cast<std::uint8_t>(device == 0 ? 1 : device), static_cast<std::uint8_t>(command)};
        for (int k = 0; k < 4; ++k) r[2 + k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(reply) >> (8 * k));
        Send(r, 6);
      } else if (StreamFn fn = StreamFor(p.code)) {
        fn(*this, p);
      }
      break;
    case wire::After::RotationTable: {
      std::vector<std::uint16_t> table;
      for (int k = 0; k < 200; ++k) {
        const int v = ReadWord(2000);
        if (v < 0) return;
        table.push_back(static_cast<std::uint16_t>(v));
      }
      rotationTable_ = table;
      std::uint8_t ack = wire::kTableAck;
      Send(&ack, 1);
      break;
    }
    case wire::After::Start:
      if (StreamFn fn = StreamFor(p.code)) {
        stopSeen_ = paused_ = false;
        reverse_ = 0;
        // A held clock holds every stream's first reading too (a test that stops the run before
        // it depends on no reading coming), and a stop that came with the start ends it unsent.
        // The charge integrator's two idle readings answer its start at once (the stream holds
        // its first reading itself).
        if (p.code == wire::kStartCharge || Pace(0)) fn(*this, p);
      }
      break;
  }
}

bool Instrument::PeekLvdtTable() {
  // After a bare cell-off the program's next packet starts with the sync byte; the
  // LVDT monitor sends its 400 table words instead (the first one 32768).
  const int low = ReadByte(60);
  if (low < 0) return false;
  if (low == wire::kSyncByte || low == wire::kStopByte || low == wire::kPauseByte || low == wire::kResumeByte ||
      low == wire::kReverseByte) {
    pending_ = low;
    return false;
  }
  const int hi = ReadByte(2000);
  if (hi < 0) return false;
  // The monitor's table has 400 words; the other monitor loops send 200 (an inverted sine,
  // the first word 32768 as well) or 128 (a raw sine about 2298). The program sends a table
  // at once, so a 200-word table is one after which nothing follows.
  const int length = ((hi << 8) | low) == 2298 ? 128 : 400;
  for (int k = 1; k < length; ++k) {
    if (length == 400 && k == 200) {
      if (ReadByte(1000) < 0) break;  // 200 words
      if (ReadByte(2000) < 0) return false;
      continue;
    }
    if (ReadWord(2000) < 0) return false;
  }
  std::uint8_t ack = wire::kTableAck;
  Send(&ack, 1);
  return true;
}

int Instrument::TableWord(int address) const { return waveMemory_[static_cast<std::size_t>(address & 0xFFFF)]; }

double Instrument::ConfigScale(int word) {
  const int stages = ((word >> 4) & 1) + ((word >> 5) & 1) + ((word >> 6) & 1);
  return std::pow(10.0, -std::clamp((word & 15) + stages, 0, 12));
}

void Instrument::ApplyConfig(int word) {
  if ((word & 15) > 9) return;  // the charge integrator's configurations keep the current range
  sensCode_ = word & 15;
  gainStages_ = ((word >> 4) & 1) + ((word >> 5) & 1) + ((word >> 6) & 1);
}

double Instrument::BiasOffset() const { return (iBiasWord_ - 32768) * 10.0 / 32767 * 1.02564; }

int Instrument::HandshakeByte(double timeoutSeconds) {
  const int b = ReadByte(static_cast<int>(std::max(1.0, timeoutSeconds * 1000 / opt_.speed + 2000)));
  if (b == -2) return -2;
  if (b == wire::kStopByte) {
    Control(wire::kStopByte);
    return -3;
  }
  return b;
}

double Instrument::GeneratorFrequency(const std::vector<std::uint16_t>& b) {
  if (b.size() < 7) return 0;
  // Words: stage-2 word, stage 2 on, divider, frequency low, high, amplitude, output range.
  double clock = 50e6 / std::max<int>(1, b[2]);
  if (b[1]) clock /= std::max(1, 256 - b[0]);
  return (b[3] + 16384.0 * b[4]) * clock / 268435456.0;
}

double Instrument::GeneratorPeak(const std::vector<std::uint16_t>& b) {
  if (b.size() < 7) return 0;
  return b[5] / 4095.0 / (b[6] == 0 ? 10.0 : 1.0);
}

void Instrument::BootLoader() {
  // Program mode: the handshake, the erase, then the HEX text until it ends.
  std::string text;
  int records = 0;
  bool ok = false;
  if (Unlock(wire::kBootHandshake)) {
    SleepSec(0.1 / opt_.speed);  // erasing the flash
    std::uint8_t ready = wire::kBootReady;
    if (Send(&ready, 1)) {
      bool bad = false, ended = false;
      std::string line;
      for (;;) {
        int b = ReadByte(ended ? 300 : 2000);
        if (b < 0) break;
        if (text.size() >= static_cast<std::size_t>(wire::kFirmwareMaxBytes)) break;
        text.push_back(static_cast<char>(b));
        if (b != '\n' && b != '\r') {
          line.push_back(static_cast<char>(b));
          continue;
        }
        if (line.empty()) continue;
        // One record: ":LLAAAATT<data>CC" with the two's-complement checksum.
        auto hex = [&](std::size_t at) {
          if (at + 2 > line.size()) return -1;
          int v = 0;
          for (std::size_t k = at; k < at + 2; ++k) {
            char c = line[k];
            int d = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                             : -1;
            if (d < 0) return -1;
            v = v * 16 + d;
          }
          return v;
        };
        int len = line[0] == ':' ? hex(1) : -1;
        if (len < 0 || line.size() != static_cast<std::size_t>(11 + 2 * len)) {
          bad = true;
        } else {
          int sum = 0;
          for (std::size_t k = 1; k + 1 < line.size(); k += 2) sum += hex(k) < 0 ? 1000 : hex(k);
          int type = hex(7);
          if ((sum & 0xFF) != 0) bad = true;
          else if (type == 0) ++records;
          else if (type == 1) ended = true;
        }
        line.clear();
      }
      ok = !bad && ended;
    }
  }
  std::lock_guard<std::mutex> lock(mu_);
  firmware_ = text;
  firmwareRecords_ = ok ? records : -1;
}

int Instrument::PacketWaitMs(int ms) const { return static_cast<int>(ms * std::max(1.0, opt_.patience)); }

bool Instrument::HandlePacket(int first) {
  int second = ReadByte(PacketWaitMs(1000));
  if (second < 0) return false;
  Packet p;
  p.code = first | (second << 8);
  wire::CommandShape shape = wire::ShapeOf(p.code);
  p.counted = shape.counted;
  if (shape.counted) {
    int count = ReadWord(PacketWaitMs(1000));
    if (count < 0) return false;
    p.words.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
      int v = ReadWord(PacketWaitMs(1000));
      if (v < 0) return false;
      p.words.push_back(static_cast<std::uint16_t>(v));
    }
  }
  ArmFaults(p.code);
  Log(p);
  Apply(p);
  Answer(p);
  if (p.code == opt_.strayCheckAfterCommand && !strayed_) {
    strayed_ = true;
    const std::uint8_t pair[2] = {wire::kSyncByte, wire::kAnswerByte};
    Send(pair, 2);
  }
  return true;
}

void Instrument::Serve(const std::atomic<bool>* quit) {
  quit_ = quit;
  while (!(quit && quit->load())) {
    int b = ReadByte(50);
    if (b == -2) return;  // hung up
    if (b < 0) continue;
    if (Stalled()) continue;
    if (b == wire::kStopByte || b == wire::kPauseByte || b == wire::kResumeByte || b == wire::kReverseByte) {
      Control(static_cast<std::uint8_t>(b));
      continue;
    }
    if (b != wire::kSyncByte) continue;  // noise between packets
    // The link check, then (usually) a packet. A sync byte where a code should
    // start is the next link check.
    for (;;) {
      std::uint8_t echo = wire::kSyncByte;
      if (opt_.firstEchoLagSec > 0 && !echoed_) SleepSec(opt_.firstEchoLagSec);
      echoed_ = true;
      Send(&echo, 1);
      int id = ReadByte(PacketWaitMs(500));
      if (id < 0) break;
      if (id == wire::kSyncByte) continue;  // the program began the link check again
      {
        std::lock_guard<std::mutex> lock(mu_);
        idBytes_.push_back(static_cast<std::uint8_t>(id));
      }
      if (!wire::IsServedIdByte(static_cast<std::uint8_t>(id))) break;
      if (opt_.model != 0 && id != wire::IdByteForModel(opt_.model)) break;
      std::uint8_t answer = wire::kAnswerByte;
      Send(&answer, 1);
      int first = ReadByte(PacketWaitMs(2000));
      if (first < 0 || Stalled()) break;
      if (first == wire::kSyncByte) continue;
      HandlePacket(first);
      break;
    }
  }
}

std::vector<Packet> Instrument::Packets() const {
  std::lock_guard<std::mutex> lock(mu_);
  return packets_;
}
std::vector<std::uint8_t> Instrument::IdBytes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return idBytes_;
}
std::vector<std::uint8_t> Instrument::ControlBytes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return controlBytes_;
}
std::vector<long> Instrument::Turns() const {
  std::lock_guard<std::mutex> lock(mu_);
  return turns_;
}
std::vector<double> Instrument::SweepPotentials() const {
  std::lock_guard<std::mutex> lock(mu_);
  return sweepPotentials_;
}
std::string Instrument::FirmwareText() const {
  std::lock_guard<std::mutex> lock(mu_);
  return firmware_;
}
int Instrument::FirmwareRecords() const {
  std::lock_guard<std::mutex> lock(mu_);
  return firmwareRecords_;
}
std::vector<std::uint8_t> Instrument::Store() const {
  std::lock_guard<std::mutex> lock(mu_);
  return std::vector<std::uint8_t>(store_, store_ + sizeof store_);
}

double Instrument::StageGain() const { return std::pow(10.0, gainStages_); }

}  // namespace qevsim
