/*
 * Decodes a PDF image stream into a record holding the pixels, an optional mask and the parameters
 * they were made with. decodePdfImage checks the request, fills in the record, then picks one
 * decoder by the kind of image: stencil, colour with a separate mask, colour-keyed, grey or RGB
 * 5-6-5. A null result means refusal, an abort or a failure, while a record without an image means
 * there was no stream or it gave no rows. The stored parameters are what matches compares.
 */
#include "pdf/render/PdfDecodedImage.h"

#include <cstring>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "pdf/gfx/PdfColorSpace.h"
#include "pdf/gfx/PdfImageColorMap.h"
#include "pdf/render/PdfImageDecoder.h"

using krskia::SkiaBitmap;

namespace {

// The error word of a stream that gave no row at all.
constexpr int32_t kNoImageData = 16;

SkiaBitmap* NewBitmap() {
  void* p = PdfMem::alloc(sizeof(SkiaBitmap));
  if (p == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  return new (p) SkiaBitmap();
}

// Counterpart of NewBitmap: the object was built in PdfMem storage, so it needs an explicit
// destructor call and PdfMem::free, not delete.
void FreeBitmap(SkiaBitmap* b) {
  if (b == nullptr) return;
  b->~SkiaBitmap();
  PdfMem::free(b);
}

int64_t BitmapBytes(const SkiaBitmap* b) {
  return b != nullptr ? int64_t(b->rowBytes()) * b->height() : 0;
}

}  // namespace

// The record owns both bitmaps and its copy of the mask colours; the colour map is borrowed and is
// not freed.
PdfDecodedImage::~PdfDecodedImage() {
  FreeBitmap(image);
  FreeBitmap(mask);
  PdfMem::free(maskColours);
}

int64_t PdfDecodedImage::memoryEstimate() const {
  int64_t n = 25 + BitmapBytes(image) + BitmapBytes(mask);
  if (maskColours != nullptr) n += 12;
  return n;
}

// Colour maps are compared by address, so two equal maps held in different objects do not match.
bool PdfDecodedImage::matches(const PdfDecodedImage& o) const {
  return colourMap == o.colourMap && width == o.width && height == o.height &&
         isStencil == o.isStencil && invert == o.invert && option == o.option &&
         maskWidth == o.maskWidth && maskHeight == o.maskHeight && useGray == o.useGray &&
         step == o.step;
}

bool PdfImageWantsGrey(PdfImageColorMap* map) {
  if (map == nullptr || !map->isOk() || map->getNumPixelComps() != 1) return false;
  PdfColorSpace* cs = map->getColorSpace();
  if (cs == nullptr) return false;
  PdfColorSpaceMode mode = cs->getMode();
  // One component per pixel is not enough: an Indexed image has one too, yet its palette can hold
  // colours.
  return mode == csDeviceGray || mode == csCalGray ||
         (mode == csICCBased && cs->getComponentCount() == 1);
}

void freeDecodedImage(PdfDecodedImage* image) { delete image; }

PdfDecodedImage* decodePdfImage(const PdfImageDecodeRequest& r) {
  if (r.abortCheck != nullptr && r.abortCheck(r.abortData)) return nullptr;
  if (r.width < 1 || r.height < 1 || r.step < 1) return nullptr;
  if (!r.stencil && (r.colourMap == nullptr || !r.colourMap->isOk())) return nullptr;
  PdfDecodedImage* d = new PdfDecodedImage();
  if (d == nullptr) return nullptr;  // error word set by the heap record
  // Freed on every way out but success, the time budget's raise included.
  struct Hold {
    PdfDecodedImage* p;
    ~Hold() { freeDecodedImage(p); }
  } hold{d};
  d->colourMap = r.stencil ? nullptr : r.colourMap;
  if (r.maskColours != nullptr) {
    // The caller's array must hold this many values: 3 for a stencil, otherwise a pair per
    // component, so 6 for an RGB image.
    d->maskColourCount = r.stencil ? 3 : 2 * r.colourMap->getNumPixelComps();
    d->maskColours =
        static_cast<int32_t*>(PdfMem::allocArray(d->maskColourCount, sizeof(int32_t)));
    if (d->maskColours == nullptr) {
      PdfSetError(-1);
      return nullptr;
    }
    std::memcpy(d->maskColours, r.maskColours, sizeof(int32_t) * size_t(d->maskColourCount));
  }
  d->width = r.width, d->height = r.height;
  d->option = r.option;
  d->isStencil = r.stencil, d->invert = r.invert;
  d->step = r.step;
  // Rounded up so a partial last step still gets a pixel: width 1001 at step 4 gives 251. The sum
  // is taken in 64 bits because it could pass the 32-bit range.
  d->outWidth = int32_t((int64_t(r.width) + r.step - 1) / r.step);
  d->outHeight = int32_t((int64_t(r.height) + r.step - 1) / r.step);
  if (r.stream == nullptr) {
    // Clearing the holder hands the record to the caller; without this its destructor would free
    // what is being returned.
    hold.p = nullptr;
    return d;
  }
  PdfDecodeProgress progress;
  progress.check = r.abortCheck;
  progress.data = r.abortData;
  d->image = NewBitmap();
  if (d->image == nullptr) return nullptr;
  bool ok;
  if (r.stencil) {
    ok = PdfImageDecoder::decodeStencil(r.stream, r.width, r.height, r.invert, r.step, d->image,
                                        &progress);
  } else if (r.maskStream != nullptr) {
    // The colour image and its mask apart: 32-bit colour, 8-bit mask.
    d->maskWidth = r.maskWidth, d->maskHeight = r.maskHeight;
    d->mask = NewBitmap();
    if (d->mask == nullptr) return nullptr;
    // The mask has its own size and so its own step; a step of 0 fails the decode.
    int32_t maskStep = PdfImageDecoder::fitStep(r.maskWidth, r.maskHeight, 1, 1);
    // A separate copy keeps the mask's row count and stop flag apart from those of the colour
    // image, which are tested at the end.
    PdfDecodeProgress maskProgress = progress;
    ok = maskStep != 0 &&
         PdfImageDecoder::decodeStencil(r.maskStream, r.maskWidth, r.maskHeight, r.invert,
                                        maskStep, d->mask, &maskProgress) &&
         !maskProgress.stopped &&
         PdfImageDecoder::decodeColor(r.stream, r.width, r.height, r.colourMap, nullptr, r.step,
                                      d->image, &progress);
    // An empty mask does not lose the picture: the error word is set and the colour image is kept
    // without a mask.
    if (ok && (maskProgress.empty || maskProgress.rows == 0)) {
      PdfSetError(kNoImageData);
      FreeBitmap(d->mask);
      d->mask = nullptr;
    }
  } else if (d->maskColours != nullptr) {
    // Keyed samples must stay see-through: 32-bit pixels.
    ok = PdfImageDecoder::decodeColor(r.stream, r.width, r.height, r.colourMap, d->maskColours,
                                      r.step, d->image, &progress);
  } else if (r.grey || PdfImageWantsGrey(r.colourMap)) {
    // Reached only without mask colours, so a keyed grey image is decoded as 32-bit colour and
    // does not get this flag.
    d->useGray = 1;
    ok = PdfImageDecoder::decodeGrey(r.stream, r.width, r.height, r.colourMap, r.step, d->image,
                                     &progress);
  } else {
    ok = PdfImageDecoder::decode565(r.stream, r.width, r.height, r.colourMap, r.step, d->image,
                                    &progress);
  }
  // A stopped decode is discarded even if some rows were written, so a partial picture is not
  // returned as a finished one.
  if (progress.stopped || !ok) return nullptr;
  if (progress.empty || progress.rows == 0) {
    // A stream that gave nothing: the record without an image says so.
    PdfSetError(kNoImageData);
    FreeBitmap(d->image);
    d->image = nullptr;
  }
  hold.p = nullptr;
  return d;
}
