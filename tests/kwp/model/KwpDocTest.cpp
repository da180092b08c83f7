// The document record: default pages, page sets, clear, flags, paths,
// redraw region, frame ids, and text walked through the document.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/context/KrSetErrorCode.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpObject.h"
#include "kwp/base/KwpReaderHooks.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/document/KwpTextLayoutDefaults.h"
#include "tests/kwp/KwpDocFixture.h"

namespace {

// Takes a document through init() and clear() and checks what hangs on it: three page sets, record
// pools, frame rings, flag bytes, the redraw region and the load status. Many tests call init()
// first, because it gives a page set its page and body frame, then add lines, frames or sections
// and query the document. Where earlier content must go, clear() runs before the next init().
// Reader hooks, the engine context and its layout defaults are reached through global calls, so a
// test that replaces one puts it back or unsets it before it ends.
class KwpDocTest : public KwpDocTestBase {};

int32_t frameCount(const KwpPage* page) {
  // Answers -1 for a missing page or ring, so that an expected 0 proves that the ring exists and
  // is empty.
  return page != nullptr && page->bodyRing() != nullptr ? page->bodyRing()->getCount() : -1;
}

TEST_F(KwpDocTest, NewDocumentHasOneEmptyA4PagePerSet) {
  doc()->init(0, -1, 1, 0, 1);
  for (KwpPageArray* set : {&doc()->m_pages, &doc()->m_printPages, &doc()->m_flowPages}) {
    ASSERT_EQ(set->getCount(), 1);
    EXPECT_EQ(set->getAt(1)->m_nPageNumber, 1);
    EXPECT_EQ(set->getDoc(), doc());
    EXPECT_EQ(frameCount(set->getAt(1)), 1) << "one body frame from the column layout";
    EXPECT_TRUE(set->getAt(1)->isEmpty(true));
  }
  KwpPage* page = doc()->getPageAt(1);
  EXPECT_EQ(page->getWidth(), 11906);
  EXPECT_EQ(page->getHeight(), 16838);
  EXPECT_EQ(page->getFirstFrame()->m_nType, 2);
  // The right and bottom edges are the page size less 1440: 11906 - 1440 = 10466 and 16838 - 1440
  // = 15398.
  EXPECT_EQ(page->getFirstFrame()->m_rect, KrRect(1440, 1701, 10466, 15398));
  // The continuous page: very tall, 113-twip margins.
  KwpPage* flow = doc()->m_flowPages.getAt(1);
  EXPECT_EQ(flow->getHeight(), 168380000);
  EXPECT_EQ(flow->getLeftMargin(), 113);
  // Both margins of 113 come off the page width, 11906 - 226 = 11680, so the column fills what is
  // left.
  EXPECT_EQ(flow->getPageProps()->columnWidth(0, 0), 11906 - 226);
  EXPECT_EQ(doc()->m_nLoadStatus, 1);
  EXPECT_EQ(doc()->m_nViewKind, 1);
  EXPECT_EQ(doc()->m_nCompatLevel, 14);
  EXPECT_EQ(doc()->m_nMemoId, -1);
  EXPECT_TRUE(doc()->m_memoRect.isEmpty());
  EXPECT_EQ(doc()->m_view.pageExtentWidth(), 11906 + 240);
  // Three body frames, three distinct ids.
  EXPECT_EQ(doc()->lastFrameId(), 3);
  EXPECT_NE(doc()->m_pages.getAt(1)->getFirstFrame()->m_nId,
            doc()->m_flowPages.getAt(1)->getFirstFrame()->m_nId);
  EXPECT_TRUE(doc()->isEmpty());
}

// Initialising with wantPackage makes the package object once, when the
// document has none; without the request, the reader or memory, none.
TEST_F(KwpDocTest, InitMakesThePackageObjectItIsAskedFor) {
  // Static, so that the hook can use them without a capture; a lambda that captures nothing
  // converts to a plain function pointer.
  static int made = 0;
  static bool refuse = false;
  struct Package : KwpObject {};
  KwpReaderHooks& hooks = KwpGetReaderHooks();
  // A copy of the whole table, since the hooks are global and later tests must find them as they
  // were.
  const KwpReaderHooks saved = hooks;
  hooks.docxNewPackage = []() -> KwpObject* {
    if (refuse) return nullptr;
    ++made;
    return new Package();
  };
  struct Case {
    const char* name;
    int32_t want;
    bool refused, withPackage;
    int made;
  };
  const Case cases[] = {
      {"asked for", 1, false, true, 1},
      {"not asked for", 0, false, false, 0},
      {"no memory", 1, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // clear() keeps the package, and init() makes one only when the pointer is null, so each case
    // has to delete it and reset the pointer to start without one.
    delete doc()->m_pPackage;
    doc()->m_pPackage = nullptr;
    made = 0;
    refuse = c.refused;
    doc()->clear(true);
    doc()->init(0, -1, 1, 0, c.want);
    EXPECT_EQ(doc()->m_pPackage != nullptr, c.withPackage);
    EXPECT_EQ(made, c.made);
  }
  // A later initialisation keeps the package there is.
  refuse = false;
  doc()->init(0, -1, 1, 0, 1);
  KwpObject* first = doc()->m_pPackage;
  ASSERT_NE(first, nullptr);
  made = 0;
  doc()->clear(true);
  doc()->init(0, -1, 1, 0, 1);
  EXPECT_EQ(doc()->m_pPackage, first);
  EXPECT_EQ(made, 0);
  // Without the reader the document has none.
  delete doc()->m_pPackage;
  doc()->m_pPackage = nullptr;
  hooks.docxNewPackage = nullptr;
  doc()->init(0, -1, 1, 0, 1);
  EXPECT_EQ(doc()->m_pPackage, nullptr);
  hooks = saved;
}

TEST_F(KwpDocTest, FirstRecordedFailureReachesTheLoadStatusAndTheEngine) {
  context()->m_status.nStatus = 1;
  // The result word is the document's own load status, which is how an error code set with no
  // document at hand still lands in this document.
  ASSERT_EQ(KrCurrentDocumentResultWord(), &doc()->m_nLoadStatus);
  // The status of 1 is no failure and gives way to -5; once a failure stands, the later -22
  // changes neither word.
  KrSetErrorCode(-5);
  KrSetErrorCode(-22);
  EXPECT_EQ(doc()->m_nLoadStatus, -5);
  EXPECT_EQ(context()->m_status.nStatus, -5);
  {
    KwpDoc other;  // the newest document is the current one
    EXPECT_EQ(KrCurrentDocumentResultWord(), &other.m_nLoadStatus);
  }
  // With no current document the failure reaches the engine word only.
  EXPECT_EQ(KrCurrentDocumentResultWord(), nullptr);
  // Reset by hand, because the -5 still standing there would keep the -4 out. The end of the inner
  // document left no current one; it did not bring the fixture's document back.
  context()->m_status.nStatus = 1;
  KrSetErrorCode(-4);
  EXPECT_EQ(context()->m_status.nStatus, -4);
  EXPECT_EQ(doc()->m_nLoadStatus, -5);
}

TEST_F(KwpDocTest, ParityModeGivesTwoMasterPagesWithOppositeFormats) {
  KwpTextLayoutDefaults* defaults = new KwpTextLayoutDefaults();
  defaults->sections.m_bParityMode = 1;
  defaults->sections.m_bOddFirst = 1;
  // Only format 1 gets a left margin of 720; format 0 keeps 1440, so the margin of a page tells
  // which format it was given.
  defaults->pageFormats[1].leftMargin = 720;
  KwpTextLayoutDefaults::setCurrent(defaults);
  doc()->clear(true);
  doc()->init(0, -1, 1, 0, 1);
  // Unset as soon as init() has run, so that no pointer to the defaults is left behind when they
  // are deleted at the end.
  KwpTextLayoutDefaults::setCurrent(nullptr);
  ASSERT_EQ(doc()->m_printPages.getCount(), 2);
  EXPECT_EQ(doc()->m_printPages.getAt(2)->m_nPageNumber, 2);
  EXPECT_EQ(doc()->m_printPages.getAt(1)->getLeftMargin(), 720) << "odd-first picks format 1";
  EXPECT_EQ(doc()->m_printPages.getAt(2)->getLeftMargin(), 1440);
  // The body page is page 1 and takes the odd format like master page 1. Parity mode doubles the
  // master pages, not the body pages.
  EXPECT_EQ(doc()->m_pages.getAt(1)->getLeftMargin(), 720);
  EXPECT_EQ(doc()->m_sections.m_bParityMode, 1);
  EXPECT_EQ(doc()->m_pages.getCount(), 1);
  delete defaults;
}

// The defaults a new document takes are the ones the engine context holds
// in its layout-state slot, where the loading session puts them; another
// context sees its own (here none).
TEST_F(KwpDocTest, NewDocumentTakesTheDefaultsOfItsContext) {
  KwpTextLayoutDefaults defaults;
  defaults.pageFormats[0].leftMargin = 900;
  // The slot holds a plain pointer to a local object, so it is set to null again before the test
  // returns.
  context()->m_pLayoutState = &defaults;
  EXPECT_EQ(KwpTextLayoutDefaults::current(), &defaults);
  doc()->clear(true);
  doc()->init(0, -1, 1, 0, 1);
  EXPECT_EQ(doc()->m_pages.getAt(1)->getLeftMargin(), 900);
  KrEngineContext other;
  other.init(nullptr);
  // current() and setCurrent() work on the slot of whichever context is current: the new context
  // starts with none, and the pointer set next lands in it.
  KrSetContext(&other);
  EXPECT_EQ(KwpTextLayoutDefaults::current(), nullptr);
  KwpTextLayoutDefaults::setCurrent(&defaults);
  EXPECT_EQ(other.m_pLayoutState, &defaults);
  // The fixture's context must be current again before the local one goes out of scope.
  KrSetContext(context());
  context()->m_pLayoutState = nullptr;
}

// Layout's state is the document's own: however many documents live side by
// side, each keeps what layout set on it, and a new one starts clean.
TEST_F(KwpDocTest, EveryDocumentKeepsItsOwnLayoutState) {
  std::vector<std::unique_ptr<KwpDoc>> docs;
  for (int32_t i = 0; i < 12; ++i) {
    docs.push_back(std::make_unique<KwpDoc>());
    EXPECT_EQ(KwpLayoutDocState::of(docs.back().get())->pendingPage, 0);
    // Each document gets a different number and all twelve stay alive until the second loop; a
    // state shared between them would show the last value, 12, everywhere.
    KwpLayoutDocState::of(docs.back().get())->pendingPage = i + 1;
  }
  // Each new document made itself the current one, so the fixture's document is put back before
  // the others are destroyed.
  context()->m_pKwpDocument = doc();
  for (int32_t i = 0; i < 12; ++i) EXPECT_EQ(KwpLayoutDocState::of(docs[i].get())->pendingPage, i + 1) << i;
}

TEST_F(KwpDocTest, PresentationTypeSetsSlideSizeAndKeepsType) {
  doc()->init(kKwpDocPptx, -1, 1, 0, 1);
  EXPECT_EQ(doc()->m_nViewKind, 3);
  EXPECT_EQ(doc()->m_nDocType, kKwpDocPptx);
  EXPECT_TRUE(doc()->isPresentation());
  EXPECT_EQ(doc()->getPageAt(1)->getWidth(), 14425);
  EXPECT_EQ(doc()->m_nSlideH, 10819);
  EXPECT_EQ(doc()->m_charProps.defaultRecord().size, 360);

  // A document type is left as it was.
  doc()->clear(true);
  // Set between clear() and init(): a first argument of 0 names no new type, so init() must keep
  // the one it finds. The slide width of the earlier presentation is gone by then.
  doc()->m_nDocType = kKwpDocRtf;
  doc()->init(0, -1, 1, 0, 1);
  EXPECT_EQ(doc()->m_nDocType, kKwpDocRtf);
  EXPECT_EQ(doc()->m_nSlideW, 0);
}

TEST_F(KwpDocTest, ImportedTypesGetNoDefaultLayoutWhenOpened) {
  // With an imported type in place and 0 as the third argument, init() leaves the compatibility
  // level at 0 and the normal page without a body frame, while the continuous page still gets its
  // one.
  doc()->m_nDocType = kKwpDocDocx;
  doc()->init(0, -1, 0, 0, 0);
  EXPECT_EQ(doc()->m_state[2] & 0x40, 0);
  EXPECT_EQ(doc()->m_nCompatLevel, 0);
  EXPECT_EQ(frameCount(doc()->getPageAt(1)), 0) << "the importer makes the body frames";
  EXPECT_EQ(frameCount(doc()->m_flowPages.getAt(1)), 1);
}

TEST_F(KwpDocTest, PageSetFollowsTheFlags) {
  doc()->init(0, -1, 1, 0, 1);
  EXPECT_EQ(doc()->getPageSet(), &doc()->m_pages);
  doc()->m_flags[0] |= 0x02;
  EXPECT_EQ(doc()->getPageSet(), &doc()->m_printPages);
  // The bit for the master pages is still set, so this step has both bits on and shows which one
  // wins.
  doc()->m_flags[3] |= 0x40;
  EXPECT_EQ(doc()->getPageSet(), &doc()->m_flowPages) << "continuous layout takes precedence";
  // Pages count from 1 and the set has one page, so 2 and 0 fall just outside on either side and
  // give null.
  EXPECT_EQ(doc()->getPageAt(2), nullptr);
  EXPECT_EQ(doc()->getPageAt(0), nullptr);
}

TEST_F(KwpDocTest, ClearReleasesEverythingAndLeavesOnePagePerSet) {
  doc()->init(0, -1, 1, 0, 1);
  KwpCharProps bold;
  bold.size = 300;
  // Adds a second record to the pool, so that the count of 1 after clear() proves that it was
  // dropped.
  uint16_t prop = doc()->m_charProps.findOrAdd(bold);
  doc()->m_fonts.addFontName(W(u"Arial"));
  KwpPage* page = doc()->getPageAt(1);
  KwpFrame* body = page->getFirstFrame();
  body->linkedText()->append(makeLine("Hello", prop));
  for (int i = 2; i <= 4; ++i) {
    doc()->m_pages.insertAfter(i - 1, new KwpPage(&doc()->m_pages), true);
  }
  KwpFrame* box = makeFrame(3, {makeLine("box")});
  box->setPage(page, 0);
  doc()->m_floatFrames.insertByOrder(box, kKwpOrderAppend);
  // The box now stands in the floating ring and in the selection; clear() has to empty both,
  // though there is one frame to delete.
  doc()->m_selFrames.append(box);
  doc()->m_extraFrames.insertByOrder(makeFrame(3), kKwpOrderAppend);
  doc()->m_fields.addField(new KwpField());
  doc()->m_sections.append(*doc()->m_sections.getAt(0));
  doc()->setExtra(new KwpObject());

  EXPECT_EQ(doc()->m_pages.getCount(), 4);
  EXPECT_FALSE(doc()->isEmpty());
  doc()->clear(true);
  for (KwpPageArray* set : {&doc()->m_pages, &doc()->m_printPages, &doc()->m_flowPages}) {
    ASSERT_EQ(set->getCount(), 1);
    // The pages left by clear() have an empty ring, not a missing one; body frames come back with
    // the next init().
    EXPECT_EQ(frameCount(set->getAt(1)), 0);
  }
  EXPECT_EQ(doc()->m_floatFrames.getCount(), 0);
  EXPECT_EQ(doc()->m_extraFrames.getCount(), 0);
  EXPECT_EQ(doc()->m_selFrames.getCount(), 0);
  // For fields, fonts, sections and character records the cleared state is one entry, not zero as
  // for the frame lists above.
  EXPECT_EQ(doc()->m_fields.size(), 1u);
  EXPECT_EQ(doc()->m_fonts.count(), 1u);
  EXPECT_EQ(doc()->m_sections.count(), 1);
  EXPECT_EQ(doc()->m_charProps.recordCount(), 1u);
  EXPECT_NE(doc()->m_pExtra, nullptr) << "the extra object is not touched by clear";
  doc()->init(0, -1, 1, 0, 1);
  EXPECT_EQ(doc()->m_pExtra, nullptr);
}

// Regression: initialising forgot the copied slide and the extra object
// instead of deleting them.
TEST_F(KwpDocTest, InitDropsTheCopiedSlideWithItsFrames) {
  doc()->init(kKwpDocPpt, -1, 1, 0, 1);
  KwpPage* slide = doc()->getPageAt(1);
  KwpFrame* box = makeFrame(3, {makeLine("title")});
  box->setPage(slide, 0);
  doc()->m_floatFrames.insertByOrder(box, kKwpOrderAppend);
  doc()->m_pCopiedSlide = KwpPage::duplicate(slide, nullptr);
  ASSERT_NE(doc()->m_pCopiedSlide, nullptr);
  // The duplicate puts its own copy of the box among the document's floating frames, so dropping
  // the copied slide has to remove that frame too.
  EXPECT_EQ(doc()->m_floatFrames.getCount(), 2);
  doc()->setExtra(new KwpObject());
  // No clear() before this one: the slide's own box must survive, and just the copy and its frame
  // may go.
  doc()->init(kKwpDocPpt, -1, 1, 0, 1);
  EXPECT_EQ(doc()->m_pCopiedSlide, nullptr);
  EXPECT_EQ(doc()->m_pExtra, nullptr);
  EXPECT_EQ(doc()->m_floatFrames.getCount(), 1) << "the copy's frames go with it";
  EXPECT_EQ(doc()->m_floatFrames.first(), box);
}

TEST_F(KwpDocTest, ModifiedFlagRespectsTheEditingLockOfDocAndPpt) {
  struct Case {
    int32_t type;
    bool locked;
    bool marked;
  } cases[] = {{kKwpDocDoc, true, false},
               {kKwpDocPpt, true, false},
               {kKwpDocDocx, true, true},
               {kKwpDocDoc, false, true},
               {kKwpDocText, true, true}};
  for (const Case& c : cases) {
    doc()->setModified(false);
    // setModified(false) leaves the sticky bit 0x02 standing, so it is wiped by hand, or a case
    // would see the mark of the one before.
    doc()->m_flags[3] = 0;
    doc()->m_nDocType = c.type;
    doc()->m_flags[1] = c.locked ? 0x08 : 0;
    doc()->setModified(true);
    EXPECT_EQ(doc()->isModified(), c.marked) << "type " << c.type;
    EXPECT_EQ((doc()->m_flags[3] & 0x02) != 0, c.marked) << "type " << c.type;
  }
  doc()->setModified(false);
  EXPECT_FALSE(doc()->isModified());
  EXPECT_NE(doc()->m_flags[3] & 0x02, 0) << "the sticky flag stays";
}

TEST_F(KwpDocTest, BasePathIsTheFolderWithForwardSlashes) {
  struct Case {
    const char* path;
    // The folder runs up to and including the last separator, so a bare file name gives an empty
    // folder and "/" gives itself.
    const char* folder;
  } cases[] = {{"C:\\a\\b.txt", "C:/a/"}, {"b.txt", ""}, {"/x/y/z.doc", "/x/y/"}, {"/", "/"}};
  for (const Case& c : cases) {
    doc()->setBasePath(c.path);
    EXPECT_EQ(KrString::compare(doc()->getBasePath(), KrString(c.folder)), 0) << c.path;
  }
  // A null path falls back to "/", unlike a name without a folder, which gives an empty string.
  doc()->setBasePath(nullptr);
  EXPECT_EQ(KrString::compare(doc()->getBasePath(), KrString("/")), 0);
}

TEST_F(KwpDocTest, RedrawRequestsAccumulate) {
  doc()->init(0, -1, 1, 0, 1);
  doc()->m_state[2] &= static_cast<uint8_t>(~0x02);
  KrRect a(10, 10, 20, 20);
  KrRect b(100, 5, 120, 15);
  doc()->requestRedraw(&a, false);
  doc()->requestRedraw(&b, false);
  // The smallest rectangle around both requests: left 10 and bottom 20 come from a, top 5 and
  // right 120 from b.
  EXPECT_EQ(doc()->m_dirty, KrRect(10, 5, 120, 20));
  EXPECT_TRUE(doc()->isPartialRedraw());
  doc()->requestRedraw(nullptr, true);
  // A request without a rectangle stands for the whole 800 by 600 view.
  EXPECT_EQ(doc()->m_dirty, KrRect(0, 0, 800, 600));

  bool below = true;
  doc()->m_dirty = KrRect(0, 0, 800, 100);
  // The top edge at 200 lies under the region's bottom at 100, so the answer is no and the flag
  // reports that the rectangle is below.
  EXPECT_FALSE(doc()->isInRedraw(KrRect(0, 200, 10, 210), &below, false));
  EXPECT_TRUE(below);
  EXPECT_TRUE(doc()->isInRedraw(KrRect(0, 100, 10, 210), &below, false)) << "touching counts";

  // Busy environment, off switch and other view kinds ignore requests.
  doc()->m_dirty = a;
  env()->m_bBusy = 1;
  doc()->requestRedraw(nullptr, false);
  EXPECT_EQ(doc()->m_dirty, a);
  // Lifted before the next switch is set, so that each one is shown to stop a request by itself.
  env()->m_bBusy = 0;
  doc()->m_bRedrawOff = 1;
  doc()->requestRedraw(nullptr, false);
  EXPECT_EQ(doc()->m_dirty, a);
}

TEST_F(KwpDocTest, SectionPageNumbers) {
  doc()->init(0, -1, 1, 0, 1);
  for (int i = 2; i <= 6; ++i) doc()->m_pages.insertAfter(i - 1, new KwpPage(nullptr), true);
  // Copied by value before the first section gets its page count, so that change does not reach
  // the copy.
  KwpRangeRecord second = *doc()->m_sections.getAt(0);
  doc()->m_sections.getAt(0)->pageCount = 3;
  second.firstPage = 4;
  // Numbering starts again at 1 on page 4, so page 6 is 6 - 4 + 1 = 3, while page 2 in the first
  // section stays 2.
  second.firstNumber = 1;
  ASSERT_TRUE(doc()->m_sections.append(second));
  EXPECT_EQ(doc()->getSectionPageNumber(0), 0);
  EXPECT_EQ(doc()->getSectionPageNumber(7), 0);
  EXPECT_EQ(doc()->getSectionPageNumber(2), 2);
  EXPECT_EQ(doc()->getSectionPageNumber(6), 3);
  doc()->m_flags[0] |= 0x02;
  // Six pages exist, yet 9 comes back as 9: with the master pages shown, neither the range check
  // nor the sections apply.
  EXPECT_EQ(doc()->getSectionPageNumber(9), 9) << "master pages are numbered as they stand";
  doc()->m_flags[0] = 0;

  doc()->m_sections.getAt(1)->decoration = '-';
  uint16_t buf[20];
  // Page 5 is the second of its section, so the text is "- 2 -" and the result its length of 5
  // without the terminator. Without decoration just "2" is left, length 1, and a null buffer gives
  // 0.
  EXPECT_EQ(doc()->formatPageNumber(5, buf, 20, 0, true), 5);
  EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(buf)), u"- 2 -");
  EXPECT_EQ(doc()->formatPageNumber(5, nullptr, 20, 0, true), 0);
  EXPECT_EQ(doc()->formatPageNumber(5, buf, 20, 0, false), 1);
}

TEST_F(KwpDocTest, FrameIdCounterNeverFallsBelowIdsInUse) {
  doc()->init(0, -1, 1, 0, 1);
  int32_t last = doc()->lastFrameId();
  // A lower value must not move the counter back, or the next ids issued would repeat ids that
  // frames already hold.
  doc()->raiseFrameIdCounter(last - 2);
  EXPECT_EQ(doc()->lastFrameId(), last);
  doc()->raiseFrameIdCounter(last + 10);
  // The counter holds the last id given out, so after a raise to last + 10 the next one is last +
  // 11.
  EXPECT_EQ(doc()->issueFrameId(), last + 11);
}

// Text walked through the document: two linked body columns on a page and
// a text box among the floating frames, with cells whose records come from
// the document's pool.
TEST_F(KwpDocTest, TextFlowsAcrossBodyFramesAndFramesAreFoundById) {
  doc()->init(0, -1, 1, 0, 1);
  KwpCharProps big;
  big.size = 480;
  uint16_t prop = doc()->m_charProps.findOrAdd(big);
  KwpPage* page = doc()->getPageAt(1);
  KwpFrame* col1 = page->getFirstFrame();
  col1->linkedText()->append(makeLine("one", prop));
  col1->linkedText()->append(makeLine("two", prop));
  KwpFrame* col2 = makeFrame(2, {makeLine("three"), makeLine("four")});
  col2->setPage(page, 0);
  // Appended behind the first column, so reading order goes from "two" to "three" across the two
  // frames.
  page->bodyRing()->insertByOrder(col2, kKwpOrderAppend);
  KwpFrame* box = makeFrame(3, {makeLine("box")});
  box->setPage(page, 0);
  doc()->m_floatFrames.insertByOrder(box, kKwpOrderAppend);

  EXPECT_EQ(textOf(doc()->getFirstBodyLine()), "one");
  EXPECT_EQ(textOf(doc()->getLastBodyLine()), "four");
  EXPECT_EQ(doc()->getFirstBodyLine()->getAt(0)->record().size, 480);
  EXPECT_EQ(textOf(doc()->getLastBodyLine()->prevInFlow()), "three");
  std::string walked;
  // The walk crosses from one body frame to the next but stays in the body ring, which is why
  // "box" does not turn up in the text.
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    walked += textOf(l) + ",";
  }
  EXPECT_EQ(walked, "one,two,three,four,");
  // The id lookup does cover floating frames, and an id that was not issued gives null.
  EXPECT_EQ(doc()->findFrameById(box->m_nId), box);
  EXPECT_EQ(doc()->findFrameById(9999), nullptr);
  EXPECT_EQ(page->firstFloatingFrame(), box);
  EXPECT_FALSE(page->isEmpty(true));
  EXPECT_FALSE(doc()->isEmpty());
}

TEST_F(KwpDocTest, BackgroundByColourOrPicture) {
  doc()->init(0, -1, 1, 0, 1);
  EXPECT_EQ(doc()->setBackground(nullptr, 0, 7), 1);
  EXPECT_EQ(doc()->m_nBackgroundPicture, 7);
  // The two bits 0x30 tell the kind of background: 0x10 for a picture, 0 once a colour has
  // replaced it.
  EXPECT_EQ(doc()->m_flags[2] & 0x30, 0x10);
  // An address without a picture number is refused, and a refusal leaves the earlier picture in
  // place.
  EXPECT_EQ(doc()->setBackground("http://x", 0x123456, 0), 0);
  EXPECT_EQ(doc()->m_nBackgroundPicture, 7);
  EXPECT_EQ(doc()->setBackground(nullptr, 0x123456, 0), 1);
  EXPECT_EQ(doc()->m_nBackgroundPicture, 0);
  EXPECT_EQ(doc()->m_nBackgroundColour, 0x123456u);
  EXPECT_EQ(doc()->m_flags[2] & 0x30, 0);
}

TEST_F(KwpDocTest, LoadingStepsOfAFileThatDidNotOpenAnswerFailure) {
  doc()->init(0, -1, 1, 0, 1);
  uint16_t value = 0;
  EXPECT_FALSE(doc()->openFile("/nonexistent/a.txt", &value, 0));
  // The failure must also be recorded as a negative load status, and the later request to load
  // pages then answers 0.
  EXPECT_LT(doc()->m_nLoadStatus, 0);
  EXPECT_EQ(doc()->loadUpToPage(3), 0);
}

TEST_F(KwpDocTest, DroppingPendingInputRedrawsOnlyWhenThereIsOne) {
  doc()->init(0, -1, 1, 0, 1);
  doc()->m_state[2] &= static_cast<uint8_t>(~0x02);
  // Nothing is pending yet, so this call must not ask for a redraw. The second call drops a real
  // object and marks the whole view.
  env()->dropPendingInput();
  EXPECT_FALSE(doc()->isDirtyValid());
  env()->setPendingInput(new KwpObject());
  env()->dropPendingInput();
  EXPECT_EQ(env()->pendingInput(), nullptr);
  EXPECT_TRUE(doc()->isDirtyValid());
  EXPECT_EQ(doc()->m_dirty, KrRect(0, 0, 800, 600));
}

}  // namespace

namespace {

// Pages without text behind the last one that has some: the last body line
// and the place new text goes are still that page's. Looking at the last
// two pages only found none behind two such pages, and a reader appended
// the next paragraph to the first page's text.
TEST_F(KwpDocTest, LastBodyLineIsFoundBehindPagesWithoutText) {
  for (int32_t empty : {0, 1, 2, 3}) {
    SCOPED_TRACE(empty);
    // The pages of the round before are still there and would add to the count checked below.
    doc()->clear(true);
    doc()->init(0, -1, 1, 0, 1);
    KwpPage* first = doc()->getPageAt(1);
    first->getFirstFrame()->linkedText()->append(makeLine("one"));
    // Page 1 has text of its own, so an answer taken from the wrong page reads "two" instead of
    // "three".
    doc()->getPageAt(1)->getFirstFrame()->linkedText()->append(makeLine("two"));
    KwpPage* second = new KwpPage(&doc()->m_pages);
    ASSERT_TRUE(doc()->m_pages.insertAfter(1, second, true));
    // A page made by hand needs its body frames before text can be added to its first frame.
    second->createBodyFrames(doc());
    second->getFirstFrame()->linkedText()->append(makeLine("three"));
    for (int32_t i = 0; i < empty; ++i) {
      KwpPage* page = new KwpPage(&doc()->m_pages);
      // Inserted after the current last page each time, so the pages without text gather behind
      // page 2.
      ASSERT_TRUE(doc()->m_pages.insertAfter(doc()->m_pages.getCount(), page, true));
      page->createBodyFrames(doc());
    }
    ASSERT_EQ(doc()->getPageCount(), 2 + empty);
    ASSERT_NE(doc()->getLastBodyLine(), nullptr);
    EXPECT_EQ(textOf(doc()->getLastBodyLine()), "three");
    // Compared by address: new text has to go into the very list of page 2, not into one with
    // equal content.
    EXPECT_EQ(doc()->insertionText(), second->getFirstFrame()->linkedText());
  }
  // A document without any text has no last body line.
  doc()->clear(true);
  doc()->init(0, -1, 1, 0, 1);
  // The page and its body frame exist here but hold no line, so the search runs through every page
  // and ends with null.
  EXPECT_EQ(doc()->getLastBodyLine(), nullptr);
}

}  // namespace
