// Starts the real program's host offscreen and renders the main window to an image.
#include <gtest/gtest.h>

#include <QImage>
#include <QMainWindow>
#include <QTimer>

#include "app/ecapp.h"
#include "app/wiring.h"
#include "platform/qt/qt_host.h"
#include "support/temp_home.h"

TEST(QtHost, MainWindowRendersOffscreen) {
  TempHome home;
  int argc = 1;
  char name[] = "qev";
  char* argv[] = {name, nullptr};
  platform::QtHost host(argc, argv);
  platform::SetHost(&host);
  InstallRunnerHooks();
  {
    CEcApp app;
    app.SetWindowSystem(&host);
    ASSERT_TRUE(app.InitInstance());
    host.PumpMessages();
    QImage img = host.MainWindow()->grab().toImage();
    EXPECT_GE(img.width(), 400);
    EXPECT_GE(img.height(), 250);
    // Not blank: the menu bar, toolbars and the document window draw something.
    int distinct = 0;
    QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); y += 7)
      for (int x = 0; x < img.width(); x += 7)
        if (img.pixel(x, y) != first) ++distinct;
    EXPECT_GT(distinct, 50);
    EXPECT_TRUE(img.save(QString::fromStdString(home.path("main.png"))));
    QTimer::singleShot(0, [&] {
      if (app.GetMainFrame()->OnClose()) app.Quit(0);
    });
    EXPECT_EQ(host.Exec(), 0);
    app.ExitInstance();
  }
  platform::SetHost(nullptr);
}
