/*
 * Supplies text effects with glyph shapes from the font engine, as polygons in 1/64 pixel. Opening
 * a run creates a font context and an outline record, and measures the ascent and line height that
 * later calls build on. Advances and outlines then work one UTF-16 unit at a time, and curves are
 * flattened as they are read. The installer at the end registers the measurer's factory and the
 * display-order function.
 */
#include "font/KrFontTextMeasurer.h"

#include <algorithm>
#include <new>

#include "common/context/KrHeap.h"
#include "font/FontEngine.h"
#include "font/FontEngineFlat.h"
#include "font/KrBidi.h"
#include "font/KrFontContext.h"
#include "graphics/texteffect/TextMeasurer.h"

namespace {

// Glyphs are taken at one size and the outline is fitted to the box
// afterwards: 64 pixels keep curves smooth at any box size.
constexpr int32_t kGlyphTwips = 960;
// Steps per curve piece when curves are flattened.
constexpr int32_t kCurveSteps = 8;

class FontTextMeasurer : public TextMeasurer {
 public:
  ~FontTextMeasurer() override { endGlyphs(); }

 protected:
  // Closes the previous run first, so runs can follow one another without an endGlyphs between
  // them. On failure nothing stays allocated, and glyph calls answer 0 or false.
  bool beginGlyphs(const ShapeTextRunRecord& run) override {
    endGlyphs();
    m_pHandle = FontEngine::Get();
    if (m_pHandle == nullptr) return false;
    m_pFont = new (std::nothrow) KrFontContext();
    // The record lives on the engine heap, so it is built in place here and needs an explicit
    // destructor call and KrFree in endGlyphs, not delete.
    void* block = KrMalloc(static_cast<int32_t>(sizeof(FontGlyphOutline)));
    m_pRecord = block != nullptr ? new (block) FontGlyphOutline() : nullptr;
    if (m_pFont == nullptr || m_pRecord == nullptr) {
      endGlyphs();
      return false;
    }
    m_pFont->setDeviceScale(1, 10000, 96, 96);
    m_pFont->setFontBasic(kGlyphTwips, run.bold, run.italic, 0, 0, 0, 1000);
    m_pFont->setSize(kGlyphTwips, 1000);
    m_pFont->realize();
    m_nAscent = m_pFont->ascent();
    m_nLine = m_pFont->cellHeight();
    return true;
  }

  // For example, an advance of 480 twips is 32 pixels and gives 480 * 64 / 15 = 2048. A negative
  // advance counts as 0.
  int32_t glyphAdvance(uint16_t unit) override {
    if (m_pFont == nullptr) return 0;
    // The engine is shared, so another context may have pushed its attributes since the last call;
    // without this the width could be that of another font.
    m_pFont->realize();
    // Advances come in twips (15 a pixel at the 96 dpi of the context).
    return static_cast<int32_t>(int64_t(std::max(0, m_pFont->charAdvance(unit))) * 64 / 15);
  }

  // At least one pixel (64), even with no run open.
  int32_t lineHeight() override { return std::max(1, m_nLine) * 64; }

  bool glyphOutline(uint16_t unit, int32_t x, int32_t y, KrHeapVector<TextOutlinePoint>* points,
                    KrHeapVector<uint32_t>* counts) override {
    if (m_pFont == nullptr || m_pRecord == nullptr) return false;
    m_pFont->realize();
    FontGlyphOutline& g = *m_pRecord;
    // Cleared so that a call that fills nothing reads as no outline, not as the previous glyph.
    g.pointCount = g.contourCount = 0;
    FontEngineGlyphOutline(m_pHandle, &g, static_cast<uint8_t>(unit & 0xFF),
                           static_cast<uint8_t>(unit >> 8));
    if (g.pointCount <= 0 || g.contourCount <= 0) return false;
    // y is the top of the line and font heights grow upwards. With y = 0 and an ascent of 50, the
    // baseline is 3200, and a point 640 above it lands at 2560.
    int32_t base = y + m_nAscent * 64;
    auto at = [&](int32_t k) {
      return TextOutlinePoint{x + g.points[k][0], base - g.points[k][1]};
    };
    int32_t first = 0;
    for (int32_t c = 0; c < g.contourCount; ++c) {
      // Contour ends are inclusive indexes, held here within the points the record reports.
      int32_t last = std::min<int32_t>(g.contourEnds[c], g.pointCount - 1);
      if (last < first) break;
      // The list may already hold other contours, so this one's count is the growth.
      size_t before = points->size();
      flattenContour(at, first, last, g.tags, points);
      if (points->size() > before)
        counts->push_back(static_cast<uint32_t>(points->size() - before));
      first = last + 1;
    }
    return true;
  }

  // Also cleans up a half-opened run and may be repeated, as the owned pointers are cleared once
  // freed.
  void endGlyphs() override {
    delete m_pFont;
    m_pFont = nullptr;
    if (m_pRecord != nullptr) {
      m_pRecord->~FontGlyphOutline();
      KrFree(m_pRecord);
      m_pRecord = nullptr;
    }
    m_pHandle = nullptr;
  }

 private:
  // One contour of on-curve points, conic and cubic control points (the
  // font engine's tags: bit 0 on the curve, bit 1 a cubic control point)
  // as a polygon.
  template <class At>
  static void flattenContour(At at, int32_t first, int32_t last, const uint8_t* tags,
                             KrHeapVector<TextOutlinePoint>* out) {
    int32_t n = last - first + 1;
    auto on = [&](int32_t k) { return (tags[first + k] & 1) != 0; };
    auto cubic = [&](int32_t k) { return (tags[first + k] & 2) != 0; };
    // Wraps round the contour, so a curve near the end can take its last points from the start.
    auto pt = [&](int32_t k) { return at(first + ((k % n) + n) % n); };
    auto mid = [](TextOutlinePoint a, TextOutlinePoint b) {
      return TextOutlinePoint{int32_t((int64_t(a.x) + b.x) / 2), int32_t((int64_t(a.y) + b.y) / 2)};
    };
    // Start on an on-curve point (or the midpoint of two conic controls).
    int32_t start = 0;
    while (start < n && !on(start)) ++start;
    TextOutlinePoint current;
    if (start == n) {
      current = mid(pt(0), pt(1));
      start = 0;
    } else {
      current = pt(start);
    }
    out->push_back(current);
    int32_t k = 1;
    // k counts from the start point and includes n, which brings the outline back to where it
    // began.
    while (k <= n) {
      int32_t i = start + k;
      TextOutlinePoint p = pt(i);
      if (on(i % n)) {
        out->push_back(p);
        current = p;
        ++k;
      } else if (cubic(i % n)) {
        // A cubic piece uses two controls and an end point, hence the step of 3.
        TextOutlinePoint c1 = p, c2 = pt(i + 1), e = pt(i + 2);
        for (int32_t s = 1; s <= kCurveSteps; ++s) {
          double t = double(s) / kCurveSteps, u = 1 - t;
          double bx =
              u * u * u * current.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * e.x;
          double by =
              u * u * u * current.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * e.y;
          out->push_back(TextOutlinePoint{int32_t(bx), int32_t(by)});
        }
        current = e;
        k += 3;
      } else {
        TextOutlinePoint c = p;
        // Two conic controls in a row imply an on-curve point halfway: controls at x = 0 and 64
        // end this piece at 32. That point is not in the record, so k moves by 1 and the second
        // control starts the next piece.
        TextOutlinePoint e = on((i + 1) % n) ? pt(i + 1) : mid(p, pt(i + 1));
        for (int32_t s = 1; s <= kCurveSteps; ++s) {
          double t = double(s) / kCurveSteps, u = 1 - t;
          double bx = u * u * current.x + 2 * u * t * c.x + t * t * e.x;
          double by = u * u * current.y + 2 * u * t * c.y + t * t * e.y;
          out->push_back(TextOutlinePoint{int32_t(bx), int32_t(by)});
        }
        current = e;
        k += on((i + 1) % n) ? 2 : 1;
      }
    }
  }

  FontEngineHandle* m_pHandle = nullptr;  // borrowed
  KrFontContext* m_pFont = nullptr;       // owned
  FontGlyphOutline* m_pRecord = nullptr;  // owned, engine heap
  int32_t m_nAscent = 0;
  int32_t m_nLine = 0;
};

TextMeasurer* makeFontMeasurer() { return new (std::nothrow) FontTextMeasurer(); }

// Right-to-left runs of a text effect in display order, in a left-to-right
// paragraph.
int32_t reorderEffectText(const uint16_t* in, int32_t count, uint16_t* out, int32_t capacity) {
  return ReorderArray(in, count, out, capacity, 0, 0);
}

}  // namespace

void KrFontInstallTextMeasurer() {
  KrInstallTextMeasurerFactory(&makeFontMeasurer);
  KrInstallDrawTargetReorder(&reorderEffectText);
}
