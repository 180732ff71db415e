/*
 * Keeps a modal dialog as an in-memory store of control states built from a template, and moves
 * values between that store and the program's variables. DoModal hands the dialog to the host.
 * Open loads the controls and then runs OnInitDialog, Command turns presses into handler calls,
 * and OnOK reads the controls back and ends the dialog only if no field was refused. One
 * DataExchange object travels through a whole pass; its failed flag makes the helpers after a
 * refusal do nothing. Setters report through Changed so that the host can mirror the store, and
 * onSync brings widget values in before they are read.
 */
#include "platform/dialog.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/text.h"
#include "platform/ui.h"

namespace platform {

namespace {
// Stands in for a control whose id is unknown, so Control can always return a reference. It is
// reset on each call so that a write to one unknown id is not read back through another; such a
// reference is good only until the next miss.
ControlState& Dummy() {
  static ControlState d;
  d = ControlState{};
  return d;
}
}  // namespace

ControlTemplate Ctl(int id, ControlKind kind, const std::string& caption, int maxChars, bool groupStart) {
  ControlTemplate c;
  c.id = id;
  c.kind = kind;
  c.caption = caption;
  c.maxChars = maxChars;
  c.groupStart = groupStart;
  return c;
}

ControlTemplate Swatch(int id) {
  ControlTemplate c = Ctl(id, ControlKind::Static);
  c.swatch = true;
  return c;
}

void AddOkCancel(std::vector<ControlTemplate>& controls, bool help) {
  ControlTemplate ok = Ctl(kIdcOk, ControlKind::Button, "OK");
  ok.defaultButton = true;
  controls.push_back(ok);
  controls.push_back(Ctl(kIdcCancel, ControlKind::Button, "Cancel"));
  if (help) controls.push_back(Ctl(kIdcHelp, ControlKind::Button, "&Help"));
}

Dialog::Dialog(const DialogTemplate& tmpl) : tmpl_(tmpl), caption_(tmpl.caption) {
  // States are keyed by id, so template controls that share an id share one state, the last one's.
  for (const auto& c : tmpl_.controls) {
    ControlState s;
    s.kind = c.kind;
    s.items = c.items;
    // Only kinds that display their caption start with it as text; for the others, such as an
    // edit, text is the content and starts empty.
    if (c.kind == ControlKind::Static || c.kind == ControlKind::Button || c.kind == ControlKind::Group ||
        c.kind == ControlKind::Check || c.kind == ControlKind::Radio)
      s.text = c.caption;
    controls_[c.id] = std::move(s);
    // The map iterates by id, so the template order is kept apart for Open, which looks for the
    // first control that can take focus.
    order_.push_back(c.id);
  }
}

int Dialog::DoModal() {
  ended_ = false;
  endCode_ = 0;
  int code = host().RunModal(*this);
  // The hooks belong to the run that has just finished. Once they are cleared, later changes to
  // the store or a late EndDialog call nothing.
  onChanged = nullptr;
  onSync = nullptr;
  onEnded = nullptr;
  return code;
}

void Dialog::Open() {
  ended_ = false;
  UpdateData(false);
  // The exchange has already filled the controls, so OnInitDialog can adjust them. A default focus
  // is chosen only if it returns true and no focus has been set.
  if (OnInitDialog() && focusId_ == 0) {
    for (int id : order_) {
      auto k = controls_[id].kind;
      if (k != ControlKind::Static && k != ControlKind::Group && k != ControlKind::Progress && controls_[id].enabled &&
          controls_[id].visible) {
        focusId_ = id;
        break;
      }
    }
  }
  // A counter, not the id, signals a request, so asking again for the control that already has the
  // recorded focus still shows as new.
  ++focusRequests_;
  Changed(0);
}

void Dialog::OnOK() {
  // On a refusal the dialog stays open; Fail has already shown the prompt and requested focus on
  // the field.
  if (!UpdateData(true)) return;
  EndDialog(kIdOk);
}

void Dialog::OnCancel() { EndDialog(kIdCancel); }

bool Dialog::UpdateData(bool save) {
  // Must come before the exchange, or DoDataExchange would read stale values instead of what the
  // widgets hold.
  if (save && onSync) onSync();
  DataExchange dx(*this, save);
  DoDataExchange(dx);
  if (!save) Changed(0);
  return !dx.failed;
}

void Dialog::EndDialog(int code) {
  // The end state is recorded before the hook runs, so onEnded can already read Ended and EndCode.
  ended_ = true;
  endCode_ = code;
  if (onEnded) onEnded();
}

namespace {

// A label without its accelerator mark and its dot leader (and, with colon, a closing colon).
std::string PlainLabel(const std::string& label, bool colon = false) {
  // With colon set, "&Low...:" gives "Low". Without it the final colon stops the stripping at
  // once, and the result is "Low...:".
  std::string name;
  for (char ch : label)
    if (ch != '&') name.push_back(ch);
  while (!name.empty() && (name.back() == '.' || name.back() == ' ' || (colon && name.back() == ':'))) name.pop_back();
  return name;
}

}  // namespace

// An edit is printed only when a static stands directly before it; a control of another kind in
// between drops the pending label. Two labelled edits give a line such as "[Sweep] Low 1, High 5".
std::string Dialog::ConsoleLine() const {
  std::string line = "[" + caption_ + "]";
  const std::string* label = nullptr;
  const char* separator = " ";
  for (const auto& c : tmpl_.controls) {
    if (c.kind == ControlKind::Static) {
      label = &c.caption;
      continue;
    }
    if (c.kind == ControlKind::Edit && label) {
      line += separator + PlainLabel(*label) + " " + GetText(c.id);
      separator = ", ";
    }
    label = nullptr;
  }
  return line;
}

std::string Dialog::RangePrompt(int id, const std::string& prompt) {
  rangePrompts_[id] = prompt;
  // Prompts are compared as text, so two integer fields limited to 1 and 10 count as shared. The
  // second then gets "High: Enter an integer between 1 and 10." if its label is "High:".
  bool shared = false;
  for (const auto& [other, p] : rangePrompts_) shared = shared || (other != id && p == prompt);
  if (!shared) return prompt;
  // The label is the static text just before the field.
  const std::string* label = nullptr;
  for (const auto& c : tmpl_.controls) {
    // A static with the same id does not end the search, since the field itself is what is wanted.
    if (c.id == id && c.kind != ControlKind::Static) break;
    label = c.kind == ControlKind::Static ? &c.caption : nullptr;
  }
  const std::string name = label ? PlainLabel(*label, true) : std::string();
  return name.empty() ? prompt : name + ": " + prompt;
}

// Several handlers may be registered for one id and code; Command runs them in the order of
// registration.
void Dialog::On(int id, std::function<void()> handler, Notify code) {
  handlers_.emplace(id, std::make_pair(code, std::move(handler)));
}

bool Dialog::Command(int id, Notify code) {
  if (onSync) onSync();
  // A click toggles check boxes and selects radio buttons before the handler runs.
  if (code == Notify::Clicked && HasControl(id)) {
    auto& c = Control(id);
    // A disabled control swallows the click: no handler runs, and neither does the default action
    // of OK or Cancel.
    if (!c.enabled) return false;
    if (c.kind == ControlKind::Check) {
      // The indeterminate state 2 counts as set, so a click takes it to 0.
      c.check = c.check ? 0 : 1;
      Changed(id);
    } else if (c.kind == ControlKind::Radio) {
      for (int r : RadioGroup(id)) Control(r).check = (r == id) ? 1 : 0;
      Changed(0);
    }
  }
  bool handled = false;
  auto range = handlers_.equal_range(id);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.first == code) {
      it->second.second();
      handled = true;
    }
  }
  // A click handler registered for OK or Cancel replaces the default action, so it must itself
  // call OnOK, OnCancel or EndDialog if the dialog is to close.
  if (!handled && code == Notify::Clicked) {
    if (id == kIdcOk) {
      OnOK();
      handled = true;
    } else if (id == kIdcCancel) {
      OnCancel();
      handled = true;
    }
  }
  return handled;
}

ControlState& Dialog::Control(int id) {
  auto it = controls_.find(id);
  if (it == controls_.end()) return Dummy();
  return it->second;
}

const ControlState& Dialog::Control(int id) const {
  auto it = controls_.find(id);
  if (it == controls_.end()) return Dummy();
  return it->second;
}

// For Combo and List a valid selection decides the text. ComboEdit is left out because its text
// may be typed and match no entry; SetSel copies the chosen entry into it.
std::string Dialog::GetText(int id) const {
  const auto& c = Control(id);
  if ((c.kind == ControlKind::Combo || c.kind == ControlKind::List) && c.selection >= 0 &&
      c.selection < static_cast<int>(c.items.size()))
    return c.items[static_cast<size_t>(c.selection)];
  return c.text;
}

void Dialog::SetText(int id, const std::string& text) {
  if (!HasControl(id)) return;
  Control(id).text = text;
  Changed(id);
}

int Dialog::GetCheck(int id) const { return Control(id).check; }

void Dialog::SetCheck(int id, int check) {
  if (!HasControl(id)) return;
  Control(id).check = check;
  Changed(id);
}

// A group is a run of adjacent radio buttons, ended by a control of another kind or by a button
// that starts the next group. Any member finds its whole group: a click on the third option must
// clear the first.
std::vector<int> Dialog::RadioGroup(int memberId) const {
  const auto& cs = tmpl_.controls;
  size_t at = cs.size();
  for (size_t i = 0; i < cs.size(); ++i)
    if (cs[i].id == memberId && cs[i].kind == ControlKind::Radio) {
      at = i;
      break;
    }
  // An id that is not a radio button gives an empty group: CheckRadio then sets nothing and
  // CheckedRadio returns -1.
  if (at == cs.size()) return {};
  while (at > 0 && !cs[at].groupStart && cs[at - 1].kind == ControlKind::Radio) --at;
  // With buttons A (start), B, C (start), D, asking for D steps back to C and collects C and D;
  // asking for B gives A and B. The first button is exempt from the groupStart test, which would
  // otherwise end the run at once.
  std::vector<int> group;
  for (size_t i = at; i < cs.size() && cs[i].kind == ControlKind::Radio && (i == at || !cs[i].groupStart); ++i)
    group.push_back(cs[i].id);
  return group;
}

// A pos outside the group, such as the -1 that CheckedRadio returns for none, clears every button.
void Dialog::CheckRadio(int memberId, int pos) {
  auto g = RadioGroup(memberId);
  for (size_t i = 0; i < g.size(); ++i) Control(g[i]).check = (static_cast<int>(i) == pos) ? 1 : 0;
  Changed(0);
}

int Dialog::CheckedRadio(int memberId) const {
  auto g = RadioGroup(memberId);
  for (size_t i = 0; i < g.size(); ++i)
    if (Control(g[i]).check) return static_cast<int>(i);
  return -1;
}

int Dialog::GetSel(int id) const { return Control(id).selection; }

// low must not exceed high, because std::clamp requires ordered bounds both here and in later
// SetPos calls.
void Dialog::SetRange(int id, int low, int high) {
  if (!HasControl(id)) return;
  auto& c = Control(id);
  c.rangeLow = low;
  c.rangeHigh = high;
  c.pos = std::clamp(c.pos, low, high);
  Changed(id);
}

void Dialog::SetPos(int id, int pos) {
  if (!HasControl(id)) return;
  auto& c = Control(id);
  c.pos = std::clamp(pos, c.rangeLow, c.rangeHigh);
  Changed(id);
}

int Dialog::GetPos(int id) const { return Control(id).pos; }

void Dialog::SetSel(int id, int index) {
  if (!HasControl(id)) return;
  auto& c = Control(id);
  // An index outside the current entries becomes -1, so a list must be filled before its selection
  // is set.
  c.selection = (index >= 0 && index < static_cast<int>(c.items.size())) ? index : -1;
  if (c.kind == ControlKind::ComboEdit && c.selection >= 0) c.text = c.items[static_cast<size_t>(c.selection)];
  Changed(id);
}

// The selection goes with the entries it pointed to; text is kept, so a ComboEdit does not lose
// what was typed.
void Dialog::ResetContent(int id) {
  if (!HasControl(id)) return;
  auto& c = Control(id);
  c.items.clear();
  c.selected.clear();
  c.selection = -1;
  Changed(id);
}

int Dialog::AddString(int id, const std::string& item) {
  if (!HasControl(id)) return -1;
  auto& c = Control(id);
  c.items.push_back(item);
  Changed(id);
  return static_cast<int>(c.items.size()) - 1;
}

int Dialog::ItemCount(int id) const { return static_cast<int>(Control(id).items.size()); }

std::string Dialog::ItemText(int id, int index) const {
  const auto& c = Control(id);
  if (index < 0 || index >= static_cast<int>(c.items.size())) return {};
  return c.items[static_cast<size_t>(index)];
}

void Dialog::Enable(int id, bool on) {
  if (!HasControl(id)) return;
  Control(id).enabled = on;
  Changed(id);
}

bool Dialog::IsEnabled(int id) const { return Control(id).enabled; }

void Dialog::Show(int id, bool on) {
  if (!HasControl(id)) return;
  Control(id).visible = on;
  Changed(id);
}

bool Dialog::IsVisible(int id) const { return Control(id).visible; }

void DataExchange::Fail(int id, const std::string& prompt, bool exclamation) {
  failed = true;
  failedId = id;
  MessageBox(prompt, {}, Buttons::Ok, exclamation ? Icon::Warning : Icon::None);
  dlg.SetFocus(id);
}

namespace {

// Only the first occurrence of each mark is replaced, and %2 is searched after %1 has been filled
// in, so the first value must not contain "%2". A mark that is absent is skipped.
std::string Substitute(std::string text, const std::string& a, const std::string& b) {
  auto put = [&](const char* key, const std::string& v) {
    size_t p = text.find(key);
    if (p != std::string::npos) text.replace(p, 2, v);
  };
  put("%1", a);
  put("%2", b);
  return text;
}

}  // namespace

void DDX_Text(DataExchange& dx, int id, std::string& value, int maxChars) {
  if (dx.failed) return;
  if (dx.save) {
    // The text is stored before its length is checked, so after a refusal value already holds the
    // overlong text.
    value = dx.dlg.GetText(id);
    if (maxChars > 0) DDV_MaxChars(dx, id, value, maxChars);
  } else {
    dx.dlg.SetText(id, value);
  }
}

void DDX_Text(DataExchange& dx, int id, long& value) {
  if (dx.failed) return;
  if (dx.save) {
    std::string t = dx.dlg.GetText(id).substr(0, 63);
    long v;
    // The scan goes into a local, so a refused entry leaves value as it was.
    if (!ScanInt(t, v)) {
      dx.Fail(id, "Enter an integer.", false);
      return;
    }
    value = v;
  } else {
    dx.dlg.SetText(id, Format("%ld", value));
  }
}

void DDX_Text(DataExchange& dx, int id, int& value) {
  long v = value;
  DDX_Text(dx, id, v);
  // Out-of-range entries saturate: where long has 64 bits, 3000000000 is stored as 2147483647.
  // After a failure value is untouched.
  if (dx.save && !dx.failed) value = static_cast<int>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

void DDX_Text(DataExchange& dx, int id, unsigned& value) {
  long v = value;
  DDX_Text(dx, id, v);
  // A negative entry such as -5 is stored as 0.
  if (dx.save && !dx.failed) value = static_cast<unsigned>(std::clamp<long>(v, 0, UINT32_MAX));
}

void DDX_Text(DataExchange& dx, int id, double& value) {
  if (dx.failed) return;
  if (dx.save) {
    std::string t = dx.dlg.GetText(id).substr(0, 399);
    double v;
    if (!ScanDouble(t, v)) {
      dx.Fail(id, "Enter a number.", false);
      return;
    }
    value = v;
  } else {
    // Six significant digits are shown, so loading and saving an unedited field can round it:
    // 0.12345678 comes back as 0.123457.
    dx.dlg.SetText(id, FormatG(value, 6));
  }
}

void DDX_Text(DataExchange& dx, int id, float& value) {
  double v = value;
  DDX_Text(dx, id, v);
  if (dx.save && !dx.failed) {
    // Narrowed to single precision; out-of-float values saturate rather than overflow.
    if (v > 3.4028234663852886e38) v = 3.4028234663852886e38;
    if (v < -3.4028234663852886e38) v = -3.4028234663852886e38;
    value = static_cast<float>(v);
  }
}

namespace {

// A range check in either direction: the dialog notes the field's prompt (so that a prompt shared
// by several fields can name the one that failed); reading back refuses a value out of range.
void CheckRange(DataExchange& dx, int id, bool inRange, const std::string& prompt) {
  // Noted before the early return, so that the loading pass records the prompts of all checked
  // fields and a later refusal can tell whether its prompt is shared.
  const std::string shown = dx.dlg.RangePrompt(id, prompt);
  if (dx.failed || !dx.save || inRange) return;
  dx.Fail(id, shown, true);
}

}  // namespace

void DDV_MinMaxInt(DataExchange& dx, int id, long value, long lo, long hi) {
  CheckRange(dx, id, value >= lo && value <= hi,
             Substitute("Enter an integer between %1 and %2.", Format("%ld", lo), Format("%ld", hi)));
}

void DDV_MinMaxFloat(DataExchange& dx, int id, float value, float lo, float hi) {
  CheckRange(dx, id, value >= lo && value <= hi,
             Substitute("Enter a number between %1 and %2.", FormatG(lo, 6), FormatG(hi, 6)));
}

// Both limits are allowed; a NaN fails both comparisons and is refused.
void DDV_MinMaxDouble(DataExchange& dx, int id, double value, double lo, double hi) {
  CheckRange(dx, id, value >= lo && value <= hi,
             Substitute("Enter a number between %1 and %2.", FormatG(lo, 6), FormatG(hi, 6)));
}

void DDV_MaxChars(DataExchange& dx, int id, const std::string& value, int maxChars) {
  if (dx.failed || !dx.save) return;
  // Counted in characters, not bytes.
  int n = 0;
  // UTF-8 continuation bytes (binary 10xxxxxx) are skipped, so a two-byte letter counts once.
  for (unsigned char c : value)
    if ((c & 0xC0) != 0x80) ++n;
  if (n > maxChars) dx.Fail(id, Substitute("Enter no more than %1 characters.", Format("%d", maxChars), ""), true);
}

void DDX_Check(DataExchange& dx, int id, int& value) {
  if (dx.failed) return;
  if (dx.save) {
    value = dx.dlg.GetCheck(id);
    return;
  }
  // The framework resets a value that no check box state stands for (2 is indeterminate).
  if (value < 0 || value > 2) value = 0;
  dx.dlg.SetCheck(id, value);
}

void DDX_Check(DataExchange& dx, int id, bool& value) {
  int v = value ? 1 : 0;
  DDX_Check(dx, id, v);
  // The indeterminate state 2 reads back as true. If the pass had already failed, v still holds
  // the starting value and nothing changes.
  value = v != 0;
}

void DDX_Radio(DataExchange& dx, int firstId, int& value) {
  if (dx.failed) return;
  if (dx.save) value = dx.dlg.CheckedRadio(firstId);
  else dx.dlg.CheckRadio(firstId, value);
}

void DDX_CBIndex(DataExchange& dx, int id, int& index) {
  if (dx.failed) return;
  if (dx.save) index = dx.dlg.GetSel(id);
  else dx.dlg.SetSel(id, index);
}

void DDX_CBString(DataExchange& dx, int id, std::string& value) {
  if (dx.failed) return;
  if (dx.save) {
    value = dx.dlg.GetText(id);
  } else {
    auto& c = dx.dlg.Control(id);
    int found = -1;
    // The first entry that begins with value wins, so "Lin" selects "Linear"; an exact match
    // further down is not preferred.
    for (size_t i = 0; i < c.items.size(); ++i)
      if (EqualsNoCase(c.items[i].substr(0, value.size()), value)) {
        found = static_cast<int>(i);
        break;
      }
    if (found >= 0) dx.dlg.SetSel(id, found);
    else dx.dlg.SetText(id, value);
  }
}

void DDX_LBIndex(DataExchange& dx, int id, int& index) { DDX_CBIndex(dx, id, index); }

// Each member must point to the type its kind is cast to: std::string for Text, float for Float,
// double for Double, and int for the others, Check included.
void ExchangeFields(DataExchange& dx, const std::vector<FieldBinding>& fields) {
  using K = FieldBinding::Kind;
  for (const auto& f : fields) {
    // Fields before the refused one have already been written to their members; those after it
    // keep their old values.
    if (dx.failed) return;
    switch (f.kind) {
      case K::Text: {
        auto& s = *static_cast<std::string*>(f.member);
        DDX_Text(dx, f.id, s, f.maxChars);
        break;
      }
      case K::Int: {
        auto& v = *static_cast<int*>(f.member);
        DDX_Text(dx, f.id, v);
        // The member is assigned before the check, so a value refused for its range is already
        // stored in it.
        if (f.ranged) DDV_MinMaxInt(dx, f.id, v, static_cast<long>(f.lo), static_cast<long>(f.hi));
        break;
      }
      case K::Float: {
        auto& v = *static_cast<float*>(f.member);
        DDX_Text(dx, f.id, v);
        // The limits are narrowed like the value. Against a double limit of 0.1, an entry of 0.1
        // held as a float, about 0.1000000015, would be refused as too large.
        if (f.ranged) DDV_MinMaxFloat(dx, f.id, v, static_cast<float>(f.lo), static_cast<float>(f.hi));
        break;
      }
      case K::Double: {
        auto& v = *static_cast<double*>(f.member);
        DDX_Text(dx, f.id, v);
        if (f.ranged) DDV_MinMaxDouble(dx, f.id, v, f.lo, f.hi);
        break;
      }
      case K::Check: DDX_Check(dx, f.id, *static_cast<int*>(f.member)); break;
      case K::Radio: DDX_Radio(dx, f.id, *static_cast<int*>(f.member)); break;
      case K::ComboIndex: DDX_CBIndex(dx, f.id, *static_cast<int*>(f.member)); break;
      case K::ListIndex: DDX_LBIndex(dx, f.id, *static_cast<int*>(f.member)); break;
    }
  }
}

}  // namespace platform
