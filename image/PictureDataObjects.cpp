/*
 * Turns pictures stored in DOC records, HWP storages and plain files into raw bytes, size
 * information or decoded images, and draws them through a document's PictureCache. The source
 * classes locate their bytes and feed them to the image decoders. CachedPicture sits on top: it
 * has such a source load at a bounded size and stores the result as an entry, or it decodes the
 * bytes of an existing entry. Its load notes the decoded size for later reuse checks. Decodes of
 * cached bytes are shared between holders through a list in the cache, charged to its byte budget.
 */
#include "image/PictureDataObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "common/context/KrEngineContext.h"
#include "common/context/KrFile.h"
#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "image/DibFill.h"
#include "image/ImageDecoder.h"
#include "image/ImageKind.h"
#include "image/KrBudgetOff_p.h"
#include "image/KrDib.h"
#include "image/KrDibLoad.h"
#include "image/KrPictureTarget.h"
#include "image/PictureCache.h"
#include "storage/KrGz.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"

namespace {

// Lower-case hex of the bytes, then the text.
KrString HexKey(const uint8_t* bytes, size_t n, const char* text) {
  static const char kHex[] = "0123456789abcdef";
  char buffer[96];
  size_t at = 0;
  // Stops after 47 bytes, which leaves room for the terminator. Bytes 1F 8B with the text "a" give
  // "1f8b:a".
  for (size_t i = 0; i < n && at + 2 < sizeof buffer; ++i) {
    buffer[at++] = kHex[bytes[i] >> 4];
    buffer[at++] = kHex[bytes[i] & 15];
  }
  buffer[at] = '\0';
  std::string key(buffer);
  key += ':';
  if (text) key += text;
  return KrString(key.c_str());
}

// All of a stream's bytes from `offset` in a new engine-heap block.
uint8_t* ReadStream(KrStream* stream, uint32_t offset, uint32_t length) {
  // A short read counts as failure, so a returned block holds exactly length bytes. The stream
  // position is moved and not put back; callers that share the stream restore it themselves.
  if (!stream || length == 0 || length > INT32_MAX || !stream->seek(offset)) return nullptr;
  auto* block = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(length)));
  if (block && stream->read(block, length) != length) {
    KrFree(block);
    block = nullptr;
  }
  return block;
}

int32_t RequestWidth(const KrPictureTarget* r) { return r ? r->rectWidth() : 0; }
int32_t RequestHeight(const KrPictureTarget* r) { return r ? r->rectHeight() : 0; }

bool EndsWithOle(const char* name) {
  const size_t n = name ? std::strlen(name) : 0;
  if (n < 3) return false;
  const char* e = name + n - 3;
  // Setting bit 0x20 folds ASCII capitals to lower case, so "OLE" and "ole" both match. No dot is
  // required before the three letters.
  return (e[0] | 0x20) == 'o' && (e[1] | 0x20) == 'l' && (e[2] | 0x20) == 'e';
}

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
int64_t RoundHalfUp(double v) { return static_cast<int64_t>(std::floor(v + 0.5)); }

// The request asks for no metafiles and the picture is one it refuses.
bool RefusedMetafile(const KrPictureTarget* request, int32_t kind) {
  return request != nullptr && request->mode == KrPictureTarget::kNoMetafiles &&
         (kind == kImageWmf || kind == kImageEmf);
}

// The load of the reader's stream and file pictures: a kept copy is given
// first; a new decode is kept only when asked and not larger than the limit
// for kept copies.
int32_t LoadKeepingCopy(ObjDataBase* picture, KrPictureTarget* request, KrDib* out,
                        int32_t keepCopy) {
  // The load shared by DocBlipData and FilePictureData. With a kept copy present, nothing is
  // decoded and the request is not looked at.
  if (!out) return 0;
  if (picture->m_pOwned)
    return keepCopy ? out->copy(picture->m_pOwned, 0, 1) : picture->copyDibTo(out);
  const int32_t result = picture->decodeNoted(request, out);
  if (!result || !keepCopy) return result;
  // Data kept undecoded has no pixel block and nothing to store.
  if (!out->dib()) return result;
  if (out->imageSize() > KrGetDecodedCopyLimit()) return 0;
  picture->setDib(out);
  return result;
}

}  // namespace

// ---- DOC BLIP records -------------------------------------------------------------
//
// Record header (8 bytes): u16 version (low 4 bits) and instance, u16 type
// 0xF018-0xF117, u32 length. Bitmap BLIPs (JPEG 0x46A, PNG 0x6E0, DIB 0x7A8)
// carry one 16-byte UID (two when the instance's low bit is set) and a tag
// byte; metafile BLIPs (WMF 0x216, EMF 0x3D4, PICT 0x542) the UID(s) and a
// 34-byte metafile header. The picture is the rest of the record.

DocBlipData::DocBlipData(KrStream* stream, int32_t offset) : m_pStream(stream), m_nOffset(offset) {}

// Finds where the picture bytes of the record start and how many there are. The other methods go
// through it before they read the picture. Each output may be null, and the stream position is
// restored before returning.
bool DocBlipData::body(uint32_t* offset, uint32_t* length, int32_t* kind) const {
  KrStream* src = stream();
  if (!src || m_nOffset < 0) return false;
  const uint32_t size = src->size();
  // The offset is checked first, so the subtraction cannot wrap below zero. At least the 8 header
  // bytes must follow it.
  if (static_cast<uint32_t>(m_nOffset) > size || size - static_cast<uint32_t>(m_nOffset) < 8) {
    return false;
  }
  const uint32_t saved = src->tell();
  uint8_t h[8];
  const bool read = src->seek(static_cast<uint32_t>(m_nOffset)) && src->read(h, 8) == 8;
  src->seek(saved);
  if (!read) return false;
  const uint16_t verInst = static_cast<uint16_t>(h[0] | h[1] << 8);
  const uint16_t type = static_cast<uint16_t>(h[2] | h[3] << 8);
  // The top byte is widened before the shift, because shifting an int left by 24 could run into
  // its sign bit.
  const uint32_t recordLength = h[4] | h[5] << 8 | h[6] << 16 | static_cast<uint32_t>(h[7]) << 24;
  if (type < 0xF018 || type > 0xF117) return false;
  const uint32_t available = size - static_cast<uint32_t>(m_nOffset) - 8;
  if (recordLength > available) return false;
  // Shifts the version bits off. A first word of 0x46A0 gives instance 0x46A, one 16-byte UID and
  // a skip of 17, so the picture starts 25 bytes after the record offset. 0x46B0 sets the low bit,
  // which means two UIDs and a skip of 33.
  const uint16_t instance = static_cast<uint16_t>(verInst >> 4);
  const uint32_t uids = (instance & 1) ? 32 : 16;
  uint32_t skip = 0;
  int32_t found = 0;
  // The low bit only tells the number of UIDs, so it is masked off before the kind is looked up.
  switch (instance & ~1) {
    case 0x46A:
      found = kImageJpeg, skip = uids + 1;
      break;
    case 0x6E0:
      found = kImagePng, skip = uids + 1;
      break;
    case 0x7A8:
      found = kImageDib, skip = uids + 1;
      break;
    case 0x216:
      found = kImageWmf, skip = uids + 34;
      break;
    case 0x3D4:
      found = kImageEmf, skip = uids + 34;
      break;
    case 0x542:
      found = 1346, skip = uids + 34;
      break;
    default:
      skip = uids;
      break;  // the picture bytes follow the ids
  }
  // At least one picture byte must remain, which also keeps the length below from wrapping.
  if (recordLength <= skip) return false;
  if (offset) *offset = static_cast<uint32_t>(m_nOffset) + 8 + skip;
  if (length) *length = recordLength - skip;
  if (kind) *kind = found;
  return true;
}

// Joins the 16 bytes after the record header with the record's offset, so two records with the
// same UID at different places still get different keys. A failed read leaves the hex part empty.
KrString DocBlipData::key() const {
  KrStream* src = stream();
  uint8_t id[24] = {};
  size_t n = 0;
  if (src && m_nOffset >= 0) {
    const uint32_t saved = src->tell();
    if (src->seek(static_cast<uint32_t>(m_nOffset) + 8)) n = src->read(id, 16);
    src->seek(saved);
  }
  char offset[16];
  std::snprintf(offset, sizeof offset, "%d", m_nOffset);
  return HexKey(id, n, offset);
}

int32_t DocBlipData::info(KrImageInfo* info) {
  KrStream* src = stream();
  uint32_t offset = 0, length = 0;
  if (!info || !body(&offset, &length, nullptr) || length > INT32_MAX) return 0;
  const uint32_t saved = src->tell();
  src->seek(offset);
  const int32_t ok = KrImageInfoFromStream(src, 0, static_cast<int32_t>(length), info);
  src->seek(saved);
  return ok;
}

// The caller owns the returned block and frees it with KrFree. The size stays 0 unless the whole
// picture was read.
uint8_t* DocBlipData::rawData(int32_t* size) {
  KrStream* src = stream();
  if (size) *size = 0;
  uint32_t offset = 0, length = 0;
  if (!body(&offset, &length, nullptr)) return nullptr;
  KrBudgetOff off;
  // src cannot be null at this point, because body fails without a stream.
  const uint32_t saved = src->tell();
  uint8_t* bytes = ReadStream(src, offset, length);
  src->seek(saved);
  if (bytes && size) *size = static_cast<int32_t>(length);
  return bytes;
}

int32_t DocBlipData::load(KrPictureTarget* request, KrDib* out, int32_t keepCopy) {
  return LoadKeepingCopy(this, request, out, keepCopy);
}

int32_t DocBlipData::decode(KrDib* image, KrPictureTarget* request, const ObjDataAttr* attributes) {
  KrStream* src = stream();
  uint32_t offset = 0, length = 0;
  int32_t kind = 0;
  if (!image || !body(&offset, &length, &kind) || length > INT32_MAX) return 0;
  // Refused before any decoding, with the request left untouched.
  if (RefusedMetafile(request, kind)) return 0;
  const uint32_t saved = src->tell();
  // Metafiles render into the image here; the request only gives the size.
  int32_t ok = 0;
  try {
    ok = image->decodeStream(src, static_cast<int32_t>(length), static_cast<int32_t>(offset),
                             RequestWidth(request), RequestHeight(request), 100, attributes,
                             nullptr);
  } catch (...) {
    // The stream is shared with its reader, so its position is put back even when the decoder
    // throws.
    src->seek(saved);
    throw;
  }
  src->seek(saved);
  // The request receives the picture's own size and kind, even when the decode failed. The size
  // comes from a second look at the header, since the decoded image may have been made to fit the
  // request.
  if (request) {
    request->kind = kind;
    KrImageInfo natural;
    src->seek(offset);
    if (KrImageInfoFromStream(src, 0, static_cast<int32_t>(length), &natural)) {
      request->width = natural.width;
      request->height = natural.height;
    }
    src->seek(saved);
  }
  return ok && image->dib() ? 1 : 0;
}

// ---- HWP BinData ------------------------------------------------------------------

HwpBinData::HwpBinData(KrStorage* storage, const char* name, bool compressed)
    : m_pStorage(storage), m_strStream(name), m_bCompressed(compressed) {}

// Built from the stored stream size and its first four bytes, then the stream name, without
// inflating anything. On a little-endian machine a size of 258 starts the key with "02010000".
KrString HwpBinData::key() const {
  uint8_t id[8] = {};
  size_t n = 0;
  const char* name = m_strStream.latin1();
  if (m_pStorage && name && m_pStorage->openSubStorage("BinData")) {
    if (KrStream* s = m_pStorage->findSubStream(name)) {
      const uint32_t size = s->size();
      std::memcpy(id, &size, 4);
      n = 4;
      if (s->seek(0)) n += s->read(id + 4, 4);
    }
    // A successful openSubStorage must be paired with this call, whether or not the stream was
    // found, or the storage would stay inside BinData.
    m_pStorage->closeSubStorage();
  }
  return HexKey(id, n, name);
}

// Reads the stream, inflates it when compressed, and for names ending in "ole" digs the picture
// out of the embedded compound file. The caller frees the result with KrFree.
uint8_t* HwpBinData::rawData(int32_t* size) {
  if (size) *size = 0;
  const char* name = m_strStream.latin1();
  if (!m_pStorage || !name || !m_pStorage->openSubStorage("BinData")) return nullptr;
  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  if (KrStream* s = m_pStorage->findSubStream(name)) {
    const uint32_t stored = s->size();
    // The limit leaves room for the 10 header bytes within a signed 32-bit length.
    if (m_bCompressed && stored > 0 && stored <= INT32_MAX - 10) {
      // Raw deflate data: behind a gzip header it inflates as a gzip member.
      auto* wrapped = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(stored + 10)));
      if (wrapped) {
        // The gzip magic, method 8 for deflate and no flags, so no optional fields come between
        // the header and the data.
        static const uint8_t kHeader[10] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0x0B};
        std::memcpy(wrapped, kHeader, 10);
        if (s->seek(0) && s->read(wrapped + 10, stored) == stored) {
          length = GunzipMemory(wrapped, stored + 10, &bytes);
        }
        KrFree(wrapped);
      }
    } else {
      bytes = ReadStream(s, 0, stored);
      length = bytes ? stored : 0;
    }
  }
  m_pStorage->closeSubStorage();
  if (!bytes || length == 0) {
    KrFree(bytes);
    return nullptr;
  }
  // More than 4 bytes are needed, as the compound file starts after the prefix and must not be
  // empty.
  if (EndsWithOle(name) && length > 4) {
    // An OLE compound file after a 4-byte prefix: its presentation, native
    // or contents stream holds the picture.
    uint8_t* inner = nullptr;
    uint32_t innerLength = 0;
    KrStorage* ole = new KrStorage();
    if (ole) {
      ole->attach(bytes + 4, length - 4);
      struct Choice {
        const char* name;
        uint32_t skip;
      } const choices[] = {
          {"\002OlePres000", 40}, {"\001Ole10Native", 4}, {"CONTENTS", 0}, {"Contents", 0}};
      if (ole->error() == 0) {
        for (const Choice& c : choices) {
          KrStream* s = ole->openStream(c.name);
          // The first stream in this order that has bytes beyond its prefix is taken. A failed
          // read of it ends the search too; the later names are not tried.
          if (!s || s->size() <= c.skip) continue;
          innerLength = s->size() - c.skip;
          inner = ReadStream(s, c.skip, innerLength);
          break;
        }
      }
      // Deleted before bytes is freed, because the storage was attached to that block.
      delete ole;
    }
    KrFree(bytes);
    bytes = inner;
    length = inner ? innerLength : 0;
    // Without a usable inner stream the method gives nothing rather than the container's own
    // bytes.
    if (!bytes) return nullptr;
  }
  if (size) *size = static_cast<int32_t>(length);
  return bytes;
}

// Reads and, if needed, inflates the whole stream to look at the header, so a call costs as much
// as rawData.
int32_t HwpBinData::info(KrImageInfo* info) {
  int32_t size = 0;
  uint8_t* bytes = rawData(&size);
  const int32_t ok = bytes ? KrImageInfoFromMemory(bytes, size, info) : 0;
  KrFree(bytes);
  return ok;
}

int32_t HwpBinData::decode(KrDib* image, KrPictureTarget* request, const ObjDataAttr* attributes) {
  if (!image) return 0;
  int32_t size = 0;
  uint8_t* bytes = rawData(&size);
  if (!bytes) return 0;
  KrImageInfo natural;
  const bool probed = KrImageInfoFromMemory(bytes, size, &natural) != 0;
  ObjDataAttr attr;
  // A private copy, because the crop is rewritten below and the caller's attributes must stay as
  // they are.
  if (attributes) attr = *attributes;
  double l = 0, t = 0, r = 0, b = 0;
  // The conversion divides by the picture's sides, so it needs a successful probe and a size above
  // zero.
  if (probed && m_bCropInTwips && attr.getCrop(&l, &t, &r, &b) && natural.width > 0 &&
      natural.height > 0) {
    // Twips to fractions of the picture (at 96 dpi); a WMF whose size came
    // from no header divides by 3000 instead. Fractions outside -1..1 drop.
    const bool bareWmf = natural.kind == kImageWmf && natural.sizeFromPicture == 0;
    auto fraction = [&](double twips, int32_t side) {
      // For a bare WMF, 1500 twips give 0.5, whatever its sides are.
      const double f = bareWmf ? twips / 3000.0
                               : KrLogToPixel(static_cast<int32_t>(twips), 96, 10000) /
                                     static_cast<double>(side);
      return f < -1 || f > 1 ? 0.0 : f;
    };
    const double fl = fraction(l, natural.width), ft = fraction(t, natural.height);
    const double fr = fraction(r, natural.width), fb = fraction(b, natural.height);
    // Unless the WMF is bare, right and bottom are edges measured from the left and top, so they
    // are turned round: a right edge at 0.75 becomes 0.25. A bare WMF passes its fractions on
    // unchanged.
    attr.setCrop(fl, ft, bareWmf ? fr : 1 - fr, bareWmf ? fb : 1 - fb);
  }
  int32_t ok = 0;
  try {
    ok = image->decodeMemory(bytes, size, RequestWidth(request), RequestHeight(request), 100, &attr,
                             nullptr);
  } catch (...) {
    // The decoder may throw, and nothing else would free the bytes then.
    KrFree(bytes);
    throw;
  }
  KrFree(bytes);
  if (request && probed) {
    request->width = natural.width;
    request->height = natural.height;
    request->kind = natural.kind;
  }
  return ok && image->dib() ? 1 : 0;
}

// ---- Picture files ----------------------------------------------------------------

FilePictureData::FilePictureData(const char* path, bool decodeNow)
    : m_strPath(path), m_bDecodeNow(decodeNow) {}

// Uses the first four bytes and the path, so a PNG at "a.png" gives "89504e47:a.png". A file that
// cannot be opened gives ":" and the path. Replacing a file by another with the same first four
// bytes does not change the key.
KrString FilePictureData::key() const {
  const char* path = m_strPath.latin1();
  uint8_t id[4] = {};
  size_t n = 0;
  if (KrFile* f = path ? KrFileOpen(path, "rb", 0, 0, 0) : nullptr) {
    // A negative result from the read is turned into 0, since it would become a huge count as
    // size_t.
    n = static_cast<size_t>(std::max(KrFileRead(f, id, 4), 0));
    KrFileClose(f);
  }
  return HexKey(id, n, path);
}

int32_t FilePictureData::info(KrImageInfo* info) {
  return KrImageInfoFromFile(m_strPath.latin1(), info);
}

// Drops the held data and sets the colour back in both places it is stored. m_shown must be set
// first, because m_attr is filled from it.
void FilePictureData::reset() {
  KrFree(m_pData);
  m_pData = nullptr;
  m_shown.colour = 0xFFFFFFFFu;
  m_attr.setColor(m_shown.colour);
}

// Gives either the file's bytes or, with m_bPixelData, the bits of a bounded decode made with
// plain attributes. Callers must know which form they asked for, as the return value does not
// tell.
uint8_t* FilePictureData::rawData(int32_t* size) {
  if (!m_bPixelData) return readFile(size);
  if (size) *size = 0;
  if (m_strPath.isEmpty()) return nullptr;
  KrBudgetOff off;
  KrImageInfo natural;
  if (!KrImageInfoFromFile(m_strPath.latin1(), &natural)) return nullptr;
  KrDib decoded;
  const ObjDataAttr plain;
  if (!decodeBounded(&decoded, &plain, natural)) return nullptr;
  // The bits are taken out of the local image, which is destroyed on return.
  return decoded.detachBits(size);
}

// Both sides shrink by one factor, the smaller of the two needed. A picture four times kDataSide
// wide and kDataSide high ends up kDataSide wide and a quarter of that high.
int32_t FilePictureData::decodeBounded(KrDib* image, const ObjDataAttr* attributes,
                                       const KrImageInfo& natural) const {
  if (natural.width <= 0 || natural.height <= 0) return 0;
  // Never larger than kDataSide on either side; smaller pictures keep their
  // size.
  KrSize32 fitted{natural.width, natural.height};
  if (natural.width > kDataSide || natural.height > kDataSide) {
    const double k = std::min(static_cast<double>(kDataSide) / natural.width,
                              static_cast<double>(kDataSide) / natural.height);
    // A very long, thin picture could round down to no pixels on its short side, so each side is
    // kept at 1 or more.
    fitted.width = std::max<int32_t>(1, static_cast<int32_t>(natural.width * k));
    fitted.height = std::max<int32_t>(1, static_cast<int32_t>(natural.height * k));
  }
  KrPictureTarget render;
  render.mode = KrPictureTarget::kRenderMetafiles;
  if (!image->loadFile(m_strPath.latin1(), 0, fitted.width, fitted.height, 100, attributes,
                       &render) ||
      !image->dib()) {
    // Cleared on failure, so the caller does not get a half-made or oversized picture.
    image->clear();
    return 0;
  }
  // The decoders stop at the nearest reduction at or above the size asked.
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  if ((w > fitted.width || h > fitted.height) && !image->scaleTo(fitted.width, fitted.height)) {
    image->clear();
    return 0;
  }
  return 1;
}

// Takes the length by seeking to the end and back. An empty file, a failed allocation or a short
// read gives null with a size of 0. The caller frees the block with KrFree.
uint8_t* FilePictureData::readFile(int32_t* size) const {
  if (size) *size = 0;
  const char* path = m_strPath.latin1();
  KrFile* f = path ? KrFileOpen(path, "rb", 0, 0, 0) : nullptr;
  if (!f) return nullptr;
  KrFileSeek(f, 0, 2);
  const int32_t length = KrFileTell(f);
  KrFileSeek(f, 0, 0);
  uint8_t* bytes = length > 0 ? static_cast<uint8_t*>(KrMalloc(length)) : nullptr;
  if (bytes && KrFileRead(f, bytes, length) != length) {
    KrFree(bytes);
    bytes = nullptr;
  }
  KrFileClose(f);
  if (bytes && size) *size = length;
  return bytes;
}

int32_t FilePictureData::load(KrPictureTarget* request, KrDib* out, int32_t keepCopy) {
  return LoadKeepingCopy(this, request, out, keepCopy);
}

// Chooses between three ways: a bounded decode for pixel data, the whole file when it is not much
// larger than the screen, and a reduced decode when it is. Without m_bDecodeNow the last two leave
// encoded bytes in the image instead of pixels, so success does not mean that dib() is set.
int32_t FilePictureData::decode(KrDib* image, KrPictureTarget* request,
                                const ObjDataAttr* attributes) {
  KrImageInfo natural;
  if (!image || !KrImageInfoFromFile(m_strPath.latin1(), &natural)) return 0;
  if (RefusedMetafile(request, natural.kind)) return 0;
  // Filled in before decoding, so the caller gets the file's own size and kind even if the decode
  // fails.
  if (request) {
    request->width = natural.width;
    request->height = natural.height;
    request->kind = natural.kind;
  }
  if (m_bPixelData) {
    // A reader's picture: decoded from its file at most kDataSide x
    // kDataSide, keyed by its colour only.
    ObjDataAttr coloured;
    coloured.setColor(m_shown.colour);
    return decodeBounded(image, &coloured, natural);
  }
  KrEngineContext* ctx = KrGetContext();
  const int32_t sw = ctx ? ctx->m_nCurScreenWidth : 0, sh = ctx ? ctx->m_nCurScreenHeight : 0;
  // Without a context or a screen size the fitted size stays the natural one, and a picture with
  // positive sides then takes the whole-file way.
  KrSize32 fitted{natural.width, natural.height};
  // The longer screen side is passed as the width, so a 1080 x 1920 screen gives the same box as a
  // 1920 x 1080 one.
  if (sw > 0 && sh > 0)
    FitSizeKeepAspect(&fitted, natural.width, natural.height, std::max(sw, sh), std::min(sw, sh));
  // Reducing pays only from twice the fitted size on. With a fitted width of 1920, a picture 3000
  // wide is read whole, given that its height passes too, while one 8000 wide is reduced.
  if (natural.width < 2 * fitted.width && natural.height < 2 * fitted.height) {
    int32_t size = 0;
    uint8_t* bytes = readFile(&size);
    if (!bytes) return 0;
    if (!m_bDecodeNow) {
      image->clear();
      // The image takes over the bytes, so they are not freed here, unlike after the decode below.
      return image->setSourceData(bytes, static_cast<uint32_t>(size), 0xFFFFFFFF, 0, 0);
    }
    int32_t ok = 0;
    try {
      ok = image->decodeMemory(bytes, size, 0, 0, 100, attributes, nullptr);
    } catch (...) {
      KrFree(bytes);
      throw;
    }
    KrFree(bytes);
    if (!ok) image->clear();
    return ok && image->dib() ? 1 : 0;
  }
  KrPictureTarget render;
  render.mode = KrPictureTarget::kRenderMetafiles;
  if (!image->decodeFile(m_strPath.latin1(), 0, fitted.width, fitted.height, 100, attributes,
                         &render)) {
    return 0;
  }
  if (m_bDecodeNow) return 1;
  // Kept as encoded data of the fitted picture: PNG for pictures with
  // transparency or drawn ones, JPEG for the others.
  const bool png = natural.kind == kImagePng || KrIsMetafileKind(natural.kind);
  int32_t size = 0;
  // Must come before the clear, which drops the pixels it reads. The encoded block then becomes
  // the image's source data.
  uint8_t* encoded = image->encode(png ? kImagePng : kImageJpeg, &size, 0);
  if (!encoded) return 0;
  image->clear();
  return image->setSourceData(encoded, static_cast<uint32_t>(size), 0xFFFFFFFF, 0, 0);
}

// ---- Cached pictures --------------------------------------------------------------

bool CachedPictureScreenRule(int32_t kind, int32_t screenWidth, int32_t screenHeight, int32_t w,
                             int32_t h) {
  // Tells whether a metafile is drawn so much larger than the screen that it is treated apart. A
  // 1920 x 1080 screen has 2,073,600 pixels; at 2000 x 1125 the excess is 176,400 against a limit
  // of 176,464, so the answer is no, while 3840 x 2160 is far past it.
  if (!KrIsMetafileKind(kind)) return false;
  const double n = static_cast<double>(w) * h, s = static_cast<double>(screenWidth) * screenHeight;
  // Also rules out an empty picture before the division, and any that fits within the screen's
  // area.
  if (n <= 0 || static_cast<float>(s / n) >= 1.0f) return false;
  const double k = std::sqrt(s / n);
  const int64_t c = RoundHalfUp(h * k) * RoundHalfUp(w * k);
  return n - s > 64.0 + std::llabs(2250000 - c);
}

CachedPicture::CachedPicture(PictureCache* cache, ObjDataBase* source, uint32_t sourceEntry)
    : m_pCache(cache), m_pSource(source), m_nSourceId(sourceEntry) {}

// A kept decode, listed in its cache for every holder of the same bytes.
struct PictureKeptDecode {
  uint8_t* source;  // owned (engine heap): a copy of the picture's bytes
  uint32_t size;
  // The size asked for by the request, not the size the decoder arrived at; reuseKept compares it
  // with the new request.
  int32_t width, height;
  int32_t kind;
  ObjDataAttr attributes;
  KrDib* image;  // owned
  int64_t bytes;  // reserved with the cache: image and source
  // Counts the CachedPicture objects pointing here, beginning with the one that made it. The last
  // to leave frees the record.
  int32_t holders = 1;
  // Null for the first in the list, which is how dropKept knows that the list head itself has to
  // move.
  PictureKeptDecode* prev = nullptr;
  PictureKeptDecode* next = nullptr;
  // The decode resampled to the size it was last drawn at (within the
  // budget: scaledBytes reserved).
  KrDibScaleMemo scaled;
  int64_t scaledBytes = 0;
};

namespace {

bool SameBlock(const KrBitmapInfoHeader* a, const KrBitmapInfoHeader* b) {
  if (a == nullptr || b == nullptr) return a == b;
  // The sizes are compared before the bytes, so memcmp does not run past the end of the smaller
  // block.
  const int32_t n = KrDibBlockSize(a);
  return n == KrDibBlockSize(b) && std::memcmp(a, b, static_cast<size_t>(n)) == 0;
}

// The same pixels and mask (a copy of the kept decode).
bool SamePixels(const KrDib* a, const KrDib* b) {
  return a != nullptr && b != nullptr && a->dib() != nullptr && SameBlock(a->dib(), b->dib()) &&
         SameBlock(a->maskDib(), b->maskDib());
}

// Every field a decode reads (ObjDataAttr::equals leaves the shadow out).
bool SameAttributes(const ObjDataAttr& a, const ObjDataAttr& b) {
  // A field left out of this list would let a decode made with other effects be shown. A new
  // attribute that changes the pixels has to be added here.
  return a.m_nColor == b.m_nColor && a.m_nColor2 == b.m_nColor2 && a.m_nDarkTint == b.m_nDarkTint &&
         a.m_nLightTint == b.m_nLightTint && a.m_dCropLeft == b.m_dCropLeft &&
         a.m_dCropTop == b.m_dCropTop && a.m_dCropRight == b.m_dCropRight &&
         a.m_dCropBottom == b.m_dCropBottom && a.m_nBrightness == b.m_nBrightness &&
         a.m_nContrast == b.m_nContrast && a.m_nBlurRadius == b.m_nBlurRadius &&
         a.m_nValueA6 == b.m_nValueA6 && a.m_nTransparency == b.m_nTransparency &&
         a.m_nThreshold == b.m_nThreshold && a.m_nShadowColor == b.m_nShadowColor &&
         a.m_nShadowTransparency == b.m_nShadowTransparency && a.m_nShadowBlur == b.m_nShadowBlur &&
         a.m_nShadowAngle == b.m_nShadowAngle && a.m_nShadowDistance == b.m_nShadowDistance &&
         a.m_nFlagsA == b.m_nFlagsA && a.m_nFlagsB == b.m_nFlagsB && a.m_nFlagsC == b.m_nFlagsC &&
         a.m_nFlagsD == b.m_nFlagsD;
}

// The bitmap kind of a picture's data, or 0 (metafiles and unknown data
// decode through the painter or not at all).
int32_t BitmapKind(const uint8_t* data, uint32_t size) {
  if (data == nullptr || size == 0 || size > INT32_MAX) return 0;
  const int32_t kind =
      ImageDetectKindFromHeader(data, static_cast<int32_t>(size), static_cast<int32_t>(size));
  return kind == kImageJpeg || kind == kImagePng || kind == kImageGif ? kind : 0;
}

}  // namespace

// Leaves the shared decode. Only the last holder unlinks it, returns its reserved bytes and frees
// it. Calling it again does nothing, because m_pKept is cleared at once.
void CachedPicture::dropKept() {
  PictureKeptDecode* k = m_pKept;
  m_pKept = nullptr;
  if (k == nullptr || --k->holders > 0) return;
  if (m_pCache != nullptr) {
    // Both reservations go back together: the decode with its source copy, and the resampled
    // version.
    m_pCache->returnKept(k->bytes + k->scaledBytes);
    if (k->prev != nullptr) {
      k->prev->next = k->next;
    } else {
      m_pCache->keptList() = k->next;
    }
    if (k->next != nullptr) k->next->prev = k->prev;
  }
  KrFree(k->source);
  delete k->image;
  delete k;
}

// Looks for a finished decode of the same bytes, request size and attributes, first in this
// object's own and then in the cache's list. On success image holds a copy and m_pKept points to
// the decode used.
bool CachedPicture::reuseKept(const KrDib* cached, const KrPictureTarget* request,
                              const ObjDataAttr* attributes, KrDib* image) {
  if (request == nullptr || m_pCache == nullptr) return false;
  uint32_t size = 0;
  const uint8_t* data = const_cast<KrDib*>(cached)->sourceData(&size, 0);
  if (data == nullptr || size == 0) return false;
  const ObjDataAttr none;
  const ObjDataAttr& asked = attributes != nullptr ? *attributes : none;
  // The cheap tests come first, and the bytes are compared only when everything else agrees.
  // Comparing contents instead of pointers is what lets separate entries of one picture share a
  // decode.
  auto serves = [&](const PictureKeptDecode* k) {
    return k->size == size && k->width == RequestWidth(request) &&
           k->height == RequestHeight(request) && SameAttributes(asked, k->attributes) &&
           std::memcmp(k->source, data, size) == 0;
  };
  PictureKeptDecode* k = m_pKept;
  if (k == nullptr || !serves(k)) {
    // Another entry's picture of these bytes may have been decoded so.
    k = m_pCache->keptList();
    while (k != nullptr && !serves(k)) k = k->next;
    if (k == nullptr) return false;
    if (k != m_pKept) {
      // The new decode is joined before the old one is left. dropKept clears m_pKept, so the
      // assignment has to come last.
      ++k->holders;
      dropKept();
      m_pKept = k;
    }
  }
  image->clear();
  return image->copy(k->image, 1, 1) != 0;
}

// Stores a copy of a fresh decode for later draws. Every failure just leaves nothing kept; the
// caller's image is not changed, and the next draw decodes again.
void CachedPicture::keepDecode(const KrDib* cached, const KrPictureTarget* request,
                               const ObjDataAttr* attributes, const KrDib* image) {
  // Done first, so the budget of the old decode is free again before the new one is charged.
  dropKept();
  if (m_pCache == nullptr || request == nullptr || image == nullptr || image->dib() == nullptr ||
      cached->sourceProvider() != nullptr) {
    return;
  }
  uint32_t size = 0;
  const uint8_t* data = const_cast<KrDib*>(cached)->sourceData(&size, 0);
  const int32_t kind = BitmapKind(data, size);
  if (kind == 0) return;
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  // Bits per pixel are rounded up to whole bytes, plus one byte for a mask. A 100 x 50 picture at
  // 24 bits with a mask counts 100 * 50 * 4 = 20,000 bytes, plus the source size.
  const int64_t bytes =
      int64_t(w) * h * ((image->bitCount() + 7) / 8 + (image->maskBits() ? 1 : 0)) + size;
  if (!m_pCache->reserveKept(bytes)) return;
  auto* k = new (std::nothrow) PictureKeptDecode{static_cast<uint8_t*>(KrMalloc(int32_t(size))),
                                                 size,
                                                 RequestWidth(request),
                                                 RequestHeight(request),
                                                 kind,
                                                 attributes != nullptr ? *attributes : ObjDataAttr(),
                                                 KrDibNew(),
                                                 bytes};
  // The record may exist while one of its parts is missing, so all are tested together, and the
  // reservation is undone along with whatever was allocated.
  if (k == nullptr || k->source == nullptr || k->image == nullptr ||
      !k->image->copy(const_cast<KrDib*>(image), 1, 1)) {
    m_pCache->returnKept(bytes);
    if (k != nullptr) {
      KrFree(k->source);
      delete k->image;
      delete k;
    }
    return;
  }
  std::memcpy(k->source, data, size);
  // Linked in at the front only once it is complete, since other holders may use whatever the list
  // contains.
  k->next = m_pCache->keptList();
  if (k->next != nullptr) k->next->prev = k;
  m_pCache->keptList() = k;
  m_pKept = k;
}

// release needs m_pImage, which it clears, so the image is deleted after it. m_pSource is not
// deleted here.
CachedPicture::~CachedPicture() {
  dropKept();
  release();
  delete m_pImage;
  m_pImage = nullptr;
}

const ObjDataBase* CachedPicture::source() const {
  return m_pSource ? m_pSource : ObjDataBase::source();
}

// Without a source this answers the flag that load last recorded.
uint8_t CachedPicture::isTransparent() const {
  return m_pSource ? m_pSource->isTransparent() : m_bFlag;
}

// The copy shares the cache, the source and the attributes, but is not given this object's cache
// entry or kept decode. It gets its own when it loads.
CachedPicture* CachedPicture::clone() const {
  CachedPicture* copy = new CachedPicture(m_pCache, m_pSource, m_nSourceId);
  copy->m_attr = m_attr;
  return copy;
}

// Crop, brightness, contrast and colour are changed only when the format sets them, so earlier
// values in attr survive otherwise. The two tints are overwritten each time.
void CachedPicture::applyFormat(const PictureFormatValues& format, uint8_t opacity,
                                ObjDataAttr* attr) {
  if (attr == nullptr) return;
  if (format.cropSet) {
    attr->setCrop(format.cropLeft, format.cropTop, format.cropRight, format.cropBottom);
  }
  if (format.greyscale) attr->m_nFlagsA |= ObjDataAttr::kGreyscale;
  if (format.bilevel) {
    attr->m_nFlagsA |= ObjDataAttr::kBlackAndWhite;
    attr->m_nThreshold = format.threshold;
  }
  if (format.brightness != 0) attr->setBrightness(format.brightness);
  if (format.contrast != 0) attr->setContrast(format.contrast);
  if (format.transparentColor != ObjDataAttr::kNoColor) attr->setColor(format.transparentColor);
  attr->m_nDarkTint = format.darkTint;
  attr->m_nLightTint = format.lightTint;
  // Turns opacity into a percentage of transparency, rounded down: 127 gives 128 * 100 / 255 = 50.
  // Full opacity leaves the attribute as it was.
  if (opacity < 255) attr->setTransparency(static_cast<uint16_t>((255 - opacity) * 100 / 255));
}

// The opacity is ignored, and 255 is passed so that the transparency stays untouched.
// CachedPictureFlagged overrides this to pass it on.
void CachedPicture::fillFromFormat(const PictureFormatValues& format, uint8_t,
                                   ObjDataAttr* attr) const {
  applyFormat(format, 255, attr);
}

void CachedPictureFlagged::fillFromFormat(const PictureFormatValues& format, uint8_t opacity,
                                          ObjDataAttr* attr) const {
  applyFormat(format, opacity, attr);
}

// Overridden so that a copy keeps its class, and with it the way it treats opacity.
CachedPicture* CachedPictureFlagged::clone() const {
  CachedPicture* copy = new CachedPictureFlagged(m_pCache, m_pSource, m_nSourceId);
  copy->m_attr = m_attr;
  return copy;
}

CachedPicture* CachedPicturePlain::clone() const {
  CachedPicture* copy = new CachedPicturePlain(m_pCache, m_pSource, m_nSourceId);
  copy->m_attr = m_attr;
  return copy;
}

// Limits the number of pixels, not the sides, and keeps the proportions. An area four times the
// budget gives a factor of 0.5, which halves both sides. Transparent sources have a budget of
// their own.
void CachedPicture::decodeSize(int32_t width, int32_t height, int32_t* outWidth,
                               int32_t* outHeight) const {
  const int64_t budget = m_pSource && m_pSource->isTransparent() ? kFlaggedBudget : kPlainBudget;
  const int64_t area = int64_t{width} * height;
  if (area > budget) {
    const double k = std::sqrt(static_cast<double>(budget) / static_cast<double>(area));
    width = static_cast<int32_t>(std::lround(width * k));
    height = static_cast<int32_t>(std::lround(height * k));
  }
  if (outWidth) *outWidth = width;
  if (outHeight) *outHeight = height;
}

// Fills the request that load works from: the rectangle to decode for, its place on the screen and
// the caller's values. prepare and reuseCached both use decodeSize, so they agree on the size to
// look for.
void CachedPicture::prepare(int32_t screenWidth, int32_t screenHeight, const KrRect& rect,
                            int32_t callerValue, int32_t scalePercent, int32_t mode,
                            KrPictureTarget* request) {
  if (request == nullptr) return;
  // The rectangle may be given mirrored. Left 100 and right 40 become a width of 60 starting at
  // 40.
  const int32_t w = rect.right >= rect.left ? rect.right - rect.left : rect.left - rect.right;
  const int32_t h = rect.bottom >= rect.top ? rect.bottom - rect.top : rect.top - rect.bottom;
  const int32_t left = std::min(rect.left, rect.right), top = std::min(rect.top, rect.bottom);
  int32_t dw = w, dh = h;
  decodeSize(w, h, &dw, &dh);
  KrRect target(left, top, left + dw, top + dh);
  uint8_t placement = KrPictureTarget::kPlaceOffScreen;
  if (mode != 0) {
    // A call without a screen size keeps the one from before. The source gets it too, because the
    // screen rule is judged by the source's values when there is one.
    if (screenWidth > 0 && screenHeight > 0) {
      m_nWidth = screenWidth;
      m_nHeight = screenHeight;
      if (m_pSource != nullptr) {
        m_pSource->m_nWidth = screenWidth;
        m_pSource->m_nHeight = screenHeight;
      }
    }
    // Tested with the full drawn size, not the reduced one, so a large picture that reaches the
    // screen only with its far part still counts as visible.
    const bool onScreen = left < m_nWidth && top < m_nHeight && left + w > 0 && top + h > 0;
    const ObjDataBase* judge = m_pSource != nullptr ? m_pSource : this;
    if (CachedPictureScreenRule(judge->m_nDecodeKind, m_nWidth, m_nHeight, w, h)) {
      // An oversized metafile gets its full size back, undoing the limit set by decodeSize.
      target = KrRect(left, top, left + w, top + h);
      placement = onScreen ? KrPictureTarget::kPlaceOnScreenAsIs : KrPictureTarget::kPlaceOffScreen;
    } else {
      placement = onScreen ? KrPictureTarget::kPlaceOnScreen : KrPictureTarget::kPlaceOffScreen;
    }
  }
  if (scalePercent > 0 && scalePercent != 100) {
    // A smaller percentage asks for more pixels: a width of 800 becomes 1600 at 50 and 400 at 200.
    // The 64-bit arithmetic and the cap at INT32_MAX keep the edges from overflowing.
    const int64_t sw = int64_t{target.right - target.left} * 100 / scalePercent;
    const int64_t sh = int64_t{target.bottom - target.top} * 100 / scalePercent;
    target.right = static_cast<int32_t>(std::min<int64_t>(int64_t{target.left} + sw, INT32_MAX));
    target.bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{target.top} + sh, INT32_MAX));
  }
  request->left = target.left;
  request->top = target.top;
  request->right = target.right;
  request->bottom = target.bottom;
  request->placement = placement;
  request->word = callerValue;
  request->preparedMode4 = mode == 4 ? 1 : 0;
}

// Decides whether cached pixels of wc x hc can serve a wanted w x h, given the size and kind noted
// at the last decode. The tests run from cheap to special, and the first that applies gives the
// answer.
bool CachedPicture::needsRedecode(int32_t w, int32_t h, int32_t wc, int32_t hc) const {
  const ObjDataBase* judge = m_pSource ? m_pSource : this;
  const int32_t w0 = judge->m_nDecodeWidth, h0 = judge->m_nDecodeHeight;
  const int32_t kind = judge->m_nDecodeKind;
  if (w == 0 || h == 0 || w0 == 0 || h0 == 0) return true;
  // Being within 8 pixels on one side is enough to reuse: 407 wanted and 400 cached passes,
  // whatever the other side is.
  if (std::abs(w - wc) <= 8 || std::abs(h - hc) <= 8) return false;
  const int64_t area = int64_t{wc} * hc;
  if (KrIsMetafileKind(kind)) {
    if (area <= 0) return true;
    return !CachedPictureScreenRule(kind, judge->m_nWidth, judge->m_nHeight, w, h);
  }
  const double n = static_cast<double>(w) * h;
  double t = 64;
  // Above 2,250,000 pixels the wanted size is scaled down to about that area, and the rounding
  // error is added to the tolerance. Wanted 3000 x 1500 becomes 2121 x 1061, or 2,250,381 pixels,
  // so t is 445.
  if (2250000.0 / n < 1) {
    const double k = std::sqrt(2250000.0 / n);
    const int64_t c = RoundHalfUp(h * k) * RoundHalfUp(w * k);
    t = 64.0 + std::llabs(2250000 - c);
  }
  // Cached pixels already near that area serve any larger wish of nearly the same shape. A cached
  // 2121 x 1061 is 381 pixels off, within 445, and its ratio matches 3000 x 1500 within a tenth,
  // so it is reused.
  if (t >= std::llabs(2250000 - area) && n > 2250000 - t && hc != 0) {
    const float a = static_cast<float>(w) / static_cast<float>(h);
    const float b = static_cast<float>(wc) / static_cast<float>(hc);
    if (std::fabs(a - b) <= 0.1f * std::max(a, b)) return false;
  }
  // Otherwise the cache serves only if both sizes reach the noted one on each side. With 400 x 300
  // noted and cached, 800 x 600 is reused, but 200 x 150 is decoded again.
  return area <= 0 || w < w0 || h < h0 || wc < w0 || hc < h0;
}

// Shows an entry that another holder has already decoded from the same source with the same
// attributes. On success this object moves its use and hold to that entry.
bool CachedPicture::reuseCached(const KrPictureTarget* request, KrDib* out) {
  if (!m_pCache || !m_pSource || !request || !out) return false;
  int32_t dw = 0, dh = 0;
  decodeSize(request->rectWidth(), request->rectHeight(), &dw, &dh);
  const uint32_t id = m_pCache->findSimilar(m_pSource, dw, dh, &m_attr);
  PictureCacheEntry* entry = m_pCache->find(id);
  if (!entry || !entry->m_pImage || !entry->m_pImage->sourceProvider()) return false;
  int32_t wc = 0, hc = 0;
  entry->m_pImage->size(&wc, &hc);
  // findSimilar leaves at most one pixel of difference, so this refuses only when a wanted, cached
  // or noted side is zero.
  if (needsRedecode(dw, dh, wc, hc)) return false;
  out->clear();
  if (!out->copy(entry->m_pImage, 1, 1)) return false;
  // When the entry is already this object's own, it has been counted before, and raising it again
  // would keep it from being freed.
  if (m_nOwnId != id) {
    if (m_nOwnId) m_pCache->release(m_nOwnId, 1, 1);
    m_pCache->addUse(id);
    m_nOwnId = id;
  }
  m_nCachedWidth = wc;
  m_nCachedHeight = hc;
  return true;
}

// Puts a copy of the pixels into the cache and answers its id, or 0 on failure. The image passed
// in stays with the caller.
uint32_t CachedPicture::storeInCache(KrDib* image) {
  if (!image || !m_pCache || !image->dib()) return 0;
  KrDib* copy = KrDibNew();
  if (!copy) return 0;
  if (m_pSource) {
    // The provider marks where the pixels came from, so that findSimilar can match the entry
    // later. Without a source, the encoded bytes are copied along instead.
    copy->setSourceProvider(m_pSource);
  } else if (m_nSourceId && image->hasSourceData()) {
    uint32_t size = 0;
    const uint8_t* data = image->sourceData(&size, 0);
    auto* own = size && size <= INT32_MAX
                    ? static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(size)))
                    : nullptr;
    if (own) {
      std::memcpy(own, data, size);
      copy->setSourceData(own, size, 0xFFFFFFFF, 0, 0);
    }
  }
  if (!copy->copy(image, 0, 1)) {
    delete copy;
    return 0;
  }
  // get owns copy from here and may delete it in favour of an equal entry, so the pixels are
  // reached through the id afterwards.
  const uint32_t id = m_pCache->get(copy, kImageDib, 1, 0, &m_attr);
  PictureCacheEntry* entry = m_pCache->find(id);
  if (entry && entry->m_pImage) {
    // The caller's image shows the cached pixels from now on.
    image->takeDib(entry->m_pImage, 1);
    image->takeMask(entry->m_pImage, 0, 1);
  }
  return id;
}

// Gives up the kept decode, the cache entry and the pixels shown, but leaves the object usable; a
// later load fills it again.
void CachedPicture::release() {
  dropKept();
  if (!m_pCache) return;
  if (m_nOwnId) {
    m_pCache->release(m_nOwnId, 1, 1);
    m_nOwnId = 0;
  }
  if (m_pImage) m_pImage->clear();
}

// Connects an image with the pixels of entry id, where 0 means this object's own entry, and
// answers the image to use. With copy set the pixels are duplicated; otherwise they are shared
// with the entry. Without any entry it falls back to m_pImage.
KrDib* CachedPicture::adopt(KrDib* image, uint32_t id, int32_t copy) {
  if (!m_pCache) return nullptr;
  if (id == 0) id = m_nOwnId;
  if (id != 0) {
    PictureCacheEntry* entry = m_pCache->find(id);
    if (!entry || !entry->m_pImage) {
      // The entry has gone from the cache, so the id is forgotten before a new picture could be
      // given the same number.
      if (id == m_nOwnId) m_nOwnId = 0;
      return image;
    }
    if (copy) {
      if (!image) image = KrDibNew();
      if (image) {
        image->clear();
        image->copy(entry->m_pImage, 1, 1);
      }
      return image;
    }
    if (!image) {
      // With no image passed in, the object's own one is made on demand and returned; it still
      // belongs to this object.
      if (!m_pImage) m_pImage = KrDibNew();
      image = m_pImage;
    }
    if (image) {
      image->setSourceProvider(this);
      image->takeDib(entry->m_pImage, 1);
      image->takeMask(entry->m_pImage, 0, 1);
    }
    return image;
  }
  if (!image) return m_pImage;
  if (m_pImage && image != m_pImage && m_pImage->dib()) {
    if (copy) {
      image->clear();
      image->copy(m_pImage, 1, 1);
    } else {
      image->borrow(m_pImage);
    }
  }
  return image;
}

int32_t CachedPicture::fitToTarget(KrDib* image, const KrPictureTarget* request) {
  if (!image || !image->dib() || !request) return 0;
  const int32_t w = request->rectWidth(), h = request->rectHeight();
  int32_t iw = 0, ih = 0;
  image->size(&iw, &ih);
  // Already the right size, or no size asked for: nothing to scale, which counts as success.
  if (w <= 0 || h <= 0 || (w == iw && h == ih)) return 1;
  PictureKeptDecode* k = m_pKept;
  // The stored resample is valid only for the kept decode's exact pixels. An image that differs in
  // any way is scaled by itself.
  if (k == nullptr || m_pCache == nullptr || !SamePixels(image, k->image)) return image->scaleTo(w, h);
  // The kept decode, drawn again: resampled once a size.
  if (!k->scaled.empty() && (k->scaled.width != w || k->scaled.height != h)) {
    // Only one size is remembered. A new one drops the old resample and returns its bytes before
    // reserving again.
    k->scaled.clear();
    m_pCache->returnKept(k->scaledBytes);
    k->scaledBytes = 0;
  }
  // Bytes already reserved are not charged a second time. A 200 x 100 target with a mask reserves
  // 200 * 100 * 3 = 60,000 bytes; if the budget refuses, the image is still scaled, just not
  // remembered.
  if (k->scaled.empty() && k->scaledBytes == 0) {
    const int64_t bytes = int64_t(w) * h * (2 + (image->maskBits() ? 1 : 0));
    if (!m_pCache->reserveKept(bytes)) return image->scaleTo(w, h);
    k->scaledBytes = bytes;
  }
  return image->scaleTo(w, h, &k->scaled);
}

// Gets the pixels of the source entry, trying the cheapest way first: a copy of decoded pixels,
// then a kept decode, then a real decode, which is kept for the next time.
int32_t CachedPicture::decode(KrDib* image, KrPictureTarget* request,
                              const ObjDataAttr* attributes) {
  PictureCacheEntry* entry = m_pCache ? m_pCache->find(m_nSourceId) : nullptr;
  if (!image || !entry || !entry->m_pImage) return 0;
  KrDib* cached = entry->m_pImage;
  if (cached->dib()) {
    image->clear();
    // Pixels already in the entry are copied as they are; neither the attributes nor the requested
    // size is applied to them.
    return image->copy(cached, 1, 1);
  }
  if (reuseKept(cached, request, attributes, image)) {
    // As the decode tells it, unless a crop hides the kind.
    if (!(attributes != nullptr && (attributes->m_nFlagsA & ObjDataAttr::kCropSet))) {
      // request and m_pKept are both set here, because reuseKept fails without a request and sets
      // m_pKept when it succeeds.
      request->kind = m_pKept->kind;
    }
    return 1;
  }
  const int32_t decoded = cached->loadPicture(attributes, request, 0, RequestWidth(request),
                                              RequestHeight(request), 100, image);
  if (decoded) keepDecode(cached, request, attributes, image);
  return decoded;
}

uint8_t* CachedPicture::rawData(int32_t* size) {
  if (size) *size = 0;
  PictureCacheEntry* entry = m_pCache ? m_pCache->find(m_nSourceId) : nullptr;
  if (!entry || !entry->m_pImage) return nullptr;
  uint32_t n = 0;
  const uint8_t* data = entry->m_pImage->sourceData(&n, 1);
  if (!data || n == 0 || n > INT32_MAX) return nullptr;
  auto* copy = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(n)));
  if (!copy) return nullptr;
  // Copied so that the caller can free the block without touching the entry's own data.
  std::memcpy(copy, data, n);
  if (size) *size = static_cast<int32_t>(n);
  return copy;
}

int32_t CachedPicture::info(KrImageInfo* info) {
  if (info == nullptr) return 0;
  if (m_pSource != nullptr) return m_pSource->info(info);
  PictureCacheEntry* entry = m_pCache ? m_pCache->find(m_nSourceId) : nullptr;
  if (!entry || !entry->m_pImage) return 0;
  uint32_t n = 0;
  const uint8_t* data = entry->m_pImage->sourceData(&n, 1);
  if (!data || n == 0 || n > INT32_MAX) return 0;
  return KrImageInfoFromMemory(data, static_cast<int32_t>(n), info);
}

// Loads from m_pSource when there is one, through the cache where possible, and otherwise decodes
// the entry m_nSourceId. The last parameter is not used. Returns 1 only when out ends up with
// pixels.
int32_t CachedPicture::load(KrPictureTarget* request, KrDib* out, int32_t) {
  // A request marked ignore is treated as none, so nothing is fitted and no size is noted.
  if (request && request->ignore) request = nullptr;
  if (!out) {
    if (!m_pImage) m_pImage = KrDibNew();
    out = m_pImage;
    if (!out) return 0;
  }
  KrDib work;
  try {
    if (!m_pSource) {
      if (!m_nSourceId) return 0;
      if (!decode(out, request, &m_attr)) return 0;
    } else {
      // The key may have to read the source, so it is worked out once and kept as the name.
      if (m_pSource->m_strName.isEmpty()) m_pSource->m_strName = m_pSource->key();
      if (!reuseCached(request, out)) {
        // The source decodes with these attributes (crop and transparent
        // colour included), so they are not applied a second time here.
        m_pSource->m_attr = m_attr;
        m_pSource->load(request, &work, 0);
        // The source gave no pixels: the previous cache entry and the noted size stay as they
        // were.
        if (!work.dib()) {
          m_bFlag = m_pSource->isTransparent();
          return 0;
        }
        out->clear();
        out->copy(&work, 1, 1);
        if (request) fitToTarget(out, request);
        if (request && request->scaledCopy) {
          // The scaled copy stays with the object: the out image shares its
          // pixels, and the cache is left alone.
          if (setDib(out)) copyDibTo(out);
        } else if (m_pCache) {
          // The old entry is given back before the new one is stored, so this object counts for
          // one entry at a time.
          if (m_nOwnId) m_pCache->release(m_nOwnId, 1, 1);
          m_nOwnId = storeInCache(out);
        }
      }
    }
  } catch (...) {
    // Both images are emptied before the exception goes on, so no partly filled picture reaches
    // the caller.
    work.clear();
    out->clear();
    throw;
  }
  // These values are what needsRedecode and prepare read when the object has no source of its own.
  if (request) {
    m_nDecodeWidth = request->width;
    m_nDecodeHeight = request->height;
    m_nDecodeKind = request->kind;
  }
  m_bFlag = m_pSource ? m_pSource->isTransparent() : m_bFlag;
  return out->dib() ? 1 : 0;
}
