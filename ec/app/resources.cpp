#include "app/resources.h"

#include <algorithm>

#include "app/commands.h"

using platform::MenuDef;
using platform::MenuItem;
using platform::ToolbarDef;

namespace {

const char* PopupCaption(Popup p) {
  switch (p) {
    case Popup::File: return "&File";
    case Popup::Setup: return "&Setup";
    case Popup::Control: return "&Control";
    case Popup::Graphics: return "&Graphics";
    case Popup::DataProc: return "&DataProc";
    case Popup::Analysis: return "&Analysis";
    case Popup::Sim: return "S&im";
    case Popup::View: return "&View";
    case Popup::Window: return "&Window";
    case Popup::Help: return "&Help";
    case Popup::None: break;
  }
  return "";
}

// One menu from the table's places: popups in their order, rows by group and then in the
// table's order, a separator between groups.
MenuDef BuildMenu(int resourceId, MenuPlace CommandRow::*place) {
  MenuDef m;
  m.resourceId = resourceId;
  for (int p = static_cast<int>(Popup::File); p <= static_cast<int>(Popup::Help); ++p) {
    std::vector<const CommandRow*> rows;
    for (const CommandRow& row : CommandTable())
      if ((row.*place).popup == static_cast<Popup>(p)) rows.push_back(&row);
    if (rows.empty()) continue;
    std::stable_sort(rows.begin(), rows.end(),
                     [place](const CommandRow* a, const CommandRow* b) { return (a->*place).group < (b->*place).group; });
    MenuItem popup{PopupCaption(static_cast<Popup>(p)), 0, {}};
    for (std::size_t k = 0; k < rows.size(); ++k) {
      if (k > 0 && (rows[k]->*place).group != (rows[k - 1]->*place).group) popup.popup.push_back(MenuItem{});
      popup.popup.push_back(MenuItem{rows[k]->caption, rows[k]->id, {}});
    }
    m.items.push_back(std::move(popup));
  }
  return m;
}

// The buttons of a toolbar from the table's places: by group and slot, 0 between groups.
std::vector<int> BuildButtons(BarPlace CommandRow::*place) {
  std::vector<const CommandRow*> rows;
  for (const CommandRow& row : CommandTable())
    if ((row.*place).On()) rows.push_back(&row);
  std::stable_sort(rows.begin(), rows.end(), [place](const CommandRow* a, const CommandRow* b) {
    const BarPlace &pa = a->*place, &pb = b->*place;
    return pa.group != pb.group ? pa.group < pb.group : pa.slot < pb.slot;
  });
  std::vector<int> ids;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (k > 0 && (rows[k]->*place).group != (rows[k - 1]->*place).group) ids.push_back(0);
    ids.push_back(rows[k]->id);
  }
  return ids;
}

}  // namespace

const MenuDef& FrameMenu() {
  static const MenuDef m = BuildMenu(128, &CommandRow::frameMenu);
  return m;
}

const MenuDef& DocumentMenu() {
  static const MenuDef m = BuildMenu(738, &CommandRow::docMenu);
  return m;
}

ToolbarDef MainToolbarDef() {
  ToolbarDef t;
  t.resourceId = 358;
  t.controlId = 59392;
  t.title = kStrMainToolbar;
  t.buttons = BuildButtons(&CommandRow::mainBar);
  return t;
}

ToolbarDef SimToolbarDef() {
  ToolbarDef t;
  t.resourceId = 412;
  t.controlId = 412;
  t.title = kStrSimToolbar;
  t.buttons = BuildButtons(&CommandRow::simBar);
  t.visible = false;
  // Buttons show short texts; the tooltips are the commands' own ("Resistance\nResistance").
  static const std::pair<int, const char*> kButtons[] = {
      {32942, "Undo"}, {32943, "Redo"}, {32944, "Rank"}, {32945, "Move"}, {32946, "Clear"}, {32947, "Cut"},
      {32948, "R"}, {32949, "C"}, {32950, "L"}, {32951, "W"}, {32952, "Q"}, {32993, "CC"}, {32994, "CD"},
      {33041, "FD"}, {33040, "OFD"}, {33042, "GI"}, {32953, "Read"}, {32954, "Save"}, {32955, "Param"},
      {32956, "Simulate"}, {32957, "Fitting"}, {32958, "Stop"}, {32959, "Exit"}, {32992, "Bars"}, {57669, "?"}};
  static const std::pair<int, const char*> kTips[] = {
      {32942, "Undo"}, {32943, "Redo"}, {32944, "Rank"}, {32945, "Move"}, {32946, "Clear"}, {32947, "Cut"},
      {32948, "Resistance"}, {32949, "Capacitance"}, {32950, "Inductance"}, {32951, "Warburg Impedance"},
      {32952, "Constant Phase Element"}, {32993, "Cole-Cole"}, {32994, "Cole-Davidson"},
      {33041, "Finite Length Diffusion"}, {33040, "Open Finite Length Diffusion"}, {33042, "Gerischer Impedance"},
      {32953, "Read .imp File"}, {32954, "Save .imp File"}, {32955, "Param"}, {32956, "Simulate"},
      {32957, "Fitting"}, {32958, "Fitting Stop"}, {32959, "Exit"}, {32992, "Switch Toolbars"}, {57669, "Help"}};
  for (const auto& [id, text] : kButtons) t.texts[id] = text;
  for (const auto& [id, tip] : kTips) t.tips[id] = tip;
  // Rank drops down menu 415 (the modes), Move menu 414 (the directions).
  t.dropMenus[32944] = {{"Mode1", 32964}, {"Mode2", 32965}, {"Mode3", 32966}, {"Mode4", 32967}};
  t.dropMenus[32945] = {{"Right", 32960}, {"Left", 32961}, {"Up", 32962}, {"Down", 32963}};
  return t;
}

std::string CommandPrompt(int id) {
  const CommandRow* row = FindCommand(id);
  return row ? row->prompt : "";
}

std::string CommandCaption(int id) {
  const CommandRow* row = FindCommand(id);
  if (!row || (row->docMenu.popup == Popup::None && row->frameMenu.popup == Popup::None)) return "";
  const std::string s = std::string(row->caption).substr(0, std::string(row->caption).find('\t'));
  std::string clean;  // "&" marks the access key; "&&" stands for "&" itself
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') clean.push_back(s[i]);
    else if (i + 1 < s.size() && s[i + 1] == '&') clean.push_back('&'), ++i;
  }
  return clean;
}
