// The real program's window with real dialogs on an X display (the test brings its own server),
// driven as a user would: Sim > Mechanism and Sim > CV Simulate, Analysis > Calibration Curve.
// With QEV_SIM_WINDOW or QEV_CALIB_WINDOW set, a picture of the window is written there.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/doccmds.h"
#include "app/ecapp.h"
#include "app/ecdoc.h"
#include "base/settings.h"
#include "base/techname.h"
#include "platform/types.h"
#include "support/qt_test_program.h"
#include "view/ecview.h"
#include "view/view_fixture.h"

namespace {

// Message boxes are answered as they open and their texts kept; each dialog that opens is
// handed to the next script queued.
class Answerer {
 public:
  std::vector<std::string> boxes;
  std::deque<std::function<void(QDialog*)>> scripts;
  std::string boxPicture;  // when set, a picture of the next box is written there
  Answerer() { Watch(); }
  ~Answerer() { *alive_ = false; }

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  void Watch() {
    QTimer::singleShot(5, [this, alive = alive_] {
      if (!*alive) return;
      Watch();  // first: a script may open a dialog of its own and wait in it
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxes.push_back(box->text().toStdString());
        if (!boxPicture.empty()) box->grab().save(QString::fromStdString(boxPicture));
        boxPicture.clear();
        box->accept();
      } else if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget()); dlg && !scripts.empty()) {
        auto script = std::move(scripts.front());
        scripts.pop_front();
        script(dlg);
      }
    });
  }
};

// Waits on the window's events (the answerer's watch brings one at least every 5 ms) until
// done() holds, then lets the window catch up.
void WaitFor(platform::QtHost& host, const std::function<bool()>& done) {
  for (int i = 0; i < 20000 && !done(); ++i) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_TRUE(done());
  for (int i = 0; i < 5; ++i) host.PumpMessages();
}

QPushButton* Button(QWidget* w, const QString& text) {
  for (QPushButton* b : w->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

void Type(QWidget* into, const QString& text) {
  into->setFocus();
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(into, &press);
  }
}

void Choose(QComboBox* combo, const QString& entry) {
  const int i = combo->findText(entry);
  ASSERT_GE(i, 0);
  combo->setCurrentIndex(i);
  emit combo->activated(i);
}

// Pixels of the colour the voltammogram is drawn in.
int CurvePixels(const QImage& img) {
  const platform::Color k = g_curveColors[0];
  const QColor c(platform::RedOf(k), platform::GreenOf(k), platform::BlueOf(k));
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (QColor(img.pixel(x, y)) == c) ++n;
  return n;
}

}  // namespace

// The program on the test's X display, with real dialogs (offscreen the host confirms them
// unseen), its boxes answered from its start on, its window 1000 x 700; ended as File > Exit
// ends it.
class QtWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    started_ = p.Start(1000, 700);
    ASSERT_TRUE(started_);
  }
  void TearDown() override {
    if (started_) p.Close();
  }

 private:
  struct Display {
    Display() { setenv("QT_QPA_PLATFORM", "xcb", 1); }  // before the host starts Qt
  } display_;
  bool started_ = false;

 protected:
  QtTestProgram p;
  platform::QtHost& host = p.host();
  CEcApp& app = p.app;
  Answerer answer;
};

TEST_F(QtWindows, MechanismFromTheDialogIsSimulated) {
  CEcDoc* doc = p.Doc();
  ASSERT_NE(doc, nullptr);
  auto settle = [&] {
    WaitFor(host, [&] { return !doc->m_mechanismRequested && !doc->m_simRequested && answer.scripts.empty(); });
  };

  // "User Input": the typed mechanism comes back in the dialog and is the one simulated.
  answer.scripts.push_back([](QDialog* w) {
    Choose(w->findChildren<QComboBox*>().front(), "User Input");
    Type(w->findChild<QPlainTextEdit*>(), "A + e = B");
    Button(w, "OK")->click();
  });
  app.DispatchCommand(ID_SIM_MECHANISM);
  settle();
  EXPECT_EQ(doc->m_mechanismText, "A + e = B");
  std::string reopened;
  answer.scripts.push_back([&](QDialog* w) {
    reopened = w->findChild<QPlainTextEdit*>()->toPlainText().toStdString();
    // A sweep from 0.5 V to -0.5 V and back at 0.1 V/s.
    answer.scripts.push_back([](QDialog* s) {
      const auto edits = s->findChildren<QLineEdit*>();
      ASSERT_EQ(edits.size(), 6);
      const char* values[] = {"0.5", "0.5", "-0.5", "0.1", "2", "0.001"};
      for (int i = 0; i < 6; ++i) edits[i]->setText(values[i]);
      Choose(s->findChild<QComboBox*>(), "Negative");
      Button(s, "OK")->click();
    });
    Button(w, "Exp &Param")->click();
    Button(w, "OK")->click();
  });
  app.DispatchCommand(ID_SIM_MECHANISM);
  settle();
  EXPECT_EQ(reopened, "A + e = B");
  const size_t boxes = answer.boxes.size();
  app.DispatchCommand(ID_SIM_CV_SIMULATE);
  settle();
  EXPECT_EQ(answer.boxes.size(), boxes);
  EXPECT_EQ(doc->Title(), "Sim Unsaved");
  EXPECT_EQ(doc->m_pointCount, 2000);

  // The preset "E" in place of the text, simulated on the same sweep.
  doc->m_pointCount = 0;
  answer.scripts.push_back([](QDialog* w) {
    Choose(w->findChildren<QComboBox*>().front(), "E");
    Button(w, "OK")->click();
  });
  app.DispatchCommand(ID_SIM_MECHANISM);
  settle();
  EXPECT_EQ(doc->m_mechanismText, "A + e = B\r\n");
  app.DispatchCommand(ID_SIM_CV_SIMULATE);
  settle();
  EXPECT_EQ(answer.boxes.size(), boxes);
  EXPECT_EQ(doc->m_pointCount, 2000);
  EXPECT_EQ(doc->m_plotPointCount, 2000);
  const QImage shown = host.MainWindow()->grab().toImage();
  if (const char* out = std::getenv("QEV_SIM_WINDOW")) shown.save(out);
  EXPECT_GT(CurvePixels(shown), 1000);

}

// Analysis > Calibration Curve > Plot over impedance data shown as the 3-D plot: the standards
// and their line take the view, on their own scales; Present Data Plot brings the 3-D plot back.
// A field refused for its range, where other fields share the range: the box names the field,
// and the field takes the focus back with its text selected. With QEV_PROMPT_BOX set, a picture
// of the box is written there.
TEST_F(QtWindows, ARangePromptNamesItsFieldAndTheFieldTakesTheFocus) {
  answer.boxes.clear();  // the start's own (no instrument on the port)
  if (const char* out = std::getenv("QEV_PROMPT_BOX")) answer.boxPicture = out;
  std::string focused, selected;
  answer.scripts.push_back([&](QDialog* w) {
    answer.scripts.push_back([&](QDialog* s) {
      const auto edits = s->findChildren<QLineEdit*>();
      ASSERT_EQ(edits.size(), 6);
      const char* values[] = {"11", "0.5", "-0.5", "0.1", "2", "0.001"};  // Init E out of range
      for (int i = 0; i < 6; ++i) edits[i]->setText(values[i]);
      Choose(s->findChild<QComboBox*>(), "Negative");
      Button(s, "OK")->click();
      if (auto* f = qobject_cast<QLineEdit*>(s->focusWidget())) {
        focused = f == edits[0] ? "Init E" : "another edit";
        selected = f->selectedText().toStdString();
      }
      edits[0]->setText("0.5");
      Button(s, "OK")->click();
    });
    Button(w, "Exp &Param")->click();
    Button(w, "Cancel")->click();
  });
  app.DispatchCommand(ID_SIM_MECHANISM);
  WaitFor(host, [&] { return answer.scripts.empty() && !QApplication::activeModalWidget(); });
  EXPECT_EQ(answer.boxes, std::vector<std::string>{"Init E (V): Enter a number between -10 and 10."});
  EXPECT_EQ(focused, "Init E");
  EXPECT_EQ(selected, "11");
}

// Setup > System with the keyboard: Tab reaches the twelve COM ports once, at the chosen port,
// and the next Tab leaves them; Down chooses the next port. With QEV_SETUP_WINDOW set, a picture
// of the dialog with the focus on the ports is written there.
TEST_F(QtWindows, SystemSetupTabsOnceIntoTheComPorts) {
  g_comPort = 3;
  std::vector<std::string> focus;  // the focused control's text after each key
  answer.scripts.push_back([&](QDialog* w) {
    auto key = [&](Qt::Key k) {
      QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
      QApplication::sendEvent(w->focusWidget(), &press);
      auto* b = qobject_cast<QAbstractButton*>(w->focusWidget());
      focus.push_back(b ? b->text().toStdString() : "(not a button)");
    };
    QApplication::setActiveWindow(w);  // no window manager here: the focus is drawn in an active window
    Button(w, "Help")->setFocus(Qt::OtherFocusReason);
    key(Qt::Key_Tab);
    if (const char* out = std::getenv("QEV_SETUP_WINDOW")) w->grab().save(out);
    key(Qt::Key_Tab);
    key(Qt::Key_Backtab);
    key(Qt::Key_Down);
    Button(w, "Cancel")->click();
  });
  app.DispatchCommand(ID_SETUP_SYSTEM);
  WaitFor(host, [&] { return answer.scripts.empty() && !QApplication::activeModalWidget(); });
  EXPECT_EQ(focus, (std::vector<std::string>{"Com 3", "Standard", "Com 3", "Com 4"}));
}

TEST_F(QtWindows, CalibrationPlotOverImpedanceData) {
  CEcDoc* doc = p.Doc();
  ASSERT_NE(doc, nullptr);
  const int n = 41;
  doc->m_technique = doc->m_params.m_technique = 14;
  for (int i = 0; i < n; ++i) {
    doc->m_workX[i] = static_cast<float>(1e5 * std::pow(10.0, -i / 8.0));
    doc->m_workY[i] = 100.0f + 10.0f * static_cast<float>(i);
    doc->m_workY[n + i] = -50.0f - 5.0f * static_cast<float>(i);
  }
  doc->m_pointCount = n;
  doc->m_lastIndex = n;
  doc->CopyParamsToData();
  doc->PreparePlotData();
  doc->m_graphType = 4;  // Graph Options: "Interactive 3D Plot - log freq"
  doc->UpdateZplotState();
  doc->UpdateAllViews();
  for (int i = 0; i < 5; ++i) host.PumpMessages();
  auto* view = dynamic_cast<CEcView*>(doc->Views().front());
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->Pipeline(), nullptr);
  ASSERT_TRUE(view->Pipeline()->IsLive());

  // Four standards near the line height = 2 x concentration + 1, the unknown of height 7, the
  // header and the axis titles.
  answer.scripts.push_back([](QDialog* w) {
    const auto edits = w->findChildren<QLineEdit*>();  // in the order of the dialog's rows
    ASSERT_EQ(edits.size(), 23);
    const char* rows[] = {"1", "3.1", "2", "4.9", "4", "9.05", "5", "11"};
    for (int i = 0; i < 8; ++i) edits[1 + i]->setText(rows[i]);
    edits[14]->setText("7");
    const char* texts[] = {"Cadmium standards", "Concentration", "uM", "Peak Height", "uA"};
    for (int i = 0; i < 5; ++i) edits[i == 0 ? 0 : 17 + i]->setText(texts[i]);
    Button(w, "&Plot")->click();
  });
  app.DispatchCommand(ID_ANALYSIS_CALIBRATION_CURVE);
  WaitFor(host, [&] { return answer.scripts.empty(); });
  EXPECT_TRUE(answer.boxes.size() <= 2);  // the two of the start (no instrument) and none more
  EXPECT_FALSE(view->Pipeline()->IsLive());
  EXPECT_EQ(doc->m_plotPointCount, 4);
  EXPECT_EQ(doc->m_plotXMin, 0.0f);
  EXPECT_LT(doc->m_plotXMax, 6.0f);  // the concentrations' scale, not the impedance plane's
  const QImage shown = host.MainWindow()->grab().toImage();
  if (const char* out = std::getenv("QEV_CALIB_WINDOW")) shown.save(out);
  EXPECT_GT(CurvePixels(shown), 50);

  app.DispatchCommand(ID_GRAPHICS_PRESENT_DATA_PLOT);
  for (int i = 0; i < 5; ++i) host.PumpMessages();
  EXPECT_TRUE(view->Pipeline()->IsLive());
}

// File > Open of a name typed without its extension opens the binary data file that a save
// wrote under that name, under the "Data Files" type and under "All Files".
TEST_F(QtWindows, OpenFindsTheDataFileOfANameTypedWithoutItsExtension) {
  CEcDoc* doc = p.Doc();
  ASSERT_NE(doc, nullptr);
  const std::string dir = std::filesystem::temp_directory_path() / "qev-open-typed";
  std::filesystem::create_directories(dir);
  doc->m_technique = doc->m_params.m_technique = 1;  // a linear sweep from 0 V to 0.99 V
  ExperimentParams& sweep = doc->m_params;
  sweep.m_initE = sweep.m_lowE = 0.0f, sweep.m_finalE = sweep.m_highE = 0.99f, sweep.m_initPolarity = 1;
  sweep.m_si = 0.01f, sweep.m_scanRate = 0.1f, sweep.m_segments = 1;
  for (int i = 0; i < 100; ++i) doc->m_workX[i] = 0.01f * static_cast<float>(i), doc->m_workY[i] = 1e-6f;
  doc->m_pointCount = 100;
  doc->m_lastIndex = 100;
  doc->CopyParamsToData();
  doc->m_saveMode = 1;
  doc->m_savePath = dir + "/Run1.bin";
  ASSERT_TRUE(doc->SaveData());
  g_lastDataDir = dir;
  for (const char* type : {"QEV binary data files (*.bin)", "All Files (*)"}) {
    SCOPED_TRACE(type);
    const size_t docs = app.Documents().size(), boxes = answer.boxes.size();
    bool typed = false, refused = false;
    answer.scripts.push_back([&typed, &refused, type](QDialog* w) {
      auto* fd = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(fd, nullptr);
      fd->selectNameFilter(type);
      emit fd->filterSelected(type);
      fd->findChild<QLineEdit*>("fileNameEdit")->setText("Run1");
      typed = true;
      QMetaObject::invokeMethod(fd, "accept", Qt::DirectConnection);
      if ((refused = fd->isVisible())) fd->reject();  // the name was refused (its box is kept)
    });
    app.DispatchCommand(ID_FILE_OPEN);
    WaitFor(host, [&] { return typed && (refused || app.Documents().size() > docs); });
    EXPECT_FALSE(refused);
    for (size_t b = boxes; b < answer.boxes.size(); ++b)  // a new window tries the port: no instrument here
      if (answer.boxes[b] != "Can not open com port.") ADD_FAILURE() << answer.boxes[b];
    ASSERT_EQ(app.Documents().size(), docs + 1);
    auto* opened = dynamic_cast<CEcDoc*>(app.Documents().back());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->PathName(), dir + "/Run1.bin");
    EXPECT_EQ(opened->m_pointCount, 100);
  }
  std::filesystem::remove_all(dir);
}

namespace {

// The document windows as the user sees them: each window's title with its state ("max",
// "normal", "icon"), the active one first, then the others in their order.
std::string WindowStates(QMdiArea* mdi) {
  auto state = [](QMdiSubWindow* w) {
    return w->windowTitle().toStdString() + (w->isMinimized() ? " icon" : w->isMaximized() ? " max" : " normal");
  };
  std::string s = mdi->activeSubWindow() ? state(mdi->activeSubWindow()) : std::string("none");
  for (QMdiSubWindow* w : mdi->subWindowList())
    if (w != mdi->activeSubWindow()) s += ", " + state(w);
  return s;
}

// The active window's plot has the room of the document area (a maximized window, not a title
// strip), and it is the frame's active window.
void ExpectActiveWhole(platform::QtHost& host, CEcApp& app, QMdiArea* mdi) {
  QMdiSubWindow* a = mdi->activeSubWindow();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(app.GetMainFrame()->ActiveChild(), nullptr);
  EXPECT_EQ(app.GetMainFrame()->ActiveChild()->HostData, static_cast<void*>(a));
  const QRect area = mdi->viewport()->rect();
  EXPECT_FALSE(a->isMinimized());
  EXPECT_GE(a->widget()->width(), area.width() * 9 / 10) << WindowStates(mdi);
  EXPECT_GE(a->widget()->height(), area.height() * 8 / 10) << WindowStates(mdi);
  (void)host;
}

void Click(QListWidget* list, int row, Qt::KeyboardModifiers mods) {
  const QPoint at = list->visualItemRect(list->item(row)).center();
  QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, mods);
  QApplication::sendEvent(list->viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, mods);
  QApplication::sendEvent(list->viewport(), &release);
}

void Key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods) {
  QKeyEvent press(QEvent::KeyPress, k, mods);
  QApplication::sendEvent(w, &press);
}

}  // namespace

// File > Close, Window > Windows... > Minimize and Tile keep the windows as they were: with
// three and with seven documents, closing the active one shows the next one whole (maximized),
// the others stay maximized behind it; making one an icon leaves the active one whole; after
// tiling two (the others icons, in sight below them) and closing one of them, the other keeps its
// place and the icons stay icons; an icon brought back shows its plot. With QEV_WINDOWS_SHOTS set
// to a folder, the screen after each step is written there.
class QtWindowsOf : public QtWindows, public ::testing::WithParamInterface<int> {};

TEST_P(QtWindowsOf, CloseMinimizeAndTileKeepTheWindowsStates) {
  const int count = GetParam();
  auto* mdi = host.MainWindow()->findChild<QMdiArea*>();
  ASSERT_NE(mdi, nullptr);
  while (static_cast<int>(app.Documents().size()) < count) ASSERT_NE(app.NewDocument(), nullptr);
  for (int i = 0; i < count; ++i) app.Documents()[static_cast<size_t>(i)]->SetTitle("cv" + std::to_string(i + 1));
  for (int i = 0; i < 5; ++i) host.PumpMessages();
  const char* dir = std::getenv("QEV_WINDOWS_SHOTS");
  int shot = 0;
  auto look = [&](const char* what) {
    for (int i = 0; i < 5; ++i) host.PumpMessages();
    if (dir)
      QGuiApplication::primaryScreen()->grabWindow(0).save(
          QString("%1/%2-%3-%4.png").arg(dir).arg(count).arg(++shot).arg(what));
  };
  auto windows = [&](const std::function<void(QDialog*)>& act) {
    answer.scripts.push_back([&, act](QDialog* w) {
      act(w);
      if (w->isVisible()) w->reject();
    });
    app.DispatchCommand(ID_WINDOW_MANAGER);
    WaitFor(host, [&] { return answer.scripts.empty() && !QApplication::activeModalWidget(); });
  };
  auto select = [](QDialog* w, std::initializer_list<int> rows) {
    auto* list = w->findChild<QListWidget*>();
    list->clearSelection();
    for (int r : rows) list->item(r)->setSelected(true);
  };
  look("opened");

  // File > Close of the active window.
  app.DispatchCommand(ID_FILE_CLOSE);
  look("closed");
  ASSERT_EQ(mdi->subWindowList().size(), count - 1);
  ExpectActiveWhole(host, app, mdi);
  for (QMdiSubWindow* w : mdi->subWindowList()) EXPECT_FALSE(w->isMinimized()) << WindowStates(mdi);
  // Every other window, brought in front by its tab, is whole too.
  for (QMdiSubWindow* w : mdi->subWindowList()) {
    mdi->setActiveSubWindow(w);
    for (int i = 0; i < 3; ++i) host.PumpMessages();
    ExpectActiveWhole(host, app, mdi);
  }
  look("tabs");

  // Window > Windows... > Minimize of the first listed window (not the active one).
  const std::string active = mdi->activeSubWindow()->windowTitle().toStdString();
  windows([&](QDialog* w) {
    auto* list = w->findChild<QListWidget*>();
    for (int r = 0; r < list->count(); ++r)
      if (list->item(r)->text().toStdString() != active) {
        select(w, {r});
        break;
      }
    Button(w, "&Minimize")->click();
  });
  look("minimized");
  EXPECT_EQ(mdi->activeSubWindow()->windowTitle().toStdString(), active);
  ExpectActiveWhole(host, app, mdi);
  int icons = 0;
  for (QMdiSubWindow* w : mdi->subWindowList()) icons += w->isMinimized();
  EXPECT_EQ(icons, 1) << WindowStates(mdi);

  // Tile Vertically of the first two listed; then close one of them with its close box.
  windows([&](QDialog* w) {
    select(w, {0, 1});
    Button(w, "Tile &Vertically")->click();
  });
  look("tiled");
  std::vector<QMdiSubWindow*> tiled;
  for (QMdiSubWindow* w : mdi->subWindowList())
    if (!w->isMinimized()) tiled.push_back(w);
  ASSERT_EQ(tiled.size(), 2u) << WindowStates(mdi);
  for (QMdiSubWindow* w : mdi->subWindowList())  // the icons stay in sight beside the tiles
    if (w->isMinimized())
      for (QMdiSubWindow* t : tiled)
        EXPECT_FALSE(t->geometry().intersects(w->geometry())) << w->windowTitle().toStdString();
  const QRect kept = tiled[0]->geometry();
  tiled[1]->close();
  WaitFor(host, [&] { return mdi->subWindowList().size() == count - 2; });
  look("tiled-closed");
  EXPECT_EQ(tiled[0]->geometry(), kept) << WindowStates(mdi);
  EXPECT_FALSE(tiled[0]->isMinimized());
  EXPECT_EQ(mdi->activeSubWindow(), tiled[0]) << WindowStates(mdi);
  icons = 0;
  for (QMdiSubWindow* w : mdi->subWindowList()) icons += w->isMinimized();
  EXPECT_EQ(icons, count - 3) << WindowStates(mdi);

  // An icon brought back, with its own restore button or by Window > Windows... > Activate,
  // opens as a window that shows its plot, not as a title strip.
  auto expectUsable = [&](QMdiSubWindow* w) {
    const QRect area = mdi->viewport()->rect();
    EXPECT_FALSE(w->isMinimized()) << WindowStates(mdi);
    EXPECT_GE(w->widget()->width(), area.width() / 3) << WindowStates(mdi);
    EXPECT_GE(w->widget()->height(), area.height() / 3) << WindowStates(mdi);
  };
  std::vector<QMdiSubWindow*> iconList;
  for (QMdiSubWindow* w : mdi->subWindowList())
    if (w->isMinimized()) iconList.push_back(w);
  if (iconList.size() < 2) return;
  iconList[0]->showNormal();  // what its restore button does
  look("icon-restored");
  expectUsable(iconList[0]);
  const QString title = iconList[1]->windowTitle();
  windows([&](QDialog* w) {
    auto* list = w->findChild<QListWidget*>();
    for (int r = 0; r < list->count(); ++r)
      if (list->item(r)->text() == title) select(w, {r});
    Button(w, "&Activate")->click();
  });
  look("icon-activated");
  EXPECT_EQ(mdi->activeSubWindow(), iconList[1]) << WindowStates(mdi);
  expectUsable(iconList[1]);
}

INSTANTIATE_TEST_SUITE_P(Documents, QtWindowsOf, ::testing::Values(3, 7));

namespace {

// What the screen shows of a document window's plot: the pixels in the colour curves are drawn in.
int ShownCurvePixels(QMdiSubWindow* w) {
  const QWidget* plot = w->widget();
  const QPoint at = plot->mapToGlobal(QPoint(0, 0));
  return CurvePixels(
      QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), plot->width(), plot->height()).toImage());
}

}  // namespace

// Three voltammograms, an i-t curve and an impedance spectrum, each in its own window: tiled
// vertically (Window > Windows..., all selected), every window shows its curve, also after another
// one is clicked and with the impedance window active; tiled horizontally the same; cascaded, each
// window brought in front shows its curve. File > New and File > Open then leave the arrangement
// as the user made it: the new window stands in front, not maximized, the others where they were.
// With QEV_WINDOWS_SHOTS set to a folder, the screen after each step is written there.
TEST_F(QtWindows, EveryArrangedWindowShowsItsDataAndANewWindowJoinsThem) {
  auto* mdi = host.MainWindow()->findChild<QMdiArea*>();
  ASSERT_NE(mdi, nullptr);
  const std::string dir = std::filesystem::temp_directory_path() / "qev-arranged";
  std::filesystem::create_directories(dir);
  // A linear sweep saved as a file, for File > Open at the end (the first window writes it).
  CEcDoc* first = p.Doc();
  ASSERT_NE(first, nullptr);
  {
    CEcDoc& d = *first;
    d.m_technique = d.m_params.m_technique = kTechLsv;
    ExperimentParams& sweep = d.m_params;
    sweep.m_initE = sweep.m_lowE = 0.0f, sweep.m_finalE = sweep.m_highE = 0.99f, sweep.m_initPolarity = 1;
    sweep.m_si = 0.01f, sweep.m_scanRate = 0.1f, sweep.m_segments = 1;
    for (int i = 0; i < 100; ++i) d.m_workX[i] = 0.01f * static_cast<float>(i), d.m_workY[i] = 1e-6f * i;
    d.m_pointCount = 100;
    d.m_lastIndex = 100;
    d.CopyParamsToData();
    d.m_saveMode = 1;
    d.m_savePath = dir + "/lsv.bin";
    ASSERT_TRUE(d.SaveData());
  }
  struct Data {
    const char* title;
    std::function<void(CEcDoc&)> make;
  } const data[] = {
      {"cv1.bin", [](CEcDoc& d) { MakeCv(d, 300); }},
      {"cv2.bin", [](CEcDoc& d) { MakeCv(d, 400); }},
      {"cv3.bin", [](CEcDoc& d) { MakeCv(d, 500); }},
      {"it1.bin",
       [](CEcDoc& d) {
         d.m_technique = d.m_snapshot.m_technique = kTechIt;
         d.m_snapshot.m_si = 0.01f, d.m_snapshot.m_sensitivity = 1e-5f;
         d.m_pointCount = 500;
         for (int i = 0; i < 500; ++i) {
           const float t = 0.01f * static_cast<float>(i + 1);
           d.m_workX[i] = t, d.m_workY[i] = 1e-5f / std::sqrt(t);
         }
       }},
      {"imp1.bin", [](CEcDoc& d) { MakeImpedance(d, 60, false); }},
  };
  for (const Data& k : data) {
    CEcDoc* d = &k == data ? first : dynamic_cast<CEcDoc*>(app.NewDocument());
    ASSERT_NE(d, nullptr);
    k.make(*d);
    d->PreparePlotData();
    d->m_dataDrawn = 1, d->m_dataSaved = 1;
    d->SetTitle(k.title);
    d->UpdateAllViews();
  }
  const char* shots = std::getenv("QEV_WINDOWS_SHOTS");
  int shot = 0;
  auto settle = [&](const char* what) {
    for (int i = 0; i < 20; ++i) host.PumpMessages();
    if (shots)
      QGuiApplication::primaryScreen()->grabWindow(0).save(
          QString("%1/arranged-%2-%3.png").arg(shots).arg(++shot).arg(what));
  };
  auto arrange = [&](const QString& button) {
    answer.scripts.push_back([button](QDialog* w) {
      w->findChild<QListWidget*>()->selectAll();  // Ctrl+A
      Button(w, button)->click();
      if (w->isVisible()) w->reject();
    });
    app.DispatchCommand(ID_WINDOW_MANAGER);
    WaitFor(host, [&] { return answer.scripts.empty() && !QApplication::activeModalWidget(); });
  };
  // Each window named: whether the screen shows its curve.
  auto undrawn = [&](const std::vector<QMdiSubWindow*>& windows) {
    std::string blank;
    for (QMdiSubWindow* w : windows)
      if (ShownCurvePixels(w) < 40) blank += " " + w->windowTitle().toStdString();
    return blank;
  };
  const QList<QMdiSubWindow*> all = mdi->subWindowList();
  ASSERT_EQ(all.size(), 5);
  const std::vector<QMdiSubWindow*> windows(all.begin(), all.end());
  auto byTitle = [&](const char* title) {
    for (QMdiSubWindow* w : windows)
      if (w->windowTitle() == title) return w;
    return static_cast<QMdiSubWindow*>(nullptr);
  };
  settle("opened");

  for (const QString tile : {"Tile &Vertically", "Tile &Horizontally"}) {
    SCOPED_TRACE(tile.toStdString());
    arrange(tile);
    settle("tiled");
    for (QMdiSubWindow* w : windows) EXPECT_FALSE(w->isMaximized() || w->isMinimized()) << WindowStates(mdi);
    EXPECT_EQ(undrawn(windows), "");
    for (const char* clicked : {"cv1.bin", "imp1.bin", "it1.bin"}) {
      mdi->setActiveSubWindow(byTitle(clicked));
      settle(clicked);
      EXPECT_EQ(undrawn(windows), "") << clicked << " active";
    }
  }
  arrange("Cascade");
  settle("cascaded");
  for (QMdiSubWindow* w : windows) {
    mdi->setActiveSubWindow(w);
    settle("in-front");
    EXPECT_EQ(undrawn({w}), "") << "in front";
  }

  // File > New and File > Open over tiled windows.
  arrange("Tile &Vertically");
  settle("tiled-again");
  std::vector<QRect> places;
  for (QMdiSubWindow* w : windows) places.push_back(w->geometry());
  auto expectJoined = [&](const char* what) {
    SCOPED_TRACE(what);
    settle(what);
    EXPECT_EQ(mdi->viewMode(), QMdiArea::SubWindowView);
    const QList<QMdiSubWindow*> now = mdi->subWindowList(QMdiArea::StackingOrder);
    QMdiSubWindow* added = mdi->activeSubWindow();
    if (!added) {
      ADD_FAILURE() << "no window in front";
      return added;
    }
    EXPECT_EQ(std::find(windows.begin(), windows.end(), added), windows.end()) << WindowStates(mdi);
    EXPECT_EQ(now.back(), added) << "the new window stands in front";
    EXPECT_FALSE(added->isMaximized() || added->isMinimized()) << WindowStates(mdi);
    EXPECT_TRUE(mdi->viewport()->rect().contains(added->geometry()));
    for (size_t i = 0; i < windows.size(); ++i) {
      EXPECT_FALSE(windows[i]->isMaximized() || windows[i]->isMinimized()) << WindowStates(mdi);
      EXPECT_EQ(windows[i]->geometry(), places[i]) << windows[i]->windowTitle().toStdString();
    }
    return added;
  };
  app.DispatchCommand(ID_FILE_NEW);
  expectJoined("new");
  ASSERT_NE(app.OpenDocumentFile(dir + "/lsv.bin"), nullptr);
  QMdiSubWindow* opened = expectJoined("open");
  EXPECT_EQ(opened->windowTitle(), "lsv.bin");
  EXPECT_EQ(undrawn({opened}), "");
  std::filesystem::remove_all(dir);
}

// Window > Windows... takes several windows: Ctrl+click, Shift+click, Shift+Down, Ctrl+Space and
// Ctrl+A leave the selection a list of Qt's own makes of them (more than one window), and with
// two or more selected Cascade and the two Tiles are enabled; Activate is its one default button. File > Print Multiple Files still
// takes several files in its dialog.
TEST_F(QtWindows, WindowsDialogAndPrintMultipleFilesTakeSeveral) {
  while (app.Documents().size() < 4) ASSERT_NE(app.NewDocument(), nullptr);
  std::vector<std::string> selections;  // the selected rows after each step, and the arrange buttons
  std::string defaults;                  // the dialog's default buttons
  answer.scripts.push_back([&](QDialog* w) {
    auto* list = w->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    for (QPushButton* b : w->findChildren<QPushButton*>())
      if (b->isDefault()) defaults += b->text().toStdString();
    QApplication::setActiveWindow(w);
    list->setFocus();
    auto step = [&] {
      for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
      std::string s;
      for (int r = 0; r < list->count(); ++r) s += list->item(r)->isSelected() ? "x" : "-";
      s += Button(w, "Cascade")->isEnabled() ? " cascade" : "";
      s += Button(w, "Tile &Horizontally")->isEnabled() ? " horz" : "";
      s += Button(w, "Tile &Vertically")->isEnabled() ? " vert" : "";
      selections.push_back(s);
    };
    Click(list, 0, Qt::NoModifier);
    step();
    Click(list, 2, Qt::ControlModifier);
    step();
    Click(list, 3, Qt::ShiftModifier);
    step();
    Click(list, 1, Qt::NoModifier);
    Key(list, Qt::Key_Down, Qt::ShiftModifier);
    step();
    Key(list, Qt::Key_Space, Qt::ControlModifier);
    step();
    Key(list, Qt::Key_A, Qt::ControlModifier);
    step();
    w->reject();
  });
  app.DispatchCommand(ID_WINDOW_MANAGER);
  WaitFor(host, [&] { return answer.scripts.empty() && !QApplication::activeModalWidget(); });
  EXPECT_EQ(selections, (std::vector<std::string>{"x---", "x-x- cascade horz vert", "x-xx cascade horz vert",
                                                  "-xx- cascade horz vert", "-x-x cascade horz vert",
                                                  "xxxx cascade horz vert"}));
  EXPECT_EQ(defaults, "&Activate");  // Enter activates the chosen window, as the template says

  // Print Multiple Files: its file dialog takes several files.
  bool multi = false;
  answer.scripts.push_back([&](QDialog* w) {
    auto* fd = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(fd, nullptr);
    auto* view = fd->findChild<QAbstractItemView*>("listView");
    multi = fd->fileMode() == QFileDialog::ExistingFiles && view &&
            view->selectionMode() == QAbstractItemView::ExtendedSelection;
    fd->reject();
  });
  app.DispatchCommand(ID_FILE_PRINT_MULTIPLE_FILES);
  WaitFor(host, [&] { return answer.scripts.empty() && !QApplication::activeModalWidget(); });
  EXPECT_TRUE(multi);
}

// The file chooser's detail columns hold their sizes and dates whole, not cut to "12....KiB". With
// QEV_CHOOSER_SHOT set, a picture of the chooser is written there.
TEST_F(QtWindows, FileChooserColumnsHoldTheirValues) {
  // A folder of this process's own: another run of the suite may list its own at the same time.
  const std::string dir = std::filesystem::temp_directory_path() /
                          ("qev-chooser-columns-" + std::to_string(QCoreApplication::applicationPid()));
  std::filesystem::create_directories(dir);
  for (const char* name : {"cv-with-a-rather-long-name-0001.bin", "b.bin"}) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << std::string(12345, 'x');
  }
  g_lastDataDir = dir;
  std::vector<std::string> cut;
  int rows = 0;
  answer.scripts.push_back([&](QDialog* w) {
    auto* tree = w->findChild<QTreeView*>("treeView");
    ASSERT_NE(tree, nullptr);
    if (auto* fd = qobject_cast<QFileDialog*>(w)) fd->setViewMode(QFileDialog::Detail);
    // The folder is listed by a thread of the chooser's own: a loaded machine may take a while.
    for (QDeadlineTimer bound(120000);
         !bound.hasExpired() && (!tree->model() || tree->model()->rowCount(tree->rootIndex()) < 2);)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    rows = tree->model()->rowCount(tree->rootIndex());
    for (int c = 1; c < tree->header()->count(); ++c) {
      if (tree->header()->isSectionHidden(c)) continue;
      // The widest value, with the margins a cell keeps around its text (past them it is elided).
      const int margins = 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
      int need = 0;
      for (int r = 0; r < rows; ++r) {
        const QString text = tree->model()->index(r, c, tree->rootIndex()).data().toString();
        need = std::max(need, tree->fontMetrics().horizontalAdvance(text) + margins);
      }
      if (tree->header()->sectionSize(c) < need)
        cut.push_back(tree->model()->headerData(c, Qt::Horizontal).toString().toStdString());
    }
    if (const char* out = std::getenv("QEV_CHOOSER_SHOT")) w->grab().save(out);
    w->reject();
  });
  app.DispatchCommand(ID_FILE_OPEN);
  WaitFor(host, [&] { return answer.scripts.empty() && !QApplication::activeModalWidget(); });
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(cut, std::vector<std::string>{});
  std::filesystem::remove_all(dir);
}

// The Window menu lists the open windows by title, numbered, the active one checked; choosing one
// brings it to the front, an icon restored.
TEST_F(QtWindows, WindowMenuListsTheOpenWindows) {
  while (app.Documents().size() < 3) ASSERT_NE(app.NewDocument(), nullptr);
  int k = 0;
  for (platform::Document* d : app.Documents()) d->SetTitle("data" + std::to_string(++k) + ".bin");
  for (int i = 0; i < 5; ++i) host.PumpMessages();
  auto* mdi = host.MainWindow()->findChild<QMdiArea*>();
  ASSERT_NE(mdi, nullptr);
  QMenu* window = nullptr;
  for (QAction* a : host.MainWindow()->menuBar()->actions())
    if (a->menu() && a->text().remove('&') == "Window") window = a->menu();
  ASSERT_NE(window, nullptr);
  auto listed = [&] {
    emit window->aboutToShow();
    std::string s;
    for (QAction* a : window->actions())
      if (!a->isSeparator()) s += a->text().toStdString() + (a->isChecked() ? "*" : "") + "|";
    return s;
  };
  const std::string active = mdi->activeSubWindow()->windowTitle().toStdString();
  const std::string first = listed();
  EXPECT_NE(first.find("&1 data1.bin"), std::string::npos) << first;
  EXPECT_NE(first.find("&2 data2.bin"), std::string::npos) << first;
  EXPECT_NE(first.find("&3 data3.bin"), std::string::npos) << first;
  EXPECT_NE(first.find(active + "*|"), std::string::npos) << first;
  // Shown again, the list is not doubled.
  const std::string again = listed();
  EXPECT_EQ(again, first);
  // data1.bin as an icon, then chosen from the menu.
  QMdiSubWindow* one = nullptr;
  for (QMdiSubWindow* w : mdi->subWindowList())
    if (w->windowTitle() == "data1.bin") one = w;
  ASSERT_NE(one, nullptr);
  if (mdi->viewMode() == QMdiArea::SubWindowView) one->showMinimized();
  for (QAction* a : window->actions())
    if (a->text() == "&1 data1.bin") a->trigger();
  for (int i = 0; i < 5; ++i) host.PumpMessages();
  EXPECT_EQ(mdi->activeSubWindow(), one);
  EXPECT_FALSE(one->isMinimized());
  EXPECT_NE(listed().find("&1 data1.bin*|"), std::string::npos);
}

// View > Customize fits the screen (its long lists scroll), and Close leaves the toolbar's buttons
// as they were. With QEV_CUSTOMIZE_SHOT set, a picture of the dialog is written there.
TEST_F(QtWindows, CustomizeFitsTheScreenAndCloseKeepsTheToolbar) {
  QToolBar* bar = nullptr;
  for (QToolBar* t : host.MainWindow()->findChildren<QToolBar*>())
    if (t->isVisible()) bar = t;
  ASSERT_NE(bar, nullptr);
  auto labels = [&] {
    std::string s;
    for (QAction* a : bar->actions())
      s += a->isSeparator() ? "|" : a->text().toStdString() + (a->icon().isNull() ? "" : "*") + " ";
    return s;
  };
  const std::string before = labels();
  EXPECT_NE(before.find("Macro Command* "), std::string::npos) << before;  // its picture "Mac"
  int height = 0, room = 0, lists = 0, listsWhole = 0;
  answer.scripts.push_back([&](QDialog* w) {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    height = w->frameGeometry().height();
    room = w->screen()->availableGeometry().height();
    for (QListWidget* l : w->findChildren<QListWidget*>()) {
      ++lists;
      listsWhole += l->count() > 0 && l->viewport()->rect().contains(l->visualItemRect(l->item(0))) ? 1 : 0;
    }
    if (const char* out = std::getenv("QEV_CUSTOMIZE_SHOT")) w->grab().save(out);
    Button(w, "Close")->click();
  });
  app.DispatchCommand(ID_VIEW_CUSTOMIZE);
  WaitFor(host, [&] { return answer.scripts.empty() && !QApplication::activeModalWidget(); });
  EXPECT_EQ(lists, 2);
  EXPECT_EQ(listsWhole, 2);  // each list shows its first rows whole
  EXPECT_GT(height, 0);
  EXPECT_LE(height, room);
  EXPECT_EQ(labels(), before);
}

// Setup > Technique shows every technique of its list without scrolling. With QEV_TECHNIQUE_SHOT
// set, a picture of the dialog is written there.
TEST_F(QtWindows, TechniqueListShowsEveryEntry) {
  int count = 0, shown = 0;
  answer.scripts.push_back([&](QDialog* w) {
    auto* list = w->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    count = list->count();
    for (int r = 0; r < list->count(); ++r)
      if (list->viewport()->rect().contains(list->visualItemRect(list->item(r)))) ++shown;
    if (const char* out = std::getenv("QEV_TECHNIQUE_SHOT")) w->grab().save(out);
    w->reject();
  });
  app.DispatchCommand(ID_SETUP_TECHNIQUE);
  WaitFor(host, [&] { return answer.scripts.empty() && !QApplication::activeModalWidget(); });
  EXPECT_EQ(count, 31);
  EXPECT_EQ(shown, count);
}

// The readout strip under the plot goes with the pointer: left for the menu bar (Graphics > Zoom
// In), the view keeps no readout of where the pointer was; a zoom box dragged shows no readout of
// the old scale. With QEV_ZOOM_SHOTS set to a folder, the plot after each step is written there.
TEST_F(QtWindows, TheReadoutGoesWithThePointerAndTheZoom) {
  CEcDoc* doc = p.Doc();
  ASSERT_NE(doc, nullptr);
  MakeCv(*doc, 300);
  doc->PreparePlotData();
  doc->m_dataDrawn = 1, doc->m_dataSaved = 1;
  doc->UpdateAllViews();
  auto* mdi = host.MainWindow()->findChild<QMdiArea*>();
  ASSERT_NE(mdi, nullptr);
  ASSERT_FALSE(mdi->subWindowList().isEmpty());
  QMdiSubWindow* sw = mdi->subWindowList().front();
  sw->showMaximized();
  for (int i = 0; i < 20; ++i) host.PumpMessages();
  QWidget* plot = sw->widget();
  const char* shots = std::getenv("QEV_ZOOM_SHOTS");
  int shot = 0;
  // Pixels of the readout's colour in the strip under the x axis' title, as the screen shows it.
  auto readout = [&](const char* what) {
    for (int i = 0; i < 20; ++i) host.PumpMessages();
    const QPoint at = plot->mapToGlobal(QPoint(0, 0));
    const QImage img =
        QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), plot->width(), plot->height()).toImage();
    if (shots) img.save(QString("%1/zoom-%2-%3.png").arg(shots).arg(++shot).arg(what));
    const platform::Color k = g_graphFonts[kFontNumerical].color;
    const QColor c(platform::RedOf(k), platform::GreenOf(k), platform::BlueOf(k));
    int n = 0;
    for (int y = img.height() * 9 / 10; y < img.height(); ++y)
      for (int x = 0; x < img.width() / 2; ++x)
        if (QColor(img.pixel(x, y)) == c) ++n;
    return n;
  };
  auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), plot->mapToGlobal(QPointF(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(plot, &e);
  };
  const QPoint from(plot->width() * 35 / 100, plot->height() * 35 / 100);
  const QPoint to(plot->width() * 65 / 100, plot->height() * 60 / 100);
  mouse(QEvent::MouseMove, from, Qt::NoButton);
  EXPECT_GT(readout("pointer-in-plot"), 20);
  // To the menu bar: the pointer leaves the plot's window without a move outside its box.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(plot, &leave);
  app.DispatchCommand(ID_GRAPHICS_ZOOM_IN);
  ASSERT_EQ(doc->m_zoomOn, 1);
  EXPECT_EQ(readout("zoom-chosen"), 0);
  mouse(QEvent::MouseMove, from, Qt::NoButton);
  mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
  mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
  mouse(QEvent::MouseMove, to, Qt::LeftButton);
  EXPECT_GT(readout("dragged"), 20);
  mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
  EXPECT_EQ(doc->m_zoomed, 1);
  EXPECT_EQ(readout("zoomed"), 0);
}

// The circuit editor (Sim > Mechanism on an impedance data set) keeps the main window within the
// screen in its 8:5 shape (run with QEV_XVFB_SCREEN=800x600x24 it showed 883 pixels wide), and every
// button of its toolbar stands in view or on the toolbar's extension.
TEST_F(QtWindows, TheCircuitEditorKeepsTheWindowWithinTheScreen) {
  QMainWindow* main = host.MainWindow();
  const QRect screen = main->screen()->availableGeometry();
  main->resize(std::min(1000, screen.width() - 16), std::min(700, screen.height() - 48));
  for (int i = 0; i < 3; ++i) host.PumpMessages();
  CEcDoc* doc = p.Doc();
  ASSERT_NE(doc, nullptr);
  MakeImpedance(*doc, 60, false);
  doc->m_params.m_technique = 14;
  doc->m_lastIndex = 60;
  doc->CopyParamsToData();
  doc->PreparePlotData();
  doc->UpdateAllViews();
  for (int i = 0; i < 3; ++i) host.PumpMessages();
  // At 800 x 600 too: the screen of the test's X server is as large as the host's own room.
  for (const QSize asked : {QSize(screen.width() - 16, screen.height() - 48), QSize(800, 600)}) {
    main->resize(std::min(asked.width(), screen.width() - 16), std::min(asked.height(), screen.height() - 48));
    for (int i = 0; i < 3; ++i) host.PumpMessages();
    app.DispatchCommand(ID_SIM_MECHANISM);
    for (int i = 0; i < 10; ++i) host.PumpMessages();
    EXPECT_LE(main->frameGeometry().width(), screen.width());
    EXPECT_LE(main->frameGeometry().height(), screen.height());
    EXPECT_NEAR(static_cast<double>(main->frameGeometry().width()) / main->frameGeometry().height(), 1.6, 0.02);
    QToolBar* bar = nullptr;
    for (QToolBar* t : main->findChildren<QToolBar*>())
      if (t->isVisible() && t->windowTitle() == "Simulation Toolbar") bar = t;
    ASSERT_NE(bar, nullptr);
    bool extension = false;
    for (QToolButton* b : bar->findChildren<QToolButton*>())
      if (b->objectName() == "qt_toolbar_ext_button" && b->isVisible()) extension = true;
    for (const char* name : {"Simulate", "Fitting", "Stop", "Exit"}) {
      QAction* action = nullptr;
      for (QAction* a : bar->actions())
        if (a->text() == name) action = a;
      ASSERT_NE(action, nullptr) << name;
      const QWidget* w = bar->widgetForAction(action);
      const bool shown = w && w->isVisible() && bar->rect().contains(w->geometry());
      EXPECT_TRUE(shown || extension) << name;
    }
    app.DispatchCommand(ID_CIRCUIT_EXIT);
    for (int i = 0; i < 5; ++i) host.PumpMessages();
  }
}
