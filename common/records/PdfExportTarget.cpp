/*
 * Gives the export drawing target its do-nothing base behaviour and keeps the process-wide factory
 * that makes working targets. A derived target overrides the operations it supports; an operation
 * left to the base drops its arguments, and one that returns a result answers 0. The factory sits
 * in a single atomic slot shared by all threads: an installer stores it, and the begin forwarder
 * reads it when the context has no target yet.
 */
#include "common/records/PdfExportTarget.h"

#include <atomic>

namespace {

std::atomic<KrPdfExportTargetFactory> g_factory{nullptr};

}  // namespace

// Must stay virtual, because the forwarders delete a derived target through a PdfExportTarget
// pointer.
PdfExportTarget::~PdfExportTarget() = default;

int32_t PdfExportTarget::beginDocument(const char*, const void*, int32_t) { return 0; }
int32_t PdfExportTarget::endDocument(intptr_t) { return 0; }
int32_t PdfExportTarget::startPage(int32_t, int32_t) { return 0; }
void PdfExportTarget::finishPage() {}
void PdfExportTarget::flush() {}
void PdfExportTarget::beginObject() {}
void PdfExportTarget::endObject() {}
void PdfExportTarget::setStroke(int32_t, uint32_t, int32_t) {}
void PdfExportTarget::setFillColor(uint32_t) {}
void PdfExportTarget::setAlpha(uint8_t, uint8_t) {}
void PdfExportTarget::moveTo(float, float) {}
void PdfExportTarget::lineTo(float, float) {}
void PdfExportTarget::line(float, float, float, float) {}
void PdfExportTarget::rectangle(float, float, float, float, bool) {}
void PdfExportTarget::filledRect(float, float, float, float) {}
void PdfExportTarget::solidRect(float, float, float, float, uint32_t) {}
void PdfExportTarget::ellipse(float, float, float, float, bool) {}
// Does not fall back on the single line setters below; a target that wants the pen has to override
// this too.
void PdfExportTarget::setPen(int32_t, int32_t, uint32_t, int32_t, int32_t, int32_t, int32_t,
                             int32_t) {}
void PdfExportTarget::setLineWidth(int32_t) {}
void PdfExportTarget::setLineColor(uint32_t) {}
void PdfExportTarget::setLineDash(int32_t) {}
void PdfExportTarget::setLineCap(int32_t) {}
void PdfExportTarget::setLineJoin(int32_t) {}
void PdfExportTarget::setStrokeColor(uint32_t) {}
int32_t PdfExportTarget::drawImage(const KrDib*, const KrRect&, int32_t, const KrPoint&) {
  return 0;
}
int32_t PdfExportTarget::setPageFrame(const KrRect&) { return 0; }
void PdfExportTarget::beginClip(float, float, float, float) {}
void PdfExportTarget::endClip() {}
int32_t PdfExportTarget::drawTextRun(const uint16_t*, int32_t, float, float, int32_t, float) {
  return 0;
}
int8_t PdfExportTarget::drawText(const uint16_t*, int32_t, int32_t, const KrPdfExportPoint&,
                                 const KrPdfExportPoint&) {
  return 0;
}
int32_t PdfExportTarget::setFontName(const uint16_t*, int32_t) { return 0; }
void PdfExportTarget::setTextColor(uint32_t) {}
void PdfExportTarget::setTextColor2(uint32_t) {}
void PdfExportTarget::setFontSize(int32_t) {}
void PdfExportTarget::setTextAngle(int32_t) {}
void PdfExportTarget::setFontAttr(int32_t) {}
void PdfExportTarget::setItalic(int32_t) {}
void PdfExportTarget::setBold(int32_t) {}
// Does not fan out to setFontSize, setTextAngle and the like, so overriding only those receives
// none of the values handed over together.
void PdfExportTarget::setFontState(const KrPdfFontState&) {}

// The release store pairs with the acquire load of the getter: a thread that sees the factory also
// sees what the installer wrote before storing it.
void KrSetPdfExportTargetFactory(KrPdfExportTargetFactory factory) {
  g_factory.store(factory, std::memory_order_release);
}

// Can answer null, so test the result before calling it.
KrPdfExportTargetFactory KrGetPdfExportTargetFactory() {
  return g_factory.load(std::memory_order_acquire);
}
