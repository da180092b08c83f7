// Loading by kind: which decoder serves which kind and source, the retries
// through compressed sources, and the status and error-word conventions.
//
// Every loader builds its streams and decoder on its own stack; an unwinding
// that arrives while a decoder runs (a cancelled job) destroys them on the
// way out, so the decoders' buffers are freed and the image keeps no half
// picture. Status after a load: 0 success, 2 nothing decoded, 3 no memory.
#include "image/KrDibLoad.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrFile.h"
#include "common/context/KrHeap.h"
#include "common/context/KrSetErrorCode.h"
#include "image/BmpCodec.h"
#include "image/GifDecoder.h"
#include "image/GzInputStream.h"
#include "image/KrBudgetOff_p.h"
#include "image/ImageKind.h"
#include "image/ImageStream.h"
#include "image/JpegCodec.h"
#include "image/KrDib.h"
#include "image/KrDibSource.h"
#include "image/ObjDataAttr.h"
#include "image/ObjDataBase.h"
#include "image/PngCodec.h"
#include "platform/BSettings.h"
#include "storage/KrStream.h"

namespace {

// Holds only the pointer, so the table it points to must stay alive as long as a load may run. It
// is null until a table is set, and metafiles then fail as undecodable.
std::atomic<const KrImageMetafileHooks*> g_metafileHooks{nullptr};

// Office drawing blip codes the memory and stream loaders accept as kinds.
constexpr int32_t kBlipWmf = 534;
constexpr int32_t kBlipEmf = 980;
constexpr int32_t kBlipJpeg = 1130;
// ClassOf gives this code kNone, so no loader takes it; decodeMemory answers it by itself with
// success and no pixels.
constexpr int32_t kBlipPict = 1346;
constexpr int32_t kBlipPng = 1760;
constexpr int32_t kBlipDib = 1960;

// Plain and zlib kinds are both accepted, because the file and stream loaders use this test to
// decide whether a failed decode gets a second try through inflation.
bool IsBmpKind(int32_t kind) {
  return kind == kImageBmp || kind == kImageDib || kind == kImageZlibBmp ||
         kind == kImageZlibDib || kind == kBlipDib;
}

// Which decoder family serves a kind (picture kinds and blip codes).
enum class KindClass { kNone, kJpeg, kGif, kPng, kBmp, kMetafile };

// kNone means that no loader here serves the kind. kImageUnknown gets no metafile class from this
// function, so the header readers that want to offer it to the metafile hook test for it before
// calling.
KindClass ClassOf(int32_t kind) {
  if (kind == kImageJpeg || kind == kBlipJpeg) return KindClass::kJpeg;
  if (kind == kImageGif) return KindClass::kGif;
  if (kind == kImagePng || kind == kBlipPng) return KindClass::kPng;
  if (IsBmpKind(kind)) return KindClass::kBmp;
  if (KrIsMetafileKind(kind)) return KindClass::kMetafile;
  return KindClass::kNone;
}

// The target learns the kind; a missing width or height is its rectangle's.
void TellTarget(KrPictureTarget* target, int32_t kind, int32_t* width, int32_t* height) {
  if (!target) return;
  target->kind = kind;
  // One missing side replaces both, so that the pair comes from one rectangle: 200 x 0 with a 300
  // x 150 rectangle becomes 300 x 150, not 200 x 150.
  if (*width == 0 || *height == 0) {
    *width = target->rectWidth();
    *height = target->rectHeight();
  }
}

// The engine error word (the context's status word).
int32_t ErrorWord() {
  // Without a context the word reads as 1 and SetErrorWord does nothing, so saving and restoring
  // still work as a pair that changes nothing.
  KrEngineContext* ctx = KrGetContext();
  return ctx ? ctx->m_status.nStatus : 1;
}

void SetErrorWord(int32_t value) {
  if (KrEngineContext* ctx = KrGetContext()) ctx->m_status.nStatus = value;
}

void RestoreErrorWord(int32_t saved) {
  if (ErrorWord() != saved) SetErrorWord(saved);
}

// Null attributes give the default parameters. The crop fields are filled only when getCrop
// reports a crop; otherwise hasCrop keeps its default.
ImageDecodeParams ParamsFrom(const ObjDataAttr* attributes) {
  ImageDecodeParams params;
  if (!attributes) return params;
  params.colorKey = attributes->getColor();
  double l = 0, t = 0, r = 0, b = 0;
  if (attributes->getCrop(&l, &t, &r, &b)) {
    params.hasCrop = true;
    params.cropLeft = l, params.cropTop = t, params.cropRight = r, params.cropBottom = b;
  }
  // The flag alone is not enough: a transparency that is set but is 0 leaves this false.
  params.transparency =
      (attributes->m_nFlagsA & ObjDataAttr::kTransparencySet) && attributes->m_nTransparency > 0;
  return params;
}

// Installs a decoder's result: status 0 with pixels, else 2 and the image
// emptied.
int32_t Install(KrDib* image, KrBitmapInfoHeader* dib, KrBitmapInfoHeader* mask,
                uint32_t decoderStatus) {
  // Without pixels nobody else would free the mask, so it is freed here. Clearing the image keeps
  // a picture from an earlier load from passing for the result of this one.
  if (!dib) {
    if (mask) KrFree(mask);
    image->clear();
    // A decoder may fail without recording a status, and the JPEG path always passes 0. Returning
    // that 0 would read as success, so it becomes kStatusUndecodable.
    return decoderStatus != 0 ? static_cast<int32_t>(decoderStatus) : KrDib::kStatusUndecodable;
  }
  // From here the image owns both blocks. With pixels the callers pass status 0.
  image->setDib(dib);
  if (mask) image->setMaskDib(mask);
  return static_cast<int32_t>(decoderStatus);
}

// One decode over an opened stream (and a second one over the same data for
// the two-part JPEG and PNG decodes).
int32_t DecodeOver(KrDib* image, int32_t kind, ImageStream* s, ImageStream* second, int32_t width,
                   int32_t height, const ImageDecodeParams* params, int32_t percent) {
  // The default branch is the BMP decoder, so a kind that is not named here ends up there, zlib
  // kinds and kBlipDib included. Callers must sort out metafiles and unknown kinds first.
  switch (kind) {
    case kImageJpeg:
    case kBlipJpeg: {
      KrBitmapInfoHeader* mask = nullptr;
      KrBitmapInfoHeader* dib =
          second ? JpegDecodeToDib(s, second, width, height, params, percent, &mask)
                 : JpegDecodeOneStream(s, width, height, params, percent, &mask);
      return Install(image, dib, mask, 0);
    }
    case kImagePng:
    case kBlipPng: {
      PngReader reader;
      KrBitmapInfoHeader* dib =
          second ? PngDecodeToDib(&reader, s, second, width, height, params, percent)
                 : PngDecodeToDibOneStream(&reader, s, width, height, params, percent);
      // The mask is taken out before the reader is destroyed at the end of this block, and Install
      // either hands it to the image or frees it. Once there are pixels the reader's own status is
      // dropped in favour of 0.
      return Install(image, dib, reader.takeMask(), dib ? 0 : reader.m_nStatus);
    }
    case kImageGif: {
      GifDecoder decoder;
      // This leaves before Install, so the image is not emptied on this path.
      if (!decoder.ready()) return KrDib::kStatusNoMemory;
      KrBitmapInfoHeader* dib = GifDecodeImage(&decoder, s, width, height, params, percent);
      return Install(image, dib, decoder.takeMask(), dib ? 0 : decoder.m_nStatus);
    }
    default: {
      BmpDecoder decoder;
      KrBitmapInfoHeader* dib = BmpDecode(&decoder, s, width, height, params, percent, 0);
      return Install(image, dib, decoder.takeMask(), dib ? 0 : decoder.m_nStatus);
    }
  }
}

// `length` bytes from a file's position, or a stream's offset, in a new block.
uint8_t* ReadFileBlock(KrFile* file, int32_t offset, int32_t length) {
  // The sign is tested before the cast; a negative length would otherwise turn into a huge
  // unsigned one. The caller owns the returned block and must release it with KrFree.
  if (!file || length <= 0 || static_cast<uint32_t>(length) > kImageMaxMetafileBlock) return nullptr;
  if (KrFileSeek(file, offset, 0) < 0) return nullptr;
  auto* block = static_cast<uint8_t*>(KrMalloc(length));
  // A short read gives null instead of a partly filled block, so callers can rely on `length`
  // valid bytes.
  if (block && KrFileRead(file, block, length) != length) {
    KrFree(block);
    block = nullptr;
  }
  return block;
}

uint8_t* ReadStreamBlock(KrStream* stream, uint32_t offset, uint32_t length) {
  // The seek stands last, so the stream does not move when another check fails. After a read the
  // position is not put back; callers that need it must seek again.
  if (!stream || length == 0 || length > kImageMaxMetafileBlock || !stream->seek(offset)) {
    return nullptr;
  }
  auto* block = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(length)));
  if (block && stream->read(block, length) != length) {
    KrFree(block);
    block = nullptr;
  }
  return block;
}

// Renders metafile data (plain, zlib or gzip: the hook tries all three).
int32_t RenderMetafile(KrDib* image, const uint8_t* data, uint32_t size, int32_t width,
                       int32_t height) {
  // Loaded once into a local, so the test and the call use the same table even if another thread
  // stores a new one in between.
  const KrImageMetafileHooks* hooks = g_metafileHooks.load();
  if (!hooks || !hooks->render || !data || size == 0) return KrDib::kStatusUndecodable;
  KrDib* drawn = hooks->render(data, size, width, height);
  if (!drawn) return KrDib::kStatusUndecodable;
  // Clearing waits until the hook has delivered, so a failed render leaves the old picture in
  // place. The pixels and the mask then move over, and only the emptied carrier is deleted.
  image->clear();
  image->takeDib(drawn, 0);
  image->takeMask(drawn, 0, 0);
  delete drawn;
  return image->dib() ? 0 : KrDib::kStatusUndecodable;
}

// Renders a block read for the purpose, then frees it.
int32_t RenderBlock(KrDib* image, uint8_t* block, int32_t length, int32_t width, int32_t height) {
  // A null block is how the read helpers report failure, which lets callers pass their result
  // straight in.
  if (!block) return KrDib::kStatusUndecodable;
  int32_t status = KrDib::kStatusUndecodable;
  try {
    status = RenderMetafile(image, block, static_cast<uint32_t>(length), width, height);
  } catch (...) {
    // The block is raw memory that no destructor frees, so an unwinding has to be caught here, and
    // then passed on so that a cancelled job still ends.
    KrFree(block);
    throw;
  }
  KrFree(block);
  return status;
}

// The second try of a BMP through its zlib form; a stream that cannot be set
// up sets the error word to -4.
int32_t DecodeInflated(KrDib* image, int32_t kind, ImageStream* z, bool opened, int32_t width,
                       int32_t height, const ImageDecodeParams* params, int32_t percent) {
  if (!opened) {
    KrSetErrorCode(-4);
    return KrDib::kStatusUndecodable;
  }
  return DecodeOver(image, kind, z, nullptr, width, height, params, percent);
}

// A missing table or a missing info hook gives 0, the same answer as a failed read.
int32_t MetafileInfo(const uint8_t* data, uint32_t size, KrImageInfo* info) {
  const KrImageMetafileHooks* hooks = g_metafileHooks.load();
  return hooks && hooks->info ? hooks->info(data, size, info) : 0;
}

// Leaves the file at its start, which KrImageInfoFromFile relies on when it reads the header right
// after this call.
int32_t FileLength(KrFile* file) {
  KrFileSeek(file, 0, 2);
  const int32_t length = KrFileTell(file);
  KrFileSeek(file, 0, 0);
  return length;
}

// ---- Loaders by source ------------------------------------------------------

int32_t LoadFromFile(KrDib* image, int32_t kind, const char* path, int32_t offset, int32_t width,
                     int32_t height, const ObjDataAttr* attributes, int32_t percent) {
  KrFile* file = KrFileOpen(path, "rb", 0, 0, 0);
  if (!file) {
    KrSetErrorCode(-4);
    return KrDib::kStatusUndecodable;
  }
  // Closes the handles on every return and on unwinding. It is declared before the streams, and
  // locals are destroyed in reverse order, so the streams are gone before their files are closed.
  struct Closer {
    KrFile* f;
    KrFile* dup = nullptr;
    ~Closer() {
      if (dup) KrFileClose(dup);
      KrFileClose(f);
    }
  } closer{file};
  const int32_t total = FileLength(file);
  // An offset outside the file is pulled to its nearest end: with 1000 bytes, -5 becomes 0 and
  // 1200 becomes 1000, leaving a length of 0. The inner max covers a negative total, since
  // std::clamp needs an upper bound that is not below the lower one.
  offset = std::clamp(offset, 0, std::max(total, 0));
  const int32_t length = total - offset;
  const ImageDecodeParams params = ParamsFrom(attributes);
  if (KrIsMetafileKind(kind)) {
    return RenderBlock(image, ReadFileBlock(file, offset, length), length, width, height);
  }
  ImageFileStream s;
  if (!s.Open(file, offset, length)) return KrDib::kStatusUndecodable;
  if (kind == kImageJpeg || kind == kImagePng) {
    // The two-part decoders read the same range through two streams, each on its own handle. If
    // the duplicate or its stream cannot be had, the one-stream decoder is used, so this is no
    // reason to fail.
    closer.dup = KrFileDup(file);
    ImageFileStream second;
    if (closer.dup && second.Open(closer.dup, offset, length)) {
      return DecodeOver(image, kind, &s, &second, width, height, &params, percent);
    }
    return DecodeOver(image, kind, &s, nullptr, width, height, &params, percent);
  }
  int32_t status = DecodeOver(image, kind, &s, nullptr, width, height, &params, percent);
  // Only BMP kinds get the second try. OpenWhole receives the original offset and length again,
  // and its outcome replaces the first status, so a BMP stored as zlib data ends with 0 if the
  // inflated form decodes.
  if (status != 0 && IsBmpKind(kind)) {
    ImageFileInflateStream z;
    const bool opened = z.OpenWhole(file, offset, length) != 0;
    status = DecodeInflated(image, kind, &z, opened, width, height, &params, percent);
  }
  return status;
}

int32_t LoadFromMemory(KrDib* image, int32_t kind, const uint8_t* data, int32_t length,
                       int32_t width, int32_t height, const ObjDataAttr* attributes,
                       int32_t percent) {
  if (!data || length < 1) return KrDib::kStatusUndecodable;
  const ImageDecodeParams params = ParamsFrom(attributes);
  if (KrIsMetafileKind(kind)) {
    return RenderMetafile(image, data, static_cast<uint32_t>(length), width, height);
  }
  if (IsBmpKind(kind)) {
    // The BMP memory decoder tries the plain data, then its zlib form.
    KrBitmapInfoHeader* dib = BmpDecodeFromMemory(data, length, 0, width, height, &params, percent, 0);
    // This decoder hands back a picture or null and no status, so a failure is reported as
    // kStatusUndecodable. No mask comes back on this path.
    return Install(image, dib, nullptr, 0);
  }
  ImageMemStream s, second;
  if (!s.Open(data, 0, length)) return KrDib::kStatusUndecodable;
  // The kind is tested first, so the second stream is opened only for JPEG and PNG. If it cannot
  // be opened the decode goes on with one stream.
  const bool two = (kind == kImageJpeg || kind == kBlipJpeg || kind == kImagePng ||
                    kind == kBlipPng) && second.Open(data, 0, length);
  return DecodeOver(image, kind, &s, two ? &second : nullptr, width, height, &params, percent);
}

int32_t LoadFromStream(KrDib* image, int32_t kind, KrStream* stream, int32_t length,
                       int32_t position, int32_t width, int32_t height,
                       const ObjDataAttr* attributes, int32_t percent) {
  if (!stream || length < 1) return KrDib::kStatusUndecodable;
  const ImageDecodeParams params = ParamsFrom(attributes);
  if (KrIsMetafileKind(kind)) {
    // The whole metafile is read into memory because the render hook takes a block, not a stream.
    // RenderBlock frees it and also deals with a failed read.
    uint8_t* block = ReadStreamBlock(stream, static_cast<uint32_t>(position),
                                     static_cast<uint32_t>(length));
    return RenderBlock(image, block, length, width, height);
  }
  ImageOleStream s;
  if (!s.Open(stream, position, length)) return KrDib::kStatusUndecodable;
  // One stream only: a compound file has one read position.
  int32_t status = DecodeOver(image, kind, &s, nullptr, width, height, &params, percent);
  if (status != 0 && IsBmpKind(kind)) {
    ImageOleInflateStream z;
    const bool opened = z.OpenWhole(stream, position, length) != 0;
    status = DecodeInflated(image, kind, &z, opened, width, height, &params, percent);
  }
  return status;
}

int32_t HeaderInfoFromMemory(int32_t kind, const uint8_t* data, int32_t length, KrImageInfo* info) {
  // A kind of kImageUnknown is offered to the metafile hook instead of being refused at once;
  // without a hook the answer is still 0.
  switch (kind == kImageUnknown ? KindClass::kMetafile : ClassOf(kind)) {
    case KindClass::kJpeg: return JpegReadInfoFromMemory(data, length, info);
    case KindClass::kGif: return GifReadInfoFromMemory(data, length, info);
    case KindClass::kPng: return PngReadInfoFromMemory(data, length, info);
    case KindClass::kBmp: return BmpReadInfoFromMemory(data, length, info);
    case KindClass::kMetafile: return MetafileInfo(data, static_cast<uint32_t>(length), info);
    default: return 0;
  }
}

}  // namespace

// The table is not copied. Storing null turns metafile support off for loads that fetch the
// pointer afterwards.
void KrSetImageMetafileHooks(const KrImageMetafileHooks* hooks) { g_metafileHooks.store(hooks); }

const KrImageMetafileHooks* KrGetImageMetafileHooks() { return g_metafileHooks.load(); }

// Covers the plain, zlib and gzip forms and the two metafile blip codes. kImageUnknown and
// kBlipPict are not among them.
bool KrIsMetafileKind(int32_t kind) {
  switch (kind) {
    case kImageWmf:
    case kImageEmf:
    case kImageZlibWmf:
    case kImageZlibEmf:
    case kImageGzipWmf:
    case kImageGzipEmf:
    case kBlipWmf:
    case kBlipEmf:
      return true;
    default:
      return false;
  }
}

int32_t KrDibDetectKind(const uint8_t* data, int32_t length, int32_t total) {
  return ImageDetectKind(data, length, total);
}

int32_t KrDibKindFromName(const char* name) { return ImageKindFromExtension(name); }

int32_t KrPictureQuality() {
  KrEngineContext* ctx = KrGetContext();
  // Values from 1 to 100 are taken as they are; 0, 150 or a missing context give 80.
  // decodeStreamFitted starts here and steps down.
  const int32_t q = ctx ? ctx->m_nMiscWords[1] : 80;
  return q >= 1 && q <= 100 ? q : 80;
}

// ---- Header information ---------------------------------------------------------

int32_t KrImageInfoFromFile(const char* path, KrImageInfo* info) {
  if (!path || !info) return 0;
  // The error word is put back only on success. After a failure the value set on the way stays for
  // the caller to see.
  const int32_t saved = ErrorWord();
  KrFile* file = KrFileOpen(path, "rb", 0, 0, 0);
  if (!file) {
    KrSetErrorCode(-4);
    return 0;
  }
  const int32_t length = FileLength(file);
  uint8_t head[256];
  const int32_t got = KrFileRead(file, head, sizeof head);
  // The header readers are given a length but no offset, so the file must be back at its start
  // before one of them runs.
  KrFileSeek(file, 0, 0);
  int32_t kind = ImageDetectKindFromHeader(head, got > 0 ? got : 0, length);
  // The content decides first; the file name is asked only when the header bytes match nothing.
  if (kind == 0) kind = ImageKindFromExtension(path);
  // Filled apart from the caller's record, so `*info` stays unchanged when the read fails.
  KrImageInfo found;
  found.kind = kind;
  int32_t ok = 0;
  switch (kind == kImageUnknown ? KindClass::kMetafile : ClassOf(kind)) {
    case KindClass::kJpeg: ok = JpegReadInfoFromFile(file, length, &found); break;
    case KindClass::kGif: ok = GifReadInfoFromFile(file, length, &found); break;
    case KindClass::kPng: ok = PngReadInfoFromFile(file, length, &found); break;
    case KindClass::kBmp: ok = BmpReadInfoFromFile(file, length, &found); break;
    case KindClass::kMetafile:
      // Metafile information needs the complete data, so files above kImageMaxMetafileBlock get
      // none: the helper returns null and ok stays 0.
      if (uint8_t* block = ReadFileBlock(file, 0, length)) {
        ok = MetafileInfo(block, static_cast<uint32_t>(length), &found);
        KrFree(block);
      }
      break;
    default: break;
  }
  KrFileClose(file);
  if (!ok) return 0;
  *info = found;
  RestoreErrorWord(saved);
  return 1;
}

int32_t KrImageInfoFromMemory(const uint8_t* data, int32_t length, KrImageInfo* info) {
  if (!data || length < 1 || !info) return 0;
  const int32_t saved = ErrorWord();
  const int32_t kind = ImageDetectKindFromHeader(data, length, length);
  if (kind > kImageGzipEmf) return 0;
  KrImageInfo found;
  found.kind = kind;
  if (!HeaderInfoFromMemory(kind, data, length, &found)) return 0;
  *info = found;
  RestoreErrorWord(saved);
  return 1;
}

int32_t KrImageInfoFromStream(KrStream* stream, int32_t kind, int32_t length, KrImageInfo* info) {
  if (!stream || !info || length < 1) return 0;
  const int32_t saved = ErrorWord();
  const uint32_t position = stream->tell();
  // A kind given by the caller is used as it is; the stream is examined only for 0.
  if (kind == 0) {
    uint8_t head[108];
    // The read stays inside the picture's own range: a length of 40 asks for 40 bytes, not 108, so
    // data that follows in the stream cannot influence the detection.
    const uint32_t want = std::min<uint32_t>(sizeof head, static_cast<uint32_t>(length));
    const uint32_t got = stream->read(head, want);
    stream->seek(position);
    kind = ImageDetectKindFromHeader(head, static_cast<int32_t>(got), length);
  }
  KrImageInfo found;
  found.kind = kind;
  int32_t ok = 0;
  const int32_t at = static_cast<int32_t>(position);
  switch (kind == kImageUnknown ? KindClass::kMetafile : ClassOf(kind)) {
    case KindClass::kJpeg: ok = JpegReadInfoFromStream(stream, length, at, &found); break;
    case KindClass::kPng: ok = PngReadInfoFromOle(stream, length, at, &found); break;
    case KindClass::kBmp: ok = BmpReadInfoFromStorage(stream, length, at, &found); break;
    case KindClass::kMetafile:
      if (uint8_t* block = ReadStreamBlock(stream, position, static_cast<uint32_t>(length))) {
        ok = MetafileInfo(block, static_cast<uint32_t>(length), &found);
        KrFree(block);
      }
      break;
    default: break;  // GIF pictures are not read from streams
  }
  // The position is put back after success and failure alike, so a caller can go on to decode from
  // where it stood.
  stream->seek(position);
  if (!ok) return 0;
  *info = found;
  RestoreErrorWord(saved);
  return 1;
}

int32_t KrDib::probeSize(KrStream* stream, int32_t kind, int32_t length, KrImageInfo* info) {
  return KrImageInfoFromStream(stream, kind, length, info);
}

int32_t KrDibSource::imageInfo(KrImageInfo* info) const {
  // The size is unsigned but the reader takes a signed 32-bit length, so anything larger is
  // refused before the cast.
  if (!m_pData || m_nSize == 0 || m_nSize > INT32_MAX) return 0;
  return KrImageInfoFromMemory(m_pData, static_cast<int32_t>(m_nSize), info);
}

int32_t KrDib::sourceImageInfo(KrImageInfo* info) const {
  return m_pSource ? m_pSource->imageInfo(info) : 0;
}

// ---- The fitted size --------------------------------------------------------------

KrSize32 KrDibFitDecodeSize(int32_t width, int32_t height, int32_t kind, int32_t bitCount,
                            int32_t length, int large, const ObjDataAttr* attributes,
                            const KrPictureTarget*) {
  (void)kind;
  KrSize32 result{width, height};
  KrEngineContext* ctx = KrGetContext();
  const double f = large ? 2.0 : 1.5;
  // Without a context the box is 0 x 0, and the test below then skips the shrinking altogether.
  const int64_t boxW = static_cast<int64_t>(f * (ctx ? ctx->m_nCurScreenWidth : 0));
  const int64_t boxH = static_cast<int64_t>(f * (ctx ? ctx->m_nCurScreenHeight : 0));
  if (width > 0 && height > 0 && boxW > 0 && boxH > 0 &&
      int64_t{width} * height > boxW * boxH) {
    // Areas are compared, then the width is fitted and the height follows in proportion. With a
    // 1000 x 800 screen and factor 1.5 the box is 1500 x 1200; a 3000 x 2000 picture covers more,
    // so it becomes 1500 x 1000.
    const int64_t fitW = boxW;
    const int64_t fitH = boxW * height / width;
    // Both sides must shrink. In the same box a 1000 x 4000 picture is also too large by area, but
    // the fit would be 1500 x 6000, so its size is kept.
    if (width > fitW && height > fitH) {
      result.width = static_cast<int32_t>(fitW);
      result.height = static_cast<int32_t>(fitH);
    }
  }
  double l = 0, t = 0, r = 0, b = 0;
  if (attributes && attributes->getCrop(&l, &t, &r, &b)) {
    const double h = std::max(r, 0.0) + std::max(l, 0.0);
    const double v = std::max(b, 0.0) + std::max(t, 0.0);
    // The smaller of the two crop sums enlarges both sides, so the proportions hold. Crops of 0.25
    // left and right and 0.1 top and bottom give 0.5 and 0.2, so 1500 x 1000 is divided by 0.8 to
    // 1875 x 1250. A crop on one axis only gives 0 and changes nothing.
    const double c = std::min(h, v);
    if (c > 0 && c < 1) {
      // As c nears 1 the quotient grows without bound; the cap at 1e9 keeps it within the range of
      // int32_t.
      result.width = static_cast<int32_t>(std::min(result.width / (1 - c), 1e9));
      result.height = static_cast<int32_t>(std::min(result.height / (1 - c), 1e9));
    }
  }
  // The memory trial: a tenth of the host's free memory must stay spare.
  const double spare = std::floor(0.1 * static_cast<double>(BGetAvailableMemSize()));
  // An integer division with a floor of 16 bits: 8-bit pictures count as 2 bytes a pixel, 24-bit
  // ones as 3, 32-bit ones as 4.
  const double bytesPerPixel = std::max(bitCount, 16) / 8;
  // Each round divides the original sides by d. For 1500 x 1000 at 24 bits, the pixels with a
  // quarter on top need 5,625,000 bytes at d = 1 and 1,406,250 at d = 2; the data length and the
  // spare amount are added each time.
  for (int32_t d = 1; d <= 10; ++d) {
    const double want = std::floor(std::max(length, 0) + bytesPerPixel * (result.width / d) *
                                                            (result.height / d) * 1.25 + spare);
    // A need beyond INT32_MAX cannot be passed to KrMalloc, so it counts as a failed trial and the
    // next divisor is tried.
    if (want > 0 && want <= INT32_MAX) {
      if (void* trial = KrMalloc(static_cast<int32_t>(want))) {
        // The trial block is freed at once: it shows that the memory could be had, and reserves
        // nothing for the decode that follows.
        KrFree(trial);
        return {result.width / d, result.height / d};
      }
    }
  }
  return {result.width / 10, result.height / 10};
}

// ---- Dispatchers ------------------------------------------------------------------

int KrDib::decodeFileAs(const char* path, int32_t offset, int32_t kind, int32_t width,
                        int32_t height, int32_t percent, const ObjDataAttr* attributes,
                        KrPictureTarget* target) {
  TellTarget(target, kind, &width, &height);
  // Unknown kinds decode nothing and fail (not the status left from before).
  int32_t status = kStatusUndecodable;
  // File kinds only (no blip codes).
  if (kind < 20 && ClassOf(kind) != KindClass::kNone) {
    status = LoadFromFile(this, kind, path, offset, width, height, attributes, percent);
  }
  m_nStatus = static_cast<uint32_t>(status);
  applyAttributes(attributes, 0);
  // Success needs pixels as well as status 0. decodeMemory and decodeStream go by the status
  // alone, because there a picture may be drawn straight onto a target.
  return m_nStatus == 0 && m_pDib ? 1 : 0;
}

int KrDib::decodeFile(const char* path, int32_t offset, int32_t width, int32_t height,
                      int32_t percent, const ObjDataAttr* attributes, KrPictureTarget* target) {
  if (!path) return 0;
  KrFile* file = KrFileOpen(path, "rb", 0, 0, 0);
  if (!file) {
    KrSetErrorCode(-4);
    m_nStatus = kStatusUndecodable;
    return 0;
  }
  const int32_t total = FileLength(file);
  uint8_t head[256];
  int32_t got = 0;
  // An offset outside the file leaves `got` at 0, so detection sees an empty header and the name
  // has to decide.
  if (offset >= 0 && offset < total && KrFileSeek(file, offset, 0) >= 0) {
    got = KrFileRead(file, head, sizeof head);
  }
  // Closed before the decode because decodeFileAs opens the path again through LoadFromFile.
  KrFileClose(file);
  int32_t kind = ImageDetectKindFromHeader(head, got > 0 ? got : 0, total - offset);
  if (kind == 0) kind = ImageKindFromExtension(path);
  return decodeFileAs(path, offset, kind, width, height, percent, attributes, target);
}

int KrDib::decodeMemory(const uint8_t* data, int32_t length, int32_t width, int32_t height,
                        int32_t percent, const ObjDataAttr* attributes, KrPictureTarget* target) {
  const int32_t saved = ErrorWord();
  // Unknown kinds decode nothing and fail (not the status left from before).
  int32_t status = kStatusUndecodable;
  bool kept = false;
  if (data && length > 0) {
    const int32_t kind = ImageDetectKindFromHeader(data, length, length);
    // With a crop set, the target is not told the kind here and a width or height of 0 is passed
    // on as 0.
    if (!(attributes && (attributes->m_nFlagsA & ObjDataAttr::kCropSet))) {
      TellTarget(target, kind, &width, &height);
    }
    if (ClassOf(kind) != KindClass::kNone && ClassOf(kind) != KindClass::kMetafile) {
      status = LoadFromMemory(this, kind, data, length, width, height, attributes, percent);
    } else if (KrIsMetafileKind(kind)) {
      // A private copy, so that dropping the colour flag for a plain WMF does not alter the
      // caller's attributes. It serves the rendering branch; the draw hook gets the caller's own
      // pointer.
      ObjDataAttr copy;
      if (attributes) copy = *attributes;
      if (kind == kImageWmf) copy.m_nFlagsA &= static_cast<uint8_t>(~ObjDataAttr::kColorSet);
      // A metafile can go three ways: rendered to pixels, drawn on the target's painter, or, with
      // no target, left with the failure status set above.
      if (target && target->mode == KrPictureTarget::kRenderMetafiles) {
        status = LoadFromMemory(this, kind, data, length, width, height, &copy, percent);
      } else if (target) {
        const KrImageMetafileHooks* hooks = g_metafileHooks.load();
        const KrRect dest(target->left, target->top, target->right, target->bottom);
        if (hooks && hooks->draw &&
            hooks->draw(target->painter, dest, data, static_cast<uint32_t>(length), attributes) >
                0) {
          status = 0;
          // The block now belongs to the target's owner.
          target->keptData = const_cast<uint8_t*>(data);
          target->keptLength = static_cast<uint32_t>(length);
          // From now on the caller must not free its data. decodeStreamFitted recognises this by
          // comparing keptData with its own block.
          kept = true;
        }
      }
    } else if (kind == kBlipPict) {
      // Reported as success although the image receives no pixels, so callers that need a picture
      // must look at the dib as well.
      status = 0;
    }
  }
  m_nStatus = static_cast<uint32_t>(status);
  applyAttributes(attributes, kept ? 1 : 0);
  if (m_nStatus == 0) {
    RestoreErrorWord(saved);
    return 1;
  }
  // decodeStreamFitted depends on this pair of outcomes: success puts the earlier word back,
  // failure leaves 16.
  SetErrorWord(16);
  return 0;
}

int KrDib::decodeStream(KrStream* stream, int32_t length, int32_t position, int32_t width,
                        int32_t height, int32_t percent, const ObjDataAttr* attributes,
                        KrPictureTarget* target) {
  const int32_t saved = ErrorWord();
  // With no stream nothing is loaded, and the answer reflects the status of the previous load.
  if (!stream) return m_nStatus == 0 ? 1 : 0;
  // Unknown kinds decode nothing and fail (not the status left from before).
  int32_t status = kStatusUndecodable;
  int32_t kind = 0;
  {
    uint8_t head[256];
    stream->seek(static_cast<uint32_t>(position));
    const uint32_t got =
        stream->read(head, std::min<uint32_t>(sizeof head, static_cast<uint32_t>(std::max(length, 0))));
    // The plain bytes are examined only when more than 108 arrive; with 108 or fewer, kind stays 0
    // and the inflated form is tried.
    if (got > 108) kind = ImageDetectKindFromHeader(head, static_cast<int32_t>(got), length);
    stream->seek(static_cast<uint32_t>(position));
    if (kind == 0) {
      // Data not recognised as it stands may be zlib data, so its first 108 inflated bytes are
      // examined. For a BMP kind found this way, the retry in LoadFromStream reads the inflated
      // data.
      ImageOleInflateStream z;
      if (z.OpenBuffered(stream, position, length) && z.read(head, 108) == 108) {
        kind = ImageDetectKindFromHeader(head, 108, length);
      }
      // The inflating stream has moved the shared read position, which is set back before the
      // picture itself is read.
      stream->seek(static_cast<uint32_t>(position));
    }
  }
  if (!(attributes && (attributes->m_nFlagsA & ObjDataAttr::kCropSet))) {
    TellTarget(target, kind, &width, &height);
  }
  if (ClassOf(kind) != KindClass::kNone && ClassOf(kind) != KindClass::kMetafile) {
    status = LoadFromStream(this, kind, stream, length, position, width, height, attributes, percent);
  } else if (KrIsMetafileKind(kind)) {
    // Without a target the metafile is rendered to pixels, unlike in decodeMemory, where that case
    // fails.
    if (!target) {
      status = LoadFromStream(this, kind, stream, length, position, width, height, attributes,
                              percent);
    } else {
      const KrImageMetafileHooks* hooks = g_metafileHooks.load();
      const KrRect dest(target->left, target->top, target->right, target->bottom);
      // The starting value for the drawing branch: if no hook is present or nothing gets drawn,
      // the load ends with this status rather than kStatusUndecodable.
      status = kStatusNoMemory;
      // The stream plays on a surface of the visible part, which knows no
      // crop and no transparent background: pictures that ask for either
      // are read whole and drawn the way memory pictures are.
      const bool plain =
          !(attributes && ((attributes->m_nFlagsA & ObjDataAttr::kCropSet) ||
                           (attributes->m_nFlagsB & ObjDataAttr::kNoBackground)));
      // A table without drawStream falls through to the whole-block way below. A drawStream that
      // is present but draws nothing does not; the status then stays as set above.
      if (plain && hooks && hooks->drawStream) {
        if (hooks->drawStream(target->painter, dest, stream, static_cast<uint32_t>(length),
                              static_cast<uint32_t>(position)) > 0) {
          status = 0;
        }
      } else if (hooks && hooks->draw) {
        uint8_t* block = ReadStreamBlock(stream, static_cast<uint32_t>(position),
                                         static_cast<uint32_t>(length));
        if (block) {
          int32_t drawn = 0;
          try {
            drawn = hooks->draw(target->painter, dest, block, static_cast<uint32_t>(length),
                                attributes);
          } catch (...) {
            KrFree(block);
            throw;
          }
          // Freed whether or not it was drawn: here the target keeps no data, unlike in
          // decodeMemory.
          KrFree(block);
          if (drawn > 0) status = 0;
        }
      }
      stream->seek(static_cast<uint32_t>(position));
    }
  }
  m_nStatus = static_cast<uint32_t>(status);
  // A picture drawn on the target leaves no pixels to work on, so the attributes are applied only
  // when there is a dib.
  if (m_pDib) applyAttributes(attributes, 0);
  if (m_nStatus == 0) {
    RestoreErrorWord(saved);
    return 1;
  }
  SetErrorWord(16);
  return 0;
}

int KrDib::decodeStreamFitted(KrStream* stream, int32_t length, int32_t kind,
                              const ObjDataAttr* attributes, KrPictureTarget* target) {
  if (!stream || length < 1) return 0;
  const uint32_t position = stream->tell();
  const int32_t saved = ErrorWord();
  // 1 serves as a marker. A decode that succeeds restores it and one that fails leaves 16, so the
  // loops below can tell a success without pixels from a failure.
  SetErrorWord(1);
  KrImageInfo info;
  // Used when the header cannot be read; the decode is still tried, at 320 x 320.
  KrSize32 size{320, 320};
  // Clearing the lowest bit turns a kind of 1 into 0, which makes the reader detect the kind from
  // the data.
  if (KrImageInfoFromStream(stream, kind & ~1, length, &info)) {
    if (target) {
      target->kind = info.kind;
      target->width = info.width;
      target->height = info.height;
    }
    size = KrDibFitDecodeSize(info.width, info.height, info.kind, info.bitCount, length, 0,
                              attributes, target);
  }
  stream->seek(position);
  const bool metafile = info.kind == kImageWmf || info.kind == kImageEmf ||
                        info.kind == kImageZlibWmf || info.kind == kImageZlibEmf;
  bool keptByTarget = false;
  auto* block = static_cast<uint8_t*>(KrMalloc(length));
  // Four bytes a pixel, computed in 64 bits: 1500 x 1000 gives 6,000,000. The fitted size can have
  // a side of 0 after its division, so each side counts as at least 1.
  const int64_t trialBytes = int64_t{std::max(size.width, 1)} * std::max(size.height, 1) * 4;
  // Both blocks are held at once to see whether the data and the decoded picture fit in memory
  // together. If not, or if the size exceeds INT32_MAX, the picture is decoded straight from the
  // stream.
  void* trial = block && trialBytes <= INT32_MAX ? KrMalloc(static_cast<int32_t>(trialBytes)) : nullptr;
  if (block && trial) {
    KrFree(trial);
    if (stream->read(block, static_cast<uint32_t>(length)) == static_cast<uint32_t>(length)) {
      try {
        // Each failed try lowers the percentage by 5: from 80 it goes 80, 75 and so on down to 5,
        // which makes 16 tries at most.
        for (int32_t percent = KrPictureQuality(); percent > 1; percent -= 5) {
          // Set again for each try, because a failed one has left 16 behind.
          SetErrorWord(1);
          decodeMemory(block, length, size.width, size.height, percent, attributes, target);
          // The target has taken the block over, so it must survive this function; both the normal
          // exit and the catch below respect that.
          if (target && target->keptData == block) {
            keptByTarget = true;
            break;
          }
          if (m_pDib) break;
          if (ErrorWord() == 1 && target && metafile) break;
        }
      } catch (...) {
        if (!(target && target->keptData == block)) KrFree(block);
        stream->seek(position);
        throw;
      }
    }
    if (!keptByTarget) KrFree(block);
  } else {
    if (block) KrFree(block);
    // The way without a block of our own: decodeStream seeks to the position by itself on each
    // try, so no rewinding is needed between tries.
    for (int32_t percent = KrPictureQuality(); percent > 1; percent -= 5) {
      SetErrorWord(1);
      decodeStream(stream, length, static_cast<int32_t>(position), size.width, size.height,
                   percent, attributes, target);
      if (m_pDib || ErrorWord() == 1) break;
    }
  }
  stream->seek(position);
  // Replaces a marker that is still standing by the caller's word. A 16 from a failed decode is
  // left for the caller.
  if (saved != 1 && ErrorWord() == 1) SetErrorWord(saved);
  return keptByTarget || m_pDib ? 1 : 0;
}

int KrDib::loadFile(const char* path, int32_t offset, int32_t width, int32_t height,
                    int32_t percent, const ObjDataAttr* attributes, KrPictureTarget* target) {
  // Lives until the decode has returned. The decode functions create no such object themselves, so
  // calling them directly goes without it; the other load functions below follow the same pattern.
  KrBudgetOff off;
  return decodeFile(path, offset, width, height, percent, attributes, target);
}

int KrDib::loadMemory(const uint8_t* data, int32_t length, int32_t width, int32_t height,
                      int32_t percent, const ObjDataAttr* attributes, KrPictureTarget* target) {
  KrBudgetOff off;
  return decodeMemory(data, length, width, height, percent, attributes, target);
}

int KrDib::loadStreamRange(KrStream* stream, int32_t length, int32_t position, int32_t width,
                           int32_t height, int32_t percent, const ObjDataAttr* attributes,
                           KrPictureTarget* target) {
  KrBudgetOff off;
  return decodeStream(stream, length, position, width, height, percent, attributes, target);
}

int KrDib::loadStream(KrStream* stream, int32_t length, int32_t kind,
                      const ObjDataAttr* attributes, KrPictureTarget* target) {
  KrBudgetOff off;
  return decodeStreamFitted(stream, length, kind, attributes, target);
}

int KrDib::loadPicture(const ObjDataAttr* attributes, KrPictureTarget* target, int32_t argument,
                       int32_t width, int32_t height, int32_t percent, KrDib* targetImage) {
  if (!m_pSource) return 0;
  KrDib* into = targetImage ? targetImage : this;
  // A provider takes precedence over stored data. The attributes are copied into it and stay there
  // after the call; width, height and percent are not passed on.
  if (ObjDataBase* provider = m_pSource->m_pProvider) {
    if (attributes) provider->m_attr = *attributes;
    return provider->load(target, into, argument);
  }
  if (!m_pSource->m_pData || m_pSource->m_nSize == 0) return 0;
  // A source of this kind is scaled instead of decoded, so attributes, target and percent play no
  // part. The result goes to targetImage if there is one, else the image scales itself.
  if (m_pSource->kind() == kImageDib) {
    if (targetImage) return scaledCopyInto(width, height, targetImage);
    return scaleTo(width, height);
  }
  ObjDataAttr attr;
  if (attributes) attr = *attributes;
  // The source's colour key fills in only when the caller set none. Two different values mean that
  // there is no key, and both must be ruled out before it is used.
  if (!(attr.m_nFlagsA & ObjDataAttr::kColorSet) && m_pSource->m_nColorKey != ObjDataAttr::kNoColor &&
      m_pSource->m_nColorKey != KrDibSource::kNoColorKey) {
    attr.setColor(m_pSource->m_nColorKey);
  }
  // loadMemory takes a signed 32-bit length, so a larger source is refused before the cast.
  if (m_pSource->m_nSize > INT32_MAX) return 0;
  // The data may be this image's own source record: decode from a copy of
  // the pointer, the record stays while the pixels are replaced.
  return into->loadMemory(m_pSource->m_pData, static_cast<int32_t>(m_pSource->m_nSize), width,
                          height, percent, &attr, target);
}
