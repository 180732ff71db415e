// The prompts shown while a timed action goes on: a cell held at a potential,
// purging, stirring, a macro's delay, mercury drops being collected, a step-function
// output, and the pauses between the runs of a series (runprompts.h). Each prompt
// is a table (template, caption, display fields, end buttons, pause button, timer
// period) on one timed-prompt class; the members differ only in their tick.
//
// The prompts neither start nor stop the action: the caller switches it on, runs the
// prompt modally and switches it off whatever the prompt returned (RunTimedAction does
// all three). Result 1: the count ran out (or Enter); 2: the user ended it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog.h"

struct RunControl;

struct PromptField {
  int id;
  const char* label;
};

struct PromptDef {
  int templateId;
  const char* caption;
  std::vector<PromptField> fields;
  const char* okCaption;  // nullptr: no button with result 1 (Enter still gives 1)
  const char* cancelCaption;
  bool pause;
  std::uint32_t periodMs;
};

class CTimedPrompt : public platform::Dialog {
 public:
  explicit CTimedPrompt(const PromptDef& def);
  ~CTimedPrompt() override;

  // The framework's initialisation has shown the fields: the member's own start, then the timer.
  bool OnInitDialog() override;
  // One tick of the dialog timer.
  virtual void OnTimer() = 0;
  // The timed prompts end by themselves when their count runs out.
  bool EndsByItself() const override { return true; }
  // Pause/Resume: a resume restarts the count, so the paused time is not taken off.
  void OnPauseResume();

  static constexpr int kIdPause = 307;

  // The run control whose Stop ends the prompt as its end button does (a macro's or a series'
  // prompt); none for the dialogs' own actions.
  const RunControl* m_stopWatch = nullptr;
  std::int32_t m_paused = 0;
  std::int32_t m_counted = 0;  // whole seconds (drops: intervals) already counted since the base tick
  std::uint32_t m_baseTick = 0, m_lastTick = 0;

 protected:
  virtual void Start() {}
  // Whole seconds since the base tick; the unsigned difference survives a wrap of the tick counter.
  std::int32_t ElapsedSeconds();
  // The countdown step: takes off every whole second that has passed since the last decrement
  // (a late tick takes off several), shows the remaining count and ends with 1 below 1.
  void CountDown(std::int32_t& remaining, int displayId);

 private:
  std::uint32_t period_;
  int timer_ = 0;
};

// "Cell On Prompt", "Delay Prompt", "Purge Prompt" and "Stir Prompt": the action's length in
// whole seconds and the seconds still to go (the caller sets both to the same value).
class CCountdownPrompt : public CTimedPrompt {
 public:
  enum Kind { kCellOn, kDelay, kPurge, kStir };
  explicit CCountdownPrompt(Kind kind);
  void DoDataExchange(platform::DataExchange& dx) override;
  void OnTimer() override;

  static constexpr int kIdTotal = 349, kIdRemaining = 350;
  std::int32_t m_total = 0;
  std::int32_t m_remaining = 0;

 private:
  Kind kind_;
};

class CCleanPrm : public CCountdownPrompt {
 public:
  CCleanPrm() : CCountdownPrompt(kCellOn) {}
};
class CDelayPrm : public CCountdownPrompt {
 public:
  CDelayPrm() : CCountdownPrompt(kDelay) {}
};
class CPurgePrm : public CCountdownPrompt {
 public:
  CPurgePrm() : CCountdownPrompt(kPurge) {}
};
class CStirPrm : public CCountdownPrompt {
 public:
  CStirPrm() : CCountdownPrompt(kStir) {}
};

// "Drop Collection Prompt": dispenses one mercury drop per interval on its 100 ms timer.
// The caller dispenses the first drop itself and sets the remaining count to the total less one.
class CDropPrm : public CTimedPrompt {
 public:
  CDropPrm();
  void DoDataExchange(platform::DataExchange& dx) override;
  void OnTimer() override;

  static constexpr int kIdTotal = 349, kIdRemaining = 350;
  std::int32_t m_total = 0;
  std::int32_t m_remaining = 0;
  std::int32_t m_model = 2360;
  float m_interval = 0;  // s
};

// "Step Prompt": counts the segments of a step-function output (no pause).
class CStepPrm : public CTimedPrompt {
 public:
  CStepPrm();
  void DoDataExchange(platform::DataExchange& dx) override;
  void OnTimer() override;
  // The whole output in seconds: the duration, then the segments alternating T1 and T2.
  double TotalSeconds() const;

  static constexpr int kIdDone = 349, kIdRemaining = 350, kIdTime = 353;
  std::int32_t m_segments = 0;
  std::int32_t m_remaining = 0;
  std::int32_t m_elapsedMs = 0;
  std::uint32_t m_startTick = 0;
  float m_duration = 0, m_stepTime1 = 0, m_stepTime2 = 0;

 protected:
  void Start() override;
};

// A timed output of the cell: switched on, shown with its countdown prompt, switched off
// whatever the prompt returned. The macro words "purge", "stir" and "delay" and the Cell
// Control dialog's immediate actions go through here.
struct TimedAction {
  enum Kind { Purge, Stir, CellOn, Delay };
  Kind kind = Delay;
  std::int32_t seconds = 0;
  std::int32_t model = 2300;
  std::int32_t stirLevel = 0;  // 1 stir line active high
  bool together = false;       // purge and stir simultaneously
  float potential = 0;         // V, cell on
  const RunControl* stopWatch = nullptr;  // its Stop ends the prompt (the macro words)
};
// Returns -1 when the instrument did not answer the on-command (no prompt, nothing more sent),
// 0 when the time is 0 (nothing done), else the prompt's result (1 ran out, 2 ended by the user).
int RunTimedAction(const TimedAction& action);
