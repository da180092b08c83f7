// The document's viewport at another zoom for the length of a scope: pictures
// painted inside it take that zoom, and the viewport's own comes back after.
#pragma once

#include <cstdint>

#include "kwp/model/document/KwpDoc.h"

class KwpViewportZoomScope {
 public:
  // A zoom of 0 or less leaves the viewport as it is.
  KwpViewportZoomScope(KwpDoc* doc, int32_t zoom) : m_pDoc(doc), m_nSaved(doc->m_viewport.zoom) {
    if (zoom > 0) doc->m_viewport.zoom = zoom;
  }
  ~KwpViewportZoomScope() { m_pDoc->m_viewport.zoom = m_nSaved; }
  KwpViewportZoomScope(const KwpViewportZoomScope&) = delete;
  KwpViewportZoomScope& operator=(const KwpViewportZoomScope&) = delete;

 private:
  KwpDoc* m_pDoc;
  int32_t m_nSaved;
};
