// A few earlier-series dialogs built by the Qt host offscreen and rendered to images
// (kept in QEV_SHOT_DIR when it is set, for a person to look at).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QTimer>
#include <cstdlib>
#include <string>

#include "platform/qt/qt_host.h"
#include "series/param29c.h"
#include "series/paramrecord.h"
#include "series/series_fixture.h"
#include "support/qt_test_host.h"

namespace platform {
int RunQtDialog(Dialog& dialog, QWidget* parent);
}

TEST(SeriesQt, DialogsRenderWithTheirGroupsAndLists) {
  QtTestHost qt;
  const TempHome& home = qt.home();
  const char* dir = std::getenv("QEV_SHOT_DIR");
  for (const char* cls : {"CCv2902D", "CAcv35A", "CIT292C", "CImp23C", "CSecm32", "CCpcs"}) {
    SCOPED_TRACE(cls);
    auto dlg = MakeSeriesDialog(cls);
    ASSERT_NE(dlg, nullptr);
    ClampIntoTable(dlg->Def(), *dlg);
    QImage img;
    int combos = 0, filled = 0;
    QTimer::singleShot(0, [&] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w) return;
      img = w->grab().toImage();
      for (auto* cb : w->findChildren<QComboBox*>()) {
        ++combos;
        if (cb->count() > 0) ++filled;
      }
      static_cast<QDialog*>(w)->reject();
    });
    platform::RunQtDialog(*dlg, nullptr);
    ASSERT_FALSE(img.isNull());
    EXPECT_GE(img.width(), 200);
    EXPECT_GE(img.height(), 150);
    EXPECT_EQ(filled, combos);  // every list was filled when the dialog opened
    int distinct = 0;
    const QRgb first = img.pixel(0, 0);
    for (int y = 0; y < img.height(); y += 5)
      for (int x = 0; x < img.width(); x += 5)
        if (img.pixel(x, y) != first) ++distinct;
    EXPECT_GT(distinct, 50);
    const std::string file = (dir ? std::string(dir) : home.dir()) + "/" + cls + ".png";
    EXPECT_TRUE(img.save(QString::fromStdString(file)));
  }
}

// A record fills the current program's chronocoulometry dialog with its own list: the ten
// decades from 1 mA/V and the four charge scales, the record's position selected.
TEST(SeriesQt, RecordFillsTheChargeListFrom1mAPerV) {
  QtTestHost qt;
  const char* dir = std::getenv("QEV_SHOT_DIR");
  CParam29C r;
  r.m_technique = 5;
  r.m_sensitivity = 12;
  const records::DialogRow<CParam29C>* row = CParam29CTable().Find(r, r.m_technique);
  ASSERT_NE(row, nullptr);
  CTechniqueDialog dlg(records::RecordDialog(row->dialog));
  for (const auto& e : row->fields) e.CopyIn(r, dlg);
  QImage img;
  QStringList items;
  QString shown;
  QTimer::singleShot(0, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w) return;
    img = w->grab().toImage();
    for (auto* cb : w->findChildren<QComboBox*>()) {
      for (int k = 0; k < cb->count(); ++k) items << cb->itemText(k);
      shown = cb->currentText();
    }
    static_cast<QDialog*>(w)->reject();
  });
  platform::RunQtDialog(dlg, nullptr);
  ASSERT_FALSE(img.isNull());
  ASSERT_EQ(items.size(), 14);
  EXPECT_EQ(items.front(), "1.e-003");
  EXPECT_EQ(items[9], "1.e-012");
  EXPECT_EQ(items.back(), "1.e-9 C/V");
  EXPECT_EQ(shown, "1.e-8 C/V");
  EXPECT_TRUE(img.save(QString::fromStdString((dir ? std::string(dir) : qt.home().dir()) + "/CCc23C-29C.png")));
}
