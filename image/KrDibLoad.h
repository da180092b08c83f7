// Picture loading by kind: header information without decoding, the
// dispatchers that decode a file, a memory block or a compound-file stream
// into a KrDib (KrDib::decode*), the fitted-size rule, and the metafile
// services the loaders reach through hooks.
//
// The metafile player sits above this folder (it draws through the painter),
// so the loaders only see it through KrImageMetafileHooks, which the player
// installs (MetafileInstallImageHooks). Without them metafiles are unknown.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "image/DibFill.h"
#include "image/ImageDecoder.h"
#include "image/KrPictureTarget.h"

class KrDib;
class KrPainter;
class KrStream;
class ObjDataAttr;
struct KrFile;

struct KrImageMetafileHooks {
  // Kind (10, 11), natural size, bit count 16 and the size-from-picture flag
  // of plain, zlib or gzip metafile data; nonzero on success.
  int32_t (*info)(const uint8_t* data, uint32_t size, KrImageInfo* info);
  // Renders into a new image with its mask (0 x 0: the natural size); the
  // caller owns it. Null when the data is no metafile.
  KrDib* (*render)(const uint8_t* data, uint32_t size, int32_t width, int32_t height);
  // Plays into the painter's rectangle, cropped as the attributes (or null)
  // say: nonzero played, 0 failed, -1 nothing of the rectangle is on the
  // painter's target.
  int32_t (*draw)(KrPainter* painter, const KrRect& dest, const uint8_t* data, uint32_t size,
                  const ObjDataAttr* attributes);
  // Plays `length` bytes of a compound-file stream from `offset` (plain or
  // zlib data) into the painter's rectangle, on a surface of the visible
  // part: the same answers as `draw`. May be null.
  int32_t (*drawStream)(KrPainter* painter, const KrRect& dest, KrStream* stream,
                        uint32_t length, uint32_t offset);
};
// `hooks` must outlive every use (a static table); null removes them.
void KrSetImageMetafileHooks(const KrImageMetafileHooks* hooks);
const KrImageMetafileHooks* KrGetImageMetafileHooks();

// Metafile data held in files and streams is read into one block of at most
// this many bytes.
constexpr uint32_t kImageMaxMetafileBlock = 64u << 20;

// Kind by content (14-17 folded) and by file-name extension.
int32_t KrDibDetectKind(const uint8_t* data, int32_t length, int32_t total);
int32_t KrDibKindFromName(const char* name);

// Header information; 1 with info filled, 0 otherwise. The engine error word
// is put back on success; a missing file sets it to -4.
int32_t KrImageInfoFromFile(const char* path, KrImageInfo* info);
int32_t KrImageInfoFromMemory(const uint8_t* data, int32_t length, KrImageInfo* info);
// From the stream's current position; kind 0 is found from the first 108
// bytes, any other kind (also an Office blip code) is taken as given. The
// stream is put back where it was.
int32_t KrImageInfoFromStream(KrStream* stream, int32_t kind, int32_t length, KrImageInfo* info);

// The size to decode a width x height picture at: fitted into 1.5 (large:
// 2.0) screens, enlarged for a crop, then shrunk by whole factors until a
// trial allocation with a tenth of the host's free memory spare succeeds.
KrSize32 KrDibFitDecodeSize(int32_t width, int32_t height, int32_t kind, int32_t bitCount,
                            int32_t length, int large, const ObjDataAttr* attributes,
                            const KrPictureTarget* target);

// The percentage the fitted decode starts from (the engine context's picture
// quality; 80 without a context).
int32_t KrPictureQuality();

// Metafile kinds: 10, 11, 15, 16, 18, 19 and the blip codes 534, 980.
bool KrIsMetafileKind(int32_t kind);
