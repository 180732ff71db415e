// Filter and gain selection for one experiment: current range codes and x10 gain
// stages of both current channels, the external low-current module words, and
// the potential, i/E converter and signal filter indices with the RC codes that
// realise the i/E filters. Sends nothing; the caller fills the inputs, calls the
// operations and reads the outputs.
#pragma once
#include <cstdint>

class CAutoFilter {
 public:
  CAutoFilter() = default;

  void SelectGains();
  std::int32_t TimeScaleDecade() const;
  std::int32_t AutoPotentialFilter() const;
  std::int32_t AutoSignalFilter() const;
  std::int32_t AutoSignal2Filter() const;
  std::int32_t AutoIeFilter();
  std::int32_t LimitIeFilter();
  std::int32_t AutoIe2Filter();
  std::int32_t LimitIe2Filter();
  // The earlier series' filter dialogs: the second i/E filter of the two-filter dialogs (its
  // stored choice in ieFilterChoiceB; the RC code is channel 1's), and the four-step signal
  // filter (result 1-4).
  std::int32_t AutoSecondIeFilter();
  std::int32_t LimitSecondIeFilter();
  std::int32_t AutoSignalFilterFourStep() const;
  // A coarse i/E filter whose RC codes step two sensitivities at a time (codes 0-3); nothing
  // calls these.
  std::int32_t AutoIeFilterCoarse();
  std::int32_t LimitIeFilterCoarse();

  // Inputs.
  std::int32_t autoSens = 0;
  std::int32_t pacOption = 0;
  std::int32_t technique = 0;
  std::int32_t sensitivity1 = 0;
  std::int32_t sensitivity2 = 0;
  std::int32_t secondChannelMode = 0;
  std::int32_t firstChannelMode = 0;
  std::int32_t ieFilterChoice1 = 0;
  std::int32_t ieFilterChoiceB = 0;
  std::int32_t ieFilterChoice2 = 0;
  // Outputs.
  std::int32_t rcCode1 = 0;
  std::int32_t rcCode2 = 0;
  std::int32_t ampMode = 0;  // input: 1, 2 low-current accessory modes, 3 current booster
  std::int32_t rangeCode1 = 0;
  std::int32_t gainStage1A = 0, gainStage1B = 0, gainStage1C = 0;
  std::int32_t moduleSwitch = 1;
  std::int32_t moduleRange = 0;
  std::int32_t rangeCode2 = 0;
  std::int32_t gainStage2A = 0, gainStage2B = 0, gainStage2C = 0;
  // Time scale inputs.
  float scanRate = 0.1f;
  float scanRate2 = 0.1f;
  float pulseWidth = 0.05f;
  float sampleWidth = 0.0167f;
  float stepPeriod = 0.2f;
  float frequency = 50.0f;
  float stepTime = 0.1f;
  float stepTime2 = 0.1f;
  float sampleInterval = 0.1f;
  float secmTime = 0.01f;
  float stepTimes[6] = {0, 0, 0, 0, 0, 0};

  // Decade taken for a time scale that is zero, negative or not finite (IPAD
  // leaves its fourth step time 0): below every threshold of SelectGains.
  static constexpr std::int32_t kNoTimeScaleDecade = -30;

 private:
  std::int32_t RcAndIndex(std::int32_t i, std::int32_t range, std::int32_t* rc) const;
};

class CRun;
// The runner's filter and gain selection (installed as CRun::s_selectGainsAndFilters): range
// codes, gain stages, module words and filters of both current channels from the run's
// technique, sensitivities, filter choices and time scales.
void SelectRunGainsAndFilters(CRun& run);
