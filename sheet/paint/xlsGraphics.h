// xlsGraphics: the drawing context of the sheet engine, a thin stateful
// layer over the device painter. It keeps the current line format, fill
// format and sheet font as model records and turns them into device pens,
// brushes and fonts only while a primitive draws (the device is left as it
// was found after every call); it maps palette indexes to colours, keeps an
// origin offset and a clip stack, and lays text out: measuring, line
// breaking, alignment, justification, rotation, underline and strike-out.
//
// Coordinates are device pixels relative to the origin. Colours are
// 0x00BBGGRR words; a word with bit 0x1000000 or 0x2000000 is already a
// colour, any other one a slot of the workbook palette.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "font/KrFontContext.h"

class KrDib;
class KrBrush;
class KrPainter;
class xlsBook;
class xlsFillFormat;
class xlsFont;
class xlsLineFormat;
struct KrRect;

class KrTextBox;  // an inline object of rich text (an equation)

// A run of a laid-out rich-text line: its font, its characters and the
// inline object it stands for (null for text).
struct xlsRichTextRun {
  int32_t fontIndex = 0;
  void* object = nullptr;
  bool rightToLeft = false;
  std::vector<uint16_t> units;
};

// One laid-out line of rich text: width and height (twips), its place once
// positioned (x, and y at its bottom), and its runs.
struct xlsRichTextLine {
  int32_t width = 0;
  int32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
  bool rightToLeft = false;
  // A turned object's text: the angle (degrees) and the centre of its box.
  int32_t angle = 0;
  int32_t centreX = 0, centreY = 0;
  std::vector<xlsRichTextRun> runs;
  // The characters of the line, hanging white space included.
  int32_t textLength() const;
};

// What a drawing object hands over of its rich text: the text and the
// readers' run triples, its text flags (bits 0-3 horizontal, 4-7 vertical
// alignment), its rotation, its four insets (thousandths of the box: left,
// top, width, height) and its four margins (twips: left, top, right, bottom).
struct xlsRichTextSource {
  KrString text;
  std::vector<uint32_t> runs;
  // Each run's inline object (an equation; null or missing: text), by run.
  std::vector<KrTextBox*> objects;
  int32_t textFlags = 0;
  int32_t rotation = 0;
  double insets[4] = {0, 0, 1000, 1000};
  int32_t margins[4] = {0, 0, 0, 0};
};

// An opening bracket that never ends a line: a line breaks before it, so
// that it stays with what it opens ("(", "[", "{", the CJK angle, double
// angle, white corner, lenticular and tortoise-shell brackets and their
// fullwidth and vertical forms). The corner bracket U+300C is not one: a
// line may end after it.
bool xlsOpensBracket(uint16_t unit);

class xlsGraphics {
 public:
  // Text flags of the wrapped-text operations.
  enum : int32_t {
    kAlignCentre = 2,
    kAlignRight = 4,
    kHorizontalMask = 7,
    kJustify = 8,
    kVerticalCentre = 16,
    kVerticalBottom = 32,
    kVerticalMask = 0x70,
    kWrap = 0x100,
    kMeasureOnly = 0x200,
  };
  // The class identifier the kind test answers.
  static constexpr int32_t kClassId = 127;

  // `zoom` in hundredths of a percent (10000 = 100 %), `resolution` in
  // pixels per inch. The book and the device are borrowed; either may be null
  // (then nothing is drawn, text is measured with the default font).
  xlsGraphics(xlsBook* book, KrPainter* device, int32_t resolution, int32_t zoom);
  virtual ~xlsGraphics();
  xlsGraphics(const xlsGraphics&) = delete;
  xlsGraphics& operator=(const xlsGraphics&) = delete;

  virtual bool isKindOf(int32_t id) const { return id == kClassId; }
  virtual void drawRect(int32_t x, int32_t y, int32_t w, int32_t h);
  virtual void setFont(const xlsFont* font);

  // Rebinds to another device, resolution and zoom; the origin, the window
  // mapping and the current point are cleared.
  void attach(KrPainter* device, int32_t resolution, int32_t zoom);
  KrPainter* getDevice() const { return m_pDevice; }
  KrFontContext* getDeviceFontContext() { return &m_fontCtx; }
  int32_t getZoom() const { return m_nZoomX; }
  int32_t getResolution() const { return m_nResX; }

  // Formats. The line is made automatic (solid, colour 0, one device
  // pixel); each fill solid in palette slot 1 on slot 0.
  xlsLineFormat* lineFormat() { return m_pLineFormat.get(); }
  // The width in device pixels the line format's lines are drawn with.
  int32_t linePixelWidth() const { return penWidth(); }
  xlsFillFormat* fillFormat() { return m_pFillFormat.get(); }
  void resetFormats();
  void saveFillFormat();
  void restoreFillFormat(const xlsFillFormat* saved = nullptr);
  void setTextColor(uint32_t c) { m_nTextColor = c; }
  uint32_t getTextColor() const { return m_nTextColor; }
  void setLineColor(int32_t c);
  void beginFillOnly();
  void endFillOnly() { m_bForceFill = 0; }
  // A one-shot brightness (percent) for the next brush or pen colour.
  void setTint(int32_t percent) { m_nTint = percent; }

  // The origin offset added to every coordinate passed to the device.
  void setOrigin(int32_t x, int32_t y) { m_nOrgX = x, m_nOrgY = y; }
  int32_t originX() const { return m_nOrgX; }
  int32_t originY() const { return m_nOrgY; }
  // Moves the window origin: device x = logical x - window origin.
  void offsetWindowOrigin(int32_t dx, int32_t dy);
  void moveTo(int32_t x, int32_t y) { m_nCurX = x, m_nCurY = y; }
  int32_t currentX() const { return m_nCurX; }
  int32_t currentY() const { return m_nCurY; }

  uint32_t mapColor(uint32_t c) const;

  // Clipping (rectangles relative to the origin; right and bottom exclusive).
  void setClipRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  KrRect getClipBounds() const;
  void saveClip();
  void pushClip(int32_t x, int32_t y, int32_t w, int32_t h) { pushClipRect(x, y, x + w, y + h); }
  void pushClipRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void popClip();
  int32_t clipDepth() const { return static_cast<int32_t>(m_aClipStack.size()); }
  int32_t setClipAndTest(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void resetBounds();

  // Shapes.
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void drawLineIfVisible(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void lineTo(int32_t x, int32_t y) { drawLineIfVisible(m_nCurX, m_nCurY, x, y); }
  void frameRect(int32_t x, int32_t y, int32_t w, int32_t h);
  void fillRect(int32_t x, int32_t y, int32_t w, int32_t h);
  void fillSolidRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
  // The plain rectangle fill: the simple brush (solid, or for fill kinds
  // 2-18 the pattern simpleFillKind gives; gradient and picture kinds solid)
  // and a frame whose width is the line's at 100 %.
  void fillRectFormat(int32_t x, int32_t y, int32_t w, int32_t h);
  // The fill kind the simple brush draws for `kind` (0 none, 1 solid).
  static int32_t simpleFillKind(int32_t kind);
  void drawRoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t rx, int32_t ry);
  void fillEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void draw3DFrame(int32_t x, int32_t y, int32_t w, int32_t h, bool sunken);
  // Closes the list, fills the polygon, then strokes it.
  void drawPolygon(const std::vector<KrPoint>& points);
  void setPolygon(const KrPoint* points, int32_t n, bool closed);
  void drawStoredPolygon();
  int32_t storedPolygonCount() const { return static_cast<int32_t>(m_aPolyX.size()); }
  // A cardinal spline of tension `tension` through the points, `steps`
  // pieces a segment, drawn as a polyline; the curve's points in `out` when given.
  void drawSpline(const KrPoint* points, int32_t n, int32_t steps, double tension,
                  std::vector<KrPoint>* out = nullptr);

  // The 48-byte head of an 8 x 8 one-bit bitmap (info header and a white
  // and a black palette entry) the importers build pattern bitmaps on.
  static std::vector<uint8_t> makePatternTable();
  // The fill kind (2-55) whose 8 x 8 pattern equals `rows`, or -1.
  static int32_t findPattern(const uint8_t rows[8]);

  // The device's two auxiliary rectangles (pixels, without the origin): each
  // is clamped to the device, an empty one or null clears it, and the two
  // are kept from overlapping vertically. The getters answer an empty
  // rectangle without a device.
  void setAuxRectA(const KrRect* rect);
  void setAuxRectB(const KrRect* rect);
  KrRect getAuxRectA() const;
  KrRect getAuxRectB() const;

  // Text.
  // Selects workbook font `index` (font 0 outside the table) into `context`
  // and, when a device is bound, into the device (the graphics' own font is
  // selected back by restoreFont or the next setFont). The height is `size`
  // twips when positive, else the font's. With `scaled` it becomes pixels at
  // `zoom` (hundredths of a percent; 0: the graphics' zoom) and the
  // resolution; without, it stays twips (measuring). A script mode other
  // than 0 draws a super- or subscript font at two thirds of its height.
  // Answers the height selected (at least 1), 0 for a null context.
  int32_t selectFontEx(KrFontContext* context, int32_t index, int32_t scriptMode, int32_t zoom,
                       int32_t size, bool scaled);
  void restoreFont();
  const xlsFont* currentFont() const { return m_pFont; }
  int32_t ascent() const { return m_nAscent; }
  int32_t descent() const { return m_nDescent; }
  int32_t lineHeight() const { return m_nLineHeight; }
  int32_t charWidth(KrChar c);
  int32_t textWidth(const KrString& text);
  int32_t substringWidth(const KrChar* text, int32_t start, int32_t length);
  // One line drawn at (x, y) (its top), raised or lowered for a super- or
  // subscript font, with the font's underline and strike-out lines.
  void drawTextLine(const KrString& text, int32_t start, int32_t length, int32_t x, int32_t y);
  // The same turned by `escapement` degrees counter-clockwise, without the
  // script shift; the lines stay horizontal.
  void drawTextRunRotated(const KrString& text, int32_t start, int32_t length, int32_t x, int32_t y,
                          int32_t escapement);
  // Breaks (with kWrap), places and draws the text in [x1, x2) x [y1, y2)
  // by the flags; with kMeasureOnly only the line arrays are filled.
  // `clip` (may be null) is pushed for the drawing. Answers the line count.
  int32_t drawTextWrapped(const KrString& text, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          int32_t flags, const KrRect* clip, int32_t escapement);
  // Rich text: `runs` holds the readers' triples (font index, first
  // character, inline object word). Lays the text out in `box` (twips; its
  // width and height count both edges) and appends the lines. Flags:
  // kRichWrap wraps at the box width and ends lines at CR and LF;
  // kRichOverflow keeps laying out below the box height.
  enum : int32_t { kRichOverflow = 0x80, kRichWrap = 0x100 };
  // `objects` (may be null) holds each run's inline object, by run, null
  // for a run of text.
  void layoutRichText(std::vector<xlsRichTextLine>* lines, const std::vector<uint32_t>& runs,
                      const KrString& text, const KrRect& box, int32_t defaultFont, int32_t flags,
                      const std::vector<KrTextBox*>* objects = nullptr);
  // False for a text without runs (the rectangle is left alone); otherwise
  // the rectangle (pixels at 100 %) is widened to the laid-out text.
  bool measureRichText(const KrString& text, const std::vector<uint32_t>& runs, KrRect* rect,
                       int32_t defaultFont, int32_t flags);

  // Lays an object's text out with wrapping in the box (twips) and places
  // the lines by its alignment; empty when there is no text or nothing was
  // laid out.
  std::vector<xlsRichTextLine> positionRichText(const xlsRichTextSource& object, int32_t x1,
                                                int32_t y1, int32_t x2, int32_t y2,
                                                int32_t defaultFont);
  // Draws an object's rich text in its rectangle (pixels): the insets and
  // margins make the text box. Answers the lines drawn.
  int32_t drawRichText(const xlsRichTextSource* object, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2);

  // The fonts rich text is drawn with: one copy of each workbook font, in
  // font order, at most kMaxFontTable. Brought in step with the workbook
  // when it holds more fonts than the table (fonts added since), before rich
  // text is drawn or measured.
  static constexpr int32_t kMaxFontTable = 32767;
  void syncFontTable();
  int32_t getFontTableCount() const { return static_cast<int32_t>(m_aFontTable.size()); }
  // Entry `index` (entry 0 for an index outside the table), or null while
  // the table is empty.
  const xlsFont* fontTableEntry(int32_t index) const;

  // The text in display order (mode as the reordering takes it), or the
  // text itself when nothing needs reordering.
  KrString shapeText(const KrString& text, int32_t mode);
  // drawTextWrapped for cells: text holding right-to-left characters is
  // first brought into display order (direction in bits 16 and up of the
  // flags) and its lines drawn one by one.
  int32_t drawTextWrappedBidi(const KrString& text, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              int32_t flags, const KrRect* clip, int32_t escapement);
  // Lines already broken (start and end indexes, `lines` of them, `h`
  // apart) drawn in the box turned by `angle` degrees; with `upright` the
  // quarter turns start where upright letters need them.
  void drawTextBox(const KrString& text, const std::vector<int32_t>& starts,
                   const std::vector<int32_t>& ends, int32_t lines, int32_t h, int32_t x1,
                   int32_t y1, int32_t x2, int32_t y2, int32_t flags, int32_t angle, bool upright);
  // A rectangle in a colour (a nonzero top byte: RGB, else a palette slot)
  // with the device's mix mode set for the fill.
  void fillRectColor(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t mode);
  // Each rectangle of the list, clipped to the area, with the fill format.
  void fillRectList(const std::vector<KrRect>& rects, int32_t x, int32_t y, int32_t w, int32_t h);
  // A shaded ellipse: fill kind 72 on palette slot 1, tint 150.
  void fillEllipseShaded(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

  // The lines of the last break: start and end index and pixel width.
  const std::vector<int32_t>& lineStarts() const { return m_aLineStart; }
  const std::vector<int32_t>& lineEnds() const { return m_aLineEnd; }
  const std::vector<int32_t>& lineWidths() const { return m_aLineWidth; }

 private:
  void breakLines(const KrString& text, int32_t width, bool wrap);
  // One piece of a wrapped line: turned by the escapement, or (the cell
  // painter's right-to-left form) through drawTextLine, reversed when the
  // pieces run right to left.
  void drawWrappedPiece(const KrString& text, int32_t start, int32_t length, int32_t x, int32_t y,
                        int32_t escapement);
  enum class PieceMode { kTurned, kLine, kLineReversed };
  PieceMode m_pieceMode = PieceMode::kTurned;
  // Selects workbook font `index` (font 0 beyond the table) for measuring
  // in twips; answers its height in twips.
  int32_t selectMeasureFont(int32_t index);
  int32_t measureAdvance(uint16_t c);
  KrFontContext m_measureCtx;
  int32_t m_nMeasureHeight = 0;
  int32_t m_nMeasureSize = 0;
  uint32_t tinted(uint32_t c);
  int32_t penWidth() const;
  bool lineVisible() const;
  bool fillVisible() const;
  // The brush of the fill format for the shapes the device fills (round
  // rectangles, ellipses, polygons) over `box` (device pixels): false for
  // kind none. Shades and tiled pictures come as an image of the box, kept
  // in *image while the brush fills; selectShapeBrush then maps it onto the
  // box and releaseShapeBrush undoes both.
  static constexpr int64_t kMaxShapeImagePixels = 4 << 20;
  bool shapeBrush(KrBrush* brush, const KrRect& box, std::unique_ptr<KrDib>* image);
  KrBrush* selectShapeBrush(KrBrush* brush, bool image, const KrRect& box);
  void releaseShapeBrush(KrBrush* old, bool image);
  void setDeviceClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void strokePoints(const std::vector<KrPoint>& points);
  void frameRectWidth(int32_t x, int32_t y, int32_t w, int32_t h, int32_t width);
  // Fill kinds 76 (tiled) and 77 (copied once from the top left) with the
  // fill format's workbook picture; false when it cannot be shown.
  bool fillPicture(int32_t kind, int32_t left, int32_t top, int32_t right, int32_t bottom);
  KrDib* pictureFillImage(int32_t number);

  xlsBook* m_pBook;
  KrPainter* m_pDevice;
  KrFontContext m_fontCtx;
  KrFontContext* m_pPrevDeviceFont = nullptr;
  bool m_bFontSelected = false;
  std::unique_ptr<xlsLineFormat> m_pLineFormat;
  std::unique_ptr<xlsFillFormat> m_pFillFormat;
  std::unique_ptr<xlsFillFormat> m_pSavedFill;
  // The decoded picture of the last picture fill and its number.
  std::unique_ptr<KrDib> m_pPictureFill;
  int32_t m_nPictureFillId = 0;
  const xlsFont* m_pFont = nullptr;
  const xlsFont* m_pPrevFont = nullptr;
  uint8_t m_bForceFill = 0;
  int32_t m_nTint = 0;
  int32_t m_nAscent = 0, m_nDescent = 0, m_nLineHeight = 0;
  uint32_t m_nTextColor = 0;
  int32_t m_nWindowX = 0, m_nWindowY = 0;
  int32_t m_nCurX = 0, m_nCurY = 0;
  int32_t m_nZoomX = 10000, m_nZoomY = 10000;
  int32_t m_nResX = 96, m_nResY = 96;
  int32_t m_nOrgX = 0, m_nOrgY = 0;
  int32_t m_bounds[4] = {-32000, -32000, 64000, 64000};  // x, y, width, height
  struct SavedClip {
    int32_t left, top, right, bottom;
    bool none;
  };
  SavedClip m_savedClip{0, 0, 0, 0, true};
  std::vector<SavedClip> m_aClipStack;
  std::vector<int32_t> m_aLineStart, m_aLineEnd, m_aLineWidth;
  std::vector<int32_t> m_aPolyX, m_aPolyY;
  std::vector<std::unique_ptr<xlsFont>> m_aFontTable;
};

// Fills the drawing context's font table: one entry made from a workbook
// font (its face, height, weight, slant, lines, script and colour).
class xlsFontTableBuilder {
 public:
  // False (nothing appended) once the table holds xlsGraphics::kMaxFontTable.
  static bool appendFont(std::vector<std::unique_ptr<xlsFont>>* table, const xlsFont& font);
};

// Turns (px, py) about (cx, cy) by `angle` radians.
KrPoint RotatePoint(KrPoint point, int32_t cx, int32_t cy, double angle);
