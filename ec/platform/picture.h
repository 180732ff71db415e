// A child window laid over a view's client area that shows a picture made elsewhere (the
// renders of the three-dimensional plot) and hands the pointer, the wheel, the keys and its
// size back to its owner.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/types.h"

namespace platform {

struct PictureInput {
  enum Kind { Press, Release, Move, Wheel, Char, Enter, Leave };
  Kind kind = Move;
  int button = 0;    // Press, Release: 1 left, 2 middle, 3 right
  int x = 0, y = 0;  // pixels from the window's top left
  bool shift = false, control = false;
  int wheel = 0;     // Wheel: +1 forward, -1 backward
  char key = 0;      // Char: the character typed
};

class PictureWindow {
 public:
  virtual ~PictureWindow() = default;
  // Shows a picture of w x h pixels, rows from the top.
  virtual void Show(const std::vector<Color>& pixels, int w, int h) = 0;
  // Places the window in the view (pixels of the view's client area).
  virtual void Move(int x, int y, int w, int h) = 0;
  virtual Size ClientSize() const = 0;
  // Called for each pointer, wheel and key action; and when the window wants a picture of
  // its (new) size.
  std::function<void(const PictureInput&)> onInput;
  std::function<void()> onExpose;
};

}  // namespace platform
