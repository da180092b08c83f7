// Metafile bitmaps: the bare DIBs inside bitmap records, checked against the
// record (header, palette, masks and bits must lie inside it) before the
// decoder sees them, and drawn stretched into the mapped destination; the
// pattern fills of the raster operations; the WMF exclusion mask.
#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "graphics/painter/KrPainter.h"
#include "image/BmpCodec.h"
#include "image/ImageReduce.h"
#include "image/ImageStream.h"
#include "image/KrDib.h"
#include "image/metafile/MfPlayer_p.h"

namespace {

// Carries the bitmap records of both metafile kinds from raw bytes to a painter call. A record
// held in memory has its DIB measured against the record, decoded near its destination size by
// MfDecodeDib and stretched by MfDrawDib; a stub record has its parameters read from the
// renderer's stream, and MfDrawDibFromStream decodes straight from there. Records without a source
// bitmap end as pattern fills. MfPlayback links the steps: it supplies the mapping state, the
// painter and the renderer, whose exclusion mask is built by one WMF record and applied to bitmaps
// drawn after it. The stream paths rely on the stream standing just behind the part of the record
// already read.
constexpr uint32_t kDibHeaderSize = 40;

}  // namespace

// Returns the number of bytes in front of the pixel bits, or 0 when the header is too short, has
// an unusable bit depth or does not fit in `available`. Callers treat 0 as no bitmap, so a valid
// result is at least 40.
uint32_t MfDibHeaderPart(const uint8_t* dib, uint32_t available) {
  const MfRecord h{dib, available};
  if (dib == nullptr || available < kDibHeaderSize || h.u32(0) < kDibHeaderSize) return 0;
  const uint32_t bits = h.u16(14), compression = h.u32(16), used = h.u32(32);
  if (bits == 0 || bits > 32) return 0;
  uint64_t colours = 0;
  // A zero colour count means a full palette: an 8-bit DIB then has 256 entries, which gives 40 +
  // 4 * 256 = 1064 bytes. Above 8 bits the count is ignored and no palette is added.
  if (bits <= 8) colours = used != 0 ? used : (1u << bits);
  if (colours > 256) return 0;
  // The sum is 64-bit, so a huge header size cannot wrap around and pass the check below.
  // Compression 3 adds three 4-byte colour masks.
  const uint64_t part = h.u32(0) + 4 * colours + (compression == 3 ? 12 : 0);
  return part <= available ? static_cast<uint32_t>(part) : 0;
}

// Size of header part and uncompressed pixel rows together, for records that do not state the
// length of their bits. It may exceed `available`; the caller compares it with the record.
uint64_t MfDibPackedSize(const uint8_t* dib, uint32_t available) {
  const uint32_t header = MfDibHeaderPart(dib, available);
  if (header == 0) return 0;
  const MfRecord h{dib, available};
  const int64_t width = h.s32(4), height = h.s32(8);
  if (width <= 0 || height == 0) return 0;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so 16
  // bytes.
  const uint64_t row = ((uint64_t{h.u16(14)} * static_cast<uint64_t>(width) + 31) / 32) * 4;
  // A negative height marks a top-down DIB, and only its magnitude counts here. Height was widened
  // to 64 bits, so negating the smallest 32-bit value does not overflow.
  return header + row * static_cast<uint64_t>(height < 0 ? -height : height);
}

// The one place where a record's DIB meets the picture decoder: the BMP
// decoder reads the bare DIB from a memory stream bounded by `length`.
KrDib* MfDecodeDib(const uint8_t* dib, uint32_t length, int32_t width, int32_t height,
                   bool alpha, bool exact) {
  // The upper limit keeps the cast to a signed 32-bit length below from turning negative.
  if (dib == nullptr || length < kDibHeaderSize || length > 0x7FFFFFFF) return nullptr;
  ImageDecodeParams params;
  params.transparency = alpha;
  // Pixels stay undithered when they carry alpha or when a raster operation other than a plain
  // copy will combine them with the target.
  params.noDither = alpha || exact;
  KrBitmapInfoHeader* mask = nullptr;
  KrBitmapInfoHeader* packed = BmpDecodeFromMemory(dib, static_cast<int32_t>(length), 0, width,
                                                   height, &params, 100, 0, alpha ? &mask : nullptr);
  if (packed == nullptr) return nullptr;
  KrDib* image = nullptr;
  try {
    image = new KrDib();
  } catch (const std::bad_alloc&) {
    KrFree(packed);
    KrFree(mask);
    throw;
  }
  // Until attach reports 1 the packed bitmap still belongs to this function, so the failure path
  // frees it, the mask and the image separately.
  if (image->attach(packed, 0) != 1) {
    KrFree(packed);
    KrFree(mask);
    delete image;
    return nullptr;
  }
  // A refused mask is freed and the picture is still returned, just without transparency. The
  // caller deletes the returned image.
  if (mask != nullptr && image->setMaskDib(mask) != 1) KrFree(mask);
  return image;
}

// Draws one DIB from memory and drops it silently if it cannot be decoded. Negative width or
// height is passed on to the painter with its sign, while decoding uses the magnitude.
void MfDrawDib(MfPlayback* play, const uint8_t* dib, uint32_t length, int32_t x, int32_t y,
               int32_t width, int32_t height, uint32_t rop, int32_t srcX, int32_t srcY,
               bool useMask, bool alpha) {
  if (dib == nullptr || length == 0) return;
  // A destination that the mapping shrank to zero still gets one pixel.
  const int32_t dw = width == 0 ? 1 : width, dh = height == 0 ? 1 : height;
  const int32_t decodeW = std::min(KrAbs(dw), MetafileRenderer::kMaxRenderSide);
  const int32_t decodeH = std::min(KrAbs(dh), MetafileRenderer::kMaxRenderSide);
  KrDib* image = MfDecodeDib(dib, length, decodeW, decodeH, alpha, rop != kMfSrcCopy);
  if (image == nullptr) return;
  int32_t sw = 0, sh = 0;
  image->size(&sw, &sh);
  KrPainter* painter = play->m_pPainter;
  MetafileRenderer* r = play->m_pRenderer;
  const bool masked = useMask && r->m_pMask != nullptr;
  // The coverage mask is painter state, so it is set for this one call and cleared right after;
  // otherwise later drawing would be masked too.
  if (masked) painter->setCoverageMask(r->m_pMask, r->m_nMaskWidth, r->m_nMaskHeight);
  painter->stretchImage(x, y, dw, dh, image, srcX, srcY, sw, sh, rop, nullptr);
  if (masked) painter->setCoverageMask(nullptr, 0, 0);
  delete image;
}

// Stream counterpart of MfDrawDib: returns 1 when the bitmap was handed to the painter, 0 when it
// could not be decoded. The stream is left wherever decoding stopped, so a caller that needs the
// next record must seek itself.
int8_t MfDrawDibFromStream(MfPlayback* play, ImageStream* stream, int32_t x, int32_t y,
                           int32_t width, int32_t height, uint32_t rop, int32_t srcX,
                           int32_t srcY) {
  if (stream == nullptr) return 0;
  const int32_t dw = width == 0 ? 1 : width, dh = height == 0 ? 1 : height;
  const int32_t decodeW = std::min(KrAbs(dw), MetafileRenderer::kMaxRenderSide);
  const int32_t decodeH = std::min(KrAbs(dh), MetafileRenderer::kMaxRenderSide);
  ImageDecodeParams params;
  params.noDither = rop != kMfSrcCopy;
  BmpDecoder decoder;
  const int32_t start = stream->tell();
  KrBitmapInfoHeader* packed = nullptr;
  // Short of memory, smaller and smaller: 100, 67, 45, 30, 20 and 13 percent.
  for (int32_t percent = 100; percent >= 11; percent = KrMulDiv(percent, 2, 3)) {
    ++play->m_pRenderer->m_nStreamDecodes;
    packed = BmpDecode(&decoder, stream, decodeW, decodeH, &params, percent, 0);
    if (packed != nullptr) break;
    // Each retry must start at the bitmap header again, so a failed seek ends the attempts. After
    // 13 percent the next step would be 9, below the limit of 11.
    if (stream->seek(start, 0) != start) break;
  }
  if (packed == nullptr) {
    decoder.release();
    return 0;
  }
  // The mask is taken out of the decoder and from here on has to be freed or handed to the image
  // on each path.
  KrBitmapInfoHeader* mask = decoder.takeMask();
  KrDib* image = nullptr;
  try {
    image = new KrDib();
  } catch (const std::bad_alloc&) {
    KrFree(packed);
    KrFree(mask);
    throw;
  }
  if (image->attach(packed, 0) != 1) {
    KrFree(packed);
    KrFree(mask);
    delete image;
    return 0;
  }
  if (mask != nullptr && image->setMaskDib(mask) != 1) KrFree(mask);
  int32_t sw = 0, sh = 0;
  image->size(&sw, &sh);
  play->m_pPainter->stretchImage(x, y, dw, dh, image, srcX, srcY, sw, sh, rop, nullptr);
  delete image;
  return 1;
}

namespace {

// A stub bitmap record of a WMF: the parameters and the bitmap are read from
// the stream, which then moves to the next record whatever the drawing did.
void wmfStubBitmap(MfPlayback* play, const MfRecord& stub, uint16_t function) {
  ImageStream* stream = play->m_pRenderer->m_pStream;
  if (stream == nullptr) return;
  const int32_t after = stream->tell();  // just after the 6-byte record head
  // The record size counts 16-bit words and its top bit is not part of the count. Doubling is done
  // in 64 bits because 0x7FFFFFFF words exceed the 32-bit signed range.
  const uint64_t bytes = uint64_t{stub.u32(0) & 0x7FFFFFFFu} * 2;
  // The parameters as the record lays them out from offset 6: META_STRETCHDIB
  // has its colour usage after the raster operation.
  const uint32_t params = function == 0x0F43 ? 22 : 20;
  // The parameters are read in at offset 6, so the offsets below equal those of a complete record.
  // The bitmap then follows directly in the stream.
  uint8_t head[28] = {};
  if (bytes >= 6 + params && stream->read(head + 6, static_cast<int32_t>(params)) ==
                                 static_cast<int32_t>(params)) {
    const MfRecord rec{head, 6 + params};
    const uint32_t shift = function == 0x0F43 ? 2 : 0;
    const uint32_t rop = rec.u32(6);
    const int32_t sy = rec.s16(14 + shift), sx = rec.s16(16 + shift);
    const int32_t h = rec.s16(18 + shift), w = rec.s16(20 + shift);
    const int32_t y = rec.s16(22 + shift), x = rec.s16(24 + shift);
    const MfDcState& st = play->m_state;
    MfDrawDibFromStream(play, stream, st.mapX(x), st.mapY(y), st.mapWidth(w), st.mapHeight(h),
                        rop, sx, sy);
  }
  // `after` lies 6 bytes into the record: with the record at 100 and a size of 50 words, 106 + 100
  // - 6 gives 200, the start of the next one.
  const int64_t next = int64_t{after} + static_cast<int64_t>(bytes) - 6;
  stream->seek(static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX)), 0);
}

// The DIB at `off` of a record with its packed size checked against the record.
bool dibInRecord(const MfRecord& rec, uint32_t off, uint32_t* length) {
  if (!rec.has(off, kDibHeaderSize)) return false;
  const uint64_t packed = MfDibPackedSize(rec.p + off, rec.size - off);
  // Once the packed size is known to fit in the record, whose size is 32-bit, the narrowing below
  // loses nothing.
  if (packed == 0 || !rec.has(off, packed)) return false;
  *length = static_cast<uint32_t>(packed);
  return true;
}

// Handles just two raster operations, a plain source copy and a pattern fill; any other code draws
// nothing. The copy starts at source 0, 0 and does not use the exclusion mask.
void wmfBitBlt(MfPlayback* play, KrRect r, uint32_t rop, const MfRecord* rec, uint32_t dibOff) {
  if (rop == kMfSrcCopy && rec != nullptr) {
    uint32_t length = 0;
    if (dibInRecord(*rec, dibOff, &length)) {
      MfDrawDib(play, rec->p + dibOff, length, r.left, r.top, r.right - r.left, r.bottom - r.top,
                kMfSrcCopy, 0, 0, false);
    }
  } else if (rop == kMfPatCopy) {
    play->m_pPainter->fillRect(r.left, r.top, r.right, r.bottom);
  }
}

}  // namespace

void WmfBitmapRecord(MfPlayback* play, const MfRecord& rec, uint16_t function) {
  const MfDcState& st = play->m_state;
  const uint32_t rop = rec.u32(6);
  switch (function) {
    case 0x061D: {  // META_PATBLT
      const int32_t h = rec.s16(10), w = rec.s16(12), y = rec.s16(14), x = rec.s16(16);
      // Both corners are mapped rather than a corner and a size, so rectangles that touch in the
      // metafile share the same mapped edge.
      KrRect r(st.mapX(x), st.mapY(y), st.mapX(x + w), st.mapY(y + h));
      if (rop == kMfPatCopy) play->m_pPainter->fillRect(r.left, r.top, r.right, r.bottom);
      break;
    }
    case 0x0940: {  // META_DIBBITBLT
      // The form without a bitmap has a reserved word before the height, which moves the geometry
      // by 2 bytes. With a bitmap the four values fill 14 to 21 and the DIB starts at 22.
      const uint32_t base = rop == kMfSrcCopy ? 14 : 16;
      const int32_t h = rec.s16(base), w = rec.s16(base + 2), y = rec.s16(base + 4),
                    x = rec.s16(base + 6);
      KrRect r(st.mapX(x), st.mapY(y), st.mapX(x + w), st.mapY(y + h));
      // A blit squeezed to nothing in one direction is widened so that it stays visible. At most
      // one of the two tests applies, and a rectangle empty both ways is left as it is.
      if (r.left == r.right && r.top != r.bottom) r.inflate(1, 0);
      if (r.top == r.bottom && r.left != r.right) r.inflate(0, 1);
      wmfBitBlt(play, r, rop, &rec, 22);
      break;
    }
    case 0x0B41:    // META_DIBSTRETCHBLT
    case 0x0F43: {  // META_STRETCHDIB
      // A stub holds no parameters, so this test must come before the reads below.
      if (MfWmfStub(rec)) {
        wmfStubBitmap(play, rec, function);
        break;
      }
      uint32_t shift = 0;
      // The colour usage word normally pushes the DIB to offset 28. If a 40, the size of a plain
      // DIB header, already stands at 26, the word is absent and the fields keep the unshifted
      // layout.
      if (function == 0x0F43 && rec.u32(26) != 40) shift = 2;
      const int32_t sy = rec.s16(14 + shift), sx = rec.s16(16 + shift);
      const int32_t h = rec.s16(18 + shift), w = rec.s16(20 + shift);
      const int32_t y = rec.s16(22 + shift), x = rec.s16(24 + shift);
      const int32_t x1 = st.mapX(x), y1 = st.mapY(y);
      // The far corner may map to the left of or above the near one; the differences passed on are
      // then negative.
      const int32_t x2 = st.mapX(x + w), y2 = st.mapY(y + h);
      uint32_t length = 0;
      if (dibInRecord(rec, 26 + shift, &length)) {
        MfDrawDib(play, rec.p + 26 + shift, length, x1, y1, x2 - x1, y2 - y1, rop, sx, sy, true);
      }
      break;
    }
    default:
      break;
  }
}

// Clears a box in the exclusion mask, creating the mask at the first exclusion. Boxes accumulate,
// since nothing here sets a cleared pixel back to 255.
void WmfExcludeClipRect(MfPlayback* play, const MfRecord& rec) {
  MetafileRenderer* r = play->m_pRenderer;
  const int32_t tw = play->m_target.right - play->m_target.left;
  const int32_t th = play->m_target.bottom - play->m_target.top;
  if (r->m_pMask == nullptr) {
    // The pixel limit of 4096 * 4096 also guarantees that the 32-bit product in the allocation
    // cannot overflow.
    if (tw <= 0 || th <= 0 || int64_t{tw} * th > MetafileRenderer::kMaxRenderPixels) return;
    r->m_pMask = static_cast<uint8_t*>(KrMalloc(tw * th));
    if (r->m_pMask == nullptr) return;  // the exclusion is ignored
    std::memset(r->m_pMask, 255, static_cast<size_t>(tw) * th);
    r->m_nMaskWidth = tw;
    r->m_nMaskHeight = th;
  }
  const MfDcState& st = play->m_state;
  // The record stores its edges in the order bottom, right, top, left from offset 6, so they are
  // read backwards here.
  KrRect box(st.mapX(rec.s16(12)), st.mapY(rec.s16(10)), st.mapX(rec.s16(8)), st.mapY(rec.s16(6)));
  // A flat or inverted box still excludes one row: top 10 and bottom 10 become rows 10 to 11, the
  // end not included. The width gets no such minimum, and an empty one clears nothing.
  if (box.bottom <= box.top) box.bottom = box.top + 1;
  // Clipping to the mask keeps the memset below inside the plane, even for boxes far outside the
  // target.
  box.left = std::max(box.left, 0);
  box.top = std::max(box.top, 0);
  box.right = std::min(box.right, r->m_nMaskWidth);
  box.bottom = std::min(box.bottom, r->m_nMaskHeight);
  for (int32_t y = box.top; y < box.bottom; ++y) {
    if (box.right > box.left) {
      std::memset(r->m_pMask + static_cast<size_t>(y) * r->m_nMaskWidth + box.left, 0,
                  static_cast<size_t>(box.right - box.left));
    }
  }
}

namespace {

// A stub EMF bitmap record (76, 77, 78, 81): the fixed part and the bitmap
// are read from the stream, which is just after the record's type and size.
int8_t emfStubBitmap(MfPlayback* play, const MfRecord& stub, uint32_t type) {
  ImageStream* stream = play->m_pRenderer->m_pStream;
  if (stream == nullptr) return 0;
  // End of the fixed part for each record type, counted from the record's start; 8 bytes of it,
  // type and size, are already consumed.
  const uint32_t fixedEnd = type == 76 ? 100 : type == 77 ? 108 : type == 78 ? 128 : 80;
  uint8_t fixed[128] = {};
  const int32_t want = static_cast<int32_t>(fixedEnd - 8);
  // The stub keeps the full record length at offset 8. Reading to offset 8 of the buffer lets the
  // fields below use their usual record offsets.
  if (stub.u32(8) < fixedEnd || stream->read(fixed + 8, want) != want) return 0;
  const MfRecord rec{fixed, fixedEnd};
  const bool stretchDib = type == 81;
  const int32_t xd = rec.s32(24), yd = rec.s32(28);
  const int32_t cxd = stretchDib ? rec.s32(72) : rec.s32(32);
  const int32_t cyd = stretchDib ? rec.s32(76) : rec.s32(36);
  const uint32_t rop = stretchDib ? rec.u32(68) : rec.u32(40);
  const int32_t sx = stretchDib ? rec.s32(32) : rec.s32(44);
  const int32_t sy = stretchDib ? rec.s32(36) : rec.s32(48);
  const uint32_t offBmi = stretchDib ? rec.u32(48) : rec.u32(84);
  const MfDcState& st = play->m_state;
  int32_t x = 0, y = 0, cx = 0, cy = 0;
  st.mapPoint(xd, yd, &x, &y);
  st.mapSize(cxd, cyd, &cx, &cy);
  // Offset 0 means there is no source bitmap, so the raster operation works on the destination
  // with the pattern alone.
  if (offBmi == 0) {
    play->patBlt(x, y, MfClamp32(int64_t{x} + cx), MfClamp32(int64_t{y} + cy), rop);
    return 1;
  }
  // The bitmap header where the record puts it (a record may leave a gap
  // after its fixed part; a header inside the fixed part is not a bitmap).
  if (offBmi < fixedEnd || offBmi >= stub.u32(8)) return 1;
  // The stream stands at the end of the fixed part. For type 81 with the header at 88, the 88 - 80
  // = 8 bytes between are skipped.
  if (offBmi > fixedEnd) {
    const int32_t at = stream->tell();
    const int64_t to = int64_t{at} + (offBmi - fixedEnd);
    if (to > INT32_MAX || stream->seek(static_cast<int32_t>(to), 0) != to) return 0;
  }
  return MfDrawDibFromStream(play, stream, x, y, cx, cy, rop, sx, sy);
}

}  // namespace

// Draws an EMF bitmap record. A record whose offsets or header do not check out is skipped with 1;
// 0 comes only from the stub path, when the stream fails or the bitmap cannot be decoded.
int8_t EmfBitmapRecord(MfPlayback* play, const MfRecord& rec, uint32_t type) {
  if (type != 114 && MfEmfStub(rec)) return emfStubBitmap(play, rec, type);
  const MfDcState& st = play->m_state;
  const bool stretchDib = type == 81;
  const int32_t xd = rec.s32(24), yd = rec.s32(28);
  const int32_t cx = stretchDib ? rec.s32(72) : rec.s32(32);
  const int32_t cy = stretchDib ? rec.s32(76) : rec.s32(36);
  // Type 114 is an alpha blend and keeps its blend function at offset 40, where the others have a
  // raster operation, so a plain copy is used and the alpha is taken from the decoded picture.
  const uint32_t rop = type == 114 ? kMfSrcCopy : (stretchDib ? rec.u32(68) : rec.u32(40));
  const int32_t sx = stretchDib ? rec.s32(32) : rec.s32(44);
  const int32_t sy = stretchDib ? rec.s32(36) : rec.s32(48);
  const uint32_t offBmi = stretchDib ? rec.u32(48) : rec.u32(84);
  const uint32_t cbBmi = stretchDib ? rec.u32(52) : rec.u32(88);
  const uint32_t offBits = stretchDib ? rec.u32(56) : rec.u32(92);
  const uint32_t cbBits = stretchDib ? rec.u32(60) : rec.u32(96);
  int32_t x1, y1, x2, y2;
  st.mapPoint(xd, yd, &x1, &y1);
  // The far corner is summed in 64 bits and clamped, since position and extent are arbitrary
  // 32-bit values from the record.
  st.mapPoint(MfClamp32(int64_t{xd} + cx), MfClamp32(int64_t{yd} + cy), &x2, &y2);
  if (offBmi == 0) {
    // An alpha blend without a bitmap has nothing to draw.
    if (type != 114) play->patBlt(x1, y1, x2, y2, rop);
    return 1;
  }
  // Header, palette and bits must lie inside the record.
  if (!rec.has(offBmi, cbBmi) || !rec.has(offBits, cbBits) || cbBmi < kDibHeaderSize) return 1;
  // Measured against the header's own byte count, not the whole record, so a palette cannot run on
  // into other data.
  const uint32_t header = MfDibHeaderPart(rec.p + offBmi, cbBmi);
  if (header == 0) return 1;
  const int32_t w = MfClamp32(int64_t{x2} - x1), h = MfClamp32(int64_t{y2} - y1);
  // The decoder expects the bits directly behind the header part. With the header at 80 and 40
  // bytes long, bits at 120 are decoded in place, while bits at 124 need the joined copy. The
  // 64-bit sum cannot wrap to a false match.
  if (offBits == uint64_t{offBmi} + header) {
    MfDrawDib(play, rec.p + offBmi, header + cbBits, x1, y1, w, h, rop, sx, sy, false, type == 114);
  } else {
    // Header and bits apart: one block made of the two.
    std::vector<uint8_t> block(uint64_t{header} + cbBits);
    // Only the measured header part is copied, not all of cbBmi, so that the bits land exactly
    // where the decoder looks for them.
    std::memcpy(block.data(), rec.p + offBmi, header);
    if (cbBits != 0) std::memcpy(block.data() + header, rec.p + offBits, cbBits);
    MfDrawDib(play, block.data(), static_cast<uint32_t>(block.size()), x1, y1, w, h, rop, sx, sy,
              false, type == 114);
  }
  return 1;
}
