// GfxObjList: the painter's recorded path. While a path bracket is open the
// painter's shape operations append one entry each (geometry as the
// operation received it, rectangles normalised) instead of drawing; filling,
// stroking or clipping with the path reads the entries and leaves them.
//
// The list owns every payload and every block a payload points to (engine
// heap). An appender that cannot allocate returns false and leaves the list
// unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "common/arrays/KrTypedArray.h"

enum GfxObjKind : uint8_t {
  kGfxMoveTo = 0,
  kGfxLineTo = 1,
  kGfxRectangle = 2,
  kGfxRoundRect = 3,
  kGfxEllipse = 4,
  kGfxPolyline = 5,
  kGfxPolylineTo = 6,
  kGfxPolygon = 7,
  kGfxArc = 9,
  kGfxPolyBezier = 10,
  kGfxPolyBezierTo = 11,
  kGfxPolyPolygon = 12,
  kGfxCloseFigure = 14,
};

struct GfxPathPoint {
  double x;
  double y;
};

struct GfxRectEntry {
  int32_t left, top, right, bottom;
};

struct GfxRoundRectEntry {
  int32_t left, top, right, bottom;
  int32_t cornerWidth, cornerHeight;
};

struct GfxArcEntry {
  int32_t left, top, right, bottom;
  float startAngle, endAngle;  // degrees
  uint8_t variant;             // 0 arc, 1 pie, 2 from the current position
  uint8_t direction;           // the painter's arc direction when recorded
};

struct GfxCloseEntry {
  uint8_t closeFlag;
  uint8_t closeMode;
};

struct GfxPointArray {
  int32_t count;
  KrPoint* points;  // owned
};

struct GfxPolyPolygon {
  KrPoint* points;   // owned, the sum of the part counts
  uint16_t* counts;  // owned, one per part
  int32_t parts;

  // New record with copies of both blocks, or null.
  static GfxPolyPolygon* create(const KrPoint* points, const uint16_t* counts, int32_t parts);
};

class GfxObjList {
 public:
  GfxObjList();
  ~GfxObjList();
  GfxObjList(const GfxObjList&) = delete;
  GfxObjList& operator=(const GfxObjList&) = delete;

  static void* operator new(size_t size);
  static void operator delete(void* p);

  void clear();
  const GfxObjList* firstOrNull() const { return m_nCount != 0 ? this : nullptr; }
  int32_t count() const { return m_nCount; }
  GfxObjKind kind(int32_t i) const { return static_cast<GfxObjKind>(*m_kinds.elementAt(i)); }
  const void* entry(int32_t i) const { return *m_entries.elementAt(i); }

  bool addPoint(double x, double y, int8_t move);
  bool addItem16a(int32_t l, int32_t t, int32_t r, int32_t b);
  bool addItem24(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cw, int32_t ch);
  bool addItem16b(int32_t l, int32_t t, int32_t r, int32_t b);
  bool addItem28(int32_t l, int32_t t, int32_t r, int32_t b, float a1, float a2, uint8_t variant,
                 uint8_t direction);
  bool addCloseFigure(uint8_t flag, uint8_t mode);
  bool addPoints(const KrPoint* points, int32_t count, GfxObjKind kind);
  bool addPolyline(const KrPoint* points, int32_t count) {
    return addPoints(points, count, kGfxPolyline);
  }
  bool addPolylineTo(const KrPoint* points, int32_t count) {
    return addPoints(points, count, kGfxPolylineTo);
  }
  bool addPolygon(const KrPoint* points, int32_t count) {
    return addPoints(points, count, kGfxPolygon);
  }
  bool addPolyBezier(const KrPoint* points, int32_t count);
  bool addPolyBezierTo(const KrPoint* points, int32_t count);
  bool addPolyPolygon(const KrPoint* points, const uint16_t* counts, int32_t parts);

  static GfxPointArray* copyPoints(const KrPoint* points, int32_t count);
  // Deep copy, or null (also for an empty list).
  GfxObjList* clone() const;

 private:
  bool append(GfxObjKind kind, void* payload);
  static void freePayload(GfxObjKind kind, void* payload);

  int32_t m_nCount = 0;
  KrTypedArray<uint8_t> m_kinds;
  KrTypedArray<void*> m_entries;
};
