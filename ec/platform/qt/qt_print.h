// Print jobs of a view on a QPrinter (paper, PDF file or a preview's pages).
#pragma once
#include <QPrinter>

#include "platform/app.h"

namespace platform {

// Runs the view's print sequence onto one page of printer; false when the view
// cancelled the job or the printer could not be opened.
bool PrintViewOn(View& view, QPrinter& printer);

}  // namespace platform
