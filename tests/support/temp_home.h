// A fresh program folder (QEV_HOME) for one test, removed afterwards.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/paths.h"

// Ties the folder and QEV_HOME to the object's lifetime, resetting the program directory after
// each change of the variable.
class TempHome {
 public:
  TempHome() {
    // mkdtemp overwrites the X's in place, so this must be a writable array.
    char tmpl[] = "/tmp/qev-test-XXXXXX";
    dir_ = mkdtemp(tmpl);
    setenv("QEV_HOME", dir_.c_str(), 1);
    platform::ResetProgramDir();
  }
  ~TempHome() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    unsetenv("QEV_HOME");
    platform::ResetProgramDir();
  }
  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};
