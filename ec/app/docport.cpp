/*
 * Opens and checks the instrument's port through short-lived CSerialPort objects with error
 * messages off, reducing each result to true or false.
 */
#include "app/docport.h"

#include "base/settings.h"

namespace doclink {

int PortBaud() { return g_fastComSpeed ? 115200 : 19200; }

bool OpenPortSilently() {
  CSerialPort port;
  port.m_showErrors = 0;
  return port.OpenPort() != 0;
}

bool CheckLink(int model) {
  CSerialPort port;
  port.m_showErrors = 0;
  port.m_model = model;
  return port.CheckLink() != 0;
}

}  // namespace doclink
