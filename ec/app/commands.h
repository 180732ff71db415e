// Every command of the program's menus and toolbars, declared once: its id, caption and
// prompt, where it sits in the menus and toolbars, the target that handles it and the rule
// that gives its state. The menu bar, the toolbars, the command routing and the command-UI
// pass are all built from this table; adding a command is one row (ec/app/commands.cpp).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/app.h"

// The targets that handle commands, in the order a command is routed to them (the view first).
enum class CmdOwner : std::uint8_t { None, View, Doc, Frame, App };

// The popups of the two menus, in their order on the menu bar.
enum class Popup : std::uint8_t { None, File, Setup, Control, Graphics, DataProc, Analysis, Sim, View, Window, Help };

// A place in a menu: the popup and the group (a separator stands between groups; rows of one
// group follow the order of the table).
struct MenuPlace {
  Popup popup = Popup::None;
  std::uint8_t group = 0;
};

// A place on a toolbar: group and position (a separator stands between groups); 0 = not there.
struct BarPlace {
  std::uint8_t group = 0;
  std::uint8_t slot = 0;
  bool On() const { return slot != 0; }
};

struct CommandRow {
  int id = 0;
  int lastId = 0;  // the last id of a range of commands (the channels); 0 = the one id
  const char* caption = "";  // menu text with access key and shortcut
  const char* prompt = "";   // "status text\ntooltip" of a button that shows text
  MenuPlace docMenu;         // the document's menu (resource 738)
  MenuPlace frameMenu;       // the frame's menu without a document (resource 128)
  BarPlace mainBar;          // the main toolbar (358)
  BarPlace simBar;           // the "Simulation Toolbar" (412)
  const char* barText = "";  // the button's short text where the toolbar shows texts
  const char* barTip = "";   // and its tooltip there
  int dropOf = 0;            // the button whose drop-down menu holds it (the caption is the item's)
  CmdOwner handlerOwner = CmdOwner::None;
  std::function<void(platform::CommandTarget&, int id)> handler;
  CmdOwner ruleOwner = CmdOwner::None;
  std::function<void(platform::CommandTarget&, platform::CmdUI&)> rule;
  int Last() const { return lastId ? lastId : id; }
};

// The table, in the order of the document's menu.
const std::vector<CommandRow>& CommandTable();
// The row of an id (a range's row for each of its ids), or nullptr.
const CommandRow* FindCommand(int id);
// Binds the handlers and rules that the table gives to one target.
void BindCommands(platform::CommandTarget& target, CmdOwner who);
