// The word separators of the record pages' reading text, the view-mode
// command and the page objects' search-mark reset.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "common/services/KrUnits.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/records/KrRunList.h"
#include "kwp/records/KrTextRun.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/state/KrDocView.h"
#include "viewer/host/KrHostMessage.h"
#include "viewer/dispatch/KrSearchControl.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/zoom/PageEntry.h"
#include "viewer/kwp/PaintKwpSpeech.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/cache/ViewerProperties.h"

namespace {

TEST(ReadingText, SeparatorsTable) {
  struct Case {
    uint16_t unit;
    bool separates;
  } cases[] = {
      {' ', true},     {'!', true},     {'/', true},     {'0', false},   {'9', false},  {':', true},
      {'@', true},     {'A', false},    {'[', true},     {'`', true},    {'z', false},  {'{', true},
      {0x00BB, true},  {0x00BC, false}, {0x00E9, false}, {0x0E01, false}, {0x1FFF, false},
      {0x2003, false}, {0x200B, false}, {0x200C, true},  {0x2014, true}, {0x2190, true}, {0x25A0, true},
      {0x2600, true},  {0x266B, true},  {0x266C, false}, {0xAC00, false}, {0x5B00, true}, {0x0900, true},
      {0x0D0A, true},  {0x000D, true},  {0x000A, false}, {0x0009, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ViewerIsReadingSeparator(c.unit), c.separates) << std::hex << c.unit;
}

}  // namespace

namespace {

// The view-mode command needs a loaded document; the page objects' search
// marks go back to none.
class PageModeEntries : public KrTestHeap {};

TEST_F(PageModeEntries, PageModeWithoutADocumentAndTheMarkReset) {
  for (int32_t mode : {256, 258, 259, 260}) EXPECT_EQ(KrSetPageMode(mode, 0, 0), 0) << mode;
  // A document that is no word-processor document or slide: no web layout,
  // its other modes through the viewer's mode switch.
  KrDocView sheet;
  sheet.m_nDocumentClass = 2;
  sheet.m_bLoaded = 1;
  sheet.m_nViewKind = 2;
  context()->m_pDocument = &sheet;
  EXPECT_EQ(KrSetPageMode(258, 0, 0), 0);
  EXPECT_EQ(KrSetPageMode(259, 0, 0), 0);
  EXPECT_EQ(KrSetPageMode(260, 0, 0), 1);
  EXPECT_EQ(KrSetPageMode(300, 0, 0), 0) << "no such mode";
  context()->m_pDocument = nullptr;
  KrObjectList list;
  auto* line = new KrRunList();
  KrTextRun* run = line->appendRun();
  const uint16_t text[] = {'a', 'b', 'c'};
  ASSERT_TRUE(run->setUnits(text, 3));
  ASSERT_TRUE(run->syncArrays());
  run->setMark(1, kTextMarkHit);
  run->setMark(2, kTextMarkCurrent);
  ASSERT_TRUE(list.append(line));
  KrDocView view;
  KrForEachPageObject(&view, &list);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(run->markAt(i), kTextMarkNone) << i;
  KrForEachPageObject(&view, nullptr);
  list.clearItems();
}

}  // namespace

namespace {

std::vector<std::string>* g_reads = nullptr;

int32_t CaptureRead(void* message, intptr_t, void*) {
  const auto* m = static_cast<const KrHostMessage*>(message);
  if (m->nEvent != 57 || m->nCode != 26 || g_reads == nullptr) return 0;
  const auto* chunk = static_cast<const KrSpeechChunk*>(m->pPayload);
  g_reads->push_back(chunk->pText != nullptr ? std::string(chunk->pText, chunk->nLength) : std::string());
  return 1;
}

// A page record of three text lines, one run each, whose characters stand
// 100 twips apart from (left, top) of their line.
class ReadingScroll : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    ViewerResetProperties();
    view = std::make_unique<KrDocView>();
    view->m_pDocModel = &m_model;
    m_list = new KrObjectList();
    view->m_pPageRecord = m_list;
    view->m_nCurPage = 1;
    view->m_nPageCount = 1;
    view->m_nZoom = 10000;
    view->m_nResX = view->m_nResY = 1440;  // a twip a pixel at 100 %
    line("one", 3000, 4000);
    line("two", 3000, 6000);
    line("three", 5000, 8000);
    g_reads = &reads;
  }
  void TearDown() override {
    g_reads = nullptr;
    m_list->clearItems();
    delete m_list;
    view.reset();
    KrTestHeap::TearDown();
  }
  void line(const char* s, int32_t left, int32_t top) {
    auto* l = new KrRunList();
    l->x = left;
    l->y = top;
    l->w = 1000;
    l->h = 200;
    KrTextRun* run = l->appendRun();
    std::vector<uint16_t> units(s, s + std::strlen(s));
    ASSERT_TRUE(run->setUnits(units.data(), static_cast<int32_t>(units.size())));
    ASSERT_TRUE(run->syncArrays());
    for (uint32_t i = 0; i < run->charBoxes.count(); ++i) {
      const int32_t x = left + 100 * static_cast<int32_t>(i);
      *run->charBoxes.elementAt(i) = KrCharBox{x, top, x + 100, top + 200};
    }
    ASSERT_TRUE(m_list->append(l));
  }
  int32_t m_model = 0;
  KrObjectList* m_list = nullptr;
  std::unique_ptr<KrDocView> view;
  std::vector<std::string> reads;
};

TEST_F(ReadingScroll, ContinuedReadsScrollToWhatTheyReadWhenAsked) {
  const struct {
    int32_t flags;
    const char* text;
    bool scrolls;
    int32_t x, y;  // the character read first, in twips
  } cases[] = {
      {0x2000, "one ", false, 0, 0},
      {0x2000 | 0x100, "two ", true, 3000, 6000},
      {0x2000 | 0x100, "three ", true, 5000, 8000},
  };
  // 20 pixels at 100 %, here 20 twips at the view's zoom of 100 %.
  const int32_t margin = KrLogToPixel(KrPixelToLog(20, 1440, 10000), 1440, 10000);
  for (const auto& c : cases) {
    view->m_nScrollX = 7;
    view->m_nScrollY = 9;
    reads.clear();
    ASSERT_EQ(ViewerExtractReadingText(view.get(), c.flags, -1, 0, 0, 0, 0, 0, CaptureRead), 1);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0], c.text);
    const int32_t gotX = view->m_nScrollX, gotY = view->m_nScrollY;
    if (!c.scrolls) {
      EXPECT_EQ(gotX, 7) << c.text;
      EXPECT_EQ(gotY, 9) << c.text;
      continue;
    }
    // Where the view puts an origin asked for at the character less the
    // margin (it keeps the origin inside the page).
    view->m_nScrollX = c.x - margin;
    view->m_nScrollY = c.y - margin;
    ViewerScrollBy(view.get(), 0, 0);
    EXPECT_EQ(gotX, view->m_nScrollX) << c.text;
    EXPECT_EQ(gotY, view->m_nScrollY) << c.text;
    EXPECT_TRUE(gotX != 7 || gotY != 9) << c.text;
  }
}

}  // namespace

namespace {

// A strip of two record pages of one text line each, the pages coming from
// the page cache; the layout shows the first.
class ReadingStrip : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    ViewerResetProperties();
    KrEngineContext* ctx = KrGetContext();
    ctx->m_nScreenWidth = ctx->m_nCurScreenWidth = 200;
    ctx->m_nScreenHeight = ctx->m_nCurScreenHeight = 300;
    ctx->m_nColorDepth = 16;
    ctx->m_docOptions.nPageCount = 2;
    doc = std::make_unique<KrRecordView>("");
    doc->pageCount = 2;
    view = std::make_unique<KrDocView>();
    view->m_pDocModel = doc.get();
    view->m_nPageCount = 2;
    view->m_nZoom = 10000;
    view->m_nResX = view->m_nResY = 1440;
    ASSERT_EQ(PageCache::resize(view.get(), 2), 1);
    store(1, u"one");
    store(2, u"two");
    int32_t page = 1;
    ASSERT_NE(ViewerRenderPage(view.get(), &page, 0, 0), nullptr);
    layout = new ContinuousLayout(view.get(), ctx);
    view->m_pLayout = layout;
    ASSERT_EQ(layout->setMode(1), 1);
    g_reads = &reads;
  }
  void TearDown() override {
    g_reads = nullptr;
    view->m_pLayout = nullptr;
    delete layout;
    delete static_cast<KrObjectList*>(view->m_pPageRecord);
    view->m_pPageRecord = nullptr;
    ViewerFreeRenderBuffer(view.get());
    PageCache::destroy(view.get());
    view->m_pDocModel = nullptr;
    view.reset();
    doc.reset();
    KrTestHeap::TearDown();
  }
  void store(int32_t page, const std::u16string& text) {
    KrObjectList list;
    list.width = 2000;
    list.height = 3000;
    auto* line = new KrRunList();
    line->x = 100;
    line->y = 200;
    line->w = 1000;
    line->h = 200;
    KrTextRun* run = line->appendRun();
    ASSERT_TRUE(run->setUnits(reinterpret_cast<const uint16_t*>(text.data()), static_cast<int32_t>(text.size())));
    ASSERT_TRUE(run->syncArrays());
    ASSERT_TRUE(list.append(line));
    ASSERT_EQ(PageCache::storeRecord(view.get(), &list, page, nullptr), 1);
  }
  std::unique_ptr<KrRecordView> doc;
  std::unique_ptr<KrDocView> view;
  ContinuousLayout* layout = nullptr;
  std::vector<std::string> reads;
};

// Reading on to the next page leaves the strip for the read and enters it
// again on the page read: the strip's entry holds the page the view shows
// (a page rendered inside the strip would free the entry's page under it).
TEST_F(ReadingStrip, ReadingOnToTheNextPageKeepsTheStripOnThePageRead) {
  const char* expected[] = {"one ", "two "};
  for (int32_t i = 0; i < 2; ++i) {
    reads.clear();
    ASSERT_EQ(ViewerExtractReadingText(view.get(), 0x2000, -1, 0, 0, 0, 0, 0, CaptureRead), 1);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0], expected[i]);
    EXPECT_EQ(view->m_nCurPage, i + 1);
    EXPECT_EQ(layout->mode, 1) << expected[i];
    const PageEntry* entry = layout->entries.find(view->m_nCurPage);
    ASSERT_NE(entry, nullptr) << expected[i];
    EXPECT_EQ(entry->record, view->m_pPageRecord) << expected[i];
    const KrRect r = layout->pageRect(view->m_nCurPage);
    EXPECT_EQ(r.left, -view->m_nScrollX) << expected[i];
    EXPECT_EQ(r.top, -view->m_nScrollY) << expected[i];
  }
  reads.clear();
  ASSERT_EQ(ViewerExtractReadingText(view.get(), 0x2000, -1, 0, 0, 0, 0, 0, CaptureRead), 1);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0], "");
  EXPECT_EQ(layout->mode, 1);
  // The strip gives its page back to the view before the fixture frees it.
  layout->leaveToSinglePage();
}

}  // namespace
