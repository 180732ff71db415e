// Menus, toolbars and command prompts of the program.
#pragma once
#include <string>

#include "platform/app.h"

// Frame menu (no document open) and document menu.
const platform::MenuDef& FrameMenu();     // resource 128
const platform::MenuDef& DocumentMenu();  // resource 738
// Toolbars: the main toolbar (358), the "Simulation Toolbar" (412), the window list (791).
platform::ToolbarDef MainToolbarDef();
platform::ToolbarDef SimToolbarDef();
// The string-table prompt of a command: "status text\ntooltip", or "" when it has none.
std::string CommandPrompt(int id);
// The menu text of a command without '&' and shortcut, or "" when no menu holds it.
std::string CommandCaption(int id);
// Strings of the frame.
constexpr const char* kStrCustomize = "Customize...";      // 212
constexpr const char* kStrMainToolbar = "Main Toolbar";    // 213
constexpr const char* kStrSimToolbar = "Simulation Toolbar";  // 214
constexpr const char* kStrWindows = "&Windows...";         // 215
