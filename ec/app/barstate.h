// Bar layouts kept in the profile beside the program, never in a registry:
// a small settings store over the application's profile functions, and the
// toolbar and menu-bar classes whose state goes through it.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/types.h"

class CSettingsStore_QEV {
 public:
  static CSettingsStore_QEV* Create(bool admin, bool readOnly);
  int CreateKey(const std::string& path);
  int Open(const std::string& path);
  int IsReadOnly();
  int WriteInt(const std::string& entry, int value);
  int WriteString(const std::string& entry, const std::string& value);
  int WriteBinary(const std::string& entry, const std::vector<unsigned char>& bytes);
  int WriteDword(const std::string& entry, std::uint32_t value);
  int WriteRect(const std::string& entry, const platform::Rect& r);
  int ReadInt(const std::string& entry, int& value);
  int ReadString(const std::string& entry, std::string& value);
  int ReadBinary(const std::string& entry, std::vector<unsigned char>& bytes);
  int ReadDword(const std::string& entry, std::uint32_t& value);
  int ReadRect(const std::string& entry, platform::Rect& r);
  std::string m_section;
};

// A toolbar button: a command, shown as an image or as text, or dropping down a menu.
struct ToolButton {
  int id = 0;  // 0 = separator
  bool textOnly = false;
  std::string text;
  int dropMenu = 0;  // menu resource dropped down, 0 = none
  bool operator==(const ToolButton&) const = default;
};

// Docking state of a bar.
struct PaneState {
  platform::Rect rectRecentFloat{0, 0, 0, 0};
  platform::Rect rectRecentDocked{0, 0, 0, 0};
  std::uint32_t recentFrameAlignment = 0x1000;  // docked at the top
  int recentRowIndex = 0;
  int isFloating = 0;
  int mruWidth = 32767;
  int pinState = 0;
  int isVisible = 1;
};

// The toolbars' shared options and command usage counts.
struct ToolbarParameters {
  int tooltips = 1, shortcutKeys = 0, largeIcons = 0;
  std::map<int, int> commandsUsage;
};
extern ToolbarParameters g_toolbarParams;
extern std::vector<int> g_basicCommands;

std::vector<unsigned char> SerializeButtons(const std::vector<ToolButton>& buttons);
bool DeserializeButtons(const std::vector<unsigned char>& bytes, std::vector<ToolButton>& buttons);

class CMFCToolBarQEV {
 public:
  CMFCToolBarQEV() = default;
  // Loads the buttons of a toolbar resource.
  void LoadToolBar(const platform::ToolbarDef& def);
  int CanBeClosed() const { return 0; }
  int SaveState(const std::string& profileName, int index = -1, int id = -1);
  int LoadState(const std::string& profileName, int index = -1, int id = -1);
  static int SaveParameters(const std::string& profileName);
  static int LoadParameters(const std::string& profileName);
  // The user's reset in the customization dialog.
  void OnReset();
  // Text and drop-down buttons of the program's own (also after customization ends).
  void ApplyOwnButtons();
  std::string SectionName(const std::string& profileName) const;
  // The bar as the host shows it.
  platform::ToolbarDef Def() const;

  int m_controlId = 0;
  int m_resourceId = 0;
  std::string m_name;
  bool m_windowExists = true;
  std::vector<ToolButton> m_buttons;
  std::vector<ToolButton> m_origResetItems;
  // Button texts, tooltips and drop-down menus of the resource layout (not stored in the profile).
  std::map<int, std::string> m_texts, m_tips, m_marks;
  std::map<int, std::vector<platform::MenuItem>> m_dropMenus;
  PaneState m_pane;
  bool m_visible = true;

 private:
  int SavePaneState(CSettingsStore_QEV& store);
  int LoadPaneState(CSettingsStore_QEV& store);
};

class CMFCMenuBarQEV {
 public:
  int SaveState(const std::string& profileName, int index = -1, int id = -1);
  int LoadState(const std::string& profileName, int index = -1, int id = -1);
  void RestoreOriginalState();
  std::string SectionName(const std::string& profileName, int menuId) const;
  int m_controlId = 59398;
  // The menus the bar shows: the document menu (738) and the default menu (stored as 0).
  std::map<int, platform::MenuDef> m_menus;
  std::map<int, platform::MenuDef> m_originalMenus;
  PaneState m_pane;
};

std::vector<unsigned char> SerializeMenu(const platform::MenuDef& menu);
bool DeserializeMenu(const std::vector<unsigned char>& bytes, platform::MenuDef& menu);
