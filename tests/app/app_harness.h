// Starts the application on the headless host in a fresh program folder.
#pragma once
#include <memory>

#include "app/ecapp.h"
#include "app/mainframe.h"
#include "app/wiring.h"
#include "platform/headless/headless_host.h"
#include "support/temp_home.h"

struct AppHarness {
  TempHome home;
  platform::ScopedHeadlessHost host;
  std::unique_ptr<CEcApp> app;
  explicit AppHarness(std::vector<std::string> args = {}, bool init = true) {
    InstallRunnerHooks();
    app = std::make_unique<CEcApp>();
    app->args = std::move(args);
    app->SetWindowSystem(&host.get());
    if (init) started = app->InitInstance();
  }
  ~AppHarness() {
    app->ExitInstance();
    // The application is destroyed here, while the host whose address it was given and the
    // temporary home still exist.
    app.reset();
  }
  CMainFrame* frame() { return app->MainFrame(); }
  // This initializer runs before the constructor body, so the InitInstance result is kept; it
  // stays false when init is false.
  bool started = false;
};
