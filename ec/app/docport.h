// The least of the instrument link that the document's port opener and port
// scan need until the port layer of the instrument subsystem takes over: the
// link-ok flag, opening a port silently and the link check over the one
// process-wide port (platform::ThePort()).
#pragma once
#include <cstdint>

extern std::int32_t g_linkOk;  // 1 while a configured port is open (or the last link check succeeded)

namespace doclink {

// Link check bytes: the instrument echoes the sync byte, then answers the
// model's identification byte with the answer byte, each within 110 ms.
constexpr std::uint8_t kSyncByte = 0x5A;
constexpr std::uint8_t kAnswerByte = 0xA5;
std::uint8_t IdentificationByte(int model);
constexpr int kLinkTimeoutMs = 110;

// Baud rate of g_fastComSpeed.
int PortBaud();
// Closes the shared port and opens COM g_comPort with the link settings; no message. Sets g_linkOk.
bool OpenPortSilently();
// The link check on the open shared port; sets g_linkOk to the result.
bool CheckLink(int model);

}  // namespace doclink
