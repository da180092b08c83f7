// A stand-in for the picture cache behind the shape picture hooks, for the
// inspection tool and the benchmarks: every picture object shows the same
// PNG (held in memory), decoded by the image services' PNG reader at the
// size each request asks for and kept in the object until it is released.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "common/context/KrHeap.h"
#include "graphics/shape/KrShapePictureHooks.h"
#include "image/ImageStream.h"
#include "image/KrDib.h"
#include "image/PngCodec.h"

struct KrPngPictureSide {
  struct Picture {
    KrDib decoded;  // the decode kept for later paints
  };
  struct Request {
    Picture* picture;
    int32_t width;
    int32_t height;
  };

  std::vector<uint8_t> png;
  std::map<const KrDib*, CachedPicture*> owners;
  int64_t decodes = 0;

  static KrPngPictureSide& get() {
    static KrPngPictureSide side;
    return side;
  }
  static Picture* of(CachedPicture* p) { return reinterpret_cast<Picture*>(p); }

  // Installs the hooks over the PNG bytes; remove() puts the empty set back.
  static void install(std::vector<uint8_t> bytes) {
    get().png = std::move(bytes);
    KrShapePictureHooks h{};
    h.createPicture = [](uint32_t, bool, void*, int16_t) {
      return reinterpret_cast<CachedPicture*>(new Picture);
    };
    h.deletePicture = [](CachedPicture* p) { delete of(p); };
    h.imageOwner = [](const KrDib* image) -> CachedPicture* {
      auto it = get().owners.find(image);
      return it == get().owners.end() ? nullptr : it->second;
    };
    h.setImageOwner = [](KrDib* image, CachedPicture* owner) {
      if (owner == nullptr) {
        get().owners.erase(image);
      } else {
        get().owners[image] = owner;
      }
    };
    h.decodedImage = [](CachedPicture* p, KrDib* image) {
      return image != nullptr ? image : &of(p)->decoded;
    };
    h.makeLoadRequest = [](CachedPicture* p, const ShapeDrawView*, const KrRect& rect, int32_t,
                           bool, int32_t, ShapePictureLoadRequest* out) {
      Request r{of(p), rect.right - rect.left, rect.bottom - rect.top};
      static_assert(sizeof(Request) <= sizeof(out->bytes), "request fits");
      std::memcpy(out->bytes, &r, sizeof r);
    };
    h.loadPicture = [](KrDib* image, const ShapePictureLoadRequest* request) -> int32_t {
      Request r;
      std::memcpy(&r, request->bytes, sizeof r);
      const std::vector<uint8_t>& png = get().png;
      ImageMemStream stream;
      if (png.empty() || stream.Open(png.data(), 0, int32_t(png.size())) != 1) return 0;
      PngReader reader;
      KrBitmapInfoHeader* dib =
          PngDecodeToDibOneStream(&reader, &stream, r.width, r.height, nullptr, 100);
      KrFree(reader.takeMask());
      if (dib == nullptr || r.picture->decoded.setDib(dib) != 1) return 0;
      ++get().decodes;
      // The image asked for shows the kept decode.
      if (image != nullptr && image != &r.picture->decoded) image->takeDib(&r.picture->decoded, 1);
      return 1;
    };
    h.releasePixels = [](CachedPicture* p) { of(p)->decoded.release(); };
    KrShapeInstallPictureHooks(h);
  }
  static void remove() {
    KrShapeInstallPictureHooks(KrShapePictureHooks{});
    get().owners.clear();
  }
};
