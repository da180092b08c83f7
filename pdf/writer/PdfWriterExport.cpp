/*
 * Turns the engine's export calls into calls on the PdfWriterTarget that each adapter holds as its
 * one member. Float coordinates are rounded to whole units, and rectangles and points are packed
 * into small local arrays before they are passed on. Pen, colour, font and clip state live in that
 * member alone, so the order in which the engine calls the setters and drawing methods is the
 * order the writer sees. PdfInstallWriterExportTarget has to run first, since it registers the
 * factory that builds these adapters.
 */
#include "pdf/writer/PdfWriterExport.h"

#include <cmath>

#include "common/text/KrString.h"
#include "common/services/KrUnits.h"

namespace {

// NaN and infinities become 0 because lround has no defined result for them. Halves go away from
// zero: 2.5 gives 3 and -2.5 gives -3.
int32_t Round(float v) { return std::isfinite(v) ? int32_t(std::lround(v)) : 0; }

// Every call builds a new adapter with its own writer state, allocated through PdfHeapObject's
// operator new. No pointer to it is kept here, so its lifetime is up to the caller.
PdfExportTarget* MakeTarget() { return new PdfWriterExportTarget(); }

// Device pixels at `dpi` as page units (the writer target's conversion).
int32_t PageUnits(int32_t v, int32_t dpi) {
  // The product is taken in 64 bits because v * 200 leaves the int32_t range once v passes
  // 10,737,418. A dpi of zero or less would divide by zero or flip the sign, so v is returned
  // unchanged.
  return dpi > 0 ? int32_t(int64_t(v) * 200 / dpi) : v;
}

}  // namespace

// Only the function's address is handed over; no target exists until the factory is called.
void PdfInstallWriterExportTarget() { KrSetPdfExportTargetFactory(&MakeTarget); }

// ---- document and pages

int32_t PdfWriterExportTarget::beginDocument(const char* name, const void* arguments,
                                             int32_t value) {
  int32_t rect[4] = {0, 0, 612, 792};
  int32_t pages = value;
  if (arguments != nullptr) {
    const auto* info = static_cast<const KrPdfExportDocumentInfo*>(arguments);
    m_target.setResolution(info->resolution);
    // The target has just been given the resolution as it came, even if zero; the device dpi
    // stands in only for the size conversion below.
    const int32_t dpi = info->resolution > 0 ? info->resolution : KrGetDeviceDpi();
    // Both sides must be positive, otherwise the whole default rectangle stays and a half-given
    // size is never mixed with it.
    if (info->width > 0 && info->height > 0) {
      rect[2] = PageUnits(info->width, dpi);
      rect[3] = PageUnits(info->height, dpi);
    }
    // A positive count in the info wins over `value`. The writer is told at least 1 page, even if
    // both are zero or negative.
    if (info->pageCount > 0) pages = info->pageCount;
  }
  return m_target.beginDocument(name, rect, pages > 0 ? pages : 1);
}

int32_t PdfWriterExportTarget::endDocument(intptr_t output) {
  // Only whether `output` is zero matters; its value goes no further.
  return m_target.endDocument(output != 0 ? 1 : 0);
}

int32_t PdfWriterExportTarget::startPage(int32_t width, int32_t height) {
  // A size without a positive width and height is passed as null, leaving the page rectangle to
  // the writer target.
  if (width <= 0 || height <= 0) return m_target.nextPage(nullptr);
  const int32_t rect[4] = {0, 0, width, height};
  return m_target.nextPage(rect);
}

void PdfWriterExportTarget::finishPage() { m_target.flush(); }
void PdfWriterExportTarget::flush() { m_target.flush(); }

// ---- shapes

void PdfWriterExportTarget::beginObject() { m_target.beginShape(); }
void PdfWriterExportTarget::endObject() { m_target.endShape(); }

void PdfWriterExportTarget::setStroke(int32_t width, uint32_t colour, int32_t style) {
  m_target.setPen(width, colour, style);
}
void PdfWriterExportTarget::setFillColor(uint32_t colour) { m_target.setFillColor(colour); }
void PdfWriterExportTarget::setAlpha(uint8_t first, uint8_t second) {
  m_target.setAlpha(first, second);
}

void PdfWriterExportTarget::moveTo(float x, float y) {
  const int32_t p[2] = {Round(x), Round(y)};
  m_target.moveTo(p);
}
void PdfWriterExportTarget::lineTo(float x, float y) {
  const int32_t p[2] = {Round(x), Round(y)};
  m_target.lineTo(p);
}
void PdfWriterExportTarget::line(float x1, float y1, float x2, float y2) {
  // The start point must be set first, as lineTo passes only the end point.
  moveTo(x1, y1);
  lineTo(x2, y2);
}
void PdfWriterExportTarget::rectangle(float left, float top, float right, float bottom,
                                      bool filled) {
  // Each edge is rounded by itself, not the width, so neighbours sharing an edge still meet: a
  // right edge of 10.5 and the next left edge of 10.5 both become 11.
  const int32_t r[4] = {Round(left), Round(top), Round(right), Round(bottom)};
  m_target.drawRect(r, filled);
}
void PdfWriterExportTarget::filledRect(float left, float top, float right, float bottom) {
  const int32_t r[4] = {Round(left), Round(top), Round(right), Round(bottom)};
  // Takes the colour last given to setFillColor, while solidRect passes its own colour with the
  // call.
  m_target.fillRectInFillColor(r);
}
void PdfWriterExportTarget::solidRect(float left, float top, float right, float bottom,
                                      uint32_t colour) {
  const int32_t r[4] = {Round(left), Round(top), Round(right), Round(bottom)};
  m_target.fillRect(r, colour);
}
void PdfWriterExportTarget::ellipse(float left, float top, float right, float bottom,
                                    bool filled) {
  const int32_t r[4] = {Round(left), Round(top), Round(right), Round(bottom)};
  m_target.drawEllipse(r, filled);
}

// The target keeps no cap, join or pen flags.
void PdfWriterExportTarget::setPen(int32_t style, int32_t width, uint32_t colour, int32_t,
                                   int32_t, int32_t, int32_t, int32_t) {
  // Reaches the same writer pen as setStroke, but style and width arrive in the opposite order
  // here, so swapping them by mistake would still compile.
  m_target.setPen(width, colour, style);
}
void PdfWriterExportTarget::setLineWidth(int32_t width) { m_target.setLineWidth(width); }
void PdfWriterExportTarget::setLineColor(uint32_t colour) { m_target.setStrokeColor(colour); }
void PdfWriterExportTarget::setLineDash(int32_t dash) { m_target.setDashStyle(dash); }
void PdfWriterExportTarget::setStrokeColor(uint32_t colour) { m_target.setStrokeColor(colour); }

// ---- pictures

int32_t PdfWriterExportTarget::drawImage(const KrDib* image, const KrRect& rect, int32_t angle,
                                         const KrPoint& centre) {
  const int32_t r[4] = {rect.left, rect.top, rect.right, rect.bottom};
  const int32_t c[2] = {centre.x, centre.y};
  // The centre matters only for a turned picture; at angle 0 the writer gets null.
  return m_target.drawImage(image, r, angle, angle != 0 ? c : nullptr);
}

// The page's boxes come with its start; the frame is taken as it is.
int32_t PdfWriterExportTarget::setPageFrame(const KrRect&) { return 1; }

void PdfWriterExportTarget::beginClip(float left, float top, float right, float bottom) {
  const int32_t r[4] = {Round(left), Round(top), Round(right), Round(bottom)};
  m_target.beginClip(r);
}
void PdfWriterExportTarget::endClip() { m_target.endClip(); }

// ---- text

int32_t PdfWriterExportTarget::drawTextRun(const uint16_t* text, int32_t count, float x, float y,
                                           int32_t width, float scale) {
  if (text == nullptr || count <= 0) return 0;
  // The writer takes the scale as a whole percentage: 1.25 becomes 125. A scale that is zero,
  // negative or not finite makes no call, so the run is drawn with whatever scale the target
  // already has.
  if (std::isfinite(scale) && scale > 0) m_target.setTextScale(int32_t(std::lround(scale * 100)));
  const int32_t at[2] = {Round(x), Round(y)};
  return m_target.drawText(text, count, width, at, nullptr);
}

// Text between two points: written from the first.
int8_t PdfWriterExportTarget::drawText(const uint16_t* text, int32_t count, int32_t value,
                                       const KrPdfExportPoint& from, const KrPdfExportPoint&) {
  // Empty text returns 0 before the writer is reached. No scale is set here, unlike in
  // drawTextRun.
  if (text == nullptr || count <= 0) return 0;
  const int32_t at[2] = {Round(from.x), Round(from.y)};
  return int8_t(m_target.drawText(text, count, value, at, nullptr));
}

int32_t PdfWriterExportTarget::setFontName(const uint16_t* name, int32_t length) {
  return m_target.setFontName(name, length);
}
void PdfWriterExportTarget::setTextColor(uint32_t colour) { m_target.setTextColor(colour); }
void PdfWriterExportTarget::setTextColor2(uint32_t colour) { m_target.setTextBackColor(colour); }
void PdfWriterExportTarget::setFontSize(int32_t size) { m_target.setFontSize(size); }
void PdfWriterExportTarget::setTextAngle(int32_t degrees) {
  // Brings any angle into 0 to 359. In C++ the remainder keeps the sign, so -90 stays -90, becomes
  // 270 after adding 360, and the last remainder leaves it. That last step is needed for 720,
  // which would otherwise end as 360 instead of 0.
  m_target.setTextRotation(((degrees % 360) + 360) % 360);
}
void PdfWriterExportTarget::setItalic(int32_t flag) { m_target.setItalic(flag != 0); }
void PdfWriterExportTarget::setBold(int32_t flag) { m_target.setBold(flag != 0); }

void PdfWriterExportTarget::setFontState(const KrPdfFontState& s) {
  // Hands over the whole font state in one call, with the angle normalised as in setTextAngle, so
  // a change to that rule must be made in both places.
  m_target.setTextAttributes(s.size, s.colour, s.secondColour, 0xFFFFFFFFu,
                             ((s.angle % 360) + 360) % 360, 100, s.bold != 0, s.italic != 0,
                             s.exactSize);
}
