/*
 * Calculates angles, corners, bounds and pixel sizes from plain numbers, keeping no state beyond a
 * constant identity matrix. RotatedRectBounds is the longest chain: it builds a matrix with
 * MatrixPreRotate, takes the corners from RectFCorners, maps them through MatrixMapPointF and
 * boxes them with PointsFBounds. Some functions leave their outputs untouched for input they do
 * not handle, such as a direction outside 0 to 3 or an empty array, so callers set those outputs
 * beforehand.
 */
#include "graphics/shape/KrShapeMath.h"

#include <cmath>

#include "common/geometry/KrMath.h"
#include "common/services/KrUnits.h"

namespace {
constexpr double kPiD = 3.14159265358979323846;
const KrMatrixF kIdentity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
}  // namespace

const KrMatrixF& KrMatrixF::identity() { return kIdentity; }

// Code 3 also catches equal coordinates: (0, 0) to (0, 5) fails each strict test and gives 3.
int32_t PointQuadrant(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 < x2 && y1 < y2) return 0;
  if (x1 > x2 && y1 < y2) return 1;
  if (x1 > x2 && y1 > y2) return 2;
  return 3;
}

void SplitRectByDirection(KrPoint* a, KrPoint* b, int32_t d, int32_t x1, int32_t y1, int32_t x2,
                          int32_t y2) {
  switch (d) {
    case 0:
      *a = KrPoint(x2, y2);
      *b = KrPoint(x1, y1);
      break;
    case 1:
      *a = KrPoint(x2, y1);
      *b = KrPoint(x1, y2);
      break;
    case 2:
      *a = KrPoint(x1, y1);
      *b = KrPoint(x2, y2);
      break;
    case 3:
      *a = KrPoint(x1, y2);
      *b = KrPoint(x2, y1);
      break;
    default:
      break;
  }
}

void AnglesForQuadrant(int32_t q, int32_t* start, int32_t* sweep) {
  switch (q) {
    case 0:
      *start = 0;
      *sweep = -90;
      break;
    case 1:
      *start = 180;
      *sweep = 90;
      break;
    case 2:
      *start = 180;
      *sweep = -90;
      break;
    case 3:
      *start = 360;
      *sweep = 90;
      break;
    default:
      break;
  }
}

void AngleForRectDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2, float* start,
                           float* end) {
  float s;
  if (y1 > y2 && x1 > x2)
    s = 0;
  else if (y1 < y2 && x1 > x2)
    s = 90;
  else if (x1 < x2 && y1 < y2)
    s = 180;
  else
    s = 270;
  *start = s;
  *end = s + 90;
}

int32_t AngleOfPointInBox(double x, double y, double w, double h, const KrPoint& p) {
  // dy is flipped so that up is positive and the angle grows counter-clockwise. A point level with
  // the centre on its right has dy = 0, takes the 270 branch and comes out at about 360, not 0.
  double dx = p.x - (x + w / 2), dy = (y + h / 2) - p.y;
  const double k = 360.0 / static_cast<double>(6.283184f);
  double r = std::sqrt(dx * dx + dy * dy);
  double a;
  if (dy > 0 && dx > 0)
    a = KrAcos(dx / r) * k;
  else if (dy > 0)
    a = KrAcos(dy / r) * k + 90;
  else if (dx > 0)
    a = KrAcos(-dy / r) * k + 270;
  else
    a = KrAcos(-dx / r) * k + 180;
  return KrPoint::truncate(a);
}

// With y pointing down, adding the sine turns clockwise: 90 degrees gives (cx, cy + ry), the
// lowest point. AngleOfPointInBox and AngleOfVector count the other way.
void EllipsePointAtAngle(double cx, double cy, double rx, double ry, double angle, double* x,
                         double* y) {
  double a = angle * kPiD / 180.0;
  *x = cx + KrCos(a) * rx;
  *y = cy + std::sin(a) * ry;
}

double AngleOfVector(const KrPointD& f, const KrPointD& t) {
  double len = std::sqrt((f.y - t.y) * (f.y - t.y) + (t.x - f.x) * (t.x - f.x));
  auto deg = [](double v) { return std::acos(v) * 180.0 / kPiD; };
  // A zero-length vector has no direction and must leave before the divisions by len. 360 is also
  // the answer for a vector pointing straight right; (0, 0) to (-3, 4) gives 180 + acos(3/5),
  // about 233.
  if (len == 0) return 360.0;
  if (f.x <= t.x && f.y > t.y) return deg((t.x - f.x) / len);
  if (f.x > t.x && f.y > t.y) return 180.0 - deg((f.x - t.x) / len);
  if (f.x > t.x) return 180.0 + deg((f.x - t.x) / len);
  return 360.0 - deg((t.x - f.x) / len);
}

KrPoint* ShapePathCopyRange(int32_t resX, int32_t resY, int32_t zoom,
                            const KrTypedArray<KrPoint>& src, int32_t start, int32_t* count,
                            KrTypedArray<KrPoint>* dest, const KrPoint& offset) {
  // With 10 points, start 8 and a count of 5, two are left and the caller's count becomes 2. A
  // start past the end makes this negative, which the test below turns into null. The returned
  // pointer refers to dest's own storage.
  int64_t left = static_cast<int64_t>(src.count()) - start;
  if (*count > left) *count = static_cast<int32_t>(left < INT32_MIN ? INT32_MIN : left);
  if (*count < 1 || start < 0) return nullptr;
  if (!dest->resize(static_cast<uint32_t>(*count) * sizeof(KrPoint))) return nullptr;
  for (int32_t i = 0; i < *count; ++i) {
    const KrPoint& p = *src.elementAt(static_cast<uint32_t>(start + i));
    KrPoint q(KrLogToPixel(p.x, resX, zoom), KrLogToPixel(p.y, resY, zoom));
    q += offset;
    *dest->elementAt(static_cast<uint32_t>(i)) = q;
  }
  return dest->elementAt(0);
}

int32_t LineEndSizeCode(int32_t code) { return code >= 1 && code <= 9 ? code : 0; }

bool DibSizeDiffers(bool hasImage, int32_t width, int32_t height, const KrRect& r) {
  if (!hasImage) return false;
  int64_t W = static_cast<int64_t>(r.right) - r.left, H = static_cast<int64_t>(r.bottom) - r.top;
  int64_t dw = width - W, dh = height - H;
  if (dw < 0) dw = -dw;
  if (dh < 0) dh = -dh;
  // Both sides must be off by at least a tenth. For a 200 x 100 rectangle, a 170 x 85 image
  // differs (30 >= 20, 15 >= 10), but a 170 x 95 one does not.
  return dw >= W / 10 && dh >= H / 10;
}

// The scale is read as well as written: when neither side is too large, the caller's value still
// divides both sides and the result is false, so it must be set and non-zero on entry. A 400 x 100
// rectangle with limits 200 x 100 gets scale 2 and becomes 200 x 50, the top left staying put.
bool ShrinkRectToFit(KrRect* r, float* scale, int32_t maxW, int32_t maxH) {
  float W = static_cast<float>(r->right - r->left), H = static_cast<float>(r->bottom - r->top);
  bool overW = maxW < W, overH = maxH < H;
  bool computed = true;
  if (overW && overH)
    *scale = std::fmax(W / maxW, H / maxH);
  else if (overW)
    *scale = W / maxW;
  else if (overH)
    *scale = H / maxH;
  else
    computed = false;
  r->right = KrPoint::truncate(r->left + W / *scale);
  r->bottom = KrPoint::truncate(r->top + H / *scale);
  return computed;
}

bool MatrixPreRotate(KrMatrixF* mat, float a) {
  float c = static_cast<float>(std::cos(static_cast<double>(a)));
  float s = static_cast<float>(std::sin(static_cast<double>(a)));
  float* m = mat->m;
  // Both new rows need both old ones, so they are worked out before either is stored. Including
  // the third column makes the rotation act after the translation already in the matrix.
  float r0[3] = {c * m[0] - s * m[3], c * m[1] - s * m[4], c * m[2] - s * m[5]};
  float r1[3] = {s * m[0] + c * m[3], s * m[1] + c * m[4], s * m[2] + c * m[5]};
  for (int i = 0; i < 3; ++i) {
    m[i] = r0[i];
    m[3 + i] = r1[i];
  }
  return true;
}

void MatrixMapPointF(KrPointF* out, const KrMatrixF& mat, const KrPointF& p) {
  const float* m = mat.m;
  *out = KrPointF(m[0] * p.x + m[1] * p.y + m[2], m[3] * p.x + m[4] * p.y + m[5]);
}

KrRectF* RotatedRectBounds(KrRectF* out, const KrRectF& r, const KrPointF& c, double degrees) {
  if (degrees == 0) {
    *out = r;
    return out;
  }
  KrMatrixF m = KrMatrixF::identity();
  // Moves the centre to the origin, rotates, then moves it back; the order matters because the
  // rotation also turns the offsets. A 100 x 50 box at (0, 0) turned 90 degrees about (50, 25)
  // spans 25 to 75 across and -25 to 75 down.
  m.m[2] -= c.x;
  m.m[5] -= c.y;
  MatrixPreRotate(&m, static_cast<float>(degrees * kPiD / 180.0));
  m.m[2] += c.x;
  m.m[5] += c.y;
  KrPointF corners[4];
  RectFCorners(corners, r);
  for (KrPointF& p : corners) MatrixMapPointF(&p, m, p);
  PointsFBounds(out, corners);
  return out;
}

void RectFCorners(KrPointF out[4], const KrRectF& r) {
  out[0] = KrPointF(r.left, r.top);
  out[1] = KrPointF(r.right, r.top);
  out[2] = KrPointF(r.right, r.bottom);
  out[3] = KrPointF(r.left, r.bottom);
}

void PointsFBounds(KrRectF* out, const KrPointF p[4]) {
  *out = KrRectF{p[0].x, p[0].y, p[0].x, p[0].y};
  for (int i = 1; i < 4; ++i) {
    out->left = std::fmin(out->left, p[i].x);
    out->top = std::fmin(out->top, p[i].y);
    out->right = std::fmax(out->right, p[i].x);
    out->bottom = std::fmax(out->bottom, p[i].y);
  }
}

KrRectF* RectFUnion(KrRectF* out, const KrRectF& a, const KrRectF& b) {
  // Working on a copy lets out be the same object as a or b, which RectFArrayBounds relies on.
  KrRectF r = a;
  r.left = std::fmin(r.left, b.left);
  r.top = std::fmin(r.top, b.top);
  r.right = std::fmax(r.right, b.right);
  r.bottom = std::fmax(r.bottom, b.bottom);
  *out = r;
  return out;
}

void RectFArrayBounds(KrRectF* out, const KrRectF* first, const KrRectF* end) {
  if (first == end) return;
  *out = *first;
  for (const KrRectF* r = first; r != end; ++r) RectFUnion(out, *out, *r);
}

KrPointF* FineSizeToDeviceFloor(KrPointF* out, bool hasView, int32_t resX, int32_t resY,
                                int32_t zoom, const KrPointF& s) {
  if (!hasView) {
    *out = KrPointF(0, 0);
    return out;
  }
  // At zoom 10000 and 96 dpi, 1440000 fine units give 96 pixels. Flooring takes a negative
  // fraction down, so -0.5 becomes -1.
  float z = static_cast<float>(zoom);
  *out = KrPointF(std::floor(z * s.x * resX / 1440.0f / 10000.0f / 1000.0f),
                  std::floor(z * s.y * resY / 1440.0f / 10000.0f / 1000.0f));
  return out;
}

void RectToFloatRect(KrRectF* out, const KrRect& in) {
  *out = KrRectF{static_cast<float>(in.left), static_cast<float>(in.top),
                 static_cast<float>(in.right), static_cast<float>(in.bottom)};
}

void FloatRectToRect(KrRect* out, const KrRectF& in) {
  *out = KrRect(KrPoint::truncate(in.left), KrPoint::truncate(in.top), KrPoint::truncate(in.right),
                KrPoint::truncate(in.bottom));
}

void FloatPointToPoint(KrPoint* out, const KrPointF& in) {
  *out = KrPoint(KrPoint::truncate(in.x), KrPoint::truncate(in.y));
}
