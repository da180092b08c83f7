// KrPainter: the shape operations (rectangles, round rectangles, ellipses,
// polygons, polylines, poly-Beziers, chords and pies, lines) and the
// line-end decorations. Each builds its figure in a path storage or a vertex
// source, fills it with the brush (slot 75) and then strokes it and paints
// the stroke with the pen (slot 74).
#include <agg_bounding_rect.h>
#include <agg_conv_curve.h>
#include <agg_ellipse.h>
#include <agg_rounded_rect.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "graphics/geometry/KrArcSource.h"
#include "graphics/fills/KrFillPipeline.h"
#include "graphics/geometry/KrOutlineBuilder.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPainter_p.h"

namespace {

// Turns shape calls into scanlines. A typical public call fails without a target, records the
// figure in m_path while a path is open, and otherwise checks pen and brush and runs a body inside
// the guard. The body sets m_shapeMatrix from the figure's bounds, adds outlines to the one shared
// rasterizer and paints them, the fill before the stroke so that the stroke lies on top. Recorded
// figures are drawn later by replayPath, which merges connected open entries so that joins and
// line ends fall as on one figure. The current point in m_dCurX and m_dCurY links the operations
// that continue from it.
constexpr double kPi = 3.141592653589793;
// A hostile radius must not make an ellipse of millions of vertices.
constexpr unsigned kMaxEllipseSteps = 8192;
// Nor a hostile length millions of dashes: beyond this the stroke is solid.
constexpr double kMaxDashes = 1 << 20;

// Picks the step whose chord strays an eighth of a pixel from a circle of the mean radius. A
// radius of 10 gives acos(10 / 10.125) * 2 = 0.3146 radians and so 20 steps. The result lies
// between 4 and kMaxEllipseSteps.
unsigned ellipseSteps(double rx, double ry) {
  double ra = (std::fabs(rx) + std::fabs(ry)) / 2;
  double da = std::acos(ra / (ra + 0.125)) * 2;
  // Written as a negation so that a NaN from odd radii lands here as well as a zero angle; the
  // division below then has a positive divisor.
  if (!(da > 0)) return 4;
  double n = 2 * kPi / da;
  if (!(n < kMaxEllipseSteps)) return kMaxEllipseSteps;
  unsigned steps = static_cast<unsigned>(n + 0.5);
  return steps < 4 ? 4 : steps;
}

// Frees a dash array on every way out of a drawing step.
struct DashArray {
  // Holds 2 * count doubles from the engine heap, a dash and a gap per pair. Null with count 0
  // stands for a solid stroke. Pass it by reference, as a copy would free the same array a second
  // time.
  double* pairs = nullptr;
  int32_t count = 0;
  ~DashArray() { KrFree(pairs); }
};

// Sums the straight segments a source yields. A move-to shifts the previous point without adding
// length, and the closing edge of a polygon is not counted, since its end command is no vertex.
// Curves have to be flattened first. From (0, 0) a line to (3, 4) adds 5.
template <class VS>
double pathLength(VS& source) {
  double len = 0, px = 0, py = 0, x, y;
  unsigned cmd;
  source.rewind(0);
  while (!agg::is_stop(cmd = source.vertex(&x, &y))) {
    if (agg::is_line_to(cmd)) len += std::hypot(x - px, y - py);
    if (agg::is_vertex(cmd)) {
      px = x;
      py = y;
    }
  }
  return len;
}

// Turns a dashed stroke solid when the figure would need 2^20 or more dash periods. A period of 4
// pixels thus stays dashed up to a length of about 4.19 million. The array is freed and the count
// set to 0, so code that picks the dash cap by count has to run after this call.
template <class VS>
void affordDashes(VS& source, DashArray& dashes) {
  if (dashes.pairs == nullptr || dashes.count <= 0) return;
  double period = 0;
  for (int32_t i = 0; i < 2 * dashes.count; ++i) period += dashes.pairs[i];
  double len = pathLength(source);
  // Both tests are negated so that a NaN period or length also drops the dashes, as does a period
  // of zero.
  if (!(period > 0) || !(len / period < kMaxDashes)) {
    KrFree(dashes.pairs);
    dashes.pairs = nullptr;
    dashes.count = 0;
  }
}

}  // namespace

// --- stroke parameters --------------------------------------------------------------

uint8_t KrPainter::wideLineStyle() const {
  // Gives the cap to stroke with, 0 for a missing, invisible or thin pen. Callers that draw dashes
  // look for the value 2 and treat the others as 0.
  const KrPen* pen = m_pPen;
  if (pen == nullptr || !pen->isVisible()) return 0;
  // A pen under two pixels still counts as wide if one of its fractional widths exceeds 1.
  if (pen->m_nWidth < 2 && pen->m_dWidthX <= 1.0 && pen->m_dWidthY <= 1.0) return 0;
  uint8_t c = pen->m_nCap;
  // Cap 1 gives way to 0 when the pen has a line end set, or when it is dashed and not drawn in
  // draft mode. Style 1 is the solid one, as penDashes shows.
  if (c == 1 &&
      (pen->m_startEnd.isSet() || pen->m_endEnd.isSet() || (!m_bDraft && pen->m_nStyle != 1))) {
    c = 0;
  }
  return c;
}

// Derives the common stroke settings from the painter's pen; a missing pen counts as one pixel
// wide. Callers then change cap, join or width for their own figure, so the result is a starting
// point.
KrStrokeParams KrPenStroke(const KrPainter* painter) {
  KrStrokeParams p;
  const KrPen* pen = painter->m_pPen;
  int32_t w = pen ? pen->m_nWidth : 1;
  p.width = w;
  // A stroke of odd width centred on a whole coordinate ends halfway through pixels: width 3 at x
  // 10 spans 8.5 to 11.5. Odd and hairline widths therefore ask for snapping, even ones do not,
  // and bit 0 of the stroke flags must allow it.
  p.snap = (painter->m_nStrokeFlags & 1) && (std::abs(w) <= 1 || (w & 1));
  p.cap = painter->wideLineStyle();
  p.join = (pen && pen->isVisible() && w >= 2) ? pen->m_nJoin : 0;
  // The long miter limit is kept for join 1 on strokes wider than one pixel; other strokes get 2.
  p.miterLimit = (p.join == 1 && std::abs(w) > 1) ? 10 : 2;
  return p;
}

namespace {

// Dashes of the pen for an outline, none when drawn solid.
void penDashes(const KrPainter* painter, bool compound, DashArray& out) {
  // The pen is read without a null test, so callers must have checked it with KrPenVisible or an
  // equal test. Draft mode draws each style as style 1, solid.
  const KrPen* pen = painter->m_pPen;
  uint32_t style = painter->m_bDraft ? 1 : pen->m_nStyle;
  if (style == 1) return;
  // The pattern now belongs to the DashArray, which frees it. If none could be had, the count is
  // cleared and the figure is drawn solid.
  out.pairs = pen->dashPattern(&out.count, compound);
  if (out.pairs == nullptr) out.count = 0;
}

}  // namespace

// --- common skeleton pieces ------------------------------------------------------------

namespace {

// A rectangle in the figure's own coordinates, before the shape matrix acts on it.
struct Box {
  double x1, y1, x2, y2;
};

// A hairline's box is one pixel wide across the line: the brush driver
// takes a box without width or height as nothing to paint.
Box hairlineBox(int32_t l, int32_t t, int32_t r, int32_t b) {
  // A vertical line at x 5 gets the box 5 to 6, while a side that already has extent is left as it
  // is.
  double x2 = r == l ? double(l) + 1 : double(r);
  double y2 = b == t ? double(t) + 1 : double(b);
  return {double(l), double(t), x2, y2};
}

Box boxOf(const KrRect& r) {
  return {double(r.left), double(r.top), double(r.right), double(r.bottom)};
}

}  // namespace

// The shape matrix about the bounds when the painter rotates or mirrors.
static agg::trans_affine shapeMatrixFor(const KrPainter* p, const Box& b, bool snap) {
  // An upright painter gets the identity. A caller that passes the brush override as the box makes
  // separate figures turn about that one rectangle instead of about their own centres.
  agg::trans_affine m;
  if (p->m_nRotation != 0 || p->m_nMirror != 0) p->rectTransform(m, b.x1, b.y1, b.x2, b.y2, snap);
  return m;
}

// Renders what the scan converter holds with the pen, over the pen box.
static void paintPen(KrPainter* p, const Box* penBox) {
  // Paints stroke and decorations together, as whatever was added to the rasterizer since the last
  // paint. Four zeros stand for no box; gradient pens are the callers that pass a real one.
  agg::scanline_p8 sl;
  if (penBox) {
    p->fillOutlineWith(&sl, penBox->x1, penBox->y1, penBox->x2, penBox->y2);
  } else {
    p->fillOutlineWith(&sl, 0, 0, 0, 0);
  }
}

// Paints the collected outline with the brush. The box tells the brush driver what area its
// pattern spans and may differ from the figure, and round is set by ellipses and arcs.
static void paintBrush(KrPainter* p, const Box& fill, bool round) {
  agg::scanline_p8 sl;
  p->fillOutline(&sl, fill.x1, fill.y1, fill.x2, fill.y2, round);
}

// For pens of image kind 8 outside draft mode, measures how far the stroke of the source reaches.
// Otherwise it returns false and leaves the box unset, so callers must test the result before
// using it. The pen must not be null.
template <class VS>
static bool gradientPenBox(KrPainter* p, VS& source, Box* out) {
  if (p->m_bDraft || p->m_pPen->m_nImageKind != 8) return false;
  int32_t b[4];
  KrStrokeBounds(source, KrPenStroke(p), b);
  *out = {double(b[0]), double(b[1]), double(b[2]), double(b[3])};
  return true;
}

// --- slot 27: fillRect ------------------------------------------------------------------

bool KrPainter::fillRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (!hasTarget()) return false;
  KrNormalizeCoords(l, t, r, b);
  // Recording comes before the brush test: the brush matters when the path is filled, not when the
  // figure is added.
  if (m_bPathOpen) return m_path.addItem16a(l, t, r, b);
  if (!KrBrushVisible(m_pBrush)) return false;
  return KrPainterImpl::guard(this, false, [&] {
    syncRaster();
    // Two boxes are kept apart: bounds sets the centre of rotation, fill sets what the brush
    // spans. The override replaces the figure's rectangle in both, and m_pFillBounds then replaces
    // the second.
    Box bounds = m_pBrushOverride ? boxOf(*m_pBrushOverride)
                                  : Box{double(l), double(t), double(r), double(b)};
    Box fill = m_pFillBounds ? boxOf(*m_pFillBounds) : bounds;
    agg::path_storage path;
    // Returns 2 for a rectangle with area, 1 for a line and 0 for nothing to draw. The edges go in
    // by pointer and may come back changed, which is why bounds was taken before.
    int32_t kind = KrOutlineBuilder::addRectOrLine(path, &l, &t, &r, &b);
    if (kind == 0) return false;
    m_shapeMatrix = shapeMatrixFor(this, bounds, false);
    if (kind == 1 && !m_pFillBounds) fill = hairlineBox(l, t, r, b);
    if (kind == 2) {
      KrAddTransformed(this, path, m_shapeMatrix);
    } else {
      // A rectangle of zero width or height is a one-pixel hairline.
      KrStrokeParams hp;
      // Snapping puts the hairline on one row or column of pixels instead of across two, where the
      // stroke flags allow it.
      hp.snap = (m_nStrokeFlags & 1) != 0;
      KrSnapStroke<agg::path_storage> hair(path);
      KrApplyStroke(hair, hp);
      KrAddTransformed(this, hair, m_shapeMatrix);
    }
    paintBrush(this, fill, false);
    return true;
  });
}

// --- slot 30: fillSolidRectRGB --------------------------------------------------------------

void KrPainter::fillSolidRectRGB(int32_t l, int32_t t, int32_t r, int32_t b, uint8_t red,
                                 uint8_t green, uint8_t blue) {
  // Fills with a colour of its own, blended by the painter's constant alpha. The brush is not
  // consulted, so a call without a visible brush still paints.
  if (!hasTarget()) return;
  KrNormalizeCoords(l, t, r, b);
  if (m_bPathOpen) {
    m_path.addItem16a(l, t, r, b);
    return;
  }
  KrPainterImpl::guardVoid(this, [&] {
    syncRaster();
    Box bounds = m_pBrushOverride ? boxOf(*m_pBrushOverride)
                                  : Box{double(l), double(t), double(r), double(b)};
    m_shapeMatrix = shapeMatrixFor(this, bounds, false);
    // A sheet's cell borders are thousands of these.
    if (fillUprightRect(l, t, r, b, agg::rgba8(red, green, blue, m_nConstAlpha))) return;
    agg::path_storage path;
    int32_t kind = KrOutlineBuilder::addRectOrLine(path, &l, &t, &r, &b);
    if (kind == 0) return;
    if (kind == 1) {
      KrStrokeParams hp;
      hp.snap = (m_nStrokeFlags & 1) != 0;
      KrSnapStroke<agg::path_storage> hair(path);
      KrApplyStroke(hair, hp);
      KrSendTransformed(this, hair, m_shapeMatrix, false);
    } else {
      KrSendTransformed(this, path, m_shapeMatrix, false);
    }
    // When measuring, the outline counts toward the bounds but is not painted. The edges must go,
    // or the next figure would be added to them.
    if (m_nFlags & kFlagMeasureOnly) {
      mergeBounds();
      m_raster.m_rasterizer.reset();
      return;
    }
    prepareWriter(true, nullptr);
    agg::scanline_p8 sl;
    renderScanlinesSolid(m_raster.m_rasterizer, sl, m_raster.m_renderer,
                         agg::rgba8(red, green, blue, m_nConstAlpha));
    resetShapeState(true);
  });
}

// A short cut that writes runs of pixels without the rasterizer. It returns false before it has
// changed anything, so the caller can go on along the general route; true means that the rectangle
// is dealt with.
bool KrPainter::fillUprightRect(int32_t l, int32_t t, int32_t r, int32_t b,
                                const agg::rgba8& colour) {
  KrCellRasterizer& ras = m_raster.m_rasterizer;
  constexpr int32_t kFar = 1 << 22;
  // Conditions under which whole runs give the same picture: an upright rectangle with area, no
  // bounds to gather, no pen that collects paths, no pending edges and no mask. The limit of 2^22
  // still fits an int32 after multiplying by 256 subpixels.
  if (l >= r || t >= b || l < -kFar || t < -kFar || r > kFar || b > kFar || m_nRotation != 0 ||
      m_nMirror != 0 || (m_nFlags & (kFlagMergeBounds | kFlagMeasureOnly)) != 0 ||
      (m_pPen != nullptr && m_pPen->collectsPath()) || ras.hasEdges() ||
      m_raster.m_renderer.hasMask()) {
    return false;
  }
  // Edges on whole pixels cover the pixels between them whole: each row
  // inside the clip box is one run [x1, x2) of cover 255, whatever the
  // fill rule, coverage table or anti-aliasing.
  constexpr int kOne = 1 << agg::poly_subpixel_shift;
  // A clip edge inside a pixel would need partial cover, which runs of full cover cannot express.
  if (ras.clipX1() % kOne != 0 || ras.clipY1() % kOne != 0 || ras.clipX2() % kOne != 0 ||
      ras.clipY2() % kOne != 0) {
    return false;
  }
  // The rectangle is cut to the clip in whole pixels: -5 to 50 under a clip of 0 to 40 leaves 0 to
  // 40, written as a run from 0 to 39 because the run's end is inclusive.
  const int32_t x1 = std::max(l, ras.clipX1() / kOne), x2 = std::min(r, ras.clipX2() / kOne);
  const int32_t y1 = std::max(t, ras.clipY1() / kOne), y2 = std::min(b, ras.clipY2() / kOne);
  prepareWriter(true, nullptr);
  // If the clip leaves nothing, the loop does not run, but the state is still reset and the result
  // is true, as there is nothing left for the slow route to do.
  for (int32_t y = y1; x1 < x2 && y < y2; ++y) {
    m_raster.m_renderer.blendHLine(x1, y, x2 - 1, colour, 255, nullptr);
  }
  resetShapeState(true);
  return true;
}

namespace {

// Compound records on the engine heap, freed on every way out.
struct CompoundRecords {
  // The count is set once the records were obtained, so a failed allocation leaves 0 and the
  // figure falls back to a single stroke.
  double* records = nullptr;
  int32_t count = 0;
  ~CompoundRecords() { KrFree(records); }
};

// The pen's dash pairs scaled by a compound stroke's radius ratio, so that
// the dashes of parallel curves stay radially aligned.
void scaledDashes(const DashArray& from, double ratio, DashArray& out) {
  // Also used with ratio 1.0 as a plain copy, because affordDashes may free the array it is given
  // and the pen's pattern is needed for the next part. At ratio 1.1 the pair 10, 5 becomes 11,
  // 5.5. The output must be empty on entry, or its old array would be lost.
  if (from.pairs == nullptr || from.count <= 0) return;
  out.pairs = static_cast<double*>(KrMalloc(static_cast<int32_t>(sizeof(double)) * 2 * from.count));
  if (out.pairs == nullptr) return;  // degrades to a solid stroke
  out.count = from.count;
  for (int32_t i = 0; i < 2 * from.count; ++i) out.pairs[i] = from.pairs[i] * ratio;
}

// Stroke parameters of one compound record: its width, butt caps, the
// pen's join with the miter-limit rule.
KrStrokeParams compoundStroke(const KrStrokeParams& pen, double width) {
  KrStrokeParams p = pen;
  p.width = width;
  p.cap = 0;
  // The limit is worked out again from the part's width: a pen of width 3 with join 1 has limit
  // 10, but its double line has parts of width 1 and gets 2.
  p.miterLimit = (p.join == 1 && width > 1) ? 10 : 2;
  return p;
}

}  // namespace

// --- slots 31-33: round rectangles -------------------------------------------------------------

bool KrPainter::roundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cw, int32_t ch) {
  // Chooses by what is visible: a pen leads to roundRectBody, which fills as well if the brush
  // shows, a brush alone leads to fillRoundRect, and neither gives false.
  if (!hasTarget()) return false;
  if (m_bPathOpen) {
    KrNormalizeCoords(l, t, r, b);
    return m_path.addItem24(l, t, r, b, std::abs(cw), std::abs(ch));
  }
  if (KrPenVisible(m_pPen)) {
    return KrPainterImpl::guard(
        this, false, [&] { return roundRectBody(l, t, r, b, cw, ch, KrBrushVisible(m_pBrush)); });
  }
  if (KrBrushVisible(m_pBrush)) return fillRoundRect(l, t, r, b, cw, ch);
  return false;
}

bool KrPainter::fillRoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cw, int32_t ch) {
  if (!hasTarget()) return false;
  KrNormalizeCoords(l, t, r, b);
  if (m_bPathOpen) return m_path.addItem24(l, t, r, b, std::abs(cw), std::abs(ch));
  if (!KrBrushVisible(m_pBrush)) return false;
  return KrPainterImpl::guard(this, false, [&] {
    syncRaster();
    Box bounds = m_pBrushOverride ? boxOf(*m_pBrushOverride)
                                  : Box{double(l), double(t), double(r), double(b)};
    Box fill = m_pFillBounds ? boxOf(*m_pFillBounds) : bounds;
    m_shapeMatrix = shapeMatrixFor(this, bounds, false);
    agg::rounded_rect rr(l, t, r, b, 0);
    // Corner sizes are full widths and heights, halved in whole numbers with the sign dropped, so
    // 15 and -15 both give a radius of 7.
    rr.radius(std::abs(cw / 2), std::abs(ch / 2));
    KrAddTransformed(this, rr, m_shapeMatrix);
    paintBrush(this, fill, false);
    return true;
  });
}

bool KrPainter::frameRoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cw, int32_t ch) {
  if (!hasTarget()) return false;
  if (m_bPathOpen) {
    KrNormalizeCoords(l, t, r, b);
    return m_path.addItem24(l, t, r, b, std::abs(cw), std::abs(ch));
  }
  if (!KrPenVisible(m_pPen)) return false;
  return KrPainterImpl::guard(this, false,
                              [&] { return roundRectBody(l, t, r, b, cw, ch, false); });
}

// Draws fill and outline in that order. The pen must be visible, which both callers test, and the
// edges may come in either order.
bool KrPainter::roundRectBody(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cw, int32_t ch,
                              bool fill) {
  syncRaster();
  KrNormalizeCoords(l, t, r, b);
  Box bounds =
      m_pBrushOverride ? boxOf(*m_pBrushOverride) : Box{double(l), double(t), double(r), double(b)};
  Box fillBox = m_pFillBounds ? boxOf(*m_pFillBounds) : bounds;
  double rx = std::abs(cw / 2), ry = std::abs(ch / 2);
  m_shapeMatrix = shapeMatrixFor(this, bounds, false);
  if (fill) {
    agg::rounded_rect rr(l, t, r, b, 0);
    rr.radius(rx, ry);
    KrAddTransformed(this, rr, m_shapeMatrix);
    paintBrush(this, fillBox, false);
  }
  // From here on the outline is built: a left or top edge at 0 moves to 1. The fill above has used
  // the edges as given, so this must not be moved before it.
  if (l == 0) l = 1;
  if (t == 0) t = 1;
  agg::rounded_rect rr(l, t, r, b, 0);
  rr.radius(rx, ry);
  // A pen that collects paths takes the bare outline, without widening or dashes.
  if (m_pPen->collectsPath()) {
    KrSendTransformed(this, rr, m_shapeMatrix, false);
  } else {
    DashArray dashes;
    penDashes(this, true, dashes);
    KrStrokeParams params = KrPenStroke(this);
    // Dashes keep cap 2 and lose the others, so that cap 0 ends them at their exact length.
    const uint8_t dashCap = wideLineStyle() == 2 ? 2 : 0;
    // A compound pen strokes its parallel rounded rectangles, each with its
    // own width; a single line (or records that cannot be had) one stroke.
    CompoundRecords compound;
    if (!m_bDraft && m_pPen->m_nCompound != 1) {
      // Records are wanted for pens with several strokes, and kind 1 is the single line. The count
      // comes from compoundCount and has to agree with the number of records allocated for this
      // kind.
      compound.records = compoundRoundRect(l, t, r, b, cw, ch);
      if (compound.records) compound.count = compoundCount(m_pPen->m_nCompound);
    }
    if (compound.count > 0) {
      for (int32_t i = 0; i < compound.count; ++i) {
        // A record has seven doubles: left, top, right, bottom, stroke width, corner width and
        // corner height.
        const double* rec = compound.records + 7 * i;
        agg::rounded_rect part(rec[0], rec[1], rec[2], rec[3], 0);
        // The grown corner size is cut to a whole number and then halved like the plain one: 21.5
        // becomes 21 and gives a radius of 10.
        part.radius(std::abs(KrPoint::truncate(rec[5]) / 2), std::abs(KrPoint::truncate(rec[6]) / 2));
        DashArray own;
        // Each part needs its own copy, since its length differs and its dashes may be dropped
        // without affecting the other parts.
        scaledDashes(dashes, 1.0, own);
        affordDashes(part, own);
        KrStrokeParams partParams = compoundStroke(params, rec[4]);
        if (own.count > 0) partParams.cap = dashCap;
        KrStrokeOutline(this, part, m_shapeMatrix, own.pairs, own.count, partParams, false);
      }
    } else {
      affordDashes(rr, dashes);
      if (dashes.count > 0) params.cap = dashCap;
      KrStrokeOutline(this, rr, m_shapeMatrix, dashes.pairs, dashes.count, params, false);
    }
  }
  Box penBox;
  // The box comes from the plain rectangle stroked at the full pen width, so it covers the outer
  // part of a compound pen as well.
  bool hasBox = gradientPenBox(this, rr, &penBox);
  paintPen(this, hasBox ? &penBox : nullptr);
  return true;
}

// --- slots 34-36: ellipses -------------------------------------------------------------------

bool KrPainter::ellipse(int32_t l, int32_t t, int32_t r, int32_t b) {
  // Follows the same choice as roundRect: the body for a visible pen, fillEllipse for a brush
  // alone, false for neither. While a path is open the normalised rectangle is recorded instead.
  if (!hasTarget()) return false;
  if (m_bPathOpen) {
    KrNormalizeCoords(l, t, r, b);
    return m_path.addItem16b(l, t, r, b);
  }
  if (KrPenVisible(m_pPen)) {
    return KrPainterImpl::guard(this, false,
                                [&] { return ellipseBody(l, t, r, b, KrBrushVisible(m_pBrush)); });
  }
  if (KrBrushVisible(m_pBrush)) return fillEllipse(l, t, r, b);
  return false;
}

bool KrPainter::frameEllipse(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (!hasTarget()) return false;
  if (m_bPathOpen) {
    KrNormalizeCoords(l, t, r, b);
    return m_path.addItem16b(l, t, r, b);
  }
  if (!KrPenVisible(m_pPen)) return false;
  return KrPainterImpl::guard(this, false, [&] { return ellipseBody(l, t, r, b, false); });
}

bool KrPainter::fillEllipse(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (!hasTarget()) return false;
  KrNormalizeCoords(l, t, r, b);
  if (m_bPathOpen) return m_path.addItem16b(l, t, r, b);
  if (!KrBrushVisible(m_pBrush)) return false;
  return KrPainterImpl::guard(this, false, [&] {
    syncRaster();
    // Converting before subtracting keeps the width right even when left and right are so far
    // apart that their difference exceeds an int32.
    double rx = (double(r) - l) * 0.5, ry = (double(b) - t) * 0.5;
    double cx = l + (double(r) - l) / 2, cy = t + (double(b) - t) / 2;
    Box bounds = m_pBrushOverride ? boxOf(*m_pBrushOverride)
                                  : Box{double(l), double(t), double(r), double(b)};
    Box fill = m_pFillBounds ? boxOf(*m_pFillBounds) : bounds;
    m_shapeMatrix.reset();
    if (m_nRotation != 0 || m_nMirror != 0) {
      // With an override the ellipse turns about that rectangle's centre, together with its
      // neighbours; without one the matrix is built from its own corner and radii.
      if (m_pBrushOverride) {
        rectTransform(m_shapeMatrix, bounds.x1, bounds.y1, bounds.x2, bounds.y2, false);
      } else {
        rotateMirrorMatrix(m_shapeMatrix, l, t, rx, ry);
      }
    }
    agg::ellipse el(cx, cy, rx, ry, ellipseSteps(rx, ry), false);
    KrAddTransformed(this, el, m_shapeMatrix);
    paintBrush(this, fill, true);
    return true;
  });
}


// Fills and then strokes an ellipse for a pen known to be visible. The gradient box is derived
// from the normalised edges and not from a measured stroke, as the extremes of an ellipse are
// known.
bool KrPainter::ellipseBody(int32_t l, int32_t t, int32_t r, int32_t b, bool fill) {
  syncRaster();
  KrNormalizeCoords(l, t, r, b);
  const double rx = (double(r) - l) * 0.5, ry = (double(b) - t) * 0.5;
  const double cx = l + rx, cy = t + ry;
  // The ellipse's own rectangle, not the painter's fill bounds.
  const Box bounds =
      m_pBrushOverride ? boxOf(*m_pBrushOverride) : Box{double(l), double(t), double(r), double(b)};
  m_shapeMatrix.reset();
  if (m_nRotation != 0 || m_nMirror != 0) {
    if (m_pBrushOverride) {
      rectTransform(m_shapeMatrix, bounds.x1, bounds.y1, bounds.x2, bounds.y2, false);
    } else {
      rotateMirrorMatrix(m_shapeMatrix, l, t, rx, ry);
    }
  }
  // The stroke and the final paint use this copy, so they do not depend on what painting the fill
  // does to the member; it is written back before the pen paints.
  const agg::trans_affine matrix = m_shapeMatrix;
  if (fill) {
    agg::ellipse el(cx, cy, rx, ry, ellipseSteps(rx, ry), false);
    KrAddTransformed(this, el, matrix);
    paintBrush(this, bounds, true);
    // The fill has been painted by now, and the raster is brought up to date again before the
    // outline goes in.
    syncRaster();
  }
  const KrPen* pen = m_pPen;
  KrStrokeParams params = KrPenStroke(this);
  const uint8_t cap = wideLineStyle();
  DashArray dashes;
  penDashes(this, true, dashes);
  if (pen->collectsPath()) {
    agg::ellipse el(cx, cy, rx, ry, ellipseSteps(rx, ry), false);
    KrSendTransformed(this, el, matrix, false);
  } else {
    CompoundRecords compound;
    if (!m_bDraft && pen->m_nCompound != 1) {
      compound.records = compoundEllipse(rx, ry);
      if (compound.records) compound.count = compoundCount(pen->m_nCompound);
    }
    if (compound.count > 0) {
      for (int32_t i = 0; i < compound.count; ++i) {
        // A record has four doubles: both radii, the stroke width and the dash ratio. The centre
        // is shared, so the strokes lie concentrically.
        const double* rec = compound.records + 4 * i;
        agg::ellipse el(cx, cy, rec[0], rec[1], ellipseSteps(rec[0], rec[1]), false);
        DashArray scaled;
        // Dashes grow with the radii: a circle of radius 100 with a part at offset 10 has ratio
        // 1.1, so its dashes begin at the same angles as those on the original circle.
        scaledDashes(dashes, rec[3], scaled);
        affordDashes(el, scaled);
        KrStrokeOutline(this, el, matrix, scaled.pairs, scaled.count,
                        compoundStroke(params, rec[2]), false);
      }
    } else {
      agg::ellipse el(cx, cy, rx, ry, ellipseSteps(rx, ry), false);
      affordDashes(el, dashes);
      if (dashes.count > 0) params.cap = cap == 2 ? 2 : 0;
      KrStrokeOutline(this, el, matrix, dashes.pairs, dashes.count, params, false);
    }
  }
  m_shapeMatrix = matrix;
  if (!m_bDraft && pen->m_nImageKind == 8) {
    // The box grows by half the pen width in whole pixels: width 5 adds 2 on each side.
    const int32_t h = pen->m_nWidth / 2;
    Box penBox = {double(l) - h, double(t) - h, double(r) + h, double(b) + h};
    paintPen(this, &penBox);
  } else {
    paintPen(this, nullptr);
  }
  return true;
}

// --- polylines and polygons ---------------------------------------------------------------

namespace {

// The pen's two decorations as (shortening, base distance) pairs.
struct LineEnds {
  // A flag that is unset means that its pair is not passed on, so that end of the figure is
  // neither cut nor decorated.
  bool useStart = false, useEnd = false;
  double start[2] = {0, 0};  // pen's start line end: at the figure's last point
  double end[2] = {0, 0};    // pen's end line end: at the figure's first point
};

// Gives both ends unset for a pen that collects paths, so collected outlines are neither shortened
// nor decorated.
LineEnds lineEndsOf(const KrPen* pen) {
  LineEnds e;
  if (pen->collectsPath()) return e;
  if (pen->m_startEnd.isSet()) {
    e.useStart = true;
    double inset = 0;
    // The return value says how much of the line to cut away, and inset where the base point lies.
    // That point later gives the decoration its direction.
    e.start[0] = KrPen::lineEndGeometry(pen->m_nNominalWidth, pen->m_nDrawnWidth, pen->m_startEnd,
                                        pen->m_nZoom, nullptr, nullptr, &inset);
    e.start[1] = inset;
  }
  if (pen->m_endEnd.isSet()) {
    e.useEnd = true;
    double inset = 0;
    e.end[0] = KrPen::lineEndGeometry(pen->m_nNominalWidth, pen->m_nDrawnWidth, pen->m_endEnd,
                                      pen->m_nZoom, nullptr, nullptr, &inset);
    e.end[1] = inset;
  }
  return e;
}

}  // namespace

// The common tail of polylines and polygons: it strokes the path, adds the decorations and paints
// both at once. m_shapeMatrix must be set beforehand. Null ends mean an undecorated figure.
bool KrPainter::outlineStep(agg::path_storage& path, bool open, const LineEndPlacement* ends) {
  KrStrokeParams params = KrPenStroke(this);
  // A closed figure has no ends to cap, and dashes on it get flat ends.
  if (!open) params.cap = 0;
  if (m_pPen->collectsPath()) {
    KrSendTransformed(this, path, m_shapeMatrix, false);
  } else {
    DashArray dashes;
    penDashes(this, false, dashes);
    affordDashes(path, dashes);
    KrStrokePath(this, path, m_shapeMatrix, dashes.pairs, dashes.count, params, false);
    if (ends) {
      // The vector runs from the tip to the base point, back along the line, which is the
      // direction in which drawLineEnd lays out its figure. Using the base point and not the next
      // vertex lets the decoration follow a bend within its own length.
      if (ends->useStart) {
        drawLineEnd(&m_pPen->m_startEnd, m_shapeMatrix, ends->lastBase[0] - ends->last[0],
                    ends->lastBase[1] - ends->last[1], ends->last[0], ends->last[1]);
      }
      if (ends->useEnd) {
        drawLineEnd(&m_pPen->m_endEnd, m_shapeMatrix, ends->firstBase[0] - ends->first[0],
                    ends->firstBase[1] - ends->first[1], ends->first[0], ends->first[1]);
      }
    }
  }
  Box penBox;
  bool hasBox = gradientPenBox(this, path, &penBox);
  paintPen(this, hasBox ? &penBox : nullptr);
  return true;
}

// Draws an open figure of at least one point, starting at the current point if fromCurrent is set.
// The pen must be visible. The bounds come from the outline builder and serve as the centre of
// rotation unless an override is set.
bool KrPainter::polylineBody(const KrPoint* points, uint32_t count, bool fromCurrent) {
  syncRaster();
  agg::path_storage path;
  KrRect bounds;
  LineEnds le = lineEndsOf(m_pPen);
  LineEndPlacement place;
  // Goes into the builder as the start and comes back as the new current point, which is then
  // stored. A figure that does not start here leaves the members alone.
  double cur[2] = {m_dCurX, m_dCurY};
  if (le.useStart || le.useEnd) {
    place.useStart = le.useStart;
    place.useEnd = le.useEnd;
    // The figure's first and last points, zero coordinates taken as 1.
    auto one = [](double v) { return v == 0 ? 1.0 : v; };
    place.first[0] = one(fromCurrent ? cur[0] : points[0].x);
    place.first[1] = one(fromCurrent ? cur[1] : points[0].y);
    place.last[0] = one(points[count - 1].x);
    place.last[1] = one(points[count - 1].y);
    // The pairs are crossed: the pen's end decoration shortens the first point and its start
    // decoration the last. The two base points come back in figure order.
    int32_t ok = KrOutlineBuilder::addPolylineEnds(
        path, points, count, le.useEnd ? le.end : nullptr, le.useStart ? le.start : nullptr,
        fromCurrent ? cur : nullptr, place.firstBase, place.lastBase, &bounds);
    if (fromCurrent) {
      m_dCurX = cur[0];
      m_dCurY = cur[1];
    }
    // Nothing remains after shortening. The current point has been moved already, so a following
    // operation still continues from the right place.
    if (!ok) return false;
  } else {
    KrOutlineBuilder::addPolyline(path, points, count, false, &bounds, fromCurrent ? cur : nullptr);
    if (fromCurrent) {
      m_dCurX = cur[0];
      m_dCurY = cur[1];
    }
  }
  Box b = m_pBrushOverride ? boxOf(*m_pBrushOverride) : boxOf(bounds);
  // Open lines ask for a snapped matrix, unlike the closed figures in this file, which pass false.
  m_shapeMatrix = shapeMatrixFor(this, b, true);
  return outlineStep(path, true, (le.useStart || le.useEnd) ? &place : nullptr);
}

// Sends a plain two-point line through lineTo by lending it the first point as current point. The
// former point is restored, because a polyline must not move it.
bool KrPainter::twoPointLine(const KrPoint* points) {
  double sx = m_dCurX, sy = m_dCurY;
  m_dCurX = points[0].x;
  m_dCurY = points[0].y;
  lineTo(points[1].x, points[1].y);
  m_dCurX = sx;
  m_dCurY = sy;
  return true;
}

// While a path is open the points are recorded and the pen is not looked at. Drawn directly, two
// points take the lineTo route and longer figures take polylineBody.
bool KrPainter::polyline(const KrPoint* points, uint32_t count) {
  if (!hasTarget() || points == nullptr || count < 2) return false;
  if (m_bPathOpen) return m_path.addPolyline(points, static_cast<int32_t>(count));
  if (!KrPenVisible(m_pPen)) return false;
  if (count == 2) return twoPointLine(points);
  return KrPainterImpl::guard(this, false, [&] { return polylineBody(points, count, false); });
}

bool KrPainter::drawPolyline(const KrPoint* points, uint32_t count) {
  if (!hasTarget()) return false;
  return polyline(points, count);
}

bool KrPainter::polylineTo(const KrPoint* points, uint32_t count) {
  if (!hasTarget() || points == nullptr || count == 0) return false;
  // One point is simply a lineTo and is passed on before the open path is looked at. Longer runs
  // are recorded or drawn from the current point.
  if (count == 1) {
    lineTo(points[0].x, points[0].y);
    return true;
  }
  if (m_bPathOpen) return m_path.addPolylineTo(points, static_cast<int32_t>(count));
  if (!KrPenVisible(m_pPen)) return false;
  return KrPainterImpl::guard(this, false, [&] { return polylineBody(points, count, true); });
}

// Fills if asked and then strokes a closed figure. The outline builder is told to close the path,
// so the last point joins the first without the caller repeating it.
bool KrPainter::polygonBody(const KrPoint* points, uint32_t count, bool fill) {
  syncRaster();
  agg::path_storage path;
  KrRect bounds;
  KrOutlineBuilder::addPolyline(path, points, count, true, &bounds, nullptr);
  Box b = m_pBrushOverride ? boxOf(*m_pBrushOverride) : boxOf(bounds);
  m_shapeMatrix = shapeMatrixFor(this, b, false);
  if (fill) {
    // Mix mode 7 fills without anti-aliasing. The setting is made just before the fill's outline
    // is added.
    if (m_nMixMode == 7) m_raster.m_rasterizer.setAliased(true);
    KrAddTransformed(this, path, m_shapeMatrix);
    paintBrush(this, m_pFillBounds ? boxOf(*m_pFillBounds) : b, false);
  }
  return outlineStep(path, false, nullptr);
}

bool KrPainter::polygon(const KrPoint* points, uint32_t count) {
  if (!hasTarget() || points == nullptr || count < 2) return false;
  if (m_bPathOpen) return m_path.addPolygon(points, static_cast<int32_t>(count));
  if (KrPenVisible(m_pPen)) {
    return KrPainterImpl::guard(
        this, false, [&] { return polygonBody(points, count, KrBrushVisible(m_pBrush)); });
  }
  // The brush is tested in fillPolygon, so a painter with neither pen nor brush ends up with
  // false.
  return fillPolygon(points, count);
}

bool KrPainter::fillPolygon(const KrPoint* points, uint32_t count) {
  if (points == nullptr || count < 2 || !hasTarget()) return false;
  if (m_bPathOpen) return m_path.addPolygon(points, static_cast<int32_t>(count));
  if (!KrBrushVisible(m_pBrush)) return false;
  return KrPainterImpl::guard(this, false, [&] {
    syncRaster();
    agg::path_storage path;
    KrRect bounds;
    // Kind 2 is a polygon with area. Other results mean that the points lie flat, and they are
    // drawn as a hairline so that they do not vanish.
    int32_t kind = KrOutlineBuilder::addFillPolygon(path, points, count, &bounds);
    Box b = m_pBrushOverride ? boxOf(*m_pBrushOverride) : boxOf(bounds);
    Box fill = m_pFillBounds ? boxOf(*m_pFillBounds) : b;
    m_shapeMatrix = shapeMatrixFor(this, b, false);
    // A flat polygon has a box without width or height, which the brush driver would take as
    // nothing to paint, so it is widened to one pixel unless fill bounds are given.
    if (kind != 2 && !m_pFillBounds)
      fill = hairlineBox(bounds.left, bounds.top, bounds.right, bounds.bottom);
    if (kind == 2) {
      if (m_nMixMode == 7) m_raster.m_rasterizer.setAliased(true);
      KrAddTransformed(this, path, m_shapeMatrix);
    } else {
      KrStrokeParams hp;
      hp.snap = (m_nStrokeFlags & 1) != 0;
      KrSnapStroke<agg::path_storage> hair(path);
      KrApplyStroke(hair, hp);
      KrAddTransformed(this, hair, m_shapeMatrix);
    }
    paintBrush(this, fill, false);
    return true;
  });
}

bool KrPainter::framePolygon(const KrPoint* points, uint32_t count) {
  if (!hasTarget() || points == nullptr || count < 2) return false;
  if (m_bPathOpen) return m_path.addPolygon(points, static_cast<int32_t>(count));
  if (!KrPenVisible(m_pPen)) return false;
  // Two points have no area to frame, so they are drawn as a line, as polyline does.
  if (count == 2) return twoPointLine(points);
  return KrPainterImpl::guard(this, false, [&] { return polygonBody(points, count, false); });
}

// Puts the parts into one path, so that a part lying inside another is judged together with it by
// the fill rule. The counts array needs an entry for each part, and points holds the parts one
// after the other.
bool KrPainter::polyPolygonBody(const KrPoint* points, const uint16_t* counts, int32_t parts,
                                bool fill) {
  syncRaster();
  agg::path_storage path;
  KrRect bounds;
  KrOutlineBuilder::addPolyPolygon(path, points, counts, parts, &bounds);
  Box b = m_pBrushOverride ? boxOf(*m_pBrushOverride) : boxOf(bounds);
  m_shapeMatrix = shapeMatrixFor(this, b, false);
  if (fill) {
    if (m_nMixMode == 7) m_raster.m_rasterizer.setAliased(true);
    KrAddTransformed(this, path, m_shapeMatrix);
    paintBrush(this, m_pFillBounds ? boxOf(*m_pFillBounds) : b, false);
  }
  return outlineStep(path, false, nullptr);
}

bool KrPainter::polyPolygon(const KrPoint* points, const uint16_t* counts, int32_t parts) {
  if (!hasTarget() || points == nullptr || counts == nullptr || parts <= 0) return false;
  // Recording takes points and counts as they are; neither pen nor brush has a say until the path
  // is drawn.
  if (m_bPathOpen) return m_path.addPolyPolygon(points, counts, parts);
  if (KrPenVisible(m_pPen)) {
    return KrPainterImpl::guard(this, false, [&] {
      return polyPolygonBody(points, counts, parts, KrBrushVisible(m_pBrush));
    });
  }
  if (KrBrushVisible(m_pBrush)) return fillPolyPolygon(points, counts, parts);
  return false;
}

bool KrPainter::fillPolyPolygon(const KrPoint* points, const uint16_t* counts, int32_t parts) {
  if (!hasTarget() || points == nullptr || counts == nullptr || parts <= 0) return false;
  if (m_bPathOpen) return m_path.addPolyPolygon(points, counts, parts);
  if (!KrBrushVisible(m_pBrush)) return false;
  return KrPainterImpl::guard(this, false, [&] {
    syncRaster();
    agg::path_storage path;
    KrRect bounds;
    KrOutlineBuilder::addPolyPolygon(path, points, counts, parts, &bounds);
    Box b = m_pBrushOverride ? boxOf(*m_pBrushOverride) : boxOf(bounds);
    Box fill = m_pFillBounds ? boxOf(*m_pFillBounds) : b;
    m_shapeMatrix = shapeMatrixFor(this, b, false);
    // Without a pen the parts are filled without anti-aliasing whatever the mix mode, whereas
    // polyPolygonBody does so in mode 7.
    m_raster.m_rasterizer.setAliased(true);
    KrAddTransformed(this, path, m_shapeMatrix);
    paintBrush(this, fill, false);
    return true;
  });
}

bool KrPainter::framePolyPolygon(const KrPoint* points, const uint16_t* counts, int32_t parts) {
  if (!hasTarget() || points == nullptr || counts == nullptr || parts <= 0) return false;
  if (m_bPathOpen) return m_path.addPolyPolygon(points, counts, parts);
  if (!KrPenVisible(m_pPen)) return false;
  return KrPainterImpl::guard(this, false,
                              [&] { return polyPolygonBody(points, counts, parts, false); });
}

// --- slots 46-49: poly-Beziers --------------------------------------------------------------

bool KrPainter::polyBezierBody(const KrPoint* points, uint32_t count, bool fill, bool fromCurrent) {
  // Strokes a run of cubic segments and fills it first if asked. Line ends complicate it: the
  // curve then exists twice, whole for bounds and rotated fills, shortened for the stroke. The pen
  // must be visible and the point count checked by the caller.
  syncRaster();
  double cur[2] = {m_dCurX, m_dCurY};
  // Adding the curve moves cur to its end, so the original start is kept apart for the shortened
  // version built later.
  const double start[2] = {m_dCurX, m_dCurY};
  agg::path_storage path;
  KrRect bounds;
  KrOutlineBuilder::addPolyBezier(path, points, count, &bounds, fromCurrent ? cur : nullptr);
  Box b = m_pBrushOverride ? boxOf(*m_pBrushOverride) : boxOf(bounds);
  Box fillBox = m_pFillBounds ? boxOf(*m_pFillBounds) : b;
  m_shapeMatrix = shapeMatrixFor(this, b, false);
  // Flattens the curve anew whenever it is read, straight from path, so path must stay unchanged
  // and alive as long as curve is used.
  agg::conv_curve<agg::path_storage> curve(path);
  LineEnds le = lineEndsOf(m_pPen);
  // A rotated curve is filled whole (its bounds gave the rotation centre);
  // an upright one with line ends is filled as it is stroked, shortened, so
  // the fill does not run out under the decorations.
  const bool fillShortened = fill && m_nRotation == 0 && (le.useStart || le.useEnd);
  if (fill && !fillShortened) {
    KrAddTransformed(this, curve, m_shapeMatrix);
    paintBrush(this, fillBox, false);
  }
  agg::path_storage stroked;
  LineEndPlacement place;
  bool shortened = false;
  if (le.useStart || le.useEnd) {
    // The curve is shortened at its ends: the cut segments flattened, the
    // segments between them whole. It starts at the current point as it was
    // before the figure moved it.
    place.useStart = le.useStart;
    place.useEnd = le.useEnd;
    place.first[0] = fromCurrent ? start[0] : points[0].x;
    place.first[1] = fromCurrent ? start[1] : points[0].y;
    place.last[0] = points[count - 1].x;
    place.last[1] = points[count - 1].y;
    double from[2] = {start[0], start[1]};
    agg::path_storage cut;
    // The start pair comes first here and the end pair second, the reverse of addPolylineEnds, and
    // the base points follow the same order. Swapping them would decorate the wrong ends.
    if (!KrOutlineBuilder::addBezierEnds(cut, points, count, le.useStart ? le.start : nullptr,
                                         le.useEnd ? le.end : nullptr, place.lastBase,
                                         place.firstBase, fromCurrent ? from : nullptr)) {
      // The decorations used up the whole curve, so the stroke is left out. The current point
      // still moves to the curve's end, and the call counts as done.
      m_raster.m_rasterizer.reset();
      if (fromCurrent) {
        m_dCurX = cur[0];
        m_dCurY = cur[1];
      }
      return true;
    }
    // The whole segments between the cuts are stroked as the curve is.
    agg::conv_curve<agg::path_storage> cutCurve(cut);
    // Storing the flattened points once gives the fill and the stroke below the same outline.
    stroked.concat_path(cutCurve, 0);
    shortened = true;
    if (fillShortened) {
      KrAddTransformed(this, stroked, m_shapeMatrix);
      paintBrush(this, fillBox, false);
    }
  }
  if (fromCurrent) {
    // Stored after the shortened copy was made, though that copy works from its own saved start.
    m_dCurX = cur[0];
    m_dCurY = cur[1];
  }
  KrStrokeParams params = KrPenStroke(this);
  params.join = 3;  // curves always get round joins
  params.miterLimit = 2;
  DashArray dashes;
  penDashes(this, false, dashes);
  // With dashes, cap 2 is kept and others become 0, as on the closed figures.
  if (dashes.count > 0) params.cap = params.cap == 2 ? 2 : 0;
  if (shortened) {
    affordDashes(stroked, dashes);
    KrStrokePath(this, stroked, m_shapeMatrix, dashes.pairs, dashes.count, params, false);
    if (place.useStart) {
      drawLineEnd(&m_pPen->m_startEnd, m_shapeMatrix, place.lastBase[0] - place.last[0],
                  place.lastBase[1] - place.last[1], place.last[0], place.last[1]);
    }
    if (place.useEnd) {
      drawLineEnd(&m_pPen->m_endEnd, m_shapeMatrix, place.firstBase[0] - place.first[0],
                  place.firstBase[1] - place.first[1], place.first[0], place.first[1]);
    }
  } else {
    affordDashes(curve, dashes);
    KrStrokeOutline(this, curve, m_shapeMatrix, dashes.pairs, dashes.count, params, false);
  }
  Box penBox;
  // Measured on the whole curve and not on the cut one, so the gradient spans the parts under the
  // decorations too.
  bool hasBox = gradientPenBox(this, curve, &penBox);
  paintPen(this, hasBox ? &penBox : nullptr);
  return true;
}

bool KrPainter::polyBezier(const KrPoint* points, uint32_t count) {
  if (!hasTarget()) return false;
  if (m_bPathOpen) return m_path.addPolyBezier(points, static_cast<int32_t>(count));
  if (KrPenVisible(m_pPen)) {
    // The first point is followed by three points per segment, so counts of 4, 7 or 10 fit while 5
    // and 6 are refused. Recording above does not make this test.
    if (points == nullptr || count == 0 || (count - 1) % 3 != 0) return false;
    return KrPainterImpl::guard(this, false, [&] {
      return polyBezierBody(points, count, KrBrushVisible(m_pBrush), false);
    });
  }
  if (KrBrushVisible(m_pBrush)) return fillPolyBezier(points, count);
  return false;
}

bool KrPainter::fillPolyBezier(const KrPoint* points, uint32_t count) {
  if (!hasTarget()) return false;
  if (m_bPathOpen) return m_path.addPolyBezier(points, static_cast<int32_t>(count));
  if (!KrBrushVisible(m_pBrush) || points == nullptr || count == 0 || (count - 1) % 3 != 0) {
    return false;
  }
  return KrPainterImpl::guard(this, false, [&] {
    syncRaster();
    agg::path_storage path;
    KrRect bounds;
    KrOutlineBuilder::addPolyBezier(path, points, count, &bounds, nullptr);
    Box b = m_pBrushOverride ? boxOf(*m_pBrushOverride) : boxOf(bounds);
    Box fill = m_pFillBounds ? boxOf(*m_pFillBounds) : b;
    m_shapeMatrix = shapeMatrixFor(this, b, false);
    agg::conv_curve<agg::path_storage> curve(path);
    KrAddTransformed(this, curve, m_shapeMatrix);
    paintBrush(this, fill, false);
    return true;
  });
}

bool KrPainter::framePolyBezier(const KrPoint* points, uint32_t count) {
  if (!hasTarget()) return false;
  if (m_bPathOpen) return m_path.addPolyBezier(points, static_cast<int32_t>(count));
  if (!KrPenVisible(m_pPen) || points == nullptr || count == 0 || (count - 1) % 3 != 0)
    return false;
  return KrPainterImpl::guard(this, false,
                              [&] { return polyBezierBody(points, count, false, false); });
}

bool KrPainter::polyBezierTo(const KrPoint* points, uint32_t count) {
  if (!hasTarget()) return false;
  if (m_bPathOpen) return m_path.addPolyBezierTo(points, static_cast<int32_t>(count));
  // The current point serves as the first one here, so the count is a plain multiple of three: 3,
  // 6 or 9.
  if (!KrPenVisible(m_pPen) || points == nullptr || count == 0 || count % 3 != 0) return false;
  return KrPainterImpl::guard(this, false,
                              [&] { return polyBezierBody(points, count, false, true); });
}

// --- slots 50-56: chords, arcs and pies ---------------------------------------------------------

bool KrPainter::arcFill(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2, bool pie) {
  // Fills a chord or a pie for the two fill calls. Unlike arcBody it leaves line ends and the
  // current point out of account.
  syncRaster();
  KrNormalizeCoords(l, t, r, b);
  double rx = (double(r) - l) * 0.5, ry = (double(b) - t) * 0.5;
  double cx = l + (double(r) - l) / 2, cy = t + (double(b) - t) / 2;
  // Degrees become radians with the sign turned, since y grows downward. An angle of 90 becomes
  // -pi / 2, whose sine of -1 puts the point at cy - ry, the top of the ellipse.
  KrArcSource src(cx, cy, rx, ry, -a1 * kPi / 180.0, -a2 * kPi / 180.0, m_nArcDirection != 1);
  src.m_bPie = pie;
  int32_t bb[4];
  src.bounds(&bb[0], &bb[1], &bb[2], &bb[3]);
  Box bounds = m_pBrushOverride ? boxOf(*m_pBrushOverride)
                                : Box{double(bb[0]), double(bb[1]), double(bb[2]), double(bb[3])};
  Box fill = m_pFillBounds ? boxOf(*m_pFillBounds) : bounds;
  m_shapeMatrix = shapeMatrixFor(this, bounds, false);
  KrAddTransformed(this, src, m_shapeMatrix);
  paintBrush(this, fill, true);
  return true;
}

// Variant 0 is an arc or chord, 1 a pie and 2 an arc joined to the current point. The source is
// built once and then serves fill, bounds, shortening and stroke, so the fill has to be done
// before the line ends cut it.
bool KrPainter::arcBody(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2, bool fill,
                        int32_t variant) {
  syncRaster();
  const KrPen* pen = m_pPen;
  // A pie is closed: it never has line ends.
  const LineEnds ends = variant == 1 ? LineEnds() : lineEndsOf(pen);
  KrStrokeParams params = KrPenStroke(this);
  const uint8_t cap = wideLineStyle();
  KrNormalizeCoords(l, t, r, b);
  const double rx = (double(r) - l) / 2, ry = (double(b) - t) / 2;
  const double cx = l + rx, cy = t + ry;
  const bool ccw = m_nArcDirection != 1;
  KrArcSource src(cx, cy, rx, ry, -a1 * kPi / 180.0, -a2 * kPi / 180.0, ccw);
  // The pie flag adds the two lines to the centre, and it is set before the bounds are asked for
  // so that they take in the centre.
  src.m_bPie = variant == 1;
  if (variant == 2) {
    // The figure starts at the current point; the current point becomes
    // the arc's start, whether or not anything is drawn.
    double x = m_dCurX, y = m_dCurY;
    src.setStartPoint(x, y);
    m_dCurX = x;
    m_dCurY = y;
  }
  int32_t bb[4];
  src.bounds(&bb[0], &bb[1], &bb[2], &bb[3]);
  const Box bounds = m_pBrushOverride
                         ? boxOf(*m_pBrushOverride)
                         : Box{double(bb[0]), double(bb[1]), double(bb[2]), double(bb[3])};
  const Box fillBox = m_pFillBounds ? boxOf(*m_pFillBounds) : bounds;
  // Kept as a local for the same reason as in ellipseBody: the fill is painted in between, and the
  // stroke and the final paint must use the same matrix.
  const agg::trans_affine matrix = shapeMatrixFor(this, bounds, false);
  m_shapeMatrix = matrix;
  if (fill && variant != 2) {
    // The scan converter closes the figure: a chord, or a pie.
    KrAddTransformed(this, src, matrix);
    paintBrush(this, fillBox, true);
    syncRaster();
  }

  // Line ends shorten the figure at both ends: the pen's end line end at
  // the figure's first point, its start line end at the arc's end.
  if (ends.useStart || ends.useEnd) {
    double first[2], last[2];
    if (variant == 2) {
      first[0] = src.m_dStartX;
      first[1] = src.m_dStartY;
    } else {
      // The first point is calculated from the start angle before the source is shortened; the
      // decoration's tip belongs there and not at the cut. With variant 2 the figure begins at the
      // lead line's start.
      first[0] = cx + std::cos(src.m_dStart) * rx;
      first[1] = cy + std::sin(src.m_dStart) * ry;
    }
    src.endPoint(&last[0], &last[1]);
    KrArcEnd atStart, atEnd;
    // The pairs cross over: the pen's end decoration belongs to the figure's start and the pen's
    // start decoration to the arc's end.
    atStart.shorten = ends.end[0];
    atStart.base = ends.end[1];
    atEnd.shorten = ends.start[0];
    atEnd.base = ends.start[1];
    // Returns 0 if nothing is left, 1 if a piece of the straight lead is left, and another value
    // if part of the arc survives.
    const int32_t kept =
        src.shortenEnds(ends.useEnd ? &atStart : nullptr, ends.useStart ? &atEnd : nullptr);
    if (kept == 0) {
      m_raster.m_rasterizer.reset();
      return true;
    }
    if (ends.useEnd) {
      // The decorations are added ahead of the stroke here. Both wait in the rasterizer and are
      // painted together at the end.
      drawLineEnd(&pen->m_endEnd, matrix, atStart.baseX - first[0], atStart.baseY - first[1],
                  first[0], first[1]);
    }
    if (ends.useStart) {
      drawLineEnd(&pen->m_startEnd, matrix, atEnd.baseX - last[0], atEnd.baseY - last[1], last[0],
                  last[1]);
    }
    if (kept == 1) {
      // Only a piece of the straight lead is left: a plain segment.
      const double from[2] = {ends.useEnd ? atStart.cutX : first[0],
                              ends.useEnd ? atStart.cutY : first[1]};
      const double to[2] = {atEnd.cutX, atEnd.cutY};
      // The segment routine paints by itself, so the method ends here and does not go on to the
      // arc's own stroke. No line ends are passed, as they have been placed already.
      drawLineSegment(from, to, nullptr, nullptr);
      m_raster.m_rasterizer.reset();
      return true;
    }
  }

  CompoundRecords compound;
  // Parallel strokes are drawn for plain arcs and chords. Pies and arcs joined to the current
  // point get one stroke of the full width.
  if (variant == 0 && !m_bDraft && pen->m_nCompound != 1 && !pen->collectsPath()) {
    compound.records = compoundEllipse(rx, ry);
    if (compound.records) compound.count = compoundCount(pen->m_nCompound);
  }
  DashArray dashes;
  penDashes(this, true, dashes);
  if (pen->collectsPath()) {
    KrSendTransformed(this, src, matrix, false);
  } else if (compound.count > 0) {
    for (int32_t i = 0; i < compound.count; ++i) {
      const double* rec = compound.records + 4 * i;
      // The angles are read back from the source after it was shortened, so the parallel arcs end
      // where the single one would.
      KrArcSource part(cx, cy, rec[0], rec[1], src.m_dStart, src.m_dEnd, ccw);
      DashArray scaled;
      scaledDashes(dashes, rec[3], scaled);
      affordDashes(part, scaled);
      KrStrokeOutline(this, part, matrix, scaled.pairs, scaled.count,
                      compoundStroke(params, rec[2]), false);
    }
  } else {
    if (dashes.count > 0) params.cap = cap == 2 ? 2 : 0;
    if (variant == 1) {
      // centre -> arc start -> arc -> arc end -> centre, joined all round.
      agg::path_storage closed;
      // Closing the path gives real joins at the centre and at the start, where an open stroke
      // would have two ends meeting.
      closed.concat_path(src, 0);
      closed.end_poly(agg::path_flags_close);
      affordDashes(closed, dashes);
      KrStrokeOutline(this, closed, matrix, dashes.pairs, dashes.count, params, false);
    } else {
      affordDashes(src, dashes);
      KrStrokeOutline(this, src, matrix, dashes.pairs, dashes.count, params, false);
    }
  }
  m_shapeMatrix = matrix;
  Box penBox;
  bool hasBox = gradientPenBox(this, src, &penBox);
  paintPen(this, hasBox ? &penBox : nullptr);
  return true;
}

// Strokes the arc with the pen and fills the chord beneath it if the brush shows. A recorded chord
// and a recorded arc make the same entry; whether the path is later filled or stroked makes the
// difference.
bool KrPainter::chord(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) {
  if (!hasTarget()) return false;
  if (m_bPathOpen) {
    KrNormalizeCoords(l, t, r, b);
    // The direction is stored with the entry, as the painter's setting may have changed by the
    // time the path is drawn.
    return m_path.addItem28(l, t, r, b, a1, a2, 0, m_nArcDirection);
  }
  if (KrPenVisible(m_pPen)) {
    return KrPainterImpl::guard(
        this, false, [&] { return arcBody(l, t, r, b, a1, a2, KrBrushVisible(m_pBrush), 0); });
  }
  if (KrBrushVisible(m_pBrush)) return fillChord(l, t, r, b, a1, a2);
  return false;
}

bool KrPainter::fillChord(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) {
  if (!hasTarget()) return false;
  if (m_bPathOpen) {
    KrNormalizeCoords(l, t, r, b);
    return m_path.addItem28(l, t, r, b, a1, a2, 0, m_nArcDirection);
  }
  if (!KrBrushVisible(m_pBrush)) return false;
  return KrPainterImpl::guard(this, false, [&] { return arcFill(l, t, r, b, a1, a2, false); });
}

bool KrPainter::arc(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) {
  if (!hasTarget()) return false;
  if (m_bPathOpen) {
    KrNormalizeCoords(l, t, r, b);
    return m_path.addItem28(l, t, r, b, a1, a2, 0, m_nArcDirection);
  }
  if (!KrPenVisible(m_pPen)) return false;
  return KrPainterImpl::guard(this, false,
                              [&] { return arcBody(l, t, r, b, a1, a2, false, 0); });
}

// Recorded as variant 2, which replayPath joins to the current point. Drawn directly it needs a
// visible pen and is not filled.
bool KrPainter::arcTo(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) {
  if (!hasTarget()) return false;
  if (m_bPathOpen) {
    KrNormalizeCoords(l, t, r, b);
    return m_path.addItem28(l, t, r, b, a1, a2, 2, m_nArcDirection);
  }
  if (!KrPenVisible(m_pPen)) return false;
  return KrPainterImpl::guard(this, false,
                              [&] { return arcBody(l, t, r, b, a1, a2, false, 2); });
}

// Recorded as variant 1. With a visible pen the pie is stroked as a closed figure over its fill,
// and with a brush alone it goes to fillPie.
bool KrPainter::pie(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) {
  if (!hasTarget()) return false;
  if (m_bPathOpen) {
    KrNormalizeCoords(l, t, r, b);
    return m_path.addItem28(l, t, r, b, a1, a2, 1, m_nArcDirection);
  }
  if (KrPenVisible(m_pPen)) {
    return KrPainterImpl::guard(
        this, false, [&] { return arcBody(l, t, r, b, a1, a2, KrBrushVisible(m_pBrush), 1); });
  }
  if (KrBrushVisible(m_pBrush)) return fillPie(l, t, r, b, a1, a2);
  return false;
}

bool KrPainter::fillPie(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) {
  if (!hasTarget()) return false;
  if (m_bPathOpen) {
    KrNormalizeCoords(l, t, r, b);
    return m_path.addItem28(l, t, r, b, a1, a2, 1, m_nArcDirection);
  }
  if (!KrBrushVisible(m_pBrush)) return false;
  return KrPainterImpl::guard(this, false, [&] { return arcFill(l, t, r, b, a1, a2, true); });
}

bool KrPainter::framePie(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2) {
  if (!hasTarget()) return false;
  if (m_bPathOpen) {
    KrNormalizeCoords(l, t, r, b);
    return m_path.addItem28(l, t, r, b, a1, a2, 1, m_nArcDirection);
  }
  if (!KrPenVisible(m_pPen)) return false;
  return KrPainterImpl::guard(this, false,
                              [&] { return arcBody(l, t, r, b, a1, a2, false, 1); });
}

// --- slot 73: rectangle outline ------------------------------------------------------------------

void KrPainter::drawRectOutline(int32_t l, int32_t t, int32_t r, int32_t b, uint8_t fill) {
  // Neither the target nor an open path is tested here, and the pen is used without a null test,
  // so these are conditions the caller has to meet.
  KrPainterImpl::guardVoid(this, [&] {
    syncRaster();
    KrNormalizeCoords(l, t, r, b);
    Box bounds = m_pBrushOverride ? boxOf(*m_pBrushOverride)
                                  : Box{double(l), double(t), double(r), double(b)};
    Box fillBox = m_pFillBounds ? boxOf(*m_pFillBounds) : bounds;
    m_shapeMatrix = shapeMatrixFor(this, bounds, false);
    if (fill && KrBrushVisible(m_pBrush)) {
      agg::path_storage path;
      // The fill works on copies because the builder gets the edges by pointer and may change
      // them, while the outline needs the original ones.
      int32_t fl = l, ft = t, fr = r, fb = b;
      // A rectangle without area gets no fill; its outline is still drawn.
      if (KrOutlineBuilder::addRectOrLine(path, &fl, &ft, &fr, &fb) == 2) {
        KrAddTransformed(this, path, m_shapeMatrix);
        paintBrush(this, fillBox, false);
      }
    }
    // As with round rectangles, the outline avoids coordinate 0 and uses 1, here on all four
    // edges. The fill above has kept the original edges.
    if (l == 0) l = 1;
    if (t == 0) t = 1;
    if (r == 0) r = 1;
    if (b == 0) b = 1;
    agg::path_storage path;
    KrOutlineBuilder::addRect(path, l, t, r, b);
    if (m_pPen->collectsPath()) {
      KrSendTransformed(this, path, m_shapeMatrix, false);
    } else {
      DashArray dashes;
      penDashes(this, true, dashes);
      affordDashes(path, dashes);
      KrStrokeParams params = KrPenStroke(this);
      params.cap = 0;
      // A compound pen strokes its parallel rectangles: a double line both
      // as one path at the first record's width, the others one by one.
      CompoundRecords compound;
      // A record has five doubles, four edges and the width. If they cannot be had, the count
      // stays 0 and one stroke is drawn.
      if (!m_bDraft && m_pPen->m_nCompound != 1) {
        compound.records = compoundRect(l, t, r, b);
        if (compound.records) compound.count = compoundCount(m_pPen->m_nCompound);
      }
      if (compound.count > 0) {
        const uint8_t kind = m_pPen->m_nCompound;
        // Double and triple lines snap where their widths allow; thick-thin
        // and thin-thick lines are never snapped.
        auto strokeParts = [&](int32_t from, int32_t to) {
          agg::path_storage parts;
          for (int32_t i = from; i < to; ++i) {
            const double* rec = compound.records + 5 * i;
            KrOutlineBuilder::addRect(parts, rec[0], rec[1], rec[2], rec[3]);
          }
          // One stroke has one width, so records batched together must share it. The double line's
          // two records do, both being a third of the pen's width.
          const double width = compound.records[5 * from + 4];
          KrStrokeParams p = compoundStroke(params, width);
          const int32_t w = static_cast<int32_t>(width);
          // A part is snapped if its width is at most 1 or an odd whole number. A double pen of
          // width 9 has parts of 3 and snaps, one of width 6 has parts of 2 and does not, and
          // neither does width 5 with its fractional parts.
          p.snap = (kind == 2 || kind == 5) && (std::fabs(width) <= 1 || (w == width && (w & 1)));
          KrStrokePath(this, parts, m_shapeMatrix, dashes.pairs, dashes.count, p, false);
        };
        if (kind == 2) {
          strokeParts(0, compound.count);
        } else {
          for (int32_t i = 0; i < compound.count; ++i) strokeParts(i, i + 1);
        }
      } else {
        KrStrokePath(this, path, m_shapeMatrix, dashes.pairs, dashes.count, params, false);
      }
    }
    Box penBox;
    bool hasBox = !m_bDraft && m_pPen->m_nImageKind == 8;
    if (hasBox) {
      // Half the pen width in whole pixels is added around the nudged edges, so a pen of width 5
      // widens the box by 2 on each side.
      int32_t h = m_pPen->m_nWidth / 2;
      penBox = {double(l) - h, double(t) - h, double(r) + h, double(b) + h};
    }
    paintPen(this, hasBox ? &penBox : nullptr);
  });
}

// --- line drawing -------------------------------------------------------------------------

int32_t KrPainter::drawLineSegment(const double* start, const double* end, const KrLineEnd* first,
                                   const KrLineEnd* second) {
  // Strokes one straight line and paints it with its decorations. The argument named first
  // decorates the end point and second the start point, so s2 belongs to first and s1 to second.
  syncRaster();
  KrPen* pen = m_pPen;
  double s1 = 0, s2 = 0;  // start-side and end-side shortening
  if (first)
    s2 = KrPen::lineEndGeometry(pen->m_nNominalWidth, pen->m_nDrawnWidth, *first, pen->m_nZoom,
                                nullptr, nullptr, nullptr);
  if (second)
    s1 = KrPen::lineEndGeometry(pen->m_nNominalWidth, pen->m_nDrawnWidth, *second, pen->m_nZoom,
                                nullptr, nullptr, nullptr);
  uint32_t style = m_bDraft ? 1 : pen->m_nStyle;
  uint8_t cap = wideLineStyle();
  m_shapeMatrix.reset();
  if (m_nRotation != 0 || m_nMirror != 0) {
    // The line turns about the override rectangle if there is one, otherwise about the middle of
    // its own two points.
    if (m_pBrushOverride) {
      rectTransform(m_shapeMatrix, m_pBrushOverride->left, m_pBrushOverride->top,
                    m_pBrushOverride->right, m_pBrushOverride->bottom, true);
    } else {
      rectTransform(m_shapeMatrix, start[0], start[1], end[0], end[1], true);
    }
  }
  double dx = end[0] - start[0], dy = end[1] - start[1];
  double len = std::sqrt(dx * dx + dy * dy);
  // Each cut is compared with the length on its own. If one exceeds it, the line is left out and
  // the decorations are drawn alone.
  bool tooShort = s1 > len || s2 > len;
  bool collect = pen->collectsPath();
  agg::path_storage seg;
  if (!tooShort) {
    double a[2] = {start[0], start[1]}, b[2] = {end[0], end[1]};
    // A line without length has no direction to cut along, and the division would yield NaN. With
    // length 100 and s1 10 the start moves a tenth of the way.
    if (len > 0) {
      a[0] += dx * s1 / len;
      a[1] += dy * s1 / len;
      b[0] -= dx * s2 / len;
      b[1] -= dy * s2 / len;
    }
    seg.move_to(a[0], a[1]);
    seg.line_to(b[0], b[1]);
    if (collect) {
      KrSendTransformed(this, seg, m_shapeMatrix, false);
    } else {
      DashArray dashes;
      if (style != 1) {
        // The pattern is requested by style and not by penDashes, but with the same outcome: style
        // 1 and draft mode stay solid, and so does a failed pattern.
        dashes.pairs = pen->dashPattern(&dashes.count, true);
        if (dashes.pairs == nullptr) dashes.count = 0;
      }
      affordDashes(seg, dashes);
      KrStrokeParams params = KrPenStroke(this);
      params.join = 0;
      // A compound pen strokes its parallel records, each at its own width,
      // with the stroke defaults (butt caps, miter joins).
      double* compound = !m_bDraft && pen->m_nCompound != 1 ? compoundLine(a[0], a[1], b[0], b[1])
                                                           : nullptr;
      if (compound != nullptr) {
        // The loop relies on compoundLine having allocated this many records for the same kind.
        // The records are already shortened, since the cut points were passed in.
        const int32_t records = compoundCount(pen->m_nCompound);
        for (int32_t i = 0; i < records; ++i) {
          const double* r = compound + 5 * i;
          agg::path_storage part;
          part.move_to(r[0], r[1]);
          part.line_to(r[2], r[3]);
          KrStrokeParams p = params;
          p.width = r[4];
          p.cap = 0;
          KrStrokePath(this, part, m_shapeMatrix, dashes.count > 0 && style > 1 ? dashes.pairs : nullptr,
                       dashes.count > 0 && style > 1 ? dashes.count : 0, p, false);
        }
        // These records are held by a plain pointer and not by CompoundRecords, so they are freed
        // by hand, and a new exit from the loop above would have to do so too.
        KrFree(compound);
      } else if (dashes.count > 0 && style > 1) {
        params.cap = cap == 2 ? 2 : 0;
        KrStrokePath(this, seg, m_shapeMatrix, dashes.pairs, dashes.count, params, false);
      } else if (pen->m_dWidthX == pen->m_dWidthY) {
        // A solid line takes the fractional width in place of the whole-number one from
        // KrPenStroke, so a width such as 1.5 is kept.
        params.width = pen->m_dWidthX;
        params.cap = cap;
        KrStrokePath(this, seg, m_shapeMatrix, nullptr, 0, params, false);
      } else {
        // Unequal widths: the near side of the width-x stroke and the far
        // side of the width-y stroke make one polygon.
        auto outline = [&](double w, std::vector<double>& xy) {
          // Collects the stroke's points as x, y pairs, one pair per command, the closing command
          // included. The arithmetic below depends on that extra entry.
          agg::conv_stroke<agg::path_storage> s(seg);
          KrStrokeParams p = params;
          p.width = w;
          p.cap = cap;
          KrApplyStroke(s, p);
          double x, y;
          unsigned cmd;
          s.rewind(0);
          while (!agg::is_stop(cmd = s.vertex(&x, &y))) {
            xy.push_back(x);
            xy.push_back(y);
          }
        };
        std::vector<double> o1, o2;
        outline(pen->m_dWidthX, o1);
        outline(pen->m_dWidthY, o2);
        size_t n = o1.size() / 2, m = o2.size() / 2;
        // Subtracting one leaves out the closing command. A flat-capped line gives 4 corners plus
        // the closing entry, so n is 5 and h1 is 2.
        size_t h1 = n > 0 ? (n - 1) / 2 : 0, h2 = m > 0 ? (m - 1) / 2 : 0;
        agg::path_storage poly;
        bool started = false;
        auto put = [&](double x, double y) {
          if (!started) {
            poly.move_to(x, y);
            started = true;
          } else {
            poly.line_to(x, y);
          }
        };
        // With flat caps this takes corners 0 and 1 of the first stroke, at the line's start, and
        // corners 2 and 3 of the second, at its end. Together they make a line that runs from the
        // x width to the y width.
        for (size_t i = 0; i < h1; ++i) put(o1[2 * i], o1[2 * i + 1]);
        for (size_t i = h2; i + 1 <= 2 * h2 && i < m; ++i) put(o2[2 * i], o2[2 * i + 1]);
        if (started) {
          poly.end_poly(agg::path_flags_close);
          KrSendTransformed(this, poly, m_shapeMatrix, false);
        }
      }
    }
  }
  if (!collect && (first || second)) {
    // Both vectors point from the decorated point back toward the other end of the line, the
    // direction in which drawLineEnd lays out its figure.
    if (first)
      drawLineEnd(first, m_shapeMatrix, start[0] - end[0], start[1] - end[1], end[0], end[1]);
    if (second)
      drawLineEnd(second, m_shapeMatrix, end[0] - start[0], end[1] - start[1], start[0], start[1]);
  }
  // Nothing was added to the rasterizer, so there is nothing to paint. A line too short for its
  // own stroke but with decorations goes on and paints those.
  if (tooShort && (collect || !(first || second))) {
    m_raster.m_rasterizer.reset();
    return 1;
  }
  Box penBox;
  bool hasBox = !tooShort && gradientPenBox(this, seg, &penBox);
  paintPen(this, hasBox ? &penBox : nullptr);
  return 1;
}

// --- line-end decorations ---------------------------------------------------------------------

void KrPainter::drawLineEnd(const KrLineEnd* end, const agg::trans_affine& matrix, double dx,
                            double dy, double x, double y) {
  // Adds one decoration to the rasterizer and leaves the painting to the caller. The figure is
  // laid out with its tip at the origin and its body along positive x; (dx, dy) must therefore
  // point from the tip back into the line.
  if (end == nullptr || !end->isSet()) return;
  const KrPen* pen = m_pPen;
  double L = 0, W = 0, inset = 0;
  KrPen::lineEndGeometry(pen->m_nNominalWidth, pen->m_nDrawnWidth, *end, pen->m_nZoom, &L, &W,
                         &inset);
  // The order matters: turn at the origin, move to the tip, then apply the shape matrix. For a
  // line from (0, 0) to (100, 0) decorated at its end, dx is -100, the turn is 180 degrees, and
  // the body lies back over the line.
  agg::trans_affine frame = agg::trans_affine_rotation(std::atan2(dy, dx));
  frame.multiply(agg::trans_affine_translation(x, y));
  frame.multiply(matrix);
  agg::path_storage fig;
  switch (end->kind) {
    // A closed triangle that is L long and 2 * W wide at its base.
    case 1:
      fig.move_to(0, 0);
      fig.line_to(L, -W);
      fig.line_to(L, W);
      fig.end_poly(agg::path_flags_close);
      break;
    case 2: {
      // An open arrow of two strokes. Its point is set back by e, which depends on the drawn
      // width, and it is stroked with round caps at the pen's drawn width, so it returns with its
      // own source.
      double e = KrPen::arrowInsetWidth(pen->m_nDrawnWidth, end->size);
      fig.move_to(e + L, -W);
      fig.line_to(e, 0);
      fig.line_to(e + L, W);
      agg::conv_stroke<agg::path_storage> s(fig);
      KrStrokeParams p;
      p.width = pen->m_nDrawnWidth;
      p.cap = 2;
      p.join = 1;
      p.miterLimit = pen->m_nDrawnWidth > 1 ? 10 : 2;
      KrApplyStroke(s, p);
      KrSendTransformed(this, s, frame, false);
      return;
    }
    // Like the triangle, but the base is drawn in to inset on the axis, which gives a notched
    // back.
    case 3:
      fig.move_to(0, 0);
      fig.line_to(L, -W);
      fig.line_to(inset, 0);
      fig.line_to(L, W);
      fig.end_poly(agg::path_flags_close);
      break;
    // An ellipse with radii L and W centred on the end point, so half of it reaches beyond the
    // line.
    case 5: {
      agg::ellipse el(0, 0, L, W, ellipseSteps(L, W), false);
      KrSendTransformed(this, el, frame, false);
      return;
    }
    // Other kinds give a diamond centred on the end point, reaching L along the line and W to each
    // side.
    default:
      fig.move_to(-L, 0);
      fig.line_to(0, -W);
      fig.line_to(L, 0);
      fig.line_to(0, W);
      fig.end_poly(agg::path_flags_close);
      break;
  }
  KrSendTransformed(this, fig, frame, false);
}

// --- slots 20 and 21: the recorded path --------------------------------------------------------

namespace {

// Where one decoration of an open path goes: its point and the base point
// it points away from.
struct PathEnd {
  // Filled in when the figure carrying the line end is flushed, and read after the last entry. If
  // it stays unset, no decoration is drawn there.
  bool set = false;
  double at[2] = {0, 0}, base[2] = {0, 0};
};

}  // namespace

// Draws the recorded path once for each clip rectangle set, m_clipB first, and m_clipA if that
// pass succeeded. Without clips it is a plain replay with nothing to restore.
bool KrPainter::replayClipped(bool fill) {
  const uint8_t* savedMask = m_raster.m_renderer.mask();
  const double curX = m_dCurX, curY = m_dCurY;
  auto isSet = [](const KrRect& r) { return r.right != 0 && r.bottom != 0; };
  KrCellRasterizer& ras = m_raster.m_rasterizer;
  bool result;
  if (isSet(m_clipB)) {
    ras.resetClip(m_clipB.left, m_clipB.top, m_clipB.right, m_clipB.bottom);
    result = replayPath(fill);
    if (result && isSet(m_clipA)) {
      // The same figures once more: they start from the same current point.
      m_dCurX = curX;
      // Replaying moves the current point, and entries that continue from it would start the
      // second pass somewhere else.
      m_dCurY = curY;
      ras.resetClip(m_clipA.left, m_clipA.top, m_clipA.right, m_clipA.bottom);
      result = replayPath(fill);
    }
  } else if (isSet(m_clipA)) {
    ras.resetClip(m_clipA.left, m_clipA.top, m_clipA.right, m_clipA.bottom);
    result = replayPath(fill);
  } else {
    return replayPath(fill);
  }
  resetRasterToClip();
  // Resetting the clip comes first and the saved mask goes back afterwards, so the renderer ends
  // up with the mask it had on entry.
  m_raster.m_renderer.setMask(savedMask, m_nWidth, m_nHeight);
  return result;
}

// Walks the recorded entries once, for a fill or for a stroke. Filling gathers the contours in the
// rasterizer. Stroking merges connected open entries into one figure and strokes it when something
// else follows. Either way there is one paint at the end, so overlapping figures of one path are
// not blended twice.
bool KrPainter::replayPath(bool fill) {
  const GfxObjList& list = m_path;
  if (list.count() == 0) return false;
  syncRaster();
  KrCellRasterizer& ras = m_raster.m_rasterizer;
  const KrPen* pen = m_pPen;
  const bool penVisible = KrPenVisible(pen);
  // The pen is touched in stroke mode alone; a fill may come without one, so the order of the two
  // tests matters.
  const bool collect = !fill && pen->collectsPath();

  LineEnds ends;
  int32_t lastOpen = -1, firstOpen = -1;
  if (!fill && !collect) {
    ends = lineEndsOf(pen);
    // Yields the indexes of the entries that hold the path's last and first open ends. A -1 means
    // that there is none, as in a path of closed shapes, and switches that decoration off.
    if (ends.useStart || ends.useEnd) findLineEnds(&list, &lastOpen, &firstOpen);
    if (lastOpen < 0) ends.useStart = false;
    if (firstOpen < 0) ends.useEnd = false;
  }
  DashArray dashes;
  if (!fill) penDashes(this, false, dashes);
  agg::trans_affine matrix;
  // Turning needs the override rectangle as its centre here. Without it the recorded coordinates
  // are used through the identity.
  if (m_pBrushOverride && (m_nRotation != 0 || m_nMirror != 0)) {
    rectTransform(matrix, m_pBrushOverride->left, m_pBrushOverride->top, m_pBrushOverride->right,
                  m_pBrushOverride->bottom, true);
  }
  m_shapeMatrix = matrix;
  const KrStrokeParams penParams = fill ? KrStrokeParams() : KrPenStroke(this);
  const bool gradientPen = !fill && !m_bDraft && pen->m_nImageKind == 8;
  agg::path_storage bare;  // the whole outline, for a gradient pen's bounds

  PathEnd decoStart, decoEnd;  // the pen's start line end (last point), end line end (first)
  agg::path_storage figure;    // the run of connected open entries being merged
  bool figureHasFirst = false, figureHasLast = false, figureRound = false;
  // Where a close leads back to: the last move-to, or the current point if the path begins without
  // one.
  double figureStart[2] = {m_dCurX, m_dCurY};

  // Strokes one source into the rasterizer. For a gradient pen the bare outline is also kept,
  // since the box has to cover the whole path. The dashes are copied per figure because a long one
  // may have them dropped.
  auto stroke = [&](auto& source, KrStrokeParams params) {
    if (gradientPen) bare.concat_path(source, 0);
    if (dashes.count > 0) params.cap = params.cap == 2 ? 2 : 0;
    DashArray local;
    if (dashes.count > 0) scaledDashes(dashes, 1.0, local);
    affordDashes(source, local);
    KrStrokeOutline(this, source, matrix, local.pairs, local.count, params, false);
  };
  // For shapes closed by nature: the pen's settings without a cap.
  auto closedParams = [&] {
    KrStrokeParams p = penParams;
    p.cap = 0;
    return p;
  };
  // Strokes the merged figure, shortened for the line ends it carries.
  auto flushFigure = [&] {
    // Ends the figure under construction. Fewer than two vertices make no line and are discarded.
    // Whichever way it leaves, the figure is empty and its flags are cleared, which the next entry
    // relies on.
    if (figure.total_vertices() < 2) {
      figure.remove_all();
      figureHasFirst = figureHasLast = figureRound = false;
      return;
    }
    KrStrokeParams params = penParams;
    // A figure that contains a curve or a line-to is given round joins throughout, as one stroke
    // can have just one kind of join.
    if (figureRound) {
      params.join = 3;
      params.miterLimit = 2;
    }
    agg::conv_curve<agg::path_storage> curve(figure);
    if (figureHasFirst || figureHasLast) {
      std::vector<double> xy;
      double x, y;
      unsigned cmd;
      // Shortening works on points, so the curve is flattened into a list first. Commands without
      // coordinates, such as a polygon's end, are skipped, or they would add stray points.
      curve.rewind(0);
      while (!agg::is_stop(cmd = curve.vertex(&x, &y))) {
        if (!agg::is_vertex(cmd)) continue;
        xy.push_back(x);
        xy.push_back(y);
      }
      const uint32_t n = static_cast<uint32_t>(xy.size() / 2);
      agg::path_storage shortened;
      double fb[2] = {0, 0}, lb[2] = {0, 0};
      if (n >= 2 && KrOutlineBuilder::addFloatFigureEnds(
                        shortened, xy.data(), n, figureHasFirst ? ends.end : nullptr,
                        figureHasLast ? ends.start : nullptr, fb, lb)) {
        // The tip is the original end point and not the cut one. Start and end cross over again:
        // the pen's end decoration goes to the first point, its start decoration to the last.
        if (figureHasFirst) decoEnd = {true, {xy[0], xy[1]}, {fb[0], fb[1]}};
        if (figureHasLast) decoStart = {true, {xy[2 * n - 2], xy[2 * n - 1]}, {lb[0], lb[1]}};
        stroke(shortened, params);
      }
    } else {
      stroke(curve, params);
    }
    figure.remove_all();
    figureHasFirst = figureHasLast = figureRound = false;
  };
  // An entry that continues the figure from the current point.
  auto continueFigure = [&](int32_t index) {
    // An empty figure takes up the current point as its start, so this has to run before the entry
    // moves that point. The flags are added to and not overwritten, as a merged figure can hold
    // both open ends.
    if (figure.total_vertices() == 0) figure.move_to(m_dCurX, m_dCurY);
    if (index == firstOpen) figureHasFirst = true;
    if (index == lastOpen) figureHasLast = true;
  };
  // Fill mode: a figure that continues the contour in progress.
  auto addContinued = [&](auto& source) {
    // Each source begins with a move-to, which would start a new contour. While the flag is set it
    // is ignored, so the outline goes on. The flag must be cleared again for the closed shapes
    // that follow.
    ras.setMoveToIgnored(true);
    KrAddTransformed(this, source, matrix);
    ras.setMoveToIgnored(false);
  };
  // The fill of a flat shape: a one-pixel line in place of an area that would come out empty.
  auto widthOneStroke = [&](agg::path_storage& path) {
    KrStrokeParams hp;
    hp.snap = (m_nStrokeFlags & 1) != 0;
    KrSnapStroke<agg::path_storage> hair(path);
    KrApplyStroke(hair, hp);
    KrAddTransformed(this, hair, matrix);
  };

  for (int32_t i = 0; i < list.count(); ++i) {
    const void* e = list.entry(i);
    const int kind = static_cast<int>(list.kind(i));
    const bool merging = kind == kGfxLineTo || kind == kGfxPolylineTo || kind == kGfxPolyBezierTo;
    // An entry that does not continue the figure ends it here. A close is left out of this,
    // because it has to find the figure still open to join its ends.
    if (!fill && !merging && kind != kGfxCloseFigure) flushFigure();
    switch (kind) {
      case kGfxMoveTo: {
        auto* p = static_cast<const GfxPathPoint*>(e);
        m_dCurX = figureStart[0] = p->x;
        m_dCurY = figureStart[1] = p->y;
        if (fill) {
          // A new figure: the entries that continue from the current point
          // start their contour here, not at the start of the one before.
          agg::path_storage start;
          start.move_to(p->x, p->y);
          KrAddTransformed(this, start, matrix);
        }
        break;
      }
      case kGfxLineTo: {
        if (fill) {
          // The whole run of line-tos as one figure.
          agg::path_storage run;
          run.move_to(m_dCurX, m_dCurY);
          // Uses up the whole run by advancing the outer index. The step back after it makes up
          // for the outer loop's own increment, without which the entry after the run would be
          // skipped.
          for (; i < list.count() && list.kind(i) == kGfxLineTo; ++i) {
            auto* p = static_cast<const GfxPathPoint*>(list.entry(i));
            run.line_to(p->x, p->y);
            m_dCurX = p->x;
            m_dCurY = p->y;
          }
          --i;
          addContinued(run);
          break;
        }
        auto* p = static_cast<const GfxPathPoint*>(e);
        continueFigure(i);
        figure.line_to(p->x, p->y);
        // Recorded line-tos are joined round, whatever join the pen asks for; a recorded
        // polyline-to does not set this.
        figureRound = true;
        m_dCurX = p->x;
        m_dCurY = p->y;
        break;
      }
      case kGfxRectangle: {
        auto* r = static_cast<const GfxRectEntry*>(e);
        agg::path_storage path;
        if (fill) {
          // If the pen shows, a flat rectangle will be seen by its outline. Without a pen it
          // becomes a hairline, as in fillRect.
          if (penVisible) {
            KrOutlineBuilder::addRect(path, r->left, r->top, r->right, r->bottom);
            KrAddTransformed(this, path, matrix);
          } else {
            int32_t l = r->left, t = r->top, rr = r->right, b = r->bottom;
            const int32_t built = KrOutlineBuilder::addRectOrLine(path, &l, &t, &rr, &b);
            if (built == 2) KrAddTransformed(this, path, matrix);
            if (built == 1) widthOneStroke(path);
          }
        } else {
          KrOutlineBuilder::addRectInt(path, r->left, r->top, r->right, r->bottom);
          stroke(path, closedParams());
        }
        break;
      }
      case kGfxRoundRect: {
        auto* r = static_cast<const GfxRoundRectEntry*>(e);
        int32_t l = r->left, t = r->top;
        // The same shift from 0 to 1 as in roundRectBody, again for the outline and not for the
        // fill.
        if (!fill) {
          if (l == 0) l = 1;
          if (t == 0) t = 1;
        }
        agg::rounded_rect rr(l, t, r->right, r->bottom, 0);
        rr.radius(std::abs(r->cornerWidth / 2), std::abs(r->cornerHeight / 2));
        if (fill) {
          KrAddTransformed(this, rr, matrix);
        } else {
          stroke(rr, closedParams());
        }
        break;
      }
      case kGfxEllipse: {
        auto* r = static_cast<const GfxRectEntry*>(e);
        // The radii are made positive, so an entry recorded with its edges reversed still gives
        // the same ellipse.
        const double rx = std::fabs((double(r->right) - r->left) * 0.5);
        const double ry = std::fabs((double(r->bottom) - r->top) * 0.5);
        agg::ellipse el(r->left + (double(r->right) - r->left) / 2,
                        r->top + (double(r->bottom) - r->top) / 2, rx, ry, ellipseSteps(rx, ry),
                        false);
        if (fill) {
          KrAddTransformed(this, el, matrix);
        } else {
          stroke(el, closedParams());
        }
        break;
      }
      case kGfxPolyline:
      case kGfxPolygon: {
        auto* a = static_cast<const GfxPointArray*>(e);
        const uint32_t n = static_cast<uint32_t>(a->count);
        if (a->points == nullptr || n == 0) break;
        agg::path_storage path;
        // Repeats fillPolygon: a polygon without area is drawn as a hairline if no pen will
        // outline it.
        if (kind == kGfxPolygon && fill && !penVisible) {
          KrRect b;
          if (KrOutlineBuilder::addFillPolygon(path, a->points, n, &b) == 2) {
            KrAddTransformed(this, path, matrix);
          } else {
            widthOneStroke(path);
          }
          break;
        }
        KrOutlineBuilder::addPolyline(path, a->points, n, kind == kGfxPolygon, nullptr, nullptr);
        if (fill) {
          KrAddTransformed(this, path, matrix);
        } else if (kind == kGfxPolygon) {
          stroke(path, closedParams());
        } else {
          // An open entry of its own, carrying a line end when it is the first or last.
          figure = path;
          // Assigning to figure loses nothing, as it was flushed before the switch. The entry is
          // then flushed at once, so a later line-to starts a figure of its own.
          figureHasFirst = i == firstOpen;
          figureHasLast = i == lastOpen;
          figureStart[0] = a->points[0].x;
          figureStart[1] = a->points[0].y;
          flushFigure();
        }
        break;
      }
      case kGfxPolylineTo: {
        auto* a = static_cast<const GfxPointArray*>(e);
        if (a->points == nullptr || a->count <= 0) break;
        if (fill) {
          agg::path_storage path;
          // The contour is given the current point as its start; addContinued ignores that move-to
          // when it hands the outline over.
          path.move_to(m_dCurX, m_dCurY);
          for (int32_t k = 0; k < a->count; ++k) path.line_to(a->points[k].x, a->points[k].y);
          addContinued(path);
        } else {
          continueFigure(i);
          for (int32_t k = 0; k < a->count; ++k) figure.line_to(a->points[k].x, a->points[k].y);
        }
        // Reached in both modes, so that the next entry continues from the last point recorded
        // here.
        m_dCurX = a->points[a->count - 1].x;
        m_dCurY = a->points[a->count - 1].y;
        break;
      }
      case kGfxArc: {
        auto* a = static_cast<const GfxArcEntry*>(e);
        const double cx = a->left + (double(a->right) - a->left) / 2;
        const double cy = a->top + (double(a->bottom) - a->top) / 2;
        // Angles and direction come from the entry and not from the painter, with the same sign
        // change from degrees to radians as in arcBody.
        KrArcSource src(cx, cy, (double(a->right) - a->left) * 0.5,
                        (double(a->bottom) - a->top) * 0.5, -a->startAngle * kPi / 180.0,
                        -a->endAngle * kPi / 180.0, a->direction != 1);
        src.m_bPie = a->variant == 1;
        if (a->variant == 2) {
          // A line joins the current point to the arc; the arc's end is the
          // current point after it.
          double x = m_dCurX, y = m_dCurY;
          src.setStartPoint(x, y);
          src.endPoint(&m_dCurX, &m_dCurY);
        }
        if (fill) {
          // An arc drawn "to" goes on with the figure before it.
          if (a->variant == 2) {
            addContinued(src);
          } else {
            KrAddTransformed(this, src, matrix);
          }
        } else if (a->variant == 1) {
          agg::path_storage closed;
          closed.concat_path(src, 0);
          closed.end_poly(agg::path_flags_close);
          stroke(closed, closedParams());
        } else {
          figure.concat_path(src, 0);
          // The figure was empty before the arc was added, so the flags can be set afresh. Variant
          // 2 also takes this way and brings its lead line from the current point with it.
          figureHasFirst = i == firstOpen;
          figureHasLast = i == lastOpen;
          flushFigure();
        }
        break;
      }
      case kGfxPolyBezier:
      case kGfxPolyBezierTo: {
        auto* a = static_cast<const GfxPointArray*>(e);
        const uint32_t n = static_cast<uint32_t>(a->count);
        if (a->points == nullptr || n == 0) break;
        double cur[2] = {m_dCurX, m_dCurY};
        if (!fill && kind == kGfxPolyBezierTo) {
          // The stroked figure goes on from the current point before the
          // curve moves it to the curve's end.
          continueFigure(i);
          // The curve goes straight into the merged figure and stays unflattened there;
          // flushFigure flattens it later.
          KrOutlineBuilder::addPolyBezier(figure, a->points, n, nullptr, cur);
          m_dCurX = cur[0];
          m_dCurY = cur[1];
          figureRound = true;
          break;
        }
        agg::path_storage path;
        // Passing cur makes the curve start at the current point; null makes the first recorded
        // point the start and leaves the current point alone.
        KrOutlineBuilder::addPolyBezier(path, a->points, n, nullptr,
                                        kind == kGfxPolyBezierTo ? cur : nullptr);
        if (kind == kGfxPolyBezierTo) {
          m_dCurX = cur[0];
          m_dCurY = cur[1];
        }
        if (fill) {
          agg::conv_curve<agg::path_storage> curve(path);
          if (kind == kGfxPolyBezierTo) {
            addContinued(curve);
          } else {
            KrAddTransformed(this, curve, matrix);
          }
          break;
        }
        figure = path;
        figureHasFirst = i == firstOpen;
        figureHasLast = i == lastOpen;
        figureRound = true;
        flushFigure();
        break;
      }
      case kGfxPolyPolygon: {
        auto* pp = static_cast<const GfxPolyPolygon*>(e);
        // An entry without points, counts or parts is skipped, and the rest of the path is still
        // drawn.
        if (pp->points == nullptr || pp->counts == nullptr || pp->parts <= 0) break;
        agg::path_storage path;
        KrOutlineBuilder::addPolyPolygon(path, pp->points, pp->counts, pp->parts, nullptr);
        if (fill) {
          KrAddTransformed(this, path, matrix);
        } else {
          stroke(path, closedParams());
        }
        break;
      }
      case kGfxCloseFigure: {
        auto* c = static_cast<const GfxCloseEntry*>(e);
        if (fill) {
          // In a fill a set flag closes the contour now. Without it, modes 1 and 2 turn off the
          // rasterizer's automatic closing.
          if (c->closeFlag) {
            ras.closePolygon();
          } else if (c->closeMode == 1 || c->closeMode == 2) {
            ras.setAutoClose(false);
          }
          break;
        }
        if (c->closeFlag && c->closeMode == 1) {
          // An undashed figure is closed as a polygon, so its ends meet in a join. A dashed one,
          // or one with nothing merged, is flushed open and the way back is stroked as a separate
          // line, unless the current point is already at the start.
          if (figure.total_vertices() >= 2 && dashes.count == 0) {
            figure.end_poly(agg::path_flags_close);
            flushFigure();
          } else {
            flushFigure();
            if (m_dCurX != figureStart[0] || m_dCurY != figureStart[1]) {
              agg::path_storage back;
              back.move_to(m_dCurX, m_dCurY);
              back.line_to(figureStart[0], figureStart[1]);
              KrStrokeOutline(this, back, matrix, dashes.pairs, dashes.count, penParams, false);
            }
          }
          // After a close, following entries continue from the start of the figure.
          m_dCurX = figureStart[0];
          m_dCurY = figureStart[1];
        } else {
          flushFigure();
        }
        break;
      }
      default:
        break;  // unknown kinds are skipped
    }
  }

  agg::scanline_p8 sl;
  if (fill) {
    Box box;
    // Fill bounds come before the override. Without either, the rasterizer's own extent is used,
    // which is known by now because the contours have been added.
    if (m_pFillBounds) {
      box = boxOf(*m_pFillBounds);
    } else if (m_pBrushOverride) {
      box = boxOf(*m_pBrushOverride);
    } else {
      box = {double(ras.minX()), double(ras.minY()), double(ras.maxX()), double(ras.maxY())};
    }
    fillOutline(&sl, box.x1, box.y1, box.x2, box.y2, false);
    return true;
  }
  // The last figure has no entry after it to end it. This also has to come before the decorations,
  // whose places are set while flushing.
  flushFigure();
  if (decoStart.set) {
    drawLineEnd(&pen->m_startEnd, matrix, decoStart.base[0] - decoStart.at[0],
                decoStart.base[1] - decoStart.at[1], decoStart.at[0], decoStart.at[1]);
  }
  if (decoEnd.set) {
    drawLineEnd(&pen->m_endEnd, matrix, decoEnd.base[0] - decoEnd.at[0],
                decoEnd.base[1] - decoEnd.at[1], decoEnd.at[0], decoEnd.at[1]);
  }
  Box penBox = {0, 0, 0, 0};
  // Measured over the outlines gathered by stroke, so a gradient runs once across the whole path
  // and does not begin anew for each figure.
  if (gradientPen && bare.total_vertices() > 0) {
    int32_t b[4];
    KrStrokeBounds(bare, penParams, b);
    penBox = {double(b[0]), double(b[1]), double(b[2]), double(b[3])};
  }
  m_shapeMatrix = matrix;
  fillOutlineWith(&sl, penBox.x1, penBox.y1, penBox.x2, penBox.y2);
  return true;
}

// Works on a finished path: it returns false while one is still being recorded or if the brush
// does not show.
bool KrPainter::fillPath() {
  if (!hasTarget() || m_bPathOpen || !KrBrushVisible(m_pBrush)) return false;
  return KrPainterImpl::guard(this, false, [&] { return replayClipped(true); });
}

// The counterpart for the pen, with the same conditions. replayPath uses the pen without testing
// it for null when it strokes, so the test here is needed.
bool KrPainter::strokePath() {
  if (!hasTarget() || m_bPathOpen || !KrPenVisible(m_pPen)) return false;
  return KrPainterImpl::guard(this, false, [&] { return replayClipped(false); });
}

// --- ink strokes -----------------------------------------------------------------------

namespace {

// The finite points moved by the origin, and their box.
struct InkPoints {
  // Borrows the caller's points without copying them, so it must not outlive the call.
  const KrPointF* points;
  uint32_t count;
  double ox, oy;
  // Returns false for a point with a NaN or infinite coordinate and then leaves x and y unset, so
  // callers must test the result before using them.
  bool at(uint32_t i, double* x, double* y) const {
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
    *x = points[i].x + ox;
    *y = points[i].y + oy;
    return true;
  }
  // The first finite point seeds the box and the others widen it. If there is none, it returns
  // false and the box is not written.
  bool box(Box* b) const {
    bool any = false;
    for (uint32_t i = 0; i < count; ++i) {
      double x, y;
      if (!at(i, &x, &y)) continue;
      if (!any) {
        *b = {x, y, x, y};
        any = true;
      }
      b->x1 = std::min(b->x1, x);
      b->y1 = std::min(b->y1, y);
      b->x2 = std::max(b->x2, x);
      b->y2 = std::max(b->y2, y);
    }
    return any;
  }
};

// A missing origin counts as (0, 0).
InkPoints inkPoints(const KrPointF* points, uint32_t count, const KrPoint* origin) {
  return {points, count, origin != nullptr ? double(origin->x) : 0.0,
          origin != nullptr ? double(origin->y) : 0.0};
}

}  // namespace

// Draws one open line through floating-point coordinates, which the integer polylines cannot hold.
// It cannot be recorded, so it returns false while a path is open, and it carries no line ends.
bool KrPainter::drawPolylineF(const KrPointF* points, uint32_t count, const KrPoint* origin) {
  if (!hasTarget() || points == nullptr || count < 2 || m_bPathOpen) return false;
  if (!KrPenVisible(m_pPen)) return false;
  return KrPainterImpl::guard(this, false, [&] {
    syncRaster();
    const InkPoints ink = inkPoints(points, count, origin);
    Box b;
    if (!ink.box(&b)) return false;
    agg::path_storage path;
    bool started = false;
    for (uint32_t i = 0; i < count; ++i) {
      double x, y;
      // An unusable point is left out and its neighbours are joined directly, so the line is not
      // broken there.
      if (!ink.at(i, &x, &y)) continue;
      if (started) {
        path.line_to(x, y);
      } else {
        path.move_to(x, y);
        started = true;
      }
    }
    m_shapeMatrix = shapeMatrixFor(this, m_pBrushOverride ? boxOf(*m_pBrushOverride) : b, true);
    return outlineStep(path, true, nullptr);
  });
}

// Draws a separate stroke for each segment and gathers them in the rasterizer. A segment takes the
// width stored with its end point, so the first width in the array has no segment to apply to.
bool KrPainter::drawVarWidthStroke(const KrPointF* points, const float* widths, uint32_t count,
                                   const KrPoint* origin) {
  if (!hasTarget() || points == nullptr || widths == nullptr || count < 2 || m_bPathOpen) {
    return false;
  }
  if (!KrPenVisible(m_pPen)) return false;
  return KrPainterImpl::guard(this, false, [&] {
    syncRaster();
    const InkPoints ink = inkPoints(points, count, origin);
    Box b;
    if (!ink.box(&b)) return false;
    m_shapeMatrix = shapeMatrixFor(this, m_pBrushOverride ? boxOf(*m_pBrushOverride) : b, false);
    KrStrokeParams params = KrPenStroke(this);
    params.cap = 2;  // round ends join the segments
    params.snap = false;
    double px = 0, py = 0;
    bool have = false;
    bool any = false;
    for (uint32_t i = 0; i < count; ++i) {
      double x, y;
      if (!ink.at(i, &x, &y)) continue;
      if (have) {
        const float w = widths[i];
        // Widths are held between 1 and 1024, and a NaN or infinite one counts as 1: 0.4 draws at
        // 1 and 5000 at 1024.
        params.width = std::isfinite(w) && w > 1.0f ? std::min(double(w), 1024.0) : 1.0;
        agg::path_storage segment;
        segment.move_to(px, py);
        // A segment without length still draws its round dot.
        segment.line_to(x == px && y == py ? x + 0.01 : x, y);
        KrStrokePath(this, segment, m_shapeMatrix, nullptr, 0, params, false);
        any = true;
      }
      // Moves on after finite points alone, so a skipped point makes the next segment start from
      // the last usable one.
      px = x;
      py = y;
      have = true;
    }
    // With a single usable point there is no segment; nothing is painted and the caller learns of
    // it.
    if (!any) return false;
    // One paint for the whole stroke, so the round ends that overlap at the joints are not blended
    // twice.
    paintPen(this, nullptr);
    return true;
  });
}
