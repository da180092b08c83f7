// Drag previews and the picture crop mode. While objects are moved,
// resized or turned, the page is not laid out on every pointer step: each
// dragged object is rendered once into a snapshot slot and drawn from it
// over the screen as it was when the drag began. In crop mode the selected
// picture shows dimmed at its full size, with the part the crop keeps drawn
// at full strength inside the crop rectangle.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/geometry/KrGeometry.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/fills/KrRegion.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeFormat.h"
#include "image/ImageDesc.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/base/KwpEngineLinks.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpPaintViewport_p.h"
#include "kwp/records/KwpViewport.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpViewEnv.h"

namespace {

constexpr int32_t kActionMove = 6;
constexpr int32_t kActionResize = 7;
constexpr int32_t kActionRotate = 18;
constexpr int32_t kActionAdjust = 20;
constexpr uint32_t kRopCopy = 0x00CC0020;
// A snapshot or crop image larger than this many pixels is not made.
constexpr int64_t kMaxImagePixels = int64_t(4096) * 4096;

int32_t clampEdge(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
}

// The frame drawn unturned into a new image of its size on the screen, on
// the background colour (the caller deletes it), or null.
KrDib* renderSnapshot(KwpView* view, KwpDoc* doc, KwpFrame* f, uint32_t background) {
  KrViewport vp = doc->m_viewport;
  vp.offsetX = vp.offsetY = 0;
  KwpPaintViewportScope pageScope(&vp);
  KrRect dev;
  f->getDeviceRect(&dev);
  const int64_t w = int64_t(dev.right) - dev.left, h = int64_t(dev.bottom) - dev.top;
  if (w <= 0 || h <= 0 || w * h > kMaxImagePixels) return nullptr;
  auto* image = new KrDib();
  if (image->create(static_cast<int32_t>(w), static_cast<int32_t>(h), 16) == 0) {
    delete image;
    return nullptr;
  }
  KrViewport moved = vp;
  moved.offsetX -= dev.left;
  moved.offsetY -= dev.top;
  KwpPaintViewportScope frameScope(&moved);
  KrPainter painter;
  if (!painter.begin(image)) {
    delete image;
    return nullptr;
  }
  painter.fillTarget(background);
  const int32_t angle = f->getRotation();
  if (angle != 0) f->setRotation(0);
  f->draw(view, &painter, nullptr);
  if (angle != 0) {
    f->setRotation(angle);
    // The cached drawing was made unturned.
    f->releaseCache(1, 0);
  }
  return image;
}

// Each 16-bit pixel mixed half way to white: the washed-out picture.
void washOut(KrDib* image) {
  if (image == nullptr || image->bitCount() != 16 || image->bits() == nullptr) return;
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  const int32_t stride = image->bytesPerLine(4);
  for (int32_t y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(image->bits() + int64_t(y) * stride);
    for (int32_t x = 0; x < w; ++x) {
      const uint16_t p = row[x];
      const int32_t r = ((p >> 11) & 0x1F) + 0x1F, g = ((p >> 5) & 0x3F) + 0x3F, b = (p & 0x1F) + 0x1F;
      row[x] = static_cast<uint16_t>(((r / 2) << 11) | ((g / 2) << 5) | (b / 2));
    }
  }
}

// A rectangle of the frame's own (unturned) twips on the screen, to be
// turned about its own centre: its centre turned about the frame's.
KrRect axesToScreen(const KwpView* view, const KwpFrame* f, const KrRect& r) {
  KrRect frame = f->m_rect;
  frame.normalize();
  const int64_t fcx = (int64_t(frame.left) + frame.right) / 2, fcy = (int64_t(frame.top) + frame.bottom) / 2;
  const int64_t cx = (int64_t(r.left) + r.right) / 2, cy = (int64_t(r.top) + r.bottom) / 2;
  int32_t tx = 0, ty = 0;
  RotatePointDeg(NormalizeAngle360(f), clampEdge(fcx), clampEdge(fcy), clampEdge(cx), clampEdge(cy), &tx, &ty);
  KrRect out(clampEdge(r.left + (int64_t(tx) - cx)), clampEdge(r.top + (int64_t(ty) - cy)),
             clampEdge(r.right + (int64_t(tx) - cx)), clampEdge(r.bottom + (int64_t(ty) - cy)));
  view->docToScreenRect(f->m_pPage, &out);
  return out;
}

// The drag preview's slot for the frame, its snapshot made on first use
// (with its drawing buffers when asked); null when no snapshot can be made.
// The first slot puts the screen from before the drag back first.
ImageDesc* PreviewSlot(KwpView* view, KwpDoc* doc, int32_t slot, KwpFrame* f, KrBitmapInfoHeader* target,
                       const KrRect& shown, bool buffers) {
  ImageDesc& desc = view->dragPreviews[slot];
  if (desc.m_pTarget == nullptr) {
    KrDib* image = renderSnapshot(view, doc, f, KwpView::kDragPreviewBackground);
    view->dragPreviewWhole[slot] = 0;
    const bool ready = image != nullptr && ImageRenderInitFromDib(&desc, target, image, &shown, 0) != 0 &&
                       (!buffers || ImageDescPrepareBuffers(&desc, desc.m_pImage) != 0);
    if (!ready) {
      // The descriptor took the image over, also on failure.
      if (desc.m_pImage == nullptr) delete image;
      ImageDescFree(&desc);
    }
  }
  if (desc.m_pTarget == nullptr || desc.m_pImage == nullptr) return nullptr;
  if (slot == 0) ImageDrawDibAt(&desc, 0, 0, 0, 1);
  return &desc;
}

// Draws the preview of every selected frame with a snapshot (at most
// kMaxDragPreviews): draw(frame, its screen bounds, its slot) places it.
// Nothing without a drawing target or when the selection is too large.
// With skipOutlined a frame that carries a drag outline (a connector the
// feedback draws from its outline) takes no slot.
template <class Draw>
void ForEachPreview(KwpView* view, KrPainter* painter, KwpObjRing* ring, bool buffers, const Draw& draw,
                    bool skipOutlined = false) {
  if (painter == nullptr || ring == nullptr || view->doc() == nullptr) return;
  KrBitmapInfoHeader* target = KwpView::drawingTarget(painter);
  if (target == nullptr || !view->canCacheDragImages()) return;
  int32_t slot = 0;
  for (KwpObjNode* n = ring->firstNode(); n != nullptr && slot < KwpView::kMaxDragPreviews; n = ring->nextNode(n)) {
    KwpFrame* f = n->item;
    if (f == nullptr || f->m_pPage == nullptr) continue;
    if (skipOutlined && f->m_bHasDragOutline != 0) continue;
    KrRect b = f->m_rect;
    b.normalize();
    view->docToScreenRect(f->m_pPage, &b);
    if (ImageDesc* desc = PreviewSlot(view, view->doc(), slot, f, target, b, buffers)) draw(f, b, desc);
    ++slot;
  }
  view->dragPreviewCount = slot;
}

// The drag outlines of the connectors of the drag set of ring.
template <class Update>
void outlineConnectors(KwpView* view, KwpObjRing* ring, const Update& update) {
  KwpObjRing set;
  view->collectDragSet(ring, &set, nullptr);
  update(&set);
  set.clear(false);
}

}  // namespace

// ---- snapshots ----

// The host's feedback record of every frame of the ring, also of those
// without a snapshot slot.
void KwpView::feedbackForRing(KwpObjRing* ring, int32_t kind, int32_t dx, int32_t dy, int32_t angle, float sx,
                              float sy) {
  if (ring == nullptr) return;
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    if (KwpFrame* f = n->item) updateObjectFeedback(f, kind, f->m_nId, dx, dy, angle, sx, sy);
    if (n == ring->lastNode()) break;
  }
}

void KwpView::drawDragPreview(KrPainter* painter, KwpObjRing* ring, int32_t rotationDelta) {
  if (ring == nullptr) return;
  // Frames being dragged are marked for the drawing; a connector with a
  // drag outline is drawn from it and left out here.
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    if (n->item != nullptr) n->item->setDragging(n->item->m_bHasDragOutline == 0);
    if (n == ring->lastNode()) break;
  }
  ForEachPreview(
      this, painter, ring, false,
      [rotationDelta](KwpFrame* f, const KrRect&, ImageDesc* desc) {
        const int32_t d = f->isRotatable() ? rotationDelta : 0;
        ImageDrawCenteredAt(desc, (NormalizeAngle360(f) + d) % 360);
      },
      true);
  // The feedback takes the delta only for frames that turn.
  for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
    KwpFrame* f = n->item;
    if (f != nullptr && f->m_bHasDragOutline == 0) {
      updateObjectFeedback(f, kFeedbackRotate, f->m_nId, 0, 0, rotationDelta, 1.0f, 1.0f);
    }
    if (f != nullptr) f->setDragging(false);
    if (n == ring->lastNode()) break;
  }
}

void KwpView::drawMoveFeedback(KrPainter* painter, KwpObjRing* ring, int32_t dx, int32_t dy) {
  ForEachPreview(this, painter, ring, false, [dx, dy](KwpFrame* f, const KrRect& b, ImageDesc* desc) {
    const int32_t a = NormalizeAngle360(f);
    if (a == 0) {
      ImageDrawCentered(desc, clampEdge(int64_t(b.left) + dx), clampEdge(int64_t(b.top) + dy), 0);
    } else {
      // Turned pictures are placed by their turning square.
      const int64_t cx = (int64_t(b.left) + b.right) / 2 + dx, cy = (int64_t(b.top) + b.bottom) / 2 + dy;
      ImageDrawCentered(desc, clampEdge(cx - desc->m_nWidth / 2), clampEdge(cy - desc->m_nHeight / 2), a);
    }
  });
  feedbackForRing(ring, kFeedbackMove, dx, dy, 0, 1.0f, 1.0f);
  flushPendingRects();
}

void KwpView::drawResizeFeedback(KrPainter* painter, KwpObjRing* ring, float sx, float sy) {
  if (ring == nullptr) return;
  // Groups, tables, type-24 frames and frames placed by their high
  // placement bit keep the snapshot of their old size from step to step;
  // every other frame is drawn again at its new size on every step, the
  // screen first given back as it was.
  auto keepsSnapshot = [](const KwpFrame* f) {
    return f->isGroup() || f->m_nType == kKwpFrameTable || f->m_nType == 24 || (f->m_nFlags1 & 0x80) != 0;
  };
  struct Resized {
    KwpFrame* frame;
    KrRect old;
  };
  std::vector<Resized> resized;
  int32_t slot = 0;
  bool redraw = false;
  for (KwpObjNode* n = ring->firstNode(); n != nullptr && slot < kMaxDragPreviews; n = ring->nextNode(n)) {
    KwpFrame* f = n->item;
    if (f == nullptr || f->m_pPage == nullptr) continue;
    if (!keepsSnapshot(f)) {
      redraw = redraw || dragPreviews[slot].m_pTarget != nullptr;
      resized.push_back({f, f->m_rect});
    }
    ++slot;
  }
  if (redraw && painter != nullptr && drawingTarget(painter) != nullptr && canCacheDragImages()) {
    ImageDesc& first = dragPreviews[0];
    if (dragPreviewCount > 0 && first.m_pTarget != nullptr && first.m_pImage != nullptr) {
      ImageDrawDibAt(&first, 0, 0, 0, 1);
    }
    freeDragImages();
  }
  for (Resized& r : resized) {
    const KrRect to = scaledFrameRect(r.frame, sx, sy);
    // (Its text is not laid out again for the step: it is drawn where it
    // stands.)
    r.frame->setRect(to.left, to.top, to.right, to.bottom, false);
  }
  auto drawnAtSize = [&](const KwpFrame* f) {
    return std::any_of(resized.begin(), resized.end(), [f](const Resized& r) { return r.frame == f; });
  };
  ForEachPreview(this, painter, ring, true, [&](KwpFrame* f, const KrRect&, ImageDesc* desc) {
    KrRect s = drawnAtSize(f) ? f->m_rect : scaledFrameRect(f, sx, sy);
    docToScreenRect(f->m_pPage, &s);
    const int64_t w = int64_t(s.right) - s.left, h = int64_t(s.bottom) - s.top;
    if (w > 0 && h > 0 && w * h <= kMaxImagePixels) {
      ImageDrawTransformed(desc, s.left, s.top, static_cast<int32_t>(w), static_cast<int32_t>(h),
                           NormalizeAngle360(f));
    }
  });
  // The frames go back to their size; what was drawn at the new one goes.
  for (const Resized& r : resized) {
    r.frame->setRect(r.old.left, r.old.top, r.old.right, r.old.bottom, false);
    r.frame->releaseCache(1, 0);
  }
  feedbackForRing(ring, kFeedbackResize, 0, 0, 0, sx, sy);
}

void KwpView::objectDragPreviewStep(KrPainter* painter, const KrPoint& point) {
  if (m_pDoc == nullptr || painter == nullptr) return;
  KwpObjRing* ring = &m_pDoc->m_selFrames;
  if (ring->firstItem() == nullptr) return;
  KwpViewEnv& env = KwpViewEnv::current();
  switch (pointerState) {
    case kActionMove: {
      if (cropMode != 0) {
        // The crop rectangle moves over the picture, which stays.
        if (cropFrame != nullptr && cropFrame->m_pPage != nullptr) {
          KrRect pageRect(0, 0, cropFrame->m_pPage->getWidth(), cropFrame->m_pPage->getHeight());
          docToScreenRect(cropFrame->m_pPage, &pageRect);
          drawCropImages(painter, pageRect, axesToScreen(this, cropFrame, cropFullRect),
                         axesToScreen(this, cropFrame, movedCropRect(env.pressPoint, point)), NormalizeAngle360(cropFrame));
        }
        return;
      }
      const int32_t dx = clampEdge(int64_t(point.x) - env.pressPoint.x);
      const int32_t dy = clampEdge(int64_t(point.y) - env.pressPoint.y);
      pendingTransform = PendingTransform();
      pendingTransform.kind = kActionMove;
      pendingTransform.dx = dx;
      pendingTransform.dy = dy;
      outlineConnectors(this, ring, [&](KwpObjRing* set) { updateConnectorsForMove(set, dx, dy); });
      drawMoveFeedback(painter, ring, dx, dy);
      break;
    }
    case kActionResize: {
      if (cropMode != 0) {
        cropHandleStep(oppositeHandle(env.anchorCode), point);
        KrRect full, cut;
        if (cropFrame != nullptr && cropFrame->m_pPage != nullptr && cropScreenRects(&full, &cut)) {
          KrRect pageRect(0, 0, cropFrame->m_pPage->getWidth(), cropFrame->m_pPage->getHeight());
          docToScreenRect(cropFrame->m_pPage, &pageRect);
          drawCropImages(painter, pageRect, full, cut, NormalizeAngle360(cropFrame));
        }
        return;
      }
      if (editFrame == nullptr || editPage == nullptr) return;
      const KrRect old = editFrame->m_rect;
      const int32_t w = old.right - old.left, h = old.bottom - old.top;
      if (w == 0 || h == 0) return;
      KrPoint p = point;
      screenToDocPoint(editPage, &p);
      const KrRect r = resizeRectFromPoint(editFrame, &p, env.anchorCode);
      pendingTransform = PendingTransform();
      pendingTransform.kind = kActionResize;
      pendingTransform.scaleX = static_cast<float>(double(r.right - r.left) / w);
      pendingTransform.scaleY = static_cast<float>(double(r.bottom - r.top) / h);
      outlineConnectors(this, ring, [&](KwpObjRing* set) {
        updateConnectorsForResize(set, pendingTransform.scaleX, pendingTransform.scaleY);
      });
      drawResizeFeedback(painter, ring, pendingTransform.scaleX, pendingTransform.scaleY);
      break;
    }
    case kActionRotate: {
      int32_t delta = rotationAngleFromPoint(ring, point) - env.rotationStart[0];
      delta %= 360;
      if (delta < 0) delta += 360;
      pendingTransform = PendingTransform();
      pendingTransform.kind = kActionRotate;
      pendingTransform.angle = delta;
      outlineConnectors(this, ring, [&](KwpObjRing* set) { updateConnectorsForRotation(set, delta); });
      drawDragPreview(painter, ring, delta);
      break;
    }
    default:
      break;
  }
}

void KwpView::reapplyPendingTransform(KrPainter* painter) {
  KwpObjRing* ring = m_pDoc != nullptr ? &m_pDoc->m_selFrames : nullptr;
  if (painter == nullptr || ring == nullptr || ring->firstItem() == nullptr) return;
  const PendingTransform t = pendingTransform;
  switch (t.kind) {
    case kActionResize:
      if (t.scaleX == 1.0f && t.scaleY == 1.0f) return;
      freeDragImages();
      drawResizeFeedback(painter, ring, t.scaleX, t.scaleY);
      break;
    case kActionRotate:
      if (t.angle == 0) return;
      freeDragImages();
      drawDragPreview(painter, ring, t.angle);
      break;
    case kActionMove:
      if (t.dx == 0 && t.dy == 0) return;
      freeDragImages();
      drawMoveFeedback(painter, ring, t.dx, t.dy);
      break;
    default:
      break;
  }
}

void KwpView::endDragFeedback() {
  pendingTransform = PendingTransform();
  // The drag's connectors are drawn from their outlines no more.
  if (m_pDoc != nullptr) outlineConnectors(this, &m_pDoc->m_selFrames, [this](KwpObjRing* set) {
    clearDragOutlines(set);
  });
  if ((dragPreviewCount == 0 && cropMode == 0) || pointerState == kActionAdjust) return;
  // The screen as it was before the first preview step.
  ImageDesc& first = dragPreviews[0];
  if (dragPreviewCount > 0 && first.m_pTarget != nullptr && first.m_pImage != nullptr) {
    ImageDrawDibAt(&first, 0, 0, 0, 1);
  }
  freeDragImages();
  repaintPending[0] = repaintPending[1] = 1;
  updateObjectFeedback(nullptr, 0, -1, 0, 0, 0, 1.0f, 1.0f);
}

// ---- the crop mode ----

void KwpView::drawCropImages(KrPainter* painter, const KrRect& pageRect, const KrRect& fullRect,
                             const KrRect& cropRect, int32_t angle) {
  if (painter == nullptr) return;
  angle %= 360;
  if (angle < 0) angle += 360;
  const KrRect fullBounds = angle == 0 ? fullRect : KrGeometry::rotate(fullRect, angle);
  auto blit = [&](KrDib* image, const KrRect& into) {
    int32_t w = 0, h = 0;
    image->size(&w, &h);
    const int64_t dw = int64_t(into.right) - into.left, dh = int64_t(into.bottom) - into.top;
    if (w <= 0 || h <= 0 || dw <= 0 || dh <= 0 || dw > INT32_MAX / 2 || dh > INT32_MAX / 2) return;
    // An image with a mask is drawn through it.
    const uint8_t* mask = reinterpret_cast<const uint8_t*>(image->maskDib());
    painter->blitImage(into.left, into.top, static_cast<int32_t>(dw), static_cast<int32_t>(dh), image->dib(), 0, 0,
                       w, h, dw == w && dh == h ? 0 : 1, 0xFFFFFFFFu, kRopCopy, nullptr, mask);
  };
  const KrRect savedClip = painter->getClipRect();
  if (KrDib* background = cropImages[0]) {
    painter->setClipRect(&fullBounds);
    blit(background, pageRect);
    painter->setClipRect(&savedClip);
  }
  const int16_t savedAngle = painter->m_nRotation;
  if (KrDib* dimmed = cropImages[1]) {
    painter->m_nRotation = static_cast<int16_t>(angle);
    painter->setClipRect(&fullBounds);
    blit(dimmed, fullRect);
    painter->setClipRect(&savedClip);
    painter->m_nRotation = savedAngle;
  }
  if (KrDib* picture = cropImages[2]) {
    painter->m_nRotation = static_cast<int16_t>(angle);
    const KrPoint c = cropRect.center();
    KrPoint corners[4];
    const KrPoint raw[4] = {KrPoint(cropRect.left, cropRect.top), KrPoint(cropRect.right, cropRect.top),
                            KrPoint(cropRect.right, cropRect.bottom), KrPoint(cropRect.left, cropRect.bottom)};
    for (int i = 0; i < 4; ++i) RotatePointDeg(angle, c.x, c.y, raw[i].x, raw[i].y, &corners[i].x, &corners[i].y);
    auto* region = new KrRegion(painter->m_nWidth, painter->m_nHeight);
    region->addPolygon(corners, 4, KrRegion::kUnion);
    KrRegion* previous = painter->setClipRegion(region);
    const KrRect none(0, 0, 0, 0);
    painter->setClipRect(&none);
    blit(picture, fullRect);
    painter->setClipRegion(previous);
    painter->setClipRect(&savedClip);
    painter->m_nRotation = savedAngle;
    delete region;
  }
}

bool KwpView::cropScreenRects(KrRect* fullRect, KrRect* cropRect) const {
  if (cropMode == 0 || cropFrame == nullptr || cropFrame->m_pPage == nullptr) return false;
  if (fullRect != nullptr) *fullRect = axesToScreen(this, cropFrame, cropFullRect);
  if (cropRect != nullptr) *cropRect = axesToScreen(this, cropFrame, cropCutRect);
  return true;
}

bool KwpView::setCropMode(bool on) {
  if (m_pDoc == nullptr) return false;
  auto dropImages = [&] {
    for (KrDib*& image : cropImages) {
      delete image;
      image = nullptr;
    }
  };
  if (!on) {
    if (cropMode == 0) return false;
    endDragFeedback();
    dropImages();
    cropMode = 0;
    cropFrame = nullptr;
    KwpPostCoreNotify(7);
    redrawKind = 1;
    return true;
  }
  KwpFrame* f = m_pDoc->m_selFrames.lastItem();
  KrShapeFormat* format = f != nullptr ? f->shapeFormat() : nullptr;
  KrPictureFormat* picture = format != nullptr ? format->m_pPicture : nullptr;
  if (cropMode != 0 || f == nullptr || f->m_pPage == nullptr || picture == nullptr ||
      (f->m_nFlags2 & 0x20) != 0)  // locked
    return false;
  KrRect r = f->m_rect;
  r.normalize();
  const int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
  if (w < 1 || h < 1) return false;
  // The uncropped picture: the crop's fractions are of its size.
  const KrCropRect crop = picture->cropRect();
  double cl = 0, ct = 0, cr = 0, cb = 0;
  if (crop.set != 0) {
    cl = crop.left;
    ct = crop.top;
    cr = crop.right;
    cb = crop.bottom;
  }
  const double keptX = 1.0 - cl - cr, keptY = 1.0 - ct - cb;
  if (!(keptX > 0.001) || !(keptY > 0.001) || !std::isfinite(keptX) || !std::isfinite(keptY)) return false;
  const double fullW = double(w) / keptX, fullH = double(h) / keptY;
  const double limit = double(int64_t(1) << 28);
  if (!(fullW < limit) || !(fullH < limit)) return false;
  cropFullRect = KrRect(clampEdge(std::llround(r.left - cl * fullW)), clampEdge(std::llround(r.top - ct * fullH)),
                        clampEdge(std::llround(r.right + cr * fullW)), clampEdge(std::llround(r.bottom + cb * fullH)));
  cropCutRect = r;
  // The picture uncropped, drawn once plain and once washed out. A picture
  // that cannot be drawn leaves its images out; the mode still works.
  dropImages();
  const KrRect savedRect = f->m_rect;
  const KrCropRect savedCrop = crop;
  f->m_rect = cropFullRect;
  picture->setCrop(nullptr);
  auto* shape = dynamic_cast<KrShape*>(format);
  if (shape != nullptr) shape->releasePictures(false, false);
  f->releaseCache(1, 0);
  cropImages[2] = renderSnapshot(this, m_pDoc, f, 0x00FFFFFF);
  if (cropImages[2] != nullptr) {
    auto* dimmed = new KrDib();
    if (dimmed->copy(cropImages[2], 0, 1) != 0) {
      washOut(dimmed);
      // The dimmed picture is a quarter transparent over the page.
      dimmed->setTransparency(25.0);
      cropImages[1] = dimmed;
    } else {
      delete dimmed;
    }
  }
  f->m_rect = savedRect;
  if (savedCrop.set != 0) picture->setCrop(&savedCrop);
  if (shape != nullptr) shape->releasePictures(false, false);
  f->releaseCache(1, 0);
  // The page without the picture.
  auto* background = new KrDib();
  const uint8_t visible = f->m_nVisible;
  f->m_nVisible = 0;
  if (f->m_pPage->renderImage(this, background, 0) != 0) {
    cropImages[0] = background;
  } else {
    delete background;
  }
  f->m_nVisible = visible;
  cropFrame = f;
  cropMode = 1;
  KwpPostCoreNotify(8);
  redrawKind = 1;
  return true;
}

int32_t KwpView::commitCrop(bool apply) {
  if (cropMode == 0) return 0;
  KwpFrame* f = cropFrame;
  int32_t changed = 0;
  if (apply && f != nullptr) {
    KrRect r = f->m_rect;
    r.normalize();
    const int64_t l = int64_t(cropCutRect.left) - r.left, t = int64_t(cropCutRect.top) - r.top;
    const int64_t rr = int64_t(r.right) - cropCutRect.right, b = int64_t(r.bottom) - cropCutRect.bottom;
    changed = cutPicture(f, l, t, rr, b) ? 1 : 0;
  }
  setCropMode(false);
  return changed;
}

void KwpView::constrainCropRect(KrRect* r, bool unite, bool keepInside) const {
  if (r == nullptr || cropMode == 0 || cropFrame == nullptr || !KwpLayoutDocState::hwpLayout(m_pDoc)) return;
  const KrRect& full = cropFullRect;
  if (unite) {
    r->left = std::min(r->left, full.left);
    r->top = std::min(r->top, full.top);
    r->right = std::max(r->right, full.right);
    r->bottom = std::max(r->bottom, full.bottom);
  }
  if (!keepInside) return;
  // One axis: a side longer than the picture's is shrunk to it about its
  // middle (half up), then the side is moved inside.
  auto keep = [](int32_t* lo, int32_t* hi, int32_t flo, int32_t fhi) {
    const int64_t len = int64_t(*hi) - *lo, flen = int64_t(fhi) - flo;
    if (len > flen) {
      const int64_t mid2 = int64_t(*lo) + *hi;  // twice the middle
      const int64_t l = (mid2 - flen + 1) >> 1;
      *lo = clampEdge(l);
      *hi = clampEdge(l + flen);
    }
    if (*lo < flo) {
      *hi = clampEdge(int64_t(*hi) + (flo - *lo));
      *lo = flo;
    } else if (*hi > fhi) {
      *lo = clampEdge(int64_t(*lo) - (int64_t(*hi) - fhi));
      *hi = fhi;
    }
  };
  keep(&r->left, &r->right, full.left, full.right);
  keep(&r->top, &r->bottom, full.top, full.bottom);
}

KrRect KwpView::movedCropRect(const KrPoint& fromScreen, const KrPoint& toScreen) const {
  KrRect cut = cropCutRect;
  if (cropMode == 0 || cropFrame == nullptr || cropFrame->m_pPage == nullptr) return cut;
  KrPoint from = fromScreen, to = toScreen;
  screenToDocPoint(cropFrame->m_pPage, &from);
  screenToDocPoint(cropFrame->m_pPage, &to);
  // The move in the picture's own axes: turned back by its angle.
  KrPoint d(clampEdge(int64_t(to.x) - from.x), clampEdge(int64_t(to.y) - from.y));
  const int32_t angle = NormalizeAngle360(cropFrame);
  if (angle != 0) RotatePointDeg(360 - angle, 0, 0, d.x, d.y, &d.x, &d.y);
  cut = KrRect(clampEdge(int64_t(cut.left) + d.x), clampEdge(int64_t(cut.top) + d.y),
               clampEdge(int64_t(cut.right) + d.x), clampEdge(int64_t(cut.bottom) + d.y));
  constrainCropRect(&cut, false, true);
  return cut;
}

void KwpView::onCropEnd(const void* record) {
  if (record == nullptr || cropMode != 1 || cropFrame == nullptr) return;
  const KwpFrame* named = nullptr;
  std::memcpy(&named, record, sizeof named);
  if (named == cropFrame) commitCrop(true);
}

void KwpView::cropHandleStep(int32_t handleCode, const KrPoint& point) {
  if (cropMode == 0 || cropFrame == nullptr || cropFrame->m_pPage == nullptr) return;
  KwpFrame* f = cropFrame;
  KrPoint p = point;
  screenToDocPoint(f->m_pPage, &p);
  // Into the frame's own axes: turned back about its centre.
  KrRect frame = f->m_rect;
  frame.normalize();
  const KrPoint c = frame.center();
  const int32_t a = NormalizeAngle360(f);
  if (a != 0) RotatePointDeg(360 - a, c.x, c.y, p.x, p.y, &p.x, &p.y);
  // Widening stops ten uncropped sizes out.
  const int64_t fw = std::max<int64_t>(1, int64_t(cropFullRect.right) - cropFullRect.left);
  const int64_t fh = std::max<int64_t>(1, int64_t(cropFullRect.bottom) - cropFullRect.top);
  const int64_t minX = int64_t(cropFullRect.left) - 10 * fw, maxX = int64_t(cropFullRect.right) + 10 * fw;
  const int64_t minY = int64_t(cropFullRect.top) - 10 * fh, maxY = int64_t(cropFullRect.bottom) + 10 * fh;
  KrRect& cut = cropCutRect;
  const bool left = handleCode == 2 || handleCode == 6 || handleCode == 9;
  const bool right = handleCode == 3 || handleCode == 7 || handleCode == 8;
  const bool top = handleCode == 4 || handleCode == 6 || handleCode == 7;
  const bool bottom = handleCode == 5 || handleCode == 8 || handleCode == 9;
  if (left) cut.left = clampEdge(std::clamp<int64_t>(p.x, minX, int64_t(cut.right) - 1));
  if (right) cut.right = clampEdge(std::clamp<int64_t>(p.x, int64_t(cut.left) + 1, maxX));
  if (top) cut.top = clampEdge(std::clamp<int64_t>(p.y, minY, int64_t(cut.bottom) - 1));
  if (bottom) cut.bottom = clampEdge(std::clamp<int64_t>(p.y, int64_t(cut.top) + 1, maxY));
}

void KwpView::copyScreenImage(const KrDib* screen) {
  if (pageImage == nullptr || screen == nullptr || screen->dib() == nullptr) return;
  pageImage->copy(screen, 0, 1);
}
