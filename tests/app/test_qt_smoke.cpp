// Starts the real program's host offscreen and renders the main window to an image.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "app/doccmds.h"
#include "app/docdialogs.h"
#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "app/wiring.h"
#include "base/frameflags.h"
#include "base/techname.h"
#include "circuitsim/circuit.h"
#include "circuitsim/impsim.h"
#include "controls/prompts.h"
#include "controls/runprompts.h"
#include "cvsim/cvfit.h"
#include "instrument/runflags.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_host.h"
#include "setup/techselect.h"
#include "support/own_run_control.h"
#include "support/qt_test_program.h"

TEST(QtHost, MainWindowRendersOffscreen) {
  QtTestProgram p;
  platform::QtHost& host = p.host();
  CEcApp& app = p.app;
  const TempHome& home = p.home();
  {
    ASSERT_TRUE(p.Start());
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
}

// The file dialogs name each file type once, though the program's descriptions carry
// their patterns already ("Data Files (*.bin)").
TEST(QtHost, FileDialogFiltersNameEachPatternOnce) {
  struct Case {
    platform::FileFilter filter;
    const char* shown;
  } cases[] = {
      {{"QEV binary data files (*.bin)", "*.bin"}, "QEV binary data files (*.bin)"},
      {{"Data Files (*.bin) ", "*.bin"}, "Data Files (*.bin)"},
      {{"*.bin", "*.bin"}, "*.bin"},
      {{"Macro Files", "*.mcr;*.txt"}, "Macro Files (*.mcr *.txt)"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::FileFilterText({c.filter}).toStdString(), c.shown);
  EXPECT_EQ(platform::FileFilterText({cases[0].filter, cases[1].filter}).toStdString(),
            "QEV binary data files (*.bin);;Data Files (*.bin)");
}

namespace platform {
int RunQtDialog(Dialog& dialog, QWidget* parent);
}

// Electrochemical Techniques: typed letters are swallowed, the arrows still move the list.
TEST(QtHost, TechniqueListIgnoresTypedLetters) {
  QtTestHost qt;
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
}

// System Setup's twelve COM ports are one Tab stop, the chosen port; the arrows move within
// them, round their ends, and choose the port. The dialog's two-option groups keep their stops.
TEST(QtHost, SystemSetupComPortsAreOneTabStopWalkedWithTheArrows) {
  QtTestHost qt;
  CSystem2 dlg;
  dlg.m_comIndex = 2;
  dlg.m_fastSpeed = 0;
  dlg.m_oriental = 0;
  dlg.m_dataLengthIndex = 0;
  auto q = platform::MakeQtDialog(dlg, nullptr);
  std::map<int, QRadioButton*> button;
  for (QRadioButton* b : q->findChildren<QRadioButton*>()) button[b->property("controlId").toInt()] = b;
  auto com = [](int index) { return CSystem2::kIdComFirst + index; };
  // The ports the Tab key stops at, walking the dialog's focus chain once round.
  auto stops = [&] {
    std::vector<int> s;
    QWidget* w = q.get();
    do {
      w = w->nextInFocusChain();
      const int id = w->property("controlId").toInt();
      if (id >= com(0) && id <= com(11) && (w->focusPolicy() & Qt::TabFocus)) s.push_back(id - com(0));
    } while (w != q.get());
    return s;
  };
  ASSERT_EQ(button.size(), 24u);
  EXPECT_EQ(stops(), std::vector<int>{2});
  const struct {
    int from;
    Qt::Key key;
    int to;
  } moves[] = {{2, Qt::Key_Down, 3}, {3, Qt::Key_Right, 4}, {4, Qt::Key_Up, 3},    {3, Qt::Key_Left, 2},
               {0, Qt::Key_Up, 11},  {11, Qt::Key_Down, 0}, {0, Qt::Key_Left, 11}, {11, Qt::Key_Right, 0}};
  for (const auto& m : moves) {
    SCOPED_TRACE(std::to_string(m.from) + " -> " + std::to_string(m.to));
    QKeyEvent press(QEvent::KeyPress, m.key, Qt::NoModifier);
    QApplication::sendEvent(button[com(m.from)], &press);
    EXPECT_EQ(dlg.CheckedRadio(com(0)), m.to);
    EXPECT_EQ(stops(), std::vector<int>{m.to});
  }
  button[com(7)]->click();  // a click moves the stop too
  EXPECT_EQ(stops(), std::vector<int>{7});
  for (int id : {CSystem2::kIdStandardSpeed, 1198, CSystem2::kId60Hz, CSystem2::kId50Hz})
    EXPECT_TRUE(button[id]->focusPolicy() & Qt::TabFocus) << id;
  dlg.Command(platform::kIdcOk);
  EXPECT_EQ(dlg.m_comIndex, 7);
}

// The view's window asks the view for its pointer as the pointer comes in (and as it
// moves): an edit pending in the circuit editor shows the editor's cursor, even in fitting
// mode; else fitting mode shows the fit cursor, else the arrow.
TEST(QtHost, ViewWindowAsksTheViewForItsCursor) {
  QtTestProgram p;
  platform::QtHost& host = p.host();
  CEcApp& app = p.app;
  {
    ASSERT_TRUE(p.Start());
    auto* mdi = host.MainWindow()->findChild<QMdiArea*>();
    ASSERT_NE(mdi, nullptr);
    ASSERT_FALSE(mdi->subWindowList().isEmpty());
    QWidget* canvas = mdi->subWindowList().front()->widget();
    ASSERT_NE(canvas, nullptr);
    auto* doc = static_cast<CEcDoc*>(app.ActiveDocument());
    ASSERT_NE(doc, nullptr);
    const std::int32_t technique = doc->m_technique;
    struct Case {
      int sim, fit, placing;
      Qt::CursorShape shape;
    } cases[] = {{1, 1, 0, Qt::BusyCursor},
                 {1, 0, 0, Qt::ArrowCursor},
                 {1, 1, 1, Qt::PointingHandCursor},
                 {1, 0, 1, Qt::PointingHandCursor}};
    for (const Case& c : cases) {
      g_impSimMode = c.sim, g_impFitMode = c.fit;
      // A placing tool picked in the circuit editor of impedance data.
      doc->m_technique = kTechImp, doc->m_circuitEditorOn = c.placing;
      doc->ImpSimEngine().m_request = c.placing ? circuit::TypeInfo(1)->request : 0;
      QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), canvas->mapToGlobal(QPointF(20, 20)));
      QApplication::sendEvent(canvas, &enter);
      EXPECT_EQ(canvas->cursor().shape(), c.shape);
    }
    g_impSimMode = g_impFitMode = 0;
    doc->m_circuitEditorOn = 0, doc->ImpSimEngine().m_request = 0, doc->m_technique = technique;
    app.GetMainFrame()->OnClose();
    app.ExitInstance();
  }
}

// Sim > CV Simulate and Sim > CV Fitting in the real host: the work starts from the view's
// paint, draws into the view's canvas while it pumps, and leaves its curve in the view (the
// dialogs the fit opens are confirmed as they open without a display). With
// QEV_DIALOG_IMAGES set, pictures of the view during and after each are written there.
TEST(QtHost, SimulationAndFitDrawInTheView) {
  QtTestProgram p;
  platform::QtHost& host = p.host();
  CEcApp& app = p.app;
  const TempHome& home = p.home();
  const char* dir = std::getenv("QEV_DIALOG_IMAGES");
  const std::string out = dir ? dir : home.dir();
  {
    ASSERT_TRUE(p.Start());
    auto* doc = static_cast<CEcDoc*>(app.ActiveDocument());
    ASSERT_NE(doc, nullptr);
    auto* mdi = host.MainWindow()->findChild<QMdiArea*>();
    ASSERT_NE(mdi, nullptr);
    QWidget* canvas = mdi->subWindowList().front()->widget();
    doc->m_technique = doc->m_params.m_technique = 0;
    doc->m_mechanismText = "A + e = B\r\n";
    SimSettings& s = doc->m_simSettings;
    s.reactions[1][0] = 2e-3f, s.reactions[1][1] = 0.0f, s.reactions[1][2] = 0.4f;
    s.species[1][0] = 0.001f;
    s.flags[0] = 1;  // the concentration profile beside the curve
    s.flags[2] = 0;
    doc->m_simValue4 = 2000;  // 2 ms per point
    ExperimentParams& p = doc->m_params;
    p.m_initE = p.m_highE = 0.5f;
    p.m_lowE = -0.5f;
    p.m_initPolarity = 0;
    p.m_scanRate = 0.1f;
    p.m_segments = p.m_sweepSegments = 2;
    p.m_si = 0.01f;

    // The view pictured while the work runs: the last picture taken before it ended.
    QImage live;
    int ticks = 0;
    bool watching = true;
    std::function<void()> watch = [&] {
      if ((doc->m_simRequested || g_cvFitPass > 0) && ++ticks % 10 == 0) live = canvas->grab().toImage();
      if (watching) QTimer::singleShot(5, watch);
    };
    QTimer::singleShot(0, watch);
    app.DispatchCommand(ID_SIM_CV_SIMULATE);
    for (int i = 0; i < 200 && (doc->m_simRequested || doc->m_pointCount != 200); ++i) host.PumpMessages();
    EXPECT_EQ(doc->m_pointCount, 200);
    EXPECT_EQ(doc->Title(), "Sim Unsaved");
    EXPECT_FALSE(live.isNull());
    if (!live.isNull()) live.save(QString::fromStdString(out + "/sim_live.png"));
    host.PumpMessages();
    EXPECT_TRUE(canvas->grab().toImage().save(QString::fromStdString(out + "/sim_done.png")));

    // The fit from a decade off.
    live = QImage();
    s.reactions[1][0] = 2e-4f;
    app.DispatchCommand(ID_SIM_CV_FITTING);
    for (int i = 0; i < 400 && (doc->CvFitRequested() || g_cvFitPass > 0 || !doc->m_cvFitResult); ++i)
      host.PumpMessages();
    watching = false;
    EXPECT_EQ(doc->m_cvFitResult, 1);
    EXPECT_NEAR(s.reactions[1][0] / 2e-3f, 1.0f, 0.1f);
    if (!live.isNull()) live.save(QString::fromStdString(out + "/fit_live.png"));
    host.PumpMessages();
    EXPECT_TRUE(canvas->grab().toImage().save(QString::fromStdString(out + "/fit_done.png")));
    app.GetMainFrame()->OnClose();
    app.ExitInstance();
  }
}

namespace {

// The Qt host as on a screen: dialogs run in their own window (offscreen here) instead of
// being confirmed as they open. It starts without one, so the document's start-up boxes are logged.
class ScreenHost : public platform::QtHost {
 public:
  using QtHost::QtHost;
  bool screen = false;
  bool IsHeadless() const override { return !screen && QtHost::IsHeadless(); }
};

}  // namespace

// On a screen the countdown prompts close by themselves: the macro word "delay" goes on
// after its time, and the cell-on, purge, stir and repetitive-run prompts end with their
// count at 0, never before their time. The upper bound only catches a prompt that does not
// close: a busy machine delays the one-second timer by seconds.
TEST(QtHost, CountdownPromptsCloseByThemselvesOnAScreen) {
  for (int n = 1; n <= 12; ++n) setenv(("QEV_COM" + std::to_string(n)).c_str(), "/nonexistent/qev-port", 1);
  TempHome home;
  int argc = 1;
  char name[] = "qev";
  char* argv[] = {name, nullptr};
  ScreenHost host(argc, argv);
  platform::SetHost(&host);
  {
    TestDoc doc;
    host.screen = true;
    auto timed = [](const std::function<int()>& run, int& result) {
      const std::uint32_t t0 = platform::TickCount();
      result = run();
      return platform::TickCount() - t0;
    };
    int result = 0;
    doc.m_macro.line = "delay:2";
    std::uint32_t took = timed([&] { return doc.ExecMacroCommand(); }, result);
    EXPECT_EQ(result, 1);
    EXPECT_GE(took, 2000u);
    EXPECT_LE(took, 12000u);

    const struct {
      const char* caption;
      std::function<std::unique_ptr<CTimedPrompt>()> make;
      int remainingId;
    } cases[] = {
        {"Cell On Prompt", [] { return std::make_unique<CCleanPrm>(); }, CCountdownPrompt::kIdRemaining},
        {"Purge Prompt", [] { return std::make_unique<CPurgePrm>(); }, CCountdownPrompt::kIdRemaining},
        {"Stir Prompt", [] { return std::make_unique<CStirPrm>(); }, CCountdownPrompt::kIdRemaining},
        {"Repetitive Run Prompt", [] { return std::make_unique<CMrunPrm1>(); }, CRunPromptBase::kIdRemaining},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.caption);
      auto p = c.make();
      EXPECT_EQ(p->Caption(), c.caption);
      if (auto* count = dynamic_cast<CCountdownPrompt*>(p.get())) count->m_total = count->m_remaining = 1;
      if (auto* run = dynamic_cast<CMrunPrm1*>(p.get())) run->m_interval = run->m_remaining = 1, run->m_total = 2;
      took = timed([&] { return p->DoModal(); }, result);
      EXPECT_EQ(result, platform::kIdOk);
      EXPECT_GE(took, 1000u);
      EXPECT_LE(took, 11000u);
      EXPECT_EQ(p->GetText(c.remainingId), "0");
    }
  }
  platform::SetHost(nullptr);
}

// Window > Windows... > Cascade keeps each document window whole: a title bar apart, all
// inside the document area, each large enough for its plot. With QEV_ARRANGE_IMAGES set to
// a folder, the main window after each arrangement is written there to be looked at.
TEST(QtHost, CascadeAndTileKeepTheDocumentWindowsWhole) {
  QtTestProgram p;
  platform::QtHost& host = p.host();
  ASSERT_TRUE(p.Start(1200, 800));
  ASSERT_NE(p.app.NewDocument(), nullptr);
  host.PumpMessages();
  auto* mdi = host.MainWindow()->findChild<QMdiArea*>();
  ASSERT_NE(mdi, nullptr);
  const char* dir = std::getenv("QEV_ARRANGE_IMAGES");
  for (int how : {0, 2}) {
    SCOPED_TRACE(how == 0 ? "cascade" : "tile vertically");
    host.ArrangeChildren(how);
    host.PumpMessages();
    const QRect area = mdi->viewport()->rect();
    const auto windows = mdi->subWindowList();
    ASSERT_EQ(windows.size(), 2);
    for (QMdiSubWindow* w : windows) {
      EXPECT_TRUE(area.contains(w->geometry())) << w->geometry().x() << "," << w->geometry().y();
      EXPECT_GE(w->width(), how == 0 ? area.width() * 2 / 3 : area.width() / 2 - 2);
      EXPECT_GE(w->height(), how == 0 ? area.height() * 2 / 3 : area.height() - 2);
    }
    if (how == 0) EXPECT_NE(windows[0]->geometry().topLeft(), windows[1]->geometry().topLeft());
    if (dir) host.MainWindow()->grab().save(QString("%1/arrange-%2.png").arg(dir).arg(how));
  }
  QTimer::singleShot(0, [&] {
    if (p.app.GetMainFrame()->OnClose()) p.app.Quit(0);
  });
  EXPECT_EQ(host.Exec(), 0);
  p.app.ExitInstance();
}

#include <QFontDialog>
#include <QFontInfo>

// The font chooser opens at the font in use: the family drawn for the stored face (the axis
// title's "Times New Roman" is drawn with a serif family of this system), bold, at its size.
TEST(QtHost, FontChooserOpensAtTheFontInUse) {
  QtTestHost qt;
  struct Case {
    platform::FontSpec spec;
    bool bold, italic;
  } cases[] = {
      {{"Times New Roman", -21, 700}, true, false},
      {{"Arial", -11, 400, true}, false, true},
      {{"Courier New", -16, 700}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec.face);
    QFontDialog dlg;
    dlg.setCurrentFont(platform::FontChooserStart(c.spec));
    const QFont shown = dlg.currentFont();
    EXPECT_EQ(shown.family().toStdString(), QFontInfo(QFont(QString::fromStdString(c.spec.face))).family().toStdString());
    EXPECT_EQ(shown.bold(), c.bold);
    EXPECT_EQ(shown.italic(), c.italic);
    EXPECT_EQ(shown.pixelSize() > 0 ? shown.pixelSize() : static_cast<int>(shown.pointSizeF() * 96 / 72 + 0.5),
              -c.spec.height);
  }
}

// The main window around the circuit editor, as a user sees it at 1280 wide: every button of
// the main toolbar shown (none pushed into an overflow menu), the editor's toolbar alone while
// it is on and gone after it, the window at its size again afterwards, the title naming the
// document. With QEV_DIALOG_IMAGES set, pictures of each stage are written there.
TEST(QtHost, MainWindowAroundTheCircuitEditor) {
  QtTestProgram p;
  platform::QtHost& host = p.host();
  CEcApp& app = p.app;
  const char* dir = std::getenv("QEV_DIALOG_IMAGES");
  auto save = [&](const char* name) {
    if (dir) host.MainWindow()->grab().save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
  };
  auto bar = [&](const char* title) -> QToolBar* {
    for (QToolBar* tb : host.MainWindow()->findChildren<QToolBar*>())
      if (tb->windowTitle() == title) return tb;
    return nullptr;
  };
  // Every action of a shown toolbar has its button shown.
  auto allShown = [&](QToolBar* tb) {
    int hidden = 0;
    for (QAction* a : tb->actions())
      if (!a->isSeparator() && (!tb->widgetForAction(a) || !tb->widgetForAction(a)->isVisible())) ++hidden;
    return hidden == 0;
  };
  {
    ASSERT_TRUE(p.Start(1280, 700));
    host.MainWindow()->show();
    host.PumpMessages();
    auto* doc = p.Doc();
    ASSERT_NE(doc, nullptr);
    const QSize before = host.MainWindow()->size();
    QToolBar* main = bar("Main Toolbar");
    QToolBar* sim = bar("Simulation Toolbar");
    ASSERT_NE(main, nullptr);
    ASSERT_NE(sim, nullptr);
    EXPECT_TRUE(allShown(main));
    EXPECT_NE(host.MainWindow()->windowTitle().toStdString().find(doc->Title()), std::string::npos)
        << host.MainWindow()->windowTitle().toStdString();
    save("main-window");

    doc->m_technique = doc->m_params.m_technique = 14;
    for (int i = 0; i < 3; ++i) host.PumpMessages();
    app.DispatchCommand(ID_SIM_MECHANISM);
    for (int i = 0; i < 5; ++i) host.PumpMessages();
    EXPECT_TRUE(sim->isVisibleTo(host.MainWindow()));
    EXPECT_FALSE(main->isVisibleTo(host.MainWindow()));
    save("circuit-editor");

    app.DispatchCommand(ID_CIRCUIT_EXIT);
    for (int i = 0; i < 5; ++i) host.PumpMessages();
    EXPECT_FALSE(sim->isVisibleTo(host.MainWindow()));
    EXPECT_TRUE(main->isVisibleTo(host.MainWindow()));
    EXPECT_TRUE(allShown(main));
    EXPECT_EQ(host.MainWindow()->size(), before);
    save("after-circuit-editor");
    QTimer::singleShot(0, [&] {
      doc->m_dataSaved = 1;
      if (app.GetMainFrame()->OnClose()) app.Quit(0);
    });
    EXPECT_EQ(host.Exec(), 0);
    app.ExitInstance();
  }
}

// Long work draws on the view's canvas between paints, and the window shows again only the
// parts each drawing changed: the window (as the screen holds it, not painted afresh) shows
// every shape the work draws, a fill over a fill of the same colour, and the canvas cleared.
TEST(QtHost, WorkOnTheCanvasShowsEveryShapeAndTheClearing) {
  QtTestProgram p;
  platform::QtHost& host = p.host();
  CEcApp& app = p.app;
  {
    ASSERT_TRUE(p.Start(900, 640));
    host.MainWindow()->show();
    for (int i = 0; i < 3; ++i) host.PumpMessages();
    platform::View* view = app.ActiveView();
    auto* mdi = host.MainWindow()->findChild<QMdiArea*>();
    ASSERT_TRUE(view && mdi && !mdi->subWindowList().isEmpty());
    QWidget* canvas = mdi->subWindowList().front()->widget();
    // What the screen holds over the view, and the canvas itself (a fresh paint of it).
    auto shown = [&] {
      host.PumpMessages();
      const QPoint at = canvas->mapTo(host.MainWindow(), QPoint(0, 0));
      return QGuiApplication::primaryScreen()
          ->grabWindow(host.MainWindow()->winId(), at.x(), at.y(), canvas->width(), canvas->height())
          .toImage()
          .convertToFormat(QImage::Format_RGB32);
    };
    auto drawn = [&] { return canvas->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    ASSERT_EQ(shown(), drawn());

    const platform::Color px[4] = {0x0000ff, 0x00ff00, 0xff0000, 0};
    const platform::Point line[3] = {{500, 8000}, {1500, 9000}, {2500, 7000}};
    const platform::Point poly[3] = {{6000, 8000}, {7000, 9500}, {8000, 8000}};
    const std::function<void(platform::DrawContext&)> steps[] = {
        [](platform::DrawContext& dc) { dc.MoveTo(300, 300), dc.LineTo(9700, 2000); },
        [&](platform::DrawContext& dc) { dc.Polyline(line, 3); },
        [&](platform::DrawContext& dc) { dc.Polygon(poly, 3); },
        [](platform::DrawContext& dc) { dc.Rectangle({3000, 6000, 4500, 4000}); },
        [](platform::DrawContext& dc) { dc.Ellipse({5000, 6000, 6500, 4000}); },
        [](platform::DrawContext& dc) { dc.Arc({7000, 6000, 8500, 4000}, {8500, 5000}, {7000, 5000}); },
        [](platform::DrawContext& dc) { dc.SetPixel(9000, 3000, 0xff); },
        [](platform::DrawContext& dc) { dc.TextOut(1000, 3000, "Error = 0.01"); },
        [&](platform::DrawContext& dc) { dc.DrawPixels({2000, 2500, 2400, 2000}, px, 2, 2); },
        [](platform::DrawContext& dc) { dc.FillRect({4000, 3500, 5000, 2500}, 0xff0000); },
        [](platform::DrawContext& dc) { dc.FillRect({3500, 3800, 6000, 2200}, 0xff0000); },  // over the last
    };
    // Twice: the second time on a canvas the work itself cleared before.
    for (int round = 0; round < 2; ++round) {
      for (size_t i = 0; i < std::size(steps); ++i) {
        {
          auto dc = view->OpenCanvas();
          const platform::Size size = dc->DeviceSize();
          dc->SetLogicalFrame(10000, 10000, {0, 0, size.cx, size.cy});
          dc->SetPen({platform::PenStyle::Solid, 60, 0x008000});
          dc->SetBrush({platform::BrushStyle::Solid, 0x00c0ff});
          steps[i](*dc);
        }
        ASSERT_EQ(shown(), drawn()) << "round " << round << ", after step " << i;
      }
      {
        auto dc = view->OpenCanvas();
        dc->SetLogicalFrame(10000, 10000, {0, 0, dc->DeviceSize().cx, dc->DeviceSize().cy});
        dc->FillRect({0, 0, 10000, 10000}, 0xffffff);
      }
      const QImage cleared = shown();
      EXPECT_EQ(cleared, drawn());
      QImage white(cleared.size(), QImage::Format_RGB32);
      white.fill(Qt::white);
      EXPECT_EQ(cleared, white) << "round " << round;
    }
    app.GetMainFrame()->OnClose();
    app.ExitInstance();
  }
}
