// The Control-menu dialogs that set options of the next runs or act on the cell
// directly: Filter Selection, Run Status, Open Circuit Potential, Other Controls,
// Preconditioning, Rotating Disk Electrode, Step Functions, Stripping Control, Cell
// Control, and View > Clock. Each is a table on platform::TableDialog with the few
// handlers a table does not express. The document's Control commands copy their values
// in and out (ec/app/ecdoc_controls.cpp); the dialogs never touch the document.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "controls/autofilter.h"
#include "platform/tabledialog.h"

// The lists of "Filter Selection": the potential and signal filters, and the i/E converter filter.
const std::vector<std::string>& PotentialFilterList();
const std::vector<std::string>& IeFilterList();

// "Filter Selection" (template 151): the three filter choices of the next run, each shown
// with the cut-off that will actually be used.
class CFilter23 : public platform::TableDialog {
 public:
  CFilter23();
  static const platform::TableDialogDef& Def();
  bool OnInitDialog() override;

  static constexpr int kIdPotText = 314, kIdIeText = 315, kIdSignalText = 316, kIdPotList = 317, kIdIeList = 318,
                       kIdSignalList = 319;

  std::string m_potText, m_ieText, m_signalText;
  CAutoFilter m_filter;
  std::int32_t m_technique = 0, m_sensitivity = 0;
  std::int32_t m_potentialFilter = 0, m_ieFilter = 0, m_signalFilter = 0;
  float m_scanRate = 0.1f, m_pulseWidth = 0.05f, m_sampleWidth = 0.0167f, m_stepPeriod = 0.2f, m_frequency = 50.0f,
        m_sampleInterval = 0.001f, m_stepTime = 0.001f;
  float m_stepTimes[6] = {0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f};

 private:
  void ShowPotential();
  void ShowIe();
  void ShowSignal();
};

// "Run Status" (template 758): options of every following run; "&Run" closes it and runs.
class CRunSta32C : public platform::TableDialog {
 public:
  CRunSta32C();
  static const platform::TableDialogDef& Def();
  bool OnInitDialog() override;

  static constexpr int kIdSmooth = 363, kIdIrComp = 372, kIdRun = 361, kIdDrops = 334, kIdAbortFirst = 201,
                       kIdE2On = 521, kIdE2Potential = 522;

  std::int32_t m_calibBeforeRun = 0, m_checkConnection = 0, m_ocpAsInitE = 0, m_purgeBetweenRuns = 0,
               m_stirBetweenRuns = 0, m_dropsBeforeRun = 0;
  float m_abortHigh = 0, m_abortCharge = 0;
  std::int32_t m_abortMode = -1;
  float m_quietAbortLevel = 0;
  std::int32_t m_quietAbortMode = -1, m_extTrigger = 0, m_quietDisplay = -1;
  float m_abortLow = 0, m_abortChange = 0;
  std::int32_t m_e2OffDuringQuiet = 0, m_biasMode = -1;
  float m_biasCurrent = 0;
  std::int32_t m_e2On = 0;
  float m_e2Potential = 0;
  std::int32_t m_triggerAfterQuiet = -1, m_runNow = 0, m_smoothAfterRun = 0, m_irCompNextRun = 0, m_irAutomatic = 1,
               m_irTestDone = 0, m_technique = 0;

 protected:
  // An earlier series' table: the techniques without smoothing after the run, and whether the
  // smoothing box is kept by code (else it is an exchanged check box).
  CRunSta32C(const platform::TableDialogDef& def, std::vector<int> noSmooth, bool smoothByCode);
  bool SmoothByCode() const { return smoothByCode_; }
  void ShowSmooth();
  void ShowIrComp();

 private:
  void OnSmooth();
  void OnIrComp();
  void OnRun();
  std::vector<int> noSmooth_ = {12};
  bool smoothByCode_ = true;
};

// "Open Circuit Potential Measurement" (template 229): the potential read, OK only.
class COpenCirE : public platform::TableDialog {
 public:
  COpenCirE();
  static const platform::TableDialogDef& Def();
  bool OnInitDialog() override;
  static constexpr int kIdValue = 359;
  float m_potential = 0;
};

// "Other Controls" (template 739).
class COther : public platform::TableDialog {
 public:
  COther();
  explicit COther(const platform::TableDialogDef& def);  // an earlier series' subset
  static const platform::TableDialogDef& Def();
  static constexpr int kIdFanDuringRun = 450, kIdFanBetweenRuns = 452, kIdWeProtection = 201;
  std::int32_t m_fanDuringRun = 0, m_fanBetweenRuns = 0, m_weProtection = -1;
};

// "Preconditioning before Run" (template 224).
class CPreCond : public platform::TableDialog {
 public:
  CPreCond();
  explicit CPreCond(const platform::TableDialogDef& def);
  static const platform::TableDialogDef& Def();
  bool OnInitDialog() override;
  static constexpr int kIdEnable = 450, kIdElectrode2 = 452, kIdStirOn = 453, kIdPurgeOn = 454, kIdFirstE = 485,
                       kIdSecondE = 486, kIdThirdE = 488;
  std::int32_t m_enabled = 0;
  float m_e[3] = {}, m_t[3] = {};
  std::int32_t m_electrode2 = 0, m_stirOn = 0, m_purgeOn = 0, m_electrode2Available = 0;
};

// "Rotating Disk Electrode Control" (template 227).
class CRde : public platform::TableDialog {
 public:
  CRde();
  static const platform::TableDialogDef& Def();
  std::int32_t m_rotateDeposition = 0, m_rotateQuiet = 0, m_rotateRun = 0, m_rotateBetween = 0;
  float m_speed = 0;
};

// "Step Functions" (template 246): its "&Run" puts out the steps while the Step Prompt shows.
class CStep : public platform::TableDialog {
 public:
  CStep();
  static const platform::TableDialogDef& Def();
  void OnOK() override;
  void OnRun();
  void OnGalvanostatic();
  // Step 1 and step 2 within 2 A in galvanostatic mode; false after the message.
  bool CurrentsValid();

  static constexpr int kIdRun = 361, kIdGalvanostatic = 450, kIdSegments = 465;
  float m_startE = 0, m_step1 = 0, m_step2 = 0, m_duration = 0, m_stepTime1 = 0, m_stepTime2 = 0;
  std::int32_t m_galvanostatic = 0, m_segments = 0, m_galvanostatAvailable = 0, m_model = 0;
  float m_windowLimit = 6.552f;
};

// "Stripping Control" (template 249).
class CStrip : public platform::TableDialog {
 public:
  CStrip();
  explicit CStrip(const platform::TableDialogDef& def);
  static const platform::TableDialogDef& Def();
  static constexpr int kIdPurgeDuringDeposition = 322, kIdStirDuringDeposition = 329;
  std::int32_t m_purgeDuringDeposition = 0, m_stirDuringDeposition = 0, m_strippingMode = 0;
  float m_depositionE = 0, m_depositionTime = 0;
  std::int32_t m_depositionPotential = -1, m_quietPotential = -1;
  float m_quietE = 0;
};

// "Cell Control" (template 131): the cell's settings and four immediate actions (stir, purge,
// cell on at a potential, mercury drops) that talk to the instrument while it is open.
class CCell : public platform::TableDialog {
 public:
  CCell();
  explicit CCell(const platform::TableDialogDef& def);  // an earlier series' table
  static const platform::TableDialogDef& Def();
  bool OnInitDialog() override;
  virtual void OnStir();
  virtual void OnPurge();
  virtual void OnCellOn();
  virtual void OnCollect();
  // The stabilizing capacitor rule: the technique decides under Automatic Setting.
  virtual void OnCapacitor(bool on);
  virtual void OnAutoCapacitor();

  static constexpr int kIdStirHigh = 201, kIdCapOn = 203, kIdCapOff = 204, kIdAuto = 332, kIdStir = 328, kIdPurge = 325,
                       kIdCellOn = 352, kIdCollect = 337, kIdFourElectrodes = 1000, kIdCellOnE = 326;

  std::int32_t m_purgeBetweenRuns = 0, m_autoCapacitor = 0, m_stirBetweenRuns = 0, m_cellOnTime = 0, m_drops = 0,
               m_dropsBeforeRun = 0, m_purgeTime = 0, m_stirTime = 0;
  float m_dropInterval = 0, m_cellOnE = 0;
  std::int32_t m_fourElectrodes = 0, m_cellOnBetweenRuns = 0, m_returnToInitE = 0, m_stirPurgeTogether = 0,
               m_dummyCell = 0, m_stirLineHigh = 0, m_capacitorOn = 0, m_model = 2300, m_technique = 0;
  std::int32_t m_stirLineIndex = 0, m_capacitorIndex = 0;

 protected:
  void LinkFailed();
  void ShowCapacitor();
};

// "Clock" (template 141): today's date and the running time of day.
class CClock : public platform::TableDialog {
 public:
  CClock();
  ~CClock() override;
  static const platform::TableDialogDef& Def();
  bool OnInitDialog() override;
  void ShowTime();
  static constexpr int kIdDate = 277, kIdTime = 278;
  // "7-Mar-2012" and "09 : 05 : 03" from a broken-down local time.
  static std::string DateText(int day, int month, int year);
  static std::string TimeText(int hour, int minute, int second);

 private:
  int timer_ = 0;
};
