// View copy, teardown and the small viewer services: scratch copies share
// images without owning them, slide notes, load progress, the page-cache
// filler's stop rules, the hyperlink list posted to the host and the range
// test. The heap fixture fails any test that leaves a block behind.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "kwp/records/KrObjectList.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/host/KrHostMessage.h"
#include "kwp/records/KrDrawRecords.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/records/ViewerViewServices.h"

namespace {

int g_dummy = 0;

// Builds one view for each test. Base SetUp runs first and base TearDown last, so the view and the
// blocks hung on it are allocated and freed inside the span that the heap check covers.
class ViewServices : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    // Properties, text zoom settings and load progress live outside the view, so a new view alone
    // would not reset them. Without this, a value such as the nPersistent[0] of 5 that one test
    // leaves behind could reach the next.
    ViewerResetProperties();
    *ViewerGetTextZoomSettings() = ViewerTextZoomSettings{};
    *ViewerGetLoadProgressState() = ViewerLoadProgressState{};
    view = std::make_unique<KrDocView>();
  }
  // The free functions read their pointers from the view, so they must run before view.reset().
  // Some tests have already torn the view down by then, so each function must also accept a view
  // whose list is gone.
  void TearDown() override {
    ViewerFreeSlideNotes(view.get());
    ViewerFreeFontList(view.get());
    ViewerFreeFrameNames(view.get());
    ViewerFreeTitle(view.get());
    ViewerClearHitRegions(view.get());
    view.reset();
    KrTestHeap::TearDown();
  }
  std::unique_ptr<KrDocView> view;
};

TEST_F(ViewServices, DetachedCopySharesImagesButOwnsNothing) {
  // The image is only the address of an int. It serves for comparing pointers; code that read or
  // freed it as a KrDib would corrupt memory.
  auto* fakeImage = reinterpret_cast<KrDib*>(&g_dummy);
  view->m_dibScreen = KrDibRef{fakeImage, 0};
  view->m_dibScreen2 = KrDibRef{fakeImage, 0};
  view->m_pPageRecord = &g_dummy;
  view->m_pObjList = &g_dummy;
  view->m_nZoom = 12345;
  auto copy = std::make_unique<KrDocView>();
  // With a last argument of 1 the copy marks both images as borrowed and drops the page record and
  // object list, while plain values such as the zoom carry over.
  ViewerCopyView(copy.get(), view.get(), 1);
  EXPECT_EQ(copy->m_dibScreen.pDib, fakeImage);
  EXPECT_EQ(copy->m_dibScreen.bBorrowed, 1);
  EXPECT_EQ(copy->m_dibScreen2.bBorrowed, 1);
  EXPECT_EQ(copy->m_pPageRecord, nullptr);
  EXPECT_EQ(copy->m_pObjList, nullptr);
  EXPECT_EQ(copy->m_nZoom, 12345);
  EXPECT_EQ(view->m_dibScreen.bBorrowed, 0) << "the source keeps its images";
  // With 0 the record pointer is copied as it stands. Reusing the same target shows that the null
  // from the first call is overwritten.
  ViewerCopyView(copy.get(), view.get(), 0);
  EXPECT_EQ(copy->m_pPageRecord, &g_dummy);
}

TEST_F(ViewServices, SlideNotes) {
  ViewerSlideNote notes[2] = {{7, KrString("first")}, {9, KrString("second")}};
  ASSERT_TRUE(ViewerSetSlideNotes(view.get(), notes, 2));
  KrString out;
  // The lookup goes by note id, not by index: 9 would lie outside an array of two notes.
  EXPECT_TRUE(*ViewerGetSlideNoteString(&out, view.get(), 9) == KrString("second"));
  // The result is dereferenced for an unknown id as well, so the getter has to answer an empty
  // string there, not null.
  EXPECT_EQ(ViewerGetSlideNoteString(&out, view.get(), 8)->length(), 0);
  // A count of 3 with no array must be refused before the old notes are released, or the count of
  // 2 checked next would be lost.
  EXPECT_FALSE(ViewerSetSlideNotes(view.get(), nullptr, 3));
  EXPECT_EQ(view->m_nSlideNoteCount, 2) << "a refused update keeps the old notes";
}

TEST_F(ViewServices, TeardownReleasesWhatTheViewOwns) {
  ViewerSlideNote note{1, KrString("note")};
  ASSERT_TRUE(ViewerSetSlideNotes(view.get(), &note, 1));
  ViewerBuildFontList(view.get());  // no font engine: an empty list
  ASSERT_NE(view->m_pFontList, nullptr);
  // This value has to outlive the view: teardown writes it to the shared properties, where the
  // test reads 5 again.
  view->m_nPersistent[0] = 5;
  view->nBookmarkCount = 3;
  ViewerTeardownView(view.get());
  EXPECT_EQ(view->m_pFontList, nullptr);
  EXPECT_EQ(view->m_pSlideNotes, nullptr);
  EXPECT_EQ(view->nBookmarkCount, 0);
  EXPECT_EQ(ViewerGetProperties()->nPersistent[0], 5);
  ViewerTeardownView(view.get());  // a second teardown finds nothing to free
}

TEST_F(ViewServices, TeardownFreesFrameNamesTitleAndHitRegions) {
  ASSERT_TRUE(ViewerSetFrameName(view.get(), 7, "Frame 7"));
  ASSERT_TRUE(ViewerSetTitle(view.get(), KrString("Report")));
  KrHitRegion region;
  region.rect = KrRect(0, 0, 10, 10);
  // The region covers (5, 5), so the -1 expected for that point after teardown comes from the
  // cleared list and not from a miss.
  ASSERT_TRUE(ViewerAddHitRegion(view.get(), region));
  ViewerTeardownView(view.get());
  EXPECT_EQ(view->m_pFrameNames, nullptr);
  EXPECT_EQ(view->m_nFrameNameCount, 0);
  EXPECT_EQ(view->m_pTitle, nullptr);
  EXPECT_EQ(view->m_pHitRegions, nullptr);
  EXPECT_EQ(ViewerGetFrameName(view.get(), 7), nullptr);
  EXPECT_TRUE(ViewerGetTitle(view.get()).isEmpty());
  EXPECT_EQ(ViewerHitRegionAt(view.get(), 5, 5), -1);
  ViewerTeardownView(view.get());  // nothing left to free
}

TEST_F(ViewServices, FrameNamesAreReplacedByIdAndBounded) {
  EXPECT_FALSE(ViewerSetFrameName(view.get(), 1, nullptr));
  EXPECT_EQ(ViewerGetFrameName(view.get(), 1), nullptr);
  ASSERT_TRUE(ViewerSetFrameName(view.get(), 1, "first"));
  ASSERT_TRUE(ViewerSetFrameName(view.get(), 2, "second"));
  // Setting a known id replaces its name in place: the count stays at 2 and the other entry is
  // untouched.
  ASSERT_TRUE(ViewerSetFrameName(view.get(), 1, "renamed"));
  EXPECT_EQ(view->m_nFrameNameCount, 2);
  EXPECT_STREQ(ViewerGetFrameName(view.get(), 1), "renamed");
  EXPECT_STREQ(ViewerGetFrameName(view.get(), 2), "second");
  // The limit counts characters without the terminator: exactly kViewerFrameNameMax fit, one more
  // is refused and adds no entry.
  const std::string longest(kViewerFrameNameMax, 'n');
  EXPECT_TRUE(ViewerSetFrameName(view.get(), 3, longest.c_str()));
  EXPECT_FALSE(ViewerSetFrameName(view.get(), 4, (longest + "n").c_str()));
  EXPECT_EQ(ViewerGetFrameName(view.get(), 4), nullptr);
  EXPECT_EQ(view->m_nFrameNameCount, 3);
  // The title is a copy, replaced in place.
  KrString title("one");
  ASSERT_TRUE(ViewerSetTitle(view.get(), title));
  title = KrString("changed");
  EXPECT_TRUE(ViewerGetTitle(view.get()) == "one");
  ASSERT_TRUE(ViewerSetTitle(view.get(), KrString("two")));
  EXPECT_TRUE(ViewerGetTitle(view.get()) == "two");
}

// Regions added later lie on top, so the search must favour the last match. Left and top edges
// belong to a region, right and bottom edges do not. For the oval, with centre (50, 25) and half
// axes 50 and 25, the point (1, 1) gives 0.96 + 0.92 = 1.88, which is above 1 and so outside,
// while (0, 25) gives exactly 1 and still counts.
TEST_F(ViewServices, HitRegionsAnswerTheTopmostRegionUnderThePoint) {
  KrHitRegion box;
  box.rect = KrRect(0, 0, 100, 50);
  box.id = 1;
  KrHitRegion oval;
  oval.rect = KrRect(0, 0, 100, 50);
  oval.kind = 1;
  oval.id = 2;
  KrHitRegion dot;
  dot.rect = KrRect(200, 200, 201, 201);
  dot.id = 3;
  ASSERT_TRUE(ViewerAddHitRegion(view.get(), box));
  ASSERT_TRUE(ViewerAddHitRegion(view.get(), oval));
  ASSERT_TRUE(ViewerAddHitRegion(view.get(), dot));
  const struct {
    int32_t x, y, id;
  } kPoints[] = {
      {50, 25, 2},    // the centre: the oval lies on top
      {1, 1, 1},      // a corner of the box, outside the oval
      {98, 1, 1},
      {0, 25, 2},     // the oval's left end
      {50, 0, 2},     // its top
      {99, 49, 1},
      {100, 25, -1},  // right and bottom edges are outside
      {50, 50, -1},
      {-1, 25, -1},
      {200, 200, 3},  // a one-pixel region
      {201, 200, -1},
  };
  for (const auto& p : kPoints) {
    EXPECT_EQ(ViewerHitRegionAt(view.get(), p.x, p.y), p.id) << p.x << ", " << p.y;
  }
  // Empty and inverted rectangles contain nothing.
  KrHitRegion empty;
  // An oval of width 0 has a half axis of 0, so it must be ruled out before any division by that
  // axis. The point (2, 5) then falls through to the box.
  empty.rect = KrRect(2, 2, 2, 10);
  empty.kind = 1;
  empty.id = 4;
  KrHitRegion inverted;
  // Swapping the sides would make this 20 to 30 and cover (25, 25). The expected answer 2 shows
  // that an inverted rectangle is not put in order first.
  inverted.rect = KrRect(30, 30, 20, 20);
  inverted.id = 5;
  ASSERT_TRUE(ViewerAddHitRegion(view.get(), empty));
  ASSERT_TRUE(ViewerAddHitRegion(view.get(), inverted));
  EXPECT_EQ(ViewerHitRegionAt(view.get(), 2, 5), 1);
  EXPECT_EQ(ViewerHitRegionAt(view.get(), 25, 25), 2);
  // The list is bounded.
  while (ViewerHitRegionCount(view.get()) < kViewerHitRegionsMax) {
    // The assertion leaves the test when an add fails; otherwise the count would stop growing and
    // the loop would never end.
    ASSERT_TRUE(ViewerAddHitRegion(view.get(), dot));
  }
  EXPECT_FALSE(ViewerAddHitRegion(view.get(), dot));
  ViewerClearHitRegions(view.get());
  EXPECT_EQ(ViewerHitRegionCount(view.get()), 0);
  EXPECT_EQ(ViewerHitRegionAt(view.get(), 50, 25), -1);
}

TEST_F(ViewServices, LoadProgressReportsChangesOnly) {
  ViewerLoadProgressState* s = ViewerGetLoadProgressState();
  int32_t value = 50, page = -1;
  EXPECT_EQ(ViewerGetLoadProgress(&value, &page), 1);  // no document: the value passes
  EXPECT_EQ(value, 50);
  // The state remembers the last report, so the same value again answers 0.
  EXPECT_EQ(ViewerGetLoadProgress(&value, &page), 0);
  // A word document loading: done / total, clamped, and the loaded pages.
  s->nLoadKind = kViewerLoadWord;
  s->nLoadState = kViewerLoadingA;
  s->nTotal = 4;
  s->nDone = 9;
  s->nLoadedPages = 12;
  // 9 of 4 would be 225 %, which is cut to 100. The page comes from nLoadedPages.
  EXPECT_EQ(ViewerGetLoadProgress(&value, &page), 1);
  EXPECT_EQ(value, 100);
  EXPECT_EQ(page, 12);
  s->nTotal = 0;  // no total: 0 %, no division
  EXPECT_EQ(ViewerGetLoadProgress(&value, &page), 1);
  EXPECT_EQ(value, 0);
  // Sheets: the sheet range scales the percentage.
  s->nLoadKind = kViewerLoadSheet;
  s->nTotal = 10;
  s->nDone = 10;
  s->nFirstSheet = 1;
  s->nLastSheet = 4;
  s->nSheet = 2;
  // Sheets 1 to 4 make four equal shares. Sheet 2 is fully read, so two of four are done: 50 %.
  // The page is now nSheet, although nLoadedPages still holds 12.
  EXPECT_EQ(ViewerGetLoadProgress(&value, &page), 1);
  EXPECT_EQ(value, 50);
  EXPECT_EQ(page, 2);
}

TEST_F(ViewServices, PageCacheFillerStopsWithoutWork) {
  EXPECT_EQ(ViewerFillPageCache(nullptr), 0);
  // A document is set so that the zeros below come from the page count and the view kind, not from
  // a missing document.
  view->m_pDocModel = &g_dummy;
  view->m_nPageCount = 1;
  EXPECT_EQ(ViewerFillPageCache(view.get()), 0) << "a one-page document renders nothing";
  view->m_nPageCount = 5;
  view->m_nViewKind = 1;
  EXPECT_EQ(ViewerFillPageCache(view.get()), 0) << "word-processor views keep their own pages";
  // A page view without a page table: every page needs rendering; a PDF
  // document's pages enter the cache only as they are shown, so the
  // renderer answers a failure.
  view->m_nViewKind = 0;
  view->m_wDocKind = 8;
  view->m_nCurPage = 3;
  int32_t full = 0;
  // The answer is the page number itself, so any non-zero result means that the page needs
  // rendering.
  EXPECT_EQ(ViewerPageNeedsRender(view.get(), 4, &full), 4);
  EXPECT_EQ(ViewerFillPageCache(view.get()), 0);
}

TEST_F(ViewServices, MarkRecordTextNeedsAPageOfText) {
  EXPECT_EQ(ViewerMarkRecordText(nullptr, 1, 0, 0, 0), 0);
  EXPECT_EQ(ViewerMarkRecordText(view.get(), 1, 0, 0, 0), 0) << "no page record";
  // The record is not a real object list, so the document kind must be checked before anything is
  // read through it.
  view->m_pPageRecord = &g_dummy;
  view->m_wDocKind = 16;
  EXPECT_EQ(ViewerMarkRecordText(view.get(), 1, 0, 0, 0), 0) << "image documents have no text";
  EXPECT_EQ(ViewerGetTextZoomSettings()->nTextMarkMode, 0);
  view->m_pPageRecord = nullptr;
  ViewerRefreshRecordMarks(view.get());  // the mark mode is off: nothing happens
  EXPECT_EQ(view->m_nLayoutMode, 0);
}

TEST(ViewServicesPlain, ValueInRanges) {
  // The lists hold inclusive first and last pairs, and the counts passed are pairs, not elements:
  // 1 to 3 and 10 to 12 here, 5 to 6 below. The answer names the list that matched, so 6 gives 2,
  // and 4, lying between the ranges, gives 0.
  const int32_t a[] = {1, 3, 10, 12};
  const int32_t b[] = {5, 6};
  struct Case {
    int32_t value, expected;
  } cases[] = {{3, 1}, {10, 1}, {12, 1}, {6, 2}, {4, 0}, {13, 0}};
  for (const Case& c : cases) EXPECT_EQ(ViewerValueInRanges(c.value, a, 2, b, 1), c.expected);
  // A null list is skipped even when its count is not zero.
  EXPECT_EQ(ViewerValueInRanges(1, nullptr, 2, nullptr, 1), 0);
}

struct PostedLinks {
  // Starts at -1 so that a list posted with count 0 differs from no post at all.
  int32_t count = -1;
  std::vector<std::string> texts;
  std::vector<int32_t> values;
  std::vector<KrRect> rects;
};
PostedLinks g_posted;

// Copies texts and rectangles during the call, because the test frees no posted records itself and
// they may not outlive the post. Other messages answer 0 and leave g_posted alone.
int32_t CaptureLinks(void* message, intptr_t, void*) {
  const auto* m = static_cast<const KrHostMessage*>(message);
  if (m->nEvent != 59 || m->nCode != 29) return 0;
  g_posted.count = m->nValue;
  auto** records = static_cast<ViewerHyperlinkRecord**>(m->pPayload);
  // The payload may be null, as an empty list has no records to point to.
  for (int32_t i = 0; records && i < g_posted.count; ++i) {
    g_posted.texts.push_back(records[i]->pText ? records[i]->pText : "");
    g_posted.values.push_back(records[i]->nValue);
    g_posted.rects.push_back(
        KrRect(records[i]->left, records[i]->top, records[i]->right, records[i]->bottom));
  }
  return 1;
}

// The engine API's text-area report posts the same list.
TEST_F(ViewServices, HyperlinkListIsPostedAndFreed) {
  for (auto post : {ViewerPostHyperlinkList, ViewerReportTextAreas}) {
    auto* list = new KrObjectList();
    auto* link = new KrTextBoxRecord();
    link->x = 10;
    link->y = 20;
    link->w = 30;
    link->h = 5;
    link->value = 77;
    const uint16_t text[] = {'h', 0xC5, 'p'};  // "h\u00C5p"
    link->text.setUnicodeCodes(text, 3);
    // The list takes over the link: the test never deletes it, and clearItems() below disposes of
    // it.
    ASSERT_TRUE(list->append(link));
    view->m_pPageRecord = list;
    g_posted = PostedLinks{};
    EXPECT_EQ(post(view.get(), CaptureLinks), 1);
    EXPECT_EQ(g_posted.count, 1);
    ASSERT_EQ(g_posted.texts.size(), 1u);
    // The text arrives as UTF-8: the code 0xC5 becomes the two bytes C3 85.
    EXPECT_EQ(g_posted.texts[0], "h\xC3\x85p");
    EXPECT_EQ(g_posted.values[0], 77);
    // Position and size become edges: 10 + 30 = 40 and 20 + 5 = 25.
    EXPECT_EQ(g_posted.rects[0], KrRect(10, 20, 40, 25));
    list->clearItems();
    g_posted = PostedLinks{};
    EXPECT_EQ(post(view.get(), CaptureLinks), 1);
    EXPECT_EQ(g_posted.count, 0) << "an empty list is posted with count 0";
    delete list;
    // The list is already deleted, so the pointer is cleared before the next round or the
    // fixture's TearDown uses the view.
    view->m_pPageRecord = nullptr;
  }
}

}  // namespace
