// Small records beside the image object: the picture cache's entry (an image
// with the attributes it was loaded with, a key and use counts), the clip
// list through which image drawing is clipped, and the corner quads of a
// picture turned in three dimensions.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"
#include "common/arrays/KrVector.h"
#include "image/KwpObjectBase.h"
#include "image/ObjDataAttr.h"

class KrDib;

class PictureCacheEntry : public KwpObjectBase {
 public:
  PictureCacheEntry();
  // Deletes the image; the attributes and the base go after it.
  ~PictureCacheEntry() override;

  // Stores the key, takes ownership of the image, stores the value.
  void set(uint32_t id, KrDib* image, int32_t value);
  void setAttributes(const ObjDataAttr* attributes);
  // Lowers the use count (and the hold count with alsoHolds); a count at 0
  // or saturated at 65,535 stays. 1 when the use count is now 0.
  int32_t release(int32_t alsoHolds);
  // A new entry over a copy of the image with the same value, holds and id
  // and one use; null without memory.
  PictureCacheEntry* clone() const;

  KrDib* m_pImage = nullptr;  // owned
  ObjDataAttr m_attr;
  int16_t m_nValue = 0;
  uint16_t m_nUses = 0;
  uint16_t m_nHolds = 0;
  uint32_t m_nId = 0;
  KrRect m_rect;  // empty after construction
};

// One clip rectangle and how it combines with what is there (5 replaces;
// other modes are the raster device's).
struct KrClipRecord {
  int32_t left, top, right, bottom;
  int32_t mode;
};

class KrClipList {
 public:
  KrClipList();
  ~KrClipList();
  KrClipList(const KrClipList&) = delete;
  KrClipList& operator=(const KrClipList&) = delete;

  void clear();
  // The record (copied) as the only entry; 0 without memory (list unchanged).
  int32_t setRecord(const KrClipRecord& record);
  // Appends a copy; 0 without memory.
  int32_t addRecord(const KrClipRecord& record);
  int32_t setRect(const KrRect& rect) { return setRecord({rect.left, rect.top, rect.right, rect.bottom, 5}); }
  int32_t addRect(const KrRect& rect, int32_t mode) {
    return addRecord({rect.left, rect.top, rect.right, rect.bottom, mode});
  }
  uint32_t count() const { return m_records.size(); }
  const KrClipRecord* at(uint32_t i) const { return static_cast<const KrClipRecord*>(m_records.at(i)); }

 private:
  KrVector m_records;  // owned records
};

struct KrQuadPoint {
  double x, y;
};

// A picture turned in three dimensions: the turn's parameters and its
// corners before (source) and after (projected) the turn.
class ImageTransform3D {
 public:
  static constexpr uint8_t kProjectedSet = 1;
  static constexpr uint8_t kSourceSet = 2;
  static constexpr uint8_t kSourceWithheld = 4;

  // The projection of the shape code: maps the four corners about the
  // centre (cx, cy) with the record's parameters. Installed by the shape
  // renderer; without it the projected corners are the source corners.
  using Projector = void (*)(ImageTransform3D& transform, double cx, double cy,
                             const KrQuadPoint in[4], KrQuadPoint out[4]);
  static void setProjector(Projector projector);

  ImageTransform3D(double a, double b, double c, int32_t w0, int32_t w1, int32_t w2,
                   int32_t distance);

  static void* operator new(size_t size);
  static void operator delete(void* p);

  void setProjected(const float points[8]);
  void setSource(const float points[8]);
  const KrQuadPoint* projected() const;
  const KrQuadPoint* source() const;
  // The source quad from the rectangle, then the projected one through the
  // projection.
  void setRect(double left, double top, double right, double bottom);
  const KrQuadPoint* setRectAndGet(double left, double top, double right, double bottom);

  double m_dParam[3];
  int32_t m_nWord[4];  // the fourth is a distance in document units
  KrQuadPoint m_projected[4];
  KrQuadPoint m_source[4];
  uint8_t m_nFlags = 0;
};

using KrPictureTransform = ImageTransform3D;
