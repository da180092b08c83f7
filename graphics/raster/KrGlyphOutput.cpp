/*
 * Glyph bitmaps and text-cell backgrounds are cut down to a box in target coordinates and written
 * straight to the RGB565 rows. Each public entry point asks the clip rectangles for their output
 * list and runs its clipped worker once per rectangle, or once without a clip when the list is
 * empty. The glyph worker turns a source pixel into a coverage, scales it by the context's
 * constant alpha, then stores, XORs or blends the colour and updates the alpha plane if there is
 * one. The cell worker fills its rows with one packed colour and leaves the alpha plane alone.
 */
#include "graphics/raster/KrGlyphOutput.h"

#include <algorithm>

#include "graphics/raster/KrRasterContext.h"

namespace {

// The 64-bit edges let a pen position, a glyph offset and a size be added without overflowing 32
// bits.
struct Box {
  int64_t left, top, right, bottom;  // right and bottom exclusive
  bool empty() const { return left >= right || top >= bottom; }
};

// The clip rectangle (bottom raised by a positive inset) or the whole
// target, always inside the target.
Box ClipBox(const KrRasterContext& ctx, const KrClipRects::Rect* clip, int32_t inset) {
  Box b{0, 0, ctx.width(), ctx.height()};
  if (clip) {
    // A rectangle wholly outside the target gives crossed edges here, for instance left 900 and
    // right 800 on a target 800 wide. They stay crossed when the glyph or cell box is intersected
    // with them, so the callers' empty() test catches them.
    b.left = std::max<int64_t>(clip->left, 0);
    b.top = std::max<int64_t>(clip->top, 0);
    b.right = std::min<int64_t>(clip->right, ctx.width());
    // A negative inset counts as 0, so it cannot lower the clip.
    b.bottom = std::min<int64_t>(static_cast<int64_t>(clip->bottom) - (inset > 0 ? inset : 0),
                                 ctx.height());
  }
  return b;
}

// Rows are packed with no padding after their last byte: 10 mono pixels take (10 + 7) / 8 = 2
// bytes, 5 four-bit pixels take (20 + 7) / 8 = 3. An unlisted format yields 0, which makes the
// caller draw nothing.
int64_t RowBytes(const KrGlyphBitmap& g) {
  switch (g.format) {
    case KrGlyphBitmap::kMono:
      return (static_cast<int64_t>(g.width) + 7) / 8;
    case KrGlyphBitmap::kGray:
    case KrGlyphBitmap::kLcd:
      return g.width;
    case KrGlyphBitmap::kGray4:
      return (4 * static_cast<int64_t>(g.width) + 7) / 8;
    default:
      return 0;
  }
}

// `col` counts from the bitmap's own left edge. Column 10 of a mono row is byte 1 under the mask
// 0x80 >> 2 = 0x20.
inline uint32_t Coverage(const KrGlyphBitmap& g, const uint8_t* row, int64_t col) {
  switch (g.format) {
    case KrGlyphBitmap::kMono:
      return (row[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
    case KrGlyphBitmap::kGray4: {
      const uint8_t byte = row[col >> 1];
      // The largest nibble gives 15 * 16 = 240, so a four-bit pixel never has full coverage and is
      // blended even at constant alpha 255, unless alpha-keep mode stores it.
      return ((col & 1) ? (byte & 0x0F) : (byte >> 4)) * 16u;
    }
    default:
      return row[col];
  }
}

}  // namespace

// The weights add up to 255, so a channel peaks at 255 * 255 = 65025 and cannot spill out of 16
// bits. Alpha 0 does not give the pixel back unchanged: a red field of 1 widens to 8, and 255 * 8
// = 2040 lies below the lowest red bit kept, so it becomes 0.
uint16_t KrGlyphOutput::blendPixel(uint16_t pixel, uint32_t red, uint32_t green, uint32_t blue,
                                   uint32_t alpha) {
  uint32_t B = (pixel & 0x1F) * 8, G = ((pixel >> 5) & 0x3F) * 4, R = (pixel >> 11) * 8;
  if (B == 248) B = 255;
  if (G == 252) G = 255;
  if (R == 248) R = 255;
  const uint32_t inv = 255 - alpha;
  return static_cast<uint16_t>(((inv * R + alpha * red) & 0xF800) |
                               (((inv * G + alpha * green) >> 5) & 0x07E0) |
                               (((inv * B + alpha * blue) >> 11) & 0x001F));
}

void KrGlyphOutput::drawGlyph(KrRasterContext& ctx, const KrClipRects& clips, int32_t x, int32_t y,
                              int32_t bottomInset, const KrGlyphBitmap* glyph, uint32_t colour,
                              const uint16_t* rgb565) {
  const KrClipRects::Rect* rects[2];
  const int n = clips.outputRects(rects);
  if (n == 0) {
    drawGlyphClipped(ctx, nullptr, x, y, bottomInset, glyph, colour, rgb565);
    return;
  }
  for (int i = 0; i < n; ++i)
    drawGlyphClipped(ctx, rects[i], x, y, bottomInset, glyph, colour, rgb565);
}

void KrGlyphOutput::drawGlyphClipped(KrRasterContext& ctx, const KrClipRects::Rect* clip, int32_t x,
                                     int32_t y, int32_t bottomInset, const KrGlyphBitmap* glyph,
                                     uint32_t colour, const uint16_t* rgb565) {
  if (!ctx.attached() || !glyph || !glyph->pixels || glyph->width <= 0 || glyph->rows <= 0) return;
  const int64_t rowBytes = RowBytes(*glyph);
  if (rowBytes == 0) return;
  const Box clipBox = ClipBox(ctx, clip, bottomInset);
  // The unclipped corner is kept because source rows and columns are counted from it: with gx =
  // -3, target column 0 reads source column 3.
  const int64_t gx = static_cast<int64_t>(x) + glyph->left;
  const int64_t gy = static_cast<int64_t>(y) + glyph->top;
  const Box box{std::max(gx, clipBox.left), std::max(gy, clipBox.top),
                std::min(gx + glyph->width, clipBox.right),
                std::min(gy + glyph->rows, clipBox.bottom)};
  if (box.empty()) return;

  uint32_t r, g, b;
  uint16_t S;
  if (rgb565) {
    S = *rgb565;
    // These channels are widened by shifts alone, so 0xFFFF becomes 248, 252, 248, while S keeps
    // the given bits for pixels stored whole.
    r = (S & 0xF800) >> 8;
    g = (S & 0x07E0) >> 3;
    b = (S << 3) & 0xFF;
  } else {
    // Red is the low byte of a COLORREF: 0x000000FF is pure red.
    r = colour & 0xFF;
    g = (colour >> 8) & 0xFF;
    b = (colour >> 16) & 0xFF;
    S = KrPixelWriter565::pack(r, g, b);
  }
  const uint32_t alpha = ctx.m_nConstantAlpha;
  if (alpha == 0) return;
  const bool xorMode = ctx.m_nMixMode == KrPixelWriter565::kMixXor;
  const KrImageView& view = ctx.m_view;
  const bool hasPlane = view.alphaPlane != nullptr;
  // Requiring a plane here is what lets the alpha-keep branch below write plane[xx] without a null
  // test.
  const bool alphaKeep = hasPlane && (ctx.m_nFlags & KrRasterContext::kFlagAlphaKeep);
  const bool mono = glyph->format == KrGlyphBitmap::kMono;

  for (int64_t yy = box.top; yy < box.bottom; ++yy) {
    const uint8_t* src = glyph->pixels + (yy - gy) * rowBytes;
    uint16_t* dst = view.row16(static_cast<int32_t>(yy));
    uint8_t* plane = hasPlane ? view.alphaRow(static_cast<int32_t>(yy)) : nullptr;
    for (int64_t xx = box.left; xx < box.right; ++xx) {
      const uint32_t c = Coverage(*glyph, src, xx - gx);
      if (c == 0) continue;
      // Coverage 128 at constant alpha 200 gives 25600 / 255 = 100. A set mono bit takes the
      // constant alpha directly.
      const uint32_t a = mono ? alpha : c * alpha / 255;
      // A zero weight leaves the pixel as it is (the blend would still
      // shave its low bits).
      if (a == 0) continue;
      uint16_t& p = dst[xx];
      if (alphaKeep) {
        // The weight replaces the plane's value and the colour goes in unblended, so partial
        // coverage is held by the plane alone.
        plane[xx] = static_cast<uint8_t>(a);
        // A set bit of a one-bit glyph is never partial: it XORs in mode 7
        // whatever the painter's alpha.
        p = (xorMode && (mono || a == 255)) ? static_cast<uint16_t>(p ^ S) : S;
        continue;
      }
      // Outside alpha-keep mode a touched pixel becomes opaque in the plane, even where its colour
      // is only partly blended.
      if (plane) plane[xx] = 255;
      // XOR applies to whole pixels only; partly covered edge pixels are blended normally in that
      // mode too.
      if (mono || a == 255) {
        p = xorMode ? static_cast<uint16_t>(p ^ S) : S;
      } else {
        p = blendPixel(p, r, g, b, a);
      }
    }
  }
}

void KrGlyphOutput::fillTextCell(KrRasterContext& ctx, const KrClipRects& clips, int32_t x,
                                 int32_t y, const KrGlyphBitmap* cell, uint32_t textColour,
                                 uint32_t cellColour, int32_t advance, int32_t height) {
  // This value means no background. White is 0x00FFFFFF and is still painted.
  if (cellColour == 0xFFFFFFFFu) return;
  const KrClipRects::Rect* rects[2];
  const int n = clips.outputRects(rects);
  if (n == 0) {
    fillTextCellClipped(ctx, nullptr, x, y, cell, textColour, cellColour, advance, height);
    return;
  }
  for (int i = 0; i < n; ++i) {
    fillTextCellClipped(ctx, rects[i], x, y, cell, textColour, cellColour, advance, height);
  }
}

void KrGlyphOutput::fillTextCellClipped(KrRasterContext& ctx, const KrClipRects::Rect* clip,
                                        int32_t x, int32_t y, const KrGlyphBitmap*, uint32_t,
                                        uint32_t cellColour, int32_t advance, int32_t height) {
  if (!ctx.attached() || advance <= 0 || height <= 0) return;
  const Box clipBox = ClipBox(ctx, clip, 0);
  if (static_cast<int64_t>(x) + advance <= 0 || clipBox.right <= x) return;
  const Box box{std::max<int64_t>(x, clipBox.left), std::max<int64_t>(y, clipBox.top),
                std::min<int64_t>(static_cast<int64_t>(x) + advance, clipBox.right),
                std::min<int64_t>(static_cast<int64_t>(y) + height, clipBox.bottom)};
  if (box.empty()) return;
  const uint16_t S = KrPixelWriter565::pack(cellColour & 0xFF, (cellColour >> 8) & 0xFF,
                                            (cellColour >> 16) & 0xFF);
  for (int64_t yy = box.top; yy < box.bottom; ++yy) {
    uint16_t* dst = ctx.m_view.row16(static_cast<int32_t>(yy));
    // The cell is stored opaque; neither the constant alpha nor the mix mode is consulted.
    std::fill(dst + box.left, dst + box.right, S);
  }
}
