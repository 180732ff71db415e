// Drawing over QPainter: the view canvas, printer pages and images.
#pragma once
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "platform/draw.h"

namespace platform {

class QtDrawContext : public DrawContext {
 public:
  // The painter must stay active for the lifetime of this object.
  QtDrawContext(QPainter& painter, Size deviceSize, int dpi = 96, bool printing = false);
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
  Size DeviceSize() const override { return size_; }
  bool IsPrinting() const override { return printing_; }
  int DotsPerInch() const override { return dpi_; }
  // The device pixels a rectangle of the present mapping covers (as filled or outlined).
  QRect DeviceRect(const Rect& r) const;
  // The device pixels that the glyphs of TextOut(x, y, text) would cover with the present font,
  // alignment and mapping, or with glyphs false its whole line (what an opaque background fills);
  // for a turned text the box around them.
  QRect TextRect(int x, int y, const std::string& text, bool glyphs = true);

 private:
  void ApplyPen();
  int ScreenPixel() const;  // device pixels of one screen pixel (96 dpi) on this device
  void ApplyBrush();
  QFont MakeFont() const;
  struct TextPlace;
  TextPlace PlaceText(int x, int y, const std::string& text, const QFontMetrics& fm);
  std::string TextKey(const std::string& text) const;
  QPainter& p_;
  Size size_;
  int dpi_;
  bool printing_;
};

// An image with a drawing context over it, white at first.
class ImageCanvas {
 public:
  ImageCanvas(int width, int height);
  ~ImageCanvas();
  DrawContext& dc() { return *dc_; }
  // Ends painting and gives the image.
  QImage& Finish();
  bool Save(const std::string& path);

 private:
  QImage image_;
  QPainter* painter_;
  QtDrawContext* dc_;
};

QColor ToQColor(Color c);

}  // namespace platform
