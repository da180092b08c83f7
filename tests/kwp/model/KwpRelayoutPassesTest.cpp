// Frame relayout passes, deferred relayout steps, relative sizes in a frame,
// the continuous text view, absolute positions around export and the
// balancing of continuous column groups.
#include <gtest/gtest.h>

#include <vector>

#include "kwp/KwpDocFixture.h"
#include "kwp/KwpTableBuild.h"
#include "graphics/shape/KrShape.h"
#include "kwp/model/text/KwpFieldBase.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/model/document/KwpSection.h"

namespace {

// Layout passes leave this bit set on a frame they have handled and skip a frame that already
// bears it. A test that wants a second pass over the same frame has to clear it first.
constexpr uint8_t kDone = 0x40;  // flags1 bit 6

class KwpRelayoutPassesTest : public KwpDocTestBase {
 protected:
  // The base class runs first because doc() is used right after it. Both pointers are fetched
  // again here, so a test that calls SetUp() a second time works on the new document's page and
  // body frame.
  void SetUp() override {
    KwpDocTestBase::SetUp();
    doc()->init(0, -1, 1, 0, 1);
    page1 = doc()->getPageAt(1);
    ASSERT_NE(page1, nullptr);
    body = page1->getFirstFrame();
    ASSERT_NE(body, nullptr);
  }
  // A placed line of the given top and height (ascent 80% of it).
  static KwpLine* placed(const char* text, int32_t top, int32_t height) {
    // The descent is taken as the remainder rather than as a fifth, so ascent and descent add up
    // to the height even when the division truncates: 300 gives 240 and 60, 301 gives 240 and 61.
    // The needs-layout flag is cleared because position and extents are already filled in by hand.
    KwpLine* l = makeLine(text);
    l->m_nTop = top;
    l->m_nFlags0 &= static_cast<uint8_t>(~0x01);
    l->m_nExtentA = height * 4 / 5;
    l->m_nExtentB = height - l->m_nExtentA;
    l->setFlag(kKwpLineNeedsLayout, 0);
    return l;
  }
  // Appends the line to the text held by the frame, so the frame must have its content by now. The
  // line starts at the given top within the frame; the default height of 300 means an ascent of
  // 240.
  KwpLine* add(KwpFrame* frame, const char* text, int32_t top, int32_t height = 300) {
    KwpLine* l = placed(text, top, height);
    frame->linkedText()->append(l);
    return l;
  }
  // Enters the frame in the document's floating list, and the tests leave it there instead of
  // deleting it. The page may be null. No inline or floating bits are set here, so a test that
  // depends on them sets them itself.
  KwpFrame* floating(uint8_t type, KwpPage* page) {
    KwpFrame* f = makeFrame(type);
    f->setPage(page, 0);
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
  KwpPage* addPage() {
    KwpPageArray* set = doc()->getPageSet();
    KwpPage* p = new KwpPage(set);
    // Inserting after position getCount() puts the page at the end, since page numbers start at 1.
    EXPECT_TRUE(set->insertAfter(set->getCount(), p, true));
    KwpPage::rebuildBodyFrames(p, doc());
    KwpFrame* f = p->getFirstFrame();
    // The rebuilt body frame may come without content, and the tests append lines through
    // linkedText(), so the content is created here when it is lacking.
    if (f != nullptr && f->content() == nullptr) f->setContent(f->createContent(kKwpFrameBody));
    return p;
  }
  // Both pointers are borrowed from the document: the tests change the page and its body frame but
  // do not delete them.
  KwpPage* page1 = nullptr;
  KwpFrame* body = nullptr;
};

// The call gets a null page, so a frame can be laid out only by way of the page it was given with
// setPage(). That is why the last case, a text box without a page, stays unmarked while the same
// type on a page gets its bit.
TEST_F(KwpRelayoutPassesTest, RelayoutFrameMarksEachFrameOncePerPass) {
  struct Case {
    uint8_t type;
    bool onPage;
    bool alreadyDone;
    bool expectDone;
  };
  const Case cases[] = {
      {kKwpFrameTextBox, true, false, true}, {kKwpFrameCell, true, false, true},
      {kKwpFrameNotes, true, false, true},   {kKwpFrameTable, true, false, true},
      {kKwpFramePicture, true, false, true}, {kKwpFrameTextBox, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    KwpFrame* f = makeFrame(c.type);
    f->m_rect = KrRect(100, 100, 2000, 900);
    if (c.onPage) f->setPage(page1, 0);
    doc()->relayoutFrame(nullptr, f);
    EXPECT_EQ((f->m_nFlags1 & kDone) != 0, c.expectDone);
    delete f;
  }
  // A group relayouts its members; a frame already done is skipped whole.
  KwpFrame* group = makeFrame(kKwpFrameGroup);
  group->setPage(page1, 0);
  KwpFrame* member = makeFrame(kKwpFrameTextBox);
  member->setPage(page1, 0);
  group->memberList()->insertByOrder(member, kKwpOrderAppend);
  // With the group marked beforehand, the call must return before it comes to the members, so the
  // member's bit stays clear. Once the group's bit is cleared, the same call marks both the member
  // and the group.
  group->m_nFlags1 |= kDone;
  doc()->relayoutFrame(page1, group);
  EXPECT_EQ(member->m_nFlags1 & kDone, 0);
  group->m_nFlags1 &= static_cast<uint8_t>(~kDone);
  doc()->relayoutFrame(page1, group);
  EXPECT_NE(member->m_nFlags1 & kDone, 0);
  EXPECT_NE(group->m_nFlags1 & kDone, 0);
  delete group;
}

// The document-wide pass chooses by type and bits: text boxes with flags1 bit 0 or flags0 bit 4
// are taken, a text box with neither is passed over, and so is a table even though it has the
// inline bit. The per-page pass then picks up the two that were left.
TEST_F(KwpRelayoutPassesTest, FloatingPassesChooseTheirFrames) {
  KwpFrame* inlineBox = floating(kKwpFrameTextBox, page1);
  inlineBox->m_nFlags1 |= 0x01;
  KwpFrame* floatBox = floating(kKwpFrameTextBox, page1);
  floatBox->m_nFlags0 |= 0x10;
  KwpFrame* plain = floating(kKwpFrameTextBox, page1);  // neither inline nor floating bits
  KwpFrame* table = floating(kKwpFrameTable, page1);
  table->m_nFlags1 |= 0x01;
  doc()->relayoutFloatingFrames();
  EXPECT_NE(inlineBox->m_nFlags1 & kDone, 0);
  EXPECT_NE(floatBox->m_nFlags1 & kDone, 0);
  EXPECT_EQ(plain->m_nFlags1 & kDone, 0);
  EXPECT_EQ(table->m_nFlags1 & kDone, 0);
  EXPECT_EQ(doc()->m_state[3] & 0x10, 0) << "the running bit is cleared again";
  // The per-page pass takes every floating frame of the page.
  doc()->relayoutFloatingOnPage(page1);
  // These two were still unmarked after the first pass, so their bits can come only from the
  // per-page one.
  EXPECT_NE(plain->m_nFlags1 & kDone, 0);
  EXPECT_NE(table->m_nFlags1 & kDone, 0);
}

// A floating table relayouts its cell frames row by row; an inline table
// is laid out with its line and leaves its cells alone.
TEST_F(KwpRelayoutPassesTest, AFloatingTableRelayoutsItsCells) {
  struct Case {
    bool inlineTable;
    bool cellsDone;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.inlineTable);
    KwpFrame* table = doc()->createTableFrame();
    ASSERT_NE(table, nullptr);
    table->setPage(page1, 0);
    if (c.inlineTable) table->m_nFlags1 |= 0x01;
    // Two cells side by side in the first row and one across the full width in the second, which
    // makes three cell frames.
    KwpFillTable(doc(), table, page1,
                 {{KrRect(0, 0, 1000, 500), KrRect(1000, 0, 2000, 500)}, {KrRect(0, 500, 2000, 900)}});
    doc()->relayoutFrame(page1, table);
    EXPECT_NE(table->m_nFlags1 & kDone, 0);
    int32_t cells = 0;
    for (KwpCell* cell = table->table()->firstCell(); cell != nullptr; cell = cell->nextCell(true)) {
      ++cells;
      EXPECT_EQ((cell->m_pFrame->m_nFlags1 & kDone) != 0, c.cellsDone);
    }
    // Without this count the loop above would also succeed on a table that yields no cells at all.
    EXPECT_EQ(cells, 3);
    delete table;
  }
}

// The document's object test and the selection marks of floating frames.
TEST_F(KwpRelayoutPassesTest, ObjectTestAndFrameMarks) {
  EXPECT_FALSE(doc()->hasObjects());
  KwpFrame* picture = doc()->createPictureFrame();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->m_nType, kKwpFramePicture);
  // The creating call hands out the frame id and records it as the document's last one. It does
  // not enter the frame in the floating list; the test does that itself below.
  EXPECT_EQ(picture->m_nId, doc()->m_nLastFrameId);
  EXPECT_NE(picture->m_nFlags1 & 0x80, 0);
  KrShape* shape = dynamic_cast<KrShape*>(picture->getShapeFormat());
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->m_fill.m_nType, kFillPicture);
  picture->setPage(page1, 0);
  doc()->m_floatFrames.insertByOrder(picture, kKwpOrderAppend);
  EXPECT_TRUE(doc()->hasObjects());

  KwpFrame* kept = floating(kKwpFrameTextBox, page1);
  KwpFrame* fresh = floating(kKwpFrameTextBox, page1);
  fresh->m_nFlags5 |= 0x04;
  // The picture gets the view mark but not the new mark, so it has to survive removeNewMarked().
  picture->m_nViewState |= 0x01;
  doc()->m_selFrames.append(fresh);
  // An id of 0 asks whether any frame has the new mark; another id asks about that one frame.
  EXPECT_TRUE(doc()->anyNewMark(0));
  EXPECT_TRUE(doc()->anyNewMark(fresh->m_nId));
  EXPECT_FALSE(doc()->anyNewMark(kept->m_nId));
  EXPECT_TRUE(doc()->anyFrameMarked());
  const int32_t freshId = fresh->m_nId;  // the frame goes with its mark
  doc()->removeNewMarked();
  EXPECT_EQ(doc()->findFrameById(freshId), nullptr);
  EXPECT_EQ(doc()->m_selFrames.findNode(fresh), nullptr) << "the selection let go of it";
  EXPECT_FALSE(doc()->anyNewMark(0));
  EXPECT_EQ(doc()->findFrameById(kept->m_nId), kept);
  kept->m_nFlags5 |= 0x04;
  // Clearing takes the mark away and leaves the frame in the document, unlike removeNewMarked(),
  // which deletes the frame too.
  doc()->clearNewMarks();
  EXPECT_FALSE(doc()->anyNewMark(0));
  EXPECT_EQ(doc()->findFrameById(kept->m_nId), kept);
  doc()->clearFrameMarks();
  EXPECT_FALSE(doc()->anyFrameMarked());
  // The view marks were all cleared just before, so this is the one frame that
  // removeMarkedFrames() may take. The picture, marked earlier, must still be found afterwards.
  kept->m_nViewState |= 0x01;
  const int32_t keptId = kept->m_nId;  // a marked frame goes
  doc()->removeMarkedFrames();
  EXPECT_EQ(doc()->findFrameById(keptId), nullptr);
  EXPECT_EQ(doc()->findFrameById(picture->m_nId), picture);

  // Without floating frames, numbering or fields beyond the placeholder
  // count as objects too; extra frames as well.
  doc()->m_floatFrames.clear();
  EXPECT_FALSE(doc()->hasObjects());
  KwpFrame* extra = makeFrame(kKwpFrameTextBox);
  doc()->m_extraFrames.insertByOrder(extra, kKwpOrderAppend);
  EXPECT_TRUE(doc()->hasObjects());
  doc()->m_extraFrames.clear();
  EXPECT_FALSE(doc()->hasObjects());
}

TEST_F(KwpRelayoutPassesTest, WholeDocumentPassesReachEveryKindOfFrame) {
  KwpPage* page2 = addPage();
  ASSERT_NE(page2, nullptr);
  KwpFrame* body2 = page2->getFirstFrame();
  ASSERT_NE(body2, nullptr);
  // The argument is the last page to leave alone: with 1, work starts at page 2. This must run
  // before relayoutAll(), which marks the first body frame as well.
  doc()->relayoutPagesAfter(1);
  EXPECT_EQ(body->m_nFlags1 & kDone, 0) << "pages up to n are left alone";
  EXPECT_NE(body2->m_nFlags1 & kDone, 0);

  KwpLine* first = add(body, "text\n", 0);
  KwpSection* s = new KwpSection();
  s->setDefaults();
  first->setSection(s);
  KwpFrame* extra = makeFrame(kKwpFrameTextBox);
  extra->setPage(page1, 0);
  doc()->m_extraFrames.insertByOrder(extra, kKwpOrderAppend);
  KwpFrame* floatBox = floating(kKwpFrameTextBox, page1);
  floatBox->m_nFlags0 |= 0x20;
  doc()->relayoutAll();
  // One frame from each place a whole-document pass must visit: the body of a page, the extra
  // list, the floating list, and the section's header and footer slots.
  for (KwpFrame* f : {body, extra, floatBox, s->frames[KwpSection::kHeader],
                      s->frames[KwpSection::kEvenFooter]}) {
    EXPECT_NE(f->m_nFlags1 & kDone, 0) << static_cast<int>(f->m_nType);
  }
  // The section is taken off the line before it is deleted, so the line does not keep a pointer to
  // freed memory.
  first->setSection(nullptr);
  delete s;
}

// Bit 1 of m_state[1] says that the deferred layout is complete, and a layout cursor of 0 means
// there is none. The document has a single page, so a cursor of 2 already stands past the end. In
// the third case the step lays out page 1 and moves the cursor from 1 to 2, yet the complete bit
// is still clear afterwards.
TEST_F(KwpRelayoutPassesTest, DeferredRelayoutFollowsTheCursor) {
  add(body, "text\n", 0);
  struct Case {
    const char* name;
    uint8_t state1;
    int32_t cursor;
    // The meaning depends on the next field: the page of a single step, or the end of a range. A
    // range from page 0 therefore can't be expressed in this table.
    int32_t page;  // relayoutStep(page) when from is 0, else relayoutRange(from, page)
    int32_t from;
    int32_t wantCursor;
    bool wantComplete;
    bool wantFramesDone;
  };
  const Case cases[] = {
      {"complete: nothing at all", 0x03, 2, 1, 0, 2, true, false},
      {"step before the cursor: only the page frames", 0x01, 2, 1, 0, 2, false, true},
      {"step at the cursor lays out and completes at the end", 0x01, 1, 1, 0, 2, false, true},
      {"no cursor, last page: complete", 0x01, 0, 1, 0, 0, true, true},
      {"range without a cursor below the end", 0x01, 0, 0, 1, 0, false, false},
      {"range at the cursor past the end completes", 0x01, 1, 2, 1, 0, true, true},
      {"range ending below the cursor", 0x01, 3, 1, 1, 3, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one body frame. Its bit must be cleared each time, or the result of an
    // earlier case would pass for work done in this one.
    body->m_nFlags1 &= static_cast<uint8_t>(~kDone);
    doc()->m_state[1] = c.state1;
    doc()->m_nLayoutCursor = c.cursor;
    if (c.from == 0) {
      doc()->relayoutStep(c.page);
    } else {
      doc()->relayoutRange(c.from, c.page);
    }
    EXPECT_EQ(doc()->m_nLayoutCursor, c.wantCursor);
    EXPECT_EQ((doc()->m_state[1] & 0x02) != 0, c.wantComplete);
    EXPECT_EQ((body->m_nFlags1 & kDone) != 0, c.wantFramesDone);
  }
}

// Only page 1 gets a line. Laying out the range 2 to 2 with the cursor on 2 finds no text there,
// so the cursor goes back to 1 and the layout is not reported complete.
TEST_F(KwpRelayoutPassesTest, ARangeOverAnEmptyPageStepsTheCursorBack) {
  KwpPage* page2 = addPage();
  ASSERT_NE(page2, nullptr);
  add(body, "text\n", 0);
  doc()->m_state[1] = 0x01;
  doc()->m_nLayoutCursor = 2;
  doc()->relayoutRange(2, 2);
  EXPECT_EQ(doc()->m_nLayoutCursor, 1);
  EXPECT_EQ(doc()->m_state[1] & 0x02, 0);
}

// All three floating frames start out on page 1. The one whose anchor line lies in the body of
// page 2 moves there; the one anchored on page 1 and the one without an anchor stay.
TEST_F(KwpRelayoutPassesTest, FramesFollowTheirAnchorLineToItsPage) {
  KwpPage* page2 = addPage();
  ASSERT_NE(page2, nullptr);
  ASSERT_NE(page2->getFirstFrame(), nullptr);
  KwpLine* there = add(page2->getFirstFrame(), "anchor\n", 0);
  KwpLine* here = add(body, "here\n", 0);
  KwpFrame* moves = floating(kKwpFrameTextBox, page1);
  moves->m_pAnchorLine = there;
  KwpFrame* stays = floating(kKwpFrameTextBox, page1);
  stays->m_pAnchorLine = here;
  KwpFrame* unanchored = floating(kKwpFrameTextBox, page1);
  doc()->reattachFrames(page1);
  EXPECT_EQ(moves->storedPage(), page2);
  EXPECT_EQ(stays->storedPage(), page1);
  EXPECT_EQ(unanchored->storedPage(), page1);
  doc()->reattachFrames(nullptr);  // no page: nothing
}

TEST_F(KwpRelayoutPassesTest, HeaderAndFooterFramesTakeThePageSetup) {
  KwpLine* first = add(body, "text\n", 0);
  KwpSection* s = new KwpSection();
  s->setDefaults();
  s->marginLeft = 1000;
  s->marginRight = 1200;
  s->headerDistance = 500;
  s->footerDistance = 600;
  first->setSection(s);
  for (int32_t slot = 0; slot < KwpSection::kSlots; ++slot) {
    ASSERT_NE(s->frames[slot], nullptr);
    // The bit is set beforehand to show that the pass does not skip these frames as already done:
    // the new rectangles checked below appear in spite of it.
    s->frames[slot]->m_nFlags1 |= kDone;
  }
  doc()->relayoutHeaderFooter(page1);
  for (int32_t slot = 0; slot < KwpSection::kSlots; ++slot) {
    SCOPED_TRACE(slot);
    KwpFrame* f = s->frames[slot];
    EXPECT_EQ(f->m_rect.left, 1000);
    EXPECT_EQ(f->m_rect.right, s->pageWidth - 1200);
    // Headers are measured down from the top edge of the page, footers up from the bottom edge.
    // Top and bottom are both expected at this height, so the rectangle itself has no height after
    // the pass.
    int32_t y = f->m_nType == kKwpFrameHeader ? 500 : s->pageHeight - 600;
    EXPECT_EQ(f->m_rect.top, y);
    EXPECT_EQ(f->m_rect.bottom, y);
    EXPECT_NE(f->m_nFlags1 & kDone, 0) << "relayouted again";
    EXPECT_EQ(f->storedPage(), nullptr) << "detached after the pass";
  }
  first->setSection(nullptr);
  delete s;
  // Without a section nothing happens.
  doc()->relayoutHeaderFooter(page1);
}

// An object sits in the text as a character cell whose properties have the object kind and whose
// code is the frame's id. applyRelativeSizes() goes from the cells to the frames by that id, so
// each object must be in the floating list, and it descends into text boxes and tables it meets on
// the way.
TEST_F(KwpRelayoutPassesTest, RelativeSizesReachObjectsAnchoredInTheText) {
  KwpCharProps objectProps;
  objectProps.kind = kKwpCharObject;
  const uint16_t objectIndex = doc()->m_charProps.findOrAdd(objectProps);
  auto objectLine = [&](std::initializer_list<KwpFrame*> objects) {
    KwpLine* l = placed("x", 0, 300);
    // One cell more than there are objects, because cell 0 holds an ordinary character that the
    // walk has to pass over.
    KwpItemList* cells = new KwpItemList(static_cast<int32_t>(objects.size()) + 1);
    cells->cellAt(0)->code = 'x';
    int32_t i = 1;
    for (KwpFrame* o : objects) {
      // A cell's code is 16 bits wide, so this works for frame ids up to 65535.
      cells->cellAt(i)->code = static_cast<uint16_t>(o->m_nId);
      cells->cellAt(i)->propIndex = objectIndex;
      ++i;
    }
    l->setCells(cells);
    return l;
  };
  auto picture = [&](int32_t relHeight) {
    KwpFrame* p = floating(kKwpFramePicture, nullptr);
    p->m_rect = KrRect(0, 0, 1000, 400);
    p->m_nFlags1 |= 0x01;
    // A negative value is a percentage of the height available in the holder, so -50 asks for
    // half; 0 leaves the height as it is.
    p->m_nRelHeight = relHeight;
    return p;
  };
  // A cell 2000 high with insets 100 and 100 holds a half-height picture
  // and a text box whose own picture takes a quarter of the box.
  KwpFrame* cell = makeFrame(kKwpFrameCell);
  cell->m_rect = KrRect(0, 0, 3000, 2000);
  cell->m_textInsets[1] = 100;
  cell->m_textInsets[3] = 100;
  KwpFrame* half = picture(-50);
  KwpFrame* box = floating(kKwpFrameTextBox, nullptr);
  box->m_rect = KrRect(0, 0, 2000, 1200);
  box->m_nFlags1 |= 0x02;
  KwpFrame* quarter = picture(-25);
  KwpFrame* unchanged = picture(0);
  box->linkedText()->append(objectLine({quarter}));
  cell->linkedText()->append(objectLine({half, box, unchanged}));

  struct Case {
    KwpFrame* frame;
    int32_t wantHeight;
  };
  doc()->applyRelativeSizes(cell);
  // The cell offers 2000 - 100 - 100 = 1800, and half of that is 900. The quarter picture is
  // measured against the box that holds it, not against the cell: 1200 / 4 = 300. The picture
  // without a relative height keeps its 400.
  const Case cases[] = {{half, 900}, {quarter, 300}, {unchanged, 400}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.frame->m_rect.bottom - c.frame->m_rect.top, c.wantHeight);
  }
  // In a table anchored in the text every cell frame holds its objects to
  // the rule: the cell is 2000 high with insets 100 and 100.
  KwpFrame* table = doc()->createTableFrame();
  ASSERT_NE(table, nullptr);
  doc()->m_floatFrames.insertByOrder(table, kKwpOrderAppend);
  KwpFillTable(doc(), table, page1, {{KrRect(0, 0, 3000, 2000)}});
  KwpFrame* tableCell = table->table()->firstCell()->m_pFrame;
  tableCell->m_textInsets[1] = 100;
  tableCell->m_textInsets[3] = 100;
  KwpFrame* inCell = picture(-50);
  tableCell->linkedText()->append(objectLine({inCell}));
  KwpFrame* holder = makeFrame(kKwpFrameTextBox);
  holder->linkedText()->append(objectLine({table}));
  // The picture is reached through three levels: the holder's text names the table, the table
  // leads to its cell frame, and the cell's text names the picture. It gets (2000 - 200) / 2 =
  // 900.
  doc()->applyRelativeSizes(holder);
  EXPECT_EQ(inCell->m_rect.bottom - inCell->m_rect.top, 900);
  delete holder;

  // Body text is 320 screen pixels high for the rule: at 100 % and 96 dpi
  // that is 4800 twips, a half of it 2400.
  doc()->m_view.resX = doc()->m_view.resY = 96;
  // Zoom counts hundredths of a percent, so 10000 is 100 %. A pixel at 96 dpi is then 1440 / 96 =
  // 15 twips, and 320 pixels make 4800.
  doc()->m_view.zoom = 10000;
  KwpFrame* inBody = picture(-50);
  doc()->fitRelativeHeight(inBody, body);
  EXPECT_EQ(inBody->m_rect.bottom - inBody->m_rect.top, 2400);

  // A frame that bears no text is left alone.
  half->m_rect = KrRect(0, 0, 1000, 400);
  KwpFrame* shape = makeFrame(kKwpFrameRect);
  doc()->applyRelativeSizes(shape);
  doc()->applyRelativeSizes(nullptr);
  EXPECT_EQ(half->m_rect.bottom, 400);
  delete shape;
  delete cell;
}

// The first call rewrites offsets relative to the anchor line and notes in the low four bits of
// m_nFlags4 what it changed; the second uses those notes to restore the anchor kinds. The line
// runs from 1700 + 500 = 2200 to 2500 on the page, and the body's left edge is 1440.
TEST_F(KwpRelayoutPassesTest, AbsolutePositionsRoundTrip) {
  body->m_rect = KrRect(1440, 1700, 10466, 15398);
  KwpLine* anchor = add(body, "anchor\n", 500, 300);  // page top 2200, ascent 240
  struct Case {
    uint8_t h, v;
    KrRect rect;
    bool isInline;
    bool anchored;
    uint8_t wantH, wantV, wantMarks;
    int32_t wantX, wantY;
  };
  const Case cases[] = {
      // Paragraph-relative, below the line.
      {0, 0, KrRect(2000, 3000, 2500, 3500), false, true, 2, 2, 0x03, 560, 800},
      // Page-relative, inside the line: measured from its baseline.
      {1, 1, KrRect(2000, 2300, 2500, 2600), false, true, 2, 2, 0x0C, 560, 100 - 240},
      // Already relative to the anchor: unchanged.
      {2, 3, KrRect(2000, 3000, 2500, 3500), false, true, 2, 3, 0x00, 7, 7},
      {0, 0, KrRect(2000, 3000, 2500, 3500), true, true, 0, 0, 0x00, 7, 7},
      {0, 0, KrRect(2000, 3000, 2500, 3500), false, false, 0, 0, 0x00, 7, 7},
  };
  std::vector<KwpFrame*> frames;
  for (const Case& c : cases) {
    KwpFrame* f = floating(kKwpFrameTextBox, page1);
    f->m_nHAnchor = c.h;
    f->m_nVAnchor = c.v;
    f->m_rect = c.rect;
    if (c.isInline) f->m_nFlags1 |= 0x01;
    if (c.anchored) f->m_pAnchorLine = anchor;
    // The 7 is a value no conversion here yields, so finding it again later proves that the offset
    // was not written.
    f->m_nAnchorOffsetX = 7;
    f->m_nAnchorOffsetY = 7;
    frames.push_back(f);
  }
  doc()->toAbsolutePositions();
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    KwpFrame* f = frames[i];
    EXPECT_EQ(f->m_nHAnchor, c.wantH);
    EXPECT_EQ(f->m_nVAnchor, c.wantV);
    EXPECT_EQ(f->m_nFlags4 & 0x0F, c.wantMarks);
    EXPECT_EQ(f->m_nAnchorOffsetX, c.wantX);
    EXPECT_EQ(f->m_nAnchorOffsetY, c.wantY);
  }
  // Must follow toAbsolutePositions(), whose marks tell it which frames to change back. It clears
  // the marks, so the low four bits are 0 again for all frames.
  doc()->fromAbsolutePositions();
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    KwpFrame* f = frames[i];
    EXPECT_EQ(f->m_nHAnchor, c.h);
    EXPECT_EQ(f->m_nVAnchor, c.v);
    EXPECT_EQ(f->m_nFlags4 & 0x0F, 0);
  }
  // The way back does not return the starting 7 but computes the offset anew from the rectangle:
  // anchor kind 0 gives the rectangle's own corner, kind 1 the corner less the left and top page
  // margins.
  EXPECT_EQ(frames[0]->m_nAnchorOffsetX, 2000);
  EXPECT_EQ(frames[0]->m_nAnchorOffsetY, 3000);
  EXPECT_EQ(frames[1]->m_nAnchorOffsetX, 2000 - page1->getLeftMargin());
  EXPECT_EQ(frames[1]->m_nAnchorOffsetY, 2300 - page1->getTopMargin());
  EXPECT_EQ(frames[2]->m_nAnchorOffsetX, 7) << "unmarked frames keep their offsets";
}

// The answer is 0 as long as the import frame or the caret's line is missing. With both, the
// line's top on the page is 1000 + 3000 = 4000, which is 2000 below the import frame's top. The
// limit must be exceeded, not just reached: 1999 gives 1, while 2000 gives 0.
TEST_F(KwpRelayoutPassesTest, TheImportLimitComparesTheCaretLineInPageTerms) {
  EXPECT_EQ(doc()->isTextViewPastEnd(), 0) << "no import frame";
  body->m_rect = KrRect(100, 1000, 9000, 20000);
  KwpLine* line = add(body, "caret here\n", 3000);  // page top 4000
  KwpFrame* import = makeFrame(kKwpFrameTextBox);   // no text: nothing to lay out
  import->m_rect = KrRect(100, 2000, 9000, 2500);
  doc()->m_pImportFrame = import;
  EXPECT_EQ(doc()->isTextViewPastEnd(), 0) << "the caret has no line";
  doc()->m_caret.setLine(line, 0, kKwpCaretInsert, false, false);
  struct Case {
    int32_t limit;
    int32_t want;
  };
  for (const Case& c : {Case{1000, 1}, Case{1999, 1}, Case{2000, 0}, Case{5000, 0}}) {
    doc()->m_nImportLimit = c.limit;
    EXPECT_EQ(doc()->isTextViewPastEnd(), c.want) << c.limit;
  }
  // Caret and import pointer are both reset before the frame is deleted, so the document keeps no
  // pointer to it.
  doc()->m_caret.reset();
  doc()->m_pImportFrame = nullptr;
  delete import;
}

TEST_F(KwpRelayoutPassesTest, TheTextViewTakesTheHostWidth) {
  add(body, "some text\n", 0);
  // With the left edge at 0, the right edge checked below is the width itself.
  body->m_rect.left = 0;
  struct Case {
    int32_t width;
    int32_t wantRight;
  };
  // A host width of 5000 leaves 5000 - 120 = 4880 for the text. For a width of 100 the same
  // deduction would go below zero, and the width is taken as it stands.
  for (const Case& c : {Case{5000, 4880}, Case{100, 100}}) {
    doc()->m_nTextViewWidth = c.width;
    doc()->relayoutTextView();
    EXPECT_EQ(body->m_rect.right, c.wantRight) << c.width;
    EXPECT_EQ(page1->getHeight(), 168380000) << "the flowing page is set up";
    EXPECT_EQ(doc()->m_caret.line(), nullptr) << "the caret is reset";
  }
  // A step whose text ends before the step height restores the width.
  doc()->m_nTextViewWidth = 3000;
  doc()->m_nTextViewStep = 1;
  body->m_rect.right = 8000;
  // The text is one short line, so it ends before the step height: the result is 0 and the step
  // counter stays at 1. The right edge of 8000, unlike the host width of 3000, shows that the
  // frame's width is put back.
  EXPECT_EQ(doc()->relayoutTextViewStep(), 0);
  EXPECT_EQ(body->m_rect.right, 8000);
  EXPECT_EQ(doc()->m_nTextViewStep, 1);
}

TEST_F(KwpRelayoutPassesTest, ATextViewStepLaysOutOneStepHeightAndClosesTheText) {
  body->m_rect.left = 0;
  // The lines start unplaced and flagged for layout, so the positions checked below come from the
  // layout itself and not from the test.
  for (int32_t i = 0; i < 400; ++i) {
    KwpLine* l = makeLine("a line of text\n");
    l->m_nTop = kKwpLineUnplaced;
    l->setFlag(kKwpLineNeedsLayout, 1);
    body->linkedText()->append(l);
  }
  doc()->m_nTextViewWidth = 6000;
  doc()->relayoutTextView();  // the flowing page is tall enough for the steps
  KwpLine* last = doc()->getLastBodyLine();
  ASSERT_NE(last, nullptr);
  // Guards the premise of the test: if the text fitted into one step, the step would return 0, as
  // in the test before.
  ASSERT_GT(last->m_nTop, 40000) << "the text reaches past one step";
  // The full layout has just placed these lines, so they are flagged again to give the step
  // something to do.
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    l->setFlag(kKwpLineNeedsLayout, 1);
  }
  // Differs from the host width of 6000, so a width left over from the step would be noticed.
  body->m_rect.right = 9000;
  doc()->m_nTextViewStep = 1;
  EXPECT_EQ(doc()->relayoutTextViewStep(), 1);
  EXPECT_EQ(doc()->m_nTextViewStep, 2);
  EXPECT_EQ(body->m_rect.right, 9000) << "the width is restored";
  KwpLine* end = doc()->getLastBodyLine();
  // The last body line is no longer the one found after the full layout but one that holds a
  // single line feed.
  ASSERT_NE(end, last);
  ASSERT_EQ(end->getCount(), 1);
  EXPECT_EQ(end->getAt(0)->code, 10) << "a line feed closes the text";
}

// Two columns of one group on the page, then a continuous break after P,
// the last line of the right column.
class KwpColumnBalanceTest : public KwpRelayoutPassesTest {
 protected:
  // The vectors give the bottom of each line measured from the top of its column, in rising order;
  // a line's height is the distance from the one before, so {300, 600} makes two lines of 300. The
  // right column needs at least one entry, because its last line becomes p.
  void build(const std::vector<int32_t>& leftBottoms, const std::vector<int32_t>& rightBottoms) {
    body->m_rect = KrRect(1440, 1700, 5600, 15000);
    right = makeFrame(kKwpFrameBody);
    right->m_rect = KrRect(6300, 1700, 10466, 15000);
    right->setPage(page1, 0);
    page1->bodyRing()->insertByOrder(right, kKwpOrderAppend);
    KwpPageProps& props = page1->m_props;
    props.columnCount[0] = 2;
    // The band is as high as the column frames: 15000 - 1700 = 13300. Balancing has to shrink the
    // band and both frames together.
    props.bandSize[0] = 13300;
    // Lines that take no spacing of their own: each ends where the next begins.
    KwpParaProps plain;
    plain.lineRule = 0;
    plain.lineValue = 0;
    // Has to be looked up before the first call to stacked(), which gives this index to its lines.
    plainIndex = doc()->m_paraProps.findOrAdd(plain);
    int32_t top = 0;
    for (int32_t b : leftBottoms) {
      stacked(body, "left", top, b - top);
      top = b;
    }
    top = 0;
    for (int32_t b : rightBottoms) {
      p = stacked(right, "right", top, b - top);
      top = b;
    }
    next = stacked(right, "next", top, 300);
  }
  // A line from `top` down `height`: its position is its baseline, its
  // ascent above and its descent below.
  KwpLine* stacked(KwpFrame* frame, const char* text, int32_t top, int32_t height) {
    KwpLine* l = add(frame, text, top, height);
    // Overrides the top that add() has set: a line from 0 to 300 has an ascent of 240 and so gets
    // position 240.
    l->m_nTop = top + l->m_nExtentA;
    l->m_nParaIndex = plainIndex;
    return l;
  }
  int32_t plainIndex = 0;
  KwpFrame* right = nullptr;
  // After build(), the last line of the right column that belongs to the finished group; next
  // follows it directly and opens the new one.
  KwpLine* p = nullptr;
  KwpLine* next = nullptr;
};

TEST_F(KwpColumnBalanceTest, AContinuousBreakBalancesTheFinishedGroup) {
  struct Case {
    const char* name;
    int32_t docType;
    std::vector<int32_t> left, right;
    int32_t wantHeight;
  };
  const std::vector<Case> cases = {
      // S = 1200 + 600, h = 900; the third left line ends at 900.
      {"balanced", kKwpDocDoc, {300, 600, 900, 1200}, {300, 600}, 900},
      // S = 1200 + 650, h = 925: the first line reaching it ends at 1200.
      {"rounded up to a line", kKwpDocDoc, {300, 600, 1200}, {650}, 1200},
      // S = 300 + 1500, h = 900: no line before P reaches it.
      {"walk ends at P", kKwpDocText, {300}, {1500}, 900},
      {"DOCX balances as well", kKwpDocDocx, {300, 600, 900, 1200}, {300, 600}, 900},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!first) {
      // Fixture setup runs once per test, not per table row, so it is repeated by hand. Each case
      // needs a fresh document, since balancing changes the page's bands and frames; the framework
      // tears down the last one.
      TearDown();
      SetUp();
    }
    first = false;
    doc()->m_nDocType = c.docType;
    build(c.left, c.right);
    // The break is made at next, and p has to be the line before it in the flow for the balancing
    // to end where the cases say.
    ASSERT_EQ(next->prevInFlow(), p);
    KwpSection two;
    two.columnCount = 2;
    two.equalColumns = 1;
    // Called on the first line after the break, with the properties of the page and the section
    // that begins there. It levels the columns before that line and returns the first frame of the
    // new band.
    KwpFrame* made = next->makeContinuousColumns(doc(), &page1->m_props, &two);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(page1->m_props.bandSize[0], c.wantHeight);
    EXPECT_EQ(body->m_rect.bottom - body->m_rect.top, c.wantHeight);
    EXPECT_EQ(right->m_rect.bottom - right->m_rect.top, c.wantHeight);
    EXPECT_EQ(page1->m_props.columnCount[1], 2);
    // The new group starts right where the old one ends: with a height of 900 the old columns end
    // at 1700 + 900 = 2600, and so the new frame begins there.
    EXPECT_EQ(made->m_rect.top, body->m_rect.bottom);
  }
}

}  // namespace
