// KrDrawRecord: the common base of the drawing records of a page list: the
// record's rectangle on the page (document units), its 16-bit index (a style
// index for most types, the shape kind of a shape object) and the working
// values the viewer keeps on it. Every record reads and writes itself in the
// record stream (common/streams/KrRecordStream.h): `read` is handed the body length
// after the caller has read the header and chosen the class by its type.
//
// Records of some types keep an optional alternate rectangle, the place the
// page reflow gives them; the getters answer it when asked for and present,
// else the record's own rectangle. It is never serialised.
#pragma once

#include <cstdint>

#include "kwp/records/KrViewerHeapNew.h"

class KrIODevice;
class KrRecordReader;
class KrRecordWriter;

class KrDrawRecord {
 public:
  KR_VIEWER_HEAP_NEW

  KrDrawRecord() = default;
  virtual ~KrDrawRecord() = default;
  KrDrawRecord(const KrDrawRecord&) = delete;
  KrDrawRecord& operator=(const KrDrawRecord&) = delete;

  virtual int32_t left(bool /*useAlternate*/) const { return x; }
  virtual int32_t top(bool /*useAlternate*/) const { return y; }
  virtual int32_t width(bool /*useAlternate*/) const { return w; }
  virtual int32_t height(bool /*useAlternate*/) const { return h; }
  // Only the records that hold an alternate rectangle keep one; this base
  // keeps none.
  virtual void setAltRect(int32_t, int32_t, int32_t, int32_t) {}
  virtual int32_t typeId() const = 0;
  // The body of `length` bytes: answers the bytes understood; the device
  // ends at the body's end. Records the stream does not carry read nothing.
  virtual int32_t read(KrIODevice* device, uint32_t length);
  // Header and body at the device's position: the bytes written (0 for a
  // record the stream does not carry).
  virtual int32_t write(KrIODevice* device) const;
  // Adds the serialised size, header included, to *total.
  virtual void serialSize(int64_t* total) const;

  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
  uint32_t viewerWord = 0;             // the viewer's; not serialised
  uint8_t viewerFlags[3] = {0, 0, 0};  // the viewer's; not serialised
  uint16_t index = 0;

 protected:
  // The rectangle (x, y, width, height) of the body.
  int32_t readRect(KrRecordReader& body);
  void writeRect(KrRecordWriter& body) const;
};

// A record that keeps an alternate rectangle.
class KrAltRectRecord : public KrDrawRecord {
 public:
  KrAltRectRecord() = default;
  ~KrAltRectRecord() override;

  int32_t left(bool useAlternate) const override {
    return useAlternate && m_pAlt != nullptr ? m_pAlt[0] : x;
  }
  int32_t top(bool useAlternate) const override {
    return useAlternate && m_pAlt != nullptr ? m_pAlt[1] : y;
  }
  int32_t width(bool useAlternate) const override {
    return useAlternate && m_pAlt != nullptr ? m_pAlt[2] : w;
  }
  int32_t height(bool useAlternate) const override {
    return useAlternate && m_pAlt != nullptr ? m_pAlt[3] : h;
  }
  // Made by the first call, overwritten by later ones; a record whose
  // alternate rectangle cannot be allocated keeps none.
  void setAltRect(int32_t ax, int32_t ay, int32_t aw, int32_t ah) override;
  bool hasAltRect() const { return m_pAlt != nullptr; }
  void clearAltRect();

 private:
  int32_t* m_pAlt = nullptr;  // owned: four values
};
