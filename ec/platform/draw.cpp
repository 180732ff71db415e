/*
 * Converts between logical and device coordinates, records drawing calls as a list of ops instead
 * of painting them, and estimates text sizes. The mapping scales by the ratio of window to
 * viewport extents. The recorder's drawing calls start from a copy of the current pen, brush and
 * font, add their own geometry and append to one list, so later state changes leave earlier ops
 * alone. Recorded coordinates stay logical, as the caller passed them.
 */
#include "platform/draw.h"

#include <cmath>
#include <cstdlib>

namespace platform {

namespace {
// Computes a * b / c in 64 bits, rounding halves away from zero: 5 * 1 / 2 gives 3 and -5 * 1 / 2
// gives -3. A zero divisor yields 0, so an axis with a zero extent collapses onto its origin.
int MulDivRound(long long a, long long b, long long c) {
  if (c == 0) return 0;
  long long num = a * b;
  long long q = num / c;
  long long r = num % c;
  if (2 * std::llabs(r) >= std::llabs(c)) q += ((num < 0) != (c < 0)) ? -1 : 1;
  return static_cast<int>(q);
}
}  // namespace

Point Mapping::ToDevice(Point p) const {
  return {MulDivRound(p.x - windowOrg.x, viewportExt.cx, windowExt.cx) + viewportOrg.x,
          MulDivRound(p.y - windowOrg.y, viewportExt.cy, windowExt.cy) + viewportOrg.y};
}

Point Mapping::ToLogical(Point p) const {
  return {MulDivRound(p.x - viewportOrg.x, windowExt.cx, viewportExt.cx) + windowOrg.x,
          MulDivRound(p.y - viewportOrg.y, windowExt.cy, viewportExt.cy) + windowOrg.y};
}

// Origins play no part in a length, and the absolute value keeps it positive when an axis is
// flipped by a negative extent.
int Mapping::LengthToDevice(int len, bool vertical) const {
  if (vertical) return std::abs(MulDivRound(len, viewportExt.cy, windowExt.cy));
  return std::abs(MulDivRound(len, viewportExt.cx, windowExt.cx));
}

// Puts logical (0, 0) at the bottom left with y growing upwards, hence the negative viewport
// height. With logicalH 100, a device height of 50 and bottom 60, y = 100 lands on 60 - 50 = 10.
void DrawContext::SetLogicalFrame(int logicalW, int logicalH, const Rect& device) {
  Mapping m;
  m.windowOrg = {0, 0};
  m.windowExt = {logicalW, logicalH};
  m.viewportOrg = {device.left, device.bottom};
  m.viewportExt = {device.Width(), -device.Height()};
  map_ = m;
}

// The initialiser is positional, so its order must match the fields of DrawOp.
DrawOp RecordingContext::Op(DrawOp::Kind k) const {
  DrawOp op{k, {}, {}, {}, pen_, brush_, font_, 0, textAlign_, rop_};
  return op;
}

// Moves the current point to the end of the segment, so successive calls form a connected path.
void RecordingContext::LineTo(int x, int y) {
  DrawOp op = Op(DrawOp::Kind::Line);
  op.points = {cur_, {x, y}};
  ops_.push_back(std::move(op));
  cur_ = {x, y};
}

// Copies the points; a count of zero or less still records an op, with none.
void RecordingContext::Polyline(const Point* pts, int n) {
  DrawOp op = Op(DrawOp::Kind::Polyline);
  op.points.assign(pts, pts + (n > 0 ? n : 0));
  ops_.push_back(std::move(op));
}

void RecordingContext::Polygon(const Point* pts, int n) {
  DrawOp op = Op(DrawOp::Kind::Polygon);
  op.points.assign(pts, pts + (n > 0 ? n : 0));
  ops_.push_back(std::move(op));
}

void RecordingContext::Rectangle(const Rect& r) {
  DrawOp op = Op(DrawOp::Kind::Rectangle);
  op.rect = r;
  ops_.push_back(std::move(op));
}

void RecordingContext::Ellipse(const Rect& r) {
  DrawOp op = Op(DrawOp::Kind::Ellipse);
  op.rect = r;
  ops_.push_back(std::move(op));
}

void RecordingContext::Arc(const Rect& r, Point start, Point end) {
  DrawOp op = Op(DrawOp::Kind::Arc);
  op.rect = r;
  op.points = {start, end};
  ops_.push_back(std::move(op));
}

void RecordingContext::FillRect(const Rect& r, Color c) {
  DrawOp op = Op(DrawOp::Kind::FillRect);
  op.rect = r;
  op.color = c;
  ops_.push_back(std::move(op));
}

void RecordingContext::SetPixel(int x, int y, Color c) {
  DrawOp op = Op(DrawOp::Kind::Pixel);
  op.points = {{x, y}};
  op.color = c;
  ops_.push_back(std::move(op));
}

// The device height is fixed here, under the mapping in force at the call.
void RecordingContext::TextOut(int x, int y, const std::string& text) {
  DrawOp op = Op(DrawOp::Kind::Text);
  op.points = {{x, y}};
  op.text = text;
  op.color = textColor_;
  op.deviceTextHeight = map_.LengthToDevice(std::abs(font_.height), true);
  ops_.push_back(std::move(op));
}

Size RecordingContext::TextExtent(const std::string& text) {
  // A fixed-pitch estimate: characters 0.6 of the font height wide on the device, as a real
  // font is. Under a mapping that scales x and y apart, that width is turned into x units.
  int h = std::abs(font_.height ? font_.height : 16);
  // Skips UTF-8 continuation bytes, so an accented letter counts once.
  int chars = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++chars;
  if (font_.width) return {chars * font_.width, h};
  // across / down is the y scale over the x scale. Ten characters 20 high give 120 under equal
  // scales, 240 when y is scaled twice as much as x.
  const long long across = std::llabs(static_cast<long long>(map_.viewportExt.cy)) * std::llabs(map_.windowExt.cx);
  const long long down = std::llabs(static_cast<long long>(map_.windowExt.cy)) * std::llabs(map_.viewportExt.cx);
  // One rounding, down: a font shrunk in proportion to a room then fits it.
  const long long w = static_cast<long long>(chars) * h * 6;
  return {down > 0 ? static_cast<int>(w * across / (10 * down)) : static_cast<int>(w / 10), h};
}

// Keeps the target rectangle and the source size, held as a single point, but not the pixels.
void RecordingContext::DrawPixels(const Rect& r, const Color* pixels, int width, int height) {
  DrawOp op = Op(DrawOp::Kind::Pixels);
  op.rect = r;
  op.points = {{width, height}};
  ops_.push_back(std::move(op));
}

Size NullDrawContext::TextExtent(const std::string& text) {
  int h = std::abs(font_.height ? font_.height : 16);
  return {static_cast<int>(text.size()) * h * 6 / 10, h};
}

// Lends this context's font and mapping to the surface for one measurement, then puts the
// surface's own back.
Size MeasuringContext::TextExtent(const std::string& text) {
  const Font font = surface_.SetFont(font_);
  const Mapping mapping = surface_.GetMapping();
  surface_.SetMapping(map_);
  const Size s = surface_.TextExtent(text);
  surface_.SetMapping(mapping);
  surface_.SetFont(font);
  return s;
}

std::vector<std::string> RecordingContext::Texts() const {
  std::vector<std::string> t;
  for (const auto& op : ops_)
    if (op.kind == DrawOp::Kind::Text) t.push_back(op.text);
  return t;
}

}  // namespace platform
