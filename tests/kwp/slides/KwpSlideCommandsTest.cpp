// Slide commands and their undo steps: duplicate, copy and paste, delete
// and move, the display-order helpers, and the slide properties (hidden,
// layout, transition, animations, notes, background format) undone and
// redone.
#include <gtest/gtest.h>

#include <string>

#include "graphics/shape/KrShape.h"
#include "kwp/model/document/KwpAnimation.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/slides/KwpSlideProperties.h"
#include "kwp/slides/KwpSlideTransitions.h"
#include "kwp/model/undo/KwpUndoSlides.h"
#include "tests/kwp/KwpModelFixture.h"

namespace {

// Every test starts from five slides, each with one text box, and both carry the slide's number as
// a name. A copied slide takes its names along, so order() shows where slides went and whether
// their frames went with them.
class SlideCommands : public KwpModelTest {
 protected:
  void SetUp() override {
    KwpModelTest::SetUp();
    doc()->newDocument(kKwpDocPptx, 7);
    // The new document already has slide 1, so the inserts start at 2 and each adds at the end.
    for (int32_t n = 2; n <= 5; ++n) ASSERT_EQ(doc()->insertSlidePage(n), 1);
    for (int32_t n = 1; n <= 5; ++n) {
      KwpPage* p = doc()->getPageAt(n);
      p->m_nSlidePosition = n;  // the slide's name in the dumps
      KwpFrame* f = doc()->createFrame(kKwpFrameTextBox);
      f->setContent(f->createContent(kKwpFrameTextBox));
      f->m_rect = KrRect(0, 0, 1000, 1000);
      f->setPage(p, 0);
      f->m_nWordB = n;  // the frame names its slide too
      doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    }
  }
  // The slides' names in page order, and each one's frames.
  std::string order() {
    std::string s;
    for (int32_t n = 1; n <= doc()->getPageCount(); ++n) {
      KwpPage* p = doc()->getPageAt(n);
      s += std::to_string(p->m_nSlidePosition);
      int frames = 0;
      // Frames of all slides share one list, so a frame belongs to a slide through its stored
      // page. The name is compared as well, which leaves out frames a test adds without naming
      // them.
      for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
        if (f->storedPage() == p && f->m_nWordB == p->m_nSlidePosition) ++frames;
      }
      if (frames != 1) s += "!" + std::to_string(frames);
      if (p->m_nPageNumber != n) s += "#";
    }
    return s;
  }
  int undo() { return doc()->m_undo.undo(doc(), &doc()->m_view); }
  int redo() { return doc()->m_undo.redo(doc(), &doc()->m_view); }
};

TEST_F(SlideCommands, DuplicateCopyAndPaste) {
  ASSERT_TRUE(doc()->duplicateSlide(3));
  EXPECT_EQ(order(), "123345");  // the copy is slide 4
  EXPECT_FALSE(doc()->duplicateSlide(9));

  EXPECT_FALSE(doc()->pasteSlide(1));  // nothing copied
  ASSERT_TRUE(doc()->copySlide(2));
  KwpPage* first = doc()->m_pCopiedSlide;
  ASSERT_NE(first, nullptr);
  // The copied slide is a page outside the document's order, which its number 0 shows. Its frames
  // nevertheless sit in the same list as those of the shown slides.
  EXPECT_EQ(first->m_nPageNumber, 0);
  EXPECT_FALSE(doc()->copySlide(40));  // out of range: the copy stays
  EXPECT_EQ(doc()->m_pCopiedSlide, first);
  // After the duplicate the slides read 1, 2, 3, 3, 4, 5, so the fifth is the one named 4.
  ASSERT_TRUE(doc()->copySlide(5));  // the first copy and its frames go
  int onFirst = 0, onSecond = 0;
  for (KwpFrame* f = doc()->m_floatFrames.first(); f != nullptr; f = doc()->m_floatFrames.next(f)) {
    if (f->storedPage() == doc()->m_pCopiedSlide) ++onSecond;
    // The first copied page is gone by now, so its leftovers are looked for by name and page
    // number 0, not by the old pointer.
    if (f->m_nWordB == 2 && f->storedPage()->m_nPageNumber == 0) ++onFirst;
  }
  EXPECT_EQ(onSecond, 1);
  EXPECT_EQ(onFirst, 0);
  ASSERT_TRUE(doc()->pasteSlide(1));
  // The second paste shows that pasting does not use up the copy. Both go in behind slide 1, which
  // gives 1, 4, 4 and then the rest.
  ASSERT_TRUE(doc()->pasteSlide(1));
  EXPECT_EQ(order(), "14423345");  // slide 5 was slide 4: two independent copies; the slot keeps its slide
  EXPECT_NE(doc()->m_pCopiedSlide, nullptr);
}

TEST_F(SlideCommands, PasteAfterTheDocumentWasClearedFindsNothing) {
  ASSERT_TRUE(doc()->copySlide(2));
  // The copied page belongs to the document and goes with its content; the pointer must be null
  // afterwards, or a later paste would use a page that no longer exists.
  doc()->clear(true);
  EXPECT_EQ(doc()->m_pCopiedSlide, nullptr);
  EXPECT_FALSE(doc()->pasteSlide(1));
}

TEST_F(SlideCommands, DisplayOrderHelpers) {
  struct Case {
    std::vector<int32_t> order;
    uint32_t n;
    int32_t position;
  };
  // Position 0 answers both an order without a fitting entry and an empty one.
  for (const Case& c : {Case{{1, 5, 2}, 4, 2}, Case{{1, 2, 3}, 4, 0}, Case{{}, 1, 0}}) {
    doc()->m_slideOrder.resize(0);
    for (int32_t v : c.order) doc()->m_slideOrder.append(v);
    EXPECT_EQ(doc()->findSlideOrderPosition(c.n), c.position);
  }
  doc()->m_slideOrder.resize(0);
  for (int32_t v : {1, 3, 4, 2}) doc()->m_slideOrder.append(v);
  // Entries from 3 up grow by 1 and smaller ones stay: 1, 3, 4, 2 becomes 1, 4, 5, 2.
  doc()->shiftSlideOrder(3, 1);
  // Positions count from 1 here, so with four entries both 0 and 5 are outside and change nothing.
  // Position 4 below is the element at index 3.
  doc()->setSlideOrderAt(0, 9);
  doc()->setSlideOrderAt(5, 9);
  std::string s;
  for (uint32_t i = 0; i < doc()->m_slideOrder.count(); ++i) s += std::to_string(*doc()->m_slideOrder.elementAt(i));
  EXPECT_EQ(s, "1452");
  doc()->setSlideOrderAt(4, 7);
  EXPECT_EQ(*doc()->m_slideOrder.elementAt(3), 7);
}

TEST_F(SlideCommands, ATextBoxAddedToTheSlideUndoesAndRedoes) {
  // A 5-inch box centred on the current slide; undo takes it out (and only
  // it), redo puts it back.
  doc()->m_view.currentPage = 2;
  KwpPage* page = doc()->getPageAt(2);
  ASSERT_NE(page, nullptr);
  const int32_t before = doc()->m_floatFrames.getCount();
  ASSERT_TRUE(doc()->insertPageTextBox());
  ASSERT_EQ(doc()->m_floatFrames.getCount(), before + 1);
  // The new box is appended, so it is the last in the list. Its width of 7200 is 5 inches at 1440
  // to the inch, and half of what remains of the page width lies to its left.
  KwpFrame* box = doc()->m_floatFrames.last();
  EXPECT_EQ(box->m_rect.left, (page->getWidth() - 7200) / 2);
  EXPECT_EQ(box->m_rect.right - box->m_rect.left, 7200);
  EXPECT_EQ(undo(), 1);
  EXPECT_EQ(doc()->m_floatFrames.getCount(), before);
  EXPECT_EQ(order(), "12345");
  EXPECT_EQ(redo(), 1);
  EXPECT_EQ(doc()->m_floatFrames.getCount(), before + 1);
}

TEST_F(SlideCommands, InsertedMovedAndDeletedSlidesUndoAndRedo) {
  ASSERT_TRUE(doc()->duplicateSlide(2));
  // The insert is recorded after it has been made, as the range of slides it covers, here just
  // slide 3. moveSlide() and deleteSlides() make their change and their undo step in one call.
  ASSERT_TRUE(KwpUndoSlides::recordInserted(doc(), 3, 3));
  // The target is the place the slide has afterwards: the copy at 3 leaves 1, 2, 3, 4, 5 behind
  // and becomes the sixth.
  ASSERT_TRUE(KwpUndoSlides::moveSlide(doc(), 3, 6));
  EXPECT_EQ(order(), "123452");
  EXPECT_EQ(undo(), 1);
  EXPECT_EQ(order(), "122345");
  EXPECT_EQ(undo(), 1);
  EXPECT_EQ(order(), "12345");
  EXPECT_EQ(redo(), 1);
  EXPECT_EQ(redo(), 1);
  EXPECT_EQ(order(), "123452");

  // Both ends of the range are included: places 2 and 3 hold the slides named 2 and 3, and the
  // later copy of 2 stays.
  ASSERT_TRUE(KwpUndoSlides::deleteSlides(doc(), 2, 3));
  EXPECT_EQ(order(), "1452");
  EXPECT_EQ(undo(), 1);
  EXPECT_EQ(order(), "123452");
  EXPECT_EQ(redo(), 1);
  EXPECT_EQ(order(), "1452");
  // Nothing outside the slides, and never the last slide standing.
  EXPECT_FALSE(KwpUndoSlides::deleteSlides(doc(), 3, 9));
  // With four slides left this range would empty the document, so it is refused as a whole. The
  // move to the slide's own place and the one from place 0 are refused as well, and the order
  // shows that nothing moved.
  EXPECT_FALSE(KwpUndoSlides::deleteSlides(doc(), 1, 4));
  EXPECT_FALSE(KwpUndoSlides::moveSlide(doc(), 1, 1));
  EXPECT_FALSE(KwpUndoSlides::moveSlide(doc(), 0, 2));
  EXPECT_EQ(order(), "1452");
}

TEST_F(SlideCommands, DeletedSlidesTakeTheirSelectionAndCaretWithThem) {
  KwpPage* p = doc()->getPageAt(2);
  KwpFrame* f = nullptr;
  for (KwpFrame* g = doc()->m_floatFrames.first(); g != nullptr; g = doc()->m_floatFrames.next(g)) {
    if (g->storedPage() == p) f = g;
  }
  ASSERT_NE(f, nullptr);
  // The selection points at a frame that leaves with its slide; had the delete not cleared it, it
  // would still refer to a frame no longer shown.
  doc()->m_selFrames.append(f);
  ASSERT_TRUE(KwpUndoSlides::deleteSlides(doc(), 2, 2));
  EXPECT_EQ(doc()->m_selFrames.getCount(), 0);
  // Until now the undo record kept the deleted slide for a possible undo. Dropping the records
  // frees it, and the remaining slides must be untouched by that.
  doc()->m_undo.resetUndoData();  // the record and the slide go now
  EXPECT_EQ(order(), "1345");
}

TEST_F(SlideCommands, SlidePropertiesUndoAndRedo) {
  KwpPage* p = doc()->getPageAt(2);
  // Each record call comes before its change because it saves the present state; called afterwards
  // it would save the new value, and undo would have nothing to bring back.
  ASSERT_TRUE(KwpUndoSlides::recordHidden(doc(), 2));
  p->m_twoBytes[1] = 1;
  ASSERT_TRUE(KwpUndoSlides::recordLayout(doc(), 2));
  p->m_nSlideLayout = 28;
  ASSERT_TRUE(KwpUndoSlides::recordTransition(doc(), 2));
  p->m_nTransition = 7;
  p->m_nTransitionDuration = 1000;
  ASSERT_TRUE(KwpUndoSlides::recordAnimation(doc(), 2));
  auto* e = new KwpAnimEffect();
  e->frameId = 1;
  // The slide gets its animation tree only here, after the record was made, so undo has to take
  // the whole tree away and not just the effect.
  p->ensureAnimTree()->add(e);
  ASSERT_TRUE(KwpUndoSlides::recordNotes(doc(), 2, u""));
  ASSERT_TRUE(KwpSetSlideNotesText(doc(), 2, u"First\r\nSecond"));
  std::u16string notes;
  ASSERT_TRUE(KwpSlideNotesText(doc(), 2, &notes));
  // Each paragraph is read back with a line end, the last included, so the text gains a closing
  // "\r\n" it was not given.
  EXPECT_EQ(notes, u"First\r\nSecond\r\n");

  // Five records were made, so five steps lead back, the notes first and the hidden mark last.
  // Redo runs them in the opposite order.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(undo(), 1) << i;
  EXPECT_EQ(p->m_twoBytes[1], 0);
  EXPECT_EQ(p->m_nSlideLayout, 10);
  EXPECT_EQ(p->m_nTransition, 0);
  EXPECT_EQ(p->m_pAnimTiming, nullptr);
  ASSERT_TRUE(KwpSlideNotesText(doc(), 2, &notes));  // the frame stays, its text empty
  EXPECT_EQ(notes, u"\r\n");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(redo(), 1) << i;
  EXPECT_EQ(p->m_twoBytes[1], 1);
  EXPECT_EQ(p->m_nSlideLayout, 28);
  EXPECT_EQ(p->m_nTransition, 7);
  ASSERT_NE(p->m_pAnimTiming, nullptr);
  EXPECT_EQ(p->m_pAnimTiming->effectCount(), 1);
  ASSERT_TRUE(KwpSlideNotesText(doc(), 2, &notes));
  EXPECT_EQ(notes, u"First\r\nSecond\r\n");
}

TEST_F(SlideCommands, ABackgroundFormatChangeIsExchangedWithTheSavedOne) {
  KwpPage* p = doc()->getPageAt(1);
  KwpFrame* bg = doc()->createFrame(kKwpFrameTextBox);
  bg->setContent(bg->createContent(kKwpFrameTextBox));
  bg->m_rect = KrRect(0, 0, 100, 100);
  bg->setPage(p, 0);
  KrShape* shape = KrShape::create(1, bg->m_rect);
  shape->m_fill.reset(kFillSolid);
  shape->m_fill.setColor(0x0000FF);
  bg->setShapeFormat(shape);
  // The background is kept in the slide's second ring and not among the floating frames, so
  // order() does not see it.
  p->secondRing()->prepend(bg);
  // False says the frame was there before the change, so undo swaps its format. True, used further
  // down, says the change made the frame, so undo takes it out.
  ASSERT_TRUE(KwpUndoSlides::recordFrameFormat(doc(), 1, bg, false));
  static_cast<KrShape*>(bg->shapeFormat())->m_fill.setColor(0x00FF00);
  EXPECT_EQ(undo(), 1);
  EXPECT_EQ(bg->shapeFormat()->m_fill.m_crColor, 0x0000FFu);
  EXPECT_EQ(redo(), 1);
  EXPECT_EQ(bg->shapeFormat()->m_fill.m_crColor, 0x00FF00u);

  // A background the change made goes on undo and comes back on redo.
  KwpPage* q = doc()->getPageAt(2);
  KwpFrame* made = doc()->createFrame(kKwpFrameTextBox);
  made->setContent(made->createContent(kKwpFrameTextBox));
  made->setPage(q, 0);
  q->secondRing()->prepend(made);
  ASSERT_TRUE(KwpUndoSlides::recordFrameFormat(doc(), 2, made, true));
  EXPECT_EQ(undo(), 1);
  EXPECT_EQ(q->secondRing()->getCount(), 0);
  EXPECT_EQ(redo(), 1);
  // The same frame must come back and not a copy: undo takes it from the ring but keeps it alive
  // for redo.
  EXPECT_EQ(q->secondRing()->first(), made);
}

TEST_F(SlideCommands, TransitionNamesMapBothWays) {
  struct Case {
    int32_t category, option, explicitId;
    int32_t id;
  };
  // The third number counts only when the category is not in the table: 40 gives 77 and 0 gives 9.
  // Category 4 has no option 99 and falls back to 7, not to the given id.
  const Case toId[] = {
      {2, 2, 0, 2},    {4, 99, 0, 7},  // an option the category lacks: its fallback
      {15, 44, 0, 126}, {11, 5, 0, 63}, {40, 0, 77, 77},  // outside the table: the given id
      {0, 0, 9, 9},
  };
  for (const Case& c : toId) {
    EXPECT_EQ(KwpTransitionIdFor(c.category, c.option, c.explicitId), c.id) << c.category << "/" << c.option;
  }
  struct Name {
    int32_t id, category, option;
  };
  for (const Name& n : {Name{58, 35, 0}, Name{2, 2, 2}, Name{126, 15, 44}, Name{0, 0, 0}, Name{127, 0, 0}}) {
    // Starting at -1 proves that both results are written even for an id without names, such as
    // 127, which gives 0 and 0.
    int32_t category = -1, option = -1;
    KwpTransitionNames(n.id, &category, &option);
    EXPECT_EQ(category, n.category) << n.id;
    EXPECT_EQ(option, n.option) << n.id;
  }
  EXPECT_EQ(KwpTransitionDefaultDuration(59), 3400);
  EXPECT_EQ(KwpTransitionDefaultDuration(200), 1000);
  struct Layout {
    int32_t id, code;
  };
  for (const Layout& l : {Layout{27, 0}, Layout{28, 4}, Layout{41, 10}, Layout{1, 4}, Layout{0, 0}, Layout{42, 0}}) {
    EXPECT_EQ(KwpSlideLayoutCode(l.id), l.code) << l.id;
  }
}

TEST_F(SlideCommands, ANewTransitionTakesItsDurationTheSameOneKeepsTheGiven) {
  KwpPage* p = doc()->getPageAt(2);
  p->m_nTransition = 5;
  // The slide goes from transition 5 to 2, so the given 333 is passed over for the default of
  // 1000. The second call names the same transition and the 333 is kept.
  ASSERT_EQ(KwpSlideSetTransition(doc(), 2, 2, 333, 1, 0, 0), 1);
  EXPECT_EQ(p->m_nTransition, 2);
  EXPECT_EQ(p->m_nTransitionDuration, 1000);
  ASSERT_EQ(KwpSlideSetTransition(doc(), 2, 2, 333, 0, 1, 4000), 1);
  EXPECT_EQ(p->m_nTransitionDuration, 333);
  EXPECT_EQ(p->m_nAdvanceTime, 4000);
  // The refused call leaves no undo step: the next undo brings back the duration of 1000 from the
  // second call, and the one after it transition 5.
  EXPECT_EQ(KwpSlideSetTransition(doc(), 9, 2, 333, 0, 0, 0), 0);
  EXPECT_EQ(undo(), 1);
  EXPECT_EQ(p->m_nTransitionDuration, 1000);
  EXPECT_EQ(undo(), 1);
  EXPECT_EQ(p->m_nTransition, 5);
}

TEST_F(SlideCommands, SlideManagerCommandsKeepTheDisplayOrderAndUndo) {
  for (int32_t v : {1, 2, 3, 4, 5}) doc()->m_slideOrder.append(v);
  // The copy becomes page 3, so order entries from 3 up rise by one: 1, 2, 3, 4, 5 becomes 1, 2,
  // 4, 5, 6. The copy itself gets no entry.
  ASSERT_EQ(KwpSlideDuplicate(doc(), 2), 1);
  EXPECT_EQ(order(), "122345");
  std::string s;
  for (uint32_t i = 0; i < doc()->m_slideOrder.count(); ++i) s += std::to_string(*doc()->m_slideOrder.elementAt(i));
  EXPECT_EQ(s, "12456");  // the order's later slides moved up by the copy
  ASSERT_EQ(KwpSlideMove(doc(), 3, 1), 1);
  EXPECT_EQ(order(), "212345");
  EXPECT_EQ(KwpSlideDelete(doc(), 9), 0);
  EXPECT_EQ(KwpSlidePaste(doc(), 1), 0);  // nothing copied
  // Two undos are enough to reach the start, so the failed delete and paste in between recorded
  // nothing.
  EXPECT_EQ(undo(), 1);
  EXPECT_EQ(undo(), 1);
  EXPECT_EQ(order(), "12345");

  // A background colour on a slide without one makes its background; undo
  // takes it away again.
  EXPECT_EQ(KwpSlideBackgroundColour(doc(), 3), -1);
  ASSERT_EQ(KwpSlideSetBackgroundColour(doc(), 3, 0x0080FF), 1);
  EXPECT_EQ(KwpSlideBackgroundColour(doc(), 3), 0x0080FF);
  ASSERT_EQ(KwpSlideSetBackgroundColour(doc(), 3, 0x123456), 1);
  EXPECT_EQ(KwpSlideBackgroundColour(doc(), 3), 0x123456);
  // The second colour changed an existing background, so this undo returns the first colour. The
  // next one undoes the making of the background and leads back to -1.
  EXPECT_EQ(undo(), 1);
  EXPECT_EQ(KwpSlideBackgroundColour(doc(), 3), 0x0080FF);
  EXPECT_EQ(undo(), 1);
  EXPECT_EQ(KwpSlideBackgroundColour(doc(), 3), -1);
  EXPECT_EQ(KwpSlideSetBackgroundColour(doc(), 9, 0), 0);
  EXPECT_EQ(KwpSlideSetHidden(doc(), 9, true), 0);
  EXPECT_EQ(KwpSlideSetNotes(doc(), 9, u"x"), 0);
}

}  // namespace
