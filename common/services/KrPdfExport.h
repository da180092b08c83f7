// The forwarders to the engine context's PDF export target. The slot is
// empty except between the begin of an export and its end: a begin makes the
// target (through the installed factory) when the slot is empty and reuses
// it otherwise; the end finishes and writes the document, destroys the
// target and empties the slot. Every other forwarder does nothing (and
// answers 0) while the slot is empty, so drawing outside an export is
// silently ignored.
#pragma once

#include <cstdint>

#include "common/records/PdfExportTarget.h"

// 0 when no target could be made or the target refused the document.
int32_t KrPdfExportBeginDocument(const char* name, const void* arguments, int32_t value);
// The target's end result; 0 without a target. The target is gone afterwards.
int32_t KrPdfExportEndDocument(intptr_t output);
// Destroys a target still present without ending its document (teardown).
void KrPdfExportReleaseTarget();
// The target in the slot (borrowed), or null.
PdfExportTarget* KrPdfExportCurrentTarget();

int32_t KrPdfExportStartPage(int32_t width, int32_t height);
void KrPdfExportFinishPage();
void KrPdfExportFlush();
void KrPdfExportBeginObject();
void KrPdfExportEndObject();
void KrPdfExportSetStroke(int32_t width, uint32_t colour, int32_t style);
void KrPdfExportSetFillColor(uint32_t colour);
void KrPdfExportSetAlpha(uint8_t first, uint8_t second);
void KrPdfExportMoveTo(float x, float y);
void KrPdfExportLineTo(float x, float y);
void KrPdfExportLine(float x1, float y1, float x2, float y2);
void KrPdfExportRectangle(float left, float top, float right, float bottom, bool filled);
void KrPdfExportFilledRect(float left, float top, float right, float bottom);
void KrPdfExportSolidRect(float left, float top, float right, float bottom, uint32_t colour);
void KrPdfExportEllipse(float left, float top, float right, float bottom, bool filled);
void KrPdfExportSetPen(int32_t style, int32_t width, uint32_t colour, int32_t cap, int32_t join,
                       int32_t flagA, int32_t flagB, int32_t flagC);
void KrPdfExportSetLineWidth(int32_t width);
void KrPdfExportSetLineColor(uint32_t colour);
void KrPdfExportSetLineDash(int32_t dash);
void KrPdfExportSetLineCap(int32_t cap);
void KrPdfExportSetLineJoin(int32_t join);
void KrPdfExportSetStrokeColor(uint32_t colour);
int32_t KrPdfExportDrawImage(const KrDib* image, const KrRect& rect, int32_t angle,
                             const KrPoint& centre);
int32_t KrPdfExportSetPageFrame(const KrRect& frame);
void KrPdfExportBeginClip(float left, float top, float right, float bottom);
void KrPdfExportEndClip();
int32_t KrPdfExportDrawTextRun(const uint16_t* text, int32_t count, float x, float y, int32_t width,
                               float scale);
int8_t KrPdfExportDrawText(const uint16_t* text, int32_t count, int32_t value,
                           const KrPdfExportPoint& from, const KrPdfExportPoint& to);
int32_t KrPdfExportSetFontName(const uint16_t* name, int32_t length);
void KrPdfExportSetTextColor(uint32_t colour);
void KrPdfExportSetTextColor2(uint32_t colour);
void KrPdfExportSetFontSize(int32_t size);
void KrPdfExportSetTextAngle(int32_t degrees);
void KrPdfExportSetFontAttr(int32_t attribute);
void KrPdfExportSetItalic(int32_t flag);
void KrPdfExportSetBold(int32_t flag);
void KrPdfExportSetFontState(const KrPdfFontState& state);
