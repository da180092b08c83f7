// The picture hooks over CachedPicture. Which picture object an image
// belongs to is kept in a small table here (an image's source provider
// cannot serve: setting it empties the image). The load request carries a KrPictureTarget;
// the object decoding it is the owner of the image being loaded. Every
// successful decode is also kept as the object's own image, so that a later
// paint at about the same size reuses it instead of decoding again.
#include "graphics/shape/KrShapeImagePictures.h"

#include <cstring>
#include <iterator>
#include <mutex>
#include <new>
#include <unordered_map>

#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShapePictureHooks.h"
#include "graphics/shape/Transform3DChain.h"
#include "image/KrPictureRecords.h"
#include "image/ImageKind.h"
#include "image/KrDib.h"
#include "image/KrDibLoad.h"
#include "image/KrPictureTarget.h"
#include "image/PictureCache.h"
#include "image/PictureDataObjects.h"
#include "image/PngCodec.h"

namespace {

static_assert(sizeof(KrPictureTarget) <= sizeof(ShapePictureLoadRequest::bytes),
              "the picture target fits the load request");

// Images a paint has attached to a picture object. Paints detach their
// images when done; the table grows with however many are attached at a
// time (only running out of memory attaches nothing, and the decode then
// answers failure).
std::unordered_map<const KrDib*, CachedPicture*> g_owners;
std::mutex g_ownersLock;

CachedPicture* clonePicture(const CachedPicture* picture) {
  if (picture == nullptr) return nullptr;
  try {
    return picture->clone();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void deletePicture(CachedPicture* picture) {
  if (picture == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(g_ownersLock);
    for (auto it = g_owners.begin(); it != g_owners.end();) {
      it = it->second == picture ? g_owners.erase(it) : std::next(it);
    }
  }
  delete picture;
}

KrDib* copyImage(const KrDib* image) {
  if (image == nullptr) return nullptr;
  KrDib* copy = KrDibNew();
  if (copy != nullptr && copy->copy(image, 1, 1) != 1) {
    delete copy;
    return nullptr;
  }
  return copy;
}

CachedPicture* createPicture(uint32_t pictureId, bool oriented, void* store, int16_t handle) {
  if (pictureId == 0) return nullptr;
  auto* cache = static_cast<PictureCache*>(store);
  CachedPicture* picture = nullptr;
  try {
    if (oriented) {
      picture = new CachedPictureFlagged(cache, nullptr, pictureId);
    } else {
      picture = new CachedPicturePlain(cache, nullptr, pictureId);
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // A handle names a decode already in the cache: the object holds it.
  if (cache != nullptr && handle > 0 && cache->find(static_cast<uint32_t>(handle)) != nullptr) {
    cache->addUse(static_cast<uint32_t>(handle));
    picture->m_nOwnId = static_cast<uint32_t>(handle);
  }
  return picture;
}

CachedPicture* imageOwner(const KrDib* image) {
  if (image == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(g_ownersLock);
  const auto it = g_owners.find(image);
  return it != g_owners.end() ? it->second : nullptr;
}

void setImageOwner(KrDib* image, CachedPicture* owner) {
  if (image == nullptr) return;
  std::lock_guard<std::mutex> lock(g_ownersLock);
  if (owner == nullptr) {
    g_owners.erase(image);
    return;
  }
  try {
    g_owners[image] = owner;
  } catch (const std::bad_alloc&) {
  }
}

KrDib* decodedImage(CachedPicture* picture, KrDib* image) {
  if (picture == nullptr) return image;
  if (image == nullptr) return picture->m_pImage;
  if (image != picture->m_pImage && picture->m_pImage != nullptr &&
      picture->m_pImage->dib() != nullptr) {
    image->clear();
    image->borrow(picture->m_pImage);
  }
  return image;
}

// What the shape's picture format asks of its picture.
PictureFormatValues formatValues(const KrPictureFormat& format) {
  PictureFormatValues v;
  const KrCropRect& crop = format.cropRect();
  v.cropSet = crop.set != 0;
  v.cropLeft = crop.left;
  v.cropTop = crop.top;
  v.cropRight = crop.right;
  v.cropBottom = crop.bottom;
  v.greyscale = format.m_bGrayscale != 0;
  v.bilevel = format.m_bBilevel != 0;
  v.threshold = static_cast<uint16_t>(format.m_nThreshold);
  v.brightness = static_cast<int16_t>(format.m_nBrightness);
  v.contrast = static_cast<int16_t>(format.m_nContrast);
  v.transparentColor = format.m_crTransparent;
  // The recolour colours: the third extra colour keeps black, the second
  // keeps white.
  v.darkTint = format.m_crExtra3;
  v.lightTint = format.m_crExtra2;
  return v;
}

void setOrientation(CachedPicture* picture, const KrPictureFormat* format, uint8_t opacity, bool,
                    bool flipV, bool flipH) {
  if (picture == nullptr) return;
  // Only the oriented kind decodes with the shape's flips and opacity; the
  // upright one is turned, mirrored and blended by the painter.
  const bool oriented = dynamic_cast<CachedPictureFlagged*>(picture) != nullptr;
  ObjDataAttr attr = picture->m_attr;
  if (format != nullptr) picture->fillFromFormat(formatValues(*format), opacity, &attr);
  attr.m_nFlagsB = static_cast<uint8_t>(attr.m_nFlagsB & ~(ObjDataAttr::kFlipVertical |
                                                           ObjDataAttr::kFlipHorizontal));
  if (oriented && flipV) attr.m_nFlagsB |= ObjDataAttr::kFlipVertical;
  if (oriented && flipH) attr.m_nFlagsB |= ObjDataAttr::kFlipHorizontal;
  ObjDataAttr now = attr, before = picture->m_attr;
  const uint8_t flips = ObjDataAttr::kFlipVertical | ObjDataAttr::kFlipHorizontal;
  now.m_nFlagsB = static_cast<uint8_t>(now.m_nFlagsB & ~flips);
  before.m_nFlagsB = static_cast<uint8_t>(before.m_nFlagsB & ~flips);
  if (!now.equals(before) && picture->m_pImage != nullptr) {
    // Another crop or colour adjustment: the kept decode no longer shows it.
    picture->m_pImage->clear();
  }
  picture->m_attr = attr;
}

void makeLoadRequest(CachedPicture* picture, const ShapeDrawView*, const KrRect& rect, int32_t turn,
                     bool extraFlag, int32_t mode, ShapePictureLoadRequest* out) {
  if (out == nullptr) return;
  KrPictureTarget target;
  target.left = rect.left;
  target.top = rect.top;
  target.right = rect.right;
  target.bottom = rect.bottom;
  if (picture != nullptr) {
    // The picture object sizes the decode: within its pixel budget, or the
    // rectangle itself for a metafile far larger than the screen.
    const KrEngineContext* ctx = KrGetContext();
    picture->prepare(ctx != nullptr ? ctx->m_nCurScreenWidth : 0,
                     ctx != nullptr ? ctx->m_nCurScreenHeight : 0, rect, 0, 0, mode, &target);
  }
  target.mode = KrPictureTarget::kRenderMetafiles;
  target.turn = static_cast<int16_t>(turn % 360);
  target.extraFlag = extraFlag ? 1 : 0;
  target.decodeMode = static_cast<uint8_t>(mode >= 0 && mode <= 255 ? mode : 0);
  std::memset(out->bytes, 0, sizeof out->bytes);
  std::memcpy(out->bytes, &target, sizeof target);
}

int32_t loadPicture(KrDib* image, const ShapePictureLoadRequest* request) {
  CachedPicture* owner = imageOwner(image);
  if (owner == nullptr || request == nullptr) return 0;
  KrPictureTarget target;
  std::memcpy(&target, request->bytes, sizeof target);
  const int32_t w = target.rectWidth(), h = target.rectHeight();
  if (w <= 0 || h <= 0) return 0;
  KrDib* own = owner->m_pImage;
  if (own != nullptr && own->dib() != nullptr && own->bits() != nullptr && image != own) {
    int32_t iw = 0, ih = 0;
    own->size(&iw, &ih);
    if (!owner->needsRedecode(w, h, iw, ih)) {
      image->clear();
      image->borrow(own);
      return 1;
    }
  }
  if (owner->load(&target, image, 0) == 0 || image->dib() == nullptr) return 0;
  owner->fitToTarget(image, &target);
  // The decode also becomes the object's own image for later paints.
  if (image != own) {
    if (own == nullptr) own = owner->m_pImage = KrDibNew();
    if (own != nullptr) {
      own->clear();
      if (own->copy(image, 0, 1) != 1) own->clear();
    }
  }
  return 1;
}

bool needsRerender(CachedPicture* picture, const KrRect& rect) {
  if (picture == nullptr || !KrIsMetafileKind(picture->m_nDecodeKind)) return false;
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  return w > picture->m_nDecodeWidth || h > picture->m_nDecodeHeight;
}

bool needsRedecode(CachedPicture* picture, int32_t width, int32_t height, int32_t imageWidth,
                   int32_t imageHeight) {
  return picture != nullptr && picture->needsRedecode(width, height, imageWidth, imageHeight);
}

void releaseDecoded(CachedPicture* picture) {
  if (picture != nullptr) picture->release();
}

void releasePixels(CachedPicture* picture) {
  if (picture != nullptr && picture->m_pImage != nullptr) picture->m_pImage->release();
}

int32_t pictureKind(CachedPicture* picture) {
  return picture != nullptr ? picture->m_nDecodeKind : 0;
}

bool naturalSize(CachedPicture* picture, int32_t* width, int32_t* height) {
  KrImageInfo info;
  if (picture == nullptr || picture->info(&info) == 0) return false;
  if (info.width <= 0 || info.height <= 0) return false;
  int32_t dpiX = info.dpiX > 0 ? info.dpiX : 96, dpiY = info.dpiY > 0 ? info.dpiY : 96;
  if (info.kind == 3) {
    // A PNG's resolution is its pHYs chunk's (its header gives none).
    int32_t size = 0;
    uint8_t* data = picture->rawData(&size);
    int32_t x = 0, y = 0;
    if (PngResolution(data, size, &x, &y)) dpiX = x, dpiY = y;
    KrFree(data);
  }
  const int64_t w = int64_t{info.width} * 1440 / dpiX, h = int64_t{info.height} * 1440 / dpiY;
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return false;
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  return true;
}

int32_t playMetafile(CachedPicture* picture, KrPainter* painter, const KrRect& dest) {
  if (picture == nullptr || painter == nullptr) return 0;
  const KrImageMetafileHooks* metafiles = KrGetImageMetafileHooks();
  if (metafiles == nullptr || metafiles->draw == nullptr) return 0;
  int32_t size = 0;
  uint8_t* data = picture->rawData(&size);
  if (data == nullptr || size <= 0) {
    KrFree(data);
    return 0;
  }
  // Compressed metafiles are not told by their first bytes: those the
  // player inflates itself.
  const int32_t kind = ImageDetectKindFromHeader(data, size, size);
  int32_t played = 0;
  if (kind == kImageUnknown || KrIsMetafileKind(kind)) {
    try {
      played = metafiles->draw(painter, dest, data, static_cast<uint32_t>(size), &picture->m_attr);
    } catch (...) {
      KrFree(data);
      throw;
    }
  }
  KrFree(data);
  return played > 0 ? 1 : 0;
}

const KrShapePictureHooks kHooks = {
    clonePicture,   deletePicture,  copyImage,       createPicture, imageOwner,    setImageOwner,
    decodedImage,   setOrientation, makeLoadRequest, loadPicture,   needsRerender, needsRedecode,
    releaseDecoded, releasePixels,  pictureKind,     naturalSize,   playMetafile,
};

}  // namespace

const KrShapePictureHooks& KrShapeImagePictureHooks() { return kHooks; }

void KrShapePictureAttributes(const KrPictureFormat& format, uint8_t opacity, ObjDataAttr* attr) {
  CachedPicture::applyFormat(formatValues(format), opacity, attr);
}

namespace {

// A picture turned in three dimensions: the five steps of the spatial
// transform built about the centre from the record's three angles and its
// words, the distance word turned from document units into pixels first
// (in place, as the record keeps it), then applied to the four corners.
void ProjectPicture(ImageTransform3D& transform, double cx, double cy, const KrQuadPoint in[4],
                    KrQuadPoint out[4]) {
  const int32_t resolution = KrGetEngineSetting();
  transform.m_nWord[3] = KrLogToPixelEx(transform.m_nWord[3], resolution, false, 10000);
  Transform3DChain chain;
  Transform3DChain::init(&chain);
  Transform3D::Build(&chain, static_cast<float>(cx), static_cast<float>(cy),
                     static_cast<float>(transform.m_dParam[0]), static_cast<float>(transform.m_dParam[1]),
                     static_cast<float>(transform.m_dParam[2]), static_cast<float>(transform.m_nWord[0]),
                     resolution, 10000, static_cast<float>(transform.m_nWord[1]),
                     static_cast<float>(transform.m_nWord[2]));
  float points[8];
  for (int i = 0; i < 4; ++i) {
    points[2 * i] = static_cast<float>(in[i].x);
    points[2 * i + 1] = static_cast<float>(in[i].y);
  }
  Transform3D::Apply(chain, points, 4, static_cast<float>(transform.m_nWord[3]));
  for (int i = 0; i < 4; ++i) out[i] = {points[2 * i], points[2 * i + 1]};
}

}  // namespace

void KrShapeInstallImagePictures() {
  KrShapeInstallPictureHooks(kHooks);
  ImageTransform3D::setProjector(&ProjectPicture);
}
