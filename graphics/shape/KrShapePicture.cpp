// Shape pictures: the shape's own picture and the picture of its picture
// fill, each decoded and cached by a picture object of the image services
// (reached through the picture hooks). This file makes those objects before
// drawing, decides which object an image belongs to, decodes for a device
// rectangle with the shape's turn and flips, and releases decoded data.
#include "common/geometry/KrGeometry.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapePaint.h"
#include "graphics/shape/KrShapePictureHooks.h"
#include "image/KrDib.h"

namespace {

// Manages two picture objects per shape, one for its own picture and one for its picture fill, and
// calls the image services through hooks that may be null. preparePictures creates the objects,
// attachPicture ties an image to one of them, and decodePicture uses that tie to choose what to
// load. The query methods report whether decoded data suits a rectangle, and the release methods
// drop pixels or whole objects.
const KrShapePictureHooks& hooks() { return KrShapePictures(); }

CachedPicture* ownerOf(const KrDib* image) {
  return hooks().imageOwner != nullptr ? hooks().imageOwner(image) : nullptr;
}

void setOwner(KrDib* image, CachedPicture* owner) {
  if (hooks().setImageOwner != nullptr) hooks().setImageOwner(image, owner);
}

// The cache handle is passed on only with a store and when positive; otherwise the hook gets 0.
CachedPicture* makePicture(const KrPictureFormat* format, bool oriented, void* store) {
  if (hooks().createPicture == nullptr) return nullptr;
  int16_t handle = store != nullptr && format->m_nHandle > 0 ? format->m_nHandle : 0;
  return hooks().createPicture(format->m_nPictureId, oriented, store, handle);
}

}  // namespace

// Tells whether the shape's own picture is drawn as a fill of its geometry. Local effects or 3D
// force this, 3D even when effects are disabled; otherwise it holds for each preset but 1, which
// paintGeometry draws as a plain rectangle.
bool KrShape::pictureThroughGeometry() const {
  if (!ShapeHoldsPicture(KrShapeFormat::m_pPicture)) return false;
  if (m_bEffectsLocal && ((!effectsDisabled() && hasEffects()) || has3D())) return true;
  return m_nPreset != 1;
}

// Can be called repeatedly: a slot that already holds an object is left as it is, including its
// oriented or upright kind. The fill's picture is always made upright.
void KrShape::preparePictures(void* store) {
  if (!hasPictureSource()) return;
  if (ShapeHoldsPicture(KrShapeFormat::m_pPicture) && m_pPictureCache == nullptr) {
    m_pPictureCache = makePicture(KrShapeFormat::m_pPicture, !pictureThroughGeometry(), store);
  }
  if (ShapeHoldsPicture(m_fill.m_pPicture) && m_pFillPicture == nullptr) {
    m_pFillPicture = makePicture(m_fill.m_pPicture, false, store);
  }
}

// Mode 1 prefers the fill's picture and falls back to the shape's own; modes 2 and 3 take the
// shape's own. Another mode detaches the image.
void KrShape::attachPicture(KrDib* image, int32_t mode) {
  if (image == nullptr || !hasPictureSource()) return;
  // This changes the shape's fill itself, so the new type outlasts the call.
  if (isOoxml() && pictureOn3D()) m_fill.m_nType = kFillPicture;
  CachedPicture* owner = nullptr;
  if (mode == 1) {
    owner = m_pFillPicture != nullptr ? m_pFillPicture : m_pPictureCache;
  } else if (mode == 2 || mode == 3) {
    owner = m_pPictureCache;
  }
  setOwner(image, owner);
}

int32_t KrShape::decodePicture(const ShapeDrawView* view, KrDib* image, const KrRect& rect,
                               KrPictureFormat* format, int32_t mode) {
  if (view == nullptr || image == nullptr) return 0;
  const KrShapePictureHooks& h = hooks();
  if (h.makeLoadRequest == nullptr || h.loadPicture == nullptr) return 0;
  if (format == nullptr) format = picture();
  CachedPicture* owner = ownerOf(image);
  // An image without an owner gets the shape's own picture first, then the fill's, and keeps that
  // owner after the call.
  if (owner == nullptr) {
    owner = m_pPictureCache != nullptr ? m_pPictureCache : m_pFillPicture;
    if (owner == nullptr) return 0;
    setOwner(image, owner);
  }
  // Mode 3, used for a picture drawn through the geometry, asks for an unturned image.
  int32_t turn = mode == 3 || effectsDisabled() ? 0 : effectiveRotation();
  if (h.setOrientation != nullptr) {
    // Has to run before the load, since it sets the format and orientation the next decode uses.
    h.setOrientation(owner, format, static_cast<uint8_t>(m_fill.effectiveAlpha()), turn != 0,
                     m_bFlipV != 0, m_bFlipH != 0);
  }
  ShapePictureLoadRequest request{};
  h.makeLoadRequest(owner, view, rect, turn, format->m_nMode == 50, mode, &request);
  int32_t result = h.loadPicture(image, &request);
  // Cleared whether or not the load succeeded.
  format->m_bChanged = 0;
  return result;
}

// Answers 0 only when an image exists but has no pixels. A missing view, a silhouette, a shape
// without its own picture or a decode that yields no image at all answers 1.
int32_t KrShape::preparePictureImage(const ShapeDrawView* view, int32_t left, int32_t top,
                                     int32_t right, int32_t bottom, int32_t originX,
                                     int32_t originY, int32_t flag) {
  if (view == nullptr) return 1;
  if (view->pPainter != nullptr && (view->pPainter->m_nFlags & kPainterSilhouette) != 0) return 1;
  if (!ShapeHoldsPicture(KrShapeFormat::m_pPicture)) return 1;
  KrRect device(KrLogToPixel(left, view->resX, view->zoom) + originX,
                KrLogToPixelEx(top, view->resY, false, view->zoom) + originY,
                KrLogToPixel(right, view->resX, view->zoom) + originX,
                KrLogToPixelEx(bottom, view->resY, false, view->zoom) + originY);
  // Decoded for at least one pixel each way, as it is drawn.
  if (bottom > top && device.bottom <= device.top) device.bottom = device.top + 1;
  if (right > left && device.right <= device.left) device.right = device.left + 1;
  // An image the object already holds settles the answer without a new decode, whatever the
  // rectangle.
  if (m_pPictureCache != nullptr && hooks().decodedImage != nullptr) {
    KrDib* ready = hooks().decodedImage(m_pPictureCache, nullptr);
    if (ready != nullptr && ready->dib() != nullptr) return ready->bits() != nullptr ? 1 : 0;
  }
  KrDib image;
  // Naming the owner first keeps decodePicture from falling back to the fill's picture when the
  // shape's own object exists.
  setOwner(&image, m_pPictureCache);
  decodePicture(view, &image, device, KrShapeFormat::m_pPicture, flag != 0 ? 3 : 2);
  int32_t answer = image.dib() != nullptr && image.bits() == nullptr ? 0 : 1;
  // The local image ends with this call, so it is detached from the longer-lived picture object
  // after its state has been read.
  setOwner(&image, nullptr);
  return answer;
}

// A picture passed in wins, then the shape's own, then the fill's.
bool KrShape::pictureNeedsRerender(const KrRect& rect, CachedPicture* picture) const {
  CachedPicture* p = picture != nullptr      ? picture
                     : m_pPictureCache != nullptr ? m_pPictureCache
                                             : m_pFillPicture;
  if (p == nullptr || hooks().needsRerender == nullptr) return false;
  return hooks().needsRerender(p, rect);
}

// False also covers cases where nothing is decoded yet, so it does not mean that pixels are ready;
// pictureDecodedFor checks for them separately.
bool KrShape::pictureNeedsRedecode(const KrRect& rect) const {
  if (!hasPictureSource()) return false;
  CachedPicture* p = ShapeHoldsPicture(KrShapeFormat::m_pPicture) ? m_pPictureCache : m_pFillPicture;
  const KrShapePictureHooks& h = hooks();
  if (p == nullptr || h.decodedImage == nullptr || h.needsRedecode == nullptr) return false;
  KrDib* image = h.decodedImage(p, nullptr);
  if (image == nullptr || image->dib() == nullptr) return false;
  CachedPicture* owner = ownerOf(image);
  if (owner == nullptr) return false;
  // The size compared is that of the rectangle after the shape's turn, not of rect itself.
  KrRect turned = KrGeometry::rotate(rect, rotation());
  int32_t iw = 0, ih = 0;
  image->size(&iw, &ih);
  return h.needsRedecode(owner, turned.right - turned.left, turned.bottom - turned.top, iw, ih);
}

bool KrShape::pictureDecodedFor(const KrRect& rect) const {
  if (!hasPictureSource()) return false;
  CachedPicture* p =
      ShapeHoldsPicture(KrShapeFormat::m_pPicture) ? m_pPictureCache : m_pFillPicture;
  if (p == nullptr || hooks().decodedImage == nullptr) return false;
  KrDib* image = hooks().decodedImage(p, nullptr);
  if (image == nullptr || image->dib() == nullptr || image->bits() == nullptr) return false;
  return !pictureNeedsRedecode(rect);
}

// Works in three strengths. With neither flag the object stays and only its decoded data goes;
// remove also deletes the object and clears the slot, so preparePictures can make a new one;
// forget does the same and clears the picture identifier too.
void KrShape::releasePicture(CachedPicture** slot, KrPictureFormat* format, bool remove,
                             bool forget) {
  if (slot == nullptr || format == nullptr || *slot == nullptr) return;
  const KrShapePictureHooks& h = hooks();
  // Runs before the deletion because it still needs the object.
  if (h.releaseDecoded != nullptr) h.releaseDecoded(*slot);
  if (forget || remove) {
    if (forget) format->m_nPictureId = 0;
    if (h.deletePicture != nullptr) h.deletePicture(*slot);
    *slot = nullptr;
  } else if (h.releasePixels != nullptr) {
    h.releasePixels(*slot);
  }
}

// Applies the same flags to both pictures; the clip rectangles are freed whatever the flags.
void KrShape::releasePictures(bool remove, bool forget) {
  releasePicture(&m_pPictureCache, KrShapeFormat::m_pPicture, remove, forget);
  releasePicture(&m_pFillPicture, m_fill.m_pPicture, remove, forget);
  freeClipRects();
}

void KrShape::freeClipRects() {
  ShapeClipRecord::destroy(m_pClipRects);
  // Cleared so that a later call cannot destroy the same record twice.
  m_pClipRects = nullptr;
}
