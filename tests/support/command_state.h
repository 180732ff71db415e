// Whether a command of the document's menus is enabled now, as its menu item would show it.
#pragma once
#include "app/ecdoc.h"
#include "platform/app.h"

inline bool Enabled(CEcDoc& doc, int id) {
  platform::CmdUI ui;
  ui.id = id;
  doc.OnUpdateCommand(ui);
  return ui.enabled;
}
