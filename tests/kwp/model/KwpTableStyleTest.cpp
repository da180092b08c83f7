// Table styles: the built-in list and applying a style over a table's chain
// of parts (borders by position, band rows, header and first column, cell
// shading and the imposed character formats).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/shape/KrShapeFormat.h"
#include "kwp/base/KwpCharProps.h"
#include "common/context/KrHeap.h"
#include "kwp/model/styles/KwpParaChange.h"
#include "kwp/base/KwpCharChange.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/tables/KwpTableStyle.h"
#include "tests/kwp/KwpModelFixture.h"

namespace {

class KwpTableStyleTest : public KwpModelTest {
 protected:
  // A table frame of `rows` rows of `cols` cells of 100 x 100 from `top`;
  // each cell holds the line "ab" in character record `prop`.
  KwpFrame* grid(int32_t rows, int32_t cols, int32_t top = 0, uint16_t prop = 0) {
    KwpFrame* f = doc()->createFrame(kKwpFrameTable);
    f->setContent(f->createContent(kKwpFrameTable));
    f->m_rect = KrRect(0, top, cols * 100, top + rows * 100);
    KwpTable* t = f->table();
    KwpRow* last = nullptr;
    for (int32_t r = 0; r < rows; ++r) {
      KwpRow* row = new KwpRow(t, cols);
      for (int32_t c = 0; c < cols; ++c) {
        KrRect rect(c * 100, top + r * 100, (c + 1) * 100, top + (r + 1) * 100);
        KwpFrame* cf = row->getCellAt(c)->createFrame(doc(), nullptr, &rect);
        cf->linkedText()->append(makeLine("ab", prop));
      }
      if (last == nullptr) {
        t->setFirstRow(row);
      } else {
        last->insertAfter(row);
      }
      last = row;
    }
    frames.push_back(f);
    return f;
  }
  void TearDown() override {
    for (KwpFrame* f : frames) {
      if (KwpTable* t = f->table()) {
        t->m_pPrevPart = nullptr;
        t->m_pNextPart = nullptr;
      }
      delete f;
    }
    frames.clear();
    KwpModelTest::TearDown();
  }
  static KwpCell* at(KwpFrame* f, int r, int c) { return f->table()->getRowAt(r)->getCellAt(c); }
  static uint32_t fill(KwpCell* c) {
    KrShapeFormat* s = c->m_pFrame->shapeFormat();
    return s == nullptr || s->m_fill.m_nType != kFillSolid ? 0xFFFFFFFF : s->m_fill.m_crColor;
  }
  const KwpCharProps& charsOf(KwpCell* c) {
    return KwpChar::recordIn(&charPool(), c->m_pFrame->linkedText()->first()->getAt(0)->propIndex);
  }
  KwpTableSelection& sel() { return doc()->m_tableSel; }

  std::vector<KwpFrame*> frames;
};

TEST_F(KwpTableStyleTest, TheBuiltInList) {
  KwpTableStyleList* list = sel().styles();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 36);
  const struct {
    int32_t id;
    const char* name;
  } names[] = {{1, "StyleStart"}, {2, "StyleA1"},      {7, "StyleF1"},
               {8, "StyleA2"},    {20, "StyleA4"},     {26, "StyleA0"},
               {31, "StyleF0"},   {32, "StyleBasic0"}, {36, "StyleBasic4"}};
  for (const auto& n : names) {
    KwpTableStyle* s = list->findById(n.id);
    ASSERT_NE(s, nullptr) << n.id;
    EXPECT_STREQ(s->m_name.latin1(), n.name) << n.id;
  }
  EXPECT_EQ(list->findById(0), nullptr);
  EXPECT_EQ(list->findById(37), nullptr);

  KwpTableStyle* start = list->findById(1);
  EXPECT_EQ(start->getOptions(), 29u);
  for (int i = 0; i < kKwpStyleParts; ++i) EXPECT_NE(start->part(i), nullptr);
  KwpTableStyle* b1 = list->findById(3);
  EXPECT_EQ(b1->part(kKwpStyleEvenBands), nullptr);
  ASSERT_NE(b1->part(kKwpStyleLastRow), nullptr);
  EXPECT_EQ(b1->part(kKwpStyleLastRow)->bottom.width, 50);
  KwpTableStyle* d2 = list->findById(11);
  EXPECT_STREQ(d2->m_name.latin1(), "StyleD2");
  EXPECT_EQ(d2->part(kKwpStyleFirstColumn)->charMask, 0x20u);

  // Options: the low five bits are replaced, the upper three kept.
  start->m_nOptions = 0xE0;
  start->setOptions(0xFF);
  EXPECT_EQ(start->m_nOptions, 0xFF);
  EXPECT_EQ(start->getOptions(), 0x1Fu);
  const struct {
    int32_t id;
    uint32_t options;
  } defaults[] = {{1, 21}, {0, 21}, {37, 21}, {-5, 21}, {2, 1},  {3, 5},  {4, 1},
                  {5, 17}, {6, 21}, {7, 4},   {31, 4},  {32, 0}, {36, 0}, {26, 1}};
  for (const auto& d : defaults) EXPECT_EQ(KwpTableStyle::defaultOptions(d.id), d.options) << d.id;
}

// A built-in style is made into a given record; an index outside the set
// leaves the record reset.
TEST_F(KwpTableStyleTest, BuildingOneBuiltInStyle) {
  KwpTableStyle s;
  EXPECT_EQ(KwpTable::createBuiltinStyles(&s, 9), 1);
  EXPECT_STREQ(s.m_name.latin1(), "StyleB2");
  EXPECT_EQ(s.getOptions(), 5u);
  ASSERT_NE(s.part(kKwpStyleLastRow), nullptr);
  EXPECT_EQ(s.part(kKwpStyleLastRow)->bottom.width, 50);
  for (int32_t index : {0, 37, -1}) {
    EXPECT_EQ(KwpTable::createBuiltinStyles(&s, index), 0) << index;
    EXPECT_STREQ(s.m_name.latin1(), "Style1");
    for (int i = 0; i < kKwpStyleParts; ++i) EXPECT_EQ(s.part(i), nullptr);
  }
  EXPECT_EQ(KwpTable::createBuiltinStyles(nullptr, 2), 0);
  // Each family's builder gives the options of its family.
  struct {
    bool (KwpTableStyle::*build)(uint32_t, uint32_t, uint32_t);
    uint32_t options;
  } families[] = {{&KwpTableStyle::buildFamilyA, 1},  {&KwpTableStyle::buildFamilyB, 5},
                  {&KwpTableStyle::buildFamilyC, 1},  {&KwpTableStyle::buildFamilyD, 17},
                  {&KwpTableStyle::buildFamilyE, 21}, {&KwpTableStyle::buildFamilyF, 4}};
  for (const auto& f : families) {
    KwpTableStyle t;
    EXPECT_TRUE((t.*f.build)(0x111111, 0x888888, 0xEEEEEE));
    EXPECT_EQ(t.getOptions(), f.options);
  }
  KwpTableStyle none;
  EXPECT_FALSE(none.buildFamily('G', 0, 0, 0));
}

TEST_F(KwpTableStyleTest, RefusedWithoutRowsOrStyle) {
  KwpFrame* f = grid(2, 2);
  KwpFrame* empty = doc()->createFrame(kKwpFrameTable);
  empty->setContent(empty->createContent(kKwpFrameTable));
  frames.push_back(empty);
  EXPECT_EQ(sel().applyTableStyle(empty->table(), 2), 0);
  EXPECT_EQ(sel().applyTableStyle(f->table(), 0), 0);
  EXPECT_EQ(sel().applyTableStyle(f->table(), 37), 0);
  EXPECT_EQ(sel().applyTableStyle(nullptr, 2), 0);
  EXPECT_EQ(f->table()->m_nStyleId, 1);
  EXPECT_EQ(fill(at(f, 0, 0)), 0xFFFFFFFFu);
}

TEST_F(KwpTableStyleTest, OddBandsOnly) {
  KwpFrame* f = grid(5, 2);
  ASSERT_EQ(sel().applyTableStyle(f->table(), 7), 1);  // StyleF1: odd bands
  EXPECT_EQ(f->table()->m_nStyleId, 7);
  EXPECT_EQ(f->table()->m_nStyleOptions, 4);
  const uint32_t medium = 0xE8D8D0, light = 0xF4EDE9;
  const uint32_t expected[5] = {medium, light, medium, light, medium};
  for (int r = 0; r < 5; ++r) EXPECT_EQ(fill(at(f, r, 1)), expected[r]) << r;
  // Family F draws no vertical lines at the table's sides.
  EXPECT_EQ(at(f, 0, 0)->m_borders.left().lineType, 0u);
  EXPECT_EQ(sel().cellsToRefit().size(), 10u);
}

TEST_F(KwpTableStyleTest, BasicAppliesTheWholeTablePartOnly) {
  KwpCharProps bold;
  bold.style = kKwpStyleBold;
  KwpFrame* f = grid(3, 2, 0, static_cast<uint16_t>(charPool().findOrAdd(bold)));
  ASSERT_EQ(sel().applyTableStyle(f->table(), 34), 1);  // StyleBasic2
  EXPECT_EQ(f->table()->m_nStyleOptions, 0);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(fill(at(f, r, 0)), 0xFFFFFFFFu);  // no shading in the whole-table part
    EXPECT_EQ(at(f, r, 0)->m_borders.left().colour, 0x4D50C0u);
  }
  // charMask 0x20010: every attribute bit goes, the text colour is set.
  EXPECT_EQ(charsOf(at(f, 0, 0)).style, 0);
  EXPECT_EQ(charsOf(at(f, 0, 0)).textColour, 0u);
}

TEST_F(KwpTableStyleTest, HeaderRowBandsAndFirstColumn) {
  KwpFrame* f = grid(4, 3);
  ASSERT_EQ(sel().applyTableStyle(f->table(), 6), 1);  // StyleE1: header, odd bands, first column
  const uint32_t dark = 0xBD814F, medium = 0xE8D8D0, light = 0xF4EDE9;
  // The header row: dark, white bold text.
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(fill(at(f, 0, c)), dark) << c;
    EXPECT_EQ(charsOf(at(f, 0, c)).textColour, 0xFFFFFFu);
    EXPECT_NE(charsOf(at(f, 0, c)).style & kKwpStyleBold, 0);
  }
  // Bands counted after the header: rows 1 and 3 are odd bands.
  EXPECT_EQ(fill(at(f, 1, 1)), medium);
  EXPECT_EQ(fill(at(f, 2, 1)), light);
  EXPECT_EQ(fill(at(f, 3, 1)), medium);
  // The first column is dark below the header too.
  for (int r = 0; r < 4; ++r) EXPECT_EQ(fill(at(f, r, 0)), dark) << r;
}

TEST_F(KwpTableStyleTest, CellsBesideAndBelowASpanningCellTakeThePartsEdge) {
  // The first column's cell spans two rows; the second row's only cell lies
  // right of it. StyleD1 (header row and first column): that cell's left
  // edge takes the first column's right border, as the cell beside it in
  // the first row does; below a header cell spanning two columns, both
  // cells of the row under it take the header's bottom border.
  KwpFrame* f = grid(3, 2);
  KwpTable* t = f->table();
  KwpCell* tall = at(f, 1, 0);
  KwpCell* under = at(f, 2, 0);
  tall->m_pFrame->m_rect.bottom = 300;  // rows 1 and 2 of the first column
  t->getRowAt(2)->unlinkCell(under);
  delete under;
  // The header: one cell across both columns.
  KwpCell* head = at(f, 0, 0);
  KwpCell* gone = at(f, 0, 1);
  head->m_pFrame->m_rect.right = 200;
  t->getRowAt(0)->unlinkCell(gone);
  delete gone;
  ASSERT_EQ(sel().applyTableStyle(t, 5), 1);
  const KwpTableStyle* d1 = sel().styles()->findById(5);
  const KwpTableStylePart* column = d1->part(kKwpStyleFirstColumn);
  const KwpTableStylePart* header = d1->part(kKwpStyleHeaderRow);
  KwpCell* beside = at(f, 1, 1);
  KwpCell* besideLower = at(f, 2, 0);
  ASSERT_EQ(besideLower->getLeft(), 100);
  EXPECT_TRUE(beside->m_borders.left().equals(column->right));
  EXPECT_TRUE(besideLower->m_borders.left().equals(column->right));
  EXPECT_TRUE(tall->m_borders.top().equals(column->top) ||
              tall->m_borders.top().equals(header->bottom));
  EXPECT_TRUE(beside->m_borders.top().equals(header->bottom));
}

TEST_F(KwpTableStyleTest, TheRowBelowAHeaderCellSpanningTwoRowsTakesItsBottom) {
  // The header's first cell reaches down over the second row: the cell of
  // the third row under it takes the header's bottom border as its top.
  KwpFrame* f = grid(3, 2);
  KwpTable* t = f->table();
  KwpCell* head = at(f, 0, 0);
  KwpCell* covered = at(f, 1, 0);
  head->m_pFrame->m_rect.bottom = 200;
  t->getRowAt(1)->unlinkCell(covered);
  delete covered;
  // StyleD1: its header's bottom has a line, the first column's inside
  // horizontal border none.
  ASSERT_EQ(sel().applyTableStyle(t, 5), 1);
  const KwpTableStylePart* header = sel().styles()->findById(5)->part(kKwpStyleHeaderRow);
  KwpBorder marked = header->bottom;
  EXPECT_TRUE(at(f, 2, 0)->m_borders.top().equals(marked));
}

TEST_F(KwpTableStyleTest, AChainIsStyledAsOneTable) {
  // Three parts of one table, one row each; the middle cell continues.
  KwpFrame* p1 = grid(1, 1, 0);
  KwpFrame* p2 = grid(1, 1, 1000);
  KwpFrame* p3 = grid(1, 1, 2000);
  KwpTable* a = p1->table();
  KwpTable* b = p2->table();
  KwpTable* c = p3->table();
  a->m_pNextPart = b;
  b->m_pPrevPart = a;
  b->m_pNextPart = c;
  c->m_pPrevPart = b;
  at(p2, 0, 0)->m_nPieceState = 3;
  KwpTableStyle* s = sel().styles()->findById(32);  // StyleBasic0
  s->m_whole.top.set(0x111111, 0x0101, 10);
  s->m_whole.bottom.set(0x222222, 0x0101, 10);
  s->m_whole.insideHorizontal.set(0x333333, 0x0101, 5);
  ASSERT_EQ(sel().applyTableStyle(a, 32), 1);
  EXPECT_EQ(at(p1, 0, 0)->m_borders.top().colour, 0x111111u);
  EXPECT_EQ(at(p1, 0, 0)->m_borders.bottom().colour, 0x333333u);
  EXPECT_EQ(at(p2, 0, 0)->m_borders.top().colour, 0x333333u);
  EXPECT_EQ(at(p2, 0, 0)->m_borders.bottom().colour, 0x333333u);
  EXPECT_EQ(at(p3, 0, 0)->m_borders.top().colour, 0x333333u);
  EXPECT_EQ(at(p3, 0, 0)->m_borders.bottom().colour, 0x222222u);
  EXPECT_EQ(c->m_nStyleId, 32);
  // The continuation piece is styled but not refitted.
  EXPECT_EQ(sel().cellsToRefit(), (std::vector<KwpCell*>{at(p1, 0, 0), at(p3, 0, 0)}));
}

// The style list as a named collection: ids fill the smallest gap, names are
// unique, a replaced style keeps its id, copies own their parts.
TEST_F(KwpTableStyleTest, StyleListEditingByNameAndId) {
  KwpTableStyleList list;
  list.clear();
  auto named = [](const char* name, int32_t basedOn) {
    auto* s = new KwpTableStyle();
    s->reset();
    s->m_name = name;
    s->m_nBasedOn = basedOn;
    return s;
  };
  for (const char* n : {"one", "two", "three", "four"}) {
    KwpTableStyle* s = named(n, 1);
    EXPECT_GT(list.addStyle(*s), 0);
    delete s;
  }
  ASSERT_EQ(list.count(), 4);
  ASSERT_TRUE(list.removeById(3));
  EXPECT_FALSE(list.removeById(3));
  KwpTableStyle* fresh = named("fresh", 3);  // based on the id it receives
  EXPECT_EQ(list.addStyle(*fresh), 3) << "the smallest free id";
  EXPECT_EQ(list.getAt(2)->m_name, KrString("fresh")) << "between 2 and 4";
  EXPECT_EQ(list.getAt(2)->m_nBasedOn, 0);
  EXPECT_EQ(list.addStyle(*fresh), 0) << "a name in use";
  EXPECT_EQ(list.count(), 4);
  fresh->m_nOptions = 9;
  fresh->newPart(kKwpStyleEvenBands)->shading = 0x123456;
  EXPECT_EQ(list.addOrReplace(*fresh), 3);
  EXPECT_EQ(list.count(), 4);
  ASSERT_NE(list.findByName(KrString("fresh")), nullptr);
  EXPECT_EQ(list.findByName(KrString("fresh"))->m_nOptions, 9);
  EXPECT_EQ(list.findById(3)->part(kKwpStyleEvenBands)->shading, 0x123456u);
  delete fresh;
  // A copied list owns its styles.
  KwpTableStyleList copy;
  list.m_nOption = 5;
  copy.copyFrom(list);
  EXPECT_EQ(copy.count(), 4);
  EXPECT_EQ(copy.m_nOption, 5);
  EXPECT_TRUE(copy.findById(3)->equals(list.findById(3)));
  list.clear();
  EXPECT_EQ(copy.findById(3)->part(kKwpStyleEvenBands)->shading, 0x123456u);
  EXPECT_EQ(list.findByName(KrString("one")), nullptr);
}

// Copies and comparisons part by part, diagonals of their own, merged
// character formats, standard options and part selectors.
TEST_F(KwpTableStyleTest, StylesCopyCompareAndMergeTheirParts) {
  const KwpTableStyleList& builtins = *sel().styles();
  const KwpTableStyle* source = builtins.findById(8);  // a family-A style with parts
  ASSERT_NE(source, nullptr);
  KwpTableStyle a, b;
  a.copyFrom(*source);
  EXPECT_TRUE(a.equals(source));
  EXPECT_TRUE(source->equals(&a));
  EXPECT_EQ(a.m_name, source->m_name);
  // Two styles that differ only in their even-band part are not equal.
  b.copyFrom(a);
  ASSERT_NE(b.part(kKwpStyleEvenBands), nullptr);
  b.part(kKwpStyleEvenBands)->shading ^= 0x10;
  EXPECT_FALSE(b.equals(&a));
  EXPECT_FALSE(a.equals(nullptr));
  // Diagonals: a copy has its own block; a block on one side only does not count.
  KwpCellDiagonals d;
  d.init();
  d.mask = 1;
  a.m_whole.diagonals = static_cast<KwpCellDiagonals*>(KrMalloc(sizeof d));
  *a.m_whole.diagonals = d;
  b.copyFrom(a);
  ASSERT_NE(b.m_whole.diagonals, nullptr);
  EXPECT_NE(b.m_whole.diagonals, a.m_whole.diagonals);
  EXPECT_EQ(b.m_whole.diagonals->mask, 1);
  KrFree(a.m_whole.diagonals);
  a.m_whole.diagonals = nullptr;
  EXPECT_TRUE(b.m_whole.equals(&a.m_whole));
  // Merging takes the attributes the source part's mask names.
  KwpTableStyle m;
  m.reset();
  KwpTableStyle colours;
  colours.reset();
  colours.m_whole.charProps.textColour = 0x0000FF;
  colours.m_whole.charMask = 1u << 17;
  m.m_whole.charMask = 1u << 5;
  EXPECT_TRUE(m.mergeCharFormats(&colours));
  EXPECT_EQ(m.m_whole.charProps.textColour, 0x0000FFu);
  EXPECT_EQ(m.m_whole.charMask, (1u << 17) | (1u << 5));
  EXPECT_FALSE(m.mergeCharFormats(nullptr));
  // Standard options: bits 1 and 3 go, 0x19 comes, the others stay.
  const struct {
    uint8_t before, after;
  } options[] = {{0x00, 0x19}, {0x0A, 0x19}, {0xE6, 0xFD}, {0x1F, 0x1D}};
  for (const auto& o : options) {
    m.m_nOptions = o.before;
    m.setStandardOptions();
    EXPECT_EQ(m.m_nOptions, o.after) << int(o.before);
  }
  // Selectors: one bit per part, 0x2000 the whole table for the records only.
  EXPECT_EQ(a.partCharProps(0x2000), &a.m_whole.charProps);
  EXPECT_EQ(a.partCharProps(1), a.part(kKwpStyleHeaderRow) != nullptr ? &a.part(0)->charProps : nullptr);
  EXPECT_EQ(a.partCharProps(0x3), nullptr) << "two bits name no part";
  EXPECT_EQ(a.partCharProps(0x20), nullptr) << "slot 5 is empty";
  a.setPartLatinFace(0x2000, KrString("Arial"));
  EXPECT_TRUE(a.m_whole.latinFace.isEmpty()) << "the face setters take no whole-table selector";
  a.setPartEastAsianFace(0x8, KrString("Batang"));
  EXPECT_EQ(a.part(kKwpStyleEvenBands)->eastAsianFace, KrString("Batang"));
}

// A style's formats resolved over the style it is based on.
TEST_F(KwpTableStyleTest, FormatsResolveOverTheBasedOnStyle) {
  KwpTableStyleList list;
  list.clear();
  KwpTableStyle base;
  base.reset();
  base.m_name = "base";
  base.m_nBasedOn = 0;
  base.m_whole.charProps.textColour = 0x00FF00;
  base.m_whole.charProps.size = 480;
  base.m_whole.charMask = (1u << 17) | (1u << 2);
  base.m_whole.paraProps.spaceAfter = 240;
  base.m_whole.paraMask = 1u << 12;
  ASSERT_EQ(list.addStyle(base), 1);
  KwpTableStyle own;
  own.reset();
  own.m_name = "own";
  own.m_nBasedOn = 1;
  own.m_whole.charProps.textColour = 0x0000FF;
  own.m_whole.charMask = 1u << 17;
  own.m_whole.paraProps.spaceBefore = 120;
  own.m_whole.paraMask = 1u << 4;
  ASSERT_EQ(list.addStyle(own), 2);
  const KwpTableStyle* resolved = list.findById(2);
  EXPECT_EQ(resolved->baseStyle(&list), list.findById(1));
  KwpCharChange chars;
  ASSERT_TRUE(resolved->resolveCharFormat(&list, kKwpStyleWholeSelector, &chars));
  EXPECT_EQ(chars.props.textColour, 0x0000FFu) << "its own colour wins";
  EXPECT_EQ(chars.props.size, 480) << "the size comes from the base";
  EXPECT_EQ(chars.mask, (1u << 17) | (1u << 2));
  KwpParaChange para;
  ASSERT_TRUE(resolved->resolveParaFormat(&list, kKwpStyleWholeSelector, &para));
  EXPECT_EQ(para.props.spaceBefore, 120);
  EXPECT_EQ(para.props.spaceAfter, 240);
  EXPECT_EQ(para.mask, (1u << 4) | (1u << 12));
  EXPECT_FALSE(resolved->resolveParaFormat(&list, 0x1, &para)) << "no header row part";
  EXPECT_EQ(list.findById(1)->baseStyle(&list), nullptr);
}

}  // namespace
