// The drawing context charts paint through: the engine's painter, the
// device resolution and zoom, and the chart's palette. Colours of the model
// are palette indexes (0x00RRGGBB slots); the painter takes 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class KrFontContext;
class KrPainter;
class xlsChartArea;
class xlsLineFormat;
class xlsPalette;

class ChartGraphics {
 public:
  // `painter` may be null: everything is then measured, nothing drawn.
  ChartGraphics(KrPainter* painter, xlsPalette* palette, int32_t dpi, int32_t zoom);
  ~ChartGraphics();
  ChartGraphics(const ChartGraphics&) = delete;
  ChartGraphics& operator=(const ChartGraphics&) = delete;

  KrPainter* painter() const { return painter_; }
  // Set while a chart embedded in a document or a presentation is painted.
  uint8_t embeddedChart = 0;
  int32_t dpi() const { return dpi_; }
  // The target's vertical resolution where it differs from the horizontal
  // one (0: the same); vertical lengths stored in points divide by it.
  int32_t verticalDpi = 0;
  int32_t dpiY() const { return verticalDpi > 0 ? verticalDpi : dpi_; }
  int32_t zoom() const { return zoom_; }
  // Twips to device pixels at the zoom, rounded, at least `minimum`.
  int32_t px(int32_t twips, int32_t minimum = 0) const;
  // The painter colour of a palette slot (direct colours pass).
  uint32_t colourRef(int32_t index) const;
  static uint32_t bgrOf(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }
  // The painter's pen style of a chart line style: the dashed and dotted
  // styles 2 to 14 are the painter's own numbers (5 dash, 6 dash-dot, 2 dot,
  // 8 long dash, 4 short dash, ...); every other style draws solid.
  static uint32_t penStyle(int32_t style) {
    return style >= 2 && style <= 14 ? static_cast<uint32_t>(style) : 1;
  }

  // Right and bottom edges exclusive.
  void fillRect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t bgr);
  // A line drawn in the line's colour and weight (style 255: nothing).
  void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const xlsLineFormat& format);
  // The outline of a rectangle in the line format (inside the rectangle).
  void frame(int32_t l, int32_t t, int32_t r, int32_t b, const xlsLineFormat& format);
  // An area element: its fill (pattern 0: none), then its border.
  void drawArea(int32_t l, int32_t t, int32_t r, int32_t b, const xlsChartArea& area);
  // The pixel width of a line format (0 for none).
  int32_t lineWidth(const xlsLineFormat& format) const;

  // Text: the font of a height in twips, bold or not, of a palette colour,
  // in a face (UTF-8; empty: the chart's default face).
  void selectFont(int32_t heightTwips, bool bold, int32_t colorIndex, const std::string& face = std::string());
  // The face texts without their own take (the chart-area text's).
  void setDefaultFace(const std::string& face) { defaultFace_ = face; }
  // Whether the chart's texts slant (the chart-area text's italic, which
  // its texts inherit).
  void setDefaultItalic(bool on) { defaultItalic_ = on; }
  // The lines the chart's upright texts draw with their letters: under them
  // and through them.
  void setDefaultLines(bool underline, bool strike) { defaultUnderline_ = underline, defaultStrike_ = strike; }
  // The theme's latin faces: theme references ("+mn-lt", "+mj-lt") name
  // them, and the minor one stands for a default face that is empty.
  void setThemeFonts(const std::string& minor, const std::string& major) { themeMinor_ = minor, themeMajor_ = major; }
  // The face a chart text of face `face` is drawn in.
  const std::string& faceFor(const std::string& face) const;
  const std::string& selectedFace() const { return selectedFace_; }
  bool hasFont() const;
  // The size of a one-line text in the selected font (0 without a font).
  int32_t textWidth(const std::string& utf8);
  int32_t lineHeight() const;
  // The font's ascent, nine tenths of its size (0 without a font).
  int32_t ascent() const;
  // Draws a text with its top left at (x, y).
  void drawText(int32_t x, int32_t y, const std::string& utf8);
  // Draws a one-line text with the middle of its ink at (cx, cy), turned by
  // a chart rotation (0-90 counter-clockwise, 91-180 clockwise by the value
  // less 90; 255, stacked letters, is drawn turned by 90). Answers the ink's
  // width and height.
  void drawTextCentred(int32_t cx, int32_t cy, const std::string& utf8, int32_t rotation, int32_t* inkW = nullptr,
                       int32_t* inkH = nullptr);

 private:
  KrPainter* painter_;   // borrowed
  xlsPalette* palette_;  // borrowed
  int32_t dpi_;
  int32_t zoom_;
  std::unique_ptr<KrFontContext> font_;
  KrFontContext* previousFont_ = nullptr;  // borrowed: the painter's font before ours
  bool selected_ = false;
  int32_t fontPx_ = 0;
  bool fontUsable_ = false;
  std::string defaultFace_;
  bool defaultItalic_ = false;
  bool defaultUnderline_ = false, defaultStrike_ = false;
  // The underline and strike-out lines of an upright text at (x, y), w wide.
  void drawTextLines(int32_t x, int32_t y, int32_t w);
  std::string themeMinor_, themeMajor_;
  std::string selectedFace_;
};
