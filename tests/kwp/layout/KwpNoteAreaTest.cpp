// Note areas placed by layout: a footnote sits at the bottom of the page
// of its reference, separated from the text by the note head; notes that
// do not fit go on to the next page's note area (a page is added); the
// body text makes room for the area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/caret/KwpClipBlock.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/model/styles/KwpNoteSettings.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/layout/KwpLayoutFixture.h"
#include "kwp/layout/KwpLayoutSeams.h"
#include "kwp/layout/KwpNotes.h"
#include "kwp/layout/KwpPageFlow.h"
#include "kwp/model/text/KwpLineState.h"

namespace {

class KwpNoteAreaTest : public KwpLayoutTest {
 protected:
  void SetUp() override {
    KwpLayoutTest::SetUp();
    KwpParaProps p;
    p.lineRule = 0;
    p.lineValue = 0;
    m_para = paraProps(p);
    m_ref = charProps(200, kKwpCharMark, KwpNotes::kFootnoteRef);
    m_mark = charProps(200, kKwpCharMark, KwpNotes::kFootnoteMark);
  }
  // A body paragraph "text" followed by a footnote reference.
  KwpLine* referenceLine(const std::u16string& text) {
    KwpLine* l = paragraph(body(), text + u"*", 0, m_para);
    KwpChar* c = l->getAt(static_cast<int32_t>(text.size()));
    c->propIndex = m_ref;
    c->code = 0;
    return l;
  }
  // Note text of `lines` paragraphs, numbered 1, the first holding the
  // note's number mark.
  KwpLinkedText* note(int32_t lines) {
    KwpLinkedText* t = new KwpLinkedText();
    KwpFrame* scratch = newFrame(kKwpFrameTextBox, KrRect(0, 0, 9026, 100));
    for (int32_t i = 0; i < lines; ++i) {
      KwpLine* l = paragraph(scratch, u"note line", 0, m_para);
      l->m_nGroupRef = 1;
      if (i == 0) l->getAt(0)->propIndex = m_mark;
    }
    t->moveAllToEnd(scratch->linkedText());
    page()->bodyRing()->remove(scratch);
    m_texts.push_back(t);
    return t;
  }
  void TearDown() override {
    for (KwpLinkedText* t : m_texts) delete t;
    KwpLayoutTest::TearDown();
  }
  static int32_t placedLines(KwpFrame* f) {
    int32_t n = 0;
    KwpLinkedText* t = f != nullptr ? f->linkedText() : nullptr;
    for (KwpLine* l = t != nullptr ? t->first() : nullptr; l != nullptr; l = t->nextInList(l)) {
      if (l->m_nTop != -9999) ++n;
    }
    return n;
  }

  uint16_t m_para = 0, m_ref = 0, m_mark = 0;
  std::vector<KwpLinkedText*> m_texts;
};

TEST_F(KwpNoteAreaTest, FootnoteSitsAtTheBottomOfItsPage) {
  KwpLine* ref = referenceLine(u"body");
  for (int i = 0; i < 5; ++i) paragraph(body(), u"more body text", 0, m_para);
  ASSERT_EQ(KwpNotes::insertFootnote(ref, 4, note(2)), 1);
  ref->getAt(4)->code = 1;
  layoutAll(body());
  KwpFrame* area = KwpNotes::noteAreaOf(page(), body());
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->m_rect.bottom, body()->m_rect.bottom);
  EXPECT_EQ(placedLines(area), 2);
  EXPECT_LT(area->m_rect.top, area->m_rect.bottom - 300) << "two note lines tall";
  EXPECT_EQ(doc()->m_extras.lastPlacedNote, 1);
  EXPECT_EQ(KwpLayoutEnv::current().noNoteRenumbering, 0);
  EXPECT_EQ(KwpLayoutEnv::current().currentNote, 0);
  EXPECT_GT(KwpNotes::bottomIntrusion(page(), body()), 0);
  EXPECT_EQ(doc()->getPageCount(), 1);
}

TEST_F(KwpNoteAreaTest, NotesThatDoNotFitContinueOnTheNextPage) {
  KwpLine* ref = referenceLine(u"body");
  ASSERT_EQ(KwpNotes::insertFootnote(ref, 4, note(120)), 1);
  ref->getAt(4)->code = 1;
  layoutAll(body());
  KwpFrame* area = KwpNotes::noteAreaOf(page(), body());
  ASSERT_NE(area, nullptr);
  int32_t first = placedLines(area);
  EXPECT_GT(first, 10);
  EXPECT_LT(first, 120);
  ASSERT_GE(doc()->getPageCount(), 2);
  KwpPage* p2 = doc()->getPageAt(2);
  KwpFrame* next = p2->getFootnoteFrame();
  ASSERT_NE(next, nullptr);
  int32_t total = 0;
  for (KwpLine* l = KwpFrame::firstLine(area); l != nullptr; l = l->nextInFlow()) ++total;
  EXPECT_EQ(total, 120) << "no note line is lost";
  EXPECT_GT(placedLines(next), 10);
  EXPECT_EQ(KwpNotes::noteLink(next), p2->getFirstFrame()->m_nId);
  // Fitted to the notes it holds, at the bottom of its body frame.
  EXPECT_GE(next->m_rect.top,
            p2->getFirstFrame()->m_rect.top + doc()->getFootnoteSettings()->noteHead());
  EXPECT_EQ(next->m_rect.bottom, p2->getFirstFrame()->m_rect.bottom);
  EXPECT_EQ(KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1), KwpFrame::firstLine(area));
}

// A note line taller than any page: placement ends instead of adding pages.
TEST_F(KwpNoteAreaTest, NoteTallerThanAPageEnds) {
  KwpLine* ref = referenceLine(u"body");
  KwpLinkedText* text = note(1);
  text->first()->getAt(1)->propIndex = charProps(30000);
  ASSERT_EQ(KwpNotes::insertFootnote(ref, 4, text), 1);
  ref->getAt(4)->code = 1;
  layoutAll(body());
  EXPECT_LE(doc()->getPageCount(), 3);
  EXPECT_NE(KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1), nullptr) << "the note is kept";
}

TEST_F(KwpNoteAreaTest, EndnoteRunsGoBeforeLaterEndnotes) {
  uint16_t ref = charProps(200, kKwpCharMark, KwpNotes::kEndnoteRef);
  KwpLine* text = paragraph(body(), u"a*b*", 0, m_para);
  for (int32_t i : {1, 3}) {
    text->getAt(i)->propIndex = ref;
    text->getAt(i)->code = 0;
  }
  auto run = [&](int32_t notes) {
    KwpLinkedText* t = note(notes);
    int32_t n = 1;
    for (KwpLine* l = t->first(); l != nullptr; l = t->nextInList(l)) l->m_nGroupRef = n++;
    return t;
  };
  KwpLinkedText* older = run(2);
  KwpLine* olderFirst = older->first();
  ASSERT_EQ(KwpNotes::insertEndnoteAt(text, 4, older), 1);
  text->getAt(3)->code = 1;
  // A run before the first reference goes before the endnotes there.
  KwpLinkedText* newer = run(2);
  KwpLine* newerFirst = newer->first();
  ASSERT_EQ(KwpNotes::insertEndnoteAt(text, 1, newer), 1);
  std::vector<int32_t> numbers;
  for (KwpLine* l = text->nextInFlow(); l != nullptr; l = l->nextInFlow()) {
    numbers.push_back(l->m_nGroupRef);
  }
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(text->nextInFlow(), newerFirst);
  EXPECT_EQ(olderFirst->m_nGroupRef, 3);
  EXPECT_EQ(doc()->getEndnoteSettings()->noteCount, 4);
  EXPECT_NE(KwpFrame::lastLine(body())->m_nTop, -9999) << "the text after it is laid out";
  KwpFrame* box = newFrame(kKwpFrameTextBox, KrRect(0, 0, 100, 100));
  KwpLine* inBox = paragraph(box, u"x", 0, m_para);
  EXPECT_EQ(KwpNotes::insertEndnoteAt(inBox, 0, run(1)), 0);
}

TEST_F(KwpNoteAreaTest, PlacementRefusesMissingInput) {
  KwpLine* ref = referenceLine(u"x");
  EXPECT_EQ(KwpLayout::placeNoteArea(nullptr, body(), ref, 1, 1, 0), 0);
  EXPECT_EQ(KwpLayout::placeNoteArea(doc(), nullptr, ref, 1, 1, 0), 0);
  EXPECT_EQ(KwpLayout::placeNoteArea(doc(), body(), nullptr, 1, 1, 0), 0);
  KwpFrame* box = newFrame(kKwpFrameTextBox, KrRect(0, 0, 100, 100));
  EXPECT_EQ(KwpLayout::placeNoteArea(doc(), box, ref, 1, 1, 0), 1) << "only body frames have areas";
}

// A note whose reference went on to the next page (with table rows) follows
// it there; the notes before it stay.
TEST_F(KwpNoteAreaTest, RelocatedNoteGoesOnToTheNextPage) {
  KwpLine* ref = referenceLine(u"body");
  ASSERT_EQ(KwpNotes::insertFootnote(ref, 4, note(2)), 1);
  ref->getAt(4)->code = 1;
  for (int i = 0; i < 80; ++i) paragraph(body(), u"more body text", 0, m_para);
  layoutAll(body());
  ASSERT_GE(doc()->getPageCount(), 2);
  KwpPage* p1 = page();
  KwpFrame* area = KwpNotes::noteAreaOf(p1, body());
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1)->ownerFrame(), area);

  // Refused: missing input, a note that is not there.
  EXPECT_EQ(KwpLayout::relocateNote(nullptr, p1, body(), 1), 0);
  EXPECT_EQ(KwpLayout::relocateNote(doc(), nullptr, body(), 1), 0);
  EXPECT_EQ(KwpLayout::relocateNote(doc(), p1, nullptr, 1), 0);
  EXPECT_EQ(KwpLayout::relocateNote(doc(), p1, body(), 7), 0);
  // On page 2 the note is not there: nothing to move.
  KwpPage* p2 = doc()->getPageAt(2);
  EXPECT_EQ(KwpLayout::relocateNote(doc(), p2, p2->getFirstFrame(), 1), 0);
  // DOCX documents whose notes are not laid out keep them where they are.
  const int32_t type = doc()->m_nDocType;
  doc()->m_nDocType = kKwpDocDocx;
  EXPECT_EQ(KwpLayout::relocateNote(doc(), p1, body(), 1), 0);
  doc()->m_nDocType = type;

  EXPECT_NE(KwpLayout::relocateNote(doc(), p1, body(), 1), 0);
  KwpLine* moved = KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1);
  ASSERT_NE(moved, nullptr) << "the note is kept";
  KwpFrame* holder = moved->ownerFrame();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->m_nType, kKwpFrameNotes);
  EXPECT_EQ(holder->getPage(), p2);
  EXPECT_EQ(KwpNotes::noteAreaOf(p1, body()), nullptr) << "the emptied area went";
  int32_t lines = 0;
  for (KwpLine* l = KwpFrame::firstLine(holder); l != nullptr; l = l->nextInFlow()) ++lines;
  EXPECT_EQ(lines, 2) << "no note line is lost";
}

// Lines per page of the body flow, and the pages the notes' first lines
// stand on (by note number).
struct FlowDump {
  std::vector<int32_t> bodyLines;
  std::vector<int32_t> notePages;
};

FlowDump flowOf(KwpDoc* doc, int32_t notes) {
  FlowDump d;
  for (int32_t n = 1; n <= doc->getPageCount(); ++n) {
    KwpFrame* f = doc->getPageAt(n)->getFirstFrame();
    int32_t lines = 0;
    for (KwpLine* l = KwpFrame::firstLine(f); l != nullptr && l->ownerFrame() == f; l = l->nextInFlow()) ++lines;
    d.bodyLines.push_back(lines);
  }
  for (int32_t n = 1; n <= notes; ++n) {
    KwpLine* l = KwpNotes::findNoteLine(doc, KwpNotes::kFootnote, n);
    KwpFrame* area = l != nullptr ? l->ownerFrame() : nullptr;
    KwpPage* p = area != nullptr ? area->getPage() : nullptr;
    d.notePages.push_back(p != nullptr ? p->m_nPageNumber : 0);
  }
  return d;
}

// A note whose text stands on the page of a line that no longer fits there,
// referenced from that line on, goes on to the next page's note area (made,
// with its page, when there is none); the area it leaves goes when empty.
// Nothing moves for a note on another page, in DOCX documents read whole,
// or without input.
TEST_F(KwpNoteAreaTest, NotesReferencedFromAnOverflowingLineGoOn) {
  KwpLine* ref = referenceLine(u"body");
  ASSERT_EQ(KwpNotes::insertFootnote(ref, 4, note(2)), 1);
  ref->getAt(4)->code = 1;
  layoutAll(body());
  ASSERT_EQ(doc()->getPageCount(), 1);
  KwpFrame* area = KwpNotes::noteAreaOf(page(), body());
  ASSERT_NE(area, nullptr);

  EXPECT_EQ(KwpLayout::flowNotes(nullptr, page(), body(), 1), 0);
  EXPECT_EQ(KwpLayout::flowNotes(doc(), nullptr, body(), 1), 0);
  EXPECT_EQ(KwpLayout::flowNotes(doc(), page(), nullptr, 1), 0);
  EXPECT_EQ(KwpLayout::flowNotes(doc(), page(), body(), 7), 0) << "no such note";
  const int32_t type = doc()->m_nDocType;
  doc()->m_nDocType = kKwpDocDocx;
  EXPECT_EQ(KwpLayout::flowNotes(doc(), page(), body(), 1), 0);
  doc()->m_nDocType = type;
  EXPECT_EQ(KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1)->ownerFrame(), area);

  ASSERT_EQ(KwpLayout::flowNotes(doc(), page(), body(), 1), 1);
  ASSERT_EQ(doc()->getPageCount(), 2);
  KwpPage* p2 = doc()->getPageAt(2);
  KwpFrame* next = KwpNotes::noteAreaOf(p2, p2->getFirstFrame());
  ASSERT_NE(next, nullptr);
  KwpLine* moved = KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->ownerFrame(), next);
  EXPECT_TRUE(KwpLineState::pending(moved));
  int32_t lines = 0;
  for (KwpLine* l = KwpFrame::firstLine(next); l != nullptr; l = next->linkedText()->nextInList(l)) ++lines;
  EXPECT_EQ(lines, 2) << "no note line is lost";
  EXPECT_EQ(KwpNotes::noteAreaOf(page(), body()), nullptr) << "the emptied area went";
  EXPECT_EQ(KwpNotes::bottomIntrusion(page(), body()), 0);
  // Now on page 2, the note is not on page 1 any more.
  EXPECT_EQ(KwpLayout::flowNotes(doc(), page(), body(), 1), 0);
}

// A later page whose body frame holds no text yet (its line list not made)
// still takes the note: the note goes to the next page with a body frame,
// not past it, and no page is added.
TEST_F(KwpNoteAreaTest, NotesGoOnToANextPageWhoseBodyHasNoTextYet) {
  KwpLine* ref = referenceLine(u"body");
  ASSERT_EQ(KwpNotes::insertFootnote(ref, 4, note(2)), 1);
  ref->getAt(4)->code = 1;
  layoutAll(body());
  ASSERT_EQ(doc()->getPageCount(), 1);
  KwpFrame* empty = KwpLayout::insertPage(doc(), 1, false, true, false);
  ASSERT_NE(empty, nullptr);
  ASSERT_EQ(doc()->getPageCount(), 2);
  if (empty->linkedText() != nullptr && empty->linkedText()->first() == nullptr) {
    empty->setContent(nullptr);
  }
  ASSERT_EQ(empty->linkedText(), nullptr);

  ASSERT_EQ(KwpLayout::flowNotes(doc(), page(), body(), 1), 1);
  EXPECT_EQ(doc()->getPageCount(), 2);
  KwpLine* moved = KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1);
  ASSERT_NE(moved, nullptr);
  KwpFrame* area = moved->ownerFrame();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->getPage(), doc()->getPageAt(2));
  EXPECT_EQ(KwpNotes::noteAreaOf(doc()->getPageAt(2), empty), area);
}

// The next page's first body frame takes the note also when a frame of
// another kind comes first in that page's ring.
TEST_F(KwpNoteAreaTest, NotesGoOnToTheFirstBodyFrameOfTheNextPage) {
  KwpLine* ref = referenceLine(u"body");
  ASSERT_EQ(KwpNotes::insertFootnote(ref, 4, note(2)), 1);
  ref->getAt(4)->code = 1;
  layoutAll(body());
  KwpFrame* next = KwpLayout::insertPage(doc(), 1, false, true, false);
  ASSERT_NE(next, nullptr);
  KwpPage* second = doc()->getPageAt(2);
  KwpFrame* box = new KwpFrame();
  box->m_nType = kKwpFrameTextBox;
  box->setContent(box->createContent(kKwpFrameTextBox));
  box->setId(doc()->issueFrameId(), 0);
  box->m_rect = KrRect(1440, 1701, 4000, 3000);
  second->bodyRing()->insertBefore(second->bodyRing()->first(), box);
  box->setPage(second, 0);
  ASSERT_EQ(second->bodyRing()->first(), box);
  ASSERT_EQ(KwpLayout::flowNotes(doc(), page(), body(), 1), 1);
  EXPECT_EQ(doc()->getPageCount(), 2);
  KwpLine* moved = KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->ownerFrame(), KwpNotes::noteAreaOf(second, next));
}

// The area keeps the notes before the one that goes on, and gives up the
// room the later ones took: its top comes down, its bottom stays.
TEST_F(KwpNoteAreaTest, AnAreaThatKeepsEarlierNotesShrinksToThem) {
  KwpLine* first = referenceLine(u"one");
  KwpLine* second = referenceLine(u"two");
  ASSERT_EQ(KwpNotes::insertFootnote(first, 3, note(2)), 1);
  first->getAt(3)->code = 1;
  KwpLinkedText* more = note(3);
  ASSERT_EQ(KwpNotes::insertFootnote(second, 3, more), 2);
  second->getAt(3)->code = 2;
  layoutAll(body());
  KwpFrame* area = KwpNotes::noteAreaOf(page(), body());
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(placedLines(area), 5);
  const KrRect before = area->m_rect;
  ASSERT_EQ(KwpLayout::flowNotes(doc(), page(), body(), 2), 1);
  EXPECT_EQ(KwpNotes::noteAreaOf(page(), body()), area);
  EXPECT_EQ(placedLines(area), 2);
  EXPECT_EQ(area->m_rect.bottom, before.bottom);
  EXPECT_GT(area->m_rect.top, before.top + 300) << "three note lines' room is given up";
  EXPECT_EQ(KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1)->ownerFrame(), area);
  EXPECT_EQ(KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 2)->getPage(), doc()->getPageAt(2));
}

// In a column that is not the page's last, the note goes on to the next
// column's note area.
TEST_F(KwpNoteAreaTest, NotesOfAnEarlierColumnGoToTheNextColumnsArea) {
  body()->m_rect = KrRect(1440, 1701, 5800, 15398);
  KwpFrame* second = newFrame(kKwpFrameBody, KrRect(6100, 1701, 10466, 15398));
  KwpLine* ref = referenceLine(u"body");
  ASSERT_EQ(KwpNotes::insertFootnote(ref, 4, note(2)), 1);
  ref->getAt(4)->code = 1;
  layoutAll(body());
  KwpFrame* area = KwpNotes::noteAreaOf(page(), body());
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1)->ownerFrame(), area);

  ASSERT_EQ(KwpLayout::flowNotes(doc(), page(), body(), 1), 1);
  KwpFrame* next = KwpNotes::noteAreaOf(page(), second);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1)->ownerFrame(), next);
  EXPECT_EQ(KwpNotes::noteAreaOf(page(), body()), nullptr);
  EXPECT_EQ(doc()->getPageCount(), 1);
  // The note is no longer in the first column's area.
  EXPECT_EQ(KwpLayout::flowNotes(doc(), page(), body(), 1), 0);
  EXPECT_EQ(KwpLayout::moveNotesToLinkedArea(doc(), page(), body(), 1), 0);
}

// A note that leaves its area for the next one in the chain, when the
// chain has no next body frame (the next page has none), goes on to a
// page put in after its own.
TEST_F(KwpNoteAreaTest, NotesWithoutANextBodyFrameGoToAPageAddedAfterTheirs) {
  KwpLine* ref = referenceLine(u"body");
  ASSERT_EQ(KwpNotes::insertFootnote(ref, 4, note(2)), 1);
  ref->getAt(4)->code = 1;
  layoutAll(body());
  KwpFrame* area = KwpNotes::noteAreaOf(page(), body());
  ASSERT_NE(area, nullptr);
  KwpPageArray* pages = doc()->getPageSet();
  KwpPage* bare = new KwpPage(pages);
  ASSERT_TRUE(pages->insertAfter(1, bare, true));
  ASSERT_EQ(doc()->getPageCount(), 2);
  EXPECT_EQ(KwpLayout::moveNotesToLinkedArea(doc(), page(), body(), 1), 1);
  ASSERT_EQ(doc()->getPageCount(), 3);
  KwpLine* moved = KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1);
  ASSERT_NE(moved, nullptr);
  KwpPage* added = doc()->getPageAt(2);
  EXPECT_NE(added, bare);
  EXPECT_EQ(moved->ownerFrame(), KwpNotes::noteAreaOf(added, added->getFirstFrame()));
  EXPECT_EQ(doc()->getPageAt(3), bare);
}

// A page whose note area holds only notes carried on from the page before
// (referenced further on) gives its body the room when its text runs out of
// it: the notes go on, and the page takes as many lines as one without
// notes. Each note stands on the page of its reference.
TEST_F(KwpNoteAreaTest, CarriedNotesLeaveAPageWithoutReferences) {
  auto refParagraph = [&]() {
    KwpLine* r = referenceLine(u"body");
    return r;
  };
  KwpLine* first = refParagraph();
  for (int i = 0; i < 200; ++i) paragraph(body(), u"more body text", 0, m_para);
  KwpLine* second = refParagraph();
  for (int i = 0; i < 10; ++i) paragraph(body(), u"more body text", 0, m_para);
  ASSERT_EQ(KwpNotes::insertFootnote(first, 4, note(3)), 1);
  first->getAt(4)->code = 1;
  KwpLinkedText* two = note(3);
  for (KwpLine* l = two->first(); l != nullptr; l = two->nextInList(l)) l->m_nGroupRef = 1;
  ASSERT_EQ(KwpNotes::insertFootnote(second, 4, two), 2);
  second->getAt(4)->code = 2;
  layoutAll(body());
  const FlowDump d = flowOf(doc(), 2);
  ASSERT_GE(d.bodyLines.size(), 4u);
  EXPECT_LT(d.bodyLines[0], d.bodyLines[1]) << "page 1 keeps room for its note";
  EXPECT_EQ(d.bodyLines[1], d.bodyLines[2]) << "pages 2 and 3 hold no notes' text";
  EXPECT_EQ(d.notePages, (std::vector<int32_t>{1, 4}));
}

// Three body paragraphs "ref*", each with a footnote whose text is
// "one", "two", "three" (after the note's number mark).
class KwpNoteEditTest : public KwpNoteAreaTest {
 protected:
  void build(int32_t kind = KwpNotes::kFootnote) {
    m_kind = kind;
    const char16_t* texts[3] = {u"one", u"two", u"three"};
    const uint16_t ref = charProps(200, kKwpCharMark, kind == KwpNotes::kFootnote ? KwpNotes::kFootnoteRef
                                                                                  : KwpNotes::kEndnoteRef);
    const uint16_t mark = charProps(200, kKwpCharMark, kind == KwpNotes::kFootnote ? KwpNotes::kFootnoteMark
                                                                                   : KwpNotes::kEndnoteMark);
    for (int i = 0; i < 3; ++i) {
      m_refs[i] = referenceLine(u"ref");
      m_refs[i]->getAt(3)->propIndex = ref;
    }
    for (int i = 0; i < 3; ++i) {
      KwpLinkedText* t = new KwpLinkedText();
      KwpFrame* scratch = newFrame(kKwpFrameTextBox, KrRect(0, 0, 9026, 100));
      KwpLine* l = paragraph(scratch, std::u16string(u"#") + texts[i], 0, m_para);
      l->m_nGroupRef = 1;
      l->getAt(0)->propIndex = mark;
      t->moveAllToEnd(scratch->linkedText());
      page()->bodyRing()->remove(scratch);
      m_texts.push_back(t);
      if (kind == KwpNotes::kFootnote) {
        ASSERT_EQ(KwpNotes::insertFootnotes(m_refs[i], i + 1, 1, t), i + 1);
      } else {
        ASSERT_EQ(KwpNotes::insertEndnotes(m_refs[i], i + 1, 1, t), i + 1);
      }
      m_refs[i]->getAt(3)->code = static_cast<uint16_t>(i + 1);
      m_refs[i]->setFlag(kind == KwpNotes::kFootnote ? kKwpLineHasNoteRefs : kKwpLineHasMarks4, 1);
    }
    layoutAll(body());
  }
  // The texts of the notes in number order, and the codes of the body's
  // references in text order.
  std::vector<std::string> notes() {
    std::vector<std::string> out;
    const KwpNoteSettings* settings =
        m_kind == KwpNotes::kFootnote ? doc()->getFootnoteSettings() : doc()->getEndnoteSettings();
    for (int32_t n = 1; n <= settings->noteCount; ++n) {
      std::string t;
      for (KwpLine* l = KwpNotes::findNoteLine(doc(), m_kind, n); l != nullptr && l->m_nGroupRef == n;
           l = l->nextInFlow()) {
        for (int32_t i = 0; i < l->getCount(); ++i) {
          const KwpChar* c = l->getAt(i);
          if (c->getKind() == kKwpCharText && c->code >= 'a' && c->code <= 'z') t += static_cast<char>(c->code);
        }
      }
      out.push_back(t);
    }
    return out;
  }
  std::vector<int32_t> references() {
    std::vector<int32_t> out;
    const uint8_t flags = m_kind == KwpNotes::kFootnote ? KwpNotes::kFootnoteRef : KwpNotes::kEndnoteRef;
    for (KwpLine* l = body()->linkedText()->first(); l != nullptr; l = body()->linkedText()->nextInList(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        if (c->getKind() == kKwpCharMark && c->getFlags() == flags) out.push_back(c->code);
      }
    }
    return out;
  }
  void select(KwpLine* from, int32_t fromOffset, KwpLine* to, int32_t toOffset) {
    KwpCaret& caret = doc()->m_caret;
    caret.setLine(to, toOffset, kKwpCaretText, true, false);
    caret.setSelection(from, fromOffset, -1);
    caret.setMode(kKwpCaretText);
  }
  KwpLine* m_refs[3] = {};
  int32_t m_kind = KwpNotes::kFootnote;
};

// A deleted reference takes its note's text along (the next notes close
// up, each keeping its own text); undo brings the text back, redo takes it
// again. The text stood behind while the next reference took its number,
// so that reference showed the deleted note.
TEST_F(KwpNoteEditTest, ADeletedReferenceTakesItsNoteAlongAndUndoBringsItBack) {
  build();
  ASSERT_EQ(notes(), (std::vector<std::string>{"one", "two", "three"}));
  select(m_refs[1], 0, m_refs[1], 4);
  ASSERT_EQ(doc()->m_caret.deleteSelection(true), 1);
  layoutAll(body());
  EXPECT_EQ(notes(), (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(references(), (std::vector<int32_t>{1, 2}));
  ASSERT_EQ(doc()->m_undo.undo(doc(), &doc()->m_view), 1);
  layoutAll(body());
  EXPECT_EQ(notes(), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(references(), (std::vector<int32_t>{1, 2, 3}));
  ASSERT_EQ(doc()->m_undo.redo(doc(), &doc()->m_view), 1);
  layoutAll(body());
  EXPECT_EQ(notes(), (std::vector<std::string>{"one", "three"}));
  // A reference taken out alone (a key at the caret) is one undo step too.
  doc()->m_caret.setMode(kKwpCaretNone);
  KwpLine* last = body()->linkedText()->last();
  ASSERT_EQ(last->getAt(3)->getKind(), kKwpCharMark);
  ASSERT_EQ(KwpLayout::deleteChars(doc(), last, 3, 1, false, true), 1);
  layoutAll(body());
  EXPECT_EQ(notes(), (std::vector<std::string>{"one"}));
  ASSERT_EQ(doc()->m_undo.undo(doc(), &doc()->m_view), 1);
  layoutAll(body());
  EXPECT_EQ(notes(), (std::vector<std::string>{"one", "three"}));
  // Without undo the text is deleted with its reference.
  doc()->m_caret.setMode(kKwpCaretNone);
  KwpLine* first = body()->linkedText()->first();
  ASSERT_EQ(KwpLayout::deleteRange(doc(), first, first, 0, 4, false), 1);
  layoutAll(body());
  EXPECT_EQ(notes(), (std::vector<std::string>{"three"}));
  EXPECT_EQ(references(), (std::vector<int32_t>{1}));
}

// Copied text carries its notes: pasted before the third paragraph, the
// copy of "one" becomes note 3 and "three" note 4; undo takes the copy out.
// A move of the text with its reference moves the note, leaving no copy.
TEST_F(KwpNoteEditTest, CopiedOrMovedTextCarriesItsNotes) {
  build();
  KwpView* view = &doc()->m_view;
  select(m_refs[0], 0, m_refs[0], 4);
  ASSERT_EQ(view->copySelection(), 1);
  ASSERT_NE(KwpClipBlock::current(), nullptr);
  ASSERT_NE(KwpClipBlock::current()->footnotes, nullptr);
  doc()->m_caret.setLine(m_refs[2], 0, kKwpCaretInsert, true, false);
  ASSERT_EQ(view->pasteClipboard(nullptr), 1);
  layoutAll(body());
  EXPECT_EQ(notes(), (std::vector<std::string>{"one", "two", "one", "three"}));
  EXPECT_EQ(references(), (std::vector<int32_t>{1, 2, 3, 4}));
  ASSERT_EQ(doc()->m_undo.undo(doc(), view), 1);
  layoutAll(body());
  EXPECT_EQ(notes(), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(references(), (std::vector<int32_t>{1, 2, 3}));

  // The first paragraph's text dragged behind the third's.
  select(m_refs[0], 0, m_refs[0], 4);
  view->dropCaretPending = 1;
  view->dropCaretLine = m_refs[2];
  view->dropCaretOffset = 4;
  view->dropText(nullptr, 0, false);
  layoutAll(body());
  EXPECT_EQ(notes(), (std::vector<std::string>{"two", "three", "one"}));
  EXPECT_EQ(references(), (std::vector<int32_t>{1, 2, 3}));
  ASSERT_EQ(doc()->m_undo.undo(doc(), view), 1);
  layoutAll(body());
  EXPECT_EQ(notes(), (std::vector<std::string>{"one", "two", "three"}));
  KwpClipBlock::setCurrent(nullptr);
  doc()->m_caret.setMode(kKwpCaretNone);
}

// Endnotes go along the same way: text with an endnote reference copied
// before the first paragraph takes note 1, the others follow; deleted, its
// note goes and comes back by undo.
TEST_F(KwpNoteEditTest, EndnotesGoWithTheirReferences) {
  build(KwpNotes::kEndnote);
  ASSERT_EQ(notes(), (std::vector<std::string>{"one", "two", "three"}));
  KwpView* view = &doc()->m_view;
  select(m_refs[2], 0, m_refs[2], 4);
  ASSERT_EQ(view->copySelection(), 1);
  doc()->m_caret.setLine(m_refs[0], 0, kKwpCaretInsert, true, false);
  ASSERT_EQ(view->pasteClipboard(nullptr), 1);
  layoutAll(body());
  EXPECT_EQ(notes(), (std::vector<std::string>{"three", "one", "two", "three"}));
  EXPECT_EQ(references(), (std::vector<int32_t>{1, 2, 3, 4}));
  ASSERT_EQ(doc()->m_undo.undo(doc(), view), 1);
  layoutAll(body());
  EXPECT_EQ(notes(), (std::vector<std::string>{"one", "two", "three"}));
  select(m_refs[0], 0, m_refs[0], 4);
  ASSERT_EQ(doc()->m_caret.deleteSelection(true), 1);
  layoutAll(body());
  EXPECT_EQ(notes(), (std::vector<std::string>{"two", "three"}));
  EXPECT_EQ(references(), (std::vector<int32_t>{1, 2}));
  ASSERT_EQ(doc()->m_undo.undo(doc(), view), 1);
  layoutAll(body());
  EXPECT_EQ(notes(), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(references(), (std::vector<int32_t>{1, 2, 3}));
  // Pasted into a note's text, the copy comes without its reference.
  select(m_refs[1], 0, m_refs[1], 4);
  ASSERT_EQ(view->copySelection(), 1);
  KwpLine* noteText = KwpNotes::findNoteLine(doc(), KwpNotes::kEndnote, 3);
  ASSERT_NE(noteText, nullptr);
  doc()->m_caret.setLine(noteText, 1, kKwpCaretInsert, true, false);
  ASSERT_EQ(view->pasteClipboard(nullptr), 1);
  layoutAll(body());
  EXPECT_EQ(references(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(doc()->getEndnoteSettings()->noteCount, 3);
  KwpClipBlock::setCurrent(nullptr);
  doc()->m_caret.setMode(kKwpCaretNone);
}

// A copy's endnotes end with a paragraph mark that carries no flag value
// 1, while the document's note keeps its own.
TEST_F(KwpNoteEditTest, CopiedEndnotesCloseWithAPlainParagraphMark) {
  build(KwpNotes::kEndnote);
  KwpLine* note = KwpNotes::findNoteLine(doc(), KwpNotes::kEndnote, 3);
  ASSERT_NE(note, nullptr);
  while (note->nextInFlow() != nullptr && note->nextInFlow()->m_nGroupRef == 3) note = note->nextInFlow();
  ASSERT_GT(note->getCount(), 0);
  KwpChar* end = note->getAt(note->getCount() - 1);
  ASSERT_EQ(end->code, 10);
  end->set(10, end->propIndex, kKwpCharText, 1);
  ASSERT_EQ(end->getFlags(), 1);
  select(m_refs[2], 0, m_refs[2], 4);
  ASSERT_EQ(doc()->m_view.copySelection(), 1);
  KwpClipBlock* block = KwpClipBlock::current();
  ASSERT_NE(block, nullptr);
  ASSERT_NE(block->endnotes, nullptr);
  KwpLine* last = block->endnotes->last();
  ASSERT_NE(last, nullptr);
  const KwpChar* copied = last->getAt(last->getCount() - 1);
  EXPECT_EQ(copied->code, 10);
  EXPECT_EQ(copied->getKind(), kKwpCharText);
  EXPECT_EQ(copied->getFlags(), 0);
  EXPECT_EQ(end->getFlags(), 1);
  KwpClipBlock::setCurrent(nullptr);
  doc()->m_caret.setMode(kKwpCaretNone);
}


// Lines copied out of a note carry no note tag of their own: pasted into
// body text they are body lines, pasted into a note they belong to it.
TEST_F(KwpNoteEditTest, PastedLinesBelongToTheItemTheyGoInto) {
  KwpLine* ref = referenceLine(u"body");
  KwpLine* target = paragraph(body(), u"more body text", 0, m_para);
  ASSERT_EQ(KwpNotes::insertFootnote(ref, 4, note(2)), 1);
  ref->getAt(4)->code = 1;
  layoutAll(body());
  KwpLine* first = KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1);
  ASSERT_NE(first, nullptr);
  KwpLine* second = first->nextInFlow();
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->m_nGroupRef, 1);
  auto noteLines = [&]() {
    int32_t n = 0;
    for (KwpLine* l = KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1); l != nullptr && l->m_nGroupRef == 1;
         l = l->nextInFlow())
      ++n;
    return n;
  };
  const int32_t before = noteLines();
  // Across the note's two paragraphs.
  select(first, 2, second, 4);
  KwpView* view = &doc()->m_view;
  ASSERT_EQ(view->copySelection(), 1);
  KwpClipBlock* block = KwpClipBlock::current();
  ASSERT_NE(block, nullptr);
  for (KwpLine* l = block->lines->first(); l != nullptr; l = block->lines->nextInList(l)) EXPECT_EQ(l->m_nGroupRef, 0);
  // Into body text: no body line says it is a note's.
  doc()->m_caret.setLine(target, 4, kKwpCaretInsert, true, false);
  ASSERT_EQ(view->pasteClipboard(nullptr), 1);
  layoutAll(body());
  for (KwpLine* l = body()->linkedText()->first(); l != nullptr; l = body()->linkedText()->nextInList(l))
    EXPECT_EQ(l->m_nGroupRef, 0);
  EXPECT_EQ(noteLines(), before);
  // Into the note's second paragraph: the new lines are the note's.
  second = KwpNotes::findNoteLine(doc(), KwpNotes::kFootnote, 1)->nextInFlow();
  ASSERT_NE(second, nullptr);
  doc()->m_caret.setLine(second, 2, kKwpCaretInsert, true, false);
  ASSERT_EQ(view->pasteClipboard(nullptr), 1);
  layoutAll(body());
  EXPECT_EQ(noteLines(), before + 1);
  KwpClipBlock::setCurrent(nullptr);
  doc()->m_caret.setMode(kKwpCaretNone);
}

}  // namespace
