/*
 * Routes drawing calls to the single export target that the engine context owns. Each call looks
 * up the context and its slot afresh, then hands its arguments on unchanged. Beginning a document
 * fills the slot, and ending or releasing it empties the slot and destroys the target. The order
 * and nesting of page, object and clip brackets are not checked here; the target receives them as
 * they come.
 */
#include "common/services/KrPdfExport.h"

#include "common/context/KrEngineContext.h"

namespace {

// The result is not cached, because the slot can change between two calls when an export begins or
// ends. A thread with no context is treated like an empty slot.
PdfExportTarget* Target() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_pPdfExportTarget : nullptr;
}

}  // namespace

// The pointer dangles once KrPdfExportEndDocument or KrPdfExportReleaseTarget has run, so do not
// hold it across either call.
PdfExportTarget* KrPdfExportCurrentTarget() { return Target(); }

// A 0 has several causes: no context, no factory, a factory that made nothing, or a target that
// refused the document. After a refusal the target stays in the slot, so drawing calls still reach
// it and the next begin asks the same object again.
int32_t KrPdfExportBeginDocument(const char* name, const void* arguments, int32_t value) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return 0;
  if (ctx->m_pPdfExportTarget == nullptr) {
    // The factory is consulted only for an empty slot, so installing another one has no effect on
    // a target that already exists.
    KrPdfExportTargetFactory factory = KrGetPdfExportTargetFactory();
    if (factory == nullptr) return 0;
    ctx->m_pPdfExportTarget = factory();
    // The slot is still null here, so a later begin tries the factory again.
    if (ctx->m_pPdfExportTarget == nullptr) return 0;
  }
  return ctx->m_pPdfExportTarget->beginDocument(name, arguments, value);
}

// The result does not tell a missing target from a failed finish, since both give 0.
int32_t KrPdfExportEndDocument(intptr_t output) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || ctx->m_pPdfExportTarget == nullptr) return 0;
  PdfExportTarget* target = ctx->m_pPdfExportTarget;
  // Runs while the target is still in the slot, so anything drawn through the forwarders during
  // the finish reaches it. The result is saved because the target is gone by the time it is
  // returned.
  const int32_t result = target->endDocument(output);
  // The slot is emptied before the target goes, so that nothing its
  // destructor draws reaches it again.
  ctx->m_pPdfExportTarget = nullptr;
  // Happens whatever the result was: a failed end cannot be repeated, and the next export starts
  // with a new target.
  delete target;
  return result;
}

// Calling this twice, or after a normal end, is harmless because the second call finds the slot
// empty.
void KrPdfExportReleaseTarget() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || ctx->m_pPdfExportTarget == nullptr) return;
  PdfExportTarget* target = ctx->m_pPdfExportTarget;
  // Emptied before the delete for the same reason as in KrPdfExportEndDocument.
  ctx->m_pPdfExportTarget = nullptr;
  delete target;
}

// A 0 means either no target or a refused page; KrPdfExportCurrentTarget tells the two apart.
int32_t KrPdfExportStartPage(int32_t width, int32_t height) {
  PdfExportTarget* t = Target();
  return t != nullptr ? t->startPage(width, height) : 0;
}
// Like the other forwarders without a result, this gives the caller no sign of whether a target
// received the call.
void KrPdfExportFinishPage() {
  if (PdfExportTarget* t = Target()) t->finishPage();
}
void KrPdfExportFlush() {
  if (PdfExportTarget* t = Target()) t->flush();
}
void KrPdfExportBeginObject() {
  if (PdfExportTarget* t = Target()) t->beginObject();
}
void KrPdfExportEndObject() {
  if (PdfExportTarget* t = Target()) t->endObject();
}
void KrPdfExportSetStroke(int32_t width, uint32_t colour, int32_t style) {
  if (PdfExportTarget* t = Target()) t->setStroke(width, colour, style);
}
// Colours go through without conversion, so red arrives as 0x000000FF and any reordering of the
// channels is the target's task.
void KrPdfExportSetFillColor(uint32_t colour) {
  if (PdfExportTarget* t = Target()) t->setFillColor(colour);
}
void KrPdfExportSetAlpha(uint8_t first, uint8_t second) {
  if (PdfExportTarget* t = Target()) t->setAlpha(first, second);
}
void KrPdfExportMoveTo(float x, float y) {
  if (PdfExportTarget* t = Target()) t->moveTo(x, y);
}
void KrPdfExportLineTo(float x, float y) {
  if (PdfExportTarget* t = Target()) t->lineTo(x, y);
}
void KrPdfExportLine(float x1, float y1, float x2, float y2) {
  if (PdfExportTarget* t = Target()) t->line(x1, y1, x2, y2);
}
void KrPdfExportRectangle(float left, float top, float right, float bottom, bool filled) {
  if (PdfExportTarget* t = Target()) t->rectangle(left, top, right, bottom, filled);
}
void KrPdfExportFilledRect(float left, float top, float right, float bottom) {
  if (PdfExportTarget* t = Target()) t->filledRect(left, top, right, bottom);
}
void KrPdfExportSolidRect(float left, float top, float right, float bottom, uint32_t colour) {
  if (PdfExportTarget* t = Target()) t->solidRect(left, top, right, bottom, colour);
}
void KrPdfExportEllipse(float left, float top, float right, float bottom, bool filled) {
  if (PdfExportTarget* t = Target()) t->ellipse(left, top, right, bottom, filled);
}
void KrPdfExportSetPen(int32_t style, int32_t width, uint32_t colour, int32_t cap, int32_t join,
                       int32_t flagA, int32_t flagB, int32_t flagC) {
  if (PdfExportTarget* t = Target())
    t->setPen(style, width, colour, cap, join, flagA, flagB, flagC);
}
void KrPdfExportSetLineWidth(int32_t width) {
  if (PdfExportTarget* t = Target()) t->setLineWidth(width);
}
void KrPdfExportSetLineColor(uint32_t colour) {
  if (PdfExportTarget* t = Target()) t->setLineColor(colour);
}
void KrPdfExportSetLineDash(int32_t dash) {
  if (PdfExportTarget* t = Target()) t->setLineDash(dash);
}
void KrPdfExportSetLineCap(int32_t cap) {
  if (PdfExportTarget* t = Target()) t->setLineCap(cap);
}
void KrPdfExportSetLineJoin(int32_t join) {
  if (PdfExportTarget* t = Target()) t->setLineJoin(join);
}
void KrPdfExportSetStrokeColor(uint32_t colour) {
  if (PdfExportTarget* t = Target()) t->setStrokeColor(colour);
}
// The image pointer is not tested here; a null one reaches the target as it is.
int32_t KrPdfExportDrawImage(const KrDib* image, const KrRect& rect, int32_t angle,
                             const KrPoint& centre) {
  PdfExportTarget* t = Target();
  return t != nullptr ? t->drawImage(image, rect, angle, centre) : 0;
}
int32_t KrPdfExportSetPageFrame(const KrRect& frame) {
  PdfExportTarget* t = Target();
  return t != nullptr ? t->setPageFrame(frame) : 0;
}
void KrPdfExportBeginClip(float left, float top, float right, float bottom) {
  if (PdfExportTarget* t = Target()) t->beginClip(left, top, right, bottom);
}
void KrPdfExportEndClip() {
  if (PdfExportTarget* t = Target()) t->endClip();
}
// The count is in UTF-16 units, so a surrogate pair counts as 2. Nothing here looks for a
// terminator.
int32_t KrPdfExportDrawTextRun(const uint16_t* text, int32_t count, float x, float y, int32_t width,
                               float scale) {
  PdfExportTarget* t = Target();
  return t != nullptr ? t->drawTextRun(text, count, x, y, width, scale) : 0;
}
int8_t KrPdfExportDrawText(const uint16_t* text, int32_t count, int32_t value,
                           const KrPdfExportPoint& from, const KrPdfExportPoint& to) {
  PdfExportTarget* t = Target();
  return t != nullptr ? t->drawText(text, count, value, from, to) : 0;
}
int32_t KrPdfExportSetFontName(const uint16_t* name, int32_t length) {
  PdfExportTarget* t = Target();
  return t != nullptr ? t->setFontName(name, length) : 0;
}
void KrPdfExportSetTextColor(uint32_t colour) {
  if (PdfExportTarget* t = Target()) t->setTextColor(colour);
}
void KrPdfExportSetTextColor2(uint32_t colour) {
  if (PdfExportTarget* t = Target()) t->setTextColor2(colour);
}
void KrPdfExportSetFontSize(int32_t size) {
  if (PdfExportTarget* t = Target()) t->setFontSize(size);
}
void KrPdfExportSetTextAngle(int32_t degrees) {
  if (PdfExportTarget* t = Target()) t->setTextAngle(degrees);
}
void KrPdfExportSetFontAttr(int32_t attribute) {
  if (PdfExportTarget* t = Target()) t->setFontAttr(attribute);
}
void KrPdfExportSetItalic(int32_t flag) {
  if (PdfExportTarget* t = Target()) t->setItalic(flag);
}
void KrPdfExportSetBold(int32_t flag) {
  if (PdfExportTarget* t = Target()) t->setBold(flag);
}
void KrPdfExportSetFontState(const KrPdfFontState& state) {
  if (PdfExportTarget* t = Target()) t->setFontState(state);
}
