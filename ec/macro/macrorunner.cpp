/*
 * Runs a macro text line by line and repeats the lines of one for/next loop by moving a text
 * offset back. The words only set flags and counters in the shared state; the runner acts on them
 * before it cuts the next line.
 */
#include "macro/macrorunner.h"

#include "macro/macroline.h"

namespace macro {

std::int32_t ForWord(MacroState& st, float number) {
  st.loopCount = CountOf(number);
  if (st.loopActive) return 0;
  st.loopIndex = 1;
  st.loopActive = 1;
  st.forSeen = 1;
  return 1;
}

void NextWord(MacroState& st) {
  --st.loopCount;
  ++st.loopIndex;
  st.nextSeen = 1;
  if (st.loopCount == 0) {
    st.loopActive = 0;
    st.nextSeen = 0;
  }
}

void RunLines(const std::string& text, MacroState& st, const std::function<std::int32_t()>& exec,
              const std::function<void()>& drain, const std::function<bool()>& stopped) {
  st.loopActive = 0;
  // The remaining text is walked by offset; the loop body is where it began.
  std::size_t rest = 0, loopStart = 0;
  for (;;) {
    // This is the offset just after the "for" line; with a count of 3, "next" returns here twice
    // and then runs on.
    if (st.forSeen) loopStart = rest;
    if (st.nextSeen && st.loopActive) rest = loopStart;
    const std::size_t lf = text.find('\n', rest);
    const bool last = lf == std::string::npos;
    st.line = CutComment(std::string_view(text).substr(rest, last ? std::string::npos : lf - rest));
    rest = last ? text.size() : lf + 1;
    drain();
    if (!last) {
      if (stopped()) break;
      if (exec() == 0 || stopped()) break;
      continue;
    }
    exec();
    if (st.nextSeen && st.loopActive) {
      rest = loopStart;
      continue;
    }
    break;
  }
}

}  // namespace macro
