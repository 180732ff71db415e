/*
 * Builds the dialog's controls in code and carries the macro text through one exchange routine;
 * the run button sets a flag and then takes the OK path.
 */
#include "setup/macrodlg.h"

namespace {
platform::DialogTemplate Template164() {
  using platform::ControlKind;
  platform::DialogTemplate t;
  t.id = 164;
  t.caption = "Macro Command";
  t.controls.push_back({CMacro::kTextId, ControlKind::MultiEdit, ""});
  t.controls.push_back({CMacro::kRunId, ControlKind::Button, "Run &Macro"});
  platform::ControlTemplate ok{platform::kIdcOk, ControlKind::Button, "OK"};
  ok.defaultButton = true;
  t.controls.push_back(ok);
  t.controls.push_back({platform::kIdcCancel, ControlKind::Button, "Cancel"});
  t.controls.push_back({platform::kIdcHelp, ControlKind::Button, "&Help"});
  return t;
}
}  // namespace

CMacro::CMacro() : platform::Dialog(Template164()) {
  On(kRunId, [this] {
    // Set before OnOK so that the flag already stands when the dialog ends.
    m_run = 1;
    OnOK();
    if (!Ended()) m_run = 0;  // a refused field must not leave a run request behind
  });
}

void CMacro::DoDataExchange(platform::DataExchange& dx) { platform::DDX_Text(dx, kTextId, m_text); }
