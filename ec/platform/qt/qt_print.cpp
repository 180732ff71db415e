/*
 * Prints a view as one page, either opening and ending its own painter on the device or drawing
 * with one the caller holds open. A view that accepts OnPreparePrinting gets a matching
 * OnEndPrinting.
 */
#include "platform/qt/qt_print.h"

#include <QPageLayout>
#include <QPainter>

#include "platform/qt/qt_draw.h"

namespace platform {

void PrinterPage(const QPrinter& printer, Size& page, int& dpi, Size& pageMillimetres) {
  dpi = printer.resolution();
  const QRect r = printer.pageLayout().paintRectPixels(dpi);
  // The pixel size covers the printable area, but this is the whole sheet, margins included;
  // fractions are cut, so Letter's 215.9 x 279.4 becomes 215 x 279.
  const QSizeF mm = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
  page = {r.width(), r.height()};
  pageMillimetres = {static_cast<int>(mm.width()), static_cast<int>(mm.height())};
}

bool PrintViewOn(View& view, QPrinter& printer) {
  Size page, mm;
  int dpi = 0;
  PrinterPage(printer, page, dpi, mm);
  return PrintViewOnDevice(view, printer, page, dpi, mm);
}

bool PrintViewOnDevice(View& view, QPaintDevice& device, Size page, int dpi, Size pageMillimetres) {
  if (!view.OnPreparePrinting()) return false;
  QPainter painter;
  if (!painter.begin(&device)) {
    view.OnEndPrinting();
    return false;
  }
  {
    // The block destroys the context before the painter it draws with is ended.
    QtDrawContext dc(painter, page, dpi, true);
    view.OnBeginPrinting(dc, pageMillimetres);
    view.OnDraw(dc);
  }
  painter.end();
  view.OnEndPrinting();
  return true;
}

bool PrintViewPage(View& view, QPainter& painter, Size page, int dpi, Size pageMillimetres) {
  if (!view.OnPreparePrinting()) return false;
  // Keeps the view's painter state from carrying over to the caller's next page.
  painter.save();
  {
    QtDrawContext dc(painter, page, dpi, true);
    view.OnBeginPrinting(dc, pageMillimetres);
    view.OnDraw(dc);
  }
  painter.restore();
  view.OnEndPrinting();
  return true;
}

}  // namespace platform
