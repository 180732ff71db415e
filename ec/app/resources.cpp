/*
 * Derives the menus, toolbars and command texts from the one CommandTable, so that a command is
 * placed by editing its row. Each row holds a place for the frame menu, the document menu and the
 * two toolbars; BuildMenu and BuildButtons take a pointer to one of these members and so serve
 * both menus and both bars. The menus are built once and kept, while the toolbar definitions are
 * made anew on each call.
 */
#include "app/resources.h"

#include <algorithm>

#include "app/commands.h"

using platform::MenuDef;
using platform::MenuItem;
using platform::ToolbarDef;

namespace {

// The letter after "&" is the access key; Sim uses "i" because Setup has "S". A new popup needs a
// caption here, or its menu gets an empty title.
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
  // Walks the numeric values from File to Help, so the enum order is the order on the menu bar and
  // a popup outside that range would not appear.
  for (int p = static_cast<int>(Popup::File); p <= static_cast<int>(Popup::Help); ++p) {
    std::vector<const CommandRow*> rows;
    // Only pointers are kept, so the rows of CommandTable must outlive this call.
    for (const CommandRow& row : CommandTable())
      if ((row.*place).popup == static_cast<Popup>(p)) rows.push_back(&row);
    // A popup without commands is left out of the bar.
    if (rows.empty()) continue;
    // The sort has to be stable to keep the table order within a group; it also brings each group
    // together, which the separator test below relies on.
    std::stable_sort(rows.begin(), rows.end(),
                     [place](const CommandRow* a, const CommandRow* b) { return (a->*place).group < (b->*place).group; });
    MenuItem popup{PopupCaption(static_cast<Popup>(p)), 0, {}};
    for (std::size_t k = 0; k < rows.size(); ++k) {
      // An empty MenuItem is the separator. Groups 1, 1, 2 give item, item, separator, item; k > 0
      // prevents one at the top.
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
  // Rows with the same group and slot stay in table order.
  std::stable_sort(rows.begin(), rows.end(), [place](const CommandRow* a, const CommandRow* b) {
    const BarPlace &pa = a->*place, &pb = b->*place;
    return pa.group != pb.group ? pa.group < pb.group : pa.slot < pb.slot;
  });
  std::vector<int> ids;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    // Groups 1, 1, 2 with ids a, b, c give a, b, 0, c.
    if (k > 0 && (rows[k]->*place).group != (rows[k - 1]->*place).group) ids.push_back(0);
    ids.push_back(rows[k]->id);
  }
  return ids;
}

}  // namespace

const MenuDef& FrameMenu() {
  // Built on the first call; the returned reference stays valid from then on.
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
  // The pictures of the buttons drawn as images (the text buttons keep their texts).
  static const std::pair<int, const char*> kMarks[] = {
      {57600, "std:new"},  {57601, "std:open"}, {57604, "std:save"},  {57607, "Prn"},       {32791, "Sys"},
      {32789, "Tec"},      {32790, "Par"},      {32793, "std:play"},  {32794, "std:pause"}, {32795, "std:stop"},
      {32796, "std:back"}, {32981, "i=0"},      {32801, "iR"},        {32846, "Flt"},       {32803, "Cel"},
      {32807, "Plt"},      {32813, "Z+"},       {32814, "MR"},        {32815, "Pk"},        {32819, "Opt"},
      {32820, "Col"},      {32821, "Fnt"},      {32822, "Cpy"},       {32823, "Sm"},        {32824, "d/x"},
      {32826, "½"},        {32974, "BL"},       {32838, "Lst"},       {57669, "std:help"},  {57664, "std:info"},
      {32799, "Mac"},      {33000, "..."}};
  // Marks are stored by command id and add no button themselves; BuildButtons alone decides what
  // the bar holds.
  for (const auto& [id, mark] : kMarks) t.marks[id] = mark;
  return t;
}

ToolbarDef SimToolbarDef() {
  ToolbarDef t;
  t.resourceId = 412;
  t.controlId = 412;
  t.title = kStrSimToolbar;
  t.buttons = BuildButtons(&CommandRow::simBar);
  // The simulation bar starts hidden.
  t.visible = false;
  // Buttons show short texts with their own tooltips; Rank and Move drop down menus (the
  // modes, the directions).
  for (const CommandRow& row : CommandTable()) {
    // Text and tooltip are tested by their first character, so a row without one needs an empty
    // string and not a null pointer.
    if (row.simBar.On() && *row.barText) t.texts[row.id] = row.barText;
    if (row.simBar.On() && *row.barTip) t.tips[row.id] = row.barTip;
    // dropOf is the id of the button whose menu lists this row, 0 for none. It is tested apart
    // from On(), so a row can be in the menu without being a button. Entries follow the table
    // order.
    if (row.dropOf) t.dropMenus[row.dropOf].push_back(MenuItem{row.caption, row.id, {}});
  }
  return t;
}

std::string CommandPrompt(int id) {
  // An id that has no row gives an empty prompt.
  const CommandRow* row = FindCommand(id);
  return row ? row->prompt : "";
}

std::string CommandCaption(int id) {
  const CommandRow* row = FindCommand(id);
  // A command found only on a toolbar has no menu text and gives "".
  if (!row || (row->docMenu.popup == Popup::None && row->frameMenu.popup == Popup::None)) return "";
  // Cuts the shortcut after the tab; without a tab, find gives npos and the whole caption stays.
  const std::string s = std::string(row->caption).substr(0, std::string(row->caption).find('\t'));
  std::string clean;  // "&" marks the access key; "&&" stands for "&" itself
  // "&Save\tCtrl+S" ends as "Save" and "A && &B" as "A & B". The extra ++i steps over the second
  // "&" of a pair; a single one at the end is dropped.
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') clean.push_back(s[i]);
    else if (i + 1 < s.size() && s[i + 1] == '&') clean.push_back('&'), ++i;
  }
  return clean;
}
