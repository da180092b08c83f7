// The recorded drawing of one page: the output device's items in page units
// (300-dpi pixels of the page), kept after the page ran and drawn at any zoom
// and origin. The list owns its items.
#pragma once

#include <agg_array.h>

#include <cstdint>

#include "pdf/base/PdfMem.h"
#include "pdf/render/PdfDisplayItem.h"

struct PdfRenderContext;

class PdfDisplayList : public PdfHeapObject {
 public:
  PdfDisplayList(int32_t width, int32_t height) : m_width(width), m_height(height) {}
  ~PdfDisplayList();
  PdfDisplayList(const PdfDisplayList&) = delete;
  PdfDisplayList& operator=(const PdfDisplayList&) = delete;

  // Takes over `item` (deleted when it cannot be kept).
  void append(PdfDisplayItem* item);
  int32_t count() const { return static_cast<int32_t>(m_items.size()); }
  const PdfDisplayItem* item(int32_t i) const { return m_items[unsigned(i)]; }
  PdfDisplayItem* item(int32_t i) { return m_items[unsigned(i)]; }
  // Memory charged for the list: its items and the list itself.
  int64_t byteSize() const;
  int32_t width() const { return m_width; }
  int32_t height() const { return m_height; }
  // Draws every item, in recording order.
  void draw(const PdfRenderContext& ctx) const;

 private:
  PdfItemList m_items;        // owned
  int32_t m_width, m_height;  // page size in page units
};
