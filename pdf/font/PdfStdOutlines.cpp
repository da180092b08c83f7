/*
 * Unpacks built-in font programs made of straight-edge outlines and rasterises single glyphs into
 * ARGB bitmaps. PdfStandardFonts is one shared instance that loads each program on first request,
 * wraps it in a store per standard face and keeps both until it is destroyed. A store adds a slant
 * and a name-to-code index to a program that several faces may share. renderGlyph turns glyph
 * units into grid units, feeds the decoded edges through CellRaster into a coverage buffer,
 * resolves that into pixels and finally applies a quarter turn if the transform asks for one.
 */
#include "pdf/font/PdfStdOutlines.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "pdf/font/PdfInflateReader.h"
#include "pdf/font/PdfStdFontData.h"

namespace {

// Big-endian and sign-extended: bytes FF FE give -2.
int32_t Get16(const uint8_t* p) { return int16_t(uint16_t((p[0] << 8) | p[1])); }

// Rounds towards minus infinity, where C++ division rounds towards zero. With b = 10, a = -3 gives
// -1, not 0, so points just above or left of the bitmap don't land in its first row or column.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Walks the contours of one glyph's outline: start(x, y) for each contour's
// first point, point(x, y) for each later one (the last one back on the
// start). A contour cut short by the end of the data is closed.
template <typename Start, typename Point>
void DecodeOutline(const uint8_t* p, const uint8_t* end, Start start, Point point) {
  // One delta is a signed byte, or the escape byte followed by a signed 16-bit value. With escape
  // 0, byte 05 is 5, 00 01 2C is 300, and a delta of zero has to be spelled 00 00 00.
  auto step = [&](uint8_t escape, int32_t* v) {
    if (p >= end) return false;
    uint8_t b = *p++;
    if (b != escape) {
      *v = int8_t(b);
      return true;
    }
    if (end - p < 2) return false;
    *v = Get16(p);
    p += 2;
    return true;
  };
  int32_t rx = 0, ry = 0;
  bool first = true;
  while (p < end) {
    int32_t dx, dy;
    // The first contour's start uses escape 0 and later starts use 0x80, so between contours a
    // plain 00 byte means no movement. Points inside a contour use escape 0 throughout.
    uint8_t esc = first ? 0 : 0x80;
    if (!step(esc, &dx) || !step(esc, &dy)) return;
    first = false;
    int32_t sx = rx + dx, sy = ry + dy;
    start(sx, sy);
    int32_t x = sx, y = sy;
    for (;;) {
      if (!step(0, &dx) || !step(0, &dy)) {
        if (x != sx || y != sy) point(sx, sy);
        return;
      }
      x += dx, y += dy;
      point(x, y);
      // Returning to the start is the only end mark a contour has; the bytes that follow begin the
      // next one.
      if (x == sx && y == sy) break;
    }
    // The next start is relative to this contour's start, not to a pen position.
    rx = sx, ry = sy;
  }
}

// The scan converter of one glyph: cells of `den` grid units a pixel, each
// adding -dy * (den * 65536 - fx) for every piece of an edge inside it (dy
// its height, y up; fx where it crosses the cell), summed along a row by the
// coverage buffer. Small glyphs use a dense grid, larger ones per-row lists
// of cells sorted by x.
class CellRaster {
 public:
  CellRaster(PdfCoverageBuffer* buf, int32_t width, int32_t height, int32_t den)
      : m_buf(buf), m_w(width), m_h(height), m_den(den) {}

  // Must succeed before the first line() call, since it sizes and clears the storage add() writes
  // to.
  bool begin() {
    m_buf->m_rowMode = m_w < 20 && m_h < 20;
    if (m_buf->m_rowMode) {
      uint32_t cells = uint32_t(m_w) * uint32_t(m_h);
      if (!m_buf->m_coverage.resize(cells * 4)) return false;
      m_buf->fill32(&m_buf->m_coverage, 0);
      return true;
    }
    m_buf->m_rowCount = m_h;
    // Slots 0 to m_h - 1 of m_links are the row heads, so no cell has index 0 and a link of 0 can
    // mean the end of a list.
    m_next = uint32_t(m_h);  // the first span slot after the row heads
    uint32_t need = m_next + 1000;
    if (m_buf->m_links.count() < need && !m_buf->m_links.resize(need * 4)) return false;
    if (m_buf->m_coverage.count() < need && !m_buf->m_coverage.resize(need * 4)) return false;
    if (m_buf->m_x.count() < need && !m_buf->m_x.resize(need * 2)) return false;
    m_buf->fillRange32(&m_buf->m_links, 0, 0, uint32_t(m_h) - 1);
    return true;
  }

  // An edge in grid units (x right, y down).
  bool line(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    // A horizontal edge has no height and adds no coverage.
    if (y0 == y1) return true;
    const int64_t den = m_den;
    int64_t x = x0, y = y0;
    while (y != y1) {
      int64_t ny;
      if (y1 > y)
        ny = (FloorDiv(y, den) + 1) * den, ny = ny < y1 ? ny : y1;
      else
        ny = FloorDiv(y - 1, den) * den, ny = ny > y1 ? ny : y1;
      // Worked out from the whole edge rather than the last piece, so rounding errors don't add up
      // and the final piece ends exactly on x1.
      int64_t nx = x0 + Round((x1 - x0) * (ny - y0), y1 - y0);
      // The smaller y picks the row, so the piece between 10 and 20 belongs to row 1 in either
      // direction.
      int64_t row = FloorDiv(y < ny ? y : ny, den);
      if (row >= 0 && row < m_h && !rowPiece(row, x, y, nx, ny)) return false;
      x = nx, y = ny;
    }
    return true;
  }

 private:
  // Nearest integer with halves going up: 5/2 gives 3 and -5/2 gives -2. The sign is moved to the
  // numerator first because the formula needs d > 0.
  static int64_t Round(int64_t num, int64_t d) {
    if (d < 0) num = -num, d = -d;
    return FloorDiv(2 * num + d, 2 * d);
  }

  // A piece inside one pixel row, split at the cell edges it crosses.
  bool rowPiece(int64_t row, int64_t xa, int64_t ya, int64_t xb, int64_t yb) {
    const int64_t den = m_den;
    int64_t x = xa, y = ya;
    int32_t guard = 0;
    while (x != xb && guard++ < 1 << 20) {
      int64_t bx;
      if (xb > x)
        bx = (FloorDiv(x, den) + 1) * den, bx = bx < xb ? bx : xb;
      else
        bx = FloorDiv(x - 1, den) * den, bx = bx > xb ? bx : xb;
      int64_t by = ya + Round((yb - ya) * (bx - xa), xb - xa);
      if (!cell(row, x, y, bx, by)) return false;
      x = bx, y = by;
    }
    // Takes vertical pieces, for which the loop above does not run, and any height the loop left
    // over.
    if (y != yb && !cell(row, x, y, xb, yb)) return false;
    return true;
  }

  bool cell(int64_t row, int64_t xa, int64_t ya, int64_t xb, int64_t yb) {
    int64_t dyUp = ya - yb;
    if (dyUp == 0) return true;
    const int64_t den = m_den;
    int64_t mid2 = xa + xb;  // twice the middle
    int64_t col = FloorDiv(mid2, 2 * den);
    int64_t fx = mid2 / 2 - col * den;
    // An edge left of the bitmap still affects all pixels to its right, so it is counted at the
    // very left of column 0 instead of being dropped.
    if (col < 0) col = 0, fx = 0;
    if (col >= m_w) return true;  // right of the bitmap: covers nothing in it
    if (fx < 0) fx = 0;
    if (fx > den - 1) fx = den - 1;
    // Unsigned arithmetic wraps modulo 2^32, so edges going up and down through the same place
    // cancel to zero when summed.
    uint32_t v = uint32_t(-dyUp * (den * 65536 - fx));
    return add(int32_t(row), int32_t(col), v);
  }

  bool add(int32_t row, int32_t col, uint32_t v) {
    PdfCoverageBuffer* b = m_buf;
    if (b->m_rowMode) {
      uint32_t* c = b->m_coverage.elementAt(uint32_t(row) * uint32_t(m_w) + uint32_t(col));
      *c += v;
      return true;
    }
    // The row's list, sorted by x: sum into a cell of the same column or
    // link a new one in its place.
    uint32_t* link = b->m_links.elementAt(uint32_t(row));
    while (*link != 0) {
      uint32_t idx = *link;
      int16_t x = *b->m_x.elementAt(idx);
      if (x == col) {
        *b->m_coverage.elementAt(idx) += v;
        return true;
      }
      if (x > col) break;
      link = b->m_links.elementAt(idx);
    }
    uint32_t before = *link;
    // Growing the arrays can invalidate link, so the place to patch is kept as an index and looked
    // up again afterwards.
    uint32_t linkAt = uint32_t(link - b->m_links.elementAt(0));  // the arrays may move
    if (m_next >= b->m_links.count() || m_next >= b->m_coverage.count() ||
        m_next >= b->m_x.count()) {
      uint32_t n = m_next + 1000;
      if (!b->m_links.resize(n * 4) || !b->m_coverage.resize(n * 4) || !b->m_x.resize(n * 2))
        return false;
    }
    uint32_t idx = m_next++;
    *b->m_x.elementAt(idx) = int16_t(col);
    *b->m_coverage.elementAt(idx) = v;
    *b->m_links.elementAt(idx) = before;
    *b->m_links.elementAt(linkAt) = idx;
    return true;
  }

  PdfCoverageBuffer* m_buf;
  int32_t m_w, m_h, m_den;
  uint32_t m_next = 0;
};

// The table has to match the program's own code order: 4 and 7 are the programs kFaces gives to
// Symbol and ZapfDingbats.
const char* const* NamesOf(int32_t font) {
  if (font == 4) return kPdfSymbolEncoding;
  if (font == 7) return kPdfZapfDingbatsEncoding;
  return kPdfWinAnsiEncoding;
}

}  // namespace

// Splits the concatenated outlines using 256 big-endian 16-bit lengths and measures each by
// decoding it once. Returns false if the lengths run past size, leaving later entries unset. The
// outline bytes are borrowed, so data must outlive this object.
bool PdfOutlineGlyphs::indexGlyphs(const uint8_t* lengths, const uint8_t* data, uint32_t size) {
  outlines = data;
  uint64_t at = 0;
  for (int32_t g = 0; g < 256; ++g) {
    offsets[g] = uint32_t(at);
    uint32_t len = uint16_t((lengths[2 * g] << 8) | lengths[2 * g + 1]);
    if (at + len > size) return false;
    int32_t minX = 0, maxX = 0, maxY = 0;
    bool any = false;
    auto see = [&](int32_t x, int32_t y) {
      if (!any || x < minX) minX = x;
      if (!any || x > maxX) maxX = x;
      if (!any || y > maxY) maxY = y;
      any = true;
    };
    DecodeOutline(data + at, data + at + len, see, see);
    if (!any) {
      advance[g] = 1, top[g] = 0, left[g] = 1;
    } else {
      // Despite its name, advance is the width of the outline's box: x from 0 to 120 and y up to
      // 180 give advance 120, top 180, left 0.
      advance[g] = uint16_t(maxX - minX), top[g] = uint16_t(maxY), left[g] = uint16_t(-minX);
    }
    at += len;
  }
  // The extra entry lets offsets[code + 1] serve as the end for code 255 too.
  offsets[256] = uint32_t(at);
  return true;
}

PdfOutlineFontData* PdfOutlineFontData::load(int32_t n) {
  if (n < 0 || n >= kPdfOutlineFontCount) return nullptr;
  return loadPacked(kPdfStdOutlineSources[n], kPdfStdOutlineSizes[n]);
}

// Each word carries two bytes, high byte first, and size counts bytes, not words. The inflated
// data is a 4-byte big-endian length, then 512 bytes each of left values, top values and outline
// lengths, then the outlines. Any failure returns null; an error is set here only when memory runs
// out.
PdfOutlineFontData* PdfOutlineFontData::loadPacked(const uint16_t* words, int32_t size) {
  if (words == nullptr || size <= 0) return nullptr;
  KrArray packed;
  if (!packed.resize(uint32_t(size))) {
    PdfSetError(-1);
    return nullptr;
  }
  uint8_t* p = packed.data();
  for (int32_t i = 0; i < size; ++i)
    p[i] = uint8_t(i % 2 == 0 ? words[i / 2] >> 8 : words[i / 2] & 0xFF);
  PdfInflateReader reader(packed);
  uint8_t head[4];
  for (int32_t got = 0; got < 4;) {
    int32_t r = reader.read(head, got, 4 - got);
    if (r <= 0) return nullptr;
    got += r;
  }
  uint32_t total = (uint32_t(head[0]) << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
  // 1536 bytes are the three fixed tables, so anything smaller could not be indexed below; the
  // upper bound caps the allocation.
  if (total < 1536 || total > (16u << 20)) return nullptr;
  auto* data = static_cast<uint8_t*>(std::malloc(total));
  if (data == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  for (uint32_t got = 0; got < total;) {
    uint32_t want = total - got < 65536 ? total - got : 65536;
    int32_t r = reader.read(data, int32_t(got), int32_t(want));
    if (r <= 0) {
      std::free(data);
      return nullptr;
    }
    got += uint32_t(r);
  }
  auto* font = new (std::nothrow) PdfOutlineFontData();
  if (font == nullptr) {
    std::free(data);
    PdfSetError(-1);
    return nullptr;
  }
  // The font owns the block from here on, so the failure path below deletes only the font.
  font->m_data = data;
  for (int32_t c = 0; c < 256; ++c) {
    font->left[c] = int16_t(Get16(data + 2 * c));
    font->top[c] = int16_t(Get16(data + 512 + 2 * c));
  }
  if (!font->glyphs.indexGlyphs(data + 1024, data + 1536, total - 1536)) {
    delete font;
    return nullptr;
  }
  return font;
}

PdfOutlineFontData::~PdfOutlineFontData() { std::free(m_data); }

// Resets the bitmap and box only; colour and boxStart keep their earlier values, so null pixels is
// what marks a record as empty.
void PdfOutlineGlyphRecord::clear() {
  PdfMem::free(pixels);
  pixels = nullptr;
  width = height = top = left = 0;
}

// Builds m_byName, the codes sorted by glyph name, by binary insertion. If codes 32 and 160 shared
// a name and only 160 had an outline, the name would lead to 160. Both font and names are borrowed
// and must outlive the store.
PdfOutlineStore::PdfOutlineStore(const PdfOutlineFontData* font, int32_t slant,
                                 const char* const* names)
    : m_font(font), m_slant(slant), m_names(names) {
  if (names == nullptr) return;
  // Codes with ink before empty ones, then by code: the first of a name wins.
  int32_t order[256], n = 0;
  for (int32_t pass = 0; pass < 2; ++pass)
    for (int32_t c = 0; c < 256; ++c)
      if (names[c] != nullptr && isEmpty(uint32_t(c)) == (pass == 1)) order[n++] = c;
  for (int32_t k = 0; k < n; ++k) {
    const char* name = names[order[k]];
    int32_t lo = 0, hi = m_byNameCount;
    while (lo < hi) {
      int32_t mid = (lo + hi) / 2;
      if (std::strcmp(names[m_byName[mid]], name) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo < m_byNameCount && std::strcmp(names[m_byName[lo]], name) == 0) continue;
    std::memmove(m_byName + lo + 1, m_byName + lo, size_t(m_byNameCount - lo));
    m_byName[lo] = uint8_t(order[k]);
    ++m_byNameCount;
  }
}

int32_t PdfOutlineStore::codeOfName(const char* name) const {
  if (name == nullptr) return -1;
  int32_t lo = 0, hi = m_byNameCount;
  while (lo < hi) {
    int32_t mid = (lo + hi) / 2;
    int cmp = std::strcmp(m_names[m_byName[mid]], name);
    if (cmp == 0) return m_byName[mid];
    if (cmp < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return -1;
}

bool PdfOutlineStore::isEmpty(uint32_t code) const {
  return code > 255 || m_font->glyphs.offsets[code] == m_font->glyphs.offsets[code + 1];
}

// Each entry holds the PDF name, the outline program's number and the slant in percent. Oblique
// faces reuse the upright program and shear it, while the Times italics have programs 8 and 9 and
// need no slant. The position is the index standardFontStore takes.
const PdfStandardFonts::Face PdfStandardFonts::kFaces[14] = {{"Courier", 0, 0},
                                                             {"Courier-Bold", 1, 0},
                                                             {"Courier-BoldOblique", 1, 19},
                                                             {"Courier-Oblique", 0, 19},
                                                             {"Helvetica", 2, 0},
                                                             {"Helvetica-Bold", 3, 0},
                                                             {"Helvetica-BoldOblique", 3, 21},
                                                             {"Helvetica-Oblique", 2, 21},
                                                             {"Symbol", 4, 0},
                                                             {"Times-Bold", 5, 0},
                                                             {"Times-BoldItalic", 9, 0},
                                                             {"Times-Italic", 8, 0},
                                                             {"Times-Roman", 6, 0},
                                                             {"ZapfDingbats", 7, 0}};

// Codes that stay upright even in a slanted face, such as 43 (+), 61 (=) and 95 (_).
bool PdfStandardFonts::isNoSlantCode(uint32_t code) {
  static const uint8_t kCodes[] = {35,  42,  43,  60,  61,  62,  64,  95,  124,
                                   126, 128, 132, 133, 134, 135, 138, 146, 164,
                                   166, 169, 172, 174, 175, 176, 177, 182, 215};
  for (uint8_t c : kCodes)
    if (c == code) return true;
  return false;
}

PdfStandardFonts& PdfStandardFonts::instance() {
  static PdfStandardFonts fonts;
  return fonts;
}

PdfStandardFonts::~PdfStandardFonts() {
  // Stores go first because they point into the fonts.
  for (PdfOutlineStore*& s : m_stores) delete s, s = nullptr;
  for (PdfOutlineFontData*& f : m_fonts) delete f, f = nullptr;
}

const PdfOutlineFontData* PdfStandardFonts::loadOutlineFont(int32_t n) {
  if (n < 0 || n >= kPdfOutlineFontCount) return nullptr;
  std::lock_guard<std::mutex> hold(m_lock);
  // Loading under the lock keeps two threads from unpacking the same program. A failed load stays
  // null and is tried again on the next call.
  if (m_fonts[n] == nullptr) m_fonts[n] = PdfOutlineFontData::load(n);
  return m_fonts[n];
}

PdfOutlineStore* PdfStandardFonts::standardFontStore(int32_t index) {
  if (index < 0 || index >= 14) return nullptr;
  const Face& face = kFaces[index];
  // Has to come before the lock below: loadOutlineFont takes the same non-recursive mutex, so
  // calling it while holding that would deadlock.
  const PdfOutlineFontData* font = loadOutlineFont(face.font);
  if (font == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_stores[index] == nullptr) {
    m_stores[index] = new (std::nothrow) PdfOutlineStore(font, face.slant, NamesOf(face.font));
    if (m_stores[index] == nullptr) PdfSetError(-1);
  }
  return m_stores[index];
}

void PdfStandardFonts::scaleFor(int32_t pixelSize, int32_t* num, int32_t* den) {
  const int32_t u = kPdfOutlineUnits;
  // One-pixel glyphs take the two-pixel grid: 250 units a pixel would pass
  // the 16 bits a cell keeps of its own coverage.
  int32_t s = pixelSize < 2 ? 2 : pixelSize;
  // One glyph unit becomes num grid units and one pixel is den of them. With 250 units, size 10
  // divides evenly and gives 1/25; size 12 gives num = 2160 / 250 = 8 and den = 2011 / 12 = 167,
  // close to the exact 12/250.
  if (u % s == 0) {
    *num = s == u ? 2 : 1;
    *den = s == u ? 2 : u / s;
  } else {
    *num = int32_t(int64_t(180) * s / u);
    *den = int32_t((int64_t(*num) * u + s - 1) / s);
  }
}

bool PdfStandardFonts::renderGlyph(PdfOutlineStore* store, PdfOutlineGlyphRecord* out,
                                   uint32_t code, int32_t pixelSize, const double* transform,
                                   uint32_t colour, int32_t quarter) {
  if (out == nullptr) return false;
  // Done before any check, so a failed call never leaves the previous glyph's pixels in the
  // record.
  out->clear();
  if (store == nullptr || code > 255 || transform == nullptr || pixelSize > 4096) return false;
  // The turn: 0 upright, 1 a quarter clockwise on the page, 3 counter-clockwise.
  const double a = transform[0], b = transform[1], c = transform[2], d = transform[3];
  // Only the direction is taken from the transform; the size comes from pixelSize alone. Other
  // angles, mirroring and uneven scaling are refused.
  int32_t turn;
  if (b == 0 && c == 0 && a == d && a > 0)
    turn = 0;
  else if (a == 0 && d == 0 && b < 0 && c > 0 && -b == c)
    turn = 1;
  else if (a == 0 && d == 0 && b > 0 && c < 0 && b == -c)
    turn = 3;
  else
    return false;

  const PdfOutlineFontData* font = store->m_font;
  const PdfOutlineGlyphs& g = font->glyphs;
  const int32_t slant = PdfStandardFonts::isNoSlantCode(code) ? 0 : store->m_slant;
  int32_t num, den;
  scaleFor(pixelSize, &num, &den);
  const int64_t W = g.advance[code], T = g.top[code];
  const int64_t Lv = font->left[code], Tv = font->top[code];
  // Padding above the outline that puts the baseline on a pixel boundary. With num 1, den 25 and
  // Tv 180, r is 20, and 20 + 180 = 200 is exactly the 8 rows of topPx. The extra modulo keeps r
  // in range for a negative Tv.
  int64_t r = ((den - (Tv * num) % den) % den + den) % den;
  int64_t width = CeilDiv(W * num, den), height = CeilDiv(T * num + r, den);
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  int64_t topPx = CeilDiv(Tv * num, den);
  int64_t leftPx = (Lv * num) / den;  // truncated
  if (slant > 0) {
    int64_t t1 = CeilDiv(Tv * num, den), t2 = CeilDiv((T - Tv) * num, den);
    if (t1 < 1) t1 = 1;
    if (t2 < 0) t2 = 0;
    // Room for the shear over all rows, rounded up: t1 = 8, t2 = 2 and slant 19 give (99 + 209) /
    // 100 = 3 more columns.
    width += (99 + (t1 + 1 + t2) * slant) / 100;
    // The shear pivots on the box's bottom, so a glyph reaching below the baseline is pushed right
    // at baseline height. Moving the box left by that amount makes up for it: T - Tv = 50 at slant
    // 19 gives 10 units.
    if (Tv < T) leftPx = ((Lv - (99 + (T - Tv) * slant) / 100) * num) / den;
  }
  // The same left edge as leftPx, with the fraction that truncation drops.
  double boxStart = double(Lv) * num / den;
  if (slant > 0 && Tv < T) boxStart = double(Lv - (99 + (T - Tv) * slant) / 100) * num / den;
  if (quarter < 0 || quarter > 3) quarter = 0;
  // The extra column takes the ink that the shift of up to three quarters of a pixel pushes over
  // the right edge.
  if (quarter > 0) width += 1;
  const int64_t shift = int64_t(quarter) * den / 4;  // grid units
  if (width * height > (4 << 20)) return false;

  const int32_t w = int32_t(width), h = int32_t(height);
  auto* pixels = static_cast<uint32_t*>(PdfMem::allocArray(size_t(w) * size_t(h), 4));
  if (pixels == nullptr) {
    PdfSetError(-1);
    return false;
  }
  for (int64_t i = 0; i < width * height; ++i) pixels[i] = 0x00FFFFFFu;
  // colour has red in its low byte, so red and blue swap places: 0x0000FF becomes the opaque
  // 0xFFFF0000.
  const uint32_t argb =
      0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);

  bool ok = true;
  // A glyph without an outline skips drawing but still succeeds, with a fully transparent bitmap.
  if (g.offsets[code] != g.offsets[code + 1]) {
    // The rasteriser's cells are the current document's (engine heap).
    PdfCoverageBuffer renderer;
    PdfCoverageBuffer* buf = &renderer;
    CellRaster ras(buf, w, h, den);
    ok = ras.begin();
    // Glyph units (box corner at 0, 0, y up) -> grid (y down).
    auto gx = [&](int32_t x, int32_t y) {
      return shift + int64_t(x) * num + int64_t(y) * num * slant / 100;
    };
    auto gy = [&](int32_t y) { return r + (T - y) * num; };
    int64_t px = 0, py = 0;
    DecodeOutline(
        g.outlines + g.offsets[code], g.outlines + g.offsets[code + 1],
        [&](int32_t x, int32_t y) { px = gx(x, y), py = gy(y); },
        [&](int32_t x, int32_t y) {
          int64_t nx = gx(x, y), ny = gy(y);
          // The decoder can't be stopped midway, so after a failure the remaining edges are only
          // walked, not drawn.
          if (ok) ok = ras.line(px, py, nx, ny);
          px = nx, py = ny;
        });
    // The size is clamped as in scaleFor, so that it agrees with the grid the cells were built on.
    if (ok) buf->resolve(kPdfOutlineUnits, pixelSize < 2 ? 2 : pixelSize, pixels, 0, 0, w, h, argb);
  }
  if (!ok) {
    PdfMem::free(pixels);
    PdfSetError(-1);
    return false;
  }
  out->colour = colour;
  out->boxStart = boxStart;
  if (turn == 0) {
    out->pixels = pixels, out->width = w, out->height = h;
    out->top = int32_t(topPx), out->left = int32_t(leftPx);
    return true;
  }
  // A quarter turn: the pixels turn with the glyph, and the box with them.
  auto* turned = static_cast<uint32_t*>(PdfMem::allocArray(size_t(w) * size_t(h), 4));
  if (turned == nullptr) {
    PdfMem::free(pixels);
    PdfSetError(-1);
    return false;
  }
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint32_t v = pixels[int64_t(y) * w + x];
      // Clockwise: (x, y) -> (h - 1 - y, x); counter-clockwise: (y, w - 1 - x).
      int32_t nx = turn == 1 ? h - 1 - y : y, ny = turn == 1 ? x : w - 1 - x;
      // Rows of the turned bitmap are h pixels long. For w = 3 and h = 2, pixel (0, 0) goes to (1,
      // 0) clockwise and to (0, 2) counter-clockwise.
      turned[int64_t(ny) * h + nx] = v;
    }
  }
  PdfMem::free(pixels);
  out->pixels = turned, out->width = h, out->height = w;
  // Clockwise, the old top edge becomes the right edge; counter-clockwise, the old right edge
  // becomes the top. With w 6, h 10, topPx 8 and leftPx 1, the box is left -2, top -1 clockwise
  // and left -8, top 7 counter-clockwise.
  if (turn == 1) {
    out->left = int32_t(topPx) - h;
    out->top = -int32_t(leftPx);
  } else {
    out->left = -int32_t(topPx);
    out->top = int32_t(leftPx) + w;
  }
  return true;
}
