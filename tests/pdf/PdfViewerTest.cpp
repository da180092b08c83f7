// The PDF viewer's own objects: the page table's accounting, window and
// budget; the document backend's geometry, information, notifications and
// render steps; the page view's screen and its recovery from failed steps;
// the viewer glue's load and close.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KibTry.h"
#include "common/services/KrUnits.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/PdfViewer.h"
#include "pdf/annot/PdfAnnot.h"
#include "pdf/doc/PdfPage.h"
#include "pdf/render/PdfBitmap.h"
#include "pdf/render/PdfDisplayList.h"
#include "pdf/render/PdfPathItem.h"
#include "pdf/viewer/PdfAnnotStore.h"
#include "pdf/viewer/PdfDocBackend.h"
#include "pdf/viewer/PdfPageTable.h"
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfViewBridge.h"
#include "pdf/viewer/PdfViewer.h"
#include "pdf/viewer/PdfViewerGlue.h"
#include "skia/SkiaBitmap.h"
#include "tests/KrCorpusFiles.h"
#include "tests/common/KrTestHeap.h"
#include "tests/pdf/PdfTestPdf.h"
#include "viewer/screen/commands/KrScreenImages.h"

namespace {

const bool kTablesInstalled = (PdfOperatorTable::install(), true);

// A file of `pages` pages with the given page dictionaries' extra entries
// and contents (the last of each list repeats), written where the test can
// find it; answers its path.
std::string WritePdf(const std::string& tag, int pages, const std::vector<std::string>& extras,
                     const std::vector<std::string>& contents, const std::string& info = "") {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  f.add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int i = 0; i < pages; ++i) {
    const std::string& extra = extras[std::min<size_t>(i, extras.size() - 1)];
    const std::string& content = contents[std::min<size_t>(i, contents.size() - 1)];
    f.add("<< /Type /Page /Parent 2 0 R " + extra + " /Contents " + std::to_string(4 + 2 * i) +
          " 0 R >>");
    f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
          "\nendstream");
  }
  std::string trailer = "/Root 1 0 R";
  if (!info.empty()) trailer += " /Info " + std::to_string(f.add(info)) + " 0 R";
  f.finish(trailer);
  const std::string path = ::testing::TempDir() + "/pdf-viewer-" + tag + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf";
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  return path;
}

const char* const kRedLeftHalf = "1 0 0 rg 0 0 50 200 re f";

struct Recorded {
  int32_t code, argument;
};

class RecordingSink : public PdfBackendSink {
 public:
  void notify(int32_t code, int32_t argument) override { codes.push_back({code, argument}); }
  bool has(int32_t code) const {
    for (const Recorded& r : codes)
      if (r.code == code) return true;
    return false;
  }
  std::vector<Recorded> codes;
};

class PdfViewerTest : public KrTestHeap {};

// ---- Page table ------------------------------------------------------------

TEST_F(PdfViewerTest, PageTableCountsMemoryBeyondThirtyTwoBits) {
  PdfPageTable table(3, 10);
  EXPECT_EQ(table.memoryInUse(), 7 * 10 + 1200 * 3);
  const int64_t big = 1500000000;  // three of these overflow a 32-bit count
  for (int32_t p = 1; p <= 3; ++p) table.setDisplayList(p, new PdfDisplayList(10, 10), big, 10, 10);
  EXPECT_EQ(table.memoryInUse(), 3 * big + 3670);
  // Page 1 current: page 3 goes, page 2 is within one page and stays.
  EXPECT_FALSE(table.trimToBudget(1, big, nullptr));
  EXPECT_FALSE(table.isReady(3, 1));
  EXPECT_TRUE(table.isReady(2, 1));
  EXPECT_EQ(table.memoryInUse(), 2 * big + 3670);
}

TEST_F(PdfViewerTest, TrimDropsTheFarEndFirstAndKeepsTheNeighbours) {
  PdfPageTable table(5, 0);
  for (int32_t p = 1; p <= 5; ++p) table.setDisplayList(p, new PdfDisplayList(1, 1), 1000, 1, 1);
  int32_t cached = 0;
  // Current page 3, both ends two pages away: the last page goes first.
  EXPECT_TRUE(table.trimToBudget(3, table.memoryInUse() - 1, &cached));
  EXPECT_FALSE(table.isReady(5, 1));
  EXPECT_TRUE(table.isReady(1, 1));
  EXPECT_EQ(cached, 4);
  // Then the first page; pages 2..4 are within one page and stay.
  EXPECT_FALSE(table.trimToBudget(3, 0, &cached));
  EXPECT_FALSE(table.isReady(1, 1));
  for (int32_t p = 2; p <= 4; ++p) EXPECT_TRUE(table.isReady(p, 1)) << p;
  EXPECT_EQ(table.firstCached(), 2);
  EXPECT_EQ(table.lastCached(), 4);
}

TEST_F(PdfViewerTest, KeepWindowDropsPagesOutsideButThePinnedOne) {
  PdfPageTable table(6, 0);
  for (int32_t p = 1; p <= 6; ++p) table.setDisplayList(p, new PdfDisplayList(1, 1), 10, 1, 1);
  table.setPinnedPage(1);
  table.keepWindow(4, 3, 5, 0);
  const bool expected[] = {false, true, false, true, true, true, false};
  for (int32_t p = 1; p <= 6; ++p) EXPECT_EQ(table.isReady(p, 1), expected[p]) << p;
  EXPECT_EQ(table.firstCached(), 3);
  EXPECT_EQ(table.lastCached(), 5);
  EXPECT_EQ(table.getRecord(0, true), nullptr);
  EXPECT_EQ(table.getRecord(7, true), nullptr);
}

TEST_F(PdfViewerTest, PageTransformAndItsInverse) {
  PdfPageTable table(1, 0);
  const float m[6] = {2, 0, 0, -2, 10, 400};
  table.setMatrix(1, m);
  struct Row {
    float x, y;
    int32_t dx, dy;
  } rows[] = {{0, 0, 10, 400}, {10, 10, 30, 380}, {0.3f, 0.2f, 11, 400}, {100, 200, 210, 0}};
  for (const Row& r : rows) {
    int32_t x = 0, y = 0;
    ASSERT_TRUE(table.pageToDevice(1, r.x, r.y, &x, &y));
    EXPECT_EQ(x, r.dx);
    EXPECT_EQ(y, r.dy);
  }
  float inv[6];
  ASSERT_TRUE(table.deviceToPage(1, inv));
  EXPECT_FLOAT_EQ(inv[0] * 30 + inv[2] * 380 + inv[4], 10);
  EXPECT_FLOAT_EQ(inv[1] * 30 + inv[3] * 380 + inv[5], 10);
  const float flat[6] = {0, 0, 0, 0, 1, 1};
  table.setMatrix(1, flat);
  EXPECT_FALSE(table.deviceToPage(1, inv));
}

// ---- Backend ---------------------------------------------------------------

TEST_F(PdfViewerTest, CacheWindowIsKeptBetweenOneAndFifteen) {
  const int32_t rows[][2] = {{0, 15}, {-3, 15}, {20, 15}, {7, 7}, {1, 1}, {15, 15}};
  for (const auto& r : rows) {
    PdfDocBackend b(0, 16000000, r[0], 0, 0, 1);
    EXPECT_EQ(b.cacheWindow(), r[1]) << r[0];
  }
}

TEST_F(PdfViewerTest, PageGeometryUsesTheCropBoxAndRotation) {
  const std::string path = WritePdf(
      "geometry", 2,
      {"/MediaBox [0 0 100 200]", "/MediaBox [0 0 300 100] /CropBox [0 0 200 100] /Rotate 90"},
      {kRedLeftHalf});
  PdfDocBackend b(0, 16000000, 5, 0, 0, 1);
  EXPECT_EQ(b.getPageWidth(1), 0);  // no document yet
  RecordingSink sink;
  ASSERT_TRUE(b.openFile(path.c_str(), nullptr, &sink));
  EXPECT_TRUE(sink.has(kPdfNotifyOpened));
  EXPECT_EQ(b.getPageCount(), 2);
  // Outside 1..count means page 1.
  for (int32_t n : {0, 1, 3, -5}) EXPECT_EQ(b.getPageWidth(n), 100) << n;
  EXPECT_EQ(b.getPageWidth(2), 200);
  EXPECT_EQ(b.getPageHeight(2), 100);
  EXPECT_EQ(b.getPageRotation(2), 90);
  int32_t w = 0, h = 0;
  b.getPageSizeAt(2, 300, 300, &w, &h);
  EXPECT_EQ(w, 416);  // swapped: 100 x 300 / 72
  EXPECT_EQ(h, 833);
  ASSERT_NE(b.getPageBox(2, "media"), nullptr);
  EXPECT_EQ(b.getPageBox(2, "media")->x2, 300);
  EXPECT_EQ(b.getPageBox(2, "crop")->x2, 200);
  EXPECT_EQ(b.getPageBox(2, "ink"), nullptr);
}

TEST_F(PdfViewerTest, DocumentInformationInBothTextForms) {
  const std::string path = WritePdf("info", 1, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf},
                                    "<< /Title <FEFF00410042> /Author (AB) /Subject 12 >>");
  PdfDocBackend b(0, 16000000, 5, 0, 0, 1);
  ASSERT_TRUE(b.openFile(path.c_str(), nullptr, nullptr));
  const KrString ab("AB");
  EXPECT_TRUE(b.getDocInfo("Title") == ab);
  EXPECT_TRUE(b.getDocInfo("Author") == ab);
  EXPECT_TRUE(b.getDocInfo("Subject").isEmpty());
  EXPECT_TRUE(b.getDocInfo("Keywords").isEmpty());
}

TEST_F(PdfViewerTest, LongDocumentInformationComesWhole) {
  std::string title(700, 'x'), wide = "FEFF";
  title.back() = 'y';
  for (int i = 0; i < 600; ++i) wide += "0041";
  wide += "0042";
  const std::string path = WritePdf("info-long", 1, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf},
                                    "<< /Title (" + title + ") /Author <" + wide + "> >>");
  PdfDocBackend b(0, 16000000, 5, 0, 0, 1);
  ASSERT_TRUE(b.openFile(path.c_str(), nullptr, nullptr));
  const KrString t = b.getDocInfo("Title"), a = b.getDocInfo("Author");
  ASSERT_EQ(t.length(), 700);
  EXPECT_EQ(t.unicode()[699].ucs, 'y');
  ASSERT_EQ(a.length(), 601);
  EXPECT_EQ(a.unicode()[600].ucs, 'B');
}

TEST_F(PdfViewerTest, NotificationsOfOtherPagesAreDroppedButCacheCodesPass) {
  PdfDocBackend b(0, 16000000, 5, 0, 0, 1);
  RecordingSink sink;
  b.setEventSink(&sink);
  b.notify(kPdfNotifyRenderStarted, 1);  // work page 1 is the current page
  b.setCurrentPage(2);
  b.notify(kPdfNotifyRenderStarted, 1);
  b.notify(kPdfNotifyRenderedCached, 1);
  b.notify(kPdfNotifyCacheTrimmed, 1);
  ASSERT_EQ(sink.codes.size(), 3u);
  EXPECT_EQ(sink.codes[0].code, kPdfNotifyRenderStarted);
  EXPECT_EQ(sink.codes[1].code, kPdfNotifyRenderedCached);
  EXPECT_EQ(sink.codes[2].code, kPdfNotifyCacheTrimmed);
}

TEST_F(PdfViewerTest, MainRenderStepRecordsThePageOnce) {
  const std::string path = WritePdf("render", 1, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  PdfDocBackend b(0, 16000000, 5, 0, 0, 1);
  RecordingSink sink;
  ASSERT_TRUE(b.openFile(path.c_str(), nullptr, &sink));
  b.requestMainRender(1, 1, 300, 300, 96, 96, 0, 0, 0, 1, 0);
  ASSERT_EQ(b.queuedRequests(), 1);
  EXPECT_TRUE(b.runNextRequest());
  EXPECT_FALSE(b.runNextRequest() && b.queuedRequests() > 0);
  const PdfDisplayList* list = b.getDisplayList(1);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 1);
  EXPECT_EQ(list->width(), 416);  // 100 points at 300 dpi
  EXPECT_EQ(list->height(), 833);
  EXPECT_TRUE(sink.has(kPdfNotifyRenderStarted));
  EXPECT_TRUE(sink.has(kPdfNotifyRenderFinished));
  EXPECT_TRUE(sink.has(kPdfNotifyRenderedCached));
  EXPECT_EQ(b.getWorkPage(), 0);
  // A cached page is not recorded again.
  sink.codes.clear();
  b.requestMainRender(1, 1, 300, 300, 96, 96, 0, 0, 0, 1, 0);
  while (b.runNextRequest()) {
  }
  EXPECT_FALSE(sink.has(kPdfNotifyRenderStarted));
  EXPECT_EQ(b.getDisplayList(1), list);
}

TEST_F(PdfViewerTest, WindowOfFifteenAroundTheFirstPageIsOneToEight) {
  const std::string path = WritePdf("window", 20, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  PdfDocBackend b(0, 16000000, 15, 0, 0, 1);
  ASSERT_TRUE(b.openFile(path.c_str(), nullptr, nullptr));
  b.requestMainRender(1, 1, 300, 300, 96, 96, 0, 0, 0, 1, 0);
  b.runNextRequest();
  EXPECT_EQ(b.pageTable()->firstCached(), 1);
  EXPECT_EQ(b.pageTable()->lastCached(), 8);
}

TEST_F(PdfViewerTest, BudgetStopsFarPagesAndTrimsOnlyBelowTheMark) {
  const std::string path = WritePdf("budget", 20, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  struct Row {
    int64_t free;
    bool trimmed;
  } rows[] = {{500000, false}, {499999, true}, {600000, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.free);
    PdfDocBackend probe(0, 16000000, 15, 0, 0, 1);
    ASSERT_TRUE(probe.openFile(path.c_str(), nullptr, nullptr));
    const int64_t base = probe.pageTable()->memoryInUse();
    PdfDocBackend b(0, static_cast<int32_t>(base + r.free), 15, 0, 0, 1);
    RecordingSink sink;
    ASSERT_TRUE(b.openFile(path.c_str(), nullptr, &sink));
    b.requestMainRender(1, 5, 300, 300, 96, 96, 0, 0, 0, 1, 0);
    b.setCurrentPage(1);  // page 5 is far from the current page
    b.runNextRequest();
    EXPECT_EQ(sink.has(kPdfNotifyCacheTrimmed), r.trimmed);
    EXPECT_EQ(b.pageTable()->isReady(5, 1), r.free > 500000);
  }
}

TEST_F(PdfViewerTest, OpenFailuresSayWhy) {
  PdfDocBackend b(0, 16000000, 5, 0, 0, 1);
  EXPECT_FALSE(b.openFile("/nonexistent/file.pdf", nullptr, nullptr));
  EXPECT_TRUE(b.openFailed());
  const std::string junk = ::testing::TempDir() + "/pdf-viewer-junk.pdf";
  std::ofstream(junk, std::ios::binary) << "this is not a PDF file at all\n";
  KrGetContext()->m_status.nStatus = 1;
  EXPECT_FALSE(b.openFile(junk.c_str(), nullptr, nullptr));
  EXPECT_FALSE(b.isOpen());
  EXPECT_EQ(KrGetContext()->m_status.nStatus, -4) << "no header";
  const std::string enc = KrCorpusDir() + "/pdf/qpdf-20-pages.pdf";
  if (KrReadFile(enc).empty()) GTEST_SKIP() << "no corpus";
  KrGetContext()->m_status.nStatus = 1;
  EXPECT_FALSE(b.openFile(enc.c_str(), nullptr, nullptr));
  EXPECT_EQ(KrGetContext()->m_status.nStatus, -5);
  KrGetContext()->m_status.nStatus = 1;
  EXPECT_FALSE(b.openFile(enc.c_str(), "wrong", nullptr));
  EXPECT_EQ(KrGetContext()->m_status.nStatus, -22);
  ASSERT_TRUE(b.openFile(enc.c_str(), "user", nullptr));
  EXPECT_EQ(b.getPageCount(), 20);
  // The same object opens another file after a failure and after a success.
  const std::string path = WritePdf("reopen", 2, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  ASSERT_TRUE(b.openFile(path.c_str(), nullptr, nullptr));
  EXPECT_EQ(b.getPageCount(), 2);
}

TEST_F(PdfViewerTest, ScaledRenderStoresAPageBitmapOnce) {
  const std::string path = WritePdf("scaled", 2, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  PdfDocBackend b(0, 16000000, 5, 0, 0, 1);
  RecordingSink sink;
  ASSERT_TRUE(b.openFile(path.c_str(), nullptr, &sink));
  // Nothing recorded yet: the step makes no bitmap.
  b.requestScaledRender(3, 1, 50, 100, 50, 100, 0, 1);
  b.runNextRequest();
  EXPECT_FALSE(b.pageTable()->isReady(1, 0));
  b.requestMainRender(1, 1, 300, 300, 96, 96, 0, 0, 0, 1, 0);
  b.runNextRequest();
  const int64_t before = b.pageTable()->memoryInUse();
  b.requestScaledRender(3, 1, 50, 100, 50, 100, 0, 1);
  b.requestScaledRender(3, 1, 50, 100, 50, 100, 0, 1);  // already queued
  EXPECT_EQ(b.queuedRequests(), 1);
  b.runNextRequest();
  ASSERT_TRUE(b.pageTable()->isReady(1, 0));
  EXPECT_TRUE(sink.has(kPdfNotifyScaledReady));
  const krskia::SkiaBitmap* bm = b.pageTable()->getRecord(1, false)->bitmap;
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(bm->width(), 50);
  EXPECT_EQ(bm->height(), 100);
  EXPECT_EQ(bm->getColor(10, 50), 0xFFFF0000u);
  EXPECT_EQ(bm->getColor(40, 50), 0xFFFFFFFFu);
  EXPECT_EQ(b.pageTable()->memoryInUse(), before + 50 * 2 * 100);
  // Made at that size: not queued again.
  b.requestScaledRender(3, 1, 50, 100, 50, 100, 0, 1);
  EXPECT_EQ(b.queuedRequests(), 0);
}

TEST_F(PdfViewerTest, APrivateRenderPutsTheViewersRequestsBack) {
  const std::string path = WritePdf("private", 3, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  PdfDocBackend b(0, 16000000, 5, 0, 0, 1);
  RecordingSink viewer, exporter;
  ASSERT_TRUE(b.openFile(path.c_str(), nullptr, &viewer));
  b.requestMainRender(1, 2, 300, 300, 96, 96, 0, 0, 0, 1, 0);
  b.beginPrivateRender(&exporter);
  EXPECT_EQ(b.eventSink(), &exporter);
  while (b.runNextRequest()) {
  }
  b.requestMainRender(1, 3, 300, 300, 96, 96, 0, 0, 0, 1, 0);
  b.runNextRequest();
  EXPECT_TRUE(exporter.has(kPdfNotifyRenderedCached));
  b.endPrivateRender();
  EXPECT_EQ(b.eventSink(), &viewer);
  // The viewer's page is asked for again, and it is current once more.
  ASSERT_GE(b.queuedRequests(), 1);
  EXPECT_EQ(b.queuedRequest(0)->page, 2);
  EXPECT_EQ(b.currentPage(), 2);
  b.endPrivateRender();  // unpaired: nothing happens
  EXPECT_EQ(b.eventSink(), &viewer);
}

TEST_F(PdfViewerTest, ImageCacheFindsByKeys) {
  PdfDocBackend b(0, 16000000, 5, 0, 0, 1);
  std::unique_ptr<PdfBitmap> source(PdfBitmap::create(4, 4, krskia::SkiaConfig::rgb565));
  source->erase(0xFFFF0000u);
  ASSERT_TRUE(b.addImage(source.get(), 6, 2, 3, 7, 9));
  ASSERT_TRUE(b.addImage(source.get(), 2, 2, 3, 9, 9));
  PdfBitmap empty(krskia::SkiaBitmap{});
  EXPECT_FALSE(b.addImage(&empty, 2, 2, 4, 1, 1));
  EXPECT_EQ(b.imageCount(), 2);
  const PdfBitmap* loose = b.findImage(3, 9, false);
  const PdfBitmap* exact = b.findImage(3, 9, true);
  ASSERT_NE(loose, nullptr);
  ASSERT_NE(exact, nullptr);
  EXPECT_EQ(loose->width(), 6);  // the first with the second key
  EXPECT_EQ(exact->width(), 2);  // both keys
  EXPECT_EQ(loose->getPixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(loose->getPixel(5, 1), 0u);  // beyond the source: transparent
  int32_t w = 0, h = 0;
  ASSERT_TRUE(b.findImageSize(3, &w, &h));
  EXPECT_EQ(w, 6);
  EXPECT_TRUE(b.hasImage(3, 7, 9));
  EXPECT_FALSE(b.hasImage(3, 9, 7));
  PdfDisplayList list(1, 1), none(1, 1);
  list.append(new PdfPathItem(nullptr));
  b.setSlotList(17, &list);
  b.setSlotList(2, &none);  // empty lists are not kept
  b.setSlotList(18, &list);
  EXPECT_EQ(b.getSlotList(17), &list);
  EXPECT_EQ(b.getSlotList(2), nullptr);
  EXPECT_EQ(b.getSlotList(18), nullptr);
}

// ---- Page view -------------------------------------------------------------

uint32_t Pixel(const void* pixels, int32_t width, int32_t x, int32_t y) {
  const uint16_t v = static_cast<const uint16_t*>(pixels)[y * width + x];
  const uint32_t r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
  return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

void RunAll(PdfPageView& view) {
  for (int i = 0; i < 100 && view.hasPendingWork(); ++i) view.step();
}

TEST_F(PdfViewerTest, ScreenShowsTheWholePageCentred) {
  const std::string path = WritePdf("screen", 1, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  PdfPageView view(300, 300);
  view.setBackground(0xFF404040u);
  ASSERT_TRUE(view.open(path.c_str(), nullptr, 1));
  RunAll(view);
  ASSERT_TRUE(view.isPageReady(1));
  int32_t w = 0, h = 0;
  const void* px = view.screenImage(&w, &h);
  ASSERT_NE(px, nullptr);
  ASSERT_EQ(w, 300);
  ASSERT_EQ(h, 300);
  // The 1:2 page fits as 150 x 300 from x = 75: red left half, white right.
  struct Row {
    int32_t x, y;
    uint32_t rgb;
  } rows[] = {{20, 150, 0x424142},  {80, 150, 0xFF0000},  {145, 20, 0xFF0000},
              {155, 150, 0xFFFFFF}, {220, 280, 0xFFFFFF}, {280, 150, 0x424142}};
  for (const Row& r : rows) EXPECT_EQ(Pixel(px, w, r.x, r.y), r.rgb) << r.x << "," << r.y;
}

// The host asks for the screen after every step; the single-page screen
// paints the page's display list only when its picture changed, and draws
// the annotations over it afresh each time.
TEST_F(PdfViewerTest, TheSinglePageScreenPaintsItsPageAgainOnlyWhenThePictureChanged) {
  // Page 1 red in its top left quarter, page 2 blue in its right half.
  const std::string path = WritePdf("screenkept", 2, {"/MediaBox [0 0 100 200]"},
                                    {"1 0 0 rg 0 100 50 100 re f", "0 0 1 rg 50 0 50 200 re f"});
  PdfPageView view(300, 300);
  ASSERT_TRUE(view.open(path.c_str(), nullptr, 1));
  RunAll(view);
  int32_t w = 0, h = 0;
  auto screen = [&] {
    const void* px = view.screenImage(&w, &h);
    EXPECT_NE(px, nullptr);
    const auto* p = static_cast<const uint16_t*>(px);
    return px != nullptr ? std::vector<uint16_t>(p, p + size_t(w) * size_t(h)) : std::vector<uint16_t>();
  };
  std::vector<uint16_t> last = screen();
  ASSERT_EQ(view.screenPicturePaints(), 1);
  EXPECT_EQ(screen(), last);
  EXPECT_EQ(view.screenPicturePaints(), 1) << "nothing changed: the picture is kept";
  // A host that wrote into the image it was lent gets the picture back.
  std::memset(view.screenImage(nullptr, nullptr), 0, size_t(w) * size_t(h) * 2);
  EXPECT_EQ(screen(), last);
  struct Change {
    const char* what;
    bool shows;  // whether the screen looks different afterwards
    std::function<void()> apply;
  } const changes[] = {
      {"background", true, [&] { view.setBackground(0xFF204060u); }},
      {"zoom", true, [&] { view.setZoom(30000); }},
      {"scroll", true, [&] { view.scrollBy(15, 40); }},
      {"page", true, [&] { view.gotoPage(2), RunAll(view); }},
      {"page recorded again", false, [&] {
         view.backend()->pageTable()->dropPage(2);
         view.gotoPage(2), RunAll(view);
       }},
  };
  int32_t paints = view.screenPicturePaints();
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply();
    const std::vector<uint16_t> now = screen();
    EXPECT_EQ(view.screenPicturePaints(), ++paints);
    if (c.shows) EXPECT_NE(now, last);
    last = now;
  }
  // An annotation added, selected and let go: drawn over the kept picture.
  view.setZoom(0);
  last = screen();
  PdfAnnotStore* store = view.backend()->annotStore();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->addEntry(PdfAnnotEntry::makeRect(2, {250, 150, 400, 300}, kPdfAnnotGeometryRects,
                                                      kPdfAnnotHighlight, 0xFFFFFF00u, 0)));
  // The markup's appearance is drawn with the page, recorded again.
  view.gotoPage(2), RunAll(view);
  std::vector<uint16_t> now = screen();
  EXPECT_NE(now, last) << "the added annotation shows";
  last = now;
  paints = view.screenPicturePaints();
  view.controller()->selectAnnotation(2, 0);
  now = screen();
  EXPECT_NE(now, last) << "the selected annotation shows its frame";
  view.controller()->selectAnnotation(0, 0);
  EXPECT_EQ(screen(), last) << "and loses it";
  EXPECT_EQ(view.screenPicturePaints(), paints);
  view.setScreenSize(200, 300);
  screen();
  EXPECT_EQ(w, 200);
  EXPECT_EQ(view.screenPicturePaints(), paints + 1);
}

// Every page move clears the search first. On a single page the screen is
// the view's own image, so the clear must not paint the controller's unseen
// picture (it cost as much as the page), yet the notice owed after a paint
// still reaches the host; in the laid-out modes the clear repaints.
TEST_F(PdfViewerTest, ClearingTheSearchOnASinglePageSendsTheOwedNoticeWithoutPainting) {
  const std::string path = WritePdf("clearsearch", 2, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  PdfPageView view(300, 300);
  ASSERT_TRUE(view.open(path.c_str(), nullptr, 1));
  RunAll(view);
  ASSERT_NE(view.screenImage(nullptr, nullptr), nullptr);
  int32_t code = 0;
  view.controller()->paintedOnce = 0;
  view.setPendingEvent(14, nullptr);
  view.clearSearch();
  EXPECT_EQ(view.controller()->paintedOnce, 0);
  view.getPendingEvent(&code);
  EXPECT_EQ(code, -1);

  ASSERT_EQ(view.setLayoutMode(kPdfLayoutContinuous), 1);
  RunAll(view);
  view.controller()->paintedOnce = 0;
  view.clearSearch();
  EXPECT_EQ(view.controller()->paintedOnce, 1);
}

TEST_F(PdfViewerTest, APageDrawsWholeIntoAnyBitmap) {
  const std::string path = WritePdf("thumb", 2, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  PdfPageView view(300, 300);
  view.setBackground(0xFF000000u);
  ASSERT_TRUE(view.open(path.c_str(), nullptr, 1));
  // Page 2 is not recorded yet: the drawing records it first.
  EXPECT_FALSE(view.isPageReady(2));
  std::vector<uint16_t> pixels(60 * 60);
  krskia::SkiaBitmap target;
  ASSERT_TRUE(target.setExternalPixels(krskia::SkiaConfig::rgb565, 60, 60, 120, pixels.data()));
  ASSERT_TRUE(view.drawPageInto(2, &target));
  EXPECT_TRUE(view.isPageReady(2));
  EXPECT_EQ(view.currentPage(), 1);
  // 30 x 60 centred from x = 15: red, then white; black outside.
  EXPECT_EQ(Pixel(pixels.data(), 60, 5, 30), 0x000000u);
  EXPECT_EQ(Pixel(pixels.data(), 60, 20, 30), 0xFF0000u);
  EXPECT_EQ(Pixel(pixels.data(), 60, 40, 30), 0xFFFFFFu);
  EXPECT_FALSE(view.drawPageInto(3, &target));
  EXPECT_FALSE(view.drawPageInto(0, &target));
}

TEST_F(PdfViewerTest, HostSettingsAndZoomQueriesOfThePageView) {
  PdfPageView view(300, 300);
  // Without a document: the neutral answers and the settings' defaults.
  EXPECT_EQ(view.getZoom(false), -1);
  EXPECT_FLOAT_EQ(view.getMinZoom(), 1.0f);
  EXPECT_FLOAT_EQ(view.getMaxZoom(), 400.0f);
  EXPECT_FALSE(view.isSpecialMode());
  EXPECT_TRUE(view.getCentringFlag());
  EXPECT_TRUE(view.getPagingFlag());
  EXPECT_EQ(view.getDoubleTapZoom(), 100);
  EXPECT_EQ(view.getLandscapeZoomRule(), 1);
  EXPECT_EQ(view.getPortraitZoomRule(), 1);
  EXPECT_EQ(view.getEditTool(), 0);
  int32_t x = 7, y = 7, code = 0;
  view.getScrollOrigin(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  view.getDocumentExtent(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_FALSE(view.isPageLoaded(1));
  EXPECT_EQ(view.getPendingEvent(&code), nullptr);
  EXPECT_EQ(code, -1);
  EXPECT_TRUE(view.scrollToPoint(1, 10, 10));

  const std::string path = WritePdf("zooms", 3, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  ASSERT_TRUE(view.open(path.c_str(), nullptr, 1));
  view.setViewMode(kPdfLayoutContinuous);
  RunAll(view);
  PdfPageLayout* layout = view.layout();
  ASSERT_NE(layout, nullptr);
  const float fitPage = float(layout->fitPageZoom());
  // A minimum below 3 stands for the fit-page zoom; the controller reads it.
  struct Limit {
    float min, max, wantMin, wantMax;
  } limits[] = {{2.5f, 400, fitPage, 400}, {50, 300, 50, 300}, {3, 400, 3, 400}};
  for (const Limit& l : limits) {
    view.setZoomLimits(l.min, l.max);
    EXPECT_FLOAT_EQ(view.getMinZoom(), l.wantMin) << l.min;
    EXPECT_FLOAT_EQ(view.minimumZoom(), l.wantMin) << l.min;
    EXPECT_FLOAT_EQ(view.getMaxZoom(), l.wantMax) << l.max;
  }
  // Fit codes resolve through the layout.
  PdfViewDocument* doc = view.controller()->getDocument();
  struct Zoom {
    float code;
    double want;
  } zooms[] = {{kPdfZoomFitPage, layout->fitPageZoom()},
               {kPdfZoomFitWidth, layout->fitWidthZoom()},
               {kPdfZoomFitHeight, layout->fitHeightZoom()},
               {150.7f, 150}};
  for (const Zoom& z : zooms) {
    doc->zoom = z.code;
    EXPECT_EQ(view.getZoom(false), int32_t(z.want)) << z.code;
    EXPECT_EQ(view.getZoom(true), int32_t(z.want)) << z.code;
  }
  // Text-reflow mode has limits of its own and answers its own zoom
  // unless the raw zoom is asked.
  ASSERT_TRUE(view.setReflow(true, 150));
  EXPECT_FLOAT_EQ(view.getMinZoom(), 75.0f);
  EXPECT_FLOAT_EQ(view.getMaxZoom(), 200.0f);
  EXPECT_EQ(view.getZoom(false), 150);
  ASSERT_TRUE(view.setReflow(false, 0));

  // Settings the controller reads back.
  view.setDoubleTapZoom(2);
  view.setZoomRules(3, 4);
  view.setSpecialMode(true);
  EXPECT_EQ(view.doubleTapZoomRule(), 2);
  EXPECT_EQ(view.landscapeZoomRule(), 3);
  EXPECT_EQ(view.portraitZoomRule(), 4);
  EXPECT_TRUE(view.isSpecialMode());
  int payload = 0;
  view.setPendingEvent(14, &payload);
  EXPECT_EQ(view.getPendingEvent(&code), &payload);
  EXPECT_EQ(code, 14);

  // Loaded pages hold their recording and their complete text.
  for (int32_t p = 1; p <= 3; ++p) {
    const bool recorded = view.backend()->pageTable()->getDisplayList(p) != nullptr;
    EXPECT_EQ(view.isPageLoaded(p), recorded && doc->isPageTextReady(p)) << p;
  }
  EXPECT_FALSE(view.isPageLoaded(9));
  // The extent is the laid-out document's; a page point goes to the view's
  // centre.
  int32_t w = 0, h = 0;
  view.getDocumentExtent(&w, &h);
  EXPECT_GT(h, 300);
  EXPECT_TRUE(view.scrollToPoint(2, 50, 300));
  double vx = 0, vy = 0;
  view.controller()->pageToView(2, 50, 300, &vx, &vy);
  EXPECT_NEAR(vy, 150, 1.0);
  view.getScrollOrigin(&x, &y);
  EXPECT_EQ(y, doc->scrollY);
  // A new background is drawn at once around the pages.
  view.setBackgroundColor(0xFF00FF00u);
  EXPECT_EQ(view.getBackgroundColor(), 0xFF00FF00u);
}

TEST_F(PdfViewerTest, ARectangleGoneToStandsNearTheViewsCorner) {
  const std::string path = WritePdf("rects", 4, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  struct Case {
    uint32_t layout;
    int32_t mode, page;
    float rect[4];
  } cases[] = {
      {kPdfLayoutContinuous, 0, 3, {10, 500, 60, 520}},
      {kPdfLayoutContinuous, 1, 2, {0, 700, 40, 720}},
      {kPdfLayoutContinuous, 2, 4, {20, 100, 30, 110}},
      {kPdfLayoutContinuous | kPdfLayoutHorizontal, 0, 3, {200, 40, 250, 60}},
  };
  for (const Case& c : cases) {
    PdfPageView view(300, 300);
    ASSERT_TRUE(view.open(path.c_str(), nullptr, 1));
    view.setZoomLimits(10, 400);
    view.setViewMode(c.layout);
    view.controller()->setZoom(0, 150, nullptr, 0);
    RunAll(view);
    view.gotoRect(c.page, c.mode, c.rect);
    EXPECT_EQ(view.controller()->getCurrentPage(), c.page) << c.mode;
    EXPECT_EQ(view.controller()->getDocument()->pending.kind, 0) << c.mode;
    double vx = 0, vy = 0;
    view.controller()->pageToView(c.page, c.rect[0], c.rect[1], &vx, &vy);
    // Along the flow the corner is 96 pixels in (unless the document's end
    // stops the scroll first).
    const bool across = (c.layout & kPdfLayoutHorizontal) != 0;
    int32_t w = 0, h = 0, x = 0, y = 0;
    view.getDocumentExtent(&w, &h);
    view.getScrollOrigin(&x, &y);
    const bool atEnd = across ? x + 300 >= w : y + 300 >= h;
    if (!atEnd) EXPECT_NEAR(across ? vx : vy, 96, 1.0) << c.mode;
  }
  // Without a document nothing happens.
  PdfPageView none(300, 300);
  const float r[4] = {0, 0, 1, 1};
  none.gotoRect(1, 0, r);
  EXPECT_EQ(none.getZoom(false), -1);
}

TEST_F(PdfViewerTest, RefreshingARecordedPageAsksForItsBitmapAgain) {
  const std::string path = WritePdf("refresh", 3, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  PdfPageView view(300, 300);
  EXPECT_EQ(view.refreshPage(1), 0);
  ASSERT_TRUE(view.open(path.c_str(), nullptr, 1));
  view.setViewMode(kPdfLayoutContinuous);
  RunAll(view);
  PdfPageTable* table = view.backend()->pageTable();
  ASSERT_NE(table->getDisplayList(1), nullptr);
  auto queuedScaled = [&](int32_t page) {
    for (int32_t i = 0; i < view.backend()->queuedRequests(); ++i) {
      const PdfQueuedRequest* q = view.backend()->queuedRequest(i);
      if (q->kind == 3 && q->page == page) return true;
    }
    return false;
  };
  // A recorded page loses its bitmap and gets a scaled render at the
  // layout's size; the controller goes to it.
  EXPECT_EQ(view.refreshPage(1), 1);
  const PdfPageRecord* r = table->getRecord(1, false);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->bitmap, nullptr);
  EXPECT_TRUE(queuedScaled(1));
  EXPECT_EQ(view.controller()->getCurrentPage(), 1);
  RunAll(view);
  r = table->getRecord(1, false);
  ASSERT_NE(r, nullptr);
  ASSERT_NE(r->bitmap, nullptr);
  const PdfLayoutRect box = view.layout()->pageRect(1, true);
  EXPECT_EQ(r->bitmap->width(), box.right - box.left);
  // A page without its recording only becomes the current page.
  table->dropPage(3);
  EXPECT_EQ(view.refreshPage(3), 1);
  EXPECT_FALSE(queuedScaled(3));
  EXPECT_EQ(view.controller()->getCurrentPage(), 3);
  EXPECT_EQ(view.refreshPage(9), 1);
}

TEST_F(PdfViewerTest, LayoutModesRefuseWhatTheDocumentCannotShow) {
  const std::string one = WritePdf("mode1", 1, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  const std::string three = WritePdf("mode3", 3, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  struct Case {
    const std::string* file;
    uint32_t mode;
    int32_t answer;
    uint32_t layoutMode;  // the document's afterwards (low bits)
  } cases[] = {
      {&one, kPdfLayoutFacing, 1, kPdfViewSinglePage},
      {&one, kPdfLayoutCover, 1, kPdfViewSinglePage},
      {&one, 0x80000u, 1, kPdfViewSingleDocument},
      {&three, 0x80000u, 3, kPdfViewSinglePage},
      {&three, kPdfLayoutContinuous, 1, kPdfViewContinuous},
      {&three, kPdfLayoutFacing, 1, kPdfViewFacing},
      {&three, 32, 1, kPdfViewPageFlip},
  };
  for (const Case& c : cases) {
    PdfPageView view(300, 300);
    view.setBackground(0xFF404040u);
    EXPECT_EQ(view.setLayoutMode(c.mode), 0);
    ASSERT_TRUE(view.open(c.file->c_str(), nullptr, 1));
    RunAll(view);
    EXPECT_EQ(view.setLayoutMode(c.mode), c.answer) << c.mode;
    PdfViewDocument* doc = view.controller()->getDocument();
    EXPECT_EQ(doc->layoutMode(), c.layoutMode) << c.mode;
    // Page flip shows its pages on black; the host's colour stays kept.
    EXPECT_EQ(view.backgroundColor(), c.layoutMode == kPdfViewPageFlip ? 0xFF000000u : 0xFF404040u)
        << c.mode;
    EXPECT_EQ(view.getBackgroundColor(), 0xFF404040u);
  }
  // A changed mode shows its pages at the fit-page zoom.
  PdfPageView view(300, 300);
  ASSERT_TRUE(view.open(three.c_str(), nullptr, 1));
  view.setZoomLimits(10, 400);
  view.controller()->setZoom(0, 250, nullptr, 0);
  ASSERT_EQ(view.setLayoutMode(kPdfLayoutContinuous), 1);
  EXPECT_EQ(view.getZoom(false), int32_t(view.layout()->fitPageZoom()));
  EXPECT_EQ(view.viewMode() & 0xFFFFu, kPdfLayoutContinuous);
  ASSERT_EQ(view.setLayoutMode(32), 1);
  ASSERT_EQ(view.setLayoutMode(kPdfLayoutSinglePage), 1);
  EXPECT_EQ(view.controller()->getDocument()->layoutMode(), kPdfViewSinglePage);
}

TEST_F(PdfViewerTest, HostZoomsPickFitsAndSwitchFacingLayouts) {
  const std::string path = WritePdf("hostzoom", 4, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  PdfPageView view(300, 300);
  EXPECT_EQ(view.setZoom(1, 100, 1), 0);
  ASSERT_TRUE(view.open(path.c_str(), nullptr, 1));
  view.setZoomLimits(10, 400);
  ASSERT_EQ(view.setLayoutMode(kPdfLayoutContinuous), 1);
  PdfPageLayout* l = view.layout();
  struct Case {
    int32_t zoom, rule;
    double want;
    int32_t fitRule;
  } cases[] = {
      {1, 1, l->fitPageZoom(), 1},  {2, 2, l->fitWidthZoom(), 2}, {3, 8, l->fitHeightZoom(), 8},
      {4, 5, l->fitPageZoom(), 4},  {150, 0, 150, 4},             {25, 2, 25, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(view.setZoom(1, c.zoom, c.rule), 1);
    EXPECT_EQ(view.getZoom(false), int32_t(c.want)) << c.zoom;
    EXPECT_EQ(view.fitRule(), c.fitRule) << c.zoom;
    int32_t code = 0;
    view.getPendingEvent(&code);
    if (code != -1) EXPECT_EQ(code, 14);  // a paint may have posted it already
  }
  // Out of range: only the fit rule changes.
  EXPECT_EQ(view.setZoom(1, 500, 1), 1);
  EXPECT_EQ(view.getZoom(false), 25);
  EXPECT_EQ(view.fitRule(), 1);
  // Facing: zooming in shows single pages, zooming back to the minimum
  // returns to facing.
  ASSERT_EQ(view.setLayoutMode(kPdfLayoutFacing), 1);
  PdfViewDocument* doc = view.controller()->getDocument();
  ASSERT_EQ(doc->layoutMode(), kPdfViewFacing);
  view.setZoom(1, 150, 1);
  EXPECT_EQ(doc->layoutMode(), kPdfViewSinglePage);
  EXPECT_EQ(view.getZoom(false), 150);
  view.setZoom(1, 10, 1);
  EXPECT_EQ(doc->layoutMode(), kPdfViewFacing);
  // Another kind is the text-reflow zoom, applied up to 200.
  ASSERT_EQ(view.setLayoutMode(kPdfLayoutContinuous), 1);
  ASSERT_TRUE(view.setReflow(true, 100));
  EXPECT_EQ(view.setZoom(0, 300, 0), 1);
  EXPECT_TRUE(view.isReflow());
  EXPECT_EQ(view.getZoom(false), 200);
  EXPECT_EQ(view.setZoom(0, 20, 0), 1);  // outside 25..400: nothing
  EXPECT_EQ(view.getZoom(false), 200);
  // A layout change keeps text-reflow mode; the page zoom under it becomes
  // the fit-page zoom.
  ASSERT_EQ(view.setLayoutMode(kPdfLayoutSinglePage), 1);
  EXPECT_TRUE(view.isReflow());
  EXPECT_EQ(view.getZoom(false), 200);
  EXPECT_EQ(view.getZoom(true), int32_t(view.layout()->fitPageZoom()));
}

// Paging through a long file keeps the cached pages inside the window and
// the budget: the charge does not grow with the pages seen.
TEST_F(PdfViewerTest, PagingThroughFiveHundredPagesStaysInsideTheBudget) {
  const std::string path = WritePdf(
      "long", 500, {"/MediaBox [0 0 612 792]"},
      {"0 0 1 rg 10 10 m 600 10 l 600 780 l 10 780 l h f 1 0 0 RG 5 w 20 20 m 590 770 l S"});
  PdfPageView view(200, 260);
  ASSERT_TRUE(view.open(path.c_str(), nullptr, 1));
  int64_t most = 0;
  for (int32_t p = 1; p <= 500; p += 3) {
    view.gotoPage(p);
    RunAll(view);
    ASSERT_TRUE(view.isPageReady(p)) << p;
    PdfPageTable* table = view.backend()->pageTable();
    most = std::max(most, table->memoryInUse());
    EXPECT_LE(table->lastCached() - table->firstCached() + 1, view.backend()->cacheWindow());
    if (p > 10) {
      EXPECT_FALSE(table->isReady(p - 9, 1)) << p;
    }
  }
  EXPECT_LE(most, view.backend()->cacheBudget());
}

// A view whose first renders of a page raise, as a time budget or a
// damaged stream does in the middle of a page.
class FailingView : public PdfPageView {
 public:
  FailingView(int32_t failures) : PdfPageView(100, 100), m_failures(failures) {}
  void notify(int32_t code, int32_t argument) override {
    if (code == kPdfNotifyRenderStarted && m_failures-- > 0) KibRaise(KrGetContext(), 7);
    PdfPageView::notify(code, argument);
  }
  int32_t m_failures;
};

TEST_F(PdfViewerTest, AFailedStepLeavesTheViewUsableAndTheNextStepGoesOn) {
  const std::string path = WritePdf("fail", 3, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  FailingView view(1);
  ASSERT_TRUE(view.open(path.c_str(), nullptr, 1));
  EXPECT_FALSE(view.step());  // page 1 raised
  EXPECT_FALSE(view.isPageReady(1));
  RunAll(view);
  EXPECT_TRUE(view.isPageReady(1));
  EXPECT_EQ(view.backend()->getDisplayList(1)->count(), 1);
  int32_t w = 0, h = 0;
  EXPECT_NE(view.screenImage(&w, &h), nullptr);
}

TEST_F(PdfViewerTest, APageThatAlwaysFailsIsShownEmpty) {
  const std::string path = WritePdf("always", 1, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  FailingView view(1000);
  ASSERT_TRUE(view.open(path.c_str(), nullptr, 1));
  RunAll(view);
  EXPECT_FALSE(view.hasPendingWork());
  ASSERT_TRUE(view.isPageReady(1));
  EXPECT_EQ(view.backend()->getDisplayList(1)->count(), 0);
}

TEST_F(PdfViewerTest, PagingMovesAndClamps) {
  const std::string path = WritePdf("paging", 4, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  PdfPageView view(100, 100);
  ASSERT_TRUE(view.open(path.c_str(), nullptr, 1));
  const int32_t rows[][2] = {{3, 3}, {9, 4}, {0, 1}, {-2, 1}, {2, 2}};
  for (const auto& r : rows) {
    ASSERT_TRUE(view.gotoPage(r[0]));
    EXPECT_EQ(view.currentPage(), r[1]) << r[0];
    RunAll(view);
    EXPECT_TRUE(view.isPageReady(r[1]));
  }
}

// ---- Page layout -----------------------------------------------------------

// Page sizes of a fixture, in page units (300 dpi).
class FixedSizes : public PdfPageSizeSource {
 public:
  explicit FixedSizes(std::vector<std::pair<int32_t, int32_t>> sizes) : m_sizes(std::move(sizes)) {}
  int32_t layoutPageCount() const override { return static_cast<int32_t>(m_sizes.size()); }
  void layoutPageSize(int32_t page, int32_t dpiX, int32_t dpiY, int32_t* w,
                      int32_t* h) const override {
    ++fetched;
    *w = m_sizes[size_t(page - 1)].first * dpiX / 300;
    *h = m_sizes[size_t(page - 1)].second * dpiY / 300;
  }
  mutable int32_t fetched = 0;

 private:
  std::vector<std::pair<int32_t, int32_t>> m_sizes;
};

TEST_F(PdfViewerTest, LayoutStacksPagesAndKnowsTheFirstTen) {
  FixedSizes sizes(std::vector<std::pair<int32_t, int32_t>>(12, {600, 900}));
  PdfPageLayout layout(&sizes, 400, 500, 7200, 0, kPdfLayoutContinuous, 0);
  EXPECT_EQ(sizes.fetched, 10);
  layout.setZoom(150, 1);  // 150 dpi: pages of 300 x 450
  EXPECT_EQ(layout.marginY(), 5);
  const PdfLayoutRect r1 = layout.pageRect(1, false), r2 = layout.pageRect(2, false);
  EXPECT_EQ(r1.right - r1.left, 300);
  EXPECT_EQ(r1.bottom - r1.top, 450);
  EXPECT_EQ(r1.left, 50);  // centred in the 400-pixel view
  EXPECT_EQ(r1.top, 5);
  EXPECT_EQ(r2.top, 450 + 10);
  // Page 11 takes page 1's size until it is fetched.
  EXPECT_EQ(layout.pageRect(11, false).top, 10 * 450 + 55);
  int32_t w = 0, h = 0;
  layout.documentSize(&w, &h);
  EXPECT_EQ(w, 310);
  EXPECT_EQ(h, 12 * 450 + 12 * 5 + 5);
  EXPECT_EQ(layout.pageAt(0), 1);
  EXPECT_EQ(layout.firstVisiblePage(460), 2);
  EXPECT_EQ(layout.lastVisiblePage(2, 460), 3);
  EXPECT_DOUBLE_EQ(layout.resolutionFor(100), 100);
}

TEST_F(PdfViewerTest, LayoutCentresASinglePageAndFitsIt) {
  FixedSizes sizes({{600, 900}});
  PdfPageLayout layout(&sizes, 400, 500, 7200, 0, kPdfLayoutSinglePage, 0);
  // Fit page: (500 - 10) x 300 / 900 = 163.3 dpi.
  EXPECT_NEAR(layout.fitPageZoom(), 490.0 * 300 / 900, 1e-9);
  layout.setZoom(100, 1);  // 200 x 300 pixels, smaller than the view both ways
  // The gap above the page is half of what the page leaves of the view
  // plus 4; the page is then too tall for a further centring.
  EXPECT_EQ(layout.marginY(), 104);
  PdfLayoutRect r = layout.pageRect(1, false);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 104);
  // At 50 dpi (100 x 150) it is centred between its gaps.
  layout.setZoom(50, 1);
  EXPECT_EQ(layout.marginY(), 40 + 4 + 135);
  r = layout.pageRect(1, false);
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(r.top, 179);
  // One page: the document repeats the top gap below the page.
  int32_t h = 0;
  layout.documentSize(nullptr, &h);
  EXPECT_EQ(h, r.bottom + layout.marginY() + r.top - layout.marginY());
}

TEST_F(PdfViewerTest, AlignmentPlacesTheColumnAndTheGapSettingItsRows) {
  // A column in a view narrower than its widest page: at 100 dpi page 1 is
  // 200 pixels wide in a 150-pixel view, page 2 100 pixels.
  FixedSizes sizes({{600, 900}, {300, 900}});
  PdfPageLayout layout(&sizes, 150, 500, 7200, 0, kPdfLayoutContinuous, 0);
  layout.setZoom(100, 1);
  EXPECT_EQ(layout.alignment(), 2);
  struct Case {
    int32_t alignment, left;
  } cases[] = {{1, 5}, {2, 55}, {3, 25}, {8, 25}};
  for (const Case& c : cases) {
    layout.setViewValid();
    layout.setAlignment(c.alignment);
    EXPECT_EQ(layout.pageRect(2, false).left, c.left) << c.alignment;
    EXPECT_EQ(layout.pageRect(1, false).left, 5) << c.alignment;
    EXPECT_EQ(layout.validRect().right, 0) << c.alignment;  // the whole view is drawn again
  }
  // Without the gap setting the rows close up.
  EXPECT_EQ(layout.pageRect(2, false).top, 300 + 10);
  layout.setGapSetting(0);
  EXPECT_EQ(layout.marginY(), 0);
  EXPECT_EQ(layout.pageRect(2, false).top, 300);

  // A lone page smaller than the view: in the middle, except at the margin
  // (1) or at the top (8).
  FixedSizes one({{600, 900}});
  PdfPageLayout lone(&one, 400, 500, 7200, 0, kPdfLayoutContinuous, 0);
  lone.setZoom(100, 1);  // 200 x 300
  struct LoneCase {
    int32_t alignment, left, top;
  } lones[] = {{2, 100, 100}, {8, 100, 5}, {1, 5, 100}, {3, 100, 100}};
  for (const LoneCase& c : lones) {
    lone.setAlignment(c.alignment);
    const PdfLayoutRect r = lone.pageRect(1, false);
    EXPECT_EQ(r.left, c.left) << c.alignment;
    EXPECT_EQ(r.top, c.top) << c.alignment;
  }
}

TEST_F(PdfViewerTest, TwoVisiblePagesAreCountedAndDescribed) {
  KrSetEngineSetting(100);  // a zoom of 100 % lays pages out at 100 dpi
  PdfViewerInstall();
  const std::string path = WritePdf("visible", 4, {"/MediaBox [0 0 144 144]"}, {kRedLeftHalf});
  ASSERT_NE(PdfViewerLoad(path.c_str(), nullptr, nullptr, nullptr), nullptr);
  auto* viewer = static_cast<PdfViewer*>(PdfViewerCurrent());
  PdfPageView* view = viewer->pageView();
  view->setScreenSize(300, 500);
  view->setViewMode(kPdfLayoutContinuous);
  view->setZoom(20000);  // 144 dpi: pages of 288 x 288
  view->gotoPage(1);
  EXPECT_EQ(KrGetPageDisplayCount(), 2);
  int32_t records[3 * 11] = {};
  EXPECT_EQ(KrGetPageDisplayInfo(records, 3), 0);
  ASSERT_EQ(KrGetPageDisplayInfo(records, 2), 1);
  PdfLayoutRect r2 = view->layout()->pageRect(2, false);
  EXPECT_EQ(records[0], 1);
  EXPECT_EQ(records[1], 288);
  EXPECT_EQ(records[11], 2);
  EXPECT_EQ(records[11 + 4], r2.top - view->layout()->scrollY());
  EXPECT_EQ(records[5], 0);  // inside the screen on the left
  EXPECT_EQ(records[7], 288);
  EXPECT_EQ(records[11 + 8], 500 - records[11 + 4]);
  // Scrolled 30 pixels to the left of the page's edge.
  view->layout()->setScrollOrigin(r2.left + 30, view->layout()->scrollY());
  EXPECT_EQ(KrGetPageDisplayCount(), 2);
  ASSERT_EQ(KrGetPageDisplayInfo(records, 2), 1);
  EXPECT_EQ(records[3], -30);
  EXPECT_EQ(records[5], 30);
  int32_t info[6] = {};  // the page record: words 4 and 5 are inputs
  ASSERT_EQ(KrGetPageInfo(2, info), 1);
  EXPECT_EQ(info[1], r2.top);
  EXPECT_EQ(info[2], 289);
  // The continuous screen shows both pages.
  view->layout()->setScrollOrigin(0, view->layout()->scrollY());
  RunAll(*view);
  int32_t w = 0, h = 0;
  const void* px = view->screenImage(&w, &h);
  ASSERT_NE(px, nullptr);
  const int32_t y2 = r2.top - view->layout()->scrollY() + 10;
  EXPECT_EQ(Pixel(px, w, r2.left + 10, y2), 0xFF0000u);
  EXPECT_EQ(Pixel(px, w, r2.left + 10, 20), 0xFF0000u);
  PdfViewerClose();
  EXPECT_EQ(KrGetPageDisplayCount(), 0);
}

// ---- Touch input -------------------------------------------------------------

struct Posted {
  uint16_t type;
  int32_t a, b, c;
};

void Record(void* data, uint16_t type, int32_t a, int32_t b, int32_t c) {
  static_cast<std::vector<Posted>*>(data)->push_back({type, a, b, c});
}

TEST_F(PdfViewerTest, ASwipeFlicksOrScrolls) {
  struct Row {
    int32_t dx, dy;  // the whole move, in 50 ms
    bool flick;
    int32_t vx, vy;                              // the flick posted
  } rows[] = {{-100, -50, true, -2000, -1000},   // the flick follows the finger
              {-400, -100, true, -4000, -1000},  // 8000 px/s: the larger side is cut to 4000
              {-100, 0, false, 0, 0}};           // no vertical movement: no velocity
  for (const Row& r : rows) {
    std::vector<Posted> events;
    PdfViewBridge bridge(Record, &events);
    bridge.onTouch(0, 500, 500, 1000);
    bridge.onTouch(2, 500 + r.dx / 2, 500 + r.dy / 2, 1025);
    bridge.onTouch(2, 500 + r.dx, 500 + r.dy, 1050);
    bridge.onTouch(1, 500 + r.dx, 500 + r.dy, 1050);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0].type, kPdfEventPress);
    EXPECT_EQ(events[1].type, kPdfEventScroll);
    EXPECT_EQ(events[1].a, -r.dx / 2);
    const Posted& last = events.back();
    EXPECT_EQ(bridge.flingPosted(), r.flick) << r.dx << "," << r.dy;
    if (r.flick) {
      EXPECT_EQ(last.type, kPdfEventFlick);
      EXPECT_EQ(last.a, r.vx);
      EXPECT_EQ(last.b, r.vy);
    } else {
      EXPECT_EQ(last.type, kPdfEventScroll);
    }
    EXPECT_EQ(bridge.touchState(), 3);
  }
}

TEST_F(PdfViewerTest, ATapIsConfirmedHalfASecondAfterItsRelease) {
  std::vector<Posted> events;
  PdfViewBridge bridge(Record, &events);
  bridge.onTouch(0, 30, 40, 1000);
  bridge.onTouch(1, 30, 40, 1080);
  bridge.onTimer(1400);
  EXPECT_EQ(events.size(), 1u);  // only the press so far
  bridge.onTimer(1600);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1].type, kPdfEventTap);
  EXPECT_EQ(events[1].c, 0x1000);
  EXPECT_EQ(events[2].c, 1);
  EXPECT_EQ(events[3].c, 2);
  EXPECT_EQ(bridge.touchState(), 0);
  // A second press within the half second cancels the first tap.
  events.clear();
  bridge.onTouch(0, 30, 40, 2000);
  bridge.onTouch(1, 30, 40, 2050);
  bridge.onTouch(0, 30, 40, 2200);
  bridge.onTimer(2600);
  for (const Posted& e : events) EXPECT_NE(e.type, kPdfEventTap);
  // An unknown action resets the state.
  bridge.onTouch(4, 0, 0, 2700);
  EXPECT_EQ(bridge.touchState(), 0);
}

TEST_F(PdfViewerTest, TimerEventsOfTypes24And23AnswerWithoutTouchingATap) {
  std::vector<Posted> events;
  PdfViewBridge bridge(Record, &events);
  bridge.onTouch(0, 30, 40, 1000);
  bridge.onTouch(1, 30, 40, 1080);
  struct Case {
    uint16_t type;
    uint32_t now, time;
    int32_t answer;
  } cases[] = {{24, 1700, 1000, 1}, {24, 1999, 1000, 1}, {24, 2000, 1000, 0},
               {24, 5000, 1000, 0}, {23, 1700, 1000, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(bridge.onTimer(c.now, c.type, c.time), c.answer) << c.type << " at " << c.now;
  }
  // Past the half second, but only the press is posted: the tap waits for
  // a plain tick.
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(bridge.touchState(), 3);
  EXPECT_EQ(bridge.onTimer(1700), 0);
  EXPECT_EQ(events.size(), 4u);
}

TEST_F(PdfViewerTest, AMoveWithoutAPressPansTheView) {
  std::vector<Posted> events;
  PdfViewBridge bridge(Record, &events);
  // From the last point the bridge knows (none yet: the origin).
  bridge.onTouch(2, 10, 20, 1000);
  bridge.onTouch(2, 10, 20, 1010);  // not moved: nothing
  bridge.onTouch(2, 4, 50, 1020);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, kPdfBridgePan);
  EXPECT_EQ(events[0].a, -10);
  EXPECT_EQ(events[0].b, -20);
  EXPECT_EQ(events[1].a, 6);
  EXPECT_EQ(events[1].b, -30);
  EXPECT_EQ(bridge.touchState(), 0);
  // After a release the moves are the gesture's own again.
  events.clear();
  bridge.onTouch(0, 4, 50, 2000);
  bridge.onTouch(2, 4, 60, 2010);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].type, kPdfEventScroll);
}

// ---- Viewer glue -----------------------------------------------------------

TEST_F(PdfViewerTest, ASecondLoadReplacesTheViewerAndAFailedOneLeavesNone) {
  PdfViewerInstall();
  const std::string a = WritePdf("first", 2, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  const std::string b = WritePdf("second", 3, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  int32_t pages = 0;
  void* first = PdfViewerLoad(a.c_str(), nullptr, nullptr, &pages);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(PdfViewerCurrent(), first);
  // The old document goes before the new one opens (ASan sees a leak otherwise).
  ASSERT_NE(PdfViewerLoad(b.c_str(), nullptr, nullptr, &pages), nullptr);
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(PdfViewerQuery(33, 0, 0, -1, nullptr), 1);
  EXPECT_EQ(PdfViewerLoad("/nonexistent.pdf", nullptr, nullptr, &pages), nullptr);
  EXPECT_EQ(PdfViewerCurrent(), nullptr);
  EXPECT_EQ(PdfViewerQuery(1, 0, 0, -1, nullptr), 0);
  // And the next open works.
  ASSERT_NE(PdfViewerLoad(a.c_str(), nullptr, nullptr, &pages), nullptr);
  PdfViewerClose();
  EXPECT_EQ(PdfViewerCurrent(), nullptr);
}

TEST_F(PdfViewerTest, NumberedCommandsOfTheViewer) {
  PdfViewerInstall();
  const std::string path = WritePdf("commands", 3, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  ASSERT_NE(PdfViewerLoad(path.c_str(), nullptr, nullptr, nullptr), nullptr);
  auto* viewer = static_cast<PdfViewer*>(PdfViewerCurrent());
  EXPECT_EQ(PdfViewerQuery(1, 0, 0, -1, nullptr), 1);
  // Work is queued until the steps ran.
  EXPECT_EQ(PdfViewerQuery(8, 14, 0, -1, nullptr), 1);
  RunAll(*viewer->pageView());
  EXPECT_EQ(PdfViewerQuery(8, 14, 0, -1, nullptr), 0);
  KrPdfScreenImage block{};
  EXPECT_EQ(PdfViewerQuery(4, 0, 0, -1, &block), 1);
  EXPECT_NE(block.pPixels, nullptr);
  EXPECT_GT(block.nWidth, 0);
  EXPECT_EQ(PdfViewerQuery(12, 3, 0, -1, nullptr), 1);
  EXPECT_EQ(PdfViewerQuery(1, 0, 0, -1, nullptr), 3);
  EXPECT_EQ(PdfViewerQuery(7, 0, 0, 15000, nullptr), 1);
  EXPECT_EQ(PdfViewerQuery(6, 0, 0, -1, nullptr), 15000);
  EXPECT_EQ(PdfViewerQuery(10, 0, 0, -1, nullptr), 1);
  // Fitting the page takes the smaller of the width and the height fits.
  EXPECT_EQ(PdfViewerQuery(6, 0, 0, -1, nullptr),
            std::min(PdfViewerQuery(36, 0, 0, -1, nullptr), PdfViewerQuery(37, 0, 0, -1, nullptr)));
  int32_t size[2] = {0, 0};
  PdfViewerQuery(5, 0, 0, 2, size);
  EXPECT_EQ(size[0], 100);
  EXPECT_EQ(size[1], 200);
  EXPECT_EQ(PdfViewerQuery(43, 0, 0, -1, nullptr), 0);
  EXPECT_EQ(KrSetPDFBgColor(0x123456), 1);
  EXPECT_EQ(viewer->pageView()->background(), 0xFF123456u);
  EXPECT_EQ(PdfViewerRenderPage(2), 1);
  EXPECT_EQ(viewer->pageView()->currentPage(), 2);
  EXPECT_EQ(PdfViewerRenderPage(4), 0);
  PdfViewerClose();
  EXPECT_EQ(KrSetPDFBgColor(0x123456), 0);
}

// The fit-width and fit-height answers fit the current page's own width or
// height to the screen (a 100 x 200 point page; hundredths of a percent).
TEST_F(PdfViewerTest, FitWidthAndFitHeightFitTheirOwnAxis) {
  PdfViewerInstall();
  const std::string path = WritePdf("fits", 1, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  ASSERT_NE(PdfViewerLoad(path.c_str(), nullptr, nullptr, nullptr), nullptr);
  RunAll(*static_cast<PdfViewer*>(PdfViewerCurrent())->pageView());
  struct Case {
    int32_t width, height, fitWidth, fitHeight;
  } const cases[] = {
      {400, 600, 40000, 30000},  // a tall screen: the height limits the page
      {800, 300, 80000, 15000},  // a wide screen: far more room across
      {150, 900, 15000, 45000},  // a narrow screen: the width limits the page
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PdfViewerQuery(18, c.width, c.height, -1, nullptr), 1);
    // Within 0.5 %: the page's pixel size is rounded.
    EXPECT_NEAR(PdfViewerQuery(36, 0, 0, -1, nullptr), c.fitWidth, c.fitWidth / 200) << c.width << "x" << c.height;
    EXPECT_NEAR(PdfViewerQuery(37, 0, 0, -1, nullptr), c.fitHeight, c.fitHeight / 200) << c.width << "x" << c.height;
    EXPECT_EQ(PdfViewerQuery(10, 0, 0, -1, nullptr), 1);
    EXPECT_EQ(PdfViewerQuery(6, 0, 0, -1, nullptr),
              std::min(PdfViewerQuery(36, 0, 0, -1, nullptr), PdfViewerQuery(37, 0, 0, -1, nullptr)));
  }
  PdfViewerClose();
}

// The host's fit command: a1 picks the page, its width or its height, or
// a zoom of a2 / 100 percent (fit codes 1 to 4 below 500, nothing at 0 or
// outside 25 to 400 percent). A 100 x 200 point page on a 800 x 300 screen.
TEST_F(PdfViewerTest, TheHostFitCommandFitsTheAxisItNames) {
  PdfViewerInstall();
  const std::string path = WritePdf("fitcmd", 1, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  ASSERT_NE(PdfViewerLoad(path.c_str(), nullptr, nullptr, nullptr), nullptr);
  RunAll(*static_cast<PdfViewer*>(PdfViewerCurrent())->pageView());
  ASSERT_EQ(PdfViewerQuery(18, 800, 300, -1, nullptr), 1);
  const int32_t width = PdfViewerQuery(36, 0, 0, -1, nullptr), height = PdfViewerQuery(37, 0, 0, -1, nullptr);
  ASSERT_GT(width, height);
  const int32_t start = 12300;  // a zoom no fit gives, so "nothing" shows
  struct Case {
    int32_t a1, a2, zoom;  // zoom -1: left at the start zoom
  } const cases[] = {
      {0, 0, height},   // the whole page: here its height limits it
      {1, 0, width},    // its width
      {2, 0, height},   // its height
      {3, 250, width},  // 2: the width fit code
      {3, 15000, 15000},
      {3, 50, -1},     // 0: nothing
      {3, 1000, -1},   // 10 %: below the range, nothing
      {3, -20000, -1},
      {4, 15000, -1},  // no such fit
  };
  for (const Case& c : cases) {
    ASSERT_EQ(PdfViewerQuery(7, 0, 0, start, nullptr), 1);
    EXPECT_EQ(PdfViewerQuery(28, c.a1, c.a2, -1, nullptr), 1);
    EXPECT_EQ(PdfViewerQuery(6, 0, 0, -1, nullptr), c.zoom < 0 ? start : c.zoom) << c.a1 << " " << c.a2;
  }
  PdfViewerClose();
}

// The scroll family's start (25) and point (104) events: the start moves to
// the current page again, the point to the page of its third word from the
// page's top-left corner.
TEST_F(PdfViewerTest, ScrollStartAndScrollPointEventsMoveThePage) {
  PdfViewerInstall();
  const std::string path = WritePdf("scrollpoint", 3, {"/MediaBox [0 0 100 200]"}, {kRedLeftHalf});
  ASSERT_NE(PdfViewerLoad(path.c_str(), nullptr, nullptr, nullptr), nullptr);
  auto* viewer = static_cast<PdfViewer*>(PdfViewerCurrent());
  RunAll(*viewer->pageView());
  auto event = [&](uint16_t type, int32_t distance, int32_t page) {
    uint8_t r[32] = {};
    std::memcpy(r, &type, 2);
    std::memcpy(r + 4, &distance, 4);
    std::memcpy(r + 8, &page, 4);
    return PdfViewerHandleEvent(r, nullptr);
  };
  auto scroll = [&] {
    int32_t xy[4] = {};
    viewer->pageView()->getScroll(&xy[0], &xy[1], &xy[2], &xy[3]);
    return std::make_pair(xy[0], xy[1]);
  };
  ASSERT_EQ(PdfViewerQuery(12, 2, 0, -1, nullptr), 1);
  ASSERT_EQ(PdfViewerQuery(18, 200, 200, -1, nullptr), 1);
  ASSERT_EQ(PdfViewerQuery(7, 0, 0, 40000, nullptr), 1);  // larger than the screen
  EXPECT_EQ(event(22, 30, 0), 1);
  EXPECT_EQ(event(24, 20, 0), 1);
  ASSERT_EQ(scroll(), std::make_pair(20, 30));
  EXPECT_EQ(event(25, 0, 0), 1);
  EXPECT_EQ(PdfViewerQuery(1, 0, 0, -1, nullptr), 2);
  // The same page again: back to its top-left corner.
  EXPECT_EQ(event(104, 0, 2), 1);
  EXPECT_EQ(PdfViewerQuery(1, 0, 0, -1, nullptr), 2);
  EXPECT_EQ(scroll(), std::make_pair(0, 0));
  EXPECT_EQ(event(22, 30, 0), 1);
  EXPECT_EQ(event(104, 0, 3), 1);
  EXPECT_EQ(PdfViewerQuery(1, 0, 0, -1, nullptr), 3);
  EXPECT_EQ(scroll(), std::make_pair(0, 0));
  PdfViewerClose();
  // Without a document nothing takes them.
  EXPECT_EQ(event(25, 0, 0), 0);
  EXPECT_EQ(event(104, 0, 1), 0);
}

}  // namespace
