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
