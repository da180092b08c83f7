// The built-in outlines of the standard fonts: the scale table, loading the
// eight compiled-in fonts and damaged streams, glyph coverage in the dense
// and the cell-list rasteriser, the oblique faces' slant and the codes kept
// upright, quarter turns, and the refusals.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "pdf/font/PdfStdOutlines.h"

namespace {

const double kUpright[4] = {1, 0, 0, 1};

// Total coverage of a bitmap in pixels (alpha / 255 summed).
double Ink(const PdfOutlineGlyphRecord& r) {
  double s = 0;
  for (int64_t i = 0; i < int64_t(r.width) * r.height; ++i) s += (r.pixels[i] >> 24) / 255.0;
  return s;
}

uint8_t AlphaAt(const PdfOutlineGlyphRecord& r, int32_t x, int32_t y) {
  return uint8_t(r.pixels[int64_t(y) * r.width + x] >> 24);
}

// The first inked column of row y, -1 when none.
int32_t FirstInk(const PdfOutlineGlyphRecord& r, int32_t y) {
  for (int32_t x = 0; x < r.width; ++x)
    if (AlphaAt(r, x, y) >= 128) return x;
  return -1;
}

PdfOutlineStore* Face(int32_t i) { return PdfStandardFonts::instance().standardFontStore(i); }

// A packed stream (16-bit words, high byte first) of raw bytes.
std::vector<uint16_t> Pack(const std::string& raw, int32_t* size) {
  uLongf n = compressBound(uLong(raw.size()));
  std::string z(n, '\0');
  compress(reinterpret_cast<Bytef*>(&z[0]), &n, reinterpret_cast<const Bytef*>(raw.data()),
           uLong(raw.size()));
  z.resize(n);
  *size = int32_t(z.size());
  if (z.size() % 2) z += '\0';
  std::vector<uint16_t> w;
  for (size_t i = 0; i < z.size(); i += 2)
    w.push_back(uint16_t((uint8_t(z[i]) << 8) | uint8_t(z[i + 1])));
  return w;
}

std::string Be32(uint32_t v) {
  return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

}  // namespace

class PdfStdOutlinesTest : public KrTestHeap {};

TEST_F(PdfStdOutlinesTest, ScaleTable) {
  struct Case {
    int32_t size, num, den;
  } cases[] = {{250, 2, 2}, {125, 1, 2}, {12, 8, 167},    {50, 1, 5},
               {2, 1, 125}, {1, 1, 125}, {300, 216, 180}, {30, 21, 175}};
  for (const Case& c : cases) {
    int32_t num = 0, den = 0;
    PdfStandardFonts::scaleFor(c.size, &num, &den);
    EXPECT_EQ(num, c.num) << c.size;
    EXPECT_EQ(den, c.den) << c.size;
    EXPECT_LE(int64_t(den) * den * 65536, int64_t(INT32_MAX)) << c.size;
  }
}

TEST_F(PdfStdOutlinesTest, EveryFaceLoadsWithItsFontAndSlant) {
  for (int32_t i = 0; i < 14; ++i) {
    PdfOutlineStore* s = Face(i);
    ASSERT_NE(s, nullptr) << PdfStandardFonts::kFaces[i].name;
    EXPECT_EQ(s->font(),
              PdfStandardFonts::instance().loadOutlineFont(PdfStandardFonts::kFaces[i].font));
    EXPECT_EQ(s->slant(), PdfStandardFonts::kFaces[i].slant);
    EXPECT_EQ(s->font()->glyphs.unitsPerEm, 250);
    EXPECT_EQ(Face(i), s);  // made once
  }
  EXPECT_EQ(Face(3)->font(), Face(0)->font());    // Courier-Oblique slants Courier
  // The Times italics have outlines of their own, drawn without a slant.
  EXPECT_NE(Face(11)->font(), Face(12)->font());
  EXPECT_NE(Face(10)->font(), Face(9)->font());
  EXPECT_NE(Face(10)->font(), Face(11)->font());
  EXPECT_EQ(Face(10)->slant(), 0);
  EXPECT_EQ(Face(11)->slant(), 0);
  EXPECT_EQ(Face(-1), nullptr);
  EXPECT_EQ(Face(14), nullptr);
  // Latin faces by WinAnsi name; Symbol and ZapfDingbats by their own.
  EXPECT_EQ(Face(4)->codeOfName("A"), 65);
  EXPECT_EQ(Face(4)->codeOfName("Euro"), 128);
  EXPECT_EQ(Face(4)->codeOfName("space"), 32);
  EXPECT_TRUE(Face(4)->isEmpty(32));
  EXPECT_FALSE(Face(4)->isEmpty(65));
  EXPECT_EQ(Face(8)->codeOfName("alpha"), 97);
  EXPECT_EQ(Face(13)->codeOfName("a1"), 33);
  EXPECT_EQ(Face(4)->codeOfName("hyphen"), 45);  // also at 173: the first code
  EXPECT_EQ(Face(4)->codeOfName("fi"), -1);      // not in the 256
  EXPECT_EQ(Face(4)->codeOfName(nullptr), -1);
}

TEST_F(PdfStdOutlinesTest, GlyphsCoverTheirAreaInBothRasterisers) {
  // Helvetica "I" is a bar: its ink is its box. 10 px is rasterised on the
  // dense grid, 40 and 74 px through cell lists.
  PdfOutlineStore* helv = Face(4);
  const PdfOutlineGlyphs& g = helv->font()->glyphs;
  for (int32_t size : {10, 19, 40, 74}) {
    PdfOutlineGlyphRecord r;
    ASSERT_TRUE(PdfStandardFonts::renderGlyph(helv, &r, 'I', size, kUpright, 0x0000FF));
    double want = double(g.advance['I']) * g.top['I'] * size * size / (250.0 * 250.0);
    EXPECT_NEAR(Ink(r), want, want * 0.08 + 1) << size;
    EXPECT_EQ(r.pixels[r.width * r.height / 2] & 0xFFFFFF, 0xFF0000u) << "red in ARGB";
    // The cap height, 729/1000, above the baseline (rounded up).
    EXPECT_NEAR(r.top, 0.729 * size + 0.5, 0.5) << size;
  }
  // "O" keeps its hole; uncovered pixels are transparent white.
  PdfOutlineGlyphRecord o;
  ASSERT_TRUE(PdfStandardFonts::renderGlyph(helv, &o, 'O', 60, kUpright, 0));
  EXPECT_EQ(o.pixels[(o.height / 2) * o.width + o.width / 2], 0x00FFFFFFu);
  EXPECT_EQ(AlphaAt(o, 0, o.height / 2) + AlphaAt(o, 1, o.height / 2) > 200, true);
  // The same glyph at 19 px (dense) and 21 px (lists) differs only by scale.
  PdfOutlineGlyphRecord a, b;
  ASSERT_TRUE(PdfStandardFonts::renderGlyph(helv, &a, 'o', 19, kUpright, 0));
  ASSERT_TRUE(PdfStandardFonts::renderGlyph(helv, &b, 'o', 21, kUpright, 0));
  EXPECT_NEAR(Ink(a) / (19.0 * 19), Ink(b) / (21.0 * 21), 0.01);
  // At 1,000 pixels "@" needs far more cells than the first arrays hold.
  PdfOutlineGlyphRecord small, big;
  ASSERT_TRUE(PdfStandardFonts::renderGlyph(Face(12), &small, '@', 100, kUpright, 0));
  ASSERT_TRUE(PdfStandardFonts::renderGlyph(Face(12), &big, '@', 1000, kUpright, 0));
  EXPECT_GT(big.width, 600);
  EXPECT_NEAR(Ink(big) / 10000.0, Ink(small) / 100.0, Ink(small) / 100.0 * 0.02);
}

TEST_F(PdfStdOutlinesTest, ObliqueFacesSlantExceptTheUprightCodes) {
  PdfOutlineGlyphRecord up, ob;
  // Courier "l" leans right in Courier-Oblique: the top row's ink starts
  // further right than the bottom row's, and the bitmap is wider.
  ASSERT_TRUE(PdfStandardFonts::renderGlyph(Face(0), &up, 'l', 40, kUpright, 0));
  ASSERT_TRUE(PdfStandardFonts::renderGlyph(Face(3), &ob, 'l', 40, kUpright, 0));
  EXPECT_GT(ob.width, up.width);
  EXPECT_GT(FirstInk(ob, 1) - FirstInk(ob, ob.height - 2), 4);
  EXPECT_LE(std::abs(FirstInk(up, 1) - FirstInk(up, up.height - 2)), 12);
  EXPECT_NEAR(Ink(ob), Ink(up), Ink(up) * 0.05);
  // Times-Italic draws its own H, which leans by itself (its left edge
  // moves right up the stems) though the face adds no slant; the roman H
  // stands upright.
  PdfOutlineGlyphRecord h;
  ASSERT_TRUE(PdfStandardFonts::renderGlyph(Face(11), &h, 'H', 50, kUpright, 0));
  PdfOutlineGlyphRecord roman;
  ASSERT_TRUE(PdfStandardFonts::renderGlyph(Face(12), &roman, 'H', 50, kUpright, 0));
  int32_t q = h.height / 4;
  EXPECT_GT(FirstInk(h, q) - FirstInk(h, 3 * q), 0.1 * 2 * q);
  EXPECT_EQ(FirstInk(roman, q), FirstInk(roman, 3 * q));
  // The italic "f" is a shape of its own: it hangs below the baseline,
  // where no slant could take the roman "f" (both faces, both weights).
  for (int32_t pair : {0, 1}) {
    PdfOutlineGlyphRecord italic, upright;
    ASSERT_TRUE(PdfStandardFonts::renderGlyph(Face(pair == 0 ? 11 : 10), &italic, 'f', 50, kUpright, 0));
    ASSERT_TRUE(PdfStandardFonts::renderGlyph(Face(pair == 0 ? 12 : 9), &upright, 'f', 50, kUpright, 0));
    EXPECT_GT(italic.height - italic.top, 5) << pair;
    EXPECT_LE(upright.height - upright.top, 1) << pair;
  }
  // "+" (and the other listed codes) stay upright in an oblique face.
  for (uint32_t code : {uint32_t('+'), uint32_t('<'), uint32_t('@'), 215u}) {
    PdfOutlineGlyphRecord p, q;
    ASSERT_TRUE(PdfStandardFonts::renderGlyph(Face(0), &p, code, 30, kUpright, 0));
    ASSERT_TRUE(PdfStandardFonts::renderGlyph(Face(3), &q, code, 30, kUpright, 0));
    ASSERT_EQ(p.width, q.width) << code;
    ASSERT_EQ(p.height, q.height) << code;
    EXPECT_EQ(p.left, q.left) << code;
    EXPECT_EQ(std::vector<uint32_t>(p.pixels, p.pixels + p.width * p.height),
              std::vector<uint32_t>(q.pixels, q.pixels + q.width * q.height))
        << code;
  }
  EXPECT_TRUE(PdfStandardFonts::isNoSlantCode(35));
  EXPECT_FALSE(PdfStandardFonts::isNoSlantCode('l'));
}

TEST_F(PdfStdOutlinesTest, QuarterTurnsTurnThePixelsAndTheBox) {
  PdfOutlineGlyphRecord up, cw, ccw;
  const double kCw[4] = {0, -1, 1, 0}, kCcw[4] = {0, 1, -1, 0};
  ASSERT_TRUE(PdfStandardFonts::renderGlyph(Face(4), &up, 'L', 30, kUpright, 0));
  ASSERT_TRUE(PdfStandardFonts::renderGlyph(Face(4), &cw, 'L', 30, kCw, 0));
  ASSERT_TRUE(PdfStandardFonts::renderGlyph(Face(4), &ccw, 'L', 30, kCcw, 0));
  ASSERT_EQ(cw.width, up.height);
  ASSERT_EQ(cw.height, up.width);
  ASSERT_EQ(ccw.width, up.height);
  for (int32_t y = 0; y < up.height; ++y)
    for (int32_t x = 0; x < up.width; ++x) {
      ASSERT_EQ(AlphaAt(up, x, y), AlphaAt(cw, up.height - 1 - y, x));
      ASSERT_EQ(AlphaAt(up, x, y), AlphaAt(ccw, y, up.width - 1 - x));
    }
  // Turned clockwise, the glyph hangs below its origin and left of it:
  // the baseline becomes a column left of the origin.
  EXPECT_EQ(cw.left, up.top - up.height);
  EXPECT_EQ(cw.top, -up.left);
  EXPECT_EQ(ccw.left, -up.top);
  EXPECT_EQ(ccw.top, up.left + up.width);
}

TEST_F(PdfStdOutlinesTest, EmptyGlyphsAndRefusals) {
  PdfOutlineGlyphRecord r;
  ASSERT_TRUE(PdfStandardFonts::renderGlyph(Face(12), &r, ' ', 20, kUpright, 0));
  EXPECT_EQ(r.width, 1);
  EXPECT_EQ(r.height, 1);
  EXPECT_EQ(r.pixels[0], 0x00FFFFFFu);
  const double kSkew[4] = {1, 0, 0.3, 1}, kWide[4] = {2, 0, 0, 1};
  struct Case {
    uint32_t code;
    int32_t size;
    const double* m;
  } refused[] = {{256, 20, kUpright},
                 {'A', 20, kSkew},
                 {'A', 20, kWide},
                 {'A', 20, nullptr},
                 {'A', 100000, kUpright}};
  for (const Case& c : refused) {
    EXPECT_FALSE(PdfStandardFonts::renderGlyph(Face(12), &r, c.code, c.size, c.m, 0)) << c.code;
    EXPECT_EQ(r.pixels, nullptr);
  }
  EXPECT_FALSE(PdfStandardFonts::renderGlyph(nullptr, &r, 'A', 20, kUpright, 0));
  // Sizes 0 and 1 draw on the two-pixel grid rather than failing.
  EXPECT_TRUE(PdfStandardFonts::renderGlyph(Face(12), &r, 'A', 1, kUpright, 0));
}

TEST_F(PdfStdOutlinesTest, DamagedStreamsMakeNoFont) {
  std::string tables(1536, '\0');
  // A glyph whose only contour never returns to its start (closed at the
  // end of its data) and one cut inside a long step.
  // Start (10, 20), then (+30, 0) and (0, +40); a 0 step takes the long form.
  std::string open = std::string{10, 20} + std::string{30, 0, 0, 0} + std::string{0, 0, 0, 40};
  tables[1024 + 2 * 65 + 1] = char(open.size());
  tables[1024 + 2 * 66 + 1] = 2;
  std::string outlines = open + std::string{0, 0};
  std::string good = Be32(uint32_t(tables.size() + outlines.size())) + tables + outlines;
  int32_t size = 0;
  std::vector<uint16_t> w = Pack(good, &size);
  PdfOutlineFontData* f = PdfOutlineFontData::loadPacked(w.data(), size);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->glyphs.advance[65], 30);
  EXPECT_EQ(f->glyphs.top[65], 60);
  EXPECT_EQ(f->glyphs.left[65], uint16_t(-10));
  EXPECT_EQ(f->glyphs.advance[66], 1);  // nothing decodable: empty
  PdfOutlineStore s(f, 0, nullptr);
  PdfOutlineGlyphRecord r;
  EXPECT_TRUE(PdfStandardFonts::renderGlyph(&s, &r, 65, 25, kUpright, 0));
  EXPECT_GT(Ink(r), 1.0);
  delete f;

  struct Case {
    const char* what;
    std::string raw;
    int32_t cut;  // bytes of the packed stream dropped at its end
  } bad[] = {
      {"short of its length", Be32(uint32_t(tables.size() + 100)) + tables, 0},
      {"lengths past the data",
       Be32(1536) + std::string(1024, '\0') + std::string(2, '\x7F') + std::string(510, '\0'), 0},
      {"no tables", Be32(10) + std::string(10, '\0'), 0},
      {"cut stream", good, 12},
  };
  for (const Case& c : bad) {
    int32_t n = 0;
    std::vector<uint16_t> p = Pack(c.raw, &n);
    EXPECT_EQ(PdfOutlineFontData::loadPacked(p.data(), n - c.cut), nullptr) << c.what;
  }
  EXPECT_EQ(PdfOutlineFontData::loadPacked(nullptr, 10), nullptr);
  EXPECT_EQ(PdfOutlineFontData::load(kPdfOutlineFontCount), nullptr);
}
