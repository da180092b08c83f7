// The engine's TrueType reader: bounded big-endian reads, the table
// directory and its missing tables, cmap subtables of every answered format,
// and glyph outlines from small built fonts (implied points, skipped
// contours, composites, loops, cut spans) compared as path dumps; then
// embedded TrueType programs drawing through it, against FreeType's outline.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "PdfTestPage.h"
#include "common/KrTestHeap.h"
#include "pdf/base/PdfObject.h"
#include "pdf/font/PdfFont.h"
#include "pdf/font/PdfFontDict.h"
#include "pdf/font/PdfSimpleFont.h"
#include "pdf/base/PdfMem.h"
#include "pdf/font/PdfFontFile.h"
#include "pdf/font/PdfFontProgram.h"
#include "pdf/font/PdfTrueTypeFile.h"
#include "skia/SkiaPath.h"

namespace {

using Bytes = std::string;

void Put16(Bytes& b, uint32_t v) {
  b += char(v >> 8);
  b += char(v);
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v >> 16);
  Put16(b, v & 0xFFFF);
}
Bytes U16s(std::initializer_list<uint32_t> vs) {
  Bytes b;
  for (uint32_t v : vs) Put16(b, v);
  return b;
}

// An sfnt over the given tables (tag order kept), version `version`.
Bytes Sfnt(const std::vector<std::pair<std::string, Bytes>>& tables, uint32_t version = 0x00010000) {
  Bytes out;
  Put32(out, version);
  Put16(out, uint32_t(tables.size()));
  Put16(out, 0), Put16(out, 0), Put16(out, 0);
  uint32_t offset = uint32_t(12 + 16 * tables.size());
  for (const auto& t : tables) {
    out += t.first.substr(0, 4);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, uint32_t(t.second.size()));
    offset += uint32_t((t.second.size() + 3) & ~size_t(3));
  }
  for (const auto& t : tables) {
    out += t.second;
    while (out.size() % 4 != 0) out += '\0';
  }
  return out;
}

Bytes Head(uint32_t unitsPerEm = 2048, bool longLoca = true) {
  Bytes h(54, '\0');
  h[18] = char(unitsPerEm >> 8), h[19] = char(unitsPerEm);
  h[24] = 0x12, h[25] = 0x34, h[26] = 0x56, h[27] = 0x78;
  h[51] = longLoca ? 1 : 0;
  return h;
}
Bytes Maxp(uint32_t glyphs) {
  Bytes m = U16s({0, 0x5000});
  Put16(m, glyphs);
  return m;
}

struct Pt {
  int x, y;
  bool on;
};

// A simple glyph with absolute points per contour (words for every delta).
Bytes SimpleGlyph(const std::vector<std::vector<Pt>>& contours) {
  Bytes g;
  Put16(g, uint32_t(contours.size()));
  g += Bytes(8, '\0');
  int end = -1;
  std::vector<Pt> all;
  for (const auto& c : contours) {
    end += int(c.size());
    Put16(g, uint32_t(end));
    all.insert(all.end(), c.begin(), c.end());
  }
  Put16(g, 0);  // no instructions
  for (const Pt& p : all) g += char(p.on ? 1 : 0);
  int px = 0, py = 0;
  for (const Pt& p : all) Put16(g, uint32_t(uint16_t(int16_t(p.x - px)))), px = p.x;
  for (const Pt& p : all) Put16(g, uint32_t(uint16_t(int16_t(p.y - py)))), py = p.y;
  return g;
}

struct Component {
  uint32_t glyph;
  int dx, dy;
  int scale = 0;  // 2.14, 0: none
  bool more = true;
};
Bytes CompositeGlyph(std::vector<Component> parts) {
  Bytes g = U16s({0xFFFF, 0, 0, 0, 0});
  for (size_t i = 0; i < parts.size(); ++i) {
    const Component& c = parts[i];
    uint32_t flags = 0x0001 | (i + 1 < parts.size() ? 0x0020 : 0) | (c.scale ? 0x0008 : 0);
    Put16(g, flags);
    Put16(g, c.glyph);
    Put16(g, uint32_t(uint16_t(int16_t(c.dx))));
    Put16(g, uint32_t(uint16_t(int16_t(c.dy))));
    if (c.scale) Put16(g, uint32_t(c.scale));
  }
  return g;
}

// A TrueType font of the given glyphs (long loca), with an hmtx of advances
// 100 * (glyph + 1) and optional extra tables.
Bytes Font(const std::vector<Bytes>& glyphs, std::vector<std::pair<std::string, Bytes>> extra = {}) {
  Bytes loca, glyf;
  for (const Bytes& g : glyphs) {
    Put32(loca, uint32_t(glyf.size()));
    glyf += g;
    while (glyf.size() % 2) glyf += '\0';
  }
  Put32(loca, uint32_t(glyf.size()));
  Bytes hhea(36, '\0');
  hhea[34] = char(glyphs.size() >> 8), hhea[35] = char(glyphs.size());
  Bytes hmtx;
  for (size_t i = 0; i < glyphs.size(); ++i) Put16(hmtx, uint32_t(100 * (i + 1))), Put16(hmtx, 0);
  std::vector<std::pair<std::string, Bytes>> tables = {
      {"head", Head()}, {"maxp", Maxp(uint32_t(glyphs.size()))}, {"hhea", hhea},
      {"hmtx", hmtx},   {"loca", loca},                          {"glyf", glyf}};
  tables.insert(tables.end(), extra.begin(), extra.end());
  return Sfnt(tables);
}

std::string Dump(krskia::SkiaPath* path) {
  if (path == nullptr) return "none";
  std::string out;
  agg::path_storage& st = path->storage();
  for (unsigned i = 0; i < st.total_vertices(); ++i) {
    double x, y;
    unsigned cmd = st.vertex(i, &x, &y);
    char buf[64];
    const char* verb = cmd == agg::path_cmd_move_to   ? "M"
                       : cmd == agg::path_cmd_line_to ? "L"
                       : cmd == agg::path_cmd_curve3  ? "Q"
                                                      : "?";
    std::snprintf(buf, sizeof buf, "%s%s%g,%g", out.empty() ? "" : " ", verb, x, y);
    out += buf;
  }
  return out;
}

// Builds glyph g of the font and dumps it.
std::string GlyphDump(const Bytes& font, int32_t g) {
  PdfTrueTypeFile* f =
      PdfTrueTypeFile::loadFromBuffer(reinterpret_cast<const uint8_t*>(font.data()), int32_t(font.size()));
  if (f == nullptr) return "no reader";
  krskia::SkiaPath* p = f->buildGlyphPath(g);
  std::string d = Dump(p);
  delete p;
  delete f;
  return d;
}

const std::vector<Pt> kSquare = {{0, 0, true}, {100, 0, true}, {100, 100, true}, {0, 100, true}};

}  // namespace

class PdfTrueTypeFileTest : public KrTestHeap {};

TEST_F(PdfTrueTypeFileTest, BufferReadsAreBoundedAndOnlyClearTheFlag) {
  const uint8_t bytes[] = {0xFF, 0xFE, 0x01, 0x02, 0x03};
  PdfFontBuf b(bytes, 5);
  bool ok = true;
  EXPECT_EQ(b.getS16(0, &ok), -2);
  EXPECT_EQ(b.getU16(0, &ok), 65534u);
  EXPECT_EQ(b.getU16(3, &ok), 0x0203u);
  EXPECT_TRUE(ok);
  EXPECT_EQ(b.getBytes(2, 3, &ok), 66051u);
  EXPECT_EQ(b.getBytes(2, 0, &ok), 0u);
  EXPECT_TRUE(ok);
  EXPECT_EQ(b.getU16(4, &ok), 0u);  // needs two bytes
  EXPECT_FALSE(ok);
  EXPECT_EQ(b.getU8(0, &ok), 0xFFu);  // later good reads leave it cleared
  EXPECT_FALSE(ok);
  struct Case {
    int64_t pos, n;
    bool in;
  } cases[] = {{5, 0, true}, {-1, 1, false}, {0, 5, true}, {1, 5, false}, {2, -1, false}};
  for (const Case& c : cases) EXPECT_EQ(b.checkRange(c.pos, c.n), c.in) << c.pos << "+" << c.n;
  for (int64_t pos : {int64_t(-1), int64_t(2), int64_t(5), int64_t(1) << 40}) {
    bool k = true;
    b.getU32(pos, &k);
    EXPECT_FALSE(k) << pos;
  }
}

TEST_F(PdfTrueTypeFileTest, MissingOrShortTablesGiveFewerOrNoGlyphs) {
  const Bytes glyph = SimpleGlyph({kSquare});
  const Bytes full = Font({glyph, glyph});
  Bytes loca, glyf;
  struct Case {
    const char* name;
    std::vector<std::string> drop;
    int glyphs;
  } cases[] = {{"complete", {}, 2},         {"no maxp", {"maxp"}, 0}, {"no head", {"head"}, 0},
               {"no loca", {"loca"}, 0},    {"no glyf", {"glyf"}, 0}, {"no cmap either", {"cmap"}, 2}};
  for (const Case& c : cases) {
    // Rename the dropped tables so the directory no longer finds them.
    Bytes font = full;
    for (const std::string& tag : c.drop) {
      size_t at = font.find(tag);
      if (at != std::string::npos && at < 12 + 16 * 6) font.replace(at, 4, "xxxx");
    }
    PdfTrueTypeFile* f = PdfTrueTypeFile::loadFromBuffer(
        reinterpret_cast<const uint8_t*>(font.data()), int32_t(font.size()));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isValid()) << c.name;
    EXPECT_EQ(f->numGlyphs(), c.glyphs) << c.name;
    EXPECT_EQ(f->numGlyphSlots(), c.glyphs) << c.name;
    krskia::SkiaPath* p = f->buildGlyphPath(1);
    EXPECT_EQ(p != nullptr, c.glyphs > 0) << c.name;
    delete p;
    delete f;
  }
}

TEST_F(PdfTrueTypeFileTest, ShortLocaLowersTheGlyphCount) {
  Bytes loca(402, '\0');  // short entries: 201 of them
  Bytes head = Head(1000, false);
  Bytes font = Sfnt({{"head", head}, {"maxp", Maxp(500)}, {"loca", loca}, {"glyf", Bytes(4, '\0')}});
  PdfTrueTypeFile* f =
      PdfTrueTypeFile::loadFromBuffer(reinterpret_cast<const uint8_t*>(font.data()), int32_t(font.size()));
  EXPECT_EQ(f->numGlyphs(), 200);
  EXPECT_EQ(f->unitsPerEm(), 1000.0f);
  EXPECT_EQ(f->headCreated(), 0x12345678u);
  delete f;
  // A loca of one entry leaves no glyphs.
  font = Sfnt({{"head", head}, {"maxp", Maxp(500)}, {"loca", Bytes(2, '\0')}, {"glyf", Bytes(4, '\0')}});
  f = PdfTrueTypeFile::loadFromBuffer(reinterpret_cast<const uint8_t*>(font.data()), int32_t(font.size()));
  EXPECT_EQ(f->numGlyphs(), 0);
  EXPECT_FALSE(f->hasOutlines());
  delete f;
}

TEST_F(PdfTrueTypeFileTest, CollectionsAndCffFlavouredFonts) {
  const Bytes inner = Font({SimpleGlyph({kSquare})});
  // A collection whose first font's directory follows a 16-byte header.
  Bytes ttc = "ttcf";
  Put32(ttc, 0x00010000);
  Put32(ttc, 1);
  Put32(ttc, 16);
  // Table offsets of the inner font are relative to its own start: shift.
  Bytes shifted = inner;
  uint32_t n = (uint8_t(inner[4]) << 8) | uint8_t(inner[5]);
  for (uint32_t i = 0; i < n; ++i) {
    size_t at = 12 + 16 * i + 8;
    uint32_t off = (uint8_t(inner[at]) << 24) | (uint8_t(inner[at + 1]) << 16) |
                   (uint8_t(inner[at + 2]) << 8) | uint8_t(inner[at + 3]);
    Bytes v;
    Put32(v, off + 16);
    shifted.replace(at, 4, v);
  }
  ttc += shifted;
  EXPECT_EQ(GlyphDump(ttc, 0), "M0,0 L100,0 L100,100 L0,100 L0,0");

  Bytes cmap = U16s({0, 1, 3, 1});
  Put32(cmap, 12);
  Bytes sub = U16s({6, 0, 0, 65, 2, 7, 9});
  cmap += sub;
  Bytes otto = Sfnt({{"head", Head()}, {"maxp", Maxp(3)}, {"cmap", cmap}}, 0x4F54544F);
  PdfTrueTypeFile* f =
      PdfTrueTypeFile::loadFromBuffer(reinterpret_cast<const uint8_t*>(otto.data()), int32_t(otto.size()));
  EXPECT_TRUE(f->isOpenTypeCff());
  EXPECT_EQ(f->numGlyphSlots(), 0);
  EXPECT_FALSE(f->hasOutlines());
  EXPECT_EQ(f->mapCodeToGID(0, 66), 9u);
  delete f;
}

TEST_F(PdfTrueTypeFileTest, CmapSubtablesAnswerTheirCodes) {
  // Subtable 0: format 0, length 262. 1: format 4 with segments 10-20
  // (delta 5), 30-32 (range offsets into a glyph array holding 0 for 31) and
  // the final 0xFFFF segment (delta 1). 2: format 6 from 65. 3: format 12,
  // group 0x10000-0x10010 from glyph 70000. 4: format 2. 5: format 4 cut.
  std::vector<Bytes> subs;
  Bytes f0 = U16s({0, 262, 0});
  for (int c = 0; c < 256; ++c) f0 += char(c == 65 ? 3 : c == 255 ? 7 : 0);
  subs.push_back(f0);
  {
    // segCount 3: ends, pad, starts, deltas, range offsets, glyph array.
    Bytes f4 = U16s({4, 0, 0, 6, 0, 0, 0});
    f4 += U16s({20, 32, 0xFFFF, 0, 10, 30, 0xFFFF, 5, 0, 1});
    // Range offset of segment 1 points 4 bytes on (to the glyph array);
    // segment 2's offset is 0.
    f4 += U16s({0, 4, 0});
    f4 += U16s({40, 0, 42});
    f4[2] = char(f4.size() >> 8), f4[3] = char(f4.size());
    subs.push_back(f4);
  }
  subs.push_back(U16s({6, 16, 0, 65, 3, 11, 12, 13}));
  {
    Bytes f12 = U16s({12, 0});
    Put32(f12, 28), Put32(f12, 0), Put32(f12, 1);
    Put32(f12, 0x10000), Put32(f12, 0x10010), Put32(f12, 70000);
    subs.push_back(f12);
  }
  subs.push_back(U16s({2, 518, 0, 0, 0}));
  subs.push_back(U16s({4, 20, 0, 200}));  // claims 100 segments, data ends
  Bytes cmap = U16s({0, uint32_t(subs.size())});
  uint32_t off = uint32_t(4 + 8 * subs.size());
  for (size_t i = 0; i < subs.size(); ++i) {
    Put16(cmap, 3), Put16(cmap, uint32_t(i)), Put32(cmap, off);
    off += uint32_t(subs[i].size());
  }
  for (const Bytes& s : subs) cmap += s;
  Bytes font = Font({SimpleGlyph({kSquare})}, {{"cmap", cmap}});
  PdfTrueTypeFile* f =
      PdfTrueTypeFile::loadFromBuffer(reinterpret_cast<const uint8_t*>(font.data()), int32_t(font.size()));
  ASSERT_EQ(f->getNumCmaps(), 6);
  EXPECT_EQ(f->getCmapPlatform(2), 3);
  EXPECT_EQ(f->getCmapEncoding(2), 2);
  struct Case {
    int32_t sub;
    uint32_t code, gid;
  } cases[] = {
      {0, 65, 3},      {0, 255, 7},     {0, 256, 0},      {1, 9, 0},         {1, 10, 15},
      {1, 20, 25},     {1, 25, 0},      {1, 30, 40},      {1, 31, 0},        {1, 32, 42},
      {1, 0xFFFF, 0},  {1, 0x10000, 0}, {2, 64, 0},       {2, 65, 11},       {2, 67, 13},
      {2, 68, 0},      {3, 0xFFFF, 0},  {3, 0x10000, 4464}, {3, 0x10001, 4465}, {3, 0x10011, 0},
      {4, 65, 0},      {5, 65, 0},      {-1, 65, 0},      {6, 65, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f->mapCodeToGID(c.sub, c.code), c.gid) << "subtable " << c.sub << " code " << c.code;
  }
  delete f;
}

TEST_F(PdfTrueTypeFileTest, TagsAndChecksums) {
  EXPECT_EQ(PdfTrueTypeFile::makeTag("kana"), 0x6B616E61u);
  EXPECT_EQ(PdfTrueTypeFile::makeTag("DFL"), 0x44464C20u);
  EXPECT_EQ(PdfTrueTypeFile::makeTag("latinx"), 0x6C617469u);
  const uint8_t bytes[] = {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x02};
  EXPECT_EQ(PdfTrueTypeFile::computeChecksum(bytes, 8), 0u);  // wraps modulo 2^32
  EXPECT_EQ(PdfTrueTypeFile::computeChecksum(bytes, 10), 0x01020000u);
  const Bytes font = Font({SimpleGlyph({kSquare})});
  PdfTrueTypeFile* f =
      PdfTrueTypeFile::loadFromBuffer(reinterpret_cast<const uint8_t*>(font.data()), int32_t(font.size()));
  EXPECT_EQ(f->findTable("head"), 0);
  EXPECT_EQ(f->findTable("glyf"), 5);
  EXPECT_EQ(f->findTable("GSUB"), -1);
  EXPECT_EQ(f->findTable("gl"), -1);
  EXPECT_EQ(f->advanceWidth(0), 100);
  EXPECT_EQ(f->advanceWidth(7), 100);  // past the metrics: the last advance
  delete f;
}

TEST_F(PdfTrueTypeFileTest, SimpleGlyphOutlines) {
  struct Case {
    const char* name;
    std::vector<std::vector<Pt>> contours;
    const char* dump;
  } cases[] = {
      {"lines", {kSquare}, "M0,0 L100,0 L100,100 L0,100 L0,0"},
      {"implied on-curve points truncate toward zero",
       {{{0, 0, true}, {10, 10, false}, {21, -5, false}, {30, 0, true}}},
       "M0,0 Q10,10 Q15,2 Q21,-5 Q30,0 L0,0"},
      {"negative midpoint", {{{-6, 6, true}, {-3, 0, false}, {0, 0, false}, {9, 9, true}}},
       "M-6,6 Q-3,0 Q-1,0 Q0,0 Q9,9 L-6,6"},
      {"ending off-curve closes with a curve", {{{0, 0, true}, {50, 0, true}, {50, 50, false}}},
       "M0,0 L50,0 Q50,50 Q0,0"},
      {"starting off-curve moves there", {{{0, 0, false}, {50, 0, true}, {50, 50, true}}},
       "M0,0 L50,0 L50,50 L0,0"},
      {"two-point contour skipped, pen moves on",
       {{{5, 5, true}, {7, 7, true}}, {{10, 0, true}, {20, 0, true}, {20, 20, true}}},
       "M10,0 L20,0 L20,20 L10,0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlyphDump(Font({SimpleGlyph(c.contours)}), 0), c.dump) << c.name;
  }
}

TEST_F(PdfTrueTypeFileTest, CompositeGlyphOutlines) {
  const Bytes square = SimpleGlyph({kSquare});
  const Bytes tiny = SimpleGlyph({{{0, 0, true}, {11, 0, true}, {11, 11, true}}});
  const Bytes empty;
  struct Case {
    const char* name;
    std::vector<Bytes> glyphs;  // the composite under test is glyph 0
    const char* dump;
  } cases[] = {
      {"offsets", {CompositeGlyph({{1, 10, 20}, {1, 200, 0}}), square},
       "M10,20 L110,20 L110,120 L10,120 L10,20 M200,0 L300,0 L300,100 L200,100 L200,0"},
      {"scale 0.5 truncates each delta", {CompositeGlyph({{1, 100, 0, 8192}}), tiny},
       "M100,0 L105,0 L105,5 L100,0"},
      {"component past the glyph count skipped, the rest drawn",
       {CompositeGlyph({{9, 0, 0}, {1, 0, 0}}), square}, "M0,0 L100,0 L100,100 L0,100 L0,0"},
      {"nested composite placed by both offsets",
       {CompositeGlyph({{1, 1000, 0}}), CompositeGlyph({{2, 0, 7}}), square},
       "M1000,7 L1100,7 L1100,107 L1000,107 L1000,7"},
      {"empty components only", {CompositeGlyph({{1, 0, 0}, {2, 5, 5}}), empty, empty}, "none"},
      {"a glyph including itself", {CompositeGlyph({{0, 0, 0}, {1, 0, 0}}), square},
       "M0,0 L100,0 L100,100 L0,100 L0,0"},
      {"a loop of two composites", {CompositeGlyph({{1, 0, 0}}), CompositeGlyph({{0, 0, 0}})},
       "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(GlyphDump(Font(c.glyphs), 0), c.dump) << c.name;
}

TEST_F(PdfTrueTypeFileTest, HostileGlyphDataStaysInsideItsSpan) {
  // Composite chains deeper than the cap draw nothing; a chain inside it
  // draws.
  for (int depth : {PdfTrueTypeFile::kMaxCompositeDepth - 1, PdfTrueTypeFile::kMaxCompositeDepth + 4}) {
    std::vector<Bytes> glyphs;
    for (int i = 0; i < depth; ++i) glyphs.push_back(CompositeGlyph({{uint32_t(i + 1), 1, 0}}));
    glyphs.push_back(SimpleGlyph({kSquare}));
    std::string d = GlyphDump(Font(glyphs), 0);
    EXPECT_EQ(d != "none", depth < PdfTrueTypeFile::kMaxCompositeDepth) << depth << ": " << d;
  }
  // Each level names the next one 200 times: the work of a build is bounded
  // (this returns, drawing part of it).
  {
    std::vector<Bytes> glyphs;
    for (int level = 0; level < 8; ++level) {
      std::vector<Component> parts(200, Component{uint32_t(level + 1), 0, 0});
      glyphs.push_back(CompositeGlyph(parts));
    }
    glyphs.push_back(SimpleGlyph({kSquare}));
    EXPECT_NE(GlyphDump(Font(glyphs), 0), "none");
  }
  // Glyph 0's loca span is cut in the middle of its coordinates: the
  // missing bytes read as 0, never as glyph 1's bytes.
  {
    Bytes whole = SimpleGlyph({kSquare});
    Bytes cut = whole.substr(0, whole.size() - 8);  // the y deltas are gone
    Bytes next(64, '\x7F');
    std::string d = GlyphDump(Font({cut, next}), 0);
    EXPECT_EQ(d, "M0,0 L100,0 L100,0 L0,0 L0,0");
  }
  // Counts and offsets past the data: no crash, no glyph.
  struct Case {
    const char* name;
    Bytes glyph;
  } cases[] = {
      {"contour count beyond the span", U16s({0x7FFF, 0, 0, 0, 0, 1})},
      {"end point 65535 over few bytes", U16s({1, 0, 0, 0, 0, 0xFFFF, 0, 1})},
      {"instructions past the end", U16s({1, 0, 0, 0, 0, 3, 0xFFFF})},
      {"composite cut after its flags", U16s({0xFFFF, 0, 0, 0, 0, 0x0021})},
      {"other negative count", U16s({0xFFFE, 0, 0, 0, 0, 1, 2, 3})},
  };
  for (const Case& c : cases) {
    std::string d = GlyphDump(Font({c.glyph, SimpleGlyph({kSquare})}), 0);
    EXPECT_TRUE(d == "none" || d.find('M') == 0) << c.name << ": " << d;
  }
  // A loca whose offsets run past glyf, or go backwards.
  Bytes font = Font({SimpleGlyph({kSquare}), SimpleGlyph({kSquare})});
  size_t loca = font.find("loca");
  ASSERT_NE(loca, std::string::npos);
  uint32_t locaAt = (uint8_t(font[loca + 8]) << 24) | (uint8_t(font[loca + 9]) << 16) |
                    (uint8_t(font[loca + 10]) << 8) | uint8_t(font[loca + 11]);
  Bytes bad = font;
  bad.replace(locaAt + 4, 4, Bytes("\x7F\xFF\xFF\xF0", 4));  // glyph 0 ends far away
  EXPECT_NE(GlyphDump(bad, 0), "no reader");
  EXPECT_EQ(GlyphDump(bad, 1), "none");  // starts past its end
  EXPECT_EQ(GlyphDump(bad, 2), "none");  // outside the glyph count
  EXPECT_EQ(GlyphDump(bad, -1), "none");
}

TEST_F(PdfTrueTypeFileTest, LoadedFlagsAndCachedPaths) {
  Bytes font = Font({Bytes(), SimpleGlyph({kSquare})});
  auto* data = static_cast<uint8_t*>(PdfMem::alloc(int64_t(font.size())));
  std::memcpy(data, font.data(), font.size());
  PdfTrueTypeFile f(data, int32_t(font.size()), true);  // owns the copy
  EXPECT_FALSE(f.glyphLoaded(0));
  EXPECT_EQ(f.glyphPath(0), nullptr);  // an empty span: loaded, no path
  EXPECT_TRUE(f.glyphLoaded(0));
  const krskia::SkiaPath* p = f.glyphPath(1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(f.glyphPath(1), p);
  f.buildGlyph(1);  // a rebuild replaces the slot (no leak under ASan)
  EXPECT_NE(f.glyphPath(1), nullptr);
  EXPECT_EQ(f.glyphPath(2), nullptr);
  EXPECT_FALSE(f.glyphLoaded(2));
}

namespace {

Bytes ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

PdfFontProgram* ProgramOf(const Bytes& b) {
  auto* data = static_cast<uint8_t*>(PdfMem::alloc(int64_t(b.size())));
  std::memcpy(data, b.data(), b.size());
  return PdfFontProgram::fromMemory(data, int32_t(b.size()));
}

struct Box {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
Box OnCurveBox(const PdfGlyphOutline* o) {
  // The end points of every piece (control points differ in placement
  // between the two builders only for contours starting off-curve).
  Box b;
  int32_t p = 0;
  for (int32_t i = 0; i < o->opCount; ++i) {
    int32_t n = o->ops[i] == PdfGlyphOutline::kCubic ? 3 : o->ops[i] == PdfGlyphOutline::kClose ? 0 : 1;
    if (n == 0) continue;
    p += n;
    float x = o->points[2 * (p - 1)], y = o->points[2 * (p - 1) + 1];
    b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
    b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
  }
  return b;
}

}  // namespace

TEST_F(PdfTrueTypeFileTest, EmbeddedTrueTypeDrawsThroughTheEngineReader) {
  const Bytes ttf = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (ttf.size() < 4096) GTEST_SKIP() << "DejaVuSans.ttf not installed";
  PdfFontProgram* ours = ProgramOf(ttf);
  ASSERT_NE(ours, nullptr);
  EXPECT_TRUE(ours->drawsOwnTrueType());
  // The reference: FreeType's outlines of the same file, opened as an
  // installed face (which FreeType draws).
  PdfFontProgram* ref = PdfFontProgram::fromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ASSERT_NE(ref, nullptr);
  EXPECT_FALSE(ref->drawsOwnTrueType());
  int compared = 0;
  for (uint32_t u : {uint32_t('A'), uint32_t('g'), uint32_t('O'), uint32_t('&'), 0xE9u, 0x00C5u, 0x01FAu}) {
    uint32_t gid = ours->glyphOfUnicode(u);
    ASSERT_NE(gid, 0u) << u;
    const PdfGlyphOutline* a = ours->outline(gid);
    ASSERT_NE(a, nullptr) << u;
    Box ba = OnCurveBox(a);
    float advance = a->advance;
    const PdfGlyphOutline* b = ref->outline(gid);
    ASSERT_NE(b, nullptr) << u;
    Box bb = OnCurveBox(b);
    EXPECT_NEAR(ba.x0, bb.x0, 1.0f) << u;
    EXPECT_NEAR(ba.y0, bb.y0, 1.0f) << u;
    EXPECT_NEAR(ba.x1, bb.x1, 1.0f) << u;
    EXPECT_NEAR(ba.y1, bb.y1, 1.0f) << u;
    EXPECT_EQ(advance, b->advance) << u;
    ++compared;
  }
  EXPECT_EQ(compared, 7);
  EXPECT_EQ(ours->outline(ours->glyphOfUnicode(' ')), nullptr);  // a space has no outline
  delete ref;
  delete ours;
}

TEST_F(PdfTrueTypeFileTest, FontsTheReaderRefusesStillDrawThroughFreeType) {
  const Bytes otf = ReadFile("/usr/share/fonts/opentype/tlwg/Loma-Bold.otf");
  if (otf.size() < 4096) GTEST_SKIP() << "Loma-Bold.otf not installed";
  PdfFontProgram* p = ProgramOf(otf);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->drawsOwnTrueType());
  EXPECT_NE(p->outline(p->glyphOfUnicode('A')), nullptr);
  delete p;
}

// The rewriter's copies: what each repair changes, and that every copy is a
// well-formed sfnt (sorted directory, checksums, whole-file sum) whose
// glyphs read as the original's.
namespace {

struct Written {
  int pieces = 0;
  Bytes data;
};

Written Rewrite(const Bytes& font, const char* name = nullptr, const uint16_t* codes = nullptr) {
  Written w;
  PdfTrueTypeFile* f =
      PdfTrueTypeFile::loadFromBuffer(reinterpret_cast<const uint8_t*>(font.data()), int32_t(font.size()));
  if (f == nullptr) return w;
  f->writeTrueType(
      [](void* ctx, const char* bytes, int32_t n) {
        auto* out = static_cast<Written*>(ctx);
        ++out->pieces;
        out->data.append(bytes, size_t(n));
      },
      &w, name, codes);
  delete f;
  return w;
}

uint32_t Get32(const Bytes& b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint8_t(b[at + 3]);
}
uint32_t Get16(const Bytes& b, size_t at) { return uint32_t(uint8_t(b[at])) << 8 | uint8_t(b[at + 1]); }

struct Entry {
  uint32_t checksum, offset, length;
};
// The directory of a written file, in file order, with its sanity checked.
std::vector<std::pair<std::string, Entry>> Directory(const Bytes& b) {
  std::vector<std::pair<std::string, Entry>> d;
  if (b.size() < 12) {
    ADD_FAILURE() << "no header";
    return d;
  }
  uint32_t n = Get16(b, 4);
  for (uint32_t i = 0; i < n; ++i) {
    size_t r = 12 + 16 * size_t(i);
    Entry e{Get32(b, r + 4), Get32(b, r + 8), Get32(b, r + 12)};
    std::string tag = b.substr(r, 4);
    EXPECT_TRUE(d.empty() || d.back().first < tag) << "directory out of order at " << tag;
    EXPECT_EQ(e.offset % 4, 0u) << tag;
    EXPECT_LE(size_t(e.offset) + e.length, b.size()) << tag;
    if (size_t(e.offset) + e.length <= b.size()) {
      uint32_t sum = PdfTrueTypeFile::computeChecksum(reinterpret_cast<const uint8_t*>(b.data()) + e.offset,
                                                      int32_t(e.length));
      if (tag == "head") sum -= Get32(b, e.offset + 8);
      EXPECT_EQ(sum, e.checksum) << tag;
    }
    d.emplace_back(tag, e);
  }
  EXPECT_EQ(PdfTrueTypeFile::computeChecksum(reinterpret_cast<const uint8_t*>(b.data()), int32_t(b.size())),
            0xB1B0AFBAu);
  return d;
}
const Entry* Find(const std::vector<std::pair<std::string, Entry>>& d, const char* tag) {
  for (const auto& e : d) {
    if (e.first == tag) return &e.second;
  }
  return nullptr;
}

// A cmap of one format 6 subtable: codes 65 and 66 to glyphs 1 and 2.
Bytes SmallCmap() {
  Bytes c = U16s({0, 1, 3, 1});
  Put32(c, 12);
  return c + U16s({6, 14, 0, 65, 2, 1, 2});
}

// The tables a rasteriser wants besides the outline ones.
std::vector<std::pair<std::string, Bytes>> CompleteExtras() {
  return {{"cmap", SmallCmap()}, {"name", Bytes(8, '\0')}, {"post", Bytes(32, '\0')}, {"OS/2", Bytes(86, '\0')}};
}

std::string Glyphs(const Bytes& font, int n) {
  std::string out;
  for (int g = 0; g < n; ++g) out += GlyphDump(font, g) + "|";
  return out;
}

}  // namespace

TEST_F(PdfTrueTypeFileTest, RewriterPassesASoundFontThroughInOnePiece) {
  Bytes font = Font({SimpleGlyph({kSquare}), SimpleGlyph({kSquare})}, CompleteExtras());
  Written w = Rewrite(font);
  EXPECT_EQ(w.pieces, 1);
  EXPECT_EQ(w.data, font);
  // A CFF-flavoured font gives nothing.
  Bytes otto = Sfnt({{"head", Head()}, {"maxp", Maxp(3)}, {"CFF ", Bytes(40, '\0')}}, 0x4F54544F);
  EXPECT_EQ(Rewrite(otto).pieces, 0);
}

TEST_F(PdfTrueTypeFileTest, RewriterAddsMissingTablesAndKeepsTheGlyphs) {
  // No cmap, name, post or OS/2: the defaults join, in tag order.
  Bytes font = Font({Bytes(), SimpleGlyph({kSquare})});
  Written w = Rewrite(font);
  auto d = Directory(w.data);
  ASSERT_NE(Find(d, "post"), nullptr);
  EXPECT_EQ(Find(d, "post")->length, 32u);
  ASSERT_NE(Find(d, "OS/2"), nullptr);
  EXPECT_EQ(Find(d, "OS/2")->length, 86u);
  ASSERT_NE(Find(d, "name"), nullptr);
  EXPECT_EQ(Find(d, "name")->length, 8u);
  ASSERT_NE(Find(d, "cmap"), nullptr);
  EXPECT_EQ(Find(d, "cmap")->length, 36u);
  EXPECT_EQ(d.size(), 10u);
  EXPECT_EQ(Glyphs(w.data, 2), Glyphs(font, 2));
  // The default cmap maps every code to the glyph of its number.
  PdfTrueTypeFile* f =
      PdfTrueTypeFile::loadFromBuffer(reinterpret_cast<const uint8_t*>(w.data.data()), int32_t(w.data.size()));
  ASSERT_EQ(f->getNumCmaps(), 1);
  EXPECT_EQ(f->mapCodeToGID(0, 1), 1u);
  delete f;
}

TEST_F(PdfTrueTypeFileTest, RewriterLaysOutGlyphDataAgain) {
  const Bytes square = SimpleGlyph({kSquare});
  const Bytes tri = SimpleGlyph({{{0, 0, true}, {50, 0, true}, {0, 50, true}}});
  // loca 0, |square| + 8, then a glyph of 8 bytes: too short for a header.
  {
    Bytes good = Font({square, Bytes(8, '\x01'), tri}, CompleteExtras());
    Written w = Rewrite(good);
    auto d = Directory(w.data);
    const Entry* loca = Find(d, "loca");
    ASSERT_NE(loca, nullptr);
    // Glyph 1 is now empty: its offset equals glyph 2's.
    EXPECT_EQ(Get32(w.data, loca->offset + 4), Get32(w.data, loca->offset + 8));
    EXPECT_EQ(GlyphDump(w.data, 1), "none");
    EXPECT_EQ(GlyphDump(w.data, 2), GlyphDump(good, 2));
    EXPECT_EQ(GlyphDump(w.data, 0), GlyphDump(good, 0));
  }
  // loca running backwards: 0, 64, 32, 96 (glyph 1's bytes lie after
  // glyph 2's). Every glyph keeps its own bytes, in glyph order, at
  // multiples of 4.
  {
    Bytes loca;
    Put32(loca, 0), Put32(loca, 64), Put32(loca, 32), Put32(loca, 96);
    Bytes g0 = SimpleGlyph({{{0, 0, true}, {9, 0, true}, {9, 9, true}}});
    Bytes g2 = SimpleGlyph({{{0, 0, true}, {7, 0, true}, {0, 7, true}}});
    Bytes g1 = SimpleGlyph({{{0, 0, true}, {5, 0, true}, {5, 5, true}}});
    ASSERT_LE(g0.size(), 32u);
    g0.resize(32, '\0'), g2.resize(32, '\0'), g1.resize(32, '\0');
    Bytes glyf = g0 + g2 + g1;
    Bytes hhea(36, '\0');
    hhea[35] = 3;
    Bytes hmtx = U16s({100, 0, 200, 0, 300, 0});
    Bytes font = Sfnt({{"head", Head()}, {"maxp", Maxp(3)}, {"hhea", hhea}, {"hmtx", hmtx},
                       {"loca", loca}, {"glyf", glyf}, {"cmap", SmallCmap()}, {"name", Bytes(8, '\0')},
                       {"post", Bytes(32, '\0')}, {"OS/2", Bytes(86, '\0')}});
    Written w = Rewrite(font);
    auto d = Directory(w.data);
    const Entry* loca2 = Find(d, "loca");
    ASSERT_NE(loca2, nullptr);
    std::vector<uint32_t> offs;
    for (int g = 0; g <= 3; ++g) offs.push_back(Get32(w.data, loca2->offset + 4 * g));
    EXPECT_EQ(offs, (std::vector<uint32_t>{0, 32, 64, 96}));
    EXPECT_EQ(Find(d, "glyf")->length, 96u);
    EXPECT_EQ(GlyphDump(w.data, 1), "M0,0 L5,0 L5,5 L0,0");
    // Glyphs 0 and 2 as they were; glyph 1, unreadable before (its span ran
    // backwards), now has its bytes.
    EXPECT_EQ(GlyphDump(w.data, 0), GlyphDump(font, 0));
    EXPECT_EQ(GlyphDump(w.data, 2), GlyphDump(font, 2));
    EXPECT_EQ(GlyphDump(font, 1), "none");
  }
}

TEST_F(PdfTrueTypeFileTest, RewriterFillsMetricsNamesAndCodeTables) {
  // hhea says 1 metric for 3 glyphs: every glyph gets the first advance and
  // its side bearing from the array after the metrics.
  {
    Bytes hhea(36, '\0');
    hhea[35] = 1;
    Bytes hmtx = U16s({500, 10, 20, 30});
    Bytes loca;
    Bytes sq = SimpleGlyph({kSquare});
    for (uint32_t o : {0u, uint32_t(sq.size()), uint32_t(2 * sq.size()), uint32_t(3 * sq.size())}) Put32(loca, o);
    Bytes font = Sfnt({{"head", Head()}, {"maxp", Maxp(3)}, {"hhea", hhea}, {"hmtx", hmtx}, {"loca", loca},
                       {"glyf", sq + sq + sq}, {"cmap", SmallCmap()}, {"name", Bytes(8, '\0')},
                       {"post", Bytes(32, '\0')}, {"OS/2", Bytes(86, '\0')}});
    Written w = Rewrite(font);
    auto d = Directory(w.data);
    const Entry* m = Find(d, "hmtx");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->length, 12u);
    std::vector<uint32_t> got;
    for (int i = 0; i < 6; ++i) got.push_back(Get16(w.data, m->offset + 2 * i));
    EXPECT_EQ(got, (std::vector<uint32_t>{500, 10, 500, 20, 500, 30}));
    EXPECT_EQ(Get16(w.data, Find(d, "hhea")->offset + 34), 3u);
    PdfTrueTypeFile* f =
        PdfTrueTypeFile::loadFromBuffer(reinterpret_cast<const uint8_t*>(w.data.data()), int32_t(w.data.size()));
    EXPECT_EQ(f->advanceWidth(2), 500);
    delete f;
  }
  // A name gives a name table of 4 records; a code table a 556-byte cmap.
  {
    Bytes font = Font({SimpleGlyph({kSquare}), SimpleGlyph({kSquare})}, CompleteExtras());
    uint16_t codes[256] = {};
    codes[65] = 1, codes[200] = 7;
    Written w = Rewrite(font, "Foo", codes);
    auto d = Directory(w.data);
    const Entry* name = Find(d, "name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->length, 88u);
    EXPECT_EQ(Get16(w.data, name->offset + 2), 4u);
    std::vector<uint32_t> idsAndLengths;
    for (int k = 0; k < 4; ++k) {
      idsAndLengths.push_back(Get16(w.data, name->offset + 6 + 12 * k + 6));
      idsAndLengths.push_back(Get16(w.data, name->offset + 6 + 12 * k + 8));
    }
    EXPECT_EQ(idsAndLengths, (std::vector<uint32_t>{1, 6, 2, 14, 3, 6, 4, 6}));
    EXPECT_EQ(w.data.substr(name->offset + 54, 6), Bytes("\0F\0o\0o", 6));
    EXPECT_EQ(Find(d, "cmap")->length, 556u);
    PdfTrueTypeFile* f =
        PdfTrueTypeFile::loadFromBuffer(reinterpret_cast<const uint8_t*>(w.data.data()), int32_t(w.data.size()));
    ASSERT_EQ(f->getNumCmaps(), 1);
    EXPECT_EQ(f->getCmapPlatform(0), 3);
    EXPECT_EQ(f->mapCodeToGID(0, 65), 1u);
    EXPECT_EQ(f->mapCodeToGID(0, 200), 7u);
    EXPECT_EQ(f->mapCodeToGID(0, 66), 0u);
    delete f;
  }
}

TEST_F(PdfTrueTypeFileTest, RewriterDropsEmptyAndOutOfFileTables) {
  std::vector<std::pair<std::string, Bytes>> extras = CompleteExtras();
  extras.push_back({"zero", Bytes()});
  Bytes font = Font({SimpleGlyph({kSquare})}, extras);
  // A table claiming to run far past the end of the data.
  Bytes huge = font;
  const uint32_t n = Get16(huge, 4);
  for (uint32_t i = 0; i < n; ++i) {
    size_t r = 12 + 16 * size_t(i);
    if (huge.compare(r, 4, "post") == 0) {
      huge[r + 12] = '\x7f', huge[r + 13] = '\xff', huge[r + 14] = '\xff', huge[r + 15] = '\xff';
    }
  }
  for (const Bytes& f : {font, huge}) {
    Written w = Rewrite(f);
    auto d = Directory(w.data);
    EXPECT_EQ(Find(d, "zero"), nullptr);
    ASSERT_NE(Find(d, "post"), nullptr);
    EXPECT_EQ(Find(d, "post")->length, 32u);  // the real one or the default
    EXPECT_LT(w.data.size(), f.size() + 256);
    EXPECT_EQ(GlyphDump(w.data, 0), GlyphDump(f, 0));
  }
  // loca offsets far past "glyf": the glyph spans end with the table.
  Bytes loca;
  Bytes sq = SimpleGlyph({kSquare});
  Put32(loca, 0), Put32(loca, 0x7FFFFFF0), Put32(loca, uint32_t(sq.size()));
  Bytes hhea(36, '\0');
  hhea[35] = 2;
  Bytes bad = Sfnt({{"head", Head()}, {"maxp", Maxp(2)}, {"hhea", hhea}, {"hmtx", U16s({1, 0, 2, 0})},
                    {"loca", loca}, {"glyf", sq}, {"cmap", SmallCmap()}, {"name", Bytes(8, '\0')},
                    {"post", Bytes(32, '\0')}, {"OS/2", Bytes(86, '\0')}});
  Written w = Rewrite(bad);
  Directory(w.data);
  EXPECT_LT(w.data.size(), bad.size() + 256);
}

TEST_F(PdfTrueTypeFileTest, ProgramsFreeTypeRefusesStayRefusedAfterTheirRepair) {
  // An sfnt FreeType cannot read: the repaired copy is tried and refused
  // too; nothing is kept and nothing leaks.
  Bytes broken = Sfnt({{"loca", U16s({0, 0})}, {"glyf", Bytes(4, '\0')}});
  auto* data = static_cast<uint8_t*>(PdfMem::alloc(int64_t(broken.size())));
  std::memcpy(data, broken.data(), broken.size());
  EXPECT_EQ(PdfFontProgram::fromMemory(data, int32_t(broken.size())), nullptr);
}

TEST_F(PdfTrueTypeFileTest, RewriterCopiesOfDamagedFontsStayBounded) {
  // Many directory entries over the same 4 KB: no copy is written.
  {
    std::vector<std::pair<std::string, Bytes>> tables;
    for (int i = 0; i < 40; ++i) tables.push_back({"t" + std::to_string(100 + i), Bytes(i == 0 ? 4096 : 4, 'x')});
    Bytes many = Sfnt(tables);
    const Bytes first = many.substr(12 + 8, 4);
    for (int i = 0; i < 40; ++i) {
      size_t rec = 12 + 16 * size_t(i);
      many.replace(rec + 8, 4, first);
      many.replace(rec + 12, 4, Bytes("\0\0\x10\0", 4));  // 4096
    }
    EXPECT_EQ(Rewrite(many).data.size(), 0u);
  }
  const Bytes ttf = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (ttf.size() < 4096) GTEST_SKIP() << "DejaVuSans.ttf not installed";
  uint32_t r = 5;
  auto next = [&r] { return r = r * 1664525u + 1013904223u; };
  for (int round = 0; round < 30; ++round) {
    Bytes b = ttf;
    // The directory and the first tables hold every offset and length.
    for (int k = 0; k < 1 + round % 6; ++k) b[next() % 1024] = char(next() >> 24);
    if (round % 5 == 4) b.resize(b.size() / 2);
    Written w = Rewrite(b);
    EXPECT_LE(w.data.size(), 2 * b.size() + 65536) << round;
  }
}

TEST_F(PdfTrueTypeFileTest, RewriterRefusesShortOffsetsItCannotHold) {
  // 4,368 glyphs of 30 bytes and a fragment: 131,048 bytes of short-"loca"
  // data; laid out again at multiples of 4 they would need 139,776.
  Bytes g = SimpleGlyph({{{0, 0, true}, {9, 0, true}, {9, 9, true}}});
  g.resize(30, '\0');
  const int n = 4368;
  Bytes glyf, shortLoca, longLoca;
  for (int i = 0; i < n; ++i) {
    Put16(shortLoca, uint32_t(glyf.size() / 2)), Put32(longLoca, uint32_t(glyf.size()));
    glyf += g;
  }
  Put16(shortLoca, uint32_t(glyf.size() / 2)), Put32(longLoca, uint32_t(glyf.size()));
  glyf += Bytes(8, '\0');
  Put16(shortLoca, uint32_t(glyf.size() / 2)), Put32(longLoca, uint32_t(glyf.size()));
  Bytes hhea(36, '\0');
  hhea[34] = char((n + 1) >> 8), hhea[35] = char(n + 1);
  Bytes hmtx;
  for (int i = 0; i <= n; ++i) Put16(hmtx, 500), Put16(hmtx, 0);
  auto font = [&](bool longOffsets) {
    return Sfnt({{"head", Head(2048, longOffsets)}, {"maxp", Maxp(n + 1)}, {"hhea", hhea}, {"hmtx", hmtx},
                 {"loca", longOffsets ? longLoca : shortLoca}, {"glyf", glyf}, {"cmap", SmallCmap()},
                 {"name", Bytes(8, '\0')}, {"post", Bytes(32, '\0')}, {"OS/2", Bytes(86, '\0')}});
  };
  EXPECT_EQ(Rewrite(font(false)).data.size(), 0u);
  Written w = Rewrite(font(true));
  Directory(w.data);
  EXPECT_EQ(GlyphDump(w.data, n - 1), GlyphDump(font(true), n - 1));
}

TEST_F(PdfTrueTypeFileTest, RewrittenInstalledFontLoadsInFreeTypeWithItsNewNameAndCodes) {
  const Bytes ttf = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (ttf.size() < 4096) GTEST_SKIP() << "DejaVuSans.ttf not installed";
  uint16_t codes[256] = {};
  for (int c = 0; c < 256; ++c) codes[c] = uint16_t(c + 3);
  Written w = Rewrite(ttf, "Renamed", codes);
  Directory(w.data);
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(w.data.data()), FT_Long(w.data.size()), 0, &face), 0);
  EXPECT_STREQ(face->family_name, "Renamed");
  EXPECT_STREQ(face->style_name, "Regular");
  ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
  EXPECT_EQ(FT_Get_Char_Index(face, 65), 68u);
  EXPECT_EQ(FT_Load_Glyph(face, 68, FT_LOAD_NO_SCALE), 0);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  for (int g : {3, 36, 68, 500}) EXPECT_EQ(GlyphDump(w.data, g), GlyphDump(ttf, g)) << g;
}

// Which cmap subtable an embedded simple TrueType font reads its codes
// through: by encoding, flags and the subtables the program has. Glyph 1
// sits at U+F041 of the symbol subtable, glyph 2 at Mac Roman 'A', glyph 3
// at Unicode 'A'; a wrong choice draws another glyph or none.
TEST_F(PdfTrueTypeFileTest, SimpleTrueTypeFontsChooseTheirCmapSubtable) {
  // Format 6 subtables of one code each, and a Mac Roman byte table.
  auto one = [](uint32_t code, uint32_t gid) { return U16s({6, 12, 0, code, 1, gid}); };
  Bytes mac = U16s({0, 262, 0});
  for (int c = 0; c < 256; ++c) mac += char(c == 'A' ? 2 : 0);
  struct Sub {
    uint32_t platform, encoding;
    Bytes data;
  };
  const Sub symbol{3, 0, one(0xF041, 1)}, roman{1, 0, mac}, unicode{3, 1, one(0x41, 3)};
  auto cmapOf = [](const std::vector<Sub>& subs) {
    Bytes cmap = U16s({0, uint32_t(subs.size())});
    uint32_t off = uint32_t(4 + 8 * subs.size());
    for (const Sub& s : subs) {
      Put16(cmap, s.platform), Put16(cmap, s.encoding), Put32(cmap, off);
      off += uint32_t(s.data.size());
    }
    for (const Sub& s : subs) cmap += s.data;
    return cmap;
  };
  struct Case {
    const char* name;
    int flags;
    const char* encoding;  // "" for none
    std::vector<Sub> subs;
    uint32_t gid;  // of code 0x41
  } cases[] = {
      {"symbolic, no encoding: symbol subtable at 0xF000 + code", 4, "", {unicode, symbol}, 1},
      {"no encoding, no symbol subtable: Mac Roman, direct", 32, "", {unicode, roman}, 2},
      {"an encoding and a Unicode subtable: the name's Unicode", 32, "/WinAnsiEncoding",
       {symbol, roman, unicode}, 3},
      {"a Mac Roman base with a Mac Roman subtable: the name route", 32, "/MacRomanEncoding",
       {unicode, roman}, 2},
      {"symbolic with an encoding, no Unicode subtable: symbol subtable", 4,
       "/WinAnsiEncoding", {roman, symbol}, 1},
      {"non-symbolic with an encoding, no Unicode subtable: Mac Roman by name", 32,
       "/WinAnsiEncoding", {symbol, roman}, 2},
  };
  for (const Case& c : cases) {
    Bytes font = Font({SimpleGlyph({kSquare}), SimpleGlyph({kSquare}), SimpleGlyph({kSquare}),
                       SimpleGlyph({kSquare})},
                      {{"cmap", cmapOf(c.subs)}});
    std::string enc = *c.encoding != 0 ? std::string(" /Encoding ") + c.encoding : "";
    PdfDocument* doc = PdfTestTextPage(
        "", "0 0 100 100",
        {"<< /Type /Font /Subtype /TrueType /BaseFont /Cmaps" + enc +
             " /FirstChar 65 /LastChar 65 /Widths [500] /FontDescriptor 6 0 R >>",
         "<< /Type /FontDescriptor /FontName /Cmaps /Flags " + std::to_string(c.flags) +
             " /FontFile2 7 0 R >>",
         "<< /Length " + std::to_string(font.size()) + " >>\nstream\n" + font + "\nendstream"},
        "cmap-choice");
    ASSERT_NE(doc, nullptr) << c.name;
    PdfObject r, d;
    r.initRef(5, 0);
    ASSERT_TRUE(r.fetch(doc->getXRef(), &d)->isDict()) << c.name;
    PdfFont* f = PdfFont::makeFont(doc->getXRef(), "F1", 5, 0, d.dict);
    d.free();
    ASSERT_NE(f, nullptr) << c.name;
    PdfFontDict::loadProgram(doc->getXRef(), f);
    ASSERT_EQ(f->m_programKind, kPdfProgramEmbedded) << c.name;
    ASSERT_EQ(f->m_glyphMapLen, 256) << c.name;
    EXPECT_EQ(f->m_glyphMap[0x41], c.gid) << c.name;
    f->decRefCnt();
    delete doc;
  }
}

// A program cut short inside its last table keeps that table: what the data
// lacks is written as zeros, and the glyphs the data still holds draw. Left
// out, the cut "glyf" took every glyph with it.
TEST_F(PdfTrueTypeFileTest, RewriterKeepsATableTheDataEndsInside) {
  Bytes font = Font({SimpleGlyph({kSquare}), SimpleGlyph({kSquare})});  // "glyf" last
  uint32_t glyfLength = 0;
  for (uint32_t i = 0; i < Get16(font, 4); ++i) {
    size_t r = 12 + 16 * size_t(i);
    if (font.compare(r, 4, "glyf") == 0) {
      ASSERT_EQ(Get32(font, r + 8) + Get32(font, r + 12), font.size());
      glyfLength = Get32(font, r + 12);
    }
  }
  ASSERT_GT(glyfLength, 6u);
  Bytes cut = font.substr(0, font.size() - 6);
  Written w = Rewrite(cut);
  auto d = Directory(w.data);  // also checks every checksum and the file's sum
  const Entry* glyf = Find(d, "glyf");
  ASSERT_NE(glyf, nullptr);
  EXPECT_EQ(glyf->length, glyfLength);
  EXPECT_EQ(w.data.compare(glyf->offset + glyf->length - 6, 6, Bytes(6, '\0')), 0);
  EXPECT_EQ(GlyphDump(w.data, 0), GlyphDump(font, 0));
  ASSERT_NE(Find(d, "post"), nullptr);  // the missing tables still join
}
