// qev: the program. The Qt host with the application object; with
// QT_QPA_PLATFORM=offscreen it runs without a display.
#include <cstring>
#include <string>
#include <vector>

#include "app/ecapp.h"
#include "app/wiring.h"
#include "platform/endsignal.h"
#include "platform/qt/qt_host.h"
#include "platform/replacefile.h"

int main(int argc, char** argv) {
  platform::IgnoreFileSizeSignal();
  platform::InstallEndSignals();
  platform::QtHost host(argc, argv);
  platform::SetHost(&host);
  InstallRunnerHooks();
  int code;
  {
    CEcApp app;
    for (int i = 1; i < argc; ++i) app.args.push_back(argv[i]);
    bool smoke = !app.args.empty() && app.args[0] == "--headless-smoke";
    if (smoke) app.args.erase(app.args.begin());
    app.SetWindowSystem(&host);
    if (!app.InitInstance()) {
      app.ExitInstance();
      platform::SetHost(nullptr);
      return 1;
    }
    if (smoke) {
      // A start-up check without a display: start, then close at once.
      host.PostCall([&app] {
        if (app.GetMainFrame()->OnClose()) app.Quit(0);
      });
    }
    code = app.QuitRequested() ? app.ExitCode() : host.Exec();
    app.ExitInstance();
  }
  platform::SetHost(nullptr);
  return code;
}
