// Text on pages through the Skia output device: standard fonts without a
// program, encodings and widths, render modes, composite fonts, and the
// text pages of the corpus. KR_PDF_TEXT_DUMP=<folder> writes each rendered
// page as a PPM file there for a look by eye.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "PdfTestOpen.h"
#include "PdfTestPage.h"
#include "PdfTestPdf.h"
#include "common/KrTestHeap.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/font/PdfFontDict.h"
#include "pdf/render/PdfRenderContext.h"
#include "pdf/render/PdfSkiaOutputDevice.h"
#include "skia/SkiaBitmap.h"

using namespace krskia;

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);
constexpr uint32_t kWhite = 0xFFFFFFFFu;

struct Box {
  int32_t x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  int64_t ink = 0;
  bool empty() const { return ink == 0; }
};

class PdfTextRenderTest : public KrTestHeap {
 protected:
  void TearDown() override {
    bm.reset();
    KrTestHeap::TearDown();
  }

  bool render(PdfDocument* doc, int32_t page, float dpi, const std::string& dumpName) {
    PdfSkiaOutputDevice dev;
    doc->displayPage(&dev, page, dpi, dpi, 0, false, true, false, false, false, false, nullptr,
                     nullptr, nullptr, nullptr);
    bm.reset();
    if (dev.pageWidth() <= 0 || dev.pageHeight() <= 0) return false;
    if (!bm.allocPixels(SkiaConfig::argb8888, dev.pageWidth(), dev.pageHeight())) return false;
    bm.eraseColor(kWhite);
    SkiaCanvas canvas(&bm);
    PdfRenderContext ctx;
    ctx.canvas = &canvas;
    ctx.window = SkiaIRect::make(0, 0, bm.width(), bm.height());
    dev.drawItems(ctx);
    dump(dumpName);
    return true;
  }
  void dump(const std::string& name) const {
    const char* dir = std::getenv("KR_PDF_TEXT_DUMP");
    if (dir == nullptr || name.empty()) return;
    std::ofstream out(std::string(dir) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << bm.width() << " " << bm.height() << "\n255\n";
    for (int32_t y = 0; y < bm.height(); ++y)
      for (int32_t x = 0; x < bm.width(); ++x) {
        uint32_t c = bm.getColor(x, y);
        char px[3] = {char(c >> 16), char(c >> 8), char(c)};
        out.write(px, 3);
      }
  }
  // The bounds of the pixels that are not white.
  Box inkBox() const {
    Box b;
    for (int32_t y = 0; y < bm.height(); ++y)
      for (int32_t x = 0; x < bm.width(); ++x) {
        if (bm.getColor(x, y) == kWhite) continue;
        ++b.ink;
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
      }
    return b;
  }

  // A one-page file of 200 x 100 points whose font F1 is `font` (its
  // dictionary text) plus any further objects, opened from disk.
  PdfDocument* page(const std::string& content, const std::string& font,
                    const std::vector<std::string>& extra = {}) {
    std::vector<std::string> objects = {font};
    objects.insert(objects.end(), extra.begin(), extra.end());
    return PdfTestTextPage(content, "0 0 200 100", objects, "text-render");
  }

  SkiaBitmap bm;
};

const char kHelvetica[] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

TEST_F(PdfTextRenderTest, StandardFontTextInksWhereItIsShown) {
  PdfDocument* doc = page("BT /F1 40 Tf 20 30 Td (Hello) Tj ET", kHelvetica);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(render(doc, 1, 72, "hello"));
  Box b = inkBox();
  ASSERT_FALSE(b.empty()) << "no glyph drawn";
  // "Hello" in Helvetica 40: the advance is 40 * (722+556+222+222+556)/1000
  // = 91.1 points from x = 20; the cap height about 29 points above the
  // baseline at y = 30 (pixel row 70).
  EXPECT_NEAR(b.x0, 23, 3);
  EXPECT_NEAR(b.x1, 20 + 91, 4);
  EXPECT_NEAR(b.y1, 70, 2);
  EXPECT_NEAR(b.y0, 70 - 29, 3);
  delete doc;
}

TEST_F(PdfTextRenderTest, TextStateMovesAndHidesGlyphs) {
  struct Case {
    const char* name;
    const char* content;
    bool inked;
  } cases[] = {
      {"fill", "BT /F1 20 Tf 10 30 Td (Ab) Tj ET", true},
      {"invisible mode 3", "BT 3 Tr /F1 20 Tf 10 30 Td (Ab) Tj ET", false},
      {"clip-only mode 7", "BT 7 Tr /F1 20 Tf 10 30 Td (Ab) Tj ET", false},
      {"stroke mode 1", "BT 1 Tr /F1 20 Tf 10 30 Td (Ab) Tj ET", true},
      {"unknown font (the serif stand-in)", "BT /F9 20 Tf 10 30 Td (Ab) Tj ET", true},
      {"no font", "BT 10 30 Td (Ab) Tj ET", false},
      {"TJ array", "BT /F1 20 Tf 10 30 Td [(A) -500 (b)] TJ ET", true},
      {"quote", "BT /F1 20 Tf 14 TL 10 60 Td (A) ' ET", true},
      {"space only", "BT /F1 20 Tf 10 30 Td ( ) Tj ET", false},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = page(c.content, kHelvetica);
    ASSERT_NE(doc, nullptr) << c.name;
    ASSERT_TRUE(render(doc, 1, 72, ""));
    EXPECT_EQ(!inkBox().empty(), c.inked) << c.name;
    delete doc;
  }
}

// A stroke thinner than a pixel over filled text keeps its width (the text
// inks as if only filled); stroked text alone shows at least one pixel.
TEST_F(PdfTextRenderTest, HairlineStrokesWidenOnlyUnfilledText) {
  auto inkOf = [&](const char* content) {
    PdfDocument* doc = page(content, kHelvetica);
    EXPECT_NE(doc, nullptr);
    if (doc == nullptr || !render(doc, 1, 72, "")) return int64_t(-1);
    delete doc;
    return inkBox().ink;
  };
  const int64_t filled = inkOf("BT /F1 40 Tf 10 30 Td (Hello) Tj ET");
  const int64_t thin = inkOf("BT 2 Tr 0.01 w /F1 40 Tf 10 30 Td (Hello) Tj ET");
  const int64_t pixel = inkOf("BT 2 Tr 1 w /F1 40 Tf 10 30 Td (Hello) Tj ET");  // 1 pt = 1 px
  const int64_t stroked = inkOf("BT 1 Tr 0.01 w /F1 40 Tf 10 30 Td (Hello) Tj ET");
  ASSERT_GT(filled, 0);
  EXPECT_LT(thin, pixel - pixel / 50) << "a hairline over the fill was widened to a pixel";
  EXPECT_GT(stroked, filled / 4);  // the outlines alone show a pixel wide
}

TEST_F(PdfTextRenderTest, ClippingModesNarrowLaterPainting) {
  struct Case {
    const char* name;
    const char* content;
    int32_t maxWidth;  // of the inked area, pixels
  } cases[] = {
      // "I" in Helvetica 60 is about 6 points wide.
      {"mode 7 clips to the glyph", "BT 7 Tr /F1 60 Tf 10 20 Td (I) Tj ET 0 g 0 0 200 100 re f",
       10},
      {"mode 4 fills and clips", "BT 4 Tr /F1 60 Tf 10 20 Td (I) Tj ET 0 g 0 0 200 100 re f", 10},
      {"Q ends the text clip", "q BT 7 Tr /F1 60 Tf 10 20 Td (I) Tj ET Q 0 g 0 0 200 100 re f",
       200},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = page(c.content, kHelvetica);
    ASSERT_NE(doc, nullptr) << c.name;
    ASSERT_TRUE(render(doc, 1, 72, ""));
    Box b = inkBox();
    ASSERT_FALSE(b.empty()) << c.name;
    EXPECT_LE(b.x1 - b.x0 + 1, c.maxWidth) << c.name;
    if (c.maxWidth == 200) {
      EXPECT_EQ(b.x1 - b.x0 + 1, 200) << c.name;
    }
    delete doc;
  }
}

// Table cells, each clipped to its box and each glyph shown by its own move
// and string: a glyph on the baseline of the cell before must not take the
// next cell's clip, nor a glyph the clip of the cell before (the word of the
// first cell lost all but its first letter, the one near the cell's edge).
TEST_F(PdfTextRenderTest, GlyphsKeepTheClipTheyAreShownUnder) {
  // "A" near the first cell's left edge, "B" 14 points on, "C" at x = 112 on
  // the same baseline; the letters' columns are 12, 26 and 112 on.
  const char kWords[] = "BT /F1 20 Tf 12 40 Td (A) Tj 14 0 Td (B) Tj ET ";
  const char kLast[] = "BT /F1 20 Tf 112 40 Td (C) Tj ET";
  const char kFirstPath[] = "10 10 m 90 10 l 90 90 l 50 95 l 10 90 l h W n ";
  struct Case {
    const char* name;
    std::string content;
    int32_t cut;  // columns of "C" from 112 up to here lie outside its clip
  } cases[] = {
      {"rectangle cells",
       std::string("q 10 10 80 80 re W n ") + kWords + "Q q 100 10 90 80 re W n " + kLast + " Q",
       112},
      {"path cells",
       std::string("q ") + kFirstPath + kWords +
           "Q q 100 10 m 190 10 l 190 90 l 145 95 l 100 90 l h W n " + kLast + " Q",
       112},
      {"a path clip narrowed in the same state",
       std::string("q ") + "0 0 m 200 0 l 200 100 l 100 99 l 0 100 l h W n " + kWords +
           "119 10 m 190 10 l 190 90 l 150 95 l 119 90 l h W n " + kLast + " Q",
       119},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = page(c.content, kHelvetica);
    ASSERT_NE(doc, nullptr) << c.name;
    ASSERT_TRUE(render(doc, 1, 72, ""));
    auto inkIn = [&](int32_t x0, int32_t x1) {
      int64_t ink = 0;
      for (int32_t y = 20; y < 70; ++y)
        for (int32_t x = x0; x < x1; ++x) ink += bm.getColor(x, y) != kWhite;
      return ink;
    };
    EXPECT_GT(inkIn(12, 25), 20) << c.name << ": A is missing";
    EXPECT_GT(inkIn(26, 39), 20) << c.name << ": B is missing";
    EXPECT_GT(inkIn(c.cut, 126), 20) << c.name << ": C is missing";
    if (c.cut > 112) EXPECT_EQ(inkIn(100, c.cut - 1), 0) << c.name << ": C is not clipped";
    delete doc;
  }
}

TEST_F(PdfTextRenderTest, PositioningFollowsWidthsAndSpacing) {
  // The right edge of the last "l" (Helvetica: advance 222, ink to 155 per
  // 1000) follows the operators before it. At 20 points one "l" advances
  // 4.44 points and its ink ends 3.1 points after its origin.
  struct Case {
    const char* name;
    const char* content;
    const char* font;
    float lastOrigin;  // points
    float inkEnd;      // points after the origin
  } cases[] = {
      {"plain", "BT /F1 20 Tf 10 30 Td (ll) Tj ET", nullptr, 10 + 4.44f, 3.1f},
      {"TJ shift", "BT /F1 20 Tf 10 30 Td [(l) -1000 (l)] TJ ET", nullptr, 10 + 4.44f + 20, 3.1f},
      {"char spacing", "BT /F1 20 Tf 10 Tc 10 30 Td (ll) Tj ET", nullptr, 10 + 14.44f, 3.1f},
      {"word spacing", "BT /F1 20 Tf 30 Tw 10 30 Td (l l) Tj ET", nullptr, 10 + 4.44f + 5.56f + 30,
       3.1f},
      {"word spacing skips two-byte codes", "BT /F1 20 Tf 30 Tw 10 30 Td (lA) Tj ET", nullptr, 0,
       0},
      {"horizontal scaling", "BT /F1 20 Tf 200 Tz 10 30 Td (ll) Tj ET", nullptr, 10 + 8.88f, 6.2f},
      {"text matrix", "BT /F1 20 Tf 1 0 0 1 50 30 Tm (l) Tj ET", nullptr, 50, 3.1f},
      {"TD sets the leading", "BT /F1 20 Tf 10 60 Td 5 -20 TD T* (l) Tj ET", nullptr, 15, 3.1f},
      {"Widths win", "BT /F1 20 Tf 10 30 Td (ll) Tj ET",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 108 /LastChar 108 "
       "/Widths [1000] >>",
       10 + 20, 3.1f},
  };
  for (const Case& c : cases) {
    if (c.lastOrigin == 0) continue;  // (simple fonts have one-byte codes only)
    PdfDocument* doc = page(c.content, c.font != nullptr ? c.font : kHelvetica);
    ASSERT_NE(doc, nullptr) << c.name;
    ASSERT_TRUE(render(doc, 1, 72, ""));
    Box b = inkBox();
    ASSERT_FALSE(b.empty()) << c.name;
    EXPECT_NEAR(b.x1, c.lastOrigin + c.inkEnd, 1.2) << c.name;
    delete doc;
  }
}

// The glyph of `ch` in a TrueType or OpenType file through its Windows
// Unicode cmap (format 4), or 0.
int32_t CmapGlyph(const std::string& f, uint16_t ch) {
  auto u16 = [&f](size_t at) { return at + 2 <= f.size() ? (uint8_t(f[at]) << 8 | uint8_t(f[at + 1])) : 0; };
  auto u32 = [&](size_t at) { return uint32_t(u16(at)) << 16 | uint32_t(u16(at + 2)); };
  size_t cmap = 0;
  for (int i = 0, n = u16(4); i < n; ++i)
    if (f.compare(12 + 16 * i, 4, "cmap") == 0) cmap = u32(12 + 16 * i + 8);
  if (cmap == 0) return 0;
  for (int i = 0, n = u16(cmap + 2); i < n; ++i) {
    size_t rec = cmap + 4 + 8 * i;
    size_t sub = cmap + u32(rec + 4);
    if (u16(rec) != 3 || u16(rec + 2) != 1 || u16(sub) != 4) continue;
    int segs = u16(sub + 6) / 2;
    for (int k = 0; k < segs; ++k) {
      size_t end = sub + 14 + 2 * k, start = end + 2 * segs + 2, delta = start + 2 * segs,
             range = delta + 2 * segs;
      if (ch > u16(end) || ch < u16(start)) continue;
      if (u16(range) == 0) return (ch + u16(delta)) & 0xFFFF;
      int g = u16(range + u16(range) + 2 * (ch - u16(start)));
      return g == 0 ? 0 : (g + u16(delta)) & 0xFFFF;
    }
  }
  return 0;
}

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "AJBC" through every kind of font program, with its string written in
// several ways: every glyph is drawn, each after the widths of the ones
// before it, so the ink ends where the last glyph's does. A string or width
// table read short would leave the ink at the first glyph.
TEST_F(PdfTextRenderTest, EveryGlyphOfAStringIsDrawnForEachFontKind) {
  const std::string dejaVu = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  const std::string nimbusOtf = ReadFile("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");
  const std::string nimbusT1 = ReadFile("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1");
  if (dejaVu.size() < 4096 || nimbusOtf.size() < 4096 || nimbusT1.size() < 4096)
    GTEST_SKIP() << "DejaVu Sans or the URW base 35 faces are not installed";
  // The bare CFF program of the OpenType face.
  std::string cff;
  for (int i = 0, n = uint8_t(nimbusOtf[4]) << 8 | uint8_t(nimbusOtf[5]); i < n; ++i) {
    auto u32 = [&](size_t at) {
      return uint32_t(uint8_t(nimbusOtf[at])) << 24 | uint32_t(uint8_t(nimbusOtf[at + 1])) << 16 |
             uint32_t(uint8_t(nimbusOtf[at + 2])) << 8 | uint32_t(uint8_t(nimbusOtf[at + 3]));
    };
    if (nimbusOtf.compare(12 + 16 * i, 4, "CFF ") == 0) cff = nimbusOtf.substr(u32(20 + 16 * i), u32(24 + 16 * i));
  }
  ASSERT_FALSE(cff.empty());
  auto program = [](const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  };
  auto codes = [](const std::string& face, const char* text, bool literal) {
    std::string out;
    for (const char* p = text; *p != 0; ++p) {
      char buf[16];
      int g = CmapGlyph(face, uint8_t(*p));
      if (literal) {
        std::snprintf(buf, sizeof(buf), "\\%03o\\%03o", g >> 8, g & 255);
      } else {
        std::snprintf(buf, sizeof(buf), "%04X", g);
      }
      out += buf;
    }
    return literal ? "(" + out + ")" : "<" + out + ">";
  };
  const std::string desc = "<< /Type /FontDescriptor /FontName /Face /Flags %d /FontBBox [0 -200 1000 900] "
                           "/ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 ";
  // A descriptor whose program is object `at` (7 for simple fonts, 8 for
  // composite ones).
  auto descriptor = [&desc](int flags, const char* file, int at = 7) {
    char head[256];
    std::snprintf(head, sizeof(head), desc.c_str(), flags);
    return std::string(head) + "/" + file + " " + std::to_string(at) + " 0 R >>";
  };
  const std::string winAnsi = "/FirstChar 65 /LastChar 74 /Widths [%s] /Encoding /WinAnsiEncoding";
  auto simple = [&winAnsi](const char* subtype, const char* widths) {
    char buf[256];
    std::snprintf(buf, sizeof(buf), winAnsi.c_str(), widths);
    return std::string("<< /Type /Font /Subtype /") + subtype + " /BaseFont /Face " + buf +
           " /FontDescriptor 6 0 R >>";
  };
  const char* dejaVuWidths = "684 686 698 770 632 575 775 752 295 295";
  const char* nimbusWidths = "667 667 722 722 667 611 778 722 278 500";
  // Composite fonts: the Type0 font (5), its descendant (6), the descriptor
  // (7, pointing at 8) and the program (8), then further objects.
  auto composite = [](const char* subtype, const std::string& extra) {
    return "<< /Type /Font /Subtype /" + std::string(subtype) +
           " /BaseFont /Face /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
           "/FontDescriptor 7 0 R " + extra + " >>";
  };
  const char* type0 = "<< /Type /Font /Subtype /Type0 /BaseFont /Face /Encoding /Identity-H /DescendantFonts [6 0 R] >>";
  char wList[128], wRange[64];
  const int a = CmapGlyph(dejaVu, 'A'), j = CmapGlyph(dejaVu, 'J'), b = CmapGlyph(dejaVu, 'B'), c = CmapGlyph(dejaVu, 'C');
  std::snprintf(wList, sizeof(wList), "/W [%d [684] %d [295] %d [686] %d [698]]", a, j, b, c);
  std::snprintf(wRange, sizeof(wRange), "/W [%d %d 600]", std::min(std::min(a, j), std::min(b, c)),
                std::max(std::max(a, j), std::max(b, c)));
  const int na = CmapGlyph(nimbusOtf, 'A'), nj = CmapGlyph(nimbusOtf, 'J'), nb = CmapGlyph(nimbusOtf, 'B'),
            nc = CmapGlyph(nimbusOtf, 'C');
  char nList[128];
  std::snprintf(nList, sizeof(nList), "/W [%d [667] %d [500] %d [667] %d [722]]", na, nj, nb, nc);
  std::string cidMap(10, '\0');
  const int gids[4] = {a, j, b, c};
  for (int i = 0; i < 4; ++i) cidMap[2 + 2 * i] = char(gids[i] >> 8), cidMap[3 + 2 * i] = char(gids[i] & 255);
  const std::string compositeFace = program("/Length1 " + std::to_string(dejaVu.size()), dejaVu);

  struct Kind {
    const char* name;
    std::string font;                  // object 5
    std::vector<std::string> objects;  // from object 6
    std::vector<std::string> shows;    // strings of "AJBC"
    float x0, x1;                      // the ink's extent in points
  };
  const std::string plain = "(AJBC)";
  const std::vector<std::string> simpleShows = {plain, "<414A4243>", "[(A) 0 (JB) 0 (C)] TJ"};
  std::vector<Kind> kinds = {
      {"standard font without a program", kHelvetica, {}, simpleShows, 11, 59},
      {"TrueType, not symbolic", simple("TrueType", dejaVuWidths),
       {descriptor(32, "FontFile2"), program("", dejaVu)}, simpleShows, 10, 55},
      {"TrueType, symbolic", simple("TrueType", dejaVuWidths),
       {descriptor(4, "FontFile2"), program("", dejaVu)}, simpleShows, 10, 55},
      {"Type 1 program", simple("Type1", nimbusWidths),
       {descriptor(32, "FontFile"), program("/Length1 " + std::to_string(nimbusT1.size()) + " /Length2 0 /Length3 0", nimbusT1)},
       simpleShows, 11, 59},
      {"compact Type 1 program", simple("Type1", nimbusWidths),
       {descriptor(32, "FontFile3"), program("/Subtype /Type1C", cff)}, simpleShows, 11, 59},
      {"OpenType program", simple("Type1", nimbusWidths),
       {descriptor(32, "FontFile3"), program("/Subtype /OpenType", nimbusOtf)}, simpleShows, 11, 59},
      {"Type 3 procedures",
       "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 750 750] /FontMatrix [0.001 0 0 0.001 0 0] "
       "/CharProcs << /g0 6 0 R /g1 7 0 R >> /Encoding << /Type /Encoding /Differences [65 /g0 /g1 /g0 /g1] >> "
       "/FirstChar 65 /LastChar 68 /Widths [750 750 750 750] /Resources << >> >>",
       {program("", "750 0 0 0 750 750 d1 0 0 600 600 re f"), program("", "750 0 0 0 750 750 d1 0 0 300 600 re f")},
       {"(ABCD)", "<41424344>", "[(AB) 0 (C) 0 (D)] TJ"}, 10, 60},
  };
  const std::vector<std::string> cidShows = {codes(dejaVu, "AJBC", false), codes(dejaVu, "AJBC", true),
                                             "[" + codes(dejaVu, "A", false) + " 0 " + codes(dejaVu, "JBC", false) + "] TJ"};
  struct CidKind {
    const char* name;
    std::string descendant;
    std::vector<std::string> more;  // from object 9
    float x1;
  } cids[] = {
      {"CID TrueType, W lists", composite("CIDFontType2", std::string(wList) + " /CIDToGIDMap /Identity"), {}, 55},
      {"CID TrueType, W range", composite("CIDFontType2", std::string(wRange) + " /CIDToGIDMap /Identity"), {}, 58},
      {"CID TrueType, default width", composite("CIDFontType2", "/CIDToGIDMap /Identity"), {}, 82},
      {"CID TrueType, W indirect", composite("CIDFontType2", "/W 9 0 R"), {std::string(wList).substr(3)}, 55},
      {"CID TrueType, W lists indirect", composite("CIDFontType2", "/W [" + std::to_string(a) + " 9 0 R " +
                                                                        std::to_string(j) + " [295] " +
                                                                        std::to_string(b) + " [686 698]]"),
       {"[684]"}, 55},
  };
  for (const CidKind& k : cids) {
    std::vector<std::string> objects = {k.descendant, descriptor(4, "FontFile2", 8),
                                        compositeFace};
    objects.insert(objects.end(), k.more.begin(), k.more.end());
    kinds.push_back({k.name, type0, objects, cidShows, 10, k.x1});
  }
  // CIDs 1 to 4 through a glyph map; a compact CID program.
  kinds.push_back({"CID TrueType, glyph map stream", type0,
                   {composite("CIDFontType2", "/W [1 [684 295 686 698]] /CIDToGIDMap 9 0 R"),
                    descriptor(4, "FontFile2", 8),
                    compositeFace, program("", cidMap)},
                   {"<0001000200030004>", "(\\000\\001\\000\\002\\000\\003\\000\\004)", "[<0001> 0 <000200030004>] TJ"},
                   10, 55});
  kinds.push_back({"compact CID program", type0,
                   {composite("CIDFontType0", nList),
                    descriptor(32, "FontFile3", 8),
                    program("/Subtype /CIDFontType0C", cff)},
                   {codes(nimbusOtf, "AJBC", false), codes(nimbusOtf, "AJBC", true)}, 11, 59});
  for (const Kind& k : kinds) {
    for (const std::string& show : k.shows) {
      std::string op = show.back() == 'J' ? show : show + " Tj";
      PdfDocument* doc = page("BT /F1 20 Tf 10 40 Td " + op + " ET", k.font.c_str(), k.objects);
      ASSERT_NE(doc, nullptr) << k.name;
      ASSERT_TRUE(render(doc, 1, 72, ""));
      Box box = inkBox();
      EXPECT_NEAR(box.x0, k.x0, 1.5) << k.name << ": " << show;
      EXPECT_NEAR(box.x1, k.x1, 1.5) << k.name << ": " << show;
      delete doc;
    }
  }
}

// A code that maps to glyph 0 of an embedded TrueType program shows that
// glyph, DejaVu Sans's missing-glyph box, where it was taken for no glyph
// and left out; a standard font's stand-in still draws nothing for it.
TEST_F(PdfTextRenderTest, GlyphZeroOfAnEmbeddedTrueTypeProgramIsDrawn) {
  const std::string dejaVu = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (dejaVu.size() < 4096) GTEST_SKIP() << "DejaVu Sans is not installed";
  const std::string program =
      "<< /Length1 " + std::to_string(dejaVu.size()) + " /Length " + std::to_string(dejaVu.size()) +
      " >>\nstream\n" + dejaVu + "\nendstream";
  const std::string descriptor =
      "<< /Type /FontDescriptor /FontName /Face /Flags %d /FontBBox [0 -200 1000 900] /ItalicAngle 0 "
      "/Ascent 900 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 %d 0 R >>";
  auto describe = [&descriptor](int flags, int at) {
    char buf[256];
    std::snprintf(buf, sizeof(buf), descriptor.c_str(), flags, at);
    return std::string(buf);
  };
  const std::string type0 =
      "<< /Type /Font /Subtype /Type0 /BaseFont /Face /Encoding /Identity-H /DescendantFonts [6 0 R] >>";
  auto cid = [](const std::string& map) {
    return "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Face /CIDSystemInfo << /Registry (Adobe) "
           "/Ordering (Identity) /Supplement 0 >> /FontDescriptor 7 0 R /DW 600 /CIDToGIDMap " + map + " >>";
  };
  struct Case {
    const char* name;
    std::string font;
    std::vector<std::string> objects;
    const char* show;
    bool inked;
  } cases[] = {
      {"TrueType, a code its encoding leaves without a glyph",
       "<< /Type /Font /Subtype /TrueType /BaseFont /Face /FirstChar 1 /LastChar 1 /Widths [600] "
       "/Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>",
       {describe(32, 7), program}, "<01>", true},
      {"CID TrueType, a CID its glyph map sends to glyph 0", type0,
       {cid("9 0 R"), describe(4, 8), program, "<< /Length 4 >>\nstream\n" + std::string(4, '\0') + "\nendstream"},
       "<0001>", true},
      // Code 0 advances without being drawn, whatever glyph it has.
      {"CID TrueType, code 0", type0, {cid("/Identity"), describe(4, 8), program}, "<0000>", false},
      {"standard font without a program", kHelvetica, {}, "<01>", false},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = page(std::string("BT /F1 40 Tf 20 30 Td ") + c.show + " Tj ET", c.font, c.objects);
    ASSERT_NE(doc, nullptr) << c.name;
    ASSERT_TRUE(render(doc, 1, 72, ""));
    Box b = inkBox();
    EXPECT_EQ(!b.empty(), c.inked) << c.name;
    // The box spans the baseline (pixel row 70) from the glyph's origin on.
    if (c.inked && !b.empty()) {
      EXPECT_LT(b.y0, 70) << c.name;
      EXPECT_GE(b.y1, 70) << c.name;
      EXPECT_GE(b.x0, 20) << c.name;
      EXPECT_LE(b.x1, 20 + 40) << c.name;
    }
    delete doc;
  }
}

TEST_F(PdfTextRenderTest, SubstitutesAreFittedToTheFileWidths) {
  // "m" (Helvetica advance 833) given 500 per 1000: a substitute is drawn
  // narrower; the standard Helvetica keeps its own shape.
  auto inkWidth = [&](const char* baseFont) {
    std::string font = std::string("<< /Type /Font /Subtype /TrueType /BaseFont /") + baseFont +
                       " /FirstChar 109 /LastChar 109 /Widths [500] /FontDescriptor 6 0 R >>";
    PdfDocument* doc = page("BT /F1 40 Tf 10 30 Td (m) Tj ET", font,
                            {"<< /Type /FontDescriptor /Flags 32 /FontName /X >>"});
    if (doc == nullptr || !render(doc, 1, 72, "")) {
      delete doc;
      return -1;
    }
    delete doc;
    Box b = inkBox();
    return b.empty() ? 0 : b.x1 - b.x0 + 1;
  };
  int32_t standard = inkWidth("Helvetica");
  int32_t fitted = inkWidth("SomeSans");
  ASSERT_GT(standard, 20);  // about 0.77 em
  EXPECT_NEAR(fitted, standard * 500 / 833, 3);
}

TEST_F(PdfTextRenderTest, EncodingsChooseTheGlyphs) {
  // Differences renames code 65 to "period": a tiny dot instead of an "A".
  const char* font =
      "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding << /Type /Encoding "
      "/Differences [65 /period] >> >>";
  PdfDocument* doc = page("BT /F1 40 Tf 10 30 Td (A) Tj ET", font);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(render(doc, 1, 72, "differences"));
  Box dot = inkBox();
  delete doc;
  doc = page("BT /F1 40 Tf 10 30 Td (A) Tj ET",
             "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(render(doc, 1, 72, ""));
  Box a = inkBox();
  delete doc;
  ASSERT_FALSE(dot.empty());
  ASSERT_FALSE(a.empty());
  EXPECT_LT(dot.y1 - dot.y0, 8);
  EXPECT_GT(a.y1 - a.y0, 20);
}

TEST_F(PdfTextRenderTest, FontsOfOtherNamesDrawWithASubstitute) {
  // Arial without a program draws with the sans substitute; a font whose
  // embedded program is garbage falls back as well.
  const char* cases[] = {
      "<< /Type /Font /Subtype /TrueType /BaseFont /Arial,Bold /Encoding /WinAnsiEncoding >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Foo /FontDescriptor 6 0 R >>",
  };
  std::vector<std::string> extra = {
      "<< /Type /FontDescriptor /FontName /ABCDEF+Foo /Flags 34 /FontFile 7 0 R >>",
      "<< /Length 8 >>\nstream\ngarbage!\nendstream"};
  for (const char* font : cases) {
    PdfDocument* doc = page("BT /F1 30 Tf 10 30 Td (Text) Tj ET", font, extra);
    ASSERT_NE(doc, nullptr) << font;
    ASSERT_TRUE(render(doc, 1, 72, ""));
    EXPECT_FALSE(inkBox().empty()) << font;
    delete doc;
  }
}

// Text set in a font the page's resources do not hold (a name they lack, or
// one naming no dictionary) was dropped; it draws in the standard serif face:
// "Text" at 30 points is 30 * (611+444+500+278)/1000 = 55 points wide.
TEST_F(PdfTextRenderTest, TextInAMissingFontDrawsInTheStandardSerifFace) {
  struct Case {
    const char* content;
    const char* font;
  } cases[] = {
      {"BT /F9 30 Tf 10 30 Td (Text) Tj ET", kHelvetica},
      {"BT /F1 30 Tf 10 30 Td (Text) Tj ET", "null"},
      {"BT /F1 30 Tf 10 30 Td (Te) Tj /F9 30 Tf (xt) Tj ET", "null"},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = page(c.content, c.font);
    ASSERT_NE(doc, nullptr) << c.content;
    ASSERT_TRUE(render(doc, 1, 72, ""));
    const Box b = inkBox();
    ASSERT_FALSE(b.empty()) << c.content;
    EXPECT_NEAR(b.x0, 10, 3) << c.content;
    EXPECT_NEAR(b.x1, 10 + 55, 4) << c.content;
    delete doc;
  }
}

TEST_F(PdfTextRenderTest, Type3GlyphsRunTheirProcedures) {
  // Glyph "sq" is a 100-unit square; with FontMatrix 0.01 at size 20 it is
  // a 20-point square at the text position, in the fill colour.
  auto type3 = [](const std::string& proc) {
    return std::vector<std::string>{"<< /sq 7 0 R >>", "<< /Length " + std::to_string(proc.size()) +
                                                           " >>\nstream\n" + proc + "\nendstream"};
  };
  const char* font =
      "<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 0 100 100] "
      "/CharProcs 6 0 R /Encoding << /Differences [65 /sq] >> /FirstChar 65 /LastChar 65 "
      "/Widths [120] /Resources << /Font << /F1 5 0 R >> >> >>";
  PdfDocument* doc = page("BT 1 0 0 rg /F1 20 Tf 30 40 Td (AA) Tj ET", font,
                          type3("100 0 0 0 100 100 d1 0 0 100 100 re f"));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(render(doc, 1, 72, "type3"));
  Box b = inkBox();
  ASSERT_FALSE(b.empty());
  EXPECT_NEAR(b.x0, 30, 1);
  EXPECT_NEAR(b.x1, 30 + 24 + 20, 1.5);  // the second square after a 24-point advance
  EXPECT_NEAR(b.y0, 100 - 60, 1);
  EXPECT_NEAR(b.y1, 100 - 40, 1.5);
  EXPECT_EQ(bm.getColor(40, 50), 0xFFFF0000u);
  delete doc;
  // A procedure that shows its own font again ends after a few levels.
  doc = page("BT /F1 20 Tf 30 40 Td (A) Tj ET", font,
             type3("100 0 d0 0 0 50 50 re f BT /F1 100 Tf 50 50 Td (AAAA) Tj ET"));
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(render(doc, 1, 72, ""));
  EXPECT_FALSE(inkBox().empty());
  delete doc;
}

TEST_F(PdfTextRenderTest, CompositeFontsWithoutProgramDrawWithAnInstalledFace) {
  if (!std::ifstream("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc").good())
    GTEST_SKIP() << "fonts-wqy-microhei not installed";
  struct Case {
    const char* name;
    const char* encoding;
    const char* ordering;
    const char* text;
    bool toUnicode;
  } cases[] = {
      {"Identity-H with ToUnicode", "/Identity-H", "Identity", "<00010002>", true},
      // Shift-JIS through the predefined CMap and the collection's table.
      {"90ms-RKSJ-H, Japan1 table", "/90ms-RKSJ-H", "Japan1", "<82A0939A>", false},
      {"Identity-V", "/Identity-V", "Identity", "<00010002>", true},
  };
  for (const Case& c : cases) {
    if (!c.toUnicode && !std::ifstream("/usr/share/poppler/cMap/Adobe-Japan1/90ms-RKSJ-H").good())
      continue;
    std::string font = std::string("<< /Type /Font /Subtype /Type0 /BaseFont /MSGothic ") +
                       "/Encoding " + c.encoding + " /DescendantFonts [6 0 R]" +
                       (c.toUnicode ? " /ToUnicode 7 0 R" : "") + " >>";
    std::string cmap = "2 beginbfchar <0001> <4E2D> <0002> <6587> endbfchar";
    std::vector<std::string> extra = {
        std::string("<< /Type /Font /Subtype /CIDFontType0 /BaseFont /MSGothic /CIDSystemInfo ") +
            "<< /Registry (Adobe) /Ordering (" + c.ordering + ") /Supplement 2 >> /DW 1000 >>",
        "<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream"};
    PdfDocument* doc =
        page(std::string("BT /F1 30 Tf 20 60 Td ") + c.text + " Tj ET", font.c_str(), extra);
    ASSERT_NE(doc, nullptr) << c.name;
    ASSERT_TRUE(render(doc, 1, 72, std::string("cjk-") + (c.encoding + 1)));
    Box b = inkBox();
    EXPECT_GT(b.ink, 100) << c.name;
    delete doc;
  }
}

TEST_F(PdfTextRenderTest, PagingThroughManyCjkPagesStaysWithinTheGlyphBudget) {
  if (!std::ifstream("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc").good())
    GTEST_SKIP() << "fonts-wqy-microhei not installed";
  // 300 pages sharing one font, each showing 100 other ideographs.
  constexpr int kPages = 300, kGlyphs = 100;
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int p = 0; p < kPages; ++p) kids += std::to_string(6 + 2 * p) + " 0 R ";
  f.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
  f.add(
      "<< /Type /Font /Subtype /Type0 /BaseFont /Song /Encoding /Identity-H "
      "/DescendantFonts [4 0 R] /ToUnicode 5 0 R >>");
  f.add(
      "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Song /CIDSystemInfo << /Registry "
      "(Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 >>");
  std::string cmap = "1 beginbfrange <0001> <5000> <4E00> endbfrange";
  f.add("<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream");
  for (int p = 0; p < kPages; ++p) {
    std::string text = "BT /F1 8 Tf 10 580 Td <";
    char buf[8];
    for (int g = 0; g < kGlyphs; ++g) {
      std::snprintf(buf, sizeof(buf), "%04X", 1 + (p * kGlyphs + g) % 0x5000);
      text += buf;
      if (g % 20 == 19) text += "> Tj 0 -10 Td <";
    }
    text += "> Tj ET";
    f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 600] /Contents " +
          std::to_string(7 + 2 * p) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    f.add("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
  }
  f.finish();
  std::string path = ::testing::TempDir() + "/text-render-300-cjk.pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  int err = 0;
  PdfDocument* doc = PdfTestOpen(path, nullptr, nullptr, &err);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(err == 0 && doc->loadCatalog());
  uint32_t after30 = 0, most = 0;
  for (int p = 1; p <= kPages; ++p) {
    ASSERT_TRUE(render(doc, p, 24, ""));
    uint32_t used = heap()->inUse;
    if (p == 30) after30 = used;
    if (p > 30 && used > most) most = used;
    if (p == 1) {
      EXPECT_FALSE(inkBox().empty());
    }
  }
  // The outlines of the 30,000 glyphs shown would take far more than the
  // budget; what the heap holds levels off.
  EXPECT_LT(int64_t(most) - int64_t(after30), int64_t(PdfFontCache::kGlyphBudgetBytes))
      << "after 30 pages " << after30 << ", most " << most;
  bm.reset();
  delete doc;
}

// Every page with fonts of its own, none bringing a program: a standard
// font and a Japanese composite font per page. The fonts stay with the
// document, but they draw with one copy of each installed face and one
// glyph map of the collection, so that the heap grows by the fonts' own
// small records only.
TEST_F(PdfTextRenderTest, ThousandsOfFontsDrawWithOneCopyOfEachFace) {
  if (!std::ifstream("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc").good() ||
      !std::ifstream("/usr/share/poppler/cidToUnicode/Adobe-Japan1").good())
    GTEST_SKIP() << "fonts-wqy-microhei or poppler-data not installed";
  constexpr int kPages = 150;
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int p = 0; p < kPages; ++p) kids += std::to_string(3 + 4 * p) + " 0 R ";
  f.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>");
  const std::string text = "BT /F1 12 Tf 10 60 Td (Fonts) Tj /F2 12 Tf 0 -20 Td <82A0939A> Tj ET";
  for (int p = 0; p < kPages; ++p) {
    const int first = 3 + 4 * p;
    f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents " + std::to_string(first + 1) +
          " 0 R /Resources << /Font << /F1 " + std::to_string(first + 2) + " 0 R /F2 " +
          std::to_string(first + 3) + " 0 R >> >> >>");
    f.add("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream");
    f.add("<< /Type /Font /Subtype /Type1 /BaseFont /" + std::string(p % 2 ? "Courier" : "Times-Roman") + " >>");
    f.add("<< /Type /Font /Subtype /Type0 /BaseFont /MSGothic" + std::to_string(p) +
          " /Encoding /90ms-RKSJ-H /DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont /MSGothic" +
          std::to_string(p) + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> /DW 1000 >>] >>");
  }
  f.finish();
  std::string path = ::testing::TempDir() + "/text-render-many-fonts.pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  int err = 0;
  PdfDocument* doc = PdfTestOpen(path, nullptr, nullptr, &err);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(err == 0 && doc->loadCatalog());
  int64_t after10 = 0, last = 0;
  for (int p = 1; p <= kPages; ++p) {
    ASSERT_TRUE(render(doc, p, 24, "")) << p;
    Box b = inkBox();
    ASSERT_FALSE(b.empty()) << p;
    // Both lines draw, the composite one too.
    EXPECT_GT(b.y1 - b.y0, 8) << p;
    last = heap()->inUse;
    if (p == 10) after10 = last;
  }
  // 280 more fonts: their records, tables and maps of 256 codes, nothing
  // near a face's or a collection map's size (tens of kilobytes each).
  EXPECT_LT(last - after10, int64_t(kPages - 10) * 2 * 8192) << "after 10 pages " << after10 << ", at the end " << last;
  bm.reset();
  delete doc;
}

TEST_F(PdfTextRenderTest, HostileEmbeddedProgramsDrawNothingOrASubstitute) {
  // Cut and damaged copies of an installed TrueType face as FontFile2.
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  std::string ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (ttf.size() < 4096) GTEST_SKIP() << "DejaVuSans.ttf not installed";
  std::string flipped = ttf;
  for (size_t i = 12; i < 400 && i < flipped.size(); i += 7) flipped[i] = char(0xFF);
  std::string huge = ttf.substr(0, 2048);
  const std::string programs[] = {ttf.substr(0, 12),
                                  ttf.substr(0, 700),
                                  ttf.substr(0, 4096),
                                  flipped,
                                  std::string("OTTO") + std::string(60, '\xff'),
                                  std::string(3, '\0'),
                                  huge};
  for (const std::string& prog : programs) {
    for (const char* type : {"TrueType", "Type0"}) {
      std::string font, desc;
      std::vector<std::string> extra;
      if (std::string(type) == "TrueType") {
        font = "<< /Type /Font /Subtype /TrueType /BaseFont /Broken /FontDescriptor 6 0 R >>";
      } else {
        font =
            "<< /Type /Font /Subtype /Type0 /BaseFont /Broken /Encoding /Identity-H "
            "/DescendantFonts [8 0 R] >>";
      }
      extra.push_back("<< /Type /FontDescriptor /FontName /Broken /Flags 32 /FontFile2 7 0 R >>");
      extra.push_back("<< /Length " + std::to_string(prog.size()) + " >>\nstream\n" + prog +
                      "\nendstream");
      extra.push_back(
          "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Broken /FontDescriptor "
          "6 0 R /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
          "/Supplement 0 >> /CIDToGIDMap /Identity >>");
      PdfDocument* doc = page("BT /F1 30 Tf 10 30 Td (Text) Tj <00410042> Tj ET", font, extra);
      ASSERT_NE(doc, nullptr);
      EXPECT_TRUE(render(doc, 1, 72, ""));
      delete doc;
    }
  }
}

// Text and font matrices and sizes at the ends of the number range: the
// glyph boxes are worked out in double and held to 32 bits (a box under an
// extreme matrix once overflowed when its size was taken).
TEST_F(PdfTextRenderTest, ExtremeTextMatricesRenderWithoutOverflow) {
  const char* contents[] = {
      "BT /F1 30 Tf 2147483647 0 0 2147483647 0 0 Tm (AB) Tj ET",
      "BT /F1 30 Tf -2147483647 0 0 -2147483647 100 50 Tm (AB) Tj ET",
      "BT /F1 1e30 Tf 10 30 Td (AB) Tj ET",
      "BT /F1 30 Tf 1e20 1e20 -1e20 1e20 0 0 Tm (AB) Tj ET",
      "BT /F1 30 Tf 0 0 0 0 0 0 Tm (AB) Tj ET",
      "1e9 0 0 1e9 0 0 cm BT /F1 30 Tf 0 0 Td (AB) Tj ET",
      "BT /F1 30 Tf 3 Tr 2147483647 0 0 1 0 0 Tm (AB) Tj ET",
      "BT /F1 30 Tf 7 Tr 1e15 0 0 1e15 0 0 Tm (AB) Tj ET",
  };
  for (const char* content : contents) {
    PdfDocument* doc = page(content, kHelvetica);
    ASSERT_NE(doc, nullptr) << content;
    EXPECT_TRUE(render(doc, 1, 72, "")) << content;
    delete doc;
  }
  const std::string path = KrCorpusDir() + "/pdf/hostile/mutated-font-matrix-glyph-box-overflow.pdf";
  if (!std::ifstream(path).good()) GTEST_SKIP() << "corpus missing";
  int err = 0;
  PdfDocument* doc = PdfTestOpen(path, nullptr, nullptr, &err);
  ASSERT_NE(doc, nullptr);
  if (err == 0 && doc->loadCatalog()) {
    for (int32_t p = 1; p <= doc->getCatalog()->getNumPages() && p <= 3; ++p) render(doc, p, 72, "");
  }
  delete doc;
}

TEST_F(PdfTextRenderTest, CorpusTextPagesShowInk) {
  const char* files[] = {"pdfium-hello_world.pdf",
                         "pdfium-text_font.pdf",
                         "pdfium-rotated_text.pdf",
                         "pdfium-text_color.pdf",
                         "pdfium-latin_extended.pdf",
                         "pdfium-vertical_text.pdf",
                         "pdfium-text_render_mode.pdf",
                         "pdfium-font_matrix.pdf",
                         "pdfium-embedded_images.pdf",
                         "qpdf-page-labels-and-outlines.pdf",
                         "pdfium-feature_linearized_loading.pdf"};
  std::string dir = KrCorpusDir() + "/pdf/";
  for (const char* name : files) {
    std::string path = dir + name;
    if (!std::ifstream(path).good()) GTEST_SKIP() << "corpus missing";
    int err = 0;
    PdfDocument* doc = PdfTestOpen(path, nullptr, nullptr, &err);
    ASSERT_NE(doc, nullptr) << name;
    if (err == 0 && doc->loadCatalog()) {
      ASSERT_TRUE(render(doc, 1, 72, name));
      EXPECT_GT(inkBox().ink, 20) << name;
    }
    delete doc;
  }
}

}  // namespace
