// A document on the headless host with a fresh program folder and no instrument port:
// the macro lines run against it one by one (Line) or as a whole macro (Run).
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "app/ecdoc.h"
#include "base/settings.h"
#include "platform/headless/headless_host.h"
#include "support/own_run_control.h"
#include "support/temp_home.h"

class MacroDocFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int n = 1; n <= 12; ++n) setenv(("QEV_COM" + std::to_string(n)).c_str(), "/nonexistent/qev-port", 1);
    ResetAllSettings();
    doc = std::make_unique<TestDoc>();
    host->boxes.clear();
  }
  std::int32_t Line(const std::string& line) {
    doc->m_macro.line = line;
    return doc->ExecMacroCommand();
  }
  void Run(const std::string& text) {
    g_macroText = text;
    doc->RunMacro();
  }
  TempHome home;
  platform::ScopedHeadlessHost host;
  std::unique_ptr<CEcDoc> doc;
};
