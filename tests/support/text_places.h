// A recording context that also keeps where each text lands on the device: texts drawn level,
// their lines as tall as a real font's (ascent and descent), their alignment applied, trailing
// blanks left out (blanks only wipe).
#pragma once
#include <string>
#include <vector>

#include "platform/draw.h"

struct TextPlaces : platform::RecordingContext {
  using platform::RecordingContext::RecordingContext;
  struct Placed {
    std::string text;
    platform::Rect rect;  // device pixels
  };
  std::vector<Placed> placed;
  platform::Size TextExtent(const std::string& s) override {
    platform::Size e = platform::RecordingContext::TextExtent(s);
    e.cy = e.cy * 6 / 5;
    return e;
  }
  void TextOut(int x, int y, const std::string& s) override {
    platform::RecordingContext::TextOut(x, y, s);
    if (CurrentFont().escapement != 0 || s.find_first_not_of(' ') == std::string::npos) return;
    const platform::Mapping& m = GetMapping();
    const platform::Size e = TextExtent(s.substr(0, s.find_last_not_of(' ') + 1));
    const int w = m.LengthToDevice(e.cx, false), h = m.LengthToDevice(e.cy, true);
    platform::Point p = m.ToDevice({x, y});
    const unsigned across = TextAlignFlags() & 6u;
    if (across == platform::kAlignCenter) p.x -= w / 2;
    else if (across == platform::kAlignRight) p.x -= w;
    placed.push_back({s, {p.x, p.y, p.x + w, p.y + h}});
  }
  // The placed text that reads `text`, or null.
  const Placed* Find(const std::string& text) const {
    for (const Placed& p : placed)
      if (p.text == text) return &p;
    return nullptr;
  }
};

inline bool Overlap(const platform::Rect& a, const platform::Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
