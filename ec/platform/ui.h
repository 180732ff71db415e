// User-interface services of the host: message boxes, common dialogs, beeps,
// message pumping, time and timers. Two hosts implement them: the Qt host of the
// real program and the headless host of tests and unattended runs.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"

namespace platform {

class Dialog;

enum class Buttons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Icon { None, Stop, Question, Warning, Information };

// Answers of message boxes and modal dialogs, numbered as the program's callers expect.
enum Answer : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdAbort = 3,
  kIdRetry = 4,
  kIdIgnore = 5,
  kIdYes = 6,
  kIdNo = 7,
};

struct MessageBoxSpec {
  std::string text;
  std::string caption;  // empty: the application's name
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
  int defaultButton = 0;  // 0-based position among the buttons
};

// The answers that a box with these buttons can give, in button order.
std::vector<int> AnswersOf(Buttons b);

struct FileFilter {
  std::string description;  // "QEV binary data files (*.bin)"
  std::string pattern;      // "*.bin" (several separated by ';')
};

struct FileDialogSpec {
  std::string title;
  std::string initialDir;
  std::string fileName;  // initial name; on success the chosen file
  std::vector<FileFilter> filters;
  int filterIndex = 1;  // 1-based, as chosen on return
  bool multiSelect = false;
  bool overwritePrompt = false;
  bool pathMustExist = false;
  bool fileMustExist = false;
  std::vector<std::string> chosen;  // full paths on success
  // Extra check boxes shown below the file chooser: caption and state. Each goes in
  // as it is to be shown and comes back as the user left it when the dialog ends with
  // a file chosen; a cancelled dialog leaves the states as they were.
  std::vector<std::pair<std::string, bool>> checkBoxes;
};

struct FontSpec {
  std::string face = "Arial";
  int height = 0;  // logical units; negative = character height
  int weight = 400;
  bool italic = false, underline = false, strikeOut = false;
  int escapement = 0;  // tenths of a degree
  Color color = 0;
};

// Font sizes at 96 dots per inch, as the font chooser turns them into heights and back: the
// character height of a point size, to the nearest unit, and the point size of a height, to the
// nearest point with a half point down (the chooser's tenths of a point cut to whole points).
// Every whole point size goes to a height and back unchanged.
int FontHeightOfPoints(double points);
int FontPointsOfHeight(int height);

enum class BeepKind { Default, Ok, Error, Warning, Information };

class Host {
 public:
  virtual ~Host() = default;
  virtual std::string AppName() const { return "QEV"; }
  virtual int MessageBox(const MessageBoxSpec& spec) = 0;
  virtual void Beep(BeepKind kind) = 0;
  virtual bool OpenFileDialog(FileDialogSpec& spec) = 0;
  virtual bool SaveFileDialog(FileDialogSpec& spec) = 0;
  virtual bool ColorDialog(Color& color) = 0;
  virtual bool FontDialog(FontSpec& font) = 0;
  // Runs a dialog modally until it ends; returns its end code.
  virtual int RunModal(Dialog& dialog) = 0;
  // Handles waiting window messages and queued calls, then returns.
  virtual void PumpMessages() = 0;
  // The pump of long work that polls for Stop thousands of times a second (fits, the CV
  // simulation): a host whose pump costs time even with nothing queued may pump only every
  // few milliseconds, so that a Stop still arrives at once. By default every call pumps.
  virtual void PumpDuringWork() { PumpMessages(); }
  // Queues a call to run on the user-interface thread after the present message.
  virtual void PostCall(std::function<void()> call) = 0;
  virtual std::uint32_t TickCount() = 0;  // milliseconds, wraps like a 32-bit counter
  // The calendar clock that dates data: seconds since 1970-01-01 00:00 UTC.
  virtual std::int64_t CalendarTime();
  virtual void Sleep(std::uint32_t ms) = 0;
  // Waits for whichever comes first: the window's events (handled here as they come), input on
  // the file descriptor fd (none when -1) or the end of ms; then returns, so that the caller
  // looks at its flags and its input. A wait on a silent line or a clock costs nothing and the
  // window stays alive through it. The headless host's events are its posted calls and timers;
  // on its fake clock a wait for time alone moves the clock on to its end (or the next timer),
  // one on a descriptor by 1 ms (one pass of a polling wait).
  virtual void WaitForEvents(int fd, std::uint32_t ms);
  // Periodic timers (dialog countdowns, clocks). The callback runs from the message loop.
  virtual int SetTimer(std::uint32_t intervalMs, std::function<void()> callback) = 0;
  virtual void KillTimer(int timerId) = 0;
  // Wait cursor during long work.
  virtual void SetWaitCursor(bool on) { (void)on; }
  // Opens a file of the program's own (a help file) in the desktop's viewer; false when it cannot.
  virtual bool OpenExternal(const std::string& path) { (void)path; return false; }
  virtual bool IsHeadless() const = 0;
};

// The host in force; a headless host is installed until a program installs another.
Host& host();
void SetHost(Host* h);  // nullptr restores the default headless host

// Convenience wrappers used all over the program.
int MessageBox(const std::string& text, const std::string& caption = {}, Buttons b = Buttons::Ok,
               Icon icon = Icon::None, int defaultButton = 0);
void Beep(BeepKind kind = BeepKind::Default);
inline void PumpMessages() { host().PumpMessages(); }
inline void PumpDuringWork() { host().PumpDuringWork(); }
inline std::uint32_t TickCount() { return host().TickCount(); }
inline void Sleep(std::uint32_t ms) { host().Sleep(ms); }
inline void WaitForEvents(int fd, std::uint32_t ms) { host().WaitForEvents(fd, ms); }
inline std::int64_t CalendarTime() { return host().CalendarTime(); }
// A calendar time as local year (four digits), month 1-12, day, hour, minute and second.
void LocalDateTime(std::int64_t calendarTime, std::int32_t out[6]);

}  // namespace platform
