// CImpSimEngine: circuit files (*.imp). Layout: the 11 characters "QEV_imp_sim", the link
// count L, links 1..L (180 bytes each), the word N + 1000 x layout, elements 1..N (276 bytes
// each in layout 1, 216 in the older layout 0). Writing always uses layout 1.
#include <cstdio>
#include <cstring>
#include <vector>

#include "circuitsim/impsim.h"
#include "platform/paths.h"
#include "platform/replacefile.h"
#include "platform/ui.h"

using namespace circuit;

namespace {
constexpr char kSignature[11] = {'Q', 'E', 'V', '_', 'i', 'm', 'p', '_', 's', 'i', 'm'};
constexpr std::size_t kLargestFile = 11 + 4 + kMaxLinks * sizeof(CircuitLink) + 4 + kLastElement * sizeof(CircuitElement);

void NotImpSim() { platform::MessageBox("It is not ImpSim file!", "ERROR"); }
}  // namespace

bool CImpSimEngine::SaveImpFile() {
  std::string bytes(kSignature, sizeof kSignature);
  auto put = [&bytes](const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); };
  const std::int32_t L = m_linkCount, word = m_N + 1000;
  put(&L, 4);
  for (int l = 1; l <= L; ++l) put(&m_link[l], sizeof(CircuitLink));
  put(&word, 4);
  for (int k = 1; k <= m_N; ++k) put(&m_el[k], sizeof(CircuitElement));
  // Written beside the target and renamed over it (through a link, the file it names), so a
  // failed write leaves the old file.
  std::string notKept;
  if (!platform::WriteWholeFile(m_filePath, bytes, nullptr, &notKept)) {
    platform::MessageBox("Can not open file for write.", "ERROR");
    return false;
  }
  if (!notKept.empty()) platform::MessageBox(notKept, "Warning");
  return true;
}

bool CImpSimEngine::LoadImpFile() {
  std::FILE* f = std::fopen(m_filePath.c_str(), "rb");
  if (!f) {
    platform::MessageBox("This file is not exist!", "ERROR");
    return false;
  }
  std::vector<unsigned char> bytes(kLargestFile + 1);
  const std::size_t size = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return LoadImpBytes(bytes.data(), size);
}

bool CImpSimEngine::LoadImpBytes(const unsigned char* bytes, std::size_t size) {
  std::size_t at = 0;
  auto take = [&](void* to, std::size_t n) {
    if (at + n > size) return false;
    std::memcpy(to, bytes + at, n);
    at += n;
    return true;
  };
  char sig[11];
  if (!take(sig, sizeof sig) || std::memcmp(sig, kSignature, sizeof sig) != 0) {
    NotImpSim();
    return false;
  }
  // Everything is read into temporaries; the circuit changes only when the whole file is good.
  std::int32_t L = 0, word = 0;
  static_assert(sizeof(CircuitLink) == 180);
  std::vector<CircuitLink> links(kLinkSlots);
  std::vector<CircuitElement> el(kElementSlots);
  if (!take(&L, 4) || L < 0 || L > kMaxLinks) {
    NotImpSim();
    return false;
  }
  for (int l = 1; l <= L; ++l)
    if (!take(&links[l], sizeof(CircuitLink))) {
      NotImpSim();
      return false;
    }
  if (!take(&word, 4) || word < 0 || word / 1000 >= 2) {
    NotImpSim();
    return false;
  }
  const int layout = word / 1000, N = word - 1000 * layout;
  if (N < 2 || N > kLastElement) {
    NotImpSim();
    return false;
  }
  for (int k = 1; k <= N; ++k) {
    bool ok;
    if (layout == 0) {
      OldCircuitElement old;
      ok = take(&old, sizeof old);
      if (ok) el[k] = ConvertOldElement(old);
    } else {
      ok = take(&el[k], sizeof(CircuitElement));
    }
    if (!ok) {
      NotImpSim();
      return false;
    }
  }
  if (!TakeCircuit(N, L, el.data(), links.data())) {
    NotImpSim();
    return false;
  }
  for (int k = 3; k <= m_N; ++k) {
    CircuitElement& e = m_el[k];
    bool anyFree = false;
    for (int p = 0; p < e.paramCount; ++p) {
      m_savedValue[k][p] = e.value[p];
      anyFree = anyFree || !e.fixed[p];
    }
    if (anyFree) SetTypeLimits(k);
    for (int p = 0; p < e.paramCount; ++p)
      if (e.fixed[p]) e.lower[p] = e.upper[p] = e.value[p];
  }
  m_mode = m_direction = 0;
  ClearPointerState();
  return true;
}
