// KrPdfExportDevice: a painter whose shape and text operations go straight
// to the PDF export target as vector output (no raster layer). Every
// coordinate is moved by the viewport's origin before it reaches the target;
// each shape is one output group: stroke, fill, alpha, then the shape.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "common/records/PdfExportTarget.h"
#include "graphics/painter/KrPainter.h"

class KrExportAdapter;

class KrPdfExportDevice : public KrPainter {
 public:
  static constexpr uint32_t kDocumentOpen = 0x1;
  static constexpr uint32_t kPageOpen = 0x2;

  KrPdfExportDevice();
  ~KrPdfExportDevice() override;

  // The area being drawn: origin (x, y) and size.
  void setViewport(int32_t x, int32_t y, int32_t width, int32_t height);

  // Starts a document in the target (made on first use): non-zero when started.
  int32_t beginDocument(const char* name, const void* arguments, int32_t value);
  // Non-zero when the target accepted the page.
  int32_t startPage(int32_t width, int32_t height);
  void endPage();
  // Ends the document into `file` and lets the target go; nothing without a
  // started document. The target's answer, 0 when there was none.
  int32_t finishDocument(intptr_t file);

  // A text run handed to the target unchanged.
  int32_t drawTextRun(const uint16_t* text, int32_t count, float x, float y, int32_t width,
                      float scale);
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t mode);
  // A rectangle stroked with the pen and filled with `fill` (-1: no fill).
  void drawRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int64_t fill);
  // An ellipse, filled with `fill` unless it is -1.
  void drawEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int64_t fill);
  // A line between two points; a double pen (style 2) draws two lines a
  // third of its width to either side.
  void drawLineWithEnds(const KrPdfExportPoint& from, const KrPdfExportPoint& to);
  KrFontContext* selectFont(KrFontContext* font) override;
  int32_t drawText(const KrString* text, int32_t x, int32_t y, int32_t flags) override;

  uint32_t exportState() const { return m_nExportState; }
  const KrRect& pageRect() const { return m_pageRect; }

 private:
  void openShape(int64_t fill);
  float fx(int32_t x) const { return static_cast<float>(x) + static_cast<float>(m_viewport.left); }
  float fy(int32_t y) const { return static_cast<float>(y) + static_cast<float>(m_viewport.top); }

  uint32_t m_nExportState = 0;
  KrRect m_pageRect{0, 0, 0, 0};
  // Origin x, origin y, width, height (not a rectangle's corners).
  KrRect m_viewport{0, 0, 0, 0};
  KrExportAdapter* m_pTextWriter = nullptr;  // owned
};
