/*
 * Renders sheet objects to bitmaps for dragging, for a cached picture and for image files, and
 * draws such bitmaps back. For a masked image, renderObjectImage paints the object twice, over a
 * light and a dark background, and maskByCoverage derives alpha and the object's own colours from
 * the difference; drawMaskedImage then blits the two together. The tracking image and the cached
 * image are kept in the object, each with a ready flag that has to change along with its pointer.
 * Some functions alter the object's flips, text flag or rotation for a paint and put them back
 * afterwards, so a return added in between would leave the object changed.
 */
#include "sheet/paint/xlsObjectImage.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/context/KrFileSystem.h"
#include "common/geometry/KrRect.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrShape.h"
#include "image/ImageKind.h"
#include "image/JpegCodec.h"
#include "image/KrDib.h"
#include "image/KrPictureRecords.h"
#include "image/PictureCache.h"
#include "image/PngCodec.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

SheetClipFolderHook g_clipFolderHook = nullptr;
constexpr uint32_t kSourceCopy = 0x00CC0020;

// The sides are tested before the product, which is taken in 64 bits, so it is only worked out for
// sides already within the limit.
bool sizeAllowed(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= kObjectImageMaxSide && height <= kObjectImageMaxSide &&
         width * height <= kObjectImageMaxPixels;
}

// The object's rectangle in the view and its absolute size.
bool objectSize(xlsPainter* view, const xlsSheetObj* object, KrRect* rect, int64_t* width, int64_t* height) {
  if (view == nullptr || object == nullptr || !view->objectRect(object, rect)) return false;
  // Widened before subtracting, so far-apart edges do not overflow. A rectangle turned inside out
  // gives a negative difference; the size is made positive while rect keeps its orientation.
  const int64_t w = static_cast<int64_t>(rect->right) - rect->left;
  const int64_t h = static_cast<int64_t>(rect->bottom) - rect->top;
  *width = w < 0 ? -w : w;
  *height = h < 0 ? -h : h;
  return true;
}

// A 16-bit bitmap of the object at its size, masked by what it covered.
bool renderKeyed(xlsPainter* view, xlsSheetObj* object, KrDib* image, int32_t width, int32_t height) {
  // The light render goes to the caller's image and the dark one to a temporary, the order
  // maskByCoverage expects. On failure the image may be half made, so the callers throw it away.
  // The object must paint the same both times: any difference not due to the background is read as
  // transparency.
  if (!sizeAllowed(width, height)) return false;
  if (image->create(width, height, 16) != 1 || image->bits() == nullptr) return false;
  if (renderObjectImage(view, object, image, width, height, kObjectImageKey) != 1) return false;
  KrDib dark;
  if (dark.create(width, height, 16) != 1 || dark.bits() == nullptr) return false;
  if (renderObjectImage(view, object, &dark, width, height, kObjectImageDark) != 1) return false;
  return maskByCoverage(image, dark);
}

// The three channels of an RGB565 pixel.
void Unpack(uint16_t p, int32_t* r, int32_t* g, int32_t* b) {
  *r = (p >> 11) & 31;
  *g = (p >> 5) & 63;
  *b = p & 31;
}

// The picture of a picture object when the workbook holds it as a bare DIB
// (kind 12) whose header describes a whole image; null otherwise.
const KrDib* BareDibPicture(const xlsSheetObj* object) {
  // The result points into the workbook's picture cache; the callers copy it and do not change or
  // delete it. A null object is accepted and gives null, which saveObjectImage relies on.
  if (object == nullptr || object->pictureId == 0 || object->getBook() == nullptr) return nullptr;
  const PictureCache* pictures = object->getBook()->peekPictures();
  const PictureCacheEntry* entry = pictures != nullptr ? pictures->find(object->pictureId) : nullptr;
  if (entry == nullptr || entry->m_nValue != kImageDib || entry->m_pImage == nullptr) return nullptr;
  const KrDib* dib = entry->m_pImage;
  const KrBitmapInfoHeader* header = dib->dib();
  // The header must be at least as large as the structure it is read through.
  if (header == nullptr || header->biSize < sizeof(KrBitmapInfoHeader) || header->biPlanes != 1) return nullptr;
  int32_t w = 0, h = 0;
  dib->size(&w, &h);
  const int32_t bits = dib->bitCount();
  const bool depth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
  // The stored data must cover all rows, as the callers go on to copy and save the whole image.
  // The product is taken in 64 bits.
  if (!depth || !sizeAllowed(w, h) || dib->imageSize() < int64_t{dib->bytesPerLine(8)} * h) return nullptr;
  return dib;
}

}  // namespace

// One hook serves the whole process; null turns it off. It runs only after a successful save.
void SheetSetClipFolderHook(SheetClipFolderHook hook) { g_clipFolderHook = hook; }

// For each pixel, compares the object over the light background with the same object over the dark
// one. Where they agree, the object hides the background; the further apart they are, the more of
// it shows. The image ends with the object's own colours and its mask with the coverage, 0 to 255.
// Both bitmaps must be 16-bit and of the same size, otherwise nothing is touched.
bool maskByCoverage(KrDib* image, const KrDib& dark) {
  if (image == nullptr || image->bits() == nullptr || dark.bits() == nullptr || image->bitCount() != 16 ||
      dark.bitCount() != 16)
    return false;
  int32_t w = 0, h = 0, dw = 0, dh = 0;
  image->size(&w, &h);
  dark.size(&dw, &dh);
  if (w != dw || h != dh || w < 1 || h < 1) return false;
  // A mask the image already has is written over; only a missing one is created.
  if (image->maskDib() == nullptr && image->createMask(nullptr, 1) != 1) return false;
  uint8_t* mask = image->maskBits();
  if (mask == nullptr) return false;
  // The two backgrounds, channel by channel.
  int32_t lr = 0, lg = 0, lb = 0, dr = 0, dg = 0, db = 0;
  // The background constants hold red in the low byte, so 0x0000FF becomes 0xF800 here. The values
  // have to match what the background fill leaves in the bitmap, or bare background would get a
  // partial alpha.
  const uint16_t light565 = static_cast<uint16_t>(((kObjectImageKey & 0xF8) << 8) | ((kObjectImageKey & 0xFC00) >> 5) |
                                                  ((kObjectImageKey >> 19) & 31));
  const uint16_t dark565 = static_cast<uint16_t>(((kObjectImageDark & 0xF8) << 8) | ((kObjectImageDark & 0xFC00) >> 5) |
                                                 ((kObjectImageDark >> 19) & 31));
  Unpack(light565, &lr, &lg, &lb);
  Unpack(dark565, &dr, &dg, &db);
  const int32_t spanR = lr - dr, spanG = lg - dg, spanB = lb - db;
  auto* over = reinterpret_cast<uint16_t*>(image->bits());
  const auto* under = reinterpret_cast<const uint16_t*>(dark.bits());
  const int64_t count = int64_t{w} * h;
  for (int64_t i = 0; i < count; ++i) {
    const uint16_t a = over[i], b = under[i];
    // Fully covered: the pixel already shows the object's colour and is left as it is.
    if (a == b) {
      mask[i] = 255;
      continue;
    }
    int32_t ar = 0, ag = 0, ab = 0, br = 0, bg = 0, bb = 0;
    Unpack(a, &ar, &ag, &ab);
    Unpack(b, &br, &bg, &bb);
    // What of the background shows through: the largest share any channel
    // tells (a channel the drawing darkened over both says nothing more).
    double share = 0;
    // Were the red backgrounds 31 and 0, a pixel of 20 over light and 5 over dark would let 15/31
    // through, so the cover is 16/31 and the alpha 132. A channel in which the backgrounds agree
    // tells nothing and would divide by zero.
    if (spanR != 0) share = std::max(share, static_cast<double>(ar - br) / spanR);
    if (spanG != 0) share = std::max(share, static_cast<double>(ag - bg) / spanG);
    if (spanB != 0) share = std::max(share, static_cast<double>(ab - bb) / spanB);
    const double cover = 1.0 - std::min(1.0, std::max(0.0, share));
    const int32_t alpha = static_cast<int32_t>(cover * 255.0 + 0.5);
    mask[i] = static_cast<uint8_t>(alpha);
    // Leaving here also keeps the division below away from a cover of almost 0.
    if (alpha <= 0) continue;
    // The drawing's own colour: the dark picture less its background,
    // undone by the cover.
    auto own = [cover](int32_t v, int32_t bg, int32_t top) {
      // In the same example the dark value 5 divided by 16/31 gives 9.7, rounded to a red of 10.
      // Clamping to the channel's top keeps rounding errors from spilling into the neighbouring
      // bits.
      const double c = (v - bg * (1.0 - cover)) / cover;
      return static_cast<int32_t>(std::min<double>(top, std::max(0.0, c + 0.5)));
    };
    over[i] = static_cast<uint16_t>((own(br, dr, 31) << 11) | (own(bg, dg, 63) << 5) | own(bb, db, 31));
  }
  return true;
}

// Makes pixels opaque that have no coverage yet differ from the ground colour, given as a 16-bit
// pixel value. Pixels with some coverage keep it, and an image without a mask is left alone.
void markPaintedPixels(KrDib* image, uint16_t ground) {
  if (image == nullptr || image->bits() == nullptr || image->maskBits() == nullptr || image->bitCount() != 16) return;
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  const auto* pixels = reinterpret_cast<const uint16_t*>(image->bits());
  uint8_t* mask = image->maskBits();
  const int64_t count = int64_t{w} * h;
  for (int64_t i = 0; i < count; ++i)
    if (mask[i] == 0 && pixels[i] != ground) mask[i] = 255;
}

bool drawMaskedImage(KrPainter* painter, const KrRect& dest, const KrDib* image) {
  if (painter == nullptr || image == nullptr || image->dib() == nullptr) return false;
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  // Width and height may be negative, which is how drawTrackingImage asks for a mirrored image;
  // only zero is refused. The limits make the later narrowing to 32 bits lossless.
  const int64_t dw = int64_t{dest.right} - dest.left, dh = int64_t{dest.bottom} - dest.top;
  if (w < 1 || h < 1 || dw == 0 || dh == 0 || dw > INT32_MAX / 2 || dh > INT32_MAX / 2 || dw < INT32_MIN / 2 ||
      dh < INT32_MIN / 2)
    return false;
  const KrBitmapInfoHeader* mask = image->maskDib();
  // Without a mask the whole rectangle is copied, background included.
  if (mask == nullptr) {
    const KrRect src(0, 0, w, h);
    return painter->stretchImageBits(&dest, image->dib(), &src, 0xFFFFFFFFu, kSourceCopy, image->bits(), nullptr);
  }
  // A mirrored destination has a negative size, never equals the image's and so always takes the
  // stretching path.
  const uint8_t stretch = dw == w && dh == h ? 0 : 1;
  return painter->blitImage(dest.left, dest.top, static_cast<int32_t>(dw), static_cast<int32_t>(dh), image->dib(), 0,
                            0, w, h, stretch, 0xFFFFFFFFu, kSourceCopy, nullptr,
                            reinterpret_cast<const uint8_t*>(mask));
}

// Paints the object at its own size from the bitmap's top left, over the given background. It is
// not scaled to width and height; those only bound the area that is filled and clipped, so a
// smaller area crops the object. Returns 1 when drawn, 0 when refused.
int32_t renderObjectImage(xlsPainter* view, xlsSheetObj* object, KrDib* bitmap, int32_t width, int32_t height,
                          uint32_t background) {
  if (bitmap == nullptr || bitmap->bits() == nullptr) return 0;
  int32_t bw = 0, bh = 0;
  bitmap->size(&bw, &bh);
  if (width < 1 || height < 1 || width > bw || height > bh) return 0;
  KrRect rect;
  int64_t w = 0, h = 0;
  // This also turns away a null view or object, so the code below uses both without a check.
  if (!objectSize(view, object, &rect, &w, &h) || w > kObjectImageMaxSide || h > kObjectImageMaxSide) return 0;
  bitmap->fillRect(background, 0, 0, width, height, 0);
  KrPainter painter;
  if (!painter.begin(bitmap)) return 0;
  const KrRect clip(0, 0, width, height);
  painter.setClipRect(&clip);
  const xlsObjTracking& t = object->track;
  // A line dragged whole reaches past its rectangle by its ends' margins.
  int32_t dx = 0, dy = 0;
  if (t.tracking != 0 && t.handle == 9 && object->isLineShape()) {
    dx = t.margins[0];
    dy = t.margins[1];
  }
  // While dragged, a rectangle turned inside out mirrors the shape, and the
  // text is left out.
  KrShape* shape = object->shape();
  // Kept before anything is changed, so that the shape gets back exactly these values.
  const uint8_t flipH = shape != nullptr ? shape->m_bFlipH : 0, flipV = shape != nullptr ? shape->m_bFlipV : 0;
  const uint8_t hasText = object->hasText;
  if (t.tracking != 0) {
    if (shape != nullptr) {
      // Toggles relative to the shape's own flag: a shape already flipped and then dragged inside
      // out is drawn unflipped.
      if (t.rect.right < t.rect.left) shape->m_bFlipH = flipH != 0 ? 0 : 1;
      if (t.rect.bottom < t.rect.top) shape->m_bFlipV = flipV != 0 ? 0 : 1;
    }
    object->hasText = 0;
  }
  // The object drawn from the bitmap's top-left at its own size.
  view->paintObjectInto(&painter, object,
                        KrRect(dx, dy, dx + static_cast<int32_t>(w), dy + static_cast<int32_t>(h)));
  // The same test as before the paint, so painting must not change the tracking state, or the
  // flips and the text flag would not be put back.
  if (t.tracking != 0) {
    if (shape != nullptr) {
      shape->m_bFlipH = flipH;
      shape->m_bFlipV = flipV;
    }
    object->hasText = hasText;
  }
  return 1;
}

// Draws the object's drag image at its tracking rectangle, offset by (x, y), making the image
// first when there is none to use. A failed render leaves no image behind, so the next call tries
// again.
bool drawTrackingImage(xlsPainter* view, xlsSheetObj* object, KrPainter* painter, int32_t x, int32_t y) {
  if (view == nullptr || object == nullptr || painter == nullptr) return false;
  xlsObjTracking& t = object->track;
  const bool turning = t.handle == 8 || t.rotationChange != 0;
  // Lines show their state of the moment. A turn keeps the image made for
  // it (drawn unturned: the turn is the blit's), so fifty shapes turned
  // together are not drawn anew each step.
  const uint8_t madeFor = turning ? (t.tracking != 0 ? 2 : 1) : 0;
  // An image made for a turn before tracking began (1) is replaced once when tracking is on (2)
  // and then kept from step to step. The two differ, because renderObjectImage leaves out the text
  // while tracking.
  if (object->isLineShape() || (turning && t.imageFor != madeFor)) object->dropTrackingImage();
  if (t.image == nullptr || t.imageReady == 0) {
    object->dropTrackingImage();
    KrRect rect;
    int64_t w = 0, h = 0;
    if (!objectSize(view, object, &rect, &w, &h)) return false;
    // The margins are in the order left, top, right, bottom. An object of 100 by 40 with margins
    // of 2 needs an image of 104 by 44.
    const int64_t iw = w + t.margins[0] + t.margins[2], ih = h + t.margins[1] + t.margins[3];
    auto* image = new KrDib();
    // Clamped before narrowing, so a huge size reaches the size check as a huge number and does
    // not wrap round to a small one.
    if (!renderKeyed(view, object, image, static_cast<int32_t>(std::min<int64_t>(iw, INT32_MAX)),
                     static_cast<int32_t>(std::min<int64_t>(ih, INT32_MAX)))) {
      delete image;
      return false;
    }
    t.image = image;
    t.imageReady = 1;
    t.imageFor = madeFor;
  }
  int32_t iw = 0, ih = 0;
  t.image->size(&iw, &ih);
  KrRect dest;
  // Handles 0 to 7 count as sizing only once the width or height differs from the start; until
  // then the image is drawn at its own size.
  const bool sized = t.handle >= 0 && t.handle <= 7 &&
                     (t.rect.right - t.rect.left != t.start.right - t.start.left ||
                      t.rect.bottom - t.rect.top != t.start.bottom - t.start.top);
  if (sized) {
    // Into the tracking rectangle with the margins and a pixel around; a
    // side dragged past the opposite one mirrors the image.
    const bool mirrorX = t.rect.right < t.rect.left, mirrorY = t.rect.bottom < t.rect.top;
    const int32_t l = std::min(t.rect.left, t.rect.right), r = std::max(t.rect.left, t.rect.right);
    const int32_t tp = std::min(t.rect.top, t.rect.bottom), b = std::max(t.rect.top, t.rect.bottom);
    // With x at 0, a rectangle from 10 to 50 and margins of 2, the image goes from 7 to 53.
    dest = KrRect(x + l - t.margins[0] - 1, y + tp - t.margins[1] - 1, x + r + t.margins[2] + 1,
                  y + b + t.margins[3] + 1);
    // Swapped edges give drawMaskedImage a negative size, which mirrors the image.
    if (mirrorX) std::swap(dest.left, dest.right);
    if (mirrorY) std::swap(dest.top, dest.bottom);
  } else {
    // Moved (or turned) at the tracking rectangle's place, at its own size.
    const int32_t l = std::min(t.rect.left, t.rect.right) - t.margins[0];
    const int32_t tp = std::min(t.rect.top, t.rect.bottom) - t.margins[1];
    // Takes the size from the image, not from the tracking rectangle, so the blit needs no
    // stretching.
    dest = KrRect(x + l, y + tp, x + l + iw, y + tp + ih);
  }
  const int16_t keptRotation = painter->m_nRotation;
  if (turning) {
    const int32_t own = object->shape() != nullptr ? object->shape()->m_nRotation : object->getRotation();
    // Brings the angle into 0 to 359, as the remainder of a negative number is negative: 10 turned
    // by -40 is -30 and becomes 330.
    painter->m_nRotation = static_cast<int16_t>(((own + t.rotationChange) % 360 + 360) % 360);
  }
  const bool drawn = drawMaskedImage(painter, dest, t.image);
  // The painter belongs to the caller, so its rotation is put back whether or not the image was
  // drawn.
  painter->m_nRotation = keptRotation;
  ++t.dragCount;
  return drawn;
}

// An image already there is accepted whatever its size: width and height count only when a new one
// is made. To get another size or a fresh picture, call dropCachedImage first. Returns 1 when an
// image is available.
int32_t ensureCachedImage(xlsPainter* view, xlsSheetObj* object, int32_t width, int32_t height) {
  if (object == nullptr) return 0;
  if (object->imageCached != 0 && object->cachedImage != nullptr) return 1;
  // Clears a half-set state, such as an image whose flag is off, before a new one takes its place.
  dropCachedImage(object);
  auto* image = new KrDib();
  if (!renderKeyed(view, object, image, width, height)) {
    delete image;
    return 0;
  }
  object->cachedImage = image;
  object->imageCached = 1;
  return 1;
}

// Deletes the image and resets pointer and flag together, so a second call does no harm.
void dropCachedImage(xlsSheetObj* object) {
  if (object == nullptr) return;
  delete object->cachedImage;
  object->cachedImage = nullptr;
  object->imageCached = 0;
}

// Draws the cached image stretched into rect, or paints the object itself when direct is set or no
// image is cached. Unlike drawMaskedImage it refuses a rectangle turned inside out. The view is
// needed only for painting directly.
bool drawCachedImage(xlsPainter* view, xlsSheetObj* object, KrPainter* painter, const KrRect& rect, bool direct) {
  if (object == nullptr || painter == nullptr || rect.right <= rect.left || rect.bottom <= rect.top) return false;
  KrDib* image = object->imageCached != 0 ? object->cachedImage : nullptr;
  if (!direct && image != nullptr) {
    // Only what the object covered is drawn.
    return drawMaskedImage(painter, rect, image);
  }
  if (view == nullptr) return false;
  // The object itself, unturned for this paint, clipped to the rectangle.
  KrShape* shape = object->shape();
  const int32_t turn = shape != nullptr ? shape->m_nRotation : 0;
  // The rotation is held by the shape as well as by the object, so both are zeroed for the paint
  // and put back after it.
  if (shape != nullptr) shape->m_nRotation = 0;
  const int32_t own = object->getRotation();
  if (own != 0) object->setRotation(0);
  // Intersecting only narrows the clip, so the caller's clip is saved here and set again after the
  // paint.
  const KrRect kept = painter->getClipRect();
  painter->intersectClipRect(rect.left, rect.top, rect.right, rect.bottom);
  view->paintObjectInto(painter, object, rect);
  painter->setClipRect(&kept);
  if (shape != nullptr) shape->m_nRotation = turn;
  if (own != 0) object->setRotation(own);
  return true;
}

// Writes the object's picture to a file in the folder and its path to outPath. outPath is emptied
// first, so after a failure that follows it holds an empty string. A bare DIB is saved with its
// own pixels; other objects are rendered once over the key background, without a mask.
int32_t saveObjectImage(xlsPainter* view, xlsSheetObj* object, const char* folder, char* outPath, size_t outSize) {
  if (outPath == nullptr || outSize == 0) return 0;
  outPath[0] = '\0';
  if (folder == nullptr || folder[0] == '\0') return 0;
  KrDib image;
  if (const KrDib* bare = BareDibPicture(object)) {
    if (image.copy(bare, 0, 0) != 1 || image.dib() == nullptr) return 0;
  } else {
    KrRect rect;
    int64_t w = 0, h = 0;
    if (!objectSize(view, object, &rect, &w, &h) || !sizeAllowed(w, h)) return 0;
    if (image.create(static_cast<int32_t>(w), static_cast<int32_t>(h), 16) != 1 || image.bits() == nullptr) return 0;
    if (renderObjectImage(view, object, &image, static_cast<int32_t>(w), static_cast<int32_t>(h), kObjectImageKey) != 1)
      return 0;
  }
  // Named by the picture's number; an object without a picture by its own
  // identifier, so that the images of one sheet do not overwrite each other.
  const int32_t id = static_cast<int32_t>(object->pictureId);
  const long number = id < 0 ? lrand48() : id > 0 ? static_cast<long>(id) : static_cast<long>(object->getId());
  // A rendered object has 16 bits and so becomes a JPEG; only a bare DIB of up to 8 bits is saved
  // as PNG.
  const bool png = image.bitCount() <= 8;
  char path[1024];
  const int n = std::snprintf(path, sizeof path, png ? "%s/clipimg%02ld.png" : "%s/clipimg%02ld.jpg", folder, number);
  // The length leaves out the terminator, hence "or equal". A path that does not fit either buffer
  // is refused before a file is written.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof path || static_cast<size_t>(n) >= outSize) return 0;
  const bool saved = png ? PngSaveDibToFile(path, image.dib(), -1, nullptr) : JpegSaveDibToFile(path, image.dib()) == 1;
  if (!saved) return 0;
  if (g_clipFolderHook != nullptr) g_clipFolderHook(path, 0777);
  std::memcpy(outPath, path, static_cast<size_t>(n) + 1);
  return 1;
}

// Like saveObjectImage, but always writes a PNG together with its mask, into a folder supplied by
// KrMakeClipboardSlot.
int32_t saveClipImage(xlsPainter* view, xlsSheetObj* object, char* outPath, size_t outSize) {
  if (outPath == nullptr || outSize == 0) return 0;
  outPath[0] = '\0';
  KrRect rect;
  int64_t w = 0, h = 0;
  // Applies to bare DIBs too: an object without a rectangle in the view is refused even though its
  // picture could be copied.
  if (!objectSize(view, object, &rect, &w, &h) || !sizeAllowed(w, h)) return 0;
  KrDib image;
  // A picture held as a bare DIB is its own clip image, at its own pixels;
  // every other object (other pictures included) is drawn at its size.
  const KrDib* bare = BareDibPicture(object);
  if (bare != nullptr) {
    if (image.copy(bare, 0, 1) != 1 || image.dib() == nullptr) return 0;
  } else if (!renderKeyed(view, object, &image, static_cast<int32_t>(w), static_cast<int32_t>(h))) {
    return 0;
  }
  char folder[512];
  // Asked for only once the image is ready, so a failed render does not use up a slot.
  if (KrMakeClipboardSlot(folder, sizeof folder) != 1) return 0;
  const int32_t id = static_cast<int32_t>(object->pictureId);
  // An object without a picture is named "clipimg00.png" here; its own identifier is not used.
  const long number = id < 0 ? lrand48() : static_cast<long>(id);
  char path[640];
  const int n = std::snprintf(path, sizeof path, "%s/clipimg%02ld.png", folder, number);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof path || static_cast<size_t>(n) >= outSize) return 0;
  if (!PngSaveDibToFile(path, image.dib(), -1, image.maskDib())) return 0;
  if (g_clipFolderHook != nullptr) g_clipFolderHook(folder, 0777);
  std::memcpy(outPath, path, static_cast<size_t>(n) + 1);
  return 1;
}

// Adds bits to *flags without clearing it, so the caller must set a starting value. An object
// without a shape leaves it unchanged.
void getFormatCapabilities(const xlsSheetObj* object, uint32_t* flags) {
  if (object == nullptr || flags == nullptr) return;
  const KrShape* shape = object->shape();
  if (shape == nullptr) return;
  uint32_t bits = 0;
  if (shape->isOoxml()) bits |= 1;
  if (shape->m_bDocxSource != 0) bits |= 2;
  // The 3D and bevel bits are given only when the option byte is 0. An OOXML shape that allows and
  // has a bevel, but no 3D, then gives 1 + 8 + 32 = 41.
  if (object->getOptionByte() == 0) {
    if (shape->presetAllows3D()) bits |= 4;
    if (shape->presetAllowsBevel()) bits |= 8;
    if (shape->has3D()) bits |= 16;
    if (shape->hasBevel()) bits |= 32;
  }
  *flags |= bits;
}
