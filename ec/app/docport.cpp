#include "app/docport.h"

#include "app/settings.h"
#include "platform/serial.h"
#include "platform/ui.h"

// Weak: the instrument subsystem's port layer owns the flag once it is linked in.
__attribute__((weak)) std::int32_t g_linkOk = 0;

namespace doclink {

std::uint8_t IdentificationByte(int model) { return static_cast<std::uint8_t>(0x40 + (model % 61)); }

int PortBaud() { return g_fastComSpeed ? 115200 : 19200; }

bool OpenPortSilently() {
  g_linkOk = 0;
  auto& port = platform::ThePort();
  port.Close();
  if (g_comPort < 1 || g_comPort > 12) return false;
  if (!port.OpenCom(g_comPort)) return false;
  port.Purge();
  if (!port.Configure(PortBaud())) return false;
  g_linkOk = 1;
  return true;
}

namespace {
// Reads until want arrives (other bytes are dropped) or the deadline passes.
bool AwaitByte(std::uint8_t want) {
  auto& port = platform::ThePort();
  std::uint32_t start = platform::TickCount();
  for (;;) {
    std::uint8_t b = 0;
    int n = port.ReadAvailable(&b, 1);
    if (n < 0) return false;
    if (n == 1) {
      if (b == want) return true;
      continue;
    }
    if (platform::TickCount() - start >= static_cast<std::uint32_t>(kLinkTimeoutMs)) return false;
    platform::Sleep(1);
  }
}
}  // namespace

bool CheckLink(int model) {
  auto& port = platform::ThePort();
  g_linkOk = 0;
  if (!port.IsOpen()) return false;
  if (!port.WriteByte(kSyncByte) || !AwaitByte(kSyncByte)) return false;
  if (!port.WriteByte(IdentificationByte(model))) return false;
  if (!AwaitByte(kAnswerByte)) return false;
  g_linkOk = 1;
  return true;
}

}  // namespace doclink
