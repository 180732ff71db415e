// The drawing surface of every plot: pens, brushes, fonts, text, lines, arcs,
// polygons, pixels and images, with a logical-to-device mapping (the plots use a
// 10000 x 10000 logical frame with y upwards). Back ends: the Qt canvas, printer
// and image over QPainter, and a recorder for tests.
#pragma once
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Null };
struct Pen {
  PenStyle style = PenStyle::Solid;
  int width = 0;  // logical units; 0 = one device pixel
  Color color = 0;
  bool operator==(const Pen&) const = default;
};

enum class BrushStyle { Solid, Null };
struct Brush {
  BrushStyle style = BrushStyle::Solid;
  Color color = 0xFFFFFF;
  bool operator==(const Brush&) const = default;
};

struct Font {
  std::string face = "Arial";
  int height = 0;      // logical units; negative = character height without leading
  int width = 0;       // 0 = natural
  int escapement = 0;  // tenths of a degree, anticlockwise
  int weight = 400;
  bool italic = false, underline = false, strikeOut = false;
  bool operator==(const Font&) const = default;
};

// Text alignment flags, combined.
enum TextAlign : unsigned {
  kAlignLeft = 0,
  kAlignRight = 2,
  kAlignCenter = 6,
  kAlignTop = 0,
  kAlignBottom = 8,
  kAlignBaseline = 24,
};

enum class RasterOp { CopyPen, XorPen, NotXorPen, Not };

// How polygons are filled where their outline crosses itself.
enum class FillMode { Alternate, Winding };

// Logical-to-device mapping, as window origin/extent and viewport origin/extent.
struct Mapping {
  Point windowOrg{0, 0};
  Size windowExt{1, 1};
  Point viewportOrg{0, 0};
  Size viewportExt{1, 1};
  Point ToDevice(Point p) const;
  Point ToLogical(Point p) const;
  int LengthToDevice(int len, bool vertical = false) const;
};

class DrawContext {
 public:
  virtual ~DrawContext() = default;

  // State; each setter returns the previous value.
  virtual Pen SetPen(const Pen& pen) { return std::exchange(pen_, pen); }
  virtual Brush SetBrush(const Brush& brush) { return std::exchange(brush_, brush); }
  virtual Font SetFont(const Font& font) { return std::exchange(font_, font); }
  virtual Color SetTextColor(Color c) { return std::exchange(textColor_, c); }
  virtual Color SetBkColor(Color c) { return std::exchange(bkColor_, c); }
  virtual bool SetBkOpaque(bool opaque) { return std::exchange(bkOpaque_, opaque); }
  virtual unsigned SetTextAlign(unsigned align) { return std::exchange(textAlign_, align); }
  virtual RasterOp SetRop(RasterOp op) { return std::exchange(rop_, op); }
  virtual FillMode SetPolyFillMode(FillMode m) { return std::exchange(fillMode_, m); }
  const Pen& CurrentPen() const { return pen_; }
  const Brush& CurrentBrush() const { return brush_; }
  const Font& CurrentFont() const { return font_; }
  Color TextColor() const { return textColor_; }
  Color BkColor() const { return bkColor_; }
  bool BkOpaque() const { return bkOpaque_; }
  unsigned TextAlignFlags() const { return textAlign_; }
  RasterOp Rop() const { return rop_; }
  FillMode PolyFillMode() const { return fillMode_; }

  // Mapping.
  void SetMapping(const Mapping& m) { map_ = m; }
  const Mapping& GetMapping() const { return map_; }
  // The plots' frame: logicalW x logicalH units with y upwards over the device rectangle.
  void SetLogicalFrame(int logicalW, int logicalH, const Rect& device);
  Point ToDevice(Point p) const { return map_.ToDevice(p); }
  Point ToLogical(Point p) const { return map_.ToLogical(p); }

  // Drawing, in logical coordinates.
  void MoveTo(int x, int y) { cur_ = {x, y}; }
  Point CurrentPosition() const { return cur_; }
  virtual void LineTo(int x, int y) = 0;
  virtual void Polyline(const Point* pts, int n) = 0;
  virtual void Polygon(const Point* pts, int n) = 0;
  virtual void Rectangle(const Rect& r) = 0;  // pen outline, brush fill
  virtual void Ellipse(const Rect& r) = 0;
  // Arc of the ellipse in r from the ray through start to the ray through end, anticlockwise.
  virtual void Arc(const Rect& r, Point start, Point end) = 0;
  virtual void FillRect(const Rect& r, Color c) = 0;
  virtual void SetPixel(int x, int y, Color c) = 0;
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  // Extent of a text in logical units with the present font.
  virtual Size TextExtent(const std::string& text) = 0;
  // A block of 0x00BBGGRR pixels (width x height, rows top to bottom) stretched into r.
  virtual void DrawPixels(const Rect& r, const Color* pixels, int width, int height) = 0;
  // Device size in pixels (the canvas, the printable page or the image).
  virtual Size DeviceSize() const = 0;
  virtual bool IsPrinting() const { return false; }
  // Pixels per inch of the device, for fonts given in points.
  virtual int DotsPerInch() const { return 96; }

 protected:
  Pen pen_;
  Brush brush_;
  Font font_;
  Color textColor_ = 0;
  Color bkColor_ = 0xFFFFFF;
  bool bkOpaque_ = true;
  unsigned textAlign_ = 0;
  RasterOp rop_ = RasterOp::CopyPen;
  FillMode fillMode_ = FillMode::Alternate;
  Mapping map_;
  Point cur_;
};

// Draws nothing: long work that has no window to draw on.
class NullDrawContext : public DrawContext {
 public:
  explicit NullDrawContext(Size device = {1000, 1000}) : device_(device) {}
  void LineTo(int x, int y) override { cur_ = {x, y}; }
  void Polyline(const Point*, int) override {}
  void Polygon(const Point*, int) override {}
  void Rectangle(const Rect&) override {}
  void Ellipse(const Rect&) override {}
  void Arc(const Rect&, Point, Point) override {}
  void FillRect(const Rect&, Color) override {}
  void SetPixel(int, int, Color) override {}
  void TextOut(int, int, const std::string&) override {}
  Size TextExtent(const std::string& text) override;
  void DrawPixels(const Rect&, const Color*, int, int) override {}
  Size DeviceSize() const override { return device_; }

 private:
  Size device_;
};

// Draws nothing, but measures texts as another surface would (its fonts, its mapping): a pass
// run on it tells how much room its texts take on that surface.
class MeasuringContext : public NullDrawContext {
 public:
  explicit MeasuringContext(DrawContext& surface) : NullDrawContext(surface.DeviceSize()), surface_(surface) {}
  Size TextExtent(const std::string& text) override;
  int DotsPerInch() const override { return surface_.DotsPerInch(); }
  bool IsPrinting() const override { return surface_.IsPrinting(); }

 private:
  DrawContext& surface_;
};

// Records every primitive with its logical coordinates and the state in force:
// the test back end, and a cheap stand-in where nothing is shown.
struct DrawOp {
  enum class Kind { Line, Polyline, Polygon, Rectangle, Ellipse, Arc, FillRect, Pixel, Text, Pixels };
  Kind kind;
  std::vector<Point> points;
  Rect rect;
  std::string text;
  Pen pen;
  Brush brush;
  Font font;
  Color color = 0;
  unsigned align = 0;
  RasterOp rop = RasterOp::CopyPen;
  int deviceTextHeight = 0;  // Text: the font's height in device pixels under the mapping in force
};

class RecordingContext : public DrawContext {
 public:
  explicit RecordingContext(Size device = {1000, 1000}) : device_(device) {}
  void LineTo(int x, int y) override;
  void Polyline(const Point* pts, int n) override;
  void Polygon(const Point* pts, int n) override;
  void Rectangle(const Rect& r) override;
  void Ellipse(const Rect& r) override;
  void Arc(const Rect& r, Point start, Point end) override;
  void FillRect(const Rect& r, Color c) override;
  void SetPixel(int x, int y, Color c) override;
  void TextOut(int x, int y, const std::string& text) override;
  Size TextExtent(const std::string& text) override;
  void DrawPixels(const Rect& r, const Color* pixels, int width, int height) override;
  Size DeviceSize() const override { return device_; }

  const std::vector<DrawOp>& Ops() const { return ops_; }
  void Clear() { ops_.clear(); }
  std::vector<std::string> Texts() const;

 private:
  DrawOp Op(DrawOp::Kind k) const;
  Size device_;
  std::vector<DrawOp> ops_;
};

}  // namespace platform
