// The decoded picture objects (CachedPicture) a shape caches, and copies
// of images, belong to the image services. The shape reaches them only
// through these hooks, which the image side installs; without them a shape
// never holds a picture object (nothing creates one), cloning skips them and
// pictures decode to nothing (picture fills stay unfilled).
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

class CachedPicture;
class KrDib;
class KrPainter;
class KrPictureFormat;
struct ShapeDrawView;

// The load request a picture object fills for one decode and the image's
// loader reads: opaque to the shapes.
// 64 bytes: the image side's picture target with the shape's turn, extra
// flag and decode mode on a 64-bit build.
struct ShapePictureLoadRequest {
  alignas(8) uint8_t bytes[64];
};
static_assert(sizeof(ShapePictureLoadRequest) == 64, "load request layout");

struct KrShapePictureHooks {
  // A copy of the picture object, or null.
  CachedPicture* (*clonePicture)(const CachedPicture* picture);
  void (*deletePicture)(CachedPicture* picture);
  // A copy of the image with its mask, or null.
  KrDib* (*copyImage)(const KrDib* image);

  // A picture object for a picture identifier, of the oriented (flagged)
  // kind or the upright (plain) one, over a picture store (may be null) and
  // with a cache handle when above 0; null when it cannot be made.
  CachedPicture* (*createPicture)(uint32_t pictureId, bool oriented, void* store, int16_t handle);
  // The picture object an image belongs to (null: none), and setting it
  // (null detaches the image).
  CachedPicture* (*imageOwner)(const KrDib* image);
  void (*setImageOwner)(KrDib* image, CachedPicture* owner);
  // Brings the image (or the object's own one when null) up to date from the
  // picture cache and answers it (without pixels when nothing is decoded).
  KrDib* (*decodedImage)(CachedPicture* picture, KrDib* image);
  // The picture format and orientation of the next decode (the upright kind
  // keeps only the format).
  void (*setOrientation)(CachedPicture* picture, const KrPictureFormat* format, uint8_t opacity,
                         bool turned, bool flipV, bool flipH);
  void (*makeLoadRequest)(CachedPicture* picture, const ShapeDrawView* view, const KrRect& rect,
                          int32_t turn, bool mode50, int32_t mode, ShapePictureLoadRequest* out);
  // Decodes the request into the image; nonzero on success.
  int32_t (*loadPicture)(KrDib* image, const ShapePictureLoadRequest* request);
  // Whether a metafile's cached rendering is too small for the rectangle.
  bool (*needsRerender)(CachedPicture* picture, const KrRect& rect);
  // Whether a decoded raster must be decoded again for a size.
  bool (*needsRedecode)(CachedPicture* picture, int32_t width, int32_t height, int32_t imageWidth,
                        int32_t imageHeight);
  // Releases the picture store entry and the decoded pixels.
  void (*releaseDecoded)(CachedPicture* picture);
  // Frees the pixel data of the object's decoded image (the header stays).
  void (*releasePixels)(CachedPicture* picture);
  // The image kind of the picture (10, 11, 15, 16, 18, 19, 534 and 980 are
  // metafiles).
  int32_t (*pictureKind)(CachedPicture* picture);
  // The picture's own size in twips (its pixels at its resolution); false
  // when it has none (a tiled fill then stretches the picture instead).
  bool (*naturalSize)(CachedPicture* picture, int32_t* width, int32_t* height);
  // Plays the picture into the painter's rectangle (cropped as its format
  // says) when it is a metafile: its drawing calls reach the painter, text
  // as text. Nonzero when it played; 0 for other pictures and failures.
  int32_t (*playMetafile)(CachedPicture* picture, KrPainter* painter, const KrRect& dest);
};

// The installed hooks (all null until the image services install theirs).
const KrShapePictureHooks& KrShapePictures();
void KrShapeInstallPictureHooks(const KrShapePictureHooks& hooks);
