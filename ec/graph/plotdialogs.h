// The colour, axis, text and font dialogs of the plots. Each edits only its own
// members: the command that opens it loads them and stores them after OK.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

#include "base/settings.h"
#include "platform/dialog.h"

// "Regular", "Italic", "Demibold", "Demibold Italic", "Bold" or "Bold Italic".
std::string FontStyleText(int weight, bool italic);
// Point size of a font record as the font chooser reports it (16 points are 21 units, and back).
int FontPointSize(const LogFont& lf);
// Runs the host's font chooser on a record and a colour; false on Cancel (nothing changed).
bool ChooseFont(LogFont& lf, platform::Color& color, int& pointSize);

// "Color Selection": ten curves, grid, background, axis, colour bar.
class CColor : public platform::Dialog {
 public:
  CColor();
  bool OnInitDialog() override;
  std::int32_t m_bSwatchesPainted = 0;
  std::int32_t m_nGridLine = 0;
  std::int32_t m_nLegend[10] = {};
  std::int32_t m_nSize[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::int32_t m_nInterval[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::int32_t m_nAxisThickness = 0;
  std::int32_t m_nColorBar = 0;
  platform::Color m_crEdit = 0;
  platform::Color m_crCurve[10] = {};
  platform::Color m_crBkgnd = 0, m_crGrid = 0, m_crAxis = 0;
  platform::Color m_crCustom[16] = {};
  void OnDefault();
  void OnMonochrome();
  void PaintSwatches();

 private:
  void SelectLists();
  bool ChooseColor(platform::Color& c);
};

// "Axis Options" for one axis.

class COptionX : public platform::Dialog {
 public:
  COptionX();
  bool OnInitDialog() override;
  void DoDataExchange(platform::DataExchange& dx) override;
  static constexpr int kIdCurrentDensity = 530, kIdEvsRef = 483, kIdRefElectrode = 484, kIdFreeze = 253, kIdFrom = 254,
                       kIdTo = 255, kIdGrid = 245, kIdInvert = 251, kIdTitle = 259, kIdTitleText = 260, kIdUnit = 498,
                       kIdScientific = 201, kIdLongDivisions = 377, kIdShortTicks = 441, kIdArea = 520,
                       kIdGridSwatch = 250, kIdGridColor = 257, kIdGridStyle = 262, kIdAxisSwatch = 252,
                       kIdAxisColor = 256, kIdAxisThickness = 240, kIdLabelFace = 209, kIdLabelStyle = 210,
                       kIdLabelSize = 211, kIdLabelSwatch = 234, kIdLabelFont = 212, kIdTitleFace = 213,
                       kIdTitleStyle = 214, kIdTitleSize = 215, kIdTitleSwatch = 235, kIdTitleFont = 216,
                       kIdTitleRotation = 378;
  std::int32_t m_bCurrentDensity = 0, m_bEvsRef = 0, m_bFreeze = 0, m_bGrid = 0, m_bInvert = 0, m_bTitle = 0;
  std::string m_strRefElectrode;
  float m_fTo = 0, m_fFrom = 0;
  std::string m_strTitle, m_strUnit;
  std::int32_t m_nNotation = -1, m_nLongDivisions = -1, m_nShortTicks = -1;
  float m_fArea = 0;
  std::int32_t m_bSwatchesPainted = 0;
  std::int32_t m_nGridLineStyle = 0, m_nYTitleRotation = 0;
  std::string m_strLabelFace, m_strTitleFace, m_strLabelSize, m_strTitleSize, m_strLabelStyle, m_strTitleStyle;
  std::int32_t m_nAxisThickness = 0;
  std::int32_t m_nLabelSize = 10, m_nTitleSize = 10;
  platform::Color m_crGrid = 0, m_crAxis = 0, m_crEdit = 0, m_crLabel = 0, m_crTitle = 0;
  platform::Color m_crCustom[16] = {};
  LogFont m_lfLabel, m_lfTitle;
  void PaintSwatches();

 private:
  void FillFontTexts();
  void OnFontChange(bool title);
};

// "Insert Text": one inserted text and the font all inserted texts share.
class CInstext : public platform::Dialog {
 public:
  CInstext();
  bool OnInitDialog() override;
  void DoDataExchange(platform::DataExchange& dx) override;
  static constexpr int kIdText = 1241, kIdX = 1243, kIdY = 1239, kIdRotation = 1240, kIdDisplayEnabled = 1244,
                       kIdFace = 1234, kIdStyle = 1235, kIdSize = 1236, kIdSwatch = 1237, kIdErase = 1242,
                       kIdChangeFont = 1238, kIdDefault = 207, kIdMonochrome = 1193;
  std::string m_strText;
  float m_fY = 0, m_fX = 0;
  std::int32_t m_nRotation = 0;
  std::int32_t m_bDisplayEnabled = 0;
  std::int32_t m_bSwatchPainted = 0;
  std::string m_strFace, m_strSize, m_strStyle;
  std::int32_t m_nSize = 0;
  platform::Color m_crText = 0;
  LogFont m_lf;
  void PaintSwatch();

 private:
  void UpdateFontTexts();
};

// "Font Selection": fonts and colours of six kinds of graph text.
class CFontDlg : public platform::Dialog {
 public:
  CFontDlg();
  bool OnInitDialog() override;
  static constexpr int kIdRotation = 377, kIdDefault = 207, kIdMonochrome = 1193;
  std::int32_t m_swatchesPainted = 0;
  std::string m_faceText[6], m_sizeText[6], m_styleText[6];
  std::int32_t m_size[6] = {10, 10, 10, 10, 10, 10};
  std::int32_t m_rotation = 0;
  platform::Color m_color[6] = {};
  LogFont m_font[6];
  void FillControls();
  void OnDefault();
  void OnMonochrome();
  void PaintSwatches();
  // The settings in and out, by the pairing of rows and font records.
  void LoadFromSettings();
  void StoreToSettings() const;
};

// The inserted texts of a data set: one list for all plot kinds, each entry
// tagged with the plot kind under which it was placed.
struct InsertedText {
  std::int32_t plotKind = 0, rotation = 0;
  float x = 0, y = 0;
  std::string text;
};
class CInsertedTexts {
 public:
  static constexpr int kCapacity = 50;
  std::int32_t m_nCount = 0;
  InsertedText m_entries[kCapacity];
  // The last entry of the plot kind whose anchor (mapped to logical units by
  // the caller's function) lies within 200 units of the click; -1 none.
  template <class MapFn>
  int FindHit(int plotKind, int clickX, int clickY, MapFn toLogical) const {
    int hit = -1;
    for (int i = 0; i < std::min<int>(m_nCount, kCapacity); ++i) {
      if (m_entries[i].plotKind != plotKind) continue;
      auto p = toLogical(m_entries[i].x, m_entries[i].y);
      if (p.x >= clickX - 200 && p.x < clickX + 200 && p.y >= clickY - 200 && p.y < clickY + 200) hit = i;
    }
    return hit;
  }
  // Loads the dialog for the hit entry or a new text at the clicked data point.
  void LoadDialog(CInstext& dlg, int hit, float clickX, float clickY) const;
  // Applies a confirmed dialog: edits, appends or removes an entry and stores the
  // shared font settings. Returns true when the plot must be repainted. A 51st
  // text is refused with a beep.
  bool Apply(const CInstext& dlg, int hit, int plotKind);
};
