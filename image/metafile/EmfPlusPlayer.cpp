// EMF+ records of an EMF+-only metafile (one whose GDI records carry no
// picture of their own). They travel inside EMR_COMMENT records:
//
//   EMR_COMMENT: 0 type 70, 4 size, 8 data size, 12 "EMF+" (0x2B464D45),
//                16 the EMF+ records, each:
//   0 type (u16, 0x4001..), 2 flags (u16), 4 size (u32, with this header),
//   8 data size (u32), 12 data.
//
// Drawn here: solid, hatch and gradient brushes (as one colour), pens (width
// and brush colour), paths, rectangles, polygons, lines, ellipses, arcs and
// pies, Clear, and the world and page transforms with Save and Restore.
// Images, text, regions and clipping are not drawn. A dual metafile (its
// header's dual flag set) draws through its GDI records: its EMF+ records
// are skipped.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "graphics/painter/KrPainter.h"
#include "image/metafile/EmfPlus_p.h"
#include "image/metafile/MfPlayer_p.h"

namespace {

constexpr uint32_t kEmfPlusSignature = 0x2B464D45;  // "EMF+"
constexpr uint32_t kMaxPoints = 1u << 20;
constexpr double kPi = 3.14159265358979323846;

// Colour records are ARGB (blue in the low byte); the painter takes COLORREF.
uint32_t ToColorRef(uint32_t argb) {
  return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

EmfPlusMatrix Multiply(const EmfPlusMatrix& a, const EmfPlusMatrix& b) {
  // a then b (row vectors: p * a * b).
  EmfPlusMatrix r;
  r.m[0] = a.m[0] * b.m[0] + a.m[1] * b.m[2];
  r.m[1] = a.m[0] * b.m[1] + a.m[1] * b.m[3];
  r.m[2] = a.m[2] * b.m[0] + a.m[3] * b.m[2];
  r.m[3] = a.m[2] * b.m[1] + a.m[3] * b.m[3];
  r.m[4] = a.m[4] * b.m[0] + a.m[5] * b.m[2] + b.m[4];
  r.m[5] = a.m[4] * b.m[1] + a.m[5] * b.m[3] + b.m[5];
  return r;
}

EmfPlusMatrix ReadMatrix(const MfRecord& r, uint32_t off) {
  EmfPlusMatrix m;
  for (int i = 0; i < 6; ++i) {
    const float v = r.f32(off + 4 * i);
    m.m[i] = std::isfinite(v) ? v : (i == 0 || i == 3 ? 1.0f : 0.0f);
  }
  return m;
}

// Device pixels per page unit: 1 world, 2 pixel (and 1 display), 3 point,
// 4 inch, 5 document (1/300 inch), 6 millimetre.
float UnitScale(uint32_t unit, float dpi) {
  switch (unit) {
    case 3:
      return dpi / 72.0f;
    case 4:
      return dpi;
    case 5:
      return dpi / 300.0f;
    case 6:
      return dpi / 25.4f;
    default:
      return 1.0f;
  }
}

struct Drawing {
  MfPlayback& pb;
  EmfPlusState& s;

  EmfPlusMatrix toDevice() const {
    EmfPlusMatrix page;
    const float k = s.pageScale * UnitScale(s.pageUnit, s.dpiX);
    page.m[0] = k;
    page.m[3] = s.pageScale * UnitScale(s.pageUnit, s.dpiY);
    return Multiply(s.world, page);
  }
  KrPoint map(float x, float y) const {
    const EmfPlusMatrix m = toDevice();
    const double dx = double(x) * m.m[0] + double(y) * m.m[2] + m.m[4];
    const double dy = double(x) * m.m[1] + double(y) * m.m[3] + m.m[5];
    KrPoint p;
    pb.m_state.mapPoint(MfFloatToInt(dx), MfFloatToInt(dy), &p.x, &p.y);
    return p;
  }
  int32_t width(float w) const {
    const EmfPlusMatrix m = toDevice();
    const double scale = std::sqrt(std::fabs(double(m.m[0]) * m.m[3] - double(m.m[1]) * m.m[2]));
    return std::max(1, pb.m_state.mapWidth(MfFloatToInt(w * scale)));
  }
  // A brush as the record names it: an ARGB colour (flag set) or an object.
  bool brushColor(bool direct, uint32_t id, uint32_t* argb) const {
    if (direct) {
      *argb = id;
    } else {
      const EmfPlusObject* o = s.object(id);
      if (o == nullptr || o->kind != EmfPlusObject::kBrush) return false;
      *argb = o->color;
    }
    return (*argb >> 24) != 0;  // fully transparent draws nothing
  }
  void selectFill(uint32_t argb) {
    MfBrush* brush = new MfBrush(ToColorRef(argb), 1);
    pb.selectBrush(brush);
    MfObject::release(brush);
    MfPen* pen = new MfPen(0, 1, 0);
    pb.selectPen(pen);
    MfObject::release(pen);
  }
  bool selectStroke(uint32_t penId) {
    const EmfPlusObject* o = s.object(penId);
    if (o == nullptr || o->kind != EmfPlusObject::kPen || (o->color >> 24) == 0) return false;
    MfPen* pen = new MfPen(ToColorRef(o->color), width(o->width), 1);
    pb.selectPen(pen);
    MfObject::release(pen);
    MfBrush* none = new MfBrush(0, 0);
    pb.selectBrush(none);
    MfObject::release(none);
    return true;
  }
};

// count points from off: 16-bit integers (compressed) or floats.
bool ReadPoints(const MfRecord& r, uint32_t off, uint32_t count, bool compressed,
                std::vector<float>* xy) {
  const uint32_t each = compressed ? 4 : 8;
  if (count > kMaxPoints || !r.has(off, uint64_t{count} * each)) return false;
  xy->resize(size_t(count) * 2);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = off + each * i;
    float x = compressed ? float(r.s16(at)) : r.f32(at);
    float y = compressed ? float(r.s16(at + 2)) : r.f32(at + 4);
    if (!std::isfinite(x)) x = 0;
    if (!std::isfinite(y)) y = 0;
    (*xy)[2 * i] = x, (*xy)[2 * i + 1] = y;
  }
  return true;
}

// A brush object's colour: solid, hatch (its foreground) or a gradient (its
// first colour).
bool ReadBrush(const MfRecord& r, uint32_t off, uint32_t* argb) {
  const uint32_t type = r.u32(off + 4);
  switch (type) {
    case 0:  // solid: colour
      *argb = r.u32(off + 8);
      return true;
    case 1:  // hatch: style, foreground, background
      *argb = r.u32(off + 12);
      return true;
    case 3:  // path gradient: flags, wrap, centre colour
      *argb = r.u32(off + 16);
      return true;
    case 4:  // linear gradient: flags, wrap, rect (16), start colour, end colour
      *argb = r.u32(off + 32);
      return true;
    default:
      return false;
  }
}

// The pen's width and its brush's colour. Optional data follow the width by
// the flags' bits, in this order.
bool ReadPen(const MfRecord& r, uint32_t off, EmfPlusObject* pen) {
  const uint32_t flags = r.u32(off + 8);
  pen->width = r.f32(off + 16);
  if (!std::isfinite(pen->width) || pen->width < 0) pen->width = 1;
  uint32_t at = off + 20;
  if (flags & 0x01) at += 24;  // transform
  for (uint32_t bit : {0x02u, 0x04u, 0x08u, 0x10u, 0x20u, 0x40u, 0x80u}) {
    if (flags & bit) at += 4;
  }
  if (flags & 0x100) at += 4 + 4 * std::min<uint32_t>(r.u32(at), kMaxPoints);  // dash lengths
  if (flags & 0x200) at += 4;                                                  // alignment
  if (flags & 0x400) at += 4 + 4 * std::min<uint32_t>(r.u32(at), kMaxPoints);  // compound
  if (flags & 0x800) at += 4 + std::min<uint32_t>(r.u32(at), r.size);           // start cap
  if (flags & 0x1000) at += 4 + std::min<uint32_t>(r.u32(at), r.size);          // end cap
  return ReadBrush(r, at, &pen->color);
}

// A path object: version, count, flags (0x4000 16-bit points; 0x1000
// relative points and 0x2000 run-length types are not drawn), the points,
// then one type byte each.
bool ReadPath(const MfRecord& r, uint32_t off, EmfPlusObject* path) {
  const uint32_t count = r.u32(off + 4), flags = r.u32(off + 8);
  if ((flags & 0x3000) != 0) return false;  // relative points, run-length types
  const bool compressed = (flags & 0x4000) != 0;
  if (!ReadPoints(r, off + 12, count, compressed, &path->points)) return false;
  const uint32_t typesAt = off + 12 + count * (compressed ? 4 : 8);
  if (!r.has(typesAt, count)) return false;
  path->types.assign(r.p + typesAt, r.p + typesAt + count);
  return true;
}

void ObjectRecord(EmfPlusState& s, const MfRecord& r, uint16_t flags) {
  if (flags & 0x8000) return;  // an object continued over several records
  const uint32_t id = flags & 0xFF, type = (flags >> 8) & 0x7F;
  if (id >= EmfPlusState::kObjects) return;
  EmfPlusObject o;
  bool ok = false;
  if (type == 1) {
    o.kind = EmfPlusObject::kBrush;
    ok = ReadBrush(r, 12, &o.color);
  } else if (type == 2) {
    o.kind = EmfPlusObject::kPen;
    ok = ReadPen(r, 12, &o);
  } else if (type == 3) {
    o.kind = EmfPlusObject::kPath;
    ok = ReadPath(r, 12, &o);
  }
  s.objects[id] = ok ? o : EmfPlusObject();
}

void DrawPath(Drawing& d, const EmfPlusObject& path, bool fill) {
  KrPainter* painter = d.pb.m_pPainter;
  const std::vector<uint8_t>& types = path.types;
  const size_t n = types.size();
  auto at = [&](size_t i) { return d.map(path.points[2 * i], path.points[2 * i + 1]); };
  painter->beginPath(true);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t t = types[i] & 7;
    if (t == 0 || i == 0) {
      const KrPoint p = at(i);
      painter->moveTo(p.x, p.y);
    } else if (t == 3 && i + 2 < n && (types[i + 1] & 7) == 3 && (types[i + 2] & 7) == 3) {
      KrPoint c[3] = {at(i), at(i + 1), at(i + 2)};
      painter->polyBezierTo(c, 3);
      i += 2;
    } else {
      const KrPoint p = at(i);
      painter->lineTo(p.x, p.y);
    }
    if (types[i] & 0x80) painter->closeFigure();
  }
  painter->endPath();
  if (fill) {
    painter->fillPath();
  } else {
    painter->strokePath();
  }
}

// The four corners of a rectangle (x, y, width, height) as a polygon.
std::vector<KrPoint> Corners(const Drawing& d, float x, float y, float w, float h) {
  return {d.map(x, y), d.map(x + w, y), d.map(x + w, y + h), d.map(x, y + h)};
}

// An ellipse, or an arc of it (degrees, clockwise from the x axis), as a
// polygon of short chords in world space.
std::vector<KrPoint> EllipsePoints(const Drawing& d, float x, float y, float w, float h,
                                   float start, float sweep, bool pie) {
  std::vector<KrPoint> out;
  const double cx = x + w / 2.0, cy = y + h / 2.0, rx = w / 2.0, ry = h / 2.0;
  if (pie) out.push_back(d.map(float(cx), float(cy)));
  const int steps = 64;
  for (int i = 0; i <= steps; ++i) {
    const double a = (start + sweep * i / steps) * kPi / 180.0;
    out.push_back(d.map(float(cx + rx * std::cos(a)), float(cy + ry * std::sin(a))));
  }
  return out;
}

void Record(Drawing& d, uint16_t type, uint16_t flags, const MfRecord& r) {
  EmfPlusState& s = d.s;
  KrPainter* painter = d.pb.m_pPainter;
  const bool direct = (flags & 0x8000) != 0, compressed = (flags & 0x4000) != 0;
  const uint32_t penId = flags & 0xFF;
  std::vector<float> xy;
  uint32_t argb = 0;
  switch (type) {
    case 0x4001:  // header: flags bit 0 dual; version, flags, dpi x, dpi y
      s.dual = (flags & 1) != 0;
      if (r.u32(20) > 0 && r.u32(20) < 10000) s.dpiX = float(r.u32(20));
      if (r.u32(24) > 0 && r.u32(24) < 10000) s.dpiY = float(r.u32(24));
      s.seenHeader = true;
      break;
    case 0x4008:
      ObjectRecord(s, r, flags);
      break;
    case 0x4009: {  // clear: the whole picture in one colour
      argb = r.u32(12);
      if ((argb >> 24) == 0) break;
      d.selectFill(argb);
      const KrRect& t = d.pb.m_target;
      painter->rectangle(t.left, t.top, t.right, t.bottom);
      break;
    }
    case 0x400A:    // fill rects: brush, count, rects
    case 0x400B: {  // draw rects: count, rects (pen in the flags)
      const bool fill = type == 0x400A;
      const uint32_t at = fill ? 20 : 16;
      const uint32_t count = r.u32(at - 4);
      if (fill ? !d.brushColor(direct, r.u32(12), &argb) : !d.selectStroke(penId)) break;
      if (fill) d.selectFill(argb);
      const uint32_t each = compressed ? 8 : 16;
      if (count > kMaxPoints || !r.has(at, uint64_t{count} * each)) break;
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t o = at + each * i;
        const float x = compressed ? r.s16(o) : r.f32(o), y = compressed ? r.s16(o + 2) : r.f32(o + 4);
        const float w = compressed ? r.s16(o + 4) : r.f32(o + 8);
        const float h = compressed ? r.s16(o + 6) : r.f32(o + 12);
        if (!std::isfinite(x + y + w + h)) continue;
        std::vector<KrPoint> c = Corners(d, x, y, w, h);
        painter->polygon(c.data(), 4);
      }
      break;
    }
    case 0x400C:    // fill polygon: brush, count, points
    case 0x400D: {  // draw lines: count, points; flag 0x2000 closes them
      const bool fill = type == 0x400C;
      const uint32_t at = fill ? 20 : 16;
      if ((flags & 0x0800) != 0) break;  // relative points
      if (!ReadPoints(r, at, r.u32(at - 4), compressed, &xy) || xy.size() < 4) break;
      if (fill ? !d.brushColor(direct, r.u32(12), &argb) : !d.selectStroke(penId)) break;
      if (fill) d.selectFill(argb);
      std::vector<KrPoint> pts;
      for (size_t i = 0; i < xy.size(); i += 2) pts.push_back(d.map(xy[i], xy[i + 1]));
      if (!fill && (flags & 0x2000) != 0) pts.push_back(pts.front());
      if (fill) {
        painter->polygon(pts.data(), uint32_t(pts.size()));
      } else {
        painter->polyline(pts.data(), uint32_t(pts.size()));
      }
      break;
    }
    case 0x400E:    // fill ellipse: brush, rect
    case 0x400F:    // draw ellipse: rect
    case 0x4010:    // fill pie: brush, start, sweep, rect
    case 0x4011:    // draw pie: start, sweep, rect
    case 0x4012: {  // draw arc: start, sweep, rect
      const bool fill = type == 0x400E || type == 0x4010;
      const bool arc = type >= 0x4010;
      uint32_t at = fill ? 16 : 12;
      float start = 0, sweep = 360;
      if (arc) {
        start = r.f32(at), sweep = r.f32(at + 4);
        at += 8;
      }
      if (fill ? !d.brushColor(direct, r.u32(12), &argb) : !d.selectStroke(penId)) break;
      if (fill) d.selectFill(argb);
      if (!r.has(at, compressed ? 8 : 16)) break;
      const float x = compressed ? r.s16(at) : r.f32(at), y = compressed ? r.s16(at + 2) : r.f32(at + 4);
      const float w = compressed ? r.s16(at + 4) : r.f32(at + 8);
      const float h = compressed ? r.s16(at + 6) : r.f32(at + 12);
      if (!std::isfinite(x + y + w + h + start + sweep)) break;
      const bool pie = type == 0x4010 || type == 0x4011;
      std::vector<KrPoint> pts = EllipsePoints(d, x, y, w, h, start, arc ? sweep : 360, pie);
      if (fill) {
        painter->polygon(pts.data(), uint32_t(pts.size()));
      } else {
        if (pie) pts.push_back(pts.front());
        painter->polyline(pts.data(), uint32_t(pts.size()));
      }
      break;
    }
    case 0x4014:    // fill path: brush (path in the flags)
    case 0x4015: {  // draw path: pen (path in the flags)
      const EmfPlusObject* path = s.object(flags & 0xFF);
      if (path == nullptr || path->kind != EmfPlusObject::kPath || path->types.empty()) break;
      if (type == 0x4014) {
        if (!d.brushColor(direct, r.u32(12), &argb)) break;
        d.selectFill(argb);
      } else if (!d.selectStroke(r.u32(12))) {
        break;
      }
      DrawPath(d, *path, type == 0x4014);
      break;
    }
    case 0x4025:  // save: its index
      if (s.saved.size() < 4096) s.saved[r.u32(12)] = s.world;
      break;
    case 0x4026: {  // restore
      auto it = s.saved.find(r.u32(12));
      if (it != s.saved.end()) s.world = it->second;
      break;
    }
    case 0x402A:
      s.world = ReadMatrix(r, 12);
      break;
    case 0x402B:
      s.world = EmfPlusMatrix();
      break;
    case 0x402C:  // multiply: flag 0x2000 appends the matrix, else prepends it
    case 0x402D:  // translate
    case 0x402E:  // scale
    case 0x402F: {  // rotate
      EmfPlusMatrix m;
      if (type == 0x402C) {
        m = ReadMatrix(r, 12);
      } else if (type == 0x402D) {
        m.m[4] = r.f32(12), m.m[5] = r.f32(16);
      } else if (type == 0x402E) {
        m.m[0] = r.f32(12), m.m[3] = r.f32(16);
      } else {
        const double a = double(r.f32(12)) * kPi / 180.0;
        m.m[0] = float(std::cos(a)), m.m[1] = float(std::sin(a));
        m.m[2] = -m.m[1], m.m[3] = m.m[0];
      }
      bool finite = true;
      for (float v : m.m) finite = finite && std::isfinite(v);
      if (!finite) break;
      s.world = (flags & 0x2000) != 0 ? Multiply(s.world, m) : Multiply(m, s.world);
      break;
    }
    case 0x4030: {  // page transform: unit in the flags, scale
      const float scale = r.f32(12);
      s.pageUnit = flags & 0xFF;
      s.pageScale = std::isfinite(scale) && scale > 0 ? scale : 1.0f;
      break;
    }
    default:
      break;
  }
}

}  // namespace

const EmfPlusObject* EmfPlusState::object(uint32_t id) const {
  return id < kObjects && objects[id].kind != EmfPlusObject::kNone ? &objects[id] : nullptr;
}

void EmfPlusComment(MfPlayback& pb, EmfPlusState& state, const MfRecord& rec) {
  if (rec.u32(12) != kEmfPlusSignature) return;
  const uint32_t end = std::min<uint32_t>(rec.size, 12 + std::min<uint32_t>(rec.u32(8), rec.size));
  uint32_t pos = 16;
  Drawing d{pb, state};
  while (pos + 12 <= end) {
    const uint16_t type = static_cast<uint16_t>(rec.u16(pos));
    const uint16_t flags = static_cast<uint16_t>(rec.u16(pos + 2));
    const uint32_t size = rec.u32(pos + 4);
    if (size < 12 || size > end - pos) break;
    // Until a header says otherwise, and for a dual metafile, only the
    // header is read.
    if (type == 0x4001 || (state.seenHeader && !state.dual)) {
      Record(d, type, flags, MfRecord{rec.p + pos, size});
    }
    pos += size;
  }
}
