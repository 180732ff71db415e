// qev-sim: the simulated instrument. Prints the device path of its
// pseudo-terminal on the first line and serves until killed (or until a
// hang-up fault closes the terminal).
#include <cstdio>
#include <string>

#include "sim.h"

int main(int argc, char** argv) {
  qevsim::Options opt;
  std::string error;
  if (!qevsim::ParseOptions(argc, argv, &opt, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  int fd = -1;
  std::string path = qevsim::OpenTerminal(fd);
  if (path.empty()) {
    std::fprintf(stderr, "qev-sim: cannot open a pseudo-terminal\n");
    return 1;
  }
  std::printf("%s\n", path.c_str());
  std::fflush(stdout);
  qevsim::Instrument instrument(fd, opt);
  instrument.Serve(nullptr);
  return 0;
}
