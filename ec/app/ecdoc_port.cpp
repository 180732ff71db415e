// Opening the serial port from the document, and the start-up port search.
#include "app/docport.h"
#include "app/ecdoc.h"
#include "base/settings.h"
#include "instrument/serialport.h"
#include "platform/serial.h"
#include "platform/text.h"
#include "platform/ui.h"

std::int32_t CEcDoc::OpenComPort() {
  // An open port, or one that a run or an instrument command is using, is left as it is.
  if (g_linkOk || InstrumentBusy()) return 0;
  auto& port = platform::ThePort();
  port.Close();
  if (g_comPort < 1 || g_comPort > 12) {  // no such port name
    ShowError(kMsgComPort);
    return 0;
  }
  if (!port.OpenCom(g_comPort)) {
    ShowError(kMsgComPort, CSerialPort::InUseText(g_comPort));
    return 0;
  }
  port.Purge();
  if (!port.Configure(doclink::PortBaud())) {
    ShowError(g_comPort == 1 ? kMsgCom1InUse : kMsgComPortInUse);
    return 0;
  }
  g_linkOk = 1;
  return 1;
}

std::int32_t CEcDoc::ReopenComPort() {
  if (InstrumentBusy()) return 0;
  g_linkOk = 0;
  return OpenComPort();
}

void CEcDoc::ScanComPorts(std::vector<unsigned>& ports) {
  ports.clear();
  for (int n = 1; n <= 12; ++n) {
    g_comPort = n;
    if (doclink::OpenPortSilently() && doclink::CheckLink(m_model)) ports.push_back(static_cast<unsigned>(n));
  }
}

void CEcDoc::FindInstrumentPort() {
  const std::int32_t saved = g_comPort;
  std::vector<unsigned> found;
  ScanComPorts(found);
  if (found.empty()) {
    g_comPort = saved;
  } else if (found.size() == 1) {
    g_comPort = static_cast<std::int32_t>(found[0]);
    SaveSettings(1);
  } else {
    g_comPort = static_cast<std::int32_t>(found[0]);
    for (size_t i = 1; i < found.size(); ++i)
      if (static_cast<std::int32_t>(found[i]) == saved) g_comPort = saved;
    SaveSettings(1);
    if (g_comPort != saved)
      platform::MessageBox(platform::Format("Instrument detected on COM %d.\n\nTo change COM ports, use the Setup > "
                                            "System command.",
                                            g_comPort));
  }
  // The scan leaves the handle on the last port it tried: open the chosen one.
  ReopenComPort();
}
