// Text items of the Skia output device: how shown glyphs gather into runs,
// the item's glyph storage and bounds, the glyph stores shared by a font's
// items, the glyph key, and drawing the recorded glyphs at another zoom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PdfTestOpen.h"
#include "PdfTestPage.h"
#include "PdfTestPdf.h"
#include "common/KrTestHeap.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/render/PdfDisplayList.h"
#include "pdf/render/PdfGlyphStore.h"
#include "pdf/render/PdfRenderContext.h"
#include "pdf/render/PdfSkiaOutputDevice.h"
#include "pdf/render/PdfTextItem.h"
#include "skia/SkiaBitmap.h"

using namespace krskia;

namespace {

// Records one-page PDFs into a PdfSkiaOutputDevice, looks at the text items it gathers, then draws
// them on white bitmaps and compares the pixels. Recording at 72 dpi makes one point one device
// pixel, so the numbers in the content strings can be read as device positions once y is flipped
// on the 100-point page. Item pointers belong to the device, which is why most tests keep it in an
// inner block that ends before the document is deleted; one test takes the list out and deletes
// both. The initializer below installs the operator tables before the tests run.
const bool kTablesInstalled = (PdfOperatorTable::install(), true);
// Becomes object 5, which F1 and F2 both name. It has no embedded font program, so the glyphs come
// from the engine's built-in font.
const char kHelvetica[] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

class PdfTextItemTest : public KrTestHeap {
 protected:
  // The caller deletes the document; null means that the file did not open.
  PdfDocument* page(const std::string& content) {
    return PdfTestTextPage(content, "0 0 200 100", {kHelvetica}, "text-item");
  }
  // The text items of the page recorded at 72 dpi.
  std::vector<const PdfTextItem*> record(PdfSkiaOutputDevice* dev, PdfDocument* doc) {
    doc->displayPage(dev, 1, 72, 72, 0, false, true, false, false, false, false, nullptr,
                     nullptr, nullptr, nullptr);
    std::vector<const PdfTextItem*> items;
    // Kind 2 marks text items, and the cast depends on that check. The pointers are good only as
    // long as the device holds its items.
    for (int32_t i = 0; i < dev->itemCount(); ++i)
      if (dev->item(i)->kind() == 2) items.push_back(static_cast<const PdfTextItem*>(dev->item(i)));
    return items;
  }
};

// Counts the glyphs in each recorded item. Text goes on in the same run while it moves forward
// along the line with the same size, colour and glyph matrix. The kern of -300 moves "cd" only 300
// / 1000 x 20 = 6 points to the right, so the run goes on, while Td counts from the start of the
// line: 100 - 80 puts "cd" at 20, left of "Ab".
TEST_F(PdfTextItemTest, GlyphsGatherIntoRunsAlongTheLine) {
  struct Case {
    const char* name;
    const char* content;
    std::vector<int32_t> glyphsPerItem;
  } cases[] = {
      {"one string", "BT /F1 20 Tf 10 30 Td (Hello) Tj ET", {5}},
      {"two strings go on one line", "BT /F1 20 Tf 10 30 Td (Ab) Tj (cd) Tj ET", {4}},
      {"TJ with a kern", "BT /F1 20 Tf 10 30 Td [(Ab) -300 (cd)] TJ ET", {4}},
      {"back to the left starts a run", "BT /F1 20 Tf 100 30 Td (Ab) Tj -80 0 Td (cd) Tj ET", {2, 2}},
      {"another line starts a run", "BT /F1 20 Tf 10 60 Td (Ab) Tj 0 -25 Td (cd) Tj ET", {2, 2}},
      {"another size starts a run", "BT /F1 20 Tf 10 30 Td (Ab) Tj /F1 12 Tf (cd) Tj ET", {2, 2}},
      {"another colour starts a run", "BT /F1 20 Tf 10 30 Td (Ab) Tj 1 0 0 rg (cd) Tj ET", {2, 2}},
      // The whole glyph matrix tells runs apart, its second column too.
      {"a slant starts a run", "BT /F1 20 Tf 10 30 Td (Ab) Tj 1 0 0.3 1 40 30 Tm (cd) Tj ET", {2, 2}},
      {"taller glyphs start a run", "BT /F1 20 Tf 10 30 Td (Ab) Tj 1 0 0 2 40 30 Tm (cd) Tj ET",
       {2, 2}},
      {"a path between ends the run", "BT /F1 20 Tf 10 30 Td (Ab) Tj ET 0 0 5 5 re f "
                                      "BT /F1 20 Tf 40 30 Td (cd) Tj ET", {2, 2}},
      {"invisible text records nothing", "BT 3 Tr /F1 20 Tf 10 30 Td (Ab) Tj ET", {}},
      {"clip-only text records nothing", "BT 7 Tr /F1 20 Tf 10 30 Td (Ab) Tj ET", {}},
      {"text clipped away is dropped", "0 0 5 5 re W n BT /F1 20 Tf 100 50 Td (Ab) Tj ET", {}},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = page(c.content);
    ASSERT_NE(doc, nullptr) << c.name;
    {
      PdfSkiaOutputDevice dev;
      std::vector<const PdfTextItem*> items = record(&dev, doc);
      std::vector<int32_t> counts;
      for (const PdfTextItem* it : items) counts.push_back(it->count());
      EXPECT_EQ(counts, c.glyphsPerItem) << c.name;
    }
    delete doc;
  }
}

// The matrix 0 -1 1 0 turns the text to run down the page. The first string starts at y = 90 and
// the second at 95, which is behind that start. A no-break space there is left out, while a letter
// opens a run of its own. On upright text the space is kept as a run of one glyph.
TEST_F(PdfTextItemTest, NoBreakSpacesOffARunDownThePageAreDropped) {
  // Code 160 is A0 in hex. The Differences entry gives it the glyph name uni00A0, so <A0> in the
  // content is read as a no-break space.
  const char* font =
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Differences [160 "
      "/uni00A0] >> >>";
  struct Case {
    const char* name;
    const char* content;
    std::vector<int32_t> glyphsPerItem;
  } cases[] = {
      {"no-break space back up the page", "BT /F1 20 Tf 0 -1 1 0 30 90 Tm (AB) Tj 0 -1 1 0 30 95 Tm "
                                          "<A0> Tj ET", {2}},
      {"a letter there starts a run", "BT /F1 20 Tf 0 -1 1 0 30 90 Tm (AB) Tj 0 -1 1 0 30 95 Tm "
                                      "(C) Tj ET", {2, 1}},
      {"no-break space going on down", "BT /F1 20 Tf 0 -1 1 0 30 90 Tm (A) Tj <A0> Tj ET", {2}},
      {"upright text keeps it", "BT /F1 20 Tf 100 30 Td (AB) Tj -80 0 Td <A0> Tj ET", {2, 1}},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = PdfTestTextPage(c.content, "0 0 200 100", {font}, "text-item");
    ASSERT_NE(doc, nullptr) << c.name;
    {
      PdfSkiaOutputDevice dev;
      std::vector<int32_t> counts;
      for (const PdfTextItem* it : record(&dev, doc)) counts.push_back(it->count());
      EXPECT_EQ(counts, c.glyphsPerItem) << c.name;
    }
    delete doc;
  }
}

TEST_F(PdfTextItemTest, RunsRecordDirectionCodesAndPositions) {
  // Device y grows downwards: text turned by -90 degrees in user space
  // runs down the page (angle 90), +90 runs up (270).
  struct Case {
    const char* name;
    const char* content;
    int32_t angle;
    bool vertical;
  } cases[] = {
      {"upright", "BT /F1 20 Tf 10 30 Td (AB) Tj ET", 0, false},
      {"down the page", "BT /F1 20 Tf 0 -1 1 0 30 90 Tm (AB) Tj ET", 90, true},
      {"up the page", "BT /F1 20 Tf 0 1 -1 0 30 10 Tm (AB) Tj ET", 270, true},
      {"right to left", "BT /F1 20 Tf -1 0 0 -1 190 50 Tm (AB) Tj ET", 180, false},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = page(c.content);
    ASSERT_NE(doc, nullptr) << c.name;
    {
      PdfSkiaOutputDevice dev;
      std::vector<const PdfTextItem*> items = record(&dev, doc);
      ASSERT_EQ(items.size(), 1u) << c.name;
      const PdfTextItem* it = items[0];
      EXPECT_EQ(it->angle(), c.angle) << c.name;
      EXPECT_EQ(it->vertical(), c.vertical) << c.name;
      ASSERT_EQ(it->count(), 2) << c.name;
      EXPECT_EQ(it->codes()[0], uint32_t('A')) << c.name;
      EXPECT_EQ(it->unicodes()[1], uint32_t('B')) << c.name;
      // Recorded at 72 dpi, the 20-point font is 20 device pixels.
      EXPECT_EQ(it->deviceSize(), 20) << c.name;
      // Both origins lie inside the item's bounds.
      for (int k = 0; k < 2; ++k) {
        // Positions are stored as x, y pairs and bounds as x, y, width, height, so the right and
        // bottom edges have to be added up.
        float x = it->positions()[2 * k], y = it->positions()[2 * k + 1];
        EXPECT_GE(x, it->bounds[0]) << c.name;
        EXPECT_LE(x, it->bounds[0] + it->bounds[2]) << c.name;
        EXPECT_GE(y, it->bounds[1]) << c.name;
        EXPECT_LE(y, it->bounds[1] + it->bounds[3]) << c.name;
      }
    }
    delete doc;
  }
  // The first origin of upright text: x = 10, baseline y = 100 - 30.
  PdfDocument* doc = page("BT /F1 20 Tf 10 30 Td (AB) Tj ET");
  ASSERT_NE(doc, nullptr);
  {
    PdfSkiaOutputDevice dev;
    std::vector<const PdfTextItem*> items = record(&dev, doc);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0]->positions()[0], 10);
    EXPECT_FLOAT_EQ(items[0]->positions()[1], 70);
    // "A" in Helvetica is 667 units wide: B starts 13.34 points later.
    EXPECT_NEAR(items[0]->positions()[2], 10 + 13.34, 0.01);
  }
  delete doc;
}

// A direction that is off both axes is put on a diagonal whatever its slope: (5, -3) gives 45. No
// movement at all gives 0.
TEST_F(PdfTextItemTest, AnglesAndQuadrants) {
  struct AngleCase {
    int32_t dx, dy, angle;
  } angles[] = {{5, 0, 0},    {5, -3, 45},   {0, -4, 270}, {-5, -3, 135}, {-5, 0, 180},
                {-5, 3, 225}, {0, 4, 90},    {5, 3, 315},  {0, 0, 0}};
  for (const AngleCase& c : angles)
    EXPECT_EQ(PdfSkiaOutputDevice::textAngle(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
  struct QuadCase {
    float m[4];
    int32_t quadrant;
  } quads[] = {{{1, 0, 0, -1}, 0}, {{1, 0, 0, 1}, 2}, {{0, 1, 1, 0}, 1}, {{0, 1, -1, 0}, 3}};
  for (const QuadCase& c : quads) EXPECT_EQ(PdfSkiaOutputDevice::textQuadrant(c.m), c.quadrant);
}

// Seventeen glyphs end in room for 32, so the arrays grow by more than the glyph being added. The
// loop reads back every entry to show that growing lost none of them.
TEST_F(PdfTextItemTest, ItemStorageGrowsAndKeepsItsGlyphs) {
  const float m[4] = {10, 0, 0, -10};
  PdfTextItem item(nullptr, m, 10, 0, 0);
  for (uint32_t i = 0; i < 17; ++i) ASSERT_TRUE(item.addGlyph(0x41 + i, i, float(i), 2.0f * i));
  EXPECT_EQ(item.count(), 17);
  EXPECT_EQ(item.capacity(), 32);
  for (int32_t i = 0; i < 17; ++i) {
    EXPECT_EQ(item.unicodes()[i], 0x41u + i);
    EXPECT_EQ(item.codes()[i], uint32_t(i));
    EXPECT_EQ(item.positions()[2 * i + 1], 2.0f * i);
  }
  // The boxes cover 10..15 by 10..15 and 2..6 by 12..22, so together they are 2..15 by 10..22, or
  // 2, 10, 13, 12 as x, y, width, height. The first box replaces the empty bounds; joined with a
  // box at 0, 0 it would have pulled the corner there.
  int32_t a[4] = {10, 10, 5, 5}, b[4] = {2, 12, 4, 10};
  item.addBounds(a);
  item.addBounds(b);
  EXPECT_EQ(std::vector<int32_t>(item.bounds, item.bounds + 4), (std::vector<int32_t>{2, 10, 13, 12}));
  item.setEndPoint(40, 11);
  // The end point's pixel column counts as covered, so the right edge is 40 + 1. Its y of 11
  // already lies within 10..22 and leaves the top alone.
  EXPECT_EQ(item.bounds[0] + item.bounds[2], 41);
  EXPECT_EQ(item.bounds[1], 10);
}

// The CJK cases stand on both sides of the range's ends: 303F is out and 3040 in, FAFF is in and
// FB00 out.
TEST_F(PdfTextItemTest, CharacterClasses) {
  struct Case {
    uint32_t c;
    bool cjk, latinWide, digitWide;
  } cases[] = {
      {'a', false, true, false},    {'Z', false, true, false},   {'5', false, false, true},
      {0x303F, false, false, false}, {0x3040, true, false, false}, {0x4E00, true, false, false},
      {0xFAFF, true, false, false},  {0xFB00, false, false, false}, {0xFF21, false, true, false},
      {0xFF41, false, true, false},  {0xFF42, false, false, false}, {0xFF10, false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PdfTextItem::isCJK(c.c), c.cjk) << std::hex << c.c;
    EXPECT_EQ(PdfTextItem::isLatinLetter(c.c, true), c.latinWide) << std::hex << c.c;
    EXPECT_EQ(PdfTextItem::isDigit(c.c, true), c.digitWide) << std::hex << c.c;
  }
  // The second argument lets full-width forms count; without it the same characters are refused.
  EXPECT_FALSE(PdfTextItem::isLatinLetter(0xFF21, false));
  EXPECT_FALSE(PdfTextItem::isDigit(0xFF10, false));
  const float m[4] = {10, 0, 0, -10};
  struct Rtl {
    std::vector<uint32_t> text;
    // The third text holds an Arabic letter, but the zero in front of it ends the search, so the
    // answer is false.
    bool rtl;
  } rtl[] = {{{'a', 0x05D0}, true}, {{0x0700}, false}, {{'a', 0, 0x0627}, false}, {{0x06FF}, true}};
  for (const Rtl& r : rtl) {
    PdfTextItem item(nullptr, m, 10, 0, 0);
    for (uint32_t u : r.text) item.addGlyph(u, u, 0, 0);
    EXPECT_EQ(PdfTextItem::hasRightToLeft(item), r.rtl);
  }
}

// The expected value is a fixed checksum, so any change to the order, width or byte order of the
// record's fields shows here. The matrix entry -100, for instance, is stored as 9c ff.
TEST_F(PdfTextItemTest, GlyphKeyCombinesTheRecordLowByteFirst) {
  const int16_t v[4] = {100, 0, 0, -100};
  // CRC-32 of the 32-byte record: 01 00 01 00 | 41 00 | 64 00 00 00 00 00 9c ff |
  // 07 00 00 00 | 34 12 00 00 | 01 00 | 09 00 00 00 | b0 04 00 00.
  EXPECT_EQ(PdfGlyphKey(0x40000 | 2, 0x41, v, 7, 0x1234, true, false, 9, 12.0f), 0x4d59355du);
  // The size goes into the record as whole hundredths: 12.0 is 1200, the b0 04 above. 12.005 still
  // gives 1200 and the same key, while 12.5 gives 1250 and another.
  uint32_t k12 = PdfGlyphKey(0, 0x41, v, 0, 1, false, false, 0, 12.0f);
  EXPECT_EQ(PdfGlyphKey(0, 0x41, v, 0, 1, false, false, 0, 12.005f), k12);
  EXPECT_NE(PdfGlyphKey(0, 0x41, v, 0, 1, false, false, 0, 12.5f), k12);
  // Each of these calls changes a single argument from the k12 call, so a field left out of the
  // key would be noticed.
  EXPECT_NE(PdfGlyphKey(64, 0x41, v, 0, 1, false, false, 0, 12.0f), k12);
  EXPECT_NE(PdfGlyphKey(0, 0x42, v, 0, 1, false, false, 0, 12.0f), k12);
  EXPECT_NE(PdfGlyphKey(0, 0x41, v, 0, 1, false, true, 0, 12.0f), k12);
}

TEST_F(PdfTextItemTest, ItemsOfOneFontObjectShareTheirGlyphStore) {
  // F1 and F2 name the same font object.
  PdfDocument* doc = page("BT /F1 20 Tf 10 30 Td (Ab) Tj ET BT /F2 12 Tf 10 60 Td (cd) Tj ET");
  ASSERT_NE(doc, nullptr);
  {
    PdfSkiaOutputDevice dev;
    std::vector<const PdfTextItem*> items = record(&dev, doc);
    ASSERT_EQ(items.size(), 2u);
    ASSERT_NE(items[0]->store(), nullptr);
    // The items differ in resource name and size, and still the store is the same object: sharing
    // goes by the font object.
    EXPECT_EQ(items[0]->store(), items[1]->store());
    // The built-in Helvetica is drawn by the engine's own Type 1 reader: an
    // outline store, which takes codes as they are.
    EXPECT_EQ(items[0]->store()->kind(), PdfGlyphStore::kOutline);
    EXPECT_EQ(items[0]->store()->mapCode('A'), uint32_t('A'));
  }
  delete doc;
}

// The ink bounds of a list drawn at zoom `num`/`den` on a white bitmap.
struct Ink {
  // The bounds start inside out, so the first inked pixel sets all four of them. x1 and y1 are the
  // last inked pixels, not one past them.
  int32_t x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  int64_t count = 0;
};

// Takes anything with itemCount() and item(i), so a device and a list taken from it are drawn by
// the same code. If the bitmap cannot be made, the count stays 0.
template <typename Items>
Ink DrawAt(const Items& dev, int32_t num, int32_t den, int32_t w, int32_t h) {
  SkiaBitmap bm;
  Ink ink;
  if (!bm.allocPixels(SkiaConfig::argb8888, w, h)) return ink;
  bm.eraseColor(0xFFFFFFFFu);
  SkiaCanvas canvas(&bm);
  PdfRenderContext ctx;
  ctx.canvas = &canvas;
  ctx.zoomNum = num, ctx.zoomDen = den;
  ctx.window = SkiaIRect::make(0, 0, w, h);
  for (int32_t i = 0; i < dev.itemCount(); ++i) dev.item(i)->draw(ctx);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Whatever is not pure white counts, the faint pixels of anti-aliased edges too.
      if (bm.getColor(x, y) == 0xFFFFFFFFu) continue;
      ++ink.count;
      ink.x0 = std::min(ink.x0, x), ink.y0 = std::min(ink.y0, y);
      ink.x1 = std::max(ink.x1, x), ink.y1 = std::max(ink.y1, y);
    }
  return ink;
}

TEST_F(PdfTextItemTest, RecordedGlyphsDrawAtAnyZoom) {
  PdfDocument* doc = page("BT /F1 30 Tf 10 30 Td (Hello) Tj ET");
  ASSERT_NE(doc, nullptr);
  {
    PdfSkiaOutputDevice dev;
    ASSERT_EQ(record(&dev, doc).size(), 1u);
    Ink one = DrawAt(dev, 1, 1, 200, 100);
    Ink two = DrawAt(dev, 2, 1, 400, 200);
    ASSERT_GT(one.count, 0);
    ASSERT_GT(two.count, 0);
    EXPECT_NEAR(two.x0, 2 * one.x0, 2);
    // x1 is the last inked pixel, and at zoom 2 pixel x covers 2x and 2x + 1, hence the extra 1
    // that the left edge does not need.
    EXPECT_NEAR(two.x1, 2 * one.x1 + 1, 2);
    EXPECT_NEAR(two.y0, 2 * one.y0, 2);
    EXPECT_NEAR(two.y1, 2 * one.y1 + 1, 2);
    // Four times the area, within anti-aliasing.
    EXPECT_NEAR(double(two.count) / one.count, 4.0, 0.6);
    // A window that misses the item draws nothing of it.
    SkiaBitmap bm;
    ASSERT_TRUE(bm.allocPixels(SkiaConfig::argb8888, 50, 50));
    bm.eraseColor(0xFFFFFFFFu);
    SkiaCanvas canvas(&bm);
    PdfRenderContext ctx;
    ctx.canvas = &canvas;
    // The text starts at 10 and is about 68 points wide, so it ends near 78, far left of this
    // window, which begins at 150.
    ctx.originX = 150, ctx.originY = 0;
    ctx.window = SkiaIRect::make(0, 0, 50, 50);
    dev.drawItems(ctx);
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 50; ++x) ASSERT_EQ(bm.getColor(x, y), 0xFFFFFFFFu);
  }
  delete doc;
}

TEST_F(PdfTextItemTest, ListsOutliveTheDeviceAndTheDocument) {
  PdfDocument* doc = page("BT /F1 30 Tf 10 30 Td (Hello) Tj ET");
  ASSERT_NE(doc, nullptr);
  // Made on the heap so that the device can be deleted in the middle of the test, before the
  // second drawing.
  PdfSkiaOutputDevice* dev = new PdfSkiaOutputDevice();
  ASSERT_EQ(record(dev, doc).size(), 1u);
  Ink before = DrawAt(*dev, 1, 1, 200, 100);
  // The items keep their fonts: the device and the document can go first.
  PdfDisplayList* list = dev->takeDisplayList();
  ASSERT_NE(list, nullptr);
  delete dev;
  delete doc;
  // Gives the list the two calls that DrawAt needs. It only borrows the list, which the test
  // deletes at the end.
  struct ListItems {
    const PdfDisplayList* l;
    int32_t itemCount() const { return l->count(); }
    const PdfDisplayItem* item(int32_t i) const { return l->item(i); }
  } items{list};
  // Drawing again after both deletes proves that the items hold what they need themselves; the ink
  // has to match the first drawing.
  Ink after = DrawAt(items, 1, 1, 200, 100);
  EXPECT_GT(before.count, 0);
  EXPECT_EQ(after.count, before.count);
  EXPECT_EQ(after.x0, before.x0);
  EXPECT_EQ(after.y1, before.y1);
  delete list;
}

}  // namespace

namespace {

// The page drawn through a window of (x, y, w, h) view pixels at zoom 1,
// as ARGB values row by row.
std::vector<uint32_t> DrawWindow(const PdfSkiaOutputDevice& dev, int32_t x, int32_t y, int32_t w,
                                 int32_t h) {
  SkiaBitmap bm;
  std::vector<uint32_t> px;
  // A bitmap that cannot be made gives an empty vector, so callers check for ink or matching
  // pixels themselves.
  if (!bm.allocPixels(SkiaConfig::argb8888, w, h)) return px;
  bm.eraseColor(0xFFFFFFFFu);
  SkiaCanvas canvas(&bm);
  PdfRenderContext ctx;
  ctx.canvas = &canvas;
  // Page pixel (x, y) lands on bitmap pixel (0, 0), so the result is indexed from the window's
  // corner.
  ctx.originX = x, ctx.originY = y;
  ctx.window = SkiaIRect::make(0, 0, w, h);
  dev.drawItems(ctx);
  for (int32_t j = 0; j < h; ++j)
    for (int32_t i = 0; i < w; ++i) px.push_back(bm.getColor(i, j));
  return px;
}

// A glyph cut by the window's edge must not shift or be smoothed differently, or parts of a page
// drawn separately would show seams.
TEST_F(PdfTextItemTest, WindowsShowTheSameGlyphPixelsAsTheWholePage) {
  PdfDocument* doc = page("BT /F1 24 Tf 5 40 Td (Windows cut glyphs) Tj ET");
  ASSERT_NE(doc, nullptr);
  {
    PdfSkiaOutputDevice dev;
    ASSERT_EQ(record(&dev, doc).size(), 1u);
    std::vector<uint32_t> whole = DrawWindow(dev, 0, 0, 200, 100);
    for (int32_t left : {37, 100, 150}) {
      std::vector<uint32_t> part = DrawWindow(dev, left, 0, 40, 100);
      int64_t differing = 0, ink = 0;
      for (int32_t j = 0; j < 100; ++j)
        for (int32_t i = 0; i < 40; ++i) {
          // The two rows differ in length. With left = 37, pixel (3, 2) of the window is entry 2 x
          // 40 + 3 = 83 there and 2 x 200 + 40 = 440 in the whole page.
          uint32_t a = whole[size_t(j) * 200 + size_t(left + i)], b = part[size_t(j) * 40 + size_t(i)];
          differing += a != b;
          ink += a != 0xFFFFFFFFu;
        }
      // A strip without ink would match trivially, so each window has to hold some.
      EXPECT_GT(ink, 0) << left;
      EXPECT_EQ(differing, 0) << left;
    }
  }
  delete doc;
}

// The Tr operator picks the mode: 0 fills, 1 strokes and 2 does both. Each case still has to be a
// single item, even when two colours are involved.
TEST_F(PdfTextItemTest, FilledAndStrokedTextTakesBothColours) {
  struct Case {
    const char* name;
    const char* content;
    bool red, black;
  } cases[] = {
      {"fill only", "BT 0 g /F1 30 Tf 10 30 Td (Ho) Tj ET", false, true},
      {"fill and stroke, one colour", "BT 2 Tr 4 w 0 g 0 G /F1 30 Tf 10 30 Td (Ho) Tj ET", false,
       true},
      {"black fill, red stroke", "BT 2 Tr 0.5 w 0 g 1 0 0 RG /F1 30 Tf 10 30 Td (Ho) Tj ET", true,
       true},
      {"stroke only", "BT 1 Tr 2 w 1 0 0 RG /F1 30 Tf 10 30 Td (Ho) Tj ET", true, false},
  };
  // Set by the first case, which only fills, and compared with the later ones, so that case has to
  // stay first.
  int64_t fillOnlyInk = 0;
  for (const Case& c : cases) {
    PdfDocument* doc = page(c.content);
    ASSERT_NE(doc, nullptr) << c.name;
    {
      PdfSkiaOutputDevice dev;
      ASSERT_EQ(record(&dev, doc).size(), 1u) << c.name;
      std::vector<uint32_t> px = DrawWindow(dev, 0, 0, 200, 100);
      bool red = false, black = false;
      int64_t ink = 0;
      for (uint32_t p : px) {
        ink += p != 0xFFFFFFFFu;
        // Red where the stroke shows: a stroke thinner than a pixel over the
        // fill keeps its width, so its pixels are red blended with what is
        // under them.
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // Anti-aliased black on white has equal red, green and blue and cannot pass. Red blended
        // half with white, about 255, 128, 128, still leads by more than 64.
        red |= r >= g + 64 && r >= b + 64;
        black |= p == 0xFF000000u;
      }
      EXPECT_EQ(red, c.red) << c.name;
      EXPECT_EQ(black, c.black) << c.name;
      if (fillOnlyInk == 0) {
        fillOnlyInk = ink;
      } else if (c.black) {
        EXPECT_GT(ink, fillOnlyInk) << c.name << ": the stroke widens the glyphs";
      }
    }
    delete doc;
  }
}

}  // namespace
