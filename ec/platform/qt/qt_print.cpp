#include "platform/qt/qt_print.h"

#include <QPageLayout>
#include <QPainter>

#include "platform/qt/qt_draw.h"

namespace platform {

bool PrintViewOn(View& view, QPrinter& printer) {
  if (!view.OnPreparePrinting()) return false;
  QPainter painter;
  if (!painter.begin(&printer)) {
    view.OnEndPrinting();
    return false;
  }
  const int dpi = printer.resolution();
  const QRect page = printer.pageLayout().paintRectPixels(dpi);
  const QSizeF mm = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
  {
    QtDrawContext dc(painter, {page.width(), page.height()}, dpi, true);
    view.OnBeginPrinting(dc, {static_cast<int>(mm.width()), static_cast<int>(mm.height())});
    view.OnDraw(dc);
  }
  painter.end();
  view.OnEndPrinting();
  return true;
}

}  // namespace platform
