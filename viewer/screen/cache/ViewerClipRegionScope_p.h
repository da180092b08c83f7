// ViewerClipRegionScope: selects a clip region into a painter for one
// drawing step and selects the previous one back on every exit, also when
// a time-slice break unwinds through the drawing.
#pragma once

#include "graphics/painter/KrPainter.h"

class KrRegion;

class ViewerClipRegionScope {
 public:
  // Nothing happens for a null painter or region.
  ViewerClipRegionScope(KrPainter* painter, KrRegion* region)
      : m_pPainter(region != nullptr ? painter : nullptr) {
    if (m_pPainter != nullptr) m_pPrevious = m_pPainter->setClipRegion(region);
  }
  ~ViewerClipRegionScope() {
    if (m_pPainter != nullptr) m_pPainter->setClipRegion(m_pPrevious);
  }
  ViewerClipRegionScope(const ViewerClipRegionScope&) = delete;
  ViewerClipRegionScope& operator=(const ViewerClipRegionScope&) = delete;

 private:
  KrPainter* m_pPainter;            // borrowed
  KrRegion* m_pPrevious = nullptr;  // borrowed
};
