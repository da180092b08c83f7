// The viewport that maps page coordinates to device pixels while a page is
// painted. The page painter installs its viewport for the duration of a
// paint; frames painted outside a page paint use the document's viewport.
#pragma once

#include "common/geometry/KrRect.h"

class KrPainter;
class KrViewport;

// The installed viewport, else the current document's, else null.
const KrViewport* KwpPaintViewport();

class KwpPaintViewportScope {
 public:
  explicit KwpPaintViewportScope(const KrViewport* viewport);
  ~KwpPaintViewportScope();
  KwpPaintViewportScope(const KwpPaintViewportScope&) = delete;
  KwpPaintViewportScope& operator=(const KwpPaintViewportScope&) = delete;

 private:
  const KrViewport* m_pPrevious;
};

// Clips what is painted to a page rectangle (mapped through the paint
// viewport, inside the clip already set) for the duration of a scope; the
// clip before it is given back at its end. hidden(): nothing of the
// rectangle is left to paint (no clip was set).
class KwpPaintClipScope {
 public:
  KwpPaintClipScope(KrPainter* painter, const KrRect& pageRect);
  ~KwpPaintClipScope();
  KwpPaintClipScope(const KwpPaintClipScope&) = delete;
  KwpPaintClipScope& operator=(const KwpPaintClipScope&) = delete;
  bool hidden() const { return m_bHidden; }

 private:
  KrPainter* m_pPainter;
  KrRect m_saved;
  bool m_bSet = false;
  bool m_bHidden = false;
};
