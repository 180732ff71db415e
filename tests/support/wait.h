// Waits on a condition, never on a guess at how long something takes: the tests share a
// loaded machine, so the bound is generous and only ends a wait that would never end.
#pragma once
#include <unistd.h>

#include <chrono>

// True once cond() holds; false when it still does not after `seconds`.
template <class Cond>
bool WaitUntil(Cond&& cond, double seconds = 30.0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    usleep(1000);
  }
  return true;
}
