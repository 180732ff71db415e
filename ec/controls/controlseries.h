// The Control-menu dialogs of the earlier instrument series: filter selection (CFilter35,
// CFilter38, CFilter41, CFilter17A, CFilter26, CFilter26B, CFilter32, CFilter32B, CFilter32C,
// CFlt35A), run status (CRunSta41, CRunSta23a, CRunSta23b, CRunSta26, CRunSta29, CRunSta32,
// CRunSta32A, CRunSta32B), cell control (CCell17, CCell26, CCell29, CCell32, CCell32B,
// CCell41), other controls (COther2, COther4), preconditioning (CPrecon41) and stripping control
// (CStrip41). No command opens them. Each family is one dialog class over a table with one row
// per class name; the small families reuse the current dialog with a table of their own.
//
//   auto dlg = MakeControlSeriesDialog("CFilter41");   // nullptr for an unknown name
//   auto* f = dynamic_cast<CFilterSeries*>(dlg.get());  // its family's members
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "controls/autofilter.h"
#include "controls/controldlgs.h"
#include "instrument/serialport.h"

// ---- Filter selection ----

// One filter of a dialog: its read-only text, its list, the list's entries, how the
// automatic choice is found and how a stored choice is held to what the range can give.
struct FilterSeriesRow {
  enum class Auto { Potential, Ie, IePlusOne, Signal, SecondIe, Ie2, Signal2ThenSignal, SignalFourStep };
  enum class Limit { None, Ie, SecondIe, Ie2 };
  enum class Choice { None, Ie1, IeB, Ie2 };  // the filter object's input that holds the stored choice
  const char* label;
  int listId, textId;
  const std::vector<std::string>* entries;
  Auto automatic;
  Limit limit;
  Choice choice;
};

struct FilterSeriesDef {
  const char* className;
  int templateId;
  const char* caption;
  std::vector<FilterSeriesRow> rows;
  bool secondSensitivity = false;  // sensitivity 2 is passed
  bool noTimes = false;            // sample interval, step time and step times are not passed
  bool probeInputs = false;        // the approach-curve option and the SECM time are passed
  bool twoChannelModes = false;    // both channel modes, scan rate 2 and step time 2 are passed
  bool notch = false;              // check box 1369 "Line Freq Notch Filter"
  bool cutoffPair = false;         // no lists: "Automatic Setting" and the 1600 Hz / 16 Hz pair
};

class CFilterSeries : public platform::TableDialog {
 public:
  explicit CFilterSeries(const FilterSeriesDef& def);
  bool OnInitDialog() override;

  // Inputs as the current "Filter Selection" takes them, and the stored choice of each row.
  CAutoFilter m_filter;
  std::int32_t m_technique = 0, m_sensitivity = 0, m_sensitivity2 = 0;
  std::int32_t m_choice[5] = {};
  std::string m_text[5];
  float m_scanRate = 0.1f, m_pulseWidth = 0.05f, m_sampleWidth = 0.0167f, m_stepPeriod = 0.2f, m_frequency = 50.0f,
        m_sampleInterval = 0.001f, m_stepTime = 0.001f;
  float m_stepTimes[6] = {0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f};
  std::int32_t m_pacOption = 0;
  float m_secmTime = 0.01f;
  std::int32_t m_firstChannelMode = 0, m_secondChannelMode = 0;
  float m_scanRate2 = 0.1f, m_stepTime2 = 0.001f;
  std::int32_t m_notch = 0;  // handed back to the opener
  // The list-free dialog: "Automatic Setting" and the cut-off (0 1600 Hz, 1 16 Hz).
  std::int32_t m_automatic = 0, m_cutoff = -1;

  static constexpr int kIdAutomatic = 450, kIdCutoff = 201;

 private:
  void Show(int row, bool opening);
  void OnSelect(int row);
  void ApplyAutomaticCutoff();
  const FilterSeriesDef& def_;
};

// ---- Run status ----

class CRunStaSeries : public CRunSta32C {
 public:
  CRunStaSeries(const platform::TableDialogDef& def, std::vector<int> noSmooth, bool smoothExchanged,
                bool availability);
  bool OnInitDialog() override;

  // The series 41 box: external trigger, purge, stir and knock can be used only where the
  // instrument has them; otherwise the box shows indeterminate and its value is 0.
  std::int32_t m_knock = 0, m_stirLineLevel = -1, m_highResAdc = -1;
  std::int32_t m_triggerAvailable = 1, m_purgeAvailable = 1, m_stirAvailable = 1, m_knockAvailable = 1;

  static constexpr int kIdExtTrigger = 1204, kIdPurge = 322, kIdStir = 329, kIdKnock = 1632;

 private:
  void KeepUnavailable(int id, std::int32_t available, std::int32_t& value);
  bool availability_;
};

// ---- Cell control ----

class CCellSeries : public CCell {
 public:
  enum class Capacitor { None, Current, BeHmv, Series32B };
  enum class CellOn { Prompt, ValidateOnly, TwoPotentials, TwoPotentials32B };
  CCellSeries(const platform::TableDialogDef& def, Capacitor capacitor, CellOn cellOn, std::int32_t model,
              bool ownPortActions);
  bool OnInitDialog() override;
  void OnCapacitor(bool on) override;
  void OnAutoCapacitor() override;
  void OnCellOn() override;
  void OnStir() override;
  void OnPurge() override;
  void OnCollect() override;

  float m_crystalFrequency = 0;  // series 17: "Ref. Crystal Frequency (Hz)"
  float m_e2Potential = 0;       // series 26: electrode 2, held only
  std::int32_t m_e2On = 0;
  // Series 32: the two cell-on potentials and their switches.
  float m_e1 = 0, m_e2 = 0;
  std::int32_t m_e1On = 0, m_e2OnCell = 0;
  CSerialPort m_port;  // series 32, 32B and 41 hold a port of their own

  // The DAC words of the two-potential cell-on: series 32 on a 3.2768 V scale, series 32B on
  // 0.3051758 mV counts with electrode 2 sent with the opposite sign.
  static std::int32_t Word32(float e);
  static std::int32_t Word32B(float e, bool second);

 private:
  // Link check, the code, and for the codes that carry words their count and the words.
  bool Send(std::uint32_t code, std::vector<std::int32_t> words, bool count);
  bool Send1(std::uint32_t code, std::int32_t word, float pauseMs = 0);
  void TimedOnOwnPort(bool purge);
  Capacitor capacitor_;
  CellOn cellOn_;
  bool ownPortActions_;
};

// ---- The small families ----

class COtherSeries : public COther {
 public:
  explicit COtherSeries(const platform::TableDialogDef& def) : COther(def) {}
};
class CPreCondSeries : public CPreCond {
 public:
  explicit CPreCondSeries(const platform::TableDialogDef& def) : CPreCond(def) {}
};
class CStripSeries : public CStrip {
 public:
  explicit CStripSeries(const platform::TableDialogDef& def) : CStrip(def) {}
};

// The table of a class, nullptr for another name; a dialog with every member at its default.
const platform::TableDialogDef* FindControlSeriesDialog(std::string_view className);
std::unique_ptr<platform::TableDialog> MakeControlSeriesDialog(std::string_view className);
// Every class name, in table order.
const std::vector<std::string>& ControlSeriesNames();
// The filter tables (their rows give the lists and rules the tests check).
const FilterSeriesDef* FindFilterSeries(std::string_view className);
