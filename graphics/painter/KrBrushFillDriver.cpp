/*
 * Paints the outline waiting in the context's rasterizer with the given brush. fillOutline orders
 * the box and picks a fill by kind; solid colours are rendered directly, while gradients, patterns
 * and pictures describe their work in a KrFillBand and pass it to KrFillBand::execute. A gradient
 * or picture brush without a usable source falls back to the solid colour. The returns end by
 * resetting the rasterizer or the whole shape state, so that an outline is not painted twice.
 */
#include "graphics/painter/KrBrushFillDriver.h"

#include <memory>
#include <new>
#include <utility>

#include "common/context/KrHeap.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/fills/KrFillBand.h"
#include "graphics/fills/KrFillPipeline.h"
#include "graphics/painter/KrGradientSetup.h"
#include "graphics/sources/KrImageAccessor.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/raster/KrRasterContext.h"
#include "graphics/geometry/KrTimeSliceGuard.h"
#include "image/KrDib.h"

void KrBrushFillDriver::fillOutline(KrRasterContext& ctx, const Brush& brush, agg::scanline_p8& sl,
                                    double x1, double y1, double x2, double y2, bool roundShape) {
  // Declared outside the try block, so it still covers the clean-up in the handler.
  KrTimeSliceGuard timeSlice;
  try {
    // In this mode the outline only adds to the collected bounds and no pixel is written.
    if (ctx.m_nFlags & KrRasterContext::kFlagBoundsOnly) {
      ctx.mergeBounds();
      ctx.m_rasterizer.reset();
      return;
    }
    // Corners may come in either order. The fills below derive widths and scales from x2 - x1 and
    // y2 - y1 and need them positive.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Degenerate boxes (also NaN ones) paint nothing.
    if (!(x1 != x2 && y1 != y2 && x2 > 0 && y2 > 0) || !ctx.attached()) {
      // Boxes that end at or before 0 on an axis also come here, such as x from -20 to -5. The
      // outline is dropped all the same, or it would join the next one.
      ctx.m_rasterizer.reset();
      return;
    }
    switch (brush.kind) {
      case kGradient:
        fillGradient(ctx, brush, sl, x1, y1, x2, y2, roundShape);
        return;
      case kPattern:
      case kTiledImage:
      case kStretchedImage:
        fillImageBrush(ctx, brush, sl, x1, y1, x2, y2);
        return;
      default:
        // fillSolid does not prepare the writer itself; each caller outside draft mode does so
        // first.
        ctx.prepareWriter(true, nullptr);
        fillSolid(ctx, brush, sl);
        return;
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory is not reported to the caller. The fill's local objects have already
    // been destroyed here, so the table is freed and a flipped view is put back.
    ctx.resetShapeState(true);
  }
}

void KrBrushFillDriver::fillSolid(KrRasterContext& ctx, const Brush& brush, agg::scanline_p8& sl) {
  const agg::rgba8 colour(brush.red, brush.green, brush.blue, ctx.m_nConstantAlpha);
  renderScanlinesSolid(ctx.m_rasterizer, sl, ctx.m_renderer, colour);
  ctx.resetShapeState(true);
}

namespace {

struct TableFree {
  // The table comes from the engine's heap, so the unique_ptr must not use delete.
  void operator()(agg::rgba8* t) const { KrFree(t); }
};

int32_t truncBox(double v) {
  // NaN, the one value unequal to itself, becomes 0. Others are clamped to plus or minus INT32_MAX
  // and lose their fraction: -3.7 gives -3.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483647.0) return -INT32_MAX;
  return static_cast<int32_t>(v);
}

}  // namespace

void KrBrushFillDriver::fillGradient(KrRasterContext& ctx, const Brush& brush, agg::scanline_p8& sl,
                                     double x1, double y1, double x2, double y2, bool roundShape) {
  KrBrush* b = brush.source;
  if (b == nullptr || b->m_nKind != KrBrush::kGradient) {
    ctx.prepareWriter(true, nullptr);
    fillSolid(ctx, brush, sl);
    return;
  }
  // Draft quality paints the whole shape in one representative colour and skips the table. The
  // alpha is the gradient's own, not the context's constant alpha.
  if (ctx.m_bDraftQuality) {
    uint8_t r, g, bl, a;
    b->gradientColor(&r, &g, &bl, &a);
    renderScanlinesSolid(ctx.m_rasterizer, sl, ctx.m_renderer, agg::rgba8(r, g, bl, a));
    if (ctx.m_nFlags & KrRasterContext::kFlagMergeBounds) ctx.mergeBounds();
    ctx.m_rasterizer.reset();
    return;
  }
  int32_t length = 0;
  std::unique_ptr<agg::rgba8, TableFree> table(
      b->gradientTable(&length, truncBox(x1), truncBox(y1), truncBox(x2), truncBox(y2)));
  ctx.prepareWriter(true, nullptr);
  if (!table || length < 1) {
    fillSolid(ctx, brush, sl);
    return;
  }
  KrGradientSetup setup;
  KrGradientSetup::Input in;
  in.gradient = &b->m_gradient;
  in.rotatesWithShape = b->rotatesWithShape();
  in.rotation = brush.rotation;
  in.mirror = brush.mirror;
  in.roundShape = roundShape;
  in.angle9 = b->m_nAngle;
  // build runs only once the box has been fitted. If either refuses, the shape stays unpainted.
  if (!setup.fitBox(in, x1, y1, x2, y2) || !setup.build(in)) {
    ctx.resetShapeState(true);
    return;
  }
  KrFillBand band;
  band.gradientKind = b->m_gradient.m_nKind;
  band.gradientSubkind = b->m_gradient.m_nSubkind;
  // The band holds only pointers to the transform and the table, so `setup` and `table` must live
  // until execute returns.
  band.transform = &setup.transform;
  band.table = table.get();
  band.tableSize = length;
  band.a = setup.a;
  band.b = setup.b;
  band.c = setup.c;
  band.d = setup.d;
  band.roundShape = roundShape ? 1 : 0;
  band.gradientFlags = setup.flags;
  KrFillBand::execute(ctx, KrFillJob::kGradient, band);
  ctx.resetShapeState(true);
}

namespace {

// A small tile scaled in advance (both planes) into `scaled`, with `out` a
// view over the result. False (nothing changed) when the tile has no header,
// would vanish, carries a palette key that a 16-bit result cannot keep, or
// cannot be scaled.
bool prescaleTile(const KrImageView& view, double sx, double sy, KrDib* scaled, KrImageView* out) {
  const KrBitmapInfoHeader* header = view.sourceHeader;
  if (header == nullptr || view.keyMode == KrImageView::kKeyPaletteIndex) return false;
  // Sizes are truncated: 12 pixels at a scale of 0.05 give 0, and the tile is then refused.
  const int32_t tw = static_cast<int32_t>(view.width * sx);
  const int32_t th = static_cast<int32_t>(view.height * sy);
  if (tw < 1 || th < 1) return false;
  KrDib source;
  source.attach(const_cast<KrBitmapInfoHeader*>(header), 1);
  // The alpha plane is taken only when its rows lie exactly one picture width apart.
  if (view.alphaPlane != nullptr && (view.alphaStride != view.width || !source.createMask(view.alphaPlane, 0))) {
    return false;
  }
  if (!source.scaledCopyInto(tw, th, scaled)) return false;
  const KrBitmapInfoHeader* h = scaled->dib();
  const int32_t colours = h->biBitCount <= 8 ? (h->biClrUsed ? static_cast<int32_t>(h->biClrUsed) : 1 << h->biBitCount) : 0;
  // The new view points into the memory of `scaled`, which must therefore outlive it.
  out->init(scaled->bits(), h->biWidth, h->biHeight, scaled->bytesPerLine(8), h->biBitCount,
            colours ? reinterpret_cast<const uint8_t*>(h) + 40 : nullptr, 0, 0, h->biWidth,
            h->biHeight);
  out->paletteSize = colours;
  out->sourceHeader = h;
  out->keyColor = view.keyColor;
  // As in KrBrush::setImage, an alpha plane takes precedence over a key colour.
  if (scaled->maskBits() != nullptr) {
    out->alphaPlane = scaled->maskBits();
    out->alphaStride = h->biWidth;
  } else if (view.keyMode == KrImageView::kKeyRgb565) {
    out->keyMode = KrImageView::kKeyRgb565;
    out->keyValue = view.keyValue & 0xFFFF;
  }
  return true;
}

}  // namespace

void KrBrushFillDriver::fillImageBrush(KrRasterContext& ctx, const Brush& brush,
                                       agg::scanline_p8& sl, double x1, double y1, double x2,
                                       double y2) {
  KrBrush* b = brush.source;
  KrImageView* view = b != nullptr ? b->imageView() : nullptr;
  // Draft quality leaves patterns and tiles out altogether; stretched pictures are still drawn.
  if (ctx.m_bDraftQuality && brush.kind != kStretchedImage) {
    ctx.m_rasterizer.reset();
    return;
  }
  ctx.prepareWriter(true, view);
  if (view == nullptr || view->pixels == nullptr) {
    fillSolid(ctx, brush, sl);
    return;
  }
  KrFillBand band;
  band.constantAlpha = ctx.m_nConstantAlpha;
  band.source = view;
  const int16_t R = brush.rotation;
  const uint8_t mirror = brush.mirror;
  if (brush.kind == kPattern) {
    // The pattern is anchored to the box's corner, not to the page.
    band.tileOriginX = truncBox(x1);
    band.tileOriginY = truncBox(y1);
    KrFillBand::execute(ctx, KrFillJob::kPattern, band);
    ctx.resetShapeState(true);
    return;
  }
  if (brush.kind == kTiledImage) {
    double sx = b->m_nScaleX / 100.0, sy = b->m_nScaleY / 100.0;
    // One short side is enough: a 16 by 200 tile at 150 percent is scaled in advance, to 24 by
    // 300.
    const bool smallTile = (sx != 1 || sy != 1) && (view->width <= 16 || view->height <= 16);
    if (smallTile && (view->width == 0 || view->height == 0)) {
      ctx.resetShapeState(true);
      return;
    }
    // Small tiles are scaled in advance; the tiles then repeat at scale 1.
    // When that fails the generator scales the unscaled tile per pixel.
    KrDib scaledTile;
    KrImageView scaledView;
    if (smallTile && prescaleTile(*view, sx, sy, &scaledTile, &scaledView)) {
      view = &scaledView;
      band.source = view;
      // The writer was prepared for the unscaled view and has to be set up again for the new one.
      // The scale then drops to 1, or it would be applied twice.
      ctx.prepareWriter(true, view);
      sx = sy = 1;
    }
    agg::trans_affine M;
    uint32_t flags = 0;
    if (R != 0) {
      if (b->rotatesWithShape()) {
        // Mirroring in one axis reverses the sense of rotation, so 30 degrees becomes 330.
        // Mirroring in both (3) leaves it at 30.
        const double a = (mirror == 1 || mirror == 2) ? 360 - R : R;
        KrPainter::rotateMatrix(M, x1, y1, (x2 - x1) / 2, (y2 - y1) / 2, a);
        M.invert();
        flags |= 1;
      } else {
        // Tiles that do not turn with the shape stay upright and fill the bounds of the rotated
        // box. Those bounds are new values, so they are tested again.
        KrPainter::rotatedBounds(&x1, &y1, &x2, &y2, R);
        if (KrGradientSetup::degenerate(x1, y1, x2, y2)) {
          ctx.resetShapeState(true);
          return;
        }
      }
    }
    if (mirror == 1 || mirror == 3) flags |= 2;
    if (mirror == 2 || mirror == 3) flags |= 8;
    // Has to follow the rotation step, which may have replaced the box. The origin comes from the
    // brush's own view and scale, also when a prescaled tile is in use.
    b->tileOrigin(&band.tileOriginX, &band.tileOriginY, x1, y1, x2, y2);
    band.imageTransform = &M;
    band.imageFlags = flags;
    band.scaleX = sx;
    band.scaleY = sy;
    band.destX = truncBox(x1);
    band.destY = truncBox(y1);
    band.destWidth = truncBox(x2 - x1);
    band.destHeight = truncBox(y2 - y1);
    band.tileFlip = b->m_nFlip;
    KrFillBand::execute(ctx, KrFillJob::kTiledImage, band);
    ctx.resetShapeState(true);
    return;
  }
  // Stretched picture. Mirroring in y turns the view upside down for the fill.
  const int32_t savedStride = view->stride, savedAlphaStride = view->alphaStride;
  uint8_t* const savedPixels = view->pixels;
  uint8_t* const savedAlpha = view->alphaPlane;
  // Put back on every exit, also when the fill runs out of memory.
  struct Restore {
    KrImageView* v;
    int32_t stride, alphaStride;
    uint8_t *pixels, *alpha;
    // The explicit calls below may come first; the destructor then just writes the same saved
    // values again.
    ~Restore() { (*this)(); }
    void operator()() const {
      v->stride = stride;
      v->pixels = pixels;
      v->alphaStride = alphaStride;
      v->alphaPlane = alpha;
    }
  } restore{view, savedStride, savedAlphaStride, savedPixels, savedAlpha};
  if (mirror == 2 || mirror == 3) {
    // A negative stride walks the rows from the other end, and the first row must be worked out
    // anew for it.
    view->stride = -view->stride;
    view->updateFirstRow();
    if (view->alphaPlane != nullptr) {
      view->alphaStride = -view->width;
      // Moves to the last row of the plane: with origin 0, repeat height 50 and width 20 that is
      // 49 * 20 = 980 bytes on.
      view->alphaPlane +=
          static_cast<ptrdiff_t>(view->originY + view->repeatHeight - 1) * view->width;
    }
  }
  double A = 0;
  if (R != 0) {
    if (b->rotatesWithShape()) {
      A = (mirror == 1 || mirror == 2) ? 360 - R : R;
    } else {
      KrPainter::rotatedBounds(&x1, &y1, &x2, &y2, R);
      if (KrGradientSetup::degenerate(x1, y1, x2, y2)) {
        restore();
        ctx.resetShapeState(true);
        return;
      }
    }
  }
  const double W = view->width, H = view->height;
  const double bw = x2 - x1, bh = y2 - y1;
  double scaleX = bw / W, scaleY = bh / H, pw = bw, ph = bh;
  // The larger scale wins, so the picture covers the box and may run past it. A 100 by 50 picture
  // in a 200 by 200 box has scales 2 and 4; both become 4, and pw grows to 400.
  if (b->keepsAspect()) {
    if (scaleX > scaleY) {
      scaleY = scaleX;
      ph = scaleX * H;
    } else {
      scaleX = scaleY;
      pw = scaleY * W;
    }
  }
  // The order matters: the picture's centre goes to the origin, is scaled there, then moves into
  // place. Using pw and ph for the centre keeps the top-left corner at x1, y1 when the picture is
  // larger than the box.
  agg::trans_affine M = agg::trans_affine_translation(-W / 2, -H / 2);
  M.multiply(agg::trans_affine_scaling(scaleX, scaleY));
  M.multiply(agg::trans_affine_translation(x1 + pw / 2, y1 + ph / 2));
  if (A != 0) KrPainter::rotateMatrix(M, x1, y1, bw / 2, bh / 2, A);
  // Built from picture to device, then inverted, so that a device pixel leads back to its picture
  // point.
  M.invert();
  const uint32_t op = b->m_nRasterOp;
  // The operation word is either a raster operation or, with this flag, a colour in its low three
  // bytes, red lowest.
  if (op & KrPixelWriter565::kSolidFill) {
    ctx.m_writer.setSolidFill(op & 0xFF, (op >> 8) & 0xFF, (op >> 16) & 0xFF);
  } else {
    ctx.m_writer.setRasterOp(op);
  }
  KrImageAccessor accessor(view);
  band.imageTransform = &M;
  band.accessor = &accessor;
  band.destX = truncBox(x1);
  band.destY = truncBox(y1);
  band.destWidth = truncBox(pw);
  band.destHeight = truncBox(ph);
  // Mirroring in y needs no flag here, unlike for tiles, because the view itself was turned over
  // above.
  band.imageFlags = (A != 0 ? 1u : 0u) | ((mirror == 1 || mirror == 3) ? 2u : 0u);
  band.scaleX = scaleX;
  band.scaleY = scaleY;
  KrFillBand::execute(ctx, KrFillJob::kStretchedImage, band);
  // Back to plain copying, so that the brush's operation does not carry over into later drawing.
  ctx.m_writer.setRasterOp(KrPixelWriter565::kSrcCopy);
  restore();
  ctx.resetShapeState(true);
}
