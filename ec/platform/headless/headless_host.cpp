#include "platform/headless/headless_host.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/dialog.h"
#include "platform/endsignal.h"

namespace platform {

HeadlessHost::HeadlessHost() = default;
HeadlessHost::~HeadlessHost() = default;

int HeadlessHost::MessageBox(const MessageBoxSpec& spec) {
  auto answers = AnswersOf(spec.buttons);
  int answer;
  if (!boxAnswers.empty()) {
    answer = boxAnswers.front();
    boxAnswers.pop_front();
  } else if (boxHandler) {
    answer = boxHandler(spec);
  } else {
    size_t i = static_cast<size_t>(std::clamp(spec.defaultButton, 0, static_cast<int>(answers.size()) - 1));
    answer = answers[i];
  }
  boxes.push_back({spec, answer});
  return answer;
}

namespace {
bool AnswerFile(std::deque<std::vector<std::string>>& answers, std::deque<std::vector<bool>>& checks,
                FileDialogSpec& spec) {
  std::vector<bool> states;
  if (!spec.checkBoxes.empty() && !checks.empty()) {
    states = std::move(checks.front());
    checks.pop_front();
  }
  if (answers.empty()) return false;
  auto chosen = answers.front();
  answers.pop_front();
  if (chosen.empty()) return false;
  spec.chosen = chosen;
  spec.fileName = chosen.front();
  for (std::size_t i = 0; i < states.size() && i < spec.checkBoxes.size(); ++i) spec.checkBoxes[i].second = states[i];
  return true;
}
}  // namespace

bool HeadlessHost::OpenFileDialog(FileDialogSpec& spec) {
  fileDialogs.push_back(spec);
  if (whileFileDialogOpen) whileFileDialogOpen();
  return AnswerFile(fileAnswers, fileCheckAnswers, spec);
}

bool HeadlessHost::SaveFileDialog(FileDialogSpec& spec) {
  fileDialogs.push_back(spec);
  if (whileFileDialogOpen) whileFileDialogOpen();
  return AnswerFile(fileAnswers, fileCheckAnswers, spec);
}

bool HeadlessHost::ColorDialog(Color& color) {
  if (colorAnswers.empty()) return false;
  color = colorAnswers.front();
  colorAnswers.pop_front();
  return true;
}

bool HeadlessHost::FontDialog(FontSpec& font) {
  if (fontAnswers.empty()) return false;
  font = fontAnswers.front();
  fontAnswers.pop_front();
  return true;
}

int HeadlessHost::RunModal(Dialog& dialog) {
  dialogsOpened.push_back(dialog.TemplateId());
  dialog.Open();
  if (!dialogScripts.empty()) {
    auto script = std::move(dialogScripts.front());
    dialogScripts.pop_front();
    script(dialog);
  } else if (dialogHandler) {
    dialogHandler(dialog);
  } else if (dialog.EndsByItself()) {
    // Unscripted, a countdown runs its time: its line is recorded, its timer runs (also when
    // this dialog opened from within a pump) until it ends or the program quits.
    consoleLines.push_back(dialog.ConsoleLine());
    while (!dialog.Ended() && !quit) {
      Sleep(10);
      if (pumping_) RunDueTimers();
      else PumpMessages();
    }
  }
  if (!dialog.Ended()) dialog.Command(kIdcOk);
  if (!dialog.Ended()) dialog.Command(kIdcCancel);
  if (!dialog.Ended()) dialog.EndDialog(kIdCancel);
  return dialog.EndCode();
}

void HeadlessHost::PaintPending() {
  while (!pendingPaint.empty()) {
    View* v = *pendingPaint.begin();
    pendingPaint.erase(pendingPaint.begin());
    if (recordPaints) {
      lastPaint = RecordingContext(viewSize);
      v->OnDraw(lastPaint);
    } else {
      NullDrawContext dc(viewSize);
      v->OnDraw(dc);
    }
  }
}

void HeadlessHost::PumpMessages() {
  PollEndSignal();
  if (onPump) onPump();
  // Long work pumps at every step: nothing queued, nothing to paint and no timer is the usual case.
  if (posted_.empty() && timers_.empty() && (!paintOnPump || pendingPaint.empty())) return;
  if (pumping_) return;  // no nested pumping of the same queue
  pumping_ = true;
  if (paintOnPump) PaintPending();
  size_t n = posted_.size();
  for (size_t i = 0; i < n && !posted_.empty(); ++i) {
    auto call = std::move(posted_.front());
    posted_.pop_front();
    call();
  }
  RunDueTimers();
  pumping_ = false;
}

void HeadlessHost::RunDueTimers() {
  if (timers_.empty()) return;  // no clock read for nothing
  std::uint32_t now = TickCount();
  for (size_t i = 0; i < timers_.size(); ++i) {
    if (static_cast<std::int32_t>(now - timers_[i].due) >= 0) {
      timers_[i].due = now + timers_[i].interval;
      auto cb = timers_[i].cb;
      cb();
    }
  }
}

void HeadlessHost::DrainPosted() {
  // Paints hand work to the queue and queued work asks for paints: go on until both are
  // quiet (bounded, in case a view asks for a repaint from every paint).
  for (int rounds = 0; rounds < 10000; ++rounds) {
    if (paintOnPump) PaintPending();
    if (posted_.empty()) break;
    auto call = std::move(posted_.front());
    posted_.pop_front();
    call();
  }
}

std::uint32_t HeadlessHost::TickCount() {
  if (fakeClock) return fakeNow;
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void HeadlessHost::Sleep(std::uint32_t ms) {
  if (fakeClock) {
    fakeNow += ms;
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::uint32_t HeadlessHost::UntilNextTimer(std::uint32_t ms) {
  if (timers_.empty()) return ms;
  const std::uint32_t now = TickCount();
  for (const Timer& t : timers_) {
    const auto left = static_cast<std::int32_t>(t.due - now);
    ms = std::min(ms, left <= 0 ? 0u : static_cast<std::uint32_t>(left));
  }
  return ms;
}

void HeadlessHost::WaitForEvents(int fd, std::uint32_t ms) {
  // Calls and paints already queued are the events: handled at once. A wait inside one of them
  // (a call, a paint or a timer being handled) cannot handle the others, which would end it
  // again and again without a pass of the clock: it waits its time, and they run after it.
  if (!pumping_ && (!posted_.empty() || (paintOnPump && !pendingPaint.empty()))) {
    PumpMessages();
    return;
  }
  const std::uint32_t wait = pumping_ ? ms : UntilNextTimer(ms);
  if (fakeClock && fd >= 0) {
    // A device answers in real time: one pass of a polling wait, a millisecond on both clocks.
    const std::uint32_t pass = std::min<std::uint32_t>(wait, 1);
    pollfd p{fd, POLLIN, 0};
    (void)poll(&p, 1, static_cast<int>(pass));
    fakeNow += pass;
  } else if (fakeClock) {
    fakeNow += wait;
  } else if (wait > 0) {
    pollfd p{fd, POLLIN, 0};
    (void)poll(&p, fd >= 0 ? 1 : 0, static_cast<int>(wait));
  }
  PumpMessages();
}

int HeadlessHost::SetTimer(std::uint32_t intervalMs, std::function<void()> callback) {
  int id = nextTimer_++;
  timers_.push_back({id, intervalMs, TickCount() + intervalMs, std::move(callback)});
  return id;
}

void HeadlessHost::KillTimer(int timerId) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Timer& t) { return t.id == timerId; }),
                timers_.end());
}

void HeadlessHost::SetStatusText(int pane, const std::string& text) {
  if (pane < 0) return;
  if (statusTexts.size() <= static_cast<size_t>(pane)) statusTexts.resize(static_cast<size_t>(pane) + 1);
  statusTexts[static_cast<size_t>(pane)] = text;
}

void HeadlessHost::RemoveChild(ChildFrame& child) {
  if (child.GetView()) {
    pendingPaint.erase(child.GetView());
    invalidations.erase(child.GetView());
  }
  children.erase(std::remove(children.begin(), children.end(), &child), children.end());
  minimized.erase(&child);
  childTitles.erase(&child);
  if (activeChild == &child) activeChild = children.empty() ? nullptr : children.back();
}

}  // namespace platform

namespace platform {

namespace {
class PrinterPage : public RecordingContext {
 public:
  explicit PrinterPage(Size s) : RecordingContext(s) {}
  bool IsPrinting() const override { return true; }
  int DotsPerInch() const override { return 100; }
};
}  // namespace

bool HeadlessHost::PrintView(View& view, bool preview) {
  if (!printerAvailable) return false;
  if (!view.OnPreparePrinting()) return false;
  PrinterPage page(printPage);
  view.OnBeginPrinting(page, printPageMm);
  view.OnDraw(page);
  view.OnEndPrinting();
  printedPages.push_back({preview, page.Ops()});
  return true;
}

namespace {
constexpr int kToolbarBand = 27, kStatusBand = 20;
bool AnyToolbarShown(const std::map<int, ToolbarDef>& bars) {
  for (const auto& [id, bar] : bars)
    if (bar.visible) return true;
  return false;
}
}  // namespace

Size HeadlessHost::MainBandSize() const {
  const int top = AnyToolbarShown(toolbars) ? kToolbarBand : 0;
  return {mainRect.Width(), std::max(0, mainRect.Height() - top - kStatusBand)};
}

bool HeadlessHost::CopyMainBandToClipboard() {
  if (!clipboardAvailable) return false;
  const int top = AnyToolbarShown(toolbars) ? kToolbarBand : 0;
  const Size band = MainBandSize();
  clipboardBand = {0, top, band.cx, top + band.cy};
  ++clipboardCopies;
  return true;
}

}  // namespace platform
