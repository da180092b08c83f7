// PdfExportTarget: the drawing target that turns the pages of an open
// document into a PDF file. The export devices (the raster device and the
// PDF export device) and the export output adapter never hold it: they call
// the forwarders of KrPdfExport.h, which find it in the engine context's
// slot, so drawing code needs no pointer to it.
//
// This class is the interface only. Every operation of the base does
// nothing, and its beginDocument answers 0 ("not written"). The PDF writer
// derives its own target and installs a factory (KrSetPdfExportTargetFactory);
// until one is installed no export target is ever made and a begin answers 0.
//
// Coordinates are page pixels (x right, y down) as the devices compute them;
// colours are COLORREF 0x00BBGGRR.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"

class KrDib;

struct KrPdfExportPoint {
  float x;
  float y;
};

// The argument record of the raster device's document begin: the first
// page's size in pixels, the number of pages the document will hold and
// the resolution the pages are painted at (0: the engine's device
// resolution).
struct KrPdfExportDocumentInfo {
  int32_t width;
  int32_t height;
  int32_t pageCount;
  int32_t resolution = 0;
};

// The eight font values the output adapter hands over together.
struct KrPdfFontState {
  int32_t size;
  uint32_t colour;
  uint32_t secondColour;
  int32_t weight;
  int32_t angle;  // degrees, 360 - the font's escapement
  int32_t attribute;
  int32_t italic;
  int32_t bold;
  // The size finer than whole device units (1/1024 of one), 0 without.
  int32_t exactSize;
};

class PdfExportTarget {
 public:
  PdfExportTarget() = default;
  virtual ~PdfExportTarget();
  PdfExportTarget(const PdfExportTarget&) = delete;
  PdfExportTarget& operator=(const PdfExportTarget&) = delete;

  // Document bracket. `name` is the file to write, `arguments` the caller's
  // record (the page size for the raster device), `value` a further word.
  // Non-zero when a document was started.
  virtual int32_t beginDocument(const char* name, const void* arguments, int32_t value);
  // Finishes the document and writes it; `output` is the completion value
  // (non-zero: done, 0: failed, nothing kept). The end forwarder's result.
  virtual int32_t endDocument(intptr_t output);

  // Page bracket: non-zero when the page was accepted.
  virtual int32_t startPage(int32_t width, int32_t height);
  virtual void finishPage();
  virtual void flush();

  // An output group holds one shape: its stroke, fill and alpha, then the
  // shape itself.
  virtual void beginObject();
  virtual void endObject();
  virtual void setStroke(int32_t width, uint32_t colour, int32_t style);
  virtual void setFillColor(uint32_t colour);
  virtual void setAlpha(uint8_t first, uint8_t second);
  virtual void moveTo(float x, float y);
  virtual void lineTo(float x, float y);
  virtual void line(float x1, float y1, float x2, float y2);
  virtual void rectangle(float left, float top, float right, float bottom, bool filled);
  virtual void filledRect(float left, float top, float right, float bottom);
  virtual void solidRect(float left, float top, float right, float bottom, uint32_t colour);
  virtual void ellipse(float left, float top, float right, float bottom, bool filled);

  // The pen of the drawing-state forwarders: style, width, colour, cap,
  // join and three flag words.
  virtual void setPen(int32_t style, int32_t width, uint32_t colour, int32_t cap, int32_t join,
                      int32_t flagA, int32_t flagB, int32_t flagC);
  virtual void setLineWidth(int32_t width);
  virtual void setLineColor(uint32_t colour);
  virtual void setLineDash(int32_t dash);
  virtual void setLineCap(int32_t cap);
  virtual void setLineJoin(int32_t join);
  virtual void setStrokeColor(uint32_t colour);

  // An image into the rectangle, turned by `angle` degrees about `centre`.
  virtual int32_t drawImage(const KrDib* image, const KrRect& rect, int32_t angle,
                            const KrPoint& centre);
  // A page frame (the page's visible box); non-zero when taken.
  virtual int32_t setPageFrame(const KrRect& frame);

  // What is drawn between the two is cut to the rectangle (page pixels); a
  // begin while one is open replaces it.
  virtual void beginClip(float left, float top, float right, float bottom);
  virtual void endClip();

  // Text. A run of UTF-16 units at (x, y) (the top of the text cell), `width`
  // its advance, `scale` a horizontal factor; non-zero when written.
  virtual int32_t drawTextRun(const uint16_t* text, int32_t count, float x, float y, int32_t width,
                              float scale);
  // Text placed between two points (start and end of the baseline).
  virtual int8_t drawText(const uint16_t* text, int32_t count, int32_t value,
                          const KrPdfExportPoint& from, const KrPdfExportPoint& to);
  virtual int32_t setFontName(const uint16_t* name, int32_t length);
  virtual void setTextColor(uint32_t colour);
  virtual void setTextColor2(uint32_t colour);
  virtual void setFontSize(int32_t size);
  virtual void setTextAngle(int32_t degrees);
  virtual void setFontAttr(int32_t attribute);
  virtual void setItalic(int32_t flag);
  virtual void setBold(int32_t flag);
  virtual void setFontState(const KrPdfFontState& state);
};

// Makes a new target (null when it cannot). Installed by the PDF writer.
using KrPdfExportTargetFactory = PdfExportTarget* (*)();
// `factory` null uninstalls; a target already made is not touched.
void KrSetPdfExportTargetFactory(KrPdfExportTargetFactory factory);
KrPdfExportTargetFactory KrGetPdfExportTargetFactory();
