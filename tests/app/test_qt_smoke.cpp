// Starts the real program's host offscreen and renders the main window to an image.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMainWindow>
#include <QTimer>

#include "app/ecapp.h"
#include "base/frameflags.h"
#include "app/ecdoc.h"
#include "app/wiring.h"
#include "platform/qt/qt_host.h"
#include "setup/techselect.h"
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

    // A shortcut follows its command's state without its menu being opened: F5 (Run
    // Experiment) is refused during a run and works again once the run has ended.
    QAction* run = nullptr;
    QMenu* control = nullptr;
    for (QAction* top : host.MainWindow()->menuBar()->actions())
      if (top->menu())
        for (QAction* a : top->menu()->actions())
          if (a->shortcut() == QKeySequence(Qt::Key_F5)) run = a, control = top->menu();
    ASSERT_NE(run, nullptr);
    auto* doc = static_cast<CEcDoc*>(app.ActiveDocument());
    ASSERT_NE(doc, nullptr);
    doc->m_runRequested = 1;
    emit control->aboutToShow();  // the user opens Control during the run
    EXPECT_FALSE(run->isEnabled());
    doc->m_runRequested = 0;      // the run ends
    host.RefreshCommandUI();      // what the program does when idle
    EXPECT_TRUE(run->isEnabled());
    QTimer::singleShot(0, [&] {
      if (app.GetMainFrame()->OnClose()) app.Quit(0);
    });
    EXPECT_EQ(host.Exec(), 0);
    app.ExitInstance();
  }
  platform::SetHost(nullptr);
}

namespace platform {
int RunQtDialog(Dialog& dialog, QWidget* parent);
}

// Electrochemical Techniques: typed letters are swallowed, the arrows still move the list.
TEST(QtHost, TechniqueListIgnoresTypedLetters) {
  TempHome home;
  int argc = 1;
  char name[] = "qev";
  char* argv[] = {name, nullptr};
  platform::QtHost host(argc, argv);
  platform::SetHost(&host);
  {
    CM2360 dlg;
    dlg.m_technique = 0;
    int before = -2, afterLetter = -2, afterDown = -2;
    QTimer::singleShot(0, [&] {
      QWidget* w = QApplication::activeModalWidget();
      auto* list = w ? w->findChild<QListWidget*>() : nullptr;
      if (list) {
        list->setFocus();
        before = list->currentRow();
        for (int key : {Qt::Key_S, Qt::Key_C, Qt::Key_1}) {
          QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(key)).toLower());
          QApplication::sendEvent(list, &press);
        }
        afterLetter = list->currentRow();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(list, &down);
        afterDown = list->currentRow();
      }
      if (w) static_cast<QDialog*>(w)->reject();
    });
    platform::RunQtDialog(dlg, nullptr);
    EXPECT_GE(before, 0);
    EXPECT_EQ(afterLetter, before);
    EXPECT_EQ(afterDown, before + 1);
  }
  platform::SetHost(nullptr);
}

// The view's window asks the view for its pointer as the pointer comes in (and as it
// moves): in the circuit editor's fitting mode the fit cursor, else the arrow.
TEST(QtHost, ViewWindowAsksTheViewForItsCursor) {
  TempHome home;
  int argc = 1;
  char name[] = "qev";
  char* argv[] = {name, nullptr};
  platform::QtHost host(argc, argv);
  platform::SetHost(&host);
  {
    CEcApp app;
    app.SetWindowSystem(&host);
    ASSERT_TRUE(app.InitInstance());
    host.PumpMessages();
    auto* mdi = host.MainWindow()->findChild<QMdiArea*>();
    ASSERT_NE(mdi, nullptr);
    ASSERT_FALSE(mdi->subWindowList().isEmpty());
    QWidget* canvas = mdi->subWindowList().front()->widget();
    ASSERT_NE(canvas, nullptr);
    struct Case { int sim, fit; Qt::CursorShape shape; } cases[] = {{1, 1, Qt::BusyCursor}, {1, 0, Qt::ArrowCursor}};
    for (const Case& c : cases) {
      g_impSimMode = c.sim, g_impFitMode = c.fit;
      QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), canvas->mapToGlobal(QPointF(20, 20)));
      QApplication::sendEvent(canvas, &enter);
      EXPECT_EQ(canvas->cursor().shape(), c.shape);
    }
    g_impSimMode = g_impFitMode = 0;
    app.GetMainFrame()->OnClose();
    app.ExitInstance();
  }
  platform::SetHost(nullptr);
}
