// View painting, screen composition, screen handlers, document binding and
// the page cache: the pixel contract of the host's screen image, the sizes
// the composition and the thumbnails compute, rotation, the cache window and
// the thumbnails it keeps, and the word-processor page road over a real
// plain-text document.
#include <gtest/gtest.h>

#include "kwp/records/KrObjectList.h"
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrDocumentAccess.h"
#include "common/context/KrHeap.h"
#include "common/context/KrWorkBuffer.h"
#include "common/services/KrUnits.h"
#include "font/FontEngine.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/doc/TextSource.h"
#include "tests/KrCorpusFiles.h"
#include "tests/common/KrTestHeap.h"
#include "viewer/screen/zoom/ContinuousNeeds.h"
#include "viewer/screen/session/DocLoadSession.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrFontRecord.h"
#include "viewer/screen/session/KwpSession.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/jobs/ViewerBinding.h"
#include "viewer/screen/extent/ViewerDocView.h"
#include "viewer/screen/paint/ViewerPaint.h"
#include "viewer/screen/paint/ViewerPaintAccess_p.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/services/ViewerScreen.h"
#include "viewer/screen/services/ViewerServices.h"
#include "viewer/sheet/ViewerScreenCompose.h"

namespace {

constexpr uint16_t kRed565 = 0xF800;
constexpr uint16_t kBlue565 = 0x001F;
constexpr uint32_t kRedRef = 0x0000FF;  // 0x00BBGGRR
constexpr uint32_t kBlueRef = 0xFF0000;

uint16_t PixelAt(const KrDib* image, int32_t x, int32_t y) {
  const uint8_t* row = image->bits() + static_cast<int64_t>(y) * image->bytesPerLine(8);
  return static_cast<uint16_t>(row[2 * x] | row[2 * x + 1] << 8);  // little-endian
}

class ViewerPaintTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    ViewerResetPaintSettings();
    SetScreen(480, 800);
    context()->m_nResolution = 200;
  }
  void TearDown() override {
    PageCache::destroy(&view);
    delete view.m_pPainter;
    view.m_pPainter = nullptr;
    for (KrDib* image : images) delete image;
    images.clear();
    ViewerForgetPaintSettings(context());
    KrTestHeap::TearDown();
  }

  void SetScreen(int32_t w, int32_t h) {
    context()->m_nScreenWidth = context()->m_nCurScreenWidth = w;
    context()->m_nScreenHeight = context()->m_nCurScreenHeight = h;
  }
  KrDib* NewImage(int32_t w, int32_t h, uint32_t colour) {
    auto* image = new KrDib();
    EXPECT_TRUE(image->create(w, h, 16));
    image->fill(colour, 255);
    images.push_back(image);
    return image;
  }
  // A view with both screen images at the rotated screen size: the screen
  // image (output) red, the page image blue.
  void MakeView(int32_t kind, int32_t rotation) {
    view.m_nViewKind = kind;
    view.m_nRotation = rotation;
    view.m_pPainter = new KrPainter();
    const int32_t w = KrGetRotatedScreenWidth(rotation), h = KrGetRotatedScreenHeight(rotation);
    view.m_dibScreen = KrDibRef{NewImage(w, h, kRedRef), 1};
    view.m_dibScreen2 = KrDibRef{NewImage(w, h, kBlueRef), 1};
  }
  void MakeKwpView(int32_t rotation) { MakeView(1, rotation); }

  KrDocView view;
  std::vector<KrDib*> images;
};

// ---- Screen image for the host: pixel contract and composition.

TEST_F(ViewerPaintTest, KwpScreenImageIsRgb565OfTheRotatedScreenSize) {
  struct Case {
    int32_t rotation, w, h;
  };
  for (const Case& c :
       {Case{0, 480, 800}, Case{90, 800, 480}, Case{180, 480, 800}, Case{270, 800, 480}}) {
    SCOPED_TRACE(c.rotation);
    for (KrDib* image : images) delete image;
    images.clear();
    delete view.m_pPainter;
    view = KrDocView{};
    MakeKwpView(c.rotation);
    int32_t w = 0, h = 0, changed = -1;
    KrDib* screen = ViewerGetScreenBitmap(&view, &w, &h, &changed);
    ASSERT_EQ(screen, view.m_dibScreen.pDib);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(screen->bytesPerLine(8), 2 * c.w);  // rows 2 x width bytes apart
    EXPECT_EQ(screen->bitCount(), 16);
    // The editing refresh's screen (red) as it stands, red in bits 11-15.
    EXPECT_EQ(PixelAt(screen, 0, 0), kRed565);
    EXPECT_EQ(PixelAt(screen, c.w - 1, c.h - 1), kRed565);
    EXPECT_EQ(screen->bits()[1], 0xF8);  // little-endian: high byte second
    // The same image for the host's raw buffer request.
    KrDib* host = ViewerComposeForHost(&view, &w, &h);
    EXPECT_EQ(host, screen);
    EXPECT_EQ(w, c.w);
  }
}

TEST_F(ViewerPaintTest, CompositionWritesNothingPastTheImage) {
  MakeView(5, 0);
  view.m_bPrintRender = 1;  // no page edge
  // The output image lives in caller memory with guard bytes behind it.
  const int32_t bytes = KrDibSizeFor(nullptr, 480, 800, 16);
  std::vector<uint8_t> block(static_cast<size_t>(bytes) + 64, 0xA5);
  KrDib output;
  ASSERT_TRUE(output.attachBuffer(block.data(), 480, 800, 16));
  output.fill(kRedRef, 255);
  view.m_dibScreen = KrDibRef{&output, 1};
  int32_t w = 0, h = 0;
  ASSERT_EQ(ViewerComposeScreen(&view, &w, &h), &output);
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 800);
  // The page image (blue) was copied over the whole screen.
  EXPECT_EQ(PixelAt(&output, 0, 0), kBlue565);
  EXPECT_EQ(PixelAt(&output, 479, 799), kBlue565);
  for (size_t i = static_cast<size_t>(bytes); i < block.size(); ++i) ASSERT_EQ(block[i], 0xA5);
  ASSERT_EQ(ViewerComposeForHost(&view, &w, &h), &output);
  for (size_t i = static_cast<size_t>(bytes); i < block.size(); ++i) ASSERT_EQ(block[i], 0xA5);
  view.m_dibScreen = KrDibRef{nullptr, 0};
}

TEST_F(ViewerPaintTest, PartialCopyTakesOnlyItsRectangle) {
  MakeView(5, 0);
  view.m_bPrintRender = 1;
  view.m_bPartialCopy = 1;
  view.m_rcPartialCopy = KrRect(10, 20, 30, 40);  // half-open
  int32_t w = 0, h = 0;
  KrDib* screen = ViewerComposeScreen(&view, &w, &h);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(PixelAt(screen, 10, 20), kBlue565);
  EXPECT_EQ(PixelAt(screen, 29, 39), kBlue565);
  EXPECT_NE(PixelAt(screen, 30, 39), kBlue565);
  EXPECT_NE(PixelAt(screen, 9, 20), kBlue565);
}

TEST_F(ViewerPaintTest, NoRotationModeAnswersThePageImageAndLeavesTheOutput) {
  MakeKwpView(0);
  view.m_nViewKind = 0;
  view.m_bExtraState = 1;  // no page edge: the composition only hands the image over
  ViewerGetPaintSettings()->nNoRotation = 1;
  int32_t w = 0, h = 0;
  EXPECT_EQ(ViewerComposeScreen(&view, &w, &h), view.m_dibScreen2.pDib);
  EXPECT_EQ(w, 480);
  EXPECT_EQ(PixelAt(view.m_dibScreen.pDib, 0, 0), kRed565);  // the output is untouched
}

TEST_F(ViewerPaintTest, CompositionWithoutViewOrImage) {
  int32_t w = -1, h = -1;
  EXPECT_EQ(ViewerGetScreenBitmap(nullptr, &w, &h, nullptr), nullptr);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(ViewerComposeForHost(nullptr, &w, &h), nullptr);
  view.m_nViewKind = 1;  // no images at all
  EXPECT_EQ(ViewerGetScreenBitmap(&view, &w, &h, nullptr), nullptr);
  EXPECT_EQ(ViewerComposeForHost(&view, &w, &h), nullptr);
  EXPECT_EQ(ViewerPageThumbnail(&view, 1, &w, &h), nullptr);
}

// ---- Sizes computed by the composition, the PDF page fit and thumbnails.

TEST_F(ViewerPaintTest, TwoPagePreviewSizes) {
  int32_t w = 0, h = 0;
  ViewerTwoPageSize(720, 1280, 1000, 1000, &w, &h);  // square: 680 would give h 680 > 630
  EXPECT_EQ(w, 630);
  EXPECT_EQ(h, 630);
  EXPECT_EQ((1280 - 2 * h) / 3, 6);
  ViewerTwoPageSize(720, 1280, 2000, 1000, &w, &h);  // landscape fits the width
  EXPECT_EQ(w, 680);
  EXPECT_EQ(h, 340);
  ViewerTwoPageSize(720, 1280, 0, 1000, &w, &h);
  EXPECT_EQ(w, 0);
}

TEST_F(ViewerPaintTest, PdfPageFitAndThumbnailSizes) {
  int32_t w = 0, h = 0;
  ViewerFitPdfPage(1000, 600, 480, 800, 4, &w, &h);  // wider than tall
  EXPECT_EQ(w, 472);
  EXPECT_EQ(h, 283);
  ViewerFitPdfPage(600, 1000, 480, 800, 4, &w, &h);
  EXPECT_EQ(h, 792);
  EXPECT_EQ(w, 475);
  struct Case {
    int32_t iw, ih, ww, wh, percent, w, h;
  };
  for (const Case& c : {Case{827, 1169, 0, 0, 5000, 413, 584},  // half the A4 image
                        Case{800, 400, 200, 200, 0, 200, 100},  // width limits
                        Case{400, 800, 200, 200, 0, 100, 200},  // height limits
                        Case{0, 800, 200, 200, 0, 0, 0}}) {
    ViewerThumbnailSize(c.iw, c.ih, c.ww, c.wh, c.percent, &w, &h);
    EXPECT_EQ(w, c.w) << c.iw << "x" << c.ih;
    EXPECT_EQ(h, c.h) << c.iw << "x" << c.ih;
  }
}

TEST_F(ViewerPaintTest, ImageDocumentZoom) {
  // An 8.5 inch page at 200 dpi is 1700 pixels (21.59 cm) wide.
  struct Case {
    int32_t w, h, dpi, zoom;
  };
  for (const Case& c : {Case{3300, 2550, 300, 10000 * 3300 / 2550},  // 27.94 cm landscape
                        Case{3508, 2480, 300, 10000},                // 29.7 cm: stays
                        Case{1275, 1650, 300, 5000}}) {              // half the page width
    EXPECT_EQ(ViewerImageFitZoom(10000, c.w, c.h, c.dpi, 1700, 200), c.zoom) << c.w;
  }
  EXPECT_EQ(ViewerImageFitZoom(10000, 3300, 2550, 0, 1700, 200), 10000);
  EXPECT_EQ(ViewerImageFitZoom(0, 100, 100, 0, 0, 0), 1);
}

TEST_F(ViewerPaintTest, MulDivSaturates) {
  EXPECT_EQ(ViewerMulDiv(2000000000, 40000, 10000), INT32_MAX);
  EXPECT_EQ(ViewerMulDiv(-2000000000, 40000, 10000), INT32_MIN);
  EXPECT_EQ(ViewerMulDiv(5, 5, 0), 0);
}

// ---- Rotation, scroll direction and screen changes.

TEST_F(ViewerPaintTest, RotationStaysARightAngle) {
  KrRecordView model;
  view.m_pDocModel = &model;
  view.m_wDocKind = 32;
  view.m_nZoom = 10000;
  struct Case {
    int32_t from, angle, relative, expected, answer;
  };
  for (const Case& c : {Case{270, 90, 1, 0, 1}, Case{0, 180, 0, 180, 1}, Case{90, 270, 1, 0, 1},
                        Case{0, 45, 0, 0, 0}, Case{180, -90, 0, 270, 1}}) {
    view.m_nRotation = c.from;
    EXPECT_EQ(ViewerRotate(&view, c.angle, c.relative), c.answer) << c.from << "+" << c.angle;
    EXPECT_EQ(view.m_nRotation, c.expected) << c.from << "+" << c.angle;
  }
  ViewerGetPaintSettings()->nNoRotation = 1;
  view.m_nRotation = 0;
  EXPECT_EQ(ViewerRotate(&view, 90, 1), 1);
  EXPECT_EQ(view.m_nRotation, 0);
  view.m_pDocModel = nullptr;
  EXPECT_EQ(ViewerRotate(&view, 90, 1), 0);
}

TEST_F(ViewerPaintTest, ScrollDirectionFilter) {
  struct Case {
    uint16_t kind;
    int32_t rotation, bits, mask, expected;
  };
  for (const Case& c : {Case{16, 0, 1, 7, 5}, Case{2, 90, 0, 7, 7}, Case{1, 0, 4, 7, 7},
                        Case{1, 180, 2, 7, 5}, Case{1, 90, 8, 7, 7}, Case{1, 270, 1, 7, 5}}) {
    view.m_wDocKind = c.kind;
    view.m_nRotation = c.rotation;
    EXPECT_EQ(ViewerFilterNavOptions(&view, c.bits, c.mask), c.expected)
        << c.kind << " " << c.rotation << " " << c.bits;
  }
}

TEST_F(ViewerPaintTest, ScreenChangeRefusesUnusableSizesAndKeepsTheScreen) {
  KrRecordView model;
  view.m_pDocModel = &model;
  for (auto size : {std::make_pair(9, 800), std::make_pair(480, 0), std::make_pair(40000, 40)}) {
    EXPECT_EQ(ViewerChangeScreen(&view, size.first, size.second, 0), 0);
    EXPECT_EQ(ViewerPivotScreen(&view, size.first, size.second), 0);
    EXPECT_EQ(context()->m_nCurScreenWidth, 480);
    EXPECT_EQ(context()->m_nCurScreenHeight, 800);
  }
  EXPECT_EQ(ViewerChangeScreen(&view, 800, 480, 45), 0);  // not a right angle
  view.m_pDocModel = nullptr;
  EXPECT_EQ(ViewerChangeScreen(&view, 800, 480, 90), 0);  // no document
}

TEST_F(ViewerPaintTest, PrepareScreenKeepsAFittingImageAndPointsThePainterAtIt) {
  MakeKwpView(90);
  KrDib* page = view.m_dibScreen.pDib;  // word-processor views paint the screen image
  EXPECT_EQ(ViewerPrepareScreen(&view), 1);
  EXPECT_EQ(view.m_dibScreen.pDib, page);
  EXPECT_EQ(view.m_pPainter->m_pTarget, page);
  EXPECT_EQ(ViewerGetScreenWidth(&view), 800);
  EXPECT_EQ(ViewerGetScreenHeight(&view), 480);
  EXPECT_EQ(ViewerPrepareScreen(nullptr), 0);
}

TEST_F(ViewerPaintTest, FillRectOrdersCornersAndClips) {
  KrDib* image = NewImage(40, 30, 0xFFFFFF);
  KrPainter painter;
  ASSERT_TRUE(painter.begin(image));
  view.m_pPainter = &painter;
  EXPECT_EQ(ViewerFillRect(&view, 9, 9, 2, 3, kRedRef), 1);  // corners in any order, inclusive
  EXPECT_EQ(PixelAt(image, 2, 3), kRed565);
  EXPECT_EQ(PixelAt(image, 9, 9), kRed565);
  EXPECT_EQ(PixelAt(image, 10, 9), 0xFFFF);
  painter.m_clip = KrRect(20, 0, 25, 29);
  EXPECT_EQ(ViewerFillRect(&view, 0, 0, 39, 29, kBlueRef), 1);
  EXPECT_EQ(PixelAt(image, 19, 5), 0xFFFF);
  EXPECT_EQ(PixelAt(image, 20, 5), kBlue565);
  EXPECT_EQ(PixelAt(image, 25, 5), kBlue565);
  EXPECT_EQ(PixelAt(image, 26, 5), 0xFFFF);
  EXPECT_EQ(ViewerFillRect(&view, 0, 0, 5, 5, kBlueRef), 0);  // outside the clip
  view.m_pPainter = nullptr;
  EXPECT_EQ(ViewerFillRect(&view, 0, 0, 5, 5, kBlueRef), 0);
}

// ---- Document binding and the default font record.

TEST_F(ViewerPaintTest, DefaultFontRecordIsAppendedOnce) {
  const KrFontRecord record = KrDefaultFontRecord();
  EXPECT_EQ(record.faceName[0], 0xBC14);
  EXPECT_EQ(record.faceName[1], 0xD0D5);
  EXPECT_EQ(record.faceName[2], 0);
  EXPECT_EQ(record.size, 200);
  EXPECT_EQ(record.colour, 0xFFFFFFFFu);
  EXPECT_EQ(record.backColour, 0xFFFFFFFFu);
  KrFontRecord copy{};
  EXPECT_TRUE(KrFontRecordEquals(*KrFontRecordAssign(&copy, record), record));

  auto* model = new KrRecordView();
  view.m_pDocModel = model;
  view.m_wDocKind = 32;
  ViewerEnsureDefaultFont(&view);
  ViewerEnsureDefaultFont(&view);
  EXPECT_EQ(model->fontCount(), 1);
  ViewerSyncCurrentPage(&view);
  EXPECT_EQ(view.m_nCurPage, 1);
  view.m_pDocModel = nullptr;
  ViewerSyncCurrentPage(&view);  // a model without pages starts at 1
  EXPECT_EQ(view.m_nCurPage, 1);
  delete model;
}

TEST_F(ViewerPaintTest, BindingTheOpenFileAgainDoesNothing) {
  KrRecordView model;
  view.m_pDocModel = &model;
  std::strcpy(context()->m_docOptions.szPath, "/docs/a.txt");
  EXPECT_EQ(ViewerBindOpenedDocument(&view, "/docs/a.txt"), 1);
  EXPECT_EQ(view.m_pDocModel, &model);
  view.m_wDocKind = 0;
  EXPECT_EQ(ViewerNewDocument(&view, 0), 0);  // kind 0 is refused
  EXPECT_EQ(ViewerGetPaintSettings()->nLoadState, 0x1002);
}

TEST_F(ViewerPaintTest, ScrollByOffsetWithoutMovementAnswersZero) {
  int32_t out[2] = {7, 7};
  EXPECT_EQ(scrollByOffset_Painter(out, nullptr, 10, 10, 0, 0), out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
}

// ---- Page cache.

class PageCacheTest : public ViewerPaintTest {
 protected:
  // Gives every page a record and a thumbnail block.
  void FillCache(int32_t pages) {
    ASSERT_EQ(PageCache::resize(&view, pages), 1);
    KrSetPageCount(pages);
    for (int32_t p = 1; p <= pages; ++p) {
      PageCacheEntry* e = PageCache::entry(&view, p);
      ASSERT_NE(e, nullptr);
      e->pRecord = static_cast<uint8_t*>(KrMalloc(32));
      e->pThumbnail = static_cast<uint8_t*>(KrMalloc(32));
    }
  }
  std::vector<int32_t> CachedPages() {
    std::vector<int32_t> pages;
    for (int32_t p = 1; p <= view.m_nPageTableCount; ++p) {
      if (PageCache::entry(&view, p)->pRecord != nullptr) pages.push_back(p);
    }
    return pages;
  }
};

TEST_F(PageCacheTest, WindowKeepsThePagesAroundTheCurrentOne) {
  struct Case {
    int32_t window, current;
    std::vector<int32_t> kept;
  };
  const std::vector<Case> cases = {
      {5, 10, {8, 9, 10, 11, 12}},
      {5, 29, {26, 27, 28, 29, 30}},  // near the end the window slides back
      {5, 1, {1, 2, 3, 4, 5}},
      {40, 10, {}},  // every page fits: nothing evicted (filled below)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.current);
    PageCache::destroy(&view);
    FillCache(30);
    ViewerGetPaintSettings()->nCacheWindow = c.window;
    PageCache::evictFar(&view, c.current);
    if (c.window >= 30) {
      EXPECT_EQ(CachedPages().size(), 30u);
    } else {
      EXPECT_EQ(CachedPages(), c.kept);
    }
  }
  // A page behind the window loses a lone thumbnail too; one ahead of it
  // keeps a thumbnail it holds without a record.
  PageCache::destroy(&view);
  FillCache(30);
  for (int32_t p : {2, 20}) {
    PageCacheEntry* e = PageCache::entry(&view, p);
    KrFree(e->pRecord);
    e->pRecord = nullptr;
  }
  ViewerGetPaintSettings()->nCacheWindow = 5;
  PageCache::evictFar(&view, 10);
  EXPECT_EQ(PageCache::entry(&view, 2)->pThumbnail, nullptr);
  EXPECT_NE(PageCache::entry(&view, 20)->pThumbnail, nullptr);
  EXPECT_EQ(PageCache::entry(&view, 21)->pThumbnail, nullptr);
  PageCache::destroy(&view);
  FillCache(30);
  ViewerGetPaintSettings()->nCacheWindow = 0;  // switched off
  PageCache::evictFar(&view, 10);
  EXPECT_EQ(CachedPages().size(), 30u);
  EXPECT_GT(ViewerPaintSettings{}.nCacheWindow, 0);  // bounded by default
}

TEST_F(PageCacheTest, RecordsAreCopiedThroughTheSerializer) {
  ASSERT_EQ(PageCache::resize(&view, 3), 1);
  const char payload[] = "page two";
  // A serialiser that cannot write the record leaves the page uncached.
  PageCache::setRecordSerializer([](const void*) { return 8; },
                                 [](const void*, uint8_t*, int32_t) { return 0; });
  EXPECT_EQ(PageCache::storeRecord(&view, payload, 2, nullptr), 0);
  EXPECT_EQ(PageCache::entry(&view, 2)->pRecord, PageCacheNotCached());
  PageCache::setRecordSerializer(
      [](const void* r) { return static_cast<int32_t>(std::strlen(static_cast<const char*>(r))); },
      [](const void* r, uint8_t* out, int32_t capacity) {
        const int32_t n = static_cast<int32_t>(std::strlen(static_cast<const char*>(r)));
        if (n > capacity) return 0;
        std::memcpy(out, r, static_cast<size_t>(n));
        return n;
      });
  context()->m_status.nStatus = 1;
  EXPECT_EQ(PageCache::storeRecord(&view, payload, 2, nullptr), 1);
  int32_t length = 0, status = 0;
  const uint8_t* data = PageCache::recordData(&view, 2, &length, &status);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(length)),
            "page two");
  EXPECT_EQ(status, 1);
  view.m_bPrintRender = 1;  // nothing is stored while printing
  EXPECT_EQ(PageCache::storeRecord(&view, payload, 3, nullptr), 0);
  view.m_bPrintRender = 0;
  EXPECT_EQ(PageCache::storeRecord(&view, payload, 4, nullptr), 0);  // outside the table
  PageCache::freePage(&view, 9, 0);                                  // ignored
  PageCache::setRecordSerializer(nullptr, nullptr);
}

TEST_F(PageCacheTest, ThumbnailsAreAFifthOfThePageImage) {
  ASSERT_EQ(PageCache::resize(&view, 2), 1);
  ViewerGetPaintSettings()->bThumbCache = 1;
  struct Case {
    int32_t w, h, tw, th;
  };
  for (const Case& c : {Case{40, 40, 10, 10}, Case{500, 300, 100, 60}}) {
    PageCache::freePage(&view, 1, 1);
    KrDib* image = NewImage(c.w, c.h, kRedRef);
    ASSERT_EQ(ViewerThumbnailFromImage(&view, 1, image), 1);
    KrDib* thumb = PageCache::getThumbnail(&view, 1);
    ASSERT_NE(thumb, nullptr);
    int32_t w = 0, h = 0;
    thumb->size(&w, &h);
    EXPECT_EQ(w, c.tw);
    EXPECT_EQ(h, c.th);
    EXPECT_EQ(PixelAt(thumb, w - 1, h - 1), kRed565);  // the compressed pixels came back
    delete thumb;
  }
  // A second thumbnail is not made while one is stored. Without an image
  // the view's page is painted; with no page to paint each call is a failed
  // try, and after the second none is made.
  EXPECT_EQ(ViewerThumbnailFromImage(&view, 1, images.back()), 0);
  EXPECT_EQ(ViewerThumbnailFromImage(&view, 2, nullptr), 0);
  EXPECT_EQ(PageCache::entry(&view, 2)->nThumbFailures, 1);
  EXPECT_EQ(ViewerThumbnailFromImage(&view, 2, nullptr), 0);
  EXPECT_EQ(PageCache::entry(&view, 2)->nThumbFailures, 2);
  EXPECT_EQ(ViewerThumbnailFromImage(&view, 2, nullptr), 0);
  EXPECT_EQ(PageCache::entry(&view, 2)->nThumbFailures, 2);
  // Freed, the page is tried again, and the view's page list is painted.
  PageCache::freePage(&view, 2, 1);
  EXPECT_EQ(PageCache::entry(&view, 2)->nThumbFailures, 0);
  KrObjectList page;
  page.width = 12240;
  page.height = 15840;
  view.m_pPageRecord = &page;
  view.m_nZoom = 1000;  // the least zoom (10 %) draws the page image
  view.m_nResX = view.m_nResY = 96;
  EXPECT_EQ(ViewerThumbnailFromImage(&view, 2, nullptr), 1);
  EXPECT_NE(PageCache::entry(&view, 2)->pThumbnail, nullptr);
  view.m_pPageRecord = nullptr;
  // From a cached record buffer: the page list read back is painted.
  PageCache::freePage(&view, 2, 1);
  ASSERT_EQ(PageCache::storeRecord(&view, &page, 2, nullptr), 1);
  EXPECT_EQ(ViewerThumbnailFromRecord(&view, PageCache::entry(&view, 2)->pRecord, 2), 1);
  EXPECT_NE(PageCache::entry(&view, 2)->pThumbnail, nullptr);
  EXPECT_EQ(ViewerThumbnailFromRecord(&view, nullptr, 1), 0);
  // Preparing a page: from its cached record; a view without a document
  // prepares nothing.
  PageCache::freePage(&view, 2, 1);
  ASSERT_NE(PageCache::entry(&view, 2)->pRecord, nullptr);
  ASSERT_EQ(PageCache::entry(&view, 2)->pThumbnail, nullptr);
  view.m_wDocKind = 1;
  EXPECT_EQ(ViewerPreparePageThumbnail(&view, 2, 1), 1);
  EXPECT_NE(PageCache::entry(&view, 2)->pThumbnail, nullptr);
  view.m_wDocKind = 0;
  EXPECT_EQ(ViewerPreparePageThumbnail(&view, 2, 1), 0);
  ViewerGetPaintSettings()->bThumbCache = 0;  // switch off: nothing stored
  PageCache::freePage(&view, 1, 1);
  EXPECT_EQ(ViewerThumbnailFromImage(&view, 1, images.back()), 0);
}

// The current page is rendered when the view has none bound; a view with
// its page keeps it.
TEST_F(PageCacheTest, TheCurrentPageIsRenderedWhenTheViewHasNone) {
  EXPECT_EQ(ViewerRenderCurrentPage(nullptr), nullptr);
  KrObjectList page;
  view.m_pPageRecord = &page;
  EXPECT_EQ(ViewerRenderCurrentPage(&view), &view);
  EXPECT_EQ(view.m_pPageRecord, &page);
  view.m_pPageRecord = nullptr;
  // Nothing to load it from (no document): null.
  view.m_wDocKind = 1;
  EXPECT_EQ(ViewerRenderCurrentPage(&view), nullptr);
  view.m_wDocKind = 0;
}

TEST_F(PageCacheTest, PageThumbnailOutsideThePagesIsNull) {
  FillCache(3);
  int32_t w = 1, h = 1;
  EXPECT_EQ(ViewerPageThumbnail(&view, 0, &w, &h), nullptr);
  EXPECT_EQ(ViewerPageThumbnail(&view, 4, &w, &h), nullptr);
  EXPECT_EQ(w, 0);
}

TEST_F(PageCacheTest, PageThumbnailFitsTheBox) {
  ASSERT_EQ(PageCache::resize(&view, 2), 1);
  KrSetPageCount(2);
  ViewerPaintSettings* s = ViewerGetPaintSettings();
  s->bThumbCache = 1;
  s->nThumbW = 100;
  s->nThumbH = 50;
  ASSERT_EQ(ViewerThumbnailFromImage(&view, 1, NewImage(200, 100, kRedRef)), 1);
  s->nThumbBoxW = 100;  // the cached image already has the box size
  s->nThumbBoxH = 50;
  int32_t w = 0, h = 0;
  KrDib* same = ViewerPageThumbnail(&view, 1, &w, &h);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(w, 100);
  delete same;
  s->nThumbBoxW = 60;  // taller box: the page is centred, the rest grey
  s->nThumbBoxH = 60;
  KrDib* box = ViewerPageThumbnail(&view, 1, &w, &h);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(w, 60);
  EXPECT_EQ(h, 60);
  EXPECT_EQ(PixelAt(box, 30, 30), kRed565);
  EXPECT_EQ(PixelAt(box, 30, 1), ColorRefToRgb565(0x7A7A7A));
  delete box;
}

// ---- The word-processor page road over a real plain-text document.

TEST_F(ViewerPaintTest, WordProcessorPageComesFromTheLoadingSession) {
  const std::string path = KrCorpusDir() + "/text/sample-english.bom.txt";
  ASSERT_EQ(KwpSession::open(nullptr, path.c_str(), 1, nullptr), 1);
  DocLoadSession* session = KwpSession::current();
  ASSERT_NE(session, nullptr);
  view.m_wDocKind = 1;
  view.m_nViewKind = 1;
  view.m_pLoaded = session;
  int32_t page = 5000;  // beyond the document: lowered to its last page
  void* record = ViewerRenderPage(&view, &page, 0, 0);
  EXPECT_NE(record, nullptr);
  EXPECT_GE(page, 1);
  EXPECT_LE(page, session->getPageCount());
  EXPECT_EQ(view.m_nCurPage, page);
  EXPECT_EQ(KrGetPageCount(), view.m_nPageCount);
  EXPECT_EQ(view.m_pDocModel, nullptr);  // word documents have no viewer model
  ASSERT_NE(session->textSource(), nullptr);
  EXPECT_EQ(record, session->textSource()->pairRecordDoc());  // borrowed from the session
  EXPECT_GE(view.m_nPageTableCount, view.m_nPageCount);
  view.m_wDocKind = 8;  // no loader for the other kinds in this build
  page = 1;
  EXPECT_EQ(ViewerRenderPage(&view, &page, 0, 0), nullptr);
  PageCache::destroy(&view);
  KwpSession::release();
}

// The strip of pages loads a page's record for its entry while the view
// stays on the page it shows.
TEST_F(ViewerPaintTest, LoadingAnEntrysPageLeavesTheViewOnItsOwnPage) {
  // A text of a few pages.
  char dir[] = "/tmp/kr-loadpage-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/pages.txt";
  {
    std::string text;
    for (int i = 0; i < 400; ++i) text += "Line " + std::to_string(i) + " of a longer text.\n";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  ASSERT_EQ(KwpSession::open(nullptr, path.c_str(), 1, nullptr), 1);
  DocLoadSession* session = KwpSession::current();
  ASSERT_NE(session, nullptr);
  view.m_wDocKind = 1;
  view.m_nViewKind = 1;
  view.m_pLoaded = session;
  int32_t last = 5000;  // loads the whole text
  ASSERT_NE(ViewerRenderPage(&view, &last, 0, 0), nullptr);
  const int32_t count = session->getPageCount();
  ASSERT_GE(count, 3);
  int32_t first = 1;
  void* shown = ViewerRenderPage(&view, &first, 0, 0);
  ASSERT_NE(shown, nullptr);
  const int32_t w = view.m_nPageW, h = view.m_nPageH;
  const KrRecordView* document = view.m_pPageDocument;

  struct Case {
    int32_t page;
    bool preloaded;
    bool loads;
  } cases[] = {{2, false, true},
               {count, false, true},
               {count + 1, false, false},
               {0, false, false},
               {2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    int32_t sentinel = 0;
    void* record = c.preloaded ? &sentinel : nullptr;
    EXPECT_EQ(KrLoadPage(&view, c.page, &record, nullptr), c.loads);
    if (c.preloaded) {
      EXPECT_EQ(record, &sentinel);  // a loaded page is kept
    } else {
      EXPECT_EQ(record != nullptr, c.loads);
    }
    EXPECT_EQ(view.m_nCurPage, 1);
    EXPECT_EQ(view.m_pPageRecord, shown);
    EXPECT_EQ(view.m_pPageDocument, document);
    EXPECT_EQ(view.m_nPageW, w);
    EXPECT_EQ(view.m_nPageH, h);
  }
  // Without a loader for the document's kind nothing loads.
  view.m_wDocKind = 8;
  void* record = nullptr;
  EXPECT_FALSE(KrLoadPage(&view, 2, &record, nullptr));
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(view.m_pPageRecord, shown);
  PageCache::destroy(&view);
  KwpSession::release();
  std::remove(path.c_str());
  rmdir(dir);
}

}  // namespace

// ---- The main road: a plain-text document bound, painted and scrolled.

class ViewerTextDocumentTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    ViewerResetPaintSettings();
    ViewerResetProperties();
    context()->m_nScreenWidth = context()->m_nCurScreenWidth = 480;
    context()->m_nScreenHeight = context()->m_nCurScreenHeight = 800;
    context()->m_nResolution = context()->m_nDeviceResolution = 160;
    m_font = FontEngine::Get();
    view = new KrDocView();
    view->m_nResX = view->m_nResY = 160;
    view->m_nZoom = 5000;
    view->m_wDocKind = 1;
    view->m_nViewKind = 1;
    view->m_nDocumentClass = 1;
    view->m_pPainter = new KrPainter();
    context()->m_pDocument = view;
  }
  void TearDown() override {
    context()->m_pDocument = nullptr;
    ViewerReleaseViewRecord(view);
    PageCache::destroy(view);
    delete view;
    KwpSession::release();
    if (m_font != nullptr) FontEngine::Release(m_font);
    ViewerForgetPaintSettings(context());
    ViewerForgetProperties(context());
    KrTestHeap::TearDown();
  }
  int64_t InkPixels(const KrDib* image) {
    int32_t w = 0, h = 0;
    image->size(&w, &h);
    int64_t n = 0;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) n += PixelAt(image, x, y) != 0xFFFF ? 1 : 0;
    }
    return n;
  }

  FontEngineHandle* m_font = nullptr;
  KrDocView* view = nullptr;
};

TEST_F(ViewerTextDocumentTest, FirstDisplayPaintsTheHostSizedScreenAndScrolls) {
  const std::string path = KrCorpusDir() + "/text/sample-english.bom.txt";
  ASSERT_EQ(KwpSession::open(nullptr, path.c_str(), 1, nullptr), 1);
  view->m_pLoaded = KwpSession::current();
  int32_t page = 1;
  ASSERT_NE(ViewerRenderPage(view, &page, 0, 0), nullptr);
  ViewerFitAndPaint(view);
  int32_t w = 0, h = 0;
  KrDib* screen = ViewerGetScreenBitmap(view, &w, &h, nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 800);
  EXPECT_EQ(screen->bytesPerLine(8), 960);
  EXPECT_GT(InkPixels(screen), 0);  // the text was drawn
  EXPECT_GT(view->m_nZoom, 0);

  int32_t moved[2] = {0, 0};
  scrollByOffset_Painter(moved, view, 0, 0, 0, 0);  // settles the origin into its range
  scrollByOffset_Painter(moved, view, 0, 40, 0, 0);
  EXPECT_EQ(moved[0], 0);
  EXPECT_GE(moved[1], 0);
  EXPECT_LE(moved[1], 40);
  EXPECT_GE(view->m_nScrollY, 0);

  EXPECT_EQ(ViewerRotate(view, 90, 1), 1);
  EXPECT_EQ(view->m_nRotation, 90);
  EXPECT_EQ(ViewerGetScreenWidth(view), 800);
}

TEST_F(PageCacheTest, StoredPageImageComesBackAtItsSize) {
  ASSERT_EQ(PageCache::resize(&view, 2), 1);
  KrDib* image = NewImage(120, 90, kBlueRef);
  ASSERT_EQ(PageCache::storePage(&view, 2, image), 1);  // thumbnail switch off: still kept
  EXPECT_EQ(PageCache::entry(&view, 2)->nPageW, 120);
  EXPECT_EQ(PageCache::entry(&view, 2)->nPageH, 90);
  KrDib* back = PageCache::getThumbnail(&view, 2);
  ASSERT_NE(back, nullptr);
  int32_t w = 0, h = 0;
  back->size(&w, &h);
  EXPECT_EQ(w, 120);
  EXPECT_EQ(h, 90);
  EXPECT_EQ(PixelAt(back, 119, 89), kBlue565);
  delete back;
  EXPECT_EQ(PageCache::storePage(&view, 3, image), 0);  // outside the table
}

// The current document lends its page image (the view's second screen
// image) unless the view settings keep it; a scratch buffer borrows its
// pixels only when they hold more than asked for.
TEST_F(ViewerPaintTest, TheDocumentLendsItsPageImage) {
  ViewerInstallDocumentBitmap();
  KrDib* page = NewImage(40, 30, kRedRef);  // 40 x 30 x 2 bytes
  view.m_dibScreen2 = {page, 1};
  KrEngineContext* ctx = context();
  KrDocView* before = ctx->m_pDocument;
  ctx->m_pDocument = nullptr;
  EXPECT_EQ(KrGetDocumentBitmap(), nullptr) << "no document";
  ctx->m_pDocument = &view;
  EXPECT_EQ(KrGetDocumentBitmap(), page);

  struct Case {
    int32_t size;
    int32_t kind;
  };
  const Case cases[] = {{100, kKrWorkBufferBitmap}, {40 * 30 * 2, kKrWorkBufferHeap}};
  for (const Case& c : cases) {
    KrWorkBuffer work{};
    ASSERT_EQ(KrGetWorkBuffer(c.size, &work, kKrWorkBufferFromBitmap), 1) << c.size;
    EXPECT_EQ(work.kind, c.kind) << c.size;
    if (c.kind == kKrWorkBufferBitmap) {
      EXPECT_EQ(work.data, page->bits());
    }
    KrReleaseWorkBuffer(&work);
  }

  ctx->m_viewSettings.nKeepPageBitmap = 1;
  EXPECT_EQ(KrGetDocumentBitmap(), nullptr) << "the view settings keep it";
  ctx->m_viewSettings.nKeepPageBitmap = 0;
  view.m_dibScreen2 = {};
  EXPECT_EQ(KrGetDocumentBitmap(), nullptr) << "no page image";
  ctx->m_pDocument = before;
}

// ---- Page images: the zoom's scale and the size a page image takes.

TEST_F(ViewerPaintTest, PageImageScaleAndSize) {
  // A page one inch by two at 100 dpi: 100 x 200 pixels at 100 %.
  KrObjectList page;
  page.width = 1440;
  page.height = 2880;
  view.m_nPageH = 2880;
  view.m_nViewKind = 0;
  view.m_nResX = view.m_nResY = 100;
  view.m_pPageRecord = &page;
  struct Case {
    float scale;
    int32_t width, height;
  };
  // A scale outside (0, 1] counts as 1.
  for (const Case& c : {Case{1.0f, 100, 200}, Case{0.0f, 100, 200}, Case{1.5f, 100, 200},
                        Case{-0.5f, 100, 200}, Case{0.5f, 50, 100}}) {
    SCOPED_TRACE(c.scale);
    KrDib image;
    EXPECT_EQ(ViewerRenderPageImage(&view, &image, 0, 10000, c.scale), 1);
    int32_t w = 0, h = 0;
    image.size(&w, &h);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
  // A view the sheet painter draws shows the screen, not a page: its page
  // image has the screen's size.
  KrSetFileFormat(10);
  KrDib sheet;
  EXPECT_EQ(ViewerRenderPageImage(&view, &sheet, 0, 10000, 1.0f), 1);
  int32_t w = 0, h = 0;
  sheet.size(&w, &h);
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 800);
  KrSetFileFormat(0);
  view.m_pPageRecord = nullptr;
}
