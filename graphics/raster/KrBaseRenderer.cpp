/*
 * Cuts runs of pixels to a clip box, scales their covers by an optional mask and passes what
 * remains to the attached writer. Nothing draws until attach has succeeded, since the blend
 * methods return at once without a writer. Box and mask are shared state: where a mask is used,
 * the box is applied first, so that the mask lookup stays inside the surface.
 */
#include "graphics/raster/KrBaseRenderer.h"

#include <algorithm>

namespace {

// Adding 255 before the shift keeps both ends exact: a mask of 255 leaves a cover as it is (128 *
// 255 + 255 = 32895, which shifts down to 128) and a mask of 0 gives 0.
inline uint8_t MaskCover(uint32_t cover, uint32_t mask) {
  return static_cast<uint8_t>((cover * mask + 255) >> 8);
}

constexpr int kStackCovers = 256;

}  // namespace

bool KrBaseRenderer::acceptsSurface(const KrImageView& view) {
  return view.pixels && view.bitsPerPixel == 16 && view.width >= 1 &&
         view.width <= kMaxTargetWidth && view.height >= 1;
}

bool KrBaseRenderer::attach(KrPixelWriter565* writer) {
  // Detaching first also drops the mask, which was sized for the old surface, and leaves the
  // renderer detached if the new writer is refused.
  detach();
  if (!writer || !writer->surface() || !acceptsSurface(*writer->surface())) return false;
  m_pWriter = writer;
  // Must follow the assignment: width() and height() read m_pWriter.
  resetClipping();
  return true;
}

void KrBaseRenderer::detach() {
  m_pWriter = nullptr;
  m_pMask = nullptr;
  m_nMaskWidth = 0;
  m_nX1 = m_nY1 = 0;
  m_nX2 = m_nY2 = -1;
}

void KrBaseRenderer::setClipBox(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  m_nX1 = std::max(x1, 0);
  m_nY1 = std::max(y1, 0);
  m_nX2 = std::min(x2, width() - 1);
  m_nY2 = std::min(y2, height() - 1);
  // A box of 10..20 on a surface 8 pixels wide becomes 10..7 here. Any empty result is stored as
  // 0..-1, which the range tests of the blend methods reject for every coordinate.
  if (m_nX1 > m_nX2 || m_nY1 > m_nY2) {
    m_nX1 = m_nY1 = 0;
    m_nX2 = m_nY2 = -1;
  }
}

bool KrBaseRenderer::setMask(const uint8_t* mask, int32_t width, int32_t height) {
  if (!mask) {
    m_pMask = nullptr;
    m_nMaskWidth = 0;
    return true;
  }
  // A refused mask leaves the earlier one in force. The equal width also lets maskAt use it as the
  // row pitch.
  if (width != this->width() || height != this->height()) return false;
  m_pMask = mask;
  m_nMaskWidth = width;
  return true;
}

void KrBaseRenderer::blendHLine(int x1, int y, int x2, const color_type& c, uint8_t cover,
                                uint8_t* maskBuffer) {
  if (!m_pWriter) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y > m_nY2 || y < m_nY1 || x1 > m_nX2 || x2 < m_nX1) return;
  x1 = std::max(x1, m_nX1);
  x2 = std::min(x2, m_nX2);
  const int len = x2 - x1 + 1;
  if (!m_pMask) {
    m_pWriter->blendHLine(x1, y, static_cast<unsigned>(len), c, cover);
    return;
  }
  // The buffer is filled from index 0 for the clipped start, so it needs room for the clipped
  // length only.
  if (maskBuffer) {
    for (int i = 0; i < len; ++i) maskBuffer[i] = MaskCover(cover, maskAt(x1 + i, y));
    m_pWriter->blendSolidHSpan(x1, y, static_cast<unsigned>(len), c, maskBuffer);
    return;
  }
  // No buffer (its allocation failed): the mask still applies, in chunks.
  uint8_t local[kStackCovers];
  for (int done = 0; done < len;) {
    const int n = std::min(len - done, kStackCovers);
    for (int i = 0; i < n; ++i) local[i] = MaskCover(cover, maskAt(x1 + done + i, y));
    m_pWriter->blendSolidHSpan(x1 + done, y, static_cast<unsigned>(n), c, local);
    done += n;
  }
}

void KrBaseRenderer::blendSolidHSpan(int x, int y, int len, const color_type& c, uint8_t* covers) {
  if (!m_pWriter || len <= 0 || y > m_nY2 || y < m_nY1) return;
  if (x < m_nX1) {
    len -= m_nX1 - x;
    if (len <= 0) return;
    covers += m_nX1 - x;
    x = m_nX1;
  }
  // x + len is one past the run's end, so a run ending exactly on m_nX2 enters too and keeps its
  // length: x 90, len 10 and m_nX2 99 give 99 - 90 + 1 = 10.
  if (x + len > m_nX2) {
    len = m_nX2 - x + 1;
    if (len <= 0) return;
  }
  if (m_pMask) {
    for (int i = 0; i < len; ++i) covers[i] = MaskCover(covers[i], maskAt(x + i, y));
  }
  m_pWriter->blendSolidHSpan(x, y, static_cast<unsigned>(len), c, covers);
}

void KrBaseRenderer::blendColorHSpan(int x, int y, int len, const color_type* colors,
                                     uint8_t* covers, uint8_t cover, bool coversValid) {
  if (!m_pWriter || len <= 0 || y > m_nY2 || y < m_nY1) return;
  if (x < m_nX1) {
    const int d = m_nX1 - x;
    len -= d;
    if (len <= 0) return;
    // Covers that are not valid are only scratch space, filled from index 0 below, so that pointer
    // stays put while the colours advance.
    if (covers && coversValid) covers += d;
    colors += d;
    x = m_nX1;
  }
  if (x + len > m_nX2) {
    len = m_nX2 - x + 1;
    if (len <= 0) return;
  }
  if (m_pMask) {
    if (covers) {
      for (int i = 0; i < len; ++i) {
        covers[i] = MaskCover(coversValid ? covers[i] : cover, maskAt(x + i, y));
      }
      m_pWriter->blendColorHSpan(x, y, static_cast<unsigned>(len), colors, covers, cover);
      return;
    }
    uint8_t local[kStackCovers];
    for (int done = 0; done < len;) {
      const int n = std::min(len - done, kStackCovers);
      for (int i = 0; i < n; ++i) local[i] = MaskCover(cover, maskAt(x + done + i, y));
      m_pWriter->blendColorHSpan(x + done, y, static_cast<unsigned>(n), colors + done, local,
                                 cover);
      done += n;
    }
    return;
  }
  // Without a mask nothing has been written into the scratch covers, so they are withheld and the
  // single cover applies.
  m_pWriter->blendColorHSpan(x, y, static_cast<unsigned>(len), colors,
                             coversValid ? covers : nullptr, cover);
}

void KrBaseRenderer::blendColorVSpan(int x, int y, int len, const color_type* colors,
                                     const uint8_t* covers, uint8_t cover) {
  if (!m_pWriter || len <= 0 || x > m_nX2 || x < m_nX1) return;
  if (y < m_nY1) {
    const int d = m_nY1 - y;
    len -= d;
    if (len <= 0) return;
    if (covers) covers += d;
    colors += d;
    y = m_nY1;
  }
  if (y + len > m_nY2) {
    len = m_nY2 - y + 1;
    if (len <= 0) return;
  }
  m_pWriter->blendColorVSpan(x, y, static_cast<unsigned>(len), colors, covers, cover);
}
