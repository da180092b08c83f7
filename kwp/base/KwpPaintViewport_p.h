// The viewport that maps page coordinates to device pixels while a page is
// painted. The page painter installs its viewport for the duration of a
// paint; frames painted outside a page paint use the document's viewport.
#pragma once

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
