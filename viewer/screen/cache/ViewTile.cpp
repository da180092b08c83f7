#include "viewer/screen/cache/ViewTile.h"

#include <algorithm>

#include "image/KrDib.h"
#include "viewer/screen/cache/TilesNeeds.h"
#include "viewer/screen/cache/ViewerDibOps.h"
#include "viewer/screen/cache/ViewerGeometry.h"

namespace {

int32_t normalAngle(int32_t a) {
  a %= 360;
  return a < 0 ? a + 360 : a;
}

bool quarterTurn(int32_t a) { return a == 90 || a == 270; }

// Half-open intersection; false when empty.
bool overlap(const KrRect& a, const KrRect& b, KrRect* out) {
  KrRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom));
  if (r.left >= r.right || r.top >= r.bottom) return false;
  *out = r;
  return true;
}

// Position of area coordinate v on a destination of `span` pixels for an
// area of `size`, starting at `origin`.
int32_t mapEdge(int32_t origin, int64_t v, int64_t span, int64_t size) {
  const int64_t p = origin + (size > 0 ? v * span / size : 0);
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, p)));
}

// Turning through the scratch image would wipe what was already drawn into
// it, so a tile drawn into the scratch image turns through heap memory.
bool turnImage(KrDib* image, int32_t by, const KrDib* avoid) {
  KrDib* scratch = KrGetRotationScratch();
  if (scratch == avoid) scratch = nullptr;
  return ViewerDibRotate(image, by, scratch);
}

}  // namespace

ViewTile::~ViewTile() {
  releaseBitmap();
  valid = false;
  angle = 0;
}

void ViewTile::attachBitmap(KrDib* b) {
  reset();
  bitmap = b;
}

void ViewTile::reset() {
  releaseBitmap();
  valid = false;
  angle = 0;
}

bool ViewTile::setAngle(int32_t a) {
  a = normalAngle(a);
  if (bitmap != nullptr && a != angle) {
    if (!turnImage(bitmap, normalAngle(a - angle), nullptr)) return false;
  }
  angle = a;
  return true;
}

bool ViewTile::draw(KrDib* target, int32_t areaW, int32_t areaH, const KrRect& dest,
                    const KrRect& clip, int32_t screenAngle) {
  if (target == nullptr || areaW < 1 || areaH < 1) return false;
  const int32_t a = normalAngle(screenAngle);
  int32_t tw = 0, th = 0;
  target->size(&tw, &th);
  // dest and clip are page-oriented; the target stands turned by the angle.
  const int32_t frameW = quarterTurn(a) ? th : tw;
  const int32_t frameH = quarterTurn(a) ? tw : th;
  const int64_t destW = static_cast<int64_t>(dest.right) - dest.left;
  const int64_t destH = static_cast<int64_t>(dest.bottom) - dest.top;
  if (destW < 1 || destH < 1) return false;

  // The tile on the target, and the part of it that is visible.
  const KrRect onTarget(
      mapEdge(dest.left, rect.left, destW, areaW), mapEdge(dest.top, rect.top, destH, areaH),
      mapEdge(dest.left, rect.right, destW, areaW), mapEdge(dest.top, rect.bottom, destH, areaH));
  KrRect visible;
  if (!overlap(onTarget, clip, &visible) ||
      !overlap(visible, KrRect(0, 0, frameW, frameH), &visible))
    return false;

  // Bring the image to the screen's angle.
  if (bitmap != nullptr && a != angle) {
    if (!turnImage(bitmap, normalAngle(a - angle), target)) return false;
    angle = a;
  }
  if (bitmap == nullptr || bitmap->bits() == nullptr || target->bits() == nullptr) return false;

  const int32_t w = tileWidth(), h = tileHeight();
  if (destW == areaW && destH == areaH) {
    const KrRect src(visible.left - onTarget.left, visible.top - onTarget.top,
                     visible.right - onTarget.left, visible.bottom - onTarget.top);
    const KrRect turnedDst = ViewerTurnRect(visible, a, frameW, frameH);
    const KrRect turnedSrc = ViewerTurnRect(src, a, w, h);
    if (!ViewerDibDrawTo(target, turnedDst.left, turnedDst.top, bitmap, turnedSrc)) return false;
    return turnedDst.left <= 0 && turnedDst.top <= 0 && turnedDst.right >= tw &&
           turnedDst.bottom >= th;
  }
  // Scaled: the whole image maps onto the whole tile rectangle, cut to the
  // visible part.
  const KrRect turnedDst = ViewerTurnRect(onTarget, a, frameW, frameH);
  const KrRect turnedClip = ViewerTurnRect(visible, a, frameW, frameH);
  int32_t bw = 0, bh = 0;
  bitmap->size(&bw, &bh);  // already at the screen's angle
  const KrRect turnedSrc(0, 0, bw, bh);
  ViewerDibDrawScaled(target, turnedDst, bitmap, turnedSrc, &turnedClip);
  return false;
}
