// The macro runner: cuts the text into lines, lets messages through before each
// line, executes it and replays the one-level for/next loop.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// The document's macro state that lives from one line to the next.
struct MacroState {
  std::int32_t forSeen = 0, nextSeen = 0;  // set by "for" / "next" for the runner; cleared each line
  std::int32_t loopActive = 0;
  std::int32_t loopCount = 0;  // passes still to run
  std::int32_t loopIndex = 0;  // number of the present pass, 1 on the first
  std::int32_t testMode = 0;   // "macrotest": no instrument, runs or files
  std::int32_t fileOverride = 0;  // "fileoverride" seen: existing files may be replaced
  std::int32_t runEntered = 0;    // the run entry was reached since the last "run"
  // Steps of this macro that failed (a run that ended with a run error, a save that wrote
  // nothing): a program started with a macro and no display then ends with a failure code.
  std::int32_t failures = 0;
  // Command 114 of the output words: the operation code and value last sent (the value
  // stays for the next "o1h" ... "o5l"), and whether the instrument answered.
  std::int32_t outputCode = 0, outputValue = 0, linkResult = 0;
  std::string line;          // the line being executed
  std::string folder;        // "folder"
  std::string fileName;      // the composed name of the last "save" / "tsave"

  // A word that failed after saying why: counted, and 0 ends the macro.
  std::int32_t Fail() {
    ++failures;
    return 0;
  }
};

namespace macro {

// "for": 0 (and the caller shows error 28) when a loop is already active.
std::int32_t ForWord(MacroState& st, float number);
// "next".
void NextWord(MacroState& st);

// Runs text: drain() before every line, exec() executes st.line (it clears the
// for-seen and next-seen flags first) and yields 1 to go on or 0 to stop;
// stopped() is the macro stop flag.
void RunLines(const std::string& text, MacroState& st, const std::function<std::int32_t()>& exec,
              const std::function<void()>& drain, const std::function<bool()>& stopped);

}  // namespace macro
