#include "sim.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace qevsim {

std::string OpenTerminal(int& masterFd) {
  masterFd = posix_openpt(O_RDWR | O_NOCTTY);
  if (masterFd < 0) return {};
  if (grantpt(masterFd) != 0 || unlockpt(masterFd) != 0) {
    close(masterFd);
    masterFd = -1;
    return {};
  }
  const char* name = ptsname(masterFd);
  if (!name) return {};
  termios t;
  if (tcgetattr(masterFd, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(masterFd, TCSANOW, &t);
  }
  return name;
}

}  // namespace qevsim
