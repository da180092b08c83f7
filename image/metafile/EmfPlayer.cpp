// EMF record playback. A record is its type (uint32 at 0), its size in bytes
// (uint32 at 4) and its parameters from 8, little-endian. Records are walked
// in place from EMR_HEADER; one shorter than 8 bytes or reaching past the data
// ends playback, one whose counts or offsets reach past its own size is
// skipped. The EMF+ records of an EMF+-only metafile, inside EMR_COMMENT,
// are drawn by EmfPlusPlayer.cpp.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "common/geometry/KrMath.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/fills/KrRegion.h"
#include "image/metafile/EmfPlus_p.h"
#include "image/metafile/MfPlayer_p.h"

int32_t MfBrushStyleOf(uint32_t style, uint32_t hatch);
int32_t MfPenStyleOf(uint32_t style);
int32_t MfEscapementOf(int32_t tenths);

namespace {

// Builds the outer matrix that lays the picture's frame onto the target rectangle. The frame is in
// hundredths of a millimetre, the device size in pixels and millimetres. With a frame 10000 wide
// on a device of 1000 pixels and 250 mm, the frame spans 1000 x 10000 / (100 x 250) = 400 pixels;
// a target 800 wide then gives m11 = 2.
void emfHeader(MfPlayback& pb, const MfRecord& rec) {
  MfDcState& st = pb.m_state;
  const int32_t fl = rec.s32(24), ft = rec.s32(28), fr = rec.s32(32), fb = rec.s32(36);
  const int32_t devCx = rec.s32(72), devCy = rec.s32(76), mmCx = rec.s32(80), mmCy = rec.s32(84);
  st.denX = MfClamp32(int64_t{fr} - fl);
  st.denY = MfClamp32(int64_t{fb} - ft);
  // Integer products, single-precision divisions, as the mapping has always
  // been computed.
  const float tw = static_cast<float>(int64_t{pb.m_target.right} - pb.m_target.left);
  const float th = static_cast<float>(int64_t{pb.m_target.bottom} - pb.m_target.top);
  const float fwx = mmCx != 0 ? static_cast<float>(int64_t{devCx} * (int64_t{fr} - fl)) /
                                    static_cast<float>(100 * int64_t{mmCx})
                              : 0.0f;
  const float fwy = mmCy != 0 ? static_cast<float>(int64_t{devCy} * (int64_t{fb} - ft)) /
                                    static_cast<float>(100 * int64_t{mmCy})
                              : 0.0f;
  st.outer = MfMatrix();
  // An empty frame or a zero device size would make the divisions below yield infinities, so the
  // default matrix stays in that case.
  if (fwx != 0 && fwy != 0 && std::isfinite(fwx) && std::isfinite(fwy)) {
    st.outer.m11 = tw / fwx;
    st.outer.m22 = th / fwy;
    // The frame's left and top in device pixels. The offsets are chosen so that this corner lands
    // on the target's corner: with the numbers above and a frame left of 500, left is 20 and dx is
    // the target's left minus 40.
    const float left = static_cast<float>(int64_t{fl} * devCx) / static_cast<float>(100 * int64_t{mmCx});
    const float top = static_cast<float>(int64_t{ft} * devCy) / static_cast<float>(100 * int64_t{mmCy});
    st.outer.dx = static_cast<float>(pb.m_target.left) - left * st.outer.m11;
    st.outer.dy = static_cast<float>(pb.m_target.top) - top * st.outer.m22;
  }
  st.updateMatrix();
  // nHandles sizes the table; slot 0 is reserved.
  pb.m_pRenderer->m_objects.resize(uint32_t{rec.u16(56)} + 1);
}

KrPoint mapped(const MfDcState& st, int32_t x, int32_t y) {
  KrPoint p;
  st.mapPoint(x, y, &p.x, &p.y);
  return p;
}

// Points of a poly record: count at 24, points from 28 (8 bytes, or 4 for
// the 16-bit forms). Empty when they reach past the record.
bool emfPoints(const MfDcState& st, const MfRecord& rec, bool small, bool dropRepeats,
               std::vector<KrPoint>* out) {
  const uint32_t n = rec.u32(24);
  const uint32_t each = small ? 4 : 8;
  // The product is taken in 64 bits: 0x20000000 points of 8 bytes would wrap to 0 in 32 bits and
  // pass. The test also comes before the reserve, so a false count cannot ask for more memory than
  // the record's size accounts for.
  if (!rec.has(28, uint64_t{n} * each)) return false;
  out->reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t off = 28 + each * i;
    const KrPoint p = small ? mapped(st, rec.s16(off), rec.s16(off + 2))
                            : mapped(st, rec.s32(off), rec.s32(off + 4));
    // Points are compared after mapping, so two that differ in the record but fall on the same
    // device point count as one. Only neighbours are merged: a last point equal to the first
    // stays. Callers test the reduced count.
    if (dropRepeats && !out->empty() && out->back().x == p.x && out->back().y == p.y) continue;
    out->push_back(p);
  }
  return true;
}

// Draws several lines or polygons from one record: the number of parts is at 24, the total of
// points at 28, a 32-bit count for each part from 32, and the points directly after the counts.
// With 3 parts the points start at 32 + 3 x 4 = 44.
void emfPolyPoly(MfPlayback& pb, const MfRecord& rec, bool small, bool polygon) {
  const uint32_t p = rec.u32(24), total = rec.u32(28);
  const uint32_t each = small ? 4 : 8;
  if (p == 0 || !rec.has(32, uint64_t{p} * 4)) return;
  const uint64_t ptsOff = 32 + uint64_t{p} * 4;
  // Both the counts and the points must lie in the record before anything is allocated or read;
  // the offsets are 64-bit, so large counts cannot wrap past the test.
  if (!rec.has(ptsOff, uint64_t{total} * each)) return;
  std::vector<uint16_t> counts(p);
  uint64_t sum = 0;
  for (uint32_t i = 0; i < p; ++i) {
    const uint32_t c = rec.u32(32 + 4 * i);
    sum += c;
    // The painter takes 16-bit counts for polygons, so a larger one is held at 65535 instead of
    // wrapping: 65536 would otherwise become 0.
    counts[i] = static_cast<uint16_t>(std::min<uint32_t>(c, 0xFFFF));
  }
  if (sum > total) return;  // counts reach past the points
  std::vector<KrPoint> pts(total);
  for (uint32_t i = 0; i < total; ++i) {
    const uint32_t off = static_cast<uint32_t>(ptsOff) + each * i;
    pts[i] = small ? mapped(pb.m_state, rec.s16(off), rec.s16(off + 2))
                   : mapped(pb.m_state, rec.s32(off), rec.s32(off + 4));
  }
  if (polygon) {
    // Narrowed counts must still lie inside the points.
    uint64_t narrowed = 0;
    for (uint16_t c : counts) narrowed += c;
    if (narrowed <= total) pb.m_pPainter->polyPolygon(pts.data(), counts.data(), static_cast<int32_t>(p));
    return;
  }
  uint64_t at = 0;
  for (uint32_t i = 0; i < p; ++i) {
    // The count is read again from the record, since the copy in counts is cut to 16 bits and
    // would shorten a long line and misplace the ones after it. The sum test above keeps at + c
    // within the points.
    const uint32_t c = rec.u32(32 + 4 * i);
    pb.m_pPainter->polyline(pts.data() + at, c);
    at += c;
  }
}

// Maps two opposite corners. A mapping that flips an axis swaps them, giving left > right or top >
// bottom; normalize puts them back in order, and without it the caller gets them as mapped.
KrRect mappedBox(const MfDcState& st, const MfRecord& rec, uint32_t off, bool normalize) {
  const KrPoint a = mapped(st, rec.s32(off), rec.s32(off + 4));
  const KrPoint b = mapped(st, rec.s32(off + 8), rec.s32(off + 12));
  KrRect r(a.x, a.y, b.x, b.y);
  if (normalize) r.normalize();
  return r;
}

// Draws one string. base is 36 for a record with a single string, and 40 or more for the items of
// a poly text record, so the tests for 36 below tell the two kinds apart; only single strings use
// the current position or the shift for turned text.
void emfText(MfPlayback& pb, const MfRecord& rec, bool wide, uint32_t base) {
  // EMRTEXT at `base`: reference (0, 4), count (8), string offset (12) from the record start.
  MfDcState& st = pb.m_state;
  const uint32_t count = rec.u32(base + 8), offset = rec.u32(base + 12);
  if (count == 0) return;
  if (!rec.has(offset, uint64_t{count} * (wide ? 2 : 1))) return;
  int32_t x, y;
  // Alignment bit 0 is TA_UPDATECP: the string starts at the painter's current position and the
  // reference point in the record is ignored.
  if (base == 36 && (st.textAlign & 1)) {
    x = MfFloatToInt(pb.m_pPainter->m_dCurX);
    y = MfFloatToInt(pb.m_pPainter->m_dCurY);
  } else if (base == 36) {
    st.mapPoint(rec.s32(base), rec.s32(base + 4), &x, &y);
  } else {
    x = st.mapX(rec.s32(base));
    y = st.mapY(rec.s32(base + 4));
  }
  // The turn in degrees, from the cosine in m11: 0.5 gives about 60. A world transform that
  // enlarges has m11 above 1, where acos would return NaN, so the value is held to -1..1 and an
  // m11 of 2 counts as no turn. The arc cosine has no sign; the direction comes from m21 below.
  const int32_t theta = MfFloatToInt(
      std::acos(std::max(-1.0f, std::min(1.0f, st.inner.m11))) * 180.0 / 3.1415927);
  const MfFont* font = static_cast<const MfFont*>(st.font.get());
  // Equal m12 and m21, both zero in a plain scaling, mean that there is no rotation, even though
  // an m11 below 1 gives a nonzero theta.
  if (base == 36 && theta != 0 && st.inner.m12 != st.inner.m21 && font != nullptr) {
    const int32_t h = font->m_nHeight;
    // Moves the start of turned text by the font's height across and half of it down or up. With a
    // height of 20, a positive m21 shifts it by (-20, +10), otherwise by (+20, -10).
    if (st.inner.m21 > 0) {
      x -= h, y += h / 2;
    } else {
      x += h, y -= h / 2;
    }
  }
  if (wide) {
    std::vector<uint16_t> units(count);
    // The string's offset comes from the record and need not be even, so the units are read one at
    // a time and not through a 16-bit pointer.
    for (uint32_t i = 0; i < count; ++i) units[i] = rec.u16(offset + 2 * i);
    pb.drawText(units.data(), static_cast<int32_t>(count), x, y, nullptr);
  } else {
    pb.textOut8(x, y, rec.p + offset, count, nullptr);
  }
}

// Builds a font from the LOGFONT that starts at 12. The height is mapped to device units now, with
// the mapping in force at creation, so later window or viewport changes do not resize the font.
MfFont* emfFont(const MfDcState& st, const MfRecord& rec) {
  MfFont* font = new MfFont();
  const int32_t h = KrAbs(st.mapHeight(rec.s32(12)));
  // Neither a height of zero nor one that maps to zero may reach the text drawing as 0, so it
  // becomes 1.
  font->m_nHeight = h == 0 ? 1 : h;
  // In a LOGFONT a positive height means the cell and a negative one the characters. The sign is
  // taken from the record, because KrAbs has removed it from h and a flipped mapping could have
  // changed it.
  font->m_bCellHeight = rec.s32(12) > 0;
  font->m_nEscapement = MfEscapementOf(rec.s32(20));
  font->m_nWeight = rec.s32(28);
  // These bytes are read straight from the record's memory, so each is tested against the record's
  // size first; one that lies outside counts as 0.
  font->m_bItalic = rec.has(32, 1) ? rec.p[32] : 0;
  font->m_bUnderline = rec.has(33, 1) ? rec.p[33] : 0;
  font->m_bStrikeOut = rec.has(34, 1) ? rec.p[34] : 0;
  font->m_nCharset = rec.has(35, 1) ? rec.p[35] : 0;
  for (uint32_t i = 0; i < 32; ++i) font->m_face[i] = rec.u16(40 + 2 * i);
  return font;
}

MfBrush* emfMonoBrush(const MfRecord& rec) {
  const uint32_t offBmi = rec.u32(16);
  // The loop below reads up to offBmi + 40 + 4 x 7 = offBmi + 68, inside the 72 bytes tested here.
  // On null the caller fills the slot with a placeholder.
  if (offBmi == 0 || !rec.has(offBmi, 72)) return nullptr;
  MfBrush* brush = new MfBrush(0, 7);
  for (int i = 0; i < 8; ++i) brush->m_pattern[i] = rec.p[offBmi + 40 + 4 * i];
  return brush;
}

// Makes a brush from a bitmap whose header and pixel bits are placed separately in the record.
// Null means that the bitmap could not be used, and the caller then leaves the table as it was.
MfBrush* emfDibBrush(const MfRecord& rec) {
  const uint32_t usage = rec.u32(12), offBmi = rec.u32(16), cbBmi = rec.u32(20);
  const uint32_t offBits = rec.u32(24), cbBits = rec.u32(28);
  // Usage 1 is DIB_PAL_COLORS: the colour table holds indices into a logical palette and not
  // colours. Such a bitmap is not decoded; the brush is 0xFFFFFF without an image.
  if (usage == 1) return new MfBrush(0xFFFFFF, 1);
  if (!rec.has(offBmi, cbBmi) || !rec.has(offBits, cbBits) || cbBmi < 40) return nullptr;
  KrDib* image = nullptr;
  // When the bits directly follow the header the DIB is already packed and is decoded in place,
  // for example a header at 32 of 40 bytes and bits at 72. Testing offBits >= offBmi first keeps
  // the unsigned difference from wrapping.
  if (offBits >= offBmi && cbBmi == offBits - offBmi) {
    image = MfDecodeDib(rec.p + offBmi, cbBmi + cbBits, 0, 0);
  } else {
    const uint32_t header = MfDibHeaderPart(rec.p + offBmi, cbBmi);
    if (header == 0) return nullptr;
    // With a gap between the parts, or the bits placed first, the decoder still needs one packed
    // block, so the header part and the bits are joined in a temporary one.
    std::vector<uint8_t> block(uint64_t{header} + cbBits);
    std::memcpy(block.data(), rec.p + offBmi, header);
    std::memcpy(block.data() + header, rec.p + offBits, cbBits);
    image = MfDecodeDib(block.data(), static_cast<uint32_t>(block.size()), 0, 0);
  }
  if (image == nullptr) return nullptr;
  MfBrush* brush = new MfBrush(0, 8);
  brush->m_pImage = image;
  return brush;
}

// Adds the rectangles of a RGNDATA to the region. The count lies 8 bytes into that block and the
// rectangles 32: emfFillRgn has the block at 32 and passes 40 and 64, while the clip record has it
// at 16 and passes 24 and 48. A count reaching past the record adds nothing.
void emfRegionRects(const MfRecord& rec, uint32_t countOff, uint32_t rectsOff, MfDcState& st,
                    KrRegion* region) {
  const uint32_t n = rec.u32(countOff);
  if (!rec.has(rectsOff, uint64_t{n} * 16)) return;
  for (uint32_t i = 0; i < n; ++i) {
    const KrRect r = mappedBox(st, rec, rectsOff + 16 * i, true);
    region->addRect(r.left, r.top, r.right, r.bottom, KrRegion::kUnion);
  }
}

// Fills a region by making it the clip and filling its bounding box, so only the part inside the
// region is painted.
void emfFillRgn(MfPlayback& pb, const MfRecord& rec) {
  MfObject* object = pb.m_pRenderer->m_objects.at(rec.u32(28));
  if (object == nullptr || object->m_nType != MfObject::kBrush) return;
  // Tested before the state or the painter is touched, so a record with a false count is skipped
  // without leaving anything changed.
  if (!rec.has(64, uint64_t{rec.u32(40)} * 16)) return;
  const KrRect bounds = mappedBox(pb.m_state, rec, 48, true);
  pb.m_state.brush.set(object);
  KrBrush temp;
  pb.setupBrush(&temp, static_cast<MfBrush*>(object));
  KrBrush* previous = pb.m_pPainter->selectBrush(&temp);
  KrRegion region(pb.m_pPainter->m_nWidth, pb.m_pPainter->m_nHeight);
  emfRegionRects(rec, 40, 64, pb.m_state, &region);
  // Both region and temp are locals that end with this function, so the painter's earlier clip and
  // brush are put back before it returns.
  KrRegion* old = pb.m_pPainter->setClipRegion(&region);
  pb.m_pPainter->fillRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
  pb.m_pPainter->setClipRegion(old);
  if (old == nullptr) pb.m_pPainter->resetClipRegion();
  pb.m_pPainter->selectBrush(previous);
}

// Draws the gradient as a flat polygon through all its vertices, in the colour of the first one. A
// vertex takes 16 bytes from 36: x, y, then 16-bit red, green, blue and alpha.
void emfGradientFill(MfPlayback& pb, const MfRecord& rec) {
  const uint32_t n = rec.u32(24);
  if (n == 0 || !rec.has(36, uint64_t{n} * 16)) return;
  std::vector<KrPoint> pts(n);
  for (uint32_t i = 0; i < n; ++i) pts[i] = mapped(pb.m_state, rec.s32(36 + 16 * i), rec.s32(40 + 16 * i));
  // The channels are 16 bits wide and only the high byte of each is used: a red of 0x8000 gives
  // 0x80, in the lowest byte of the colour.
  const uint32_t color = (rec.u16(44) >> 8) | ((rec.u16(46) >> 8) << 8) | ((rec.u16(48) >> 8) << 16);
  KrBrush brush(color);
  KrPen pen(1, 1, color);
  KrBrush* oldBrush = pb.m_pPainter->selectBrush(&brush);
  KrPen* oldPen = pb.m_pPainter->selectPen(&pen);
  pb.m_pPainter->polygon(pts.data(), n);
  pb.m_pPainter->selectBrush(oldBrush);
  pb.m_pPainter->selectPen(oldPen);
}

// Changes the world transform by the modes of GDI's ModifyWorldTransform: 1 resets it, 2 puts the
// record's matrix before the current one, 3 after it, and 4 replaces it. With a current scale of 2
// and a record that moves by 10, x = 0 becomes 20 under mode 2 but 10 under mode 3. An unknown
// mode leaves the transform as it is.
void emfModifyWorld(MfDcState& st, const MfRecord& rec) {
  MfMatrix x;
  x.m11 = rec.f32(8), x.m12 = rec.f32(12), x.m21 = rec.f32(16), x.m22 = rec.f32(20);
  x.dx = rec.f32(24), x.dy = rec.f32(28);
  switch (rec.u32(32)) {
    case 1:
      st.inner = MfMatrix();
      st.updateMatrix();
      break;
    case 2:
      st.inner = MfXformMultiply(x, st.inner);
      st.updateMatrix();
      break;
    case 3:
      st.inner = MfXformMultiply(st.inner, x);
      st.updateMatrix();
      break;
    case 4:
      st.inner = x;
      st.updateMatrix();
      break;
    default:
      st.updateMatrix();
      break;
  }
}

// A WMF carried whole in an EMR_COMMENT (identifier "GDIC", public kind
// 0x80000001): at 16 the kind, 20 version, 24 checksum, 28 flags, 32 the WMF
// size, 36 the WMF bytes.
struct NestedWmf {
  // Null until a WMF is found, then either a pointer into the record's own memory or into copy
  // below. A copied NestedWmf would still point at the first one's buffer, so it is passed by
  // pointer.
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  // A record read from a stream is overwritten by the next: the WMF is
  // kept in a copy of its own.
  std::vector<uint8_t> copy;
};

constexpr uint32_t kGdiCommentSignature = 0x43494447;  // "GDIC"
constexpr uint32_t kCommentWindowsMetafile = 0x80000001;

// Remembers the first WMF found in a comment; once data is set, later ones are ignored. Nothing is
// played here, because a record still to come may draw and make the WMF unneeded.
void findNestedWmf(const MfRecord& rec, NestedWmf* out, bool keep) {
  // The 24 bytes from 12 reach up to 36 and so cover each field read below, the WMF size at 32
  // included.
  if (out->data != nullptr || !rec.has(12, 24)) return;
  if (rec.u32(12) != kGdiCommentSignature || rec.u32(16) != kCommentWindowsMetafile) return;
  const uint32_t wmfSize = rec.u32(32);
  // A WMF header alone takes 18 bytes, so anything smaller cannot hold a picture.
  if (wmfSize < 18 || !rec.has(36, wmfSize)) return;
  out->data = rec.p + 36;
  out->size = wmfSize;
  if (keep) {
    out->copy.assign(rec.p + 36, rec.p + 36 + wmfSize);
    out->data = out->copy.data();
  }
}

// Records that put something on the page (EMF+ comments included, which
// draw EMF+-only pictures).
bool emfDraws(uint32_t type, const MfRecord& rec) {
  // The list also has types that emfPlayBody passes over, such as 41 and 46. They count all the
  // same: an EMF with one of them has a drawing of its own, so its nested WMF is not played in its
  // place.
  static constexpr uint8_t kDrawing[] = {2,  3,  4,  5,  6,  7,  8,   41,  42,  43, 44, 45,
                                         46, 47, 54, 55, 56, 62, 63,  64,  71,  72, 73, 74,
                                         76, 77, 78, 79, 80, 81, 83,  84,  85,  86, 87, 88,
                                         89, 90, 91, 92, 96, 97, 108, 114, 116, 118};
  // Other comments must not count as drawing, above all the one that carries the WMF: it would
  // keep its own WMF from being played.
  if (type == 70) return rec.has(12, 4) && rec.u32(12) == 0x2B464D45;  // "EMF+"
  return type <= 255 &&
         std::find(std::begin(kDrawing), std::end(kDrawing), type) != std::end(kDrawing);
}

// Plays the records in order and reports through nested and drew what EmfPlayRecords needs to
// decide about a WMF inside. The result is 1 on each way out: the end record, a bitmap record that
// returns 0, or the end of the records.
int8_t emfPlayBody(MetafileRenderer* renderer, KrPainter* painter, const KrRect& rect,
                   NestedWmf* nested, bool* drew) {
  MfPlayback pb(renderer, painter, rect, true);
  MfDcState& st = pb.m_state;
  MfRecordFetcher records(renderer, true, 0);
  MfRecord rec;
  // The slicer's step comes from the header's record count, in the first
  // record.
  const bool first = records.next(&rec);
  MfTimeSlicer slicer(first ? rec.u32(52) : 0, false);
  // Kept outside the loop because EMF+ comments build on what earlier ones have set.
  EmfPlusState plus;
  for (bool more = first; more; more = records.next(&rec)) {
    const uint32_t type = rec.u32(0);
    slicer.beforeRecord(renderer, records.offset());
    ++renderer->m_nRecordsPlayed;
    // Goes by the type alone, before the parameters are tested, so a drawing record that is
    // skipped later for a false count still rules out the nested WMF.
    if (!*drew && emfDraws(type, rec)) *drew = true;
    // New for each record: emfPoints only appends, so points left from an earlier record would be
    // drawn again.
    std::vector<KrPoint> pts;
    // The cases are the EMR_ numbers of the EMF format. Types 2 to 8 carry 32-bit points, and 85
    // to 91 are the same shapes in the same order with 16-bit points.
    switch (type) {
      case 1:
        emfHeader(pb, rec);
        break;
      case 2:
        // Repeated points are kept for Bezier curves, whose points are taken in threes after the
        // first. A control point may well equal its end point, and dropping it would shift the
        // role of all that follow.
        if (emfPoints(st, rec, false, false, &pts) && pts.size() > 1)
          painter->polyBezier(pts.data(), static_cast<uint32_t>(pts.size()));
        break;
      case 3:
        // The size is tested after repeats are dropped: a triangle with two neighbouring corners
        // on one device point has 2 points left and is not drawn.
        if (emfPoints(st, rec, false, true, &pts) && pts.size() > 2)
          painter->polygon(pts.data(), static_cast<uint32_t>(pts.size()));
        break;
      case 4:
        if (emfPoints(st, rec, false, true, &pts) && pts.size() > 1)
          painter->polyline(pts.data(), static_cast<uint32_t>(pts.size()));
        break;
      case 5:
        if (emfPoints(st, rec, false, false, &pts) && pts.size() > 1)
          painter->polyBezierTo(pts.data(), static_cast<uint32_t>(pts.size()));
        break;
      case 6:
        if (emfPoints(st, rec, false, true, &pts) && pts.size() > 1)
          painter->polylineTo(pts.data(), static_cast<uint32_t>(pts.size()));
        break;
      case 7:
      case 8:
        emfPolyPoly(pb, rec, false, type == 8);
        break;
      case 9:
        st.winExtX = rec.s32(8), st.winExtY = rec.s32(12);
        st.updateMapping();
        break;
      case 10:
        st.winOrgX = rec.s32(8), st.winOrgY = rec.s32(12);
        st.updateMapping();
        break;
      case 11:
        st.vpExtX = rec.s32(8), st.vpExtY = rec.s32(12);
        st.updateMapping();
        break;
      case 12:
        st.vpOrgX = rec.s32(8), st.vpOrgY = rec.s32(12);
        st.updateMapping();
        break;
      case 14:
        // The end record stops playback even when more data follows it.
        return 1;
      case 15: {
        const KrPoint p = mapped(st, rec.s32(8), rec.s32(12));
        painter->setPixel(p.x, p.y, rec.u32(16));
        break;
      }
      case 17:
        st.mapMode = rec.s32(8);
        break;
      case 18:
        st.bkMode = rec.s32(8);
        break;
      case 19:
        // GDI's ALTERNATE (1) becomes 0; WINDING (2) and any other value become 1. The painter's
        // own field is set as well, since it is the painter that fills.
        st.fillMode = rec.u32(8) == 1 ? 0 : 1;
        painter->m_nFillMode = st.fillMode;
        break;
      case 20:
        st.rasterMode = rec.s32(8);
        painter->setMixMode(st.rasterMode);
        break;
      case 22:
        st.textAlign = rec.s32(8);
        break;
      case 24:
        pb.setTextColor(rec.u32(8));
        break;
      case 25:
        st.bkColor = rec.u32(8);
        break;
      case 27: {
        const KrPoint p = mapped(st, rec.s32(8), rec.s32(12));
        painter->moveTo(p.x, p.y);
        break;
      }
      case 54: {
        const KrPoint p = mapped(st, rec.s32(8), rec.s32(12));
        painter->lineTo(p.x, p.y);
        break;
      }
      case 30: {
        const KrRect r = mappedBox(st, rec, 8, false);
        painter->intersectClipRect(r.left, r.top, r.right, r.bottom);
        painter->clipRect(&st.clip);
        break;
      }
      case 31:
      case 32:
        st.updateMapping();
        break;
      case 33:
        pb.saveDC();
        break;
      case 34:
        pb.restoreDC();
        break;
      case 35:
        // The world transform as given: its offsets place what follows (the
        // window and viewport origins must not take them back).
        st.inner.m11 = rec.f32(8), st.inner.m12 = rec.f32(12), st.inner.m21 = rec.f32(16);
        st.inner.m22 = rec.f32(20), st.inner.dx = rec.f32(24), st.inner.dy = rec.f32(28);
        st.updateMatrix();
        break;
      case 36:
        emfModifyWorld(st, rec);
        break;
      case 37: {
        const uint32_t index = rec.u32(8);
        // The high bit marks a stock object, for example 0x80000007 for the black pen; it lies in
        // no table slot and so must not be used as an index. Index 0 is the reserved slot and
        // selects nothing.
        if (index & 0x80000000u) {
          pb.selectStock(index);
        } else if (index != 0) {
          pb.selectObject(renderer->m_objects.at(index));
        }
        break;
      }
      case 38:
      case 95:
      case 39:
      case 93:
      case 94:
      case 82:
      case 49: {
        const uint32_t index = rec.u32(8);
        if (index == 0 || index >= renderer->m_objects.size()) break;  // reserved or discarded
        MfObject* object = nullptr;
        if (type == 38) {
          // The width is mapped here, when the pen is created, so a later change of the mapping
          // does not alter it.
          object = new MfPen(rec.u32(24), st.mapWidth(rec.s32(16)), MfPenStyleOf(rec.u32(12)));
        } else if (type == 95) {
          object = new MfPen(rec.u32(40), st.mapWidth(rec.s32(32)), MfPenStyleOf(rec.u32(28)));
        } else if (type == 39) {
          object = new MfBrush(rec.u32(16), MfBrushStyleOf(rec.u32(12), rec.u32(20)));
        } else if (type == 93) {
          object = emfMonoBrush(rec);
          // The slot is still filled, so a later select of this index does not find the object
          // that was there before. The placeholder's type keeps code such as emfFillRgn from
          // treating it as a brush.
          if (object == nullptr) object = new MfObject(MfObject::kPlaceholder);
        } else if (type == 94) {
          object = emfDibBrush(rec);
          if (object == nullptr) break;  // the slot keeps its object
        } else if (type == 82) {
          object = emfFont(st, rec);
        } else {
          // Type 49 creates a palette, which is not used for drawing; the placeholder only keeps
          // the slot taken.
          object = new MfObject(MfObject::kPlaceholder);
        }
        renderer->m_objects.put(index, object);
        break;
      }
      case 40:
        renderer->m_objects.remove(rec.u32(8));
        break;
      case 42:
      case 43: {
        const KrRect r = mappedBox(st, rec, 8, true);
        if (type == 42) {
          painter->ellipse(r.left, r.top, r.right, r.bottom);
        } else {
          painter->rectangle(r.left, r.top, r.right, r.bottom);
        }
        break;
      }
      case 44: {
        const KrRect r = mappedBox(st, rec, 8, false);
        int32_t cw, ch;
        st.mapSize(rec.s32(24), rec.s32(28), &cw, &ch);
        painter->roundRect(r.left, r.top, r.right, r.bottom, cw, ch);
        break;
      }
      case 45:
      case 47: {
        const KrRect r = mappedBox(st, rec, 8, true);
        const KrPoint a = mapped(st, rec.s32(24), rec.s32(28));
        const KrPoint b = mapped(st, rec.s32(32), rec.s32(36));
        // The two points only give the directions in which the arc starts and ends, seen from the
        // centre of the box; they need not lie on the ellipse. Type 47, a pie, sets the last
        // argument.
        pb.arc(r.left, r.top, r.right, r.bottom, a.x, a.y, b.x, b.y, type == 47);
        break;
      }
      case 59:
        painter->beginPath(true);
        break;
      case 60:
        painter->endPath();
        break;
      case 61:
        painter->closeFigure();
        break;
      case 62:
        painter->fillPath();
        break;
      case 63:
        // Filled before it is stroked, so that the fill does not cover the inner half of the
        // outline.
        painter->fillPath();
        painter->strokePath();
        break;
      case 64:
        painter->strokePath();
        break;
      case 68:
        painter->abortPath();
        break;
      case 67: {
        // Turns GDI's region modes into the painter's codes: AND (1) is 1, XOR (3) is 2, DIFF (4)
        // is 3, and OR or an unknown mode is 0. COPY (5) has no code of its own: the old clip is
        // dropped first, and intersecting with no clip leaves just the path.
        int32_t code = 0;
        switch (rec.u32(8)) {
          case 1:
            code = 1;
            break;
          case 3:
            code = 2;
            break;
          case 4:
            code = 3;
            break;
          case 5:
            painter->setClipRect(nullptr);
            painter->resetClipRegion();
            code = 1;
            break;
          default:
            break;
        }
        painter->selectClipPath(code);
        break;
      }
      case 71:
        emfFillRgn(pb, rec);
        break;
      case 75:
        if (rec.u32(12) == 5) {
          // No region data in copy mode means that clipping is taken away, not that everything is
          // clipped.
          if (rec.u32(8) == 0) {
            painter->setClipRect(nullptr);
            painter->resetClipRegion();
          } else {
            KrRegion region(painter->m_nWidth, painter->m_nHeight);
            emfRegionRects(rec, 24, 48, st, &region);
            painter->combineClipRegion(&region, KrRegion::kCopy);
          }
        }
        break;
      case 76:
      case 77:
      case 78:
      case 81:
      case 114:
        if (EmfBitmapRecord(&pb, rec, type) == 0) return 1;
        break;
      case 83:
      case 84:
        emfText(pb, rec, type == 84, 36);
        break;
      case 96:
      case 97: {
        // Poly text: string count at 36, 40-byte items from 40.
        const uint32_t n = rec.u32(36);
        if (!rec.has(40, uint64_t{n} * 40)) break;
        // Each item has the layout emfText expects, so item 1 has its base at 80. The string
        // offsets in the items still count from the start of the record.
        for (uint32_t i = 0; i < n; ++i) emfText(pb, rec, type == 97, 40 + 40 * i);
        break;
      }
      case 85:
      case 86:
      case 87:
      case 88:
      case 89:
        // One fetch serves all five shapes, with repeats kept because types 85 and 88 are Bezier
        // curves and need each point in its place.
        if (!emfPoints(st, rec, true, false, &pts)) break;
        if (type == 85) {
          if (pts.size() > 1) painter->framePolyBezier(pts.data(), static_cast<uint32_t>(pts.size()));
        } else if (type == 86) {
          painter->polygon(pts.data(), static_cast<uint32_t>(pts.size()));
        } else if (type == 87) {
          painter->polyline(pts.data(), static_cast<uint32_t>(pts.size()));
        } else if (type == 88) {
          painter->polyBezierTo(pts.data(), static_cast<uint32_t>(pts.size()));
        } else {
          painter->polylineTo(pts.data(), static_cast<uint32_t>(pts.size()));
        }
        break;
      case 90:
      case 91:
        emfPolyPoly(pb, rec, true, type == 91);
        break;
      case 118:
        emfGradientFill(pb, rec);
        break;
      case 70:
        // Records read from a stream share one buffer, so the WMF must be copied in that case;
        // otherwise a pointer into the data is enough.
        findNestedWmf(rec, nested, records.fromStream());
        EmfPlusComment(pb, plus, rec);
        break;
      default:
        break;  // not drawn by this player
    }
  }
  return 1;
}

}  // namespace

// An EMF whose only drawing is a WMF in a comment record plays that WMF in
// the header's frame, which the EMF maps onto the whole target rectangle.
int8_t EmfPlayRecords(MetafileRenderer* renderer, KrPainter* painter, const KrRect& rect) {
  // Must outlive the WMF's playback below, during which the renderer's data pointer refers to
  // bytes that this object may own.
  NestedWmf nested;
  bool drew = false;
  // The whole EMF is played first, since only then is it known that none of its records drew.
  const int8_t result = emfPlayBody(renderer, painter, rect, &nested, &drew);
  if (drew || nested.data == nullptr) return result;
  bool placeable = false;
  int16_t box[4];
  uint16_t upi = 0;
  // A header that cannot be read gives a negative start, and the EMF's own result stands. The box
  // and units of a placeable header are not used: the WMF fills rect, as the EMF's frame would.
  const int32_t start = WmfReadHeader(nested.data, nested.size, &placeable, box, &upi);
  if (start < 0) return result;
  // The record player reads from the renderer's data, size and stream, so these are pointed at the
  // WMF for the time of its playback and put back afterwards.
  const uint8_t* outerData = renderer->m_pData;
  const uint32_t outerSize = renderer->m_nSize;
  ImageStream* outerStream = renderer->m_pStream;
  // The WMF numbers its objects from the same table and saves states to the same list, so what the
  // EMF left there must go, or the WMF could select the EMF's objects. The EMF is over by now and
  // needs neither.
  renderer->m_objects.clear();
  renderer->m_savedStates.clear();
  renderer->m_pData = nested.data;
  renderer->m_nSize = nested.size;
  renderer->m_pStream = nullptr;
  int8_t played = 0;
  try {
    played = WmfPlayRecords(renderer, painter, rect, static_cast<uint32_t>(start));
  } catch (...) {
    // An exception destroys nested on its way out; without this the renderer would keep a pointer
    // into freed memory and would have lost its stream.
    renderer->m_pData = outerData;
    renderer->m_nSize = outerSize;
    renderer->m_pStream = outerStream;
    throw;
  }
  renderer->m_pData = outerData;
  renderer->m_nSize = outerSize;
  renderer->m_pStream = outerStream;
  return played;
}
