// Pages through the Skia output device into bitmaps: small pages made here
// for fills, fill rules, clips and strokes, then every corpus file.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "PdfTestOpen.h"
#include "PdfTestPdf.h"
#include "common/context/KibTry.h"
#include "common/KrTestHeap.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/gfx/PdfGfxState.h"
#include "pdf/gfx/PdfPath.h"
#include "pdf/render/PdfRenderContext.h"
#include "pdf/render/PdfImageItem.h"
#include "pdf/render/PdfSkiaOutputDevice.h"
#include "skia/SkiaBitmap.h"

// clang-format off
#include <csetjmp>
#include <jpeglib.h>
// clang-format on

using namespace krskia;

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

class PdfSkiaDeviceTest : public KrTestHeap {
 protected:
  void TearDown() override {
    bm.reset();
    KrTestHeap::TearDown();
  }

  // Renders page `page` of the open document at `dpi` onto a white bitmap;
  // false when the page did not reach the device.
  bool render(PdfDocument* doc, int32_t page, float dpi, SkiaConfig config, int32_t zoomNum = 1,
              int32_t zoomDen = 1) {
    PdfSkiaOutputDevice dev;
    doc->displayPage(&dev, page, dpi, dpi, 0, false, true, false, false, false, false, nullptr,
                     nullptr, nullptr, nullptr);
    bm.reset();
    if (dev.pageWidth() <= 0 || dev.pageHeight() <= 0) return false;
    if (!bm.allocPixels(config, dev.pageWidth() * zoomNum / zoomDen,
                        dev.pageHeight() * zoomNum / zoomDen)) {
      return false;
    }
    bm.eraseColor(kWhite);
    SkiaCanvas canvas(&bm);
    PdfRenderContext ctx;
    ctx.canvas = &canvas;
    ctx.zoomNum = zoomNum, ctx.zoomDen = zoomDen;
    ctx.window = SkiaIRect::make(0, 0, bm.width(), bm.height());
    dev.drawItems(ctx);
    items = dev.itemCount();
    return true;
  }
  int64_t inked() const {
    int64_t n = 0;
    for (int32_t y = 0; y < bm.height(); ++y)
      for (int32_t x = 0; x < bm.width(); ++x) n += bm.getColor(x, y) != kWhite;
    return n;
  }
  // A one-page file of 100 x 100 points with `content`, opened from disk;
  // `resources` is the page's resource dictionary text, `objects` are
  // further objects numbered from 5.
  PdfDocument* page(const std::string& content, const std::string& resources = "",
                    const std::vector<std::string>& objects = {}) {
    PdfTestFile f;
    f.add("<< /Type /Catalog /Pages 2 0 R >>");
    f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R" +
          (resources.empty() ? std::string() : " /Resources " + resources) + " >>");
    f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
          "\nendstream");
    for (const std::string& o : objects) f.add(o);
    f.finish();
    // One file per test: ctest runs the tests of this binary side by side.
    std::string path = ::testing::TempDir() + "/skia-device-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf";
    std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
    int err = 0;
    PdfDocument* doc = PdfTestOpen(path, nullptr, nullptr, &err);
    if (doc != nullptr && (err != 0 || !doc->loadCatalog())) {
      delete doc;
      doc = nullptr;
    }
    return doc;
  }

  SkiaBitmap bm;
  int32_t items = 0;
};

TEST_F(PdfSkiaDeviceTest, SmallPagesDrawWhereTheyShould) {
  // Points are in device pixels at 72 dpi: user (x, y) is pixel (x, 100 - y).
  struct Probe {
    int32_t x, y;
    uint32_t color;
  };
  struct Case {
    const char* name;
    const char* content;
    std::vector<Probe> probes;
  } cases[] = {
      {"fill", "1 0 0 rg 10 10 30 20 re f", {{20, 80, kRed}, {60, 50, kWhite}, {20, 60, kWhite}}},
      {"winding", "0 0 1 rg 10 10 80 80 re 30 30 40 40 re f", {{50, 50, kBlue}, {15, 50, kBlue}}},
      {"even-odd",
       "0 0 1 rg 10 10 80 80 re 30 30 40 40 re f*",
       {{50, 50, kWhite}, {15, 50, kBlue}}},
      {"rect clip",
       "20 20 30 30 re W n 0 g 0 0 100 100 re f",
       {{10, 90, kWhite}, {35, 65, kBlack}, {60, 30, kWhite}}},
      {"path clip",
       "0 0 m 100 0 l 0 100 l h W n 0 g 0 0 100 100 re f",
       {{10, 90, kBlack}, {90, 10, kWhite}}},
      {"clip ends at Q", "q 0 0 10 10 re W n Q 0 g 50 50 10 10 re f", {{55, 45, kBlack}}},
      {"disjoint clips",
       "0 0 m 30 0 l 0 30 l h W n 60 60 m 100 60 l 60 100 l h W n 0 g 0 0 100 100 re f",
       {{5, 95, kWhite}, {65, 35, kWhite}}},
      {"stroke", "1 0 0 RG 4 w 10 50 m 90 50 l S", {{50, 50, kRed}, {50, 45, kWhite}}},
      // A rectangle clip under a 45-degree CTM is a diamond, not its bounds.
      {"rotated rect clip",
       "q 0.7071 0.7071 -0.7071 0.7071 50 20 cm 0 0 40 40 re W n 0 g -100 -100 300 300 re f Q",
       {{50, 52, kBlack}, {25, 75, kWhite}, {75, 25, kWhite}}},
      // A second turned clip whose box holds the first's still cuts it (a
      // turned form's box inside a turned clip): the first's right corner goes.
      {"turned clip inside a turned clip",
       "q 0.7071 0.7071 -0.7071 0.7071 50 20 cm 0 0 40 40 re W n -10 10 41 41 re W n "
       "0 g -100 -100 300 300 re f Q",
       {{45, 52, kBlack}, {72, 52, kWhite}, {25, 75, kWhite}}},
      {"no-op path paints nothing", "0 g 10 10 50 50 re n", {{30, 70, kWhite}}},
      // Fills sharing one clip path draw through it; the fill after Q does not.
      {"fills sharing a path clip",
       "q 0 0 m 100 0 l 0 100 l h W n 1 0 0 rg 0 0 50 100 re f 0 0 1 rg 50 0 50 100 re f Q "
       "0 g 80 80 10 10 re f",
       {{10, 90, kRed}, {60, 95, kBlue}, {30, 10, kWhite}, {95, 50, kWhite}, {85, 15, kBlack}}},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = page(c.content);
    ASSERT_NE(doc, nullptr) << c.name;
    for (SkiaConfig config : {SkiaConfig::rgb565, SkiaConfig::argb8888}) {
      ASSERT_TRUE(render(doc, 1, 72, config)) << c.name;
      EXPECT_EQ(bm.width(), 100);
      for (const Probe& p : c.probes) {
        EXPECT_EQ(bm.getColor(p.x, p.y), p.color) << c.name << " at " << p.x << "," << p.y;
      }
    }
    bm.reset();
    delete doc;
  }
}

// The display list keeps every fill of the page until the page goes, so a
// page of many small pieces (the pieces of a patch shading, the outlines of
// a map) must keep little of the heap for each: once the heap ran low the
// interpreter kept no more paths, the clips after that point were lost and
// the shadings under them covered the page (an Illustrator page drew as one
// flat shading over everything, then as nothing at all).
TEST_F(PdfSkiaDeviceTest, AClipPlaceholderFillsTheClipRegionGrey) {
  const float box[4] = {0, 0, 100, 100};
  auto path = [](std::initializer_list<std::pair<float, float>> points) {
    PdfPath* p = new PdfPath();
    bool first = true;
    for (const auto& pt : points) {
      if (first) p->moveTo(pt.first, pt.second);
      else p->lineTo(pt.first, pt.second);
      first = false;
    }
    p->close();
    return p;
  };
  {
    PdfGfxState s(72, 72, box, 0, true, nullptr);
    PdfSkiaOutputDevice dev;
    dev.startPage(1, &s);
    // The left half, then a triangle below the diagonal (device y down).
    s.setPath(path({{0, 0}, {50, 0}, {50, 100}, {0, 100}}));
    dev.clip(&s);
    s.setPath(path({{0, 0}, {100, 0}, {0, 100}}));
    dev.clip(&s);
    s.clearPath();
    dev.fillClipPlaceholder(&s);
    ASSERT_EQ(dev.itemCount(), 1);
    ASSERT_TRUE(bm.allocPixels(SkiaConfig::argb8888, 100, 100));
    bm.eraseColor(kWhite);
    SkiaCanvas canvas(&bm);
    PdfRenderContext ctx;
    ctx.canvas = &canvas;
    ctx.window = SkiaIRect::make(0, 0, 100, 100);
    dev.drawItems(ctx);
    EXPECT_EQ(bm.getColor(10, 80), 0xFF7D7D7Du);  // inside both clips
    EXPECT_EQ(bm.getColor(40, 10), kWhite);       // above the diagonal
    EXPECT_EQ(bm.getColor(80, 90), kWhite);       // right of the half
  }
  {
    // Clips that do not meet leave nothing to fill.
    PdfGfxState s(72, 72, box, 0, true, nullptr);
    PdfSkiaOutputDevice dev;
    dev.startPage(1, &s);
    s.setPath(path({{0, 0}, {40, 0}, {40, 100}, {0, 100}}));
    dev.clip(&s);
    s.setPath(path({{60, 0}, {100, 0}, {100, 100}, {60, 100}}));
    dev.clip(&s);
    dev.fillClipPlaceholder(&s);
    EXPECT_EQ(dev.itemCount(), 0);
  }
}

// Items recorded in the annotation mode go to the annotation list only;
// the page list keeps the content, and a new page starts with the mode off
// and no annotation items.
TEST_F(PdfSkiaDeviceTest, AnnotationModeRecordsIntoItsOwnList) {
  const float box[4] = {0, 0, 100, 100};
  PdfGfxState s(72, 72, box, 0, true, nullptr);
  PdfSkiaOutputDevice dev;
  dev.startPage(1, &s);
  auto fillSquare = [&](float x) {
    PdfPath* p = new PdfPath();
    p->moveTo(x, 10);
    p->lineTo(x + 20, 10);
    p->lineTo(x + 20, 30);
    p->lineTo(x, 30);
    p->close();
    s.setPath(p);
    dev.fill(&s, 0, 1);
    s.clearPath();
  };
  fillSquare(0);
  dev.setAnnotMode(true);
  fillSquare(40);
  fillSquare(60);
  dev.setAnnotMode(false);
  fillSquare(80);
  EXPECT_EQ(dev.itemCount(), 2);
  ASSERT_EQ(dev.annotItemCount(), 2);
  ASSERT_NE(dev.annotItem(0), nullptr);
  EXPECT_EQ(dev.annotItem(0)->bounds[0], 40);
  EXPECT_EQ(dev.annotItem(1)->bounds[0], 60);
  EXPECT_EQ(dev.annotItem(2), nullptr);
  dev.setAnnotMode(true);
  dev.startPage(2, &s);
  EXPECT_FALSE(dev.annotMode());
  EXPECT_EQ(dev.annotItemCount(), 0);
  EXPECT_EQ(dev.itemCount(), 0);
}

// A page started for the screen clips to the page; one started off screen
// to a hundredth of it, with the lists emptied alike.
TEST_F(PdfSkiaDeviceTest, AnOffscreenStartClipsToAHundredthOfThePage) {
  const float box[4] = {0, 0, 720, 360};
  PdfGfxState s(72, 72, box, 0, true, nullptr);
  PdfSkiaOutputDevice dev;
  dev.startPage(1, &s);
  ASSERT_NE(dev.state(), nullptr);
  EXPECT_EQ(dev.state()->clipRect[2], 720);
  EXPECT_EQ(dev.state()->clipRect[3], 360);
  dev.setAnnotMode(true);
  dev.startOffscreen(&s);
  ASSERT_NE(dev.state(), nullptr);
  EXPECT_EQ(dev.state()->clipRect[0], 0);
  EXPECT_EQ(dev.state()->clipRect[1], 0);
  EXPECT_EQ(dev.state()->clipRect[2], 7);
  EXPECT_EQ(dev.state()->clipRect[3], 3);
  EXPECT_FALSE(dev.annotMode());
  EXPECT_EQ(dev.itemCount(), 0);
}

TEST_F(PdfSkiaDeviceTest, ManySmallFillsLeaveRoomForTheClipsAfterThem) {
  constexpr int kPieces = 8000;
  std::string content = "0 0 1 rg\n";
  for (int i = 0; i < kPieces; ++i) {
    const std::string x = std::to_string(i % 100), y = std::to_string((i / 100) % 60);
    const std::string x1 = std::to_string(i % 100 + 1), y1 = std::to_string((i / 100) % 60 + 1);
    content += x + " " + y + " m " + x1 + " " + y + " l " + x1 + " " + y1 + " l " + x + " " + y1 +
               " l h f\n";
  }
  content += "q 40 70 m 60 70 l 50 90 l h W n 1 0 0 rg 0 0 100 100 re f Q";
  PdfDocument* doc = page(content);
  ASSERT_NE(doc, nullptr);
  bool drawn = false;
  const int32_t unwound = KrWithRecoveryPoint([&] { drawn = render(doc, 1, 72, SkiaConfig::argb8888); });
  EXPECT_EQ(unwound, 0) << "the page ran out of heap";
  ASSERT_TRUE(drawn);
  EXPECT_GT(items, kPieces);
  EXPECT_EQ(bm.getColor(50, 100 - 75), kRed) << "inside the clip";
  EXPECT_EQ(bm.getColor(10, 100 - 95), kWhite) << "outside the clip";
  EXPECT_EQ(bm.getColor(90, 100 - 80), kWhite) << "outside the clip";
  EXPECT_EQ(bm.getColor(5, 100 - 1), kBlue) << "a piece";
  bm.reset();
  delete doc;
}

TEST_F(PdfSkiaDeviceTest, ImagesDrawTheirPixelsWhereTheCtmPutsThem) {
  constexpr uint32_t kGreen = 0xFF00FF00u;
  // A 2 x 2 RGB image: red, green on the top row; blue, white below.
  const std::string rgb("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
  const std::string image = "BI /W 2 /H 2 /BPC 8 /CS /RGB ID " + rgb + " EI";
  struct Probe {
    int32_t x, y;
    uint32_t color;
  };
  struct Case {
    const char* name;
    std::string content;
    std::vector<Probe> probes;
  } cases[] = {
      {"upright",
       "q 50 0 0 50 0 0 cm " + image + " Q",
       {{12, 62, kRed}, {37, 62, kGreen}, {12, 87, kBlue}, {37, 87, kWhite}, {75, 25, kWhite}}},
      {"flipped by the matrix",
       "q 50 0 0 -50 0 100 cm " + image + " Q",
       {{12, 12, kBlue}, {37, 37, kGreen}}},
      {"rotated a quarter turn",
       "q 0 50 -50 0 50 0 cm " + image + " Q",
       {{12, 87, kRed}, {12, 62, kGreen}, {37, 87, kBlue}, {37, 62, kWhite}}},
      {"clipped",
       "q 0 0 25 100 re W n 50 0 0 50 0 0 cm " + image + " Q",
       {{12, 62, kRed}, {37, 62, kWhite}}},
      {"stencil in the fill colour",
       "q 1 0 0 rg 80 0 0 10 0 0 cm BI /W 8 /H 1 /IM true ID \x0F EI Q",
       {{5, 95, kRed}, {35, 95, kRed}, {45, 95, kWhite}, {75, 95, kWhite}}},
      {"inverted stencil",
       "q 80 0 0 10 0 0 cm BI /W 8 /H 1 /IM true /D [1 0] ID \x0F EI Q",
       {{5, 95, kWhite}, {45, 95, kBlack}}},
      {"grey with a colour key",
       "q 1 0 0 rg 0 0 100 100 re f 40 0 0 40 0 0 cm BI /W 2 /H 1 /BPC 8 /CS /G /Mask [0 10] ID "
       "\x05\x80 EI Q",
       {{10, 80, kRed}, {30, 80, 0xFF808080u}}},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = page(c.content);
    ASSERT_NE(doc, nullptr) << c.name;
    ASSERT_TRUE(render(doc, 1, 72, SkiaConfig::argb8888)) << c.name;
    for (const Probe& p : c.probes) {
      EXPECT_EQ(bm.getColor(p.x, p.y), p.color) << c.name << " at " << p.x << "," << p.y;
    }
    // The image ran through to EI: content after it still draws.
    delete doc;
  }
}

// Pixels within `tol` of an expected colour in each channel.
::testing::AssertionResult ColorNear(uint32_t got, uint32_t want, int tol) {
  for (int shift : {16, 8, 0}) {
    int a = int((got >> shift) & 0xFF), b = int((want >> shift) & 0xFF);
    if (std::abs(a - b) > tol) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%08X vs %08X", got, want);
      return ::testing::AssertionFailure() << buf;
    }
  }
  return ::testing::AssertionSuccess();
}

std::string StreamObj(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

TEST_F(PdfSkiaDeviceTest, ShadingsPaintTheirColours) {
  const std::string redToBlue =
      "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";
  const std::string whiteToBlack = "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0 0] /N 1 >>";
  struct Probe {
    int32_t x, y;
    uint32_t color;
  };
  struct Case {
    const char* name;
    std::string content, resources;
    std::vector<std::string> objects;
    std::vector<Probe> probes;
  } cases[] = {
      {"axial across the page",
       "/S1 sh",
       "<< /Shading << /S1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function " +
           redToBlue + " >> >> >>",
       {},
       {{1, 50, kRed}, {98, 50, kBlue}, {50, 50, 0xFF800080u}}},
      {"axial without extend leaves the ends",
       "/S1 sh",
       "<< /Shading << /S1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [25 0 75 0] /Function " +
           redToBlue + " >> >> >>",
       {},
       {{10, 50, kWhite}, {90, 50, kWhite}, {27, 50, 0xFFF1000Eu}}},
      {"axial with extend fills the ends",
       "/S1 sh",
       "<< /Shading << /S1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [25 0 75 0] /Extend "
       "[true true] /Function " +
           redToBlue + " >> >> >>",
       {},
       {{10, 50, kRed}, {90, 50, kBlue}}},
      {"vertical axial with a shading box",
       "/S1 sh",
       "<< /Shading << /S1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 0 100] /BBox [0 0 "
       "50 100] /Function " +
           redToBlue + " >> >> >>",
       {},
       {{25, 98, kRed}, {25, 1, kBlue}, {75, 50, kWhite}}},
      {"concentric radial",
       "/S1 sh",
       "<< /Shading << /S1 << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [50 50 0 50 50 40] "
       "/Function " +
           whiteToBlack + " >> >> >>",
       {},
       {{50, 50, kWhite}, {50, 88, 0xFF0D0D0Du}, {2, 2, kWhite}}},
      {"concentric radial extended outwards",
       "/S1 sh",
       "<< /Shading << /S1 << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [50 50 0 50 50 40] "
       "/Extend [false true] /Function " +
           whiteToBlack + " >> >> >>",
       {},
       {{2, 2, kBlack}, {50, 50, kWhite}}},
      {"radial cone of two side-by-side circles",
       "/S1 sh",
       "<< /Shading << /S1 << /ShadingType 3 /ColorSpace /DeviceRGB /Coords [25 50 10 75 50 10] "
       "/Function " +
           redToBlue + " >> >> >>",
       {},
       // The later circle wins where two pass: (17, 50) lies on the circle of t = 0.05.
       {{17, 50, 0xFFF2000Du}, {83, 50, kBlue}, {50, 5, kWhite}}},
      {"grey axial keeps its greys",
       "/S1 sh",
       "<< /Shading << /S1 << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0] /Function "
       "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >> >> >>",
       {},
       {{1, 50, kBlack}, {50, 50, 0xFF808080u}, {98, 50, kWhite}}},
      {"axial with one end extended keeps the other end bare",
       "/S1 sh",
       "<< /Shading << /S1 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [25 0 75 0] /Extend "
       "[true false] /Function " +
           redToBlue + " >> >> >>",
       {},
       {{10, 50, kRed}, {90, 50, kWhite}, {50, 50, 0xFF800080u}}},
      {"radial drawn at half opacity",
       "/GS1 gs /S1 sh",
       "<< /ExtGState << /GS1 << /ca 0.5 >> >> /Shading << /S1 << /ShadingType 3 /ColorSpace "
       "/DeviceRGB /Coords [50 50 0 50 50 40] /Extend [true true] /Function " +
           redToBlue + " >> >> >>",
       {},
       {{50, 50, 0xFFFF7F7Fu}, {2, 2, 0xFF7F7FFFu}}},
      {"function-based through the identity",
       "/S1 sh",
       "<< /Shading << /S1 << /ShadingType 1 /ColorSpace /DeviceRGB /Matrix [100 0 0 100 0 0] "
       "/Function /Identity >> >> >>",
       {},
       {{95, 95, 0xFFF20000u}, {5, 5, 0xFF0CF200u}}},
      {"shading pattern as a fill colour",
       "/Pattern cs /P1 scn 0 0 50 100 re f",
       "<< /Pattern << /P1 << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
       "/Coords [0 0 100 0] /Function " +
           redToBlue + " >> >> >> >>",
       {},
       {{1, 50, kRed}, {75, 50, kWhite}}},
      {"coloured tiling pattern",
       "/Pattern cs /P1 scn 0 0 100 100 re f",
       "<< /Pattern << /P1 5 0 R >> >>",
       {"<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 "
        "/Length 25 >>\nstream\n1 0 0 rg 0 0 10 10 re f\nendstream"},
       {{5, 95, kRed}, {15, 95, kWhite}, {45, 75, kRed}, {45, 65, kWhite}}},
      {"uncoloured tiling pattern in blue",
       "/P cs 0 0 1 /P1 scn 0 0 100 100 re f",
       "<< /ColorSpace << /P [/Pattern /DeviceRGB] >> /Pattern << /P1 5 0 R >> >>",
       {"<< /PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 20 20] /XStep 20 /YStep 20 "
        "/Length 14 >>\nstream\n0 0 10 10 re f\nendstream"},
       {{5, 95, kBlue}, {15, 95, kWhite}}},
      {"half opacity from the graphics state",
       "/GS1 gs 0 0 1 rg 0 0 100 100 re f",
       "<< /ExtGState << /GS1 << /ca 0.5 >> >> >>",
       {},
       {{50, 50, 0xFF7F7FFFu}}},
      {"luminosity soft mask: white shows, black and nothing hide",
       "/GS1 gs 0 0 1 rg 0 0 100 100 re f",
       "<< /ExtGState << /GS1 << /SMask << /S /Luminosity /G 5 0 R >> >> >> >>",
       {StreamObj("/Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /CS /DeviceGray >>",
                  "1 g 0 0 50 100 re f 0.5 g 50 0 50 50 re f")},
       {{25, 50, kBlue}, {75, 25, kWhite}, {75, 75, 0xFF8080FFu}}},
      {"alpha soft mask, cleared again by /None",
       "q /GS1 gs 0 0 1 rg 0 0 100 50 re f Q /GS2 gs 1 0 0 rg 0 50 100 50 re f",
       "<< /ExtGState << /GS1 << /SMask << /S /Alpha /G 5 0 R >> >> /GS2 << /SMask /None >> >> >>",
       {StreamObj("/Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >>",
                  "0 0 50 100 re f")},
       {{25, 75, kBlue}, {75, 75, kWhite}, {75, 25, kRed}}},
      {"a transparency group painted at half opacity",
       "/GS1 gs /X1 Do",
       "<< /ExtGState << /GS1 << /ca 0.5 >> >> /XObject << /X1 5 0 R >> >>",
       {StreamObj("/Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >>",
                  "0 0 1 rg 0 0 100 50 re f")},
       {{50, 75, 0xFF7F7FFFu}, {50, 25, kWhite}}},
      {"a transparency group form draws its content",
       "/X1 Do",
       "<< /XObject << /X1 5 0 R >> >>",
       {StreamObj("/Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >>",
                  "1 0 0 rg 0 0 100 50 re f")},
       {{50, 75, kRed}, {50, 25, kWhite}}},
      {"an image at half opacity",
       "/GS1 gs 50 0 0 50 0 0 cm BI /W 1 /H 1 /BPC 8 /CS /G ID \x00 EI",
       "<< /ExtGState << /GS1 << /ca 0.5 >> >> >>",
       {},
       {{25, 75, 0xFF808080u}, {75, 25, kWhite}}},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = page(c.content, c.resources, c.objects);
    ASSERT_NE(doc, nullptr) << c.name;
    ASSERT_TRUE(render(doc, 1, 72, SkiaConfig::argb8888)) << c.name;
    for (const Probe& p : c.probes) {
      EXPECT_TRUE(ColorNear(bm.getColor(p.x, p.y), p.color, 12))
          << c.name << " at " << p.x << "," << p.y;
    }
    delete doc;
  }
}

TEST_F(PdfSkiaDeviceTest, AxialAndRadialShadingsFillThroughOneSmoothGradient) {
  const std::string fn = "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";
  struct Case {
    const char* name;
    std::string shading;
    int32_t row;  // pixel row at 300 dpi walked across the page
  } cases[] = {
      {"axial", "/ShadingType 2 /Coords [0 0 100 0] /Extend [true true]", 200},
      {"radial", "/ShadingType 3 /Coords [50 50 0 50 50 60]", 208},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfDocument* doc = page("/S1 sh", "<< /Shading << /S1 << " + c.shading +
                                          " /ColorSpace /DeviceRGB /Function " + fn + " >> >> >>");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(render(doc, 1, 300, SkiaConfig::argb8888));
    // One fill item, not a stack of bands.
    EXPECT_EQ(items, 1);
    // Neighbouring pixels step by less than a band would.
    int32_t worst = 0;
    for (int32_t x = 1; x < bm.width(); ++x) {
      uint32_t a = bm.getColor(x - 1, c.row), b = bm.getColor(x, c.row);
      for (int32_t s = 0; s < 24; s += 8) {
        worst = std::max(worst, std::abs(int32_t((a >> s) & 0xFF) - int32_t((b >> s) & 0xFF)));
      }
    }
    EXPECT_LE(worst, 3);
    delete doc;
  }
}

TEST_F(PdfSkiaDeviceTest, SmallMasksThatStackShareOneItem) {
  // An 8 x 8 mask that paints everywhere, placed by `cm`.
  auto mask = [](const std::string& cm) {
    return "q " + cm + " cm BI /W 8 /H 8 /IM true ID " + std::string(8, '\0') + " EI Q ";
  };
  struct Case {
    const char* name;
    std::string content;
    int32_t items;
    std::vector<std::pair<int32_t, int32_t>> inked;  // pixels painted black
  } cases[] = {
      {"the second right below the first", "0 g " + mask("10 0 0 10 20 30") + mask("10 0 0 10 20 20"),
       1, {{25, 65}, {25, 75}}},
      {"the second shifted along the row", "0 g " + mask("10 0 0 10 20 30") + mask("10 0 0 10 40 20"),
       1, {{25, 65}, {45, 75}}},
      {"a gap between them", "0 g " + mask("10 0 0 10 20 30") + mask("10 0 0 10 20 0"), 2,
       {{25, 65}, {25, 95}}},
      {"another colour", "0 g " + mask("10 0 0 10 20 30") + "1 0 0 rg " + mask("10 0 0 10 20 20"), 2,
       {{25, 65}}},
      {"large both ways", "0 g " + mask("30 0 0 30 10 50") + mask("30 0 0 30 10 20"), 2,
       {{25, 35}, {25, 65}}},
      {"turned", "0 g " + mask("0 10 -10 0 30 30") + mask("0 10 -10 0 30 20"), 2, {{25, 65}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfDocument* doc = page(c.content);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(render(doc, 1, 72, SkiaConfig::argb8888));
    EXPECT_EQ(items, c.items);
    for (const auto& p : c.inked) {
      EXPECT_TRUE(ColorNear(bm.getColor(p.first, p.second), kBlack, 12)) << p.first << "," << p.second;
    }
    EXPECT_TRUE(ColorNear(bm.getColor(5, 5), kWhite, 0));
    delete doc;
  }
}

// An image mask filled with a pattern shows the pattern through its marks:
// an axial red-to-blue shading, or a tiling pattern of green; it was filled
// black. The unmarked half stays white.
TEST_F(PdfSkiaDeviceTest, ImageMasksFilledWithAPatternShowThePattern) {
  // 8 x 8 samples: the left half marks (0 paints), the right half does not.
  std::string bits;
  for (int row = 0; row < 8; ++row) bits += '\x0F';
  const std::string mask = "q 80 0 0 80 10 10 cm BI /W 8 /H 8 /IM true ID " + bits + " EI Q";
  struct Case {
    const char* name;
    std::string pattern;
    uint32_t left, middle;  // colours at x 15 and x 45, y 50
  } cases[] = {
      {"shading",
       "<< /Type /Pattern /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB "
       "/Coords [10 0 50 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> "
       "/Extend [true true] >> >>",
       0xFFF01010u, 0xFF1010F0u},
      {"tiling",
       "<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
       "/YStep 10 /Resources << >> /Length 25 >>\nstream\n0 1 0 rg 0 0 10 10 re f\nendstream",
       0xFF00FF00u, 0xFF00FF00u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfDocument* doc = page("/Pattern cs /P0 scn " + mask, "<< /Pattern << /P0 5 0 R >> >>", {c.pattern});
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(render(doc, 1, 72, SkiaConfig::argb8888));
    EXPECT_TRUE(ColorNear(bm.getColor(15, 50), c.left, 40)) << std::hex << bm.getColor(15, 50);
    EXPECT_TRUE(ColorNear(bm.getColor(45, 50), c.middle, 40)) << std::hex << bm.getColor(45, 50);
    EXPECT_TRUE(ColorNear(bm.getColor(70, 50), kWhite, 0)) << std::hex << bm.getColor(70, 50);
    EXPECT_TRUE(ColorNear(bm.getColor(5, 5), kWhite, 0));
    delete doc;
  }
}

// One named tiling pattern filling several image masks: every mask shows
// the pattern's own colours where it marks, the masks away from the first
// one too (tiles recorded for the first mask's box and used again would
// leave the others empty), and a coloured pattern keeps its colours.
TEST_F(PdfSkiaDeviceTest, OnePatternFillingSeveralImageMasksShowsInEach) {
  const std::string bits(8, '\x00');  // every sample marks
  auto mask = [&](int x, int y) {
    return "q 30 0 0 30 " + std::to_string(x) + " " + std::to_string(y) + " cm BI /W 8 /H 8 /IM true ID " +
           bits + " EI Q ";
  };
  const std::string pattern =
      "<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
      "/YStep 10 /Resources << >> /Length 45 >>\nstream\n0 1 0 rg 0 0 5 10 re f 0 0 1 rg 5 0 5 10 re f\nendstream";
  PdfDocument* doc = page("/Pattern cs /P0 scn " + mask(0, 0) + mask(60, 60) + mask(0, 60),
                          "<< /Pattern << /P0 5 0 R >> >>", {pattern});
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(render(doc, 1, 72, SkiaConfig::argb8888));
  // Device y runs down: a mask at user y 60..90 covers rows 10..40.
  struct Spot {
    int x, y;
    uint32_t colour;
  } spots[] = {{2, 80, 0xFF00FF00u},  {7, 80, 0xFF0000FFu},  {62, 20, 0xFF00FF00u},
               {67, 20, 0xFF0000FFu}, {2, 20, 0xFF00FF00u},  {27, 20, 0xFF0000FFu},
               {45, 50, kWhite},      {75, 80, kWhite}};
  for (const Spot& s : spots) {
    EXPECT_TRUE(ColorNear(bm.getColor(s.x, s.y), s.colour, 40))
        << s.x << "," << s.y << " " << std::hex << bm.getColor(s.x, s.y);
  }
  delete doc;
}

TEST_F(PdfSkiaDeviceTest, PicturesDrawnSmallShowTheMeanOfTheirPixels) {
  // 400 x 400 samples of one-pixel columns, black and white (grey) or red
  // and blue (colour), placed 80 points wide on a page recorded at 300 dpi
  // and viewed at a quarter: about five columns to each view pixel.
  struct Case {
    const char* name;
    const char* space;
    std::string pair;  // the samples of an even and an odd column
    uint32_t mean;
  } cases[] = {
      {"grey", "/G", std::string("\x00\xFF", 2), 0xFF808080u},
      {"colour", "/RGB", std::string("\xFF\x00\x00\x00\x00\xFF", 6), 0xFF800080u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string row;
    for (int x = 0; x < 200; ++x) row += c.pair;
    std::string data;
    for (int y = 0; y < 400; ++y) data += row;
    const std::string content = std::string("q 80 0 0 80 10 10 cm BI /W 400 /H 400 /CS ") +
                                c.space + " /BPC 8 ID " + data + " EI Q";
    PdfDocument* doc = page(content);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(render(doc, 1, 300, SkiaConfig::argb8888, 1, 4));
    for (int x = 40; x < 60; ++x) {
      EXPECT_TRUE(ColorNear(bm.getColor(x, 50), c.mean, 30)) << x << " " << std::hex << bm.getColor(x, 50);
    }
    delete doc;
  }
}

TEST_F(PdfSkiaDeviceTest, HostileShadingsEndWithinBounds) {
  // A tiling pattern of a tiny step over the page is not drawn tile by
  // tile; a pattern drawing itself stops at the form depth.
  PdfDocument* doc = page("/Pattern cs /P1 scn 0 0 100 100 re f", "<< /Pattern << /P1 5 0 R >> >>",
                          {"<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 0.01 0.01] "
                           "/XStep 0.01 /YStep 0.01 /Length 14 >>\nstream\n0 0 1 1 re f\nendstream"});
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(render(doc, 1, 72, SkiaConfig::argb8888));
  EXPECT_EQ(items, 0);
  delete doc;
  doc = page("/Pattern cs /P1 scn 0 0 100 100 re f", "<< /Pattern << /P1 5 0 R >> >>",
             {"<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 100 100] /XStep 100 "
              "/YStep 100 /Resources << /Pattern << /P1 5 0 R >> >> /Length 35 >>\nstream\n"
              "/Pattern cs /P1 scn 0 0 100 100 re f\nendstream"});
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(render(doc, 1, 72, SkiaConfig::argb8888));
  delete doc;
}

// An 8 x 8 grey JPEG of one value.
std::string GreyJpeg(int value) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = c.image_height = 8;
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(8, JSAMPLE(value));
  for (int y = 0; y < 8; ++y) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  std::string out(reinterpret_cast<char*>(mem), size);
  jpeg_destroy_compress(&c);
  free(mem);
  return out;
}

TEST_F(PdfSkiaDeviceTest, InlineJpegLeavesTheContentAfterIt) {
  // The decoder reads an inline image's data byte by byte: the fill after
  // EI still runs.
  PdfDocument* doc = page("q 50 0 0 50 50 50 cm BI /W 8 /H 8 /BPC 8 /CS /G /F /DCT ID " +
                          GreyJpeg(0x40) + " EI Q 1 0 0 rg 0 0 10 10 re f");
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(render(doc, 1, 72, SkiaConfig::argb8888));
  EXPECT_EQ(bm.getColor(5, 95), kRed);
  uint32_t grey = bm.getColor(75, 25);
  EXPECT_NEAR(int(grey & 0xFF), 0x40, 4);
  delete doc;
}

TEST_F(PdfSkiaDeviceTest, OversizedImagesAreRefusedOrSampledDown) {
  // 100,000 x 100,000 RGB samples (30 GB) in a tiny stream: sampled down to
  // fit the bitmap cap, nothing allocated from the claimed size, and the
  // rows the data lacks read as zero (black).
  PdfDocument* doc = page("q 100 0 0 100 0 0 cm BI /W 100000 /H 100000 /BPC 8 /CS /RGB ID abc EI Q");
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(render(doc, 1, 72, SkiaConfig::argb8888));
  EXPECT_EQ(items, 1);
  EXPECT_EQ(bm.getColor(50, 50), kBlack);
  delete doc;
}

TEST_F(PdfSkiaDeviceTest, PicturesKnowHowTheyLieAndThePageCountsThem) {
  // Device matrices (y down) of a picture's unit square.
  struct Case {
    const char* name;
    float ctm[6];
    int32_t orientation;
  } const cases[] = {
      {"upright", {50, 0, 0, -50, 0, 100}, kPdfImageUpright},
      {"mirrored top to bottom", {50, 0, 0, 50, 0, 0}, kPdfImageFlippedVertically},
      {"mirrored left to right", {-50, 0, 0, -50, 50, 100}, kPdfImageFlippedHorizontally},
      {"turned left", {0, -50, -50, 0, 50, 100}, kPdfImageTurnedLeft},
      {"turned right", {0, 50, 50, 0, 0, 0}, kPdfImageTurnedRight},
      {"half a turn counts as upright", {-50, 0, 0, 50, 50, 0}, kPdfImageUpright},
      {"slightly skewed stays upright", {50, 2, 3, -50, 0, 100}, kPdfImageUpright},
  };
  for (const Case& c : cases) EXPECT_EQ(PdfImageOrientationOf(c.ctm), c.orientation) << c.name;

  const std::string rgb("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
  const std::string image = "BI /W 2 /H 2 /BPC 8 /CS /RGB ID " + rgb + " EI";
  PdfDocument* doc = page("q 50 0 0 50 0 0 cm " + image + " Q q 0 50 -50 0 100 50 cm " + image +
                          " Q 1 0 0 rg 10 10 30 20 re f");
  ASSERT_NE(doc, nullptr);
  PdfSkiaOutputDevice dev;
  doc->displayPage(&dev, 1, 72, 72, 0, false, true, false, false, false, false, nullptr, nullptr,
                   nullptr, nullptr);
  EXPECT_EQ(dev.itemCount(), 3);
  EXPECT_EQ(dev.imageItemCount(), 2);
  EXPECT_GT(dev.imageItemBytes(), 0);
  EXPECT_LE(dev.imageItemBytes(), dev.pageItemBytes());
  // The next page starts a register of its own.
  PdfDocument* plain = page("1 0 0 rg 10 10 30 20 re f");
  ASSERT_NE(plain, nullptr);
  plain->displayPage(&dev, 1, 72, 72, 0, false, true, false, false, false, false, nullptr, nullptr,
                     nullptr, nullptr);
  EXPECT_EQ(dev.imageItemCount(), 0);
  EXPECT_EQ(dev.imageItemBytes(), 0);
  delete plain;
  delete doc;
}

// A stroke thinner than a pixel is drawn one pixel wide and kept inside its
// clip, the item's bounds padded by its width: a line across a pixel row
// stays on that row. With the clip left out the one-pixel line spread over
// two rows, and the thin frames and CAD lines of whole pages drew heavier.
TEST_F(PdfSkiaDeviceTest, HairlinesStayOnTheirPixelRow) {
  // At 72 dpi user y 50.3 is device row 49.7: the line's pixel is row 49
  // (or column 49 for the upright ones at user x 49.7).
  struct Case {
    const char* name;
    const char* content;
    bool upright;
  } cases[] = {
      {"0.1 pt", "0 G 0.1 w 10 50.3 m 90 50.3 l S", false},
      {"width 0", "0 G 0 w 10 50.3 m 90 50.3 l S", false},
      {"0.1 pt upright", "0 G 0.1 w 49.7 10 m 49.7 90 l S", true},
      // Items that share a clip path draw through it in one run; their own
      // clip rectangles still hold them.
      {"under a shared clip path",
       "q 0 0 m 100 0 l 100 100 l 0 100 l 2 50 l h W n 0 G 0 w 10 50.3 m 90 50.3 l S "
       "0.1 w 10 50.3 m 90 50.3 l S Q",
       false},
  };
  for (const Case& c : cases) {
    PdfDocument* doc = page(c.content);
    ASSERT_NE(doc, nullptr) << c.name;
    for (SkiaConfig config : {SkiaConfig::rgb565, SkiaConfig::argb8888}) {
      ASSERT_TRUE(render(doc, 1, 72, config)) << c.name;
      for (int32_t along : {20, 50, 80}) {
        auto at = [&](int32_t across) {
          return c.upright ? bm.getColor(across, along) : bm.getColor(along, across);
        };
        EXPECT_NE(at(49), kWhite) << c.name << " at " << along << ": the line is drawn";
        EXPECT_LT(at(49) & 0xFF, 0x80u) << c.name << " at " << along << ": most of a pixel";
        EXPECT_EQ(at(50), kWhite) << c.name << " at " << along << ": the next row is left";
        EXPECT_EQ(at(48), kWhite) << c.name << " at " << along;
      }
    }
    bm.reset();
    delete doc;
  }
}

TEST_F(PdfSkiaDeviceTest, ItemsScaleWithTheZoom) {
  PdfDocument* doc = page("1 0 0 rg 10 10 30 20 re f");
  ASSERT_NE(doc, nullptr);
  PdfSkiaOutputDevice dev;
  doc->displayPage(&dev, 1, 72, 72, 0, false, true, false, false, false, false, nullptr, nullptr,
                   nullptr, nullptr);
  ASSERT_EQ(dev.itemCount(), 1);
  EXPECT_GT(dev.pageItemBytes(), 0);
  ASSERT_TRUE(bm.allocPixels(SkiaConfig::rgb565, 200, 200));
  bm.eraseColor(kWhite);
  SkiaCanvas canvas(&bm);
  PdfRenderContext ctx;
  ctx.canvas = &canvas;
  ctx.zoomNum = 2;
  ctx.originX = 10;  // view scrolled 10 zoomed pixels right
  ctx.window = SkiaIRect::make(0, 0, 200, 200);
  dev.drawItems(ctx);
  // Rect x 10..40, rows 70..90 at 72 dpi: x 10..70, rows 140..180 in the view.
  EXPECT_EQ(bm.getColor(12, 150), kRed);
  EXPECT_EQ(bm.getColor(68, 178), kRed);
  EXPECT_EQ(bm.getColor(75, 150), kWhite);
  delete doc;
}

struct CorpusEntry {
  std::string file;
  bool hostile;
};

std::vector<CorpusEntry> Entries() {
  std::vector<CorpusEntry> out;
  std::ifstream in(KrCorpusDir() + "/pdf/MANIFEST.tsv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::string file = line.substr(0, line.find('\t'));
    // Encrypted files need their passwords; the interpreter tests run them.
    if (file.empty() || line.find("password") != std::string::npos) continue;
    out.push_back({file, file.rfind("hostile/", 0) == 0});
  }
  return out;
}

TEST_F(PdfSkiaDeviceTest, VectorCorpusPagesAreNotBlank) {
  const char* files[] = {"pdfium-rectangles.pdf", "pdfium-many_rectangles.pdf",
                         "pdfium-dashed_lines.pdf", "pdfium-clip_path.pdf"};
  for (const char* name : files) {
    std::string path = KrCorpusDir() + "/pdf/" + name;
    if (KrReadFile(path).empty()) GTEST_SKIP() << "no corpus";
    int err = 0;
    PdfDocument* doc = PdfTestOpen(path, nullptr, nullptr, &err);
    ASSERT_TRUE(doc != nullptr && err == 0 && doc->loadCatalog()) << name;
    ASSERT_TRUE(render(doc, 1, 36, SkiaConfig::rgb565)) << name;
    EXPECT_GT(items, 0) << name;
    EXPECT_GT(inked() * 200, int64_t(bm.width()) * bm.height()) << name << ": under 0.5 % inked";
    bm.reset();
    delete doc;
  }
}

// Illustrator artwork: patch shadings of thousands of pieces, soft masks and
// groups, every shading clipped to its outline. The page drew white (or, in a
// smaller heap, as one flat shading over everything) once the pieces had
// filled the heap.
TEST_F(PdfSkiaDeviceTest, ArtworkOfManyShadingPiecesStaysInsideItsClips) {
  const std::string path = KrCorpusDir() + "/pdf/pdfcpu-illustratorcs4-vectorapple.pdf";
  if (KrReadFile(path).empty()) GTEST_SKIP() << "no corpus";
  int err = 0;
  PdfDocument* doc = PdfTestOpen(path, nullptr, nullptr, &err);
  ASSERT_TRUE(doc != nullptr && err == 0 && doc->loadCatalog());
  bool drawn = false;
  EXPECT_EQ(KrWithRecoveryPoint([&] { drawn = render(doc, 1, 36, SkiaConfig::argb8888); }), 0);
  ASSERT_TRUE(drawn);
  ASSERT_EQ(bm.width(), 150);
  // The corners lie outside the apple; its middle is red.
  for (const auto& p : {std::pair<int, int>{2, 2}, {147, 2}, {2, 119}}) {
    EXPECT_EQ(bm.getColor(p.first, p.second), kWhite) << p.first << "," << p.second;
  }
  const uint32_t middle = bm.getColor(80, 75);
  EXPECT_GT((middle >> 16) & 0xFF, 150u);
  EXPECT_LT((middle >> 8) & 0xFF, 80u);
  EXPECT_GT(inked() * 4, int64_t(bm.width()) * bm.height()) << "under a quarter inked";
  bm.reset();
  delete doc;
}

TEST_F(PdfSkiaDeviceTest, EveryCorpusFileRendersWithoutCrashing) {
  std::vector<CorpusEntry> entries = Entries();
  if (entries.empty()) GTEST_SKIP() << "no corpus";
  int64_t pages = 0, inkedPages = 0;
  for (const CorpusEntry& e : entries) {
    struct Hold {
      PdfDocument* doc = nullptr;
      ~Hold() { delete doc; }
    } h;
    int32_t unwound = KrWithRecoveryPoint([&] {
      int err = 0;
      h.doc = PdfTestOpen(KrCorpusDir() + "/pdf/" + e.file, nullptr, nullptr, &err);
      if (h.doc == nullptr || err != 0 || !h.doc->loadCatalog()) return;
      int32_t n = h.doc->getCatalog()->getNumPages();
      for (int32_t i = 1; i <= n && i <= 30; ++i) {
        KIB_TRY(context()) {
          if (render(h.doc, i, 18, SkiaConfig::rgb565)) {
            ++pages;
            inkedPages += inked() > 0;
          }
        }
        KIB_CATCH(failure) {
          ADD_FAILURE() << e.file << " page " << i << " raised " << failure.code();
        }
        bm.reset();
      }
    });
    if (unwound != 0) {
      EXPECT_TRUE(e.hostile) << e.file << " unwound with " << unwound;
    }
    context()->m_status.nStatus = 1;
  }
  EXPECT_GT(pages, 100);
  // Most corpus pages are text and pictures, which draw nothing yet.
  EXPECT_GT(inkedPages, 8);
  std::printf("pages rendered %lld, with ink %lld\n", static_cast<long long>(pages),
              static_cast<long long>(inkedPages));
}

}  // namespace
