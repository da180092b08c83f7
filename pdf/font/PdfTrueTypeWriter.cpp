// The TrueType rewriter: a repaired copy of an embedded program for
// rasterisers that refuse the original (stripped tables, "loca" running
// backwards, short "hmtx", a cmap longer than it says).
//
// Every size is 64-bit. A directory entry reaching past the end of the data
// (a program cut short) keeps its length, the bytes the data lacks written
// as zeros; only when such entries would make the copy more than twice the
// data's size are they dropped like empty ones (a missing cmap/name/post/
// OS/2 then gets its default). Glyph spans are cut to the "glyf" table, and
// a copy more than twice the data's size (overlapping entries) is not
// written.
#include <algorithm>
#include <cstring>

#include "pdf/base/PdfFoundation.h"
#include "pdf/font/PdfTrueTypeFile.h"

namespace {

// Default tables for those a program lacks.
const uint8_t kDefaultCmap[36] = {
    0,    0,    0, 1,                // version 0, one encoding record
    0,    1,    0, 0,  0, 0, 0, 12,  // platform 1, encoding 0, offset 12
    0,    4,    0, 24, 0, 0,         // format 4, length 24, language 0
    0,    2,    0, 2,  0, 0, 0, 0,   // segCountX2 2, searchRange 2, entrySelector 0, rangeShift 0
    0xFF, 0xFF, 0, 0,                // endCode 0xFFFF, reserved
    0,    0,    0, 0,  0, 0,         // startCode 0, idDelta 0, idRangeOffset 0
};
const uint8_t kDefaultName[8] = {0, 0, 0, 0, 0, 6, 0, 0};
const uint8_t kDefaultPost[32] = {0, 1, 0, 0};
const uint8_t kDefaultOS2[86] = {0, 1, 0, 1};
const uint8_t kRegular[14] = {0, 'R', 0, 'e', 0, 'g', 0, 'u', 0, 'l', 0, 'a', 0, 'r'};

constexpr int32_t kMaxNameBytes = 255;
// Room for the generated tables and the padding of a copy.
constexpr int64_t kMaxGeneratedBytes = 1 << 16;

uint32_t Tag(const char* s) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint8_t(s[3]);
}

void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v >> 16);
  Put16(p + 2, v & 0xFFFF);
}

int64_t Round4(int64_t n) { return (n + 3) & ~int64_t(3); }

struct GlyphRecord {
  int32_t glyph;
  int64_t offset, newOffset, length;
};

struct OutTable {
  uint32_t tag, checksum;
  int64_t newOffset, oldOffset, length;
  const uint8_t* generated;  // bytes to write instead of the font's, or null
};

// A growable block of generated table bytes, owned by the writer.
struct Owned {
  uint8_t* p = nullptr;
  ~Owned() { PdfMem::free(p); }
  bool alloc(int64_t n) {
    p = static_cast<uint8_t*>(PdfMem::alloc(n > 0 ? n : 1));
    if (p == nullptr) {
      PdfSetError(-1);
      return false;
    }
    std::memset(p, 0, size_t(n > 0 ? n : 1));
    return true;
  }
};

}  // namespace

bool PdfTrueTypeFile::writeTrueType(PdfFontSink sink, void* context, const char* fontName,
                                    const uint16_t* codeToGID) const {
  if (m_isOpenTypeCff || m_numTables <= 0 || sink == nullptr) return true;
  auto within = [&](int64_t offset, int64_t length) {
    return offset >= 0 && length >= 0 && offset + length <= int64_t(m_length);
  };
  // Entries running past the data are kept (zero-filled) unless keeping
  // them all would outgrow the bound on the copy below.
  int64_t claimed = 0;
  for (int32_t i = 0; i < m_numTables; ++i) claimed += Round4(int64_t(m_tables[i].length));
  const bool keepOverrun = claimed <= 2 * int64_t(m_length);
  auto inside = [&](const TableRecord& t) {
    return t.length > 0 && (keepOverrun || within(int64_t(t.offset), int64_t(t.length)));
  };
  // The bytes of [offset, offset + length) as far as the data holds them,
  // then zeros.
  static const char kNothing[256] = {};
  auto writeSpan = [&](int64_t offset, int64_t length) {
    int64_t have = 0;
    if (offset >= 0 && offset < int64_t(m_length))
      have = std::min<int64_t>(length, int64_t(m_length) - offset);
    if (have > 0) sink(context, reinterpret_cast<const char*>(m_data + offset), int32_t(have));
    for (int64_t left = length - (have > 0 ? have : 0); left > 0;) {
      const int32_t n = int32_t(std::min<int64_t>(left, sizeof(kNothing)));
      sink(context, kNothing, n);
      left -= n;
    }
  };
  auto present = [&](const char* tag) {
    const TableRecord* t = table(tag);
    return t != nullptr && inside(*t);
  };
  const bool missingCmap = !present("cmap"), missingName = !present("name"),
             missingPost = !present("post"), missingOS2 = !present("OS/2");

  // Glyph records from "loca" (already bounded by the table's length).
  const int32_t numGlyphs = m_offsets != nullptr ? m_numGlyphs : 0;
  GlyphRecord* glyphs = nullptr;
  bool glyphData = false;
  if (numGlyphs > 0) {
    glyphs =
        static_cast<GlyphRecord*>(PdfMem::allocArray(int64_t(numGlyphs) + 1, sizeof(GlyphRecord)));
    if (glyphs == nullptr) {
      PdfSetError(-1);
      return false;
    }
    for (int32_t g = 0; g <= numGlyphs; ++g) glyphs[g] = GlyphRecord{g, m_offsets[g], 0, 0};
    for (int32_t g = 1; g <= numGlyphs; ++g) {
      int64_t step = glyphs[g].offset - glyphs[g - 1].offset;
      if (step < 0) glyphData = true;
      if (step >= 1 && step <= 11) {  // too short for a glyph header: emptied
        glyphs[g - 1].offset = glyphs[g].offset;
        glyphData = true;
      }
    }
  }
  int32_t emptyEntries = 0;
  for (int32_t i = 0; i < m_numTables; ++i) emptyEntries += inside(m_tables[i]) ? 0 : 1;

  bool ok = true;
  int64_t cmapExtent = 0;
  bool cmapLength = false;
  const TableRecord* cmap = table("cmap");
  if (!missingCmap) {
    for (int32_t i = 0; i < m_numCmaps; ++i) {
      int64_t e = m_cmaps[i].pos + int64_t(m_cmaps[i].length) - int64_t(cmap->offset);
      if (e > cmapExtent) cmapExtent = e;
    }
    // The extended table still ends inside the data.
    if (cmapExtent > int64_t(m_length) - int64_t(cmap->offset))
      cmapExtent = int64_t(m_length) - int64_t(cmap->offset);
    cmapLength = cmapExtent > int64_t(cmap->length);
  }
  const TableRecord* hhea = table("hhea");
  const TableRecord* hmtx = table("hmtx");
  const bool metrics =
      hhea != nullptr && hhea->length >= 36 && within(int64_t(hhea->offset), 36) &&
      numGlyphs > m_numHMetrics;

  if (!glyphData && !cmapLength && !metrics && !missingCmap && !missingName && !missingPost &&
      !missingOS2 && emptyEntries == 0 && fontName == nullptr && codeToGID == nullptr) {
    PdfMem::free(glyphs);
    sink(context, reinterpret_cast<const char*>(m_data), m_length);
    return true;
  }

  // The glyph data laid out again.
  const TableRecord* glyfRec = m_glyf >= 0 ? &m_tables[m_glyf] : nullptr;
  int64_t newGlyfLength = 0;
  uint32_t locaSum = 0, glyfSum = 0;
  if (glyphData) {
    std::sort(glyphs, glyphs + numGlyphs + 1, [](const GlyphRecord& a, const GlyphRecord& b) {
      return a.offset != b.offset ? a.offset < b.offset : a.glyph < b.glyph;
    });
    const int64_t glyfLength =
        glyfRec != nullptr && inside(*glyfRec) ? int64_t(glyfRec->length) : 0;
    const int64_t glyfAt = glyfRec != nullptr ? int64_t(glyfRec->offset) : 0;
    for (int32_t i = 0; i <= numGlyphs; ++i) {
      int64_t end = i < numGlyphs ? glyphs[i + 1].offset : glyphs[i].offset;
      if (end > glyfLength) end = glyfLength;  // spans end with the table
      int64_t len = end - glyphs[i].offset;
      glyphs[i].length = len > 0 ? len : 0;
    }
    std::sort(glyphs, glyphs + numGlyphs + 1,
              [](const GlyphRecord& a, const GlyphRecord& b) { return a.glyph < b.glyph; });
    int64_t at = 0;
    for (int32_t g = 0; g <= numGlyphs; ++g) {
      glyphs[g].newOffset = at;
      at += Round4(glyphs[g].length);
    }
    newGlyfLength = glyphs[numGlyphs].newOffset;
    // Short offsets hold at most 2 * 0xFFFF: glyph data the padding pushes
    // past that cannot be indexed, and no copy is written.
    if (!m_longOffsets && newGlyfLength > 2 * 0xFFFF) {
      PdfMem::free(glyphs);
      return true;
    }
    for (int32_t g = 0; g <= numGlyphs; ++g) {
      if (m_longOffsets) {
        locaSum += uint32_t(glyphs[g].newOffset);
      } else {
        uint32_t v = uint32_t(glyphs[g].newOffset / 2) & 0xFFFF;
        locaSum += (g & 1) ? v : v << 16;
      }
      // Bytes the data lacks are written as zeros, which add nothing.
      if (g < numGlyphs && glyphs[g].length > 0 && within(glyfAt + glyphs[g].offset, 0)) {
        int64_t from = glyfAt + glyphs[g].offset;
        int64_t len = std::min<int64_t>(glyphs[g].length, int64_t(m_length) - from);
        glyfSum += computeChecksum(m_data + from, int32_t(len));
      }
    }
  }

  // Generated tables.
  Owned name, codeCmap, newHhea, newHmtx;
  int64_t nameLength = 0;
  if (fontName != nullptr) {
    int64_t n = int64_t(std::strlen(fontName));
    if (n > kMaxNameBytes) n = kMaxNameBytes;
    nameLength = (6 * n + 71) & ~int64_t(3);
    if (!name.alloc(nameLength)) {
      PdfMem::free(glyphs);
      return false;
    }
    uint8_t* p = name.p;
    Put16(p + 2, 4);
    Put16(p + 4, 54);
    const uint32_t ids[4] = {1, 2, 3, 4};
    const int64_t lengths[4] = {2 * n, 14, 2 * n, 2 * n};
    int64_t off = 0;
    for (int32_t k = 0; k < 4; ++k) {
      uint8_t* r = p + 6 + 12 * k;
      Put16(r, 3), Put16(r + 2, 1), Put16(r + 4, 0x0409), Put16(r + 6, ids[k]);
      Put16(r + 8, uint32_t(lengths[k])), Put16(r + 10, uint32_t(off));
      uint8_t* s = p + 54 + off;
      if (ids[k] == 2) {
        std::memcpy(s, kRegular, sizeof(kRegular));
      } else {
        for (int64_t i = 0; i < n; ++i) s[2 * i + 1] = uint8_t(fontName[i]);
      }
      off += lengths[k];
    }
  }
  if (codeToGID != nullptr) {
    if (!codeCmap.alloc(556)) {
      PdfMem::free(glyphs);
      return false;
    }
    uint8_t* p = codeCmap.p;
    Put16(p + 2, 1);
    Put16(p + 4, 3), Put16(p + 6, 1), Put32(p + 8, 12);
    uint8_t* s = p + 12;
    Put16(s, 4), Put16(s + 2, 544), Put16(s + 4, 0);
    Put16(s + 6, 4), Put16(s + 8, 4), Put16(s + 10, 1), Put16(s + 12, 0);
    Put16(s + 14, 0x00FF), Put16(s + 16, 0xFFFF), Put16(s + 18, 0);
    Put16(s + 20, 0), Put16(s + 22, 0xFFFF);
    Put16(s + 24, 0), Put16(s + 26, 1);
    Put16(s + 28, 4), Put16(s + 30, 0);
    for (int32_t c = 0; c < 256; ++c) Put16(s + 32 + 2 * c, codeToGID[c]);
  }
  if (metrics) {
    if (!newHhea.alloc(36) || !newHmtx.alloc(4 * int64_t(numGlyphs))) {
      PdfMem::free(glyphs);
      return false;
    }
    std::memcpy(newHhea.p, m_data + hhea->offset, 36);
    Put16(newHhea.p + 34, uint32_t(numGlyphs));
    const bool hmtxIn = hmtx != nullptr && inside(*hmtx);
    const int64_t hmtxAt = hmtxIn ? int64_t(hmtx->offset) : 0;
    // Only what the data holds of the table is read.
    const int64_t hmtxLen =
        hmtxIn ? std::max<int64_t>(0, std::min<int64_t>(int64_t(hmtx->length), int64_t(m_length) - hmtxAt))
               : 0;
    auto u16 = [&](int64_t at) -> uint32_t {
      if (at < 0 || at + 2 > hmtxLen) return 0;
      return (uint32_t(m_data[hmtxAt + at]) << 8) | m_data[hmtxAt + at + 1];
    };
    uint32_t advance = 0;
    for (int32_t g = 0; g < numGlyphs; ++g) {
      uint32_t lsb;
      if (g < m_numHMetrics) {
        advance = u16(4 * int64_t(g));
        lsb = u16(4 * int64_t(g) + 2);
      } else {
        lsb = u16(4 * int64_t(m_numHMetrics) + 2 * int64_t(g - m_numHMetrics));
      }
      Put16(newHmtx.p + 4 * g, advance);
      Put16(newHmtx.p + 4 * g + 2, lsb);
    }
  }

  // The output directory.
  OutTable* out =
      static_cast<OutTable*>(PdfMem::allocArray(int64_t(m_numTables) + 4, sizeof(OutTable)));
  if (out == nullptr) {
    PdfMem::free(glyphs);
    PdfSetError(-1);
    return false;
  }
  int32_t numOut = 0;
  for (int32_t i = 0; i < m_numTables; ++i) {
    const TableRecord& t = m_tables[i];
    if (!inside(t)) continue;
    OutTable o{t.tag, 0, 0, int64_t(t.offset), int64_t(t.length), nullptr};
    const bool whole = within(int64_t(t.offset), int64_t(t.length));
    // Of a table the data holds only in part, the checksum of what is
    // written: its bytes in the data, then zeros (which add nothing).
    int64_t held = int64_t(t.length);
    if (!whole) held = int64_t(t.offset) < int64_t(m_length) ? int64_t(m_length) - int64_t(t.offset) : 0;
    o.checksum = held > 0 ? computeChecksum(m_data + t.offset, int32_t(held)) : 0;
    if (held >= 12 && t.tag == Tag("head") && t.length >= 12) {
      bool headOk = true;
      o.checksum -= getU32(int64_t(t.offset) + 8, &headOk);
    }
    if (t.tag == Tag("cmap") && codeToGID != nullptr) {
      o.length = 556, o.generated = codeCmap.p;
      o.checksum = computeChecksum(codeCmap.p, 556);
    } else if (t.tag == Tag("cmap") && cmapLength && whole) {
      o.length = cmapExtent;
      o.checksum = computeChecksum(m_data + t.offset, int32_t(cmapExtent));
    } else if (t.tag == Tag("loca") && glyphData) {
      o.length = (m_longOffsets ? 4 : 2) * (int64_t(numGlyphs) + 1);
      o.checksum = locaSum;
    } else if (t.tag == Tag("glyf") && glyphData) {
      o.length = newGlyfLength;
      o.checksum = glyfSum;
    } else if (t.tag == Tag("name") && fontName != nullptr) {
      o.length = nameLength, o.generated = name.p;
      o.checksum = computeChecksum(name.p, int32_t(nameLength));
    } else if (t.tag == Tag("hhea") && metrics) {
      o.length = 36, o.generated = newHhea.p;
      o.checksum = computeChecksum(newHhea.p, 36);
    } else if (t.tag == Tag("hmtx") && metrics) {
      o.length = 4 * int64_t(numGlyphs), o.generated = newHmtx.p;
      o.checksum = computeChecksum(newHmtx.p, int32_t(o.length));
    }
    // A tag listed twice keeps its first entry.
    bool dup = false;
    for (int32_t k = 0; k < numOut; ++k) dup |= out[k].tag == o.tag;
    if (!dup) out[numOut++] = o;
  }
  auto add = [&](const char* tag, const uint8_t* bytes, int64_t length) {
    out[numOut++] =
        OutTable{Tag(tag), computeChecksum(bytes, int32_t(length)), 0, -1, length, bytes};
  };
  if (missingCmap) {
    if (codeToGID != nullptr)
      add("cmap", codeCmap.p, 556);
    else
      add("cmap", kDefaultCmap, sizeof(kDefaultCmap));
  }
  if (missingName) {
    if (fontName != nullptr)
      add("name", name.p, nameLength);
    else
      add("name", kDefaultName, sizeof(kDefaultName));
  }
  if (missingPost) add("post", kDefaultPost, sizeof(kDefaultPost));
  if (missingOS2) add("OS/2", kDefaultOS2, sizeof(kDefaultOS2));
  // Directory entries of a damaged font may overlap, each claiming most of
  // the data: a copy far larger than the font is refused (nothing written)
  // rather than built.
  int64_t total = 0;
  for (int32_t k = 0; k < numOut; ++k) total += Round4(out[k].length);
  if (total > 2 * int64_t(m_length) + kMaxGeneratedBytes) {
    PdfMem::free(out);
    PdfMem::free(glyphs);
    return true;
  }
  std::sort(out, out + numOut, [](const OutTable& a, const OutTable& b) { return a.tag < b.tag; });
  int64_t at = 12 + 16 * int64_t(numOut);
  for (int32_t k = 0; k < numOut; ++k) {
    out[k].newOffset = at;
    at += Round4(out[k].length);
  }

  // Header and records in one piece.
  const int64_t headerLength = 12 + 16 * int64_t(numOut);
  Owned header;
  if (!header.alloc(headerLength)) {
    PdfMem::free(out);
    PdfMem::free(glyphs);
    return false;
  }
  int32_t log2 = 0;
  while ((2 << log2) <= numOut) ++log2;
  const uint32_t searchRange = 16u << log2;
  Put32(header.p, 0x00010000);
  Put16(header.p + 4, uint32_t(numOut));
  Put16(header.p + 6, searchRange);
  Put16(header.p + 8, uint32_t(log2));
  Put16(header.p + 10, uint32_t(16 * numOut) - searchRange);
  uint32_t sum = 0;
  for (int32_t k = 0; k < numOut; ++k) {
    uint8_t* r = header.p + 12 + 16 * k;
    Put32(r, out[k].tag), Put32(r + 4, out[k].checksum);
    Put32(r + 8, uint32_t(out[k].newOffset)), Put32(r + 12, uint32_t(out[k].length));
    sum += out[k].checksum;
  }
  sum += computeChecksum(header.p, int32_t(headerLength));
  const uint32_t adjustment = 0xB1B0AFBAu - sum;
  sink(context, reinterpret_cast<const char*>(header.p), int32_t(headerLength));

  static const char kZeros[4] = {0, 0, 0, 0};
  auto pad = [&](int64_t length) {
    if (Round4(length) != length) sink(context, kZeros, int32_t(Round4(length) - length));
  };
  for (int32_t k = 0; k < numOut && ok; ++k) {
    const OutTable& o = out[k];
    if (o.generated != nullptr) {
      sink(context, reinterpret_cast<const char*>(o.generated), int32_t(o.length));
    } else if (o.tag == Tag("head")) {
      uint8_t adj[4];
      Put32(adj, adjustment);
      writeSpan(o.oldOffset, o.length < 8 ? o.length : 8);
      if (o.length >= 12) {
        sink(context, reinterpret_cast<const char*>(adj), 4);
        writeSpan(o.oldOffset + 12, o.length - 12);
      } else if (o.length > 8) {
        sink(context, kZeros, int32_t(o.length - 8));
      }
    } else if (o.tag == Tag("loca") && glyphData) {
      uint8_t buf[4];
      for (int32_t g = 0; g <= numGlyphs; ++g) {
        if (m_longOffsets) {
          Put32(buf, uint32_t(glyphs[g].newOffset));
          sink(context, reinterpret_cast<const char*>(buf), 4);
        } else {
          Put16(buf, uint32_t(glyphs[g].newOffset / 2));
          sink(context, reinterpret_cast<const char*>(buf), 2);
        }
      }
    } else if (o.tag == Tag("glyf") && glyphData) {
      for (int32_t g = 0; g < numGlyphs; ++g) {
        if (glyphs[g].length <= 0) continue;
        writeSpan(int64_t(glyfRec->offset) + glyphs[g].offset, glyphs[g].length);
        pad(glyphs[g].length);
      }
    } else {
      writeSpan(o.oldOffset, o.length);
    }
    if (!(o.tag == Tag("glyf") && glyphData)) pad(o.length);
  }
  PdfMem::free(out);
  PdfMem::free(glyphs);
  return ok;
}
