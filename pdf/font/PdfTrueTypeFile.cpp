/*
 * Reads a TrueType or OpenType file held in memory: it indexes the tables when the object is
 * constructed, then answers character code, width and outline requests from that index. parse
 * fills the table records, cmap records and glyph offsets that the other methods rely on. An
 * outline request goes from buildGlyph through buildGlyphPath to addGlyph, which either hands a
 * simple glyph to addSimpleGlyph or calls itself for each part of a composite, all adding to one
 * path. Coordinates and widths stay in font units. Composite recursion is bounded by a chain of
 * open glyphs and by two work counters shared across the build.
 */
#include "pdf/font/PdfTrueTypeFile.h"

#include <cstring>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "pdf/font/PdfPathHelpers.h"
#include "skia/SkiaPath.h"

using krskia::SkiaPath;

namespace {

constexpr uint32_t kTagTtcf = 0x74746366;  // "ttcf"
constexpr uint32_t kTagOtto = 0x4F54544F;  // "OTTO"
// 64 MiB, the most loadFromFile asks to have read.
constexpr int32_t kMaxFileBytes = 64 << 20;

// Composite flags.
constexpr uint32_t kArgsAreWords = 0x0001;
constexpr uint32_t kHaveScale = 0x0008;
constexpr uint32_t kMoreComponents = 0x0020;
constexpr uint32_t kHaveXYScale = 0x0040;
constexpr uint32_t kHaveTwoByTwo = 0x0080;

// Simple-glyph point flags.
constexpr uint8_t kOnCurve = 0x01;
constexpr uint8_t kXShort = 0x02;
constexpr uint8_t kYShort = 0x04;
constexpr uint8_t kRepeat = 0x08;
constexpr uint8_t kXSame = 0x10;
constexpr uint8_t kYSame = 0x20;

// What one glyph build may cost, whatever its components claim: a composite
// that names another composite many times over would otherwise multiply its
// work at every level.
constexpr int64_t kMaxComponents = 1 << 14;
// Counted over all simple glyphs of one build, so a composite that repeats a large glyph uses it
// up with each repeat.
constexpr int64_t kMaxPoints = 1 << 21;

}  // namespace

// The glyphs being expanded, innermost first: a component on the chain is
// refused (a glyph including itself), and the chain's length is the depth.
struct PdfTrueTypeFile::GlyphChain {
  int32_t glyph;
  int32_t depth;
  const GlyphChain* outer;
  int64_t* components;  // shared work counters of the whole build
  int64_t* points;
};

// The object takes ownership of the bytes read; if it cannot be made they are freed here. Data too
// short for a table directory still gives an object, one without tables.
PdfTrueTypeFile* PdfTrueTypeFile::loadFromFile(const char* path) {
  int32_t length = 0;
  char* data = PdfReadFileAll(path, kMaxFileBytes, &length);
  if (data == nullptr) return nullptr;
  auto* f = new PdfTrueTypeFile(reinterpret_cast<uint8_t*>(data), length, true);
  if (f == nullptr) {
    PdfMem::free(data);
    PdfSetError(-1);
  }
  return f;
}

// Passes false for ownership, so the buffer remains the caller's to free.
PdfTrueTypeFile* PdfTrueTypeFile::loadFromBuffer(const uint8_t* data, int32_t length) {
  auto* f = new PdfTrueTypeFile(data, length, false);
  if (f == nullptr) PdfSetError(-1);
  return f;
}

PdfTrueTypeFile::PdfTrueTypeFile(const uint8_t* data, int32_t length, bool owns)
    : PdfFontFile(data, length, owns) {
  parse();
}

PdfTrueTypeFile::~PdfTrueTypeFile() {
  PdfMem::free(m_tables);
  PdfMem::free(m_cmaps);
  PdfMem::free(m_offsets);
}

// Runs once, from the constructor. It returns no result: a table that is absent leaves its fields
// as they were, and each later method checks for what it needs.
void PdfTrueTypeFile::parse() {
  bool ok = true;  // reads outside the data give 0; the parse goes on
  int64_t dir = 0;
  // A collection lists the offsets of its fonts from byte 12; the first font is the one used.
  if (getU32(0, &ok) == kTagTtcf) dir = getU32(12, &ok);
  m_isOpenTypeCff = getU32(dir, &ok) == kTagOtto;

  // Records that cannot lie inside the data are not allocated for.
  int64_t numTables = getU16(dir + 4, &ok);
  // The directory has a 12-byte header and 16 bytes per record. With 100 bytes of data and dir =
  // 0, at most (100 - 12) / 16 = 5 records are taken, whatever the header claims.
  int64_t room = (int64_t(m_length) - dir - 12) / 16;
  if (numTables > room) numTables = room > 0 ? room : 0;
  if (numTables > 0) {
    m_tables = static_cast<TableRecord*>(PdfMem::allocArray(numTables, sizeof(TableRecord)));
    if (m_tables == nullptr) {
      PdfSetError(-1);
      numTables = 0;
    }
  }
  m_numTables = int32_t(numTables);
  for (int32_t i = 0; i < m_numTables; ++i) {
    int64_t r = dir + 12 + 16 * int64_t(i);
    // The four fields of a record in file order: tag, checksum, offset and length.
    m_tables[i] = TableRecord{getU32(r, &ok), getU32(r + 4, &ok), getU32(r + 8, &ok),
                              getU32(r + 12, &ok)};
  }

  if (const TableRecord* cmap = table("cmap")) {
    int64_t count = getU16(int64_t(cmap->offset) + 2, &ok);
    int64_t cmapRoom = (int64_t(m_length) - int64_t(cmap->offset) - 4) / 8;
    if (count > cmapRoom) count = cmapRoom > 0 ? cmapRoom : 0;
    if (count > 0) {
      m_cmaps = static_cast<CmapRecord*>(PdfMem::allocArray(count, sizeof(CmapRecord)));
      if (m_cmaps == nullptr) {
        PdfSetError(-1);
        count = 0;
      }
    }
    m_numCmaps = int32_t(count);
    for (int32_t i = 0; i < m_numCmaps; ++i) {
      int64_t r = int64_t(cmap->offset) + 4 + 8 * int64_t(i);
      CmapRecord& c = m_cmaps[i];
      c.platform = getU16(r, &ok);
      c.encoding = getU16(r + 2, &ok);
      // The offset in the record counts from the start of the cmap table, so it is turned into a
      // position in the file here.
      c.pos = int64_t(cmap->offset) + getU32(r + 4, &ok);
      c.format = getU16(c.pos, &ok);
      // The 16-bit length field of the older formats. Format 12 keeps a 32-bit length elsewhere;
      // mapCodeToGID uses this one for format 0 alone.
      c.length = getU16(c.pos + 2, &ok);
    }
  }

  const TableRecord* maxp = table("maxp");
  const TableRecord* head = table("head");
  if (maxp != nullptr) m_numGlyphs = int32_t(getU16(int64_t(maxp->offset) + 4, &ok));
  if (head != nullptr) {
    // Nonzero means "loca" holds 32-bit offsets, otherwise 16-bit ones; this decides the entry
    // size used below.
    m_longOffsets = getS16(int64_t(head->offset) + 50, &ok) != 0;
    m_unitsPerEm = float(getU16(int64_t(head->offset) + 18, &ok));
    // The low half of the 64-bit creation time at byte 20 of "head".
    m_headCreated = getU32(int64_t(head->offset) + 24, &ok);
  }
  if (const TableRecord* hhea = table("hhea")) {
    m_numHMetrics = int32_t(getU16(int64_t(hhea->offset) + 34, &ok));
  }
  if (const TableRecord* hmtx = table("hmtx")) {
    m_hmtx = hmtx->offset;
    m_hmtxLength = hmtx->length > 0x7FFFFFFFu ? 0x7FFFFFFF : int32_t(hmtx->length);
  }
  // Set before the outline tables are looked at, so a font without outlines is still valid for
  // cmap and width lookups.
  m_valid = true;
  if (m_isOpenTypeCff) {
    m_numGlyphs = 0;  // outlines are CFF: none here, cmap lookups only
    return;
  }

  // Without any of the four outline tables the font has no glyphs: nothing
  // is read through a table that is not there.
  const TableRecord* loca = table("loca");
  int32_t glyf = findTable("glyf");
  if (maxp == nullptr || head == nullptr || loca == nullptr || glyf < 0) {
    m_numGlyphs = 0;
    return;
  }
  int64_t entrySize = m_longOffsets ? 4 : 2;
  // "loca" has one entry more than there are glyphs: glyph g spans entry g to entry g + 1.
  int64_t entries = int64_t(m_numGlyphs) + 1;
  // A short table lowers the glyph count. With 16-bit entries and 20 bytes there are 10 entries,
  // hence 9 glyphs, and m_offsets[g + 1] exists for every glyph that is left.
  if (entries * entrySize > int64_t(loca->length)) entries = int64_t(loca->length) / entrySize;
  if (entries < 2) {
    m_numGlyphs = 0;
    return;
  }
  m_offsets = static_cast<uint32_t*>(PdfMem::allocArray(entries, sizeof(uint32_t)));
  if (m_offsets == nullptr) {
    PdfSetError(-1);
    m_numGlyphs = 0;
    return;
  }
  m_numGlyphs = int32_t(entries - 1);
  for (int64_t i = 0; i < entries; ++i) {
    int64_t at = int64_t(loca->offset) + i * entrySize;
    // Short entries hold half the offset, so 0x0123 means byte 0x0246. Both forms end up as byte
    // offsets into "glyf".
    m_offsets[i] = m_longOffsets ? getU32(at, &ok) : getU16(at, &ok) * 2;
  }
  m_glyf = glyf;
  setGlyphSlots(m_numGlyphs);
}

// Takes the first record with the tag. The tag needs all four characters, so a shorter name must
// carry its spaces, as in "cvt ".
int32_t PdfTrueTypeFile::findTable(const char* tag) const {
  if (tag == nullptr || std::strlen(tag) < 4) return -1;
  uint32_t t = (uint32_t(uint8_t(tag[0])) << 24) | (uint32_t(uint8_t(tag[1])) << 16) |
               (uint32_t(uint8_t(tag[2])) << 8) | uint8_t(tag[3]);
  for (int32_t i = 0; i < m_numTables; ++i) {
    if (m_tables[i].tag == t) return i;
  }
  return -1;
}

const PdfTrueTypeFile::TableRecord* PdfTrueTypeFile::table(const char* tag) const {
  int32_t i = findTable(tag);
  return i < 0 ? nullptr : &m_tables[i];
}

// An index out of range gives 0, which is also the number of the Unicode platform, so the index
// must be checked by the caller to tell the two apart.
int32_t PdfTrueTypeFile::getCmapPlatform(int32_t i) const {
  return i >= 0 && i < m_numCmaps ? int32_t(m_cmaps[i].platform) : 0;
}

int32_t PdfTrueTypeFile::getCmapEncoding(int32_t i) const {
  return i >= 0 && i < m_numCmaps ? int32_t(m_cmaps[i].encoding) : 0;
}

// Glyph 0, the missing glyph, stands for each kind of failure: a bad index, an unmapped code, a
// format not handled, or a read outside the data. The result is not held against m_numGlyphs,
// which is 0 for fonts with CFF outlines although their cmaps work.
uint32_t PdfTrueTypeFile::mapCodeToGID(int32_t i, uint32_t code) const {
  if (i < 0 || i >= m_numCmaps) return 0;
  const CmapRecord& c = m_cmaps[i];
  const int64_t pos = c.pos;
  bool ok = true;
  uint32_t gid = 0;
  switch (c.format) {
    case 0:
      // The 6 header bytes come first, so the usual length of 262 admits codes 0 to 255.
      if (int64_t(code) + 6 >= int64_t(c.length)) return 0;
      gid = getU8(pos + 6 + code, &ok);
      break;
    case 4: {
      int64_t segCountX2 = getU16(pos + 6, &ok);
      int64_t segCount = segCountX2 / 2;
      if (!ok || segCount == 0) return 0;
      // Four parallel arrays follow the header, each segCountX2 bytes long. The first holds the
      // segment ends, and 2 bytes of padding come after it, hence 14 and then 16.
      const int64_t ends = pos + 14, starts = pos + 16 + segCountX2;
      const int64_t deltas = pos + 16 + 2 * segCountX2, ranges = pos + 16 + 3 * segCountX2;
      // Codes above the last end are refused here, so the search below always has a segment at
      // `high` that reaches the code.
      if (code > getU16(ends + 2 * (segCount - 1), &ok)) return 0;
      // The end at `low` is below the code and the end at `high` is not; -1 stands before the
      // first segment. For ends 0x7E, 0xFF, 0xFFFF and code 0xA0, mid 0 moves low to 0, mid 1
      // moves high to 1, and segment 1 is the answer. The ends must ascend.
      int64_t low = -1, high = segCount - 1;
      while (high - low > 1) {
        int64_t mid = (low + high) / 2;
        if (code > getU16(ends + 2 * mid, &ok)) low = mid;
        else high = mid;
      }
      uint32_t start = getU16(starts + 2 * high, &ok);
      // The code lies in the gap between two segments.
      if (code < start) return 0;
      uint32_t delta = getU16(deltas + 2 * high, &ok);
      uint32_t rangeOffset = getU16(ranges + 2 * high, &ok);
      if (rangeOffset == 0) {
        // The delta works modulo 65536: code 0x41 with delta 0xFFE3 gives 0x10024, cut to glyph
        // 0x24.
        gid = (code + delta) & 0xFFFF;
      } else {
        // The range offset counts from the place where it is stored, not from the start of the
        // subtable.
        uint32_t v = getU16(ranges + 2 * high + rangeOffset + 2 * int64_t(code - start), &ok);
        // A 0 in the glyph array means missing and must stay 0; adding the delta would turn it
        // into some real glyph.
        gid = v == 0 ? 0 : (v + delta) & 0xFFFF;
      }
      break;
    }
    // One dense run of `count` glyph numbers that starts at code `first`.
    case 6: {
      uint32_t first = getU16(pos + 6, &ok), count = getU16(pos + 8, &ok);
      if (code < first || int64_t(code) >= int64_t(first) + count) return 0;
      gid = getU16(pos + 10 + 2 * int64_t(code - first), &ok);
      break;
    }
    case 12: {
      int64_t groups = getU32(pos + 12, &ok);
      if (!ok || groups == 0) return 0;
      const int64_t base = pos + 16;
      if (code > getU32(base + 12 * (groups - 1) + 4, &ok)) return 0;
      // The same search as in format 4, over groups of 12 bytes: first code, last code and the
      // glyph of the first code. Inside a group the glyph numbers rise with the codes.
      int64_t low = -1, high = groups - 1;
      while (high - low > 1) {
        int64_t mid = (low + high) / 2;
        if (code > getU32(base + 12 * mid + 4, &ok)) low = mid;
        else high = mid;
      }
      uint32_t start = getU32(base + 12 * high, &ok);
      if (code < start) return 0;
      gid = (getU32(base + 12 * high + 8, &ok) + (code - start)) & 0xFFFF;
      break;
    }
    default:
      return 0;
  }
  return ok ? gid : 0;
}

// Adds the data as big-endian 32-bit words, wrapping at 32 bits. A tail of 1 to 3 bytes is filled
// with zeros on the right, so the bytes 01 02 count as 0x01020000.
uint32_t PdfTrueTypeFile::computeChecksum(const uint8_t* data, int32_t length) {
  uint32_t sum = 0;
  int32_t i = 0;
  for (; i + 4 <= length; i += 4) {
    sum += (uint32_t(data[i]) << 24) | (uint32_t(data[i + 1]) << 16) |
           (uint32_t(data[i + 2]) << 8) | data[i + 3];
  }
  if (i < length) {
    uint32_t word = 0;
    for (int32_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < length ? data[i + k] : 0);
    sum += word;
  }
  return sum;
}

// Unlike findTable it accepts short names and fills them with spaces: "cvt" gives 0x63767420, and
// null gives four spaces.
uint32_t PdfTrueTypeFile::makeTag(const char* s) {
  uint32_t tag = 0;
  int32_t k = 0;
  for (; k < 4 && s != nullptr && s[k] != 0; ++k) tag = (tag << 8) | uint8_t(s[k]);
  for (; k < 4; ++k) tag = (tag << 8) | 0x20;
  return tag;
}

int32_t PdfTrueTypeFile::advanceWidth(int32_t g) const {
  if (m_hmtx < 0 || m_numHMetrics <= 0 || g < 0) return 0;
  // Glyphs past the last full record share its width. With 3 records, glyph 10 reads record 2, at
  // byte 8; a record is 4 bytes, the width first.
  int64_t i = g < m_numHMetrics ? g : m_numHMetrics - 1;
  if (4 * i + 2 > int64_t(m_hmtxLength)) return 0;
  bool ok = true;
  uint32_t w = getU16(m_hmtx + 4 * i, &ok);
  return ok ? int32_t(w) : 0;
}

void PdfTrueTypeFile::buildGlyph(int32_t g) {
  if (g < 0 || g >= m_numGlyphs || !hasOutlines()) return;
  storeGlyph(g, buildGlyphPath(g));
}

// The path belongs to the caller. Null means a glyph without outline, such as a space, as well as
// a bad index or lack of memory; the last of these also sets the error.
SkiaPath* PdfTrueTypeFile::buildGlyphPath(int32_t g) const {
  if (g < 0 || g >= m_numGlyphs || !hasOutlines()) return nullptr;
  SkiaPath* path = nullptr;
  try {
    path = new SkiaPath();
    // Fresh counters for each build, handed down the chain by pointer so that all levels add to
    // the same totals.
    int64_t components = 0, points = 0;
    GlyphChain root{g, 1, nullptr, &components, &points};
    addGlyph(g, path, nullptr, &root);
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    delete path;
    return nullptr;
  }
  if (path->isEmpty()) {
    delete path;
    return nullptr;
  }
  return path;
}

// Adds glyph g (the innermost entry of `chain`) to the path. Its reads see
// only the glyph's own "loca" span inside "glyf" inside the data.
void PdfTrueTypeFile::addGlyph(int32_t g, SkiaPath* path, const Transform* t,
                               const GlyphChain* chain) const {
  const TableRecord& glyf = m_tables[m_glyf];
  int64_t start = m_offsets[g], end = m_offsets[g + 1];
  if (end > int64_t(glyf.length)) end = glyf.length;
  // Equal offsets are how a font marks an empty glyph; offsets that run backwards end here too.
  if (end - start < 1) return;
  int64_t from = int64_t(glyf.offset) + start;
  int64_t to = int64_t(glyf.offset) + end;
  if (to > m_length) to = m_length;
  if (from >= to) return;
  const PdfFontBuf glyph(m_data + from, int32_t(to - from));

  bool ok = true;
  int32_t contours = glyph.getS16(0, &ok);
  if (contours > 0) {
    // The first 10 bytes are the contour count and the four bounding box values, which are not
    // used.
    addSimpleGlyph(glyph, 10, contours, path, t, chain->points);
    return;
  }
  // -1 marks a composite. A count of 0 or any other negative number draws nothing.
  if (contours != -1) return;

  int64_t pos = 10;
  uint32_t flags;
  do {
    ok = true;
    flags = glyph.getU16(pos, &ok);
    int32_t component = int32_t(glyph.getU16(pos + 2, &ok));
    pos += 4;
    int64_t arg1, arg2;
    if (flags & kArgsAreWords) {
      arg1 = glyph.getS16(pos, &ok), arg2 = glyph.getS16(pos + 2, &ok);
      pos += 4;
    } else {
      // The byte form is signed as well, so a part can be moved left or down.
      arg1 = glyph.getS8(pos, &ok), arg2 = glyph.getS8(pos + 1, &ok);
      pos += 2;
    }
    // The matrix is in 2.14 fixed point, where 16384 is 1.0 and 8192 is one half; the offsets are
    // plain font units. Without a scale flag it remains the identity.
    Transform c{16384, 0, 0, 16384, arg1, arg2};
    if (flags & kHaveScale) {
      c.a = c.d = glyph.getS16(pos, &ok);
      pos += 2;
    } else if (flags & kHaveXYScale) {
      c.a = glyph.getS16(pos, &ok), c.d = glyph.getS16(pos + 2, &ok);
      pos += 4;
    } else if (flags & kHaveTwoByTwo) {
      c.a = glyph.getS16(pos, &ok), c.b = glyph.getS16(pos + 2, &ok);
      c.c = glyph.getS16(pos + 4, &ok), c.d = glyph.getS16(pos + 6, &ok);
      pos += 8;
    }
    if (!ok) return;  // a component cut short by the glyph's end
    // The return leaves this level only, but the count stays over the limit, so the enclosing
    // levels stop at their next component.
    if (++*chain->components > kMaxComponents) return;
    bool onChain = false;
    // Only glyphs still open count, so a part may appear twice side by side, as the two dots of a
    // dieresis do.
    for (const GlyphChain* k = chain; k != nullptr; k = k->outer) onChain |= k->glyph == component;
    // `continue` goes to the loop test, and pos is already past this record, so the remaining
    // components are still read.
    if (component >= m_numGlyphs || onChain || chain->depth >= kMaxCompositeDepth) continue;
    // The component's placement inside the outer one's.
    Transform m = c;
    if (t != nullptr) {
      // Applies the component's matrix first and the outer one second. An outer scale of 8192
      // turns an inner offset of 100 into 50, added to the outer offset. The 64-bit products
      // cannot overflow at the 2.14 scale of one level.
      m.a = (t->a * c.a + t->c * c.b) / 16384;
      m.b = (t->b * c.a + t->d * c.b) / 16384;
      m.c = (t->a * c.c + t->c * c.d) / 16384;
      m.d = (t->b * c.c + t->d * c.d) / 16384;
      m.dx = t->dx + (t->a * c.dx + t->c * c.dy) / 16384;
      m.dy = t->dy + (t->b * c.dx + t->d * c.dy) / 16384;
    }
    GlyphChain inner{component, chain->depth + 1, chain, chain->components, chain->points};
    addGlyph(component, path, &m, &inner);
  } while (flags & kMoreComponents);
}

// The contours of one simple glyph (data at pos of the glyph's span),
// quadratic pieces as the font holds them.
void PdfTrueTypeFile::addSimpleGlyph(const PdfFontBuf& glyph, int64_t pos, int32_t contours,
                                     SkiaPath* path, const Transform* t, int64_t* budget) const {
  bool ok = true;
  // Every contour end takes two bytes of the span: a count the span cannot
  // hold is refused before anything is allocated.
  if (!glyph.checkRange(pos, 2 * int64_t(contours))) return;
  // The contour ends are point numbers in rising order, so the last one plus one is the number of
  // points.
  int64_t numPoints = int64_t(glyph.getU16(pos + 2 * (int64_t(contours) - 1), &ok)) + 1;
  int64_t instructions = glyph.getU16(pos + 2 * int64_t(contours), &ok);
  // Skips the hinting instructions, which sit between the contour ends and the flags.
  int64_t flagPos = pos + 2 * int64_t(contours) + 2 + instructions;
  if (!ok || !glyph.checkRange(flagPos, 0)) return;
  *budget += numPoints;
  if (*budget > kMaxPoints) return;
  struct Point {
    int64_t x, y;
    uint8_t flag;
  };
  auto* pts = static_cast<Point*>(PdfMem::allocArray(numPoints, sizeof(Point)));
  if (pts == nullptr) {
    PdfSetError(-1);
    return;
  }

  // Flags, x steps and y steps follow one another as three packed streams of varying width, so
  // they must be read in this order with the one position p.
  int64_t p = flagPos;
  for (int64_t i = 0; i < numPoints;) {
    uint8_t f = uint8_t(glyph.getU8(p++, &ok));
    pts[i++].flag = f;
    if (f & kRepeat) {
      int64_t n = glyph.getU8(p++, &ok);
      // The repeat count comes on top of the flag already stored, and stops at the last point so
      // that it cannot write past pts.
      for (; n > 0 && i < numPoints; --n) pts[i++].flag = f;
    }
  }
  for (int64_t i = 0; i < numPoints; ++i) {
    uint8_t f = pts[i].flag;
    if (f & kXShort) {
      int64_t v = glyph.getU8(p++, &ok);
      // The "same" bit has two meanings: with a one-byte step it is the sign, so a byte of 20
      // gives +20 when set and -20 when clear; without one it means no movement.
      pts[i].x = (f & kXSame) ? v : -v;
    } else if (f & kXSame) {
      pts[i].x = 0;
    } else {
      pts[i].x = glyph.getS16(p, &ok);
      p += 2;
    }
  }
  // The x steps stay untransformed until now because a rotated part needs dx and dy together. The
  // placement offset enters once, through the starting pen, while the matrix is applied to each
  // step.
  int64_t penX = t != nullptr ? t->dx : 0, penY = t != nullptr ? t->dy : 0;
  for (int64_t i = 0; i < numPoints; ++i) {
    uint8_t f = pts[i].flag;
    int64_t dy;
    if (f & kYShort) {
      int64_t v = glyph.getU8(p++, &ok);
      dy = (f & kYSame) ? v : -v;
    } else if (f & kYSame) {
      dy = 0;
    } else {
      dy = glyph.getS16(p, &ok);
      p += 2;
    }
    int64_t dx = pts[i].x;
    if (t != nullptr) {
      int64_t tx = (t->a * dx + t->c * dy) / 16384;
      int64_t ty = (t->b * dx + t->d * dy) / 16384;
      dx = tx, dy = ty;
    }
    penX += dx, penY += dy;
    pts[i].x = penX, pts[i].y = penY;
  }

  int64_t s = 0;
  for (int32_t k = 0; k < contours; ++k) {
    int64_t e = glyph.getU16(pos + 2 * int64_t(k), &ok);
    int64_t next = e + 1;
    // Limits the contour to the points that were read; `next` was taken before, so the loop ends
    // below once the points are used up.
    if (e > numPoints - 1) e = numPoints - 1;
    // A contour of one or two points encloses no area and is left out.
    if (e - s >= 2) {
      const Point& first = pts[s];
      path->moveTo(double(first.x), double(first.y));
      bool pending = false;
      int64_t cx = 0, cy = 0;
      for (int64_t i = s + 1; i <= e; ++i) {
        const Point& q = pts[i];
        if (q.flag & kOnCurve) {
          if (pending) path->quadTo(double(cx), double(cy), double(q.x), double(q.y));
          else path->lineTo(double(q.x), double(q.y));
          pending = false;
        } else {
          if (pending) {
            // Two control points in a row imply an on-curve point halfway between them: controls
            // at x = 10 and x = 20 end the first curve at 15.
            path->quadTo(double(cx), double(cy), double((cx + q.x) / 2), double((cy + q.y) / 2));
          }
          cx = q.x, cy = q.y;
          pending = true;
        }
      }
      // Closes the contour back to its first point, with a curve when a control point is still
      // waiting.
      if (pending) path->quadTo(double(cx), double(cy), double(first.x), double(first.y));
      else path->lineTo(double(first.x), double(first.y));
    }
    s = next;
    if (s >= numPoints) break;
  }
  PdfMem::free(pts);
}
