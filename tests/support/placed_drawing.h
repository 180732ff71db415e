// Draw calls as a Qt surface places them: every text with the device rectangle its font covers
// there (a turned text too) and every line with its device ends, so that a test can tell what
// lies over what with the fonts the program draws in. Needs a Qt GUI application.
#pragma once
#include <QImage>
#include <QPainter>
#include <QRect>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/qt/qt_draw.h"

struct PlacedDrawing : platform::RecordingContext {
  struct Text {
    std::string text;
    QRect rect;   // device pixels of its glyphs
    QRect cover;  // what it covers of what was drawn before: its line where opaque, else its glyphs
    platform::Color color;
    int pixels;  // the font's height on the device
  };
  struct Line {
    QPoint a, b;  // device pixels
    platform::Pen pen;
  };
  std::vector<Text> texts;
  std::vector<Line> lines;

  explicit PlacedDrawing(platform::Size device, bool printing = false, int dpi = 96)
      : RecordingContext(device), image_(8, 8, QImage::Format_RGB32), printing_(printing), dpi_(dpi) {
    image_.fill(Qt::white);
    painter_ = std::make_unique<QPainter>(&image_);
    surface_ = std::make_unique<platform::QtDrawContext>(*painter_, device, dpi, printing);
  }
  ~PlacedDrawing() override {
    surface_.reset();
    painter_->end();
  }
  bool IsPrinting() const override { return printing_; }
  int DotsPerInch() const override { return dpi_; }
  platform::Size TextExtent(const std::string& text) override { return Surface().TextExtent(text); }
  void TextOut(int x, int y, const std::string& text) override {
    RecordingContext::TextOut(x, y, text);
    if (text.find_first_not_of(' ') == std::string::npos) return;
    // Trailing blanks cover nothing that shows.
    const std::string shown = text.substr(0, text.find_last_not_of(' ') + 1);
    const QRect glyphs = Surface().TextRect(x, y, shown);
    texts.push_back({text, glyphs, BkOpaque() ? Surface().TextRect(x, y, text, false) : glyphs, TextColor(),
                     GetMapping().LengthToDevice(std::abs(CurrentFont().height), true)});
  }
  void LineTo(int x, int y) override {
    const platform::Point a = ToDevice(CurrentPosition()), b = ToDevice({x, y});
    lines.push_back({QPoint(a.x, a.y), QPoint(b.x, b.y), CurrentPen()});
    RecordingContext::LineTo(x, y);
  }
  void Clear() {
    RecordingContext::Clear();
    texts.clear();
    lines.clear();
  }
  const Text* Find(const std::string& text) const {
    for (const Text& t : texts)
      if (t.text == text) return &t;
    return nullptr;
  }

 private:
  // The Qt surface under the state in force here.
  platform::QtDrawContext& Surface() {
    surface_->SetMapping(GetMapping());
    surface_->SetFont(CurrentFont());
    surface_->SetTextAlign(TextAlignFlags());
    return *surface_;
  }
  QImage image_;  // measures only: the fonts are sized in pixels, nothing is drawn into it
  std::unique_ptr<QPainter> painter_;
  std::unique_ptr<platform::QtDrawContext> surface_;
  bool printing_;
  int dpi_;
};
