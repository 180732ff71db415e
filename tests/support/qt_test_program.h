// The whole program on the offscreen Qt host: runner hooks installed, the application started
// with its main window and first document.
#pragma once
#include <QMainWindow>

#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "app/wiring.h"
#include "support/qt_test_host.h"

class QtTestProgram : public QtTestHost {
 public:
  // False when the program does not start. A width above 0 sizes the main window first.
  bool Start(int width = 0, int height = 0) {
    app.SetWindowSystem(&host());
    if (!app.InitInstance()) return false;
    if (width > 0) host().MainWindow()->resize(width, height);
    host().PumpMessages();
    return true;
  }
  CEcDoc* Doc() { return dynamic_cast<CEcDoc*>(app.ActiveDocument()); }
  // Ends the program as File > Exit does, with every document taken as saved (no prompts).
  void Close() {
    for (auto* d : app.Documents())
      if (auto* c = dynamic_cast<CEcDoc*>(d)) c->m_dataSaved = 1;
    app.GetMainFrame()->OnClose();
    app.ExitInstance();
  }

 private:
  struct Hooks {
    Hooks() { InstallRunnerHooks(); }
  } hooks_;

 public:
  CEcApp app;
};
