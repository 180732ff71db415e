// The simulation file: one transfer routine over the field list.
#include "cvsim/simfile.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "platform/text.h"

namespace {

// A byte image written or read field by field; a read past the end leaves the field as it was.
class SimIo {
 public:
  explicit SimIo(std::string* out) : out_(out) {}
  explicit SimIo(const std::string& in) : in_(&in) {}
  bool Reading() const { return in_ != nullptr; }
  bool ended = false;  // a read ran out of bytes

  void Transfer(void* p, std::size_t n) {
    if (out_) {
      out_->append(static_cast<const char*>(p), n);
      return;
    }
    if (ended || in_->size() - pos_ < n) {
      ended = true;
      return;
    }
    std::memcpy(p, in_->data() + pos_, n);
    pos_ += n;
  }
  void U16(std::int32_t& v) {
    unsigned char b[2] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>((v >> 8) & 0xFF)};
    Transfer(b, 2);
    if (Reading() && !ended) v = b[0] | (b[1] << 8);
  }
  void Char16(char16_t& c) {
    std::int32_t v = c;
    U16(v);
    c = static_cast<char16_t>(v);
  }
  void F32(float& f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    unsigned char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
    Transfer(b, 4);
    if (!Reading() || ended) return;
    u = b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24);
    std::memcpy(&f, &u, 4);
  }
  std::size_t Remaining() const { return in_ ? in_->size() - pos_ : 0; }

 private:
  std::string* out_ = nullptr;
  const std::string* in_ = nullptr;
  std::size_t pos_ = 0;
};

// The fields in file order; the text itself follows.
void TransferFields(SimIo& io, MechanismParams& p, SweepParams& s, char16_t letters[11]) {
  for (std::int32_t* v : {&p.displayProfile, &p.dimensionless, &p.preset, &p.system, &p.speciesCount,
                          &p.equationCount, &s.sensIndex})
    io.U16(*v);
  for (float* v : {&p.temperature, &p.area, &p.resistance, &p.capacitance, &s.initE, &s.highE, &s.lowE,
                   &s.sweepSegments, &s.polarity, &s.scanRate, &s.quietTime, &s.sensitivity, &s.sampleInterval})
    io.F32(*v);
  for (int r = 0; r < 14; ++r) io.F32(p.rate[r]), io.F32(p.second[r]), io.F32(p.alpha[r]);
  for (int i = 0; i < 10; ++i) io.F32(p.conc[i]), io.F32(p.diff[i]);
  for (int i = 0; i < 5; ++i) io.Char16(letters[i]);
  for (int i = 0; i < 56; ++i) io.Char16(p.equations[i / 8][i % 8]);
}

bool Finite(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// The limits the parameter dialogs hold these values to. A file may ask for no more than they
// allow: a sweep of more segments, or of a step or rate past them, would keep the simulator
// busy far beyond anything a user could have typed.
struct Limit {
  const char* label;  // as the dialog names the value
  float lo, hi;
  bool whole;  // an integer field or a list
};
constexpr Limit kTemperature{"Temperature (Deg C)", -273.0f, 1000.0f, false};
constexpr Limit kPotential[3] = {
    {"Init E (V)", -10.0f, 10.0f, false}, {"High E (V)", -10.0f, 10.0f, false}, {"Low E (V)", -10.0f, 10.0f, false}};
constexpr Limit kPolarity{"Initial Scan Polarity", 0.0f, 1.0f, true};
constexpr Limit kScanRate{"Scan Rate (V/s)", 1e-6f, 1e7f, false};
constexpr Limit kSegments{"Sweep Segments", 1.0f, 1000000.0f, true};
constexpr Limit kSampleInterval{"Sample Interval (V)", 0.001f, 0.05f, false};
constexpr Limit kAlpha{"alpha", 0.0f, 1.0f, false};
constexpr Limit kConcentration{"concentration", 0.0f, 10.0f, false};
constexpr Limit kDiffusion{"diffusion coefficient", 0.0f, 0.001f, false};

// Empty when v keeps to the limit, else what is wrong (the owner, such as "species 2", first).
std::string Outside(const Limit& l, float v, const std::string& owner = {}) {
  if (v >= l.lo && v <= l.hi && (!l.whole || v == std::trunc(v))) return {};
  return platform::Format("%s%s = %s is outside %s to %s%s.", owner.c_str(), l.label, platform::FormatG(v, 7).c_str(),
                          platform::FormatG(l.lo, 7).c_str(), platform::FormatG(l.hi, 7).c_str(),
                          l.whole ? " (a whole number)" : "");
}

std::string FirstOutside(const MechanismParams& p, const SweepParams& s) {
  std::string why = Outside(kTemperature, p.temperature);
  const float potentials[3] = {s.initE, s.highE, s.lowE};
  for (int k = 0; k < 3 && why.empty(); ++k) why = Outside(kPotential[k], potentials[k]);
  for (const auto& [limit, v] : {std::pair{kPolarity, s.polarity}, std::pair{kScanRate, s.scanRate},
                                 std::pair{kSegments, s.sweepSegments}, std::pair{kSampleInterval, s.sampleInterval}})
    if (why.empty()) why = Outside(limit, v);
  for (int r = 1; r <= kMaxEquations && why.empty(); ++r)
    why = Outside(kAlpha, p.alpha[r], platform::Format("Equation %d: ", r));
  for (int i = 1; i <= kMaxSpecies && why.empty(); ++i) {
    const std::string owner = platform::Format("Species %d: ", i);
    why = Outside(kConcentration, p.conc[i], owner);
    if (why.empty()) why = Outside(kDiffusion, p.diff[i], owner);
  }
  return why;
}

}  // namespace

std::string FirstChars(const std::string& utf8, std::size_t count) {
  std::size_t i = 0, chars = 0;
  while (i < utf8.size() && chars < count) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    i += len;
    ++chars;
  }
  return utf8.substr(0, std::min(i, utf8.size()));
}

std::string WriteSimImage(const CSimMechanism& m) {
  std::string out;
  SimIo io(&out);
  MechanismParams p = m.m_mech;
  SweepParams s = m.m_sweep;
  char16_t letters[11];
  std::memcpy(letters, m.m_letters, sizeof letters);
  TransferFields(io, p, s, letters);
  std::string ansi;
  // Characters outside the code page cannot stand in a mechanism anyway; they become '?'.
  if (!platform::Utf8ToAnsi(FirstChars(m.m_workingText, kMaxTextChars), ansi)) {
    ansi.clear();
    for (char c : FirstChars(m.m_workingText, kMaxTextChars))
      if (!(static_cast<unsigned char>(c) & 0x80)) ansi.push_back(c);
      else if ((static_cast<unsigned char>(c) & 0xC0) == 0xC0) ansi.push_back('?');
  }
  if (ansi.size() > kSimTextRoom) ansi.resize(kSimTextRoom);
  std::int32_t n = static_cast<std::int32_t>(ansi.size());
  io.U16(n);
  io.Transfer(ansi.data(), ansi.size());
  return out;
}

bool ReadSimImage(const std::string& bytes, CSimMechanism& m, std::string* why) {
  if (why) why->clear();
  SimIo io(bytes);
  MechanismParams p = m.m_mech;
  SweepParams s = m.m_sweep;
  char16_t letters[11];
  std::memcpy(letters, m.m_letters, sizeof letters);
  TransferFields(io, p, s, letters);
  std::string text = m.m_workingText;
  if (!io.ended) {
    std::int32_t n = -1;
    io.U16(n);
    if (!io.ended) {
      if (static_cast<std::size_t>(n) > kSimTextRoom || static_cast<std::size_t>(n) > io.Remaining()) return false;
      std::string ansi(static_cast<std::size_t>(n), '\0');
      io.Transfer(ansi.data(), ansi.size());
      text = platform::AnsiToUtf8(ansi);
    }
  }
  // Counts, indexes and values the program could not have written make it no simulation file.
  if (p.displayProfile > 1 || p.dimensionless > 1 || p.preset >= kPresetCount || p.system > 1 ||
      p.speciesCount > kMaxSpecies || p.equationCount > kMaxEquations || s.sensIndex > 15)
    return false;
  const float scalars[] = {p.temperature, p.area, p.resistance, p.capacitance, s.initE, s.highE, s.lowE,
                           s.sweepSegments, s.polarity, s.scanRate, s.quietTime, s.sensitivity, s.sampleInterval};
  if (!Finite(scalars, 13) || !Finite(p.rate, 14) || !Finite(p.second, 14) || !Finite(p.alpha, 14) ||
      !Finite(p.conc, 10) || !Finite(p.diff, 10))
    return false;
  if (std::string outside = FirstOutside(p, s); !outside.empty()) {
    if (why) *why = std::move(outside);
    return false;
  }
  p.text = text;
  m.m_mech = p;
  m.m_sweep = s;
  m.m_sweep.segments = s.sweepSegments;
  std::memcpy(m.m_letters, letters, sizeof letters);
  m.m_workingText = text;
  return true;
}
