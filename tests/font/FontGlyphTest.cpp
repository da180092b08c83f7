// The glyph cache and glyph output.
#include <cstring>

#include "common/text/KrCodePage.h"
#include "common/context/KrEngineContext.h"
#include "common/text/KrString.h"
#include "font/FontEngineFlat.h"
#include "tests/font/FontTestFixture.h"

namespace {

KrString Text(const char* utf8) {
  uint16_t units[128];
  const int32_t n = KrMultiByteToWideChar(kKrCodePageUtf8, utf8, -1, units, 128);
  KrString s;
  s.setUnicodeCodes(units, n);
  return s;
}

GlyphCacheKey Key(uint32_t c) {
  GlyphCacheKey k;
  std::memcpy(k.bytes, &c, 4);
  return k;
}

CachedGlyph* MakeGlyph(GlyphCache& cache, int32_t w, int32_t h) {
  auto* g = static_cast<CachedGlyph*>(cache.Allocate(GlyphCache::kGlyphCost));
  if (g == nullptr) return nullptr;
  g->width = w;
  g->rows = h;
  g->left = g->top = 0;
  g->format = KrGlyphBitmap::kGray;
  g->pixels = static_cast<uint8_t*>(cache.Allocate(static_cast<uint32_t>(w * h)));
  if (g->pixels == nullptr) {
    cache.Release(g, GlyphCache::kGlyphCost);
    return nullptr;
  }
  return g;
}

using GlyphCacheTest = KrTestHeap;

TEST_F(GlyphCacheTest, BudgetEvictsOldestFirst) {
  GlyphCache* cache = new GlyphCache();
  ASSERT_NE(cache, nullptr);
  // 100 KiB glyphs: the 52nd no longer fits 5 MiB with its records.
  const uint32_t perGlyph = 320 * 320 + GlyphCache::kGlyphCost + GlyphCache::kEntryCost;
  const int fit = static_cast<int>(GlyphCache::kBudget / perGlyph);
  for (int i = 0; i < fit + 5; ++i) {
    CachedGlyph* g = MakeGlyph(*cache, 320, 320);
    ASSERT_NE(g, nullptr) << i;
    ASSERT_TRUE(cache->Insert(Key(static_cast<uint32_t>(i)), g));
    EXPECT_LE(cache->bytesUsed, GlyphCache::kBudget);
  }
  EXPECT_EQ(cache->count, fit);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cache->Lookup(Key(static_cast<uint32_t>(i))), nullptr);
  for (int i = 5; i < fit + 5; ++i) {
    EXPECT_NE(cache->Lookup(Key(static_cast<uint32_t>(i))), nullptr) << i;
  }
  // Lookups do not reorder: the oldest is still key 5.
  cache->Lookup(Key(5));
  ASSERT_TRUE(cache->EvictOldest());
  EXPECT_EQ(cache->Lookup(Key(5)), nullptr);
  // More than the whole budget cannot be had even from an empty cache.
  cache->Clear();
  EXPECT_EQ(cache->bytesUsed, 0u);
  EXPECT_EQ(cache->Allocate(GlyphCache::kBudget + 1), nullptr);
  delete cache;
}

TEST_F(GlyphCacheTest, KeyHashAndEquality) {
  GlyphCacheKey a = Key(0x41), b = Key(0x41);
  EXPECT_TRUE(a == b);
  b.bytes[16] = 1;
  EXPECT_FALSE(a == b);
  GlyphCacheKey z;
  EXPECT_EQ(z.hash(), 0u);
  // h = h * 17 + byte: only the first byte set.
  uint32_t expected = 0x41;
  for (int i = 1; i < GlyphCacheKey::kSize; ++i) expected *= 17;
  EXPECT_EQ(a.hash(), expected);
}

using FontGlyphTest = FontEngineFixture;

TEST_F(FontGlyphTest, ColourIsNotPartOfTheKey) {
  KrPainter& p = target();
  setFace("DejaVu Sans");
  const int32_t before = e->cache->count;
  e->SetColor(255, 0, 0);
  EXPECT_GT(e->DrawChar(&p, 10, 10, 0xE9), 0);
  e->SetColor(0, 0, 255);
  e->DrawChar(&p, 40, 10, 0xE9);
  EXPECT_EQ(e->cache->count, before + 1);
  EXPECT_GT(inked(), 0);
}

TEST_F(FontGlyphTest, ScalesThatShareTheirLowByteAreGlyphsOfTheirOwn) {
  // 44 % and 300 % agree in their low byte; each draws its own width
  // whichever comes first.
  setFace("DejaVu Sans");
  int32_t widths[2][2] = {};
  const int32_t orders[2][2] = {{44, 300}, {300, 44}};
  for (int o = 0; o < 2; ++o) {
    for (int k = 0; k < 2; ++k) {
      KrPainter& p = target(400, 60);
      e->SetScale(orders[o][k]);
      e->DrawChar(&p, 10, 10, 'M');
      widths[o][k] = inkedWidth();
    }
    e->cache->Clear();
  }
  e->SetScale(100);
  EXPECT_EQ(widths[0][0], widths[1][1]);  // 44 % alone and after 300 %
  EXPECT_EQ(widths[0][1], widths[1][0]);
  EXPECT_GT(widths[0][1], 4 * widths[0][0]);
}

TEST_F(FontGlyphTest, RotatedGlyphsAreDrawnButNeverCached) {
  KrPainter& p = target();
  setFace("DejaVu Sans");
  e->SetRotation(90);
  const int32_t before = e->cache->count;
  for (int i = 0; i < 3; ++i) e->DrawChar(&p, 50, 50, 0xE9);
  KrString s = Text("\xc3\xa9\xc3\xa8\xc3\xaa");
  for (int i = 0; i < 3; ++i) e->DrawString(&p, 60, 60, &s, 3, nullptr);
  EXPECT_EQ(e->cache->count, before);
  EXPECT_GT(inked(), 0);
  e->SetRotation(0);
}

TEST_F(FontGlyphTest, GlyphTooLargeForTheCacheIsStillDrawn) {
  KrPainter& p = target();
  setFace("DejaVu Sans");
  e->SetSize(3000);
  e->cache->Clear();
  e->DrawChar(&p, -1000, -2200, 'W');
  EXPECT_EQ(e->cache->count, 0);
  EXPECT_GT(inked(), 0);
  e->SetSize(20);
}

TEST_F(FontGlyphTest, SpecialCharacters) {
  KrPainter& p = target();
  setFace("DejaVu Sans");
  e->SetSize(20);
  // The ideographic space draws nothing and answers a space.
  EXPECT_EQ(e->DrawChar(&p, 10, 10, 0x3000), e->ReferenceWidth(' ', false));
  EXPECT_EQ(inked(), 0);
  // The invisible format characters: no width, no ink (the byte-order mark
  // came out as a space, the zero-width space as the box).
  for (uint32_t c : {0xFEFFu, 0x200Bu, 0x200Du, 0x200Eu, 0x2060u, 0xFE0Fu}) {
    clear();
    EXPECT_EQ(e->CharWidth(c), 0) << std::hex << c;
    EXPECT_EQ(e->CharAdvance(c), 0) << std::hex << c;
    EXPECT_EQ(e->DrawChar(&p, 10, 10, c), 0) << std::hex << c;
    KrString one;
    const uint16_t unit = static_cast<uint16_t>(c);
    one.setUnicodeCodes(&unit, 1);
    EXPECT_EQ(e->DrawString(&p, 10, 10, &one, 1, nullptr), 0) << std::hex << c;
    EXPECT_EQ(inked(), 0) << std::hex << c;
  }
  clear();
  // A character no face maps: the box, by DrawChar and by DrawString alike
  // (DrawString left it out), as wide as it measures; a second time from
  // the glyph cache.
  const int32_t box = e->DrawChar(&p, 10, 10, 0x0378);
  EXPECT_GT(box, e->ReferenceWidth(' ', false));
  const int ink = inked();
  EXPECT_GT(ink, 0);
  EXPECT_EQ(e->CharWidth(0x0378), box);
  KrString s;
  for (int round = 0; round < 2; ++round) {
    clear();
    const uint16_t units[] = {0x0378, 0x1200};
    s.setUnicodeCodes(units, 2);
    EXPECT_EQ(e->DrawString(&p, 10, 10, &s, 2, nullptr), 2 * box) << round;
    EXPECT_EQ(inked(), 2 * ink) << round;
  }
}

// A character outside the BMP is one character: one glyph (a face's, or
// one box when no face maps it), measured once, in upright and slanted text
// alike; two boxes came out, one for each UTF-16 unit.
TEST_F(FontGlyphTest, ACharacterOutsideTheBmpIsOneGlyph) {
  KrPainter& p = target(300, 80);
  setFace("Arial");
  e->SetSize(30);
  const int32_t boxWidth = e->CharWidth(0x0378);
  for (int32_t italic = 0; italic < 2; ++italic) {
    e->SetItalic(italic);
    // U+1F600 (a face maps it), U+10348 (none does).
    for (uint32_t c : {0x1F600u, 0x10348u}) {
      const uint16_t pair[] = {static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)),
                               static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
      KrString s;
      s.setUnicodeCodes(pair, 2);
      clear();
      const int32_t drawn = e->DrawString(&p, 10, 10, &s, 2, nullptr);
      const int32_t measured = FontEngineTextWidth(m_handle, &s, 2);
      EXPECT_GT(inked(), 0) << std::hex << c;
      if (c == 0x10348) {
        EXPECT_LE(drawn, boxWidth + 1) << "one box, not two";
        EXPECT_LE(inkedWidth(), boxWidth + 2) << "one box, not two";
      }
      EXPECT_EQ(measured, e->CharWidth(c)) << std::hex << c;
      EXPECT_LT(measured, 2 * boxWidth) << std::hex << c;
    }
  }
  e->SetItalic(0);
}

// The typographic spaces U+2000 to U+200A take their share of the em and
// draw nothing, in faces that lack them as in faces that have them.
TEST_F(FontGlyphTest, FixedWidthSpacesAreBlankAndTakeTheirWidth) {
  KrPainter& p = target();
  e->SetSize(40);
  for (const char* face : {"Arial", "DejaVu Sans"}) {
    setFace(face);
    const int32_t em = e->CharWidth(0x2003);
    EXPECT_GT(em, 0) << face;
    EXPECT_EQ(e->CharWidth(0x2001), em) << face;
    EXPECT_NEAR(e->CharWidth(0x2002), em / 2, 1) << face;
    EXPECT_NEAR(e->CharWidth(0x2005), em / 4, 1) << face;
    EXPECT_LT(e->CharWidth(0x200A), e->CharWidth(0x2009)) << face;
    EXPECT_EQ(e->CharWidth(0x2007), e->StringCharWidth('0')) << face;
    for (uint32_t c = 0x2000; c <= 0x200A; ++c) {
      clear();
      const uint16_t unit = static_cast<uint16_t>(c);
      KrString one;
      one.setUnicodeCodes(&unit, 1);
      EXPECT_GT(e->DrawString(&p, 10, 10, &one, 1, nullptr), 0) << face << " " << std::hex << c;
      EXPECT_GT(e->DrawChar(&p, 10, 10, c), 0) << face << " " << std::hex << c;
      EXPECT_EQ(inked(), 0) << face << " " << std::hex << c;
    }
  }
}

// Kana and the full-width forms take a full em, as wide as an ideograph,
// however little ink they have: a kana measured by its ink ran into the
// Latin letter after it and full-width letters stood half an em apart. The
// proportional Japanese faces keep their own narrower advances.
TEST_F(FontGlyphTest, KanaAndFullWidthLettersTakeAFullEm) {
  KrPainter& p = target(400, 80);
  setFace("MS Mincho");
  e->SetSize(40);
  const int32_t em = e->CharAdvance(0x4E00);
  ASSERT_GT(em, 0);
  for (uint32_t c : {0x3042u, 0x3044u, 0x30A2u, 0x30C4u, 0xFF21u, 0xFF42u, 0xFF11u, 0x3001u}) {
    EXPECT_EQ(e->CharAdvance(c), em) << std::hex << c;
    EXPECT_EQ(e->CharWidth(c), em) << std::hex << c;
  }
  const uint16_t letters[] = {0xFF21, 0xFF22, 0x3044, 0x3044};
  KrString s;
  s.setUnicodeCodes(letters, 4);
  clear();
  EXPECT_NEAR(e->DrawString(&p, 0, 10, &s, 4, nullptr), 4 * e->FullWidthAdvance(), 1);
  setFace("MS PMincho");
  EXPECT_LT(e->CharAdvance(0x3044), e->CharAdvance(0x4E00));
}

TEST_F(FontGlyphTest, AdvancesArrayIsUsedVerbatim) {
  KrPainter& p = target();
  setFace("Arial");
  KrString s = Text("abc");
  const int16_t advances[] = {30, 40, 0};
  const int32_t c = e->DrawString(&p, 0, 10, &s, 3, advances);
  EXPECT_EQ(c, 70 + e->ReferenceWidth('c', false));
}

TEST_F(FontGlyphTest, EmbossDrawsABlackGlyphAndAWhiteCopy) {
  KrPainter& p = target();
  int32_t w = 0, h = 0;
  m_dib->size(&w, &h);
  auto* px = reinterpret_cast<uint16_t*>(m_dib->bits());
  for (int32_t i = 0; i < w * h; ++i) px[i] = 0x8410;  // grey
  setFace("DejaVu Sans");
  e->SetSize(40);
  e->SetEmboss(1);
  KrString s = Text("\xc3\xa9");
  e->DrawString(&p, 20, 10, &s, 1, nullptr);
  int black = 0, white = 0;
  for (int32_t i = 0; i < w * h; ++i) {
    black += px[i] == 0x0000;
    white += px[i] == 0xFFFF;
  }
  EXPECT_GT(black, 0);
  EXPECT_GT(white, 0);
  e->SetEmboss(0);
}

TEST_F(FontGlyphTest, WingdingsTwoDrawsTheBullet) {
  KrPainter& p = target();
  setFace("Wingdings 2");
  KrString s = Text("AB");
  e->cache->Clear();
  e->DrawString(&p, 10, 10, &s, 2, nullptr);
  EXPECT_EQ(e->cache->count, 1);
  EXPECT_GT(inked(), 0);
}

// Strings of every script the machine's fonts cover: each character finds a
// face that maps it, and the string draws and advances.
TEST_F(FontGlyphTest, StringsInEveryScript) {
  struct Case {
    const char* face;
    const char* text;
  } cases[] = {
      {"Times New Roman", "Hello, World"},
      {"Arial", "\xec\x95\x88\xeb\x85\x95\xed\x95\x98\xec\x84\xb8\xec\x9a\x94"},       // Korean
      {"MS PGothic", "\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf"},  // Japanese
      {"SimSun", "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe4\xbd\x93"},                  // Chinese
      {"Tahoma",
       "\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1\xe0\xb8\xaa\xe0\xb8\x94\xe0\xb8\xb5"},  // Thai
      {"Arial", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"},                         // Arabic
      {"Courier New", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"},                           // Hebrew
  };
  for (const Case& c : cases) {
    KrPainter& p = target(300, 60);
    setFace(c.face);
    e->SetSize(24);
    KrString s = Text(c.text);
    for (int32_t i = 0; i < s.length(); ++i) {
      int32_t index = -1, found = -1;
      FT_Face face = e->FaceForChar(s.unicode()[i].ucs, &index, &found);
      ASSERT_NE(face, nullptr);
      EXPECT_EQ(found, 1) << c.text << " #" << i;
    }
    const int32_t advance = e->DrawString(&p, 4, 8, &s, s.length(), nullptr);
    EXPECT_GT(advance, 0) << c.text;
    EXPECT_GT(inked(), 0) << c.text;
    int32_t measured = 0;
    for (int32_t i = 0; i < s.length(); ++i) measured += e->CharWidth(s.unicode()[i].ucs);
    EXPECT_GT(measured, 0) << c.text;
  }
}

TEST_F(FontGlyphTest, ShadowOffsetByDirection) {
  e->SetSize(60);  // step 3
  struct Case {
    int dir, dx, dy;
  } cases[] = {{0, 0, 0},  {1, 3, 0},   {2, -3, 0}, {3, 0, 3},  {4, 0, -3},
               {5, 3, -3}, {6, -3, -3}, {7, 3, 3},  {8, -3, 3}, {9, 3, 3}};
  int32_t x = 0, y = 0;
  EXPECT_EQ(e->ShadowOffset(&x, &y), 0);
  e->SetShadowColor(0x808080);
  for (const Case& c : cases) {
    e->SetShadowDirection(c.dir);
    x = 10, y = 10;
    EXPECT_EQ(e->ShadowOffset(&x, &y), 1);
    EXPECT_EQ(x, 10 + c.dx) << c.dir;
    EXPECT_EQ(y, 10 + c.dy) << c.dir;
  }
  e->SetShadowColor(-1);
}

TEST(FontRotatePointTest, QuarterTurns) {
  const int32_t origin[2] = {10, 10};
  int32_t p[2] = {20, 10};
  FontEngine::RotatePoint(origin, p, 90);
  EXPECT_EQ(p[0], 10);
  EXPECT_EQ(p[1], 20);
}

TEST_F(FontGlyphTest, GlyphBoxOfACachedAndAnUncachedGlyph) {
  setFace("DejaVu Sans");
  e->SetSize(40);
  int32_t fresh[4], cached[4];
  EXPECT_EQ(e->GlyphBox(fresh, 0xE9), 1);
  e->CharWidth(0xE9);  // caches it
  EXPECT_EQ(e->GlyphBox(cached, 0xE9), 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(fresh[i], cached[i]);
  EXPECT_GT(fresh[2], fresh[0]);
  EXPECT_GT(fresh[3], fresh[1]);
}

}  // namespace

// A workbook's text is drawn as wide as it measures: characters with
// reference widths advance by them in every kind of document, so a text
// fitted to a cell stays inside it.
TEST_F(FontGlyphTest, WorkbookTextIsDrawnAsWideAsItMeasures) {
  const int32_t format = KrGetFileFormat();
  setFace("Liberation Sans");
  e->SetSize(13);
  const KrString s = Text("2nd row 2nd column");
  int32_t measured = 0;
  for (int32_t i = 0; i < s.length(); ++i) measured += e->CharWidth(s.at(i).ucs);
  int32_t ink[2] = {};
  const int32_t formats[2] = {19, 10};  // a package workbook, a binary one
  for (int k = 0; k < 2; ++k) {
    KrSetFileFormat(formats[k]);
    KrPainter& p = target(400, 40);
    e->DrawString(&p, 10, 10, &s, s.length(), nullptr);
    ink[k] = inkedWidth();
  }
  KrSetFileFormat(format);
  EXPECT_GT(ink[0], 0);
  EXPECT_EQ(ink[1], ink[0]);
  EXPECT_LE(ink[1], measured + 1);
}

// Character scaling widens the glyphs of every style: a bold or italic run
// drew its style face's glyphs at their own width, spaced out to the scaled
// advances.
TEST_F(FontGlyphTest, ScaledBoldAndItalicGlyphsAreWidened) {
  setFace("Liberation Serif");
  e->SetSize(40);
  const KrString s = Text("MM");
  for (int style = 0; style < 3; ++style) {
    SCOPED_TRACE(style);
    e->SetBold(style == 1 ? 1 : 0);
    e->SetItalic(style == 2 ? 1 : 0);
    int32_t ink[2][2] = {};
    const int32_t scales[2] = {100, 150};
    for (int k = 0; k < 2; ++k) {
      e->SetScale(scales[k]);
      KrPainter& one = target(400, 80);
      e->DrawChar(&one, 10, 10, 'M');
      ink[k][0] = inkedWidth();
      KrPainter& two = target(400, 80);
      e->DrawString(&two, 10, 10, &s, s.length(), nullptr);
      ink[k][1] = inkedWidth();
    }
    for (int way = 0; way < 2; ++way) {
      ASSERT_GT(ink[0][way], 0);
      EXPECT_NEAR(static_cast<double>(ink[1][way]) / ink[0][way], 1.5, 0.1) << way;
    }
  }
  e->SetScale(100);
  e->SetBold(0);
  e->SetItalic(0);
}

// The box that stands for a character no face draws is measured as the
// character would be, on a face of its own whose transform another text's
// fitted italic run had left slanted and widened: every later document
// measured the box wider than the same document did in a process of its own.
TEST_F(FontGlyphTest, TheMissingGlyphBoxMeasuresTheSameAfterAnotherRunsTransform) {
  setFace("Wingdings");
  e->SetSize(24);
  const int32_t fresh = e->CharAdvance(0x96);
  ASSERT_GT(fresh, 0);
  FT_Matrix left{0x12492, 0x4000, 0, 0x10000};  // an italic run fitted 1.14 times wider
  e->SetTransformAll(&left, nullptr);
  EXPECT_EQ(e->CharAdvance(0x96), fresh);
  e->SetTransformAll(nullptr, nullptr);
}

// An italic run is measured upright in the italic face that draws it; the
// glyph cache keeps that measure apart from the upright face's, which the
// compiled-in faces share a face index with: whichever style a process
// measured first answered for the other style too.
TEST_F(FontGlyphTest, ItalicAndUprightMeasuresOfOneFamilyKeepTheirOwnAdvances) {
  setFace("Times New Roman");
  e->SetSize(22);
  for (const uint32_t c : {0xF4u, 0xE9u, 0x2014u}) {
    SCOPED_TRACE(c);
    int32_t fresh[2] = {};  // upright, italic, each measured in an empty cache
    for (int italic = 0; italic < 2; ++italic) {
      e->cache->Clear();
      e->SetItalic(italic);
      fresh[italic] = e->CharAdvance(c);
    }
    for (int first = 0; first < 2; ++first) {
      e->cache->Clear();
      e->SetItalic(first);
      e->CharAdvance(c);
      e->SetItalic(1 - first);
      EXPECT_EQ(e->CharAdvance(c), fresh[1 - first]) << "after the " << (first ? "italic" : "upright");
    }
  }
  e->SetItalic(0);
}
