// Page lists the engine builds (text pages of the text loader, sheet pages
// of the sheet export) go through the page cache's serialiser and read back
// record by record; a page painted from its cached copy equals the page
// painted fresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/context/KibTry.h"
#include "common/streams/KrMemStream.h"
#include "common/streams/KrRecordFile.h"
#include "font/FontTestFixture.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/records/KrDrawRecords.h"
#include "kwp/records/KrGlyphText.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/base/KwpCharsetDetect_p.h"
#include "kwp/doc/TextLoader.h"
#include "platform/BSettings.h"
#include "platform/KrIcuConverters.h"
#include "sheet/frame/SheetPageExport.h"
#include "sheet/frame/xlsFrame.h"
#include "tests/KrCorpusFiles.h"
#include "tests/kwp/KmvTestWriter.h"
#include "viewer/state/KrDocView.h"
#include "viewer/host/KrHostMessage.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/records/RecordText.h"
#include "viewer/screen/paint/ViewerPaint.h"
#include "kwp/records/KrRunList.h"
#include "viewer/screen/cache/ViewerPageFrame.h"
#include "viewer/screen/cache/TilesNeeds.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/records/ViewerViewServices.h"
#include "viewer/screen/extent/ViewerExtentMath.h"
#include "viewer/screen/extent/KrReflow.h"

namespace {

int32_t g_codePage = 0;
int32_t ForcedDetector(const uint8_t*, int32_t) { return g_codePage; }

std::vector<uint8_t> RecordBytes(const KrDrawRecord* r) {
  KrMemStream s(nullptr, 64);
  const int32_t n = r->write(&s);
  return std::vector<uint8_t>(s.data(), s.data() + n);
}

// Serialises the list the way the page cache does and reads it back; every
// record must come back with the same type and the same bytes.
void ExpectRoundTrip(const KrObjectList& list, const std::string& what) {
  const int32_t capacity = KrObjectListSerialSize(&list) + 1024;
  std::vector<uint8_t> buffer(static_cast<size_t>(capacity));
  const int32_t n = KrObjectListSerialise(&list, buffer.data(), capacity);
  ASSERT_GT(n, 0) << what;
  std::unique_ptr<KrObjectList> back(KrObjectListFromBytes(buffer.data(), n));
  ASSERT_NE(back, nullptr) << what;
  EXPECT_EQ(back->width, list.width) << what;
  EXPECT_EQ(back->height, list.height) << what;
  EXPECT_EQ(back->listId, list.listId) << what;
  ASSERT_EQ(back->count(), list.count()) << what;
  for (int32_t i = 0; i < list.count(); ++i) {
    ASSERT_EQ(back->storedAt(i)->typeId(), list.storedAt(i)->typeId()) << what << " record " << i;
    EXPECT_EQ(RecordBytes(back->storedAt(i)), RecordBytes(list.storedAt(i))) << what << " record " << i;
  }
}

class RecordRoundTrip : public FontEngineFixture {
 protected:
  void TearDown() override {
    KwpRegisterCharsetDetector(nullptr);
    TextLoader::release();
    CloseSheetFrame();
    FontEngineFixture::TearDown();
  }
};

TEST_F(RecordRoundTrip, TextPagesOfTheCorpus) {
  struct Case {
    const char* file;
    int32_t codePage;
  } cases[] = {{"sample-french-1.txt", 0}, {"zh-luxun.gbk.txt", 936}};
  const bool icu = loadUCNVlib() == 1;
  KwpRegisterCharsetDetector(ForcedDetector);
  for (const Case& k : cases) {
    if (k.codePage != 0 && !icu) continue;
    g_codePage = k.codePage;
    TextLoader::release();
    const std::string path = KrCorpusDir() + "/text/" + k.file;
    TextViewerPage first;
    ASSERT_TRUE(TextLoader::loadNext(path.c_str(), 1, &first)) << k.file;
    const int32_t pages = TextLoader::engineLoader()->recordView()->pageCount;
    delete first.pRecordDoc;
    ASSERT_GE(pages, 1);
    for (int32_t p = 1; p <= pages; ++p) {
      TextViewerPage page;
      ASSERT_TRUE(TextLoader::loadNext(path.c_str(), p, &page));
      std::unique_ptr<KrObjectList> list(page.pRecordDoc);
      ASSERT_NE(list, nullptr);
      EXPECT_GT(list->count(), 0);
      ExpectRoundTrip(*list, std::string(k.file) + " page " + std::to_string(p));
    }
  }
  if (!icu) GTEST_SKIP() << "no ICU converters: the GBK text not checked";
}

TEST_F(RecordRoundTrip, SheetPagesOfTheCorpus) {
  const std::string path = KrCorpusDir() + "/xlsx/SampleSS.xlsx";
  SheetPageRequest request;
  context()->m_status.nStatus = 1;
  ASSERT_EQ(OpenSheetDocument(path.c_str(), 1, &request), 1);
  xlsFrame* frame = context()->m_pSheetFrame;
  ASSERT_NE(frame, nullptr);
  const int32_t pages = request.pageCount;
  delete request.pageList;
  delete request.recordView;
  ASSERT_GE(pages, 1);
  SheetPageExporter exporter(frame->getBook());
  for (int32_t p = 0; p < pages; ++p) {
    SheetPageRequest r;
    ASSERT_EQ(SheetPageExport(&exporter, p, &r), 1) << p;
    std::unique_ptr<KrObjectList> list(r.pageList);
    std::unique_ptr<KrRecordView> view(r.recordView);
    ASSERT_NE(list, nullptr);
    ExpectRoundTrip(*list, "SampleSS page " + std::to_string(p));
  }
}

// Paints a page list into a new image of the view's page.
std::unique_ptr<KrDib> Paint(KrDocView* view, KrObjectList* list) {
  auto image = std::make_unique<KrDib>();
  EXPECT_EQ(image->create(600, 800, 16), 1);
  image->fill(0xFFFFFF, 255);
  KrPainter painter;
  EXPECT_TRUE(painter.begin(image.get()));
  view->m_pPainter = &painter;
  view->m_rcUpdate = KrRect(0, 0, 600, 800);
  ViewerDrawPageObjects(view, list, 0, 1, 0);
  view->m_pPainter = nullptr;
  return image;
}

// Inked pixels of a 600 x 800 image inside a pixel rectangle.
int32_t InkedIn(const KrDib& image, int32_t l, int32_t t, int32_t r, int32_t b) {
  const auto* px = reinterpret_cast<const uint16_t*>(image.bits());
  int32_t n = 0;
  for (int32_t y = t; y < b; ++y) {
    for (int32_t x = l; x < r; ++x) n += px[y * 600 + x] != 0xFFFF;
  }
  return n;
}

TEST_F(RecordRoundTrip, PointTextAndGlyphLinesPaintTheirLetters) {
  // 96 dpi at 100 %: 15 twips a pixel.
  KrDocView view;
  view.m_nResX = view.m_nResY = 96;
  view.m_nZoom = 10000;
  KrObjectList list;
  auto* point = new KrPointText();
  point->x = 1500;  // 100 px
  point->y = 1500;  // the baseline, 100 px
  point->w = 3000;
  point->h = 300;
  point->text = KrString("Point");
  ASSERT_TRUE(list.append(point));
  auto* glyphs = new KrGlyphText();
  glyphs->x = 1500;
  glyphs->y = 4500;  // 300 px
  glyphs->w = 3000;
  glyphs->h = 1200;  // two lines of 40 px
  ASSERT_TRUE(glyphs->resize(2));
  for (const char16_t c : std::u16string(u"Glyph")) ASSERT_TRUE(glyphs->lineAt(1)->units.append(c));
  ASSERT_TRUE(list.append(glyphs));
  std::unique_ptr<KrDib> image = Paint(&view, &list);
  EXPECT_GT(InkedIn(*image, 100, 80, 300, 104), 30) << "the point text stands on its baseline";
  EXPECT_EQ(InkedIn(*image, 0, 0, 600, 70), 0);
  EXPECT_EQ(InkedIn(*image, 100, 300, 300, 320), 0) << "the first glyph line is empty";
  EXPECT_GT(InkedIn(*image, 100, 320, 300, 384), 30) << "the second line stands on its baseline";
  EXPECT_EQ(InkedIn(*image, 0, 390, 600, 800), 0);
}

TEST_F(RecordRoundTrip, APagePaintedFromTheCacheEqualsThePagePaintedFresh) {
  // Text, pictures, shapes and a grid on their pages of the sample file.
  KrRecordView doc("");
  const std::string file = testing::TempDir() + "roundtrip-mixed.kmv";
  ASSERT_TRUE(KmvWriteSample("mixed", file));
  KrDocView view;
  view.m_nResX = view.m_nResY = 96;
  view.m_nZoom = 5000;
  view.m_pDocModel = &doc;
  doc.sourcePath = KrString(file.c_str());
  ASSERT_EQ(PageCache::resize(&view, 4), 1);
  for (int32_t page = 1; page <= 4; ++page) {
    // The page read fresh from the file, then stored in the cache.
    KrRecordFile kmv(doc.sourcePath, 0);
    if (page == 1) {
      int32_t length = 0;
      uint8_t* bytes = kmv.documentBlock(&length);
      ASSERT_NE(bytes, nullptr);
      KrMemStream s(bytes, length);
      doc.readDocument(&s, static_cast<uint32_t>(length));
      KrFree(bytes);
    }
    int32_t length = 0;
    uint8_t* bytes = kmv.pageBlock(&length, static_cast<uint32_t>(page));
    ASSERT_NE(bytes, nullptr);
    KrMemStream s(bytes, length);
    doc.appendList(&s, static_cast<uint32_t>(length));
    KrFree(bytes);
    std::unique_ptr<KrObjectList> fresh(doc.takeFirstItem());
    ASSERT_EQ(PageCache::storeRecord(&view, fresh.get(), page, nullptr), 1);
    std::unique_ptr<KrDib> a = Paint(&view, fresh.get());
    const uint8_t* cached = PageCache::recordData(&view, page, &length, nullptr);
    ASSERT_NE(cached, nullptr);
    std::unique_ptr<KrObjectList> back(KrObjectListFromBytes(cached, length));
    std::unique_ptr<KrDib> b = Paint(&view, back.get());
    const int32_t bytesOf = 600 * 800 * 2;
    EXPECT_EQ(std::memcmp(a->bits(), b->bits(), static_cast<size_t>(bytesOf)), 0) << "page " << page;
    int32_t inkedPixels = 0;
    const auto* px = reinterpret_cast<const uint16_t*>(a->bits());
    for (int32_t i = 0; i < 600 * 800; ++i) inkedPixels += px[i] != 0xFFFF;
    EXPECT_GT(inkedPixels, 100) << "page " << page << " painted something";
  }
  PageCache::destroy(&view);
  view.m_pDocModel = nullptr;
  KrSetPageCount(0);
  std::remove(file.c_str());
}

}  // namespace

namespace {

// The page cache filler on a viewer file: each call reads one page of the
// window around the current page into the cache (the pages after it first)
// and answers 2 while one is left, then 1; the view keeps its page. With
// the thumbnail switches on, each page also gets its thumbnail, drawn from
// the cached page. A one-page document is not filled.
TEST_F(RecordRoundTrip, TheCacheFillerReadsTheNeighbouringPagesWithoutMovingTheView) {
  const std::string file = testing::TempDir() + "fill-mixed.kmv";
  ASSERT_TRUE(KmvWriteSample("mixed", file));
  KrRecordView doc("");
  doc.sourcePath = KrString(file.c_str());
  doc.pageCount = 4;
  KrDocView view;
  view.m_nResX = view.m_nResY = 96;
  view.m_nZoom = 5000;
  view.m_pDocModel = &doc;
  view.m_nPageCount = 4;
  int32_t page = 2;
  ASSERT_NE(ViewerRenderPage(&view, &page, 0, 0), nullptr);
  void* const shown = view.m_pPageRecord;
  auto cached = [&](int32_t p) { return PageCache::recordData(&view, p, nullptr, nullptr) != nullptr; };
  ASSERT_TRUE(cached(2)) << "the page shown is cached as it is read";
  struct Step {
    int32_t answer;
    bool pages[4];
  };
  const Step kSteps[] = {
      {2, {false, true, true, false}},  // after the current page first
      {2, {false, true, true, true}},
      {1, {true, true, true, true}},
  };
  for (const Step& step : kSteps) {
    EXPECT_EQ(ViewerFillPageCache(&view), step.answer);
    for (int32_t p = 1; p <= 4; ++p) EXPECT_EQ(cached(p), step.pages[p - 1]) << "page " << p;
    EXPECT_EQ(view.m_nCurPage, 2);
    EXPECT_EQ(view.m_pPageRecord, shown);
  }
  EXPECT_EQ(ViewerFillPageCache(&view), 1) << "nothing is left";

  // A cached page reads back as the file's page.
  int32_t length = 0;
  const uint8_t* bytes = PageCache::recordData(&view, 4, &length, nullptr);
  ASSERT_NE(bytes, nullptr);
  std::unique_ptr<KrObjectList> back(KrObjectListFromBytes(bytes, length));
  ASSERT_NE(back, nullptr);
  EXPECT_GT(back->count(), 0);

  ViewerTextZoomSettings* zoom = ViewerGetTextZoomSettings();
  ViewerPaintSettings* paint = ViewerGetPaintSettings();
  const uint8_t wasMaking = zoom->bMakeThumbnailImage, wasCaching = paint->bThumbCache;
  zoom->bMakeThumbnailImage = 1;
  paint->bThumbCache = 1;
  int32_t calls = 0;
  while (ViewerFillPageCache(&view) == 2 && ++calls < 10) {
  }
  for (int32_t p = 1; p <= 4; ++p) {
    std::unique_ptr<KrDib> thumb(PageCache::getThumbnail(&view, p));
    EXPECT_NE(thumb, nullptr) << "page " << p;
  }
  zoom->bMakeThumbnailImage = wasMaking;
  paint->bThumbCache = wasCaching;

  delete static_cast<KrObjectList*>(view.m_pPageRecord);
  view.m_pPageRecord = nullptr;
  PageCache::destroy(&view);
  view.m_pDocModel = nullptr;
  std::remove(file.c_str());

  const std::string single = testing::TempDir() + "fill-text.kmv";
  ASSERT_TRUE(KmvWriteSample("text", single));
  KrRecordView one("");
  one.sourcePath = KrString(single.c_str());
  one.pageCount = 1;
  KrDocView alone;
  alone.m_nResX = alone.m_nResY = 96;
  alone.m_nZoom = 5000;
  alone.m_pDocModel = &one;
  alone.m_nPageCount = 1;
  EXPECT_EQ(ViewerFillPageCache(&alone), 0);
  EXPECT_EQ(alone.m_pPageTable, nullptr) << "nothing was rendered";
  alone.m_pDocModel = nullptr;
  std::remove(single.c_str());
}

// A text line stored without a width (as the viewer files' lines are) is
// measured when neither of its top corners is in the area painted: its
// text decides whether it reaches in. A run of a single space is no text.
TEST_F(RecordRoundTrip, ALineWithoutAWidthIsAsWideAsItsText) {
  KrDocView view;
  view.m_nResX = view.m_nResY = 96;
  view.m_nZoom = 10000;
  const KrRect clip(0, 0, 10000, 1000);
  const struct {
    int32_t x;
    const char16_t* text;
    int32_t visible;
  } kLines[] = {
      {-2000, u"a line of text long enough to reach well into the area", 1},
      {-20000, u"ab", 0},  // ends long before the area
      {-100, u" ", 0},     // only the gap between two boxes
      {-100, u"\u00a0", 0},
      {12000, u"past the right edge is never measured", 0},
  };
  for (const auto& l : kLines) {
    SCOPED_TRACE(l.x);
    std::unique_ptr<KrRunList> line(KmvTextLine(l.x, 500, 0, 240, l.text, 0));
    EXPECT_EQ(ViewerIsObjectVisible(&view, 55, line.get(), nullptr, clip), l.visible);
  }
  std::unique_ptr<KrRunList> shortLine(KmvTextLine(0, 500, 0, 240, u"ab", 0));
  std::unique_ptr<KrRunList> longLine(KmvTextLine(0, 500, 0, 240, u"abababab", 0));
  int32_t shortHeight = 0, longHeight = 0;
  const int32_t shortWidth = ViewerMeasureTextObject(&view, shortLine.get(), &shortHeight);
  const int32_t longWidth = ViewerMeasureTextObject(&view, longLine.get(), &longHeight);
  EXPECT_GT(shortWidth, 0);
  EXPECT_NEAR(longWidth, 4 * shortWidth, 4 * 15) << "twips, a pixel's rounding a pair";
  // The 12-point font of a line without a font table: a line about 1/6 inch tall.
  EXPECT_GT(shortHeight, 200);
  EXPECT_LT(shortHeight, 400);
  EXPECT_EQ(longHeight, shortHeight);
}

TEST_F(RecordRoundTrip, TheSearchGoesFromPageToPageOfAViewerFile) {
  const std::string file = testing::TempDir() + "search-mixed.kmv";
  ASSERT_TRUE(KmvWriteSample("mixed", file));
  KrRecordView doc("");
  doc.sourcePath = KrString(file.c_str());
  doc.pageCount = 4;
  KrDocView view;
  view.m_nResX = view.m_nResY = 96;
  view.m_nZoom = 5000;
  view.m_pDocModel = &doc;
  view.m_nPageCount = 4;
  int32_t page = 1;
  ASSERT_NE(ViewerRenderPage(&view, &page, 0, 0), nullptr);
  EXPECT_EQ(ViewerFindText(&view, "Formes", true, false, false), 1);
  EXPECT_EQ(view.m_nCurPage, 3);
  EXPECT_TRUE(ViewerRecordHasSelection(&view));
  // Backward from there, the title of page 2.
  EXPECT_EQ(ViewerFindText(&view, "Images", true, false, true), 1);
  EXPECT_EQ(view.m_nCurPage, 2);
  // A text found nowhere ends the pass, which had hits: 16, then 0.
  EXPECT_EQ(ViewerFindText(&view, "introuvable", true, false, false), 16);
  EXPECT_EQ(view.m_nCurPage, 2) << "the view stays on the page of the last hit";
  EXPECT_EQ(ViewerFindText(&view, "introuvable", true, false, false), 0);
  delete static_cast<KrObjectList*>(view.m_pPageRecord);
  view.m_pPageRecord = nullptr;
  PageCache::destroy(&view);
  view.m_pDocModel = nullptr;
  std::remove(file.c_str());
}


// A viewer file open on page 1 for the search tests.
struct SearchedFile {
  std::string path;
  KrRecordView doc{""};
  KrDocView view;
  SearchedFile(const char* sample, int32_t pages) {
    // One file a test: CTest runs the search tests side by side, and a
    // shared name let one test remove the file another was reading.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    path = testing::TempDir() + "search-" + (test != nullptr ? test->name() : "") + "-" + sample + ".kmv";
    EXPECT_TRUE(KmvWriteSample(sample, path));
    doc.sourcePath = KrString(path.c_str());
    doc.pageCount = pages;
    view.m_nResX = view.m_nResY = 96;
    view.m_nZoom = 5000;
    view.m_pDocModel = &doc;
    view.m_nPageCount = pages;
    int32_t page = 1;
    EXPECT_NE(ViewerRenderPage(&view, &page, 0, 0), nullptr);
  }
  ~SearchedFile() {
    delete static_cast<KrObjectList*>(view.m_pPageRecord);
    view.m_pPageRecord = nullptr;
    PageCache::destroy(&view);
    view.m_pDocModel = nullptr;
    std::remove(path.c_str());
  }
  int32_t find(const char* text, bool backward = false) { return ViewerFindText(&view, text, true, false, backward); }
};

// A pass ends when it comes back to its first page: after hits it answers
// 16 and the next pass starts one page on, so find-next cycles.
TEST_F(RecordRoundTrip, ASearchPassEndsWhereItStartedAndTheNextStartsOnePageOn) {
  {
    SearchedFile one("text", 1);
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      EXPECT_EQ(one.find("pr\xC3\xAAtes"), 1);
      EXPECT_STREQ(one.view.m_szLastFind, "pr\xC3\xAAtes");
      EXPECT_EQ(one.find("pr\xC3\xAAtes"), 16);
      EXPECT_STREQ(one.view.m_szLastFind, "") << "a pass without a new hit forgets the text";
      EXPECT_EQ(one.view.m_nFindStartPage, 0);
    }
  }
  SearchedFile mixed("mixed", 4);
  struct Step {
    int32_t answer;
    int32_t page;
  };
  // "Formes" is the title of page 3 alone.
  const Step steps[] = {{1, 3}, {16, 3}, {1, 3}, {16, 3}};
  for (const Step& step : steps) {
    EXPECT_EQ(mixed.find("Formes"), step.answer);
    EXPECT_EQ(mixed.view.m_nCurPage, step.page);
  }
  // After that pass the next one starts on page 4 and goes round to page 1,
  // so a title behind the start is found after the wrap.
  EXPECT_EQ(mixed.find("Images"), 1);
  EXPECT_EQ(mixed.view.m_nCurPage, 2);
  // Nothing anywhere: the pass that had that hit ends (16), the next finds
  // nothing (0) and closes.
  EXPECT_EQ(mixed.find("introuvable"), 16);
  EXPECT_EQ(mixed.find("introuvable"), 0);
  EXPECT_EQ(mixed.view.m_bFindState, 0);
  EXPECT_EQ(mixed.view.m_nFindStartPage, 0);
  EXPECT_EQ(mixed.find(""), 0);
}

// The host's search request searches for all occurrences: every page it
// searches is reported, the hits are counted, and a view below 100 % shows
// the hit at 100 % unless the request keeps its zoom.
std::vector<int32_t> g_searchNotices;
int32_t CountSearchNotices(void* message, intptr_t, void*) {
  const auto* m = static_cast<const KrHostMessage*>(message);
  if (m != nullptr && m->nCode == 13) g_searchNotices.push_back(m->nValue);
  return 1;
}

TEST_F(RecordRoundTrip, AHostSearchRequestCountsItsHitsAndReportsEachPage) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keeps the zoom" : "at 100 %");
    SearchedFile mixed("mixed", 4);
    alignas(8) uint8_t record[600] = {};
    KrInitCommand(record, 13, sizeof record, 45, &CountSearchNotices);
    if (keep) KrPutU16(KrPayload(record), 262, 16);
    const auto* request = reinterpret_cast<const KrEngineCommand*>(record);
    g_searchNotices.clear();
    EXPECT_EQ(ViewerFindText(&mixed.view, "Formes", true, false, false, request), 1);
    EXPECT_EQ(mixed.view.m_nCurPage, 3);
    EXPECT_EQ(mixed.view.m_nFindCount, 1);
    EXPECT_EQ(mixed.view.m_nZoom, keep ? 5000 : 10000);
    // Pages 1, 2 and 3 were searched.
    EXPECT_EQ(std::count(g_searchNotices.begin(), g_searchNotices.end(), 0x20), 3);
    // The rest of the pass finds no other: 16, and the count stays.
    g_searchNotices.clear();
    EXPECT_EQ(ViewerFindText(&mixed.view, "Formes", true, false, false, request), 16);
    EXPECT_EQ(mixed.view.m_nFindCount, 1);
    EXPECT_GE(std::count(g_searchNotices.begin(), g_searchNotices.end(), 0x20), 2);
  }
  // A plain find (no request) reports nothing and keeps the zoom.
  SearchedFile plain("mixed", 4);
  g_searchNotices.clear();
  EXPECT_EQ(plain.find("Formes"), 1);
  EXPECT_EQ(plain.view.m_nZoom, 5000);
  EXPECT_TRUE(g_searchNotices.empty());
}

// A hit moves the view to it: on a page taller than the screen the hit's
// line comes into the screen, centred where the page lets it, in the page
// view (by the hit's box) and in the alternate display (by its line); the
// hit's box, item and page are kept with the view.
TEST_F(RecordRoundTrip, AHitMovesTheViewToItAndIsKept) {
  KrEngineContext* ctx = KrGetContext();
  ASSERT_NE(ctx, nullptr);
  const int32_t savedW = ctx->m_nCurScreenWidth, savedH = ctx->m_nCurScreenHeight;
  ctx->m_nCurScreenWidth = 300;
  ctx->m_nCurScreenHeight = 200;
  struct Case {
    const char* what;
    bool backward;
    uint16_t flags;
  } cases[] = {
      {"forward, the first occurrence", false, 0},
      {"backward, the last one, far down", true, 0},
      {"the alternate display: the hit's line", true, kDocViewAltMode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SearchedFile one("text", 1);
    one.view.m_nZoom = 10000;
    one.view.m_wFlags = c.flags;
    // The alternate display shows the page reflowed to the screen.
    if (c.flags != 0) {
      ASSERT_EQ(KrReflowIfNeeded(&one.view), 1);
    }
    // The prose's long word, on lines 3, 9, ... 27 of the page.
    ASSERT_EQ(ViewerFindText(&one.view, "anticonstitutionnellement", true, false, c.backward), 1);
    const auto* doc = static_cast<const KrRecordView*>(one.view.m_pDocModel);
    ASSERT_FALSE(doc->hitRect.isEmpty());
    EXPECT_EQ(one.view.m_rcFound, doc->hitRect);
    EXPECT_EQ(one.view.m_nFoundPage, 1);
    EXPECT_GE(one.view.m_nFoundItem, 0);
    EXPECT_GE(one.view.m_nFoundStart, 0);
    const int32_t top = ViewerRecordTwipsToPx(one.view.m_rcFound.top, 96, 10000);
    const int32_t bottom = ViewerRecordTwipsToPx(one.view.m_rcFound.bottom, 96, 10000);
    EXPECT_GT(one.view.m_nScrollY, 0) << "the hit lies below the first screen";
    EXPECT_LE(one.view.m_nScrollY, top) << "the hit's top is on the screen";
    EXPECT_GE(one.view.m_nScrollY + 200, bottom) << "the hit's bottom is on the screen";
  }
  ctx->m_nCurScreenWidth = savedW;
  ctx->m_nCurScreenHeight = savedH;
}

// A failure while the search runs (here raised by the host's page notice)
// leaves the view whole before it goes on: the pass closed, the text
// forgotten, the current page drawn again, the search stopped and the host
// told (notice 0x11). The view searches again afterwards.
int32_t g_failAtNotice = 0;
int32_t FailingSearchNotices(void* message, intptr_t, void*) {
  const auto* m = static_cast<const KrHostMessage*>(message);
  if (m == nullptr || m->nCode != 13) return 1;
  g_searchNotices.push_back(m->nValue);
  if (m->nValue == 0x20 && --g_failAtNotice == 0) KibRaise(KrGetContext(), 5);
  return 1;
}

TEST_F(RecordRoundTrip, AFailureDuringTheSearchLeavesTheViewWholeAndTellsTheHost) {
  KrEngineContext* ctx = KrGetContext();
  ASSERT_NE(ctx, nullptr);
  for (const bool earlierHit : {false, true}) {
    SCOPED_TRACE(earlierHit ? "after a hit of this pass" : "in a fresh pass");
    SearchedFile mixed("mixed", 4);
    alignas(8) uint8_t record[600] = {};
    KrInitCommand(record, 13, sizeof record, 45, &FailingSearchNotices);
    const auto* request = reinterpret_cast<const KrEngineCommand*>(record);
    if (earlierHit) {
      g_failAtNotice = 0;
      ASSERT_EQ(ViewerFindText(&mixed.view, "Images", true, false, false, request), 1);
      ASSERT_EQ(mixed.view.m_bFindState, 1);
    }
    g_searchNotices.clear();
    g_failAtNotice = 2;  // the second page searched fails
    ctx->m_status.nSearchState = 8194;
    int32_t code = 0;
    KIB_TRY(ctx) { ViewerFindText(&mixed.view, "Formes", true, false, false, request); }
    KIB_CATCH(failure) { code = failure.code(); }
    EXPECT_EQ(code, 5) << "the failure goes on to the caller";
    EXPECT_EQ(mixed.view.m_nFindStartPage, 0);
    EXPECT_EQ(mixed.view.m_bFindState, earlierHit ? 2 : 0);
    EXPECT_STREQ(mixed.view.m_szLastFind, "");
    EXPECT_EQ(ctx->m_status.nSearchState, 8196);
    EXPECT_EQ(std::count(g_searchNotices.begin(), g_searchNotices.end(), 0x11), 1);
    ASSERT_NE(mixed.view.m_pPageRecord, nullptr);
    EXPECT_EQ(static_cast<KrObjectList*>(mixed.view.m_pPageRecord)->pageNumber, mixed.view.m_nCurPage)
        << "the current page is drawn again";
    EXPECT_NE(mixed.view.m_nCurPage, 0);
    g_failAtNotice = 0;
    EXPECT_EQ(ViewerFindText(&mixed.view, "Formes", true, false, false, request), 1);
    EXPECT_EQ(mixed.view.m_nCurPage, 3);
  }
}

// A text that is not UTF-8 is taken in the platform's code page.
TEST_F(RecordRoundTrip, ASearchTextThatIsNotUtf8IsTakenInThePlatformsCodePage) {
  if (loadUCNVlib() != 1) GTEST_SKIP() << "no ICU converters";
  impNativeSetLocale(5);  // a Western locale: windows-1252
  SearchedFile one("text", 1);
  EXPECT_EQ(one.find("pr\xEAtes"), 1);
  impNativeSetLocale(0);
}

// A cancel that arrives while the search runs ends the pass as not found.
TEST_F(RecordRoundTrip, ACancelledSearchFindsNothing) {
  SearchedFile mixed("mixed", 4);
  KrEngineContext* ctx = KrGetContext();
  ASSERT_NE(ctx, nullptr);
  ctx->m_status.nSearchState = 8195;
  EXPECT_EQ(mixed.find("Formes"), 0);
  EXPECT_EQ(ctx->m_status.nSearchState, 8196);
  EXPECT_EQ(mixed.view.m_nFindStartPage, 0);
  EXPECT_EQ(mixed.find("Formes"), 1);
}

}  // namespace

namespace {

int32_t InkedPixels(const KrDib& image) {
  int32_t w = 0, h = 0;
  image.size(&w, &h);
  const auto* px = reinterpret_cast<const uint16_t*>(image.bits());
  int32_t n = 0;
  for (int32_t i = 0; i < w * h; ++i) n += px[i] != 0xFFFF;
  return n;
}

// The page preparation's stored pages of a viewer file: a page's record is
// read from the file into the page table once, without moving the view;
// read back it is the page itself; its thumbnail is kept only while the
// host keeps thumbnails; a block whose words do not describe its data is
// refused.
TEST_F(RecordRoundTrip, StoredPagesOfAViewerFileAreReadOnceAndGiveThePageBack) {
  const std::string file = testing::TempDir() + "stored-mixed.kmv";
  ASSERT_TRUE(KmvWriteSample("mixed", file));
  KrRecordView doc("");
  doc.sourcePath = KrString(file.c_str());
  doc.pageCount = 4;
  KrDocView view;
  view.m_nResX = view.m_nResY = 96;
  view.m_nZoom = 5000;
  view.m_pDocModel = &doc;
  view.m_nPageCount = 4;
  KrSetPageCount(4);
  int32_t current = 1;
  ASSERT_NE(ViewerRenderPage(&view, &current, 0, 0), nullptr);
  void* shown = view.m_pPageRecord;

  for (const int32_t page : {0, 5}) {
    EXPECT_EQ(ViewerLoadPageRecord(&view, page), 0) << "page " << page;
    EXPECT_EQ(ViewerStoredPage(&view, page), nullptr) << "page " << page;
  }
  ASSERT_EQ(ViewerStoredPage(&view, 3), nullptr);
  ASSERT_EQ(ViewerLoadPageRecord(&view, 3), 1);
  void* stored = ViewerStoredPage(&view, 3);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(view.m_pPageRecord, shown) << "the view keeps its page";
  EXPECT_EQ(view.m_nCurPage, 1);
  ASSERT_EQ(ViewerLoadPageRecord(&view, 3), 1);
  EXPECT_EQ(ViewerStoredPage(&view, 3), stored) << "a stored page is not read again";

  std::unique_ptr<KrObjectList> back(
      static_cast<KrObjectList*>(ViewerReadStoredPage(&view, static_cast<const int32_t*>(stored))));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->pageNumber, 3);
  KrRecordFile kmv(doc.sourcePath, 0);
  int32_t length = 0;
  uint8_t* bytes = kmv.pageBlock(&length, 3);
  ASSERT_NE(bytes, nullptr);
  KrMemStream s(bytes, length);
  doc.appendList(&s, static_cast<uint32_t>(length));
  KrFree(bytes);
  std::unique_ptr<KrObjectList> fresh(doc.takeFirstItem());
  ASSERT_NE(fresh, nullptr);
  std::unique_ptr<KrDib> a = Paint(&view, fresh.get());
  std::unique_ptr<KrDib> b = Paint(&view, back.get());
  EXPECT_EQ(std::memcmp(a->bits(), b->bits(), 600 * 800 * 2), 0);
  EXPECT_GT(InkedPixels(*b), 100);

  // Blocks that are not stored records: {offset, length} words off.
  struct Bad {
    const char* what;
    uint32_t offset, length;
  } bad[] = {{"offset inside the header", 8, 16}, {"no data", 16, 0}, {"length too large", 16, 0x80000000u}};
  for (const Bad& k : bad) {
    uint8_t block[32] = {};
    for (int i = 0; i < 4; ++i) {
      block[i] = static_cast<uint8_t>(k.offset >> (8 * i));
      block[4 + i] = static_cast<uint8_t>(k.length >> (8 * i));
    }
    EXPECT_EQ(ViewerReadStoredPage(&view, reinterpret_cast<const int32_t*>(block)), nullptr) << k.what;
  }

  ViewerPaintSettings* settings = ViewerGetPaintSettings();
  settings->bThumbCache = 0;
  EXPECT_EQ(ViewerParsePageRecord(&view, 3), 0);
  EXPECT_EQ(ViewerParsedPage(&view, 3), nullptr) << "nothing kept while thumbnails are not kept";
  EXPECT_EQ(ViewerParsePageRecord(&view, 4), 0) << "page 4 has no stored record";
  settings->bThumbCache = 1;
  ASSERT_EQ(ViewerParsePageRecord(&view, 3), 1);
  ASSERT_NE(ViewerParsedPage(&view, 3), nullptr);
  std::unique_ptr<KrDib> thumb(PageCache::getThumbnail(&view, 3));
  ASSERT_NE(thumb, nullptr);
  EXPECT_GT(InkedPixels(*thumb), 20) << "the thumbnail shows the page";
  settings->bThumbCache = 0;

  // A page's thumbnail for the strip is painted from the page itself when
  // the table holds none, whichever page the view shows.
  for (const int32_t page : {1, 2, 4}) {
    int32_t w = 0, h = 0;
    std::unique_ptr<KrDib> strip(ViewerRenderThumbnail(&view, page, &w, &h));
    ASSERT_NE(strip, nullptr) << "page " << page;
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_GT(InkedPixels(*strip), 20) << "page " << page;
  }
  EXPECT_EQ(view.m_pPageRecord, shown);

  delete static_cast<KrObjectList*>(view.m_pPageRecord);
  view.m_pPageRecord = nullptr;
  PageCache::destroy(&view);
  view.m_pDocModel = nullptr;
  KrSetPageCount(0);
  std::remove(file.c_str());
}

}  // namespace
