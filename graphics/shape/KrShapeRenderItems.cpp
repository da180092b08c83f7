#include "graphics/shape/KrShapeRenderItems.h"

#include <cmath>
#include <cstring>

#include "common/context/KrHeap.h"
#include "common/geometry/KrPoint.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrShapePictureHooks.h"
#include "image/KrDib.h"

namespace {

KrShapePictureHooks g_hooks{};

void deleteImage(KrDib* image) { delete image; }

// Fine units to device pixels: v x zoom x resolution / 1440 / 10000 / 1000.
double fineToDevice(double v, int32_t zoom, int32_t res) {
  return v * zoom * res / 1440.0 / 10000.0 / 1000.0;
}

int32_t roundAway(double v) {
  double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  if (!(r == r)) return 0;
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(r);
}

int32_t floorTo(double v) {
  double r = std::floor(v);
  if (!(r == r)) return 0;
  if (r >= 2147483647.0) return INT32_MAX;
  if (r <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(r);
}

}  // namespace

const KrShapePictureHooks& KrShapePictures() { return g_hooks; }
void KrShapeInstallPictureHooks(const KrShapePictureHooks& hooks) { g_hooks = hooks; }

void ShapeRenderItem::init(ShapeRenderItem* item, int32_t kind, KrDib* picture) {
  std::memset(item, 0, sizeof(*item));
  item->m_nKind = kind;
  item->m_pPicture = picture;
}

void ShapeRenderItem::copyFrom(ShapeRenderItem* item, const ShapeRenderItem* other) {
  *item = *other;
  item->m_pPicture = nullptr;
}

void ShapeRenderItem::construct(ShapeRenderItem* item, const ShapeRenderItem* other) {
  copyFrom(item, other);
  if (other->m_pPicture != nullptr && g_hooks.copyImage != nullptr) {
    item->m_pPicture = g_hooks.copyImage(other->m_pPicture);
  }
}

ShapeRenderItem* ShapeRenderItem::create(int32_t kind, KrDib* picture) {
  auto* item = static_cast<ShapeRenderItem*>(KrMalloc(sizeof(ShapeRenderItem)));
  if (item != nullptr) init(item, kind, picture);
  return item;
}

void ShapeRenderItem::destroy(ShapeRenderItem* item) {
  if (item == nullptr) return;
  deleteImage(item->m_pPicture);
  KrFree(item);
}

ShapeRenderItemList::ShapeRenderItemList(int32_t tag, const int32_t words[10]) : m_nTag(tag) {
  for (int i = 0; i < 10; ++i) m_words[i] = words != nullptr ? words[i] : 0;
}

ShapeRenderItemList::~ShapeRenderItemList() { destroyItems(); }

bool ShapeRenderItemList::contains(int32_t kind) const {
  if (kind == 8) return !isEmpty();
  return itemOfKind(kind) != nullptr;
}

bool ShapeRenderItemList::append(ShapeRenderItem* item, ShapeRenderItemList* other) {
  bool ok = true;
  if (item != nullptr && !m_items.append(item)) {
    ShapeRenderItem::destroy(item);
    ok = false;
  }
  if (other != nullptr && other != this) {
    for (uint32_t i = 0; i < other->m_items.count(); ++i) {
      ShapeRenderItem* it = *other->m_items.elementAt(i);
      if (!m_items.append(it)) {
        ShapeRenderItem::destroy(it);
        ok = false;
      }
    }
    // The items moved here; the other list no longer owns them.
    other->m_items = KrTypedArray<ShapeRenderItem*>();
  }
  return ok;
}

ShapeRenderItem* ShapeRenderItemList::itemOfKind(int32_t kind) const {
  for (uint32_t i = 0; i < m_items.count(); ++i) {
    ShapeRenderItem* it = *m_items.elementAt(i);
    if (it->m_nKind == kind) return it;
  }
  return nullptr;
}

ShapeRenderItem* ShapeRenderItemList::at(int32_t index) const {
  if (index < 0 || static_cast<uint32_t>(index) >= m_items.count()) return nullptr;
  return *m_items.elementAt(static_cast<uint32_t>(index));
}

void ShapeRenderItemList::destroyItems() {
  for (uint32_t i = 0; i < m_items.count(); ++i) ShapeRenderItem::destroy(*m_items.elementAt(i));
  m_items = KrTypedArray<ShapeRenderItem*>();
}

void ShapeRenderItemList::bounds(float out[4]) const {
  out[0] = out[1] = out[2] = out[3] = 0.0f;
  for (uint32_t i = 0; i < m_items.count(); ++i) {
    const ShapeRenderItem* it = *m_items.elementAt(i);
    float l = (it->m_offset[0] + std::fmin(it->m_p1[0], it->m_p2[0])) / 1000.0f;
    float t = (it->m_offset[1] + std::fmin(it->m_p1[1], it->m_p2[1])) / 1000.0f;
    float r = (it->m_offset[0] + std::fmax(it->m_p1[0], it->m_p2[0])) / 1000.0f;
    float b = (it->m_offset[1] + std::fmax(it->m_p1[1], it->m_p2[1])) / 1000.0f;
    if (i == 0) {
      out[0] = l, out[1] = t, out[2] = r, out[3] = b;
    } else {
      out[0] = std::fmin(out[0], l), out[1] = std::fmin(out[1], t);
      out[2] = std::fmax(out[2], r), out[3] = std::fmax(out[3], b);
    }
  }
}

void ShapeRenderItemList::devicePosition(const ShapeRenderItem* it, const ShapeRenderView& v,
                                         int32_t out[2]) {
  int32_t ox = roundAway(fineToDevice(it->m_offset[0], v.zoom, v.resX));
  int32_t oy = roundAway(fineToDevice(it->m_offset[1], v.zoom, v.resY));
  int32_t x1 = floorTo(fineToDevice(it->m_p1[0], v.zoom, v.resX));
  int32_t x2 = floorTo(fineToDevice(it->m_p2[0], v.zoom, v.resX));
  int32_t y1 = floorTo(fineToDevice(it->m_p1[1], v.zoom, v.resY));
  int32_t y2 = floorTo(fineToDevice(it->m_p2[1], v.zoom, v.resY));
  out[0] = KrPoint::wrap(static_cast<int64_t>(ox) + (x1 < x2 ? x1 : x2));
  out[1] = KrPoint::wrap(static_cast<int64_t>(oy) + (y1 < y2 ? y1 : y2));
}

void ShapeRenderItemList::deviceSize(const ShapeRenderItem* it, const ShapeRenderView& v,
                                     int32_t out[2]) {
  out[0] = roundAway(fineToDevice(static_cast<double>(it->m_p2[0]) - it->m_p1[0], v.zoom, v.resX));
  out[1] = roundAway(fineToDevice(static_cast<double>(it->m_p2[1]) - it->m_p1[1], v.zoom, v.resY));
}

void ShapeRenderItemList::drawKind(KrPainter* painter, const KrPoint& origin,
                                   const ShapeRenderView& view, int32_t kind) const {
  if (painter == nullptr) return;
  int32_t renderZoom = m_words[1];
  float s = renderZoom != 0 ? static_cast<float>(view.zoom) / static_cast<float>(renderZoom) : 1.0f;
  // Last to first: the first item ends on top.
  for (uint32_t i = m_items.count(); i-- > 0;) {
    ShapeRenderItem* it = *m_items.elementAt(i);
    if (it->m_pPicture == nullptr || (kind != 8 && it->m_nKind != kind)) continue;
    int32_t pw = 0, ph = 0;
    it->m_pPicture->size(&pw, &ph);
    if (pw <= 0 || ph <= 0) continue;
    int32_t pos[2];
    devicePosition(it, view, pos);
    int32_t x = KrPoint::wrap(static_cast<int64_t>(pos[0]) + origin.x);
    int32_t y = KrPoint::wrap(static_cast<int64_t>(pos[1]) + origin.y);
    int32_t dw = KrPoint::truncate(static_cast<double>(pw * s));
    int32_t dh = KrPoint::truncate(static_cast<double>(ph * s));
    // The picture's mask is its coverage: the item blends through it.
    const KrBitmapInfoHeader* mask = it->m_pPicture->maskDib();
    if (mask != nullptr) {
      uint8_t stretch = dw == pw && dh == ph ? 0 : 1;
      painter->blitImage(x, y, dw, dh, it->m_pPicture->dib(), 0, 0, pw, ph, stretch, 0xFFFFFFFFu,
                         0xCC0020, nullptr, reinterpret_cast<const uint8_t*>(mask));
    } else {
      painter->stretchImage(x, y, dw, dh, it->m_pPicture, 0, 0, pw, ph, 0xCC0020, nullptr);
    }
  }
}

void ShapeRenderItemList::drawAll(KrPainter* painter, const KrPoint& origin,
                                  const ShapeRenderView& view) const {
  drawKind(painter, origin, view, 8);
}
