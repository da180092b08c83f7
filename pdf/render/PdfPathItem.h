// A stroke or fill recorded by the Skia output device, in device pixels of
// the page (300 dpi page units when the device records a page), drawn later
// at any zoom.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/render/PdfDisplayItem.h"
#include "pdf/render/SkiaDeviceState.h"

struct PdfRenderContext;
class PdfGradient;

enum : uint32_t {
  kPathItemFill = 1,
  kPathItemStroke = 2,
  kPathItemFillNonMarking = 4,
  kPathItemStrokeNonMarking = 8,
};

class PdfPathItem : public PdfDisplayItem {
 public:
  // Takes over the holder.
  explicit PdfPathItem(SkiaPathHolder* holder) : m_holder(holder) {}
  ~PdfPathItem() override;

  int32_t kind() const override { return 3; }
  int64_t byteSize() const override;
  void draw(const PdfRenderContext& ctx) const override;
  void releasePath() override;
  // The recorded path (lent), or null once released.
  const SkiaPathHolder* pathHolder() const { return m_holder; }
  // Shares the clip record's paths (a copy of the record's list).
  bool setClip(const SkiaClipRecord* record) { return setClipRecord(record); }
  // Takes over a heap array of `count` device lengths, with its phase.
  void setDash(float* dash, int32_t count, float phase) {
    m_dash = dash, m_dashCount = count, m_dashPhase = phase;
  }
  // Takes over a shaded fill: the fill then draws through its shader.
  void setGradient(PdfGradient* gradient);
  const PdfGradient* gradient() const { return m_gradient; }

  float lineWidth = 0;
  uint32_t flags = 0;
  int32_t lineJoin = 0;
  float miterLimit = 10;

 private:
  SkiaPathHolder* m_holder;  // owned
  float* m_dash = nullptr;   // owned (PdfMem)
  int32_t m_dashCount = 0;
  float m_dashPhase = 0;
  PdfGradient* m_gradient = nullptr;  // owned
};
