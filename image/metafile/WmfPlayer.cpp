// WMF record playback. A record is its size in 16-bit words (uint32 at 0), its
// function number (uint16 at 4) and its parameters from 6, little-endian.
// Records are walked in place; one shorter than 3 words or reaching past the
// data ends playback, one whose counts or strings reach past its own size is
// skipped.
#include <algorithm>
#include <vector>

#include "common/text/KrCodePage.h"
#include "common/geometry/KrMath.h"
#include "graphics/painter/KrPainter.h"
#include "image/metafile/MfPlayer_p.h"

namespace {

// Converts a record's pen style to MfPen's numbering. Style 5 becomes 0 (none); 0 and unlisted
// values become 1 (solid).
int32_t penStyleOf(uint32_t s) {
  switch (s) {
    case 1:
      return 2;
    case 2:
      return 3;
    case 3:
      return 4;
    case 4:
      return 5;
    case 5:
      return 0;
    default:
      return 1;
  }
}

}  // namespace

int32_t MfBrushStyleOf(uint32_t style, uint32_t hatch) {
  if (style == 1) return 0;
  if (style == 2 && hatch >= 1 && hatch <= 5) return static_cast<int32_t>(hatch) + 1;
  return 1;
}

int32_t MfPenStyleOf(uint32_t style) { return penStyleOf(style); }

int32_t MfEscapementOf(int32_t tenths) {
  // Tenths of a degree become 360 - angle: 900 gives 90, then 270. The modulo brings negative
  // angles into range, so -900 gives 450 and then 90. Anything under a whole degree becomes 0.
  int32_t e = tenths / 10;
  if (e != 0) e = (360 - e) % 360;
  return e;
}

namespace {

// Maps n points (x, y as signed 16 bits from `off`), dropping repeats.
std::vector<KrPoint> mappedPoints16(const MfDcState& st, const MfRecord& rec, uint32_t off,
                                    uint32_t n, bool dropRepeats, bool fullPoint) {
  std::vector<KrPoint> pts;
  pts.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    KrPoint p;
    const int32_t x = rec.s16(off + 4 * i), y = rec.s16(off + 4 * i + 2);
    if (fullPoint) {
      st.mapPoint(x, y, &p.x, &p.y);
    } else {
      p.x = st.mapX(x);
      p.y = st.mapY(y);
    }
    // Repeats are judged after mapping, so points that differ in logical units but fall on one
    // pixel collapse too. The result can be shorter than n; callers must take the count from the
    // vector.
    if (dropRepeats && !pts.empty() && pts.back().x == p.x && pts.back().y == p.y) continue;
    pts.push_back(p);
  }
  return pts;
}

MfFont* wmfFont(const MfDcState& st, const MfRecord& rec) {
  MfFont* font = new MfFont();
  const int32_t h = KrAbs(st.mapHeight(rec.s16(6)));
  // At least 1, because the width percentage below divides by it.
  font->m_nHeight = h == 0 ? 1 : h;
  // Uses the record's own sign, since KrAbs has already dropped the sign of the mapped height.
  font->m_bCellHeight = rec.s16(6) > 0;
  const int32_t width = rec.s16(8);
  // Doubled so that a character width of half the height counts as 100 percent: at scale 1, width
  // 10 and height 20 give 100 * 20 / 20 = 100.
  const int32_t w = width == 0 ? 0 : st.mapWidth(MfClamp32(int64_t{width} * 2));
  font->m_nWidthPercent = w != 0 ? KrMulDiv(100, w, font->m_nHeight) : 0;
  font->m_nEscapement = MfEscapementOf(rec.s16(10));
  font->m_nWeight = rec.s16(14);
  font->m_bItalic = rec.has(16, 1) ? rec.p[16] : 0;
  font->m_bUnderline = rec.has(17, 1) ? rec.p[17] : 0;
  font->m_bStrikeOut = rec.has(18, 1) ? rec.p[18] : 0;
  font->m_nCharset = rec.has(19, 1) ? rec.p[19] : 0;
  // One byte more than the 32 that are read, so strlen finds a NUL even when the name fills the
  // field.
  char face[33] = {};
  for (uint32_t i = 0; i < 32 && rec.has(24 + i, 1); ++i) face[i] = static_cast<char>(rec.p[24 + i]);
  const int32_t n = static_cast<int32_t>(std::strlen(face));
  if (n > 0) {
    uint16_t units[33] = {};
    int32_t got = KrMultiByteToWideChar(0, face, n, units, 33);
    if (got <= 0) got = KrMultiByteToWideChar(kKrCodePageUtf8, face, n, units, 33);
    for (int32_t i = 0; i < got && i < 32; ++i) font->m_face[i] = units[i];
  }
  return font;
}

// META_DIBCREATEPATTERNBRUSH: a new DIB of the record's width, height and
// depth whose palette entries 0 and 1 are the text and background colours
// current now, and whose rows start with the first byte of each of the
// record's rows (so one-bit patterns up to 8 pixels wide come out whole).
// The brush draws it as an image pattern; a record whose bitmap cannot be
// made gives a placeholder, so that later object numbers keep their meaning.
MfObject* wmfDibPatternBrush(const MfDcState& st, const MfRecord& rec) {
  const uint32_t avail = rec.size > 10 ? rec.size - 10 : 0;
  const uint8_t* dib = rec.p + 10;
  const uint32_t header = MfDibHeaderPart(dib, avail);
  const MfRecord h{dib, avail};
  const int32_t width = header != 0 ? h.s32(4) : 0, height = header != 0 ? h.s32(8) : 0;
  const uint32_t bits = header != 0 ? h.u16(14) : 0;
  // Rows are counted in 64 bits, as negating the lowest 32-bit height would overflow.
  const int64_t rows = height < 0 ? -int64_t{height} : height;
  // The record's rows are 4 bytes apart after its header, palette and masks.
  if (width <= 0 || rows == 0 || width > 4096 || uint64_t{header} + 4 * uint64_t(rows) > avail) {
    return new MfObject(MfObject::kPlaceholder);
  }
  const uint32_t colours = bits <= 8 ? (1u << bits) : 0;
  // Rows of the new bitmap are padded to 4 bytes: 8 pixels of 1 bit give (8 + 31) / 32 * 4 = 4.
  const uint64_t stride = ((uint64_t{bits} * static_cast<uint64_t>(width) + 31) / 32) * 4;
  std::vector<uint8_t> made(40 + 4 * colours + stride * static_cast<uint64_t>(rows), 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) made[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, static_cast<uint32_t>(width));
  put32(8, static_cast<uint32_t>(height));
  made[12] = 1;
  made[14] = static_cast<uint8_t>(bits);
  auto paletteEntry = [&](uint32_t i, uint32_t colorRef) {
    // Colour values hold red in the low byte while DIB palette entries run blue, green, red, so
    // the bytes are swapped; the fourth stays 0.
    made[40 + 4 * i] = static_cast<uint8_t>(colorRef >> 16);
    made[41 + 4 * i] = static_cast<uint8_t>(colorRef >> 8);
    made[42 + 4 * i] = static_cast<uint8_t>(colorRef);
  };
  if (colours >= 2) {
    paletteEntry(0, st.textColor);
    paletteEntry(1, st.bkColor);
  }
  const size_t pixels = 40 + 4 * colours;
  for (int64_t r = 0; r < rows; ++r) made[pixels + stride * static_cast<uint64_t>(r)] = dib[header + 4 * r];
  KrDib* image = MfDecodeDib(made.data(), static_cast<uint32_t>(made.size()), 0, 0);
  if (image == nullptr) return new MfObject(MfObject::kPlaceholder);
  MfBrush* brush = new MfBrush(0, 8);
  // The brush owns the image from here and deletes it in its destructor.
  brush->m_pImage = image;
  return brush;
}

void wmfExtTextOut(MfPlayback& pb, const MfRecord& rec) {
  MfDcState& st = pb.m_state;
  const uint32_t c = rec.u16(10), options = rec.u16(12);
  if (c == 0) return;
  // Nonzero options mean that an 8-byte rectangle comes before the string, moving it from 14 to
  // 22.
  const uint32_t textOff = options != 0 ? 22 : 14;
  // The string is padded to an even length before the advances: 5 characters at 14 take 6 bytes,
  // so the advances start at 20.
  const uint32_t padded = (c + 1) & ~1u;
  if (!rec.has(textOff, c)) return;  // string past the record: skipped
  std::vector<int16_t> adv;
  const int16_t* advances = nullptr;
  // The advances are optional. When the whole array does not fit in the record, none is used and
  // the text is drawn without them.
  if (rec.has(textOff + padded, uint64_t{c} * 2)) {
    adv.resize(c);
    for (uint32_t i = 0; i < c; ++i) {
      adv[i] = static_cast<int16_t>(st.mapWidth(rec.s16(textOff + padded + 2 * i)));
    }
    advances = adv.data();
  }
  int32_t x, y;
  if (st.textAlign & 1) {
    // The painter's current position is already in pixels, so it must not be mapped again.
    x = MfFloatToInt(pb.m_pPainter->m_dCurX);
    y = MfFloatToInt(pb.m_pPainter->m_dCurY);
  } else {
    x = st.mapX(rec.s16(8));
    y = st.mapY(rec.s16(6));
  }
  pb.textOut8(x, y, rec.p + textOff, c, advances);
  if (advances != nullptr) {
    int64_t sum = 0;
    for (uint32_t i = 0; i < c; ++i) sum += adv[i];
    // Moves the current position past the text, so that a following string aligned to it continues
    // there.
    pb.m_pPainter->moveTo(static_cast<double>(x + sum), y);
  }
}

void wmfPoly(MfPlayback& pb, const MfRecord& rec, bool polygon) {
  const uint32_t n = rec.u16(6);
  if (!rec.has(8, uint64_t{n} * 4)) return;
  const auto pts = mappedPoints16(pb.m_state, rec, 8, n, true, false);
  // With fewer than three points left after dropping repeats there is no area, so the points go to
  // polyline.
  if (polygon && pts.size() > 2) {
    pb.m_pPainter->polygon(pts.data(), static_cast<uint32_t>(pts.size()));
  } else {
    pb.m_pPainter->polyline(pts.empty() ? nullptr : pts.data(), static_cast<uint32_t>(pts.size()));
  }
}

void wmfPolyPolygon(MfPlayback& pb, const MfRecord& rec) {
  const uint32_t p = rec.u16(6);
  if (p == 0 || !rec.has(8, uint64_t{p} * 2)) return;
  std::vector<uint16_t> counts(p);
  uint64_t total = 0;
  // The total is 64 bits wide because four times the sum of 65,535 counts can exceed 32. For two
  // polygons of 4 and 3 points, the points start at 12 and need 28 bytes.
  for (uint32_t i = 0; i < p; ++i) total += counts[i] = rec.u16(8 + 2 * i);
  const uint32_t off = 8 + 2 * p;
  if (!rec.has(off, total * 4)) return;
  // Repeats are kept here: the counts index into this array, and a dropped point would shift every
  // later polygon.
  const auto pts = mappedPoints16(pb.m_state, rec, off, static_cast<uint32_t>(total), false, false);
  pb.m_pPainter->polyPolygon(pts.data(), counts.data(), static_cast<int32_t>(p));
}

}  // namespace

int8_t WmfPlayRecords(MetafileRenderer* renderer, KrPainter* painter, const KrRect& rect,
                      uint32_t start) {
  MfPlayback pb(renderer, painter, rect, false);
  MfDcState& st = pb.m_state;
  MfTimeSlicer slicer(MfBoundSize(renderer), true);
  MfRecordFetcher records(renderer, false, start);
  MfRecord rec;
  while (records.next(&rec)) {
    const uint16_t fn = rec.u16(4);
    // Function 0 or one from 0x1000 up ends the walk before the record is counted.
    if (fn == 0 || fn >= 0x1000) break;
    slicer.beforeRecord(renderer, records.offset());
    ++renderer->m_nRecordsPlayed;
    switch (fn) {
      case 0x001E:
        pb.saveDC();
        break;
      case 0x0127:
        pb.restoreDC();
        break;
      case 0x0102:
        st.bkMode = rec.u16(6);
        break;
      case 0x0103:
        // No matrix update is needed: the map methods test the mode on each call, and dev does not
        // depend on it.
        st.mapMode = rec.u16(6);
        break;
      case 0x0104:
        st.rasterMode = rec.u16(6);
        painter->setMixMode(st.rasterMode);
        break;
      case 0x0106:
        // The record's 1 becomes 0 (alternate) and any other value 1 (winding). The painter gets
        // its own copy because it does not read this state.
        st.fillMode = rec.u16(6) == 1 ? 0 : 1;
        painter->m_nFillMode = st.fillMode;
        break;
      case 0x012E:
        st.textAlign = rec.u16(6);
        break;
      case 0x0201:
        st.bkColor = rec.u32(6);
        break;
      case 0x0209:
        pb.setTextColor(rec.u32(6));
        break;
      case 0x020B:
        // Parameters are stored in reverse, y at 6 before x at 8. Rectangles likewise run bottom,
        // right, top, left from 6.
        st.winOrgX = rec.s16(8), st.winOrgY = rec.s16(6);
        st.updateMapping();
        break;
      case 0x020C:
        st.winExtX = rec.s16(8), st.winExtY = rec.s16(6);
        st.updateMapping();
        break;
      case 0x0412:
        // Scales the current extent by numerator over denominator, so successive records multiply:
        // 200 with 1 over 2 becomes 100, and the same again 50.
        st.vpExtX = KrMulDiv(st.vpExtX, rec.s16(12), rec.s16(10));
        st.vpExtY = KrMulDiv(st.vpExtY, rec.s16(8), rec.s16(6));
        st.updateMapping();
        break;
      case 0x0214:
        painter->moveTo(st.mapX(rec.s16(8)), st.mapY(rec.s16(6)));
        break;
      case 0x0213:
        painter->lineTo(st.mapX(rec.s16(8)), st.mapY(rec.s16(6)));
        break;
      case 0x041B:
      case 0x0418: {
        KrRect r(st.mapX(rec.s16(12)), st.mapY(rec.s16(10)), st.mapX(rec.s16(8)),
                 st.mapY(rec.s16(6)));
        // The corners may come in any order, and the mapping can mirror an axis, so they are
        // sorted after mapping.
        r.normalize();
        if (fn == 0x041B) {
          painter->rectangle(r.left, r.top, r.right, r.bottom);
        } else {
          painter->ellipse(r.left, r.top, r.right, r.bottom);
        }
        break;
      }
      case 0x061C: {
        const int32_t cw = st.mapWidth(rec.s16(8)), ch = st.mapHeight(rec.s16(6));
        KrRect r(st.mapX(rec.s16(16)), st.mapY(rec.s16(14)), st.mapX(rec.s16(12)),
                 st.mapY(rec.s16(10)));
        r.normalize();
        painter->roundRect(r.left, r.top, r.right, r.bottom, cw, ch);
        break;
      }
      case 0x0817:
      case 0x081A:
        pb.arc(st.mapX(rec.s16(20)), st.mapY(rec.s16(18)), st.mapX(rec.s16(16)),
               st.mapY(rec.s16(14)), st.mapX(rec.s16(12)), st.mapY(rec.s16(10)),
               st.mapX(rec.s16(8)), st.mapY(rec.s16(6)), fn == 0x081A);
        break;
      case 0x0325:
        wmfPoly(pb, rec, false);
        break;
      case 0x0324:
        wmfPoly(pb, rec, true);
        break;
      case 0x0538:
        wmfPolyPolygon(pb, rec);
        break;
      case 0x041F:
        painter->setPixel(st.mapX(rec.s16(12)), st.mapY(rec.s16(10)), rec.u32(6));
        break;
      case 0x0416:
        painter->intersectClipRect(st.mapX(rec.s16(12)), st.mapY(rec.s16(10)),
                                   st.mapX(rec.s16(8)), st.mapY(rec.s16(6)));
        painter->clipRect(&st.clip);
        break;
      case 0x0415:
        WmfExcludeClipRect(&pb, rec);
        break;
      case 0x012C:
        renderer->freeMask();
        break;
      case 0x0521: {
        const uint32_t c = rec.u16(6);
        const uint32_t padded = (c + 1) & ~1u;
        // The position follows the padded string, hence the 4 extra bytes: a count of 3 is padded
        // to 4, putting y at 12 and x at 14.
        if (c == 0 || !rec.has(8, uint64_t{padded} + 4)) break;
        const int32_t y = rec.s16(8 + padded), x = rec.s16(10 + padded);
        pb.textOut8(st.mapX(x), st.mapY(y), rec.p + 8, c, nullptr);
        break;
      }
      case 0x0A32:
        wmfExtTextOut(pb, rec);
        break;
      case 0x02FA:
        // The width is mapped at creation, so later window or viewport changes leave existing pens
        // as they are. Fonts take their pixel height the same way.
        renderer->m_objects.add(new MfPen(rec.u32(12), st.mapWidth(rec.s16(8)),
                                          MfPenStyleOf(rec.u16(6))));
        break;
      case 0x02FC:
        renderer->m_objects.add(
            new MfBrush(rec.u32(8), MfBrushStyleOf(rec.u16(6), rec.u16(12))));
        break;
      case 0x02FB:
        renderer->m_objects.add(wmfFont(st, rec));
        break;
      case 0x0142:
        renderer->m_objects.add(wmfDibPatternBrush(st, rec));
        break;
      case 0x00F7:
      case 0x01F9:
      case 0x06FF:
        // Undrawn kinds still take a slot. Objects are numbered by the first free slot, so
        // skipping one would make later select and delete records name the wrong object.
        renderer->m_objects.add(new MfObject(MfObject::kPlaceholder));
        break;
      case 0x012D:
        // The lookup gives null for an empty slot or an index past the table, and selectObject
        // receives that null.
        pb.selectObject(renderer->m_objects.at(rec.u16(6)));
        break;
      case 0x01F0:
        // Frees the number for reuse by the next created object.
        renderer->m_objects.remove(rec.u16(6));
        break;
      case 0x061D:
      case 0x0940:
      case 0x0B41:
      case 0x0F43:
        WmfBitmapRecord(&pb, rec, fn);
        break;
      default:
        break;  // not drawn by this player
    }
  }
  return 1;
}
