/*
 * Decodes the vertex, segment and guide arrays of a freeform from little-endian bytes and attaches
 * the result to a shape as custom properties. Each array passes one header check before its
 * elements are read. Vertices are required, whereas a refused segment array is replaced by a plain
 * open line and refused guides are left out. Decoding works on local vectors and hands them over
 * at the end, so a failed decode changes neither the caller's vectors nor the shape.
 */
#include "graphics/shape/KrOfficeArtFreeForm.h"

#include <algorithm>
#include <initializer_list>

#include "common/context/KrHeap.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeGeometryData.h"

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// An array of a property's complex data: its count, element size and
// elements; false unless the size is one the array may have and count x
// size fits the data behind the header.
bool ArrayOf(const uint8_t* data, size_t length, std::initializer_list<uint32_t> sizes,
             uint32_t* count, uint32_t* size, const uint8_t** elements) {
  // The header takes 6 bytes: the count at 0, the element size at 4, and two bytes between them
  // that are not read. The length check also keeps `length - 6` below from wrapping. The outputs
  // are written before the size is judged, so they count only when the result is true.
  if (data == nullptr || length < 6) return false;
  *count = U16(data);
  // Read as signed so that 0xFFF0 becomes -16 and yields an element size of 4.
  const int16_t element = static_cast<int16_t>(U16(data + 4));
  // Sizes of 0xFFF0 and up are a quarter of their negation.
  *size = element < 0 ? static_cast<uint32_t>(-static_cast<int32_t>(element)) / 4
                      : static_cast<uint32_t>(element);
  *elements = data + 6;
  if (std::find(sizes.begin(), sizes.end(), *size) == sizes.end()) return false;
  return uint64_t{*count} * *size <= length - 6;
}

// A path word as a segment command: the type in the top bits, the count
// below; escapes carry their code in bits 8-11.
GeometrySegment SegmentOf(uint16_t w) {
  // A count of 0 stands for one: 0x4000 is a move with count 1, 0x2003 a curve with count 3.
  const uint16_t counted = (w & 0xFFF) != 0 ? (w & 0xFFF) : 1;
  // A word that matches no case below keeps command 0.
  GeometrySegment g{0, w, w};
  switch (w >> 12) {
    case 0: case 1: g = {kSegLineTo, counted, w}; break;
    case 2: case 3: g = {kSegCurveTo, counted, w}; break;
    case 4: g = {kSegMoveTo, counted, w}; break;
    case 6: g = {kSegClose, 0, w}; break;
    case 8: g = {kSegEnd, 0, w}; break;
    case 10: case 11:
      switch ((w >> 8) & 15) {
        case 0: g = {kSegLineTo, counted, w}; break;
        // For the angle ellipses the low byte is divided by 3: 0xA203 gives count 1.
        case 1: g = {kSegAngleEllipseTo, static_cast<uint16_t>((w & 255) / 3), w}; break;
        case 2: g = {kSegAngleEllipse, static_cast<uint16_t>((w & 255) / 3), w}; break;
        // For the four arc commands the low byte is divided by 4, by dropping its two lowest bits:
        // 0xA308 gives count 2.
        case 3: g = {kSegArcTo, static_cast<uint16_t>((w >> 2) & 63), w}; break;
        case 4: g = {kSegArc, static_cast<uint16_t>((w >> 2) & 63), w}; break;
        case 5: g = {kSegClockwiseArcTo, static_cast<uint16_t>((w >> 2) & 63), w}; break;
        case 6: g = {kSegClockwiseArc, static_cast<uint16_t>((w >> 2) & 63), w}; break;
        case 7: g = {kSegQuadrantX, static_cast<uint16_t>(w & 255), w}; break;
        case 8: g = {kSegQuadrantY, static_cast<uint16_t>(w & 255), w}; break;
        case 10: g = {kSegNoFill, 0, w}; break;
        case 11: g = {kSegNoLine, 0, w}; break;
        default: break;
      }
      break;
    default: break;
  }
  return g;
}

}  // namespace

bool KrOfficeArtDecodeFreeForm(const KrOfficeArtFreeFormData& d,
                               std::vector<GeometryVertex>* vertices,
                               std::vector<GeometrySegment>* segments,
                               std::vector<GeometryGuide>* guides) {
  if (vertices == nullptr || segments == nullptr || guides == nullptr) return false;
  uint32_t n = 0, cb = 0;
  const uint8_t* e = nullptr;
  // Only 4-byte elements (two shorts) and 8-byte ones (two 32-bit words) are accepted, and `cb`
  // then selects how each vertex is read. This is the last check that can fail the decode.
  if (!ArrayOf(d.vertices, d.verticesSize, {4, 8}, &n, &cb, &e) || n == 0) return false;
  std::vector<GeometryVertex> v;
  v.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* q = e + i * cb;
    // Short coordinates are signed.
    const uint32_t x = cb == 8 ? U32(q)
                               : static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(U16(q))));
    // Without the sign extension a short of 0xFFFF would reach the operand decoder as 65535 and
    // not as -1.
    const uint32_t y = cb == 8 ? U32(q + 4)
                               : static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(U16(q + 2))));
    GeometryVertex vertex{};
    DecodeGeometryOperand(&vertex.x, x);
    DecodeGeometryOperand(&vertex.y, y);
    v.push_back(vertex);
  }
  std::vector<GeometrySegment> s;
  // An accepted array with a count of 0 gives an empty segment list, not the open line below.
  if (ArrayOf(d.segments, d.segmentsSize, {2}, &n, &cb, &e)) {
    for (uint32_t i = 0; i < n; ++i) {
      const GeometrySegment g = SegmentOf(U16(e + 2 * i));
      // A command like the one before it joins it.
      if (!s.empty() && s.back().command == g.command && g.command != kSegClose &&
          g.command != kSegEnd) {
        // Two line commands of 2 and 3 become one of 5. The sum is formed in 32 bits and held to
        // 0xFFF, so the cast to 16 bits cannot wrap.
        s.back().count = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{s.back().count} + g.count, 0xFFF));
      } else {
        s.push_back(g);
      }
    }
  } else {
    // Without segments the vertices make one open line.
    s.push_back(GeometrySegment{kSegMoveTo, 1, 0x4000});
    // Five vertices give a move of 1, a line of 4 and an end; a single vertex gives just the move
    // and the end.
    if (v.size() > 1) {
      s.push_back(GeometrySegment{
          kSegLineTo, static_cast<uint16_t>(std::min<size_t>(v.size() - 1, 0xFFF)), 1});
    }
    s.push_back(GeometrySegment{kSegEnd, 0, 0x8000});
  }
  std::vector<GeometryGuide> g;
  // Guides are optional: a refused array leaves the list empty and the decode still succeeds.
  if (ArrayOf(d.guides, d.guidesSize, {8}, &n, &cb, &e)) {
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* q = e + 8 * i;
      g.push_back(GeometryGuide{U16(q), static_cast<int16_t>(U16(q + 2)),
                                static_cast<int16_t>(U16(q + 4)), static_cast<int16_t>(U16(q + 6))});
    }
  }
  *vertices = std::move(v);
  *segments = std::move(s);
  *guides = std::move(g);
  return true;
}

bool KrShapeSetOfficeArtFreeForm(KrShape* shape, const KrOfficeArtFreeFormData& d) {
  if (shape == nullptr) return false;
  std::vector<GeometryVertex> v;
  std::vector<GeometrySegment> s;
  std::vector<GeometryGuide> g;
  // Decoding and the rectangle's allocation come before the first property is added, so either
  // failure returns with the shape as it was.
  if (!KrOfficeArtDecodeFreeForm(d, &v, &s, &g)) return false;
  auto* rect = static_cast<int32_t*>(KrMalloc(16));
  if (rect == nullptr) return false;
  for (int k = 0; k < 4; ++k) rect[k] = d.geometry[k];
  // Property 1 is the geometry rectangle, 2 the guides, 3 the vertices and 4 the segments. The
  // shape is given the pointers themselves, and nothing here frees them afterwards.
  shape->addCustomProp(1, rect);
  // Without guides property 2 is not added, so code reading the shape must accept its absence.
  if (!g.empty()) {
    auto* guides = new KrTypedArray<GeometryGuide>();
    for (const GeometryGuide& x : g) guides->append(x);
    shape->addCustomProp(2, guides);
  }
  auto* vertices = new KrTypedArray<GeometryVertex>();
  for (const GeometryVertex& x : v) vertices->append(x);
  auto* segments = new KrTypedArray<GeometrySegment>();
  for (const GeometrySegment& x : s) segments->append(x);
  shape->addCustomProp(3, vertices);
  shape->addCustomProp(4, segments);
  return true;
}
