/*
 * Passes each operation on to the PDF export service and keeps nothing itself; what was last sent
 * is remembered by the KrOutputAdapter base. Integer points are converted to float on the way, and
 * both draw operations return the service's answer unchanged.
 */
#include "graphics/export/KrExportAdapter.h"

#include "common/services/KrPdfExport.h"

// Nothing to release here; the base destructor detaches from the font context if this adapter is
// still its listener.
KrExportAdapter::~KrExportAdapter() = default;

void KrExportAdapter::setFontName(const uint16_t* name, int32_t length) {
  KrPdfExportSetFontName(name, length);
}
void KrExportAdapter::setTextColor(uint32_t colour) { KrPdfExportSetTextColor(colour); }
void KrExportAdapter::setTextColor2(uint32_t colour) { KrPdfExportSetTextColor2(colour); }
void KrExportAdapter::setFontSize(int32_t size) { KrPdfExportSetFontSize(size); }
void KrExportAdapter::setTextAngle(int32_t degrees) { KrPdfExportSetTextAngle(degrees); }
void KrExportAdapter::setFontAttr(int32_t attribute) { KrPdfExportSetFontAttr(attribute); }
void KrExportAdapter::setItalic(int32_t flag) { KrPdfExportSetItalic(flag); }
void KrExportAdapter::setBold(int32_t flag) { KrPdfExportSetBold(flag); }
// The flag is dropped, so this has the same effect as setFontName.
void KrExportAdapter::selectFontName(const uint16_t* name, int32_t length, int32_t) {
  KrPdfExportSetFontName(name, length);
}
void KrExportAdapter::setFontAttributes(const KrPdfFontState& state) {
  KrPdfExportSetFontState(state);
}
int32_t KrExportAdapter::drawTextRun(const uint16_t* text, int32_t count, const KrPoint& p,
                                     int32_t width, float scale) {
  return KrPdfExportDrawTextRun(text, count, static_cast<float>(p.x), static_cast<float>(p.y),
                                width, scale);
}
int32_t KrExportAdapter::drawText(const uint16_t* text, int32_t count, const KrPoint& p,
                                  int32_t extra) {
  // One point serves as both position arguments of the service call.
  const KrPdfExportPoint at{static_cast<float>(p.x), static_cast<float>(p.y)};
  return KrPdfExportDrawText(text, count, extra, at, at);
}
