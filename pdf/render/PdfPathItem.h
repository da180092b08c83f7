// A stroke or fill recorded by the Skia output device, in device pixels of
// the page (300 dpi page units when the device records a page), drawn later
// at any zoom.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/render/SkiaDeviceState.h"

struct PdfRenderContext;

enum : uint32_t {
  kPathItemFill = 1,
  kPathItemStroke = 2,
  kPathItemFillNonMarking = 4,
  kPathItemStrokeNonMarking = 8,
};

class PdfPathItem : public PdfHeapObject {
 public:
  // Takes over the holder.
  explicit PdfPathItem(SkiaPathHolder* holder) : m_holder(holder) {}
  ~PdfPathItem();
  PdfPathItem(const PdfPathItem&) = delete;
  PdfPathItem& operator=(const PdfPathItem&) = delete;

  int32_t kind() const { return 3; }
  int64_t byteSize() const;
  void draw(const PdfRenderContext& ctx) const;
  // Shares the clip record's paths (a copy of the record's list).
  bool setClip(const SkiaClipRecord* record);
  // Takes over a heap array of `count` device lengths.
  void setDash(float* dash, int32_t count, float phase) {
    m_dash = dash, m_dashCount = count, m_dashPhase = phase;
  }

  int32_t bounds[4] = {0, 0, 0, 0};  // x, y, w, h
  int32_t clip[4] = {0, 0, 0, 0};    // all zero: no clip rectangle
  uint32_t color = 0;                // red in bits 0-7, green 8-15, blue 16-23
  float lineWidth = 0;
  uint32_t flags = 0;
  int32_t lineCap = 0;
  int32_t lineJoin = 0;
  float miterLimit = 10;
  float opacity = 1;

 private:
  SkiaPathHolder* m_holder;          // owned
  SkiaClipRecord* m_clip = nullptr;  // owned list of shared paths
  float* m_dash = nullptr;           // owned (PdfMem)
  int32_t m_dashCount = 0;
  float m_dashPhase = 0;
};
