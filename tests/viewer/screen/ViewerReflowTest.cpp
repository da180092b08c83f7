// The page reflow on a 360 x 640 screen at 1,440 dots per inch and 100 %
// zoom, so that one document unit is one pixel: the margin is 3, the
// available width 354 and the text width 354.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "font/FontTestFixture.h"
#include "font/KrFontContext.h"
#include "font/KrThaiText.h"
#include "kwp/records/KrCellGrid.h"
#include "kwp/records/KrDrawRecords.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/records/KrRunList.h"
#include "kwp/records/KrShapeObject.h"
#include "tests/kwp/KmvTestWriter.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/extent/KrReflow.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/records/RecordPainters.h"
#include "viewer/screen/records/RecordText.h"

namespace {

class Reflow : public FontEngineFixture {
 protected:
  void SetUp() override {
    FontEngineFixture::SetUp();
    context()->m_nCurScreenWidth = 360;
    context()->m_nCurScreenHeight = 640;
    doc = std::make_unique<KrRecordView>("");
    KrFontEntry font = KrFontEntry::plainText();
    font.size = 24;  // 24 units high: 32 a line
    doc->appendFont(font);
    font.size = 12;
    doc->appendFont(font);
    list = std::make_unique<KrObjectList>();
    view = std::make_unique<KrDocView>();
    view->m_nResX = view->m_nResY = 1440;
    view->m_nZoom = 10000;
    view->m_wFlags = 2;  // the reflow view
    view->m_pDocModel = doc.get();
    view->m_pPageRecord = list.get();
  }
  void TearDown() override {
    view.reset();
    list.reset();
    doc.reset();
    FontEngineFixture::TearDown();
  }
  KrStyledBox* picture(int32_t w, int32_t h) {
    auto* p = new KrStyledBox();
    p->index = 0;
    p->x = 500;
    p->y = 500;
    p->w = w;
    p->h = h;
    list->append(p);
    return p;
  }
  KrRunList* line(const std::u16string& text, uint16_t font = 0) {
    KrRunList* l = KmvTextLine(1000, 2000, 0, 24, text, font);
    list->append(l);
    return l;
  }
  KrKindBox* kind(int32_t k, int32_t x = 0, int32_t y = 0) {
    auto* box = new KrKindBox();
    box->kind = k;
    box->x = x;
    box->y = y;
    list->append(box);
    return box;
  }
  // The widest right edge of the line's characters at their reflowed places.
  int32_t rightEdge(KrRunList* l) {
    EXPECT_TRUE(ViewerLayoutReflowedBoxes(view.get(), l));
    int32_t right = 0;
    for (int32_t r = 0; r < l->runCount(); ++r) {
      const KrTextRun* run = l->runAt(r);
      for (uint32_t i = 0; i < run->charBoxes.count(); ++i) {
        if (run->unitAt(static_cast<int32_t>(i)) == ' ') continue;
        right = std::max(right, run->charBoxes.elementAt(i)->right);
      }
    }
    return right;
  }
  std::unique_ptr<KrRecordView> doc;
  std::unique_ptr<KrObjectList> list;
  std::unique_ptr<KrDocView> view;
};

TEST_F(Reflow, PicturesAreFittedToTheScreen) {
  struct Case {
    int32_t w, h, fittedW, fittedH;
  } cases[] = {
      {200, 100, 200, 100},    // narrower than the available width: kept
      {1000, 400, 354, 141},   // scaled to the width, height in proportion (truncated)
      {300, 2000, 95, 634},    // then still taller than the available height
  };
  int32_t y = 3;
  for (const Case& k : cases) picture(k.w, k.h);
  KrReflowPage(view.get(), 0, 0);
  for (int32_t i = 0; i < 3; ++i) {
    const Case& k = cases[i];
    const KrDrawRecord* p = list->itemAt(i);
    EXPECT_EQ(p->left(true), 3) << i;
    EXPECT_EQ(p->top(true), y) << i;
    EXPECT_EQ(p->width(true), k.fittedW) << i;
    EXPECT_EQ(p->height(true), k.fittedH) << i;
    EXPECT_EQ(p->width(false), k.w) << "the record's own rectangle stays";
    y += k.fittedH;
  }
  EXPECT_EQ(list->reflowWidth, 360) << "no keep block: as wide as the screen";
  EXPECT_EQ(list->reflowHeight, y + 3);
  EXPECT_EQ(list->reflowed, 1);
}

TEST_F(Reflow, KeepBlocksMoveTheirRecordsAndWidenThePage) {
  kind(0, 100, 50);
  auto* shape = new KrBasicShape();
  shape->x = 100;
  shape->y = 50;
  shape->w = 500;
  shape->h = 40;
  list->append(shape);
  auto* line20 = new KrBasicShape();
  line20->shapeKind = KrBasicShape::kLine;
  line20->x = 100;
  line20->y = 200;
  line20->w = 300;  // the second point
  line20->h = 200;
  list->append(line20);
  kind(1);
  auto* hidden = new KrBasicShape();  // outside a keep block: not shown
  hidden->w = hidden->h = 10;
  list->append(hidden);
  KrReflowPage(view.get(), 0, 0);
  // Keep offset (3 - 100, 3 - 50).
  EXPECT_EQ(shape->left(true), 3);
  EXPECT_EQ(shape->top(true), 3);
  EXPECT_EQ(shape->width(true), 500);
  EXPECT_EQ(line20->width(true), 203) << "a line's second point moves with it";
  EXPECT_EQ(line20->height(true), 153);
  EXPECT_EQ(hidden->width(true), 0);
  EXPECT_EQ(hidden->left(true), 0);
  EXPECT_EQ(list->reflowWidth, 503 + 6) << "the widest keep block and two margins";
}

TEST_F(Reflow, TextLinesBreakAtTheScreenWidth) {
  KrRunList* words = line(u"Le lecteur cherche un mot et le selectionne sous le doigt, puis il tourne la page.");
  KrRunList* solid = line(std::u16string(60, u'W'));
  KrReflowPage(view.get(), 0, 0);
  ASSERT_GT(words->wrapCount, 0);
  EXPECT_EQ(static_cast<int32_t>(words->pieces.count()), words->wrapCount + 1);
  EXPECT_LE(rightEdge(words), 3 + 354) << "no line wider than the screen less the margins";
  ASSERT_GT(solid->wrapCount, 0) << "without a break opportunity the line breaks at the overflow";
  EXPECT_LE(rightEdge(solid), 3 + 354);
  // Lines follow each other by 24 + 8 a line.
  const int32_t firstTop = 3;
  EXPECT_EQ(words->pieces.elementAt(0)->y, firstTop + 24);
  EXPECT_EQ(solid->pieces.elementAt(0)->y, firstTop + 32 * (words->wrapCount + 1) + 24);
  EXPECT_EQ(list->reflowHeight, std::max(640, firstTop + 32 * (words->wrapCount + solid->wrapCount + 2) + 3));
}

// The wrap count of one run by the rule: every unit adds its advance; past
// the available width the line is cut, at the last space or wide unit when
// there was one (the new line then measures from that unit, its advance
// included), else before the unit that overflowed.
int32_t ExpectedWraps(KrDocView* view, const KrFontEntry* font, const std::u16string& text) {
  KrFontContext ctx;
  ViewerSelectEntryFont(view, &ctx, font, 0);
  const int32_t available = 354;
  int32_t wraps = 0;
  int64_t width = 0;
  int32_t opportunity = -1;
  uint32_t previous = 0;
  for (size_t p = 0; p < text.size(); ++p) {
    const uint16_t u = text[p];
    const int32_t advance = TextCharWidthThai(&ctx, previous, u, 0);
    width += advance;
    const bool lineStart = p == 0;
    if (u == u' ' || u >= 256) opportunity = static_cast<int32_t>(p);
    if (width > available && !lineStart) {
      ++wraps;
      if (opportunity >= 0 && opportunity < static_cast<int32_t>(p)) {
        const uint16_t o = text[static_cast<size_t>(opportunity)];
        width = TextCharWidthThai(&ctx, opportunity > 0 ? text[static_cast<size_t>(opportunity) - 1] : 0, o, 0);
        p = static_cast<size_t>(opportunity);
        previous = o;
        opportunity = -1;
        continue;
      }
      opportunity = -1;
      width = advance;
    }
    previous = u;
  }
  return wraps;
}

// A break opportunity in an earlier run of the line counts: the line that
// overflows in the second run begins again after the first run's space,
// not at the unit that overflowed.
TEST_F(Reflow, ALineBreaksAtTheSpaceOfAnEarlierRun) {
  const KrFontEntry* font = doc->fontAt(0);
  ASSERT_NE(font, nullptr);
  KrFontContext ctx;
  ViewerSelectEntryFont(view.get(), &ctx, font, 0);
  // The second run's word fits a line of its own but not after the first.
  const std::u16string first = u"nnnn ";
  std::u16string word;
  int32_t wordWidth = 0;
  uint32_t previous = 0;
  while (true) {
    const int32_t advance = TextCharWidthThai(&ctx, previous, u'm', 0);
    if (wordWidth + advance > 354 - 40) break;
    wordWidth += advance;
    word.push_back(u'm');
    previous = u'm';
  }
  KrRunList* l = line(first);
  KrTextRun* second = l->appendRun();
  second->fontIndex = 0;
  second->setUnits(reinterpret_cast<const uint16_t*>(word.data()), static_cast<int32_t>(word.size()));
  KrReflowPage(view.get(), 0, 0);
  ASSERT_EQ(l->wrapCount, 1);
  ASSERT_EQ(l->pieces.count(), 2u);
  EXPECT_EQ(l->pieces.elementAt(1)->run, 1);
  EXPECT_EQ(l->pieces.elementAt(1)->unit, 0) << "the word moves whole to the second line";
}

// The wrap count for lines whose words just fit once the space that begins
// the next line is counted or left out.
TEST_F(Reflow, TheSpaceThatBeginsALineCountsInItsWidth) {
  const KrFontEntry* font = doc->fontAt(0);
  ASSERT_NE(font, nullptr);
  // A first word, then a second line of m's and i's as wide as the screen
  // give or take a space, then one more word.
  for (int32_t wide = 8; wide <= 24; ++wide) {
    for (int32_t narrow = 0; narrow <= 12; ++narrow) {
      const std::u16string text = u"nnnnnnnnnnnn " + std::u16string(static_cast<size_t>(wide), u'm') +
                                  std::u16string(static_cast<size_t>(narrow), u'i') + u" nn";
      list->resize(0);
      KrRunList* l = line(text);
      list->reflowed = 0;
      KrReflowPage(view.get(), 0, 0);
      const int32_t expected = ExpectedWraps(view.get(), font, text);
      EXPECT_EQ(l->wrapCount, expected) << wide << " " << narrow;
    }
  }
}

// In a text box that is not justified the space that begins a line counts
// its advance too (without insets the box is as wide as a text line).
TEST_F(Reflow, TheSpaceThatBeginsABoxLineCountsUnlessTheBoxIsJustified) {
  const KrFontEntry* font = doc->fontAt(0);
  ASSERT_NE(font, nullptr);
  for (int32_t wide = 8; wide <= 24; ++wide) {
    for (int32_t narrow = 0; narrow <= 12; ++narrow) {
      const std::u16string text = u"nnnnnnnnnnnn " + std::u16string(static_cast<size_t>(wide), u'm') +
                                  std::u16string(static_cast<size_t>(narrow), u'i') + u" nn";
      list->resize(0);
      KrKindBox* open = kind(KrKindBox::kTextBoxOpen);
      KrTextBoxFormat format;
      format.leftInset = format.rightInset = 0;
      ASSERT_TRUE(open->setFormat(format));
      KrRunList* l = line(text);
      kind(KrKindBox::kTextBoxClose);
      list->reflowed = 0;
      KrReflowPage(view.get(), 0, 0);
      EXPECT_EQ(l->wrapCount, ExpectedWraps(view.get(), font, text)) << wide << " " << narrow;
    }
  }
}

// A turn or a zoom in the reflow view breaks the page's lines again at once
// (the turn, the zoom to a rectangle and the marked text's zoom ask for it),
// before anything asks for the page's size: for the turned, wider screen
// the lines are longer, for twice the zoom shorter again.
TEST_F(Reflow, ATurnOrAZoomBreaksTheLinesAgainAtOnce) {
  KrRunList* words =
      line(u"Le lecteur cherche un mot et le selectionne sous le doigt, puis il tourne la page.");
  ViewerRelayoutTextObjects(view.get());
  ASSERT_EQ(list->reflowed, 1);
  const int32_t upright = words->wrapCount;
  ASSERT_GT(upright, 0);
  EXPECT_LE(rightEdge(words), 3 + 354);

  view->m_nRotation = 90;  // the screen is 640 wide
  ViewerRelayoutTextObjects(view.get());
  EXPECT_EQ(list->reflowScreen[0], 640);
  EXPECT_EQ(list->reflowScreen[1], 360);
  const int32_t turned = words->wrapCount;
  EXPECT_LT(turned, upright) << "longer lines on the wider screen";
  EXPECT_GT(rightEdge(words), 3 + 354);
  EXPECT_LE(rightEdge(words), 3 + 634);

  view->m_nZoom = 20000;
  ViewerRelayoutTextObjects(view.get());
  EXPECT_EQ(list->reflowZoom, 20000);
  EXPECT_GT(words->wrapCount, turned) << "shorter lines at twice the zoom";
}

TEST_F(Reflow, LinesOfASmallFontAdvanceByTheirHeightAndAThird) {
  KrRunList* small = line(std::u16string(200, u'i'), 1);
  KrReflowPage(view.get(), 0, 0);
  const int32_t lines = small->wrapCount + 1;
  ASSERT_GE(lines, 2);
  EXPECT_EQ(list->reflowHeight, std::max(640, 3 + 16 * lines + 3));
}

TEST_F(Reflow, TextBoxesRebreakAndJustify) {
  KrKindBox* open = kind(KrKindBox::kTextBoxOpen);
  KrTextBoxFormat format;
  format.alignment = KrTextBoxFormat::kJustify;
  format.leftInset = format.rightInset = 10;
  format.lineSpacing = 100;
  ASSERT_TRUE(open->setFormat(format));
  KrRunList* first = line(u"un deux trois quatre cinq six sept huit neuf dix onze douze ");
  KrRunList* last = line(u"treize quatorze\u00a0");
  kind(KrKindBox::kTextBoxClose);
  KrReflowPage(view.get(), 0, 0);
  const int32_t W = 354 - 20;
  ASSERT_GT(first->wrapCount, 0);
  EXPECT_EQ(first->hidden, KrTextBoxFormat::kJustify) << "the line takes the box's alignment";
  // Every cut line of the first record is widened to W (its widths sum up
  // to the box width within the rounding of the share).
  const KrTextRun* run = first->runAt(0);
  ASSERT_EQ(run->widths.count(), static_cast<uint32_t>(run->unitCount()));
  for (uint32_t k = 0; k + 1 < first->pieces.count(); ++k) {
    const int32_t from = first->pieces.elementAt(k)->unit;
    const int32_t to = first->pieces.elementAt(k + 1)->unit;
    int64_t sum = 0;
    int32_t spaces = 0;
    for (int32_t i = from; i < to; ++i) {
      sum += *run->widths.elementAt(static_cast<uint32_t>(i));
      spaces += run->unitAt(i) == ' ';
    }
    EXPECT_LE(sum, W) << k;
    EXPECT_GE(sum, W - spaces - 1) << k;
  }
  // The paragraph's last line is not widened: its spaces keep an advance.
  const KrTextRun* end = last->runAt(0);
  EXPECT_LT(*end->widths.elementAt(6), 20);
  // Text box lines follow each other by the spaced line height (100 %).
  EXPECT_EQ(first->pieces.elementAt(1)->y - first->pieces.elementAt(0)->y, 24);
}

TEST_F(Reflow, SpacingRulesAndHangingIndents) {
  KrTextBoxFormat f;
  f.spacingRule = 1;
  f.lineSpacing = 120;
  EXPECT_EQ(KrSpacedLineHeight(&f, 25), 30);
  f.spacingRule = 0;
  f.lineSpacing = 300;
  EXPECT_EQ(KrSpacedLineHeight(&f, 200), 300);
  EXPECT_EQ(KrSpacedLineHeight(&f, 400), 400);
  f.spacingRule = 2;
  EXPECT_EQ(KrSpacedLineHeight(&f, 5), 300);
  EXPECT_EQ(KrSpacedLineHeight(nullptr, 5), 5);

  KrTextBoxFormat hanging;
  hanging.indent = -200;
  hanging.leftInset = 144;
  KrTextBoxFormat laid = KrTextBoxLayoutFormat(&hanging);
  EXPECT_EQ(laid.leftInset, 344);
  EXPECT_EQ(laid.indent, -200);
  hanging.leftInset = 0;
  laid = KrTextBoxLayoutFormat(&hanging);
  EXPECT_EQ(laid.leftInset, 200);
  EXPECT_EQ(laid.indent, -200);
  EXPECT_EQ(KrTextBoxLayoutFormat(nullptr).leftInset, 144) << "without an extension the defaults";
}

TEST_F(Reflow, AnEmptyTextBlockChangesNothingAndReflowIsRepeatable) {
  kind(KrKindBox::kTextBoxOpen);
  kind(KrKindBox::kTextBoxClose);
  KrReflowPage(view.get(), 0, 0);
  EXPECT_EQ(list->reflowHeight, 640);
  picture(400, 100);
  line(u"deux fois la m\u00eame page");
  KrReflowPage(view.get(), 0, 0);
  const int32_t height = list->reflowHeight;
  const int32_t top = list->itemAt(2)->top(true);
  EXPECT_EQ(KrReflowIfNeeded(view.get()), 0) << "already reflowed for this zoom and screen";
  KrReflowPage(view.get(), 0, 0);
  EXPECT_EQ(list->reflowHeight, height);
  EXPECT_EQ(list->itemAt(2)->top(true), top);
  context()->m_nCurScreenWidth = 300;
  EXPECT_EQ(KrReflowIfNeeded(view.get()), 1) << "a new screen width reflows again";
  view->m_wFlags = 9;
  EXPECT_EQ(KrReflowIfNeeded(view.get()), 0) << "only the reflow view reflows";
}

TEST_F(Reflow, WorkbookPagesFlattenTheirGridsAndJoinShortLines) {
  list->append(KmvTextLine(0, 100, 0, 24, u"abcde"));
  list->append(KmvTextLine(0, 200, 0, 24, u"fghij"));
  auto* grid = new KrCellGrid();
  grid->setRowCount(3);
  for (int32_t r : {0, 2}) {
    auto* row = new KrGridRow();
    for (int32_t c = 0; c < 2; ++c) {
      auto* cell = new KrGridCell();
      if (r == 0) cell->text = KrString(c == 0 ? "x" : "y");
      row->setCell(c, cell);
    }
    grid->setRow(r, row);  // row 2 has only empty cells
  }
  list->append(grid);
  const int32_t slots = KrCountFlatSlots(list.get());
  EXPECT_EQ(slots, 3 + 1);
  std::vector<KrDrawRecord*> order(static_cast<size_t>(slots), nullptr);
  const int32_t n = KrFlattenSheetPage(view.get(), list.get(), order.data(), 0);
  ASSERT_EQ(n, 3) << "the joined line, the grid and one row's line";
  auto* joined = static_cast<KrRunList*>(order[0]);
  EXPECT_EQ(joined->textLength(), 11);
  EXPECT_EQ(order[1]->typeId(), KrCellGrid::kType);
  auto* rowLine = static_cast<KrRunList*>(order[2]);
  EXPECT_EQ(rowLine->text().compare(KrString("x y ")), 0);
  for (int32_t i = 0; i < n; ++i) delete order[i];
  list->resize(0);
}

// The anchored pictures of a workbook page are sorted by top, then left,
// and follow the text line of the next row that has text: a picture
// anchored in rows 0 or 1 comes after row 2's line, one in row 2 or 3
// after row 4's; one below the grid stays where the walk meets it.
TEST_F(Reflow, WorkbookPicturesFollowTheRowsTheyAreAnchoredIn) {
  KrSetFileFormat(10);
  auto shape = [](int32_t kind, int32_t x, int32_t y) {
    auto* s = new KrShapeObject();
    s->index = static_cast<uint16_t>(kind);
    s->x = x;
    s->y = y;
    s->w = 50;
    s->h = 50;
    return s;
  };
  auto* grid = new KrCellGrid();
  grid->rowExtent = 100;  // rows at 0, 100, 200, 300, 400 (the grid's top is 0)
  grid->setRowCount(5);
  for (int32_t r : {0, 2, 4}) {
    auto* row = new KrGridRow();
    auto* cell = new KrGridCell();
    cell->text = KrString(r == 0 ? "a" : r == 2 ? "b" : "c");
    row->setCell(0, cell);
    grid->setRow(r, row);
  }
  list->append(grid);
  KrShapeObject* lower = shape(75, 10, 250);   // row 2
  KrShapeObject* right = shape(211, 90, 120);  // row 1, right of `left`
  KrShapeObject* left = shape(211, 10, 120);   // row 1
  KrShapeObject* below = shape(75, 10, 900);   // below the grid
  KrShapeObject* other = shape(202, 10, 0);    // not an anchored kind: dropped
  for (KrDrawRecord* r : {static_cast<KrDrawRecord*>(lower), static_cast<KrDrawRecord*>(right),
                          static_cast<KrDrawRecord*>(below), static_cast<KrDrawRecord*>(left),
                          static_cast<KrDrawRecord*>(other)}) {
    list->append(r);
  }
  ViewerSortAnchoredShapes(list.get());
  EXPECT_EQ(list->storedAt(0), grid) << "other records keep their slots";
  EXPECT_EQ(list->storedAt(1), left);
  EXPECT_EQ(list->storedAt(2), right);
  EXPECT_EQ(list->storedAt(3), lower);
  EXPECT_EQ(list->storedAt(4), below);
  EXPECT_EQ(list->storedAt(5), other);

  const int32_t slots = KrCountFlatSlots(list.get());
  std::vector<KrDrawRecord*> order(static_cast<size_t>(slots), nullptr);
  const int32_t n = KrFlattenSheetPage(view.get(), list.get(), order.data(), 0);
  ASSERT_EQ(n, 8);
  auto text = [&](int32_t i) {
    return order[i]->typeId() == KrRunList::kType ? static_cast<KrRunList*>(order[i])->text() : KrString();
  };
  EXPECT_EQ(order[0], grid);
  EXPECT_EQ(text(1).compare(KrString("a ")), 0);
  EXPECT_EQ(text(2).compare(KrString("b ")), 0);
  EXPECT_EQ(order[3], left);
  EXPECT_EQ(order[4], right);
  EXPECT_EQ(text(5).compare(KrString("c ")), 0);
  EXPECT_EQ(order[6], lower);
  EXPECT_EQ(order[7], below);
  for (int32_t i = 0; i < n; ++i) delete order[i];
  list->resize(0);
  KrSetFileFormat(0);
}

// Without a cell grid, or in another file format, the shapes keep their
// slots.
TEST_F(Reflow, PicturesOfOtherPagesKeepTheirOrder) {
  for (int32_t format : {10, 19}) {
    KrSetFileFormat(format);
    auto* a = new KrShapeObject();
    a->index = 75;
    a->y = 500;
    auto* b = new KrShapeObject();
    b->index = 75;
    b->y = 100;
    list->append(a);
    list->append(b);
    if (format == 19) list->append(new KrCellGrid());
    ViewerSortAnchoredShapes(list.get());
    EXPECT_EQ(list->storedAt(0), a) << format;
    EXPECT_EQ(list->storedAt(1), b) << format;
    list->resize(0);
  }
  KrSetFileFormat(0);
}

}  // namespace

// ---- The word under a point of a record page.

namespace {

class RecordWords : public Reflow {
 protected:
  void SetUp() override {
    Reflow::SetUp();
    view->m_wFlags = 9;  // the page as laid out
  }
  std::string selection() const { return doc->search.selection != nullptr ? doc->search.selection : ""; }
};

TEST_F(RecordWords, ATapSelectsExactlyTheWordUnderIt) {
  KrRunList* first = KmvTextLine(100, 100, 0, 24, u"premier mot");
  KrRunList* second = KmvTextLine(100, 200, 0, 24, u"caf\u00e9, cr\u00e8me et sucre");
  list->append(first);
  list->append(second);
  // Points inside the second line's words, between its baselines' bands.
  ASSERT_EQ(ViewerRecordSelectAt(view.get(), list.get(), 104, 190), 1);
  EXPECT_EQ(selection(), "caf\xC3\xA9");
  int32_t found = 0;
  EXPECT_STREQ(ViewerRecordFoundWord(view.get(), &found), "caf\xC3\xA9");
  EXPECT_GT(found, 0);
  EXPECT_EQ(second->runAt(0)->markAt(0), kTextMarkCurrent);
  EXPECT_EQ(second->runAt(0)->markAt(4), 0) << "the comma is not part of the word";
  const int32_t id = doc->search.foundWord;
  // A second tap elsewhere moves the selection: the first one's marks go.
  ASSERT_EQ(ViewerRecordSelectAt(view.get(), list.get(), 104, 90), 1);
  EXPECT_EQ(selection(), "premier");
  EXPECT_EQ(second->runAt(0)->markAt(0), 0);
  EXPECT_GT(doc->search.foundWord, id);
  // Off every line: nothing.
  EXPECT_EQ(ViewerRecordSelectAt(view.get(), list.get(), 104, 400), 0);
  // The find-word stop clears the page.
  EXPECT_EQ(ViewerFindWordStep(view.get(), 52, 0, 0, 0), 1);
  EXPECT_EQ(first->runAt(0)->markAt(0), 0);
  EXPECT_EQ(doc->search.foundWord, 0);
  EXPECT_EQ(ViewerRecordFoundWord(view.get(), nullptr), nullptr);
}

TEST_F(RecordWords, AWrappedWordOnAReflowedPageIsFoundOnEitherLine) {
  view->m_wFlags = 2;
  KrRunList* l = line(u"tout petit " + std::u16string(40, u'x'));
  KrReflowPage(view.get(), 0, 0);
  ASSERT_GT(l->wrapCount, 0);
  ASSERT_GE(l->pieces.count(), 2u);
  // A point on the second output line, at its start.
  const KrReflowPiece* second = l->pieces.elementAt(1);
  ASSERT_EQ(ViewerRecordSelectAt(view.get(), list.get(), second->x + 2, second->y - 5), 1);
  EXPECT_EQ(selection(), std::string(40, 'x'));
}

}  // namespace
