// Where a test finds the simulated instrument, the program and the test data: the environment
// when it names them (ctest does), else this build tree. A test that needs one that is in
// neither fails and says which.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "build_tree_paths.h"

namespace build_tree {

inline std::string Pick(const char* variable, const char* built) {
  const char* v = std::getenv(variable);
  return v && *v ? v : built;
}

// Empty when neither names one; the caller fails with Missing().
inline std::string Sim() { return Pick("QEV_SIM", QEV_BUILD_SIM); }
inline std::string Program() { return Pick("QEV_PROGRAM", QEV_BUILD_PROGRAM); }
inline std::string TestData() { return Pick("QEV_TEST_DATA", QEV_BUILD_TEST_DATA); }

inline std::string Missing(const char* what, const char* variable) {
  return std::string(what) + " is not built in this tree and " + variable + " does not name one";
}

}  // namespace build_tree
