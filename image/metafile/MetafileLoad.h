// Metafiles by stream kind: plain WMF/EMF data, zlib-compressed metafiles
// (the compressed picture kinds) and gzip files (.wmz, .emz), tried in that
// order. Compressed data is played through an inflating stream record by
// record, never inflated whole.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "image/metafile/MetafileRenderer.h"

class KrDib;
class KrPainter;
class ObjDataAttr;
class KrStream;
struct KrFile;

constexpr uint32_t kMetafileMaxInflated = 64u << 20;

// The inflated form of zlib (mode 1) or gzip (mode 2) data (for tools that
// show a picture's bytes) in a new engine-heap block (the caller frees it with KrFree); null when the data
// does not inflate or would exceed kMetafileMaxInflated.
uint8_t* MetafileInflate(const uint8_t* data, uint32_t size, int32_t mode, uint32_t* outSize);
// Kind and natural size of a metafile in memory; nonzero on success.
int32_t MetafileInfoFromMemory(const uint8_t* data, uint32_t size, MetafileInfo* info);
// Plays a metafile in memory into the painter's destination rectangle:
// nonzero when played, 0 for no data or failure, -1 for no painter or target
// or when nothing of the destination lies on the painter's target.
// `kind` 10 or 11 (or 0, not known) tries the plain data first, any other
// kind only the compressed forms. The attributes' crop widens the played
// picture so that its uncropped part fills the destination. With a cache
// image the picture is played into it at the visible size (over the
// target's pixels, or with a mask of its own when the attributes ask for no
// background) and copied back through the painter's clip rectangles; the
// cache keeps the picture only when the destination lies wholly on the
// target or no background was asked for (the caller then draws it).
int32_t MetafileDrawToPainter(KrPainter* painter, const KrRect& dest, const uint8_t* data,
                              uint32_t size, int32_t kind = 0,
                              const ObjDataAttr* attributes = nullptr, KrDib* cache = nullptr);
// The same for `length` bytes at a file's current position (plain, zlib,
// gzip), and for `length` bytes at `offset` of a compound-file stream
// (plain, zlib).
int32_t MetafileInfoFromFile(KrFile* file, int32_t length, MetafileInfo* info);
int32_t MetafileInfoFromOle(KrStream* stream, uint32_t length, uint32_t offset, MetafileInfo* info);
// Plays a metafile held in a compound-file stream: as MetafileDrawToPainter,
// 0 also for no stream or no length.
int32_t MetafileDrawOleToPainter(KrPainter* painter, const KrRect& dest, KrStream* stream,
                                 uint32_t length, uint32_t offset);

// Lets the picture loaders of the image layer reach the player (info,
// rendering into an image, drawing into a painter).
void MetafileInstallImageHooks();
