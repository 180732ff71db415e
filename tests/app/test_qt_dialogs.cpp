// Every dialog of the program, laid out from its template in the Qt host: within a 1366 x 768
// screen (and again within an 800 x 600 one), its fields labelled, no drop-down list cut. With
// QEV_DIALOG_IMAGES set to a folder, each dialog's picture is written there to be looked at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/docdialogs.h"
#include "app/graphicsdlgs.h"
#include "base/settings.h"
#include "circuitsim/impsim_dialogs.h"
#include "controls/controldlgs.h"
#include "controls/controlseries.h"
#include "controls/ircomp.h"
#include "controls/prompts.h"
#include "controls/seriesdlg.h"
#include "controls/servicedlgs.h"
#include "cvsim/cvfitdlg.h"
#include "cvsim/simdlg.h"
#include "datafile/listdata.h"
#include "app/reportdlgs.h"
#include "dataproc/analysisdlgs.h"
#include "dataproc/corrdlg.h"
#include "dataproc/procdlgs.h"
#include "graph/graphoptions.h"
#include "graph/plotdialogs.h"
#include "instrument/autoscan.h"
#include "instrument/firmware.h"
#include "macro/macroeditor.h"
#include "service/test32d.h"
#include "service/stepper.h"
#include "service/zaber.h"
#include "platform/dialog_layout.h"
#include "platform/qt/qt_dialog.h"
#include "platform/ui.h"
#include "series/seriesdlg.h"
#include "service/selftest.h"
#include "setup/techdlg.h"
#include "setup/techselect.h"
#include "support/all_dialogs.h"
#include "support/option_groups.h"
#include "support/temp_home.h"

namespace {

// The screen the dialogs are shown on: 1366 x 768, or the one QEV_TEST_SCREEN names ("800x600";
// the ctest entry test_qt_dialogs:800x600 runs every case again on that one).
QSize TestScreen() {
  int w = 0, h = 0;
  if (const char* s = std::getenv("QEV_TEST_SCREEN"); s && std::sscanf(s, "%dx%d", &w, &h) == 2) return {w, h};
  return {1366, 768};
}

QApplication& App() {
  static std::string platform = [] {
    const QSize s = TestScreen();
    const std::string config =
        (std::filesystem::temp_directory_path() / ("qev_screen_" + std::to_string(::getpid()) + ".json")).string();
    if (std::FILE* f = std::fopen(config.c_str(), "w")) {
      std::fprintf(f,
                   R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": %d, "height": %d, )"
                   R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})",
                   s.width(), s.height());
      std::fclose(f);
    }
    return "offscreen:configfile=" + config;
  }();
  static char name[] = "test_qt_dialogs", option[] = "-platform";
  static char* argv[] = {name, option, platform.data(), nullptr};
  static int argc = 3;
  static QApplication app(argc, argv);
  return app;
}

// A dialog shown within the screen with its title bar and frame: what does not fit scrolls, and the
// closing buttons (OK, Cancel, Help and the others at the right) stand whole in view.
void ExpectWithinTheScreen(QDialog& q, const platform::Dialog& dlg) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_LE(q.width(), screen.width() - 16);    // the frame's edges
  EXPECT_LE(q.height(), screen.height() - 48);  // a title bar and the frame
  const platform::DialogTemplate t = dlg.Template();
  for (int b : platform::LayOutDialog(t).buttons) {
    const int id = t.controls[static_cast<size_t>(b)].id;
    for (QWidget* w : q.findChildren<QPushButton*>()) {
      if (w->property("controlId").toInt() != id || !w->isVisibleTo(&q)) continue;
      const std::string& caption = t.controls[static_cast<size_t>(b)].caption;
      EXPECT_TRUE(q.rect().contains(QRect(w->mapTo(&q, QPoint(0, 0)), w->size()))) << caption;
      for (QWidget* up = w->parentWidget(); up && up != &q; up = up->parentWidget())
        EXPECT_EQ(qobject_cast<QScrollArea*>(up), nullptr) << caption;
    }
  }
}

// The service panels, laid out for the service engineer's 1280 x 1024 screen.
std::vector<std::pair<std::string, Maker>> ServicePanels() {
  return {
      {"HardwareTest", [] { return std::make_unique<CTest32D>(); }},
      {"Stepper85", [] { return std::make_unique<CStepper>(); }},
      {"Stepper56", [] { return std::make_unique<CStepper2>(); }},
  };
}

// No caption or value is cut by its control: one-line texts, check boxes, radio buttons,
// buttons and edit boxes are as wide as what they show, and a text's access key is shown
// as one (it has a control to hand the focus to), never as a literal "&".
void ExpectNothingCut(QDialog& q) {
  for (QWidget* w : q.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&q)) continue;
    const QFontMetrics fm = w->fontMetrics();
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->wordWrap() || l->property("swatch").toBool() || l->text().isEmpty()) continue;
      QString shown = l->text();
      if (shown.contains('&') && !shown.contains("&&")) {
        EXPECT_NE(l->buddy(), nullptr) << shown.toStdString();
        shown.remove('&');
      }
      EXPECT_GE(l->contentsRect().width(), fm.horizontalAdvance(shown)) << shown.toStdString();
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
      EXPECT_GE(w->width(), w->sizeHint().width() - 2) << static_cast<QAbstractButton*>(w)->text().toStdString();
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
      EXPECT_GE(b->width(), fm.horizontalAdvance(QString(b->text()).remove('&')) + 6) << b->text().toStdString();
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      if (qobject_cast<QComboBox*>(e->parentWidget())) continue;
      // Room for its value, and for a number as the program writes them at least.
      EXPECT_GE(e->width(), fm.horizontalAdvance(e->text()) + 8) << e->text().toStdString();
      EXPECT_GE(e->width(), fm.horizontalAdvance("-1.e-005") + 8) << e->accessibleName().toStdString();
    }
  }
}

}  // namespace

TEST(QtDialogs, ServicePanelsFitTheirScreenWithItsFieldsLabelled) {
  App();
  TempHome home;
  ResetAllSettings();
  const char* dir = std::getenv("QEV_DIALOG_IMAGES");
  for (auto& [name, make] : ServicePanels()) {
    SCOPED_TRACE(name);
    auto dlg = make();
    auto q = platform::MakeQtDialog(*dlg, nullptr);
    const QPixmap picture = q->grab();  // as shown: every control in its final place
    ExpectWithinTheScreen(*q, *dlg);
    // Only OK and Cancel stand at the side: every panel button stays in its group.
    const platform::DialogTemplate t = dlg->Template();
    for (int b : platform::LayOutDialog(t).buttons) {
      const int id = t.controls[static_cast<size_t>(b)].id;
      EXPECT_TRUE(id == platform::kIdcOk || id == platform::kIdcCancel) << t.controls[static_cast<size_t>(b)].caption;
    }
    if (std::getenv("QEV_DIALOG_DEBUG")) {
      const platform::DialogLayout plan = platform::LayOutDialog(dlg->Template());
      std::printf("%s: %zu columns, estimated %d x %d\n", name.c_str(), plan.columns.size(), plan.width, plan.height);
      for (const auto& c : plan.columns) std::printf("  column %d\n", c.height);
    }
    if (dir) {
      QDir().mkpath(dir);
      picture.save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }
  }
}

TEST(QtDialogs, EveryDialogFitsTheScreenWithItsFieldsLabelled) {
  App();
  TempHome home;
  ResetAllSettings();
  const char* dir = std::getenv("QEV_DIALOG_IMAGES");
  for (auto& [name, make] : AllDialogs()) {
    SCOPED_TRACE(name);
    auto dlg = make();
    auto q = platform::MakeQtDialog(*dlg, nullptr);
    const QSize size = q->size();
    // Wide enough for its caption in a bold title bar beside the window's icon and buttons.
    QFont title = QApplication::font();
    title.setBold(true);
    EXPECT_GE(size.width(), QFontMetrics(title).horizontalAdvance(q->windowTitle()) + 120) << q->windowTitle().toStdString();
    // No unlabelled "Change": each names what it changes.
    for (QPushButton* b : q->findChildren<QPushButton*>())
      if (b->text() == "Change") {
        EXPECT_FALSE(b->accessibleName().isEmpty());
      }
    // Each drop-down list shows its longest entry whole: as wide as a fresh list of the same
    // entries asks to be (the text's advance and the style's arrow and frame).
    for (QComboBox* cb : q->findChildren<QComboBox*>()) {
      if (!cb->isVisibleTo(q.get()) || cb->count() == 0) continue;
      QComboBox probe;
      probe.setFont(cb->font());
      probe.setEditable(cb->isEditable());
      probe.setSizeAdjustPolicy(QComboBox::AdjustToContents);
      int longest = 0;
      for (int i = 0; i < cb->count(); ++i) {
        probe.addItem(cb->itemText(i));
        longest = std::max(longest, cb->fontMetrics().horizontalAdvance(cb->itemText(i)));
      }
      EXPECT_GE(cb->width(), probe.sizeHint().width()) << cb->currentText().toStdString();
      EXPECT_GT(cb->width(), longest) << cb->currentText().toStdString();
    }
    const QPixmap picture = q->grab();  // as shown: every box laid out in its final size
    ExpectWithinTheScreen(*q, *dlg);
    ExpectNothingCut(*q);
    if (std::getenv("QEV_DIALOG_DEBUG")) {
      const platform::DialogLayout plan = platform::LayOutDialog(dlg->Template());
      std::printf("%s: %zu columns, estimated %d x %d\n", name.c_str(), plan.columns.size(), plan.width, plan.height);
      for (const auto& c : plan.columns) std::printf("  column %d\n", c.height);
      std::printf("  size %d x %d hint %d x %d\n", q->width(), q->height(), q->sizeHint().width(), q->sizeHint().height());
      for (QLineEdit* e : q->findChildren<QLineEdit*>())
        std::printf("%s edit %d hint %d min %d\n", name.c_str(), e->width(), e->sizeHint().width(),
                    e->minimumSizeHint().width());
    }
    if (dir) {
      QDir().mkpath(dir);
      picture.save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
    }
  }
}

// The listings are read in a box of the template's size: a row of a four-column table
// stays on one line (the box scrolls sideways) and a screenful of rows shows at once.
TEST(QtDialogs, ListingsShowWholeRowsInALargeBox) {
  App();
  TempHome home;
  ResetAllSettings();
  std::vector<std::pair<std::string, std::unique_ptr<platform::Dialog>>> dialogs;
  dialogs.emplace_back("DataList", std::make_unique<CDataListDialog>());
  dialogs.emplace_back("AnalyticalReport", std::make_unique<CListRep>());
  for (auto& [name, dlg] : dialogs) {
    SCOPED_TRACE(name);
    auto q = platform::MakeQtDialog(*dlg, nullptr);
    q->layout()->activate();  // as showing it does
    auto* edit = q->findChild<QPlainTextEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
    const QFontMetrics fm(edit->font());
    EXPECT_GE(edit->width(), fm.horizontalAdvance("-0.496, -2.230e-8, -1.761e-8, -4.697e-9, -4.697e-9"));
    EXPECT_GE(edit->height(), 20 * fm.lineSpacing());
  }
}

// Each axis title keeps its unit right under it, in the same column of the dialog.
TEST(QtDialogs, GraphOptionsKeepEachTitleAboveItsUnit) {
  App();
  TempHome home;
  ResetAllSettings();
  for (GraphOptionsKind k : {GraphOptionsKind::CC, GraphOptionsKind::CV, GraphOptionsKind::CV2, GraphOptionsKind::Tafel,
                             GraphOptionsKind::AC, GraphOptionsKind::GE, GraphOptionsKind::SECM}) {
    SCOPED_TRACE(static_cast<int>(k));
    CGraphOptionsDialog dlg(k, CGraphOptions{});
    auto q = platform::MakeQtDialog(dlg, nullptr);
    q->layout()->activate();
    struct Pair {
      int title, unit;
    };
    for (const Pair& p : {Pair{260, 498}, Pair{262, 499}}) {
      dlg.SetText(p.title, "title " + std::to_string(p.title));
      dlg.SetText(p.unit, "unit " + std::to_string(p.unit));
      QLineEdit *title = nullptr, *unit = nullptr;
      for (QLineEdit* e : q->findChildren<QLineEdit*>()) {
        if (e->text().toStdString() == "title " + std::to_string(p.title)) title = e;
        if (e->text().toStdString() == "unit " + std::to_string(p.unit)) unit = e;
      }
      ASSERT_NE(title, nullptr);
      ASSERT_NE(unit, nullptr);
      const QRect t(title->mapTo(q.get(), QPoint(0, 0)), title->size());
      const QRect u(unit->mapTo(q.get(), QPoint(0, 0)), unit->size());
      EXPECT_EQ(u.left(), t.left());
      EXPECT_GT(u.top(), t.bottom());
      EXPECT_LT(u.top() - t.bottom(), t.height());
    }
  }
}

// A click on any option of any group, whatever option was checked before, leaves the clicked
// one alone checked on the screen and in the dialog's store.
TEST(QtDialogs, AClickedOptionAloneIsCheckedInItsGroup) {
  App();
  TempHome home;
  ResetAllSettings();
  int pairs = 0;
  for (auto& [name, make] : AllDialogs()) {
    auto dlg = make();
    const auto groups = OptionGroups(dlg->Template());
    if (groups.empty()) continue;
    auto q = platform::MakeQtDialog(*dlg, nullptr);
    std::map<int, QRadioButton*> button;
    for (QRadioButton* b : q->findChildren<QRadioButton*>()) button[b->property("controlId").toInt()] = b;
    for (const auto& g : groups)
      for (size_t before = 0; before < g.size(); ++before)
        for (size_t clicked = 0; clicked < g.size(); ++clicked) {
          SCOPED_TRACE(name + " group of " + std::to_string(g.front()) + ": " + std::to_string(before) + " -> " +
                       std::to_string(clicked));
          if (!button[g[before]]->isEnabled() || !button[g[clicked]]->isEnabled()) continue;
          button[g[before]]->click();
          button[g[clicked]]->click();
          ++pairs;
          for (size_t k = 0; k < g.size(); ++k) {
            EXPECT_EQ(button[g[k]]->isChecked(), k == clicked) << button[g[k]]->text().toStdString();
            EXPECT_EQ(dlg->GetCheck(g[k]), k == clicked ? 1 : 0) << button[g[k]]->text().toStdString();
          }
          EXPECT_EQ(dlg->CheckedRadio(g.back()), static_cast<int>(clicked));
        }
  }
  EXPECT_GT(pairs, 100);
}

// A text the program puts into an edit (a date, a file name) shows whole, from its start.
TEST(QtDialogs, ProgramTextsInEditsAreNotCut) {
  App();
  TempHome home;
  ResetAllSettings();
  auto info = std::make_unique<CDataInfo>();
  const std::int32_t date[6] = {2026, 12, 15, 14, 3, 7};
  std::copy(std::begin(date), std::end(date), info->m_date);
  info->m_fileName = "/home/chemist/data/lead-in-tap-water-run-27.bin";
  std::vector<std::pair<std::string, std::unique_ptr<platform::Dialog>>> dialogs;
  dialogs.emplace_back("DataInformation", std::move(info));
  dialogs.emplace_back("Clock", std::make_unique<CClock>());
  for (auto& [name, dlg] : dialogs) {
    SCOPED_TRACE(name);
    auto q = platform::MakeQtDialog(*dlg, nullptr);
    q->show();
    int edits = 0;
    for (QLineEdit* e : q->findChildren<QLineEdit*>()) {
      if (e->text().isEmpty() || !e->isVisible()) continue;
      ++edits;
      const int room = e->contentsRect().width() - e->textMargins().left() - e->textMargins().right() - 4;
      EXPECT_LE(e->fontMetrics().horizontalAdvance(e->text()), room) << e->text().toStdString();
    }
    EXPECT_GE(edits, 2);
    if (const char* dir = std::getenv("QEV_DIALOG_IMAGES")) q->grab().save(QString("%1/%2.png").arg(dir, name.c_str()));
  }
}
