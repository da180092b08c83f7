// Transparency groups drawn as one: group opacity over the group's result,
// knockout groups, empty groups, and soft masks with a backdrop colour and
// a transfer function.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "PdfTestOpen.h"
#include "PdfTestPdf.h"
#include "common/KrTestHeap.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/render/PdfBlend.h"
#include "pdf/render/PdfGroupItem.h"
#include "pdf/render/PdfRenderContext.h"
#include "pdf/render/PdfSkiaOutputDevice.h"
#include "skia/SkiaBitmap.h"
#include "skia/SkiaCanvas.h"

using namespace krskia;

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

class PdfGroupItemTest : public KrTestHeap {
 protected:
  void TearDown() override {
    bm.reset();
    delete doc;
    doc = nullptr;
    KrTestHeap::TearDown();
  }
  // A 100 x 100 page running `content` with `resources`; objects from 5.
  void render(const std::string& content, const std::string& resources,
              const std::vector<std::string>& objects, int32_t pageHeight = 100) {
    delete doc;
    doc = nullptr;
    PdfTestFile f;
    f.add("<< /Type /Catalog /Pages 2 0 R >>");
    f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 " +
          std::to_string(pageHeight) + "] /Contents 4 0 R /Resources " +
          resources + " >>");
    f.add(Stream("", content));
    for (const std::string& o : objects) f.add(o);
    f.finish();
    const std::string path = ::testing::TempDir() + "/pdf-group-" + std::to_string(getpid()) +
                             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             ".pdf";
    std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
    int err = 0;
    doc = PdfTestOpen(path, nullptr, nullptr, &err);
    std::remove(path.c_str());
    ASSERT_TRUE(doc != nullptr && err == 0 && doc->loadCatalog());
    PdfSkiaOutputDevice dev;
    doc->displayPage(&dev, 1, 72, 72, 0, false, true, false, false, false, false, nullptr,
                     nullptr, nullptr, nullptr);
    kinds.clear();
    seen.clear();
    for (int32_t i = 0; i < dev.itemCount(); ++i) {
      const PdfDisplayItem* it = dev.item(i);
      kinds.push_back(it->kind());
      Seen v;
      for (int32_t k = 0; k < 4; ++k) v.bounds[k] = it->bounds[k];
      v.clipped = it->clipRect() != nullptr;
      if (it->kind() == 4) v.children = static_cast<const PdfGroupItem*>(it)->childCount();
      if (it->backdrop() != nullptr) v.backdrop = *it->backdrop(), v.hasBackdrop = true;
      seen.push_back(v);
    }
    groupsLeft = dev.groupStack() != nullptr;
    bm.reset();
    ASSERT_TRUE(bm.allocPixels(SkiaConfig::argb8888, 100, pageHeight));
    bm.eraseColor(0xFFFFFFFFu);
    SkiaCanvas canvas(&bm);
    PdfRenderContext ctx;
    ctx.canvas = &canvas;
    ctx.bitmap = &bm;
    ctx.window = SkiaIRect::make(0, 0, 100, pageHeight);
    dev.drawItems(ctx);
    height = pageHeight;
  }
  // Red, green, blue at user point (x, y).
  void expectRgb(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) {
    const uint32_t c = bm.getColor(x, height - 1 - y);
    EXPECT_NEAR(int32_t((c >> 16) & 0xFF), r, 6) << x << "," << y << " " << std::hex << c;
    EXPECT_NEAR(int32_t((c >> 8) & 0xFF), g, 6) << x << "," << y << " " << std::hex << c;
    EXPECT_NEAR(int32_t(c & 0xFF), b, 6) << x << "," << y << " " << std::hex << c;
  }

  // What the page's items were made with.
  struct Seen {
    int32_t bounds[4] = {0, 0, 0, 0};
    bool clipped = false;
    unsigned children = 0;
    bool hasBackdrop = false;
    uint32_t backdrop = 0;
  };
  PdfDocument* doc = nullptr;
  SkiaBitmap bm;
  std::vector<int32_t> kinds;
  std::vector<Seen> seen;
  bool groupsLeft = false;
  int32_t height = 100;
};

// A red square (10..60) under a blue one (40..90), each `alpha` opaque,
// in a form with the group entries `group`.
std::string Squares(const std::string& group, const char* alpha) {
  return Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency " +
                    group + " >> /Resources << /ExtGState << /A << /ca " + alpha + " >> >> >>",
                "/A gs 1 0 0 rg 10 10 50 50 re f 0 0 1 rg 40 40 50 50 re f");
}

TEST_F(PdfGroupItemTest, AGroupsOpacityCoversItsResultNotEachItem) {
  // Half opacity on the group: the overlap is the blue alone at half.
  render("/H gs /X Do", "<< /XObject << /X 5 0 R >> /ExtGState << /H << /ca 0.5 >> >> >>",
         {Squares("", "1")});
  ASSERT_EQ(kinds.size(), 1u);
  EXPECT_EQ(kinds[0], 4);
  expectRgb(50, 50, 128, 128, 255);  // blue at half over white
  expectRgb(20, 20, 255, 128, 128);  // red at half
  expectRgb(95, 95, 255, 255, 255);
}

TEST_F(PdfGroupItemTest, KnockoutItemsReplaceWhatLiesUnderThem) {
  // Both squares at half opacity: a knockout group shows the blue alone
  // where they overlap; a plain group shows both.
  render("/X Do", "<< /XObject << /X 5 0 R >> >>", {Squares("/K true", "0.5")});
  expectRgb(50, 50, 128, 128, 255);
  expectRgb(20, 20, 255, 128, 128);
  render("/X Do", "<< /XObject << /X 5 0 R >> >>", {Squares("", "0.5")});
  expectRgb(50, 50, 128, 64, 191);
}

TEST_F(PdfGroupItemTest, KnockoutGroupsKnockOutNestedGroupsOfTranslucentItems) {
  // A knockout group holds a green band, then a group of half-opaque
  // squares: the nested group's shape is its squares whatever their
  // opacity, so no green shows through them, under a turned clip as well.
  const std::string outer =
      Stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /K true >> "
             "/Resources << /XObject << /Y 6 0 R >> >>",
             "0 1 0 rg 0 30 100 20 re f /Y Do");
  const std::string res = "<< /XObject << /X 5 0 R >> >>";
  for (const char* clip : {"", "0.9659 0.2588 -0.2588 0.9659 20 -10 cm -20 -20 150 150 re W n "
                               "0.9659 -0.2588 0.2588 0.9659 -16.73 14.835 cm "}) {
    SCOPED_TRACE(*clip != 0 ? "turned clip" : "no clip");
    render(std::string("q ") + clip + "/X Do Q", res, {outer, Squares("", "0.5")});
    expectRgb(20, 40, 255, 128, 128);  // the red square alone over white
    expectRgb(50, 45, 128, 64, 191);   // the blue one over the red, no green
    expectRgb(95, 40, 0, 255, 0);      // the band beside the squares
  }
}

TEST_F(PdfGroupItemTest, EmptyGroupsLeaveNothing) {
  render("/X Do 0 g 0 0 5 5 re f", "<< /XObject << /X 5 0 R >> >>",
         {Stream("/Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >>", "")});
  ASSERT_EQ(kinds.size(), 1u);
  EXPECT_EQ(kinds[0], 3);
}

TEST_F(PdfGroupItemTest, SoftMasksStartFromTheirBackdropAndGoThroughTheirTransfer) {
  // The mask group draws nothing: over the default black backdrop the red
  // square is masked out; over a white backdrop it shows; an inverting
  // transfer function shows it over black too.
  const std::string mask = Stream(
      "/Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /CS /DeviceRGB >>", "");
  const std::string content = "/M gs 1 0 0 rg 10 10 50 50 re f";
  struct Case {
    const char* name;
    std::string smask;
    bool shown;
  } cases[] = {
      {"black backdrop", "<< /S /Luminosity /G 5 0 R >>", false},
      {"white backdrop", "<< /S /Luminosity /G 5 0 R /BC [1 1 1] >>", true},
      {"inverting transfer",
       "<< /S /Luminosity /G 5 0 R /TR << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> >>",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    render(content, "<< /ExtGState << /M << /SMask " + c.smask + " >> >> >>", {mask});
    if (c.shown) {
      expectRgb(30, 30, 255, 0, 0);
    } else {
      expectRgb(30, 30, 255, 255, 255);
    }
  }
}

TEST_F(PdfGroupItemTest, ThinOneRowImagesAreJoinedIntoOne) {
  // A two-pixel row (red, blue) placed 3 points high, 300 times down a
  // 900-point page: one picture after joining.
  const std::string strip =
      Stream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB "
             "/BitsPerComponent 8 /Filter /ASCIIHexDecode",
             "FF00000000FF>");
  std::string content;
  for (int32_t i = 0; i < 300; ++i) content += "q 100 0 0 3 0 " + std::to_string(3 * i) + " cm /S Do Q\n";
  render(content, "<< /XObject << /S 5 0 R >> >>", {strip}, 900);
  EXPECT_LE(kinds.size(), 2u);
  EXPECT_GE(kinds.size(), 1u);
  expectRgb(20, 450, 255, 0, 0);
  expectRgb(80, 450, 0, 0, 255);
  expectRgb(20, 2, 255, 0, 0);
  expectRgb(80, 897, 0, 0, 255);
  // With a gap between two strips they stay apart; a plain picture after
  // them keeps its place in the order.
  render("q 100 0 0 3 0 0 cm /S Do Q q 100 0 0 3 0 50 cm /S Do Q 0 g 0 0 10 10 re f",
         "<< /XObject << /S 5 0 R >> >>", {strip});
  ASSERT_EQ(kinds.size(), 3u);
  EXPECT_EQ(kinds[2], 3);
  expectRgb(5, 5, 0, 0, 0);
  expectRgb(80, 51, 0, 0, 255);
}

TEST_F(PdfGroupItemTest, BlendModesMixWithWhatLiesBelow) {
  struct Case {
    const char* mode;
    int32_t r, g, b;     // cyan over yellow
    int32_t wr, wg, wb;  // cyan over white paper
  } cases[] = {
      {"Multiply", 0, 255, 0, 0, 255, 255},        {"Screen", 255, 255, 255, 255, 255, 255},
      {"Difference", 255, 0, 255, 255, 0, 0},      {"Darken", 0, 255, 0, 0, 255, 255},
      {"Lighten", 255, 255, 255, 255, 255, 255},   {"Exclusion", 255, 0, 255, 255, 0, 0},
      {"Luminosity", 201, 201, 0, 179, 179, 179},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    render("1 1 0 rg 0 0 60 100 re f /B gs 0 1 1 rg 40 0 60 100 re f",
           std::string("<< /ExtGState << /B << /BM /") + c.mode + " >> >> >>", {});
    expectRgb(50, 50, c.r, c.g, c.b);
    expectRgb(80, 50, c.wr, c.wg, c.wb);
    expectRgb(20, 50, 255, 255, 0);
  }
  // Per pixel: colour dodge, colour burn, hard and soft light at their edges.
  const uint8_t mid[3] = {128, 128, 128}, white[3] = {255, 255, 255}, black[3] = {0, 0, 0};
  uint8_t out[3];
  PdfBlendPixel(6, mid, white, out);  // dodge with white: white
  EXPECT_EQ(out[0], 255);
  PdfBlendPixel(7, mid, black, out);  // burn with black: black
  EXPECT_EQ(out[0], 0);
  PdfBlendPixel(8, mid, white, out);  // hard light with white: white
  EXPECT_EQ(out[0], 255);
  PdfBlendPixel(9, black, white, out);  // soft light on black stays black
  EXPECT_EQ(out[0], 0);
  PdfBlendPixel(13, mid, white, out);  // no saturation to take: grey stays
  EXPECT_EQ(out[0], 128);
}

TEST_F(PdfGroupItemTest, AGroupWithNothingVisibleMakesNoLayer) {
  PdfGroupItem group(true, false);
  PdfGroupItem* inner = new PdfGroupItem(false, true);
  group.setFillOpacity(0.5f);
  ASSERT_TRUE(group.addChild(inner));
  inner->bounds[0] = 500, inner->bounds[1] = 500, inner->bounds[2] = 10, inner->bounds[3] = 10;
  ASSERT_TRUE(group.addChild(new PdfGroupItem(false, false)));  // no bounds: kept, no widening
  EXPECT_EQ(group.bounds[0], 0);  // the first child with bounds sets them
  EXPECT_EQ(group.childCount(), 2u);
  ASSERT_TRUE(bm.allocPixels(SkiaConfig::argb8888, 100, 100));
  bm.eraseColor(0xFFFFFFFFu);
  SkiaCanvas canvas(&bm);
  PdfRenderContext ctx;
  ctx.canvas = &canvas;
  ctx.bitmap = &bm;
  ctx.window = SkiaIRect::make(0, 0, 100, 100);
  group.draw(ctx);  // off the bitmap: nothing drawn, nothing made
  EXPECT_EQ(bm.getColor(50, 50), 0xFFFFFFFFu);
  EXPECT_GT(group.byteSize(), inner->byteSize());
}

TEST_F(PdfGroupItemTest, AGroupItemTakesItsBoxCutByTheClip) {
  // A form box of 20..120 x 10..40 on a 100-point page: the group item
  // covers the part the page leaves, not just its square (30..40 x 15..25),
  // and leaves nothing open behind it.
  render("/X Do", "<< /XObject << /X 5 0 R >> >>",
         {Stream("/Type /XObject /Subtype /Form /BBox [20 10 120 40] /Group << /S /Transparency >>",
                 "0 0 1 rg 30 15 10 10 re f")});
  ASSERT_EQ(kinds, std::vector<int32_t>({4}));
  const Seen& g = seen[0];
  EXPECT_EQ(g.bounds[0], 20);
  EXPECT_EQ(g.bounds[1], 60);  // device y grows downwards
  EXPECT_EQ(g.bounds[2], 80);
  EXPECT_EQ(g.bounds[3], 30);
  EXPECT_EQ(g.children, 1u);
  EXPECT_FALSE(groupsLeft);
  expectRgb(35, 20, 0, 0, 255);
}

TEST_F(PdfGroupItemTest, AGroupsColourSpaceGivesItABackground) {
  // A group with a colour space takes its backdrop colour (black) through
  // it: (0, r, g, b) for RGB spaces, (grey, 0, 0, 0) for DeviceGray.
  struct Case {
    const char* space;
    bool has;
    uint32_t backdrop;
  } cases[] = {{"", false, 0}, {"/CS /DeviceRGB", true, 0}, {"/CS /DeviceGray", true, 0},
               {"/CS /DeviceCMYK", true, 0x00FFFFFFu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.space);
    render("/X Do", "<< /XObject << /X 5 0 R >> >>",
           {Stream(std::string("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S "
                               "/Transparency ") + c.space + " >>",
                   "0 0 1 rg 30 15 10 10 re f")});
    ASSERT_EQ(kinds, std::vector<int32_t>({4}));
    EXPECT_EQ(seen[0].hasBackdrop, c.has);
    if (c.has) EXPECT_EQ(seen[0].backdrop, c.backdrop);
  }
}

TEST_F(PdfGroupItemTest, NestedGroupsAndMasksKeepTheirOwnItems) {
  // A group holding a plain square, a soft-masked square (its mask group
  // drawn inside the group) and a nested group: one group item on the page
  // with three children; the mask's items are nobody's children.
  const std::string mask = Stream(
      "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /CS /DeviceRGB >>",
      "1 g 0 0 100 100 re f");
  const std::string inner = Stream(
      "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >>",
      "0 1 0 rg 70 70 10 10 re f");
  const std::string outer = Stream(
      "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >> "
      "/Resources << /XObject << /I 7 0 R >> /ExtGState << /M << /SMask << /S /Luminosity /G 6 0 R >> >> >> >>",
      "1 0 0 rg 10 10 10 10 re f q /M gs 0 0 1 rg 40 40 10 10 re f Q /I Do");
  render("/X Do 0 g 90 90 5 5 re f", "<< /XObject << /X 5 0 R >> >>", {outer, mask, inner});
  ASSERT_EQ(kinds, std::vector<int32_t>({4, 3}));
  EXPECT_EQ(seen[0].children, 3u);
  EXPECT_FALSE(groupsLeft);
  expectRgb(15, 15, 255, 0, 0);
  expectRgb(45, 45, 0, 0, 255);  // the white mask shows the square
  expectRgb(75, 75, 0, 255, 0);
  expectRgb(92, 92, 0, 0, 0);
}

TEST_F(PdfGroupItemTest, AMaskStartingAGroupIsNotJoinedToTheMaskBeforeIt) {
  // Two 10-point image masks that stack without a gap share one item; when
  // the second is the first thing drawn in a half-opaque group it stays in
  // the group and is drawn at half.
  const std::string m =
      Stream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true /BitsPerComponent 1 "
             "/Decode [1 0] /Filter /ASCIIHexDecode",
             "FF>");
  const std::string form = Stream(
      "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >> "
      "/Resources << /XObject << /M 5 0 R >> >>",
      "q 10 0 0 10 10 10 cm /M Do Q 0 0 1 rg 60 60 10 10 re f");
  const std::string res = "<< /XObject << /M 5 0 R /F 6 0 R >> /ExtGState << /H << /ca 0.5 >> >> >>";
  render("q 10 0 0 10 10 20 cm /M Do Q q 10 0 0 10 10 10 cm /M Do Q", res, {m, form});
  EXPECT_EQ(kinds, std::vector<int32_t>({1}));
  render("q 10 0 0 10 10 20 cm /M Do Q /H gs /F Do", res, {m, form});
  ASSERT_EQ(kinds, std::vector<int32_t>({1, 4}));
  expectRgb(15, 25, 0, 0, 0);
  expectRgb(15, 15, 128, 128, 128);
}

TEST_F(PdfGroupItemTest, IsolatedGroupsKeepTheirBlendModesFromThePage) {
  // A cyan square multiplied in a group over a yellow page: an isolated
  // group multiplies with nothing (cyan); one that is not multiplies with
  // the page (green), also when the group is drawn at half opacity.
  struct Case {
    const char* group;
    const char* alpha;
    int32_t r, g, b;
  } cases[] = {{"/I true", "1", 0, 255, 255},
               {"", "1", 0, 255, 0},
               {"/I true", "0.5", 128, 255, 128},
               {"", "0.5", 128, 255, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " at " + c.alpha);
    render("1 1 0 rg 0 0 100 100 re f /A gs /X Do",
           std::string("<< /XObject << /X 5 0 R >> /ExtGState << /A << /ca ") + c.alpha + " >> >> >>",
           {Stream(std::string("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S "
                               "/Transparency ") + c.group + " >> /Resources << /ExtGState << /B << "
                               "/BM /Multiply >> >> >>",
                   "/B gs 0 1 1 rg 20 20 50 50 re f")});
    expectRgb(40, 40, c.r, c.g, c.b);
    expectRgb(90, 90, 255, 255, 0);
  }
}

}  // namespace

