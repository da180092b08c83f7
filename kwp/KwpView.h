// KwpView: the view and editing state embedded in the document. The view
// code fills this in; here are the calls the document model makes on it,
// with the state those calls keep.
#pragma once

#include <cstdint>

#include "common/KrRect.h"

class KwpDoc;
class KwpPage;
class KwpPageArray;

class KwpView {
 public:
  KwpView() = default;
  ~KwpView() = default;
  KwpView(const KwpView&) = delete;
  KwpView& operator=(const KwpView&) = delete;

  void attach(KwpDoc* doc) { m_pDoc = doc; }
  KwpDoc* doc() const { return m_pDoc; }
  void setViewOption(int32_t option) { m_nViewOption = option; }
  void setDefaultPageSize(int32_t width, int32_t height) {
    m_nDefaultPageW = width;
    m_nDefaultPageH = height;
  }
  void setHasContent(bool on) { m_bHasContent = on ? 1 : 0; }
  void setPageExtent(int32_t width, int32_t height) {
    m_nPageExtentW = width;
    m_nPageExtentH = height;
  }
  void growPageTable(KwpPageArray* pages) {}
  void updateDocExtent() {}
  // Page rectangle to screen pixels, in place; unchanged until the view lands.
  void docToScreenRect(const KwpPage* page, KrRect* rect) const {}
  // The explicit surface size; false when the view has none.
  bool surfaceSize(int32_t* width, int32_t* height) const { return false; }
  int32_t mode() const { return 0; }
  void getScale(int32_t* a, int32_t* b) const {
    if (a != nullptr) *a = 1;
    if (b != nullptr) *b = 1;
  }
  void resetEditingState() {}
  void setResolution(int32_t x, int32_t y) {
    m_nResolutionX = x;
    m_nResolutionY = y;
  }
  int32_t resolutionX() const { return m_nResolutionX; }

  int32_t defaultPageWidth() const { return m_nDefaultPageW; }
  int32_t defaultPageHeight() const { return m_nDefaultPageH; }
  int32_t pageExtentWidth() const { return m_nPageExtentW; }
  int32_t pageExtentHeight() const { return m_nPageExtentH; }
  bool hasContent() const { return m_bHasContent != 0; }
  int32_t viewOption() const { return m_nViewOption; }

 private:
  KwpDoc* m_pDoc = nullptr;  // borrowed
  int32_t m_nViewOption = 0;
  int32_t m_nDefaultPageW = 0;
  int32_t m_nDefaultPageH = 0;
  int32_t m_nPageExtentW = 0;
  int32_t m_nPageExtentH = 0;
  uint8_t m_bHasContent = 0;
  int32_t m_nResolutionX = 0;
  int32_t m_nResolutionY = 0;
};
