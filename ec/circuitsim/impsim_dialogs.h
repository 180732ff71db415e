// The element dialogs of the circuit editor (one table row per element type, one class for
// all) and the frequency range dialog of the simulation.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "circuitsim/circuit.h"
#include "platform/dialog.h"

// One element dialog: the name, up to three values with their ranges and a fix check box
// per value. The row of the element's type gives the template. The element fitting
// dialogs (CFitR, CFitC, CFitL, CFitQ, CFitT, CFitO: Init, Min and Max of one value, no fix
// boxes) are rows of the same shape, by class name; nothing opens them.
class CSimElementDlg : public platform::Dialog {
 public:
  struct Value {
    int id;             // edit control
    const char* label;
    float lo, hi;
    int fixId;          // check box (0: none)
  };
  struct Row {
    int type;
    const char* className;  // CSimR, CSimC, ...
    int templateId;
    const char* caption;
    int nameChars;
    int valueCount;
    Value value[3];  // in parameter order
  };
  static const Row* RowOfType(int type);
  static const Row* FitRow(std::string_view className);  // nullptr for another name
  explicit CSimElementDlg(const Row& row);
  void DoDataExchange(platform::DataExchange& dx) override;

  std::string m_name;
  float m_value[3] = {};
  int m_fixed[3] = {};

 private:
  const Row& row_;
};

// "Impdedance Simulation Param": the frequency range of the simulation.
class CSIPar : public platform::Dialog {
 public:
  CSIPar();
  void DoDataExchange(platform::DataExchange& dx) override;
  static constexpr int kIdHighFreq = 349, kIdLowFreq = 350, kIdPointsPerDecade = 353;
  float m_highFreq = 1000.0f, m_lowFreq = 0.01f;
  int m_pointsPerDecade = 12;
};
