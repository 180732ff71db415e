// The simulated instrument: serves the wire protocol on a pseudo-terminal.
#pragma once
#include <string>

namespace qevsim {

struct Options {
  double speed = 1.0;
};

// Opens a pseudo-terminal; returns the device path of its terminal side, or "" on failure.
std::string OpenTerminal(int& masterFd);

}  // namespace qevsim
