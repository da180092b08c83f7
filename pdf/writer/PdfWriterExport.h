// The PDF writer behind the engine's export target: the export devices
// reach the target of the engine context through the forwarders of
// common/services/KrPdfExport.h; the target they make is the writer's (an adapter
// over PdfWriterTarget), once the factory is installed.
#pragma once

#include <cstdint>

#include "common/records/PdfExportTarget.h"
#include "pdf/base/PdfMem.h"
#include "pdf/writer/PdfWriterTarget.h"

// The export target of the forwarders over the writer's target. Page
// pixels of the devices are the writer target's device units; the
// document's first page size arrives in them too and is converted as the
// page rectangles are.
class PdfWriterExportTarget final : public PdfExportTarget, public PdfHeapObject {
 public:
  using PdfHeapObject::operator new;
  using PdfHeapObject::operator delete;

  PdfWriterExportTarget() = default;
  ~PdfWriterExportTarget() override = default;

  // `arguments`: the raster device's KrPdfExportDocumentInfo (first page
  // size in pixels, page count), or null (a letter page; `value` the page
  // count).
  int32_t beginDocument(const char* name, const void* arguments, int32_t value) override;
  // `output` non-zero writes the file.
  int32_t endDocument(intptr_t output) override;
  int32_t startPage(int32_t width, int32_t height) override;
  void finishPage() override;
  void flush() override;

  void beginObject() override;
  void endObject() override;
  void setStroke(int32_t width, uint32_t colour, int32_t style) override;
  void setFillColor(uint32_t colour) override;
  void setAlpha(uint8_t first, uint8_t second) override;
  void moveTo(float x, float y) override;
  void lineTo(float x, float y) override;
  void line(float x1, float y1, float x2, float y2) override;
  void rectangle(float left, float top, float right, float bottom, bool filled) override;
  void filledRect(float left, float top, float right, float bottom) override;
  void solidRect(float left, float top, float right, float bottom, uint32_t colour) override;
  void ellipse(float left, float top, float right, float bottom, bool filled) override;

  void setPen(int32_t style, int32_t width, uint32_t colour, int32_t cap, int32_t join,
              int32_t flagA, int32_t flagB, int32_t flagC) override;
  void setLineWidth(int32_t width) override;
  void setLineColor(uint32_t colour) override;
  void setLineDash(int32_t dash) override;
  void setStrokeColor(uint32_t colour) override;

  int32_t drawImage(const KrDib* image, const KrRect& rect, int32_t angle,
                    const KrPoint& centre) override;
  int32_t setPageFrame(const KrRect& frame) override;
  void beginClip(float left, float top, float right, float bottom) override;
  void endClip() override;

  int32_t drawTextRun(const uint16_t* text, int32_t count, float x, float y, int32_t width,
                      float scale) override;
  int8_t drawText(const uint16_t* text, int32_t count, int32_t value, const KrPdfExportPoint& from,
                  const KrPdfExportPoint& to) override;
  int32_t setFontName(const uint16_t* name, int32_t length) override;
  void setTextColor(uint32_t colour) override;
  void setTextColor2(uint32_t colour) override;
  void setFontSize(int32_t size) override;
  void setTextAngle(int32_t degrees) override;
  void setItalic(int32_t flag) override;
  void setBold(int32_t flag) override;
  void setFontState(const KrPdfFontState& state) override;

  PdfWriterTarget& target() { return m_target; }

 private:
  PdfWriterTarget m_target;
};

// Installs the writer's export target as the forwarders' factory (the
// PDF side's start-up; again does no harm).
void PdfInstallWriterExportTarget();
