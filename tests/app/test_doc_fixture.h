// A fresh program folder and a headless host for document tests.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "base/settings.h"
#include "platform/headless/headless_host.h"
#include "platform/paths.h"

// Gives each test its own directory, named from process id and test name, and sets the environment
// before resetting the program directory and settings; teardown deletes the directory.
class DocFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("qev_doc_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    setenv("QEV_HOME", dir_.c_str(), 1);
    // Ports 1 to 12 start without a device; a test sets its own entry afterwards.
    for (int n = 1; n <= 12; ++n) setenv(("QEV_COM" + std::to_string(n)).c_str(), "/nonexistent/qev-port", 1);
    platform::ResetProgramDir();
    ResetAllSettings();
  }
  void TearDown() override {
    // With an error_code, a filesystem error during removal does not throw out of teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
  platform::ScopedHeadlessHost host_;
};
