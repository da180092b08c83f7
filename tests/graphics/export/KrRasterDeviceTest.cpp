// The raster device and the PDF export device against a recording export
// target: line runs, output modes, the order of raster flushes and direct
// output, placement, and the device's page and document brackets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/KrTestHeap.h"
#include "common/text/KrString.h"
#include "font/FontTestFixture.h"
#include "font/KrFontContext.h"
#include "graphics/export/KrOutputAdapter.h"
#include "graphics/export/KrPdfExportDevice.h"
#include "graphics/export/KrRasterDevice.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPen.h"
#include "graphics/raster/KrGlyphBitmap.h"
#include "image/KrDib.h"
#include "image/KrPixelFormat.h"
#include "tests/common/KrRecordingExportTarget.h"

namespace {

// The device with what it hands the export as a picture kept: the pixels
// as a reader gets them (red-first colour, alpha 255 without a plane).
class CapturingDevice : public KrRasterDevice {
 public:
  bool emitImage(const KrDib* image, const KrRect& rect, int32_t angle,
                 const KrPoint& centre) override {
    int32_t w = 0, h = 0;
    image->size(&w, &h);
    bitCount = image->bitCount();
    plane = image->maskBits() != nullptr;
    rgb.assign(static_cast<size_t>(w) * h * 3, 0);
    alpha.assign(static_cast<size_t>(w) * h, 255);
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* row = image->bits() + static_cast<int64_t>(y) * image->bytesPerLine(8);
      for (int32_t x = 0; x < w; ++x) {
        uint8_t* to = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        if (bitCount == 16) {
          Rgb565ToRgb888(to, reinterpret_cast<const uint16_t*>(row) + x);
        } else {
          std::memcpy(to, row + 3 * x, 3);
        }
        if (plane) alpha[static_cast<size_t>(y) * w + x] = image->maskBits()[y * w + x];
      }
    }
    return KrRasterDevice::emitImage(image, rect, angle, centre);
  }
  int32_t bitCount = 0;
  bool plane = false;
  std::vector<uint8_t> rgb, alpha;
};

class RasterDeviceTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    m_scope = new RecordingExportScope();
    m_device = new CapturingDevice();
    ASSERT_TRUE(m_device->setSize(200, 100));
    ASSERT_TRUE(m_device->beginDocument("doc", nullptr, 1));
    ASSERT_TRUE(m_device->beginPage(200, 100));
    m_pen = new KrPen(1, 2, 0x0000FF);
    m_device->selectPen(m_pen);
    log().calls.clear();
  }
  void TearDown() override {
    m_device->selectPen(m_device->m_pDefaultPen);
    delete m_pen;
    delete m_device;
    delete m_scope;
    KrTestHeap::TearDown();
  }
  static KrRecordingExportLog& log() { return KrRecordingExportLog::get(); }
  // The export lines, one per move/lineto pair.
  std::string lines() const {
    std::string s;
    for (const std::string& c : log().calls) {
      if (c.rfind("move ", 0) == 0 || c.rfind("lineto ", 0) == 0 || c.rfind("stroke ", 0) == 0) {
        s += c + "\n";
      }
    }
    return s;
  }

  RecordingExportScope* m_scope = nullptr;
  CapturingDevice* m_device = nullptr;
  KrPen* m_pen = nullptr;
};

TEST_F(RasterDeviceTest, HorizontalSegmentsOfOnePenMergeIntoRuns) {
  m_device->setOutputMode(2);
  m_device->drawLine(0, 10, 50, 10);
  m_device->drawLine(50, 10, 80, 10);  // touching counts as overlapping
  EXPECT_TRUE(log().calls.empty());    // the run is still pending
  m_device->drawLine(90, 10, 95, 10);  // a gap: the first run goes out
  EXPECT_EQ(lines(), "stroke 2 0000FF 1\nmove 0.0 10.0\nlineto 80.0 10.0\n");
  // A pen of another width ends the run as well; a diagonal follows the run.
  KrPen wide(1, 4, 0x0000FF);
  m_device->selectPen(&wide);
  m_device->drawLine(90, 10, 95, 10);
  m_device->drawLine(0, 0, 10, 10);
  m_device->selectPen(m_pen);
  EXPECT_EQ(lines(),
            "stroke 2 0000FF 1\nmove 0.0 10.0\nlineto 80.0 10.0\n"
            "stroke 2 0000FF 1\nmove 90.0 10.0\nlineto 95.0 10.0\n"
            "stroke 4 0000FF 1\nmove 90.0 10.0\nlineto 95.0 10.0\n"
            "stroke 4 0000FF 1\nmove 0.0 0.0\nlineto 10.0 10.0\n");
}

// A compound pen's strokes lie beside the line, across it whatever its
// direction: an upright double line came out as two copies of one line
// moved along it. A pen too thin for its strokes keeps a pixel a stroke and
// a pixel between them.
TEST_F(RasterDeviceTest, ACompoundPenDrawsItsStrokesBesideTheLine) {
  struct Case {
    const char* what;
    uint8_t kind;
    int32_t width;
    int32_t x1, y1, x2, y2;
    const char* expected;
  } cases[] = {
      {"double, upright", 2, 9, 0, 20, 0, 60,
       "stroke 3 000000 1\nmove -3.0 20.0\nlineto -3.0 60.0\n"
       "stroke 3 000000 1\nmove 3.0 20.0\nlineto 3.0 60.0\n"},
      {"double, level", 2, 9, 10, 30, 50, 30,
       "stroke 3 000000 1\nmove 10.0 33.0\nlineto 50.0 33.0\n"
       "stroke 3 000000 1\nmove 10.0 27.0\nlineto 50.0 27.0\n"},
      {"double, two pixels", 2, 2, 0, 20, 0, 60,
       "stroke 1 000000 1\nmove -1.0 20.0\nlineto -1.0 60.0\n"
       "stroke 1 000000 1\nmove 1.0 20.0\nlineto 1.0 60.0\n"},
      {"triple, upright", 5, 12, 0, 20, 0, 60,
       "stroke 2 000000 1\nmove -6.0 20.0\nlineto -6.0 60.0\n"
       "stroke 4 000000 1\nmove 0.0 20.0\nlineto 0.0 60.0\n"
       "stroke 2 000000 1\nmove 6.0 20.0\nlineto 6.0 60.0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log().calls.clear();
    KrPen pen(1, c.width, 0);
    pen.setCompoundKind(c.kind);
    m_device->selectPen(&pen);
    m_device->setOutputMode(2);
    m_device->drawLine(c.x1, c.y1, c.x2, c.y2);
    m_device->selectPen(m_pen);
    m_device->setOutputMode(1);  // the level line's run goes out
    EXPECT_EQ(lines(), c.expected);
  }
}

// The painter's mirror mode flips a vector line inside its box; a flipped
// level line is no run and goes out at once.
TEST_F(RasterDeviceTest, AMirroredLineIsFlippedInsideItsBox) {
  struct Case {
    const char* what;
    uint8_t mirror;
    int32_t x1, y1, x2, y2;
    const char* expected;
  } cases[] = {
      {"across x", 1, 0, 0, 10, 20, "stroke 2 0000FF 1\nmove 10.0 0.0\nlineto 0.0 20.0\n"},
      {"across y", 2, 0, 0, 10, 20, "stroke 2 0000FF 1\nmove 0.0 20.0\nlineto 10.0 0.0\n"},
      {"both: kept", 3, 0, 0, 10, 20, "stroke 2 0000FF 1\nmove 0.0 0.0\nlineto 10.0 20.0\n"},
      {"level, across x", 1, 0, 10, 50, 10, "stroke 2 0000FF 1\nmove 50.0 10.0\nlineto 0.0 10.0\n"},
  };
  m_device->setOutputMode(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log().calls.clear();
    m_device->m_nMirror = c.mirror;
    m_device->drawLine(c.x1, c.y1, c.x2, c.y2);
    m_device->m_nMirror = 0;
    EXPECT_EQ(lines(), c.expected);
  }
}

// Drawing code tells an export's painter from a screen's by the flag the
// device sets; resizing, page ends and flag resets keep it.
TEST_F(RasterDeviceTest, ResizesAndPageEndsKeepTheExportFlagAndTheOutputMode) {
  EXPECT_NE(m_device->m_nFlags & KrPainter::kFlagLayerOverWhite, 0);
  EXPECT_TRUE(m_device->setSize(100, 50));
  m_device->endPage();
  m_device->resetFlags();
  EXPECT_NE(m_device->m_nFlags & KrPainter::kFlagLayerOverWhite, 0);
  // A resize cleans the raster layer only: vector mode and its pending run
  // stay, and the run goes out when the mode is left.
  m_device->setOutputMode(2);
  m_device->drawLine(0, 20, 30, 20);
  log().calls.clear();
  EXPECT_FALSE(m_device->setSize(100, 50));
  EXPECT_TRUE(m_device->setSize(120, 60));
  EXPECT_EQ(m_device->getOutputMode(), 2);
  m_device->setOutputMode(1);
  EXPECT_EQ(lines(), "stroke 2 0000FF 1\nmove 0.0 20.0\nlineto 30.0 20.0\n");
  // A placement record that changes only the text angle still ends a run.
  m_device->setOutputMode(2);
  m_device->drawLine(0, 10, 50, 10);
  KrPlacement turned{0, 0, 0, 0, 0, 90};
  log().calls.clear();
  m_device->setPlacementRecord(&turned);
  EXPECT_EQ(lines(), "stroke 2 0000FF 1\nmove 0.0 10.0\nlineto 50.0 10.0\n");
}

TEST_F(RasterDeviceTest, ModeChangesEmitAPendingRunOnlyWhenLeavingVectorMode) {
  m_device->setOutputMode(2);
  m_device->drawLine(0, 10, 50, 10);
  EXPECT_EQ(m_device->setOutputMode(1), 2);
  EXPECT_EQ(log().count("move"), 1);
  EXPECT_EQ(m_device->m_nFlags & KrPainter::kFlagKeepOffscreen, 0);
  log().calls.clear();
  EXPECT_EQ(m_device->setOutputMode(3), 1);
  EXPECT_TRUE(log().calls.empty());
  EXPECT_EQ(m_device->getOutputMode(), 3);
}

TEST_F(RasterDeviceTest, RasterisedWorkReachesTheExportBeforeTheNextDirectItem) {
  // Mode 1: a fill is rasterised, the text after it is emitted as text, so
  // the fill's image must be in the export first.
  m_device->fillSolidRectRGB(10, 10, 40, 40, 255, 0, 0);
  EXPECT_TRUE(log().calls.empty());
  KrString text("Hi");
  m_device->drawText(&text, 5, 5, 0);
  ASSERT_GE(log().calls.size(), 2u);
  // Only the drawn part of the backing image goes out: a whole page's image
  // would cover what the export received before it.
  EXPECT_EQ(log().calls[0], "image 10 10 40 40 a0 c25,25");
  EXPECT_EQ(log().calls[1].rfind("text ", 0), 0u) << log().joined();
  // Nothing dirty: a second text needs no image.
  log().calls.clear();
  m_device->drawText(&text, 5, 30, 0);
  EXPECT_EQ(log().count("image"), 0);
}

TEST_F(RasterDeviceTest, VectorRectanglesAndPlacement) {
  m_device->setOutputMode(2);
  m_device->setPlacement(10, 20, 100, 50, 0);
  KrBrush solid(0x00FF00);
  m_device->selectBrush(&solid);
  m_device->fillRect(0, 0, 30, 40);
  m_device->drawRectOutline(1, 2, 3, 4, 0);
  m_device->selectBrush(m_device->m_pDefaultBrush);
  EXPECT_EQ(log().count("solid 10.0 20.0 40.0 60.0 00FF00"), 1) << log().joined();
  EXPECT_EQ(log().count("rect 11.0 22.0 13.0 24.0"), 1) << log().joined();
  KrPlacement p{};
  m_device->getPlacement(&p);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
}

// Vector rectangles: no brush draws nothing, an upright solid brush goes
// out as a filled export rectangle, and any other brush (or a turned
// placement) is rasterised at the rectangle's own size and handed over as
// one image at its corner.
TEST_F(RasterDeviceTest, VectorRectanglesGoOutByTheirBrush) {
  KrBrush none;
  none.m_nKind = KrBrush::kNone;
  KrBrush solid(0x00FF00);
  KrBrush pattern;
  const uint8_t rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  ASSERT_TRUE(pattern.setPattern(rows, 0x0000FF, 0xFF0000, 8, 8));
  struct Case {
    const char* what;
    KrBrush* brush;
    int32_t angle;
    bool outline;
    const char* expected;
  } cases[] = {
      {"no brush", &none, 0, false, ""},
      {"solid outline, filled", &solid, 0, true, "rect+ 20.0 10.0 40.0 30.0\n"},
      {"pattern", &pattern, 0, false, "image 20 10 40 30 a0 c30,20\n"},
      {"solid, turned", &solid, 90, false, "image 20 10 40 30 a90 c30,20\n"},
  };
  m_device->setOutputMode(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_device->setPlacement(0, 0, 0, 0, c.angle);
    m_device->selectBrush(c.brush);
    log().calls.clear();
    if (c.outline) {
      m_device->drawRectOutline(20, 10, 40, 30, 1);
    } else {
      EXPECT_TRUE(m_device->fillRect(20, 10, 40, 30));
    }
    std::string shapes;
    for (const std::string& call : log().calls) {
      if (call.rfind("rect", 0) == 0 || call.rfind("image", 0) == 0 || call.rfind("solid", 0) == 0) {
        shapes += call + "\n";
      }
    }
    EXPECT_EQ(shapes, c.expected) << log().joined();
  }
  m_device->selectBrush(m_device->m_pDefaultBrush);
  m_device->setPlacement(0, 0, 0, 0, 0);
}

// A picture in vector mode goes to the export whole, at the placement plus
// its position, after what was rasterised before it (handed over when the
// mode changed).
TEST_F(RasterDeviceTest, AVectorPictureFollowsTheRasterisedWorkAtThePlacement) {
  KrDib picture;
  ASSERT_TRUE(picture.create(4, 4, 24));
  m_device->fillSolidRectRGB(50, 50, 60, 60, 255, 0, 0);  // mode 1: rasterised
  log().calls.clear();
  m_device->setOutputMode(2);
  m_device->setPlacement(5, 5, 0, 0, 0);
  EXPECT_TRUE(m_device->blitImage(10, 20, 8, 6, picture.dib(), 0, 0, 4, 4, 1, 0xFFFFFFFFu,
                                  0x00CC0020, nullptr, nullptr));
  std::string images;
  for (const std::string& call : log().calls) {
    if (call.rfind("image", 0) == 0) images += call + "\n";
  }
  EXPECT_EQ(images, "image 50 50 60 60 a0 c55,55\nimage 15 25 23 31 a0 c19,28\n");
  m_device->setPlacement(0, 0, 0, 0, 0);
}

TEST_F(RasterDeviceTest, AnUprightAngleTakesTheRectanglesCentre) {
  const KrPoint given(1, 1);
  KrDib image;
  ASSERT_TRUE(image.create(4, 4, 16));
  m_device->emitImageRotated(&image, KrRect(0, 0, 10, 20), 720, &given);
  EXPECT_EQ(log().calls.back(), "image 0 0 10 20 a720 c5,10");
  m_device->emitImageRotated(&image, KrRect(0, 0, 10, 20), 45, &given);
  EXPECT_EQ(log().calls.back(), "image 0 0 10 20 a45 c1,1");
}

TEST_F(RasterDeviceTest, ThePageEndHandsOverWhatIsStillRasterised) {
  m_device->fillSolidRectRGB(0, 0, 10, 10, 1, 2, 3);
  m_device->endPage();
  EXPECT_EQ(log().joined(), "image 0 0 10 10 a0 c5,5\nfinish\n");
  // A flush with nothing drawn but the background hands over no image; a
  // turned placement turns the cut about the backing image's middle.
  log().calls.clear();
  m_device->fillSolidRectRGB(0, 0, 10, 10, 255, 255, 255);
  m_device->flushPending();
  EXPECT_EQ(log().count("image"), 0) << log().joined();
  m_device->setPlacement(0, 0, 200, 100, 90);
  m_device->fillSolidRectRGB(150, 60, 160, 70, 1, 2, 3);
  m_device->flushPending();
  EXPECT_EQ(log().joined(), "image 150 60 160 70 a90 c100,50\n");
  m_device->setPlacement(0, 0, 0, 0, 0);
  // The same size is nothing to remake: the drawing stays in the image,
  // while alpha-plane mode ends all the same.
  m_device->fillSolidRectRGB(0, 0, 10, 10, 0, 0, 0);
  EXPECT_FALSE(m_device->setSize(200, 100));
  EXPECT_EQ(reinterpret_cast<const uint16_t*>(m_device->m_pTarget->bits())[0], 0);
  ASSERT_TRUE(m_device->setAlphaMode(true, false));
  EXPECT_FALSE(m_device->setSize(200, 100));
  EXPECT_EQ(m_device->m_nFlags & KrPainter::kFlagAlphaMode, 0);
  EXPECT_TRUE(m_device->setSize(100, 50));
}

// What a flush must hand over for what the backing image holds: the
// pixels of the cut, clear (alpha 0) where they are background, with no
// plane when none is.
struct Cut {
  std::vector<uint8_t> rgb, alpha;
  bool plane = false;
};

Cut ExpectedCut(KrRasterDevice* device, int32_t l, int32_t t, int32_t r, int32_t b) {
  KrDib* image = device->m_pTarget;
  const uint16_t background = ColorRefToRgb565(device->m_nBkColor);
  Cut cut;
  for (int32_t y = t; y < b; ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(image->bits() + y * image->bytesPerLine(8));
    for (int32_t x = l; x < r; ++x) {
      uint8_t px[3];
      Rgb565ToRgb888(px, &row[x]);
      cut.rgb.insert(cut.rgb.end(), px, px + 3);
      cut.alpha.push_back(row[x] == background ? 0 : 255);
      cut.plane |= row[x] == background;
    }
  }
  if (!cut.plane) std::fill(cut.alpha.begin(), cut.alpha.end(), 255);
  return cut;
}

// The flush looks for drawing only where the device marked some: the cut
// it hands over must be the one a look over the whole backing image finds,
// and the image must be background all over after it.
std::string WholeImageCut(KrRasterDevice* device) {
  KrDib* image = device->m_pTarget;
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  const uint16_t background = ColorRefToRgb565(device->m_nBkColor);
  int32_t l = w, t = h, r = -1, b = -1;
  for (int32_t y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(image->bits() + y * image->bytesPerLine(8));
    for (int32_t x = 0; x < w; ++x) {
      if (row[x] == background) continue;
      l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
    }
  }
  if (r < 0) return "none";
  return std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r + 1) + " " +
         std::to_string(b + 1);
}

std::string FlushedCut(const KrRecordingExportLog& log) {
  for (const std::string& c : log.calls) {
    if (c.rfind("image ", 0) != 0) continue;
    std::istringstream in(c.substr(6));
    int32_t l, t, r, b;
    in >> l >> t >> r >> b;
    return std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " +
           std::to_string(b);
  }
  return "none";
}

TEST_F(RasterDeviceTest, TheFlushedCutIsTheOneAWholeImageLookFinds) {
  static uint8_t coverage[6 * 5];
  std::fill(std::begin(coverage), std::end(coverage), 200);
  const KrGlyphBitmap glyph{6, 5, 0, -5, KrGlyphBitmap::kGray, coverage};
  KrDib picture;
  ASSERT_TRUE(picture.create(8, 6, 16));
  picture.fill(0x0000FF, 255);
  KrBrush green(0x00AA00);
  struct Case {
    const char* name;
    std::function<void(KrRasterDevice*)> draw;
  };
  const Case cases[] = {
      {"solid fill", [](KrRasterDevice* d) { d->fillSolidRectRGB(30, 20, 45, 28, 9, 9, 9); }},
      {"slanted pen line", [](KrRasterDevice* d) { d->drawLine(12, 80, 90, 15); }},
      {"brush ellipse",
       [&](KrRasterDevice* d) {
         d->selectBrush(&green);
         d->fillEllipse(100, 10, 140, 60);
         d->selectBrush(d->m_pDefaultBrush);
       }},
      {"fill past the image's corner", [](KrRasterDevice* d) { d->fillSolidRectRGB(-20, -10, 6, 4, 1, 1, 1); }},
      {"two shapes far apart",
       [](KrRasterDevice* d) {
         d->fillSolidRectRGB(2, 2, 5, 5, 1, 1, 1);
         d->drawLine(150, 90, 190, 90);
       }},
      {"picture",
       [&](KrRasterDevice* d) { d->drawImage(60, 40, &picture, 0, 0, 8, 6, 0x00CC0020, nullptr); }},
      {"turned painter's fill",
       [](KrRasterDevice* d) {
         d->m_nRotation = 30;
         d->fillSolidRectRGB(60, 30, 120, 50, 1, 1, 1);
         d->m_nRotation = 0;
       }},
      // A metafile's text reaches the image through the glyph output, which
      // marks nothing: the next drawing that does mark takes it along.
      {"glyph written past the slots, then a fill",
       [&](KrRasterDevice* d) {
         d->drawGlyph(170, 60, 0, &glyph, 0x000000, nullptr);
         d->fillSolidRectRGB(10, 10, 12, 12, 1, 1, 1);
       }},
  };
  for (const Case& c : cases) {
    log().calls.clear();
    c.draw(m_device);
    const std::string expected = WholeImageCut(m_device);
    int32_t l = 0, t = 0, r = 0, b = 0;
    std::istringstream(expected) >> l >> t >> r >> b;
    const Cut pixels = ExpectedCut(m_device, l, t, r, b);
    m_device->flushPending();
    EXPECT_EQ(FlushedCut(log()), expected) << c.name << "\n" << log().joined();
    EXPECT_EQ(WholeImageCut(m_device), "none") << c.name;
    // The pixels a reader gets; a cut drawn all over goes as drawn.
    EXPECT_EQ(m_device->plane, pixels.plane) << c.name;
    if (!pixels.plane) {
      EXPECT_EQ(m_device->bitCount, 16) << c.name;
    }
    EXPECT_TRUE(m_device->rgb == pixels.rgb) << c.name;
    EXPECT_TRUE(m_device->alpha == pixels.alpha) << c.name;
  }
}

TEST_F(RasterDeviceTest, TheDocumentEndsOnceAndARefusedPageChangesNothing) {
  log().pageAnswer = 0;
  EXPECT_FALSE(m_device->beginPage(10, 10));
  EXPECT_EQ(m_device->endDocument(1), 1);
  EXPECT_EQ(m_device->endDocument(1), 0);
  EXPECT_EQ(log().count("end"), 1);
}

// A drawing pass that selects a font context of its own and, having found no
// font in the painter, cannot put one back: the context ends while selected.
// The device and its text emitter must not keep it, or the next pass puts
// the dead context back and the emitter measures with it.
class FontPassDevice : public KrRasterDevice {
 public:
  KrFontContext* emitterFont() const { return m_pEmitter->font(); }
};

TEST_F(RasterDeviceTest, AFontContextThatEndsWhileSelectedLeavesThePainterAndTheEmitter) {
  FontPassDevice device;
  ASSERT_TRUE(device.setSize(50, 50));
  auto* pass = new KrFontContext();
  // A painter starts with its own default context, never without one.
  KrFontContext* const own = device.m_pDefaultFont;
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(device.m_pFont, own);
  KrFontContext* previous = device.selectFont(pass);
  EXPECT_EQ(previous, own);
  EXPECT_EQ(device.emitterFont(), pass);
  EXPECT_EQ(pass->listener != nullptr, true);
  const KrFontContext copy(*pass);  // a copy is selected nowhere
  EXPECT_TRUE(copy.selection.painters.empty());
  EXPECT_EQ(pass->selection.painters, std::vector<KrPainterAbstract*>{&device});
  delete pass;
  EXPECT_EQ(device.m_pFont, own);  // back to its default
  EXPECT_EQ(device.emitterFont(), nullptr);
  // The next pass takes over and puts back what it found: the default.
  {
    KrFontContext next;
    previous = device.selectFont(&next);
    EXPECT_EQ(previous, own);
    EXPECT_EQ(device.emitterFont(), &next);
    KrFontContext other;
    device.selectFont(&other);  // the one selected before is let go
    EXPECT_TRUE(next.selection.painters.empty());
    EXPECT_EQ(next.listener, nullptr);
    device.selectFont(&next);
  }
  EXPECT_EQ(device.m_pFont, own);
  EXPECT_EQ(device.emitterFont(), nullptr);
  // A painter that ends first leaves its context unselected.
  KrFontContext survivor;
  {
    KrRasterDevice gone;
    gone.selectFont(&survivor);
    EXPECT_EQ(survivor.selection.painters, std::vector<KrPainterAbstract*>{&gone});
  }
  EXPECT_TRUE(survivor.selection.painters.empty());
  EXPECT_EQ(survivor.listener, nullptr);
}

// One context selected in two painters at once (a chart drawn into a test
// target and its own pass): the context that ends leaves both without it,
// and neither painter reaches back into it when it ends later.
TEST_F(RasterDeviceTest, AContextSelectedInTwoPaintersLeavesBothWhenItEnds) {
  KrRasterDevice first;
  KrRasterDevice second;
  {
    KrFontContext shared;
    first.selectFont(&shared);
    second.selectFont(&shared);
    KrFontContext other;
    second.selectFont(&other);  // the second lets go, the first still holds it
    EXPECT_EQ(shared.selection.painters, std::vector<KrPainterAbstract*>{&first});
    second.selectFont(&shared);
  }
  EXPECT_EQ(first.m_pFont, first.m_pDefaultFont);
  EXPECT_EQ(second.m_pFont, second.m_pDefaultFont);
  EXPECT_NE(first.m_pDefaultFont, nullptr);
}

// The export target writes a run at its baseline: the font's pixel size
// below the top of the cell the painter draws the run in, as the font
// engine puts the glyphs (the line height less the ascent put upright text
// most of a line too high).
TEST_F(RasterDeviceTest, TextGoesToTheExportAtItsBaseline) {
  KrFontContext font;
  font.setSize(20, 1);
  m_device->selectFont(&font);
  KrString text("Hi");
  m_device->drawText(&text, 5, 30, 0);
  EXPECT_EQ(log().count("text 5.0 50.0 Hi"), 1) << log().joined();
}

class PdfExportDeviceTest : public KrTestHeap {};

TEST_F(PdfExportDeviceTest, ShapesAreMovedByTheViewportOrigin) {
  RecordingExportScope scope;
  {
    KrPdfExportDevice device;
    device.finishDocument(0);  // nothing started: nothing happens
    EXPECT_TRUE(KrRecordingExportLog::get().calls.empty());
    ASSERT_EQ(device.beginDocument("doc", nullptr, 1), 1);
    ASSERT_EQ(device.startPage(100, 100), 1);
    device.setViewport(10, 20, 60, 40);
    device.drawLine(0, 0, 5, 5);
    device.drawEllipse(0, 0, 10, 10, -1);
    device.drawRect(0, 0, 10, 10, 0x123456);
    device.endPage();
    EXPECT_EQ(device.finishDocument(1), 1);
  }
  const KrRecordingExportLog& log = KrRecordingExportLog::get();
  EXPECT_EQ(log.count("line 10.0 20.0 15.0 25.0"), 1) << log.joined();
  EXPECT_EQ(log.count("ellipse 10.0 20.0 20.0 30.0"), 1) << log.joined();
  EXPECT_EQ(log.count("rect+ 10.0 20.0 20.0 30.0"), 1) << log.joined();
  EXPECT_EQ(log.count("fill 123456"), 1);  // the ellipse passes no fill colour
}

}  // namespace

// A run's advance width comes back as the context measures it, look by
// look: the widths the adapter keeps for a look are not those of the next
// (another size, style or face).
class ExportRunWidthTest : public FontEngineFixture {
 protected:
  // A 400 x 100 page of `device` open, with `font` at 20 units selected.
  static bool openPage(KrRasterDevice* device, KrFontContext* font) {
    if (!device->setSize(400, 100) || !device->beginDocument("doc", nullptr, 1) ||
        !device->beginPage(400, 100)) {
      return false;
    }
    font->setSize(20, 1);
    device->selectFont(font);
    return true;
  }
};

// With text clipping on, a run that reaches out of the painter's clip
// rectangle across is cut to it in the export (a sheet cell's text ran on
// over its neighbour in the PDF where the screen cut it), a run wholly
// beside it as well (cut away, its text kept for readers); one inside it
// goes out as it is, and without clipping (the other documents' exports)
// every run does. The cut is across only: a line a little higher than its
// row keeps its glyphs.
TEST_F(ExportRunWidthTest, TextReachingOutOfTheClipIsCutToItAcross) {
  RecordingExportScope scope;
  KrRasterDevice device;
  KrFontContext font;
  ASSERT_TRUE(openPage(&device, &font));
  const KrString text("Hello");
  const int32_t w = font.rangeWidth(reinterpret_cast<const uint16_t*>(text.unicode()), 0, 5);
  const int32_t line = font.height();
  ASSERT_GT(w, 4);
  ASSERT_GT(line, 0);
  // The clip: 100 to the run's width and 4 more across, 10 to 20 down (a
  // row lower than the line).
  const KrRect clip(100, 10, 104 + w, 20);
  auto f = [](double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", v);
    return std::string(b);
  };
  auto cut = [&](int32_t dx) {
    return "clip " + f(100 + dx) + " " + f(10 - line) + " " + f(104 + w + dx) + " " +
           f(std::max(20, 10 + line) + line) + "\n";
  };
  auto run = [&](int32_t x) { return "text " + f(x) + " 30.0 Hello\n"; };
  const struct {
    const char* name;
    bool clipping;
    int32_t x;       // the run's left
    int32_t placeX;  // the placement's origin
    std::string out;
  } cases[] = {
      {"inside", true, 102, 0, run(102)},
      {"reaching out on the right", true, 104 + w / 2, 0, cut(0) + run(104 + w / 2) + "/clip\n"},
      {"reaching out on the left", true, 100 - w / 2, 0, cut(0) + run(100 - w / 2) + "/clip\n"},
      {"moved with its placement", true, 104 + w / 2, 50, cut(50) + run(154 + w / 2) + "/clip\n"},
      {"wholly beside", true, 105 + w, 0, cut(0) + run(105 + w) + "/clip\n"},
      {"not clipping", false, 105 + w, 0, run(105 + w)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    device.setTextClipping(c.clipping);
    device.setPlacement(c.placeX, 0, 400, 100, 0);
    device.setClipRect(&clip);
    KrRecordingExportLog::get().calls.clear();
    EXPECT_EQ(device.drawText(&text, c.x, 10, 0), w);
    std::string calls;
    for (const std::string& call : KrRecordingExportLog::get().calls) {
      if (call.rfind("text ", 0) == 0 || call.rfind("clip ", 0) == 0 || call == "/clip") {
        calls += call + "\n";
      }
    }
    EXPECT_EQ(calls, c.out);
    device.setClipRect(nullptr);
  }
  // Without a clip rectangle nothing is cut.
  device.setTextClipping(true);
  device.setPlacement(0, 0, 400, 100, 0);
  KrRecordingExportLog::get().calls.clear();
  device.drawText(&text, 390, 10, 0);
  EXPECT_EQ(KrRecordingExportLog::get().count("clip"), 0);
  EXPECT_EQ(KrRecordingExportLog::get().count("text 390.0 30.0 Hello"), 1);
  device.endPage();
  device.endDocument(0);
}

TEST_F(ExportRunWidthTest, ARunsWidthFollowsEveryChangeOfItsFontsLook) {
  RecordingExportScope scope;
  KrRasterDevice device;
  KrFontContext font;
  ASSERT_TRUE(openPage(&device, &font));
  // Latin-1 letters (kept) and others (measured each time).
  const KrChar chars[] = {'W', 'i', 'd', 'e', ' ', 0xE9, 't', 0xE9, ' ', 0x3A9, 0x416, 'm'};
  const KrString text(chars, 12);
  const uint16_t* units = reinterpret_cast<const uint16_t*>(text.unicode());
  const int32_t n = static_cast<int32_t>(text.length());
  auto drawn = [&] { return device.drawText(&text, 5, 30, 0); };
  const int32_t small = drawn();
  EXPECT_GT(small, 0);
  EXPECT_EQ(small, font.rangeWidth(units, 0, n));
  EXPECT_EQ(drawn(), small);  // the kept widths, the same answer
  font.setSize(40, 1);
  EXPECT_EQ(drawn(), font.rangeWidth(units, 0, n));
  EXPECT_GT(drawn(), small);
  font.setBold(1);
  EXPECT_EQ(drawn(), font.rangeWidth(units, 0, n));
  const uint16_t mono[] = {'C', 'o', 'u', 'r', 'i', 'e', 'r'};
  font.setFaceName(mono, 7);
  EXPECT_EQ(drawn(), font.rangeWidth(units, 0, n));
  font.setSize(20, 1);
  font.setBold(0);
  EXPECT_EQ(drawn(), font.rangeWidth(units, 0, n));
  device.endPage();
  device.endDocument(0);
}

namespace {

// An adapter that records the runs handed to the export target and the
// angles it was told.
class RecordingAdapter : public KrOutputAdapter {
 public:
  using KrOutputAdapter::KrOutputAdapter;
  void setFontName(const uint16_t*, int32_t) override {}
  void setTextColor(uint32_t) override {}
  void setTextColor2(uint32_t) override {}
  void setFontSize(int32_t) override {}
  void setTextAngle(int32_t degrees) override { angles.push_back(degrees); }
  void setFontAttr(int32_t) override {}
  void setItalic(int32_t) override {}
  void setBold(int32_t) override {}
  void selectFontName(const uint16_t*, int32_t, int32_t) override {}
  void setFontAttributes(const KrPdfFontState&) override {}
  int32_t drawTextRun(const uint16_t*, int32_t, const KrPoint& p, int32_t width, float) override {
    runs.push_back(p);
    widths.push_back(width);
    rotationAtRun.push_back(font() != nullptr ? font()->rotation : -1);
    return 1;
  }
  int32_t drawText(const uint16_t*, int32_t, const KrPoint&, int32_t) override { return 1; }
  std::vector<KrPoint> runs;
  std::vector<int32_t> widths, rotationAtRun, angles;
};

}  // namespace

// A point turned about its origin with a single-precision pi, truncated
// toward zero: a quarter turn of 100 gives 99.
TEST(OutputAdapterGeometry, RotatePointTurnsAboutTheOrigin) {
  struct Case {
    KrPoint origin, point;
    int32_t degrees;
    KrPoint out;
  } cases[] = {
      {{0, 0}, {100, 0}, 90, {0, 99}},     {{0, 0}, {100, 0}, 180, {-99, 0}},
      {{10, 20}, {110, 20}, 90, {10, 119}}, {{0, 0}, {100, 0}, 45, {70, 70}},
      {{0, 0}, {100, 0}, 0, {100, 0}},      {{0, 0}, {100, 0}, -90, {0, -99}},
  };
  for (const Case& c : cases) {
    KrPoint p = c.point;
    KrOutputAdapter::rotatePoint(c.origin, &p, c.degrees);
    EXPECT_EQ(p.x, c.out.x) << c.degrees;
    EXPECT_EQ(p.y, c.out.y) << c.degrees;
  }
}

using OutputAdapterRunTest = FontEngineFixture;

// A run with an extra angle is turned about its origin and written at the
// total angle; the context's own escapement comes back afterwards.
TEST_F(OutputAdapterRunTest, AnExtraAngleTurnsTheRunAndRestoresTheEscapement) {
  KrFontContext font;
  font.setFont(240, 0, 0, 0, 0, -1, 0, 0);
  RecordingAdapter adapter(&font);
  const uint16_t text[] = {'A', 'B'};
  KrPoint p(100, 0);
  const int32_t w = adapter.drawRun(text, &p, KrPoint(0, 0), 2, 90, 0);
  EXPECT_GT(w, 0);
  ASSERT_EQ(adapter.runs.size(), 1u);
  EXPECT_EQ(adapter.widths[0], w);
  EXPECT_EQ(adapter.rotationAtRun[0], 90);  // written at the total angle
  EXPECT_EQ(font.rotation, 0);              // and given back
  // Moved down first, then turned a quarter about the origin: x becomes
  // minus the drop, y the old x.
  EXPECT_EQ(p.y, 99);
  EXPECT_LT(p.x, 0);
  // Upright text keeps the context's angle and moves only down.
  KrPoint q(100, 0);
  adapter.drawRun(text, &q, KrPoint(0, 0), 2, 0, 0);
  EXPECT_EQ(q.x, 100);
  EXPECT_GT(q.y, 0);
  EXPECT_EQ(adapter.rotationAtRun[1], 0);
}
