// Inside the metafile player: bounded record access and the state of one
// playback, shared by the WMF and EMF record players.
#pragma once

#include <cstdint>
#include <cstring>

#include "common/geometry/KrRect.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPen.h"
#include "image/metafile/MetafileRenderer.h"

class KrRegion;
class KrString;

// One record: every read past its size answers 0 (and `has` says whether a
// range lies inside it).
struct MfRecord {
  const uint8_t* p = nullptr;
  uint32_t size = 0;

  bool has(uint64_t offset, uint64_t length) const {
    return offset <= size && length <= size - offset;
  }
  uint16_t u16(uint32_t off) const {
    return has(off, 2) ? static_cast<uint16_t>(p[off] | (p[off + 1] << 8)) : 0;
  }
  int32_t s16(uint32_t off) const { return static_cast<int16_t>(u16(off)); }
  uint32_t u32(uint32_t off) const {
    if (!has(off, 4)) return 0;
    return uint32_t{p[off]} | (uint32_t{p[off + 1]} << 8) | (uint32_t{p[off + 2]} << 16) |
           (uint32_t{p[off + 3]} << 24);
  }
  int32_t s32(uint32_t off) const { return static_cast<int32_t>(u32(off)); }
  float f32(uint32_t off) const {
    const uint32_t bits = u32(off);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
};

// The records of the bound data one by one: walked in place in a memory
// block, read into the renderer's record buffer from a stream. A bitmap
// record whose buffer cannot be had comes back as a stub (WMF: 8 bytes, the
// size word with bit 31 set and the function; EMF: 12 bytes, the type, 0 and
// the real size) with the stream just after the record's head, for the
// bitmap players to read the rest from the stream.
class MfRecordFetcher {
 public:
  // `start`: the first record's offset in the memory block; a stream is
  // already there.
  MfRecordFetcher(MetafileRenderer* renderer, bool emf, uint32_t start);
  // The next record; false ends the walk.
  bool next(MfRecord* rec);
  // The byte offset of the record `next` answered, from the first record.
  uint32_t offset() const { return m_nOffset; }
  bool fromStream() const { return m_pStream != nullptr; }

 private:
  bool nextInMemory(MfRecord* rec);
  bool nextFromStream(MfRecord* rec);

  MetafileRenderer* m_pRenderer;
  ImageStream* m_pStream;
  bool m_bEmf;
  uint32_t m_nStart;
  uint32_t m_nPos;
  uint32_t m_nOffset = 0;
  uint64_t m_nNext = 0;  // offset of the record after the current one
  int32_t m_nRecordEnd = 0;  // stream position after the current record
  bool m_bStub = false;      // the current record is a stub
};

// The bytes of the bound data (a stream's size), for the time checks.
uint32_t MfBoundSize(const MetafileRenderer* renderer);

// Stub records handed out by MfRecordFetcher.
inline bool MfWmfStub(const MfRecord& rec) { return (rec.u32(0) & 0x80000000u) != 0; }
inline bool MfEmfStub(const MfRecord& rec) { return rec.size == 12 && rec.u32(4) == 0; }

// The time check of the record loops: every max(1, expected / 10) records
// and at least every 4,096.
// WMF checks whenever a record starts in another tenth of the data's bytes,
// EMF every tenth of the header's record count (at least every 4,096).
class MfTimeSlicer {
 public:
  MfTimeSlicer(uint32_t total, bool byBytes);
  // Called before each record; `offset` is its byte offset from the first.
  void beforeRecord(MetafileRenderer* renderer, uint32_t offset);

 private:
  bool m_bBytes;
  uint32_t m_nStep;
  uint32_t m_nCount = 0;
  uint32_t m_nLast = 0;
};

// One playback: the loop's attribute objects and drawing state.
class MfPlayback {
 public:
  MfPlayback(MetafileRenderer* renderer, KrPainter* painter, const KrRect& rect, bool emf);
  ~MfPlayback();
  MfPlayback(const MfPlayback&) = delete;
  MfPlayback& operator=(const MfPlayback&) = delete;

  void saveDC();
  void restoreDC();
  void selectObject(MfObject* object);
  void selectPen(MfPen* pen);
  void selectBrush(MfBrush* brush);
  void selectFont(MfFont* font);
  void selectStock(uint32_t index);
  void setTextColor(uint32_t color);
  // The painter brush set up from a brush object (no selection).
  void setupBrush(KrBrush* target, const MfBrush* brush);

  // Text.
  void textOut8(int32_t x, int32_t y, const uint8_t* bytes, uint32_t count, const int16_t* advances);
  void drawText(const uint16_t* units, int32_t count, int32_t x, int32_t y, const int16_t* advances);
  void arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1, int32_t x2,
           int32_t y2, bool pie);
  void patBlt(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t rop);

  MetafileRenderer* m_pRenderer;
  KrPainter* m_pPainter;
  KrRect m_target;
  bool m_bEmf;
  MfDcState m_state;
  uint32_t m_nDepth = 0;
  KrPen m_pen;
  KrBrush m_brush;
  KrFontContext m_font;
  KrPen* m_pOldPen = nullptr;
  KrBrush* m_pOldBrush = nullptr;
  KrFontContext* m_pOldFont = nullptr;
  bool m_bFontSelected = false;
  MfPen* m_pDefaultPen = nullptr;      // one reference held
  MfBrush* m_pDefaultBrush = nullptr;  // one reference held
  KrRect m_savedClip;
  // EMF: the clip region the region records combine into (owned), and the
  // painter's own, put back at the end.
  KrRegion* m_pClipRegion = nullptr;
  KrRegion* m_pOldRegion = nullptr;
};

// The arc angle of a radial point around a centre, in whole degrees.
int32_t MfArcAngle(int32_t cx, int32_t cy, int32_t x, int32_t y);

// Record loops: answer 1 (a truncated or damaged metafile draws what it had).
int8_t WmfPlayRecords(MetafileRenderer* renderer, KrPainter* painter, const KrRect& rect,
                      uint32_t start);
int8_t EmfPlayRecords(MetafileRenderer* renderer, KrPainter* painter, const KrRect& rect);
// The header checks: the offset after the WMF header, or -1; 1 for an EMF.
int32_t WmfReadHeader(const uint8_t* data, uint32_t size, bool* placeable, int16_t box[4],
                      uint16_t* unitsPerInch);
int32_t EmfCheckHeader(const uint8_t* data, uint32_t size);
// The bounds scan of a WMF without a usable placeable header.
int32_t WmfScanBounds(const uint8_t* data, uint32_t size, uint32_t start, KrRect* out);

// Bitmaps (MfBitmap.cpp).
// A bare DIB of a record (header, palette, masks, bits; `length` bytes
// checked against the record by the caller) decoded into an engine image at
// width x height (0: its own size); null when it cannot be decoded.
// With `alpha`, a 32-bit bitmap's fourth byte is its transparency (the
// bitmap of EMR_ALPHABLEND). With `exact` (or `alpha`) the colours are not
// dithered, so that a raster operation combines the bitmap's own colours.
KrDib* MfDecodeDib(const uint8_t* dib, uint32_t length, int32_t width, int32_t height,
                   bool alpha = false, bool exact = false);
// The header part (40 + palette + masks) of a bare DIB, 0 when the header is
// unusable or does not fit in `available` bytes.
uint32_t MfDibHeaderPart(const uint8_t* dib, uint32_t available);
// The packed size (header part + rows) of a bare DIB, 0 when unusable.
uint64_t MfDibPackedSize(const uint8_t* dib, uint32_t available);
void MfDrawDib(MfPlayback* play, const uint8_t* dib, uint32_t length, int32_t x, int32_t y,
               int32_t width, int32_t height, uint32_t rop, int32_t srcX, int32_t srcY,
               bool useMask, bool alpha = false);
// Decodes the bare DIB at the stream's position at the destination size
// (smaller and smaller when memory is short) and draws it: 1, or 0 when no
// attempt decoded.
int8_t MfDrawDibFromStream(MfPlayback* play, ImageStream* stream, int32_t x, int32_t y,
                           int32_t width, int32_t height, uint32_t rop, int32_t srcX,
                           int32_t srcY);
void WmfBitmapRecord(MfPlayback* play, const MfRecord& rec, uint16_t function);
void WmfExcludeClipRect(MfPlayback* play, const MfRecord& rec);
int8_t EmfBitmapRecord(MfPlayback* play, const MfRecord& rec, uint32_t type);

constexpr uint32_t kMfSrcCopy = 0x00CC0020;
constexpr uint32_t kMfPatCopy = 0x00F00021;
constexpr uint32_t kMfPatInvert = 0x005A0049;
constexpr uint32_t kMfPatAndDest = 0x00A000C9;
