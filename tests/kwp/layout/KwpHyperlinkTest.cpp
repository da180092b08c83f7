// Hyperlinks of the document: records with growing ids, the marker cells
// around linked text (found, inserted, removed), targets leading to pages
// and slides; memo lookups at a text position and by id.
#include <gtest/gtest.h>

#include <string>

#include "KwpFrameFixture.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/base/KwpHyperlinkList.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/model/document/KwpLayoutNeeds.h"

namespace {

class KwpHyperlinkTest : public KwpFrameTest {
 protected:
  KwpHyperlinkList& links() { return doc()->m_linkStore.m_hyperlinks; }
  KwpChar memo(uint16_t id, uint8_t flags) { return {charProps(200, kKwpCharMemo, flags), id}; }
  static std::string textOf(const KwpLine* l) {
    std::string s;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      s += c->getKind() == kKwpCharHyperlink ? ((c->getFlags() & 1) ? '[' : ']')
                                              : static_cast<char>(c->code);
    }
    return s;
  }
};

TEST_F(KwpHyperlinkTest, RecordsAndTheirMarkers) {
  KwpLinkRecord* a = links().add(KrString("#one"), {}, {});
  KwpLinkRecord* b = links().add(KrString("#two"), {}, {});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->id, a->id + 1);
  EXPECT_EQ(links().findById(b->id), b);
  EXPECT_EQ(links().findById(99), nullptr);
  int32_t index = 7;
  EXPECT_EQ(links().findByTarget(KrString("#two"), &index), b);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(links().findByTarget(KrString("#none"), &index), nullptr);
  EXPECT_EQ(index, -1);

  // Link b spans two lines; link a has lost its end marker.
  KwpLine* l1 = line(body(), {text('x'), link(static_cast<uint16_t>(b->id), 1), text('y'),
                              link(static_cast<uint16_t>(a->id), 1)});
  KwpLine* l2 = line(body(), {text('z'), link(static_cast<uint16_t>(b->id), 2), text('w')});
  ASSERT_TRUE(links().locateMarkers(l1, b));
  EXPECT_EQ(b->start.line, l1);
  EXPECT_EQ(b->start.offset, 1);
  EXPECT_EQ(b->end.line, l2);
  EXPECT_EQ(b->end.offset, 1);
  EXPECT_FALSE(links().locateMarkers(l1, a));
  EXPECT_FALSE(links().locateMarkers(l1, nullptr));

  // Ids keep growing after the list is cleared: none is used twice.
  const int32_t lastId = b->id;  // the records go with the clear
  links().clear();
  EXPECT_EQ(links().count(), 0);
  KwpLinkRecord* c = links().add(KrString("#three"), {}, {});
  ASSERT_NE(c, nullptr);
  EXPECT_GT(c->id, lastId);
}

TEST_F(KwpHyperlinkTest, TargetsLeadToPagesAndSlides) {
  addPage();
  addPage();
  ASSERT_EQ(doc()->getPageCount(), 3);
  KwpLinkRecord* r = links().add(KrString("#here"), {}, {});
  ASSERT_NE(r, nullptr);
  line(body(), {text('a'), link(static_cast<uint16_t>(r->id), 1), text('b'),
                link(static_cast<uint16_t>(r->id), 2)});
  struct Case {
    const char* target;
    int32_t current;
    int32_t page;
  };
  const Case cases[] = {
      {"#here", 2, 1},
      {"ppt/slides/slidefirstslide.xml", 2, 1},
      {"ppt/slides/slidelastslide.xml", 1, 3},
      {"ppt/slides/slidenextslide.xml", 2, 3},
      {"ppt/slides/slidenextslide.xml", 3, 3},
      {"ppt/slides/slidepreviousslide.xml", 2, 1},
      {"ppt/slides/slidepreviousslide.xml", 1, 1},
      {"../ppt/slides/slide12.xml", 1, 12},
      {"ppt/slides/slide99999999999.xml", 1, 0},  // too large for a page number
      {"ppt/slides/slide", 1, 0},
      {"#elsewhere", 1, 0},
      {"", 1, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(links().resolveTarget(doc(), KrString(k.target), k.current), k.page)
        << k.target << " from " << k.current;
  }
}

// Going to a short link from a selection draws the old selection away: the
// caret then sits at the link's start and shows no selection itself.
TEST_F(KwpHyperlinkTest, GoingToALinkRepaintsTheSelectionItLeaves) {
  doc()->m_nViewKind = 1;
  KwpLine* l = line(body(), {text('a'), text('b'), text('c'), text('d')});
  KwpLinkRecord* shortLink = links().add(KrString("#s"), {}, {});
  KwpLine* other = line(body(), {text('p'), link(static_cast<uint16_t>(shortLink->id), 3), text('q')});
  KwpCaret& caret = doc()->m_caret;
  caret.setLine(l, 3, kKwpCaretInsert, false, false);
  caret.setSelection(l, 1, -1);
  caret.mode = kKwpCaretText;
  doc()->m_state[2] &= static_cast<uint8_t>(~0x02);  // nothing waits to be redrawn
  ASSERT_EQ(links().gotoLink(doc(), nullptr, KrString("#s")), 1);
  EXPECT_EQ(caret.caretLine, other);
  EXPECT_EQ(caret.mode, kKwpCaretInsert);
  EXPECT_NE(doc()->m_state[2] & 0x02, 0) << "the old selection is repainted";
}

TEST_F(KwpHyperlinkTest, InsertingAndRemovingALink) {
  KwpLine* l = line(body(), {text('a'), text('b'), text('c'), text('d')});
  KwpCaret& caret = doc()->m_caret;
  // Without a place of the caret nothing is inserted.
  caret.reset();
  EXPECT_EQ(links().insertLink(doc(), 4), 0);
  // A selection from offset 1 to 3.
  caret.setLine(l, 3, kKwpCaretInsert, false, false);
  caret.setSelection(l, 1, -1);
  caret.mode = kKwpCaretText;
  KwpLinkRecord* r = links().add(KrString("#x"), {}, {});
  ASSERT_EQ(links().insertLink(doc(), r->id), 1);
  EXPECT_EQ(textOf(l), "a[bc]d");
  EXPECT_NE(l->getFlag(kKwpLineHasLinks), 0);
  ASSERT_TRUE(links().locateMarkers(l, r));
  EXPECT_EQ(r->start.offset, 1);
  EXPECT_EQ(r->end.offset, 4);
  EXPECT_EQ(links().gotoLink(doc(), nullptr, KrString("#x")), 1);
  EXPECT_EQ(caret.mode, kKwpCaretText);
  EXPECT_EQ(caret.caretOffset, 4);
  EXPECT_EQ(caret.anchorOffset, 1);
  EXPECT_EQ(links().gotoLink(doc(), nullptr, KrString("#y")), 0);

  // Removing takes both markers out; the caret after them follows.
  caret.setLine(l, 5, kKwpCaretInsert, false, false);
  EXPECT_EQ(links().removeLink(doc(), r->id + 1), 0);
  ASSERT_EQ(links().removeLink(doc(), r->id), 1);
  EXPECT_EQ(textOf(l), "abcd");
  EXPECT_EQ(caret.caretOffset, 3);
  EXPECT_EQ(links().findById(r->id), r);  // the record stays
  EXPECT_EQ(links().removeLink(doc(), r->id), 0);
  caret.reset();
}

TEST_F(KwpHyperlinkTest, MemoLookups) {
  KwpLine* l1 = line(body(), {text('a'), memo(7, 1), text('b'), memo(8, 1), text('c')});
  KwpLine* l2 = line(body(), {text('d'), memo(8, 2), text('e'), memo(7, 2), text('f')});
  // Lines holding memo anchors say so, as layout marks them.
  l1->setFlag(kKwpLineMemoStarts, 1);
  l2->setFlag(kKwpLineMemoEnds, 1);
  doc()->m_nMemoId = 8;
  struct Case {
    KwpLine* line;
    int32_t offset;
    int32_t open;
    uint8_t in;
  };
  const Case cases[] = {{l1, 0, 0, 0}, {l1, 2, 1, 0}, {l1, 4, 2, 1},
                        {l2, 2, 1, 0}, {l2, 5, 0, 0}};
  for (const Case& k : cases) {
    KwpTextPos pos;
    pos.set(k.line, k.offset);
    doc()->computeMemoDepth(0, &pos);
    EXPECT_EQ(doc()->m_nOpenMemos, k.open) << k.offset;
    EXPECT_EQ(doc()->m_bInMemo, k.in) << k.offset;
  }
  doc()->computeMemoDepth(-3, nullptr);
  EXPECT_EQ(doc()->m_nOpenMemos, 0);
  doc()->computeMemoDepth(2, nullptr);
  EXPECT_EQ(doc()->m_nOpenMemos, 2);

  doc()->m_caret.reset();
  KwpTextPos start, end;
  EXPECT_EQ(doc()->findMemoRange(-1, &start, &end), -1);
  EXPECT_EQ(doc()->findMemoRange(9, &start, &end), 0);
  ASSERT_EQ(doc()->findMemoRange(8, &start, &end), 1);
  EXPECT_EQ(start.line, l1);
  EXPECT_EQ(start.offset, 3);
  EXPECT_EQ(end.line, l2);
  EXPECT_EQ(end.offset, 2);
}

// Deleting text takes the links whose two markers both lie in it out of the
// document's list; a link that keeps a marker outside keeps its record and
// its marker inside comes back where the text was.
TEST_F(KwpHyperlinkTest, DeletedTextTakesTheLinksInsideItAlong) {
  KwpLinkRecord* inside = links().add(KrString("#in"), {}, {});
  KwpLinkRecord* across = links().add(KrString("#across"), {}, {});
  const auto id = [](const KwpLinkRecord* r) { return static_cast<uint16_t>(r->id); };
  // "a[b]c[d e]f" with link `across` ending after the deleted part.
  KwpLine* l = line(body(), {text('a'), link(id(inside), 1), text('b'), link(id(inside), 2),
                             text('c'), link(id(across), 1), text('d'), link(id(across), 2),
                             text('e')});
  const int32_t inId = inside->id, acrossId = across->id;
  ASSERT_EQ(KwpLayout::deleteRange(doc(), l, l, 1, 6, false), 1);
  EXPECT_EQ(links().findById(inId), nullptr) << "both markers went";
  EXPECT_EQ(links().findById(acrossId), across);
  EXPECT_EQ(textOf(l), "a[d]e");

  // Handed to the caller instead of deleted.
  KwpLinkRecord* kept = links().add(KrString("#kept"), {}, {});
  KwpItemList cells(2);
  *cells.cellAt(0) = link(static_cast<uint16_t>(kept->id), 1);
  *cells.cellAt(1) = link(static_cast<uint16_t>(kept->id), 2);
  std::vector<KwpLinkRecord*> out;
  EXPECT_EQ(KwpLayout::removeRangeMarks(doc(), &cells, &out), 2);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], kept);
  EXPECT_EQ(links().findById(out[0]->id), nullptr);
  EXPECT_EQ(cells.count(), 0u);
  delete out[0];
}

}  // namespace
