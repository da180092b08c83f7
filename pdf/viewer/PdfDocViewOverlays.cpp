// The annotations the viewer draws itself over a page: those whose PDF
// annotation brings no appearance (the page draws the others). Text markups
// colour their rectangles (an opaque highlight multiplies the page), shapes
// and ink are stroked over the page in view pixels (squares, circles and
// polygons of cloudy border styles in scallops), notes get their icon, and
// the selected markup a frame.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "pdf/annot/PdfAnnot.h"
#include "pdf/render/PdfPageLayout.h"
#include "pdf/viewer/PdfAnnotEditor.h"
#include "pdf/viewer/PdfAnnotStore.h"
#include "pdf/viewer/PdfDocBackend.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfNoteIcon.h"
#include "pdf/viewer/PdfTextPage.h"
#include "skia/SkiaBitmap.h"
#include "skia/SkiaCanvas.h"
#include "skia/SkiaPaint.h"
#include "skia/SkiaPath.h"

using krskia::SkiaBitmap;
using krskia::SkiaCanvas;
using krskia::SkiaCap;
using krskia::SkiaConfig;
using krskia::SkiaIRect;
using krskia::SkiaJoin;
using krskia::SkiaMatrix;
using krskia::SkiaPaint;
using krskia::SkiaPaintStyle;
using krskia::SkiaPath;
using krskia::SkiaRect;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kSelectedFrame = 0xFF5998CFu;

// Dash intervals of border styles 1 to 6 (before scaling).
const float kDashes[6][4] = {{2, 2, 0, 0}, {3, 3, 0, 0}, {4, 4, 0, 0},
                             {4, 3, 2, 3}, {4, 3, 16, 3}, {8, 4, 4, 4}};

uint32_t WithOpacity(uint32_t argb, float opacity) {
  const float a = std::min(1.0f, std::max(0.0f, opacity)) * float(argb >> 24);
  return (argb & 0x00FFFFFFu) | uint32_t(std::lround(a)) << 24;
}

// An ellipse of four cubic arcs.
void AddOval(SkiaPath* p, double cx, double cy, double rx, double ry) {
  const double k = 0.5522847498;
  p->moveTo(cx + rx, cy);
  p->cubicTo(cx + rx, cy + k * ry, cx + k * rx, cy + ry, cx, cy + ry);
  p->cubicTo(cx - k * rx, cy + ry, cx - rx, cy + k * ry, cx - rx, cy);
  p->cubicTo(cx - rx, cy - k * ry, cx - k * rx, cy - ry, cx, cy - ry);
  p->cubicTo(cx + k * rx, cy - ry, cx + rx, cy - k * ry, cx + rx, cy);
  p->close();
}

// A closed polygon turning the way AddOval's ellipses do (clockwise on the
// view), so that filled together under the winding rule they add up.
void AddPolygon(SkiaPath* p, const double* xs, const double* ys, int32_t n) {
  if (n < 3) return;
  double area = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t j = (i + 1) % n;
    area += xs[i] * ys[j] - xs[j] * ys[i];
  }
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = area >= 0 ? k : n - 1 - k;
    if (k == 0) {
      p->moveTo(xs[i], ys[i]);
    } else {
      p->lineTo(xs[i], ys[i]);
    }
  }
  p->close();
}

// Multiplies a 5-6-5 pixel by the colour at its alpha (255 multiplies
// outright, less mixes the product with the pixel).
uint16_t MultiplyPixel(uint16_t v, uint32_t argb) {
  const uint32_t a = argb >> 24;
  const uint32_t tr = (argb >> 16) & 0xFF, tg = (argb >> 8) & 0xFF, tb = argb & 0xFF;
  uint32_t cr = (v >> 11) & 31, cg = (v >> 5) & 63, cb = v & 31;
  cr = (cr << 3) | (cr >> 2), cg = (cg << 2) | (cg >> 4), cb = (cb << 3) | (cb >> 2);
  auto mix = [a](uint32_t c, uint32_t t) { return c * (255 * 255 - a * (255 - t)) / (255 * 255); };
  return krskia::SkiaPack565(mix(cr, tr), mix(cg, tg), mix(cb, tb));
}

// Multiplies the 5-6-5 pixels of `r` (view pixels, already clipped) by the
// colour.
void MultiplyRect(SkiaBitmap* bitmap, const int32_t r[4], uint32_t argb) {
  for (int32_t y = r[1]; y < r[3]; ++y) {
    uint16_t* row = reinterpret_cast<uint16_t*>(bitmap->row(y));
    for (int32_t x = r[0]; x < r[2]; ++x) row[x] = MultiplyPixel(row[x], argb);
  }
}

// The same over the ellipse inscribed in (l, t, r, b) (view pixels), the
// pixels whose centres lie inside it, within `clip`.
void MultiplyOval(SkiaBitmap* bitmap, double l, double t, double r, double b, const int32_t clip[4],
                  uint32_t argb) {
  const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
  if (!(rx > 0) || !(ry > 0)) return;
  const int32_t y0 = std::max(clip[1], int32_t(std::floor(t))), y1 = std::min(clip[3], int32_t(std::ceil(b)));
  for (int32_t y = y0; y < y1; ++y) {
    const double dy = (y + 0.5 - cy) / ry;
    if (dy * dy >= 1) continue;
    const double half = rx * std::sqrt(1 - dy * dy);
    const int32_t x0 = std::max(clip[0], int32_t(std::ceil(cx - half - 0.5)));
    const int32_t x1 = std::min(clip[2], int32_t(std::floor(cx + half - 0.5)) + 1);
    uint16_t* row = reinterpret_cast<uint16_t*>(bitmap->row(y));
    for (int32_t x = x0; x < x1; ++x) row[x] = MultiplyPixel(row[x], argb);
  }
}

// A rectangle of a text markup (page units) with the baseline of its text
// (0 when it has none) and whether the text runs turned.
struct MarkupPiece {
  PdfAnnotRect rect;
  float baseline;
  bool vertical;
};

// The rectangles a text markup covers: the text of its page whose
// characters' centres lie in the markup's rectangles, one rectangle per
// text block and unbroken run, with the run's baseline; the markup's own
// rectangles (rounded to whole units) when no text takes part or the page
// has no text.
void MarkupGeometry(const PdfTextPage* text, const PdfAnnotEntry* e, std::vector<MarkupPiece>* out) {
  std::vector<float> rects;
  for (int32_t k = 0; k < e->rectCount(); ++k) {
    const PdfAnnotRect* r = e->rectAt(k);
    rects.push_back(float(std::lround(r->left)));
    rects.push_back(float(std::lround(r->top)));
    rects.push_back(float(std::lround(r->right - r->left)));
    rects.push_back(float(std::lround(r->bottom - r->top)));
  }
  const size_t count = rects.size() / 4;
  auto inside = [&](const PdfTextChar& ch) {
    const float cx = (ch.left + ch.right) / 2, cy = (ch.top + ch.bottom) / 2;
    for (size_t r = 0; r < count; ++r) {
      const float* q = &rects[4 * r];
      if (cx >= q[0] && cx <= q[0] + q[2] && cy >= q[1] && cy <= q[1] + q[3]) return true;
    }
    return false;
  };
  const size_t first = out->size();
  if (text != nullptr && count > 0) {
    bool open = false;
    int32_t block = -1;
    for (int32_t i = 0; i < text->textLength(); ++i) {
      const PdfTextChar* ch = text->charOfIndex(i);
      if (ch == nullptr || ch->synthetic != 0 || !inside(*ch)) {
        if (ch == nullptr || ch->synthetic == 0) open = false;
        continue;
      }
      const int32_t b = ch->line >= 0 && ch->line < text->lineCount() ? text->lineAt(ch->line).block : -1;
      const PdfAnnotRect r = {std::fmin(ch->left, ch->right), std::fmin(ch->top, ch->bottom),
                              std::fmax(ch->left, ch->right), std::fmax(ch->top, ch->bottom)};
      if (!open || b != block) {
        out->push_back({r, ch->baseline, ch->mode == 90});
        open = true;
        block = b;
        continue;
      }
      PdfAnnotRect& u = out->back().rect;
      u.left = std::fmin(u.left, r.left), u.top = std::fmin(u.top, r.top);
      u.right = std::fmax(u.right, r.right), u.bottom = std::fmax(u.bottom, r.bottom);
    }
  }
  if (out->size() > first) return;
  for (size_t r = 0; r < count; ++r) {
    const float* q = &rects[4 * r];
    out->push_back({{q[0], q[1], q[0] + q[2], q[1] + q[3]}, 0, false});
  }
}

struct Drawer {
  SkiaCanvas* canvas;
  SkiaMatrix toView;
  double zoomScale;  // zoom / 100
  double pointToView;
  // A 5-6-5 target whose pixels an opaque fill under a translucent
  // annotation multiplies (none for other targets), and where it may.
  SkiaBitmap* pixels565 = nullptr;
  int32_t clip[4] = {0, 0, 0, 0};
  // The pen tool shows the annotation being edited in the inverse of its
  // stroke and interior colours (alpha kept).
  bool inverted = false;

  uint32_t strokeOf(const PdfAnnotEntry* e) const { return colorOf(e->color()); }
  uint32_t interiorOf(const PdfAnnotEntry* e) const { return colorOf(uint32_t(e->attribute(2))); }
  uint32_t colorOf(uint32_t argb) const {
    return inverted ? (argb & 0xFF000000u) | (~argb & 0x00FFFFFFu) : argb;
  }

  void map(double x, double y, double* vx, double* vy) const { toView.map(x, y, vx, vy); }

  void strokePaint(SkiaPaint* paint, const PdfAnnotEntry* e, uint32_t color) const {
    paint->setColor(WithOpacity(color, e->opacity()));
    paint->setStyle(SkiaPaintStyle::stroke);
    paint->setStrokeWidth(float(std::max(1.0, e->borderWidth() * pointToView)));
    paint->setAntiAlias(true);
  }

  void fillPaint(SkiaPaint* paint, const PdfAnnotEntry* e, uint32_t color) const {
    paint->setColor(WithOpacity(color, e->opacity()));
    paint->setStyle(SkiaPaintStyle::fill);
    paint->setAntiAlias(true);
  }

  // One ending at view point (x, y); `theta` the direction in degrees with
  // y up, `atEnd` for the last point.
  void lineEnding(int32_t code, double x, double y, double theta, bool atEnd,
                  const PdfAnnotEntry* e, const SkiaPaint& stroke) const {
    if (code <= 0 || code > 9) return;
    const double s = zoomScale;
    auto at = [&](double degrees, double length, double* px, double* py) {
      const double a = degrees * kPi / 180.0;
      *px = x + length * std::cos(a);
      *py = y - length * std::sin(a);
    };
    const uint32_t interior = interiorOf(e);
    SkiaPath path;
    bool closed = false;
    SkiaPaint paint = stroke;
    switch (code) {
      case 6: {  // diamond
        const double h = 10 * s;
        path.moveTo(x, y - h);
        path.lineTo(x + h, y);
        path.lineTo(x, y + h);
        path.lineTo(x - h, y);
        path.close();
        closed = true;
        paint.setStrokeJoin(SkiaJoin::round);
        paint.setStrokeCap(SkiaCap::square);
        break;
      }
      case 7:  // circle
        AddOval(&path, x, y, 10 * s, 10 * s);
        closed = true;
        break;
      case 8: {  // square
        const double h = 10 * s;
        path.addRect(SkiaRect::make(float(x - h), float(y - h), float(x + h), float(y + h)));
        closed = true;
        break;
      }
      case 5:
      case 9: {  // butt, slash
        const double len = code == 5 ? 10 * s : 25 * s;
        const double a1 = code == 5 ? theta + 270 : theta + 240;
        const double a2 = code == 5 ? theta + 90 : theta + 60;
        double x1, y1, x2, y2;
        at(a1, code == 5 ? len : len / 2, &x1, &y1);
        at(a2, code == 5 ? len : len / 2, &x2, &y2);
        path.moveTo(x1, y1);
        path.lineTo(x2, y2);
        break;
      }
      default: {  // arrows 1 to 4
        const bool reversed = code == 3 || code == 4;
        double w1, w2;
        if (!atEnd) {
          w1 = reversed ? theta + 330 : theta + 210, w2 = reversed ? theta + 30 : theta + 150;
        } else {
          w1 = reversed ? theta + 210 : theta + 330, w2 = reversed ? theta + 150 : theta + 30;
        }
        double x1, y1, x2, y2;
        at(w1, 25 * s, &x1, &y1);
        at(w2, 25 * s, &x2, &y2);
        path.moveTo(x1, y1);
        path.lineTo(x, y);
        path.lineTo(x2, y2);
        closed = code == 2 || code == 4;
        if (closed) path.close();
        paint.setStrokeJoin(SkiaJoin::round);
        paint.setStrokeCap(SkiaCap::round);
        break;
      }
    }
    if (closed && (interior >> 24) != 0) {
      SkiaPaint fill;
      fillPaint(&fill, e, interior);
      canvas->drawPath(path, fill);
    }
    canvas->drawPath(path, paint);
  }

  // Endings of a Line or PolyLine through the view points `xs`, `ys`.
  void lineEndings(const PdfAnnotEntry* e, const double* xs, const double* ys, int32_t n,
                   const SkiaPaint& stroke) const {
    const int32_t word = e->attribute(0);
    if (n < 2 || word == 0) return;
    if (e->kind() != kPdfAnnotLine && e->kind() != kPdfAnnotPolyLine) return;
    const double start = std::atan2(-(ys[0] - ys[1]), xs[0] - xs[1]) * 180.0 / kPi;
    const double end = std::atan2(-(ys[n - 2] - ys[n - 1]), xs[n - 2] - xs[n - 1]) * 180.0 / kPi;
    lineEnding(word & 0xFF, xs[0], ys[0], start, false, e, stroke);
    lineEnding((word >> 8) & 0xFF, xs[n - 1], ys[n - 1], end, true, e, stroke);
  }

  // Arc of radius r round (cx, cy) from `start` degrees sweeping `sweep`
  // (clockwise on the view, y down), as short segments continuing `path`.
  static void arc(SkiaPath* path, double cx, double cy, double r, double start, double sweep,
                  bool first) {
    const int32_t steps = std::max(2, int32_t(std::ceil(std::fabs(sweep) / 6)));
    for (int32_t k = 0; k <= steps; ++k) {
      const double a = (start + sweep * k / steps) * kPi / 180.0;
      const double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
      if (first && k == 0) {
        path->moveTo(x, y);
      } else {
        path->lineTo(x, y);
      }
    }
  }

  // A cloudy border round a closed polygon of view points, scallops
  // facing out: arcs every 2d along each edge (d = r * cos 30), the first
  // at each vertex turning the corner. `circles` gets a full circle per
  // arc for the fill.
  static void cloudPolygon(const double* xs, const double* ys, int32_t n, double r,
                           SkiaPath* arcs, SkiaPath* circles) {
    if (n < 3 || !(r > 0)) return;
    agg::pod_bvector<double> px, py;
    for (int32_t k = 0; k < n; ++k) px.add(xs[k]), py.add(ys[k]);
    // Drop a closing point equal to the first.
    if (std::fabs(px[n - 1] - px[0]) < 1e-6 && std::fabs(py[n - 1] - py[0]) < 1e-6) --n;
    if (n < 3) return;
    // Scallops bulge to the left of the way round (y down); when that side
    // is inside, go round the other way.
    {
      const double mx = (px[0] + px[1]) / 2, my = (py[0] + py[1]) / 2;
      const double dx = px[1] - px[0], dy = py[1] - py[0], len = std::hypot(dx, dy);
      if (len > 0) {
        const double tx = mx + 2 * dy / len, ty = my - 2 * dx / len;
        bool inside = false;
        for (int32_t i = 0, j = n - 1; i < n; j = i++) {
          if ((py[i] > ty) != (py[j] > ty) &&
              tx < (px[j] - px[i]) * (ty - py[i]) / (py[j] - py[i]) + px[i]) {
            inside = !inside;
          }
        }
        if (inside) {
          for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
            std::swap(px[i], px[j]);
            std::swap(py[i], py[j]);
          }
        }
      }
    }
    const double d = std::sqrt(r * r - (r / 2) * (r / 2));
    auto direction = [&](int32_t i) {
      const int32_t j = (i + 1) % n;
      return std::atan2(py[j] - py[i], px[j] - px[i]) * 180.0 / kPi;
    };
    int32_t total = 0;
    for (int32_t i = 0; i < n && total < 20000; ++i) {
      const int32_t j = (i + 1) % n;
      const double len = std::hypot(px[j] - px[i], py[j] - py[i]);
      if (len <= 0) continue;
      const double dir = direction(i), prev = direction((i + n - 1) % n);
      // The turn at the vertex (-180 to 180, positive turning right on
      // the view).
      const double turn = std::fmod(dir - prev + 540.0, 360.0) - 180.0;
      for (int32_t k = 0; k * 2 * d < len - 1e-9 && total < 20000; ++k, ++total) {
        const double cx = px[i] + (px[j] - px[i]) * (k * 2 * d) / len;
        const double cy = py[i] + (py[j] - py[i]) * (k * 2 * d) / len;
        // Arcs every 2d from the vertex, each 160 - 30 degrees from 200
        // degrees past the edge's direction; the first turns the corner
        // from where the edge before left off (a square's 250 - 30).
        const double start = k == 0 ? prev + 200 : dir + 200;
        const double sweep = k == 0 ? std::max(10.0, 130 + turn) : 130;
        arc(arcs, cx, cy, r, start, sweep, true);
        AddOval(circles, cx, cy, r, r);
      }
    }
  }

  // A cloudy border round the rectangle (l, t, r, b), clockwise on the view
  // from its top-left corner: on each side arcs every 2d from the corner,
  // the first turning the corner (250 - 30 degrees), the others 160 - 30
  // degrees, starting 110 and 200 degrees past the side's direction.
  static void cloudRect(double l, double t, double r, double b, double radius, SkiaPath* arcs,
                        SkiaPath* circles) {
    if (!(radius > 0) || !(r > l) || !(b > t)) return;
    const double d = std::sqrt(radius * radius - (radius / 2) * (radius / 2));
    const double xs[4] = {l, r, r, l}, ys[4] = {t, t, b, b};
    for (int32_t side = 0; side < 4; ++side) {
      const int32_t next = (side + 1) % 4;
      const double dx = xs[next] - xs[side], dy = ys[next] - ys[side];
      const double len = std::hypot(dx, dy), dir = 90.0 * side;
      for (int32_t k = 0; k * 2 * d < len - 1e-9 && k < 5000; ++k) {
        const double cx = xs[side] + dx * (k * 2 * d) / len, cy = ys[side] + dy * (k * 2 * d) / len;
        // Each arc its own stroke: its start lies inside the arc before.
        arc(arcs, cx, cy, radius, dir + (k == 0 ? 110 : 200), k == 0 ? 220 : 130, true);
        AddOval(circles, cx, cy, radius, radius);
      }
    }
  }

  // A cloudy border round an ellipse: arcs of 140 degrees every
  // 360 / count degrees, count = circumference / (1.8 r).
  static void cloudEllipse(double cx, double cy, double rx, double ry, double r, SkiaPath* arcs,
                           SkiaPath* circles) {
    if (!(r > 0) || !(rx > 0) || !(ry > 0)) return;
    const double length = 2 * kPi * std::sqrt((rx * rx + ry * ry) / 2);
    const int32_t count = std::min<int32_t>(20000, std::max<int32_t>(3, int32_t(length / (1.8 * r))));
    for (int32_t k = 0; k < count; ++k) {
      const double phi = 360.0 * k / count, a = phi * kPi / 180.0;
      const double x = cx + rx * std::cos(a), y = cy + ry * std::sin(a);
      arc(arcs, x, y, r, phi - 70, 140, k == 0);
      AddOval(circles, x, y, r, r);
    }
    arcs->close();
  }

  // Border styles 7 and 8: scallops of radius 15 or 25 at 100 %.
  bool cloudy(const PdfAnnotEntry* e, const double* xs, const double* ys, int32_t m,
              const SkiaPaint& stroke) const {
    const int32_t style = e->attribute(1);
    if (style != 7 && style != 8) return false;
    const double r = std::max(1.0, double(std::lround((style == 7 ? 15 : 25) * zoomScale)));
    SkiaPath arcs, fill;
    if (e->kind() == kPdfAnnotCircle) {
      const double l = std::min(xs[0], xs[1]), rr = std::max(xs[0], xs[1]);
      const double t = std::min(ys[0], ys[1]), b = std::max(ys[0], ys[1]);
      cloudEllipse((l + rr) / 2, (t + b) / 2, (rr - l) / 2, (b - t) / 2, r, &arcs, &fill);
      AddOval(&fill, (l + rr) / 2, (t + b) / 2, (rr - l) / 2, (b - t) / 2);
    } else if (e->kind() == kPdfAnnotSquare) {
      const double l = std::min(xs[0], xs[1]), rr = std::max(xs[0], xs[1]);
      const double t = std::min(ys[0], ys[1]), b = std::max(ys[0], ys[1]);
      const double cx[4] = {l, rr, rr, l}, cy[4] = {t, t, b, b};
      cloudRect(l, t, rr, b, r, &arcs, &fill);
      AddPolygon(&fill, cx, cy, 4);
    } else {
      cloudPolygon(xs, ys, m, r, &arcs, &fill);
      AddPolygon(&fill, xs, ys, m);
    }
    const uint32_t interior = interiorOf(e);
    if ((interior >> 24) != 0) {
      SkiaPaint paint;
      fillPaint(&paint, e, interior);
      canvas->drawPath(fill, paint);
    }
    SkiaPaint line = stroke;
    line.setStrokeJoin(SkiaJoin::round);
    canvas->drawPath(arcs, line);
    return true;
  }

  void shape(const PdfAnnotEntry* e) const {
    SkiaPaint stroke;
    strokePaint(&stroke, e, strokeOf(e));
    const uint32_t interior = interiorOf(e);
    const int32_t style = e->attribute(1);
    for (int32_t i = 0; i < e->pathCount(); ++i) {
      int32_t n = 0;
      const PdfAnnotPoint* p = e->pathAt(i, &n);
      if (n == 0) continue;
      const int32_t m = std::min<int32_t>(n, 4096);
      double xs[4096], ys[4096];
      for (int32_t k = 0; k < m; ++k) map(p[k].x, p[k].y, &xs[k], &ys[k]);
      SkiaPath path;
      switch (e->kind()) {
        case kPdfAnnotInk: {
          SkiaPaint ink = stroke;
          ink.setStrokeJoin(SkiaJoin::round);
          ink.setStrokeCap(SkiaCap::round);
          path.moveTo(xs[0], ys[0]);
          for (int32_t k = 1; k < m; ++k) path.lineTo(xs[k], ys[k]);
          if (m == 1) path.lineTo(xs[0] + 0.01, ys[0]);
          canvas->drawPath(path, ink);
          break;
        }
        case kPdfAnnotLine: {
          if (m < 2) break;
          SkiaPaint line = stroke;
          if (style >= 1 && style <= 6) {
            float d[4];
            const int32_t count = style <= 3 ? 2 : 4;
            for (int k = 0; k < count; ++k) d[k] = float(kDashes[style - 1][k] * 2 * zoomScale);
            line.setDash(d, count, 0);
          }
          path.moveTo(xs[0], ys[0]);
          path.lineTo(xs[1], ys[1]);
          canvas->drawPath(path, line);
          lineEndings(e, xs, ys, 2, stroke);
          break;
        }
        case kPdfAnnotSquare:
        case kPdfAnnotCircle: {
          if (m < 2) break;
          const double l = std::min(xs[0], xs[1]), r = std::max(xs[0], xs[1]);
          const double t = std::min(ys[0], ys[1]), b = std::max(ys[0], ys[1]);
          if (cloudy(e, xs, ys, m, stroke)) break;
          if (e->kind() == kPdfAnnotSquare) {
            path.addRect(SkiaRect::make(float(l), float(t), float(r), float(b)));
          } else {
            AddOval(&path, (l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2);
          }
          if ((interior >> 24) != 0) {
            // An opaque interior of a translucent shape multiplies the page
            // below, so the text under it stays dark.
            const uint32_t tinted = WithOpacity(interior, e->opacity());
            if ((interior >> 24) == 0xFF && e->opacity() < 1.0f && pixels565 != nullptr) {
              if (e->kind() == kPdfAnnotSquare) {
                const int32_t v[4] = {std::max(clip[0], int32_t(std::lround(l))),
                                      std::max(clip[1], int32_t(std::lround(t))),
                                      std::min(clip[2], int32_t(std::lround(r))),
                                      std::min(clip[3], int32_t(std::lround(b)))};
                if (v[0] < v[2] && v[1] < v[3]) MultiplyRect(pixels565, v, tinted);
              } else {
                MultiplyOval(pixels565, l, t, r, b, clip, tinted);
              }
            } else {
              SkiaPaint fill;
              fillPaint(&fill, e, interior);
              canvas->drawPath(path, fill);
            }
          }
          canvas->drawPath(path, stroke);
          break;
        }
        default: {  // Polygon, PolyLine
          if (m >= 3 && cloudy(e, xs, ys, m, stroke)) break;
          SkiaPaint line = stroke;
          line.setStrokeJoin(SkiaJoin::miter);
          line.setStrokeCap(SkiaCap::butt);
          path.moveTo(xs[0], ys[0]);
          for (int32_t k = 1; k < m; ++k) path.lineTo(xs[k], ys[k]);
          if (e->kind() == kPdfAnnotPolygon) {
            path.close();
            if ((interior >> 24) != 0) {
              SkiaPaint fill;
              fillPaint(&fill, e, interior);
              canvas->drawPath(path, fill);
            }
          }
          canvas->drawPath(path, line);
          lineEndings(e, xs, ys, m, stroke);
          break;
        }
      }
    }
  }
};

}  // namespace

void PdfDocView::drawAnnotations(SkiaCanvas* canvas, int32_t page, const SkiaIRect& region) {
  if (m_doc == nullptr || m_doc->layout == nullptr) return;
  drawPageAnnotations(canvas, &m_bitmap, page, getPageToViewMatrix(page), region,
                      m_doc->layout->resolution());
}

void PdfDocView::drawPageAnnotations(SkiaCanvas* canvas, SkiaBitmap* target, int32_t page,
                                     const SkiaMatrix& toTarget, const SkiaIRect& region,
                                     double resolution) {
  PdfDocBackend* b = backend();
  PdfAnnotStore* store = b != nullptr ? b->annotStore() : nullptr;
  if (canvas == nullptr || target == nullptr || store == nullptr || m_doc == nullptr) return;
  PdfValueArray list;
  bool exists = false;
  KIB_TRY(KrGetContext()) { exists = store->getPageAnnots(page, true, false, &list); }
  KIB_CATCH(failure) {
    (void)failure;
    exists = false;  // annotations that cannot be read are not drawn
  }
  if (!exists) return;
  Drawer d;
  d.canvas = canvas;
  d.toView = toTarget;
  // Dashes, line endings and scallops follow the zoom (the target's
  // resolution against that of 100 %), border widths the resolution.
  const double full = m_doc->layout != nullptr ? m_doc->layout->resolutionFor(100.0) : 0;
  d.zoomScale = full > 0 ? resolution / full : resolution / 72.0;
  d.pointToView = resolution / 72.0;
  const int32_t w = target->width(), h = target->height();
  const bool pixels565 = target->config() == SkiaConfig::rgb565;
  if (pixels565) {
    d.pixels565 = target;
    d.clip[0] = std::max(0, region.left), d.clip[1] = std::max(0, region.top);
    d.clip[2] = std::min(w, region.right), d.clip[3] = std::min(h, region.bottom);
  }
  // A page rectangle in target pixels: its corners mapped, near edges
  // rounded down and far edges up.
  auto mapRect = [&](const PdfAnnotRect& pr, int32_t out[4]) {
    double x0, y0, x1, y1;
    toTarget.map(pr.left, pr.top, &x0, &y0);
    toTarget.map(pr.right, pr.bottom, &x1, &y1);
    out[0] = int32_t(std::floor(std::fmin(x0, x1))), out[1] = int32_t(std::floor(std::fmin(y0, y1)));
    out[2] = int32_t(std::ceil(std::fmax(x0, x1))), out[3] = int32_t(std::ceil(std::fmax(y0, y1)));
  };
  auto viewRect = [&](const PdfAnnotRect& pr, int32_t out[4]) {
    mapRect(pr, out);
    out[3] += 1;  // the bottom one pixel lower, as the markup's text line
    out[0] = std::max({out[0], 0, region.left}), out[1] = std::max({out[1], 0, region.top});
    out[2] = std::min({out[2], w, region.right}), out[3] = std::min({out[3], h, region.bottom});
    return out[0] < out[2] && out[1] < out[3];
  };
  auto* const* entries = static_cast<PdfAnnotEntry* const*>(list.data);
  for (int32_t i = 0; i < list.count; ++i) {
    const PdfAnnotEntry* e = entries[i];  // the live copy stands in while edited
    const bool selected = m_selectedAnnot[0] == page && m_selectedAnnot[1] == i;
    switch (e->kind()) {
      case kPdfAnnotHighlight:
      case kPdfAnnotUnderline:
      case kPdfAnnotStrikeOut: {
        if ((e->color() >> 24) == 0) break;
        if (!selected && e->hasAppearance()) break;
        std::vector<MarkupPiece> pieces;
        MarkupGeometry(e->geometryKind() == kPdfAnnotGeometryText ? b->textPage(page) : nullptr, e,
                       &pieces);
        double sx0, sy0, sx1, sy1;
        toTarget.map(0, 0, &sx0, &sy0);
        toTarget.map(1, 1, &sx1, &sy1);
        const float fivePixels = std::fabs(sx1 - sx0) > 0 ? float(5 / std::fabs(sx1 - sx0)) : 5.0f;
        for (const MarkupPiece& piece : pieces) {
          PdfAnnotRect r = piece.rect;
          if (selected) {
            int32_t f[4];
            if (viewRect(r, f)) {
              SkiaPaint frame;
              frame.setColor(kSelectedFrame);
              frame.setStyle(SkiaPaintStyle::stroke);
              frame.setStrokeWidth(2);
              canvas->drawRect(SkiaRect::make(float(f[0]), float(f[1]), float(f[2]), float(f[3])),
                               frame);
            }
          }
          if (e->hasAppearance()) continue;
          // Underlines sit on the text's baseline (the rectangle's bottom
          // when it has none), strike-outs across its middle, max(height /
          // 12, 1) units thick; along turned text a band five pixels wide
          // at the line's right edge or down its middle.
          const float thick = std::max((r.bottom - r.top) / 12.0f, 1.0f);
          if (piece.vertical) {
            if (e->kind() == kPdfAnnotUnderline) {
              r.left = r.right - fivePixels;
            } else if (e->kind() == kPdfAnnotStrikeOut) {
              const float mid = (r.left + r.right) / 2;
              r.left = mid - fivePixels / 2, r.right = mid + fivePixels / 2;
            }
          } else if (e->kind() == kPdfAnnotUnderline) {
            const bool onBaseline = piece.baseline > r.top && piece.baseline < r.bottom;
            if (onBaseline) {
              r.top = piece.baseline, r.bottom = piece.baseline + thick;
            } else {
              r.top = r.bottom - thick;
            }
          } else if (e->kind() == kPdfAnnotStrikeOut) {
            const float mid = (r.top + r.bottom) / 2;
            r.top = mid - thick / 2, r.bottom = mid + thick / 2;
          }
          int32_t v[4];
          if (!viewRect(r, v)) continue;
          // The markup's own colour: an opaque one multiplies a highlight
          // into the page, a translucent one lies over it.
          const uint32_t color = e->color();
          if (e->kind() == kPdfAnnotHighlight && (color >> 24) == 0xFF && pixels565) {
            MultiplyRect(target, v, color);
          } else {
            SkiaPaint fill;
            fill.setColor(color);
            canvas->drawRect(SkiaRect::make(float(v[0]), float(v[1]), float(v[2]), float(v[3])),
                             fill);
          }
        }
        break;
      }
      case kPdfAnnotInk:
      case kPdfAnnotCircle:
      case kPdfAnnotSquare:
      case kPdfAnnotLine:
      case kPdfAnnotPolygon:
      case kPdfAnnotPolyLine: {
        // The annotation being edited shows its box, and its handle goes
        // to the host.
        const PdfAnnotEntry* copy = m_editor != nullptr ? m_editor->liveCopy(page, i) : nullptr;
        if (copy != nullptr) {
          const bool dragging = m_editor->isDragging();
          // Lines and open or closed polylines are dragged without a box.
          const bool lineLike = copy->kind() == kPdfAnnotLine || copy->kind() == kPdfAnnotPolygon ||
                                copy->kind() == kPdfAnnotPolyLine;
          float bounds[4];
          if (!(dragging && lineLike) && m_editor->copyBounds(bounds)) {
            int32_t v[4];
            mapRect({bounds[0], bounds[1], bounds[2], bounds[3]}, v);
            const SkiaRect r = SkiaRect::make(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
            SkiaPaint box;
            box.setColor(m_editor->isMoving() ? 0x999BFF5Cu : 0x2200FFFFu);
            canvas->drawRect(r, box);
            if (!dragging && target == &m_bitmap) {
              annotHandle.kind = copy->kind() == kPdfAnnotLine ? 9 : 19;
              for (int k = 0; k < 4; ++k) annotHandle.rect[k] = annotHandle.outer[k] = v[k];
              annotHandle.selected = i + 1;
            }
            if (dragging) {
              SkiaPaint edge;
              edge.setColor(0xFF808080u);
              edge.setStyle(SkiaPaintStyle::stroke);
              canvas->drawRect(r, edge);
            }
          }
          e = copy;
        }
        d.inverted = copy != nullptr && m_host != nullptr && m_host->editTool() == 9;
        // A shape without a border colour still shows its inside (its
        // outline is then drawn clear).
        if (!e->hasAppearance() && ((e->color() >> 24) != 0 || (uint32_t(e->attribute(2)) >> 24) != 0)) d.shape(e);
        d.inverted = false;
        break;
      }
      case kPdfAnnotText: {
        if (e->hasAppearance() || e->rectCount() == 0) break;
        // The note's icon at its rectangle's top-left corner; a selected
        // note is framed in the inverse of its colour.
        const krskia::SkiaBitmap* icon =
            b->noteIcons() != nullptr ? b->noteIcons()->icon(e->attribute(0), e->color()) : nullptr;
        if (icon == nullptr) break;
        double x = 0, y = 0;
        toTarget.map(e->rectAt(0)->left, e->rectAt(0)->top, &x, &y);
        x = std::floor(x), y = std::floor(y);
        if (selected) {
          SkiaPaint frame;
          frame.setColor(~e->color() | 0x60000000u);
          frame.setStyle(SkiaPaintStyle::stroke);
          frame.setStrokeWidth(5);
          canvas->drawRect(SkiaRect::make(float(x - 2), float(y - 2), float(x + icon->width() - 1),
                                          float(y + icon->height() - 1)),
                           frame);
        }
        canvas->drawBitmap(*icon, SkiaMatrix::translate(x, y),
                           uint8_t(std::lround(std::min(1.0f, std::max(0.0f, e->opacity())) * 255)));
        break;
      }
      default:
        break;
    }
  }
  PdfValueArray::clear(&list);
  // In page-flip mode the strokes drawn on the page, over its annotations.
  PdfAnnotStore* ink = (m_doc->viewMode & kPdfViewPageFlip) == kPdfViewPageFlip ? b->flipInkStore() : nullptr;
  const PdfValueArray* strokes = ink != nullptr ? ink->pageList(page) : nullptr;
  for (int32_t i = 0; strokes != nullptr && i < strokes->count; ++i) {
    const PdfAnnotEntry* e = static_cast<PdfAnnotEntry* const*>(strokes->data)[i];
    if (e != nullptr && (e->color() >> 24) != 0) d.shape(e);
  }
}
