/*
 * Keeps the layout of toolbars and menus in the application's profile between sessions and puts it
 * back. A bar picks its profile section through CSettingsStore_QEV, by CreateKey for saving or
 * Open for loading, and every later read or write uses that section. Button lists and menus travel
 * as byte strings made by Writer and taken apart by Reader, each opened by a mark and replacing
 * the live layout only when it decodes in full. LoadToolBar has to run before LoadState, since it
 * sets the control id that names the section and the defaults that remain when nothing is stored.
 */
#include "app/barstate.h"

#include <algorithm>
#include <cstring>

#include "app/doccmds.h"
#include "app/ecapp.h"
#include "app/resources.h"
#include "platform/text.h"

// One set for all toolbars, written and filled by SaveParameters and LoadParameters.
ToolbarParameters g_toolbarParams;
std::vector<int> g_basicCommands;

namespace {

CEcApp* AppOrNull() { return TheEcApp(); }

// Little-endian byte archive.
struct Writer {
  std::vector<unsigned char> b;
  void I32(std::int32_t v) {
    // The cast to unsigned makes the shifts well defined for negative values; 258 is stored as the
    // bytes 2, 1, 0, 0.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
  }
  // The length goes first and no terminator follows, so a caption may contain a zero byte or a
  // line feed.
  void Str(const std::string& s) {
    I32(static_cast<std::int32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
  }
};

// Reads what Writer wrote. It refers to the caller's bytes, which must outlive it. Once ok is
// false it never becomes true again, so a caller can make several reads and test it once before
// using the values.
struct Reader {
  const std::vector<unsigned char>& b;
  size_t pos = 0;
  bool ok = true;
  std::int32_t I32() {
    // A short read gives 0 and leaves pos where it was.
    if (pos + 4 > b.size()) {
      ok = false;
      return 0;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[pos + static_cast<size_t>(i)]) << (8 * i);
    pos += 4;
    return static_cast<std::int32_t>(v);
  }
  std::string Str() {
    std::int32_t n = I32();
    // The sign is tested before the cast, because a negative length would turn into a huge size_t.
    if (!ok || n < 0 || pos + static_cast<size_t>(n) > b.size()) {
      ok = false;
      return {};
    }
    std::string s(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos) + n);
    pos += static_cast<size_t>(n);
    return s;
  }
};

constexpr std::int32_t kButtonsMagic = 0x51544231;  // "1BTQ"
// Differs from the buttons' mark because toolbars and menus both store their bytes under the entry
// "Buttons"; one kind is refused where the other is expected.
constexpr std::int32_t kMenuMagic = 0x514D4E31;
// Limit for one list, not for a whole menu tree; it stops a damaged count from driving a long
// loop.
constexpr size_t kMaxItems = 4096;

// Each item is its id, its caption and then the count of its popup's items. An item without a
// popup still gets a count of 0, since ReadItems expects one after every caption.
void WriteItems(Writer& w, const std::vector<platform::MenuItem>& items, int depth) {
  w.I32(static_cast<std::int32_t>(items.size()));
  for (const auto& it : items) {
    w.I32(it.id);
    w.Str(it.caption);
    if (depth < 8) WriteItems(w, it.popup, depth + 1);
    else w.I32(0);
  }
}

// The depth test bounds the recursion on damaged bytes. On failure items may be partly filled, so
// DeserializeMenu reads into a menu of its own.
bool ReadItems(Reader& r, std::vector<platform::MenuItem>& items, int depth) {
  std::int32_t n = r.I32();
  if (!r.ok || n < 0 || static_cast<size_t>(n) > kMaxItems || depth > 8) return false;
  items.clear();
  for (std::int32_t i = 0; i < n; ++i) {
    platform::MenuItem it;
    it.id = r.I32();
    it.caption = r.Str();
    if (!r.ok || !ReadItems(r, it.popup, depth + 1)) return false;
    items.push_back(std::move(it));
  }
  return true;
}

// Four values of four bytes; ReadRect accepts exactly these 16 bytes and takes them in the same
// order.
std::vector<unsigned char> RectBytes(const platform::Rect& rc) {
  Writer w;
  w.I32(rc.left);
  w.I32(rc.top);
  w.I32(rc.right);
  w.I32(rc.bottom);
  return w.b;
}

}  // namespace

// ---------------------------------------------------------------- settings store

CSettingsStore_QEV* CSettingsStore_QEV::Create(bool, bool) { return new CSettingsStore_QEV; }

// The section is set even when the result is 0, so writes that follow a failed call still go to
// this section and not to an earlier one.
int CSettingsStore_QEV::CreateKey(const std::string& path) {
  m_section = path.empty() ? "Default" : path;
  CEcApp* app = AppOrNull();
  if (!app) return 0;
  // A write probe: deleting an entry succeeds only when the profile can be written.
  return app->WriteProfileString(m_section, std::string("CSettingsStore_QEV::CreateKey"), std::nullopt) ? 1 : 0;
}

// Checks nothing: a section that does not exist shows only when the reads return 0.
int CSettingsStore_QEV::Open(const std::string& path) {
  m_section = path.empty() ? "Default" : path;
  return 1;
}

// Repeats CreateKey's probe on the current section with the answer turned round; without an
// application the store counts as read-only.
int CSettingsStore_QEV::IsReadOnly() {
  CEcApp* app = AppOrNull();
  if (!app) return 1;
  return app->WriteProfileString(m_section, std::string("CSettingsStore_QEV::CreateKey"), std::nullopt) ? 0 : 1;
}

// The write methods return exactly 1 or 0, which lets callers combine the results with &=.
int CSettingsStore_QEV::WriteInt(const std::string& entry, int value) {
  CEcApp* app = AppOrNull();
  return app && app->WriteProfileInt(m_section, entry, value) ? 1 : 0;
}

int CSettingsStore_QEV::WriteString(const std::string& entry, const std::string& value) {
  CEcApp* app = AppOrNull();
  return app && app->WriteProfileString(m_section, entry, value) ? 1 : 0;
}

int CSettingsStore_QEV::WriteBinary(const std::string& entry, const std::vector<unsigned char>& bytes) {
  CEcApp* app = AppOrNull();
  return app && app->WriteProfileBinary(m_section, entry, bytes) ? 1 : 0;
}

// Stored as four binary bytes, not as a profile integer, so it has to be read back with ReadDword.
int CSettingsStore_QEV::WriteDword(const std::string& entry, std::uint32_t value) {
  Writer w;
  w.I32(static_cast<std::int32_t>(value));
  return WriteBinary(entry, w.b);
}

int CSettingsStore_QEV::WriteRect(const std::string& entry, const platform::Rect& r) {
  return WriteBinary(entry, RectBytes(r));
}

int CSettingsStore_QEV::ReadInt(const std::string& entry, int& value) {
  CEcApp* app = AppOrNull();
  if (!app) return 0;
  int v = app->GetProfileInt(m_section, entry, -30359);
  // A missing entry returns whichever default is passed, so two different defaults tell it from a
  // stored -30359, which comes back both times. On a 0 result value keeps what the caller put in
  // it, and LoadPaneState relies on that.
  if (v == -30359 && app->GetProfileInt(m_section, entry, -30360) == -30360) return 0;
  value = v;
  return 1;
}

int CSettingsStore_QEV::ReadString(const std::string& entry, std::string& value) {
  CEcApp* app = AppOrNull();
  if (!app) return 0;
  std::string s = app->GetProfileString(m_section, entry, std::string());
  if (!s.empty()) {
    value = s;
    return 1;
  }
  // An empty first answer may mean a missing entry or a stored empty string; only the stored one
  // is still empty when the default is "nonempty".
  if (app->GetProfileString(m_section, entry, std::string("nonempty")).empty()) {
    value.clear();
    return 1;
  }
  return 0;
}

int CSettingsStore_QEV::ReadBinary(const std::string& entry, std::vector<unsigned char>& bytes) {
  CEcApp* app = AppOrNull();
  return app && app->GetProfileBinary(m_section, entry, bytes) ? 1 : 0;
}

int CSettingsStore_QEV::ReadDword(const std::string& entry, std::uint32_t& value) {
  std::vector<unsigned char> b;
  // With the exact length checked here, the read below cannot run short.
  if (!ReadBinary(entry, b) || b.size() != 4) return 0;
  Reader r{b};
  value = static_cast<std::uint32_t>(r.I32());
  return 1;
}

int CSettingsStore_QEV::ReadRect(const std::string& entry, platform::Rect& rc) {
  std::vector<unsigned char> b;
  if (!ReadBinary(entry, b) || b.size() != 16) return 0;
  Reader r{b};
  rc.left = r.I32();
  rc.top = r.I32();
  rc.right = r.I32();
  rc.bottom = r.I32();
  return 1;
}

// ---------------------------------------------------------------- serialization

std::vector<unsigned char> SerializeButtons(const std::vector<ToolButton>& buttons) {
  // DeserializeButtons reads the same fields in the same order, so a change to the layout must be
  // made in both and needs a new mark, or old entries will be misread.
  Writer w;
  w.I32(kButtonsMagic);
  w.I32(static_cast<std::int32_t>(buttons.size()));
  for (const auto& b : buttons) {
    w.I32(b.id);
    w.I32(b.textOnly ? 1 : 0);
    w.Str(b.text);
    w.I32(b.dropMenu);
  }
  return w.b;
}

bool DeserializeButtons(const std::vector<unsigned char>& bytes, std::vector<ToolButton>& buttons) {
  Reader r{bytes};
  if (r.I32() != kButtonsMagic) return false;
  std::int32_t n = r.I32();
  if (!r.ok || n < 0 || static_cast<size_t>(n) > kMaxItems) return false;
  // Filled apart from the caller's list, which stays untouched if a later button turns out
  // damaged.
  std::vector<ToolButton> out;
  for (std::int32_t i = 0; i < n; ++i) {
    ToolButton b;
    b.id = r.I32();
    b.textOnly = r.I32() != 0;
    b.text = r.Str();
    b.dropMenu = r.I32();
    if (!r.ok) return false;
    out.push_back(std::move(b));
  }
  buttons = std::move(out);
  return true;
}

std::vector<unsigned char> SerializeMenu(const platform::MenuDef& menu) {
  Writer w;
  w.I32(kMenuMagic);
  w.I32(menu.resourceId);
  WriteItems(w, menu.items, 0);
  return w.b;
}

bool DeserializeMenu(const std::vector<unsigned char>& bytes, platform::MenuDef& menu) {
  Reader r{bytes};
  if (r.I32() != kMenuMagic) return false;
  platform::MenuDef m;
  m.resourceId = r.I32();
  if (!r.ok || !ReadItems(r, m.items, 0)) return false;
  menu = std::move(m);
  return true;
}

// ---------------------------------------------------------------- toolbars

void CMFCToolBarQEV::LoadToolBar(const platform::ToolbarDef& def) {
  m_controlId = def.controlId;
  m_resourceId = def.resourceId;
  m_name = def.title;
  m_visible = def.visible;
  m_pane.isVisible = def.visible ? 1 : 0;
  m_buttons.clear();
  for (int id : def.buttons) m_buttons.push_back({id, false, {}, 0});
  // Kept as the reference for OnReset, which spares the commands found in it.
  m_origResetItems = m_buttons;
  m_texts = def.texts;
  m_tips = def.tips;
  m_marks = def.marks;
  m_dropMenus = def.dropMenus;
}

// Control id 59392 gives "MFCToolBar-59392" after the profile name, so two bars with the same
// control id would share a section.
std::string CMFCToolBarQEV::SectionName(const std::string& profileName) const {
  return platform::Format("%sMFCToolBar-%d", profileName.c_str(), m_controlId);
}

// The way back from LoadToolBar: a definition built from the buttons as they are now, in their
// present order.
platform::ToolbarDef CMFCToolBarQEV::Def() const {
  platform::ToolbarDef d;
  d.resourceId = m_resourceId;
  d.controlId = m_controlId;
  d.title = m_name;
  d.visible = m_visible;
  for (const auto& b : m_buttons) d.buttons.push_back(b.id);
  d.texts = m_texts;
  d.tips = m_tips;
  d.dropMenus = m_dropMenus;
  // A button with a picture of its own shows it (whether or not a customization made it a text
  // button); a text button without one shows its text.
  for (const auto& b : m_buttons) {
    if (auto m = m_marks.find(b.id); m != m_marks.end()) d.marks[b.id] = m->second;
    else if (b.textOnly && !b.text.empty()) d.texts[b.id] = b.text;
  }
  return d;
}

int CMFCToolBarQEV::SavePaneState(CSettingsStore_QEV& s) {
  int ok = 1;
  // The plain & does not short-circuit, so the remaining entries are written even after one has
  // failed.
  ok &= s.WriteInt("ID", m_controlId);
  ok &= s.WriteRect("RectRecentFloat", m_pane.rectRecentFloat);
  ok &= s.WriteRect("RectRecentDocked", m_pane.rectRecentDocked);
  ok &= s.WriteDword("RecentFrameAlignment", m_pane.recentFrameAlignment);
  ok &= s.WriteInt("RecentRowIndex", m_pane.recentRowIndex);
  ok &= s.WriteInt("IsFloating", m_pane.isFloating);
  ok &= s.WriteInt("MRUWidth", m_pane.mruWidth);
  ok &= s.WriteInt("PinState", m_pane.pinState);
  ok &= s.WriteInt("IsVisible", m_visible ? 1 : 0);
  return ok;
}

int CMFCToolBarQEV::LoadPaneState(CSettingsStore_QEV& s) {
  int id = 0;
  // Only the presence of "ID" decides the result. The other entries are optional, and a missing
  // one leaves its field as it was.
  int ok = s.ReadInt("ID", id);
  s.ReadRect("RectRecentFloat", m_pane.rectRecentFloat);
  s.ReadRect("RectRecentDocked", m_pane.rectRecentDocked);
  s.ReadDword("RecentFrameAlignment", m_pane.recentFrameAlignment);
  s.ReadInt("RecentRowIndex", m_pane.recentRowIndex);
  s.ReadInt("IsFloating", m_pane.isFloating);
  s.ReadInt("MRUWidth", m_pane.mruWidth);
  s.ReadInt("PinState", m_pane.pinState);
  int visible = m_visible ? 1 : 0;
  if (s.ReadInt("IsVisible", visible)) m_visible = visible != 0;
  return ok;
}

int CMFCToolBarQEV::SaveState(const std::string& profileName, int index, int id) {
  (void)index;
  (void)id;
  CSettingsStore_QEV store;
  // Only the name and the buttons depend on the probe; the reset list and the pane state are
  // attempted in any case, and the pane state alone gives the result.
  if (store.CreateKey(SectionName(profileName))) {
    if (m_windowExists) store.WriteString("Name", m_name);
    store.WriteBinary("Buttons", SerializeButtons(m_buttons));
  }
  if (!m_origResetItems.empty()) store.WriteBinary("OrigResetItems", SerializeButtons(m_origResetItems));
  return SavePaneState(store);
}

int CMFCToolBarQEV::LoadState(const std::string& profileName, int index, int id) {
  (void)index;
  (void)id;
  CSettingsStore_QEV store;
  store.Open(SectionName(profileName));
  std::vector<unsigned char> bytes;
  // Without stored buttons nothing else is loaded either, so the pane state also stays as it was.
  if (!store.ReadBinary("Buttons", bytes)) return 0;
  std::vector<ToolButton> buttons;
  // A damaged entry leaves the bar as its resource defines it.
  if (DeserializeButtons(bytes, buttons)) m_buttons = std::move(buttons);
  if (store.ReadBinary("OrigResetItems", bytes)) {
    std::vector<ToolButton> reset;
    // A stored list takes the place of the one LoadToolBar made, and OnReset then works from it.
    if (DeserializeButtons(bytes, reset)) m_origResetItems = std::move(reset);
  }
  return LoadPaneState(store);
}

int CMFCToolBarQEV::SaveParameters(const std::string& profileName) {
  CSettingsStore_QEV store;
  if (!store.CreateKey(platform::Format("%sMFCToolBarParameters", profileName.c_str()))) return 0;
  int ok = 1;
  ok &= store.WriteInt("Tooltips", g_toolbarParams.tooltips);
  ok &= store.WriteInt("ShortcutKeys", g_toolbarParams.shortcutKeys);
  ok &= store.WriteInt("LargeIcons", g_toolbarParams.largeIcons);
  Writer w;
  // A count followed by pairs of command and use count, with no mark in front.
  w.I32(static_cast<std::int32_t>(g_toolbarParams.commandsUsage.size()));
  for (auto& [cmd, n] : g_toolbarParams.commandsUsage) {
    w.I32(cmd);
    w.I32(n);
  }
  ok &= store.WriteBinary("CommandsUsage", w.b);
  return ok;
}

int CMFCToolBarQEV::LoadParameters(const std::string& profileName) {
  CSettingsStore_QEV store;
  store.Open(platform::Format("%sMFCToolBarParameters", profileName.c_str()));
  int ok = 1;
  ok &= store.ReadInt("Tooltips", g_toolbarParams.tooltips);
  ok &= store.ReadInt("ShortcutKeys", g_toolbarParams.shortcutKeys);
  ok &= store.ReadInt("LargeIcons", g_toolbarParams.largeIcons);
  std::vector<unsigned char> b;
  if (store.ReadBinary("CommandsUsage", b)) {
    Reader r{b};
    std::int32_t n = r.I32();
    std::map<int, int> usage;
    // Entries past kMaxItems are left unread without counting as damage; a negative count gives an
    // empty map.
    for (std::int32_t i = 0; r.ok && i >= 0 && i < n && static_cast<size_t>(i) < kMaxItems; ++i) {
      int cmd = r.I32();
      int count = r.I32();
      if (r.ok) usage[cmd] = count;
    }
    // The present usage is replaced only when every pair was read whole.
    if (r.ok) g_toolbarParams.commandsUsage = std::move(usage);
    else ok = 0;
  } else {
    ok = 0;
  }
  return ok;
}

namespace {
const std::vector<int>& RemovalSet() {
  // Commands that OnReset takes off a bar unless the bar's own layout has them. The list is built
  // once, at the first call.
  static const std::vector<int> s = {
      ID_SETUP_HARDWARE_TEST, ID_CONTROL_REPETITIVE_RUNS, ID_CONTROL_RUN_STATUS, ID_CONTROL_MACRO_COMMAND,
      ID_CONTROL_OPEN_CIRCUIT_POTENTIAL, ID_CONTROL_PRECONDITIONING, ID_CONTROL_ROTATING_DISK_ELECTRODE,
      ID_GRAPHICS_OVERLAY_PLOTS, ID_GRAPHICS_PARALLEL_PLOTS, ID_DATAPROC_INTEGRATION, ID_DATAPROC_INTERPOLATION,
      ID_DATAPROC_LINEAR_BASELINE_CORRECTION, ID_DATAPROC_DATA_POINT_REMOVING, ID_DATAPROC_DATA_POINT_MODIFYING,
      ID_DATAPROC_BACKGROUND_SUBTRACTION, ID_DATAPROC_SIGNAL_AVERAGING, ID_DATAPROC_MATHEMATICAL_OPERATION,
      ID_DATAPROC_FOURIER_SPECTRUM, ID_SIM_MECHANISM, ID_SIM_CV_SIMULATE, ID_VIEW_DATA_INFORMATION,
      ID_VIEW_EQUATIONS, ID_VIEW_CLOCK, ID_FILE_CONVERT_TO_TEXT, ID_FILE_TEXT_FILE_FORMAT,
      ID_CONTROL_STEP_FUNCTIONS, ID_CONTROL_OTHER, ID_SIM_CV_FITTING, ID_VIEW_CUSTOMIZE, ID_APP_ABOUT};
  return s;
}
const std::vector<int>& TextButtonSet() {
  // Every id here is also in RemovalSet, so after a reset such a button remains only where the
  // bar's own layout includes it.
  static const std::vector<int> s = {
      ID_SETUP_HARDWARE_TEST, ID_CONTROL_RUN_STATUS, ID_CONTROL_MACRO_COMMAND, ID_CONTROL_OPEN_CIRCUIT_POTENTIAL,
      ID_CONTROL_PRECONDITIONING, ID_DATAPROC_BACKGROUND_SUBTRACTION, ID_DATAPROC_SIGNAL_AVERAGING,
      ID_SIM_MECHANISM, ID_SIM_CV_SIMULATE, ID_VIEW_DATA_INFORMATION, ID_FILE_TEXT_FILE_FORMAT,
      ID_CONTROL_STEP_FUNCTIONS, ID_CONTROL_OTHER, ID_SIM_CV_FITTING, ID_VIEW_CUSTOMIZE};
  return s;
}
bool In(const std::vector<int>& s, int id) { return std::find(s.begin(), s.end(), id) != s.end(); }

// The text of a text button: the prompt alone without a line feed, else the shorter part
// around the first line feed (the part after it when both are equally long).
std::string ButtonText(int id) {
  std::string p = CommandPrompt(id);
  if (p.empty()) p = CommandCaption(id);
  size_t lf = p.find('\n');
  if (lf == std::string::npos) return p;
  std::string a = p.substr(0, lf), b = p.substr(lf + 1);
  // "Show the clock\nClock" gives "Clock", 5 characters against 14.
  return a.size() < b.size() ? a : b;
}
}  // namespace

void CMFCToolBarQEV::OnReset() {
  std::vector<int> basic = g_basicCommands;
  // The bar's own layout (its resource) is what a reset gives back: only the commands a user
  // added leave it.
  std::vector<int> own;
  for (const ToolButton& b : m_origResetItems) own.push_back(b.id);
  // Runs from the last button to the first, so an erase shifts only buttons already visited.
  // Testing before the decrement ends the loop at 0 without wrapping the unsigned index and copes
  // with an empty bar.
  for (size_t i = m_buttons.size(); i-- > 0;) {
    int id = m_buttons[i].id;
    if (In(RemovalSet(), id) && !In(own, id)) {
      m_buttons.erase(m_buttons.begin() + static_cast<long>(i));
    } else if (id == ID_GRAPHICS_PRESENT_DATA_PLOT || id == ID_CONTROL_SECM_PROBE) {
      basic.push_back(id);
    }
  }
  g_basicCommands = basic;
  // Comes after the removal so that the buttons left get their text or drop menu again.
  ApplyOwnButtons();
}

// Sets the text or the drop menu by command id and leaves other buttons alone, so a repeated call
// gives the same result.
void CMFCToolBarQEV::ApplyOwnButtons() {
  for (size_t i = m_buttons.size(); i-- > 0;) {
    ToolButton& b = m_buttons[i];
    if (In(TextButtonSet(), b.id)) {
      b.textOnly = true;
      b.text = ButtonText(b.id);
    } else if (b.id == ID_CIRCUIT_RANK) {
      b.dropMenu = 415;
    } else if (b.id == ID_CIRCUIT_MOVE) {
      b.dropMenu = 414;
    }
  }
}

// ---------------------------------------------------------------- menu bar

std::string CMFCMenuBarQEV::SectionName(const std::string& profileName, int menuId) const {
  // The menu id follows the control id in hexadecimal with no separator: control 59392 and menu
  // 128 give "MFCToolBar-5939280". Each menu thus has its own section.
  return platform::Format("%sMFCToolBar-%d%x", profileName.c_str(), m_controlId, menuId);
}

// Returns 1 whatever the writes gave, so a failed save is not reported to the caller.
int CMFCMenuBarQEV::SaveState(const std::string& profileName, int, int) {
  for (auto& [id, menu] : m_menus) {
    CSettingsStore_QEV store;
    if (store.CreateKey(SectionName(profileName, id))) {
      store.WriteString("Name", "Menu Bar");
      store.WriteBinary("Buttons", SerializeMenu(menu));
    }
    // Tested first because operator[] would insert an empty menu for an unknown id, and
    // RestoreOriginalState would then bring that in.
    if (m_originalMenus.count(id))
      store.WriteBinary("OrigResetItems_MenuBar", SerializeMenu(m_originalMenus[id]));
    store.WriteInt("ID", m_controlId);
    store.WriteInt("IsVisible", 1);
  }
  return 1;
}

int CMFCMenuBarQEV::LoadState(const std::string& profileName, int, int) {
  // Looks only for menus already in m_menus, so these must be set up before the call. A missing or
  // damaged entry leaves its menu unchanged.
  for (auto& [id, menu] : m_menus) {
    CSettingsStore_QEV store;
    store.Open(SectionName(profileName, id));
    std::vector<unsigned char> bytes;
    if (!store.ReadBinary("Buttons", bytes)) continue;
    platform::MenuDef loaded;
    if (DeserializeMenu(bytes, loaded)) menu = std::move(loaded);
  }
  return 1;
}

// Copies the whole map, so the originals remain for another reset, and a menu that has no original
// is dropped.
void CMFCMenuBarQEV::RestoreOriginalState() { m_menus = m_originalMenus; }
