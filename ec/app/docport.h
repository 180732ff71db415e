// The document's port opener and link check, over the instrument port layer
// (CSerialPort on the one process-wide port).
#pragma once
#include <cstdint>

#include "instrument/serialport.h"
#include "instrument/wire.h"

namespace doclink {

// Baud rate of g_fastComSpeed.
int PortBaud();
// Closes the shared port and opens COM g_comPort with the link settings; no message. Sets g_linkOk.
bool OpenPortSilently();
// The link check on the open shared port; sets g_linkOk to the result.
bool CheckLink(int model);

}  // namespace doclink
