/*
 * Passes message boxes and beeps to the host in force: the one given to SetHost, or else a
 * headless host built on first use. It also supplies the Host defaults for waiting and calendar
 * time, and small conversions for dates, button sets and font heights.
 */
#include "platform/ui.h"

#include <poll.h>

#include <ctime>

#include "platform/headless/headless_host.h"

namespace platform {

namespace {
// Not owned: SetHost only stores the pointer, so a host must outlive its use here.
Host* g_host = nullptr;
Host& DefaultHost() {
  static HeadlessHost h;
  return h;
}
}  // namespace

Host& host() { return g_host ? *g_host : DefaultHost(); }
void SetHost(Host* h) { g_host = h; }

// Pumps on both sides of the wait, so that events queued before it and those arriving during it
// are handled before the caller looks again.
void Host::WaitForEvents(int fd, std::uint32_t ms) {
  PumpMessages();
  if (fd < 0) {
    Sleep(ms);
  } else {
    pollfd p{fd, POLLIN, 0};
    (void)poll(&p, 1, static_cast<int>(ms));  // a hang-up or an error shows in the read that follows
  }
  PumpMessages();
}

std::int64_t Host::CalendarTime() { return static_cast<std::int64_t>(std::time(nullptr)); }

void LocalDateTime(std::int64_t calendarTime, std::int32_t out[6]) {
  const std::time_t t = static_cast<std::time_t>(calendarTime);
  std::tm tm{};
  localtime_r(&t, &tm);
  const std::int32_t when[6] = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  for (int k = 0; k < 6; ++k) out[k] = when[k];
}

std::vector<int> AnswersOf(Buttons b) {
  switch (b) {
    case Buttons::Ok: return {kIdOk};
    case Buttons::OkCancel: return {kIdOk, kIdCancel};
    case Buttons::AbortRetryIgnore: return {kIdAbort, kIdRetry, kIdIgnore};
    case Buttons::YesNoCancel: return {kIdYes, kIdNo, kIdCancel};
    case Buttons::YesNo: return {kIdYes, kIdNo};
    case Buttons::RetryCancel: return {kIdRetry, kIdCancel};
  }
  return {kIdOk};
}

int MessageBox(const std::string& text, const std::string& caption, Buttons b, Icon icon, int defaultButton) {
  MessageBoxSpec spec{text, caption, b, icon, defaultButton};
  return host().MessageBox(spec);
}

void Beep(BeepKind kind) { host().Beep(kind); }

// 10 points give 13.33, so 13; FontPointsOfHeight(13) gives 40 / 4, which is 10 again.
int FontHeightOfPoints(double points) { return static_cast<int>(points * 96.0 / 72.0 + 0.5); }

int FontPointsOfHeight(int height) {
  const long h = height < 0 ? -static_cast<long>(height) : height;
  // 3h/4 lies within a quarter point of the size the height came from.
  return static_cast<int>((3 * h + 1) / 4);
}

}  // namespace platform
