/*
 * Keeps one process-wide pointer to the services in use and supplies the fallback answers given
 * while nothing is installed. Callers reach the object through Current(); Install swaps it and
 * returns the previous one, so that a temporary replacement can be undone. Only the pointer is
 * kept, not ownership: an installed object must outlive its use.
 */
#include "app/docservices.h"

#include <limits>

#include "controls/runprompts.h"
#include "instrument/wire.h"
#include "platform/ui.h"

namespace {
DocServices g_nothingAttached;
DocServices* g_current = &g_nothingAttached;
}  // namespace

DocServices& DocServices::Current() { return *g_current; }

DocServices* DocServices::Install(DocServices* s) {
  DocServices* was = g_current;
  g_current = s ? s : &g_nothingAttached;
  return was;
}

int DocServices::RunRunner(RunControl&, RunnerSettings&, RunnerResults&, platform::DrawContext*) { return 0; }
// NaN compares unequal even to itself, so a caller has to test for it with isnan.
float DocServices::ReadOcp(RunControl&, const RunnerSettings&) { return std::numeric_limits<float>::quiet_NaN(); }
std::int32_t DocServices::QueryAccessory(std::int32_t) { return wire::kAccessoryLinkFailed; }
void DocServices::SendStopByte(CEcDoc&) {}
int DocServices::SwitchMultiplexer(CEcDoc&, std::int32_t, std::int32_t&) { return 0; }
bool DocServices::RepeatDialog(CEcDoc&) { return false; }
bool DocServices::MultiplexDialog(CEcDoc&) { return false; }
bool DocServices::SaveDataTo(CEcDoc&, const std::string&) { return true; }
bool DocServices::ReadReportData(const std::string&, ReportData&) { return false; }
void DocServices::RunMacro(CEcDoc&) {}

// The manual and trigger prompts as a question box, the countdown as a pumped wait.
int DocServices::RunPrompt(CEcDoc&, int kind, const std::string& base, int next, int total, float interval) {
  if (kind == CRunPromptBase::kCountdown) {
    // An interval of 1 gives about ten waits of 100 ms, messages pumped before each; zero or less
    // skips the loop.
    for (float left = interval; left > 0; left -= 0.1f) {
      platform::PumpMessages();
      platform::Sleep(100);
    }
    return platform::kIdOk;
  }
  return platform::MessageBox(base + " " + std::to_string(next) + " of " + std::to_string(total),
                              kind == CRunPromptBase::kTrigger ? "Run External Trigger Waiting" : "Run Prompt",
                              platform::Buttons::OkCancel);
}
