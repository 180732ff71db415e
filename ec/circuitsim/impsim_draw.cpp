// CImpSimEngine: number texts, signals and the refusal texts of the editor.
#include <algorithm>
#include <cmath>

#include "circuitsim/impsim.h"
#include "platform/text.h"
#include "platform/ui.h"

using namespace circuit;

std::string CImpSimEngine::FormatValue(float v) {
  const float a = std::fabs(v);
  if (!(a >= 9e-21f)) return "0";
  if (a >= 9e21f) return "Great";
  return platform::Trim(platform::Format("%10.4g", static_cast<double>(v)));
}

int CImpSimEngine::CompactNumber(std::string& t) {
  if (t.size() < 2) return static_cast<int>(t.size()) + 1;
  size_t i = 2;
  while (i < t.size() && i < 30) {
    const bool afterE = t[i - 1] == 'e';
    const bool afterEMinus = t[i - 1] == '-' && t[i - 2] == 'e';
    if ((t[i] == '+' && afterE) || (t[i] == '0' && (afterE || afterEMinus))) {
      t.erase(i, 1);
      continue;
    }
    ++i;
  }
  return static_cast<int>(i);
}

std::string CImpSimEngine::FormatInteger(int v) {
  if (v < -90000 || v > 90000) return "Great";
  return platform::Format("%d", v);
}

void CImpSimEngine::SignalBeep() {
  using platform::BeepKind;
  static const BeepKind kSeries[8] = {BeepKind::Default, BeepKind::Default, BeepKind::Default, BeepKind::Default,
                                      BeepKind::Default, BeepKind::Error,   BeepKind::Warning, BeepKind::Information};
  for (BeepKind k : kSeries) platform::Beep(k);
}

void CImpSimEngine::PumpMessages() { platform::PumpMessages(); }

void CImpSimEngine::ShowTransientText(int x, int y, const char* text) {
  m_lastMessage = text;
  SignalBeep();
  if (!m_dc) return;
  m_dc->TextOut(x, y, text);
  RedrawCircuit(m_dc);
  // The text stays two seconds; the window keeps answering meanwhile.
  const std::uint32_t start = platform::TickCount();
  while (platform::TickCount() - start < 2000) {
    PumpMessages();
    platform::Sleep(20);
  }
  SignalBeep();
}

void CImpSimEngine::RedrawCircuit(DC* dc) { (void)dc; }

void CImpSimEngine::ClearPointerState() { m_selElement = m_selLink = m_selPoint = 0; }
