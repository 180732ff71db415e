// Modal dialogs built from a template: a list of controls with ids, kinds and
// captions, a store of control values, a data exchange routine in both
// directions with the framework's range prompts, and command handlers by id.
// The Qt host builds widgets from the template; the headless host lets a test
// fill controls and press buttons.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

enum class ControlKind {
  Static,     // label
  Edit,       // single-line text edit
  MultiEdit,  // multi-line text edit
  Button,     // push button
  Check,      // check box
  Radio,      // radio button; a group starts at a control with groupStart set
  Combo,      // drop-down list (selection only)
  ComboEdit,  // drop-down with an editable text
  List,       // list box
  Group,      // group box frame
  Progress,   // progress bar (a range and a position set by the program)
};

// Standard ids of the framework's buttons.
constexpr int kIdcOk = 1;
constexpr int kIdcCancel = 2;
constexpr int kIdcHelp = 9;
// The framework's help command id that some templates give their Help button.
constexpr int kIdHelpCommand = 57670;

struct ControlTemplate {
  int id = 0;
  ControlKind kind = ControlKind::Static;
  std::string caption;
  Rect rect;  // dialog units; {0,0,0,0} lets the host lay the control out
  std::vector<std::string> items;  // initial entries of lists
  bool groupStart = false;         // first radio button of a group
  bool defaultButton = false;
  bool multiSelect = false;        // list boxes
  int maxChars = 0;                // edits: 0 = no limit
  int group = 0;                   // id of the group box that holds the control (0: none)
  bool swatch = false;             // statics: shows the colour "#RRGGBB" of its text
  bool triState = false;           // check boxes: the program may set the indeterminate state 2
  bool readOnly = false;           // multi-line edits: a text to read, lines kept whole (scrolled sideways)
  // Last, so that templates written with the fields in order (default button, multiple
  // selection) keep their meaning.
  bool oneTabStop = false;         // first radio button of a group: the group is one Tab stop, walked with the arrows
};

// Builders of templates: one control, and the closing buttons.
ControlTemplate Ctl(int id, ControlKind kind, const std::string& caption = {}, int maxChars = 0,
                    bool groupStart = false);
// A colour swatch: a static that shows the colour its text names ("#RRGGBB").
ControlTemplate Swatch(int id);
// OK (the default button), Cancel and, when help is set, Help.
void AddOkCancel(std::vector<ControlTemplate>& controls, bool help = true);

struct DialogTemplate {
  int id = 0;
  std::string caption;
  Size size;  // dialog units; {0,0} lets the host size the dialog
  std::vector<ControlTemplate> controls;
  // A service panel laid out for a screen this many pixels tall (its columns may grow by
  // what the screen has beyond 768); 0: an ordinary dialog for a 768-pixel screen.
  int screenHeight = 0;
};

struct ControlState {
  ControlKind kind = ControlKind::Static;
  std::string text;
  int check = 0;  // check boxes and radio buttons: 0, 1 (2 = indeterminate)
  int selection = -1;  // lists: the current entry, -1 none
  std::vector<std::string> items;
  std::vector<int> selected;  // multi-selection lists
  bool enabled = true;
  bool visible = true;
  int rangeLow = 0, rangeHigh = 100;  // progress bars
  int pos = 0;
};

class Dialog;

// One pass of data exchange: to the controls (save = false) or from them (save = true).
class DataExchange {
 public:
  DataExchange(Dialog& d, bool save) : dlg(d), save(save) {}
  Dialog& dlg;
  const bool save;
  bool failed = false;
  int failedId = 0;
  // Marks the exchange failed: shows the prompt, moves focus to the control.
  void Fail(int id, const std::string& prompt, bool exclamation);
};

// Virtual-key codes of the keys that dialogs tell apart.
enum VirtualKey : int {
  kVkTab = 9, kVkReturn = 13, kVkEscape = 27, kVkLeft = 37, kVkUp = 38, kVkRight = 39, kVkDown = 40, kVkF1 = 112,
  kVkOther = 0xFF,  // any key without a code of its own here
};

class Dialog {
 public:
  explicit Dialog(const DialogTemplate& tmpl);
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;
  virtual ~Dialog() = default;

  // Runs the dialog modally; returns kIdOk, kIdCancel or the code given to EndDialog.
  int DoModal();

  // Called by the host when the dialog opens: the exchange to the controls, then OnInitDialog.
  void Open();
  virtual bool OnInitDialog() { return true; }
  virtual void DoDataExchange(DataExchange& dx) { (void)dx; }
  virtual void OnOK();
  virtual void OnCancel();
  // Asked by the host for every key pressed in the dialog, before its controls see it
  // (key: a virtual-key code, kVk* below or the upper-case letter or digit); true swallows it.
  virtual bool PreTranslateKey(int key) { (void)key; return false; }
  // Runs the exchange in one direction; false when a field was refused.
  bool UpdateData(bool save = true);
  void EndDialog(int code);

  // Called by the host when a button is pressed or a control changes. Returns true when handled.
  enum class Notify { Clicked, SelChange, Change, KillFocus, DoubleClick };
  bool Command(int id, Notify code = Notify::Clicked);
  // Handlers of the message map.
  void On(int id, std::function<void()> handler, Notify code = Notify::Clicked);

  const DialogTemplate& Template() const { return tmpl_; }
  int TemplateId() const { return tmpl_.id; }
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& c) { caption_ = c; Changed(0); }
  bool Ended() const { return ended_; }
  int EndCode() const { return endCode_; }
  // A dialog that ends by itself on its timer (a countdown): without a display the host
  // waits for that end instead of confirming the dialog as it opens.
  virtual bool EndsByItself() const { return false; }
  // One line for a console: the caption, then each edit's label and its value.
  std::string ConsoleLine() const;
  // A range check's prompt for a field: noted at every exchange (the opening one reaches every
  // field); where another field of the dialog is checked against the same range, the prompt alone
  // would not say which one is out of it, so it is headed by the field's label.
  std::string RangePrompt(int id, const std::string& prompt);

  // Control-value store.
  bool HasControl(int id) const { return controls_.count(id) != 0; }
  ControlState& Control(int id);
  const ControlState& Control(int id) const;
  std::string GetText(int id) const;
  void SetText(int id, const std::string& text);
  int GetCheck(int id) const;
  void SetCheck(int id, int check);
  // The radio group holding memberId (any of its buttons): checks the button at position pos,
  // clears the rest.
  void CheckRadio(int memberId, int pos);
  int CheckedRadio(int memberId) const;  // position of the checked button, -1 none
  std::vector<int> RadioGroup(int memberId) const;  // the whole group holding memberId
  int GetSel(int id) const;
  void SetSel(int id, int index);
  void ResetContent(int id);
  int AddString(int id, const std::string& item);
  int ItemCount(int id) const;
  std::string ItemText(int id, int index) const;
  // Progress bars: the range and the position within it.
  void SetRange(int id, int low, int high);
  void SetPos(int id, int pos);
  int GetPos(int id) const;
  void Enable(int id, bool on = true);
  bool IsEnabled(int id) const;
  void Show(int id, bool on = true);
  bool IsVisible(int id) const;
  // Moves the focus to a control; the host moves it only on such a request (a refused field,
  // the dialog's opening), never when a click elsewhere changes the store.
  void SetFocus(int id) {
    focusId_ = id;
    ++focusRequests_;
    Changed(id);
  }
  int FocusId() const { return focusId_; }
  int FocusRequests() const { return focusRequests_; }

  // The host's hook that mirrors the store into widgets after a change (id 0: everything).
  std::function<void(int id)> onChanged;
  // The host's hook that reads widgets back into the store before an exchange.
  std::function<void()> onSync;
  // The host's hook told when the dialog ends by itself (a timer), outside a button press.
  std::function<void()> onEnded;

 protected:
  void Changed(int id) {
    if (onChanged) onChanged(id);
  }

 private:
  DialogTemplate tmpl_;
  std::string caption_;
  std::map<int, ControlState> controls_;
  std::map<int, std::string> rangePrompts_;  // by field: the prompt of its range check
  std::vector<int> order_;
  std::multimap<int, std::pair<Notify, std::function<void()>>> handlers_;
  bool ended_ = false;
  int endCode_ = 0;
  int focusId_ = 0;
  int focusRequests_ = 0;
};

// Data exchange helpers, with the framework's semantics:
// floats shown with six significant digits and read with a decimal scan that
// ignores trailing text; ints read with a decimal scan; ranges inclusive and
// tested only when reading back.
void DDX_Text(DataExchange& dx, int id, std::string& value, int maxChars = 0);
void DDX_Text(DataExchange& dx, int id, int& value);
void DDX_Text(DataExchange& dx, int id, long& value);
void DDX_Text(DataExchange& dx, int id, unsigned& value);
void DDX_Text(DataExchange& dx, int id, float& value);
void DDX_Text(DataExchange& dx, int id, double& value);
void DDV_MinMaxInt(DataExchange& dx, int id, long value, long lo, long hi);
void DDV_MinMaxFloat(DataExchange& dx, int id, float value, float lo, float hi);
void DDV_MinMaxDouble(DataExchange& dx, int id, double value, double lo, double hi);
void DDV_MaxChars(DataExchange& dx, int id, const std::string& value, int maxChars);
void DDX_Check(DataExchange& dx, int id, int& value);
void DDX_Check(DataExchange& dx, int id, bool& value);
void DDX_Radio(DataExchange& dx, int firstId, int& value);
void DDX_CBIndex(DataExchange& dx, int id, int& index);
void DDX_CBString(DataExchange& dx, int id, std::string& value);
void DDX_LBIndex(DataExchange& dx, int id, int& index);

// Table-driven exchange: many dialogs are only a list of bound fields.
struct FieldBinding {
  enum class Kind { Text, Int, Float, Double, Check, Radio, ComboIndex, ListIndex };
  int id = 0;
  Kind kind = Kind::Float;
  void* member = nullptr;
  double lo = 0, hi = 0;
  bool ranged = false;
  int maxChars = 0;
};
void ExchangeFields(DataExchange& dx, const std::vector<FieldBinding>& fields);

}  // namespace platform
