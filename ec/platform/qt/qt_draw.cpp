#include "platform/qt/qt_draw.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QTransform>
#include <cmath>
#include <string>
#include <unordered_map>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/qt/vector_state.h"

namespace platform {

QColor ToQColor(Color c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx"))) static void ZeroUpper() { _mm256_zeroupper(); }
void ClearUpperVectorState() {
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) ZeroUpper();
}
#else
void ClearUpperVectorState() {}
#endif

QtDrawContext::QtDrawContext(QPainter& painter, Size deviceSize, int dpi, bool printing)
    : p_(painter), size_(deviceSize), dpi_(dpi), printing_(printing) {
  map_.viewportExt = {1, 1};
  map_.windowExt = {1, 1};
}

void QtDrawContext::ApplyPen() {
  if (pen_.style == PenStyle::Null) {
    p_.setPen(Qt::NoPen);
    return;
  }
  // The inverting modes XOR the destination with a colour: the pen's (XorPen), its complement
  // (NotXorPen: not (destination xor pen)) or white (Not: not destination), so a mark drawn
  // with a black pen shows on white and a second drawing takes it away.
  // A page (a printer, a PDF file, the preview) has no raster operations: a mark is drawn in
  // the colour the inversion gives on the white page, and a line is at least as thick as a
  // screen pixel is on paper, so the page holds what the view shows.
  const bool inverting = rop_ == RasterOp::XorPen || rop_ == RasterOp::NotXorPen || rop_ == RasterOp::Not;
  Color c = pen_.color;
  if (rop_ == RasterOp::NotXorPen) c = ~c & 0xFFFFFFu;
  else if (rop_ == RasterOp::Not) c = 0xFFFFFFu;
  if (printing_ && inverting) c = ~c & 0xFFFFFFu;  // white xor c
  QPen pen(ToQColor(c));
  int w = pen_.width > 0 ? map_.LengthToDevice(pen_.width) : 0;
  pen.setWidth(std::max(printing_ ? ScreenPixel() : 0, w));
  switch (pen_.style) {
    case PenStyle::Dash: pen.setStyle(Qt::DashLine); break;
    case PenStyle::Dot: pen.setStyle(Qt::DotLine); break;
    case PenStyle::DashDot: pen.setStyle(Qt::DashDotLine); break;
    case PenStyle::DashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
  }
  p_.setPen(pen);
  p_.setCompositionMode(inverting && !printing_ ? QPainter::RasterOp_SourceXorDestination
                                                : QPainter::CompositionMode_SourceOver);
}

int QtDrawContext::ScreenPixel() const { return std::max(1, (dpi_ + 48) / 96); }

void QtDrawContext::ApplyBrush() {
  if (brush_.style == BrushStyle::Null) p_.setBrush(Qt::NoBrush);
  else p_.setBrush(ToQColor(brush_.color));
}

QRect QtDrawContext::DeviceRect(const Rect& r) const {
  Point a = map_.ToDevice({r.left, r.top});
  Point b = map_.ToDevice({r.right, r.bottom});
  return QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)), QPoint(std::max(a.x, b.x) - 1, std::max(a.y, b.y) - 1));
}

void QtDrawContext::LineTo(int x, int y) {
  CleanVectorStateOnExit clean;
  ApplyPen();
  Point a = map_.ToDevice(cur_);
  Point b = map_.ToDevice({x, y});
  p_.drawLine(a.x, a.y, b.x, b.y);
  cur_ = {x, y};
}

void QtDrawContext::Polyline(const Point* pts, int n) {
  CleanVectorStateOnExit clean;
  if (n < 2) return;
  ApplyPen();
  QPolygon poly(n);
  for (int i = 0; i < n; ++i) {
    Point d = map_.ToDevice(pts[i]);
    poly.setPoint(i, d.x, d.y);
  }
  p_.drawPolyline(poly);
}

void QtDrawContext::Polygon(const Point* pts, int n) {
  CleanVectorStateOnExit clean;
  if (n < 2) return;
  ApplyPen();
  ApplyBrush();
  QPolygon poly(n);
  for (int i = 0; i < n; ++i) {
    Point d = map_.ToDevice(pts[i]);
    poly.setPoint(i, d.x, d.y);
  }
  p_.drawPolygon(poly, fillMode_ == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
}

void QtDrawContext::Rectangle(const Rect& r) {
  CleanVectorStateOnExit clean;
  ApplyPen();
  ApplyBrush();
  p_.drawRect(DeviceRect(r));
}

void QtDrawContext::Ellipse(const Rect& r) {
  CleanVectorStateOnExit clean;
  ApplyPen();
  ApplyBrush();
  p_.drawEllipse(DeviceRect(r));
}

void QtDrawContext::Arc(const Rect& r, Point start, Point end) {
  CleanVectorStateOnExit clean;
  ApplyPen();
  QRect dr = DeviceRect(r);
  Point s = map_.ToDevice(start), e = map_.ToDevice(end);
  QPointF c = QRectF(dr).center();
  double a0 = std::atan2(-(s.y - c.y()), s.x - c.x()) * 180.0 / M_PI;
  double a1 = std::atan2(-(e.y - c.y()), e.x - c.x()) * 180.0 / M_PI;
  double span = a1 - a0;
  while (span <= 0) span += 360.0;
  p_.drawArc(dr, static_cast<int>(std::lround(a0 * 16)), static_cast<int>(std::lround(span * 16)));
}

void QtDrawContext::FillRect(const Rect& r, Color c) {
  CleanVectorStateOnExit clean;
  p_.setCompositionMode(QPainter::CompositionMode_SourceOver);  // the raster operation is the pen's only
  p_.fillRect(DeviceRect(r), ToQColor(c));
}

void QtDrawContext::SetPixel(int x, int y, Color c) {
  CleanVectorStateOnExit clean;
  Point d = map_.ToDevice({x, y});
  p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // A dot on a page is as large as a screen pixel is on paper.
  const int s = printing_ ? ScreenPixel() : 1;
  if (s > 1) {
    p_.fillRect(d.x - s / 2, d.y - s / 2, s, s, ToQColor(c));
    return;
  }
  p_.setPen(ToQColor(c));
  p_.drawPoint(d.x, d.y);
}

namespace {
// Widths and heights of texts by font and text. Measuring a text shapes it, which costs about
// as much as drawing it, and a picture drawn again measures and draws the same labels again.
struct TextSize {
  int w, h;
};
std::unordered_map<std::string, TextSize>& MeasuredTexts() {
  thread_local std::unordered_map<std::string, TextSize> sizes;
  if (sizes.size() > 4096) sizes.clear();
  return sizes;
}
}  // namespace

// The font and the text, as a key of MeasuredTexts.
std::string QtDrawContext::TextKey(const std::string& text) const {
  std::string key = font_.face;
  key += '\0';
  key += std::to_string(map_.LengthToDevice(std::abs(font_.height), true));
  key += font_.weight >= 700 ? 'b' : 'n';
  key += font_.italic ? 'i' : '-';
  key += font_.underline ? 'u' : '-';
  key += font_.strikeOut ? 's' : '-';
  key += '\0';
  key += text;
  return key;
}

QFont QtDrawContext::MakeFont() const {
  QFont f(QString::fromStdString(font_.face));
  int h = map_.LengthToDevice(std::abs(font_.height), true);
  f.setPixelSize(std::max(1, h));
  f.setWeight(font_.weight >= 700 ? QFont::Bold : QFont::Normal);
  f.setItalic(font_.italic);
  f.setUnderline(font_.underline);
  f.setStrikeOut(font_.strikeOut);
  return f;
}

// Where a text goes: the device point it hangs from, the turn about that point (degrees, as
// QPainter turns) and its box in the turned frame (the opaque background's box).
struct QtDrawContext::TextPlace {
  QPoint at;
  double turn = 0;
  QRect box;
};

QtDrawContext::TextPlace QtDrawContext::PlaceText(int x, int y, const std::string& text, const QFontMetrics& fm) {
  const std::string key = TextKey(text);
  auto& sizes = MeasuredTexts();
  auto known = sizes.find(key);
  if (known == sizes.end())
    known = sizes.emplace(key, TextSize{fm.horizontalAdvance(QString::fromStdString(text)), fm.height()}).first;
  const int w = known->second.w;
  int dx = 0, dy = 0;
  unsigned h = textAlign_ & 6u;
  if (h == kAlignCenter) dx = -w / 2;
  else if (h == kAlignRight) dx = -w;
  unsigned v = textAlign_ & 24u;
  if (v == kAlignBaseline) dy = 0;
  else if (v == kAlignBottom) dy = -fm.descent();
  else dy = fm.ascent();
  TextPlace place;
  const Point d = map_.ToDevice({x, y});
  place.at = QPoint(d.x, d.y);
  // The escapement is an angle of the logical space: where the mapping turns y upside down
  // it turns the other way on the device, as the system's drawing layer does.
  if (font_.escapement) {
    const bool flipped = static_cast<long long>(map_.windowExt.cy) * map_.viewportExt.cy < 0;
    const int esc = flipped ? (3600 - font_.escapement % 3600) % 3600 : font_.escapement;
    place.turn = -esc / 10.0;
  }
  place.box = QRect(dx, dy - fm.ascent(), w, fm.height());
  return place;
}

QRect QtDrawContext::TextRect(int x, int y, const std::string& text, bool glyphs) {
  CleanVectorStateOnExit clean;
  const QFontMetrics fm(MakeFont());
  const TextPlace place = PlaceText(x, y, text, fm);
  QTransform t;
  t.translate(place.at.x(), place.at.y());
  t.rotate(place.turn);
  if (!glyphs) return t.mapRect(place.box);
  // The glyphs' own box, from the text's baseline origin.
  const QRect ink = fm.tightBoundingRect(QString::fromStdString(text));
  return t.mapRect(ink.translated(place.box.left(), place.box.top() + fm.ascent()));
}

void QtDrawContext::TextOut(int x, int y, const std::string& text) {
  CleanVectorStateOnExit clean;
  // Text is not touched by the pen's raster operation (an inverting mark drawn before it).
  p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  QFont f = MakeFont();
  p_.setFont(f);
  QFontMetrics fm(f);
  const TextPlace place = PlaceText(x, y, text, fm);
  p_.save();
  p_.translate(place.at);
  if (place.turn != 0) p_.rotate(place.turn);
  if (bkOpaque_) p_.fillRect(place.box, ToQColor(bkColor_));
  p_.setPen(ToQColor(textColor_));
  p_.drawText(place.box.left(), place.box.top() + fm.ascent(), QString::fromStdString(text));
  p_.restore();
}

Size QtDrawContext::TextExtent(const std::string& text) {
  CleanVectorStateOnExit clean;
  const std::string key = TextKey(text);
  auto& sizes = MeasuredTexts();
  auto known = sizes.find(key);
  if (known == sizes.end()) {
    QFontMetrics fm(MakeFont());
    known = sizes.emplace(key, TextSize{fm.horizontalAdvance(QString::fromStdString(text)), fm.height()}).first;
  }
  const int w = known->second.w, h = known->second.h;
  // Back to logical units.
  int lw = map_.viewportExt.cx ? std::abs(w * map_.windowExt.cx / map_.viewportExt.cx) : w;
  int lh = map_.viewportExt.cy ? std::abs(h * map_.windowExt.cy / map_.viewportExt.cy) : h;
  return {lw, lh};
}

void QtDrawContext::DrawPixels(const Rect& r, const Color* pixels, int width, int height) {
  CleanVectorStateOnExit clean;
  if (width <= 0 || height <= 0 || !pixels) return;
  p_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  QImage img(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < width; ++x) {
      Color c = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      line[x] = qRgb(RedOf(c), GreenOf(c), BlueOf(c));
    }
  }
  p_.drawImage(DeviceRect(r), img);
}

ImageCanvas::ImageCanvas(int width, int height) : image_(width, height, QImage::Format_RGB32) {
  image_.fill(Qt::white);
  painter_ = new QPainter(&image_);
  dc_ = new QtDrawContext(*painter_, {width, height});
}

ImageCanvas::~ImageCanvas() {
  delete dc_;
  delete painter_;
}

QImage& ImageCanvas::Finish() {
  if (painter_->isActive()) painter_->end();
  return image_;
}

bool ImageCanvas::Save(const std::string& path) { return Finish().save(QString::fromStdString(path)); }

}  // namespace platform
