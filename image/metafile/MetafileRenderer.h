// The metafile player: Windows metafiles (WMF, with or without the
// placeable header) and enhanced metafiles (EMF) played as drawing calls on
// the painter, measured for their natural size, or rendered into a new
// 16-bit image with a transparency mask.
//
// The player walks the records of a metafile held in memory in place; every
// record is read through bounds-checked accessors, and a record whose counts,
// strings or offsets reach past its own size is skipped. Playback checks the
// time slice about ten times a picture: a WMF at each tenth of its bytes, an
// EMF every tenth of its header's record count (at least every 4,096).
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/KrRect.h"
#include "image/metafile/MfDcState.h"
#include "image/metafile/MfObject.h"

class ImageStream;
class KrDib;
class KrPainter;

// What MetafileGetInfo reports.
struct MetafileInfo {
  int32_t kind = 0;  // 10 WMF, 11 EMF
  int32_t width = 0;   // pixels at 96 per inch
  int32_t height = 0;
  uint8_t bitCount = 16;
  uint8_t sizeFromPicture = 0;  // 1: a placeable header or a mapping-mode record gave the size
};

class MetafileRenderer {
 public:
  static constexpr uint32_t kMaxSavedStates = 1024;
  // The rendered image never exceeds this many pixels nor this side.
  static constexpr int64_t kMaxRenderPixels = 4096 * 4096;
  static constexpr int32_t kMaxRenderSide = 16384;

  MetafileRenderer();
  ~MetafileRenderer();
  MetafileRenderer(const MetafileRenderer&) = delete;
  MetafileRenderer& operator=(const MetafileRenderer&) = delete;

  // Deletes every object, empties the object table and the saved states and
  // frees the exclusion mask.
  void reset();

  // Plays the bound data into the painter's target rectangle: 1 played, 0
  // neither format.
  int8_t play(KrPainter* painter, const KrRect& rect);

  // Records longer than this are not read into memory (a bitmap record is
  // then drawn from the stream, any other ends the playback).
  static constexpr uint32_t kMaxRecordBytes = 64u << 20;

  // Bound data (borrowed, set for one call): a memory block walked in place,
  // or a stream read record by record into the record buffer.
  const uint8_t* m_pData = nullptr;
  uint32_t m_nSize = 0;
  ImageStream* m_pStream = nullptr;
  // The record buffer for stream sources, reused from record to record.
  uint8_t* m_pRecord = nullptr;  // owned (engine heap)
  uint32_t m_nRecordCap = 0;

  MfObjectTable m_objects;
  std::vector<MfDcState> m_savedStates;
  // WMF exclusion mask: target-sized plane, 255 lets a bitmap pixel through.
  uint8_t* m_pMask = nullptr;  // owned (engine heap)
  int32_t m_nMaskWidth = 0;
  int32_t m_nMaskHeight = 0;
  // Records played by the last playback (tests and benchmarks).
  uint32_t m_nRecordsPlayed = 0;
  // Time checks made by the last playback.
  uint32_t m_nTimeChecks = 0;
  // Decode attempts of bitmaps drawn from the stream (tests).
  uint32_t m_nStreamDecodes = 0;

  void freeMask();
  void freeRecord();
  // The record buffer at `length` bytes or more (reused, or freed and made
  // anew at exactly `length`); null when it cannot be had.
  uint8_t* recordBuffer(uint32_t length);
};

// 1 for a WMF or an EMF (info filled), 0 otherwise. keepSize 1 keeps a
// placeable header's size as it is.
int8_t MetafileGetInfo(MetafileRenderer* renderer, const uint8_t* data, uint32_t size,
                       MetafileInfo* info, int32_t keepSize);
// Renders into a new 16-bit image with a mask (0 where nothing was painted),
// fitted as the loaders ask (0 x 0: the natural size); null for data of
// neither format or when no image could be made. The caller owns the image.
KrDib* MetafileDraw(MetafileRenderer* renderer, const uint8_t* data, uint32_t size, int32_t width,
                    int32_t height);
// Plays into the caller's painter and rectangle; 1 played, 0 neither format.
int8_t MetafilePlay(MetafileRenderer* renderer, KrPainter* painter, const KrRect& rect,
                    const uint8_t* data, uint32_t size);

// The same over a stream. A memory stream (kind 2) is walked in place from
// its position; any other kind is read record by record, so that compressed
// and file sources are never held whole in memory.
int8_t MetafileGetInfo(MetafileRenderer* renderer, ImageStream* stream, MetafileInfo* info,
                       int32_t keepSize);
KrDib* MetafileDraw(MetafileRenderer* renderer, ImageStream* stream, int32_t width,
                    int32_t height);
int8_t MetafilePlay(MetafileRenderer* renderer, KrPainter* painter, const KrRect& rect,
                    ImageStream* stream);

// The size MetafileDraw renders at for a request and a natural size (the
// rendered-size cap applied).
void MetafileRenderSize(int32_t naturalWidth, int32_t naturalHeight, int32_t* width,
                        int32_t* height);
