/*
 * Reads metafile data that may be plain, zlib or gzip, from memory, a file or an OLE stream, to
 * report its size and kind or to draw it. The entry points check their arguments and then try one
 * kind of stream after another until the player accepts one; the memory routes share
 * memoryAttempts for this. Drawing goes straight to the caller's painter, or through an
 * intermediate surface that is copied back within the painter's clip rectangles. The hook table at
 * the end offers the same routines to the image code once MetafileInstallImageHooks has run.
 * MetafileInflate stands apart: it unpacks a whole block into a new buffer.
 */
#include "image/metafile/MetafileLoad.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

#include "common/context/KrFile.h"
#include "common/context/KrHeap.h"
#include "graphics/painter/KrPainter.h"
#include "image/GzInputStream.h"
#include "image/ImageStream.h"
#include "image/KrDib.h"
#include "image/KrDibBlit.h"
#include "image/KrDibLoad.h"
#include "image/ObjDataAttr.h"
#include "storage/KrGz.h"
#include "storage/KrStream.h"

namespace {

// Unpacks in one pass into a buffer that grows as needed. The result counts only if zlib reports
// the end of the stream, so truncated or damaged data give null and leave *outSize unset.
uint8_t* inflateZlib(const uint8_t* data, uint32_t size, uint32_t* outSize) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return nullptr;
  uint32_t cap = 65536, used = 0;
  uint8_t* out = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(cap)));
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = size;
  int rc = Z_OK;
  while (out != nullptr) {
    // A full buffer doubles before the next call, 65536 to 131072 to 262144 and so on. At the
    // limit, or when memory runs out, the loop ends with rc still Z_OK, which the test after the
    // loop takes as failure.
    if (used == cap) {
      if (cap >= kMetafileMaxInflated) break;
      cap *= 2;
      uint8_t* grown = static_cast<uint8_t*>(KrRealloc(out, static_cast<int32_t>(cap)));
      if (grown == nullptr) break;
      out = grown;
    }
    z.next_out = out + used;
    z.avail_out = cap - used;
    rc = inflate(&z, Z_NO_FLUSH);
    // avail_out is now what inflate left free: with cap 65536 and 15536 bytes left, used becomes
    // 50000.
    used = cap - z.avail_out;
    if (rc != Z_OK) break;
  }
  inflateEnd(&z);
  // A partial result is dropped as a whole. After a failed grow, out still points at the earlier
  // block, so this frees it.
  if (rc != Z_STREAM_END || used == 0) {
    KrFree(out);
    return nullptr;
  }
  *outSize = used;
  return out;
}

// Same growth scheme as inflateZlib, but the reader has no end code to test, so ok records whether
// the loop ended normally.
uint8_t* inflateGzip(const uint8_t* data, uint32_t size, uint32_t* outSize) {
  KrGzState* gz = KrGzOpen(data, size, "rb");
  if (gz == nullptr) return nullptr;
  uint32_t cap = 65536, used = 0;
  uint8_t* out = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(cap)));
  bool ok = out != nullptr;
  while (ok) {
    if (used == cap) {
      // The end of the data shows only as a read of zero bytes, which needs free room. Output that
      // fills the buffer at the limit is therefore refused, even if nothing follows it.
      if (cap >= kMetafileMaxInflated) {
        ok = false;
        break;
      }
      cap *= 2;
      uint8_t* grown = static_cast<uint8_t*>(KrRealloc(out, static_cast<int32_t>(cap)));
      if (grown == nullptr) {
        ok = false;
        break;
      }
      out = grown;
    }
    const int32_t n = KrGzRead(gz, out + used, static_cast<int32_t>(cap - used));
    // A negative count clears ok before the shared break; zero leaves it set and simply ends the
    // loop.
    if (n < 0) ok = false;
    if (n <= 0) break;
    used += static_cast<uint32_t>(n);
  }
  KrGzClose(gz);
  if (!ok || used == 0) {
    KrFree(out);
    return nullptr;
  }
  *outSize = used;
  return out;
}

}  // namespace

// On success the caller owns the returned buffer, which comes from KrMalloc and goes back through
// KrFree. *outSize is written only then. Mode 1 leaves the format check to zlib; mode 2 first
// wants the gzip signature bytes 1F 8B, and the minimum size of 2 lets both be read. Other modes
// give null.
uint8_t* MetafileInflate(const uint8_t* data, uint32_t size, int32_t mode, uint32_t* outSize) {
  if (data == nullptr || size < 2 || outSize == nullptr) return nullptr;
  if (mode == 1) return inflateZlib(data, size, outSize);
  if (mode == 2 && data[0] == 0x1F && data[1] == 0x8B) return inflateGzip(data, size, outSize);
  return nullptr;
}

namespace {

// One attempt's answer: the stream could not be opened (a plain stream: the
// next attempt; a zlib stream: the routine ends), or what the player said.
enum class Attempt { kNotOpened, kStop, kDone };

// The stream attempts over a memory block: plain (when `plain`), zlib with
// an output chunk of `chunk` (1: 8,192 bytes, 0: 524,288), gzip. `run`
// answers nonzero when its stream played; the first one that does ends the
// attempts. Each stream is destroyed before the next is made.
template <class Run>
int32_t memoryAttempts(const uint8_t* data, uint32_t size, bool plain, int smallChunk, Run run) {
  // The streams take a signed 32-bit length, so a larger block is refused before the cast.
  if (data == nullptr || size == 0 || size > INT32_MAX) return 0;
  const int32_t length = static_cast<int32_t>(size);
  if (plain) {
    ImageMemStream stream;
    if (stream.Open(data, 0, length) && run(&stream) != 0) return 1;
  }
  {
    ImageMemInflateStream stream;
    // A zlib stream that does not open ends the routine, and gzip is not tried. Gzip gets its turn
    // only when the zlib stream opened but run answered 0.
    if (!stream.Open(data, 0, length, smallChunk)) return 0;
    if (run(&stream) != 0) return 1;
  }
  GzInputStream stream;
  return stream.OpenMemory(data, 0, length) && run(&stream) != 0 ? 1 : 0;
}

}  // namespace

int32_t MetafileInfoFromMemory(const uint8_t* data, uint32_t size, MetafileInfo* info) {
  if (data == nullptr || size == 0 || info == nullptr) return 0;
  // The renderer is made inside the callback, so an attempt that failed hands none of its renderer
  // state to the next.
  return memoryAttempts(data, size, true, 1, [&](ImageStream* stream) {
    MetafileRenderer renderer;
    return MetafileGetInfo(&renderer, stream, info, 1);
  });
}

namespace {

// A rectangle with a zero right or bottom edge stands for "not set"; callers then pass null in its
// place.
bool rectSet(const KrRect& r) { return r.right != 0 && r.bottom != 0; }

// The rectangle the whole picture is played into so that its uncropped part
// fills `dest`.
KrRect croppedPlayRect(const KrRect& dest, const ObjDataAttr* attr) {
  double l = 0, t = 0, r = 0, b = 0;
  if (attr == nullptr || attr->getCrop(&l, &t, &r, &b) == 0) return dest;
  // The crop values are fractions of the picture cut from each side. The tests below are written
  // as !(kept > 0.001) so that a NaN also falls back to dest.
  const double keptX = 1.0 - l - r, keptY = 1.0 - t - b;
  // A crop that keeps nothing (or more than everything) is not applied.
  if (!(keptX > 0.001) || !(keptY > 0.001) || keptX > 1000 || keptY > 1000) return dest;
  // The kept part must span dest, so the whole picture is larger by 1 / kept. With dest 50 to 150
  // and a quarter cut left and right, keptX is 0.5, w is 200 and x is 50 - 50 = 0: the picture
  // plays into 0 to 200 and its middle half lands on 50 to 150.
  const double w = (static_cast<double>(dest.right) - dest.left) / keptX;
  const double h = (static_cast<double>(dest.bottom) - dest.top) / keptY;
  const double x = dest.left - std::trunc(l * w), y = dest.top - std::trunc(t * h);
  // Converting a double outside the int32_t range is undefined, so the value is limited first.
  // With edges within one billion either way, right minus left is at most two billion and still
  // fits.
  auto clamp = [](double v) { return static_cast<int32_t>(std::max(-1.0e9, std::min(1.0e9, v))); };
  return KrRect(clamp(x), clamp(y), clamp(x + w), clamp(y + h));
}

// The stream attempts: plain data (metafile kinds, or a kind not given),
// then zlib, then gzip. 1 when one of them played.
int32_t playAttempts(KrPainter* painter, const KrRect& rect, const uint8_t* data, uint32_t size,
                     int32_t kind) {
  // Kinds other than 0, 10 and 11 skip the plain attempt and start with zlib.
  const bool plain = kind == 0 || kind == 10 || kind == 11;
  return memoryAttempts(data, size, plain, 0, [&](ImageStream* stream) {
    MetafileRenderer renderer;
    return MetafilePlay(&renderer, painter, rect, stream);
  });
}

// Plays into the cache image at the visible size, then copies it back to
// the target through the painter's clip rectangles.
int32_t drawThroughCache(KrPainter* painter, const KrRect& dest, const KrRect& visible,
                         const KrRect& playRect, const uint8_t* data, uint32_t size, int32_t kind,
                         bool noBackground, KrDib* cache) {
  KrDib* target = painter->m_pTarget;
  const int32_t vw = visible.right - visible.left, vh = visible.bottom - visible.top;
  // Tells whether dest lies wholly on the painter; it decides at the end whether the cache may
  // keep its picture.
  const bool inside = dest.left >= 0 && dest.top >= 0 && dest.right <= painter->m_nWidth &&
                      dest.bottom <= painter->m_nHeight;
  cache->clear();
  if (cache->create(vw, vh, 16) != 1 || cache->dib() == nullptr) return 0;
  int32_t drawn = 0;
  {
    KrPainter surface;
    if (!surface.begin(cache)) return 0;
    if (noBackground) {
      // Only the picture's own pixels become opaque in the cache's mask.
      surface.setAlphaMode(true, false);
      surface.clear();
    } else {
      // The cache starts as a copy of the target's pixels, so places the picture leaves untouched
      // go back unchanged.
      DibBlitToSurface(cache->dib(), nullptr, 0, 0, target->dib(), nullptr, visible.left,
                       visible.top, vw, vh, 1);
    }
    // Moves the play rectangle to the cache's own origin. Played into 0 to 200 with visible.left
    // at 50, the picture runs from -50 to 150 here, and a cache 100 wide shows the middle of it.
    const KrRect local(playRect.left - visible.left, playRect.top - visible.top,
                       playRect.right - visible.left, playRect.bottom - visible.top);
    drawn = playAttempts(&surface, local, data, size, kind);
    surface.detachTarget();
  }
  // Without a background nothing is copied to the target: the picture stays in the cache with its
  // mask, for the caller to use.
  if (drawn != 0 && !noBackground) {
    // m_clipB takes precedence over m_clip as the first limit; m_clipA is a separate second one.
    // With none of them set, the plain copy below is enough.
    const KrRect* first = rectSet(painter->m_clipB)  ? &painter->m_clipB
                          : rectSet(painter->m_clip) ? &painter->m_clip
                                                     : nullptr;
    const KrRect* second = rectSet(painter->m_clipA) ? &painter->m_clipA : nullptr;
    if (first != nullptr || second != nullptr) {
      DibBlitClipped(target->dib(), nullptr, visible.left, visible.top, first, second, cache->dib(),
                     nullptr, 1);
    } else {
      DibBlitToSurface(target->dib(), nullptr, visible.left, visible.top, cache->dib(), nullptr, 0,
                       0, vw, vh, 1);
    }
  }
  // Only a wholly visible picture (or one kept by its mask) stays rendered.
  if (!noBackground && !inside) cache->clear();
  return drawn;
}

}  // namespace

// Answers -1 when there is no target or dest lies wholly outside it, 0 when no attempt played, and
// 1 when one did. The cache is optional: with null the picture plays directly on the painter.
int32_t MetafileDrawToPainter(KrPainter* painter, const KrRect& dest, const uint8_t* data,
                              uint32_t size, int32_t kind, const ObjDataAttr* attributes,
                              KrDib* cache) {
  if (data == nullptr || size == 0) return 0;
  if (painter == nullptr || !painter->hasTarget() || painter->m_pTarget == nullptr) return -1;
  const bool noBackground =
      attributes != nullptr && (attributes->m_nFlagsB & ObjDataAttr::kNoBackground) != 0;
  KrRect visible(std::max(dest.left, 0), std::max(dest.top, 0),
                 std::min(dest.right, painter->m_nWidth),
                 std::min(dest.bottom, painter->m_nHeight));
  if (visible.right <= visible.left || visible.bottom <= visible.top) return -1;
  // The masked picture is rendered in full, beyond the target's edges too, because it stays in the
  // cache. This comes after the emptiness test, so a dest wholly off the target has already
  // returned -1.
  if (noBackground && cache != nullptr) visible = dest;
  const KrRect playRect = croppedPlayRect(dest, attributes);
  if (cache != nullptr) {
    return drawThroughCache(painter, dest, visible, playRect, data, size, kind, noBackground,
                            cache);
  }
  // Straight into the target, so its clip region and planes apply; a crop
  // plays the widened picture limited to the destination.
  const bool cropped = playRect.left != dest.left || playRect.top != dest.top ||
                       playRect.right != dest.right || playRect.bottom != dest.bottom;
  // Saved before the clip is narrowed, since the caller's clip must be back in place on return.
  const KrRect savedClip = painter->getClipRect();
  if (cropped) painter->intersectClipRect(visible.left, visible.top, visible.right, visible.bottom);
  int32_t drawn = 0;
  // Playing may throw; the caller's clip is restored on that path as well, before the exception
  // goes on.
  try {
    drawn = playAttempts(painter, playRect, data, size, kind);
  } catch (...) {
    if (cropped) painter->setClipRect(rectSet(savedClip) ? &savedClip : nullptr);
    throw;
  }
  if (cropped) painter->setClipRect(rectSet(savedClip) ? &savedClip : nullptr);
  return drawn;
}

int32_t MetafileInfoFromFile(KrFile* file, int32_t length, MetafileInfo* info) {
  if (file == nullptr || length <= 0 || info == nullptr) return 0;
  // The data are taken to start at the file's current position, so each attempt goes back to base:
  // the one before may have moved the file.
  const int32_t base = KrFileTell(file);
  if (base < 0) return 0;
  MetafileRenderer renderer;
  {
    ImageFileStream stream;
    if (stream.Open(file, base, length) && stream.seek(base, 0) == base &&
        MetafileGetInfo(&renderer, &stream, info, 1) != 0) {
      return 1;
    }
  }
  {
    ImageFileInflateStream stream;
    KrFileSeek(file, base, 0);
    // As with memory blocks, a zlib stream that fails to open ends the search before gzip.
    if (!stream.OpenWhole(file, base, length)) return 0;
    if (MetafileGetInfo(&renderer, &stream, info, 1) != 0) return 1;
  }
  GzInputStream stream;
  KrFileSeek(file, base, 0);
  return stream.OpenFile(file, base, length) && MetafileGetInfo(&renderer, &stream, info, 1) != 0
             ? 1
             : 0;
}

// Tries plain and then zlib data; there is no gzip attempt for OLE streams.
int32_t MetafileInfoFromOle(KrStream* stream, uint32_t length, uint32_t offset,
                            MetafileInfo* info) {
  if (stream == nullptr || length == 0 || info == nullptr || length > INT32_MAX ||
      offset > INT32_MAX) {
    return 0;
  }
  const int32_t n = static_cast<int32_t>(length), at = static_cast<int32_t>(offset);
  MetafileRenderer renderer;
  {
    ImageOleStream plain;
    if (plain.Open(stream, at, n) && plain.seek(0, 0) == 0 &&
        MetafileGetInfo(&renderer, &plain, info, 1) != 0) {
      return 1;
    }
  }
  ImageOleInflateStream inflated;
  // The plain attempt read from the same stream, so the position is set back to the start of the
  // data.
  stream->seek(offset);
  return inflated.OpenBuffered(stream, at, n) && MetafileGetInfo(&renderer, &inflated, info, 1) != 0
             ? 1
             : 0;
}

// Answers -1 for an unusable painter or a dest with no visible part, 0 when nothing played, 1 when
// drawn. No crop or attributes apply on this route.
int32_t MetafileDrawOleToPainter(KrPainter* painter, const KrRect& dest, KrStream* stream,
                                 uint32_t length, uint32_t offset) {
  if (stream == nullptr || length == 0) return 0;
  if (painter == nullptr || !painter->hasTarget() || painter->m_pTarget == nullptr ||
      painter->m_pTarget->dib() == nullptr) {
    return -1;
  }
  const KrRect visible(std::max(dest.left, 0), std::max(dest.top, 0),
                       std::min(dest.right, painter->m_nWidth),
                       std::min(dest.bottom, painter->m_nHeight));
  if (visible.right <= visible.left || visible.bottom <= visible.top) return -1;
  const int32_t vw = visible.right - visible.left, vh = visible.bottom - visible.top;
  if (length > INT32_MAX || offset > INT32_MAX) return 0;
  const int32_t n = static_cast<int32_t>(length), at = static_cast<int32_t>(offset);
  // The picture plays on a surface of the visible size that starts as a copy
  // of the target there: whatever the player does to its painter stays on
  // the surface, and only the visible part is ever drawn.
  KrDib surface;
  int32_t drawn = 0;
  {
    if (surface.create(vw, vh, 16) != 1 || surface.dib() == nullptr) return 0;
    KrDib* target = painter->m_pTarget;
    DibBlitToSurface(surface.dib(), nullptr, 0, 0, target->dib(), nullptr, visible.left,
                     visible.top, vw, vh, 1);
    // dest in the surface's coordinates. With dest.left at -20 the surface begins at target column
    // 0, so the picture starts at -20 and its first 20 columns fall outside.
    const KrRect local(dest.left - visible.left, dest.top - visible.top, dest.right - visible.left,
                       dest.bottom - visible.top);
    {
      KrPainter player;
      if (player.begin(&surface)) {
        MetafileRenderer renderer;
        {
          ImageOleStream plain;
          if (plain.Open(stream, at, n) && plain.seek(0, 0) == 0) {
            drawn = MetafilePlay(&renderer, &player, local, &plain);
          }
        }  // the plain stream's buffers go before the second attempt
        // drawn is still 0 both when the plain stream did not open and when the player refused it;
        // either way zlib is tried.
        if (drawn == 0) {
          ImageOleInflateStream inflated;
          stream->seek(offset);
          if (inflated.OpenWhole(stream, at, n)) {
            drawn = MetafilePlay(&renderer, &player, local, &inflated);
          }
        }
        player.detachTarget();
      }
    }
    // Unless an attempt played, nothing is copied back and the target keeps its pixels.
    if (drawn != 0) {
      // Back at the visible origin, within the caller's clip rectangles.
      const KrRect* first = rectSet(painter->m_clipB)  ? &painter->m_clipB
                            : rectSet(painter->m_clip) ? &painter->m_clip
                                                       : nullptr;
      const KrRect* second = rectSet(painter->m_clipA) ? &painter->m_clipA : nullptr;
      if (first != nullptr || second != nullptr) {
        DibBlitClipped(target->dib(), nullptr, visible.left, visible.top, first, second,
                       surface.dib(), nullptr, 1);
      } else {
        DibBlitToSurface(target->dib(), nullptr, visible.left, visible.top, surface.dib(), nullptr,
                         0, 0, vw, vh, 1);
      }
    }
  }
  return drawn != 0 ? 1 : 0;
}

namespace {

// Fills a local result first, so *info is left as it was when no attempt succeeds.
int32_t HookInfo(const uint8_t* data, uint32_t size, KrImageInfo* info) {
  MetafileInfo found;
  if (info == nullptr || MetafileInfoFromMemory(data, size, &found) == 0) return 0;
  info->kind = found.kind;
  info->width = found.width;
  info->height = found.height;
  info->bitCount = found.bitCount;
  info->sizeFromPicture = found.sizeFromPicture;
  return 1;
}

KrDib* HookRender(const uint8_t* data, uint32_t size, int32_t width, int32_t height) {
  KrDib* image = nullptr;
  // The answer of memoryAttempts is not needed: image is captured by reference and stays null
  // unless an attempt produced one. The returned image is not kept here.
  memoryAttempts(data, size, true, 1, [&](ImageStream* stream) {
    MetafileRenderer renderer;
    image = MetafileDraw(&renderer, stream, width, height);
    return image != nullptr ? 1 : 0;
  });
  return image;
}

int32_t HookDraw(KrPainter* painter, const KrRect& dest, const uint8_t* data, uint32_t size,
                 const ObjDataAttr* attributes) {
  // Kind 0 means the kind is not given, which keeps the plain attempt in; the null cache selects
  // direct drawing.
  return MetafileDrawToPainter(painter, dest, data, size, 0, attributes, nullptr);
}

int32_t HookDrawStream(KrPainter* painter, const KrRect& dest, KrStream* stream, uint32_t length,
                       uint32_t offset) {
  return MetafileDrawOleToPainter(painter, dest, stream, length, offset);
}

// The entries are matched to the struct's members by position, so their order must follow its
// declaration.
const KrImageMetafileHooks kImageHooks = {HookInfo, HookRender, HookDraw, HookDrawStream};

}  // namespace

// Passes the table's address; the table has static storage, so the pointer stays valid after this
// call.
void MetafileInstallImageHooks() { KrSetImageMetafileHooks(&kImageHooks); }
