// KrRegion: a clip region. An ordered list of shapes (rectangles, rounded
// rectangles, ellipses, polygons, poly-polygons, recorded paths), each with
// a combine mode, turned on demand into an 8-bit coverage mask of the target
// size (0 outside, 255 inside) that the base renderer multiplies every run
// by. Layer 0 holds the region's own shapes and is drawn incrementally;
// every combined region becomes a further layer, merged into the mask with
// its first element's mode.
//
// Payloads are owned by the region (engine heap). An empty region does not
// clip: every in-range point is inside.
#pragma once

#include <cstdint>

#include "common/geometry/KrPoint.h"
#include "graphics/raster/KrCellRasterizer.h"

class GfxObjList;

class KrRegion {
 public:
  enum Kind : uint8_t {
    kRect = 0,
    kRoundRect = 1,
    kEllipse = 2,
    kPolygon = 3,
    kPolyPolygon = 4,
    kPath = 5,
  };
  enum Mode : uint8_t {
    kUnion = 0,
    kIntersect = 1,
    kXor = 2,
    kDifference = 3,
    kReverseDifference = 4,
    kCopy = 5,
  };
  static constexpr uint32_t kFlagEvenOdd = 0x1;

  // Payloads: rectangles, round rectangles and ellipses are int32 arrays of
  // 4, 6 and 4 values; polygons and poly-polygons these records.
  struct Polygon {
    int32_t count;
    KrPoint* points;  // owned
  };
  struct PolyPolygon {
    int32_t polygonCount;
    int32_t* counts;  // owned
    KrPoint* points;  // owned, the polygons one after the other
  };

  KrRegion();
  KrRegion(int32_t width, int32_t height);
  ~KrRegion();
  KrRegion(const KrRegion&) = delete;
  KrRegion& operator=(const KrRegion&) = delete;

  int32_t width() const { return m_nWidth; }
  int32_t height() const { return m_nHeight; }
  // Clears a non-empty region, then stores the size.
  void setSize(int32_t width, int32_t height);

  bool addRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t mode);
  bool addPolygon(const KrPoint* points, int32_t count, uint8_t mode);
  bool addPolyPolygon(const KrPoint* points, const int32_t* counts, int32_t polygonCount,
                      uint8_t mode);
  // Takes a copy of the recorded path; its figures are filled with the
  // region's fill rule. An empty or null path is refused.
  bool addPath(const GfxObjList* path, uint8_t mode);
  // Appends an owned payload (freed here also on failure); the region's
  // first element always gets mode 0.
  bool addEntry(void* payload, uint8_t kind, uint8_t mode);

  bool isEmpty() const { return m_nLayers == 0; }
  // on: non-zero winding; off: even-odd. Answers whether winding was on.
  bool setWinding(bool on);
  void clear();
  void releaseMask();
  bool copyTo(KrRegion& other) const;
  // A new region holding a copy (the caller owns it), or null.
  KrRegion* clone() const;
  bool combine(const KrRegion& other, int mode);
  bool buildMask();
  bool contains(int32_t x, int32_t y);
  // width x height bytes, or null until built.
  const uint8_t* mask() const { return m_pMask; }

  static void* operator new(size_t size);
  static void operator delete(void* p);

 private:
  struct Element {
    uint8_t kind;
    uint8_t mode;
    void* payload;
  };
  struct Layer {
    Element* items;
    int32_t count;
    int32_t capacity;
  };

  static void freePayload(uint8_t kind, void* payload);
  static void* copyPayload(uint8_t kind, const void* payload);
  static bool appendElement(Layer& layer, const Element& e);
  Layer* newLayer();
  void addOutline(const Element& e);
  void renderPending(uint8_t* plane, bool& pending);
  void drawList(const Layer& layer, int32_t start, uint8_t* plane, bool firstAsUnion);
  bool shapeBox(const Element& e, int32_t box[4]) const;
  void mergeBox(uint8_t* plane, const uint8_t* shape, uint8_t constant, int mode,
                const int32_t box[4]);

  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
  uint8_t* m_pMask = nullptr;   // owned
  Layer** m_pLayers = nullptr;  // owned array of owned layers
  int32_t m_nLayers = 0;
  int32_t m_nLayerCapacity = 0;
  int32_t m_nAppliedLayer = 0;
  int32_t m_nAppliedElements = 0;
  KrCellRasterizer m_rasterizer;
  uint32_t m_nFlags = 0;
};
