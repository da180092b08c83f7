// KwpDualView: the slide show drawn a second time for a second display. The
// host gives the display's size when it starts the show; the shown slide is
// drawn into a bitmap of that size at the zoom that fits it, centred on
// black, after every step of the show, and pen strokes drawn on the first
// display during the show are mirrored into it.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrPoint.h"
#include "common/geometry/KrRect.h"

class KrDib;
class KwpDoc;

class KwpDualView {
 public:
  // The largest side of the second display the engine draws.
  static constexpr int32_t kMaxSide = 4096;

  KwpDualView() = default;
  ~KwpDualView();
  KwpDualView(const KwpDualView&) = delete;
  KwpDualView& operator=(const KwpDualView&) = delete;

  bool on() const { return m_pBitmap != nullptr; }
  // Starts for a display of width x height and draws the show's slide;
  // false (and off) for sizes outside 1..kMaxSide, without a running show
  // or when the bitmap cannot be made.
  bool begin(KwpDoc* doc, int32_t width, int32_t height);
  // Drops the bitmaps.
  void end();
  // Draws the show's current slide (in its current build state) into the
  // bitmap again: 1 done, 0 when off or the slide is missing.
  int32_t renderPage(KwpDoc* doc);
  // A point of the first display (screen pixels, with the first display's
  // scroll in pixels) in the bitmap's pixels: scaled by the second
  // display's scale over the view's, truncated toward zero.
  KrPoint mapPoint(const KwpDoc* doc, const KrPoint& screen, const KrPoint& scroll) const;
  // Mirrors the stroke drawn so far (screen points) in the document's pen:
  // a new stroke (one point) backs the bitmap up first, a longer one is
  // drawn whole again over the backup; with dot a filled dot at the point.
  // 1 drawn, 0 when off or without points.
  int32_t mirrorStroke(KwpDoc* doc, const int32_t* xs, const int32_t* ys, int32_t count, bool dot,
                       const KrPoint& scroll);

  // Borrowed: the image the host shows on the second display.
  KrDib* bitmap() const { return m_pBitmap; }
  int32_t width() const { return m_nWidth; }
  int32_t height() const { return m_nHeight; }
  // The slide's zoom on the second display (1/100 percent).
  int32_t zoom() const { return m_nZoom; }
  // Minus the slide's place in the bitmap.
  KrPoint origin() const { return m_origin; }

 private:
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  int32_t m_nZoom = 0;
  KrPoint m_origin;
  // Where the slide lies in the bitmap: strokes are clipped to it.
  KrRect m_slide;
  KrDib* m_pBitmap = nullptr;  // owned
  KrDib* m_pBackup = nullptr;  // owned, made with the first stroke
  std::vector<KrPoint> m_stroke;
};
