// Glyph bitmaps: small filled glyphs copied from the store's coverage masks
// against the same glyphs filled as outlines, the cache's reuse, its sizes
// and its bounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "PdfTestOpen.h"
#include "PdfTestPage.h"
#include "common/KrTestHeap.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/render/PdfGlyphBitmapCache.h"
#include "pdf/render/PdfGlyphStore.h"
#include "pdf/render/PdfRenderContext.h"
#include "pdf/render/PdfSkiaOutputDevice.h"
#include "pdf/render/PdfTextItem.h"
#include "skia/SkiaBitmap.h"

using namespace krskia;

namespace {

// Draws the same recorded page with and without cached glyph masks and compares the pixels.
// displayPage records a page's items in a PdfSkiaOutputDevice, Draw replays them into a fresh
// white bitmap with the mask path on or off, and Ink reduces a drawing to one number for the
// tolerance checks. Other tests go straight to the cache or to the canvas's mask drawing. The
// initialiser here installs the operator tables before the tests run.
const bool kTablesInstalled = (PdfOperatorTable::install(), true);
const char kHelvetica[] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

class PdfGlyphBitmapTest : public KrTestHeap {};

// The page's items drawn at zoom num/den into a white w x h bitmap (grey
// levels, 0 black).
std::vector<uint8_t> Draw(const PdfSkiaOutputDevice& dev, int32_t num, int32_t den, int32_t w,
                          int32_t h, bool bitmaps) {
  // An empty result means the bitmap could not be allocated. Tests that compare drawings catch it,
  // because the ink of an empty vector is 0 and they assert more than 0.
  std::vector<uint8_t> grey;
  SkiaBitmap bm;
  if (!bm.allocPixels(SkiaConfig::argb8888, w, h)) return grey;
  bm.eraseColor(0xFFFFFFFFu);
  SkiaCanvas canvas(&bm);
  PdfRenderContext ctx;
  ctx.canvas = &canvas;
  ctx.zoomNum = num, ctx.zoomDen = den;
  ctx.window = SkiaIRect::make(0, 0, w, h);
  ctx.noGlyphBitmaps = !bitmaps;
  dev.drawItems(ctx);
  // One channel is enough for black text on white paper, where red, green and blue are equal.
  // Pixels go in row by row, so drawings of one size compare index by index.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) grey.push_back(uint8_t(bm.getColor(x, y) & 0xFF));
  return grey;
}

// White adds 0 and black 255, so the sum divided by 255 is the ink in whole black pixels.
int64_t Ink(const std::vector<uint8_t>& g) {
  int64_t n = 0;
  for (uint8_t v : g) n += 255 - v;
  return n;
}

TEST_F(PdfGlyphBitmapTest, CopiedGlyphsMatchTheirOutlines) {
  struct Case {
    const char* name;
    const char* content;
    // The zoom is a ratio. At 72 dpi the pixel size in a case's name is the Tf size times it: 20 *
    // 3 / 2 = 30 and 40 * 2 / 1 = 80.
    int32_t num, den;
  } cases[] = {
      {"8 pixels", "BT /F1 8 Tf 5 80 Td (Quick brown foxes jump) Tj ET", 1, 1},
      {"12 pixels", "BT /F1 12 Tf 5 60 Td (Quick brown foxes jump) Tj ET", 1, 1},
      {"30 pixels at zoom 3/2", "BT /F1 20 Tf 5 40 Td (Quick brown) Tj ET", 3, 2},
      {"turned text", "BT /F1 12 Tf 0 1 -1 0 150 10 Tm (Sideways text) Tj ET", 1, 1},
      {"slanted and squeezed", "BT /F1 14 Tf 1 0 0.3 1 10 20 Tm 70 Tz (Oblique) Tj ET", 1, 1},
      {"80 pixels stay outlines", "BT /F1 40 Tf 5 20 Td (Big) Tj ET", 2, 1},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = PdfTestTextPage(c.content, "0 0 200 100", {kHelvetica}, "glyph-bitmap");
    ASSERT_NE(doc, nullptr) << c.name;
    {
      // The inner block destroys the device and its recorded items before the document is deleted.
      PdfSkiaOutputDevice dev;
      doc->displayPage(&dev, 1, 72, 72, 0, false, true, false, false, false, false, nullptr,
                       nullptr, nullptr, nullptr);
      int32_t w = 200 * c.num / c.den, h = 100 * c.num / c.den;
      std::vector<uint8_t> outline = Draw(dev, c.num, c.den, w, h, false);
      std::vector<uint8_t> copied = Draw(dev, c.num, c.den, w, h, true);
      std::vector<uint8_t> again = Draw(dev, c.num, c.den, w, h, true);
      ASSERT_EQ(outline.size(), copied.size()) << c.name;
      EXPECT_EQ(copied, again) << c.name << ": the second draw copies the same masks";
      int64_t ink = Ink(outline);
      ASSERT_GT(ink, 0) << c.name;
      // Glyphs land on whole pixels vertically and quarter pixels across:
      // the ink is the same, a few edge pixels differ by more than a shade.
      EXPECT_NEAR(double(Ink(copied)), double(ink), ink * 0.05) << c.name;
      int64_t far = 0;
      for (size_t i = 0; i < outline.size(); ++i) far += std::abs(outline[i] - copied[i]) > 128;
      // The limit grows with the text: ink of 51000 is 200 black pixels and allows fewer than 200
      // / 5 + 2 = 42 far ones. The 2 leaves room when the division gives 0.
      EXPECT_LT(far, ink / 255 / 5 + 2) << c.name;
    }
    delete doc;
  }
}

TEST_F(PdfGlyphBitmapTest, MasksAreMadeOncePerGlyphAndSize) {
  PdfDocument* doc = PdfTestTextPage("BT /F1 10 Tf 5 50 Td (abcabcabc) Tj ET", "0 0 200 100",
                                     {kHelvetica}, "glyph-bitmap");
  ASSERT_NE(doc, nullptr);
  {
    PdfSkiaOutputDevice dev;
    doc->displayPage(&dev, 1, 72, 72, 0, false, true, false, false, false, false, nullptr, nullptr,
                     nullptr, nullptr);
    ASSERT_EQ(dev.itemCount(), 1);
    auto* item = static_cast<const PdfTextItem*>(dev.item(0));
    PdfGlyphBitmapCache* cache = item->store()->bitmaps();
    ASSERT_NE(cache, nullptr);
    Draw(dev, 1, 1, 200, 100, true);
    // Three letters, at most four phases each (the advances are fractional).
    EXPECT_GE(cache->size(), 3);
    EXPECT_LE(cache->size(), 12);
    int32_t once = cache->size();
    int64_t bytes = cache->bytes();
    Draw(dev, 1, 1, 200, 100, true);
    // The count would show an extra mask, the byte total one replaced by a mask of another size.
    EXPECT_EQ(cache->size(), once);
    EXPECT_EQ(cache->bytes(), bytes);
    Draw(dev, 2, 1, 400, 200, true);  // another size, other masks
    EXPECT_GT(cache->size(), once);
    EXPECT_LE(cache->bytes(), PdfGlyphBitmapCache::kStoreBytes);
    EXPECT_LE(PdfGlyphBitmapCache::processBytes(), PdfGlyphBitmapCache::kProcessBytes);
    cache->clear();
    EXPECT_EQ(cache->size(), 0);
    EXPECT_EQ(cache->bytes(), 0);
  }
  delete doc;
}

TEST_F(PdfGlyphBitmapTest, StandardFontsDrawSmallGlyphsFromTheBuiltinOutlines) {
  struct Case {
    const char* what;
    const char* font;
    // This is the byte shown, not the character drawn: in the "Helvetica fi" case /Differences
    // names 65 fi, so 'A' draws the ligature.
    uint32_t code;
    bool builtin;
  } cases[] = {
      {"Helvetica A", kHelvetica, 'A', true},
      {"Courier-Oblique l", "<< /Type /Font /Subtype /Type1 /BaseFont /Courier-Oblique >>", 'l',
       true},
      {"ZapfDingbats a1", "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats >>", '!', true},
      // A name past the 256 built-in glyphs draws from the program.
      {"Helvetica fi",
       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << "
       "/Differences [65 /fi] >> >>",
       'A', false},
      // Substitutes are fitted to the file's widths: outlines.
      {"substitute", "<< /Type /Font /Subtype /TrueType /BaseFont /SomeSans >>", 'A', false},
  };
  for (const Case& c : cases) {
    // The code is written as two hex digits: 'l' is 0x6C, so 0x6C >> 4 = 6 and 0x6C & 15 = 12 give
    // <6C>. A code above 255 would index past the digits.
    std::string content = "BT /F1 12 Tf 5 60 Td <" +
                          std::string(1, "0123456789ABCDEF"[c.code >> 4]) +
                          std::string(1, "0123456789ABCDEF"[c.code & 15]) + "> Tj ET";
    PdfDocument* doc = PdfTestTextPage(content, "0 0 200 100", {c.font}, "glyph-bitmap");
    ASSERT_NE(doc, nullptr) << c.what;
    {
      PdfSkiaOutputDevice dev;
      doc->displayPage(&dev, 1, 72, 72, 0, false, true, false, false, false, false, nullptr,
                       nullptr, nullptr, nullptr);
      ASSERT_EQ(dev.itemCount(), 1) << c.what;
      auto* item = static_cast<const PdfTextItem*>(dev.item(0));
      EXPECT_EQ(item->store()->hasBuiltinGlyph(c.code), c.builtin) << c.what;
      std::vector<uint8_t> outline = Draw(dev, 1, 1, 200, 100, false);
      std::vector<uint8_t> copied = Draw(dev, 1, 1, 200, 100, true);
      int64_t ink = Ink(outline);
      ASSERT_GT(ink, 0) << c.what;
      EXPECT_NEAR(double(Ink(copied)), double(ink), ink * 0.1) << c.what;
    }
    delete doc;
  }
}

// Fills the cache until it has to empty itself: 2000 masks of 64 x 64 one-byte pixels come to
// 8192000 bytes, and the size check after the loop relies on that passing a bound. The keys differ
// in the code alone, so no add repeats an earlier key.
TEST_F(PdfGlyphBitmapTest, ACacheOverItsBoundStartsAfresh) {
  PdfGlyphBitmapCache cache;
  double m[4] = {10, 0, 0, 10};
  // The total covers the whole process, so the end of the test compares with this value and not
  // with 0.
  int64_t before = PdfGlyphBitmapCache::processBytes();
  int32_t added = 0;
  for (uint32_t code = 0; code < 2000; ++code) {
    // The cache takes the mask over in add, so nothing here deletes it.
    auto* mask = new SkiaBitmap();
    ASSERT_TRUE(mask->allocPixels(SkiaConfig::a8, 64, 64));
    added += cache.add(PdfGlyphBitmapCache::makeKey(code, 0, m, 0), mask, 0, 0);
    ASSERT_LE(cache.bytes(), PdfGlyphBitmapCache::kStoreBytes);
  }
  EXPECT_EQ(added, 2000);
  EXPECT_LT(cache.size(), 2000);  // emptied on the way
  PdfGlyphBitmap g;
  EXPECT_TRUE(cache.find(PdfGlyphBitmapCache::makeKey(1999, 0, m, 0), &g));
  EXPECT_FALSE(cache.find(PdfGlyphBitmapCache::makeKey(0, 0, m, 0), &g));
  EXPECT_FALSE(cache.find(PdfGlyphBitmapCache::makeKey(1999, 0, m, 0.5), &g));  // another phase
  cache.clear();
  EXPECT_EQ(PdfGlyphBitmapCache::processBytes(), before);
  // A glyph without pixels is kept as such.
  EXPECT_TRUE(cache.add(PdfGlyphBitmapCache::makeKey(32, 32, m, 0), nullptr, 0, 0));
  // Found with a null mask is not the same as not found: the glyph is known to have nothing to
  // draw, so a caller must test the mask before using it.
  ASSERT_TRUE(cache.find(PdfGlyphBitmapCache::makeKey(32, 32, m, 0), &g));
  EXPECT_EQ(g.mask, nullptr);
}

}  // namespace

namespace {

TEST_F(PdfGlyphBitmapTest, ShiftedMasksCopyAsTheGeneralDrawDoes) {
  // The canvas's whole-pixel shift against its general inverse mapping
  // (a matrix a hair away from the shift), clipped by the canvas edge too.
  SkiaBitmap mask;
  ASSERT_TRUE(mask.allocPixels(SkiaConfig::a8, 9, 7));
  // Neighbours get unlike values, 37 at (1, 0) and 91 at (0, 1), so a copy that is off by one
  // pixel shows. Sums wrap to a byte: 8 * 37 + 6 * 91 = 842 becomes 74.
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 9; ++x) mask.row(y)[x] = uint8_t((x * 37 + y * 91) & 0xFF);
  // The mask is 9 wide and the canvas 32: at 3 it fits whole, at -4 it loses its four left
  // columns, at 27 only five columns remain.
  for (int32_t dx : {3, -4, 27}) {
    std::vector<uint32_t> px[2];
    for (int k = 0; k < 2; ++k) {
      SkiaBitmap bm;
      ASSERT_TRUE(bm.allocPixels(SkiaConfig::argb8888, 32, 16));
      bm.eraseColor(0xFFFFFFFFu);
      SkiaCanvas canvas(&bm);
      SkiaMatrix m = SkiaMatrix::translate(dx, 5);
      // The factor moves even column 31 by only about 3e-8 of a pixel, too little to pick another
      // mask pixel, but the matrix is no longer a pure shift.
      if (k == 1) m = m.after(SkiaMatrix::scale(1 + 1e-9, 1));
      canvas.drawBitmap(mask, m, 200, 0xFF2040A0u);
      for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 32; ++x) px[k].push_back(bm.getColor(x, y));
    }
    EXPECT_EQ(px[0], px[1]) << dx;
  }
}

}  // namespace

namespace {

// Text pages of the corpus drawn with glyph masks against the same pages
// with every glyph filled as an outline.
TEST_F(PdfGlyphBitmapTest, CorpusTextPagesLookTheSameWithMasks) {
  const char* files[] = {"pdfium-hello_world.pdf",
                         "pdfium-text_font.pdf",
                         "pdfium-rotated_text.pdf",
                         "pdfium-latin_extended.pdf",
                         "pdfium-annotation_stamp_with_ap.pdf",
                         "pdfium-hebrew_mirrored.pdf",
                         "pdfium-vertical_text.pdf",
                         "qpdf-20-pages.pdf"};
  std::string dir = KrCorpusDir() + "/pdf/";
  for (const char* name : files) {
    std::string path = dir + name;
    // A missing file ends the whole test as skipped, including the files after it in the list.
    if (!std::ifstream(path).good()) GTEST_SKIP() << "corpus missing";
    int err = 0;
    PdfDocument* doc = PdfTestOpen(path, nullptr, nullptr, &err);
    ASSERT_NE(doc, nullptr) << name;
    // A file that opens with an error or whose catalog does not load is passed over without a
    // failure; the delete below still runs for it.
    if (err == 0 && doc->loadCatalog()) {
      PdfSkiaOutputDevice dev;
      doc->displayPage(&dev, 1, 100, 100, 0, false, true, false, false, false, false, nullptr,
                       nullptr, nullptr, nullptr);
      int32_t w = dev.pageWidth(), h = dev.pageHeight();
      ASSERT_GT(w, 0) << name;
      std::vector<uint8_t> outline = Draw(dev, 1, 1, w, h, false);
      std::vector<uint8_t> masks = Draw(dev, 1, 1, w, h, true);
      int64_t ink = Ink(outline), far = 0;
      ASSERT_GT(ink, 0) << name;
      for (size_t i = 0; i < outline.size(); ++i) far += std::abs(outline[i] - masks[i]) > 128;
      EXPECT_NEAR(double(Ink(masks)), double(ink), ink * 0.03) << name;
      // Tighter than for the test pages: ink of 510000 is 2000 black pixels and allows fewer than
      // 2000 / 20 + 4 = 104 far ones.
      EXPECT_LT(far, ink / 255 / 20 + 4) << name;
    }
    delete doc;
  }
}

}  // namespace
