// Print jobs of a view on a QPrinter (paper, PDF file or a preview's pages).
#pragma once
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>

#include "platform/app.h"

namespace platform {

// Runs the view's print sequence onto one page of printer; false when the view
// cancelled the job or the printer could not be opened.
bool PrintViewOn(View& view, QPrinter& printer);

// The same onto any page-like device: its drawable size in pixels at dpi, the paper's size
// in millimetres (a picture of the page, an image).
bool PrintViewOnDevice(View& view, QPaintDevice& device, Size page, int dpi, Size pageMillimetres);

// One page of the view with a painter already on its device (a page of a longer job).
bool PrintViewPage(View& view, QPainter& painter, Size page, int dpi, Size pageMillimetres);

// The page size in pixels and the paper size in millimetres of a printer.
void PrinterPage(const QPrinter& printer, Size& page, int& dpi, Size& pageMillimetres);

}  // namespace platform
