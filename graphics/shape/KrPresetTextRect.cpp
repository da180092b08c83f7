// The text-rectangle catalogue: a constant rectangle or a builder per
// preset number. Everything is computed in double; "trunc" converts toward
// zero. A builder reads its inputs through Rules, which knows the unit
// system, the box proportions and the given bytes of the adjust values.
#include "graphics/shape/KrPresetTextRect.h"

#include <algorithm>
#include <cmath>

#include "common/geometry/KrMath.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/ShapeGeometryContext.h"

namespace {

// Converts toward zero but keeps the result a double. NaN becomes 0 and values outside the int32
// range stop at its ends, because casting either to int32_t would be undefined. So 166.67 gives
// 166 and -0.9 gives 0.
double trunc32(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647.0;
  if (v <= -2147483648.0) return -2147483648.0;
  return static_cast<double>(static_cast<int32_t>(v));
}

// Chooses what a DrawingML adjust value is a share of: kPlain takes it as it is, kX and kY turn a
// share of the shorter side into one of the width or height, and kHalf halves it. For legacy
// values all four give the same v x 1000 / 21600.
enum Rule { kPlain, kX, kY, kHalf };

// Reads inputs for the builders and stores their result. Edges are per mille of the box (0 to
// 1000), whatever unit the adjust values use. It holds a reference to the context, so it must not
// outlive it.
struct Rules {
  ShapeGeometryContext& ctx;
  KrRect box;
  bool dml;
  // m and M are the shorter and longer side. sx and sy turn a per-mille share of the shorter side
  // into one of the width or height: in a 2000 x 1000 box sx is 0.5 and sy is 1, so 166 becomes 83
  // across and 166 down.
  double w, h, m, M, sx, sy;

  // Divides by both sides, so the box must have a width and a height; ComputePresetTextRect turns
  // away empty boxes before it gets here.
  explicit Rules(ShapeGeometryContext& c)
      : ctx(c),
        box(c.box[0], c.box[1], c.box[2], c.box[3]),
        dml(c.props->isOoxml()),
        w(double(c.box[2]) - c.box[0]),
        h(double(c.box[3]) - c.box[1]) {
    m = std::min(w, h);
    M = std::max(w, h);
    sx = m / w;
    sy = m / h;
  }

  bool given(int i) const { return ctx.given[i] != 0; }
  double adj(int i) const { return ctx.adjust[i]; }
  // The result is truncated at this point, before a builder calculates with it: 16667 in DrawingML
  // gives 166 and not 166.67, and a legacy 5400 gives 250.
  double conv(Rule rule, double v) const {
    switch (rule) {
      case kX:
        return AdjustToPermilleX(box, v, dml, false);
      case kY:
        return AdjustToPermilleY(box, v, dml, false);
      case kHalf:
        return AdjustToPermilleX(box, v, dml, true);
      default:
        return trunc32(v * 1000.0 / (dml ? 100000.0 : 21600.0));
    }
  }
  // The converted input i (through the raw transform f), or the raw absent
  // value of the shape's unit system converted by the same rule.
  template <typename F>
  double in(Rule rule, int i, double legacyAbsent, double dmlAbsent, F f) const {
    // The transform f is applied to a given value but not to the default, so a caller passes the
    // default already transformed: 35023 goes with complement because 100000 - 64977 is 35023.
    return conv(rule, given(i) ? f(adj(i)) : (dml ? dmlAbsent : legacyAbsent));
  }
  double in(Rule rule, int i, double legacyAbsent, double dmlAbsent) const {
    return in(rule, i, legacyAbsent, dmlAbsent, [](double v) { return v; });
  }
  // The converted input, or a per-mille value used unchanged.
  double inN(Rule rule, int i, double absent) const {
    // The default skips the conversion, so one per-mille number serves both unit systems.
    return given(i) ? conv(rule, adj(i)) : absent;
  }
  template <typename F>
  double inN(Rule rule, int i, double absent, F f) const {
    return given(i) ? conv(rule, f(adj(i))) : absent;
  }
  // Converts the default even when the input is given. Builders pass it to finish as the inset of
  // the unadjusted shape, against which the actual inset is compared.
  double absent(Rule rule, double legacyAbsent, double dmlAbsent) const {
    return conv(rule, dml ? dmlAbsent : legacyAbsent);
  }

  // Truncates and stores the edges as they come, without the inset correction and the crossed-edge
  // check that finish applies.
  void direct(double l, double t, double r, double b) const {
    *ctx.props->windowRect() =
        KrRect(int32_t(trunc32(l)), int32_t(trunc32(t)), int32_t(trunc32(r)), int32_t(trunc32(b)));
  }
  // With ref left at 0 no correction is made and just the crossed-edge check remains; a positive
  // ref turns on the comparison with inset.
  void finish(double l, double t, double r, double b, double inset = 0, double ref = 0) const {
    StorePresetTextRect(ctx, l, t, r, b, inset, ref);
  }
  // The -1 is a marker, not a measure: it selects the branch of StorePresetTextRect that moves all
  // four edges inward.
  void shrink(double l, double t, double r, double b) const { finish(l, t, r, b, 0, -1); }
  // Takes the ellipse points at 135 degrees (upper left) and 315 degrees (lower right) as corners,
  // which gives the inscribed square. For x = y = 0 and s = 1000 that is 146, 146, 854, 854.
  void circle(double x, double y, double s, bool directStore) const {
    KrPoint p, q;
    InscribedEllipsePoints(x, y, s, s, 135.0f, &p, 315.0f, &q);
    if (directStore) {
      direct(p.x, p.y, q.x, q.y);
    } else {
      finish(p.x, p.y, q.x, q.y);
    }
  }
};

// Turns a DrawingML size into what it leaves over of the whole: a shaft of 60000 leaves 40000, the
// sum of the margins on its two sides.
double complement(double v) { return 100000.0 - v; }
// Turns a distance from the centre into one from the edge, in DrawingML units: 37500 becomes
// 12500.
double half50(double v) { return 50000.0 - v; }

// Looks up presets whose rectangle depends on neither adjust values nor box proportions. The rows
// are already per mille and are searched in order, so they need no sorting. On false, out is left
// untouched.
bool constantRow(int32_t n, KrRect* out) {
  struct Row {
    int16_t n;
    int16_t l, t, r, b;
  };
  static const Row kRows[] = {
      {4, 250, 250, 750, 750},    {17, 41, 41, 958, 958},      {38, 0, 0, 1000, 1000},
      {62, 41, 41, 958, 958},     {71, 215, 349, 780, 599},    {72, 250, 366, 680, 741},
      {106, 166, 166, 800, 800},  {110, 250, 250, 750, 750},   {111, 196, 0, 803, 1000},
      {112, 118, 0, 881, 1000},   {113, 131, 131, 1000, 1000}, {114, 0, 0, 1000, 800},
      {115, 0, 170, 860, 800},    {116, 70, 166, 930, 833},    {117, 236, 0, 763, 1000},
      {118, 0, 196, 1000, 1000},  {119, 196, 0, 803, 1000},    {121, 0, 196, 1000, 1000},
      {122, 0, 200, 1000, 800},   {125, 250, 250, 750, 750},   {126, 250, 250, 750, 750},
      {127, 250, 500, 750, 1000}, {128, 250, 0, 750, 500},     {130, 160, 0, 840, 1000},
      {132, 0, 314, 1000, 875},   {133, 125, 0, 685, 1000},    {134, 160, 0, 860, 1000},
      {176, 50, 50, 950, 950},    {177, 0, 0, 1000, 777},      {307, 133, 390, 867, 610},
      {308, 200, 200, 800, 800},  {310, 200, 200, 800, 800},   {311, 200, 200, 800, 800},
      {312, 200, 200, 800, 800},  {309, 250, 250, 750, 750},   {313, 142, 142, 857, 857},
      {314, 142, 142, 857, 857},  {315, 142, 142, 857, 857},   {316, 200, 200, 800, 800},
      {317, 200, 200, 800, 800},  {318, 200, 200, 800, 800},   {323, 200, 200, 800, 800},
  };
  for (const Row& row : kRows) {
    if (row.n == n) {
      *out = KrRect(row.l, row.t, row.r, row.b);
      return true;
    }
  }
  return false;
}

// --- figures --------------------------------------------------------------------------------

bool buildFigure(int32_t n, const Rules& R) {
  const double sx = R.sx, sy = R.sy;
  switch (n) {
    case 3:
    case 63:
    case 99:
    case 120:
    case 123:
    case 124:
    case 131:
      R.circle(0, 0, 1000, true);
      return true;
    case 23:
    case 57:
    case 96:
      R.circle(0, 0, 1000, false);
      return true;
    case 135: {
      KrPoint p, q;
      // The points at 45 and 315 degrees lie on the right half of the ellipse; the left edge stays
      // on the box, so the result is 0, 146, 854, 854.
      InscribedEllipsePoints(0, 0, 1000, 1000, 45.0f, &p, 315.0f, &q);
      R.direct(0, p.y, q.x, q.y);
      return true;
    }
    case 183: {
      // The ellipse is inset by a on all sides. The default 250 leaves a diameter of 500 and
      // corners at 323 and 677. Above 500 the diameter turns negative, the corners swap, and
      // finish collapses the crossed edges to 0.
      double a = R.inN(kPlain, 0, 250);
      R.circle(a, a, 1000 - 2 * a, false);
      return true;
    }
    case 184: {
      // f is a fraction from 0 to 1, not per mille, and scales the horizontal edges alone. With
      // the default 0.5 the points at 150 and 330 degrees give 33, 250, 500, 750.
      double f = R.given(0) ? R.adj(0) / (R.dml ? 100000.0 : 21600.0) : 0.5;
      KrPoint p, q;
      InscribedEllipsePoints(0, 0, 1000, 1000, 150.0f, &p, 330.0f, &q);
      R.finish(f * p.x, p.y, f * 1000, q.y);
      return true;
    }
    case 95: {
      float phi = 0.0f;
      if (R.given(0)) {
        // The value is read as a 16.16 angle, of which the upper 16 bits are whole degrees. The
        // angle sets just the bottom edge: 45 degrees gives phi 315 and a bottom of 854, while an
        // absent value keeps phi 0 and a bottom of 500.
        uint32_t theta = static_cast<uint32_t>(R.ctx.adjust[0]) >> 16;
        phi = theta <= 89 ? 360.0f - float(theta) : float(theta) - 180.0f;
      }
      KrPoint p;
      InscribedEllipsePoints(0, 0, 1000, 1000, phi, &p, 0.0f, nullptr);
      R.finish(0, 0, 1000, p.y);
      return true;
    }
    case 12:
    case 324:
    case 325: {
      if (!R.dml) {
        R.direct(320, 400, 680, 780);
        return true;
      }
      // The defaults are already distances from the edge, as half50 would return them. For preset
      // 12, 30902 gives a = 309, so k is 349.4, the top 404.5 and the bottom 791.
      double a = R.in(kPlain, 0, 0, n == 12 ? 30902 : 21132, half50);
      if (n == 324) {
        double k = a * 650 / 500 - 1000.0 / 11, j = a * 250 / 500 + 250;
        R.direct(k, j, 1000 - k, 1000 - j);
      } else {
        double k = a * 375 / 500 + 2000.0 / 17;
        R.direct(k, a * 250 / 500 + 250, 1000 - k, (n == 12 ? 1100 : 1000) - a);
      }
      return true;
    }
    case 187: {
      double a = R.dml ? R.in(kPlain, 0, 8100, 41900, half50) : R.in(kPlain, 0, 8100, 41900);
      // The margin grows in a straight line with a, from 1000/7 at a = 0 to 500 at a = 500, where
      // the rectangle shrinks to the centre.
      double k = a * (2500.0 / 7) / 500 + 1000.0 / 7;
      R.direct(k, k, 1000 - k, 1000 - k);
      return true;
    }
    case 58:
    case 326:
    case 327: {
      double a;
      if (n == 58) {
        // Preset 58 has a per-mille default (140) for both unit systems, while the other two have
        // raw defaults that still need converting.
        a = R.dml ? R.inN(kPlain, 0, 140, half50) : R.inN(kPlain, 0, 140);
      } else {
        double d = n == 326 ? 7467 : 12500;
        a = R.dml ? R.in(kPlain, 0, 8100, d, half50) : R.in(kPlain, 0, 8100, d);
      }
      R.circle(a, a, 1000 - 2 * a, true);
      return true;
    }
    case 18:
    case 59:
    case 60:
    case 92: {
      double a;
      if (!R.dml) {
        a = R.in(kPlain, 0, 2500, 2500);
      } else if (R.given(0) && R.adj(0) >= 50000) {
        a = 0;
      } else {
        a = R.in(kPlain, 0, 12500, 12500, half50);
      }
      R.circle(a, a, 1000 - 2 * a, true);
      return true;
    }
    case 2: {
      double a = R.inN(kPlain, 0, 166);
      double l = a * sx / 2, t = a * sy / 2;
      // The reference is the default 166 scaled like l in a box at least as wide as it is high, so
      // an unadjusted shape there gets no correction: 2000 x 1000 gives l = 41.5, t = 83 and a
      // reference of 41.5.
      R.finish(l, t, 1000 - l, 1000 - t, l, 166 * R.m / R.M / 2);
      return true;
    }
    case 5: {
      double a = R.inN(kPlain, 0, 500);
      // The side edges are the midpoints of the lines from the apex at a to the two bottom
      // corners, so they stay 500 apart. With a = 500 they are 250 and 750, and shrink then moves
      // all edges by 3 to 253, 503, 747, 997.
      R.shrink(a / 2, 500, 1000 - (1000 - a) / 2, 1000);
      return true;
    }
    case 6: {
      int32_t wi = R.ctx.box[2] - R.ctx.box[0], hi = R.ctx.box[3] - R.ctx.box[1];
      // This is an integer division, so the left edge moves in steps of 50 as the box gets wider:
      // 5 for a box narrower than high, 55 for a square, 105 at 2000 x 1000.
      double q = hi != 0 ? double(wi / hi) : 0;
      R.direct(50 * q + 5, 500, 500, 1000);
      return true;
    }
    case 7: {
      double a = R.in(kX, 0, 5400, 25000);
      // Both branches give 375 at a = 500, so the margin does not jump there. Above that it grows
      // more slowly and reaches 500 only at a = 1000, which keeps the edges from crossing before
      // then.
      double k = a <= 500 ? a - a * 0.25 : 500 - (1000 - a) * 0.25;
      R.shrink(k, k, 1000 - k, 1000 - k);
      return true;
    }
    case 8: {
      double a = R.in(kX, 0, 5400, 25000);
      R.finish(a, a, 1000 - a, 1000 - a, a, R.absent(kX, 5400, 25000));
      return true;
    }
    case 9: {
      double a = R.in(kPlain, 0, 5400, 25000);
      R.shrink(a / 2, a / 2, 1000 - a / 2, 1000 - a / 2);
      return true;
    }
    case 10: {
      double a = R.inN(kPlain, 0, 292);
      // Half the corner cut puts the rectangle's corner on the middle of the slanted edge: at 2000
      // x 1000 the default 292 gives 73 across and 146 down, before shrink moves them in.
      R.shrink(a * sx / 2, a * sy / 2, 1000 - a * sx / 2, 1000 - a * sy / 2);
      return true;
    }
    case 11: {
      double a = R.inN(kPlain, 0, 250);
      R.shrink(a * sx, a * sy, 1000 - a * sx, 1000 - a * sy);
      return true;
    }
    case 16: {
      double a = R.inN(kPlain, 0, 250);
      R.finish(0, a * sy, 1000 - a * sx, 1000);
      return true;
    }
    case 21: {
      double a = R.inN(kPlain, 0, 166);
      R.finish(a * sx, a * sy, 1000 - a * sx, 1000 - a * sy, a, 166);
      return true;
    }
    case 22: {
      double a = R.given(0) ? R.conv(kY, R.adj(0)) : R.absent(kX, 5400, 25000);
      R.finish(0, a, 1000, 1000 - a / 2);
      return true;
    }
    case 56:
      R.shrink(200, 200, 800, 1000);
      return true;
    case 65: {
      double a = R.in(kPlain, 0, 18900, 16667);
      R.finish(0, 0, 1000, 1000 - a * R.m / R.M);
      return true;
    }
    case 84: {
      double a = R.in(kPlain, 0, 2700, 25000);
      R.finish(a * sx, a * sy, 1000 - a * sx, 1000 - a * sy);
      return true;
    }
    case 85:
    case 86:
    case 87:
    case 88: {
      double a = R.in(kPlain, 0, 1800, 8333);
      double d = R.absent(kPlain, 1800, 8333);
      // Indexed by n - 85, so the case labels and the columns must stay in step.
      static const double kLeft[4] = {300, 0, 650, 0}, kRight[4] = {1000, 700, 1000, 350};
      R.finish(kLeft[n - 85], a / 2, kRight[n - 85], 1000 - a / 2, a / 4, d / 4);
      return true;
    }
    case 97:
    case 98: {
      double a = R.given(0) ? R.conv(kPlain, R.adj(0)) : R.absent(kX, 2700, 25000);
      if (n == 97) {
        R.finish(a * sx, a * sy, 1000 - a * sx, 1000 - a * sy / 2);
      } else {
        R.finish(a * sx, a * sy, 1000 - a * sx / 2, 1000 - a * sy);
      }
      return true;
    }
    case 185: {
      double a = R.in(kPlain, 0, 3600, 16667);
      double d = R.absent(kPlain, 3600, 16667);
      R.finish(a * sx / 2, a * sy / 2, 1000 - a * sx / 2, 1000 - a * sy / 2, a / 2, d / 2);
      return true;
    }
    case 186: {
      double a = R.in(kPlain, 0, 1800, 8333);
      double l = a * sy / 2 + a * sx * (254.0 / 265) / 2, t = a * sy / 2.5;
      R.finish(l, t, 1000 - l, 1000 - t);
      return true;
    }
    case 319: {
      double a = R.in(kX, 0, 12500, 12500);
      R.finish(a, a, 1000 - a, 1000 - a);
      return true;
    }
    case 321: {
      // The largest adjust values along the height and the width, in 1/100000 of the shorter side:
      // a 2000 x 1000 box has 100000 for maxA and 200000 for maxB.
      double maxA = trunc32(R.h * 100000 / R.m), maxB = trunc32(R.w * 100000 / R.m);
      double top, right;
      if (R.given(0)) {
        // The inner max keeps the upper clamp bound from falling below the lower one, which
        // std::clamp requires. In a DrawingML box of 2000 x 1000, an input of 30000 leaves 70000
        // and a top of 700.
        double v = std::clamp(trunc32(maxA - R.adj(0)), 0.0, std::max(maxA, 0.0));
        top = R.conv(kY, v);
      } else {
        top = R.conv(kY, 50000);
      }
      if (R.given(1)) {
        double v = R.adj(1) < 0 ? 0 : std::min(maxB, R.adj(1));
        right = R.conv(kX, v);
      } else {
        right = R.conv(kX, 50000);
      }
      // Just one of the two computed edges is used: a wide box gives up space at the top, a square
      // or tall one at the right.
      if (R.h < R.w) {
        R.direct(0, top, 1000, 1000);
      } else {
        R.direct(0, 0, right, 1000);
      }
      return true;
    }
    case 322: {
      double a = R.given(0) ? R.conv(kX, R.adj(0)) : R.conv(kPlain, 50000);
      R.direct(0, 0, trunc32(500 + a / 2), 1000);
      return true;
    }
    case 300:
    case 304:
    case 305: {
      double a = R.in(kPlain, 0, 16667, 16667);
      double d = R.absent(kPlain, 16667, 16667);
      if (n == 305) {
        R.finish(a * sx, 0, 1000 - a * sx, 1000, a, d);
      } else {
        R.finish(0, 0, 1000 - a * sx, 1000, a, d);
      }
      return true;
    }
    case 301: {
      double a = R.in(kPlain, 0, 16667, 16667);
      double c = R.in(kPlain, 1, 0, 0);
      // The side margin follows input 0 and falls back to input 1 when the first is not positive,
      // so the corner that is actually cut decides.
      double e = a > 0 ? a : c;
      double t = (c + 1000 - a) * (1000.0 / 3) / 1000;
      R.finish(e * sx, t, 1000 - e * sx, 1000 - t, a, R.absent(kPlain, 16667, 16667));
      return true;
    }
    case 302: {
      double a = R.in(kPlain, 0, 0, 16667), c = R.in(kPlain, 1, 0, 16667);
      double e = std::max(a, c);
      // The larger corner sets both side margins, which keeps the text centred. The legacy default
      // converts to 0, and a reference of 0 means that no inset correction is made for legacy
      // shapes.
      R.finish(e * sx, 0, 1000 - e * sx, 1000, a, R.absent(kPlain, 0, 16667));
      return true;
    }
    case 303: {
      double a = R.in(kPlain, 0, 16667, 16667), c = R.in(kPlain, 1, 16667, 16667);
      R.finish(a * sx, 0, 1000 - c * sx, 1000, c * sx / 2, R.absent(kPlain, 16667, 16667) / 2);
      return true;
    }
    case 306: {
      double a = R.in(kPlain, 0, 16667, 16667), c = R.in(kPlain, 1, 16667, 16667);
      double e = std::max(a, c);
      R.finish(e * sx / 2, 0, 1000 - e * sx / 2, 1000, e * sx / 2,
               R.absent(kPlain, 16667, 16667) / 2);
      return true;
    }
    case 73:
      // Fractional edges go through finish and are truncated there, so this stores 354, 393, 629,
      // 669.
      R.finish(354.33070866141736, 393.7007874015748, 629.9212598425197, 669.2913385826772);
      return true;
    case 74:
      R.finish(247.5, 107.4766355140187, 752.5, 670.5607476635514);
      return true;
    default:
      return false;
  }
}

// --- arrows, callouts, ribbons --------------------------------------------------------------

bool buildArrow(int32_t n, const Rules& R) {
  const double sx = R.sx, sy = R.sy;
  // DrawingML block-arrow inputs.
  auto s = [&] { return R.in(kHalf, 0, 0, 50000, complement); };
  // The length of the arrow head as a share of the width; 50000 gives 500 in a square box and 250
  // at 2000 x 1000.
  auto x = [&] { return R.in(kX, 1, 0, 50000); };
  switch (n) {
    case 13:
    case 93:
    case 94: {
      if (!R.dml) {
        double a = R.in(kPlain, 0, 16200, 0), c = R.in(kPlain, 1, 5400, 0);
        double left = n == 13 ? 0 : n == 93 ? 155 : (1000 - a) * (500 - c) / 500;
        // The right edge lies where the slope of the head meets the shaft's edge, so text runs
        // into the head without leaving it. With a = 750 and c = 250 it is 750 + 250 x 250 / 500 =
        // 875.
        R.finish(left, c, a + c * (1000 - a) / 500, 1000 - c);
      } else {
        double sv = s(), xv = x();
        double left = n == 13   ? 0
                      : n == 93 ? (R.w > R.h ? R.h * 155 / R.w : 155 * sx)
                                : xv * (500 - sv) / 500;
        R.finish(left, sv, 1000 - xv + sv * xv / 500, 1000 - sv);
      }
      return true;
    }
    case 66:
    case 67:
    case 68:
    case 69:
    case 70: {
      if (!R.dml) {
        double a = R.in(kPlain, 0, 5400, 0), c = R.in(kPlain, 1, 5400, 0);
        switch (n) {
          case 66:
            // The same slope rule mirrored, with the head on the left: a = c = 250 puts the left
            // edge at 125.
            R.finish(a - a * c / 500, c, 1000, 1000 - c);
            break;
          case 67:
            R.finish(c, 0, 1000 - c, a + c * (1000 - a) / 500);
            break;
          case 68:
            R.finish(c, a - a * c / 500, 1000 - c, 1000);
            break;
          case 69: {
            double k = a - a * c / 500;
            R.finish(k, c, 1000 - k, 1000 - c);
            break;
          }
          default: {
            // Input 0 is the side margin here and input 1 the head length, the reverse of the
            // other four cases.
            double k = c - a * c / 500;
            R.finish(a, k, 1000 - a, 1000 - k);
            break;
          }
        }
        return true;
      }
      double sv = s();
      switch (n) {
        case 66: {
          double xv = x();
          R.finish(xv - sv * xv / 500, sv, 1000, 1000 - sv);
          break;
        }
        case 67: {
          double y = R.given(1) ? R.conv(kY, complement(R.adj(1))) : R.conv(kX, 50000);
          R.finish(sv, 0, 1000 - sv, y + sv * (1000 - y) / 500);
          break;
        }
        case 68: {
          double y = R.given(1) ? R.conv(kY, R.adj(1)) : R.conv(kX, 50000);
          R.finish(sv, y - sv * y / 500, 1000 - sv, 1000);
          break;
        }
        case 69: {
          double xv = x(), k = xv - sv * xv / 500;
          R.finish(k, sv, 1000 - k, 1000 - sv);
          break;
        }
        default: {
          double y = R.given(1) ? R.conv(kY, R.adj(1)) : R.conv(kX, 50000);
          double k = y - sv * y / 500;
          R.finish(sv, k, 1000 - sv, 1000 - k);
          break;
        }
      }
      return true;
    }
    case 76: {
      double p, q, c;
      if (!R.dml) {
        p = R.in(kPlain, 0, 8640, 0);
        q = R.in(kPlain, 1, 8640, 0);
        c = R.in(kPlain, 2, 4320, 0);
      } else {
        p = R.in(kHalf, 0, 0, 22500);
        q = R.in(kX, 1, 0, 22500);
        c = R.in(kX, 2, 0, 22500);
      }
      // Moves the side edges into the heads. The legacy defaults give p = q = 400 and c = 200, so
      // k is 200 - 40 = 160 and the rectangle is 160, 400, 840, 600.
      double k = c - (c * (q - p) / 1000 + c * (q - c) / 1000);
      if (!R.dml) {
        R.finish(k, q, 1000 - k, 1000 - q);
      } else {
        // p was read with kHalf, so it is half the shaft's thickness and is laid off both ways
        // from the centre: 22500 gives 112 and edges at 388 and 612.
        R.finish(k, 500 - p, 1000 - k, 500 + p);
      }
      return true;
    }
    case 89: {
      double p = R.in(kPlain, 0, 9257, 25000), q = R.in(kPlain, 1, 18514, 25000),
             c = R.in(kPlain, 2, 6171, 25000);
      if (!R.dml) {
        R.finish(c - (500 - p) / 2, 1000 - q - p / 2, 1000 - q + p / 2, 1000 - q + p / 2);
      } else {
        // Widths scale with sx and heights with sy, as the inputs are shares of the shorter side.
        // In a square box the defaults give 125, 625, 750, 875.
        R.finish(sx * c - (500 - sy * p) / 2, 1000 - sy * q - sy * p / 2, 1000 - sx * q,
                 1000 - sy * q + sy * p / 2);
      }
      return true;
    }
    case 90: {
      double a = R.in(kPlain, 0, 9257, 25000), c = R.in(kPlain, 1, 18514, 25000);
      if (!R.dml) {
        R.finish(0, 1000 - a, 1000 - c + a / 2, 1000);
      } else {
        R.finish(0, 1000 - sy * a, 1000 - sy * c, 1000);
      }
      return true;
    }
    case 91: {
      if (R.dml) {
        R.direct(0, 0, 1000, 1000);
        return true;
      }
      double a = R.in(kPlain, 0, 15100, 0), c = R.in(kPlain, 1, 2900, 0);
      // The right edge again follows the slope of the head: the defaults give a = 699 and c = 134,
      // so it is 699 + 134 x 301 / 500, stored as 779.
      R.direct(571, trunc32(c), trunc32(a + c * (1000 - a) / 500), trunc32(4000.0 / 7 - c));
      return true;
    }
    case 101:
      if (R.dml) {
        R.direct(0, 0, 1000, 1000);
      } else {
        R.direct(0, 390, 250, 1000);
      }
      return true;
    case 102:
    case 103:
    case 104:
    case 105: {
      if (R.dml) {
        R.finish(0, 0, 1000, 1000);
        return true;
      }
      double a = R.in(kPlain, 0, 13000, 0), c = R.in(kPlain, 1, 19400, 0);
      // A correction that grows as the band c - a gets narrower than 500. The defaults give a =
      // 601 and c = 898, so u is 16.24 and preset 102 stores 159, 159, 840, 738.
      double u = (500 - (c - a)) / 125 * 10;
      if (n <= 103) {
        R.finish(1000.0 / 7 + u, 1000.0 / 7 + u, 6000.0 / 7 - u, c - 1000.0 / 7 - u);
      } else {
        R.finish(1000.0 / 7 + u, 1000.0 / 7 + u, c - 1000.0 / 7 - u, 6000.0 / 7 - u);
      }
      return true;
    }
    case 182: {
      double p = R.given(0) ? R.conv(kPlain, R.adj(0)) : R.absent(kX, 6500, 25000);
      double q = R.dml ? R.in(kPlain, 1, 8600, 25000, half50) : R.in(kPlain, 1, 8600, 25000);
      double c = R.given(2) ? R.conv(kPlain, R.adj(2)) : R.absent(kX, 6200, 25000);
      if (!R.dml) {
        double k = c - (c * (q - p) / 1000 + c * (q - c) / 1000);
        R.finish(k, q, 1000 - k, 1000 - q);
        return true;
      }
      bool higher = R.w < R.h;
      double ratio = higher ? R.h / R.w : 1;
      double q2 = higher ? q / ratio : q / (R.w / R.h);
      double e = std::fabs(q2 * (q2 - c) / 500);
      double c2 = std::min(q2, c);
      double half = p * 0.5 / ratio;
      // Both branches put the shaft's axis (500 - q) shorter-side units above the bottom. With q =
      // 250 that is 750 in a square box and 875 at 1000 x 2000, where those units count half in
      // height.
      double yc = higher ? q / ratio + ((R.h - R.w) / ratio / R.w + 1) * 500 : q + 500;
      R.finish(c2 - e, yc - half, 1000 - c2 + e, yc + half);
      return true;
    }
    case 77:
    case 78:
    case 79:
    case 80:
    case 81:
    case 82:
    case 83: {
      if (!R.dml) {
        static const double kAbsent[7] = {7200, 14400, 7200, 14400, 5400, 5400, 5400};
        double a = R.given(0) ? R.conv(kPlain, R.adj(0)) : R.absent(kX, kAbsent[n - 77], 0);
        switch (n) {
          case 77:
            R.finish(a, 0, 1000, 1000);
            break;
          case 78:
            R.finish(0, 0, a, 1000);
            break;
          case 79:
            R.finish(0, a, 1000, 1000);
            break;
          case 80:
            R.finish(0, 0, 1000, a);
            break;
          case 81:
            R.finish(a, 0, 1000 - a, 1000);
            break;
          case 82:
            R.finish(0, a, 1000, 1000 - a);
            break;
          default:
            R.finish(a, a, 1000 - a, 1000 - a);
            break;
        }
        return true;
      }
      // e is the larger of the margin that the body's size leaves (input 3) and the head's length
      // (input 2), so the text stays clear of the head. For preset 80 it is the bottom edge
      // itself, measured from the top.
      double e;
      switch (n) {
        case 77:
        case 78:
          e = std::max(R.in(kY, 3, 0, 35023, complement), R.inN(kX, 2, 0));
          break;
        case 79:
          e = std::max(R.given(3) ? R.conv(kPlain, complement(R.adj(3))) : R.conv(kX, 35023),
                       R.inN(kY, 2, 0));
          break;
        case 80:
          e = std::max(R.in(kPlain, 3, 0, 64977), R.inN(kY, 2, 0, complement));
          break;
        case 82:
          e = std::max(R.in(kY, 3, 0, 48123), R.inN(kY, 2, 0));
          break;
        default:  // 81, 83
          // 51877 is the complement of 48123, and kHalf splits it between the two sides: e is 259
          // and preset 81 gets side edges at 259 and 741.
          e = std::max(R.in(kHalf, 3, 0, 51877, complement), R.inN(kX, 2, 0));
          break;
      }
      switch (n) {
        case 77:
          R.finish(e, 0, 1000, 1000);
          break;
        case 78:
          R.finish(0, 0, 1000 - e, 1000);
          break;
        case 79:
          R.finish(0, e, 1000, 1000);
          break;
        case 80:
          R.finish(0, 0, 1000, e);
          break;
        case 81:
          R.finish(e, 0, 1000 - e, 1000);
          break;
        case 82:
          R.finish(0, e, 1000, 1000 - e);
          break;
        default:
          R.finish(e, e, 1000 - e, 1000 - e);
          break;
      }
      return true;
    }
    case 53:
    case 54: {
      if (!R.dml) {
        double a = R.in(kPlain, 0, 5400, 0), c = R.in(kPlain, 1, n == 53 ? 2700 : 18900, 0);
        if (n == 53) {
          R.direct(a, c, trunc32(1000 - a), 1000);
        } else {
          R.direct(a, 0, trunc32(1000 - a), c);
        }
        return true;
      }
      // Input 1 is the width of the middle panel, so its complement covers both margins and e / 2
      // is one of them: 50000 gives edges at 250 and 750.
      double e = R.in(kPlain, 1, 0, 50000, complement);
      if (n == 53) {
        double c = R.in(kPlain, 0, 0, 16667);
        R.direct(trunc32(e / 2), c, trunc32(1000 - e / 2), 1000);
      } else {
        double g = R.in(kPlain, 0, 0, 83333, complement);
        R.direct(trunc32(e / 2), 0, trunc32(1000 - e / 2), g);
      }
      return true;
    }
    case 107: {
      if (!R.dml) {
        double a = R.in(kPlain, 0, 5400, 0), c = R.in(kPlain, 1, 5400, 0);
        R.finish(a, c, 1000 - a, 1000);
        return true;
      }
      double e = R.in(kPlain, 1, 0, 50000, complement), f = R.in(kPlain, 0, 0, 25000);
      // The bottom rises by f times the side margin, to allow for the curve. The defaults e = 500
      // and f = 250 give 937.5, and shrink then takes off another 3, which stores 934.
      R.shrink(e / 2, f, 1000 - e / 2, 1000 - f * e / 2 / 1000);
      return true;
    }
    case 108: {
      if (!R.dml) {
        double a = R.in(kPlain, 0, 5400, 0);
        double c = R.in(kPlain, 1, 16200, 0, [](double v) { return v == 0 ? 25000.0 : v; });
        R.finish(a, 0, 1000 - a, c);
        return true;
      }
      double g = R.in(kPlain, 0, 0, 75000, complement);
      // A given 100000 leaves no margin at all; that zero is replaced by 25000, so the side
      // margins become 125 instead of 0.
      double e = R.in(kPlain, 1, 0, 50000, [](double v) {
        double c = complement(v);
        return c == 0 ? 25000.0 : c;
      });
      R.finish(e / 2, e / 2 * (1000 - g) / 1000, 1000 - e / 2, g);
      return true;
    }
    case 64:
    case 188: {
      double a = n == 64 ? R.in(kPlain, 0, 2809, 12500) : R.in(kPlain, 0, 1400, 6250);
      double e =
          R.dml ? R.inN(kPlain, 1, 0) : R.inN(kPlain, 1, 0, [](double v) { return 10800.0 - v; });
      double k = std::fabs(e) * (n == 64 ? 1 : 2);
      R.finish(k, 2 * a, 1000 - k, 1000 - 2 * a);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// Returns per mille of the width. A DrawingML value counts in the shorter side, so it is divided
// by w / m: 25000 gives 125 in a 2000 x 1000 box. Legacy and halved values do not depend on the
// box.
double AdjustToPermilleX(KrRect box, double v, bool drawingML, bool half) {
  if (!drawingML) return trunc32(v * 1000 / 21600);
  if (half) return trunc32(v * 1000 / 200000);
  double w = double(box.right) - box.left, h = double(box.bottom) - box.top;
  double m = std::min(w, h);
  // A box without width or without a shorter side would divide by zero below.
  if (w == 0 || m == 0) return 0;
  return trunc32(v / (w / m) * 1000 / 100000);
}

// The counterpart for the height: 25000 gives 250 in a 2000 x 1000 box and 125 in one of 1000 x
// 2000.
double AdjustToPermilleY(KrRect box, double v, bool drawingML, bool half) {
  if (!drawingML) return trunc32(v * 1000 / 21600);
  if (half) return trunc32(v * 1000 / 200000);
  double w = double(box.right) - box.left, h = double(box.bottom) - box.top;
  double m = std::min(w, h);
  if (h == 0 || m == 0) return 0;
  return trunc32(v / (h / m) * 1000 / 100000);
}

// Takes the value in both units and converts the one that drawingML selects. Without shorterSide,
// both box and half are ignored.
double PresetAdjustPermille(KrRect box, double legacyValue, double drawingMLValue, bool drawingML,
                            bool shorterSide, bool half) {
  if (!shorterSide) {
    return drawingML ? trunc32(drawingMLValue * 1000 / 100000)
                     : trunc32(legacyValue * 1000 / 21600);
  }
  return AdjustToPermilleX(box, drawingML ? drawingMLValue : legacyValue, drawingML, half);
}

double PresetAdjustPermilleX(KrRect box, double legacyValue, double drawingMLValue, bool drawingML,
                             bool half) {
  return AdjustToPermilleX(box, drawingML ? drawingMLValue : legacyValue, drawingML, half);
}

double PresetAdjustPermilleY(KrRect box, double legacyValue, double drawingMLValue, bool drawingML,
                             bool half) {
  return AdjustToPermilleY(box, drawingML ? drawingMLValue : legacyValue, drawingML, half);
}

// Corrects the edges, collapses crossed ones and stores the rectangle. A referenceInset of -1
// moves all edges inward, a positive one compares it with inset, and 0 leaves the edges alone.
void StorePresetTextRect(ShapeGeometryContext& context, double l, double t, double r, double b,
                         double inset, double referenceInset) {
  if (referenceInset == -1) {
    const double c = 1000.0 / 12;
    // The left edge alone decides how far all four move: 83.3 at l = 0, 3 at l = 250 and 0 at l =
    // 500. The + 1 avoids a division by zero at l = 0.
    double k = l < c ? (c / (l + 1) + c) / 2 : (500 - l) / c;
    l += k;
    t += k;
    r -= k;
    b -= k;
  } else if (referenceInset > 0) {
    double k;
    // Insets above 500 are not compared with the reference: they give no change up to 1000 and a
    // fixed 31.25 beyond.
    if (inset > 500) {
      k = inset > 1000 ? 31.25 : 0;
    } else {
      double e = inset - referenceInset;
      if (e > -62.5) {
        // A positive k widens the rectangle: inset 250 against reference 166 gives e = 84, and the
        // edges move out by 42.
        k = std::fabs(e) / 2;
      } else {
        double u = (e + 187.5) / 2;
        // Far below the reference, k is negative and narrows the rectangle instead: e = -100 gives
        // u = 43.75 and k = -43.75.
        k = u > 0 ? -u : u - 31;
      }
    }
    // An edge that lies on the box, at 0 or 1000, stays there; just the inset edges move.
    if (l != 0) l -= k;
    if (t != 0) t -= k;
    if (r < 1000) r += k;
    if (b < 1000) b += k;
  }
  // Edges that crossed, also through the correction above, become an empty span at 0. The two axes
  // are checked separately, so the other one keeps its extent.
  if (l > r) l = r = 0;
  if (t > b) t = b = 0;
  *context.props->windowRect() =
      KrRect(int32_t(trunc32(l)), int32_t(trunc32(t)), int32_t(trunc32(r)), int32_t(trunc32(b)));
}

// Angles run anticlockwise from the right, because the sine is subtracted while y grows downward.
// A null output pointer is skipped, and the result is always true.
bool InscribedEllipsePoints(double x, double y, double w, double h, float angle1, KrPoint* p1,
                            float angle2, KrPoint* p2) {
  double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
  auto at = [&](float angle, KrPoint* out) {
    double phi = static_cast<double>(angle / 360.0f * 6.283185f);
    // Adding 0.5 before truncating rounds coordinates that are not negative to the nearest
    // integer: 853.55 becomes 854.
    out->x = static_cast<int32_t>(trunc32(cx + rx * KrCos(phi) + 0.5));
    out->y = static_cast<int32_t>(trunc32(cy - ry * std::sin(phi) + 0.5));
  };
  if (p1 != nullptr) at(angle1, p1);
  if (p2 != nullptr) at(angle2, p2);
  return true;
}

// Tries the constant rows first, then buildFigure, then buildArrow. It writes into the props'
// window rectangle in per mille of the box.
void ComputePresetTextRect(ShapeGeometryContext& context) {
  if (context.props == nullptr) return;
  // Besides skipping empty boxes, this protects the divisions by width and height in Rules. On any
  // early return the window rectangle keeps what it held.
  if (context.box[3] == context.box[1] || context.box[2] == context.box[0]) return;
  int32_t n = context.props->presetNumber();
  if (n < 2 || n > 327) return;
  KrRect constant;
  if (constantRow(n, &constant)) {
    *context.props->windowRect() = constant;
    return;
  }
  Rules rules(context);
  // buildArrow's answer is not needed: for a number that neither builder knows, nothing is stored
  // and the earlier rectangle stays.
  if (!buildFigure(n, rules)) buildArrow(n, rules);
}
