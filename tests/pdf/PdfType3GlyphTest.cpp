// Type 3 glyphs recorded once per code: which procedures become path glyphs
// of text items (with their Unicode), which draw nothing and which run again
// at every glyph; path glyphs drawn against the same glyphs run as
// procedures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PdfTestOpen.h"
#include "PdfTestPage.h"
#include "common/KrTestHeap.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/render/PdfGlyphStore.h"
#include "pdf/render/PdfRenderContext.h"
#include "pdf/render/PdfSkiaOutputDevice.h"
#include "pdf/render/PdfTextItem.h"
#include "skia/SkiaBitmap.h"

using namespace krskia;

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

// A Type 3 font whose code 'A' (glyph "g") runs `proc`; 100 glyph units
// make one text unit, the advance is 120 units.
std::vector<std::string> Type3Font(const std::string& proc) {
  const std::string cmap = "1 beginbfchar <41> <263A> endbfchar";
  // Codes 'A' to 'J' all run the one procedure.
  return {
      "<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 0 100 100] "
      "/CharProcs 6 0 R /Encoding << /Differences [65 /g /g /g /g /g /g /g /g /g /g] >> "
      "/FirstChar 65 /LastChar 74 /Widths [120 120 120 120 120 120 120 120 120 120] "
      "/ToUnicode 8 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /g 7 0 R >>",
      "<< /Length " + std::to_string(proc.size()) + " >>\nstream\n" + proc + "\nendstream",
      "<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream"};
}

struct Page {
  std::vector<int32_t> kinds;    // the item kinds in list order
  std::vector<uint32_t> text;    // the Unicode of the text items
  uint8_t glyphKind = 0;         // the store's answer for 'A'
  std::vector<uint32_t> pixels;  // 200 x 100, ARGB
};

Page Render(const std::string& content, const std::string& proc) {
  Page out;
  PdfDocument* doc = PdfTestTextPage(content, "0 0 200 100", Type3Font(proc), "type3-glyph");
  if (doc == nullptr) return out;
  {
    PdfSkiaOutputDevice dev;
    doc->displayPage(&dev, 1, 72, 72, 0, false, true, false, false, false, false, nullptr, nullptr,
                     nullptr, nullptr);
    SkiaBitmap bm;
    if (bm.allocPixels(SkiaConfig::argb8888, 200, 100)) {
      bm.eraseColor(0xFFFFFFFFu);
      SkiaCanvas canvas(&bm);
      PdfRenderContext ctx;
      ctx.canvas = &canvas;
      ctx.window = SkiaIRect::make(0, 0, 200, 100);
      dev.drawItems(ctx);
      for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 200; ++x) out.pixels.push_back(bm.getColor(x, y));
    }
    for (int32_t i = 0; i < dev.itemCount(); ++i) {
      const PdfDisplayItem* it = dev.item(i);
      out.kinds.push_back(it->kind());
      if (it->kind() != 2) continue;
      auto* t = static_cast<const PdfTextItem*>(it);
      for (int32_t k = 0; k < t->count(); ++k) out.text.push_back(t->unicodes()[k]);
      if (t->store()->kind() == PdfGlyphStore::kType3)
        out.glyphKind =
            const_cast<PdfType3GlyphStore*>(static_cast<const PdfType3GlyphStore*>(t->store()))
                ->glyphKind('A', 0);
    }
  }
  delete doc;
  return out;
}

class PdfType3GlyphTest : public KrTestHeap {};

int64_t Ink(const Page& p) {
  int64_t n = 0;
  for (uint32_t c : p.pixels) n += c != 0xFFFFFFFFu;
  return n;
}

TEST_F(PdfType3GlyphTest, ProceduresAreRecordedOnceAndSortedByWhatTheyDraw) {
  const char* text = "BT 1 0 0 rg /F1 20 Tf 30 40 Td (AAA) Tj ET";
  struct Case {
    const char* name;
    const char* proc;
    std::vector<int32_t> kinds;
    bool text;  // the glyphs join a text item with their Unicode
  } cases[] = {
      {"one fill", "120 0 0 0 100 100 d1 0 0 100 100 re f", {2}, true},
      {"one even-odd fill", "120 0 0 0 100 100 d1 0 0 100 100 re 25 25 50 50 re f*", {2}, true},
      {"one stencil",
       "120 0 0 0 100 100 d1 q 100 0 0 100 0 0 cm BI /IM true /W 8 /H 8 /BPC 1 "
       "/F /AHx ID 00FF00FF00FF00FF> EI Q",
       {2},
       true},
      {"nothing drawn", "120 0 0 0 100 100 d1", {}, false},
      {"two stencils",
       "120 0 0 0 100 100 d1 q 50 0 0 50 0 0 cm BI /IM true /W 8 /H 8 /BPC 1 "
       "/F /AHx ID 0000000000000000> EI 1 0 0 1 1 1 cm BI /IM true /W 8 /H 8 "
       "/BPC 1 /F /AHx ID 0000000000000000> EI Q",
       {1, 1, 1, 1, 1, 1},
       false},
      {"an image in colour",
       "120 0 0 0 100 100 d1 q 100 0 0 100 0 0 cm BI /W 1 /H 1 /BPC 8 "
       "/CS /G /F /AHx ID 80> EI Q",
       {1, 1, 1},
       false},
      {"two fills", "120 0 d0 0 0 50 50 re f 50 50 50 50 re f", {3, 3, 3, 3, 3, 3}, false},
      {"a colour of its own", "120 0 d0 0 0 1 rg 0 0 100 100 re f", {3, 3, 3}, false},
      {"a stroke", "120 0 d0 10 w 0 0 100 100 re S", {3, 3, 3}, false},
      {"a clipped fill", "120 0 d0 0 0 50 100 re W n 0 0 100 100 re f", {3, 3, 3}, false},
  };
  for (const Case& c : cases) {
    Page p = Render(text, c.proc);
    EXPECT_EQ(p.kinds, c.kinds) << c.name;
    if (c.text) {
      EXPECT_EQ(p.text, (std::vector<uint32_t>{0x263A, 0x263A, 0x263A})) << c.name;
      EXPECT_TRUE(p.glyphKind == PdfType3GlyphStore::kPath ||
                  p.glyphKind == PdfType3GlyphStore::kMask)
          << c.name;
    }
    if (!c.kinds.empty()) EXPECT_GT(Ink(p), 0) << c.name;
  }
}

TEST_F(PdfType3GlyphTest, PathGlyphsDrawAsTheirProcedures) {
  // The same square as one fill (a path glyph) and as a fill drawn twice
  // over itself (run at every glyph) gives the same pixels, at the text's
  // position, size and colour, turned and scaled text too.
  struct Case {
    const char* name;
    const char* content;
  } cases[] = {
      {"upright", "BT 0 0 1 rg /F1 20 Tf 30 40 Td (AA) Tj ET"},
      {"scaled and turned", "BT 0 1 0 rg /F1 10 Tf 0 2 -2 0 120 20 Tm (AA) Tj ET"},
      {"stroke-only mode takes the stroke colour", "BT 1 0 0 RG 1 Tr /F1 20 Tf 30 40 Td (A) Tj ET"},
  };
  for (const Case& c : cases) {
    Page fast = Render(c.content, "120 0 0 0 100 100 d1 10 10 80 80 re f");
    Page slow = Render(c.content, "120 0 0 0 100 100 d1 10 10 80 80 re f 10 10 80 80 re f");
    ASSERT_EQ(fast.kinds.size(), 1u) << c.name;
    EXPECT_EQ(fast.kinds[0], 2) << c.name;
    EXPECT_GT(slow.kinds.size(), 1u) << c.name;
    ASSERT_EQ(fast.pixels.size(), slow.pixels.size()) << c.name;
    int64_t differing = 0;
    for (size_t i = 0; i < fast.pixels.size(); ++i) differing += fast.pixels[i] != slow.pixels[i];
    EXPECT_GT(Ink(fast), 100) << c.name;
    // Anti-aliased edges may differ by a shade where two fills overlap.
    EXPECT_LT(differing, Ink(fast) / 10) << c.name;
  }
  // A solid stencil covers what the square covers, resampled to the size
  // it is drawn at, upright or turned.
  const char* solid =
      "120 0 0 0 100 100 d1 q 80 0 0 80 10 10 cm BI /IM true /W 4 /H 4 /BPC 1 /F /AHx ID "
      "00000000> EI Q";
  for (const Case& c : cases) {
    Page mask = Render(c.content, solid);
    Page square = Render(c.content, "120 0 0 0 100 100 d1 10 10 80 80 re f");
    ASSERT_EQ(mask.kinds.size(), 1u) << c.name;
    EXPECT_EQ(mask.kinds[0], 2) << c.name;
    EXPECT_NEAR(double(Ink(mask)), double(Ink(square)), Ink(square) * 0.2 + 4) << c.name;
  }
  // The even-odd glyph keeps its hole.
  Page ring = Render("BT 0 0 0 rg /F1 50 Tf 20 20 Td (A) Tj ET",
                     "120 0 0 0 100 100 d1 0 0 100 100 re 25 25 50 50 re f*");
  ASSERT_EQ(ring.pixels.size(), 20000u);
  EXPECT_EQ(ring.pixels[(100 - 45) * 200 + 45], 0xFFFFFFFFu);  // the hole's centre
  EXPECT_NE(ring.pixels[(100 - 25) * 200 + 25], 0xFFFFFFFFu);  // the ring
}

TEST_F(PdfType3GlyphTest, RecordedStencilsStayWithinTheFontsBound) {
  // A 2,400 x 2,400 stencil (run-length coded zeros) is kept at more than a
  // megapixel a code at the recording size: ten codes pass the font's bound,
  // and the codes past it run their procedure (an image item each).
  std::string rl;
  const int32_t bytes = 2400 * 2400 / 8;
  static const char kHex[] = "0123456789ABCDEF";
  for (int32_t left = bytes; left > 0; left -= 128) {
    int32_t n = left < 128 ? left : 128;
    int32_t len = 257 - n;
    rl += kHex[len >> 4], rl += kHex[len & 15], rl += "00";
  }
  rl += "80>";
  std::string proc =
      "120 0 0 0 100 100 d1 q 90 0 0 90 5 5 cm BI /IM true /W 2400 /H 2400 /BPC 1 "
      "/F [/AHx /RL] ID " +
      rl + " EI Q";
  Page p = Render("BT /F1 2 Tf 10 40 Td (ABCDEFGHIJ) Tj ET", proc);
  ASSERT_FALSE(p.kinds.empty());
  EXPECT_EQ(p.kinds[0], 2);  // the first codes are glyphs of a text item
  EXPECT_EQ(p.kinds.back(), 1) << "the last codes run their procedure";
  EXPECT_GT(Ink(p), 0);
}

TEST_F(PdfType3GlyphTest, DamagedAndSelfShowingProceduresEnd) {
  const char* cases[] = {
      "120 0 d0 0 0 100 100 re f BT /F1 100 Tf 0 0 Td (AAAA) Tj ET",  // shows its own font
      "120 0 0 0 100 100 d1 0 0 100 re f",                            // too few operands
      "120 0 0 0 100 100 d1 q q q q 0 0 1e30 1e30 re f",              // huge, unbalanced
      "",
  };
  for (const char* proc : cases) {
    Page p = Render("BT /F1 20 Tf 30 40 Td (AA) Tj ET", proc);
    EXPECT_EQ(p.pixels.size(), 20000u) << proc;
  }
}

}  // namespace

// A stencil glyph drawn smaller than it was made is averaged down, upright
// or turned: a turned one drawn straight from its stencil kept scattered
// samples of its strokes (here a fine grating of one-sample lines, which
// averages to an even grey but samples to black and white).
TEST_F(PdfType3GlyphTest, SmallStencilGlyphsAverageTheirSamplesUprightOrTurned) {
  // 64 x 64 samples, every other column marked.
  std::string bits;
  for (int32_t row = 0; row < 64; ++row) bits += std::string(8, '\xAA');
  const std::string proc = "100 0 0 0 100 100 d1 q 100 0 0 100 0 0 cm BI /W 64 /H 64 /IM true /D [1 0] ID " +
                           bits + " EI Q";
  struct Case {
    const char* name;
    const char* matrix;  // the text matrix: 16 points a glyph (a quarter of its samples a pixel)
  } cases[] = {{"upright", "16 0 0 16 20 20"}, {"turned", "13.86 8 -8 13.86 120 20"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Page page = Render(std::string("BT /F1 1 Tf ") + c.matrix + " Tm (A) Tj ET", proc);
    ASSERT_EQ(page.pixels.size(), 200u * 100u);
    int32_t grey = 0, black = 0;
    for (uint32_t p : page.pixels) {
      const uint32_t g = p & 0xFF;
      if (g > 60 && g < 200) ++grey;
      if (g <= 30) ++black;
    }
    // About 16 x 16 pixels covered, half the ink of each.
    EXPECT_GT(grey, 150) << black;
    EXPECT_LT(black, 30) << grey;
  }
}
