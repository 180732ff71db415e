// qev-sim: the simulated instrument. Prints the device path of its
// pseudo-terminal on the first line and serves until killed.
#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include "sim.h"

int main() {
  int fd = -1;
  std::string path = qevsim::OpenTerminal(fd);
  if (path.empty()) {
    std::fprintf(stderr, "qev-sim: cannot open a pseudo-terminal\n");
    return 1;
  }
  std::printf("%s\n", path.c_str());
  std::fflush(stdout);
  unsigned char buf[256];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 1000) > 0) {
      if (read(fd, buf, sizeof buf) < 0) usleep(10000);
    }
  }
}
