// Modal dialogs of the Qt host, built from their templates.
#pragma once
#include <memory>

#include "platform/dialog.h"

class QDialog;
class QWidget;

namespace platform {

// Runs the dialog modally in the Qt host; the code given to EndDialog, or kIdCancel.
int RunQtDialog(Dialog& dialog, QWidget* parent);
// The dialog's window, built and filled (Open) but not shown: for pictures and tests.
// The dialog's hooks point at the window until it is destroyed.
std::unique_ptr<QDialog> MakeQtDialog(Dialog& dialog, QWidget* parent);

}  // namespace platform
