/*
 * Turns the dialogs' settings into file bytes and back. One AnalysisTransfer call serves both
 * directions: writing appends to bytes_, reading copies from at_ onward. Callers read the whole
 * file, pass TransferHeader first, then move the fields in file order; the first bad read clears
 * ok_ for good, so one check at the end suffices.
 */
#include "dataproc/analysisfile.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/replacefile.h"
#include "platform/text.h"

namespace {

// Indexed by AnalysisKind, so the rows must stay in the enum's order.
const AnalysisKindInfo kKinds[] = {
    {"cal", 100, "Calibration Curve Error", "Not a calib data file.", "File must have a .cal extension.",
     "Data Files (*.cal) "},
    {"sa", 101, "Standard Addition Error", "Not a standard addition data file.", "File must have a .sa extension.",
     "Data Files (*.sa) "},
    {"rep", 102, "Data File Report Error", "Not a report file.", "File must have a .rep extension.",
     "Data Files (*.rep) "},
    {"td", 103, "Time Dependence Error", "Not a time dependence file.", "File must have a .td extension.",
     "Data Files (*.td) "},
};

constexpr std::size_t kMaxFileBytes = 1 << 20;

}  // namespace

const AnalysisKindInfo& KindInfo(AnalysisKind kind) { return kKinds[static_cast<int>(kind)]; }

void AnalysisTransfer::Raw(void* p, std::size_t n) {
  if (!reading_) {
    bytes_.append(static_cast<const char*>(p), n);
    return;
  }
  // at_ never passes the size, so the subtraction cannot wrap.
  if (!ok_ || bytes_.size() - at_ < n) {
    ok_ = false;
    return;
  }
  std::memcpy(p, bytes_.data() + at_, n);
  at_ += n;
}

// The files are little-endian, as this program's platforms are.
void AnalysisTransfer::Word(std::uint32_t& v) { Raw(&v, 4); }
void AnalysisTransfer::Int(std::int32_t& v) { Raw(&v, 4); }
void AnalysisTransfer::Float(float& v) { Raw(&v, 4); }

void AnalysisTransfer::Reserved(std::int32_t& member) {
  // Writing repeats the member's value five times; reading leaves the last of the five in it.
  for (int k = 0; k < 5; ++k) Int(member);
}
void AnalysisTransfer::Reserved(float& member) {
  for (int k = 0; k < 5; ++k) Float(member);
}

void AnalysisTransfer::Text(std::string& utf8) {
  if (!reading_) {
    std::string units = platform::Utf8ToUtf16le(utf8);
    if (units.size() > 2 * kAnalysisTextChars) {
      units.resize(2 * kAnalysisTextChars);
      // Never leave half a surrogate pair behind.
      const auto last = static_cast<unsigned char>(units[units.size() - 1]);
      // In little-endian order the last byte is the high half of the last unit, and D8 to DB marks
      // the first half of a pair.
      if (last >= 0xD8 && last <= 0xDB) units.resize(units.size() - 2);
    }
    std::uint32_t n = static_cast<std::uint32_t>(units.size());
    Word(n);
    bytes_ += units;
    return;
  }
  std::uint32_t n = 0;
  Word(n);
  if (!ok_) return;
  if (n > 2 * kAnalysisTextChars || bytes_.size() - at_ < n) {
    ok_ = false;
    return;
  }
  // An odd count loses its last byte in the text, but at_ still moves by the full count, so the
  // next field is found.
  utf8 = platform::Utf16leToUtf8(std::string_view(bytes_).substr(at_, n & ~1u));
  at_ += n;
}

void AnalysisTransfer::ReservedTexts() {
  for (int k = 0; k < 5; ++k) {
    std::string dropped;
    Text(dropped);
  }
}

bool TransferHeader(AnalysisTransfer& t, AnalysisKind kind, std::uint32_t& version) {
  std::uint32_t type = KindInfo(kind).typeWord;
  t.Word(type);
  if (!t.Ok() || type != KindInfo(kind).typeWord) return false;
  t.Word(version);
  return t.Ok();
}

bool ReadAnalysisBytes(const std::string& path, std::string& bytes) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  bytes.clear();
  char buf[4096];
  // The final short block sets the fail state, yet gcount still tells how many bytes came.
  while (f.read(buf, sizeof buf) || f.gcount() > 0) {
    bytes.append(buf, static_cast<std::size_t>(f.gcount()));
    if (bytes.size() > kMaxFileBytes) return false;
  }
  return !f.bad();
}

bool WriteAnalysisBytes(const std::string& path, const std::string& bytes) {
  // Beside the file and renamed over it: a failed save keeps the earlier file.
  return platform::WriteWholeFile(path, bytes);
}
