// The layout of a dialog whose template gives no positions, worked out from the
// template alone: rows of labelled fields, check boxes and radio buttons; blocks of
// rows (a group box with its members, or loose rows); the blocks in as many columns
// as keep the dialog within a 1366 x 768 screen (or the screen its metrics give); the closing
// buttons in a column at the right. The Qt host builds its widgets from this plan; tests check it headless.
//
// How the template reads (the order of the controls is the order on screen):
//  - a static text followed by an edit, a drop-down or a colour swatch is that
//    field's label; the row goes on with further edits, swatches, buttons and short
//    labels ("To:", "Unit:") followed by an edit; after an edit for a long text the short
//    label and its edit take the next row, which stays in the same column;
//  - a check box or radio button followed by an edit labels that edit;
//  - consecutive check boxes and the buttons of one radio group make rows of their own,
//    several to a line when their captions are short;
//  - two or more static texts in a row, followed by a row, are that row's column
//    captions;
//  - a group box holds the controls that name it (ControlTemplate::group) or else the
//    rows after it: the buttons of its radio group, its check boxes, or its fields up
//    to the next group box;
//  - OK, Cancel, Help and the buttons at the end of the template close the dialog.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/dialog.h"

namespace platform {

enum class LayoutRowKind { Field, Check, Radio, Text, Heading, Button, Wide };

struct LayoutCell {
  std::vector<int> controls;  // template indexes, left to right (a swatch with its button)
  int column = 0;             // grid column within the block
  int span = 1;
};

struct LayoutRow {
  LayoutRowKind kind = LayoutRowKind::Field;
  std::vector<LayoutCell> cells;
  int height = 0;  // estimated, pixels
  bool withPrevious = false;  // stays in the column of the row above (the unit of a title)
};

struct LayoutBlock {
  int group = -1;          // template index of the group box; -1: loose rows
  bool continued = false;  // the rest of a group box begun in the column before
  std::vector<LayoutRow> rows;
  int columns = 1;  // grid columns
  int height = 0;
};

struct LayoutColumn {
  std::vector<LayoutBlock> blocks;
  int height = 0;
};

struct DialogLayout {
  std::vector<LayoutColumn> columns;
  std::vector<int> buttons;           // the closing buttons, top to bottom at the right
  std::map<int, std::string> names;   // template index: what the control changes ("Curve 0: Change")
  int height = 0;                     // estimated height of the tallest column
  int width = 0;                      // estimated width of the whole dialog
};

// Estimated heights of the rows, in pixels of an ordinary desktop font.
struct LayoutMetrics {
  int fieldRow = 30, checkRow = 24, textRow = 22, buttonRow = 32, listRow = 20, multiEdit = 150;
  int groupFrame = 44;   // caption and margins of a group box
  int maxHeight = 600;   // what a 768-pixel screen leaves a dialog's rows
  int maxWidth = 1250;   // wider dialogs take taller columns (up to maxTaller pixels more)
  int maxTaller = 80;    // a screen too small for the dialog takes any height: its host scrolls it
  int maxListRows = 24;  // list boxes show at most this many rows at once
};

DialogLayout LayOutDialog(const DialogTemplate& t, const LayoutMetrics& m = {});

// A caption as the user reads it: without the "&" of the access key, the dotted leader and
// the closing colon.
std::string PlainCaption(const std::string& caption);

}  // namespace platform
