/*
 * Draws a picture over a 16-bit surface and puts back what it covered, so that it can be moved,
 * resized or turned. An init call saves a copy of the target, ImageDescPrepareBuffers makes the
 * work buffers that ImageDrawTransformed scales into, and the moving draws record the rectangle
 * they used. The restore calls compare that recorded rectangle with the new one and copy saved
 * pixels back, so they must run before the draw that overwrites the record. The descriptor owns
 * its image unless it is flagged as borrowed, while the target stays the caller's.
 */
#include "image/ImageDesc.h"

#include <algorithm>
#include <cstring>

#include "common/context/KrHeap.h"
#include "image/DibAlloc.h"
#include "image/DibDrawRotated.h"
#include "image/KrDib.h"
#include "image/KrDibBlit.h"
#include "image/KrDibPixels_p.h"
#include "image/KrPixelFormat.h"

namespace {

// The header part of a 16-bit work buffer: the 40-byte header and three
// (zero) colour masks, as DibAlloc lays out 16-bit pictures.
constexpr int32_t kScaledHead = 52;

// A turned picture is scaled whole into the work buffer: beyond this many
// target areas (the pixel budget pictures are decoded to) it is refused
// rather than allocating the square of a hostile diagonal.
constexpr int64_t kTurnedAreaCap = 4;

// Header, colour data and pixels together; the product is widened to 64 bits before multiplying,
// so a huge picture gives a large size rather than a wrapped one.
int64_t blockSize(const KrBitmapInfoHeader* dib) {
  return KrDibPixelOffset(dib) + static_cast<int64_t>(DibStride(dib)) * dib->biHeight;
}

// A negative height, the standard mark of a top-down DIB, fails here too, so the row loops can use
// biHeight as a count.
bool is16(const KrBitmapInfoHeader* dib) {
  return dib != nullptr && dib->biBitCount == 16 && dib->biWidth > 0 && dib->biHeight > 0;
}

KrBitmapInfoHeader* dibOf(const KrDib* image) { return image != nullptr ? image->dib() : nullptr; }
KrBitmapInfoHeader* maskOf(const KrDib* image) {
  return image != nullptr ? image->maskDib() : nullptr;
}

// Sizes arrive in 64 bits and are refused above INT32_MAX; a plain cast would cut them down and
// yield a block that is too small.
void* allocBlock(int64_t bytes) {
  if (bytes <= 0 || bytes > INT32_MAX) return nullptr;
  return KrMalloc(static_cast<int32_t>(bytes));
}

void freeScaled(ImageDesc* desc) {
  KrFree(desc->m_pScaled);
  desc->m_pScaled = nullptr;
  desc->m_nScaledSize = 0;
}

void freeScaledMask(ImageDesc* desc) {
  KrFree(desc->m_pScaledMask);
  desc->m_pScaledMask = nullptr;
  desc->m_nScaledMaskSize = 0;
}

// Frees what an earlier use of the descriptor still holds; the image stays
// when it is the one being bound again.
void releaseHeld(ImageDesc* desc, const KrDib* keep) {
  // These pointers are freed on entry to each init, so a descriptor must be zeroed or hold valid
  // blocks before its first use.
  KrFree(desc->m_pSaved);
  desc->m_pSaved = nullptr;
  freeScaled(desc);
  freeScaledMask(desc);
  if (desc->m_pImage != nullptr && desc->m_pImage != keep && !desc->m_bImageBorrowed) {
    delete desc->m_pImage;
  }
  // A different image starts out as owned; binding the same one again keeps its borrowed flag. The
  // image pointer is null afterwards in either case, and the caller sets it again.
  if (desc->m_pImage != keep) desc->m_bImageBorrowed = 0;
  desc->m_pImage = nullptr;
}

// A copy of the whole 16-bit target, or null.
KrBitmapInfoHeader* copyOfTarget(const KrBitmapInfoHeader* target) {
  KrBitmapInfoHeader* saved = DibAlloc(target->biWidth, target->biHeight, 16);
  if (saved == nullptr) return nullptr;
  CopyPixels16(DibPixels(saved), DibPixels(target),
               static_cast<int32_t>(static_cast<int64_t>(DibStride(target)) * target->biHeight));
  return saved;
}

void dropOpaqueMask(KrDib* image) {
  if (image != nullptr) image->dropOpaqueMask();
}

// The gate before the draws and restores that work on a descriptor: when an init failed or no
// image is bound, they return quietly without touching the target.
bool ready(const ImageDesc* desc) {
  return desc != nullptr && is16(desc->m_pTarget) && dibOf(desc->m_pImage) != nullptr &&
         desc->m_pSaved != nullptr;
}

// The saved copy placed at (0, 0) back over `r` of the target.
void restoreRect(ImageDesc* desc, const KrRect& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  // Pixel (x, y) of the copy lands on pixel (x, y) of the target, so this suits a copy of the
  // whole target; ImageDrawDibAt places a cropped copy by itself.
  DibBlitClipped(desc->m_pTarget, nullptr, 0, 0, &r, nullptr, desc->m_pSaved, nullptr, 1);
}

void restoreWhole(ImageDesc* desc) {
  const KrRect all(0, 0, desc->m_pTarget->biWidth, desc->m_pTarget->biHeight);
  restoreRect(desc, all);
}

// The last drawn rectangle's turning square, enlarged.
KrRect lastSquare(const ImageDesc* desc, int32_t grow) {
  // No angle goes into the square, so a restore need not know how the picture was turned. The
  // enlarging is done in 64 bits and clamped, as a rectangle near the integer limits would
  // otherwise wrap.
  KrRect r;
  RotatedBoundsSquare(&r, desc->m_nX, desc->m_nY, desc->m_nWidth, desc->m_nHeight);
  r.left = static_cast<int32_t>(std::max<int64_t>(int64_t{r.left} - grow, INT32_MIN));
  r.top = static_cast<int32_t>(std::max<int64_t>(int64_t{r.top} - grow, INT32_MIN));
  r.right = static_cast<int32_t>(std::min<int64_t>(int64_t{r.right} + grow, INT32_MAX));
  r.bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{r.bottom} + grow, INT32_MAX));
  return r;
}

// The init calls store -1 for "nothing drawn yet"; a size of 0 counts as known.
bool sizeKnown(const ImageDesc* desc) { return desc->m_nWidth >= 0 && desc->m_nHeight >= 0; }

// Clamps sums made in 64 bits, so a far-off coordinate stays far off instead of wrapping round
// into view.
int32_t edge(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Makes the work buffer at least `bytes` (its contents are rewritten by
// every draw); false without memory.
bool growScaled(ImageDesc* desc, int64_t bytes) {
  // The buffer is only replaced by a larger one. The new block is obtained before the old one is
  // freed, so a failed allocation leaves the descriptor with its old buffer and matching size.
  if (desc->m_pScaled != nullptr && desc->m_nScaledSize >= bytes) return true;
  void* block = allocBlock(bytes);
  if (block == nullptr) return false;
  const KrBitmapInfoHeader* image = dibOf(desc->m_pImage);
  std::memcpy(block, image, 40);
  freeScaled(desc);
  desc->m_pScaled = static_cast<KrBitmapInfoHeader*>(block);
  desc->m_nScaledSize = static_cast<int32_t>(bytes);
  return true;
}

bool growScaledMask(ImageDesc* desc, const KrBitmapInfoHeader* mask, int64_t bytes) {
  if (desc->m_pScaledMask != nullptr && desc->m_nScaledMaskSize >= bytes) return true;
  void* block = allocBlock(bytes);
  if (block == nullptr) return false;
  // Everything ahead of the pixels is copied, colour table included, because shapeBuffers later
  // changes only the mask's width, height and image size.
  std::memcpy(block, mask, static_cast<size_t>(KrDibPixelOffset(mask)));
  freeScaledMask(desc);
  desc->m_pScaledMask = static_cast<KrBitmapInfoHeader*>(block);
  desc->m_nScaledMaskSize = static_cast<int32_t>(bytes);
  return true;
}

// The work buffers' headers for a picture of w x h: a 16-bit buffer with
// zero colour masks and an 8-bit mask of the image mask's layout.
void shapeBuffers(ImageDesc* desc, int32_t w, int32_t h) {
  KrBitmapInfoHeader* s = desc->m_pScaled;
  s->biSize = 40;
  s->biWidth = w;
  s->biHeight = h;
  s->biPlanes = 1;
  s->biBitCount = 16;
  // The value 3 is the standard BI_BITFIELDS: three colour masks follow the header, and the 12
  // bytes zeroed below are those, making 40 + 12 = 52 bytes before the pixels.
  s->biCompression = 3;
  s->biClrUsed = 0;
  s->biClrImportant = 0;
  s->biSizeImage = static_cast<uint32_t>(static_cast<int64_t>(h) * 2 * w);
  std::memset(reinterpret_cast<uint8_t*>(s) + 40, 0, 12);
  if (KrBitmapInfoHeader* m = desc->m_pScaledMask) {
    m->biWidth = w;
    m->biHeight = h;
    m->biSizeImage = static_cast<uint32_t>(static_cast<int64_t>(h) * w);
  }
}

}  // namespace

// ---- set-up and release ----

int32_t ImageRenderInit(ImageDesc* desc, KrBitmapInfoHeader* target, KrDib* image, int32_t,
                        uint8_t blend) {
  if (desc == nullptr) return 0;
  // The new image is passed as the one to keep, so initialising again with the image already bound
  // does not delete it.
  releaseHeld(desc, image);
  dropOpaqueMask(image);
  desc->m_pTarget = target;
  desc->m_pImage = image;
  desc->m_bBlend = blend;
  desc->m_nX = desc->m_nY = 0;
  // The target and image are bound before this check. After a return of 0 the descriptor still
  // holds the image, and ImageDescFree will delete it unless it is borrowed.
  desc->m_nWidth = desc->m_nHeight = -1;
  // The saved copy has the target's layout; only 16-bit surfaces are drawn.
  if (target == nullptr || !is16(target)) return 0;
  desc->m_pSaved = copyOfTarget(target);
  return desc->m_pSaved != nullptr ? 1 : 0;
}

int32_t ImageRenderPrepare(ImageDesc* desc, KrBitmapInfoHeader* target, KrDib* image,
                           int32_t ignored, uint8_t blend) {
  if (!ImageRenderInit(desc, target, image, ignored, blend)) return 0;
  if (ImageDescPrepareBuffers(desc, image)) return 1;
  // Without the saved copy ready() is false, so a half-prepared descriptor draws nothing.
  KrFree(desc->m_pSaved);
  desc->m_pSaved = nullptr;
  return 0;
}

// Starts with a known place instead of -1: the turning square of `rect`, two pixels wider on each
// side, becomes the last drawn rectangle. A square from 10 to 110 is recorded as x 8 and width
// 104. The first restore can therefore clear a picture that was drawn there before.
int32_t ImageRenderInitFromDib(ImageDesc* desc, KrBitmapInfoHeader* target, KrDib* image,
                               const KrRect* rect, uint8_t blend) {
  if (desc == nullptr) return 0;
  releaseHeld(desc, image);
  desc->m_pTarget = target;
  desc->m_pImage = image;
  desc->m_bBlend = blend;
  desc->m_nWidth = desc->m_nHeight = -1;
  if (target == nullptr || image == nullptr || rect == nullptr || !is16(target)) return 0;
  KrRect square;
  RotatedBoundsSquare(&square, rect->left, rect->top, edge(int64_t{rect->right} - rect->left),
                      edge(int64_t{rect->bottom} - rect->top));
  const int64_t l = int64_t{square.left} - 2, t = int64_t{square.top} - 2;
  const int64_t r = int64_t{square.right} + 2, b = int64_t{square.bottom} + 2;
  // A square wholly off the target ends here, before the copy is made, so the descriptor stays
  // unready.
  if (r <= 0 || b <= 0 || l >= target->biWidth || t >= target->biHeight) return 0;
  dropOpaqueMask(image);
  desc->m_nX = edge(l);
  desc->m_nY = edge(t);
  desc->m_nWidth = edge(r - l);
  desc->m_nHeight = edge(b - t);
  // The whole target is saved, not just the square, since the restores read the copy at target
  // coordinates.
  desc->m_pSaved = DibCrop(target, 0, 0, target->biWidth, target->biHeight);
  return desc->m_pSaved != nullptr ? 1 : 0;
}

// Saves only a part of the target. The caller's rectangle is enlarged in place but not clipped: 0
// to 10 comes back as -2 to 12, while the saved crop starts at 0. No image is bound afterwards, so
// ImageDescSetImage must follow before a draw or restore does anything.
int32_t ImageDescSaveRegion(ImageDesc* desc, KrBitmapInfoHeader* target, KrRect* rect) {
  if (desc == nullptr || target == nullptr || rect == nullptr) return 0;
  rect->left = edge(int64_t{rect->left} - 2);
  rect->top = edge(int64_t{rect->top} - 2);
  rect->right = edge(int64_t{rect->right} + 2);
  rect->bottom = edge(int64_t{rect->bottom} + 2);
  const int32_t l = std::max(rect->left, 0), t = std::max(rect->top, 0);
  const int32_t r = std::min(rect->right, target->biWidth);
  const int32_t b = std::min(rect->bottom, target->biHeight);
  if (r <= l || b <= t) return 0;
  // Released only after the clipping test, so a rectangle off the target leaves the descriptor as
  // it was.
  releaseHeld(desc, nullptr);
  desc->m_pTarget = target;
  desc->m_bBlend = 0;
  desc->m_pSaved = DibCrop(target, l, t, r, b);
  if (desc->m_pSaved == nullptr) return 0;
  desc->m_nX = l;
  desc->m_nY = t;
  desc->m_nWidth = r - l;
  desc->m_nHeight = b - t;
  return 1;
}

// Takes ownership of `image` even on failure: one that cannot be bound is deleted, unless it is
// the one already bound. Only a null descriptor leaves it with the caller.
int32_t ImageDescSetImage(ImageDesc* desc, KrDib* image) {
  if (desc == nullptr || image == nullptr) return 0;
  if (image->dib() != nullptr && ImageDescPrepareBuffers(desc, image)) {
    // The old image goes only once the buffers are ready for the new one, so after a failure it is
    // still bound.
    if (desc->m_pImage != nullptr && desc->m_pImage != image && !desc->m_bImageBorrowed) {
      delete desc->m_pImage;
    }
    desc->m_pImage = image;
    desc->m_bImageBorrowed = 0;
    return 1;
  }
  if (image != desc->m_pImage) delete image;
  return 0;
}

int32_t ImageDescPrepareBuffers(ImageDesc* desc, KrDib* image) {
  if (desc == nullptr || image == nullptr || image->dib() == nullptr) return 0;
  const KrBitmapInfoHeader* D = image->dib();
  if (desc->m_nScaledSize != 0 && desc->m_nScaledSize < blockSize(D)) freeScaled(desc);
  image->dropOpaqueMask();
  // Fetched after dropOpaqueMask, so that it reflects whatever mask is left.
  const KrBitmapInfoHeader* M = image->maskDib();
  const KrBitmapInfoHeader* T = desc->m_pTarget;
  const int64_t n = T != nullptr ? static_cast<int64_t>(T->biWidth) * T->biHeight : 0;
  if (desc->m_pScaled == nullptr) {
    // Room for the whole target in 16 bits, and never less than the picture.
    const int64_t bytes = std::max<int64_t>(kScaledHead + 2 * n, blockSize(D));
    void* block = allocBlock(bytes);
    if (block != nullptr) {
      desc->m_pScaled = static_cast<KrBitmapInfoHeader*>(block);
      desc->m_nScaledSize = static_cast<int32_t>(bytes);
    }
  }
  // Failing to get the mask buffer is not an error here: growScaledMask tries again when
  // ImageDrawTransformed needs it.
  if (M != nullptr && desc->m_nScaledMaskSize == 0) {
    const int64_t bytes = std::max<int64_t>(KrDibPixelOffset(M) + n, blockSize(M));
    void* block = allocBlock(bytes);
    if (block != nullptr) {
      desc->m_pScaledMask = static_cast<KrBitmapInfoHeader*>(block);
      desc->m_nScaledMaskSize = static_cast<int32_t>(bytes);
    }
  }
  if (desc->m_pScaled == nullptr) return 0;
  std::memcpy(desc->m_pScaled, D, 40);
  if (desc->m_pScaledMask != nullptr) {
    if (M != nullptr) {
      std::memcpy(desc->m_pScaledMask, M, static_cast<size_t>(KrDibPixelOffset(M)));
    } else {
      freeScaledMask(desc);
    }
  }
  return 1;
}

void ImageDescFree(ImageDesc* desc) {
  if (desc == nullptr) return;
  KrFree(desc->m_pSaved);
  KrFree(desc->m_pScaled);
  KrFree(desc->m_pScaledMask);
  KrFree(desc->m_pSpare);
  if (desc->m_pImage != nullptr && !desc->m_bImageBorrowed) delete desc->m_pImage;
  // Zeroing the record leaves null pointers, so a second call finds nothing to free and ready()
  // fails. The target itself is not freed.
  std::memset(desc, 0, sizeof(*desc));
}

// ---- drawing ----

void DibDrawOverlay(KrBitmapInfoHeader* target, const KrBitmapInfoHeader* background, int32_t x,
                    int32_t y, const KrBitmapInfoHeader* image, const KrBitmapInfoHeader* mask,
                    uint8_t blend) {
  if (!is16(target) || background == nullptr || !is16(image)) return;
  // Clips in 64 bits to target coordinates. With x = -3, an image 10 wide and a target 100 wide,
  // columns 0 to 7 are drawn, and the source starts at column l - x = 3.
  const int64_t l = std::max<int64_t>(x, 0), t = std::max<int64_t>(y, 0);
  const int64_t r = std::min<int64_t>(int64_t{x} + image->biWidth, target->biWidth);
  const int64_t b = std::min<int64_t>(int64_t{y} + image->biHeight, target->biHeight);
  if (r <= l || b <= t) return;
  // With a mask the compositor does the work from the saved background, and `blend` plays no part.
  if (mask != nullptr) {
    DibCompositeMaskJob job{};
    job.range.first = static_cast<int32_t>(t);
    job.range.end = static_cast<int32_t>(b);
    job.firstCol = static_cast<int32_t>(l);
    job.endCol = static_cast<int32_t>(r);
    job.offsetX = x;
    job.offsetY = y;
    job.dst = target;
    job.src = image;
    job.background = background;
    job.mask = mask;
    DibCompositeMask(&job);
    return;
  }
  // The mix reads the background at the target's place: it must have the
  // target's layout, else the target's own pixels are the background.
  const bool ownLayout = is16(background) && background->biWidth == target->biWidth &&
                         background->biHeight == target->biHeight;
  const KrBitmapInfoHeader* under = ownLayout ? background : target;
  const size_t rowBytes = static_cast<size_t>(r - l) * 2;
  for (int64_t row = t; row < b; ++row) {
    uint16_t* d = reinterpret_cast<uint16_t*>(DibRow(target, static_cast<int32_t>(row))) + l;
    const uint16_t* s =
        reinterpret_cast<const uint16_t*>(DibRow(image, static_cast<int32_t>(row - y))) + (l - x);
    if (blend == 0) {
      std::memmove(d, s, rowBytes);
      continue;
    }
    const uint16_t* u =
        reinterpret_cast<const uint16_t*>(DibRow(under, static_cast<int32_t>(row))) + l;
    for (int64_t i = 0; i < r - l; ++i) {
      // Averages two 5-6-5 pixels in one step. The mask 0xF7DE clears the lowest bit of each
      // colour field, so the shift cannot push it into the field below. White over black gives
      // 0x7BEF; white over white gives 0xF7DE, slightly darker than 0xFFFF.
      d[i] = static_cast<uint16_t>(((u[i] & 0xF7DE) >> 1) + ((s[i] & 0xF7DE) >> 1));
    }
  }
}

// Here x and y are the top-left corner; the centre is worked out only for a turn, from the
// recorded size. With x = 10 and a width of 101 it is 10 + 50 = 60. The picture is drawn unscaled.
void ImageDrawCentered(ImageDesc* desc, int32_t x, int32_t y, int32_t angle) {
  if (!ready(desc)) return;
  const KrBitmapInfoHeader* D = dibOf(desc->m_pImage);
  // A draw before the first restore records the size, so that the restore
  // after it finds what to put back.
  if (!sizeKnown(desc)) {
    desc->m_nWidth = D->biWidth;
    desc->m_nHeight = D->biHeight;
  }
  if (angle == 0) {
    DibDrawOverlay(desc->m_pTarget, desc->m_pSaved, x, y, D, maskOf(desc->m_pImage),
                   desc->m_bBlend);
  } else {
    DibDrawRotated(desc->m_pTarget, edge(int64_t{x} + desc->m_nWidth / 2),
                   edge(int64_t{y} + desc->m_nHeight / 2), D, angle, maskOf(desc->m_pImage),
                   desc->m_bBlend);
  }
  // Stored last, as the place the next restore will clear.
  desc->m_nX = x;
  desc->m_nY = y;
}

// Draws again at the recorded place, for a change of angle alone. It changes nothing in the
// descriptor: with no size recorded it uses the image's own and does not store it.
void ImageDrawCenteredAt(ImageDesc* desc, int32_t angle) {
  if (!ready(desc)) return;
  const KrBitmapInfoHeader* D = dibOf(desc->m_pImage);
  const int32_t w = sizeKnown(desc) ? desc->m_nWidth : D->biWidth;
  const int32_t h = sizeKnown(desc) ? desc->m_nHeight : D->biHeight;
  DibDrawRotated(desc->m_pTarget, edge(int64_t{desc->m_nX} + w / 2),
                 edge(int64_t{desc->m_nY} + h / 2), D, angle, maskOf(desc->m_pImage),
                 desc->m_bBlend);
}

void ImageDrawTransformed(ImageDesc* desc, int32_t x, int32_t y, int32_t w, int32_t h,
                          int32_t angle) {
  if (!ready(desc) || desc->m_pScaled == nullptr) return;
  KrBitmapInfoHeader* T = desc->m_pTarget;
  const KrBitmapInfoHeader* D = dibOf(desc->m_pImage);
  const KrBitmapInfoHeader* M = maskOf(desc->m_pImage);
  // Recorded ahead of the early returns, so a later restore refers to this rectangle even when
  // nothing was drawn. The previous place is lost here and must have been restored already. A
  // negative size makes it unknown again.
  desc->m_nX = x;
  desc->m_nY = y;
  desc->m_nWidth = w;
  desc->m_nHeight = h;
  if (w <= 0 || h <= 0) return;
  const int64_t right = int64_t{x} + w, bottom = int64_t{y} + h;
  int64_t wl, wt, wr, wb;  // the work rectangle W
  if (angle == 0) {
    // Without a turn only the visible part is scaled. For x = -20, w = 100 on a 640 wide target, W
    // runs from 0 to 80, so the buffer is 80 wide and the picture is placed at -20 inside it.
    wl = std::max<int64_t>(x, 0);
    wt = std::max<int64_t>(y, 0);
    wr = std::min<int64_t>(right, T->biWidth);
    wb = std::min<int64_t>(bottom, T->biHeight);
    if (wr <= wl || wb <= wt) return;
  } else {
    // The whole scaled picture is turned, so all of it lands in the
    // buffer: nothing when even its turning square misses the target, and
    // refused past the pixel budget.
    KrRect square;
    RotatedBoundsSquare(&square, x, y, w, h);
    if (square.right <= 0 || square.bottom <= 0 || square.left >= T->biWidth ||
        square.top >= T->biHeight) {
      return;
    }
    // On a 640 x 480 target the limit is 4 * 307200 = 1228800 pixels: 1200 x 1000 passes and 1200
    // x 1100 is refused.
    if (int64_t{w} * h > kTurnedAreaCap * T->biWidth * T->biHeight) return;
    // For a turn only W's size is used further on; DibDrawRotated takes its centre from x and y.
    wl = std::max<int64_t>(x, 0);
    wt = std::max<int64_t>(y, 0);
    wr = wl + w;
    wb = wt + h;
  }
  const int32_t ww = static_cast<int32_t>(wr - wl), wh = static_cast<int32_t>(wb - wt);
  const int64_t needed = kScaledHead + 2 * int64_t{ww} * wh;
  if (needed > desc->m_nScaledSize) {
    // Without a turn the buffer grows once to the whole target; a turned
    // picture takes what it needs.
    const int64_t targetBlock = blockSize(T);
    if (angle != 0) {
      if (!growScaled(desc, needed)) return;
    } else if (desc->m_nScaledSize < targetBlock) {
      if (!growScaled(desc, std::max(needed, targetBlock))) return;
    }
    // Returns at once if a branch above has grown the buffer. It allocates only for an unturned
    // picture whose buffer has already reached the target's block size and is still too small.
    if (!growScaled(desc, needed)) return;
  }
  if (M != nullptr) {
    const int64_t maskNeeded = KrDibPixelOffset(M) + int64_t{ww} * wh;
    if (!growScaledMask(desc, M, maskNeeded)) return;
  } else if (desc->m_pScaledMask != nullptr) {
    // A mask left from an earlier image would cut holes in this one, and would make
    // ImageRestoreExposed take the masked path.
    freeScaledMask(desc);
  }
  // Must follow both growth steps, since a new block starts with the header of the source image or
  // mask, not with the work size.
  shapeBuffers(desc, ww, wh);
  DibDrawScaled(0, 0, ww, wh, desc->m_pScaled, desc->m_pScaledMask, std::min(x, 0),
                std::min(y, 0), w, h, D, M, 0);
  if (angle != 0) {
    DibDrawRotated(T, edge(int64_t{x} + w / 2), edge(int64_t{y} + h / 2), desc->m_pScaled, angle,
                   desc->m_pScaledMask, desc->m_bBlend);
  } else {
    // The mix takes the saved background, so that a half-transparent
    // picture resized over its last position does not darken there.
    DibDrawOverlay(T, desc->m_pSaved, static_cast<int32_t>(wl), static_cast<int32_t>(wt),
                   desc->m_pScaled, desc->m_pScaledMask, desc->m_bBlend);
  }
}

// ---- restoring ----

void ImageRestoreExposed(ImageDesc* desc, int32_t x, int32_t y, int32_t w, int32_t h,
                         uint8_t full, uint8_t whole) {
  // Takes the rectangle about to be drawn and must run before that draw, while the descriptor
  // still holds the old one.
  if (!ready(desc) || desc->m_pScaled == nullptr || !sizeKnown(desc)) return;
  // Through a mask the old picture would show in the new one's transparent places, so the whole
  // square is put back. `full` forces the same, as the strips below describe only an unturned
  // rectangle.
  if (full != 0 || desc->m_pScaledMask != nullptr) {
    if (whole != 0) {
      restoreWhole(desc);
    } else {
      restoreRect(desc, lastSquare(desc, full != 0 ? 2 : 0));
    }
    return;
  }
  const int32_t ol = desc->m_nX, ot = desc->m_nY;
  const int32_t orr = edge(int64_t{ol} + desc->m_nWidth), ob = edge(int64_t{ot} + desc->m_nHeight);
  const int32_t nr = edge(int64_t{x} + w), nb = edge(int64_t{y} + h);
  KrRect strips[4];
  int32_t count = 0;
  // An opaque picture needs only the uncovered strips; the coming draw overwrites the overlap.
  // Moving from 10..110 to 30..130 restores 10..30. A jump beyond the old rectangle gives a strip
  // longer than it, up to the new edge.
  if (ol < x) strips[count++] = KrRect(ol, ot, x, ob);
  if (y > ot) strips[count++] = KrRect(ol, ot, orr, y);
  // The new rectangle's own right and bottom edges: a picture moved left or
  // up uncovers the old one's far side.
  if (nr < orr) strips[count++] = KrRect(nr, ot, orr, ob);
  if (nb < ob) strips[count++] = KrRect(ol, nb, orr, ob);
  // The new rectangle covers the old one entirely, so even `whole` restores nothing.
  if (count == 0) return;
  if (whole != 0) {
    restoreWhole(desc);
    return;
  }
  for (int32_t i = 0; i < count; ++i) restoreRect(desc, strips[i]);
}

void ImageRestoreMoved(ImageDesc* desc, int32_t x, int32_t y, uint8_t full, uint8_t whole) {
  if (!ready(desc)) return;
  // The first call has nothing to put back; it only records the image's own size for later calls.
  if (!sizeKnown(desc)) {
    const KrBitmapInfoHeader* D = dibOf(desc->m_pImage);
    desc->m_nWidth = D->biWidth;
    desc->m_nHeight = D->biHeight;
    return;
  }
  if (full != 0 || maskOf(desc->m_pImage) != nullptr) {
    if (whole != 0) {
      restoreWhole(desc);
    } else {
      restoreRect(desc, lastSquare(desc, full != 0 ? 4 : 2));
    }
    return;
  }
  const int32_t ol = desc->m_nX, ot = desc->m_nY;
  const int32_t orr = edge(int64_t{ol} + desc->m_nWidth), ob = edge(int64_t{ot} + desc->m_nHeight);
  // The size does not change in a plain move, so at most one vertical and one horizontal side are
  // uncovered. Going left from 50 to 30 with a width of 100 restores 130..150. The new position is
  // not stored here; the draw that follows does that.
  KrRect strips[2];
  int32_t count = 0;
  if (ol < x) {
    strips[count++] = KrRect(ol, ot, x, ob);
  } else if (ol > x) {
    strips[count++] = KrRect(edge(int64_t{x} + desc->m_nWidth), ot, orr, ob);
  }
  if (ot < y) {
    strips[count++] = KrRect(ol, ot, orr, y);
  } else if (ot > y) {
    strips[count++] = KrRect(ol, edge(int64_t{y} + desc->m_nHeight), orr, ob);
  }
  if (count == 0) return;
  if (whole != 0) {
    restoreWhole(desc);
    return;
  }
  for (int32_t i = 0; i < count; ++i) restoreRect(desc, strips[i]);
}

// Puts saved pixels back rather than drawing the image, although ready() still requires one to be
// bound. The three unnamed numbers are ignored, as the place comes from the descriptor.
void ImageDrawDibAt(ImageDesc* desc, int32_t, int32_t, int32_t, uint8_t whole) {
  if (!ready(desc)) return;
  const KrBitmapInfoHeader* S = desc->m_pSaved;
  KrBitmapInfoHeader* T = desc->m_pTarget;
  if (whole != 0) {
    DibBlitToSurface(T, nullptr, 0, 0, S, nullptr, 0, 0, S->biWidth, S->biHeight, 1);
    return;
  }
  if (!sizeKnown(desc)) return;
  // The copy's size tells how it was made: equal to the target, its pixels are read at target
  // coordinates; otherwise it is a crop from ImageDescSaveRegion.
  if (S->biWidth == T->biWidth && S->biHeight == T->biHeight) {
    // The saved copy is the whole surface: put back what the picture may
    // have covered, turned or not, where it covered it.
    restoreRect(desc, lastSquare(desc, 2));
    return;
  }
  // A crop has its own origin, so its pixel (0, 0) goes to the recorded corner.
  DibBlitToSurface(T, nullptr, std::max(desc->m_nX, 0), std::max(desc->m_nY, 0), S, nullptr, 0, 0,
                   S->biWidth, S->biHeight, 1);
}
