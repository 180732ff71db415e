// The prompts shown between the runs of a repetitive or multiplexed series:
// a countdown to the next run, a manual "ready" prompt and the wait for the
// instrument's external trigger. Three tables on the timed prompt (prompts.h).
#pragma once
#include <cstdint>
#include <string>

#include "controls/prompts.h"
#include "instrument/serialport.h"

class CRunPromptBase : public CTimedPrompt {
 public:
  enum Kind { kCountdown = 1, kManual = 2, kTrigger = 3 };
  explicit CRunPromptBase(int kind);

  void DoDataExchange(platform::DataExchange& dx) override;
  // One tick of the dialog timer (every 200 ms).
  void OnTimer() override;
  int Kind() const { return kind_; }
  // Only the countdown ends by itself; the others wait for the user or the trigger.
  bool EndsByItself() const override { return kind_ == kCountdown; }

  static constexpr int kIdNext = 302, kIdTotal = 303, kIdBase = 304, kIdTime = 305, kIdRemaining = 306;
  static constexpr std::uint32_t kTimerMs = 200;

  std::string m_baseName;
  std::int32_t m_nextRun = 0;
  std::int32_t m_total = 0;
  std::int32_t m_interval = 0;   // countdown: the time interval (s)
  std::int32_t m_remaining = 0;  // countdown: seconds still to go
  std::int32_t m_elapsed = 0;    // manual and trigger: seconds since the prompt opened

 private:
  int kind_;
};

// "Repetitive Run Prompt": counts the interval down and starts the next run by itself.
class CMrunPrm1 : public CRunPromptBase {
 public:
  CMrunPrm1() : CRunPromptBase(kCountdown) {}
};

// "Run Prompt": counts up until the user is ready.
class CMrunPrm2 : public CRunPromptBase {
 public:
  CMrunPrm2() : CRunPromptBase(kManual) {}
};

// "Run External Trigger Waiting": listens for the trigger byte (0) from the instrument.
class CMrunPrm3 : public CRunPromptBase {
 public:
  CMrunPrm3() : CRunPromptBase(kTrigger) {}
  // Link check, then the 16-bit word (101, the trigger arm, with a zero word count).
  // Silent when the instrument does not answer.
  void SendLinkCommand(std::int32_t word);
  void OnTimer() override;
  // "&Resume": the stop byte cancels the armed trigger, then the dialog closes with OK.
  void OnOK() override;

  CSerialPort m_port;
  std::int32_t m_model = 2360;
};
